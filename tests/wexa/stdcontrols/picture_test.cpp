// Pictures: show-mode layout, the sliding picture and the animated GIF.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "GifWriter.h"
#include "HostilePictures.h"
#include "MPicture.h"
#include "GifDelays.h"
#include "Recorder.h"
#include "SkinFiles.h"
#include "WindowTestHelpers.h"

using stdtest::Recorder;
using WEXA::PICTURE_BLIT;

namespace {

std::string Describe(const std::vector<CRect>& rects)
{
    std::string out;
    for (const CRect& r : rects)
        out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    return out;
}

TEST(Picture, ShowModeLayouts)
{
    struct Case
    {
        const char* name;
        int mode, fw, ih, w, h;
        UINT ha, va;
        std::vector<CRect> dst;
    };
    const Case cases[] = {
        {"natural, top left", 0, 40, 20, 100, 50, 0, 0, {CRect(0, 0, 40, 20)}},
        {"natural, centred", 0, 40, 20, 100, 50, 1, 4, {CRect(30, 15, 70, 35)}},
        {"natural, bottom right", 0, 40, 20, 100, 50, 2, 8, {CRect(60, 30, 100, 50)}},
        {"natural, wider than the control", 0, 150, 20, 100, 50, 2, 0, {CRect(-50, 0, 100, 20)}},
        {"tiled",
         1,
         20,
         20,
         50,
         20,
         0,
         0,
         {CRect(0, 0, 20, 20), CRect(20, 0, 40, 20), CRect(40, 0, 50, 20)}},
        {"stretched", 2, 40, 20, 100, 50, 0, 0, {CRect(0, 0, 100, 50)}},
        {"nine-slice corner", 3, 40, 20, 100, 50, 0, 0, {}},
        {"nine-slice margins", 4, 40, 20, 100, 50, 0, 0, {}},
        {"custom rectangle", 5, 40, 20, 100, 50, 0, 0, {CRect(0, 0, 100, 50)}},
        {"unknown mode", 7, 40, 20, 100, 50, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<PICTURE_BLIT> blits =
            WEXA::LayoutShowMode(c.mode, c.fw, c.ih, c.w, c.h, c.ha, c.va, CRect(5, 5, 25, 15));
        ASSERT_EQ(blits.size(), c.dst.size()) << c.name;
        for (size_t i = 0; i < blits.size(); ++i) EXPECT_EQ(blits[i].dst, c.dst[i]) << c.name;
    }
    // The last tile shows the left part of the frame; the custom mode its rectangle.
    EXPECT_EQ(WEXA::LayoutShowMode(1, 20, 20, 50, 20, 0, 0, CRect())[2].src, CRect(0, 0, 10, 20));
    EXPECT_EQ(WEXA::LayoutShowMode(5, 40, 20, 100, 50, 0, 0, CRect(5, 5, 25, 15))[0].src,
              CRect(5, 5, 25, 15));
    // A frame without width (frame count larger than the image) draws nothing.
    EXPECT_TRUE(WEXA::LayoutShowMode(2, 0, 20, 100, 50, 0, 0, CRect()).empty());
}

TEST(Picture, SetShowModeReportsChanges)
{
    Recorder owner;
    WEXA::MPicture picture(&owner, 5, CRect(0, 0, 100, 50), 1, 1);
    EXPECT_EQ(picture.SetShowMode(WEXA::SHOW_MODE_STRETCH, 4), 1);
    EXPECT_EQ(picture.SetShowMode(WEXA::SHOW_MODE_STRETCH, 7), 0);
    EXPECT_EQ(picture.GetShowParam(), 4);
    EXPECT_EQ(picture.SetShowMode(WEXA::SHOW_MODE_FRAME, 6), 1);
    EXPECT_EQ(picture.SetShowMode(WEXA::SHOW_MODE_FRAME, 7), 1);
    EXPECT_EQ(picture.SetImageFile(L"Z:\\no\\such\\file.png", 0, 0), 0);
}

std::wstring Skins()
{
    static std::wstring folder = testutil::UseTestSkinFolder(L"pictures_test");
    return folder;
}

// 200 x 40: left half red, right half blue.
void WriteSplitPng(const wchar_t* name)
{
    ASSERT_TRUE(testutil::WriteSkinPng(Skins(), name, 200, 40, [](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 0, 255));
        g.FillRectangle(&red, 0, 0, 100, 40);
        g.FillRectangle(&blue, 100, 0, 100, 40);
    }));
}

