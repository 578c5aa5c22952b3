// The LCD page's three colour pickers.
#include "LCDPalette.h"

#include <algorithm>
#include <cmath>

#include "ColorModel.h"
#include "ControlRegistry.h"
#include "MRender.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "lighting/LcdImaging.h"

namespace WEXA {

// Three colour controls that share one way of painting: BeginLook prepares a cached picture of the
// control, the class draws into it, and ShowLook copies it to the window until an update is asked
// for. LCDPalette picks a hue from a strip and then one of nine lightness steps, LCDPalette2 picks
// a hue alone, and LCDPalette3 picks saturation and value in a square for a hue set from outside.
// Each keeps its choice in m_selectColor and sends 2 when the left button is released on its
// picking area.
WEXA_REGISTER_CONTROL(LCDPalette, new LCDPalette(a.owner, a.id, a.rect, a.visible));
WEXA_REGISTER_CONTROL(LCDPalette2, new LCDPalette2(a.owner, a.id, a.rect, a.visible));
WEXA_REGISTER_CONTROL(LCDPalette3, new LCDPalette3(a.owner, a.id, a.rect, a.visible));

namespace {

// Replaces black with the nearly black 0x000001, so colours passed through here are never plain
// black. The top byte is ignored in the test, so 0xFF000000 counts as black too.
COLORREF NotBlack(COLORREF c)
{
    return (c & 0xFFFFFF) == 0 ? 0x000001 : c;
}

void FillColumn(HDC dc, int x, int top, int bottom, COLORREF color)
{
    MRender::FillSolidRect(dc, x, top, 1, bottom - top, NotBlack(color));
}

// The skin picture through the engine's cache into the control's image slot.
int LoadMarker(MControlFont* c, const wchar_t* file, int frames)
{
    // Without a manager, a file name or a cache entry the control keeps its old marker. The
    // picture stays owned by the cache entry; the control holds a plain pointer that it must not
    // delete.
    if (!c->m_pManager || !file) return 0;
    ImgResInfo* info = c->m_pManager->AddImgResInfo(file, frames);
    if (!info) return 0;
    c->m_pImage = info->pImage.get();
    c->m_nFrameWidth = info->nWidth;
    c->m_nImageHeight = info->nHeight;
    c->m_nFrameCount = info->nCount;
    return 1;
}

void DrawMarker(MControlFont* c, HDC dc, int x, int y)
{
    if (!c->m_pImage) return;
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // Draws the first frame only, at its own size: the source starts at 0, 0 and is one frame
    // wide.
    g.DrawImage(c->m_pImage, Gdiplus::Rect(x, y, c->m_nFrameWidth, c->m_nImageHeight), 0, 0,
                c->m_nFrameWidth, c->m_nImageHeight, Gdiplus::UnitPixel);
}

// The control's cached look: (re)made at its size with the window behind it.
bool BeginLook(MControl* c, HDC& dc)
{
    const int w = c->m_rcControl.Width(), h = c->m_rcControl.Height();
    if (w <= 0 || h <= 0) return false;
    // The whole rectangle is later copied back opaquely, so the window's own pixels are put in
    // first. Without them, the places a picker leaves unpainted would show whatever the bitmap
    // held.
    c->UpdateMemDC(dc, w, h);
    if (!c->m_hMemDC) return false;
    ::BitBlt(c->m_hMemDC, 0, 0, w, h, dc, c->m_rcControl.left, c->m_rcControl.top, SRCCOPY);
    return true;
}

void ShowLook(MControl* c, HDC& dc)
{
    if (!c->m_hMemDC) return;
    ::BitBlt(dc, c->m_rcControl.left, c->m_rcControl.top, c->m_rcControl.Width(),
             c->m_rcControl.Height(), c->m_hMemDC, 0, 0, SRCCOPY);
}

// Lightness in steps of 1/200, from light to dark: 190 is 0.95 and 10 is 0.05. Entry 4, with 100,
// is 0.5, the pure hue, which is why a new hue always goes back to swatch 4.
const int kSwatchLightness[9] = {190, 175, 150, 125, 100, 75, 50, 25, 10};

}  // namespace

// ==== LCDPalette ====

LCDPalette::LCDPalette(MObject* owner, UINT id, CRect rect, int visible)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_selectColor(0),
      m_huePos(180),
      m_swatch(4),
      m_dragging(false)
{
    // Both rectangles are in window coordinates, unlike the drawing code, which counts from the
    // control's corner. SetControlRect therefore has to move them along.
    m_barRect = CRect(rect.left, rect.top, rect.right, rect.top + 20);
    m_swatchRect = CRect(rect.left, rect.top + 35, rect.right, rect.top + 51);
    UpdateSelectColor();
}

LCDPalette::~LCDPalette() {}

int LCDPalette::SwatchLightness(int k)
{
    return k >= 0 && k < 9 ? kSwatchLightness[k] : 0;
}

void LCDPalette::Repaint()
{
    paint::Repaint(this, 1);
}

void LCDPalette::UpdateSelectColor()
{
    // Needs m_swatch within 0 to 8, as it is used as an index unchecked. The starting values, hue
    // 180 and swatch 4, give a hue of 0.5 at lightness 0.5, which is cyan.
    m_selectColor = NotBlack(HslToRgb(static_cast<float>(m_huePos) / 360.0f, 1.0f,
                                      static_cast<float>(kSwatchLightness[m_swatch]) / 200.0f));
}

int LCDPalette::SetImage(const wchar_t* skinFileName, int frames)
{
    return LoadMarker(this, skinFileName, frames);
}

void LCDPalette::SetSelectColor(COLORREF color)
{
    m_selectColor = color;
    Repaint();
}

// Walks clockwise from the top edge. Each side stops 2 pixels short of the corner, where a quarter
// of a 4 x 4 circle takes over. Filling and outlining use the same opaque colour.
void LCDPalette::DrawRoundRectange(Gdiplus::Graphics& g, CRect r, COLORREF color)
{
    const float L = static_cast<float>(r.left), T = static_cast<float>(r.top),
                R = static_cast<float>(r.right), B = static_cast<float>(r.bottom);
    Gdiplus::GraphicsPath path;
    path.AddLine(L + 2, T, R - 2, T);
    path.AddArc(R - 4, T, 4.0f, 4.0f, 270.0f, 90.0f);
    path.AddLine(R, T + 2, R, B - 2);
    path.AddArc(R - 4, B - 4, 4.0f, 4.0f, 0.0f, 90.0f);
    path.AddLine(R - 2, B, L + 2, B);
    path.AddArc(L, B - 4, 4.0f, 4.0f, 90.0f, 90.0f);
    path.AddLine(L, B - 2, L, T + 2);
    path.AddArc(L, T, 4.0f, 4.0f, 180.0f, 90.0f);
    path.CloseFigure();
    const Gdiplus::Color c(255, GetRValue(color), GetGValue(color), GetBValue(color));
    Gdiplus::SolidBrush brush(c);
    g.FillPath(&brush, &path);
    Gdiplus::Pen pen(c, 1.0f);
    g.DrawPath(&pen, &path);
}

void LCDPalette::DrawControl(HDC& dc, CRect)
{
    if (!m_bUpdate || !m_hMemDC) {
        if (!BeginLook(this, dc)) return;
        HDC mem = m_hMemDC;
        const int W = m_rcControl.Width();
        // One column per degree, with 10 pixels left free on both sides, so the full turn from 0
        // to 360 needs a control 381 pixels wide.
        for (int i = 0; i <= W - 21; ++i)
            FillColumn(mem, 10 + i, 0, 20, HslToRgb(static_cast<float>(i) / 360.0f, 1.0f, 0.5f));
        const float hue = static_cast<float>(m_huePos) / 360.0f;
        for (int k = 0; k < 9; ++k)
            MRender::FillSolidRect(
                mem, 10 + 40 * k, 35, 40, 17,
                NotBlack(HslToRgb(hue, 1.0f, static_cast<float>(kSwatchLightness[k]) / 200.0f)));
        Gdiplus::Graphics g(mem);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        // The knob is 20 pixels wide and starts at m_huePos, so its middle is on the column of its
        // hue: at 180 it covers 180 to 200, and column 10 + 180 = 190 is its centre.
        g.FillEllipse(&white, m_huePos, 0, 20, 19);
        UpdateSelectColor();
        // Drawn last and taller than the row of swatches, 31 to 55 against 35 to 52, so the chosen
        // one covers its neighbours' level and stands out.
        DrawRoundRectange(g, CRect(10 + 40 * m_swatch, 31, 49 + 40 * m_swatch, 55), m_selectColor);
    }
    ShowLook(this, dc);
}

LONG LCDPalette::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}

