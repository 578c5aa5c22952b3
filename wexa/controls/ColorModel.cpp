// The HSL colour model's conversions, and a light dimmed to its brightness.
#include "ColorModel.h"

#include <algorithm>
#include <cwchar>

namespace WEXA {

// Converts colours between HSL and RGB, reads hex colours and dims a colour. Hue, saturation and
// lightness are fractions of 1, and hue is circular. HslToRgb calls HueToChannel once per channel
// with the hue shifted by a third of a turn; that helper wraps by one turn at most, then picks the
// rising slope, the plateau m2, the falling slope or the floor m1.
float HueToChannel(float m1, float m2, float h)
{
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
    if (6.0f * h < 1.0f) return m1 + ((m2 - m1) * 6.0f) * h;
    if (2.0f * h < 1.0f) return m2;
    if (3.0f * h < 2.0f) return m1 + ((m2 - m1) * (0.6666667f - h)) * 6.0f;
    return m1;
}

COLORREF HslToRgb(float h, float s, float l)
{
    // Without saturation the hue has no effect; a lightness of 0.5 gives 127 in each channel, as
    // the fraction is cut off.
    if (s == 0.0f) {
        const DWORD v = static_cast<DWORD>(static_cast<int>(l * 255.0f)) & 0xFF;
        return v | (v << 8) | (v << 16);
    }
    // For h = 0, s = 1, l = 0.5, m2 is 1 and m1 is 0: red lands on the plateau, green and blue on
    // the floor, giving 0x0000FF.
    const float m2 = l < 0.5f ? (1.0f + s) * l : (l + s) - s * l;
    const float m1 = 2.0f * l - m2;
    const DWORD r =
        static_cast<DWORD>(static_cast<int>(HueToChannel(m1, m2, h + 0.33333334f) * 255.0f)) & 0xFF;
    const DWORD g = static_cast<DWORD>(static_cast<int>(HueToChannel(m1, m2, h) * 255.0f)) & 0xFF;
    const DWORD b =
        static_cast<DWORD>(static_cast<int>(HueToChannel(m1, m2, h - 0.33333334f) * 255.0f)) & 0xFF;
    return r | (g << 8) | (b << 16);
}

void RgbToHsl(COLORREF color, float& h, float& s, float& l)
{
    const float r = static_cast<float>(GetRValue(color)) / 255.0f;
    const float g = static_cast<float>(GetGValue(color)) / 255.0f;
    const float b = static_cast<float>(GetBValue(color)) / 255.0f;
    float mn = r < g ? r : g;
    if (b < mn) mn = b;
    float mx = r > g ? r : g;
    if (b > mx) mx = b;
    const float delta = mx - mn;
    l = (mx + mn) * 0.5f;
    // Greys leave here because the divisions below need a delta above zero.
    if (delta == 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = l < 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
    const float dr = ((mx - r) / 6.0f + delta * 0.5f) / delta;
    const float dg = ((mx - g) / 6.0f + delta * 0.5f) / delta;
    const float db = ((mx - b) / 6.0f + delta * 0.5f) / delta;
    // The largest channel sets the base hue. Pure green has dr = db = 0.667, so h = 0.667 + 0.333
    // - 0.667 = 0.333.
    if (r == mx)
        h = db - dg;
    else if (g == mx)
        h = (dr + 0.33333334f) - db;
    else
        h = (dg + 0.6666667f) - dr;
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
}

bool ParseHexColor(const wchar_t* text, COLORREF& color)
{
    if (!text || wcslen(text) != 6) return false;
    int channel[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        wchar_t pair[3] = {text[2 * i], text[2 * i + 1], 0};
        unsigned int value = 0;
        // A pair that swscanf cannot read leaves its channel at 0 and the result is still true;
        // only null or a wrong length fails, leaving color untouched.
        if (swscanf(pair, L"%x", &value) == 1) channel[i] = static_cast<int>(value & 0xFF);
    }
    color = RGB(channel[0], channel[1], channel[2]);
    return true;
}

COLORREF DimColor(COLORREF color, float brightness)
{
    // This can only darken: 200 at 0.5 becomes 100, and a negative brightness is clamped to black.
    if (brightness >= 1.0f) return color;
    auto scale = [brightness](int channel) {
        return std::min(255, std::max(0, static_cast<int>(channel * brightness)));
    };
    return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

}  // namespace WEXA
