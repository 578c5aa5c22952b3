// The macros page's recording. The record button (226) has the window install
// the process's low-level keyboard and mouse hooks; each hooked key or button
// comes back as a window message (sent synchronously on the window's thread),
// which the window hands to OnHookKey / OnHookMouse; it is named and appended
// to the event list of the selected macro with the pause before the next one.
// A recording ends by the button, or by itself when the keyboard's macro
// memory is full; the events are then stored and queued (task 10).
//
// While the hooks run, keys reach no other window (the keyboard hook answers
// 1) and the page is disabled, so the selected macro cannot change.
#include <windows.h>

#include "CCheckButton.h"
#include "CRecordList.h"
#include "MButton.h"
#include "MEdit.h"
#include "MacroList.h"
#include "device/MacroUpload.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/PageHost.h"
#include "pages/MacrosPage.h"
#include "pages/Refusal.h"
#include "pages/ids/MacroIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"
#include "services/input/InputHookManager.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

const DWORD kLongestPause = 31000;

struct FixedName
{
    int key;
    int recorded;  // the code stored for it
    const wchar_t* name;
};
const FixedName kFixedNames[] = {
    {0x10, 0xA0, L"Shift"},        {0xA0, 0xA0, L"Shift"},         {0xA1, 0xA1, L"RShift"},
    {0x11, 0xA2, L"Ctrl"},         {0xA2, 0xA2, L"Ctrl"},          {0xA3, 0xA3, L"RCtrl"},
    {0x12, 0xA4, L"Alt"},          {0xA4, 0xA4, L"Alt"},           {0xA5, 0xA5, L"RAlt"},
    {0x5B, 0x5B, L"Windows"},      {0x5C, 0x5C, L"RWindows"},      {0x5D, 0x5D, L"Application"},
    {0x2C, 0x2C, L"Print Screen"}, {0x13, 0x13, L"Pause"},         {0x90, 0x90, L"Num Lock"},
    {0xAD, 0xAD, L"Vol Mute"},     {0xAE, 0xAE, L"Vol Down"},      {0xAF, 0xAF, L"Vol Up"},
    {0xB0, 0xB0, L"Next Track"},   {0xB1, 0xB1, L"Prev Track"},    {0xB2, 0xB2, L"Stop"},
    {0xB3, 0xB3, L"Play/Pause"},   {0xB4, 0xB4, L"EMail"},         {0xB5, 0xB5, L"Multimedia"},
    {0xB6, 0xB6, L"My Computer"},  {0xB7, 0xB7, L"Calculator"},    {0xA6, 0xA6, L"Web-Backward"},
    {0xA7, 0xA7, L"Web-Forward"},  {0xA8, 0xA8, L"Web-Refresh"},   {0xA9, 0xA9, L"Web-Stop"},
    {0xAA, 0xAA, L"Web-Search"},   {0xAB, 0xAB, L"Web-Favorites"}, {0xAC, 0xAC, L"Web-Home"},
};

// The keypad keys by scan code: their digits whatever the Num Lock state.
int KeypadKey(DWORD scanCode)
{
    switch (scanCode) {
        case 0x47: return 0x67;
        case 0x48: return 0x68;
        case 0x49: return 0x69;
        case 0x4B: return 0x64;
        case 0x4C: return 0x65;
        case 0x4D: return 0x66;
        case 0x4F: return 0x61;
        case 0x50: return 0x62;
        case 0x51: return 0x63;
        case 0x52: return 0x60;
        case 0x53: return 0x6E;
        default: return 0;
    }
}

// The recorded virtual key of a hooked key event. Injected input carries
// LLKHF_INJECTED (and maybe LLKHF_LOWER_IL_INJECTED); they say nothing about
// which key it is, so they do not count in the flags compared.
int RecordedKey(const KBDLLHOOKSTRUCT& event)
{
    const DWORD flags = event.flags & ~DWORD(LLKHF_INJECTED | 0x02);
    int key = int(event.vkCode);
    if (flags == 0 || flags == 0x80) {
        if (int keypad = KeypadKey(event.scanCode)) key = keypad;
    } else if ((flags == 1 || flags == 0x81) && event.scanCode == 0x1C) {
        key = 0x6C;
    }
    return key;
}

