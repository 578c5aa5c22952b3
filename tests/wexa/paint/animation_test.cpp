// An animated picture in a window: what the window shows after each frame,
// repainted only where the frame changed, is what a repaint of the whole
// window shows, under and around the controls drawn over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GifWriter.h"
#include "MPicture.h"
#include "SkinFiles.h"
#include "WexaTestControls.h"
#include "WindowTestHelpers.h"
#include "paint_host.h"

using testutil::PixelBuffer;

namespace {

// Five 40 x 30 frames: red; a green block; the same again (nothing
// changes); a blue block elsewhere and one corner pixel; all blue.
std::vector<testutil::GifFrame> Frames()
{
    const int w = 40, h = 30;
    std::vector<unsigned char> plain(w * h, 1), green = plain, moved = plain, blue(w * h, 3);
    for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 12; ++x) green[y * w + x] = 2;
    for (int y = 15; y < 25; ++y)
        for (int x = 20; x < 30; ++x) moved[y * w + x] = 3;
    moved[h * w - 1] = 2;
    return {{0, 10, plain}, {0, 10, green}, {0, 10, green}, {0, 10, moved}, {0, 10, blue}};
}

TEST_F(PaintTest, AnAnimationShownFramePerFrameMatchesTheWholeWindowRepainted)
{
    const std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
    const std::wstring path = folder + L"frames.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 40, 30, Frames()));
    Open(120, 80);
    auto* gif = static_cast<WEXA::CGifPicture*>(
        host_->CreateControl(L"CGifPicture", 5, CRect(10, 10, 50, 40), L"", 1, 1));
    ASSERT_NE(gif, nullptr);
    // Over it: an opaque control across the green block's edge, and a
    // see-through label across the blue block and past the picture's edge.
    host_->CreateControl(L"CArea", 6, CRect(12, 12, 20, 18), L"", 1, 1);
    host_->CreateControl(L"MText", 7, CRect(28, 28, 90, 52), L"Frame", 1, 1);
    ASSERT_NO_FATAL_FAILURE(StartAnimation(gif, path));
    ASSERT_EQ(gif->GetFrameCount(), 5);

    // Rounds of frames: the first draws frames whole until it knows what
    // each changes, the later ones repaint only that. Now and then two
    // frames pass before the window paints (a busy thread): both frames'
    // changes are painted then.
    const COLORREF expected[] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255),
                                 RGB(0, 0, 255)};
    int shownFrames = 0;
    for (int step = 1; step <= 16; ++step) {
        for (int tick = 0; tick < (step % 4 == 3 ? 2 : 1); ++tick) {
            s_clock += 100;
            gif->OnControlTimer();
            ++shownFrames;
        }
        testutil::PumpPending();
        UpdateWindow(hwnd());
        const int frame = shownFrames % 5;
        ASSERT_EQ(gif->GetShownFrame(), frame);
        const PixelBuffer shown = testutil::CaptureClient(hwnd());
        // The blue block's pixel, under nothing: the frames do move.
        EXPECT_EQ(shown.ColorAt(32, 27), expected[frame]) << "frame " << frame;
        host_->Invalidate();
        UpdateWindow(hwnd());
        const PixelBuffer whole = testutil::CaptureClient(hwnd());
        EXPECT_EQ(FirstDifference(shown, whole), "") << "frame " << frame << ", step " << step;
    }
}

// A kept frame is copied over every pixel of the picture the paint shows:
// no background is drawn there first. A picture that is not drawn (hidden)
// leaves the background, never what an earlier frame put there.
TEST_F(PaintTest, AnAnimationTakesThePlaceOfTheBackgroundOnlyWhileItIsDrawn)
{
    const std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
    const std::wstring path = folder + L"frames.gif";
    ASSERT_TRUE(testutil::WriteGif(path, 40, 30, Frames()));
    Open(120, 80);
    engine().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
    auto* gif = static_cast<WEXA::CGifPicture*>(
        host_->CreateControl(L"CGifPicture", 5, CRect(10, 10, 50, 40), L"", 1, 1));
    ASSERT_NE(gif, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartAnimation(gif, path));
    // A round of frames: each is drawn once and kept.
    PlayFrames(gif, 6);
    ASSERT_EQ(gif->GetShownFrame(), 1);
    const COLORREF background = testutil::CaptureClient(hwnd()).ColorAt(100, 60);

    const uint64_t before = engine().GetBackgroundPixelsCopied();
    host_->Invalidate();
    UpdateWindow(hwnd());
    EXPECT_EQ(engine().GetBackgroundPixelsCopied() - before, uint64_t(120 * 80 - 40 * 30));
    const PixelBuffer drawn = testutil::CaptureClient(hwnd());
    EXPECT_EQ(drawn.ColorAt(30, 20), RGB(255, 0, 0));  // frame 1 outside its green block
    EXPECT_EQ(drawn.ColorAt(6, 8), background);

    gif->SetVisible(0);
    testutil::PumpPending();
    UpdateWindow(hwnd());
    const PixelBuffer hidden = testutil::CaptureClient(hwnd());
    for (POINT p : {POINT{10, 10}, POINT{30, 20}, POINT{49, 39}})
        EXPECT_EQ(hidden.ColorAt(p.x, p.y), background) << p.x << "," << p.y;
}

}  // namespace
