// What a keyboard owner sets stays set: a user light mode with its key
// colours survives profile switches and a language change, edited macro
// pauses and deleted events reach the keyboard, a matrix colour picked while
// other work waits is sent, and a cable pulled in the middle of a profile
// switch leaves the database as it was and the keyboard whole once it is
// back. Driven by real clicks on a keyboard of each model.
#include <algorithm>
#include <map>

#include "CColorButton.h"
#include "KeyboardDlgTestAccess.h"
#include "CRecordList.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MacroList.h"
#include "ProfileList.h"
#include "KeyboardContent.h"
#include "ScenarioFixture.h"
#include "device/DeviceCommands.h"
#include "device/MacroUpload.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MacroIds.h"
#include "pages/ids/MatrixIds.h"
#include "services/TextIds.h"

namespace scenario {
namespace {

const int kKeepLightingTab = 1, kKeepMatrixTab = 2, kKeepKeysTab = 4, kKeepMacroTab = 5;
const int kKeepKeyF1 = 0x3A, kKeepKeyF2 = 0x3B, kKeepKeyEsc = 0x29;
const int kKeepMacroCategory = 3;
const int kKeepPerKeyMode = 128, kUserModeThree = 130;
const UINT kKeepRedPreset = 148, kKeepOrangePreset = 149;
const UINT kSettingsButton = 42, kSettingsBack = 415;
const UINT kSimplifiedChinese = 418, kEnglish = 419;
const UINT kKeepDeleteEvent = 222;

class Keep : public Scenario
{
protected:
    std::string Profile() { return std::to_string(Dlg().Host().CurrentProfile()); }

    // The colour the lighting picture shows on a key.
    COLORREF PictureColour(int keyCode)
    {
        for (const WEXA::KEY_INFO* key :
             Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems())
            if (key->nKeyCode == keyCode) return key->crKey;
        return CLR_INVALID;
    }
    COLORREF Preset(UINT id) { return Control<WEXA::CColorButton>(id)->GetColor(); }
    // A key's colour in the keyboard's table of user mode `slot` (0-4).
    std::string KeyboardColour(int slot, int keyCode)
    {
        const sim::Bytes& colours = keyboard->Block(uint8_t(0x22 + 2 * slot));
        const size_t at = size_t(3 * KeyLed(keyCode));
        return at + 3 <= colours.size() ? Hex(&colours[at], 3) : "(none)";
    }
    static std::string Rgb(COLORREF colour)
    {
        const uint8_t bytes[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        return Hex(bytes, 3);
    }
    std::vector<std::string> KeyRows(int profile)
    {
        return Sql(
            "SELECT fn_layer, key_code, macro_type, macro_value, macro_desc FROM t_key_macro_data "
            "WHERE profile = " +
            std::to_string(profile) + " ORDER BY fn_layer, key_code");
    }
    std::vector<std::string> UserColourRows(int profile)
    {
        return Sql(
            "SELECT userlight_id, key_code, key_rgb FROM t_userlightrgb_data WHERE profile = " +
            std::to_string(profile) + " ORDER BY userlight_id, key_code");
    }
    // The keyboard's macro memory is what the database's macros make.
    void ExpectMacroMemoryAgrees()
    {
        const std::vector<uint8_t> expected = BuildMacroTable(*DeviceDataDB::Instance(), 4096);
        const sim::Bytes& memory = keyboard->Block(0x2D);
        ASSERT_GE(memory.size(), expected.size());
        EXPECT_EQ(Hex(memory.data(), expected.size()), Hex(expected.data(), expected.size()));
    }

    // The user mode, its key colours and the key remaps of the profile as the
    // page, the database and the keyboard show them.
    void ExpectUserModeThree(COLORREF f1, COLORREF esc)
    {
        if (Model().deviceType >= 150) return;
        ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepLightingTab));
        auto* modes = Control<WEXA::MComboBox>(ids::light::kModeCombo);
        auto* userModes = Control<WEXA::MComboBox>(ids::light::kUserModeCombo);
        EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), kKeepPerKeyMode);
        EXPECT_EQ(userModes->GetItemData(userModes->GetCurSel()), kUserModeThree);
        EXPECT_EQ(PictureColour(kKeepKeyF1), f1);
        EXPECT_EQ(PictureColour(kKeepKeyEsc), esc);
        EXPECT_EQ(SqlValue("SELECT mode FROM t_light_data WHERE type = 0 AND status = 1 AND "
                           "profile = " +
                           Profile()),
                  std::to_string(kUserModeThree));
        const sim::Bytes& settings = keyboard->Block(0x14);
        EXPECT_EQ(settings[2], 0xFD) << "a per-key mode";
        EXPECT_EQ(settings[10], kUserModeThree - kKeepPerKeyMode) << "the third user slot";
        EXPECT_EQ(KeyboardColour(2, kKeepKeyF1), Rgb(f1));
        EXPECT_EQ(KeyboardColour(2, kKeepKeyEsc), Rgb(esc));
        // Every key's colour, every zone, the key tables and the performance
        // values as the file stores them.
        EXPECT_EQ(testutil::ContentDifferences(harness->Bus(), *keyboard),
                  std::vector<std::string>());
    }

    // Records a press and release of each key as a macro's events.
    void RecordKeys(const std::vector<WORD>& keys);
    // The event list's point on the pause of event `row`.
    POINT PausePoint(int row);
    // A double click on the pause of event `row` opens its field; the text is
    // typed over it and a click on event `elsewhere` ends the edit.
    void EditPause(int row, const wchar_t* text, int elsewhere);
    // The bytes of a chunk the keyboard's interface takes in one report.
    int Chunk() const { return Model().reportBytes == 64 ? 56 : 24; }
    // The cable out and back in and the card picked again: the connect is done.
    void ReplugAndPickTheCard();

    void ChooseModel();
    void UserModeThreeWithKeyColours();
    void SwitchProfilesAndLanguageAndBack();
    void EditMacroPausesAndDeleteEvents();
    void MatrixColourBehindOtherWork();
    void WritesCutByTheCableAreWrittenAgain();
    void UnplugInTheMiddleOfASwitch();

    COLORREF f1Colour = 0, escColour = 0;
    DWORD clock = 5000;
};

