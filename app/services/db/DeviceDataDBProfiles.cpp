// DeviceDataDB: profiles (t_profile_data) and music layers (t_musiclayer_data).

#include "services/db/DeviceDataDB.h"

#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

int DeviceDataDB::AddProfile(const ProfileData& record)
{
    CAutoLock lock(m_lock);
    // The profile with its music layer and custom-light row, or nothing.
    RowSetReplace transaction(m_db);
    if (!transaction.IsActive()) return 0;
    // Stays below 1 until the insert has succeeded, which the check after the block relies on. Ids
    // returned to callers are at least 1, leaving 0 free to mean failure.
    int profile = 0;
    {
        SQLiteStatement stmt;
        if (m_db.Prepare(stmt,
                         "INSERT INTO t_profile_data(name, status, app, icon_image, bkg_image, "
                         "type) VALUES (?, ?, ?, ?, ?, ?);") != SQLITE_OK)
            return 0;
        BindWide(stmt, 1, record.name);
        // The record's status and type are ignored and stored as 0. A new profile is therefore
        // never active at first, and SetActiveProfile has to be called to switch to it.
        stmt.BindInt(2, 0);
        BindWide(stmt, 3, record.app);
        BindWide(stmt, 4, record.icon_image);
        BindWide(stmt, 5, record.bkg_image);
        stmt.BindInt(6, 0);
        profile = InsertAndGetId(stmt);
    }
    if (profile < 1) return 0;
    // Every profile starts with one music layer and one custom-light row.
    if (AddMusicLayer(profile, L"Profile") < 1 || AddCustomLight(profile, L"Profile") < 1) return 0;
    // The id is handed out only once the commit has succeeded; before that the row could still be
    // rolled back and the id would point to nothing.
    return transaction.Commit() ? profile : 0;
}

// The statement names t_profile_data only, not the light or music-layer rows that carry the same
// profile number.
bool DeviceDataDB::DeleteProfile(int profile)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_profile_data WHERE profile = ?", profile))
        return false;
    return RunChange(stmt);
}

bool DeviceDataDB::RenameProfile(int profile, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "UPDATE t_profile_data SET name = ? WHERE profile = ?") != SQLITE_OK)
        return false;
    BindWide(stmt, 1, name);
    stmt.BindInt(2, profile);
    return RunChange(stmt);
}

bool DeviceDataDB::GetProfileName(int profile, CString& name)
{
    CAutoLock lock(m_lock);
    // Emptied first, so a profile that is not found leaves an empty name and not the caller's
    // previous text.
    name.Empty();
    return ReadRowOfInts(
        m_db, nullptr, "SELECT name FROM t_profile_data WHERE profile = ?",
        [&](SQLiteStatement& stmt) { name = ColumnText(stmt, 0); }, profile);
}

int DeviceDataDB::GetProfiles(std::vector<ProfileData*>& list, bool* unread)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    // Set before the query, so a failed prepare already counts as unread. An empty list with
    // unread false then really means that there are no profiles.
    if (unread) *unread = true;
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "SELECT * FROM t_profile_data") != SQLITE_OK) return 0;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        // Table order: profile, name, status, app, icon_image, bkg_image, type.
        ProfileData* p = new ProfileData;
        p->profile = stmt.GetInt(0);
        p->name = ColumnText(stmt, 1);
        p->status = stmt.GetInt(2);
        p->app = ColumnText(stmt, 3);
        p->icon_image = ColumnText(stmt, 4);
        p->bkg_image = ColumnText(stmt, 5);
        p->type = stmt.GetInt(6);
        list.push_back(p);
    }
    // Only SQLITE_DONE proves that the table was read to its end. If two rows arrive and the third
    // step reports an error, the list holds two records, the return is 2 and unread is true.
    if (unread) *unread = rc != SQLITE_DONE;
    return static_cast<int>(list.size());
}

bool DeviceDataDB::SetActiveProfile(int profile)
{
    CAutoLock lock(m_lock);
    // Both updates or neither: an interruption between them would leave no
    // profile active.
    RowSetReplace transaction(m_db);
    if (!transaction.IsActive()) return false;
    {
        SQLiteStatement stmt;
        // Clears all the other profiles first. With a single profile this changes no rows, which
        // is why the row count is checked only after the second update.
        if (!PrepareWithInts(m_db, stmt, "UPDATE t_profile_data SET status = ? WHERE profile <> ?",
                             0, profile) ||
            !RunChange(stmt))
            return false;
        if (!PrepareWithInts(m_db, stmt, "UPDATE t_profile_data SET status = ? WHERE profile = ?",
                             1, profile) ||
            !RunChange(stmt))
            return false;
        // A profile that does not exist is never made the active one.
        if (sqlite3_changes(m_db.Handle()) != 1) return false;
    }
    return transaction.Commit();
}

