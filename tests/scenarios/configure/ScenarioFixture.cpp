/*
 * Plays the user's part in scenario tests: it starts the real main window over a simulated
 * keyboard, sends it mouse, key and plug events, and reads the results back from the window, the
 * keyboard's blocks and the database file. The free functions work on a window of the caller's
 * choice, and the Scenario methods build on them for the main window. A click goes through
 * ClickIn, which presses only when the pointer is over the expected control. Scenario::SetUp must
 * have run first, because the other methods use the harness, keyboard and port it creates.
 */
#include "ScenarioFixture.h"

#include <shellapi.h>

#include <cstdio>
#include <map>

#include "CDeviceList.h"
#include "KeyFuncValue.h"
#include "TabCtrlEx.h"
#include "pages/ProfileDlg.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MControl.h"
#include "MTabCtrl.h"
#include "ProfileList.h"
#include "SqliteShell.h"
#include "device/DeviceCommands.h"
#include "services/AppEnvironment.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"

namespace scenario {

namespace {

// Turns each char into one wchar_t without decoding, so it suits ASCII text such as the model
// names only.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    while (*text) wide += wchar_t(*text++);
    return wide;
}

// Deletes a folder with everything in it; nothing happens when it is missing.
void RemoveTree(const std::wstring& folder)
{
    // Trailing backslashes are stripped first, so a folder given as "data\" is deleted as "data".
    std::wstring from = folder;
    while (!from.empty() && from.back() == L'\\') from.pop_back();
    if (GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    from.push_back(L'\0');  // the list ends with two nulls
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    // The result is dropped, so a caller that needs the folder gone must look for itself, as
    // Scenario::SetUp does.
    SHFileOperationW(&operation);
}

// The point is in client coordinates. SendMessageW returns only after the window has handled the
// message, so the caller can look at the effect on the next line.
void SendMouse(HWND window, UINT message, WPARAM buttons, POINT at)
{
    SendMessageW(window, message, buttons, MAKELPARAM(at.x, at.y));
}

// Whether `outer` is the control or one of the panels holding it (the window
// sees the outermost panel under the pointer).
bool Holds(WEXA::MControl* outer, WEXA::MControl* control)
{
    // The walk starts at the control itself, so a control holds itself; it ends at the first
    // parent that is not an MControl.
    for (WEXA::MControl* c = control; c; c = dynamic_cast<WEXA::MControl*>(c->GetParantObject()))
        if (c == outer) return true;
    return false;
}

POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

// Moves the pointer to a client point and presses the left button there. If another control is
// under the pointer it records a failure and returns false without pressing, so a wrong click
// cannot change the state under test. The expected control must not be null, since the failure
// text reads its id.
bool ClickIn(HWND window, WEXA::PaintManager* manager, POINT at, WEXA::MControl* expected)
{
    // A pointer arrives with more than one move. Under Wine the first move a
    // shown window gets often leaves nothing hovered, so a second one follows
    // when needed.
    SendMouse(window, WM_MOUSEMOVE, 0, at);
    WEXA::MControl* hover = manager->GetHoverControl();
    if (!hover || !Holds(hover, expected)) {
        // Messages already waiting for this window are handled before the second move, so the
        // hover is read from an up-to-date window.
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        SendMouse(window, WM_MOUSEMOVE, 0, at);
        hover = manager->GetHoverControl();
    }
    if (!hover || !Holds(hover, expected)) {
        ADD_FAILURE() << "the pointer at (" << at.x << ", " << at.y << ") is over control "
                      << (hover ? int(hover->GetControlID()) : -1) << ", not "
                      << int(expected->GetControlID()) << ": no press";
        return false;
    }
    SendMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMouse(window, WM_LBUTTONUP, 0, at);
    return true;
}

bool ClickControlIn(HWND window, WEXA::PaintManager* manager, WEXA::MControl* control)
{
    if (!control || !control->IsVisible()) {
        ADD_FAILURE() << "the control is not shown";
        return false;
    }
    return ClickIn(window, manager, Centre(control->GetRect()), control);
}

// Gives a client point in the list's window: the middle of the row's button, or a spot 10 pixels
// in from the row's left edge. An index outside the list gives (-1, -1).
POINT ProfileRowPoint(WEXA::ProfileList* list, int index, bool onButton)
{
    // The rows are placed when the list is drawn: its window paints first.
    if (WEXA::PaintManager* manager = list->GetManager()) {
        InvalidateRect(manager->GetPaintWnd(), nullptr, FALSE);
        UpdateWindow(manager->GetPaintWnd());
    }
    // A row that exists but is not drawn fails the test yet still yields a point; the range check
    // below is what protects the array access.
    EXPECT_TRUE(index >= list->GetFirstDrawn() && index <= list->GetLastDrawn())
        << "row " << index << " is not drawn";
    if (index < 0 || index >= list->GetItemCount()) return POINT{-1, -1};
    CRect row(list->m_items[size_t(index)]->rcItem);
    // Item rectangles count from the top of the unscrolled list. With the list at top 100,
    // scrolled by 30, an item at top 60 lies at 60 + 100 - 30 = 130 in the window.
    row.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    // The button's rectangle is relative to a row, so one rectangle serves each row once it is
    // moved there.
    CRect button = list->m_rcButton;
    button.OffsetRect(row.left, row.top);
    return onButton ? button.CenterPoint() : POINT{row.left + 10, row.CenterPoint().y};
}

// Sends one edge of a key, so a full press takes two calls. SendInput feeds the system's input,
// which goes to the foreground window, not to a window named here.
void TypeKey(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// The context must point to a DWORD that outlives its use. It is read anew on each call, so a test
// moves the value by writing to its own variable.
DWORD Tick(void* context)
{
    return *static_cast<DWORD*>(context);
}

// GoogleTest allows no dash in a parameter's name, so "Kestrova-K87" becomes "KestrovaK87". Names
// must also be unique: two models that differ only in dashes would clash.
std::string ModelTestName(const ::testing::TestParamInfo<sim::SimModel>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (*c != '-') name += *c;
    return name;
}

// Each wchar_t from 128 up becomes one '?', so the length in characters is kept.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text) narrow += c < 128 ? char(c) : '?';
    return narrow;
}

void Scenario::SetUp()
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    // A first start: no data folder, no settings (the harness empties them).
    DeviceDataDB::Instance()->CloseDevice();
    // The database is closed before this, because Windows may refuse to delete a file that is
    // still open.
    RemoveTree(GetDataFolder());
    ASSERT_EQ(GetFileAttributesW(GetDataFolder().c_str()), INVALID_FILE_ATTRIBUTES);
    harness.reset(new testutil::MainWindowHarness);
    keyboard.reset(new sim::SimKeyboard(Model()));
    // The keyboard joins the bus before the program starts, so start-up already finds it. The port
    // is kept for Unplug and PlugBack.
    port = harness->Bus().AddModel(*keyboard);
    ASSERT_TRUE(harness->Start(SW_SHOW));
    ASSERT_TRUE(harness->WaitForTasks({TASK_INIT}));
    HWND window = harness->Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    SetForegroundWindow(window);
    // The real pointer rests beside the window, so that nothing shows a hover
    // the test did not make.
    RECT placed;
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 50, placed.bottom + 50);
    ASSERT_TRUE(harness->Settle());
}

