#pragma once
// MacrosPage: the macros page (page panel 72). The macro list (209) on the
// left, the event list of the selected macro (220) in the middle, the record
// button, the delay setting and the record editor on the right. Every change
// of the event list is stored at once and the macro table queued for the
// keyboard (task 10), whose runner reads the stored table.
//
// Macros are the keyboard model's, not a profile's: keys name a macro by its
// position in the table, so removing a macro rewrites both the table and the
// keys (the window's key restore, then task 8 for all four Fn layers).
//
// The page's definition is split: MacrosPage.cpp the lists, the editor and
// the event menus; MacroRecorder.cpp the recording and the record editor's
// key capture through the process's low-level hooks.
//
// Threads. Everything runs on the window's thread except
// KeepRecordingInItsFile, which the worker calls before it closes the
// settings file for another model. What the two share (the running
// recording's file, macro and events) is guarded by m_recordingLock: nothing
// is sent to or waited for on the window's thread while it is held, and the
// only lock taken under it is the database's own (its path is read).
#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "CString.h"
#include "services/db/DeviceDataRecords.h"

class PageHost;
class InputHookManager;

class MacrosPage final : public WindowPage
{
public:
    explicit MacrosPage(PageHost& host) : m_host(host) {}
    // A recording still running loses its hooks.
    ~MacrosPage();
    void DropHooks();
    MacrosPage(const MacrosPage&) = delete;
    MacrosPage& operator=(const MacrosPage&) = delete;

    // The event menus opened before act on no event (their entries do
    // nothing); the macro and event shown stay where they are seen.
    void KeyboardChanged() override;
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client);
    // The page's texts again in the window's language.
    void Relabel() const;
    // Fills the macro list from the database and shows the first macro.
    void Load();
    // Fills the macro list again and selects the macro with the id (the first
    // one when it is gone).
    void ReloadList(int selectMacroId);
    // The list read again with the macro selected now kept selected.
    void ReloadKeepingSelection();
    void ShowMacro(int macroId);
    // Stores the event list as the selected macro's events and queues the
    // table; 0 when nothing was stored (the owner was told why).
    LONG SaveRecords();
    LONG SaveDelaySettings();
    void ShowRecordEditor(BOOL show);
    void EnableControls(BOOL enable);

    // The owner's doings; each returns what the window's handler returns.
    LONG OnListEvent(UINT code);
    LONG OnNew();
    LONG OnDelete();
    LONG OnRecordListEvent(UINT code);
    LONG OnRecordDelete();
    LONG OnRecordClear();
    LONG OnDelayModeRadio(UINT id);
    LONG OnDelayTimeEdit(UINT code);
    LONG OnRecordTypeSelect();
    // Moves the selected event one row up (-1) or down (+1).
    LONG OnRecordMove(int step);
    LONG OnMouseButtonSelect();
    LONG OnRecordValueEdit(UINT code);
    LONG OnInsertMenu();
    LONG OnInsertCommand(LONG_PTR entry);
    LONG OnRecordMenuCommand(LONG_PTR entry);

    // ---- recording (MacroRecorder.cpp) ----
    LONG OnRecordToggle();
    // A hooked key or mouse event while the page holds the hooks (purpose 1
    // recording, 3 the record editor's key capture).
    LONG OnHookKey(UINT_PTR wparam, LONG_PTR lparam);
    LONG OnHookMouse(UINT_PTR wparam, LONG_PTR lparam);
    // The keyboard went away: a running recording ends with what it recorded
    // kept, and the owner is told. 0 when none ran.
    LONG OnKeyboardAway();
    // Any thread, before the settings file is closed for another one: the
    // running recording's events so far are stored in the file of its macro.
    // The file they were stored in (its keyboard then lacks them); empty
    // when none were.
    std::string KeepRecordingInItsFile();
    bool Recording() const { return m_recording; }
    // How many events the macro being recorded or edited may hold.
    int RecordRoom() const { return m_recordRoom; }

private:
    struct HookEvent
    {
        int source = 0;  // 0 ignore, 1 mouse, 2 keyboard
        int action = 0;  // 0 pressed, 1 released
        int value = 0;   // virtual key or mouse button bit
        CString name;
    };
    void AlignCardTitles();
    // The pause radios and the fixed pause's field show the macro's pauses.
    void ShowPauses(const MacroData& macro);
    // The macro's pauses as read or stored, kept for ShowStoredPauses.
    void KeepShownPauses(int macroId, const MacroData& macro);
    // The pauses of the macro as last read or stored (none kept for it:
    // nothing changes).
    void ShowStoredPauses(int macroId);
    void ShowControl(UINT id, bool show) const;
    // The event list as the selected macro's rows (macro id `macroId`).
    std::vector<MacroRecordData> ListedEvents(int macroId);
    // The record editor shows the list's selected event as it is now, or is
    // hidden when no event is selected.
    void ShowSelectedEventInEditor();
    // How many events the selected macro may hold on the keyboard.
    int SelectedRoom();
    // Opens the insert menu at the screen point; its entries insert at the
    // event list position `at`.
    LONG OpenInsertMenu(POINT screen, int at);
    // ---- recording (MacroRecorder.cpp) ----
    void RecordEvent(const HookEvent& event);
    // Ends the running recording: the hooks go, the page is enabled again and
    // the events are stored and queued for the keyboard.
    void EndRecording();
    // The hooks go and the recording stops taking events.
    void StopRecordingHooks();
    // The window's thread notes the running recording's events (`start`: a
    // recording into the macro begins in the file open now; macro 0: none
    // runs).
    void NoteRecordingEvents(int macroId, bool start = false);
    // The record editor's key field: the next key pressed anywhere is taken.
    void BeginKeyCapture();
    void EndKeyCapture();
    void ReleaseHooks();
    // The name recording gives a key; a fixed name may also change the code
    // stored for it (0x10 -> 0xA0 and the like).
    static CString KeyName(int& key);

    PageHost& m_host;
    // -- the recording, the window's thread's --
    bool m_recording = false;
    InputHookManager* m_hooks = nullptr;
    int m_delayMode = 0;
    DWORD m_pauseMemory = 0;
    int m_recordRoom = 0;
    std::set<int> m_heldKeys;
    int m_capturedKey = 0;
    CString m_capturedName;
    // -- the running recording as the worker may need it: the settings file
    // its macro is stored in, the macro (0: none runs) and its events so far,
    // kept by the window's thread under the lock --
    std::mutex m_recordingLock;
    std::string m_recordingFile;
    int m_recordingMacro = 0;
    std::vector<MacroRecordData> m_recordingEvents;
    // Where the insert menu's entries go in the event list (-1: no menu open;
    // kStaleInsertMenu: opened before the keyboard changed), and the event the
    // open event menu belongs to (-1: none).
    static const int kStaleInsertMenu = -2;
    int m_insertAt = -1;
    int m_menuRecord = -1;
    // The pauses the radios show, as last read or stored, and their macro
    // (the list may be loaded on the worker). A leaf lock.
    std::mutex m_pausesLock;
    int m_pausesMacro = 0;
    MacroData m_pauses;
};
