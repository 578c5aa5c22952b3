// Wave and ripple layers of the music mode: linear wave (10), triangles (13),
// tidal resonance (14), sound wave sources (19), energy ripples (20).
#include <algorithm>
#include <cmath>

#include "NimbrelEffect.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {
namespace nimbrel {

namespace {

// Loudness capped at 1 for the formulas that use it. Each drawing method below returns when it is
// under 0.05, before it paints or changes any shared state.
float Gate(const NimbrelAudio& a)
{
    return std::min(1.0f, Level(a));
}

void RoundPen(Gdiplus::Pen& pen)
{
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
}

// The path is built only when in-place sampling is on. If the sampled stroke then returns false,
// control falls through to the ordinary GDI+ call.
void StrokeLines(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, const Gdiplus::PointF* points,
                 int count)
{
    if (SampledPixels::InPlace()) {
        Gdiplus::GraphicsPath path;
        path.AddLines(points, count);
        if (SampledStroke(g, path, pen)) return;
    }
    g.DrawLines(&pen, points, count);
}

void Circle(Gdiplus::Graphics& g, Gdiplus::Pen& pen, float cx, float cy, float r)
{
    StrokeEllipse(g, pen, cx - r, cy - r, 2 * r, 2 * r);
}

}  // namespace

// Draws one curve of 200 points across the rectangle, from the spectrum or, without one, from a
// moving sine. The glow is stroked before the wave so that the wide, faint line stays beneath the
// solid one.
void DrawLinearWave(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                    const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float A = 0.8f * H, bottom = static_cast<float>(rect.bottom);
    const float t = TickF();
    Gdiplus::PointF points[200];
    for (int i = 0; i < 200; ++i) {
        const float p = i / 199.0f;
        // The 200 points share 64 bins, so about three neighbours read the same one. For i = 100,
        // p is 0.503 and 63 p is 31.7, which gives bin 31; the limits hold the index inside the
        // array.
        const int k = std::min(63, std::max(0, static_cast<int>(63 * p)));
        float v;
        if (a.hasSpectrum) {
            const float gain = p < 0.3f ? 3.0f : (p < 0.6f ? 2.0f : 1.5f);
            v = Clamp01(gain * 3 * f * std::pow(a.spectrum64[k], 0.6f) * Tilt(p, 1.2f));
        } else {
            v = (0.5f + 0.5f * std::sin(0.005f * t + 8 * p)) * f;
        }
        if (StrongBeat(a, 0.3f)) v = std::min(1.0f, v * (1 + 0.5f * a.strength));
        points[i] = Gdiplus::PointF(rect.left + W * p, bottom - v * A);
    }
    const float m = BandMean(a, 0, 11, 5);
    COLORREF c = colorful ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(3) + 50 * m, 360.0f),
                                                    0.15f * f + 0.85f, 0.1f * m + 0.9f)
                          : color;
    c = Boost(a, c, 0.6f);
    // Either overall loudness or a strong low band can switch on the glow. With f = 0.8 and m =
    // 0.2 the alpha is about 0.5 * 180 = 90; at f = 1 it would be 126 and is held at 120.
    if (f > 0.3f || m > 0.4f) {
        Gdiplus::Pen glow(Argb(Scale(c, 1.3),
                               std::min(120, static_cast<int>(std::max(f - 0.3f, 0.5f * m) * 180))),
                          30);
        RoundPen(glow);
        StrokeLines(g, glow, points, 200);
    }
    Gdiplus::Pen wave(Argb(c), 12);
    RoundPen(wave);
    StrokeLines(g, wave, points, 200);
    if (f < 0.2f) {
        Gdiplus::Pen base(Gdiplus::Color(0x1EFFFFFF), 1);
        base.SetDashStyle(Gdiplus::DashStyleDot);
        g.DrawLine(&base, static_cast<float>(rect.left), bottom, static_cast<float>(rect.right),
                   bottom);
    }
}

