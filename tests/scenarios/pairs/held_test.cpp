// The profile file held by another program while the owner changes a page's
// setting, then let go; each by real clicks at the controls' places and, for
// the reported sequence, real device changes:
// - a change the file refuses reaches no keyboard (no settings write) and the
//   control shows the stored value again; the owner is told why;
// - once the file is let go it is taken up again: the owner's next change
//   reads what the file holds (the profiles and the pages), says so once
//   (the "free again" notice) and asks for the change again; the change after
//   it is stored and sent, told nothing.
// The hold is exclusive, so the window cannot even read the file meanwhile:
// a value it cannot read never turns into a 0 sent to the keyboard.
// And a keyboard left out of step with its file (a write it refused, or took
// without confirming it): its next load writes its file to it, even after
// another keyboard's load in between, and reads nothing of it back.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CSwitchButton.h"
#include "HangWatchdog.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyboardRules.h"
#include "LCDPalette.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MatrixScreen.h"
#include "NimbrelEffect.h"
#include "OtherProgram.h"
#include "ProfileList.h"
#include "RealInput.h"
#include "TabCtrlEx.h"
#include "TwoKeyboards.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/EffectsPage.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/LcdIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MacroIds.h"
#include "pages/ids/MatrixIds.h"
#include "pages/ids/SettingsIds.h"
#include "pages/ids/MusicIds.h"
#include "pages/ids/PerformanceIds.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace pairs {

namespace held {

const int kHeldText = 961, kFreeAgainText = 966, kHeldAtLoadText = 967;

// The text of `id` in the language file of `language` beside the program.
std::wstring TextOf(int language, int id)
{
    wchar_t key[16], text[512];
    swprintf(key, 16, L"%d", id);
    swprintf(text, 512, L"%d", language);
    const std::wstring file = GetExeFolder() + L"language\\" + text + L".lan";
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512, file.c_str());
    return text;
}

size_t CountShown(const testutil::MainWindowHarness& h, int language, int id)
{
    const std::wstring text = TextOf(language, id);
    size_t n = 0;
    for (const std::wstring& message : h.MessageBoxes()) n += message == text;
    return n;
}

std::wstring FileOf(const sim::SimModel& model)
{
    const std::wstring name(model.name, model.name + strlen(model.name));
    return static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
}

const char* const kConfigRows =
    "SELECT profile || ' ' || key || '=' || value FROM t_config_data ORDER BY config_id";
const char* const kLightRows =
    "SELECT profile || ' ' || type || '/' || mode || ': ' || brightness || ' ' || speed || ' ' || "
    "direction || ' ' || colorful || ' ' || color_value || ' ' || status FROM t_light_data ORDER "
    "BY light_id";

const char* const kMusicRows =
    "SELECT layer_id || ': ' || foremode || ' ' || fore_amplitude || ' ' || backmode || ' ' || "
    "backb_right || ' ' || light_right FROM t_musiclayer_data ORDER BY layer_id";
const char* const kMacroRows =
    "SELECT macro_id || ' ' || name || ': ' || delay_type || ' ' || delay_time FROM t_macro_data "
    "ORDER BY macro_id";

// The rows of the queries, one a line, as the file holds them (read with a
// reader of its own).
std::string Rows(const sim::SimModel& model, std::initializer_list<const char*> queries)
{
    return FileRows(FileOf(model), queries);
}

// The settings a page stores.
std::string Stored(const sim::SimModel& model)
{
    return Rows(model, {kConfigRows, kLightRows, kMusicRows, kMacroRows});
}

