// DPIControl: the DPI stage tile, its value box and check button.
#include "DPIControl.h"
#include "GlyphFaces.h"

#include <cstdio>
#include <memory>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "MRender.h"
#include "controls/GroupReset.h"
#include "keyboard/PickerCommon.h"

namespace WEXA {

// Shows one stage tile with a title, a value and two child buttons, and acts as one choice in a
// group of such tiles. InitControl creates the buttons, SetControlRect places them, and OnMessage
// reports their messages to the parent under the tile's own id. DrawControl renders the unchecked
// and checked looks side by side in one bitmap, so a change of m_nCheck only selects the other
// half. A press checks the tile and clears its group through ResetGroupCheck.
DPIControl::DPIControl(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_strGroupName(L"DPIControl"),
      m_pCheck(nullptr),
      m_pColor(nullptr),
      m_nCheck(0),
      m_nDPIValue(500),
      m_crColor(0x0000FF)
{}

DPIControl::~DPIControl() = default;

void DPIControl::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Each button is created only once, so a repeated call keeps the existing ones. The cast gives
    // null if creation fails or yields another type, hence the test before use.
    if (!m_pCheck) {
        m_pCheck = dynamic_cast<CCheckButton*>(
            CreateControl(L"CCheckButton", CHECK_ID, CRect(), L"", 1, 1));
        if (m_pCheck) {
            m_pCheck->SetImage(L"btn_checkbox.png", 8);
            m_pCheck->SetCheck(1);
        }
    }
    if (!m_pColor) {
        m_pColor = dynamic_cast<CColorButton*>(
            CreateControl(L"CColorButton", COLOR_ID, CRect(), L"", 1, 1));
        if (m_pColor) {
            m_pColor->SetImage(L"btn_checkbox.png", 4);
            m_pColor->SetCheck(1);
        }
    }
    // The buttons were created with empty rectangles; this gives them their places.
    SetControlRect(m_rcControl);
}

void DPIControl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    // For a tile from 0, 0 to 100, 80 the check button gets 0, 30 to 24, 80 and the colour button
    // 80, 35 to 100, 75.
    struct Place
    {
        MControl* button;
        CRect rect;
    } places[] = {
        {m_pCheck, CRect(rect.left, rect.top + 30, rect.left + 24, rect.bottom)},
        {m_pColor, CRect(rect.right - 20, rect.top + 35, rect.right, rect.bottom - 5)},
    };
    for (const Place& p : places) {
        if (!p.button) continue;
        CRect both;
        // Joins the old and new places so that the area the button leaves is repainted too. It has
        // to come before SetControlRect, which replaces the old rectangle.
        both.UnionRect(&p.button->m_rcControl, &p.rect);
        p.button->SetControlRect(p.rect);
        if (p.button->m_bVisible) OnControlUpdate(both, 1, p.button);
    }
}

void DPIControl::RepaintKeepingLook()
{
    // Both looks are rendered at once; a change of the check only shows the other.
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 0, this);
}

void DPIControl::SetDPIValue(int value)
{
    // The value is part of the rendered looks, so a real change needs a full repaint and an equal
    // value needs none.
    if (value == m_nDPIValue) return;
    m_nDPIValue = value;
    picker::Repaint(this);
}

void DPIControl::SetColor(unsigned long color)
{
    m_crColor = static_cast<COLORREF>(color);
    if (m_pColor && m_pColor->GetColor() != m_crColor) {
        m_pColor->SetColor(m_crColor);
        // Only the button is repainted, because the tile's own picture does not contain this
        // colour.
        if (m_pColor->m_bVisible) OnControlUpdate(m_pColor->m_rcControl, 1, m_pColor);
    }
}

int DPIControl::SetCheck(int check)
{
    if (check != m_nCheck) {
        m_nCheck = check;
        // The rest of the group is left alone here; only a press on a tile resets it.
        RepaintKeepingLook();
    }
    return 1;
}

int DPIControl::ResetGroupCheck()
{
    return groupreset::ResetGroup(this, false, [](DPIControl* other) {
        // Tiles that are already unchecked are skipped, which spares them a repaint.
        if (other->m_nCheck) {
            other->m_nCheck = 0;
            other->RepaintKeepingLook();
        }
    });
}

LONG DPIControl::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!m_pParent) return 0;
    // The parent hears of a button twice: first under the tile's id, with 1 for the check button
    // or 2 for the colour button as the last argument, then below with the button's own id.
    if (id == CHECK_ID) m_pParent->OnBaseMessage(m_nID, code, 0, 1);
    if (id == COLOR_ID) m_pParent->OnBaseMessage(m_nID, code, 0, 2);
    return m_pParent->OnBaseMessage(id, code, wparam, lparam);
}

int DPIControl::OnControlMouseMove(UINT, CPoint)
{
    return 0;
}

int DPIControl::OnControlLButtonDown(UINT, CPoint point)
{
    if (m_bEnabled && m_rcControl.PtInRect(point)) {
        // A press can only set the check; it is cleared by SetCheck or by a press on another tile
        // of the group.
        m_nCheck = 1;
        ResetGroupCheck();
        RepaintKeepingLook();
    }
    return 0;
}

int DPIControl::OnControlLButtonUp(UINT, CPoint)
{
    return 0;
}

void DPIControl::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        // Holds two looks: for a width of 100, the unchecked one fills columns 0 to 99 and the
        // checked one 100 to 199.
        UpdateMemDC(dc, 2 * w, h);
        if (!m_hMemDC) return;
        Gdiplus::Graphics g(m_hMemDC);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetTextRenderingHint(m_textRenderingHint);
        // An empty title leaves the font null, and then the value is not drawn either.
        Gdiplus::FontFamily* family = m_strTitle.IsEmpty() ? nullptr : GetFontFamily(m_strFontFace);
        std::unique_ptr<Gdiplus::Font> ownedFont(
            family ? new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(m_nFontWidth - 2),
                                       m_fontStyle, Gdiplus::UnitPixel)
                   : nullptr);
        Gdiplus::Font* font = ownedFont.get();
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush plain(m_clrText);
        Gdiplus::SolidBrush checked{Gdiplus::Color(kCheckedValueColor)};
        wchar_t value[32];
        std::swprintf(value, 32, L"%d", m_nDPIValue);
        for (int i = 0; i < 2; ++i) {
            // Each half first receives the background now in dc, because the image and text are
            // drawn over it.
            const int x = i * w;
            ::BitBlt(m_hMemDC, x, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
            if (m_pImage && m_nFrameWidth > 0)
                MRender::DrawImageFrame(g, m_pImage, CRect(x + 22, 35, x + w - 22, h - 5),
                                        i * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight, 4);
            if (font) {
                GlyphFaces::DrawString(g, m_strTitle, m_strTitle.GetLength(), font,
                                       Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 10.0f,
                                                      static_cast<Gdiplus::REAL>(w), 20.0f),
                                       &format, &plain);
                GlyphFaces::DrawString(g, value, -1, font,
                                       Gdiplus::RectF(static_cast<Gdiplus::REAL>(x + 22), 35.0f,
                                                      static_cast<Gdiplus::REAL>(w - 44), 20.0f),
                                       &format, i ? &checked : &plain);
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, w, h, m_hMemDC, m_nCheck ? w : 0, 0, SRCCOPY);
}

}  // namespace WEXA
