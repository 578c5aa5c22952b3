// The macro page as a user drives it: the macro list and its names, recording
// with real injected keys and mouse buttons, the keyboard's macro memory, the
// event edits, deleting macros that keys use, the notice of a recording the
// keyboard's going away ended (on the screen until answered), and what the
// page looks like.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "CCheckButton.h"
#include "MButton.h"
#include "CDeviceList.h"
#include "EveryTick.h"
#include "KeyboardDlgTestAccess.h"
#include "HexText.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "MenuWnd.h"
#include "MacroPageFixture.h"
#include "RealInput.h"
#include "ScreenshotCompare.h"
#include "SqliteShell.h"
#include "dialogs/CUIMessageBox.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "device/DeviceCommands.h"
#include "device/KeyFuncCodec.h"
#include "device/MacroUpload.h"
#include "services/hid/HidDeviceManager.h"
#include "services/input/InputHookManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/MacroIds.h"
#include "services/TextIds.h"

namespace macrotest {
namespace {

// The arrow and the two spaces are part of the event text the page itself writes. Record's
// equality compares that text too, so changing either prefix breaks the expected rows in nearly
// every test below.
const std::wstring kDown = L"\x2193  ";
const std::wstring kUp = L"\x2191  ";

using testutil::Hex;

// Builds alternating presses (type 2, even places) and releases (type 3, odd places) of one key,
// each with a pause of 10. The text says "A" whatever vk is, so KeyEvents(2, 'Z') lists as A with
// the value 'Z'. An odd count ends on a press without its release: with 111 events the last index
// is 110, which is even.
std::vector<MacroRecordData> KeyEvents(int count, int vk)
{
    std::vector<MacroRecordData> events;
    for (int i = 0; i < count; ++i) {
        MacroRecordData e;
        e.type = i % 2 ? 3 : 2;
        e.value = vk;
        e.delay_time = 10;
        e.desc = (i % 2 ? kUp : kDown).c_str();
        e.desc += L"A";
        events.push_back(e);
    }
    return events;
}

// Gives the place of the first occurrence, or -1 when the code is absent. As -1 is less than any
// place, a check that one code comes before another means something only once both are known to be
// there, so the order checks below first wait for both tasks.
int Position(const std::vector<int>& codes, int code)
{
    auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? -1 : int(at - codes.begin());
}

// Names are written straight into the database and the pages are then loaded again, so the list
// can show them only by reading them back. The stored name is compared as well: the translation
// belongs to the display and must not be written over what the user typed.
TEST_F(MacroPageTest, AnEmptyTableGetsTenMacrosAndStoredNamesShowInTheLanguage)
{
    StartWindow();
    ASSERT_EQ(Macros()->GetItemCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Macros()->GetItemText(i),
                  CString(L"M") + CString(std::to_wstring(i + 1).c_str()));
    EXPECT_EQ(Macros()->GetCurSel(), 0);
    EXPECT_EQ(Events()->GetItemCount(), 0);
    auto* recorded = Dlg().CtlAs<WEXA::CRadioButton>(ids::macro::kDelayModeRadio2);
    EXPECT_TRUE(recorded->GetCheck());

    // Stored names keep what the user typed; the page shows them in the language.
    struct NameCase
    {
        const wchar_t* stored;
        CString shown;
    };
    // What follows the known word is kept as it stands: "Custom 3" keeps its space and the second
    // name has none. A trailing " Copy" is translated, while "Copy" at the start of a name is left
    // alone. The second literal is split in two because a hex escape takes every hex digit after
    // it, so a "2" in the same literal would become part of the last character.
    const NameCase cases[] = {
        {L"Custom 3", GetLanguageText(texts::kNewMacroName) + L" 3"},
        {L"\x81EA\x5B9A\x4E49"
         L"2",
         GetLanguageText(texts::kNewMacroName) + L"2"},
        {L"X Copy", CString(L"X  ") + GetLanguageText(texts::kShortcutCtrlC)},
        {L"Copy of mine", L"Copy of mine"},
    };
    for (int i = 0; i < 4; ++i) Db().RenameMacro(Macros()->GetItemData(i), cases[i].stored);
    // The count is taken before the event is sent, so the wait below ends on a task which that
    // event brought and not on one left from starting the window.
    const size_t before = h->Tasks().size();
    h->SendControlEvent(ids::main::kDeviceList, 2);  // the pages are loaded again
    ASSERT_TRUE(h->PumpUntil([&] { return h->Tasks().size() > before; }));
    ASSERT_TRUE(h->Settle());
    ASSERT_EQ(Macros()->GetItemCount(), 10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Macros()->GetItemText(i), cases[i].shown) << i;
        MacroData stored;
        Db().GetMacro(Macros()->GetItemData(i), stored);
        EXPECT_EQ(stored.name, CString(cases[i].stored)) << i;
    }

    // Renaming in place: an emptied name gets the stored one back, a typed one
    // is stored.
    const int sixth = Macros()->GetItemData(5);
    // ModifyItemString changes the row's text alone; event 29 is what makes the page look at the
    // new name. It answers 0 for the empty name, which is replaced by the stored "M6", and 1 for
    // "Work", which goes to the database.
    Macros()->SetCurSel(5);
    Macros()->ModifyItemString(5, L"");
    EXPECT_EQ(h->SendControlEvent(ids::macro::kMacroList, 29), 0);
    EXPECT_EQ(Macros()->GetItemText(5), CString(L"M6"));
    Macros()->ModifyItemString(5, L"Work");
    EXPECT_EQ(h->SendControlEvent(ids::macro::kMacroList, 29), 1);
    MacroData renamed;
    Db().GetMacro(sixth, renamed);
    EXPECT_EQ(renamed.name, CString(L"Work"));
}

// Follows one recording from the injected input through the hooks, the list and the database to
// the bytes in the keyboard. The test sets the clock itself, so each pause is exact: an event's
// delay is the time until the next recorded event.
TEST_F(MacroPageTest, RecordingTakesInjectedKeysAndButtonsAndTheKeyboardGetsTheTable)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    // The buttons injected below really act on whatever lies under the pointer, so it is first
    // parked where nothing reacts.
    SetCursorPos(QuietPoint().x, QuietPoint().y);
    ASSERT_EQ(h->SendControlEvent(ids::macro::kRecordButton, 2), 1);
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    EXPECT_FALSE(Dlg().MainTab()->IsEnabled());
    EXPECT_FALSE(Macros()->IsEnabled());

    // Shift goes down at 5000 and up at 5100, which gives its press a delay of 100. The repeated
    // press adds no row. The release is followed 40000 later by the next key, and that gap is cut
    // to 31000.
    clock = 5000;
    PressKey(VK_LSHIFT);
    PressKey(VK_LSHIFT);  // the keyboard repeats a held key
    clock = 5100;
    ReleaseKey(VK_LSHIFT);
    clock = 45100;            // 40 s later
    // With scan code 0x47 and no extended flag, Home comes from the keypad, so the value recorded
    // is 0x67, the keypad's 7, and not VK_HOME. Without the scan code the two keys could not be
    // told apart.
    PressKey(VK_HOME, 0x47);  // keypad 7 with Num Lock off
    clock = 45150;
    ReleaseKey(VK_HOME, 0x47);
    const std::pair<DWORD, DWORD> buttons[] = {
        {MOUSEEVENTF_RIGHTDOWN, 0},  {MOUSEEVENTF_RIGHTUP, 0},      {MOUSEEVENTF_XDOWN, XBUTTON1},
        {MOUSEEVENTF_XUP, XBUTTON1}, {MOUSEEVENTF_XDOWN, XBUTTON2}, {MOUSEEVENTF_XUP, XBUTTON2},
        {MOUSEEVENTF_MIDDLEDOWN, 0}, {MOUSEEVENTF_MIDDLEUP, 0},
    };
    for (const auto& button : buttons) {
        clock += 50;
        SendMouse(button.first, button.second);
        Settle();
    }
    // The wheel turn adds no row: the list ends with the middle button's release.
    clock += 50;
    SendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    Settle();
    // The click on the record button ends the recording and is not recorded.
    const size_t mark = MarkTasks();
    clock += 50;
    // The recording is ended here by a real click, not by a control event as in other tests,
    // because the hooks see this click too and the page has to keep its press out of the macro.
    // The pointer is moved and settled first, so that the press lands on the button.
    POINT record = CentreOf(226);
    SetCursorPos(record.x, record.y);
    Settle();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Settle();
    SendMouse(MOUSEEVENTF_LEFTUP);
    Settle();
    ASSERT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);
    EXPECT_TRUE(Dlg().MainTab()->IsEnabled());
    EXPECT_TRUE(Macros()->IsEnabled());

    std::vector<Record> listed = ListedRecords();
    // Two events of Shift, two of the keypad key and eight of the mouse buttons make twelve. The
    // last one carries a delay of 10 although time went on before the stop, since no event follows
    // it to measure a pause to.
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed[0], (Record{2, 0xA0, 100, kDown + L"Shift"}));
    EXPECT_EQ(listed[1], (Record{3, 0xA0, 31000, kUp + L"Shift"}));
    EXPECT_EQ(listed[2].type, 2);
    EXPECT_EQ(listed[2].value, 0x67);
    EXPECT_EQ(listed[3].value, 0x67);
    const Record rest[] = {
        {4, 2, 50, kDown + L"MouseR"},   {5, 2, 50, kUp + L"MouseR"},
        {4, 8, 50, kDown + L"Backward"}, {5, 8, 50, kUp + L"Backward"},
        {4, 16, 50, kDown + L"Forward"}, {5, 16, 50, kUp + L"Forward"},
        {4, 4, 50, kDown + L"MouseM"},   {5, 4, 10, kUp + L"MouseM"},
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(listed[4 + i], rest[i]) << i;

    // The list is compared with the database row by row, and the stored indexes must run from 0
    // without a gap, as they give the order in which the events are read back.
    std::vector<int> indexes;
    EXPECT_EQ(StoredRecords(macroId, &indexes), listed);
    for (int i = 0; i < int(indexes.size()); ++i) EXPECT_EQ(indexes[i], i);

    // The mark was set before the stopping click, so an upload found here belongs to this
    // recording. The posted messages are handled afterwards, before the keyboard's table is read.
    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->HandlePosted());
    // The bytes are written out in full instead of being taken from BuildMacroTable, which other
    // tests compare with, so this test also notices a change in the format that the builder and
    // its users would share.
    const std::string table =
        "AA 55 50 00 0A 00 00 00 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "0C 00 00 00 64 00 02 82 18 79 02 02 32 00 5F 81 32 00 5F 01 32 00 02 83 32 00 02 03 "
        "32 00 08 83 32 00 08 03 32 00 10 83 32 00 10 03 32 00 04 83 0A 00 04 03";
    EXPECT_EQ(Hex(KeyboardMacroTable()), table);
    EXPECT_TRUE(keyboard->Violations().empty());
}

