// The custom-key page, driven through the real main window against the
// simulated keyboard: what the user picks is stored in the key's row and
// reaches the keyboard as the key's 3-byte record.
#include <windows.h>
// (after windows.h)
#include <imm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "CCheckButton.h"
#include "CKeyTestCtrl.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyFuncValue.h"
#include "KeyLayerCtrl.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MEdit.h"
#include "KeyboardRules.h"
#include "OtherProgram.h"
#include "PageFixture.h"
#include "ProfileList.h"
#include "RealInput.h"
#include "TabCtrlEx.h"
#include "device/DeviceCommands.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/AppEnvironment.h"
#include "services/TextIds.h"

namespace pagetest {
namespace {

using WEXA::MEdit;

const int kCustomKeyPageTab = 4;
const int kKeyF1 = 0x3A, kCustomKeyA = 0x04, kKeyEsc = 0x29;

class CustomKeyPage : public PageFixture
{
protected:
    void SetUp() override
    {
        Start("Kestrova-K87", SW_SHOW);
        SetForegroundWindow(harness->Window());
        OpenTab(kCustomKeyPageTab);
    }

    CustomKeysPage& Page() { return KeyboardDlgTestAccess::Page<::CustomKeysPage>(Dlg()); }

    // A click on the category tab that carries `category`.
    void ChooseCategory(int category)
    {
        harness->ChooseCategory(category, testutil::MainWindowHarness::ClickBy::Messages);
    }

    // A click on the tile carrying `value` (the grid shows it first).
    void PickTile(int value) { harness->RaiseTilePick(value); }

    KeyMacroData Row(int key, int layer = 0)
    {
        KeyMacroData row;
        EXPECT_TRUE(Db().GetKeyMacro(1, layer, key, row)) << "key " << key;
        return row;
    }

    // ---- arrangements ----
    // The key's row on the layer holds the function, as if stored before
    // (nothing is sent); a null `text` keeps the row's own.
    bool StoreFunction(int key, int type, int value, int value2 = 0, const wchar_t* text = nullptr,
                       int layer = 0)
    {
        KeyMacroData row = Row(key, layer);
        row.macro_type = type;
        row.macro_value = value;
        row.macro_value2 = value2;
        row.macro_value3 = 0;
        if (text) row.macro_desc = text;
        return Db().UpdateKeyMacro(row);
    }
    // A macro whose one event presses A, stored to play `playTimes` times
    // when given; its id.
    int MacroWithAnEvent(const wchar_t* name, int playTimes = 0)
    {
        const int macro = Db().AddMacro(name);
        MacroRecordData event;
        event.macro_id = macro;
        event.type = 2;
        event.value = 4;
        Db().InsertMacroRecords({event});
        if (playTimes > 0) {
            MacroData stored;
            EXPECT_TRUE(Db().GetMacro(macro, stored));
            stored.play_type = 0;
            stored.play_times = playTimes;
            Db().UpdateMacro(stored);
        }
        return macro;
    }
    // The key clicked on the picture, then the category's tile carrying
    // `value`: the key gets that function as the user gives it.
    bool AssignTile(int key, int category, int value)
    {
        if (!ClickKey(key)) return false;
        ChooseCategory(category);
        PickTile(value);
        return true;
    }

    int IndexOf(int key)
    {
        for (size_t i = 0; i < model->keyCount; ++i)
            if (model->keys[i].usage == key) return model->keys[i].keyIndex;
        return -1;
    }

    // The one key-record write the keyboard got: command, offset, bytes.
    void ExpectKeyWrite(int command, int key, const std::string& bytes)
    {
        std::vector<sim::Request> requests = DataRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Command(), command);
        EXPECT_EQ(requests[0].Offset(), 3 * IndexOf(key));
        EXPECT_EQ(requests[0].Length(), 3);
        EXPECT_EQ(Hex(requests[0].Data()), bytes);
    }

    // What the keyboard picture shows on the key.
    std::wstring KeyName(int code)
    {
        for (const WEXA::KEY_INFO* key :
             Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems())
            if (key->nKeyCode == code) return static_cast<const wchar_t*>(key->strName);
        return L"(none)";
    }

    // Opens the combination field as a click into it does.
    MEdit* OpenComboField()
    {
        auto* field = Control<WEXA::MEdit>(ids::keys::kComboField);
        EXPECT_NE(field, nullptr);
        if (!field) return nullptr;
        EXPECT_TRUE(harness->Click(ids::keys::kComboField));
        EXPECT_TRUE(harness->HandlePosted());
        return field;
    }

    // ---- real input: the system's pointer and keyboard ----
    // A click on a key of the keyboard picture.
    bool PressKeyOnPicture(int keyCode)
    {
        POINT at;
        return harness->KeyPoint(keyCode, at) && harness->ClickAt(at) && harness->HandlePosted();
    }
    // A click in the middle of a control of the page.
    bool PressControl(UINT id)
    {
        WEXA::MControl* control = Dlg().Ctl(id);
        return control && harness->ClickAt(control->GetRect().CenterPoint()) &&
               harness->HandlePosted();
    }
    // A key of the real keyboard pressed and released while the combination
    // field captures; true once the field shows `shown`.
    bool PressCapturedKey(WORD vk, const wchar_t* shown)
    {
        testutil::SendKeyInput(vk, false);
        testutil::SendKeyInput(vk, true);
        MEdit* field = Control<MEdit>(ids::keys::kComboField);
        return harness->PumpUntil([&] { return std::wstring(field->GetEditText()) == shown; });
    }

    // A key event as the global keyboard hook delivers it.
    LRESULT HookKey(UINT message, int vk)
    {
        KBDLLHOOKSTRUCT event = {};
        event.vkCode = DWORD(vk);
        event.scanCode = MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_VSC);
        return SendMessageW(harness->Window(), KBM_HOOK_KEY, message,
                            reinterpret_cast<LPARAM>(&event));
    }
};

TEST_F(CustomKeyPage, CategoryTabsAndTheirTiles)
{
    auto* tabs = Control<WEXA::TabCtrlEx>(ids::keys::kFunctionTypeTab);
    ASSERT_NE(tabs, nullptr);
    const int data[] = {2, 6, 12, 13, 5, 3};
    const int texts[] = {205, 206, 207, 208, 210, 211};
    ASSERT_EQ(tabs->GetItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        WEXA::TABITEM_INFO item;
        ASSERT_TRUE(tabs->GetItemInfo(i, item));
        EXPECT_EQ(item.data, data[i]);
        EXPECT_EQ(std::wstring(item.text), LanguageText(1033, texts[i]));
    }
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetItemCount(), 103) << "the keys category is shown first";
    // Two macros, one with events.
    MacroData macro;
    Db().AddMacro(L"New Macro 3");
    Db().AddMacro(L"Copy");
    struct Case
    {
        int category, tiles, contentHeight;
        bool gridShown, comboShown, playModeShown;
    };
    const Case cases[] = {
        {6, 18, 200, true, false, false}, {12, 74, 470, true, false, false},
        {13, 0, 200, false, true, false}, {5, 7, 200, true, false, false},
        {3, 2, 60, true, false, true},    {2, 103, 720, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        ChooseCategory(c.category);
        EXPECT_EQ(grid->IsVisible() != 0, c.gridShown);
        if (c.gridShown) {
            EXPECT_EQ(grid->GetItemCount(), c.tiles);
            // The content is never lower than the grid itself.
            EXPECT_EQ(grid->GetAllHeight(), std::max(c.contentHeight, grid->GetRect().Height()));
        }
        EXPECT_EQ(Dlg().Ctl(ids::keys::kComboSaveButton)->IsVisible() != 0, c.comboShown);
        EXPECT_EQ(Dlg().Ctl(ids::keys::kLeftCtrlToggle)->IsVisible() != 0, c.comboShown);
        EXPECT_EQ(Dlg().Ctl(ids::keys::kPlayModeRadioFirst)->IsVisible() != 0, c.playModeShown);
        EXPECT_EQ(grid->GetRect().right, c.category == 3 ? 855 : 1380);
    }
    ChooseCategory(3);
    EXPECT_EQ(std::wstring(grid->GetItemText(0)), LanguageText(1033, 351) + L" 3");
    EXPECT_EQ(std::wstring(grid->GetItemText(1)), L"Copy");
}

