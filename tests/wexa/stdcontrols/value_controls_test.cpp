// Level bar, progress bar, menu entry and swatch grid driven without a window.
#include <gtest/gtest.h>

#include "ColorView.h"
#include "MComboBox.h"
#include "MLevelCtrl.h"
#include "MenuItem.h"
#include "Recorder.h"
#include "WindowTestHelpers.h"

using stdtest::Recorder;

namespace {

// Gives the control a memory canvas to draw on and checks no pixels: a caller passes if
// DrawControl returns at all, which is what the empty-range and zero-maximum cases need.
void PaintValueControl(WEXA::MControl& c, int width = 400, int height = 300)
{
    testutil::MemoryCanvas canvas(width, height);
    HDC dc = canvas.dc();
    c.DrawControl(dc, CRect(0, 0, width, height));
}

// With no range set, levels run from 0 to 15, which gives the 16 segments; values beyond either
// end are clamped to it. Setting the level from code leaves the owner's event list empty, so only
// a click reports a change.
TEST(LevelCtrl, SegmentsAndClampedLevels)
{
    Recorder owner;
    WEXA::MLevelCtrl level(&owner, 7, CRect(0, 0, 200, 40), 1, 1);
    ASSERT_EQ(level.GetSegmentCount(), 16);
    // Segments are 7 wide and start every 12 pixels, so a gap of 5 follows each one: segment 0
    // covers x 0 to 6 and segment 1 starts at 12.
    EXPECT_EQ(level.GetSegmentRect(0), CRect(0, 0, 7, 12));
    EXPECT_EQ(level.GetSegmentRect(1), CRect(12, 0, 19, 12));
    level.SetLevelValue(20);
    EXPECT_EQ(level.GetLevelValue(), 15);
    level.SetLevelValue(-3);
    EXPECT_EQ(level.GetLevelValue(), 0);
    EXPECT_TRUE(owner.events.empty());
}

// The control sits at (100, 50) and the clicks use the same coordinates as its rectangle, so each
// point is written as the left edge plus an offset. The event carries the new level in wparam.
TEST(LevelCtrl, ClickPicksASegmentAndGapsPickNothing)
{
    Recorder owner;
    WEXA::MLevelCtrl level(&owner, 7, CRect(100, 50, 300, 90), 1, 1);
    // Offset 26 falls in segment 2, which covers 24 to 30, and y 55 is 5 below the top, within the
    // 12 pixel height.
    EXPECT_EQ(level.OnControlLButtonUp(0, CPoint(100 + 24 + 2, 55)), 1);  // segment 2
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].code, 2u);
    EXPECT_EQ(owner.events[0].wparam, 2u);
    level.OnControlLButtonUp(0, CPoint(100 + 24 + 2, 55));  // same level: nothing
    level.OnControlLButtonUp(0, CPoint(100 + 9, 55));       // in the gap after segment 0
    level.OnControlLButtonUp(0, CPoint(100 + 2, 80));       // below the segments
    EXPECT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(level.GetLevelValue(), 2);
    // A disabled control returns 0 for the release, while an enabled one returns 1 even when no
    // segment is hit, as the empty-range case shows.
    level.SetControlEnabled(0);
    EXPECT_EQ(level.OnControlLButtonUp(0, CPoint(102, 55)), 0);
}

TEST(LevelCtrl, EmptyRangeDividesByNothing)
{
    // Maximum one below the minimum: no segment at all.
    Recorder owner;
    WEXA::MLevelCtrl level(&owner, 7, CRect(0, 0, 200, 40), 1, 1);
    // Both ends count as levels, so the segment count is maximum - minimum + 1: here 4 - 5 + 1 =
    // 0.
    level.SetRangeValue(5, 4);
    EXPECT_EQ(level.GetSegmentCount(), 0);
    EXPECT_EQ(level.OnControlLButtonUp(0, CPoint(10, 5)), 1);
    EXPECT_TRUE(owner.events.empty());
    level.SetLevelValue(9);
    // When the ends are crossed the minimum wins: 9 is above the maximum of 4, yet the result is
    // 5.
    EXPECT_EQ(level.GetLevelValue(), 5);
    PaintValueControl(level);
}