// With a fixed pause the time on the clock does not count. Pressing Z was stored with 10 and keeps
// it, but the release of Z was the macro's last event and is now followed by the recording, so its
// pause becomes 250. The new last event gets 10.
TEST_F(MacroPageTest, AFixedPauseGoesToEveryEventButTheLast)
{
    StartWindow();
    ASSERT_TRUE(h->Click(ids::macro::kDelayModeRadioLast));
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::macro::kDelayField);
    ASSERT_TRUE(field->IsEnabled());
    // Setting the text does not store anything by itself; event 29, the end of the edit, makes the
    // page check and save it.
    field->SetEditText(L"250");
    h->SendControlEvent(ids::macro::kDelayField, 29);
    MacroData stored;
    Db().GetMacro(SelectedMacroId(), stored);
    EXPECT_EQ(stored.delay_type, 2);
    EXPECT_EQ(stored.delay_time, 250);

    // The macro has a tap already: the recording appends to it.
    ASSERT_TRUE(Db().ReplaceMacroRecords(SelectedMacroId(), KeyEvents(2, 'Z')));
    SelectMacro(0);
    ASSERT_EQ(Events()->GetItemCount(), 2);
    SetCursorPos(QuietPoint().x, QuietPoint().y);
    ASSERT_EQ(h->SendControlEvent(ids::macro::kRecordButton, 2), 1);
    PressKey('A');
    ReleaseKey('A');
    // A left click at the quiet point is recorded as an event. That is why the recording is
    // stopped below by a control event, which involves no mouse button.
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Settle();
    SendMouse(MOUSEEVENTF_LEFTUP);
    Settle();
    h->SendControlEvent(ids::macro::kRecordButton, 2);
    ASSERT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    std::vector<Record> listed = ListedRecords();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[0], (Record{2, 'Z', 10, kDown + L"A"}));
    EXPECT_EQ(listed[1].value, 'Z');
    EXPECT_EQ(listed[2].value, 'A');
    EXPECT_EQ(listed[4], (Record{4, 1, 250, kDown + L"MouseL"}));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(listed[i].delay, 250) << i;
    EXPECT_EQ(listed[5].delay, 10);
    EXPECT_EQ(StoredRecords(SelectedMacroId()), listed);
}

// Values are brought into 1 to 10000 when the edit ends: 0 and an empty field become 1, 99999
// becomes 10000, and 75 stays. The field and the database are both checked, since a corrected
// value that is only stored would leave the user looking at another one.
TEST_F(MacroPageTest, TheFixedPauseFieldHoldsItsRange)
{
    StartWindow();
    ASSERT_TRUE(h->Click(ids::macro::kDelayModeRadioLast));
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::macro::kDelayField);
    const std::pair<const wchar_t*, int> cases[] = {
        {L"0", 1}, {L"99999", 10000}, {L"", 1}, {L"75", 75}};
    for (const auto& c : cases) {
        field->SetEditText(c.first);
        h->SendControlEvent(ids::macro::kDelayField, 29);
        EXPECT_EQ(field->GetEditText(), CString(std::to_wstring(c.second).c_str())) << c.second;
        MacroData stored;
        Db().GetMacro(SelectedMacroId(), stored);
        EXPECT_EQ(stored.delay_time, c.second);
    }
    // Back to recorded pauses: the field goes off and no pause is stored.
    ASSERT_TRUE(h->Click(ids::macro::kDelayModeRadio2));
    MacroData stored;
    Db().GetMacro(SelectedMacroId(), stored);
    EXPECT_EQ(stored.delay_type, 1);
    EXPECT_EQ(stored.delay_time, 0);
    EXPECT_FALSE(field->IsEnabled());
}

// Fills the memory so far that the recording meets the limit after a few taps, and checks that it
// stops at exactly that event, is stored like one the user ended, and leaves no hook behind.
TEST_F(MacroPageTest, ARecordingEndsByItselfWhenTheKeyboardsMemoryIsFull)
{
    StartWindow();
    // Nine other macros with 111 events each leave the first macro room for
    // eight events in 4096 bytes, once every macro's block head is counted.
    for (int row = 1; row < 10; ++row)
        ASSERT_TRUE(Db().ReplaceMacroRecords(Macros()->GetItemData(row), KeyEvents(111, 'A')));
    SelectMacro(0);
    SetCursorPos(QuietPoint().x, QuietPoint().y);
    ASSERT_EQ(h->SendControlEvent(ids::macro::kRecordButton, 2), 1);
    // The nine macros hold 9 x 111 = 999 events, which take 3996 bytes at 4 each. Ten block heads
    // of 4 bytes and the 28 bytes in front of them add 68. That leaves 4096 - 4064 = 32 bytes,
    // which is eight events.
    EXPECT_EQ(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).RecordRoom(), 8);
    const size_t mark = MarkTasks();
    // Five taps would be ten events, two more than fit. The fourth release is the eighth event and
    // ends the recording, so the loop stops before the fifth tap; the limit of five keeps it
    // finite if the recording never ends.
    for (int i = 0; i < 5 && KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording(); ++i) {
        clock += 100;
        PressKey('Q');
        clock += 100;
        ReleaseKey('Q');
    }
    // It ended from inside the hook's message: the hooks are gone.
    EXPECT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);
    EXPECT_EQ(Events()->GetItemCount(), 8);
    EXPECT_EQ(StoredRecords(SelectedMacroId()).size(), 8u);
    PressKey('Q');  // no longer recorded
    ReleaseKey('Q');
    EXPECT_EQ(Events()->GetItemCount(), 8);

    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->HandlePosted());
    const std::vector<uint8_t> table = KeyboardMacroTable();
    // Nine times 111 events plus the eight recorded ones fill the table to its last byte, so an
    // error of one event in the room would show as another size.
    ASSERT_EQ(table.size(), 4096u);
    EXPECT_EQ(Hex(table), Hex(BuildMacroTable(Db(), 4096)));
    // Every macro's events are on the keyboard: none was left out for want of room.
    for (int i = 0; i < 10; ++i) EXPECT_NE(table[8 + 2 * i] | table[9 + 2 * i], 0) << i;
}

