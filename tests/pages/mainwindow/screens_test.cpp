// What the custom-key, performance and lighting pages show in each of their
// main states, in English and Simplified Chinese, compared with references
// (<state>_<language>.png beside this file; KESTROVA_UPDATE_REFERENCE=1 writes
// them).
#include <string>

#include "CCheckButton.h"
#include "KeyFuncValue.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MPicture.h"
#include "PageFixture.h"
#include "ScreenshotCompare.h"
#include "TabCtrlEx.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/PerformanceIds.h"

namespace pagetest {
namespace {

// The test parameter is a Windows language id. It selects the window's language and ends up in the
// name of the reference picture, so one test body covers both languages.
class PageScreens : public PageFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SetSupportedLanguageIds({2052, 1033, 1028});
        SetCurrentLanguageId(GetParam());
        StartOnTopForScreenshots("Kestrova-K87");
        // A running animation could show a different frame at each capture, and the comparison
        // needs the same picture each time.
        if (auto* gif = Control<WEXA::CGifPicture>(ids::main::kBackgroundGif))
            gif->SetRunState(0, 0);
        // The id AddMacro returns ties the event below to the first macro; the second macro is
        // left without events.
        const int macro = Db().AddMacro(L"New Macro 1");
        Db().AddMacro(L"Copy paste");
        MacroRecordData event;
        event.macro_id = macro;
        event.type = 2;
        event.value = 4;
        Db().InsertMacroRecords({event});
    }
    void TearDown() override
    {
        // The language setting outlives the fixture, so it goes back to English once the window
        // has been torn down.
        PageFixture::TearDown();
        SetCurrentLanguageId(1033);
    }

    void Expect(const std::string& state)
    {
        HWND window = harness->Window();
        // The whole window is repainted at once, then messages run for 150 ms before the capture.
        // For state "performance" and parameter 2052 the file is performance_2052.png.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        harness->Pump(150);
        const std::string name = state + "_" + std::to_string(GetParam()) + ".png";
        EXPECT_TRUE(testutil::WindowMatchesReference(
            window, Dlg().GetPaintManager(),
            testutil::TestSourceFile(TEST_SOURCE_DIR, name.c_str())))
            << state;
    }

    void Category(int category)
    {
        // Tabs are matched by their item data, not their position. If none matches, the selection
        // stays as it was, but the event is still sent.
        auto* tabs = Control<WEXA::TabCtrlEx>(ids::keys::kFunctionTypeTab);
        for (int i = 0; i < tabs->GetItemCount(); ++i)
            if (tabs->GetItemData(i) == category) tabs->SetSelectKeyType(i);
        harness->SendControlEvent(ids::keys::kFunctionTypeTab, 2);
    }

    void Mode(int mode)
    {
        Control<WEXA::MComboBox>(ids::light::kModeCombo)->SelectData(mode);
        harness->SendControlEvent(ids::light::kModeCombo, 2);
        RunQueuedTasks();
    }
};

TEST_P(PageScreens, CustomKeyPage)
{
    OpenTab(4);
    ASSERT_TRUE(ClickKey(0x3A));
    Expect("customkeys_keys");
    Category(13);
    harness->Click(ids::keys::kLeftCtrlToggle);
    harness->Click(ids::keys::kRightShiftToggle);
    Expect("customkeys_combo");
    Category(3);
    Expect("customkeys_macro");
}

TEST_P(PageScreens, PerformancePage)
{
    // The stored values are loaded first, so the click on the switch starts from them.
    OpenTab(6);
    Dlg().LoadPerformanceSettings();
    harness->Click(ids::perf::kGameModeSwitch);
    RunQueuedTasks();
    Expect("performance");
}

TEST_P(PageScreens, LightingPage)
{
    OpenTab(1);
    Dlg().LoadLightModes();
    Mode(1);
    Expect("lighting_static");
    Mode(128);
    harness->Click(ids::light::kDefaultColour4);
    ClickKey(0x3A);
    ClickKey(0x29);
    RunQueuedTasks();
    Expect("lighting_user");
}

// Runs each test with 1033 (English) and 2052 (Simplified Chinese); 1028 is among the supported
// ids but gets no pictures.
INSTANTIATE_TEST_SUITE_P(Languages, PageScreens, ::testing::Values(1033, 2052));

}  // namespace
}  // namespace pagetest
