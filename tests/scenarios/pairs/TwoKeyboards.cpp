/*
 * Drives the real window with real mouse input while one or two simulated keyboards hang on its
 * bus, and reports what the window did to each. The constructor empties the stored data and puts
 * the keyboards on the bus, Start or StartAgain then opens the window, and the other steps need
 * that window. The Open steps wait until the page shows and the worker has settled, whereas the
 * Click steps return sooner, so a test can act while work is still going on. Steps answer with an
 * AssertionResult that names what failed. The task and event records of the harness serve as
 * evidence: a count taken before an action separates its effects from earlier ones.
 */
#include "TwoKeyboards.h"

#include <cstdio>
#include <map>

#include <sqlite3.h>

#include "KeyboardContent.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyboardRules.h"
#include "LCDViewList.h"
#include "MComboBox.h"
#include "RealInput.h"
#include "MTabCtrl.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/DeleteFolder.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"

namespace pairs {

namespace {

// Counts over the whole record so far, so a caller that waits for a new task takes the count first
// and waits until it is exceeded.
size_t CountOf(const testutil::MainWindowHarness& h, int code)
{
    size_t n = 0;
    for (const auto& task : h.Tasks()) n += task.code == code;
    return n;
}

// Asks for the control's own visible flag but not its parent's; HasPlace is the stricter question.
// An id without a control counts as not shown.
bool Shows(KeyboardDlg& dlg, UINT id)
{
    WEXA::MControl* control = dlg.Ctl(id);
    return control && control->IsVisible();
}

}  // namespace

// Gives "K87 by cable" for the model "Kestrova-K87". AloneOf uses the result as its key, so the
// link has to be part of it: the same model by receiver is a different entry.
std::string NameOf(const Plugged& keyboard)
{
    std::string name = keyboard.model ? keyboard.model->name : "none";
    const std::string maker = "Kestrova-";
    if (name.compare(0, maker.size(), maker) == 0) name = name.substr(maker.size());
    return name + (keyboard.byReceiver ? " by receiver" : " by cable");
}

void EmptyDataFolder()
{
    // The database is closed before its files are deleted, because Windows refuses to delete a
    // file that is held open without delete sharing.
    DeviceDataDB::Instance()->CloseDevice();
    const std::wstring data = GetDataFolder();
    const std::wstring db = data + L"db\\";
    WIN32_FIND_DATAW found;
    // The last asterisk also takes in the side files SQLite puts next to a database, such as those
    // ending in -wal or -journal. Left behind, they could be applied to a new database of the same
    // name.
    HANDLE search = FindFirstFileW((db + L"*_data_2.db*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileW((db + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    for (const wchar_t* folder : {L"led", L"default_led"})
        if (GetFileAttributesW((data + folder).c_str()) != INVALID_FILE_ATTRIBUTES)
            DeleteFolder(data + folder);
}

// Count() bounds the loop, and each slot below it must have a model, since the model is
// dereferenced here. AloneOf passes an empty second slot, which therefore must not be counted.
TwoKeyboards::TwoKeyboards(Plugged first, Plugged second) : plugged_{first, second}
{
    EmptyDataFolder();
    SetCurrentLanguageId(1033);
    for (int which = 0; which < Count(); ++which) {
        const Plugged& p = plugged_[which];
        keyboards_[which].reset(new sim::SimKeyboard(*p.model));
        if (p.byReceiver) {
            // The receiver wraps the keyboard made just above and goes on the bus in its place;
            // the keyboard gets no port of its own.
            receivers_[which].reset(new sim::SimReceiver(*keyboards_[which]));
            ports_[which] = h.Bus().AddModelReceiver(*receivers_[which]);
        } else {
            ports_[which] = h.Bus().AddModel(*keyboards_[which]);
        }
    }
}

TwoKeyboards::~TwoKeyboards()
{
    // The window goes before the keyboards, which the bus still names.
    h.Stop();
    // Emptied once the window has stopped, so that nothing this pair stored is there for the next
    // one.
    EmptyDataFolder();
}

::testing::AssertionResult TwoKeyboards::Start()
{
    if (!h.Start(SW_SHOW)) return ::testing::AssertionFailure() << "the window did not start";
    return Started();
}

::testing::AssertionResult TwoKeyboards::StartAgain()
{
    // Unlike the constructor, this path does not empty the data folder, so the second window can
    // be checked against what the first one stored.
    if (!h.StartAgain(SW_SHOW))
        return ::testing::AssertionFailure() << "the window did not start again";
    return Started();
}

::testing::AssertionResult TwoKeyboards::Started()
{
    if (!h.WaitForTasks({TASK_INIT}, 30000))
        return ::testing::AssertionFailure() << "the start-up task did not run";
    HWND window = h.Window();
    // Real clicks go to whatever window lies under the pointer, so this one is kept above all
    // ordinary windows. The flags make the call ignore the zero position and size.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetForegroundWindow(window);
    // The file dialogs and links reach nothing outside the test.
    Dlg().Hooks().SetFileChooser([](void*, HWND, bool, std::wstring&) { return false; }, nullptr);
    Dlg().Hooks().SetLcdFileChooser(
        [](void*, HWND, int, std::vector<std::wstring>&) { return false; }, nullptr);
    Dlg().Hooks().SetOpenFile([](void*, const wchar_t*) { return INT_PTR(42); }, nullptr);
    return Settle();
}

::testing::AssertionResult TwoKeyboards::Settle()
{
    if (!h.Settle(150, 60000)) return ::testing::AssertionFailure() << "the worker did not settle";
    if (!h.HandlePosted()) return ::testing::AssertionFailure() << "posted messages stood";
    // Handling the posted messages can give the worker new tasks, so one wait before them is not
    // enough.
    if (!h.Settle(150, 60000)) return ::testing::AssertionFailure() << "the worker did not settle";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TwoKeyboards::ClickAt(POINT at)
{
    if (!h.ClickAt(at, 30)) return ::testing::AssertionFailure() << "the click was not taken";
    // Waits for the posted messages but not for the worker. Callers that need the finished result
    // call Settle themselves.
    if (!h.HandlePosted()) return ::testing::AssertionFailure() << "posted messages stood";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TwoKeyboards::OpenCard(int which)
{
    // The card is looked up by device type alone, so the two keyboards of a pair need different
    // types to be told apart.
    const int type = plugged_[which].model->deviceType;
    POINT at;
    if (!h.CardPoint(type, at))
        return ::testing::AssertionFailure()
               << "no card of " << NameOf(plugged_[which]) << " on the screen";
    // Taken before the click, so that an earlier selection does not end the wait: with two on
    // record, only a third one counts.
    const size_t picks = CountOf(h, TASK_DEVICE_SELECTED);
    if (auto clicked = ClickAt(at); !clicked) return clicked;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    if (!h.PumpUntil(
            [&] {
                // The task shows that the device was picked, the tab that its pages came up. The
                // slide must be over too, as a point read from a moving tab would be out of date
                // at the click.
                return CountOf(h, TASK_DEVICE_SELECTED) > picks && tab && tab->IsVisible() &&
                       !tab->IsSliding();
            },
            60000))
        return ::testing::AssertionFailure()
               << "the card of " << NameOf(plugged_[which]) << " opened no page";
    return Settle();
}

::testing::AssertionResult TwoKeyboards::OpenPage(int itemId)
{
    POINT at;
    if (!h.MainTabItemPoint(itemId, at))
        return ::testing::AssertionFailure() << "the main tab shows no item " << itemId;
    if (auto clicked = ClickAt(at); !clicked) return clicked;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    if (!h.PumpUntil(
            [&] {
                // The selection is an index, or negative for none, while callers name pages by
                // item id; hence the check before the lookup and the comparison by id.
                return tab->GetSelectItem() >= 0 &&
                       tab->GetItemID(tab->GetSelectItem()) == itemId && !tab->IsSliding();
            },
            20000))
        return ::testing::AssertionFailure() << "the click on item " << itemId << " was lost";
    return Settle();
}

::testing::AssertionResult TwoKeyboards::GoHome()
{
    if (auto opened = OpenPage(ids::main::kHomeTabItem); !opened) {
        // The item is hidden with the tab on the home page already.
        if (Shows(Dlg(), ids::main::kHomePanel)) return Settle();
        return opened;
    }
    // OpenPage has watched the tab's selection only, so the panel itself is waited for here.
    if (!h.PumpUntil([&] { return Shows(Dlg(), ids::main::kHomePanel); }, 20000))
        return ::testing::AssertionFailure() << "Home did not show the home page";
    return Settle();
}

::testing::AssertionResult TwoKeyboards::ClickCard(int which)
{
    POINT at;
    if (!h.CardPoint(plugged_[which].model->deviceType, at))
        return ::testing::AssertionFailure()
               << "no card of " << NameOf(plugged_[which]) << " on the screen";
    if (auto clicked = ClickAt(at); !clicked) return clicked;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    // Waits for the tab but, unlike OpenCard, neither for TASK_DEVICE_SELECTED nor for the worker.
    // A test can thus do the next thing while the device is still being read.
    if (!h.PumpUntil([&] { return tab && tab->IsVisible() && !tab->IsSliding(); }, 20000))
        return ::testing::AssertionFailure()
               << "the card of " << NameOf(plugged_[which]) << " opened no page";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TwoKeyboards::ClickPage(int itemId, DWORD timeoutMs)
{
    POINT at;
    if (!h.MainTabItemPoint(itemId, at))
        return ::testing::AssertionFailure() << "the main tab shows no item " << itemId;
    if (auto clicked = ClickAt(at); !clicked) return clicked;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    // Home is recognised by its panel, because the tab can be hidden on that page. This branch has
    // its own limit of 20 seconds; `timeoutMs` applies to the other pages.
    if (itemId == ids::main::kHomeTabItem) {
        if (!h.PumpUntil([&] { return Shows(Dlg(), ids::main::kHomePanel); }, 20000))
            return ::testing::AssertionFailure() << "Home did not show the home page";
        return ::testing::AssertionSuccess();
    }
    if (!h.PumpUntil(
            [&] {
                return tab->GetSelectItem() >= 0 &&
                       tab->GetItemID(tab->GetSelectItem()) == itemId && !tab->IsSliding();
            },
            timeoutMs))
        return ::testing::AssertionFailure() << "the click on item " << itemId << " was lost";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TwoKeyboards::ClickFirstAnimation()
{
    auto* layers = Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList);
    if (!layers || layers->GetItemCount() == 0)
        return ::testing::AssertionFailure() << "the LCD page lists no animation";
    h.PaintNow();
    const RECT list = layers->GetRect();
    // The point is a fixed distance into the list, where the first row is expected: a list whose
    // corner is at 300, 200 is clicked at 400, 260.
    if (auto clicked = ClickAt(POINT{list.left + 100, list.top + 60}); !clicked) return clicked;
    return Settle();
}

::testing::AssertionResult TwoKeyboards::ChooseItem(UINT comboId, const std::wstring& text)
{
    // Works as a user would: opens the list with a click, wheels until the row is whole, clicks
    // it, then looks in the event record for proof. The row is found by its text beforehand, so a
    // missing item fails before anything is clicked.
    auto* combo = Dlg().CtlAs<WEXA::MComboBox>(comboId);
    if (!combo || !combo->IsVisible() || !combo->IsParentVisible())
        return ::testing::AssertionFailure() << "list " << comboId << " does not show";
    int index = -1;
    // The search stops at the first match, so of two items with equal text the upper one is
    // chosen.
    for (int i = 0; i < combo->GetCount() && index < 0; ++i)
        if (text == static_cast<const wchar_t*>(combo->GetItemText(i))) index = i;
    if (index < 0) {
        std::string items;
        for (int i = 0; i < combo->GetCount(); ++i)
            items += (i ? ", " : "") + Utf16ToUtf8(combo->GetItemText(i));
        return ::testing::AssertionFailure()
               << "list " << comboId << " has no such item; it has " << items;
    }
    const RECT box = combo->GetRect();
    if (auto clicked = ClickAt(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        !clicked)
        return clicked;
    WEXA::CComboBoxWnd* popup = combo->GetDropDown();
    if (!h.PumpUntil([&] { return popup && IsWindowVisible(popup->GetSafeHwnd()); }))
        return ::testing::AssertionFailure() << "list " << comboId << " did not drop down";
    HWND list = popup->GetSafeHwnd();
    UpdateWindow(list);
    WEXA::CComboBoxList* rows = popup->GetList();
    // Row rectangles are in the client coordinates of the drop-down window, which is a window of
    // its own, so the point is converted through `list` and not through the main window.
    auto pointerOn = [&](int row) {
        const RECT r = rows->GetItemRect(row);
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list, &at);
        // The pointer goes there without bringing the main window to the
        // front (the list closes when it is no longer in front).
        SetCursorPos(at.x, at.y);
        testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
        h.Pump(30);
    };
    const RECT area = rows->GetRect();
    // A row cut off at an edge does not count: in an area from 0 to 200, a row from 190 to 220 has
    // its middle at 205, outside the list.
    auto whole = [&] {
        const RECT r = rows->GetItemRect(index);
        return r.top >= area.top && r.bottom <= area.bottom;
    };
    // One notch per item at most, so a list that does not scroll ends in the failure below instead
    // of an endless loop.
    for (int notch = 0; !whole() && notch < rows->GetItemCount(); ++notch) {
        pointerOn(rows->GetFirstVisible());
        // The direction follows the row: true while it starts below the top of the area, false
        // when it has gone past the top. It is worked out again for each notch.
        if (!h.WheelHere(rows->GetItemRect(index).top > area.top))
            return ::testing::AssertionFailure() << "a wheel notch over the list never came";
    }
    if (!whole()) return ::testing::AssertionFailure() << "the row never showed whole";
    pointerOn(index);
    // Noted after the wheeling and just before the click, so that the search below sees only what
    // the click caused.
    const size_t from = h.ControlEvents().size();
    if (!h.ClickHere() || !h.HandlePosted())
        return ::testing::AssertionFailure() << "the click on the row was not taken";
    // The list took the row when it handed the row's choice to the window.
    // What the window does with it is the caller's to check: a choice the
    // keyboard refuses is put back, and on a slow machine that may already
    // have happened by now.
    const auto events = h.ControlEvents();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].id == comboId && events[i].code == 2 && int(events[i].wparam) == index)
            return ::testing::AssertionSuccess();
    // The current selection is given for diagnosis only; it does not decide the result, as the
    // window may already have changed it.
    return ::testing::AssertionFailure() << "the list did not take the row (it shows row "
                                         << combo->GetCurSel() << ", not " << index << ")";
}

::testing::AssertionResult TwoKeyboards::ChooseAnotherItem(UINT comboId)
{
    auto* combo = Dlg().CtlAs<WEXA::MComboBox>(comboId);
    if (!combo || combo->GetCount() < 2)
        return ::testing::AssertionFailure() << "list " << comboId << " offers no other item";
    const int now = combo->GetCurSel();
    // Takes the next item, or the previous one at the end: of three items, 0 leads to 1 and 2
    // leads back to 1. With nothing selected (-1) it takes item 0. ChooseItem then searches by
    // text, so neighbours need different texts.
    const int other = now + 1 < combo->GetCount() ? now + 1 : now - 1;
    return ChooseItem(comboId, static_cast<const wchar_t*>(combo->GetItemText(other)));
}

::testing::AssertionResult TwoKeyboards::ClickControl(UINT id)
{
    WEXA::MControl* control = Dlg().Ctl(id);
    // A control can be marked visible while the page that holds it is hidden, so the parent is
    // asked as well.
    if (!control || !control->IsVisible() || !control->IsParentVisible())
        return ::testing::AssertionFailure() << "control " << id << " does not show";
    const RECT r = control->GetRect();
    if (IsRectEmpty(&r))
        return ::testing::AssertionFailure() << "control " << id << " has no place";
    return ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Tests the same conditions as ClickControl without clicking, for callers that want to pass over a
// control instead of failing.
bool TwoKeyboards::HasPlace(UINT id)
{
    WEXA::MControl* control = Dlg().Ctl(id);
    if (!control || !control->IsVisible() || !control->IsParentVisible()) return false;
    const RECT r = control->GetRect();
    return !IsRectEmpty(&r);
}

// `from` is the size of the event record before the click. Any event of the control after it
// counts, whatever its code.
bool TwoKeyboards::ControlClickLanded(UINT id, size_t from)
{
    const auto events = h.ControlEvents();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].id == id) return true;
    return false;
}

// Accepts the page being shown now, or a record that the tab took the choice since `from`. The
// second covers a page that was chosen and has already been left again. The event carries the
// item's index, which is turned into its id.
bool TwoKeyboards::PageClickLanded(int itemId, size_t from)
{
    if (ShownPage() == itemId) return true;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    const auto events = h.ControlEvents();
    for (size_t i = from; i < events.size() && tab; ++i)
        if (events[i].id == ids::main::kMainTab && events[i].code == 2 &&
            tab->GetItemID(int(events[i].wparam)) == itemId)
            return true;
    return false;
}

void TwoKeyboards::Unplug(int which)
{
    // The bus changes first and the window is told second, so that a window reacting to the
    // message finds the device already gone. Plug keeps the same order, so the device is there
    // when it is announced.
    h.Bus().Unplug(ports_[which]);
    h.SendDeviceChange(false, h.DevicePathOfPort(ports_[which]));
}

void TwoKeyboards::Plug(int which)
{
    h.Bus().Plug(ports_[which]);
    h.SendDeviceChange(true, h.DevicePathOfPort(ports_[which]));
}

// For keyboards with a receiver only, since the pointer is used unchecked. No device change is
// sent: the receiver stays plugged and just reports its keyboard offline. Inside this class a
// plain Sleep means this method; the Windows call has to be written ::Sleep.
void TwoKeyboards::Sleep(int which)
{
    sim::SimReceiver* receiver = receivers_[which].get();
    h.Bus().Change([receiver] { receiver->SetKeyboardOnline(false, true); });
}

void TwoKeyboards::Wake(int which)
{
    sim::SimReceiver* receiver = receivers_[which].get();
    h.Bus().Change([receiver] { receiver->SetKeyboardOnline(true, true); });
}

::testing::AssertionResult TwoKeyboards::CardBack(int which)
{
    // The card is waited for before settling, because the worker may still look idle just after
    // the plug, before it has begun with the device.
    if (!h.WaitForCard(plugged_[which].model->deviceType))
        return ::testing::AssertionFailure()
               << "the card of " << NameOf(plugged_[which]) << " did not come back";
    return Settle();
}

::testing::AssertionResult TwoKeyboards::CardGone(int which)
{
    if (!h.WaitForCardGone(plugged_[which].model->deviceType))
        return ::testing::AssertionFailure()
               << "the card of " << NameOf(plugged_[which]) << " did not go";
    return Settle();
}

// Gives -1 when there is no tab, when it is hidden or when nothing is selected, so a home page
// with its tab hidden also gives -1.
int TwoKeyboards::ShownPage()
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    if (!tab || !tab->IsVisible() || tab->GetSelectItem() < 0) return -1;
    return tab->GetItemID(tab->GetSelectItem());
}

std::vector<int> TwoKeyboards::ItemsShown()
{
    std::vector<int> items;
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    // Keeps the order of the tab and leaves Home out, so the list holds just the pages the
    // selected keyboard offers.
    for (int i = 0; tab && i < tab->GetItemCount(); ++i)
        if (tab->GetItemVisible(i) && tab->GetItemID(i) != ids::main::kHomeTabItem)
            items.push_back(tab->GetItemID(i));
    return items;
}

std::vector<sim::Request> TwoKeyboards::Received(int which)
{
    return testutil::ReceivedNow(h.Bus(), *keyboards_[which]);
}

std::vector<std::string> TwoKeyboards::Violations()
{
    std::vector<std::string> all;
    // Read inside a change of the bus, so that the worker's requests wait and cannot add to the
    // lists while they are copied.
    h.Bus().Change([&] {
        for (int which = 0; which < Count(); ++which) {
            const std::string name = NameOf(plugged_[which]);
            for (const std::string& v : keyboards_[which]->Violations())
                all.push_back(name + ", keyboard: " + v);
            if (receivers_[which])
                for (const std::string& v : receivers_[which]->Violations())
                    all.push_back(name + ", receiver: " + v);
        }
    });
    return all;
}

std::vector<std::string> TwoKeyboards::StoredForLackedFeatures()
{
    std::vector<std::string> all;
    // The testutil prefix is needed here and in ContentDifferences: without it the name would find
    // this method itself and not the free function.
    for (int which = 0; which < Count(); ++which)
        for (const std::string& fault : testutil::StoredForLackedFeatures(*plugged_[which].model))
            all.push_back(fault);
    return all;
}

std::vector<std::string> TwoKeyboards::ContentDifferences()
{
    std::vector<std::string> all;
    for (int which = 0; which < Count(); ++which)
        for (const std::string& d : testutil::ContentDifferences(h.Bus(), *keyboards_[which]))
            all.push_back(d);
    return all;
}

// Measures what a keyboard shows and writes with no other beside it, once per name, and keeps it
// for later calls. A first call opens a window and empties the data folder, so it must come before
// the caller sets up its own pair. The reference stays good, as a std::map does not move its
// entries.
const Alone& AloneOf(const Plugged& keyboard)
{
    static std::map<std::string, Alone> found;
    const std::string name = NameOf(keyboard);
    auto at = found.find(name);
    if (at != found.end()) return at->second;
    Alone alone;
    {
        TwoKeyboards w(keyboard, Plugged{});
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which this
        // function cannot do. After a failure the figures gathered are still stored, and later
        // calls do not measure again.
        EXPECT_TRUE(w.Start());
        // Marks the end of the start-up traffic, so that `cardWrites` holds only what opening the
        // card sent.
        const size_t before = w.Received(0).size();
        EXPECT_TRUE(w.OpenCard(0)) << name << " alone";
        alone.pages = w.ItemsShown();
        alone.cardWrites = testutil::SettingsWrites(w.Received(0), before);
    }
    std::string pages, writes;
    for (int page : alone.pages) pages += (pages.empty() ? "" : ", ") + testutil::PageName(page);
    for (const std::string& write : alone.cardWrites)
        writes += (writes.empty() ? "" : ", ") + write;
    std::printf("%s alone: its card shows %s and writes %s\n", name.c_str(), pages.c_str(),
                writes.empty() ? "no settings" : writes.c_str());
    std::fflush(stdout);
    return found[name] = alone;
}

// Returns the first column of every row, one per line, in the order of the queries. A NULL gives
// an empty line; a file that does not open or a query that does not compile adds nothing, so an
// empty result does not prove an empty table.
std::string FileRows(const std::wstring& file, std::initializer_list<const char*> queries)
{
    std::string rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // The window may be writing to the same file, so a locked database is retried for up to
        // two seconds.
        sqlite3_busy_timeout(db, 2000);
        for (const char* sql : queries) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK)
                while (sqlite3_step(query) == SQLITE_ROW) {
                    const unsigned char* row = sqlite3_column_text(query, 0);
                    rows += (row ? reinterpret_cast<const char*>(row) : "") + std::string("\n");
                }
            sqlite3_finalize(query);
        }
    }
    // Called after a failed open as well, since SQLite usually hands out a handle then too;
    // closing a null one does nothing.
    sqlite3_close(db);
    return rows;
}

// Meant to be polled, with `removals` counted before the unplug and `restFrom` starting at 0,
// which stands for not at rest. Idle from tick 5000, it answers true from 6000 on; a poll that
// finds the queue busy at 5600 sets it back, and the full second starts anew.
bool RestedAfterRemoval(TwoKeyboards& w, size_t removals, DWORD& restFrom)
{
    size_t removed = 0;
    for (const auto& task : w.h.Tasks()) removed += task.code == TASK_DEVICE_REMOVED;
    if (removed <= removals || !KeyboardDlgTestAccess::Queue(w.Dlg()).IsIdle()) {
        restFrom = 0;
        return false;
    }
    if (!restFrom) restFrom = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    return GetTickCount() - restFrom >= 1000;
}

}  // namespace pairs
