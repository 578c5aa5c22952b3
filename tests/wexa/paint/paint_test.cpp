// The window engine's painting: background, areas and controls from their
// cached looks, repaint requests, layered windows, background images and
// off-screen renders of one control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "MDialog.h"
#include "MPanel.h"
#include "MText.h"
#include "PaintObservers.h"
#include "SkinFiles.h"
#include "WexaTestControls.h"
#include "WindowTestHelpers.h"
#include "RectPrinter.h"
#include "paint_host.h"

using testutil::PixelBuffer;
using testutil::SolidControl;

namespace {

// A background pixel: alpha 0xFE and the colour premultiplied by it (each
// channel within one step of rounding).
::testing::AssertionResult IsBackground(UINT32 pixel, COLORREF c)
{
    auto within = [](UINT32 got, UINT32 channel) {
        int want = static_cast<int>(channel) * 0xFE / 255;
        return std::abs(static_cast<int>(got) - want) <= 1;
    };
    if ((pixel >> 24) == 0xFE && within((pixel >> 16) & 0xFF, GetRValue(c)) &&
        within((pixel >> 8) & 0xFF, GetGValue(c)) && within(pixel & 0xFF, GetBValue(c)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "pixel 0x" << pixel << " is not colour 0x" << c << " at alpha 0xFE";
}
// A one-colour blue picture of 8 x 8 behind the controls, drawn at its size.
void SetBluePictureBehind(WEXA::PaintManager& engine)
{
    std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
    ASSERT_TRUE(testutil::WriteSkinPng(folder, L"plain.png", 8, 8, [](Gdiplus::Graphics& g) {
        g.Clear(Gdiplus::Color(255, 0, 0, 255));
    }));
    ASSERT_EQ(engine.LoadBKImage(CString(L"plain.png")), 1);
    engine.SetBackMode(static_cast<WEXA::enumBackMode>(0), 0);
}
constexpr UINT32 Opaque(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(PaintTest, DefaultBackgroundEverywhere)
{
    Open(120, 80);
    PixelBuffer s = PaintNow();
    ASSERT_EQ(s.width, 120);
    ASSERT_EQ(s.height, 80);
    // 0xFCFCFC at alpha 0xFE on the off-screen surface (premultiplied there).
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 120; x += 7)
            ASSERT_TRUE(IsBackground(s.At(x, y), 0xFCFCFC)) << x << "," << y;
    EXPECT_TRUE(IsBackground(s.At(119, 79), 0xFCFCFC));
}

TEST_F(PaintTest, FrameColourRingsTheInnerColour)
{
    Open(60, 40);
    engine().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
    PixelBuffer s = PaintNow();
    EXPECT_TRUE(IsBackground(s.At(0, 0), RGB(200, 100, 50)));
    EXPECT_TRUE(IsBackground(s.At(59, 39), RGB(200, 100, 50)));
    EXPECT_TRUE(IsBackground(s.At(30, 0), RGB(200, 100, 50)));
    EXPECT_TRUE(IsBackground(s.At(1, 1), RGB(10, 20, 30)));
    EXPECT_TRUE(IsBackground(s.At(58, 38), RGB(10, 20, 30)));
}

// The plain background is written without drawing it whole through GDI+:
// every pixel must still be what the frame and inner fills give, on small
// windows and wide ones, whatever the colours.
TEST_F(PaintTest, PlainBackgroundIsExactlyTheFramedFill)
{
    struct Case
    {
        int w, h;
        COLORREF inner, frame;
    };
    const Case cases[] = {{3, 3, RGB(10, 20, 30), RGB(200, 100, 50)},
                          {2, 5, RGB(10, 20, 30), RGB(200, 100, 50)},
                          {257, 13, RGB(255, 255, 255), RGB(0, 0, 0)},
                          {120, 80, RGB(1, 128, 254), RGB(127, 3, 255)},
                          {1400, 788, 0xFCFCFC, 0xFCFCFC}};
    for (const Case& c : cases) {
        Open(c.w, c.h);
        engine().SetBackColor(c.inner, c.frame);
        PixelBuffer s = PaintNow();
        ASSERT_EQ(s.width, c.w);
        ASSERT_EQ(s.height, c.h);

        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = c.w;
        info.bmiHeader.biHeight = -c.h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* raw = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        {
            Gdiplus::Graphics g(dc);
            g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            Gdiplus::SolidBrush frame(
                Gdiplus::Color(0xFE, GetRValue(c.frame), GetGValue(c.frame), GetBValue(c.frame)));
            g.FillRectangle(&frame, 0, 0, c.w, c.h);
            Gdiplus::SolidBrush inner(
                Gdiplus::Color(0xFE, GetRValue(c.inner), GetGValue(c.inner), GetBValue(c.inner)));
            g.FillRectangle(&inner, 1, 1, c.w - 2, c.h - 2);
        }
        GdiFlush();
        const UINT32* want = static_cast<const UINT32*>(raw);
        int differing = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (s.At(x, y) != want[size_t(y) * c.w + x] && differing++ < 3)
                    ADD_FAILURE() << c.w << "x" << c.h << " at " << x << "," << y << std::hex
                                  << ": 0x" << s.At(x, y) << " instead of 0x"
                                  << want[size_t(y) * c.w + x];
        EXPECT_EQ(differing, 0) << c.w << "x" << c.h;
        SelectObject(dc, old);
        DeleteObject(dib);
        DeleteDC(dc);
        host_->DestroyWindow();
        delete host_;
        host_ = nullptr;
        testutil::PumpPending();
    }
}

TEST_F(PaintTest, AreasBeforeControlsEachFromItsCachedLook)
{
    Open(100, 60);
    // A red area over the whole window, a blue control on top of it.
    auto* area =
        static_cast<SolidControl*>(host_->CreateArea(L"CArea", 1, CRect(0, 0, 100, 60), L"", 1, 1));
    auto* control = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 3, CRect(20, 10, 50, 30), L"", 1, 1));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(control, nullptr);
    PixelBuffer s = PaintNow();
    EXPECT_EQ(s.At(5, 5), Opaque(testutil::kTestRed) & 0x00FFFFFF);  // GDI leaves alpha 0
    EXPECT_EQ(s.At(25, 15), Opaque(testutil::kTestBlue) & 0x00FFFFFF);
    EXPECT_EQ(area->renders, 1);
    EXPECT_EQ(control->renders, 1);

    // A repaint without a stale mark copies the cached looks again.
    host_->Invalidate();
    s = PaintNow();
    EXPECT_EQ(s.At(25, 15), Opaque(testutil::kTestBlue) & 0x00FFFFFF);
    EXPECT_EQ(area->renders, 1);
    EXPECT_EQ(control->renders, 1);
}

TEST_F(PaintTest, SurfaceIsKeptBetweenPaintsAndStartsFromTheBackgroundEachTime)
{
    Open(100, 60);
    auto* control = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 3, CRect(20, 10, 50, 30), L"", 1, 1));
    PixelBuffer s = PaintNow();
    const HBITMAP surface = engine().GetPaintSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(s.At(25, 15), Opaque(testutil::kTestBlue) & 0x00FFFFFF);

    // Hidden, the control leaves nothing behind on the reused surface.
    control->SetVisible(0);
    s = PaintNow();
    EXPECT_EQ(engine().GetPaintSurface(), surface);
    EXPECT_TRUE(IsBackground(s.At(25, 15), 0xFCFCFC));

    // New background colours and a background image are painted at once.
    engine().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
    host_->Invalidate();
    s = PaintNow();
    EXPECT_EQ(engine().GetPaintSurface(), surface);
    EXPECT_TRUE(IsBackground(s.At(0, 0), RGB(200, 100, 50)));
    EXPECT_TRUE(IsBackground(s.At(25, 15), RGB(10, 20, 30)));
    ASSERT_NO_FATAL_FAILURE(SetBluePictureBehind(engine()));
    host_->Invalidate();
    s = PaintNow();
    EXPECT_EQ(s.At(3, 3), 0xFF0000FFu);
    EXPECT_EQ(s.At(25, 15), 0u);

    // Another client size: a surface of that size, the background over all of it.
    SetWindowPos(hwnd(), nullptr, 0, 0, 140, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    engine().SetBackMode(static_cast<WEXA::enumBackMode>(5), 0);  // the image is not drawn
    control->SetVisible(1);
    host_->Invalidate();
    s = PaintNow();
    ASSERT_EQ(s.width, 140);
    ASSERT_EQ(s.height, 70);
    EXPECT_EQ(s.At(3, 3), 0u);
    EXPECT_EQ(s.At(139, 69), 0u);
    EXPECT_EQ(s.At(25, 15), Opaque(testutil::kTestBlue) & 0x00FFFFFF);

    host_->DestroyWindow();
    EXPECT_EQ(engine().GetPaintSurface(), nullptr);
}

