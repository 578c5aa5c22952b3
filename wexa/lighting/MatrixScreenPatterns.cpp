// MatrixScreen: the pattern animations (countdown, clock, heartbeat, text
// flow, rainbow wave, breathing, ripple, spiral, cross-fade, plasma,
// Mandelbrot, waveform, tunnel, kaleidoscope).
//
// Each runs inside a step, which holds the cell lock; each takes it again for
// its own writes, so it may also be called on its own.
#include <algorithm>
#include <cmath>

#include "MatrixScreen.h"
#include "lighting/MatrixScreenShared.h"

namespace WEXA {

using matrix_detail::Clamp;
using matrix_detail::Distance;
using matrix_detail::ScaleColor;

namespace matrix_detail {
// A const at namespace scope is private to its source file unless declared extern before; the
// declaration in MatrixScreenShared.h makes this one visible to other files, so that include must
// stay.
const bool kHeartMask[49] = {
    0, 1, 1, 0, 1, 1, 0,  //
    1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1,  //
    0, 1, 1, 1, 1, 1, 0,  //
    0, 0, 1, 1, 1, 0, 0,  //
    0, 0, 0, 1, 0, 0, 0,  //
};
}  // namespace matrix_detail

namespace {

// Read as y * 7 + x, like the heart: a ring with both axes crossing at (3,3), the cell that blinks
// with the seconds.
const bool kClockMask[49] = {
    0, 0, 1, 1, 1, 0, 0,  //
    0, 1, 0, 1, 0, 1, 0,  //
    1, 0, 0, 1, 0, 0, 1,  //
    1, 1, 1, 1, 1, 1, 1,  //
    1, 0, 0, 1, 0, 0, 1,  //
    0, 1, 0, 1, 0, 1, 0,  //
    0, 0, 1, 1, 1, 0, 0,  //
};

struct SpiralEntry
{
    int x, y;
    // The place along the spiral path, not the distance from the centre: it rises from entry to
    // entry, from 0 to 17.4. The phase and hue formulas use it, so a changed value shifts the wave
    // at that cell.
    double d;
};
// Holds each of the 49 cells once, from the centre outward, so one pass over the table paints the
// whole grid.
const SpiralEntry kSpiral[49] = {
    {3, 3, 0},    {4, 3, 1.0},  {4, 2, 1.5},  {3, 2, 2.0},  {2, 2, 2.5},  {2, 3, 3.0},
    {2, 4, 3.5},  {3, 4, 4.0},  {4, 4, 4.5},  {5, 3, 5.0},  {5, 2, 5.3},  {5, 1, 5.6},
    {4, 1, 6.0},  {3, 1, 6.3},  {2, 1, 6.6},  {1, 1, 7.0},  {1, 2, 7.3},  {1, 3, 7.6},
    {1, 4, 8.0},  {1, 5, 8.3},  {2, 5, 8.6},  {3, 5, 9.0},  {4, 5, 9.3},  {5, 5, 9.6},
    {5, 4, 10.0}, {6, 3, 10.5}, {6, 2, 10.8}, {6, 1, 11.1}, {6, 0, 11.4}, {5, 0, 11.7},
    {4, 0, 12.0}, {3, 0, 12.3}, {2, 0, 12.6}, {1, 0, 12.9}, {0, 0, 13.2}, {0, 1, 13.5},
    {0, 2, 13.8}, {0, 3, 14.1}, {0, 4, 14.4}, {0, 5, 14.7}, {0, 6, 15.0}, {1, 6, 15.3},
    {2, 6, 15.6}, {3, 6, 15.9}, {4, 6, 16.2}, {5, 6, 16.5}, {6, 6, 16.8}, {6, 5, 17.1},
    {6, 4, 17.4},
};

}  // namespace

void MatrixScreen::ApplyCountdownEffect()
{
    matrix_detail::SharedState& s = matrix_detail::Shared();
    CAutoLock lock(m_itemLock);
    ClearCells();
    const DWORD now = Now();
    COLORREF color;
    {
        CAutoLock shared(s.lock);
        if (now - s.lastCountdown > 1000) {
            // The value after 0 is 10, so a full round has eleven numbers.
            if (--m_countdownValue < 0) m_countdownValue = 10;
            s.lastCountdown = now;
        }
        if (m_colorful) {
            // Must stay inside the shared lock, as NextHueOffset requires. It adds 2 on each call,
            // so the colour drifts between decrements too.
            const double offset = matrix_detail::NextHueOffset(s);
            // The sum is cut to an int before the remainder: value 3 at offset 0 gives 864, which
            // is hue 144.
            color =
                HSVtoRGB(static_cast<int>(m_countdownValue * 0.8 * 360 + offset) % 360, 255, 255);
        } else {
            color = m_singleColor;
        }
    }
    DisplayNumber(m_countdownValue, color);
}

void MatrixScreen::ApplyClockEffect()
{
    SYSTEMTIME t = {};
    LocalTime(&t);
    m_clockHour = t.wHour % 12;
    m_clockMinute = t.wMinute;
    matrix_detail::SharedState& s = matrix_detail::Shared();
    double phase;
    {
        CAutoLock shared(s.lock);
        s.clockPhase += 0.05;
        if (s.clockPhase >= 1.0) s.clockPhase = 0;
        // Copied out so that the shared lock is released before the cell lock is taken. Holding it
        // while waiting for the cell lock would reverse the order the countdown uses and could
        // deadlock.
        phase = s.clockPhase;
    }
    // Runs from about -0.2 to 1.0. Negative levels come out black, through the clamp in colour and
    // through ScaleColor otherwise, so the face is dark for a part of each pulse.
    const double pulse = std::sin(phase * 6.28) * 0.6 + 0.4;
    // Both settings are read once, so that all cells of this frame follow the same choice.
    const bool colorful = m_colorful;
    const COLORREF single = m_singleColor;
    CAutoLock lock(m_itemLock);
    ClearCells();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (!kClockMask[y * 7 + x]) continue;
            const double d = Distance(x, y, 3, 3);
            // The light falls with the distance from the centre: 1.0 at (3,3), 0.5 two cells away,
            // and 0.3 instead of 0.25 at three cells. The pulse then scales the result.
            double level = std::max(0.3, std::min(1.0, 1.0 - d * 0.25)) * pulse;
            COLORREF c;
            if (colorful) {
                // The time sets the hue: 3:30 gives 90 + 15 = 105, and the pulse phase adds up to
                // 60 more.
                const int hue = static_cast<int>(
                    std::fmod(m_clockHour * 30 + m_clockMinute * 0.5 + phase * 60, 360.0));
                c = HSVtoRGB(hue, 255, Clamp(static_cast<int>(level * 255), 0, 255));
            } else {
                c = ScaleColor(single, level);
            }
            SetPixelColor(x, y, c);
        }
    }
    // Drawn after the face, so on even seconds it covers the centre cell; on odd seconds that cell
    // keeps the colour of the face.
    if (t.wSecond % 2 == 0) SetPixelColor(3, 3, colorful ? RGB(255, 255, 255) : single);
}