void Keep::RecordKeys(const std::vector<WORD>& keys)
{
    Dlg().Hooks().SetMacroClock(&Tick, &clock);
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::macro::kRecordButton));
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    auto* events = Control<WEXA::CRecordList>(ids::macro::kEventList);
    // The recording reads the clock when the hook has the key: the clock moves
    // on only once the key is listed.
    auto listed = [&](int count) {
        return harness->PumpUntil([&] { return events->GetItemCount() >= count; });
    };
    int count = events->GetItemCount();
    for (WORD vk : keys) {
        TypeKey(vk, false);
        ASSERT_TRUE(listed(++count)) << "key " << vk << " pressed was not recorded";
        clock += 120;
        TypeKey(vk, true);
        ASSERT_TRUE(listed(++count)) << "key " << vk << " released was not recorded";
        clock += 80;
    }
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::macro::kRecordButton));
    Settle();
}

POINT Keep::PausePoint(int row)
{
    harness->PaintNow();  // the rows are placed by their paint
    auto* events = Control<WEXA::CRecordList>(ids::macro::kEventList);
    // The wheel turned over the list until the row is in view.
    for (int turn = 0; turn < 40 && row < events->GetFirstDrawn(); ++turn) {
        POINT over = events->GetRect().CenterPoint();
        ClientToScreen(harness->Window(), &over);
        SendMessageW(harness->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                     MAKELPARAM(over.x, over.y));
        harness->PaintNow();
    }
    EXPECT_GE(row, events->GetFirstDrawn()) << "event " << row << " is not in view";
    CRect r(events->GetRecordItems()[size_t(row)]->rcItem);
    r.OffsetRect(events->GetRect().left, events->GetRect().top - events->GetRowOffset());
    return POINT{r.left + 260, r.CenterPoint().y};
}

void Keep::EditPause(int row, const wchar_t* text, int elsewhere)
{
    auto* events = Control<WEXA::CRecordList>(ids::macro::kEventList);
    HWND window = harness->Window();
    const POINT pause = PausePoint(row);
    ClickAt(pause, events);
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pause.x, pause.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(pause.x, pause.y));
    Settle();
    ASSERT_EQ(events->GetEditItem(), row);
    HWND edit = events->GetEditWindow()->GetSafeHwnd();
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (const wchar_t* c = text; *c; ++c) SendMessageW(edit, WM_CHAR, *c, 1);
    ClickAt(PausePoint(elsewhere), events);
    Settle();
}

void Keep::ReplugAndPickTheCard()
{
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_NO_FATAL_FAILURE(PlugBack());
    const size_t selected = TaskCount(TASK_DEVICE_SELECTED);
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(
        harness->PumpUntil([&] { return TaskCount(TASK_DEVICE_SELECTED) > selected; }, 10000));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
}

