// The matrix-screen page as the user drives it, against the simulated keyboard
// with the matrix screen: the default modes of a new profile, the stream flag
// of the preset mode, the preset list, the painted picture, and the limits the
// keyboard reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

#include "CCheckButton.h"
#include "KeyboardDlgTestAccess.h"
#include "CSwitchButton.h"
#include "CirclePalette.h"
#include "EffectFixture.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "MatrixScreen.h"
#include "WindowTestHelpers.h"
#include "pages/ids/MatrixIds.h"

namespace effecttest {
namespace {

const int kMatrixTab = 2;  // main-tab position of the matrix-screen page

class MatrixPageTest : public PageTest
{
protected:
    MatrixPageTest() : PageTest("Kestrova-K80-Matrix") {}

    WEXA::MatrixScreen* Screen() { return Dlg().CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen); }
    WEXA::MComboBox* Modes() { return Dlg().CtlAs<WEXA::MComboBox>(ids::matrix::kModeCombo); }
    WEXA::MComboBox* Presets() { return Dlg().CtlAs<WEXA::MComboBox>(ids::matrix::kPresetCombo); }
    bool Shown(UINT id) { return Dlg().Ctl(id) && Dlg().Ctl(id)->IsVisible(); }
    // The worker stands still, so that the queued tasks can be read.
    std::vector<int> QueuedDuring(std::function<void()> action)
    {
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
        h.WaitForWorkerSteps(1);  // a step begun before the pause ends
        KeyboardDlgTestAccess::Queue(Dlg()).Clear();
        action();
        std::vector<int> queued = KeyboardDlgTestAccess::Queue(Dlg()).Clear();
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        return queued;
    }
    void SelectMode(int mode)
    {
        ASSERT_GE(Modes()->FindData(mode), 0) << "mode " << mode;
        Modes()->SelectData(mode);
        h.SendControlEvent(ids::matrix::kModeCombo, 2);
    }
    void Reload()
    {
        CAutoLock hold(Dlg().DeviceStateLock());
        Dlg().LoadMatrixModes();
    }
};

TEST_F(MatrixPageTest, NewProfileGetsTheEightDefaultModes)
{
    OpenTab(kMatrixTab);
    Reload();
    std::vector<LightData*> rows;
    Db().GetLights(Profile(), 16, rows);
    const int modes[] = {0, 1, 2, 3, 4, 5, 6, 128};
    const int caps[] = {0x13, 0x33, 0x33, 0x33, 0x33, 0x131, 0x131, 0x433};
    ASSERT_EQ(8u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(modes[i], rows[i]->mode);
        EXPECT_EQ(std::to_wstring(900 + i), std::wstring(rows[i]->name));
        EXPECT_EQ(caps[i], rows[i]->config_func);
        EXPECT_EQ(80, rows[i]->brightness);
        EXPECT_EQ(3, rows[i]->speed);
        EXPECT_EQ(1, rows[i]->colorful);
        EXPECT_EQ(0x0000FF, rows[i]->color_value);
        EXPECT_EQ(modes[i] == 1 ? 1 : 0, rows[i]->status);
    }
    FreeRecordList(rows);
    EXPECT_EQ(8, Modes()->GetCount());
    EXPECT_EQ(1, Modes()->GetCurData());
    EXPECT_EQ(L"Breathing", std::wstring(Modes()->GetItemText(1)));
    EXPECT_EQ(1, KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Mode());
    EXPECT_EQ(80, Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider)->GetProgress());
    EXPECT_EQ(sim::kBrightnessLimit,
              Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider)->GetMaxProgress());
    EXPECT_EQ(3, Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kSpeedSlider)->GetProgress());
    EXPECT_EQ(1, Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck());
    EXPECT_FLOAT_EQ(0.8f, Screen()->GetBrightness());
    EXPECT_EQ(0, int(KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Streaming()));
}

