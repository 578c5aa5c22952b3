// NimbrelEffect: painting on screen and off screen, sampling the key colours
// of modes 2 and 5, and the mouse editing of light layers.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "GlyphFaces.h"
#include "Manager.h"
#include "NimbrelEffect.h"
#include "PaintManager.h"
#include "SharedPicture.h"
#include "DirectPixels.h"
#include "GdiOwners.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {

namespace {

// The brightest channel a key or strip light needs to count as lit.
const int kUnlitLevel = 0x20;

// A pixel of a bottom-up 32-bit picture as COLORREF; a point outside the
// picture counts as black (never CLR_INVALID).
COLORREF ReadPixel(const unsigned char* bits, int width, int height, int x, int y)
{
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const unsigned char* p = bits + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Below this level a key or strip light reads as off: the faint remnant a
// music layer leaves would otherwise be a black dot on the glowing strip, or
// a cap darker than an unlit one.
bool Faint(COLORREF c)
{
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < kUnlitLevel;
}

// The pixel a key's colour is read from (r in picture coordinates).
POINT SamplePoint(const CRect& r)
{
    return r.Width() >= 10 ? POINT{r.left + 20, r.top + 10} : POINT{r.left + 3, r.top + 3};
}

// Sample points in rows, top to bottom, each row left to right.
bool InRowOrder(const POINT& a, const POINT& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

Gdiplus::Color KeyArgb(COLORREF c)
{
    return Gdiplus::Color(0xFF, GetRValue(c), GetGValue(c), GetBValue(c));
}

int Level(COLORREF c)
{
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
}

// A strip light over the strip's glow (under its place): as bright as the
// glow or brighter, it shows its colour as it is; dimmer (say a dark screen
// colour in screen sync), it adds its hue at full brightness, as opaque as
// the light is bright, so it tints the glow instead of punching a dark dot
// into it.
Gdiplus::Color StripLightArgb(COLORREF c, COLORREF glow)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const int level = Level(c);
    if (level >= Level(glow)) return KeyArgb(c);
    auto full = [level](int channel) {
        return static_cast<BYTE>((channel * 255 + level / 2) / level);
    };
    return Gdiplus::Color(static_cast<BYTE>(level), full(r), full(g), full(b));
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(double r, double g, double b)
{
    static const std::vector<double> linear = [] {
        std::vector<double> table(256);
        for (int level = 0; level < 256; ++level) {
            const double c = level / 255.0;
            table[level] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    auto at = [](double level) {
        return linear[static_cast<size_t>(std::clamp(std::lround(level), 0L, 255L))];
    };
    return 0.2126 * at(r) + 0.7152 * at(g) + 0.0722 * at(b);
}

// The colour a lit key tints its cap with (at alpha 0x5A, the legend spared):
// the light's own, darkened as far as needed for the picture's legend to read
// on the tinted cap (4.5:1, aimed at 5:1 as the cap's shading runs above and
// below its middle level). At full strength a white or yellow light left the
// legend at about 3.5:1. The cap's rim still shows the light as it is.
COLORREF CapTint(COLORREF light, COLORREF cap, COLORREF legend)
{
    const double a = 0x5A / 255.0;
    const double lr = GetRValue(light), lg = GetGValue(light), lb = GetBValue(light);
    const double cr = GetRValue(cap), cg = GetGValue(cap), cb = GetBValue(cap);
    const double text = Luminance(GetRValue(legend), GetGValue(legend), GetBValue(legend));
    auto contrast = [&](double k) {
        const double tinted =
            Luminance(cr + a * (k * lr - cr), cg + a * (k * lg - cg), cb + a * (k * lb - cb));
        return (std::max(text, tinted) + 0.05) / (std::min(text, tinted) + 0.05);
    };
    // Nothing that reads as a legend on the bare cap (an icon's faint lines,
    // the edge of the plate): the light as it is.
    const double bare = Luminance(cr, cg, cb);
    if ((std::max(text, bare) + 0.05) / (std::min(text, bare) + 0.05) < 4.5) return light;
    // The brightest readable tint; failing that, the most readable one.
    const int steps = 32;
    int best = steps;
    double bestContrast = 0;
    for (int step = steps; step >= 0; --step) {
        const double c = contrast(double(step) / steps);
        if (c >= 5.0) {
            best = step;
            break;
        }
        if (c > bestContrast) {
            bestContrast = c;
            best = step;
        }
    }
    const double k = double(best) / steps;
    auto scaled = [k](double level) { return static_cast<BYTE>(std::lround(k * level)); };
    return RGB(scaled(lr), scaled(lg), scaled(lb));
}

// The platform's GDI+ may fill and outline with hard edges even when asked to
// smooth them, which leaves the rounded corners of a lit key and the round
// strip lights stepped. These shapes are therefore blended into the picture
// here, each pixel by how much of it the shape covers. A pixel (x, y) is the
// square from x - 0.5 to x + 0.5 (as GDI+ places pixels), and the coverage
// is taken from the shape's signed distance at the pixel's centre: exact
// along straight edges, close along curves.

// Signed distance from (px, py) to the rounded rectangle (left, top) -
// (right, bottom) with corners of radius `radius`: negative inside.
float RoundedRectDistance(float px, float py, float left, float top, float right, float bottom,
                          float radius)
{
    radius = std::max(0.0f, std::min({radius, (right - left) / 2, (bottom - top) / 2}));
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float qx = std::fabs(px - cx) - ((right - left) / 2 - radius);
    const float qy = std::fabs(py - cy) - ((bottom - top) / 2 - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance from (px, py) to the ellipse in the box (left, top) -
// (right, bottom), negative inside (a close estimate off a circle).
float EllipseDistance(float px, float py, float left, float top, float right, float bottom)
{
    const float a = std::max(0.01f, (right - left) / 2), b = std::max(0.01f, (bottom - top) / 2);
    const float x = px - (left + right) / 2, y = py - (top + bottom) / 2;
    const float k0 = std::sqrt((x / a) * (x / a) + (y / b) * (y / b));
    const float k1 = std::sqrt((x / (a * a)) * (x / (a * a)) + (y / (b * b)) * (y / (b * b)));
    if (k1 < 1e-6f) return -std::min(a, b);
    return k0 * (k0 - 1) / k1;
}

// How much of a pixel a filled shape covers, 0 to 1, from the distance at
// its centre.
float FillCover(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// How much of a pixel an outline of width `pen`, centred on the shape's
// edge, covers.
float OutlineCover(float distance, float pen)
{
    return std::clamp(pen / 2 + 0.5f - std::fabs(distance), 0.0f, 1.0f) *
           std::min(1.0f, std::max(pen, 0.0f));
}

// Calls visit(x, y, cover) for each pixel of a bottom-up 32-bit picture
// within (left, top) - (right, bottom) that `cover(x, y)` covers (0 to 1).
template <class Cover, class Visit>
void ForCovered(int width, int height, float left, float top, float right, float bottom,
                Cover cover, Visit visit)
{
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(right)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float c = cover(static_cast<float>(x), static_cast<float>(y));
            if (c > 0) visit(x, y, c);
        }
}

// Moves a pixel `weight`/255 of the way to a colour (blue, green, red).
inline void BlendPixel(unsigned char* p, const int colourBgr[3], int weight)
{
    for (int k = 0; k < 3; ++k)
        p[k] = static_cast<unsigned char>(p[k] + ((colourBgr[k] - p[k]) * weight + 127) / 255);
}

// BlendPixel over a row of pixels, each by its own weight (at most 0x5A; 0
// leaves a pixel as it is), with the same result, two pixels at a time: the
// channels' differences times weights fit 16 bits, and the division by 255
// (rounded toward zero, as BlendPixel's) is a multiplication: for |v| up to
// 255 * 0x5A + 127, |v| / 255 == (|v| * 32897) >> 23.
void BlendRowTint(unsigned char* row, const unsigned short* weights, int count,
                  const int colourBgr[3])
{
    const __m128i colour =
        _mm_setr_epi16(static_cast<short>(colourBgr[0]), static_cast<short>(colourBgr[1]),
                       static_cast<short>(colourBgr[2]), 0, static_cast<short>(colourBgr[0]),
                       static_cast<short>(colourBgr[1]), static_cast<short>(colourBgr[2]), 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(127);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(32897));
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        const short w0 = static_cast<short>(weights[x]), w1 = static_cast<short>(weights[x + 1]);
        if ((w0 | w1) == 0) continue;
        unsigned char* at = row + static_cast<size_t>(x) * 4;
        const __m128i p =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
        // The alpha lanes' weight is 0: (0 + 127) / 255 leaves them as they are.
        const __m128i weight = _mm_setr_epi16(w0, w0, w0, 0, w1, w1, w1, 0);
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(colour, p), weight), round);
        const __m128i sign = _mm_srai_epi16(v, 15);
        const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
        __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(magnitude, reciprocal), 7);
        q = _mm_sub_epi16(_mm_xor_si128(q, sign), sign);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at),
                         _mm_packus_epi16(_mm_add_epi16(p, q), zero));
    }
    for (; x < count; ++x)
        if (weights[x]) BlendPixel(row + static_cast<size_t>(x) * 4, colourBgr, weights[x]);
}

// Index of pixel (x, y) in a bottom-up 32-bit picture of that height.
inline size_t PixelIndex(int width, int height, int x, int y)
{
    return static_cast<size_t>(height - 1 - y) * width + x;
}

// A filled ellipse in the box (left, top) - (right, bottom), its colour's
// alpha kept, each pixel by how much of it the ellipse covers.
void BlendEllipse(unsigned char* bits, int width, int height, float left, float top, float right,
                  float bottom, Gdiplus::Color colour)
{
    const int colourBgr[3] = {colour.GetB(), colour.GetG(), colour.GetR()};
    ForCovered(
        width, height, left, top, right, bottom,
        [&](float x, float y) {
            return FillCover(EllipseDistance(x, y, left, top, right, bottom));
        },
        [&](int x, int y, float c) {
            const int weight = static_cast<int>(std::lround(c * colour.GetA()));
            if (weight > 0)
                BlendPixel(bits + PixelIndex(width, height, x, y) * 4, colourBgr, weight);
        });
}

// The key cap's face in a key's rectangle: the rim lies inside its edge.
CRect CapFace(const CRect& r)
{
    return CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 2);
}

