// DeviceDataDB: macros (t_macro_data) and their recorded events
// (t_macrorecord). Macros belong to the keyboard model, not to a profile.

#include "services/db/DeviceDataDB.h"

#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

namespace {

// The columns follow the table, where desc sits between record_index and value, not the field
// order of MacroRecordData. desc is also an SQL keyword, which SQLite accepts unquoted as a column
// name.
const char kInsertMacroRecord[] =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, "
    "?, "
    "?, ?, ?, ?);";

// Text goes to parameter 4 and integers to the rest. ReplaceMacroRecords and RestoreMacro stop on
// a false result, so their transaction is not committed with a half-bound event.
bool BindMacroRecord(SQLiteStatement& stmt, const MacroRecordData& r)
{
    return stmt.BindInt(1, r.macro_id) == SQLITE_OK && stmt.BindInt(2, r.type) == SQLITE_OK &&
           stmt.BindInt(3, r.record_index) == SQLITE_OK && BindWide(stmt, 4, r.desc) == SQLITE_OK &&
           stmt.BindInt(5, r.value) == SQLITE_OK && stmt.BindInt(6, r.delay_time) == SQLITE_OK;
}

// Columns 0..5: macro_id, name, play_type, play_times, delay_type, delay_time.
void ReadMacro(SQLiteStatement& stmt, MacroData& r)
{
    r.macro_id = stmt.GetInt(0);
    r.name = ColumnText(stmt, 1);
    r.play_type = stmt.GetInt(2);
    r.play_times = stmt.GetInt(3);
    r.delay_type = stmt.GetInt(4);
    r.delay_time = stmt.GetInt(5);
}

}  // namespace

int DeviceDataDB::AddMacro(const wchar_t* name)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, "
                     "delay_time) VALUES (?, ?, ?, ?, ?);") != SQLITE_OK)
        return 0;
    BindWide(stmt, 1, name);
    // A new macro gets play_type 0, play_times 1, delay_type 1 and delay_time 0. These differ from
    // a default MacroData, whose play_times and delay_type are 0, so read the macro back with
    // GetMacro before changing single fields through UpdateMacro.
    stmt.BindInt(2, 0);
    stmt.BindInt(3, 1);
    stmt.BindInt(4, 1);
    stmt.BindInt(5, 0);
    return InsertAndGetId(stmt);
}

// Changes the name only; play and delay settings and the recorded events stay as they are.
bool DeviceDataDB::RenameMacro(int macroId, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?") != SQLITE_OK)
        return false;
    BindWide(stmt, 1, name);
    stmt.BindInt(2, macroId);
    return RunChange(stmt);
}

bool DeviceDataDB::DeleteMacro(int macroId)
{
    CAutoLock lock(m_lock);
    // The macro and its events go together, or neither does.
    RowSetReplace transaction(m_db);
    // Without a running transaction nothing is deleted, since the two deletes could then no longer
    // be undone together.
    if (!transaction.IsActive()) return false;
    {
        SQLiteStatement stmt;
        if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_macro_data WHERE macro_id = ?", macroId) ||
            !RunChange(stmt))
            return false;
        // The same statement object is prepared again for the second delete. A failure here also
        // undoes the macro delete above, because Commit is not reached.
        if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_macrorecord WHERE macro_id = ?", macroId) ||
            !RunChange(stmt))
            return false;
    }
    return transaction.Commit();
}

bool DeviceDataDB::GetMacro(int macroId, MacroData& record, bool* unread)
{
    CAutoLock lock(m_lock);
    return ReadRowOfInts(
        m_db, unread, "SELECT * FROM t_macro_data WHERE macro_id = ?",
        [&](SQLiteStatement& stmt) { ReadMacro(stmt, record); }, macroId);
}

// The row is chosen by macroId, and record.macro_id is ignored. Settings read from macro 3 can
// thus be written onto macro 8 without editing the record. Every other column is overwritten, so
// the record must be complete.
bool DeviceDataDB::UpdateMacro(int macroId, MacroData record)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "UPDATE t_macro_data SET name = ?, play_type = ?, play_times = ?, "
                     "delay_type = ?,delay_time = ? WHERE macro_id = ?") != SQLITE_OK)
        return false;
    BindWide(stmt, 1, record.name);
    stmt.BindInt(2, record.play_type);
    stmt.BindInt(3, record.play_times);
    stmt.BindInt(4, record.delay_type);
    stmt.BindInt(5, record.delay_time);
    stmt.BindInt(6, macroId);
    return RunChange(stmt);
}

// For a record that came from GetMacro or GetMacros and goes back to its own row.
bool DeviceDataDB::UpdateMacro(const MacroData& record)
{
    return UpdateMacro(record.macro_id, record);
}

