// KeyboardDlg: the entry points of the macros page, each a call into the page
// (MacrosPage, which talks to the window through PageHost), and what the
// window does for it: the keys of a macro restored, the keyboard's going away.
#include "device/KeyFuncCodec.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/MacrosPage.h"
#include "pages/ids/MacroIds.h"
#include "services/db/DeviceDataDB.h"

static_assert(ids::macro::kPagePanel == ids::main::kMacroPanel,
              "the macros page is built on the frame's macro panel");
static_assert(ids::macro::kInsertMenuMessage == KBM_MACRO_INSERT_MENU &&
                  ids::macro::kRecordMenuMessage == KBM_MACRO_RECORD_MENU,
              "the macros page's menus report to the window's messages");

namespace {

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

}  // namespace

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

LONG KeyboardDlg::OnMacroHookKey(UINT_PTR wparam, LONG_PTR lparam)
{
    // The custom-key page's key-combination field captures through the same hooks.
    if (m_hookPurpose == 2) return OnKeyComboHookKey(wparam, lparam);
    return m_pages.macros->OnHookKey(wparam, lparam);
}

LONG KeyboardDlg::OnMacroHookMouse(UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pages.macros->OnHookMouse(wparam, lparam);
}

LONG KeyboardDlg::OnKeyboardAway()
{
    return m_pages.macros->OnKeyboardAway();
}

void KeyboardDlg::KeepRecordingInItsFile()
{
    // No keyboard takes the table now: it goes when one connects again.
    MacrosLeftUnsent(m_pages.macros->KeepRecordingInItsFile());
}

void KeyboardDlg::MacrosLeftUnsent(const std::string& file)
{
    m_sync.MacrosLeftUnsent(file);
}

void KeyboardDlg::KeyboardWentAway()
{
    HWND window = GetSafeHwnd();
    if (!window) return;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        ::PostMessageW(window, KBM_KEYBOARD_AWAY, 0, 0);
    else
        OnKeyboardAway();
}

LONG KeyboardDlg::ResetKeysBoundToMacro(int macroId)
{
    // The defaults as the worker last read them: the press does not wait for
    // a task that holds the device state while the keyboard answers.
    const std::shared_ptr<const KeyMaps> defaults = m_board.KeyDefaults();
    bool matched = false;
    std::vector<KeyMacroData*> rows;
    std::vector<KeyMacroData> reset;
    Db().GetAllKeyMacros(rows);
    for (const KeyMacroData* row : rows) {
        if (row->macro_type != 3 || row->macro_value != macroId) continue;
        matched = true;
        // Each row gets the default of its own Fn layer.
        uint8_t record[3] = {0, 0, 0};
        auto index = defaults->keyCodeToIndex.find(row->key_code);
        if (index == defaults->keyCodeToIndex.end()) continue;
        const int at = index->second * 3;
        if (row->fn_layer >= 0 && row->fn_layer < kFnLayers && at >= 0 &&
            at + 3 <= kDefaultTableSize) {
            for (int b = 0; b < 3; ++b) record[b] = defaults->defaultTables[row->fn_layer][at + b];
        }
        KeyMacroData stored;
        if (!Db().GetKeyMacro(row->profile, row->fn_layer, row->key_code, stored)) continue;
        DecodeKeyFunction(record, stored);
        reset.push_back(stored);
    }
    FreeRecordList(rows);
    // The keys go back together, or (told why) all keep the macro.
    const bool refused = !reset.empty() && !Db().UpdateKeyMacros(reset);
    if (matched) LoadKeyAssignments(m_currentProfile);
    if (refused) ReportStoreFailure();
    if (!matched) return 0;
    ClearPickedKeys();
    AppendTask(TASK_UPLOAD_MACROS);
    QueueKeyWrite(KeyTarget::All());
    return 1;
}
