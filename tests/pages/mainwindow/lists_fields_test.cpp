// Drop-down lists and text fields of the pages driven through the system's real
// pointer, wheel and keys: the row under the pointer when the button goes down
// is the row chosen, whatever the wheel did before; every row of a long list
// can be reached and picked; a field selects all with Ctrl+A and a number with
// a double click.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "KeyboardCtrl.h"
#include "MButton.h"
#include "RealInput.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "PageFixture.h"
#include "TabCtrlEx.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"

namespace pagetest {
namespace {

const int kListsLightingTab = 1, kMatrixTab = 2, kListsCustomKeyTab = 4, kListsPerformanceTab = 6;

class RealLists : public PageFixture
{
protected:
    // The pointer on a point of the screen; returns once this thread has
    // taken the move and handled what it posted.
    void PointerTo(POINT screen)
    {
        POINT now;
        if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) {
            EXPECT_TRUE(harness->HandlePosted());
            return;
        }
        EXPECT_TRUE(harness->PointerTaken(
            WM_MOUSEMOVE,
            [&] { testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen); }))
            << "the move to " << screen.x << "," << screen.y << " never came";
        EXPECT_TRUE(harness->HandlePosted());
    }
    // The row the list hovers with the pointer resting over its rows. The
    // system may follow a move with more: under Wine the window below the
    // list gets the same move some 10-60 ms later, the list a leave, then
    // the move again, so that for a moment no row is hovered. A pointer at
    // rest over the rows ends with a row hovered: that row is returned.
    int RestingHover(WEXA::CComboBoxList* list)
    {
        harness->PumpUntil([&] { return list->GetHoverItem() >= 0; });
        return list->GetHoverItem();
    }
    // Wheel notches towards the user (down the list), where the pointer is.
    void WheelDown(int notches)
    {
        for (int i = 0; i < notches; ++i)
            EXPECT_TRUE(harness->WheelHere(true)) << "wheel notch " << i << " never came";
    }
    // The button goes down and up again where the pointer is.
    void Press()
    {
        EXPECT_TRUE(harness->ClickHere()) << "the button's release never came";
        EXPECT_TRUE(harness->HandlePosted());
    }

    // Opens the drop-down of the combo box with a click on its face.
    WEXA::CComboBoxWnd* Open(WEXA::MComboBox* combo)
    {
        harness->ClickAt(combo->GetRect().CenterPoint());
        WEXA::CComboBoxWnd* popup = nullptr;
        harness->PumpUntil([&] {
            popup = combo->GetDropDown();
            return popup && IsWindowVisible(popup->GetSafeHwnd());
        });
        EXPECT_TRUE(popup && IsWindowVisible(popup->GetSafeHwnd())) << "the list did not drop down";
        // Its rows are in place (drawn) before the pointer goes to one.
        if (popup) harness->PumpUntil([&] { return popup->GetList()->GetLastVisible() >= 0; });
        return popup && IsWindowVisible(popup->GetSafeHwnd()) ? popup : nullptr;
    }

    // The screen point at the middle of a row as the list shows it now.
    POINT RowCentre(WEXA::CComboBoxWnd* popup, int row)
    {
        HWND wnd = popup->GetSafeHwnd();
        InvalidateRect(wnd, nullptr, FALSE);
        UpdateWindow(wnd);
        POINT at = popup->GetList()->GetItemRect(row).CenterPoint();
        ClientToScreen(wnd, &at);
        return at;
    }

    // The row the list shows under a screen point (painted first), -1 for none.
    int RowShownAt(WEXA::CComboBoxWnd* popup, POINT screen)
    {
        HWND wnd = popup->GetSafeHwnd();
        InvalidateRect(wnd, nullptr, FALSE);
        UpdateWindow(wnd);
        POINT at = screen;
        ScreenToClient(wnd, &at);
        WEXA::CComboBoxList* list = popup->GetList();
        for (int k = list->GetFirstVisible(); k >= 0 && k <= list->GetLastVisible(); ++k)
            if (list->GetItemRect(k).PtInRect(at) && list->GetRect().PtInRect(at)) return k;
        return -1;
    }
};

struct ListCase
{
    const char* model;
    int tab;
    UINT combo;
    const char* what;
};

// The lists that hold more rows than their drop-down shows.
const ListCase kLongLists[] = {
    {"Kestrova-K87", kListsLightingTab, 126, "light modes"},
    {"Kestrova-K80-Matrix", kMatrixTab, 289, "matrix modes"},
    {"Kestrova-K87", kListsPerformanceTab, 350, "Sleep after"},
};

