// The real main window against the simulated keyboard: start-up, the worker's
// task rules, device picks and hot-plug, the frame and its tabs, the key test,
// the exits and what they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>

#include "BatteryCtrl.h"
#include "KeyboardDlgTestAccess.h"
#include "CDeviceList.h"
#include "CKeyTestCtrl.h"
#include "ControlRegistry.h"
#include "HangWatchdog.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "MDialog.h"
#include "MainWindowHarness.h"
#include "PluggedKeyboard.h"
#include "RealInput.h"
#include "SimKeyboardModels.h"
#include "EveryTick.h"
#include "dialogs/CUIMessageBox.h"
#include "services/AppEnvironment.h"
#include "services/input/RawInput.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/TextIds.h"

namespace {

using testutil::MainWindowHarness;

std::vector<int> Codes(const std::vector<MainWindowHarness::TaskRecord>& tasks, bool performed)
{
    std::vector<int> codes;
    for (const auto& t : tasks)
        if (t.performed == performed) codes.push_back(t.code);
    return codes;
}

using windowtest::Keyboard;

TEST(MainWindowStart, QueuesInitAndVersionCheckAndConnectsTheKeyboard)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    auto tasks = h.Tasks();
    ASSERT_GE(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].code, TASK_INIT);
    EXPECT_EQ(tasks[1].code, TASK_CHECK_VERSION);
    // The runtime started: the visualiser the music page owns runs.
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::MusicPage>(h.Dlg()).Visualiser().IsRunning());
    EXPECT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
    EXPECT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).connected);
    EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).type, 101);
    EXPECT_EQ(KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl,
              L"https://update.example.com/kestrova/software-upgrade/");
    EXPECT_EQ(KeyboardDlgTestAccess::Config(h.Dlg()).keyboards.size(), 5u);
    EXPECT_TRUE(h.Dlg().TrayIconAdded());

    // Task 1 does its work once: a second one opens nothing again. The wait
    // is for that second task 1 itself (any other task ending meanwhile would
    // let the check below run before it).
    int opens = h.Bus().OpenCount(k87.index);
    h.Dlg().AppendTask(TASK_INIT);
    ASSERT_TRUE(h.PumpUntil([&] {
        const auto seen = h.Tasks();
        return std::count_if(seen.begin(), seen.end(), [](const MainWindowHarness::TaskRecord& r) {
                   return r.code == TASK_INIT;
               }) == 2;
    }));
    EXPECT_EQ(h.Bus().OpenCount(k87.index), opens);
    EXPECT_TRUE(k87.device.Violations().empty());
}

// The pages off the home page are built just after the first frame shows: a
// click that comes before that (here before the window's loop ran at all)
// finds them built. The settings button is the one a user can reach from the
// home page without a keyboard; the page it opens has its controls, laid out,
// and the worker's first tasks still come, in their order.
TEST(MainWindowStart, AClickRightAfterTheWindowShowsOpensACompletePage)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start(SW_SHOW, 0));
    // Shown with its first frame: what the home page does not show waits.
    EXPECT_FALSE(h.Dlg().PagesBuilt());
    EXPECT_FALSE(h.Dlg().TrayIconAdded());
    EXPECT_TRUE(KeyboardDlgTestAccess::Config(h.Dlg()).keyboards.empty());
    ASSERT_TRUE(h.Click(ids::main::kSettingsButton));
    EXPECT_TRUE(h.Dlg().Ctl(ids::main::kSettingsPanel)->IsVisible());
    // The click found the tray icon, the device table and the chosen model.
    EXPECT_TRUE(h.Dlg().TrayIconAdded());
    EXPECT_EQ(KeyboardDlgTestAccess::Config(h.Dlg()).keyboards.size(), 5u);
    EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).type, 101);
    for (UINT id : {416u, 418u, 431u, 433u, 435u}) {
        WEXA::MControl* control = h.Dlg().Ctl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->IsShown()) << id;
        EXPECT_FALSE(control->GetRect().IsRectEmpty()) << id;
    }
    // The version line was filled in from the device table read before.
    auto* version = h.Dlg().CtlAs<WEXA::MControlFont>(ids::settings::kInstalledVersionLabel);
    EXPECT_NE(std::wstring(version->GetTitle()).find(L": "), std::wstring::npos);
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    auto tasks = h.Tasks();
    ASSERT_GE(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].code, TASK_INIT);
    EXPECT_EQ(tasks[1].code, TASK_CHECK_VERSION);
}

// The pages' background picture is not read for the home page the window
// starts on; the first page a card opens (a real click) reads and shows it.
TEST(MainWindowStart, ThePagesBackgroundIsReadWhenAPageFirstShowsIt)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    auto* background = h.Dlg().CtlAs<WEXA::MPicture>(ids::main::kBackgroundPicture);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetImageSize().cx, 0);
    EXPECT_FALSE(background->IsShown());

    auto* cards = h.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    ASSERT_TRUE(h.PumpUntil([&] { return cards->IsVisible() && cards->GetItemCount() > 0; }));
    WEXA::DEVICEITEM_INFO card;
    // A card is placed when it is drawn: its drawing comes after it is added.
    h.PumpUntil([&] {
        for (int i = 0; i < cards->GetItemCount(); ++i)
            if (cards->GetDevice(i, card) && card.nDeviceId == 101 && !IsRectEmpty(&card.rcItem))
                return true;
        return false;
    });
    RECT at = {};
    for (int i = 0; i < cards->GetItemCount(); ++i)
        if (cards->GetDevice(i, card) && card.nDeviceId == 101) at = card.rcItem;
    ASSERT_FALSE(IsRectEmpty(&at));
    OffsetRect(&at, cards->GetRect().left, cards->GetRect().top);
    h.ClickAt(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    ASSERT_TRUE(h.PumpUntil([&] { return tab->IsVisible(); }, 20000));
    EXPECT_TRUE(background->IsShown());
    EXPECT_GT(background->GetImageSize().cx, 0);
}

