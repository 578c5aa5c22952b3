// What one keyboard's page did to another keyboard, or to the same keyboard
// come back, as owners met it; each by real clicks and real device changes.
// - A card opens on a page its model has, and the page another model left
//   in front reaches neither the store nor the keyboard of this one: the
//   K75-LCD's LCD page and the K87's card (a GIF imported, Send, New), the
//   K80-Matrix's matrix page and the K104's card (a mode chosen).
// - What the window read of one keyboard (its capabilities) is not taken for
//   the next one when the next one's own read fails, nor its battery for
//   itself once another keyboard was picked between.
// - A key picked on the keyboard picture and a tile marked, then the keyboard
//   gone and back (unplugged or asleep): either the key is still outlined, or
//   no tile is marked, and a click on a tile remaps no key nobody sees picked.
// - The LCD page's save question stays open while another keyboard is
//   unplugged, and is not asked of an edit of its keyboard's load before
//   another keyboard was picked until that keyboard's next load.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "BatteryCtrl.h"
#include "HangWatchdog.h"
#include "HeldBus.h"
#include "KeyFuncValue.h"
#include "KeyboardCtrl.h"
#include "KeyboardRules.h"
#include "LCDViewList.h"
#include "LcdPageTestAccess.h"
#include "MComboBox.h"
#include "MDialog.h"
#include "RealInput.h"
#include "TwoKeyboards.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"
#include "pages/ids/LcdIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MatrixIds.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"
#include "EveryTick.h"
#include "GifWriter.h"

namespace pairs {

namespace faults {

bool Shown(KeyboardDlg& dlg, UINT id)
{
    WEXA::MControl* control = dlg.Ctl(id);
    return control && control->IsVisible() && control->IsParentVisible() && control->IsEnabled();
}

POINT Middle(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

size_t Count(const testutil::MainWindowHarness& h, int code, bool performedOnly)
{
    size_t n = 0;
    for (const auto& task : h.Tasks()) n += task.code == code && (task.performed || !performedOnly);
    return n;
}

bool Contains(const std::vector<int>& pages, int page)
{
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// Every key row of the model's store: "profile 1, layer 0, key 20" to
// "type 2, value 5".
std::map<std::string, std::string> KeyRows(const sim::SimModel& model)
{
    const std::wstring name(model.name, model.name + strlen(model.name));
    const std::wstring file = static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT profile, fn_layer, key_code, macro_type, macro_value FROM "
                               "t_key_macro_data ORDER BY key_id",
                               -1, &query, nullptr) == SQLITE_OK)
            while (sqlite3_step(query) == SQLITE_ROW) {
                auto at = [query](int c) { return std::to_string(sqlite3_column_int(query, c)); };
                rows["profile " + at(0) + ", layer " + at(1) + ", key " + at(2)] =
                    "type " + at(3) + ", value " + at(4);
            }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rows;
}

// The rows that differ: "profile 1, layer 0, key 20: type 2, value 5 -> type 2, value 4".
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& row : after) {
        auto was = before.find(row.first);
        const std::string old = was == before.end() ? "none" : was->second;
        if (old != row.second) changed.push_back(row.first + ": " + old + " -> " + row.second);
    }
    for (const auto& row : before)
        if (!after.count(row.first)) changed.push_back(row.first + ": " + row.second + " -> none");
    return changed;
}

// A real click on the control's middle, where it shows.
::testing::AssertionResult ClickControl(TwoKeyboards& w, UINT id)
{
    if (!Shown(w.Dlg(), id)) return ::testing::AssertionFailure() << "control " << id << " hidden";
    return w.ClickAt(Middle(w.Dlg().Ctl(id)->GetRect()));
}

// A real drag with the left button between two client points.
void DragAt(TwoKeyboards& w, POINT from, POINT to)
{
    w.h.MoveMouseTo(from, 30, 1);
    testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
    w.h.Pump(30);
    w.h.MoveMouseTo(to, 120, 6);
    w.h.PointerTaken(WM_LBUTTONUP, [] { testutil::SendPointerInput(MOUSEEVENTF_LEFTUP); });
    w.h.HandlePosted();
}

