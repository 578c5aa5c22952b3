// DeviceDataDB: the object, the database file, its schema and the
// configuration rows.

#include "services/db/DeviceDataDB.h"

#include <windows.h>

#include <set>

#include "services/SafePaths.h"
#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

namespace {

// What the thread's changes are for (ForModel), or none.
thread_local const DeviceDataDB::ForModel* t_changesFor = nullptr;
// Set while the thread makes or completes the schema of the file it opens.
thread_local int t_makingSchema = 0;

class MakingSchema
{
public:
    MakingSchema() { ++t_makingSchema; }
    ~MakingSchema() { --t_makingSchema; }
    MakingSchema(const MakingSchema&) = delete;
    MakingSchema& operator=(const MakingSchema&) = delete;
};

// The schema, in the order it is created: each index right after its table.
// Names, column order and types are what existing files hold; never change
// them.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS t_config_data(config_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, key TEXT, value TEXT)",

    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT, status INTEGER, app TEXT, icon_image TEXT, bkg_image TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",

    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, "
    "macro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, "
    "macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",

    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",

    "CREATE TABLE IF NOT EXISTS t_magnetic_key_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, fn_layer INTEGER, macro_type INTEGER, key1_value INTEGER, key2_value "
    "INTEGER, "
    "key1_name TEXT, key2_name TEXT, reserved INTEGER)",
    "CREATE INDEX IF NOT EXISTS magnetic_keyindex ON t_magnetic_key_data(macro_id)",

    "CREATE TABLE IF NOT EXISTS t_key_item_data(keyitem_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_id INTEGER, trigger_state1 INTEGER, trigger_state2 INTEGER, trigger_state3 INTEGER, "
    "trigger_state4 INTEGER, key_value INTEGER, key_name TEXT)",
    "CREATE INDEX IF NOT EXISTS key_itemindex ON t_key_item_data(macro_id)",

    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",

    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, "
    "delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",

    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, name TEXT, type INTEGER, mode INTEGER, brightness INTEGER, speed INTEGER, "
    "direction INTEGER, colorful INTEGER, colorindex INTEGER, color_value INTEGER, "
    "config_func INTEGER, reserved INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",

    "CREATE TABLE IF NOT EXISTS t_userlight_data(userlight_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, name TEXT, speed INTEGER, brightness INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS userlightindex ON t_userlight_data(userlight_id)",

    "CREATE TABLE IF NOT EXISTS t_userlightrgb_data(userlightrgb_id INTEGER PRIMARY KEY "
    "AUTOINCREMENT, profile INTEGER, userlight_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS userlightrgbindex ON t_userlightrgb_data(userlightrgb_id)",

    "CREATE TABLE IF NOT EXISTS t_customlight_data(customlight_id INTEGER PRIMARY KEY "
    "AUTOINCREMENT, profile INTEGER, name TEXT, speed INTEGER, brightness INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS customlightindex ON t_customlight_data(customlight_id)",

    "CREATE TABLE IF NOT EXISTS t_customrgb_data(customrgb_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "customlight_id INTEGER, keycode INTEGER, rgbvalue INTEGER, light_mode INTEGER, "
    "colortype INTEGER, light_type INTEGER)",
    "CREATE INDEX IF NOT EXISTS customrgbindex ON t_customrgb_data(customrgb_id)",

    "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER, "
    "backmode INTEGER, backb_right INTEGER, light_right INTEGER, sel INTEGER)",
    "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id)",

    "CREATE TABLE IF NOT EXISTS t_nimbrellayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, name TEXT, layer_mode INTEGER, layer_scale INTEGER, colorful INTEGER, "
    "colorvalue INTEGER, rect_x INTEGER, rect_y INTEGER, rect_width INTEGER, rect_height INTEGER)",
    "CREATE INDEX IF NOT EXISTS nimbrellayerindex ON t_nimbrellayer_data(layer_id)",

    "CREATE TABLE IF NOT EXISTS t_ledlayer_data(led_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, type INTEGER, name TEXT, frame_size INTEGER, file_dir TEXT, first_file TEXT)",

