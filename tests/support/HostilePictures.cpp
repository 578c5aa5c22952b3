// Hostile picture files for the tests and the benchmarks.
#include "HostilePictures.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>

#include "GifWriter.h"

namespace testutil {

namespace {

// Highest byte first, as PNG stores numbers: 64 becomes 00 00 00 40.
void Be32(std::string& out, unsigned value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

// The length counts the body alone, while the checksum covers the type and the body.
void Chunk(std::string& out, const char* type, const std::string& body)
{
    Be32(out, unsigned(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    Be32(out, unsigned(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

std::string Header(unsigned width, unsigned height)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    // The length is given because the zero bytes would otherwise end the string early.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
    Chunk(out, "IHDR", ihdr);
    return out;
}

}  // namespace

// Feeds one zero row to the compressor again and again, so the raw picture is never in memory:
// 60000 x 60000 would take 450,060,000 bytes.
std::string BlankPng(int width, int height)
{
    std::string out = Header(unsigned(width), unsigned(height));
    z_stream z = {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // One filter byte, then the pixels at eight to a byte, rounded up: a width of 10 takes 1 + 2
    // bytes.
    const std::vector<unsigned char> row(size_t(1 + (width + 7) / 8), 0);
    std::string data;
    std::vector<unsigned char> buffer(1 << 16);
    for (int y = 0; y < height; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = uInt(row.size());
        // Repeats until the row is consumed. The compressor may hold output back, so only the part
        // of the buffer it filled is appended.
        while (z.avail_in > 0) {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        }
    }
    int state = Z_OK;
    // Z_OK here means that more output is waiting and needs a fresh buffer; Z_STREAM_END leaves
    // the loop.
    do {
        z.next_out = buffer.data();
        z.avail_out = uInt(buffer.size());
        state = deflate(&z, Z_FINISH);
        data.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (state == Z_OK);
    deflateEnd(&z);
    Chunk(out, "IDAT", data);
    Chunk(out, "IEND", "");
    return out;
}

// The header claims any size at no cost, since the image data is the same eight bytes whatever the
// size. The chunk checksums still match.
std::string DeclaredPng(unsigned width, unsigned height)
{
    std::string out = Header(width, height);
    Chunk(out, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    Chunk(out, "IEND", "");
    return out;
}

// Rounds down: 75 bytes keep the first 37.
std::string Truncated(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

std::string BadCrcPng(const std::string& png)
{
    std::string out = png;
    const size_t at = out.find("IDAT");
    // Offset 4 is the first byte after the type, so this changes the third byte of the data while
    // the stored checksum stays as it was. Without an IDAT the copy is returned unchanged.
    if (at != std::string::npos && at + 6 < out.size()) out[at + 6] = char(out[at + 6] ^ 0x5A);
    return out;
}

// WriteGif only writes to a path, so the bytes take a detour through a temporary file, deleted
// afterwards. A failed write or open gives an empty string.
std::string ManyFrameGif(int frames, int width, int height)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"kestrova_many_frames.gif";
    std::vector<GifFrame> list(size_t(frames), GifFrame{1, 1});
    // The colours cycle 0, 1, 2, 3, so neighbouring frames differ.
    for (size_t i = 0; i < list.size(); ++i) list[i].colorIndex = int(i % 4);
    std::string bytes;
    if (WriteGif(path, width, height, list)) {
        FILE* in = _wfopen(path.c_str(), L"rb");
        if (in) {
            char buffer[65536];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
            fclose(in);
        }
    }
    DeleteFileW(path.c_str());
    return bytes;
}

std::vector<HostilePicture> MakeHostilePictures();

const std::vector<HostilePicture>& HostilePictures()
{
    // Built once, at the first call, since the large pictures take time to compress; later calls
    // share the same list.
    static const std::vector<HostilePicture> all = MakeHostilePictures();
    return all;
}

std::vector<HostilePicture> MakeHostilePictures()
{
    // Sound in itself, so the two entries made from it differ from a good file only by their
    // damage.
    const std::string small = BlankPng(64, 64);
    const wchar_t* const tooLarge =
        L" pixels; the program takes at most 8192 pixels on a side and 16 million pixels in all.";
    // Static, as are the two below, so that the c_str() pointers put in the list stay valid after
    // the return.
    static const std::wstring declared =
        L"The picture is 2000000000 x 2000000000" + std::wstring(tooLarge);
    static const std::wstring huge = L"The picture is 60000 x 60000" + std::wstring(tooLarge);
    // Within the 8192 limit on each side, but 64 million pixels in all: this one tests the total.
    static const std::wstring large = L"The picture is 8000 x 8000" + std::wstring(tooLarge);
    const wchar_t* const damaged = L"The file is damaged or cut short.";
    return {
        {"zero-byte PNG", L"empty.png", std::string(), L"The file is empty."},
        {"text as PNG", L"notes.png", "These are not the pixels you are looking for.\r\n",
         L"The file is not a picture this program reads (PNG, JPEG, GIF or BMP)."},
        {"truncated PNG", L"truncated.png", Truncated(small), damaged},
        {"bad-CRC PNG", L"bad crc.png", BadCrcPng(small), damaged},
        {"declared-huge PNG", L"declared huge.png", DeclaredPng(2000000000u, 2000000000u),
         declared.c_str()},
        {"60000x60000 PNG", L"huge 60000.png", BlankPng(60000, 60000), huge.c_str()},
        {"8000x8000 PNG", L"large 8000.png", BlankPng(8000, 8000), large.c_str()},
        {"10000-frame GIF", L"10000 frames.gif", ManyFrameGif(10000, 10, 10),
         L"The animation has more frames than the program takes (at most 1000)."},
    };
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The file is closed even after a short write, and a failed close counts too, because buffered
    // bytes may reach the disk only then.
    return fclose(out) == 0 && written;
}

}  // namespace testutil
