#pragma once
// How long each frame of an animated GIF is shown: the one rule every player of
// the library follows (the animated picture, the effect panel's picture, the
// LCD list's GIF import), so that one GIF plays at one pace wherever it shows.
//
// A GIF gives each frame's delay in hundredths of a second. A delay of 0 or 1
// hundredth is what many GIFs carry to mean "no particular delay"; browsers
// show such a frame for a tenth of a second, and so does the library. A frame
// the file gives no delay for is shown for a tenth of a second too.
//
// The delays are the file's own (ReadGifFileFrameDelays, PictureCheck.h) when
// they give one per frame GDI+ decoded: Wine 8's GDI+ misreads some GIFs'.
// Otherwise they are GDI+'s frame-delay property.
//
// Any thread; the functions keep no state. GifFrameDelaysMs reads the image's
// property: the caller holds whatever lock guards that image.
#include <windows.h>

#include <vector>

#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

// The delay of a frame the GIF gives none for, or 0 or 1 hundredth: 100 ms.
inline constexpr UINT kGifDefaultDelayMs = 100;

// A frame's delay in milliseconds from the hundredths of a second the GIF
// gives: 0 and 1 are kGifDefaultDelayMs, any other value ten times itself.
WEXA_API UINT GifDelayMs(UINT hundredths);

// The values (hundredths of a second) of a frame-delay property item held in
// buffer (size bytes): only the values that lie within both the item's stated
// length and the buffer, at most maxValues. Empty for a buffer too short for an
// item, or a value pointer outside it.
WEXA_API std::vector<UINT> ReadGifDelayProperty(const BYTE* buffer, size_t size, UINT maxValues);

// The delays in milliseconds of the frames of a decoded GIF of `frames` frames,
// one per frame: `own` (the file's own delays in hundredths, as
// ReadGifFileFrameDelays read them, before any lock) when it holds one per
// frame, else the image's frame-delay property; a frame neither gives a value
// for has kGifDefaultDelayMs. Every value by GifDelayMs.
WEXA_API std::vector<UINT> GifFrameDelaysMs(Gdiplus::Image* image, UINT frames,
                                            const std::vector<UINT>& own);

}  // namespace WEXA
