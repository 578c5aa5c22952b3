// KeyboardDlg: the pages' stores ahead of a keyboard write (into KeyboardSync,
// which puts them back when the write does not land), the database's refusals
// told, and the pages shown again after a put-back.
#include "CSwitchButton.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MacroList.h"
#include "mainwnd/KeyboardDlg.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/db/DeviceDataDB.h"

#include <utility>
#include "mainwnd/ids/MainWindowIds.h"
#include "services/TextIds.h"

using WEXA::KeyboardCtrl;

namespace {

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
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

void KeyboardDlg::KeyboardHoldsProfile(const std::string& file, int profile)
{
    // A keyboard whose apply did not finish is written from its file at its
    // next load: nothing of it is read back into any profile.
    m_sync.Record().Change(file, [profile](WriteConfirmation::Memory& keyboard) {
        if (keyboard.held != WriteConfirmation::Held::ApplyUnfinished && profile > 0)
            keyboard.confirmedProfile = profile;
    });
}

void KeyboardDlg::MacrosLeftUnsent(const std::string& file)
{
    m_sync.MacrosLeftUnsent(file);
}
