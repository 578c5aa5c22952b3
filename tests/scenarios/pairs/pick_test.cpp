// The pick is the owner's. The K75-Air and the K80-Matrix by cable, slow to
// answer: the owner clicks the K75-Air's card and, while the worker takes
// that pick up (held at the device state a moment, or in the K75-Air's
// load), Home and the K80-Matrix's card. From that click on no settings write
// reaches the K75-Air; the window serves the K80-Matrix (its model, its
// setting, its pages), and each keyboard holds what its own file stores.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "HangWatchdog.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyboardRules.h"
#include "LockWaiters.h"
#include "TwoKeyboards.h"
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
    const bool home = w.ClickPage(ids::main::kHomeTabItem) && w.ClickCard(1);
    const size_t picksAtTheClick = Picks(w.h);
    if (m.heldAtTheDeviceState) LeaveCriticalSection(state);
    ASSERT_TRUE(home) << "Home or the K80-Matrix's card was not taken";
    ASSERT_EQ(picksAtTheClick, picks)
        << "the K75-Air's pick ended before the K80-Matrix was picked: the keyboards answered "
           "too quickly for what this test rebuilds";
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

}  // namespace pick

}  // namespace pairs
