// What the popup menu windows share: their base window and the lifetime that
// lets a menu free itself.
#include "MenuWindow.h"

#include <atomic>

namespace WEXA {

namespace {
std::atomic<long> g_liveMenus{0};
}

long MenuLifetime::LiveMenus()
{
    return g_liveMenus.load();
}

void MenuLifetime::CountMenu(int delta)
{
    g_liveMenus += delta;
}

MMenuWindow::MMenuWindow(MObject* owner) : m_pOwner(owner), m_uMessage(0), m_hParentWnd(nullptr)
{
    MenuLifetime::CountMenu(1);
}

MMenuWindow::~MMenuWindow()
{
    // Before the engine ends: what its end sends the window goes nowhere.
    UntieWindow();
    MenuLifetime::CountMenu(-1);
}

void MMenuWindow::SetupRegion(int corner)
{
    SetupRoundRegion(corner);
}

MObject* MMenuWindow::GetParent()
{
    return m_pOwner;
}

void MMenuWindow::InitUI(CRect) {}
void MMenuWindow::UISize(CRect) {}

LONG MMenuWindow::OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return OnMessage(id, code, wparam, lparam);
}

LONG MMenuWindow::OnControlUpdate(CRect rect, int erase, MControl* control)
{
    return m_pm.OnControlUpdate(rect, erase, control);
}

LONG MMenuWindow::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR)
{
    return SendMessageToParent(id, code, wparam, static_cast<LPARAM>(id));
}

LONG MMenuWindow::SendMessageToParent(UINT, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (m_hParentWnd) ::PostMessageW(m_hParentWnd, m_uMessage, wparam, lparam);
    if (code == 2) CloseWindow();
    return 1;
}

int MMenuWindow::OnCancel()
{
    // Closes the menu, as any menu, and chooses nothing.
    if (IsPresent()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

int MMenuWindow::OnNcActivate(int active)
{
    if (!active && IsPresent()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

// hwnd below is the window as it was when the message arrived: a handler may
// destroy it and clear the object's handle.
LONG MMenuWindow::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    LRESULT result = 0;
    {
        MenuLifetime::Scope scope(m_life);
        const HWND hwnd = m_hWnd;
        bool answered = false;
        LONG answer = 0;
        if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wparam == VK_ESCAPE) {
            // The menu's Cancel, whatever control has the focus (with Alt too).
            OnCancel();
            answered = true;
        } else {
            answer = DispatchHandlers(msg, wparam, lparam, answered);
        }
        if (answered) {
            result = answer;
        } else {
            result = m_pm.OnWindowMessage(msg, wparam, lparam);
            if (!result) result = ::CallWindowProcW(m_OldWndProc, hwnd, msg, wparam, lparam);
        }
    }
    if (m_life.TakePendingDelete()) delete this;
    return static_cast<LONG>(result);
}

int MMenuWindow::PreTranslateMessage(MSG*)
{
    return 0;
}

int MMenuWindow::OnInitDialog()
{
    m_pm.Init(m_hWnd, this);
    m_pm.EnableWndDrag(0);
    CRect client(0, 0, 0, 0);
    if (IsValid()) {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        client = rc;
    }
    InitUI(client);
    return 1;
}

void MMenuWindow::OnDestroyMessage(HWND hwnd)
{
    m_pm.OnDestroyMessage(hwnd);
    PostNcDestroy();
}

int MMenuWindow::PostNcDestroy()
{
    if (m_life.RequestDelete()) delete this;
    return 0;
}

int MMenuWindow::OnCreate(CREATESTRUCTW*)
{
    ApplyToolWindowStyles();
    return 0;
}

int MMenuWindow::OnSize(UINT, int, int)
{
    UISize(CRect(0, 0, 0, 0));
    if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

int MMenuWindow::OnWindowPosChanged(WINDOWPOS* pos)
{
    ReapplyFrame(pos);
    return 1;
}

}  // namespace WEXA
