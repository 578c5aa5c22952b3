// Prints how the effect stream holds the worker's 16 ms tick end to end: the
// audio capture (a tone played into the default playback device when a sound
// server is there), the visualiser, the effect panel, the worker's sampling
// and the frames sent to a simulated keyboard that takes 1 ms per report.
// Figures: frames per second, ticks skipped (a gap between two frames above
// 1.5 ticks counts the ticks it spans), the longest gap, and the worker
// thread's CPU time as a share of one core; the worker's longest step; each
// step's time to its frame's first report taken apart (the program's own
// work, the transport's reads, the keyboard's pace for that report); the
// colour maker's longest computation and the frames it was not ready for; and
// each gap over 1.5 ticks with its cause (a late wake, a step before that ran
// past the tick, or the part of the lead that grew), beside the bare tick's
// longest gap around it. Goals: 60 frames per second or more with no tick
// skipped, under 5 % of a core. Never fails on a figure.
// The colours are computed on the effect colour maker's thread: its CPU is
// printed beside the worker's. Beside them, figures a loaded host does not
// change: the CPU time of a tick (the worker's step, the window thread's
// paint), paints a second and the background pixels a paint copies; and a
// bare thread keeping the same 16 ms schedule in the same run, whose skipped
// ticks are the host's alone.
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
#include "device/DeviceCommands.h"

namespace {

// The worker's clock and sleeps, watched: how long each sleep asked for and
// took, and when it began (a step runs from the end of one sleep to the start
// of the next). Nothing that calls the system is timed inside the step: the
// worker's CPU is read once for the whole run.
struct StepWatch
{
    StepWatch()
    {
        asked.reserve(kMost);
        took.reserve(kMost);
        began.reserve(kMost);
    }
    static const size_t kMost = 100000;
    double Now() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return double(now.QuadPart) * 1000.0 / frequency;
    }
    double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    std::vector<double> asked, took, began;
};
StepWatch g_watch;

uint64_t WatchClock(void*)
{
    return uint64_t(g_watch.Now() * 1000.0);  // microseconds
}

void WatchSleep(void*, DWORD milliseconds)
{
    const double t0 = g_watch.Now();
    ::Sleep(milliseconds);
    if (g_watch.asked.size() < StepWatch::kMost) {
        g_watch.asked.push_back(milliseconds);
        g_watch.took.push_back(g_watch.Now() - t0);
        g_watch.began.push_back(t0);
    }
}