// A click on a key shows its function's tile whole, wherever it lies in the
// grid: the tiles of the keys' first row (Esc) and of a row below the grid's
// edge (F1, 12) and back up again.
TEST_F(CustomKeyPage, TheClickedKeysFunctionShowsWhole)
{
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    ChooseCategory(2);
    ASSERT_GT(grid->GetAllHeight(), grid->GetRect().Height()) << "the keys grid scrolls";
    for (int key : {kKeyF1, kKeyEsc, 0x45 /* F12 */, kCustomKeyA}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(ClickKey(key));
        ASSERT_TRUE(harness->HandlePosted());
        const int index = grid->GetSelectItem();
        ASSERT_GE(index, 0);
        ASSERT_EQ(grid->GetItemData(index), key);
        const int H = grid->GetRect().Height();
        const int pitch = WEXA::KeyFuncValue::TILE_WIDTH + WEXA::KeyFuncValue::TILE_GAP;
        const int perRow = (grid->GetRect().Width() - 5 - 1) / pitch;
        const int top =
            (index / perRow) * (WEXA::KeyFuncValue::TILE_HEIGHT + WEXA::KeyFuncValue::TILE_GAP);
        // What shows is what the grid last drew: wait for the drawing that
        // follows the scroll.
        harness->PumpUntil([&] {
            const int drawn = grid->GetScrollOffset();
            return drawn <= top && top + WEXA::KeyFuncValue::TILE_HEIGHT <= drawn + H;
        });
        const int offset = grid->GetScrollOffset();
        EXPECT_LE(offset, top) << "row " << index / perRow;
        EXPECT_LE(top + WEXA::KeyFuncValue::TILE_HEIGHT, offset + H) << "row " << index / perRow;
    }
}

// A tile is shown chosen only when it is the clicked key's stored function,
// type and value, never by the key's code alone: a plain E (usage 8) is no
// macro 8 and no special function 8 ("To3"), a G (usage 10) left by a reset
// is no macro 10, a combination is not its key's tile, and a key whose
// function the shown category lacks leaves no tile chosen from the key
// clicked before. By real clicks on the categories and on the keys.
TEST_F(CustomKeyPage, OnlyTheKeysOwnFunctionIsShownChosen)
{
    std::vector<int> macros;
    for (int i = 1; i <= 10; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"M%d", i);
        macros.push_back(Db().AddMacro(name));
    }
    ASSERT_EQ(macros[7], 8) << "macro ids that a key's usage can meet";
    ASSERT_EQ(macros[9], 10);
    const int kKeyE = 0x08, kKeyG = 0x0A, kKeyF2 = 0x3B;
    ASSERT_TRUE(StoreFunction(kKeyE, 2, kKeyE));
    ASSERT_TRUE(StoreFunction(kKeyG, 2, kKeyG));
    ASSERT_TRUE(StoreFunction(kKeyA, 2, kKeyA, 0x01));  // LCtrl + A
    ASSERT_TRUE(StoreFunction(kKeyF1, 3, macros[7]));
    ASSERT_TRUE(StoreFunction(kKeyF2, 12, 8));   // "To3"
    ASSERT_TRUE(StoreFunction(kKeyEsc, 5, 90));  // a mouse button, code 90 as the keypad's 2
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    const struct
    {
        int category, key;
        int chosen;  // the value of the tile shown chosen, -1 none
    } cases[] = {
        {3, kKeyF1, macros[7]}, {3, kKeyE, -1},   {3, kKeyG, -1},   {3, kKeyF2, -1},
        {12, kKeyF2, 8},        {12, kKeyE, -1},  {12, kKeyF1, -1}, {2, kKeyE, kKeyE},
        {2, kKeyA, -1},         {2, kKeyEsc, -1}, {5, kKeyEsc, 90}, {5, kKeyG, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " key " << c.key);
        if (harness->CategoryTabs()->GetCurData() != c.category)
            harness->ChooseCategory(c.category);
        ASSERT_TRUE(PressKeyOnPicture(c.key));
        const int index = grid->GetSelectItem();
        EXPECT_EQ(index < 0 ? -1 : grid->GetItemData(index), c.chosen);
    }
    // Chosen again on the category's tab: the key's function, when it has one.
    ASSERT_TRUE(PressKeyOnPicture(kKeyF2));
    harness->ChooseCategory(12);
    ASSERT_GE(grid->GetSelectItem(), 0);
    EXPECT_EQ(grid->GetItemData(grid->GetSelectItem()), 8);
    harness->ChooseCategory(3);
    EXPECT_EQ(grid->GetSelectItem(), -1);
}

// The play mode of a macro key by real clicks and keys: radio 91 plays the
// macro the number of times typed in the field on its own row (play mode 0
// with that count; an empty field counts as 1), radios 92, 93 and 94 are
// play modes 1, 2 and 3 and grey the field. Each radio's record reaches the
// keyboard and the macro keeps the play setting. A macro picked shows its
// play setting and the key gets that setting.
TEST_F(CustomKeyPage, EachPlayModeRadioGivesItsRecord)
{
    Db().AddMacro(L"Other");  // the macro below is second in the table
    const int macro = MacroWithAnEvent(L"Fire", 4);
    auto* field = Control<MEdit>(ids::keys::kPlayModeStore);
    auto radio = [&](UINT id) { return Control<WEXA::CRadioButton>(id); };
    ASSERT_TRUE(field && radio(ids::keys::kPlayModeRadioFirst));

    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    harness->ChooseCategory(3);
    EXPECT_EQ(field->GetRect().top, radio(ids::keys::kPlayModeRadioFirst)->GetRect().top)
        << "the count stands on the row of the radio that uses it";
    EXPECT_LE(radio(ids::keys::kPlayModeRadioFirst)->GetRect().right, field->GetRect().left);
    ClearLog();
    harness->PaintNow();  // the tiles' places are those drawn
    POINT tile;
    ASSERT_TRUE(harness->TilePoint(macro, tile));
    ASSERT_TRUE(harness->ClickAt(tile) && harness->HandlePosted());
    EXPECT_TRUE(radio(ids::keys::kPlayModeRadioFirst)->GetCheck());
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_EQ(std::wstring(field->GetTitleEx()), L"4");
    RunQueuedTasks();
    ExpectKeyWrite(0x1B, kKeyF1, "61 01 04");

    const struct
    {
        UINT radio;
        const wchar_t* typed;  // into the count field, nullptr: nothing
        int mode, count;       // count -1: none the record carries
        const char* record;
    } steps[] = {
        {ids::keys::kPlayModeRadio3, nullptr, 2, -1, "60 01 02"},
        {ids::keys::kPlayModeRadioLast, nullptr, 3, -1, "60 01 03"},
        {ids::keys::kPlayModeRadioFirst, L"7", 0, 7, "61 01 07"},
        {ids::keys::kPlayModeRadio2, nullptr, 1, -1, "60 01 01"},
        {ids::keys::kPlayModeRadioFirst, L"300", 0, 255, "61 01 FF"},
        {ids::keys::kPlayModeRadioLast, nullptr, 3, -1, "60 01 03"},
        {ids::keys::kPlayModeRadioFirst, L"", 0, 1, "60 01 00"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.record);
        ClearLog();
        ASSERT_TRUE(PressControl(step.radio));
        for (UINT id = ids::keys::kPlayModeRadioFirst; id <= ids::keys::kPlayModeRadioLast; ++id)
            EXPECT_EQ(radio(id)->GetCheck() != 0, id == step.radio) << "radio " << id;
        EXPECT_EQ(field->IsEnabled() != 0, step.radio == ids::keys::kPlayModeRadioFirst);
        if (step.typed) {
            ASSERT_TRUE(PressControl(ids::keys::kPlayModeStore));
            ASSERT_NE(field->GetEditHwnd(), nullptr) << "the field takes no typing";
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(harness->TypeKey(VK_BACK));
            harness->TypeText(step.typed);
            // Left for the page's background: the count is stored.
            ASSERT_TRUE(PressControl(ids::keys::kPlayModeLabel));
            ASSERT_TRUE(harness->PumpUntil([&] { return field->GetEditHwnd() == nullptr; }));
        }
        RunQueuedTasks();
        const KeyMacroData row = Row(kKeyF1);
        EXPECT_EQ(row.macro_type, 3);
        EXPECT_EQ(row.macro_value, macro);
        EXPECT_EQ(row.macro_value2, step.mode);
        MacroData stored;
        ASSERT_TRUE(Db().GetMacro(macro, stored));
        EXPECT_EQ(stored.play_type, step.mode) << "the macro keeps its play setting";
        if (step.count >= 0) {
            EXPECT_EQ(row.macro_value3, step.count);
            EXPECT_EQ(stored.play_times, step.count);
        }
        std::vector<sim::Request> requests = DataRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().Offset(), 3 * IndexOf(kKeyF1));
        EXPECT_EQ(Hex(requests.back().Data()), step.record);
    }
    EXPECT_EQ(std::wstring(field->GetTitleEx()), L"1") << "an empty field counts as 1";
}

