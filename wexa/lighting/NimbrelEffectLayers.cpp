// NimbrelEffect: the walk over the music light layers and the colour helpers
// the layer drawers share.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "NimbrelEffect.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {

namespace nimbrel {

namespace {
// The innermost set alive on this thread, or null when there is none. Being per thread, a set
// built by one drawing thread has no effect on what Misses answers on another.
thread_local SampledPixels* t_sampled = nullptr;
}

// Builds a block index over its own copy of the points: they are sorted by block, and m_first
// records where each block's run starts. The extra column and row keep the grid at least one block
// in size, even for an empty picture. The set makes itself current only in the last step, once the
// index is complete.
SampledPixels::SampledPixels(const std::vector<POINT>& points, unsigned char* bits, int width,
                             int height)
    : m_columns(std::max(0, width) / kBlock + 1),
      m_rows(std::max(0, height) / kBlock + 1),
      m_bits(bits),
      m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_previous(t_sampled)
{
    // The points inside the picture, each pixel once (keys may share one),
    // sorted by block.
    auto blockOf = [this](const POINT& p) {
        return static_cast<size_t>(p.y / kBlock) * m_columns + p.x / kBlock;
    };
    for (const POINT& p : points)
        if (p.x >= 0 && p.y >= 0 && p.x < m_width && p.y < m_height) m_points.push_back(p);
    std::sort(m_points.begin(), m_points.end(), [&blockOf](const POINT& a, const POINT& b) {
        const size_t ba = blockOf(a), bb = blockOf(b);
        return ba != bb ? ba < bb : (a.y != b.y ? a.y < b.y : a.x < b.x);
    });
    // std::unique drops only neighbouring duplicates, so this relies on the sort having put equal
    // pixels side by side.
    m_points.erase(
        std::unique(m_points.begin(), m_points.end(),
                    [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }),
        m_points.end());
    const size_t blocks = static_cast<size_t>(m_columns) * m_rows;
    // Block i owns the points from m_first[i] up to, not including, m_first[i + 1], hence the one
    // extra entry. Blocks holding 2, 0 and 3 points give 0, 2, 2, 5, and the empty block has equal
    // ends.
    m_first.assign(blocks + 1, 0);
    // Counts go one slot late so that the running sum below turns them into start positions in the
    // same array.
    for (const POINT& p : m_points) ++m_first[blockOf(p) + 1];
    for (size_t i = 0; i < blocks; ++i) m_first[i + 1] += m_first[i];
    t_sampled = this;
}

SampledPixels* SampledPixels::InPlace()
{
    return t_sampled;
}

// Makes the enclosing set current again. Sets must therefore end in the reverse order of their
// construction, on the thread that built them.
SampledPixels::~SampledPixels()
{
    t_sampled = m_previous;
}

// All four edges are inclusive. The block numbers are not checked here, so the caller must keep
// them inside the grid, as Misses does.
bool SampledPixels::Touches(int bx, int by, int left, int top, int right, int bottom) const
{
    const size_t block = static_cast<size_t>(by) * m_columns + bx;
    for (int i = m_first[block]; i < m_first[block + 1]; ++i) {
        const POINT& p = m_points[static_cast<size_t>(i)];
        if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) return true;
    }
    return false;
}

