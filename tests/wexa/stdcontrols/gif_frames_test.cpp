// The animated picture's frames stretched over the control: kept once drawn,
// blended over what lies behind them as GDI+ draws them there, and for a
// large control made on a thread of their own while the control shows what
// it showed; that thread's decode stopped when the control ends or another
// picture is picked, one decode of a control at a time, and the window's
// thread drawing the frames when the thread cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GifWriter.h"
#include "MPicture.h"
#include "RectPrinter.h"
#include "SkinFiles.h"
#include "WindowTestHelpers.h"

namespace giftest {

// An owner that records its control's repaint requests, which the thread
// making the frames asks for.
class MadeOwner : public WEXA::MObject
{
public:
    LONG OnControlUpdate(CRect rect, int, WEXA::MControl* control) override
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            last_ = rect;
        }
        if (control) control->SetUpdate(0, 0);
        ++repaints;
        return 0;
    }
    CRect Last()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return last_;
    }
    std::atomic<int> repaints{0};

private:
    std::mutex lock_;
    CRect last_;
};

std::wstring GifFolder()
{
    static std::wstring folder = testutil::UseTestSkinFolder(L"gif_frames_test");
    return folder;
}

// 16 x 12, three frames: a colour each, a block of another moving along,
// and pixels of a clear index in a corner (drawn see-through).
std::vector<testutil::GifFrame> MovingBlockFrames()
{
    std::vector<testutil::GifFrame> frames;
    for (int f = 0; f < 3; ++f) {
        std::vector<unsigned char> pixels(16 * 12, static_cast<unsigned char>(1 + f));
        for (int y = 3; y < 7; ++y)
            for (int x = 4 * f; x < 4 * f + 5; ++x)
                pixels[y * 16 + x] = static_cast<unsigned char>(3 - f);
        for (int y = 9; y < 12; ++y)
            for (int x = 13; x < 16; ++x) pixels[y * 16 + x] = 0;
        testutil::GifFrame frame{0, 10, pixels};
        frame.transparentIndex = 0;
        frames.push_back(frame);
    }
    return frames;
}

// What lies behind the control: a pattern over the whole canvas.
void FillPattern(testutil::MemoryCanvas& canvas, int seed)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            canvas.bits()[static_cast<size_t>(y) * canvas.width() + x] =
                0xFF000000u | ((x * 9 + seed * 40) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 |
                ((x ^ y) & 0xFF);
}

// Frame `frame` of the file drawn over the pattern at `place` as the control
// drew it before it kept stretched frames: the window's pixels copied to a
// picture of the control's own, the frame drawn over them through GDI+, and
// that picture copied back.
testutil::PixelBuffer DrawnThroughGdiplus(const std::wstring& path, int frame, CRect place,
                                          int width, int height, int seed)
{
    testutil::MemoryCanvas canvas(width, height);
    FillPattern(canvas, seed);
    Gdiplus::Image image(path.c_str());
    const GUID time = Gdiplus::FrameDimensionTime;
    image.SelectActiveFrame(&time, static_cast<UINT>(frame));
    HDC mem = CreateCompatibleDC(canvas.dc());
    HBITMAP look = CreateCompatibleBitmap(canvas.dc(), place.Width(), place.Height());
    HGDIOBJ old = SelectObject(mem, look);
    BitBlt(mem, 0, 0, place.Width(), place.Height(), canvas.dc(), place.left, place.top, SRCCOPY);
    {
        Gdiplus::Graphics g(mem);
        g.DrawImage(&image, Gdiplus::Rect(0, 0, place.Width(), place.Height()), 0, 0,
                    static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
                    Gdiplus::UnitPixel);
    }
    BitBlt(canvas.dc(), place.left, place.top, place.Width(), place.Height(), mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(look);
    DeleteDC(mem);
    return canvas.Read();
}

testutil::PixelBuffer DrawnByTheControl(WEXA::CGifPicture& gif, int width, int height, int seed)
{
    testutil::MemoryCanvas canvas(width, height);
    FillPattern(canvas, seed);
    HDC dc = canvas.dc();
    gif.DrawControl(dc, CRect(0, 0, width, height));
    return canvas.Read();
}

std::string FirstDifferenceOf(const testutil::PixelBuffer& a, const testutil::PixelBuffer& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
}

// The first pixel where a and b differ by more than one level in a channel.
std::string FirstFarDifferenceOf(const testutil::PixelBuffer& a, const testutil::PixelBuffer& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(static_cast<int>((a.At(x, y) >> shift) & 0xFF) -
                             static_cast<int>((b.At(x, y) >> shift) & 0xFF)) > 1)
                    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
}

