// Prints how the effect stream holds the worker's 16 ms tick end to end: the
// audio capture (a tone played into the default playback device when a sound
// server is there), the visualiser, the effect panel, the worker's sampling
// and the frames sent to a simulated keyboard that takes 1 ms per report.
// Figures: frames per second, ticks skipped (a gap between two frames above
// 1.5 ticks counts the ticks it spans), the longest gap, and the worker
// thread's CPU time as a share of one core; each gap over 1.5 ticks taken
// apart (how late the worker's sleep woke, how long from the wake to the
// frame's first report), beside the bare tick's longest gap around it. Goals: 60 frames per second or
// more with no tick skipped, under 5 % of a core. Never fails on a figure.
// The colours are computed on the effect colour maker's thread: its CPU is
// printed beside the worker's. Beside them, figures a loaded host does not change: the CPU time of a tick
// (the worker's step, the window thread's paint), paints a second and the
// background pixels a paint copies; and a bare thread keeping the same 16 ms
// schedule in the same run, whose skipped ticks are the host's alone.
//
//     bench_effect_stream [seconds [mode]]   (60 s, mode 1: the visualiser)
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMeasures.h"
#include "SimKeyboardModels.h"

namespace {

// The worker's clock and sleeps, watched: how long each step ran and how long
// each sleep asked for and took.
struct StepWatch
{
    double Now() const
    {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
    }
    std::vector<double> asked, took;
    // When each sleep began: a step runs from the end of one sleep to the
    // start of the next.
    std::vector<double> began;
    // The worker's CPU time when each sleep began and ended (its steps'
    // CPU: the time between the end of one sleep and the start of the next).
    std::vector<double> cpuBegan, cpuEnded;
};
StepWatch g_watch;

uint64_t WatchClock(void*)
{
    return uint64_t(g_watch.Now() * 1000.0);  // microseconds
}

void WatchSleep(void*, DWORD milliseconds)
{
    const double t0 = g_watch.Now();
    const double cpu0 = bench::ThreadCpuMs(GetCurrentThread());
    ::Sleep(milliseconds);
    if (g_watch.asked.size() < 100000) {
        g_watch.asked.push_back(milliseconds);
        g_watch.took.push_back(g_watch.Now() - t0);
        g_watch.began.push_back(t0);
        g_watch.cpuBegan.push_back(cpu0);
        g_watch.cpuEnded.push_back(bench::ThreadCpuMs(GetCurrentThread()));
    }
}

// The bare tick of the same run: a thread that does nothing but keep the
// same 16 ms schedule (an absolute deadline, the system timer at 1 ms),
// beside the program. What it misses is the host's doing, not the stream's.
struct BareTick
{
    std::atomic<int> running{1};
    std::vector<double> wakes;
    HANDLE thread = nullptr;
    static DWORD WINAPI Loop(void* self)
    {
        auto* bare = static_cast<BareTick*>(self);
        timeBeginPeriod(1);
        double due = g_watch.Now();
        while (bare->running.load()) {
            bare->wakes.push_back(g_watch.Now());
            due += 16.0;
            const double now = g_watch.Now();
            if (due > now)
                ::Sleep(DWORD(due - now + 0.5));
            else if (now - due >= 16.0)
                due = now;
        }
        timeEndPeriod(1);
        return 0;
    }
    void Start() { thread = CreateThread(nullptr, 0, &Loop, this, 0, nullptr); }
    void Stop()
    {
        running = 0;
        if (thread) WaitForSingleObject(thread, INFINITE);
        if (thread) CloseHandle(thread);
        thread = nullptr;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int mode = argc > 2 ? std::atoi(argv[2]) : 1;
    bench::WindowProcess process;
    sim::SimHidBus& bus = testutil::SimulatedHid();
    bus.SetRealTime(true);
    bus.SetReportPace(1);
    sim::SimKeyboard keyboard(sim::Model("Kestrova-K87"));
    const int port = bus.AddModel(keyboard);
    {
        testutil::MainWindowHarness h;
        if (!h.Start(SW_SHOW) || !h.WaitForTasks({TASK_INIT}, 20000)) {
            std::printf("the main window did not start\n");
            return 0;
        }
        KeyboardDlg& dlg = h.Dlg();
        bench::OpenDevicePages(h);
        dlg.AppendTask(TASK_RELOAD_PROFILES);
        h.WaitForTasks({TASK_RELOAD_PROFILES}, 20000);
        bench::Tone tone;
        const bool playing = bench::StreamEffects(h, mode, tone, seconds + 5.0);

        dlg.SetClock(WatchClock, WatchSleep, nullptr);
        BareTick bare;
        bare.Start();
        const bench::StreamFigures f = bench::MeasureEffectStream(h, bus, port, seconds);
        bare.Stop();
        std::printf("effect stream, effect mode %d, %d s, keyboard at 1 ms per report%s\n", mode,
                    seconds, playing ? ", 440 Hz tone playing" : ", no sound server (silence)");
        std::printf("  frames per second:  %7.2f  (goal: 60 or more)\n", f.framesPerSecond);
        std::printf("  ticks skipped:      %7d  (goal: 0); longest gap %.1f ms\n", f.ticksSkipped,
                    f.longestGapMs);
        {
            int bareSkipped = 0;
            double bareLongest = 0;
            for (size_t i = 1; i < bare.wakes.size(); ++i) {
                const double gap = bare.wakes[i] - bare.wakes[i - 1];
                bareLongest = std::max(bareLongest, gap);
                if (gap > 24.0) bareSkipped += int(gap / 16.0 + 0.5) - 1;
            }
            std::printf("  bare 16 ms tick beside it: %d ticks skipped; longest gap %.1f ms\n",
                        bareSkipped, bareLongest);
        }
        std::printf("  gaps (4 ms bins):  ");
        for (int b = 0; b < 10; ++b)
            std::printf(" %s%d:%d", b == 9 ? ">=" : "", b * 4, f.gapBins[b]);
        std::printf("\n");
        double asked = 0, took = 0;
        for (size_t i = 0; i < g_watch.asked.size(); ++i) {
            asked += g_watch.asked[i];
            took += g_watch.took[i];
        }
        if (!g_watch.asked.empty())
            std::printf("  worker sleeps:      %7zu, asked %.1f ms on average, took %.1f ms\n",
                        g_watch.asked.size(), asked / g_watch.asked.size(),
                        took / g_watch.asked.size());
        // Where a long gap comes from: a sleep that woke late (the system
        // gave the thread no time), or a step that ran long (its work, or a
        // wait for a lock inside it).
        double lateMost = 0, stepMost = 0;
        int late = 0, longSteps = 0;
        for (size_t i = 0; i < g_watch.asked.size(); ++i) {
            const double over = g_watch.took[i] - g_watch.asked[i];
            lateMost = std::max(lateMost, over);
            if (over > 8) ++late;
            if (i == 0) continue;
            const double step = g_watch.began[i] - (g_watch.began[i - 1] + g_watch.took[i - 1]);
            stepMost = std::max(stepMost, step);
            if (step > 16) ++longSteps;
        }
        std::printf("  sleeps woken over 8 ms late: %d, the latest by %.1f ms\n", late, lateMost);
        std::printf("  steps over 16 ms:   %7d, the longest %.1f ms\n", longSteps, stepMost);
        // Each step from the end of its sleep: up to the frame's first report
        // (the colours computed, the locks taken), the frame's reports, and
        // from the last report to the next sleep (the notification poll).
        double most[3] = {}, sum[3] = {};
        int counted = 0, longest[3] = {};
        size_t frame = 0;
        for (size_t i = 1; i < g_watch.asked.size(); ++i) {
            const double from = g_watch.began[i - 1] + g_watch.took[i - 1], to = g_watch.began[i];
            while (frame < f.frameFirst.size() && f.frameFirst[frame] < from) ++frame;
            if (frame >= f.frameFirst.size() || f.frameLast[frame] > to) continue;
            const double part[3] = {f.frameFirst[frame] - from,
                                    f.frameLast[frame] - f.frameFirst[frame],
                                    to - f.frameLast[frame]};
            int biggest = 0;
            for (int k = 0; k < 3; ++k) {
                most[k] = std::max(most[k], part[k]);
                sum[k] += part[k];
                if (part[k] > part[biggest]) biggest = k;
            }
            ++counted;
            if (to - from > 16) ++longest[biggest];
        }
        if (counted)
            std::printf(
                "  a step's parts (mean / longest ms): colours %.1f / %.1f, reports %.1f / %.1f, "
                "poll %.1f / %.1f;\n      the biggest part of the steps over 16 ms: colours %d, "
                "reports %d, poll %d\n",
                sum[0] / counted, most[0], sum[1] / counted, most[1], sum[2] / counted, most[2],
                longest[0], longest[1], longest[2]);
        // Each gap over 1.5 ticks, taken apart: the wake of the sleep before
        // the late frame (how late it woke against what it asked) and the
        // time from that wake to the frame's first report, beside the same
        // for the frame before; and the bare tick's longest gap around it.
        {
            auto wakeBefore = [&](double at) -> int {
                int found = -1;
                for (size_t i = 0; i < g_watch.asked.size(); ++i) {
                    if (g_watch.began[i] + g_watch.took[i] > at) break;
                    found = int(i);
                }
                return found;
            };
            int shown = 0;
            for (size_t i = 1; i < f.frameFirst.size() && shown < 12; ++i) {
                const double gap = f.frameFirst[i] - f.frameFirst[i - 1];
                if (gap <= 24.0) continue;
                ++shown;
                const int now = wakeBefore(f.frameFirst[i]),
                          before = wakeBefore(f.frameFirst[i - 1]);
                auto parts = [&](int s, double first, double& late, double& asked,
                                 double& toFirst) {
                    late = asked = toFirst = -1;
                    if (s < 0) return;
                    asked = g_watch.asked[size_t(s)];
                    late = g_watch.took[size_t(s)] - asked;
                    toFirst = first - (g_watch.began[size_t(s)] + g_watch.took[size_t(s)]);
                };
                double l0, a0, t0, l1, a1, t1;
                parts(before, f.frameFirst[i - 1], l0, a0, t0);
                parts(now, f.frameFirst[i], l1, a1, t1);
                double bareMost = 0;
                for (size_t k = 1; k < bare.wakes.size(); ++k)
                    if (bare.wakes[k] > f.frameFirst[i - 1] - 40 &&
                        bare.wakes[k] < f.frameFirst[i] + 40)
                        bareMost = std::max(bareMost, bare.wakes[k] - bare.wakes[k - 1]);
                std::printf(
                    "  gap %.1f ms: before: sleep %.0f woke %.1f late, %.1f to its report; "
                    "late frame: sleep %.0f woke %.1f late, %.1f to its report; sleeps between %d; "
                    "bare tick's longest gap around %.1f\n",
                    gap, a0, l0, t0, a1, l1, t1, now - before, bareMost);
            }
        }
        // Figures that do not depend on how loaded the host is: CPU time a
        // tick, paints, pixels.
        double stepCpu = 0;
        for (size_t i = 1; i < g_watch.asked.size(); ++i)
            stepCpu += g_watch.cpuBegan[i] - g_watch.cpuEnded[i - 1];
        const size_t steps = g_watch.asked.size() > 1 ? g_watch.asked.size() - 1 : 0;
        const double ticks = f.seconds * 1000.0 / 16.0;
        std::printf(
            "  CPU ms a tick:      worker %.3f (a step: %.3f over %zu steps), window "
            "thread %.3f (%.3f a paint)\n",
            ticks > 0 ? f.workerCpuMs / ticks : 0.0, steps ? stepCpu / steps : 0.0, steps,
            ticks > 0 ? f.uiCpuMs / ticks : 0.0, f.paints ? f.uiCpuMs / double(f.paints) : 0.0);
        std::printf("  paints a second:    %7.1f; background pixels copied a paint: %.0f\n",
                    f.seconds > 0 ? double(f.paints) / f.seconds : 0.0,
                    f.paints ? double(f.backgroundPixels) / double(f.paints) : 0.0);
        std::printf("  worker CPU:         %7.2f %% of one core  (goal: under 5 %%)\n",
                    f.workerCpuPercent);
        std::printf(
            "  colour maker CPU:   %7.2f %% of one core (the colours the worker sends; "
            "%.3f ms a tick)\n",
            f.colourMakerCpuPercent, ticks > 0 ? f.colourMakerCpuMs / ticks : 0.0);
        std::printf("  window thread CPU:  %7.2f %% of one core (the page's drawing)\n",
                    f.uiCpuPercent);
        RECT client = {};
        GetClientRect(h.Window(), &client);
        const double windowPixels = double(client.right) * double(client.bottom);
        std::printf("  background copied:  %7.2f M pixels a second (%.1f windows' worth)\n",
                    f.backgroundPixelsPerSecond / 1e6,
                    windowPixels > 0 ? f.backgroundPixelsPerSecond / windowPixels : 0.0);
        h.Stop();
    }
    return 0;
}