// On the LCD page shown: a stroke on the first animation's first frame, by
// real clicks and a real drag, not saved.
::testing::AssertionResult StrokeOnFirstAnimation(TwoKeyboards& w)
{
    if (auto clicked = w.ClickFirstAnimation(); !clicked) return clicked;
    if (auto clicked = ClickControl(w, ids::lcd::kDefaultColour3); !clicked) return clicked;
    if (auto clicked = ClickControl(w, ids::lcd::kPenButton); !clicked) return clicked;
    const RECT canvas = w.Dlg().Ctl(ids::lcd::kCanvas)->GetRect();
    const int middle = (canvas.top + canvas.bottom) / 2;
    DragAt(w, {canvas.left + 10, middle}, {canvas.right - 10, middle});
    if (LcdPageTestAccess::Dirty(KeyboardDlgTestAccess::Page<::LcdPage>(w.Dlg())) != 1)
        return ::testing::AssertionFailure() << "the stroke made no edit";
    return ::testing::AssertionSuccess();
}

// Another item than the chosen one of a drop-down list, by real clicks on the
// list and its row; false when the list did not drop down.
bool ChooseAnotherItem(TwoKeyboards& w, UINT id)
{
    auto* combo = w.Dlg().CtlAs<WEXA::MComboBox>(id);
    if (!combo || combo->GetCount() < 2 || !ClickControl(w, id)) return false;
    WEXA::CComboBoxWnd* popup = combo->GetDropDown();
    if (!w.h.PumpUntil([&] { return popup && IsWindowVisible(popup->GetSafeHwnd()); }))
        return false;
    HWND list = popup->GetSafeHwnd();
    UpdateWindow(list);
    WEXA::CComboBoxList* rows = popup->GetList();
    const int index = combo->GetCurSel() == rows->GetFirstVisible() ? rows->GetFirstVisible() + 1
                                                                    : rows->GetFirstVisible();
    POINT at = Middle(rows->GetItemRect(index));
    ClientToScreen(list, &at);
    // The pointer goes there without bringing the main window to the front
    // (the list closes when it is no longer in front).
    SetCursorPos(at.x, at.y);
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    w.h.Pump(30);
    return w.h.ClickHere() && w.h.HandlePosted();
}

// The LCD page's GIF to open: two frames of 32 x 32.
std::wstring TwoFrameGifPath()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"kestrova-pairs-two-frames.gif";
}

std::wstring TwoFrameGif()
{
    const std::wstring path = TwoFrameGifPath();
    testutil::WriteGif(path, 32, 32, {{1, 10}, {2, 10}});
    return path;
}

bool ChooseGif(void*, HWND, int kind, std::vector<std::wstring>& paths)
{
    if (kind != 1) return false;
    paths = {TwoFrameGif()};
    return true;
}

const sim::SimModel& K87()
{
    return sim::Model("Kestrova-K87");
}

// The first keyboard's page, Home, then the second's card: the second opens
// on a page of its own; and what the first's page offers, tried where it
// still shows, reaches neither the second's store nor the keyboard.
struct LeftPage
{
    const char* name;
    Plugged first, second;
    int page;
};

void PrintTo(const LeftPage& c, std::ostream* out)
{
    *out << c.name;
}

class PageLeftInFront : public ::testing::TestWithParam<LeftPage>
{};

