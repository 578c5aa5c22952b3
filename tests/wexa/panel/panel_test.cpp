// The container panel: its factory's class-name table, layout and content
// size, scrolling (hit testing, wheel, repaint rectangles), notifications and
// look-ups through nested panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlRegistry.h"
#include "MPanel.h"
#include "PaintManager.h"

using namespace WEXA;

namespace {

// A plain control that records what reaches its hooks.
class Probe : public MControl
{
public:
    Probe(MObject* owner, UINT id, CRect rect, int visible = 1, int enabled = 1)
        : MControl(owner, id, rect, visible, enabled, 1)
    {}
    void DrawControl(HDC&, CRect) override { ++draws; }
    // Keeps the manager so a test can tell that a control filed as an area was initialised, and
    // with which engine.
    void InitControl(PaintManager* manager) override { initWith = manager; }
    int OnControlLButtonDown(UINT, CPoint point) override
    {
        presses.push_back(point);
        return 1;
    }
    int OnControlMouseMove(UINT, CPoint point) override
    {
        moves.push_back(point);
        return 1;
    }
    // Claims just the message number stored in takes, so a test can see whether the panel hands a
    // child's answer back to its caller.
    LONG OnWindowMessage(UINT msg, UINT_PTR, LONG_PTR) override { return msg == takes ? 1 : 0; }
    // Sends a notification up the owner chain with the fixed values 5 and 6, which must come out
    // unchanged at the top.
    void Report(UINT code) { SendMessageW(code, 5, 6); }

