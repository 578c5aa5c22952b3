// Writes the database refuses: a full disk, another program's lock, a file that
// takes no writes, a trigger, a missing column. A change of several rows is
// stored whole or not at all, its cause is named, a lock that goes away is
// noticed by the next change, and a file that lacks tables or columns gets
// them back on open with every row it holds.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <thread>

#include "DbFixture.h"
#include "OtherProgram.h"
#include "services/TextConvert.h"

namespace {

using testutil::OtherProgram;

ProfileData NamedProfile(const wchar_t* name)
{
    ProfileData p;
    p.name = name;
    return p;
}

std::vector<KeyMacroData> KeyRows(int profile, int keys)
{
    std::vector<KeyMacroData> rows;
    for (int code = 1; code <= keys; ++code) {
        for (int layer = 0; layer < 4; ++layer) {
            KeyMacroData row;
            row.profile = profile;
            row.fn_layer = layer;
            row.key_code = code;
            row.layout_value = code;
            row.layout_desc = L"Key";
            row.macro_type = 2;
            row.macro_value = layer == 0 ? code : 0;
            rows.push_back(row);
        }
    }
    return rows;
}

// ---- one change of many rows, while the file refuses ----------------------

struct Refusal
{
    const char* name;
    StoreFailure cause;
};

void PrintTo(const Refusal& r, std::ostream* out)
{
    *out << r.name;
}

const Refusal kRefusals[] = {
    {"DiskFull", StoreFailure::DiskFull},
    {"LockedByAnotherProgram", StoreFailure::Locked},
    {"QueryOnly", StoreFailure::ReadOnly},
    {"Trigger", StoreFailure::Refused},
    {"MissingColumn", StoreFailure::MissingSchema},
};

class RefusedChange : public DbFixture, public ::testing::WithParamInterface<Refusal>
{
protected:
    // The file refuses as the case says.
    void Refuse()
    {
        const std::string name = GetParam().name;
        if (name == "DiskFull") {
            // SQLite's own limit: no page beyond those the file has now.
            ASSERT_EQ(db.m_db.Exec("PRAGMA max_page_count = 1"), SQLITE_OK);
        } else if (name == "LockedByAnotherProgram") {
            other.reset(new OtherProgram(file, false));
            ASSERT_TRUE(other->Held());
        } else if (name == "QueryOnly") {
            ASSERT_EQ(db.m_db.Exec("PRAGMA query_only = 1"), SQLITE_OK);
        } else if (name == "Trigger") {
            FailInsertsInto(db, "t_config_data");
        } else if (name == "MissingColumn") {
            ASSERT_EQ(db.m_db.Exec("ALTER TABLE t_config_data DROP COLUMN value"), SQLITE_OK);
        }
    }
    void Allow()
    {
        const std::string name = GetParam().name;
        if (name == "DiskFull") {
            ASSERT_EQ(db.m_db.Exec("PRAGMA max_page_count = 1073741823"), SQLITE_OK);
        } else if (name == "LockedByAnotherProgram") {
            other->Release();
        } else if (name == "QueryOnly") {
            ASSERT_EQ(db.m_db.Exec("PRAGMA query_only = 0"), SQLITE_OK);
        } else if (name == "Trigger") {
            AllowInsertsInto(db, "t_config_data");
        } else if (name == "MissingColumn") {
            ASSERT_EQ(db.m_db.Exec("ALTER TABLE t_config_data ADD COLUMN value TEXT"), SQLITE_OK);
        }
    }
    // A profile added with its key and configuration rows and made the active
    // one, as the profile list and the import do it.
    bool AddWholeProfile(const wchar_t* name)
    {
        DeviceDataDB::Batch batch(db);
        const int id = db.AddProfile(NamedProfile(name));
        return id > 0 && db.InsertKeyMacros(KeyRows(id, 87)) && db.InsertDefaultConfig(id) &&
               db.SetActiveProfile(id) && batch.Commit();
    }
    std::string Counts()
    {
        return Shell(
            "SELECT (SELECT count(*) FROM t_profile_data), (SELECT count(*) FROM "
            "t_key_macro_data), (SELECT count(*) FROM t_config_data), (SELECT count(*) FROM "
            "t_musiclayer_data), (SELECT count(*) FROM t_customlight_data), (SELECT "
            "group_concat(profile) FROM t_profile_data WHERE status = 1);");
    }
    std::unique_ptr<OtherProgram> other;
};

TEST_P(RefusedChange, IsStoredWholeOrNotAtAllAndNamesItsCause)
{
    ASSERT_TRUE(AddWholeProfile(L"first"));
    ASSERT_EQ(Counts(), "1|348|32|1|1|1\n");
    Refuse();

    EXPECT_FALSE(AddWholeProfile(L"second"));
    EXPECT_EQ(db.LastFailure(), GetParam().cause);
    Allow();
    EXPECT_EQ(Shell("PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(Counts(), "1|348|32|1|1|1\n") << "nothing of the refused profile stays";

    // The refusal is over: the next change goes through (a lock that went away
    // is noticed without opening the file again).
    EXPECT_TRUE(AddWholeProfile(L"third"));
    EXPECT_EQ(Counts(), "2|696|64|2|2|" + std::to_string(db.GetActiveProfile()) + "\n");
    EXPECT_GT(db.GetActiveProfile(), 1);
}

INSTANTIATE_TEST_SUITE_P(Storage, RefusedChange, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

using Refusals = DbFixture;

TEST_F(Refusals, APartOfAProfileThatFailsTakesTheWholeProfileBack)
{
    // The profile row lands, its custom-light row does not: nothing stays.
    FailInsertsInto(db, "t_customlight_data");
    EXPECT_EQ(db.AddProfile(NamedProfile(L"p")), 0);
    AllowInsertsInto(db, "t_customlight_data");
    EXPECT_EQ(Shell("SELECT (SELECT count(*) FROM t_profile_data), (SELECT count(*) FROM "
                    "t_musiclayer_data), (SELECT count(*) FROM t_customlight_data);"),
              "0|0|0\n");

    // A key row that fails takes the rows before it back.
    std::vector<KeyMacroData> rows = KeyRows(1, 10);
    ASSERT_EQ(db.m_db.Exec("CREATE TEMP TRIGGER fail_five BEFORE INSERT ON t_key_macro_data WHEN "
                           "NEW.key_code = 5 BEGIN SELECT RAISE(ABORT, 'injected'); END;"),
              SQLITE_OK);
    EXPECT_FALSE(db.InsertKeyMacros(rows));
    EXPECT_EQ(db.LastFailure(), StoreFailure::Refused);
    EXPECT_EQ(Shell("SELECT count(*) FROM t_key_macro_data;"), "0\n");
}

TEST_F(Refusals, ExactlyOneProfileIsActive)
{
    for (int i = 0; i < 3; ++i) ASSERT_GT(db.AddProfile(NamedProfile(L"p")), 0);
    const struct
    {
        const char* statuses;  // of profiles 1, 2, 3
        int chosen;
        const char* stored;  // statuses afterwards
    } cases[] = {
        {"0,0,0", 1, "1|0|0"},  // none: the first
        {"0,1,1", 2, "0|1|0"},  // several: the first of them
        {"0,0,1", 3, "0|0|1"},  // one: it stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statuses);
        const std::string s = c.statuses;
        const std::string sql = "UPDATE t_profile_data SET status = CASE profile WHEN 1 THEN " +
                                s.substr(0, 1) + " WHEN 2 THEN " + s.substr(2, 1) + " ELSE " +
                                s.substr(4, 1) + " END;";
        ASSERT_EQ(db.m_db.Exec(sql.c_str()), SQLITE_OK);
        bool stored = false;
        EXPECT_EQ(db.EnsureActiveProfile(&stored), c.chosen);
        EXPECT_TRUE(stored);
        EXPECT_EQ(Shell("SELECT group_concat(status, '|') FROM t_profile_data;"),
                  std::string(c.stored) + "\n");
    }
    // A profile that does not exist is never made active: the active one stays.
    EXPECT_FALSE(db.SetActiveProfile(99));
    EXPECT_EQ(db.GetActiveProfile(), 3);

    // Chosen but not storable: the choice holds for this run and the caller learns it.
    ASSERT_EQ(db.m_db.Exec("UPDATE t_profile_data SET status = 0"), SQLITE_OK);
    ASSERT_EQ(db.m_db.Exec("PRAGMA query_only = 1"), SQLITE_OK);
    bool stored = true;
    EXPECT_EQ(db.EnsureActiveProfile(&stored), 1);
    EXPECT_FALSE(stored);
    EXPECT_EQ(db.LastFailure(), StoreFailure::ReadOnly);
}

TEST_F(Refusals, ALockIsWaitedForBrieflyThenNamed)
{
    ASSERT_GT(db.AddProfile(NamedProfile(L"p")), 0);
    db.InsertDefaultConfig(1);
    {
        // Released within the busy time-out: the change waits and lands.
        OtherProgram other(file, false);
        ASSERT_TRUE(other.Held());
        std::thread release([&] {
            Sleep(200);
            other.Release();
        });
        EXPECT_TRUE(db.SetConfigValue(1, L"lightmode", L"3"));
        release.join();
    }
    EXPECT_EQ(Shell("SELECT value FROM t_config_data WHERE profile = 1 AND key = 'lightmode';"),
              "3\n");
    {
        // Held for longer: refused, and named as a lock.
        OtherProgram other(file, false);
        ASSERT_TRUE(other.Held());
        const DWORD start = GetTickCount();
        EXPECT_FALSE(db.SetConfigValue(1, L"lightmode", L"4"));
        EXPECT_GE(GetTickCount() - start, DWORD(SQLiteDB::kBusyTimeoutMs / 2));
        EXPECT_EQ(db.LastFailure(), StoreFailure::Locked);
    }
    // Gone: the next change is stored.
    EXPECT_TRUE(db.SetConfigValue(1, L"lightmode", L"5"));
}

TEST(RefusedOpen, AFileHeldByAnotherProgramIsNamedAsLockedAndOpensOnceFree)
{
    dbtest::TempDataFolder dir;
    DeviceDataDB db;
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"Held"));
    ASSERT_GT(db.AddProfile(NamedProfile(L"p")), 0);
    db.CloseDevice();
    OtherProgram other(dir.DbFile(L"Held"), true);
    ASSERT_TRUE(other.Held());
    EXPECT_FALSE(db.OpenDevice(dir.Folder(), L"Held"));
    EXPECT_EQ(db.OpenFailure(), StoreFailure::Locked);
    EXPECT_EQ(db.LastFailure(), StoreFailure::Locked) << "not 'cannot be read'";
    EXPECT_FALSE(db.SetConfigValue(1, L"lightmode", L"2"));
    EXPECT_EQ(db.LastFailure(), StoreFailure::Locked);
    // Found held again, now without waiting for the lock a second time: every
    // task that opens the model would otherwise wait it out before the
    // keyboard is served.
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(db.OpenDevice(dir.Folder(), L"Held"));
    EXPECT_LT(GetTickCount64() - start, ULONGLONG(SQLiteDB::kBusyTimeoutMs / 2));
    EXPECT_EQ(db.OpenFailure(), StoreFailure::Locked);
    other.Release();
    EXPECT_TRUE(db.OpenDevice(dir.Folder(), L"Held"));
    EXPECT_EQ(db.OpenFailure(), StoreFailure::None);
    EXPECT_EQ(db.GetActiveProfile(), 0);
    EXPECT_EQ(db.EnsureActiveProfile(), 1);
}

// The columns of every table as a new file has them.
std::string Columns(const CString& file)
{
    return dbtest::RunSqliteShell(
        file,
        "SELECT m.name, p.cid, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' AND m.name LIKE 't\\_%' ESCAPE '\\' ORDER BY m.name, p.cid;");
}

TEST(RefusedOpen, MissingTablesAndColumnsAreMadeAgainKeepingEveryRow)
{
    dbtest::TempDataFolder dir;
    DeviceDataDB db;
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"New"));
    db.CloseDevice();
    const std::string wanted = Columns(dir.DbFile(L"New"));
    // A whole file is only read.
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"New"));
    EXPECT_TRUE(sqlite3_get_autocommit(db.m_db.Handle()));
    db.CloseDevice();

    // A file of an older program: no key table, the configuration and light
    // tables without their last columns, rows in them.
    const CString file = dir.DbFile(L"Old");
    dbtest::RunSqliteShell(
        file,
        "CREATE TABLE t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, status "
        "INTEGER, app TEXT, icon_image TEXT, bkg_image TEXT, type INTEGER);"
        "INSERT INTO t_profile_data(name, status) VALUES ('old', 1);"
        "CREATE TABLE t_config_data(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
        "key TEXT);"
        "INSERT INTO t_config_data(profile, key) VALUES (1, 'lightmode');"
        "CREATE TABLE t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
        "name TEXT, type INTEGER, mode INTEGER, brightness INTEGER);"
        "INSERT INTO t_light_data(profile, name, type, mode, brightness) VALUES (1, 'w', 0, 3, "
        "4);");
    {
        // Held by another program meanwhile: it opens for reading, and a
        // change that needs the missing table names what is missing.
        OtherProgram other(file, false);
        ASSERT_TRUE(other.Held());
        ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"Old"));
        KeyMacroData key;
        key.profile = 1;
        key.key_code = 4;
        key.macro_value = 5;
        EXPECT_EQ(db.ReplaceKeyMacro(key), 0);
        EXPECT_EQ(db.LastFailure(), StoreFailure::MissingSchema);
        db.CloseDevice();
    }
    ASSERT_TRUE(db.OpenDevice(dir.Folder(), L"Old"));
    // The schema was read and completed; no transaction is left open for
    // later changes to run in unseen.
    EXPECT_TRUE(sqlite3_get_autocommit(db.m_db.Handle()));
    EXPECT_EQ(Columns(file), wanted);
    EXPECT_EQ(dbtest::RunSqliteShell(file,
                                     "SELECT profile, name, status FROM t_profile_data;"
                                     "SELECT profile, key, value FROM t_config_data;"
                                     "SELECT profile, name, mode, brightness, status FROM "
                                     "t_light_data;"),
              "1|old|1\n1|lightmode|\n1|w|3|4|\n");
    // Every change works again.
    KeyMacroData key;
    key.profile = 1;
    key.key_code = 4;
    key.macro_value = 5;
    EXPECT_GT(db.ReplaceKeyMacro(key), 0);
    EXPECT_TRUE(db.SetConfigValue(1, L"lightmode", L"2"));
    EXPECT_GT(db.AddProfile(NamedProfile(L"new")), 0);
    EXPECT_EQ(dbtest::RunSqliteShell(file, "PRAGMA integrity_check;"), "ok\n");
}

