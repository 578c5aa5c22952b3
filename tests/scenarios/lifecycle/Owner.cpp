/*
 * Plays one user of the program through several runs. Start builds a fresh window harness, puts
 * the same simulated keyboard on its bus and either clears the user's data or writes back the
 * registry values that Quit copied, so a later run continues an earlier one only after Quit. In
 * between, clicks go to the window as mouse messages, and the results are read from the keyboard's
 * memory, the database file and the recorded boxes. The program's worker uses the keyboard too, so
 * Memory and Received bring it to a stand with HoldWorker before they read.
 */
#include "Owner.h"

#include <gtest/gtest.h>

#include <set>

#include "MComboBox.h"
#include "MControlFont.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "SqliteShell.h"
#include "TabCtrlEx.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace lifecycle {

namespace {

// Widens char by char without decoding, so only ASCII text comes out right; a null pointer is not
// allowed.
std::wstring Wide(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

}  // namespace

Owner::Owner(const sim::SimModel& m) : model(m), modelName(Wide(m.name))
{
    // Made once here and not in Start, so every run gets the same keyboard object.
    keyboard_.reset(new sim::SimKeyboard(model));
}

Owner::~Owner()
{
    // The window goes first: after this no run is left that could use the registry key or the
    // files deleted below.
    harness_.reset();
    // No other program finds this owner's settings or data.
    RegDeleteTreeW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str());
    DeviceDataDB::Instance()->CloseDevice();
    // The database was closed just before, since Windows does not delete a file held open without
    // delete sharing.
    DeleteFolder(GetDataFolder());
}

bool Owner::Start(bool firstStart)
{
    harness_.reset();  // a window still open is closed first
    // reset(new ...) alone would build the new harness before destroying the old one; the empty
    // reset above keeps two from existing at once.
    harness_.reset(new testutil::MainWindowHarness);
    if (firstStart) {
        DeviceDataDB::Instance()->CloseDevice();
        const std::wstring data = GetDataFolder();
        // A missing folder is fine, but one that cannot be deleted fails the start, since the run
        // would not begin without data.
        if (GetFileAttributesW(data.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFolder(data))
            return false;
        // settingTypes_ may keep old entries: it is only looked up by names found in settings_,
        // and Quit fills both together.
        settings_.clear();
    } else {
        // The same user's settings, as the program left them.
        HKEY key = nullptr;
        // Opens the key without creating it, so a key that does not exist yet fails the start.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str(), 0, KEY_SET_VALUE,
                          &key) != ERROR_SUCCESS)
            return false;
        for (const auto& value : settings_)
            RegSetValueExW(key, value.first.c_str(), 0, settingTypes_[value.first],
                           value.second.data(), DWORD(value.second.size()));
        RegCloseKey(key);
    }
    // What the program does before its window: the language (an English
    // system's on a first start) and the database folder.
    SetSupportedLanguageIds({2052, 1033, 1028});
    ChooseLanguageWith(1033);
    CreateDirectoryTree(GetDataFolder() + L"db");
    harness_->Bus().AddModel(*keyboard_);
    if (!harness_->Start(SW_SHOW)) return false;
    HWND window = harness_->Window();
    // SWP_NOMOVE is not given, so the window also moves to the screen's origin, keeping its size.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // Both hooks keep this object as their self pointer, so it must outlive the window; the
    // destructor drops the harness before the members go.
    Dlg().Hooks().SetMessageBox(&Owner::OnBox, this);
    Dlg().Hooks().SetLcdFileChooser(&Owner::OnChoose, this);
    return harness_->WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}) && Settle();
}

void Owner::Quit()
{
    // What the program keeps in the registry outlives it.
    settings_.clear();
    // Copied while the window is still open. Without the key settings_ stays empty, and the next
    // Start writes nothing back.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str(), 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD nameLength = 256, type = 0, size = 0;
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS)
                break;
            std::vector<BYTE> data(size);
            // The first call asked only for type and size, and left the name's length without its
            // terminator here. A four-letter name leaves 4 where 5 are needed, so the second call
            // would fail without this reset.
            nameLength = 256;
            RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
            settings_[name] = data;
            settingTypes_[name] = type;
        }
        RegCloseKey(key);
    }
    EXPECT_TRUE(Click(ids::main::kCloseButton)) << "no close button";
    EXPECT_EQ(1, harness_->Exits()) << "the close button did not end the program";
    harness_->Stop();
}