POINT MiddleOf(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Showing(KeyboardDlg& dlg, UINT id)
{
    WEXA::MControl* control = dlg.Ctl(id);
    return control && control->IsVisible() && control->IsParentVisible() && control->IsEnabled();
}

// What the control shows: a switch's or a check's state, a list's chosen
// value.
int ShownValue(KeyboardDlg& dlg, UINT id)
{
    if (auto* on = dynamic_cast<WEXA::CSwitchButton*>(dlg.Ctl(id))) return on->GetCheck();
    if (auto* check = dynamic_cast<WEXA::CCheckButton*>(dlg.Ctl(id))) return check->GetCheck();
    if (auto* radio = dynamic_cast<WEXA::CRadioButton*>(dlg.Ctl(id))) return radio->GetCheck();
    if (auto* list = dynamic_cast<WEXA::MComboBox*>(dlg.Ctl(id)))
        return list->GetCurSel() < 0 ? -1 : int(list->GetCurData());
    return -2;
}

// A real click on the control's middle.
::testing::AssertionResult ClickOn(TwoKeyboards& w, UINT id)
{
    if (!Showing(w.Dlg(), id))
        return ::testing::AssertionFailure() << "control " << id << " hidden";
    return w.ClickAt(MiddleOf(w.Dlg().Ctl(id)->GetRect()));
}

// A list opened by a real click and its first entry other than the one
// chosen clicked.
::testing::AssertionResult ChooseOtherEntry(TwoKeyboards& w, UINT id)
{
    auto* combo = w.Dlg().CtlAs<WEXA::MComboBox>(id);
    if (!combo || combo->GetCount() < 2) return ::testing::AssertionFailure() << "no list " << id;
    if (auto clicked = ClickOn(w, id); !clicked) return clicked;
    WEXA::CComboBoxWnd* popup = combo->GetDropDown();
    if (!w.h.PumpUntil([&] { return popup && IsWindowVisible(popup->GetSafeHwnd()); }))
        return ::testing::AssertionFailure() << "list " << id << " did not open";
    HWND list = popup->GetSafeHwnd();
    UpdateWindow(list);
    WEXA::CComboBoxList* rows = popup->GetList();
    const int first = rows->GetFirstVisible();
    const int index = combo->GetCurSel() == first ? first + 1 : first;
    POINT at = MiddleOf(rows->GetItemRect(index));
    ClientToScreen(list, &at);
    // Without bringing the main window to the front: the list closes when
    // it is no longer in front.
    SetCursorPos(at.x, at.y);
    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    w.h.Pump(30);
    if (!w.h.ClickHere() || !w.h.HandlePosted())
        return ::testing::AssertionFailure() << "the entry of list " << id << " was not taken";
    return ::testing::AssertionSuccess();
}

struct HeldCase
{
    const char* name;
    const char* model;
    int page;
    UINT control;  // clicked
    bool list;     // a list (an entry is chosen in it)
    UINT shows;    // what shows the stored value (0: the control itself)
    bool written;  // a stored change is a settings write (else it is streamed,
                   // or only stored)
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChangeWhileHeld : public ::testing::TestWithParam<HeldCase>
{};

TEST_P(ChangeWhileHeld, NothingIsSentTheControlShowsTheFileAndTheFileIsTakenUpOnceLetGo)
{
    const HeldCase& c = GetParam();
    testutil::HangWatchdog watchdog(c.name, 300000);
    const sim::SimModel& model = sim::Model(c.model);
    TwoKeyboards w({&model, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(c.page));
    const UINT probe = c.shows ? c.shows : c.control;
    auto change = [&] {
        EXPECT_TRUE(c.list ? ChooseOtherEntry(w, c.control) : ClickOn(w, c.control));
        // Clicks on a switch apart by more than a double click's time.
        w.h.Pump(GetDoubleClickTime() + 50);
        EXPECT_TRUE(w.Settle());
    };
    const std::string stored = Stored(model);
    const int shown = ShownValue(w.Dlg(), probe);
    ASSERT_GE(shown, 0);
    w.h.ClearMessageBoxes();
    size_t from = w.Received(0).size();

    testutil::OtherProgram other(FileOf(model).c_str(), true);
    ASSERT_TRUE(other.Held());
    change();
    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), from), std::vector<std::string>())
        << "a change the file refused was sent";
    EXPECT_EQ(ShownValue(w.Dlg(), probe), shown) << "the control shows what is not stored";
    EXPECT_EQ(CountShown(w.h, 1033, kHeldText), 1u) << "told why";
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    other.Release();
    EXPECT_EQ(Stored(model), stored);

    // Let go: the next change finds it, reads it again and says so once.
    w.h.ClearMessageBoxes();
    from = w.Received(0).size();
    change();
    EXPECT_EQ(CountShown(w.h, 1033, kFreeAgainText), 1u);
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), from), std::vector<std::string>());
    EXPECT_EQ(ShownValue(w.Dlg(), probe), shown);
    EXPECT_EQ(Stored(model), stored);
    EXPECT_GT(w.Dlg().Host().CurrentProfile(), 0);

    // The change made again is stored and sent, told nothing.
    w.h.ClearMessageBoxes();
    from = w.Received(0).size();
    change();
    EXPECT_TRUE(w.h.MessageBoxes().empty());
    EXPECT_NE(ShownValue(w.Dlg(), probe), shown);
    EXPECT_TRUE(Stored(model) != stored) << "the change is not stored";
    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), from).empty(), !c.written);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ChangeWhileHeld,
    ::testing::Values(HeldCase{"PerformanceSwitch", "Kestrova-K87", ids::main::kPerformanceTabItem,
                               ids::perf::kMacModeSwitch, false, 0, true},
                      HeldCase{"PerformanceList", "Kestrova-K87", ids::main::kPerformanceTabItem,
                               ids::perf::kKeyResponseCombo, true, 0, true},
                      HeldCase{"LightingRainbow", "Kestrova-K87", ids::main::kLightingTabItem,
                               ids::light::kColourfulCheck, false, 0, true},
                      HeldCase{"LightingMode", "Kestrova-K87", ids::main::kLightingTabItem,
                               ids::light::kModeCombo, true, 0, true},
                      HeldCase{"MatrixRainbow", "Kestrova-K80-Matrix", ids::main::kMatrixTabItem,
                               ids::matrix::kColourfulCheck, false, 0, true},
                      HeldCase{"MatrixMode", "Kestrova-K80-Matrix", ids::main::kMatrixTabItem,
                               ids::matrix::kModeCombo, true, 0, true},
                      HeldCase{"MusicForeground", "Kestrova-K87", ids::main::kEffectsTabItem,
                               ids::music::kForegroundModeCombo, true, 0, false},
                      HeldCase{"MacroPauses", "Kestrova-K87", ids::main::kMacrosTabItem,
                               ids::macro::kDelayModeRadioFirst, false, 0, false}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Controls that are no switch, check or list: a tab strip, a slider, a
// colour square, each by real clicks, with what it drives (the preview, the
// stream). Held, a change is told once, the control and what it drives show
// the stored value, and nothing is stored or written; let go, the change
// made again is stored.

// The point of the control at fractions of its width and height.
POINT PointOf(KeyboardDlg& dlg, UINT id, double x, double y)
{
    const RECT r = dlg.Ctl(id)->GetRect();
    return POINT{r.left + LONG((r.right - r.left) * x), r.top + LONG((r.bottom - r.top) * y)};
}

// The list's entry with that data, chosen by real clicks.
::testing::AssertionResult ChooseData(TwoKeyboards& w, UINT id, long data)
{
    auto* combo = w.Dlg().CtlAs<WEXA::MComboBox>(id);
    if (!combo || combo->FindData(data) < 0)
        return ::testing::AssertionFailure() << "list " << id << " offers no " << data;
    if (auto chosen = w.ChooseItem(
            id, static_cast<const wchar_t*>(combo->GetItemText(combo->FindData(data))));
        !chosen)
        return chosen;
    return w.Settle();
}

::testing::AssertionResult PresetMode(TwoKeyboards& w)
{
    return ChooseData(w, ids::matrix::kModeCombo, 128);
}

::testing::AssertionResult MusicPreset(TwoKeyboards& w)
{
    if (auto chosen = PresetMode(w); !chosen) return chosen;
    return ChooseData(w, ids::matrix::kPresetCombo, 22);
}

// The effect mode tab's item after the chosen one (the first after the last).
::testing::AssertionResult OtherEffectMode(TwoKeyboards& w)
{
    auto* tabs = w.Dlg().CtlAs<WEXA::TabCtrlEx>(ids::effect::kModeTab);
    if (!tabs || !Showing(w.Dlg(), ids::effect::kModeTab) || tabs->GetItemCount() < 2)
        return ::testing::AssertionFailure() << "no mode tab";
    w.h.PaintNow();
    WEXA::TABITEM_INFO item;
    if (!tabs->GetItemInfo((tabs->GetSelectItem() + 1) % tabs->GetItemCount(), item))
        return ::testing::AssertionFailure() << "no other mode";
    const RECT strip = tabs->GetRect();
    return w.ClickAt(POINT{strip.left + (item.rect.left + item.rect.right) / 2,
                           strip.top + (item.rect.top + item.rect.bottom) / 2});
}

::testing::AssertionResult OtherPreset(TwoKeyboards& w)
{
    return ChooseOtherEntry(w, ids::matrix::kPresetCombo);
}

// The amplitude slider clicked at a quarter or three quarters of its length,
// away from where it stands.
::testing::AssertionResult OtherAmplitude(TwoKeyboards& w)
{
    auto* slider = w.Dlg().CtlAs<WEXA::MSlider>(ids::matrix::kAmplitudeSlider);
    if (!slider || !Showing(w.Dlg(), ids::matrix::kAmplitudeSlider))
        return ::testing::AssertionFailure() << "no amplitude slider";
    const bool low = slider->GetProgress() > slider->GetMaxProgress() / 2;
    return w.ClickAt(PointOf(w.Dlg(), ids::matrix::kAmplitudeSlider, low ? 0.25 : 0.75, 0.5));
}

// The LCD colour square clicked where its colour is not the one drawn with.
::testing::AssertionResult OtherDrawingColour(TwoKeyboards& w)
{
    auto* square = w.Dlg().CtlAs<WEXA::LCDPalette3>(ids::lcd::kPalette);
    if (!square || !Showing(w.Dlg(), ids::lcd::kPalette))
        return ::testing::AssertionFailure() << "no colour square";
    const bool left = square->GetSelectColor() !=
                      square->ColorAt((square->GetRect().right - square->GetRect().left) / 4,
                                      (square->GetRect().bottom - square->GetRect().top) / 4);
    return w.ClickAt(PointOf(w.Dlg(), ids::lcd::kPalette, left ? 0.25 : 0.75, 0.25));
}

std::string EffectModeShown(KeyboardDlg& dlg)
{
    auto* tabs = dlg.CtlAs<WEXA::TabCtrlEx>(ids::effect::kModeTab);
    auto* preview = dlg.CtlAs<WEXA::NimbrelEffect>(ids::effect::kPreview);
    return "tab " + std::to_string(tabs ? tabs->GetCurData() : -1) + ", preview " +
           std::to_string(preview ? preview->GetNimbrelMode() : -1) + ", stream " +
           std::to_string(KeyboardDlgTestAccess::Page<::EffectsPage>(dlg).Mode());
}

std::string PresetShown(KeyboardDlg& dlg)
{
    auto* presets = dlg.CtlAs<WEXA::MComboBox>(ids::matrix::kPresetCombo);
    auto* screen = dlg.CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen);
    return "list " + std::to_string(presets ? presets->GetCurData() : -1) + ", preview " +
           std::to_string(screen ? screen->GetPresetMode() : -1);
}

