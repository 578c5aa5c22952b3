// The profile list beside the pages: add, import, a row's menu (delete,
// export, rename), choosing a profile, and the profile manager.
#include "pages/ProfilesPage.h"
#include "pages/Refusal.h"

#include <windows.h>
// (after windows.h)
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "KeyboardCtrl.h"
#include "MScroll.h"
#include "MenuWnd.h"
#include "ProfileList.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/PageHost.h"
#include "pages/ProfileDlg.h"
#include "pages/ProfileFile.h"
#include "pages/ProfileRows.h"
#include "pages/ids/ProfileIds.h"
#include "services/LanguageText.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

namespace pid = ids::profiles;

namespace {

std::vector<CString> RowNames(WEXA::ProfileList* list)
{
    std::vector<CString> names;
    const int count = list ? list->GetItemCount() : 0;
    for (int i = 0; i < count; ++i) names.push_back(list->GetItemText(i));
    return names;
}

// Scrolls the list so that the selected row is in view (the frame's card
// shows a few rows at a time); the rows above stay in view while it fits.
// The bar's position is set as the list's own scroll to the top sets it, so
// the worker may call this as it refills the list.
void ScrollSelectedIntoView(WEXA::ProfileList* list)
{
    auto* bar = list ? dynamic_cast<WEXA::MScroll*>(list->GetScrollVertical()) : nullptr;
    const int row = list ? list->GetSelectItem() : -1;
    if (!bar || row < 0 || row >= list->GetItemCount()) return;
    const int height = list->GetItemHeight();
    const int view = list->GetRect().Height();
    const int content = list->GetItemCount() * height;
    const int max = bar->GetScrollMaxRange();
    if (content <= view || max <= 0 || (row + 1) * height <= view) return;
    // The list draws from content offset (content - view) x position / max.
    const long long offset = std::min(row * height, content - view);
    bar->m_nPosition = int((offset * max + (content - view) - 1) / (content - view));
    bar->SetRange();
    list->SetCurData(list->GetItemData(row));  // repaints
}

bool HasProfile(const std::vector<ProfileData*>& rows, int id)
{
    for (const ProfileData* row : rows)
        if (row->profile == id) return true;
    return false;
}

// The exchange file's dialogs: one "*.xml" filter each.
const wchar_t kExportFilter[] = L"Macro (*.xml)\0*.xml\0";
const wchar_t kImportFilter[] = L"Custom Key (*.xml)\0*.xml\0";
const wchar_t kExchangeExtension[] = L"xml";

// The entries of a row's menu.
struct MenuEntry
{
    int text;
    UINT command;
};
const MenuEntry kRowMenu[] = {
    {texts::kProfileRowMenuDelete, pid::kMenuDelete},
    {texts::kProfileRowMenuExport, pid::kMenuExport},
    {texts::kProfileRowMenuRename, pid::kMenuRename},
};

}  // namespace

WEXA::ProfileList* ProfilesPage::List() const
{
    return static_cast<WEXA::ProfileList*>(m_host.Control(pid::kList));
}

void ProfilesPage::Fill() const
{
    WEXA::ProfileList* list = List();
    if (!list) return;
    std::vector<ProfileData*> rows;
    bool unread = false;
    m_host.Database().GetProfiles(rows, &unread);
    // Profiles that cannot be read (another program holds the file) are not
    // none: the rows shown stay, and a list with none says why.
    if (unread) {
        FreeRecordList(rows);
        if (list->GetItemCount() == 0)
            list->SetEmptyText(m_host.Text(UnlistedTextId(m_host.Database())));
        return;
    }
    list->SetEmptyText(L"");
    m_rows.Fill(rows);
    FreeRecordList(rows);
    list->SetScrollPos(0);
    list->SetCurData(m_host.CurrentProfile());
    ScrollSelectedIntoView(list);
}

void ProfilesPage::Relabel() const
{
    // The names the rows were made from: the database is not read again (it
    // may be held by another program, and the rows are what the owner sees).
    m_rows.Relabel();
}

DeviceDataDB& ProfilesPage::Database() const
{
    return m_host.Database();
}

CString ProfilesPage::ProfileText() const
{
    return m_host.Text(texts::kShownNameStoredDefaultProfiles);
}

CString ProfilesPage::OwnText() const
{
    return m_host.Text(texts::kProfileLabel);
}

void ProfilesPage::ReportRefused()
{
    pages::Refused(m_host);
}

int ProfilesPage::ChosenProfile() const
{
    return m_host.CurrentProfile();
}