    "CREATE TABLE IF NOT EXISTS t_ledframe_data(frame_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "led_id INTEGER, name TEXT, delay_time INTEGER, frame_index INTEGER, file_name TEXT)",

    "CREATE TABLE IF NOT EXISTS t_tftscreen_data(tft_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, frame_size INTEGER, file_name TEXT)",
};

// The configuration rows every new profile gets, in this order.
const char* const kDefaultConfig[][2] = {
    {"version", "1.0.1"},
    {"keyboard_layout", "1"},
    {"fn_layer", "0"},
    {"fn_switch", "0"},
    {"lightmode", "1"},
    {"nimbrel_mode", "1"},
    {"matrixlight_mode", "1"},
    {"matrixlight_preset_mode", "1"},
    {"matrixlight_amplitude", "50"},
    {"enable_light", "1"},
    {"enable_customlight", "1"},
    {"userlight", "0"},
    {"customlight", "0"},
    {"customlight_run", "0"},
    {"customlight_open", "1"},
    {"mac_mode", "0"},
    {"wasd_mode", "0"},
    {"game_mode", "0"},
    {"lock_alttab", "0"},
    {"lock_altf4", "0"},
    {"lock_win", "0"},
    {"sleep_time", "2"},
    {"key_keyresponse", "2"},
    {"default_color1", "8331093"},
    {"default_color2", "4114939"},
    {"default_color3", "65280"},
    {"default_color4", "16776960"},
    {"default_color5", "255"},
    {"default_color6", "14237951"},
    {"default_color7", "14237951"},
    {"default_color8", "16777215"},
    {"reporte_rate", "4"},
};

// -1 when the file does not exist (or is a folder), else its size.
long long FileSize(const wchar_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One column of a table statement of the schema: "name TYPE".
struct SchemaColumn
{
    std::string name, type;
};

// The table name and the columns after the row id of a "CREATE TABLE"
// statement of the schema; false for an index statement.
bool ParseTableStatement(const std::string& sql, std::string& table,
                         std::vector<SchemaColumn>& columns)
{
    const std::string head = "CREATE TABLE IF NOT EXISTS ";
    if (sql.compare(0, head.size(), head) != 0) return false;
    const size_t open = sql.find('(');
    const size_t close = sql.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    table = sql.substr(head.size(), open - head.size());
    columns.clear();
    const std::string list = sql.substr(open + 1, close - open - 1);
    size_t at = 0;
    bool first = true;
    while (at <= list.size()) {
        size_t end = list.find(", ", at);
        if (end == std::string::npos) end = list.size();
        const std::string part = list.substr(at, end - at);
        at = end + 2;
        if (first) {  // the row id: a table without it is made anew, never altered
            first = false;
            continue;
        }
        const size_t space = part.find(' ');
        if (space == std::string::npos) continue;
        columns.push_back({part.substr(0, space), part.substr(space + 1)});
    }
    return true;
}

bool SchemaObjectExists(SQLiteDB& db, const char* type, const std::string& name)
{
    SQLiteStatement stmt;
    if (db.Prepare(stmt, "SELECT count(*) FROM sqlite_master WHERE type = ? AND name = ?") !=
            SQLITE_OK ||
        stmt.BindText(1, type, -1) != SQLITE_OK || stmt.BindText(2, name) != SQLITE_OK ||
        stmt.Step() != SQLITE_ROW)
        return true;  // cannot tell: nothing is added
    return stmt.GetInt(0) > 0;
}

}  // namespace

DeviceDataDB* DeviceDataDB::Instance()
{
    static DeviceDataDB instance;
    return &instance;
}

DeviceDataDB::DeviceDataDB() : m_opened(false) {}

DeviceDataDB::~DeviceDataDB()
{
    CloseDevice();
}

CString DeviceDataDB::MakeFilePath(const wchar_t* folder, const wchar_t* name)
{
    CString path(folder);
    path.AppendFormat(L"db\\%s_data_2.db", name ? name : L"");
    return path;
}

bool DeviceDataDB::IsOpened()
{
    CAutoLock lock(m_lock);
    return m_opened;
}

std::string DeviceDataDB::GetPath()
{
    CAutoLock lock(m_lock);
    return m_path;
}

std::wstring DeviceDataDB::ModelName()
{
    CAutoLock lock(m_lock);
    return m_modelName;
}