// The name of a key; fixed names also give the code stored for it.
CString NameOfKey(int& key)
{
    for (const FixedName& fixed : kFixedNames) {
        if (fixed.key == key) {
            key = fixed.recorded;
            return fixed.name;
        }
    }
    UINT scan = MapVirtualKeyExW(UINT(key), MAPVK_VK_TO_VSC, GetKeyboardLayout(0));
    if ((key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E) scan |= 0x100;
    wchar_t name[261] = {};
    GetKeyNameTextW(LONG(scan << 16), name, 260);
    return name;
}

struct MouseButton
{
    WPARAM pressed, released;
    int xButton;  // high word of the mouse data, 0 for the other buttons
    int value;
    const wchar_t* name;
};
const MouseButton kMouseButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, 0, 1, L"MouseL"},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, 0, 2, L"MouseR"},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, 0, 4, L"MouseM"},
    {WM_XBUTTONDOWN, WM_XBUTTONUP, 1, 8, L"Backward"},
    {WM_XBUTTONDOWN, WM_XBUTTONUP, 2, 16, L"Forward"},
};

using pages::As;

}  // namespace

CString MacrosPage::KeyName(int& key)
{
    return NameOfKey(key);
}

MacrosPage::~MacrosPage()
{
    DropHooks();
}

void MacrosPage::DropHooks()
{
    InputHookManager::Destroy(m_hooks);
    m_hooks = nullptr;
}

LONG MacrosPage::OnRecordToggle()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!list || !records) return 0;
    if (m_recording) {
        EndRecording();
        return 1;
    }
    if (list->GetCurSel() < 0) {
        ShowMessageBox(m_host.Window(), m_host.Text(texts::kRecordWithoutMacro),
                       m_host.Text(texts::kRecordButton), MessageBoxKind::Notice);
        return 0;
    }
    // The room is what the keyboard's macro memory holds of this macro with
    // every other macro as stored: the table is never sent cut.
    m_recordRoom =
        ::MacroRecordRoom(m_host.Database(), m_host.MacroStorage(), int(list->GetCurData()));
    if (records->GetItemCount() >= m_recordRoom) {
        if (auto* button = As<MButton>(m_host.Control(ids::macro::kRecordButton))) {
            button->SetTitle(m_host.Text(texts::kRecordButton));
            button->SetIconImage(L"icon\\icon_rec.png", 1);
        }
        ShowMessageBox(m_host.Window(), m_host.Text(texts::kRecordRoomUsedUp),
                       m_host.Text(texts::kRecordButton), MessageBoxKind::Notice);
        return 0;
    }
    EndKeyCapture();
    m_host.StopKeyTestInput();
    m_delayMode = 0;
    m_pauseMemory = 0;
    auto checked = [this](UINT id) {
        auto* radio = dynamic_cast<CRadioButton*>(m_host.Control(id));
        return radio && radio->GetCheck();
    };
    if (checked(ids::macro::kDelayModeRadioFirst)) {
        m_delayMode = 0;
    } else if (checked(ids::macro::kDelayModeRadio2)) {
        m_delayMode = 1;
    } else if (checked(ids::macro::kDelayModeRadioLast)) {
        m_delayMode = 2;
        if (auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField))) {
            if (field->GetEditText().IsEmpty()) field->SetEditText(L"10");
            m_pauseMemory = DWORD(_wtoi(field->GetEditText()));
        }
    }
    m_heldKeys.clear();
    m_host.SetHookPurpose(1);
    InputHookManager::Destroy(m_hooks);
    m_hooks = m_host.InstallInputHooks(true);
    if (auto* button = As<MButton>(m_host.Control(ids::macro::kRecordButton)))
        button->SetTitle(m_host.Text(texts::kRecordButtonWhileRecording));
    EnableControls(FALSE);
    m_recording = true;
    NoteRecordingEvents(int(list->GetCurData()), true);
    return 1;
}

void MacrosPage::NoteRecordingEvents(int macroId, bool start)
{
    std::vector<MacroRecordData> events;
    if (macroId > 0) events = ListedEvents(macroId);
    const std::string file = start ? m_host.Database().GetPath() : std::string();
    std::lock_guard<std::mutex> hold(m_recordingLock);
    if (start || macroId <= 0) {
        m_recordingMacro = macroId;
        m_recordingFile = file;
    }
    // Events of the noted macro only: once kept in its file, nothing more.
    if (macroId > 0 && m_recordingMacro == macroId) m_recordingEvents.swap(events);
}

