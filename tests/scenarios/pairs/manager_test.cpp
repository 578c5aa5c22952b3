// The profile manager, opened by a real click on the K75-LCD's card, marks a
// row active in the file as it goes (a row clicked, a profile added). However
// it closes (Cancel, its close button, Confirm on the current row, its
// keyboard unplugged or asleep, another keyboard unplugged), the keyboard's
// next load changes no profile's rows that the owner did not change: the
// keyboard's values are read into the profile it holds, never into the row
// the manager marked.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "EveryTick.h"
#include "HangWatchdog.h"
#include "KeyboardContent.h"
#include "ProfileList.h"
#include "RealInput.h"
#include "TwoKeyboards.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ProfileDlg.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace pairs {

namespace manager {

// Every row of each profile in the model's file, as text, the row ids left
// out (a row written again may take a new one), and the profile's own row
// without its active mark. Read with a reader of its own while the worker
// rests. (A small local file check: it compares every table that names a
// profile.)
using ProfileRows = std::map<int, std::vector<std::string>>;

ProfileRows RowsOfEveryProfile(const sim::SimModel& model)
{
    ProfileRows rows;
    const CString name = Utf8ToUtf16(model.name);
    const std::string file = Utf16ToUtf8(DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << model.name << ": its file could not be read";
        return rows;
    }
    sqlite3_busy_timeout(db, 2000);
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &list, nullptr);
    while (list && sqlite3_step(list) == SQLITE_ROW)
        tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const std::string& table : tables) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &select, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(select);
            continue;
        }
        const int columns = sqlite3_column_count(select);
        int profileColumn = -1;
        for (int c = 0; c < columns; ++c)
            if (std::string(sqlite3_column_name(select, c)) == "profile") profileColumn = c;
        const bool profiles = table == "t_profile_data";
        while (profileColumn >= 0 && sqlite3_step(select) == SQLITE_ROW) {
            std::string text = table;
            // The row id first, but in the profile table (whose id is the profile).
            for (int c = profiles ? 0 : 1; c < columns; ++c) {
                const std::string column = sqlite3_column_name(select, c);
                if (profiles && column == "status") continue;  // the active mark
                const unsigned char* value = sqlite3_column_text(select, c);
                text += " " + column + "=" + (value ? reinterpret_cast<const char*>(value) : "");
            }
            rows[sqlite3_column_int(select, profileColumn)].push_back(text);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    for (auto& profile : rows) std::sort(profile.second.begin(), profile.second.end());
    return rows;
}

// The rows of `after` that differ from `before`, profile by profile.
std::vector<std::string> Changed(const ProfileRows& before, const ProfileRows& after)
{
    std::vector<std::string> changed;
    for (const auto& profile : before) {
        const auto found = after.find(profile.first);
        const std::vector<std::string> now =
            found == after.end() ? std::vector<std::string>() : found->second;
        if (now == profile.second) continue;
        size_t shown = 0;
        for (const std::string& row : now)
            if (std::find(profile.second.begin(), profile.second.end(), row) ==
                    profile.second.end() &&
                shown++ < 4)
                changed.push_back("profile " + std::to_string(profile.first) + " now: " + row);
        if (!shown) changed.push_back("profile " + std::to_string(profile.first) + " lost rows");
    }
    return changed;
}

const sim::SimModel& K75()
{
    return sim::Model("Kestrova-K75-LCD");
}

size_t Count(const testutil::MainWindowHarness& h, int code)
{
    size_t n = 0;
    for (const auto& task : h.Tasks()) n += task.code == code;
    return n;
}

