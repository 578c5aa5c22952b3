// The panel over a keyboard picture that carries the key caps, their legends
// and the light strips: a dark key or strip light leaves the picture as it is
// (no second legend, no outline, no black dot), a lit one tints its place
// without drawing a legend of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EffectFixture.h"
#include "GifWriter.h"
#include "WindowTestHelpers.h"

namespace effecttest {

class PictureTest : public EffectTest
{
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        panel->SetKeyboardImage(L"keyboard\\kestrova_k87.png");
        ASSERT_NE(panel->m_keyboardImage, nullptr);
        for (int c = 0; c < 8; ++c) AddKey(static_cast<UINT32>(4 + c), c + 1, 1, L"Key");
        // Strip lights, 6 x 6, on the picture's top edge.
        for (int i = 0; i < 8; ++i)
            panel->AddKeyItem(L"", 310 + i, CRect(1 + 36 * i, 2, 7 + 36 * i, 8), i, 0);
        panel->m_clrText = Gdiplus::Color(0xFFFFFFFF);
        panel->SetWidthAndHeight(882, 310);
        panel->SetNimbrelMode(1);
        panel->SetControlRect(CRect(0, 0, 1000, 400));
    }
    testutil::PixelBuffer Draw()
    {
        testutil::MemoryCanvas canvas(1000, 400);
        canvas.Fill(0xFF1B1E24);
        HDC dc = canvas.dc();
        panel->m_bUpdate = 0;
        panel->DrawControl(dc, CRect(0, 0, 1000, 400));
        return canvas.Read();
    }
    void SetAll(COLORREF colour)
    {
        for (WEXA::KEYITEM_INFO* item : panel->m_keyItems) item->color = colour;
    }
    RECT Place(int index)
    {
        RECT r = panel->m_keyItems[size_t(index)]->rect;
        const POINT offset = panel->GetPictureOffset();
        OffsetRect(&r, offset.x, offset.y);
        return r;
    }
};

namespace {

int Level(uint32_t p, int shift)
{
    return int((p >> shift) & 0xFF);
}

}  // namespace

int Differing(const testutil::PixelBuffer& a, const testutil::PixelBuffer& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return differing;
}

// In every mode, the music layers (2) too: these are drawn on black to be
// sampled, but the user sees the keyboard, not a black panel.
TEST_F(PictureTest, DarkKeysAndLightsLeaveThePictureAsItIs)
{
    std::vector<testutil::PixelBuffer> pictures;
    // Keys and lights off, and with the faint remnant a music layer leaves on
    // a key or light it does not reach.
    for (COLORREF off : {RGB(0, 0, 0), RGB(20, 20, 20)})
        for (int mode : {1, 2}) {
            SCOPED_TRACE(mode);
            SCOPED_TRACE(off);
            panel->SetNimbrelMode(mode);
            std::vector<CRect> places;
            for (WEXA::KEYITEM_INFO* item : panel->m_keyItems) places.push_back(item->rect);
            SetAll(off);
            const testutil::PixelBuffer withKeys = Draw();
            for (WEXA::KEYITEM_INFO* item : panel->m_keyItems) item->rect = CRect();  // nowhere
            pictures.push_back(Draw());
            for (size_t i = 0; i < places.size(); ++i) panel->m_keyItems[i]->rect = places[i];
            EXPECT_EQ(Differing(withKeys, pictures.back()), 0)
                << "pixels the dark keys and lights drew over the picture";
        }
    for (const testutil::PixelBuffer& picture : pictures)
        EXPECT_EQ(Differing(pictures[0], picture), 0);
}

// The picture mode before a picture is chosen, or after one could not be
// read: the keys stay dark, on screen and off (the keyboard is sent what they
// hold), and never take the colours of the keyboard picture under them.
TEST_F(PictureTest, PictureModeWithoutAPictureKeepsTheKeysDark)
{
    panel->SetNimbrelMode(5);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring missing = std::wstring(folder) + L"no such picture.gif";
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a picture that could not be read" : "no picture chosen");
        if (chosen) panel->SetGIFImage(CStringW(missing.c_str()));
        SetAll(RGB(200, 100, 50));
        Draw();
        for (const WEXA::KEYITEM_INFO* item : panel->m_keyItems)
            EXPECT_EQ(item->color, 0u) << "key " << item->keyCode << " on screen";
        SetAll(RGB(200, 100, 50));
        panel->DrawHideControl();
        for (const WEXA::KEYITEM_INFO* item : panel->m_keyItems)
            EXPECT_EQ(item->color, 0u) << "key " << item->keyCode << " off screen";
    }
}