TEST(SliderPicture, SlidesInAndHidesItselfAfterwards)
{
    WriteSplitPng(L"slide.png");
    Recorder owner;
    WEXA::CSliderPicture slider(&owner, 6, CRect(0, 0, 200, 40), 1, 1);
    ASSERT_EQ(slider.SetImage(L"slide.png", 1), 1);
    slider.SetShowMode(WEXA::SHOW_MODE_STRETCH, 0);
    EXPECT_EQ(slider.SetRun(1, WEXA::SLIDER_MODE_LEFT), 1);
    EXPECT_EQ(slider.GetEndPosition(), 200);
    for (int i = 0; i < 25; ++i) slider.OnControlTimer();
    EXPECT_EQ(slider.GetPosition(), 50);

    testutil::MemoryCanvas canvas(200, 40);
    HDC dc = canvas.dc();
    slider.DrawControl(dc, CRect(0, 0, 200, 40));
    testutil::PixelBuffer px = canvas.Read();
    EXPECT_EQ(px.ColorAt(10, 20), RGB(0, 0, 255));  // the picture's rightmost 50 columns
    EXPECT_EQ(px.ColorAt(100, 20), RGB(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(slider.IsVisible(), 1);

    for (int i = 0; i < 100 && slider.IsRun(); ++i) slider.OnControlTimer();
    EXPECT_EQ(slider.IsRun(), 0);
    EXPECT_EQ(slider.GetPosition(), 200);
    slider.DrawControl(dc, CRect(0, 0, 200, 40));
    EXPECT_EQ(slider.IsVisible(), 0);  // the slide is over: hidden
    EXPECT_EQ(slider.OnControlTimer(), 0);

    // Narrower than 100 pixels: the step is 0 and the slide never ends.
    WEXA::CSliderPicture small(&owner, 7, CRect(0, 0, 80, 40), 1, 1);
    small.SetRun(1, WEXA::SLIDER_MODE_LEFT);
    for (int i = 0; i < 300; ++i) small.OnControlTimer();
    EXPECT_EQ(small.GetPosition(), 0);
    EXPECT_EQ(small.IsRun(), 1);
    EXPECT_EQ(small.SetRun(0, WEXA::SLIDER_MODE_LEFT), 0);
}

TEST(Picture, FrameCountsBelowOneCountAsOne)
{
    // A count of 0 or less takes the whole image as its one frame: the
    // frame width is never divided by it and the picture still shows.
    WriteSplitPng(L"frames.png");
    Recorder owner;
    for (int frames : {0, -1, -3, INT_MIN}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        WEXA::MPicture picture(&owner, 5, CRect(0, 0, 200, 40), 1, 1);
        ASSERT_EQ(picture.SetImage(L"frames.png", frames), 1);
        EXPECT_EQ(picture.m_nFrameCount, 1);
        EXPECT_EQ(picture.GetImageSize(), CSize(200, 40));
        picture.SetShowMode(WEXA::SHOW_MODE_STRETCH, 0);
        testutil::MemoryCanvas canvas(200, 40);
        HDC dc = canvas.dc();
        picture.DrawControl(dc, CRect(0, 0, 200, 40));
        testutil::PixelBuffer px = canvas.Read();
        EXPECT_EQ(px.ColorAt(10, 20), RGB(255, 0, 0));
        EXPECT_EQ(px.ColorAt(190, 20), RGB(0, 0, 255));

        WEXA::CPhotoFrame photo(&owner, 6, CRect(0, 0, 200, 40), 1, 1);
        ASSERT_EQ(photo.SetPhotoFrame(L"frames.png", frames), 1);
        EXPECT_EQ(photo.m_nPhotoWidth, 200);
        EXPECT_EQ(photo.m_nPhotoHeight, 40);
        testutil::MemoryCanvas photoCanvas(200, 40);
        HDC photoDc = photoCanvas.dc();
        photo.DrawControl(photoDc, CRect(0, 0, 200, 40));
        testutil::PixelBuffer shown = photoCanvas.Read();
        EXPECT_EQ(shown.ColorAt(10, 20), RGB(255, 0, 0));
        EXPECT_EQ(shown.ColorAt(190, 20), RGB(0, 0, 255));
        ASSERT_EQ(photo.SetImage(L"frames.png", frames), 1);
        EXPECT_EQ(photo.m_nFrameCount, 1);
        EXPECT_EQ(photo.GetImageSize(), CSize(200, 40));
        photo.SetUpdate(0, 0);
        photo.DrawControl(photoDc, CRect(0, 0, 200, 40));

        WEXA::CSliderPicture slider(&owner, 7, CRect(0, 0, 200, 40), 1, 1);
        ASSERT_EQ(slider.SetImage(L"frames.png", frames), 1);
        EXPECT_EQ(slider.m_nFrameCount, 1);
        EXPECT_EQ(slider.GetImageSize(), CSize(200, 40));
    }
}

DWORD g_now = 0;
DWORD FakeClock()
{
    return g_now;
}

COLORREF ShownColour(WEXA::CGifPicture& gif)
{
    testutil::MemoryCanvas canvas(40, 30);
    HDC dc = canvas.dc();
    gif.SetUpdate(0, 0);
    gif.DrawControl(dc, CRect(0, 0, 40, 30));
    return canvas.Read().ColorAt(20, 15);
}

TEST(GifPicture, FramesAdvanceByTheirDelaysOnTheInjectedClock)
{
    const std::wstring path = Skins() + L"three.gif";
    // 100 ms, 0 (counts as 100 ms), 250 ms.
    ASSERT_TRUE(testutil::WriteGif(path, 8, 6, {{1, 10}, {2, 0}, {3, 25}}));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
    gif.SetTickClock(FakeClock);
    g_now = 1000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.GetFrameCount(), 3);
    EXPECT_EQ(gif.GetFrameDelay(0), 100u);
    EXPECT_EQ(gif.GetFrameDelay(1), 100u);
    EXPECT_EQ(gif.GetFrameDelay(2), 250u);
    EXPECT_EQ(gif.SetRunState(1, 0), 1);
    EXPECT_EQ(ShownColour(gif), RGB(255, 0, 0));

    struct Step
    {
        DWORD at;
        int frame;
        COLORREF colour;
    };
    const Step steps[] = {
        {1099, 0, RGB(255, 0, 0)}, {1100, 1, RGB(0, 255, 0)}, {1150, 1, RGB(0, 255, 0)},
        {1200, 2, RGB(0, 0, 255)}, {1449, 2, RGB(0, 0, 255)}, {1450, 0, RGB(255, 0, 0)},
    };
    for (const Step& s : steps) {
        g_now = s.at;
        gif.OnControlTimer();
        EXPECT_EQ(gif.GetShownFrame(), s.frame) << s.at;
        EXPECT_EQ(ShownColour(gif), s.colour) << s.at;
    }
    gif.SetRunState(0, 0);
    g_now += 10000;
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), 0);
}

