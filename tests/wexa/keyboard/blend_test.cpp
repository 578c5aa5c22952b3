// The premultiplied blend the device cards' picture goes through: what
// AlphaBlend gives, over every backdrop and every kind of picture, with the
// wide vector rows and without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DirectPixels.h"
#include "MRender.h"
#include "RunPicture.h"

namespace kbtest {
namespace blendrows {

// The blend's rows, with the 256-bit instructions (where the processor has
// them) and with the 128-bit ones alone.
class BlendPremultiplied : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const bool wide = WEXA::paint::AllowWideVectorRows(GetParam());
        if (GetParam() && !wide) RecordProperty("wide", "this processor has none");
    }
    void TearDown() override { WEXA::paint::AllowWideVectorRows(true); }
};

INSTANTIATE_TEST_SUITE_P(Rows, BlendPremultiplied, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Wide" : "Narrow");
                         });

// A 32-bit picture (rows top-down or bottom-up) selected into a memory DC of
// its own; both let go when it goes.
class Section
{
public:
    Section(int w, int h, bool topDown = true)
    {
        void** at = reinterpret_cast<void**>(&bits);
        bitmap_ = topDown ? WEXA::MRender::CreateTopDownARGB32Bitmap(nullptr, w, h, at)
                          : WEXA::MRender::CreateARGB32Bitmap(nullptr, w, h, at);
        dc = ::CreateCompatibleDC(nullptr);
        old_ = ::SelectObject(dc, bitmap_);
    }
    ~Section()
    {
        ::SelectObject(dc, old_);
        ::DeleteDC(dc);
        ::DeleteObject(bitmap_);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    UINT32* bits = nullptr;
    HDC dc = nullptr;

private:
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The cards' picture is blended straight into the window's picture: every
// pixel must come out as AlphaBlend gives it, over every backdrop value and
// every valid premultiplied source, whichever way the picture's rows run and
// whatever the DC does (a clip region or an origin goes through AlphaBlend).
TEST_P(BlendPremultiplied, GivesWhatAlphaBlendGivesOnEveryKindOfPicture)
{
    const int W = 256, H = 256;
    Section picture(W, H);
    UINT32* source = picture.bits;
    HDC sourceDC = picture.dc;
    struct Kind
    {
        const char* name;
        bool topDown;
        std::function<void(HDC)> prepare;
    } kinds[] = {
        {"top-down", true, [](HDC) {}},
        {"bottom-up", false, [](HDC) {}},
        {"clipped", true,
         [](HDC dc) {
             HRGN r = ::CreateRectRgn(20, 0, 200, 256);
             ::SelectClipRgn(dc, r);
             ::DeleteObject(r);
         }},
        {"moved origin", false, [](HDC dc) { ::SetViewportOrgEx(dc, 3, -5, nullptr); }},
    };
    for (const Kind& kind : kinds) {
        Section a(W + 8, H + 8, kind.topDown), b(W + 8, H + 8, kind.topDown);
        UINT32 *mine = a.bits, *theirs = b.bits;
        HDC dcA = a.dc, dcB = b.dc;
        kind.prepare(dcA);
        kind.prepare(dcB);
        size_t differ = 0;
        for (int alpha = 0; alpha < 256; alpha += (alpha < 8 || alpha > 247) ? 1 : 7) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const UINT32 c = static_cast<UINT32>(x * alpha / 255);
                    source[y * W + x] = static_cast<UINT32>(alpha) << 24 | c << 16 | (c / 2) << 8 |
                                        static_cast<UINT32>(alpha - c);
                }
            for (int i = 0; i < (W + 8) * (H + 8); ++i)
                mine[i] = theirs[i] = 0x01010101u * static_cast<UINT32>(i / (W + 8) & 0xFF) ^
                                      static_cast<UINT32>(i * 2654435761u & 0x00FF0000u);
            ::GdiFlush();
            WEXA::paint::BlendPremultiplied(dcA, 4, 5, W, H, source, sourceDC);
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::AlphaBlend(dcB, 4, 5, W, H, sourceDC, 0, 0, W, H, blend);
            ::GdiFlush();
            for (int i = 0; i < (W + 8) * (H + 8); ++i) differ += mine[i] != theirs[i];
        }
        EXPECT_EQ(differ, 0u) << kind.name;
    }
}

