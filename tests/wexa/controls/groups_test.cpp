// Buttons with a check or selection state: the routing table of every class,
// the group rule (one checked per owner, class and group name) and the reset
// by group name.
#include <functional>
#include <memory>
#include <utility>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CIconButton.h"
#include "CKeyboardTips.h"
#include "ControlsTestSupport.h"
#include "MPanel.h"

using namespace WEXA;
using ctltest::Event;
using ctltest::RecordingOwner;

namespace {

// Inside the rectangle (10, 10, 110, 40) that MakeButton uses, and inside Slot(0) as well.
const CPoint kGroupIn(20, 20);
// Below and right of every button in the routing table, and also below the Box, which is only 100
// high.
const CPoint kGroupOut(300, 300);

// Buttons in a row, 50 wide with gaps of 10. Slot(1), for example, is (70, 10, 120, 40), so no two
// slots overlap and a point belongs to one button at most.
CRect Slot(int i)
{
    return CRect(10 + i * 60, 10, 60 + i * 60, 40);
}
// A point 10 pixels in from the left and top of the slot with the same index: In(1) is (80, 20),
// inside Slot(1).
CPoint In(int i)
{
    return CPoint(20 + i * 60, 20);
}

// A container that owns children and passes their events to its owner.
class Box : public MControl
{
public:
    // The owner must not be null, because both forwarding methods call through m_pParent without a
    // check.
    explicit Box(MObject* owner) : MControl(owner, 100, CRect(0, 0, 600, 100), 1, 1, 1) {}
    void DrawControl(HDC&, CRect) override {}
    // Passes the event on unchanged, so the recorded id is that of the button and not the Box's
    // own 100.
    LONG OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override
    {
        return m_pParent->OnBaseMessage(id, code, wparam, lparam);
    }
    // Forwards repaints too, which lets the recording owner keep repaints and events in one
    // ordered journal.
    LONG OnControlUpdate(CRect rect, int erase, MControl* control) override
    {
        return m_pParent->OnControlUpdate(rect, erase, control);
    }
    // Puts the child in the Box's control list, where a group reset finds its siblings. The child
    // must have been constructed with this Box as its owner, as the per-owner rule depends on it.
    // The typed pointer is returned so that creation and use fit on one line.
    template <class T>
    T* Add(T* child)
    {
        m_controls.push_back(child);
        return child;
    }
};

// Presses and releases at the same point without a move before it, so a button must cope with a
// press while it is not hovered.
void Click(MControl* c, CPoint p)
{
    c->OnControlLButtonDown(MK_LBUTTON, p);
    c->OnControlLButtonUp(0, p);
}

}  // namespace

