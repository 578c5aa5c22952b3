// KeyboardDlg: which keyboard the pages are for, as the window asks the rule
// (KeyboardRule.h): a change of keyboard, the gate of the owner's input, the
// pages each model shows and the main tab's items shown for them.
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/CustomKeysPage.h"
#include "pages/DevicePage.h"
#include "pages/EffectsPage.h"
#include "pages/LcdPage.h"
#include "pages/LightingPage.h"
#include "pages/MacrosPage.h"
#include "pages/MatrixPage.h"
#include "pages/MusicPage.h"
#include "pages/PerformancePage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"

HWND KeyboardDlg::RuleWindow::Handle() const
{
    return m_dlg.GetSafeHwnd();
}

void KeyboardDlg::RuleWindow::ClearPickedKeys()
{
    m_dlg.ClearPickedKeys();
}

std::wstring KeyboardDlg::RuleWindow::ModelName(int deviceType) const
{
    return m_dlg.ModelNameOf(deviceType);
}

bool KeyboardDlg::RuleWindow::HasLcdPage() const
{
    return m_dlg.m_hasLcdPage;
}

std::vector<WindowPage*> KeyboardDlg::Pages::All() const
{
    // Every page the window holds is in the list: a page added to the
    // members and not here fails to build.
    static_assert(sizeof(Pages) == 12 * sizeof(std::unique_ptr<PagesHost>),
                  "a page of the window is missing from the list of pages");
    return {performance.get(), settings.get(), profiles.get(), device.get(),
            customKeys.get(),  music.get(),    effects.get(),  lcd.get(),
            macros.get(),      lighting.get(), matrix.get()};
}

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

void KeyboardDlg::ClearPickedKeys()
{
    m_selectedKey = -2;
    if (auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))
        picture->ResetAllItemCheck(0);
}

std::wstring KeyboardDlg::ModelNameOf(int deviceType) const
{
    const DeviceEntry* model = m_config.Keyboard(deviceType);
    return model ? model->name : std::wstring();
}

LONG KeyboardDlg::ForPickedKeyboard(UINT id, const std::function<LONG()>& act)
{
    return m_rule.ForPickedKeyboard(KeyboardRule::PageOfControl(id), act);
}
