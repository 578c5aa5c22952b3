// The profile database refusing the owner's changes, in the real main window
// against the simulated keyboard: a full disk (SQLite's page limit), another
// program's lock, a connection that takes no writes, a trigger and a missing
// column. Each profile change is stored whole or not at all, the owner is
// told the cause, the keyboard gets only what was stored, and the next change
// after the refusal goes through. The database file is read back with the
// sqlite3 shell.
#include <windows.h>

#include <sqlite3.h>

#include <memory>

#include "FaultFixture.h"
#include "OtherProgram.h"
#include "ProfileList.h"
#include "SqliteShell.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace faulttest {
namespace {

// The stored form of a key shows these usages in decimal after the bar: A (0x04) reads back as
// "2|4", B (0x05) as "2|5".
const int kStorageKeyF1 = 0x3A, kStorageKeyA = 0x04, kKeyB = 0x05;
const int kDiskFullText = 960, kStorageLockedText = 961, kStorageDamagedText = 962,
          kMissingText = 963, kRefusedText = 964, kNotWritableText = 73, kExportText = 965,
          kFreeAgainText = 966, kHeldAtStartText = 967, kUnreadableText = 72,
          kSettingsFileTitle = 1190, kChangeNotSavedTitle = 1191;

using testutil::OtherProgram;

// Answers the window's request for a file with a fixed path, so no dialog waits for a person. The
// hook gets a raw pointer to this object, which must therefore outlive the window's use of it.
struct Chooser
{
    std::wstring path;
    // Static so that it fits a plain callback; self is the pointer given to SetFileChooser. The
    // window and the flag are ignored, so an export and a later import get the same path. An empty
    // path answers false.
    static bool Choose(void* self, HWND, bool, std::wstring& path)
    {
        path = static_cast<Chooser*>(self)->path;
        return !path.empty();
    }
};

enum class Action { Add, Import, Delete, Switch };
enum class Fault { DiskFull, Locked, QueryOnly, Trigger, MissingColumn };

// One refused change. kCases fills the fields by position, so their order here must match the rows
// there.
struct Case
{
    // Becomes the last part of the test's name, so it must be unique and hold nothing but letters,
    // digits and underscores.
    const char* name;
    Action action;
    Fault fault;
    int text;  // what the owner is told
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case kCases[] = {
    {"AddOnAFullDisk", Action::Add, Fault::DiskFull, kDiskFullText},
    {"AddWhileLocked", Action::Add, Fault::Locked, kStorageLockedText},
    {"AddReadOnly", Action::Add, Fault::QueryOnly, kNotWritableText},
    {"AddRefusedByATrigger", Action::Add, Fault::Trigger, kRefusedText},
    {"AddWithoutAColumn", Action::Add, Fault::MissingColumn, kMissingText},
    {"ImportOnAFullDisk", Action::Import, Fault::DiskFull, kDiskFullText},
    {"ImportWhileLocked", Action::Import, Fault::Locked, kStorageLockedText},
    {"ImportReadOnly", Action::Import, Fault::QueryOnly, kNotWritableText},
    {"ImportRefusedByATrigger", Action::Import, Fault::Trigger, kRefusedText},
    {"ImportWithoutAColumn", Action::Import, Fault::MissingColumn, kMissingText},
    {"DeleteWhileLocked", Action::Delete, Fault::Locked, kStorageLockedText},
    {"DeleteRefusedByATrigger", Action::Delete, Fault::Trigger, kRefusedText},
    {"SwitchWhileLocked", Action::Switch, Fault::Locked, kStorageLockedText},
    {"SwitchReadOnly", Action::Switch, Fault::QueryOnly, kNotWritableText},
};

class ProfileChangeRefused : public FaultFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        // A test stopped by a failed assertion never reaches Allow, so the other program is let go
        // here, before the base class takes the rest down.
        other.reset();
        if (!chooser.path.empty()) DeleteFileW(chooser.path.c_str());
        FaultFixture::TearDown();
    }
    // Runs a statement on the window's own connection.
    void OnWindowsConnection(const char* sql)
    {
        // The page limit, query_only and temporary triggers belong to one connection, so setting
        // them through the sqlite3 shell would not touch the window. The lock keeps the statement
        // apart from other users of the connection that take it. A failed ASSERT leaves just this
        // helper, not the test.
        DeviceDataDB& db = *DeviceDataDB::Instance();
        CAutoLock hold(db.m_lock);
        ASSERT_EQ(db.m_db.Exec(sql), SQLITE_OK) << sql;
    }
    // Puts one fault in place. Allow must later be called with the same fault, as it undoes
    // exactly what was set here.
    void Refuse(Fault fault)
    {
        switch (fault) {
            case Fault::DiskFull:
                // No page beyond those the file has now: what a full disk does.
                OnWindowsConnection("PRAGMA max_page_count = 1");
                break;
            case Fault::Locked:
                // The second argument is false here; the tests that expect even reading to fail
                // pass true.
                other.reset(new OtherProgram(DatabaseFile().c_str(), false));
                ASSERT_TRUE(other->Held());
                break;
            // Reads go on working on this connection while writes are refused, so the window can
            // still show its profiles.
            case Fault::QueryOnly: OnWindowsConnection("PRAGMA query_only = 1"); break;
            case Fault::Trigger:
                // Temporary triggers live outside the database file. ABORT undoes just the
                // statement that failed and leaves the transaction open, so earlier statements
                // stay until the program rolls back: this is what could leave a change half made.
                // Neither trigger fires on a DELETE, so a delete is refused through the rows it
                // inserts or updates along with it.
                OnWindowsConnection(
                    "CREATE TEMP TRIGGER refuse_keys BEFORE INSERT ON t_key_macro_data BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TEMP TRIGGER refuse_status BEFORE UPDATE ON t_profile_data BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END;");
                break;
            case Fault::MissingColumn:
                // Unlike the other faults this alters the file itself, and the values in the
                // column are lost. Stored counts rows, so it is not affected.
                OnWindowsConnection("ALTER TABLE t_config_data DROP COLUMN value");
                break;
        }
    }
    void Allow(Fault fault)
    {
        switch (fault) {
            case Fault::DiskFull: OnWindowsConnection("PRAGMA max_page_count = 1073741823"); break;
            case Fault::Locked: other->Release(); break;
            case Fault::QueryOnly: OnWindowsConnection("PRAGMA query_only = 0"); break;
            case Fault::Trigger:
                OnWindowsConnection(
                    "DROP TRIGGER temp.refuse_keys; DROP TRIGGER temp.refuse_status;");
                break;
            case Fault::MissingColumn:
                // The column returns empty for the old rows, which is enough for new rows to be
                // written again.
                OnWindowsConnection("ALTER TABLE t_config_data ADD COLUMN value TEXT");
                break;
        }
    }
    WEXA::ProfileList* List() { return Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList); }
    // Makes the change by the window's own controls and commands, then settles, so callers can
    // check the outcome straight away.
    void Act(Action action)
    {
        switch (action) {
            case Action::Add: harness->SendControlEvent(ids::main::kProfileAddButton, 2); break;
            case Action::Import:
                harness->SendControlEvent(ids::main::kProfileImportButton, 2);
                break;
            case Action::Delete:
                // The command works on the selected row, so the selection has to come first.
                List()->SetSelectItem(0);
                Dlg().OnProfileMenuCommand(601);
                break;
            case Action::Switch:
                // A click on row 1.
                harness->SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowClicked,
                                          0, 1);
                break;
        }
        Settle();
    }
    // Profiles, key rows, configuration rows and the active profile, as the file holds them.
    std::string Stored()
    {
        // The shell is a second connection and sees committed data alone. The fields come back
        // joined by bars, with the music layer count before the active profile. Two active
        // profiles would show as a list such as "1,2", none as an empty field.
        return Sql(
            "SELECT (SELECT count(*) FROM t_profile_data), (SELECT count(*) FROM "
            "t_key_macro_data), (SELECT count(*) FROM t_config_data), (SELECT count(*) FROM "
            "t_musiclayer_data), (SELECT group_concat(profile) FROM t_profile_data WHERE status "
            "= 1);");
    }
    size_t Applies()
    {
        // The harness keeps its tasks over the whole run, so callers compare this count with an
        // earlier one; each comparison adds 0 or 1.
        size_t n = 0;
        for (const auto& task : harness->Tasks()) n += task.code == TASK_APPLY_PROFILE;
        return n;
    }
    // Null unless the fault is Locked, so Allow may release it only after Refuse has made it.
    std::unique_ptr<OtherProgram> other;
    Chooser chooser;
};