namespace {

// A button with a check or selection state: how to make it and read it.
struct GroupedClass
{
    const char* name;
    // Returns MControlFont, the common base that lets the routing table treat all the classes
    // alike; the readers below cast back to the concrete class.
    std::function<MControlFont*(MObject*)> make;
    std::function<int(MControlFont*)> state;
    std::function<int(MControlFont*)> check;  // the down state for the icon button
};

// The id is 3 for every button made here, which is why the expected events in the step tables
// begin with 3.
template <class T>
MControlFont* MakeButton(MObject* owner)
{
    return new T(owner, 3, CRect(10, 10, 110, 40), L"Go", 1, 1);
}
// The colour swatch needs its own version because its constructor takes no title.
template <>
MControlFont* MakeButton<CColorButton>(MObject* owner)
{
    return new CColorButton(owner, 3, CRect(10, 10, 110, 40), 1, 1);
}

// Builds a table entry whose two readers cast to T, so they may only be given a button that came
// from the same entry. The check value is read through a member pointer: m_nCheck unless the
// caller names another int, as CIconButton does with m_nDown.
template <class T>
GroupedClass Grouped(const char* name, int T::*check = &T::m_nCheck)
{
    return {name, &MakeButton<T>, [](MControlFont* c) { return static_cast<T*>(c)->m_nState; },
            [check](MControlFont* c) { return static_cast<T*>(c)->*check; }};
}

// Tries the concrete classes in turn, since the steps hold only an MControl. Swatches and icon
// buttons are not covered because their steps never call it; a class that matches nothing is
// reported as a failure and gives -1.
int SetCheckOf(MControl* c, int v)
{
    if (auto* b = dynamic_cast<CCheckButton*>(c)) return b->SetCheck(v);
    if (auto* b = dynamic_cast<TextCheckButton*>(c)) return b->SetCheck(v);
    if (auto* b = dynamic_cast<CRadioButton*>(c)) return b->SetCheck(v);
    if (auto* b = dynamic_cast<KeyLayerButton*>(c)) return b->SetCheck(v);
    if (auto* b = dynamic_cast<CSelectButton*>(c)) return b->SetCheck(v);
    ADD_FAILURE() << "no SetCheck";
    return -1;
}

// One input and the look, check state and events it gives.
struct GroupedStep
{
    // Steps are cumulative: each one starts from the look and check state the previous one left,
    // so inserting or reordering steps changes what the later ones must expect.
    const char* input;
    std::function<void(MControl*)> act;
    // Looks are 0 normal, 1 hover, 2 pressed and 3 disabled. Classes with eight looks add 4 when
    // checked, so a check box released inside shows 1 + 4 = 5, and a checked one that is disabled
    // shows 7.
    int state, check;
    // The exact events, in order, as id, code and two parameters. Code 2 is a click and code 7 the
    // Space key, whose last value is the check state: {3, 7, 0, 1} means button 3 is now checked.
    // An empty list demands silence.
    std::vector<Event> events;
};

void GroupMove(MControl* c, CPoint p)
{
    c->OnControlMouseMove(0, p);
}
void GroupDown(MControl* c, CPoint p)
{
    c->OnControlLButtonDown(MK_LBUTTON, p);
}
void GroupUp(MControl* c, CPoint p)
{
    c->OnControlLButtonUp(0, p);
}
// A double click on a button without double-click handling is another press.
void DoubleClick(MControl* c, CPoint p)
{
    c->OnLButtonDblClk(0, p);
}
// Sends one key press with a repeat count of 1. The steps named shift+space pass 16 as the
// modifiers and expect that nothing happens.
void Key(MControl* c, UINT key, UINT modifiers = 0)
{
    c->OnControlKeyDown(key, 1, modifiers);
}

// Check boxes (and the text check box): a click toggles, Space toggles while
// the key flag is held (a press on a checked box or Tab sets it).
const std::vector<GroupedStep> kToggleSteps = {
    {"hover in", [](MControl* c) { GroupMove(c, kGroupIn); }, 1, 0, {}},
    {"press", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 0, {}},
    {"release inside", [](MControl* c) { GroupUp(c, kGroupIn); }, 5, 1, {{3, 2, 0, 0}}},
    {"hover out", [](MControl* c) { GroupMove(c, kGroupOut); }, 4, 1, {}},
    {"press, drag out, release outside",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupMove(c, kGroupOut), GroupUp(c, kGroupOut); },
     4,
     1,
     {}},
    {"space", [](MControl* c) { Key(c, VK_SPACE); }, 0, 0, {{3, 7, 0, 0}}},
    {"space again", [](MControl* c) { Key(c, VK_SPACE); }, 4, 1, {{3, 7, 0, 1}}},
    {"shift+space", [](MControl* c) { Key(c, VK_SPACE, 16); }, 4, 1, {}},
    {"enter", [](MControl* c) { Key(c, VK_RETURN); }, 4, 1, {}},
    {"focus leaves", [](MControl* c) { c->SetControlFocus(0); }, 4, 1, {}},
    {"space without key flag", [](MControl* c) { Key(c, VK_SPACE); }, 4, 1, {}},
    {"release without press", [](MControl* c) { GroupUp(c, kGroupIn); }, 5, 1, {}},
    {"disable", [](MControl* c) { c->SetEnabled(0); }, 7, 1, {}},
    {"click while disabled",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     7,
     1,
     {}},
    {"SetCheck while disabled", [](MControl* c) { SetCheckOf(c, 0); }, 7, 1, {}},
    {"enable", [](MControl* c) { c->SetEnabled(1); }, 4, 1, {}},
    {"focus by Tab, space",
     [](MControl* c) { c->SetControlFocus(1), Key(c, VK_SPACE); },
     0,
     0,
     {{3, 7, 0, 0}}},
    {"SetCheck(5) keeps 5", [](MControl* c) { SetCheckOf(c, 5); }, 4, 5, {}},
    {"double click", [](MControl* c) { DoubleClick(c, kGroupIn); }, 6, 5, {}},
    {"release after the double click",
     [](MControl* c) { GroupUp(c, kGroupIn); },
     1,
     0,
     {{3, 2, 0, 0}}},
    {"hover out again", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 0, {}},
};

