// The lighting page, driven through the real main window: the default modes,
// what each mode's capability bits show, colours and the user modes coloured
// key by key, checked against the database and the simulated keyboard.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <functional>
#include <string>
#include <thread>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CSwitchButton.h"
#include "CirclePalette.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MSlider.h"
#include "PageFixture.h"
#include "RealInput.h"
#include "TabCtrlEx.h"
#include "WindowTestHelpers.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LightingIds.h"

namespace pagetest {
namespace {

const int kLightingPageTab = 1;
const int kLightingKeyF1 = 0x3A, kLightingKeyEsc = 0x29;

class LightingPage : public PageFixture
{
protected:
    void SetUp() override
    {
        Start("Kestrova-K87");
        OpenTab(kLightingPageTab);
        Dlg().LoadLightModes();
    }

    int LightRowCount()
    {
        int rows = 0;
        std::vector<LightData*> list;
        for (int type : {0, 1, 2, 10}) rows += Db().GetLights(1, type, list);
        FreeRecordList(list);
        return rows;
    }

    void ChooseMode(int mode)
    {
        auto* modes = Control<WEXA::MComboBox>(ids::light::kModeCombo);
        ASSERT_GE(modes->SelectData(mode), 0) << "no mode " << mode;
        harness->SendControlEvent(ids::light::kModeCombo, 2);
    }

    bool Shown(UINT id) { return Dlg().Ctl(id) && Dlg().Ctl(id)->IsVisible(); }
    bool Enabled(UINT id) { return Dlg().Ctl(id) && Dlg().Ctl(id)->IsEnabled(); }

    LightData Row(int zone, int mode)
    {
        LightData row;
        EXPECT_TRUE(Db().GetLight(1, zone, mode, row));
        return row;
    }

    // The colour the keyboard picture shows on a key.
    COLORREF PictureColour(int keyCode)
    {
        for (const WEXA::KEY_INFO* key :
             Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems())
            if (key->nKeyCode == keyCode) return key->crKey;
        return 0xFFFFFFFF;
    }

    // The stored colour of a key in a user mode (-1: no row).
    int StoredColour(int userMode, int keyCode)
    {
        std::vector<UserLightRgbData*> colours;
        Db().GetUserLightRgb(1, userMode, colours);
        int found = -1;
        for (const UserLightRgbData* c : colours)
            if (c->key_code == keyCode) found = c->key_rgb;
        FreeRecordList(colours);
        return found;
    }

    // The keyboard's colour of a key in a user-mode slot (0-4), as "RR GG BB".
    std::string KeyboardColour(int slot, int keyCode)
    {
        const sim::Bytes& block = keyboard->Block(uint8_t(0x22 + 2 * slot));
        for (size_t i = 0; i < model->keyCount; ++i) {
            if (model->keys[i].usage != keyCode) continue;
            const size_t at = 3 * size_t(model->keys[i].led);
            return Hex(std::vector<uint8_t>(block.begin() + at, block.begin() + at + 3));
        }
        return "(no key)";
    }

    // A user mode chosen in the user-mode list, as its selection does.
    void ChooseUserMode(int mode)
    {
        auto* userModes = Control<WEXA::MComboBox>(ids::light::kUserModeCombo);
        ASSERT_GE(userModes->SelectData(mode), 0) << "no user mode " << mode;
        harness->SendControlEvent(ids::light::kUserModeCombo, 2);
    }