void Keep::ChooseModel()
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
}

void Keep::UserModeThreeWithKeyColours()
{
    if (Model().deviceType >= 150) return;
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepLightingTab));
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::light::kModeCombo, kKeepPerKeyMode));
    Settle();
    ASSERT_TRUE(Shown(ids::light::kUserModeCombo)) << "the user modes are offered";
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::light::kUserModeCombo, kUserModeThree));
    Settle();
    ASSERT_NO_FATAL_FAILURE(ClickControl(kKeepOrangePreset));
    ASSERT_NO_FATAL_FAILURE(ClickKey(kKeepKeyF1));
    ASSERT_NO_FATAL_FAILURE(ClickControl(kKeepRedPreset));
    ASSERT_NO_FATAL_FAILURE(ClickKey(kKeepKeyEsc));
    Settle();
    f1Colour = Preset(kKeepOrangePreset);
    escColour = Preset(kKeepRedPreset);
    ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));
}

void Keep::SwitchProfilesAndLanguageAndBack()
{
    const int first = Dlg().Host().CurrentProfile();
    const std::vector<std::string> keys = KeyRows(first), colours = UserColourRows(first);

    // To the second profile and back through the profile manager.
    ASSERT_NO_FATAL_FAILURE(SwitchTo(1));
    ASSERT_NE(Dlg().Host().CurrentProfile(), first);
    ASSERT_NO_FATAL_FAILURE(SwitchTo(0));
    ASSERT_EQ(Dlg().Host().CurrentProfile(), first);
    ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));

    // Chinese and back to English from the settings page, with the lighting
    // page underneath.
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsButton));
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSimplifiedChinese));
    EXPECT_EQ(GetCurrentLanguageId(), 2052);
    Settle();
    ASSERT_NO_FATAL_FAILURE(ClickControl(kEnglish));
    EXPECT_EQ(GetCurrentLanguageId(), 1033);
    Settle();
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsBack));
    Settle();
    ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));

    // One more key coloured after all that keeps the colours set before.
    if (Model().deviceType < 150) {
        ASSERT_NO_FATAL_FAILURE(ClickControl(kKeepRedPreset));
        ASSERT_NO_FATAL_FAILURE(ClickKey(kKeepKeyF2));
        Settle();
        ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));
        EXPECT_EQ(KeyboardColour(2, kKeepKeyF2), Rgb(escColour));
    }
    EXPECT_EQ(KeyRows(first), keys) << "no key changed";
    if (Model().deviceType >= 150) {
        EXPECT_EQ(UserColourRows(first), colours);
    }
}

void Keep::EditMacroPausesAndDeleteEvents()
{
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepMacroTab));
    auto* macros = Control<WEXA::MacroList>(ids::macro::kMacroList);
    auto* events = Control<WEXA::CRecordList>(ids::macro::kEventList);
    ASSERT_GE(macros->GetCurSel(), 0);
    const int macroId = macros->GetCurData();
    const std::string id = std::to_string(macroId);
    auto stored = [&] {
        return Sql("SELECT type, value, delay_time FROM t_macrorecord WHERE macro_id = " + id +
                   " ORDER BY record_index");
    };

    // B and C typed: four events.
    ASSERT_NO_FATAL_FAILURE(RecordKeys({WORD('B'), WORD('C')}));
    ASSERT_EQ(events->GetRecordItems().size(), 4u);

    // Bound to F2, so that the keyboard plays it.
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepKeysTab));
    const int layer = Dlg().Host().FnLayer();
    ASSERT_NO_FATAL_FAILURE(ClickKey(kKeepKeyF2));
    ASSERT_NO_FATAL_FAILURE(ChooseCategory(kKeepMacroCategory));
    ASSERT_NO_FATAL_FAILURE(PickTile(macroId));
    ASSERT_EQ(KeyRecord(uint8_t(0x1A + 2 * layer), kKeepKeyF2).substr(0, 2), "60");
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepMacroTab));

    // The second event's pause edited in the list: a double click opens the
    // field, a click on another event ends it.
    ASSERT_NO_FATAL_FAILURE(EditPause(1, L"750", 3));
    std::vector<std::string> rows = stored();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].substr(rows[1].rfind('|')), "|750") << "the edited pause is stored";
    ExpectMacroMemoryAgrees();

    // Every event deleted, one by one from the top.
    while (!events->GetRecordItems().empty()) {
        ClickAt(PausePoint(0), events);
        ASSERT_NO_FATAL_FAILURE(ClickControl(kKeepDeleteEvent));
        Settle();
    }
    EXPECT_TRUE(stored().empty());
    ExpectMacroMemoryAgrees();
    EXPECT_NE(SqlValue("SELECT macro_type FROM t_key_macro_data WHERE profile = " + Profile() +
                       " AND fn_layer = " + std::to_string(layer) +
                       " AND key_code = " + std::to_string(kKeepKeyF2)),
              "3")
        << "no key plays a macro without events";
    EXPECT_NE(KeyRecord(uint8_t(0x1A + 2 * layer), kKeepKeyF2).substr(0, 2), "60");
}

