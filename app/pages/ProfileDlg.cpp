// ProfileDlg: the profile manager's controls, its list and the add, delete,
// rename and choose actions.
#include "pages/ProfileDlg.h"

#include <vector>

#include "CArea.h"
#include "CIconButton.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MText.h"
#include "ProfileList.h"
#include "services/LanguageText.h"
#include "dialogs/CUIMessageBox.h"
#include "pages/ProfileRows.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

namespace {

// ARGB with the alpha byte first, so 0xFF makes the text opaque. The add, cancel and confirm
// buttons share it.
const Gdiplus::ARGB kButtonTextColor = 0xFF3A4E60;

// The instance must exist before a method here runs; whether its file is open is a separate
// question, asked with IsOpened().
DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

// Reads the names from the rows on screen, not from the database, in row order. A null list gives
// an empty vector.
std::vector<CString> ShownNames(WEXA::ProfileList* list)
{
    std::vector<CString> names;
    const int count = list ? list->GetItemCount() : 0;
    for (int i = 0; i < count; ++i) names.push_back(list->GetItemText(i));
    return names;
}

}  // namespace

// The control pointers stay null until InitUI creates them, so the methods test them before use.
// Profile id 1 stands only until LoadProfiles or a click replaces it.
ProfileDlg::ProfileDlg(WEXA::KeyboardCtrl* picture)
    : m_chosenProfile(1),
      m_titleBand(nullptr),
      m_title(nullptr),
      m_closeButton(nullptr),
      m_addButton(nullptr),
      m_list(nullptr),
      m_cancelButton(nullptr),
      m_confirmButton(nullptr),
      m_picture(picture),
      m_rows(*this)
{}

ProfileDlg::~ProfileDlg() = default;

// LoadProfiles gives up without m_list, so the list has to exist by the time the base class
// returns.
int ProfileDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    LoadProfiles();
    // SWP_NOSIZE and SWP_NOMOVE make the four zeros ignored: the call only raises the window above
    // non-topmost ones and shows it, with the list already filled.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    return 1;
}

void ProfileDlg::InitUI(CRect client)
{
    const int w = client.right;
    const int h = client.bottom;
    const int cx = (client.right - client.left) / 2;
    const Gdiplus::Color buttonText(kButtonTextColor);
    // Enter, in the rename field too, is the confirm button; Escape is Cancel.
    SetDialogKeys(kConfirmId, kCancelId);

    // Here and below, dynamic_cast turns a failed creation or another class into null, and the
    // block that styles the control is then skipped.
    m_titleBand = dynamic_cast<WEXA::CArea*>(
        CreateArea(L"CArea", kTitleBandId, CRect(1, 1, w - 1, 60), L"", 1, 1));
    if (m_titleBand) m_titleBand->SetTransparent(0, 0, 0xF4ECE9);
    m_title =
        dynamic_cast<WEXA::MText*>(CreateArea(L"MText", kTitleId, CRect(15, 15, 135, 45),
                                              GetLanguageText(texts::kProfileManagerButton), 1, 1));
    if (m_title) {
        m_title->SetTextColor(Gdiplus::Color(0xFF3A4E60));
        m_title->SetFont(L"Roboto-Bold", 20, Gdiplus::FontStyleBold);
    }
    m_closeButton = dynamic_cast<WEXA::CImageButton*>(
        CreateControl(L"CImageButton", kCloseId, CRect(w - 40, 12, w - 12, 40), L"", 1, 1));
    if (m_closeButton) {
        // The title bar's close glyph is light; this one stands on white.
        m_closeButton->SetImage(L"img_sys_close.png", 4);
        m_closeButton->SetTooltip(GetLanguageText(texts::kCloseButtonTooltipProfileManager));
    }
    m_addButton = dynamic_cast<WEXA::CIconButton*>(
        CreateControl(L"CIconButton", kAddId, CRect(20, 80, 180, 116),
                      GetLanguageText(texts::kAddProfileTooltip), 1, 1));
    if (m_addButton) {
        m_addButton->SetImage(L"img_button2.png", 4);
        m_addButton->SetTextColor(buttonText);
        m_addButton->SetIconImage(L"icon\\icon_add.png", 1);
    }
    // The list ends at h - 80 and the bottom buttons start at h - 60, which leaves a gap of 20 at
    // any height.
    m_list = dynamic_cast<WEXA::ProfileList*>(
        CreateControl(L"ProfileList", kListId, CRect(20, 130, w - 20, h - 80), L"", 1, 1));
    if (m_list) {
        m_list->SetImage(L"imglist_del.png", 2);
        m_list->SetItemBkg(L"img_tab_item.png");
    }
    // Cancel and confirm mirror each other around cx: in a client 400 wide, cx is 200, cancel
    // spans 50 to 170 and confirm 230 to 350.
    m_cancelButton = dynamic_cast<WEXA::MButton*>(
        CreateControl(L"MButton", kCancelId, CRect(cx - 150, h - 60, cx - 30, h - 30),
                      GetLanguageText(texts::kDialogCancelButton), 1, 1));
    if (m_cancelButton) {
        m_cancelButton->SetImage(L"img_button2.png", 4);
        m_cancelButton->SetTextColor(buttonText);
    }
    m_confirmButton = dynamic_cast<WEXA::MButton*>(
        CreateControl(L"MButton", kConfirmId, CRect(cx + 30, h - 60, cx + 150, h - 30),
                      GetLanguageText(texts::kDialogConfirmButton), 1, 1));
    if (m_confirmButton) {
        m_confirmButton->SetImage(L"img_button2.png", 4);
        m_confirmButton->SetTextColor(buttonText);
    }
}

