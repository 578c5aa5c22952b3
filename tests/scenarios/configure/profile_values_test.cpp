// A profile switch puts the profile's own performance values on the keyboard:
// after changes on the first profile, picking the second in the profile
// manager leaves the keyboard with the second's stored values, and picking
// the first again with the first's. Driven by real clicks.
#include "KeyboardContent.h"
#include "KeyboardDlgTestAccess.h"
#include "ScenarioFixture.h"
#include "pages/ids/PerformanceIds.h"

namespace scenario {
namespace {

const int kPerformanceTab = 6;

class ProfileValues : public Scenario
{};

TEST_P(ProfileValues, ASwitchPutsTheProfilesOwnPerformanceValuesOnTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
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
}

INSTANTIATE_TEST_SUITE_P(K87, ProfileValues, ::testing::Values(sim::Model("Kestrova-K87")),
                         ModelTestName);

}  // namespace
}  // namespace scenario