    // Keys typed into whatever has the keyboard focus, as the keyboard sends them.
    void Type(const std::vector<WPARAM>& keys)
    {
        for (WPARAM key : keys) {
            HWND focus = GetFocus();
            if (!focus) continue;  // nothing takes the key: it is lost, as it would be
            if (key == VK_END || key == VK_HOME) {
                SendMessageW(focus, WM_KEYDOWN, key, 1);
                SendMessageW(focus, WM_KEYUP, key, 0xC0000001);
            } else {
                SendMessageW(focus, WM_CHAR, key, 1);
            }
            harness->Pump(10);
        }
    }
};

TEST_F(LightingPage, DefaultModesAreSeededOnceEvenFromTwoThreads)
{
    EXPECT_EQ(LightRowCount(), 41);
    for (int zone : {0, 1, 2}) EXPECT_EQ(Db().GetActiveLightMode(1, zone), 1);
    EXPECT_EQ(Db().GetActiveLightMode(1, 10), 0);
    Dlg().LoadLightModes();
    EXPECT_EQ(LightRowCount(), 41) << "a second load adds nothing";

    // A profile without rows, loaded on two threads at once.
    ProfileData second;
    second.name = L"Profile 2";
    ASSERT_EQ(Db().AddProfile(second), 2);
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 2;
    for (int round = 0; round < 5; ++round) {
        Db().m_db.Exec("DELETE FROM t_light_data WHERE profile = 2");
        std::thread other([&] { Dlg().SeedDefaultLightModes(); });
        Dlg().SeedDefaultLightModes();
        other.join();
        std::vector<LightData*> list;
        int rows = 0;
        for (int type : {0, 1, 2, 10}) rows += Db().GetLights(2, type, list);
        FreeRecordList(list);
        EXPECT_EQ(rows, 41) << "round " << round;
    }
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 1;
}

TEST_F(LightingPage, CapabilityBitsDecideWhatShows)
{
    auto* modes = Control<WEXA::MComboBox>(ids::light::kModeCombo);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetCount(), 22) << "modes 0-20 and the user mode 128";
    EXPECT_EQ(modes->GetItemData(21), 128);
    auto* zones = Control<WEXA::TabCtrlEx>(ids::light::kZoneTab);
    ASSERT_NE(zones, nullptr);
    WEXA::TABITEM_INFO item;
    for (int zone = 1; zone <= 2; ++zone) {
        ASSERT_TRUE(zones->GetItemInfo(zone, item));
        const bool present = zone == 1
                                 ? KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.zone1Present
                                 : KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.zone2Present;
        EXPECT_EQ(item.visible != 0, present) << "zone " << zone;
    }
    // A mode that takes no colour (off, the rainbow wave) offers no colour
    // card and no heading over the empty section; the rainbow, ticked in a new
    // profile, puts the card away too (the screen shows the page's white
    // there); the user mode paints keys with the card's colour.
    struct Case
    {
        int mode;
        bool brightness, speed, direction, singleColour, colourEnabled, userMode, card, heading;
    };
    const Case cases[] = {
        {1, true, true, false, true, true, false, false, true},     // 0x33
        {2, true, true, false, false, false, false, false, false},  // 0x03
        {4, true, false, false, true, true, false, false, true},    // 0x31
        {0, false, false, false, false, false, false, false, false},
        {128, true, false, false, false, true, true, true, true},  // 0x111
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChooseMode(c.mode);
        EXPECT_EQ(KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).Mode(), c.mode);
        EXPECT_EQ(Db().GetActiveLightMode(1, 0), c.mode);
        EXPECT_EQ(Shown(ids::light::kBrightnessSlider), c.brightness);
        EXPECT_EQ(Shown(ids::light::kBrightnessLabel), c.brightness);
        EXPECT_EQ(Shown(ids::light::kSpeedSlider), c.speed);
        EXPECT_EQ(Shown(ids::light::kColourfulCheck), c.singleColour);
        EXPECT_EQ(Shown(ids::light::kUserModeCombo), c.userMode);
        for (UINT id : {141u, 145u, 148u}) EXPECT_EQ(Enabled(id), c.colourEnabled) << id;
        for (UINT id : {140u, 141u, 145u, 148u}) EXPECT_EQ(Shown(id), c.card) << id;
        EXPECT_EQ(Shown(ids::light::kModeLabel), c.heading);
        if (!c.card) {
            HWND window = harness->Window();
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            const testutil::PixelBuffer picture = testutil::CaptureClient(window);
            const CRect card = Dlg().Ctl(ids::light::kColourAreaPicture)->GetRect();
            int drawn = 0;
            for (int y = card.top; y < card.bottom; ++y)
                for (int x = card.left; x < card.right; ++x)
                    drawn += (picture.ColorAt(x, y) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_EQ(drawn, 0) << "pixels of a colour card on the screen";
        }
        EXPECT_EQ(Control<WEXA::CSwitchButton>(ids::light::kEnableSwitch)->GetCheck(), 1);
        Dlg().FlushTasks();
    }
}

TEST_F(LightingPage, ColourFieldIsHeldAt255AndReachesTheKeyboard)
{
    ChooseMode(1);
    RunQueuedTasks();
    // Colourful is on: picking a colour turns it off.
    ASSERT_EQ(Row(0, 1).colorful, 1);
    auto* red = Control<WEXA::MEdit>(ids::light::kRedField);
    auto* green = Control<WEXA::MEdit>(ids::light::kGreenField);
    auto* blue = Control<WEXA::MEdit>(ids::light::kBlueField);
    EXPECT_EQ(std::wstring(red->GetTitleEx()), L"255");
    green->SetControlTitle(L"16");
    blue->SetControlTitle(L"300");
    harness->SendControlEvent(ids::light::kBlueField, 26);
    EXPECT_EQ(std::wstring(blue->GetTitleEx()), L"255");
    const LightData row = Row(0, 1);
    EXPECT_EQ(row.color_value, 0xFF10FF);
    EXPECT_EQ(row.colorful, 0);
    RunQueuedTasks();
    const sim::Bytes& block = keyboard->Block(0x14);
    // Zone 0: bytes 1-10; R, G, B at 7-9, colourful at 5.
    EXPECT_EQ(Hex(std::vector<uint8_t>(block.begin() + 5, block.begin() + 10)), "00 00 FF 10 FF");
}

TEST_F(LightingPage, UserModeKeyClickRewritesTheColoursAndReachesTheKeyboard)
{
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ChooseMode(128);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Snapshot(),
              (std::vector<int>{TASK_WRITE_USER_LIGHT_MODE, TASK_READ_USER_KEY_COLORS}));
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    RunQueuedTasks();
    // A preset colour becomes what key presses paint.
    ASSERT_TRUE(harness->Click(ids::light::kDefaultColour4));  // 0x00FF00
    RunQueuedTasks();
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(ClickKey(kLightingKeyF1));
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Snapshot(),
              std::vector<int>{TASK_WRITE_USER_KEY_COLORS});
    std::vector<UserLightRgbData*> colours;
    const int keys = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyCount();
    EXPECT_EQ(Db().GetUserLightRgb(1, 128, colours), keys);
    for (const UserLightRgbData* c : colours)
        EXPECT_EQ(c->key_rgb, c->key_code == kLightingKeyF1 ? 0x00FF00 : 0) << c->key_code;
    FreeRecordList(colours);
    ClearLog();
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    RunQueuedTasks();
    std::vector<sim::Request> requests = DataRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Command(), 0x23);
    const sim::Bytes& block = keyboard->Block(0x22);
    int led = -1;
    for (size_t i = 0; i < model->keyCount; ++i)
        if (model->keys[i].usage == kLightingKeyF1) led = model->keys[i].led;
    ASSERT_GE(led, 0);
    EXPECT_EQ(Hex(std::vector<uint8_t>(block.begin() + 3 * led, block.begin() + 3 * led + 3)),
              "00 FF 00");
    // A second key: the set is replaced, never added to.
    ASSERT_TRUE(ClickKey(kLightingKeyEsc));
    EXPECT_EQ(Db().GetUserLightRgb(1, 128, colours), keys);
    FreeRecordList(colours);
    RunQueuedTasks();
}