// The clock of the race below: on the ticking thread, the first reading
// lets the UI thread replace the image, and waits (at most 300 ms) until it
// has done so.
std::atomic<DWORD> g_tickThread{0};
HANDLE g_replaceAsked = nullptr, g_replaceDone = nullptr;
DWORD RacingClock()
{
    if (GetCurrentThreadId() == g_tickThread.load()) {
        g_tickThread = 0;
        SetEvent(g_replaceAsked);
        WaitForSingleObject(g_replaceDone, 300);
    }
    return g_now;
}

TEST(GifPicture, ReplacingTheImageWhileTheTickStepsItNeverBreaksTheTick)
{
    // The home background is changed (here to a file that is no picture:
    // no frames) while the multimedia tick is half-way through its step.
    const std::wstring path = Skins() + L"race.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 8, 6, {{1, 10}, {2, 10}, {3, 10}}));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
    gif.SetTickClock(RacingClock);
    g_now = 1000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.SetRunState(1, 0), 1);
    g_now = 5000;  // the next tick steps a frame
    g_replaceAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_replaceDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread tick([&] {
        g_tickThread = GetCurrentThreadId();
        gif.OnControlTimer();
    });
    ASSERT_EQ(WaitForSingleObject(g_replaceAsked, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(gif.SetImageFile((Skins() + L"no such picture.gif").c_str()), 0);
    SetEvent(g_replaceDone);
    tick.join();
    EXPECT_EQ(gif.GetFrameCount(), 0);
    gif.OnControlTimer();  // nothing to step
    CloseHandle(g_replaceAsked);
    CloseHandle(g_replaceDone);
}

TEST(GifPicture, MissingDelaysCountAsATenthOfASecond)
{
    const std::wstring path = Skins() + L"nodelay.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 4, 4, {{1, -1}, {2, -1}}));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.GetFrameCount(), 2);
    EXPECT_EQ(gif.GetFrameDelay(0), 100u);
    EXPECT_EQ(gif.GetFrameDelay(1), 100u);

    // A still image does not start.
    ASSERT_TRUE(testutil::WriteGif(Skins() + L"still.gif", 4, 4, {{1, 10}}));
    ASSERT_EQ(gif.SetImageFile((Skins() + L"still.gif").c_str()), 1);
    EXPECT_EQ(gif.SetRunState(1, 0), 0);
    EXPECT_EQ(gif.IsRun(), 0);
}

TEST(GifPicture, EachFrameKeepsTheDelayItsFileGives)
{
    // Each frame's delay followed by a comment block, as some editors write
    // them: GDI+ under Wine 8 then reports 200, 0, 0, 0 ms.
    const std::wstring path = Skins() + L"slowing.gif";
    std::vector<testutil::GifFrame> written;
    for (int hundredths : {20, 30, 40, 50})
        written.push_back({1 + hundredths % 3, hundredths, {}, -1, "edited"});
    ASSERT_TRUE(testutil::WriteGif(path, 8, 6, written));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.GetFrameCount(), 4);
    std::vector<DWORD> delays;
    for (int i = 0; i < 4; ++i) delays.push_back(gif.GetFrameDelay(i));
    EXPECT_EQ(delays, (std::vector<DWORD>{200, 300, 400, 500}));
}

