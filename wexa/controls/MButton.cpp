// MButton (the image button, its looks and the press and click it reports),
// MButton3, CImageButton and CHelpButton.
#include "MButton.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ButtonPaint.h"

namespace WEXA {

// Draws the image buttons as a strip of state pictures side by side in a memory DC, then copies
// the one for the current state to the screen. The strip has four pictures (at rest, under the
// mouse, pressed, disabled), or a single one for CHelpButton. MButton hands mouse input to
// PushControl, MButton3 handles the release itself to switch a check, and CImageButton and
// CHelpButton show their title in a balloon. The registrations let the library create each class
// from a common set of arguments.
WEXA_REGISTER_CONTROL(MButton, new MButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CImageButton,
                      new CImageButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(MButton3, new MButton3(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CHelpButton,
                      new CHelpButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

using buttonpaint::Repaint;

namespace {

const Gdiplus::Color kGreyText(0xFF808080);

int FaceFrame(const MControlFont* control, int frame)
{
    // An image with fewer frames than states shows its first frame for those it lacks: with 3
    // frames, state 3 draws frame 0.
    return frame < control->m_nFrameCount ? frame : 0;
}

// The balloon's anchor in screen coordinates of the engine's window.
POINT ToScreen(PaintManager* manager, POINT point)
{
    // Without an engine window the point is returned as it came.
    if (manager && manager->GetPaintWnd()) ::ClientToScreen(manager->GetPaintWnd(), &point);
    return point;
}

}  // namespace

// ---- MButton ----

MButton::MButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      IconStrip(4),
      m_nFrameSize(8),
      m_rcText{0, 0, 0, 0}
{
    m_uAlignment = 1;
}

MButton::~MButton() = default;

int MButton::SetIconImage(const wchar_t* file, int frames)
{
    return LoadIconStrip(file, frames);
}

void MButton::SetControlEnabled(int enabled)
{
    PushEnable(enabled);
}

int MButton::OnControlMouseMove(UINT, CPoint point)
{
    return PushMove(point, Cursor::Hand);
}

int MButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PushPress(point, Cursor::Hand);
}

int MButton::OnControlLButtonUp(UINT, CPoint point)
{
    return PushRelease(point);
}

int MButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void MButton::DrawIconInFrame(Gdiplus::Graphics& g, int frame)
{
    if (!m_pIconImage || m_nIconWidth <= 0) return;
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    // The icon strip has its own frame count, so it falls back to its first frame separately from
    // the face.
    const int iconFrame = frame < m_nIconFrames ? frame : 0;
    // The icon sits 10 pixels from the left of its state's picture and is centred in height. For a
    // button 100 x 30 with an icon 16 high, state 2 puts it at x = 210, y = 7.
    g.DrawImage(m_pIconImage.get(),
                Gdiplus::Rect(frame * w + 10, (h - m_nIconHeight) / 2, m_nIconWidth, m_nIconHeight),
                iconFrame * m_nIconWidth, 0, m_nIconWidth, m_nIconHeight, Gdiplus::UnitPixel);
}

void MButton::DrawControl(HDC& dc, CRect)
{
    const bool drawn =
        buttonpaint::RenderStrip(this, dc, 4, [this](Gdiplus::Graphics& g, int w, int h) {
            // Relative to the button, not the strip; when empty, the text gets the whole button.
            const CRect text(m_rcText);
            for (int i = 0; i < 4; ++i) {
                buttonpaint::DrawFaceFrame(g, this, FaceFrame(this, i),
                                           CRect(i * w, 0, i * w + w, h), m_nFrameSize);
                DrawIconInFrame(g, i);
                if (m_strTitle.IsEmpty()) continue;
                // The pressed picture's text moves one pixel right and down. With a text rectangle
                // starting at 30 in a button 100 wide, it starts at x = 231.
                const float d = i == 2 ? 1.0f : 0.0f;
                Gdiplus::RectF layout =
                    text.IsRectEmpty()
                        ? Gdiplus::RectF(i * w + d, d, static_cast<float>(w), static_cast<float>(h))
                        : Gdiplus::RectF(text.left + i * w + d, text.top + d,
                                         static_cast<float>(text.Width()),
                                         static_cast<float>(text.Height()));
                buttonpaint::DrawButtonText(g, this, m_strTitle, layout,
                                            i == 3 ? kGreyText : m_clrText,
                                            buttonpaint::TextAlign::Centre, true);
            }
        });
    // Nothing is copied when the strip could not be drawn.
    if (drawn) buttonpaint::CopyFrame(this, dc, m_nState);
}

// ---- CImageButton ----

CImageButton::CImageButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MButton(owner, id, rect, title, visible, enabled),
      m_airMode(AIRBLADDER_MODE_NONE)
{}

CImageButton::~CImageButton() = default;

void CImageButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    // The strip holds all four states, so once it is drawn a change of state needs only the copy
    // at the end.
    if (buttonpaint::NeedsRender(this, 4)) {
        // Has to come before the Graphics below, which draws on m_hMemDC.
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        const int fw = m_nFrameWidth;
        const int fh = m_nImageHeight;
        // Without an image, or with a frame width of 0, no picture is drawn, but the strip is
        // still copied.
        for (int i = 0; i < 4 && m_pImage && fw > 0; ++i) {
            // A single image cannot show the states itself, so a rounded box 3 pixels inside the
            // button marks states 1 and 2. The image is centred over it: 24 wide in a button 40
            // wide, state 1 draws it at x = 48.
            if (m_nFrameCount == 1) {
                if (i == 1 || i == 2) {
                    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
                    MRender::DrawRoundRectange(g, static_cast<float>(i * w + 3), 3.0f,
                                               static_cast<float>(w - 6), static_cast<float>(h - 6),
                                               6.0f, Manager::m_down_color.GetValue(), 1.0f,
                                               Manager::m_normal_color.GetValue());
                }
                g.DrawImage(m_pImage, Gdiplus::Rect(i * w + (w - fw) / 2, (h - fh) / 2, fw, fh), 0,
                            0, fw, fh, Gdiplus::UnitPixel);
            } else {
                // With several frames, each is drawn unscaled from the top left corner of its
                // state's picture.
                g.DrawImage(m_pImage, Gdiplus::Rect(i * w, 0, fw, fh), FaceFrame(this, i) * fw, 0,
                            fw, fh, Gdiplus::UnitPixel);
            }
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

int CImageButton::OnControlMouseMove(UINT flags, CPoint point)
{
    const int changed = MButton::OnControlMouseMove(flags, point);
    // The balloon is touched only when the base class answers the move with nonzero, not at every
    // move over the button.
    if (!changed || m_airMode == AIRBLADDER_MODE_NONE || m_strTitle.IsEmpty() || !m_pManager)
        return changed;
    // Any state but 1 hides the balloon, so it goes when the mouse leaves and also while the
    // button is pressed.
    if (m_nState != 1) {
        m_pManager->ShowAirBladder(0, 0);
        return changed;
    }
    POINT anchor;
    // Half way down the button: top 10 and bottom 40 give 25.
    anchor.y = m_rcControl.top + (m_rcControl.bottom - m_rcControl.top) / 2;
    anchor.x = m_airMode == AIRBLADDER_MODE_RIGHT  ? m_rcControl.right
               : m_airMode == AIRBLADDER_MODE_LEFT ? m_rcControl.left
                                                   : 0;
    // The control's rectangle is in the engine window's coordinates, while the balloon takes
    // screen ones. The text and place are set before the balloon is shown.
    m_pManager->SetAirBladderMsg(m_strTitle, ToScreen(m_pManager, anchor), AIRBLADDER_TYPE_BUTTON,
                                 m_airMode);
    m_pManager->ShowAirBladder(1, 0);
    return changed;
}

// ---- MButton3 ----

MButton3::MButton3(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                   int enabled)
    : MButton(owner, id, rect, title, visible, enabled),
      m_nCheck(0)
{}

MButton3::~MButton3() = default;

int MButton3::SetCheck(int check)
{
    // A disabled button keeps its check. The return value is the check now held, so a caller can
    // tell that a change was refused. No message is sent for a change made here.
    if (m_bEnabled && check != m_nCheck) {
        m_nCheck = check;
        Repaint(this, 0);
    }
    return m_nCheck;
}

int MButton3::OnControlLButtonUp(UINT, CPoint point)
{
    const int old = m_nState;
    if (m_bEnabled) {
        if (m_rcControl.PtInRect(point)) {
            // The state and the check are changed before the message goes out, so its receiver
            // reads the new check. Members are used again after the call, so the receiver must not
            // delete the button.
            m_nState = 1;
            m_nCheck = m_nCheck ? 0 : 1;
            SendMessageW(2, 0, 0);
        } else {
            m_nState = 0;
        }
    }
    // A release outside the button leaves the check alone and only drops the state to 0.
    if (m_nState == old) return 0;
    Repaint(this, 0);
    return 1;
}

void MButton3::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        for (int i = 0; i < 4; ++i) {
            buttonpaint::DrawFaceFrame(g, this, FaceFrame(this, i), CRect(i * w, 0, i * w + w, h),
                                       m_nFrameSize);
            DrawIconInFrame(g, i);
            if (m_strTitle.IsEmpty()) continue;
            const float d = i == 2 ? 1.0f : 0.0f;
            // White text for the pressed picture, dark grey for the others. The text is laid out
            // over the whole button; m_rcText is not used here.
            buttonpaint::DrawButtonText(
                g, this, m_strTitle,
                Gdiplus::RectF(i * w + d, d, static_cast<float>(w), static_cast<float>(h)),
                Gdiplus::Color(i == 2 ? 0xFFFFFFFF : 0xFF333333), buttonpaint::TextAlign::Centre,
                false);
        }
    }
    // A checked button shows the pressed picture whatever its state, so the check needs no picture
    // of its own in the strip.
    buttonpaint::CopyFrame(this, dc, m_nCheck ? 2 : m_nState);
}

// ---- CHelpButton ----

CHelpButton::CHelpButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1),
      m_airMode(AIRBLADDER_MODE_LEFT)
{
    // One frame, as this button looks the same in every state.
    m_nFrameCount = 1;
}

CHelpButton::~CHelpButton() = default;

void CHelpButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 1)) {
        if (!buttonpaint::BeginStrip(this, dc, 1)) return;
        if (m_pImage && m_nFrameWidth > 0) {
            // The icon (the first frame of a strip) scaled to the button.
            Gdiplus::Graphics g(m_hMemDC);
            // The icon is stretched to the button's size, so a smooth filter is chosen. The half
            // pixel offset makes GDI+ sample at pixel centres, which keeps the scaled picture from
            // shifting towards the top left.
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, m_nFrameWidth, m_nImageHeight,
                        Gdiplus::UnitPixel);
        }
    }
    buttonpaint::CopyFrame(this, dc, 0);
}