// A chosen picture that does not reach the keys leaves them dark, and the keys
// take the same colours with the window shown as with it minimised (the
// keyboard must not change when the window does).
TEST_F(PictureTest, KeysOutsideThePictureAreDarkOnScreenAndOff)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring gif = std::wstring(folder) + L"small red picture.gif";
    ASSERT_TRUE(testutil::WriteGif(gif, 16, 16, {testutil::GifFrame{1, 10}}));
    panel->SetNimbrelMode(5);
    panel->SetGIFImage(CStringW(gif.c_str()));
    panel->SetGIFDisplayParams(950, 360, 1.0f);  // past every key
    SetAll(RGB(200, 100, 50));
    Draw();
    std::vector<COLORREF> shown;
    for (const WEXA::KEYITEM_INFO* item : panel->m_keyItems) shown.push_back(item->color);
    SetAll(RGB(200, 100, 50));
    panel->DrawHideControl();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], 0u) << "key " << panel->m_keyItems[i]->keyCode << " on screen";
        EXPECT_EQ(panel->m_keyItems[i]->color, 0u)
            << "key " << panel->m_keyItems[i]->keyCode << " off screen";
    }
    DeleteFileW(gif.c_str());
}

TEST_F(PictureTest, ALitKeyTintsItsCapWithoutALegendOfItsOwn)
{
    SetAll(0);
    const testutil::PixelBuffer dark = Draw();
    SetAll(RGB(255, 0, 0));
    const testutil::PixelBuffer red = Draw();
    for (int index : {0, 3, 8, 12}) {
        SCOPED_TRACE(index);
        const RECT r = Place(index);
        long redder = 0, whiter = 0, pixels = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t before = dark.At(x, y), after = red.At(x, y);
                ++pixels;
                redder += Level(after, 16) > Level(before, 16) + 20;
                // A legend of the panel's own: white drawn where the cap was dark.
                whiter += Level(after, 8) > Level(before, 8) + 60 &&
                          Level(after, 0) > Level(before, 0) + 60;
            }
        EXPECT_GT(redder, pixels / 3);
        EXPECT_EQ(whiter, 0);
    }
}

namespace {

double Luminance(uint32_t p)
{
    auto linear = [](int level) {
        const double c = level / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Level(p, 16)) + 0.7152 * linear(Level(p, 8)) +
           0.0722 * linear(Level(p, 0));
}

}  // namespace

// However bright a key's light, the picture's white legend still reads on the
// tinted cap (4.5:1), and the light still shows: its colour rims the cap.
TEST_F(PictureTest, ALegendStaysReadableOnACapLitInAnyColour)
{
    // The picture at its own size, its keys where the page has them (the
    // mode sets that offset); keys on its dark caps: F1, Backspace, Q, A,
    // Shift.
    panel->ClearItem();
    panel->SetControlRect(CRect(0, 0, 882, 310));
    panel->SetNimbrelMode(1);
    const RECT caps[] = {{124, 14, 160, 48},
                         {564, 71, 640, 105},
                         {104, 109, 140, 143},
                         {114, 147, 150, 181},
                         {44, 185, 130, 219}};
    for (int i = 0; i < 5; ++i) panel->AddKeyItem(L"Key", 4 + i, CRect(caps[i]), i, 0);
    SetAll(0);
    const testutil::PixelBuffer off = Draw();
    const COLORREF lights[] = {RGB(255, 255, 255), RGB(200, 200, 200), RGB(255, 255, 0),
                               RGB(0, 255, 255),   RGB(255, 0, 0),     RGB(0, 0, 255),
                               RGB(40, 40, 40)};
    for (COLORREF light : lights) {
        SCOPED_TRACE(light);
        SetAll(light);
        const testutil::PixelBuffer lit = Draw();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const RECT r = Place(i);
            // The legend: the picture's white pixels; the cap: its dark
            // pixels well inside the rim, away from the legend's edges.
            std::vector<double> legend, cap;
            auto nearLegend = [&](int x, int y) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (Luminance(off.At(x + dx, y + dy)) > 0.12) return true;
                return false;
            };
            for (int y = r.top + 5; y < r.bottom - 5; ++y)
                for (int x = r.left + 5; x < r.right - 5; ++x) {
                    if (Luminance(off.At(x, y)) > 0.35)
                        legend.push_back(Luminance(lit.At(x, y)));
                    else if (!nearLegend(x, y))
                        cap.push_back(Luminance(lit.At(x, y)));
                }
            ASSERT_GT(legend.size(), 5u);
            ASSERT_GT(cap.size(), 50u);
            std::sort(cap.begin(), cap.end());
            const double brightest = *std::max_element(legend.begin(), legend.end());
            const double capLevel = cap[cap.size() / 2];
            const double contrast = brightest > capLevel ? (brightest + 0.05) / (capLevel + 0.05)
                                                         : (capLevel + 0.05) / (brightest + 0.05);
            EXPECT_GE(contrast, 4.5);
            // The rim shows the light itself.
            const uint32_t rim = lit.At((r.left + r.right) / 2, r.top + 1);
            EXPECT_NEAR(Level(rim, 16), GetRValue(light), 40);
            EXPECT_NEAR(Level(rim, 8), GetGValue(light), 40);
            EXPECT_NEAR(Level(rim, 0), GetBValue(light), 40);
        }
    }
}

