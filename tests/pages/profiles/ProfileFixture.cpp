/*
 * Brings up the main window with a simulated keyboard and gives each test an empty profile
 * database, which is deleted again afterwards. Start-up tasks must have run before the database is
 * replaced, because its file name comes from the connected board. Waiting relies on the harness's
 * record of tasks: a caller counts a code, queues work, then pumps messages until the count has
 * grown. Modal boxes are answered from a tick, since the call that opened them has not returned
 * yet.
 */
#include "ProfileFixture.h"

#include <map>

#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "ProfileList.h"
#include "dialogs/CUIMessageBox.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace proftest {

namespace {}  // namespace

WEXA::ProfileList* FrameList(KeyboardDlg& dlg)
{
    return dlg.CtlAs<WEXA::ProfileList>(ids::main::kProfileList);
}

std::vector<std::wstring> RowTexts(WEXA::ProfileList* list)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < list->GetItemCount(); ++i)
        texts.push_back(static_cast<const wchar_t*>(list->GetItemText(i)));
    return texts;
}

WEXA::MDialog* DialogOf(HWND window)
{
    if (!window) return nullptr;
    // The cast gives null both for user data of 0 and for a library window that is not a dialog.
    return dynamic_cast<WEXA::MDialog*>(
        reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
}

// The tick uses the two text lists through `this`; as the last member it is created after them and
// destroyed before them.
MessageBoxAnswer::MessageBoxAnswer(bool first)
    : tick_([this, first] {
          HWND window = FindWindowW(L"PavexWindow", kMessageBoxWindowName);
          auto* box = dynamic_cast<CUIMessageBox*>(DialogOf(window));
          if (!box || !IsWindowVisible(window)) return false;
          // The texts are copied before the box is answered.
          titles.push_back(static_cast<const wchar_t*>(box->m_title));
          messages.push_back(static_cast<const wchar_t*>(box->m_message));
          if (first)
              box->DoOK();
          else
              box->DoCancel();
          // Returning false keeps the tick running, so later boxes are answered too.
          return false;
      })
{}

void ProfileTest::SetUp()
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    keyboard.reset(new sim::SimKeyboard(*model));
    port = h.Bus().AddModel(*keyboard);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
    modelName = KeyboardDlgTestAccess::Board(Dlg()).modelName.empty()
                    ? L"Kestrova-K87"
                    : KeyboardDlgTestAccess::Board(Dlg()).modelName;
    EmptyDatabase();
    if (auto* picture = Dlg().CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)) {
        picture->ClearItem();
        for (size_t i = 0; i < model->keyCount; ++i) {
            wchar_t name[16];
            swprintf(name, 16, L"K%d", model->keys[i].usage);
            // Keys lie in rows of 20, 40 pixels apart and 38 wide: index 43 gets x = 120, y = 80
            // and the rectangle (120, 80, 158, 118).
            const int x = int(i % 20) * 40, y = int(i / 20) * 40;
            picture->AddKeyItem(name, name, model->keys[i].usage, CRect(x, y, x + 38, y + 38), L"",
                                0xFFFFFF);
        }
    }
}

void ProfileTest::TearDown()
{
    // The window stops before its database file is deleted.
    h.Stop();
    Db().DeleteDeviceFile(GetDataFolder().c_str(), modelName.c_str());
}

void ProfileTest::EmptyDatabase()
{
    // Held from the delete to the reopening, so code that takes the same lock cannot run in
    // between.
    CAutoLock hold(Dlg().DeviceStateLock());
    const std::wstring folder = GetDataFolder();
    CreateDirectoryTree(folder + L"db");
    Db().DeleteDeviceFile(folder.c_str(), modelName.c_str());
    ASSERT_TRUE(Db().OpenDevice(folder.c_str(), modelName.c_str()));
    // SQLite then does not wait for the disk on each write; durability after a power loss does not
    // matter for test data.
    Db().m_db.Exec("PRAGMA synchronous = OFF;");
}

bool ProfileTest::WaitForTaskCount(int code, size_t count, DWORD timeoutMs)
{
    return h.PumpUntil([&] { return TaskCount(code) >= count; }, timeoutMs);
}

size_t ProfileTest::TaskCount(int code) const
{
    size_t n = 0;
    for (const auto& task : h.Tasks())
        if (task.code == code) ++n;
    return n;
}

void ProfileTest::LoadProfiles()
{
    // Counted before queuing, as the worker may take the task at once. With two earlier reloads,
    // the wait is for a total of three.
    const size_t before = TaskCount(TASK_RELOAD_PROFILES);
    Dlg().AppendTask(TASK_RELOAD_PROFILES);
    ASSERT_TRUE(WaitForTaskCount(TASK_RELOAD_PROFILES, before + 1));
}

std::vector<int> ProfileTest::ProfileIds()
{
    std::vector<ProfileData*> rows;
    Db().GetProfiles(rows);
    std::vector<int> ids;
    for (const ProfileData* row : rows) ids.push_back(row->profile);
    // The ids are copied out before the records are freed.
    FreeRecordList(rows);
    return ids;
}

}  // namespace proftest
