#pragma once
// KeyboardDlg: the main window of Kestrova and the object that holds the whole
// program state: the dialog whose window is the main window, the system-audio
// capture, the periodic worker that talks to the keyboard and the controls of
// every page.
//
// The class is one class; its definition is split by concern. The window's
// core is in app/mainwnd/:
//   KeyboardDlg.cpp           construction, destruction, ShowMainWindow, Shutdown
//   KeyboardDlgStartup.cpp    OnInitDialog, InitMainWindow, task 1
//   KeyboardDlgWorker.cpp     Run, the task table, idle work, tasks 2 to 5
//   KeyboardDlgDispatch.cpp   OnMessage routing and the frame handlers
//   KeyboardDlgFrame.cpp      InitUI, the frame, the main tab, the key test, UISize
//   KeyboardDlgWidgets.cpp    the keyboard picture, the key test, the frame's dialogs
//   KeyboardDlgMessages.cpp   window messages, tray, exit, skin menu
//   KeyboardDlgLanguage.cpp   ApplyLanguage, language texts and registry settings
//   KeyboardDlgDevices.cpp    device list, scan and connect steps
//   KeyboardDlgDevice.cpp     the worker's device routines (forwards to device/)
//   KeyboardDlgPendingWrites.cpp settings stored ahead of a keyboard write
//   KeyboardDlgSelect.cpp     model selection: database, layout file, key maps
//   KeyboardDlgUpdate.cpp     software update and its progress dialog
//   KeyboardDlgProfiles.cpp   profile load and apply (tasks 4 to 6)
//   KeyboardDlgReset.cpp      factory reset (the device page's button, task 21)
// Every page is in app/pages/:
//   KeyboardDlgPages.cpp      what the pages share: tab and combo texts
//   SettingsPage.cpp          the settings page (an object of its own)
//   ProfilesPage.cpp          the profile list, its menu, export and import,
//                             the profile manager (an object of its own)
//   DevicePage.cpp            the device page (an object of its own)
//   KeyboardDlgCustomKeyPage.cpp   the custom-key page and the key-picture clicks
//   PerformancePage.cpp       the performance page (an object of its own,
//                             through PageHost)
//   LightingPage.cpp          the lighting page (an object of its own)
//   KeyboardDlgMacroPage.cpp  the macro page; KeyboardDlgMacroRecording.cpp its recording;
//                             KeyboardDlgMacroEditor.cpp its menus and inserted events
//   KeyboardDlgEffectPage.cpp the effect page (modes, window list, picture file)
//   KeyboardDlgMusicPage.cpp  the effect page's music controls
//   KeyboardDlgEffectStream.cpp the worker's effect step
//   MatrixPage.cpp            the matrix-screen page (an object of its own)
//   KeyboardDlgLcdPage.cpp    the LCD page: controls, layout, loading, colours
//   KeyboardDlgLcdEdit.cpp    the LCD page's handlers: layers, frames, save
//   KeyboardDlgLcdSend.cpp    the LCD page's send on the worker (task 25)
//
// Threads. The UI thread runs every handler. The worker (CThreadBasic part)
// runs Run every 16 ms: one queued task or the idle work. The effect colour
// maker (m_effectMaker) computes the effect stream's colours for the worker,
// and takes no device-state lock. What they share:
//   - the tasks, with the data each was made with (TaskQueue.h): a key
//     write's keys and the row put back on a failure, an LCD send's layer and
//     slot, a pick's model. The worker never reads what the owner chose from
//     a field the window may change meanwhile;
//   - single values, each a std::atomic member (page, profile, layer,
//     selected key, light mode, device flags...);
//   - the device state (database, key maps, widget records, the device
//     members), under the device-state lock: the worker holds it for each
//     task and each idle step (but not while it copies the effect
//     colours' snapshot: see EffectStepInputs), so for as long as the
//     keyboard takes to answer. The UI thread takes it only while the pages
//     are built (the stored model selected before task 1 is queued) and
//     once the worker has stopped;
//   - the default key tables and maps as last read (KeyDefaults), a copy
//     under a leaf lock.
// The UI thread never waits for the keyboard: no lock it takes is held
// across a report exchange; what a press needs from the worker it asks by
// a task and shows when the answer comes. A model pick shows the model's
// pages at once and hands the model to the worker as the data of task 4
// (TakeUpPick), which replaces the device state after the task in hand,
// however slowly the keyboard answers; a factory reset hands its model to
// task 21, which renews the database before it resets the keyboard, while
// the window waits in its wait dialog. Restoring default keys (a key, a
// layer, the keys of a deleted macro) stores the rows from KeyDefaults
// and the database (whose own lock is held per operation only), shows them
// at once and queues their key write. A store refused because another
// program held the file opens the file again under the database's lock
// with the model named by the window's own list.
// Neither thread sends a message to the other while holding the lock: the
// worker makes no call that waits for the UI thread (ShowWindow,
// SetWindowText, SendMessage, EnableWindow of its windows) with the lock
// held. It posts (ShowWindowAsync, PostMessage) or calls after releasing it.
// Page switches (the main tab's change event) run on the UI thread alone: the
// worker asks for them (SelectMainTab). The test harness fails any test in
// which the worker makes the UI thread serve a call while it holds the lock
// (tests/support/LockedSendWatch.h).
//
// Lock order (see wexa/include/PaintManager.h for the engine's locks):
//   device-state lock  before any engine or control lock (a task holding it
//                      calls controls)
//   wait-dialog slot   leaf (m_waitDlg's lock, then the dialog's close latch)
//   dialog lock        guards m_updateDlg; the progress handler repaints the
//                      update dialog's controls under it (before their
//                      locks), the worker only posts under it
//   task queue lock    leaf (TaskQueue)
//   effect inputs lock leaf (what the worker and the effect colour maker
//                      share, with the key-colour snapshot; only a swap or a
//                      copy runs while it is held)
#include <windows.h>
// (after windows.h)
#include <dbt.h>
#include <shellapi.h>

#include <atomic>
#include <mutex>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CLock.h"
#include "MDialog.h"
#include "mainwnd/DeviceEntry.h"
#include "mainwnd/KeyboardDef.h"
#include "mainwnd/PendingWrites.h"
#include "mainwnd/TaskQueue.h"
#include "device/ColourTransfer.h"
#include "device/DeviceInfo.h"
#include "device/KeyFuncCatalogue.h"
#include "device/KeyTables.h"
#include "mainwnd/ThreadBasic.h"
#include "mainwnd/AudioConsumers.h"
#include "dialogs/LEDWaitDlg.h"
#include "dialogs/LEDWaitDlg2.h"
#include "dialogs/WaitDialogSlot.h"
#include "PictureCheck.h"
#include "dialogs/WaitDlg.h"
#include "services/audio/KeyboardAudio.h"
#include "services/audio/Visualizer.h"
#include "services/update/HttpDownloader.h"
#include "services/hid/HidDeviceManager.h"
#include "services/db/DeviceDataRecords.h"
#include "services/input/InputHookManager.h"

struct RawInputEvent;
struct KeyboardLayout;
class DeviceDataDB;
class UpdateProcessDlg;
class PerformancePage;
class SettingsPage;
class ProfilesPage;
class DevicePage;
class LightingPage;
class MatrixPage;
class InputHookManager;

