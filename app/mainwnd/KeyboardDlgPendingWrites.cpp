// KeyboardDlg: settings the pages store ahead of a keyboard write, kept until
// the keyboard confirms the write and put back when it does not, so that the
// database and the pages show what the keyboard holds.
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

const int kMatrixLightType = 16;

unsigned Bit(PendingWriter writer)
{
    return 1u << unsigned(writer);
}

void PutBack(const StoredBefore& row)
{
    // Into the file it was stored in, or nowhere.
    const DeviceDataDB::ForModel only(row.model.c_str());
    switch (row.kind) {
        case StoredBefore::LightRow:
            if (row.existed) Db().UpdateLight(row.profile, row.type, row.mode, row.light);
            break;
        case StoredBefore::ActiveMode:
            Db().SetActiveLightMode(row.profile, row.type, row.activeMode);
            break;
        case StoredBefore::Config:
            // A value that was missing counted as 0 for every reader.
            Db().SetConfigValue(row.profile, row.key.c_str(),
                                row.existed ? row.text.c_str() : L"0");
            break;
        case StoredBefore::UserColours:
            Db().ReplaceUserLightRgb(row.profile, row.type, row.colours);
            break;
        case StoredBefore::MacroEvents: Db().ReplaceMacroRecords(row.type, row.events); break;
        case StoredBefore::MacroAdded: Db().DeleteMacro(row.type); break;
        case StoredBefore::MacroDeleted: Db().RestoreMacro(row.macro, row.events); break;
    }
}

}  // namespace

bool KeyboardDlg::ReportStoreFailure()
{
    const StoreFailure failure = Db().LastFailure();
    HWND window = GetSafeHwnd();
    if (!window) return false;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        ::PostMessageW(window, KBM_STORE_FAILED, WPARAM(failure), 0);
    else
        OnStoreFailed(int(failure));
    return false;
}

LONG KeyboardDlg::OnStoreFailed(int failure)
{
    // A change meant for the keyboard picked before, refused as the window
    // had moved to another: dropped, as the owner moved on (nothing of theirs
    // is lost: the change was for a keyboard no longer shown).
    if (StoreFailure(failure) == StoreFailure::OtherKeyboard) return 1;
    // A file another program holds (when the model was picked, when its
    // load read it, or at a change) is let go of, and the owner's next
    // change is where its release is noticed: what the other program left
    // is read again (the profiles and the pages), the owner is told once,
    // and the change is made again over it.
    if (StoreFailure(failure) == StoreFailure::Locked) {
        if (Db().IsOpened())
            Db().LetGoHeldFile();
        else if (TakeUpHeldFile())
            return 1;
    }
    // One message at a time: a slider dragged over a refusing file asks once.
    if (m_confirmation.storeFailureShown) return 1;
    m_confirmation.storeFailureShown = true;
    AskUser(LangText(StoreFailureTextId(StoreFailure(failure))),
            LangText(texts::kChangeNotSavedTitle), MessageBoxKind::Notice);
    m_confirmation.storeFailureShown = false;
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
    StoredBefore before;
    before.kind = StoredBefore::LightRow;
    before.profile = m_currentProfile;
    before.type = type;
    before.mode = mode;
    const PendingWriter writer =
        type == kMatrixLightType ? PendingWriter::Matrix : PendingWriter::Light;
    return Reported(m_confirmation.pending.Store(writer, before, [&] {
        before.model = Db().ModelName();
        before.existed = Db().GetLight(before.profile, type, mode, before.light);
        return Db().UpdateLight(before.profile, type, mode, row);
    }));
}

bool KeyboardDlg::StoreActiveLightMode(int type, int mode)
{
    StoredBefore before;
    before.kind = StoredBefore::ActiveMode;
    before.profile = m_currentProfile;
    before.type = type;
    const PendingWriter writer =
        type == kMatrixLightType ? PendingWriter::Matrix : PendingWriter::Light;
    return Reported(m_confirmation.pending.Store(writer, before, [&] {
        before.model = Db().ModelName();
        before.existed = true;
        before.activeMode = Db().GetActiveLightMode(before.profile, type);
        before.changed = before.activeMode != mode;
        return Db().SetActiveLightMode(before.profile, type, mode);
    }));
}

