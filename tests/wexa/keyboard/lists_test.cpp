// The profile list, the macro event list, the macro list and the list box:
// scrolling, selection, notifications and the in-place editor (the native
// edit window laid over a row); the device cards and the device tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "CDeviceList.h"
#include "KeyboardCtrl.h"
#include "CRecordList.h"
#include "KeyboardLayout.h"
#include "MListBox.h"
#include "MacroList.h"
#include "ProfileList.h"
#include "WidgetHost.h"
#include "DirectPixels.h"
#include "RunPicture.h"
#include "LockWaiters.h"
#include "MRender.h"

namespace kbtest {
namespace {

using namespace WEXA;

CString Fmt(const wchar_t* format, int value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// Types into an open editor (the edit window reports each change itself).
void Type(CEditWindow* editor, const wchar_t* text)
{
    ASSERT_NE(editor, nullptr);
    ::SetWindowTextW(editor->GetSafeHwnd(), text);
}

bool Shown(CEditWindow* editor)
{
    return editor && ::IsWindow(editor->GetSafeHwnd()) && ::IsWindowVisible(editor->GetSafeHwnd());
}

// Runs the window's messages for a while: keys given to the system arrive
// through its input queue.
void PumpFor(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    do {
        testutil::PumpPending();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
    testutil::PumpPending();
}

void SendKey(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = WORD(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Keys as the keyboard gives them, to the window holding the keyboard focus
// (the open editor): each pressed and released, Ctrl held when asked.
void PressKeys(const char* keys, bool withCtrl = false)
{
    if (withCtrl) SendKey(VK_CONTROL, false);
    for (const char* k = keys; *k; ++k) {
        SendKey(WORD(*k), false);
        SendKey(WORD(*k), true);
    }
    if (withCtrl) SendKey(VK_CONTROL, true);
    PumpFor(60);
}

void PressReturn()
{
    SendKey(VK_RETURN, false);
    SendKey(VK_RETURN, true);
    PumpFor(60);
}

std::vector<UINT> CodesOf(const std::vector<Event>& events)
{
    std::vector<UINT> codes;
    for (const Event& e : events) codes.push_back(e.code);
    return codes;
}

// The profile list as the skin dresses it, with no rows yet.
ProfileList* MakeProfileList(WidgetHost& host)
{
    auto* list = host.Make<ProfileList>(L"ProfileList", 53, CRect(20, 20, 260, 320));
    if (!list) return nullptr;
    list->SetImage(L"img_profile_more.png", 2);
    list->SetItemBkg(L"img_tab_item.png");
    return list;
}

// The macro list with its row and edit-button pictures, with no rows yet.
MacroList* MakeMacroList(WidgetHost& host)
{
    auto* list = host.Make<MacroList>(L"MacroList", 209, CRect(20, 20, 270, 220));
    if (!list) return nullptr;
    EXPECT_EQ(list->SetImage(L"img_list_bkg.png", 4), 1);
    EXPECT_EQ(list->SetEditImage(L"btn_more.png", 4), 1);
    list->SetControlRect(list->GetRect());
    return list;
}

// ---- profile list ----

class ProfileListTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        list = MakeProfileList(host);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 10; ++i)
            list->AddItem(Fmt(L"Profile %d", i + 1), 100 + i, L"icon\\icon_profile.png");
        list->SetScrollPos(0);
        Paint(list);
    }
    // Centre of a drawn row in window coordinates.
    CPoint RowPoint(int row, int x = 60) const
    {
        return CPoint(20 + x, 20 + (row - list->GetFirstDrawn()) * 50 - list->GetRowOffset() + 23);
    }
    // The middle of a drawn row's button.
    CPoint ButtonPoint(int row) const { return CPoint(20 + 235 - 20, RowPoint(row).y); }
    // The left button pressed at one point and released at another.
    void Drag(CPoint from, CPoint to)
    {
        list->OnControlMouseMove(0, from);
        list->OnControlLButtonDown(MK_LBUTTON, from);
        list->OnControlMouseMove(MK_LBUTTON, to);
        list->OnControlLButtonUp(0, to);
    }
    void Click(CPoint at) { Drag(at, at); }
    ProfileList* list = nullptr;
};

TEST_F(ProfileListTest, TenRowsInThreeHundredPixelsScroll)
{
    CScrollVertical* bar = list->m_pScrollVertical;
    EXPECT_TRUE(bar->m_bVisible);
    EXPECT_EQ(bar->GetScrollMaxRange(), 500);
    struct Case
    {
        int position, first, last;
    } cases[] = {{0, 0, 6}, {500, 4, 9}, {250, 2, 8}};
    for (const Case& c : cases) {
        bar->m_nPosition = c.position;
        Paint(list);
        EXPECT_EQ(list->GetFirstDrawn(), c.first) << c.position;
        EXPECT_EQ(list->GetLastDrawn(), c.last) << c.position;
        EXPECT_EQ(list->GetRowOffset(), 0) << c.position;
    }
    // A row scrolled out of view is never hovered, whatever its stale rectangle says.
    list->OnControlMouseMove(0, CPoint(60, 30));
    EXPECT_EQ(list->GetHoverItem(), 2);
    list->SetScrollPos(3);  // any argument scrolls to the top
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
}

TEST_F(ProfileListTest, AClickOpensTheRenameBoxAndReportsTheRow)
{
    list->SetCurData(100);  // the owner's current row: the pointer never changes it
    const CPoint p = RowPoint(1);
    list->OnControlMouseMove(0, p);
    list->OnControlLButtonDown(MK_LBUTTON, p);
    EXPECT_EQ(list->GetEditItem(), -1) << "a press alone is no click";
    EXPECT_TRUE(Codes(53).empty());
    list->OnControlLButtonUp(0, p);
    EXPECT_EQ(Codes(53).back(), (Event{53, ProfileList::kRowClicked, 0, 1}));
    EXPECT_EQ(list->GetSelectItem(), 0);
    EXPECT_EQ(list->GetEditItem(), 1);
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    CRect box;
    list->GetTextRect(box);
    EXPECT_EQ(box.Height(), 20);  // 14-pixel font: 20 high, centred in the 47-pixel row
    EXPECT_EQ(box.top - (20 + 50), (47 - 20) / 2);
    EXPECT_EQ(box.left, 25);

    // The same text sends nothing; a new one sends kRenamed once and renames the row.
    list->SetControlFocus(0);
    EXPECT_FALSE(Shown(list->GetEditWindow()));
    EXPECT_EQ(CodesOf(Codes(53)), (std::vector<UINT>{ProfileList::kRowClicked}));
    Click(p);
    Type(list->GetEditWindow(), L"Gaming");
    list->SetControlFocus(0);
    EXPECT_EQ(Codes(53).back(), (Event{53, ProfileList::kRenamed, 0, 1}));
    EXPECT_EQ(list->GetItemText(1), CString(L"Gaming"));
    EXPECT_EQ(CodesOf(Codes(53)),
              (std::vector<UINT>{ProfileList::kRowClicked, ProfileList::kRowClicked,
                                 ProfileList::kRenameTextChanged, ProfileList::kRenamed}));

    // The row button reports kRowButtonClicked, and opens no rename.
    Click(ButtonPoint(2));
    EXPECT_EQ(Codes(53).back(), (Event{53, ProfileList::kRowButtonClicked, 0, 2}));
    EXPECT_EQ(list->GetEditItem(), -1);
    EXPECT_EQ(list->GetSelectItem(), 0);
}

// Only a press and a release on the same part of one row is a click: a
// release over a row's button ends no click on the row, and a release that
// ends a press elsewhere (the click that closed a menu) reports nothing.
TEST_F(ProfileListTest, APressMovedOffItsPartOfTheRowIsNoClick)
{
    list->SetCurData(100);
    const struct
    {
        const char* what;
        CPoint from, to;
    } drags[] = {
        {"name to button", RowPoint(1), ButtonPoint(1)},
        {"button to name", ButtonPoint(1), RowPoint(1)},
        {"one row's name to another's", RowPoint(2), RowPoint(1)},
        {"one row's button to another's", ButtonPoint(2), ButtonPoint(1)},
        {"outside the list onto a row", CPoint(300, 60), RowPoint(1)},
    };
    for (const auto& drag : drags) {
        Drag(drag.from, drag.to);
        EXPECT_TRUE(Codes(53).empty()) << drag.what;
        EXPECT_EQ(list->GetSelectItem(), 0) << drag.what;
        EXPECT_EQ(list->GetEditItem(), -1) << drag.what;
    }
    // A release without any press before it.
    list->OnControlMouseMove(0, RowPoint(1));
    list->OnControlLButtonUp(0, RowPoint(1));
    EXPECT_TRUE(Codes(53).empty());
    // A press, then the worker refills the rows before the release.
    list->OnControlMouseMove(0, RowPoint(1));
    list->OnControlLButtonDown(MK_LBUTTON, RowPoint(1));
    list->ClearList();
    for (int i = 0; i < 10; ++i) list->AddItem(Fmt(L"Profile %d", i + 1), 100 + i, L"");
    list->SetScrollPos(0);
    Paint(list);
    list->OnControlMouseMove(0, RowPoint(1));
    list->OnControlLButtonUp(0, RowPoint(1));
    EXPECT_TRUE(Codes(53).empty());
}

TEST_F(ProfileListTest, PressOnAnotherRowFinishesTheRenameFirst)
{
    Click(RowPoint(1));
    Type(list->GetEditWindow(), L"Gaming");
    list->OnControlMouseMove(0, RowPoint(3));
    list->OnControlLButtonDown(MK_LBUTTON, RowPoint(3));
    EXPECT_EQ(list->GetItemText(1), CString(L"Gaming"));
    EXPECT_EQ(Codes(53).back(), (Event{53, ProfileList::kRenamed, 0, 1}));
    list->OnControlLButtonUp(0, RowPoint(3));
    EXPECT_EQ(list->GetEditItem(), 3);
    EXPECT_TRUE(Shown(list->GetEditWindow()));
    list->SetControlFocus(0);
    EXPECT_EQ(list->GetItemText(3), CString(L"Profile 4"));
}

TEST_F(ProfileListTest, ReturnCommitsTheRenameAndDeletingTheRowClosesItsBox)
{
    ::SetForegroundWindow(hwnd);
    list->OnControlMouseMove(0, RowPoint(1));
    list->OnControlLButtonDown(0, RowPoint(1));
    list->OnControlLButtonUp(0, RowPoint(1));
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    ASSERT_EQ(::GetFocus(), list->GetEditWindow()->GetSafeHwnd());
    PressKeys("A", true);  // everything selected: the typing replaces the name
    PressKeys("GAME");
    PressReturn();
    EXPECT_FALSE(Shown(list->GetEditWindow())) << "Return leaves the box open";
    EXPECT_EQ(std::wstring(list->GetItemText(1)), L"game");
    EXPECT_EQ(Codes(53).back(), (Event{53, ProfileList::kRenamed, 0, 1}));
    EXPECT_EQ(list->GetEditItem(), -1);

    // A profile deleted while its name is being edited takes its box along:
    // nothing stale stays over the row that moves up, and nothing is renamed.
    Click(RowPoint(2));
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    const size_t events = Codes(53).size();
    list->DeleteItem(2);
    EXPECT_FALSE(Shown(list->GetEditWindow())) << "a box with the deleted name stays";
    list->SetControlFocus(0);
    EXPECT_EQ(Codes(53).size(), events);
    EXPECT_EQ(std::wstring(list->GetItemText(2)), L"Profile 4");
}

TEST_F(ProfileListTest, SelectionByDataAndDeletion)
{
    list->SetSelectItem(3);
    const int before = host.updates;
    list->SetCurData(999);  // nobody has it: the selection stays, the list repaints
    EXPECT_EQ(list->GetSelectItem(), 3);
    EXPECT_EQ(host.updates, before + 1);
    list->SetCurData(105);
    EXPECT_EQ(list->GetSelectItem(), 5);
    EXPECT_EQ(list->GetCurData(), 105);
    int data = 0;
    CString text;
    list->GetCurValue(data, text);
    EXPECT_EQ(data, 105);
    EXPECT_EQ(text, CString(L"Profile 6"));
    EXPECT_EQ(list->GetItemData(10), 0);
    EXPECT_TRUE(list->GetItemText(-1).IsEmpty());
    EXPECT_EQ(list->SetItemText(10, L"x"), 0);

    list->ClearList();
    EXPECT_EQ(list->AddItem(L"Only", 7, L""), 0);
    list->SetSelectItem(0);
    list->DeleteItem(0);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectItem(), -1);
    EXPECT_EQ(list->GetCurData(), 0);
    EXPECT_FALSE(list->m_pScrollVertical->m_bVisible);
}

TEST_F(ProfileListTest, ARenameWaitingForTheRowsWhileTheWorkerEmptiesThemOpensNothing)
{
    // The user starts renaming the selected row while the worker reloads the
    // profiles: the rename waits for the row lock the worker holds, and once
    // it has it the list is empty and nothing is selected.
    list->SetSelectItem(2);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        CAutoLock lock(list->m_itemLock);
        SetEvent(held);
        // The window's thread reaches the lock meanwhile.
        EXPECT_TRUE(testutil::WaitForLockWaiter(*list->m_itemLock.GetSection()));
        list->ClearList();
    });
    ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
    list->ShowEdit();
    worker.join();
    CloseHandle(held);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectItem(), -1);
    EXPECT_EQ(list->GetEditItem(), -1);
}