    std::vector<CPoint> presses;
    std::vector<CPoint> moves;
    // Stays null until InitControl runs.
    PaintManager* initWith = nullptr;
    UINT takes = 0;
    // Counts DrawControl calls, so a test can tell a skipped child from a drawn one.
    int draws = 0;
    // The factory arguments it was made with.
    std::wstring title;
    // -1 means the probe was not made by MakeProbe, which keeps that case apart from a passed 0 or
    // 1.
    int visibleArg = -1;
    int enabledArg = -1;
};

// Owner at the top (stands for the dialog).
class Top : public MObject
{
public:
    // End of the notification chain: what a control or bar reports through any number of panels is
    // stored here in order of arrival.
    LONG OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override
    {
        messages.push_back({id, code, static_cast<UINT>(wparam), static_cast<UINT>(lparam)});
        return 0;
    }
    // Stores the rectangle of each repaint request that comes up to the owner; an empty list after
    // a call means that nothing asked for a repaint.
    LONG OnControlUpdate(CRect rect, int erase, MControl* control) override
    {
        updates.push_back(rect);
        return 0;
    }
    struct Msg
    {
        UINT id, code, wparam, lparam;
    };
    std::vector<Msg> messages;
    std::vector<CRect> updates;
};

// Copies the arguments into the probe besides passing them on, so a test reads exactly what the
// factory supplied, including the title, which MControl's constructor does not take.
MControl* MakeProbe(const ControlArgs& a)
{
    auto* p = new Probe(a.owner, a.id, a.rect, a.visible, a.enabled);
    p->title = a.title;
    p->visibleArg = a.visible;
    p->enabledArg = a.enabled;
    return p;
}

// Leaves out title and enabled, in line with MTabLayout being listed under V in the table below.
MControl* MakeTestPanel(const ControlArgs& a)
{
    return new MPanel(a.owner, a.id, a.rect, a.visible);
}

// Registers a constructor for a class name for the length of a test.
class Registered
{
public:
    // RegisterControlClass returns the creator that was there before; it is kept for the
    // destructor. Declare this object ahead of the panels that use it: locals are destroyed in
    // reverse order, so the panels go first.
    Registered(const wchar_t* name, ControlCreator creator) : name_(name)
    {
        previous_ = RegisterControlClass(name, creator);
    }
    // Putting back a null creator is fine: that leaves the name unregistered, as it was before the
    // test.
    ~Registered() { RegisterControlClass(name_.c_str(), previous_); }

private:
    // An own copy, so the destructor does not depend on how long the caller's string lives.
    std::wstring name_;
    ControlCreator previous_;
};

// T, V and E stand for title, visible and enabled. The 1 marks classes for which the caller's
// enabled value is not used; the test below expects the same from TV1 as from TV, and from V1 as
// from V.
enum Args { TVE, TV1, TV, VE, V1, V };

// One row of the table: a class name and the group of arguments its creator must receive.
struct Entry
{
    const wchar_t* name;
    Args args;
};

// Every class name the panel's factory knows, by the arguments its class's
// constructor takes after owner, id and rectangle.
const Entry kTable[] = {
    {L"MButton", TVE},        {L"CImageButton", TVE},  {L"CTextButton", TVE},
    {L"CCheckButton", TVE},   {L"CRadioButton", TVE},  {L"CSelectButton", TVE},
    {L"CIconButton", TVE},    {L"CTimerButton", TVE},  {L"CHelpButton", TVE},
    {L"MEdit", TVE},          {L"MRichEdit", TVE},     {L"MEditEx", TVE},
    {L"MenuItem", TV1},       {L"UpgradeButton", TV1}, {L"DownloadButton", TV1},
    {L"KeyLayerButton", TV1}, {L"MButton3", TV1},      {L"MText", TV},
    {L"MPicture", VE},        {L"CPhotoFrame", VE},    {L"CSliderPicture", VE},
    {L"CGifPicture", VE},     {L"MProgress", VE},      {L"MSlider", VE},
    {L"MLevelCtrl", VE},      {L"CColorButton", VE},   {L"MSpinButton", VE},
    {L"CSpinButton", VE},     {L"CSwitchButton", VE},  {L"MComboBox", VE},
    {L"MTabCtrl", VE},        {L"CArea", V1},          {L"CRoundArea", V1},
    {L"CirclePalette", V1},   {L"CDeviceCtrl", V1},    {L"CDeviceList", V1},
    {L"BatteryCtrl", V1},     {L"ImageView", V1},      {L"ColorView", V1},
    {L"KeyFuncValue", V1},    {L"ProfileList", V1},    {L"MListBoxEx", V1},
    {L"CKeyTestCtrl", V1},    {L"KeyFuncType", V1},    {L"KeyMenuFuncType", V1},
    {L"TabCtrlEx", V1},       {L"KeyLayerCtrl", V1},   {L"MTabLayout", V},
    {L"MListBox", V},         {L"MacroList", V},       {L"MPalette", V},
    {L"CColorPalette", V},    {L"CColorSelect", V},    {L"KeyboardCtrl", V},
    {L"KeyFuncControl", V},   {L"CRecordList", V},     {L"NimbrelEffect", V},
    {L"LCDViewList", V},      {L"LCDViewCtrl", V},     {L"ImageViewList", V},
    {L"LCDPalette", V},       {L"LCDPalette2", V},     {L"LCDPalette3", V},
    {L"KeyFuncCtrl", V},      {L"MatrixScreen", V},
};

// Puts a probe behind each listed name in turn and compares what the factory handed over with the
// row's argument group.
TEST(PanelFactory, EveryListedNameCreatesItsClassWithItsArguments)
{
    // Pins the number of rows, so that a name dropped from or added to the table by accident is
    // noticed.
    ASSERT_EQ(sizeof(kTable) / sizeof(kTable[0]), 65u);
    for (const Entry& e : kTable) {
        // Lives for one pass of the loop, so each name gets its earlier creator back before the
        // next one is tried.
        Registered reg(e.name, MakeProbe);
        Top top;
        MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
        // Asks for enabled 0 and a non-empty title, because a factory that leaves an argument out
        // supplies 1 and an empty title instead. For MText (TV) the probe must therefore see "T"
        // and 1, for MPicture (VE) an empty title and 0.
        auto* p =
            static_cast<Probe*>(panel.CreateControl(e.name, 7, CRect(1, 2, 3, 4), L"T", 1, 0));
        ASSERT_NE(p, nullptr) << std::wstring(e.name).c_str();
        EXPECT_EQ(p->GetControlID(), 7u);
        EXPECT_EQ(p->GetRect(), CRect(1, 2, 3, 4));
        EXPECT_EQ(p->GetParantObject(), &panel);
        // The groups that contain a T; the other rows must arrive with an empty title.
        const bool hasTitle = e.args == TVE || e.args == TV1 || e.args == TV;
        // Only the groups with an E pass the caller's 0 on; the others must show 1.
        const bool hasEnabled = e.args == TVE || e.args == VE;
        EXPECT_EQ(p->title, hasTitle ? L"T" : L"") << std::wstring(e.name).c_str();
        EXPECT_EQ(p->enabledArg, hasEnabled ? 0 : 1) << std::wstring(e.name).c_str();
        EXPECT_EQ(p->visibleArg, 1);
        ASSERT_EQ(panel.GetControls().size(), 3u);  // after the two bars
        EXPECT_EQ(panel.GetControls()[2], p);
    }
}

TEST(PanelFactory, UnknownNamesCreateNothing)
{
    // MButton has a creator here, so the misspelt variants below fail because of the panel's own
    // name table and not for want of a registered class.
    Registered button(L"MButton", MakeProbe);
    Registered panelClass(L"MPanel", MakeTestPanel);    // creatable elsewhere, not here
    Registered comboList(L"CComboBoxList", MakeProbe);  // only the window's factory knows it
    Top top;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    // Names must match exactly: wrong case, a trailing space and a missing last letter are all
    // refused, as are names that are registered but not in the panel's table.
    for (const wchar_t* name :
         {L"", L"mbutton", L"MBUTTON", L"MButton ", L"MButto", L"MPanel", L"CComboBoxList",
          L"CTextArea", L"DPIControl", L"CScrollVertical"}) {
        EXPECT_EQ(panel.CreateControl(name, 9, CRect(), L"", 1, 1), nullptr)
            << std::wstring(name).c_str();
        EXPECT_EQ(panel.CreateArea(name, 9, CRect(), L"", 1, 1), nullptr)
            << std::wstring(name).c_str();
    }
    EXPECT_EQ(panel.CreateControl(nullptr, 9, CRect(), L"", 1, 1), nullptr);
    // A listed name whose class is not registered.
    const WEXA::ControlCreator matrix = WEXA::RegisterControlClass(L"MatrixScreen", nullptr);
    EXPECT_EQ(panel.CreateControl(L"MatrixScreen", 9, CRect(), L"", 1, 1), nullptr);
    // Put back by hand, since the name has to be without a creator only for the one call above.
    WEXA::RegisterControlClass(L"MatrixScreen", matrix);
    // Just the two bars: a refused name leaves no entry behind in either list.
    EXPECT_EQ(panel.GetControls().size(), 2u);
    EXPECT_TRUE(panel.m_areas.empty());
}

// CreateControl files the new control among the panel's controls, CreateArea in m_areas, and the
// overload with kind 2 and an explicit owner in neither.
TEST(PanelFactory, KindDecidesWhereTheControlIsFiled)
{
    Registered button(L"MButton", MakeProbe);
    Top top;
    PaintManager engine;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    // Set before the controls are made, so each one can pick the engine up on creation. The bars
    // already exist and receive it from this call.
    panel.SetManager(&engine);
    EXPECT_TRUE(panel.IsAttached());
    EXPECT_EQ(panel.GetScrollVertical()->GetManager(), &engine);

    auto* area =
        static_cast<Probe*>(panel.CreateArea(L"MButton", 11, CRect(0, 0, 10, 10), L"", 1, 1));
    auto* child =
        static_cast<Probe*>(panel.CreateControl(L"MButton", 12, CRect(0, 0, 10, 10), L"", 1, 1));
    // Owned by top and not filed in the panel, so GetControl(13) finds nothing and the test has to
    // delete it.
    auto* loose = static_cast<Probe*>(
        panel.CreateControl(2, &top, L"MButton", 13, CRect(0, 0, 10, 10), L"", 1, 1));
    ASSERT_TRUE(area && child && loose);
    EXPECT_EQ(area->initWith, &engine);
    EXPECT_EQ(child->GetManager(), &engine);
    ASSERT_EQ(panel.m_areas.size(), 1u);
    EXPECT_EQ(panel.m_areas[0], area);
    EXPECT_EQ(panel.GetControls().back(), child);
    EXPECT_EQ(loose->GetParantObject(), &top);
    EXPECT_EQ(panel.GetControl(13), nullptr);
    // The look-up by id covers the areas as well as the controls.
    EXPECT_EQ(panel.GetControl(11), area);
    delete loose;  // the caller's
}

TEST(PanelLayout, ContentSizeShowsAndHidesTheBars)
{
    Top top;
    // Runs with the tallest child first and then last: the content height must be the maximum over
    // the children, not the reach of whichever is measured last.
    for (bool reversed : {false, true}) {
        MPanel panel(&top, 50, CRect(10, 20, 110, 120), 1);
        auto* a = new Probe(&panel, 3, CRect(10, 20, 60, 60));   // reaches 40 below the top
        auto* b = new Probe(&panel, 4, CRect(10, 20, 60, 170));  // reaches 150
        panel.GetControls().push_back(reversed ? b : a);
        panel.GetControls().push_back(reversed ? a : b);
        // Children pushed straight into the list are measured here. Sizes count from the panel's
        // corner (10, 20): the height is 170 - 20 = 150 and the width 60 - 10 = 50.
        panel.SetRect(CRect(10, 20, 110, 120));
        EXPECT_EQ(panel.GetVirtualHeight(), 150);
        EXPECT_EQ(panel.GetVirtualWidth(), 50);
        EXPECT_TRUE(panel.GetScrollVertical()->IsVisible());
        EXPECT_FALSE(panel.GetScrollHorizontal()->IsVisible());
        EXPECT_EQ(static_cast<MScroll*>(panel.GetScrollVertical())->GetScrollMaxRange(), 150);
        // The bars are strips 5 px thick inside the panel: 110 - 5 = 105 at the right edge and 120
        // - 5 = 115 at the bottom. The horizontal one is placed even though it is hidden.
        EXPECT_EQ(panel.GetScrollVertical()->GetRect(), CRect(105, 20, 110, 120));
        EXPECT_EQ(panel.GetScrollHorizontal()->GetRect(), CRect(10, 115, 110, 120));
    }
    // The opposite case: 150 px of width overflow the 100 px panel while 80 px of height fit, so
    // only the horizontal bar shows.
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    panel.GetControls().push_back(new Probe(&panel, 3, CRect(0, 0, 150, 80)));
    panel.SetRect(CRect(0, 0, 100, 100));
    EXPECT_EQ(panel.GetVirtualHeight(), 80);
    EXPECT_FALSE(panel.GetScrollVertical()->IsVisible());
    EXPECT_TRUE(panel.GetScrollHorizontal()->IsVisible());
    // Stored values are replaced by the next layout.
    panel.SetVirtualHeight(999);
    EXPECT_EQ(panel.GetVirtualHeight(), 999);
    panel.SetRect(CRect(0, 0, 100, 100));
    EXPECT_EQ(panel.GetVirtualHeight(), 80);
}

// With no children the range is 0; the offset must then come out as 0 too, and neither the wheel
// nor ScrollRow may move anything.
TEST(PanelLayout, AnEmptyPanelHasInertBars)
{
    Top top;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    auto* v = static_cast<MScroll*>(panel.GetScrollVertical());
    EXPECT_EQ(v->GetScrollMaxRange(), 0);
    EXPECT_FALSE(v->IsScrollable());
    EXPECT_FALSE(v->IsVisible());
    EXPECT_EQ(panel.GetVerticalOffset(), 0);
    EXPECT_EQ(panel.OnControlScroll(1, 1, CPoint(5, 5)),
              0);  // content fits: the wheel is not taken
    EXPECT_EQ(v->ScrollRow(1), 0);
    EXPECT_EQ(v->GetScrollCurrentPos(), 0);
    // Ids 1 and 2 belong to the bars and are found like those of any child.
    EXPECT_EQ(panel.GetControl(1), v);
    EXPECT_EQ(panel.GetControl(2), panel.GetScrollHorizontal());
}

// A 100 x 100 panel whose content reaches 190 px down: 90 px hidden.
class ScrolledPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Allocated by hand so that TearDown can delete the panel while top_, its owner, still
        // exists.
        panel_ = new MPanel(&top_, 50, CRect(0, 0, 100, 100), 1);
        low_ = new Probe(panel_, 3, CRect(0, 150, 50, 190));
        panel_->GetControls().push_back(low_);
        // Needed after the push: this layout measures low_ and gives the bar its range of 190.
        panel_->SetRect(CRect(0, 0, 100, 100));
        bar_ = static_cast<MScroll*>(panel_->GetScrollVertical());
    }
    // Deletes the panel alone; low_ sits in its control list and bar_ is its own scroll bar, so
    // neither pointer may be used after this.
    void TearDown() override { delete panel_; }
    Top top_;
    MPanel* panel_ = nullptr;
    Probe* low_ = nullptr;
    MScroll* bar_ = nullptr;
};