TEST_F(LightingPage, UserModeColoursSurviveAReloadAndAProfileApply)
{
    ChooseMode(128);
    RunQueuedTasks();
    ASSERT_TRUE(harness->Click(ids::light::kDefaultColour4));  // 0x00FF00
    ASSERT_TRUE(ClickKey(kLightingKeyF1));
    RunQueuedTasks();
    ASSERT_EQ(StoredColour(128, kLightingKeyF1), 0x00FF00);
    ASSERT_EQ(KeyboardColour(0, kLightingKeyF1), "00 FF 00");

    // A language change reloads the page; the profile applied again from the
    // manager does too. Neither may take the key colours from the picture.
    const struct
    {
        const char* what;
        std::function<void()> reload;
    } reloads[] = {
        {"language change", [&] { Dlg().ApplyLanguage(); }},
        {"profile apply",
         [&] {
             Dlg().AppendTask(TASK_APPLY_PROFILE);
             RunQueuedTasks();
         }},
    };
    for (const auto& r : reloads) {
        SCOPED_TRACE(r.what);
        r.reload();
        ASSERT_TRUE(harness->HandlePosted());
        EXPECT_EQ(PictureColour(kLightingKeyF1), COLORREF(0x00FF00))
            << "the picture shows the stored colour";
        // The next key press stores what the picture shows: F1 keeps its colour.
        ASSERT_TRUE(ClickKey(kLightingKeyEsc));
        RunQueuedTasks();
        EXPECT_EQ(StoredColour(128, kLightingKeyF1), 0x00FF00);
        EXPECT_EQ(StoredColour(128, kLightingKeyEsc), 0x00FF00);
        EXPECT_EQ(KeyboardColour(0, kLightingKeyF1), "00 FF 00");
        ASSERT_TRUE(ClickKey(kLightingKeyEsc));  // unpainted again for the next round
        RunQueuedTasks();
    }
}

TEST_F(LightingPage, TheChosenUserModeIsKeptPerProfile)
{
    ChooseMode(128);
    ChooseUserMode(130);
    RunQueuedTasks();
    EXPECT_EQ(KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).Mode(), 130);
    EXPECT_EQ(Db().GetActiveLightMode(1, 0), 130) << "the choice is stored";
    EXPECT_EQ(keyboard->Block(0x14)[10], 2) << "user mode 3 is the keyboard's slot 2";

    // Leaving the page and coming back, a reload and a profile apply keep it.
    const struct
    {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"page entry",
         [&] {
             OpenTab(0);
             OpenTab(kLightingPageTab);
         }},
        {"reload", [&] { Dlg().LoadLightModes(); }},
        {"profile apply", [&] { Dlg().AppendTask(TASK_APPLY_PROFILE); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        RunQueuedTasks();
        EXPECT_EQ(KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).Mode(), 130);
        EXPECT_EQ(Control<WEXA::MComboBox>(ids::light::kUserModeCombo)->GetCurData(), 130);
        EXPECT_EQ(Control<WEXA::MComboBox>(ids::light::kModeCombo)->GetCurData(), 128);
        EXPECT_EQ(Db().GetActiveLightMode(1, 0), 130);
        EXPECT_EQ(keyboard->Block(0x14)[10], 2);
    }

    // A built-in mode in between: the user-mode item still stands for mode 3.
    ChooseMode(1);
    ChooseMode(128);
    RunQueuedTasks();
    EXPECT_EQ(KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).Mode(), 130);
    EXPECT_EQ(keyboard->Block(0x14)[10], 2);

    // A second profile keeps its own choice.
    ProfileData second;
    second.name = L"Profile 2";
    ASSERT_EQ(Db().AddProfile(second), 2);
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 2;
    Dlg().LoadLightModes();
    ChooseMode(128);
    ChooseUserMode(132);
    RunQueuedTasks();
    EXPECT_EQ(Db().GetActiveLightMode(2, 0), 132);
    EXPECT_EQ(Db().GetActiveLightMode(1, 0), 130);
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 1;
    Dlg().LoadLightModes();
    EXPECT_EQ(KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).Mode(), 130);
    EXPECT_EQ(Control<WEXA::MComboBox>(ids::light::kUserModeCombo)->GetCurData(), 130);
}

