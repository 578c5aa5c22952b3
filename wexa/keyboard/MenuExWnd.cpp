// MenuExWnd: the popup menu that hosts a list of function rows; KeyMenuWnd, the
// same window under another name.
#include "MenuExWnd.h"

#include "KeyMenuFuncType.h"
#include "MControl.h"

namespace WEXA {

// Builds a popup window holding one list of function rows and passes added items on to that list.
// Create has to succeed before AddItem has an effect, since the list pointer is null until then.
// KeyMenuWnd adds no behaviour of its own.
MenuExWnd::MenuExWnd(MObject* owner) : MMenuWindow(owner), m_pFuncList(nullptr) {}

MenuExWnd::~MenuExWnd() = default;

int MenuExWnd::Create(HWND parent, CRect rect, UINT message, CString backImage)
{
    m_uMessage = message;
    m_hParentWnd = parent;
    m_pm.LoadBKImage(backImage);
    m_pm.SetBackMode(BACK_MODE_FRAME, 10);
    m_pm.SetLayeredWindow(1);
    // On failure the list pointer is not set here, so a menu that was never created goes on
    // ignoring added items.
    if (!MWindow::Create(parent, L"Menu Window", 0x80B, 0, rect)) return 0;
    // The list fills the window less MARGIN on each side, so it depends on the size given here.
    MControl* list = m_pm.CreateControl(
        1, this, L"KeyMenuFuncType", LIST_ID,
        CRect(MARGIN, MARGIN, rect.Width() - MARGIN, rect.Height() - MARGIN), L"", 1, 1);
    // A control of another type, or none, gives null. Create still returns 1 then, and AddItem
    // drops its items.
    m_pFuncList = dynamic_cast<KeyMenuFuncType*>(list);
    return 1;
}

void MenuExWnd::AddItem(CString text, CString secondText, int data, CString icon)
{
    if (m_pFuncList) m_pFuncList->AddItem(text, secondText, data, icon);
}

MControl* MenuExWnd::CreateControl(const wchar_t* className, UINT id, CRect rect,
                                   const wchar_t* title, int visible, int enabled)
{
    return m_pm.CreateControl(this, className, id, rect, title, visible, enabled);
}

// ---- KeyMenuWnd ----

KeyMenuWnd::KeyMenuWnd(MObject* owner) : MenuExWnd(owner) {}
KeyMenuWnd::~KeyMenuWnd() {}
void KeyMenuWnd::InitUI(CRect) {}
void KeyMenuWnd::UISize(CRect) {}
LONG KeyMenuWnd::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return MenuExWnd::OnMessage(id, code, wparam, lparam);
}

}  // namespace WEXA
