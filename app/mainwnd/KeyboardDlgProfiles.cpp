// KeyboardDlg: the profiles of the selected keyboard model: the load (tasks 4
// and 5, and the factory reset), the page refresh and the profile apply (task
// 6). The profile list and the manager are the profiles page's.
#include <vector>

#include "CSwitchButton.h"
#include "KeyLayerCtrl.h"
#include "KeyboardCtrl.h"
#include "TabCtrlEx.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/EffectsPage.h"
#include "pages/LightingPage.h"
#include "pages/MacrosPage.h"
#include "pages/MatrixPage.h"
#include "device/DeviceCommands.h"
#include "device/SettingsBlock.h"
#include "pages/ProfilesPage.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

namespace {

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

unsigned Bit(PendingWriter writer)
{
    return 1u << unsigned(writer);
}

}  // namespace

void KeyboardDlg::LoadProfiles()
{
    DeviceDataDB& db = Db();
    // What a write that did not land left in this file while another was
    // open goes back first: the file holds what its keyboard holds.
    m_sync.PutBackOwed();
    std::vector<ProfileData*> rows;
    bool unread = false;
    db.GetProfiles(rows, &unread);
    // A new database: three profiles, the first active. Their ids are the ones
    // the inserts gave (a table emptied elsewhere does not count from 1 again).
    // A table that could not be read (another program held the file a
    // moment) is not an empty one: nothing is added to it.
    std::vector<int> created;
    bool stored = true;
    // What this keyboard holds against its own file (another's is that one's).
    const std::string file = db.GetPath();
    if (rows.empty() && !unread && db.IsOpened()) {
        // The file's first read of the keyboard is owed until it is done: a
        // load cut short before it (another keyboard picked, the keyboard
        // gone, the program ended) leaves the next one to do it.
        m_sync.Record().Change(
            file, [](WriteConfirmation::Memory& keyboard) { keyboard.firstReadUnfinished = true; });
        // One change: the three profiles with their rows, the first active,
        // or none of them.
        DeviceDataDB::Batch batch(db);
        const CString base = LangText(texts::kProfileLabel);
        for (int n = 1; n <= 3 && stored; ++n) {
            CString name;
            name.Format(L"%s %d", static_cast<const wchar_t*>(base), n);
            const int id = db.AddProfile(NewProfileRecord(name));
            stored = id > 0 &&
                     (!created.empty() ||
                      CreateDefaultKeyRows(
                          db, id, CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))) &&
                     db.InsertDefaultConfig(id);
            if (stored) created.push_back(id);
        }
        stored = stored && db.SetActiveProfile(created.front()) && batch.Commit();
        if (!stored) created.clear();
    }
    FreeRecordList(rows);
    // Exactly one profile is active: with none (or several), the first is
    // chosen and stored, so no page ever works on a profile that is not there.
    bool activeStored = true;
    m_currentProfile = db.EnsureActiveProfile(&activeStored);
    const WriteConfirmation::Memory memory = m_sync.Record().Of(file);
    // The keyboard holds another profile in full than the one its file marks
    // active (a window that marked a row was closed as the keyboard went, and
    // the mark could not be put back): that profile is the current one
    // again, so that what the keyboard holds is read into the profile it came
    // from, never over another. A new file has no profile the keyboard holds.
    CString held;
    if (created.empty() && memory.held != WriteConfirmation::Held::ApplyUnfinished &&
        memory.confirmedProfile > 0 && memory.confirmedProfile != m_currentProfile &&
        db.GetProfileName(memory.confirmedProfile, held)) {
        m_currentProfile = memory.confirmedProfile;
        activeStored = db.SetActiveProfile(memory.confirmedProfile) && activeStored;
    }
    if (db.IsOpened() && (!stored || !activeStored)) ReportStoreFailure();
    m_pages.profiles->Fill();

    m_currentFnLayer = 0;
    LoadLightModes();
    if (PagesOf(m_connection.type).HasMatrixScreen()) LoadMatrixModes();

    HidDeviceManager& hid = HidDeviceManager::Instance();
    // After an apply the keyboard did not finish, its tables are part one
    // profile, part another: the stored profile is the truth and is applied
    // again, nothing is read back over it.
    // This keyboard's own: another's unfinished write is that one's.
    const bool reapply = memory.held == WriteConfirmation::Held::ApplyUnfinished;
    // A file this load made, or one whose first load was cut short, starts
    // from what the keyboard runs: the light values of its active modes too,
    // not only the modes (its rows were seeded with the program's defaults).
    const bool firstRead = !created.empty() || memory.firstReadUnfinished;
    bool lightValuesRead = false, keysRead = false;
    if (BeginDeviceSession(hid) && ReadDeviceInfo(firstRead, &lightValuesRead) &&
        ReadDefaultKeyTables() && ReadLedMap() && !reapply && ReadKeyFunctions()) {
        keysRead = true;
        const int profile = m_currentProfile.load();  // its keys are the keyboard's
        m_sync.Record().Change(file, [profile](WriteConfirmation::Memory& keyboard) {
            keyboard.confirmedProfile = profile;
        });
    }
    EndDeviceSession(hid);
    if (reapply) AppendTask(TASK_APPLY_PROFILE);
    if (memory.macrosUnfinished) AppendTask(TASK_UPLOAD_MACROS);

    // The other new profiles start from the first one's keys as the read
    // left them (those a load cut short left without keys, at the next).
    // Before the keys are read, the first profile's rows are the picture's
    // seed (no function on the Fn layers), not what the keyboard runs: they
    // are copied nowhere, and the next load reads them.
    bool copied = true;
    if (firstRead && keysRead) {
        std::vector<ProfileData*> profiles;
        db.GetProfiles(profiles);
        std::vector<KeyMacroData*> source;
        db.GetProfileKeyMacros(m_currentProfile, source);
        for (const ProfileData* profile : profiles) {
            if (source.empty() || profile->profile == m_currentProfile ||
                db.CountKeyMacros(profile->profile) > 0)
                continue;
            std::vector<KeyMacroData> copies;
            for (const KeyMacroData* row : source) {
                copies.push_back(*row);
                copies.back().profile = profile->profile;
            }
            copied = Reported(db.InsertKeyMacros(copies)) && copied;
        }
        FreeRecordList(source);
        FreeRecordList(profiles);
    }
    if (firstRead && lightValuesRead && keysRead && copied)
        m_sync.Record().Change(file, [](WriteConfirmation::Memory& keyboard) {
            keyboard.firstReadUnfinished = false;
        });
    RefreshPages();
    // The pages show this model's settings now: the owner's input acts on them.
    // (The load the worker's task is for; with no task, the current one.)
    unsigned load = 0;
    if (!KeyboardScope::Acting::Current(load)) load = m_scope.Load();
    m_scope.Loaded(load);
}