void MatrixScreen::ApplyHeartbeatEffect()
{
    m_heartbeatPhase += 0.1;
    const double phase = m_heartbeatPhase;
    // The phase grows by 0.1 a call, so one beat from peak to peak takes about 21 calls.
    const double b = (std::sin(phase * 3) + 1) * 0.5;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Cells outside the heart are written black, which is why this mode needs no
            // ClearCells first.
            COLORREF c = 0;
            if (matrix_detail::kHeartMask[y * 7 + x]) {
                c = m_colorful
                        ? HSVtoRGB(static_cast<int>(std::fmod(phase * 60 + (x + y) * 30, 360.0)),
                                   255, static_cast<int>(b * 255))
                        : SingleAtLevel(b);
            }
            SetPixelColor(x, y, c);
        }
    }
}

void MatrixScreen::ApplyTextFlowEffect()
{
    // The position runs from -7 to 14 and shows only at 0..6, so the lit cell crosses row 3 and
    // then stays away for 15 calls.
    if (++m_textPosition > 14) m_textPosition = -7;
    CAutoLock lock(m_itemLock);
    ClearCells();
    if (m_textPosition >= 0 && m_textPosition <= 6)
        SetPixelColor(m_textPosition, 3, m_colorful ? RGB(0, 255, 255) : COLORREF(m_singleColor));
}

