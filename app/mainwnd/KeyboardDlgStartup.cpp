// KeyboardDlg: the window's start-up (the window made and shown, OnInitDialog,
// InitMainWindow) and task 1.
#include <windows.h>
// (after windows.h)
#include <imm.h>

#include "MRender.h"
#include "Manager.h"
#include "NimbrelEffect.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/EffectsPage.h"
#include "pages/MusicPage.h"
#include "services/LanguageText.h"
#include "services/StartTimes.h"
#include "services/db/SQLiteDB.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace {

const wchar_t kUpdateServer[] = L"https://update.example.com/kestrova/software-upgrade/";
const DWORD kHomeStillAfterMs = 60000;

bool IsMinimisingShow(int showCommand)
{
    return showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED ||
           showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_HIDE;
}

}  // namespace

HWND KeyboardDlg::CreateMainWindow(int showCommand)
{
    WEXA::MRender::PreloadImageFile(HomeBackgroundFile().c_str());
    HWND window = Create(nullptr, WEXA::Manager::GetDeviceName(), 0x96020000 & ~WS_VISIBLE, 0,
                         CRect(0, 0, 1400, 788));
    if (!window) {
        WEXA::MRender::DropPreloadedImage();
        return nullptr;
    }
    CenterWindow(nullptr);
    if (!IsMinimisingShow(showCommand)) m_pm.RenderFrame();
    WEXA::MRender::DropPreloadedImage();  // as ShowMainWindow does
    ShowWindow(showCommand);
    if (!IsMinimisingShow(showCommand)) ::UpdateWindow(window);
    return window;
}

UINT KeyboardDlg::ShowMainWindow(int showCommand)
{
    // The window is created hidden and shown only once its controls are built
    // and its first frame is drawn: shown at creation, it would stand on the
    // screen unpainted (black) while the pages are made. A minimised start
    // (autorun) never shows in full at all: a window shown and minimised
    // straight after may be restored by a desktop that maps it late.
    // The home background takes longest to decode: a thread reads it while
    // the window is built (OnInitDialog takes it).
    WEXA::MRender::PreloadImageFile(HomeBackgroundFile().c_str());
    MarkStartPhase("window creation begins");
    const DWORD style = 0x96020000 & ~WS_VISIBLE;
    if (!Create(nullptr, WEXA::Manager::GetDeviceName(), style, 0, CRect(0, 0, 1400, 788))) {
        WEXA::MRender::DropPreloadedImage();
        return UINT(-1);
    }
    CenterWindow(nullptr);
    MarkStartPhase("window created");
    if (!IsMinimisingShow(showCommand)) m_pm.RenderFrame();
    // The background's first frame, drawn by the preload's thread, was taken
    // by that paint or is not needed any more (a minimised start).
    WEXA::MRender::DropPreloadedImage();
    MarkStartPhase("first frame drawn");
    const UINT result = ShowModal(showCommand);
    WEXA::MRender::DropPreloadedImage();
    return result;
}

int KeyboardDlg::OnInitDialog()
{
    // Before any control exists: the texts of Chinese need a face with their characters.
    MarkStartPhase("window object made");
    // The window's thread never waits for a lock another program holds on a
    // settings file: the change is refused at once and the owner told why.
    SQLiteDB::SetThreadWaitsForLocks(false);
    UseFontForLanguage(CurrentLanguageId.load());
    // Nothing is dropped on the window before its pages exist: OLE's
    // registration waits until after the first frame (BuildPages).
    m_pm.SetDropTargetLater(true);
    WEXA::MDialog::OnInitDialog();
    // Before any page can open a window over this one (and before the worker
    // that closes them runs).
    m_windows.Attach(GetSafeHwnd());
    InitMainWindow();
    MarkStartPhase("window set up");
    SetMTimer(16);
    if (!IsRunning()) Start(16, 1);
    ResetBackgrounds(true, false);
    MarkStartPhase("home background set");
    // Started once its frames are there: a picture without frames has no
    // animation to start.
    // It holds still once nobody has touched the window for a minute.
    if (auto* gif = CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif)) {
        gif->SetRunState(1, 0);
        gif->SetStillAfter(kHomeStillAfterMs);
    }
    m_config.upgradeUrl = kUpdateServer;
    // Handled after the first frame is painted (showing the window paints it
    // before the loop takes posted messages): BuildPages adds the tray icon,
    // reads the device table and builds the pages, then queues the first tasks.
    ::PostMessageW(GetSafeHwnd(), KBM_BUILD_PAGES, 0, 0);
    return 1;
}

void KeyboardDlg::InitMainWindow()
{
    HWND window = GetSafeHwnd();
    CString name = WEXA::Manager::GetDeviceName();
    SetPropW(window, name, reinterpret_cast<HANDLE>(1));
    SetIcon(107);
    HidDeviceManager::Instance().m_hNotifyWnd = window;
}

void KeyboardDlg::TurnOffInputMethod()
{
    // After the first frame, in BuildPages: its posted message is taken
    // before any input the shown window gets. The input method's calls would
    // delay the first frame.
    HWND window = GetSafeHwnd();
    if (HIMC context = ImmGetContext(window)) {
        ImmSetOpenStatus(context, FALSE);
        ImmReleaseContext(window, context);
    }
    ImmAssociateContext(window, nullptr);
}

void KeyboardDlg::InitTrayAndDevices()
{
    const CString name = WEXA::Manager::GetDeviceName();
    m_trayIcon.Add(GetSafeHwnd(), KBM_TRAY, GetSkinPath() + L"DeviceDriver.ico", name);
    MarkStartPhase("tray icon");

    BuildKeyFunctionList();
    MarkStartPhase("key function list");
    LoadDeviceConfig();
    MarkStartPhase("device configuration");
}

void KeyboardDlg::InitRuntime()
{
    if (m_runtimeStarted.exchange(true)) return;
    ScanDevices();
    ConnectSelectedDevice();
    WEXA::NimbrelEffect* panel = CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    if (panel) panel->Initialize();
    Visualizer& visualizer = m_pages.music->Visualiser();
    visualizer.Reset();
    visualizer.Start();
    visualizer.SetActive(false);
    UpdateAudioListening();
    StartCapture();
    // The music light layers hear the capture from its next step on.
    SetEffect(m_pages.effects->Stream().AttachAudio(panel));
    SetVisualizer(&visualizer);
}