// A file whose blocks cannot all be read gives no delays of its own: those
// GDI+ reports are kept (its 0 counting as 100 ms), whatever the damage.
TEST(GifPicture, AFileDamagedInItsBlocksKeepsTheDelaysGdiplusReports)
{
    const std::wstring path = Skins() + L"damaged.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 8, 6, {{1, 20}, {2, 30}, {3, 40}, {1, 50}}));
    std::string good;
    {
        FILE* in = _wfopen(path.c_str(), L"rb");
        ASSERT_NE(in, nullptr);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) good.append(buffer, n);
        fclose(in);
    }
    const size_t second = good.find(std::string("\x21\xF9\x04\x00\x1E", 5));
    ASSERT_NE(second, std::string::npos);
    std::string shortBlock = good;  // GDI+ reads its delay as 0
    shortBlock.replace(second, 8, std::string("\x21\xF9\x02\x00\x1E\x00", 6));
    std::string runsPast = good;  // the last frame's terminator says 255 bytes follow
    runsPast[runsPast.size() - 2] = '\xFF';
    // 1001 frames (more than a picture may have), each delay followed by a
    // comment: GDI+ reports 30 ms, then 0 for every later frame.
    std::vector<testutil::GifFrame> many(1001, {1, 3, {}, -1, "edited"});
    const std::wstring manyPath = Skins() + L"many.gif";
    ASSERT_TRUE(testutil::WriteGif(manyPath, 1, 1, many));
    struct Row
    {
        const char* name;
        std::string bytes;
        std::vector<DWORD> first;  // the first frames' delays
        int frames;
    };
    const Row rows[] = {
        {"a delay block too short", shortBlock, {200, 100, 400, 500}, 4},
        {"a sub-block's length past the end", runsPast, {200, 300, 400, 500}, 4},
        {"1001 frames", "", {30, 100, 100, 100}, 1001},
    };
    Recorder owner;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.bytes.empty()) {
            ASSERT_TRUE(testutil::WriteFileBytes(path, row.bytes));
        }
        WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
        ASSERT_EQ(gif.SetImageFile((row.bytes.empty() ? manyPath : path).c_str()), 1);
        ASSERT_EQ(gif.GetFrameCount(), row.frames);
        std::vector<DWORD> delays;
        for (int i = 0; i < 4; ++i) delays.push_back(gif.GetFrameDelay(i));
        EXPECT_EQ(delays, row.first);
    }
}

// Three 16 x 12 frames: the second differs from the first in a 4 x 3 block at
// (4, 3) only, the third is the second again.
std::vector<testutil::GifFrame> BlockFrames()
{
    std::vector<unsigned char> plain(16 * 12, 1), block = plain;
    for (int y = 3; y < 6; ++y)
        for (int x = 4; x < 8; ++x) block[y * 16 + x] = 2;
    for (int i = 0; i < 16; ++i) plain[i] = block[i] = 3;  // a blue top row in all
    return {{0, 10, plain}, {0, 10, block}, {0, 10, block}};
}