// The bare tick of the same run: a thread that does nothing but keep the
// same 16 ms schedule (an absolute deadline, the system timer at 1 ms),
// beside the program. What it misses is the host's doing, not the stream's.
// With `reports` set it also makes the worker's other sleeps: after each wake
// one 1 ms sleep per report of a frame, as the simulated keyboard's pace
// makes the worker wait in each write, and its tick is taken at the end of
// the first of them, where the frame's first report would reach the
// keyboard. A late wake in any of those sleeps delays the stream's frame as
// much, so its skipped ticks are the host's share of the stream's.
struct BareTick
{
    explicit BareTick(int reportSleeps = 0) : reports(reportSleeps) {}
    const int reports;
    std::atomic<int> running{1};
    std::vector<double> wakes;
    HANDLE thread = nullptr;
    static DWORD WINAPI Loop(void* self)
    {
        auto* bare = static_cast<BareTick*>(self);
        timeBeginPeriod(1);
        double due = g_watch.Now();
        while (bare->running.load()) {
            if (bare->reports == 0) bare->wakes.push_back(g_watch.Now());
            for (int r = 0; r < bare->reports; ++r) {
                ::Sleep(1);
                if (r == 0) bare->wakes.push_back(g_watch.Now());
            }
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
    // Ticks skipped (a gap above 1.5 ticks counts the ticks it spans) and the
    // longest gap.
    void Figures(int& skipped, double& longest) const
    {
        skipped = 0;
        longest = 0;
        for (size_t i = 1; i < wakes.size(); ++i) {
            const double gap = wakes[i] - wakes[i - 1];
            longest = std::max(longest, gap);
            if (gap > 24.0) skipped += int(gap / 16.0 + 0.5) - 1;
        }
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

        // How many reports a frame takes, from a second of the stream.
        int reportsPerFrame = 0;
        {
            h.Pump(1000);
            int reports = 0, frames = 0;
            for (const sim::Request& request : bus.TakeLog(port).writes) {
                if (request.Command() != DeviceCommand::kEffectFrame) continue;
                ++reports;
                if (request.Offset() == 0) ++frames;
            }
            if (frames) reportsPerFrame = (reports + frames / 2) / frames;
        }
        dlg.SetClock(WatchClock, WatchSleep, nullptr);
        BareTick bare, bareWithSleeps(reportsPerFrame);
        bare.Start();
        if (reportsPerFrame) bareWithSleeps.Start();
        const bench::StreamFigures f = bench::MeasureEffectStream(h, bus, port, seconds);
        bare.Stop();
        bareWithSleeps.Stop();
        std::printf("effect stream, effect mode %d, %d s, keyboard at 1 ms per report%s\n", mode,
                    seconds, playing ? ", 440 Hz tone playing" : ", no sound server (silence)");
        std::printf("  frames per second:  %7.2f  (goal: 60 or more)\n", f.framesPerSecond);
        std::printf("  ticks skipped:      %7d  (goal: 0); longest gap %.1f ms\n", f.ticksSkipped,
                    f.longestGapMs);
        {
            int bareSkipped = 0;
            double bareLongest = 0;
            bare.Figures(bareSkipped, bareLongest);
            std::printf("  bare 16 ms tick beside it: %d ticks skipped; longest gap %.1f ms\n",
                        bareSkipped, bareLongest);
            if (reportsPerFrame) {
                bareWithSleeps.Figures(bareSkipped, bareLongest);
                std::printf(
                    "  bare tick with the worker's sleeps (a 1 ms sleep for each of a frame's %d "
                    "reports): %d ticks skipped; longest gap %.1f ms\n",
                    reportsPerFrame, bareSkipped, bareLongest);
            }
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
        // Each step of the worker runs from the end of one sleep (its wake)
        // to the start of the next; its frame's first report reaches the
        // keyboard after the program's own work (locks, inputs, the frame
        // built), the transport's reads before it (the drain) and the
        // keyboard's pace for that report.
        const size_t sleeps = g_watch.asked.size();
        auto wakeAt = [&](size_t s) { return g_watch.began[s] + g_watch.took[s]; };
        // The sleep whose wake began the step that sent the frame handed at `at`.
        auto sleepBefore = [&](double at) -> int {
            auto it = std::upper_bound(g_watch.began.begin(), g_watch.began.end(), at);
            int s = int(it - g_watch.began.begin()) - 1;
            return s >= 0 && wakeAt(size_t(s)) <= at ? s : -1;
        };
        auto readsBetween = [&](double from, double to) {
            double waited = 0;
            for (size_t r = 0; r < f.readCalled.size(); ++r)
                if (f.readCalled[r] >= from && f.readCalled[r] < to)
                    waited += std::max(0.0, std::min(f.readReturned[r], to) - f.readCalled[r]);
            return waited;
        };
        struct Lead
        {
            int sleep = -1;
            double program = 0, reads = 0, pace = 0, total = 0;
        };
        std::vector<Lead> leads(f.frameFirst.size());
        for (size_t i = 0; i < f.frameFirst.size() && i < f.frameHanded.size(); ++i) {
            Lead& lead = leads[i];
            lead.sleep = sleepBefore(f.frameHanded[i]);
            if (lead.sleep < 0) continue;
            const double wake = wakeAt(size_t(lead.sleep));
            lead.reads = readsBetween(wake, f.frameHanded[i]);
            lead.program = f.frameHanded[i] - wake - lead.reads;
            lead.pace = f.frameFirst[i] - f.frameHanded[i];
            lead.total = f.frameFirst[i] - wake;
        }
        double lateMost = 0, stepMost = 0;
        int late = 0, longSteps = 0;
        for (size_t i = 0; i < sleeps; ++i) {
            const double over = g_watch.took[i] - g_watch.asked[i];
            lateMost = std::max(lateMost, over);
            if (over > 8) ++late;
            if (i == 0) continue;
            const double step = g_watch.began[i] - wakeAt(i - 1);
            stepMost = std::max(stepMost, step);
            if (step > 16) ++longSteps;
        }
        std::printf("  sleeps woken over 8 ms late: %d, the latest by %.1f ms\n", late, lateMost);
        std::printf("  the worker's step (wake to next sleep): longest %.1f ms; over 16 ms: %d\n",
                    stepMost, longSteps);
        {
            // Mean / longest of each part: up to the first report (program,
            // reads, pace), the frame's reports, and the rest of the step
            // (the maker woken, the notification poll).
            double most[5] = {}, sum[5] = {};
            int counted = 0;
            for (size_t i = 0; i < leads.size(); ++i) {
                const Lead& lead = leads[i];
                if (lead.sleep < 0 || size_t(lead.sleep) + 1 >= sleeps) continue;
                const double rest = g_watch.began[size_t(lead.sleep) + 1] - f.frameLast[i];
                const double part[5] = {lead.program, lead.reads, lead.pace,
                                        f.frameLast[i] - f.frameFirst[i], rest};
                for (int k = 0; k < 5; ++k) {
                    most[k] = std::max(most[k], part[k]);
                    sum[k] += part[k];
                }
                ++counted;
            }
            if (counted)
                std::printf(
                    "  a step's parts (mean / longest ms): to the first report: program %.2f / "
                    "%.1f, reads %.2f / %.1f, the report's pace %.2f / %.1f;\n      the frame's "
                    "reports %.1f / %.1f; after them %.2f / %.1f\n",
                    sum[0] / counted, most[0], sum[1] / counted, most[1], sum[2] / counted, most[2],
                    sum[3] / counted, most[3], sum[4] / counted, most[4]);
        }
        {
            // The colour maker is woken once a frame is out; its colours go
            // with the next frame, or, not ready by then, the frame repeats
            // the colours before.
            double readyMost = 0, cpuMost = 0;
            size_t frame = 0;
            for (size_t k = 0; k < f.coloursReady.size(); ++k) {
                while (frame + 1 < f.frameLast.size() && f.frameLast[frame + 1] < f.coloursReady[k])
                    ++frame;
                if (frame < f.frameLast.size() && f.frameLast[frame] < f.coloursReady[k])
                    readyMost = std::max(readyMost, f.coloursReady[k] - f.frameLast[frame]);
                cpuMost = std::max(cpuMost, f.coloursCpuMs[k]);
            }
            int repeated = 0;
            size_t k = 0;
            for (size_t i = 1; i < f.frameHanded.size(); ++i) {
                while (k < f.coloursReady.size() && f.coloursReady[k] < f.frameLast[i - 1]) ++k;
                if (k >= f.coloursReady.size() || f.coloursReady[k] > f.frameHanded[i]) ++repeated;
            }
            std::printf(
                "  colour maker: %zu computations, the longest %.1f ms from the frame's end to "
                "its colours (CPU: longest %.1f ms, counted by the system in whole ticks);\n      "
                "frames sent with the colours before "
                "(the maker not done): %d\n",
                f.coloursReady.size(), readyMost, cpuMost, repeated);
        }
        // Each gap over 1.5 ticks, taken apart: the wake that began the late
        // frame's step (how late against what it asked), the step before it
        // when it ran past the next tick's due time, and the lead from the
        // wake to the first report beside the frame before's. Its cause: the
        // part that grew the most.
        {
            int shown = 0;
            for (size_t i = 1; i < f.frameFirst.size() && shown < 12; ++i) {
                const double gap = f.frameFirst[i] - f.frameFirst[i - 1];
                if (gap <= 24.0) continue;
                ++shown;
                const Lead &now = leads[i], &before = leads[i - 1];
                if (now.sleep < 0 || before.sleep < 0) {
                    std::printf("  gap %.1f ms: no sleep found before it\n", gap);
                    continue;
                }
                const size_t s = size_t(now.sleep);
                const double wakeLate = g_watch.took[s] - g_watch.asked[s];
                // The step before ran past the tick: it began its sleep later
                // than the tick's due time less what that sleep asked.
                const size_t b = size_t(before.sleep);
                const double dueNow =
                    wakeAt(b) - std::max(0.0, g_watch.took[b] - g_watch.asked[b]) + 16.0;
                const double overran = std::max(0.0, g_watch.began[s] + g_watch.asked[s] - dueNow);
                const double parts[5] = {wakeLate, overran, now.program - before.program,
                                         now.reads - before.reads, now.pace - before.pace};
                const char* names[5] = {"the wake was late", "the step before ran long",
                                        "the program's work", "the transport's reads",
                                        "the report's pace"};
                int cause = 0;
                for (int k = 1; k < 5; ++k)
                    if (parts[k] > parts[cause]) cause = k;
                double bareMost = 0;
                for (size_t k = 1; k < bare.wakes.size(); ++k)
                    if (bare.wakes[k] > f.frameFirst[i - 1] - 40 &&
                        bare.wakes[k] < f.frameFirst[i] + 40)
                        bareMost = std::max(bareMost, bare.wakes[k] - bare.wakes[k - 1]);
                std::printf(
                    "  gap %.1f ms: %s. Sleep asked %.0f, woke %.1f late; step before past the "
                    "tick by %.1f;\n      to the first report: program %.1f (before %.1f), "
                    "reads %.1f (%.1f), pace %.1f (%.1f); bare tick's longest gap around %.1f\n",
                    gap, names[cause], g_watch.asked[s], wakeLate, overran, now.program,
                    before.program, now.reads, before.reads, now.pace, before.pace, bareMost);
                if (overran > 0 && size_t(before.sleep) + 1 < sleeps) {
                    const double rest =
                        g_watch.began[size_t(before.sleep) + 1] - f.frameLast[i - 1];
                    std::printf(
                        "      the step before: %.1f to its first report, %.1f its reports, "
                        "%.1f after them\n",
                        before.total, f.frameLast[i - 1] - f.frameFirst[i - 1], rest);
                }
            }
        }
        // Figures that do not depend on how loaded the host is: CPU time a
        // tick, paints, pixels.
        const size_t steps = g_watch.asked.size();
        const double ticks = f.seconds * 1000.0 / 16.0;
        std::printf(
            "  CPU ms a tick:      worker %.3f (a step: %.3f over %zu steps), window "
            "thread %.3f (%.3f a paint)\n",
            ticks > 0 ? f.workerCpuMs / ticks : 0.0, steps ? f.workerCpuMs / double(steps) : 0.0,
            steps, ticks > 0 ? f.uiCpuMs / ticks : 0.0,
            f.paints ? f.uiCpuMs / double(f.paints) : 0.0);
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