void DeviceDataDB::CloseConnection()
{
    m_db.Close();
}

bool DeviceDataDB::OpenDevice(const wchar_t* folder, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    // The model name becomes the file name: one that could name another
    // folder, a drive or a device opens nothing; the file open before is
    // closed all the same, as for any other model.
    if (!IsPlainFileName(name)) {
        CloseConnection();
        m_opened = false;
        m_path.clear();
        return false;
    }
    CString path = MakeFilePath(folder, name);
    std::string path8 = Utf16ToUtf8(path);
    m_modelName = name;
    m_folder = folder ? folder : L"";
    // A file found held by another program at the last try is looked at
    // again without waiting for the lock: the owner has been told, and each
    // task that opens the model (start, pick, change) would otherwise wait
    // it out again, seconds at a time, before the keyboard is served.
    const bool heldAtLastTry =
        !m_opened && m_path == path8 && Classify(m_openFailure) == StoreFailure::Locked;

    if (m_db.IsOpen()) {
        // The same file stays open while it can be read; any other file
        // (another model, or a connection left over from a failed open) is
        // closed first, so one model's settings never land in another
        // model's file.
        if (m_opened && path8 == m_path) {
            if (StillReadable()) return true;
            // Another program took the file while it was open: it counts as
            // held at this open, and is taken up again as such once it is
            // let go (the owner's next change opens it again).
            m_openFailure = m_db.LastFailure();
            if (m_openFailure.code == SQLITE_OK) m_openFailure.code = SQLITE_NOTADB;
            CloseConnection();
            m_opened = false;
            return false;
        }
        CloseConnection();
        m_opened = false;
    }
    m_path = path8;

    long long size = FileSize(path);
    bool ok;
    m_db.ClearFailure();
    const bool waits = SQLiteDB::ThreadWaitsForLocks();
    if (heldAtLastTry) SQLiteDB::SetThreadWaitsForLocks(false);
    if (size > 0)
        ok = OpenExisting();
    else
        ok = CreateTables();  // missing, or zero bytes left by an interrupted creation
    SQLiteDB::SetThreadWaitsForLocks(waits);
    m_opened = ok && m_db.IsOpen();
    m_openFailure = m_opened ? SQLiteDB::Failure() : m_db.LastFailure();
    if (!m_opened && m_openFailure.code == SQLITE_OK)
        m_openFailure.code = SQLITE_NOTADB;  // readable, but no profile database
    return m_opened;
}

bool DeviceDataDB::OpenExisting()
{
    if (!m_db.Open(m_path.c_str(), m_key, SQLiteDB::kOpenReadWrite)) return false;
    LimitChanges();
    if (!CheckReadable()) {
        CloseConnection();
        return false;
    }
    // Tables or columns an older program (or a damaged copy) left out are made
    // again; when the file takes no writes the changes that need them are
    // refused later, with their cause.
    CompleteSchema();
    return true;
}

bool DeviceDataDB::CompleteSchema()
{
    // What is missing is found by reading; nothing is written to a file that
    // has everything.
    std::vector<std::string> missing;
    std::string table;
    std::vector<SchemaColumn> columns;
    // Read in one transaction: the file's lock is taken once, not once for
    // each of the sixty-odd reads (each a round of locking calls).
    const bool reading = m_db.Exec("SAVEPOINT schema_check") == SQLITE_OK;
    for (const char* sql : kSchema) {
        if (!ParseTableStatement(sql, table, columns)) {
            // An index: "CREATE INDEX IF NOT EXISTS <name> ON ..."
            const std::string text(sql);
            const std::string head = "CREATE INDEX IF NOT EXISTS ";
            const size_t end = text.find(' ', head.size());
            if (text.compare(0, head.size(), head) != 0 || end == std::string::npos) continue;
            if (!SchemaObjectExists(m_db, "index", text.substr(head.size(), end - head.size())))
                missing.push_back(sql);
            continue;
        }
        if (!SchemaObjectExists(m_db, "table", table)) {
            missing.push_back(sql);
            continue;
        }
        std::set<std::string> present;
        {
            SQLiteStatement stmt;
            const std::string info = "PRAGMA table_info(" + table + ")";
            if (m_db.Prepare(stmt, info.c_str()) != SQLITE_OK) continue;
            while (stmt.Step() == SQLITE_ROW) {
                const char* name = stmt.GetText(1);
                if (name) present.insert(name);
            }
        }
        for (const SchemaColumn& column : columns)
            if (!present.count(column.name))
                missing.push_back("ALTER TABLE " + table + " ADD COLUMN " + column.name + " " +
                                  column.type);
    }
    if (reading) {
        // Ended whatever became of it: no later change may run inside it.
        const SQLiteDB::Failure failure = m_db.LastFailure();
        m_db.Exec("RELEASE schema_check");
        if (!sqlite3_get_autocommit(m_db.Handle())) m_db.Exec("ROLLBACK");
        m_db.SetFailure(failure);
    }
    if (missing.empty()) return true;
    // All of it in one transaction: a file that takes no writes (or that
    // another program holds) is refused once, not once per statement.
    const MakingSchema schema;
    RowSetReplace transaction(m_db);
    if (!transaction.IsActive()) return false;
    for (const std::string& sql : missing)
        if (m_db.Exec(sql.c_str()) != SQLITE_OK) return false;
    return transaction.Commit();
}