// The program started again under a pointer that has not moved since: the
// card appears where the pointer rests, and a click there, with no move before
// it, opens the keyboard's pages.
TEST(MainWindowStart, ACardUnderAPointerThatDidNotMoveOpensWithAClick)
{
    POINT at = {};
    auto startAndClick = [&at](bool first) {
        MainWindowHarness h;
        Keyboard k87("Kestrova-K87");
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
        auto* cards = h.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        WEXA::DEVICEITEM_INFO card;
        // A card is placed when it is drawn.
        ASSERT_TRUE(h.PumpUntil([&] {
            for (int i = 0; cards->IsVisible() && i < cards->GetItemCount(); ++i)
                if (cards->GetDevice(i, card) && card.nDeviceId == 101 &&
                    !IsRectEmpty(&card.rcItem))
                    return true;
            return false;
        }));
        RECT r = card.rcItem;
        OffsetRect(&r, cards->GetRect().left, cards->GetRect().top);
        const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (first) {
            at = middle;
        } else {
            ASSERT_EQ(middle.x, at.x) << "the card is where it was";
            ASSERT_EQ(middle.y, at.y);
        }
        ASSERT_TRUE(h.ClickAt(at));
        WEXA::MTabCtrl* tab = h.Dlg().MainTab();
        EXPECT_TRUE(h.PumpUntil([&] { return tab->IsVisible(); }, 20000))
            << (first ? "first" : "second") << " start: the click opened no page";
    };
    startAndClick(true);
    startAndClick(false);
}

// The first frame reads only the pictures it shows: the side bar, the profile
// card, the main tab's items and the keyboard pictures the home page hides are
// read just after it, and a page opened then shows them all (the gallery
// compares each page with its reference).
TEST(MainWindowStart, PicturesTheHomePageHidesAreReadAfterTheFirstFrame)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start(SW_SHOW, 0));
    ASSERT_FALSE(h.Dlg().PagesBuilt());
    const UINT later[] = {35, 46, 49, 51, 53, 54, 55, 57, 58, 59, 60, 61, 66, 68};
    for (UINT id : later) {
        auto* control = h.Dlg().CtlAs<WEXA::MControlFont>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->IsShown()) << id;
        EXPECT_EQ(control->GetImageSize().cx, 0) << id << " read for the first frame";
    }
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    ASSERT_NE(tab, nullptr);
    for (int i = 0; i < tab->GetItemCount(); ++i)
        EXPECT_EQ(tab->GetItemInfo(i)->image, nullptr) << "tab item " << i;
    // What the first frame shows has its picture.
    for (UINT id : {36u, 39u, 40u, 42u}) {
        auto* control = h.Dlg().CtlAs<WEXA::MControlFont>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_GT(control->GetImageSize().cx, 0) << id;
    }

    ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().PagesBuilt(); }, 20000));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Link(h.Dlg()).connected.load(); }));
    ASSERT_TRUE(h.Settle());
    // The lighting page, as its tab opens it.
    tab->SetVisible(1);
    tab->SetSelectItem(1);
    h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 1; });
    ASSERT_EQ(h.Dlg().Host().CurrentPage(), 1);
    for (UINT id : {35u, 49u, 51u, 53u, 54u, 55u, 58u, 66u, 68u}) {
        auto* control = h.Dlg().CtlAs<WEXA::MControlFont>(id);
        EXPECT_TRUE(control->IsShown()) << id;
        EXPECT_GT(control->GetImageSize().cx, 0) << id << " shown without its picture";
    }
    for (int i = 0; i < tab->GetItemCount(); ++i)
        EXPECT_NE(tab->GetItemInfo(i)->image, nullptr) << "tab item " << i;
}

// With a keyboard the worker steps every tick on every page, the home page
// too (a receiver's notices are read each tick); only with no keyboard does
// it wait for the next task.
TEST(MainWindowWorker, StepsEveryTickWhileAKeyboardIsThere)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Link(h.Dlg()).connected.load(); }));
    EXPECT_EQ(h.Dlg().IdleWaitMs(), 0u) << "home page";
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    tab->SetVisible(1);
    tab->SetSelectItem(3);  // the effect page
    ASSERT_TRUE(h.WaitForTasks({TASK_START_EFFECT_STREAM}));
    EXPECT_EQ(h.Dlg().IdleWaitMs(), 0u) << "effect page";
    tab->SetSelectItem(0);
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(h.Dlg().IdleWaitMs(), 0u) << "home page again";
    h.Bus().Unplug(k87.index);
    h.SendDeviceChange(false, testutil::DevicePathOf(0x3A7E, 0x8701, 1));
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_REMOVED}));
    EXPECT_TRUE(h.PumpUntil([&] { return h.Dlg().IdleWaitMs() == 1000u; }))
        << "no keyboard: the worker waits for the next task";
}

// With no keyboard the worker waits up to a second for a task; closing the
// window ends that wait at once (the program used to stand for the rest of
// it before it ended).
TEST(MainWindowWorker, AWorkerWaitingForATaskStopsAtOnce)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.Settle());
    ASSERT_EQ(h.Dlg().IdleWaitMs(), 1000u);
    // A task wakes the worker; after it the worker starts a whole wait.
    const size_t before = h.Tasks().size();
    h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Tasks().size() > before; }));
    Sleep(50);
    const ULONGLONG start = GetTickCount64();
    h.Dlg().StopWorker();
    EXPECT_LT(GetTickCount64() - start, 500u);
    EXPECT_FALSE(h.Dlg().IsRunning());
}

TEST(MainWindowWorker, OneTaskPerStep)
{
    // Each worker step takes one code (the interval between steps is the
    // thread's, see WorkerThread.SleepsTheRestOfEachInterval).
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    h.Dlg().StopWorker();
    for (int i = 0; i < 3; ++i) h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
    size_t before = h.Tasks().size();
    for (size_t left : {2u, 1u, 0u}) {
        h.Dlg().Run();
        EXPECT_EQ(KeyboardDlgTestAccess::Queue(h.Dlg()).Size(), left);
    }
    auto tasks = h.Tasks();
    ASSERT_EQ(tasks.size(), before + 3);
    for (size_t i = before; i < tasks.size(); ++i) EXPECT_TRUE(tasks[i].performed);
    EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).reopenSession, 1);
}

