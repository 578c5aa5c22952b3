// A stored change whose write does not land, for each writer (light mode,
// user colours, matrix screen, performance, keys, macros) and each way a
// write fails to land:
// - refused at every try; answered without a status (the keyboard took it);
// - dropped by a pick of another keyboard while it waited;
// - dropped by a sleep the worker notices before it runs (the load changed
//   between the store and the run);
// - queued behind a refused write of the same writer;
// - dropped by a sleep, and the program ended and started again before the
//   keyboard wakes (the change could not go back through the file open then,
//   another model's: it must not wait for a load in the same run).
// Each by real input at the controls' places and real device changes. At
// rest the owner was told once, the file is as it was before the change (it
// holds what the keyboard holds), and the keyboard holds its part of the
// file as before; after its next load it still does (a keyboard that took
// part of a write gets its file written, nothing is read back over it), and
// nothing else changed.
//
// The pick and the sleep hold the worker in its idle step, which polls only
// a receiver: the keyboard is one by its receiver there. Left out: the
// matrix screen's pick and sleep (no model with the screen has a receiver).
// The macros' change is a new macro (the list's New button), whose upload of
// the table is queued alone; the keyboard's part is the table its header's
// length names.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HangWatchdog.h"
#include "HeldBus.h"
#include "KeyboardContent.h"
#include "KeyboardDlgTestAccess.h"
#include "CSwitchButton.h"
#include "MComboBox.h"
#include "MacroList.h"
#include "TwoKeyboards.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MacroIds.h"
#include "pages/ids/MatrixIds.h"
#include "pages/ids/PerformanceIds.h"
#include "services/AppEnvironment.h"