TEST_F(ScrolledPanel, OffsetFollowsTheBar)
{
    EXPECT_EQ(bar_->GetScrollMaxRange(), 190);
    EXPECT_EQ(panel_->GetVerticalOffset(), 0);
    bar_->SetScrollCurrentPos(95);
    // Offset is hidden height times position over range: 90 x 95 / 190 = 45, and at the end of the
    // range all 90 hidden pixels.
    EXPECT_EQ(panel_->GetVerticalOffset(), 45);
    bar_->SetScrollCurrentPos(190);
    EXPECT_EQ(panel_->GetVerticalOffset(), 90);
    EXPECT_EQ(panel_->GetHorizontalOffset(), 0);
}

TEST_F(ScrolledPanel, PointsReachChildrenInContentCoordinates)
{
    bar_->SetScrollCurrentPos(190);
    // (10, 70) in the window is (10, 160) in the content: on the low child.
    EXPECT_EQ(panel_->OnLButtonDown(MK_LBUTTON, CPoint(10, 70)), 1);
    ASSERT_EQ(low_->presses.size(), 1u);
    EXPECT_EQ(low_->presses[0], CPoint(10, 160));
    // Ends the press, so that the next one starts afresh.
    panel_->OnLButtonUp(0, CPoint(10, 70));

    // The bar itself is hit with the window point.
    const size_t notes = top_.messages.size();
    // Moves the bar without notifying: the count taken just before may grow by only one, for the
    // press that follows.
    bar_->SetScrollCurrentPos(0);
    // x = 97 lies in the bar's strip from 95 to 100. The point is not shifted by the offset,
    // because the bar stands still while the content moves.
    EXPECT_EQ(panel_->OnLButtonDown(MK_LBUTTON, CPoint(97, 90)), 1);  // below its thumb: page down
    ASSERT_EQ(top_.messages.size(), notes + 1);
    EXPECT_EQ(top_.messages.back().id, 1u);
    EXPECT_EQ(top_.messages.back().code, 8u);
    EXPECT_GT(bar_->GetScrollCurrentPos(), 0);
    // Still the one press from before: the bar took this one and low_ did not see it.
    EXPECT_EQ(low_->presses.size(), 1u);
}