void ProfilesPage::BeforeChoosing()
{
    if (WEXA::ProfileList* list = List()) list->HideEdit(1);
}

void ProfilesPage::Chosen(int profile)
{
    m_host.SetCurrentProfile(profile);
    m_host.RunTaskWaiting(Task{TASK_APPLY_PROFILE, {}});
}

void ProfilesPage::ShowLimit(HWND parent) const
{
    // In the chosen language, like every other text.
    ShowMessageBox(parent, m_host.Text(texts::kTenProfilesMessage),
                   m_host.Text(texts::kAddProfileTooltip), MessageBoxKind::Notice);
}

LONG ProfilesPage::OnAdd()
{
    WEXA::ProfileList* list = List();
    if (!list) return 0;
    DeviceDataDB& db = m_host.Database();
    if (list->GetItemCount() >= kMaxProfiles) {
        ShowLimit(m_host.Window());
        return 0;
    }
    const CString name = MakeUniqueName(m_host.Text(texts::kProfileLabel), RowNames(list));
    int id = 0;
    {
        // The profile, its key and configuration rows and the switch to it are
        // one change: stored whole, or not at all and the owner is told.
        DeviceDataDB::Batch batch(db);
        id = db.AddProfile(NewProfileRecord(name));
        if (!id || !CreateDefaultKeyRows(db, id, m_host.KeyboardPicture()) ||
            !db.InsertDefaultConfig(id) || !db.SetActiveProfile(id) || !batch.Commit())
            id = 0;
    }
    if (!id) {
        pages::Refused(m_host);
        return 1;
    }
    list->SetSelectItem(m_rows.Add(id, name));
    m_host.SetCurrentProfile(id);
    m_host.QueueTask(Task{TASK_APPLY_PROFILE, {}});
    return 1;
}

void ProfilesPage::DeleteSelected()
{
    if (WEXA::ProfileList* list = List()) DeleteRow(list->GetSelectItem());
}

void ProfilesPage::DeleteRow(int row)
{
    WEXA::ProfileList* list = List();
    if (!list || list->GetItemCount() < 2) return;
    if (row < 0 || row >= list->GetItemCount()) return;
    DeviceDataDB& db = m_host.Database();
    // The row before takes the deleted one's place (the next one for the first).
    const int next = list->GetItemData(row > 0 ? row - 1 : 1);
    if (next <= 0) return;
    bool stored;
    {
        DeviceDataDB::Batch batch(db);
        stored =
            db.DeleteProfile(list->GetItemData(row)) && db.SetActiveProfile(next) && batch.Commit();
    }
    if (!pages::Kept(m_host, stored)) return;
    list->DeleteItem(row);
    list->SetSelectItem(row > 0 ? row - 1 : 0);
    m_host.SetCurrentProfile(next);
    m_host.QueueTask(Task{TASK_APPLY_PROFILE, {}});
}

LONG ProfilesPage::OnListEvent(UINT code, LONG_PTR row)
{
    return m_rows.OnListEvent(code, row);
}

LONG ProfilesPage::RowButtonClicked(int row)
{
    WEXA::ProfileList* list = List();
    if (!list) return 0;
    // The menu is the row's: its entries act on that row, and the list keeps
    // marking the current profile (the menu chooses nothing).
    m_menuProfile = row >= 0 ? list->GetItemData(row) : 0;
    if (m_menuProfile <= 0) return 0;
    // Not renaming: the menu's entry opens the box when asked.
    list->HideEdit(1);
    POINT at = {};
    GetCursorPos(&at);
    // The menu deletes itself once its window is gone.
    auto* menu = new WEXA::MenuWnd(m_host.MenuOwner());
    if (!menu->Create(m_host.Window(), CPoint(at.x, at.y), pid::kMenuMessage, L"img_menu.png", 30,
                      200, WEXA::BACK_MODE_FRAME)) {
        delete menu;
        return 1;
    }
    // The entries in the user's language.
    for (const MenuEntry& entry : kRowMenu)
        menu->AddMenu(m_host.Text(entry.text), entry.command, L"", 0, 0);
    menu->ShowModal2(1);
    return 1;
}

int ProfilesPage::MenuRow() const
{
    WEXA::ProfileList* list = List();
    if (!list) return -1;
    if (m_menuProfile <= 0) return list->GetSelectItem();
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemData(i) == m_menuProfile) return i;
    return -1;  // the menu's profile is gone meanwhile
}

