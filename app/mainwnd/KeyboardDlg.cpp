// KeyboardDlg: construction, destruction, ShowMainWindow and Shutdown.
#include "mainwnd/KeyboardDlg.h"
#include "dialogs/UpdateProcessDlg.h"
#include "services/input/InputHookManager.h"

#include "MRender.h"
#include "Manager.h"
#include "services/AppEnvironment.h"
#include "services/StartTimes.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/PageHost.h"
#include "pages/PerformancePage.h"
#include "pages/DevicePage.h"
#include "pages/LcdPage.h"
#include "pages/ProfilesPage.h"
#include "pages/ids/DevicePageIds.h"
#include "pages/SettingsPage.h"
#include "pages/CustomKeysPage.h"
#include "mainwnd/KeyLegend.h"
#include "pages/EffectsPage.h"
#include "pages/MusicPage.h"
#include "pages/MacrosPage.h"
#include "MTabCtrl.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/ProfileIds.h"
#include "KeyboardCtrl.h"

// What the page objects ask of the window: its kept controls, the language,
// the profile shown, the database and the worker's queue.
class KeyboardDlg::PagesHost final : public PageHost, public UpdateFlow::Host
{
public:
    explicit PagesHost(KeyboardDlg& dlg) : m_dlg(dlg) {}
    WEXA::MControl* Control(UINT id) const override { return m_dlg.Ctl(id); }
    WEXA::MControl* KeepControl(WEXA::MControl* control) override { return m_dlg.Keep(control); }
    WEXA::MControl* MakeControl(WEXA::MControl* panel, const wchar_t* className, UINT id,
                                const wchar_t* title) override
    {
        return m_dlg.MakeIn(panel, className, id, title);
    }
    CString Text(int textId) const override { return m_dlg.LangText(textId); }
    Gdiplus::ARGB ThemeTextColour() const override { return m_dlg.m_textColor; }
    int CurrentProfile() const override { return m_dlg.m_currentProfile; }
    DeviceDataDB& Database() const override { return *DeviceDataDB::Instance(); }
    bool StoreConfig(TaskCode write, const wchar_t* key, const wchar_t* value) override
    {
        PendingWriter writer;
        return PendingWriterOfTask(write, writer) && m_dlg.StoreConfigValue(writer, key, value);
    }
    void QueueTask(Task task) override { m_dlg.AppendTask(std::move(task)); }
    std::wstring LinkUrl(Link link) const override
    {
        switch (link) {
            case Link::Website: return m_dlg.m_config.websiteUrl;
            case Link::Feedback: return m_dlg.m_config.feedbackUrl;
            case Link::Faqs: return m_dlg.m_config.faqsUrl;
        }
        return {};
    }
    std::wstring SoftwareVersion() const override { return m_dlg.m_config.softwareVersion; }
    void LanguageChanged() override { m_dlg.ApplyLanguage(); }
    void CheckVersionAsked() override
    {
        // The answer to this check is said in a box; the check at start-up
        // only updates the texts.
        m_dlg.m_update->AskForCheck();
        m_dlg.AppendTask(TASK_CHECK_VERSION);
    }
    int VersionCheckResult() const override { return m_dlg.m_update->CheckResult(); }
    std::wstring NewerVersion() const override { return m_dlg.m_update->ServerVersion(); }
    HWND Window() const override { return m_dlg.GetSafeHwnd(); }
    // What the software update asks besides (UpdateFlow::Host).
    INT_PTR OpenFile(const std::wstring& path) override { return m_dlg.OpenFile(path); }
    void EndProcess() override { m_dlg.EndProcess(); }
    void ShowVersionCheck() override { m_dlg.m_pages.device->ShowVersionCheck(); }
    bool SettingsShown() const override
    {
        const WEXA::MControl* settings = m_dlg.Ctl(ids::main::kSettingsPanel);
        return settings && settings->IsVisible();
    }
    WEXA::MObject* MenuOwner() override { return &m_dlg; }
    WEXA::KeyboardCtrl* KeyboardPicture() const override
    {
        return m_dlg.CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    }
    void SetCurrentProfile(int profile) override
    {
        m_dlg.m_currentProfile = profile;
        // Another profile's keys: no key stays selected, and the key page's
        // tiles show no function of the key selected before.
        m_dlg.ClearPickedKeys();
        m_dlg.m_pages.customKeys->ShowSelectedKey();
    }
    void TellStoreFailure(StoreFailure failure) override { m_dlg.TellStoreFailure(failure); }
    bool TakeUpHeldFile() override { return m_dlg.TakeUpHeldFile(); }
    void KeyboardHoldsProfile(const std::string& file, int profile) override
    {
        m_dlg.KeyboardHoldsProfile(file, profile);
    }
    int AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) override
    {
        return m_dlg.AskUser(message, title, kind);
    }
    void ShowDimmedMessage(const wchar_t* message, const wchar_t* title) override
    {
        m_dlg.Show(ids::main::kDimmingOverlay, true);
        ShowMessageBox(m_dlg.GetSafeHwnd(), message, title, MessageBoxKind::Notice);
        m_dlg.Show(ids::main::kDimmingOverlay, false);
    }
    bool ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension,
                    std::wstring& path) override
    {
        return m_dlg.ChooseFile(save, filter, extension, path);
    }
    bool ActStillShown() const override { return m_dlg.ActingLoad() == m_dlg.m_scope.Shown(); }
    void RunTaskWaiting(Task task) override
    {
        WaitDlg* wait = m_dlg.m_waitDlg.Reset(new WaitDlg);
        m_dlg.AppendTask(std::move(task));
        wait->DoModal(m_dlg.GetSafeHwnd());
    }
    const std::vector<KeyFunctionItem>& KeyFunctions() const override
    {
        return m_dlg.m_board.keyFunctions;
    }
    int SelectedKey() const override { return m_dlg.m_selectedKey; }
    void SetSelectedKey(int key) override { m_dlg.m_selectedKey = key; }
    int FnLayer() const override { return m_dlg.m_currentFnLayer; }
    void SetFnLayer(int layer) override { m_dlg.m_currentFnLayer = layer; }
    int CurrentPage() const override { return m_dlg.m_currentPage; }
    void ShowKeyFunction(const KeyMacroData& row) override
    {
        if (auto* picture = KeyboardPicture()) {
            ShowKeyFunctionOn(picture, row);
            picture->UpdateControl(1, 0);
        }
    }
    void QueueTaskUnlessQueued(TaskCode code) override
    {
        m_dlg.m_taskQueue.AppendUnlessQueued(m_dlg.Stamped(Task{code, {}}));
    }
    LONG RestoreDefaultKeys() override { return m_dlg.RestoreDefaultKeys(); }
    int AskDimmed(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) override
    {
        m_dlg.Show(ids::main::kDimmingOverlay, true);
        const int answer = ShowMessageBox(m_dlg.GetSafeHwnd(), message, title, kind);
        m_dlg.Show(ids::main::kDimmingOverlay, false);
        return answer;
    }
    void AudioUseChanged() override { m_dlg.UpdateAudioListening(); }
    void SetWaveGain(int gain) override { m_dlg.KeyboardAudio::SetWaveGain(gain); }
    bool ChoosePicture(std::wstring& path) override
    {
        return m_dlg.m_hooks.ChoosePicture(m_dlg.GetSafeHwnd(), path);
    }
    std::wstring ModelName() const override { return m_dlg.m_board.modelName; }
    bool TasksQueued() const override { return !m_dlg.m_taskQueue.IsEmpty(); }
    bool ChooseLcdFiles(int kind, std::vector<std::wstring>& paths) override
    {
        return m_dlg.ChooseLcdFiles(kind, paths);
    }

    // ---- the macros page ----
    bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events) override
    {
        return m_dlg.StoreMacroEvents(macroId, events);
    }
    FileStore StoreMacroEventsInFile(const std::string& file, int macroId,
                                     const std::vector<MacroRecordData>& events) override
    {
        // Into the file named, looked at under the database's lock: the one
        // open, whichever load the thread acts for (a recording kept as its
        // keyboard goes).
        const DeviceDataDB::ForModel intoItsFile{DeviceDataDB::ForModel::OpenFile{}};
        bool otherFile = false;
        const bool stored = m_dlg.StoreMacroEvents(macroId, events, &file, &otherFile);
        if (otherFile) return FileStore::OtherFile;
        return stored ? FileStore::Stored : FileStore::Failed;
    }
    int StoreNewMacro(const wchar_t* name) override { return m_dlg.StoreNewMacro(name); }
    bool StoreDeletedMacro(int macroId) override { return m_dlg.StoreDeletedMacro(macroId); }
    bool ResetKeysOfMacro(int macroId) override { return m_dlg.ResetKeysBoundToMacro(macroId); }
    void SendMacrosWithAllKeys() override
    {
        m_dlg.ClearPickedKeys();
        m_dlg.AppendTask(TASK_UPLOAD_MACROS);
        m_dlg.QueueKeyWrite(KeyTarget::All());
    }
    void MacrosLeftUnsent(const std::string& file) override { m_dlg.MacrosLeftUnsent(file); }
    int MacroStorage() const override { return m_dlg.m_board.deviceInfo.macroStorage; }
    InputHookManager* InstallInputHooks(bool mouse) override
    {
        auto* hooks = new InputHookManager();
        hooks->AddTarget(m_dlg.GetSafeHwnd(), InputHookManager::KindKeyboard, KBM_HOOK_KEY);
        if (mouse)
            hooks->AddTarget(m_dlg.GetSafeHwnd(), InputHookManager::KindMouse, KBM_HOOK_MOUSE);
        hooks->InstallHooks();
        return hooks;
    }
    int HookPurpose() const override { return m_dlg.m_hookPurpose; }
    void SetHookPurpose(int purpose) override { m_dlg.m_hookPurpose = purpose; }
    void StopKeyTestInput() override { m_dlg.StopKeyTestInput(); }
    void EnablePageSwitch(bool enable) override
    {
        if (WEXA::MTabCtrl* tab = m_dlg.MainTab()) tab->SetEnabled(enable ? 1 : 0);
    }
    DWORD MacroClock() override { return m_dlg.m_hooks.MacroClock(); }
    // Asked by the lighting and matrix-screen pages.
    int DeviceType() const override { return m_dlg.m_connection.type; }
    const DeviceInfo& Device() const override { return m_dlg.m_board.deviceInfo; }
    bool StoreLight(int type, int mode, const LightData& row) override
    {
        return m_dlg.StoreLight(type, mode, row);
    }
    bool StoreActiveLightMode(int type, int mode) override
    {
        return m_dlg.StoreActiveLightMode(type, mode);
    }
    bool StoreUserKeyColours(int userMode, const std::vector<UserLightRgbData>& colours) override
    {
        return m_dlg.StoreUserKeyColors(userMode, colours);
    }
    void QueueTaskOnce(Task task) override
    {
        m_dlg.m_taskQueue.AppendOrRefresh(m_dlg.Stamped(std::move(task)));
    }
    bool LiveKeyColours() const override { return m_dlg.m_liveKeyColors != 0; }
    void SetLiveKeyColours(bool on) override { m_dlg.m_liveKeyColors = on ? 1 : 0; }

