#pragma once
// What the main window and the profile manager dialog share about profiles:
// the name a list row shows for a stored name, the first free default name,
// the four default key rows per key that a new profile gets, and the handling
// of a profile list's rows and events (ProfileListRows).
#include <windows.h>

#include <map>
#include <mutex>
#include <vector>

#include "CString.h"
#include "services/db/DeviceDataRecords.h"

class DeviceDataDB;
namespace WEXA {
class KeyboardCtrl;
class ProfileList;
struct KEY_INFO;
}  // namespace WEXA

// Icon of every profile row.
inline constexpr const wchar_t* kProfileIcon = L"icon\\icon_profile.png";
// Rows a profile list may hold.
const int kMaxProfiles = 10;

// The name a row shows for a stored name: "Profile" and "配置文件" at its start
// become profileText, "我的專屬配寘" (the Traditional Chinese name earlier
// versions made) becomes ownText; the rest follows unchanged. Exact,
// case-sensitive prefixes. A name exactly as the program makes it from a
// Chinese word ("配置" of earlier versions, "設定檔" of Traditional Chinese:
// the word, a space and a number from 1 to 1000) shows as profileText, the
// space and the number. Other names are shown as stored.
CString ShownProfileName(const wchar_t* stored, const wchar_t* profileText, const wchar_t* ownText);

// The first "<base> <n>" (n from 1) that no shown name equals; the candidate
// of n = 1000 when every one before it is taken.
CString MakeUniqueName(const wchar_t* base, const std::vector<CString>& shownNames);

// Four rows per key (Fn layer 0 maps the key to itself; layers 1-3 hold an
// empty key function), in the keys' order.
std::vector<KeyMacroData> DefaultKeyRows(int profile, const std::vector<WEXA::KEY_INFO*>& keys);
// The same for the keys a picture shows now, read under the picture's key
// lock (the worker refills the records when a keyboard is picked or comes).
std::vector<KeyMacroData> PictureDefaultKeyRows(int profile, WEXA::KeyboardCtrl* picture);

// Gives a profile without key rows the default rows of the picture's keys (one
// transaction); a profile that has rows, or a picture without keys, is left
// alone. False when the rows could not be stored (then none is).
bool CreateDefaultKeyRows(DeviceDataDB& db, int profile, WEXA::KeyboardCtrl* picture);

// A new profile row as the profile controls store it.
ProfileData NewProfileRecord(const wchar_t* name);

// The language text a profile list says while the file's profiles cannot be
// read: the file held by another program, or another cause (the database's
// LastFailure after the read).
int UnlistedTextId(DeviceDataDB& db);

// What differs between the two owners of a profile list (the list beside the
// main window's pages and the profile manager) around the handling of the
// list that they share (ProfileListRows). Called on the UI thread.
class ProfileListOwner
{
public:
    virtual WEXA::ProfileList* List() const = 0;
    virtual DeviceDataDB& Database() const = 0;
    // The texts that stand in for a stored name's prefixes in this list, in
    // the window's language (ShownProfileName).
    virtual CString ProfileText() const = 0;
    virtual CString OwnText() const = 0;
    // Tells the owner why the database refused a change.
    virtual void ReportRefused() = 0;
    // The profile the list marks as chosen; a refused click marks it again.
    virtual int ChosenProfile() const = 0;
    // A click on a row is about to choose its profile.
    virtual void BeforeChoosing() {}
    // The clicked row's profile was stored as the active one.
    virtual void Chosen(int profile) = 0;
    // A click on a row's button (row -1: no row of the list).
    virtual LONG RowButtonClicked(int row) = 0;

protected:
    ~ProfileListOwner() = default;
};

// The rows of a profile list and its events, one handling for both owners: a
// click chooses the row's profile (stored as the active one), the row's
// button is the owner's, and the end of a rename stores the name. Every
// refusal of the database is told, and the list shows then what is stored.
// The stored name of each row is kept with the rows (by profile id), so that
// a row shows its stored name again, also in another language, without a read
// of the file (another program may hold it).
class ProfileListRows
{
public:
    explicit ProfileListRows(ProfileListOwner& owner) : m_owner(owner) {}
    ProfileListRows(const ProfileListRows&) = delete;
    ProfileListRows& operator=(const ProfileListRows&) = delete;

    // Empties the list and lists the stored rows, each by its shown name.
    // May run on the worker (the main window's load).
    void Fill(const std::vector<ProfileData*>& rows) const;
    // Appends a row for a stored profile and returns its index.
    int Add(int profile, const CString& storedName) const;
    // Each row shows its kept stored name as the language shows it now; the
    // rows, their order and the selection stay, and a row being renamed
    // keeps the owner's text.
    void Relabel() const;
    // A stored name as the list shows it.
    CString Shown(const CString& stored) const;
    // A listed profile's stored name as its row shows it (read from the file
    // when none is kept).
    CString ShownStoredName(int profile) const;

    // The list's events (WEXA::ProfileList::Event), each naming its row; 1
    // when done, 0 when nothing was done or the database refused.
    LONG OnListEvent(UINT code, LONG_PTR row);

private:
    void Keep(int profile, const CString& name) const;

    ProfileListOwner& m_owner;
    // The stored name of each listed profile, as the rows were last filled
    // or stored. Fill runs on the worker too: guarded by their own lock, a
    // leaf (copied or changed while it is held, nothing called).
    mutable std::mutex m_storedNamesLock;
    mutable std::map<int, CString> m_storedNames;
};