namespace pairs {

namespace landing {

const int kNotKeptText = 71;
const int kKeyQ = 0x14, kKeyA = 0x04, kKeyB = 0x05;
const int kLetters = 2;

std::wstring Text(int id)
{
    wchar_t key[16], text[512];
    swprintf(key, 16, L"%d", id);
    const std::wstring file = GetExeFolder() + L"language\\1033.lan";
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512, file.c_str());
    return text;
}

// The rows of one list and not the other, each marked.
std::string RowsChanged(const std::vector<std::string>& before,
                        const std::vector<std::string>& after)
{
    std::string changed;
    for (const std::string& row : before)
        if (std::find(after.begin(), after.end(), row) == after.end()) changed += "\n- " + row;
    for (const std::string& row : after)
        if (std::find(before.begin(), before.end(), row) == before.end()) changed += "\n+ " + row;
    return changed;
}

std::string Told(const testutil::MainWindowHarness& h)
{
    std::string told;
    for (const std::wstring& message : h.MessageBoxes())
        told += "\n" + std::string(message.begin(), message.end());
    return told;
}

// ---- the writers ----------------------------------------------------------

using Step = ::testing::AssertionResult (*)(TwoKeyboards&, int);

// The list's entry with that data, by real clicks.
::testing::AssertionResult ChooseData(TwoKeyboards& w, UINT id, long data)
{
    auto* combo = w.Dlg().CtlAs<WEXA::MComboBox>(id);
    if (!combo || combo->FindData(data) < 0)
        return ::testing::AssertionFailure() << "list " << id << " offers no " << data;
    return w.ChooseItem(id, static_cast<const wchar_t*>(combo->GetItemText(combo->FindData(data))));
}

// The n-th mode of its own of the list other than the chosen one (data above
// 0 and below 128, and not `besides`), chosen by real clicks.
::testing::AssertionResult OtherMode(TwoKeyboards& w, UINT id, int n, long besides = 0)
{
    auto* combo = w.Dlg().CtlAs<WEXA::MComboBox>(id);
    if (!combo) return ::testing::AssertionFailure() << "no list " << id;
    std::vector<long> others;
    for (int i = 0; i < combo->GetCount(); ++i) {
        const long data = long(combo->GetItemData(i));
        if (data > 0 && data < 128 && data != besides && data != long(combo->GetCurData()))
            others.push_back(data);
    }
    if (int(others.size()) < n) return ::testing::AssertionFailure() << "too few modes in " << id;
    return ChooseData(w, id, others[size_t(n - 1)]);
}

// The n-th built-in mode of the list other than the stored one: Static
// stored, 1 Rainbow, 2 another.
::testing::AssertionResult LightMode(TwoKeyboards& w, int n)
{
    return OtherMode(w, ids::light::kModeCombo, n);
}

// Modes of their own: not the preset (streamed, 5) nor the painted picture.
::testing::AssertionResult MatrixMode(TwoKeyboards& w, int n)
{
    return OtherMode(w, ids::matrix::kModeCombo, n, 5);
}

::testing::AssertionResult MacMode(TwoKeyboards& w, int n)
{
    return w.ClickControl(n == 1 ? ids::perf::kMacModeSwitch : ids::perf::kWasdModeSwitch);
}

// User mode 128 chosen, key Q picked and coloured (the keyboard holds the
// file's colours of the mode after it).
::testing::AssertionResult UserMode(TwoKeyboards& w, int)
{
    if (auto chosen = ChooseData(w, ids::light::kModeCombo, 128); !chosen) return chosen;
    if (auto settled = w.Settle(); !settled) return settled;
    POINT q;
    if (!w.h.KeyPoint(kKeyQ, q)) return ::testing::AssertionFailure() << "no key Q";
    if (auto clicked = w.ClickAt(q); !clicked) return clicked;
    return w.ClickControl(ids::light::kDefaultColourFirst);
}

::testing::AssertionResult UserColour(TwoKeyboards& w, int n)
{
    return w.ClickControl(n == 1 ? ids::light::kDefaultColour3 : ids::light::kDefaultColour4);
}

// Key Q given a letter's function by real clicks (0: A, n: B for the first
// change, A again for the second).
::testing::AssertionResult KeyFunction(TwoKeyboards& w, int n)
{
    POINT q, tile;
    if (!w.h.KeyPoint(kKeyQ, q)) return ::testing::AssertionFailure() << "no key Q";
    if (auto clicked = w.ClickAt(q); !clicked) return clicked;
    w.h.ChooseCategory(kLetters);
    w.h.PaintNow();
    if (!w.h.TilePoint(n == 1 ? kKeyB : kKeyA, tile))
        return ::testing::AssertionFailure() << "no letter tile";
    return w.ClickAt(tile);
}

// A real click on a row of the macro list, where it was last drawn.
::testing::AssertionResult ClickMacroRow(TwoKeyboards& w, int row)
{
    auto* macros = w.Dlg().CtlAs<WEXA::MacroList>(ids::macro::kMacroList);
    if (!macros || row >= macros->GetItemCount())
        return ::testing::AssertionFailure() << "no macro row " << row;
    w.h.PaintNow();  // rows are placed when they are drawn
    if (row < macros->GetFirstDrawn() || row > macros->GetLastDrawn())
        return ::testing::AssertionFailure() << "macro row " << row << " is not drawn";
    CRect r(macros->m_items[size_t(row)]->rcItem);
    r.OffsetRect(macros->GetRect().left, macros->GetRect().top - macros->GetRowOffset());
    return w.ClickAt(POINT{r.left + 60, r.CenterPoint().y});
}

// Room for two new macros (a new file has the ten the list keeps): the
// first row chosen and deleted, twice.
::testing::AssertionResult TwoMacrosDeleted(TwoKeyboards& w, int)
{
    for (int n = 0; n < 2; ++n) {
        if (auto clicked = ClickMacroRow(w, 0); !clicked) return clicked;
        if (auto deleted = w.ClickControl(ids::macro::kDeleteButton); !deleted) return deleted;
        if (auto settled = w.Settle(); !settled) return settled;
    }
    return ::testing::AssertionSuccess();
}

// A new macro, by a real click on the list's New button: the table is
// uploaded alone.
::testing::AssertionResult NewMacro(TwoKeyboards& w, int)
{
    return w.ClickControl(ids::macro::kNewButton);
}

// What the keyboard holds of a writer's part.
sim::Bytes Block(TwoKeyboards& w, uint8_t command, size_t from = 0, size_t to = 0)
{
    sim::Bytes block;
    w.h.Bus().Change([&] {
        sim::SimKeyboard& keyboard = w.Keyboard(0);
        if (keyboard.HasBlock(command)) block = keyboard.Block(command);
    });
    if (to && block.size() >= to)
        block = sim::Bytes(block.begin() + long(from), block.begin() + long(to));
    return block;
}

// What a list or a switch shows (the macro list: how many macros).
long Shown(KeyboardDlg& dlg, UINT id)
{
    if (auto* macros = dynamic_cast<WEXA::MacroList*>(dlg.Ctl(id))) return macros->GetItemCount();
    if (auto* list = dynamic_cast<WEXA::MComboBox*>(dlg.Ctl(id))) return long(list->GetCurData());
    if (auto* on = dynamic_cast<WEXA::CSwitchButton*>(dlg.Ctl(id))) return on->GetCheck();
    return -1;
}

// Every row of the model's file (testutil::FileRows), a user mode's colours
// without their row ids (a colour change stores the mode's colours anew).
std::vector<std::string> File(const sim::SimModel& model)
{
    const std::string colours = "t_userlightrgb_data: ";
    std::vector<std::string> rows = testutil::FileRows(model);
    for (std::string& row : rows)
        if (row.compare(0, colours.size(), colours) == 0)
            row = colours + row.substr(row.find('|') + 1);
    std::sort(rows.begin(), rows.end());
    return rows;
}

sim::Bytes ZoneBytes(TwoKeyboards& w)
{
    return Block(w, 0x14, 1, 11);
}

sim::Bytes PerformanceBytes(TwoKeyboards& w)
{
    return Block(w, 0x14, 29, 49);
}

sim::Bytes MatrixBytes(TwoKeyboards& w)
{
    return Block(w, 0x14, 29, 38);
}

sim::Bytes UserColourBytes(TwoKeyboards& w)
{
    return Block(w, 0x22);
}

// The macro table the keyboard holds: as long as its header says (a table
// cut short by a refused upload leaves bytes behind it that nothing reads).
sim::Bytes MacroBytes(TwoKeyboards& w)
{
    sim::Bytes table = Block(w, 0x2D);
    const size_t length = table.size() >= 4 ? size_t(table[2] | (table[3] << 8)) : 0;
    if (table.size() >= 4 && table[0] == 0xAA && table[1] == 0x55 && length <= table.size())
        table.resize(length);
    else if (table.size() >= 4)
        table.resize(4);  // no macros: nothing of it is read
    return table;
}

sim::Bytes KeyBytes(TwoKeyboards& w)
{
    sim::Bytes keys;
    for (uint8_t command : {0x1A, 0x1C, 0x1E, 0x20}) {
        const sim::Bytes layer = Block(w, command);
        keys.insert(keys.end(), layer.begin(), layer.end());
    }
    return keys;
}

struct Writer
{
    const char* name;
    const char* model;          // by cable
    const char* receiverModel;  // by receiver, for a pick or a sleep (null: none)
    int page;
    uint8_t command;  // its write
    int tries;        // the requests of one write the keyboard refuses
    Step prepare;     // a change that lands first (null: none)
    Step change;      // the first and the second change
    sim::Bytes (*part)(TwoKeyboards&);
    UINT shows;  // the list or switch that shows the stored value (0: none)
};

const Writer kWriters[] = {
    {"LightMode", "Kestrova-K87", "Kestrova-K75-LCD", ids::main::kLightingTabItem, 0x15, 6,
     LightMode, LightMode, ZoneBytes, ids::light::kModeCombo},
    {"UserColours", "Kestrova-K87", "Kestrova-K75-LCD", ids::main::kLightingTabItem, 0x23, 6,
     UserMode, UserColour, UserColourBytes, 0},
    {"Matrix", "Kestrova-K80-Matrix", nullptr, ids::main::kMatrixTabItem, 0x15, 6, MatrixMode,
     MatrixMode, MatrixBytes, ids::matrix::kModeCombo},
    {"Performance", "Kestrova-K87", "Kestrova-K75-LCD", ids::main::kPerformanceTabItem, 0x15, 6,
     nullptr, MacMode, PerformanceBytes, ids::perf::kMacModeSwitch},
    {"Keys", "Kestrova-K87", "Kestrova-K75-LCD", ids::main::kCustomKeysTabItem, 0x1B, 1, nullptr,
     KeyFunction, KeyBytes, 0},
    // A chunk of the table goes fast, then once more as an ordinary command.
    {"Macros", "Kestrova-K87", "Kestrova-K75-LCD", ids::main::kMacrosTabItem, 0x2D, 2,
     TwoMacrosDeleted, NewMacro, MacroBytes, ids::macro::kMacroList},
};

// SleepThenRestart: dropped by a sleep, and the program ended and started
// again before the keyboard wakes.
enum class Way { Refused, NoStatus, Pick, Sleep, Behind, SleepThenRestart };

const char* NameOf(Way way)
{
    switch (way) {
        case Way::Refused: return "RefusedAtEveryTry";
        case Way::NoStatus: return "AnsweredWithoutStatus";
        case Way::Pick: return "DroppedByAPick";
        case Way::Sleep: return "DroppedByASleep";
        case Way::Behind: return "QueuedBehindARefusedOne";
        case Way::SleepThenRestart: return "DroppedByASleepThenStartedAgain";
    }
    return "";
}

struct Cell
{
    const Writer* writer;
    Way way;
};

void PrintTo(const Cell& c, std::ostream* out)
{
    *out << c.writer->name << NameOf(c.way);
}

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (const Writer& writer : kWriters)
        for (Way way : {Way::Refused, Way::NoStatus, Way::Pick, Way::Sleep, Way::Behind,
                        Way::SleepThenRestart}) {
            const bool idlePolls =
                way == Way::Sleep || way == Way::Pick || way == Way::SleepThenRestart;
            if (idlePolls && !writer.receiverModel) continue;
            cells.push_back({&writer, way});
        }
    return cells;
}

