#pragma once
// MPopupWnd: base of the library's small top-level popup windows that host
// windowless controls.
//
// It is a window and an object at once and carries its own engine, which
// paints the window, routes input to the hosted controls and owns them. A
// popup closes itself as soon as it loses activation (WM_NCACTIVATE with
// FALSE), so a click anywhere else dismisses it; Escape, its Cancel, closes it
// too (the library's one rule of Enter and Escape, MHandlerWindow; a popup has
// no OK). Destroying the window does not delete the object: its creator does.
//
// The object that receives the popup's notifications is its parent
// (SetParent), reached with SendMessageToParent as parent->OnMessage(0, code,
// wparam, lparam).
#include <windows.h>

#include "MObject.h"
#include "MHandlerWindow.h"
#include "PaintManager.h"
#include "WexaExport.h"
#include "WexaTypes.h"

namespace WEXA {

class MControl;

class WEXA_API MPopupWnd : public MHandlerWindow, public MObject
{
public:
    MPopupWnd();
    ~MPopupWnd() override;

    // ---- MWindow ----
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    int PreTranslateMessage(MSG* msg) override;
    int OnInitDialog() override;
    // The engine's data goes with the window.
    void OnDestroyMessage(HWND hwnd) override;

    // ---- MObject ----
    LONG OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    LONG OnControlUpdate(CRect rect, int erase, MControl* control) override;

    // ---- virtual operations of its own, in slot order ----
    virtual MObject* GetParent() { return m_pParentObject; }
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam);

    // ---- handlers (the others: MHandlerWindow's) ----
    int OnCreate(CREATESTRUCTW* create) override;
    int OnSize(UINT type, int cx, int cy) override;
    // Losing the activation closes the popup.
    int OnNcActivate(int active) override;
    // Escape: closes the popup and chooses nothing, as a click elsewhere does.
    int OnCancel() override;
    // The engine's answer: a multi-line field with the focus keeps Enter.
    bool FocusKeepsKey(UINT key) override;
    // Re-applies the frame (ReapplyFrame).
    int OnWindowPosChanged(WINDOWPOS* pos) override;

    // ---- operations ----
    int LoadBKImage(CString skinFileName);
    int LoadBKImage(UINT resourceId, CString resourceType);
    void SetBackMode(enumBackMode mode, int parameter);
    void SetScrollResID(UINT vertical, UINT horizontal);
    void SetLayeredWindow(int layered);
    void SetupBackTranslucent();
    void SetupRegion(int diameter);
    MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                         int visible, int enabled);
    MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                            int visible, int enabled);
    MControl* GetControl(UINT id);
    void SetParent(MObject* parent) { m_pParentObject = parent; }
    int SendMessageToParent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    PaintManager* GetPaintManager() { return &m_pm; }

    MObject* m_pParentObject;
    PaintManager m_pm;
    COLORREF m_crKey;
    int m_nAlpha;
};

}  // namespace WEXA
