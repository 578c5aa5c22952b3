#pragma once
// PageHost: what a page object asks of the main window, and all it may ask.
// A page owns its controls' ids, its texts and the data of the tasks it
// queues; the window keeps the frame, the kept controls, the worker and its
// task queue, the profile database and the language. A page includes this
// header and no other of the window's.
#include <windows.h>

#include <string>
#include <vector>

#include "CString.h"
#include "WexaGdiplus.h"
#include "dialogs/MessageBoxKind.h"
#include "mainwnd/TaskQueue.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace WEXA {
class KeyboardCtrl;
class MControl;
class MObject;
}  // namespace WEXA
class DeviceDataDB;
enum class StoreFailure;
struct KeyFunctionItem;
class InputHookManager;
struct MacroRecordData;
struct DeviceInfo;

class PageHost
{
public:
    // The control kept under the id, or null.
    virtual WEXA::MControl* Control(UINT id) const = 0;
    // Keeps a control the page made (null is ignored); returns it.
    virtual WEXA::MControl* KeepControl(WEXA::MControl* control) = 0;
    // A control (not an area) made on the panel by class name, kept under its id.
    virtual WEXA::MControl* MakeControl(WEXA::MControl* panel, const wchar_t* className, UINT id,
                                        const wchar_t* title = L"") = 0;
    // A language text of the window's section, in the window's language.
    virtual CString Text(int textId) const = 0;
    // The colour of the pages' list and field texts (the theme's).
    virtual Gdiplus::ARGB ThemeTextColour() const = 0;
    // The profile the pages show.
    virtual int CurrentProfile() const = 0;
    virtual DeviceDataDB& Database() const = 0;
    // Stores a configuration value of the current profile, kept until the
    // keyboard confirms the write the task makes; false when it could not be
    // stored (the page tells it: pages::Kept).
    virtual bool StoreConfig(TaskCode write, const wchar_t* key, const wchar_t* value) = 0;
    // Appends a task to the worker's queue.
    virtual void QueueTask(Task task) = 0;

    // The program's web pages config.xml names (empty: not named).
    enum class Link { Website, Feedback, Faqs };
    virtual std::wstring LinkUrl(Link link) const = 0;
    // The program's version as the device table names it.
    virtual std::wstring SoftwareVersion() const = 0;
    // The owner asked for a version check: its answer is told in a box.
    virtual void CheckVersionAsked() = 0;
    // What the last version check found: 0 none yet, 1 a newer version (then
    // `NewerVersion` names it), 2 up to date, 3 the server could not be
    // reached, 4 the server's certificate is not trusted.
    virtual int VersionCheckResult() const = 0;
    virtual std::wstring NewerVersion() const = 0;

