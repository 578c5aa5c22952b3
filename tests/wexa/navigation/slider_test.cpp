// The slider: the pointer mapping, drags and releases, the wheel, the value
// text and the ranges without a thumb place.
#include <gtest/gtest.h>

#include "MSlider.h"
#include "NavHost.h"

namespace {

using WEXA::MSlider;

// In these tests code 8 reports a changed value, with the new value in wparam, and code 2 reports
// that a release or a wheel step has finished.
class SliderTest : public nav::HostTest
{
protected:
    // Range 0..10 over a 200-pixel track (276 - 16 - 60) at (100, 50).
    MSlider* MakeSlider()
    {
        // The track is what remains of the width after 16 pixels for the thumb and 60 for the
        // value text.
        MSlider* s = Make<MSlider>(L"MSlider", 129, CRect(100, 50, 376, 70));
        EXPECT_NE(s, nullptr);
        if (s) {
            EXPECT_EQ(s->GetTrackLength(), 200);
        }
        return s;
    }
};

TEST_F(SliderTest, PressOnTheTrackMapsThePointerIntoEqualBuckets)
{
    struct Case
    {
        // Eleven values share 200 pixels, about 18.2 each: 18 * 11 / 200 = 0.99 gives 0, 19 gives
        // 1.04 and so 1, and 100 gives 5.5 and so 5. At 200 the quotient is 11 and is held at 10;
        // places left of the track give 0.
        int dx, value;
    } cases[] = {{18, 0}, {19, 1}, {100, 5}, {199, 10}, {200, 10}, {-30, 0}, {400, 10}};
    for (const Case& c : cases) {
        MSlider* s = MakeSlider();
        // Starts from a value that no case expects, so each press is a change and must send
        // exactly one code 8.
        s->SetProgress(3);
        host.events.clear();
        s->OnControlLButtonDown(MK_LBUTTON, CPoint(100 + c.dx, 60));
        EXPECT_EQ(s->GetProgress(), c.value) << "x + " << c.dx;
        const auto moved = EventsWithCode(8);
        if (c.value == 3) {
            EXPECT_TRUE(moved.empty());
        } else {
            ASSERT_EQ(moved.size(), 1u) << "x + " << c.dx;
            EXPECT_EQ(moved[0].wparam, static_cast<UINT_PTR>(c.value));
        }
        // Each case gets a new slider, with no value or drag state left over from the one before.
        engine->RemoveControl(s);
    }
}

TEST_F(SliderTest, DragSendsEightPerChangeAndReleaseSendsTwo)
{
    MSlider* s = MakeSlider();
    // The thumb sits at the left end: a press on it starts the drag.
    s->OnControlLButtonDown(MK_LBUTTON, CPoint(105, 55));
    EXPECT_EQ(s->GetState(), 2);
    host.events.clear();
    // From the track's start at 100 the offsets are 20, 21, 40, 60, 60 and 200, giving 1, 1, 2, 3,
    // 3 and 10. Repeated values send nothing, so four events remain out of six moves.
    const int xs[] = {120, 121, 140, 160, 160, 300};
    // y = 90 lies below the control, which ends at 70: a drag goes on when the pointer leaves it.
    for (int x : xs) EXPECT_EQ(s->OnControlMouseMove(MK_LBUTTON, CPoint(x, 90)), 1);
    const auto moved = EventsWithCode(8);
    std::vector<UINT_PTR> values;
    for (const auto& e : moved) values.push_back(e.wparam);
    EXPECT_EQ(values, (std::vector<UINT_PTR>{1, 2, 3, 10}));
    s->OnControlLButtonUp(0, CPoint(300, 90));
    ASSERT_EQ(EventsWithCode(2).size(), 1u);
    // The release carries 0, not the value; that was already reported by the last code 8.
    EXPECT_EQ(EventsWithCode(2)[0].wparam, 0u);
    EXPECT_EQ(s->GetState(), 0);

    // A release on the thumb without a change still reports.
    host.events.clear();
    CRect thumb = s->GetThumbRect();
    s->OnControlLButtonUp(0, thumb.CenterPoint());
    EXPECT_EQ(EventsWithCode(2).size(), 1u);
    EXPECT_EQ(EventsWithCode(8).size(), 0u);
}

TEST_F(SliderTest, WheelStepsAndStopsAtTheEnds)
{
    MSlider* s = MakeSlider();
    s->SetProgress(9);
    host.events.clear();
    EXPECT_EQ(s->OnControlScroll(1, 0, CPoint(150, 60)), 1);
    EXPECT_EQ(s->GetProgress(), 10);
    EXPECT_EQ(EventsWithCode(2).size(), 1u);
    host.events.clear();
    // The step is still taken as handled (1) although nothing changes and nothing is sent.
    EXPECT_EQ(s->OnControlScroll(1, 0, CPoint(150, 60)), 1);  // at the maximum
    EXPECT_TRUE(host.events.empty());
    // The second argument sets the direction: 0 steps up, 1 steps down.
    s->OnControlScroll(1, 1, CPoint(150, 60));
    EXPECT_EQ(s->GetProgress(), 9);
}

TEST_F(SliderTest, DisabledSliderIgnoresThePointer)
{
    MSlider* s = MakeSlider();
    s->SetControlEnabled(0);
    host.events.clear();
    s->OnControlLButtonDown(MK_LBUTTON, CPoint(250, 60));
    s->OnControlLButtonUp(0, CPoint(250, 60));
    EXPECT_EQ(s->GetProgress(), 0);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SliderTest, SetProgressClampsAboveAndIgnoresNegatives)
{
    MSlider* s = MakeSlider();
    s->SetMaxProgress(100);
    EXPECT_EQ(s->SetProgress(200), 100);
    // A negative value is not clamped to 0 but ignored, and the call returns the value kept.
    EXPECT_EQ(s->SetProgress(-1), 100);
    // At the maximum the thumb's left edge stands at the track's end, 200 pixels right of the
    // control's edge.
    EXPECT_EQ(s->GetThumbRect().left, 100 + 200);
    // Setting the value from code sends no event; only the pointer and the wheel do in these
    // tests.
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SliderTest, ValueTextFollowsTheMaximum)
{
    struct Case
    {
        int maximum, position;
        // Maximums 100 and 255 show a percentage, 6 shows the bare position. 128 of 255 is 50.2
        // percent and is cut to 50.
        const wchar_t* text;
    } cases[] = {{100, 50, L"50%"}, {6, 5, L"5"}, {255, 128, L"50%"}, {255, 255, L"100%"}};
    for (const Case& c : cases) {
        MSlider s(&host, 1, CRect(0, 0, 276, 20), 1, 1);
        s.SetMaxProgress(c.maximum);
        s.SetProgress(c.position);
        EXPECT_EQ(s.GetValueText(), CString(c.text)) << c.maximum << "/" << c.position;
    }
    MSlider titled(&host, 1, CRect(0, 0, 276, 20), 1, 1);
    titled.SetTitle(L"Speed ");
    titled.SetProgress(4);
    // The title is put in front as it stands, so the space between them comes from the title
    // itself.
    EXPECT_EQ(titled.GetValueText(), CString(L"Speed 4"));
}

TEST_F(SliderTest, EmptyRangeOrTrackNeverDividesByZero)
{
    // Minimum equal to the maximum: the thumb stays at the left end.
    MSlider* s = MakeSlider();
    s->SetMinProgress(10);
    // Places the control again with the new minimum in force, before the thumb is read.
    s->SetControlRect(CRect(100, 50, 376, 70));
    EXPECT_EQ(s->GetThumbRect().left, 100);
    s->OnControlLButtonDown(MK_LBUTTON, CPoint(250, 60));
    EXPECT_EQ(s->GetProgress(), 10);

    // A control no wider than the thumb and the text: no track at all.
    MSlider* narrow = Make<MSlider>(L"MSlider", 130, CRect(100, 100, 170, 120));
    ASSERT_NE(narrow, nullptr);
    // 70 pixels less 16 and 60 leaves -6, so the pointer mapping has no length to divide by.
    EXPECT_LE(narrow->GetTrackLength(), 0);
    host.events.clear();
    narrow->OnControlLButtonDown(MK_LBUTTON, CPoint(150, 110));
    narrow->OnControlMouseMove(MK_LBUTTON, CPoint(160, 110));
    EXPECT_EQ(narrow->GetProgress(), 0);
    EXPECT_TRUE(EventsWithCode(8).empty());
    // The value may still be set from code; without a track the thumb just stays at the left edge.
    narrow->SetProgress(5);
    EXPECT_EQ(narrow->GetThumbRect().left, 100);
    // Both are painted without trouble.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

}  // namespace