// Draws the control, as the window does after each repaint it asks for,
// until `done` holds (at most 20 s).
template <typename Done>
bool DrawUntil(WEXA::CGifPicture& gif, int width, int height, Done done)
{
    for (int i = 0; i < 400; ++i) {
        DrawnByTheControl(gif, width, height, 0);
        if (testutil::PumpUntil(done, 50)) return true;
    }
    return false;
}

// Runs the thread's messages until the frame is made (at most 20 s).
bool WaitForFrame(WEXA::CGifPicture& gif, int frame)
{
    return testutil::PumpUntil([&] { return gif.FrameReady(frame); }, 20000);
}

DWORD g_clock = 0;
DWORD TestClock()
{
    return g_clock;
}

// Stretched with edges that show what lies behind them and a clear corner,
// each frame is drawn through GDI+ once, and shown since from what was kept
// with the pixels a draw through GDI+ gives, over whatever lies behind.
TEST(GifFrames, StretchedFramesAreKeptAndShowWhatGdiplusDrawsOverWhatLiesBehind)
{
    const std::wstring path = GifFolder() + L"moving.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, MovingBlockFrames()));
    const CRect place(5, 4, 55, 42);  // 50 x 38: three times as large and more
    MadeOwner owner;
    WEXA::CGifPicture gif(&owner, 8, place, 1, 1);
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    EXPECT_FALSE(gif.MakesFramesApart());
    for (int round = 0; round < 3; ++round)
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " round " + std::to_string(round));
            gif.SetRunState(0, frame);
            EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 60, 44, round),
                                        DrawnThroughGdiplus(path, frame, place, 60, 44, round)),
                      "");
        }
    EXPECT_EQ(gif.GetFrameRenders(), 3);
}

// Stretched over a large control, the frames are drawn on a thread of their
// own: the control shows nothing of the picture until its first frame is
// there, then asks for a repaint. That first frame is made quickly (in
// bands at once where the host has more than one core: within one level of
// what GDI+ draws), then replaced by the frame GDI+ draws whole. The
// animation steps only to a frame that is there; every frame then shows
// what GDI+ draws.
TEST(GifFrames, AFrameStretchedOverALargeControlIsMadeApartAndShownOnceThere)
{
    const std::wstring path = GifFolder() + L"large.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, MovingBlockFrames()));
    const CRect place(0, 0, 400, 300);
    MadeOwner owner;
    WEXA::CGifPicture gif(&owner, 8, place, 1, 1);
    gif.SetTickClock(TestClock);
    g_clock = 1000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.SetRunState(0, 0), 1);
    EXPECT_TRUE(gif.MakesFramesApart());
    testutil::MemoryCanvas blank(400, 300);
    FillPattern(blank, 0);
    const testutil::PixelBuffer behind = blank.Read();
    const int repaints = owner.repaints;
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0), behind), "");
    ASSERT_TRUE(WaitForFrame(gif, 0));
    EXPECT_TRUE(testutil::PumpUntil([&] { return owner.repaints > repaints; }, 5000));
    EXPECT_EQ(owner.Last(), place);
    const testutil::PixelBuffer whole0 = DrawnThroughGdiplus(path, 0, place, 400, 300, 0);
    EXPECT_EQ(FirstFarDifferenceOf(DrawnByTheControl(gif, 400, 300, 0), whole0), "");
    SYSTEM_INFO host = {};
    GetSystemInfo(&host);
    if (host.dwNumberOfProcessors > 1) {
        EXPECT_TRUE(gif.FrameRough(0));
    }
    // Still, the frame shown is drawn whole and replaces the quick one.
    ASSERT_TRUE(DrawUntil(gif, 400, 300, [&] { return !gif.FrameRough(0); }));
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0), whole0), "");
    // Running, but the next frame not made yet: the tick holds the frame.
    ASSERT_EQ(gif.SetRunState(1, 0), 1);
    EXPECT_FALSE(gif.FrameReady(1));
    g_clock += 500;
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), 0);
    // Drawn, the frame asks for the next; once made, the tick steps to it.
    DrawnByTheControl(gif, 400, 300, 0);
    ASSERT_TRUE(WaitForFrame(gif, 1));
    gif.OnControlTimer();
    EXPECT_EQ(gif.GetShownFrame(), 1);
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 1),
                                DrawnThroughGdiplus(path, 1, place, 400, 300, 1)),
              "");
    gif.SetRunState(0, 2);
    DrawnByTheControl(gif, 400, 300, 2);
    ASSERT_TRUE(WaitForFrame(gif, 2));
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 2),
                                DrawnThroughGdiplus(path, 2, place, 400, 300, 2)),
              "");
    EXPECT_FALSE(gif.FrameRough(2));
}