// The default modes are stored as one change: a store that fails part way
// leaves none, and the next load of the page stores all eight (a part of
// them stayed the profile's modes for good).
TEST_F(MatrixPageTest, DefaultModesAreStoredWholeOrNotAtAll)
{
    OpenTab(kMatrixTab);
    auto storedModes = [&] {
        std::vector<LightData*> rows;
        Db().GetLights(Profile(), 16, rows);
        const size_t count = rows.size();
        FreeRecordList(rows);
        return count;
    };
    {
        CAutoLock hold(Db().m_lock);
        ASSERT_EQ(Db().m_db.Exec("DELETE FROM t_light_data WHERE type = 16"), 0);
        // The fifth mode's row is refused.
        ASSERT_EQ(Db().m_db.Exec("CREATE TEMP TRIGGER refuse_matrix_mode BEFORE INSERT ON "
                                 "t_light_data WHEN NEW.type = 16 AND NEW.mode = 4 BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END;"),
                  0);
    }
    Reload();
    EXPECT_EQ(storedModes(), 0u) << "a part of the default modes was stored";
    ASSERT_EQ(Db().m_db.Exec("DROP TRIGGER refuse_matrix_mode"), 0);
    Reload();
    EXPECT_EQ(storedModes(), 8u);
    EXPECT_EQ(8, Modes()->GetCount());
}

TEST_F(MatrixPageTest, OnlyThePresetModeStreams)
{
    OpenTab(kMatrixTab);
    Reload();
    const struct
    {
        int mode;
        int streaming;
        int preset;  // the preview's mode
        std::vector<int> tasks;
    } cases[] = {
        {128, 1, 4, {}},
        {2, 0, 6, {TASK_WRITE_MATRIX_MODE}},  // the preview's rainbow
        {128, 1, 4, {}},
        {5, 0, 1, {TASK_WRITE_MATRIX_MODE, TASK_READ_MATRIX_COLORS}},
        {0, 0, 0, {TASK_WRITE_MATRIX_MODE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const std::vector<int> queued = QueuedDuring([&] { SelectMode(c.mode); });
        EXPECT_EQ(c.streaming, int(KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Streaming()));
        EXPECT_EQ(c.preset, Screen()->GetPresetMode());
        EXPECT_EQ(c.tasks, queued);
        EXPECT_EQ(c.mode, Db().GetActiveLightMode(Profile(), 16));
        EXPECT_EQ(1, Dlg().CtlAs<WEXA::CSwitchButton>(ids::matrix::kEnableSwitch)->GetCheck());
    }
    // The preset mode's frames reach the keyboard; the others' do not.
    SelectMode(128);
    int before = MatrixFrames();
    ASSERT_TRUE(h.PumpUntil([&] { return MatrixFrames() >= before + 3; }, 3000));
    SelectMode(3);
    // The step that read the mode before the change ends (with its frame);
    // then three whole steps in the new mode send nothing.
    ASSERT_TRUE(h.WaitForWorkerSteps(1));
    before = MatrixFrames();
    ASSERT_TRUE(h.WaitForWorkerSteps(3));
    EXPECT_EQ(before, MatrixFrames());
}

TEST_F(MatrixPageTest, MusicPresetsSwapSpeedForAmplitude)
{
    OpenTab(kMatrixTab);
    Reload();
    SelectMode(128);
    Db().SetConfigValue(Profile(), L"matrixlight_amplitude", L"35");
    const struct
    {
        int preset;
        bool amplitude;
    } cases[] = {{22, true}, {4, false}, {27, true}, {21, false}, {24, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset);
        Presets()->SelectData(c.preset);
        EXPECT_EQ(1, h.SendControlEvent(ids::matrix::kPresetCombo, 2));
        EXPECT_EQ(c.preset, Screen()->GetPresetMode());
        CString stored;
        Db().GetConfigValue(Profile(), L"matrixlight_preset_mode", stored);
        EXPECT_EQ(std::to_wstring(c.preset), std::wstring(stored));
        EXPECT_EQ(c.amplitude, Shown(ids::matrix::kAmplitudeLabel));
        EXPECT_EQ(c.amplitude, Shown(ids::matrix::kAmplitudeSlider));
        EXPECT_EQ(!c.amplitude, Shown(ids::matrix::kSpeedLabel));
        EXPECT_EQ(!c.amplitude, Shown(ids::matrix::kSpeedSlider));
        if (c.amplitude) {
            EXPECT_EQ(35, Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kAmplitudeSlider)->GetProgress());
        }
    }
    Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kAmplitudeSlider)->SetProgress(70);
    h.SendControlEvent(ids::matrix::kAmplitudeSlider, 2);
    EXPECT_FLOAT_EQ(70.0f, Screen()->GetAudioAmplitude());
    CString amplitude;
    Db().GetConfigValue(Profile(), L"matrixlight_amplitude", amplitude);
    EXPECT_EQ(L"70", std::wstring(amplitude));
}

