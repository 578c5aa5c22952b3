// MatrixScreen: the music animations (spectrum bars from the wave block, wave
// dots, pulse rings, rain bars, circle, heartbeat) driven by the audio the
// program pushes in.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MatrixScreen.h"
#include "lighting/MatrixScreenShared.h"

namespace WEXA {

using matrix_detail::Clamp;
using matrix_detail::Distance;
using matrix_detail::ScaleColor;

namespace {
// Reduces the seven levels to one loudness value, which the pulse, circle and heartbeat animations
// scale by amplitude / 50 and limit to 0 to 1. The 7 in the parameter is not enforced by the
// compiler, so the caller must supply that many.
double MeanOf(const float levels[7])
{
    double sum = 0;
    for (int i = 0; i < 7; ++i) sum += levels[i];
    return sum / 7;
}
}  // namespace

// Works on the raw wave block rather than the seven band levels: samples are scaled by the
// automatic gain, paired into 64 magnitudes, spread over 256 spectrum entries, smoothed, and
// sampled once per column.
void MatrixScreen::ApplyMusicSpectrumEffect()
{
    float w[512];
    float bands[7];
    ReadAudio(bands, w);
    const double amplitude = m_audioAmplitude;
    const bool colorful = m_colorful;
    const COLORREF single = m_singleColor;

    matrix_detail::SharedState& s = matrix_detail::Shared();
    // Takes m_itemLock first and the shared lock second, as the pulse and heartbeat animations do.
    // Code that nests them the other way round could deadlock with these.
    CAutoLock lock(m_itemLock);
    CAutoLock shared(s.lock);
    ++s.spectrumCalls;
    // Old peaks fade by 0.6 per call (1.0, 0.6, 0.36), and the max further down lets a louder
    // value replace them at once. Bars therefore jump up and sink gradually.
    for (float& v : s.spectrum) v *= 0.6f;

    double sum = 0;
    for (float v : w) sum += std::fabs(v);
    // Measured before the gain is applied, so the gain does not feed back on itself. Each loud
    // block moves the gain a tenth of the way towards 50 / level: level 10 with gain 1 gives 0.5 +
    // 0.9 = 1.4, heading for 5.
    const float level = static_cast<float>(sum / 512);
    // The gain follows only a block loud enough to measure, but applies to
    // every block: a quiet passage keeps the gain the music before it set.
    if (level > 0.1f)
        s.gain = std::min(5.0f, std::max(0.1f, 0.1f * (50.0f / level) + 0.9f * s.gain));
    for (float& v : w) v *= s.gain;
    if (s.spectrumCalls % 20 == 0) {
        char line[96];
        snprintf(line, sizeof line, "[MatrixScreen] Input level: %.2f, Auto gain: %.3f\n", level,
                 s.gain);
        OutputDebugStringA(line);
    }
    // Keeps the first sample out of the bars, although it has already counted towards the level.
    w[0] = w[2];
    // Only the first 128 samples are used, two per magnitude. A pair of 30 and 40 has length 50,
    // so m = 1 and v = 0.09 + 0.7 = 0.79. Each result fills four neighbouring entries, which is
    // how 64 values cover all 256.
    for (int k = 0; k < 64; ++k) {
        const double m =
            std::sqrt(double(w[2 * k]) * w[2 * k] + double(w[2 * k + 1]) * w[2 * k + 1]) / 50;
        double v = m > 0.001 ? std::log10(m + 1) * 0.3 + m * 0.7 : 0;
        v = std::min(3.0, v);
        float& entry = s.spectrum[4 * k];
        entry = std::max(0.0f, std::max(entry, static_cast<float>(v)));
        s.spectrum[4 * k + 1] = s.spectrum[4 * k + 2] = s.spectrum[4 * k + 3] = entry;
    }
    // The limits 8 and 247 keep the 17-entry window inside 0 to 255. Averages are written in
    // place, so later windows include entries already smoothed, and the result carries over into
    // the next call.
    for (int i = 8; i <= 247; ++i) {
        float total = 0;
        for (int j = i - 8; j <= i + 8; ++j) total += s.spectrum[j];
        s.spectrum[i] = total / 17;
    }
    // The entries lie roughly an octave apart, so the left columns cover narrow ranges and the
    // right ones wide ranges. The first two fall below entry 8 and are read unsmoothed.
    static const int kColumnEntry[7] = {2, 4, 8, 16, 32, 69, 128};
    for (int j = 0; j < 7; ++j)
        s.bars[j] = s.spectrum[kColumnEntry[j]] * static_cast<float>(amplitude / 100);

    int lit = 0;
    for (int j = 0; j < 7; ++j) {
        for (int k = 0; k < 7; ++k) {
            COLORREF c = 0;
            // Fills from the bottom row up: a bar of 0.5 passes 1/7, 2/7 and 3/7 and lights rows
            // 6, 5 and 4. The top row needs more than 1. Unlit cells are written as 0, which is
            // why there is no ClearCells here.
            if (s.bars[j] > (7 - k) / 7.0f) {
                ++lit;
                if (colorful) {
                    const double offset = matrix_detail::NextHueOffset(s);
                    // Spaces neighbouring columns about 50 degrees apart before the offset: j = 3
                    // starts at 151.
                    c = HSVtoRGB(static_cast<int>(j * 0.14 * 360 + offset) % 360, 255, 255);
                } else {
                    c = single;
                }
            }
            SetPixelColor(j, k, c);
        }
    }
    if (s.spectrumCalls % 60 == 0) {
        char line[96];
        snprintf(line, sizeof line, "[MatrixScreen] Pixels lit: %d/49, color_ful: %d\n", lit,
                 colorful ? 1 : 0);
        OutputDebugStringA(line);
    }
}

void MatrixScreen::ApplyMusicWaveEffect()
{
    float bands[7];
    ReadAudio(bands, nullptr);
    const double factor = m_audioAmplitude / 50.0;
    CAutoLock lock(m_itemLock);
    ClearCells();
    const double t = m_elapsed * 0.5;
    for (int c = 0; c < 7; ++c) {
        const double a = factor * bands[c];
        // The 3 is the middle row and the 0.5 rounds. With a at 0 the second sine alone keeps the
        // dot swaying around the middle; with a at 1 and both sines at their peak the sum is 7,
        // which is limited to row 6.
        const int r = Clamp(static_cast<int>(a * 2 * std::sin(c * 0.5 + t * 12) +
                                             std::sin(c * 0.8 + t * 8) * 1.5 + 3 + 0.5),
                            0, 6);
        const int hue = static_cast<int>(std::fmod(c * 45 + t * 240, 360.0));
        SetPixelColor(c, r, m_colorful ? HSVtoRGB(hue, 255, 255) : SingleAtLevel(a * 0.5 + 0.5));
        // Louder columns also light the cells above and below the dot, skipping a neighbour that
        // would fall off the grid.
        if (a > 0.3) {
            const COLORREF glow =
                m_colorful ? HSVtoRGB(hue, 255, 180) : SingleAtLevel((bands[c] * 0.3 + 0.5) * 0.7);
            if (r > 0) SetPixelColor(c, r - 1, glow);
            if (r < 6) SetPixelColor(c, r + 1, glow);
        }
    }
}

void MatrixScreen::ApplyMusicPulseEffect()
{
    float bands[7];
    ReadAudio(bands, nullptr);
    const double b = std::min(1.0, std::max(0.0, MeanOf(bands) * m_audioAmplitude / 50.0));
    double e = b * 11;
    if (e < 1 && b > 0.01) e = 1;
    matrix_detail::SharedState& s = matrix_detail::Shared();
    CAutoLock lock(m_itemLock);
    ClearCells();
    // Silence leaves the grid cleared and the ring and hue phases where they were, so the
    // animation resumes from there.
    if (b == 0) return;
    double ring, hue;
    {
        // The inner scope releases the shared lock before drawing; the loop below uses only the
        // copies ring and hue.
        CAutoLock shared(s.lock);
        s.ringPhase += 0.1;
        if (s.ringPhase >= 1) s.ringPhase = 0;
        s.pulseHue += 0.025;
        if (s.pulseHue >= 1) s.pulseHue = 0;
        ring = s.ringPhase;
        hue = s.pulseHue;
    }
    SetPixelColor(3, 3,
                  m_colorful ? HSVtoRGB(static_cast<int>(hue * 360) % 360, 255, 255)
                             : COLORREF(m_singleColor));
    const double r4 = ring * 4;
    // A second ring runs half a cycle apart from the first: ring = 0.7 puts them at radii 2.8 and
    // 0.8.
    const double r2 = std::fmod(ring + 0.5, 1.0) * 4;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (x == 3 && y == 3) continue;
            const double d = Distance(x, y, 3, 3);
            double l = 0;
            // Only cells the ring has reached are lit, so the light trails behind its edge. With
            // r4 = 2, a cell at d = 2 gets 1, and nearer cells keep at least the dim fill that
            // fades with distance.
            if (d <= r4) {
                const double o = std::fabs(d - r4) < 2 ? (2 - std::fabs(d - r4)) * 0.5 : 0;
                l = std::max(o, (1 - d * 0.25) * 0.5);
            }
            if (d <= r2 && std::fabs(d - r2) < 1.5)
                l = std::max(l, (1.5 - std::fabs(d - r2)) / 1.5 * 0.7);
            // Loudness scales the whole pattern, but never below 2/11, so quiet music still shows
            // rings: b = 0.5 gives e = 5.5 and a factor of 0.5.
            l *= std::max(e, 2.0) / 11;
            const double m = std::min(1.0, l);
            COLORREF c = 0;
            // In colour m only decides whether a cell is lit, at full brightness; in single colour
            // it also sets the brightness.
            if (m > 0.03) {
                c = m_colorful ? HSVtoRGB(static_cast<int>((d * 0.25 + hue) * 360) % 360, 255, 255)
                               : ScaleColor(m_singleColor, m);
            }
            SetPixelColor(x, y, c);
        }
    }
}