TEST_F(ProfileListTest, RenameBoxOfASmallFontIsTwelvePixelsHigh)
{
    list->SetFont(L"Roboto", 8, Gdiplus::FontStyleRegular);
    list->SetSelectItem(0);
    list->ShowEdit();
    CRect box;
    list->GetTextRect(box);
    EXPECT_EQ(box.Height(), 12);
    list->SetControlFocus(0);
}

// The sidebar's profile card has 23-pixel rows. There the chosen row's plate
// holds its "more" button whole, with one margin above, below and on the
// right, and the button stands at the same place in every row.
TEST_F(ProfileListTest, AShortRowsPlateHoldsItsButtonWithOneMarginAllRound)
{
    list->m_nItemHeight = 23;
    list->SetControlRect(CRect(24, 20, 221, 89));  // three rows, the sidebar's width
    list->SetScrollPos(0);
    list->SetSelectItem(0);
    const testutil::PixelBuffer shot = Paint(list);
    const CRect area = list->GetRect();
    auto channels = [&](int x, int y, int& r, int& g, int& b) {
        const COLORREF c = shot.ColorAt(x, y);
        r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    };
    auto blue = [&](int x, int y) {
        int r, g, b;
        channels(x, y, r, g, b);
        return b > r + 60 && b > g + 30;
    };
    auto grey = [&](int x, int y) {
        int r, g, b;
        channels(x, y, r, g, b);
        return std::max({r, g, b}) - std::min({r, g, b}) < 30 && std::max({r, g, b}) < 190;
    };
    auto box = [](CRect& into, int x, int y) {
        into.left = std::min<LONG>(into.left, x);
        into.top = std::min<LONG>(into.top, y);
        into.right = std::max<LONG>(into.right, x + 1);
        into.bottom = std::max<LONG>(into.bottom, y + 1);
    };
    const CRect none(100000, 100000, -1, -1);
    // The chosen row's plate, in the first row.
    CRect plate = none;
    for (int y = area.top; y < area.top + 23; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (blue(x, y)) box(plate, x, y);
    ASSERT_GT(plate.Width(), 100) << "no plate on the chosen row";
    // The button at the plate's right end, along the plate's middle row and
    // the button's middle column: plate (blue), button (not blue), plate.
    const int ym = (plate.top + plate.bottom) / 2;
    int x = plate.right - 1, right = 0;
    for (; x > plate.left && blue(x, ym); --x) ++right;
    const int buttonRight = x + 1;
    while (x > plate.left && !blue(x, ym)) --x;
    const int buttonLeft = x + 1;
    ASSERT_GT(buttonRight - buttonLeft, 6) << "no button on the plate";
    const int xc = (buttonLeft + buttonRight) / 2;
    int y = ym, top = 0, bottom = 0;
    while (y >= plate.top && !blue(xc, y)) --y;
    for (; y >= plate.top && blue(xc, y); --y) ++top;
    y = ym;
    while (y < plate.bottom && !blue(xc, y)) ++y;
    for (; y < plate.bottom && blue(xc, y); ++y) ++bottom;
    const CRect button(buttonLeft, 0, buttonRight, 0);
    EXPECT_GE(top, 2) << "the button meets the plate's top edge";
    EXPECT_GE(bottom, 2) << "the button meets the plate's bottom edge";
    EXPECT_GE(right, 2) << "the button meets the plate's right end";
    EXPECT_LE(std::abs(top - bottom), 1) << top << " above, " << bottom << " below";
    EXPECT_LE(std::abs(right - top), 1) << top << " above, " << right << " on the right";
    // Its dots stand at the same place in each row, chosen or not.
    CRect first;
    for (int row = 0; row < 3; ++row) {
        const int rowTop = area.top + 23 * row;
        CRect dots = none;
        for (int py = rowTop; py < rowTop + 23; ++py)
            for (int px = button.left; px < button.right; ++px)
                if (grey(px, py)) box(dots, px, py);
        ASSERT_GT(dots.Width(), 3) << "no dots in row " << row;
        dots.OffsetRect(0, -rowTop);
        if (row == 0)
            first = dots;
        else
            EXPECT_EQ(dots, first) << "row " << row;
    }
}

// ---- macro event list ----

class RecordListTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        list = host.Make<CRecordList>(L"CRecordList", 220, CRect(0, 0, 0, 0));
        if (!list) {
            // Only the panel factory knows the event list.
            panel = new MPanel(&host, 219, CRect(0, 0, kWidth, kHeight), 1);
            panel->SetManager(&host.engine);
            list = dynamic_cast<CRecordList*>(
                panel->CreateControl(L"CRecordList", 220, CRect(20, 20, 420, 220), L"", 1, 1));
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->SetImage(L"icon\\icon_list.png", 8), 1);
        EXPECT_EQ(list->SetItemImage(L"img_list_bkg.png", 4), 1);
        EXPECT_EQ(list->SetMoreImage(L"btn_more.png", 0), 1);  // no frame count: one frame
        list->SetControlRect(list->GetRect());
    }
    void TearDown() override
    {
        delete panel;
        WidgetTest::TearDown();
    }
    void Fill(std::initializer_list<int> types)
    {
        int stamp = 10;
        for (int type : types) list->AddString(L"A", type, 4, stamp += 10);
        Paint(list);
    }
    CPoint RowPoint(int row, int x = 150) const
    {
        return CPoint(
            list->GetRect().left + x,
            list->GetRect().top + (row - list->GetFirstDrawn()) * 36 - list->GetRowOffset() + 18);
    }
    void DoubleClick(int row)
    {
        list->OnControlMouseMove(0, RowPoint(row));
        list->OnControlLButtonDown(0, RowPoint(row));
        list->OnControlLButtonUp(0, RowPoint(row));
        list->OnControlLButtonDblClk(0, RowPoint(row));
    }
    MPanel* panel = nullptr;
    CRecordList* list = nullptr;
};

