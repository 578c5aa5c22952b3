// KeyboardDlg: which keyboard the pages are for, as the window asks the rule
// (KeyboardRule.h): a change of keyboard, the gate of the owner's input, the
// pages each model shows and the main tab's items shown for them.
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"

ModelPages KeyboardDlg::PagesOf(int deviceType) const
{
    return m_rule.PagesOf(deviceType);
}

void KeyboardDlg::ShowModelTabs(int deviceType)
{
    WEXA::MTabCtrl* tab = MainTab();
    if (!tab) return;
    const ModelPages pages = PagesOf(deviceType);
    for (int position = ids::main::kLightingTabPosition; position < ModelPages::kPositions;
         ++position)
        if (position < tab->GetItemCount()) tab->SetItemVisible(position, pages.Has(position));
}

bool KeyboardDlg::ChangeKeyboard(int model, const KeyboardScope::Keep& keep)
{
    return m_rule.Change(model, KBM_KEYBOARD_CHANGED, keep);
}

LONG KeyboardDlg::OnKeyboardChanged(UINT_PTR load)
{
    // A later change (a card picked meanwhile) has been handled, or will be.
    if (!m_rule.Changed(unsigned(load))) return 0;
    // The worker moved the window to another model (a scan chose it): the
    // pages still show the one before, which nothing may act on. The home
    // page shows, where the owner picks the card that loads them.
    if (m_scope.Picked() != m_scope.LoadedModel() && m_currentPage != ids::main::kHomeTabItem)
        SelectMainTab(ids::main::kHomeTabPosition);
    return 1;
}

LONG KeyboardDlg::ForPickedKeyboard(UINT id, const std::function<LONG()>& act)
{
    return m_rule.ForPickedKeyboard(KeyboardRule::PageOfControl(id), act);
}
