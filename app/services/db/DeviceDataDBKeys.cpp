// DeviceDataDB: key assignments (t_key_macro_data).

#include "services/db/DeviceDataDB.h"

#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

namespace {

// Stores and reads the key assignment rows of a profile, each addressed by profile, fn_layer and
// key_code. The insert and update statements are shared by the single-row and the many-row
// operations, and the Bind helpers fill their parameters by position, so a change to a column list
// must be matched there. Reads go the other way, through ReadRow, which depends on the column
// order of the table. Operations that touch several rows work inside a savepoint, so a failure
// part way can be undone.
const char kInsertKeyMacro[] =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, "
    "macro_type, macro_value, macro_value2, macro_value3, macro_desc) VALUES (?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?);";

const char kUpdateKeyMacro[] =
    "UPDATE t_key_macro_data SET macro_type = ?, macro_value = ?, macro_value2 = ?, macro_value3 "
    "= ?, macro_desc = ? WHERE profile = ? AND fn_layer = ? AND key_code = ?;";

// The key a row is for (profile, fn_layer, key_code) from parameter `first` on.
void BindKey(SQLiteStatement& stmt, int first, const KeyMacroData& r)
{
    stmt.BindInt(first, r.profile);
    stmt.BindInt(first + 1, r.fn_layer);
    stmt.BindInt(first + 2, r.key_code);
}

// What the key does (macro_type .. macro_desc) from parameter `first` on.
void BindMacro(SQLiteStatement& stmt, int first, const KeyMacroData& r)
{
    // The offset lets both statements share this order: the insert passes 6, so macro_type goes to
    // parameter 6 and macro_desc to 10; the update passes 1, which gives 1 to 5.
    stmt.BindInt(first, r.macro_type);
    stmt.BindInt(first + 1, r.macro_value);
    stmt.BindInt(first + 2, r.macro_value2);
    stmt.BindInt(first + 3, r.macro_value3);
    BindWide(stmt, first + 4, r.macro_desc);
}

void BindInsert(SQLiteStatement& stmt, const KeyMacroData& r)
{
    BindKey(stmt, 1, r);
    stmt.BindInt(4, r.layout_value);
    BindWide(stmt, 5, r.layout_desc);
    BindMacro(stmt, 6, r);
}

void BindUpdate(SQLiteStatement& stmt, const KeyMacroData& r)
{
    BindMacro(stmt, 1, r);
    // The WHERE clause comes last in the update, so the key takes parameters 6 to 8, after the
    // five values being set.
    BindKey(stmt, 6, r);
}

// Columns 0..10 of "SELECT *" in table order.
void ReadRow(SQLiteStatement& stmt, KeyMacroData& r)
{
    // key_id is column 0 but is absent from the insert, so positions here are one higher than a
    // field's place in the insert's column list minus one. A column put anywhere but at the end of
    // the table would shift these reads.
    r.key_id = stmt.GetInt(0);
    r.profile = stmt.GetInt(1);
    r.fn_layer = stmt.GetInt(2);
    r.key_code = stmt.GetInt(3);
    r.layout_value = stmt.GetInt(4);
    r.layout_desc = ColumnText(stmt, 5);
    r.macro_type = stmt.GetInt(6);
    r.macro_value = stmt.GetInt(7);
    r.macro_value2 = stmt.GetInt(8);
    r.macro_value3 = stmt.GetInt(9);
    r.macro_desc = ColumnText(stmt, 10);
}

int ReadList(SQLiteStatement& stmt, std::vector<KeyMacroData*>& list)
{
    // Any result but SQLITE_ROW ends the loop, so the count covers the rows read up to then. It
    // equals the list's size because callers empty the list first.
    while (stmt.Step() == SQLITE_ROW) {
        KeyMacroData* r = new KeyMacroData;
        ReadRow(stmt, *r);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

}  // namespace

int DeviceDataDB::CountKeyMacros(int profile)
{
    return Count("select count(*) FROM t_key_macro_data WHERE profile = ?", profile, true);
}

int DeviceDataDB::ReplaceKeyMacro(const KeyMacroData& record)
{
    CAutoLock lock(m_lock);
    // Returns before the savepoint and the delete, so a row already stored under key code 0 stays.
    if (record.key_code == 0) return 0;
    // The delete and the insert are one unit: when the insert fails the key
    // keeps its previous row rather than silently falling back to its default.
    RowSetReplace replace(m_db);
    // Declared after the savepoint object and so destroyed before it: on an early return the
    // statement is gone by the time the rollback runs.
    SQLiteStatement stmt;
    if (PrepareWithInts(m_db, stmt,
                        "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and "
                        "key_code = ?",
                        record.profile, record.fn_layer, record.key_code))
        stmt.Step();
    // Only these two values decide: a record with 0 and 0 but macro_value3 = 5 still just clears
    // the key.
    if (record.macro_value == 0 && record.macro_value2 == 0) {
        // No function: the key is left without a row, that is with its default.
        stmt.Finalize();
        replace.Commit();
        return 0;
    }
    if (m_db.Prepare(stmt, kInsertKeyMacro) != SQLITE_OK) return 0;
    BindInsert(stmt, record);
    int id = InsertAndGetId(stmt);
    // Finalized before the commit, since SQLite can refuse to release a savepoint while a write
    // statement is still in progress.
    stmt.Finalize();
    if (id == 0) return 0;
    if (replace.IsActive() && !replace.Commit()) return 0;
    return id;
}

bool DeviceDataDB::InsertKeyMacros(std::vector<KeyMacroData> records)
{
    CAutoLock lock(m_lock);
    // An empty list runs no insert and still gives true once the savepoint is released.
    return RunForEachInOneTransaction(
        m_db, kInsertKeyMacro, records,
        [](SQLiteStatement& stmt, const KeyMacroData& r) { BindInsert(stmt, r); });
}

bool DeviceDataDB::UpdateKeyMacro(const KeyMacroData& record)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, kUpdateKeyMacro) != SQLITE_OK) return false;
    BindUpdate(stmt, record);
    // An update that matches no row also ends with SQLITE_DONE, so true does not prove that the
    // key had a row.
    return RunChange(stmt);
}

