// The frame delay dialog as the LCD page runs it: what it shows for a frame,
// the two choices and what OK and the close button hand back, its colours by
// theme, Enter and Escape, and how it looks (frame_delay_dialog.png beside this file).
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "CCheckButton.h"
#include "DialogTestSupport.h"
#include "MButton.h"
#include "MEdit.h"
#include "RealInput.h"
#include "ScreenshotCompare.h"
#include "services/RegistrySettings.h"
#include "services/LanguageText.h"
#include "dialogs/LCDDelayEditDlg.h"
#include "services/TextIds.h"

namespace {

using dialogtest::Centre;
using dialogtest::Click;
using dialogtest::EveryTick;

// A real click at a point of the window's client area.
void ClickAt(HWND window, CPoint at)
{
    ClientToScreen(window, &at);
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
    testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
}

// Real keys: pressed in order, released in the reverse order (Ctrl+A).
void Press(std::initializer_list<WORD> keys)
{
    for (WORD key : keys) testutil::SendKeyInput(key, false);
    for (auto key = keys.end(); key != keys.begin();) testutil::SendKeyInput(*--key, true);
}

// Runs the dialog for a frame of `value` ms; `act` runs once it is shown.
int RunDialog(LCDDelayEditDlg& dialog, const wchar_t* value,
              std::function<void(LCDDelayEditDlg&, HWND)> act)
{
    dialog.m_title = GetLanguageText(texts::kLCDFrameDelayTitle);
    dialog.m_thisFrameValue = value;
    DWORD shownAt = 0;
    EveryTick tick([&] {
        HWND window = FindWindowW(nullptr, kDelayDialogWindowName);
        if (!window || !IsWindowVisible(window)) return false;
        if (!shownAt) shownAt = GetTickCount();
        if (GetTickCount() - shownAt < 150) return false;
        act(dialog, window);
        return true;
    });
    return dialog.Run(nullptr);
}

TEST(FrameDelayDialog, OpensOnTheFramesDelayWithAllFramesOff)
{
    LCDDelayEditDlg dialog;
    bool checked = false;
    const int result = RunDialog(dialog, L"120", [&](LCDDelayEditDlg& d, HWND) {
        EXPECT_EQ(std::wstring(d.m_thisFrameField->GetEditText()), L"120");
        EXPECT_TRUE(d.m_thisFrameField->IsEnabled());
        EXPECT_EQ(std::wstring(d.m_allFramesField->GetEditText()), L"50");
        EXPECT_FALSE(d.m_allFramesField->IsEnabled());
        EXPECT_EQ(d.m_thisFrameRadio->GetCheck(), 1);
        EXPECT_EQ(d.m_allFramesRadio->GetCheck(), 0);
        checked = true;
        d.OnMessage(39, 2, 0, 0);
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(dialog.m_allFrames);
    EXPECT_EQ(dialog.m_thisFrameValue, CString(L"120"));
    EXPECT_EQ(dialog.m_allFramesValue, CString(L"50"));
}

TEST(FrameDelayDialog, ChoicesAndResults)
{
    const struct
    {
        const char* name;
        bool chooseAll;        // click radio 34
        const wchar_t* typed;  // into the enabled field (null: nothing typed)
        bool cancel;           // the close button instead of OK
        int result;
        bool allFrames;
        const wchar_t* thisValue;
        const wchar_t* allValue;
    } cases[] = {
        {"all frames untouched", true, nullptr, false, 1, true, L"80", L"50"},
        {"all frames typed", true, L"120", false, 1, true, L"80", L"120"},
        {"this frame emptied", false, L"", false, 1, false, L"", L"50"},
        {"closed", true, L"300", true, 2, false, L"80", L""},
    };
    for (const auto& c : cases) {
        LCDDelayEditDlg dialog;
        const int result = RunDialog(dialog, L"80", [&](LCDDelayEditDlg& d, HWND window) {
            if (c.chooseAll) {
                Click(window, Centre(d.m_allFramesRadio->GetRect()));
                EXPECT_FALSE(d.m_thisFrameField->IsEnabled()) << c.name;
                EXPECT_TRUE(d.m_allFramesField->IsEnabled()) << c.name;
            }
            if (c.typed)
                (c.chooseAll ? d.m_allFramesField : d.m_thisFrameField)->SetEditText(c.typed);
            Click(window, Centre((c.cancel ? static_cast<WEXA::MControl*>(d.m_closeButton)
                                           : static_cast<WEXA::MControl*>(d.m_okButton))
                                     ->GetRect()));
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dialog.m_allFrames, c.allFrames) << c.name;
        EXPECT_EQ(std::wstring(dialog.m_thisFrameValue), c.thisValue) << c.name;
        EXPECT_EQ(std::wstring(dialog.m_allFramesValue), c.allValue) << c.name;
    }
}

// As in every text field, by real clicks and keys: a double click on the
// number chooses it whole, so what is typed replaces it; Ctrl+A chooses the
// whole text; OK hands back what the field shows.
TEST(FrameDelayDialog, ADoubleClickChoosesTheNumberAndCtrlAChoosesAll)
{
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{0, 0});
    LCDDelayEditDlg dialog;
    dialog.m_title = GetLanguageText(texts::kLCDFrameDelayTitle);
    dialog.m_thisFrameValue = L"0";
    // Each step's input goes once; the next step waits (bounded) for what it
    // should have done, so a field that does not do it fails below, never hangs.
    int step = 0;
    DWORD shownAt = 0, stepAt = 0;
    std::wstring afterDoubleClick, afterCtrlA;
    EveryTick tick([&] {
        HWND window = FindWindowW(nullptr, kDelayDialogWindowName);
        if (!window || !IsWindowVisible(window)) return false;
        const DWORD now = GetTickCount();
        if (!shownAt) shownAt = now;
        if (now - shownAt < 150) return false;
        WEXA::MEdit* field = dialog.m_thisFrameField;
        const std::wstring text(field->GetEditText());
        const bool waited = now - stepAt > 3000;
        switch (step) {
            case 0:  // the first click opens the field's box
                ClickAt(window, Centre(field->GetRect()));
                break;
            case 1:  // the second, on the box, while it is a double click
                if (!field->GetEditHwnd() && !waited) return false;
                ClickAt(window, Centre(field->GetRect()));
                break;
            case 2: {
                HWND edit = field->GetEditHwnd();
                DWORD from = 0, to = 0;
                if (edit) SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
                if ((from != 0 || to != 1) && !waited) return false;
                Press({'5'});
                break;
            }
            case 3:
                if (text == L"0" && !waited) return false;
                afterDoubleClick = text;
                Press({VK_CONTROL, 'A'});
                Press({'7'});
                Press({'7'});
                break;
            case 4:
                if (text != L"77" && !waited) return false;
                afterCtrlA = text;
                ClickAt(window, Centre(dialog.m_okButton->GetRect()));
                break;
            default:
                if (waited) dialog.DoCancel();
                return waited;
        }
        ++step;
        stepAt = now;
        return false;
    });
    const int result = dialog.Run(nullptr);
    EXPECT_EQ(afterDoubleClick, L"5") << "the double click did not choose the number";
    EXPECT_EQ(afterCtrlA, L"77") << "Ctrl+A did not choose the whole text";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::wstring(dialog.m_thisFrameValue), L"77");
}

// From the keyboard, as in every box: Enter is OK (the value the field
// shows), Escape cancels.
TEST(FrameDelayDialog, EnterIsOkAndEscapeCancels)
{
    const struct
    {
        WORD key;
        int result;
    } cases[] = {{VK_RETURN, 1}, {VK_ESCAPE, 2}};
    for (const auto& c : cases) {
        LCDDelayEditDlg dialog;
        // A dialog the key did not close is closed after a while, with a
        // result no key gives.
        const DWORD startedAt = GetTickCount();
        EveryTick late([startedAt] {
            if (GetTickCount() - startedAt < 5000) return false;
            HWND window = FindWindowW(nullptr, kDelayDialogWindowName);
            if (window) PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 99, 0);
            return true;
        });
        const int result = RunDialog(dialog, L"120", [&](LCDDelayEditDlg&, HWND window) {
            EXPECT_EQ(GetFocus(), window) << "the dialog does not have the keyboard";
            testutil::SendKeyInput(c.key, false);
            testutil::SendKeyInput(c.key, true);
        });
        EXPECT_EQ(result, c.result) << "key " << c.key;
        if (c.result == 1) {
            EXPECT_EQ(std::wstring(dialog.m_thisFrameValue), L"120");
        }
    }
}

// Typed into a field, as the owner types a delay: Enter is OK with what the
// field shows, Escape cancels and hands back nothing typed. Real clicks and keys.
TEST(FrameDelayDialog, EnterAndEscapeTypedIntoAField)
{
    const struct
    {
        const char* name;
        bool allFrames;  // the all-frames radio is clicked first, then its field
        WORD key;
        int result;
        const wchar_t* thisValue;
        const wchar_t* allValue;
    } cases[] = {
        {"this frame, Enter", false, VK_RETURN, 1, L"300", L"50"},
        {"all frames, Enter", true, VK_RETURN, 1, L"120", L"300"},
        {"this frame, Escape", false, VK_ESCAPE, 2, L"120", L""},
    };
    for (const auto& c : cases) {
        testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{0, 0});
        LCDDelayEditDlg dialog;
        dialog.m_title = GetLanguageText(texts::kLCDFrameDelayTitle);
        dialog.m_thisFrameValue = L"120";
        // Each step's input goes once; the next waits (bounded) for what it
        // should have done. A dialog the key did not close is closed after a
        // while with a result no key gives.
        int step = 0;
        DWORD shownAt = 0, stepAt = 0;
        std::wstring typed;
        EveryTick tick([&] {
            HWND window = FindWindowW(nullptr, kDelayDialogWindowName);
            if (!window || !IsWindowVisible(window)) return false;
            const DWORD now = GetTickCount();
            if (!shownAt) shownAt = now;
            if (now - shownAt < 150) return false;
            WEXA::MEdit* field = c.allFrames ? dialog.m_allFramesField : dialog.m_thisFrameField;
            const bool waited = now - stepAt > 3000;
            switch (step) {
                case 0:
                    if (c.allFrames) ClickAt(window, Centre(dialog.m_allFramesRadio->GetRect()));
                    break;
                case 1:  // the click opens the field's box with the caret
                    if (!field->IsEnabled() && !waited) return false;
                    ClickAt(window, Centre(field->GetRect()));
                    break;
                case 2:
                    if ((!field->GetEditHwnd() || GetFocus() != field->GetEditHwnd()) && !waited)
                        return false;
                    Press({VK_CONTROL, 'A'});
                    Press({'3'});
                    Press({'0'});
                    Press({'0'});
                    break;
                case 3:
                    if (std::wstring(field->GetEditText()) != L"300" && !waited) return false;
                    typed = field->GetEditText();
                    Press({c.key});
                    break;
                default:
                    if (now - stepAt < 5000) return false;
                    PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 99, 0);
                    return true;
            }
            ++step;
            stepAt = now;
            return false;
        });
        const int result = dialog.Run(nullptr);
        EXPECT_EQ(typed, L"300") << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dialog.m_allFrames, c.allFrames && c.result == 1) << c.name;
        EXPECT_EQ(std::wstring(dialog.m_thisFrameValue), c.thisValue) << c.name;
        EXPECT_EQ(std::wstring(dialog.m_allFramesValue), c.allValue) << c.name;
        EXPECT_EQ(testutil::ReleaseHeldInput(), "") << c.name;
    }
}