// Radio buttons and key-layer buttons: a click or Space selects.
const std::vector<GroupedStep> kRadioSteps = {
    {"hover in", [](MControl* c) { GroupMove(c, kGroupIn); }, 1, 0, {}},
    {"hover out", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 0, {}},
    {"press", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 0, {}},
    {"drag outside", [](MControl* c) { GroupMove(c, kGroupOut); }, 2, 0, {}},
    {"release outside", [](MControl* c) { GroupUp(c, kGroupOut); }, 0, 0, {}},
    {"release without press", [](MControl* c) { GroupUp(c, kGroupIn); }, 1, 0, {}},
    {"press again", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 0, {}},
    {"release inside", [](MControl* c) { GroupUp(c, kGroupIn); }, 5, 1, {{3, 2, 0, 0}}},
    {"hover out when selected", [](MControl* c) { GroupMove(c, kGroupOut); }, 4, 1, {}},
    {"double click", [](MControl* c) { DoubleClick(c, kGroupIn); }, 6, 1, {}},
    {"release after the double click",
     [](MControl* c) { GroupUp(c, kGroupIn); },
     5,
     1,
     {{3, 2, 0, 0}}},
    {"enter", [](MControl* c) { Key(c, VK_RETURN); }, 5, 1, {}},
    {"space", [](MControl* c) { Key(c, VK_SPACE); }, 4, 1, {{3, 7, 0, 1}}},
    {"shift+space", [](MControl* c) { Key(c, VK_SPACE, 16); }, 4, 1, {}},
    {"SetCheck(0)", [](MControl* c) { SetCheckOf(c, 0); }, 0, 0, {}},
    {"disable", [](MControl* c) { c->SetEnabled(0); }, 3, 0, {}},
    {"hover while disabled", [](MControl* c) { GroupMove(c, kGroupIn); }, 3, 0, {}},
    {"click while disabled",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     3,
     0,
     {}},
    {"space while disabled", [](MControl* c) { Key(c, VK_SPACE); }, 3, 0, {{3, 7, 0, 0}}},
    {"SetCheck while disabled", [](MControl* c) { SetCheckOf(c, 1); }, 3, 0, {}},
    {"enable", [](MControl* c) { c->SetEnabled(1); }, 0, 0, {}},
    {"focus leaves, space", [](MControl* c) { c->SetControlFocus(0), Key(c, VK_SPACE); }, 0, 0, {}},
    {"focus by Tab, space",
     [](MControl* c) { c->SetControlFocus(1), Key(c, VK_SPACE); },
     4,
     1,
     {{3, 7, 0, 1}}},
};

// Select buttons: four looks; a selected one always shows the pressed frame.
const std::vector<GroupedStep> kSelectSteps = {
    {"hover in", [](MControl* c) { GroupMove(c, kGroupIn); }, 1, 0, {}},
    {"hover out", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 0, {}},
    {"press", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 0, {}},
    {"drag outside", [](MControl* c) { GroupMove(c, kGroupOut); }, 2, 0, {}},
    {"release outside", [](MControl* c) { GroupUp(c, kGroupOut); }, 0, 0, {}},
    {"click",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     2,
     1,
     {{3, 2, 0, 0}}},
    {"hover out when selected", [](MControl* c) { GroupMove(c, kGroupOut); }, 2, 1, {}},
    {"hover in when selected", [](MControl* c) { GroupMove(c, kGroupIn); }, 2, 1, {}},
    {"double click", [](MControl* c) { DoubleClick(c, kGroupIn); }, 2, 1, {}},
    {"release after the double click",
     [](MControl* c) { GroupUp(c, kGroupIn); },
     2,
     1,
     {{3, 2, 0, 0}}},
    {"enter", [](MControl* c) { Key(c, VK_RETURN); }, 2, 1, {}},
    {"space", [](MControl* c) { Key(c, VK_SPACE); }, 2, 1, {{3, 7, 0, 1}}},
    {"SetCheck(0)", [](MControl* c) { SetCheckOf(c, 0); }, 0, 0, {}},
    {"disable", [](MControl* c) { c->SetEnabled(0); }, 3, 0, {}},
    {"hover while disabled", [](MControl* c) { GroupMove(c, kGroupIn); }, 3, 0, {}},
    {"click while disabled",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     3,
     0,
     {}},
    {"space while disabled", [](MControl* c) { Key(c, VK_SPACE); }, 3, 0, {{3, 7, 0, 0}}},
    {"enable", [](MControl* c) { c->SetEnabled(1); }, 0, 0, {}},
};