bool DeviceDataDB::UpdateKeyMacros(std::vector<KeyMacroData> records)
{
    CAutoLock lock(m_lock);
    // A record whose key has no row counts as done and does not undo the others; only a failing
    // statement does.
    return RunForEachInOneTransaction(
        m_db, kUpdateKeyMacro, records,
        [](SQLiteStatement& stmt, const KeyMacroData& r) { BindUpdate(stmt, r); });
}

bool DeviceDataDB::GetKeyMacro(int profile, int fnLayer, int keyCode, KeyMacroData& record,
                               bool* unread)
{
    CAutoLock lock(m_lock);
    return ReadRowOfInts(
        m_db, unread,
        "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
        [&](SQLiteStatement& stmt) { ReadRow(stmt, record); }, profile, fnLayer, keyCode);
}

int DeviceDataDB::GetLayerKeyMacros(int profile, int fnLayer, std::vector<KeyMacroData*>& list)
{
    CAutoLock lock(m_lock);
    // Emptied before the query is prepared, so pointers the caller kept from an earlier read are
    // invalid even when this returns 0. The query has no ORDER BY, so callers can't rely on a row
    // order.
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?",
                         profile, fnLayer))
        return 0;
    return ReadList(stmt, list);
}

int DeviceDataDB::GetProfileKeyMacros(int profile, std::vector<KeyMacroData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "SELECT * FROM t_key_macro_data WHERE profile = ?", profile))
        return 0;
    return ReadList(stmt, list);
}

int DeviceDataDB::GetAllKeyMacros(std::vector<KeyMacroData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "SELECT * FROM t_key_macro_data") != SQLITE_OK) return 0;
    return ReadList(stmt, list);
}