TEST(FrameDelayDialog, ColoursFollowTheTheme)
{
    const struct
    {
        const wchar_t* theme;
        COLORREF background;
    } cases[] = {{L"1", 0x110B06}, {L"0", 0xFBFBFB}};
    for (const auto& c : cases) {
        WriteRegistryString(L"theme_type", c.theme);
        LCDDelayEditDlg dialog;
        COLORREF seen = 0xFFFFFFFF;
        RunDialog(dialog, L"100", [&](LCDDelayEditDlg& d, HWND window) {
            RECT area;
            GetWindowRect(window, &area);
            testutil::PixelBuffer picture = testutil::CaptureScreen(area);
            seen = picture.ColorAt(5, picture.height - 5);
            d.DoCancel();
        });
        // Within the rounding of the captured screen.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((seen >> shift) & 0xFF), int((c.background >> shift) & 0xFF), 2)
                << c.theme;
    }
    WriteRegistryString(L"theme_type", L"");
}

TEST(DialogScreens, FrameDelayDialog)
{
    // The pointer rests off the dialog before it opens: a dialog opening under
    // it (where an earlier program on this display left it) takes a move and
    // shows the button there hovered, and moving it away afterwards is told
    // only by the system's later leave check.
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{0, 0});
    SetCursorPos(0, 0);
    LCDDelayEditDlg dialog;
    bool captured = false;
    RunDialog(dialog, L"120", [&](LCDDelayEditDlg& d, HWND window) {
        SetCursorPos(0, 0);
        d.GetPaintManager()->RefreshControls();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        RECT area;
        GetWindowRect(window, &area);
        testutil::PixelBuffer actual = testutil::CaptureScreen(area);
        testutil::ScreenshotCompare compare;
        compare.AddControls(d.GetPaintManager(), window, area);
        EXPECT_TRUE(compare.MatchesReference(
            actual, testutil::TestSourceFile(TEST_SOURCE_DIR, "frame_delay_dialog.png")));
        captured = true;
        d.DoCancel();
    });
    EXPECT_TRUE(captured);
}

}  // namespace