TEST_F(PaintTest, RepaintRequestsUniteOverlappingLaterControls)
{
    Open(200, 120);
    auto* area = static_cast<SolidControl*>(
        host_->CreateArea(L"CArea", 4, CRect(0, 0, 200, 120), L"", 1, 1));
    auto* first = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 1, CRect(10, 10, 60, 60), L"", 1, 1));
    auto* second = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 2, CRect(40, 40, 120, 90), L"", 1, 1));
    auto* apart = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 3, CRect(150, 10, 190, 30), L"", 1, 1));
    PaintNow();
    auto stale = [](SolidControl* c) { return c->GetUpdate() == 0; };

    // From the first control with erase: itself and the later overlapping one.
    ValidateRect(hwnd(), nullptr);
    engine().OnControlUpdate(first->GetRect(), 1, first);
    EXPECT_TRUE(stale(first));
    EXPECT_TRUE(stale(second));
    EXPECT_FALSE(stale(apart));
    EXPECT_FALSE(stale(area));
    EXPECT_EQ(UpdateBox(), CRect(10, 10, 120, 90));
    PaintNow();

    // From the later control: nothing after it overlaps, the earlier one stays.
    ValidateRect(hwnd(), nullptr);
    engine().OnControlUpdate(second->GetRect(), 0, second);
    EXPECT_FALSE(stale(first));
    EXPECT_FALSE(stale(second));  // without erase its cached look is reused
    EXPECT_EQ(UpdateBox(), CRect(40, 40, 120, 90));

    // From the area: every overlapping visible control.
    PaintNow();
    engine().OnControlUpdate(CRect(0, 0, 70, 70), 1, area);
    EXPECT_TRUE(stale(first));
    EXPECT_TRUE(stale(second));
    EXPECT_FALSE(stale(apart));
    PaintNow();

    // A control in neither list refreshes exactly the requested rectangle.
    SolidControl child(host_, 9, CRect(150, 50, 170, 70), 1, RGB(1, 2, 3));
    ValidateRect(hwnd(), nullptr);
    engine().OnControlUpdate(CRect(150, 50, 170, 70), 1, &child);
    EXPECT_EQ(UpdateBox(), CRect(150, 50, 170, 70));
    EXPECT_FALSE(stale(apart));
}

