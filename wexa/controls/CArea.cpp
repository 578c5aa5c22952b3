// CArea and CRoundArea: drawing the filled rectangles.
#include "CArea.h"

#include "ControlRegistry.h"
#include "MRender.h"
#include "controls/ButtonPaint.h"
#include "GdiOwners.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(CArea, new CArea(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CRoundArea, new CRoundArea(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {

const float kCornerRadius = 10.0f;
// The line round a pale card (the skin's LINE_SOFT).
const Gdiplus::ARGB kCardEdge = 0xFFE4E8EF;

}  // namespace

// ---- CArea ----

CArea::CArea(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControl(owner, id, rect, visible, enabled, 1),
      m_nTransparent1(80),
      m_nTransparent2(80),
      m_crFill(0xFFFFFF),
      m_bFrame(0),
      m_clrFrame(0xFE050505)
{}

CArea::~CArea() = default;

void CArea::SetTransparent(int first, int second, COLORREF color)
{
    m_nTransparent1 = first;
    m_nTransparent2 = second;
    m_crFill = color & 0xFFFFFF;
    buttonpaint::Repaint(this, 1);
}

void CArea::SetFrame(int on, Gdiplus::Color color, int)
{
    m_bFrame = on;
    m_clrFrame = color;
    buttonpaint::Repaint(this, 1);
}

void CArea::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 1)) {
        if (!buttonpaint::BeginStrip(this, dc, 1)) return;
        Gdiplus::Graphics g(m_hMemDC);
        const Gdiplus::Color fill = buttonpaint::FromColorRef(m_crFill);
        if (m_bFrame) {
            Gdiplus::SolidBrush frame(m_clrFrame);
            g.FillRectangle(&frame, 0, 0, w, h);
            // The inside replaces the frame colour: opaque even under a translucent frame.
            g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            Gdiplus::SolidBrush inside(fill);
            g.FillRectangle(&inside, 1, 1, w - 2, h - 2);
        } else if (h >= 10 && w >= 10) {
            // Rounded only where the corners fit: a one-pixel separator line
            // rounded with 10-pixel corners came out broken into dashes.
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            MRender::DrawRoundRectange(g, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h),
                                       kCornerRadius, fill.GetValue());
        } else {
            Gdiplus::SolidBrush inside(fill);
            g.FillRectangle(&inside, 0, 0, w, h);
        }
    }
    buttonpaint::CopyFrame(this, dc, 0);
}

// ---- CRoundArea ----

CRoundArea::CRoundArea(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControl(owner, id, rect, visible, enabled, 1),
      m_clrFill(0xC82B2B2B),
      m_bRound(1)
{}

CRoundArea::~CRoundArea() = default;

void CRoundArea::SetColor(Gdiplus::Color color)
{
    m_clrFill = color;
    buttonpaint::Repaint(this, 1);
}

void CRoundArea::SetRound(int round)
{
    m_bRound = round ? 1 : 0;
}

void CRoundArea::BlendPlain(HDC dc, const CRect& clip) const
{
    CRect part;
    if (!part.IntersectRect(&m_rcControl, &clip)) return;
    const UINT32 alpha = m_clrFill.GetA();
    if (alpha == 0) return;
    // One premultiplied pixel of the colour, stretched over the part. Rounded
    // as GDI+ rounds a colour it blends, and blended by the same AlphaBlend,
    // it gives what a GDI+ fill of the rectangle gave, pixel for pixel.
    void* bits = nullptr;
    gdi::Bitmap pixel(MRender::CreateTopDownARGB32Bitmap(dc, 1, 1, &bits));
    gdi::MemoryDC source(dc);
    if (!pixel || !bits || !source) return;
    auto premultiplied = [alpha](BYTE c) { return (UINT32(c) * alpha + 127) / 255; };
    *static_cast<UINT32*>(bits) = (alpha << 24) | (premultiplied(m_clrFill.GetR()) << 16) |
                                  (premultiplied(m_clrFill.GetG()) << 8) |
                                  premultiplied(m_clrFill.GetB());
    gdi::Selection keep(source, pixel);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, part.left, part.top, part.Width(), part.Height(), source, 0, 0, 1, 1,
                    blend);
}

void CRoundArea::DrawControl(HDC& dc, CRect clip)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if ((!m_bRound || w < 10 || h < 10) && m_clrFill.GetA() < 255) {
        // A plain translucent rectangle (the dimming mask over a window) is blended
        // straight over what lies beneath, in the part being painted. A kept
        // picture of it went stale at every change beneath (an animation
        // under the mask changes it many times a second), and filling the
        // whole window again through GDI+ took a large part of a second, more
        // on a loaded machine: the window answered nothing meanwhile.
        if (m_hMemDC) ReleaseMemDC();
        BlendPlain(dc, clip);
        return;
    }
    if (buttonpaint::NeedsRender(this, 1)) {
        if (!buttonpaint::BeginStrip(this, dc, 1)) return;
        Gdiplus::Graphics g(m_hMemDC);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        if (m_bRound && w >= 10 && h >= 10) {
            MRender::DrawRoundRectange(g, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h),
                                       kCornerRadius, m_clrFill.GetValue());
            // An opaque pale card (the device and settings cards on the
            // pages' white) gets the theme's soft line round it: its fill
            // alone barely stands apart from the white.
            const Gdiplus::Color c = m_clrFill;
            if (c.GetA() == 255 && c.GetR() >= 0xE8 && c.GetG() >= 0xE8 && c.GetB() >= 0xE8)
                MRender::DrawRoundRectange(g, 0.5f, 0.5f, static_cast<float>(w) - 1.0f,
                                           static_cast<float>(h) - 1.0f, kCornerRadius - 0.5f,
                                           kCardEdge, 1.0f, m_clrFill.GetValue());
        } else {
            Gdiplus::SolidBrush brush(m_clrFill);
            g.FillRectangle(&brush, 0, 0, w, h);
        }
    }
    buttonpaint::CopyFrame(this, dc, 0);
}

}  // namespace WEXA