void Owner::Paint()
{
    HWND window = harness_->Window();
    InvalidateRect(window, nullptr, FALSE);
    // Has the window painted at once instead of when its queue runs empty; the pump then handles
    // what the painting set off.
    UpdateWindow(window);
    Pump(50);
}

size_t Owner::TaskCount(int code) const
{
    size_t n = 0;
    for (const auto& task : harness_->Tasks()) n += task.code == code;
    return n;
}

// The count is a total over the harness's task list, not a number of further tasks: with 2 already
// there, waiting for one more takes 3.
bool Owner::WaitForTaskCount(int code, size_t count, DWORD timeoutMs)
{
    return harness_->PumpUntil([&] { return TaskCount(code) >= count; }, timeoutMs);
}

// Takes client coordinates. The messages are sent, not posted, so the press is handled on return;
// ClickMainTab relies on this when it reads the selection straight away.
void Owner::ClickAt(int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    HWND window = harness_->Window();
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    // The pointer leaves again, so that no hover stays behind.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 780));
}

bool Owner::Click(UINT id)
{
    return harness_->Click(id);
}

// Looks the tab up by its item id, but compares the selection by position. False if there is no
// such tab, it is hidden, or the click did not select it.
bool Owner::ClickMainTab(int itemId)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    for (int i = 0; tab && i < tab->GetItemCount(); ++i) {
        if (tab->GetItemID(i) != itemId) continue;
        const WEXA::TabItemInfo* item = tab->GetItemInfo(i);
        if (!item || !item->visible) return false;
        ClickAt((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2);
        return tab->GetSelectItem() == i;
    }
    return false;
}

bool Owner::ClickStripItem(UINT id, int index)
{
    WEXA::MControl* strip = Dlg().Ctl(id);
    if (!strip || !strip->IsVisible()) return false;
    const RECT rect = strip->GetRect();
    const int rowHeight = WEXA::TabCtrlEx::TAB_HEIGHT;
    // Rows of equal height are stacked from the strip's top, so index 2 is hit two and a half rows
    // down. The index is not checked, and true only says that the click was sent.
    ClickAt((rect.left + rect.right) / 2, rect.top + rowHeight * index + rowHeight / 2);
    return true;
}

void Owner::Drag(POINT from, POINT to)
{
    EXPECT_TRUE(harness_->SendDragAt(from, to, 8))
        << "nothing takes the pointer at " << from.x << "," << from.y;
    harness_->HandlePosted();  // what the drag posted
}

// On true the worker is paused and the calling thread holds the device-state lock until
// ReleaseWorker; on false neither is left in place and a failure is recorded.
bool Owner::HoldWorker()
{
    // The worker stands still when it has no task queued or in hand (a task
    // taken runs to its end, however long a loaded machine makes it), is
    // paused, and is in no exchange with the keyboard (those run under the
    // device-state lock, an idle step's effect frame too). The bounds only
    // catch a hang.
    TaskQueue& tasks = KeyboardDlgTestAccess::Queue(Dlg());
    const DWORD start = GetTickCount();
    for (;;) {
        if (!harness_->PumpUntil([&] { return tasks.IsIdle(); }, 30000)) break;
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
        // Idle still: nothing was taken between the look and the pause.
        if (tasks.IsIdle()) break;
        // A task slipped in before the pause: the worker is let go to finish it, and the look is
        // repeated.
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        if (GetTickCount() - start > 30000) break;
    }
    // Needed again for the ways out of the loop that leave the worker running.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    CCriticalLock& state = Dlg().DeviceStateLock();
    // Trying between pumps keeps the window's messages moving while the worker ends its exchange;
    // a blocking lock would stop them.
    if (harness_->PumpUntil([&] { return state.TryLock(); }, 30000)) return true;
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    ADD_FAILURE() << "the worker did not come to a stop";
    return false;
}

// Only after HoldWorker returned true, and on the same thread, since a critical section is left by
// the thread that entered it.
void Owner::ReleaseWorker()
{
    Dlg().DeviceStateLock().Unlock();
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
}

sim::Bytes Owner::Memory(uint8_t command)
{
    // A failed hold has already been recorded as a test failure; the block is then read with the
    // worker running.
    if (!HoldWorker()) return keyboard_->Block(command);
    sim::Bytes bytes = keyboard_->Block(command);
    ReleaseWorker();
    return bytes;
}

// The hold waits for queued tasks to end, so the requests they made are in the list.
std::vector<sim::Request> Owner::Received()
{
    if (!HoldWorker()) return keyboard_->Received();
    std::vector<sim::Request> received = keyboard_->Received();
    ReleaseWorker();
    return received;
}