// A macro picked by a real click is assigned with its own play setting, on
// its radio: play type 0 with its count on radio 91, play types 1, 2 and 3
// on radios 92, 93 and 94 (a macro of play type 3 is not played once).
TEST_F(CustomKeyPage, APickedMacroIsAssignedWithItsOwnPlaySetting)
{
    const struct
    {
        int playType, playTimes;
        UINT radio;
        const char* record;
    } cases[] = {
        {0, 6, ids::keys::kPlayModeRadioFirst, "61 00 06"},
        {1, 1, ids::keys::kPlayModeRadio2, "60 01 01"},
        {2, 1, ids::keys::kPlayModeRadio3, "60 02 02"},
        {3, 1, ids::keys::kPlayModeRadioLast, "60 03 03"},
    };
    std::vector<int> macros;
    for (const auto& c : cases) {
        macros.push_back(MacroWithAnEvent(L"Fire"));
        MacroData stored;
        ASSERT_TRUE(Db().GetMacro(macros.back(), stored));
        stored.play_type = c.playType;
        stored.play_times = c.playTimes;
        ASSERT_TRUE(Db().UpdateMacro(stored));
    }
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    harness->ChooseCategory(3);
    harness->PaintNow();  // the tiles' places are those drawn
    for (size_t i = 0; i < macros.size(); ++i) {
        SCOPED_TRACE(cases[i].record);
        ClearLog();
        POINT tile;
        ASSERT_TRUE(harness->TilePoint(macros[i], tile));
        ASSERT_TRUE(harness->ClickAt(tile) && harness->HandlePosted());
        for (UINT id = ids::keys::kPlayModeRadioFirst; id <= ids::keys::kPlayModeRadioLast; ++id)
            EXPECT_EQ(Control<WEXA::CRadioButton>(id)->GetCheck() != 0, id == cases[i].radio)
                << "radio " << id;
        const KeyMacroData row = Row(kKeyF1);
        EXPECT_EQ(row.macro_type, 3);
        EXPECT_EQ(row.macro_value, macros[i]);
        EXPECT_EQ(row.macro_value2, cases[i].playType);
        RunQueuedTasks();
        ExpectKeyWrite(0x1B, kKeyF1, cases[i].record);
    }
}

// A macro key read back from the keyboard with each play mode checks that
// mode's radio when the key is clicked: play mode 0 radio 91 with the count
// beside it (1 when the record carries none), modes 1, 2 and 3 radios 92, 93
// and 94.
TEST_F(CustomKeyPage, AKeyReadBackWithAPlayModeChecksItsRadio)
{
    Db().AddMacro(L"Other");  // the macro below is second in the table
    const int macro = MacroWithAnEvent(L"Fire");
    auto* field = Control<MEdit>(ids::keys::kPlayModeStore);
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_TRUE(field && grid);
    const struct
    {
        uint8_t kind, last;  // the record: kind, macro position 1, last byte
        UINT radio;
        const wchar_t* count;
    } cases[] = {
        {0x61, 5, ids::keys::kPlayModeRadioFirst, L"5"},
        {0x60, 3, ids::keys::kPlayModeRadioLast, L"1"},
        {0x60, 0, ids::keys::kPlayModeRadioFirst, L"1"},
        {0x60, 1, ids::keys::kPlayModeRadio2, L"1"},
        {0x60, 2, ids::keys::kPlayModeRadio3, L"1"},
    };
    harness->ChooseCategory(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.last));
        sim::Bytes& table = keyboard->Block(0x1A);
        const size_t at = size_t(3 * IndexOf(kKeyF1));
        ASSERT_LT(at + 2, table.size());
        table[at] = c.kind;
        table[at + 1] = 1;
        table[at + 2] = c.last;
        {
            CAutoLock hold(Dlg().DeviceStateLock());
            HidDeviceManager& hid = HidDeviceManager::Instance();
            BeginDeviceSession(hid);
            ASSERT_TRUE(Dlg().ReadKeyFunctions());
            EndDeviceSession(hid);
        }
        ASSERT_EQ(Row(kKeyF1).macro_value, macro);
        ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
        ASSERT_GE(grid->GetSelectItem(), 0);
        EXPECT_EQ(grid->GetItemData(grid->GetSelectItem()), macro);
        for (UINT id = ids::keys::kPlayModeRadioFirst; id <= ids::keys::kPlayModeRadioLast; ++id)
            EXPECT_EQ(Control<WEXA::CRadioButton>(id)->GetCheck() != 0, id == c.radio)
                << "radio " << id;
        EXPECT_EQ(std::wstring(field->GetTitleEx()), c.count);
        EXPECT_EQ(field->IsEnabled() != 0, c.radio == ids::keys::kPlayModeRadioFirst);
    }
}

TEST_F(CustomKeyPage, KeyCombinationReachesTheKeyboard)
{
    ASSERT_TRUE(ClickKey(kKeyF1));
    EXPECT_EQ(Dlg().Host().SelectedKey(), kKeyF1);
    ChooseCategory(13);
    ASSERT_TRUE(harness->Click(ids::keys::kLeftCtrlToggle));    // LCtrl
    ASSERT_TRUE(harness->Click(ids::keys::kRightShiftToggle));  // RShift
    MEdit* field = OpenComboField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(Page().ComboCaptureActive());
    EXPECT_EQ(HookKey(WM_KEYDOWN, 'A'), 1) << "the captured key is swallowed";
    EXPECT_EQ(std::wstring(field->GetTitleEx()), L"A");
    ASSERT_TRUE(harness->Click(ids::keys::kComboSaveButton));
    const KeyMacroData row = Row(kKeyF1);
    EXPECT_EQ(row.macro_type, 2);
    EXPECT_EQ(row.macro_value, 0x04);
    EXPECT_EQ(row.macro_value2, 0x21);
    EXPECT_EQ(std::wstring(row.macro_desc), L"LCtrl+ RShift + A");
    EXPECT_FALSE(Page().ComboCaptureActive()) << "the save button took the focus";
    RunQueuedTasks();
    ExpectKeyWrite(0x1B, kKeyF1, "10 21 04");
    EXPECT_EQ(KeyName(kKeyF1), L"LCtrl+ RShift + A");
}