// Another picture set: the window shows the one before until the new one's
// first frame is there.
TEST(GifFrames, APictureSetShowsTheOneBeforeUntilItsFirstFrameIsThere)
{
    const std::wstring first = GifFolder() + L"first.gif", second = GifFolder() + L"second.gif";
    std::vector<testutil::GifFrame> frames = MovingBlockFrames();
    ASSERT_TRUE(testutil::WriteGif(first, 16, 12, frames));
    for (auto& frame : frames) std::reverse(frame.pixels.begin(), frame.pixels.end());
    ASSERT_TRUE(testutil::WriteGif(second, 16, 12, frames));
    const CRect place(0, 0, 400, 300);
    MadeOwner owner;
    WEXA::CGifPicture gif(&owner, 8, place, 1, 1);
    ASSERT_EQ(gif.SetImageFile(first.c_str()), 1);
    gif.SetRunState(0, 0);
    DrawnByTheControl(gif, 400, 300, 0);
    ASSERT_TRUE(WaitForFrame(gif, 0));
    const testutil::PixelBuffer shownFirst = DrawnByTheControl(gif, 400, 300, 0);
    ASSERT_EQ(gif.SetImageFile(second.c_str()), 1);
    gif.SetRunState(0, 0);
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0), shownFirst), "");
    ASSERT_TRUE(WaitForFrame(gif, 0));
    ASSERT_TRUE(DrawUntil(gif, 400, 300, [&] { return !gif.FrameRough(0); }));
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0),
                                DrawnThroughGdiplus(second, 0, place, 400, 300, 0)),
              "");
}

// ---- the frames' thread ----------------------------------------------------

// The seams of the makers set for one test, and unset after it.
struct MakerSeams
{
    ~MakerSeams()
    {
        WEXA::CGifPicture::SetMakerThreadStarter(nullptr);
        WEXA::CGifPicture::SetMakerDecodeWatch(nullptr);
    }
};

std::atomic<int> g_refusedStarts{0};
uintptr_t RefuseToStart(unsigned(__stdcall*)(void*), void*)
{
    ++g_refusedStarts;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// A maker whose thread cannot start: the window's thread draws the frames,
// at once, and the animation steps through them as over a small control.
TEST(GifFrames, WithoutAThreadForTheFramesTheWindowsThreadDrawsThem)
{
    MakerSeams seams;
    WEXA::CGifPicture::SetMakerThreadStarter(RefuseToStart);
    g_refusedStarts = 0;
    const std::wstring path = GifFolder() + L"nothread.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 16, 12, MovingBlockFrames()));
    const CRect place(0, 0, 400, 300);
    MadeOwner owner;
    WEXA::CGifPicture gif(&owner, 8, place, 1, 1);
    gif.SetTickClock(TestClock);
    g_clock = 5000;
    ASSERT_EQ(gif.SetImageFile(path.c_str()), 1);
    ASSERT_EQ(gif.SetRunState(1, 0), 1);
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0),
                                DrawnThroughGdiplus(path, 0, place, 400, 300, 0)),
              "");
    EXPECT_GE(g_refusedStarts.load(), 1);
    EXPECT_FALSE(gif.MakesFramesApart());
    for (int frame : {1, 2, 0}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        g_clock += 100;
        gif.OnControlTimer();
        EXPECT_EQ(gif.GetShownFrame(), frame);
        EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, frame),
                                    DrawnThroughGdiplus(path, frame, place, 400, 300, frame)),
                  "");
    }
}

