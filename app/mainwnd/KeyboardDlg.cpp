// KeyboardDlg: the worker stopped, Shutdown and the end of the process; the
// key test and the audio capture, which the window's exit stops and the
// pages' host renews. (Construction: KeyboardDlgLifetime.cpp.)
#include "mainwnd/KeyboardDlg.h"

#include "Manager.h"
#include "MatrixScreen.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/CustomKeysPage.h"
#include "pages/EffectsPage.h"
#include "mainwnd/ids/PageIds.h"
#include "services/AppEnvironment.h"

std::wstring GetSkinPath()
{
    return GetExeFolder() + L"skins\\" + (const wchar_t*)WEXA::Manager::GetThemeSkins();
}

void KeyboardDlg::StopWorker()
{
    CThreadBasic::m_running = 0;
    // A worker waiting for work (no keyboard connected) ends its wait now,
    // not after up to a second.
    Wake();
    // A transfer on the worker ends at once (its network thread is let go):
    // the wait below never depends on what a server does.
    m_update->Stop();
    if (IsWorkerThread()) return;  // a step cannot wait for itself; its loop ends
    HWND window = GetSafeHwnd();
    if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        // The worker may be sending to this thread (enabling the window after a
        // dropped reset, a tab change): its messages are let in while we wait,
        // or neither thread would ever go on.
        while (!Join(0)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        m_pages.effects->Stream().StopMaker();  // the worker, which starts it, has ended
        return;
    }
    Stop(INFINITE);
    m_pages.effects->Stream().StopMaker();
}

int KeyboardDlg::Shutdown()
{
    StopWorker();
    StopCapture();
    m_trayIcon.Remove();
    StopKeyTestInput();
    SetUpdateDialog(nullptr);
    m_config.Clear();
    return DestroyWindow();
}

void KeyboardDlg::EndProcess()
{
    // The worker is joined first: the process must not end while it is half-way
    // through a command to the keyboard or holds the device-state lock.
    StopWorker();
    m_hooks.EndProcess();
}

void KeyboardDlg::StopKeyTestInput()
{
    m_pages.customKeys->StopKeyTestInput();
}

void KeyboardDlg::UpdateAudioListening()
{
    bool listening = false;
    if (m_connection.connected.load()) {
        // Effect modes 1 (visualiser) and 2 (music layers) while the effect
        // stream runs.
        const int mode = m_pages.effects->Mode();
        if (m_pages.effects->Stream().Streaming() && (mode == 1 || mode == 2)) listening = true;
        // The matrix screen's music animations (its presets from 22 on, also
        // the preview of the keyboard's own music mode).
        const auto* screen = PagesOf(m_connection.type).HasMatrixScreen()
                                 ? CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen)
                                 : nullptr;
        const int preview = screen ? screen->GetPresetMode() : 0;
        if (preview >= 22 && preview <= 27) listening = true;
    }
    if (listening != IsListening()) SetListening(listening);
}