    // The main window (the owner of the pages' dialogs and menus).
    virtual HWND Window() const = 0;
    // What a page's menu reports its entries to.
    virtual WEXA::MObject* MenuOwner() = 0;
    // The keyboard picture beside the pages (null before the frame is made).
    virtual WEXA::KeyboardCtrl* KeyboardPicture() const = 0;
    // Makes the profile current for every page (stored by the caller).
    virtual void SetCurrentProfile(int profile) = 0;
    // Tells the owner once why the database refused a change (`failure`, the
    // cause it noted): a file another program holds is let go of, or taken up
    // again when it is free (its profiles read again). Pages call it only
    // through pages::Refused (pages/Refusal.h), which puts the page's controls
    // back with it.
    virtual void TellStoreFailure(StoreFailure failure) = 0;
    // The model's file, let go of while another program held it, is opened
    // again when it is free (its profiles read again, the owner told once);
    // true when it was, and the page may read it again.
    virtual bool TakeUpHeldFile() = 0;
    // The keyboard of that file holds the profile in full while its file
    // marks another active (a window could not put the mark back): that
    // file's next load takes the profile the keyboard holds, instead of
    // reading the keyboard into the one marked.
    virtual void KeyboardHoldsProfile(const std::string& file, int profile) = 0;
    // A message box over the main window; how it was closed.
    virtual int AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) = 0;
    // A message box over the main window, which is dimmed meanwhile.
    virtual void ShowDimmedMessage(const wchar_t* message, const wchar_t* title) = 0;
    // The file dialog of a file to save (the owner asked before an existing
    // one is replaced) or to open, with its filter ("name\0pattern\0") and
    // the extension a typed name without one gets; false when none was chosen.
    virtual bool ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension,
                            std::wstring& path) = 0;
    // Whether the load the page acts for (the one shown when the owner's input
    // came, or none) is still what the pages show: false once the keyboard
    // changed, went or came back meanwhile (a question answered after it acts
    // on nothing).
    virtual bool ActStillShown() const = 0;
    // The load the page acts for now: the one shown when the owner's input
    // came, or the worker's task's (a load of the page); 0 for none.
    virtual unsigned ActingLoad() const = 0;
    // Whether the keyboard of the load is still the one picked, no other
    // picked since (KeyboardScope::SameKeyboardSince).
    virtual bool SameKeyboardSince(unsigned load) const = 0;
    // Queues the task and waits in the wait dialog until the worker has run it.
    virtual void RunTaskWaiting(Task task) = 0;

    // ---- the custom-keys page ----
    // The functions a key may get (the model's list: keys, media, special,
    // mouse), read once with the device table.
    virtual const std::vector<KeyFunctionItem>& KeyFunctions() const = 0;
    // The key selected on the keyboard picture (0 and below: none) and the Fn
    // layer shown (0 to 3); the worker reads both.
    virtual int SelectedKey() const = 0;
    virtual void SetSelectedKey(int key) = 0;
    virtual int FnLayer() const = 0;
    virtual void SetFnLayer(int layer) = 0;
    // The page shown (the main tab's item: ids::main::kHomeTabItem and on).
    virtual int CurrentPage() const = 0;
    // The keyboard picture shows the row's function on its key.
    virtual void ShowKeyFunction(const KeyMacroData& row) = 0;
    // Appends the task unless one with its code is waiting already.
    virtual void QueueTaskUnlessQueued(TaskCode code) = 0;
    // The selected key's default function (no key selected: the whole Fn
    // layer's) stored, shown and queued for the keyboard; 0 when refused.
    virtual LONG RestoreDefaultKeys() = 0;
    // A message box over the main window, which is dimmed meanwhile; how it
    // was closed.
    virtual int AskDimmed(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) = 0;
    // The hook purpose of the key-combination field (HookPurpose below).
    static const int kHookKeyCombination = 2;

    // ---- asked by the effect and music pages ----
    // A page changed what the audio capture serves (the effect mode, the
    // matrix preview's animation): the capture runs only while a music mode
    // on a connected keyboard uses it.
    virtual void AudioUseChanged() = 0;
    // The gain of the wave the capture hands the visualiser (its amplitude).
    virtual void SetWaveGain(int gain) = 0;
    // The effect page's picture dialog; false when none was chosen (tests
    // replace it).
    virtual bool ChoosePicture(std::wstring& path) = 0;

    // ---- asked by the LCD page ----
    // The chosen model's name, which names its LCD folders (empty: none).
    virtual std::wstring ModelName() const = 0;
    // Whether tasks wait in the worker's queue (a GIF job is asked of an
    // empty queue only).
    virtual bool TasksQueued() const = 0;
    // The LCD page's file dialogs: kind 0 pictures to add (several), 1 a GIF
    // to open, 2 a GIF to save; false when none was chosen. Tests replace them.
    virtual bool ChooseLcdFiles(int kind, std::vector<std::wstring>& paths) = 0;

    // ---- the macros page ----
    // Stores a macro's events, a new macro (its id; 0 when not stored) or a
    // macro's removal, each kept until the keyboard confirms the next macro
    // table write; false when not stored (the page tells it: pages::Kept).
    // StoreMacroEvents may be called on the worker too.
    virtual bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events) = 0;
    // As StoreMacroEvents, into `file` only, looked at and stored as one step
    // of the database (the worker may close the file for another model's
    // meanwhile): Stored, Failed (the page tells it) or OtherFile (another
    // file, or none, is open: nothing stored, nothing said).
    enum class FileStore { Stored, Failed, OtherFile };
    virtual FileStore StoreMacroEventsInFile(const std::string& file, int macroId,
                                             const std::vector<MacroRecordData>& events) = 0;
    virtual int StoreNewMacro(const wchar_t* name) = 0;
    virtual bool StoreDeletedMacro(int macroId) = 0;
    // The keys bound to the macro get their defaults back, and the macro
    // table and all keys are queued for the keyboard; false (nothing done)
    // when no key was bound to it.
    virtual bool ResetKeysOfMacro(int macroId) = 0;
    // Queues the macro table and then every key of all four Fn layers (the
    // keys name macros by position).
    virtual void SendMacrosWithAllKeys() = 0;
    // Stored events the keyboard of that file has not got: its next connect
    // sends the table.
    virtual void MacrosLeftUnsent(const std::string& file) = 0;
    // The bytes the keyboard holds for macros.
    virtual int MacroStorage() const = 0;
    // A new input hook manager, installed, whose keyboard (and, with `mouse`,
    // mouse) events come back to the page as the window's hook messages;
    // the caller destroys it (InputHookManager::Destroy).
    virtual InputHookManager* InstallInputHooks(bool mouse) = 0;
    // What the hooks serve (shared with the custom-key page's combination
    // field): 0 none, 1 macro recording, 2 the key-combination field, 3 the
    // record editor's key capture.
    virtual int HookPurpose() const = 0;
    virtual void SetHookPurpose(int purpose) = 0;
    // The key test stops taking raw input.
    virtual void StopKeyTestInput() = 0;
    // The main tab (the page switch) takes clicks or not.
    virtual void EnablePageSwitch(bool enable) = 0;
    // The clock of recorded pauses in milliseconds (tests replace it).
    virtual DWORD MacroClock() = 0;

    // ---- asked by the lighting and matrix-screen pages ----
    // The chosen model's device type, and what its keyboard reported of itself
    // (zones, brightness and speed limits, matrix screen).
    virtual int DeviceType() const = 0;
    virtual const DeviceInfo& Device() const = 0;
    // Store a light row or a zone's active mode (type 16: the matrix screen's)
    // or a user mode's key colours in the current profile, kept until the
    // keyboard confirms the write that sends them; false when the database
    // refused (the page tells it: pages::Kept).
    virtual bool StoreLight(int type, int mode, const LightData& row) = 0;
    virtual bool StoreActiveLightMode(int type, int mode) = 0;
    virtual bool StoreUserKeyColours(int userMode,
                                     const std::vector<UserLightRgbData>& colours) = 0;
    // Appends the task, or when one of its code for the same target waits,
    // gives that one this task's data (TaskQueue::AppendOrRefresh).
    virtual void QueueTaskOnce(Task task) = 0;
    // Whether the keyboard picture mirrors the keys' live colours (the worker
    // reads them while it does); the lighting page's switch sets it.
    virtual bool LiveKeyColours() const = 0;
    virtual void SetLiveKeyColours(bool on) = 0;

protected:
    ~PageHost() = default;
};