// No placeholders are needed because macros have no profile. Rows come in whatever order SQLite
// returns them, as the query does not sort.
int DeviceDataDB::GetMacros(std::vector<MacroData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "SELECT * FROM t_macro_data") != SQLITE_OK) return 0;
    while (stmt.Step() == SQLITE_ROW) {
        MacroData* r = new MacroData;
        ReadMacro(stmt, *r);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// Adds to the events already stored and leaves them in place; ReplaceMacroRecords is the one that
// removes them first. Each record must carry its macro_id and a record_index that fits after the
// existing ones.
bool DeviceDataDB::InsertMacroRecords(std::vector<MacroRecordData> records)
{
    CAutoLock lock(m_lock);
    return RunForEachInOneTransaction(
        m_db, kInsertMacroRecord, records,
        [](SQLiteStatement& stmt, const MacroRecordData& r) { BindMacroRecord(stmt, r); });
}

// The macro row itself is not touched or checked. record_index is stored as given, not renumbered,
// so the caller must number the events in playing order for GetMacroRecords to return them that
// way.
bool DeviceDataDB::ReplaceMacroRecords(int macroId, std::vector<MacroRecordData> records)
{
    CAutoLock lock(m_lock);
    RowSetReplace replace(m_db);
    if (!replace.IsActive()) return false;
    {
        SQLiteStatement stmt;
        if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_macrorecord WHERE macro_id = ?", macroId) ||
            !RunChange(stmt))
            return false;
        for (MacroRecordData& r : records) {
            r.macro_id = macroId;
            if (m_db.Prepare(stmt, kInsertMacroRecord) != SQLITE_OK || !BindMacroRecord(stmt, r) ||
                !RunChange(stmt))
                return false;  // rolled back: the previous events stay
        }
    }
    return replace.Commit();
}

// Puts a macro back under its former id, which AddMacro cannot do because it lets SQLite choose
// one. With macro_id 5, row 5 is created if absent or overwritten if present, and its events
// become exactly the given records.
bool DeviceDataDB::RestoreMacro(const MacroData& macro, std::vector<MacroRecordData> records)
{
    CAutoLock lock(m_lock);
    RowSetReplace replace(m_db);
    // An id of 0 is the default of a MacroData that was never stored, so it names no row to
    // restore and is refused before anything is written.
    if (!replace.IsActive() || macro.macro_id <= 0) return false;
    {
        SQLiteStatement stmt;
        if (m_db.Prepare(stmt,
                         "INSERT OR REPLACE INTO t_macro_data(macro_id, name, play_type, "
                         "play_times, delay_type, delay_time) VALUES (?, ?, ?, ?, ?, ?);") !=
                SQLITE_OK ||
            stmt.BindInt(1, macro.macro_id) != SQLITE_OK ||
            BindWide(stmt, 2, macro.name) != SQLITE_OK ||
            stmt.BindInt(3, macro.play_type) != SQLITE_OK ||
            stmt.BindInt(4, macro.play_times) != SQLITE_OK ||
            stmt.BindInt(5, macro.delay_type) != SQLITE_OK ||
            stmt.BindInt(6, macro.delay_time) != SQLITE_OK || !RunChange(stmt))
            return false;
        // Replacing the macro row does not remove events stored under this id, so they are deleted
        // before the new ones go in. Otherwise old and new events would be mixed when read by
        // record_index.
        if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_macrorecord WHERE macro_id = ?",
                             macro.macro_id) ||
            !RunChange(stmt))
            return false;
        for (MacroRecordData& r : records) {
            r.macro_id = macro.macro_id;
            if (m_db.Prepare(stmt, kInsertMacroRecord) != SQLITE_OK || !BindMacroRecord(stmt, r) ||
                !RunChange(stmt))
                return false;
        }
    }
    return replace.Commit();
}

// The ORDER BY restores the recorded sequence whatever order the rows were inserted in. The caller
// owns the returned records.
int DeviceDataDB::GetMacroRecords(int macroId, std::vector<MacroRecordData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC",
                         macroId))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        // Table order: record_id, macro_id, type, record_index, desc, value, delay_time.
        MacroRecordData* r = new MacroRecordData;
        r->record_id = stmt.GetInt(0);
        r->macro_id = stmt.GetInt(1);
        r->type = stmt.GetInt(2);
        r->record_index = stmt.GetInt(3);
        r->desc = ColumnText(stmt, 4);
        r->value = stmt.GetInt(5);
        r->delay_time = stmt.GetInt(6);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// Empties the macro but keeps its row, name and settings; DeleteMacro removes both.
bool DeviceDataDB::DeleteMacroRecords(int macroId)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_macrorecord WHERE macro_id = ?", macroId))
        return false;
    return RunChange(stmt);
}

int DeviceDataDB::CountMacroRecords(int macroId)
{
    return Count("select count(*) FROM t_macrorecord WHERE macro_id = ?", macroId, true);
}

int DeviceDataDB::CountAllMacroRecords()
{
    // This SQL has no placeholder, so the last argument is false and the 0 is not used as a
    // filter. CountMacroRecords passes true to have its id bound.
    return Count("select count(*) FROM t_macrorecord", 0, false);
}