// Binds one key to the doomed macro on several layers and profiles and to another macro beside it.
// After the deletion each binding of the doomed macro must hold the default of its own Fn layer,
// the other binding must be untouched, and the keyboard must get the new table before the key
// functions.
TEST_F(MacroPageTest, DeletingAMacroThatKeysUseGivesEachLayerItsDefaultAndQueuesTableThenKeys)
{
    StartWindow();
    // On this keyboard Fn layer 1 turns F1 into F2.
    sim::Bytes& layer1 = keyboard->Block(0x17);
    ASSERT_GT(layer1.size(), 5u);
    layer1[3] = 0x10;
    layer1[4] = 0x00;
    layer1[5] = 0x3B;
    {
        // StartWindow has already loaded the default tables, so they are read again after the
        // change; otherwise the page would go on with the old defaults. The device state lock is
        // held and a device session is open for the whole read.
        CAutoLock hold(Dlg().DeviceStateLock());
        DeviceSession session(HidDeviceManager::Instance());
        ASSERT_TRUE(Dlg().ReadDefaultKeyTables());
    }
    const KeyMaps& maps = KeyboardDlgTestAccess::Board(Dlg()).keyMaps;
    // A key whose default differs between Fn layers 0 and 1.
    int index = -1;
    // A key with the same default on both layers could not show that the wrong layer's table was
    // used. Only indexes that map to a key code count, and the first byte of the layer 1 entry
    // must not be zero.
    for (int i = 0; i < 128 && index < 0; ++i) {
        if (maps.keyIndexToCode.count(i) &&
            memcmp(maps.defaultTables[0] + 3 * i, maps.defaultTables[1] + 3 * i, 3) != 0 &&
            maps.defaultTables[1][3 * i] != 0)
            index = i;
    }
    ASSERT_GE(index, 0);
    const int keyCode = maps.keyIndexToCode.at(index);
    const int doomed = Macros()->GetItemData(0), kept = Macros()->GetItemData(1);
    ASSERT_TRUE(Db().ReplaceMacroRecords(doomed, KeyEvents(2, 'A')));
    ASSERT_TRUE(Db().ReplaceMacroRecords(kept, KeyEvents(2, 'B')));
    struct Bound
    {
        int profile, layer, macro;
    };
    // Layer and profile are mixed on purpose: profile 2 has the doomed macro on layer 1 and the
    // kept one on layer 0. Choosing the default by profile, or resetting every binding of the key,
    // would fail on one of these rows.
    const Bound bound[] = {{1, 0, doomed}, {1, 1, doomed}, {2, 1, doomed}, {2, 0, kept}};
    for (const Bound& b : bound) {
        KeyMacroData row;
        row.profile = b.profile;
        row.fn_layer = b.layer;
        row.key_code = keyCode;
        row.macro_type = 3;
        row.macro_value = b.macro;
        row.macro_desc = L"macro";
        ASSERT_GT(Db().ReplaceKeyMacro(row), 0);
    }
    SelectMacro(0);
    const size_t mark = MarkTasks();
    // The selection moves to the row above the deleted one. Above the first row there is none, so
    // the selection is -1, the event list is empty and the handler answers 0; deleting row 2 in
    // the next test selects row 1 and answers 1.
    EXPECT_EQ(h->SendControlEvent(ids::macro::kDeleteButton, 2),
              0);  // the first row went: none is selected
    EXPECT_EQ(Macros()->GetItemCount(), 9);
    EXPECT_EQ(Macros()->GetCurSel(), -1);
    EXPECT_EQ(Events()->GetItemCount(), 0);

    for (const Bound& b : bound) {
        KeyMacroData row;
        ASSERT_TRUE(Db().GetKeyMacro(b.profile, b.layer, keyCode, row));
        if (b.macro == kept) {
            EXPECT_EQ(row.macro_type, 3);
            EXPECT_EQ(row.macro_value, kept);
            continue;
        }
        KeyMacroData expected;
        // The expected values are decoded from the default table of the binding's own layer, at
        // three bytes for each key index, so they follow the tables instead of being fixed
        // numbers.
        DecodeKeyFunction(maps.defaultTables[b.layer] + 3 * index, expected);
        EXPECT_EQ(row.macro_type, expected.macro_type) << b.profile << "/" << b.layer;
        EXPECT_EQ(row.macro_value, expected.macro_value) << b.profile << "/" << b.layer;
        EXPECT_EQ(row.macro_value2, expected.macro_value2) << b.profile << "/" << b.layer;
    }
    ASSERT_TRUE(h->WaitForTasks({TASK_UPLOAD_MACROS, TASK_WRITE_KEY_FUNCTIONS}));
    ASSERT_TRUE(h->Settle());
    const std::vector<int> codes = TasksSince(mark);
    // The order matters on the keyboard: the table changes first, and the key functions are then
    // written to fit it.
    EXPECT_LT(Position(codes, TASK_UPLOAD_MACROS), Position(codes, TASK_WRITE_KEY_FUNCTIONS));
    // The keyboard: nine macros, the kept one first; the key's default on both layers.
    const std::vector<uint8_t> table = KeyboardMacroTable();
    ASSERT_GE(table.size(), 8u);
    EXPECT_EQ(table[4], 9);
    EXPECT_EQ(Hex(table), Hex(BuildMacroTable(Db(), 4096)));
    // Layer 0 compares block 0x1A with 0x16 and layer 1 compares block 0x1C with 0x17. Only the
    // three bytes of the chosen key are compared.
    for (int layer = 0; layer < 2; ++layer) {
        const sim::Bytes& current = keyboard->Block(uint8_t(0x1A + 2 * layer));
        const sim::Bytes& defaults = keyboard->Block(uint8_t(0x16 + layer));
        EXPECT_EQ(Hex({current.begin() + 3 * index, current.begin() + 3 * index + 3}),
                  Hex({defaults.begin() + 3 * index, defaults.begin() + 3 * index + 3}))
            << layer;
    }
    EXPECT_TRUE(keyboard->Violations().empty());
}

// Every macro behind the deleted one moves up a place in the table, so the key functions are
// written again even though no key played the deleted macro. Clearing a macro's events moves
// nothing, and there the upload must be the single task.
TEST_F(MacroPageTest, DeletingAMacroNoKeyUsesStillRenumbersTheKeyboardsMacros)
{
    StartWindow();
    SelectMacro(2);
    const size_t mark = MarkTasks();
    EXPECT_EQ(h->SendControlEvent(ids::macro::kDeleteButton, 2), 1);
    EXPECT_EQ(Macros()->GetCurSel(), 1);
    ASSERT_TRUE(h->WaitForTasks({TASK_UPLOAD_MACROS, TASK_WRITE_KEY_FUNCTIONS}));
    const std::vector<int> codes = TasksSince(mark);
    EXPECT_LT(Position(codes, TASK_UPLOAD_MACROS), Position(codes, TASK_WRITE_KEY_FUNCTIONS));

    // Clearing a macro that no key uses deletes its events and sends the
    // table without them, and no key write.
    ASSERT_TRUE(Db().ReplaceMacroRecords(SelectedMacroId(), KeyEvents(4, 'A')));
    SelectMacro(1);
    ASSERT_EQ(Events()->GetItemCount(), 4);
    // The window is left to finish before the mark is set, because the check below compares the
    // whole list of tasks and a late one from the deletion would spoil it.
    ASSERT_TRUE(h->Settle());
    const size_t cleared = MarkTasks();
    EXPECT_EQ(h->SendControlEvent(ids::macro::kEventClearButton, 2), 1);
    // An empty queue alone would also be true before the clearing has queued anything, so at least
    // one task since the mark is asked for as well. The Settle that follows covers the task
    // already taken from the queue.
    ASSERT_TRUE(h->PumpUntil([&] {
        return !TasksSince(cleared).empty() && KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty();
    }));
    ASSERT_TRUE(h->Settle());
    EXPECT_TRUE(StoredRecords(SelectedMacroId()).empty());
    EXPECT_EQ(TasksSince(cleared), std::vector<int>{TASK_UPLOAD_MACROS});
    EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));
}

TEST_F(MacroPageTest, EditsKeepTheStoredOrderAndIndexes)
{
    StartWindow();
    std::vector<MacroRecordData> events = KeyEvents(4, 'A');
    // The pauses 100 to 103 serve as labels: all four events are of the same key, so the pause is
    // what tells which one was deleted or moved.
    for (int i = 0; i < 4; ++i) events[i].delay_time = 100 + i;
    ASSERT_TRUE(Db().ReplaceMacroRecords(SelectedMacroId(), events));
    SelectMacro(0);
    ASSERT_EQ(Events()->GetItemCount(), 4);

    const size_t mark = MarkTasks();
    Events()->SetCurSel(1);
    EXPECT_EQ(h->SendControlEvent(ids::macro::kEventDeleteButton, 2),
              1);  // delete the record with pause 101
    // The selection follows the event that is moved, so the down and the up cancel each other
    // without choosing a row again. The expected result is 100, 102, 103 with the indexes
    // renumbered to 0, 1, 2 after the gap that the deletion left.
    Events()->SetCurSel(0);
    h->SendControlEvent(ids::macro::kMoveDownButton, 2);  // move it down
    h->SendControlEvent(ids::macro::kMoveUpButton, 2);    // and up again
    h->SendControlEvent(ids::macro::kMoveUpButton,
                        2);  // the first one up: nothing moves, saved all the same
    std::vector<int> indexes;
    const std::vector<Record> stored = StoredRecords(SelectedMacroId(), &indexes);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored, ListedRecords());
    EXPECT_EQ(stored[0].delay, 100);
    EXPECT_EQ(stored[1].delay, 102);
    EXPECT_EQ(stored[2].delay, 103);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(h->PumpUntil([&] { return !TasksSince(mark).empty(); }));
    ASSERT_TRUE(h->Settle());
    // No key plays this macro and it still has events, so none of the edits may rewrite key
    // functions. How many uploads there were is left open.
    for (int code : TasksSince(mark)) EXPECT_EQ(code, TASK_UPLOAD_MACROS);
}