bool DeviceDataDB::StillReadable()
{
    m_db.ClearFailure();
    SQLiteStatement stmt;
    return m_db.Prepare(stmt, "SELECT count(*) FROM sqlite_master") == SQLITE_OK &&
           stmt.Step() == SQLITE_ROW;
}

// An existing file counts as a profile database when SQLite can read it
// through (not garbage, not damaged) and it holds the profile table.
bool DeviceDataDB::CheckReadable()
{
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "PRAGMA quick_check(1)") != SQLITE_OK || stmt.Step() != SQLITE_ROW)
        return false;
    const char* verdict = stmt.GetText(0);
    if (!verdict || std::string(verdict) != "ok") return false;
    if (m_db.Prepare(stmt,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                     "name = 't_profile_data'") != SQLITE_OK ||
        stmt.Step() != SQLITE_ROW)
        return false;
    return stmt.GetInt(0) == 1;
}

bool DeviceDataDB::CreateTables()
{
    CAutoLock lock(m_lock);
    if (m_db.IsOpen()) return true;
    if (m_path.empty()) return false;

    CString path = Utf8ToUtf16(m_path.c_str());
    bool hadContent = FileSize(path) > 0;
    if (!m_db.Open(m_path.c_str(), m_key, SQLiteDB::kOpenCreate)) return false;
    LimitChanges();

    // The first statement refused ends it: a file another program holds would
    // otherwise keep the caller waiting out the lock once per table.
    const MakingSchema schema;
    bool ok = true;
    for (const char* sql : kSchema) {
        if (m_db.Exec(sql) != SQLITE_OK) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // A half-made schema would be opened unchanged next time, with tables
        // missing for good: close it, and remove the file when this call made it.
        CloseConnection();
        if (!hadContent) DeleteFileW(path);
    }
    return ok;
}

DeviceDataDB::ForModel::ForModel(const wchar_t* modelName, std::function<bool()> still)
    : m_name(modelName ? modelName : L""),
      m_still(std::move(still)),
      m_outer(t_changesFor)
{
    t_changesFor = this;
}

DeviceDataDB::ForModel::ForModel(OpenFile, std::function<bool()> still)
    : m_anyModel(true),
      m_still(std::move(still)),
      m_outer(t_changesFor)
{
    t_changesFor = this;
}

DeviceDataDB::ForModel::~ForModel()
{
    t_changesFor = m_outer;
}

int DeviceDataDB::Authorize(void* self, int action, const char*, const char*, const char*,
                            const char*)
{
    const ForModel* expected = t_changesFor;
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_ALTER_TABLE: break;
        default: return SQLITE_OK;
    }
    // The schema of a file being opened is made whatever the thread's limit:
    // it stores nothing of any keyboard's.
    if (t_makingSchema) return SQLITE_OK;
    // A thread that set no limit changes nothing.
    if (!expected) return SQLITE_DENY;
    // Called inside an operation, which holds the database's lock.
    if (!expected->m_anyModel && static_cast<DeviceDataDB*>(self)->m_modelName != expected->m_name)
        return SQLITE_DENY;
    return !expected->m_still || expected->m_still() ? SQLITE_OK : SQLITE_DENY;
}