class WriteNotLanded : public ::testing::TestWithParam<Cell>
{
protected:
    // The keyboard, and for a pick another beside it, its card and the
    // writer's page open, the change that lands first made.
    ::testing::AssertionResult Open(const Cell& c)
    {
        // By its receiver for a sleep, and for a pick: the worker's idle
        // step then polls the bus, where a test holds it.
        const bool receiver =
            c.way == Way::Sleep || c.way == Way::SleepThenRestart || c.way == Way::Pick;
        model = &sim::Model(receiver ? c.writer->receiverModel : c.writer->model);
        const Plugged other =
            c.way == Way::Pick ? Plugged{&sim::Model("Kestrova-K104"), false} : Plugged{};
        w = std::make_unique<TwoKeyboards>(Plugged{model, receiver}, other);
        if (auto started = w->Start(); !started) return started;
        w->h.RecordMessageBoxes(IDOK);
        if (auto opened = w->OpenCard(0); !opened) return opened;
        if (auto page = w->OpenPage(c.writer->page); !page) return page;
        if (c.writer->prepare) {
            if (auto prepared = c.writer->prepare(*w, 1); !prepared) return prepared;
            if (auto settled = w->Settle(); !settled) return settled;
        }
        return w->Settle();
    }
    size_t NotKeptTold() const
    {
        size_t n = 0;
        for (const std::wstring& message : w->h.MessageBoxes()) n += message == Text(kNotKeptText);
        return n;
    }
    // The keyboard's next load: unplugged (or its receiver), plugged, its card.
    ::testing::AssertionResult NextLoad()
    {
        w->Unplug(0);
        if (auto settled = w->Settle(); !settled) return settled;
        w->Plug(0);
        if (auto settled = w->Settle(); !settled) return settled;
        if (auto home = w->GoHome(); !home) return home;
        if (auto opened = w->OpenCard(0); !opened) return opened;
        return w->Settle();
    }

