#pragma once
// MDialog: the base of every dialog window, the main window included.
//
// A dialog is at once a native window (MWindow), the owner object of its
// top-level controls (MObject) and the host of one window engine
// (PaintManager) that paints the window and routes input to the controls.
// Derived dialogs create the window with Create, run it with ShowModal and
// override InitUI (build controls), UISize (lay them out) and OnMessage (react
// to control events by control id).
//
// Closing with a result: DoOK (1), DoCancel and DoClose (2), DoYes (6) and
// DoNo (7) post the close request 1090 to the window; it becomes a WM_CLOSE
// carrying the code, which ShowModal returns. They may be called from any
// thread; everything else runs on the dialog's UI thread.
//
// Enter and Escape: anywhere in the dialog, a single-line text field with the
// caret included, Enter is the dialog's OK and Escape its Cancel (the rule of
// MHandlerWindow). A dialog names once the controls whose click they are
// (SetDialogKeys); the key then does what a click on that control does, and
// nothing while the control is hidden or disabled. A dialog that names none
// (the main window) leaves both keys to its controls; one that needs more
// overrides OnOK or OnCancel. A multi-line field with the focus keeps Enter.
#include <windows.h>

#include "CRect.h"
#include "CString.h"
#include "MObject.h"
#include "MHandlerWindow.h"
#include "PaintManager.h"
#include "WexaExport.h"
#include "WexaTypes.h"

namespace WEXA {

class MControl;

// The library's close request; wparam carries the dialog result.
const UINT WM_USER_CLOSE_WINDOW = WM_USER + 66;

class WEXA_API MDialog : public MHandlerWindow, public MObject
{
public:
    MDialog();
    // Destroys the engine, then the bases; a window that still exists is
    // untied and destroyed by MWindow's rule.
    virtual ~MDialog();

    // ---- MObject part ----
    const wchar_t* GetClassNameW() const override;  // "MDialog"
    // Hands a control event to OnMessage.
    LONG OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    // Hands a repaint request to the engine.
    LONG OnControlUpdate(CRect rect, int erase, MControl* control) override;

    // ---- MWindow part ----
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    int PreTranslateMessage(MSG* msg) override;
    // Binds the engine to the window and calls InitUI; 1.
    int OnInitDialog() override;
    void OnDestroyMessage(HWND hwnd) override;

    // ---- dialog hooks, in slot order ----
    // Screen point below a control for a balloon tip: x at its left (type 0 and
    // others), centre (1) or right (2); (0, 0) without a control.
    virtual POINT GetAirBladderPoint(MControl* control, UINT type);
    virtual void OnMinimize();
    virtual void OnMaximize();
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam);
    // ---- handlers (the others: MHandlerWindow's) ----
    // The close request posts WM_CLOSE with the same parameters (1); override
    // OnUserCloseWindow to refuse it or change the result.
    // No system frame: the dialog draws everything itself.
    int OnCreate(CREATESTRUCTW* create) override;
    // Sets up the translucency and lays the controls out again (UISize).
    int OnSize(UINT type, int cx, int cy) override;
    // Enter: the click of the control named as OK; Escape: of the one named as
    // Cancel. 0 when none is named, or it is hidden or disabled.
    int OnOK() override;
    int OnCancel() override;
    // The engine's answer: a multi-line field with the focus keeps Enter.
    bool FocusKeepsKey(UINT key) override;

    // ---- closing with a result ----
    void DoOK();
    void DoCancel();
    void DoClose();
    void DoYes();
    void DoNo();

    // ---- Enter and Escape ----
    // The controls whose click Enter (okId) and Escape (cancelId) are; 0 names
    // none. Set once, when the dialog builds its controls.
    void SetDialogKeys(UINT okId, UINT cancelId);

    // ---- controls ----
    MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                            int p7, int p8);
    MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                         int p7, int p8);
    MControl* GetControl(UINT id);
    std::vector<MControl*>& GetControls();
    void SetFocusControl(MControl* control);

    // ---- background and window appearance ----
    int LoadBKImage(CString skinFileName);
    int LoadBKImage(UINT resourceId, CString resourceType);
    void SetBackMode(enumBackMode mode, int parameter);
    void SetLayeredWindow(int layered);
    void EnableWndDrag(int enable);
    void SetScrollResID(UINT vertical, UINT horizontal);
    void SetupBackTranslucent();
    void SetupRegion(int value);

    // ---- drop shadow ----
    int SetSize(int size);
    int SetSharpness(UINT sharpness);
    int SetDarkness(UINT darkness);
    int SetPosition(int x, int y);
    int SetShadowColor(COLORREF color);
    void SetShadowImage(const wchar_t* skinFileName, CRect margins);
    void SetShadowImage(UINT resourceId, CRect margins);
    void SetShadowShow(int show);
    void CreateShadow(int show, bool flag);

    // ---- overlays, tooltip and balloon ----
    void SetMessage(CString text, CRect rect, MsgLevel level);
    void SetProgress(int value, CString text, CRect rect);
    void SetTooltip(CString text, CRect rect);
    void ClearTooltip();
    // 0 when a coordinate of at is 0 or text is null; else shows the engine's
    // balloon with the text at that screen point (mode 3) and returns 1.
    int SetAirBladderMsg(const wchar_t* text, POINT at, AIRBLADDER_TYPE type);

    // ---- multimedia timer ----
    void SetMTimer(UINT periodMs);
    void KillMTimer(UINT timerId);

    void SetTooltipCtrlID(int id) { m_nTooltipCtrlID = id; }
    int GetTooltipCtrlID() const { return m_nTooltipCtrlID; }

    PaintManager* GetPaintManager() { return &m_pm; }
    CRect GetClientRectCache() const { return m_rcClient; }

protected:
    void PostCloseRequest(UINT code);
    // The click of the control id (code 2 to OnMessage), as the pointer makes
    // it; 0 when the id is 0 or its control is hidden or disabled.
    int ClickDialogButton(UINT id);

    PaintManager m_pm;
    // InitUI has laid the controls out for m_rcClient.
    bool m_bLaidOut = false;
    COLORREF m_crKey;  // not 0xFFFFFF: layered with this colour transparent
    int m_nAlpha;      // not 255: layered with this constant alpha
    int m_nMsgOffset;  // added to the top of the default message rectangle
    int m_nTooltipCtrlID;
    CRect m_rcClient;      // as of the last OnInitDialog or OnSize
    UINT m_nOkId = 0;      // Enter's control (SetDialogKeys), 0 none
    UINT m_nCancelId = 0;  // Escape's control, 0 none
};

}  // namespace WEXA
