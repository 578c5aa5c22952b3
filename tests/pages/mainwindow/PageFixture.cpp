/*
 * Brings the real main window up against a simulated keyboard, so that page tests can drive it and
 * see what was sent to the device. Both public starts go through Start, which connects the model,
 * opens a fresh database in a temporary folder, reads the device's tables and empties the logs.
 * Tests then act through the tab, key and message box helpers, let queued work finish with
 * RunQueuedTasks and look at DataRequests. TearDown must follow, since it checks the simulated
 * keyboard and removes the folder.
 */
#include "PageFixture.h"
#include "KeyboardDlgTestAccess.h"

#include <cstdio>

#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "TempDatabase.h"
#include "device/DeviceCommands.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/DialogTestSupport.h"
#include "services/AppEnvironment.h"
#include "services/hid/HidDeviceManager.h"
#include "services/xml/XmlDocument.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace pagetest {

namespace {

// Widens char by char without a code page, so it suits plain ASCII such as model and layout names.
// The text must be non-null and end in a zero.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    while (*text) wide += wchar_t(*text++);
    return wide;
}

// The colour the window gives the keys of its picture.
constexpr COLORREF kKeyColour = 0x00604E3A;

// The model's keys on the keyboard picture, from its layout file, when the
// picture has none yet.
void FillPicture(KeyboardDlg& dlg, const sim::SimModel& model)
{
    auto* picture = dlg.CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    ASSERT_NE(picture, nullptr);
    // A picture that already has keys is left as it is; going on would add every key a second
    // time.
    if (picture->GetKeyCount() > 0) return;
    XmlDocument doc;
    const std::wstring file = GetExeFolder() + L"layouts\\" + Widen(model.layout) + L".xml";
    ASSERT_TRUE(doc.Load(file.c_str()));
    ASSERT_TRUE(doc.FindElement(L"device.info") && doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"Keyboard"));
    const int x = _wtoi(doc.GetAttribute(L"xpos").c_str());
    const int y = _wtoi(doc.GetAttribute(L"ypos").c_str());
    const int w = _wtoi(doc.GetAttribute(L"width").c_str());
    const int h = _wtoi(doc.GetAttribute(L"height").c_str());
    // The file gives position and size while CRect wants edges: xpos 10 and width 800 make a right
    // edge of 810.
    picture->SetRect(CRect(x, y, x + w, y + h));
    picture->SetKeyboardImage((L"keyboard\\" + doc.GetAttribute(L"image")).c_str());
    picture->SetWidthAndHeight(w, h);
    ASSERT_TRUE(doc.EnterElement() && doc.FindElement(L"KeyItems") && doc.EnterElement());
    while (doc.FindElement(L"key")) {
        // Key codes are hexadecimal in the file, unlike the decimal coordinates: "1E" becomes 30.
        const int code = int(wcstol(doc.GetAttribute(L"code").c_str(), nullptr, 16));
        const int left = _wtoi(doc.GetAttribute(L"rect_left").c_str());
        const int top = _wtoi(doc.GetAttribute(L"rect_top").c_str());
        const CRect rect(left, top, left + _wtoi(doc.GetAttribute(L"rect_width").c_str()),
                         top + _wtoi(doc.GetAttribute(L"rect_height").c_str()));
        picture->AddKeyItem(doc.GetAttribute(L"name").c_str(), doc.GetAttribute(L"desc").c_str(),
                            code, rect, L"", kKeyColour);
    }
}

}  // namespace

// A missing file, section or key gives an empty string, and text over 511 characters is cut. The
// path is a full one because Windows looks for a bare file name in its own directory.
std::wstring LanguageText(int language, int id)
{
    wchar_t file[32], key[16], text[512];
    swprintf(file, 32, L"language\\%d.lan", language);
    swprintf(key, 16, L"%d", id);
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512, (GetExeFolder() + file).c_str());
    return text;
}