// A key's plan for the picture in bits (see KeyLightPlan), r a key cap's
// rectangle in picture coordinates.
//  - The cap as the picture has it: its middle level (the legend covers
//    little of it); the legend: its brightest.
//  - The tint: every pixel of the face's rounded rectangle (corners of radius
//    5) moves 0x5A/255 of the way to it, less the nearer it is to the
//    legend's brightness, so the legend keeps its colour and its smoothed
//    edges blend into the tinted cap; along the rounded edge a pixel moves by
//    as much of it as the rectangle covers.
void MakeKeyLightPlan(const unsigned char* bits, int w, int h, const CRect& r, KeyLightPlan& plan)
{
    plan = KeyLightPlan();
    plan.rect = r;
    plan.width = w;
    plan.height = h;
    CRect inside;
    if (inside.IntersectRect(&r, CRect(0, 0, w, h))) {
        plan.under.reserve(static_cast<size_t>(inside.Width()) * inside.Height());
        const UINT32* pixels = reinterpret_cast<const UINT32*>(bits);
        for (int y = inside.top; y < inside.bottom; ++y) {
            const UINT32* row = pixels + PixelIndex(w, h, inside.left, y);
            plan.under.insert(plan.under.end(), row, row + inside.Width());
        }
    }
    const CRect face = CapFace(r);
    int counts[256] = {};
    COLORREF byLevel[256] = {};
    int total = 0;
    for (int row = face.top + 3; row < face.bottom - 3; ++row)
        for (int column = face.left + 3; column < face.right - 3; ++column) {
            const COLORREF p = ReadPixel(bits, w, h, column, row);
            ++counts[Level(p)];
            byLevel[Level(p)] = p;
            ++total;
        }
    for (int level = 0, seen = 0; level < 256; ++level) {
        if (!counts[level]) continue;
        if (seen <= total / 2) plan.cap = byLevel[level];
        seen += counts[level];
        plan.legend = byLevel[level];
    }
    // Spared: from halfway between the cap's level and the legend's, fully at
    // the legend's.
    const int from = (Level(plan.cap) + Level(plan.legend)) / 2;
    const int span = std::max(1, Level(plan.legend) - from);
    const float radius = 5;
    const float left = static_cast<float>(face.left), top = static_cast<float>(face.top);
    const float right = static_cast<float>(face.right), bottom = static_cast<float>(face.bottom);
    const int x0 = std::max(0, int(face.left) - 1), x1 = std::min(w, int(face.right) + 1);
    const int y0 = std::max(0, int(face.top) - 1), y1 = std::min(h, int(face.bottom) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    plan.tintLeft = x0;
    plan.tintTop = y0;
    plan.tintWidth = x1 - x0;
    plan.tintRows = y1 - y0;
    plan.tintWeights.assign(static_cast<size_t>(plan.tintWidth) * plan.tintRows, 0);
    unsigned short* weights = plan.tintWeights.data();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++weights) {
            const float cover = FillCover(RoundedRectDistance(
                static_cast<float>(x), static_cast<float>(y), left, top, right, bottom, radius));
            if (cover <= 0) continue;
            const unsigned char* p = bits + PixelIndex(w, h, x, y) * 4;
            const int level = std::max({p[0], p[1], p[2]});
            const int spare = std::clamp((level - from) * 255 / span, 0, 255);
            const int weight = static_cast<int>(std::lround(cover * (0x5A * (255 - spare) / 255)));
            *weights = static_cast<unsigned short>(std::clamp(weight, 0, 0x5A));
        }
}

// Whether the plan was made for the key at r on the picture as bits holds it.
bool PlanHolds(const KeyLightPlan& plan, const unsigned char* bits, int w, int h, const CRect& r)
{
    if (plan.rect != r || plan.width != w || plan.height != h) return false;
    CRect inside;
    if (!inside.IntersectRect(&r, CRect(0, 0, w, h))) return plan.under.empty();
    if (plan.under.size() != static_cast<size_t>(inside.Width()) * inside.Height()) return false;
    const UINT32* pixels = reinterpret_cast<const UINT32*>(bits);
    const UINT32* kept = plan.under.data();
    for (int y = inside.top; y < inside.bottom; ++y, kept += inside.Width()) {
        const UINT32* row = pixels + PixelIndex(w, h, inside.left, y);
        if (!std::equal(row, row + inside.Width(), kept)) return false;
    }
    return true;
}

