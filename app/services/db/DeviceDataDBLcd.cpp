// DeviceDataDB: LCD rows (t_ledlayer_data, t_ledframe_data, t_tftscreen_data).
// Layers and screens are always stored and read under profile 1, so the LCD
// content is the same for every profile of a model.

#include "services/db/DeviceDataDB.h"

#include "services/db/DeviceDataDBInternal.h"

using namespace devicedb;

namespace {

// AddTftScreen and AddLedLayer bind this value, and GetTftScreens and GetLedLayers filter on it.
// With another value here, rows already stored under 1 would drop out of both lists, though reads
// and updates by row id would still reach them.
const int kLcdProfile = 1;

// Shared by InsertLedFrames and ReplaceLedFrames. The column order must match the parameter
// numbers in BindLedFrame. frame_id is left out because it is the row id, which SQLite assigns.
const char kInsertLedFrame[] =
    "INSERT INTO t_ledframe_data(led_id, name, delay_time, frame_index, file_name) VALUES (?, ?, "
    "?, "
    "?, ?);";

// Parameters count from 1, while result columns count from 0. The chain stops at the first bind
// that fails, and ReplaceLedFrames takes that false as a reason to give up the whole replacement.
bool BindLedFrame(SQLiteStatement& stmt, const LedFrameData& r)
{
    return stmt.BindInt(1, r.led_id) == SQLITE_OK && BindWide(stmt, 2, r.name) == SQLITE_OK &&
           stmt.BindInt(3, r.delay_time) == SQLITE_OK &&
           stmt.BindInt(4, r.frame_index) == SQLITE_OK &&
           BindWide(stmt, 5, r.file_name) == SQLITE_OK;
}

// Columns 0..6 of "SELECT *": led_id, profile, type, name, frame_size, file_dir, first_file.
void ReadLedLayer(SQLiteStatement& stmt, LedLayerData& r)
{
    r.led_id = stmt.GetInt(0);
    r.profile = stmt.GetInt(1);
    r.type = stmt.GetInt(2);
    r.name = ColumnText(stmt, 3);
    r.frame_size = stmt.GetInt(4);
    r.file_dir = ColumnText(stmt, 5);
    r.first_file = ColumnText(stmt, 6);
}

}  // namespace

// Returns the new row's id, or 0 when the statement cannot be prepared. The caller's profile is
// ignored in favour of kLcdProfile.
int DeviceDataDB::AddTftScreen(int /*profile*/, int frameSize, const wchar_t* fileName)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_tftscreen_data(profile, frame_size, file_name) VALUES (?, "
                     "?, ?);") != SQLITE_OK)
        return 0;
    stmt.BindInt(1, kLcdProfile);
    stmt.BindInt(2, frameSize);
    BindWide(stmt, 3, fileName);
    return InsertAndGetId(stmt);
}

int DeviceDataDB::GetTftScreens(int /*profile*/, std::vector<TftScreenData*>& list)
{
    CAutoLock lock(m_lock);
    // The list is emptied before the query can fail, so a return of 0 never leaves records of an
    // earlier call in it. Pointers the caller kept from that call must not be used afterwards.
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "SELECT * FROM t_tftscreen_data WHERE profile = ?",
                         kLcdProfile))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        TftScreenData* r = new TftScreenData;
        // SELECT * is read by position, so these indexes depend on the table order tft_id,
        // profile, frame_size, file_name. A column inserted in the middle of the table would shift
        // every value after it.
        r->tft_id = stmt.GetInt(0);
        r->profile = stmt.GetInt(1);
        r->frame_size = stmt.GetInt(2);
        r->file_name = ColumnText(stmt, 3);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// Finds the picture by row id alone and leaves its profile as stored. The id is the third
// parameter because the WHERE clause comes last in the SQL.
bool DeviceDataDB::SetTftScreen(int tftId, int frameSize, const wchar_t* fileName)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(
            stmt, "UPDATE t_tftscreen_data SET frame_size = ?, file_name = ? WHERE tft_id = ?") !=
        SQLITE_OK)
        return false;
    stmt.BindInt(1, frameSize);
    BindWide(stmt, 2, fileName);
    stmt.BindInt(3, tftId);
    return RunChange(stmt);
}

int DeviceDataDB::AddLedLayer(int /*profile*/, const wchar_t* text)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt,
                     "INSERT INTO t_ledlayer_data(profile, type, name, frame_size, file_dir, "
                     "first_file) VALUES (?, ?, ?, ?, ?, ?);") != SQLITE_OK)
        return 0;
    // The text serves as name, folder and first picture until the frames are stored.
    stmt.BindInt(1, kLcdProfile);
    // Type and frame size start at 0. SetLedLayerType and SetLedLayerFrameSize fill them in later,
    // and SetLedLayerFirstFile replaces the provisional first picture.
    stmt.BindInt(2, 0);
    BindWide(stmt, 3, text);
    stmt.BindInt(4, 0);
    BindWide(stmt, 5, text);
    BindWide(stmt, 6, text);
    return InsertAndGetId(stmt);
}

// The stored size is whatever the caller passes; it is not counted from t_ledframe_data.
// ReplaceLedFrames does not touch it either, so a caller that changes the number of frames has to
// set it separately.
bool DeviceDataDB::SetLedLayerFrameSize(int ledId, int frameSize)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "UPDATE t_ledlayer_data SET frame_size = ? WHERE led_id = ?",
                         frameSize, ledId))
        return false;
    return RunChange(stmt);
}

