// The key tip window of CIconButton.
#include "CIconButton.h"

#include "CKeyboardTips.h"
#include "MWindow.h"
#include "PaintManager.h"
#include "TipWindow.h"
#include "framework/WindowUtil.h"

namespace WEXA {

// Makes the key tip window once, when tips are on and a manager is there; DestroyTips later ends
// the window before its object.
void CIconButton::SetTips(bool)
{
    if (!m_bShowTips || m_pTips || !m_pManager) return;
    m_pTips = std::make_unique<CKeyboardTips>();
    m_pTips->Create(m_pManager->GetPaintWnd(), L"KeyboardTip Window", tipwindow::kTipWindowStyle, 0,
                    CRect(), nullptr);
    m_pTips->LoadBKImage(CString(L"img_tip_bk.png"));
}

void CIconButton::DestroyTips()
{
    if (!m_pTips) return;
    HWND tips = m_pTips->GetSafeHwnd();
    // The window can be gone before its object, so the handle is tested first.
    if (IsLiveWindow(tips)) ::DestroyWindow(tips);
    m_pTips.reset();
}

}  // namespace WEXA