std::string AmplitudeShown(KeyboardDlg& dlg)
{
    auto* slider = dlg.CtlAs<WEXA::MSlider>(ids::matrix::kAmplitudeSlider);
    auto* screen = dlg.CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen);
    return "slider " + std::to_string(slider ? slider->GetProgress() : -1) + ", preview " +
           std::to_string(screen ? int(screen->GetAudioAmplitude()) : -1);
}

std::string DrawingColourShown(KeyboardDlg& dlg)
{
    auto* swatch = dlg.CtlAs<WEXA::CColorButton>(ids::lcd::kDefaultColourFirst);
    std::string shown = "swatch " + std::to_string(swatch ? swatch->GetColor() : 0) + ", fields";
    for (UINT id = ids::lcd::kRedField; id <= ids::lcd::kBlueField; ++id)
        if (auto* field = dlg.CtlAs<WEXA::MEdit>(id))
            shown += " " + Utf16ToUtf8(static_cast<const wchar_t*>(field->GetEditText()));
    return shown;
}

struct HeldInput
{
    const char* name;
    const char* model;
    int page;
    // The page made ready by real input before the file is held (null: none).
    ::testing::AssertionResult (*prepare)(TwoKeyboards&);
    // The change, by real input.
    ::testing::AssertionResult (*change)(TwoKeyboards&);
    // What the control and what it drives show.
    std::string (*shown)(KeyboardDlg&);
};