TEST(WidePanel, HorizontalOffsetMovesPointsAlongX)
{
    Top top;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    auto* right = new Probe(&panel, 3, CRect(150, 10, 190, 50));  // 90 px hidden to the right
    panel.GetControls().push_back(right);
    panel.SetRect(CRect(0, 0, 100, 100));
    auto* h = static_cast<MScroll*>(panel.GetScrollHorizontal());
    EXPECT_TRUE(h->IsVisible());
    EXPECT_FALSE(panel.GetScrollVertical()->IsVisible());
    EXPECT_EQ(h->GetScrollMaxRange(), 190);
    h->SetScrollCurrentPos(95);
    EXPECT_EQ(panel.GetHorizontalOffset(), 45);  // 90 x 95 / 190
    // At the end the offset is 90, so window x 70 becomes content x 160, inside the child's 150 to
    // 190. y stays 20 because the height fits.
    h->SetScrollCurrentPos(190);
    EXPECT_EQ(panel.GetVerticalOffset(), 0);
    EXPECT_EQ(panel.OnLButtonDown(MK_LBUTTON, CPoint(70, 20)), 1);
    ASSERT_EQ(right->presses.size(), 1u);
    EXPECT_EQ(right->presses[0], CPoint(160, 20));
    panel.OnLButtonUp(0, CPoint(70, 20));
    // The wheel scrolls only the vertical bar: content that fits in height is not scrolled.
    EXPECT_EQ(panel.OnControlScroll(1, 1, CPoint(10, 10)), 0);
}