// Settle waits for a task the worker has taken and still runs, however long it
// runs: on a loaded machine a task outlasts the quiet time, and a test that
// went on then read the keyboard and the screen before the task changed them.
TEST(MainWindowWorker, SettleWaitsForTheTaskTheWorkerIsRunning)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.Settle());
    // The keyboard keeps the worker in the task's first write until released.
    HANDLE inWrite = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    h.Bus().SetWriteHook([inWrite, release](const sim::Request&) {
        SetEvent(inWrite);
        WaitForSingleObject(release, 10000);
    });
    const size_t before = h.Tasks().size();
    h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
    ASSERT_TRUE(h.PumpUntil([&] { return WaitForSingleObject(inWrite, 0) == WAIT_OBJECT_0; }));
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(h.Dlg()).IsEmpty());
    EXPECT_FALSE(h.Settle(100, 1500)) << "settled while the worker ran a task";
    EXPECT_EQ(h.Tasks().size(), before);
    SetEvent(release);
    EXPECT_TRUE(h.Settle(100));
    h.Bus().SetWriteHook(nullptr);
    ASSERT_EQ(h.Tasks().size(), before + 1);
    EXPECT_EQ(h.Tasks().back().code, TASK_WRITE_PERFORMANCE);
    CloseHandle(inWrite);
    CloseHandle(release);
}

TEST(MainWindowWorker, WithoutAKeyboardDeviceTasksAreDroppedAndTheirWaitsClose)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    EXPECT_FALSE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
    // The wait dialog is installed before its task is queued and has no window
    // yet: the close request is kept until it has one.
    WaitDlg* profileWait = KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(new WaitDlg);
    h.Dlg().AppendTask(TASK_APPLY_PROFILE);
    ASSERT_TRUE(h.WaitForTasks({TASK_APPLY_PROFILE}));
    EXPECT_TRUE(profileWait->CloseRequested());

    WaitDlg* resetWait = KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(new WaitDlg);
    h.Dlg().EnableWindow(0);
    h.Dlg().AppendTask(TASK_FACTORY_RESET);
    h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
    ASSERT_TRUE(h.WaitForTasks({TASK_FACTORY_RESET, TASK_WRITE_PERFORMANCE}));
    EXPECT_TRUE(resetWait->CloseRequested());
    EXPECT_TRUE(h.Dlg().IsWindowEnabled());  // 21 gives the window back
    EXPECT_EQ(Codes(h.Tasks(), false),
              (std::vector<int>{TASK_APPLY_PROFILE, TASK_FACTORY_RESET, TASK_WRITE_PERFORMANCE}));
    KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(nullptr);
}

// With no keyboard nothing uses the music: the capture is set up but does not
// listen, even with a music effect mode stored.
TEST(MainWindowStart, WithoutAKeyboardTheAudioCaptureDoesNotListen)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    EXPECT_FALSE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::EffectsPage>(h.Dlg()).Mode() == 1 ||
                KeyboardDlgTestAccess::Page<::EffectsPage>(h.Dlg()).Mode() == 2);
    EXPECT_TRUE(h.Dlg().IsCapturing());
    EXPECT_FALSE(h.Dlg().IsListening());
}

// The home page's animated background runs once the window shows: its frames
// are read while the window is made, and the tick runs at their pace.
TEST(MainWindowStart, TheHomeBackgroundAnimates)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    auto* background = h.Dlg().CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->IsShown());
    EXPECT_TRUE(background->WantsTicks()) << "the background stands still";
    WEXA::PaintManager* engine = h.Dlg().GetPaintManager();
    EXPECT_TRUE(h.PumpUntil([&] { return engine->IsTickRunning(); }, 2000));
    EXPECT_EQ(engine->GetRunningTickPeriod(), 100u);
}

// Nobody looks at a window left untouched or standing behind another one:
// the home background holds still there (no tick, no frame), and goes on
// from the same frame once the pointer moves over the window or the window
// comes back to the front.
TEST(MainWindowStart, TheHomeBackgroundHoldsStillWhileNobodyLooks)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    auto* background = h.Dlg().CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    ASSERT_NE(background, nullptr);
    WEXA::PaintManager* engine = h.Dlg().GetPaintManager();
    ASSERT_TRUE(h.PumpUntil([&] { return engine->IsTickRunning(); }, 2000));

    // Left untouched.
    background->SetStillAfter(300);
    EXPECT_TRUE(h.PumpUntil([&] { return background->IsHeld() && !engine->IsTickRunning(); }))
        << "the background still runs after 5 s untouched";
    int frame = background->GetShownFrame();
    h.Pump(400);
    EXPECT_EQ(background->GetShownFrame(), frame);

    // Touched: the pointer moves over the home page's empty stage.
    background->SetStillAfter(60000);
    h.MoveMouseTo({200, 400});
    EXPECT_TRUE(h.PumpUntil([&] { return !background->IsHeld() && engine->IsTickRunning(); }))
        << "the pointer moved over the window and the background stands still";
    EXPECT_TRUE(h.PumpUntil([&] { return background->GetShownFrame() != frame; }))
        << "the background goes on no more";

    // Behind another window.
    HWND other = CreateWindowExW(0, L"STATIC", L"in front", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_TRUE(h.PumpUntil([&] { return background->IsHeld() && !engine->IsTickRunning(); }))
        << "the window went behind another and its background still runs";
    frame = background->GetShownFrame();
    h.Pump(300);
    EXPECT_EQ(background->GetShownFrame(), frame);

    // Back in front, by a click on it.
    h.ClickAt({200, 400});
    EXPECT_TRUE(h.PumpUntil([&] { return !background->IsHeld() && engine->IsTickRunning(); }))
        << "the window came back to the front and the background stands still";
    DestroyWindow(other);
}