TEST_F(PictureTest, AStripLightNeverDarkensTheGlowingStrip)
{
    // A dim light (a dark screen colour in screen sync, a low music level)
    // may tint the strip but must not leave a dark dot on its glow; a full
    // light still shows its own colour.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        panel->SetNimbrelMode(mode);
        SetAll(0);
        const testutil::PixelBuffer off = Draw();
        for (COLORREF dim : {RGB(0x24, 0x32, 0x74), RGB(0x40, 0x10, 0x10), RGB(0x30, 0x30, 0x30)}) {
            SCOPED_TRACE(dim);
            SetAll(0);
            for (WEXA::KEYITEM_INFO* item : panel->m_keyItems)
                if (item->rect.Width() < 10) item->color = dim;
            const testutil::PixelBuffer lit = Draw();
            int darker = 0;
            for (size_t i = 8; i < panel->m_keyItems.size(); ++i) {
                const RECT r = Place(int(i));
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        const uint32_t before = off.At(x, y), after = lit.At(x, y);
                        const int was =
                            std::max({Level(before, 16), Level(before, 8), Level(before, 0)});
                        const int is =
                            std::max({Level(after, 16), Level(after, 8), Level(after, 0)});
                        darker += is < was - 8;
                    }
            }
            EXPECT_EQ(darker, 0) << "strip pixels a dim light made darker";
        }
        SetAll(0);
        for (WEXA::KEYITEM_INFO* item : panel->m_keyItems)
            if (item->rect.Width() < 10) item->color = RGB(255, 0, 0);
        const testutil::PixelBuffer red = Draw();
        const RECT r = Place(9);
        const uint32_t centre = red.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_GT(Level(centre, 16), 230);
        EXPECT_LT(Level(centre, 8), 30);
        EXPECT_LT(Level(centre, 0), 30);
    }
}

}  // namespace effecttest

namespace effecttest {

namespace {

// How far a pixel moved from `before` towards `light`, 0 (not at all) to 1
// (all the way), read on the channel where the two differ most.
double Towards(uint32_t before, uint32_t after, COLORREF light)
{
    const int want[3] = {GetRValue(light), GetGValue(light), GetBValue(light)};
    int best = 0, span = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = want[k] - Level(before, 16 - 8 * k);
        if (std::abs(d) > std::abs(span)) span = d, best = k;
    }
    if (span == 0) return 0;
    return double(Level(after, 16 - 8 * best) - Level(before, 16 - 8 * best)) / span;
}

}  // namespace

// A lit key's rounded rim and a strip light are smoothed: along a curved edge
// some pixels take the light only in part. Drawn with hard edges, every pixel
// there is either the light or left as it was (or only tinted, which moves it
// a third of the way at most), and the corners look stepped.
TEST_F(PictureTest, LitKeyCornersAndStripLightsHaveSmoothedEdges)
{
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        panel->SetNimbrelMode(mode);
        SetAll(0);
        const testutil::PixelBuffer off = Draw();
        for (COLORREF light : {RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 255, 255)}) {
            SCOPED_TRACE(light);
            SetAll(light);
            const testutil::PixelBuffer lit = Draw();
            for (size_t i = 0; i < panel->m_keyItems.size(); ++i) {
                SCOPED_TRACE(i);
                const RECT r = Place(int(i));
                const bool key = r.right - r.left >= 10;
                // A key's four corners (7 x 7 pixels each, around the rim);
                // a strip light's whole place and a pixel around it.
                RECT boxes[4] = {{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}};
                int count = 1;
                if (key) {
                    boxes[0] = {r.left, r.top, r.left + 7, r.top + 7};
                    boxes[1] = {r.right - 7, r.top, r.right, r.top + 7};
                    boxes[2] = {r.left, r.bottom - 8, r.left + 7, r.bottom - 1};
                    boxes[3] = {r.right - 7, r.bottom - 8, r.right, r.bottom - 1};
                    count = 4;
                }
                for (int b = 0; b < count; ++b) {
                    const RECT& box = boxes[b];
                    int partly = 0, changed = 0;
                    for (int y = box.top; y < box.bottom; ++y)
                        for (int x = box.left; x < box.right; ++x) {
                            const double t = Towards(off.At(x, y), lit.At(x, y), light);
                            changed += t > 0.05;
                            partly += t > 0.4 && t < 0.85;
                        }
                    if (changed == 0) continue;  // the light sits on its own colour
                    EXPECT_GE(partly, 2) << "edge pixels in part lit, around (" << box.left << ", "
                                         << box.top << ")";
                }
            }
        }
    }
}

}  // namespace effecttest
