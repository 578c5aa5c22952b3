// The worker's effect frames, byte for byte against the simulated keyboard: in
// the visualiser mode each key carries the canvas pixel of its grid cell, the
// light bars follow the brightness slider, the key items are read under the
// panel's lock (by the colour maker, never by the worker), a key grid the
// colour map cannot hold is sampled within it, and the tick sends a frame
// every 16 ms, however long a colour step, a paint or a held panel lock takes.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "EffectFixture.h"
#include "LockWaiters.h"
#include "MSlider.h"
#include "TonePlayer.h"
#include "NimbrelEffect.h"
#include "PaintObservers.h"
#include "device/ColourTransfer.h"
#include "device/DeviceCommands.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"

namespace effecttest {
namespace {

const int kStreamEffectTab = 3;

using testutil::TonePlayer;

// The stream's own clock, counted: each sleep of the worker ends a tick. The
// clock moves only by the sleeps, so a host that runs the steps slowly gives
// the same ticks as a fast one; the sleeps still take real time, so the
// window's thread paints the panel between them as it does on screen.
struct TickCounter
{
    static constexpr int kTicks = 90;
    testutil::MainWindowHarness* harness = nullptr;
    int port = -1;
    std::atomic<uint64_t> now{0};
    std::atomic<int> ticks{0};
    // Per tick: the sleep the schedule asked for, the frames the keyboard
    // had and the tasks the worker had run by its end.
    std::vector<DWORD> asked;
    std::vector<int> frames, tasks;

    static uint64_t Clock(void* self)
    {
        return static_cast<TickCounter*>(self)->now.load() * 1000;  // in microseconds
    }
    static void Sleep(void* self, DWORD milliseconds)
    {
        auto* t = static_cast<TickCounter*>(self);
        if (t->ticks.load() <= kTicks) {
            int sent = 0;
            for (const sim::Request& request : t->harness->Bus().WritesTo(t->port))
                if (request.Command() == DeviceCommand::kEffectFrame && request.Offset() == 0)
                    ++sent;
            t->asked.push_back(milliseconds);
            t->frames.push_back(sent);
            t->tasks.push_back(int(t->harness->Tasks().size()));
            ++t->ticks;
        }
        t->now += milliseconds;
        ::Sleep(milliseconds);
    }
};

// A colour step that takes several ticks of the stream's clock: the first one
// computed once the clock has counted `from` ticks does not end until the
// worker has slept `ticks` more times (or, if the worker waits for it, after
// a few seconds), as a computation that ran long would.
struct SlowColourStep
{
    TickCounter* counter = nullptr;
    int from = 20;
    int ticks = 5;
    std::atomic<bool> done{false};
    std::atomic<int> ticksDuring{-1};

    static void Observe(void* self)
    {
        auto* slow = static_cast<SlowColourStep*>(self);
        if (slow->done.load() || slow->counter->ticks.load() < slow->from) return;
        const int start = slow->counter->ticks.load();
        const DWORD began = GetTickCount();
        while (slow->counter->ticks.load() < start + slow->ticks && GetTickCount() - began < 5000)
            ::Sleep(1);
        slow->ticksDuring = slow->counter->ticks.load() - start;
        slow->done = true;
    }
};

// One of the panel's locks held by a thread of its own from the tick `from` of
// the stream's clock until the worker has slept `ticks` more times (or, if the
// worker waits for it, for a few seconds), as a long paint or a colour step
// that ran long would hold it.
struct HeldPanelLock
{
    TickCounter* counter = nullptr;
    CCriticalLock* lock = nullptr;
    int from = 20;
    int ticks = 5;
    std::atomic<int> ticksDuring{-1};
    std::thread holder;