TEST_F(MatrixPageTest, DefaultPresetOneIsTheListsFirstItemNotThePaintMode)
{
    OpenTab(kMatrixTab);
    Reload();
    SelectMode(128);
    Presets()->SelectData(13);
    Db().SetConfigValue(Profile(), L"matrixlight_preset_mode", L"1");
    Reload();
    EXPECT_EQ(128, KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Mode());
    EXPECT_EQ(0, Presets()->GetCurSel());
    EXPECT_EQ(4, Screen()->GetPresetMode());
    EXPECT_EQ(1, int(KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Streaming()));
}

TEST_F(MatrixPageTest, PaintedPictureIsWrittenOncePerRelease)
{
    OpenTab(kMatrixTab);
    Reload();
    SelectMode(5);
    ASSERT_TRUE(WaitForTaskCount(TASK_READ_MATRIX_COLORS, 1));
    ASSERT_TRUE(h.HandlePosted());  // what the read posted for the page
    // The picture takes the colour it is painted with, never a rainbow: the
    // colour card shows at once and no rainbow check stands beside it. A real
    // click picks yellow, then the preview is painted with it.
    EXPECT_FALSE(Shown(ids::matrix::kColourfulCheck)) << "a rainbow choice for a painted picture";
    ASSERT_TRUE(Shown(ids::matrix::kPalette)) << "no colour to paint with";
    ASSERT_TRUE(Shown(ids::matrix::kDefaultColour3));
    ASSERT_TRUE(h.ClickAt(Dlg().Ctl(ids::matrix::kDefaultColour3)->GetRect().CenterPoint()));
    EXPECT_EQ(COLORREF(0x00FFFF), Screen()->GetSingleColor());
    std::vector<int> queued = QueuedDuring([&] {
        ASSERT_TRUE(h.Click(ids::matrix::kScreen));
        ASSERT_TRUE(h.Click(ids::matrix::kScreen));
    });
    EXPECT_EQ((std::vector<int>{TASK_WRITE_MATRIX_COLORS, TASK_WRITE_MATRIX_COLORS}), queued);
    // A click toggles its cell: a third one leaves it painted, and the painted
    // cells reach the keyboard's picture (0x3B writes, read by 0x3A).
    const size_t written = TaskCount(TASK_WRITE_MATRIX_COLORS);
    ASSERT_TRUE(h.Click(ids::matrix::kScreen));
    ASSERT_TRUE(WaitForTaskCount(TASK_WRITE_MATRIX_COLORS, written + 1));
    std::vector<uint8_t> picture;
    WithWorkerPaused([&] { picture = keyboard->Block(0x3A); });
    ASSERT_GE(picture.size(), 147u);
    int painted = 0;
    for (const WEXA::MATRIXITEM_INFO* cell : Screen()->GetKeyItems()) {
        EXPECT_EQ(GetRValue(cell->color), picture[size_t(3 * cell->id)]) << "cell " << cell->id;
        EXPECT_EQ(GetGValue(cell->color), picture[size_t(3 * cell->id + 1)]);
        EXPECT_EQ(GetBValue(cell->color), picture[size_t(3 * cell->id + 2)]);
        if (cell->color) ++painted;
    }
    EXPECT_GT(painted, 0);
    // The screen shows the painted pad in yellow.
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    const COLORREF pad =
        testutil::CaptureClient(h.Window())
            .ColorAt(Screen()->GetRect().CenterPoint().x, Screen()->GetRect().CenterPoint().y);
    EXPECT_GT(GetRValue(pad), 150) << std::hex << pad;
    EXPECT_GT(GetGValue(pad), 150) << std::hex << pad;
    EXPECT_LT(GetBValue(pad), 60) << std::hex << pad;
    SelectMode(2);
    queued = QueuedDuring([&] { ASSERT_TRUE(h.Click(ids::matrix::kScreen)); });
    EXPECT_TRUE(queued.empty());
}

