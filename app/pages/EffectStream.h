#pragma once
// EffectStream: the effect page's live stream to the keyboard (Music, Screen
// sync, the GIF effect). In the visualiser mode the visualiser's canvas is
// sampled into the effect panel's colour map (with the light-ring overlay and
// the light bars); off the effect page the panel is stepped and drawn; then
// the panel's key colours go to the keyboard as one frame.
//
// The stream in parts. The worker reads the inputs under the device-state
// lock (TakeInputs) and hands them to the colour maker (Post); the maker
// computes the panel's colours (and, off the effect page, steps and draws its
// picture) on its own thread, without the device-state lock, under the
// panel's own locks: a drawing with layers takes a few hundred milliseconds
// under Wine, and a sampling step may wait for the window's paint. The maker
// then takes the panel's key colours (under its key-item lock) into a
// snapshot; on each tick the worker copies the latest snapshot (ReadColours)
// and sends it as the frame, under the device-state lock again: it never
// waits for a computation or a drawing (it takes no lock of the panel), and
// sends only once the maker has computed colours for the keys and the mode of
// these inputs, when no pick or layout replaced the keys meanwhile.
//
// Threads and locks. The inputs posted last, the inputs of the last
// computation finished and its key colours (the snapshot) are shared by the
// worker and the maker under the effect inputs lock, a leaf: only a swap or a
// copy runs while it is held, and nothing is sent to or waited for on the
// window's thread under it. The flags the window sets and the worker reads
// (streaming, the mode) are atomics. The sample tables are written by the
// window's thread while the worker rests (a model's layout, a profile load)
// and read by the worker under the device-state lock.
#include <windows.h>

#include <atomic>
#include <vector>

#include "CLock.h"
#include "device/ColourTransfer.h"
// The colour maker runs on the program's thread class, which the window's
// worker shares: it has no home outside mainwnd/ yet.
#include "services/ThreadBasic.h"
#include "pages/EffectSampling.h"
#include "services/audio/AudioSinks.h"

namespace WEXA {
class NimbrelEffect;
}  // namespace WEXA
class PageHost;
class Visualizer;
class EffectStream;

// What one step of the stream is computed for, read by the worker under the
// device-state lock.
struct EffectStepInputs
{
    bool run = false;
    int rows = 0, columns = 0;
    int deviceType = 0;
    int mode = 0;
    bool stepPanel = false;  // off the effect page: the maker steps the panel
    int rowY[kEffectGridRows] = {};
    int columnX[kEffectGridColumns] = {};
    unsigned layoutSerial = 0;
};

// The effect stream's colour maker: a thread of its own that computes the
// effect panel's key colours whenever the worker asks, so that the worker's
// send on its 16 ms tick never waits for a colour computation. It waits for
// Wake() between computations.
class EffectColourMaker : public CThreadBasic
{
public:
    explicit EffectColourMaker(EffectStream& stream) : m_stream(stream) {}
    void Run() override;
    DWORD IdleWaitMs() override { return INFINITE; }

private:
    EffectStream& m_stream;
};

// The audio capture's consumer of the effect panel (music light layers): it
// forwards the capture thread's calls to the panel, which copies the values
// under its own audio lock (a leaf) and asks for no repaint. The panel pointer
// is an atomic so that the window can hand the panel over while the capture
// runs; the capture stops before the window deletes its widgets.
class EffectAudioConsumer : public IAudioEffectSink
{
public:
    void Attach(WEXA::NimbrelEffect* panel) { m_panel.store(panel); }
    WEXA::NimbrelEffect* Panel() const { return m_panel.load(); }

    void SetExternalAudioData(float volume, float peak, float average, int amplitudePercent,
                              float rms) override;
    void SetFFTSpectrum(const float* bands32, const float* bands64) override;
    void SetBeatData(bool beat, float strength, float tempo, float bass, float mid,
                     float high) override;

private:
    std::atomic<WEXA::NimbrelEffect*> m_panel{nullptr};
};