void LCDPalette::SetControlRect(CRect rect)
{
    if (rect == m_rcControl) return;
    m_rcControl = rect;
    m_barRect = CRect(rect.left, rect.top, rect.right, rect.top + 20);
    m_swatchRect = CRect(rect.left, rect.top + 35, rect.right, rect.top + 51);
    Repaint();
}

void LCDPalette::SetControlEnabled(int enabled)
{
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    Repaint();
}

void LCDPalette::SetHueFromPointer(int x)
{
    // Takes off the 10 pixel margin so that the knob's middle lands under the pointer. With the
    // control at left 100, a pointer at 290 gives hue 180; positions beyond the ends stop at 0 and
    // 360.
    m_huePos = std::min(360, std::max(0, x - static_cast<int>(m_rcControl.left + 10)));
    m_swatch = 4;
    UpdateSelectColor();
    Repaint();
}

int LCDPalette::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (!m_rcControl.PtInRect(point)) return 1;
    const int x = point.x - m_rcControl.left, y = point.y - m_rcControl.top;
    if (m_barRect.PtInRect(point)) {
        // Only a press on the knob itself starts a drag; elsewhere on the strip the hue just jumps
        // there. The test has to come first, because SetHueFromPointer moves the knob under the
        // pointer.
        if (x >= m_huePos && x <= m_huePos + 20 && y >= 0 && y <= 19) m_dragging = true;
        SetHueFromPointer(point.x);
    } else if (m_swatchRect.PtInRect(point)) {
        for (int k = 0; k < 9; ++k) {
            // The swatches touch each other: swatch 0 takes x from 10 to 49 and swatch 1 from 50
            // to 89. The margins to the left and right select nothing.
            if (x >= 10 + 40 * k && x <= 49 + 40 * k && y >= 35 && y <= 51) {
                if (k != m_swatch) {
                    m_swatch = k;
                    UpdateSelectColor();
                    Repaint();
                }
                break;
            }
        }
    }
    return 1;
}

