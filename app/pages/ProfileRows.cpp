// Profile names as rows show them, the first free default name, a new
// profile's default key rows, and a profile list's rows and events.
#include "pages/ProfileRows.h"

#include <cwchar>

#include "KeyboardCtrl.h"
#include "ProfileList.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

namespace {

bool StartsWith(const wchar_t* text, const wchar_t* prefix, size_t& length)
{
    length = wcslen(prefix);
    return wcsncmp(text, prefix, length) == 0;
}

// A name exactly as the program makes it from a Chinese word: "配置" of
// earlier versions, "設定檔" of Traditional Chinese (the word, a space and a
// number as MakeUniqueName forms it); length is the word's. An owner's name
// that only begins so is not one.
bool IsMadeName(const wchar_t* stored, size_t& length)
{
    for (const wchar_t* word : {L"\x914D\x7F6E", L"\x8A2D\x5B9A\x6A94"}) {
        if (!StartsWith(stored, word, length) || stored[length] != L' ') continue;
        const wchar_t* digits = stored + length + 1;
        int n = 0, count = 0;
        for (; digits[count] >= L'0' && digits[count] <= L'9' && count < 5; ++count)
            n = n * 10 + (digits[count] - L'0');
        if (count > 0 && digits[count] == 0 && digits[0] != L'0' && n <= 1000) return true;
    }
    return false;
}

}  // namespace