TEST(LevelCtrl, LabelShowsTheLevelOnce)
{
    // Range 10..20 at level 12: the label reads 12, not 22.
    Recorder owner;
    WEXA::MLevelCtrl level(&owner, 7, CRect(0, 0, 220, 40), 1, 1);
    level.SetRangeValue(10, 20);
    level.SetLevelValue(12);
    level.SetTextColor(Gdiplus::Color(0xFF000000));
    level.SetFont(L"Arial", 20, Gdiplus::FontStyleRegular);

    // Renders the same area in two ways: a null title lets the control paint itself, while a
    // string is drawn directly with GDI+ as the reference. Font, size, alignment, format flags and
    // rendering hint all affect the pixels, so a change to the control's text drawing has to be
    // repeated here.
    auto render = [&](const wchar_t* title) {
        testutil::MemoryCanvas canvas(220, 40);
        canvas.Fill(0xFFFFFFFF);
        if (title) {
            // The Graphics object goes out of scope before canvas.Read(), so its drawing is
            // finished by the time the pixels are read.
            Gdiplus::Graphics g(canvas.dc());
            Gdiplus::Font font(L"Arial", 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
            Gdiplus::StringFormat f;
            f.SetAlignment(Gdiplus::StringAlignmentCenter);
            f.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            f.SetFormatFlags(0x1800);
            Gdiplus::SolidBrush b(Gdiplus::Color(0xFF000000));
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            g.DrawString(title, -1, &font, Gdiplus::RectF(0, 12, 220, 28), &f, &b);
        } else {
            HDC dc = canvas.dc();
            level.SetUpdate(0, 0);
            level.DrawControl(dc, CRect(0, 0, 220, 40));
        }
        testutil::PixelBuffer px = canvas.Read();
        std::vector<uint32_t> rows;
        // Starts below the segments, which end at row 12 and exist only in the control's own
        // picture. The mask drops the alpha byte, leaving just the colour to compare.
        for (int y = 14; y < 40; ++y)
            for (int x = 0; x < 220; ++x) rows.push_back(px.At(x, y) & 0xFFFFFF);
        return rows;
    };
    EXPECT_EQ(render(nullptr), render(L"12"));
}

TEST(Progress, SetProgressClampsAndIgnoresNegatives)
{
    Recorder owner;
    WEXA::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), 1, 1);
    EXPECT_EQ(bar.SetProgress(150), 100);
    // SetProgress returns the position now in force, so an ignored negative value gives back the
    // earlier 100.
    EXPECT_EQ(bar.SetProgress(-1), 100);
    bar.SetMaxProgress(50);
    EXPECT_EQ(bar.GetProgress(), 100);  // kept until the next SetProgress
    EXPECT_EQ(bar.SetProgress(80), 50);
    bar.SetControlEnabled(0);
    EXPECT_EQ(bar.SetProgress(10), 50);
}

TEST(Progress, RunningBarStepsEveryThirdTickAndWraps)
{
    Recorder owner;
    WEXA::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), 1, 1);
    EXPECT_EQ(bar.SetRun(1, 98), 1);
    int steps = 0;
    // OnControlTimer returns 1 on a tick that moves the bar and 0 otherwise, so the sum counts the
    // moves: six ticks at one move per three make 2.
    for (int i = 0; i < 6; ++i) steps += bar.OnControlTimer();
    EXPECT_EQ(steps, 2);
    // The position goes back to 0 on reaching the maximum of 100, so a running bar never shows 100
    // itself.
    EXPECT_EQ(bar.GetProgress(), 0);  // 98 -> 99 -> 0
    bar.SetRun(0, -1);
    EXPECT_EQ(bar.OnControlTimer(), 0);
}

TEST(Progress, ZeroMaximumFillsNothing)
{
    Recorder owner;
    WEXA::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), 1, 1);
    bar.SetProgress(40);
    // The fill is the width scaled by position over maximum: 200 * 40 / 100 = 80.
    EXPECT_EQ(bar.FillWidth(200), 80);
    bar.SetMaxProgress(0);
    EXPECT_EQ(bar.FillWidth(200), 0);
    bar.EnableShowText(1);
    PaintValueControl(bar);
    bar.SetRun(1, -1);
    // Four ticks are enough to include one move, which comes on the third.
    for (int i = 0; i < 4; ++i) bar.OnControlTimer();  // wraps at once, no division
}