void PrintTo(const HeldInput& c, std::ostream* out)
{
    *out << c.name;
}

class InputWhileHeld : public ::testing::TestWithParam<HeldInput>
{};

TEST_P(InputWhileHeld, IsToldOnceAndTheControlAndWhatItDrivesShowTheFile)
{
    const HeldInput& c = GetParam();
    testutil::HangWatchdog watchdog(c.name, 300000);
    const sim::SimModel& model = sim::Model(c.model);
    TwoKeyboards w({&model, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(c.page));
    if (c.prepare) {
        ASSERT_TRUE(c.prepare(w));
    }
    ASSERT_TRUE(w.Settle());
    auto change = [&] {
        EXPECT_TRUE(c.change(w));
        w.h.Pump(GetDoubleClickTime() + 50);
        EXPECT_TRUE(w.Settle());
    };
    const std::string stored = Stored(model);
    const std::string shown = c.shown(w.Dlg());
    w.h.ClearMessageBoxes();
    size_t from = w.Received(0).size();

    testutil::OtherProgram other(FileOf(model).c_str(), true);
    ASSERT_TRUE(other.Held());
    change();
    EXPECT_EQ(CountShown(w.h, 1033, kHeldText), 1u) << "told why";
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(c.shown(w.Dlg()), shown) << "what shows is not stored";
    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), from), std::vector<std::string>());
    other.Release();
    EXPECT_EQ(Stored(model), stored);

    // Let go: the change is refused once more as the file is taken up, then
    // stored.
    w.h.ClearMessageBoxes();
    change();
    EXPECT_EQ(CountShown(w.h, 1033, kFreeAgainText), 1u);
    EXPECT_EQ(c.shown(w.Dlg()), shown);
    w.h.ClearMessageBoxes();
    change();
    EXPECT_TRUE(w.h.MessageBoxes().empty());
    EXPECT_NE(c.shown(w.Dlg()), shown);
    EXPECT_TRUE(Stored(model) != stored) << "the change is not stored";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, InputWhileHeld,
    ::testing::Values(HeldInput{"EffectMode", "Kestrova-K87", ids::main::kEffectsTabItem, nullptr,
                                OtherEffectMode, EffectModeShown},
                      HeldInput{"MatrixPreset", "Kestrova-K80-Matrix", ids::main::kMatrixTabItem,
                                PresetMode, OtherPreset, PresetShown},
                      HeldInput{"MatrixAmplitude", "Kestrova-K80-Matrix", ids::main::kMatrixTabItem,
                                MusicPreset, OtherAmplitude, AmplitudeShown},
                      HeldInput{"LcdDrawingColour", "Kestrova-K75-LCD", ids::main::kLcdTabItem,
                                nullptr, OtherDrawingColour, DrawingColourShown}),
    [](const ::testing::TestParamInfo<HeldInput>& info) { return std::string(info.param.name); });