TEST_F(RecordListTest, RowsAreAddedInsertedCountedAndSwapped)
{
    EXPECT_FALSE(list->UpdateDelayTime(50));
    EXPECT_EQ(list->AddString(L"A", 2, 4, 10), 0);
    list->AddString(L"A", 3, 4, 10);
    list->AddString(L"B", 1, 5, 10);
    EXPECT_EQ(list->InsertString(0, L"first", 1, 0, 7), 3);
    EXPECT_EQ(list->GetRecordItems().front()->strText, CString(L"first"));
    EXPECT_EQ(list->GetEventCount(), 2);  // types 1, 2, 3, 1
    EXPECT_TRUE(list->UpdateDelayTime(99));
    EXPECT_EQ(list->GetRecrodTimeStamp(3), 99);
    EXPECT_EQ(list->GetRecrodTimeStamp(4), 0);

    EXPECT_EQ(list->SetCurSel(1), 1);
    EXPECT_EQ(list->SetCurSel(-2), 0);
    EXPECT_EQ(list->SetCurSel(4), 0);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->SetCurSel(-1), 1);
    EXPECT_EQ(list->GetCurSel(), -1);

    const std::vector<RecordItem*> before = list->GetRecordItems();
    list->SwapItem(1, 1);
    list->SwapItem(0, 4);
    EXPECT_EQ(list->GetRecordItems(), before);
    list->SwapItem(0, 3);
    EXPECT_EQ(list->GetRecordItems()[0], before[3]);

    CString text;
    int type = -7, code = -7, stamp = -7;
    list->GetRecordInfo(9, text, type, code, stamp);
    EXPECT_EQ(type, -7);
    list->SetRecordInfo(0, L"Z", 6, 8, 300);
    list->GetRecordInfo(0, text, type, code, stamp);
    EXPECT_EQ(text, CString(L"Z"));
    EXPECT_EQ((std::vector<int>{type, code, stamp}), (std::vector<int>{6, 8, 300}));
}

