// KeyboardDlg::PagesHost: what the pages ask of the window (KeyboardDlgPagesHost.h).
#include "mainwnd/KeyboardDlgPagesHost.h"

#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/KeyLegend.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/CustomKeysPage.h"
#include "pages/DevicePage.h"
#include "services/db/DeviceDataDB.h"
#include "services/input/InputHookManager.h"

// Answers the pages' requests by reading the window's members or passing the call on to the
// window, its task queue, scope, hooks or update object. The host's one member is the reference to
// the window, so the window must outlive it. Values such as the current profile, selected key and
// Fn layer live in the window: what one page sets, the next page to ask reads. Work for the worker
// is queued and the call returns at once, except in RunTaskWaiting, which holds the caller behind
// a dialog. Stores report their outcome in their return value.
WEXA::MControl* KeyboardDlg::PagesHost::Control(UINT id) const
{
    return m_dlg.Ctl(id);
}

WEXA::MControl* KeyboardDlg::PagesHost::KeepControl(WEXA::MControl* control)
{
    return m_dlg.Keep(control);
}

WEXA::MControl* KeyboardDlg::PagesHost::MakeControl(WEXA::MControl* panel, const wchar_t* className,
                                                    UINT id, const wchar_t* title)
{
    return m_dlg.MakeIn(panel, className, id, title);
}

CString KeyboardDlg::PagesHost::Text(int textId) const
{
    return m_dlg.LangText(textId);
}

Gdiplus::ARGB KeyboardDlg::PagesHost::ThemeTextColour() const
{
    return m_dlg.m_textColor;
}

int KeyboardDlg::PagesHost::CurrentProfile() const
{
    return m_dlg.m_currentProfile;
}

// The instance is dereferenced at once, so the database object must exist before a page asks for
// it.
DeviceDataDB& KeyboardDlg::PagesHost::Database() const
{
    return *DeviceDataDB::Instance();
}

bool KeyboardDlg::PagesHost::StoreConfig(TaskCode write, const wchar_t* key, const wchar_t* value)
{
    PendingWriter writer;
    // The task code is first turned into its writer. A code that has none ends the test there:
    // nothing is stored and the page gets false, the same answer as for a store that failed.
    return PendingWriterOfTask(write, writer) && m_dlg.StoreConfigValue(writer, key, value);
}

void KeyboardDlg::PagesHost::QueueTask(Task task)
{
    m_dlg.AppendTask(std::move(task));
}

std::wstring KeyboardDlg::PagesHost::LinkUrl(Link link) const
{
    switch (link) {
        case Link::Website: return m_dlg.m_config.websiteUrl;
        case Link::Feedback: return m_dlg.m_config.feedbackUrl;
        case Link::Faqs: return m_dlg.m_config.faqsUrl;
    }
    // Reached for a value outside the three cases; the page then gets an empty string.
    return {};
}

std::wstring KeyboardDlg::PagesHost::SoftwareVersion() const
{
    return m_dlg.m_config.softwareVersion;
}

void KeyboardDlg::PagesHost::CheckVersionAsked()
{
    // The answer to this check is said in a box; the check at start-up
    // only updates the texts.
    m_dlg.m_update->AskForCheck();
    // Queued only after the request is noted: the worker may begin at once, and its answer could
    // otherwise be taken for that of the start-up check.
    m_dlg.AppendTask(TASK_CHECK_VERSION);
}

int KeyboardDlg::PagesHost::VersionCheckResult() const
{
    return m_dlg.m_update->CheckResult();
}

std::wstring KeyboardDlg::PagesHost::NewerVersion() const
{
    return m_dlg.m_update->ServerVersion();
}

HWND KeyboardDlg::PagesHost::Window() const
{
    return m_dlg.GetSafeHwnd();
}

INT_PTR KeyboardDlg::PagesHost::OpenFile(const std::wstring& path)
{
    return m_dlg.OpenFile(path);
}

void KeyboardDlg::PagesHost::EndProcess()
{
    m_dlg.EndProcess();
}

void KeyboardDlg::PagesHost::ShowVersionCheck()
{
    // The update's call comes back to a page here: the update asks its host, and the host has the
    // device page show the answer.
    m_dlg.m_pages.device->ShowVersionCheck();
}