TEST(MainWindowWorker, SuspendPausesAndResumeContinues)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    SendMessageW(h.Window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(KeyboardDlgTestAccess::WorkerPaused(h.Dlg()), 1);
    size_t before = h.Tasks().size();
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    // Whole worker steps pass: a paused worker takes nothing.
    ASSERT_TRUE(h.WaitForWorkerSteps(3));
    EXPECT_EQ(h.Tasks().size(), before);  // the queue keeps its code
    SendMessageW(h.Window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(h.PumpUntil([&] { return h.Tasks().size() == before + 1; }));
}

TEST(MainWindowDevices, APickFlushesTheQueueQueuesFourAndStoresTheType)
{
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    WaitDlg* wait = KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(new WaitDlg);
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
    h.Dlg().EnableWindow(0);
    h.Dlg().AppendTask(TASK_APPLY_PROFILE);
    h.Dlg().AppendTask(TASK_FACTORY_RESET);
    WriteDeviceTypeSetting(0);
    EXPECT_EQ(h.SendControlEvent(ids::main::kDeviceList, 2), 1);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(h.Dlg()).Snapshot(),
              (std::vector<int>{TASK_DEVICE_SELECTED}));
    EXPECT_EQ(ReadDeviceTypeSetting(), 101);
    EXPECT_TRUE(h.Dlg().IsWindowEnabled());
    EXPECT_TRUE(wait->CloseRequested());  // the flushed tasks' waits close
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
    EXPECT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(nullptr);
}

TEST(MainWindowDevices, HotPlugQueuesArrivalAndRemoval)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    EXPECT_FALSE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
    Keyboard k87("Kestrova-K87");
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
    // An interface that is not the keyboard's configuration interface queues nothing.
    EXPECT_EQ(h.SendDeviceChange(true, testutil::DevicePathOf(0x1234, 0x5678, 1)), 0);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(h.Dlg()).IsEmpty());
    EXPECT_EQ(h.SendDeviceChange(true, testutil::DevicePathOf(0x3A7E, 0x8701, 1)), 0);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(h.Dlg()).Snapshot(),
              (std::vector<int>{TASK_DEVICE_ARRIVED}));
    EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).changedType, 101);
    h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);  // queued behind 2: dropped by it
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_ARRIVED}));
    EXPECT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
    EXPECT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).connected);
    EXPECT_GE(h.PauseCount(), 1);  // the 200 ms settle pause was asked for

    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
    h.Bus().Unplug(k87.index);
    h.SendDeviceChange(false, testutil::DevicePathOf(0x3A7E, 0x8701, 1));
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(h.Dlg()).Snapshot(),
              (std::vector<int>{TASK_DEVICE_REMOVED}));
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_REMOVED}));
    EXPECT_FALSE(KeyboardDlgTestAccess::Link(h.Dlg()).present);
}

// Frame controls by id with their class; ids of classes another part of the
// library brings are listed in kPendingClasses while that part is missing.
const std::set<std::wstring> kPendingClasses = {L"KeyboardCtrl", L"NimbrelEffect", L"BatteryCtrl",
                                                L"ProfileList",  L"KeyLayerCtrl",  L"CKeyTestCtrl",
                                                L"CDeviceList"};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The dynamic class of a control ("MPicture"), from its type information.
std::string ClassOf(WEXA::MControl* control)
{
    std::string mangled = typeid(*control).name();  // "N4WEXA8MPictureE"
    size_t at = mangled.find("WEXA");
    if (at == std::string::npos) return mangled;
    size_t digits = at + 4, end = digits;
    while (end < mangled.size() && isdigit(static_cast<unsigned char>(mangled[end]))) ++end;
    int length = std::atoi(mangled.substr(digits, end - digits).c_str());
    return mangled.substr(end, size_t(length));
}

TEST(MainWindowFrame, EveryFrameControlExistsWithItsClass)
{
    struct Row
    {
        UINT id;
        const wchar_t* cls;
    };
    const Row rows[] = {
        {30, L"MPicture"},     {31, L"CGifPicture"},  {35, L"MPicture"},     {36, L"MPicture"},
        {37, L"MText"},        {38, L"MText"},        {39, L"CImageButton"}, {40, L"CImageButton"},
        {42, L"CImageButton"}, {43, L"CImageButton"}, {45, L"CImageButton"}, {33, L"CArea"},
        {32, L"CArea"},        {46, L"BatteryCtrl"},  {47, L"MPicture"},     {51, L"MPicture"},
        {52, L"MText"},        {54, L"CImageButton"}, {55, L"CImageButton"}, {53, L"ProfileList"},
        {48, L"CRoundArea"},   {49, L"MPicture"},     {50, L"CTextButton"},  {56, L"KeyLayerCtrl"},
        {60, L"MButton"},      {61, L"MButton"},      {58, L"KeyboardCtrl"}, {59, L"NimbrelEffect"},
        {64, L"CImageButton"}, {69, L"MTabLayout"},   {70, L"MTabLayout"},   {71, L"MTabLayout"},
        {72, L"MTabLayout"},   {73, L"MTabLayout"},   {74, L"MTabLayout"},   {75, L"MTabLayout"},
        {76, L"MTabLayout"},   {77, L"MTabLayout"},   {78, L"MTabLayout"},   {79, L"MTabLayout"},
        {57, L"CKeyTestCtrl"}, {66, L"MPicture"},     {67, L"MText"},        {68, L"MTabCtrl"},
        {81, L"CDeviceList"},  {80, L"MText"},        {65, L"CRoundArea"},
    };
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    std::set<std::wstring> missing;
    for (const Row& r : rows) {
        WEXA::MControl* control = h.Dlg().Ctl(r.id);
        if (!control) {
            missing.insert(r.cls);
            continue;
        }
        EXPECT_EQ(ClassOf(control), Narrow(r.cls)) << "control " << r.id;
    }
    ASSERT_NE(h.Dlg().JoinVipText(), nullptr);
    EXPECT_EQ(ClassOf(h.Dlg().JoinVipText()), "CTextButton");
    for (const std::wstring& cls : missing) {
        EXPECT_TRUE(kPendingClasses.count(cls))
            << "no control of class " << std::string(cls.begin(), cls.end());
        // A pending class is missing only while its constructor is not registered.
        EXPECT_EQ(WEXA::FindControlClass(cls.c_str()), nullptr);
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::wstring& cls : missing) names += std::string(cls.begin(), cls.end()) + " ";
        std::printf("[ pending  ] classes not in the library yet: %s\n", names.c_str());
    }
    // After start-up the home panel is the only panel shown and the main tab is hidden.
    EXPECT_TRUE(h.Dlg().Ctl(ids::main::kHomePanel)->IsVisible());
    for (UINT id = 70; id <= 79; ++id) EXPECT_FALSE(h.Dlg().Ctl(id)->IsVisible()) << id;
    EXPECT_FALSE(h.Dlg().MainTab()->IsVisible());
}

