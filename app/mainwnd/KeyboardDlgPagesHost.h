#pragma once
// KeyboardDlg::PagesHost: the window's side of PageHost (and of the software
// update's UpdateFlow::Host), made with the window and the pages. It reads the
// window's state and asks the objects below the window (the kept controls,
// the task queue, KeyboardSync's stores, the scope, the hooks, the update);
// of the pages it calls only the custom-keys page (the key shown for another
// profile, the key test stopped) and the device page (a version check's
// answer). What it asks of the window goes to the window's files that call
// no page.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PageHost.h"

// What the page objects ask of the window: its kept controls, the language,
// the profile shown, the database and the worker's queue.
class KeyboardDlg::PagesHost final : public PageHost, public UpdateFlow::Host
{
public:
    explicit PagesHost(KeyboardDlg& dlg) : m_dlg(dlg) {}
    WEXA::MControl* Control(UINT id) const override;
    WEXA::MControl* KeepControl(WEXA::MControl* control) override;
    WEXA::MControl* MakeControl(WEXA::MControl* panel, const wchar_t* className, UINT id,
                                const wchar_t* title) override;
    CString Text(int textId) const override;
    Gdiplus::ARGB ThemeTextColour() const override;
    int CurrentProfile() const override;
    DeviceDataDB& Database() const override;
    bool StoreConfig(TaskCode write, const wchar_t* key, const wchar_t* value) override;
    void QueueTask(Task task) override;
    std::wstring LinkUrl(Link link) const override;
    std::wstring SoftwareVersion() const override;
    void CheckVersionAsked() override;
    int VersionCheckResult() const override;
    std::wstring NewerVersion() const override;
    HWND Window() const override;
    // What the software update asks besides (UpdateFlow::Host).
    INT_PTR OpenFile(const std::wstring& path) override;
    void EndProcess() override;
    void ShowVersionCheck() override;
    bool SettingsShown() const override;
    WEXA::MObject* MenuOwner() override;
    WEXA::KeyboardCtrl* KeyboardPicture() const override;
    void SetCurrentProfile(int profile) override;
    void TellStoreFailure(StoreFailure failure) override;
    bool TakeUpHeldFile() override;
    void KeyboardHoldsProfile(const std::string& file, int profile) override;
    int AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) override;
    void ShowDimmedMessage(const wchar_t* message, const wchar_t* title) override;
    bool ChooseFile(bool save, const wchar_t* filter, const wchar_t* extension,
                    std::wstring& path) override;
    bool ActStillShown() const override;
    unsigned ActingLoad() const override;
    bool SameKeyboardSince(unsigned load) const override;
    void RunTaskWaiting(Task task) override;
    const std::vector<KeyFunctionItem>& KeyFunctions() const override;
    int SelectedKey() const override;
    void SetSelectedKey(int key) override;
    int FnLayer() const override;
    void SetFnLayer(int layer) override;
    int CurrentPage() const override;
    void ShowKeyFunction(const KeyMacroData& row) override;
    void QueueTaskUnlessQueued(TaskCode code) override;
    LONG RestoreDefaultKeys() override;
    int AskDimmed(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) override;
    void AudioUseChanged() override;
    void SetWaveGain(int gain) override;
    bool ChoosePicture(std::wstring& path) override;
    std::wstring ModelName() const override;
    bool TasksQueued() const override;
    bool ChooseLcdFiles(int kind, std::vector<std::wstring>& paths) override;

    // ---- the macros page ----
    bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events) override;
    FileStore StoreMacroEventsInFile(const std::string& file, int macroId,
                                     const std::vector<MacroRecordData>& events) override;
    int StoreNewMacro(const wchar_t* name) override;
    bool StoreDeletedMacro(int macroId) override;
    bool ResetKeysOfMacro(int macroId) override;
    void SendMacrosWithAllKeys() override;
    void MacrosLeftUnsent(const std::string& file) override;
    int MacroStorage() const override;
    InputHookManager* InstallInputHooks(bool mouse) override;
    int HookPurpose() const override;
    void SetHookPurpose(int purpose) override;
    void StopKeyTestInput() override;
    void EnablePageSwitch(bool enable) override;
    DWORD MacroClock() override;
    // Asked by the lighting and matrix-screen pages.
    int DeviceType() const override;
    const DeviceInfo& Device() const override;
    bool StoreLight(int type, int mode, const LightData& row) override;
    bool StoreActiveLightMode(int type, int mode) override;
    bool StoreUserKeyColours(int userMode, const std::vector<UserLightRgbData>& colours) override;
    void QueueTaskOnce(Task task) override;
    bool LiveKeyColours() const override;
    void SetLiveKeyColours(bool on) override;

private:
    KeyboardDlg& m_dlg;
};
