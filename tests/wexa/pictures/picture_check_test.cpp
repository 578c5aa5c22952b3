// The picture check: what a picture file says of itself, read without decoding
// it, held against the caps; then whether it decodes. Hostile files are made
// here, byte for byte.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GifWriter.h"
#include "HostilePictures.h"
#include "PictureCheck.h"

namespace {

using WEXA::PictureFault;
using WEXA::PictureFormat;

std::wstring TempPath(const std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"kestrova_check_" + name;
}

// A GIF of `frames` image blocks of width x height each that hold almost no
// data: only the blocks' own words say how large they are.
std::string DeclaredGif(int frames, int width, int height)
{
    std::string out = "GIF89a";
    auto word = [&](int value) {
        out += char(value & 0xFF);
        out += char((value >> 8) & 0xFF);
    };
    word(width);
    word(height);
    out += std::string("\x80\x00\x00", 3);
    out += std::string(6, '\0');  // two colours
    for (int i = 0; i < frames; ++i) {
        out += '\x2C';
        word(0);
        word(0);
        word(width);
        word(height);
        out += '\0';
        out += std::string("\x02\x02\x44\x01\x00", 5);
    }
    out += '\x3B';
    return out;
}

std::string Jpeg(int width, int height)
{
    std::string out = "\xFF\xD8\xFF\xE0";
    out += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    out += std::string("\xFF\xC0\x00\x0B\x08", 5);
    out += char(height >> 8);
    out += char(height & 0xFF);
    out += char(width >> 8);
    out += char(width & 0xFF);
    out += std::string("\x01\x01\x11\x00", 4);
    out += "\xFF\xD9";
    return out;
}

// A BMP's file header and an information header that says it is `headerSize`
// bytes long, with the size given; no pixels.
std::string Bmp(unsigned headerSize, int width, int height)
{
    std::string out = "BM";
    auto dword = [&](unsigned value) {
        for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
    };
    dword(54);  // file size
    dword(0);
    dword(54);  // pixels' offset
    dword(headerSize);
    dword(unsigned(width));
    dword(unsigned(height));
    out += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
    out += std::string(24, '\0');
    return out;
}

TEST(PictureCheck, EachHostileFileIsRefusedBeforeAnythingDecodesIt)
{
    struct Expect
    {
        const char* name;
        PictureFault fault;
    };
    const Expect expected[] = {
        {"zero-byte PNG", PictureFault::Empty},
        {"text as PNG", PictureFault::NotAPicture},
        {"truncated PNG", PictureFault::Damaged},
        {"bad-CRC PNG", PictureFault::Damaged},
        {"declared-huge PNG", PictureFault::TooLarge},
        {"60000x60000 PNG", PictureFault::TooLarge},
        {"8000x8000 PNG", PictureFault::TooLarge},
        {"10000-frame GIF", PictureFault::TooManyFrames},
    };
    const WEXA::PictureLimits limits;
    const auto& pictures = testutil::HostilePictures();
    ASSERT_EQ(pictures.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].name);
        ASSERT_STREQ(pictures[i].name, expected[i].name);
        const std::wstring path = TempPath(pictures[i].file);
        ASSERT_TRUE(testutil::WriteFileBytes(path, pictures[i].bytes));
        const WEXA::PictureFacts facts = WEXA::InspectPictureFile(path.c_str(), limits);
        EXPECT_EQ(int(facts.fault), int(expected[i].fault));
        // The full check stops at the same place, and hands nothing over.
        Gdiplus::Image* decoded = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_EQ(int(WEXA::CheckPictureFile(path.c_str(), limits, &decoded).fault),
                  int(expected[i].fault));
        EXPECT_EQ(decoded, nullptr);
        DeleteFileW(path.c_str());
    }
}

