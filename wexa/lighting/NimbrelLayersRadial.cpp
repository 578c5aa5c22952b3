// Radial layers of the music mode: radial pulse (4), gradient disc (8),
// heart beat (9), rotating rays (11), breathing discs (12).
#include <algorithm>
#include <cmath>

#include "NimbrelEffect.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {
namespace nimbrel {

namespace {

const float kPi = 3.14159265f;

// Level capped at 1. Most layers below leave at once when it is under 0.05, so they draw nothing
// in near silence.
float Gate(const NimbrelAudio& a)
{
    return std::min(1.0f, Level(a));
}

// GDI+ counts the positions from the outline (0) to the centre (1), and a factor is the share of
// the centre colour. Halfway in, 70 % of the centre colour is reached already, so the bright
// middle looks wide and the edge falls off fast.
const Gdiplus::REAL kBlendFactors[5] = {0, 0.4f, 0.7f, 0.9f, 1.0f};
const Gdiplus::REAL kBlendPositions[5] = {0, 0.2f, 0.5f, 0.8f, 1.0f};

void SetBlend(Gdiplus::PathGradientBrush& brush)
{
    Gdiplus::REAL factors[5], positions[5];
    std::copy(kBlendFactors, kBlendFactors + 5, factors);
    std::copy(kBlendPositions, kBlendPositions + 5, positions);
    brush.SetBlend(factors, positions, 5);
}

void Surround(Gdiplus::PathGradientBrush& brush, const Gdiplus::Color& color)
{
    // A single colour serves the whole outline. The count is passed by address because GDI+ writes
    // back to it.
    int count = 1;
    Gdiplus::Color c = color;
    brush.SetSurroundColors(&c, &count);
}

// Traces a heart curve around (cx, cy), with s as its half width: at a quarter of the way X is cx
// + s. The notch lies 5/16 s above the centre and the tip 17/16 s below it, so the shape isn't
// centred vertically.
void Heart(Gdiplus::GraphicsPath& path, float cx, float cy, float s)
{
    Gdiplus::PointF points[200];
    for (int i = 0; i < 200; ++i) {
        // t stops one step short of a full turn, so the first point isn't repeated; closing the
        // figure adds the last edge.
        const float t = i / 200.0f * 2 * kPi;
        const float st = std::sin(t);
        points[i].X = cx + 16 * st * st * st * s / 16;
        // The curve is subtracted because y grows downwards on the screen; added, it would stand
        // the heart on its head.
        points[i].Y =
            cy - (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) *
                     s / 16;
    }
    path.AddLines(points, 200);
    path.CloseFigure();
}

}  // namespace

void DrawRadialPulse(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                     const NimbrelAudio& a)
{
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cx = rect.left + W / 2, cy = rect.top + H / 2;
    const float R = std::min(W, H) / 2, r0 = 0.25f * R;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Without a spectrum only a faint ring marks the inner circle, and the stored values stay as
    // they are.
    if (!a.hasSpectrum) {
        Gdiplus::Pen pen(Gdiplus::Color(0x32646464), 2);
        StrokeEllipse(g, pen, cx - r0, cy - r0, 2 * r0, 2 * r0);
        return;
    }
    float* stored = State().radial;
    // The beat factor goes into the drawn length only, not into the stored value, so a beat leaves
    // no trace in later frames.
    const float b = a.beat ? 1 + 0.5f * a.strength : 1.0f;
    const float T = Rainbow(1);
    for (int i = 0; i < 64; ++i) {
        const float p = i / 64.0f;
        const float gain = p < 0.2f ? 2.0f : (p < 0.5f ? 1.5f : 1.0f);
        const float u = gain * std::sqrt(std::max(0.0f, a.spectrum64[i]));
        // A rise is taken over at once, while a fall loses 15 % per call: 1, 0.85, 0.72.
        float s = stored[i] > u ? 0.85f * stored[i] : u;
        s = std::min(1.5f, std::max(0.0f, s));
        stored[i] = s;
        const float w = std::min(s * b, 1.5f);
        // Taking off 90 degrees puts band 0 at the top; with y pointing down the bands then run
        // clockwise, so band 16 points right.
        const float angle = (p * 360 - 90) * kPi / 180;
        const float ca = std::cos(angle), sa = std::sin(angle);
        // Measured from the centre: w = 0 ends on the inner circle, w = 1.25 reaches R, and the
        // cap of 1.5 goes 15 % beyond it.
        const float length = (R - r0) * w * 0.8f + r0;
        COLORREF c;
        if (colorful) {
            float hue = std::fmod(p * 360 + 360 - 2 * T, 360.0f);
            if (p < 0.25f)
                hue += 40 * a.bass;
            else if (p < 0.6f)
                hue += 30 * a.mid;
            else
                hue -= 35 * a.high;
            // The shifts above can leave the circle on either side, so the hue is wrapped again:
            // 10 - 35 = -25 becomes 335.
            hue = std::fmod(hue + 360, 360.0f);
            c = NimbrelEffect::HSVtoRGB(hue, 1, std::min(1.0f, 0.5f * w + 0.5f));
        } else {
            c = Scale(color, std::min(1.0f, 0.6f * w + 0.4f));
        }
        Gdiplus::Pen pen(Argb(Boost(a, c, 0.4f)), 6);
        pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
        StrokeLine(g, pen, cx + r0 * ca, cy + r0 * sa, cx + length * ca, cy + length * sa);
    }
    const COLORREF core = Boost(
        a, colorful ? NimbrelEffect::HSVtoRGB(std::fmod(360 - 3 * T, 360.0f), 1, 1) : color, 0.5f);
    float low = 0;
    for (int i = 0; i < 8; ++i) low += a.spectrum64[i];
    // The core follows the mean of the eight lowest bands: 0 gives 0.4 of the inner radius, 0.25
    // gives 0.6 and 1 gives 0.8.
    const float rc = r0 * (0.4f + 0.4f * std::sqrt(std::max(0.0f, low / 8)));
    const float radii[3] = {1.4f * rc, 1.2f * rc, rc};
    const int alphas[3] = {20, 40, 255};
    // The two faint discs are larger and come first, so the opaque core ends up on top with a soft
    // rim around it.
    for (int k = 0; k < 3; ++k)
        FillEllipse(g, Argb(core, alphas[k]).GetValue(), cx - radii[k], cy - radii[k], 2 * radii[k],
                    2 * radii[k]);
}

void DrawRadialGradient(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                        const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cx = rect.left + W / 2, cy = rect.top + H / 2;
    const float R = std::min(W, H) / 2;
    const float m = BandMean(a, 0, 11, 5);
    // With f = 0.5 and m = 0.5 the radius is 0.25 + 0.2 + 0.15 = 0.6 R; a strong beat of strength
    // 1 makes that 0.9 R. The cap of 1.3 R applies to beats only.
    float r = (0.5f * f + 0.2f + 0.3f * m) * R;
    if (StrongBeat(a, 0.3f)) r = std::min(r * (1 + 0.5f * a.strength), 1.3f * R);
    // An empty target has no area to fill with a gradient; the negated test stops a NaN as well.
    if (!(r > 0)) return;
    COLORREF c1, c2;
    if (colorful) {
        const float T = Rainbow(3);
        c1 = Boost(a,
                   NimbrelEffect::HSVtoRGB(std::fmod(60 * m + 180 + 0.5f * T, 360.0f),
                                           0.3f * f + 0.7f, 0.9f),
                   0.5f);
        c2 = Boost(a,
                   NimbrelEffect::HSVtoRGB(std::fmod(50 * m + 45 + T, 360.0f), 0.2f * f + 0.8f, 1),
                   0.5f);
    } else {
        c1 = Boost(a, Scale(color, 1.3), 0.5f);
        c2 = color;
    }
    {
        Gdiplus::GraphicsPath path;
        path.AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
        const Gdiplus::PointF centre(cx, cy);
        const PathGradient disc = {Argb(c1).GetValue(), Argb(c2).GetValue(), &centre,
                                   kBlendFactors,       kBlendPositions,     5};
        // When this reports that it has done the fill, GDI+ is left out. Both ways must describe
        // the same gradient, so a change to the colours or the blend belongs in the struct and in
        // the brush.
        if (!SampledGradientFill(g, path, disc)) {
            Gdiplus::PathGradientBrush brush(&path);
            brush.SetCenterPoint(centre);
            brush.SetCenterColor(Argb(c1));
            Surround(brush, Argb(c2));
            SetBlend(brush);
            g.FillEllipse(&brush, cx - r, cy - r, 2 * r, 2 * r);
        }
    }
    // The halo is laid over the disc and reaches 15 % past it, fading to full transparency at its
    // outline.
    if (f > 0.2f || m > 0.3f) {
        const float hr = 1.15f * r;
        const COLORREF hc =
            colorful ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(3) + 60 + 30 * m, 360.0f), 0.9f, 1)
                     : color;
        // The stronger of the two terms sets the opacity: f = 0.7 and m = 0.4 give max(0.5, 0.2) *
        // 250 = 125. With a low m it starts near 0 at f = 0.2, so the halo fades in instead of
        // popping up.
        const int alpha = std::min(175, static_cast<int>(std::max(f - 0.2f, 0.5f * m) * 250));
        Gdiplus::GraphicsPath path;
        path.AddEllipse(cx - hr, cy - hr, 2 * hr, 2 * hr);
        const Gdiplus::PointF centre(cx, cy);
        const PathGradient halo = {Argb(hc, alpha).GetValue(), 0, &centre, nullptr, nullptr, 0};
        // Leaving here is fine only while the halo is the last thing drawn.
        if (SampledGradientFill(g, path, halo)) return;
        Gdiplus::PathGradientBrush brush(&path);
        brush.SetCenterPoint(centre);
        brush.SetCenterColor(Argb(hc, alpha));
        Surround(brush, Gdiplus::Color(0, 0, 0, 0));
        g.FillEllipse(&brush, cx - hr, cy - hr, 2 * hr, 2 * hr);
    }
}

