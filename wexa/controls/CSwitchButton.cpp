// CSwitchButton: the two image strips of the switch and the click that flips
// it.
#include "CSwitchButton.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "controls/ButtonPaint.h"

namespace WEXA {

// Shows an on or an off image and flips between them when a press and its release both fall inside
// the button. m_bPressing links the two pointer events, m_nOn holds the position and m_nState the
// look. DrawControl builds a strip of four frames from the image that m_nOn selects, so a flip
// needs the strip drawn anew, while a change of state just picks another frame.
WEXA_REGISTER_CONTROL(CSwitchButton,
                      new CSwitchButton(a.owner, a.id, a.rect, a.visible, a.enabled));

using buttonpaint::Repaint;

CSwitchButton::CSwitchButton(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : PushControl(owner, id, rect, L"", visible, enabled),
      m_nOnWidth(0),
      m_nOnHeight(0),
      m_nOffWidth(0),
      m_nOffHeight(0),
      m_nOn(0),
      m_bPressing(0)
{
    m_bTabStop = 1;
    m_uVAlignment = DT_VCENTER;
}

CSwitchButton::~CSwitchButton() = default;

int CSwitchButton::SetImage(const wchar_t* on, const wchar_t* off, int frames)
{
    // At least one frame, because the image widths are divided by this number below.
    frames = std::max(frames, 1);
    m_pOnImage.reset();
    m_pOnImage.reset(buttonpaint::LoadSkinImage(on));
    if (m_pOnImage) {
        // The frames lie side by side: an image 240 wide with 4 frames gives 60 for each.
        m_nOnWidth = static_cast<int>(m_pOnImage->GetWidth()) / frames;
        m_nOnHeight = static_cast<int>(m_pOnImage->GetHeight());
        m_nFrameCount = frames;
    }
    m_pOffImage.reset();
    m_pOffImage.reset(buttonpaint::LoadSkinImage(off));
    if (m_pOffImage) {
        m_nOffWidth = static_cast<int>(m_pOffImage->GetWidth()) / frames;
        m_nOffHeight = static_cast<int>(m_pOffImage->GetHeight());
        m_nFrameCount = frames;
    }
    m_bUpdate = 0;
    return 1;
}

// Sets the position from code and sends no message, unlike a click. Setting the present value
// again resets the state but asks for no repaint.
int CSwitchButton::SetCheck(int on)
{
    const bool changed = on != m_nOn;
    m_nOn = on;
    m_nState = 0;
    if (changed) Repaint(this, 1);
    return m_nOn;
}

void CSwitchButton::SetControlEnabled(int enabled)
{
    PushEnable(enabled);
}

int CSwitchButton::OnControlMouseMove(UINT, CPoint point)
{
    const int old = m_nState;
    // During a press the state stays put, so leaving the button with the mouse held down does not
    // change its look.
    if (m_bEnabled && !m_bPressing) m_nState = m_rcControl.PtInRect(point) ? 1 : 0;
    if (m_nState == old) return 0;
    Repaint(this, 0);
    return 1;
}

int CSwitchButton::OnControlLButtonDown(UINT, CPoint point)
{
    const int old = m_nState;
    if (m_bEnabled && m_rcControl.PtInRect(point)) {
        m_bPressing = 1;
        m_nState = 1;
    }
    if (m_nState == old) return 0;
    Repaint(this, 1);
    return 1;
}

int CSwitchButton::OnControlLButtonUp(UINT, CPoint point)
{
    const int oldState = m_nState;
    const int oldOn = m_nOn;
    if (m_bEnabled) {
        if (!m_rcControl.PtInRect(point)) {
            // A release outside gives up the press without a flip.
            m_nState = 0;
        } else if (m_bPressing) {
            m_nOn = m_nOn ? 0 : 1;
            // The message carries the new position, as m_nOn has been flipped by now.
            SendMessageW(2, 0, m_nOn);
        }
    }
    // Cleared even when disabled or outside; a press left standing would stop OnControlMouseMove
    // from updating the state.
    m_bPressing = 0;
    if (m_nOn != oldOn) {
        Repaint(this, 1);
        return 1;
    }
    if (m_nState != oldState) {
        Repaint(this, 0);
        return 1;
    }
    return 0;
}

int CSwitchButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void CSwitchButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        Gdiplus::Image* image = m_nOn ? m_pOnImage.get() : m_pOffImage.get();
        const int fw = m_nOn ? m_nOnWidth : m_nOffWidth;
        const int fh = m_nOn ? m_nOnHeight : m_nOffHeight;
        // Without an image for this position nothing is drawn into the strip.
        for (int i = 0; i < 4 && image && fw > 0; ++i) {
            const int frame = i < m_nFrameCount ? i : 0;
            // The picture keeps its own size at the left edge of the frame and is centred in
            // height: h = 30 and fh = 20 give y = 5.
            g.DrawImage(image, Gdiplus::Rect(i * w, (h - fh) / 2, fw, fh), frame * fw, 0, fw, fh,
                        Gdiplus::UnitPixel);
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

}  // namespace WEXA
