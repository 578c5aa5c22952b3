#pragma once
// The program's own modal message box: a 500 x 260 skinned window with a title
// line, a centred message of several lines and the buttons of its kind
// (MessageBoxKind): one (a notice, text 20, result 1), two (a question, texts
// 23 and 25, results 1 and 2) or three (the save question: Save, Don't save
// and Cancel, results 1, 7 and 2). Any other mode shows the single button of a
// notice, so the box can always be answered.
//
// The keyboard answers it too: Enter is the first button (the default), Escape
// is Cancel, or the only button of a box that has one.
//
// ShowMessageBox builds one, runs it modally over a window and returns how it
// ended (MessageBoxKind.h): 1 first button, 2 Cancel (or the close request
// with 2 that a keyboard's going posts to the windows opened for it, and the
// exit sequence to all of them: mainwnd/KeyboardWindows.h), 7 Don't save, -1
// when the window could not be created.
#include <windows.h>

#include "CString.h"
#include "MDialog.h"
#include "dialogs/MessageBoxKind.h"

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

    // The buttons of a mode: a question two, the save question three, every
    // other value one.
    static int ButtonCount(int buttonMode)
    {
        return buttonMode == int(MessageBoxKind::Question)       ? 2
               : buttonMode == int(MessageBoxKind::SaveQuestion) ? 3
                                                                 : 1;
    }
    static bool HasTwoButtons(int buttonMode) { return ButtonCount(buttonMode) == 2; }

    CString m_title;
    CString m_message;
    int m_buttonMode;  // a MessageBoxKind's value
};

// Window name of the message box.
inline constexpr const wchar_t* kMessageBoxWindowName = L"MessageBox";

// A window property that a box of one button (a notice: it asks nothing)
// carries while it is open. A keyboard's departure closes the windows opened
// for it, a box that asks among them (as Cancel), but leaves a notice open:
// what it tells (the keyboard's going away among it) stays on the screen
// until the owner answers it.
inline constexpr const wchar_t* kMessageBoxNoticeProperty = L"Kestrova.Notice";

// True for a message box that is a notice (see kMessageBoxNoticeProperty).
bool IsNoticeBox(HWND window);

// Runs a message box of the kind over parent (null text: empty) and returns
// how it ended, as above. UI thread.
int ShowMessageBox(HWND parent, const wchar_t* message, const wchar_t* title, MessageBoxKind kind);
