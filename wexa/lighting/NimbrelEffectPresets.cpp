// NimbrelEffect: the fourteen preset animations of mode 7. One call is one
// frame; the speed follows the number of calls. A whole frame runs under the
// step lock, its key writes under the key-item lock as well.
#include <algorithm>
#include <cmath>
#include <random>

#include "NimbrelEffect.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {

namespace {

using nimbrel::Scale;

// One frame's random numbers: a fresh generator from one seed.
class Draws
{
public:
    // Every draw of a frame comes from this one sequence, so adding, removing or reordering draws
    // changes all later ones for the same seed.
    Draws() : m_engine(nimbrel::Seed()) {}
    double Next() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }
    double Jitter() { return std::uniform_real_distribution<double>(-0.05, 0.05)(m_engine); }
    // Both ends are included: Index(17) can return 0 and 17, which fits a table of 18 entries.
    int Index(int last) { return std::uniform_int_distribution<int>(0, last)(m_engine); }

private:
    std::mt19937 m_engine;
};

// Advances a phase: + step, back to 0 once it reaches the wrap value.
bool Advance(float& phase, float step, float wrap)
{
    // The overshoot is dropped at the wrap, so each cycle restarts at exactly 0. With step 0.1 and
    // wrap 6.28 the 63rd call brings 6.3, resets the phase and returns true.
    phase += step;
    if (phase >= wrap) {
        phase = 0;
        return true;
    }
    return false;
}

// In the numbering of CharacterKey these are 8 9 - = on the number row, then U I O P [ ], then K L
// ; and then , and the full stop; 230 is a key that CharacterKey does not produce.
const UINT32 kHeartKeys[] = {37, 38, 45, 46, 24, 12, 18, 19, 47, 48, 14, 15, 51, 54, 55, 230};

bool IsHeartKey(UINT32 code)
{
    return std::find(std::begin(kHeartKeys), std::end(kHeartKeys), code) != std::end(kHeartKeys);
}

int KeyPosition(const UINT32* table, int count, UINT32 code)
{
    for (int i = 0; i < count; ++i)
        if (table[i] == code) return i;
    // -1 marks a key outside the table; callers must test for it before comparing positions.
    return -1;
}

// The key of a flow-text character; 0 for none.
UINT32 CharacterKey(wchar_t ch)
{
    // Lower case is folded first so both cases share one key: 'c' becomes 'C' and gives 4 + 2 = 6.
    if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
    if (ch >= L'A' && ch <= L'Z') return 4 + (ch - L'A');
    if (ch >= L'1' && ch <= L'9') return 30 + (ch - L'1');
    // '0' cannot join the digit range above, because its code 39 comes after that of '9', 38.
    switch (ch) {
        case L'0': return 39;
        case L' ': return 44;
        case L'-': return 45;
        case L'=': return 46;
        case L'[': return 47;
        case L']': return 48;
        case L';': return 51;
        case L'\'': return 52;
        case L',': return 54;
        case L'.': return 55;
        default: return 0;
    }
}

// A COLORREF is laid out 0x00BBGGRR, so these run from red to yellow. Index 0 is the coolest
// colour, and Fire relies on there being exactly six.
const COLORREF kFire[6] = {0x0000FF, 0x0033FF, 0x0066FF, 0x0099FF, 0x00CCFF, 0x00FFFF};
const COLORREF kBlueFire[6] = {0x660000, 0xCC3300, 0xFF6600, 0xFF9933, 0xFFCC66, 0xFFDD99};
// The star births pick with Index(17), so that bound must follow the size of this table.
const COLORREF kStarPalette[18] = {0xFFFFFF, 0xDCF8FF, 0xB4E5FF, 0x69C4FF, 0x508FFF, 0x4A6DFF,
                                   0xFFD8AD, 0xFFCE87, 0xFFC4B0, 0xC1B6FF, 0xDDA0DD, 0xEEEEAF,
                                   0xD30093, 0x9314FF, 0x7FFF00, 0x00D7FF, 0xE22B8A, 0x0045FF};
// Ordered from the bottom row of the grid to the top, dark blue to white; the audio spectrum
// scales its index to 0..9.
const COLORREF kSpectrumPalette[10] = {0x440000, 0xFF6600, 0xFFFF00, 0x66FF00, 0x00FF66,
                                       0x00FFFF, 0x0066FF, 0x0000FF, 0x6600FF, 0xFFFFFF};