// Edits the pause in the list's own editor with window messages and follows the new value to the
// list, the database and the keyboard, then to the list again after another macro was shown in
// between.
TEST_F(MacroPageTest, APauseEditedInTheListIsStoredAndReachesTheKeyboard)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    std::vector<MacroRecordData> events = KeyEvents(4, 'A');
    for (int i = 0; i < 4; ++i) events[i].delay_time = 100 + i;
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, events));
    SelectMacro(0);
    // The events went into the database directly, so the keyboard does not have them yet. It is
    // brought level first, and the comparison at the end then shows the edited pause alone.
    Dlg().AppendTask(TASK_UPLOAD_MACROS);
    ASSERT_TRUE(h->PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
    ASSERT_TRUE(h->Settle());  // the task taken is done too
    ASSERT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));

    // A double click on the second event's pause opens its editor.
    h->PaintNow();  // the rows are placed by their paint
    HWND window = h->Window();
    // A row's rectangle is relative to the list, so the list's own position is added to get a
    // point in the window. The offset of 260 pixels from the row's left edge falls in the column
    // with the pause.
    auto rowPoint = [&](int row) {
        const std::vector<WEXA::RecordItem*> items = Events()->GetRecordItems();
        CRect r(items[size_t(row)]->rcItem);
        r.OffsetRect(Events()->GetRect().left, Events()->GetRect().top);
        return MAKELPARAM(r.left + 260, r.CenterPoint().y);
    };
    const LPARAM at = rowPoint(1);
    // Windows reports a double click as down, up, double click, up. The full sequence is sent, as
    // the list may act on the first click as well as on the second.
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    Settle();
    ASSERT_EQ(Events()->GetEditItem(), 1);
    HWND edit = Events()->GetEditWindow()->GetSafeHwnd();
    // The old text is selected as a whole, so the first typed digit replaces it. Without this the
    // digits would be added to the 101 already there.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"750")) SendMessageW(edit, WM_CHAR, c, 1);
    // A click on another event ends the edit.
    const size_t mark = MarkTasks();
    const LPARAM other = rowPoint(3);
    SendMessageW(window, WM_MOUSEMOVE, 0, other);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, other);
    SendMessageW(window, WM_LBUTTONUP, 0, other);
    Settle();
    ASSERT_EQ(ListedRecords()[1].delay, 750);
    EXPECT_EQ(StoredRecords(macroId), ListedRecords()) << "the pause is stored";
    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->HandlePosted());
    EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));
    // Another macro and back: the edited pause is what comes back.
    SelectMacro(1);
    SelectMacro(0);
    EXPECT_EQ(ListedRecords()[1].delay, 750);
}

// A key bound to a macro that loses its last event has to stop playing it. The events are deleted
// one at a time with the button, since the binding may change only when the macro becomes empty,
// and both the database row and the keyboard's table are checked.
TEST_F(MacroPageTest, DeletingTheLastEventResetsTheKeysThatPlayTheMacro)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, KeyEvents(2, 'A')));
    const int keyCode = 0x3A;  // F1
    KeyMacroData row;
    // The binding is put in the profile in use, with type 3, which marks a key that plays a macro,
    // and the macro's id as its value.
    row.profile = Dlg().Host().CurrentProfile();
    row.fn_layer = 0;
    row.key_code = keyCode;
    row.macro_type = 3;
    row.macro_value = macroId;
    row.macro_desc = L"macro";
    ASSERT_GT(Db().ReplaceKeyMacro(row), 0);
    SelectMacro(0);
    Dlg().AppendTask(TASK_UPLOAD_MACROS);
    ASSERT_TRUE(h->PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
    ASSERT_TRUE(h->Settle());  // the task taken is done too
    const std::vector<uint8_t> before = KeyboardMacroTable();

    const size_t mark = MarkTasks();
    // The deletion works on the selected event, so the first row is selected again on each round;
    // after the first deletion the remaining event is at row 0.
    for (int left = 2; left > 0; --left) {
        Events()->SetCurSel(0);
        ASSERT_TRUE(h->Click(ids::macro::kEventDeleteButton));
        Settle();
    }
    EXPECT_TRUE(StoredRecords(macroId).empty());
    // The upload above ran already: the deletion's own tasks are counted.
    ASSERT_TRUE(h->PumpUntil([&] {
        const std::vector<int> since = TasksSince(mark);
        return Position(since, TASK_UPLOAD_MACROS) >= 0 &&
               Position(since, TASK_WRITE_KEY_FUNCTIONS) >= 0;
    }));
    ASSERT_TRUE(h->Settle());
    const std::vector<int> codes = TasksSince(mark);
    EXPECT_GE(Position(codes, TASK_UPLOAD_MACROS), 0);
    EXPECT_NE(Hex(KeyboardMacroTable()), Hex(before));
    EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));
    KeyMacroData reset;
    ASSERT_TRUE(Db().GetKeyMacro(row.profile, 0, keyCode, reset));
    EXPECT_NE(reset.macro_type, 3) << "no key plays a macro without events";
    EXPECT_TRUE(keyboard->Violations().empty());
}

// Without a key bound to it, an emptied macro brings no change of key functions that could carry
// the news, so the table must be sent for its own sake. The contents of keyboard and database are
// compared until they agree, whatever tasks that took.
TEST_F(MacroPageTest, AnEmptiedMacroIsSentEmpty)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, KeyEvents(2, 'A')));
    SelectMacro(0);
    Dlg().AppendTask(TASK_UPLOAD_MACROS);
    ASSERT_TRUE(h->PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
    ASSERT_TRUE(h->Settle());  // the task taken is done too
    const std::vector<uint8_t> before = KeyboardMacroTable();
    // The keyboard must hold the two events beforehand; otherwise the comparison after the
    // deletion could succeed without anything having been sent.
    ASSERT_EQ(Hex(before), Hex(BuildMacroTable(Db(), 4096)));

    // No key plays the macro; its events are deleted one by one.
    for (int left = 2; left > 0; --left) {
        Events()->SetCurSel(0);
        ASSERT_TRUE(h->Click(ids::macro::kEventDeleteButton));
        Settle();
    }
    EXPECT_TRUE(StoredRecords(macroId).empty());
    EXPECT_TRUE(h->PumpUntil(
        [&] { return Hex(KeyboardMacroTable()) == Hex(BuildMacroTable(Db(), 4096)); }, 5000))
        << "the keyboard's table keeps events the database no longer has";
    EXPECT_NE(Hex(KeyboardMacroTable()), Hex(before));
    EXPECT_TRUE(keyboard->Violations().empty());
}

// Makes the database refuse to delete this macro's events and then tries four edits. After each
// one the four stored events must be both stored and shown, one message must give the reason, and
// nothing may be queued for the keyboard.
TEST_F(MacroPageTest, AFailedSaveKeepsTheStoredEventsShownAndSaysWhy)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, KeyEvents(4, 'A')));
    char sql[200];
    // RAISE(ABORT) makes the statement fail and undoes what it had done. The trigger fires for
    // stored rows of this macro alone, and being temporary it belongs to the open connection and
    // is not written to the file. It is created after the events are in place.
    snprintf(sql, sizeof(sql),
             "CREATE TEMP TRIGGER refuse BEFORE DELETE ON t_macrorecord WHEN OLD.macro_id = %d "
             "BEGIN SELECT RAISE(ABORT, 'no'); END;",
             macroId);
    {
        CAutoLock hold(Db().m_lock);
        ASSERT_EQ(Db().m_db.Exec(sql), 0);
    }
    // Each edit of the event list the file refuses: the list shows the events
    // stored again (a move is not left showing as made).
    struct Edit
    {
        const char* what;
        UINT button;
        int row;  // the event selected first
    };
    const Edit edits[] = {
        {"one event deleted", ids::macro::kEventDeleteButton, 0},
        {"the whole list cleared", ids::macro::kEventClearButton, 0},
        {"an event moved up", ids::macro::kMoveUpButton, 1},
        {"an event moved down", ids::macro::kMoveDownButton, 1},
    };
    // Each round selects the macro again and clears the seen boxes, so one refused edit cannot
    // pass its list, its message or its tasks on to the next.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        SelectMacro(0);
        Settle();
        boxes.clear();
        const size_t mark = MarkTasks();
        // The event chosen opens the record editor, with its move buttons.
        Events()->SetCurSel(edit.row);
        ASSERT_EQ(h->SendControlEvent(ids::macro::kEventList, 2), 1);
        ASSERT_TRUE(h->Click(edit.button));
        ASSERT_TRUE(h->HandlePosted());
        EXPECT_EQ(StoredRecords(macroId).size(), 4u);
        EXPECT_EQ(ListedRecords(), StoredRecords(macroId)) << "the list shows what is stored";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message,
                  std::wstring((const wchar_t*)GetLanguageText(texts::kChangeNotSavedRefusedFile)));
        // An upload after a refused save would have no changed data to send, so the list of tasks
        // must stay empty.
        EXPECT_TRUE(TasksSince(mark).empty());
    }
}

