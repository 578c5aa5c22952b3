// KeyboardDlg: the entry points of the pages that are objects of their own.
// Each calls into its page, which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "pages/PerformancePage.h"
#include "pages/ids/PerformanceIds.h"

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