void MatrixScreen::ApplyRainbowWaveEffect()
{
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Cells with the same x + y get the same value, so the wave runs along the diagonal.
            const double s = std::sin((m_elapsed * 5 + x + y) * 0.5);
            SetPixelColor(x, y,
                          m_colorful ? HSVtoRGB(static_cast<int>((s + 1) * 180), 255, 255)
                                     : SingleAtLevel((s + 1) * 0.5));
        }
    }
}

void MatrixScreen::ApplyBreathingEffect()
{
    const double level = (std::sin(m_elapsed * 2) + 1) * 0.5;
    m_breathLevel = level;
    const int v = static_cast<int>(level * 255);
    // In colour, blue stays full while red and green follow the level, from pure blue at 0 to
    // white at 1. The single colour fades to black instead.
    const COLORREF c = m_colorful ? RGB(v, v, 255) : SingleAtLevel(level);
    CAutoLock lock(m_itemLock);
    // Set as it is: the brightness setting does not act on this mode.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) SetCellRaw(x, y, c);
}

void MatrixScreen::ApplyOwnBreathingEffect()
{
    // The cosine puts the full level at an elapsed time of 0, where the sine of the other
    // breathing mode starts at half.
    const double level = (std::cos(m_elapsed * 2) + 1) * 0.5;
    m_breathLevel = level;
    const bool colorful = m_colorful;
    const COLORREF single = m_singleColor;
    CAutoLock lock(m_itemLock);
    for (int x = 0; x < 7; ++x) {
        // Hues are spread over the columns by integer division: 0, 51, 102 and so on up to 308.
        const COLORREF c = colorful ? HSVtoRGB(x * 360 / 7, 255, static_cast<int>(level * 255))
                                    : ScaleColor(single, level);
        for (int y = 0; y < 7; ++y) SetPixelColor(x, y, c);
    }
}

void MatrixScreen::ApplyOwnScanEffect()
{
    // Out and back over the seven columns in 3 seconds.
    const double phase = std::fmod(m_elapsed * 4, 12.0);
    // The second half of the phase is folded back: at 2 seconds the phase is 8, so the bar stands
    // at column 4 on its way back.
    const double position = phase <= 6 ? phase : 12 - phase;
    const bool colorful = m_colorful;
    const COLORREF single = m_singleColor;
    CAutoLock lock(m_itemLock);
    for (int x = 0; x < 7; ++x) {
        // Half the light is lost per column. With the bar at 4, column 4 is full, columns 3 and 5
        // are at half, and the others are dark.
        const double level = std::max(0.0, 1 - std::fabs(x - position) * 0.5);
        const COLORREF c = colorful ? HSVtoRGB(x * 360 / 7, 255, static_cast<int>(level * 255))
                                    : ScaleColor(single, level);
        for (int y = 0; y < 7; ++y) SetPixelColor(x, y, c);
    }
}