bool DeviceDataDB::SetLedLayerFirstFile(int ledId, const wchar_t* firstFile)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (m_db.Prepare(stmt, "UPDATE t_ledlayer_data SET first_file = ? WHERE led_id = ?") !=
        SQLITE_OK)
        return false;
    BindWide(stmt, 1, firstFile);
    stmt.BindInt(2, ledId);
    return RunChange(stmt);
}

bool DeviceDataDB::SetLedLayerType(int ledId, int type)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    // The integers fill the placeholders in argument order, so type must come before ledId.
    // Swapping them would still compile, but would update another layer.
    if (!PrepareWithInts(m_db, stmt, "UPDATE t_ledlayer_data SET type = ? WHERE led_id = ?", type,
                         ledId))
        return false;
    return RunChange(stmt);
}

bool DeviceDataDB::DeleteLedLayer(int ledId)
{
    // DeleteLedFrames takes m_lock again while it is held here, so the lock must be one that the
    // same thread can enter twice.
    CAutoLock lock(m_lock);
    bool deleted = false;
    {
        // The inner block ends this statement before DeleteLedFrames prepares its own on the same
        // connection.
        SQLiteStatement stmt;
        if (PrepareWithInts(m_db, stmt, "DELETE FROM t_ledlayer_data WHERE led_id = ?", ledId))
            deleted = RunChange(stmt);
    }
    DeleteLedFrames(ledId);  // whatever the layer delete reported
    return deleted;
}

bool DeviceDataDB::GetLedLayer(int ledId, LedLayerData& record)
{
    CAutoLock lock(m_lock);
    // Uses the same column reader as GetLedLayers, so both fill a record alike. The nullptr means
    // this method gives its caller no separate report of a failed read.
    return ReadRowOfInts(
        m_db, nullptr, "SELECT * FROM t_ledlayer_data WHERE led_id = ?",
        [&](SQLiteStatement& stmt) { ReadLedLayer(stmt, record); }, ledId);
}

int DeviceDataDB::GetLedLayers(int /*profile*/, std::vector<LedLayerData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "SELECT * FROM t_ledlayer_data WHERE profile = ?",
                         kLcdProfile))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        LedLayerData* r = new LedLayerData;
        ReadLedLayer(stmt, *r);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

// Each record must already carry its led_id, because nothing here fills it in; ReplaceLedFrames
// does that itself.
int DeviceDataDB::InsertLedFrames(std::vector<LedFrameData> records)
{
    CAutoLock lock(m_lock);
    RunForEachInOneTransaction(
        m_db, kInsertLedFrame, records,
        [](SQLiteStatement& stmt, const LedFrameData& r) { BindLedFrame(stmt, r); });
    return static_cast<int>(records.size());
}

// Swaps a layer's whole frame set inside one transaction. An empty vector is valid: the old frames
// are deleted, nothing is inserted, and the layer ends up without frames.
bool DeviceDataDB::ReplaceLedFrames(int ledId, std::vector<LedFrameData> records)
{
    CAutoLock lock(m_lock);
    // Declared after the lock, so it is destroyed first: on an early return the transaction is
    // over before another thread can use the connection.
    RowSetReplace replace(m_db);
    if (!replace.IsActive()) return false;
    {
        SQLiteStatement stmt;
        if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_ledframe_data WHERE led_id = ?", ledId) ||
            !RunChange(stmt))
            return false;
        for (LedFrameData& r : records) {
            // The argument wins over the record. With ledId 7, a frame that arrives with led_id 0
            // is still stored under 7. Only the by-value copy changes, not the caller's vector.
            r.led_id = ledId;
            if (m_db.Prepare(stmt, kInsertLedFrame) != SQLITE_OK || !BindLedFrame(stmt, r) ||
                !RunChange(stmt))
                return false;  // rolled back: the previous frames stay
        }
    }
    return replace.Commit();
}

bool DeviceDataDB::DeleteLedFrames(int ledId)
{
    CAutoLock lock(m_lock);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt, "DELETE FROM t_ledframe_data WHERE led_id = ?", ledId))
        return false;
    return RunChange(stmt);
}

// Sorting by frame_index makes the result independent of insertion order: frames stored with
// indexes 2, 0, 1 come back as 0, 1, 2.
int DeviceDataDB::GetLedFrames(int ledId, std::vector<LedFrameData*>& list)
{
    CAutoLock lock(m_lock);
    FreeRecordList(list);
    SQLiteStatement stmt;
    if (!PrepareWithInts(m_db, stmt,
                         "SELECT * FROM t_ledframe_data WHERE led_id = ? ORDER BY frame_index ASC",
                         ledId))
        return 0;
    while (stmt.Step() == SQLITE_ROW) {
        LedFrameData* r = new LedFrameData;
        r->frame_id = stmt.GetInt(0);
        r->led_id = stmt.GetInt(1);
        r->name = ColumnText(stmt, 2);
        r->delay_time = stmt.GetInt(3);
        r->frame_index = stmt.GetInt(4);
        r->file_name = ColumnText(stmt, 5);
        list.push_back(r);
    }
    return static_cast<int>(list.size());
}

int DeviceDataDB::CountLedFrames(int ledId)
{
    return Count("select count(*) FROM t_ledframe_data WHERE led_id = ?", ledId, true);
}

// Neither statement has a WHERE clause, so the layers and frames of every model row in these
// tables go. The pictures in t_tftscreen_data are kept.
void DeviceDataDB::DeleteAllLedLayers()
{
    CAutoLock lock(m_lock);
    m_db.Exec("DELETE FROM t_ledlayer_data");
    m_db.Exec("DELETE FROM t_ledframe_data");
}