bool KeyboardDlg::StoreConfigValue(PendingWriter writer, const wchar_t* key, const wchar_t* value)
{
    StoredBefore before;
    before.kind = StoredBefore::Config;
    before.profile = m_currentProfile;
    before.key = key;
    return Reported(m_confirmation.pending.Store(writer, before, [&] {
        before.model = Db().ModelName();
        CString text;
        before.existed = Db().GetConfigValue(before.profile, key, text);
        before.text = text.GetString();
        before.changed = !before.existed || before.text != value;
        // A value not there yet (a key earlier versions did not keep) is added.
        return Db().StoreConfigValue(before.profile, key, value);
    }));
}

bool KeyboardDlg::StoreUserKeyColors(int userMode, const std::vector<UserLightRgbData>& colours)
{
    StoredBefore before;
    before.kind = StoredBefore::UserColours;
    before.profile = m_currentProfile;
    before.type = userMode;
    return Reported(m_confirmation.pending.Store(PendingWriter::UserColours, before, [&] {
        before.model = Db().ModelName();
        std::vector<UserLightRgbData*> rows;
        Db().GetUserLightRgb(before.profile, userMode, rows);
        for (const UserLightRgbData* row : rows) before.colours.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().ReplaceUserLightRgb(before.profile, userMode, colours);
    }));
}

bool KeyboardDlg::StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events,
                                   const std::string* file, bool* otherFile)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroEvents;
    before.type = macroId;
    bool elsewhere = false;
    const bool stored = m_confirmation.pending.Store(PendingWriter::Macros, before, [&] {
        // The file looked at stays open until the events are in it: a model
        // picked meanwhile closes it after.
        CAutoLock hold(Db().m_lock);
        if (file && (!Db().IsOpened() || Db().GetPath() != *file)) {
            elsewhere = true;
            return false;
        }
        before.model = Db().ModelName();
        std::vector<MacroRecordData*> rows;
        Db().GetMacroRecords(macroId, rows);
        for (const MacroRecordData* row : rows) before.events.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().ReplaceMacroRecords(macroId, events);
    });
    if (otherFile) *otherFile = elsewhere;
    return elsewhere ? false : Reported(stored);
}

int KeyboardDlg::StoreNewMacro(const wchar_t* name)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroAdded;
    int macroId = 0;
    Reported(m_confirmation.pending.Store(PendingWriter::Macros, before, [&] {
        before.model = Db().ModelName();
        macroId = Db().AddMacro(name);
        // Kept under its new id: the entry is made once the row is stored.
        before.type = macroId;
        return macroId > 0;
    }));
    return macroId;
}

bool KeyboardDlg::StoreDeletedMacro(int macroId)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroDeleted;
    before.type = macroId;
    return Reported(m_confirmation.pending.Store(PendingWriter::Macros, before, [&] {
        before.model = Db().ModelName();
        if (!Db().GetMacro(macroId, before.macro)) return false;
        std::vector<MacroRecordData*> rows;
        Db().GetMacroRecords(macroId, rows);
        for (const MacroRecordData* row : rows) before.events.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().DeleteMacro(macroId);
    }));
}

void KeyboardDlg::TakeBackStoredWrites(PendingWriter writer, std::vector<StoredBefore> taken)
{
    // The entries stored while the write ran or behind it go too: the keyboard
    // holds none of them.
    for (StoredBefore& later : m_confirmation.pending.Take(writer))
        taken.push_back(std::move(later));
    std::vector<const StoredBefore*> done;
    for (const StoredBefore& row : taken) {
        bool seen = false;
        for (const StoredBefore* earlier : done) seen = seen || earlier->SameRowAs(row);
        if (seen) continue;  // the oldest is what the keyboard holds
        done.push_back(&row);
    }
    // Newest first: each entry undoes its own store.
    for (auto row = done.rbegin(); row != done.rend(); ++row) PutBack(**row);
    m_confirmation.takenBackWriters |= Bit(writer);
    ReportUnconfirmedWrite();
}

void KeyboardDlg::ShowTakenBackSettings()
{
    const unsigned writers = m_confirmation.takenBackWriters.exchange(0);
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
