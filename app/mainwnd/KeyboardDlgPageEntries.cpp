// KeyboardDlg: the entry points of the pages that are objects of their own.
// Each calls into its page, which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/DevicePage.h"
#include "pages/PerformancePage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

using WEXA::MControl;

// The two ids come from separate headers, so changing one alone stops the build here instead of
// leaving the page and the frame on different panels.
static_assert(ids::settings::kPagePanel == ids::main::kSettingsPanel,
              "the settings page is built on the frame's settings panel");

// The page objects must be made before an entry point in these pages' group runs: m_pages is used
// here without a test.
void KeyboardDlg::InitPerformancePage()
{
    m_pages.performance->Build();
}

void KeyboardDlg::LayoutPerformancePage(CRect client)
{
    m_pages.performance->Layout(client);
}

void KeyboardDlg::LoadPerformanceSettings()
{
    m_pages.performance->Load();
}

// The four switches and two combo boxes share the page's OnChanged, and the id passed is what
// tells them apart. A new control of this kind needs its own entry here with its own id; the
// page's result goes back unchanged as the handler's.
LONG KeyboardDlg::OnMacModeSwitch()
{
    return m_pages.performance->OnChanged(ids::perf::kMacModeSwitch);
}

LONG KeyboardDlg::OnGameModeSwitch()
{
    return m_pages.performance->OnChanged(ids::perf::kGameModeSwitch);
}

LONG KeyboardDlg::OnLockWinSwitch()
{
    return m_pages.performance->OnChanged(ids::perf::kLockWinSwitch);
}

LONG KeyboardDlg::OnWasdModeSwitch()
{
    return m_pages.performance->OnChanged(ids::perf::kWasdModeSwitch);
}

LONG KeyboardDlg::OnSleepTimeSelect()
{
    return m_pages.performance->OnChanged(ids::perf::kSleepTimeCombo);
}

LONG KeyboardDlg::OnKeyResponseSelect()
{
    return m_pages.performance->OnChanged(ids::perf::kKeyResponseCombo);
}

void KeyboardDlg::InitSettingsPage()
{
    m_pages.settings->Build();
    // The close button carries one of the frame's ids, so its tooltip is set here and not through
    // the page. Without the control, the tooltip is skipped and the page stays built.
    if (MControl* close = Ctl(ids::main::kCloseButton))
        close->SetTooltip(LangText(SettingsPage::CloseHidesToTray()
                                       ? texts::kSettingsCloseButtonLabel
                                       : texts::kSettingsHideClose));
}

void KeyboardDlg::LayoutSettingsPage(CRect client)
{
    m_pages.settings->Layout(client);
}

LONG KeyboardDlg::OnLanguageRadio()
{
    // The language chosen is made current and stored by the page; every page
    // and the frame then show their texts again.
    const LONG handled = m_pages.settings->OnLanguageRadio();
    // Must follow the page's handler: run earlier, it would fetch the texts while the old language
    // is still current. It runs whatever the page returned, which is why that result is kept aside
    // first.
    ApplyLanguage();
    return handled;
}

LONG KeyboardDlg::OnAutorunSwitch()
{
    return m_pages.settings->OnAutorunSwitch();
}

LONG KeyboardDlg::OnAutorunMinimizeSwitch()
{
    return m_pages.settings->OnAutorunMinimizeSwitch();
}

LONG KeyboardDlg::OnExitModeRadio()
{
    return m_pages.settings->OnExitModeRadio();
}

LONG KeyboardDlg::OnCheckVersionButton()
{
    return m_pages.settings->OnCheckVersionButton();
}

LONG KeyboardDlg::OnProfileAdd()
{
    return m_pages.profiles->OnAdd();
}

LONG KeyboardDlg::ImportProfileXml()
{
    return m_pages.profiles->OnImport();
}

// The middle argument has no name because it is not used: the page gets the event code and the row
// alone.
LONG KeyboardDlg::OnProfileListEvent(UINT code, UINT_PTR, LONG_PTR row)
{
    return m_pages.profiles->OnListEvent(code, row);
}

LONG KeyboardDlg::OnProfileMenuCommand(LONG_PTR command)
{
    return m_pages.profiles->OnMenuCommand(command);
}

// Gives no result, and neither does the export below, so a caller cannot tell from the return
// whether anything was done.
void KeyboardDlg::DeleteSelectedProfile()
{
    m_pages.profiles->DeleteSelected();
}

void KeyboardDlg::ShowProfileLimit(HWND parent)
{
    m_pages.profiles->ShowLimit(parent);
}

void KeyboardDlg::ExportProfileXml()
{
    m_pages.profiles->ExportSelected();
}

void KeyboardDlg::InitDevicePage()
{
    m_pages.device->Build();
}

void KeyboardDlg::LayoutDevicePage(CRect client)
{
    m_pages.device->Layout(client);
}

LONG KeyboardDlg::OnDeviceMessageButton()
{
    return m_pages.device->OnMessageButton();
}