// Takes a snapshot, makes the change under the fault, compares everything with the snapshot, then
// lifts the fault and expects the same change to succeed.
TEST_P(ProfileChangeRefused, NothingIsHalfMadeTheOwnerIsToldAndTheNextTryWorks)
{
    const Case& c = GetParam();
    Start("Kestrova-K87");
    // The owner's own F1 (A) is on the keyboard and in the first profile; a
    // profile exported for the import.
    AssignKey(kStorageKeyF1, kStorageKeyA);
    Settle();
    ASSERT_EQ(StoredKey(kStorageKeyF1), "2|4");
    // The bytes on the keyboard now; a profile applied by mistake would replace this assignment
    // and show up as a difference.
    const std::vector<uint8_t> ownF1 = KeyboardKey(kStorageKeyF1);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    chooser.path = std::wstring(temp) + L"kestrova_storage_import.xml";
    Dlg().Hooks().SetFileChooser(&Chooser::Choose, &chooser);
    List()->SetSelectItem(1);
    Dlg().OnProfileMenuCommand(602);
    // Without the exported file an import would fail for a reason other than the fault.
    ASSERT_NE(GetFileAttributesW(chooser.path.c_str()), INVALID_FILE_ATTRIBUTES);
    List()->SetSelectItem(0);
    const std::string before = Stored();
    // Three profiles with 348 key rows and 32 configuration rows each give 1044 and 96; then three
    // music layer rows, and profile 1 active.
    ASSERT_EQ(before, "3|1044|96|3|1\n");
    const int rows = List()->GetItemCount();
    const int current = Dlg().Host().CurrentProfile();
    const size_t applies = Applies();
    // Boxes from the preparation must not count towards the single one expected below.
    harness->ClearMessageBoxes();

    Refuse(c.fault);
    Act(c.action);
    EXPECT_TRUE(Responds());
    // One box with this text, and one box in all, together rule out a second message of another
    // kind.
    EXPECT_EQ(CountShown(c.text), 1u) << "told the cause";
    EXPECT_EQ(harness->MessageBoxes().size(), 1u);
    EXPECT_EQ(TitlesShown(c.text), std::vector<std::wstring>{English(kChangeNotSavedTitle)});
    EXPECT_EQ(List()->GetItemCount(), rows);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    EXPECT_EQ(Applies(), applies) << "nothing that was not stored is applied";
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), ownF1);
    // Lifted before the file is read back, because a lock still held could turn the shell away
    // too.
    Allow(c.fault);
    EXPECT_EQ(Stored(), before) << "none of the change is stored";
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");

    // The refusal is over. A file another program held is taken up again
    // by the next try, which reads what the file holds now and says so once;
    // the action itself is made again.
    if (c.fault == Fault::Locked) {
        // After a lock the first try is used up by reading the file again, so it must leave the
        // snapshot unchanged and show its own single message.
        harness->ClearMessageBoxes();
        Act(c.action);
        EXPECT_EQ(CountShown(kFreeAgainText), 1u);
        EXPECT_EQ(harness->MessageBoxes().size(), 1u);
        EXPECT_EQ(Stored(), before) << "the try that found the file free stored nothing";
        EXPECT_EQ(List()->GetItemCount(), rows);
        EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    }
    // The same action goes through, told nothing more.
    harness->ClearMessageBoxes();
    Act(c.action);
    EXPECT_TRUE(harness->MessageBoxes().empty());
    // An added profile changes the counts; a switch leaves them alone and changes just the last
    // field, the active profile.
    EXPECT_NE(Stored(), before);
    // Exactly one profile may be active, and it must be the one the window believes is current.
    EXPECT_EQ(Sql("SELECT count(*) FROM t_profile_data WHERE status = 1;"), "1\n");
    EXPECT_EQ(Sql("SELECT profile FROM t_profile_data WHERE status = 1;"),
              std::to_string(Dlg().Host().CurrentProfile()) + "\n");
    // The new profile has become the current one, so its number selects the rows. It must be
    // complete: 348 key rows and 32 configuration rows, as many as each of the first three has on
    // average.
    if (c.action == Action::Add || c.action == Action::Import) {
        EXPECT_EQ(Sql("SELECT count(*) FROM t_key_macro_data WHERE profile = " +
                      std::to_string(Dlg().Host().CurrentProfile()) + ";"),
                  "348\n");
        EXPECT_EQ(Sql("SELECT count(*) FROM t_config_data WHERE profile = " +
                      std::to_string(Dlg().Host().CurrentProfile()) + ";"),
                  "32\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, ProfileChangeRefused, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Gives names such as
                             // Storage/ProfileChangeRefused.<test>/AddWhileLocked in place of a
                             // running number.
                             return std::string(info.param.name);
                         });