TEST_F(RecordListTest, UpEventsStampTheirDownEvent)
{
    for (int type : {2, 3, 2, 3}) list->AddString(L"A", type, 4, 10);
    list->UpdateTimeStamp(3, 4, 77);
    std::vector<int> stamps;
    for (RecordItem* item : list->GetRecordItems()) stamps.push_back(item->nTimeStamp);
    EXPECT_EQ(stamps, (std::vector<int>{10, 10, 77, 77}));
}

TEST_F(RecordListTest, EightRowsInTwoHundredPixelsShowTheBar)
{
    Fill({2, 3, 2, 3, 2, 3, 2, 3});
    EXPECT_TRUE(list->m_pScrollVertical->m_bVisible);
    EXPECT_EQ(list->m_pScrollVertical->GetScrollMaxRange(), 288);
    EXPECT_EQ(list->GetRecordItems()[list->GetFirstDrawn()]->rcItem.right, 400 - 5);
}

TEST_F(RecordListTest, DelayBoxParsesClampsAndCommits)
{
    struct Case
    {
        const wchar_t* text;
        int value;
    } cases[] = {{L"5", 10},  {L"70000", 65535}, {L"abc", 10}, {L"99999999999999999999999", 65535},
                 {L"-3", 10}, {L"  250ms", 250}, {L"", 10},    {L"65535", 65535}};
    for (const Case& c : cases) EXPECT_EQ(CRecordList::ParseDelay(c.text), c.value) << c.value;

    Fill({2, 3, 2});
    DoubleClick(1);
    EXPECT_EQ(list->GetEditItem(), 1);
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    EXPECT_EQ(list->GetEditText(), CString(L"30"));
    EXPECT_EQ(Codes(220).back(), (Event{220, 30, 0, 0}));
    list->SetControlFocus(0);  // unchanged: nothing
    EXPECT_NE(Codes(220).back().code, 29u);
    DoubleClick(1);
    Type(list->GetEditWindow(), L"70000");
    list->SetControlFocus(0);
    EXPECT_EQ(Codes(220).back(), (Event{220, 29, 0, 1}));
    EXPECT_EQ(list->GetRecrodTimeStamp(1), 65535);
    EXPECT_FALSE(Shown(list->GetEditWindow()));
}

TEST_F(RecordListTest, ReturnCommitsTheDelayAndCtrlASelectsIt)
{
    ::SetForegroundWindow(hwnd);
    ASSERT_TRUE(testutil::PumpUntil([&] { return ::GetForegroundWindow() == hwnd; }));
    Fill({2, 3, 2});
    DoubleClick(1);
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    const HWND box = list->GetEditWindow()->GetSafeHwnd();
    ASSERT_EQ(::GetFocus(), box);
    // Injected keys go through the system's input queue: each step waits for
    // its effect (a second on a busy machine is not a fault).
    PressKeys("A", true);
    testutil::PumpUntil([&] { return ::SendMessageW(box, EM_GETSEL, 0, 0) == MAKELRESULT(0, 2); },
                        3000);
    EXPECT_EQ(::SendMessageW(box, EM_GETSEL, 0, 0), MAKELRESULT(0, 2))
        << "Ctrl+A selects the whole delay";
    PressKeys("250");
    testutil::PumpUntil([&] { return std::wstring(list->GetEditText()) == L"250"; }, 3000);
    EXPECT_EQ(std::wstring(list->GetEditText()), L"250");
    PressReturn();
    testutil::PumpUntil([&] { return !Shown(list->GetEditWindow()); }, 3000);
    EXPECT_FALSE(Shown(list->GetEditWindow())) << "Return leaves the box open";
    EXPECT_EQ(list->GetRecrodTimeStamp(1), 250);
    EXPECT_EQ(Codes(220).back(), (Event{220, 29, 0, 1}));
    EXPECT_EQ(list->GetEditItem(), -1);
}

TEST_F(RecordListTest, DeletingRowsWhileEditingDropsTheEdit)
{
    Fill({2, 3, 2, 3});
    DoubleClick(2);
    Type(list->GetEditWindow(), L"500");
    list->DeleteItem(2);
    EXPECT_FALSE(Shown(list->GetEditWindow()));
    list->SetControlFocus(0);
    for (const Event& e : Codes(220)) EXPECT_NE(e.code, 29u);
    std::vector<int> stamps;
    for (RecordItem* item : list->GetRecordItems()) stamps.push_back(item->nTimeStamp);
    EXPECT_EQ(stamps, (std::vector<int>{20, 30, 50}));

    // An earlier row deleted: the edit is dropped, no other row takes it.
    Paint(list);
    DoubleClick(2);
    Type(list->GetEditWindow(), L"600");
    list->DeleteItem(0);
    list->SetControlFocus(0);
    stamps.clear();
    for (RecordItem* item : list->GetRecordItems()) stamps.push_back(item->nTimeStamp);
    EXPECT_EQ(stamps, (std::vector<int>{30, 50}));
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);

    // An insertion keeps the edit on its row.
    Fill({2, 3});
    DoubleClick(1);
    Type(list->GetEditWindow(), L"700");
    list->InsertString(0, L"new", 1, 0, 5);
    list->SetControlFocus(0);
    EXPECT_EQ(Codes(220).back(), (Event{220, 29, 0, 2}));
    EXPECT_EQ(list->GetRecrodTimeStamp(2), 700);
}

TEST_F(RecordListTest, ButtonsReportRowsAndTheMoreButton)
{
    Fill({2, 3, 4});
    host.events.clear();
    list->OnControlMouseMove(0, RowPoint(2));
    list->OnControlLButtonDown(0, RowPoint(2));
    list->OnControlLButtonUp(0, RowPoint(2));
    EXPECT_EQ(host.events, (std::vector<Event>{{220, 1, 2, 0}, {220, 2, 0, 0}}));
    EXPECT_EQ(list->GetTimeStampSelect(), 40);
    const CRect more = list->GetMoreRect();
    const CPoint onMore = RowPoint(0, more.CenterPoint().x);
    list->OnControlMouseMove(0, onMore);
    list->OnControlLButtonUp(0, onMore);
    EXPECT_EQ(host.events.back(), (Event{220, 9, 0, 0}));
    list->OnControlMouseMove(0, RowPoint(1));
    list->OnControlRButtonUp(0, RowPoint(1));
    EXPECT_EQ(host.events.back(), (Event{220, 5, 1, 0}));
}

// ---- macro list and list box ----

class MacroListTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        list = MakeMacroList(host);
        ASSERT_NE(list, nullptr);
        list->SetTextColor(Gdiplus::Color(0xFF333333));
        list->EnableShowEdit(1);
    }
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i) list->AddString(Fmt(L"Macro %d", i + 1), 40L + i, -1);
        Paint(list);
    }
    CPoint RowPoint(int row) const
    {
        return CPoint(80, 20 + (row - list->GetFirstDrawn()) * 40 - list->GetRowOffset() + 20);
    }
    void Press(int row)
    {
        list->OnControlMouseMove(0, RowPoint(row));
        list->OnControlLButtonDown(0, RowPoint(row));
        list->OnControlLButtonUp(0, RowPoint(row));
    }
    MacroList* list = nullptr;
};

TEST_F(MacroListTest, SixthRowShowsTheBarAndScrollsToTheEnd)
{
    Fill(5);
    EXPECT_FALSE(list->m_pScrollVertical->m_bVisible);
    EXPECT_EQ(list->AddString(L"Macro 6", 45L, -1), 5);
    EXPECT_TRUE(list->m_pScrollVertical->m_bVisible);
    EXPECT_EQ(list->m_pScrollVertical->GetScrollMaxRange(), 240);
    Paint(list);
    EXPECT_EQ(list->GetLastDrawn(), 5);

    EXPECT_EQ(list->InsertString(0, L"Zero", -1, 1L), 6);
    EXPECT_EQ(list->GetItemText(0), CString(L"Zero"));
    EXPECT_EQ(list->InsertString(7, L"x", -1, 1L), -1);
    EXPECT_EQ(list->InsertString(-2, L"x", -1, 1L), -1);
    EXPECT_EQ(list->FindItemData(44L), 5);
    EXPECT_EQ(list->FindString(L"Macro 3"), 3);
    EXPECT_EQ(list->FindString(L"macro 3"), -1);
    EXPECT_EQ(list->SetCurData(43L), 4);
    EXPECT_EQ(list->GetCurData(), 43);
    const int before = host.updates;
    EXPECT_EQ(list->SetCurSel(-1), 1);
    EXPECT_EQ(host.updates, before + 1);
    EXPECT_EQ(list->SetCurSel(7), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->ModifyItemString(9, L"x"), 0);
    EXPECT_EQ(list->ModifyItemString(0, nullptr, 1), 1);
    EXPECT_EQ(host.updates, before + 2);
    EXPECT_TRUE(list->GetItemText(0).IsEmpty());
    EXPECT_EQ(list->GetItemRect(0), CRect(0, 0, 0, 0));
    list->DeleteAllItems();
    EXPECT_FALSE(list->m_pScrollVertical->m_bVisible);
    EXPECT_EQ(list->m_pScrollVertical->GetScrollMaxRange(), 0);
}

TEST_F(MacroListTest, PressOnAnotherRowCommitsTheEditOfTheFirst)
{
    Fill(3);
    Press(0);
    list->OnControlLButtonDblClk(0, RowPoint(0));
    ASSERT_TRUE(Shown(list->GetEditWindow()));
    Type(list->GetEditWindow(), L"Renamed");
    Press(0);  // the same row: nothing is committed yet
    EXPECT_EQ(list->GetItemText(0), CString(L"Macro 1"));
    Press(2);
    EXPECT_EQ(list->GetItemText(0), CString(L"Renamed"));
    EXPECT_EQ(list->GetCurSel(), 2);
    std::vector<Event> renames;
    for (const Event& e : Codes(209))
        if (e.code == 29) renames.push_back(e);
    EXPECT_EQ(renames, (std::vector<Event>{{209, 29, 0, 0}}));
    EXPECT_FALSE(Shown(list->GetEditWindow()));

    // An unchanged text commits nothing.
    list->OnControlLButtonDblClk(0, RowPoint(2));
    list->SetControlFocus(0);
    EXPECT_EQ(CodesOf(Codes(209)).back(), 2u);
}

TEST_F(MacroListTest, DeletingTheEditedRowDropsTheEdit)
{
    Fill(3);
    Press(1);
    list->OnControlLButtonDblClk(0, RowPoint(1));
    Type(list->GetEditWindow(), L"Lost");
    list->DeleteItem(1);
    EXPECT_FALSE(Shown(list->GetEditWindow()));
    list->SetControlFocus(0);
    EXPECT_EQ(list->GetItemText(0), CString(L"Macro 1"));
    EXPECT_EQ(list->GetItemText(1), CString(L"Macro 3"));
    for (const Event& e : Codes(209)) EXPECT_NE(e.code, 29u);
}

TEST_F(MacroListTest, RightClickBelowTheRowsClearsTheSelection)
{
    Fill(2);
    Press(1);
    const CPoint below(80, 20 + 150);
    list->OnControlMouseMove(0, below);
    list->OnControlRButtonUp(0, below);
    EXPECT_EQ(Codes(209).back(), (Event{209, 5, -1, 0}));
    EXPECT_EQ(list->GetCurSel(), -1);
    // The edit-icon zone reports 9.
    const CPoint zone(20 + list->GetEditZone().CenterPoint().x, RowPoint(0).y);
    list->OnControlMouseMove(0, zone);
    list->OnControlLButtonUp(0, zone);
    EXPECT_EQ(Codes(209).back(), (Event{209, 9, 0, 0}));
}

TEST_F(MacroListTest, DragImageCoversTheHoveredRowsText)
{
    Fill(3);
    EXPECT_EQ(list->GetControlDropBitmap(), nullptr);  // no row under the pointer
    list->OnControlMouseMove(0, RowPoint(1));
    HBITMAP image = list->GetControlDropBitmap();
    ASSERT_NE(image, nullptr);
    BITMAP info = {};
    GetObjectW(image, sizeof(info), &info);
    EXPECT_GT(info.bmWidth, 70);
    EXPECT_LE(info.bmWidth, 300);
    EXPECT_EQ(info.bmHeight, 40);
    EXPECT_EQ(list->GetCurSel(), 1);
    DeleteObject(image);
}

TEST_F(WidgetTest, ListBoxReportsRowsAndDropsADestroyedEdit)
{
    auto* box = host.Make<MListBox>(L"MListBox", 70, CRect(20, 20, 220, 200));
    ASSERT_NE(box, nullptr);
    box->EnableShowEdit(1);
    for (int i = 0; i < 3; ++i) box->AddString(Fmt(L"Item %d", i), 0L + i, -1);
    Paint(box);
    const CPoint row1(60, 20 + 36 + 18);
    box->OnControlMouseMove(0, row1);
    box->OnControlLButtonDown(0, row1);
    box->OnControlLButtonUp(0, row1);
    box->OnControlLButtonDblClk(0, row1);
    EXPECT_EQ(Codes(70), (std::vector<Event>{{70, 1, 1, 0}, {70, 2, 1, 0}, {70, 3, 1, 0}}));
    ASSERT_TRUE(Shown(box->GetEditWindow()));
    Type(box->GetEditWindow(), L"Typed");
    box->DestroyEdit();
    EXPECT_EQ(box->GetEditWindow(), nullptr);
    box->SetControlFocus(0);
    EXPECT_EQ(box->GetItemText(1), CString(L"Item 1"));
    for (const Event& e : Codes(70)) EXPECT_NE(e.code, 29u);
    // A new edit makes a new editor; deleting its row drops what was typed.
    box->OnControlLButtonDblClk(0, row1);
    EXPECT_TRUE(Shown(box->GetEditWindow()));
    Type(box->GetEditWindow(), L"Gone");
    box->DeleteItem(0);
    EXPECT_FALSE(Shown(box->GetEditWindow()));
    box->SetControlFocus(0);
    EXPECT_EQ(box->GetItemText(0), CString(L"Item 1"));
    for (const Event& e : Codes(70)) EXPECT_NE(e.code, 29u);
}