// As the owner met it: the K80-Matrix in 繁體, another program takes the
// file the window has open, the keyboard is unplugged and plugged again and
// its card opened; the other program lets go, and the owner changes Mac mode.
TEST(HeldWhileOpen, TheFileLetGoIsTakenUpAgainAtTheNextChange)
{
    testutil::HangWatchdog watchdog("HeldWhileOpen", 300000);
    const sim::SimModel& model = sim::Model("Kestrova-K80-Matrix");
    TwoKeyboards w({&model, false}, {});
    SetCurrentLanguageId(1028);
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    auto* profiles = w.Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList);
    ASSERT_NE(profiles, nullptr);
    const int rows = profiles->GetItemCount();
    const int active = w.Dlg().Host().CurrentProfile();
    ASSERT_GT(rows, 0);
    ASSERT_GT(active, 0);
    const std::string stored = Stored(model);
    w.h.ClearMessageBoxes();

    auto other = std::make_unique<testutil::OtherProgram>(FileOf(model).c_str(), true);
    ASSERT_TRUE(other->Held());
    w.Unplug(0);
    ASSERT_TRUE(w.Settle());
    w.Plug(0);
    ASSERT_TRUE(w.Settle());
    ASSERT_TRUE(w.OpenCard(0));
    EXPECT_EQ(CountShown(w.h, 1028, kHeldAtLoadText), 1u) << "told the file is held";
    other->Release();

    ASSERT_TRUE(w.OpenPage(ids::main::kPerformanceTabItem));
    const int shown = ShownValue(w.Dlg(), ids::perf::kMacModeSwitch);
    w.h.ClearMessageBoxes();
    size_t from = w.Received(0).size();
    ASSERT_TRUE(ClickOn(w, ids::perf::kMacModeSwitch));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(CountShown(w.h, 1028, kFreeAgainText), 1u) << "told once the file is back";
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(testutil::SettingsWrites(w.Received(0), from), std::vector<std::string>());
    EXPECT_EQ(ShownValue(w.Dlg(), ids::perf::kMacModeSwitch), shown);
    EXPECT_EQ(profiles->GetItemCount(), rows) << "the profiles are read again";
    EXPECT_EQ(w.Dlg().Host().CurrentProfile(), active);
    EXPECT_EQ(profiles->GetCurData(), active) << "the active row is marked";
    EXPECT_EQ(Stored(model), stored);

    w.h.ClearMessageBoxes();
    from = w.Received(0).size();
    w.h.Pump(GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickOn(w, ids::perf::kMacModeSwitch));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.h.MessageBoxes().empty());
    EXPECT_NE(ShownValue(w.Dlg(), ids::perf::kMacModeSwitch), shown);
    EXPECT_TRUE(Stored(model) != stored) << "the change is not stored";
    EXPECT_FALSE(testutil::SettingsWrites(w.Received(0), from).empty()) << "and sent";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The first keyboard (by its receiver) started, its card opened once (every
// box answered OK), then asleep, its card gone: the pages its card showed and
// its file's rows before it slept.
struct OpenedThenAsleep
{
    std::vector<int> pages;
    std::string stored;
};

::testing::AssertionResult OpenThenSleep(TwoKeyboards& w, const sim::SimModel& model,
                                         OpenedThenAsleep& before)
{
    if (auto started = w.Start(); !started) return started;
    w.h.RecordMessageBoxes(IDOK);
    if (auto opened = w.OpenCard(0); !opened) return opened;
    before.pages = w.ItemsShown();
    before.stored = Stored(model);
    w.Sleep(0);
    return w.CardGone(0);
}

// The K75-LCD asleep by its receiver, another program takes its file, and it
// wakes: the wake's step waits for the file (the database's lock wait) after
// the window knows the keyboard is there and before its card shows. The card
// shows all the same, the owner is told once that the file is held, and once
// the other program lets go the card opens the keyboard's pages with its file
// as it was.
TEST(HeldAtAWake, TheCardShowsAndOpensOnceTheFileIsLetGo)
{
    testutil::HangWatchdog watchdog("HeldAtAWake", 300000);
    const sim::SimModel& model = sim::Model("Kestrova-K75-LCD");
    TwoKeyboards w({&model, true}, {});
    OpenedThenAsleep before;
    ASSERT_TRUE(OpenThenSleep(w, model, before));
    w.h.ClearMessageBoxes();

    auto other = std::make_unique<testutil::OtherProgram>(FileOf(model).c_str(), true);
    ASSERT_TRUE(other->Held());
    w.Wake(0);
    ASSERT_TRUE(w.CardBack(0));
    EXPECT_EQ(CountShown(w.h, 1033, kHeldAtLoadText), 1u) << "told the file is held";
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    other->Release();

    w.h.ClearMessageBoxes();
    ASSERT_TRUE(w.OpenCard(0));
    EXPECT_EQ(w.ItemsShown(), before.pages);
    EXPECT_NE(w.ShownPage(), -1);
    EXPECT_TRUE(w.h.MessageBoxes().empty());
    EXPECT_EQ(Stored(model), before.stored);
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The only keyboard wakes while the owner has the settings page open: the
// window takes it up as on the home page, and Back shows it, not "no
// keyboard" beside its card.
TEST(WakeBehindTheSettings, TheKeyboardIsThereWhenTheOwnerComesBack)
{
    testutil::HangWatchdog watchdog("WakeBehindTheSettings", 300000);
    const sim::SimModel& model = sim::Model("Kestrova-K75-LCD");
    TwoKeyboards w({&model, true}, {});
    OpenedThenAsleep before;
    ASSERT_TRUE(OpenThenSleep(w, model, before));

    ASSERT_TRUE(w.ClickControl(ids::main::kSettingsButton));
    ASSERT_TRUE(w.h.PumpUntil([&] { return Showing(w.Dlg(), ids::main::kSettingsPanel); }, 5000));
    w.Wake(0);
    ASSERT_TRUE(w.CardBack(0));
    if (Showing(w.Dlg(), ids::main::kSettingsPanel)) {
        ASSERT_TRUE(w.ClickControl(ids::settings::kReturnButton));
        ASSERT_TRUE(w.Settle());
    }
    ASSERT_TRUE(w.OpenCard(0));
    EXPECT_EQ(w.ItemsShown(), before.pages);
    EXPECT_NE(w.ShownPage(), -1);
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// A keyboard left out of step with its file, and its next load. -----------

// The configuration rows of the model's file: every profile's performance
// values and the rest.
std::string ConfigRows(const sim::SimModel& model)
{
    return Rows(model, {kConfigRows});
}

// A real click on the profile row's name.
::testing::AssertionResult ClickProfileRow(TwoKeyboards& w, int index)
{
    auto* list = w.Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList);
    if (!list || !Showing(w.Dlg(), ids::main::kProfileList) || index >= list->GetItemCount())
        return ::testing::AssertionFailure() << "no profile row " << index;
    w.h.PaintNow();
    CRect row(list->m_items[size_t(index)]->rcItem);
    row.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    return w.ClickAt(POINT{row.left + 10, row.CenterPoint().y});
}

// The K87 by cable (and another keyboard beside it), its card open and the
// page shown: where every keyboard left out of step starts.
class KeyboardLeftOutOfStep : public ::testing::Test
{
protected:
    ::testing::AssertionResult Open(Plugged second, int page)
    {
        window = std::make_unique<TwoKeyboards>(Plugged{&k87, false}, second);
        if (auto started = window->Start(); !started) return started;
        window->h.RecordMessageBoxes(IDOK);
        if (auto opened = window->OpenCard(0); !opened) return opened;
        if (page)
            if (auto shown = window->OpenPage(page); !shown) return shown;
        config = ConfigRows(k87);
        return ::testing::AssertionSuccess();
    }

    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    std::unique_ptr<TwoKeyboards> window;
    std::string config;  // the file's configuration rows once open
};

// The K87 and the K80-Matrix by cable. The K87's second profile is picked;
// the keyboard takes its keys but fails the settings write, and the owner is
// told. Then the K80's card, and the K87's again: the K87's load applies the
// second profile anew (the K80's load in between is not the K87's), and
// reads nothing of what the K87 holds (the first profile's values) over it.
TEST_F(KeyboardLeftOutOfStep, ItsNextLoadWritesItsFileEvenAfterAnotherKeyboardsLoad)
{
    testutil::HangWatchdog watchdog("the K87's apply failed, the K80's card, the K87's", 300000);
    ASSERT_TRUE(Open({&sim::Model("Kestrova-K80-Matrix"), false}, 0));
    TwoKeyboards& w = *window;
    ASSERT_EQ(w.Dlg().Host().CurrentProfile(), 1);

    // Every try of the settings write (the transfer tries six times).
    w.h.Bus().Change([&] { w.Keyboard(0).AddFault(sim::Fault::Refuse, 0x15, -1, 6); });
    w.h.ClearMessageBoxes();
    ASSERT_TRUE(ClickProfileRow(w, 1));
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(w.Dlg().Host().CurrentProfile(), 2);
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u) << "the owner is told the keyboard did not take it";
    ASSERT_FALSE(w.ContentDifferences().empty()) << "the keyboard took the settings after all";

    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(ConfigRows(k87), config) << "what the keyboard held was read over the file";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// The K87's Mac mode switched on: the keyboard takes the write but answers
// without a status, so the owner is told and the switch and the file go back
// to off. Unplugged and plugged again, the keyboard gets off from its file;
// what it holds is not read back as a change nobody confirmed.
TEST_F(KeyboardLeftOutOfStep, AWriteItTookButDidNotConfirmIsUndoneAtItsNextLoad)
{
    testutil::HangWatchdog watchdog("Mac mode answered without status, then a replug", 300000);
    ASSERT_TRUE(Open({}, ids::main::kPerformanceTabItem));
    TwoKeyboards& w = *window;
    const int shown = ShownValue(w.Dlg(), ids::perf::kMacModeSwitch);

    // Every try of the settings write (the transfer tries six times).
    w.h.Bus().Change([&] { w.Keyboard(0).AddFault(sim::Fault::NoStatus, 0x15, -1, 6); });
    w.h.ClearMessageBoxes();
    ASSERT_TRUE(ClickOn(w, ids::perf::kMacModeSwitch));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u) << "the owner is told the keyboard did not confirm";
    EXPECT_EQ(ShownValue(w.Dlg(), ids::perf::kMacModeSwitch), shown);
    EXPECT_EQ(ConfigRows(k87), config);
    ASSERT_FALSE(w.ContentDifferences().empty()) << "the keyboard did not take the write";

    w.Unplug(0);
    ASSERT_TRUE(w.Settle());
    w.Plug(0);
    ASSERT_TRUE(w.Settle());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(ConfigRows(k87), config) << "the change the owner was told of is stored after all";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// A keyboard left out of step, then the program ends (its close button) and
// starts again with the keyboard still plugged: the keyboard's first load
// after the start writes its file to it, as the load in the same run would,
// and reads nothing of what it holds back into the file.
enum class LeftOutOfStep { MacModeNotConfirmed, ProfileSettingsRefused };

void PrintTo(LeftOutOfStep way, std::ostream* out)
{
    *out << (way == LeftOutOfStep::MacModeNotConfirmed ? "MacModeNotConfirmed"
                                                       : "ProfileSettingsRefused");
}

class OutOfStepAtTheEnd : public ::testing::TestWithParam<LeftOutOfStep>
{};

TEST_P(OutOfStepAtTheEnd, TheFirstLoadAfterAStartAgainWritesTheFile)
{
    const bool mac = GetParam() == LeftOutOfStep::MacModeNotConfirmed;
    testutil::HangWatchdog watchdog("a keyboard left out of step, the program started again",
                                    300000);
    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    TwoKeyboards w({&k87, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    if (mac) {
        ASSERT_TRUE(w.OpenPage(ids::main::kPerformanceTabItem));
    }
    const std::string config = ConfigRows(k87);

    // Every try of the settings write (the transfer tries six times): taken
    // without a status, or refused.
    w.h.Bus().Change([&] {
        w.Keyboard(0).AddFault(mac ? sim::Fault::NoStatus : sim::Fault::Refuse, 0x15, -1, 6);
    });
    w.h.ClearMessageBoxes();
    ASSERT_TRUE(mac ? ClickOn(w, ids::perf::kMacModeSwitch) : ClickProfileRow(w, 1));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u) << "the owner is told the keyboard did not take it";
    ASSERT_FALSE(w.ContentDifferences().empty()) << "the keyboard holds its file already";
    const int profile = w.Dlg().Host().CurrentProfile();
    EXPECT_EQ(profile, mac ? 1 : 2);

    ASSERT_TRUE(w.ClickControl(ids::main::kCloseButton));
    ASSERT_EQ(w.h.Exits(), 1) << "the close button did not end the program";
    ASSERT_TRUE(w.StartAgain());
    w.h.ClearMessageBoxes();
    if (w.ShownPage() == -1) {
        ASSERT_TRUE(w.OpenCard(0));
    }
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.Dlg().Host().CurrentProfile(), profile);
    EXPECT_EQ(ConfigRows(k87), config) << "what the keyboard held was read over its file";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.h.MessageBoxes(), std::vector<std::wstring>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(KeyboardLeftOutOfStep, OutOfStepAtTheEnd,
                         ::testing::Values(LeftOutOfStep::MacModeNotConfirmed,
                                           LeftOutOfStep::ProfileSettingsRefused));

// The K87's Mac mode, whose write the keyboard refuses at every try; while
// that write is in hand (the keyboard slow to answer) the owner switches WASD
// too. Both changes are put back, the owner is told once, and the WASD write
// queued behind sends what the file holds then: the keyboard holds neither.
TEST_F(KeyboardLeftOutOfStep, AWriteQueuedBehindARefusedOneSendsWhatIsPutBack)
{
    testutil::HangWatchdog watchdog("Mac mode refused, WASD behind it", 300000);
    ASSERT_TRUE(Open({}, ids::main::kPerformanceTabItem));
    TwoKeyboards& w = *window;
    const int mac = ShownValue(w.Dlg(), ids::perf::kMacModeSwitch);
    const int wasd = ShownValue(w.Dlg(), ids::perf::kWasdModeSwitch);

    TaskQueue& queue = KeyboardDlgTestAccess::Queue(w.Dlg());
    w.h.Bus().SetSlow(60);
    w.h.Bus().Change([&] { w.Keyboard(0).AddFault(sim::Fault::Refuse, 0x15, -1, 6); });
    w.h.ClearMessageBoxes();
    ASSERT_TRUE(ClickOn(w, ids::perf::kMacModeSwitch));
    ASSERT_TRUE(w.h.PumpUntil([&] { return queue.IsEmpty() && !queue.IsIdle(); }, 10000))
        << "the Mac mode write was not taken";
    ASSERT_TRUE(ClickOn(w, ids::perf::kWasdModeSwitch));
    ASSERT_FALSE(queue.IsIdle()) << "the Mac mode write ended before WASD was switched";
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(w.h.MessageBoxes().size(), 1u) << "the owner is told once";
    EXPECT_EQ(ShownValue(w.Dlg(), ids::perf::kMacModeSwitch), mac);
    EXPECT_EQ(ShownValue(w.Dlg(), ids::perf::kWasdModeSwitch), wasd);
    EXPECT_EQ(ConfigRows(k87), config) << "both changes are put back";
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

}  // namespace held

}  // namespace pairs
