// DeviceDataDB: lighting rows (t_light_data, t_userlightrgb_data,
// t_customlight_data).

#include "services/db/DeviceDataDB.h"

#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

namespace {

// Used by InsertUserLightRgb and ReplaceUserLightRgb, with BindUserLightRgb supplying the four
// values in this column order. The row id userlightrgb_id is not listed, so a value set in the
// record is not stored.
const char kInsertUserLightRgb[] =
    "INSERT INTO t_userlightrgb_data(profile, userlight_id, key_code, key_rgb) VALUES (?, ?, ?, "
    "?);";

// Columns 0..13 of "SELECT *" in table order (the record's order).
void ReadLight(SQLiteStatement& stmt, LightData& r)
{
    // GetLight and GetLights both read through here, so a change in the table's column order has
    // to be followed in this one place. AddLight has its own list of columns.
    r.light_id = stmt.GetInt(0);
    r.profile = stmt.GetInt(1);
    r.name = ColumnText(stmt, 2);
    r.type = stmt.GetInt(3);
    r.mode = stmt.GetInt(4);
    r.brightness = stmt.GetInt(5);
    r.speed = stmt.GetInt(6);
    r.direction = stmt.GetInt(7);
    r.colorful = stmt.GetInt(8);
    r.colorindex = stmt.GetInt(9);
    r.color_value = stmt.GetInt(10);
    r.config_func = stmt.GetInt(11);
    r.reserved = stmt.GetInt(12);
    r.status = stmt.GetInt(13);
}

// True only if all four binds succeed. ReplaceUserLightRgb checks this before running the insert,
// so a row with a missing value is not written there.
bool BindUserLightRgb(SQLiteStatement& stmt, const UserLightRgbData& r)
{
    return stmt.BindInt(1, r.profile) == SQLITE_OK &&
           stmt.BindInt(2, r.userlight_id) == SQLITE_OK &&
           stmt.BindInt(3, r.key_code) == SQLITE_OK && stmt.BindInt(4, r.key_rgb) == SQLITE_OK;
}

}  // namespace

// Counts the rows of all light types in the profile, not the modes of a single type.
int DeviceDataDB::CountLights(int profile)
{
    return Count("select count(*) FROM t_light_data WHERE profile = ?", profile, true);
}

// The record's light_id is ignored, and the id of the new row is returned instead. Its status is
// stored as given, without clearing the other modes of the type; SetActiveLightMode is the method
// that does that.
int DeviceDataDB::AddLight(const LightData& record)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_light_data(profile, name, type, mode, brightness, speed, "
                     "direction, colorful, colorindex, color_value, config_func, reserved, "
                     "status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);") != SQLITE_OK)
        return 0;
    stmt.BindInt(1, record.profile);
    BindWide(stmt, 2, record.name);
    // The order follows the INSERT column list from type onwards. Profile and name take parameters
    // 1 and 2, so the eleven values go to 3..13: type at i = 0 lands on 3, status at i = 10 on 13.
    // A new column needs a change in the SQL, this array and the loop bound together.
    const int values[] = {record.type,       record.mode,        record.brightness,
                          record.speed,      record.direction,   record.colorful,
                          record.colorindex, record.color_value, record.config_func,
                          record.reserved,   record.status};
    for (int i = 0; i < 11; ++i) stmt.BindInt(3 + i, values[i]);
    return InsertAndGetId(stmt);
}

// Type and mode come from the arguments, not from the record. Name and status are absent from the
// SET list, so saving new settings neither renames a mode nor changes which one is active.
bool DeviceDataDB::UpdateLight(int /*profile*/, int type, int mode, const LightData& record)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    // The row is found by the record's own profile; the first argument is not used.
    if (!PrepareWithInts(m_db, stmt,
                         "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, "
                         "colorful = ?, colorindex = ?, color_value = ?, config_func = ?, reserved "
                         "= ? WHERE profile = ? AND type = ? AND mode = ?",
                         record.brightness, record.speed, record.direction, record.colorful,
                         record.colorindex, record.color_value, record.config_func, record.reserved,
                         record.profile, type, mode))
        return false;
    return RunChange(stmt);
}

// Works in two steps: clear the status of every mode of this type, then set it on the wanted one.
// If mode 1 is active and mode 2 is requested, both are first set to 0 and then mode 2 gets 1. The
// reverse order would wipe the flag just set. Other types of the profile keep their active mode.
bool DeviceDataDB::SetActiveLightMode(int profile, int type, int mode)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (PrepareWithInts(m_db, stmt,
                        "UPDATE t_light_data SET status = ? WHERE profile = ? AND type = ?", 0,
                        profile, type))
        stmt.Step();
    if (!PrepareWithInts(m_db, stmt,
                         "UPDATE t_light_data SET status = ? WHERE profile = ? AND type = ? AND "
                         "mode = ?",
                         1, profile, type, mode))
        return false;
    // The result reports the second update, the one that marks the new mode.
    return RunChange(stmt);
}