// The colour fields: a double click on the number selects it, so that typing
// replaces it; Ctrl+A selects the whole text.
TEST_F(LightingPage, FieldSelectsTheNumberOnADoubleClickAndAllOnCtrlA)
{
    ChooseMode(1);
    RunQueuedTasks();
    ASSERT_TRUE(
        harness->Click(ids::light::kColourfulCheck));  // the rainbow off: the colour card shows
    RunQueuedTasks();
    auto* field = Control<WEXA::MEdit>(ids::light::kRedField);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->IsVisible() && field->IsParentVisible());
    field->SetControlTitle(L"0");
    harness->Pump(30);
    const POINT at = field->GetRect().CenterPoint();
    harness->ClickAt(at);
    harness->ClickAt(at, 0);
    ASSERT_NE(field->GetEditHwnd(), nullptr) << "no edit box opened";
    harness->TypeText(L"128");
    EXPECT_EQ(std::wstring(field->GetEditText()), L"128");

    harness->TypeKey('A', true);
    harness->TypeText(L"77");
    EXPECT_EQ(std::wstring(field->GetEditText()), L"77");
}

TEST_F(LightingPage, TypingInAColourFieldKeepsItOpenAndTakesEveryCharacter)
{
    ChooseMode(1);
    RunQueuedTasks();
    ASSERT_TRUE(
        harness->Click(ids::light::kColourfulCheck));  // the rainbow off: the colour card shows
    RunQueuedTasks();
    for (UINT id : {145u, 146u, 147u}) {
        SCOPED_TRACE(id);
        auto* field = Control<WEXA::MEdit>(id);
        ASSERT_TRUE(harness->Click(id));
        ASSERT_TRUE(harness->HandlePosted());
        HWND edit = field->GetEditHwnd();
        ASSERT_NE(edit, nullptr) << "the click opens the field";
        ASSERT_EQ(GetFocus(), edit);
        // Whatever the field held: to its end, three deletes, then 1, 2, 8.
        Type({VK_END, VK_BACK, VK_BACK, VK_BACK});
        EXPECT_EQ(field->GetEditHwnd(), edit) << "the field stays open while typed in";
        Type({'1', '2', '8'});
        EXPECT_EQ(field->GetEditHwnd(), edit);
        EXPECT_EQ(std::wstring(field->GetEditText()), L"128");
        // Leaving the field.
        SetFocus(harness->Window());
        ASSERT_TRUE(harness->HandlePosted());
    }
    EXPECT_EQ(Row(0, 1).color_value, 0x808080);
    EXPECT_EQ(Row(0, 1).colorful, 0);
    RunQueuedTasks();
    const sim::Bytes& block = keyboard->Block(0x14);
    EXPECT_EQ(Hex(std::vector<uint8_t>(block.begin() + 5, block.begin() + 10)), "00 00 80 80 80");
}

TEST_F(LightingPage, SlidersAndAKeyPressInABuiltInMode)
{
    // The worker takes a task as soon as it is queued: it rests while the
    // queue is read.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ChooseMode(1);
    Dlg().FlushTasks();
    auto* brightness = Control<WEXA::MSlider>(ids::light::kBrightnessSlider);
    EXPECT_EQ(brightness->GetMaxProgress(), sim::kBrightnessLimit);
    brightness->SetProgress(40);
    harness->SendControlEvent(ids::light::kBrightnessSlider, 2);
    EXPECT_EQ(Row(0, 1).brightness, 40);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Snapshot(),
              std::vector<int>{TASK_WRITE_LIGHT_MODE});
    Dlg().FlushTasks();
    ASSERT_TRUE(ClickKey(kLightingKeyF1));
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty())
        << "a key press in a built-in mode changes nothing";
    ChooseMode(128);
    Dlg().FlushTasks();
    harness->SendControlEvent(ids::light::kBrightnessSlider, 2);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Snapshot(),
              std::vector<int>{TASK_WRITE_USER_LIGHT_MODE});
    Dlg().FlushTasks();
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
}

TEST_F(LightingPage, OpeningThePageWithoutAListedModeSendsNothing)
{
    Dlg().FlushTasks();
    Control<WEXA::MComboBox>(ids::light::kModeCombo)->DelAllItems();
    harness->SendControlEvent(ids::light::kModeCombo, 2);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty())
        << "no mode 0 is sent to the keyboard";
    EXPECT_EQ(Db().GetActiveLightMode(1, 0), 1);
}

// The colour card shows one colour in every part: the wheel's marker stands on
// the colour the fields read when the mode is shown, after a default colour is
// clicked and after a value is typed into a field.
TEST_F(LightingPage, WheelMarkerStandsOnTheColourTheFieldsShow)
{
    ChooseMode(1);
    RunQueuedTasks();
    ASSERT_TRUE(
        harness->Click(ids::light::kColourfulCheck));  // the rainbow off: the colour card shows
    harness->PaintNow();                               // the wheel is drawn, its colours known
    auto* wheel = Control<WEXA::CirclePalette>(ids::light::kPalette);
    auto fields = [&] {
        std::wstring text;
        for (UINT id : {145u, 146u, 147u})
            text += std::wstring(Control<WEXA::MEdit>(id)->GetTitleEx()) + L" ";
        return text;
    };
    auto markerColour = [&] { return testutil::WheelMarkerColour(wheel); };
    auto similar = [](COLORREF a, COLORREF b) { return testutil::ColoursAlike(a, b, 60); };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const wchar_t* shown;
        COLORREF colour;
    };
    const Step steps[] = {
        {"the mode shown", [] {}, L"255 0 0 ", 0x0000FF},
        {"the green swatch", [&] { ASSERT_TRUE(harness->Click(ids::light::kDefaultColour4)); },
         L"0 255 0 ", 0x00FF00},
        {"0 typed into green, 255 into blue",
         [&] {
             for (UINT id : {146u, 147u}) {
                 ASSERT_TRUE(harness->Click(id));
                 ASSERT_TRUE(harness->HandlePosted());
                 Type({VK_END, VK_BACK, VK_BACK, VK_BACK});
                 Type(id == 146 ? std::vector<WPARAM>{'0'} : std::vector<WPARAM>{'2', '5', '5'});
                 SetFocus(harness->Window());
                 ASSERT_TRUE(harness->HandlePosted());
             }
         },
         L"0 0 255 ", 0xFF0000},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(harness->HandlePosted());
        harness->PaintNow();
        EXPECT_EQ(step.shown, fields());
        EXPECT_TRUE(similar(markerColour(), step.colour))
            << "the marker sits on 0x" << std::hex << markerColour() << ", not on 0x"
            << step.colour;
    }
}