// The rim of a key's plan for a pen of 1 (wide false) or 2 pixels: a rounded
// rectangle's outline centred inside the cap's edge, each pixel by how much
// of it the outline covers.
const std::vector<KeyLightPlan::Cover>& PlanRim(KeyLightPlan& plan, bool wide)
{
    std::vector<KeyLightPlan::Cover>& rim = plan.rims[wide ? 1 : 0];
    if (plan.rimsMade[wide ? 1 : 0]) return rim;
    plan.rimsMade[wide ? 1 : 0] = true;
    const CRect& r = plan.rect;
    const float left = static_cast<float>(r.left) + 1, top = static_cast<float>(r.top) + 1;
    const float right = static_cast<float>(r.right) - 1, bottom = static_cast<float>(r.bottom) - 2;
    const float pen = wide ? 2.0f : 1.0f, radius = 5, reach = pen / 2 + 1;
    const int w = plan.width, h = plan.height;
    ForCovered(
        w, h, left - reach, top - reach, right + reach, bottom + reach,
        [&](float x, float y) {
            return OutlineCover(RoundedRectDistance(x, y, left, top, right, bottom, radius), pen);
        },
        [&](int x, int y, float c) {
            rim.push_back({static_cast<UINT32>(PixelIndex(w, h, x, y)), c,
                           static_cast<int>(std::lround(c * 255))});
        });
    return rim;
}

// A key's light on the keyboard picture (bits holds the picture as it is
// under the key, as the plan was made for): the cap tinted and rimmed.
void BlendKeyLight(unsigned char* bits, KeyLightPlan& plan, COLORREF color, bool highlighted)
{
    // A faint light (the remnant a music layer leaves on a key it does not
    // reach) reads as off, as on the strips: tinting with it would only
    // darken the cap and its legend.
    const bool unlit = Faint(color);
    if (unlit && !highlighted) return;
    if (!unlit) {
        if (plan.light != color) {
            plan.tint = CapTint(color, plan.cap, plan.legend);
            plan.light = color;
        }
        const int tint[3] = {GetBValue(plan.tint), GetGValue(plan.tint), GetRValue(plan.tint)};
        const unsigned short* weights = plan.tintWeights.data();
        for (int y = plan.tintTop; y < plan.tintTop + plan.tintRows; ++y, weights += plan.tintWidth)
            BlendRowTint(bits + PixelIndex(plan.width, plan.height, plan.tintLeft, y) * 4, weights,
                         plan.tintWidth, tint);
    }
    // The light rims the cap with a fine line inside its edge (a chosen key
    // with the selection's wider one): a pale light, as screen sync often
    // samples, would otherwise ring the cap in a thick white outline. Blended
    // here, smoothed, as the tint is: the platform's outline may come out
    // stepped at the corners.
    const Gdiplus::Color rim = highlighted ? Manager::m_select_color : KeyArgb(color);
    const int colourBgr[3] = {rim.GetB(), rim.GetG(), rim.GetR()};
    const int alpha = rim.GetA();
    for (const KeyLightPlan::Cover& entry : PlanRim(plan, highlighted)) {
        const int weight =
            alpha == 255 ? entry.opaque : static_cast<int>(std::lround(entry.cover * alpha));
        if (weight > 0) BlendPixel(bits + static_cast<size_t>(entry.pixel) * 4, colourBgr, weight);
    }
}

// A strip light (a key narrower than 10 pixels, r in picture coordinates)
// glowing on the keyboard picture's strip in bits.
void DrawStripLight(unsigned char* bits, int w, int h, const CRect& r, COLORREF color,
                    bool highlighted)
{
    if (!highlighted && Faint(color)) return;
    // Only the keyboard picture's strips glow.
    const COLORREF glow = ReadPixel(bits, w, h, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const Gdiplus::Color fillColour =
        highlighted ? Manager::m_select_color : StripLightArgb(color, glow);
    // On the picture's strip, smoothed as the keys' rims are.
    BlendEllipse(bits, w, h, static_cast<float>(r.left), static_cast<float>(r.top),
                 static_cast<float>(r.right), static_cast<float>(r.bottom), fillColour);
}

}  // namespace

void NimbrelEffect::DrawPlannedKeyLight(unsigned char* bits, int w, int h, size_t index,
                                        const CRect& r, COLORREF color, bool highlighted,
                                        unsigned overPicture)
{
    // Only pixels of r are written, so that a key is drawn again alone over
    // the picture put back under it.
    if (r.Width() < 10) {
        DrawStripLight(bits, w, h, r, color, highlighted);
        return;
    }
    if (!highlighted && Faint(color)) return;
    if (m_keyLightPlans.size() <= index) m_keyLightPlans.resize(index + 1);
    KeyLightPlan& plan = m_keyLightPlans[index];
    const bool known = overPicture != 0 && plan.overPicture == overPicture && plan.rect == r &&
                       plan.width == w && plan.height == h;
    if (!known) {
        if (!PlanHolds(plan, bits, w, h, r)) MakeKeyLightPlan(bits, w, h, r, plan);
        plan.overPicture = overPicture;
    }
    BlendKeyLight(bits, plan, color, highlighted);
}

void NimbrelEffect::DrawRoundRectange(Gdiplus::Graphics& graphics, float x, float y, float w,
                                      float h, float r, Gdiplus::Color fill, float penWidth,
                                      Gdiplus::Color pen)
{
    const float d = 2 * r;
    Gdiplus::GraphicsPath path;
    path.AddLine(x + r, y, x + w - r, y);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddLine(x + w, y + r, x + w, y + h - r);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddLine(x + w - r, y + h, x + r, y + h);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddLine(x, y + h - r, x, y + r);
    path.AddArc(x, y, d, d, 180, 90);
    path.CloseFigure();
    // A clear fill leaves every pixel as it was.
    if (fill.GetA() != 0) {
        Gdiplus::SolidBrush brush(fill);
        graphics.FillPath(&brush, &path);
    }
    if (penWidth != 0) {
        Gdiplus::Pen outline(pen, penWidth);
        graphics.DrawPath(&outline, &path);
    }
}

void NimbrelEffect::DrawSelectionFrame(Gdiplus::Graphics& graphics)
{
    CRect r;
    {
        CAutoLock lock(m_layerLock);
        const int selected = m_selectedLayer;
        if (selected < 0 || selected >= static_cast<int>(m_layers.size())) return;
        r = ScaledLayerRect(m_layers[selected]->rect, m_layers[selected]->scale);
    }
    Gdiplus::Pen dash(Gdiplus::Color(0xFF00FFFF), 2);
    dash.SetDashStyle(Gdiplus::DashStyleDash);
    graphics.DrawRectangle(&dash, r.left, r.top, r.Width(), r.Height());
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    Gdiplus::Pen outline(Gdiplus::Color(0xFF00FFFF), 1);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const POINT handles[8] = {{r.left, r.top},     {r.right, r.top}, {r.left, r.bottom},
                              {r.right, r.bottom}, {mx, r.top},      {mx, r.bottom},
                              {r.left, my},        {r.right, my}};
    for (const POINT& p : handles) {
        graphics.FillRectangle(&white, p.x - 4, p.y - 4, 8, 8);
        graphics.DrawRectangle(&outline, p.x - 4, p.y - 4, 8, 8);
    }
}