// What the preview's pads show on the screen for the keyboard's breathing: the
// new profile's rainbow at its brightness of 80 %, in several hues and never
// brighter than 80 % of full; once the rainbow is unticked, the stored red, again at
// most 80 % of full. (The preset animation's own breathing, lavender at full
// brightness whatever the settings, is not what the keyboard runs.)
TEST_F(MatrixPageTest, BreathingPreviewShowsTheChosenColourAndBrightness)
{
    OpenTab(kMatrixTab);
    Reload();
    ASSERT_EQ(1, KeyboardDlgTestAccess::Page<::MatrixPage>(Dlg()).Mode());
    ASSERT_EQ(1, Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck());
    auto pads = [&] {
        HWND window = h.Window();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        const testutil::PixelBuffer picture = testutil::CaptureClient(window);
        const CRect control = Screen()->GetRect();
        std::vector<COLORREF> colours;
        for (const WEXA::MATRIXITEM_INFO* cell : Screen()->GetKeyItems()) {
            const CRect r(cell->rect);
            colours.push_back(picture.ColorAt(control.left + (r.left + r.right) / 2,
                                              control.top + (r.top + r.bottom) / 2));
        }
        return colours;
    };
    auto brightest = [](const std::vector<COLORREF>& colours) {
        int most = 0;
        for (COLORREF c : colours)
            most = std::max({most, int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))});
        return most;
    };
    const int limit = 255 * 80 / 100 + 3;
    int most = 0, hues = 0, lavender = 0;
    for (int i = 0; i < 25; ++i) {
        const std::vector<COLORREF> colours = pads();
        ASSERT_EQ(49u, colours.size());
        most = std::max(most, brightest(colours));
        int seen[3] = {};
        for (COLORREF c : colours) {
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (std::max({r, g, b}) < 60) continue;
            ++seen[r >= g && r >= b ? 0 : g >= b ? 1 : 2];
            if (b >= 250 && r == g && r < 250) ++lavender;
        }
        hues = std::max(hues, int(seen[0] > 0) + int(seen[1] > 0) + int(seen[2] > 0));
        h.Pump(100);
    }
    EXPECT_EQ(0, lavender) << "the pads breathe in lavender, not in the rainbow";
    EXPECT_EQ(3, hues) << "the rainbow's hues do not show";
    EXPECT_LE(most, limit) << "the brightness of 80 % does not show";
    EXPECT_GT(most, 120) << "the pads never light";

    // No single colour is offered beside the ticked rainbow.
    EXPECT_FALSE(Shown(ids::matrix::kStoredColourButton));
    EXPECT_FALSE(Shown(ids::matrix::kPalette));
    EXPECT_FALSE(Shown(ids::matrix::kDefaultColourFirst));
    ASSERT_TRUE(h.Click(ids::matrix::kColourfulCheck));  // the rainbow off: the mode's red
    EXPECT_EQ(0, Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck());
    EXPECT_TRUE(Shown(ids::matrix::kStoredColourButton));
    EXPECT_TRUE(Shown(ids::matrix::kPalette));
    // The next steps draw the red: once the pads show it lit, every sample is red.
    auto redLit = [&] {
        const std::vector<COLORREF> colours = pads();
        for (COLORREF c : colours)
            if (GetGValue(c) > 12 || GetBValue(c) > 12) return false;
        return brightest(colours) >= 60;
    };
    ASSERT_TRUE(h.PumpUntil(redLit, 10000)) << "the pads never show the red";
    most = 0;
    int notRed = 0;
    for (int i = 0; i < 25; ++i) {
        const std::vector<COLORREF> colours = pads();
        most = std::max(most, brightest(colours));
        for (COLORREF c : colours)
            if (GetGValue(c) > 12 || GetBValue(c) > 12) ++notRed;
        h.Pump(100);
    }
    EXPECT_EQ(0, notRed) << "the pads are not red";
    EXPECT_LE(most, limit) << "red breathes at full brightness";
    EXPECT_GT(most, 120) << "red never lights";
}

