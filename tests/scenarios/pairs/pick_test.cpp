// The pick is the owner's. The K75-Air and the K80-Matrix by cable, slow to
// answer: the owner clicks the K75-Air's card and, while the worker takes
// that pick up (held at the device state a moment, or in the K75-Air's
// load), Home and the K80-Matrix's card. From that click on no settings write
// reaches the K75-Air; the window serves the K80-Matrix (its model, its
// setting, its pages), and each keyboard holds what its own file stores.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EveryTick.h"
#include "HangWatchdog.h"
#include "HeldBus.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyboardRules.h"
#include "LockWaiters.h"
#include "TwoKeyboards.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace pairs {

namespace pick {

size_t Picks(const testutil::MainWindowHarness& h)
{
    size_t n = 0;
    for (const auto& task : h.Tasks()) n += task.code == TASK_DEVICE_SELECTED;
    return n;
}

struct Moment
{
    const char* name;
    bool heldAtTheDeviceState;  // else: during the K75-Air's load
};

void PrintTo(const Moment& m, std::ostream* out)
{
    *out << m.name;
}

class PickWhileTheWorkerConnectsAnother : public ::testing::TestWithParam<Moment>
{};

TEST_P(PickWhileTheWorkerConnectsAnother, IsServedAndNothingReachesTheKeyboardNotPicked)
{
    const Moment& m = GetParam();
    testutil::HangWatchdog watchdog(m.name, 600000);
    const sim::SimModel& air = sim::Model("Kestrova-K75-Air");
    const sim::SimModel& matrix = sim::Model("Kestrova-K80-Matrix");
    TwoKeyboards w({&air, false}, {&matrix, false});
    ASSERT_TRUE(w.Start());
    // Both cards opened once: each file holds its keyboard.
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
    ASSERT_TRUE(w.GoHome());
    ASSERT_EQ(w.ContentDifferences(), std::vector<std::string>()) << "before the clicks";

    w.h.Bus().SetSlow(60);
    const size_t picks = Picks(w.h);
    CRITICAL_SECTION* state = w.Dlg().DeviceStateLock().GetSection();
    TaskQueue& queue = KeyboardDlgTestAccess::Queue(w.Dlg());
    // Held from before the click, the worker at rest meanwhile: the pick
    // is the first thing it takes, and it cannot begin before the test sees
    // it taken.
    std::atomic<int>& paused = KeyboardDlgTestAccess::WorkerPaused(w.Dlg());
    if (m.heldAtTheDeviceState) {
        paused = 1;
        w.h.Pump(300);  // the step in hand ends
        EnterCriticalSection(state);
    }
    ASSERT_TRUE(w.ClickCard(0));
    const unsigned load = KeyboardDlgTestAccess::Scope(w.Dlg()).Load();
    paused = 0;
    // The worker has taken the K75-Air's pick (and, held, waits for the
    // device state).
    bool taken = false;
    for (DWORD start = GetTickCount(); !taken && GetTickCount() - start < 20000; w.h.Pump(1))
        taken = queue.LastTaken() == std::make_pair(int(TASK_DEVICE_SELECTED), load) &&
                (!m.heldAtTheDeviceState || testutil::LockWaiters(*state) >= 1);
    if (!taken && m.heldAtTheDeviceState) LeaveCriticalSection(state);
    ASSERT_TRUE(taken) << "the worker never took up the K75-Air's pick: the last taken "
                       << queue.LastTaken().first << " of load " << queue.LastTaken().second
                       << ", the pick's load " << load << ", waiters "
                       << testutil::LockWaiters(*state) << ", picks ended " << Picks(w.h) - picks;
    const size_t airFrom = w.Received(0).size();
    // During the load, the bus is held while the owner clicks: the K75-Air's
    // pick cannot end before the K80-Matrix is picked, however slowly the
    // clicks are taken.
    std::optional<HeldBus> held;
    if (!m.heldAtTheDeviceState) held.emplace(w.h.Bus());
    const bool home = w.ClickPage(ids::main::kHomeTabItem) && w.ClickCard(1);
    const size_t picksAtTheClick = Picks(w.h);
    if (m.heldAtTheDeviceState) LeaveCriticalSection(state);
    held.reset();
    ASSERT_TRUE(home) << "Home or the K80-Matrix's card was not taken";
    ASSERT_EQ(picksAtTheClick, picks)
        << "the K75-Air's pick ended before the K80-Matrix was picked";
    ASSERT_TRUE(w.h.PumpUntil([&] { return Picks(w.h) >= picks + 2; }, 60000));
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), airFrom), std::vector<std::string>())
        << "settings writes reached the K75-Air after the K80-Matrix was picked";
    EXPECT_EQ(KeyboardDlgTestAccess::Scope(w.Dlg()).Picked(), matrix.deviceType);
    EXPECT_EQ(KeyboardDlgTestAccess::Link(w.Dlg()).type.load(), matrix.deviceType);
    EXPECT_EQ(ReadDeviceTypeSetting(), matrix.deviceType);
    EXPECT_EQ(w.ShownPage(), ids::main::kLightingTabItem) << "the K80-Matrix's page is not shown";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    K75AirThenK80Matrix, PickWhileTheWorkerConnectsAnother,
    ::testing::Values(Moment{"while the worker waits to take up the K75-Air's pick", true},
                      Moment{"during the K75-Air's load", false}));

