// KeyboardDlg: the pages' stores ahead of a keyboard write (into KeyboardSync,
// which puts them back when the write does not land), the database's refusals
// told, and the pages shown again after a put-back.
#include "CSwitchButton.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MacroList.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/MacrosPage.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/db/DeviceDataDB.h"

#include <utility>
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/MacroIds.h"
#include "pages/ids/MatrixIds.h"
#include "services/TextIds.h"
#include "mainwnd/PagePanel.h"

using WEXA::KeyboardCtrl;

namespace {

using pages::Db;

unsigned Bit(PendingWriter writer)
{
    return 1u << unsigned(writer);
}

}  // namespace

bool KeyboardDlg::ReportStoreFailure()
{
    TellStoreFailure(Db().LastFailure());
    return false;
}

void KeyboardDlg::TellStoreFailure(StoreFailure failure)
{
    HWND window = GetSafeHwnd();
    if (!window) return;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        ::PostMessageW(window, KBM_STORE_FAILED, WPARAM(failure), 0);
    else
        OnStoreFailed(int(failure));
}

LONG KeyboardDlg::OnStoreFailed(int code)
{
    const StoreFailure failure = StoreFailure(code);
    // A change meant for the keyboard picked before, refused as the window
    // had moved to another: dropped, as the owner moved on (nothing of theirs
    // is lost: the change was for a keyboard no longer shown).
    if (failure == StoreFailure::OtherKeyboard) return 1;
    // A file another program holds (when the model was picked, when its
    // load read it, or at a change) is let go of, and the owner's next
    // change is where its release is noticed: what the other program left
    // is read again (the profiles and the pages), the owner is told once,
    // and the change is made again over it.
    if (failure == StoreFailure::Locked) {
        if (Db().IsOpened())
            Db().LetGoHeldFile();
        else if (TakeUpHeldFile())
            return 1;
    }
    // One message at a time: a slider dragged over a refusing file asks once.
    if (m_storeFailureShown) return 1;
    m_storeFailureShown = true;
    AskUser(LangText(StoreFailureTextId(failure)), LangText(texts::kChangeNotSavedTitle),
            MessageBoxKind::Notice);
    m_storeFailureShown = false;
    return 1;
}

bool KeyboardDlg::TakeUpHeldFile()
{
    // The file let go of is the one taken up (a pick opens its model's own
    // file; the database's lock keeps one from coming between).
    if (!Db().TakeUpHeldFile()) return false;
    AppendTask(TASK_RELOAD_PROFILES);
    AskUser(LangText(texts::kSettingsFileFreeAgainLoaded),
            LangText(texts::kSettingsFileNoticeTitle), MessageBoxKind::Notice);
    return true;
}

bool KeyboardDlg::StoreLight(int type, int mode, const LightData& row)
{
    return m_sync.StoreLight(m_currentProfile, type, mode, row);
}

bool KeyboardDlg::StoreActiveLightMode(int type, int mode)
{
    return m_sync.StoreActiveLightMode(m_currentProfile, type, mode);
}

bool KeyboardDlg::StoreConfigValue(PendingWriter writer, const wchar_t* key, const wchar_t* value)
{
    return m_sync.StoreConfigValue(writer, m_currentProfile, key, value);
}

bool KeyboardDlg::StoreUserKeyColors(int userMode, const std::vector<UserLightRgbData>& colours)
{
    return m_sync.StoreUserKeyColours(m_currentProfile, userMode, colours);
}

bool KeyboardDlg::StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events,
                                   const std::string* file, bool* otherFile)
{
    bool elsewhere = false;
    const bool stored = m_sync.StoreMacroEvents(macroId, events, file, &elsewhere);
    if (otherFile) *otherFile = elsewhere;
    return stored && !elsewhere;
}

int KeyboardDlg::StoreNewMacro(const wchar_t* name)
{
    return m_sync.StoreNewMacro(name);
}

bool KeyboardDlg::StoreDeletedMacro(int macroId)
{
    return m_sync.StoreDeletedMacro(macroId);
}

void KeyboardDlg::ShowTakenBackSettings()
{
    const unsigned writers = m_sync.TakeShownAgain();
    if (!writers) return;
    if (writers & (Bit(PendingWriter::Light) | Bit(PendingWriter::UserColours))) {
        // The mode list, the active mode and its controls from the database.
        if (m_config.Has(ProgramConfig::kLighting)) LoadLightModes();
        KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
        const int mode = m_pages.lighting->Mode();
        if (picture && m_currentPage == ids::main::kLightingTabItem && mode >= 128) {
            std::vector<UserLightRgbData*> rows;
            Db().GetUserLightRgb(m_currentProfile, mode, rows);
            for (const UserLightRgbData* row : rows)
                picture->SetKeyColor(row->key_code, COLORREF(row->key_rgb));
            FreeRecordList(rows);
            picture->UpdateControl(1, 0);
        }
    }
    if (writers & Bit(PendingWriter::Matrix)) m_pages.matrix->ShowTakenBack();
    if (writers & Bit(PendingWriter::Performance)) LoadPerformanceSettings();
    if (writers & Bit(PendingWriter::Macros)) {
        // Macros may have come back or gone: the list is read again.
        m_pages.macros->ReloadKeepingSelection();
    }
}