TEST_P(PageLeftInFront, TheNextCardOpensOnItsOwnPageAndTheOldPageReachesNothingOfIt)
{
    const LeftPage& c = GetParam();
    testutil::HangWatchdog watchdog(c.name, 600000);
    const Alone& alone = AloneOf(c.second);
    TwoKeyboards w(c.first, c.second);
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(c.page));
    ASSERT_TRUE(w.GoHome());
    const size_t matrixWrites = Count(w.h, TASK_WRITE_MATRIX_MODE, true);
    ASSERT_TRUE(w.OpenCard(1));
    const int shown = w.ShownPage();
    EXPECT_TRUE(Contains(alone.pages, shown))
        << NameOf(c.second) << "'s card opened on " << testutil::PageName(shown)
        << ", a page it does not show alone";

    // What the page in front offers, as an owner would try it.
    if (c.page == ids::main::kLcdTabItem) {
        // A GIF imported, sent, then New.
        if (Shown(w.Dlg(), ids::lcd::kImportGifButton)) {
            w.Dlg().Hooks().SetLcdFileChooser(&ChooseGif, nullptr);
            EXPECT_TRUE(ClickControl(w, ids::lcd::kImportGifButton));
            EXPECT_TRUE(w.Settle());
        }
        if (Shown(w.Dlg(), ids::lcd::kSendButton)) {
            EXPECT_TRUE(ClickControl(w, ids::lcd::kSendButton));
            EXPECT_TRUE(w.Settle());
        }
        if (Shown(w.Dlg(), ids::lcd::kLayerAddButton)) {
            EXPECT_TRUE(ClickControl(w, ids::lcd::kLayerAddButton));
            EXPECT_TRUE(w.Settle());
        }
    } else if (c.page == ids::main::kMatrixTabItem) {
        if (Shown(w.Dlg(), ids::matrix::kModeCombo)) {
            EXPECT_TRUE(ChooseAnotherItem(w, ids::matrix::kModeCombo));
            EXPECT_TRUE(w.Settle());
        }
        EXPECT_EQ(Count(w.h, TASK_WRITE_MATRIX_MODE, true), matrixWrites)
            << "a matrix-mode write ran for " << NameOf(c.second);
    }
    DeleteFileW(TwoFrameGifPath().c_str());
    EXPECT_EQ(testutil::StoredForLackedFeatures(*c.second.model), std::vector<std::string>());
    EXPECT_EQ(testutil::LackedFeatureRequests(*c.second.model, w.Received(1)),
              std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(TwoModels, PageLeftInFront,
                         ::testing::Values(LeftPage{"LcdPageThenK87",
                                                    {&sim::Model("Kestrova-K75-LCD"), true},
                                                    {&sim::Model("Kestrova-K87"), false},
                                                    ids::main::kLcdTabItem},
                                           LeftPage{"MatrixPageThenK104",
                                                    {&sim::Model("Kestrova-K80-Matrix"), false},
                                                    {&sim::Model("Kestrova-K104"), false},
                                                    ids::main::kMatrixTabItem}),
                         [](const ::testing::TestParamInfo<LeftPage>& info) {
                             return std::string(info.param.name);
                         });

// Key mapping: Q picked on the picture, tile B marked; the keyboard goes and
// comes back; its card and Key mapping again. What the page shows picked is
// what a tile click acts on.
struct GoneAndBack
{
    const char* name;
    Plugged keyboard;
};

void PrintTo(const GoneAndBack& c, std::ostream* out)
{
    *out << c.name;
}

class KeyPickAcrossAbsence : public ::testing::TestWithParam<GoneAndBack>
{};

const int kUsageA = 0x04, kUsageB = 0x05, kUsageQ = 0x14;
const int kLettersCategory = 2;

TEST_P(KeyPickAcrossAbsence, ATileClickRemapsNoKeyNobodySeesPicked)
{
    const GoneAndBack& c = GetParam();
    testutil::HangWatchdog watchdog(c.name, 600000);
    TwoKeyboards w(c.keyboard, Plugged{});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kCustomKeysTabItem));
    auto* picture = w.Dlg().CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    auto* grid = w.Dlg().CtlAs<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_TRUE(picture && grid);
    POINT q, tile;
    ASSERT_TRUE(w.h.KeyPoint(kUsageQ, q));
    ASSERT_TRUE(w.ClickAt(q));
    ASSERT_NO_FATAL_FAILURE(w.h.ChooseCategory(kLettersCategory));
    w.h.PaintNow();
    ASSERT_TRUE(w.h.TilePoint(kUsageB, tile));
    ASSERT_TRUE(w.ClickAt(tile));
    ASSERT_TRUE(w.Settle());
    ASSERT_GE(grid->GetSelectItem(), 0);
    ASSERT_EQ(grid->GetItemData(grid->GetSelectItem()), kUsageB);

    // Gone and back.
    if (c.keyboard.byReceiver) {
        w.Sleep(0);
        ASSERT_TRUE(w.CardGone(0));
        w.Wake(0);
    } else {
        w.Unplug(0);
        ASSERT_TRUE(w.h.WaitForTasks({TASK_DEVICE_REMOVED}));
        ASSERT_TRUE(w.CardGone(0));
        w.Plug(0);
        ASSERT_TRUE(w.h.WaitForTasks({TASK_DEVICE_ARRIVED}));
    }
    ASSERT_TRUE(w.CardBack(0));
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kCustomKeysTabItem));
    w.h.PaintNow();

    const int pressed = picture->GetPressedIndex();
    const std::vector<WEXA::KEY_INFO*> keys = picture->GetKeyItems();
    const bool qOutlined =
        pressed >= 0 && size_t(pressed) < keys.size() && keys[size_t(pressed)]->nKeyCode == kUsageQ;
    const bool bMarked =
        grid->GetSelectItem() >= 0 && grid->GetItemData(grid->GetSelectItem()) == kUsageB;
    EXPECT_TRUE(qOutlined || !bMarked)
        << "tile B is marked for Q, and no key is outlined on the picture";

    // Tile A.
    const std::map<std::string, std::string> rows = KeyRows(*c.keyboard.model);
    const size_t keyWrites = Count(w.h, TASK_WRITE_KEY_FUNCTIONS, false);
    const size_t requests = w.Received(0).size();
    ASSERT_NO_FATAL_FAILURE(w.h.ChooseCategory(kLettersCategory));
    w.h.PaintNow();
    ASSERT_TRUE(w.h.TilePoint(kUsageA, tile));
    {
        // The page may tell the owner to pick a key first: its box is read
        // and answered as the owner would.
        testutil::EveryTick owner([] {
            HWND box = FindWindowExW(nullptr, nullptr, L"PavexWindow", kMessageBoxWindowName);
            if (box && IsWindowVisible(box)) PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 1, 0);
            return false;
        });
        ASSERT_TRUE(w.ClickAt(tile));
        ASSERT_TRUE(w.Settle());
    }
    if (!qOutlined) {
        EXPECT_EQ(Changed(rows, KeyRows(*c.keyboard.model)), std::vector<std::string>())
            << "a key nobody sees picked was remapped";
        EXPECT_EQ(Count(w.h, TASK_WRITE_KEY_FUNCTIONS, false), keyWrites)
            << "a key write (task 8) was queued for a key nobody sees picked";
        EXPECT_EQ(testutil::SettingsWrites(w.Received(0), requests), std::vector<std::string>())
            << "written to the keyboard for a key nobody sees picked";
    }
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Keyboards, KeyPickAcrossAbsence,
    ::testing::Values(GoneAndBack{"K87UnpluggedAndPlugged", {&sim::Model("Kestrova-K87"), false}},
                      GoneAndBack{"K75AirAsleepAndAwake", {&sim::Model("Kestrova-K75-Air"), true}}),
    [](const ::testing::TestParamInfo<GoneAndBack>& info) { return std::string(info.param.name); });