// Colour swatches: selected at the press (code 1), code 2 for a click; no keys.
const std::vector<GroupedStep> kSwatchSteps = {
    {"hover in", [](MControl* c) { GroupMove(c, kGroupIn); }, 1, 0, {}},
    {"hover out", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 0, {}},
    {"press", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 1, {{3, 1, 0, 0}}},
    {"drag outside", [](MControl* c) { GroupMove(c, kGroupOut); }, 2, 1, {}},
    {"release outside", [](MControl* c) { GroupUp(c, kGroupOut); }, 0, 1, {}},
    {"press again", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 1, {{3, 1, 0, 0}}},
    {"release inside", [](MControl* c) { GroupUp(c, kGroupIn); }, 1, 1, {{3, 2, 0, 0}}},
    {"release without press", [](MControl* c) { GroupUp(c, kGroupIn); }, 1, 1, {}},
    {"double click", [](MControl* c) { DoubleClick(c, kGroupIn); }, 2, 1, {{3, 1, 0, 0}}},
    {"release after the double click",
     [](MControl* c) { GroupUp(c, kGroupIn); },
     1,
     1,
     {{3, 2, 0, 0}}},
    {"space", [](MControl* c) { Key(c, VK_SPACE); }, 1, 1, {}},
    {"enter", [](MControl* c) { Key(c, VK_RETURN); }, 1, 1, {}},
    {"disable", [](MControl* c) { c->SetEnabled(0); }, 3, 1, {}},
    {"hover while disabled", [](MControl* c) { GroupMove(c, kGroupIn); }, 3, 1, {}},
    {"click while disabled",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     3,
     1,
     {}},
    {"enable", [](MControl* c) { c->SetEnabled(1); }, 0, 1, {}},
};

// Icon buttons: down at the press (code 1); a release inside selects, with or
// without a press on it (code 2); moves follow the pointer even while pressed.
const std::vector<GroupedStep> kIconSteps = {
    {"hover in", [](MControl* c) { GroupMove(c, kGroupIn); }, 1, 0, {}},
    {"hover out", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 0, {}},
    {"press", [](MControl* c) { GroupDown(c, kGroupIn); }, 2, 1, {{3, 1, 0, 0}}},
    {"drag outside", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 1, {}},
    {"release outside", [](MControl* c) { GroupUp(c, kGroupOut); }, 0, 1, {}},
    {"release without press", [](MControl* c) { GroupUp(c, kGroupIn); }, 2, 1, {{3, 2, 0, 0}}},
    {"hover out after it", [](MControl* c) { GroupMove(c, kGroupOut); }, 0, 1, {}},
    {"double click", [](MControl* c) { DoubleClick(c, kGroupIn); }, 2, 1, {{3, 1, 0, 0}}},
    {"release after the double click",
     [](MControl* c) { GroupUp(c, kGroupIn); },
     2,
     1,
     {{3, 2, 0, 0}}},
    {"space", [](MControl* c) { Key(c, VK_SPACE); }, 2, 1, {}},
    {"enter", [](MControl* c) { Key(c, VK_RETURN); }, 2, 1, {}},
    {"disable", [](MControl* c) { c->SetEnabled(0); }, 3, 1, {}},
    {"hover while disabled", [](MControl* c) { GroupMove(c, kGroupIn); }, 3, 1, {}},
    {"click while disabled",
     [](MControl* c) { GroupDown(c, kGroupIn), GroupUp(c, kGroupIn); },
     3,
     1,
     {}},
    {"enable", [](MControl* c) { c->SetEnabled(1); }, 0, 1, {}},
};

// Pairs each class with the steps it must follow. Check box and text check box share one list, as
// do radio and key-layer buttons, so a change in the behaviour of one class of a pair means giving
// it a list of its own.
const struct
{
    GroupedClass cls;
    // Held by reference, so it must name a list that outlives the table; the lists above are
    // namespace-scope constants.
    const std::vector<GroupedStep>& steps;
    int tabStop, frames;  // frames -1: not a strip of looks of its own
} kGroupedTable[] = {
    {Grouped<CCheckButton>("CCheckButton"), kToggleSteps, 1, 8},
    {Grouped<TextCheckButton>("TextCheckButton"), kToggleSteps, 1, 8},
    {Grouped<CRadioButton>("CRadioButton"), kRadioSteps, 1, 8},
    {Grouped<KeyLayerButton>("KeyLayerButton"), kRadioSteps, 1, 8},
    {Grouped<CSelectButton>("CSelectButton"), kSelectSteps, 1, 4},
    {Grouped<CColorButton>("CColorButton"), kSwatchSteps, 0, -1},
    {Grouped<CIconButton>("CIconButton", &CIconButton::m_nDown), kIconSteps, 0, -1},
};

}  // namespace