bool KeyboardDlg::PagesHost::SettingsShown() const
{
    const WEXA::MControl* settings = m_dlg.Ctl(ids::main::kSettingsPanel);
    // A panel that cannot be found counts as not shown.
    return settings && settings->IsVisible();
}

WEXA::MObject* KeyboardDlg::PagesHost::MenuOwner()
{
    return &m_dlg;
}

WEXA::KeyboardCtrl* KeyboardDlg::PagesHost::KeyboardPicture() const
{
    return m_dlg.CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
}

void KeyboardDlg::PagesHost::SetCurrentProfile(int profile)
{
    // Set before the key page is refreshed below, so that anything the page asks of this host
    // meanwhile is answered for the new profile.
    m_dlg.m_currentProfile = profile;
    // Another profile's keys: no key stays selected, and the key page's
    // tiles show no function of the key selected before.
    m_dlg.ClearPickedKeys();
    m_dlg.m_pages.customKeys->ShowSelectedKey();
}

void KeyboardDlg::PagesHost::TellStoreFailure(StoreFailure failure)
{
    m_dlg.TellStoreFailure(failure);
}

bool KeyboardDlg::PagesHost::TakeUpHeldFile()
{
    return m_dlg.TakeUpHeldFile();
}

void KeyboardDlg::PagesHost::KeyboardHoldsProfile(const std::string& file, int profile)
{
    m_dlg.KeyboardHoldsProfile(file, profile);
}

int KeyboardDlg::PagesHost::AskUser(const wchar_t* message, const wchar_t* title,
                                    MessageBoxKind kind)
{
    return m_dlg.AskUser(message, title, kind);
}

void KeyboardDlg::PagesHost::ShowDimmedMessage(const wchar_t* message, const wchar_t* title)
{
    m_dlg.Show(ids::main::kDimmingOverlay, true);
    // The overlay stays up until the box returns, and is taken down after it.
    ShowMessageBox(m_dlg.GetSafeHwnd(), message, title, MessageBoxKind::Notice);
    m_dlg.Show(ids::main::kDimmingOverlay, false);
}

bool KeyboardDlg::PagesHost::ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension,
                                        std::wstring& path)
{
    return m_dlg.ChooseFile(save, filter, extension, path);
}

bool KeyboardDlg::PagesHost::ActStillShown() const
{
    // Compares the load the caller acts for with the one the scope shows now. Work begun for load
    // 4 while load 5 is shown gets false, so a page can tell that its result belongs to a keyboard
    // no longer on view.
    return m_dlg.ActingLoad() == m_dlg.m_scope.Shown();
}

unsigned KeyboardDlg::PagesHost::ActingLoad() const
{
    return m_dlg.ActingLoad();
}

bool KeyboardDlg::PagesHost::SameKeyboardSince(unsigned load) const
{
    // Takes a load number noted earlier, such as one from ActingLoad(), so a page must fetch it
    // before the step during which the keyboard might change.
    return m_dlg.m_scope.SameKeyboardSince(load);
}

void KeyboardDlg::PagesHost::RunTaskWaiting(Task task)
{
    // The dialog is in m_waitDlg before the task is queued, so it can be found there however soon
    // the worker starts on the task.
    WaitDlg* wait = m_dlg.m_waitDlg.Reset(new WaitDlg);
    m_dlg.AppendTask(std::move(task));
    // Returns once the dialog has closed, so a page's code after RunTaskWaiting does not run
    // before that.
    wait->DoModal(m_dlg.GetSafeHwnd());
}

// A reference into the window's board data and not a copy: a page that holds on to it sees later
// changes, and pointers to its items may be left dangling when the list is refilled.
const std::vector<KeyFunctionItem>& KeyboardDlg::PagesHost::KeyFunctions() const
{
    return m_dlg.m_board.keyFunctions;
}

int KeyboardDlg::PagesHost::SelectedKey() const
{
    return m_dlg.m_selectedKey;
}

// Changes the number alone. The caller has to refresh the picture and the tiles, unlike with
// SetCurrentProfile, which has the key page redraw.
void KeyboardDlg::PagesHost::SetSelectedKey(int key)
{
    m_dlg.m_selectedKey = key;
}