void MatrixScreen::ApplyRippleEffect()
{
    m_rippleRadius += 0.2;
    // Cells of the grid are at most about 8.5 apart, so a ring around a centre on the grid has
    // passed every cell before it starts over.
    if (m_rippleRadius > 10) m_rippleRadius = 0;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const double d =
                std::fabs(Distance(x, y, m_rippleCenterX, m_rippleCenterY) - m_rippleRadius);
            COLORREF c = 0;
            // The ring is one cell wide to each side of the radius and fades outward: a cell 0.25
            // away from it gets 191 of 255.
            if (d < 1) {
                const int e = static_cast<int>((1 - d) * 255);
                c = m_colorful ? RGB(0, e, e) : ScaleColor(m_singleColor, e / 255.0);
            }
            SetPixelColor(x, y, c);
        }
    }
}

void MatrixScreen::ApplySpiralEffect()
{
    m_spiralPhase += 0.2;
    if (m_spiralPhase >= 6.28) m_spiralPhase = 0;
    const double phase = m_spiralPhase;
    CAutoLock lock(m_itemLock);
    ClearCells();
    for (const SpiralEntry& e : kSpiral) {
        double s = (std::sin(std::fmod(e.d * 0.3 + phase * 1.5, 6.28)) + 1) * 0.5;
        // The outer part of the path has a second wave of 0.4..1.0, and the larger value wins, so
        // those cells never fall below about 0.4.
        if (e.d > 10) s = std::max(s, std::sin(phase * 3 + e.d * 0.1) * 0.3 + 0.7);
        const double h = std::max(0.2, std::min(1.0, s));
        COLORREF c;
        if (m_colorful) {
            // At phase 1 the corner with d = 11.4 gives 60 + 342 = 402, which is hue 42.
            int hue = static_cast<int>(std::fmod(phase * 60 + e.d * 30, 360.0));
            if (hue < 0) hue += 360;
            hue = std::min(359, std::max(0, hue));
            const int v = std::min(255, std::max(20, static_cast<int>(h * 255)));
            c = HSVtoRGB(hue, 255, v);
        } else {
            c = ScaleColor(m_singleColor, h);
        }
        SetPixelColor(e.x, e.y, c);
    }
}

void MatrixScreen::ApplyCrossFadeEffect()
{
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // This level depends on the column alone and the next one on the row alone. In colour
            // they drive red and blue separately; the single colour uses their mean.
            const double c = std::sin(m_elapsed + x * 0.5) * 0.5 + 0.5;
            const double b = std::cos(y * 0.5 + m_elapsed) * 0.5 + 0.5;
            SetPixelColor(x, y,
                          m_colorful ? RGB(static_cast<int>(c * 255), 0, static_cast<int>(b * 255))
                                     : SingleAtLevel((b + c) / 2));
        }
    }
}

void MatrixScreen::ApplyPlasmaEffect()
{
    m_plasmaPhase += 0.1;
    const double p = m_plasmaPhase;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Four sines add up to -4..4; adding 4 and multiplying by 0.125 brings the sum to
            // 0..1, the range both colour branches need. A further sine would need new constants.
            const double v =
                (std::sin(std::sqrt(double(x * x + y * y)) * 0.5 + p) + std::sin(y * 0.5 + p) +
                 std::sin(x * 0.5 + p) + std::sin((x + y) * 0.25 + p) + 4) *
                0.125;
            SetPixelColor(
                x, y,
                m_colorful ? HSVtoRGB(static_cast<int>(v * 360), 255, 255) : SingleAtLevel(v));
        }
    }
}