// The combination editor's Key field, by real clicks: it shows the selected
// key's stored key (and the toggles its modifiers), follows the selection from
// key to key, and Save stores and sends the key it shows.
TEST_F(CustomKeyPage, TheKeyFieldShowsTheSelectedKeysStoredKeyAndSaveSendsIt)
{
    ASSERT_TRUE(StoreFunction(kKeyF1, 2, 0x06 /* C */, 0x01, L"LCtrl + C"));
    ASSERT_TRUE(StoreFunction(kKeyEsc, 2, kKeyEsc, 0, L"Esc"));
    harness->ChooseCategory(13);
    MEdit* field = Control<MEdit>(ids::keys::kComboField);
    auto* lctrl = Control<WEXA::MButton3>(ids::keys::kLeftCtrlToggle);
    auto* rshift = Control<WEXA::MButton3>(ids::keys::kRightShiftToggle);
    ASSERT_TRUE(field && lctrl && rshift);
    const struct
    {
        int key;
        const wchar_t* shown;
        bool lctrl;
    } steps[] = {{kKeyF1, L"C", true}, {kKeyEsc, L"Esc", false}, {kKeyF1, L"C", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_TRUE(PressKeyOnPicture(step.key));
        ASSERT_EQ(Dlg().Host().SelectedKey(), step.key);
        EXPECT_EQ(std::wstring(field->GetEditText()), step.shown);
        EXPECT_EQ(lctrl->GetCheck() != 0, step.lctrl);
        EXPECT_EQ(rshift->GetCheck(), 0);
    }
    // RShift added and saved: the key the field shows goes with it.
    ASSERT_TRUE(PressControl(ids::keys::kRightShiftToggle));
    ASSERT_TRUE(PressControl(ids::keys::kComboSaveButton));
    const KeyMacroData row = Row(kKeyF1);
    EXPECT_EQ(row.macro_type, 2);
    EXPECT_EQ(row.macro_value, 0x06);
    EXPECT_EQ(row.macro_value2, 0x21);
    EXPECT_EQ(std::wstring(row.macro_desc), L"LCtrl+ RShift + C");
    RunQueuedTasks();
    ExpectKeyWrite(0x1B, kKeyF1, "10 21 06");
}

// What the Key field shows is what Save stores and sends, by real clicks and
// keys: A is captured and saved; the field opened again starts empty (the
// open box does not keep the name of the key captured before while no key is
// captured), so LCtrl saved without a new key stores and sends the modifier
// alone, named alone.
TEST_F(CustomKeyPage, AKeyFieldOpenedAgainShowsNoKeyUntilOneIsPressed)
{
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    harness->ChooseCategory(13);
    MEdit* field = Control<MEdit>(ids::keys::kComboField);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(PressControl(ids::keys::kComboField));
    ASSERT_TRUE(Page().ComboCaptureActive());
    EXPECT_EQ(std::wstring(field->GetEditText()), L"") << "an opened field starts empty";
    ASSERT_TRUE(PressCapturedKey('A', L"A"));
    ASSERT_TRUE(PressControl(ids::keys::kComboSaveButton));
    // The field's box is a window of its own: the click elsewhere ends the
    // capture when the system moves the keyboard focus, which under Wine
    // can come after the click itself was handled.
    ASSERT_TRUE(harness->PumpUntil([&] { return !Page().ComboCaptureActive(); }));
    EXPECT_EQ(Row(kKeyF1).macro_value, kCustomKeyA);
    EXPECT_EQ(std::wstring(Row(kKeyF1).macro_desc), L"A");
    RunQueuedTasks();
    ClearLog();

    // Opened again, no key pressed, LCtrl, saved.
    ASSERT_TRUE(PressControl(ids::keys::kComboField));
    ASSERT_TRUE(Page().ComboCaptureActive());
    EXPECT_EQ(std::wstring(field->GetEditText()), L"")
        << "the field shows a key although none is captured";
    ASSERT_TRUE(PressControl(ids::keys::kLeftCtrlToggle));
    ASSERT_TRUE(PressControl(ids::keys::kComboSaveButton));
    const KeyMacroData row = Row(kKeyF1);
    EXPECT_EQ(row.macro_type, 2);
    EXPECT_EQ(row.macro_value, 0);
    EXPECT_EQ(row.macro_value2, 0x01);
    EXPECT_EQ(std::wstring(row.macro_desc), L"LCtrl");
    EXPECT_EQ(std::wstring(field->GetEditText()), L"");
    RunQueuedTasks();
    ExpectKeyWrite(0x1B, kKeyF1, "10 01 00");
}

// Each refusal names its own cause: no key selected on the picture, or a
// combination with nothing in it.
TEST_F(CustomKeyPage, ACombinationWithoutAKeyOrWithNothingInItIsRefusedForItsCause)
{
    ChooseCategory(13);
    ASSERT_LE(Dlg().Host().SelectedKey(), 0);
    ASSERT_TRUE(PressControl(ids::keys::kLeftCtrlToggle));
    std::wstring shown = AnswerMessageBox(1, [&] { harness->Click(ids::keys::kComboSaveButton); });
    EXPECT_EQ(shown, LanguageText(1033, 230)) << "the owner is told to select a key";
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty());

    ASSERT_TRUE(ClickKey(kKeyF1));
    const KeyMacroData before = Row(kKeyF1);
    // The field shows F1's own key until it is opened, which empties it.
    ASSERT_NE(OpenComboField(), nullptr);
    shown = AnswerMessageBox(1, [&] { harness->Click(ids::keys::kComboSaveButton); });
    EXPECT_EQ(shown, LanguageText(1033, 234)) << "the owner is told the combination is empty";
    const KeyMacroData after = Row(kKeyF1);
    EXPECT_EQ(after.macro_type, before.macro_type);
    EXPECT_EQ(after.macro_value, before.macro_value);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty()) << "nothing is written to the key";
}

TEST_F(CustomKeyPage, CaptureEndsWhenTheFieldLosesFocusAndGivesTheInputMethodBack)
{
    ChooseCategory(13);
    MEdit* field = OpenComboField();
    ASSERT_NE(field, nullptr);
    HWND edit = field->GetEditHwnd();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Page().ComboCaptureActive());
    EXPECT_FALSE(Page().KeyTestActive()) << "the key test's raw input is off meanwhile";
    // Another control takes the focus (as a click elsewhere or Alt+Tab does).
    SetFocus(harness->Window());
    ASSERT_TRUE(harness->HandlePosted());
    EXPECT_FALSE(Page().ComboCaptureActive());
    EXPECT_EQ(InputHookManager::GetActive(), nullptr) << "no hook is left swallowing keys";
    EXPECT_TRUE(Page().KeyTestActive());
    EXPECT_FALSE(Page().ComboImeTaken()) << "the input method context was given back";

    // A hook event that arrives after the field lost the keyboard some other
    // way ends the capture and lets the key through.
    field = OpenComboField();
    ASSERT_TRUE(Page().ComboCaptureActive());
    SetFocus(harness->Window());
    KeyboardDlgTestAccess::HookPurpose(Dlg()) = 2;  // as if the field's end never arrived
    EXPECT_EQ(HookKey(WM_KEYDOWN, 'B'), 0);
    EXPECT_FALSE(Page().ComboCaptureActive());

    // The field's opening heard late, when its box (still shown) no longer
    // has the keyboard, starts no capture: no focus loss would come to end it.
    ASSERT_NE(field->GetEditHwnd(), nullptr);
    ASSERT_NE(GetFocus(), field->GetEditHwnd());
    harness->SendControlEvent(ids::keys::kComboField, 30);
    EXPECT_FALSE(Page().ComboCaptureActive());
    EXPECT_EQ(InputHookManager::GetActive(), nullptr) << "no hook is left swallowing keys";
}