// Drives one button of each class through its whole list. For the check box the first steps give
// look 1 on hover, 2 on press, then 5 with the check at 1 and one click event on release; a later
// press that is dragged out and released outside ends at look 4 with the check unchanged.
TEST(GroupedButtons, RoutingTable)
{
    for (const auto& entry : kGroupedTable) {
        // Owner, Box and button are new for each class, so no state carries over from one list to
        // the next.
        RecordingOwner owner;
        Box box(&owner);
        MControlFont* button = box.Add(entry.cls.make(&box));
        EXPECT_EQ(button->IsTabStop(), entry.tabStop) << entry.cls.name;
        // A value of -1 marks the classes whose frame count is not tested.
        if (entry.frames > 0) {
            EXPECT_EQ(button->m_nFrameCount, entry.frames) << entry.cls.name;
        }
        for (const GroupedStep& step : entry.steps) {
            // Names the class and the input, because all failures come from the same three lines
            // below.
            SCOPED_TRACE(std::string(entry.cls.name) + ": " + step.input);
            // Clears only the record and not the button, so the comparison sees just the events of
            // this step.
            owner.Clear();
            step.act(button);
            EXPECT_EQ(entry.cls.state(button), step.state);
            EXPECT_EQ(entry.cls.check(button), step.check);
            EXPECT_EQ(owner.events, step.events);
        }
    }
}

