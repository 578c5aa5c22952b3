#pragma once
// Checks a picture file the user gave the program before anything decodes it.
//
// InspectPictureFile reads the file's own description of itself without
// decoding a pixel: the format (PNG, JPEG, GIF or BMP), the declared size, and
// for a GIF the number of frames and their pixels, counted by walking the
// file's blocks; a PNG's chunks are walked and their checksums compared, so a
// cut-short or altered PNG is found here too. It reads at most
// PictureLimits::maxFileBytes and takes a few milliseconds for any file.
//
// CheckPictureFile inspects, and only when the inspection passes decodes the
// file (MRender::LoadImageFromFile): what passes both is a picture the
// library can show within the limits. The decode takes as long as the limits
// allow (a full-size picture: some hundred milliseconds): a window calls
// CheckPictureFileServing, which decodes on a thread of its own while the
// window keeps painting.
//
//     WEXA::PictureLimits limits;               // the stated caps, see below
//     WEXA::PictureFacts facts = WEXA::InspectPictureFile(path, limits);
//     if (facts.fault != WEXA::PictureFault::None) ... refuse, tell why
//
// ReadGifFrameDelays reads an animation's frame delays from the GIF's own
// graphic control blocks, by the same walk of its blocks. Wine 8's GDI+
// reports 0 for every frame after the first whose graphic control block is
// followed by another block (a comment, as some editors write) before its
// image, and 0 counts as 100 ms: a GIF of 200, 300, 400, 500 ms showed as
// 200, 100, 100, 100. Whoever times a GIF's frames takes these when they give
// one delay per frame GDI+ decoded, and GDI+'s frame-delay property otherwise.
//
// Any thread; the functions keep no state.
#include <windows.h>

#include <vector>

#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

enum class PictureFormat { Unknown, Png, Jpeg, Gif, Bmp };

enum class PictureFault {
    None,
    CannotOpen,      // missing, a folder, or locked
    Empty,           // zero bytes
    FileTooLarge,    // more bytes than maxFileBytes
    NotAPicture,     // none of the four formats
    Damaged,         // cut short, a checksum that does not match, a broken block
    TooLarge,        // a side above maxSide, or more than maxPixels pixels
    TooManyFrames,   // more frames than maxFrames
    FramesTooLarge,  // the frames together hold more than maxFramePixels pixels
    DoesNotDecode,   // described well, yet the decoder refuses it
    DecodeTooSlow,   // CheckPictureFileServing: not decoded within maxDecodeMs
};

// The caps a picture must keep. The defaults are the program's: a background
// or an LCD picture of up to 16.7 million pixels (4096 x 4096, or 5120 x 3200)
// and at most 8192 pixels on a side (64 MB once decoded), an animation of at
// most 1000 frames holding at most 64 million pixels together (what the
// decoder keeps of them is about a byte a pixel), a file of at most 64 MB.
struct PictureLimits
{
    UINT maxSide = 8192;
    UINT64 maxPixels = 4096ull * 4096ull;
    UINT maxFrames = 1000;
    UINT64 maxFramePixels = 64ull * 1024ull * 1024ull;
    UINT64 maxFileBytes = 64ull * 1024ull * 1024ull;
    // CheckPictureFileServing gives a decode this long (a full-size picture
    // takes some hundred milliseconds, a few seconds on a busy machine).
    DWORD maxDecodeMs = 20000;
};

struct PictureFacts
{
    PictureFault fault = PictureFault::CannotOpen;
    PictureFormat format = PictureFormat::Unknown;
    UINT width = 0;  // declared (a GIF: its screen)
    UINT height = 0;
    UINT frames = 0;         // 1 for a still picture; a GIF's counted frames (up to the cap + 1)
    UINT64 framePixels = 0;  // a GIF: the pixels of its frames together
    UINT64 fileBytes = 0;
};

// The file's description, checked against the limits; never decodes.
WEXA_API PictureFacts InspectPictureFile(const wchar_t* path, const PictureLimits& limits);
// The same over bytes in memory (size bytes at data).
WEXA_API PictureFacts InspectPictureBytes(const BYTE* data, size_t size,
                                          const PictureLimits& limits);

// A GIF's frame delays in hundredths of a second, one per image in the
// file's order (0 for an image without a graphic control block, as for one
// that gives 0), read without decoding a pixel. Empty when the bytes are no
// GIF, are cut or damaged in any block (a sub-block running past the end, a
// graphic control block too short for its delay), or hold more than
// maxFrames images: the caller then has no delays of the file's own.
WEXA_API std::vector<UINT> ReadGifFrameDelays(const BYTE* data, size_t size, UINT maxFrames);
// The same from a file; a file that is no GIF is not read past its
// signature, and one larger than PictureLimits::maxFileBytes not at all.
WEXA_API std::vector<UINT> ReadGifFileFrameDelays(const wchar_t* path, UINT maxFrames);

// Inspects and then decodes. With decoded given, a picture that passed is
// handed over there (the caller deletes it); otherwise it is freed.
WEXA_API PictureFacts CheckPictureFile(const wchar_t* path, const PictureLimits& limits,
                                       Gdiplus::Image** decoded = nullptr);

// CheckPictureFile on a thread of its own, while this thread keeps serving
// its messages (paints, timers, what other threads send): the window's input
// is held off meanwhile, as under a modal dialog, and given back as it was.
// A decode not done within limits.maxDecodeMs is given up (DecodeTooSlow):
// the window goes on, and the thread frees the picture once it ends.
// For the UI thread; window may be null.
WEXA_API PictureFacts CheckPictureFileServing(HWND window, const wchar_t* path,
                                              const PictureLimits& limits,
                                              Gdiplus::Image** decoded = nullptr);

}  // namespace WEXA