// True means that no sampled pixel lies near the box, so a drawer may skip the shape. Every
// doubtful case answers false, which costs a needless draw but loses no colour.
bool SampledPixels::Misses(float x, float y, float w, float h)
{
    const SampledPixels* set = t_sampled;
    if (!set) return false;
    // Written as !(w >= 0) so that NaN is caught as well as a negative size.
    if (!(w >= 0) || !(h >= 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(x + w) ||
        !std::isfinite(y + h))
        return false;
    // The pixels the box reaches into, and two more on each side.
    const float limit = 1e6f;
    // For x = 10.3 and w = 5 the box covers pixels 10 to 15, and the test range becomes 8 to 17.
    const float fl = std::floor(x) - 2, ft = std::floor(y) - 2;
    const float fr = std::ceil(x + w) + 1, fb = std::ceil(y + h) + 1;
    if (fr < 0 || fb < 0 || fl > limit || ft > limit) return true;
    // The clamping comes before the casts because converting a float beyond the range of int is
    // undefined.
    const int left = static_cast<int>(std::max(-1.0f, fl)),
              top = static_cast<int>(std::max(-1.0f, ft));
    const int right = static_cast<int>(std::min(limit, fr)),
              bottom = static_cast<int>(std::min(limit, fb));
    // A box wholly right of or below the grid gives a first block past the last one, so the loops
    // do not run and the result is true.
    const int bx0 = std::max(0, left) / kBlock, by0 = std::max(0, top) / kBlock;
    const int bx1 = std::min(set->m_columns - 1, right / kBlock),
              by1 = std::min(set->m_rows - 1, bottom / kBlock);
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
            if (set->Touches(bx, by, left, top, right, bottom)) return false;
    return true;
}

DrawerState& State()
{
    static DrawerState state = {};
    return state;
}

void SoftDisc(Gdiplus::Graphics& g, float cx, float cy, float r, COLORREF color, int alpha)
{
    // !(r > 0) also rejects a NaN radius, and the Misses test comes before any GDI+ object is
    // built.
    if (!(r > 0) || SampledPixels::Misses(cx - r, cy - r, 2 * r, 2 * r)) return;
    Gdiplus::GraphicsPath path;
    path.AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
    const PathGradient fade = {
        Argb(color, alpha).GetValue(), Argb(color, 0).GetValue(), nullptr, nullptr, nullptr, 0};
    if (SampledGradientFill(g, path, fade)) return;
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetCenterColor(Argb(color, alpha));
    Gdiplus::Color surround = Argb(color, 0);
    // GDI+ takes the count by pointer and writes back to it, so it has to be a variable. One
    // colour serves the whole rim.
    int count = 1;
    brush.SetSurroundColors(&surround, &count);
    g.FillEllipse(&brush, cx - r, cy - r, 2 * r, 2 * r);
}

LayerDrawer Drawer(int type)
{
    // Layer types count from 1, so type 1 takes entry 0 and type 20 the last. The table's order is
    // the numbering itself: moving an entry changes what existing layers draw.
    static const LayerDrawer drawers[20] = {
        DrawLEDSpectrumBars, DrawMirrorRhythm,   DrawClassicSpectrum, DrawRadialPulse,
        DrawHorizontalBars,  DrawLeftToRight,    DrawCenterMirror,    DrawRadialGradient,
        DrawHeartBeat,       DrawLinearWave,     DrawRotatingRays,    DrawBreathing,
        DrawTriangleWave,    DrawTidalResonance, DrawAfternoonSun,    DrawThreeBody,
        DrawGravityField,    DrawFlameGradient,  DrawSoundWave,       DrawEnergyRipples,
    };
    return type >= 1 && type <= 20 ? drawers[type - 1] : nullptr;
}

}  // namespace nimbrel

void NimbrelEffect::ResetSharedState()
{
    nimbrel::DrawerState& s = nimbrel::State();
    // Clearing by bytes requires DrawerState to stay plain data whose starting state is all zeros.
    std::memset(&s, 0, sizeof s);
}

const float* NimbrelEffect::GetLayerState(int type)
{
    // The pointers lead into the one static state, so they stay valid, but the values behind them
    // change with ResetSharedState.
    nimbrel::DrawerState& s = nimbrel::State();
    switch (type) {
        case 1: return s.led;
        case 3: return s.classic;
        case 4: return s.radial;
        case 5: return s.horizontal;
        default: return nullptr;
    }
}