// Rows the program fills under a pointer at rest: the pointer's last move
// found the list empty, and a click there with no move before it still takes
// the row under it (the press and release hit-test their own point).
TEST_F(WidgetTest, RowsFilledUnderAPointerAtRestTakeAClickWithNoMoveBeforeIt)
{
    struct Case
    {
        const char* name;
        UINT id;
        std::function<MControl*(WidgetHost&)> make;  // empty list
        std::function<void(MControl*)> fill;
        CPoint row1;     // the second row's middle once filled
        Event released;  // what the release reports
    };
    const Case cases[] = {
        {"list box", 70,
         [](WidgetHost& h) -> MControl* {
             auto* box = h.Make<MListBox>(L"MListBox", 70, CRect(20, 20, 220, 200));
             if (box) box->EnableShowEdit(1);
             return box;
         },
         [](MControl* c) {
             for (int i = 0; i < 3; ++i)
                 static_cast<MListBox*>(c)->AddString(Fmt(L"Item %d", i), 0L + i, -1);
         },
         CPoint(60, 20 + 36 + 18), Event{70, 2, 1, 0}},
        {"macro list", 209, [](WidgetHost& h) -> MControl* { return MakeMacroList(h); },
         [](MControl* c) {
             for (int i = 0; i < 3; ++i)
                 static_cast<MacroList*>(c)->AddString(Fmt(L"Macro %d", i + 1), 40L + i, -1);
         },
         CPoint(80, 20 + 40 + 20), Event{209, 2, 0, 0}},
        {"profile list", 53, [](WidgetHost& h) -> MControl* { return MakeProfileList(h); },
         [](MControl* c) {
             for (int i = 0; i < 3; ++i)
                 static_cast<ProfileList*>(c)->AddItem(Fmt(L"Profile %d", i + 1), 100 + i,
                                                       L"icon\\icon_profile.png");
         },
         CPoint(20 + 60, 20 + 50 + 23), Event{53, ProfileList::kRowClicked, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MControl* list = c.make(host);
        ASSERT_NE(list, nullptr);
        Paint(list);
        Mouse(WM_MOUSEMOVE, c.row1.x, c.row1.y);  // the pointer comes to rest over nothing
        c.fill(list);
        Paint(list);  // the rows are placed where the pointer rests
        host.events.clear();
        Mouse(WM_LBUTTONDOWN, c.row1.x, c.row1.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, c.row1.x, c.row1.y);
        const std::vector<Event> got = Codes(c.id);
        EXPECT_TRUE(std::find(got.begin(), got.end(), c.released) != got.end())
            << "the click took no row (" << got.size() << " reports)";
        list->SetControlFocus(0);
        host.engine.RemoveControl(list);
    }
}

// Each widget is built by the factories that list its name, and only by them.
TEST_F(WidgetTest, FactoriesBuildEveryWidgetByItsName)
{
    MPanel* panel = new MPanel(&host, 1, CRect(0, 0, 400, 400), 1);
    panel->SetManager(&host.engine);
    struct Case
    {
        const wchar_t* name;
        bool window;  // the window-level factory lists it (the panel's lists them all)
        bool (*isIt)(MControl*);
    } cases[] = {
        {L"KeyboardCtrl", true,
         [](MControl* c) { return dynamic_cast<KeyboardCtrl*>(c) != nullptr; }},
        {L"ProfileList", true,
         [](MControl* c) { return dynamic_cast<ProfileList*>(c) != nullptr; }},
        {L"MacroList", true, [](MControl* c) { return dynamic_cast<MacroList*>(c) != nullptr; }},
        {L"MListBox", true, [](MControl* c) { return dynamic_cast<MListBox*>(c) != nullptr; }},
        {L"CDeviceCtrl", true,
         [](MControl* c) { return dynamic_cast<CDeviceCtrl*>(c) != nullptr; }},
        {L"CRecordList", false,
         [](MControl* c) { return dynamic_cast<CRecordList*>(c) != nullptr; }},
        {L"CDeviceList", false,
         [](MControl* c) { return dynamic_cast<CDeviceList*>(c) != nullptr; }},
    };
    UINT id = 10;
    for (const Case& c : cases) {
        MControl* inPanel = panel->CreateControl(c.name, id++, CRect(0, 0, 50, 50), L"", 1, 1);
        EXPECT_TRUE(inPanel && c.isIt(inPanel)) << std::string(c.name, c.name + wcslen(c.name));
        MControl* inWindow =
            host.engine.CreateControl(1, &host, c.name, id++, CRect(0, 0, 50, 50), L"", 1, 1);
        EXPECT_EQ(inWindow && c.isIt(inWindow), c.window)
            << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_STREQ(inPanel ? inPanel->GetClassNameW() : L"", L"MControl");
    }
    delete panel;
}

// ---- device cards ----

class DeviceListTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        panel = new MPanel(&host, 80, CRect(0, 0, 1400, 560), 1);
        panel->SetManager(&host.engine);
        list = dynamic_cast<CDeviceList*>(
            panel->CreateControl(L"CDeviceList", 81, CRect(0, 0, 1400, 560), L"", 1, 1));
        ASSERT_NE(list, nullptr);
        list->SetImage(L"icon\\icon_devicestatus.png", 6);
        const std::wstring device = ExeFolder() + L"device\\";
        const wchar_t* names[] = {L"kb_tkl", L"kb_75_wireless", L"kb_75_lcd", L"kb_80_matrix",
                                  L"kb_full"};
        for (int i = 0; i < 5; ++i)
            list->AddDevice(Fmt(L"Model %d", i), 101 + i, (device + names[i] + L"_off.png").c_str(),
                            (device + names[i] + L"_on.png").c_str());
    }
    void TearDown() override
    {
        delete panel;
        WidgetTest::TearDown();
    }
    DEVICEITEM_INFO Card(int index)
    {
        DEVICEITEM_INFO card;
        EXPECT_TRUE(list->GetDevice(index, card));
        return card;
    }
    MPanel* panel = nullptr;
    CDeviceList* list = nullptr;
};

