// A profile switch puts the profile's own settings on the keyboard: after
// changes on the first profile, picking the second in the profile manager
// leaves the keyboard with the second's stored values (every zone's light,
// the key tables, the performance values), and picking the first again with
// the first's; the third profile's rows stay as they were. Driven by real
// clicks. Beside it, the content and file checks themselves: each part a
// keyboard holds otherwise than its file stores, and each row of a profile
// changed behind the window, is named.
#include <algorithm>

#include "KeyboardContent.h"
#include "KeyboardDlgTestAccess.h"
#include "ScenarioFixture.h"
#include "pages/ids/PerformanceIds.h"

namespace scenario {
namespace {

const int kPerformanceTab = 6;

class ProfileValues : public Scenario
{};

TEST_P(ProfileValues, ASwitchPutsTheProfilesOwnSettingsOnTheKeyboardAndLeavesTheOthersRows)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
    const testutil::ProfileRows before = testutil::RowsByProfile(*keyboard->ModelOf());
    ASSERT_NO_FATAL_FAILURE(OpenTab(kPerformanceTab));
    // The first profile's values differ from the second's (a new profile's).
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::perf::kKeyResponseCombo, 16));
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::perf::kSleepTimeCombo, 30));
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::perf::kGameModeSwitch));
    Settle();
    ASSERT_EQ(testutil::ContentDifferences(harness->Bus(), *keyboard), std::vector<std::string>());
    ASSERT_EQ(SqlValue("SELECT value FROM t_config_data WHERE key = 'key_keyresponse' AND "
                       "profile = (SELECT profile FROM t_profile_data WHERE status = 1)"),
              "16");

    for (int row : {1, 0}) {
        SCOPED_TRACE(row == 1 ? "to the second profile" : "back to the first");
        ASSERT_NO_FATAL_FAILURE(SwitchTo(row));
        EXPECT_EQ(testutil::ContentDifferences(harness->Bus(), *keyboard),
                  std::vector<std::string>());
    }
    // The owner worked on the first two profiles only.
    EXPECT_EQ(testutil::ProfileChanges(*keyboard->ModelOf(), before, {1, 2}),
              std::vector<std::string>());
}

// The lines of the check that came or went against what it found before
// (each part is changed behind the window in turn, and put back).
std::vector<std::string> Changed(const std::vector<std::string>& now,
                                 const std::vector<std::string>& before)
{
    std::vector<std::string> changed;
    for (const std::string& line : now)
        if (std::find(before.begin(), before.end(), line) == before.end()) changed.push_back(line);
    for (const std::string& line : before)
        if (std::find(now.begin(), now.end(), line) == now.end()) changed.push_back(line);
    return changed;
}

TEST_P(ProfileValues, TheChecksNameEachPartAKeyboardOrAProfileHoldsOtherwise)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    Settle();
    const sim::SimModel& model = *keyboard->ModelOf();
    const std::vector<std::string> found = testutil::ContentDifferences(harness->Bus(), *keyboard);
    const int keyIndex = model.keys[0].keyIndex;
    // (A model of the first generation: its performance values from byte 29.)
    const struct
    {
        const char* part;
        uint8_t block;
        int offset;
    } parts[] = {
        {"key zone brightness", 0x14, 3},
        {"key zone speed", 0x14, 4},
        {"key zone colourful flag", 0x14, 5},
        {"key zone colour (RGB)", 0x14, 8},
        {"side lights (zone 1) mode", 0x14, 21},
        {"light strip (zone 2) colour (RGB)", 0x14, 17},
        {"Mac mode", 0x14, 30},
        {"sleep time", 0x14, 36},
        {"Fn layer 0 key table", 0x1A, 3 * keyIndex + 2},
        {"Fn layer 3 key table", 0x20, 3 * keyIndex},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        uint8_t kept = 0;
        harness->Bus().Change([&] {
            uint8_t& byte = keyboard->Block(part.block)[size_t(part.offset)];
            kept = byte;
            byte = uint8_t(byte ^ 0x01);
        });
        const std::vector<std::string> changed =
            Changed(testutil::ContentDifferences(harness->Bus(), *keyboard), found);
        harness->Bus().Change([&] { keyboard->Block(part.block)[size_t(part.offset)] = kept; });
        ASSERT_FALSE(changed.empty()) << "nothing named";
        for (const std::string& line : changed)
            EXPECT_NE(line.find(part.part), std::string::npos) << line;
    }
    EXPECT_EQ(testutil::ContentDifferences(harness->Bus(), *keyboard), found);

    // A row of another profile than the one the owner changed, behind the
    // window: the file check names that profile alone.
    const testutil::ProfileRows before = testutil::RowsByProfile(model);
    Sql("UPDATE t_config_data SET value = '7' WHERE profile = 3 AND key = 'sleep_time'");
    Sql("UPDATE t_config_data SET value = '9' WHERE profile = 1 AND key = 'sleep_time'");
    const std::vector<std::string> changes = testutil::ProfileChanges(model, before, {1});
    ASSERT_EQ(changes.size(), 1u) << testing::PrintToString(changes);
    EXPECT_NE(changes[0].find("profile 3:"), std::string::npos) << changes[0];
    EXPECT_NE(changes[0].find("sleep_time|7"), std::string::npos) << changes[0];
}

INSTANTIATE_TEST_SUITE_P(K87, ProfileValues, ::testing::Values(sim::Model("Kestrova-K87")),
                         ModelTestName);

}  // namespace
}  // namespace scenario