// The middle of a control, in the window's client area.
POINT ClientCentre(KeyboardDlg& dlg, UINT id)
{
    const RECT rect = dlg.Ctl(id)->GetRect();
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Covers the whole round: a recording is cut short by the keyboard going off line, its events are
// stored, the keyboard comes back, the owner returns to the page, and the events reach the
// keyboard then. The window is used with real clicks, none of which may turn up in the macro.
TEST_F(MacroPageTest, AKeyboardThatSleepsEndsTheRecordingKeepingWhatWasRecorded)
{
    StartWindow(1033, "Kestrova-K75-Air", true);
    ASSERT_TRUE(h->Settle());
    KeyboardDlg& dlg = Dlg();
    const int macroId = SelectedMacroId();
    auto* record = dlg.CtlAs<WEXA::MButton>(ids::macro::kRecordButton);
    ASSERT_NE(record, nullptr);
    const std::wstring recordTitle = (const wchar_t*)GetLanguageText(texts::kRecordButton);
    // An ASSERT inside a helper leaves only that helper, so the call is wrapped to end this test
    // as well.
    ASSERT_NO_FATAL_FAILURE(RecordXAndY(dlg));
    const std::vector<Record> typed = ListedRecords();
    ASSERT_EQ(typed.size(), 4u);

    // The keyboard sleeps: its receiver reports it off line.
    boxes.clear();
    receiver->SetKeyboardOnline(false, true);
    ASSERT_TRUE(h->PumpUntil([&] { return !KeyboardDlgTestAccess::Link(dlg).connected; }));
    // The end of the recording and the message are waited for together, because either may come
    // first.
    ASSERT_TRUE(h->PumpUntil([&] {
        return !KeyboardDlgTestAccess::Page<::MacrosPage>(dlg).Recording() && !boxes.empty();
    }));
    ASSERT_TRUE(h->HandlePosted());
    EXPECT_EQ(InputHookManager::GetActive(), nullptr) << "nothing more is recorded";
    EXPECT_EQ(std::wstring((const wchar_t*)record->GetTitle()), recordTitle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message,
              std::wstring((const wchar_t*)GetLanguageText(texts::kRecordingStoppedKeyboardAway)));
    EXPECT_EQ(ListedRecords(), typed);
    ASSERT_TRUE(h->Settle());
    // Kept in the keyboard's own file, whatever file the window opened since.
    const std::wstring file = GetDataFolder() + L"db\\" + modelName + L"_data_2.db";
    EXPECT_EQ(testutil::RunSqliteShell(file.c_str(),
                                       "SELECT value FROM t_macrorecord WHERE macro_id = " +
                                           std::to_string(macroId) + " ORDER BY record_index;"),
              "88\n88\n89\n89\n");

    // It wakes; the owner picks its card and comes back to the macro page.
    receiver->SetKeyboardOnline(true, true);
    ASSERT_TRUE(h->WaitForCard(103));
    ASSERT_TRUE(h->Settle());
    WEXA::CDeviceList* cards = dlg.DeviceList();
    ASSERT_NE(cards, nullptr);
    // The card's rectangle is read below to aim the click, so the list is painted first to have
    // the rows placed. The rectangle is relative to the list and is shifted by the list's
    // position.
    h->PaintNow();
    WEXA::DEVICEITEM_INFO card;
    ASSERT_TRUE(cards->GetDevice(cards->GetSelectItem(), card));
    const RECT list = cards->GetRect();
    const size_t mark = MarkTasks();
    ASSERT_TRUE(h->ClickAt(POINT{list.left + (card.rcItem.left + card.rcItem.right) / 2,
                                 list.top + (card.rcItem.top + card.rcItem.bottom) / 2}));
    ASSERT_TRUE(h->WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h->Settle());
    WEXA::MTabCtrl* tab = dlg.MainTab();
    int macros = -1;
    // The tab is looked up by its id 5, not by a fixed position. It is clicked below only if it is
    // not selected yet.
    for (int i = 0; i < tab->GetItemCount(); ++i)
        if (tab->GetItemID(i) == 5) macros = i;
    ASSERT_GE(macros, 0);
    if (tab->GetSelectItem() != macros) {
        const RECT item = tab->GetItemInfo(macros)->rect;
        ASSERT_TRUE(h->ClickAt(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
    }
    ASSERT_TRUE(h->PumpUntil([&] { return dlg.Host().CurrentPage() == 5; }));
    ASSERT_TRUE(h->Settle());
    EXPECT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(dlg).Recording());
    EXPECT_EQ(std::wstring((const wchar_t*)record->GetTitle()), recordTitle);
    EXPECT_EQ(ListedRecords(), typed) << "what was recorded, none of the clicks back";
    EXPECT_EQ(StoredRecords(macroId), typed);
    // The keyboard gets them once it is back.
    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->Settle());
    const std::vector<uint8_t> table = KeyboardMacroTable();
    ASSERT_GE(table.size(), 8u);
    EXPECT_EQ(table[4], 10) << "ten macros";
    // X and Y (HID usages 0x1B and 0x1C) pressed.
    EXPECT_NE(Hex(table).find("1B 81"), std::string::npos) << Hex(table);
    EXPECT_NE(Hex(table).find("1C 81"), std::string::npos) << Hex(table);
    EXPECT_TRUE(keyboard->Violations().empty());
    EXPECT_TRUE(receiver->Violations().empty());
}

// Runs the same check for both ways a keyboard can go away. The helper's failed ASSERT does not
// end this loop, hence the look at HasFatalFailure before the next way is tried.
TEST_F(MacroPageTest, TheNoticeOfARecordingTheKeyboardCutShortStaysUntilTheOwnerAnswersIt)
{
    // The K75 Air asleep by its receiver, the K87 unplugged by its cable.
    const struct
    {
        const char* model;
        bool viaReceiver;
    } ways[] = {{"Kestrova-K75-Air", true}, {"Kestrova-K87", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.model);
        NoticeOfARecordingCutShort(way.model, way.viaReceiver);
        if (HasFatalFailure()) return;
    }
}

}  // namespace

// Starts a recording by a real click on Record and types X and Y with the
// pointer off the window, whose moves record nothing.
void MacroPageTest::RecordXAndY(KeyboardDlg& dlg)
{
    ASSERT_TRUE(h->ClickAt(ClientCentre(dlg, ids::macro::kRecordButton)));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::MacrosPage>(dlg).Recording());
    h->MoveMouseTo(POINT{-40, 200}, 20, 1);  // off the window: its moves record nothing
    for (WORD key : {WORD('X'), WORD('Y')}) {
        PressKey(key);
        ReleaseKey(key);
    }
}