TEST(PictureCheck, DeclaredSizesAndFramesAreReadFromTheFile)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        PictureFault fault;
        PictureFormat format;
        unsigned width, height, frames;
    };
    const WEXA::PictureLimits limits;
    const Row rows[] = {
        {"PNG at the caps", testutil::DeclaredPng(4096, 4096), PictureFault::None,
         PictureFormat::Png, 4096, 4096, 1},
        {"PNG a pixel wider", testutil::DeclaredPng(4097, 4096), PictureFault::TooLarge,
         PictureFormat::Png, 4097, 4096, 1},
        {"PNG past the side", testutil::DeclaredPng(8193, 10), PictureFault::TooLarge,
         PictureFormat::Png, 8193, 10, 1},
        {"JPEG", Jpeg(640, 480), PictureFault::None, PictureFormat::Jpeg, 640, 480, 1},
        {"JPEG too large", Jpeg(8000, 8000), PictureFault::TooLarge, PictureFormat::Jpeg, 8000,
         8000, 1},
        {"JPEG cut before its frame header", Jpeg(640, 480).substr(0, 22), PictureFault::Damaged,
         PictureFormat::Jpeg, 0, 0, 0},
        {"GIF of 1000 frames", DeclaredGif(1000, 16, 16), PictureFault::None, PictureFormat::Gif,
         16, 16, 1000},
        {"GIF of 1001 frames", DeclaredGif(1001, 16, 16), PictureFault::TooManyFrames,
         PictureFormat::Gif, 16, 16, 1001},
        {"GIF of large frames", DeclaredGif(5, 4096, 4096), PictureFault::FramesTooLarge,
         PictureFormat::Gif, 4096, 4096, 5},
        {"GIF cut inside a frame", DeclaredGif(3, 16, 16).substr(0, 40), PictureFault::Damaged,
         PictureFormat::Gif, 16, 16, 1},
        {"GIF without frames", DeclaredGif(0, 16, 16), PictureFault::Damaged, PictureFormat::Gif,
         16, 16, 0},
        {"BMP header only", std::string("BM") + std::string(24, '\0'), PictureFault::Damaged,
         PictureFormat::Bmp, 0, 0, 0},
        {"BMP", Bmp(40, 640, 480), PictureFault::None, PictureFormat::Bmp, 640, 480, 1},
        // 14 + the header's size wraps a 32-bit size to 3.
        {"BMP whose header claims nearly 4 GB", Bmp(0xFFFFFFF5u, 640, 480), PictureFault::Damaged,
         PictureFormat::Bmp, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WEXA::PictureFacts facts = WEXA::InspectPictureBytes(
            reinterpret_cast<const BYTE*>(row.bytes.data()), row.bytes.size(), limits);
        EXPECT_EQ(int(facts.fault), int(row.fault));
        EXPECT_EQ(int(facts.format), int(row.format));
        if (row.fault != PictureFault::Damaged) {
            EXPECT_EQ(facts.width, row.width);
            EXPECT_EQ(facts.height, row.height);
            EXPECT_EQ(facts.frames, row.frames);
        }
    }
}

TEST(PictureCheck, APictureThatPassesIsDecodedAndHandedOver)
{
    const WEXA::PictureLimits limits;
    const std::wstring good = TempPath(L"good.png");
    ASSERT_TRUE(testutil::WriteFileBytes(good, testutil::BlankPng(64, 48)));
    Gdiplus::Image* decoded = nullptr;
    const WEXA::PictureFacts facts = WEXA::CheckPictureFile(good.c_str(), limits, &decoded);
    EXPECT_EQ(int(facts.fault), int(PictureFault::None));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetWidth(), 64u);
    EXPECT_EQ(decoded->GetHeight(), 48u);
    delete decoded;

    // Well described, yet no pixels in it: the decoder has the last word.
    const std::wstring hollow = TempPath(L"hollow.png");
    ASSERT_TRUE(testutil::WriteFileBytes(hollow, testutil::DeclaredPng(64, 48)));
    EXPECT_EQ(int(WEXA::InspectPictureFile(hollow.c_str(), limits).fault), int(PictureFault::None));
    EXPECT_EQ(int(WEXA::CheckPictureFile(hollow.c_str(), limits, &decoded).fault),
              int(PictureFault::DoesNotDecode));
    EXPECT_EQ(decoded, nullptr);

    // A file past the file cap is not even read.
    WEXA::PictureLimits tight;
    tight.maxFileBytes = 10;
    EXPECT_EQ(int(WEXA::InspectPictureFile(good.c_str(), tight).fault),
              int(PictureFault::FileTooLarge));
    EXPECT_EQ(int(WEXA::InspectPictureFile(TempPath(L"missing.png").c_str(), limits).fault),
              int(PictureFault::CannotOpen));
    DeleteFileW(good.c_str());
    DeleteFileW(hollow.c_str());
}

