// KeyboardDlg: the entry points of the pages that are objects of their own.
// Each calls into its page, which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/DevicePage.h"
#include "pages/PerformancePage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"
#include "pages/ids/PerformanceIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/TextIds.h"

using WEXA::MControl;

static_assert(ids::settings::kPagePanel == ids::main::kSettingsPanel,
              "the settings page is built on the frame's settings panel");

void KeyboardDlg::InitPerformancePage()
{
    m_performancePage->Build();
}

void KeyboardDlg::LayoutPerformancePage(CRect client)
{
    m_performancePage->Layout(client);
}

void KeyboardDlg::LoadPerformanceSettings()
{
    m_performancePage->Load();
}

LONG KeyboardDlg::OnMacModeSwitch()
{
    return m_performancePage->OnChanged(ids::perf::kMacModeSwitch);
}

LONG KeyboardDlg::OnGameModeSwitch()
{
    return m_performancePage->OnChanged(ids::perf::kGameModeSwitch);
}

LONG KeyboardDlg::OnLockWinSwitch()
{
    return m_performancePage->OnChanged(ids::perf::kLockWinSwitch);
}

LONG KeyboardDlg::OnWasdModeSwitch()
{
    return m_performancePage->OnChanged(ids::perf::kWasdModeSwitch);
}

LONG KeyboardDlg::OnSleepTimeSelect()
{
    return m_performancePage->OnChanged(ids::perf::kSleepTimeCombo);
}

LONG KeyboardDlg::OnKeyResponseSelect()
{
    return m_performancePage->OnChanged(ids::perf::kKeyResponseCombo);
}

void KeyboardDlg::InitSettingsPage()
{
    m_settingsPage->Build();
    if (MControl* close = Ctl(ids::main::kCloseButton))
        close->SetTooltip(LangText(SettingsPage::CloseHidesToTray()
                                       ? texts::kSettingsCloseButtonLabel
                                       : texts::kSettingsHideClose));
}

void KeyboardDlg::LayoutSettingsPage(CRect client)
{
    m_settingsPage->Layout(client);
}

LONG KeyboardDlg::OnLanguageRadio()
{
    return m_settingsPage->OnLanguageRadio();
}

LONG KeyboardDlg::OnAutorunSwitch()
{
    return m_settingsPage->OnAutorunSwitch();
}

LONG KeyboardDlg::OnAutorunMinimizeSwitch()
{
    return m_settingsPage->OnAutorunMinimizeSwitch();
}

LONG KeyboardDlg::OnExitModeRadio()
{
    return m_settingsPage->OnExitModeRadio();
}

LONG KeyboardDlg::OnCheckVersionButton()
{
    return m_settingsPage->OnCheckVersionButton();
}

LONG KeyboardDlg::OnProfileAdd()
{
    return m_profilesPage->OnAdd();
}

LONG KeyboardDlg::ImportProfileXml()
{
    return m_profilesPage->OnImport();
}

LONG KeyboardDlg::OnProfileListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_profilesPage->OnListEvent(code);
}

LONG KeyboardDlg::OnProfileMenuCommand(LONG_PTR command)
{
    return m_profilesPage->OnMenuCommand(command);
}

void KeyboardDlg::DeleteSelectedProfile()
{
    m_profilesPage->DeleteSelected();
}

void KeyboardDlg::ShowProfileLimit(HWND parent)
{
    m_profilesPage->ShowLimit(parent);
}

void KeyboardDlg::ExportProfileXml()
{
    m_profilesPage->ExportSelected();
}

void KeyboardDlg::InitDevicePage()
{
    m_devicePage->Build();
}

void KeyboardDlg::LayoutDevicePage(CRect client)
{
    m_devicePage->Layout(client);
}

LONG KeyboardDlg::OnDeviceMessageButton()
{
    return m_devicePage->OnMessageButton();
}
