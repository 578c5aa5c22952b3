// The function menu window and its list of function rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KeyMenuFuncType.h"
#include "MenuExWnd.h"
#include "WindowTestHelpers.h"

namespace {

using WEXA::MenuExWnd;
using WEXA::MenuLifetime;

// Above WM_USER (1024), so no system message that reaches the parent can be mistaken for the
// menu's report.
const UINT kFunctionMenu = 1710;

class Parent : public WEXA::MWindow
{
public:
    // Holds kFunctionMenu messages only, so an empty vector means that the menu reported nothing,
    // whatever else the parent received.
    std::vector<MSG> posted;
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        if (msg == kFunctionMenu) posted.push_back(MSG{GetSafeHwnd(), msg, wparam, lparam});
        return MWindow::OnWindowMessage(msg, wparam, lparam);
    }
};

// The parameter picks the window class, true for KeyMenuWnd and false for MenuExWnd; both must
// pass the same expectations.
class FunctionMenuTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(
            parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, CRect(10, 10, 110, 110)),
            nullptr);
        // Live menus are compared with this count, not with zero, so menus alive before the test
        // do not disturb it.
        baseline = MenuLifetime::LiveMenus();
    }
    void TearDown() override
    {
        // Messages still queued are handled while the parent window exists, then it is destroyed.
        testutil::PumpPending();
        parent.DestroyWindow();
    }
    Parent parent;
    long baseline = 0;
};

TEST_P(FunctionMenuTest, ClickOnARowPostsItsDataAndCloses)
{
    // No test deletes the menu: it frees itself once its window is gone, and the pointer must not
    // be used after that.
    MenuExWnd* menu = GetParam() ? new WEXA::KeyMenuWnd(nullptr) : new MenuExWnd(nullptr);
    ASSERT_EQ(menu->Create(parent.GetSafeHwnd(), CRect(300, 200, 600, 380), kFunctionMenu,
                           L"img_menu.png"),
              1);
    WEXA::KeyMenuFuncType* list = menu->GetFuncList();
    ASSERT_NE(list, nullptr);
    // In coordinates of the 300 x 180 window, the list leaves 10 pixels on each side: 300 - 10 =
    // 290 and 180 - 10 = 170.
    EXPECT_EQ(list->GetRect(), CRect(10, 10, 290, 170));
    menu->AddItem(L"Play / Pause", L"Media key", 0x0CD, L"");
    menu->AddItem(L"Next track", L"Media key", 0x0B5, L"");
    menu->AddItem(L"Mute", L"Media key", 0x0E2, L"");
    EXPECT_EQ(list->GetItemCount(), 3);
    RECT r;
    GetWindowRect(menu->GetSafeHwnd(), &r);
    EXPECT_EQ(CRect(r), CRect(300, 200, 600, 380));  // rows do not resize the window
    menu->ShowWindow(SW_SHOWNOACTIVATE);
    // Without this the rows have no places yet, and the clicks below would have nothing to hit.
    UpdateWindow(menu->GetSafeHwnd());  // lays the rows out
    testutil::PumpPending();
    // Kept apart from the menu, because IsWindow is asked about it after the menu object may have
    // been freed.
    HWND hwnd = menu->GetSafeHwnd();

    // Pressed on the first row, released on the second: the second is reported.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 40));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 40));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 110));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 110));
    // Closing may take further messages, so they are pumped until the window is gone, for two
    // seconds at most.
    EXPECT_TRUE(testutil::PumpUntil([&] { return !IsWindow(hwnd); }, 2000));
    ASSERT_EQ(parent.posted.size(), 1u);
    // wParam carries the data given to AddItem: 0x0B5 belongs to the second row, not to the
    // pressed one (0x0CD).
    EXPECT_EQ(parent.posted[0].wParam, 0x0B5u);
    EXPECT_EQ(parent.posted[0].lParam, 100);
    EXPECT_EQ(MenuLifetime::LiveMenus(), baseline);
}

TEST_P(FunctionMenuTest, LosingTheActivationClosesIt)
{
    MenuExWnd* menu = GetParam() ? new WEXA::KeyMenuWnd(nullptr) : new MenuExWnd(nullptr);
    ASSERT_EQ(menu->Create(parent.GetSafeHwnd(), CRect(300, 200, 600, 380), kFunctionMenu, L""), 1);
    HWND hwnd = menu->GetSafeHwnd();
    menu->ShowWindow(SW_SHOWNOACTIVATE);
    // Sent by hand, as SW_SHOWNOACTIVATE never gave the menu an activation that it could lose.
    SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_TRUE(testutil::PumpUntil([&] { return !IsWindow(hwnd); }, 2000));
    EXPECT_TRUE(parent.posted.empty());
    EXPECT_EQ(MenuLifetime::LiveMenus(), baseline);
}

INSTANTIATE_TEST_SUITE_P(BothWindows, FunctionMenuTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the suffix of the test name, so a failure tells which
                             // window class it came from.
                             return info.param ? "KeyMenuWnd" : "MenuExWnd";
                         });

// The row list keeps the base's class name; it is made by its own name
// through the factories only.
TEST(KeyMenuFuncType, KeepsTheBaseClassName)
{
    WEXA::KeyMenuFuncType list(nullptr, 100, CRect(0, 0, 200, 300), 1, 0);
    const WEXA::MObject& object = list;
    EXPECT_STREQ(object.GetClassNameW(), L"MControl");
    EXPECT_EQ(list.IsClass(L"KeyMenuFuncType"), 0);
}

TEST(KeyMenuFuncType, IndicesOutsideTheListAndSelectionByData)
{
    WEXA::KeyMenuFuncType list(nullptr, 100, CRect(0, 0, 200, 300), 1, 0);
    list.AddItem(L"A", L"a", 7, L"");
    // A row whose image name is "missing.png" is still added and keeps its data.
    list.AddItem(L"B", L"b", 9, L"missing.png");
    EXPECT_EQ(list.GetItemData(1), 9);
    // Index 2 is one past the end. The answer 0 is also what a row with data 0 would give, so it
    // does not prove a bad index.
    EXPECT_EQ(list.GetItemData(2), 0);
    EXPECT_EQ(list.GetItemText(-1), CString());
    EXPECT_EQ(list.SetItemText(5, L"x"), 0);
    EXPECT_EQ(list.SetItemText(0, L"C"), 1);
    EXPECT_EQ(list.GetItemText(0), CString(L"C"));
    // Adding rows selects none of them, and without a selection the data reads as 0.
    EXPECT_EQ(list.GetCurData(), 0);
    list.SetCurData(9);
    EXPECT_EQ(list.GetSelectItem(), 1);
    list.SetCurData(42);  // no match keeps the selection
    EXPECT_EQ(list.GetSelectItem(), 1);
    list.ClearList();
    EXPECT_EQ(list.GetItemCount(), 0);
    // Clearing drops the selection too, so no index is left pointing at a removed row.
    EXPECT_EQ(list.GetSelectItem(), -1);
}

}  // namespace