// The K80-Matrix's card, then the K87's, whose capability read the keyboard
// refuses: what the window knows of the K80-Matrix (its matrix screen) is not
// taken for the K87's. No matrix modes are stored for the K87, and its main
// tab offers no matrix page.
TEST(CapabilityOfTheKeyboardBefore, IsNotTakenForTheNextKeyboardsWhenItsOwnReadFails)
{
    testutil::HangWatchdog watchdog("the K80-Matrix, then the K87 refusing its capability read",
                                    600000);
    const Plugged k87{&K87(), false};
    const Alone& alone = AloneOf(k87);
    TwoKeyboards w({&sim::Model("Kestrova-K80-Matrix"), false}, k87);
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.GoHome());
    // The program tries a request six times before the read fails.
    const int kAttempts = 6;
    sim::SimKeyboard& keyboard = w.Keyboard(1);
    w.h.Bus().Change(
        [&keyboard, kAttempts] { keyboard.AddFault(sim::Fault::Refuse, 0x12, -1, kAttempts); });
    ASSERT_TRUE(w.OpenCard(1));
    EXPECT_EQ(testutil::StoredForLackedFeatures(K87()), std::vector<std::string>());
    EXPECT_EQ(w.ItemsShown(), alone.pages) << "the K87's main tab offers other pages than its own";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The K75-Air by its receiver: its card shows its battery; while the