// t = row / (rows - 1); a grid of one row has every key at t = 0.
float RowFraction(int row, int rows)
{
    return rows > 1 ? static_cast<float>(row) / static_cast<float>(rows - 1) : 0.0f;
}

}  // namespace

COLORREF NimbrelEffect::PresetHslToRgb(float h, float s, float l)
{
    // Hue comes in degrees, saturation and lightness in percent. Hue 360 is accepted and gives the
    // same red as 0.
    const double s1 = s / 100.0, l1 = l / 100.0, h1 = h / 360.0;
    double r, g, b;
    if (s1 == 0) {
        r = g = b = l1;
    } else {
        // q is the highest channel value and p the lowest. For h = 0, s = 100, l = 50, q is 1 and
        // p is 0, so red reads q while green and blue end at p.
        const double q = l1 < 0.5 ? l1 * (1 + s1) : l1 + s1 - l1 * s1;
        const double p = 2 * l1 - q;
        auto channel = [p, q](double t) {
            // One wrap each way is enough, since a hue of 0..1 is shifted by no more than a third.
            if (t < 0) t += 1;
            if (t > 1) t -= 1;
            if (t < 1.0 / 6) return p + (q - p) * 6 * t;
            if (t < 1.0 / 2) return q;
            if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
            return p;
        };
        r = channel(h1 + 1.0 / 3);
        g = channel(h1);
        b = channel(h1 - 1.0 / 3);
    }
    // Channels are truncated, so 0.5 gives 127. The mask keeps the low byte and does not cap, so a
    // lightness above 100 would wrap round to a wrong colour.
    const int R = static_cast<int>(r * 255) & 0xFF, G = static_cast<int>(g * 255) & 0xFF,
              B = static_cast<int>(b * 255) & 0xFF;
    return static_cast<COLORREF>(R | G << 8 | B << 16);
}

void NimbrelEffect::UpdateCustomEffect()
{
    // The presets take the key-item lock inside this one. Code that needs both must take them in
    // the same order, or two threads can block each other.
    CAutoLock step(m_stepLock);
    if (m_mode != 7) return;  // the mode changed since the tick read it
    switch (m_preset) {
        case 0: UpdateCountdownEffect(); break;
        case 1: UpdateClockEffect(); break;
        case 2: UpdateHeartbeatEffect(); break;
        case 3: UpdateHeartPierceEffect(); break;
        case 4: UpdateBreathingEffect(); break;
        case 5: UpdateLightningEffect(); break;
        case 6: UpdateRainbowWaveEffect(); break;
        case 7: UpdateFireEffect(); break;
        case 8: UpdateBlueFireEffect(); break;
        case 9: UpdateSOSEffect(); break;
        case 10: UpdateRippleEffect(); break;
        case 11: UpdateStarryEffect(); break;
        case 12: UpdateTextFlowEffect(); break;
        case 13: UpdateAudioSpectrumEffect(); break;
        default: {
            // A preset number outside 0..13 still animates: all keys pulse together between black
            // and a light blue.
            Advance(m_presetPhase, 0.1f, 6.28f);
            const float c = std::sin(m_presetPhase) * 0.5f + 0.5f;
            SetAllKeys(RGB(static_cast<int>(c * 100), static_cast<int>(c * 150),
                           static_cast<int>(c * 255)));
            break;
        }
    }
}

void NimbrelEffect::UpdateCountdownEffect()
{
    // Indexed by the digit itself, so 0 comes first here although its key code is the highest.
    static const UINT32 digits[10] = {39, 30, 31, 32, 33, 34, 35, 36, 37, 38};
    // Advance stands first in the condition so that the pulse keeps moving after the count has
    // reached 0. The count drops once per 63 frames.
    if (Advance(m_presetPhase, 0.1f, 6.28f) && m_countdown > 0) --m_countdown;
    const COLORREF pulse =
        RGB(255, static_cast<int>((std::sin(m_presetPhase) * 0.5f + 0.5f) * 100), 0);
    const int value = m_countdown;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        // The range test must precede the table lookup. A count of 10 or more lights no digit, and
        // all keys stay grey until it reaches 9.
        const bool lit = value >= 0 && value <= 9 && item->keyCode == digits[value];
        item->color = lit ? pulse : RGB(30, 30, 30);
    }
}

