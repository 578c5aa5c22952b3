#pragma once
// The program's own modal message box: a 500 x 260 skinned window with a title
// line, a centred message of several lines and one button (mode 0, text 20,
// result 1), two (mode 4, texts 23 and 25, results 1 and 2) or three (mode 3:
// Save, Don't save and Cancel, results 1, 7 and 2). Any other mode shows the
// single button of mode 0, so the box can always be answered.
//
// The keyboard answers it too: Enter is the first button (the default), Escape
// is Cancel, or the only button of a box that has one.
//
// ShowMessageBox builds one, runs it modally over a window and returns how it
// ended: 1 first button, 2 Cancel (or the close request with 2 that the exit
// sequence posts to windows named "MessageBox"), 7 Don't save, -1 when the
// window could not be created. Only 1 counts as consent: test `== 1`, never
// "non-zero".
#include <windows.h>

#include "CString.h"
#include "MDialog.h"

class CUIMessageBox : public WEXA::MDialog
{
public:
    CUIMessageBox();
    ~CUIMessageBox() override;

    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    int OnDestroy() override;

    // The button layout of a mode: 4 two buttons, 3 three, every other value one.
    static int ButtonCount(int buttonMode)
    {
        return buttonMode == 4 ? 2 : buttonMode == kMessageBoxSaveQuestion ? 3 : 1;
    }
    static bool HasTwoButtons(int buttonMode) { return ButtonCount(buttonMode) == 2; }

    // Mode of the three-button box that asks whether to keep changes.
    static constexpr int kMessageBoxSaveQuestion = 3;

    CString m_title;
    CString m_message;
    int m_buttonMode;  // 0 one button, 4 two buttons, 3 Save / Don't save / Cancel
};

// What the three-button box returns for each of its buttons.
inline constexpr int kMessageBoxSave = 1;
inline constexpr int kMessageBoxDontSave = 7;  // IDNO
inline constexpr int kMessageBoxCancel = 2;

// Window name of the message box (the exit sequence closes it by this name).
inline constexpr const wchar_t* kMessageBoxWindowName = L"MessageBox";

// A window property that a one-button box (a notice: it asks nothing) carries
// while it is open. A keyboard's connect or departure closes the secondary
// windows but leaves a notice open: what it tells (the keyboard's going away
// among it) stays on the screen until the owner answers it.
inline constexpr const wchar_t* kMessageBoxNoticeProperty = L"Kestrova.Notice";

// True for a message box that is a notice (see kMessageBoxNoticeProperty).
bool IsNoticeBox(HWND window);

// Runs a message box over parent (null text: empty) and returns 1 or 2 as
// above, -1 when its window could not be created. UI thread.
int ShowMessageBox(HWND parent, const wchar_t* message, const wchar_t* title, int buttonMode);

// True only for the result of the first button.
inline bool IsConfirmed(int messageBoxResult)
{
    return messageBoxResult == 1;
}
