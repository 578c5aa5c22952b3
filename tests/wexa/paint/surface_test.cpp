// The paint surface covers only what the recent paints needed: a paint of
// any part of the window shows what a paint of the whole window shows there,
// and a surface left larger than the paints need gives way to a smaller one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifWriter.h"
#include "MPicture.h"
#include "NimbrelEffect.h"
#include "RectPrinter.h"
#include "SkinFiles.h"
#include "WexaTestControls.h"
#include "WindowTestHelpers.h"
#include "paint_host.h"

using testutil::PixelBuffer;

namespace {

// A 260 x 170 opaque picture, yellow at the top left to blue at the bottom
// right: every pixel differs from its neighbours, so an offset shows.
bool WriteGradient(const std::wstring& folder, const wchar_t* name)
{
    return testutil::WriteSkinPng(folder, name, 260, 170, [](Gdiplus::Graphics& g) {
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(260, 170),
                                           Gdiplus::Color(255, 250, 240, 10),
                                           Gdiplus::Color(255, 10, 90, 200));
        g.FillRectangle(&brush, 0, 0, 260, 170);
    });
}

CRect SurfaceSize(WEXA::PaintManager& engine)
{
    BITMAP b = {};
    HBITMAP surface = engine.GetPaintSurface();
    if (!surface || !GetObjectW(surface, sizeof(b), &b)) return CRect();
    return CRect(0, 0, b.bmWidth, std::abs(b.bmHeight));
}

class SurfaceTest : public PaintTest
{
protected:
    // A window of varied controls: a solid area, text, a see-through
    // picture drawn by GDI+, an animation drawn straight into the surface
    // (the opaque layer once its frames are kept) with an area over its
    // edge, and text across the animation.
    void OpenVaried(bool pictureBehind)
    {
        const std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
        ASSERT_TRUE(testutil::WriteSkinPng(folder, L"glass.png", 50, 40, [](Gdiplus::Graphics& g) {
            Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(50, 40),
                                               Gdiplus::Color(40, 255, 0, 0),
                                               Gdiplus::Color(220, 0, 0, 255));
            g.FillEllipse(&brush, 0, 0, 50, 40);
        }));
        ASSERT_TRUE(WriteGradient(folder, L"behind.png"));
        const int w = 40, h = 30;
        std::vector<unsigned char> block(w * h, 1);
        for (int y = 5; y < 20; ++y)
            for (int x = 8; x < 30; ++x) block[y * w + x] = 2;
        const std::wstring gifPath = folder + L"surface.gif";
        ASSERT_TRUE(testutil::WriteGif(gifPath, w, h, {{0, 10, {}}, {0, 10, block}}));

        Open(260, 170);
        if (pictureBehind) {
            ASSERT_EQ(engine().LoadBKImage(CString(L"behind.png")), 1);
            engine().SetBackMode(static_cast<WEXA::enumBackMode>(0), 0);
        } else {
            engine().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
        }
        host_->CreateControl(L"CArea", 1, CRect(8, 8, 58, 38), L"", 1, 1);
        host_->CreateControl(L"MText", 2, CRect(64, 6, 250, 40), L"Surface Ag", 1, 1);
        auto* picture = dynamic_cast<WEXA::MPicture*>(
            host_->CreateControl(L"MPicture", 3, CRect(20, 50, 110, 120), L"", 1, 1));
        ASSERT_NE(picture, nullptr);
        picture->SetImage(L"glass.png", 1);
        picture->SetShowMode(WEXA::SHOW_MODE_STRETCH, 0);
        gif_ = static_cast<WEXA::CGifPicture*>(
            host_->CreateControl(L"CGifPicture", 4, CRect(140, 60, 180, 90), L"", 1, 1));
        ASSERT_NE(gif_, nullptr);
        host_->CreateControl(L"CArea", 7, CRect(170, 80, 200, 100), L"", 1, 1);
        host_->CreateControl(L"MText", 6, CRect(120, 70, 250, 96), L"over", 1, 1);
        ASSERT_NO_FATAL_FAILURE(StartAnimation(gif_, gifPath));
        // A round of frames: each is drawn once and kept, and the animation
        // then covers its part of the later paints (frame 1 now).
        PlayFrames(gif_, 3);
        ASSERT_EQ(gif_->GetShownFrame(), 1);
    }

    WEXA::CGifPicture* gif_ = nullptr;
};

