#pragma once
// KeyboardDlg: the main window of Kestrova: the frame, the main tabs, the
// device list, the system-audio capture, the periodic worker that talks to the
// keyboard and the routing of control events to the pages. Each page is an
// object of its own in app/pages/ (LightingPage, EffectsPage with EffectStream,
// MusicPage, MatrixPage, LcdPage, MacrosPage, CustomKeysPage, ProfilesPage,
// PerformancePage, SettingsPage, DevicePage) that reaches the window through
// PageHost; the handlers named on this class call into them from the
// KeyboardDlg<Page>Entries.cpp files.
//
// The class's definition is split by concern, in app/mainwnd/:
//   KeyboardDlgLifetime.cpp   construction (the pages and their host made),
//                             destruction, the list of pages
//   KeyboardDlg.cpp           StopWorker, Shutdown, EndProcess, the key test
//                             stopped, the audio capture's use
//   KeyboardDlgPagesHost.cpp  PagesHost (the window's PageHost), which calls
//                             no file of the window that calls a page
//   KeyboardDlgLoad.cpp       the load a thread acts for, the tasks' stamps,
//                             RuleWindow (what the rule asks of the window)
//   KeyboardDlgKeys.cpp       the keys' functions on the picture, key writes
//                             queued, the default keys restored
//   KeyboardDlgStartup.cpp    ShowMainWindow, OnInitDialog, InitMainWindow,
//                             task 1
//   KeyboardDlgWorker.cpp     Run, the task table, idle work, tasks 2 to 5
//   KeyboardDlgDispatch.cpp   OnMessage routing and the frame handlers
//   KeyboardDlgFrame.cpp      InitUI, the frame, the main tab, UISize
//   KeyboardDlgWidgets.cpp    the keyboard picture, the frame's dialogs
//   KeyboardDlgMessages.cpp   window messages, tray, exit, skin menu
//   KeyboardDlgLanguage.cpp   ApplyLanguage, language texts and registry settings
//   KeyboardDlgPages.cpp      the pages' tab and combo texts after a language change
//   KeyboardDlgDevices.cpp    device list, scan and connect steps
//   KeyboardDlgDevice.cpp     the worker's device routines (forwards to device/)
//   KeyboardDlgPendingWrites.cpp settings stored ahead of a keyboard write
//   KeyboardDlgSelect.cpp     model selection: database, layout file, key maps
//   KeyboardDlgScope.cpp      which keyboard the pages are for, as the window
//                             asks the rule (KeyboardRule.h, KeyboardScope.h,
//                             ModelPages.h): a change of keyboard, the gate of
//                             the owner's input, the main tab's items shown
//   KeyboardDlgUpdate.cpp     the software update's entry points (UpdateFlow),
//                             the message box and the shell (WindowHooks)
//   KeyboardDlgProfiles.cpp   profile load and apply (tasks 4 to 6)
//   KeyboardDlgReset.cpp      factory reset (the device page's button, task 21)
// and the objects that hold the window's own state: WindowHooks (the calls
// tests replace), UpdateFlow (the software update), ProgramConfig
// (config.xml), TrayIcon.
//
// Threads. The UI thread runs every handler. The worker (CThreadBasic part)
// runs Run every 16 ms: one queued task or the idle work. The effect colour
// maker (the effect page's EffectStream) computes the effect stream's colours
// for the worker, and takes no device-state lock. What they share:
//   - the tasks, with the data each was made with (TaskQueue.h): a key
//     write's keys and the row put back on a failure, an LCD send's layer and
//     slot, a pick's model. The worker never reads what the owner chose from
//     a field the window may change meanwhile;
//   - single values, each a std::atomic member (page, profile, layer,
//     selected key, light mode, device flags...);
//   - the device state (database, key maps, widget records, the device
//     members), under the device-state lock: the worker holds it for each
//     task and each idle step (but not while it copies the effect
//     colours' snapshot: see pages/EffectStream.h), so for as long as the
//     keyboard takes to answer. The UI thread takes it only while the pages
//     are built (the stored model selected before task 1 is queued) and
//     once the worker has stopped;
//   - the default key tables and maps as last read (BoardState::KeyDefaults), a copy
//     under a leaf lock.
// The UI thread never waits for the keyboard: no lock it takes is held
// across a report exchange; what a press needs from the worker it asks by
// a task and shows when the answer comes. A model pick shows the model's
// pages at once and hands the model to the worker as the data of task 4
// (TakeUpPick), which replaces the device state after the task in hand,
// however slowly the keyboard answers; a factory reset hands its model to
// task 21, which renews the database before it resets the keyboard, while
// the window waits in its wait dialog. Restoring default keys (a key, a
// layer, the keys of a deleted macro) stores the rows from BoardState::KeyDefaults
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
//   device-state lock  BoardState's; before any engine or control lock (a
//                      task holding it calls controls)
//   wait-dialog slot   leaf (m_waitDlg's lock, then the dialog's close latch)
//   dialog lock        UpdateFlow's, guards its progress dialog; the progress
//                      handler repaints the update dialog's controls under it
//                      (before their locks), the worker only posts under it
//   task queue lock    leaf (TaskQueue)
//   effect inputs lock leaf (EffectStream's: what the worker and the effect
//                      colour maker share, with the key-colour snapshot; only
//                      a swap or a copy runs while it is held)
//   stored names lock  leaf (ProfilesPage's: the listed profiles' stored names;
//                      only a swap, a copy or one entry's change under it)
//   keyboard memory    leaf (WriteConfirmation's, in KeyboardSync: what each keyboard holds
//   lock               against its file; only records are read or changed
//                      under it, never a file). A record's store in its file
//                      holds the database's lock (KeyboardRecordFile) and
//                      takes this one under it only to copy or note a record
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
#include "mainwnd/BoardState.h"
#include "mainwnd/DeviceEntry.h"
#include "mainwnd/KeyboardDef.h"
#include "mainwnd/KeyboardRule.h"
#include "mainwnd/KeyboardScope.h"
#include "mainwnd/KeyboardWindows.h"
#include "mainwnd/ModelPages.h"
#include "mainwnd/PendingWrites.h"
#include "mainwnd/ProgramConfig.h"
#include "mainwnd/TaskQueue.h"
#include "mainwnd/UpdateFlow.h"
#include "mainwnd/KeyboardSync.h"
#include "mainwnd/TrayIcon.h"
#include "mainwnd/WindowHooks.h"
#include "mainwnd/WindowMessages.h"
#include "device/ColourTransfer.h"
#include "device/DeviceInfo.h"
#include "device/KeyFuncCatalogue.h"
#include "device/KeyTables.h"
#include "services/LanguageText.h"
#include "services/ThreadBasic.h"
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
#include "services/db/DeviceDataDB.h"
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
class CustomKeysPage;
class MacrosPage;
class LightingPage;
class MatrixPage;
class InputHookManager;
class EffectsPage;
class MusicPage;
struct EffectStepInputs;
class LcdPage;
class PageHost;

