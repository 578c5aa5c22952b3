// The LCD colour palettes: the HSL conversion table, the hue slider's colour
// and marker, the colour square's colours and marker, and the swatches of the
// hue bar.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ColorModel.h"
#include "ControlProbe.h"
#include "LCDPalette.h"
#include "WindowTestHelpers.h"

namespace {

using WEXA::HslToRgb;

void Paint(WEXA::MControl& c, testutil::MemoryCanvas& canvas)
{
    HDC dc = canvas.dc();
    c.SetUpdate(0, 0);
    c.DrawControl(dc, CRect(0, 0, canvas.width(), canvas.height()));
}

TEST(LcdColourModel, HslTable)
{
    const struct
    {
        float h, s, l;
        COLORREF rgb;
    } cases[] = {
        {0.0f, 1.0f, 0.5f, 0x0000FF},         {1.0f / 3, 1.0f, 0.5f, 0x00FF00},
        {2.0f / 3, 1.0f, 0.5f, 0xFF0000},     {0.3f, 0.0f, 0.5f, 0x7F7F7F},
        {180.0f / 360, 1.0f, 0.5f, 0xFEFF00}, {0.0f, 1.0f, 0.75f, RGB(255, 127, 127)},
    };
    for (const auto& c : cases) EXPECT_EQ(HslToRgb(c.h, c.s, c.l), c.rgb) << c.h << "," << c.l;
    float h, s, l;
    WEXA::RgbToHsl(0x0000FF, h, s, l);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    WEXA::RgbToHsl(0x808080, h, s, l);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_NEAR(l, 0.502f, 0.0005f);
}

TEST(LcdPalettes, HueSliderColourAndZeroWidth)
{
    probe::RecordingOwner owner;
    WEXA::LCDPalette2 slider(&owner, 397, CRect(10, 10, 380, 50), 1);
    slider.SetHuePos(185);
    EXPECT_EQ(slider.GetSelectColor(), 0xFEFF00u);
    testutil::MemoryCanvas canvas(400, 60);
    Paint(slider, canvas);
    EXPECT_EQ(slider.GetSelectColor(), 0xFEFF00u);
    EXPECT_EQ(canvas.Read().ColorAt(10 + 10, 45), RGB(255, 0, 0));  // hue 0 at the bar's start

    // Pressing on the bar moves the marker and reports the choice on release.
    slider.OnControlLButtonDown(MK_LBUTTON, CPoint(10 + 5 + 100, 40));
    EXPECT_EQ(slider.GetHuePos(), 100);
    slider.OnControlLButtonUp(0, CPoint(10 + 5 + 100, 40));
    EXPECT_EQ(slider.GetHue(), 95);  // the marker's middle over the bar's 95th column
    EXPECT_EQ(slider.GetSelectColor(), HslToRgb(95.0f / 360.0f, 1.0f, 0.5f));
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].code, 2u);

    // No width: no division, nothing drawn.
    WEXA::LCDPalette2 flat(&owner, 1, CRect(10, 10, 10, 40), 1);
    flat.SetHuePos(20);
    Paint(flat, canvas);
    EXPECT_EQ(flat.GetSelectColor(), 0x0000FFu);
    WEXA::LCDPalette3 empty(&owner, 2, CRect(10, 10, 10, 40), 1);
    empty.OnControlLButtonUp(0, CPoint(10, 20));
    EXPECT_EQ(empty.GetSelectColor(), 0x0000FFu);
}

// A colour handed to the slider puts the marker's middle over its hue; a grey
// leaves it where it was.
TEST(LcdPalettes, HueSliderMarkerGoesToAColoursHue)
{
    probe::RecordingOwner owner;
    WEXA::LCDPalette2 slider(&owner, 397, CRect(10, 10, 380, 50), 1);
    const struct
    {
        COLORREF colour;
        int hue;
    } cases[] = {{RGB(255, 0, 0), 0},       {RGB(85, 31, 127), 273}, {RGB(0, 255, 0), 120},
                 {RGB(128, 128, 128), 120}, {RGB(0, 0, 0), 120},     {RGB(10, 20, 255), 237}};
    for (const auto& c : cases) {
        slider.SetHueOf(c.colour);
        EXPECT_NEAR(slider.GetHue(), c.hue, 1) << std::hex << c.colour;
    }
}