// GoogleTest calls this even when SetUp stopped at a failed assertion, so the keyboard may not
// exist yet.
void Scenario::TearDown()
{
    if (keyboard) {
        // Comparing with an empty list makes a failure print the entries Verify returned.
        EXPECT_EQ(keyboard->Verify(), std::vector<std::string>());
    }
    // The harness goes before the keyboard that was added to its bus, and the data folder is
    // deleted last, after the database is closed.
    harness.reset();
    keyboard.reset();
    DeviceDataDB::Instance()->CloseDevice();
    RemoveTree(GetDataFolder());
}

// A control's own flag is not enough: one that is visible inside a hidden panel does not count as
// shown.
bool Scenario::Shown(UINT id)
{
    WEXA::MControl* control = Dlg().Ctl(id);
    return control && control->IsVisible() && control->IsParentVisible();
}

void Scenario::ClickAt(POINT at, WEXA::MControl* expected)
{
    ClickIn(harness->Window(), Dlg().GetPaintManager(), at, expected);
    // What the click posted (a control's notice) is handled.
    EXPECT_TRUE(harness->HandlePosted());
}

void Scenario::ClickControl(UINT id)
{
    WEXA::MControl* control = Dlg().Ctl(id);
    ASSERT_TRUE(control && control->IsVisible()) << "control " << id << " is not shown";
    ClickAt(Centre(control->GetRect()), control);
}

