// The worker thread: one step per interval, on an injected clock, and joined
// when stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "mainwnd/TaskQueue.h"
#include "services/ThreadBasic.h"

namespace {

// A clock that only moves when the thread sleeps or a step "takes" time.
// Each sleep may wake `late` ms after the time it asked for, as on a busy machine.
struct FakeTime
{
    std::atomic<uint64_t> now{1000};
    std::vector<DWORD> sleeps;
    uint64_t late = 0;
    static uint64_t Clock(void* self) { return static_cast<FakeTime*>(self)->now.load() * 1000; }
    static void Sleep(void* self, DWORD ms)
    {
        auto* time = static_cast<FakeTime*>(self);
        time->sleeps.push_back(ms);
        time->now += ms + time->late;
    }
};

class CountingThread : public CThreadBasic
{
public:
    explicit CountingThread(FakeTime& time, int stepCost, int stopAfter)
        : time_(time),
          cost_(stepCost),
          stopAfter_(stopAfter)
    {}
    void Run() override
    {
        starts.push_back(time_.now.load());
        const size_t step = size_t(steps);
        time_.now += uint64_t(step < costs.size() ? costs[step] : cost_);
        if (++steps >= stopAfter_) m_running = 0;
    }
    int steps = 0;
    std::vector<int> costs;  // the cost of the first steps, where it differs
    std::vector<uint64_t> starts;

private:
    FakeTime& time_;
    int cost_, stopAfter_;
};

TEST(WorkerThread, SleepsTheRestOfEachInterval)
{
    struct Row
    {
        int cost;
        DWORD expectedSleep;
    };
    // A step that overruns still pauses briefly, so that a thread waiting for
    // a lock the step held is not starved by the next step.
    for (Row r : {Row{0, 16}, Row{5, 11}, Row{15, 1}, Row{16, 1}, Row{40, 1}}) {
        FakeTime time;
        CountingThread thread(time, r.cost, 10);
        thread.SetClock(&FakeTime::Clock, &FakeTime::Sleep, &time);
        ASSERT_TRUE(thread.Start(16, 1));
        ASSERT_TRUE(thread.Join(5000));
        EXPECT_EQ(thread.steps, 10);
        // The last step cleared the running flag: no sleep after it.
        ASSERT_EQ(time.sleeps.size(), 9u) << "cost " << r.cost;
        for (DWORD s : time.sleeps) EXPECT_EQ(s, r.expectedSleep) << "cost " << r.cost;
    }
}

TEST(WorkerThread, KeepsToItsScheduleWhenSleepsWakeLateOrAStepRunsLong)
{
    struct Row
    {
        const char* what;
        std::vector<int> costs;  // then 5 ms a step
        uint64_t late;
        std::vector<uint64_t> starts;  // from the first step's
    };
    const Row rows[] = {
        // Each wake 3 ms late: one step every 16 ms all the same, not every 19.
        {"late wakes", {}, 3, {0, 19, 35, 51, 67}},
        // A step of 20 ms: the next sleep is shorter and the schedule holds.
        {"one long step", {5, 20}, 0, {0, 16, 37, 48, 64}},
        // Behind a whole interval: a new schedule from there, no burst of steps.
        {"far behind", {5, 40}, 0, {0, 16, 57, 72, 88}},
    };
    for (const Row& r : rows) {
        FakeTime time;
        time.late = r.late;
        CountingThread thread(time, 5, int(r.starts.size()));
        thread.costs = r.costs;
        thread.SetClock(&FakeTime::Clock, &FakeTime::Sleep, &time);
        ASSERT_TRUE(thread.Start(16, 1));
        ASSERT_TRUE(thread.Join(5000));
        std::vector<uint64_t> starts;
        for (uint64_t t : thread.starts) starts.push_back(t - thread.starts.front());
        EXPECT_EQ(starts, r.starts) << r.what;
    }
}

// A clock read to the microsecond, and steps of fractional milliseconds: the
// steps keep to deadlines 16 ms apart to within half a millisecond (each sleep
// asks for the rest of the interval to the nearest millisecond), and a wake
// late by less than an interval still gives every deadline its own step.
struct FineTime
{
    std::atomic<uint64_t> us{1000000};
    std::vector<uint64_t> lateUs;  // how late each sleep wakes, in order (then on time)
    size_t slept = 0;
    static uint64_t Clock(void* self) { return static_cast<FineTime*>(self)->us.load(); }
    static void Sleep(void* self, DWORD ms)
    {
        auto* time = static_cast<FineTime*>(self);
        const size_t n = time->slept++;
        time->us += uint64_t(ms) * 1000 + (n < time->lateUs.size() ? time->lateUs[n] : 0);
    }
};

class FineThread : public CThreadBasic
{
public:
    FineThread(FineTime& time, uint64_t costUs, int stopAfter)
        : time_(time),
          cost_(costUs),
          stopAfter_(stopAfter)
    {}
    void Run() override
    {
        starts.push_back(time_.us.load());
        time_.us += cost_;
        if (int(starts.size()) >= stopAfter_) m_running = 0;
    }
    std::vector<uint64_t> starts;

private:
    FineTime& time_;
    uint64_t cost_;
    int stopAfter_;
};

TEST(WorkerThread, KeepsItsDeadlinesToTheMicrosecond)
{
    struct Row
    {
        const char* what;
        uint64_t costUs;
        std::vector<uint64_t> lateUs;
        std::vector<int64_t> startsUs;  // from the first step's; empty: on the 16 ms grid
    };
    const Row rows[] = {
        {"5.6 ms steps", 5600, {}, {}},
        {"5.4 ms steps", 5400, {}, {}},
        {"14.6 ms steps", 14600, {}, {}},
        {"wakes 0.3 ms late", 5600, std::vector<uint64_t>(40, 300), {}},
        // The third deadline's wake comes 12.4 ms late: that step runs late,
        // the fourth deadline's step follows after the short pause, and the
        // fifth is on its deadline again (to the rounding of its sleep): no
        // deadline goes without its step.
        {"one wake 12.4 ms late", 5000, {0, 12400}, {0, 16000, 44400, 50400, 64400, 80400}},
    };
    for (const Row& r : rows) {
        FineTime time;
        time.lateUs = r.lateUs;
        const int steps = r.startsUs.empty() ? 40 : int(r.startsUs.size());
        FineThread thread(time, r.costUs, steps);
        thread.SetClock(&FineTime::Clock, &FineTime::Sleep, &time);
        ASSERT_TRUE(thread.Start(16, 1));
        ASSERT_TRUE(thread.Join(5000));
        ASSERT_EQ(size_t(steps), thread.starts.size()) << r.what;
        std::vector<int64_t> starts;
        for (uint64_t t : thread.starts) starts.push_back(int64_t(t - thread.starts.front()));
        if (!r.startsUs.empty()) {
            EXPECT_EQ(r.startsUs, starts) << r.what;
            continue;
        }
        const int64_t late = r.lateUs.empty() ? 0 : int64_t(r.lateUs.front());
        for (size_t k = 0; k < starts.size(); ++k) {
            const int64_t off = starts[k] - int64_t(k) * 16000;
            EXPECT_LE(off, 500 + late) << r.what << ", step " << k;
            EXPECT_GE(off, -500 + late) << r.what << ", step " << k;
        }
    }
}

TEST(WorkerThread, StopJoinsAndRepeatZeroRunsOnce)
{
    FakeTime time;
    CountingThread once(time, 0, 1000);
    once.SetClock(&FakeTime::Clock, &FakeTime::Sleep, &time);
    ASSERT_TRUE(once.Start(16, 0));
    ASSERT_TRUE(once.Join(5000));
    EXPECT_EQ(once.steps, 1);
    EXPECT_FALSE(once.IsRunning());
    EXPECT_TRUE(once.Stop());  // stopping again is harmless

    CountingThread forever(time, 0, 1 << 30);
    forever.SetClock(&FakeTime::Clock, &FakeTime::Sleep, &time);
    ASSERT_TRUE(forever.Start(16, 1));
    ASSERT_FALSE(forever.Start(16, 1));  // already running
    EXPECT_TRUE(forever.Stop(5000));
    EXPECT_EQ(forever.GetThreadId(), 0u);
}

// A worker whose queue is empty: it waits for the queue, not for the interval.
// Its idle wait is far longer than any wait of the test, so that only a wake
// can end it in time: the test waits for states, not for a time.
class QueueThread : public CThreadBasic
{
public:
    static const DWORD kIdleWaitMs = 10 * 60 * 1000;
    void Run() override
    {
        int code = 0;
        if (queue.TakeFront(code)) taken.push_back(code);
        ++steps;
    }
    DWORD IdleWaitMs() override { return queue.IsEmpty() ? kIdleWaitMs : 0; }
    TaskQueue queue;
    std::atomic<int> steps{0};
    std::vector<int> taken;
};

TEST(WorkerThread, WithNothingToDoItWaitsForTheNextTask)
{
    QueueThread thread;
    thread.queue.SetWake([](void* self) { static_cast<QueueThread*>(self)->Wake(); }, &thread);
    ASSERT_TRUE(thread.Start(16, 1));
    Sleep(400);
    // Stepping every 16 ms would have made about 25 steps by now.
    EXPECT_LE(thread.steps.load(), 2);
    // A task wakes it at once (its idle wait would end minutes later; the
    // 30 s bound only catches a thread that was not woken), and it goes on
    // waiting afterwards.
    const int before = thread.steps.load();
    const DWORD asked = GetTickCount();
    thread.queue.Append(7);
    while (thread.steps.load() == before && GetTickCount() - asked < 30000) Sleep(1);
    EXPECT_GT(thread.steps.load(), before) << "the task did not wake the thread";
    Sleep(300);
    EXPECT_LE(thread.steps.load(), before + 2);
    // Stopping does not wait out the idle wait: the thread is joined within
    // the 30 s that Stop is given, minutes before its wait would end.
    EXPECT_TRUE(thread.Stop(30000));
    EXPECT_EQ(thread.taken, std::vector<int>{7});
}

TEST(TaskQueueTest, FifoEmptyChecksAndClearFromManyThreads)
{
    TaskQueue queue;
    EXPECT_TRUE(queue.AppendIfEmpty(8));
    EXPECT_FALSE(queue.AppendIfEmpty(10));
    queue.Append(6);
    EXPECT_EQ(queue.Snapshot(), (std::vector<int>{8, 6}));
    EXPECT_EQ(queue.Clear(), (std::vector<int>{8, 6}));
    EXPECT_TRUE(queue.IsEmpty());

    // Four appenders and a taker: every code arrives exactly once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 5000; ++i) queue.Append(t * 10000 + i);
        });
    std::vector<int> seen;
    while (seen.size() < 20000) {
        int code;
        if (queue.TakeFront(code)) seen.push_back(code);
    }
    for (std::thread& thread : threads) thread.join();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_TRUE(queue.IsEmpty());
}