void DrawTriangleWave(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                      const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    float levels[3] = {BandMean(a, 0, 19, 4), BandMean(a, 21, 42, 5), BandMean(a, 43, 63, 8)};
    for (float& x : levels) {
        x = std::pow(x, 0.7f);
        if (StrongBeat(a, 0.25f)) x = std::min(1.0f, x * (1 + 0.5f * a.strength));
    }
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float w3 = W / 3, hmax = 0.9f * H, bottom = static_cast<float>(rect.bottom);
    const float T = Rainbow(3);
    // Each triangle keeps to its own 60 degree range of hues while T turns: 0 to 60, 180 to 240
    // and 30 to 90. T = 100 gives 40, 220 and 55.
    const float hues[3] = {std::fmod(T, 60.0f), std::fmod(T + 180, 60.0f) + 180,
                           std::fmod(T + 45, 60.0f) + 30};
    for (int n = 0; n < 3; ++n) {
        const float x = levels[n];
        // Neighbours share a base corner. The apex stays at least a fifth of hmax high, so a
        // silent band still shows; x = 0.5 gives 0.6 of hmax, or 0.54 H.
        Gdiplus::PointF points[3] = {
            Gdiplus::PointF(rect.left + n * w3, bottom),
            Gdiplus::PointF(rect.left + (n + 1) * w3, bottom),
            Gdiplus::PointF(rect.left + (n + 0.5f) * w3, bottom - (0.8f * x + 0.2f) * hmax)};
        COLORREF c = colorful ? NimbrelEffect::HSVtoRGB(hues[n], 0.15f * f + 0.85f, 0.2f * x + 0.8f)
                              : Scale(color, 0.3f * x + 0.7f);
        c = Boost(a, c, 0.6f);
        Gdiplus::Pen pen(Argb(Add(c, 30)), 2);
        Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
        path.AddPolygon(points, 3);
        // Fill and outline are tried separately, so either can take the GDI+ route without the
        // other. The fill comes first, or it would cover the inner half of the outline.
        if (!SampledFill(g, path, Argb(c).GetValue())) {
            Gdiplus::SolidBrush brush(Argb(c));
            g.FillPolygon(&brush, points, 3, Gdiplus::FillModeAlternate);
        }
        if (!SampledStroke(g, path, pen)) g.DrawPolygon(&pen, points, 3);
    }
}

// Eight curved bands spread from the top left corner of the rectangle. GDI+ measures angles
// clockwise from the right, so a sweep of 90 degrees covers the quarter that faces into the
// rectangle, and a louder low band widens the sweep.
void DrawTidalResonance(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                        const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float x0 = static_cast<float>(rect.left), y0 = static_cast<float>(rect.top);
    const float Rmax = 1.2f * std::min(W, H);
    const float k = BandMean(a, 0, 15, 5);
    // The low band is added to the phase itself, so a rise of 0.1 in k moves the bands on by 0.3
    // of their cycle at once.
    const float ph = std::fmod(0.002f * TickF() + 3 * k, 1.0f);
    const float SW = 30 * k + 90;
    const float a0 = 0.5f * f + 0.5f;
    const float pi = 3.14159265f;
    for (int i = 0; i < 8; ++i) {
        const float u = std::fmod(0.125f * i + ph, 1.0f);
        // The thickness goes with the number of the band, not its place, so apart from beats a
        // band keeps it while travelling from 0.3 Rmax out to Rmax.
        float th = 3.0f * i + 15;
        if (StrongBeat(a, 0.25f)) th *= 1 + 0.5f * a.strength;
        const float ro = (0.7f * u + 0.3f) * Rmax;
        const float w = std::min(1.0f, 1 - 0.7f * u);
        const float q = a0 * std::max(w, 0.3f);
        COLORREF c = colorful ? NimbrelEffect::HSVtoRGB(
                                    std::fmod(Rainbow(2) + 200 - 200 * u + 60 * k, 360.0f),
                                    0.2f * f + 0.8f, 0.3f * u + 0.7f + 0.2f * k)
                              : Scale(color, 0.3f * u + 0.5f + 0.2f * f);
        c = Boost(a, c, 0.5f);
        const int alpha = std::min(255, std::max(0, static_cast<int>(q * 255)));
        // An empty rectangle makes Rmax zero, and an arc needs a positive size.
        if (!(ro > 0)) continue;
        Gdiplus::GraphicsPath path;
        path.AddArc(x0 - ro, y0 - ro, 2 * ro, 2 * ro, 0, SW);
        const float ri = ro - th;
        // The figure follows the outer arc, a straight edge inwards, then the inner arc with the
        // sweep negated, and closing it adds the second straight edge. When the band is thicker
        // than its radius there is no inner arc, and the path holds the outer arc alone.
        if (ri > 0) {
            const float end = SW * pi / 180;
            path.AddLine(x0 + ro * std::cos(end), y0 + ro * std::sin(end), x0 + ri * std::cos(end),
                         y0 + ri * std::sin(end));
            path.AddArc(x0 - ri, y0 - ri, 2 * ri, 2 * ri, SW, -SW);
            path.CloseFigure();
        }
        if (!SampledFill(g, path, Argb(c, alpha).GetValue())) {
            Gdiplus::SolidBrush brush(Argb(c, alpha));
            g.FillPath(&brush, &path);
        }
        Gdiplus::Pen pen(Argb(Add(c, 40), static_cast<int>(0.8f * alpha)), 2);
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        if (!SampledStroke(g, path, pen)) g.DrawPath(&pen, &path);
    }
    float rc = 12 * k + 8;
    if (a.beat) rc += 10 * a.strength;
    const COLORREF core =
        Boost(a,
              colorful ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(3) + 200, 360.0f), 0.9f, 1)
                       : Scale(color, 1.3),
              0.7f);
    SoftDisc(g, x0, y0, rc, core, 255);
}

