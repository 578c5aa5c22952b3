#pragma once

// Thin wrappers over the SQLite C interface: one connection (SQLiteDB), one
// prepared statement (SQLiteStatement) and a transaction bound to a scope
// (SQLiteAutoTransaction).
//
// The wrappers add no caching and no error texts. They hand SQLite's result
// codes back unchanged and answer SQLITE_MISUSE (21) when there is no handle to
// work on, so a caller never has to check for a handle first. The connection
// keeps the last failure of a prepare, an exec or a statement it prepared
// (LastFailure), so that a caller can tell the user why a change was refused
// after a rollback has run. A connection waits up to kBusyTimeoutMs for a file
// another program holds locked before it reports SQLITE_BUSY, except on a
// thread that must never wait (SetThreadWaitsForLocks): there a held file is
// SQLITE_BUSY at once. None of the
// classes locks anything: a statement or transaction object belongs to one
// thread at a time, and the owner of a connection serialises its own users.

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteStatement;

// What reading one row found: the row, no row, or nothing that can be told
// (the prepare, a bind or the step failed: the file is held by another
// program, damaged, lacks the table...). A row that cannot be read is never
// taken for a missing one.
enum class RowRead { Found, None, Unreadable };

class SQLiteDB
{
public:
    // Open flags used by the profile database.
    static const int kOpenReadWrite = 0x00000002 | 0x00010000;            // read-write, full mutex
    static const int kOpenCreate = 0x00000002 | 0x00000004 | 0x00010000;  // + create

    SQLiteDB();
    virtual ~SQLiteDB();

    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Closes any open connection, then opens the file (UTF-8 path). A non-empty
    // key asks for an encrypted database; this SQLite build has no encryption,
    // so a key leaves the connection open but reports false.
    bool Open(const char* path, const std::string& key, int flags);
    // True when no connection is open afterwards. A connection that still has
    // unfinalized statements stays open and the result is false.
    bool Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Finalizes whatever the statement object held, then prepares sql into it.
    // length < 0 measures the text. 21 without a connection or without sql.
    int Prepare(SQLiteStatement& stmt, const char* sql, int length = -1);
    // sqlite3_exec; 21 without a connection or without sql.
    int Exec(const char* sql, int (*callback)(void*, int, char**, char**) = nullptr,
             void* argument = nullptr);
    // Reads one row: prepares sql on this connection, lets `bind` bind its
    // parameters (false when a bind failed; may be empty), steps once and,
    // when a row came, lets `read` read its columns. The statement is
    // finalized before it returns. A failed prepare or step is noted
    // (LastFailure), as every statement's is.
    RowRead ReadRow(const char* sql, const std::function<bool(SQLiteStatement&)>& bind,
                    const std::function<void(SQLiteStatement&)>& read);
    // Row id of the last successful insert on this connection; -1 when closed.
    int64_t LastInsertRowId() const;

    // The raw handle (null when closed), for callers that need SQLite directly.
    sqlite3* Handle() const { return m_db; }

    // How long a statement waits for another program's lock on the file.
    static const int kBusyTimeoutMs = 1000;
    // Whether statements the calling thread runs wait for another program's
    // lock (true on every thread at first). A window's thread says false: a
    // lock it cannot get is refused at once, so the window never stops
    // answering while another program holds the file.
    static void SetThreadWaitsForLocks(bool waits);
    static bool ThreadWaitsForLocks();

    // The last failure on this connection: SQLite's primary result code (0
    // when none since ClearFailure) and whether its message named a table or
    // column the file lacks.
    struct Failure
    {
        int code = 0;
        bool missingSchema = false;
    };
    Failure LastFailure() const { return m_failure; }
    void ClearFailure() { m_failure = Failure(); }
    // Puts back a failure noted before (a rollback must not hide the cause).
    void SetFailure(const Failure& failure) { m_failure = failure; }
    // Notes rc when it is a failure (not OK, ROW or DONE).
    void NoteResult(int rc);

private:
    sqlite3* m_db;
    Failure m_failure;
};

class SQLiteStatement
{
public:
    SQLiteStatement();
    virtual ~SQLiteStatement();

    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Parameter indexes count from 1. Results are SQLite's codes; 21 without a
    // statement.
    int BindInt(int index, int value);
    // The bytes are copied by SQLite (bound transient), so the caller's buffer
    // may go away before the statement runs.
    int BindText(int index, const char* utf8, int byteLength);
    int BindText(int index, const std::string& utf8);

    // 100 a row is ready, 101 no more rows (also sets the done flag); 21 without
    // a statement.
    int Step();

    // Column indexes count from 0. Without a statement, outside the current row's
    // columns or for NULL: 0 and null.
    int GetInt(int column);
    const char* GetText(int column);  // owned by SQLite, valid until the next step

    // Finalizes the statement; true when none is held afterwards.
    bool Finalize();

    bool IsDone() const { return m_done; }
    sqlite3_stmt* Handle() const { return m_stmt; }

private:
    friend class SQLiteDB;
    bool ColumnInRange(int column) const;

    bool m_done;
    sqlite3_stmt* m_stmt;
    SQLiteDB* m_owner = nullptr;  // the connection that prepared it
};

// Begins a transaction when constructed on an open connection and ends (commits)
// it when it goes out of scope, unless End was called first. Nothing is ever
// rolled back by this class.
class SQLiteAutoTransaction
{
public:
    explicit SQLiteAutoTransaction(SQLiteDB* db);
    virtual ~SQLiteAutoTransaction();

    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

    // True when this call began a transaction.
    bool Begin();
    // True when this call ended (committed) the transaction.
    bool End();

    bool IsBegun() const { return m_begun; }

private:
    SQLiteDB* m_db;
    bool m_begun;
};