TEST(GifPicture, EachFrameIsDecodedOnceAndCopiedAfterwardsWithTheSamePixels)
{
    const std::wstring path = Skins() + L"blocks.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, BlockFrames()));
    // At the image's own size and stretched: both draw the same pixels from
    // their copies as they did the first time.
    for (CRect rect : {CRect(5, 4, 21, 16), CRect(2, 3, 50, 39)}) {
        Recorder owner;
        WEXA::CGifPicture gif(&owner, 8, rect, 1, 1);
        ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
        ASSERT_EQ(gif.GetFrameCount(), 3);
        std::vector<testutil::PixelBuffer> first;
        for (int round = 0; round < 3; ++round) {
            for (int frame = 0; frame < 3; ++frame) {
                gif.SetRunState(0, frame);
                testutil::MemoryCanvas canvas(60, 44);
                canvas.Fill(0xFF203040);
                HDC dc = canvas.dc();
                gif.DrawControl(dc, CRect(0, 0, 60, 44));
                testutil::PixelBuffer shown = canvas.Read();
                if (round == 0) {
                    first.push_back(shown);
                    continue;
                }
                size_t differ = 0;
                while (differ < shown.pixels.size() &&
                       shown.pixels[differ] == first[frame].pixels[differ])
                    ++differ;
                EXPECT_EQ(differ, shown.pixels.size())
                    << std::hex << (differ < shown.pixels.size() ? shown.pixels[differ] : 0)
                    << " drawn first as "
                    << (differ < shown.pixels.size() ? first[frame].pixels[differ] : 0) << std::dec
                    << ", frame " << frame << " round " << round << " at " << rect.Width();
            }
        }
        // Each frame is drawn once and kept: at its own size opaque, copied;
        // stretched, its edges blend with what lies behind (see
        // gif_frames_test.cpp).
        EXPECT_EQ(gif.GetFrameRenders(), 3);
        if (rect.Width() == 16) {
            // What is kept is what GDI+ draws of the frame.
            Gdiplus::Image image(path.c_str());
            const GUID time = Gdiplus::FrameDimensionTime;
            for (int frame = 0; frame < 3; ++frame) {
                ASSERT_EQ(image.SelectActiveFrame(&time, UINT(frame)), Gdiplus::Ok);
                Gdiplus::Bitmap drawn(16, 12, PixelFormat32bppARGB);
                {
                    Gdiplus::Graphics g(&drawn);
                    g.Clear(Gdiplus::Color(0, 0, 0, 0));
                    g.DrawImage(&image, Gdiplus::Rect(0, 0, 16, 12), 0, 0, 16, 12,
                                Gdiplus::UnitPixel);
                }
                int differ = 0;
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 16; ++x) {
                        Gdiplus::Color c;
                        drawn.GetPixel(x, y, &c);
                        differ += first[frame].At(5 + x, 4 + y) != c.GetValue();
                    }
                EXPECT_EQ(differ, 0) << "frame " << frame;
            }
        }
        // A kept frame copied through a clip of any width and place: inside
        // it the pixels drawn whole, outside it what lay there.
        if (rect.Width() != 16) continue;
        for (CRect clip : {CRect(8, 5, 21, 9), CRect(0, 0, 12, 44), CRect(6, 0, 7, 44),
                           CRect(11, 4, 20, 16), CRect(5, 0, 60, 44)}) {
            for (int frame = 0; frame < 3; ++frame) {
                gif.SetRunState(0, frame);
                testutil::MemoryCanvas canvas(60, 44);
                canvas.Fill(0xFF203040);
                HDC dc = canvas.dc();
                gif.DrawControl(dc, clip);
                const testutil::PixelBuffer shown = canvas.Read();
                testutil::MemoryCanvas blank(60, 44);
                blank.Fill(0xFF203040);
                const testutil::PixelBuffer behind = blank.Read();
                int wrong = 0;
                for (int y = 0; y < 44; ++y)
                    for (int x = 0; x < 60; ++x) {
                        const size_t i = static_cast<size_t>(y) * 60 + x;
                        const UINT32 want =
                            clip.PtInRect(CPoint(x, y)) && rect.PtInRect(CPoint(x, y))
                                ? first[frame].pixels[i]
                                : behind.pixels[i];
                        if (shown.pixels[i] != want) ++wrong;
                    }
                EXPECT_EQ(wrong, 0)
                    << "frame " << frame << " clip " << clip.left << "," << clip.top << " "
                    << clip.Width() << "x" << clip.Height() << " at " << rect.Width();
            }
        }
    }
}

TEST(GifPicture, ATickAsksToRepaintOnlyWhatTheNextFrameChanges)
{
    const std::wstring path = Skins() + L"blocks.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, BlockFrames()));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(100, 50, 116, 62), 1, 1);
    gif.SetTickClock(FakeClock);
    g_now = 1000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.SetRunState(1, 0), 1);
    testutil::MemoryCanvas canvas(200, 100);
    HDC dc = canvas.dc();
    auto step = [&] {
        owner.rects.clear();
        g_now += 100;
        gif.OnControlTimer();
        gif.DrawControl(dc, CRect(0, 0, 200, 100));
    };
    // The first round draws frames whole until the one before is known.
    gif.DrawControl(dc, CRect(0, 0, 200, 100));
    for (const char* asked : {"(100,50,116,62)", "(100,50,116,62)", "(104,53,108,56)"}) {
        step();
        EXPECT_EQ(Describe(owner.rects), asked);
    }
    ASSERT_EQ(gif.GetShownFrame(), 0);
    // Then: frame 1 changes the block, frame 2 nothing, frame 0 the block back.
    const struct
    {
        int frame;
        const char* asked;
    } rounds[] = {{1, "(104,53,108,56)"}, {2, ""}, {0, "(104,53,108,56)"}};
    for (const auto& r : rounds) {
        step();
        EXPECT_EQ(gif.GetShownFrame(), r.frame);
        EXPECT_EQ(Describe(owner.rects), r.asked) << "frame " << r.frame;
    }
}