void ProfileDlg::UISize(CRect) {}

// List events go out before the code test because the list has codes of its own, with the row in
// lparam. Other controls act on code 2 alone. Adds and deletes are committed as they happen, not
// held back until confirm.
LONG ProfileDlg::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR lparam)
{
    if (id == kListId) return OnProfileListEvent(code, lparam);
    if (code != 2) return 0;
    switch (id) {
        case kCloseId:
        case kCancelId: DoCancel(); return 1;
        case kAddId: return OnProfileAdd();
        case kConfirmId:
            // Taken from the selected row before DoOK, so the id is in place when the dialog ends;
            // without a list it is 0.
            m_chosenProfile = m_list ? m_list->GetItemData(m_list->GetSelectItem()) : 0;
            DoOK();
            return 1;
        default: return 1;
    }
}

void ProfileDlg::LoadProfiles()
{
    if (!m_list) return;
    DeviceDataDB& db = Db();
    m_list->ClearList();
    std::vector<ProfileData*> rows;
    bool unread = false;
    db.GetProfiles(rows, &unread);
    bool stored = true;
    // A table that could not be read is not an empty one: nothing is added.
    if (rows.empty() && !unread && db.IsOpened()) {
        // The three profiles with their rows, the first active, or none.
        DeviceDataDB::Batch batch(db);
        const CString base = GetLanguageText(texts::kShownNameStoredDefaultProfiles);
        int first = 0;
        for (int n = 1; n <= 3 && stored; ++n) {
            CString name;
            name.Format(L"%s %d", static_cast<const wchar_t*>(base), n);
            const int id = db.AddProfile(NewProfileRecord(name));
            stored =
                id > 0 && CreateDefaultKeyRows(db, id, m_picture) && db.InsertDefaultConfig(id);
            // Keeps the id of the first profile made: ids 4, 5 and 6 leave 4 here, the one made
            // active below.
            if (stored && !first) first = id;
        }
        // Commit is reached only when each step before it succeeded; one failure ends the loop and
        // skips both calls.
        stored = stored && db.SetActiveProfile(first) && batch.Commit();
    }
    // The first read found nothing, so the rows just created are fetched here. A failure of this
    // second read also sets unread.
    if (rows.empty() && !unread) db.GetProfiles(rows, &unread);
    // Profiles that cannot be read are not none: the list says why it is empty.
    m_list->SetEmptyText(unread ? static_cast<const wchar_t*>(GetLanguageText(UnlistedTextId(db)))
                                : L"");
    m_rows.Fill(rows);
    // The records are freed right after Fill, so the rows must not keep pointers to them.
    FreeRecordList(rows);
    bool activeStored = true;
    m_chosenProfile = db.EnsureActiveProfile(&activeStored);
    // A database that is not open brings no message here, and two failures together bring just
    // one.
    if (db.IsOpened() && (!stored || !activeStored)) ReportRefused();
    // Selects by profile id, not by row index.
    m_list->SetCurData(m_chosenProfile);
}

