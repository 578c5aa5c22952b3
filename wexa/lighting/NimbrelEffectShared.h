#pragma once
// What the effect panel's source files share: the time and random sources,
// colour arithmetic and the twenty layer drawers.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "NimbrelEffect.h"

namespace WEXA {
namespace nimbrel {

DWORD Tick();     // system milliseconds (GetTickCount unless replaced)
double Millis();  // the GIF clock
unsigned Seed();  // one seed for a frame's generator
int Rand();       // 0..RAND_MAX

inline float TickF()
{
    return static_cast<float>(Tick());
}
// R(k) = fmod(t x k x 0.0625, 360).
inline float Rainbow(float k)
{
    return static_cast<float>(std::fmod(TickF() * k * 0.0625f, 360.0f));
}
inline int Clamp255(double v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}
inline float Clamp01(float v)
{
    return v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
}
// Each channel x q, truncated (kept within 0..255).
inline COLORREF Scale(COLORREF c, double q)
{
    return RGB(Clamp255(GetRValue(c) * q), Clamp255(GetGValue(c) * q), Clamp255(GetBValue(c) * q));
}
// Each channel + d, capped at 255.
inline COLORREF Add(COLORREF c, int d)
{
    return RGB(std::min(255, GetRValue(c) + d), std::min(255, GetGValue(c) + d),
               std::min(255, GetBValue(c) + d));
}
inline Gdiplus::Color Argb(COLORREF c, int alpha = 255)
{
    return Gdiplus::Color(static_cast<BYTE>(std::max(0, std::min(255, alpha))), GetRValue(c),
                          GetGValue(c), GetBValue(c));
}
inline COLORREF Boost(const NimbrelAudio& a, COLORREF c, float k)
{
    if (!a.beat || !(a.boost > 0)) return c;
    const float f = 1.0f + a.boost * k;
    return RGB(std::min(255, static_cast<int>(GetRValue(c) * f)),
               std::min(255, static_cast<int>(GetGValue(c) * f)),
               std::min(255, static_cast<int>(GetBValue(c) * f)));
}
// Mean of 64-band values a..b, x g, clamped to 0..1; 0 without spectrum.
inline float BandMean(const NimbrelAudio& a, int from, int to, float g)
{
    if (!a.hasSpectrum) return 0.0f;
    float sum = 0;
    for (int i = from; i <= to; ++i) sum += a.spectrum64[i];
    return Clamp01(sum / static_cast<float>(to - from + 1) * g);
}
inline float Tilt(float p, float k)
{
    if (p <= 0.3f) return 1.0f;
    return 1.0f + k * std::pow((p - 0.3f) / 0.7f, 1.5f);
}
inline float Level(const NimbrelAudio& a)
{
    return a.volume * a.scale;
}
inline bool StrongBeat(const NimbrelAudio& a, float over)
{
    return a.beat && a.strength > over;
}

// Adds a shape of box (x, y, w, h) and one more measure d to a path.
typedef void (*PathMaker)(Gdiplus::GraphicsPath&, float x, float y, float w, float h, float d);

// The pixels a frame of music layers is drawn for. While the picture is only
// sampled at the keys (off screen, or under the keyboard picture), a drawer
// may leave out a shape that reaches none of the sampled pixels: those pixels
// come out the same and nobody sees the others. A drawer may also work out a
// shape's colour at the sampled pixels itself and write them straight into
// the picture, when it gives exactly what GDI+ would draw there. With no set
// in place on the drawing thread every shape is drawn.
class SampledPixels
{
public:
    // In place on this thread until destroyed; (x, y) pairs in picture pixels
    // of the bottom-up 32-bit picture at bits.
    SampledPixels(const std::vector<POINT>& points, unsigned char* bits, int width, int height);
    ~SampledPixels();
    SampledPixels(const SampledPixels&) = delete;
    SampledPixels& operator=(const SampledPixels&) = delete;
    // True when a shape inside the box (picture pixels) cannot touch a
    // sampled pixel: anti-aliasing may spread it by a pixel, so a sampled
    // pixel within two pixels of the box's pixels counts as touched.
    static bool Misses(float x, float y, float w, float h);
    // The set in place on this thread; null while every shape is drawn.
    static SampledPixels* InPlace();
    // The set in place when a shape's pixels may also be worked out here
    // rather than drawn: the arithmetic follows a GDI+ that fills without
    // smoothing the edges. Where the platform's GDI+ smooths them, a worked
    // out edge pixel would differ from the drawing, so shapes are drawn (and
    // only the shapes that reach no key are left out).
    static SampledPixels* Workable();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Calls visit(pixel, x, y) once for each sampled pixel inside the box
    // (picture pixels, edges included); pixel is the picture's UINT32 there.
    template <typename Visit>
    void ForEach(int left, int top, int right, int bottom, Visit visit) const
    {
        left = std::max(0, left), top = std::max(0, top);
        right = std::min(m_width - 1, right), bottom = std::min(m_height - 1, bottom);
        if (left > right || top > bottom) return;
        for (int by = top / kBlock; by <= bottom / kBlock; ++by)
            for (int bx = left / kBlock; bx <= right / kBlock; ++bx) {
                const size_t block = static_cast<size_t>(by) * m_columns + bx;
                for (int i = m_first[block]; i < m_first[block + 1]; ++i) {
                    const POINT& p = m_points[static_cast<size_t>(i)];
                    if (p.x < left || p.x > right || p.y < top || p.y > bottom) continue;
                    visit(Pixel(p.x, p.y), p.x, p.y);
                }
            }
    }
    // The sampled pixels covered by the path make(path, x, y, w, h, d)
    // filled, added to covered: GDI+ fills a path without anti-aliasing, as
    // the region of its points rounded to whole pixels. False (nothing added)
    // when the shape cannot be worked out here; the caller then draws it.
    bool Covered(PathMaker make, float x, float y, float w, float h, float d,
                 std::vector<UINT32*>& covered) const;

private:
    UINT32& Pixel(int x, int y) const
    {
        return reinterpret_cast<UINT32*>(
            m_bits)[static_cast<size_t>(m_height - 1 - y) * static_cast<size_t>(m_width) + x];
    }
    bool Touches(int bx, int by, int left, int top, int right, int bottom) const;
    static const int kBlock = 16;  // pixels per side of one grid block
    std::vector<POINT> m_points;   // by block, row by row, each pixel once
    std::vector<int> m_first;      // per block: its first point; one more at the end
    int m_columns, m_rows;
    unsigned char* m_bits;
    int m_width, m_height;
    SampledPixels* m_previous;
};

// A colour laid over a pixel of the panel's picture (32-bit, no alpha) as
// GDI+ lays it: transparent leaves it, opaque replaces it, anything between
// mixes each channel by the colour's alpha, truncated. GDI+ leaves the
// pixel's fourth byte zero.
inline void BlendOver(UINT32& pixel, Gdiplus::ARGB color)
{
    const UINT32 a = color >> 24;
    if (a == 0) return;
    if (a == 255) {
        pixel = color & 0xFFFFFFu;
        return;
    }
    UINT32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const UINT32 under = (pixel >> shift) & 0xFF, over = (color >> shift) & 0xFF;
        out |= ((under * (255 - a) + over * a) / 255) << shift;
    }
    pixel = out;
}

// A rectangle filled with a path gradient from its centre colour to one
// surround colour, worked out at the sampled pixels when a set is in place
// (true); false when there is none and the caller draws it.
bool SampledGradientRect(const Gdiplus::RectF& r, Gdiplus::ARGB centre, Gdiplus::ARGB surround);
// A rectangle's outline drawn with a pen of 2 pixels, likewise.
bool SampledFrame(const Gdiplus::RectF& r, Gdiplus::ARGB color);
// A rectangle filled with one colour, likewise (false also for an empty one).
bool SampledRect(const Gdiplus::RectF& r, Gdiplus::ARGB color);

// A path filled with one colour, worked out at the sampled pixels when a set
// is in place (true); false when there is none and the caller draws it.
bool SampledFill(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path, Gdiplus::ARGB color);
// A path drawn with a pen of one colour and no dashes, likewise.
bool SampledStroke(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path,
                   const Gdiplus::Pen& pen);
// A path filled with a path gradient from the centre colour to one surround
// colour, or to one colour per point of a path without curves: the centre point is the brush's own unless one is given, and the
// blend (factors at positions from the edge, 0, to the centre, 1) is the
// brush's if any. A blend is worked out only where the platform leaves it
// out (as Wine's GDI+ does); elsewhere a blended gradient is drawn.
struct PathGradient
{
    Gdiplus::ARGB centre, surround;
    const Gdiplus::PointF* centrePoint;
    const Gdiplus::REAL* factors;
    const Gdiplus::REAL* positions;
    int blendCount;
    const Gdiplus::ARGB* surrounds;  // one per point, or null
};
bool SampledGradientFill(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path,
                         const PathGradient& gradient);

// A rectangle filled with a linear gradient from `from` to `to` (repeating
// past both ends), its colours at the positions given, likewise.
bool SampledLinearRect(const Gdiplus::RectF& r, const Gdiplus::PointF& from,
                       const Gdiplus::PointF& to, const Gdiplus::ARGB* colors,
                       const Gdiplus::REAL* positions, int count);

// A line, an ellipse's outline and a filled ellipse: worked out at the
// sampled pixels when a set is in place, else drawn.
void StrokeLine(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, float x1, float y1, float x2,
                float y2);
void StrokeEllipse(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, float x, float y, float w,
                   float h);
void FillEllipse(Gdiplus::Graphics& g, Gdiplus::ARGB color, float x, float y, float w, float h);

// A disc fading from its centre colour to transparent.
void SoftDisc(Gdiplus::Graphics& g, float cx, float cy, float r, COLORREF color, int alpha);

typedef void (*LayerDrawer)(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
LayerDrawer Drawer(int type);

// Persistent drawer state shared by every panel.
struct DrawerState
{
    float led[64];
    float horizontal[32];
    float classic[128];
    float radial[64];
    float waveCurrent[16];
    float wavePrevious[16];
    DWORD waveChange;
    bool waveStarted;
    float shootingTimer;
};
DrawerState& State();

// Layer drawers by type.
void DrawLEDSpectrumBars(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawMirrorRhythm(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawClassicSpectrum(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawRadialPulse(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawHorizontalBars(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawLeftToRight(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawCenterMirror(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawRadialGradient(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawHeartBeat(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawLinearWave(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawRotatingRays(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawBreathing(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawTriangleWave(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawTidalResonance(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawAfternoonSun(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawThreeBody(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawGravityField(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawFlameGradient(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawSoundWave(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);
void DrawEnergyRipples(Gdiplus::Graphics&, const CRect&, bool, COLORREF, const NimbrelAudio&);

}  // namespace nimbrel
}  // namespace WEXA