// A picture whose decode reads many pieces: 320 x 240, six frames of
// stripes that differ from frame to frame.
size_t WriteLargeGif(const std::wstring& path, int seed)
{
    std::vector<testutil::GifFrame> frames;
    for (int f = 0; f < 6; ++f) {
        std::vector<unsigned char> pixels(320 * 240);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(((i / 7) + f + seed + (i / 320)) % 4);
        frames.push_back(testutil::GifFrame{0, 10, pixels});
    }
    if (!testutil::WriteGif(path, 320, 240, frames)) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

// What a watch over the makers' decodes saw. While `hold` is set, a decode
// holds at its first read once it has read `holdFrom` bytes, until its maker
// is told to stop (at most 20 s).
struct DecodeLog
{
    std::atomic<bool> hold{true};
    std::atomic<size_t> holdFrom{1};
    std::atomic<int> begun{0}, ended{0}, running{0}, mostRunning{0};
    std::atomic<int> heldNow{0};        // decodes holding at a read now
    std::atomic<int> stopsSeen{0};      // holds ended by their maker's stop
    std::atomic<size_t> readAtStop{0};  // bytes read when the stop came
    std::atomic<size_t> readAtEnd{0};   // bytes read when the decode ended
    void Install()
    {
        WEXA::CGifPicture::SetMakerDecodeWatch(
            [this](int event, size_t read, const std::function<bool()>& stopped) {
                if (event == 0) {
                    ++begun;
                    const int now = ++running;
                    int most = mostRunning.load();
                    while (now > most && !mostRunning.compare_exchange_weak(most, now)) {}
                } else if (event == 2) {
                    readAtEnd = read;
                    --running;
                    ++ended;
                } else if (read >= holdFrom && hold && !stopped()) {
                    ++heldNow;
                    const DWORD start = GetTickCount();
                    while (!stopped() && GetTickCount() - start < 20000) Sleep(1);
                    --heldNow;
                    if (stopped()) {
                        readAtStop = read;
                        ++stopsSeen;
                    }
                }
            });
    }
};

// The control ends, or another picture is picked, while its maker's thread
// decodes a picture: the stop reaches the decode, which reads nothing more,
// and the control's end waits no longer than that.
TEST(GifFrames, EndingTheControlOrPickingAgainStopsTheDecodeInProgress)
{
    MakerSeams seams;
    DecodeLog log;
    log.Install();
    const std::wstring large = GifFolder() + L"decoded.gif", other = GifFolder() + L"other.gif";
    const size_t size = WriteLargeGif(large, 0);
    ASSERT_GT(size, 100000u);
    ASSERT_TRUE(testutil::WriteGif(other, 16, 12, MovingBlockFrames()));
    // Stopped with a third of the picture decoded.
    log.holdFrom = size / 3;
    const CRect place(0, 0, 400, 300);
    for (bool pickAgain : {false, true}) {
        SCOPED_TRACE(pickAgain ? "another picture picked" : "the control ended");
        const int stops = log.stopsSeen, ended = log.ended;
        MadeOwner owner;
        auto gif = std::make_unique<WEXA::CGifPicture>(&owner, 8, place, 1, 1);
        ASSERT_EQ(gif->SetImageFile(large.c_str()), 1);
        gif->SetRunState(0, 0);
        DrawnByTheControl(*gif, 400, 300, 0);
        ASSERT_TRUE(testutil::PumpUntil([&] { return log.heldNow == 1; }, 20000))
            << "the decode never read a third of the picture";
        if (pickAgain) {
            ASSERT_EQ(gif->SetImageFile(other.c_str()), 1);
            // The earlier maker ends on its own: the window's thread does
            // not wait for it.
            EXPECT_TRUE(testutil::PumpUntil([&] { return log.ended == ended + 1; }, 20000));
        } else {
            gif.reset();
            EXPECT_EQ(log.ended.load(), ended + 1) << "the control ended before its maker";
        }
        EXPECT_EQ(log.stopsSeen.load(), stops + 1) << "the stop did not reach the decode";
        EXPECT_LT(log.readAtStop.load(), size);
        EXPECT_EQ(log.readAtEnd.load(), log.readAtStop.load())
            << "the decode read on after its stop";
        gif.reset();
    }
}

// Pictures picked one after another, faster than they decode: the control
// decodes one at a time, and the last one picked shows.
TEST(GifFrames, RapidPicksNeverRunTwoDecodesAtOnce)
{
    MakerSeams seams;
    DecodeLog log;
    log.Install();
    const std::wstring first = GifFolder() + L"pick1.gif", second = GifFolder() + L"pick2.gif";
    ASSERT_GT(WriteLargeGif(first, 0), 0u);
    ASSERT_GT(WriteLargeGif(second, 1), 0u);
    const CRect place(0, 0, 400, 300);
    MadeOwner owner;
    WEXA::CGifPicture gif(&owner, 8, place, 1, 1);
    const int picks = 6;
    for (int pick = 0; pick < picks; ++pick) {
        SCOPED_TRACE("pick " + std::to_string(pick));
        if (pick == picks - 1) log.hold = false;
        ASSERT_EQ(gif.SetImageFile((pick % 2 ? second : first).c_str()), 1);
        gif.SetRunState(0, 0);
        DrawnByTheControl(gif, 400, 300, 0);
        // Each pick's decode has begun (after the one before it ended).
        EXPECT_TRUE(testutil::PumpUntil([&] { return log.begun >= pick + 1; }, 20000));
    }
    ASSERT_TRUE(WaitForFrame(gif, 0));
    EXPECT_EQ(log.mostRunning.load(), 1);
    EXPECT_EQ(log.begun.load(), picks);
    ASSERT_TRUE(DrawUntil(gif, 400, 300, [&] { return !gif.FrameRough(0); }));
    const std::wstring& last = (picks - 1) % 2 ? second : first;
    EXPECT_EQ(FirstDifferenceOf(DrawnByTheControl(gif, 400, 300, 0),
                                DrawnThroughGdiplus(last, 0, place, 400, 300, 0)),
              "");
}

}  // namespace giftest
