// The LCD page's check of a GIF file before it is decoded: the file is read
// (at most the size cap) and its blocks are walked; no picture is decoded.
#include "pages/LcdGifCheck.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Skips a chain of data sub-blocks from pos; the position after the
// terminator, or 0 when the data ends first.
size_t SkipSubBlocks(const std::vector<unsigned char>& d, size_t pos)
{
    while (pos < d.size()) {
        const size_t n = d[pos];
        pos += 1 + n;
        if (n == 0) return pos <= d.size() ? pos : 0;
    }
    return 0;
}

int Word(const std::vector<unsigned char>& d, size_t at)
{
    return d[at] | (d[at + 1] << 8);
}

bool ReadAtMost(const std::wstring& path, unsigned long long cap, std::vector<unsigned char>& out,
                bool& tooLarge)
{
    tooLarge = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) != 0;
    if (ok && static_cast<unsigned long long>(size.QuadPart) > cap) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = out.empty() ||
             (ReadFile(file, out.data(), DWORD(out.size()), &read, nullptr) && read == out.size());
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

LcdGifFacts CheckLcdGif(const std::wstring& path, const LcdGifCaps& caps)
{
    LcdGifFacts facts;
    std::vector<unsigned char> d;
    bool tooLarge = false;
    if (!ReadAtMost(path, caps.maxBytes, d, tooLarge)) {
        facts.verdict = tooLarge ? LcdGifVerdict::kTooLarge : LcdGifVerdict::kNotGif;
        return facts;
    }
    if (d.size() < 13 || (memcmp(d.data(), "GIF87a", 6) != 0 && memcmp(d.data(), "GIF89a", 6) != 0))
        return facts;
    facts.width = Word(d, 6);
    facts.height = Word(d, 8);
    if (facts.width > caps.maxSide || facts.height > caps.maxSide) {
        facts.verdict = LcdGifVerdict::kTooBig;
        return facts;
    }
    size_t pos = 13;
    if (d[10] & 0x80) pos += 3u * (1u << ((d[10] & 7) + 1));
    unsigned long long pixels = 0;
    int frames = 0;
    while (pos < d.size() && d[pos] != 0x3B) {
        const unsigned char kind = d[pos];
        if (kind == 0x21 && pos + 1 < d.size()) {
            pos = SkipSubBlocks(d, pos + 2);
        } else if (kind == 0x2C && pos + 10 <= d.size()) {
            const int w = Word(d, pos + 5), h = Word(d, pos + 7);
            if (w > caps.maxSide || h > caps.maxSide) {
                facts.verdict = LcdGifVerdict::kTooBig;
                return facts;
            }
            // Every frame is drawn on the GIF's whole screen.
            pixels += static_cast<unsigned long long>(facts.width) * facts.height;
            if (pixels > caps.maxPixels) {
                facts.verdict = LcdGifVerdict::kTooBig;
                return facts;
            }
            if (++frames > caps.maxFrames) {
                facts.verdict = LcdGifVerdict::kTooManyFrames;
                return facts;
            }
            size_t at = pos + 10;
            if (d[pos + 9] & 0x80) at += 3u * (1u << ((d[pos + 9] & 7) + 1));
            at += 1;  // LZW minimum code size
            pos = at < d.size() ? SkipSubBlocks(d, at) : 0;
        } else {
            pos = 0;
        }
        if (!pos) return facts;  // broken or cut off inside a block
    }
    if (frames == 0 || facts.width == 0 || facts.height == 0) return facts;
    facts.frames = frames;
    facts.verdict = LcdGifVerdict::kReadable;
    return facts;
}