// Checks which buttons a selection clears: those with the same owner, class and group name. One
// button differs in the group name and one in the class, and a third is disabled but otherwise
// belongs to the group.
TEST(RadioStyle, ClickSelectsAndClearsTheGroupOnly)
{
    RecordingOwner owner;
    Box box(&owner);
    auto* a = box.Add(new CRadioButton(&box, 1, Slot(0), L"A", 1, 1));
    auto* b = box.Add(new CRadioButton(&box, 2, Slot(1), L"B", 1, 1));
    auto* other = box.Add(new CRadioButton(&box, 3, Slot(2), L"C", 1, 1));
    auto* layer = box.Add(new KeyLayerButton(&box, 4, Slot(3), L"Fn", 1, 1));
    auto* disabled = box.Add(new CRadioButton(&box, 5, Slot(4), L"E", 1, 1));
    // Names are given before any button is checked, because checking one clears the others in the
    // group it has at that moment.
    for (auto* r : {a, b, disabled}) r->SetGroupName(L"mode");
    other->SetGroupName(L"other");
    layer->SetGroupName(L"mode");
    other->SetCheck(1);
    layer->SetCheck(1);
    // Checked first and disabled afterwards, since a disabled radio button ignores SetCheck.
    disabled->SetCheck(1);
    disabled->SetEnabled(0);

    owner.Clear();
    Click(a, In(0));
    EXPECT_EQ(a->GetCheck(), 1);
    // Look 5 is hover plus checked: the click ended with the pointer inside the button.
    EXPECT_EQ(a->m_nState, 5);
    EXPECT_EQ(owner.events, (std::vector<Event>{{1, 2, 0, 0}}));
    EXPECT_EQ(disabled->GetCheck(), 0);  // a disabled radio is still cleared
    EXPECT_EQ(other->GetCheck(), 1);     // another group
    EXPECT_EQ(layer->GetCheck(), 1);     // another class, same group name

    Click(b, In(1));
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(a->m_nState, 0);

    // SetCheck(1) on a selected button does not run the reset again.
    a->SetControlCheck(1);
    // SetControlCheck has just checked a without running the reset, so a and b are both checked.
    // The check value of b does not change here, and a therefore stays checked.
    b->SetCheck(1);
    EXPECT_EQ(a->GetCheck(), 1);
    // A changed value does.
    b->SetCheck(0);
    // Cleared so that the check below covers only SetCheck: it runs the reset but, unlike a click,
    // sends no event.
    owner.Clear();
    b->SetCheck(1);
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_TRUE(owner.events.empty());

    // The reset by group name, called directly.
    a->SetControlCheck(1);
    // Clears the other members and leaves the check of the button it is called on alone.
    EXPECT_EQ(b->ResetGroupCheck(), 1);
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(b->GetCheck(), 1);

    // Empty group names form one group among themselves.
    auto* x = box.Add(new CRadioButton(&box, 6, Slot(5), L"X", 1, 1));
    auto* y = box.Add(new CRadioButton(&box, 7, Slot(6), L"Y", 1, 1));
    y->SetGroupName(nullptr);
    EXPECT_TRUE(y->GetGroupName().IsEmpty());
    // No name is ever given to x, and y was given null; both end up in the empty group. Checking y
    // must clear x but not b, which belongs to the group mode.
    x->SetCheck(1);
    y->SetCheck(1);
    EXPECT_EQ(x->GetCheck(), 0);
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST(RadioStyle, SpaceSelectsEvenDisabledReportsTheState)
{
    RecordingOwner owner;
    Box box(&owner);
    auto* a = box.Add(new CRadioButton(&box, 1, Slot(0), L"A", 1, 1));
    auto* b = box.Add(new CRadioButton(&box, 2, Slot(1), L"B", 1, 1));
    b->SetCheck(1);
    // Sets the key flag, without which Space is ignored.
    a->SetControlFocus(1);
    owner.Clear();
    EXPECT_EQ(a->OnControlKeyDown(VK_SPACE, 1, 0), 1);
    EXPECT_EQ(a->GetCheck(), 1);
    // Selecting by key gives the normal checked look, 4, and not the hovered 5 that a click
    // leaves.
    EXPECT_EQ(a->m_nState, 4);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(owner.events, (std::vector<Event>{{1, 7, 0, 1}}));
    // Disabled with the key flag still set: code 7 with the unchanged state.
    b->SetControlFocus(1);
    // Disabling does not take the key flag away. By now a has cleared b, so the Space below must
    // report code 7 with 0 and leave the check at 0.
    b->SetEnabled(0);
    owner.Clear();
    EXPECT_EQ(b->OnControlKeyDown(VK_SPACE, 1, 0), 1);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(owner.events, (std::vector<Event>{{2, 7, 0, 0}}));
    // Without an owner the reset reports 0.
    CRadioButton loose(nullptr, 9, Slot(0), L"", 1, 1);
    // With a null owner there are no siblings to go through, and the call must return 0 instead of
    // using the pointer.
    EXPECT_EQ(loose.ResetGroupCheck(), 0);
}

// The same group name is used on the dialog and inside a panel on it. Each container has its own
// group, because the owner is part of the rule.
TEST(RadioStyle, DialogAndPanelAreSeparateGroups)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"groups", WS_POPUP, 0, CRect(0, 0, 400, 200)), nullptr);
    auto* top =
        static_cast<CRadioButton*>(dialog.CreateControl(L"CRadioButton", 1, Slot(0), L"top", 1, 1));
    auto* top2 = static_cast<CRadioButton*>(
        dialog.CreateControl(L"CRadioButton", 2, Slot(1), L"top2", 1, 1));
    MPanel* panel = dialog.AddPanel(3, CRect(0, 50, 400, 200));
    auto* inner = static_cast<CRadioButton*>(
        panel->CreateControl(L"CRadioButton", 4, CRect(10, 60, 60, 90), L"inner", 1, 1));
    ASSERT_TRUE(top && top2 && inner);
    for (auto* r : {top, top2, inner}) r->SetGroupName(L"g");
    top->SetCheck(1);
    // Must not clear top, which has the same class and group name but the dialog as its owner.
    inner->SetCheck(1);
    EXPECT_EQ(top->GetCheck(), 1);
    top2->SetCheck(1);
    EXPECT_EQ(top->GetCheck(), 0);
    EXPECT_EQ(inner->GetCheck(), 1);
    dialog.DestroyWindow();
}

TEST(CSelectButton, SelectedShowsThePressedFrameAlways)
{
    RecordingOwner owner;
    Box box(&owner);
    auto* a = box.Add(new CSelectButton(&box, 1, Slot(0), L"A", 1, 1));
    auto* b = box.Add(new CSelectButton(&box, 2, Slot(1), L"B", 1, 1));
    auto* hidden = box.Add(new CSelectButton(&box, 3, Slot(2), L"C", 0, 1));
    EXPECT_EQ(a->m_nFrameCount, 4);
    EXPECT_EQ(a->m_clrText.GetValue(), 0xFEFFFFFFu);
    // Checked before the others are used. No group names are set, so all three share a group and
    // only its being hidden keeps this button from being cleared by the click on a.
    hidden->SetCheck(1);
    Click(a, In(0));
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(a->m_nState, 2);
    a->OnControlMouseMove(0, kGroupOut);
    EXPECT_EQ(a->m_nState, 2);
    EXPECT_EQ(hidden->GetCheck(), 1);  // hidden members are not cleared
    Click(b, In(1));
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(a->m_nState, 0);
    b->SetEnabled(0);
    // The disabled look wins over the selected one while the button is disabled. The selection
    // itself is kept, so enabling it again brings back look 2 and not 0.
    EXPECT_EQ(b->m_nState, 3);
    b->SetEnabled(1);
    EXPECT_EQ(b->m_nState, 2);
}