TEST_F(DeviceListTest, CardsArePlacedByTheNumberOnline)
{
    struct Case
    {
        int online;
        CSize size;
        int firstX;
    } cases[] = {{1, CSize(770, 500), 315},
                 {2, CSize(500, 500), 190},
                 {3, CSize(400, 500), 80},
                 {4, CSize(280, 300), 110},
                 {5, CSize(280, 300), -40}};
    for (const Case& c : cases) {
        list->SetAllDeviceState(0);
        for (int i = 0; i < c.online; ++i) list->SetDeviceState(101 + i, 0, 1);
        Paint(list);
        for (int i = 0; i < c.online; ++i) {
            const CRect r = Card(i).rcItem;
            EXPECT_EQ(r.left, c.firstX + i * (c.size.cx + 20)) << c.online;
            EXPECT_EQ(r.top, (560 - c.size.cy) / 2) << c.online;
            EXPECT_EQ(CSize(r.Width(), r.Height()), c.size) << c.online;
        }
        EXPECT_EQ(list->GetOnlineCount(), c.online);
    }
}

TEST_F(DeviceListTest, WithNobodyOnlineNothingIsDrawnAndNoPictureKept)
{
    // No card: the list shows only what lies behind it, and keeps no
    // off-screen picture of its (window-sized) area.
    auto untouched = [](const testutil::PixelBuffer& p) {
        for (uint32_t pixel : p.pixels)
            if ((pixel & 0x00FFFFFF) != 0x00FFFFFF) return false;
        return true;
    };
    list->SetAllDeviceState(0);
    EXPECT_TRUE(untouched(Paint(list)));
    EXPECT_EQ(list->m_hMemDC, nullptr);

    list->SetDeviceState(101, 0, 1);
    EXPECT_FALSE(untouched(Paint(list)));
    EXPECT_NE(list->m_hMemDC, nullptr);

    // The keyboard leaves: the card goes, and so does the picture.
    list->SetAllDeviceState(0);
    EXPECT_TRUE(untouched(Paint(list)));
    EXPECT_EQ(list->m_hMemDC, nullptr);
}

TEST_F(DeviceListTest, TheCardsAreDrawnOnceAndBlendedOverWhateverLiesBehind)
{
    // An animated picture behind the list marks it stale on each of its
    // frames (as Paint does). The see-through cards are not drawn again for
    // that: their picture is kept without the background and blended over
    // the new one. Only a change of the cards' own look draws them again.
    list->SetDeviceState(101, 0, 1);
    auto paintOver = [&](uint32_t back) {
        testutil::MemoryCanvas canvas(kWidth, kHeight);
        canvas.Fill(back);
        HDC dc = canvas.dc();
        list->SetUpdate(0, 0);
        list->DrawControl(dc, list->GetRect());
        return canvas.Read();
    };
    // Inside the card's pale fill (0xC8FFFFFF), away from its picture and texts.
    const CPoint fill(340, 280);
    auto channel = [](uint32_t pixel, int shift) {
        return static_cast<int>((pixel >> shift) & 0xFF);
    };
    const int before = list->GetCardRenders();
    const uint32_t backs[] = {0xFFFFFFFF, 0xFF203040, 0xFF000000, 0xFF80A0C0};
    for (uint32_t back : backs) {
        const testutil::PixelBuffer p = paintOver(back);
        const uint32_t seen = p.At(fill.x, fill.y);
        for (int shift : {0, 8, 16}) {
            const int under = channel(back, shift);
            const int expected = under + ((255 - under) * 200 + 127) / 255;
            EXPECT_NEAR(channel(seen, shift), expected, 2) << std::hex << back;
        }
    }
    EXPECT_EQ(list->GetCardRenders(), before + 1);
    const testutil::PixelBuffer kept = paintOver(0xFF203040);

    // Each change of the cards' look draws them once more, and shows.
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"battery", [&] { list->SetDeviceBattery(101, 0, 50, 0); }},
        {"link", [&] { list->SetDeviceState(101, 1, 0), list->SetDeviceState(101, 1, 1); }},
        {"hover", [&] { list->OnControlMouseMove(0, Card(0).rcItem.CenterPoint()); }},
        {"font", [&] { list->SetFont(L"Arial", 20, Gdiplus::FontStyleRegular); }},
        {"second card", [&] { list->SetDeviceState(102, 0, 1); }},
    };
    testutil::PixelBuffer last = kept;
    for (const Change& c : changes) {
        const int renders = list->GetCardRenders();
        c.apply();
        const testutil::PixelBuffer now = paintOver(0xFF203040);
        EXPECT_EQ(list->GetCardRenders(), renders + 1) << c.name;
        EXPECT_NE(now.pixels, last.pixels) << c.name;
        paintOver(0xFF000000);
        EXPECT_EQ(list->GetCardRenders(), renders + 1) << c.name;
        last = now;
    }
}

// Counts the repaint requests of the controls it owns.
class RequestCounter : public MObject
{
public:
    LONG OnControlUpdate(CRect, int, MControl*) override
    {
        ++requests;
        return 0;
    }
    int requests = 0;
};

TEST(DeviceListRepaints, OnlyAChangedCardAsksForARepaint)
{
    // The worker sets the link and battery again on every notice a receiver
    // repeats while its keyboard wakes and sleeps. The list lies over the
    // home page's animation: a request for its whole area with nothing
    // changed only costs a paint of that area.
    RequestCounter owner;
    CDeviceList list(&owner, 81, CRect(0, 0, 1400, 560), 1, 1);
    for (int i = 0; i < 5; ++i) list.AddDevice(Fmt(L"Model %d", i), 101 + i, L"", L"");
    list.SetDeviceState(102, 1, 1);
    list.SetDeviceBattery(102, 1, 80, 0);
    list.SetSelectDevice(102);
    struct Step
    {
        const char* name;
        std::function<void()> apply;
        bool changes;
    } steps[] = {
        {"same link", [&] { list.SetDeviceState(102, 1, 1); }, false},
        {"same keyboard over USB", [&] { list.SetDeviceState(102, 0, 1); }, true},
        {"USB again", [&] { list.SetDeviceState(102, 0, 1); }, false},
        {"the receiver's online while on USB", [&] { list.SetDeviceState(102, 1, 1); }, false},
        {"same battery", [&] { list.SetDeviceBattery(102, 0, 80, 0); }, false},
        {"receiver's battery over a known one", [&] { list.SetDeviceBattery(102, 1, 30, 1); },
         false},
        {"charging", [&] { list.SetDeviceBattery(102, 0, 80, 1); }, true},
        {"same selection", [&] { list.SetSelectDevice(102); }, false},
        {"another card", [&] { list.SetDeviceState(104, 0, 1); }, true},
        {"another selection", [&] { list.SetSelectDevice(104); }, true},
        {"unknown card", [&] { list.SetDeviceState(999, 0, 1); }, false},
        {"all offline", [&] { list.SetAllDeviceState(0); }, true},
        {"all offline again", [&] { list.SetAllDeviceState(0); }, false},
    };
    for (const Step& step : steps) {
        const int before = owner.requests;
        step.apply();
        EXPECT_EQ(owner.requests, before + (step.changes ? 1 : 0)) << step.name;
    }
    DEVICEITEM_INFO card;
    ASSERT_TRUE(list.GetDevice(1, card));
    EXPECT_EQ(card.nLink, 0);
    EXPECT_EQ(card.nBattery, 0);
    EXPECT_EQ(list.GetOnlineCount(), 0);
}