void MacroPageTest::NoticeOfARecordingCutShort(const char* model, bool viaReceiver)
{
    StartWindow(1033, model, viaReceiver);
    ASSERT_TRUE(h->Settle());
    KeyboardDlg& dlg = Dlg();
    ASSERT_NO_FATAL_FAILURE(RecordXAndY(dlg));
    ASSERT_EQ(ListedRecords().size(), 4u);

    // The owner answers the boxes from here on, by hand.
    KillTimer(nullptr, boxTimer);
    boxTimer = 0;
    struct Seen
    {
        HWND box = nullptr;
        std::wstring message;
        DWORD goneAt = 0;       // when the window first had no keyboard
        bool stayed = false;    // the box still shown once that was handled
        bool onScreen = false;  // the window at the box's middle is the box
        bool clicked = false;
        std::string behind;  // what of the keyboard's pages shows behind the box
    } seen;
    // Runs in the box's own loop, which handles everything the keyboard's
    // going away brings meanwhile.
    testutil::EveryTick owner([&] {
        if (!seen.box) {
            // Without a box the window lookup gives null, and so does the cast, so the test on the
            // next lines covers that case too. The cast also makes sure that the window found
            // really is a CUIMessageBox before its message is read.
            HWND box = FindWindowW(nullptr, kMessageBoxWindowName);
            auto* dialog = dynamic_cast<CUIMessageBox*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
            if (!box || !IsWindowVisible(box) || !dialog) return false;
            seen.box = box;
            seen.message = (const wchar_t*)dialog->m_message;
        }
        // Handled: the window has no keyboard, the worker nothing left to do,
        // and a second and a half went by for what they posted.
        if (KeyboardDlgTestAccess::Link(dlg).connected ||
            !KeyboardDlgTestAccess::Queue(dlg).IsEmpty())
            return false;
        if (!seen.goneAt) seen.goneAt = GetTickCount();
        if (GetTickCount() - seen.goneAt < 1500) return false;
        // Behind it the window is whole: "No keyboard found" on the home page
        // alone, nothing of the keyboard's pages or of its left column.
        if (!dlg.Ctl(ids::main::kNoKeyboardLabel)->IsVisible()) seen.behind += "no caption; ";
        const struct
        {
            UINT id;
            const char* name;
        } pageControls[] = {{ids::main::kMainTab, "page menu"},
                            {ids::main::kModelCaptionLabel, "model name"},
                            {ids::main::kProfileList, "profile list"},
                            {ids::main::kProfileManagerButton, "Manage"},
                            {ids::main::kMacroPanel, "macro page"}};
        // Each control that still shows adds its name, so a failure lists everything that was left
        // behind the box and not just the first thing.
        for (const auto& control : pageControls)
            if (dlg.Ctl(control.id)->IsVisible()) seen.behind += std::string(control.name) + "; ";
        HWND box = seen.box;
        RECT place = {};
        seen.stayed = IsWindow(box) && IsWindowVisible(box) && GetWindowRect(box, &place);
        auto* dialog = dynamic_cast<CUIMessageBox*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
        // If the box has already gone there is nothing to click. The function ends with stayed and
        // clicked false, and the checks at the end of the test report it.
        if (!seen.stayed || !dialog) return true;
        const POINT middle = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        // Being visible is not enough, as another window may cover the box. WindowFromPoint gives
        // the uppermost window at that point, which must be the box itself.
        seen.onScreen = WindowFromPoint(middle) == box;
        if (!seen.onScreen) return true;
        // Its button, clicked as the owner clicks it (the box's loop takes
        // the click).
        WEXA::MControl* button = dialog->GetControl(33);
        if (!button) return true;
        const RECT rect = button->GetRect();
        // The button's rectangle is in the box's client area, while injected input needs a point
        // on the screen.
        POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(box, &at);
        SetCursorPos(at.x, at.y);
        testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
        seen.clicked = true;
        return true;
    });
    // The keyboard sleeps (its receiver reports it off line), or its cable
    // comes out.
    if (viaReceiver) {
        receiver->SetKeyboardOnline(false, true);
    } else {
        // The device is taken off the bus before the window hears of the change, so a search that
        // the message starts no longer finds the keyboard.
        h->Bus().Forget(keyboard.get());
        h->SendDeviceChange(false,
                            testutil::DevicePathOf(keyboard->VendorId(), keyboard->ProductId(), 1));
    }
    ASSERT_TRUE(h->PumpUntil(
        [&] {
            // seen.box is tested first because IsWindow is false for a null handle too, and the
            // wait would otherwise see a closed box before one had opened.
            return seen.box && !IsWindow(seen.box) &&
                   !KeyboardDlgTestAccess::Page<::MacrosPage>(dlg).Recording();
        },
        90000));
    EXPECT_EQ(seen.message,
              std::wstring((const wchar_t*)GetLanguageText(texts::kRecordingStoppedKeyboardAway)));
    EXPECT_TRUE(seen.stayed) << "the device change closed the notice before it was read";
    EXPECT_TRUE(seen.onScreen) << "the notice is behind the window it holds disabled";
    EXPECT_EQ(seen.behind, "") << "behind the notice the window is half changed";
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);
}

namespace {

// The editor must follow the selection: after a deletion, a change of macro and a clearing it may
// show an event that is chosen now, or nothing. The pause and the two keys differ in type and
// value, so anything left over from an earlier event can be recognised.
TEST_F(MacroPageTest, TheRecordEditorShowsOnlyAnEventTheChosenMacroHasNow)
{
    StartWindow();
    // The first macro: a pause of 250 ms between two taps of A; the second: B.
    std::vector<MacroRecordData> first = KeyEvents(4, 'A');
    MacroRecordData pause;
    pause.type = 1;
    pause.value = 250;
    pause.delay_time = 10;
    pause.desc = L"250 ms";
    // The first macro is now press, release, pause, press, release, with the pause at index 2. Its
    // type 1 and the text "250 ms" are what set it apart from the taps.
    first.insert(first.begin() + 2, pause);
    std::vector<MacroRecordData> second = KeyEvents(2, 'B');
    // KeyEvents names every key A, so the texts are written anew; otherwise the second macro could
    // not be told from the first by what is shown.
    for (MacroRecordData& e : second) e.desc = e.type == 2 ? L"\x2193  B" : L"\x2191  B";
    ASSERT_TRUE(Db().ReplaceMacroRecords(Macros()->GetItemData(0), first));
    ASSERT_TRUE(Db().ReplaceMacroRecords(Macros()->GetItemData(1), second));
    KeyboardDlg& dlg = Dlg();
    auto rowPoint = [&](WEXA::MControl* list, const RECT& row) {
        const RECT place = list->GetRect();
        return POINT{place.left + (row.left + row.right) / 2 - 40,
                     place.top + (row.top + row.bottom) / 2};
    };
    auto clickEvent = [&](int row) {
        h->PaintNow();  // the rows are placed by their paint
        ASSERT_TRUE(
            h->ClickAt(rowPoint(Events(), Events()->GetRecordItems()[size_t(row)]->rcItem)));
        Settle();
    };
    auto clickMacro = [&](int row) {
        h->PaintNow();
        ASSERT_TRUE(h->ClickAt(rowPoint(Macros(), Macros()->m_items[size_t(row)]->rcItem)));
        Settle();
        ASSERT_EQ(Macros()->GetCurSel(), row);
    };
    auto editorShown = [&] { return dlg.Ctl(ids::macro::kEventTypeCombo)->IsVisible() != 0; };
    // What the editor shows: the event type and the value (a key's name or a
    // pause's number).
    auto shownValue = [&] {
        return std::wstring(
            (const wchar_t*)dlg.CtlAs<WEXA::MEdit>(ids::macro::kEventValueField)->GetEditText());
    };
    // The combo's item data are not the record types: the pause, stored as type 1, shows as 3, and
    // a key release, stored as type 3, shows as 2.
    auto shownType = [&] {
        return int(dlg.CtlAs<WEXA::MComboBox>(ids::macro::kEventTypeCombo)->GetCurData());
    };
    clickMacro(0);
    // The pause chosen, then deleted: the editor shows the event chosen now.
    clickEvent(2);
    ASSERT_TRUE(editorShown());
    ASSERT_EQ(shownType(), 3);
    ASSERT_EQ(shownValue(), L"250");
    ASSERT_TRUE(h->ClickAt(ClientCentre(dlg, ids::macro::kEventDeleteButton)));
    Settle();
    ASSERT_EQ(ListedRecords().size(), 4u);
    // Whether an event is selected after the deletion is left open here. If one is, it must be the
    // release of A and the editor must show it; if none is, the editor must be hidden.
    const int now = Events()->GetCurSel();
    if (now >= 0) {
        EXPECT_TRUE(editorShown());
        EXPECT_EQ(shownType(), 2) << "the release of A, not the deleted pause";
        EXPECT_EQ(shownValue(), L"A");
    } else {
        EXPECT_FALSE(editorShown());
    }
    // Another macro chosen: nothing of the first is shown.
    clickEvent(0);
    ASSERT_TRUE(editorShown());
    clickMacro(1);
    EXPECT_FALSE(editorShown()) << "no event of the second macro is chosen";
    clickEvent(1);
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(shownValue(), L"B");
    // The events cleared: no event is left to show.
    ASSERT_TRUE(h->ClickAt(ClientCentre(dlg, ids::macro::kEventClearButton)));
    Settle();
    ASSERT_TRUE(ListedRecords().empty());
    EXPECT_FALSE(editorShown());
}

// All three taps have the same key and the same pauses, so picking the records to change by their
// contents would also rename the first and the third tap. The selected press at index 2 and its
// release at index 3 are the two that may change.
TEST_F(MacroPageTest, TheKeyFieldRenamesOnlyTheSelectedPressAndItsRelease)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, KeyEvents(6, 'A')));  // three taps, all 10 ms
    SelectMacro(0);
    Events()->SetCurSel(2);
    EXPECT_EQ(h->SendControlEvent(ids::macro::kEventList, 2), 1);
    ASSERT_TRUE(Dlg().Ctl(ids::macro::kEventValueField)->IsVisible());
    h->SendControlEvent(ids::macro::kEventValueField,
                        30);  // the field opens: the next key is taken
    PressKey('B');
    ReleaseKey('B');
    // The name is taken from the field and not fixed in the test, and the same name is then
    // expected in both changed rows behind their arrows.
    const CString name = Dlg().CtlAs<WEXA::MEdit>(ids::macro::kEventValueField)->GetEditText();
    ASSERT_FALSE(name.IsEmpty());
    // The new key is applied when the edit ends. The hook that caught it must be gone by then, or
    // later typing would still be taken.
    h->SendControlEvent(ids::macro::kEventValueField, 29);
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);
    const std::vector<Record> listed = ListedRecords();
    ASSERT_EQ(listed.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const bool renamed = i == 2 || i == 3;
        EXPECT_EQ(listed[i].value, renamed ? 'B' : 'A') << i;
        const std::wstring text = (i % 2 ? kUp : kDown) + (renamed ? (const wchar_t*)name : L"A");
        EXPECT_EQ(listed[i].text, text) << i;
    }
    EXPECT_EQ(StoredRecords(macroId), listed);
}

