#pragma once
// PrivateFonts: the private fonts of the process (the program's font files and
// the library's font resources), each added to GDI+ once and kept until GDI+
// ends.
//
// Under Wine a font added from memory stays in the process for good: deleting
// its GDI+ collection, or RemoveFontMemResourceEx, gives none of it back. Each
// window that added its fonts afresh (every engine at Init, every tip window)
// kept another copy of their bytes, some 300 KB a face, for as long as the
// process ran. Here a font is added at its first use only; windows take
// clones of its family.
//
// Guarded by its own lock, a leaf (see PaintManager.h): only GDI+ font calls
// run under it.
#include <windows.h>

#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {
namespace PrivateFonts {

// A new family (the caller's to delete) of the font file at `path`, which is
// read and added at its first use; null when it cannot be read or holds no
// font. A newly added font is registered with GlyphFaces.
WEXA_API Gdiplus::FontFamily* FromFile(const wchar_t* path);
// The same for a "ttf" resource of a module.
WEXA_API Gdiplus::FontFamily* FromResource(HMODULE module, UINT resourceId);
// The fonts added so far and the bytes of their files the process keeps for
// GDI+ (a benchmark's breakdown of the memory).
WEXA_API size_t KeptFontBytes(int* fonts = nullptr);
// Every font let go (GDI+ is about to end; tests that need a first load);
// a later use adds it afresh.
WEXA_API void Release();

}  // namespace PrivateFonts
}  // namespace WEXA
