// CIconButton: the icon-and-title face, its looks, group selection and pointer
// handling.
#include "CIconButton.h"

#include <algorithm>

#include "CKeyboardTips.h"
#include "ControlRegistry.h"
#include "controls/ButtonPaint.h"
#include "controls/GroupReset.h"

namespace WEXA {

// Draws a button with an icon and a title from a cached strip of four frames and lets a click
// select it within its group. The pointer handlers and setters change m_nState, m_nDown and
// m_nCheck, then ask for a repaint; DrawControl rebuilds the strip when needed and copies one
// frame out of it. In that choice m_nCheck outranks m_nDown, and m_nDown outranks m_nState. The
// key tip window is made on pointer moves and is destroyed with the button.
WEXA_REGISTER_CONTROL(CIconButton,
                      new CIconButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

using buttonpaint::Repaint;

CIconButton::CIconButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      IconStrip(4),
      m_nFrameSize(4),
      m_rcText{0, 0, 0, 0},
      m_nCheck(0),
      m_nDown(0),
      m_bShowTips(false)
{
    m_uAlignment = 1;
}

CIconButton::~CIconButton()
{
    DestroyTips();
}

const wchar_t* CIconButton::GetClassNameW() const
{
    return L"IconButton";
}

int CIconButton::SetIconImage(const wchar_t* file, int frames)
{
    return LoadIconStrip(file, frames);
}

void CIconButton::SetControlEnabled(int enabled)
{
    PushEnable(enabled);
}

// Returns 1 when the state changed and a repaint was asked for, else 0. The cursor and the tip
// come before that test, so they are handled even on moves that leave the state as it was.
int CIconButton::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int old = m_nState;
    const bool inside = m_rcControl.PtInRect(point) != FALSE;
    buttonpaint::SetHandCursor(inside);
    m_nState = inside ? 1 : 0;
    SetTips(inside);
    if (m_nState == old) return 0;
    Repaint(this, 0);
    return 1;
}

int CIconButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PushPress(point, Cursor::Keep, [this] { m_nDown = 1; });
}

int CIconButton::OnControlLButtonUp(UINT, CPoint point)
{
    const int old = m_nState;
    if (m_bEnabled) {
        if (m_rcControl.PtInRect(point)) {
            m_nDown = 1;
            // The other buttons of the group lose their selection before the click message goes
            // out.
            ResetGroupCheck();
            SendMessageW(2, 0, 0);
            m_nState = 2;
        } else {
            m_nState = 0;
        }
    }
    if (m_nState == old) return 0;
    Repaint(this, 0);
    return 1;
}

int CIconButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

int CIconButton::SetCheck(int check)
{
    m_nCheck = check;
    m_nDown = 0;
    m_nState = 0;
    Repaint(this, 1);
    return 1;
}

// The selected look comes from m_nDown: down = 1 also sets the state to 2, yet DrawControl copies
// frame 1, or frame 3 if m_nCheck is set.
void CIconButton::SetControlCheck(int down)
{
    m_nDown = down;
    m_nState = down ? 2 : 0;
    Repaint(this, 0);
}

int CIconButton::SetDownState(int)
{
    m_nDown = 0;
    m_nState = 0;
    Repaint(this, 1);
    return 1;
}

// Leaves m_nCheck of the buttons alone, so a checked one still draws frame 3.
int CIconButton::ResetGroupCheck()
{
    return groupreset::ResetGroup(this, true, [](CIconButton* other) {
        other->m_nDown = 0;
        other->m_nState = 0;
        Repaint(other, 0);
    });
}

void CIconButton::SetTips(CString text1, CString text2, CString text3)
{
    m_strTips[0] = text1;
    m_strTips[1] = text2;
    m_strTips[2] = text3;
}

void CIconButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        const CRect text(m_rcText);
        for (int i = 0; i < 4; ++i) {
            // A face image with fewer than four frames falls back to frame 0: two frames give 0,
            // 1, 0, 0.
            buttonpaint::DrawFaceFrame(g, this, i < m_nFrameCount ? i : 0,
                                       CRect(i * w, 0, i * w + w, h), 20);
            // The icon starts 10 pixels from the left and is centred in height: h = 40 and an icon
            // 24 high give y = 8.
            if (m_pIconImage && m_nIconWidth > 0)
                g.DrawImage(
                    m_pIconImage.get(),
                    Gdiplus::Rect(i * w + 10, (h - m_nIconHeight) / 2, m_nIconWidth, m_nIconHeight),
                    0, 0, m_nIconWidth, m_nIconHeight, Gdiplus::UnitPixel);
            if (m_strTitle.IsEmpty()) continue;
            // An empty m_rcText, as the constructor leaves it, centres the title over the whole
            // frame. A set rectangle counts from the button's corner; its text is grey except in
            // frame 1 and moves one pixel right and down in frame 2.
            if (text.IsRectEmpty()) {
                buttonpaint::DrawButtonText(
                    g, this, m_strTitle,
                    Gdiplus::RectF(static_cast<float>(i * w), 0.0f, static_cast<float>(w),
                                   static_cast<float>(h)),
                    m_clrText, buttonpaint::TextAlign::Centre, false);
            } else {
                const float d = i == 2 ? 1.0f : 0.0f;
                buttonpaint::DrawButtonText(g, this, m_strTitle,
                                            Gdiplus::RectF(text.left + i * w + d, text.top + d,
                                                           static_cast<float>(text.Width()),
                                                           static_cast<float>(text.Height())),
                                            i == 1 ? m_clrText : Gdiplus::Color(0xFEC8C8C8),
                                            buttonpaint::TextAlign::Centre, false);
            }
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nCheck ? 3 : (m_nDown ? 1 : m_nState));
}

}  // namespace WEXA