int LCDPalette::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    // A drag pauses while the pointer is outside the control and goes on when it returns, as only
    // a button release ends it.
    if (m_dragging && m_rcControl.PtInRect(point)) SetHueFromPointer(point.x);
    return 1;
}

int LCDPalette::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    m_dragging = false;
    if (m_rcControl.PtInRect(point) && (m_barRect.PtInRect(point) || m_swatchRect.PtInRect(point)))
        SendMessageW(2, 0, 0);
    return 1;
}

int LCDPalette::OnControlScroll(int, UINT down, CPoint point)
{
    if (!m_rcControl.PtInRect(point)) return 0;
    const int pos = std::min(360, std::max(0, m_huePos + (down == 1 ? -2 : 2)));
    // At either end a further step changes nothing, so the chosen swatch is kept instead of
    // falling back to 4. The wheel moves the hue by 2 degrees and sends no message.
    if (pos != m_huePos) {
        m_huePos = pos;
        m_swatch = 4;
        UpdateSelectColor();
        Repaint();
    }
    return 1;
}

// ==== LCDPalette2 ====

namespace {

// The slider's bar runs from 10 pixels inside the control's left edge to its
// right edge; the marker picture's middle points at the hue it stands for.
const int kBarLeft = 10;

// Half the marker's width, or 5 while no marker picture is loaded. All conversions between marker
// position and hue go through it, so they agree on where the marker points.
int MarkerHalf(const MControlFont* c)
{
    return c->m_nFrameWidth > 0 ? c->m_nFrameWidth / 2 : 5;
}

// HSV with h in degrees 0 .. 360 and s, v in 0 .. 1, as the colour square
// spreads them: saturation across, value down.
COLORREF HsvToRgb(float h, float s, float v)
{
    // Wraps 360 round to 0 and lifts negative hues to 0, then splits the circle into six sectors.
    // A hue of 90 gives 1.5: sector 1, with f at 0.5. At full saturation and value, p is 0 and q
    // is 0.5, which ends as RGB(128, 255, 0).
    h = std::fmod(std::max(0.0f, h), 360.0f) / 60.0f;
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    float r = v, g = t, b = p;
    HueSectorChannels(sector, v, p, q, t, r, g, b);
    // Rounds to the nearest step; the cap is needed because a full channel comes to 255.5.
    auto byte = [](float x) { return static_cast<BYTE>(std::min(255.0f, x * 255.0f + 0.5f)); };
    return RGB(byte(r), byte(g), byte(b));
}

// The inverse of HsvToRgb, with h in degrees. Black gives a saturation of 0 instead of a division
// by zero, and any grey gives hue 0, so callers must look at s before they trust h.
void RgbToHsv(COLORREF c, float& h, float& s, float& v)
{
    const float r = GetRValue(c) / 255.0f, g = GetGValue(c) / 255.0f, b = GetBValue(c) / 255.0f;
    const float hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    const float d = hi - lo;
    v = hi;
    s = hi > 0.0f ? d / hi : 0.0f;
    h = 0.0f;
    if (d > 0.0f) {
        if (hi == r)
            h = 60.0f * std::fmod((g - b) / d + 6.0f, 6.0f);
        else if (hi == g)
            h = 60.0f * ((b - r) / d + 2.0f);
        else
            h = 60.0f * ((r - g) / d + 4.0f);
    }
}

}  // namespace