void NimbrelEffect::DrawKeyboardPicture(Gdiplus::Graphics& graphics, UINT32* pixels, int w, int h,
                                        bool onScreen)
{
    if (!onScreen) {
        m_keyboardImage->Draw(graphics, Gdiplus::Rect(0, 0, w, h));
        return;
    }
    // The same backdrop and picture give the same pixels: copied from the
    // last draw instead of drawn again.
    const size_t count = static_cast<size_t>(w) * h;
    graphics.Flush(Gdiplus::FlushIntentionSync);
    if (m_shownPictureSerial == m_keyboardImageSerial && m_shownBackdrop.size() == count &&
        m_shownPicture.size() == count &&
        std::equal(pixels, pixels + count, m_shownBackdrop.begin())) {
        std::copy(m_shownPicture.begin(), m_shownPicture.end(), pixels);
        return;
    }
    m_shownBackdrop.assign(pixels, pixels + count);
    m_keyboardImage->Draw(graphics, Gdiplus::Rect(0, 0, w, h));
    graphics.Flush(Gdiplus::FlushIntentionSync);
    m_shownPicture.assign(pixels, pixels + count);
    m_shownPictureSerial = m_keyboardImageSerial;
    ++m_shownPictureDraws;
}

const NimbrelEffect::GifSamples* NimbrelEffect::KeptGifSamples(int frame, int w, int h, int dw,
                                                               int dh)
{
    if (frame < 0 || static_cast<size_t>(frame) >= m_gifSamples.size()) return nullptr;
    const GifSamples& kept = m_gifSamples[static_cast<size_t>(frame)];
    const int offsetX = m_offsetX, offsetY = m_offsetY;
    if (kept.serial != m_gifSerial || kept.colours.empty() || kept.x != m_gifX ||
        kept.y != m_gifY || kept.width != dw || kept.height != dh || kept.panelWidth != w ||
        kept.panelHeight != h || kept.offsetX != offsetX || kept.offsetY != offsetY)
        return nullptr;
    // The same keys in the same places.
    CAutoLock lock(m_keyLock);
    size_t next = 0;
    for (const KEYITEM_INFO* item : m_keyItems) {
        if (item->keyCode == 255 || item->rect.IsRectEmpty()) continue;
        CRect r = item->rect;
        r.OffsetRect(offsetX, offsetY);
        if (next >= kept.keys.size() || !EqualRect(&kept.keys[next], &r)) return nullptr;
        ++next;
    }
    return next == kept.keys.size() ? &kept : nullptr;
}