// The keyboard's own modes are shown in the preview too, never as a dark
// screen: breathing red at half brightness breathes in red, steady red lights
// every cell red, and a colour picked afterwards is followed.
TEST_F(MatrixPageTest, OwnModesLightThePreview)
{
    OpenTab(kMatrixTab);
    Reload();
    auto cells = [&] {
        std::vector<COLORREF> colours;
        for (const WEXA::MATRIXITEM_INFO* cell : Screen()->GetKeyItems())
            colours.push_back(cell->color);
        return colours;
    };
    auto allRed = [&] {
        const std::vector<COLORREF> c = cells();
        if (c.size() != 49u) return false;
        for (COLORREF colour : c)
            if (colour != c[0] || GetRValue(colour) < 40 || GetGValue(colour) || GetBValue(colour))
                return false;
        return true;
    };
    // The scan sweeps a red column across: red cells at several levels.
    auto redScan = [&] {
        const std::vector<COLORREF> c = cells();
        if (c.size() != 49u) return false;
        int lit = 0;
        for (COLORREF colour : c) {
            if (GetGValue(colour) || GetBValue(colour)) return false;
            if (GetRValue(colour) >= 40) ++lit;
        }
        return lit >= 7 && lit < 49;
    };
    auto* brightness = Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider);
    for (int mode : {1, 0, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // The cells go dark first: the red the mode before left in them would
        // meet the wait below before this mode drew anything.
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 7; ++y) Screen()->SetPixelColor(x, y, 0);
        ASSERT_FALSE(allRed());
        SelectMode(mode);
        if (Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck()) {
            ASSERT_TRUE(h.Click(ids::matrix::kColourfulCheck));
        }
        ASSERT_TRUE(h.Click(ids::matrix::kDefaultColourFirst));  // red
        brightness->SetProgress(brightness->GetMaxProgress() / 2);
        h.SendControlEvent(ids::matrix::kBrightnessSlider, 2);
        EXPECT_TRUE(h.PumpUntil(
            mode == 4 ? std::function<bool()>(redScan) : std::function<bool()>(allRed), 3000))
            << std::hex << cells()[0] << " preview mode " << Screen()->GetPresetMode();
    }
    // A colour picked in a steady mode reaches the cells.
    ASSERT_TRUE(h.Click(ids::matrix::kDefaultColour4));  // green
    EXPECT_TRUE(h.PumpUntil(
        [&] {
            const std::vector<COLORREF> c = cells();
            return !c.empty() && GetGValue(c[0]) > 40 && GetRValue(c[0]) == 0;
        },
        1000));
    // The rainbow modes light the cells in more than one colour.
    SelectMode(2);
    EXPECT_TRUE(h.PumpUntil(
        [&] {
            const std::vector<COLORREF> c = cells();
            return !c.empty() && std::count(c.begin(), c.end(), c[0]) < 49;
        },
        3000));
}

// A profile loaded while another page is current: clicking the page's entry
// shows the stored mode (brightness, rainbow off, red), and the preview runs
// it in red, not in the preview's own defaults.
TEST_F(MatrixPageTest, PageOpenedAfterTheProfileLoadShowsTheStoredMode)
{
    OpenTab(kMatrixTab);
    Reload();
    OpenTab(1);  // lighting
    LightData row;
    ASSERT_TRUE(Db().GetLight(Profile(), 16, 1, row));
    row.colorful = 0;
    row.brightness = 40;
    row.color_value = 0x0000FF;
    ASSERT_TRUE(Db().UpdateLight(Profile(), 16, 1, row));
    Reload();  // the page is not current: its controls keep what they showed
    Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->SetCheck(1);

    WEXA::MTabCtrl* tab = Dlg().MainTab();
    const WEXA::TabItemInfo* item = tab->GetItemInfo(kMatrixTab);
    ASSERT_NE(item, nullptr);
    ClickAt((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2);
    h.PumpUntil([&] { return Dlg().Host().CurrentPage() == 3; });
    ASSERT_EQ(3, Dlg().Host().CurrentPage());
    EXPECT_EQ(0, Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck());
    EXPECT_EQ(40, Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider)->GetProgress());
    // Breathing in one colour: every cell red at the breath's level.
    EXPECT_TRUE(h.PumpUntil(
        [&] {
            const auto& cells = Screen()->GetKeyItems();
            if (cells.size() != 49u) return false;
            for (const WEXA::MATRIXITEM_INFO* cell : cells)
                if (GetGValue(cell->color) || GetBValue(cell->color) || !GetRValue(cell->color))
                    return false;
            return true;
        },
        3000))
        << std::hex << Screen()->GetKeyItems()[0]->color;
}