void PageFixture::StartOnTopForScreenshots(const char* modelName)
{
    Start(modelName, SW_SHOW);
    HWND window = harness->Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT placed;
    // Read after the move to the screen's corner, so the pointer is parked 50 pixels beyond the
    // window's final place and hovers over nothing in it.
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 50, placed.bottom + 50);
}

void PageFixture::StartShown(const char* modelName)
{
    Start(modelName, SW_SHOW);
    // Not made topmost: the window's own popups (the key tip) must stand over
    // it as they do for a user.
    HWND window = harness->Window();
    SetForegroundWindow(window);
    RECT placed;
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 40, placed.bottom + 40);
    harness->Pump(50);
}

// Goes through a real click at the middle of the tab, where OpenTab sets the selection directly. A
// tab from 100 to 180 is clicked at x 140.
void PageFixture::ClickTab(int position, DWORD moveToClickMs)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    ASSERT_NE(tab, nullptr);
    const RECT r = tab->GetItemInfo(position)->rect;
    harness->ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, moveToClickMs);
    // The page is in its place once the tab is chosen and its slide is over.
    harness->PumpUntil([&] { return tab->GetSelectItem() == position && !tab->IsSliding(); });
    ASSERT_EQ(tab->GetSelectItem(), position) << "the tab click was lost";
}

void PageFixture::Start(const char* modelName, int showCommand)
{
    model = &sim::Model(modelName);
    harness.reset(new testutil::MainWindowHarness);
    keyboard.reset(new sim::SimKeyboard(*model));
    // The keyboard is on the bus and the device type is written before the window starts, so both
    // are there when its first task runs.
    harness->Bus().AddModel(*keyboard);
    WriteDeviceTypeSetting(model->deviceType);
    ASSERT_TRUE(harness->Start(showCommand));
    ASSERT_TRUE(harness->WaitForTasks({TASK_INIT}));
    harness->SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(harness->PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).present &&
                KeyboardDlgTestAccess::Link(Dlg()).connected);

    wchar_t base[MAX_PATH], name[64];
    GetTempPathW(MAX_PATH, base);
    static int serial = 0;
    // Process id and serial keep the folders of parallel runs and of successive tests apart: the
    // second start in process 4120 ends in "-4120-2". The closing backslash lets file names be
    // appended directly.
    swprintf(name, 64, L"kestrova-pages-%lu-%d\\", GetCurrentProcessId(), ++serial);
    folder = std::wstring(base) + name;
    testutil::RemoveDataFolder(folder);  // left by a run that was stopped
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"db").c_str(), nullptr);

    // Taken after the waits above and held until Start returns, so the profile, the rows and the
    // device tables are set up under one lock.
    CAutoLock hold(Dlg().DeviceStateLock());
    DeviceDataDB& db = Db();
    ASSERT_TRUE(db.OpenDevice(folder.c_str(), Widen(model->name).c_str()));
    // Gives up SQLite's protection against a crash for speed; the database lasts only until
    // TearDown.
    db.m_db.Exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
    ProfileData profile;
    profile.name = L"Profile 1";
    // The id has to be 1, because the rows and calls below use that number for the profile.
    ASSERT_EQ(db.AddProfile(profile), 1);
    db.InsertDefaultConfig(1);
    db.SetActiveProfile(1);
    // Every key has its rows, as a new profile gets them: layer 0 the key itself,
    // layers 1-3 nothing assigned.
    std::vector<KeyMacroData> rows;
    // Four rows a key, so 100 keys give 400 rows, inserted together after the loop.
    for (size_t i = 0; i < model->keyCount; ++i) {
        for (int layer = 0; layer < 4; ++layer) {
            KeyMacroData row;
            row.profile = 1;
            row.fn_layer = layer;
            row.key_code = model->keys[i].usage;
            if (layer == 0) {
                row.macro_type = 2;
                row.macro_value = model->keys[i].usage;
            }
            rows.push_back(row);
        }
    }
    db.InsertKeyMacros(rows);
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 1;
    // The profile card lists this database's profile, not what the program's
    // own data folder held when the card was picked.
    KeyboardDlgTestAccess::Page<::ProfilesPage>(Dlg()).Fill();
    ASSERT_EQ(Dlg().Host().FnLayer(), 0) << "a model's load shows Fn layer 0";
    HidDeviceManager& hid = HidDeviceManager::Instance();
    ASSERT_TRUE(BeginDeviceSession(hid));
    ASSERT_TRUE(Dlg().ReadDeviceInfo());
    ASSERT_TRUE(Dlg().ReadDefaultKeyTables());
    ASSERT_TRUE(Dlg().ReadLedMap());
    ASSERT_TRUE(Dlg().ReadKeyFunctions());
    EndDeviceSession(hid);
    FillPicture(Dlg(), *model);
    Dlg().LoadKeyAssignments(1);
    // Comes last, so a test's log starts without the traffic of the start itself.
    ClearLog();
}

