#pragma once
// What the library's popup menu windows (MenuWnd, MenuExWnd) share: their
// base MMenuWindow, and the bookkeeping that lets a menu free itself once its
// window is gone (MenuLifetime).
//
// A menu is created on the heap and forgotten by its caller; it deletes
// itself when its window has been destroyed. The window is usually destroyed
// while one of the menu's own handlers is still running (the default
// processing of WM_CLOSE inside its window procedure, an entry's handler in
// the engine), so the delete waits until the outermost message of the menu
// has returned; nothing of the object is used after that.
#include <windows.h>

#include "CRect.h"
#include "MHandlerWindow.h"
#include "MObject.h"
#include "PaintManager.h"
#include "WexaExport.h"

namespace WEXA {

class WEXA_API MenuLifetime
{
public:
    MenuLifetime() : m_nDepth(0), m_bDeletePending(0) {}

    // Counts one message of the menu's window on the stack.
    class Scope
    {
    public:
        explicit Scope(MenuLifetime& life) : m_life(life) { ++m_life.m_nDepth; }
        ~Scope() { --m_life.m_nDepth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MenuLifetime& m_life;
    };

    // The window is gone: true when the object may be deleted now, else the
    // delete is left to the outermost message (TakePendingDelete).
    bool RequestDelete()
    {
        if (m_nDepth > 0) {
            m_bDeletePending = 1;
            return false;
        }
        return true;
    }
    // After the outermost message returned: true once when a delete waits.
    bool TakePendingDelete()
    {
        if (m_nDepth > 0 || !m_bDeletePending) return false;
        m_bDeletePending = 0;
        return true;
    }
    int Depth() const { return m_nDepth; }

    // How many menu windows exist (objects not yet deleted); a diagnostics aid.
    static long LiveMenus();
    static void CountMenu(int delta);

private:
    int m_nDepth;
    int m_bDeletePending;
};

// A borderless tool window with an engine of its own, the owner object of
// its controls. Control events go to OnMessage, which posts (notification
// message, wparam, control id) to the parent window and closes the menu on
// code 2. The menu closes on a close request, on Escape (choosing nothing)
// and when it loses the activation; a change of position re-applies the frame (once) and tells the
// engine the new place and size. Each message runs inside a MenuLifetime
// scope: the object deletes itself after the outermost message once its
// window is gone.
class WEXA_API MMenuWindow : public MHandlerWindow, public MObject
{
public:
    explicit MMenuWindow(MObject* owner);
    ~MMenuWindow() override;

    // ---- MWindow part ----
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    int PreTranslateMessage(MSG* msg) override;
    // Binds the engine to the window and calls InitUI; 1.
    int OnInitDialog() override;
    void OnDestroyMessage(HWND hwnd) override;

    // ---- menu hooks ----
    virtual MObject* GetParent();
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam);

    // ---- handlers ----
    int OnCreate(CREATESTRUCTW* create) override;
    int OnSize(UINT type, int cx, int cy) override;
    int OnNcActivate(int active) override;
    // Escape: closes the menu, choosing nothing; 1.
    int OnCancel() override;
    int OnWindowPosChanged(WINDOWPOS* pos) override;
    // The window is gone: the object deletes itself once nothing of it runs.
    int PostNcDestroy() override;

    // ---- MObject part ----
    LONG OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    LONG OnControlUpdate(CRect rect, int erase, MControl* control) override;

    // Posts (message, wparam, lparam) to the parent window; code 2 closes the
    // menu. 1.
    LONG SendMessageToParent(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam);
    void SetParent(MObject* owner) { m_pOwner = owner; }
    UINT GetNotifyMessage() const { return m_uMessage; }
    PaintManager* GetPaintManager() { return &m_pm; }

protected:
    void SetupRegion(int corner);

    MObject* m_pOwner;
    PaintManager m_pm;
    UINT m_uMessage;
    HWND m_hParentWnd;
    MenuLifetime m_life;
};

}  // namespace WEXA