void NimbrelEffect::PaintInto(unsigned char* bits, int w, int h, bool onScreen)
{
    const int mode = m_mode;
    // GDI+ draws into the picture's memory itself: far cheaper than through a
    // device context.
    Gdiplus::Bitmap surface(w, h, -w * 4, PixelFormat32bppRGB,
                            bits + static_cast<size_t>(h - 1) * w * 4);
    Gdiplus::Graphics graphics(&surface);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    UINT32* const pixels = reinterpret_cast<UINT32*>(bits);
    const size_t pixelCount = static_cast<size_t>(w) * h;
    // A frame of the chosen picture whose keys' colours were sampled before,
    // as the picture and the keys lie now, is not drawn again when only the
    // keyboard picture shows it.
    const GifSamples* keptSamples = nullptr;
    int gifFrame = 0, gifWidth = 0, gifHeight = 0;
    if (mode == 5 && m_gif) {
        if (m_gifFitPending) FitGIFToKeys();
        gifFrame = m_gifFrame.load();
        gifWidth = m_gifDisplayWidth;
        gifHeight = m_gifDisplayHeight;
        if (gifWidth < 1) gifWidth = m_gifWidth;
        if (gifHeight < 1) gifHeight = m_gifHeight;
        if (onScreen && m_keyboardImage)
            keptSamples = KeptGifSamples(gifFrame, w, h, gifWidth, gifHeight);
    }
    const bool onBlack = mode == 2 || (mode == 5 && m_gif && onScreen && !keptSamples);
    // Off screen the music layers are only read at the keys' pixels, and each
    // pixel GDI+ draws depends only on what lay at that pixel: only those
    // pixels are made black. Any other picture off screen starts cleared, as
    // a new one.
    const bool onlyKeysRead = mode == 2 && !onScreen;
    if (!onScreen && !onlyKeysRead) std::fill(pixels, pixels + pixelCount, 0u);
    // What lay under the panel, put back before the keyboard is shown over an
    // effect that was drawn on black; kept in the panel's buffer (paint lock).
    const bool keepBackdrop = onBlack && onScreen && m_keyboardImage;
    if (keepBackdrop) m_paintBackdrop.assign(pixels, pixels + pixelCount);
    // An effect drawn on black covers the keyboard picture (on screen it is
    // drawn again over the backdrop afterwards).
    // Off screen only the keys' colours are read, and those never come from the
    // keyboard picture: the keyboard must not change when the window is hidden.
    if (m_keyboardImage && !onBlack && onScreen)
        DrawKeyboardPicture(graphics, pixels, w, h, onScreen);
    if (onBlack && !onlyKeysRead) std::fill(pixels, pixels + pixelCount, 0xFF000000u);
    std::vector<POINT> points;
    if (mode == 2) {
        // The layers are seen only on screen without the keyboard picture;
        // otherwise only the keys' pixels are read from them.
        const bool layersSeen = onScreen && !m_keyboardImage;
        if (!layersSeen) {
            const int offsetX = m_offsetX, offsetY = m_offsetY;
            CAutoLock lock(m_keyLock);
            points.reserve(m_keyItems.size());
            for (const KEYITEM_INFO* item : m_keyItems) {
                if (onScreen && item->keyCode == 255) continue;
                if (item->rect.IsRectEmpty()) continue;
                CRect r = item->rect;
                r.OffsetRect(offsetX, offsetY);
                points.push_back(SamplePoint(r));
            }
        }
        if (onlyKeysRead) {
            for (const POINT& p : points)
                if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h)
                    pixels[static_cast<size_t>(h - 1 - p.y) * w + p.x] = 0xFF000000u;
            std::sort(points.begin(), points.end(), InRowOrder);
        }
        if (layersSeen) {
            DrawMusicEffect(graphics);
        } else {
            nimbrel::SampledPixels sampled(points, bits, w, h);
            DrawMusicEffect(graphics);
        }
    } else if (mode == 5 && m_gif) {
        const int frame = gifFrame;
        if (onScreen) m_drawnGifFrame = frame;
        if (!keptSamples) {
            if (m_gifFrameCount > 1) {
                GUID dimension = Gdiplus::FrameDimensionTime;
                m_gif->SelectActiveFrame(&dimension, static_cast<UINT>(frame));
            }
            // The picture's edge pixels are repeated, not faded into nothing,
            // so that the keys at the edge of a stretched picture light fully.
            Gdiplus::ImageAttributes edges;
            edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
            graphics.DrawImage(m_gif.get(),
                               Gdiplus::Rect(static_cast<int>(m_gifX), static_cast<int>(m_gifY),
                                             gifWidth, gifHeight),
                               0, 0, m_gifWidth, m_gifHeight, Gdiplus::UnitPixel, &edges);
        }
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
    // The keys take the colours of the layers or of the chosen picture. Until a
    // picture is chosen they are dark: what lies under them is the keyboard
    // picture or the window, not an effect.
    const bool sample = mode == 2 || (mode == 5 && m_gif);
    const bool darkKeys = mode == 5 && !m_gif;

    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    const int offsetX = m_offsetX, offsetY = m_offsetY;
    const int pointed = m_pointedKey, right = m_rightKey;

    // What is drawn of each key is copied under the key-item lock, and the
    // drawing (a few milliseconds) runs without it: the worker reads the key
    // colours under that lock every tick and must not wait for a repaint.
    struct DrawnKey
    {
        CRect rect;
        CString name;
        COLORREF color;
        bool highlighted;
        size_t index;
    };
    std::vector<DrawnKey> drawn;
    {
        CAutoLock lock(m_keyLock);
        // Sample first (the keys do not overlap), then draw.
        if (keptSamples) {
            size_t next = 0;
            for (KEYITEM_INFO* item : m_keyItems) {
                if (item->keyCode == 255 || item->rect.IsRectEmpty()) continue;
                item->color = keptSamples->colours[next++];
            }
        } else if (sample) {
            // Kept for the frame when only the keyboard picture shows it.
            GifSamples* keep = nullptr;
            if (mode == 5 && onScreen && m_keyboardImage && gifFrame >= 0 && gifFrame < 4096) {
                if (m_gifSamples.size() <= static_cast<size_t>(gifFrame))
                    m_gifSamples.resize(static_cast<size_t>(gifFrame) + 1);
                keep = &m_gifSamples[static_cast<size_t>(gifFrame)];
                *keep = GifSamples{m_gifSerial, m_gifX,  m_gifY,  gifWidth, gifHeight, w,
                                   h,           offsetX, offsetY, {},       {}};
            }
            for (KEYITEM_INFO* item : m_keyItems) {
                if (onScreen && item->keyCode == 255) continue;
                if (item->rect.IsRectEmpty()) continue;
                CRect r = item->rect;
                r.OffsetRect(offsetX, offsetY);
                const POINT p = SamplePoint(r);
                // A key added since the layers were drawn reads black: its
                // pixel was neither cleared nor drawn.
                const bool painted =
                    !onlyKeysRead ||
                    std::binary_search(points.begin(), points.end(), p, InRowOrder);
                item->color = painted ? ReadPixel(bits, w, h, p.x, p.y) : 0;
                if (keep) {
                    keep->keys.push_back(r);
                    keep->colours.push_back(item->color);
                }
            }
        } else if (darkKeys) {
            for (KEYITEM_INFO* item : m_keyItems)
                if (!(onScreen && item->keyCode == 255)) item->color = 0;
        }
        // Off screen nobody sees the keys: only their colours are wanted.
        if (!onScreen) return;
        drawn.reserve(m_keyItems.size());
        const int count = static_cast<int>(m_keyItems.size());
        m_drawnLooks.assign(static_cast<size_t>(count), KeyLook{0, false, false});
        m_drawnOffsetX = offsetX;
        m_drawnOffsetY = offsetY;
        for (int index = 0; index < count; ++index) {
            const KEYITEM_INFO* item = m_keyItems[index];
            if (item->keyCode == 255 || item->rect.IsRectEmpty()) continue;
            CRect r = item->rect;
            r.OffsetRect(offsetX, offsetY);
            const bool highlighted = index == right || index == pointed || item->selected;
            drawn.push_back({r, item->name, item->color, highlighted, static_cast<size_t>(index)});
            m_drawnLooks[static_cast<size_t>(index)] = KeyLook{item->color, highlighted, true};
        }
    }
    // The engine's family of the control's face; without an engine the
    // system's family of that name, else a plain sans-serif one.
    // (A family looked up by name searches the system's fonts: only when the
    // engine has none, not on every paint.)
    Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
    std::optional<Gdiplus::FontFamily> system, plain;
    const Gdiplus::FontFamily* face = family;
    if (!face) {
        system.emplace(m_strFontFace.IsEmpty() ? L"Roboto" : m_strFontFace.GetString());
        if (system->IsAvailable()) face = &*system;
    }
    if (!face) {
        plain.emplace(L"Roboto");
        face = plain->IsAvailable() ? &*plain : Gdiplus::FontFamily::GenericSansSerif();
    }
    Gdiplus::Font font(face, 12.0f, m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush text(m_clrText);
    // The keyboard picture carries each key cap with its legend and the light
    // strips: a key's light tints its cap and a lit strip light glows on the
    // strip, while a dark key or light leaves the picture as it is. The music
    // layers and a GIF are drawn on black to be sampled; what the user sees is
    // the keyboard lit with the sampled colours, and the selected layer's frame.
    const bool pictureShown = m_keyboardImage != nullptr;
    if (pictureShown && keepBackdrop) {
        graphics.Flush(Gdiplus::FlushIntentionSync);
        std::copy(m_paintBackdrop.begin(), m_paintBackdrop.end(), pixels);
        DrawKeyboardPicture(graphics, pixels, w, h, onScreen);
    }
    // The strip lights read the picture under them.
    if (pictureShown) graphics.Flush(Gdiplus::FlushIntentionSync);
    for (const DrawnKey& key : drawn) {
        const CRect& r = key.rect;
        if (pictureShown) {
            DrawPlannedKeyLight(bits, w, h, key.index, r, key.color, key.highlighted);
            continue;
        }
        const int width = r.Width(), height = r.Height();
        const bool dark = (key.color & 0xFFFFFF) == 0;
        if (width >= 10) {
            const float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
            const float fw = static_cast<float>(width), fh = static_cast<float>(height);
            const Gdiplus::Color border = key.highlighted ? Manager::m_select_color
                                          : dark          ? Gdiplus::Color(0x50FFFFFF)
                                                          : KeyArgb(key.color);
            DrawRoundRectange(graphics, x, y, fw, fh, 6, Gdiplus::Color(0x64FFFFFF), 2, border);
            if (!key.name.IsEmpty()) {
                Gdiplus::RectF layout(x + 1, y + 1, fw + 1, fh + 1);
                GlyphFaces::DrawString(graphics, key.name, key.name.GetLength(), &font, layout,
                                       m_format.get(), &text);
            }
        } else if (key.highlighted || !Faint(key.color)) {
            // Over the layers themselves a light shows what it sampled.
            const Gdiplus::Color fillColour =
                key.highlighted ? Manager::m_select_color : StripLightArgb(key.color, 0);
            Gdiplus::SolidBrush fill(fillColour);
            graphics.FillEllipse(&fill, r.left, r.top, width, height);
        }
    }
    if (mode == 2) DrawSelectionFrame(graphics);
}

bool NimbrelEffect::KeysDrawnAlone() const
{
    // The keys' colours are set outside the painting, over the keyboard
    // picture, with nothing drawn over the keys. A chosen picture is drawn
    // only to be sampled: what is shown is the keyboard picture with the
    // keys lit in the sampled colours, which a frame sampled before sets
    // again (ShowKeptGifFrame).
    const int mode = m_mode;
    return m_keyboardImage && mode != 2 && !m_bandActive;
}

bool NimbrelEffect::ShowKeptGifFrame()
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!m_gif || !m_keyboardImage || m_gifFitPending || !m_looksKnown.load() || !m_bVisible ||
        !m_shownBitmap || m_shownWidth != w || m_shownHeight != h)
        return false;
    const int frame = m_gifFrame.load();
    int gifWidth = m_gifDisplayWidth, gifHeight = m_gifDisplayHeight;
    if (gifWidth < 1) gifWidth = m_gifWidth;
    if (gifHeight < 1) gifHeight = m_gifHeight;
    const GifSamples* kept = KeptGifSamples(frame, w, h, gifWidth, gifHeight);
    if (!kept) return false;
    {
        // As the whole paint's key pass sets them from the kept samples.
        CAutoLock lock(m_keyLock);
        size_t next = 0;
        for (KEYITEM_INFO* item : m_keyItems) {
            if (item->keyCode == 255 || item->rect.IsRectEmpty()) continue;
            if (next >= kept->colours.size()) return false;
            item->color = kept->colours[next++];
        }
    }
    m_drawnGifFrame = frame;
    return true;
}