// Switching scrolling off keeps the bar's position at 190 but stops it from having any effect:
// points are passed on as they are, so the child is hit at its own y of 160 even though the panel
// ends at 100.
TEST_F(ScrolledPanel, WithScrollingOffPointsAndWheelAreLeftAlone)
{
    bar_->SetScrollCurrentPos(190);
    panel_->SetEnableScroll(0);
    panel_->OnLButtonDown(MK_LBUTTON, CPoint(10, 70));
    EXPECT_TRUE(low_->presses.empty());
    panel_->OnLButtonUp(0, CPoint(10, 70));
    panel_->OnLButtonDown(MK_LBUTTON, CPoint(10, 160));
    ASSERT_EQ(low_->presses.size(), 1u);
    EXPECT_EQ(low_->presses[0], CPoint(10, 160));
    EXPECT_EQ(panel_->OnControlScroll(1, 1, CPoint(10, 10)), 0);
    EXPECT_EQ(bar_->GetScrollCurrentPos(), 190);
}

TEST_F(ScrolledPanel, WheelScrollsOneRowAndRepaints)
{
    // Drops the requests left over from the set-up, so that the first entry below comes from the
    // wheel.
    top_.updates.clear();
    // The second argument is the direction: 1 goes down, 0 goes up.
    EXPECT_EQ(panel_->OnScroll(1, 1, CPoint(10, 10)), 1);
    // One row is 10 units of the bar's range.
    EXPECT_EQ(bar_->GetScrollCurrentPos(), 10);
    ASSERT_FALSE(top_.updates.empty());
    // The whole panel is asked for, since a scroll step shifts all of its content.
    EXPECT_EQ(top_.updates[0], CRect(0, 0, 100, 100));
    EXPECT_EQ(panel_->OnScroll(1, 0, CPoint(10, 10)), 1);
    EXPECT_EQ(bar_->GetScrollCurrentPos(), 0);
    // At the top already: taken, nothing moves, no repaint.
    top_.updates.clear();
    // Taken means 1 even at the end of the range; 0 is returned only where the panel does not
    // scroll at all, as in the tests above.
    EXPECT_EQ(panel_->OnControlScroll(1, 0, CPoint(10, 10)), 1);
    EXPECT_TRUE(top_.updates.empty());
}

