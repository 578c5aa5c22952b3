// The rounded dialogs as they stand on the screen over a window of one bright
// colour: outside the rounded corners of a dialog's card the screen shows that
// colour (no dark pixels of the window's own), and the update download window
// shows its title and a track that reads at 0 %.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "DialogTestSupport.h"
#include "MDialog.h"
#include "ScreenshotCompare.h"
#include "WindowTestHelpers.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/LEDWaitDlg.h"
#include "dialogs/LEDWaitDlg2.h"
#include "dialogs/UpdateProcessDlg.h"
#include "dialogs/WaitDlg.h"
#include "services/TextIds.h"

namespace {

using dialogtest::EveryTick;
using dialogtest::FindDialog;
using dialogtest::InLanguage;

const COLORREF kBehind = RGB(0, 200, 80);

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

LRESULT CALLBACK BackdropProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window of one colour over the whole screen, under the dialogs.
class Backdrop
{
public:
    Backdrop()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = BackdropProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = CreateSolidBrush(kBehind);
        wc.lpszClassName = L"KestrovaCornerBackdrop";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, wc.hInstance, nullptr);
        UpdateWindow(window_);
        // Until the screen shows it (bounded: a hang only).
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 10000) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            RECT spot = {40, 40, 41, 41};
            if (Near(testutil::CaptureScreen(spot).ColorAt(0, 0), kBehind, 2)) break;
            Sleep(10);
        }
    }
    ~Backdrop() { DestroyWindow(window_); }
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Inside the modal loop: once the dialog of that name stands on the screen
// (its middle no longer shows the backdrop), look hands over the screen's
// pixels of its window rectangle; then the dialog is closed.
class OnScreen
{
public:
    using Look = std::function<void(const testutil::PixelBuffer&, HWND)>;
    OnScreen(const wchar_t* name, Look look)
        : name_(name),
          look_(std::move(look)),
          tick_([this] { return Step(); })
    {}
    bool looked() const { return looked_; }

private:
    bool Step()
    {
        HWND window = FindDialog(name_);
        if (!window || !IsWindowVisible(window)) return false;
        RECT area;
        GetWindowRect(window, &area);
        testutil::PixelBuffer shot = testutil::CaptureScreen(area);
        if (shot.width < 4 || Near(shot.ColorAt(shot.width / 2, shot.height / 3), kBehind, 8))
            return false;
        look_(shot, window);
        looked_ = true;
        PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 1, 0);
        return true;
    }

    const wchar_t* name_;
    Look look_;
    bool looked_ = false;
    EveryTick tick_;
};

// The pixels of the window's four corner squares that lie wholly outside the
// card's rounding (radius r) and do not show what is behind the window.
std::string CornerFaults(const testutil::PixelBuffer& shot, int r)
{
    std::ostringstream faults;
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int dy = 0; dy < r; ++dy) {
            for (int dx = 0; dx < r; ++dx) {
                // Distance of the pixel's far side from the rounding's centre.
                const double fx = r - dx - 1.0, fy = r - dy - 1.0;
                if (fx * fx + fy * fy <= double(r) * r) continue;
                const int x = (corner & 1) ? shot.width - 1 - dx : dx;
                const int y = (corner & 2) ? shot.height - 1 - dy : dy;
                const COLORREF seen = shot.ColorAt(x, y);
                if (Near(seen, kBehind, 6)) continue;
                if (count++ < 6)
                    faults << " (" << x << "," << y << ")=" << int(GetRValue(seen)) << "/"
                           << int(GetGValue(seen)) << "/" << int(GetBValue(seen));
            }
        }
    }
    if (count) faults << " - " << count << " pixels";
    return faults.str();
}

TEST(DialogCorners, NothingOfTheWindowShowsOutsideTheRoundedCard)
{
    InLanguage texts(1033);
    Backdrop behind;
    struct Case
    {
        const char* what;
        const wchar_t* window;
        int radius;  // of the card in the dialog's background picture
        std::function<void()> show;
    };
    const Case cases[] = {
        {"message box", kMessageBoxWindowName, 10,
         [&] {
             ShowMessageBox(behind.window(), GetLanguageText(texts::kFactoryResetQuestion),
                            GetLanguageText(texts::kFactoryResetTitle), MessageBoxKind::Question);
         }},
        {"update download", kUpdateDlgWindowName, 10,
         [&] {
             UpdateProcessDlg dlg;
             dlg.DoModal(behind.window());
         }},
        {"wait", kWaitDlgWindowName, 12,
         [&] {
             WaitDlg dlg;
             dlg.DoModal(behind.window());
         }},
        {"keyboard wait", kWaitDlgWindowName, 12,
         [&] {
             LEDWaitDlg dlg;
             dlg.DoModal(behind.window());
         }},
        {"LCD send", kLEDWaitDlg2WindowName, 10,
         [&] {
             LEDWaitDlg2 dlg;
             dlg.DoModal(nullptr);
         }},
    };
    for (const Case& c : cases) {
        std::string faults;
        OnScreen look(c.window, [&](const testutil::PixelBuffer& shot, HWND) {
            faults = CornerFaults(shot, c.radius);
        });
        c.show();
        ASSERT_TRUE(look.looked()) << c.what;
        EXPECT_EQ(faults, "") << c.what << ": pixels outside the rounded corners";
    }
}

// The update download window before the first percentage: its title above the
// caption in every language, and a track across the bar's rectangle that
// stands out from the window's white.
TEST(DialogCorners, UpdateDownloadShowsItsTitleAndATrackAtNothingDone)
{
    Backdrop behind;
    for (int language : {1033, 2052, 1028}) {
        InLanguage texts(language);
        int titleInk = 0, inkLeft = 0, inkRight = 0, trackRows = 0;
        OnScreen look(kUpdateDlgWindowName, [&](const testutil::PixelBuffer& shot, HWND window) {
            POINT origin = {0, 0};
            ClientToScreen(window, &origin);
            RECT frame;
            GetWindowRect(window, &frame);
            const int ox = origin.x - frame.left, oy = origin.y - frame.top;
            auto at = [&](int x, int y) { return shot.ColorAt(ox + x, oy + y); };
            // Ink (dark text) in the band above the caption (client y 2-29),
            // inside the window's edges.
            inkLeft = 360;
            for (int y = 2; y < 30; ++y)
                for (int x = 2; x < 358; ++x) {
                    const COLORREF c = at(x, y);
                    if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 110) {
                        ++titleInk;
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
                }
            // Rows of the bar (client y 60-79) that differ from the window's
            // white over the bar's width at 0 %.
            const COLORREF card = at(180, 90);
            for (int y = 60; y < 80; ++y) {
                int marked = 0;
                for (int x = 22; x < 328; ++x)
                    if (!Near(at(x, y), card, 24)) ++marked;
                if (marked >= 306 * 9 / 10) ++trackRows;
            }
        });
        UpdateProcessDlg dlg;
        dlg.DoModal(behind.window());
        ASSERT_TRUE(look.looked()) << language;
        EXPECT_GE(titleInk, 60) << language << ": no title above the caption";
        // The title stands inside the window's margins, not clipped at either.
        EXPECT_GT(inkLeft, 12) << language;
        EXPECT_LT(inkRight, 348) << language;
        EXPECT_GE(trackRows, 4) << language << ": no visible track at 0 %";
    }
}

}  // namespace