HWND ManagerWindow()
{
    HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// A real click at a point of the manager's client area.
void ClickIn(HWND window, POINT at)
{
    ClientToScreen(window, &at);
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
    testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
}

void ClickRow(HWND window, ProfileDlg& dialog, int row)
{
    WEXA::ProfileList* list = dialog.List();
    CRect rect(list->m_items[size_t(row)]->rcItem);
    rect.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    ClickIn(window, POINT{rect.left + 10, (rect.top + rect.bottom) / 2});
}

void ClickButton(HWND window, ProfileDlg& dialog, UINT id)
{
    ClickIn(window, dialog.GetControl(id)->GetRect().CenterPoint());
}

enum class Closing {
    Cancel,
    CloseButton,
    ConfirmOnTheCurrentRow,
    Unplugged,
    Asleep,
    AnotherUnplugged,
};

struct ManagerCase
{
    std::string name;
    bool add;         // a profile added, else the second row clicked
    Closing closing;  // how the manager closes
    bool withK87;     // the K87 on the bus beside it (by cable)
};

void PrintTo(const ManagerCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileManager : public ::testing::TestWithParam<ManagerCase>
{};

TEST_P(ProfileManager, ClosedAnyWayTheNextLoadChangesNoProfileTheOwnerDidNotChange)
{
    const ManagerCase& c = GetParam();
    testutil::HangWatchdog watchdog(c.name.c_str(), 600000);
    TwoKeyboards w({&K75(), c.closing == Closing::Asleep},
                   c.withK87 ? Plugged{&sim::Model("Kestrova-K87"), false} : Plugged{});
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(w.OpenCard(0));
    DeviceDataDB& db = *DeviceDataDB::Instance();
    const int current = w.Dlg().Host().CurrentProfile();
    ASSERT_GT(current, 0);
    // The other profiles keep performance values of their own, none of them
    // what the keyboard holds (its values are the current profile's).
    std::vector<ProfileData*> profiles;
    db.GetProfiles(profiles);
    std::vector<int> others;
    for (const ProfileData* profile : profiles)
        if (profile->profile != current) others.push_back(profile->profile);
    FreeRecordList(profiles);
    ASSERT_GE(others.size(), 1u);
    struct Value
    {
        const wchar_t *key, *one, *other;
    };
    for (const Value& v : {Value{L"mac_mode", L"1", L"0"}, Value{L"sleep_time", L"2", L"3"},
                           Value{L"key_keyresponse", L"2", L"4"}}) {
        CString held;
        db.GetConfigValue(current, v.key, held);
        for (int other : others)
            ASSERT_TRUE(db.StoreConfigValue(other, v.key, held == v.one ? v.other : v.one));
    }
    const ProfileRows before = RowsOfEveryProfile(K75());
    ASSERT_EQ(before.size(), others.size() + 1);

    const size_t removals = Count(w.h, TASK_DEVICE_REMOVED);
    struct Seen
    {
        int step = 0;
        int marked = 0;  // the profile the manager marked
        HWND window = nullptr;
        bool closedByTheOwner = false;
        DWORD settledAt = 0;
    } seen;
    testutil::EveryTick owner([&] {
        HWND window = ManagerWindow();
        auto* dialog = window ? dynamic_cast<ProfileDlg*>(reinterpret_cast<WEXA::MWindow*>(
                                    GetWindowLongPtrW(window, GWLP_USERDATA)))
                              : nullptr;
        if (!dialog) return seen.step > 0;
        seen.window = window;
        switch (seen.step) {
            case 0:
                if (c.add)
                    ClickButton(window, *dialog, ProfileDlg::kAddId);
                else
                    ClickRow(window, *dialog, 1);
                ++seen.step;
                return false;
            case 1:
                // The click taken: the file marks that profile active.
                if (dialog->ChosenProfile() == current) return false;
                seen.marked = dialog->ChosenProfile();
                ++seen.step;
                switch (c.closing) {
                    case Closing::Cancel:
                        seen.closedByTheOwner = true;
                        ClickButton(window, *dialog, ProfileDlg::kCancelId);
                        break;
                    case Closing::CloseButton:
                        seen.closedByTheOwner = true;
                        ClickButton(window, *dialog, ProfileDlg::kCloseId);
                        break;
                    case Closing::ConfirmOnTheCurrentRow: ClickRow(window, *dialog, 0); break;
                    case Closing::Unplugged: w.Unplug(0); break;
                    case Closing::Asleep: w.Sleep(0); break;
                    case Closing::AnotherUnplugged: w.Unplug(1); break;
                }
                return false;
            case 2:
                if (c.closing == Closing::ConfirmOnTheCurrentRow) {
                    if (dialog->ChosenProfile() != current) return false;
                    seen.closedByTheOwner = true;
                    ClickButton(window, *dialog, ProfileDlg::kConfirmId);
                    ++seen.step;
                } else if (c.closing == Closing::AnotherUnplugged) {
                    // The K87's going handled, the worker at rest a while: the
                    // manager is still there, and the owner cancels it.
                    if (!RestedAfterRemoval(w, removals, seen.settledAt)) return false;
                    seen.closedByTheOwner = true;
                    ClickButton(window, *dialog, ProfileDlg::kCancelId);
                    ++seen.step;
                }
                return false;
            default: return false;
        }
    });
    ASSERT_TRUE(w.ClickControl(ids::main::kProfileManagerButton));
    ASSERT_TRUE(w.h.PumpUntil([&] { return seen.step > 0 && !ManagerWindow(); }, 60000));
    ASSERT_GE(seen.step, 2) << "the manager was not driven";
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(seen.closedByTheOwner || c.closing == Closing::Unplugged ||
                c.closing == Closing::Asleep)
        << "the manager closed before the owner closed it";
    // The profile the owner added, as the manager left it.
    const ProfileRows closed = RowsOfEveryProfile(K75());

    // The keyboard back, and its card opened: its next load.
    if (c.closing == Closing::Unplugged) w.Plug(0);
    if (c.closing == Closing::Asleep) w.Wake(0);
    if (c.closing == Closing::Unplugged || c.closing == Closing::Asleep) {
        ASSERT_TRUE(w.CardBack(0));
    }
    ASSERT_TRUE(w.Settle());
    if (w.ShownPage() != -1) {
        ASSERT_TRUE(w.GoHome());
    }
    ASSERT_TRUE(w.OpenCard(0));

    EXPECT_EQ(w.Dlg().Host().CurrentProfile(), current);
    EXPECT_EQ(db.GetActiveProfile(), current) << "the file marks another profile active";
    const ProfileRows after = RowsOfEveryProfile(K75());
    EXPECT_EQ(Changed(before, after), std::vector<std::string>());
    if (c.add) {
        ASSERT_EQ(closed.count(seen.marked), 1u) << "the added profile is not in the file";
        EXPECT_EQ(Changed(ProfileRows{{seen.marked, closed.at(seen.marked)}}, after),
                  std::vector<std::string>());
    }
    EXPECT_EQ(testutil::ContentDifferences(w.h.Bus(), w.Keyboard(0)), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

ManagerCase Row(bool add, Closing closing, const char* how, bool withK87 = false)
{
    return ManagerCase{std::string(add ? "a profile added, " : "a row clicked, ") + how, add,
                       closing, withK87};
}

std::vector<ManagerCase> EveryClosing()
{
    std::vector<ManagerCase> cases;
    for (bool add : {false, true}) {
        cases.push_back(Row(add, Closing::Cancel, "Cancel"));
        cases.push_back(Row(add, Closing::CloseButton, "its close button"));
        cases.push_back(Row(add, Closing::ConfirmOnTheCurrentRow, "Confirm on the current row"));
        cases.push_back(Row(add, Closing::Unplugged, "its keyboard unplugged"));
        cases.push_back(
            Row(add, Closing::Unplugged, "its keyboard unplugged beside the K87", true));
        cases.push_back(Row(add, Closing::Asleep, "its keyboard asleep"));
        cases.push_back(Row(add, Closing::AnotherUnplugged, "the K87 unplugged", true));
    }
    return cases;
}

// "a row clicked, its keyboard asleep" -> "ARowClickedItsKeyboardAsleep".
std::string CaseName(const ::testing::TestParamInfo<ManagerCase>& info)
{
    std::string name;
    bool upper = true;
    for (char ch : info.param.name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            upper = true;
            continue;
        }
        name += upper ? char(toupper(static_cast<unsigned char>(ch))) : ch;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(K75Lcd, ProfileManager, ::testing::ValuesIn(EveryClosing()), CaseName);

}  // namespace manager

}  // namespace pairs
