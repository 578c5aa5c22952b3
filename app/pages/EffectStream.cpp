// The effect stream: the worker's inputs, the colour maker's computation and
// the snapshot the worker sends (see EffectStream.h for the threads and locks).
#include "pages/EffectStream.h"

#include <algorithm>
#include <iterator>

#include "MSlider.h"
#include "NimbrelEffect.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"
#include "services/audio/Visualizer.h"

using WEXA::KEYITEM_INFO;
using WEXA::NimbrelEffect;

void EffectAudioConsumer::SetExternalAudioData(float volume, float peak, float average,
                                               int amplitudePercent, float rms)
{
    if (NimbrelEffect* panel = m_panel.load())
        panel->SetExternalAudioData(volume, peak, average, amplitudePercent, rms);
}

void EffectAudioConsumer::SetFFTSpectrum(const float* bands32, const float* bands64)
{
    if (NimbrelEffect* panel = m_panel.load()) panel->SetFFTSpectrum(bands32, bands64);
}

void EffectAudioConsumer::SetBeatData(bool beat, float strength, float tempo, float bass, float mid,
                                      float high)
{
    if (NimbrelEffect* panel = m_panel.load())
        panel->SetBeatData(beat, strength, tempo, bass, mid, high);
}

void EffectColourMaker::Run()
{
    m_stream.MakeColours();
}

EffectStream::EffectStream(PageHost& host, Visualizer& visualizer, const std::atomic<int>& mode,
                           const std::atomic<int>& musicForeMode)
    : m_host(host),
      m_visualizer(visualizer),
      m_mode(mode),
      m_musicForeMode(musicForeMode)
{}

NimbrelEffect* EffectStream::Panel() const
{
    return static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview));
}

void EffectStream::ComputeSamples(int gridRows, int gridColumns)
{
    ::ComputeSpectrumSamples(gridRows, gridColumns, m_rowY, m_columnX);
}

IAudioEffectSink* EffectStream::AttachAudio(NimbrelEffect* panel)
{
    m_audio.Attach(panel);
    return panel ? &m_audio : nullptr;
}

EffectStepInputs EffectStream::TakeInputs(int gridRows, int gridColumns, int deviceType,
                                          bool stepPanel, unsigned layoutSerial) const
{
    EffectStepInputs inputs;
    if (!Panel() || gridRows <= 0 || gridColumns <= 0 || !m_streaming) return inputs;
    inputs.run = true;
    // Layout files may describe more rows or columns than the sample tables and
    // the colour map hold.
    inputs.rows = ClampGridRows(gridRows);
    inputs.columns = ClampGridColumns(gridColumns);
    inputs.deviceType = deviceType;
    inputs.mode = m_mode;
    inputs.stepPanel = stepPanel;
    std::copy(std::begin(m_rowY), std::end(m_rowY), inputs.rowY);
    std::copy(std::begin(m_columnX), std::end(m_columnX), inputs.columnX);
    inputs.layoutSerial = layoutSerial;
    return inputs;
}

namespace {

// Colours computed for `made` serve inputs of the same keys and mode.
bool SameKeysAndMode(const EffectStepInputs& made, const EffectStepInputs& inputs)
{
    return made.run && inputs.run && made.deviceType == inputs.deviceType &&
           made.layoutSerial == inputs.layoutSerial && made.mode == inputs.mode &&
           made.stepPanel == inputs.stepPanel && made.rows == inputs.rows &&
           made.columns == inputs.columns;
}

}  // namespace

void EffectStream::Post(const EffectStepInputs& inputs)
{
    {
        CAutoLock hold(m_inputsLock);
        m_posted = inputs;
        if (!inputs.run) m_made = EffectStepInputs();
    }
    if (!inputs.run) return;
    // The worker alone starts it; it is stopped once the worker has ended.
    // It is woken once the tick's frame is out (Wake): a wake is a call to the
    // system that may wait, and the frame waits for nothing.
    if (!m_maker.IsRunning()) m_maker.Start(16, 1);
}

void EffectStream::Wake()
{
    m_maker.Wake();
}

