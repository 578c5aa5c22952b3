#pragma once
// The check a GIF file passes before the LCD page decodes it: its size on
// disk, its pictures' sizes and its frame count against stated caps, read from
// the file's own blocks without decoding a single picture.
#include <string>

struct LcdGifCaps
{
    unsigned long long maxBytes = 32ull * 1024 * 1024;    // 32 MB on disk
    int maxSide = 4096;                                   // pixels, each side of each picture
    unsigned long long maxPixels = 128ull * 1000 * 1000;  // all frames together
    int maxFrames = 1024;
};

enum class LcdGifVerdict {
    kReadable,       // within the caps; frames and size are filled in
    kNotGif,         // no GIF, or one whose blocks are broken
    kTooLarge,       // more bytes than the cap
    kTooBig,         // a picture over the side cap, or over the pixel cap in all
    kTooManyFrames,  // more frames than the cap
};

struct LcdGifFacts
{
    LcdGifVerdict verdict = LcdGifVerdict::kNotGif;
    int width = 0;  // the GIF's screen
    int height = 0;
    int frames = 0;
};

LcdGifFacts CheckLcdGif(const std::wstring& path, const LcdGifCaps& caps = LcdGifCaps());