// The same with pixels of every alpha side by side, pictures of widths that
// leave a few pixels over, and pictures that reach past the target's edges.
TEST_P(BlendPremultiplied, MixedPixelsOfAnyWidthMatchAlphaBlendUpToTheEdges)
{
    const int T = 64;
    struct Case
    {
        int x, y, w, h;
    } cases[] = {{0, 0, 1, 1},   {3, 2, 5, 7},    {1, 1, 7, 3},     {2, 0, 9, 64},
                 {-3, 4, 13, 5}, {60, 60, 11, 9}, {-5, -6, 75, 77}, {0, 0, 64, 64}};
    Section a(T, T), b(T, T);
    UINT32 *mine = a.bits, *theirs = b.bits;
    HDC dcA = a.dc, dcB = b.dc;
    UINT32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const Case& c : cases) {
        Section picture(c.w, c.h);
        UINT32* source = picture.bits;
        HDC sourceDC = picture.dc;
        for (int i = 0; i < c.w * c.h; ++i) {
            // Clear, opaque and see-through pixels mixed; a few are not truly
            // premultiplied (colour above alpha), whose sums pass a byte.
            const UINT32 pick = next() >> 24;
            const UINT32 alpha = pick < 40 ? 0 : pick < 80 ? 255 : (next() >> 24);
            UINT32 p = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                p |= ((next() >> 24) * alpha / 255) << shift;
            if (pick >= 240) p = (alpha << 24) | (next() >> 8);
            source[i] = p;
        }
        for (int i = 0; i < T * T; ++i) mine[i] = theirs[i] = next();
        ::GdiFlush();
        WEXA::paint::BlendPremultiplied(dcA, c.x, c.y, c.w, c.h, source, sourceDC);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dcB, c.x, c.y, c.w, c.h, sourceDC, 0, 0, c.w, c.h, blend);
        ::GdiFlush();
        size_t differ = 0;
        for (int i = 0; i < T * T; ++i) differ += mine[i] != theirs[i];
        EXPECT_EQ(differ, 0u) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Blended within a rectangle (the paint's clip), the picture gives inside it
// exactly the pixels of the whole blend and leaves every pixel outside it as
// it was: straight into the picture, and through AlphaBlend (a DC with a
// clip region of its own).
TEST_P(BlendPremultiplied, WithinARectangleOnlyItsPixelsChange)
{
    const int T = 64;
    const int x = -5, y = -6, w = 75, h = 77;  // the picture covers the target and more
    const RECT withins[] = {{10, 12, 40, 52}, {0, 0, 64, 64},   {60, 58, 90, 99},
                            {-9, 3, 2, 61},   {70, 70, 80, 80}, {20, 20, 20, 30}};
    UINT32 seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    Section picture(w, h);
    UINT32* source = picture.bits;
    HDC sourceDC = picture.dc;
    for (int i = 0; i < w * h; ++i) {
        const UINT32 alpha = (next() >> 24) < 60 ? 0 : (next() >> 24);
        UINT32 p = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) p |= ((next() >> 24) * alpha / 255) << shift;
        source[i] = p;
    }
    for (bool throughAlphaBlend : {false, true}) {
        for (const RECT& within : withins) {
            SCOPED_TRACE(testing::Message()
                         << (throughAlphaBlend ? "AlphaBlend " : "straight ") << within.left << ","
                         << within.top << " to " << within.right << "," << within.bottom);
            Section a(T, T), b(T, T);
            UINT32 *mine = a.bits, *whole = b.bits;
            HDC dcA = a.dc, dcB = b.dc;
            if (throughAlphaBlend) {
                HRGN all = ::CreateRectRgn(0, 0, T, T);
                ::SelectClipRgn(dcA, all);
                ::DeleteObject(all);
            }
            std::vector<UINT32> before(size_t(T) * T);
            for (UINT32& p : before) p = next();
            std::copy(before.begin(), before.end(), mine);
            std::copy(before.begin(), before.end(), whole);
            ::GdiFlush();
            WEXA::paint::BlendPremultiplied(dcA, x, y, w, h, source, sourceDC, &within);
            WEXA::paint::BlendPremultiplied(dcB, x, y, w, h, source, sourceDC);
            ::GdiFlush();
            size_t wrongInside = 0, changedOutside = 0;
            for (int row = 0; row < T; ++row)
                for (int column = 0; column < T; ++column) {
                    const size_t i = size_t(row) * T + column;
                    const bool inside = column >= within.left && column < within.right &&
                                        row >= within.top && row < within.bottom;
                    if (inside)
                        wrongInside += mine[i] != whole[i];
                    else
                        changedOutside += mine[i] != before[i];
                }
            EXPECT_EQ(wrongInside, 0u);
            EXPECT_EQ(changedOutside, 0u);
        }
    }
}