// Each control's rectangle, and rectangles across the controls' edges,
// painted alone: the window shows what a paint of the whole window shows,
// with a background picture behind and with the plain fill, while the
// surface is reused, grown and made smaller on the way.
TEST_F(SurfaceTest, APaintOfAnyPartShowsWhatAWholePaintShows)
{
    for (bool pictureBehind : {false, true}) {
        SCOPED_TRACE(pictureBehind ? "picture behind" : "plain fill");
        ASSERT_NO_FATAL_FAILURE(OpenVaried(pictureBehind));
        host_->Invalidate();
        const PixelBuffer composedWhole = PaintNow();
        ASSERT_EQ(composedWhole.width, 260);
        const PixelBuffer whole = testutil::CaptureClient(hwnd());
        ASSERT_EQ(SurfaceSize(engine()), CRect(0, 0, 260, 170));

        const CRect parts[] = {
            {8, 8, 58, 38},      {64, 6, 250, 40},   {20, 50, 110, 120},  {140, 60, 180, 90},
            {170, 80, 200, 100}, {120, 70, 250, 96}, {0, 0, 1, 170},      {259, 0, 260, 170},
            {0, 169, 260, 170},  {50, 30, 70, 60},   {100, 20, 150, 75},  {150, 75, 175, 95},
            {139, 59, 141, 91},  {179, 62, 185, 64}, {30, 100, 240, 150}, {3, 3, 9, 9},
        };
        int smaller = 0;
        // Three rounds: the later ones start on a surface made smaller by the
        // animation's paints alone (and grown again where a part lies outside).
        for (int round = 0; round < 3; ++round) {
            for (unsigned i = 0; round > 0 && i < 2 * WEXA::PaintManager::kSurfaceLookPaints; ++i) {
                InvalidateRect(hwnd(), &parts[3], FALSE);
                UpdateWindow(hwnd());
            }
            for (const CRect& part : parts) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << ", part " << part.left << "," << part.top
                             << " " << part.Width() << "x" << part.Height());
                ASSERT_TRUE(InvalidateRect(hwnd(), &part, FALSE));
                const PixelBuffer composed = PaintNow();
                ASSERT_FALSE(composed.pixels.empty()) << "no paint";
                EXPECT_EQ(FirstDifference(testutil::CaptureClient(hwnd()), whole), "");
                EXPECT_EQ(FirstDifference(composed, composedWhole), "");
                const CRect covered = engine().GetPaintSurfaceRect();
                if (!engine().GetPaintSurface()) {
                    ++smaller;  // it gave way after this paint
                    continue;
                }
                CRect both;
                EXPECT_TRUE(both.IntersectRect(&covered, &part) && both == part);
                EXPECT_EQ(SurfaceSize(engine()), CRect(0, 0, covered.Width(), covered.Height()));
                if (covered.Width() * covered.Height() < 260 * 170) ++smaller;
            }
        }
        EXPECT_GT(smaller, 0) << "the surface never became smaller than the window";
        // The animation moves on, painted where its frame changed.
        PlayFrames(gif_, 1);
        const PixelBuffer moved = testutil::CaptureClient(hwnd());
        host_->Invalidate();
        UpdateWindow(hwnd());
        EXPECT_EQ(FirstDifference(moved, testutil::CaptureClient(hwnd())), "");
        TearDown();
        SetUp();
    }
}