// A key's record in the keyboard's table: a plain key.
std::vector<uint8_t> PlainKey(int usage)
{
    // For A this is 10 00 04. The usage is cut to one byte.
    return {0x10, 0x00, uint8_t(usage)};
}

TEST_F(FaultFixture, WithoutAnActiveProfileTheFirstIsChosenAndStored)
{
    Start("Kestrova-K87");
    // The window goes first, then the connection it used, so the file can be edited from outside
    // and the next Start opens it afresh.
    harness.reset();
    DeviceDataDB::Instance()->CloseDevice();
    // What an interrupted switch left before switches were one change.
    ASSERT_EQ(Sql("UPDATE t_profile_data SET status = 0;"), "");
    // The test relies on this start keeping the edited file.
    Start("Kestrova-K87", false, false);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), 1);
    // One status per profile: the first is now active in the file too, not just in the window.
    EXPECT_EQ(Sql("SELECT group_concat(status) FROM t_profile_data;"), "1,0,0\n");
    harness->ClearMessageBoxes();
    AssignKey(kStorageKeyF1, kStorageKeyA);
    Settle();
    EXPECT_TRUE(harness->MessageBoxes().empty());
    EXPECT_EQ(StoredKey(kStorageKeyF1), "2|4");
    // Looks for key rows without an owner, which a change stored while no profile was current
    // would leave behind.
    EXPECT_EQ(Sql("SELECT count(*) FROM t_key_macro_data WHERE profile NOT IN (SELECT profile "
                  "FROM t_profile_data);"),
              "0\n")
        << "nothing is stored under a profile that does not exist";
}

