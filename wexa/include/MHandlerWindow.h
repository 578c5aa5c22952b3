#pragma once
// MHandlerWindow: the base of the library's windows whose messages go to
// virtual handlers of the message's name (dialogs, popups, menus, the
// balloon, the tips and the loading window). Each window class overrides the
// handlers it has work for; the others do nothing.
//
// A class passes every message of its OnWindowMessage through
// DispatchHandlers and goes on with its own processing unless the message was
// answered there:
//
//     bool answered = false;
//     LONG answer = DispatchHandlers(msg, wparam, lparam, answered);
//     if (answered) return answer;
//
// Answered there: WM_ERASEBKGND (1: the window paints everything) and the
// close request WM_USER + 66 (OnUserCloseWindow's answer). Every other
// handled message calls its handler, whose result is not used, and is left
// unanswered, except a key taken as below.
//
// Keys (WM_KEYDOWN): OnKeyDown first, for a window's own keys. A key it does
// not take follows the one rule of Enter and Escape: Enter is the window's OK
// (OnOK), Escape its Cancel (OnCancel), unless the control with the focus
// keeps the key (FocusKeepsKey: a multi-line field keeps Enter). A key taken
// there is answered (0) and goes no further. The same keys typed into a
// single-line text field over the window reach it too: the field passes them
// up to the window it lies on. Only the classes that ask for them (kFocusAndNcDestroy) get the
// focus messages (OnSetFocus, OnKillFocus) and WM_NCDESTROY (PostNcDestroy).
#include <windows.h>

#include "CRect.h"
#include "MWindow.h"
#include "WexaExport.h"

namespace WEXA {

class WEXA_API MHandlerWindow : public MWindow
{
public:
    enum DispatchExtras { kNoExtraMessages = 0, kFocusAndNcDestroy = 1 };

    MHandlerWindow();
    ~MHandlerWindow() override;

    // Posts WM_CLOSE with the same parameters; 1.
    virtual LONG OnUserCloseWindow(UINT_PTR wparam, LONG_PTR lparam);
    // Posts WM_CLOSE (0, 0).
    virtual void CloseWindow();
    // The handlers below do nothing and answer 0 (OnNcActivate,
    // OnWindowPosChanged and OnClose: 1).
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual int OnSize(UINT type, int cx, int cy);
    virtual int OnMouseMove(UINT flags, CPoint point);
    virtual int OnMouseLeave(UINT_PTR wparam, LONG_PTR lparam);
    virtual int OnMouseHover(UINT_PTR wparam, LONG_PTR lparam);
    virtual int OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual int OnLButtonDown(UINT flags, CPoint point);
    virtual int OnLButtonUp(UINT flags, CPoint point);
    virtual int OnLButtonDblClk(UINT flags, CPoint point);
    virtual int OnRButtonDown(UINT flags, CPoint point);
    virtual int OnRButtonUp(UINT flags, CPoint point);
    virtual int OnRButtonDblClk(UINT flags, CPoint point);
    virtual int OnKeyDown(UINT key, UINT repeat, UINT flags);
    // Enter and Escape (above): 1 when the window took the key. By default the
    // window has no OK and no Cancel (0).
    virtual int OnOK();
    virtual int OnCancel();
    // Whether the control with the keyboard focus uses the key itself rather
    // than leave it to the window's OK and Cancel. By default: no.
    virtual bool FocusKeepsKey(UINT key);
    virtual int OnNcHitTest(CPoint point);
    virtual int OnGetMinMaxInfo(MINMAXINFO* info);
    virtual int OnNcCalcSize(int calcValid, NCCALCSIZE_PARAMS* params);
    virtual int OnNcActivate(int active);
    virtual int OnSetFocus(HWND previous);
    virtual int OnKillFocus(HWND next);
    virtual int OnWindowPosChanging(WINDOWPOS* pos);
    virtual int OnWindowPosChanged(WINDOWPOS* pos);
    virtual int OnPaint();
    virtual void OnTimer(UINT id);
    virtual int OnNcPaint();
    virtual int OnClose();
    virtual int PostNcDestroy();
    virtual int OnDestroy();

protected:
    // The message switch described above.
    LONG DispatchHandlers(UINT msg, UINT_PTR wparam, LONG_PTR lparam, bool& answered,
                          DispatchExtras extras = kNoExtraMessages);
    // Style (style AND 0xFF3BFFFF) OR 0x06000008, extended style
    // WS_EX_TOOLWINDOW: the borderless tool window of menus, popups and tips.
    void ApplyToolWindowStyles();
    // Clips the window to a rounded rectangle of its own size.
    void SetupRoundRegion(int corner);
    // After a position change: refreshes the frame (SetWindowPos with 0x433),
    // re-sends the move and size and calls OnSize. The refresh reports its
    // own position change: that nested call does nothing, so a move costs a
    // bounded number of messages.
    void ReapplyFrame(WINDOWPOS* pos);
    // Enter and Escape by the rule above: 1 when OnOK or OnCancel took the key.
    int OnDialogKey(UINT key);

private:
    bool m_bReapplyingFrame = false;
};

}  // namespace WEXA