bool NimbrelEffect::RedrawChangedKeys(const CRect& clip, CRect& changed)
{
    const int w = m_shownWidth, h = m_shownHeight;
    const size_t count = static_cast<size_t>(w) * h;
    if (!KeysDrawnAlone() || !m_shownBits || m_shownPicture.size() != count ||
        m_offsetX != m_drawnOffsetX || m_offsetY != m_drawnOffsetY)
        return false;
    const int pointed = m_pointedKey, right = m_rightKey;
    // In the picture mode with no picture chosen the keys are dark, as a
    // whole paint makes them, whatever colour was left in them.
    const bool darkKeys = m_mode == 5 && !m_gif;
    // Panel coordinates of the part of the panel this paint shows.
    CRect shown = clip;
    shown.OffsetRect(-m_rcControl.left, -m_rcControl.top);
    struct Change
    {
        CRect rect;
        COLORREF color;
        bool highlighted;
        size_t index;
    };
    std::vector<Change> changes;
    {
        CAutoLock lock(m_keyLock);
        if (m_keyItems.size() != m_drawnLooks.size()) return false;
        for (size_t index = 0; index < m_keyItems.size(); ++index) {
            KEYITEM_INFO* item = m_keyItems[index];
            KeyLook& look = m_drawnLooks[index];
            const bool drawn = item->keyCode != 255 && !item->rect.IsRectEmpty();
            if (drawn != look.shown) return false;
            if (!drawn) continue;
            if (darkKeys) item->color = 0;
            const bool highlighted = static_cast<int>(index) == right ||
                                     static_cast<int>(index) == pointed || item->selected;
            if (item->color == look.color && highlighted == look.highlighted) continue;
            CRect r = item->rect;
            r.OffsetRect(m_drawnOffsetX, m_drawnOffsetY);
            // A key this paint does not show whole waits for the paint that
            // does (its request is on its way): drawn now, part of it would
            // never be shown.
            CRect part;
            if (!part.IntersectRect(&r, &shown) || part != r) continue;
            changes.push_back({r, item->color, highlighted, index});
            look = KeyLook{item->color, highlighted, true};
        }
    }
    const CRect panel(0, 0, w, h);
    GdiFlush();
    for (const Change& change : changes) {
        CRect r;
        if (!r.IntersectRect(&change.rect, &panel)) continue;
        RedrawKeyAlone(w, h, change.index, r, change.rect, change.color, change.highlighted);
        changed.UnionRect(&changed, &r);
    }
    return true;
}

void NimbrelEffect::RedrawKeyAlone(int w, int h, size_t index, const CRect& r, const CRect& keyRect,
                                   COLORREF color, bool highlighted)
{
    // At most this much in all, kept for the picture as drawn last.
    const size_t kKeptBytes = 16u << 20;
    const size_t kLightsPerKey = 16;
    UINT32* bits = reinterpret_cast<UINT32*>(m_shownBits);
    if (m_keyLookPictureDraws != m_shownPictureDraws) {
        m_keyLookPixels.clear();
        m_keyLookBytes = 0;
        m_keyLookPictureDraws = m_shownPictureDraws;
    }
    if (m_keyLookPixels.size() <= index) m_keyLookPixels.resize(index + 1);
    std::vector<KeyLookPixels>& looks = m_keyLookPixels[index];
    const int width = r.Width();
    auto row = [&](int y) { return static_cast<size_t>(h - 1 - y) * w + r.left; };
    // (The selection's colour is the skin's: a chosen key is always blended.)
    if (!highlighted) {
        for (const KeyLookPixels& look : looks) {
            if (look.color != color || look.rect != r) continue;
            const UINT32* kept = look.pixels.data();
            for (int y = r.top; y < r.bottom; ++y, kept += width)
                std::copy(kept, kept + width, bits + row(y));
            return;
        }
    }
    // The keyboard picture put back under the key, then its light.
    for (int y = r.top; y < r.bottom; ++y)
        std::copy(m_shownPicture.begin() + static_cast<std::ptrdiff_t>(row(y)),
                  m_shownPicture.begin() + static_cast<std::ptrdiff_t>(row(y) + width),
                  bits + row(y));
    DrawPlannedKeyLight(m_shownBits, w, h, index, keyRect, color, highlighted, m_shownPictureDraws);
    const size_t bytes = static_cast<size_t>(width) * r.Height() * sizeof(UINT32);
    if (highlighted || looks.size() >= kLightsPerKey || m_keyLookBytes + bytes > kKeptBytes) return;
    KeyLookPixels look{r, color, {}};
    look.pixels.reserve(static_cast<size_t>(width) * r.Height());
    for (int y = r.top; y < r.bottom; ++y)
        look.pixels.insert(look.pixels.end(), bits + row(y), bits + row(y) + width);
    looks.push_back(std::move(look));
    m_keyLookBytes += bytes;
}

bool NimbrelEffect::CoversClip(const CRect& clip) const
{
    CRect inside;
    return m_bVisible && m_bUpdate && m_hMemDC && m_looksKnown.load() && !m_bandActive &&
           inside.IntersectRect(&clip, &m_rcControl) && inside == clip;
}

