// The state strip, background copy and nine-slice face drawing shared by the
// buttons, areas and edit field.
#include "controls/ButtonPaint.h"
#include "GlyphFaces.h"

#include <algorithm>

#include "MRender.h"
#include "Manager.h"

namespace WEXA {
namespace buttonpaint {

// m_bUpdate is nonzero while the strip is current. The width is compared with that of all looks
// together: a control 100 wide with 8 looks needs a strip 800 wide, so asking for another number
// of looks forces a render too. The position is not compared, so a move at the same size does not
// by itself count as stale here.
bool NeedsRender(const MControl* control, int frames)
{
    const int w = control->m_rcControl.Width();
    const int h = control->m_rcControl.Height();
    return !control->m_bUpdate || !control->m_hMemDC || control->m_nMemWidth != w * frames ||
           control->m_nMemHeight != h;
}

// Call this before the control's own pixels reach dc, because what is read from there becomes the
// background of each look. Drawing that follows blends with this background, which lets CopyFrame
// copy whole cells without blending.
bool BeginStrip(MControl* control, HDC& dc, int frames)
{
    const CRect rc = control->m_rcControl;
    const int w = rc.Width();
    const int h = rc.Height();
    if (w <= 0 || h <= 0 || frames <= 0) return false;
    control->UpdateMemDC(dc, w * frames, h);
    if (!control->m_hMemDC) return false;
    // Look i starts at x = i * w, the same layout CopyFrame reads.
    for (int i = 0; i < frames; ++i)
        ::BitBlt(control->m_hMemDC, i * w, 0, w, h, dc, rc.left, rc.top, SRCCOPY);
    return true;
}

void CopyFrame(MControl* control, HDC& dc, int frame)
{
    const CRect rc = control->m_rcControl;
    const int w = rc.Width();
    const int h = rc.Height();
    if (w <= 0 || h <= 0 || !control->m_hMemDC) return;
    // A look outside the strip falls back to look 0. With w = 100 and a strip 400 wide, frame 4
    // would end at 500, past the strip, so frame 0 is copied.
    if (frame < 0 || (frame + 1) * w > control->m_nMemWidth) frame = 0;
    ::BitBlt(dc, rc.left, rc.top, w, h, control->m_hMemDC, frame * w, 0, SRCCOPY);
}

void DrawButtonText(Gdiplus::Graphics& g, MControlFont* control, const wchar_t* text,
                    const Gdiplus::RectF& rect, Gdiplus::Color color, TextAlign align,
                    bool smoothing)
{
    // m_nFontWidth serves as the font size in pixels, not as a glyph width.
    DrawButtonText(g, control, text, rect, color, align, smoothing, control->m_textRenderingHint,
                   static_cast<float>(control->m_nFontWidth));
}

void DrawButtonText(Gdiplus::Graphics& g, MControlFont* control, const wchar_t* text,
                    const Gdiplus::RectF& rect, Gdiplus::Color color, TextAlign align,
                    bool smoothing, Gdiplus::TextRenderingHint hint, float size)
{
    if (!text || !*text || size <= 0) return;
    Gdiplus::FontFamily* family = control->GetFontFamily(control->m_strFontFace);
    // Declared outside the test below because family may point at it until the font has been
    // built.
    Gdiplus::FontFamily fallback(L"Arial");
    if (!family) family = fallback.IsAvailable() ? &fallback : nullptr;
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(), size,
                       static_cast<int>(control->m_fontStyle), Gdiplus::UnitPixel);
    // A family that lacks the asked style can leave the font unusable; nothing is drawn then.
    if (font.GetLastStatus() != Gdiplus::Ok) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(align == TextAlign::Centre ? Gdiplus::StringAlignmentCenter
                                                   : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // Counting trailing spaces makes them part of the width that centring works with, so "OK  "
    // sits further left than "OK".
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // The hint, and the smoothing mode when set, stay changed on g after the return.
    g.SetTextRenderingHint(hint);
    if (smoothing) g.SetSmoothingMode(control->m_smoothingMode);
    Gdiplus::SolidBrush brush(color);
    GlyphFaces::DrawString(g, text, -1, &font, rect, &format, &brush);
}

namespace {

void Part(Gdiplus::Graphics& g, Gdiplus::Image* image, const Gdiplus::ImageAttributes* attributes,
          int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
{
    // With corner 0 the edge and corner parts have no area and drop out here, leaving the centre
    // part to cover the target.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    g.DrawImage(image, Gdiplus::Rect(dx, dy, dw, dh), sx, sy, sw, sh, Gdiplus::UnitPixel,
                attributes);
}

}  // namespace

void DrawFaceFrame(Gdiplus::Graphics& g, MControlFont* control, int frame, const CRect& target,
                   int corner)
{
    Gdiplus::Image* image = control->m_pImage;
    const int w = control->m_nFrameWidth;
    const int h = control->m_nImageHeight;
    if (!image || w <= 0 || h <= 0 || target.IsRectEmpty()) return;
    // Cells lie side by side: frame 2 of cells 30 wide starts at x = 60. The caller keeps frame
    // within the image.
    const int x = frame * w;
    // One corner size serves both source and target, so corners are copied unscaled. It is cut to
    // half of the smallest side: corner 12, a cell of 40 x 40 and a target of 100 x 16 give 8.
    const int c =
        std::max(0, std::min({corner, w / 2, h / 2, target.Width() / 2, target.Height() / 2}));
    const int tw = target.Width(), th = target.Height();
    // The nine parts are put together in a face of their own, each part
    // replacing what lies under it, and the face is then blended over the
    // target once: where parts meet, a translucent edge or shadow pixel is
    // not blended twice.
    Gdiplus::Bitmap face(tw, th, PixelFormat32bppPARGB);
    if (face.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics fg(&face);
        fg.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        // Sampled pixel for pixel, and clamped at the cell's edges: a smoothing
        // filter would read the neighbouring frame into this frame's border.
        fg.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        // Puts the sampling points at pixel centres, which keeps nearest-neighbour stretching from
        // shifting by half a pixel.
        fg.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        Gdiplus::ImageAttributes clamp;
        clamp.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        // The stretched parts reach one pixel under their neighbours, which are
        // drawn after them: no seam opens between the parts.
        const int L = 0, T = 0, R = tw, B = th;
        const int cw = R - L - 2 * c, ch = B - T - 2 * c, sw = w - 2 * c, sh = h - 2 * c;
        // Without corners there are no neighbours to reach under, and growing would push the
        // centre part outside the face.
        const int grow = c > 0 ? 1 : 0;
        Part(fg, image, &clamp, L + c - grow, T + c - grow, cw + 2 * grow, ch + 2 * grow, x + c, c,
             sw, sh);
        Part(fg, image, &clamp, L + c - grow, T, cw + 2 * grow, c, x + c, 0, sw, c);
        Part(fg, image, &clamp, L + c - grow, B - c, cw + 2 * grow, c, x + c, h - c, sw, c);
        Part(fg, image, &clamp, L, T + c - grow, c, ch + 2 * grow, x, c, c, sh);
        Part(fg, image, &clamp, R - c, T + c - grow, c, ch + 2 * grow, x + w - c, c, c, sh);
        Part(fg, image, &clamp, L, T, c, c, x, 0, c, c);
        Part(fg, image, &clamp, R - c, T, c, c, x + w - c, 0, c, c);
        Part(fg, image, &clamp, L, B - c, c, c, x, h - c, c, c);
        Part(fg, image, &clamp, R - c, B - c, c, c, x + w - c, h - c, c, c);
    }
    // The caller goes on drawing with g, so both modes are put back after the copy.
    const Gdiplus::InterpolationMode interpolation = g.GetInterpolationMode();
    const Gdiplus::PixelOffsetMode offset = g.GetPixelOffsetMode();
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(&face, Gdiplus::Rect(target.left, target.top, tw, th), 0, 0, tw, th,
                Gdiplus::UnitPixel);
    g.SetInterpolationMode(interpolation);
    g.SetPixelOffsetMode(offset);
}

void SetHandCursor(bool hand)
{
    ::SetCursor(::LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

Gdiplus::Image* LoadSkinImage(const wchar_t* file)
{
    if (!file || !*file) return nullptr;
    // The two strings are joined as they are, with no separator put between them.
    const CString path = GetSkinsPath() + file;
    return MRender::LoadStillPicture(path);
}

// This leaves m_bUpdate alone: a change of state needs another look copied, not a new strip.
void Repaint(MControl* control, int erase)
{
    if (control->m_bVisible && control->m_pParent)
        control->m_pParent->OnControlUpdate(control->m_rcControl, erase, control);
}

}  // namespace buttonpaint
}  // namespace WEXA