LONG ProfileDlg::OnProfileAdd()
{
    if (!m_list) return 0;
    DeviceDataDB& db = Db();
    if (m_list->GetItemCount() >= kMaxProfiles) {
        ShowMessageBox(GetSafeHwnd(), GetLanguageText(texts::kTenProfilesMessage),
                       GetLanguageText(texts::kAddProfileTooltip), MessageBoxKind::Notice);
        return 0;
    }
    // The new name is made unique against the names listed, so the list must match the stored
    // profiles.
    const CString name =
        MakeUniqueName(GetLanguageText(texts::kShownNameStoredDefaultProfiles), ShownNames(m_list));
    int id = 0;
    {
        // Stored whole, or not at all and the owner is told.
        DeviceDataDB::Batch batch(db);
        id = db.AddProfile(NewProfileRecord(name));
        // The steps run left to right and stop at the first failure, with Commit last. Setting id
        // to 0 marks the refusal for the test after the block, when the batch has already ended
        // and no message box holds it open.
        if (!id || !CreateDefaultKeyRows(db, id, m_picture) || !db.InsertDefaultConfig(id) ||
            !db.SetActiveProfile(id) || !batch.Commit())
            id = 0;
    }
    if (!id) {
        ReportRefused();
        return 1;
    }
    m_list->SetSelectItem(m_rows.Add(id, name));
    m_chosenProfile = id;
    m_list->UpdateControl(1, 0);
    return 1;
}

LONG ProfileDlg::OnProfileListEvent(UINT code, LONG_PTR row)
{
    return m_rows.OnListEvent(code, row);
}

DeviceDataDB& ProfileDlg::Database() const
{
    return Db();
}

CString ProfileDlg::ProfileText() const
{
    return GetLanguageText(texts::kShownNameStoredDefaultProfiles);
}

CString ProfileDlg::OwnText() const
{
    return GetLanguageText(texts::kShownNameStoredDefaultProfiles);
}

// The text follows the failure the database recorded last, so call this straight after the refused
// change.
void ProfileDlg::ReportRefused()
{
    // Told over the manager, why the database refused the change.
    ShowMessageBox(GetSafeHwnd(), GetLanguageText(StoreFailureTextId(Db().LastFailure())),
                   GetLanguageText(texts::kChangeNotSavedTitle), MessageBoxKind::Notice);
}

LONG ProfileDlg::RowButtonClicked(int row)
{
    // The row's delete button: that row goes, whichever is chosen; never the last.
    if (!m_list || m_list->GetItemCount() < 2 || row < 0) return 0;
    DeviceDataDB& db = Db();
    // The row before takes the deleted one's place (the next one for the
    // first); the delete and the switch are one change.
    const int next = m_list->GetItemData(row > 0 ? row - 1 : 1);
    bool stored;
    {
        DeviceDataDB::Batch batch(db);
        stored = next > 0 && db.DeleteProfile(m_list->GetItemData(row)) &&
                 db.SetActiveProfile(next) && batch.Commit();
    }
    // The list is changed only after the commit, so on refusal it still shows the stored profiles.
    if (!stored) {
        ReportRefused();
        return 1;
    }
    m_list->DeleteItem(row);
    // Indexes have shifted by now: when row 0 was deleted, the neighbour read at index 1 sits at
    // 0.
    m_list->SetSelectItem(row > 0 ? row - 1 : 0);
    m_chosenProfile = next;
    m_list->UpdateControl(1, 0);
    return 1;
}