// A change meant for one model's file, made on a thread that names that model
// (the window handling the owner's input for the keyboard picked), while
// another model's file is open (the window moved on meanwhile): refused before
// anything is written, with its own cause; reads go on, and the model's own
// file, or a thread whose limit names the file open, takes changes as before.
// A thread that set no limit changes nothing.
TEST_F(DbFixture, AChangeForAnotherModelsFileIsRefusedWholeAndReadsGoOn)
{
    ASSERT_GT(db.AddProfile(NamedProfile(L"before")), 0);
    {
        const DeviceDataDB::ForModel forOther(L"K2");
        EXPECT_EQ(db.AddProfile(NamedProfile(L"other")), 0);
        EXPECT_EQ(db.LastFailure(), StoreFailure::OtherKeyboard);
        EXPECT_FALSE(db.InsertKeyMacros(KeyRows(1, 3)));
        EXPECT_FALSE(db.SetConfigValue(1, L"lightmode", L"2"));
        EXPECT_EQ(db.AddLedLayer(1, L"layer"), 0);
        std::vector<ProfileData*> rows;
        EXPECT_EQ(db.GetProfiles(rows), 1);
        FreeRecordList(rows);
        {
            // The innermost names this file: its changes are made.
            const DeviceDataDB::ForModel forThis(L"K1");
            EXPECT_GT(db.AddProfile(NamedProfile(L"this")), 0);
        }
        EXPECT_EQ(db.AddProfile(NamedProfile(L"other again")), 0);
        // Another thread that set no limit changes nothing (the file it
        // opens is still made whole); one whose limit names the file open,
        // as the program's own work does, stores into it.
        int unlimited = -1, own = 0, otherAdded = -1;
        bool opened = false;
        StoreFailure why = StoreFailure::None;
        std::thread([&] {
            unlimited = db.AddProfile(NamedProfile(L"unlimited"));
            why = db.LastFailure();
            DeviceDataDB other;
            opened = other.OpenDevice(dir.Folder(), L"K3");
            otherAdded = other.AddProfile(NamedProfile(L"other file"));
            other.CloseDevice();
        }).join();
        EXPECT_EQ(unlimited, 0);
        EXPECT_EQ(why, StoreFailure::OtherKeyboard);
        EXPECT_TRUE(opened);
        EXPECT_EQ(otherAdded, 0);
        EXPECT_EQ(dbtest::RunSqliteShell(dir.DbFile(L"K3"), "SELECT count(*) FROM t_profile_data;"),
                  "0\n");
        std::thread([&] {
            const DeviceDataDB::ForModel ownWork{DeviceDataDB::ForModel::OpenFile{}};
            own = db.AddProfile(NamedProfile(L"worker"));
        }).join();
        EXPECT_GT(own, 0);
    }
    EXPECT_GT(db.AddProfile(NamedProfile(L"after")), 0);
    {
        // This file's model, for a load no longer shown: refused the same way,
        // from the moment it is no longer.
        bool shown = true;
        const DeviceDataDB::ForModel forLoad(L"K1", [&shown] { return shown; });
        EXPECT_GT(db.AddProfile(NamedProfile(L"shown")), 0);
        shown = false;
        EXPECT_EQ(db.AddProfile(NamedProfile(L"gone")), 0);
        EXPECT_EQ(db.LastFailure(), StoreFailure::OtherKeyboard);
        EXPECT_FALSE(db.SetConfigValue(1, L"lightmode", L"3"));
    }
    EXPECT_EQ(Shell("SELECT group_concat(name, '|') FROM t_profile_data;"
                    "SELECT count(*) FROM t_key_macro_data;"
                    "SELECT count(*) FROM t_ledlayer_data;"),
              "before|this|worker|after|shown\n0\n0\n");
}

}  // namespace