TEST(Progress, LineBarFillsToThePosition)
{
    Recorder owner;
    WEXA::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), 1, 1);
    bar.SetProgress(50);
    testutil::MemoryCanvas canvas(200, 20);
    canvas.Fill(0xFFFFFFFF);
    HDC dc = canvas.dc();
    bar.DrawControl(dc, CRect(0, 0, 200, 20));
    testutil::PixelBuffer px = canvas.Read();
    EXPECT_EQ(px.ColorAt(10, 18), RGB(0xFF, 0x3A, 0x32));
    // Half of 200 pixels is filled, x 0 to 99, so 99 is the last coloured column.
    EXPECT_EQ(px.ColorAt(99, 18), RGB(0xFF, 0x3A, 0x32));
    EXPECT_NE(px.ColorAt(150, 18), RGB(0xFF, 0x3A, 0x32));
    // Row 5 keeps the white background: the bar is a line near the bottom edge, not a fill of the
    // full height.
    EXPECT_EQ(px.ColorAt(100, 5), RGB(255, 255, 255));
}

// An event needs both the press and the release inside the entry. Hover and pressed are separate
// states, so IsHover drops to 0 while the button is down.
TEST(MenuEntry, ClickSendsOneEventAndStatesFollowThePointer)
{
    Recorder owner;
    WEXA::MenuItem item(&owner, 501, CRect(0, 0, 160, 30), L"Open", 1, 1);
    EXPECT_STREQ(item.GetClassNameW(), L"MenuItem");
    EXPECT_EQ(item.GetGroupName(), CString(L"Menu Group"));
    EXPECT_EQ(item.GetTextIndent(), 30);
    item.OnControlMouseMove(0, CPoint(10, 10));
    EXPECT_EQ(item.IsHover(), 1);
    item.OnControlLButtonDown(MK_LBUTTON, CPoint(10, 10));
    EXPECT_EQ(item.IsHover(), 0);  // pressed
    EXPECT_EQ(item.OnControlLButtonUp(0, CPoint(10, 10)), 1);
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].id, 501u);
    EXPECT_EQ(owner.events[0].code, 2u);

    // Press inside, move out, release outside: nothing, state 0.
    item.OnControlLButtonDown(MK_LBUTTON, CPoint(10, 10));
    item.OnControlMouseMove(MK_LBUTTON, CPoint(300, 10));
    item.OnControlLButtonUp(0, CPoint(300, 10));
    EXPECT_EQ(item.GetState(), 0);
    // Press outside, release inside over the hovered entry: nothing.
    item.OnControlMouseMove(0, CPoint(10, 10));
    // The entry is hovered at this point, but the press position decides: a press at x 300 does
    // not arm the entry, so the later release returns 0.
    item.OnControlLButtonDown(MK_LBUTTON, CPoint(300, 10));
    EXPECT_EQ(item.OnControlLButtonUp(0, CPoint(10, 10)), 0);
    EXPECT_EQ(owner.events.size(), 1u);
}

TEST(MenuEntry, CheckDisableAndDrawing)
{
    Recorder owner;
    WEXA::MenuItem item(&owner, 501, CRect(0, 0, 160, 30), L"", 1, 1);
    // SetCheck leaves the entry unchecked and returns 0; SetControlCheck is the call that changes
    // the mark.
    EXPECT_EQ(item.SetCheck(1), 0);
    EXPECT_EQ(item.GetCheck(), 0);
    item.SetControlCheck(1);
    EXPECT_EQ(item.GetCheck(), 1);
    EXPECT_EQ(item.GetState(), 2);
    EXPECT_EQ(item.IsHover(), 0);
    item.SetControlEnabled(0);
    // Disabled takes precedence over checked in the state, but the mark is kept, so enabling the
    // entry brings back state 2.
    EXPECT_EQ(item.GetState(), 3);
    EXPECT_EQ(item.OnControlMouseMove(0, CPoint(5, 5)), 0);
    item.SetControlEnabled(1);
    EXPECT_EQ(item.GetState(), 2);

    // An entry without a title draws only its highlight.
    item.SetControlCheck(0);
    // The mark was cleared first because a checked entry reports state 2 rather than hover, and
    // the highlight colour is expected for a hovered one.
    item.OnControlMouseMove(0, CPoint(80, 15));
    testutil::MemoryCanvas canvas(160, 30);
    canvas.Fill(0xFFFFFFFF);
    HDC dc = canvas.dc();
    item.DrawControl(dc, CRect(0, 0, 160, 30));
    testutil::PixelBuffer px = canvas.Read();
    EXPECT_EQ(px.ColorAt(80, 15), RGB(0x49, 0x77, 0xE5));
    EXPECT_EQ(px.ColorAt(1, 1), RGB(255, 255, 255));
}