void DeviceDataDB::LimitChanges()
{
    if (m_db.Handle()) sqlite3_set_authorizer(m_db.Handle(), &DeviceDataDB::Authorize, this);
}

void DeviceDataDB::CloseDevice()
{
    CAutoLock lock(m_lock);
    CloseConnection();
    m_opened = false;
}

void DeviceDataDB::LetGoHeldFile()
{
    CAutoLock lock(m_lock);
    if (!m_opened) return;
    CloseConnection();
    m_opened = false;
    m_openFailure = SQLiteDB::Failure();
    m_openFailure.code = SQLITE_BUSY;
}

bool DeviceDataDB::TakeUpHeldFile()
{
    CAutoLock lock(m_lock);
    if (m_opened || m_path.empty() || Classify(m_openFailure) != StoreFailure::Locked) return false;
    const std::wstring folder = m_folder, name = m_modelName;
    return OpenDevice(folder.c_str(), name.c_str());
}

bool DeviceDataDB::DeleteDeviceFile(const wchar_t* folder, const wchar_t* name)
{
    CAutoLock lock(m_lock);
    // Only a model's own file: never a file another name would lead to.
    if (!IsPlainFileName(name)) return false;
    CString path = MakeFilePath(folder, name);
    if (m_db.IsOpen() && Utf16ToUtf8(path) == m_path) {
        // Deleting the file under an open connection would leave the
        // connection writing to a file that is gone (or fail on a locked file).
        CloseConnection();
        m_opened = false;
    }
    DeleteFileW(path);
    return FileSize(path) < 0;
}

bool DeviceDataDB::ChangeFileAside(const wchar_t* folder, const wchar_t* name,
                                   const std::function<bool(DeviceDataDB&)>& change)
{
    CAutoLock lock(m_lock);
    if (!IsPlainFileName(name)) return false;
    const CString path = MakeFilePath(folder, name);
    // The file open here is changed through this connection; a missing or
    // empty one is not made (nothing was stored in it).
    if ((m_db.IsOpen() && Utf16ToUtf8(path) == m_path) || FileSize(path) <= 0) return false;
    DeviceDataDB aside;
    if (!aside.OpenDevice(folder, name)) return false;
    const ForModel only(name);
    Batch batch(aside);
    return change(aside) && batch.Commit();
}

// ---------------------------------------------------------------------------
// Configuration rows

bool DeviceDataDB::InsertDefaultConfig(int profile)
{
    CAutoLock lock(m_lock);
    // One transaction: a commit per row costs a write of the file each, and a
    // profile with half its rows would lack settings for good.
    RowSetReplace transaction(m_db);
    if (!transaction.IsActive()) return false;
    {
        SQLiteStatement stmt;
        for (const auto& row : kDefaultConfig) {
            if (m_db.Prepare(stmt,
                             "INSERT INTO t_config_data(profile, key, value) VALUES (?, ?, ?);") !=
                    SQLITE_OK ||
                stmt.BindInt(1, profile) != SQLITE_OK ||
                stmt.BindText(2, row[0], -1) != SQLITE_OK ||
                stmt.BindText(3, row[1], -1) != SQLITE_OK || !RunChange(stmt))
                return false;
        }
    }
    return transaction.Commit();
}

bool DeviceDataDB::SetConfigValue(int profile, const wchar_t* key, const wchar_t* value)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "UPDATE t_config_data SET value = ? WHERE profile = ? and key = ?") !=
        SQLITE_OK)
        return false;
    BindWide(stmt, 1, value);
    stmt.BindInt(2, profile);
    BindWide(stmt, 3, key);
    return RunChange(stmt);
}

bool DeviceDataDB::StoreConfigValue(int profile, const wchar_t* key, const wchar_t* value)
{
    CAutoLock lock(m_lock);
    CString stored;
    if (GetConfigValue(profile, key, stored)) return SetConfigValue(profile, key, value);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "INSERT INTO t_config_data(profile, key, value) VALUES (?, ?, ?);") !=
        SQLITE_OK)
        return false;
    stmt.BindInt(1, profile);
    BindWide(stmt, 2, key);
    BindWide(stmt, 3, value);
    return RunChange(stmt);
}