// Live mirroring of the keyboard's colours lasts while the user keeps it on
// the page: coming back to the page finds it off, switch and picture alike.
TEST_F(LightingPage, ComingBackToThePageFindsLiveMirroringOff)
{
    ChooseMode(1);
    auto* live = Control<WEXA::CSwitchButton>(ids::light::kLiveColoursSwitch);
    ASSERT_TRUE(harness->Click(ids::light::kLiveColoursSwitch));
    ASSERT_TRUE(harness->HandlePosted());
    ASSERT_EQ(1, live->GetCheck());
    ASSERT_TRUE(Dlg().Host().LiveKeyColours());
    EXPECT_EQ(103, Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyboardCtrlMode());

    OpenTab(6);  // performance
    OpenTab(kLightingPageTab);
    EXPECT_EQ(0, live->GetCheck()) << "the switch still shows mirroring that has stopped";
    EXPECT_FALSE(Dlg().Host().LiveKeyColours());
    // The picture shows the mode's lighting again (the rainbow of the new
    // profile's steady mode), not the mirrored colours.
    EXPECT_EQ(103, Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyboardCtrlMode());
    EXPECT_NE(PictureColour(kLightingKeyEsc), PictureColour(0x45)) << "Esc and F12 in one colour";
}

double LightChannel(int level)
{
    const double c = level / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LightContrast(COLORREF a, COLORREF b)
{
    auto lum = [](COLORREF c) {
        return 0.2126 * LightChannel(GetRValue(c)) + 0.7152 * LightChannel(GetGValue(c)) +
               0.0722 * LightChannel(GetBValue(c));
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A key of the keyboard picture as the screen shows it: the cap's colour (the
// most frequent one inside it) and how well its legend reads on it.
struct KeyLook
{
    COLORREF cap = 0;
    double legend = 0;
};

// The key with that code as the screen shows it once the window is drawn again.
KeyLook LookOfKey(testutil::MainWindowHarness& harness, WEXA::KeyboardCtrl& keys, int keyCode)
{
    HWND window = harness.Window();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    harness.Pump(60);
    const testutil::PixelBuffer picture = testutil::CaptureClient(window);
    KeyLook found;
    for (const WEXA::KEY_INFO* key : keys.GetKeyItems()) {
        if (key->nKeyCode != keyCode) continue;
        CRect r = keys.GetRealRect(CRect(key->rcKey));
        r.OffsetRect(keys.GetRect().left, keys.GetRect().top);
        r.DeflateRect(4, 4);
        std::map<COLORREF, int> counts;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ++counts[picture.ColorAt(x, y)];
        int most = 0;
        for (const auto& c : counts)
            if (c.second > most) {
                most = c.second;
                found.cap = c.first;
            }
        for (const auto& c : counts)
            found.legend = std::max(found.legend, LightContrast(found.cap, c.first));
    }
    return found;
}

// The keyboard picture shows the lighting the keys will get: the steady
// mode's rainbow while it is ticked (and no single colour offered beside it),
// red caps once it is unticked for the stored red, blue after a click on the
// blue swatch; in a user mode, keys without a colour are dark caps that still
// stand apart from the black plate, their legends readable.
TEST_F(LightingPage, PictureShowsTheLightingTheKeysGet)
{
    auto look = [&](int keyCode) {
        return LookOfKey(*harness, *Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture),
                         keyCode);
    };
    const int kCaps = 0x39, kKeyA = 0x04;
    ChooseMode(1);
    ASSERT_EQ(1, Control<WEXA::CCheckButton>(ids::light::kColourfulCheck)->GetCheck());
    EXPECT_FALSE(Shown(ids::light::kStoredColourButton))
        << "a solid swatch beside the ticked rainbow";
    EXPECT_FALSE(Shown(ids::light::kPalette)) << "the colour wheel beside the ticked rainbow";
    EXPECT_FALSE(Shown(ids::light::kRedField)) << "colour fields beside the ticked rainbow";
    const KeyLook esc = look(kLightingKeyEsc), f12 = look(0x45);
    EXPECT_NE(esc.cap, f12.cap) << "the rainbow does not show";
    EXPECT_GT(LightContrast(esc.cap, 0xFFFFFF), 1.5) << "Esc is a white cap";

    ASSERT_TRUE(harness->Click(ids::light::kColourfulCheck));  // the rainbow off: the stored red
    EXPECT_EQ(0, Row(0, 1).colorful);
    EXPECT_TRUE(Shown(ids::light::kStoredColourButton));
    EXPECT_TRUE(Shown(ids::light::kPalette));
    for (int key : {kCaps, kKeyA, kLightingKeyEsc}) {
        const KeyLook red = look(key);
        EXPECT_GE(GetRValue(red.cap), 200) << std::hex << red.cap << " key " << key;
        EXPECT_LE(GetGValue(red.cap) + GetBValue(red.cap), 40) << std::hex << red.cap;
        EXPECT_GE(red.legend, 4.5) << "the legend on red, key " << key;
    }
    ASSERT_TRUE(harness->Click(ids::light::kDefaultColour5));  // blue
    const KeyLook blue = look(kCaps);
    EXPECT_GE(GetBValue(blue.cap), 200) << std::hex << blue.cap;
    EXPECT_LE(GetRValue(blue.cap) + GetGValue(blue.cap), 40) << std::hex << blue.cap;
    ASSERT_TRUE(
        harness->Click(ids::light::kDefaultColour3));  // yellow, where a white legend would vanish
    EXPECT_GE(look(kCaps).legend, 4.5) << "the legend on yellow";

    ChooseMode(128);
    RunQueuedTasks();
    const KeyLook unlit = look(kCaps);
    EXPECT_GT(LightContrast(unlit.cap, 0x000000), 1.3)
        << "an unlit cap is black on the black plate";
    EXPECT_GE(unlit.legend, 4.5) << "the legend of an unlit key";
}

}  // namespace
}  // namespace pagetest

