#pragma once
// The library's HSL colour model, shared by every colour picker, and the
// dimming of a light to its brightness, shared by the keyboard previews.
//
// Colours cross the interface as COLORREF (0x00BBGGRR). The conversions work
// in single precision on values in 0 .. 1 with fixed constants, so that a
// colour converts to the same bytes on every machine.
#include <windows.h>

#include "WexaExport.h"

namespace WEXA {

// One channel from the two HSL helper values and a hue offset.
WEXA_API float HueToChannel(float m1, float m2, float h);
// h, s, l in 0 .. 1 to a COLORREF.
WEXA_API COLORREF HslToRgb(float h, float s, float l);
// A COLORREF (its low 24 bits) to h, s, l in 0 .. 1.
WEXA_API void RgbToHsl(COLORREF color, float& h, float& s, float& l);

// The colour ring of the HSV model: the channels (r, g, b) the hue's sector
// (0 .. 5, red to magenta) takes from the value v and the three values p, q
// and t between it and the grey of the same value. A sector past the ring
// takes the first sector's channels.
template <typename T>
void HueSectorChannels(int sector, T v, T p, T q, T t, T& r, T& g, T& b)
{
    switch (sector) {
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: r = v, g = t, b = p; break;
    }
}

// Six hexadecimal digits "RRGGBB" (either case) to a COLORREF: each pair is
// read as hexadecimal, a pair that does not read gives 0. False, and the
// colour unchanged, unless the text is exactly six characters long.
WEXA_API bool ParseHexColor(const wchar_t* text, COLORREF& color);

// A light's colour at a brightness (0 .. 1, the fraction of full): each
// channel times the brightness, truncated. At full brightness or above the
// colour is returned as it is (its top byte too); below 0 it is black. The
// previews that show a keyboard's light at its brightness all use it.
WEXA_API COLORREF DimColor(COLORREF color, float brightness);

}  // namespace WEXA