LONG ProfilesPage::OnMenuCommand(LONG_PTR command)
{
    // A menu opened before the keyboard changed names a row of its profiles,
    // not of these: its entry does nothing.
    if (m_menuProfile < 0) {
        m_menuProfile = 0;
        return 1;
    }
    const int row = MenuRow();
    m_menuProfile = 0;
    switch (command) {
        case pid::kMenuDelete: DeleteRow(row); break;
        case pid::kMenuExport: ExportRow(row); break;
        case pid::kMenuRename:
            if (WEXA::ProfileList* list = List()) list->ShowEdit(row);
            break;
        default: break;
    }
    return 1;
}

void ProfilesPage::RunManager()
{
    // A file another program held and has let go of is taken up first (its
    // profiles read again, the owner told once), so the manager lists what it
    // holds instead of an empty list.
    m_host.TakeUpHeldFile();
    // The keyboard the manager is for, and its file: what the manager marks
    // there is put back there, whatever the window shows once it closes.
    std::string file;
    std::wstring model;
    {
        DeviceDataDB& db = m_host.Database();
        CAutoLock hold(db.m_lock);
        file = db.GetPath();
        model = db.ModelName();
    }
    ProfileDlg dialog(m_host.KeyboardPicture());
    if (!dialog.Create(m_host.Window(), kProfileDlgWindowName, 0x96020000, 0,
                       CRect(0, 0, 800, 600)))
        return;
    dialog.CenterWindow(nullptr);
    const UINT result = dialog.ShowModal(SW_SHOW);
    const int chosen = dialog.ChosenProfile();
    // Confirming without a selected row hands back 0: nothing changes.
    if (result == IDOK && chosen > 0 && chosen != m_host.CurrentProfile()) {
        if (m_host.Database().SetActiveProfile(chosen)) {
            m_host.SetCurrentProfile(chosen);
            if (WEXA::ProfileList* list = List()) list->SetCurData(chosen);
            m_host.QueueTask(Task{TASK_APPLY_PROFILE, {}});
        } else {
            pages::Refused(m_host);
        }
    } else {
        KeepCurrentProfileActive(file, model);
    }
    if (IsWindow(dialog.GetSafeHwnd())) dialog.DestroyWindow();
    CheckCurrentProfile();
}

void ProfilesPage::KeepCurrentProfileActive(const std::string& file, const std::wstring& model)
{
    // The manager marks the profile it adds or the row clicked active in the
    // file as it goes. Closed without a switch, the profile the pages and the
    // keyboard hold is the active one again (one the manager deleted is
    // replaced by CheckCurrentProfile). It goes into the manager's keyboard's
    // own file whatever load shows now (closed because its keyboard went, the
    // load it was opened in is over): it mends the file toward what the
    // keyboard holds, and is no change for any keyboard.
    DeviceDataDB& db = m_host.Database();
    const int current = m_host.CurrentProfile();
    if (current <= 0 || file.empty()) return;
    bool otherFile = false, stored = true;
    {
        // The file looked at stays open until the mark is back in it.
        CAutoLock hold(db.m_lock);
        const DeviceDataDB::ForModel only(model.c_str());
        if (!db.IsOpened() || db.GetPath() != file) {
            otherFile = true;
        } else {
            std::vector<ProfileData*> rows;
            db.GetProfiles(rows);
            const bool exists = HasProfile(rows, current);
            FreeRecordList(rows);
            if (!exists || db.GetActiveProfile() == current) return;
            stored = db.SetActiveProfile(current);
            otherFile = !stored && db.LastFailure() == StoreFailure::OtherKeyboard;
        }
    }
    // Another keyboard's file is open now: the keyboard's record keeps what
    // it holds, and its file's next load takes that profile again (nothing
    // is read into the row the manager marked).
    if (otherFile)
        m_host.KeyboardHoldsProfile(file, current);
    else
        pages::Kept(m_host, stored);
}

void ProfilesPage::CheckCurrentProfile()
{
    DeviceDataDB& db = m_host.Database();
    std::vector<ProfileData*> rows;
    bool unread = false;
    db.GetProfiles(rows, &unread);
    const bool exists = HasProfile(rows, m_host.CurrentProfile());
    FreeRecordList(rows);
    if (!exists && !unread) {
        // The dialog deleted the profile the pages show: take the active one.
        const int active = db.EnsureActiveProfile();
        if (active > 0 && active != m_host.CurrentProfile()) {
            m_host.SetCurrentProfile(active);
            m_host.QueueTask(Task{TASK_APPLY_PROFILE, {}});
        }
    }
    Fill();
}

