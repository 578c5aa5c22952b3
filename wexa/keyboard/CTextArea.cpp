// CTextArea: the centred title on its box.
#include "CTextArea.h"
#include "GlyphFaces.h"

#include "ControlRegistry.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Draws a title centred on a solid box, with an optional one-pixel frame. SetTransparent and
// SetFrame store the look and ask for a repaint. DrawControl then renders box and title into the
// memory DC when BeginLook calls for it, and ShowFrame puts the result on screen.
WEXA_REGISTER_CONTROL(CTextArea,
                      new CTextArea(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

CTextArea::CTextArea(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                     int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1),
      m_crBox(RGB(255, 255, 255)),
      m_nTransparent{80, 80},
      m_bTransparentOn(1),
      m_bFrame(0),
      m_clrFrame(0xFF050505)
{}

CTextArea::~CTextArea() = default;

void CTextArea::SetTransparent(int first, int second, unsigned long color)
{
    m_nTransparent[0] = first;
    m_nTransparent[1] = second;
    m_crBox = static_cast<COLORREF>(color);
    picker::Repaint(this);
}

void CTextArea::SetFrame(int on, Gdiplus::Color color, int)
{
    m_bFrame = on;
    // Unlike m_crBox, this is an ARGB colour with its own alpha; the default 0xFF050505 is opaque.
    m_clrFrame = color;
    picker::Repaint(this);
}

void CTextArea::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (paint::BeginLook(this, dc)) {
        Gdiplus::Graphics g(m_hMemDC);
        // Alpha is fixed at 255. The channels are taken out one by one because COLORREF keeps red
        // in its lowest byte, where GDI+ keeps blue.
        Gdiplus::SolidBrush box(
            Gdiplus::Color(255, GetRValue(m_crBox), GetGValue(m_crBox), GetBValue(m_crBox)));
        if (m_bFrame) {
            Gdiplus::SolidBrush frame(m_clrFrame);
            // The frame colour fills the whole area and the box then covers all but a one-pixel
            // edge: 100 by 30 leaves 98 by 28.
            g.FillRectangle(&frame, 0, 0, W, H);
            g.FillRectangle(&box, 1, 1, W - 2, H - 2);
        } else {
            g.FillRectangle(&box, 0, 0, W, H);
        }
        if (!m_strTitle.IsEmpty()) {
            g.SetTextRenderingHint(m_textRenderingHint);
            // Without a font family the title is left out, but the box is still drawn.
            if (Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace)) {
                Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                   Gdiplus::UnitPixel);
                Gdiplus::StringFormat format;
                format.SetAlignment(Gdiplus::StringAlignmentCenter);
                format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
                format.SetFormatFlags(0x1800);
                Gdiplus::SolidBrush brush(m_clrText);
                GlyphFaces::DrawString(g, m_strTitle, m_strTitle.GetLength(), &font,
                                       Gdiplus::RectF(0.0f, 0.0f, static_cast<Gdiplus::REAL>(W),
                                                      static_cast<Gdiplus::REAL>(H)),
                                       &format, &brush);
            }
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