LCDPalette2::LCDPalette2(MObject* owner, UINT id, CRect rect, int visible)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_selectColor(0),
      m_huePos(180),
      m_barRect(rect),
      m_dragging(false)
{
    UpdateSelectColor();
}

LCDPalette2::~LCDPalette2() {}

void LCDPalette2::Repaint()
{
    paint::Repaint(this, 1);
}

// m_huePos is the marker's left edge, so half its width is added to find the column it points at.
// In a control 370 wide with a half width of 5, position 180 means column 175 of 360, hue 175. A
// control no wider than the margin answers 0.
int LCDPalette2::GetHue() const
{
    const int span = m_rcControl.Width() - kBarLeft;
    if (span <= 0) return 0;
    const int column = m_huePos + MarkerHalf(this) - kBarLeft;
    return std::min(360, std::max(0, (column * 360) / span));
}

void LCDPalette2::UpdateSelectColor()
{
    // The top byte is set to 0xFF here and in SetSelectColor, so mask it off before comparing with
    // a plain COLORREF.
    m_selectColor = 0xFF000000u | HslToRgb(static_cast<float>(GetHue()) / 360.0f, 1.0f, 0.5f);
}

void LCDPalette2::SetHuePos(int pos)
{
    // Limits the position to the control, not to the bar; GetHue brings what lies beyond the bar's
    // ends back to 0 or 360.
    m_huePos = std::min(std::max(0, m_rcControl.Width()), std::max(0, pos));
    UpdateSelectColor();
    Repaint();
}

void LCDPalette2::SetHueOf(COLORREF color)
{
    float h = 0, s = 0, v = 0;
    RgbToHsv(color & 0xFFFFFF, h, s, v);
    const int span = m_rcControl.Width() - kBarLeft;
    // A grey has no hue: the marker stays where it is.
    if (s <= 0.0f || v <= 0.0f || span <= 0) return;
    // Undoes GetHue, rounded to the nearest pixel: hue 120 on a 360 pixel bar with a half width of
    // 5 gives 10 + 120 - 5 = 125. On a 180 pixel bar one pixel is 2 degrees, so GetHue may answer
    // a degree off.
    SetHuePos(kBarLeft + static_cast<int>(h * static_cast<float>(span) / 360.0f + 0.5f) -
              MarkerHalf(this));
}

int LCDPalette2::SetImage(const wchar_t* skinFileName, int frames)
{
    const int loaded = LoadMarker(this, skinFileName, frames);
    // A marker of another width points at another column from the same position, so the colour has
    // to be worked out again.
    UpdateSelectColor();
    return loaded;
}

void LCDPalette2::SetSelectColor(COLORREF color)
{
    m_selectColor = 0xFF000000u | (color & 0xFFFFFF);
    Repaint();
}