void NimbrelEffect::UpdateClockEffect()
{
    static const UINT32 keys[12] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 45, 46};
    Advance(m_presetPhase, 0.05f, 6.28f);
    // The second mark follows the phase, not a clock: phase 3.14 gives 30, then index 6. The phase
    // stays below 6.28, so the index ends at 11.
    const int second = static_cast<int>(m_presetPhase * 60 / 6.28f) / 5;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        const int j = KeyPosition(keys, 12, item->keyCode);
        COLORREF color = RGB(20, 20, 20);
        if (j >= 0) {
            // The order settles overlaps: the hour hides the minute, and the minute hides the
            // second. Hours 0 and 12 both fall on index 0.
            if (j == m_clockHour % 12)
                color = 0x6464FF;
            else if (j == m_clockMinute / 5)
                color = 0x64FF64;
            else if (j == second)
                color = 0xFF6464;
            else
                color = RGB(50, 50, 50);
        }
        item->color = color;
    }
}

void NimbrelEffect::UpdateHeartbeatEffect()
{
    Advance(m_heartPhase, 0.08f, 6.28f);
    // Two sines with their negative halves cut off make an uneven double beat. At phase 0 only the
    // first counts: sin(1) x 0.4 is about 0.34.
    float e = std::max(std::sin(3 * m_heartPhase + 1), 0.0f) * 0.4f +
              std::max(std::sin(1.5f * m_heartPhase), 0.0f) * 0.8f;
    // The sum can reach nearly 1.2, hence the cap; the floor of 0.2 keeps the heart faintly lit
    // between beats.
    e = std::min(1.0f, std::max(0.2f, e));
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        const UINT32 code = item->keyCode;
        if (!IsHeartKey(code)) {
            item->color = RGB(15, 15, 15);
            continue;
        }
        // Parts of the heart beat with different gains. The raised ones are capped at 1, because
        // the byte mask below would otherwise wrap a bright red to a dark one.
        float g = e;
        if (code == 15 || code == 51 || code == 54 || code == 55)
            g = std::min(1.0f, 1.3f * e);
        else if (code == 37 || code == 38 || code == 45 || code == 46)
            g = 0.7f * e;
        else if (code == 230)
            g = std::min(1.0f, 1.5f * e);
        const int r = static_cast<int>(g * 255) & 0xFF, gb = static_cast<int>(g * 20) & 0xFF;
        item->color = RGB(r, gb, gb);
    }
}

void NimbrelEffect::UpdateHeartPierceEffect()
{
    // Listed in the order the arrow travels. Codes 14, 15 and 51 also belong to the heart, so the
    // arrow has to be painted over it.
    static const UINT32 arrow[13] = {57, 4, 22, 7, 9, 10, 11, 13, 14, 15, 51, 52, 40};
    // One cycle has three stages: the heart pulses up to 6, the arrow crosses it up to 12, and the
    // heart fades out up to 20.
    Advance(m_presetPhase, 0.05f, 20.0f);
    const float phase = m_presetPhase;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        COLORREF color = 0;
        const bool heart = IsHeartKey(item->keyCode);
        if (phase < 6) {
            if (heart) {
                const float c = std::sin(2 * phase) * 0.5f + 0.5f;
                color = RGB(static_cast<int>(c * 255), static_cast<int>(c * 50),
                            static_cast<int>(c * 50));
            }
        } else if (phase < 12) {
            if (heart) color = 0x000064;
            // n is the index of the arrow's head. At phase 9 it is 3 / 6 x 13 = 6.5, cut to 6: key
            // 6 is white, 5 and 4 are shades of yellow and orange, and 0 to 3 form the darker
            // tail.
            const int n = static_cast<int>((phase - 6) / 6 * 13);
            const int j = KeyPosition(arrow, 13, item->keyCode);
            if (j >= 0 && j <= n && j <= 12) {
                if (j == n)
                    color = 0xFFFFFF;
                else if (j == n - 1)
                    color = 0x00FFFF;
                else if (j == n - 2)
                    color = 0x00C8FF;
                else
                    color = 0x0096C8;
            }
        } else if (heart) {
            // The fade lasts 8 units to match the wrap at 20: phase 16 gives half, red 127, and
            // black is reached just as the cycle restarts.
            color = RGB(static_cast<int>(std::max(0.0f, 1 - (phase - 12) * 0.125f) * 255), 0, 0);
        }
        item->color = color;
    }
}

void NimbrelEffect::UpdateBreathingEffect()
{
    Advance(m_presetPhase, 0.05f, 6.28f);
    // 57.3 turns radians into degrees, so one breath runs once round the colour circle. Brightness
    // peaks near phase 1.57, at hue 90, and is zero near 4.71, so hues around 270 are hardly seen.
    const COLORREF base = PresetHslToRgb(std::fmod(m_presetPhase * 57.3f, 360.0f), 100, 50);
    SetAllKeys(Scale(base, (std::sin(m_presetPhase) + 1) * 0.5f));
}