// keyboards are slow to answer the owner picks the K87's card, then the K75-Air's again before the
// K87's load began, and the K75-Air refuses its battery read: the level read
// before another keyboard was picked is not shown for it.
TEST(BatteryOfTheKeyboardBefore, IsNotShownOnceAnotherKeyboardWasPickedBetween)
{
    testutil::HangWatchdog watchdog("the K75-Air, the K87 and the K75-Air again", 600000);
    TwoKeyboards w({&sim::Model("Kestrova-K75-Air"), true}, {&K87(), false});
    sim::SimKeyboard& air = w.Keyboard(0);
    w.h.Bus().Change([&air] { air.SetBattery(90, 0); });
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    auto* badge = w.Dlg().CtlAs<WEXA::BatteryCtrl>(ids::main::kBatteryStatus);
    ASSERT_TRUE(badge && badge->IsVisible());
    ASSERT_EQ(badge->GetBatteryLevel(), 90);
    const int kBatteryRead = 0x30;
    // The receiver answers for its keyboard.
    sim::SimReceiver* receiver = w.Receiver(0);
    ASSERT_TRUE(receiver);
    w.h.Bus().Change([receiver, kBatteryRead] {
        receiver->AddFault(sim::Fault::Refuse, kBatteryRead, -1, 100);
    });
    const size_t tasks = w.h.Tasks().size();
    {
        HeldBus held(w.h.Bus(), 300);
        ASSERT_TRUE(w.ClickPage(ids::main::kHomeTabItem));
        ASSERT_TRUE(w.ClickCard(1));
        ASSERT_FALSE(KeyboardDlgTestAccess::Queue(w.Dlg()).IsEmpty())
            << "the K87's load did not wait for the keyboards";
        ASSERT_TRUE(w.ClickPage(ids::main::kHomeTabItem));
        ASSERT_TRUE(w.ClickCard(0));
    }
    ASSERT_TRUE(w.Settle());
    size_t loads = 0;
    const std::vector<testutil::MainWindowHarness::TaskRecord> seen = w.h.Tasks();
    for (size_t i = tasks; i < seen.size(); ++i)
        loads += seen[i].code == TASK_DEVICE_SELECTED && seen[i].performed;
    ASSERT_EQ(loads, 1u) << "the K87's load was not dropped by the K75-Air's pick";
    EXPECT_EQ(KeyboardDlgTestAccess::Link(w.Dlg()).type.load(), w.Of(0).model->deviceType);
    EXPECT_FALSE(badge->IsVisible() && badge->GetBatteryLevel() == 90)
        << "the badge shows the level read before the K87 was picked";
}