TEST(MainWindowFrame, EachTabShowsItsPageAndTheKeyTestListensOnlyOnItsPage)
{
    struct Row
    {
        int position, page;
        UINT panel;
    };
    // The K87 (the model the window starts with) has no matrix screen: its
    // position gives way to the lighting page.
    const Row rows[] = {{1, 1, 71}, {2, 1, 71}, {3, 2, 75}, {4, 4, 70},
                        {5, 5, 72}, {6, 7, 78}, {7, 8, 73}, {0, 0, 69}};
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    tab->SetVisible(1);
    for (const Row& r : rows) {
        tab->SetSelectItem(r.position);
        h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == r.page; });
        EXPECT_EQ(h.Dlg().Host().CurrentPage(), r.page) << "position " << r.position;
        EXPECT_TRUE(h.Dlg().Ctl(r.panel)->IsVisible()) << "position " << r.position;
        for (UINT panel = 69; panel <= 78; ++panel) {
            if (panel != r.panel && panel != 74 && panel != 77) {
                EXPECT_FALSE(h.Dlg().Ctl(panel)->IsVisible()) << panel;
            }
        }
        EXPECT_EQ(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestActive(),
                  r.page == 4)
            << "position " << r.position;
    }
    // Entering the effect page always queues task 22.
    EXPECT_TRUE(h.WaitForTasks({TASK_START_EFFECT_STREAM}));
    // Home keeps the position the device pages come back to: a keyboard that
    // comes while home shows leaves it there, and a click on its card brings
    // back the last device page.
    Keyboard k87("Kestrova-K87");
    EXPECT_EQ(h.SendDeviceChange(true, testutil::DevicePathOf(0x3A7E, 0x8701, 1)), 0);
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_ARRIVED}));
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(h.Dlg().Host().CurrentPage(), 0) << "home stays while the keyboard comes";
    POINT card;
    ASSERT_TRUE(h.CardPoint(101, card));
    ASSERT_TRUE(h.SendClickAt(card));
    EXPECT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 8; }));
    EXPECT_EQ(tab->GetSelectItem(), 7);
}

TEST(MainWindowFrame, AHeldKeyShowsOnceAndLeavingThePageEmptiesTheKeyTest)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    h.Dlg().MainTab()->SetSelectItem(4);
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestActive());
    RawInputEvent press;
    press.kind = RawInputEvent::KindKeyboard;
    press.code = 'A';
    for (int i = 0; i < 5; ++i)
        KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(
            press);  // key repeat
    EXPECT_EQ(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestPressed(),
              (std::set<int>{4}));  // usage of A
    RawInputEvent release = press;
    release.keyUp = 1;
    KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(release);
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestPressed().empty());
    KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(press);
    h.Dlg().MainTab()->SetSelectItem(1);
    EXPECT_FALSE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestActive());
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestPressed().empty());
}

TEST(MainWindowFrame, MouseClicksInTheKeyTestFadeEvenWithoutTheirRelease)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    h.Dlg().MainTab()->SetSelectItem(4);
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestActive());
    auto* strip = static_cast<WEXA::CKeyTestCtrl*>(h.Dlg().Ctl(ids::main::kKeyTest));
    ASSERT_NE(strip, nullptr);
    // A left press whose release came merged into another button's record
    // (only the other transition is reported), then a right click as usual.
    RawInputEvent left;
    left.kind = RawInputEvent::KindMouse;
    left.code = RawInputEvent::ButtonLeft;
    left.name = L"MouseL";
    RawInputEvent right = left;
    right.code = RawInputEvent::ButtonRight;
    right.name = L"MouseR";
    KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(left);
    KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(right);
    right.keyUp = 1;
    KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).HandleKeyTestEvent(right);
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(h.Dlg()).KeyTestPressed().empty());
    ASSERT_EQ(strip->GetKeyCount(), 2);
    for (int i = 0; i < 2; ++i) {
        WEXA::KEYTESTITEM_INFO item;
        ASSERT_TRUE(strip->GetKeyInfo(i, item));
        EXPECT_NE(item.level, int(WEXA::CKeyTestCtrl::HELD)) << "entry " << i << " never fades";
    }
}

TEST(MainWindowFrame, LanguageSwitchRetextsTheControls)
{
    MainWindowHarness h;
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    ASSERT_TRUE(h.Start());
    auto* title = static_cast<WEXA::MControlFont*>(h.Dlg().Ctl(ids::main::kProfileLabel));
    CString english = h.Dlg().LangText(texts::kProfileLabel);
    ASSERT_FALSE(english.IsEmpty());
    EXPECT_STREQ(title->GetTitle(), english);
    CString englishTab = h.Dlg().MainTab()->GetItemInfo(1)->text;
    SetCurrentLanguageId(2052);
    SendMessageW(h.Window(), 2024, 0, 0);
    CString chinese = h.Dlg().LangText(texts::kProfileLabel);
    EXPECT_STRNE(chinese, english);
    EXPECT_STREQ(title->GetTitle(), chinese);
    EXPECT_STREQ(
        static_cast<WEXA::MControlFont*>(h.Dlg().Ctl(ids::main::kProfileManagerButton))->GetTitle(),
        h.Dlg().LangText(texts::kProfileManagerButton));
    EXPECT_STREQ(h.Dlg().MainTab()->GetItemInfo(1)->text,
                 h.Dlg().LangText(texts::kMainTabLighting));
    EXPECT_STRNE(h.Dlg().MainTab()->GetItemInfo(1)->text, englishTab);
    SetCurrentLanguageId(1033);
}

TEST(MainWindowExit, CommandHundredExitsOnlyAsTheTrayMenuSendsIt)
{
    struct Row
    {
        WPARAM wparam;
        LPARAM lparam;
        int exits;
    };
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    const Row rows[] = {{MAKEWPARAM(100, 1), 0, 0},  // accelerator
                        {MAKEWPARAM(100, BN_CLICKED), LPARAM(h.Window()), 0},
                        {100, LPARAM(h.Window()), 0},  // a control with id 100
                        {101, 0, 0},
                        {100, 0, 1}};
    int expected = 0;
    for (const Row& r : rows) {
        SendMessageW(h.Window(), WM_COMMAND, r.wparam, r.lparam);
        expected += r.exits;
        EXPECT_EQ(h.Exits(), expected) << std::hex << r.wparam << " " << r.lparam;
    }
    EXPECT_FALSE(h.Dlg().TrayIconAdded());
}