// The main window's private messages.
enum KeyboardMessage : UINT {
    KBM_DOWNLOAD_PROGRESS = WM_KESTROVA_DOWNLOAD_PROGRESS,  // the downloader's progress
    KBM_TRAY = 1690,
    KBM_EXIT_REQUEST = 1691,
    KBM_HOOK_KEY = 1692,
    KBM_HOOK_MOUSE = 1693,
    KBM_VERSION_RESULT = 1694,
    KBM_SKIN_MENU = 1695,
    KBM_MACRO_INSERT_MENU = 1710,  // lParam: the chosen entry of the macro page's insert menu
    KBM_MACRO_RECORD_MENU = 1711,  // lParam: the chosen entry of an event's menu
    KBM_DEVICE_NOTIFY = HidDeviceManager::kDeviceNotifyMessage,  // a keyboard's notification
    KBM_PROFILE_MENU = 1825,
    KBM_CANVAS_MENU = 1834,
    KBM_LANGUAGE_CHANGED = 2024,
    KBM_DRAG_OVER = 2025,
    KBM_DROP = 2026,
    KBM_WRITE_NOT_CONFIRMED = 2027,
    KBM_DATABASE_UNREADABLE = 2028,  // wParam 1: held by another program
    // The LCD page's command task asks the window to store the animation and
    // put it on the screen slot.
    KBM_LCD_APPLY = 2029,
    // The battery badge's level changed: it is shown or hidden again
    // (ShowBatteryBadge).
    KBM_BATTERY_SHOWN = 2030,
    // A change the worker made was not stored (wParam: its StoreFailure).
    KBM_STORE_FAILED = 1718,
    // The worker found the keyboard gone (asleep, unplugged): a recording ends.
    KBM_KEYBOARD_AWAY = 1719,
    // An LCD send stopped at a frame whose picture cannot be read (lParam: a
    // new std::wstring with its path, which the window deletes).
    KBM_LCD_PICTURE_UNREADABLE = 2032,
    // The worker asks for a main-tab position (wParam; lParam the request's serial).
    KBM_SELECT_MAIN_TAB = 2033,
    // A rescan on the worker leaves the settings page: the page is closed here
    // (lParam: the page-request serial when it was posted).
    KBM_CLOSE_SETTINGS = 2034,
    // Builds the pages off the home page, once the first frame is on the screen.
    // The last of the window's own messages: a new one goes before it, so that
    // it too finds the pages built.
    KBM_BUILD_PAGES = 2035,
};

namespace WEXA {
class CDeviceList;
class ProfileList;
}  // namespace WEXA

class KeyboardDlg;

// The effect stream's colour maker: a thread of its own that computes the
// effect panel's key colours (the visualiser's canvas sampled into the colour
// map, the light bars, and off the effect page the panel's step and drawing)
// whenever the worker asks, so that the worker's send on its 16 ms tick never
// waits for a colour computation. It waits for Wake() between computations.
class EffectColourMaker : public CThreadBasic
{
public:
    explicit EffectColourMaker(KeyboardDlg& dlg) : m_dlg(dlg) {}
    void Run() override;
    DWORD IdleWaitMs() override { return INFINITE; }

private:
    KeyboardDlg& m_dlg;
};

