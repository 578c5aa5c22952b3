// MPopupWnd: the popup window with its own engine.
#include "MPopupWnd.h"

#include "MControl.h"
#include "MDialog.h"
#include "framework/EngineWindow.h"

namespace WEXA {

MPopupWnd::MPopupWnd() : m_pParentObject(nullptr), m_crKey(0xF1F1F1), m_nAlpha(255) {}

// A window still open when the popup ends goes with it (MWindow's rule).
MPopupWnd::~MPopupWnd()
{
    // Before the engine ends: what its end sends the window goes nowhere.
    UntieWindow();
}

int MPopupWnd::PreTranslateMessage(MSG*)
{
    return 0;
}

int MPopupWnd::OnInitDialog()
{
    m_pm.Init(m_hWnd, this);
    m_pm.EnableWndDrag(0);
    InitUI(ClientRectOf(*this));
    return 1;
}

void MPopupWnd::InitUI(CRect) {}
void MPopupWnd::UISize(CRect) {}

LONG MPopupWnd::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}

int MPopupWnd::OnCreate(CREATESTRUCTW*)
{
    ApplyToolWindowStyles();
    return 1;
}

int MPopupWnd::OnSize(UINT, int, int)
{
    if (!IsValid()) return 0;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    UISize(CRect(rc));
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return 0;
}

WEXA_DEFINE_ENGINE_WINDOW(MPopupWnd)

int MPopupWnd::OnNcActivate(int active)
{
    if (!active && IsPresent()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

int MPopupWnd::OnCancel()
{
    CloseWindow();
    return 1;
}

int MPopupWnd::OnWindowPosChanged(WINDOWPOS* pos)
{
    ReapplyFrame(pos);
    return 1;
}

void MPopupWnd::SetupRegion(int diameter)
{
    SetupRoundRegion(diameter);
}

int MPopupWnd::SendMessageToParent(UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    MObject* parent = m_pParentObject;
    if (!parent) return 0;
    // The parent is a control or a window object: its OnMessage entry is
    // reached through OnBaseMessage's routing only for panels, so call the
    // control's own entry when it is one.
    if (MControl* control = dynamic_cast<MControl*>(parent))
        return control->OnMessage(0, code, wparam, lparam);
    return parent->OnBaseMessage(0, code, wparam, lparam);
}

}  // namespace WEXA