void DrawHeartBeat(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                   const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cx = rect.left + W / 2, cy = rect.top + H / 2;
    const float S0 = 0.35f * std::min(W, H);
    const float m = BandMean(a, 0, 11, 5);
    // The heart's scale: f = 0.5 and m = 0.25 give 0.2 + 0.4 + 0.1 = 0.7 of S0 as half width. A
    // strong beat enlarges it, up to 1.8.
    float o = 0.4f * f + 0.4f + 0.4f * m;
    if (StrongBeat(a, 0.3f)) o = std::min(o * (1 + 0.6f * a.strength), 1.8f);
    // Wrapping at 60 instead of 360 keeps the heart between red and yellow.
    COLORREF c = colorful ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(3) + 50 * m, 60.0f),
                                                    0.2f * f + 0.8f, 0.1f * m + 0.9f)
                          : color;
    c = Boost(a, c, 0.6f);
    const COLORREF bright = Scale(c, 1.4);
    {
        Gdiplus::GraphicsPath path;
        Heart(path, cx, cy, o * S0);
        // No centre is given, and the brush below sets none either; GDI+ then takes the centroid
        // of the path.
        const PathGradient heart = {Argb(bright).GetValue(), Argb(c).GetValue(), nullptr,
                                    kBlendFactors,           kBlendPositions,    5};
        if (!SampledGradientFill(g, path, heart)) {
            Gdiplus::PathGradientBrush brush(&path);
            brush.SetCenterColor(Argb(bright));
            Surround(brush, Argb(c));
            SetBlend(brush);
            g.FillPath(&brush, &path);
        }
        Gdiplus::Pen pen(Argb(bright), 3);
        // Round joins keep the outline from growing spikes at the notch and the tip.
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        if (!SampledStroke(g, path, pen)) g.DrawPath(&pen, &path);
    }
    if (f > 0.2f || m > 0.3f) {
        Gdiplus::GraphicsPath path;
        // The halo repeats the heart at 1.1 times its size. It is painted last, so it tints the
        // heart and its outline too.
        Heart(path, cx, cy, o * 1.1f * S0);
        const int alpha = std::min(180, static_cast<int>(std::max(f - 0.2f, 0.5f * m) * 250));
        const PathGradient halo = {
            Argb(Scale(c, 1 + 0.2f * m), alpha).GetValue(), 0, nullptr, nullptr, nullptr, 0};
        if (SampledGradientFill(g, path, halo)) return;
        Gdiplus::PathGradientBrush brush(&path);
        brush.SetCenterColor(Argb(Scale(c, 1 + 0.2f * m), alpha));
        Surround(brush, Gdiplus::Color(0, 0, 0, 0));
        g.FillPath(&brush, &path);
    }
}