void MatrixScreen::ApplyMandelbrotEffect()
{
    m_mandelbrotZoom *= 1.02f;
    // At 2 percent a call the zoom passes 100 after about 233 calls and starts again at 1.
    if (m_mandelbrotZoom > 100.0f) m_mandelbrotZoom = 1.0f;
    const float zoom = m_mandelbrotZoom;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The grid spans a smaller part of the plane as the zoom grows. At zoom 1 columns 0 to
            // 6 lie from -1 to about 0.71 around the centre value, and at zoom 10 over a tenth of
            // that.
            const float cr = (static_cast<float>(x) - 3.5f) / (zoom * 3.5f) + m_mandelbrotCenterX;
            const float ci = (static_cast<float>(y) - 3.5f) / (zoom * 3.5f) + m_mandelbrotCenterY;
            float zr = 0, zi = 0;
            // Stays at 20 when the point has not escaped within the 19 rounds; such points are
            // drawn black below.
            int n = 20;
            for (int k = 1; k <= 19; ++k) {
                const float nr = zr * zr - zi * zi + cr;
                const float ni = 2 * zr * zi + ci;
                zr = nr;
                zi = ni;
                // Compares the squared length with 4, which is a length of 2, and so needs no
                // square root.
                if (zr * zr + zi * zi >= 4.0f) {
                    n = k;
                    break;
                }
            }
            COLORREF c = 0;
            if (n < 20) {
                // An escape in round 5 gives level 0.25 and hue 90. Later escapes are brighter in
                // the single colour.
                const double level = n / 20.0;
                c = m_colorful ? HSVtoRGB(static_cast<int>(level * 360), 255, 255)
                               : SingleAtLevel(level);
            }
            SetPixelColor(x, y, c);
        }
    }
}

void MatrixScreen::ApplyWaveformEffect()
{
    m_wavePhase += 0.1;
    CAutoLock lock(m_itemLock);
    ClearCells();
    for (int x = 0; x < 7; ++x) {
        // The wave swings about row 3. The cast cuts toward zero, so values between -1 and 0 still
        // land in row 0; a larger amplitude leaves columns dark where the wave is off the grid.
        const int row = static_cast<int>(std::sin(x * 0.5 + m_wavePhase) * m_waveAmplitude + 3);
        if (row < 0 || row > 6) continue;
        SetPixelColor(x, row, m_colorful ? HSVtoRGB(x * 51, 255, 255) : COLORREF(m_singleColor));
    }
}

void MatrixScreen::ApplyTunnelEffect()
{
    m_tunnelDepth += 0.2;
    m_tunnelTwist += 0.1;
    const double depth = m_tunnelDepth, twist = m_tunnelTwist;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const double dx = x - 3, dy = y - 3;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            // Two patterns multiplied, each 0..1: four arms that turn with the twist, and rings
            // that move with the depth. A cell is bright only where both are.
            const double level =
                (std::sin((a + twist) * 4) * 0.5 + 0.5) * (std::sin(r * 2 + depth) * 0.5 + 0.5);
            SetPixelColor(x, y,
                          m_colorful
                              ? HSVtoRGB(static_cast<int>(std::fmod(depth * 20 + r * 60, 360.0)),
                                         255, static_cast<int>(level * 255))
                              : SingleAtLevel(level));
        }
    }
}

void MatrixScreen::ApplyKaleidoscopeEffect()
{
    m_kaleidoscopeRotation += 0.05;
    const double rot = m_kaleidoscopeRotation;
    // A count of 0 or less is taken as 1, so that the division below has a usable divisor.
    const int segments = m_kaleidoscopeSegments > 0 ? m_kaleidoscopeSegments : 1;
    const double segmentAngle = 6.28318 / segments;
    CAutoLock lock(m_itemLock);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const double dx = x - 3, dy = y - 3;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            double e = std::fmod(a + rot, segmentAngle);
            // fmod keeps the sign of its first operand, and atan2 is negative above the centre.
            // With 6 segments an angle of -0.5 becomes about 0.547, so each angle folds into one
            // segment from 0 up and the hue cannot go negative.
            if (e < 0) e += segmentAngle;
            const double level =
                (std::sin(r * 2 + segments * e) * std::cos(rot * 2 + r * 3) + 1) * 0.5;
            SetPixelColor(
                x, y,
                m_colorful
                    ? HSVtoRGB(static_cast<int>(std::fmod(e * 180 / 3.14159 + r * 60, 360.0)), 255,
                               static_cast<int>(level * 255))
                    : SingleAtLevel(level));
        }
    }
}

}  // namespace WEXA