// The bar still stands at 0 here, so it is scrolling being in effect, not a non-zero offset, that
// keeps the base from drawing children. The area is 200 high to include low_ at 150 to 190.
TEST_F(ScrolledPanel, BaseDrawsNoChildrenWhileScrolled)
{
    // A memory DC is enough, as only the number of draw calls is checked.
    HDC dc = CreateCompatibleDC(nullptr);
    panel_->DrawSubControls(dc, CRect(0, 0, 100, 200));
    EXPECT_EQ(low_->draws, 0);
    panel_->SetEnableScroll(0);
    panel_->DrawSubControls(dc, CRect(0, 0, 100, 200));
    EXPECT_EQ(low_->draws, 1);
    DeleteDC(dc);
}

// A visible top-level window to read invalidated regions from.
HWND MakeWindow()
{
    // The window class stays registered for the life of the process, and registering the same name
    // twice fails, so this is done on the first call only.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PanelTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    // A popup without a frame has its client area at the window's corner, and at 300 x 300 it is
    // larger than the panels in these tests, so the window does not clip their repaint rectangles.
    HWND wnd = CreateWindowExW(0, L"PanelTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return wnd;
}

// Returns the bounding box of the invalid region in client coordinates, or an empty rectangle if
// there is none. Reading does not validate the region, so each check needs a ValidateRect before
// the request it looks at.
CRect PendingUpdate(HWND wnd)
{
    CRect r;
    if (!GetUpdateRect(wnd, &r, FALSE)) return CRect();
    return r;
}

// A child asks for a repaint in content coordinates; the panel has to turn that into the window
// rectangle where the child is seen, and clip it to its own area.
TEST_F(ScrolledPanel, RepaintRequestsAreMovedByTheOffset)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    {
        PaintManager engine;
        engine.Init(wnd, nullptr);
        panel_->SetManager(&engine);
        bar_->SetScrollCurrentPos(190);  // 90 px up

        // Clears what creating the window and moving the bar left invalid.
        ValidateRect(wnd, nullptr);
        low_->UpdateControl(1, 0);  // content (0,150)-(50,190)
        // 150 - 90 = 60 and 190 - 90 = 100, so the child ends exactly at the panel's lower edge.
        EXPECT_EQ(PendingUpdate(wnd), CRect(0, 60, 50, 100));
        // 0 means stale, that is still to be drawn; 1 means up to date.
        EXPECT_EQ(low_->GetUpdate(), 0);

        // Content scrolled out of view: nothing to invalidate.
        bar_->SetScrollCurrentPos(0);
        ValidateRect(wnd, nullptr);
        low_->UpdateControl(1, 0);
        EXPECT_TRUE(PendingUpdate(wnd).IsRectEmpty());

        // Without scrolling the rectangle stays where it is (clipped to the panel).
        panel_->SetEnableScroll(0);
        ValidateRect(wnd, nullptr);
        Probe* high = new Probe(panel_, 4, CRect(10, 10, 30, 30));
        panel_->GetControls().push_back(high);
        high->UpdateControl(1, 0);
        EXPECT_EQ(PendingUpdate(wnd), CRect(10, 10, 30, 30));
        // The fixture's panel outlives this block, so it must let go of the engine before the
        // engine is destroyed.
        panel_->SetManager(nullptr);
        engine.DestroyData();
    }
    DestroyWindow(wnd);
}