void LCDPalette2::DrawControl(HDC& dc, CRect)
{
    if (!m_bUpdate || !m_hMemDC) {
        if (!BeginLook(this, dc)) return;
        HDC mem = m_hMemDC;
        const int W = m_rcControl.Width(), H = m_rcControl.Height();
        const int span = W - kBarLeft;
        for (int k = 0; span > 0 && k < span; ++k) {
            // The same integer division as in GetHue, so the colour under the marker's middle is
            // the one reported. The bar fills the bottom 20 pixels and the marker stands directly
            // above it.
            const int hue = (k * 360) / span;
            FillColumn(mem, kBarLeft + k, H - 20, H,
                       HslToRgb(static_cast<float>(hue) / 360.0f, 1.0f, 0.5f));
        }
        DrawMarker(this, mem, m_huePos, H - m_nImageHeight - 20);
        UpdateSelectColor();
    }
    ShowLook(this, dc);
}

LONG LCDPalette2::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}

void LCDPalette2::SetControlRect(CRect rect)
{
    if (rect == m_rcControl) return;
    m_rcControl = rect;
    // The whole control counts as the bar for the mouse, including the marker's area above the
    // painted strip.
    m_barRect = rect;
    // The marker keeps its pixel position, and on a bar of another width that position means
    // another hue.
    UpdateSelectColor();
    Repaint();
}

void LCDPalette2::SetControlEnabled(int enabled)
{
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    Repaint();
}

void LCDPalette2::SetHueFromPointer(int x)
{
    SetHuePos(x - static_cast<int>(m_rcControl.left) - MarkerHalf(this));
}

int LCDPalette2::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_rcControl.PtInRect(point) && m_barRect.PtInRect(point)) {
        const int x = point.x - m_rcControl.left;
        // Tested against the marker's old place, before the next line moves it. A press further
        // away sets the hue without starting a drag.
        if (x >= m_huePos && x <= m_huePos + 20) m_dragging = true;
        SetHueFromPointer(point.x);
    }
    return 1;
}

int LCDPalette2::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_dragging && m_rcControl.PtInRect(point)) SetHueFromPointer(point.x);
    return 1;
}

int LCDPalette2::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    m_dragging = false;
    if (m_rcControl.PtInRect(point) && m_barRect.PtInRect(point)) SendMessageW(2, 0, 0);
    return 1;
}

int LCDPalette2::OnControlScroll(int, UINT down, CPoint point)
{
    if (!m_rcControl.PtInRect(point)) return 0;
    const int old = m_huePos;
    // Steps are 2 pixels here, not 2 degrees; how much hue that is depends on the width of the
    // bar.
    const int pos =
        std::min(std::max(0, m_rcControl.Width()), std::max(0, m_huePos + (down == 1 ? -2 : 2)));
    if (pos != old) SetHuePos(pos);
    return 1;
}

// ==== LCDPalette3 ====

LCDPalette3::LCDPalette3(MObject* owner, UINT id, CRect rect, int visible)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_oldGradientBitmap(nullptr),
      m_bitmapInfo(),
      m_gradientBits(nullptr),
      m_selectColor(0x0000FF),
      m_hue(0),
      m_saturation(200),
      m_value(200),
      m_palletHeight(0),
      m_markerPoint(0, 0)
{}

LCDPalette3::~LCDPalette3()
{
    FreeGradient();
}

void LCDPalette3::Repaint()
{
    paint::Repaint(this, 1);
}

void LCDPalette3::FreeGradient()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back in first. The pixel pointer belongs to the bitmap and dies with it, so it is
    // cleared as well.
    if (m_gradientDC && m_oldGradientBitmap) SelectObject(m_gradientDC, m_oldGradientBitmap);
    m_gradientBitmap.reset();
    m_gradientDC.reset();
    m_oldGradientBitmap = nullptr;
    m_gradientBits = nullptr;
    m_bitmapInfo = BITMAP();
}

bool LCDPalette3::EnsureGradient(HDC compatible)
{
    // m_gradientBits doubles as the sign that everything is ready, which is why it is set last.
    // After a failure nothing half made is left, and the next call tries again.
    if (m_gradientBits) return true;
    FreeGradient();
    m_gradientDC.reset(CreateCompatibleDC(compatible));
    if (!m_gradientDC) return false;
    void* bits = nullptr;
    m_gradientBitmap.reset(
        MRender::CreateTopDownARGB32Bitmap(m_gradientDC, GRADIENT_WIDTH, GRADIENT_HEIGHT, &bits));
    if (!m_gradientBitmap) {
        FreeGradient();
        return false;
    }
    m_oldGradientBitmap = SelectObject(m_gradientDC, m_gradientBitmap);
    // Asks GDI for the real row length and pixel depth, which UpdateBarData uses to step through
    // the memory.
    GetObjectW(m_gradientBitmap, sizeof(m_bitmapInfo), &m_bitmapInfo);
    m_gradientBits = static_cast<unsigned char*>(bits);
    return true;
}