void DrawRotatingRays(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                      const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cx = rect.left + W / 2, cy = rect.top + H / 2;
    // The longest ray reaches 45 % of the shorter side, and a tenth of that is always left, so
    // silent bands still show a stub.
    const float Rmax = 0.9f * std::min(W, H) / 2, Rmin = 0.1f * Rmax;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const float m = BandMean(a, 0, 11, 5);
    // The angle is in degrees: 0.08 per tick, plus a swing with the sound, where m = 0.5 turns all
    // rays by 50.
    const float rot = TickF() * 0.08f + 100 * m;
    for (int j = 0; j < 8; ++j) {
        // The eight rays stand 45 degrees apart and sample every eighth band, from 0 to 56.
        const int k = 8 * j;
        const float p = k / 63.0f;
        const float angle = (45.0f * j + rot) * kPi / 180;
        float v;
        if (a.hasSpectrum) {
            const float gain = p < 0.3f ? 4.0f : (p < 0.6f ? 3.5f : 3.0f);
            v = Clamp01(gain * 2.5f * f * std::pow(a.spectrum64[k], 0.7f) * Tilt(p, 1.2f));
        } else {
            // Without a spectrum all rays get the same length, set by the level alone.
            v = 0.5f * f;
        }
        if (StrongBeat(a, 0.3f)) v = std::min(1.0f, v * (1 + 0.8f * a.strength));
        // v = 1 gives 0.9 Rmax + 0.1 Rmax, exactly Rmax.
        const float length = v * Rmax * 0.9f + Rmin;
        const float ex = cx + length * std::cos(angle), ey = cy + length * std::sin(angle);
        COLORREF c = colorful
                         ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(4) + 45 * j + 80 * m, 360.0f),
                                                   0.15f * f + 0.85f, 0.2f * v + 0.8f)
                         : Scale(color, 0.4f * v + 0.6f);
        c = Boost(a, c, 0.6f);
        // The wide glow goes under its own ray. Its alpha grows from 0 at v = 0.3, through about
        // 45 at v = 0.5, to the cap of 120, so it doesn't appear with a jump.
        if (v > 0.3f) {
            Gdiplus::Pen glow(
                Argb(Scale(c, 1.3), std::min(120, static_cast<int>((v - 0.3f) * 1.5f * 150))), 20);
            glow.SetLineJoin(Gdiplus::LineJoinRound);
            glow.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
            StrokeLine(g, glow, cx, cy, ex, ey);
        }
        Gdiplus::Pen pen(Argb(c), 10);
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
        StrokeLine(g, pen, cx, cy, ex, ey);
    }
    // Core and line widths are in pixels and don't grow with the target. The core comes after the
    // rays, as it has to hide where they meet.
    const float rc = 15 * m + 10;
    const COLORREF core =
        Boost(a, colorful ? NimbrelEffect::HSVtoRGB(Rainbow(5), 0.9f, 1) : color, 0.8f);
    FillEllipse(g, Argb(core).GetValue(), cx - rc, cy - rc, 2 * rc, 2 * rc);
    Gdiplus::Pen ring(Argb(core, 200), 2);
    // The ring runs 2 pixels outside the core; with its 2 pixel pen a gap of one pixel remains
    // between them.
    StrokeEllipse(g, ring, cx - rc - 2, cy - rc - 2, 2 * rc + 4, 2 * rc + 4);
}