TEST_F(CustomKeyPage, KeyWithoutARowGetsOne)
{
    Db().m_db.Exec("DELETE FROM t_key_macro_data WHERE fn_layer = 0 AND key_code = 41");
    KeyMacroData none;
    ASSERT_FALSE(Db().GetKeyMacro(1, 0, kKeyEsc, none));
    ASSERT_TRUE(AssignTile(kKeyEsc, 5, 90));
    const KeyMacroData row = Row(kKeyEsc);
    EXPECT_EQ(row.macro_type, 5);
    EXPECT_EQ(row.macro_value, 90);
    RunQueuedTasks();
    std::vector<sim::Request> requests = DataRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Offset(), 3 * IndexOf(kKeyEsc));
    EXPECT_EQ(requests[0].Data()[0], 0x40) << "a mouse record, not the default key";
}

TEST_F(CustomKeyPage, MouseAndMacroSurviveAReloadFromTheKeyboard)
{
    const int macro = MacroWithAnEvent(L"Fire", 4);

    ASSERT_TRUE(AssignTile(kKeyF1, 5, 91));
    ASSERT_TRUE(AssignTile(kKeyEsc, 3, macro));
    EXPECT_EQ(std::wstring(Control<MEdit>(ids::keys::kPlayModeStore)->GetTitleEx()), L"4")
        << "the macro's play count";
    EXPECT_TRUE(Control<WEXA::CRadioButton>(ids::keys::kPlayModeRadioFirst)->GetCheck());
    // A play count typed: 300 is held at 255.
    Control<MEdit>(ids::keys::kPlayModeStore)->SetControlTitle(L"300");
    harness->SendControlEvent(ids::keys::kPlayModeStore, 29);
    RunQueuedTasks();
    const KeyMacroData mouse = Row(kKeyF1), assigned = Row(kKeyEsc);
    EXPECT_EQ(assigned.macro_type, 3);
    EXPECT_EQ(assigned.macro_value3, 255);

    // The profile is read back from the keyboard over rows that forgot it.
    KeyMacroData blank = mouse;
    blank.macro_type = 2;
    blank.macro_value = kKeyF1;
    Db().UpdateKeyMacro(blank);
    blank = assigned;
    blank.macro_type = 2;
    blank.macro_value = kKeyEsc;
    Db().UpdateKeyMacro(blank);
    {
        CAutoLock hold(Dlg().DeviceStateLock());
        HidDeviceManager& hid = HidDeviceManager::Instance();
        BeginDeviceSession(hid);
        ASSERT_TRUE(Dlg().ReadKeyFunctions());
        EndDeviceSession(hid);
    }
    const KeyMacroData mouseBack = Row(kKeyF1), macroBack = Row(kKeyEsc);
    EXPECT_EQ(mouseBack.macro_type, 5);
    EXPECT_EQ(mouseBack.macro_value, 91);
    EXPECT_EQ(macroBack.macro_type, 3);
    EXPECT_EQ(macroBack.macro_value, macro);
    EXPECT_EQ(macroBack.macro_value2, 0);
    EXPECT_EQ(macroBack.macro_value3, 255);
}

// While another program holds the settings file, by real clicks: the page
// says so once (not on every key), no tile is shown chosen for a key whose
// function cannot be read, and a refused choice (F1's H to B) is not shown
// as the key's; once the file is free the key's stored function shows again.
TEST_F(CustomKeyPage, WhileAnotherProgramHoldsTheFileThePageSaysSoOnceAndShowsNoRefusedChoice)
{
    const int kKeyH = 0x0B, kKeyB = 0x05;
    const int kHeldText = 967, kNotSavedHeldText = 961, kFreeAgainText = 966;
    ASSERT_TRUE(StoreFunction(kKeyF1, 2, kKeyH, 0, L"H"));
    Dlg().LoadKeyAssignments(1);
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    auto chosen = [&] {
        const int index = grid->GetSelectItem();
        return index < 0 ? -1 : grid->GetItemData(index);
    };
    auto told = [&](int text) {
        const std::vector<std::wstring> boxes = harness->MessageBoxes();
        return size_t(std::count(boxes.begin(), boxes.end(), LanguageText(1033, text)));
    };
    harness->RecordMessageBoxes(1);
    harness->ChooseCategory(2);
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    ASSERT_EQ(chosen(), kKeyH);

    const std::wstring file = static_cast<const wchar_t*>(DeviceDataDB::MakeFilePath(
        folder.c_str(), std::wstring(model->name, model->name + strlen(model->name)).c_str()));
    testutil::OtherProgram other(file.c_str(), true);
    ASSERT_TRUE(other.Held());
    harness->ClearMessageBoxes();
    ClearLog();
    for (int key : {kKeyEsc, kKeyF1, kCustomKeyA, kKeyF1}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(PressKeyOnPicture(key));
        ASSERT_TRUE(harness->HandlePosted());
        EXPECT_EQ(chosen(), -1) << "a function that cannot be read is not shown";
    }
    EXPECT_EQ(told(kHeldText), 1u) << "the page says the file is held, once";
    EXPECT_EQ(harness->MessageBoxes().size(), 1u);

    // F1's H to B, refused: told why, and B is not shown as F1's.
    harness->ClearMessageBoxes();
    harness->PaintNow();  // the tiles' places are those drawn
    POINT tile;
    ASSERT_TRUE(harness->TilePoint(kKeyB, tile));
    ASSERT_TRUE(harness->ClickAt(tile) && harness->HandlePosted());
    EXPECT_EQ(chosen(), -1) << "the refused choice stays shown";
    EXPECT_EQ(KeyName(kKeyF1), L"H");
    EXPECT_EQ(told(kNotSavedHeldText), 1u);
    EXPECT_EQ(harness->MessageBoxes().size(), 1u);
    harness->ClearMessageBoxes();
    ASSERT_TRUE(PressKeyOnPicture(kKeyEsc));
    ASSERT_TRUE(harness->HandlePosted());
    EXPECT_TRUE(harness->MessageBoxes().empty()) << "told again on another key";

    // Free again: the file is taken up again (read again, and the owner told
    // so once), and the key's stored function shows.
    other.Release();
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    ASSERT_TRUE(harness->HandlePosted());
    EXPECT_EQ(chosen(), kKeyH);
    EXPECT_EQ(told(kFreeAgainText), 1u);
    EXPECT_EQ(harness->MessageBoxes().size(), 1u);
    // What the file is read again with (a load of the profiles) reads the
    // keyboard and writes nothing to it.
    RunQueuedTasks();
    EXPECT_EQ(testutil::SettingsWrites(DataRequests()), std::vector<std::string>())
        << "nothing refused reaches the keyboard";
    EXPECT_NE(Row(kKeyF1).macro_value, kKeyB);
}