// Two small controls changed far apart on either side of a large one (the
// settings a worker changes beside the keyboard picture): the paint draws
// the two and what lies under them, and neither draws nor copies the large
// one between them; the window shows what a paint of everything shows.
TEST_F(PaintTest, AnUpdateRegionOfRectanglesFarApartIsPaintedAsItsParts)
{
    Open(600, 300);
    auto* area = static_cast<SolidControl*>(
        host_->CreateArea(L"CArea", 4, CRect(0, 0, 600, 300), L"", 1, 1));
    auto* left = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 1, CRect(10, 10, 60, 60), L"", 1, 1));
    auto* middle = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 3, CRect(100, 20, 500, 280), L"", 1, 1));
    auto* right = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 2, CRect(540, 200, 590, 250), L"", 1, 1));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(right, nullptr);
    PaintNow();
    const int middleDraws = middle->draws, areaDraws = area->draws;
    left->color = testutil::kTestBlue;
    right->color = testutil::kTestRed;
    engine().OnControlUpdate(left->GetRect(), 1, left);
    engine().OnControlUpdate(right->GetRect(), 1, right);
    ASSERT_EQ(UpdateBox(), CRect(10, 10, 590, 250));
    const PixelBuffer parts = PaintNow();
    EXPECT_EQ(middle->draws, middleDraws);
    EXPECT_EQ(area->draws, areaDraws + 1);
    EXPECT_EQ(left->renders, 2);
    EXPECT_EQ(right->renders, 2);
    EXPECT_EQ(parts.At(30, 30), Opaque(testutil::kTestBlue) & 0x00FFFFFF);
    EXPECT_EQ(parts.At(560, 220), Opaque(testutil::kTestRed) & 0x00FFFFFF);
    host_->Invalidate();
    EXPECT_EQ(FirstDifference(parts, PaintNow()), "");
}