void DrawBreathing(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                   const NimbrelAudio& a)
{
    const float f = Gate(a);
    if (f < 0.05f) return;
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cx = rect.left + W / 2, cy = rect.top + H / 2;
    const float m = BandMean(a, 0, 11, 5);
    // The breath swings between 0 and 1. At a steady m one cycle takes 2 pi / 0.015, about 419
    // ticks; a change of m shifts its phase.
    const float b = (std::sin(12 * m + 0.015f * TickF()) + 1) / 2;
    float I = 0.5f * f + 0.2f + 0.5f * b;
    if (StrongBeat(a, 0.25f)) I = std::min(1.5f, I + 0.5f * a.strength);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const float Rb = 0.95f * std::min(W, H) / 2;
    const float o = a.beat ? 0.2f * a.strength : 0.0f;
    // The size stays between 0.5 and 1.3 of Rb: f = 0.5, b = 0.5 and no beat give 0.15 + 0.5 +
    // 0.15 = 0.8.
    const float s = std::min(1.3f, std::max(0.5f, 0.3f * f + 0.5f + 0.3f * b + o));
    const float t0 = s * Rb;
    // The discs go from the largest to the smallest, because each one covers the middle of those
    // before it. B falls from 1 to 1/12, so the innermost disc still has a radius.
    for (int A = 0; A < 12; ++A) {
        const float B = 1 - A / 12.0f;
        const float r = B * t0;
        const float q = (0.6f * B + 0.4f) * I;
        COLORREF c = colorful
                         ? NimbrelEffect::HSVtoRGB(std::fmod(100 * m + 30 * A + Rainbow(4), 360.0f),
                                                   0.2f * f + 0.8f, q)
                         : Scale(color, q);
        c = Boost(a, c, 0.7f);
        // The opacity at the centre drops from 255 for the outermost disc to 112 for the
        // innermost; each outline gets half of its disc's value.
        const int alpha = static_cast<int>(155 * B + 100);
        if (!(r > 0)) continue;
        Gdiplus::GraphicsPath path;
        path.AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
        // As with the shared blend, these run from the outline to the centre. The struct below
        // only points at them, so they must outlive the fill.
        Gdiplus::REAL factors[3] = {0, 0.6f, 1.0f};
        Gdiplus::REAL positions[3] = {0, 0.7f, 1.0f};
        const PathGradient disc = {Argb(Scale(c, 1.2), alpha).GetValue(),
                                   Argb(c, alpha / 2).GetValue(),
                                   nullptr,
                                   factors,
                                   positions,
                                   3};
        // Only this disc is finished here; the smaller ones still have to be drawn.
        if (SampledGradientFill(g, path, disc)) continue;
        Gdiplus::PathGradientBrush brush(&path);
        brush.SetCenterColor(Argb(Scale(c, 1.2), alpha));
        Surround(brush, Argb(c, alpha / 2));
        brush.SetBlend(factors, positions, 3);
        g.FillEllipse(&brush, cx - r, cy - r, 2 * r, 2 * r);
    }
    // In pixels: m = 0.5 and b = 0.5 give 15 + 10 + 10 = 35, and a beat of strength 1 makes it 60.
    float rc = 30 * m + 10 + 20 * b;
    if (a.beat) rc += 25 * a.strength;
    const COLORREF core =
        Boost(a,
              colorful ? NimbrelEffect::HSVtoRGB(std::fmod(Rainbow(5) + 120 * m, 360.0f), 0.9f, I)
                       : Scale(color, I * 1.2f),
              0.8f);
    // Drawn after the loop so that the core lies over all twelve discs.
    SoftDisc(g, cx, cy, rc, core, 255);
}

}  // namespace nimbrel
}  // namespace WEXA