// The K87 and the K80-Matrix by cable, the K80's file storing Static. On the
// K87's lighting page, while the keyboards are slow to answer, the owner
// picks Rainbow, then at once Key mapping, Home, the K80's card, Lighting:
// the K80's lighting page shows before its load has ended. What the page
// showed then was the K87's: the K80 receives none of it, its file keeps
// Static, and each keyboard holds what its own file stores.
TEST(PageShownBeforeItsKeyboardLoaded, SendsAndStoresNothingOfTheKeyboardBefore)
{
    testutil::HangWatchdog watchdog("Rainbow on the K87, then the K80-Matrix's lighting page",
                                    600000);
    const sim::SimModel& k80 = sim::Model("Kestrova-K80-Matrix");
    TwoKeyboards w({&K87(), false}, {&k80, false});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
    ASSERT_TRUE(w.ChooseItem(ids::light::kModeCombo, L"Static"));
    ASSERT_TRUE(w.Settle());
    const long staticMode = w.Dlg().CtlAs<WEXA::MComboBox>(ids::light::kModeCombo)->GetCurData();
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
    ASSERT_EQ(w.ContentDifferences(), std::vector<std::string>()) << "before the clicks";

    w.h.Bus().SetSlow(40);
    const size_t loads = Count(w.h, TASK_DEVICE_SELECTED, false);
    ASSERT_TRUE(w.ChooseItem(ids::light::kModeCombo, L"Rainbow wave"));
    ASSERT_TRUE(w.ClickPage(ids::main::kCustomKeysTabItem));
    ASSERT_TRUE(w.ClickPage(ids::main::kHomeTabItem));
    ASSERT_TRUE(w.ClickCard(1));
    ASSERT_TRUE(w.ClickPage(ids::main::kLightingTabItem));
    ASSERT_EQ(Count(w.h, TASK_DEVICE_SELECTED, false), loads)
        << "the K80-Matrix's load ended before its lighting page showed: the keyboards answered "
           "too quickly for what this test rebuilds";
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    auto* modes = w.Dlg().CtlAs<WEXA::MComboBox>(ids::light::kModeCombo);
    EXPECT_EQ(modes->GetCurData(), staticMode) << "the K80-Matrix's page shows another mode";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The LCD page's unsaved edits and the save question open: the K87 goes.
// The question is about the K75-LCD, which stays: it stays open until it is
// answered.
TEST(SaveQuestionOfOneKeyboard, StaysOpenWhileAnotherKeyboardIsUnplugged)
{
    testutil::HangWatchdog watchdog("the save question and the K87 unplugged", 600000);
    TwoKeyboards w({&sim::Model("Kestrova-K75-LCD"), false}, {&K87(), false});
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kLcdTabItem));
    LcdPage& page = KeyboardDlgTestAccess::Page<::LcdPage>(w.Dlg());
    ASSERT_TRUE(StrokeOnFirstAnimation(w));

    // New asks; with the question on the screen the K87 is unplugged.
    struct Seen
    {
        HWND box = nullptr;
        size_t removals = 0;
        bool unplugged = false, closedByTheUnplug = false, answered = false;
        DWORD settledAt = 0;
    } seen;
    const size_t removals = Count(w.h, TASK_DEVICE_REMOVED, false);
    testutil::EveryTick owner([&] {
        HWND box = FindWindowExW(nullptr, nullptr, L"PavexWindow", kMessageBoxWindowName);
        if (!seen.unplugged) {
            if (!box || !IsWindowVisible(box)) return false;
            seen.box = box;
            seen.unplugged = true;
            w.Unplug(1);
            return false;
        }
        if (!IsWindow(seen.box) || !IsWindowVisible(seen.box)) {
            seen.closedByTheUnplug = !seen.answered;
            return true;
        }
        // The removal handled and the worker at rest a while: the owner answers Cancel.
        if (Count(w.h, TASK_DEVICE_REMOVED, false) <= removals ||
            !KeyboardDlgTestAccess::Queue(w.Dlg()).IsIdle()) {
            seen.settledAt = 0;
            return false;
        }
        if (!seen.settledAt) seen.settledAt = GetTickCount();
        if (GetTickCount() - seen.settledAt < 1000 || seen.answered) return false;
        auto* dialog = dynamic_cast<CUIMessageBox*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(seen.box, GWLP_USERDATA)));
        if (!dialog || !dialog->GetControl(35)) return false;
        const CRect cancel = dialog->GetControl(35)->GetRect();
        const LPARAM at = MAKELPARAM(cancel.CenterPoint().x, cancel.CenterPoint().y);
        SendMessageW(seen.box, WM_MOUSEMOVE, 0, at);
        SendMessageW(seen.box, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(seen.box, WM_LBUTTONUP, 0, at);
        seen.answered = true;
        return false;
    });
    ASSERT_TRUE(ClickControl(w, ids::lcd::kLayerAddButton));
    ASSERT_TRUE(w.h.PumpUntil([&] { return seen.closedByTheUnplug || seen.answered; }, 60000));
    ASSERT_TRUE(seen.unplugged) << "New asked nothing";
    ASSERT_TRUE(
        w.h.PumpUntil([&] { return !IsWindow(seen.box) || !IsWindowVisible(seen.box); }, 60000));
    ASSERT_TRUE(w.Settle());
    EXPECT_FALSE(seen.closedByTheUnplug) << "unplugging the K87 closed the K75-LCD's save question";
    // Cancel keeps the edits where they were.
    EXPECT_EQ(LcdPageTestAccess::Dirty(page), 1);
    EXPECT_EQ(w.ShownPage(), ids::main::kLcdTabItem);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The K75-LCD's LCD page with an edit not saved; the K75-LCD unplugged (the