COLORREF NimbrelEffect::HSVtoRGB(float hue, float saturation, float value)
{
    float h = static_cast<float>(std::fmod(static_cast<double>(hue), 360.0));
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (h < 0) h += 360.0f;
    const float s = nimbrel::Clamp01(saturation), v = nimbrel::Clamp01(value);
    if (s == 0.0f) {
        const int g = static_cast<int>(v * 255.0f);
        return RGB(g, g, g);
    }
    // H numbers the six 60-degree sectors. Hue 90 at full saturation and value gives H = 1.5 and x
    // = 0.5, hence RGB(128, 255, 0).
    const float H = h / 60.0f;
    const float chroma = s * v;
    const float x = chroma * (1.0f - std::fabs(std::fmod(H, 2.0f) - 1.0f));
    const float m = v - chroma;
    float r, g, b;
    if (H < 1)
        r = chroma, g = x, b = 0;
    else if (H < 2)
        r = x, g = chroma, b = 0;
    else if (H < 3)
        r = 0, g = chroma, b = x;
    else if (H < 4)
        r = 0, g = x, b = chroma;
    else if (H < 5)
        r = x, g = 0, b = chroma;
    else
        r = chroma, g = 0, b = x;
    auto channel = [m](float c) {
        const int v8 = static_cast<int>((c + m) * 255.0f + 0.5f);
        return std::min(255, std::max(0, v8));
    };
    return RGB(channel(r), channel(g), channel(b));
}

COLORREF NimbrelEffect::GetRainbowColorFromHue(float hue)
{
    return HSVtoRGB(hue, 1, 1);
}

COLORREF NimbrelEffect::GetFlowingRainbowColor(float position, float, float spread)
{
    return HSVtoRGB(static_cast<float>(std::fmod(position * spread, 360.0f)), 1, 1);
}

COLORREF NimbrelEffect::GetMusicResponsiveColor(float bass, float mid, float high)
{
    const float sum = bass + mid + high;
    // Near silence gives black, which also keeps the division below away from zero.
    if (sum < 0.01f) return 0;
    // The hue is the mean of bass at 0, mid at 120 and high at 240 degrees, weighted by level.
    // Equal mid and high without bass give 180.
    return HSVtoRGB((120 * mid + 240 * high) / sum, std::min(1.0f, 0.3f * sum + 0.7f), 1);
}

COLORREF NimbrelEffect::ApplyBeatBoost(COLORREF color, float factor) const
{
    return nimbrel::Boost(GetAudio(), color, factor);
}

float NimbrelEffect::GetRainbowTime(float speed) const
{
    return nimbrel::Rainbow(speed);
}

void NimbrelEffect::DrawLayer(Gdiplus::Graphics& graphics, int type, CRect rect, bool colorful,
                              COLORREF color, const NimbrelAudio& audio)
{
    if (nimbrel::LayerDrawer drawer = nimbrel::Drawer(type))
        drawer(graphics, rect, colorful, color, audio);
}

void NimbrelEffect::DrawMusicEffect(Gdiplus::Graphics& graphics)
{
    // One copy of the audio values for the whole frame.
    const NimbrelAudio audio = GetAudio();
    // Held for the whole walk, since the loop uses raw layer pointers from the list.
    CAutoLock lock(m_layerLock);
    const size_t n = m_layers.size();
    // List order is paint order: later layers are drawn over earlier ones.
    for (size_t i = 0; i < n; ++i) {
        const LIGHTLAYER_INFO* layer = m_layers[i];
        if (!layer) continue;
        const int w = layer->rect.right - layer->rect.left,
                  h = layer->rect.bottom - layer->rect.top;
        if (w <= 0 || h <= 0) continue;
        nimbrel::LayerDrawer drawer = nimbrel::Drawer(layer->type);
        if (!drawer) continue;
        drawer(graphics, ScaledLayerRect(layer->rect, layer->scale), layer->colorful == 1,
               layer->color, audio);
    }
}

}  // namespace WEXA
