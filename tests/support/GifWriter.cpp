// Writing the tests' small animated GIF files.
#include "GifWriter.h"

#include <algorithm>
#include <cstdio>

namespace testutil {

namespace {

// LZW codes of minimum code size 2, written 3 bits wide: a clear code after
// every two pixels keeps the decoder's table (and so the width) from growing.
class BitWriter
{
public:
    // Packs codes lowest bit first, as GIF wants them, across byte borders: 4, 1, 1 at 3 bits each
    // give 0x4C, with the ninth bit starting the next byte.
    void Put(int code, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if ((code >> i) & 1) current_ |= static_cast<unsigned char>(1u << used_);
            if (++used_ == 8) Flush();
        }
    }
    // Pads a part-filled byte with zero bits; on a byte border it adds nothing.
    void Flush()
    {
        if (used_ == 0) return;
        bytes.push_back(current_);
        current_ = 0;
        used_ = 0;
    }
    std::vector<unsigned char> bytes;

private:
    unsigned char current_ = 0;
    int used_ = 0;
};

// Low byte first: 300 is written as 2C 01. Bits above the sixteenth are dropped.
void Word(std::vector<unsigned char>& out, int value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

}  // namespace

bool WriteGif(const std::wstring& path, int width, int height, const std::vector<GifFrame>& frames,
              const GifPalette& palette)
{
    std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, width);
    Word(out, height);
    // The flags announce a global table of four colours, which is why exactly 12 palette bytes
    // follow.
    out.insert(out.end(), {0x91, 0, 0});
    out.insert(out.end(), palette.rgb, palette.rgb + 12);
    // The last count, 0, makes the animation repeat without end.
    const unsigned char loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                  'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    out.insert(out.end(), loop, loop + sizeof(loop));
    for (const GifFrame& frame : frames) {
        // A delay of 0 still gets a block; only a negative one leaves it out, and the transparent
        // index with it.
        if (frame.delayHundredths >= 0) {
            const bool clear = frame.transparentIndex >= 0;
            out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<unsigned char>(clear ? 1 : 0)});
            Word(out, frame.delayHundredths);
            out.insert(out.end(),
                       {static_cast<unsigned char>(clear ? frame.transparentIndex & 3 : 0), 0x00});
        }
        // A sub-block holds at most 255 bytes, so 300 characters become 255 and 45, then a closing
        // zero. An empty comment writes nothing, not even the introducer.
        for (size_t i = 0; i < frame.comment.size(); i += 255) {
            const size_t n = std::min<size_t>(255, frame.comment.size() - i);
            if (i == 0) out.insert(out.end(), {0x21, 0xFE});
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), frame.comment.begin() + i, frame.comment.begin() + i + n);
            if (i + n == frame.comment.size()) out.push_back(0);
        }
        out.push_back(0x2C);
        Word(out, 0);
        Word(out, 0);
        Word(out, width);
        Word(out, height);
        out.push_back(0);
        out.push_back(2);  // minimum code size
        BitWriter bits;
        // With code size 2, codes 0 to 3 are colours, 4 clears the table and 5 ends the data.
        bits.Put(4, 3);
        const int pixels = width * height;
        for (int i = 0; i < pixels; ++i) {
            // Pixels of the wrong count are ignored and the frame is drawn solid, so the index
            // never runs past the vector.
            const bool own = frame.pixels.size() == static_cast<size_t>(pixels);
            bits.Put((own ? frame.pixels[i] : frame.colorIndex) & 3, 3);
            // Three pixels a, b, c come out as 4 a b 4 c 5; no clear follows the last pixel.
            if (i % 2 == 1 && i + 1 < pixels) bits.Put(4, 3);
        }
        bits.Put(5, 3);
        bits.Flush();
        // The same 255-byte limit applies to the image data; the zero after the loop ends it.
        for (size_t i = 0; i < bits.bytes.size(); i += 255) {
            const size_t n = std::min<size_t>(255, bits.bytes.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), bits.bytes.begin() + i, bits.bytes.begin() + i + n);
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    fclose(f);
    return ok;
}

}  // namespace testutil