bool DeviceDataDB::GetConfigValue(int profile, const wchar_t* key, CString& value, bool* unread)
{
    CAutoLock lock(m_lock);
    value.Empty();
    const RowRead result = m_db.ReadRow(
        "SELECT value FROM t_config_data WHERE profile = ? and key = ?",
        [&](SQLiteStatement& stmt) {
            return stmt.BindInt(1, profile) == SQLITE_OK && BindWide(stmt, 2, key) == SQLITE_OK;
        },
        [&](SQLiteStatement& stmt) { value = ColumnText(stmt, 0); });
    if (unread) *unread = result == RowRead::Unreadable;
    return result == RowRead::Found;
}

// ---------------------------------------------------------------------------
// Failures and batches

int StoreFailureTextId(StoreFailure failure)
{
    switch (failure) {
        case StoreFailure::DiskFull: return 960;
        case StoreFailure::Locked: return 961;
        case StoreFailure::Damaged: return 962;
        case StoreFailure::MissingSchema: return 963;
        case StoreFailure::Refused: return 964;
        default: return 73;  // read-only, or no file could be opened or made
    }
}

StoreFailure DeviceDataDB::Classify(const SQLiteDB::Failure& failure)
{
    switch (failure.code) {
        case SQLITE_OK: return StoreFailure::None;
        case SQLITE_FULL: return StoreFailure::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StoreFailure::Locked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return StoreFailure::Damaged;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR: return StoreFailure::ReadOnly;
        // Only the connection's own authorizer refuses so.
        case SQLITE_AUTH: return StoreFailure::OtherKeyboard;
        case SQLITE_MISUSE: return StoreFailure::NotOpen;
        case SQLITE_ERROR:
            return failure.missingSchema ? StoreFailure::MissingSchema : StoreFailure::Refused;
        default: return StoreFailure::Refused;
    }
}

StoreFailure DeviceDataDB::LastFailure()
{
    CAutoLock lock(m_lock);
    if (!m_db.IsOpen() && m_openFailure.code != SQLITE_OK) return Classify(m_openFailure);
    const StoreFailure failure = Classify(m_db.LastFailure());
    return failure == StoreFailure::None ? StoreFailure::Refused : failure;
}

StoreFailure DeviceDataDB::OpenFailure()
{
    CAutoLock lock(m_lock);
    return Classify(m_openFailure);
}

DeviceDataDB::Batch::Batch(DeviceDataDB& db) : m_db(db)
{
    m_db.m_lock.Lock();
    m_active = m_db.m_db.Exec("SAVEPOINT batch") == SQLITE_OK;
}

DeviceDataDB::Batch::~Batch()
{
    if (m_active) {
        const SQLiteDB::Failure failure = m_db.m_db.LastFailure();
        m_db.m_db.Exec("ROLLBACK TO batch");
        m_db.m_db.Exec("RELEASE batch");
        // The cause the user is told is the change's, not the rollback's.
        m_db.m_db.SetFailure(failure);
    }
    m_db.m_lock.Unlock();
}

bool DeviceDataDB::Batch::Commit()
{
    if (!m_active) return false;
    // A failure that made SQLite roll the whole transaction back (a full disk,
    // an I/O error) leaves nothing to commit: none of the batch is stored.
    if (sqlite3_get_autocommit(m_db.m_db.Handle())) {
        m_active = false;
        return false;
    }
    if (m_db.m_db.Exec("RELEASE batch") != SQLITE_OK) return false;  // rolled back
    m_active = false;
    return true;
}

// ---------------------------------------------------------------------------
// Shared helpers

int DeviceDataDB::Count(const char* sql, int value, bool bindValue)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, sql) != SQLITE_OK) return 0;
    if (bindValue) stmt.BindInt(1, value);
    if (stmt.Step() != SQLITE_ROW) return 0;
    return stmt.GetInt(0);
}

int DeviceDataDB::InsertAndGetId(SQLiteStatement& stmt)
{
    if (!RunChange(stmt)) return 0;
    long long id = m_db.LastInsertRowId();
    return id > 0 ? static_cast<int>(id) : 0;
}