// The bytes the tests' GIF writer writes for these frames.
std::string GifBytes(const std::vector<testutil::GifFrame>& frames)
{
    const std::wstring path = TempPath(L"written.gif");
    std::string bytes;
    if (testutil::WriteGif(path, 8, 6, frames)) {
        FILE* in = _wfopen(path.c_str(), L"rb");
        char buffer[4096];
        for (size_t n; in && (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        if (in) fclose(in);
    }
    DeleteFileW(path.c_str());
    return bytes;
}

std::vector<UINT> Delays(const std::string& bytes, UINT maxFrames = 1000)
{
    return WEXA::ReadGifFrameDelays(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                    maxFrames);
}

// Each frame's delay comes from the file's own graphic control blocks; a
// file cut or damaged anywhere, or holding more frames than asked for, gives
// none (whoever asked then takes GDI+'s), and never reads past its bytes.
TEST(PictureCheck, GifFrameDelaysAreReadFromTheFileOrNotAtAll)
{
    const std::string good = GifBytes({{1, 20}, {2, 30}, {3, 40}, {1, 50}});
    ASSERT_FALSE(good.empty());
    const std::vector<UINT> goodDelays = {20, 30, 40, 50};
    const size_t secondBlock = good.find("\x21\xF9\x04", good.find("\x21\xF9\x04") + 1);
    ASSERT_NE(secondBlock, std::string::npos);
    std::string shortBlock = good;  // the second block holds its flags and half its delay
    shortBlock.replace(secondBlock, 8, std::string("\x21\xF9\x02\x00\x1E\x00", 6));
    std::string runsPast = good;  // the last frame's terminator says 255 bytes follow
    runsPast[runsPast.size() - 2] = '\xFF';
    std::string stray = good;
    stray.insert(stray.size() - 1, 1, '\x00');
    struct Row
    {
        const char* name;
        std::string bytes;
        UINT maxFrames;
        std::vector<UINT> delays;
    };
    const Row rows[] = {
        {"delays 20, 30, 40, 50", good, 4, goodDelays},
        {"a comment block after each delay",
         GifBytes({{1, 20, {}, -1, "edited"}, {2, 30, {}, -1, "edited"}}),
         2,
         {20, 30}},
        {"a frame without a block, one of 0", GifBytes({{1, -1}, {2, 0}, {3, 7}}), 3, {0, 0, 7}},
        {"the trailer missing after whole frames", good.substr(0, good.size() - 1), 4, goodDelays},
        {"cut inside a graphic control block", good.substr(0, secondBlock + 5), 4, {}},
        {"cut inside a frame's data", good.substr(0, secondBlock - 3), 4, {}},
        {"cut inside the colour table", good.substr(0, 20), 4, {}},
        {"a graphic control block too short for its delay", shortBlock, 4, {}},
        {"a sub-block's length past the end", runsPast, 4, {}},
        {"a byte that starts no block", stray, 4, {}},
        {"more frames than asked for", good, 3, {}},
        {"10,000 frames, at most 1000", testutil::ManyFrameGif(10000, 10, 10), 1000, {}},
        {"a PNG", testutil::BlankPng(8, 6), 4, {}},
        {"nothing", "", 4, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Delays(row.bytes, row.maxFrames), row.delays);
    }
    // As many frames as there are, when asked for.
    const std::vector<UINT> many = Delays(testutil::ManyFrameGif(10000, 10, 10), 10000);
    EXPECT_EQ(many, std::vector<UINT>(10000, 1));
    // Cut anywhere: nothing, or the delays of the frames before the cut,
    // whole, and never all four.
    for (size_t cut = 0; cut < good.size() - 1; ++cut) {
        const std::vector<UINT> delays = Delays(good.substr(0, cut));
        ASSERT_LT(delays.size(), 4u) << cut;
        EXPECT_TRUE(std::equal(delays.begin(), delays.end(), goodDelays.begin())) << cut;
    }
    // From a file: a GIF whole, a PNG not past its signature, a missing file.
    const std::wstring gif = TempPath(L"delays.gif"), png = TempPath(L"delays.png");
    ASSERT_TRUE(testutil::WriteFileBytes(gif, good));
    ASSERT_TRUE(testutil::WriteFileBytes(png, testutil::BlankPng(8, 6)));
    EXPECT_EQ(WEXA::ReadGifFileFrameDelays(gif.c_str(), 4), goodDelays);
    EXPECT_TRUE(WEXA::ReadGifFileFrameDelays(png.c_str(), 4).empty());
    EXPECT_TRUE(WEXA::ReadGifFileFrameDelays(TempPath(L"missing.gif").c_str(), 4).empty());
    DeleteFileW(gif.c_str());
    DeleteFileW(png.c_str());
}

int ThreadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

// The decode on a thread of its own while the window's thread serves its
// messages: handed over when done in time, given up when not, and the
// window's input given back either way.
TEST(PictureCheck, ADecodeOnItsOwnThreadIsHandedOverInTimeOrGivenUp)
{
    HWND window = CreateWindowW(L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    const std::wstring large = TempPath(L"large.png");
    ASSERT_TRUE(testutil::WriteFileBytes(large, testutil::BlankPng(4096, 4096)));
    const int threadsBefore = ThreadsOfThisProcess();

    const WEXA::PictureLimits limits;
    Gdiplus::Image* decoded = nullptr;
    WEXA::PictureFacts facts =
        WEXA::CheckPictureFileServing(window, large.c_str(), limits, &decoded);
    EXPECT_EQ(int(facts.fault), int(PictureFault::None));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetWidth(), 4096u);
    delete decoded;
    EXPECT_TRUE(IsWindowEnabled(window));

    // A 16.7-million-pixel decode cannot end within a millisecond: it is
    // given up, nothing is handed over, and the window takes input again.
    WEXA::PictureLimits hasty;
    hasty.maxDecodeMs = 1;
    decoded = reinterpret_cast<Gdiplus::Image*>(1);
    facts = WEXA::CheckPictureFileServing(window, large.c_str(), hasty, &decoded);
    EXPECT_EQ(int(facts.fault), int(PictureFault::DecodeTooSlow));
    EXPECT_EQ(facts.width, 4096u);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_TRUE(IsWindowEnabled(window));

    // The thread left behind ends on its own once its decode is done.
    bool ended = false;
    for (DWORD waited = GetTickCount(); !ended && GetTickCount() - waited < 60000; Sleep(20))
        ended = ThreadsOfThisProcess() <= threadsBefore;
    EXPECT_TRUE(ended) << "the given-up decode's thread did not end";
    DestroyWindow(window);
    DeleteFileW(large.c_str());
}

}  // namespace