// A profile import makes the imported profile current: no key stays
// selected and no tile is shown chosen, neither the key's function before
// nor one just picked.
TEST_F(CustomKeyPage, AfterAProfileImportNoTileIsShownChosen)
{
    struct Chooser
    {
        std::wstring path;
        static bool Choose(void* self, HWND, bool, std::wstring& path)
        {
            path = static_cast<Chooser*>(self)->path;
            return !path.empty();
        }
    } chooser;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    chooser.path = std::wstring(temp) + L"kestrova_customkey_import.xml";
    Dlg().Hooks().SetFileChooser(&Chooser::Choose, &chooser);
    auto* list = Control<WEXA::ProfileList>(ids::main::kProfileList);
    ASSERT_NE(list, nullptr);
    list->SetSelectItem(0);
    Dlg().OnProfileMenuCommand(602);
    ASSERT_NE(GetFileAttributesW(chooser.path.c_str()), INVALID_FILE_ATTRIBUTES);

    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    const int kKeyB = 0x05;
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    harness->ChooseCategory(2);
    harness->PaintNow();  // the tiles' places are those drawn
    POINT tile;
    ASSERT_TRUE(harness->TilePoint(kKeyB, tile));
    ASSERT_TRUE(harness->ClickAt(tile) && harness->HandlePosted());
    ASSERT_GE(grid->GetSelectItem(), 0);
    ASSERT_EQ(grid->GetItemData(grid->GetSelectItem()), kKeyB);
    RunQueuedTasks();

    const int before = Dlg().Host().CurrentProfile();
    // The import button is pressed where it shows, else its event raised.
    WEXA::MControl* import = Dlg().Ctl(ids::main::kProfileImportButton);
    ASSERT_NE(import, nullptr);
    if (import->IsVisible() && import->IsParentVisible())
        ASSERT_TRUE(harness->Click(ids::main::kProfileImportButton));
    else
        harness->SendControlEvent(ids::main::kProfileImportButton, 2);
    ASSERT_NE(Dlg().Host().CurrentProfile(), before) << "imported";
    EXPECT_LE(Dlg().Host().SelectedKey(), 0);
    EXPECT_EQ(grid->GetSelectItem(), -1) << "a tile shown with no key selected";
    RunQueuedTasks();
    EXPECT_LE(Dlg().Host().SelectedKey(), 0);
    EXPECT_EQ(grid->GetSelectItem(), -1);
    DeleteFileW(chooser.path.c_str());
}

TEST_F(CustomKeyPage, MacroWithoutEventsIsRefused)
{
    const int macro = Db().AddMacro(L"Empty");
    ASSERT_TRUE(ClickKey(kKeyF1));
    ChooseCategory(3);
    const KeyMacroData before = Row(kKeyF1);
    const std::wstring shown = AnswerMessageBox(1, [&] { PickTile(macro); });
    EXPECT_EQ(shown, LanguageText(1033, 232));
    EXPECT_EQ(Row(kKeyF1).macro_type, before.macro_type);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty());
}

TEST_F(CustomKeyPage, LayerSwitchReloadsThePicture)
{
    ASSERT_TRUE(StoreFunction(kKeyF1, 6, 100, 0, L"Play", 1));
    auto* layers = Control<WEXA::KeyLayerCtrl>(ids::main::kKeyLayerTab);
    ASSERT_NE(layers, nullptr);
    // The second entry chosen; the selector reports the release as event 2.
    layers->SetCurrentLayer(1);
    harness->SendControlEvent(ids::main::kKeyLayerTab, 2);
    ASSERT_EQ(Dlg().Host().FnLayer(), 1);
    RunQueuedTasks();
    // Named as its tile is, whatever text was stored with it.
    EXPECT_EQ(KeyName(kKeyF1), LanguageText(1033, 264));
}

// One legend set: a key whose function is a key of this keyboard pressed alone
// shows that key's legend, as the picture shows it on every page ("~", not
// "Grave accent"), also after its rows are read again; the tooltip keeps the
// function's full name.
TEST_F(CustomKeyPage, KeysKeepTheirLegendsWhenTheirRowsAreRead)
{
    const int kGrave = 53, kCaps = 57, kLeftShift = 225;
    KeyMacroData grave = Row(kGrave);
    grave.macro_desc = L"Grave accent";
    Db().UpdateKeyMacro(grave);
    ASSERT_TRUE(StoreFunction(kKeyF1, 2, kCaps, 0, L"Caps Lock"));  // F1 sends Caps Lock
    // A sends Shift + B: shown by its name.
    ASSERT_TRUE(StoreFunction(kCustomKeyA, 2, 5, 2, L"LShift + B"));
    Dlg().LoadKeyAssignments(1);
    EXPECT_EQ(KeyName(kGrave), L"~");
    EXPECT_EQ(KeyName(kKeyF1), L"Caps");
    EXPECT_EQ(KeyName(kLeftShift), L"Shift");
    EXPECT_EQ(KeyName(kCustomKeyA), L"LShift + B");
    for (const WEXA::KEY_INFO* key :
         Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems()) {
        if (key->nKeyCode != kGrave) continue;
        EXPECT_EQ(std::wstring(key->strTip1), L"Grave accent");
        EXPECT_EQ(std::wstring(key->strLegend), L"~");
    }
}

TEST_F(CustomKeyPage, LayerChangeQueuesTheReloadUnlessOneIsWaiting)
{
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    Dlg().AppendTask(TASK_WRITE_KEY_FUNCTIONS);
    auto* layers = Control<WEXA::KeyLayerCtrl>(ids::main::kKeyLayerTab);
    for (int layer : {2, 3, 1}) {
        layers->SetCurrentLayer(layer);
        harness->SendControlEvent(ids::main::kKeyLayerTab, 2);
        EXPECT_EQ(Dlg().Host().FnLayer(), layer);
    }
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Snapshot(), (std::vector<int>{8, 7}))
        << "a change behind another task is not lost, and repeats do not pile up";
    Dlg().FlushTasks();
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
}

TEST_F(CustomKeyPage, WithNoKeySelectedAPickWritesNothingAndSaysSo)
{
    // F1 remapped to a mouse button, on the keyboard too.
    ASSERT_TRUE(AssignTile(kKeyF1, 5, 90));
    RunQueuedTasks();
    const sim::Bytes keys = keyboard->Block(0x1A);
    // A release on a blank spot of the picture: no key is selected.
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    const CRect area = picture->GetRect();
    CPoint blank(-1, -1);
    for (int y = area.top + 1; y < area.bottom && blank.x < 0; y += 3)
        for (int x = area.left + 1; x < area.right && blank.x < 0; x += 3)
            if (picture->GetKeyCodeByPoint(CPoint(x - area.left, y - area.top)) <= 0 &&
                picture->GetKeyCodeByPoint(CPoint(x, y)) <= 0)
                blank = CPoint(x, y);
    ASSERT_GE(blank.x, 0);
    const LPARAM at = MAKELPARAM(blank.x, blank.y);
    SendMessageW(harness->Window(), WM_MOUSEMOVE, 0, at);
    SendMessageW(harness->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(harness->Window(), WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(harness->HandlePosted());
    ASSERT_LE(Dlg().Host().SelectedKey(), 0);
    ClearLog();

    const int macro = MacroWithAnEvent(L"Fire");
    const struct
    {
        const char* what;
        std::function<void()> act;
    } picks[] = {
        {"mouse tile", [&] { PickTile(91); }},
        {"macro tile",
         [&] {
             ChooseCategory(3);
             PickTile(macro);
         }},
        {"play-mode radio", [&] { harness->Click(ids::keys::kPlayModeRadio3); }},
        {"repeat field", [&] { harness->SendControlEvent(ids::keys::kPlayModeStore, 29); }},
    };
    ChooseCategory(5);
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.what);
        const std::wstring shown = AnswerMessageBox(1, pick.act);
        EXPECT_EQ(shown, LanguageText(1033, 230)) << "the user is told to pick a key";
        EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty())
            << "nothing is written to the keyboard";
    }
    RunQueuedTasks();
    EXPECT_TRUE(DataRequests().empty());
    EXPECT_EQ(keyboard->Block(0x1A), keys) << "the layer keeps the user's remaps";
    EXPECT_EQ(Row(kKeyF1).macro_type, 5);
    EXPECT_EQ(Row(kKeyF1).macro_value, 90);
}