void Keep::MatrixColourBehindOtherWork()
{
    if (!Model().matrix) return;
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepMatrixTab));
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::matrix::kModeCombo, 3));
    Settle();
    // The colour card shows while the mode's rainbow is off.
    if (!Dlg().Ctl(ids::matrix::kDefaultColour2)->IsVisible()) {
        ASSERT_NO_FATAL_FAILURE(ClickControl(ids::matrix::kColourfulCheck));
        Settle();
    }
    // The worker is busy with a performance write while the colour is picked.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(harness->WaitForWorkerSteps(1));  // a step begun before the pause ends
    Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::matrix::kDefaultColour2));
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    Settle();
    const COLORREF picked = Control<WEXA::CColorButton>(ids::matrix::kDefaultColour2)->GetColor();
    EXPECT_EQ(SqlValue("SELECT color_value FROM t_light_data WHERE type = 16 AND mode = 3 AND "
                       "profile = " +
                       Profile()),
              std::to_string(picked));
    if (KeyboardDlgTestAccess::Board(Dlg()).deviceInfo.generation >= 2) {
        const sim::Bytes& settings = keyboard->Block(0x14);
        EXPECT_EQ(Hex(&settings[35], 3), Rgb(picked)) << "the keyboard got the colour";
    }
}

// A key colour and a macro pause whose writes the cable cuts after their
// first chunks: the owner is told and the database keeps what it held; once
// the keyboard is back, it holds that again, not the half it got.
void Keep::WritesCutByTheCableAreWrittenAgain()
{
    harness->RecordMessageBoxes(IDOK);
    const std::wstring notConfirmed(GetLanguageText(texts::kChangeNotConfirmedKeyboard));
    auto told = [&] {
        const std::vector<std::wstring> boxes = harness->MessageBoxes();
        harness->ClearMessageBoxes();
        return std::count(boxes.begin(), boxes.end(), notConfirmed) >= 1;
    };

    if (Model().deviceType < 150) {
        ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepLightingTab));
        // Esc is written in an early chunk of the table; the cable goes at its last.
        const int last = (383 / Chunk()) * Chunk();
        ASSERT_LT(3 * KeyLed(kKeepKeyEsc) + 2, last);
        keyboard->AddFault(sim::Fault::Unplug, 0x23 + 2 * 2, last);
        ASSERT_NO_FATAL_FAILURE(ClickControl(kKeepOrangePreset));
        ASSERT_NO_FATAL_FAILURE(ClickKey(kKeepKeyEsc));
        Settle();
        EXPECT_TRUE(told()) << "the owner is told the colour did not reach the keyboard";
        ASSERT_NO_FATAL_FAILURE(ReplugAndPickTheCard());
        ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));
    }

    // A macro long enough for two chunks, its first pause edited as the
    // cable goes at the second chunk.
    ASSERT_NO_FATAL_FAILURE(OpenTab(kKeepMacroTab));
    auto* events = Control<WEXA::CRecordList>(ids::macro::kEventList);
    ASSERT_NO_FATAL_FAILURE(RecordKeys(
        {WORD('D'), WORD('E'), WORD('F'), WORD('G'), WORD('H'), WORD('I'), WORD('J'), WORD('K')}));
    ASSERT_EQ(events->GetRecordItems().size(), 16u);
    ExpectMacroMemoryAgrees();
    ASSERT_GT(BuildMacroTable(*DeviceDataDB::Instance(), 4096).size(), size_t(Chunk()));
    const std::string id =
        std::to_string(Control<WEXA::MacroList>(ids::macro::kMacroList)->GetCurData());
    const std::string pause = SqlValue(
        "SELECT delay_time FROM t_macrorecord WHERE macro_id = " + id + " AND record_index = 0");
    keyboard->AddFault(sim::Fault::Unplug, 0x2D, Chunk());
    harness->ClearMessageBoxes();  // only the pause's own message answers below
    ASSERT_NO_FATAL_FAILURE(EditPause(0, L"444", 2));
    EXPECT_TRUE(told()) << "the owner is told the macro did not reach the keyboard";
    EXPECT_EQ(SqlValue("SELECT delay_time FROM t_macrorecord WHERE macro_id = " + id +
                       " AND record_index = 0"),
              pause)
        << "the database keeps the pause the keyboard confirmed";
    ASSERT_NO_FATAL_FAILURE(ReplugAndPickTheCard());
    ExpectMacroMemoryAgrees();
}

