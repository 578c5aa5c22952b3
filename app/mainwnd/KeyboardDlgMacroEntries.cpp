// KeyboardDlg: the entry points of the macros page, each a call into the page
// (MacrosPage, which talks to the window through PageHost), and what the
// window does for it: the keyboard's going away during a recording.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/MacrosPage.h"
#include "mainwnd/ids/PageIds.h"

// Passes the macros page's calls, notifications and menu commands to m_pages.macros, and brings
// two outside events to it: keys and mouse input caught by the hooks, and the keyboard's going
// away. Hook input comes as window messages, and a key goes to the macros page or to the
// key-combination field by m_hookPurpose. The keyboard's going away may be told from another
// thread, so it is moved to the window's thread before the page hears of it.
static_assert(ids::macro::kPagePanel == ids::main::kMacroPanel,
              "the macros page is built on the frame's macro panel");
// OnWindowMessage tells the two menus apart by these numbers alone, as both bring their entry in
// lParam.
static_assert(ids::macro::kInsertMenuMessage == KBM_MACRO_INSERT_MENU &&
                  ids::macro::kRecordMenuMessage == KBM_MACRO_RECORD_MENU,
              "the macros page's menus report to the window's messages");

void KeyboardDlg::InitMacroPage()
{
    m_pages.macros->Build();
}

void KeyboardDlg::LayoutMacroPage(CRect client)
{
    m_pages.macros->Layout(client);
}

void KeyboardDlg::LoadMacroPage()
{
    m_pages.macros->Load();
}

void KeyboardDlg::ShowMacro(int macroId)
{
    m_pages.macros->ShowMacro(macroId);
}

LONG KeyboardDlg::SaveMacroRecords()
{
    return m_pages.macros->SaveRecords();
}

LONG KeyboardDlg::SaveMacroDelaySettings()
{
    return m_pages.macros->SaveDelaySettings();
}

void KeyboardDlg::ShowRecordEditor(BOOL show)
{
    m_pages.macros->ShowRecordEditor(show);
}

void KeyboardDlg::EnableMacroControls(BOOL enable)
{
    m_pages.macros->EnableControls(enable);
}

LONG KeyboardDlg::OnMacroListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.macros->OnListEvent(code);
}

LONG KeyboardDlg::OnMacroDelayTimeEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.macros->OnDelayTimeEdit(code);
}

LONG KeyboardDlg::OnMacroRecordValueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.macros->OnRecordValueEdit(code);
}

LONG KeyboardDlg::OnMacroRecordListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.macros->OnRecordListEvent(code);
}

LONG KeyboardDlg::OnMacroNew()
{
    return m_pages.macros->OnNew();
}

LONG KeyboardDlg::OnMacroDelete()
{
    return m_pages.macros->OnDelete();
}

LONG KeyboardDlg::OnMacroRecordToggle()
{
    return m_pages.macros->OnRecordToggle();
}

LONG KeyboardDlg::OnMacroRecordDelete()
{
    return m_pages.macros->OnRecordDelete();
}

LONG KeyboardDlg::OnMacroRecordClear()
{
    return m_pages.macros->OnRecordClear();
}

LONG KeyboardDlg::OnMacroDelayModeRadio(UINT id)
{
    return m_pages.macros->OnDelayModeRadio(id);
}

LONG KeyboardDlg::OnMacroRecordTypeSelect()
{
    return m_pages.macros->OnRecordTypeSelect();
}

LONG KeyboardDlg::OnMacroRecordMove(int step)
{
    return m_pages.macros->OnRecordMove(step);
}

LONG KeyboardDlg::OnMacroInsertMenu()
{
    return m_pages.macros->OnInsertMenu();
}

// Second half of the insert menu: the entry picked comes back as KBM_MACRO_INSERT_MENU, with
// lParam passed on here as entry.
LONG KeyboardDlg::OnMacroInsertCommand(LONG_PTR entry)
{
    return m_pages.macros->OnInsertCommand(entry);
}

LONG KeyboardDlg::OnMacroRecordMenuCommand(LONG_PTR entry)
{
    return m_pages.macros->OnRecordMenuCommand(entry);
}

LONG KeyboardDlg::OnMacroMouseButtonSelect()
{
    return m_pages.macros->OnMouseButtonSelect();
}

// Called for KBM_HOOK_KEY once the rule has admitted it; the rule is given the same m_hookPurpose
// to find the page the key belongs to.
LONG KeyboardDlg::OnMacroHookKey(UINT_PTR wparam, LONG_PTR lparam)
{
    // The custom-key page's key-combination field captures through the same hooks.
    if (m_hookPurpose == 2) return OnKeyComboHookKey(wparam, lparam);
    // Any purpose other than 2 ends here.
    return m_pages.macros->OnHookKey(wparam, lparam);
}

// Unlike the keys, mouse input is not sorted by purpose here.
LONG KeyboardDlg::OnMacroHookMouse(UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pages.macros->OnHookMouse(wparam, lparam);
}

// Reached through KBM_KEYBOARD_AWAY, or straight from KeyboardWentAway when that already runs on
// the window's thread.
LONG KeyboardDlg::OnKeyboardAway()
{
    return m_pages.macros->OnKeyboardAway();
}

void KeyboardDlg::KeepRecordingInItsFile()
{
    // No keyboard takes the table now: it goes when one connects again.
    MacrosLeftUnsent(m_pages.macros->KeepRecordingInItsFile());
}

// Can be called from any thread. Another thread only posts the message and goes on without
// waiting, so the page may still be recording when this returns; on the window's thread the page
// has handled it by then.
void KeyboardDlg::KeyboardWentAway()
{
    // Without a window there is no thread to hand the event to, and nothing is done.
    HWND window = GetSafeHwnd();
    if (!window) return;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        ::PostMessageW(window, KBM_KEYBOARD_AWAY, 0, 0);
    else
        OnKeyboardAway();
}
