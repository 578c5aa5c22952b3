// What the main window shows on each main tab, compared with references
// (pages_<position>.png beside this file; KESTROVA_UPDATE_REFERENCE=1 writes
// them). The animated home background stands still on its first frame.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "MPicture.h"
#include "MText.h"
#include "MTabCtrl.h"
#include "MainWindowHarness.h"
#include "ScreenshotCompare.h"
#include "SimKeyboardModels.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MatrixIds.h"
#include "pages/ids/SettingsIds.h"

namespace {

// The main window shown in English, a K87 keyboard on the bus.
class MainWindowScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        h.Bus().AddModel(keyboard);
        ASSERT_TRUE(h.Start(SW_SHOW));
    }

    // The languages are set before the window is made.
    struct English
    {
        English()
        {
            SetSupportedLanguageIds({2052, 1033, 1028});
            SetCurrentLanguageId(1033);
        }
    } english;
    testutil::MainWindowHarness h;
    sim::SimKeyboard keyboard{sim::Model("Kestrova-K87")};
};

TEST_F(MainWindowScreens, EachMainTabShowsItsPage)
{
    // The device page shows what the start-up version check found: it has ended.
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}, 15000));
    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // The real cursor rests off the window, wherever an earlier program left
    // it, so that no tab shows a hover.
    RECT placed;
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 50, placed.bottom + 50);
    if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(ids::main::kBackgroundGif)))
        gif->SetRunState(0, 0);
    // A pick of a model card shows the frame of the device pages.
    h.SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h.Settle());
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    // Every device page in tab order, then the home page. The K87 has no
    // matrix screen: its position (2) shows the lighting page in its place.
    for (int position : {1, 2, 3, 4, 5, 6, 7, 0}) {
        tab->SetSelectItem(position);
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        h.Pump(150);
        const int shown = position == 2 ? 1 : position;
        std::string name = "pages_" + std::to_string(shown) + ".png";
        EXPECT_TRUE(testutil::WindowMatchesReference(
            window, h.Dlg().GetPaintManager(),
            testutil::TestSourceFile(TEST_SOURCE_DIR, name.c_str())))
            << "tab position " << position;
    }
}

// The pages' titles and section headings share one style: the medium face,
// regular (16 pixels, page titles 18), and no text of the pages is drawn bold
// in a face that has no bold of its own. The exceptions are the headings whose
// face and weight the product's design fixes: those of the lighting and matrix
// pages and the settings page's start-up label.
TEST_F(MainWindowScreens, PageHeadingsShareOneStyle)
{
    struct Look
    {
        const wchar_t* face;
        Gdiplus::FontStyle style;
    };
    const Look medium{L"Roboto-Medium", Gdiplus::FontStyleRegular};
    const Look mediumBold{L"Roboto-Medium", Gdiplus::FontStyleBold};
    const Look bold{L"Roboto-Bold", Gdiplus::FontStyleBold};
    const std::map<UINT, Look> fixed = {
        {ids::light::kTitleLabel, mediumBold},
        {ids::light::kBrightnessLabel, mediumBold},
        {ids::light::kSpeedLabel, mediumBold},
        {ids::light::kPerKeyTitleLabel, mediumBold},
        {ids::light::kModeLabel, bold},
        {ids::matrix::kTitleLabel, mediumBold},
        {ids::matrix::kBrightnessLabel, mediumBold},
        {ids::matrix::kSpeedLabel, mediumBold},
        {ids::matrix::kModeLabel, bold},
        {ids::settings::kAutorunLabel, bold},
    };
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}, 15000));
    // A pick of a model card lays the device pages out (the layout sets some
    // of the texts' sizes).
    h.SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h.Settle());
    int headings = 0;
    std::ostringstream off;
    for (UINT id = ids::keys::kPageBackgroundPicture; id <= KeyboardDef::kMaxControlId; ++id) {
        auto* text = dynamic_cast<WEXA::MText*>(h.Dlg().Ctl(id));
        if (!text) continue;
        const CString face = text->GetTextFont();
        std::string faceName;
        for (const wchar_t* c = face.GetString(); *c; ++c) faceName += char(*c);
        const Gdiplus::FontStyle style = text->GetFontStyle();
        const auto exception = fixed.find(id);
        if (exception != fixed.end()) {
            if (face != exception->second.face || style != exception->second.style)
                off << " " << id << " (no longer as the design fixes it)";
            continue;
        }
        const bool heading = text->GetFontWidth() >= 16;
        headings += heading;
        if ((heading && (face != medium.face || style != medium.style)) ||
            (style & Gdiplus::FontStyleBold))
            off << " " << id << " (" << faceName << " " << text->GetFontWidth()
                << (style & Gdiplus::FontStyleBold ? " bold" : "") << ")";
    }
    EXPECT_GT(headings, 10);
    EXPECT_EQ(off.str(), "") << "texts off the pages' heading style:" << off.str();
}

}  // namespace