class EffectStream
{
public:
    // `mode` is the effect page's mode and `musicForeMode` the music page's
    // foreground scheme (22: the light-ring overlay); both outlive the stream.
    EffectStream(PageHost& host, Visualizer& visualizer, const std::atomic<int>& mode,
                 const std::atomic<int>& musicForeMode);
    EffectStream(const EffectStream&) = delete;
    EffectStream& operator=(const EffectStream&) = delete;

    // ---- the window's thread ----
    // The stream runs while the effect page is shown (or the page left with a
    // keyboard streaming); the window sets it, the worker reads it.
    void SetStreaming(bool on) { m_streaming = on ? 1 : 0; }
    bool Streaming() const { return m_streaming.load() != 0; }
    // The canvas rows and columns the maker samples, from the key grid.
    void ComputeSamples(int gridRows, int gridColumns);
    // The effect panel hears the audio capture: the sink the capture is given
    // (null without a panel).
    IAudioEffectSink* AttachAudio(WEXA::NimbrelEffect* panel);
    // Ends the colour maker (after the worker); on the window's thread the
    // calls the maker sends to it are let in meanwhile.
    void StopMaker();

    // ---- the worker ----
    // The inputs of this step (run false: no stream, no panel or no key grid),
    // under the device-state lock; the key grid, the keyboard, the page and the
    // layout serial are the window's, handed in.
    EffectStepInputs TakeInputs(int gridRows, int gridColumns, int deviceType, bool stepPanel,
                                unsigned layoutSerial) const;
    // Hands the inputs to the colour maker (started on first use); inputs that
    // do not run end what it made. The worker wakes the maker (Wake) after the
    // tick's frame, so that the frame's first report waits for no call to the
    // system: the frame carries the snapshot the maker finished since the last
    // tick's wake.
    void Post(const EffectStepInputs& inputs);
    void Wake();
    // Copies the maker's latest snapshot of the key colours into Items();
    // false while the maker has made none for these inputs' keys and mode.
    bool ReadColours(const EffectStepInputs& inputs);
    // The frame's key colours as ReadColours copied them (the worker's).
    const std::vector<KeyColour>& Items() const { return m_items; }

    // ---- the colour maker ----
    // Computes the colours for the inputs posted last.
    void MakeColours();

    // ---- tests ----
    // Called on the thread that computed the colours, after each computation.
    typedef void (*ColourObserverFn)(void* context);
    void SetColourObserver(ColourObserverFn observer, void* context)
    {
        m_colourObserverContext = context;
        m_colourObserver = observer;
    }
    DWORD MakerThreadId() const { return m_maker.GetThreadId(); }
    const int (&RowY() const)[kEffectGridRows] { return m_rowY; }
    const int (&ColumnX() const)[kEffectGridColumns] { return m_columnX; }

private:
    WEXA::NimbrelEffect* Panel() const;
    void ComputeColours(const EffectStepInputs& inputs);

    PageHost& m_host;
    Visualizer& m_visualizer;
    const std::atomic<int>& m_mode;
    const std::atomic<int>& m_musicForeMode;
    std::atomic<int> m_streaming{0};
    // Canvas row per key-grid row and canvas column per key-grid column.
    int m_rowY[kEffectGridRows] = {};
    int m_columnX[kEffectGridColumns] = {};
    // The buffers, sized once: the canvas copy and the key colours being
    // taken (the maker's), and the key items (the worker's).
    std::vector<COLORREF> m_canvas;
    std::vector<KeyColour> m_making;
    std::vector<KeyColour> m_items;
    // The colour maker and what it shares with the worker, under the effect
    // inputs lock (a leaf): the inputs posted last, the inputs of the last
    // computation finished (run false: none since the stream began) and its
    // key colours (the snapshot, swapped in by the maker and copied by the
    // worker under the lock).
    EffectColourMaker m_maker{*this};
    CCriticalLock m_inputsLock;
    EffectStepInputs m_posted;
    EffectStepInputs m_made;
    std::vector<KeyColour> m_snapshot;
    std::atomic<ColourObserverFn> m_colourObserver{nullptr};
    std::atomic<void*> m_colourObserverContext{nullptr};
    EffectAudioConsumer m_audio;
};
