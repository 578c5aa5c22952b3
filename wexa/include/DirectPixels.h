#pragma once
// Drawing straight into the 32-bit picture a DC draws on, where a GDI call
// would cost more than the arithmetic: only for a DC without anything that
// would clip, scale or turn the drawing (no clip region, mapping mode or
// transform). An origin (the window's surface covering only a part of the
// client area) only moves it: the target is told where its pixels lie.
#include <windows.h>

#include "WexaExport.h"

namespace WEXA {
namespace paint {

struct DirectTarget
{
    BYTE* bits = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;
    bool topDown = true;
    // The DC's coordinates of the picture's top left pixel (its origin).
    int left = 0, top = 0;
    // The rectangle the picture covers, in the DC's coordinates.
    RECT Area() const { return {left, top, left + width, top + height}; }
    // The pixel at x of row y, both in the DC's coordinates and inside Area().
    UINT32* At(int x, int y) const
    {
        const int row = y - top;
        return reinterpret_cast<UINT32*>(bits + stride * (topDown ? row : height - 1 - row)) +
               (x - left);
    }
};

// False when dc does not draw straight on a 32-bit picture.
WEXA_API bool FindDirectTarget(HDC dc, DirectTarget& target);

// Whether the picture dc draws on holds every pixel of rect (in dc's
// coordinates) that lies inside `within` (the client area): the window's
// surface may cover only a part of the client area. A control that keeps a
// look made over the pixels under it keeps it only when they were all there.
WEXA_API bool PictureHolds(HDC dc, const RECT& rect, const RECT& within);

// Blends premultiplied pixels (width x height, top-down rows) over dc at
// (x, y) exactly as AlphaBlend with AC_SRC_ALPHA and a constant alpha of 255
// does, written straight when dc allows it, else through AlphaBlend from
// source, the DC of those pixels. With `within` (in dc's coordinates), only
// the pixels inside it are blended: each comes out as in the whole blend, and
// the pixels outside are left as they were.
WEXA_API void BlendPremultiplied(HDC dc, int x, int y, int width, int height, const UINT32* pixels,
                                 HDC source, const RECT* within = nullptr);

// Copies `rect` of `kept`, a control's picture kept beside its look, onto the
// same place of the picture `target` draws on (both in the control's own
// coordinates): a look brought up to date where only a part of it changed.
// `dc` is a DC the kept picture is compatible with.
WEXA_API void CopyKeptRect(HDC dc, HBITMAP kept, HDC target, const RECT& rect);

// Blends `count` premultiplied pixels over a row of 32-bit pixels, each as
// BlendPremultiplied does.
WEXA_API void BlendPremultipliedRow(UINT32* out, const UINT32* in, int count);

// Whether the row routines may use the 256-bit vector instructions where the
// processor has them (the default), or only the 128-bit ones every processor
// the program runs on has; both give the same pixels. True when the wide ones
// are in use from now on.
WEXA_API bool AllowWideVectorRows(bool allowed);

}  // namespace paint
}  // namespace WEXA