void MatrixScreen::ApplyMusicRainEffect()
{
    float bands[7];
    ReadAudio(bands, nullptr);
    const double factor = m_audioAmplitude / 50.0;
    const DWORD now = Now();
    CAutoLock lock(m_itemLock);
    ClearCells();
    for (int i = 0; i < 7; ++i) {
        int& height = m_musicRainHeights[i];
        const double b = std::min(1.0, std::max(0.0, factor * bands[i]));
        // A column jumps up to a louder level, then drops by one on every call, including this
        // one. For b = 0.8 the height becomes 5, then 4, and rows 3 to 6 are drawn. In single
        // colour they fade from 1.0 at the bottom to 0.25 at the top.
        if (b > 0.2 && height < static_cast<int>(b * 7)) height = static_cast<int>(b * 7);
        if (height > 0) --height;
        for (int k = 6; k >= std::max(0, 7 - height) && height > 0; --k) {
            const double f = std::min(1.0, std::max(0.0, double(height + k - 6) / height));
            SetPixelColor(i, k, m_colorful ? HSVtoRGB(180 + 20 * i, 255, 255) : SingleAtLevel(f));
        }
        // On loud bands the cell just above the column flashes, on for half of every 200 counted
        // by Now().
        if (b > 0.6 && now % 200 < 100)
            SetPixelColor(i, std::max(0, 6 - height),
                          m_colorful ? RGB(255, 255, 255) : COLORREF(m_singleColor));
    }
}