// A large picture whose frames differ in a small block keeps one whole frame
// and the block of each other frame, not a whole picture per frame, and
// copies every frame back as it was drawn.
TEST(GifPicture, FramesThatDifferInASmallBlockKeepOnlyThatBlockBesideOneWholeFrame)
{
    const int w = 160, h = 120;
    std::vector<unsigned char> plain(w * h, 1);
    for (int x = 0; x < w; ++x) plain[x] = 3;  // a blue top row
    std::vector<testutil::GifFrame> frames;
    for (int f = 0; f < 4; ++f) {
        std::vector<unsigned char> pixels = plain;
        for (int y = 100; y < 104; ++y)
            for (int x = 10 + 20 * f; x < 30 + 20 * f; ++x) pixels[y * w + x] = 2;
        frames.push_back({0, 10, pixels});
    }
    const std::wstring path = Skins() + L"strip.gif";
    ASSERT_TRUE(testutil::WriteGif(path, w, h, frames));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, w, h), 1, 1);
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    std::vector<testutil::PixelBuffer> first;
    for (int round = 0; round < 2; ++round) {
        for (int frame = 0; frame < 4; ++frame) {
            gif.SetRunState(0, frame);
            testutil::MemoryCanvas canvas(w, h);
            HDC dc = canvas.dc();
            gif.DrawControl(dc, CRect(0, 0, w, h));
            const testutil::PixelBuffer shown = canvas.Read();
            if (round == 0) {
                first.push_back(shown);
                continue;
            }
            EXPECT_TRUE(shown.pixels == first[frame].pixels) << "frame " << frame;
        }
    }
    EXPECT_EQ(gif.GetFrameRenders(), 4);
    // One 8-bit frame whole, and of each other frame the rows where it
    // differs from that one, at most 80 x 4 pixels.
    EXPECT_LE(gif.GetFrameCacheBytes(), size_t(w * h + 3 * 80 * 4));
}

// Once every frame of a picture read from a file is kept, the decoded picture
// is let go and only the file's bytes stay; a new size decodes those bytes
// again (not the file, changed since), and every frame looks as drawn by a
// picture made at that size.
TEST(GifPicture, AllFramesKeptLetTheDecodedPictureGoAndANewSizeDecodesItsBytesAgain)
{
    const std::wstring path = Skins() + L"packed.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, BlockFrames()));
    auto drawAll = [](WEXA::CGifPicture& gif, CRect rect) {
        std::vector<testutil::PixelBuffer> shown;
        for (int frame = 0; frame < 3; ++frame) {
            gif.SetRunState(0, frame);
            testutil::MemoryCanvas canvas(rect.right, rect.bottom);
            HDC dc = canvas.dc();
            gif.DrawControl(dc, CRect(0, 0, rect.right, rect.bottom));
            shown.push_back(canvas.Read());
        }
        return shown;
    };
    const CRect small(0, 0, 16, 12), large(0, 0, 32, 24);
    std::vector<testutil::PixelBuffer> wantLarge;
    {
        Recorder owner;
        WEXA::CGifPicture fresh(&owner, 9, large, 1, 1);
        ASSERT_EQ(fresh.SetImageFile(path.c_str()), 1);
        wantLarge = drawAll(fresh, large);
    }
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, small, 1, 1);
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    EXPECT_TRUE(gif.HoldsDecodedImage());
    const std::vector<testutil::PixelBuffer> first = drawAll(gif, small);
    EXPECT_FALSE(gif.HoldsDecodedImage());
    const std::vector<testutil::PixelBuffer> again = drawAll(gif, small);
    EXPECT_EQ(gif.GetFrameRenders(), 3);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(again[frame].pixels == first[frame].pixels) << "frame " << frame;
    // Still animated while only the bytes are held.
    EXPECT_EQ(gif.SetRunState(1, 0), 1);
    EXPECT_TRUE(gif.WantsTicks());
    // The file now holds other frames: the picture shown stays the one read.
    std::vector<testutil::GifFrame> other = BlockFrames();
    for (auto& frame : other) std::fill(frame.pixels.begin(), frame.pixels.end(), 2);
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, other));
    gif.SetRect(large);
    const std::vector<testutil::PixelBuffer> resized = drawAll(gif, large);
    EXPECT_GE(gif.GetFrameRenders(), 6);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(resized[frame].pixels == wantLarge[frame].pixels) << "frame " << frame;
}