// Repairs the rule that exactly one profile has status 1. For rows (1,0), (2,1), (3,1) it finds
// first = 1, active = 2 and count = 2, keeps 2 and clears 3. If no row is active, the first one
// read is chosen. An empty table gives 0.
int DeviceDataDB::EnsureActiveProfile(bool* stored)
{
    CAutoLock lock(m_lock);
    if (stored) *stored = true;
    int active = 0, count = 0, first = 0;
    {
        // Scoped so that the reading statement is finished before SetActiveProfile opens its
        // transaction on the same connection.
        SQLiteStatement stmt;
        if (m_db.Prepare(stmt, "SELECT profile, status FROM t_profile_data") != SQLITE_OK) return 0;
        while (stmt.Step() == SQLITE_ROW) {
            const int id = stmt.GetInt(0);
            if (!first) first = id;
            if (stmt.GetInt(1) == 1) {
                if (!active) active = id;
                ++count;
            }
        }
    }
    // The normal case: one active profile, returned without writing to the database.
    if (count == 1) return active;
    const int chosen = active ? active : first;
    if (!chosen) return 0;
    const bool ok = SetActiveProfile(chosen);
    if (stored) *stored = ok;
    // The choice is returned even if it could not be saved, so the caller can go on with it;
    // stored tells whether the database agrees.
    return chosen;
}

// Only reads, and returns 0 when no profile is active. EnsureActiveProfile is the variant that
// also picks and stores one.
int DeviceDataDB::GetActiveProfile()
{
    CAutoLock lock(m_lock);
    int profile = 0;
    ReadRowOfInts(
        m_db, nullptr, "SELECT profile FROM t_profile_data WHERE status = ?",
        [&](SQLiteStatement& stmt) { profile = stmt.GetInt(0); }, 1);
    return profile;
}

// ---------------------------------------------------------------------------
// Music layers

int DeviceDataDB::AddMusicLayer(int profile, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, "
                     "fore_amplitude, backmode, backb_right, light_right, sel) VALUES (?, ?, "
                     "?, ?, ?, ?, ?, ?, ?);") != SQLITE_OK)
        return 0;
    stmt.BindInt(1, profile);
    BindWide(stmt, 2, name);
    // In column order: deviceindex 0, foremode 4, fore_amplitude 300, backmode 0, backb_right 100,
    // light_right 100, sel 0. The seven values fill parameters 3..9, after profile and name.
    const int defaults[] = {0, 4, 300, 0, 100, 100, 0};
    for (int i = 0; i < 7; ++i) stmt.BindInt(3 + i, defaults[i]);
    return InsertAndGetId(stmt);
}

bool DeviceDataDB::GetMusicLayer(int layerId, MusicLayerData& record, bool* unread)
{
    CAutoLock lock(m_lock);
    // Reads columns 0..8 in table order. The record is written only when this reader runs, so
    // otherwise it keeps what the caller had in it.
    auto read = [&](SQLiteStatement& stmt) {
        record.layer_id = stmt.GetInt(0);
        record.profile = stmt.GetInt(1);
        record.name = ColumnText(stmt, 2);
        record.deviceindex = stmt.GetInt(3);
        record.foremode = stmt.GetInt(4);
        record.fore_amplitude = stmt.GetInt(5);
        record.backmode = stmt.GetInt(6);
        record.backb_right = stmt.GetInt(7);
        record.light_right = stmt.GetInt(8);
    };
    return ReadRowOfInts(m_db, unread, "SELECT * FROM t_musiclayer_data WHERE layer_id = ?", read,
                         layerId);
}

// The row is chosen by layerId, not by record.layer_id. Profile, name and sel are not in the SET
// list and keep their stored values, even if the record holds a different name.
bool DeviceDataDB::UpdateMusicLayer(int layerId, const MusicLayerData& record)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "UPDATE t_musiclayer_data SET deviceindex= ?, foremode= ?, fore_amplitude "
                         "= ?, backmode= ?, backb_right= ?, light_right= ? WHERE layer_id = ?",
                         record.deviceindex, record.foremode, record.fore_amplitude,
                         record.backmode, record.backb_right, record.light_right, layerId))
        return false;
    return RunChange(stmt);
}