// The tray icon in Wine's tray window (without a desktop tray, a strip at the
// top left): its place on the screen, nothing when there is not exactly one.
bool TrayIconPlace(POINT& centre)
{
    HWND strip = FindWindowW(L"__winex11_standalone_tray", nullptr);
    HWND icon = strip ? FindWindowExW(strip, nullptr, L"__winex11_tray_icon", nullptr) : nullptr;
    if (!icon || FindWindowExW(strip, icon, L"__winex11_tray_icon", nullptr)) return false;
    RECT r;
    GetWindowRect(icon, &r);
    centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

void ClickScreen(POINT at, bool right)
{
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    testutil::SendPointerInput(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    testutil::SendPointerInput(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void PressKey(WORD vk)
{
    testutil::SendKeyInput(vk, false);
    testutil::SendKeyInput(vk, true);
}

// A notice is up when the owner clicks the tray icon: its menu opened and
// closed again with Escape, or the icon's left click that shows the window.
// Afterwards the notice is the active window and Enter or Escape answers it,
// real clicks and keys all through. The tray's handler made the window the
// box holds disabled the active one: the menu closed, the keys went to it, and
// the notice stayed open. The menu's item, chosen over the notice, still ends
// the program.
TEST(MainWindowTray, TheIconLeavesANoticeActiveToTakeEnterAndEscape)
{
    struct Row
    {
        const char* what;
        bool menu;    // the right button's menu, closed with Escape
        WORD answer;  // the key that answers the notice
        bool exit;    // instead, the menu's item chosen with the keyboard
    };
    const Row rows[] = {{"the menu, then Enter", true, VK_RETURN, false},
                        {"the menu, then Escape", true, VK_ESCAPE, false},
                        {"the left button, then Enter", false, VK_RETURN, false},
                        {"the menu's item", true, 0, true}};
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.Dlg().TrayIconAdded());
    POINT icon = {};
    ASSERT_TRUE(h.PumpUntil([&] { return TrayIconPlace(icon); })) << "no tray icon on the screen";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        enum class Step { Shown, MenuOpen, MenuClosed, Answered } step = Step::Shown;
        HWND box = nullptr, activeAfterwards = nullptr;
        bool menuSeen = false;
        DWORD since = 0;
        testutil::EveryTick act([&] {
            const DWORD now = GetTickCount();
            if (!since) since = now;
            switch (step) {
                case Step::Shown:
                    box = FindWindowW(nullptr, kMessageBoxWindowName);
                    if (!box || !IsWindowVisible(box) || GetForegroundWindow() != box) break;
                    ClickScreen(icon, row.menu);
                    step = row.menu ? Step::MenuOpen : Step::MenuClosed;
                    since = now;
                    return false;
                case Step::MenuOpen: {
                    HWND menu = FindWindowW(L"#32768", nullptr);
                    if (!menu || !IsWindowVisible(menu)) break;
                    menuSeen = true;
                    if (row.exit) {
                        PressKey(VK_DOWN);
                        PressKey(VK_RETURN);
                        step = Step::Answered;
                        since = now;
                        return false;
                    }
                    PressKey(VK_ESCAPE);  // closes the menu, chooses nothing
                    step = Step::MenuClosed;
                    since = now;
                    return false;
                }
                case Step::MenuClosed: {
                    HWND menu = FindWindowW(L"#32768", nullptr);
                    if (menu && IsWindowVisible(menu)) return false;
                    // The icon's click is handled in its own time (a busy host
                    // holds it for a while): the notice is looked for until it is
                    // active again, and for at least 300 ms.
                    if (now - since < 300 || (GetForegroundWindow() != box && now - since < 4000))
                        return false;
                    activeAfterwards = GetForegroundWindow();
                    PressKey(row.answer);
                    step = Step::Answered;
                    since = now;
                    return false;
                }
                case Step::Answered:
                    if (!IsWindow(box)) return true;
                    break;
            }
            if (now - since < 5000) return false;
            // Never answered: closed with a result no key gives, so the test ends.
            if (FindWindowW(L"#32768", nullptr)) PressKey(VK_ESCAPE);
            if (box && IsWindow(box)) PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 99, 0);
            return !box || !IsWindow(box);
        });
        const int result =
            h.Dlg().AskUser(L"The recording ended.", L"Macro", MessageBoxKind::Notice);
        EXPECT_EQ(menuSeen, row.menu);
        EXPECT_TRUE(h.PumpUntil([&] { return !box || !IsWindow(box); }, 2000));
        if (row.exit) {
            EXPECT_TRUE(h.PumpUntil([&] { return h.Exits() == 1; }, 2000)) << "the program stays";
            continue;
        }
        EXPECT_EQ(activeAfterwards, box) << "the notice is not the active window";
        EXPECT_EQ(result, kMessageBoxOk) << "the key did not answer the notice";
        EXPECT_EQ(h.Exits(), 0);
        EXPECT_TRUE(IsWindowEnabled(h.Window()));
    }
}

TEST(MainWindowExit, CloseButtonExitModesAndTheExitRequest)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start(SW_SHOWNOACTIVATE));
    h.Dlg().RegWriteString(L"exit_mode", L"1");
    EXPECT_TRUE(h.Click(ids::main::kCloseButton));
    EXPECT_EQ(h.Exits(), 0);
    EXPECT_FALSE(IsWindowVisible(h.Window()));
    EXPECT_TRUE(h.Dlg().TrayIconAdded());
    // A left click on the tray icon brings the window back.
    SendMessageW(h.Window(), 1690, 109, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(h.Window()));

    SendMessageW(h.Window(), 1691, 0, 611);
    EXPECT_EQ(h.Exits(), 0);
    SendMessageW(h.Window(), 1691, 0, 610);
    EXPECT_EQ(h.Exits(), 1);
    EXPECT_FALSE(h.Dlg().TrayIconAdded());

    h.Dlg().RegWriteString(L"exit_mode", L"");
    EXPECT_TRUE(h.Click(ids::main::kCloseButton));
    EXPECT_EQ(h.Exits(), 2);
}