// page left without its question: the edit stays with the page), the K87's
// card, the K75-LCD plugged again and its card, while the keyboards are slow
// to answer: before the K75-LCD's load ends the owner opens the LCD page and
// leaves it. The page still holds the edit of the K75-LCD's load before the
// K87 was picked: no question is asked of it then (its answer could act on
// nothing). The edit comes back with the K75-LCD's load, and leaving the page
// then asks.
TEST(SaveQuestionOfAnEarlierLoad, WaitsForItsKeyboardsNextLoad)
{
    testutil::HangWatchdog watchdog("the K75-LCD's edit, the K87's card, the K75-LCD's again",
                                    600000);
    const sim::SimModel& k75 = sim::Model("Kestrova-K75-LCD");
    TwoKeyboards w({&k75, false}, {&K87(), false});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(kMessageBoxCancel);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kLcdTabItem));
    LcdPage& page = KeyboardDlgTestAccess::Page<::LcdPage>(w.Dlg());
    ASSERT_TRUE(StrokeOnFirstAnimation(w));
    w.Unplug(0);
    ASSERT_TRUE(w.h.WaitForTasks({TASK_DEVICE_REMOVED}));
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(w.h.MessageBoxes(), std::vector<std::wstring>()) << "asked as the keyboard went";
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.GoHome());
    w.Plug(0);
    ASSERT_TRUE(w.h.WaitForTasks({TASK_DEVICE_ARRIVED}));
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(LcdPageTestAccess::Dirty(page), 1) << "the edit did not stay with the page";

    w.h.Bus().SetSlow(40);
    const size_t loads = Count(w.h, TASK_DEVICE_SELECTED, false);
    ASSERT_TRUE(w.ClickCard(0));
    // The K75-LCD's load has begun (the window holds its model) and not ended.
    Connection& link = KeyboardDlgTestAccess::Link(w.Dlg());
    ASSERT_TRUE(w.h.PumpUntil([&] { return link.type.load() == k75.deviceType; }, 20000));
    ASSERT_TRUE(w.ShownPage() == ids::main::kLcdTabItem || w.ClickPage(ids::main::kLcdTabItem));
    POINT home;
    ASSERT_TRUE(w.h.MainTabItemPoint(ids::main::kHomeTabItem, home));
    ASSERT_TRUE(w.ClickAt(home));
    ASSERT_TRUE(
        w.h.PumpUntil([&] { return w.ShownPage() == -1 || !w.h.MessageBoxes().empty(); }, 20000));
    ASSERT_EQ(Count(w.h, TASK_DEVICE_SELECTED, false), loads)
        << "the K75-LCD's load ended before the page was left: the keyboards answered too "
           "quickly for what this test rebuilds";
    EXPECT_EQ(w.h.MessageBoxes(), std::vector<std::wstring>())
        << "asked about an edit of the K75-LCD's load before the K87 was picked";
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(LcdPageTestAccess::Dirty(page), 1) << "the edit did not come back with the load";
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.ShownPage() == ids::main::kLcdTabItem || w.OpenPage(ids::main::kLcdTabItem));
    w.h.ClearMessageBoxes();
    ASSERT_TRUE(w.ClickAt(home));
    EXPECT_TRUE(w.h.PumpUntil([&] { return !w.h.MessageBoxes().empty(); }, 20000))
        << "leaving the page after the load asked nothing";
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(w.ShownPage(), ids::main::kLcdTabItem) << "Cancel left the page";
    EXPECT_EQ(LcdPageTestAccess::Dirty(page), 1);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

}  // namespace faults

}  // namespace pairs