// Each refused action must answer 0, show exactly one box with the right title and message, and
// start no recording. The cases run in this order and share one window: the memory filled by the
// third is still full for the fourth.
TEST_F(MacroPageTest, RefusalsTellTheUserWhy)
{
    StartWindow();
    auto text = [](int id) { return std::wstring((const wchar_t*)GetLanguageText(id)); };
    struct Refusal
    {
        const char* what;
        std::function<LONG()> act;
        int title, message;
    };
    const Refusal refusals[] = {
        {"an eleventh macro", [&] { return h->SendControlEvent(ids::macro::kNewButton, 2); }, 351,
         430},
        {"recording without a selected macro",
         [&] {
             Macros()->SetCurSel(-1);
             const LONG result = h->SendControlEvent(ids::macro::kRecordButton, 2);
             // A macro is selected again before the result is returned, because the next cases
             // have to be refused for want of room and not for want of a selection.
             SelectMacro(0);
             return result;
         },
         358, 387},
        {"recording into a full memory",
         [&] {
             // The other nine macros fill the keyboard's 4096 bytes.
             for (int row = 1; row < 10; ++row)
                 Db().ReplaceMacroRecords(Macros()->GetItemData(row), KeyEvents(111, 'A'));
             // This brings the other macros to 8 x 111 + 223 = 1111 events. At 4 bytes each they
             // take 4444, more than the whole 4096, so the memory is overfull and not merely full,
             // and the page must refuse that as well.
             Db().ReplaceMacroRecords(Macros()->GetItemData(9), KeyEvents(111 + 112, 'A'));
             return h->SendControlEvent(ids::macro::kRecordButton, 2);
         },
         358, 386},
        {"inserting without room",
         [&] { return h->SendControlEvent(ids::macro::kInsertButton, 2); }, 368, 386},
    };
    for (const Refusal& r : refusals) {
        boxes.clear();
        EXPECT_EQ(r.act(), 0) << r.what;
        ASSERT_TRUE(h->HandlePosted()) << r.what;
        ASSERT_EQ(boxes.size(), 1u) << r.what;
        EXPECT_EQ(boxes[0].title, text(r.title)) << r.what;
        EXPECT_EQ(boxes[0].message, text(r.message)) << r.what;
        EXPECT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording()) << r.what;
        EXPECT_EQ(InputHookManager::GetActive(), nullptr) << r.what;
    }
    EXPECT_EQ(Macros()->GetItemCount(), 10);

    // With one macro fewer a new one takes the first free number.
    SelectMacro(9);
    h->SendControlEvent(ids::macro::kDeleteButton, 2);
    ASSERT_EQ(Macros()->GetItemCount(), 9);
    EXPECT_EQ(h->SendControlEvent(ids::macro::kNewButton, 2), 1);
    ASSERT_EQ(Macros()->GetItemCount(), 10);
    EXPECT_EQ(Macros()->GetCurSel(), 9);
    // The remaining macros are called M1 to M9, and none of them uses the name for new macros, so
    // the first free number is 1 even though nine macros exist.
    EXPECT_EQ(Macros()->GetItemText(9), GetLanguageText(texts::kNewMacroName) + L" 1");
    EXPECT_EQ(Events()->GetItemCount(), 0);
}

// The macros' ids in table order, as stored.
std::vector<int> StoredMacroIds()
{
    std::vector<MacroData*> macros;
    DeviceDataDB::Instance()->GetMacros(macros);
    std::vector<int> ids;
    for (const MacroData* macro : macros) ids.push_back(macro->macro_id);
    FreeRecordList(macros);
    return ids;
}

// Gives the ids in the order of the rows, to be compared with StoredMacroIds; equal vectors mean
// the same macros in the same order.
std::vector<int> ListedMacroIds(WEXA::MacroList* list)
{
    std::vector<int> ids;
    for (int i = 0; i < list->GetItemCount(); ++i) ids.push_back(int(list->GetItemData(i)));
    return ids;
}

// The list and the database change at once when the user clicks, and the keyboard's answer comes
// later. When it refuses the table, the change must be taken back in both, with the deleted
// macro's events and its old place, so that all three hold the same macros again.
TEST_F(MacroPageTest, ANewOrDeletedMacroTheKeyboardDoesNotTakeIsPutBack)
{
    struct Case
    {
        const char* what;
        int row;      // the macro chosen first
        UINT button;  // 210 new, 211 delete
    };
    const Case cases[] = {{"a new macro", 3, 210}, {"a deleted macro with events", 2, 211}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWindow();
        // Nine macros, so that a new one is allowed; the chosen one has events.
        ASSERT_TRUE(Db().DeleteMacro(Macros()->GetItemData(9)));
        // The tenth macro was deleted behind the page's back, so the list is loaded again before
        // its rows are used.
        KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).ReloadList(0);
        const int chosen = Macros()->GetItemData(c.row);
        ASSERT_TRUE(Db().ReplaceMacroRecords(chosen, KeyEvents(4, 'A')));
        Dlg().AppendTask(TASK_UPLOAD_MACROS);
        ASSERT_TRUE(h->PumpUntil([&] { return KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty(); }));
        ASSERT_TRUE(h->Settle());  // the task taken is done too
        const std::vector<uint8_t> table = KeyboardMacroTable();
        ASSERT_EQ(Hex(table), Hex(BuildMacroTable(Db(), 4096)));
        const std::vector<int> ids = StoredMacroIds();
        ASSERT_EQ(ids.size(), 9u);
        const std::vector<Record> events = StoredRecords(chosen);

        ASSERT_NO_FATAL_FAILURE(SelectMacro(c.row));
        // The fault is set after the keyboard has taken the starting table; set earlier, it would
        // keep the keyboard from ever holding the nine macros that are compared at the end.
        keyboard->AddFault(sim::Fault::Refuse, 0x2D, -1, 100);
        const size_t mark = MarkTasks();
        ASSERT_TRUE(h->Click(c.button));
        // From nine macros the list goes to ten or eight at once, before the refusal has been
        // handled. This also shows that the button did something, as otherwise the unchanged state
        // at the end would prove nothing.
        EXPECT_EQ(Macros()->GetItemCount(), c.button == 210 ? 10 : 8) << "as the user asked";
        ASSERT_TRUE(h->PumpUntil([&] {
            return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0;
        })) << "the table is sent";
        ASSERT_TRUE(h->Settle());
        ASSERT_TRUE(h->HandlePosted());
        EXPECT_EQ(StoredMacroIds(), ids) << "the macros the keyboard holds, in its order";
        EXPECT_EQ(StoredRecords(chosen), events);
        EXPECT_EQ(ListedMacroIds(Macros()), ids) << "the list shows them";
        EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(table));
        EXPECT_EQ(Hex(BuildMacroTable(Db(), 4096)), Hex(table)) << "database and keyboard agree";
        // The next case needs a fresh database and a keyboard without the fault, so the fixture is
        // taken down and set up by hand. The last SetUp is matched by the TearDown that the test
        // framework calls.
        TearDown();
        SetUp();
    }
}

