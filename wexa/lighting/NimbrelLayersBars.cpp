// Bar layers of the music mode: LED spectrum (1), horizontal bars (5),
// classic spectrum (3), mirror rhythm (2), left to right (6), centre mirror (7).
#include <algorithm>
#include <cmath>
#include <vector>

#include "NimbrelEffect.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {
namespace nimbrel {

namespace {

// Unlit cells are painted in this dark grey rather than left out, so the whole grid shows even in
// silence.
const COLORREF kUnlit = RGB(20, 20, 20);

// Adds one cell to a path that may already hold others; d is the diameter of the corner arcs, not
// their radius, and must not exceed w or h, or the arcs would overlap.
void AddRoundCell(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float d)
{
    // The negated test also catches a NaN. An empty target gives d = 0, and arcs without size
    // can't be added, so the cell becomes a plain rectangle.
    if (!(d > 0)) {
        path.AddRectangle(Gdiplus::RectF(x, y, w, h));
        return;
    }
    // Without a new figure GDI+ would join this cell to the previous one in the shared path by a
    // straight line.
    path.StartFigure();
    // The four quarter arcs run clockwise from the left edge. GDI+ draws the straight sides
    // itself, by linking the end of one arc to the start of the next, so their order matters.
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

// Cells filled in drawing order. Neighbouring cells of one colour that follow
// each other (the unlit rest of a column) share one path and one fill; any
// other colour fills what was gathered first, so every glow lies over its own
// cell and under the cells drawn after it. While only sampled pixels are
// read, a cell's covered pixels are gathered instead and the colour is laid
// over each of them once when the run is filled, as the shared fill would.
class CellRun
{
public:
    // Cells must arrive in drawing order, and the caller has to call Fill after the last one,
    // since nothing else paints the final run.
    void Add(Gdiplus::Graphics& g, Gdiplus::ARGB color, float x, float y, float w, float h, float d)
    {
        // This comes before the test for sampled pixels, so a skipped cell of another colour still
        // ends the run.
        if (m_open && color != m_color) Fill(g);
        // A cell apart from every sampled pixel changes nothing anyone reads;
        // the fills around it keep their order and grouping.
        if (SampledPixels::Misses(x, y, w, h)) return;
        if (!m_open) {
            m_open = true;
            m_color = color;
        }
        // Cells gathered as pixels need no path; whatever Covered turns down falls through to the
        // path below, so one run may hold both kinds.
        if (const SampledPixels* sampled = SampledPixels::Workable())
            if (sampled->Covered(AddRoundCell, x, y, w, h, d, m_covered)) return;
        // The winding mode fills overlapping figures as one area, where the alternate mode would
        // leave holes at the overlaps.
        if (!m_path) m_path = std::make_unique<Gdiplus::GraphicsPath>(Gdiplus::FillModeWinding);
        AddRoundCell(*m_path, x, y, w, h, d);
    }
    void Fill(Gdiplus::Graphics& g)
    {
        // With no run open this does nothing, so it can be called after a loop that kept no cell
        // at all.
        if (!m_open) return;
        m_open = false;
        if (m_path) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(m_color)};
            g.FillPath(&brush, m_path.get());
            m_path.reset();
        }
        if (m_covered.empty()) return;
        // A run of more than one cell is of an opaque colour, so a pixel that
        // the path above filled too comes out the same.
        g.Flush(Gdiplus::FlushIntentionSync);
        // std::unique drops only neighbouring repeats, so the pointers are sorted first. A pixel
        // blended twice with a translucent colour would come out too strong.
        std::sort(m_covered.begin(), m_covered.end());
        m_covered.erase(std::unique(m_covered.begin(), m_covered.end()), m_covered.end());
        for (UINT32* pixel : m_covered) BlendOver(*pixel, m_color);
        // Clearing keeps the vector's capacity, so later runs can gather pixels without allocating
        // again.
        m_covered.clear();
    }

private:
    // m_color has a meaning only while this is true, from the first kept cell of a run until Fill.
    bool m_open = false;
    Gdiplus::ARGB m_color = 0;
    std::unique_ptr<Gdiplus::GraphicsPath> m_path;
    std::vector<UINT32*> m_covered;
};

// A bar of one colour.
void Bar(Gdiplus::Graphics& g, COLORREF color, float x, float y, float w, float h)
{
    const Gdiplus::Color argb = Argb(color);
    // A true result means the rectangle has been dealt with, so the GDI+ brush is made only for
    // the other case.
    if (SampledRect(Gdiplus::RectF(x, y, w, h), argb.GetValue())) return;
    Gdiplus::SolidBrush brush(argb);
    g.FillRectangle(&brush, x, y, w, h);
}

// Spectrum value of a cell row or column, smoothed against its stored value
// (rises 70 % of the way, falls to no less than 0.616 of the stored value).
float SmoothLed(float v, float& stored)
{
    const float s = stored;
    // Small falls are followed at once: from 1, v = 0.9 gives 0.9, because 0.616 + 0.27 is less. A
    // larger drop is slowed: v = 0.5 gives 0.616 + 0.15 = 0.766. A rise from 0.5 to 1 gives 0.85.
    const float next = v > s ? 0.3f * s + 0.7f * v : std::max(v, 0.7f * (0.88f * s) + 0.3f * v);
    stored = next;
    return Clamp01(next);
}

// Values of the 64 (or 32) LED columns of types 1 and 5.
void LedValues(const NimbrelAudio& a, float* stored, int n, float* out)
{
    const float L = Level(a);
    // The first band decides for all of them: while it is zero, the stored values fade instead of
    // following the spectrum.
    if (a.hasSpectrum && a.spectrum64[0] > 0) {
        for (int i = 0; i < n; ++i) {
            const float p = static_cast<float>(i) / static_cast<float>(n);
            const float g = p < 0.2f ? 1.6f : (p < 0.5f ? 1.3f : 1.0f);
            // The power lifts quiet bands: 0.1 becomes about 0.22 before the gains, which favour
            // the low end of the spectrum.
            float v = std::pow(a.spectrum64[i], 0.65f) * 1.8f * g * L * a.scale;
            v = Clamp01(v * Tilt(p, 1.2f));
            // A beat lifts only the first 14 values, whichever n is used. At strength 1 a value of
            // 0.5 becomes 0.675; the cap is needed again because the clamp came earlier.
            if (a.beat && i <= 13) v = std::min(1.0f, v * (1 + 0.35f * a.strength));
            out[i] = SmoothLed(v, stored[i]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Each call keeps 88 %, so a full column goes 1, 0.88, 0.77 and sinks smoothly after
            // the sound ends.
            stored[i] *= 0.88f;
            out[i] = Clamp01(stored[i]);
        }
    }
}

// Turns a value of 0 to 1 into a count of 0 to 32 lit cells, rounding down: 0.5 gives 16. Any
// audible level lights at least two cells, so the base of the display doesn't flicker out.
int LitCells(float v, float L)
{
    int n = static_cast<int>(v * 32);
    if (L > 0.01f) n = std::max(n, 2);
    return n;
}

// Values of the stateless bar layers (2, 6, 7).
void BarValues(const NimbrelAudio& a, const float* bands, int n, float* out)
{
    const float L = Level(a);
    // Nothing is stored between calls here, so unlike LedValues the bars jump straight to each new
    // value.
    if (a.hasSpectrum && bands[0] > 0) {
        for (int i = 0; i < n; ++i) {
            const float p = static_cast<float>(i) / static_cast<float>(n);
            const float g = p < 0.2f ? 1.8f : (p < 0.5f ? 1.4f : 1.1f);
            float v = std::pow(bands[i], 0.6f) * 2.5f * g * L * a.scale;
            v = Clamp01(v * Tilt(p, 1.2f));
            if (a.beat && i <= 7) v = std::min(1.0f, v * (1 + 0.45f * a.strength));
            out[i] = v;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const float p = static_cast<float>(i) / static_cast<float>(n);
            // Without a usable spectrum a fixed wave, scaled by the level alone, stands in. With
            // 64 bars and L = 0.2, bar 0 gets 0.3 and bar 8, near the first crest, about 0.5; at L
            // = 0 all are zero.
            out[i] = Clamp01(3 * L * std::exp(-1.5f * p) * (0.5f + 0.5f * std::sin(0.2f * i)));
        }
    }
}

COLORREF BarColor(const NimbrelAudio& a, int i, int n, bool colorful, COLORREF color, float R3)
{
    COLORREF c = color;
    // The hue circle is spread over all bars, so n must be above 1. Adding 360 keeps the argument
    // of fmod from going negative for an R3 of up to 360: with n = 64, i = 21 and R3 = 30, 120 +
    // 360 - 30 = 450 gives hue 90.
    if (colorful)
        c = NimbrelEffect::HSVtoRGB(
            std::fmod(static_cast<float>(i) / static_cast<float>(n - 1) * 360 + 360 - R3, 360.0f),
            0.15f * Level(a) + 0.85f, 1);
    return Boost(a, c, 0.4f);
}

}  // namespace

void DrawLEDSpectrumBars(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                         const NimbrelAudio& a)
{
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    // Each cell fills 85 % of its pitch in both directions; the rest is the dark gap between
    // cells.
    const float cw = W / 64, bw = 0.85f * cw, ch = H / 32, hc = 0.85f * ch;
    const float d = 0.4f * std::min(bw, hc);
    const float L = Level(a);
    float v[64];
    LedValues(a, State().led, 64, v);
    // Read once before the loop, so that all columns share one phase of the rainbow.
    const float R2 = Rainbow(2);
    const float bottom = static_cast<float>(rect.bottom);
    CellRun cells;
    for (int i = 0; i < 64; ++i) {
        const int n = LitCells(v[i], L);
        const float x = rect.left + i * cw;
        const COLORREF hue =
            colorful ? NimbrelEffect::HSVtoRGB(std::fmod(i / 63.0f * 360 + 360 - R2, 360.0f),
                                               0.15f * L + 0.85f, 1)
                     : 0;
        // Rows are counted from the bottom up, so the first n of them are the lit ones.
        for (int j = 0; j < 32; ++j) {
            const float y = bottom - (j + 1) * ch;
            if (j >= n) {
                cells.Add(g, Argb(kUnlit).GetValue(), x, y, bw, hc, d);
                continue;
            }
            // In the single colour mode the column brightens upwards, from 0.7 of the colour at j
            // = 0 to the full colour at j = 31.
            COLORREF c = colorful ? Boost(a, hue, 0.4f)
                                  : Boost(a, Scale(color, j / 31.0f * 0.3f + 0.7f), 0.3f);
            // The topmost lit cell is made brighter to mark the peak.
            if (j == n - 1) c = Scale(c, 1.2);
            // Each lit cell is followed at once by its glow.
            cells.Add(g, Argb(c).GetValue(), x, y, bw, hc, d);
            // The glow reaches 2 pixels past the cell on each side. Its alpha differs from the
            // cell's, so the two never share a run.
            cells.Add(g, Argb(c, 40).GetValue(), x - 2, y - 2, bw + 4, hc + 4, d + 4);
        }
    }
    // The last run has to be painted before the guide lines, or it would cover them.
    cells.Fill(g);
    Gdiplus::Pen pen(Gdiplus::Color(0x28FFFFFF), 1);
    for (float f : {1.0f, 0.85f, 0.6f, 0.3f}) {
        const float y = bottom - f * H;
        g.DrawLine(&pen, static_cast<float>(rect.left), y, static_cast<float>(rect.right), y);
    }
}

void DrawHorizontalBars(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                        const NimbrelAudio& a)
{
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float rh = H / 32, cellH = 0.85f * rh, cw = W / 32, cellW = 0.85f * cw;
    const float d = 0.4f * std::min(cellW, cellH);
    const float L = Level(a);
    float v[32];
    // This layer smooths against its own stored array, so it doesn't disturb the columns of the
    // LED spectrum.
    LedValues(a, State().horizontal, 32, v);
    const float R2 = Rainbow(2);
    CellRun cells;
    for (int i = 0; i < 32; ++i) {
        const int n = LitCells(v[i], L);
        // Rows go from the top down and cells from the left, so band 0 is the top row and louder
        // bands reach further right.
        const float y = rect.top + i * rh;
        const COLORREF hue =
            colorful ? NimbrelEffect::HSVtoRGB(std::fmod(i / 31.0f * 360 + 360 - R2, 360.0f),
                                               0.15f * L + 0.85f, 1)
                     : 0;
        for (int j = 0; j < 32; ++j) {
            const float x = rect.left + j * cw;
            if (j >= n) {
                cells.Add(g, Argb(kUnlit).GetValue(), x, y, cellW, cellH, d);
                continue;
            }
            COLORREF c = colorful ? Boost(a, hue, 0.4f)
                                  : Boost(a, Scale(color, j / 31.0f * 0.3f + 0.7f), 0.3f);
            if (j == n - 1) c = Scale(c, 1.2);
            cells.Add(g, Argb(c).GetValue(), x, y, cellW, cellH, d);
            cells.Add(g, Argb(c, 40).GetValue(), x - 2, y - 2, cellW + 4, cellH + 4, d + 4);
        }
    }
    cells.Fill(g);
    Gdiplus::Pen pen(Gdiplus::Color(0x28FFFFFF), 1);
    for (float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
        const float x = rect.left + f * W;
        g.DrawLine(&pen, x, static_cast<float>(rect.top), x, static_cast<float>(rect.bottom));
    }
}

void DrawClassicSpectrum(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                         const NimbrelAudio& a)
{
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float bw = W / 128;
    const float L = Level(a);
    float* stored = State().classic;
    float v[128];
    if (a.hasSpectrum && a.spectrum64[0] > 0) {
        float clamped[128];
        for (int i = 0; i < 128; ++i) {
            const float p = i / 128.0f;
            // The cube gives the low bands most of the width: bar 64 has p = 0.5 and u = 7.875, so
            // half of the bars show bands 0 to 7. The fraction then blends two neighbouring bands,
            // here 7 and 8.
            const float u = p * p * p * 63;
            const int k = static_cast<int>(u);
            const float s =
                a.spectrum64[k] + (a.spectrum64[std::min(k + 1, 63)] - a.spectrum64[k]) * (u - k);
            const float gain = p < 0.15f ? 2.2f : (p < 0.4f ? 1.6f : (p < 0.7f ? 1.2f : 0.9f));
            float value = s * a.scale * 3 * L * gain;
            // The logarithm pushes quiet values down and hardly touches loud ones: 1 becomes about
            // 0.94, while 0.1 drops to about -0.25 and is clamped to 0 before drawing.
            if (value > 0.001f) value = 0.9f * value + 0.5f * std::log10(1.1f * value + 0.1f);
            value *= Tilt(p, 1.5f);
            if (a.beat && i <= 19) value *= 1 + 0.5f * a.strength;
            const float old = stored[i];
            // As in SmoothLed, but with a quicker fall, to no less than 0.56 of the old value when
            // the new one is zero.
            const float next = value > old ? 0.3f * old + 0.7f * value
                                           : std::max(value, 0.7f * (0.8f * old) + 0.3f * value);
            stored[i] = next;
            clamped[i] = Clamp01(next);
        }
        // A second loop is needed because each average looks up to 8 bars ahead. The window
        // shrinks at the ends: bar 0 averages 9 values, a middle bar 17.
        for (int i = 0; i < 128; ++i) {
            const int from = std::max(0, i - 8), to = std::min(127, i + 8);
            float sum = 0;
            for (int k = from; k <= to; ++k) sum += clamped[k];
            v[i] = sum / static_cast<float>(to - from + 1);
        }
    } else {
        for (int i = 0; i < 128; ++i) {
            stored[i] *= 0.8f;
            v[i] = stored[i];
        }
    }
    const float R15 = Rainbow(1.5f);
    for (int i = 0; i < 128; ++i) {
        float h = v[i] * H;
        // A bar that is barely above zero still gets one full pixel of height.
        if (h < 1 && v[i] > 0.001f) h = 1;
        COLORREF c;
        if (colorful)
            c = Boost(a,
                      NimbrelEffect::HSVtoRGB(std::fmod(i / 127.0f * 360 + 360 - R15, 360.0f),
                                              0.1f * L + 0.9f, 1),
                      0.35f);
        else
            c = Boost(a, Scale(color, 0.5f * v[i] + 0.5f), 0.25f);
        Bar(g, c, rect.left + i * bw, rect.bottom - h, bw, h);
    }
}

void DrawMirrorRhythm(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                      const NimbrelAudio& a)
{
    float v[64];
    BarValues(a, a.spectrum64, 64, v);
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cw = W / 128, bw = 0.8f * cw, hh = H / 2;
    const float cx = rect.left + W / 2, cy = rect.top + hh;
    const float R3 = Rainbow(3);
    // Each value is drawn four times, with band 0 next to the centre and the highest band at both
    // edges.
    for (int m = 0; m < 64; ++m) {
        const float h = v[m] * hh;
        const COLORREF c = BarColor(a, m, 64, colorful, color, R3);
        // The left copy is set one column further out, so it doesn't cover the right one: with W =
        // 1280, bar 0 takes 630 to 638 on the left and 640 to 648 on the right.
        Bar(g, c, cx - (m + 1) * cw, cy - h, bw, h);
        Bar(g, c, cx + m * cw, cy - h, bw, h);
        Bar(g, c, cx - (m + 1) * cw, cy, bw, h);
        Bar(g, c, cx + m * cw, cy, bw, h);
    }
}

void DrawLeftToRight(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                     const NimbrelAudio& a)
{
    float v[32];
    BarValues(a, a.spectrum32, 32, v);
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cw = W / 32;
    const float R3 = Rainbow(3);
    for (int i = 0; i < 32; ++i) {
        // Bars grow upwards from the bottom edge over the full height, not from a centre line.
        const float h = v[i] * H;
        Bar(g, BarColor(a, i, 32, colorful, color, R3), rect.left + i * cw, rect.bottom - h,
            0.8f * cw, h);
    }
}

void DrawCenterMirror(Gdiplus::Graphics& g, const CRect& rect, bool colorful, COLORREF color,
                      const NimbrelAudio& a)
{
    float v[64];
    BarValues(a, a.spectrum64, 64, v);
    const float W = static_cast<float>(rect.Width()), H = static_cast<float>(rect.Height());
    const float cw = W / 64, hh = H / 2, cy = rect.top + hh;
    const float R3 = Rainbow(3);
    for (int i = 0; i < 64; ++i) {
        const float h = v[i] * hh;
        const COLORREF c = BarColor(a, i, 64, colorful, color, R3);
        // The same height is drawn above and below the centre line, so a value of 1 fills the
        // column from top to bottom.
        Bar(g, c, rect.left + i * cw, cy - h, 0.8f * cw, h);
        Bar(g, c, rect.left + i * cw, cy, 0.8f * cw, h);
    }
}

}  // namespace nimbrel
}  // namespace WEXA