// The page acts only on a key the picture shows picked: a key picked stays
// outlined while another Fn layer's functions are shown on the keys, and the
// tile picked then is that key's on that layer; once the page has been left
// and opened again no key is outlined, no tile is marked, and a tile picked
// asks for a key and changes nothing (before, the key picked earlier, no
// longer outlined, was remapped).
TEST_F(CustomKeyPage, OnlyAKeyShownPickedIsRemapped)
{
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    auto* layers = Control<WEXA::KeyLayerCtrl>(ids::main::kKeyLayerTab);
    auto* grid = Control<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    auto pressedKey = [&] {
        const int index = picture->GetPressedIndex();
        const std::vector<WEXA::KEY_INFO*> keys = picture->GetKeyItems();
        return index >= 0 && index < int(keys.size()) ? keys[size_t(index)]->nKeyCode : 0;
    };
    auto markedTile = [&] {
        int value = 0;
        CString text;
        grid->GetCurValue(value, text);
        return text.IsEmpty() ? 0 : value;
    };
    auto clickTab = [&](int position) {
        const POINT at = CRect(Dlg().MainTab()->GetItemInfo(position)->rect).CenterPoint();
        ASSERT_TRUE(harness->ClickAt(at));
        ASSERT_TRUE(harness->HandlePosted());
    };
    ASSERT_TRUE(PressKeyOnPicture(kKeyF1));
    ASSERT_EQ(pressedKey(), kKeyF1);
    // Fn layer 2, by a click on its entry: its functions are read onto the keys.
    CRect entry = layers->GetLayerRect(1);
    entry.OffsetRect(layers->GetRect().TopLeft());
    ASSERT_TRUE(harness->ClickAt(entry.CenterPoint()));
    ASSERT_TRUE(harness->HandlePosted());
    ASSERT_EQ(Dlg().Host().FnLayer(), 1);
    RunQueuedTasks();
    EXPECT_EQ(pressedKey(), kKeyF1) << "the key picked is still shown picked";
    ChooseCategory(5);
    POINT tile;
    ASSERT_TRUE(harness->TilePoint(90, tile));
    ASSERT_TRUE(harness->ClickAt(tile));
    ASSERT_TRUE(harness->HandlePosted());
    RunQueuedTasks();
    EXPECT_EQ(Row(kKeyF1, 1).macro_type, 5);
    EXPECT_EQ(Row(kKeyF1, 1).macro_value, 90);

    // The lighting page, and the key page again.
    clickTab(1);
    clickTab(kCustomKeyPageTab);
    EXPECT_EQ(pressedKey(), 0) << "no key is shown picked";
    EXPECT_EQ(markedTile(), 0) << "no tile is shown as a key's";
    ClearLog();
    ASSERT_TRUE(harness->TilePoint(91, tile));
    const std::wstring told = AnswerMessageBox(1, [&] {
        harness->ClickAt(tile);
        harness->HandlePosted();
    });
    EXPECT_EQ(told, LanguageText(1033, 230)) << "the owner is asked to pick a key";
    RunQueuedTasks();
    EXPECT_TRUE(DataRequests().empty());
    EXPECT_EQ(Row(kKeyF1, 1).macro_value, 90);
}

TEST_F(CustomKeyPage, RestoreLayerWritesTheDefaultTable)
{
    ASSERT_TRUE(AssignTile(kKeyF1, 5, 90));
    RunQueuedTasks();
    ClearLog();
    // Cancelled: nothing changes.
    AnswerMessageBox(
        2, [&] { EXPECT_EQ(harness->SendControlEvent(ids::main::kRestoreLayerButton, 2), 0); });
    EXPECT_EQ(Row(kKeyF1).macro_type, 5);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty());
    const std::wstring shown = AnswerMessageBox(
        1, [&] { EXPECT_EQ(harness->SendControlEvent(ids::main::kRestoreLayerButton, 2), 1); });
    EXPECT_EQ(shown, LanguageText(1033, 203));
    EXPECT_EQ(Dlg().Host().SelectedKey(), -1);
    EXPECT_EQ(Row(kKeyF1).macro_type, 2);
    RunQueuedTasks();
    std::vector<sim::Request> requests = DataRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Command(), 0x1B);
    EXPECT_EQ(keyboard->Block(0x1A), sim::DefaultKeyTable(*model)) << "the keyboard's own table";
}

TEST_F(CustomKeyPage, AQueuedWriteGoesToTheKeyItWasMadeFor)
{
    // Two keys changed while the worker is still busy, then a third key only
    // selected; the keyboard refuses the first write, so both changes are
    // taken back. The second write still goes to the key it was made for
    // (sending the row put back), never to the key selected now.
    const KeyMacroData f1Before = Row(kKeyF1), escBefore = Row(kKeyEsc);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(AssignTile(kKeyF1, 5, 90));
    ASSERT_TRUE(AssignTile(kKeyEsc, 5, 91));
    ASSERT_TRUE(ClickKey(kCustomKeyA));
    ClearLog();
    keyboard->AddFault(sim::Fault::Refuse, 0x1B, 3 * IndexOf(kKeyF1), 1);
    AnswerMessageBox(1, [&] {
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        RunQueuedTasks();
    });
    std::vector<int> offsets;
    for (const sim::Request& r : DataRequests())
        if (r.Command() == 0x1B) offsets.push_back(r.Offset());
    EXPECT_EQ(offsets, (std::vector<int>{3 * IndexOf(kKeyF1), 3 * IndexOf(kKeyEsc)}))
        << "the key only selected (offset " << 3 * IndexOf(kCustomKeyA) << ") is never written";
    EXPECT_EQ(Row(kKeyF1).macro_type, f1Before.macro_type);
    EXPECT_EQ(Row(kKeyEsc).macro_type, escBefore.macro_type);
    EXPECT_EQ(Row(kKeyEsc).macro_value, escBefore.macro_value);
}