TEST(MainWindowExit, EndSessionStopsTheWorkerAndTheTrayIcon)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    // A late download report with no update dialog open reaches nothing.
    EXPECT_EQ(SendMessageW(h.Window(), 1684, 0, 50), 1);
    ASSERT_TRUE(h.Dlg().IsRunning());
    SendMessageW(h.Window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(h.Dlg().IsRunning());
    EXPECT_FALSE(h.Dlg().TrayIconAdded());
}

TEST(MainWindowExit, AClickThatCannotLandPressesNothingAndTheHarnessStillStops)
{
    // A press over no control goes to the window itself and starts its move
    // loop, which waits for a real button release: the click that failed
    // and the Stop after it hung for ever.
    testutil::HangWatchdog watchdog("a failed click and the harness's stop", 60000);
    MainWindowHarness h;
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    WEXA::MControl* settings = h.Dlg().Ctl(ids::main::kSettingsButton);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->IsVisible());
    const RECT placed = settings->GetRect();
    struct Case
    {
        const char* what;
        RECT rect;
        bool visible;
    } cases[] = {
        {"a control without a place", RECT{0, 0, 0, 0}, true},
        {"a hidden control", placed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->SetRect(c.rect);
        settings->SetVisible(c.visible);
        EXPECT_FALSE(h.Click(ids::main::kSettingsButton));
        EXPECT_FALSE(h.Dlg().Ctl(ids::main::kSettingsPanel)->IsVisible());
    }
    settings->SetRect(placed);
    settings->SetVisible(true);
    // The window still answers and stops.
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(h.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
    h.Stop();
}

TEST(MainWindowExit, AStartAndStopLeavesNoGdiOrUserObjects)
{
    // A first run fills the library's caches (fonts, images).
    {
        MainWindowHarness warm;
        ASSERT_TRUE(warm.Start());
        warm.Pump(50);
    }
    HANDLE process = GetCurrentProcess();
    DWORD gdiBefore = GetGuiResources(process, GR_GDIOBJECTS);
    DWORD userBefore = GetGuiResources(process, GR_USEROBJECTS);
    for (int run = 0; run < 3; ++run) {
        MainWindowHarness h;
        ASSERT_TRUE(h.Start());
        h.Dlg().MainTab()->SetSelectItem(3);
        h.Pump(50);
        h.Stop();
    }
    EXPECT_LE(GetGuiResources(process, GR_GDIOBJECTS), gdiBefore);
    EXPECT_LE(GetGuiResources(process, GR_USEROBJECTS), userBefore);
}

}  // namespace

namespace {

TEST(MainWindowDevices, ADeviceReadShowsTheBatteryOnTheBadgeAndTheCard)
{
    MainWindowHarness h;
    Keyboard air("Kestrova-K75-Air");
    air.device.SetBattery(87, 1);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    auto* badge = dynamic_cast<WEXA::BatteryCtrl*>(h.Dlg().Ctl(ids::main::kBatteryStatus));
    ASSERT_NE(badge, nullptr);
    auto cardBattery = [&](int& level, int& charging) {
        WEXA::CDeviceList* list = h.Dlg().DeviceList();
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            WEXA::DEVICEITEM_INFO card;
            if (list->GetDevice(i, card) && card.nDeviceId == 103) {
                level = card.nBattery, charging = card.nCharging;
                return true;
            }
        }
        return false;
    };

    ASSERT_TRUE(h.Dlg().ReadDeviceInfo());
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(badge->GetBatteryLevel(), 87);
    EXPECT_EQ(badge->GetCharging(), 1);
    int level = -1, charging = -1;
    ASSERT_TRUE(cardBattery(level, charging)) << "no card for the keyboard";
    EXPECT_EQ(level, 87);
    EXPECT_EQ(charging, 1);

    // A keyboard that reports level 0 has no battery: the badge is hidden, the
    // card shows none.
    air.device.SetBattery(0, 0);
    ASSERT_TRUE(h.Dlg().ReadDeviceInfo());
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(badge->GetBatteryLevel(), 0);
    EXPECT_FALSE(badge->IsVisible());
    ASSERT_TRUE(cardBattery(level, charging));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(air.device.Violations().empty());
}