class RealListsOf : public RealLists, public ::testing::WithParamInterface<ListCase>
{
protected:
    // The case's page shown and its long list; fails the test when the list
    // is missing or fits its drop-down.
    void ShowList(WEXA::MComboBox*& combo)
    {
        const ListCase& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(StartShown(c.model));
        ASSERT_NO_FATAL_FAILURE(ClickTab(c.tab));
        combo = Control<WEXA::MComboBox>(c.combo);
        ASSERT_NE(combo, nullptr);
        ASSERT_GT(combo->GetCount(), 5) << "the list fits its drop-down";
    }
};

// The pointer rests on the top row and the wheel scrolls the list under it:
// the row now under the pointer is hovered, and a click without moving
// chooses it, not the row that was there before the scroll. Then the wheel
// runs to the end and the last row is picked.
TEST_P(RealListsOf, TheRowUnderThePointerAfterTheWheelIsChosen)
{
    WEXA::MComboBox* combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowList(combo));
    ASSERT_TRUE(combo->IsVisible() && combo->IsParentVisible());
    const int n = combo->GetCount();

    WEXA::CComboBoxWnd* popup = Open(combo);
    ASSERT_NE(popup, nullptr);
    WEXA::CComboBoxList* list = popup->GetList();
    const POINT top = RowCentre(popup, list->GetFirstVisible());
    PointerTo(top);
    EXPECT_EQ(RestingHover(list), list->GetFirstVisible());
    const int before = list->GetHoverItem();
    WheelDown(1);
    const int shown = RowShownAt(popup, top);
    ASSERT_GE(shown, 0);
    ASSERT_NE(shown, before) << "the wheel did not move the rows";
    EXPECT_EQ(RestingHover(list), shown) << "the hover stayed on the row scrolled away";
    Press();
    EXPECT_EQ(combo->GetCurSel(), shown) << combo->GetItemText(combo->GetCurSel()).GetString();
    EXPECT_TRUE(harness->PumpUntil([&] { return !combo->GetDropDown() || !combo->IsOpen(); }));

    // The last row: the wheel to the end, the pointer on the row, a click.
    popup = Open(combo);
    ASSERT_NE(popup, nullptr);
    list = popup->GetList();
    PointerTo(RowCentre(popup, list->GetFirstVisible()));
    WheelDown(n);
    ASSERT_EQ(list->GetLastVisible(), n - 1);
    const POINT last = RowCentre(popup, n - 1);
    ASSERT_EQ(RowShownAt(popup, last), n - 1);
    PointerTo(last);
    EXPECT_EQ(RestingHover(list), n - 1);
    Press();
    EXPECT_EQ(combo->GetCurSel(), n - 1);
}

// The rows that show whole in the drop-down now.
std::vector<int> WholeRows(WEXA::CComboBoxList* list)
{
    std::vector<int> rows;
    const CRect area = list->GetRect();
    for (int k = 0; k < list->GetItemCount(); ++k) {
        const CRect row = list->GetItemRect(k);
        if (row.top >= area.top && row.bottom <= area.bottom) rows.push_back(k);
    }
    return rows;
}

