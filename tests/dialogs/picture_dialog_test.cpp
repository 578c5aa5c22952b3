// The picture window: picture and close button where they belong, events of
// anything but the close button do nothing, the close button ends it with 2, and its control
// pointers do not outlive its window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "DialogTestSupport.h"
#include "HangWatchdog.h"
#include "MButton.h"
#include "MPicture.h"
#include "Manager.h"
#include "ScreenshotCompare.h"
#include "dialogs/AboutVIPDlg.h"

namespace {

using dialogtest::Centre;
using dialogtest::Click;
using dialogtest::EveryTick;
using dialogtest::FindDialog;
using dialogtest::InLanguage;

// What the window shows: the picture at its own size from x 42 to 1357, the
// page it is the middle of beside it (no bars: the two meet without a seam),
// and the close button's first state at (1340, 30). Compared with the skin
// files themselves.
TEST(AboutVIPDlg, ShowsThePictureCentredAndTheCloseButtonInTheCorner)
{
    InLanguage english(1033);
    testutil::PixelBuffer picture, page, close;
    ASSERT_TRUE(testutil::LoadPng(std::wstring(WEXA::GetSkinsPath()) + L"img_vip2.png", picture));
    ASSERT_TRUE(
        testutil::LoadPng(std::wstring(WEXA::GetSkinsPath()) + L"img_vip2_window.png", page));
    ASSERT_EQ(page.width, 1400);
    ASSERT_TRUE(
        testutil::LoadPng(std::wstring(WEXA::GetSkinsPath()) + L"main_sysbtn_close.png", close));
    ASSERT_EQ(picture.width, 1316);
    ASSERT_EQ(picture.height, 788);
    AboutVIPDlg dlg;
    ASSERT_NE(dlg.Create(nullptr, kAboutVIPDlgWindowName, 0x96020000, 0, CRect(0, 0, 1400, 788)),
              nullptr);
    dlg.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    UpdateWindow(dlg.GetSafeHwnd());
    testutil::PumpPending();
    const testutil::PixelBuffer shown = testutil::CaptureScreen(RECT{0, 0, 1400, 788});
    dlg.DestroyWindow();

    // The screen may round a channel by a step or two.
    auto similar = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 2 &&
               std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 2;
    };

    int off = 0, seams = 0;
    for (int y : {100, 394, 700}) {
        for (int x : {0, 20, 41, 1358, 1380, 1399})
            EXPECT_TRUE(similar(shown.ColorAt(x, y), page.ColorAt(x, y))) << x << "," << y;
        for (int x = 0; x < 1316; ++x) {
            if (!similar(shown.ColorAt(42 + x, y), picture.ColorAt(x, y))) ++off;
            if (!similar(page.ColorAt(42 + x, y), picture.ColorAt(x, y))) ++seams;
        }
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(seams, 0) << "the picture is not the middle of the page beside it";
    // The close button: four states side by side, the first one shown; its
    // opaque middle row lies over the picture.
    const int frame = close.width / 4;
    ASSERT_EQ(frame, 28);
    EXPECT_TRUE(similar(shown.ColorAt(1340 + 14, 30 + 14), close.ColorAt(14, 14)));
}

TEST(AboutVIPDlg, OnlyTheCloseButtonEndsIt)
{
    InLanguage english(1033);
    WEXA::MDialog main;
    main.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1400, 788));
    AboutVIPDlg dlg;
    ASSERT_NE(dlg.Create(main.GetSafeHwnd(), kAboutVIPDlgWindowName, 0x96020000, 0,
                         CRect(0, 0, 1400, 788)),
              nullptr);
    dlg.CenterWindow();
    ASSERT_TRUE(dlg.m_picture && dlg.m_closeButton);
    EXPECT_EQ(dlg.m_picture, dlg.GetControl(30));
    EXPECT_EQ(dlg.m_closeButton, dlg.GetControl(31));
    EXPECT_EQ(dlg.m_picture->GetRect(), CRect(42, 0, 1358, 788));
    EXPECT_EQ(dlg.m_picture->GetImageSize(), CSize(1316, 788));
    EXPECT_EQ(dlg.m_closeButton->GetRect(), CRect(1340, 30, 1368, 58));
    EXPECT_EQ(dlg.m_closeButton->GetImageSize(), CSize(28, 28));
    EXPECT_STREQ(dlg.m_closeButton->m_strTooltip, L"Close");

    int step = 0;
    HWND window = dlg.GetSafeHwnd();
    EveryTick tick([&] {
        ++step;
        if (step == 1) {
            // The picture and the frame take no clicks of their own (a press
            // there drags the window); their events change nothing.
            EXPECT_EQ(dlg.OnMessage(30, 2, 0, 0), 1);
            EXPECT_EQ(dlg.OnMessage(30, 1, 0, 0), 0);
            EXPECT_EQ(dlg.OnMessage(32, 2, 0, 0), 1);
            EXPECT_EQ(dlg.OnMessage(33, 2, 0, 0), 1);
            return false;
        }
        if (step < 5) return false;  // still open after the clicks were handled
        EXPECT_TRUE(IsWindow(window));
        Click(window, Centre(CRect(1340, 30, 1368, 58)));
        return true;
    });
    EXPECT_EQ(dlg.ShowModal(SW_SHOW), 2u);
    EXPECT_GE(step, 5);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dlg.m_picture, nullptr);
    EXPECT_EQ(dlg.m_closeButton, nullptr);
    // Events after the window is gone touch nothing.
    EXPECT_EQ(dlg.OnMessage(31, 2, 0, 0), 1);
    EXPECT_EQ(dlg.OnMessage(30, 1, 0, 0), 0);
    main.DestroyWindow();
}