int KeyboardDlg::PagesHost::FnLayer() const
{
    return m_dlg.m_currentFnLayer;
}

void KeyboardDlg::PagesHost::SetFnLayer(int layer)
{
    m_dlg.m_currentFnLayer = layer;
}

int KeyboardDlg::PagesHost::CurrentPage() const
{
    return m_dlg.m_currentPage;
}

void KeyboardDlg::PagesHost::ShowKeyFunction(const KeyMacroData& row)
{
    // Without a keyboard picture there is nothing to draw on and the call does nothing. The update
    // comes after the row's function is put on the picture, so that it shows the new state.
    if (auto* picture = KeyboardPicture()) {
        ShowKeyFunctionOn(picture, row);
        picture->UpdateControl(1, 0);
    }
}

void KeyboardDlg::PagesHost::QueueTaskUnlessQueued(TaskCode code)
{
    // Goes to the queue directly and not through AppendTask, so the task is stamped here. It
    // carries a code and no data.
    m_dlg.m_taskQueue.AppendUnlessQueued(m_dlg.Stamped(Task{code, {}}));
}

LONG KeyboardDlg::PagesHost::RestoreDefaultKeys()
{
    return m_dlg.RestoreDefaultKeys();
}

int KeyboardDlg::PagesHost::AskDimmed(const wchar_t* message, const wchar_t* title,
                                      MessageBoxKind kind)
{
    m_dlg.Show(ids::main::kDimmingOverlay, true);
    // Kept in a local so that the overlay can be hidden before the answer goes back to the page.
    const int answer = ShowMessageBox(m_dlg.GetSafeHwnd(), message, title, kind);
    m_dlg.Show(ids::main::kDimmingOverlay, false);
    return answer;
}

void KeyboardDlg::PagesHost::AudioUseChanged()
{
    m_dlg.UpdateAudioListening();
}

void KeyboardDlg::PagesHost::SetWaveGain(int gain)
{
    // The qualified name calls the KeyboardAudio base's own version, without virtual dispatch.
    m_dlg.KeyboardAudio::SetWaveGain(gain);
}

bool KeyboardDlg::PagesHost::ChoosePicture(std::wstring& path)
{
    return m_dlg.m_hooks.ChoosePicture(m_dlg.GetSafeHwnd(), path);
}

std::wstring KeyboardDlg::PagesHost::ModelName() const
{
    return m_dlg.m_board.modelName;
}

bool KeyboardDlg::PagesHost::TasksQueued() const
{
    return !m_dlg.m_taskQueue.IsEmpty();
}

bool KeyboardDlg::PagesHost::ChooseLcdFiles(int kind, std::vector<std::wstring>& paths)
{
    return m_dlg.ChooseLcdFiles(kind, paths);
}

// Names no file, so the caller gets a plain yes or no. StoreMacroEventsInFile is for events that
// belong to one particular file.
bool KeyboardDlg::PagesHost::StoreMacroEvents(int macroId,
                                              const std::vector<MacroRecordData>& events)
{
    return m_dlg.StoreMacroEvents(macroId, events);
}

PageHost::FileStore KeyboardDlg::PagesHost::StoreMacroEventsInFile(
    const std::string& file, int macroId, const std::vector<MacroRecordData>& events)
{
    // Into the file named, looked at under the database's lock: the one
    // open, whichever load the thread acts for (a recording kept as its
    // keyboard goes).
    const DeviceDataDB::ForModel intoItsFile{DeviceDataDB::ForModel::OpenFile{}};
    bool otherFile = false;
    // The guard above is not read again, but its lifetime matters: it must stay in scope until
    // this call is done.
    const bool stored = m_dlg.StoreMacroEvents(macroId, events, &file, &otherFile);
    // Tested before the stored flag, so that a different open file is reported as such and not as
    // a plain failure.
    if (otherFile) return FileStore::OtherFile;
    return stored ? FileStore::Stored : FileStore::Failed;
}

int KeyboardDlg::PagesHost::StoreNewMacro(const wchar_t* name)
{
    return m_dlg.StoreNewMacro(name);
}