TEST_F(FaultFixture, ADatabaseHeldAtStartIsSaidToBeHeldAndItsReleaseIsNoticedByTheNextChange)
{
    Start("Kestrova-K87");
    // F1 starts as B, so a later A can be told apart from what was stored before the lock.
    AssignKey(kStorageKeyF1, kKeyB);
    Settle();
    harness.reset();
    DeviceDataDB::Instance()->CloseDevice();
    // The whole table is kept rather than a count, so a changed value is noticed as well as a
    // missing row.
    const std::string before = Sql("SELECT * FROM t_key_macro_data;");
    {
        // Held for the length of this block, which spans the window's entire start.
        OtherProgram other(DatabaseFile().c_str(), true);
        ASSERT_TRUE(other.Held());
        Start("Kestrova-K87", false, false);
        // Waits up to five seconds for the first message; the Settle after it gives a repeated one
        // time to appear, so that the count of one means something.
        harness->PumpUntil([&] { return CountShown(kHeldAtStartText) > 0; }, 5000);
        Settle();
        EXPECT_EQ(CountShown(kHeldAtStartText), 1u) << "told once";
        EXPECT_EQ(TitlesShown(kHeldAtStartText),
                  std::vector<std::wstring>{English(kSettingsFileTitle)});
        EXPECT_EQ(CountShown(kUnreadableText), 0u) << "held, not unreadable";
        if (CountShown(kHeldAtStartText) != 1)
            for (const std::wstring& box : harness->MessageBoxes())
                ADD_FAILURE() << "shown: " << Utf16ToUtf8(box.c_str());
    }
    // The other program is gone: the owner's next change finds the file,
    // which is read again; the change itself is made again over it.
    harness->ClearMessageBoxes();
    // This assignment is spent on finding the file free: F1 still reads "2|5" below, and the same
    // assignment made again stores "2|4".
    AssignKey(kStorageKeyF1, kStorageKeyA);
    Settle();
    EXPECT_EQ(CountShown(kFreeAgainText), 1u);
    EXPECT_EQ(TitlesShown(kFreeAgainText), std::vector<std::wstring>{English(kSettingsFileTitle)});
    EXPECT_EQ(Sql("SELECT * FROM t_key_macro_data;"), before) << "nothing stored meanwhile";
    EXPECT_GT(Dlg().Host().CurrentProfile(), 0);
    EXPECT_EQ(StoredKey(kStorageKeyF1), "2|5");
    harness->ClearMessageBoxes();
    AssignKey(kStorageKeyF1, kStorageKeyA);
    Settle();
    EXPECT_TRUE(harness->MessageBoxes().empty());
    EXPECT_EQ(StoredKey(kStorageKeyF1), "2|4");
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), PlainKey(kStorageKeyA));
}