    void Start()
    {
        holder = std::thread([this] {
            const DWORD began = GetTickCount();
            while (counter->ticks.load() < from && GetTickCount() - began < 30000) ::Sleep(1);
            CAutoLock hold(*lock);
            const int start = counter->ticks.load();
            const DWORD held = GetTickCount();
            while (counter->ticks.load() < start + ticks && GetTickCount() - held < 5000)
                ::Sleep(1);
            ticksDuring = counter->ticks.load() - start;
        });
    }
    void Join()
    {
        if (holder.joinable()) holder.join();
    }
    ~HeldPanelLock() { Join(); }
};

// Counts the colour maker's ended computations.
struct ColourSteps
{
    std::atomic<int> made{0};
    static void Observe(void* self)
    {
        if (self) ++static_cast<ColourSteps*>(self)->made;
    }
};

// The window's paints (on its own thread).
WEXA::PaintManager* g_paintsOf = nullptr;
int g_paints = 0;
void CountPaint(WEXA::PaintManager* engine, const WEXA::PaintSurfaceView&)
{
    if (engine == g_paintsOf) ++g_paints;
}

class StreamTest : public PageTest
{
protected:
    StreamTest() : PageTest("Kestrova-K87") {}

    WEXA::NimbrelEffect* Panel()
    {
        return Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    }
    bool WaitForFrames(int more, DWORD timeoutMs = 3000)
    {
        const int until = EffectFrames() + more;
        return h.PumpUntil([&] { return EffectFrames() >= until; }, timeoutMs);
    }
    // A frame carries the colours the colour maker finished last, so frames
    // counted after a change may all carry colours made before it (on a
    // loaded machine one computation spans many ticks). Waits until the maker
    // has ended two computations since the call (the one under way may have
    // read the state before the change), then for two frames (the first may
    // have taken its colours before).
    bool WaitForFramesOfNewColours()
    {
        KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().SetColourObserver(
            &ColourSteps::Observe, &steps_);
        const int until = steps_.made.load() + 2;
        return h.PumpUntil([&] { return steps_.made.load() >= until; }, 10000) && WaitForFrames(2);
    }
    // The visualiser draws one still picture of a tone and stops drawing: its
    // render thread is joined, so that no frame of its own, begun before,
    // comes after the picture.
    void StillToneCanvas()
    {
        Visualizer& v = KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser();
        v.SetActive(false);
        v.Stop();
        std::vector<float> wave(Visualizer::kInputSize);
        for (int frame = 0; frame < 12; ++frame) {
            for (size_t i = 0; i < wave.size(); ++i)
                wave[i] = float(20000.0 * std::sin(2.0 * M_PI * 24.0 * double(i) / 512.0));
            v.PushSamples(wave.data(), int(wave.size()));
            v.RenderFrame();
        }
    }
    struct KeyCell
    {
        int keyCode, column, row;
    };
    std::vector<KeyCell> Keys()
    {
        std::vector<KeyCell> keys;
        Panel()->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* item : Panel()->GetKeyItems())
            keys.push_back({int(item->keyCode), item->column, item->row});
        Panel()->LeaveCriSec();
        return keys;
    }
    // Installed as the worker's clock by the tests that count ticks; it
    // lives until the worker has stopped. So does the slow colour step.
    TickCounter ticks_;
    SlowColourStep slow_;
    HeldPanelLock held_;
    ColourSteps steps_;
    // Counts the worker's ticks with a paced keyboard on the visualiser's
    // stream, until the clock has given every tick it records.
    bool CountTicks()
    {
        TickCounter& counter = ticks_;
        counter.harness = &h;
        counter.port = port;
        // The counted clock starts where the worker's own stands, so that the
        // step running now keeps its schedule.
        counter.now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
        Dlg().SetClock(&TickCounter::Clock, &TickCounter::Sleep, &counter);
        return h.PumpUntil([&] { return counter.ticks.load() > TickCounter::kTicks; }, 60000);
    }
    // Each counted tick (the first two may still carry the worker's own
    // clock) is a whole 16 ms after the last on the stream's clock, and sent
    // one frame unless it ran a task; returns the ticks that sent a frame.
    int ExpectAFramePerTick()
    {
        TickCounter& counter = ticks_;
        int framed = 0, tasked = 0;
        for (int tick = 2; tick <= TickCounter::kTicks; ++tick) {
            const int sent = counter.frames[tick] - counter.frames[tick - 1];
            const bool task = counter.tasks[tick] != counter.tasks[tick - 1];
            if (task) ++tasked;
            // A step runs a task or the stream's step, never both.
            EXPECT_EQ(task ? 0 : 1, sent) << "tick " << tick;
            // No step puts the schedule back, and none is skipped.
            EXPECT_EQ(16u, counter.asked[tick]) << "tick " << tick;
            if (sent == 1) ++framed;
        }
        RecordProperty("ticks_with_a_task", tasked);
        EXPECT_GE(framed, TickCounter::kTicks - 4) << "ticks that ran a task: " << tasked;
        return framed;
    }
    // The keyboard answers in real time, each report taking its time, and
    // the effect page streams its mode `modeItem`; fails the test when no
    // frames come.
    void StartPacedStream(int modeItem)
    {
        h.Bus().SetRealTime(true);
        h.Bus().SetReportPace(1);
        OpenTab(kStreamEffectTab);
        ClickTabItem(ids::effect::kModeTab, modeItem);
        ASSERT_TRUE(WaitForFrames(3));
    }
    void EndPacing()
    {
        h.Bus().SetReportPace(0);
        h.Bus().SetRealTime(false);
    }
    // A panel lock held for several ticks (a paint, a colour step) on the
    // paced stream of this mode: the worker goes on ticking, a frame a tick.
    void ExpectAHeldLockDelaysNoFrame(CCriticalLock& lock, int modeItem)
    {
        ASSERT_NO_FATAL_FAILURE(StartPacedStream(modeItem));
        held_.counter = &ticks_;
        held_.lock = &lock;
        held_.Start();
        const bool counted = CountTicks();
        held_.Join();
        EndPacing();
        ASSERT_TRUE(counted) << "the worker's clock gave " << ticks_.ticks.load() << " ticks";
        EXPECT_GE(held_.ticksDuring.load(), held_.ticks)
            << "the worker's tick waited for the panel's lock";
        ExpectAFramePerTick();
    }
    int Led(int keyCode)
    {
        auto it = KeyboardDlgTestAccess::Board(Dlg()).keyMaps.keyCodeToLed.find(keyCode);
        return it == KeyboardDlgTestAccess::Board(Dlg()).keyMaps.keyCodeToLed.end() ? -1
                                                                                    : it->second;
    }
};

TEST_F(StreamTest, VisualiserKeysCarryTheirCanvasPixel)
{
    OpenTab(kStreamEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    ASSERT_EQ(1, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
    StillToneCanvas();
    ASSERT_TRUE(WaitForFramesOfNewColours());
    std::vector<COLORREF> canvas(Visualizer::kPixels);
    KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().CopyFrontCanvas(canvas.data());
    const std::vector<uint8_t> frame = LastEffectFrame();
    const int rows = KeyboardDlgTestAccess::Board(Dlg()).keyGridRows,
              columns = KeyboardDlgTestAccess::Board(Dlg()).keyGridColumns;
    ASSERT_GT(rows, 0);
    ASSERT_GT(columns, 0);
    int checked = 0, lit = 0;
    for (const KeyCell& key : Keys()) {
        // Row 0 and columns 0 and 24 are the light bars' cells.
        if (key.keyCode >= 300 || key.row < 1 || key.row >= rows || key.column < 1 ||
            key.column > 23 || key.column >= columns)
            continue;
        const int led = Led(key.keyCode);
        if (led < 0) continue;
        // R and K of this layout: rows 2 + r x (62 / R) + (62 / R) / 2, columns c x (255 / K).
        const int step = 62 / rows;
        const int y = int(2 + key.row * step + 0.5 * step);
        const int x = key.column * (255 / columns);
        const COLORREF pixel = canvas[size_t(y * Visualizer::kWidth + x)];
        EXPECT_EQ(Rgb565(pixel), LedValue(frame, led))
            << "key " << key.keyCode << " at (" << key.column << ", " << key.row << ")";
        ++checked;
        if (pixel) ++lit;
    }
    EXPECT_GT(checked, 40);
    EXPECT_GT(lit, 0) << "the tone's bars reach no key";
}

TEST_F(StreamTest, KeysFollowAToneThroughTheSoundServer)
{
    if (GetEnvironmentVariableW(L"PULSE_SERVER", nullptr, 0) == 0)
        GTEST_SKIP() << "No sound server in this run: the capture of a played tone is not tested";
    // This host has no loopback: the capture records the sound server's
    // recording device, the monitor of the sink the tone is played into.
    Dlg().SetCaptureSource(KeyboardAudio::CaptureSource::DefaultRecording);
    Dlg().StartCapture();
    OpenTab(kStreamEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    // Keys lit in the frames over a while (the light bars left out), or until
    // more than `until` are.
    auto litKeys = [&](DWORD milliseconds, int until) {
        int most = 0;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds && most <= until) {
            const std::vector<uint8_t> frame = LastEffectFrame();
            int lit = 0;
            for (const KeyCell& key : Keys()) {
                const int led = Led(key.keyCode);
                if (key.keyCode < 300 && key.row >= 1 && led >= 0 && LedValue(frame, led) != 0)
                    ++lit;
            }
            most = std::max(most, lit);
            h.Pump(50);
        }
        return most;
    };
    const int silent = litKeys(800, INT_MAX);
    TonePlayer tone;
    ASSERT_TRUE(tone.Start(440.0, 6.0)) << "cannot play into the sound server";
    const int playing = litKeys(2500, silent);
    tone.Stop();
    RecordProperty("keys_lit_silent", silent);
    RecordProperty("keys_lit_tone", playing);
    EXPECT_GT(playing, silent) << "the tone's bars do not reach the keyboard";
}

TEST_F(StreamTest, LightBarsFollowTheBrightnessSlider)
{
    OpenTab(kStreamEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    // A loud beat lights the bars at full brightness.
    auto* slider = Dlg().CtlAs<WEXA::MSlider>(ids::music::kLightBrightnessSlider);
    auto barsLit = [&] {
        const std::vector<uint8_t> frame = LastEffectFrame();
        int lit = 0;
        for (int code = 300; code <= 340; ++code) {
            const int led = Led(code);
            if (led >= 0 && LedValue(frame, led) != 0) ++lit;
        }
        return lit;
    };
    for (int pass = 0; pass < 40; ++pass) {
        Panel()->SetExternalAudioData(0.9f, 1.0f, 0.5f, 90, 0.8f);
        Panel()->SetBeatData(true, 1.0f, 120.0f, 0.9f, 0.8f, 0.7f);
        h.Pump(16);
    }
    slider->SetProgress(100);
    h.SendControlEvent(ids::music::kLightBrightnessSlider, 2);
    ASSERT_TRUE(WaitForFramesOfNewColours());
    const int litAtFull = barsLit();
    slider->SetProgress(0);
    h.SendControlEvent(ids::music::kLightBrightnessSlider, 2);
    ASSERT_TRUE(WaitForFramesOfNewColours());
    EXPECT_EQ(0, barsLit()) << "slider 198 at 0 leaves the light bars black";
    RecordProperty("bars_lit_at_full", litAtFull);
}

TEST_F(StreamTest, KeyItemsAreReadUnderThePanelsLock)
{
    OpenTab(kStreamEffectTab);
    ClickTabItem(ids::effect::kModeTab, 1);
    ASSERT_TRUE(WaitForFrames(2));
    // While another thread holds the key items, the colour maker waits for
    // them (the only thread that takes them in this mode while the window's
    // thread holds them and paints nothing), so no colours are taken from a
    // map half recoloured; the worker goes on sending the last snapshot.
    Panel()->EnterCriSec();
    const bool makerWaits = testutil::WaitForLockWaiter(*Panel()->m_keyLock.GetSection());
    const int before = EffectFrames();
    const bool framesGoOn = h.PumpUntil([&] { return EffectFrames() >= before + 3; }, 3000);
    Panel()->LeaveCriSec();
    EXPECT_TRUE(makerWaits) << "the colour maker never came to the key items";
    EXPECT_TRUE(framesGoOn) << "the worker waited for the panel's key items";
    EXPECT_TRUE(WaitForFrames(2));
}

TEST_F(StreamTest, GridCountsOutsideTheMapAreSampledWithinIt)
{
    OpenTab(kStreamEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    const struct
    {
        int rows, columns;
        bool frames;
    } cases[] = {{0, 19, false}, {6, 0, false}, {12, 40, true}, {300, 900, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "R=" << c.rows << " K=" << c.columns);
        {
            CAutoLock hold(Dlg().DeviceStateLock());
            KeyboardDlgTestAccess::Board(Dlg()).keyGridRows = c.rows;
            KeyboardDlgTestAccess::Board(Dlg()).keyGridColumns = c.columns;
            Dlg().ComputeSpectrumSamples();
        }
        // The step that read the grid before the change ends (with the frame
        // it sends); every later step reads the new one.
        ASSERT_TRUE(h.WaitForWorkerSteps(1));
        const int before = EffectFrames();
        if (c.frames)
            h.PumpUntil([&] { return EffectFrames() > before; });
        else
            ASSERT_TRUE(h.WaitForWorkerSteps(3));  // three whole steps with this grid
        EXPECT_EQ(c.frames, EffectFrames() > before);
        for (int y : KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().RowY())
            EXPECT_LT(y, 64);
        for (int x : KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().ColumnX())
            EXPECT_LT(x, 256);
    }
}

TEST_F(StreamTest, FramesEveryTickWithAPacedKeyboard)
{
    // The music layers: the preview is painted again on every tick (the
    // visualiser's keys, unchanged in silence, are not).
    ASSERT_NO_FATAL_FAILURE(StartPacedStream(1));
    g_paintsOf = Dlg().GetPaintManager();
    g_paints = 0;
    WEXA::SetPaintSurfaceObserver(&CountPaint);
    // The panel repaints on the window's thread meanwhile, as it does on screen.
    const bool counted = CountTicks();
    WEXA::SetPaintSurfaceObserver(nullptr);
    EndPacing();
    ASSERT_TRUE(counted) << "the worker's clock gave " << ticks_.ticks.load() << " ticks";
    EXPECT_GT(g_paints, 10) << "the window was not repainted while the stream ran";
    ExpectAFramePerTick();
}

TEST_F(StreamTest, ASlowColourStepDelaysNoFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartPacedStream(0));
    slow_.counter = &ticks_;
    KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().SetColourObserver(
        &SlowColourStep::Observe, &slow_);
    const bool counted = CountTicks();
    KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().SetColourObserver(nullptr, nullptr);
    EndPacing();
    ASSERT_TRUE(counted) << "the worker's clock gave " << ticks_.ticks.load() << " ticks";
    ASSERT_TRUE(slow_.done.load()) << "no colour step was computed after tick " << slow_.from;
    // The worker went on ticking, a frame a tick, while the colours took
    // their time.
    EXPECT_GE(slow_.ticksDuring.load(), slow_.ticks)
        << "the worker's tick waited for the colour step";
    ExpectAFramePerTick();
}

// A held key-item lock (the visualiser's sampling, a paint of the keys) or
// paint lock (a drawing with layers) delays no frame.
TEST_F(StreamTest, AHeldKeyItemLockDelaysNoFrame)
{
    ExpectAHeldLockDelaysNoFrame(Panel()->m_keyLock, 1);
}

TEST_F(StreamTest, AHeldPaintLockDelaysNoFrame)
{
    ExpectAHeldLockDelaysNoFrame(Panel()->m_paintLock, 0);
}

}  // namespace
}  // namespace effecttest
