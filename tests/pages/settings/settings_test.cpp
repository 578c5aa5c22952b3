// The settings page of the real main window: language radios that re-text the
// window at once, start with Windows (the Run-key entry) and minimised, what
// the close button does, the version button and the return button; and what
// the page looks like in each language (settings_<language>.png beside this
// file; KESTROVA_UPDATE_REFERENCE=1 writes them).
#include <gtest/gtest.h>

#include "CCheckButton.h"
#include "CSwitchButton.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "MainWindowHarness.h"
#include "Manager.h"
#include "ScreenshotCompare.h"
#include "services/LanguageText.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/TextIds.h"

namespace {

using testutil::MainWindowHarness;

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run-key entry of the test's software name; empty when there is none.
std::wstring RunEntry(bool* present = nullptr)
{
    wchar_t data[600] = {};
    DWORD size = sizeof(data);
    const bool found = RegGetValueW(HKEY_CURRENT_USER, kRunKey, WEXA::Manager::GetDeviceName(),
                                    RRF_RT_REG_SZ, nullptr, data, &size) == ERROR_SUCCESS;
    if (present) *present = found;
    return found ? data : L"";
}

void DeleteRunEntry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, WEXA::Manager::GetDeviceName());
    RegCloseKey(key);
}

bool Visible(MainWindowHarness& h, UINT id)
{
    WEXA::MControl* control = h.Dlg().Ctl(id);
    return control && control->IsVisible();
}

int SwitchOn(MainWindowHarness& h, UINT id)
{
    auto* button = h.Dlg().CtlAs<WEXA::CSwitchButton>(id);
    return button ? button->GetCheck() : -1;
}

int RadioOn(MainWindowHarness& h, UINT id)
{
    auto* button = h.Dlg().CtlAs<WEXA::CRadioButton>(id);
    return button ? button->GetCheck() : -1;
}

std::wstring Title(MainWindowHarness& h, UINT id)
{
    auto* control = dynamic_cast<WEXA::MControlFont*>(h.Dlg().Ctl(id));
    return control ? std::wstring(control->GetTitle()) : L"";
}

class SettingsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSupportedLanguageIds({2052, 1033, 1028});
        SetCurrentLanguageId(1033);
        // The entry is named after the software, which the harness names only
        // when it starts: a stale entry of the first test's must go too.
        WEXA::Manager::SetDeviceName(L"Kestrova Test");
        DeleteRunEntry();
    }
    void TearDown() override
    {
        DeleteRunEntry();
        SetCurrentLanguageId(1033);
    }

    void Open(MainWindowHarness& h)
    {
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
        ASSERT_TRUE(h.Click(ids::main::kSettingsButton));  // the frame's settings button
        h.Pump(30);
        ASSERT_TRUE(Visible(h, 79));
    }
};

TEST_F(SettingsPage, AutorunWritesAndDeletesTheRunEntryAndTheMinimisedStart)
{
    {
        MainWindowHarness h;
        Open(h);
        EXPECT_EQ(SwitchOn(h, 425), 0);
        EXPECT_FALSE(Visible(h, 426));
        EXPECT_FALSE(
            KeyboardDlgTestAccess::Page<::SettingsPage>(h.Dlg()).MinimizeLabel()->IsVisible());

        ASSERT_TRUE(h.Click(ids::settings::kAutorunSwitch));
        bool present = false;
        EXPECT_EQ(RunEntry(&present), L"\"" + GetExeFolder() + L"Kestrova.exe\" -autorun");
        EXPECT_TRUE(present);
        EXPECT_TRUE(Visible(h, 426));
        EXPECT_TRUE(
            KeyboardDlgTestAccess::Page<::SettingsPage>(h.Dlg()).MinimizeLabel()->IsVisible());
        EXPECT_EQ(SwitchOn(h, 426), 0);

        ASSERT_TRUE(h.Click(ids::settings::kAutorunMinimizeSwitch));
        EXPECT_EQ(h.Dlg().RegString(L"autorun_minimize"), L"1");
        ASSERT_TRUE(h.Click(ids::settings::kAutorunMinimizeSwitch));
        EXPECT_EQ(h.Dlg().RegString(L"autorun_minimize"), L"0");
        ASSERT_TRUE(h.Click(ids::settings::kAutorunMinimizeSwitch));

        // Off: the entry goes, the minimised start is switched off and hidden.
        ASSERT_TRUE(h.Click(ids::settings::kAutorunSwitch));
        RunEntry(&present);
        EXPECT_FALSE(present);
        EXPECT_EQ(SwitchOn(h, 426), 0);
        EXPECT_FALSE(Visible(h, 426));
        EXPECT_EQ(h.Dlg().RegString(L"autorun_minimize"), L"0");
        // On again: the minimised start shows off.
        ASSERT_TRUE(h.Click(ids::settings::kAutorunSwitch));
        EXPECT_TRUE(Visible(h, 426));
        EXPECT_EQ(SwitchOn(h, 426), 0);
        ASSERT_TRUE(h.Click(ids::settings::kAutorunMinimizeSwitch));
    }
    // The next start finds both on.
    MainWindowHarness h;
    h.Dlg().RegWriteString(L"autorun_minimize", L"1");
    Open(h);
    EXPECT_EQ(SwitchOn(h, 425), 1);
    EXPECT_EQ(SwitchOn(h, 426), 1);
    EXPECT_TRUE(Visible(h, 426));
    EXPECT_TRUE(KeyboardDlgTestAccess::Page<::SettingsPage>(h.Dlg()).MinimizeLabel()->IsVisible());
}