int CHelpButton::OnControlMouseMove(UINT, CPoint point)
{
    // The title is the balloon's text, so without one there is nothing to show.
    if (!m_bEnabled || m_strTitle.IsEmpty()) return 0;
    if (!m_rcControl.PtInRect(point)) {
        // Hides only its own balloon (or any, with id 0).
        if (m_pManager) m_pManager->ShowAirBladder(0, static_cast<int>(m_nID));
        return 0;
    }
    if (!m_pManager) return 1;
    // In left mode the anchor is 2 pixels left of the button, otherwise 20 pixels right of its
    // left edge: a button at x = 200 gives 198 or 220.
    POINT anchor = m_airMode == AIRBLADDER_MODE_LEFT
                       ? POINT{m_rcControl.left - 2, m_rcControl.top}
                       : POINT{m_rcControl.left + 20, m_rcControl.top};
    m_pManager->SetAirBladderMsg(m_strTitle, ToScreen(m_pManager, anchor), AIRBLADDER_TYPE_BUTTON,
                                 m_airMode);
    // Shown under the button's own id, the same one the hiding above passes, so that leaving this
    // button does not hide another's balloon.
    m_pManager->ShowAirBladder(1, static_cast<int>(m_nID));
    return 1;
}

}  // namespace WEXA