// After small paints only, the surface gives way to one over what they
// needed; a full paint makes it whole again, and another client size gets
// a surface of its own that paints right, whole or in part.
TEST_F(SurfaceTest, SmallPaintsShrinkTheSurfaceAndFullPaintsAndResizesStayRight)
{
    ASSERT_NO_FATAL_FAILURE(OpenVaried(false));
    engine().SetTickClock(TestClock);
    host_->Invalidate();
    const PixelBuffer whole = PaintNow();
    ASSERT_EQ(SurfaceSize(engine()), CRect(0, 0, 260, 170));

    const CRect small(142, 62, 178, 88);
    for (unsigned i = 0; i < 2 * WEXA::PaintManager::kSurfaceLookPaints; ++i) {
        InvalidateRect(hwnd(), &small, FALSE);
        UpdateWindow(hwnd());
    }
    EXPECT_EQ(engine().GetPaintSurfaceRect(), small);
    EXPECT_EQ(SurfaceSize(engine()), CRect(0, 0, small.Width(), small.Height()));
    EXPECT_EQ(FirstDifference(testutil::CaptureClient(hwnd()), PixelBuffer(whole)), "");

    // Two places in turn: one surface over both, made once.
    const CRect other(10, 10, 30, 30);
    HBITMAP both = nullptr;
    for (int i = 0; i < 6; ++i) {
        InvalidateRect(hwnd(), i % 2 ? &other : &small, FALSE);
        UpdateWindow(hwnd());
        if (i == 1) both = engine().GetPaintSurface();
    }
    EXPECT_EQ(engine().GetPaintSurface(), both);
    EXPECT_EQ(engine().GetPaintSurfaceRect(), CRect(10, 10, 178, 88));

    // Paints far apart: a while is over at the second one after a second,
    // and the surface goes at once when its paints needed much less.
    for (int i = 0; i < 3; ++i) {
        s_clock += WEXA::PaintManager::kSurfaceLookMs;
        InvalidateRect(hwnd(), &other, FALSE);
        UpdateWindow(hwnd());
    }
    EXPECT_EQ(engine().GetPaintSurface(), nullptr);
    InvalidateRect(hwnd(), &other, FALSE);
    UpdateWindow(hwnd());
    EXPECT_EQ(engine().GetPaintSurfaceRect(), other);

    host_->Invalidate();
    EXPECT_EQ(FirstDifference(PaintNow(), whole), "");
    EXPECT_EQ(SurfaceSize(engine()), CRect(0, 0, 260, 170));

    SetWindowPos(hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    host_->Invalidate();
    const PixelBuffer resized = PaintNow();
    ASSERT_EQ(resized.width, 300);
    ASSERT_EQ(SurfaceSize(engine()), CRect(0, 0, 300, 200));
    const PixelBuffer shown = testutil::CaptureClient(hwnd());
    // The right edge moved: the old edge is inner colour now, the new one frame.
    EXPECT_NE(shown.At(259, 100), shown.At(299, 100));
    for (int i = 0; i < 2 * int(WEXA::PaintManager::kSurfaceLookPaints); ++i) {
        const CRect part(250 + i % 40, 90, 300, 110 + i % 7);
        InvalidateRect(hwnd(), &part, FALSE);
        UpdateWindow(hwnd());
    }
    EXPECT_LT(engine().GetPaintSurfaceRect().Width(), 300);
    EXPECT_EQ(FirstDifference(testutil::CaptureClient(hwnd()), shown), "");
}

// The effect panel and the matrix screen keep a look made over the pixels
// under them. Made stale (as a neighbour's repaint in their panel leaves
// them) and then painted only where a small rectangle crosses their edge, on
// a surface holding only that rectangle, the look is made over a part of
// what lies under them: it must not be kept for the paints that follow.
TEST_F(SurfaceTest, ALookMadeOverAPartOfWhatLiesUnderIsNotKept)
{
    for (const wchar_t* kind : {L"MatrixScreen", L"NimbrelEffect"}) {
        SCOPED_TRACE(testing::Message() << CString(kind).GetString());
        const std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
        ASSERT_TRUE(WriteGradient(folder, L"under.png"));
        Open(260, 170);
        ASSERT_EQ(engine().LoadBKImage(CString(L"under.png")), 1);
        engine().SetBackMode(static_cast<WEXA::enumBackMode>(0), 0);
        const CRect place(60, 30, 200, 140);
        WEXA::MControl* panel = host_->CreateControl(kind, 5, place, L"", 1, 1);
        ASSERT_NE(panel, nullptr);
        // The panel's keys over what lies under it (not the effect on black).
        if (auto* effect = dynamic_cast<WEXA::NimbrelEffect*>(panel)) effect->SetNimbrelMode(1);
        host_->Invalidate();
        PaintNow();
        const PixelBuffer whole = testutil::CaptureClient(hwnd());

        // Small paints across the left edge until the surface holds only them.
        const CRect edge(50, 60, 70, 80);
        for (unsigned i = 0; i < 2 * WEXA::PaintManager::kSurfaceLookPaints; ++i) {
            InvalidateRect(hwnd(), &edge, FALSE);
            UpdateWindow(hwnd());
        }
        ASSERT_EQ(engine().GetPaintSurfaceRect(), edge);
        panel->SetUpdate(0, 0);
        InvalidateRect(hwnd(), &edge, FALSE);
        UpdateWindow(hwnd());
        EXPECT_EQ(FirstDifference(testutil::CaptureClient(hwnd()), whole), "");

        // The paints that follow, of another part and of the whole panel,
        // show what the whole paint showed.
        const CRect other(150, 100, 190, 130);
        for (const CRect& part : {other, place}) {
            InvalidateRect(hwnd(), &part, FALSE);
            UpdateWindow(hwnd());
            EXPECT_EQ(FirstDifference(testutil::CaptureClient(hwnd()), whole), "")
                << part.left << "," << part.top;
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