TEST_F(FaultFixture, AFileLockedAfterStartNeverHoldsTheWindowUpAndTheOwnerIsToldAtOnce)
{
    Start("Kestrova-K87");
    AssignKey(kStorageKeyF1, kKeyB);
    Settle();
    const std::string before = Sql("SELECT * FROM t_key_macro_data;");
    OtherProgram other(DatabaseFile().c_str(), true);
    ASSERT_TRUE(other.Held());
    // Appending an empty string writes the rows without altering the names, so the other program
    // has a write under way and the data stays comparable.
    ASSERT_TRUE(other.Run("UPDATE t_profile_data SET name = name || '';"));
    harness->ClearMessageBoxes();
    // The owner gives F1 the key A with real clicks: each is answered at once.
    OpenTab(4);
    POINT key, tile;
    ASSERT_TRUE(harness->KeyPoint(kStorageKeyF1, key));
    // Takes and drops the longest time so far, so the next reading covers the click alone.
    harness->TakeLongestInputMs();
    ASSERT_TRUE(harness->ClickAt(key));
    ASSERT_TRUE(harness->HandlePosted());
    // A window that sat waiting for the lock would go past this limit.
    EXPECT_LT(harness->TakeLongestInputMs(), 200u) << "the click on F1";
    // F1's function cannot be read: the page says the file is held.
    EXPECT_EQ(CountShown(kHeldAtStartText), 1u) << "told why F1 shows nothing";
    harness->ChooseCategory(2);
    harness->PaintNow();  // the tiles are placed by their paint
    ASSERT_TRUE(harness->TilePoint(kStorageKeyA, tile));
    harness->TakeLongestInputMs();
    ASSERT_TRUE(harness->ClickAt(tile));
    ASSERT_TRUE(harness->HandlePosted());
    EXPECT_LT(harness->TakeLongestInputMs(), 200u) << "the click on A";
    EXPECT_EQ(CountShown(kStorageLockedText), 1u) << "told why";
    EXPECT_EQ(harness->MessageBoxes().size(), 2u) << "the hold and the refused change, once each";
    Settle();
    // The keyboard still has B, matching the file, since the pick of A was refused.
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), PlainKey(kKeyB)) << "nothing unstored is sent";
    // Released before the shell reads the table, which it could not do under the lock.
    other.Release();
    EXPECT_EQ(Sql("SELECT * FROM t_key_macro_data;"), before) << "nothing is half stored";

    // The file is free again: the next pick finds it, reads it again and
    // says so once, storing nothing; the pick made again goes through.
    harness->ClearMessageBoxes();
    // The same point is clicked again, as the tile has not moved since the refused pick.
    ASSERT_TRUE(harness->ClickAt(tile));
    Settle();
    EXPECT_EQ(CountShown(kFreeAgainText), 1u);
    EXPECT_EQ(harness->MessageBoxes().size(), 1u);
    EXPECT_EQ(Sql("SELECT * FROM t_key_macro_data;"), before);
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), PlainKey(kKeyB));
    harness->ClearMessageBoxes();
    // The pick is made again from the start: key, category, paint, and the tile's position asked
    // anew, as the file was read again in between.
    ASSERT_TRUE(harness->ClickAt(key));
    ASSERT_TRUE(harness->HandlePosted());
    harness->ChooseCategory(2);
    harness->PaintNow();
    ASSERT_TRUE(harness->TilePoint(kStorageKeyA, tile));
    ASSERT_TRUE(harness->ClickAt(tile));
    Settle();
    EXPECT_TRUE(harness->MessageBoxes().empty());
    EXPECT_EQ(StoredKey(kStorageKeyF1), "2|4");
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), PlainKey(kStorageKeyA));
}