void MatrixScreen::ApplyMusicCircleEffect()
{
    float bands[7];
    ReadAudio(bands, nullptr);
    const double b = std::min(1.0, std::max(0.0, MeanOf(bands) * m_audioAmplitude / 50.0));
    CAutoLock lock(m_itemLock);
    // The ring grows with loudness, by at most 0.5 per call, and stands still in silence. In
    // single colour b also scales its brightness, so silence makes it dark, while in colour it
    // stays lit.
    m_musicCircleRadius += b * 0.5;
    if (m_musicCircleRadius > 8) m_musicCircleRadius = 0;
    const double radius = m_musicCircleRadius;
    ClearCells();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const double diff = std::fabs(Distance(x, y, 3, 3) - radius);
            if (diff >= 1.5) continue;
            SetPixelColor(
                x, y,
                m_colorful
                    ? HSVtoRGB(static_cast<int>(std::fmod(m_elapsed * 30 + radius * 45, 360.0)),
                               255, 255)
                    : SingleAtLevel((1.5 - diff) / 1.5 * b));
        }
    }
}

void MatrixScreen::ApplyMusicHeartbeatEffect()
{
    float bands[7];
    ReadAudio(bands, nullptr);
    double v = std::min(1.0, MeanOf(bands) * m_audioAmplitude / 50.0);
    if (v < 0) v = 0;
    matrix_detail::SharedState& s = matrix_detail::Shared();
    CAutoLock lock(m_itemLock);
    ClearCells();
    double beat, heartHue;
    {
        CAutoLock shared(s.lock);
        // In silence the beat holds at 0.4 and both phases stop, so a dim, still heart remains.
        // Otherwise louder input beats faster, stepping between 0.05 and 0.2 per call.
        if (v <= 0.01) {
            beat = 0.4;
        } else {
            s.beatPhase += v * 0.15 + 0.05;
            if (s.beatPhase >= 1) s.beatPhase = 0;
            beat = std::min(1.5, std::max(0.5, std::sin(s.beatPhase * 6.28) * 0.3 + 0.7 + v * 0.8));
            s.heartHue += 0.02;
            if (s.heartHue >= 1) s.heartHue = 0;
        }
        heartHue = s.heartHue;
    }
    const COLORREF single = m_singleColor;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (!matrix_detail::kHeartMask[y * 7 + x]) continue;
            const double d = Distance(x, y, 3, 3);
            // The inner limits make the heart brightest at its centre, and the beat then scales
            // that shape. At the centre 1.2 times a beat of 1.5 gives 1.8; values above 1 mean
            // brighter than the full colour.
            const double f =
                std::min(2.0, std::max(0.3, std::min(1.5, std::max(0.6, 1.2 - d / 6)) * beat));
            COLORREF c;
            if (m_colorful) {
                const int hue = static_cast<int>(heartHue * 360) % 360;
                if (f <= 1)
                    c = HSVtoRGB(hue, 255, Clamp(static_cast<int>(f * 255), 50, 255));
                else
                    c = HSVtoRGB(hue, std::max(150, static_cast<int>(255 - (f - 1) * 200)), 255);
            } else if (f <= 1) {
                c = ScaleColor(single, f);
            } else {
                // Moves a channel towards 255 by the part of f above 1, the single-colour match
                // for the falling saturation: a channel of 55 at f = 1.5 becomes 155.
                auto wash = [f](int ch) {
                    return std::min(255, static_cast<int>((255 - ch) * (f - 1) + ch));
                };
                c = RGB(wash(GetRValue(single)), wash(GetGValue(single)), wash(GetBValue(single)));
            }
            SetPixelColor(x, y, c);
        }
    }
}

}  // namespace WEXA