void LCDPalette3::InitControl(PaintManager* manager)
{
    // EnsureGradient keeps a finished gradient, so the old one must go for the new one to be made
    // for this manager's device context.
    FreeGradient();
    EnsureGradient(manager ? manager->GetPaintDC() : nullptr);
    PlaceMarker();
    UpdateBarData();
}

// The square's size in pixels of its gradient (the control's, within the
// gradient's bitmap).
CSize LCDPalette3::GradientSize() const
{
    // At least 1 x 1, even for an empty control, and never beyond the bitmap. A larger control
    // gets its square stretched in DrawControl.
    return CSize(std::min<int>(GRADIENT_WIDTH, std::max(1, m_rcControl.Width())),
                 std::min<int>(GRADIENT_HEIGHT, std::max(1, m_rcControl.Height())));
}

// The marker sits on the chosen colour's saturation (across) and value
// (down), so the square shows there the colour the owner's fields read.
void LCDPalette3::PlaceMarker()
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    // Adding 100 before dividing by 200 rounds to the nearest pixel. In a square 101 wide,
    // saturation 50 gives (5000 + 100) / 200 = 25. Value is turned round, so 200 is at the top and
    // 0 at the bottom.
    const int x = (m_saturation * std::max(0, W - 1) + 100) / 200;
    const int y = ((200 - m_value) * std::max(0, H - 1) + 100) / 200;
    m_markerPoint = CPoint(std::max(0, x), std::max(0, y));
}

// Refills the square for the current hue and size. Neither the marker nor the chosen colour
// matters here, so PickAt can do without it.
void LCDPalette3::UpdateBarData()
{
    m_palletHeight = m_rcControl.Height();
    if (!EnsureGradient(m_pManager ? m_pManager->GetPaintDC() : nullptr)) return;
    // GDI may still have queued drawing for this bitmap; it has to finish before the pixels are
    // written directly.
    GdiFlush();
    const int stride = m_bitmapInfo.bmWidthBytes;
    const int bytesPerPixel = m_bitmapInfo.bmBitsPixel / 8;
    if (bytesPerPixel < 3 || stride <= 0) return;
    const CSize size = GradientSize();
    for (int y = 0; y < size.cy; ++y) {
        unsigned char* line = m_gradientBits + static_cast<size_t>(y) * stride;
        // Rows start at the top, so the first has full value and the last has 0. A single row or
        // column would divide by zero and counts as 1 instead.
        const float v = size.cy > 1 ? 1.0f - static_cast<float>(y) / (size.cy - 1) : 1.0f;
        for (int x = 0; x < size.cx; ++x) {
            const float s = size.cx > 1 ? static_cast<float>(x) / (size.cx - 1) : 1.0f;
            const COLORREF c = HsvToRgb(static_cast<float>(m_hue), s, v);
            unsigned char* px = line + x * bytesPerPixel;
            // The bitmap stores blue first, whereas a COLORREF keeps red in its lowest byte.
            px[0] = GetBValue(c);
            px[1] = GetGValue(c);
            px[2] = GetRValue(c);
            if (bytesPerPixel == 4) px[3] = 0;
        }
    }
}

// Calculates the colour instead of reading a pixel, so it works without a gradient and is not
// affected by stretching. Points outside the square take the nearest edge, and a control without a
// size keeps its present colour.
COLORREF LCDPalette3::ColorAt(int x, int y) const
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return m_selectColor;
    const float s = W > 1 ? std::min(1.0f, std::max(0.0f, static_cast<float>(x) / (W - 1))) : 1.0f;
    const float v =
        H > 1 ? 1.0f - std::min(1.0f, std::max(0.0f, static_cast<float>(y) / (H - 1))) : 1.0f;
    return NotBlack(HsvToRgb(static_cast<float>(m_hue), s, v));
}