std::string MacrosPage::KeepRecordingInItsFile()
{
    int macroId = 0;
    std::vector<MacroRecordData> events;
    std::string file;
    {
        std::lock_guard<std::mutex> hold(m_recordingLock);
        if (m_recordingMacro <= 0 || m_host.Database().GetPath() != m_recordingFile)
            return std::string();
        macroId = m_recordingMacro;
        events = m_recordingEvents;
        file = m_recordingFile;
    }
    // Into its file only, looked at and stored at once. The recording is
    // marked kept only after the store: the worker, closing the file for
    // another model's meanwhile, first finds it not yet kept and keeps it
    // there itself (the same events twice at worst), and this store then
    // finds the other file and stores nothing in it.
    const PageHost::FileStore stored = m_host.StoreMacroEventsInFile(file, macroId, events);
    // Refused, what was recorded stays in the list (the keyboard has gone:
    // nothing of it was sent) as the owner is told.
    if (stored == PageHost::FileStore::Failed) pages::Refused(m_host);
    {
        std::lock_guard<std::mutex> hold(m_recordingLock);
        // Kept once: the window's thread finds it kept when it ends the
        // recording, and stores nothing more.
        if (m_recordingMacro == macroId && m_recordingFile == file) m_recordingMacro = 0;
    }
    return stored == PageHost::FileStore::Stored ? file : std::string();
}

void MacrosPage::ReleaseHooks()
{
    // From inside a hook's message too: the hooks go at once, the manager
    // when the running hook procedure returns.
    InputHookManager::Destroy(m_hooks);
    m_hooks = nullptr;
    m_host.SetHookPurpose(0);
}

void MacrosPage::StopRecordingHooks()
{
    ReleaseHooks();
    m_recording = false;
    m_heldKeys.clear();
}

void MacrosPage::EndRecording()
{
    StopRecordingHooks();
    NoteRecordingEvents(0);
    SaveRecords();
    if (auto* button = As<MButton>(m_host.Control(ids::macro::kRecordButton)))
        button->SetTitle(m_host.Text(texts::kRecordButton));
    EnableControls(TRUE);
    ShowSelectedEventInEditor();
}

LONG MacrosPage::OnKeyboardAway()
{
    if (!m_recording) return 0;
    // The hooks would go on taking whatever the owner does meanwhile (the
    // clicks that bring the page back among them): they go at once.
    StopRecordingHooks();
    if (auto* button = As<MButton>(m_host.Control(ids::macro::kRecordButton)))
        button->SetTitle(m_host.Text(texts::kRecordButton));
    EnableControls(TRUE);
    // What was recorded stays in the list and is stored in its macro's file
    // (here, or by the worker before it opened another model's file). No
    // keyboard takes the table now: it goes to the keyboard when one
    // connects again (a write queued now would find none and take the
    // events back).
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (list && list->GetCurSel() >= 0) NoteRecordingEvents(int(list->GetCurData()));
    const std::string kept = KeepRecordingInItsFile();
    if (!kept.empty()) m_host.MacrosLeftUnsent(kept);
    NoteRecordingEvents(0);
    m_host.AskUser(m_host.Text(texts::kRecordingStoppedKeyboardAway),
                   m_host.Text(texts::kRecordButton), MessageBoxKind::Notice);
    return 1;
}

void MacrosPage::EnableControls(BOOL enable)
{
    m_host.EnablePageSwitch(enable != FALSE);
    const UINT ids[] = {ids::macro::kMacroList,
                        ids::macro::kNewButton,
                        ids::macro::kDeleteButton,
                        ids::macro::kEventList,
                        ids::macro::kInsertButton,
                        ids::macro::kEventDeleteButton,
                        ids::macro::kEventClearButton,
                        ids::macro::kRecordingAreaBackgroundPicture,
                        ids::macro::kRecordEditorBackgroundPicture,
                        ids::macro::kDelayModeRadioFirst,
                        ids::macro::kDelayModeRadio2,
                        ids::macro::kDelayModeRadioLast,
                        ids::macro::kDelayField,
                        ids::macro::kEventTypeCombo,
                        ids::macro::kValueLabel,
                        ids::macro::kEventValueField,
                        ids::macro::kMouseButtonCombo,
                        ids::macro::kMoveUpButton,
                        ids::macro::kMoveDownButton};
    for (UINT id : ids) {
        if (MControl* control = m_host.Control(id)) control->SetEnabled(enable);
    }
}