void NimbrelEffect::RepaintChangedKeys()
{
    if (!m_bVisible || !m_pParent) return;
    CRect changed;
    {
        CAutoLock paint(m_paintLock);
        if (!m_looksKnown.load() || !KeysDrawnAlone() || m_offsetX != m_drawnOffsetX ||
            m_offsetY != m_drawnOffsetY) {
            changed = m_rcControl;
        } else {
            const int pointed = m_pointedKey, right = m_rightKey;
            CAutoLock lock(m_keyLock);
            if (m_keyItems.size() != m_drawnLooks.size()) {
                changed = m_rcControl;
            } else {
                for (size_t index = 0; index < m_keyItems.size(); ++index) {
                    const KEYITEM_INFO* item = m_keyItems[index];
                    const KeyLook& look = m_drawnLooks[index];
                    if (!look.shown) continue;
                    const bool highlighted = static_cast<int>(index) == right ||
                                             static_cast<int>(index) == pointed || item->selected;
                    if (item->color == look.color && highlighted == look.highlighted) continue;
                    CRect r = item->rect;
                    r.OffsetRect(m_drawnOffsetX + m_rcControl.left,
                                 m_drawnOffsetY + m_rcControl.top);
                    changed.UnionRect(&changed, &r);
                }
                CRect inside;
                if (!changed.IsRectEmpty()) inside.IntersectRect(&changed, &m_rcControl);
                changed = inside;
            }
        }
    }
    if (changed.IsRectEmpty()) return;
    if (changed == m_rcControl)
        RequestRepaint();
    else
        // Only the changed keys, over the look the panel keeps (no erase).
        m_pParent->OnControlUpdate(changed, 0, this);
}

void NimbrelEffect::DrawControl(HDC& dc, CRect clip)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    CAutoLock paint(m_paintLock);
    if (m_bUpdate && m_hMemDC && m_looksKnown.load() && m_shownBitmap && m_shownWidth == w &&
        m_shownHeight == h) {
        // The look is current but for keys whose light changed: only those
        // are drawn again, over the keyboard picture kept under them.
        m_colorMapChanged = false;
        CRect changed;
        if (!RedrawChangedKeys(clip, changed)) {
            m_looksKnown = false;
            m_bUpdate = 0;
        }
    }
    if (!(m_bUpdate && m_hMemDC)) {
        m_looksKnown = false;
        m_colorMapChanged = false;
        UpdateMemDC(dc, w, h);
        if (!m_hMemDC) return;
        // Painted in a picture of the panel's own, then cached.
        gdi::MemoryDC memDc(dc);
        if (memDc && (!m_shownBitmap || m_shownWidth != w || m_shownHeight != h)) {
            m_shownBitmap.reset();
            m_shownBits = nullptr;
            m_shownBitmap.reset(CreateARGB32Bitmap(dc, w, h, &m_shownBits));
            m_shownWidth = m_shownBitmap ? w : 0;
            m_shownHeight = m_shownBitmap ? h : 0;
        }
        if (memDc && m_shownBitmap) {
            unsigned char* bits = m_shownBits;
            gdi::Selection select(memDc, m_shownBitmap);
            // Where the panel reaches past the window's picture, the copy
            // below leaves the pixels alone: they start clear, as in a new one.
            // The picture may cover only a part of the client area, its top
            // left pixel at the DC's window origin.
            BITMAP surface = {};
            POINT origin = {};
            HGDIOBJ target = GetCurrentObject(dc, OBJ_BITMAP);
            if (!target || !GetObjectW(target, sizeof(surface), &surface) ||
                !GetWindowOrgEx(dc, &origin) || m_rcControl.left < origin.x ||
                m_rcControl.top < origin.y || m_rcControl.right > origin.x + surface.bmWidth ||
                m_rcControl.bottom > origin.y + std::abs(surface.bmHeight)) {
                GdiFlush();
                std::fill(bits, bits + static_cast<size_t>(w) * h * 4, 0);
            }
            BitBlt(memDc, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
            GdiFlush();
            PaintInto(bits, w, h, true);
            // Made over a surface that holds only a part of what lies under
            // the panel: good for this paint's part only, made again next time.
            if (!HoldsUnder(dc))
                m_bUpdate = 0;
            else
                m_looksKnown = KeysDrawnAlone() && m_drawnLooks.size() == m_keyItems.size();
        }
    }
    // Only the part the paint shows, from the panel's picture itself (it is
    // not copied into m_hMemDC as well: a whole paint on every frame, as the
    // music layers make, would copy the whole panel for nothing); from
    // m_hMemDC only when there is no such picture.
    CRect part;
    if (part.IntersectRect(&clip, &m_rcControl)) {
        gdi::MemoryDC shownDc;
        const bool fromShown =
            m_shownBitmap && m_shownWidth == w && m_shownHeight == h && shownDc.Create(dc);
        gdi::Selection shown(shownDc, fromShown ? m_shownBitmap.get() : nullptr);
        HDC source = fromShown ? shownDc.get() : m_hMemDC;
        BitBlt(dc, part.left, part.top, part.Width(), part.Height(), source,
               part.left - m_rcControl.left, part.top - m_rcControl.top, SRCCOPY);
    }
    if (m_bandActive) {
        Gdiplus::Graphics graphics(dc);
        Gdiplus::Pen pen(Manager::m_select_color, 2);
        pen.SetDashStyle(Gdiplus::DashStyleDot);
        const int l = std::min(m_bandStart.x, m_bandEnd.x),
                  t = std::min(m_bandStart.y, m_bandEnd.y);
        graphics.DrawRectangle(&pen, l, t, std::abs(m_bandEnd.x - m_bandStart.x),
                               std::abs(m_bandEnd.y - m_bandStart.y));
    }
}

void NimbrelEffect::DrawHideControl()
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    CAutoLock paint(m_paintLock);
    // Off screen the picture is only read here, so plain memory kept from
    // one pass to the next serves: a new bitmap each tick cost more than
    // the drawing (every page of it faulted in afresh). PaintInto clears what
    // it reads.
    // Only the music layers and a picture give the keys their colours here;
    // the other modes compute them in their own steps.
    if (m_mode != 2 && m_mode != 5) return;
    const size_t count = static_cast<size_t>(w) * h;
    if (m_hiddenPicture.size() != count) {
        std::vector<UINT32>().swap(m_hiddenPicture);
        m_hiddenPicture.resize(count);
    }
    PaintInto(reinterpret_cast<unsigned char*>(m_hiddenPicture.data()), w, h, false);
}

// ---- layer editing ----

int NimbrelEffect::GetDragType(CPoint p, CRect r)
{
    auto corner = [&p](int x, int y) {
        return p.x >= x - 8 && p.x < x + 8 && p.y >= y - 8 && p.y < y + 8;
    };
    if (corner(r.left, r.top)) return 6;
    if (corner(r.right, r.top)) return 7;
    if (corner(r.left, r.bottom)) return 8;
    if (corner(r.right, r.bottom)) return 9;
    if (std::abs(p.x - r.left) < 8 && p.y >= r.top && p.y <= r.bottom) return 2;
    if (std::abs(p.x - r.right) < 8 && p.y >= r.top && p.y <= r.bottom) return 4;
    if (std::abs(p.y - r.top) < 8 && p.x >= r.left && p.x <= r.right) return 3;
    if (std::abs(p.y - r.bottom) < 8 && p.x >= r.left && p.x <= r.right) return 5;
    if (r.PtInRect(p)) return 1;
    return 0;
}

HICON NimbrelEffect::GetDragCursor(int type)
{
    const wchar_t* name = IDC_ARROW;
    switch (type) {
        case 1: name = IDC_SIZEALL; break;
        case 2:
        case 4: name = IDC_SIZEWE; break;
        case 3:
        case 5: name = IDC_SIZENS; break;
        case 6:
        case 9: name = IDC_SIZENWSE; break;
        case 7:
        case 8: name = IDC_SIZENESW; break;
        default: break;
    }
    return LoadCursorW(nullptr, name);
}