TEST_F(DeviceListTest, LinkAndBatteryFollowTheirRules)
{
    list->SetDeviceState(102, 0, 1);
    list->SetDeviceState(102, 1, 1);  // online over USB: stays a USB card
    EXPECT_EQ(Card(1).nLink, 0);
    list->SetDeviceState(103, 1, 1);
    EXPECT_EQ(Card(2).nLink, 1);
    EXPECT_EQ(list->GetDeviceState(103), 1);
    EXPECT_EQ(list->GetDeviceState(999), 0);
    list->SetDeviceState(103, 7, 0);  // unknown link: nothing
    EXPECT_EQ(list->GetDeviceState(103), 1);

    list->SetDeviceBattery(103, 1, 40, 0);
    list->SetDeviceBattery(103, 1, 90, 1);  // taken only while the level is 0
    EXPECT_EQ(Card(2).nBattery, 40);
    list->SetDeviceBattery(103, 0, 96, 1);  // the cable always overwrites
    EXPECT_EQ(Card(2).nBattery, 96);
    EXPECT_EQ(Card(2).nCharging, 1);
    list->SetAllDeviceState(1);
    EXPECT_EQ(Card(2).nBattery, 0);

    const int shown[][2] = {{0, 25},  {30, 25}, {31, 50}, {60, 50},  {80, 75},
                            {81, 90}, {95, 90}, {96, 96}, {100, 100}};
    for (const auto& s : shown) EXPECT_EQ(CDeviceList::ShownBattery(s[0]), s[1]) << s[0];
}

TEST_F(DeviceListTest, SelectionFallsBackToTheFirstOnlineCard)
{
    list->SetSelectDevice(104);
    EXPECT_EQ(list->GetSelectItem(), -1);  // nobody online
    EXPECT_EQ(list->GetSelectDevice(), 101);
    EXPECT_EQ(list->GetSelectItem(), 0);
    list->SetDeviceState(103, 0, 1);
    list->SetDeviceState(105, 0, 1);
    list->SetSelectDevice(105);
    EXPECT_EQ(list->GetSelectItem(), 4);
    list->SetSelectDevice(101);  // offline: the first online card
    EXPECT_EQ(list->GetSelectItem(), 2);

    // A release over a card that went offline after the hover selects it silently.
    Paint(list);
    const CPoint onSecond = Card(4).rcItem.CenterPoint();
    list->OnControlMouseMove(0, onSecond);
    EXPECT_EQ(list->GetHoverItem(), 4);
    list->SetDeviceState(105, 0, 0);
    list->OnControlLButtonUp(0, onSecond);
    EXPECT_EQ(list->GetSelectItem(), 4);
    EXPECT_TRUE(Codes(81).empty());
    list->OnControlMouseMove(0, Card(2).rcItem.CenterPoint());
    list->OnControlLButtonUp(0, Card(2).rcItem.CenterPoint());
    EXPECT_EQ(Codes(81), (std::vector<Event>{{81, 2, 0, 0}}));
    EXPECT_EQ(list->GetSelectDevice(), 103);

    list->ClearList();
    EXPECT_EQ(list->GetSelectDevice(), 0);
}

TEST_F(DeviceListTest, ImagesFitTheirBox)
{
    const CRect box(0, 0, 400, 200);
    struct Case
    {
        int w, h;
        CRect fit;
    } cases[] = {{10, 300, box},
                 {800, 200, CRect(0, 50, 400, 150)},
                 {800, 800, CRect(100, 0, 300, 200)},
                 {600, 100, CRect(0, 67, 400, 133)},
                 {100, 400, CRect(175, 0, 225, 200)},
                 {100, 50, CRect(150, 75, 250, 125)}};
    for (const Case& c : cases) EXPECT_EQ(list->GetImageRect(c.w, c.h, box), c.fit) << c.w;
}

TEST_F(WidgetTest, DeviceTileNeedsAStatusToHoverAndNotify)
{
    auto* tile = host.Make<CDeviceCtrl>(L"CDeviceCtrl", 90, CRect(20, 20, 220, 200));
    ASSERT_NE(tile, nullptr);
    const std::wstring picture = ExeFolder() + L"device\\kb_tkl_on.png";
    EXPECT_EQ(tile->SetImage(picture.c_str(), 0), 1);
    EXPECT_EQ(tile->m_nFrameCount, 1);
    EXPECT_EQ(tile->SetImage(L"no_such_file.png", 1), 0);
    tile->SetImage(picture.c_str(), 1);
    EXPECT_EQ(tile->OnControlMouseMove(0, CPoint(50, 50)), 0);
    EXPECT_EQ(tile->OnControlLButtonDown(0, CPoint(50, 50)), 0);
    EXPECT_EQ(tile->GetState(), 0);
    tile->SetDeviceStatus(1);
    tile->OnControlMouseMove(0, CPoint(50, 50));
    EXPECT_EQ(tile->GetState(), 1);
    tile->OnControlLButtonDown(0, CPoint(50, 50));
    EXPECT_EQ(tile->GetState(), 2);
    tile->OnControlMouseMove(0, CPoint(500, 500));  // pressed: the state holds
    EXPECT_EQ(tile->GetState(), 2);
    tile->OnControlLButtonUp(0, CPoint(50, 50));
    EXPECT_EQ(tile->GetState(), 0);
    EXPECT_EQ(Codes(90), (std::vector<Event>{{90, 1, 0, 0}, {90, 2, 0, 0}}));
}

// An event's value stays inside its column, clear of the delay beside it:
// smaller, and cut with an ellipsis when that is not enough.
TEST_F(RecordListTest, ValuesFitTheirColumn)
{
    for (const wchar_t* value : {L"\x2193 MouseL", L"\x2193 MouseLeftButtonHeldDown"}) {
        list->DeleteAllItems();
        list->AddString(value, 2, 1, 10);
        const testutil::PixelBuffer px = Paint(list);
        const CRect rc = list->GetRect();
        int inColumn = 0, pastColumn = 0;
        for (int y = rc.top + 4; y < rc.top + 32; ++y) {
            for (int x = rc.left + 130; x < rc.left + 220; ++x) {
                const COLORREF c = px.ColorAt(x, y);
                const bool ink = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 150;
                if (!ink) continue;
                if (x < rc.left + 216)
                    ++inColumn;
                else
                    ++pastColumn;
            }
        }
        EXPECT_GT(inColumn, 20) << testing::PrintToString(std::wstring(value));
        EXPECT_EQ(pastColumn, 0) << testing::PrintToString(std::wstring(value));
    }
}

}  // namespace
}  // namespace kbtest