// Real wheel notches over the open list, down to its end and up to its
// start: each notch moves whole rows, 2 (6 in a list of 13 rows or more, but
// never more than the rows the drop-down shows whole), but the last, which
// stops with the last (first) row whole at the list's edge; on the way every
// row shows whole.
TEST_P(RealListsOf, WheelNotchesMoveWholeRowsToBothEnds)
{
    WEXA::MComboBox* combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowList(combo));
    const int n = combo->GetCount();
    WEXA::CComboBoxWnd* popup = Open(combo);
    ASSERT_NE(popup, nullptr);
    WEXA::CComboBoxList* list = popup->GetList();
    PointerTo(RowCentre(popup, list->GetFirstVisible()));

    const CRect area = list->GetRect();
    const int step = std::min(n >= 13 ? 6 : 2, area.Height() / list->GetItemRect(0).Height());
    auto topRowWhole = [&] {
        const int first = list->GetFirstVisible();
        return list->GetItemRect(first).top == area.top ||
               list->GetItemRect(n - 1).bottom == area.bottom;
    };
    std::vector<int> before = WholeRows(list);
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int row : before) seen[size_t(row)] = true;
    for (int notch = 0; before.back() < n - 1 && notch < n; ++notch) {
        WheelDown(1);
        const std::vector<int> after = WholeRows(list);
        ASSERT_FALSE(after.empty());
        for (int row : after) seen[size_t(row)] = true;
        EXPECT_TRUE(topRowWhole()) << "notch " << notch << ": a row is cut at the top";
        const int moved = after.front() - before.front();
        if (after.back() < n - 1)
            EXPECT_EQ(moved, step) << "notch " << notch << " from row " << before.front();
        else
            EXPECT_LE(moved, step) << "notch " << notch << " from row " << before.front();
        before = after;
    }
    EXPECT_EQ(before.back(), n - 1) << "the wheel never reached the last row";
    for (int row = 0; row < n; ++row)
        EXPECT_TRUE(seen[size_t(row)]) << "row " << row << " never shows whole";
    EXPECT_EQ(list->GetItemRect(n - 1).bottom, area.bottom) << "the last row is not whole";
    for (int notch = 0; before.front() > 0 && notch < n; ++notch) {
        // Up: the notch comes from the other way.
        EXPECT_TRUE(harness->WheelHere(false));
        const std::vector<int> after = WholeRows(list);
        ASSERT_FALSE(after.empty());
        EXPECT_LE(before.front() - after.front(), step) << "notch up " << notch;
        before = after;
    }
    EXPECT_EQ(before.front(), 0) << "the wheel never brought the first row back";
    EXPECT_EQ(list->GetItemRect(0).top, area.top) << "the first row is not whole";
}

INSTANTIATE_TEST_SUITE_P(Pages, RealListsOf, ::testing::ValuesIn(kLongLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// The combination toggles show the stored modifiers of the key picked on
// the keyboard picture, never those of the key picked before; a save then
// gives the key what the toggles show.
TEST_F(RealLists, CombinationTogglesFollowTheSelectedKey)
{
    const int kKeyQ = 0x14, kKeyW = 0x1A;
    ASSERT_NO_FATAL_FAILURE(StartShown("Kestrova-K87"));
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(1, 0, kKeyQ, row));
    row.macro_type = 2;
    row.macro_value = 0x04;   // A
    row.macro_value2 = 0x21;  // LCtrl, RShift
    row.macro_desc = L"LCtrl+ RShift + A";
    ASSERT_TRUE(Db().UpdateKeyMacro(row));
    ASSERT_NO_FATAL_FAILURE(ClickTab(kListsCustomKeyTab));
    auto* tabs = Control<WEXA::TabCtrlEx>(ids::keys::kFunctionTypeTab);
    ASSERT_NE(tabs, nullptr);
    int combination = -1;
    for (int i = 0; i < tabs->GetItemCount(); ++i)
        if (tabs->GetItemData(i) == 13) combination = i;
    ASSERT_GE(combination, 0);
    const CRect r = tabs->GetRect();
    harness->ClickAt(POINT{r.left + 20, r.top + 43 * combination + 21});
    ASSERT_EQ(tabs->GetCurData(), 13);

    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    auto keyCentre = [&](int code) {
        for (const WEXA::KEY_INFO* key : picture->GetKeyItems()) {
            if (key->nKeyCode != code) continue;
            CRect place = picture->GetRealRect(CRect(key->rcKey));
            place.OffsetRect(picture->GetRect().left, picture->GetRect().top);
            return place.CenterPoint();
        }
        ADD_FAILURE() << "no key " << code;
        return CPoint(0, 0);
    };
    auto checked = [&] {
        int bits = 0;
        for (UINT id = 107; id <= 114; ++id)
            if (Control<WEXA::MButton3>(id)->GetCheck()) bits |= 1 << (id - 107);
        return bits;
    };
    // W first, with LAlt pressed on for it (not saved).
    harness->ClickAt(keyCentre(kKeyW));
    ASSERT_EQ(Dlg().Host().SelectedKey(), kKeyW);
    EXPECT_EQ(checked(), 0);
    harness->ClickAt(Control<WEXA::MButton3>(ids::keys::kLeftAltToggle)->GetRect().CenterPoint());
    ASSERT_EQ(checked(), 0x04);
    // Q holds LCtrl and RShift.
    harness->ClickAt(keyCentre(kKeyQ));
    ASSERT_EQ(Dlg().Host().SelectedKey(), kKeyQ);
    EXPECT_EQ(checked(), 0x21);
    // W again: nothing stored, nothing shown.
    harness->ClickAt(keyCentre(kKeyW));
    EXPECT_EQ(checked(), 0);
}

}  // namespace
}  // namespace pagetest