void Scenario::ClickModelCard()
{
    auto* cards = Control<WEXA::CDeviceList>(ids::main::kDeviceList);
    ASSERT_NE(cards, nullptr);
    InvalidateRect(harness->Window(), nullptr, FALSE);
    UpdateWindow(harness->Window());
    int index = -1;
    WEXA::DEVICEITEM_INFO card;
    for (int i = 0; i < cards->GetItemCount(); ++i)
        if (cards->GetDevice(i, card) && card.nDeviceId == Model().deviceType) index = i;
    ASSERT_GE(index, 0) << "no card for the model";
    // The loop leaves the last card it read in the variable, so the chosen one is read again. With
    // a match at 1 among four cards, it would otherwise hold card 3.
    ASSERT_TRUE(cards->GetDevice(index, card));
    ASSERT_GT(card.nOnline, 0) << "the plugged keyboard's card shows it online";
    RECT at = card.rcItem;
    OffsetRect(&at, cards->GetRect().left, cards->GetRect().top);
    ClickAt(Centre(at), cards);
}

void Scenario::OpenTab(int position)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->GetItemVisible(position)) << "tab " << position << " is hidden";
    InvalidateRect(harness->Window(), nullptr, FALSE);
    UpdateWindow(harness->Window());
    ClickAt(Centre(tab->GetItemInfo(position)->rect), tab);
    // The page is in its place once the tab is chosen and its slide is over.
    harness->PumpUntil([&] { return tab->GetSelectItem() == position && !tab->IsSliding(); });
    // The wait above may run out without the tab being chosen, so the result is checked here.
    ASSERT_EQ(tab->GetSelectItem(), position);
    Settle();
}

void Scenario::ClickKey(int code)
{
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    ASSERT_NE(picture, nullptr);
    POINT at;
    ASSERT_TRUE(harness->KeyPoint(code, at)) << "key " << code << " is not on the picture";
    ClickAt(at, picture);
}

// Chooses the entry by its data, not its row: it opens the list, scrolls down until the row is
// visible and clicks it in the list's own window. If several entries carry the same data, the last
// is taken.
void Scenario::ChooseFromCombo(UINT id, long data)
{
    auto* combo = Control<WEXA::MComboBox>(id);
    ASSERT_NE(combo, nullptr);
    int index = -1;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(i) == data) index = i;
    ASSERT_GE(index, 0) << "combo " << id << " lists no " << data;
    // A fatal failure inside a helper returns only from that helper; this wrapper stops the caller
    // too.
    ASSERT_NO_FATAL_FAILURE(ClickControl(id));
    WEXA::CComboBoxWnd* popup = combo->GetDropDown();
    ASSERT_TRUE(popup && IsWindowVisible(popup->GetSafeHwnd())) << "the list did not drop down";
    HWND list = popup->GetSafeHwnd();
    WEXA::CComboBoxList* rows = popup->GetList();
    UpdateWindow(list);
    // The wheel turns downwards only, and at most 20 times, so a row that never comes into view
    // ends in the assertion below instead of an endless loop.
    for (int turn = 0; turn < 20 && index > rows->GetLastVisible(); ++turn) {
        POINT over = Centre(rows->GetRect());
        ClientToScreen(list, &over);
        // Wheel messages carry screen coordinates, unlike the other mouse messages, hence the
        // conversion. The high word holds -120 as 65416, which the receiver reads back as a signed
        // value.
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
                     MAKELPARAM(over.x, over.y));
        InvalidateRect(list, nullptr, FALSE);
        UpdateWindow(list);
    }
    ASSERT_TRUE(index >= rows->GetFirstVisible() && index <= rows->GetLastVisible())
        << "entry " << index << " never showed";
    const POINT at = Centre(rows->GetItemRect(index));
    SendMouse(list, WM_MOUSEMOVE, 0, at);
    SendMouse(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMouse(list, WM_LBUTTONUP, 0, at);
    harness->PumpUntil([&] { return combo->GetItemData(combo->GetCurSel()) == data; });
    EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), data);
}