// A tile dragged over the window: each drag-over notice marks the key under
// the point it carries, wherever the system's cursor is said to be (under
// Wine a drag resting for 100 ms reads the display's own pointer, which may
// still stand where the drag was before).
TEST_F(CustomKeyPage, ADragOverMarksTheKeyUnderItsPoint)
{
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    ASSERT_NE(picture, nullptr);
    const HWND window = harness->Window();
    const std::vector<WEXA::KEY_INFO*> keys = picture->GetKeyItems();
    ASSERT_GT(keys.size(), 2u);
    // A key's hit rectangle in client coordinates.
    auto hit = [&](size_t k) {
        CRect r = picture->GetRealRect(CRect(keys[k]->rcKey));
        r.OffsetRect(picture->GetRect().left, picture->GetRect().top);
        return r;
    };
    // The pointer away from the picture, its move taken.
    RECT placed;
    GetWindowRect(window, &placed);
    const POINT awayOnScreen = {placed.left + 2, placed.top + 2};
    POINT away = awayOnScreen;
    ScreenToClient(window, &away);
    ASSERT_FALSE(picture->GetRect().PtInRect(away));
    POINT now;
    if (!GetCursorPos(&now) || now.x != awayOnScreen.x || now.y != awayOnScreen.y) {
        ASSERT_TRUE(harness->PointerTaken(WM_MOUSEMOVE, [&] {
            testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, awayOnScreen);
        }));
    }
    ASSERT_TRUE(harness->HandlePosted());
    for (size_t k : {keys.size() / 3, keys.size() / 2, keys.size() * 2 / 3}) {
        POINT at = hit(k).CenterPoint();
        ASSERT_TRUE(picture->GetRect().PtInRect(at)) << "key " << k;
        int expected = -1;
        for (size_t i = 0; i < keys.size() && expected < 0; ++i)
            if (hit(i).PtInRect(at)) expected = static_cast<int>(i);
        ClientToScreen(window, &at);
        PostMessageW(window, 2025, 0, MAKELPARAM(at.x, at.y));
        ASSERT_TRUE(harness->HandlePosted());
        EXPECT_EQ(picture->GetHoverIndex(), expected) << "key " << k;
    }
}

// The K104's key page in each of the window's languages: a key's function is
// named on its cap in the language chosen, at once, through the settings
// page's language choice and back; a function's text stored in another
// language does not stay on the cap. A name too long for a cap at the board's
// size breaks between its words, at that size.
class KeyNamesInEveryLanguage : public CustomKeyPage
{
protected:
    void SetUp() override
    {
        SetSupportedLanguageIds({2052, 1033, 1028});
        SetCurrentLanguageId(1033);
        Start("Kestrova-K104", SW_SHOW);
        SetForegroundWindow(harness->Window());
        OpenTab(kCustomKeyPageTab);
    }
    void TearDown() override
    {
        CustomKeyPage::TearDown();
        SetCurrentLanguageId(1033);
    }

    // The language chosen on the settings page, and the key page open again.
    void ChooseLanguage(UINT radio, int language)
    {
        ASSERT_TRUE(harness->Click(ids::main::kSettingsButton));
        ASSERT_TRUE(harness->HandlePosted());
        ASSERT_TRUE(harness->Click(radio));
        ASSERT_EQ(GetCurrentLanguageId(), language);
        ASSERT_TRUE(harness->Click(ids::settings::kReturnButton));
        ASSERT_TRUE(harness->HandlePosted());
        OpenTab(kCustomKeyPageTab);
    }
    std::wstring Tip(int code)
    {
        for (const WEXA::KEY_INFO* key :
             Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture)->GetKeyItems())
            if (key->nKeyCode == code) return static_cast<const wchar_t*>(key->strTip1);
        return L"(none)";
    }
};

// The key test goes on logging clicks while the settings page is open: the
// clicks it logged before a change of language show in the new language after
// it, beside those logged after it, and the strip is in one language. Real
// clicks (the strip logs the system's input).
TEST_F(KeyNamesInEveryLanguage, TheKeyTestStripIsInTheLanguageChosen)
{
    auto* strip = Control<WEXA::CKeyTestCtrl>(ids::main::kKeyTest);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(Page().KeyTestActive());
    auto names = [&] {
        std::vector<std::wstring> logged;
        WEXA::KEYTESTITEM_INFO item;
        for (int i = 0; strip->GetKeyInfo(i, item); ++i) logged.push_back(item.name.GetString());
        return logged;
    };
    auto click = [&](UINT id) {
        WEXA::MControl* control = Dlg().Ctl(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(harness->ClickAt(control->GetRect().CenterPoint())) << id;
        ASSERT_TRUE(harness->HandlePosted());
    };
    const std::wstring english = LanguageText(1033, texts::kMouseLeftButton);
    const std::wstring chinese = LanguageText(2052, texts::kMouseLeftButton);
    ASSERT_NE(english, chinese);
    ASSERT_NO_FATAL_FAILURE(click(ids::main::kSettingsButton));
    ASSERT_TRUE(harness->PumpUntil([&] {
        const std::vector<std::wstring> logged = names();
        return std::find(logged.begin(), logged.end(), english) != logged.end();
    })) << "the click on the settings button was not logged";
    ASSERT_NO_FATAL_FAILURE(click(ids::settings::kLanguageChineseRadio));
    ASSERT_EQ(GetCurrentLanguageId(), 2052);
    ASSERT_NO_FATAL_FAILURE(click(ids::settings::kReturnButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return names().size() >= 2; }));
    for (const std::wstring& name : names()) EXPECT_EQ(name, chinese);
}

TEST_F(KeyNamesInEveryLanguage, CapsNameTheirFunctionsInTheLanguageChosen)
{
    const int kNum1 = 0x59, kNum2 = 0x5A, kNum3 = 0x5B, kNum4 = 0x5C;
    // (key, category, function, its text)
    struct Assigned
    {
        int key, category, code, text;
    };
    std::vector<Assigned> assigned = {
        {kNum1, 6, 105, 269}, {kNum2, 6, 118, 273}, {kNum3, 6, 114, 261},
        {0x5D, 6, 100, 264},  {0x5E, 6, 120, 275},  {0x5F, 5, 96, 225},
    };
    for (const Assigned& a : assigned) ASSERT_TRUE(AssignTile(a.key, a.category, a.code));
    auto expectNames = [&](int language) {
        for (const Assigned& a : assigned) {
            EXPECT_EQ(KeyName(a.key), LanguageText(language, a.text)) << language;
            EXPECT_EQ(Tip(a.key), LanguageText(language, a.text)) << language;
        }
    };
    expectNames(1033);
    ChooseLanguage(ids::settings::kLanguageChineseRadio, 2052);
    expectNames(2052);
    ChooseLanguage(ids::settings::kLanguageTraditionalRadio, 1028);
    expectNames(1028);
    // "Stop" picked in Traditional Chinese.
    ASSERT_TRUE(AssignTile(kNum4, 6, 101));
    assigned.push_back({kNum4, 6, 101, 265});
    expectNames(1028);
    ChooseLanguage(ids::settings::kLanguageEnglishRadio, 1033);
    expectNames(1033);
    EXPECT_EQ(Row(kNum4).macro_desc, CString(LanguageText(1028, 265).c_str()))
        << "the row keeps the text it was stored with";

    // In English the long names are set at the board's size (that of its own
    // words), broken only at their spaces.
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    const int board = picture->FitLabel(L"Pause", 34, 34).size;
    for (const Assigned& a : assigned) {
        const std::wstring name = KeyName(a.key);
        const WEXA::KeyboardCtrl::LabelFit fit = picture->FitLabel(name.c_str(), 34, 34);
        EXPECT_EQ(fit.size, board) << testing::PrintToString(name);
        // Each line a run of the name from the start of a word: "Volum-e"
        // and "ulator" are not.
        for (size_t start = 0; start <= fit.text.size();) {
            size_t end = fit.text.find(L'\n', start);
            if (end == std::wstring::npos) end = fit.text.size();
            std::wstring line = fit.text.substr(start, end - start);
            if (!line.empty() && line.back() == L'\x2026') line.pop_back();
            const size_t at = name.find(line);
            EXPECT_TRUE(!line.empty() && at != std::wstring::npos &&
                        (at == 0 || name[at - 1] == L' ' || name[at - 1] == L'/'))
                << testing::PrintToString(name) << " shown as " << testing::PrintToString(fit.text);
            start = end + 1;
        }
    }
}

}  // namespace
}  // namespace pagetest
