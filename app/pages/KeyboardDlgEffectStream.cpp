// KeyboardDlg: the effect stream. In the visualiser mode the visualiser's
// canvas is sampled into the effect panel's colour map (with the light-ring
// overlay and the light bars); off the effect page the panel is stepped and
// drawn; then the panel's key colours go to the keyboard as one frame.
//
// The colours are computed on the colour maker's thread, without the
// device-state lock, under the panel's and the visualiser's own locks, so
// that neither the window's handlers nor the worker's tick wait for a
// drawing. The maker then reads the panel's key colours (under its key-item
// lock) into a finished snapshot and swaps it in under the effect inputs
// lock; the worker copies the latest snapshot on each tick and sends it: it
// never takes a lock of the panel. Only the inputs and the frame's transfer
// need the device-state lock.
#include <algorithm>
#include <iterator>

#include "MSlider.h"
#include "NimbrelEffect.h"
#include "pages/EffectSampling.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/MusicIds.h"

using WEXA::KEYITEM_INFO;
using WEXA::NimbrelEffect;

KeyboardDlg::EffectStepInputs KeyboardDlg::TakeEffectStepInputs()
{
    EffectStepInputs inputs;
    if (!CtlAs<NimbrelEffect>(ids::main::kEffectPreview) || m_keyGridRows <= 0 ||
        m_keyGridColumns <= 0 || !m_effectStreaming)
        return inputs;
    inputs.run = true;
    // Layout files may describe more rows or columns than the sample tables and
    // the colour map hold.
    inputs.rows = ClampGridRows(m_keyGridRows);
    inputs.columns = ClampGridColumns(m_keyGridColumns);
    inputs.deviceType = m_deviceType;
    inputs.mode = m_effectMode;
    inputs.stepPanel = m_currentPage != 2;
    std::copy(std::begin(m_spectrumRowY), std::end(m_spectrumRowY), inputs.rowY);
    std::copy(std::begin(m_spectrumColumnX), std::end(m_spectrumColumnX), inputs.columnX);
    inputs.layoutSerial = m_layoutSerial.load();
    return inputs;
}

void EffectColourMaker::Run()
{
    m_dlg.MakeEffectColours();
}

namespace {

// Colours computed for `made` serve inputs of the same keys and mode.
bool SameKeysAndMode(const KeyboardDlg::EffectStepInputs& made,
                     const KeyboardDlg::EffectStepInputs& inputs)
{
    return made.run && inputs.run && made.deviceType == inputs.deviceType &&
           made.layoutSerial == inputs.layoutSerial && made.mode == inputs.mode &&
           made.stepPanel == inputs.stepPanel && made.rows == inputs.rows &&
           made.columns == inputs.columns;
}

}  // namespace

void KeyboardDlg::PostEffectInputs(const EffectStepInputs& inputs)
{
    {
        CAutoLock hold(m_effectInputsLock);
        m_effectPosted = inputs;
        if (!inputs.run) m_effectMade = EffectStepInputs();
    }
    if (!inputs.run) return;
    // The worker alone starts it; it is stopped once the worker has ended.
    // It is woken once the tick's frame is out (WakeEffectMaker): a wake is a
    // call to the system that may wait, and the frame waits for nothing.
    if (!m_effectMaker.IsRunning()) m_effectMaker.Start(16, 1);
}

void KeyboardDlg::WakeEffectMaker()
{
    m_effectMaker.Wake();
}

void KeyboardDlg::MakeEffectColours()
{
    EffectStepInputs inputs;
    {
        CAutoLock hold(m_effectInputsLock);
        inputs = m_effectPosted;
    }
    if (!inputs.run) return;
    // On the effect page, in the modes other than the visualiser's, the
    // window's tick steps the panel: there is nothing to compute, only the
    // key colours to take.
    if (inputs.mode == 1 || inputs.stepPanel) ComputeEffectColours(inputs);
    NimbrelEffect* panel = CtlAs<NimbrelEffect>(ids::main::kEffectPreview);
    if (!panel) return;
    // The key records stay the panel's: they are read under its key-item lock,
    // so that no other thread clears or recolours them meanwhile; the maker
    // alone waits for it.
    m_effectMaking.clear();
    panel->EnterCriSec();
    for (const KEYITEM_INFO* item : panel->GetKeyItems())
        m_effectMaking.push_back({int(item->keyCode), item->color});
    panel->LeaveCriSec();
    {
        CAutoLock hold(m_effectInputsLock);
        // A stream that ended, or changed its keys or mode, meanwhile keeps
        // nothing of this computation.
        if (SameKeysAndMode(m_effectPosted, inputs)) {
            m_effectMade = inputs;
            m_effectSnapshot.swap(m_effectMaking);
        }
    }
    if (EffectColourObserverFn observer = m_effectColourObserver.load())
        observer(m_effectColourObserverContext.load());
}

void KeyboardDlg::ComputeEffectColours(const EffectStepInputs& inputs)
{
    NimbrelEffect* panel = CtlAs<NimbrelEffect>(ids::main::kEffectPreview);
    if (!panel) return;
    const int rows = inputs.rows;
    const int columns = inputs.columns;

    if (inputs.mode == 1) {
        const bool rings = m_musicForeMode == 22;
        if (m_effectCanvas.size() != size_t(Visualizer::kPixels))
            m_effectCanvas.assign(size_t(Visualizer::kPixels), 0);
        COLORREF* canvas = m_effectCanvas.data();
        if (rings)
            m_visualizer.CopyBackgroundLayer(canvas);
        else
            m_visualizer.CopyFrontCanvas(canvas);
        DWORD matrix[7 * 19] = {};
        if (rings) panel->GetMatrixLightsColors(matrix, 7, 19, true, 0x0000FF);
        auto* brightness = CtlAs<WEXA::MSlider>(ids::music::kLightBrightnessSlider);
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

bool KeyboardDlg::ReadEffectColours(const EffectStepInputs& inputs)
{
    m_effectItems.clear();
    // The latest snapshot the maker finished, copied (the buffers keep their
    // capacity): no lock of the panel is taken, so no drawing delays a frame.
    CAutoLock hold(m_effectInputsLock);
    if (!SameKeysAndMode(m_effectMade, inputs)) return false;
    m_effectItems.assign(m_effectSnapshot.begin(), m_effectSnapshot.end());
    return true;
}

void KeyboardDlg::StopEffectMaker()
{
    m_effectMaker.Stop(0);
    HWND window = GetSafeHwnd();
    if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        // A drawing on the maker may send to this thread: its messages are
        // let in while we wait.
        while (!m_effectMaker.Join(0)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        return;
    }
    m_effectMaker.Stop(INFINITE);
}

void KeyboardDlg::SendEffectColours(const EffectStepInputs& inputs)
{
    // A pick, a layout or a keyboard change since the inputs were read: these
    // colours belong to keys that may be gone, and the stream may be over.
    if (!m_deviceConnected || !m_effectStreaming || m_deviceType != inputs.deviceType ||
        m_layoutSerial.load() != inputs.layoutSerial)
        return;
    SendEffectFrame(m_effectItems);
}
