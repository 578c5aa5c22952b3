// KeyboardDlg: the window's entry points of the software update (UpdateFlow)
// and the message box and shell calls (WindowHooks).
#include "mainwnd/KeyboardDlg.h"

int KeyboardDlg::AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind)
{
    return m_hooks.ShowMessage(GetSafeHwnd(), message, title, kind);
}

INT_PTR KeyboardDlg::OpenFile(const std::wstring& path)
{
    return m_hooks.OpenFile(path);
}

// Run by the worker for TASK_CHECK_VERSION without the device-state lock, so code reached from
// here can't count on that lock being held.
void KeyboardDlg::CheckSoftwareVersion()
{
    m_update->CheckVersion();
}

// RunTask passes an empty `version` when the task carries no UpdateVersionData.
void KeyboardDlg::DownloadSoftwareUpdate(const std::wstring& version)
{
    m_update->DownloadUpdate(version);
}

// Unlike the two calls above, RunTask makes this one with the device-state lock held, and only
// while the picked keyboard is present and connected.
void KeyboardDlg::DownloadFirmwareTool()
{
    m_update->DownloadFirmwareTool();
}

LONG KeyboardDlg::OnUpdateCheckResult(LONG_PTR result, bool asked)
{
    return m_update->OnCheckResult(result, asked);
}

LONG KeyboardDlg::OnUpdateFailed(LONG_PTR text)
{
    return m_update->OnFailed(text);
}

void KeyboardDlg::ForwardDownloadProgress(int percent)
{
    m_update->ShowProgress(percent);
}

void KeyboardDlg::SetUpdateDialog(UpdateProcessDlg* dialog)
{
    m_update->SetDialog(dialog);
}

// Called after a download task has run, and by RunAfterSteps for one dropped before it ran.
void KeyboardDlg::CloseUpdateDialog()
{
    m_update->CloseDialog();
}

UpdateProcessDlg* KeyboardDlg::UpdateDialog() const
{
    return m_update->Dialog();
}

bool KeyboardDlg::ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension,
                             std::wstring& path)
{
    return m_hooks.ChooseFile(GetSafeHwnd(), save, filter, extension, path);
}