TEST(NestedPanels, RepaintGoesThroughEveryOffset)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    // Both registrations come before the panels and so outlast them.
    Registered tab(L"MTabLayout", MakeTestPanel);
    Registered button(L"MButton", MakeProbe);
    Top top;
    {
        PaintManager engine;
        engine.Init(wnd, nullptr);
        MPanel outer(&top, 50, CRect(0, 0, 100, 100), 1);
        // Comes before the children are created, so that inner and, through it, leaf get the
        // engine as well.
        outer.SetManager(&engine);
        auto* inner = static_cast<MPanel*>(
            outer.CreateControl(L"MTabLayout", 60, CRect(0, 100, 100, 200), L"", 1, 1));
        ASSERT_NE(inner, nullptr);
        outer.SetRect(CRect(0, 0, 100, 100));  // content 200 high
        auto* outerBar = static_cast<MScroll*>(outer.GetScrollVertical());
        outerBar->SetScrollCurrentPos(200);  // 100 px up: inner now fills the view
        // Placed in the same content coordinates as inner, whose own offset is 0 because the leaf
        // fits. Only the outer offset counts: 100 x 200 / 200 = 100, which brings y 120 to 20.
        auto* leaf = static_cast<Probe*>(
            inner->CreateControl(L"MButton", 70, CRect(20, 120, 40, 140), L"", 1, 1));
        ASSERT_NE(leaf, nullptr);

        ValidateRect(wnd, nullptr);
        leaf->UpdateControl(1, 0);
        EXPECT_EQ(PendingUpdate(wnd), CRect(20, 20, 40, 40));

        // A hidden panel, or one inside a hidden panel, is not on the screen:
        // a request of its child only marks the child stale.
        for (MPanel* hidden : {inner, &outer}) {
            // Set directly, so that the flag alone decides and no other repaint gets into the
            // region being read.
            hidden->m_bVisible = 0;
            // Marked up to date first; otherwise the 0 expected below could be left from the
            // previous request.
            leaf->m_bUpdate = 1;
            ValidateRect(wnd, nullptr);
            leaf->UpdateControl(1, 0);
            EXPECT_TRUE(PendingUpdate(wnd).IsRectEmpty());
            EXPECT_EQ(leaf->GetUpdate(), 0);
            hidden->m_bVisible = 1;
        }

        // Hit testing goes through both panels the same way.
        EXPECT_EQ(outer.OnLButtonDown(MK_LBUTTON, CPoint(25, 25)), 1);
        ASSERT_EQ(leaf->presses.size(), 1u);
        EXPECT_EQ(leaf->presses[0], CPoint(25, 125));
        outer.SetManager(nullptr);
        engine.DestroyData();
    }
    DestroyWindow(wnd);
}

// Look-ups go down and notifications go up through three levels of panels, one of them filed as an
// area.
TEST(NestedPanels, IdsResolveAndNotificationsArriveUnchanged)
{
    Registered tab(L"MTabLayout", MakeTestPanel);
    Registered button(L"MButton", MakeProbe);
    Top top;
    MPanel outer(&top, 50, CRect(0, 0, 300, 300), 1);
    auto* middle = static_cast<MPanel*>(
        outer.CreateControl(L"MTabLayout", 60, CRect(0, 0, 300, 300), L"", 1, 1));
    ASSERT_NE(middle, nullptr);
    // Filed as an area on purpose: the search for 77 has to enter a panel held in m_areas, not
    // just those among the controls.
    auto* inner = static_cast<MPanel*>(
        middle->CreateArea(L"MTabLayout", 61, CRect(0, 0, 300, 300), L"", 1, 1));
    ASSERT_NE(inner, nullptr);
    auto* leaf =
        static_cast<Probe*>(inner->CreateControl(L"MButton", 77, CRect(5, 5, 20, 20), L"", 1, 1));
    ASSERT_NE(leaf, nullptr);

    EXPECT_EQ(outer.GetControl(77), leaf);
    EXPECT_EQ(outer.GetControl(61), inner);
    EXPECT_EQ(outer.GetControl(50), nullptr);  // the panel itself is not compared
    EXPECT_EQ(outer.GetControl(999), nullptr);

    leaf->Report(2);
    ASSERT_EQ(top.messages.size(), 1u);
    // The leaf's own id arrives, not 60 or 61: the panels in between pass a notification on
    // without putting their id in its place.
    EXPECT_EQ(top.messages[0].id, 77u);
    EXPECT_EQ(top.messages[0].code, 2u);
    EXPECT_EQ(top.messages[0].wparam, 5u);
    EXPECT_EQ(top.messages[0].lparam, 6u);
}