private:
    KeyboardDlg& m_dlg;
};

static_assert(ids::profiles::kList == ids::main::kProfileList,
              "the profiles page's list is the frame's");
static_assert(ids::profiles::kMenuMessage == KBM_PROFILE_MENU,
              "a profile row's menu reports to the window's message");

static_assert(ids::device::kPagePanel == ids::main::kDevicePanel,
              "the device page is built on the frame's device panel");

std::wstring GetSkinPath()
{
    return GetExeFolder() + L"skins\\" + (const wchar_t*)WEXA::Manager::GetThemeSkins();
}

const PageHost& KeyboardDlg::Host() const
{
    return *m_pages.host;
}

KeyboardDlg::KeyboardDlg()
{
    m_taskQueue.SetWake([](void* self) { static_cast<KeyboardDlg*>(self)->Wake(); }, this);
    m_pages.host = std::make_unique<PagesHost>(*this);
    m_update = std::make_unique<UpdateFlow>(*m_pages.host, m_config, &(CThreadBasic::m_running),
                                            KBM_VERSION_RESULT);
    m_pages.performance = std::make_unique<PerformancePage>(*m_pages.host);
    m_pages.settings = std::make_unique<SettingsPage>(*m_pages.host);
    m_pages.profiles = std::make_unique<ProfilesPage>(*m_pages.host);
    m_pages.device = std::make_unique<DevicePage>(*m_pages.host);
    m_pages.customKeys = std::make_unique<CustomKeysPage>(*m_pages.host);
    m_pages.music = std::make_unique<MusicPage>(*m_pages.host);
    m_pages.effects = std::make_unique<EffectsPage>(*m_pages.host, m_pages.music->Visualiser(),
                                                    m_pages.music->ForeMode());
    m_pages.lcd = std::make_unique<LcdPage>(*m_pages.host);
    m_pages.macros = std::make_unique<MacrosPage>(*m_pages.host);
    m_pages.lighting = std::make_unique<LightingPage>(*m_pages.host);
    m_pages.matrix = std::make_unique<MatrixPage>(*m_pages.host);
}

KeyboardDlg::~KeyboardDlg()
{
    // The worker calls into this object: it ends before any member goes.
    StopWorker();
    m_pages.macros->DropHooks();  // a recording still running
    if (DeviceDataDB* db = DeviceDataDB::Instance()) {
        CAutoLock hold(m_board.lock);
        if (db->IsOpened()) db->CloseDevice();
    }
    SQLiteDB::SetThreadWaitsForLocks(true);
    m_trayIcon.Destroy();
    StopCapture();
    m_pages.music->Visualiser().Stop();
    StopKeyTestInput();
    SetUpdateDialog(nullptr);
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

namespace {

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

int KeyboardDlg::Shutdown()
{
    StopWorker();
    StopCapture();
    RemoveTrayIcon();
    StopKeyTestInput();
    SetUpdateDialog(nullptr);
    m_config.Clear();
    return DestroyWindow();
}