namespace WEXA {
class CDeviceList;
class ProfileList;
}  // namespace WEXA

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
    // What the pages ask of the window, as read-only questions (the profile,
    // page, Fn layer and key shown, the version check's answer...).
    const PageHost& Host() const;

    // ---- worker ----
    // A task belongs to a load (KeyboardScope), unless it names one already:
    // the one the calling thread acts for (ActingLoad); the keyboard-wide
    // tasks (start, device changes, a pick, version checks) to the current
    // one. It names that load's keyboard too. The worker drops a write whose
    // load is not the current one any more.
    void AppendTask(int code) { AppendTask(Task{code, {}}); }
    void AppendTask(Task task) { m_taskQueue.Append(Stamped(std::move(task))); }
    Task Stamped(Task task) const;
    // The load the calling thread acts for: the one a KeyboardRule::Act
    // (or the worker's task in hand) names; on the window's thread without one, the
    // load shown now (0 when none is).
    unsigned ActingLoad() const;
    // Whether the owner picked a keyboard after the load the thread acts for
    // began (the worker's task or step read the device list before it).
    bool OwnerPickedMeanwhile() const;
    // The setting that names the picked keyboard (the one a scan and the
    // next start read) written with the model, unless the owner picked a
    // keyboard since the load the thread acts for began: checked and written
    // as one step, so that a model read before the pick never overwrites it.
    void KeepPickSetting(int deviceType);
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
    UpdateProcessDlg* UpdateDialog() const;
    // The software update: its transfers, the installer's cap and the
    // publisher an installer must be signed by (tests set their bounds
    // before a task runs).
    UpdateFlow& Update() { return *m_update; }
    CCriticalLock& DeviceStateLock() { return m_board.lock; }
    // The calls tests replace: message boxes, the shell, the file dialogs, the
    // end of the process, the worker's pauses and the recording's clock, and
    // the observer of the worker's tasks.
    WindowHooks& Hooks() { return m_hooks; }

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
    // A page asked for from another thread (or again, after a cancelled
    // switch): the position, the load it is for and the page-request serial
    // when it was made. Posted as a new object the window deletes.
    struct PageRequest
    {
        int position;
        unsigned load;
        long serial;
    };
    void PostPageRequest(int position, unsigned load);
    LONG OnMainTabRequest(LONG_PTR request);
    // Leaves the settings page as its Back button does, when it is shown and
    // was not opened after the request (`serial`: the page-request serial
    // when it was made).
    LONG OnCloseSettingsRequest(LONG_PTR serial);
    void OnKeyTestInput(HRAWINPUT input);

    // ---- window messages, tray, exit ----
    LONG OnCloseButton();
    LONG OnTrayNotify(UINT mouseMessage);
    LONG OnExitRequest(LONG_PTR code);
    LONG OnSkinMenuCommand(LONG_PTR command);
    LONG OnPowerBroadcast(UINT_PTR event);
    LONG OnDeviceNotify(LONG_PTR online);
    // The windows opened for a keyboard's page (KeyboardWindows.h) closed as
    // Cancel: with keepNotices those of a load that is no longer the current
    // one, the message boxes that only tell something staying until the owner
    // answers them; without, all of them (the program ends).
    void CloseSecondaryWindows(bool keepNotices = false);
    // The load a window opened now acts for: the current one while a
    // keyboard's page is in front, 0 (no keyboard's) on the home and the
    // settings pages.
    unsigned LoadInFront() const;
    // Hands a download percentage to the open update dialog.
    void ForwardDownloadProgress(int percent);
    // Deletes the tray icon when it was added; the delete's result, 1 when none.
    BOOL RemoveTrayIcon();
    bool TrayIconAdded() const { return m_trayIcon.Added(); }
    // Joins the worker and ends the process (ExitProcess); tests replace the
    // ending and stop the program instead.
    void EndProcess();

    // ---- language, registry ----
    void ApplyLanguage();
    // Item texts of the pages' tabs and combo boxes and the LCD page's titles
    // (after a language change).
    void ApplyLanguageToPageItems();
    // A text of the language file of the current language.
    CString LangText(int id, const wchar_t* section = L"KB.DIALOG") const
    {
        return GetLanguageText(id, section);
    }
    int RegInt(const wchar_t* name) const;
    std::wstring RegString(const wchar_t* name) const;
    void RegWriteString(const wchar_t* name, const std::wstring& text) const;

    // ---- devices ----
    void BuildKeyFunctionList();
    void LoadDeviceConfig();
    // The file LoadDeviceConfig reads: empty (the default) for config.xml
    // beside the executable; tests name another one before the window starts.
    void SetConfigFile(const std::wstring& path) { m_config.file = path; }
    void ScanDevices(int = 0, int = 0);
    void ConnectSelectedDevice();
    void UpdateUSBDevice(const DEV_BROADCAST_DEVICEINTERFACE_W* record, UINT_PTR event);
    void PollDeviceNotify(int = 0);
    void SelectDevice(int deviceType);
    // The layout file's picture, keys and maps (under the device-state lock).
    void ApplyLayout(const KeyboardLayout& layout);
    void AddLightBarItems();
    // The main tab's items of a device type: those of its pages (ModelPages).
    void ShowModelTabs(int deviceType);
    // The pages a device type shows, by the connection known now.
    ModelPages PagesOf(int deviceType) const;

    // ---- which keyboard the pages are for (KeyboardRule) ----
    // The window moved to the keyboard of the model, or the one picked went
    // or came back (any thread): a new load, and every page forgets the
    // choices it held, at once on the window's thread, else as soon as the
    // window's thread takes the message the change posts. The worker acting
    // for a load that is not the current one any more (the owner picked a
    // keyboard meanwhile) changes nothing: false. `keep` runs with the
    // change when it is made (KeyboardRule::Change).
    bool ChangeKeyboard(int model, const KeyboardScope::Keep& keep = {});
    LONG OnKeyboardChanged(UINT_PTR load);
    // The keys picked on the keyboard picture, and the key the custom-keys
    // page acts on, cleared together: the page acts only on a key it shows.
    void ClearPickedKeys();
    // The owner's input on control `id`, run only when the rule lets it act
    // (KeyboardRule::ForPickedKeyboard); 0 when dropped.
    LONG ForPickedKeyboard(UINT id, const std::function<LONG()>& act);
    // The model's name of a device type (config.xml), empty for none.
    std::wstring ModelNameOf(int deviceType) const;
    void RegisterHidNotification();
    // The frame for a connected keyboard or for none.
    void ShowKeyboardView(bool connected);
    void LoadProfiles();

    // ---- device routines run by tasks ----
    // False when the keyboard did not confirm all of it.
    bool ApplyProfileToDevice();
    // What the keyboard whose file that is holds against it (see WriteConfirmation).
    void SetKeyboardHeld(const std::string& file, WriteConfirmation::Held held);
    // The keyboard of that file holds the profile in full, whatever its file
    // marks active (PageHost::KeyboardHoldsProfile).
    void KeyboardHoldsProfile(const std::string& file, int profile);
    // The path of the file of the model of that device type, as the
    // database names an open one; empty for a type without a model.
    std::string FileOf(int deviceType) const;
    void LoadKeyAssignments(int profile);
    // The current layer's functions shown again on the picture's keys, named
    // in the language the window shows now; the selection stays.
    void RenameKeyAssignments();
    // The writers return true only when the keyboard confirmed the write.
    bool SetKeyMacroData(const KeyWriteData& write);
    bool UploadMacros();
    // Each sends what the file stores when it runs for what its task names
    // (the zone's mode and row, the matrix screen's).
    bool SendLightMode(const LightModeData& write);
    bool SendMatrixMode(const MatrixModeData& write);
    void ReadMatrixColors();
    // The current profile's six performance values as its file stores them
    // when the task runs (the task carries none): a change put back after an
    // unconfirmed write is never sent by a write queued behind it.
    bool SendPerformanceSettings();
    // A picture the keyboard did not take is read back into the preview.
    bool WriteMatrixColors(const MatrixColoursData& picture);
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
    // The update's worker steps (UpdateFlow).
    void CheckSoftwareVersion();
    void DownloadSoftwareUpdate(const std::wstring& version);
    void DownloadFirmwareTool();
    void ReadLiveKeyColors();
    // The effect stream's frame (the effect page's EffectStream computed it
    // for these inputs): sent when the keyboard, its keys and the stream are
    // still those of the inputs (worker, under the device-state lock).
    void SendEffectColours(const EffectStepInputs& inputs);
    // The load's read steps (inside its AA 10 ... AA 11). A file the load
    // made (`newFile`, or one whose first read is owed) also takes the values
    // each zone's active mode runs with; `lightValuesRead` tells whether they
    // are stored.
    bool ReadDeviceInfo(bool newFile = false, bool* lightValuesRead = nullptr);
    bool ReadDefaultKeyTables();
    bool ReadLedMap();
    bool ReadKeyFunctions();
    // Task 8 for these keys; `before` is the key's row before the change that
    // is written, put back when the keyboard does not confirm the write.
    void QueueKeyWrite(const KeyTarget& target, const KeyMacroData* before = nullptr);
    // Tells the user (once until the message is closed) that the keyboard did
    // not confirm a change; any thread.
    void ReportUnconfirmedWrite();
    // The pages of the writers whose rows were put back show the database again
    // (UI thread).
    void ShowTakenBackSettings();
    // ---- stores of the pages ahead of a keyboard write (UI thread) ----
    // Each keeps the row as it was until the write is confirmed; true when
    // stored. A refusal is the page's to tell (pages::Refused): nothing is
    // said here.
    bool StoreLight(int type, int mode, const LightData& row);
    bool StoreActiveLightMode(int type, int mode);
    bool StoreConfigValue(PendingWriter writer, const wchar_t* key, const wchar_t* value);
    bool StoreUserKeyColors(int userMode, const std::vector<UserLightRgbData>& colours);
    // With `file`, only while that file is open (else `otherFile` is set and
    // nothing is said).
    bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events,
                          const std::string* file = nullptr, bool* otherFile = nullptr);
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
    // As ReportStoreFailure, for the cause given.
    void TellStoreFailure(StoreFailure failure);
    LONG OnStoreFailed(int failure);
    // On the window's thread: the model's file, let go of while another
    // program held it, is opened again when it is free; its profiles are then
    // read again and the owner told once. True when it was taken up.
    bool TakeUpHeldFile();
    // `stored`, reporting the failure when it is false.
    bool Reported(bool stored)
    {
        if (!stored) ReportStoreFailure();
        return stored;
    }
    void SendEffectFrame(int deviceType, const std::vector<KeyColour>& items);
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
    LONG OnEffectPresetSelect();  // 274: preset of the effect preview
    // The frame's keyboard widgets (keyboard picture 58, key test 57).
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
    int AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind);
    // Opens a file with the shell (ShellExecuteW "open"; tests replace it); the
    // shell's result, above 32 on success.
    INT_PTR OpenFile(const std::wstring& path);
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
    bool ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension, std::wstring& path);
    // The background picture's open dialog (the file chooser when one is set).
    bool ChooseBackgroundFile(bool home, std::wstring& path);
    // ---- custom-key page ----
    LONG ShowSelectedKeyFunction(UINT code, UINT_PTR wparam, LONG_PTR lparam);

    // ---- performance page ----
    void LoadPerformanceSettings();

    // ---- lighting page ----
    LONG OnLightKeyClick(UINT code);
    // Inserts the default light rows of the current profile when it has none;
    // the count and the inserts form one transaction under the database lock.
    void SeedDefaultLightModes();
    // The keyboard picture lit as the keys will be (LightingPage).
    void ShowLightingOnPicture();
    // ---- macro page entries (KeyboardDlgMacroEntries.cpp; the page is MacrosPage) ----
    void LoadMacroPage();
    void ShowMacro(int macroId);
    // Stores the keys bound to the macro with their defaults, shows them and
    // queues the macro table and all keys; 0 when no key was bound to it.
    LONG ResetKeysBoundToMacro(int macroId);
    LONG SaveMacroDelaySettings();
    void ShowRecordEditor(BOOL show);
    void EnableMacroControls(BOOL enable);
    // The keyboard went away (any thread): a running recording ends on the
    // window's thread with what it recorded kept, and the owner is told.
    void KeyboardWentAway();
    LONG OnKeyboardAway();
    // Before the settings file is closed for another one (any thread): a
    // running recording's events so far are stored in its macro's file.
    void KeepRecordingInItsFile();
    // The keyboard of that file lacks macros its file stores: its next load
    // uploads them (nothing for an empty path).
    void MacrosLeftUnsent(const std::string& file);

    // ---- LCD page (an object of its own, pages/LcdPage.h) ----
    void LoadLcdPage();
    void ApplyLcdRgbFields();
    void ApplyLcdDrawColor(COLORREF color);
    // Offers to save the current layer's unsaved edits. True when the caller
    // may go on (nothing to save, or saved); false when the owner cancelled or
    // the save failed: nothing changes and the edits stay.
    bool PromptSaveLcdFrames();
    void EnableLcdTools(bool enabled);
    void EnableLcdPageControls(bool enabled);
    void LayoutLcdPage(CRect client);
    // The file dialogs of the LCD page: kind 0 pictures (several), 1 a GIF to
    // open, 2 a GIF to save. Tests replace them.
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

    // -- the device state, under its lock (BoardState.h) --
    BoardState m_board;

    // -- the connection (atomics, BoardState.h) --
    Connection m_connection;

    // -- which keyboard the pages and the tasks are for (atomics) --
    KeyboardScope m_scope;
    // The windows opened for a keyboard's page, which go with its load.
    KeyboardWindows m_windows;
    // The rule the window asks (KeyboardRule.h): what it asks of the window,
    // and the rule. The capability read is an atomic; the list of pages is
    // the window's thread's.
    class RuleWindow final : public KeyboardRule::Window
    {
    public:
        explicit RuleWindow(KeyboardDlg& dlg) : m_dlg(dlg) {}
        HWND Handle() const override;
        void ClearPickedKeys() override;
        std::wstring ModelName(int deviceType) const override;
        bool HasLcdPage() const override;

    private:
        KeyboardDlg& m_dlg;
    };
    RuleWindow m_ruleWindow{*this};
    KeyboardRule m_rule{m_scope, m_connection, m_ruleWindow};

    // -- single values (atomics) --
    std::atomic<bool> m_runtimeStarted{false};
    // Non-zero: the worker takes no task (tests that read the queue set it).
    std::atomic<int> m_workerPaused{0};
    // The page and tab shown, and the profile shown.
    std::atomic<int> m_currentPage{0};
    std::atomic<int> m_currentTab{1};
    std::atomic<int> m_currentProfile{1};
    // The custom-key page's Fn layer and the key selected on the picture (0
    // and below: none). The window sets them; the worker reads the layer for a
    // reload and sets both when a profile apply shows layer 0 without a key.
    // A key write never reads them: its task carries its keys.
    std::atomic<int> m_currentFnLayer{0};
    std::atomic<int> m_selectedKey{0};
    // 1 while the lighting page shows the keys' live colours, which the worker reads.
    std::atomic<int> m_liveKeyColors{0};
    // Serial of the main-tab requests posted by other threads; a pick in the
    // device list and every page switch move it on, so that older requests
    // are dropped.
    std::atomic<long> m_tabRequestSerial{0};
    // The settings page is shown: set by the window's thread before the page
    // shows and cleared after it hides, read by the worker's rescan, which asks
    // to leave the page only while it shows.
    std::atomic<bool> m_settingsShown{false};

    // -- the one way from the files to the keyboards (KeyboardSync.h): the
    // pending store, what each keyboard holds against its file, the way back --
    class SyncWindow final : public KeyboardSync::Window
    {
    public:
        explicit SyncWindow(KeyboardDlg& dlg) : m_dlg(dlg) {}
        std::string FileOf(int deviceType) const override { return m_dlg.FileOf(deviceType); }
        bool PostNotKept() override;
        void ShowKeyRows(const std::vector<KeyMacroData>& rows) override;

    private:
        KeyboardDlg& m_dlg;
    };
    SyncWindow m_syncWindow{*this};
    KeyboardSync m_sync{m_taskQueue, m_syncWindow};
    // A message about a change the database refused is open (window's thread).
    bool m_storeFailureShown = false;

    // -- wait dialogs the worker closes after a task (each slot its own lock) --
    WaitDialogSlot<WaitDlg> m_waitDlg;

    // -- software update (its own locks: see UpdateFlow.h) --
    // The download carries the version the owner was asked about in its task.
    std::unique_ptr<UpdateFlow> m_update;

    // The audio capture's consumer of the matrix-screen preview (277, while
    // the keyboard reports a matrix screen).
    MatrixAudioConsumer m_matrixAudio;

    // ==== The configuration (config.xml, read at start-up; UI thread) ====
    ProgramConfig m_config;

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
    TrayIcon m_trayIcon;
    // -- the keyboard hooks of the pages that capture keys (PageHost::HookPurpose) --
    // 1 macro recording, 2 the key-combination field, 3 the record editor's key capture
    int m_hookPurpose = 0;
    // What the page objects ask of the window, and the pages (destroyed in
    // the reverse of this order).
    class PagesHost;
    struct Pages
    {
        std::unique_ptr<PagesHost> host;
        std::unique_ptr<PerformancePage> performance;
        std::unique_ptr<SettingsPage> settings;
        std::unique_ptr<ProfilesPage> profiles;
        std::unique_ptr<DevicePage> device;
        std::unique_ptr<CustomKeysPage> customKeys;
        // The music page before the effect page, which samples its visualiser.
        std::unique_ptr<MusicPage> music;
        std::unique_ptr<EffectsPage> effects;
        std::unique_ptr<LcdPage> lcd;
        std::unique_ptr<MacrosPage> macros;
        std::unique_ptr<LightingPage> lighting;
        std::unique_ptr<MatrixPage> matrix;

        // Every page, the host aside: the list the rule goes through.
        std::vector<WindowPage*> All() const;
    };
    Pages m_pages;

    // ==== What tests replace (Hooks()) ====
    WindowHooks m_hooks;
};

// Executable folder + "skins\" + the library's theme folder.
std::wstring GetSkinPath();
// Whether the file describes itself as a picture within the program's caps
// (WEXA::InspectPictureFile, nothing decoded): what a stored background may
// be read from. One that then does not decode gives the default picture.
bool IsReadablePicture(const wchar_t* path);