// RecordRoom is still 0 at this point because no recording has been started, and the insert button
// must not take that for a full memory. The pause entry of the menu is then clicked, and the event
// it adds is followed to the database and the keyboard.
TEST_F(MacroPageTest, TheInsertMenuWorksBeforeAnyRecordingAndItsEventsReachTheKeyboard)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, KeyEvents(2, 'A')));
    SelectMacro(0);
    ASSERT_EQ(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).RecordRoom(), 0)
        << "nothing recorded yet";
    Events()->SetCurSel(0);
    // Insert button: the menu opens (no "full" message) below the chosen event.
    ASSERT_TRUE(h->Click(ids::macro::kInsertButton));
    HWND menu = nullptr;
    ASSERT_TRUE(h->PumpUntil([&] {
        menu = FindWindowW(nullptr, L"Menu Window");
        return menu && IsWindowVisible(menu);
    }));
    EXPECT_TRUE(boxes.empty());
    // The menu is a window of its own. Its object is taken from the window's user data, and the
    // cast checks the type, so that the entry's rectangle can be read and clicked in the menu's
    // own coordinates.
    auto* insert = dynamic_cast<WEXA::MenuWnd*>(
        reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(menu, GWLP_USERDATA)));
    ASSERT_NE(insert, nullptr);
    // A click on the pause entry of the menu's own window.
    WEXA::MControl* entry = insert->GetPaintManager()->GetControl(103);
    ASSERT_NE(entry, nullptr);
    const CRect r = entry->GetRect();
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const size_t mark = MarkTasks();
    SendMessageW(menu, WM_MOUSEMOVE, 0, at);
    SendMessageW(menu, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(menu, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->Settle());
    // The new event goes directly behind the selected one, between the press and the release. It
    // starts as a pause with the value 10, the text "10 ms" and a delay of 10.
    const std::vector<Record> expected = {
        {2, 'A', 10, kDown + L"A"}, {1, 10, 10, L"10 ms"}, {3, 'A', 10, kUp + L"A"}};
    EXPECT_EQ(ListedRecords(), expected);
    EXPECT_EQ(StoredRecords(macroId), expected);
    EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));
    EXPECT_EQ(Events()->GetCurSel(), 1) << "the new pause is chosen in the record editor";
    EXPECT_TRUE(Dlg().Ctl(ids::macro::kEventValueField)->IsVisible());
}

// The release is selected, yet its press must change as well, or the macro would press one button
// and let go of another. Type and delay of both events stay as they were: 90 and 10.
TEST_F(MacroPageTest, TheMouseButtonComboShowsAndSetsTheEventsButton)
{
    StartWindow();
    const int macroId = SelectedMacroId();
    std::vector<MacroRecordData> click(2);
    click[0].type = 4;
    click[0].value = 1;
    click[0].delay_time = 90;
    click[0].desc = (kDown + L"MouseL").c_str();
    click[1].type = 5;
    click[1].value = 1;
    click[1].delay_time = 10;
    click[1].desc = (kUp + L"MouseL").c_str();
    ASSERT_TRUE(Db().ReplaceMacroRecords(macroId, click));
    SelectMacro(0);
    Events()->SetCurSel(1);
    ASSERT_EQ(h->SendControlEvent(ids::macro::kEventList, 2), 1);
    auto* buttons = Dlg().CtlAs<WEXA::MComboBox>(ids::macro::kMouseButtonCombo);
    ASSERT_TRUE(buttons->IsVisible());
    // Item data and stored value are different numbers: the left button is item 90 and value 1,
    // the right one item 91 and value 2. The 90 in the first event's delay has nothing to do with
    // it.
    EXPECT_EQ(buttons->GetCurData(), 90) << "the left button's item";
    // The right button (item data 91) for the release and its press.
    buttons->SelectData(91);
    const size_t mark = MarkTasks();
    EXPECT_EQ(h->SendControlEvent(ids::macro::kMouseButtonCombo, 2), 1);
    const std::vector<Record> expected = {{4, 2, 90, kDown + L"MouseR"},
                                          {5, 2, 10, kUp + L"MouseR"}};
    EXPECT_EQ(ListedRecords(), expected);
    EXPECT_EQ(StoredRecords(macroId), expected);
    ASSERT_TRUE(h->PumpUntil([&] { return Position(TasksSince(mark), TASK_UPLOAD_MACROS) >= 0; }));
    ASSERT_TRUE(h->Settle());
    EXPECT_EQ(Hex(KeyboardMacroTable()), Hex(BuildMacroTable(Db(), 4096)));
}

// The ink of a text drawn in a rectangle of the captured client area: pixels
// much darker than the rectangle's lightest, as a box (empty for none).
RECT InkIn(const testutil::PixelBuffer& shot, const RECT& area)
{
    int light = 0;
    auto level = [&](int x, int y) {
        const COLORREF c = shot.ColorAt(x, y);
        return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    };
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) light = std::max(light, level(x, y));
    // The box starts inside out, so the first ink pixel sets all four sides. Without any ink left
    // stays greater than right, which the caller tests for. Right and bottom lie one past the last
    // pixel, as usual for a RECT.
    RECT ink = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (level(x, y) < light - 110) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    return ink;
}

// The two cards' titles, "Macro list" and "Events", as the screen shows them:
// each text starts as far in from its card's left edge, and both stand on
// one baseline (neither has a descender: the ink's bottom is the baseline).
TEST_F(MacroPageTest, TheCardTitlesShareOneInsetAndOneBaseline)
{
    StartWindow(1033);
    HWND window = h->Window();
    h->PaintNow();
    struct Title
    {
        UINT label, card;
    };
    const Title titles[] = {
        {ids::macro::kMacroListTitleLabel, ids::macro::kMacroListBackgroundPicture},
        {ids::macro::kEventListTitleLabel, ids::macro::kEventListBackgroundPicture}};
    RECT ink[2], card[2];
    // The screen holds what was painted once two captures in a row agree.
    testutil::PixelBuffer shot, again = testutil::CaptureClient(window);
    // Each round compares a new capture with the one before, so a picture still being painted is
    // not measured. The equal pair ends the wait and leaves the settled picture in shot.
    ASSERT_TRUE(h->PumpUntil([&] {
        shot = again;
        again = testutil::CaptureClient(window);
        return shot.pixels == again.pixels;
    }));
    for (int i = 0; i < 2; ++i) {
        WEXA::MControl* label = Dlg().Ctl(titles[i].label);
        WEXA::MControl* back = Dlg().Ctl(titles[i].card);
        ASSERT_TRUE(label && back);
        ASSERT_TRUE(label->IsVisible() && label->IsParentVisible());
        const RECT place = label->GetRect();
        card[i] = back->GetRect();
        // From the card's edge to the label's right, so that ink left of
        // the label would count too.
        ink[i] = InkIn(shot, RECT{card[i].left + 2, place.top, place.right, place.bottom});
        ASSERT_LT(ink[i].left, ink[i].right) << "no ink in title " << i;
    }
    // The insets are measured from each card's own edge, since the cards stand at different
    // places. One pixel of difference is allowed here and in the two checks on height.
    EXPECT_NEAR(ink[1].left - card[1].left, ink[0].left - card[0].left, 1)
        << "\"Events\" starts " << ink[1].left - card[1].left << " px in, \"Macro list\" "
        << ink[0].left - card[0].left;
    EXPECT_NEAR(ink[1].bottom, ink[0].bottom, 1) << "the titles' baselines differ";
    EXPECT_NEAR(ink[1].top, ink[0].top, 1) << "the titles' capitals start at other heights";
}

class MacroPageScreens : public MacroPageTest, public ::testing::WithParamInterface<int>
{};

// Records a fixed macro at fixed times and compares the page with one stored picture for each
// language, named after the language id, such as macro_page_1033.png.
TEST_P(MacroPageScreens, ThePageWithARecordedMacro)
{
    StartWindow(GetParam());
    SetCursorPos(QuietPoint().x, QuietPoint().y);
    ASSERT_EQ(h->SendControlEvent(ids::macro::kRecordButton, 2), 1);
    // Each key is tapped on its own, so Ctrl is already up when C goes down. Four taps make eight
    // events and the mouse click two more, ten in all.
    const WORD keys[] = {VK_LCONTROL, 'C', VK_LCONTROL, 'V'};
    for (WORD key : keys) {
        clock += 120;
        PressKey(key);
        clock += 80;
        ReleaseKey(key);
    }
    clock += 300;
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Settle();
    clock += 90;
    SendMouse(MOUSEEVENTF_LEFTUP);
    Settle();
    h->SendControlEvent(ids::macro::kRecordButton, 2);
    ASSERT_FALSE(KeyboardDlgTestAccess::Page<::MacrosPage>(Dlg()).Recording());
    ASSERT_EQ(Events()->GetItemCount(), 10);

    HWND window = h->Window();
    RECT placed;
    GetWindowRect(window, &placed);
    // The pointer is moved past the window's lower right corner, so no control is drawn as
    // hovered. The window is then painted anew and given 200 ms, so that the picture does not
    // depend on what the recording left on the screen.
    SetCursorPos(placed.right + 50, placed.bottom + 50);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    h->Pump(200);
    const std::string name = "macro_page_" + std::to_string(GetParam()) + ".png";
    EXPECT_TRUE(testutil::WindowMatchesReference(
        window, Dlg().GetPaintManager(), testutil::TestSourceFile(TEST_SOURCE_DIR, name.c_str())));
}

INSTANTIATE_TEST_SUITE_P(Languages, MacroPageScreens, ::testing::Values(1033, 1028));

}  // namespace
}  // namespace macrotest