void NimbrelEffect::UpdateLightningEffect()
{
    Advance(m_presetPhase, 0.1f, 8.0f);
    COLORREF color = 0;
    if (m_presetPhase > 1 && m_presetPhase < 4) {
        // The fraction restarts at each whole unit, which gives three flashes between 1 and 4.
        // White and the pale blue after it last about one frame each; the rest of the 8 units is
        // dark.
        const float f = std::fmod(m_presetPhase - 1, 1.0f);
        if (f < 0.1f)
            color = 0xFFFFFF;
        else if (f < 0.2f)
            color = 0xFFDCC8;
    }
    SetAllKeys(color);
}

void NimbrelEffect::UpdateRainbowWaveEffect()
{
    Advance(m_presetPhase, 0.1f, 6.28f);
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        // The sine is spread over 0..360, so hues swing back and forth instead of going round. A
        // sum of 0 gives 180, cyan.
        const float hue =
            (std::sin(item->column * 0.3f + m_presetPhase + item->row * 0.5f) + 1) * 180;
        item->color = PresetHslToRgb(hue, 100, 50);
    }
}

namespace {
void Fire(std::vector<KEYITEM_INFO*>& keys, int rows, float phase, float speed,
          const COLORREF palette[6])
{
    Draws draws;
    for (KEYITEM_INFO* item : keys) {
        const float t = RowFraction(item->row, rows);
        const float r = static_cast<float>(draws.Next() * 0.3);
        // Heat grows with the row fraction t, so the last row is hottest; the sine makes it sway
        // and r makes each key flicker by up to 0.3.
        float h = std::sin(2 * t + speed * phase) * 0.15f + r + t;
        h = std::min(1.0f, std::max(0.0f, h));
        // The lowest rows get at least 0.6, palette index 3 or more. The upper rows are damped: at
        // t = 0 heat is at most 0.45 x 0.2 = 0.09, so row 0 stays at index 0.
        if (t > 0.7f)
            h = std::max(h, r + 0.6f);
        else if (t < 0.3f)
            h = h * (t + 0.2f);
        const int index = std::min(5, std::max(0, static_cast<int>(h * 5)));
        item->color = palette[index];
    }
}
}  // namespace

void NimbrelEffect::UpdateFireEffect()
{
    Advance(m_presetPhase, 0.1f, 6.28f);
    CAutoLock lock(m_keyLock);
    Fire(m_keyItems, m_gridRows, m_presetPhase, 1.0f, kFire);
}

void NimbrelEffect::UpdateBlueFireEffect()
{
    Advance(m_presetPhase, 0.1f, 6.28f);
    CAutoLock lock(m_keyLock);
    // Only the palette and the faster sway differ from the red fire; both presets advance the same
    // phase.
    Fire(m_keyItems, m_gridRows, m_presetPhase, 1.2f, kBlueFire);
}

void NimbrelEffect::UpdateSOSEffect()
{
    Advance(m_presetPhase, 0.1f, 50.0f);
    const float p = m_presetPhase;
    const bool on = (p >= 0 && p < 3) || (p >= 6 && p < 9) || (p >= 12 && p < 15) ||
                    (p >= 24 && p < 33) || (p >= 36 && p < 45);
    SetAllKeys(on ? 0x0000FF : 0);
}

void NimbrelEffect::UpdateRippleEffect()
{
    Advance(m_presetPhase, 0.1f, 15.0f);
    const float phase = m_presetPhase;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        // The centre is fixed at row 4, column 8 and does not follow the grid's size.
        const float dr = static_cast<float>(item->row - 4),
                    dc = static_cast<float>(item->column - 8);
        const float d = std::sqrt(dr * dr + dc * dc);
        // e is the distance from the ring, whose radius grows by 0.8 per unit of phase. At phase 5
        // the radius is 4: a key 4 away has full colour, one 5 away a third, and from 5.5 on it is
        // black.
        const float e = std::fabs(d - 0.8f * phase);
        if (e < 1.5f)
            item->color =
                Scale(PresetHslToRgb(std::fmod(item->column * 25 + phase * 50, 360.0f), 100, 50),
                      1 - e / 1.5f);
        else
            item->color = 0;
    }
    // The drop at the start lands on key item 72, when there is one.
    if (m_keyItems.size() > 72) {
        // This must follow the loop, since it replaces the ring's colour on that key. The drop
        // fades from white to blue, v = 127 at phase 1, and the key is then held black for the
        // rest of the cycle.
        if (phase < 2) {
            const int v = static_cast<int>((1 - 0.5f * phase) * 255);
            m_keyItems[72]->color = RGB(v, v, 255);
        } else {
            m_keyItems[72]->color = 0;
        }
    }
}