void KeyboardDlg::RefreshPages()
{
    if (m_config.Has(ProgramConfig::kKeyAssignments)) LoadKeyAssignments(m_currentProfile);
    if (m_config.Has(ProgramConfig::kLighting)) LoadLightModes();
    if (m_config.Has(ProgramConfig::kMacros)) LoadMacroPage();
    const ModelPages pages = PagesOf(m_connection.type);
    if (pages.HasMatrixScreen()) LoadMatrixModes();
    if (m_config.Has(ProgramConfig::kMusic)) {
        ComputeSpectrumSamples();
        LoadMusicLayer(m_currentProfile);
    }
    // Only a model with the screen has the LCD page: another gets no
    // animation rows or folders of its own.
    const bool lcdFeature = (m_connection.mode == 0 && m_config.Has(ProgramConfig::kLcd)) ||
                            (m_connection.mode == 1 && m_config.wirelessFeatureFlags != 0);
    if (lcdFeature && pages.HasLcd()) LoadLcdPage();
    LoadPerformanceSettings();
}

bool KeyboardDlg::ApplyProfileToDevice()
{
    const int profile = m_currentProfile;
    // Profile 0 (none active) has nothing to write: an empty profile would
    // leave the keyboard with its default tables and no colours.
    if (profile <= 0) return true;
    auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    const std::string file = Db().GetPath();
    SetKeyboardHeld(file, WriteConfirmation::Held::ApplyUnfinished);
    if (m_config.Has(ProgramConfig::kKeyAssignments)) {
        m_currentFnLayer = 0;
        if (auto* layers = CtlAs<WEXA::KeyLayerCtrl>(ids::main::kKeyLayerTab))
            layers->SetCurrentLayer(0);
        m_selectedKey = -2;
        LoadKeyAssignments(profile);
        // All four layers, whatever single-key writes are still queued.
        if (!KeyTables().WriteKeyFunctions(profile, KeyTarget::All())) {
            FallBackToConfirmedProfile(profile);
            return false;
        }
    }
    m_sync.Record().Change(file, [profile](WriteConfirmation::Memory& keyboard) {
        keyboard.confirmedProfile = profile;
    });
    LoadPerformanceSettings();
    // The profile's performance values are the keyboard's too: without them it
    // would keep the profile before's while the page shows this one's, and the
    // next connect would read those back into this profile.
    const bool performance = SendPerformanceSettings();
    LoadLightModes();
    ClearPickedKeys();
    if (auto* customLight = CtlAs<WEXA::CSwitchButton>(ids::light::kLiveColoursSwitch))
        customLight->SetCheck(0);
    // The zone shown, as the file stores it (and a user mode's colours).
    bool lit;
    if (m_pages.lighting->Mode() >= 128) {
        if (picture && m_currentPage == ids::main::kLightingTabItem)
            picture->SetKeyboardCtrlMode(103);
        lit = SendLightMode(m_pages.lighting->ModeWrite());
        lit = WriteUserKeyColors(m_pages.lighting->UserColours()) && lit;
    } else {
        if (picture && m_currentPage == ids::main::kLightingTabItem) ShowLightingOnPicture();
        lit = SendLightMode(m_pages.lighting->ModeWrite());
    }
    // The other zones the keyboard has, as the profile stores them: the
    // keyboard would otherwise keep the profile before's there.
    const int shownZone = m_pages.lighting->ModeWrite().zone;
    for (int zone = 0; zone <= 2; ++zone) {
        if (zone == shownZone || (zone == 1 && !m_board.deviceInfo.zone1Present) ||
            (zone == 2 && !m_board.deviceInfo.zone2Present))
            continue;
        int mode = 0;
        bool sent = StoredZoneMode(Db(), profile, zone, mode);
        sent = sent && SendLightMode(LightModeData{profile, zone});
        if (sent && zone == 0 && mode >= 128)
            sent = WriteUserKeyColors(UserKeyColoursData{profile, mode});
        lit = sent && lit;
    }
    // The matrix page's modes first: a profile that never showed them gets
    // its stored modes there, and the screen is sent what the file stores.
    if (PagesOf(m_connection.type).HasMatrixScreen()) {
        LoadMatrixModes();
        lit = SendMatrixMode(MatrixModeData{profile}) && lit;
    }
    if (m_currentPage == ids::main::kEffectsTabItem)
        m_pages.effects->PageShown();
    else
        m_pages.effects->LoadMode();
    // The key tables are the keyboard's. Its lighting and performance values
    // are too unless a write of them failed: then its settings block still
    // holds the profile before, which a connect must not read back over this
    // one; the task's end (KeyboardSync::Settle) marks it so that the next
    // connect applies the profile again instead, and tells the owner.
    if (!lit || !performance) return false;
    SetKeyboardHeld(file, WriteConfirmation::Held::InStep);
    return true;
}