TEST(CColorButton, SelectedAtThePressHoverWithoutRepaint)
{
    RecordingOwner owner;
    Box box(&owner);
    auto* a = box.Add(new CColorButton(&box, 1, Slot(0), 1, 1));
    auto* b = box.Add(new CColorButton(&box, 2, Slot(1), 1, 1));
    auto* off = box.Add(new CColorButton(&box, 3, Slot(2), 1, 1));
    // The swatch must be checked while it is still enabled, as SetCheck has no effect afterwards.
    // The Clear that follows drops whatever this preparation recorded.
    off->SetCheck(1);
    off->SetEnabled(0);
    owner.Clear();
    EXPECT_EQ(a->OnControlMouseMove(0, In(0)), 1);
    EXPECT_EQ(a->m_nState, 1);
    // The hover look is stored and the move reports 1, but no repaint may be requested for it.
    EXPECT_TRUE(owner.updates.empty());
    a->OnControlLButtonDown(0, In(0));
    EXPECT_EQ(a->GetCheck(), 1);
    // The group reset repaints the other live member, then code 1, then the press's repaint.
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"repaint 0", "event 1", "repaint 0"}));
    owner.Clear();
    a->OnControlLButtonUp(0, In(0));
    // On release the order is the reverse of the end of a press: repaint first, then the click
    // event.
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"repaint 0", "event 2"}));
    Click(b, In(1));
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(off->GetCheck(), 1);  // a disabled swatch is not cleared
    // SetColor repaints only on a change; SetCheck only while enabled.
    owner.Clear();
    b->SetColor(0x123456);
    b->SetColor(0x123456);
    EXPECT_EQ(b->GetColor(), 0x123456u);
    // Two calls with the same colour give one repaint, so the second call must notice that nothing
    // changed.
    EXPECT_EQ(owner.updates.size(), 1u);
    b->SetEnabled(0);
    // The result is 1 although the swatch is disabled, so the return value does not tell whether
    // the check was changed.
    EXPECT_EQ(b->SetCheck(0), 1);
    // A swatch has no key handling, so even an enabled one returns 0 for Space.
    EXPECT_EQ(a->OnControlKeyDown(VK_SPACE, 1, 0), 0);
}

TEST(CIconButton, DownAtPressSelectedAtReleaseGroupClearsDown)
{
    RecordingOwner owner;
    Box box(&owner);
    auto* a = box.Add(new CIconButton(&box, 1, Slot(0), L"Profile 1", 1, 1));
    auto* b = box.Add(new CIconButton(&box, 2, Slot(1), L"Profile 2", 1, 1));
    a->OnControlLButtonDown(0, In(0));
    EXPECT_EQ(a->m_nDown, 1);
    EXPECT_EQ(owner.Codes(), std::vector<UINT>{1});
    owner.Clear();
    // A release inside selects, whatever the state before (2 before the repaint).
    a->OnControlLButtonUp(0, In(0));
    EXPECT_EQ(a->m_nState, 2);
    EXPECT_EQ(owner.Codes(), std::vector<UINT>{2});
    owner.Clear();
    // There was no press on b, yet the release selects it. The journal shows the group reset's
    // repaint, then code 2, then the button's own repaint, and a loses its down state.
    b->OnControlLButtonUp(0, In(1));
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"repaint 0", "event 2", "repaint 0"}));
    EXPECT_EQ(a->m_nDown, 0);
    EXPECT_EQ(b->m_nDown, 1);
    // The button was already down, and after this call with 1 it is up. The argument is therefore
    // not simply stored in m_nDown.
    EXPECT_EQ(b->SetDownState(1), 1);
    EXPECT_EQ(b->m_nDown, 0);
    // The number is kept as given and not reduced to 1, as GetCheck shows.
    EXPECT_EQ(b->SetCheck(7), 1);
    EXPECT_EQ(b->GetCheck(), 7);
    EXPECT_STREQ(b->GetClassNameW(), L"IconButton");
    // The tip window is created only when tips are allowed.
    b->SetTips(true);
    EXPECT_EQ(b->m_pTips, nullptr);
}