// Later entries in the list are drawn on top, so repainting one child also makes the later ones
// that overlap it stale, while earlier ones and those apart keep their state.
TEST(PanelChildren, RepaintMarksLaterOverlappingChildrenStale)
{
    Top top;
    // Not attached to a window, since only the children's flags are checked.
    PaintManager engine;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    panel.SetManager(&engine);
    auto* under = new Probe(&panel, 3, CRect(0, 0, 50, 50));
    auto* over = new Probe(&panel, 4, CRect(20, 20, 70, 70));
    auto* apart = new Probe(&panel, 5, CRect(80, 80, 90, 90));
    auto* before = new Probe(&panel, 6, CRect(0, 0, 50, 50));
    // Index 2 is the first place after the two bars, which puts this child ahead of under in
    // drawing order. It has the same rectangle as under, so only its place in the list can keep it
    // from being marked.
    panel.GetControls().insert(panel.GetControls().begin() + 2, before);
    panel.GetControls().push_back(under);
    panel.GetControls().push_back(over);
    panel.GetControls().push_back(apart);
    // All start as up to date, so that each 0 found afterwards comes from the one request below.
    for (MControl* c : {static_cast<MControl*>(under), static_cast<MControl*>(over),
                        static_cast<MControl*>(apart), static_cast<MControl*>(before)})
        c->m_bUpdate = 1;
    under->UpdateControl(1, 0);
    EXPECT_EQ(under->GetUpdate(), 0);
    // The two rectangles share (20,20)-(50,50), so over has to be drawn again on top.
    EXPECT_EQ(over->GetUpdate(), 0);
    EXPECT_EQ(apart->GetUpdate(), 1);
    EXPECT_EQ(before->GetUpdate(), 1);
    panel.SetManager(nullptr);
}

TEST(PanelChildren, EnabledStateAndWindowMessagesReachTheChildren)
{
    Top top;
    MPanel panel(&top, 50, CRect(0, 0, 100, 100), 1);
    auto* a = new Probe(&panel, 3, CRect(0, 0, 10, 10));
    // Starts disabled, yet ends up enabled below: the panel sets all children alike and does not
    // remember their earlier state.
    auto* b = new Probe(&panel, 4, CRect(20, 20, 30, 30), 1, 0);
    a->takes = WM_APP + 1;
    panel.GetControls().push_back(a);
    panel.GetControls().push_back(b);
    top.updates.clear();
    panel.SetEnabled(0);
    EXPECT_EQ(a->IsEnabled(), 0);
    EXPECT_EQ(b->IsEnabled(), 0);
    EXPECT_EQ(panel.IsEnabled(), 0);
    // Reaches the children just as SetEnabled does.
    panel.SetControlEnabled(1);
    EXPECT_EQ(a->IsEnabled(), 1);
    EXPECT_EQ(b->IsEnabled(), 1);

    // The panel returns 1 when a child claims the message, here a, and 0 when none does.
    EXPECT_EQ(panel.OnWindowMessage(WM_APP + 1, 0, 0), 1);
    EXPECT_EQ(panel.OnWindowMessage(WM_APP + 2, 0, 0), 0);

    // The drag question goes to the child under the pointer.
    EXPECT_EQ(panel.IsDragDrop(), 0);
    a->SetDragDrop(1);
    // The panel learns from this move which child is under the pointer; until then a's drag flag
    // has no influence on its answer.
    panel.OnMouseMove(0, CPoint(5, 5));
    EXPECT_EQ(panel.IsDragDrop(), 1);
}

}  // namespace
