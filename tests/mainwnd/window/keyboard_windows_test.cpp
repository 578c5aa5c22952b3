// The rule that a window opened for a keyboard's load goes with it, whatever
// kind of window it is: every top-level window made over the main window while
// the main window acts for a load is marked with it (none made outside that,
// nor one a marked window makes over itself, nor a child); a change of load
// closes the marked windows of the load before, a question as Cancel, while a
// notice stays; the program's end closes them all, notices too.
#include <gtest/gtest.h>
#include <windows.h>

#include "EveryTick.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/MessageBoxKind.h"
#include "mainwnd/KeyboardWindows.h"

namespace keyboardwindows {

HWND Popup(HWND owner)
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, owner, nullptr,
                           nullptr, nullptr);
}

void PumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(KeyboardWindows, AWindowOpenedForALoadGoesWithItAndNoOtherDoes)
{
    HWND main = Popup(nullptr);
    ASSERT_NE(main, nullptr);
    KeyboardWindows windows;
    windows.Attach(main);
    HWND outside = Popup(main);
    HWND first = nullptr, overFirst = nullptr, notice = nullptr, child = nullptr, forNone = nullptr,
         second = nullptr;
    {
        const KeyboardWindows::Acting acting(windows, 1);
        first = Popup(main);
        overFirst = Popup(first);
        notice = Popup(main);
        SetPropW(notice, kMessageBoxNoticeProperty, HANDLE(1));
        child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main,
                                nullptr, nullptr, nullptr);
        {
            const KeyboardWindows::Acting noKeyboard(windows, 0);
            forNone = Popup(main);
        }
    }
    {
        const KeyboardWindows::Acting acting(windows, 2);
        second = Popup(main);
    }
    EXPECT_EQ(KeyboardWindows::LoadOf(first), 1u);
    EXPECT_EQ(KeyboardWindows::LoadOf(notice), 1u);
    EXPECT_EQ(KeyboardWindows::LoadOf(second), 2u);
    for (HWND unmarked : {outside, overFirst, child, forNone})
        EXPECT_EQ(KeyboardWindows::LoadOf(unmarked), 0u);

    // Load 1 gone: its window closes (and what it made over itself with it);
    // its notice, the windows of no keyboard's and load 2's stay.
    EXPECT_EQ(windows.CloseStale(2, true), 1);
    PumpPending();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(overFirst));
    for (HWND stays : {notice, outside, forNone, second}) EXPECT_TRUE(IsWindow(stays));

    // The program ends: every marked window and every notice.
    windows.CloseAll(false);
    PumpPending();
    EXPECT_FALSE(IsWindow(notice));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(outside));
    EXPECT_TRUE(IsWindow(forNone));
    windows.Detach();
    DestroyWindow(main);
}

// The program's own boxes opened for load 1 as the load changes: the
// question ends as Cancel, the notice stays until it is answered.
TEST(KeyboardWindows, AQuestionOfALoadGoneEndsAsCancelAndANoticeStays)
{
    HWND main = Popup(nullptr);
    ASSERT_NE(main, nullptr);
    KeyboardWindows windows;
    windows.Attach(main);
    const struct
    {
        MessageBoxKind kind;
        bool closes;
    } cases[] = {{MessageBoxKind::Question, true}, {MessageBoxKind::Notice, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        HWND box = nullptr;
        bool stayed = false;
        DWORD askedAt = 0;
        testutil::EveryTick change([&] {
            if (!box) {
                HWND shown = FindWindowW(L"PavexWindow", kMessageBoxWindowName);
                if (!shown || !IsWindowVisible(shown)) return false;
                box = shown;
                windows.CloseStale(2, true);
                askedAt = GetTickCount();
                return false;
            }
            if (!IsWindow(box)) return true;
            if (GetTickCount() - askedAt < 500) return false;
            // Still there a while after: the owner answers it.
            stayed = true;
            PostMessageW(box, WM_CLOSE, 1, 0);
            return true;
        });
        int result = 0;
        {
            const KeyboardWindows::Acting acting(windows, 1);
            result = ShowMessageBox(main, L"Apply the frame delay?", L"LCD", c.kind);
        }
        EXPECT_EQ(stayed, !c.closes);
        EXPECT_EQ(result, c.closes ? IDCANCEL : 1);
    }
    windows.Detach();
    DestroyWindow(main);
}

}  // namespace keyboardwindows