int LCDPalette3::SetImage(const wchar_t* skinFileName, int frames)
{
    return LoadMarker(this, skinFileName, frames);
}

void LCDPalette3::SetSelectColor(COLORREF color)
{
    float h = 0, s = 0, v = 0;
    RgbToHsv(color & 0xFFFFFF, h, s, v);
    // A grey keeps the square's hue: every grey lies on its left edge.
    if (s > 0.0f && v > 0.0f) m_hue = std::min(359, static_cast<int>(h + 0.5f));
    m_saturation = static_cast<int>(s * 200.0f + 0.5f);
    m_value = static_cast<int>(v * 200.0f + 0.5f);
    // The colour is kept exactly as given; only the marker is placed from the rounded steps.
    m_selectColor = color;
    PlaceMarker();
    UpdateBarData();
    Repaint();
}

void LCDPalette3::SetHue(int degrees)
{
    m_hue = std::min(359, std::max(0, degrees));
    UpdateBarData();
    // The marker stays where it is, so saturation and value are kept and only the colour beneath
    // it changes. A hue of 360, which LCDPalette2 can report, becomes 359.
    m_selectColor = ColorAt(m_markerPoint.x, m_markerPoint.y);
    Repaint();
}

void LCDPalette3::SetPalletHeight(int height)
{
    m_palletHeight = height;
    Repaint();
}

void LCDPalette3::DrawControl(HDC& dc, CRect)
{
    if (!m_bUpdate || !m_hMemDC) {
        if (!BeginLook(this, dc)) return;
        if (m_gradientDC) {
            const CSize size = GradientSize();
            const int oldMode = SetStretchBltMode(m_hMemDC, HALFTONE);
            // Windows asks for the brush origin to be set after switching to HALFTONE, or the
            // brush pattern may be misaligned.
            SetBrushOrgEx(m_hMemDC, 0, 0, nullptr);
            // Only the filled part of the gradient is the source; the rest of the bitmap may hold
            // pixels from a larger size.
            StretchBlt(m_hMemDC, 0, 0, m_rcControl.Width(), m_rcControl.Height(), m_gradientDC, 0,
                       0, size.cx, size.cy, SRCCOPY);
            SetStretchBltMode(m_hMemDC, oldMode);
        }
        DrawMarker(this, m_hMemDC, m_markerPoint.x - m_nFrameWidth / 2,
                   m_markerPoint.y - m_nImageHeight / 2);
    }
    ShowLook(this, dc);
}

LONG LCDPalette3::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}

void LCDPalette3::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    UpdateBarData();
    // The marker is stored in pixels, so a new size needs it placed again from saturation and
    // value, which keeps it on the same colour.
    PlaceMarker();
    Repaint();
}

void LCDPalette3::SetControlEnabled(int enabled)
{
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    Repaint();
}

// Expects a window point inside the control; the callers check that. The hue calculated back from
// the picked colour is dropped on purpose: a grey would give 0 and turn the whole square red.
void LCDPalette3::PickAt(CPoint point)
{
    m_markerPoint = CPoint(point.x - m_rcControl.left, point.y - m_rcControl.top);
    m_selectColor = ColorAt(m_markerPoint.x, m_markerPoint.y);
    float h = 0, s = 0, v = 0;
    RgbToHsv(m_selectColor & 0xFFFFFF, h, s, v);
    m_saturation = static_cast<int>(s * 200.0f + 0.5f);
    m_value = static_cast<int>(v * 200.0f + 0.5f);
    Repaint();
}

int LCDPalette3::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_rcControl.PtInRect(point)) PickAt(point);
    return 1;
}

int LCDPalette3::OnControlMouseMove(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // Reads the button from the message flags instead of keeping a drag state, so a release
    // outside the control leaves nothing to reset. Each step of a drag sends 27; the release sends
    // 2.
    if ((flags & MK_LBUTTON) && m_rcControl.PtInRect(point)) {
        PickAt(point);
        SendMessageW(27, 0, 0);
    }
    return 1;
}

int LCDPalette3::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_rcControl.PtInRect(point)) {
        PickAt(point);
        SendMessageW(2, 0, 0);
    }
    return 1;
}

int LCDPalette3::OnControlScroll(int, UINT, CPoint)
{
    return 1;
}

}  // namespace WEXA