TEST_F(SettingsPage, ExitModeIsStoredAndReadBack)
{
    {
        MainWindowHarness h;
        Open(h);
        EXPECT_EQ(RadioOn(h, 430), 1);  // nothing stored: the program ends on close
        EXPECT_EQ(std::wstring(h.Dlg().Ctl(ids::main::kCloseButton)->GetTooltip()),
                  std::wstring(GetLanguageText(texts::kSettingsHideClose)));
        ASSERT_TRUE(h.Click(ids::settings::kExitToTrayRadio));
        EXPECT_EQ(h.Dlg().RegString(L"exit_mode"), L"1");
        ASSERT_TRUE(h.Click(ids::settings::kExitCloseRadio));
        EXPECT_EQ(h.Dlg().RegString(L"exit_mode"), L"0");
        ASSERT_TRUE(h.Click(ids::settings::kExitToTrayRadio));
    }
    MainWindowHarness h;
    h.Dlg().RegWriteString(L"exit_mode", L"1");
    Open(h);
    EXPECT_EQ(RadioOn(h, 429), 1);
    EXPECT_EQ(RadioOn(h, 430), 0);
    EXPECT_EQ(std::wstring(h.Dlg().Ctl(ids::main::kCloseButton)->GetTooltip()),
              std::wstring(GetLanguageText(texts::kSettingsCloseButtonLabel)));
}

TEST_F(SettingsPage, LanguageRadiosSwitchEveryTextAtOnce)
{
    MainWindowHarness h;
    Open(h);
    EXPECT_EQ(RadioOn(h, 419), 1);
    struct Row
    {
        UINT radio;
        int language;
    };
    for (const Row& row : {Row{418, 2052}, Row{419, 1033}}) {
        ASSERT_TRUE(h.Click(row.radio));
        EXPECT_EQ(GetCurrentLanguageId(), row.language);
        EXPECT_EQ(LoadLanguageId(), row.language);
        // Page, frame and the two labels that share an id.
        EXPECT_EQ(Title(h, 417), std::wstring(GetLanguageText(texts::kSettingsLanguage)));
        EXPECT_EQ(Title(h, 434), std::wstring(GetLanguageText(texts::kCheckUpdates)));
        EXPECT_EQ(Title(h, 429), std::wstring(GetLanguageText(texts::kSettingsHideClose)));
        EXPECT_EQ(
            std::wstring(
                KeyboardDlgTestAccess::Page<::SettingsPage>(h.Dlg()).AutorunLabel()->GetTitle()),
            std::wstring(GetLanguageText(texts::kSettingsAutorun)));
        EXPECT_EQ(
            std::wstring(
                KeyboardDlgTestAccess::Page<::SettingsPage>(h.Dlg()).MinimizeLabel()->GetTitle()),
            std::wstring(GetLanguageText(texts::kSettingsStartMinimised)));
        EXPECT_EQ(Title(h, 433),
                  std::wstring(GetLanguageText(texts::kInstalledVersionLabel)) + L": 1.0.0.1");
        EXPECT_EQ(Title(h, 435),
                  std::wstring(GetLanguageText(texts::caption::kSettingsPageCaption, L"CAPTION")));
        EXPECT_EQ(std::wstring(h.Dlg().Ctl(ids::main::kSettingsButton)->GetTooltip()),
                  std::wstring(GetLanguageText(texts::kSettingsButtonTooltip)));
    }
    EXPECT_NE(std::wstring(GetLanguageText(texts::kSettingsLanguage)), L"");
}

TEST_F(SettingsPage, EveryVersionPressQueuesACheckAndReturnGoesBack)
{
    MainWindowHarness h;
    Open(h);
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
    ASSERT_TRUE(h.Click(ids::settings::kCheckVersionButton));
    ASSERT_TRUE(h.Click(ids::settings::kCheckVersionButton));
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(h.Dlg()).Snapshot(),
              (std::vector<int>{TASK_CHECK_VERSION, TASK_CHECK_VERSION}));
    KeyboardDlgTestAccess::Queue(h.Dlg()).Clear();
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
    // Without a keyboard the return button brings the home page back.
    ASSERT_TRUE(h.Click(ids::settings::kReturnButton));
    EXPECT_FALSE(Visible(h, 79));
    EXPECT_TRUE(Visible(h, 39));
    EXPECT_TRUE(Visible(h, 42));
    EXPECT_FALSE(Visible(h, 46));
    EXPECT_FALSE(Visible(h, 47));
    EXPECT_TRUE(Visible(h, 69));
}