// How a paint's region is drawn: rectangles close together as one, those far
// apart each by itself (at most six), all as the region's bounding rectangle
// when the parts would cover most of it.
TEST_F(PaintTest, PaintPartsGatherCloseRectanglesAndKeepFarOnesApart)
{
    struct Case
    {
        const char* name;
        std::vector<CRect> rects;
        CRect bounds;
        std::vector<CRect> parts;
    };
    const CRect box(0, 0, 1400, 788);
    std::vector<CRect> many;
    for (int i = 0; i < 9; ++i) many.push_back(CRect(i * 150, i * 80, i * 150 + 20, i * 80 + 20));
    const Case cases[] = {
        {"one", {CRect(10, 10, 50, 50)}, CRect(10, 10, 50, 50), {CRect(10, 10, 50, 50)}},
        {"two far apart",
         {CRect(10, 130, 270, 166), CRect(1200, 600, 1240, 640)},
         CRect(10, 130, 1240, 640),
         {CRect(10, 130, 270, 166), CRect(1200, 600, 1240, 640)}},
        {"the bands of one rectangle beside another",
         {CRect(300, 100, 600, 140), CRect(300, 140, 620, 160), CRect(300, 160, 600, 400),
          CRect(1200, 700, 1260, 760)},
         CRect(300, 100, 1260, 760),
         {CRect(300, 100, 620, 400), CRect(1200, 700, 1260, 760)}},
        {"covering most of their bounds",
         {CRect(0, 0, 700, 788), CRect(720, 0, 1400, 788)},
         box,
         {box}},
        {"more than six", many, CRect(0, 0, 1220, 660), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRect> parts = WEXA::PaintManager::PaintParts(c.rects, c.bounds);
        if (c.parts.empty()) {
            const size_t most = WEXA::PaintManager::kMostPaintParts;
            EXPECT_LE(parts.size(), most);
            EXPECT_GT(parts.size(), 1u);
        } else {
            EXPECT_EQ(parts, c.parts);
        }
        // Every rectangle lies in a part, and every part in the bounds.
        for (const CRect& r : c.rects) {
            bool inside = false;
            for (const CRect& p : parts) {
                CRect both;
                inside = inside || (both.IntersectRect(&p, &r) && both == r);
            }
            EXPECT_TRUE(inside);
        }
        for (const CRect& p : parts) {
            CRect both;
            EXPECT_TRUE(both.IntersectRect(&p, &c.bounds) && both == p);
        }
    }
}

// See-through labels over a label that changes are made again whole, over
// what now lies under them: in a panel, areas over areas and controls over
// areas, each reaching past the changed one; and the panel's labels over a
// label of the window under the panel.
TEST_F(PaintTest, LabelsOverAChangedOneInAPanelAreMadeAgainWhole)
{
    const struct
    {
        const char* name;
        std::function<void(WEXA::MText* under, WEXA::MText* back)> change;
    } changes[] = {
        {"hidden", [](WEXA::MText* under, WEXA::MText*) { under->SetVisible(0); }},
        {"new text", [](WEXA::MText* under, WEXA::MText*) { under->SetTitle(L"Moved Wq"); }},
        {"under the panel", [](WEXA::MText*, WEXA::MText* back) { back->SetTitle(L"Gone"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        Open(240, 120);
        auto* back = dynamic_cast<WEXA::MText*>(
            host_->CreateArea(L"MText", 9, CRect(0, 24, 240, 110), L"Back Yg", 1, 1));
        ASSERT_NE(back, nullptr);
        back->SetFont(L"Arial", 28, Gdiplus::FontStyleBold);
        auto* panel = dynamic_cast<WEXA::MPanel*>(
            host_->CreateControl(L"MTabLayout", 1, CRect(0, 0, 240, 120), L"", 1, 1));
        ASSERT_NE(panel, nullptr);
        std::vector<WEXA::MText*> labels;
        auto label = [&](bool area, UINT id, CRect rect, const wchar_t* title) {
            auto* text = dynamic_cast<WEXA::MText*>(
                area ? panel->CreateArea(L"MText", id, rect, title, 1, 1)
                     : panel->CreateControl(L"MText", id, rect, title, 1, 1));
            if (text) text->SetFont(L"Arial", 20, Gdiplus::FontStyleBold);
            labels.push_back(text);
            return text;
        };
        WEXA::MText* under = label(true, 2, CRect(10, 10, 230, 34), L"Under Ag");
        label(true, 3, CRect(10, 22, 230, 80), L"Over Wy");
        WEXA::MText* last = label(false, 4, CRect(10, 50, 230, 90), L"Also Kj");
        for (WEXA::MText* text : labels) ASSERT_NE(text, nullptr);
        PaintNow();

        c.change(under, back);
        PaintNow();
        // The last label, drawn over the one below it but away from the
        // change, is not part of that one's look.
        last->SetVisible(0);
        const PixelBuffer shown = PaintNow();
        ASSERT_GT(shown.width, 0);

        // Every label made again over the whole window.
        for (WEXA::MText* text : labels) text->SetUpdate(0, 0);
        back->SetUpdate(0, 0);
        InvalidateRect(hwnd(), nullptr, FALSE);
        const PixelBuffer whole = PaintNow();
        EXPECT_EQ(FirstDifference(shown, whole), "");
        TearDown();
        SetUp();
    }
}

TEST_F(PaintTest, LayeredSurfaceIsOpaqueWhereGdiDrewAndClearElsewhere)
{
    std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
    ASSERT_TRUE(testutil::WriteSkinPng(folder, L"bk.png", 8, 8, [](Gdiplus::Graphics& g) {
        g.Clear(Gdiplus::Color(255, 0, 0, 255));
    }));
    Open(80, 50);
    ASSERT_EQ(engine().LoadBKImage(CString(L"bk.png")), 1);
    engine().SetBackMode(static_cast<WEXA::enumBackMode>(5), 0);  // draws no background at all
    engine().SetLayeredWindow(1);
    host_->CreateControl(L"CArea", 2, CRect(10, 10, 30, 20), L"", 1, 1);
    host_->Invalidate();
    PixelBuffer s = PaintNow();
    EXPECT_EQ(s.At(15, 15), Opaque(testutil::kTestGreen));
    EXPECT_EQ(s.At(29, 19), Opaque(testutil::kTestGreen));
    EXPECT_EQ(s.At(5, 5), 0u);
    EXPECT_EQ(s.At(30, 20), 0u);
    EXPECT_EQ(s.At(79, 49), 0u);
    EXPECT_TRUE(GetWindowLongW(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

    // A layered window always repaints the whole window, even for a small request.
    ValidateRect(hwnd(), nullptr);
    engine().InvalidateRect(CRect(1, 1, 3, 3), 0);
    EXPECT_EQ(UpdateBox(), CRect(0, 0, 80, 50));
}

TEST_F(PaintTest, BackgroundImageModes)
{
    std::wstring folder = testutil::UseTestSkinFolder(L"paint_test");
    // 12 x 12: a 4-pixel red border around a green centre.
    ASSERT_TRUE(testutil::WriteSkinPng(folder, L"frame.png", 12, 12, [](Gdiplus::Graphics& g) {
        g.Clear(Gdiplus::Color(255, 255, 0, 0));
        Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 255, 0));
        g.FillRectangle(&green, 4, 4, 4, 4);
    }));
    Open(60, 40);
    ASSERT_EQ(engine().LoadBKImage(CString(L"frame.png")), 1);
    EXPECT_EQ(engine().LoadBKImage(CString(L"nothing_here.png")), 0);
    ASSERT_EQ(engine().LoadBKImage(CString(L"frame.png")), 1);

    // Mode 0: once at its own size from the top-left corner; nothing else.
    engine().SetBackMode(static_cast<WEXA::enumBackMode>(0), 4);
    PixelBuffer s = PaintNow();
    EXPECT_EQ(s.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(s.At(6, 6), 0xFF00FF00u);
    EXPECT_EQ(s.At(30, 30), 0u);

    // Mode 1: nine-slice over the whole client area with corner 4.
    engine().SetBackMode(static_cast<WEXA::enumBackMode>(1), 4);
    host_->Invalidate();
    s = PaintNow();
    EXPECT_EQ(s.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(s.At(58, 38), 0xFFFF0000u);
    EXPECT_EQ(s.At(30, 20), 0xFF00FF00u);
}

// The process's committed memory outside its images (the heaps, mappings and
// DIB sections), in bytes.
double CommittedBytes()
{
    double bytes = 0;
    MEMORY_BASIC_INFORMATION info = {};
    const char* at = nullptr;
    while (VirtualQuery(at, &info, sizeof(info)) == sizeof(info)) {
        if (info.State == MEM_COMMIT && info.Type != MEM_IMAGE) bytes += double(info.RegionSize);
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return bytes;
}

// The plain background keeps no picture of the window's size: one is made
// while a picture is behind and let go with it (the window's memory grows and
// shrinks by about that much), and a partial repaint of the plain fill (ring
// and inner colour, at the edges and between) writes the same pixels as a
// whole one.
TEST_F(PaintTest, TheBackgroundKeepsAPictureOnlyWhileOneIsBehind)
{
    const int w = 1400, h = 788;
    const double picture = double(w) * h * 4;
    const COLORREF inner = RGB(10, 20, 30), frame = RGB(200, 100, 50);
    Open(w, h);
    engine().SetBackColor(inner, frame);
    PixelBuffer s = PaintNow();
    EXPECT_TRUE(IsBackground(s.At(0, 0), frame));
    EXPECT_TRUE(IsBackground(s.At(30, 20), inner));
    const double plain = CommittedBytes();

    ASSERT_NO_FATAL_FAILURE(SetBluePictureBehind(engine()));
    host_->Invalidate();
    s = PaintNow();
    EXPECT_EQ(s.At(3, 3), 0xFF0000FFu);
    const double behind = CommittedBytes();
    EXPECT_GT(behind, plain + picture * 3 / 4) << "the picture behind is kept once";

    // The picture goes (a load that fails leaves none): so does the kept copy.
    EXPECT_EQ(engine().LoadBKImage(CString(L"nothing_here.png")), 0);
    const CRect parts[] = {
        {0, 0, w, 2}, {w - 5, 10, w, 20}, {0, h - 15, 1, h}, {2, 30, 7, 33}, {0, h - 1, 9, h}};
    for (const CRect& r : parts) engine().InvalidateRect(r, 0);
    s = PixelBuffer();  // one copy of the window's pixels held here, as before
    const PixelBuffer partial = PaintNow();
    EXPECT_LT(CommittedBytes(), behind - picture * 3 / 4) << "the kept picture is let go";
    host_->Invalidate();
    const PixelBuffer whole = PaintNow();
    EXPECT_TRUE(IsBackground(whole.At(0, 0), frame));
    EXPECT_TRUE(IsBackground(whole.At(w - 1, h - 1), frame));
    EXPECT_TRUE(IsBackground(whole.At(w - 1, 15), frame));
    EXPECT_TRUE(IsBackground(whole.At(1, 1), inner));
    EXPECT_TRUE(IsBackground(whole.At(w - 2, h - 2), inner));
    for (const CRect& r : parts)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ASSERT_EQ(partial.At(x, y), whole.At(x, y)) << x << "," << y;
}

TEST_F(PaintTest, MinimisedWindowValidatesItsUpdateRegion)
{
    // Wine gives a minimised window no client area and so no WM_PAINT; the
    // minimised state is therefore set on the style of a window that keeps
    // its client area, which is what the handler tests.
    Open(200, 100);
    SetWindowLongW(hwnd(), GWL_STYLE, GetWindowLongW(hwnd(), GWL_STYLE) | WS_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd()));

    // One paint, sent at once, leaves nothing to paint behind it.
    InvalidateRect(hwnd(), nullptr, FALSE);
    int before = host_->paints;
    UpdateWindow(hwnd());
    EXPECT_EQ(host_->paints - before, 1);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(hwnd(), &r, FALSE));

    // Through the queue: every WM_PAINT validates the window, so the queue runs
    // dry instead of handing out WM_PAINT again and again. (The display may
    // expose the window once more meanwhile; that paint is validated too.)
    InvalidateRect(hwnd(), nullptr, FALSE);
    MSG msg;
    int dispatched = 0, paints = 0;
    while (dispatched < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++dispatched;
        bool paint = msg.message == WM_PAINT && msg.hwnd == hwnd();
        DispatchMessageW(&msg);
        if (!paint) continue;
        ++paints;
        if (GetUpdateRect(hwnd(), &r, FALSE)) {
            ADD_FAILURE() << "paint " << paints << " left the window invalid";
            break;
        }
    }
    EXPECT_LT(dispatched, 200);
    EXPECT_GE(paints, 1);
    SetWindowLongW(hwnd(), GWL_STYLE, GetWindowLongW(hwnd(), GWL_STYLE) & ~WS_MINIMIZE);
}

TEST_F(PaintTest, GenerateBitmapRendersOneControl)
{
    Open(100, 60);
    auto* control = static_cast<SolidControl*>(
        host_->CreateControl(L"CArea", 3, CRect(20, 10, 50, 30), L"", 1, 1));
    HBITMAP bmp = engine().GenerateBitmap(control, control->GetRect(), 0);
    ASSERT_NE(bmp, nullptr);
    BITMAP info;
    GetObjectW(bmp, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    const UINT32* px = static_cast<const UINT32*>(info.bmBits);
    EXPECT_EQ(px[0] & 0x00FFFFFF, Opaque(testutil::kTestBlue) & 0x00FFFFFF);
    DeleteObject(bmp);

    // A tint with an alpha byte is laid over the whole picture.
    bmp = engine().GenerateBitmap(control, control->GetRect(), 0xFF00FF00);
    GetObjectW(bmp, sizeof(info), &info);
    px = static_cast<const UINT32*>(info.bmBits);
    EXPECT_EQ(px[5] & 0x00FFFFFF, 0x0000FF00u);
    DeleteObject(bmp);

    // The drag image: a part of the control, relative to its corner.
    bmp = engine().GetDropBitmap(control, CRect(0, 0, 10, 5), 0);
    GetObjectW(bmp, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 5);
    px = static_cast<const UINT32*>(info.bmBits);
    EXPECT_EQ(px[0] & 0x00FFFFFF, Opaque(testutil::kTestBlue) & 0x00FFFFFF);
    DeleteObject(bmp);
    EXPECT_EQ(engine().GenerateBitmap(nullptr, CRect(0, 0, 5, 5), 0), nullptr);
}

}  // namespace