void NimbrelEffect::UpdateStarryEffect()
{
    Draws draws;
    CAutoLock lock(m_keyLock);
    // The star list is trimmed under the key-item lock, with the births and
    // the walk, so no other frame sees it half trimmed.
    if (Advance(m_presetPhase, 0.08f, 30.0f) && m_stars.size() > 15)
        m_stars.erase(m_stars.begin(), m_stars.begin() + 5);
    const float phase = m_presetPhase;
    const int keyCount = static_cast<int>(m_keyItems.size());

    static const COLORREF background[4] = {0x0F0505, 0x14050A, 0x190808, 0x050A0F};
    for (KEYITEM_INFO* item : m_keyItems) {
        const double d = draws.Next();
        item->color = d < 0.15 ? background[std::min(3, static_cast<int>(d * 4))] : 0;
    }

    // A quarter of the keys, at most 30: 104 keys allow 26 stars.
    const int target = std::min(static_cast<int>(keyCount * 0.25), 30);
    while (static_cast<int>(m_stars.size()) < target) {
        // Each birth needs a draw below 0.6 and the first miss ends the births of this frame, so
        // an empty sky fills over several frames.
        if (draws.Next() >= 0.6) break;
        // Rebuilt for each birth, so that two stars do not share a key.
        std::vector<int> free;
        for (int k = 0; k < keyCount; ++k) {
            bool used = false;
            for (const Star& s : m_stars) used = used || s.key == k;
            if (!used) free.push_back(k);
        }
        // Must come before the pick, where size() - 1 would wrap to a huge number for an empty
        // list.
        if (free.empty()) break;
        Star star;
        star.key = free[std::min(free.size() - 1, static_cast<size_t>(free.size() * draws.Next()))];
        star.color = kStarPalette[draws.Index(17)];
        star.birth = phase;
        const double u = draws.Next();
        // Three kinds of star: brief and bright, medium, or long and dim. Lifetimes are in phase
        // units, so 2 lasts 25 frames. The shortest is 1, which keeps the division by lifetime
        // below valid.
        if (u < 0.3) {
            star.lifetime = static_cast<float>(draws.Next() * 2 + 1);
            star.brightness = static_cast<float>(draws.Next() * 0.1 + 0.9);
        } else if (u < 0.7) {
            star.lifetime = static_cast<float>(draws.Next() * 10 + 5);
            star.brightness = static_cast<float>(draws.Next() * 0.3 + 0.6);
        } else {
            star.lifetime = static_cast<float>(draws.Next() * 15 + 8);
            star.brightness = static_cast<float>(draws.Next() * 0.4 + 0.3);
        }
        m_stars.push_back(star);
    }

    for (size_t i = 0; i < m_stars.size();) {
        const Star& s = m_stars[i];
        const float age = phase - s.birth;
        if (age > s.lifetime) {
            // The next star slides into slot i, so i must not advance. The reference s no longer
            // names this star after the erase and must not be used.
            m_stars.erase(m_stars.begin() + static_cast<long>(i));
            continue;
        }
        const float p = age / s.lifetime;
        // Mean of the three channels as 0..1; it selects how the star twinkles. Bright colours
        // flicker three times in a life, middling ones once but deeper, and dark ones hardly at
        // all.
        const float lum = (GetRValue(s.color) + GetGValue(s.color) + GetBValue(s.color)) / 765.0f;
        float twinkle;
        if (lum > 0.8f)
            twinkle = std::sin(p * 6.28f * 3) * 0.2f + 0.8f;
        else if (lum > 0.5f)
            twinkle = std::sin(p * 6.28f) * 0.3f + 0.7f;
        else
            twinkle = std::sin(p * 6.28f * 0.5f) * 0.1f + 0.9f;
        // The half sine over the life fades the star in from nothing, to full at mid-life and out
        // again.
        const float v = static_cast<float>(draws.Next() * 0.15 + 0.85) * twinkle *
                        std::sin(p * 3.14159f) * s.brightness;
        // Very faint stars leave the background showing. A star stores an index, not a pointer, so
        // the index is checked in case the key list is now shorter.
        if (v > 0.05f && s.key < keyCount) m_keyItems[s.key]->color = Scale(s.color, v);
        ++i;
    }

    // This timer lives in the drawer state shared by every panel, so each panel showing this
    // preset advances it.
    float& timer = nimbrel::State().shootingTimer;
    timer += 0.08f;
    // The timer needs about 100 frames to pass 8; after that each frame has one chance in ten. The
    // streak is painted for a single frame, as the next one repaints every key.
    if (timer > 8 && draws.Next() < 0.1) {
        timer = 0;
        const int columns = m_gridColumns, rows = m_gridRows;
        const bool right = draws.Next() < 0.5;
        const int startRow = static_cast<int>(rows * draws.Next());
        const COLORREF color = draws.Next() < 0.3 ? 0xFFD8AD : 0xFFFFFF;
        for (int k = 0; k < 5 && k < columns; ++k) {
            const int column = right ? k : columns - 1 - k;
            // The sideways drift k / 2 is 0, 0, 1, 1, 2, and up or down is drawn anew for each
            // cell, so the streak can zigzag.
            const int row = draws.Next() < 0.5 ? startRow + k / 2 : startRow - k / 2;
            if (column < 0 || column >= columns || row < 0 || row >= rows) continue;
            for (KEYITEM_INFO* item : m_keyItems) {
                // Keys are searched by grid place because the list is not indexed by it; a cell
                // without a key is left out.
                if (item->column == column && item->row == row) {
                    item->color = Scale(color, (5 - k) * 0.2);
                    break;
                }
            }
        }
    }
}