// Over the settings page the window keeps its close and minimise buttons
// (the page's own return button replaces only the frame's page buttons), and
// the pointer reaches them.
TEST_F(SettingsPage, TheWindowButtonsStayAndWork)
{
    MainWindowHarness h;
    Open(h);
    EXPECT_TRUE(Visible(h, 39));
    EXPECT_TRUE(Visible(h, 40));
    for (UINT id : {42u, 43u, 45u}) EXPECT_FALSE(Visible(h, id)) << id;
    // The pointer over each finds the button, not the page that covers the
    // client area.
    for (UINT id : {39u, 40u}) {
        const CRect rect = h.Dlg().Ctl(id)->GetRect();
        const CPoint at = rect.CenterPoint();
        SendMessageW(h.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        h.Pump(20);
        EXPECT_EQ(h.Dlg().GetPaintManager()->GetHoverControl(), h.Dlg().Ctl(id)) << id;
    }
}

// Texts whose words are the same in every language (the wordmark, the
// languages' own names) are drawn in the language's face after a change of
// language, as every other text is: what the screen shows of each is what a
// fresh drawing of the control gives, the wordmark in Chinese is not the
// English one, and back in English it is the English one again. Real clicks.
TEST_F(SettingsPage, TextsThatStayInEveryLanguageAreDrawnInTheLanguagesFace)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(ids::main::kBackgroundGif)))
        gif->SetRunState(0, 0);
    auto click = [&](UINT id) {
        WEXA::MControl* control = h.Dlg().Ctl(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(h.ClickAt(control->GetRect().CenterPoint())) << id;
        ASSERT_TRUE(h.HandlePosted());
        h.Pump(100);
        h.PaintNow();
    };
    auto shown = [&](UINT id) {
        RECT rect = h.Dlg().Ctl(id)->GetRect();
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return testutil::CaptureScreen(rect);
    };
    auto differing = [](const testutil::PixelBuffer& a, const testutil::PixelBuffer& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) count += (a.pixels[i] != b.pixels[i]);
        return count;
    };
    ASSERT_NO_FATAL_FAILURE(click(ids::main::kSettingsButton));
    const testutil::PixelBuffer english = shown(ids::main::kProductNameLabel);
    const UINT staying[] = {ids::main::kProductNameLabel, ids::settings::kLanguageChineseRadio,
                            ids::settings::kLanguageTraditionalRadio,
                            ids::settings::kLanguageEnglishRadio};
    struct Row
    {
        UINT radio;
        int language;
    };
    for (const Row& row : {Row{ids::settings::kLanguageChineseRadio, 2052},
                           Row{ids::settings::kLanguageTraditionalRadio, 1028},
                           Row{ids::settings::kLanguageEnglishRadio, 1033}}) {
        SCOPED_TRACE(row.language);
        ASSERT_NO_FATAL_FAILURE(click(row.radio));
        ASSERT_EQ(GetCurrentLanguageId(), row.language);
        for (UINT id : staying) {
            const testutil::PixelBuffer before = shown(id);
            h.Dlg().Ctl(id)->UpdateControl(1, 0);
            h.PaintNow();
            EXPECT_EQ(differing(before, shown(id)), 0)
                << "control " << id << " is not shown as it draws now";
        }
        const int fromEnglish = differing(english, shown(ids::main::kProductNameLabel));
        if (row.language == 1033) {
            EXPECT_EQ(fromEnglish, 0) << "the wordmark is not drawn in the English face";
        } else {
            EXPECT_GT(fromEnglish, 0) << "the wordmark is drawn in the English face";
        }
    }
}

TEST_F(SettingsPage, LooksRightInEachLanguage)
{
    for (int language : {2052, 1033, 1028}) {
        SCOPED_TRACE(language);
        SetCurrentLanguageId(language);
        MainWindowHarness h;
        ASSERT_TRUE(h.Start(SW_SHOW));
        ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
        HWND window = h.Window();
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        RECT placed;
        GetWindowRect(window, &placed);
        SetCursorPos(placed.right + 50, placed.bottom + 50);
        if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(ids::main::kBackgroundGif)))
            gif->SetRunState(0, 0);
        h.Dlg().OnSettingsButton();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        h.Pump(150);
        std::string name = "settings_" + std::to_string(language) + ".png";
        EXPECT_TRUE(testutil::WindowMatchesReference(
            window, h.Dlg().GetPaintManager(),
            testutil::TestSourceFile(TEST_SOURCE_DIR, name.c_str())));
    }
}

}  // namespace