void MacrosPage::BeginKeyCapture()
{
    if (m_recording) return;
    m_capturedKey = 0;
    m_capturedName.Empty();
    m_heldKeys.clear();
    InputHookManager::Destroy(m_hooks);
    m_hooks = m_host.InstallInputHooks(false);
    m_host.SetHookPurpose(3);
}

void MacrosPage::EndKeyCapture()
{
    if (m_host.HookPurpose() != 3) return;
    ReleaseHooks();
}

LONG MacrosPage::OnHookKey(UINT_PTR wparam, LONG_PTR lparam)
{
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    if (!event) return 0;
    int action;
    if (wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN)
        action = 0;
    else if (wparam == WM_KEYUP || wparam == WM_SYSKEYUP)
        action = 1;
    else
        return 1;
    int key = RecordedKey(*event);
    if (key == 0) return 1;
    HookEvent hooked;
    hooked.name = NameOfKey(key);
    hooked.value = key;
    hooked.action = action;
    hooked.source = 2;
    if (action == 0) {
        // A held key repeats its press: one press is recorded.
        if (!m_heldKeys.insert(key).second) hooked.source = 0;
    } else {
        m_heldKeys.erase(key);
    }
    const int purpose = m_host.HookPurpose();
    if (purpose == 1) {
        RecordEvent(hooked);
    } else if (purpose == 3 && hooked.source == 2 && action == 0) {
        m_capturedKey = key;
        m_capturedName = hooked.name;
        // Shown in the open field too, which otherwise keeps what it showed.
        if (auto* field = As<MEdit>(m_host.Control(ids::macro::kEventValueField)))
            field->SetControlTitle(hooked.name);
    }
    return 1;
}

LONG MacrosPage::OnHookMouse(UINT_PTR wparam, LONG_PTR lparam)
{
    const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
    if (!event || m_host.HookPurpose() != 1) return 1;
    const int xButton = HIWORD(event->mouseData);
    for (const MouseButton& button : kMouseButtons) {
        if (wparam != button.pressed && wparam != button.released) continue;
        if (button.xButton != 0 && button.xButton != xButton) continue;
        HookEvent hooked;
        hooked.source = 1;
        hooked.action = wparam == button.pressed ? 0 : 1;
        hooked.value = button.value;
        hooked.name = button.name;
        RecordEvent(hooked);
        break;
    }
    return 1;
}

void MacrosPage::RecordEvent(const HookEvent& event)
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (event.source == 0 || !records || !m_recording) return;
    DWORD pause = m_pauseMemory;
    if (m_delayMode == 1) {
        const DWORD now = m_host.MacroClock();
        pause = m_pauseMemory == 0 ? 0 : now - m_pauseMemory;
        if (pause > kLongestPause) pause = kLongestPause;
        m_pauseMemory = now;
    }
    if (event.source == 1) {
        // The click on the record button that ends the recording.
        if (MControl* button = m_host.Control(ids::macro::kRecordButton)) {
            RECT rect = button->GetRect();
            ::MapWindowPoints(m_host.Window(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
            POINT cursor;
            if (GetCursorPos(&cursor) && PtInRect(&rect, cursor)) return;
        }
    }
    const int type = event.source == 1 ? (event.action == 0 ? 4 : 5) : (event.action == 0 ? 2 : 3);
    if (pause != 0) records->UpdateDelayTime(int(pause));
    const int held = records->GetItemCount();
    if (m_delayMode != 0 && pause != 0 && held >= 1 && held >= m_recordRoom) {
        EndRecording();
        return;
    }
    CString text =
        (type == 2 || type == 4 ? CString(L"\x2193  ") : CString(L"\x2191  ")) + event.name;
    records->AddString(text, type, event.value, 10);
    records->UpdateControl(1, 0);
    if (auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList)))
        NoteRecordingEvents(int(list->GetCurData()));
    if (records->GetItemCount() >= m_recordRoom) EndRecording();
}