// A click as a user makes it: the pointer moves there (twice: under Wine the
// first move a window gets may leave nothing hovered), presses and releases.
void ClickPoint(MainWindowHarness& h, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(h.Window(), WM_MOUSEMOVE, 0, where);
    h.Pump(20);
    SendMessageW(h.Window(), WM_MOUSEMOVE, 0, where);
    SendMessageW(h.Window(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(h.Window(), WM_LBUTTONUP, 0, where);
}

// Back to the home page (main tab item 0) when needed, then a click on the
// model's card.
void ClickModelCard(MainWindowHarness& h, int deviceType)
{
    KeyboardDlg& dlg = h.Dlg();
    WEXA::CDeviceList* list = dlg.DeviceList();
    ASSERT_NE(list, nullptr);
    if (!list->IsVisible() || !list->IsParentVisible()) {
        WEXA::MTabCtrl* tab = dlg.MainTab();
        ASSERT_NE(tab, nullptr);
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        const RECT item = tab->GetItemInfo(0)->rect;
        ClickPoint(h, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        ASSERT_TRUE(h.PumpUntil([&] { return list->IsVisible() && list->IsParentVisible(); }));
    }
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    h.Pump(50);
    WEXA::DEVICEITEM_INFO card;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (!list->GetDevice(i, card) || card.nDeviceId != deviceType) continue;
        ASSERT_FALSE(IsRectEmpty(&card.rcItem)) << deviceType;
        const RECT area = list->GetRect();
        ClickPoint(h, {area.left + (card.rcItem.left + card.rcItem.right) / 2,
                       area.top + (card.rcItem.top + card.rcItem.bottom) / 2});
        return;
    }
    FAIL() << "no card for " << deviceType;
}

int CardBattery(MainWindowHarness& h, int deviceType)
{
    WEXA::CDeviceList* list = h.Dlg().DeviceList();
    WEXA::DEVICEITEM_INFO card;
    for (int i = 0; list && i < list->GetItemCount(); ++i)
        if (list->GetDevice(i, card) && card.nDeviceId == deviceType) return card.nBattery;
    return -1;
}

TEST(MainWindowDevices, AModelWithoutABatteryShowsNoneAfterOneWithABattery)
{
    // A wired K87 and a K75-Air with its battery at 90 %: the user picks the
    // Air, then the K87.
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    Keyboard air("Kestrova-K75-Air");
    air.device.SetBattery(90, 0);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    ASSERT_TRUE(h.Settle());
    KeyboardDlg& dlg = h.Dlg();
    auto* badge = dynamic_cast<WEXA::BatteryCtrl*>(dlg.Ctl(ids::main::kBatteryStatus));
    ASSERT_NE(badge, nullptr);
    // Nothing read yet: no badge (not the "100%" it starts with), and the
    // K87's card shows no battery.
    EXPECT_FALSE(badge->IsVisible());
    EXPECT_EQ(CardBattery(h, 101), 0);

    ASSERT_NO_FATAL_FAILURE(ClickModelCard(h, 103));
    ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Link(dlg).type == 103; }));
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h.Settle());
    EXPECT_TRUE(badge->IsVisible());
    EXPECT_EQ(badge->GetBatteryLevel(), 90);

    ASSERT_NO_FATAL_FAILURE(ClickModelCard(h, 101));
    ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Link(dlg).type == 101; }));
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(badge->GetBatteryLevel(), 0);
    EXPECT_FALSE(badge->IsVisible());
    EXPECT_EQ(CardBattery(h, 101), 0);
    EXPECT_EQ(CardBattery(h, 103), 90);
    EXPECT_TRUE(k87.device.Violations().empty());
    EXPECT_TRUE(air.device.Violations().empty());
    WriteDeviceTypeSetting(0);
}

TEST(MainWindowDevices, APickBackToTheLightingPageSendsNothingBeforeTheKeyboardIsLoaded)
{
    // The lighting page was open when the user went home and picked the card
    // again: the page comes back before the keyboard is connected and loaded.
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    h.RecordMessageBoxes();
    ASSERT_NO_FATAL_FAILURE(ClickModelCard(h, 101));
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h.Settle());
    const RECT lighting = h.Dlg().MainTab()->GetItemInfo(1)->rect;
    ClickPoint(h, {(lighting.left + lighting.right) / 2, (lighting.top + lighting.bottom) / 2});
    ASSERT_TRUE(h.Settle());
    ASSERT_EQ(h.Dlg().Host().CurrentPage(), 1);
    const size_t before = h.Tasks().size();

    ASSERT_NO_FATAL_FAILURE(ClickModelCard(h, 101));
    ASSERT_TRUE(h.PumpUntil([&] {
        for (size_t i = before; i < h.Tasks().size(); ++i)
            if (h.Tasks()[i].code == TASK_DEVICE_SELECTED) return true;
        return false;
    }));
    ASSERT_TRUE(h.Settle());
    // Nothing went out for the page before the pick's load: a write then
    // would find no keyboard connected, and the user would be told a change
    // they never made was not kept.
    const std::vector<MainWindowHarness::TaskRecord> tasks = h.Tasks();
    for (size_t i = before; i < tasks.size() && tasks[i].code != TASK_DEVICE_SELECTED; ++i)
        EXPECT_TRUE(tasks[i].performed) << "task " << tasks[i].code << " found no keyboard";
    EXPECT_EQ(h.Dlg().Host().CurrentPage(), 1);
    EXPECT_TRUE(h.MessageBoxes().empty());
    EXPECT_TRUE(k87.device.Violations().empty());
    WriteDeviceTypeSetting(0);
}

}  // namespace

namespace {

using PictureChoice = testutil::FixedFileChoice;

TEST(MainWindowSkin, AnUnreadableBackgroundPictureKeepsThePreviousOneAndSaysWhy)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}));
    KeyboardDlg& dlg = h.Dlg();
    // The menu's "Default background" first: the program's own pictures.
    SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 101);
    auto* page = dlg.CtlAs<WEXA::MPicture>(ids::main::kBackgroundPicture);
    auto* home = dlg.CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(home, nullptr);
    const CSize pageSize = page->GetImageSize();
    const CSize homeSize = home->GetImageSize();
    ASSERT_GT(pageSize.cx, 0);
    ASSERT_GT(homeSize.cx, 0);

    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    PictureChoice choice;
    choice.path = std::wstring(folder) + L"kestrova_damaged.png";
    {
        // A PNG signature and then nothing a decoder can use.
        const char bytes[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDRgarbage-garbage-garbage";
        HANDLE file = CreateFileW(choice.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes, sizeof bytes - 1, &written, nullptr);
        CloseHandle(file);
    }
    dlg.Hooks().SetFileChooser(&PictureChoice::Choose, &choice);
    h.RecordMessageBoxes(1);
    // On the home page the animated background, on a device page the picture.
    for (int pageShown : {0, 1}) {
        h.ShowPage(pageShown);
        h.ClearMessageBoxes();
        EXPECT_EQ(SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 100), 0) << pageShown;
        EXPECT_TRUE(h.HandlePosted()) << pageShown;
        EXPECT_EQ(dlg.RegString(L"theme_bkg"), L"") << pageShown;
        EXPECT_EQ(dlg.RegString(L"theme_bkg_gif"), L"") << pageShown;
        EXPECT_EQ(page->GetImageSize(), pageSize) << pageShown;
        EXPECT_EQ(home->GetImageSize(), homeSize) << pageShown;
        ASSERT_EQ(h.MessageBoxes().size(), 1u) << pageShown;
        EXPECT_EQ(h.MessageBoxes()[0],
                  L"This picture cannot be read, so the background stays as it was:\n" +
                      choice.path + L"\nThe file is damaged or cut short.");
    }
    dlg.Hooks().SetFileChooser(nullptr, nullptr);
    DeleteFileW(choice.path.c_str());
}

}  // namespace