// The mode list opened and wheeled down shows its last mode ("Animations")
// whole at its bottom.
TEST_F(MatrixPageTest, ModeListScrollsToItsLastEntry)
{
    OpenTab(kMatrixTab);
    Reload();
    ASSERT_TRUE(h.Click(ids::matrix::kModeCombo));
    WEXA::CComboBoxWnd* popup = Modes()->GetDropDown();
    ASSERT_NE(popup, nullptr);
    WEXA::CComboBoxList* list = popup->GetList();
    ASSERT_NE(list, nullptr);
    const int n = list->GetItemCount();
    ASSERT_EQ(n, 8);
    HWND wnd = popup->GetSafeHwnd();
    RECT placed;
    GetWindowRect(wnd, &placed);
    for (int i = 0; i < 10; ++i) {
        SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                     MAKELPARAM(placed.left + 40, placed.top + 40));
        h.Pump(10);
    }
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    h.Pump(50);
    const CRect area = list->GetRect();
    const CRect last = list->GetItemRect(n - 1);
    EXPECT_EQ(last.bottom, area.bottom)
        << last.top << "-" << last.bottom << " in " << area.top << "-" << area.bottom;
    RECT client;
    GetClientRect(wnd, &client);
    EXPECT_LE(area.bottom, client.bottom);
    EXPECT_TRUE(IsWindowVisible(wnd));
}

TEST_F(MatrixPageTest, BrightnessAndSpeedFollowTheMode)
{
    OpenTab(kMatrixTab);
    Reload();
    auto* brightness = Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider);
    SelectMode(2);
    brightness->SetProgress(40);
    std::vector<int> queued =
        QueuedDuring([&] { h.SendControlEvent(ids::matrix::kBrightnessSlider, 2); });
    EXPECT_EQ(std::vector<int>{TASK_WRITE_MATRIX_MODE}, queued);
    LightData row;
    ASSERT_TRUE(Db().GetLight(Profile(), 16, 2, row));
    EXPECT_EQ(40, row.brightness);
    SelectMode(128);
    brightness->SetProgress(25);
    queued = QueuedDuring([&] { h.SendControlEvent(ids::matrix::kBrightnessSlider, 2); });
    EXPECT_TRUE(queued.empty());
    EXPECT_FLOAT_EQ(0.25f, Screen()->GetBrightness());
}

TEST_F(MatrixPageTest, KeyboardWithoutLimitsKeepsTheSliders)
{
    OpenTab(kMatrixTab);
    Reload();
    auto* brightness = Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kBrightnessSlider);
    auto* speed = Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kSpeedSlider);
    const int brightnessMax = brightness->GetMaxProgress();
    const int speedMax = speed->GetMaxProgress();
    ASSERT_GT(brightnessMax, 0);
    {
        CAutoLock hold(Dlg().DeviceStateLock());
        KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.matrixBrightnessLimit = 0;
        KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.matrixSpeedLimit = 0;
    }
    Reload();
    EXPECT_EQ(brightnessMax, brightness->GetMaxProgress());
    EXPECT_EQ(speedMax, speed->GetMaxProgress());
    SelectMode(128);
    brightness->SetProgress(50);
    h.SendControlEvent(ids::matrix::kBrightnessSlider, 2);
    const float shown = Screen()->GetBrightness();
    EXPECT_TRUE(std::isfinite(shown));
    EXPECT_FLOAT_EQ(50.0f / float(brightnessMax), shown);
}

