#pragma once
// A small, plain PNG decoded without GDI+'s codecs. GDI+ decodes through the
// system's imaging components, which it looks up and sets up anew for each
// picture; for the many small pictures a window shows as it starts, that
// costs far more than the pixels. LodePNG decodes them directly, into the
// bitmap GDI+ gives for the same file once MRender::PixelsOnly has copied it:
// 8-bit RGBA as PixelFormat32bppARGB, 8-bit RGB without a transparent colour
// as PixelFormat24bppRGB, the resolution from a pHYs chunk in pixels per metre
// (else 96 dpi). Any other file (another kind of PNG, one with colour
// management chunks, a damaged one, one too large, not a PNG) gives null, and
// the caller decodes it as before.
#include <windows.h>

#include <cstddef>

#include "WexaGdiplus.h"

namespace WEXA {

// Null unless data holds such a PNG whose pixels take at most maxDecodedBytes
// once decoded. Any thread.
Gdiplus::Bitmap* DecodePlainPng(const BYTE* data, size_t size, size_t maxDecodedBytes);

}  // namespace WEXA