// A press on the picture moves the window through the system's move loop,
// which ends only at a release or a key. Whoever closes the window meanwhile
// (the worker when the keyboard goes, the run's end of a test) must not leave
// that loop running for a window that is gone: the release then lands on the
// disabled owner and no key reaches a thread with no focus, so the owner
// would stay disabled for good with nothing on the screen. A close keeps its
// result for the modal loop.
TEST(AboutVIPDlg, ClosedWhileItsPictureIsHeldItEndsAtTheRelease)
{
    struct Case
    {
        const char* name;
        bool destroy;  // DestroyWindow instead of a posted WM_CLOSE with 2
        UINT result;
    };
    const Case cases[] = {{"closed", false, 2}, {"destroyed", true, 0}};
    testutil::HangWatchdog watchdog("a picture window closed while held", 60000);
    InLanguage english(1033);
    WEXA::MDialog main;
    main.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1400, 788));
    auto mouse = [](DWORD flags, POINT screen) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
        input.mi.dx = LONG(screen.x * 65535LL / (GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = LONG(screen.y * 65535LL / (GetSystemMetrics(SM_CYSCREEN) - 1));
        SendInput(1, &input, sizeof(input));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutVIPDlg dlg;
        ASSERT_NE(dlg.Create(main.GetSafeHwnd(), kAboutVIPDlgWindowName, 0x96020000, 0,
                             CRect(0, 0, 1400, 788)),
                  nullptr);
        dlg.CenterWindow();
        const HWND window = dlg.GetSafeHwnd();
        // The middle of the picture, clear of the close button.
        POINT body = {700, 400};
        ClientToScreen(window, &body);
        int step = 0;
        DWORD releasedAt = 0;
        bool pressMoved = false, stuck = false;
        EveryTick tick([&] {
            ++step;
            if (step == 3) mouse(MOUSEEVENTF_MOVE, body);
            if (step == 6) mouse(MOUSEEVENTF_LEFTDOWN, body);
            if (step < 12) return false;
            if (step == 12) {
                // The press has started the move loop, which runs this timer.
                pressMoved = GetCapture() == window;
                if (c.destroy)
                    DestroyWindow(window);
                else
                    PostMessageW(window, WM_CLOSE, 2, 0);
                return false;
            }
            if (step == 16) {
                mouse(MOUSEEVENTF_LEFTUP, body);
                releasedAt = GetTickCount();
                return false;
            }
            if (!releasedAt || GetTickCount() - releasedAt < 2000) return false;
            // Still ticking two seconds after the release: the test ends the
            // loop itself, so the program goes on to report it.
            stuck = true;
            PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        });
        const UINT result = dlg.ShowModal(SW_SHOW);
        // A close that ends the move loop at once ends the window's run before
        // the finger lifts: it lifts now, as a person's would.
        if (!releasedAt) mouse(MOUSEEVENTF_LEFTUP, body);
        EXPECT_TRUE(pressMoved) << "the press did not start moving the window";
        EXPECT_FALSE(stuck) << "the window's thread stayed in the move loop of a closed window";
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(IsWindowEnabled(main.GetSafeHwnd()));
    }
    main.DestroyWindow();
}

}  // namespace