namespace {
// A layer's displayed rectangle in window client coordinates.
CRect OnWindow(const LIGHTLAYER_INFO* layer, const CRect& control)
{
    CRect r = NimbrelEffect::ScaledLayerRect(layer->rect, layer->scale);
    r.OffsetRect(control.left, control.top);
    return r;
}
}  // namespace

int NimbrelEffect::OnControlMouseMove(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (flags & MK_LBUTTON) {
        if (!m_rcControl.PtInRect(point) || m_dragType == 0) return 1;
        const int dx = point.x - m_dragStart.x, dy = point.y - m_dragStart.y;
        if (m_mode == 2) {
            bool layerSelected = false, changed = false;
            {
                CAutoLock lock(m_layerLock);
                const int selected = m_selectedLayer;
                if (selected >= 0 && selected < static_cast<int>(m_layers.size())) {
                    layerSelected = true;
                    // Measured from the press: the start point stays.
                    CRect r = m_dragStartRect;
                    switch (m_dragType) {
                        case 1: r.OffsetRect(dx, dy); break;
                        case 2: r.left += dx; break;
                        case 3: r.top += dy; break;
                        case 4: r.right += dx; break;
                        case 5: r.bottom += dy; break;
                        case 6: r.left += dx, r.top += dy; break;
                        case 7: r.right += dx, r.top += dy; break;
                        case 8: r.left += dx, r.bottom += dy; break;
                        case 9: r.right += dx, r.bottom += dy; break;
                        default: break;
                    }
                    if (r.Width() >= 50 && r.Height() >= 50) {
                        m_layers[selected]->rect = r;
                        changed = true;
                    }
                }
            }
            if (layerSelected) {
                if (changed) RequestRepaint();
                return 1;
            }
        }
        if (m_dragType == 1 && (std::abs(dx) > 2 || std::abs(dy) > 2)) {
            if (m_mode == 5) {
                m_gifX += dx;
                m_gifY += dy;
            } else {
                m_offsetX += dx;
                m_offsetY += dy;
            }
            m_dragStart = point;
            RequestRepaint();
        }
        return 1;
    }

    int hovered = -1;
    if (m_mode == 2) {
        CAutoLock lock(m_layerLock);
        const int selected = m_selectedLayer;
        if (selected >= 0 && selected < static_cast<int>(m_layers.size())) {
            const int type = GetDragType(point, OnWindow(m_layers[selected], m_rcControl));
            SetCursor(GetDragCursor(type));
            if (type != 0) return 0;
        }
        for (int i = static_cast<int>(m_layers.size()) - 1; i >= 0; --i) {
            if (OnWindow(m_layers[i], m_rcControl).PtInRect(point)) {
                hovered = i;
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                break;
            }
        }
    } else if (m_rcControl.PtInRect(point)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    }
    if (hovered != m_hoverLayer) {
        m_hoverLayer = hovered;
        RequestRepaint();
    }
    return 0;
}

int NimbrelEffect::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_rcControl.PtInRect(point)) {
        m_dragStart = point;
        if (m_mode == 2) {
            CAutoLock lock(m_layerLock);
            m_dragType = 0;
            const int count = static_cast<int>(m_layers.size());
            const int selected = m_selectedLayer;
            if (selected >= 0 && selected < count) {
                m_dragType = GetDragType(point, OnWindow(m_layers[selected], m_rcControl));
                if (m_dragType != 0) m_dragStartRect = m_layers[selected]->rect;
            }
            if (m_dragType == 0) {
                const int hovered = m_hoverLayer;
                if (hovered >= 0 && hovered < count) {
                    m_selectedLayer = hovered;
                    m_dragType = GetDragType(point, OnWindow(m_layers[hovered], m_rcControl));
                    if (m_dragType != 0) m_dragStartRect = m_layers[hovered]->rect;
                } else {
                    m_selectedLayer = -1;
                    m_dragType = 1;
                }
            }
        } else {
            m_dragType = 1;
        }
        RequestRepaint();
    }
    if (m_bandActive) {
        m_bandActive = 0;
        RequestRepaint();
    }
    return 1;
}

int NimbrelEffect::OnControlLButtonUp(UINT, CPoint point)
{
    m_dragType = 0;
    m_dragStartRect = CRect();
    if (m_bandActive) {
        m_bandActive = 0;
        RequestRepaint();
    }
    if (m_bEnabled && m_rcControl.PtInRect(point) && m_pParent)
        m_pParent->OnBaseMessage(m_nID, 2, 0, 0);
    return 1;
}

int NimbrelEffect::OnControlRButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_rcControl.PtInRect(point)) {
        m_bandStart = point;
        m_selectedLayer = m_hoverLayer.load();
    } else {
        m_bandActive = 0;
        m_bandStart = m_bandEnd = CPoint();
    }
    return 1;
}

int NimbrelEffect::OnControlRButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_bandActive) {
        m_bandActive = 0;
        if (m_pParent) m_pParent->OnBaseMessage(m_nID, 24, 0, 0);
        RequestRepaint();
        return 1;
    }
    if (m_rcControl.PtInRect(point)) {
        const int previous = m_rightKey;
        const int index = m_pointedKey;
        m_rightKey = index;
        UINT32 code = 0;
        {
            CAutoLock lock(m_keyLock);
            if (index >= 0 && index < static_cast<int>(m_keyItems.size()))
                code = m_keyItems[index]->keyCode;
        }
        if (m_pParent) m_pParent->OnBaseMessage(m_nID, 5, static_cast<UINT_PTR>(index), code);
        if (previous != index) RequestRepaint();
    }
    return 1;
}

int NimbrelEffect::OnControlScroll(int, UINT direction, CPoint)
{
    const float step = direction == 1 ? -0.15f : 0.15f;
    if (m_mode == 5) {
        // A picture stretched over the keys may stay that large.
        const float largest = std::max(5.0f, 2.0f * m_gifFitScale);
        m_gifScale = std::min(largest, std::max(0.01f, m_gifScale + step));
        CAutoLock paint(m_paintLock);
        SetDisplaySize();
    } else if (m_mode == 2) {
        CAutoLock lock(m_layerLock);
        const int selected = m_selectedLayer;
        if (selected >= 0 && selected < static_cast<int>(m_layers.size())) {
            LIGHTLAYER_INFO* layer = m_layers[selected];
            layer->scale = std::min(5.0f, std::max(0.01f, layer->scale + step));
        }
    }
    RequestRepaint();
    return 1;
}

void NimbrelEffect::CalFrameSelect()
{
    const CRect band(std::min(m_bandStart.x, m_bandEnd.x), std::min(m_bandStart.y, m_bandEnd.y),
                     std::max(m_bandStart.x, m_bandEnd.x), std::max(m_bandStart.y, m_bandEnd.y));
    const bool tooSmall = band.Width() < 6 || band.Height() < 6;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        CRect r = item->rect;
        r.OffsetRect(m_offsetX + m_rcControl.left, m_offsetY + m_rcControl.top);
        CRect both;
        item->selected = !tooSmall && both.IntersectRect(&r, &band) ? 1 : 0;
    }
}

}  // namespace WEXA