// Held by its owner, or untouched for the time it was given, a running
// animation asks for no tick and steps no frame; let go or touched, it goes
// on from the frame it showed, that frame shown its whole delay first.
TEST(GifPicture, AHeldAnimationStandsStillAndGoesOnWhereItStood)
{
    const std::wstring path = Skins() + L"blocks.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, BlockFrames()));
    Recorder owner;
    WEXA::CGifPicture gif(&owner, 8, CRect(0, 0, 16, 12), 1, 1);
    gif.SetTickClock(FakeClock);
    g_now = 1000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.SetRunState(1, 1), 1);
    EXPECT_TRUE(gif.WantsTicks());
    EXPECT_TRUE(gif.SetHeld(true));
    EXPECT_FALSE(gif.SetHeld(true));
    EXPECT_FALSE(gif.WantsTicks());
    owner.rects.clear();
    for (int i = 0; i < 5; ++i) {
        g_now += 250;
        gif.OnControlTimer();
    }
    EXPECT_EQ(gif.GetShownFrame(), 1);
    EXPECT_EQ(Describe(owner.rects), "");
    EXPECT_EQ(gif.IsRun(), 1);

    EXPECT_TRUE(gif.SetHeld(false));
    EXPECT_TRUE(gif.WantsTicks());
    g_now += 60;
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), 1) << "the frame shown was cut short";
    g_now += 50;
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), 2);

    // Untouched for a second: still, as if held, until the next touch.
    gif.SetStillAfter(1000);
    for (int i = 0; i < 9; ++i) {
        g_now += 100;
        gif.OnControlTimer();
        gif.Touch();
    }
    EXPECT_FALSE(gif.IsHeld()) << "still though touched every tenth of a second";
    const int steps = 9;  // one a tick, round the three frames
    EXPECT_EQ(gif.GetShownFrame(), (2 + steps) % 3);
    const int before = gif.GetShownFrame();
    g_now += 1000;
    gif.OnControlTimer();
    EXPECT_TRUE(gif.IsHeld());
    EXPECT_FALSE(gif.WantsTicks());
    owner.rects.clear();
    for (int i = 0; i < 5; ++i) {
        g_now += 250;
        gif.OnControlTimer();
    }
    EXPECT_EQ(gif.GetShownFrame(), before);
    EXPECT_EQ(Describe(owner.rects), "");
    gif.Touch();
    EXPECT_FALSE(gif.IsHeld());
    EXPECT_TRUE(gif.WantsTicks());
    g_now += 100;
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), (before + 1) % 3);
}

TEST(GifPicture, DelayPropertyIsReadOnlyWithinItsLength)
{
    // The property says 8 bytes (two delays) while the image has four frames,
    // and a third value lies in the buffer just past the stated length.
    std::vector<BYTE> buffer(sizeof(Gdiplus::PropertyItem) + 12, 0);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    BYTE* values = buffer.data() + sizeof(Gdiplus::PropertyItem);
    item->id = 0x5100;
    item->length = 8;
    item->type = 4;
    item->value = values;
    const UINT32 delays[3] = {5, 0, 40};
    memcpy(values, delays, sizeof(delays));
    EXPECT_EQ(WEXA::ReadGifDelayProperty(buffer.data(), buffer.size(), 4),
              (std::vector<UINT>{5, 0}));
    // A stated length past the end of the buffer stops at the buffer's end,
    // and no more values than asked for are read.
    item->length = 4000;
    EXPECT_EQ(WEXA::ReadGifDelayProperty(buffer.data(), buffer.size(), 4),
              (std::vector<UINT>{5, 0, 40}));
    EXPECT_EQ(WEXA::ReadGifDelayProperty(buffer.data(), buffer.size(), 2),
              (std::vector<UINT>{5, 0}));
    // A value pointer outside the buffer, or a buffer too short for an item,
    // reads nothing.
    EXPECT_TRUE(WEXA::ReadGifDelayProperty(buffer.data(), 8, 4).empty());
    item->value = buffer.data() + buffer.size() + 64;
    EXPECT_TRUE(WEXA::ReadGifDelayProperty(buffer.data(), buffer.size(), 4).empty());
}

}  // namespace