CString ShownProfileName(const wchar_t* stored, const wchar_t* profileText, const wchar_t* ownText)
{
    if (!stored) return CString();
    size_t length = 0;
    if (StartsWith(stored, L"Profile", length) ||
        StartsWith(stored, L"\x914D\x7F6E\x6587\x4EF6", length))
        return CString(profileText) + (stored + length);
    if (StartsWith(stored, L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8", length))
        return CString(ownText) + (stored + length);
    if (IsMadeName(stored, length)) return CString(profileText) + (stored + length);
    return CString(stored);
}

CString MakeUniqueName(const wchar_t* base, const std::vector<CString>& shownNames)
{
    CString candidate;
    for (int n = 1;; ++n) {
        candidate.Format(L"%s %d", base ? base : L"", n);
        if (n >= 1000) return candidate;
        bool taken = false;
        for (const CString& name : shownNames) {
            if (name == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken) return candidate;
    }
}

std::vector<KeyMacroData> DefaultKeyRows(int profile, const std::vector<WEXA::KEY_INFO*>& keys)
{
    std::vector<KeyMacroData> rows;
    for (const WEXA::KEY_INFO* key : keys) {
        if (!key) continue;
        for (int layer = 0; layer < 4; ++layer) {
            KeyMacroData row;
            row.profile = profile;
            row.fn_layer = layer;
            row.key_code = key->nKeyCode;
            row.layout_value = key->nKeyCode;
            row.layout_desc = key->strDesc;
            row.macro_type = 2;
            row.macro_value = layer == 0 ? key->nKeyCode : 0;
            row.macro_desc = layer == 0 ? key->strDesc : CString();
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<KeyMacroData> PictureDefaultKeyRows(int profile, WEXA::KeyboardCtrl* picture)
{
    if (!picture) return {};
    picture->EnterCriSec();
    std::vector<KeyMacroData> rows = DefaultKeyRows(profile, picture->GetKeyItems());
    picture->LeaveCriSec();
    return rows;
}

bool CreateDefaultKeyRows(DeviceDataDB& db, int profile, WEXA::KeyboardCtrl* picture)
{
    if (!picture || db.CountKeyMacros(profile) > 0) return true;
    std::vector<KeyMacroData> rows = PictureDefaultKeyRows(profile, picture);
    return rows.empty() || db.InsertKeyMacros(rows);
}

ProfileData NewProfileRecord(const wchar_t* name)
{
    ProfileData record;
    record.name = name ? name : L"";
    record.icon_image = kProfileIcon;
    return record;
}

int UnlistedTextId(DeviceDataDB& db)
{
    return db.LastFailure() == StoreFailure::Locked ? texts::kProfilesUnlistedFileHeld
                                                    : texts::kDatabaseCannotRead;
}

// ---- a profile list's rows and events ----

void ProfileListRows::Fill(const std::vector<ProfileData*>& rows) const
{
    WEXA::ProfileList* list = m_owner.List();
    if (!list) return;
    list->ClearList();
    const CString profileText = m_owner.ProfileText();
    const CString ownText = m_owner.OwnText();
    std::map<int, CString> stored;
    for (const ProfileData* row : rows) {
        list->AddItem(ShownProfileName(row->name, profileText, ownText), row->profile,
                      kProfileIcon);
        stored[row->profile] = row->name;
    }
    std::lock_guard<std::mutex> hold(m_storedNamesLock);
    m_storedNames.swap(stored);
}

int ProfileListRows::Add(int profile, const CString& storedName) const
{
    WEXA::ProfileList* list = m_owner.List();
    if (!list) return -1;
    Keep(profile, storedName);
    return list->AddItem(Shown(storedName), profile, kProfileIcon);
}

void ProfileListRows::Relabel() const
{
    WEXA::ProfileList* list = m_owner.List();
    if (!list) return;
    std::map<int, CString> stored;
    {
        std::lock_guard<std::mutex> hold(m_storedNamesLock);
        stored = m_storedNames;
    }
    const int editing = list->GetEditWindow() ? list->GetEditItem() : -1;
    bool changed = false;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (i == editing) continue;
        const auto name = stored.find(list->GetItemData(i));
        if (name == stored.end()) continue;
        const CString shown = Shown(name->second);
        if (list->GetItemText(i) != shown) changed = list->SetItemText(i, shown) || changed;
    }
    if (changed) list->UpdateControl(1, 0);
}

CString ProfileListRows::Shown(const CString& stored) const
{
    return ShownProfileName(stored, m_owner.ProfileText(), m_owner.OwnText());
}

CString ProfileListRows::ShownStoredName(int profile) const
{
    CString name;
    bool kept;
    {
        std::lock_guard<std::mutex> hold(m_storedNamesLock);
        const auto found = m_storedNames.find(profile);
        kept = found != m_storedNames.end();
        if (kept) name = found->second;
    }
    if (!kept) m_owner.Database().GetProfileName(profile, name);
    return Shown(name);
}

void ProfileListRows::Keep(int profile, const CString& name) const
{
    std::lock_guard<std::mutex> hold(m_storedNamesLock);
    m_storedNames[profile] = name;
}

LONG ProfileListRows::OnListEvent(UINT code, LONG_PTR clicked)
{
    WEXA::ProfileList* list = m_owner.List();
    if (!list) return 0;
    // The row the event names (not always the selected one).
    const int row = clicked >= 0 && clicked < list->GetItemCount() ? int(clicked) : -1;
    switch (code) {
        case WEXA::ProfileList::kRowClicked: {
            const int id = row >= 0 ? list->GetItemData(row) : 0;
            // A click that names no row chooses nothing: no profile 0 becomes active.
            if (id <= 0) return 0;
            m_owner.BeforeChoosing();
            if (!m_owner.Database().SetActiveProfile(id)) {
                // Not stored: the profile chosen before stays chosen.
                list->SetCurData(m_owner.ChosenProfile());
                m_owner.ReportRefused();
                return 0;
            }
            list->SetCurData(id);
            m_owner.Chosen(id);
            return 1;
        }
        case WEXA::ProfileList::kRowButtonClicked: return m_owner.RowButtonClicked(row);
        case WEXA::ProfileList::kRenamed: {
            if (row < 0) return 0;
            const int id = list->GetItemData(row);
            const CString text = list->GetItemText(row);
            // An empty name keeps the one stored; a name the database refuses
            // is told, and the row shows the stored one again (as the list
            // shows it: not read again, the file may be held). The text, a
            // shown prefix included, becomes the stored name.
            const bool refused = !text.IsEmpty() && !m_owner.Database().RenameProfile(id, text);
            if (text.IsEmpty() || refused) {
                list->SetItemText(row, ShownStoredName(id));
                list->UpdateControl(1, 0);
                if (refused) m_owner.ReportRefused();
                return 0;
            }
            Keep(id, text);
            return 1;
        }
        default: return 1;
    }
}