void KeyboardDlg::SetKeyboardHeld(const std::string& file, WriteConfirmation::Held held)
{
    m_sync.SetHeld(file, held);
}

void KeyboardDlg::FallBackToConfirmedProfile(int failed)
{
    // An apply the owner's pick cut short falls back to nothing: its
    // keyboard's next load applies the file.
    unsigned load = 0;
    if (KeyboardScope::Acting::Current(load) && !m_scope.IsCurrent(load)) return;
    const int confirmed = m_sync.Record().Of(Db().GetPath()).confirmedProfile;
    // The profile the keyboard last took in full becomes the current one again
    // and is applied anew over what of the failed one got through; when that
    // is the one that failed, or one deleted since, it stays (no endless retry).
    CString name;
    if (confirmed <= 0 || confirmed == failed || !Db().GetProfileName(confirmed, name)) return;
    m_currentProfile = confirmed;
    Reported(Db().SetActiveProfile(confirmed));
    m_pages.profiles->Fill();
    AppendTask(TASK_APPLY_PROFILE);
}

void KeyboardDlg::ShowTakenBackSettings()
{
    const unsigned writers = m_sync.TakeShownAgain();
    if (!writers) return;
    if (writers & (Bit(PendingWriter::Light) | Bit(PendingWriter::UserColours))) {
        // The mode list, the active mode and its controls from the database.
        if (m_config.Has(ProgramConfig::kLighting)) LoadLightModes();
        auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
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