namespace pagetest {
namespace {

// The colour card of each page that has one holds the wheel, the three
// fields and the seven swatches: none of them crosses its edge.
TEST_F(LightingPage, ColourCardsHoldTheirFieldsAndSwatches)
{
    struct Card
    {
        UINT card, wheel, firstField, firstSwatch;
    };
    const Card cards[] = {
        {140, 141, 145, 148},  // lighting
        {176, 177, 181, 184},  // music layers
        {303, 304, 308, 311},  // matrix screen
    };
    for (const Card& c : cards) {
        const CRect card = Dlg().Ctl(c.card)->GetRect();
        std::vector<UINT> inside = {c.wheel};
        for (UINT i = 0; i < 3; ++i) inside.push_back(c.firstField + i);
        for (UINT i = 0; i < 7; ++i) inside.push_back(c.firstSwatch + i);
        for (UINT id : inside) {
            const CRect part = Dlg().Ctl(id)->GetRect();
            CRect both;
            both.UnionRect(&card, &part);
            EXPECT_EQ(both, card) << "control " << id << " crosses card " << c.card;
        }
    }
}

}  // namespace
}  // namespace pagetest

namespace pagetest {
namespace {

// A light zone of a model with light strips, and a point in the middle of
// one of its strips (key rectangle coordinates of the keyboard picture).
struct StripCase
{
    const char* model;
    int zone;
    POINT strip;
    POINT otherZoneStrip;  // {-1, -1}: the model has no other strip zone
};

const StripCase kStripCases[] = {
    {"Kestrova-K87", 1, {5, 126}, {409, 5}},           // side lights (left); the top strip
    {"Kestrova-K87", 2, {409, 5}, {813, 126}},         // the top strip; the right side light
    {"Kestrova-K80-Matrix", 2, {401, 315}, {-1, -1}},  // the light bar
};

// The lighting page shown, its zone tab and mode list worked with clicks.
class LightingClicks : public PageFixture
{
protected:
    // A click on the zone tab carrying the zone, as a user clicks it.
    void ClickZone(int zone)
    {
        auto* zones = Control<WEXA::TabCtrlEx>(ids::light::kZoneTab);
        int row = 0, index = -1;
        for (int i = 0; i < zones->GetItemCount(); ++i) {
            WEXA::TABITEM_INFO info;
            if (!zones->GetItemInfo(i, info) || !info.visible) continue;
            if (info.data == zone) {
                index = i;
                break;
            }
            ++row;
        }
        ASSERT_GE(index, 0) << "no tab shows zone " << zone;
        const CRect r = zones->GetRect();
        harness->ClickAt(POINT{r.CenterPoint().x, r.top + row * WEXA::TabCtrlEx::TAB_HEIGHT +
                                                      WEXA::TabCtrlEx::TAB_HEIGHT / 2});
        ASSERT_TRUE(harness->HandlePosted());
        ASSERT_EQ(zones->GetCurData(), zone) << "the tab click was lost";
    }

    // The mode chosen in the mode list's drop-down with clicks.
    void ClickMode(int mode)
    {
        auto* modes = Control<WEXA::MComboBox>(ids::light::kModeCombo);
        int row = -1;
        for (int i = 0; i < modes->GetCount(); ++i)
            if (modes->GetItemData(i) == mode) row = i;
        ASSERT_GE(row, 0) << "no mode " << mode;
        harness->ClickAt(modes->GetRect().CenterPoint());
        WEXA::CComboBoxWnd* popup = nullptr;
        ASSERT_TRUE(harness->PumpUntil([&] {
            popup = modes->GetDropDown();
            return popup && IsWindowVisible(popup->GetSafeHwnd()) &&
                   popup->GetList()->GetLastVisible() >= row;
        })) << "the list did not drop down with row "
            << row << " in sight";
        HWND list = popup->GetSafeHwnd();
        InvalidateRect(list, nullptr, FALSE);
        UpdateWindow(list);
        POINT at = popup->GetList()->GetItemRect(row).CenterPoint();
        ClientToScreen(list, &at);
        // The pointer rests on the row until the list hovers it, then presses.
        ASSERT_TRUE(harness->PointerTaken(
            WM_MOUSEMOVE,
            [&] { testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at); }))
            << "the move to row " << row << " never came";
        ASSERT_TRUE(harness->PumpUntil([&] { return popup->GetList()->GetHoverItem() == row; }))
            << "the list does not hover row " << row;
        ASSERT_TRUE(harness->ClickHere());
        ASSERT_TRUE(harness->HandlePosted());
        ASSERT_EQ(modes->GetCurData(), mode) << "the row click was lost";
    }