void EffectStream::MakeColours()
{
    EffectStepInputs inputs;
    {
        CAutoLock hold(m_inputsLock);
        inputs = m_posted;
    }
    if (!inputs.run) return;
    // On the effect page, in the modes other than the visualiser's, the
    // window's tick steps the panel: there is nothing to compute, only the
    // key colours to take.
    if (inputs.mode == 1 || inputs.stepPanel) ComputeColours(inputs);
    NimbrelEffect* panel = Panel();
    if (!panel) return;
    // The key records stay the panel's: they are read under its key-item lock,
    // so that no other thread clears or recolours them meanwhile; the maker
    // alone waits for it.
    m_making.clear();
    panel->EnterCriSec();
    for (const KEYITEM_INFO* item : panel->GetKeyItems())
        m_making.push_back({int(item->keyCode), item->color});
    panel->LeaveCriSec();
    {
        CAutoLock hold(m_inputsLock);
        // A stream that ended, or changed its keys or mode, meanwhile keeps
        // nothing of this computation.
        if (SameKeysAndMode(m_posted, inputs)) {
            m_made = inputs;
            m_snapshot.swap(m_making);
        }
    }
    if (ColourObserverFn observer = m_colourObserver.load())
        observer(m_colourObserverContext.load());
}

void EffectStream::ComputeColours(const EffectStepInputs& inputs)
{
    NimbrelEffect* panel = Panel();
    if (!panel) return;
    const int rows = inputs.rows;
    const int columns = inputs.columns;

    if (inputs.mode == 1) {
        const bool rings = m_musicForeMode == 22;
        if (m_canvas.size() != size_t(Visualizer::kPixels))
            m_canvas.assign(size_t(Visualizer::kPixels), 0);
        COLORREF* canvas = m_canvas.data();
        if (rings)
            m_visualizer.CopyBackgroundLayer(canvas);
        else
            m_visualizer.CopyFrontCanvas(canvas);
        DWORD matrix[7 * 19] = {};
        if (rings) panel->GetMatrixLightsColors(matrix, 7, 19, true, 0x0000FF);
        auto* brightness =
            static_cast<WEXA::MSlider*>(m_host.Control(ids::music::kLightBrightnessSlider));
        const int scale = LightBarScale(brightness ? brightness->GetProgress() : 100);
        DWORD side[32] = {};
        DWORD top[32] = {};
        if (inputs.deviceType == 101) {
            panel->GetSideLightsColors(side, 10, true, 0x0000FF);
            panel->GetTopLightsColors(top, 24, true, 0x0000FF);
        } else if (inputs.deviceType == 102) {
            panel->GetTopLightsColors(top, 27, true, 0x0000FF);
        }

        // The whole map is written under the key-item lock: the worker's read
        // of the key colours finds one frame, never part of the next.
        panel->EnterCriSec();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                panel->SetColorMap(c, r,
                                   canvas[inputs.rowY[r] * Visualizer::kWidth + inputs.columnX[c]]);
        if (rings) {
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 19; ++c)
                    if (matrix[r * 19 + c] > 1) panel->SetColorMap(c, r, matrix[r * 19 + c]);
        }
        if (inputs.deviceType == 101) {
            for (int r = 0; r <= 10; ++r) {
                panel->SetColorMap(0, r, 0);
                panel->SetColorMap(24, r, 0);
            }
            for (int c = 1; c <= 24; ++c) panel->SetColorMap(c, 0, 0);
            for (int c = 1; c <= 24; ++c) panel->SetColorMap(c, 0, ScaleColour(top[c - 1], scale));
            for (int r = 0; r <= 10; ++r) {
                const COLORREF colour = ScaleColour(side[r], scale);
                panel->SetColorMap(0, r, colour);
                panel->SetColorMap(24, r, colour);
            }
        } else if (inputs.deviceType == 102) {
            for (int c = 0; c < 27; ++c) panel->SetColorMap(c, 7, ScaleColour(top[c], scale));
        }
        panel->LeaveCriSec();
        // Only the keys whose colour changed are painted again.
        panel->RepaintChangedKeys();
    }

    if (inputs.stepPanel) {
        panel->OnTimer();
        panel->DrawHideControl();
    }
}

bool EffectStream::ReadColours(const EffectStepInputs& inputs)
{
    m_items.clear();
    // The latest snapshot the maker finished, copied (the buffers keep their
    // capacity): no lock of the panel is taken, so no drawing delays a frame.
    CAutoLock hold(m_inputsLock);
    if (!SameKeysAndMode(m_made, inputs)) return false;
    m_items.assign(m_snapshot.begin(), m_snapshot.end());
    return true;
}

void EffectStream::StopMaker()
{
    m_maker.Stop(0);
    HWND window = m_host.Window();
    if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        // A drawing on the maker may send to this thread: its messages are
        // let in while we wait.
        while (!m_maker.Join(0)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        return;
    }
    m_maker.Stop(INFINITE);
}