// The control is given the recording owner directly, without a Box, because a check box toggles
// alone and needs no siblings.
TEST(TextCheckButton, BehavesAsACheckBox)
{
    RecordingOwner owner;
    TextCheckButton box(&owner, 8, CRect(10, 10, 110, 40), L"Sync", 1, 1);
    EXPECT_EQ(box.m_clrText.GetValue(), 0xFEFFFFFFu);
    EXPECT_EQ(box.m_clrDown.GetValue(), 0xFEC95100u);
    Click(&box, kGroupIn);
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(owner.Codes(), std::vector<UINT>{2});
    box.SetControlFocus(1);
    owner.Clear();
    // The click left the box checked, so Space toggles it back and the event's last value is 0.
    // The key works because the focus call before it set the key flag.
    box.OnControlKeyDown(VK_SPACE, 1, 0);
    EXPECT_EQ(owner.events, (std::vector<Event>{{8, 7, 0, 0}}));
}

// Needs a real dialog because the tip is a window of its own. The tip is created by the first move
// after tips are allowed, not by SetShowTips itself.
TEST(CIconButton, KeyTipWindowOnlyWhenAllowedAndDestroyedWithTheButton)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"tips", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    auto* button = static_cast<CIconButton*>(
        dialog.CreateControl(L"CIconButton", 1, CRect(10, 10, 110, 40), L"P", 1, 1));
    ASSERT_NE(button, nullptr);
    button->OnControlMouseMove(0, CPoint(20, 20));
    EXPECT_EQ(button->m_pTips, nullptr);
    button->SetShowTips(true);
    button->OnControlMouseMove(0, CPoint(30, 20));
    ASSERT_NE(button->m_pTips, nullptr);
    // The handle is copied now, because neither the button nor its m_pTips may be used once
    // RemoveControl has run.
    HWND tips = button->m_pTips->GetSafeHwnd();
    EXPECT_TRUE(IsWindow(tips));
    dialog.GetPaintManager()->RemoveControl(button);
    EXPECT_FALSE(IsWindow(tips));
    dialog.DestroyWindow();
}

// Passing null must empty a name or tip that was set before, so each case starts from a non-empty
// value; otherwise a call that did nothing would pass too.
TEST(GroupedButtons, NullGroupNamesAndTipsAreEmpty)
{
    RecordingOwner owner;
    const CRect rect(10, 10, 110, 40);
    CSelectButton select(&owner, 1, rect, L"S", 1, 1);
    KeyLayerButton layer(&owner, 2, rect, L"Fn", 1, 1);
    CColorButton swatch(&owner, 3, rect, 1, 1);
    CIconButton icon(&owner, 4, rect, L"P", 1, 1);
    // The key-layer button already starts with a name, which is why its case below passes null
    // without setting another name first.
    EXPECT_EQ(layer.GetGroupName(), CString(L"KeyLayerButton"));
    const std::pair<const char*, std::function<CString()>> names[] = {
        {"CSelectButton",
         [&] {
             return select.SetGroupName(L"g"), select.SetGroupName(nullptr), select.GetGroupName();
         }},
        {"KeyLayerButton", [&] { return layer.SetGroupName(nullptr), layer.GetGroupName(); }},
        {"CColorButton",
         [&] {
             return swatch.SetGroupName(L"g"), swatch.SetGroupName(nullptr), swatch.GetGroupName();
         }},
        {"CIconButton",
         [&] { return icon.SetGroupName(L"g"), icon.SetGroupName(nullptr), icon.GetGroupName(); }},
    };
    // Each lambda sets, clears and reads the name through comma operators, so only the last value,
    // the name after the null, is returned and checked.
    for (const auto& [name, setNull] : names) EXPECT_TRUE(setNull().IsEmpty()) << name;
    icon.SetTips(L"a", L"b", L"c");
    const wchar_t* none = nullptr;
    icon.SetTips(none, none, none);
    // All three texts must be replaced by empty ones, not left at a, b and c. Setting texts alone
    // must not create the tip window either.
    for (const CString& tip : icon.m_strTips) EXPECT_TRUE(tip.IsEmpty());
    EXPECT_EQ(icon.m_pTips, nullptr);
}