// Eight sources, each fed by eight bins, send out rings. They drift between two sets of offsets
// kept in State(), which is how the movement carries over from frame to frame.
void DrawSoundWave(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                   const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    float levels[8];
    for (int s = 0; s < 8; ++s) {
        const float gain = s < 3 ? 6.0f : (s < 5 ? 7.0f : 8.0f);
        levels[s] = a.hasSpectrum ? std::pow(BandMean(a, 8 * s, 8 * s + 7, gain), 0.6f) : 0.0f;
    }
    const DWORD tick = Tick();
    const float ph = std::fmod(0.003f * static_cast<float>(tick), 1.0f);
    const float T2 = Rainbow(2);
    DrawerState& st = State();
    // Unsigned subtraction keeps the age right when the tick counter wraps past its maximum. The
    // old target is copied before it is overwritten, because the next drift starts from there.
    if (!st.waveStarted || tick - st.waveChange > 5000) {
        std::copy(st.waveCurrent, st.waveCurrent + 16, st.wavePrevious);
        st.waveChange = tick;
        st.waveStarted = true;
        // Offsets run from -0.15 to just under 0.15 of the rectangle: a remainder of 75 gives
        // 0.075.
        for (float& o : st.waveCurrent)
            o = (static_cast<float>(Rand() % 100) / 100.0f - 0.5f) * 0.3f;
    }
    const float e = std::min(1.0f, static_cast<float>(tick - st.waveChange) / 5000.0f);
    // Slow start and slow stop: e = 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    const float eased = e < 0.5f ? 2 * e * e : 1 - 0.5f * (2 - 2 * e) * (2 - 2 * e);
    // Each row holds the x and y fractions and the hue. The places form a 3 by 3 grid with the
    // middle left empty.
    static const float base[8][3] = {{0.2f, 0.2f, 0},   {0.5f, 0.2f, 45},  {0.8f, 0.2f, 90},
                                     {0.2f, 0.5f, 135}, {0.8f, 0.5f, 180}, {0.2f, 0.8f, 225},
                                     {0.5f, 0.8f, 270}, {0.8f, 0.8f, 315}};
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    for (int s = 0; s < 8; ++s) {
        const float ox =
            st.wavePrevious[2 * s] + (st.waveCurrent[2 * s] - st.wavePrevious[2 * s]) * eased;
        const float oy = st.wavePrevious[2 * s + 1] +
                         (st.waveCurrent[2 * s + 1] - st.wavePrevious[2 * s + 1]) * eased;
        // The limits keep a source off the border: 0.2 with an offset of -0.15 would be 0.05 and
        // is held at 0.1.
        const float x = rect.left + std::min(0.9f, std::max(0.1f, base[s][0] + ox)) * W;
        const float y = rect.top + std::min(0.9f, std::max(0.1f, base[s][1] + oy)) * H;
        const float v = levels[s];
        if (v < 0.1f) continue;
        const int n = 3 + static_cast<int>(2 * v);
        const float rmax = 0.3f * std::min(W, H) * v;
        for (int j = 0; j < n; ++j) {
            // The term 0.1 * s shifts the rings of each source, so the eight do not pulse in step.
            const float r = std::fmod(static_cast<float>(j) / n + ph + 0.1f * s, 1.0f);
            const float rho = rmax * r * (1 + 0.5f * v);
            if (rho < 5) continue;
            const float pw = 5 * v + 3;
            const float q = std::min(0.8f, std::max(0.1f, (1 - r) * v * 0.8f));
            COLORREF c = colorful
                             ? NimbrelEffect::HSVtoRGB(std::fmod(base[s][2] + T2 + 60 * r, 360.0f),
                                                       0.2f * v + 0.8f, 0.3f * v + 0.7f)
                             : Scale(color, 0.5f * v + 0.5f);
            c = Boost(a, c, 0.5f);
            Gdiplus::Pen pen(Argb(c, static_cast<int>(255 * q)), pw);
            pen.SetAlignment(Gdiplus::PenAlignmentCenter);
            Circle(g, pen, x, y, rho);
            if (q > 0.4f && rho - pw > 0) {
                Gdiplus::Pen inner(Argb(c, static_cast<int>(60 * q)), 1.5f * pw);
                inner.SetAlignment(Gdiplus::PenAlignmentInset);
                Circle(g, inner, x, y, rho - pw);
            }
        }
        if (v > 0.3f) {
            float rc = 10 * v + 6;
            if (StrongBeat(a, 0.3f)) rc *= 1 + 0.5f * a.strength;
            const COLORREF core =
                Boost(a,
                      colorful ? NimbrelEffect::HSVtoRGB(std::fmod(base[s][2] + T2, 360.0f), 1, 1)
                               : color,
                      0.7f);
            SoftDisc(g, x, y, rc, core, 255);
        }
    }
}

