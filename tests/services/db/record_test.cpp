// What a keyboard holds against its own file, kept in that file: a file of an
// earlier version (or none) keeps no record and is left as it is; a record
// written is read back whole by a fresh connection and the file still opens
// as a profile database as before; a table an earlier version made takes
// the mark of a first read still owed (a column of its own) and loses it at
// that version's next store; a file another program holds is neither read
// nor written; and the window's record of a keyboard starts from what
// its file keeps and stores each change there, a refused store again at the
// next change.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "OtherProgram.h"
#include "mainwnd/WriteConfirmation.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"
#include "services/db/KeyboardRecordFile.h"

namespace recordtest {

using Record = KeyboardRecordFile::Record;
using Read = KeyboardRecordFile::Read;

std::string PathOf(const CString& file)
{
    return Utf16ToUtf8(file);
}

// A model's file as the program makes it, with two profiles, the second
// active; closed again.
void MakeProfileFile(const dbtest::TempDataFolder& dir, const wchar_t* model)
{
    DeviceDataDB db;
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), model));
    ProfileData profile;
    profile.name = L"one";
    ASSERT_EQ(db.AddProfile(profile), 1);
    profile.name = L"two";
    ASSERT_EQ(db.AddProfile(profile), 2);
    ASSERT_TRUE(db.InsertDefaultConfig(2));
    ASSERT_TRUE(db.SetActiveProfile(2));
    db.CloseDevice();
}

Record RecordOf(int held, int profile, bool macros, bool firstRead = false)
{
    Record record;
    record.held = held;
    record.confirmedProfile = profile;
    record.macrosUnfinished = macros;
    record.firstReadUnfinished = firstRead;
    return record;
}

TEST(KeyboardRecordFile, AFileWithoutARecordReadsAsNoneAndIsLeftAsItIs)
{
    dbtest::TempDataFolder dir;
    // A file of an earlier version: its tables and rows only.
    MakeProfileFile(dir, L"Earlier");
    ASSERT_TRUE(dbtest::WriteFileBytes(dir.DbFile(L"Empty"), ""));
    struct Case
    {
        const wchar_t* model;
        bool takesARecord;  // a profile database
    };
    for (const Case& c : {Case{L"Earlier", true}, Case{L"Empty", false}, Case{L"Missing", false}}) {
        SCOPED_TRACE(dbtest::Narrow(c.model));
        const CString file = dir.DbFile(c.model);
        const long long size = dbtest::FileSizeOf(file);
        const std::string bytes = dbtest::ReadFileBytes(file);
        Record record = RecordOf(2, 5, true);
        EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), record), Read::None);
        EXPECT_EQ(record, Record());
        EXPECT_EQ(dbtest::ReadFileBytes(file), bytes) << "reading changed the file";
        // The default record is what such a file keeps already.
        EXPECT_TRUE(KeyboardRecordFile::WriteTo(PathOf(file), Record()));
        EXPECT_EQ(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(2, 1, false)), c.takesARecord);
        if (!c.takesARecord) {
            // No file is made, and a file that is no profile database yet is
            // not turned into a database without the profile table.
            EXPECT_EQ(dbtest::FileSizeOf(file), size);
            EXPECT_EQ(dbtest::ReadFileBytes(file), bytes);
        }
    }
}