// The cards' picture kept as runs (a pale fill, clear corners, a few
// pictures and texts on it) keeps every pixel, costs far less than its
// pixels, and blends exactly as the whole picture does: straight and through
// AlphaBlend, whole and within a rectangle, over the target's edges.
TEST_P(BlendPremultiplied, APictureKeptAsRunsBlendsAsItsPixelsDo)
{
    const int T = 160, w = 150, h = 90;
    UINT32 seed = 4242;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    Section picture(w, h);
    UINT32* source = picture.bits;
    HDC sourceDC = picture.dc;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            UINT32 p = 0xC8C8C8C8u;                                     // the fill
            if (column < 3 || column >= w - 3 || row < 2) p = 0;        // clear edges
            if (row == 2 || column == 3) p = 0x64646464u;               // a border
            if (row >= 40 && row < 60 && column >= 20 && column < 100)  // a picture
                p = 0xFF000000u | (next() >> 8);
            if (row >= 70 && row < 80 && (column * 7 + row) % 11 < 3)  // a text
                p = 0x80404040u;
            if (row >= 82 && column >= 30 && column < 110) p = 0xFF102030u;  // opaque, > 64
            if (row == 85 && column > 100 && column < 115) p = (next() >> 24) * 0x01010101u;
            source[row * w + column] = p;
        }
    WEXA::paint::RunPicture runs;
    runs.Assign(source, w, h);
    size_t wrongPixels = 0;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            wrongPixels += runs.Pixel(column, row) != source[row * w + column];
    EXPECT_EQ(wrongPixels, 0u);
    EXPECT_EQ(runs.Pixel(-1, 0), 0u);
    EXPECT_EQ(runs.Pixel(w, h - 1), 0u);
    EXPECT_LT(runs.Bytes(), size_t(w) * h * 4 / 2);

    struct Case
    {
        int x, y;
        bool within;
        RECT rect;
    } cases[] = {{5, 7, false, {}},
                 {-20, -9, false, {}},
                 {30, 100, false, {}},
                 {5, 7, true, {40, 20, 90, 70}},
                 {-20, -9, true, {0, 0, 64, 64}},
                 {5, 7, true, {150, 90, 170, 110}},
                 {5, 7, true, {0, 80, 160, 84}}};
    for (bool throughAlphaBlend : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (throughAlphaBlend ? "AlphaBlend " : "straight ")
                                            << c.x << "," << c.y << (c.within ? " within" : ""));
            Section a(T, T), b(T, T);
            UINT32 *mine = a.bits, *whole = b.bits;
            if (throughAlphaBlend)
                for (HDC dc : {a.dc, b.dc}) {
                    HRGN all = ::CreateRectRgn(0, 0, T, T);
                    ::SelectClipRgn(dc, all);
                    ::DeleteObject(all);
                }
            for (int i = 0; i < T * T; ++i) mine[i] = whole[i] = next();
            ::GdiFlush();
            const RECT* within = c.within ? &c.rect : nullptr;
            runs.Blend(a.dc, c.x, c.y, within);
            WEXA::paint::BlendPremultiplied(b.dc, c.x, c.y, w, h, source, sourceDC, within);
            ::GdiFlush();
            size_t differ = 0;
            for (int i = 0; i < T * T; ++i) differ += mine[i] != whole[i];
            EXPECT_EQ(differ, 0u);
        }
    }
    // Through a memory DC of the caller's, which is left holding what it held.
    Section a(T, T), b(T, T);
    HRGN all = ::CreateRectRgn(0, 0, T, T);
    ::SelectClipRgn(a.dc, all);
    ::SelectClipRgn(b.dc, all);
    ::DeleteObject(all);
    HDC through = ::CreateCompatibleDC(a.dc);
    const HGDIOBJ held = ::GetCurrentObject(through, OBJ_BITMAP);
    runs.Blend(a.dc, 2, 3, nullptr, through);
    WEXA::paint::BlendPremultiplied(b.dc, 2, 3, w, h, source, sourceDC);
    ::GdiFlush();
    EXPECT_TRUE(std::equal(a.bits, a.bits + T * T, b.bits));
    EXPECT_EQ(::GetCurrentObject(through, OBJ_BITMAP), held);
    ::DeleteDC(through);
}

}  // namespace blendrows
}  // namespace kbtest