    // The colour the screen shows at a point of the keyboard picture.
    COLORREF Shown(POINT at)
    {
        HWND window = harness->Window();
        InvalidateRect(window, nullptr, FALSE);
        harness->PaintNow();
        auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
        const CRect place = picture->GetRealRect(CRect(at.x, at.y, at.x + 1, at.y + 1));
        return testutil::CaptureClient(window).ColorAt(picture->GetRect().left + place.left,
                                                       picture->GetRect().top + place.top);
    }
};

class LightStripsOf : public LightingClicks, public ::testing::WithParamInterface<StripCase>
{};

bool Unlit(COLORREF c)
{
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 0x60;
}

// The light strips on the lighting page's picture show what their zone is
// set to, chosen with clicks: Off leaves them dark (no glow), Static with its
// rainbow unticked shows the stored red, the rainbow ticked again runs
// through the hues along the strip; a strip of another zone keeps its own
// lighting meanwhile.
TEST_P(LightStripsOf, ShowWhatTheirZoneIsSetTo)
{
    const StripCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartShown(c.model));
    ASSERT_NO_FATAL_FAILURE(ClickTab(kLightingPageTab));
    ASSERT_NO_FATAL_FAILURE(ClickZone(c.zone));
    const bool other = c.otherZoneStrip.x >= 0;
    const COLORREF otherBefore = other ? Shown(c.otherZoneStrip) : 0;

    ASSERT_NO_FATAL_FAILURE(ClickMode(0));
    const COLORREF off = Shown(c.strip);
    EXPECT_TRUE(Unlit(off)) << "a strip set to Off glows 0x" << std::hex << off;
    if (other) {
        EXPECT_EQ(Shown(c.otherZoneStrip), otherBefore) << "another zone's strip changed";
    }

    ASSERT_NO_FATAL_FAILURE(ClickMode(1));
    auto* rainbow = Control<WEXA::CCheckButton>(ids::light::kColourfulCheck);
    if (rainbow->GetCheck()) {
        ASSERT_TRUE(harness->ClickAt(rainbow->GetRect().CenterPoint()));
    }
    ASSERT_TRUE(harness->HandlePosted());
    ASSERT_EQ(0, rainbow->GetCheck());
    LightData row;
    ASSERT_TRUE(Db().GetLight(1, c.zone, 1, row));
    ASSERT_EQ(0x0000FF, row.color_value);
    const COLORREF red = Shown(c.strip);
    EXPECT_GE(GetRValue(red), 200) << "a strip set to red shows 0x" << std::hex << red;
    EXPECT_LE(GetGValue(red) + GetBValue(red), 60)
        << "a strip set to red shows 0x" << std::hex << red;
    if (other) {
        EXPECT_EQ(Shown(c.otherZoneStrip), otherBefore) << "another zone's strip changed";
    }

    ASSERT_TRUE(harness->ClickAt(rainbow->GetRect().CenterPoint()));
    ASSERT_TRUE(harness->HandlePosted());
    ASSERT_EQ(1, rainbow->GetCheck());
    // The hues run along the strip: its two ends show different lights.
    const bool vertical = c.zone == 1;
    const POINT start = vertical ? POINT{c.strip.x, 40} : POINT{c.strip.x - 300, c.strip.y};
    const POINT end = vertical ? POINT{c.strip.x, 210} : POINT{c.strip.x + 300, c.strip.y};
    const COLORREF a = Shown(start), b = Shown(end);
    EXPECT_FALSE(Unlit(a) || Unlit(b)) << "the rainbow strip is dark";
    EXPECT_GT(std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                  std::abs(GetBValue(a) - GetBValue(b)),
              120)
        << "one colour along the rainbow strip: 0x" << std::hex << a << ", 0x" << b;
}

INSTANTIATE_TEST_SUITE_P(Models, LightStripsOf, ::testing::ValuesIn(kStripCases));

class LightBrightness : public LightingClicks
{
protected:
    // The brightness set with a click on the slider's track, as a user sets it.
    void ClickBrightness(int value)
    {
        auto* slider = Control<WEXA::MSlider>(ids::light::kBrightnessSlider);
        ASSERT_TRUE(slider->IsVisible()) << "the mode shows no brightness";
        const CRect r = slider->GetRect();
        const int span = slider->GetMaxProgress() - slider->GetMinProgress() + 1;
        const int x = r.left + (value * slider->GetTrackLength() + span - 1) / span;
        ASSERT_TRUE(harness->ClickAt(POINT{x, r.CenterPoint().y}));
        ASSERT_TRUE(harness->HandlePosted());
        ASSERT_EQ(slider->GetProgress(), value) << "the click set another brightness";
    }