// The keyboard is verified while it still exists, and the harness goes before the keyboard its bus
// refers to. The database is closed before its folder is removed, as Windows does not normally
// delete open files. The two checks cover a Start that stopped early.
void PageFixture::TearDown()
{
    if (keyboard) {
        EXPECT_TRUE(keyboard->Verify().empty());
    }
    harness.reset();
    keyboard.reset();
    Db().CloseDevice();
    if (!folder.empty()) testutil::RemoveDataFolder(folder);
}

void PageFixture::OpenTab(int position)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    ASSERT_NE(tab, nullptr);
    tab->SetSelectItem(position);
    ASSERT_TRUE(harness->HandlePosted());
}

void PageFixture::RunQueuedTasks()
{
    // The task log grows through the whole test, so the wait counts from here: with 5 logged and 3
    // queued it needs at least 8.
    const size_t before = harness->Tasks().size();
    const size_t queued = KeyboardDlgTestAccess::Queue(Dlg()).Size();
    // Idle, not only empty: a task the worker took before the count above is
    // in hand, not queued, and is not counted; it still runs.
    ASSERT_TRUE(harness->PumpUntil([&] {
        return KeyboardDlgTestAccess::Queue(Dlg()).IsIdle() &&
               harness->Tasks().size() >= before + queued;
    }));
    ASSERT_TRUE(harness->HandlePosted());  // what the tasks posted for the window
}

// Leaves out commands 0x10 and 0x11 and keeps the others in order. The result holds copies, so it
// outlives a later ClearLog.
std::vector<sim::Request> PageFixture::DataRequests() const
{
    std::vector<sim::Request> requests;
    for (const sim::Request& r : keyboard->Received())
        if (r.Command() != 0x10 && r.Command() != 0x11) requests.push_back(r);
    return requests;
}

void PageFixture::ClearLog()
{
    keyboard->ClearLog();
    harness->Bus().ClearLog();
}

bool PageFixture::ClickKey(int keyCode)
{
    POINT at;
    // Without a point for this key nothing is clicked, and the caller learns it from false.
    if (!harness->KeyPoint(keyCode, at)) return false;
    harness->SendClickAt(at);
    return true;
}

// The tick is set up before act runs, because act may not return until the box is closed. The
// result stays empty if no box was seen.
std::wstring PageFixture::AnswerMessageBox(int button, const std::function<void()>& act)
{
    std::wstring text;
    dialogtest::EveryTick tick([&] {
        HWND box = dialogtest::FindDialog(kMessageBoxWindowName);
        if (!box || !IsWindowVisible(box)) return false;
        // The stored pointer is turned back into MWindow first; dynamic_cast then checks that it
        // really is a message box.
        auto* dialog = dynamic_cast<CUIMessageBox*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
        if (dialog) text = static_cast<const wchar_t*>(dialog->m_message);
        // The text is copied before this, while the box still exists. Posting lets the box close
        // from its own message loop rather than inside the tick.
        PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, WPARAM(button), 0);
        return true;
    });
    act();
    return text;
}

}  // namespace pagetest