    const sim::SimModel* model = nullptr;
    std::unique_ptr<TwoKeyboards> w;
};

TEST_P(WriteNotLanded, TheKeyboardHoldsItsFileAndTheOwnerIsToldOnce)
{
    const Cell& c = GetParam();
    testutil::HangWatchdog watchdog(c.writer->name, 600000);
    ASSERT_TRUE(Open(c));
    ASSERT_EQ(w->ContentDifferences(), std::vector<std::string>());
    const std::vector<std::string> file = File(*model);
    const sim::Bytes part = c.writer->part(*w);
    ASSERT_FALSE(part.empty());
    const long shown = c.writer->shows ? Shown(w->Dlg(), c.writer->shows) : 0;
    w->h.ClearMessageBoxes();
    // Clicks apart by more than a double click's time.
    w->h.Pump(GetDoubleClickTime() + 50);
    TaskQueue& queue = KeyboardDlgTestAccess::Queue(w->Dlg());
    const size_t tasks = w->h.TaskCount();

    switch (c.way) {
        case Way::Refused:
        case Way::NoStatus: {
            const sim::Fault fault =
                c.way == Way::Refused ? sim::Fault::Refuse : sim::Fault::NoStatus;
            // Every try of the write; slow, so that the change shows before
            // it is put back.
            w->h.Bus().SetSlow(60);
            w->h.Bus().Change(
                [&] { w->Keyboard(0).AddFault(fault, c.writer->command, -1, c.writer->tries); });
            ASSERT_TRUE(c.writer->change(*w, 1));
            w->h.Bus().SetSlow(0);
            break;
        }
        case Way::Behind: {
            w->h.Bus().Change([&] {
                w->Keyboard(0).AddFault(sim::Fault::Refuse, c.writer->command, -1, c.writer->tries);
            });
            // The keyboard slow to answer: the first write stays in hand
            // while the second change is made.
            HeldBus held(w->h.Bus(), 300);
            ASSERT_TRUE(c.writer->change(*w, 1));
            ASSERT_TRUE(w->h.PumpUntil([&] { return queue.IsEmpty() && !queue.IsIdle(); }, 10000))
                << "the first write was not taken";
            ASSERT_TRUE(c.writer->change(*w, 2));
            ASSERT_FALSE(queue.IsEmpty()) << "the second write did not wait";
            held.Release();
            break;
        }
        case Way::Pick: {
            HeldBus held(w->h.Bus(), 300);
            ASSERT_TRUE(c.writer->change(*w, 1));
            ASSERT_FALSE(queue.IsEmpty()) << "the write did not wait";
            ASSERT_TRUE(w->ClickPage(ids::main::kHomeTabItem));
            ASSERT_TRUE(w->ClickCard(1));
            held.Release();
            break;
        }
        case Way::Sleep:
        case Way::SleepThenRestart: {
            HeldBus held(w->h.Bus(), 300);
            ASSERT_TRUE(c.writer->change(*w, 1));
            ASSERT_FALSE(queue.IsEmpty()) << "the write did not wait";
            sim::SimReceiver* receiver = w->Receiver(0);
            held.Release([receiver] { receiver->SetKeyboardOnline(false, true); });
            ASSERT_TRUE(w->CardGone(0));
            break;
        }
    }
    ASSERT_TRUE(w->Settle());
    const bool slept = c.way == Way::Sleep || c.way == Way::SleepThenRestart;
    if (slept || c.way == Way::Pick) {
        bool dropped = false;
        const std::vector<testutil::MainWindowHarness::TaskRecord> seen = w->h.Tasks();
        std::string taken;
        for (size_t i = tasks; i < seen.size(); ++i) {
            dropped = dropped || !seen[i].performed;
            taken += " " + std::to_string(seen[i].code) + (seen[i].performed ? "" : "(dropped)");
        }
        EXPECT_TRUE(dropped) << "no write was dropped:" << taken;
    }

    EXPECT_EQ(NotKeptTold(), 1u) << "the owner is told once" << Told(w->h);
    EXPECT_EQ(w->h.MessageBoxes().size(), 1u);
    // The file holds what the keyboard holds; or, where the keyboard may
    // hold part of the write or the change could not go back into the file
    // (the sleep's scan opened another), the keyboard is marked for its next
    // load.
    const WriteConfirmation::Memory record =
        KeyboardDlgTestAccess::Confirmation(w->Dlg()).Of(testutil::FileOf(*model));
    const bool marked =
        record.held == WriteConfirmation::Held::ApplyUnfinished || record.macrosUnfinished;
    const std::vector<std::string> atRest = File(*model);
    EXPECT_TRUE(marked || atRest == file)
        << "the file keeps a change the keyboard lacks:" << RowsChanged(file, atRest);
    if (c.way == Way::Refused || c.way == Way::NoStatus || c.way == Way::Behind) {
        EXPECT_TRUE(atRest == file) << "not put back:" << RowsChanged(file, atRest);
    }
    if (c.way == Way::NoStatus) {
        EXPECT_TRUE(marked) << "a keyboard that took the write is not marked";
    }
    if (atRest == file) {
        if (c.writer->shows && c.way != Way::Pick && !slept) {
            EXPECT_EQ(Shown(w->Dlg(), c.writer->shows), shown)
                << "the page shows what is not stored";
        }
        if (c.way != Way::NoStatus) {
            EXPECT_EQ(c.writer->part(*w), part) << "the keyboard changed";
        }
    }

    // Its next load writes its file where the keyboard may hold part of a
    // write, and reads nothing back over the file.
    if (c.way == Way::SleepThenRestart) {
        ASSERT_TRUE(w->ClickControl(ids::main::kCloseButton));
        ASSERT_EQ(w->h.Exits(), 1) << "the close button did not end the program";
        ASSERT_TRUE(w->StartAgain());
    }
    if (slept) {
        w->Wake(0);
        ASSERT_TRUE(w->CardBack(0));
        ASSERT_TRUE(w->GoHome());
        ASSERT_TRUE(w->OpenCard(0));
        ASSERT_TRUE(w->Settle());
    } else {
        ASSERT_TRUE(NextLoad());
    }
    // The owner was told the change was not kept: after the next load
    // neither the keyboard nor its file has it, however the write failed
    // (a row that could not go back at once goes back at that load).
    EXPECT_EQ(c.writer->part(*w), part) << "the keyboard runs a change that was not kept";
    EXPECT_EQ(w->ContentDifferences(), std::vector<std::string>());
    EXPECT_TRUE(File(*model) == file)
        << "the file keeps a change that was not kept:" << RowsChanged(file, File(*model));
    EXPECT_EQ(NotKeptTold(), 1u) << Told(w->h);
    EXPECT_EQ(w->Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteNotLanded, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(info.param.writer->name) + NameOf(info.param.way);
                         });

}  // namespace landing

}  // namespace pairs