bool KeyboardDlg::PagesHost::StoreDeletedMacro(int macroId)
{
    return m_dlg.StoreDeletedMacro(macroId);
}

bool KeyboardDlg::PagesHost::ResetKeysOfMacro(int macroId)
{
    return m_dlg.ResetKeysBoundToMacro(macroId);
}

void KeyboardDlg::PagesHost::SendMacrosWithAllKeys()
{
    m_dlg.ClearPickedKeys();
    // The macros are queued ahead of the key write, so that keys bound to a macro are sent after
    // the macros themselves.
    m_dlg.AppendTask(TASK_UPLOAD_MACROS);
    m_dlg.QueueKeyWrite(KeyTarget::All());
}

void KeyboardDlg::PagesHost::MacrosLeftUnsent(const std::string& file)
{
    m_dlg.MacrosLeftUnsent(file);
}

int KeyboardDlg::PagesHost::MacroStorage() const
{
    return m_dlg.m_board.deviceInfo.macroStorage;
}

// The manager is made with new and this host keeps no pointer to it, so the caller must hold on to
// the one returned.
InputHookManager* KeyboardDlg::PagesHost::InstallInputHooks(bool mouse)
{
    auto* hooks = new InputHookManager();
    hooks->AddTarget(m_dlg.GetSafeHwnd(), InputHookManager::KindKeyboard, KBM_HOOK_KEY);
    // Keyboard input is reported in every case, mouse input only on request. Both go to the window
    // as messages, not to the page, and the targets are added before the hooks are installed.
    if (mouse) hooks->AddTarget(m_dlg.GetSafeHwnd(), InputHookManager::KindMouse, KBM_HOOK_MOUSE);
    hooks->InstallHooks();
    return hooks;
}

int KeyboardDlg::PagesHost::HookPurpose() const
{
    return m_dlg.m_hookPurpose;
}

void KeyboardDlg::PagesHost::SetHookPurpose(int purpose)
{
    m_dlg.m_hookPurpose = purpose;
}

void KeyboardDlg::PagesHost::StopKeyTestInput()
{
    m_dlg.StopKeyTestInput();
}

void KeyboardDlg::PagesHost::EnablePageSwitch(bool enable)
{
    // Calls are not counted here: a page that switches the tab off must switch it on again on each
    // of its ways out. With no main tab, nothing happens.
    if (WEXA::MTabCtrl* tab = m_dlg.MainTab()) tab->SetEnabled(enable ? 1 : 0);
}

DWORD KeyboardDlg::PagesHost::MacroClock()
{
    return m_dlg.m_hooks.MacroClock();
}

int KeyboardDlg::PagesHost::DeviceType() const
{
    return m_dlg.m_connection.type;
}

const DeviceInfo& KeyboardDlg::PagesHost::Device() const
{
    return m_dlg.m_board.deviceInfo;
}

bool KeyboardDlg::PagesHost::StoreLight(int type, int mode, const LightData& row)
{
    return m_dlg.StoreLight(type, mode, row);
}

bool KeyboardDlg::PagesHost::StoreActiveLightMode(int type, int mode)
{
    return m_dlg.StoreActiveLightMode(type, mode);
}

bool KeyboardDlg::PagesHost::StoreUserKeyColours(int userMode,
                                                 const std::vector<UserLightRgbData>& colours)
{
    return m_dlg.StoreUserKeyColors(userMode, colours);
}

void KeyboardDlg::PagesHost::QueueTaskOnce(Task task)
{
    // Stamped here for the same reason as in QueueTaskUnlessQueued, but this one takes a whole
    // task, so its data goes along to the queue.
    m_dlg.m_taskQueue.AppendOrRefresh(m_dlg.Stamped(std::move(task)));
}

bool KeyboardDlg::PagesHost::LiveKeyColours() const
{
    return m_dlg.m_liveKeyColors != 0;
}

void KeyboardDlg::PagesHost::SetLiveKeyColours(bool on)
{
    // The window keeps this flag as a number: any value but 0 reads back as true, while only 1 or
    // 0 is written here.
    m_dlg.m_liveKeyColors = on ? 1 : 0;
}
