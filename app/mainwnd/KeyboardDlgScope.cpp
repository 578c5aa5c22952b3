// KeyboardDlg: which keyboard the pages are for (KeyboardScope.h), in one
// place: a change of keyboard and the choices the pages forget with it, the
// gate of the owner's input, and the pages each model shows (ModelPages).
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
#include "services/db/DeviceDataDB.h"

namespace {

// What a control's input is for: no keyboard (the window's own buttons, the
// page switch, the device list, the settings page), the keyboard on any of
// its pages (the frame beside the pages), or the keyboard on one page (its
// main-tab position).
const int kNoKeyboard = -2;
const int kAnyPage = -1;

struct IdRange
{
    UINT first, last;
    int page;
};

int PageOfControl(UINT id)
{
    namespace win = ids::main;
    switch (id) {
        case win::kCloseButton:
        case win::kMinimizeButton:
        case win::kIgnoredButton:
        case win::kSettingsButton:
        case win::kWebsiteButton:
        case win::kStoreButton:
        case win::kSkinButton:
        case win::kPictureButton:
        case win::kMainTab:
        case win::kDeviceList: return kNoKeyboard;
        default: break;
    }
    static const IdRange kRanges[] = {
        {30, 81, kAnyPage},
        {82, 116, win::kCustomKeysTabPosition},
        {117, 159, win::kLightingTabPosition},
        {160, 202, win::kEffectsTabPosition},  // the music controls of the effect page
        {203, 240, 5},                         // macros
        {241, 276, win::kEffectsTabPosition},
        {277, 321, win::kMatrixTabPosition},
        {322, 333, 7},  // device
        {334, 353, 6},  // performance
        {354, 413, ModelPages::kLcdPosition},
        {439, 439, win::kEffectsTabPosition},  // the screen-sync line
    };
    for (const IdRange& range : kRanges)
        if (id >= range.first && id <= range.last) return range.page;
    return kNoKeyboard;  // the settings page, and ids of no page
}

}  // namespace

ModelPages KeyboardDlg::PagesOf(int deviceType) const
{
    // The connection mode is the picked keyboard's once it is connected; a
    // model just picked is not connected yet (its mode is not known).
    const int mode = deviceType == m_connection.type.load() ? m_connection.mode.load() : -1;
    return ModelPages(deviceType, mode, m_hasLcdPage);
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

void KeyboardDlg::ChangeKeyboard(int model)
{
    const unsigned load = m_scope.Change(model);
    HWND window = GetSafeHwnd();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // The worker's work from here on is for the new load.
        KeyboardScope::Acting::MoveTo(load);
        ::PostMessageW(window, KBM_KEYBOARD_CHANGED, WPARAM(load), 0);
    } else
        ForgetChoices(load);
}

LONG KeyboardDlg::OnKeyboardChanged(UINT_PTR load)
{
    // A later change (a card picked meanwhile) has been handled, or will be.
    if (unsigned(load) != m_scope.Load()) return 0;
    ForgetChoices(unsigned(load));
    // The worker moved the window to another model (a scan chose it): the
    // pages still show the one before, which nothing may act on. The home
    // page shows, where the owner picks the card that loads them.
    if (m_scope.Picked() != m_scope.LoadedModel() && m_currentPage != ids::main::kHomeTabItem)
        SelectMainTab(ids::main::kHomeTabPosition);
    return 1;
}

void KeyboardDlg::ForgetChoices(unsigned load)
{
    if (m_pagesBuilt) {
        ClearPickedKeys();
        WindowPage* const pages[] = {
            m_pages.performance.get(), m_pages.settings.get(),   m_pages.profiles.get(),
            m_pages.device.get(),      m_pages.customKeys.get(), m_pages.music.get(),
            m_pages.effects.get(),     m_pages.lcd.get(),        m_pages.macros.get(),
            m_pages.lighting.get(),    m_pages.matrix.get()};
        for (WindowPage* page : pages) page->KeyboardChanged();
    }
    m_scope.Forgotten(load);
}

void KeyboardDlg::ClearPickedKeys()
{
    m_selectedKey = -2;
    if (auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))
        picture->ResetAllItemCheck(0);
}

bool KeyboardDlg::InputMayAct(UINT id) const
{
    HWND window = const_cast<KeyboardDlg*>(this)->GetSafeHwnd();
    if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return true;
    const int page = PageOfControl(id);
    if (page == kNoKeyboard) return true;
    if (!m_scope.PagesCurrent()) return false;
    return page == kAnyPage || PagesOf(m_scope.Picked()).Has(page);
}

std::wstring KeyboardDlg::ModelNameOf(int deviceType) const
{
    const DeviceEntry* model = m_config.Keyboard(deviceType);
    return model ? model->name : std::wstring();
}

LONG KeyboardDlg::ForPickedKeyboard(UINT id, const std::function<LONG()>& act)
{
    if (!InputMayAct(id)) return 0;
    HWND window = GetSafeHwnd();
    if (PageOfControl(id) == kNoKeyboard || !window ||
        GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return act();
    const LoadAct scope(*this, m_scope.Shown(), true);
    return act();
}