std::wstring Owner::DbFile() const
{
    return GetDataFolder() + L"db\\" + modelName + L"_data_2.db";
}

// Give the query without its closing semicolon, which is added here. A shell error fails the test,
// but the output is still returned.
std::vector<std::string> Owner::Sql(const std::string& query) const
{
    int exitCode = -1;
    const std::string out = testutil::RunSqliteShell(DbFile().c_str(), query + ";\n", &exitCode);
    EXPECT_EQ(0, exitCode) << query << "\n" << out;
    return testutil::Lines(out);
}

std::string Owner::DbDump() const
{
    // One run of the shell: a heading and the rows of every table.
    std::string script;
    // An underscore matches any character in LIKE, so it is escaped to mean itself. Sorting by
    // name gives each dump the same table order.
    for (const std::string& table :
         Sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 't\\_%' "
             "ESCAPE '\\' ORDER BY name"))
        script += "SELECT '[" + table + "]';\nSELECT * FROM " + table + ";\n";
    int exitCode = -1;
    const std::string dump = testutil::RunSqliteShell(DbFile().c_str(), script, &exitCode);
    EXPECT_EQ(0, exitCode) << dump;
    return dump;
}

// Compares by presence, not position: "a, b" against "b, c" gives "- a" and "+ c", while moved
// lines and a changed number of repeats give nothing.
std::string ChangedLines(const std::string& before, const std::string& after)
{
    const std::vector<std::string> a = testutil::Lines(before), b = testutil::Lines(after);
    const std::multiset<std::string> inA(a.begin(), a.end()), inB(b.begin(), b.end());
    std::string out;
    for (const std::string& line : a)
        if (!inB.count(line)) out += "- " + line + "\n";
    for (const std::string& line : b)
        if (!inA.count(line)) out += "+ " + line + "\n";
    return out;
}

// Records the box, with null texts as empty ones, and returns the answer the test has set
// beforehand.
int Owner::OnBox(void* self, HWND, const wchar_t* message, const wchar_t* title, MessageBoxKind)
{
    auto* owner = static_cast<Owner*>(self);
    owner->boxes.push_back({message ? message : L"", title ? title : L""});
    return owner->answer;
}

bool Owner::OnChoose(void* self, HWND, int kind, std::vector<std::wstring>& paths)
{
    auto* owner = static_cast<Owner*>(self);
    // For any other kind the paths stay as the caller passed them; the result is false when they
    // are empty.
    if (kind == 0) paths = owner->pictures;
    return !paths.empty();
}

// Keys are the control id, as "12", or id and item position, as "12#0". Visibility is not looked
// at, so hidden controls are included.
std::map<std::string, std::wstring> ShownTexts(KeyboardDlg& dlg)
{
    std::map<std::string, std::wstring> texts;
    for (UINT id = 1; id <= KeyboardDlg::kMaxControlId; ++id) {
        WEXA::MControl* control = dlg.Ctl(id);
        if (!control) continue;
        const std::string key = std::to_string(id);
        // The kinds with items and the edits are tested before MControlFont, so that one which is
        // also an MControlFont is not read by its title.
        if (auto* tab = dynamic_cast<WEXA::MTabCtrl*>(control)) {
            for (int i = 0; i < tab->GetItemCount(); ++i)
                texts[key + "#" + std::to_string(i)] =
                    static_cast<const wchar_t*>(tab->GetItemInfo(i)->text);
        } else if (auto* strip = dynamic_cast<WEXA::TabCtrlEx*>(control)) {
            for (int i = 0; i < strip->GetItemCount(); ++i) {
                WEXA::TABITEM_INFO item;
                if (strip->GetItemInfo(i, item))
                    texts[key + "#" + std::to_string(i)] = static_cast<const wchar_t*>(item.text);
            }
        } else if (auto* combo = dynamic_cast<WEXA::MComboBox*>(control)) {
            for (int i = 0; i < combo->GetCount(); ++i)
                texts[key + "#" + std::to_string(i)] =
                    static_cast<const wchar_t*>(combo->GetItemText(i));
        } else if (dynamic_cast<WEXA::MEdit*>(control)) {
            continue;  // a value, not a text of the language
        } else if (auto* titled = dynamic_cast<WEXA::MControlFont*>(control)) {
            const CString title = titled->GetTitle();
            // Empty titles are left out, whereas empty item texts above are kept.
            if (!title.IsEmpty()) texts[key] = static_cast<const wchar_t*>(title);
        }
    }
    return texts;
}

}  // namespace lifecycle