TEST_F(FaultFixture, TablesAndColumnsMissingFromTheFileAreMadeAgainKeepingItsRows)
{
    Start("Kestrova-K87");
    harness.reset();
    DeviceDataDB::Instance()->CloseDevice();
    // One whole table and one single column go, to cover both kinds of repair.
    ASSERT_EQ(Sql("DROP TABLE t_key_macro_data; ALTER TABLE t_light_data DROP COLUMN status;"), "");
    // The columns are named because the dropped one is gone now and back later; SELECT * would
    // differ even with every row kept.
    const std::string lights =
        Sql("SELECT light_id, profile, mode, color_value FROM t_light_data;");
    const std::string profiles = Sql("SELECT * FROM t_profile_data;");
    Start("Kestrova-K87", false, false);
    EXPECT_EQ(Sql("SELECT count(*) FROM pragma_table_info('t_light_data') WHERE name = 'status';"),
              "1\n");
    EXPECT_EQ(Sql("SELECT light_id, profile, mode, color_value FROM t_light_data;"), lights);
    EXPECT_EQ(Sql("SELECT * FROM t_profile_data;"), profiles);
    harness->ClearMessageBoxes();
    // Shows that the table made again takes a change and serves it, not merely that it exists.
    AssignKey(kStorageKeyF1, kStorageKeyA);
    Settle();
    EXPECT_TRUE(harness->MessageBoxes().empty());
    EXPECT_EQ(StoredKey(kStorageKeyF1), "2|4");
    EXPECT_EQ(KeyboardKey(kStorageKeyF1), PlainKey(kStorageKeyA));
}

TEST_F(FaultFixture, AnExportToAFolderThatCannotBeWrittenIsTold)
{
    Start("Kestrova-K87");
    Chooser chooser;
    // Creating a file does not create its folder, so the export cannot open this path.
    chooser.path = GetDataFolder() + L"no such folder\\profile.xml";
    Dlg().Hooks().SetFileChooser(&Chooser::Choose, &chooser);
    Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList)->SetSelectItem(0);
    harness->ClearMessageBoxes();
    Dlg().OnProfileMenuCommand(602);
    EXPECT_EQ(CountShown(kExportText), 1u);
    // The refused export leaves no file behind.
    EXPECT_EQ(GetFileAttributesW(chooser.path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace faulttest
