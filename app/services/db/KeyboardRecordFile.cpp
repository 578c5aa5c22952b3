#include "services/db/KeyboardRecordFile.h"

#include <sqlite3.h>
#include <windows.h>

#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace {

// A table of its own, made when the first record is written; the tables of
// the profile database are never changed for it.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS t_keyboard_record(record_id INTEGER PRIMARY KEY, held INTEGER, "
    "confirmed_profile INTEGER, macros_unfinished INTEGER, first_read_unfinished INTEGER DEFAULT "
    "0)";
// A table an earlier version made lacks the last column: it is added.
const char* const kHasLastColumn = "SELECT first_read_unfinished FROM t_keyboard_record LIMIT 0";
const char* const kAddLastColumn =
    "ALTER TABLE t_keyboard_record ADD COLUMN first_read_unfinished INTEGER DEFAULT 0";
const char* const kSelect =
    "SELECT held, confirmed_profile, macros_unfinished, first_read_unfinished FROM "
    "t_keyboard_record WHERE record_id = 1";
// An earlier version's table.
const char* const kSelectEarlier =
    "SELECT held, confirmed_profile, macros_unfinished FROM t_keyboard_record WHERE record_id = 1";
const char* const kStore =
    "INSERT OR REPLACE INTO t_keyboard_record(record_id, held, confirmed_profile, "
    "macros_unfinished, first_read_unfinished) VALUES (1, ?, ?, ?, ?)";

// The file opened as it is: a missing file is not made.
bool OpenFile(SQLiteDB& connection, const std::string& path)
{
    return !path.empty() && connection.Open(path.c_str(), std::string(), SQLiteDB::kOpenReadWrite);
}

// The calling thread has a change of its own open on the window's connection
// to this file (a batch): the file's write lock is its own, and waiting for it
// would only wait out the time-out. The caller holds the database's lock, so
// no other thread's change is open on it.
bool OwnChangeOpen(DeviceDataDB& db, const std::string& path)
{
    return db.m_db.IsOpen() && db.GetPath() == path && !sqlite3_get_autocommit(db.m_db.Handle());
}

bool FileExists(const std::string& path)
{
    return !path.empty() &&
           GetFileAttributesW(Utf8ToUtf16(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

// Statements of the calling thread wait for no lock while one lives (when asked).
class NoWaitWhile
{
public:
    explicit NoWaitWhile(bool asked) : m_waits(SQLiteDB::ThreadWaitsForLocks())
    {
        if (asked) SQLiteDB::SetThreadWaitsForLocks(false);
    }
    ~NoWaitWhile() { SQLiteDB::SetThreadWaitsForLocks(m_waits); }
    NoWaitWhile(const NoWaitWhile&) = delete;
    NoWaitWhile& operator=(const NoWaitWhile&) = delete;

private:
    const bool m_waits;
};

bool Write(const std::string& path, const KeyboardRecordFile::Record& record)
{
    // A missing file keeps the default record as it is (it reads so), and
    // nothing else: no file is made for a record.
    if (!FileExists(path)) return record == KeyboardRecordFile::Record();
    SQLiteDB connection;
    if (!OpenFile(connection, path)) return false;
    if (connection.Exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    int profileTables = -1;  // -1: not known
    bool stored = false;
    {
        SQLiteStatement stmt;
        // Only into a profile database: a file without its profile table (an
        // empty one an interrupted creation left) would no longer be taken
        // for one once it holds a table.
        if (connection.Prepare(stmt,
                               "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                               "name = 't_profile_data'") == SQLITE_OK &&
            stmt.Step() == SQLITE_ROW)
            profileTables = stmt.GetInt(0);
        stored = profileTables == 1 && connection.Exec(kCreate) == SQLITE_OK;
        if (stored && connection.Prepare(stmt, kHasLastColumn) != SQLITE_OK)
            stored = connection.LastFailure().missingSchema &&
                     connection.Exec(kAddLastColumn) == SQLITE_OK;
        stored = stored && connection.Prepare(stmt, kStore) == SQLITE_OK &&
                 stmt.BindInt(1, record.held) == SQLITE_OK &&
                 stmt.BindInt(2, record.confirmedProfile) == SQLITE_OK &&
                 stmt.BindInt(3, record.macrosUnfinished ? 1 : 0) == SQLITE_OK &&
                 stmt.BindInt(4, record.firstReadUnfinished ? 1 : 0) == SQLITE_OK &&
                 stmt.Step() == SQLITE_DONE;
    }
    if (stored) stored = connection.Exec("COMMIT") == SQLITE_OK;
    if (!stored && !sqlite3_get_autocommit(connection.Handle())) connection.Exec("ROLLBACK");
    // Such a file keeps the default record as it is (it reads so).
    return stored || (profileTables == 0 && record == KeyboardRecordFile::Record());
}

}  // namespace

KeyboardRecordFile::Read KeyboardRecordFile::ReadFrom(const std::string& path, Record& record)
{
    record = Record();
    DeviceDataDB& db = *DeviceDataDB::Instance();
    CAutoLock lock(db.m_lock);
    // No file keeps no record (and none is made by looking).
    if (!FileExists(path)) return Read::None;
    // Under a change of this thread's own, the file's lock may be its own:
    // read at once or not at all.
    NoWaitWhile noWait(OwnChangeOpen(db, path));
    SQLiteDB connection;
    if (!OpenFile(connection, path)) return Read::Failed;
    Record read;
    // An earlier version's table (no last column) keeps the first-read mark as 0.
    bool earlier = false;
    auto take = [&read, &earlier](SQLiteStatement& stmt) {
        read.held = stmt.GetInt(0);
        read.confirmedProfile = stmt.GetInt(1);
        read.macrosUnfinished = stmt.GetInt(2) != 0;
        read.firstReadUnfinished = !earlier && stmt.GetInt(3) != 0;
    };
    RowRead result = connection.ReadRow(kSelect, {}, take);
    if (result == RowRead::Unreadable && connection.LastFailure().missingSchema) {
        earlier = true;
        result = connection.ReadRow(kSelectEarlier, {}, take);
    }
    switch (result) {
        case RowRead::Found: record = read; return Read::Found;
        case RowRead::None: return Read::None;
        case RowRead::Unreadable: break;
    }
    // A file without the record's table keeps none.
    return connection.LastFailure().missingSchema ? Read::None : Read::Failed;
}

bool KeyboardRecordFile::WriteTo(const std::string& path, const Record& record)
{
    DeviceDataDB& db = *DeviceDataDB::Instance();
    CAutoLock lock(db.m_lock);
    return !OwnChangeOpen(db, path) && Write(path, record);
}

bool KeyboardRecordFile::Keep(const std::string& path, const std::function<bool(Record&)>& latest,
                              const std::function<void(const Record&)>& written)
{
    DeviceDataDB& db = *DeviceDataDB::Instance();
    CAutoLock lock(db.m_lock);
    Record record;
    if (!latest(record)) return true;
    if (OwnChangeOpen(db, path) || !Write(path, record)) return false;
    written(record);
    return true;
}