// Both keyboards opened once, the first one's card shown again; every box
// is answered OK.
::testing::AssertionResult OpenedOnceTheFirstShown(TwoKeyboards& w)
{
    if (auto started = w.Start(); !started) return started;
    w.h.RecordMessageBoxes(IDOK);
    if (auto opened = w.OpenCard(1); !opened) return opened;
    if (auto home = w.GoHome(); !home) return home;
    return w.OpenCard(0);
}

double NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

// The settings writes the keyboard was sent after `sinceMs` that began a
// command (the rest of a block transfer in flight then goes on to its end).
std::vector<std::string> WritesBegunAfter(const std::vector<sim::Request>& requests, double sinceMs)
{
    std::vector<std::string> begun;
    const sim::Request* before = nullptr;
    for (const sim::Request& request : requests) {
        const bool going =
            before && before->Command() == request.Command() && request.Offset() > before->Offset();
        if (request.calledMs > sinceMs && testutil::IsSettingsWrite(request.Command()) && !going)
            begun.push_back(testutil::DescribeRequest(request));
        before = &request;
    }
    return begun;
}

// The K87 and the K75-Air by cable, slow to answer. On the K87's pages the
// owner adds a profile, which the keyboard is to take whole (an apply of
// its keys, settings and lighting, command after command); while the worker
// writes it, the owner clicks Home and the K75-Air's card. From the pick on
// the apply begins no further write to the K87 (the one in flight ends): its
// load is over. The K75-Air is served, nobody is told of a change not kept,
// and the K87's next load applies the new profile from its file.
TEST(PickWhileAnApplyIsInHand, NothingMoreReachesTheKeyboardLeft)
{
    testutil::HangWatchdog watchdog("a pick while the K87's apply is written", 600000);
    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    const sim::SimModel& air = sim::Model("Kestrova-K75-Air");
    TwoKeyboards w({&k87, false}, {&air, false});
    ASSERT_TRUE(OpenedOnceTheFirstShown(w));
    const size_t picks = Picks(w.h);
    w.h.ClearMessageBoxes();

    w.h.Bus().SetSlow(60);
    const size_t k87Before = w.Received(0).size();
    ASSERT_TRUE(w.ClickControl(ids::main::kProfileAddButton));
    // The apply has written the K87's key tables.
    ASSERT_TRUE(w.h.PumpUntil(
        [&] { return !testutil::SettingsWrites(w.Received(0), k87Before).empty(); }, 20000))
        << "the apply wrote nothing to the K87";
    const int added = KeyboardDlgTestAccess::CurrentProfile(w.Dlg()).load();
    double pickMs = 0;
    {
        HeldBus held(w.h.Bus());
        ASSERT_FALSE(KeyboardDlgTestAccess::Queue(w.Dlg()).IsIdle())
            << "the apply ended before the pick: the keyboards answered too quickly";
        const bool picked = w.ClickPage(ids::main::kHomeTabItem) && w.ClickCard(1);
        pickMs = NowMs();
        ASSERT_TRUE(picked) << "Home or the K75-Air's card was not taken";
    }
    ASSERT_TRUE(w.h.PumpUntil([&] { return Picks(w.h) > picks; }, 60000));
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(WritesBegunAfter(w.Received(0), pickMs), std::vector<std::string>())
        << "settings writes reached the K87 after the K75-Air was picked";
    EXPECT_EQ(KeyboardDlgTestAccess::Scope(w.Dlg()).Picked(), air.deviceType);
    EXPECT_EQ(KeyboardDlgTestAccess::Link(w.Dlg()).type.load(), air.deviceType);
    EXPECT_EQ(ReadDeviceTypeSetting(), air.deviceType);
    EXPECT_EQ(w.h.MessageBoxes(), std::vector<std::wstring>());

    // The apply the pick cut short is the K87's next load's.
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(KeyboardDlgTestAccess::CurrentProfile(w.Dlg()), added);
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The K87's key layer restored to its defaults (a key write that carries no
// row to put back), its write still waiting when the owner picks the
// K75-Air: the pick drops it. The file keeps the restore, and the K87's next
// load writes it: the keyboard holds its file, its layer the defaults again.
TEST(PickBeforeARestoredLayerIsWritten, TheKeyboardGetsItAtItsNextLoad)
{
    const int kKeyQ = 0x14, kKeyB = 0x05, kLetters = 2;
    testutil::HangWatchdog watchdog("a pick before the K87's restored layer is written", 600000);
    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    const sim::SimModel& air = sim::Model("Kestrova-K75-Air");
    TwoKeyboards w({&k87, false}, {&air, false});
    ASSERT_TRUE(OpenedOnceTheFirstShown(w));
    ASSERT_TRUE(w.OpenPage(ids::main::kCustomKeysTabItem));
    const auto layer = [&w] {
        sim::Bytes block;
        w.h.Bus().Change([&] { block = w.Keyboard(0).Block(0x1A); });
        return block;
    };
    const sim::Bytes defaults = layer();
    // Q made B, and written.
    POINT q, tile;
    ASSERT_TRUE(w.h.KeyPoint(kKeyQ, q));
    ASSERT_TRUE(w.ClickAt(q));
    w.h.ChooseCategory(kLetters);
    w.h.PaintNow();
    ASSERT_TRUE(w.h.TilePoint(kKeyB, tile));
    ASSERT_TRUE(w.ClickAt(tile));
    ASSERT_TRUE(w.Settle());
    ASSERT_NE(layer(), defaults) << "Q was not remapped";
    w.h.ClearMessageBoxes();

    // The worker rests: the restore's write waits in the queue.
    std::atomic<int>& paused = KeyboardDlgTestAccess::WorkerPaused(w.Dlg());
    paused = 1;
    w.h.Pump(300);  // the step in hand ends
    TaskQueue& queue = KeyboardDlgTestAccess::Queue(w.Dlg());
    {
        // The owner answers the page's question: restore.
        testutil::EveryTick owner([] {
            HWND box = FindWindowExW(nullptr, nullptr, L"PavexWindow", kMessageBoxWindowName);
            if (box && IsWindowVisible(box)) PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 1, 0);
            return false;
        });
        ASSERT_TRUE(w.ClickControl(ids::main::kRestoreLayerButton));
    }
    const auto waiting = [&queue] {
        for (int code : queue.Snapshot())
            if (code == TASK_WRITE_KEY_FUNCTIONS) return true;
        return false;
    };
    const bool restored = w.h.PumpUntil(waiting, 20000);
    const bool picked = restored && w.ClickPage(ids::main::kHomeTabItem) && w.ClickCard(1);
    paused = 0;
    ASSERT_TRUE(restored) << "the restore queued no key write";
    ASSERT_TRUE(picked) << "Home or the K75-Air's card was not taken";
    ASSERT_TRUE(w.Settle());

    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(layer(), defaults) << "the K87 does not hold the layer its file restored";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

}  // namespace pick

}  // namespace pairs