namespace {

// A card drawn in the frame mode keeps off the edges its margins name, so a
// card can leave room at a page's edge while its rectangle stays.
TEST(Picture, FrameModeKeepsItsMarginsClear)
{
    WriteSplitPng(L"card.png");
    Recorder owner;
    WEXA::MPicture card(&owner, 7, CRect(0, 0, 120, 60), 1, 1);
    ASSERT_EQ(card.SetImage(L"card.png", 1), 1);
    card.SetShowModeMID(0, 0, 14, 0);
    card.SetShowMode(WEXA::SHOW_MODE_FRAME, 8);
    testutil::MemoryCanvas canvas(120, 60);
    canvas.Fill(0xFF00FF00);
    HDC dc = canvas.dc();
    card.DrawControl(dc, CRect(0, 0, 120, 60));
    GdiFlush();
    const testutil::PixelBuffer px = canvas.Read();
    for (int x : {106, 110, 119})
        EXPECT_EQ(px.ColorAt(x, 30), RGB(0, 255, 0)) << x;  // the margin: untouched
    EXPECT_EQ(px.ColorAt(100, 30), RGB(0, 0, 255)) << "the card's right edge";
    EXPECT_EQ(px.ColorAt(2, 30), RGB(255, 0, 0)) << "the card's left edge";
}

}  // namespace

namespace {

// A picture shown at its own size (as the window's background is: rounded
// corners that let what lies behind show, opaque elsewhere) is copied where
// its rows are opaque and drawn through GDI+ only in the others: the pixels
// are those of GDI+ drawing the whole picture, in each mode that shows it so.
TEST(Picture, APictureAtItsOwnSizeShowsWhatGdiplusDrawsOfTheWhole)
{
    const int w = 90, h = 50;
    auto paint = [&](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush face(Gdiplus::Color(255, 40, 90, 200));
        Gdiplus::SolidBrush glass(Gdiplus::Color(120, 250, 250, 250));
        Gdiplus::SolidBrush spot(Gdiplus::Color(255, 230, 30, 30));
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.FillEllipse(&face, 0, 0, w, h);  // corners left clear, edges soft
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.FillRectangle(&glass, 0, 20, w, 6);  // a band of rows see-through
        g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        g.FillRectangle(&spot, 30, 10, 12, 30);
    };
    ASSERT_TRUE(testutil::WriteSkinPng(Skins(), L"own_size.png", w, h, paint));
    Gdiplus::Bitmap whole((Skins() + L"own_size.png").c_str());
    ASSERT_EQ(whole.GetLastStatus(), Gdiplus::Ok);
    auto behind = [&](testutil::MemoryCanvas& canvas) {
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                canvas.bits()[static_cast<size_t>(y) * canvas.width() + x] =
                    0xFF000000u | ((x * 7) & 0xFF) << 16 | ((y * 11) & 0xFF) << 8 | 0x40;
    };
    struct Case
    {
        const char* name;
        WEXA::enumShowMode mode;
        int param;
        int cw, ch;  // the control
        int x, y;    // where the picture lands
    };
    const Case cases[] = {
        {"natural, the control's size", WEXA::SHOW_MODE_NORMAL, 0, w, h, 0, 0},
        {"natural, centred in a larger control", WEXA::SHOW_MODE_NORMAL, 0, w + 10, h + 6, 5, 3},
        {"stretched over its own size", WEXA::SHOW_MODE_STRETCH, 0, w, h, 0, 0},
        {"nine-slice frame as large as the picture", WEXA::SHOW_MODE_FRAME, 12, w, h, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder owner;
        WEXA::MPicture picture(&owner, 9, CRect(0, 0, c.cw, c.ch), 1, 1);
        ASSERT_EQ(picture.SetImage(L"own_size.png", 1), 1);
        if (c.mode == WEXA::SHOW_MODE_NORMAL) picture.SetAlignment(1, 4);
        picture.SetShowMode(c.mode, c.param);
        testutil::MemoryCanvas shown(c.cw, c.ch);
        behind(shown);
        HDC dc = shown.dc();
        picture.DrawControl(dc, CRect(0, 0, c.cw, c.ch));
        GdiFlush();
        testutil::MemoryCanvas drawn(c.cw, c.ch);
        behind(drawn);
        {
            Gdiplus::Graphics g(drawn.dc());
            g.DrawImage(&whole, Gdiplus::Rect(c.x, c.y, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
        }
        GdiFlush();
        const testutil::PixelBuffer a = shown.Read(), b = drawn.Read();
        int differ = 0;
        std::string first;
        for (int y = 0; y < c.ch; ++y)
            for (int x = 0; x < c.cw; ++x)
                if (a.At(x, y) != b.At(x, y) && differ++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(differ, 0) << "first at " << first;
    }
}

}  // namespace