// Ripples spread from the middle of the rectangle. The lowest band sets their reach and thickness,
// the next band up sets how many there are, and the core goes on last, over them.
void DrawEnergyRipples(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                       const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const int W = rect.Width(), H = rect.Height();
    const float cx = static_cast<float>(rect.left + W / 2),
                cy = static_cast<float>(rect.top + H / 2);
    const float Rm = 0.6f * static_cast<float>(std::min(W, H));
    const float b = std::pow(BandMean(a, 0, 15, 6), 0.65f),
                d = std::pow(BandMean(a, 16, 31, 5), 0.65f);
    const float ph = std::fmod(0.002f * TickF(), 1.0f);
    // The spacing is w / n, so when n changes, every ripple but the first jumps to a new place in
    // the cycle.
    const int n = 3 + static_cast<int>(5 * d);
    const float T2 = Rainbow(2);
    for (int w = 0; w < n; ++w) {
        const float r = std::fmod(static_cast<float>(w) / n + ph, 1.0f);
        float rho = (1 + 0.5f * b) * r * Rm;
        if (StrongBeat(a, 0.3f)) rho *= 1 + 0.3f * a.strength;
        // With b up to 1 and no strong beat, rho stays under 1.5 Rm, so the upper limit only drops
        // ripples that a beat has pushed out too far.
        if (rho < 5 || rho > 1.5f * Rm) continue;
        const float th = (25 * r + 15) * (1 + 0.8f * b);
        const float q = std::min(1.0f, std::max(0.2f, (1 - 0.6f * r) * (0.5f * f + 0.5f)));
        COLORREF c =
            colorful ? NimbrelEffect::HSVtoRGB(
                           std::fmod(std::fmod(45.0f * w + T2 + 120 * r, 360.0f) + 60 * b, 360.0f),
                           0.15f * f + 0.85f, 0.3f * b + 0.7f)
                     : Scale(color, 0.4f * b + 0.6f);
        c = Boost(a, c, 0.6f);
        // A thick ripple near the middle, such as rho = 10 with th = 30, would get a negative
        // inner radius; it is held at 0 and the inner ellipse is left out.
        const float ro = rho + th / 2, ri = std::max(0.0f, rho - th / 2);
        Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
        path.AddEllipse(cx - ro, cy - ro, 2 * ro, 2 * ro);
        if (ri > 0) path.AddEllipse(cx - ri, cy - ri, 2 * ri, 2 * ri);
        path.SetFillMode(Gdiplus::FillModeWinding);
        const Gdiplus::Color fill = Argb(c, static_cast<int>(255 * q));
        if (!SampledFill(g, path, fill.GetValue())) {
            Gdiplus::SolidBrush brush(fill);
            g.FillPath(&brush, &path);
        }
        Gdiplus::Pen pen(Argb(Add(c, 50), static_cast<int>(150 * q)), 2);
        pen.SetAlignment(Gdiplus::PenAlignmentInset);
        Circle(g, pen, cx, cy, ro);
        if (ri > 5) Circle(g, pen, cx, cy, ri);
        if (colorful && q > 0.5f) {
            for (int k = 2; k >= 1; --k)
                SoftDisc(g, cx, cy, ro + 15.0f * k, c, static_cast<int>(40 * q / k));
        }
    }
    if (f > 0.2f) {
        float rc = 25 * b + 12;
        if (StrongBeat(a, 0.3f)) rc *= 1 + 0.6f * a.strength;
        if (colorful) {
            SoftDisc(
                g, cx, cy, rc,
                Boost(a, NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(3) + 120 * b, 360.0f), 1, 1),
                      0.8f),
                255);
        } else {
            Gdiplus::GraphicsPath path;
            path.AddEllipse(cx - rc, cy - rc, 2 * rc, 2 * rc);
            const PathGradient core = {Argb(Scale(color, 1.5)).GetValue(),
                                       Argb(color, 0).GetValue(),
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       0};
            // This return leaves the whole method, so a step added after the core would be skipped
            // whenever the sampled fill succeeds.
            if (SampledGradientFill(g, path, core)) return;
            Gdiplus::PathGradientBrush brush(&path);
            brush.SetCenterColor(Argb(Scale(color, 1.5)));
            Gdiplus::Color surround = Argb(color, 0);
            int count = 1;
            brush.SetSurroundColors(&surround, &count);
            g.FillEllipse(&brush, cx - rc, cy - rc, 2 * rc, 2 * rc);
        }
    }
}

}  // namespace nimbrel
}  // namespace WEXA