TEST_F(MatrixPageTest, ColourFieldsClampAndColourPicksAreNeverLostBehindOtherTasks)
{
    OpenTab(kMatrixTab);
    Reload();
    SelectMode(3);
    auto* red = Dlg().CtlAs<WEXA::MEdit>(ids::matrix::kRedField);
    const struct
    {
        const wchar_t* typed;
        const wchar_t* shown;
    } cases[] = {{L"300", L"255"}, {L"-4", L"0"}, {L"17", L"17"}};
    for (const auto& c : cases) {
        red->SetEditText(c.typed);
        h.SendControlEvent(ids::matrix::kRedField, 26);
        EXPECT_EQ(c.shown, std::wstring(red->GetEditText()));
    }
    LightData row;
    ASSERT_TRUE(Db().GetLight(Profile(), 16, 3, row));
    EXPECT_EQ(17, GetRValue(row.color_value));
    EXPECT_EQ(0, Dlg().CtlAs<WEXA::CCheckButton>(ids::matrix::kColourfulCheck)->GetCheck());
    // A colour button with another task queued still sends the colour; quick
    // repeats while its write waits add no second one.
    std::vector<int> queued = QueuedDuring([&] {
        Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
        ASSERT_TRUE(h.Click(ids::matrix::kDefaultColour3));
        ASSERT_TRUE(h.Click(ids::matrix::kDefaultColour2));
    });
    EXPECT_EQ((std::vector<int>{TASK_WRITE_PERFORMANCE, TASK_WRITE_MATRIX_MODE}), queued);
    queued = QueuedDuring([&] { ASSERT_TRUE(h.Click(ids::matrix::kDefaultColour4)); });
    EXPECT_EQ(std::vector<int>{TASK_WRITE_MATRIX_MODE}, queued);
    ASSERT_TRUE(Db().GetLight(Profile(), 16, 3, row));
    EXPECT_EQ(0x00FF00, row.color_value);

    // What the keyboard ends with: the colour picked behind the other task
    // (another setting, or a user light mode of the lighting page).
    const struct
    {
        int task;
        UINT button;
        int colour;
        uint8_t r, g, b;
    } behind[] = {
        {TASK_WRITE_PERFORMANCE, 312, 0x0080FF, 0xFF, 0x80, 0x00},
        {TASK_WRITE_USER_LIGHT_MODE, 314, 0x00FF00, 0x00, 0xFF, 0x00},
    };
    for (const auto& c : behind) {
        SCOPED_TRACE(c.task);
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
        h.WaitForWorkerSteps(1);  // a step begun before the pause ends
        KeyboardDlgTestAccess::Queue(Dlg()).Clear();
        Dlg().AppendTask(c.task);
        ASSERT_TRUE(h.Click(c.button));
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
        ASSERT_TRUE(h.Settle());  // the task taken is done too
        ASSERT_TRUE(Db().GetLight(Profile(), 16, 3, row));
        EXPECT_EQ(c.colour, row.color_value);
        if (KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.generation >= 2) {
            // The matrix zone's R, G, B in the settings block.
            const sim::Bytes& block = keyboard->Block(0x14);
            EXPECT_EQ(c.r, block[35]);
            EXPECT_EQ(c.g, block[36]);
            EXPECT_EQ(c.b, block[37]);
        }
    }
}

TEST_F(MatrixPageTest, Screenshot)
{
    OpenTab(kMatrixTab);
    Reload();
    h.Pump(50);
    ExpectScreen("matrix_page.png");
}

// The wheel's marker stands on the colour the fields show (as drawn): on
// arrival, and after a default colour is clicked.
TEST_F(MatrixPageTest, WheelMarkerFollowsTheFieldsColour)
{
    OpenTab(kMatrixTab);
    Reload();
    h.PaintNow();  // the wheel is drawn, its colours known
    auto* wheel = Dlg().CtlAs<WEXA::CirclePalette>(ids::matrix::kPalette);
    // The fields as drawn, and what they hold.
    auto fields = [&] {
        h.PaintNow();
        std::wstring text;
        for (UINT id : {308u, 309u, 310u}) {
            auto* field = Dlg().CtlAs<WEXA::MEdit>(id);
            EXPECT_EQ(std::wstring(field->GetEditText()), std::wstring(field->GetShownText()))
                << "field " << id << " shows another number than it holds";
            text += std::wstring(field->GetShownText()) + L" ";
        }
        return text;
    };
    auto markerNear = [&](COLORREF expected) {
        const CRect rect = wheel->GetRect();
        const CPoint at = wheel->GetThumbRect().CenterPoint();
        const COLORREF got = wheel->GetTableColor(at.x - rect.left, at.y - rect.top);
        return std::abs(GetRValue(got) - GetRValue(expected)) <= 60 &&
               std::abs(GetGValue(got) - GetGValue(expected)) <= 60 &&
               std::abs(GetBValue(got) - GetBValue(expected)) <= 60;
    };
    ASSERT_TRUE(h.Click(ids::matrix::kColourfulCheck));  // the rainbow off: the colour card shows
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(L"255 0 0 ", fields());
    EXPECT_TRUE(markerNear(0x0000FF)) << "the marker is not on the fields' red";
    // 0x00FF00, green: clicked.
    ASSERT_TRUE(h.ClickAt(Dlg().Ctl(ids::matrix::kDefaultColour4)->GetRect().CenterPoint()));
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(L"0 255 0 ", fields());
    EXPECT_EQ(COLORREF(0x00FF00), wheel->GetSelectColor());
    EXPECT_TRUE(markerNear(0x00FF00)) << "the marker did not follow the green swatch";
}

}  // namespace
}  // namespace effecttest