// The mode stays 0 unless the reader runs, so 0 can mean either mode 0 or no active row. A caller
// that must tell a failed read apart passes unread.
int DeviceDataDB::GetActiveLightMode(int profile, int type, bool* unread)
{
    CAutoLock lock(m_lock);
    int mode = 0;
    ReadRowOfInts(
        m_db, unread, "SELECT mode FROM t_light_data WHERE profile = ? AND type = ? and status = ?",
        [&](SQLiteStatement& stmt) { mode = stmt.GetInt(0); }, profile, type, 1);
    return mode;
}

bool DeviceDataDB::GetLight(int profile, int type, int mode, LightData& record, bool* unread)
{
    CAutoLock lock(m_lock);
    return ReadRowOfInts(
        m_db, unread, "SELECT * FROM t_light_data WHERE profile = ? AND type = ? AND mode = ?",
        [&](SQLiteStatement& stmt) { ReadLight(stmt, record); }, profile, type, mode);
}

// Returns every mode of one type. The query has no ORDER BY, so callers should look modes up by
// their mode field and not by position in the list.
int DeviceDataDB::GetLights(int profile, int type, std::vector<LightData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "SELECT * FROM t_light_data WHERE profile = ? AND type = ?",
                         profile, type))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        LightData* r = new LightData;
        ReadLight(stmt, *r);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// Stores the records under the profile and userlight_id they already carry. All rows go through
// one transaction, which spares SQLite a commit for each key.
int DeviceDataDB::InsertUserLightRgb(std::vector<UserLightRgbData> records)
{
    CAutoLock lock(m_lock);
    RunForEachInOneTransaction(
        m_db, kInsertUserLightRgb, records,
        [](SQLiteStatement& stmt, const UserLightRgbData& r) { BindUserLightRgb(stmt, r); });
    return static_cast<int>(records.size());
}

bool DeviceDataDB::DeleteUserLightRgb(int profile, int userlightId)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "DELETE FROM t_userlightrgb_data WHERE profile = ? AND userlight_id = ?",
                         profile, userlightId))
        return false;
    return RunChange(stmt);
}

// Deletes the set and writes the new one in a single transaction. An empty vector therefore clears
// the set, and keys absent from the new records lose their stored colour.
bool DeviceDataDB::ReplaceUserLightRgb(int profile, int userlightId,
                                       std::vector<UserLightRgbData> records)
{
    CAutoLock lock(m_lock);
    RowSetReplace replace(m_db);
    if (!replace.IsActive()) return false;
    {
        // The block ends the statement before Commit, so no statement of this method is still open
        // when the transaction closes.
        SQLiteStatement stmt;
        if (!PrepareWithInts(
                m_db, stmt,
                "DELETE FROM t_userlightrgb_data WHERE profile = ? AND userlight_id = ?", profile,
                userlightId) ||
            !RunChange(stmt))
            return false;
        for (UserLightRgbData& r : records) {
            // Both keys are overwritten from the arguments, so a set read from profile 1 can be
            // passed unchanged to be copied into profile 2.
            r.profile = profile;
            r.userlight_id = userlightId;
            if (m_db.Prepare(stmt, kInsertUserLightRgb) != SQLITE_OK ||
                !BindUserLightRgb(stmt, r) || !RunChange(stmt))
                return false;  // rolled back: the previous colours stay
        }
    }
    return replace.Commit();
}

int DeviceDataDB::GetUserLightRgb(int profile, int userlightId,
                                  std::vector<UserLightRgbData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "SELECT * FROM t_userlightrgb_data WHERE profile = ? AND userlight_id = ?",
                         profile, userlightId))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        UserLightRgbData* r = new UserLightRgbData;
        // Positions follow the table order, with the row id first. That is why key_code is column
        // 3 here and also parameter 3 in the insert: the insert omits the id but counts from 1.
        r->userlightrgb_id = stmt.GetInt(0);
        r->profile = stmt.GetInt(1);
        r->userlight_id = stmt.GetInt(2);
        r->key_code = stmt.GetInt(3);
        r->key_rgb = stmt.GetInt(4);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// AddProfile calls this inside its own transaction and treats an id below 1 as a reason to abandon
// the new profile.
int DeviceDataDB::AddCustomLight(int profile, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_customlight_data(profile, name, speed, brightness) "
                     "VALUES (?, ?, ?, ?);") != SQLITE_OK)
        return 0;
    stmt.BindInt(1, profile);
    BindWide(stmt, 2, name);
    // Speed and brightness both start at 15; callers cannot choose other starting values here.
    stmt.BindInt(3, 15);
    stmt.BindInt(4, 15);
    return InsertAndGetId(stmt);
}