void ProfilesPage::ExportSelected()
{
    if (WEXA::ProfileList* list = List()) ExportRow(list->GetSelectItem());
}

void ProfilesPage::ExportRow(int row)
{
    WEXA::ProfileList* list = List();
    if (!list || row < 0 || row >= list->GetItemCount()) return;
    std::wstring path;
    if (!m_host.ChooseFile(true, kExportFilter, kExchangeExtension, path)) return;
    const CString name = list->GetItemText(row);
    std::vector<KeyMacroData*> rows;
    m_host.Database().GetProfileKeyMacros(list->GetItemData(row), rows);
    const bool written = WriteProfileFile(path.c_str(), name, rows);
    FreeRecordList(rows);
    if (!written)
        m_host.AskUser(m_host.Text(texts::kProfileExportFileCannotWritten),
                       m_host.Text(texts::kProfileRowMenuExport), MessageBoxKind::Notice);
}

LONG ProfilesPage::OnImport()
{
    WEXA::ProfileList* list = List();
    if (!list) return 0;
    DeviceDataDB& db = m_host.Database();
    // The database counts too: the list may not show every row.
    std::vector<ProfileData*> profiles;
    const int stored = db.GetProfiles(profiles);
    FreeRecordList(profiles);
    if (list->GetItemCount() >= kMaxProfiles || stored >= kMaxProfiles) {
        ShowLimit(m_host.Window());
        return 0;
    }
    std::wstring path;
    if (!m_host.ChooseFile(false, kImportFilter, kExchangeExtension, path)) return 0;
    if (!PathFileExistsW(path.c_str())) return 0;

    // Rows are checked against the keys of the model the file goes to.
    WEXA::KeyboardCtrl* picture = m_host.KeyboardPicture();
    ModelKeyCodes keys;
    if (picture) {
        // The worker may refill the picture's keys meanwhile: read them under its lock.
        picture->EnterCriSec();
        for (const WEXA::KEY_INFO* key : picture->GetKeyItems())
            if (key) keys.insert(key->nKeyCode);
        picture->LeaveCriSec();
    }
    ImportedProfile imported;
    const ProfileFileError error = ReadProfileFile(path.c_str(), imported, &keys);
    if (error != ProfileFileError::None) {
        // Nothing is stored from a file that is not a whole, plain export.
        m_host.ShowDimmedMessage(m_host.Text(texts::kProfileImportRefused),
                                 m_host.Text(texts::kLCDImportGIF));
        return 1;
    }
    int id = 0;
    {
        // The profile, its rows and the switch to it are one change: stored
        // whole, or not at all and the owner is told; only a stored profile is
        // applied to the keyboard.
        DeviceDataDB::Batch batch(db);
        id = db.AddProfile(NewProfileRecord(imported.name));
        bool rowsStored = id > 0 && db.InsertDefaultConfig(id);
        if (rowsStored) {
            // Every row of the file is kept as it stands (also a function whose
            // values are 0), and keys of the picture the file does not name get
            // the rows a new profile has: every key keeps a row that later
            // edits update.
            std::vector<KeyMacroData> rows = imported.rows;
            std::vector<KeyMacroData> defaults;
            if (picture) defaults = PictureDefaultKeyRows(id, picture);
            for (KeyMacroData& row : rows) row.profile = id;
            for (const KeyMacroData& fallback : defaults) {
                bool named = false;
                for (const KeyMacroData& row : imported.rows) {
                    if (row.fn_layer == fallback.fn_layer && row.key_code == fallback.key_code) {
                        named = true;
                        break;
                    }
                }
                if (!named) rows.push_back(fallback);
            }
            rowsStored = rows.empty() || db.InsertKeyMacros(rows);
        }
        if (!rowsStored || !db.SetActiveProfile(id) || !batch.Commit()) id = 0;
    }
    if (!id) {
        pages::Refused(m_host);
        return 1;
    }

    list->SetSelectItem(m_rows.Add(id, imported.name));
    m_host.SetCurrentProfile(id);
    m_host.QueueTask(Task{TASK_APPLY_PROFILE, {}});
    if (imported.skipped > 0) {
        // Entries this keyboard cannot hold (or no program of ours wrote) were
        // left out; the user learns how many.
        m_host.AskUser(FillLanguageText(m_host.Text(texts::kProfileImportEntriesLeftOut),
                                        {std::to_wstring(imported.skipped).c_str()}),
                       m_host.Text(texts::kAddProfileTooltip), MessageBoxKind::Notice);
    }
    return 1;
}