TEST(KeyboardRecordFile, ARecordWrittenIsReadWholeByAFreshConnectionAndTheFileOpensAsBefore)
{
    dbtest::TempDataFolder dir;
    MakeProfileFile(dir, L"Now");
    MakeProfileFile(dir, L"Plain");
    const CString file = dir.DbFile(L"Now");
    // Written while the window's connection has the file open.
    DeviceDataDB window;
    ASSERT_TRUE(window.OpenDevice(dir.Folder(), L"Now"));
    for (const Record& written : {RecordOf(2, 2, true), RecordOf(1, 3, false, true),
                                  RecordOf(0, 0, true, true), RecordOf(0, 0, true)}) {
        ASSERT_TRUE(KeyboardRecordFile::WriteTo(PathOf(file), written));
        Record read;
        EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
        EXPECT_EQ(read, written);
    }
    // One row, as an independent reader sees it.
    EXPECT_EQ(dbtest::RunSqliteShell(file, "SELECT * FROM t_keyboard_record;"), "1|0|0|1|0\n");
    window.CloseDevice();

    // The file's own tables, indexes and rows are those of a file no record
    // was written to; its version number is untouched.
    const char* const objects =
        "SELECT type, name, sql FROM sqlite_master WHERE name != 't_keyboard_record' ORDER BY "
        "rowid; PRAGMA user_version; SELECT * FROM t_profile_data; SELECT * FROM t_config_data;";
    EXPECT_EQ(dbtest::RunSqliteShell(file, objects),
              dbtest::RunSqliteShell(dir.DbFile(L"Plain"), objects));
    EXPECT_EQ(dbtest::RunSqliteShell(file, "PRAGMA quick_check;"), "ok\n");

    // The program's own reader (as an earlier version's, which knows only
    // its tables) opens it as a profile database and works on it; the record
    // stays.
    DeviceDataDB reader;
    ASSERT_TRUE(reader.OpenDevice(dir.Folder(), L"Now"));
    std::vector<ProfileData*> profiles;
    EXPECT_EQ(reader.GetProfiles(profiles), 2);
    dbtest::Free(profiles);
    EXPECT_EQ(reader.GetActiveProfile(), 2);
    ProfileData added;
    added.name = L"three";
    EXPECT_EQ(reader.AddProfile(added), 3);
    reader.CloseDevice();
    Record read;
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(0, 0, true));
}

// The record table as the earlier version made and writes it (without the
// first-read column): its record reads as it was, with no first read owed;
// the mark written now adds the column and keeps the row whole; and the
// earlier version's next store of its record (its own columns) leaves the
// mark cleared, not owed forever.
TEST(KeyboardRecordFile, AnEarlierVersionsTableTakesTheFirstReadMarkAndItsStoresClearIt)
{
    dbtest::TempDataFolder dir;
    MakeProfileFile(dir, L"Earlier");
    const CString file = dir.DbFile(L"Earlier");
    const char* const earlierStore =
        "INSERT OR REPLACE INTO t_keyboard_record(record_id, held, confirmed_profile, "
        "macros_unfinished) VALUES (1, 1, 2, 0);";
    dbtest::RunSqliteShell(file,
                           (std::string("CREATE TABLE t_keyboard_record(record_id INTEGER PRIMARY "
                                        "KEY, held INTEGER, confirmed_profile INTEGER, "
                                        "macros_unfinished INTEGER);") +
                            earlierStore));
    Record read;
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(1, 2, false));

    ASSERT_TRUE(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(1, 2, false, true)));
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(1, 2, false, true));
    EXPECT_EQ(dbtest::RunSqliteShell(file, "SELECT * FROM t_keyboard_record;"), "1|1|2|0|1\n");
    EXPECT_EQ(dbtest::RunSqliteShell(file, "PRAGMA quick_check;"), "ok\n");

    dbtest::RunSqliteShell(file, earlierStore);
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(1, 2, false));
}

TEST(KeyboardRecordFile, AFileHeldElsewhereIsNeitherReadNorWrittenAndNothingWaitsOnItsOwnChange)
{
    dbtest::TempDataFolder dir;
    MakeProfileFile(dir, L"Held");
    const CString file = dir.DbFile(L"Held");
    ASSERT_TRUE(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(2, 1, false)));
    {
        testutil::OtherProgram other(file, true);
        ASSERT_TRUE(other.Held());
        Record read;
        EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Failed);
        EXPECT_FALSE(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(1, 2, false)));
    }
    Record read;
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(2, 1, false)) << "a refused write changed the record";

    // A change of the window's own open on the file (a batch on this
    // thread): the record is refused at once, not after the lock's time-out.
    DeviceDataDB& db = *DeviceDataDB::Instance();
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"Held"));
    {
        DeviceDataDB::Batch batch(db);
        ASSERT_TRUE(db.RenameProfile(1, L"renamed"));
        const ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(1, 2, false)));
        EXPECT_LT(GetTickCount64() - start, 500u);
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_TRUE(KeyboardRecordFile::WriteTo(PathOf(file), RecordOf(1, 2, false)));
    db.CloseDevice();
    EXPECT_EQ(KeyboardRecordFile::ReadFrom(PathOf(file), read), Read::Found);
    EXPECT_EQ(read, RecordOf(1, 2, false));
}