class KeyboardDlg : public WEXA::MDialog,
                    public KeyboardDef,
                    public KeyboardAudio,
                    public CThreadBasic
{
public:
    KeyboardDlg();
    ~KeyboardDlg() override;
    KeyboardDlg(const KeyboardDlg&) = delete;
    KeyboardDlg& operator=(const KeyboardDlg&) = delete;

    // ---- lifetime ----
    // Creates the 1400 x 788 window (centred) and runs it modally; the modal result.
    UINT ShowMainWindow(int showCommand);
    // The window alone, shown with the command but not run modally (the test
    // harness drives its messages); null when it cannot be created.
    HWND CreateMainWindow(int showCommand);
    // Stops the worker, the audio capture and the tray icon and destroys the window.
    virtual int Shutdown();
    // Stops and joins the worker (also from the destructor and before every
    // exit). On the window's thread the messages the worker sends meanwhile are
    // handled.
    void StopWorker();
    // Ends the key test's raw-input registration when it has one.
    void StopKeyTestInput();

    // ---- MDialog overrides ----
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;

    // ---- CThreadBasic ----
    void Run() override;
    // With no keyboard and no task the worker has nothing to watch: it waits
    // for the next task (a second at most) instead of stepping every 16 ms.
    // With a keyboard it steps every tick.
    DWORD IdleWaitMs() override;

    // ---- start-up ----
    // The window's own set-up, before its first frame: its property and icon.
    void InitMainWindow();
    // Closes the window's input method context (after the first frame).
    void TurnOffInputMethod();
    // What the home page does not show: the tray icon, the key functions and
    // the device table (the model list, the chosen model's database and
    // layout). Made first thing in BuildPages, in this order.
    void InitTrayAndDevices();
    void InitRuntime();
    // Lets the audio capture run only while a music mode on a connected
    // keyboard uses it (the effect page's visualiser or music layers, the
    // matrix screen's music animations). Called wherever one of those changes.
    void UpdateAudioListening();
    // The pages not on the home page, built after the window's first frame is
    // shown (posted from OnInitDialog), or at once when something may reach
    // one before (a click, a key, a private message); then the worker's first
    // tasks are queued. UI thread.
    void BuildPages();
    bool PagesBuilt() const { return m_pagesBuilt; }

    // ---- worker ----
    void AppendTask(int code) { m_taskQueue.Append(code); }
    void AppendTask(Task task) { m_taskQueue.Append(std::move(task)); }
    // Empties the queue; every dropped task's after-step still runs (wait
    // dialogs close, the window is enabled again after a factory reset).
    void FlushTasks();
    void Trd_DeviceChanged(const char* trace);
    void ReloadDevice();
    void ReloadProfiles();
    // Waits of the worker routines (100 and 200 ms pauses); tests replace it.
    void Pause(DWORD milliseconds);
    // Closes the wait dialog (result OK) when one is held; any thread. The UI
    // thread installs the dialog in m_waitDlg before it queues the task.
    void CloseWaitDialog();
    // The update dialog the download messages go to (the object is kept until
    // the next one replaces it); the worker closes it after task 30.
    void SetUpdateDialog(UpdateProcessDlg* dialog);
    void CloseUpdateDialog();
    UpdateProcessDlg* UpdateDialog() const { return m_updateDlg; }
    // The update's transfers (the package and its digest; the version text) and
    // the cap of the installer taken out of a package: their bounds are set by
    // tests before a task runs.
    HttpDownloader& UpdateDownloader() { return m_downloader; }
    HttpDownloader& VersionDownloader() { return m_checkDownloader; }
    void SetInstallerCap(uint64_t bytes) { m_installerCap = bytes; }
    // The publisher whose signature an installer must carry (the SHA-256 of its
    // certificate; empty: none known), in place of the program's own: set by
    // tests before the download's task is queued.
    void SetUpdatePublisher(const std::string& thumbprint)
    {
        m_updatePublisher = thumbprint;
        m_updatePublisherSet = true;
    }
    CCriticalLock& DeviceStateLock() { return m_deviceStateLock; }

    // ---- dispatch and frame handlers ----
    LONG OnSettingsButton();
    LONG OnSkinButton();
    LONG OnProfileManagerButton();
    LONG OnPictureButton();
    LONG OnDeviceSelected();
    void OpenLink(const std::wstring& url);

    // ---- frame ----
    // The main tab's position of the LCD page (item id 6): the last one.
    static const int kLcdTabPosition = 8;
    LONG OnMainTabChanged(int position);
    // Selects the main tab's position (its change event switches the page).
    // Page switches run on the UI thread alone (the key test, the dialogs and
    // the pages' fields are its own): on any other thread the request is
    // posted, and a pick in the device list or a page switch made before it
    // is handled supersedes it.
    void SelectMainTab(int position);
    LONG OnMainTabRequest(int position, LONG_PTR serial);
    // Leaves the settings page as its Back button does, when it is shown and
    // was not opened after the request (`serial`: the page-request serial
    // when it was made).
    LONG OnCloseSettingsRequest(LONG_PTR serial);
    void OnKeyTestInput(HRAWINPUT input);
    // One translated raw-input event for the key test.
    void HandleKeyTestEvent(const RawInputEvent& event);
    const std::set<int>& KeyTestPressed() const { return m_keyTestPressed; }
    bool KeyTestActive() const { return m_keyTestInput != nullptr; }

    // ---- window messages, tray, exit ----
    LONG OnCloseButton();
    LONG OnTrayNotify(UINT mouseMessage);
    LONG OnExitRequest(LONG_PTR code);
    LONG OnSkinMenuCommand(LONG_PTR command);
    LONG OnPowerBroadcast(UINT_PTR event);
    LONG OnDeviceNotify(LONG_PTR online);
    void CloseSecondaryWindows();
    // Hands a download percentage to the open update dialog.
    void ForwardDownloadProgress(int percent);
    // Deletes the tray icon when it was added; the delete's result, 1 when none.
    BOOL RemoveTrayIcon();
    bool TrayIconAdded() const { return m_trayAdded; }
    // Joins the worker and ends the process (ExitProcess); tests replace the
    // ending and stop the program instead.
    void EndProcess();
    typedef void (*EndProcessFn)(void* context);
    void SetEndProcess(EndProcessFn end, void* context)
    {
        m_endProcess = end;
        m_endProcessContext = context;
    }

    // ---- language, registry ----
    void ApplyLanguage();
    // Item texts of the pages' tabs and combo boxes and the LCD page's titles
    // (after a language change).
    void ApplyLanguageToPageItems();
    // A text of the language file of the current language.
    CString LangText(int id, const wchar_t* section = L"KB.DIALOG") const;
    int RegInt(const wchar_t* name) const;
    std::wstring RegString(const wchar_t* name) const;
    void RegWriteString(const wchar_t* name, const std::wstring& text) const;

    // ---- devices ----
    void BuildKeyFunctionList();
    void LoadDeviceConfig();
    // The file LoadDeviceConfig reads: empty (the default) for config.xml
    // beside the executable; tests name another one before the window starts.
    void SetConfigFile(const std::wstring& path) { m_configFile = path; }
    void ScanDevices(int = 0, int = 0);
    void ConnectSelectedDevice();
    void UpdateUSBDevice(const DEV_BROADCAST_DEVICEINTERFACE_W* record, UINT_PTR event);
    void PollDeviceNotify(int = 0);
    void SelectDevice(int deviceType);
    // The layout file's picture, keys and maps (under the device-state lock).
    void ApplyLayout(const KeyboardLayout& layout);
    void AddLightBarItems();
    // The main tab's lighting, matrix-screen and effect items of a device type.
    void ShowModelTabs(int deviceType);
    void RegisterHidNotification();
    // The frame for a connected keyboard or for none.
    void ShowKeyboardView(bool connected);
    void LoadProfiles();

    // ---- device routines run by tasks ----
    void ApplyProfileToDevice();
    void LoadKeyAssignments(int profile);
    void SetKeyMacroData(const KeyWriteData& write);
    // The writers return true only when the keyboard confirmed the write.
    bool UploadMacros();
    // Each sends what its task carries (the row is the profile's as stored).
    bool SendUserLightMode(const LightModeData& write);
    bool SendLightMode(const LightModeData& write);
    bool SendMatrixMode(const MatrixModeData& write);
    void ReadMatrixColors();
    // A picture the keyboard did not take is read back into the preview.
    bool WriteMatrixColors(const MatrixColoursData& picture);
    bool SendPerformanceSettings();
    // The default key tables and maps as last read, for the window's thread
    // (see m_keyDefaults); PublishKeyDefaults renews the copy (device-state
    // lock held).
    void PublishKeyDefaults();
    std::shared_ptr<const KeyMaps> KeyDefaults() const;
    void ReadUserKeyColors(const UserKeyColoursData& read);
    bool WriteUserKeyColors(const UserKeyColoursData& write);
    void FactoryReset();
    // The model a factory reset may renew: found by device type among the
    // models of config.xml (the window's own list), with a plain file name
    // whose database lies inside the data folder; null for none.
    const DeviceEntry* ResettableModel(int deviceType) const;
    // The model's database deleted and made again, and the model selected
    // (worker, task 21, under the device-state lock).
    void RenewDatabase(int deviceType);
    void StartEffectStream();
    void CheckSoftwareVersion();
    void DownloadSoftwareUpdate(const std::wstring& version);
    // The newest version a check found newer (copied under its lock).
    std::wstring ServerVersion() const;
    void SetServerVersion(const std::wstring& version);
    void DownloadFirmwareTool();
    // Downloads a package over HTTPS into the data folder's temp folder,
    // checks it against the SHA-256 the server may publish beside it
    // ("<package>.sha256"), takes only the installer out of it (within its
    // cap) and starts it only when the publisher of this program signed it;
    // the program ends once the installer has started. A copy that knows no
    // publisher fetches nothing and says where to download the package.
    // Every failure is told with its cause and leaves nothing in temp\; a
    // cancel by the owner ends it at once, silently.
    void InstallPackage(const std::wstring& url, const std::wstring& packageName,
                        const std::wstring& installerName,
                        const std::atomic<bool>* cancelled = nullptr);
    void ReadLiveKeyColors();
    // The effect stream in parts. The worker reads the inputs under the
    // device-state lock and hands them to the colour maker (PostEffectInputs);
    // the maker computes the panel's colours (and, off the effect page, steps
    // and draws its picture) on its own thread, without the device-state lock,
    // under the panel's own locks: a drawing with layers takes a few hundred
    // milliseconds under Wine, and a sampling step may wait for the window's
    // paint. The maker then takes the panel's key colours (under its key-item
    // lock) into a snapshot; on each tick the worker sends the latest snapshot
    // as the frame, under the device-state lock again: it never waits for a
    // computation or a drawing (it takes no lock of the panel), and sends
    // only once the maker has computed colours for the keys and the mode of
    // these inputs, when no pick or layout replaced the keys meanwhile.
    struct EffectStepInputs
    {
        bool run = false;
        int rows = 0, columns = 0;
        int deviceType = 0;
        int mode = 0;
        bool stepPanel = false;  // off the effect page: the worker steps the panel
        int rowY[8] = {};
        int columnX[32] = {};
        unsigned layoutSerial = 0;
    };
    EffectStepInputs TakeEffectStepInputs();
    // Worker: hands the inputs to the colour maker (started on first use);
    // inputs that do not run end what it made. The worker wakes the maker
    // (WakeEffectMaker) after the tick's frame, so that the frame's first
    // report waits for no call to the system: the frame carries the snapshot
    // the maker finished since the last tick's wake.
    void PostEffectInputs(const EffectStepInputs& inputs);
    void WakeEffectMaker();
    // Colour maker: computes the colours for the inputs posted last.
    void MakeEffectColours();
    void ComputeEffectColours(const EffectStepInputs& inputs);
    // Worker: copies the maker's latest snapshot of the key colours into
    // m_effectItems; false while the maker has made none for these inputs'
    // keys and mode.
    bool ReadEffectColours(const EffectStepInputs& inputs);
    void SendEffectColours(const EffectStepInputs& inputs);
    // Ends the colour maker (after the worker); on the window's thread the
    // calls the maker sends to it are let in meanwhile.
    void StopEffectMaker();
    typedef void (*EffectColourObserverFn)(void* context);
    // The load's read steps (inside its AA 10 ... AA 11).
    bool ReadDeviceInfo();
    bool ReadDefaultKeyTables();
    bool ReadLedMap();
    bool ReadKeyFunctions();
    // Task 8 for these keys; `before` is the key's row before the change that
    // is written, put back when the keyboard does not confirm the write.
    void QueueKeyWrite(const KeyTarget& target, const KeyMacroData* before = nullptr);
    // Puts back the rows key writes replaced (the oldest row of each key), in the
    // database and on the keyboard picture; true when there was one.
    bool TakeBackKeyWrites(const std::vector<KeyWriteData>& writes);
    // Tells the user (once until the message is closed) that the keyboard did
    // not confirm a change; any thread.
    void ReportUnconfirmedWrite();
    // Puts back the rows stored for `writer` that the keyboard did not take:
    // `taken` (the entries its task took) and every entry still waiting, then
    // has the pages show them and tells the user. Worker thread.
    void TakeBackStoredWrites(PendingWriter writer, std::vector<StoredBefore> taken);
    // The pages of the writers whose rows were put back show the database again
    // (UI thread).
    void ShowTakenBackSettings();
    // ---- stores of the pages ahead of a keyboard write (UI thread) ----
    // Each keeps the row as it was until the write is confirmed; true when stored.
    bool StoreLight(int type, int mode, const LightData& row);
    bool StoreActiveLightMode(int type, int mode);
    bool StoreConfigValue(PendingWriter writer, const wchar_t* key, const wchar_t* value);
    bool StoreUserKeyColors(int userMode, const std::vector<UserLightRgbData>& colours);
    bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events);
    // A new macro (its id, 0 when not stored) and a deleted one (with its
    // events): both wait for the next macro table write.
    int StoreNewMacro(const wchar_t* name);
    bool StoreDeletedMacro(int macroId);
    LONG OnUnconfirmedWrite();
    // Tells the user why the database refused a change (the cause it names:
    // full disk, lock, damage, missing table...). Shown at once on the UI
    // thread, posted from another. Returns false, for `return
    // ReportStoreFailure();` in handlers.
    bool ReportStoreFailure();
    LONG OnStoreFailed(int failure);
    // `stored`, reporting the failure when it is false.
    bool Reported(bool stored)
    {
        if (!stored) ReportStoreFailure();
        return stored;
    }
    void SendEffectFrame(const std::vector<KeyColour>& items);
    KeyTableRoutines KeyTables();
    ColourTransfer Colours();
    void SendMatrixFrame();

    // ---- pages: builders and layouts ----
    void InitCustomKeyPage();
    void InitMacroPage();
    void InitLightPage();
    void InitMatrixScreenPage();
    void InitEffectPage();
    void InitMusicPage();
    void InitPerformancePage();
    void InitDevicePage();
    void InitLcdPage();
    void InitSettingsPage();
    void LayoutCustomKeyPage(CRect client);
    void LayoutMacroPage(CRect client);
    void AlignMacroCardTitles();
    void LayoutLightPage(CRect client);
    void LayoutMatrixScreenPage(CRect client);
    void LayoutEffectPage(CRect client);
    void LayoutMusicPage(CRect client);
    void LayoutPerformancePage(CRect client);
    void LayoutDevicePage(CRect client);
    void LayoutSettingsPage(CRect client);
    void LoadLightModes();
    void LoadMatrixModes();

    // ---- effect, music and matrix-screen pages ----
    // Offers a top-level window to the capture mode's window list.
    void AddCaptureWindowItem(HWND window);
    // The canvas rows and columns the worker samples, from the key grid.
    void ComputeSpectrumSamples();
    // The music controls and the visualiser from the music row of the layer.
    void LoadMusicLayer(int layerId);
    void ApplyMusicEditColor();
    void ShowMatrixModeControls();
    // The effect page's picture dialog (GetOpenFileNameW); tests replace it.
    typedef bool (*PictureChooserFn)(void* context, std::wstring& path);
    void SetPictureChooser(PictureChooserFn chooser, void* context)
    {
        m_pictureChooser = chooser;
        m_pictureChooserContext = context;
    }
    bool ChoosePicture(std::wstring& path);

    // ---- page handlers that take every event code ----
    LONG OnProfileListEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnKeyboardCtrlClick(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLightModeSelect(UINT code, UINT_PTR wparam = 0, LONG_PTR lparam = 0);
    LONG OnLightPaletteColor(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMusicPaletteColor(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG StoreMacroPlayMode(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnKeyComboFieldEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLightRedEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLightGreenEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLightBlueEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMusicRedEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMusicGreenEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMusicBlueEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMatrixModeSelect(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMatrixPaletteColor(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMatrixRedEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMatrixGreenEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMatrixBlueEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMacroListEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMacroDelayTimeEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMacroRecordValueEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMacroRecordListEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdSlotSelect(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdLayerSelect(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdCanvasEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdFrameListEvent(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdFontSizeEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdPaletteColor(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdRedEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdGreenEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdBlueEdit(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    LONG OnLcdPaletteBar();

    // ---- page handlers of clicks and selections (event code 2) ----
    LONG OnProfileAdd();
    LONG ImportProfileXml();
    LONG OnKeyLayerChanged();
    LONG RestoreDefaultKeys();
    LONG OnRestoreLayerButton();
    LONG OnKeyFunctionTypeTab();
    LONG OnKeyFunctionValue();
    // Tells the user to pick a key first; returns 0 (not handled).
    LONG AskForKey();
    LONG OnKeyComboSave();
    LONG OnMacroPlayModeRadio(UINT id);
    LONG OnLightZoneTab();
    LONG OnCustomLightSwitch();
    LONG OnLightEnableSwitch();
    LONG OnLightColorfulCheck();
    LONG OnLightDefaultColor(UINT id);
    LONG OnLightBrightnessSlider();
    LONG OnLightSpeedSlider();
    LONG OnLightDirectionRadio(UINT id);
    LONG OnUserLightModeSelect();
    LONG OnLightApplyButton();
    LONG OnMusicColorfulCheck();
    LONG OnMusicDefaultColor(UINT id);
    LONG OnMusicLayerCheck(UINT id);
    LONG OnMusicForeModeSelect();
    LONG OnMusicBackModeSelect();
    LONG OnMusicForeAmplitudeSlider();
    LONG OnMusicBackBrightnessSlider();
    LONG OnMusicLightBrightnessSlider();
    LONG OnEffectModeChanged();
    LONG OnCaptureWindowSelect();
    LONG OnEffectFileButton();
    LONG OnMatrixScreenEdit();
    LONG OnMatrixPresetSelect();
    LONG OnMatrixEnableSwitch();
    LONG OnMatrixColorfulCheck();
    LONG OnMatrixDefaultColor(UINT id);
    LONG OnMatrixBrightnessSlider();
    LONG OnMatrixSpeedSlider();
    LONG OnMatrixDirectionRadio(UINT id);
    LONG OnMatrixAmplitudeSlider();
    LONG OnMacroNew();
    LONG OnMacroDelete();
    LONG OnMacroRecordToggle();
    LONG OnMacroRecordDelete();
    LONG OnMacroRecordClear();
    LONG OnMacroDelayModeRadio(UINT id);
    LONG OnMacroRecordTypeSelect();
    LONG SaveMacroRecords();
    // The event list as the selected macro's rows (macro id `macroId`).
    std::vector<MacroRecordData> ListedMacroEvents(int macroId);
    // The up (-1) and down (+1) buttons of the event list.
    LONG OnMacroRecordMove(int step);
    LONG OnMacroInsertMenu();
    // The entries of the insert menu and of an event's menu.
    LONG OnMacroInsertCommand(LONG_PTR entry);
    LONG OnMacroRecordMenuCommand(LONG_PTR entry);
    // The mouse button combo of the record editor.
    LONG OnMacroMouseButtonSelect();
    LONG OnLcdLayerAdd();
    LONG OnLcdImportGif();
    LONG OnLcdLayerDelete();
    LONG ShowLcdEditMode();
    LONG ShowLcdPreviewMode();
    LONG OnLcdAddText();
    LONG ImportLcdPictures();
    LONG OnLcdFrameCopy();
    LONG OnLcdFrameDelete();
    LONG OnLcdDefaultColor(UINT id);
    LONG OnLcdCommandButton();
    // Run for the command task on the UI thread: stores the animation as it
    // stands and sends it (SendLcdLayer).
    LONG ApplyLcdLayer();
    LONG SaveLcdFrames();
    LONG OnLcdExportGif();
    LONG SendLcdLayer();
    LONG OnMacModeSwitch();
    LONG OnGameModeSwitch();
    LONG OnLockWinSwitch();
    LONG OnWasdModeSwitch();
    LONG OnSleepTimeSelect();
    LONG OnKeyResponseSelect();
    LONG OnResetToDefaults();
    LONG OnDeviceMessageButton();
    LONG OnSettingsReturn();
    LONG OnLanguageRadio();
    LONG OnAutorunSwitch();
    LONG OnAutorunMinimizeSwitch();
    LONG OnExitModeRadio();
    LONG OnCheckVersionButton();
    // Rows the routing table handles on the spot, on pages built later:
    LONG OnEffectPresetSelect();        // 274: preset of the effect preview
    LONG OnLcdGridLineCheck();          // 376: grid lines of the LCD canvas
    LONG OnLcdDrawModeButton(UINT id);  // 391, 392: draw mode of the LCD canvas
    LONG OnLcdRecoverEdit();            // 394
    // The frame's keyboard widgets (keyboard picture 58, key test 57).
    void ClearKeyTest();
    void AddKeyTestKey(const wchar_t* name, int key);
    void RemoveKeyTestKey(int key);
    void EnableKeyboardTips(bool enable);
    void PrepareKeyboardForCustomKeys();
    void PrepareKeyboardForLighting();
    // The picture window, a modal dialog of the frame.
    void RunPictureDialog();
    // The device list's selection (type 0 and index -1 without a list or card).
    int SelectedCardDeviceType();
    int SelectedCardIndex();
    WEXA::CDeviceList* DeviceList();
    // ---- handlers of private window messages owned by the pages ----
    LONG OnMacroHookKey(UINT_PTR wparam, LONG_PTR lparam);
    // The key-combination field's capture (hook purpose 2).
    LONG OnKeyComboHookKey(UINT_PTR wparam, LONG_PTR lparam);
    LONG OnMacroHookMouse(UINT_PTR wparam, LONG_PTR lparam);
    LONG OnUpdateCheckResult(LONG_PTR result, bool asked);
    LONG OnUpdateFailed(LONG_PTR text);
    // A message box over the main window (ShowMessageBox; tests replace it).
    int AskUser(const wchar_t* message, const wchar_t* title, int mode);
    typedef int (*MessageBoxFn)(void* context, HWND parent, const wchar_t* message,
                                const wchar_t* title, int mode);
    void SetMessageBoxFunction(MessageBoxFn show, void* context)
    {
        m_messageBox = show;
        m_messageBoxContext = context;
    }
    // Opens a file with the shell (ShellExecuteW "open"; tests replace it); the
    // shell's result, above 32 on success.
    INT_PTR OpenFile(const std::wstring& path);
    typedef INT_PTR (*OpenFileFn)(void* context, const wchar_t* path);
    void SetOpenFileFunction(OpenFileFn open, void* context)
    {
        m_openFile = open;
        m_openFileContext = context;
    }
    LONG OnProfileMenuCommand(LONG_PTR command);
    LONG OnKeyFunctionMenuCommand(UINT_PTR wparam);
    LONG OnDragOverNotify(LONG_PTR point);

    // ---- profiles ----
    // Reloads every page for the current profile (after a profile load).
    void RefreshPages();
    // After a profile apply the keyboard did not confirm: the user is told and
    // the last profile it took in full is made current and applied again.
    void FallBackToConfirmedProfile(int failed);
    // The profiles page's entry points.
    void DeleteSelectedProfile();
    void ShowProfileLimit(HWND parent);
    void ExportProfileXml();
    // The file dialogs of the pages (the profile export and import) and of the
    // background pictures; tests replace them.
    typedef bool (*FileChooserFn)(void* context, HWND owner, bool save, std::wstring& path);
    void SetFileChooser(FileChooserFn chooser, void* context)
    {
        m_fileChooser = chooser;
        m_fileChooserContext = context;
    }
    bool ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension, std::wstring& path);
    // The background picture's open dialog (the file chooser when one is set).
    bool ChooseBackgroundFile(bool home, std::wstring& path);
    // ---- custom-key page ----
    LONG ShowSelectedKeyFunction(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    // The combination editor (modifier toggles, Key field and the captured
    // key) shows the selected key's stored key on the current Fn layer.
    void ShowSelectedKeyCombination();
    // The grid's tile that is the selected key's stored function (type and
    // value) is highlighted, and none when the shown category has none; on
    // the macros' tiles the play-mode radios show the key's play setting.
    void HighlightSelectedKeyFunction();
    // The play-mode radios and the count field show a play setting (play
    // mode and count of a key's macro record or of a macro).
    void ShowMacroPlaySetting(int mode, int count);
    // The selected key's row of the current profile and Fn layer; false without
    // a selected key. A key without a row gets one (function fields empty), so
    // what the picture shows is what the database keeps.
    // A row that could not be read gets the key id kUnreadKeyRow; storing it
    // is refused with the cause told.
    bool ReadSelectedKeyRow(KeyMacroData& row);
    static const int kUnreadKeyRow = -1;
    // Stores the row, shows its function on the key and queues the key write
    // (with the row it replaced). A row that cannot be stored is neither shown
    // nor written; the user is told.
    void StoreSelectedKeyRow(const KeyMacroData& row);
    // Ends the key-combination capture: hooks removed, input method context
    // given back, the key test's raw input on again. Harmless when none runs.
    void EndKeyComboCapture();
    bool KeyComboCaptureActive() const { return m_hookPurpose == 2 && m_hookManager != nullptr; }

    // ---- performance page ----
    void LoadPerformanceSettings();

    // ---- lighting page ----
    LONG OnLightKeyClick(UINT code);
    // Inserts the default light rows of the current profile when it has none;
    // the count and the inserts form one transaction under the database lock.
    void SeedDefaultLightModes();
    // The keyboard picture lit as the keys will be (LightingPage).
    void ShowLightingOnPicture();
    // ---- macro page and macro recording (KeyboardDlgMacroPage.cpp,
    //      KeyboardDlgMacroRecording.cpp) ----
    void LoadMacroPage();
    void ShowMacro(int macroId);
    LONG ResetKeysBoundToMacro(int macroId);
    LONG SaveMacroDelaySettings();
    void ShowRecordEditor(BOOL show);
    // Fills the macro list again and selects the macro with the id (the first
    // one when it is gone).
    void ReloadMacroList(int selectMacroId);
    // Opens the insert menu at the screen point; its entries insert at the
    // event list position `at`.
    LONG OpenMacroInsertMenu(POINT screen, int at);
    // How many events the selected macro may hold on the keyboard.
    int SelectedMacroRoom();
    void EnableMacroControls(BOOL enable);
    struct MacroHookEvent
    {
        int source = 0;  // 0 ignore, 1 mouse, 2 keyboard
        int action = 0;  // 0 pressed, 1 released
        int value = 0;   // virtual key or mouse button bit
        CString name;
    };
    void RecordMacroEvent(const MacroHookEvent& event);
    // The name recording gives a key; a fixed name may also change the code
    // stored for it (0x10 -> 0xA0 and the like).
    static CString MacroKeyName(int& key);
    // The record editor shows the list's selected event as it is now, or is
    // hidden when no event is selected.
    void ShowSelectedEventInEditor();
    // Ends the running recording: the hooks go, the page is enabled again and
    // the events are stored and queued for the keyboard.
    void EndMacroRecording();
    // The keyboard went away (any thread): a running recording ends on the
    // window's thread with what it recorded kept, and the owner is told.
    void KeyboardWentAway();
    LONG OnKeyboardAway();
    // The window's thread notes the running recording's events (`start`: a
    // recording into the macro begins in the file open now; macro 0: none
    // runs); before that file is closed for another one, any thread stores
    // them in it.
    void NoteRecordingEvents(int macroId, bool start = false);
    void KeepRecordingInItsFile();
    // The record editor's key field: the next key pressed anywhere is taken.
    void BeginMacroKeyCapture();
    void EndMacroKeyCapture();
    bool MacroRecording() const { return m_macroRecording; }
    int MacroRecordRoom() const { return m_macroRecordRoom; }
    // The clock of recorded pauses (GetTickCount); tests replace it.
    typedef DWORD (*TickFn)(void* context);
    void SetMacroClock(TickFn tick, void* context)
    {
        m_macroTick = tick;
        m_macroTickContext = context;
    }

    // A test can watch the worker: called after each task is taken, with
    // whether its routine was run (false: dropped for want of a keyboard).
    typedef void (*TaskObserverFn)(void* context, int code, bool performed);
    void SetTaskObserver(TaskObserverFn observer, void* context)
    {
        m_taskObserver = observer;
        m_taskObserverContext = context;
    }
    // A test can watch the effect stream's colour computations: called on the
    // thread that computed them, after each.
    void SetEffectColourObserver(EffectColourObserverFn observer, void* context)
    {
        m_effectColourObserverContext = context;
        m_effectColourObserver = observer;
    }
    typedef void (*PauseFn)(void* context, DWORD milliseconds);
    void SetPauseFunction(PauseFn pause, void* context)
    {
        m_pause = pause;
        m_pauseContext = context;
    }

    // ---- LCD page: the worker's send and GIF jobs, layers and frames ----
    // Worker: the send's layer to its slot; false when the keyboard did not
    // take it. A frame whose picture cannot be read stops the
    // send before anything goes out and is told of by name
    // (KBM_LCD_PICTURE_UNREADABLE): true then, the keyboard is not at fault.
    bool SendLcdToKeyboard(const LcdSendData& send);
    // The screen slot a send or an import is for: the one chosen in the slot
    // grid, or the first when none is; and the frames that slot holds.
    int LcdTargetSlot();
    int LcdSlotLimit(int slot) const;
    // After a send the keyboard took: the slot shows the animation's first
    // frame and its frame count, and keeps showing it after a reload.
    void ShowSentOnSlot(int slot, int ledId);
    // The GIF import and export that the worker runs for the page: what the
    // page asks (set before it queues the task) and what the worker did (read
    // once the wait window is closed), under m_lcdGifLock.
    enum LcdGifStatus {
        kLcdGifNotRun = 0,   // the task was dropped before it ran
        kLcdGifDone,         // imported (newLedId, frames) or exported
        kLcdGifRefused,      // the picture check refused the file (facts)
        kLcdGifNotGif,       // a picture, but no GIF
        kLcdGifWriteFailed,  // the data folder or the target took no file
        kLcdGifNoFrames,     // export: the layer has no stored frames
    };
    struct LcdGifJob
    {
        std::wstring path;  // the GIF to read or to write
        int ledId = 0;      // export: the layer
        int status = kLcdGifNotRun;
        WEXA::PictureFacts facts;  // import: what the check found
        int frames = 0;            // import: the file's frame count
        int newLedId = 0;          // import: the layer made
        std::wstring layerFolder;
    };
    // Worker: the runners of the GIF import and export.
    void ImportLcdGif();
    void ExportLcdGif();
    // The message that tells the owner why a GIF was not imported or exported.
    void ReportLcdGifFailure(const LcdGifJob& job, int title);
    // The layer list scrolled to its end, where a new layer is added.
    void ShowLastLcdLayer();
    // The canvas menu's items (its notification's lparam).
    LONG OnLcdCanvasMenuCommand(LONG_PTR item);
    // The current frame one place toward the start (-1) or the end (+1).
    LONG MoveLcdFrame(int step);
    void LoadLcdPage();
    void LoadLayerFrames(int ledId);
    // The frame strip (381) and the canvas (377) emptied before a layer's
    // frames are loaded or its first pictures imported (pages/LcdFrames.h).
    void ClearLcdFrames();
    // First use: one marked layer per stock animation, with its frames.
    void CreateDefaultLcdLayers(DeviceDataDB& db, const std::wstring& modelFolder);
    // A user layer holding copies of the frames in sourceFolder (the rows give
    // their files and delays).
    void CopyLcdLayer(DeviceDataDB& db, const std::wstring& modelFolder,
                      const std::wstring& sourceFolder, int frames,
                      std::vector<LedFrameData> records);
    void ApplyLcdRgbFields();
    void ShowLcdColorFields(COLORREF colour);
    void ShowLcdColourPickers(COLORREF colour);
    void ApplyLcdDrawColor(COLORREF color);
    // Offers to save the current layer's unsaved edits. True when the caller
    // may go on (nothing to save, or saved); false when the owner cancelled or
    // the save failed: nothing changes and the edits stay.
    bool PromptSaveLcdFrames();
    void EnableLcdTools(bool enabled);
    void EnableLcdPageControls(bool enabled);
    void LayoutLcdPage(CRect client);
    // The tools, the grid box and the two mode buttons follow the layer list.
    void LcdToolsFollowLayers();
    // The model's LCD folder "<data>\led\<model>\" (empty without a model).
    std::wstring LcdModelFolder() const;
    // A layer's folder with its trailing backslash; empty when file_dir is
    // not a plain folder name.
    std::wstring LcdLayerFolder(const CString& fileDir) const;
    // The file dialogs of the LCD page: kind 0 pictures (several), 1 a GIF to
    // open, 2 a GIF to save. Tests replace them.
    typedef bool (*LcdFileChooserFn)(void* context, HWND owner, int kind,
                                     std::vector<std::wstring>& paths);
    void SetLcdFileChooser(LcdFileChooserFn chooser, void* context)
    {
        m_lcdFileChooser = chooser;
        m_lcdFileChooserContext = context;
    }
    bool ChooseLcdFiles(int kind, std::vector<std::wstring>& paths);

protected:
    struct TaskAfter
    {
        bool closeWait = false;
        bool enableWindow = false;
        bool closeLcdWait = false;  // GIF import and export
        bool closeLcdSend = false;
        // A software download that never ran: its progress dialog closes and
        // the user is told the update was not installed.
        bool updateDropped = false;
        // The model of the last pick dropped (0: none): a keyboard change
        // that drops it still takes the model up.
        int droppedPick = 0;
        // The model of a factory reset dropped (0: none): its database is
        // renewed all the same, as the owner confirmed.
        int droppedReset = 0;
    };
    // What a task does after its routine (also when it is dropped or flushed).
    static TaskAfter AfterStepOf(int code);
    void RunAfterSteps(const TaskAfter& after);
    // Empties the queue and returns the after-steps of what it held.
    TaskAfter TakeAllTasks();
    void RunTask(const Task& task);
    // Worker, under the device-state lock: the model picked on the home page
    // becomes the device state (the HID selection, its database, layout and
    // key maps).
    void TakeUpPick(int deviceType);
    void IdleStep();
    void NotifyTask(int code, bool performed);
    void CreateFrame();
    void FillMainTab();
    // The pictures of frame controls the home page hides, read by
    // LoadPicturesShownLater when the pages are built (after the first
    // frame, before any page can show). UI thread.
    struct PictureShownLater
    {
        WEXA::MControlFont* control;
        const wchar_t* image;
        int frames;
    };
    void PictureLater(WEXA::MControl* control, const wchar_t* image, int frames);
    void LoadPicturesShownLater();
    // A frame control created by class name and kept under its id.
    WEXA::MControl* Make(const wchar_t* className, UINT id, bool area, const wchar_t* title = L"");
    WEXA::MControl* MakeIn(WEXA::MControl* panel, const wchar_t* className, UINT id,
                           const wchar_t* title = L"");
    void ResetBackgrounds(bool gif, bool picture);
    // The home page's animated background: the stored one when it still
    // reads, the skin's own otherwise.
    std::wstring HomeBackgroundFile() const;
    // Shows the pages' background (30), reading its picture the first time:
    // the window starts on the home page, which does not show it.
    void ShowPageBackground();

private:
    // What tests read and set of the state below, named in one place
    // (tests/support/KeyboardDlgTestAccess.h).
    friend class KeyboardDlgTestAccess;

    // ==== Shared by the worker and the UI thread ====
    // Single values are atomics; the rest is guarded by the lock named with
    // its group, or handed over as its comment says (lock order: top of file).

    // -- the task queue (its own lock, a leaf) --
    TaskQueue m_taskQueue;

    // -- the device state, under m_deviceStateLock --
    // The worker holds the lock for each task and each idle step; the UI
    // thread only while the pages are built and once the worker has stopped.
    CCriticalLock m_deviceStateLock;
    // The keyboard's default tables and the key-code / key-index / LED maps.
    KeyMaps m_keyMaps;
    // A copy of them as the worker last read them or a layout set them
    // (PublishKeyDefaults, with the device-state lock held): the window's
    // thread restores default keys from it without waiting for a task.
    // m_keyDefaultsLock is a leaf and guards the pointer alone.
    std::shared_ptr<const KeyMaps> m_keyDefaults;
    mutable std::mutex m_keyDefaultsLock;
    DeviceInfo m_deviceInfo;
    std::vector<KeyFunctionItem> m_keyFunctions;
    std::wstring m_modelName;
    // The model whose battery the badge (46) may show; written by SelectDevice.
    int m_batteryModel = 0;
    // The key grid of the model's layout (rows and columns of the effect preview).
    int m_keyGridRows = 0;
    int m_keyGridColumns = 0;
    // The database file the user was last told cannot be read.
    std::wstring m_unreadableDatabase;

    // -- single values (atomics) --
    std::atomic<bool> m_runtimeStarted{false};
    // Non-zero: the worker takes no task (tests that read the queue set it).
    std::atomic<int> m_workerPaused{0};
    std::atomic<int> m_reopenSession{0};
    // The keyboard: present, connected, its type and connection.
    std::atomic<bool> m_devicePresent{false};
    std::atomic<bool> m_deviceConnected{false};
    std::atomic<int> m_changedDeviceType{0};
    std::atomic<bool> m_connecting{false};
    std::atomic<int> m_deviceType{0};
    std::atomic<int> m_connectionMode{0};
    // The device type the device list has selected.
    std::atomic<int> m_listSelectedType{0};
    // Counts the layouts applied: an effect frame computed without the
    // device-state lock is dropped when the keys changed meanwhile.
    std::atomic<unsigned> m_layoutSerial{0};
    // The page and tab shown, and the profile.
    std::atomic<int> m_currentPage{0};
    std::atomic<int> m_currentTab{1};
    std::atomic<int> m_currentProfile{1};
    // The profile the keyboard holds in full (read from it or applied); 0 none.
    std::atomic<int> m_confirmedProfile{0};
    // Set while a profile apply writes to the keyboard and kept when it did not
    // finish: the keyboard then holds part of a profile, so the next connect
    // applies the current profile again instead of reading the keyboard back.
    std::atomic<bool> m_applyUnfinished{false};
    // The same for the macro memory: an upload the keyboard did not confirm
    // may have left part of a table there, which the next connect uploads again.
    std::atomic<bool> m_macrosUnfinished{false};
    // The custom-key page's Fn layer and the key selected on the picture (0
    // and below: none). The window sets them; the worker reads the layer for a
    // reload and sets both when a profile apply shows layer 0 without a key.
    // A key write never reads them: its task carries its keys.
    std::atomic<int> m_currentFnLayer{0};
    std::atomic<int> m_selectedKey{0};
    // The effect page's mode, which the worker's steps read (the lighting and
    // matrix-screen pages keep their own modes).
    std::atomic<int> m_effectMode{2};
    // 1 while the lighting page shows the keys' live colours, which the worker reads.
    std::atomic<int> m_liveKeyColors{0};
    // The stream of the effect page (the matrix-screen page keeps its own).
    std::atomic<int> m_effectStreaming{0};
    std::atomic<bool> m_effectStreamStarted{false};
    // The foreground scheme as last chosen or loaded (22: matrix-light overlay).
    std::atomic<int> m_musicForeMode{0};
    // Serial of the main-tab requests posted by other threads; a pick in the
    // device list and every page switch move it on, so that older requests
    // are dropped.
    std::atomic<long> m_tabRequestSerial{0};
    // The settings page is shown: set by the window's thread before the page
    // shows and cleared after it hides, read by the worker's rescan, which asks
    // to leave the page only while it shows.
    std::atomic<bool> m_settingsShown{false};
    // What the last version check found: 0 none yet, 1 a newer version, 2 up
    // to date, 3 the server could not be reached (or gave no version), 4 the
    // server's certificate is not trusted.
    std::atomic<int> m_updateCheckResult{0};
    // Set by the worker when the keyboard took the whole animation of the
    // last send; cleared by the LCD page before it queues one.
    std::atomic<bool> m_lcdSent{false};

    // -- writes waiting for the keyboard's confirmation --
    // Rows the pages stored ahead of writes not yet confirmed (its own lock),
    // and the writers (bits of PendingWriter) whose rows were put back and not
    // yet shown again.
    PendingWrites m_pendingWrites;
    std::atomic<unsigned> m_takenBackWriters{0};
    // A message about an unconfirmed change is posted or open.
    std::atomic<bool> m_unconfirmedShown{false};

    // -- wait dialogs the worker closes after a task (each slot its own lock) --
    WaitDialogSlot<WaitDlg> m_waitDlg;
    // The LCD page's GIF import and export wait, and the send's progress.
    WaitDialogSlot<LEDWaitDlg> m_lcdWaitDlg;
    WaitDialogSlot<LEDWaitDlg2> m_lcdSendDlg;

    // -- the LCD page's GIF job, under m_lcdGifLock --
    std::mutex m_lcdGifLock;
    LcdGifJob m_lcdGifJob;

    // -- software update --
    // m_dialogLock guards m_updateDlg.
    CCriticalLock m_dialogLock;
    UpdateProcessDlg* m_updateDlg = nullptr;
    // Set by "Check for updates" (UI thread), taken by the check that starts next.
    std::atomic<bool> m_updateCheckAsked{false};
    // The user closed the update's progress dialog: the download stops, and a
    // package that arrives anyway is not installed.
    std::atomic<bool> m_updateCancelled{false};
    HttpDownloader m_downloader;       // the package and its digest
    HttpDownloader m_checkDownloader;  // the version text
    // The installer taken out of a package may be no larger than this.
    uint64_t m_installerCap = 256ull * 1024 * 1024;
    // The publisher set by tests (SetUpdatePublisher); otherwise the program's.
    std::string m_updatePublisher;
    bool m_updatePublisherSet = false;
    // Where to download a package this copy cannot verify: written by the worker
    // before it posts the refusal, read by the window when it tells it. A leaf lock.
    std::mutex m_manualDownloadLock;
    std::wstring m_manualDownloadUrl;
    // The newest version a check found newer than this one, under
    // m_serverVersionLock (a leaf: nothing else is taken, nothing sent or
    // posted under it). The worker's check writes it before it posts
    // KBM_VERSION_RESULT 1, and a later check that finds no newer version
    // leaves it: the result the window handles after two checks close
    // together always names a version. The window takes a copy; the download
    // carries that copy in its task.
    mutable std::mutex m_serverVersionLock;
    std::wstring m_serverVersion;

    // -- the effect step's tables (TakeEffectStepInputs reads them under the lock) --
    // Canvas row per key-grid row and canvas column per key-grid column.
    int m_spectrumRowY[8] = {};
    int m_spectrumColumnX[32] = {};
    // The effect buffers, sized once: the canvas copy and the key colours
    // being taken (the colour maker's), and the key items (the worker's).
    std::vector<COLORREF> m_effectCanvas;
    std::vector<KeyColour> m_effectMaking;
    std::vector<KeyColour> m_effectItems;
    // The colour maker and what it shares with the worker, under the effect
    // inputs lock (a leaf): the inputs posted last, the inputs of the last
    // computation finished (run false: none since the stream began) and its
    // key colours (the snapshot, swapped in by the maker and copied by the
    // worker under the lock).
    EffectColourMaker m_effectMaker{*this};
    CCriticalLock m_effectInputsLock;
    EffectStepInputs m_effectPosted;
    EffectStepInputs m_effectMade;
    std::vector<KeyColour> m_effectSnapshot;
    std::atomic<EffectColourObserverFn> m_effectColourObserver{nullptr};
    std::atomic<void*> m_effectColourObserverContext{nullptr};
    // The audio capture's consumers: the visualiser, the effect panel (59,
    // from task 1 on) and the matrix-screen preview (277, while the keyboard
    // reports a matrix screen).
    Visualizer m_visualizer;
    EffectAudioConsumer m_effectAudio;
    MatrixAudioConsumer m_matrixAudio;

    // ==== The configuration (config.xml, read at start-up) ====
    // The file LoadDeviceConfig reads: empty for config.xml beside the
    // executable (tests name another one before the window starts).
    std::wstring m_configFile;
    std::vector<DeviceEntry> m_keyboards;
    std::vector<DeviceEntry> m_deviceModes;
    int m_featureFlags = 0x7F;
    int m_wirelessFeatureFlags = 0x7F;
    std::wstring m_websiteUrl, m_feedbackUrl, m_faqsUrl, m_storeUrl;
    std::wstring m_upgradeUrl;
    std::wstring m_softwareVersion;
    std::wstring m_firmwareToolUrl;

    // ==== UI thread only ====
    // -- the frame --
    bool m_pagesBuilt = false;
    std::vector<PictureShownLater> m_picturesLater;
    WEXA::ProfileList* m_profileItemLater = nullptr;
    std::atomic<bool> m_pageBackgroundRead{false};
    Gdiplus::ARGB m_textColor = 0xFF333333;
    COLORREF m_keyColor = 0x00604E3A;
    bool m_hasLcdPage = true;
    int m_selectedCardIndex = 0;
    bool m_timerPeriodRaised = false;
    // A message about a change the database refused is open.
    bool m_storeFailureShown = false;
    // The question or the download of an update is open.
    bool m_updateOffered = false;
    // -- the tray icon --
    NOTIFYICONDATAW m_trayIcon;
    bool m_trayAdded = false;
    HICON m_trayIconHandle = nullptr;
    // -- the key test (the page switch and WM_INPUT) --
    std::unique_ptr<char> m_keyTestInput;  // present while the key test receives raw input
    std::set<int> m_keyTestPressed;
    // -- the custom-key page --
    int m_keyFuncCategory = 0;
    CRect m_keyGridRect, m_keyGridMacroRect;
    int m_capturedVirtualKey = 0;
    CString m_capturedKeyName;
    // 1 macro recording, 2 the key-combination field, 3 the record editor's key capture
    int m_hookPurpose = 0;
    std::unique_ptr<InputHookManager> m_hookManager;
    // What the page objects ask of the window (KeyboardDlgPages.cpp), and the pages.
    class PagesHost;
    std::unique_ptr<PagesHost> m_pagesHost;
    std::unique_ptr<PerformancePage> m_performancePage;
    std::unique_ptr<SettingsPage> m_settingsPage;
    std::unique_ptr<ProfilesPage> m_profilesPage;
    std::unique_ptr<DevicePage> m_devicePage;
    std::unique_ptr<LightingPage> m_lightingPage;
    std::unique_ptr<MatrixPage> m_matrixPage;
    HWND m_keyComboImeWindow = nullptr;
    HIMC m_keyComboImeContext = nullptr;
    bool m_keyComboImeTaken = false;
    // -- the macro page's recording --
    bool m_macroRecording = false;
    InputHookManager* m_macroHooks = nullptr;
    int m_macroDelayMode = 0;
    DWORD m_macroPauseMemory = 0;
    int m_macroRecordRoom = 0;
    // The running recording as the worker may need it: the settings file its
    // macro is stored in, the macro (0: none runs) and its events so far,
    // kept by the window's thread under the lock. A model change stores them
    // in that file before another file replaces it (KeepRecordingInItsFile).
    std::mutex m_recordingLock;
    std::string m_macroRecordingFile;
    int m_recordingMacro = 0;
    std::vector<MacroRecordData> m_recordingEvents;
    std::set<int> m_macroHeldKeys;
    int m_macroCapturedKey = 0;
    CString m_macroCapturedName;
    // Where the insert menu's entries go in the event list, and the event the
    // open event menu belongs to (-1: none).
    int m_macroInsertAt = -1;
    int m_macroMenuRecord = -1;
    // -- the LCD page --
    int m_lcdDirty = 0;  // the current layer has edits not saved
    int m_lcdSlotLimits[5] = {256, 256, 256, 256, 256};
    int m_lcdSlotCount = 1;
    int m_lcdCurrentLimit = 0;
    int m_lcdCurrentLedId = 0;
    int m_lcdCurrentFrame = 0;
    int m_lcdColorButton = 404;
    std::wstring m_lcdFilePath;

    // ==== What tests replace (each set through its Set... method) ====
    MessageBoxFn m_messageBox = nullptr;
    void* m_messageBoxContext = nullptr;
    OpenFileFn m_openFile = nullptr;
    void* m_openFileContext = nullptr;
    EndProcessFn m_endProcess = nullptr;
    void* m_endProcessContext = nullptr;
    TaskObserverFn m_taskObserver = nullptr;
    void* m_taskObserverContext = nullptr;
    PauseFn m_pause = nullptr;
    void* m_pauseContext = nullptr;
    TickFn m_macroTick = nullptr;
    void* m_macroTickContext = nullptr;
    PictureChooserFn m_pictureChooser = nullptr;
    void* m_pictureChooserContext = nullptr;
    FileChooserFn m_fileChooser = nullptr;
    void* m_fileChooserContext = nullptr;
    LcdFileChooserFn m_lcdFileChooser = nullptr;
    void* m_lcdFileChooserContext = nullptr;
};

// Executable folder + "skins\" + the library's theme folder.
std::wstring GetSkinPath();
// The registry value "DeviceType" under the software's key (0 when missing).
int ReadDeviceTypeSetting();
void WriteDeviceTypeSetting(int value);
// A version text the update server may name: dotted decimal numbers, at most
// ten characters ("1.0.3.0").
bool IsVersionText(const std::wstring& text);
// Whether the file describes itself as a picture within the program's caps
// (WEXA::InspectPictureFile, nothing decoded): what a stored background may
// be read from. One that then does not decode gives the default picture.
bool IsReadablePicture(const wchar_t* path);