void Scenario::ChooseCategory(int category)
{
    WEXA::TabCtrlEx* tabs = harness->CategoryTabs();
    ASSERT_NE(tabs, nullptr);
    POINT at;
    ASSERT_TRUE(harness->CategoryTabPoint(category, at)) << "no tab carries category " << category;
    ClickAt(at, tabs);
    ASSERT_EQ(tabs->GetCurData(), category);
    UpdateWindow(harness->Window());
}

void Scenario::PickTile(int value)
{
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    // Tiles are placed when they are drawn (a category chosen a moment ago
    // has none placed until the window paints).
    harness->PaintNow();
    POINT at;
    ASSERT_TRUE(harness->TilePoint(value, at)) << "tile " << value << " is not drawn";
    ClickAt(at, grid);
    Settle();
}

// Takes a row of the profile dialog, not a profile id; the id is read from the row while the
// dialog is open. With expectSwitched false, the dialog must still be confirmed, but the outcome
// is left to the caller.
void Scenario::SwitchTo(int row, bool expectSwitched)
{
    int chosen = 0;
    bool confirmed = false;
    {
        // The dialog runs its own loop inside the click on the profile button.
        EveryTick drive([&] {
            HWND window = FindWindowW(nullptr, kProfileDlgWindowName);
            // Before the dialog exists the window is null, the cast gives null and the callback
            // returns false to try again at a later tick.
            auto* dialog = dynamic_cast<ProfileDlg*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            if (!dialog || !IsWindowVisible(window)) return false;
            WEXA::ProfileList* list = dialog->List();
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            chosen = list->GetItemData(row);
            WEXA::PaintManager* manager = dialog->GetPaintManager();
            if (ClickIn(window, manager, ProfileRowPoint(list, row, false), list))
                confirmed =
                    ClickControlIn(window, manager, dialog->GetControl(ProfileDlg::kConfirmId));
            // If a click went wrong the dialog is cancelled; otherwise its loop would go on and
            // the click on the profile button would not return.
            if (!confirmed) dialog->DoCancel();
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(ClickControl(ids::main::kProfileManagerButton));
    }
    ASSERT_TRUE(confirmed);
    Settle();
    if (!expectSwitched) return;
    EXPECT_EQ(Dlg().Host().CurrentProfile(), chosen);
    EXPECT_EQ(Control<WEXA::ProfileList>(ids::main::kProfileList)->GetCurData(), chosen);
    // The window, the profile list and the database must agree, and exactly one profile may have
    // status 1: with two, SqlValue gives "(2 rows)" and the comparison fails.
    EXPECT_EQ(SqlValue("SELECT profile FROM t_profile_data WHERE status = 1"),
              std::to_string(chosen));
}

void Scenario::Settle()
{
    ASSERT_TRUE(harness->Settle(150));
}

size_t Scenario::TaskCount(int code) const
{
    size_t count = 0;
    for (const auto& task : harness->Tasks())
        if (task.code == code) ++count;
    return count;
}

void Scenario::Unplug()
{
    // The count is taken before unplugging, so a removal task from earlier in the scenario cannot
    // satisfy the wait.
    const size_t removals = TaskCount(TASK_DEVICE_REMOVED);
    harness->Bus().Unplug(port);
    // The bus loses the keyboard before the window is told, so the program finds it gone when it
    // handles the notice.
    harness->SendDeviceChange(false, VendorPath());
    ASSERT_TRUE(harness->PumpUntil([&] { return TaskCount(TASK_DEVICE_REMOVED) > removals; }));
    Settle();
}

void Scenario::PlugBack()
{
    const size_t arrivals = TaskCount(TASK_DEVICE_ARRIVED);
    harness->Bus().Plug(port);
    harness->SendDeviceChange(true, VendorPath());
    ASSERT_TRUE(harness->PumpUntil([&] { return TaskCount(TASK_DEVICE_ARRIVED) > arrivals; }));
    Settle();
}

// Builds the device path that plug and unplug notices carry. The first mode with the model's ids
// and an "&MI_" part is used; modes without that part are passed over.
std::wstring Scenario::VendorPath()
{
    // The interface number of the model's cable mode, as config.xml names it
    // ("VID_3A7E&PID_8701&MI_01").
    for (const DeviceEntry& mode : KeyboardDlgTestAccess::Config(Dlg()).deviceModes) {
        const size_t at = mode.hidInterface.find(L"&MI_");
        if (mode.vendorId == Model().vendorId && mode.productId == Model().productId &&
            at != std::wstring::npos)
            return testutil::DevicePathOf(
                Model().vendorId, Model().productId,
                int(wcstol(mode.hidInterface.c_str() + at + 4, nullptr, 16)));
    }
    ADD_FAILURE() << "config.xml names no cable interface of the model";
    return L"";
}

std::wstring Scenario::DbFile() const
{
    return GetDataFolder() + L"db\\" + Widen(Model().name) + L"_data_2.db";
}

// Runs one query, given without its semicolon, against the database file and returns the output
// lines. The shell has its own connection, so it sees only what the program has committed. A
// failing query fails the test but still returns.
std::vector<std::string> Scenario::Sql(const std::string& query)
{
    int exitCode = -1;
    const std::string out = testutil::RunSqliteShell(DbFile().c_str(), query + ";\n", &exitCode);
    EXPECT_EQ(exitCode, 0) << query;
    return testutil::Lines(out);
}

std::string Scenario::SqlValue(const std::string& query)
{
    const std::vector<std::string> rows = Sql(query);
    // Any count other than one gives a text such as "(0 rows)", so a comparison fails with its
    // cause in the message.
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
}

// Returns the index stored with the key, which need not be its position in the table, or -1 when
// the model lacks the key.
int Scenario::KeyIndex(int keyCode) const
{
    for (size_t i = 0; i < Model().keyCount; ++i)
        if (Model().keys[i].usage == keyCode) return Model().keys[i].keyIndex;
    return -1;
}

int Scenario::KeyLed(int keyCode) const
{
    for (size_t i = 0; i < Model().keyCount; ++i)
        if (Model().keys[i].usage == keyCode) return Model().keys[i].led;
    return -1;
}

// A block holds three bytes per key, in key index order. Index 5 covers bytes 15 to 17, so the
// block must have at least 18. An unknown key or a shorter block gives "(none)".
std::string Scenario::KeyRecord(uint8_t block, int keyCode)
{
    const int index = KeyIndex(keyCode);
    const sim::Bytes& bytes = keyboard->Block(block);
    if (index < 0 || bytes.size() < size_t(3 * index + 3)) return "(none)";
    return Hex(&bytes[size_t(3 * index)], 3);
}

std::wstring Scenario::KeyLabel(int keyCode)
{
    for (const WEXA::KEY_INFO* key :
         Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems())
        if (key->nKeyCode == keyCode) return static_cast<const wchar_t*>(key->strName);
    return L"(none)";
}

}  // namespace scenario
