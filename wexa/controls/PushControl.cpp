// The push-button rules and the owned icon strip.
#include "PushControl.h"

#include <algorithm>

#include "controls/ButtonPaint.h"

namespace WEXA {

// m_nState is 0 at rest, 1 under the pointer, 2 pressed and 3 disabled; a control created disabled
// starts at 3.
PushControl::PushControl(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1),
      m_nState(enabled ? 0 : 3)
{}

PushControl::~PushControl() = default;

void PushControl::SetControlEnabled(int enabled)
{
    PushEnable(enabled);
}

int PushControl::OnControlMouseMove(UINT, CPoint point)
{
    return PushMove(point, Cursor::Keep);
}

int PushControl::OnControlLButtonDown(UINT, CPoint point)
{
    return PushPress(point, Cursor::Keep);
}

int PushControl::OnControlLButtonUp(UINT, CPoint point)
{
    return PushRelease(point);
}

void PushControl::RepaintLook()
{
    buttonpaint::Repaint(this, 0);
}

void PushControl::SetHandCursor(bool hand)
{
    buttonpaint::SetHandCursor(hand);
}

// Setting the same value again does nothing, so a hover or press in progress survives. A real
// change resets the state: a button enabled under the pointer shows as resting until the next
// mouse move.
void PushControl::PushEnable(int enabled)
{
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    m_nState = enabled ? 0 : 3;
    RepaintLook();
}

// Moves leave a pressed button at 2 and a disabled one at 3. The hand cursor is updated on each
// tracked move, even when the state stays the same; the result reports only a state change.
bool PushControl::TrackHover(CPoint point, Cursor cursor)
{
    const int old = m_nState;
    if (m_bEnabled && m_nState != 2) {
        const bool inside = m_rcControl.PtInRect(point) != FALSE;
        m_nState = inside ? 1 : 0;
        if (cursor == Cursor::Hand) SetHandCursor(inside);
    }
    return m_nState != old;
}

int PushControl::PushMove(CPoint point, Cursor cursor)
{
    if (!TrackHover(point, cursor)) return 0;
    RepaintLook();
    return 1;
}

IconStrip::~IconStrip() = default;

int IconStrip::LoadIconStrip(const wchar_t* file, int frames)
{
    frames = std::max(frames, 1);
    // The old image goes before the new one is loaded, so after a failed load there is no icon and
    // its size is 0.
    m_pIconImage.reset();
    m_pIconImage.reset(buttonpaint::LoadSkinImage(file));
    if (!m_pIconImage) {
        m_nIconWidth = m_nIconHeight = 0;
        return 0;
    }
    // Frames lie side by side: a 96 by 24 image with 4 frames gives icons 24 wide and 24 high. The
    // minimum of 1 above keeps this from dividing by zero.
    m_nIconWidth = static_cast<int>(m_pIconImage->GetWidth()) / frames;
    m_nIconHeight = static_cast<int>(m_pIconImage->GetHeight());
    m_nIconFrames = frames;
    return 1;
}

}  // namespace WEXA