void Keep::UnplugInTheMiddleOfASwitch()
{
    const int first = Dlg().Host().CurrentProfile();
    auto* list = Control<WEXA::ProfileList>(ids::main::kProfileList);
    const int second = list->GetItemData(1);
    const std::vector<std::string> firstKeys = KeyRows(first), secondKeys = KeyRows(second);
    const std::vector<std::string> firstColours = UserColourRows(first);
    std::map<uint8_t, sim::Bytes> firstMemory;
    for (uint8_t block = 0x1A; block <= 0x20; block += 2)
        firstMemory[block] = keyboard->Block(block);

    // The cable comes out while the second profile's third layer is written.
    keyboard->AddFault(sim::Fault::Unplug, 0x1F);
    harness->RecordMessageBoxes(IDOK);
    // Only a box this switch brings answers the wait below: one an earlier
    // step left (its cut writes are told too) would end it at once.
    harness->ClearMessageBoxes();
    const size_t applies = TaskCount(TASK_APPLY_PROFILE);
    ASSERT_NO_FATAL_FAILURE(SwitchTo(1, false));
    // On a loaded machine the apply may still run when the dialog's work
    // has settled: it is recorded once done.
    ASSERT_TRUE(harness->PumpUntil([&] { return TaskCount(TASK_APPLY_PROFILE) > applies; }, 10000));
    // The owner is told (once more if the fall-back to the profile before
    // fails too while the first message is already answered).
    ASSERT_TRUE(harness->PumpUntil([&] { return !harness->MessageBoxes().empty(); }, 10000))
        << "the owner is told the switch did not finish";
    for (const std::wstring& box : harness->MessageBoxes())
        EXPECT_EQ(box, std::wstring(GetLanguageText(texts::kChangeNotConfirmedKeyboard)));
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_NO_FATAL_FAILURE(PlugBack());
    const size_t again = TaskCount(TASK_APPLY_PROFILE);
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    ASSERT_TRUE(harness->PumpUntil([&] { return TaskCount(TASK_APPLY_PROFILE) > again; }, 10000))
        << "the unfinished switch is done again";
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);

    // Nothing of the half-written keyboard reached the database.
    EXPECT_EQ(KeyRows(first), firstKeys);
    EXPECT_EQ(KeyRows(second), secondKeys);
    EXPECT_EQ(UserColourRows(first), firstColours);
    // The keyboard holds the current profile on every layer.
    const int current = Dlg().Host().CurrentProfile();
    for (const auto& block : firstMemory) {
        const sim::Bytes& now = keyboard->Block(block.first);
        if (current == first) {
            EXPECT_EQ(now, block.second) << "block " << int(block.first);
        } else if (block.first == 0x1A) {
            EXPECT_EQ(now, sim::DefaultKeyTable(Model())) << "a new profile's keys";
        }
    }
    // And all else the owner set is where it was set.
    ExpectMacroMemoryAgrees();
    if (current == first) {
        ASSERT_NO_FATAL_FAILURE(ExpectUserModeThree(f1Colour, escColour));
    }
}

TEST_P(Keep, WhatTheOwnerSetSurvivesSwitchesLanguagesAndACutCable)
{
    ASSERT_NO_FATAL_FAILURE(ChooseModel());
    ASSERT_NO_FATAL_FAILURE(UserModeThreeWithKeyColours());
    ASSERT_NO_FATAL_FAILURE(SwitchProfilesAndLanguageAndBack());
    ASSERT_NO_FATAL_FAILURE(EditMacroPausesAndDeleteEvents());
    ASSERT_NO_FATAL_FAILURE(MatrixColourBehindOtherWork());
    ASSERT_NO_FATAL_FAILURE(WritesCutByTheCableAreWrittenAgain());
    ASSERT_NO_FATAL_FAILURE(UnplugInTheMiddleOfASwitch());
}

INSTANTIATE_TEST_SUITE_P(EveryModel, Keep, ::testing::ValuesIn(sim::Models()), ModelTestName);

}  // namespace
}  // namespace scenario