TEST(ColourCombo, PressReportsOneAndReleaseInsideReportsTwo)
{
    // Each step: the input, the event code it adds (0 for none) and the face
    // state after it (0 normal, 1 hover, 2 pressed, 3 disabled).
    enum Input { Move, Down, Up, Disable, Enable };
    struct Step
    {
        const char* name;
        Input input;
        CPoint at;
        UINT code;
        int state;
    };
    const CPoint in(30, 20), out(100, 100);
    // The steps run in order on one combo, so each row starts from the state the row before left;
    // inserting or moving a row changes what later rows should expect. "release inside" ends in
    // hover although the last move was outside, because the release point decides.
    const Step steps[] = {
        {"hover", Move, in, 0, 1},
        {"press inside", Down, in, 1, 2},
        {"pressed face holds while the pointer leaves", Move, out, 0, 2},
        {"release inside", Up, in, 2, 1},
        {"press again", Down, in, 1, 2},
        {"release outside", Up, out, 0, 0},
        {"press outside", Down, out, 0, 0},
        {"release outside again", Up, out, 0, 0},
        {"disabled", Disable, in, 0, 3},
        {"disabled press", Down, in, 0, 3},
        {"disabled release", Up, in, 0, 3},
        {"enabled again", Enable, in, 0, 0},
        {"press after enabling", Down, in, 1, 2},
    };
    Recorder owner;
    WEXA::CColorCombo combo(&owner, 42, CRect(10, 10, 60, 40), 1, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t before = owner.events.size();
        switch (s.input) {
            case Move: combo.OnControlMouseMove(0, s.at); break;
            case Down: combo.OnControlLButtonDown(MK_LBUTTON, s.at); break;
            case Up: combo.OnControlLButtonUp(0, s.at); break;
            case Disable: combo.SetControlEnabled(0); break;
            case Enable: combo.SetControlEnabled(1); break;
        }
        if (s.code == 0) {
            EXPECT_EQ(owner.events.size(), before);
        } else {
            // ASSERT rather than EXPECT, because back() on an empty list would be undefined; it
            // ends the test at the first missing event.
            ASSERT_EQ(owner.events.size(), before + 1);
            EXPECT_EQ(owner.events.back().id, 42u);
            EXPECT_EQ(owner.events.back().code, s.code);
            EXPECT_EQ(owner.events.back().wparam, 0u);
            EXPECT_EQ(owner.events.back().lparam, 0);
        }
        EXPECT_EQ(combo.GetState(), s.state);
        // Painting after every step takes the drawing code through all four face states.
        PaintValueControl(combo);
    }
}

TEST(SwatchGrid, BuiltInPaletteAndClicks)
{
    Recorder owner;
    WEXA::ColorView view(&owner, 40, CRect(100, 100, 340, 282), 1, 1);
    // Empty: a click sends nothing.
    view.OnControlMouseMove(0, CPoint(120, 120));
    view.OnControlLButtonUp(0, CPoint(120, 120));
    EXPECT_TRUE(owner.events.empty());

    view.InitColorView();
    EXPECT_EQ(view.GetItemCount(), 48);
    // Filling the palette also selects its first swatch, before any click.
    EXPECT_EQ(view.GetSelectColor(), 0x1C1CB7);
    struct Case
    {
        int x, y;
        bool picks;
        int color;
    };
    // Points are offsets from the view's corner at (100, 100). The first case picks the colour
    // that is already selected and still expects an event, unlike the level bar, which stays
    // silent when the level does not change.
    const Case cases[] = {
        {20, 20, true, 0x1C1CB7},
        {220, 160, true, 0xB2F4FF},
        {35, 20, false, 0xB2F4FF},  // between two swatches: keeps the last pick
        {39 + 5, 38 + 5, true, 0xA21F7B},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        view.OnControlMouseMove(0, CPoint(100 + c.x, 100 + c.y));
        view.OnControlLButtonDown(MK_LBUTTON, CPoint(100 + c.x, 100 + c.y));
        view.OnControlLButtonUp(0, CPoint(100 + c.x, 100 + c.y));
        if (c.picks) ++expected;
        EXPECT_EQ(owner.events.size(), expected) << c.x << "," << c.y;
        EXPECT_EQ(view.GetSelectColor(), c.color) << c.x << "," << c.y;
    }
    // The point (120, 120) picked the first swatch above; with the items gone the same click must
    // add no event.
    view.ClearAllItem();
    view.OnControlMouseMove(0, CPoint(120, 120));
    view.OnControlLButtonUp(0, CPoint(120, 120));
    EXPECT_EQ(owner.events.size(), expected);
}

}  // namespace