void NimbrelEffect::UpdateTextFlowEffect()
{
    if (Advance(m_presetPhase, 0.2f, 1.0f)) {
        ++m_flowPosition;
        if (m_flowPosition >= m_flowText.GetLength()) m_flowPosition = 0;
    }
    UINT32 current = 0, previous = 0;
    // Guards GetAt against an empty text, where the position is 0 and so is the length. At
    // position 0 there is no previous key, so the last character leaves no trail after the wrap.
    if (m_flowPosition < m_flowText.GetLength()) {
        current = CharacterKey(m_flowText.GetAt(m_flowPosition));
        if (m_flowPosition > 0) previous = CharacterKey(m_flowText.GetAt(m_flowPosition - 1));
    }
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        // Code 0 means no key, so it is tested before comparing. For a doubled letter the current
        // colour wins over the trail.
        if (current && item->keyCode == current)
            item->color = 0xFFC864;
        else if (previous && item->keyCode == previous)
            item->color = 0x966432;
        else
            item->color = RGB(20, 20, 20);
    }
}

void NimbrelEffect::UpdateAudioSpectrumEffect()
{
    // 62.8 is ten turns, so the factors 1.5, 2.2 and 0.8 below all complete whole turns (15, 22
    // and 8) and the pattern joins up at the wrap.
    Advance(m_presetPhase, 0.1f, 62.8f);
    const float ph = m_presetPhase;
    const int R = m_gridRows;
    Draws draws;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        const float x = static_cast<float>(item->column);
        const float s4 = std::sin(0.8f * ph);
        // The levels are made from sines of the phase and the column, not from sound. The sum
        // spans 0 to about 1.2 before the jitter, so it is clamped next.
        float v = (std::sin(0.3f * x + 1.5f * ph) * 0.4f + std::sin(0.2f * x + ph) * 0.3f +
                   std::sin(0.5f * x + 2.2f * ph) * 0.3f + s4 * s4 * 0.4f + 1) *
                      0.5f +
                  static_cast<float>(draws.Jitter());
        v = nimbrel::Clamp01(v);
        // Height above the bottom row, which is 0. With 6 rows and v = 0.5, 3 is compared with u,
        // so the three lowest rows light up.
        const int u = R - item->row - 1;
        if (R * v > u) {
            // A grid of one row uses the first colour.
            const float place = R > 1 ? static_cast<float>(u) / static_cast<float>(R - 1) : 0.0f;
            const int index = std::min(9, std::max(0, static_cast<int>(place * 9)));
            // Lit keys keep at least 70 percent of their colour; the level only adds the rest.
            item->color = Scale(kSpectrumPalette[index], v * 0.3f + 0.7f);
        } else {
            item->color = 0x111111;
        }
    }
}

}  // namespace WEXA