using Held = WriteConfirmation::Held;

TEST(KeyboardRecordOfTheWindow, StartsFromWhatItsFileKeepsAndKeepsEachChangeThere)
{
    dbtest::TempDataFolder dir;
    MakeProfileFile(dir, L"K");
    const std::string file = PathOf(dir.DbFile(L"K"));
    {
        WriteConfirmation run;  // a file of an earlier version: today's default
        const WriteConfirmation::Memory memory = run.Of(file);
        EXPECT_EQ(memory.held, Held::Unread);
        EXPECT_EQ(memory.confirmedProfile, 0);
        EXPECT_FALSE(memory.macrosUnfinished);
        EXPECT_FALSE(memory.firstReadUnfinished);
        run.Change(file, [](WriteConfirmation::Memory& keyboard) {
            keyboard.held = Held::ApplyUnfinished;
            keyboard.confirmedProfile = 2;
            keyboard.macrosUnfinished = true;
            keyboard.firstReadUnfinished = true;
        });
    }
    {
        // The next run: a change of one value keeps the others the file kept.
        WriteConfirmation run;
        run.Change(file,
                   [](WriteConfirmation::Memory& keyboard) { keyboard.confirmedProfile = 1; });
        EXPECT_EQ(run.Of(file).held, Held::ApplyUnfinished);
    }
    WriteConfirmation run;
    const WriteConfirmation::Memory memory = run.Of(file);
    EXPECT_EQ(memory.held, Held::ApplyUnfinished);
    EXPECT_EQ(memory.confirmedProfile, 1);
    EXPECT_TRUE(memory.macrosUnfinished);
    EXPECT_TRUE(memory.firstReadUnfinished);
}

TEST(KeyboardRecordOfTheWindow, AChangeItsFileRefusedGovernsTheRunAndIsKeptLater)
{
    // Kept at the next change of another keyboard's record, or as the window
    // goes.
    for (const bool anotherChange : {true, false}) {
        SCOPED_TRACE(anotherChange ? "another keyboard's change" : "the window goes");
        dbtest::TempDataFolder dir;
        MakeProfileFile(dir, L"K");
        MakeProfileFile(dir, L"Other");
        const std::string file = PathOf(dir.DbFile(L"K"));
        const std::string other = PathOf(dir.DbFile(L"Other"));
        {
            WriteConfirmation run;
            EXPECT_EQ(run.Of(file).held, Held::Unread);
            {
                testutil::OtherProgram program(dir.DbFile(L"K"), true);
                ASSERT_TRUE(program.Held());
                run.Change(file, [](WriteConfirmation::Memory& keyboard) {
                    keyboard.held = Held::ApplyUnfinished;
                });
                EXPECT_EQ(run.Of(file).held, Held::ApplyUnfinished);
            }
            EXPECT_EQ(WriteConfirmation().Of(file).held, Held::Unread) << "the held file took it";
            if (anotherChange) {
                run.Change(other, [](WriteConfirmation::Memory& keyboard) {
                    keyboard.held = Held::InStep;
                });
                EXPECT_EQ(WriteConfirmation().Of(file).held, Held::ApplyUnfinished);
                EXPECT_EQ(WriteConfirmation().Of(other).held, Held::InStep);
            }
        }
        EXPECT_EQ(WriteConfirmation().Of(file).held, Held::ApplyUnfinished);
    }
}

}  // namespace recordtest