// A task taken from the queue is in hand until it is done: the queue is then
// empty but not idle, so nobody takes "empty" for "the worker is done".
TEST(TaskQueueTest, ATakenTaskKeepsTheQueueBusyUntilItIsDone)
{
    TaskQueue queue;
    EXPECT_TRUE(queue.IsIdle());
    queue.Append(16);
    queue.Append(14);
    int code = 0;
    ASSERT_TRUE(queue.TakeFront(code));
    EXPECT_FALSE(queue.IsIdle());
    queue.Done();
    ASSERT_TRUE(queue.TakeFront(code));
    EXPECT_EQ(code, 14);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.IsIdle()) << "the task in hand is still running";
    queue.Done();
    EXPECT_TRUE(queue.IsIdle());
    queue.Done();  // one too many changes nothing
    queue.Append(8);
    EXPECT_FALSE(queue.IsIdle());
}

// A change repeated while its write waits adds no write: one task for each
// thing brought into step (a zone of a profile, a user mode's colour table, a
// profile's matrix screen), whose writer reads the file when it runs; a write
// for another target keeps its own task.
TEST(TaskQueueTest, ARepeatedWriteWaitsOnceForItsOwnTarget)
{
    TaskQueue queue;
    EXPECT_TRUE(queue.AppendOrRefresh(Task{TASK_WRITE_LIGHT_MODE, LightModeData{1, 0}}));
    queue.Append(TASK_WRITE_PERFORMANCE);
    EXPECT_FALSE(queue.AppendOrRefresh(Task{TASK_WRITE_LIGHT_MODE, LightModeData{1, 0}}));
    EXPECT_TRUE(queue.AppendOrRefresh(Task{TASK_WRITE_LIGHT_MODE, LightModeData{1, 1}}));
    EXPECT_TRUE(queue.AppendOrRefresh(Task{TASK_WRITE_LIGHT_MODE, LightModeData{2, 0}}));
    EXPECT_TRUE(
        queue.AppendOrRefresh(Task{TASK_WRITE_USER_KEY_COLORS, UserKeyColoursData{1, 128}}));
    EXPECT_TRUE(
        queue.AppendOrRefresh(Task{TASK_WRITE_USER_KEY_COLORS, UserKeyColoursData{1, 129}}));
    EXPECT_FALSE(
        queue.AppendOrRefresh(Task{TASK_WRITE_USER_KEY_COLORS, UserKeyColoursData{1, 128}}));
    EXPECT_TRUE(queue.AppendOrRefresh(Task{TASK_WRITE_MATRIX_MODE, MatrixModeData{1}}));
    EXPECT_FALSE(queue.AppendOrRefresh(Task{TASK_WRITE_MATRIX_MODE, MatrixModeData{1}}));
    EXPECT_TRUE(queue.AppendOrRefresh(Task{TASK_WRITE_MATRIX_MODE, MatrixModeData{2}}));

    struct Seen
    {
        int code, profile, target;
        bool operator==(const Seen& o) const
        {
            return code == o.code && profile == o.profile && target == o.target;
        }
    };
    std::vector<Seen> seen;
    Task task;
    while (queue.TakeFront(task)) {
        Seen s{task.code, 0, 0};
        if (auto* light = std::get_if<LightModeData>(&task.data))
            s = {task.code, light->profile, light->zone};
        if (auto* colours = std::get_if<UserKeyColoursData>(&task.data))
            s = {task.code, colours->profile, colours->userMode};
        if (auto* matrix = std::get_if<MatrixModeData>(&task.data))
            s = {task.code, matrix->profile, 0};
        seen.push_back(s);
        queue.Done();
    }
    const std::vector<Seen> expected = {
        {TASK_WRITE_LIGHT_MODE, 1, 0},        {TASK_WRITE_PERFORMANCE, 0, 0},
        {TASK_WRITE_LIGHT_MODE, 1, 1},        {TASK_WRITE_LIGHT_MODE, 2, 0},
        {TASK_WRITE_USER_KEY_COLORS, 1, 128}, {TASK_WRITE_USER_KEY_COLORS, 1, 129},
        {TASK_WRITE_MATRIX_MODE, 1, 0},       {TASK_WRITE_MATRIX_MODE, 2, 0}};
    EXPECT_TRUE(seen == expected) << seen.size() << " tasks";
}

}  // namespace