    // The mode's own colour, red, instead of its rainbow.
    void ClickRed()
    {
        auto* rainbow = Control<WEXA::CCheckButton>(ids::light::kColourfulCheck);
        if (rainbow->IsVisible() && rainbow->GetCheck()) {
            ASSERT_TRUE(harness->ClickAt(rainbow->GetRect().CenterPoint()));
            ASSERT_TRUE(harness->HandlePosted());
        }
        WEXA::MControl* red = Dlg().Ctl(ids::light::kDefaultColourFirst);
        ASSERT_TRUE(red->IsVisible() && red->IsEnabled()) << "no red swatch offered";
        ASSERT_TRUE(harness->ClickAt(red->GetRect().CenterPoint()));
        ASSERT_TRUE(harness->HandlePosted());
    }

    // The red a light shows at full brightness and at 26 of 100: about a
    // quarter of it, still red.
    void ExpectDimmed(COLORREF full, COLORREF dim, const char* what)
    {
        EXPECT_GE(GetRValue(full), 200) << what << " at full: 0x" << std::hex << full;
        EXPECT_NEAR(GetRValue(dim), 0.26 * GetRValue(full), 8)
            << what << " at 26 %: 0x" << std::hex << dim << ", at full 0x" << full;
        EXPECT_LE(GetGValue(dim) + GetBValue(dim), 20) << what << " at 26 %: 0x" << std::hex << dim;
    }
};

// The keyboard picture shows the light at the brightness set, as the keys and
// strips get it: Breathing in red at 26 % shows dim red keys, not full ones;
// a user mode's painted key dims too while its stored colour stays full red;
// the light bar shows its zone's brightness.
TEST_F(LightBrightness, ThePictureShowsTheBrightnessSet)
{
    const int kBreathing = 3, kKeyA = 0x04;
    ASSERT_NO_FATAL_FAILURE(StartShown("Kestrova-K80-Matrix"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(kLightingPageTab));
    Dlg().LoadLightModes();  // the test's profile, seeded
    auto& keys = *Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);

    ASSERT_NO_FATAL_FAILURE(ClickMode(kBreathing));
    ASSERT_NO_FATAL_FAILURE(ClickRed());
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(100));
    const COLORREF full = LookOfKey(*harness, keys, kKeyA).cap;
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(26));
    ExpectDimmed(full, LookOfKey(*harness, keys, kKeyA).cap, "Breathing");

    // The user modes' item lies far down the list: chosen as the list raises it.
    ASSERT_GE(Control<WEXA::MComboBox>(ids::light::kModeCombo)->SelectData(128), 0);
    harness->SendControlEvent(ids::light::kModeCombo, 2);
    RunQueuedTasks();
    ASSERT_NO_FATAL_FAILURE(ClickRed());
    ASSERT_TRUE(ClickKey(kKeyA));
    ASSERT_TRUE(harness->HandlePosted());
    RunQueuedTasks();
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(100));
    const COLORREF painted = LookOfKey(*harness, keys, kKeyA).cap;
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(26));
    ExpectDimmed(painted, LookOfKey(*harness, keys, kKeyA).cap, "a user mode's key");
    std::vector<UserLightRgbData*> stored;
    Db().GetUserLightRgb(1, 128, stored);
    int keyColour = -1;
    for (const UserLightRgbData* c : stored)
        if (c->key_code == kKeyA) keyColour = c->key_rgb;
    FreeRecordList(stored);
    EXPECT_EQ(keyColour, 0x0000FF) << "the dimmed light was stored as the key's colour";

    ASSERT_NO_FATAL_FAILURE(ClickZone(2));
    ASSERT_NO_FATAL_FAILURE(ClickMode(1));
    ASSERT_NO_FATAL_FAILURE(ClickRed());
    const POINT bar{401, 315};
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(100));
    const COLORREF barFull = Shown(bar);
    ASSERT_NO_FATAL_FAILURE(ClickBrightness(26));
    ExpectDimmed(barFull, Shown(bar), "the light bar");
}

// A write waits while the owner goes on (here behind a paused worker): it
// sends the zone and mode it was made for, not whatever the page shows when
// it runs. The speed set on the keys' zone reaches the keys' bytes although
// the owner has turned to the side lights meanwhile.
TEST_F(LightingClicks, AWaitingWriteSendsTheZoneItWasMadeFor)
{
    ASSERT_NO_FATAL_FAILURE(StartShown("Kestrova-K87"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(kLightingPageTab));
    Dlg().LoadLightModes();  // the test's profile, seeded
    ASSERT_NO_FATAL_FAILURE(ClickMode(1));
    RunQueuedTasks();
    ASSERT_NE(keyboard->Block(0x14)[4], sim::kSpeedLimit - 1);

    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    auto* speed = Control<WEXA::MSlider>(ids::light::kSpeedSlider);
    speed->SetProgress(1);
    harness->SendControlEvent(ids::light::kSpeedSlider, 2);
    ASSERT_NO_FATAL_FAILURE(ClickZone(1));
    const sim::Bytes sideBefore = keyboard->Block(0x14);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    RunQueuedTasks();

    const sim::Bytes& block = keyboard->Block(0x14);
    EXPECT_EQ(block[2], 1) << "the keys' static mode was never sent";
    EXPECT_EQ(block[4], sim::kSpeedLimit - 1) << "the keys' speed was never sent";
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 20, block.begin() + 29),
              std::vector<uint8_t>(sideBefore.begin() + 20, sideBefore.begin() + 29))
        << "the side lights got the keys' change";
}

}  // namespace
}  // namespace pagetest