// The square holds every colour of its hue: white top left, the pure hue top
// right, black along the bottom, greys down the left edge; a click or a drag
// gives the colour under the pointer.
TEST(LcdPalettes, ColourSquareHoldsEveryColourOfItsHue)
{
    probe::RecordingOwner owner;
    WEXA::LCDPalette3 square(&owner, 396, CRect(20, 10, 181, 111), 1);
    square.SetSelectColor(0x00FF00);
    EXPECT_EQ(square.GetHue(), 120);
    EXPECT_EQ(square.GetMarkerPoint(), CPoint(160, 0));
    testutil::MemoryCanvas canvas(200, 120);
    Paint(square, canvas);
    const testutil::PixelBuffer px = canvas.Read();
    auto alike = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 6 &&
               std::abs(GetGValue(a) - GetGValue(b)) <= 6 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 6;
    };
    EXPECT_TRUE(alike(px.ColorAt(21, 11), RGB(255, 255, 255))) << std::hex << px.ColorAt(21, 11);
    EXPECT_TRUE(alike(px.ColorAt(179, 11), RGB(0, 255, 0))) << std::hex << px.ColorAt(179, 11);
    EXPECT_TRUE(alike(px.ColorAt(100, 110), RGB(0, 0, 0))) << std::hex << px.ColorAt(100, 110);
    EXPECT_TRUE(alike(px.ColorAt(20, 60), RGB(128, 128, 128))) << std::hex << px.ColorAt(20, 60);

    square.OnControlLButtonUp(0, CPoint(20 + 160, 10));
    EXPECT_EQ(square.GetSelectColor(), RGB(0, 255, 0));
    square.OnControlLButtonUp(0, CPoint(20, 10));
    EXPECT_EQ(square.GetSelectColor(), RGB(255, 255, 255));
    square.OnControlMouseMove(MK_LBUTTON, CPoint(20 + 80, 10 + 50));
    EXPECT_EQ(square.GetMarkerPoint(), CPoint(80, 50));
    EXPECT_EQ(square.GetSelectColor(), RGB(64, 128, 64));  // half saturation, half value
    std::vector<UINT> codes;
    for (const probe::Event& e : owner.events) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<UINT>{2, 2, 27}));

    // Another hue keeps the marker; a grey keeps the hue; black never comes out.
    square.SetHue(0);
    EXPECT_EQ(square.GetSelectColor(), RGB(128, 64, 64));
    square.SetSelectColor(RGB(90, 90, 90));
    EXPECT_EQ(square.GetHue(), 0);
    EXPECT_EQ(square.GetMarkerPoint().x, 0);
    square.OnControlLButtonUp(0, CPoint(180, 110));
    EXPECT_NE(square.GetSelectColor(), 0u);
}

// A colour handed to the square is the one its marker shows: a click on the
// marker gives it back, before and after the square moves.
TEST(LcdPalettes, ColourSquareMarksTheHandedColour)
{
    probe::RecordingOwner owner;
    WEXA::LCDPalette3 square(&owner, 396, CRect(20, 10, 180, 170), 1);
    const COLORREF colours[] = {0x0000FF, 0xFFFFFF, 0x7F1E55, 0xFFFF00, 0x3EC9FB, 0x202020};
    for (int moved = 0; moved < 2; ++moved) {
        if (moved) square.SetControlRect(CRect(40, 10, 360, 330));
        for (COLORREF colour : colours) {
            square.SetSelectColor(colour);
            const CPoint marker = square.GetMarkerPoint();
            const CRect& rc = square.m_rcControl;
            EXPECT_TRUE(rc.PtInRect(CPoint(rc.left + marker.x, rc.top + marker.y)));
            square.OnControlLButtonUp(0, CPoint(rc.left + marker.x, rc.top + marker.y));
            const COLORREF shown = square.GetSelectColor();
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((shown >> shift) & 0xFF), int((colour >> shift) & 0xFF), 4)
                    << std::hex << colour << " moved " << moved;
        }
    }
}

TEST(LcdPalettes, HueBarSwatches)
{
    probe::RecordingOwner owner;
    WEXA::LCDPalette bar(&owner, 398, CRect(0, 0, 380, 60), 1);
    EXPECT_EQ(bar.GetHuePos(), 180);
    EXPECT_EQ(bar.GetSwatch(), 4);
    bar.OnControlLButtonDown(MK_LBUTTON, CPoint(10, 10));  // the marker to hue 0
    EXPECT_EQ(bar.GetHuePos(), 0);
    bar.OnControlLButtonUp(0, CPoint(10, 10));
    bar.OnControlLButtonDown(MK_LBUTTON, CPoint(10 + 80 + 5, 40));  // third swatch
    EXPECT_EQ(bar.GetSwatch(), 2);
    bar.OnControlLButtonUp(0, CPoint(10 + 80 + 5, 40));
    EXPECT_EQ(bar.GetSelectColor(), RGB(255, 127, 127));
    testutil::MemoryCanvas canvas(400, 60);
    Paint(bar, canvas);
    EXPECT_EQ(bar.GetSelectColor(), RGB(255, 127, 127));
    EXPECT_EQ(canvas.Read().ColorAt(10 + 80 + 20, 53), RGB(255, 127, 127));  // enlarged swatch
    EXPECT_EQ(owner.events.size(), 2u);
    // The wheel moves the marker by 2 degrees within 0 .. 360.
    bar.OnControlScroll(1, 1, CPoint(20, 20));
    EXPECT_EQ(bar.GetHuePos(), 0);
    bar.OnControlScroll(1, 0, CPoint(20, 20));
    EXPECT_EQ(bar.GetHuePos(), 2);
    EXPECT_EQ(bar.GetSwatch(), 4);
}

}  // namespace
