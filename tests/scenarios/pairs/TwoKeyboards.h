#pragma once
// The real main window with two keyboards on the simulated bus at once, each
// by its cable or its receiver, driven by real input as an owner does: a click
// on a keyboard's card on the home page, on the main tab's items, on Home;
// and the keyboards unplugged, plugged, asleep and awake. Each step waits for
// what the window does (the worker's tasks, the page shown). The program's
// data folder is emptied before and after.
//
//     pairs::TwoKeyboards w({&sim::Model("Kestrova-K75-LCD"), true},
//                           {&sim::Model("Kestrova-K87"), false});
//     ASSERT_TRUE(w.Start());
//     ASSERT_TRUE(w.OpenCard(0));
//     ASSERT_TRUE(w.OpenPage(ids::main::kLcdTabItem));
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowHarness.h"
#include "SimKeyboard.h"
#include "SimKeyboardModels.h"

namespace pairs {

// A keyboard as it is plugged in: its model, by cable or by its receiver.
struct Plugged
{
    const sim::SimModel* model = nullptr;
    bool byReceiver = false;
};
// "K75-LCD by receiver".
std::string NameOf(const Plugged& keyboard);

// The program's data folder without databases and LCD folders.
void EmptyDataFolder();

class TwoKeyboards
{
public:
    // `second.model` null: one keyboard alone.
    TwoKeyboards(Plugged first, Plugged second);
    ~TwoKeyboards();

    // The window shown on top, its start-up done.
    ::testing::AssertionResult Start();
    // The program started again after its end (MainWindowHarness::StartAgain),
    // the keyboards still plugged: the window shown on top, its start-up done.
    ::testing::AssertionResult StartAgain();

    testutil::MainWindowHarness h;
    KeyboardDlg& Dlg() { return h.Dlg(); }
    const Plugged& Of(int which) const { return plugged_[which]; }
    sim::SimKeyboard& Keyboard(int which) { return *keyboards_[which]; }
    sim::SimReceiver* Receiver(int which) { return receivers_[which].get(); }
    // The port the keyboard is reached by (its cable's or its receiver's).
    int Port(int which) const { return ports_[which]; }
    int Count() const { return plugged_[1].model ? 2 : 1; }

    // ---- real input ----
    // The keyboard's card on the home page, then its load.
    ::testing::AssertionResult OpenCard(int which);
    // The main tab's item with that page id, until the page shows.
    ::testing::AssertionResult OpenPage(int itemId);
    // The main tab's Home, until the home page shows.
    ::testing::AssertionResult GoHome();
    // The same clicks, waiting for the window alone (the card's or the page's
    // tab shown, its slide over), not for the worker: as an owner clicks on
    // while the keyboards are slow to answer.
    ::testing::AssertionResult ClickCard(int which);
    ::testing::AssertionResult ClickPage(int itemId, DWORD timeoutMs = 20000);
    // The item of a drop-down list with that text, by real clicks on the
    // list, the wheel over it until the row shows, and the row; a success once
    // the list has handed the row's choice to the window (whether the window
    // keeps it is the caller's to check).
    ::testing::AssertionResult ChooseItem(UINT comboId, const std::wstring& text);
    // On the LCD page shown: a real click on the first animation of its list,
    // then the worker settled.
    ::testing::AssertionResult ClickFirstAnimation();
    // The item after the chosen one (the one before for the last), the same way.
    ::testing::AssertionResult ChooseAnotherItem(UINT comboId);
    // A real click on the control's middle, where it shows; a failure for a
    // control with no place on the screen (not laid out yet).
    ::testing::AssertionResult ClickControl(UINT id);
    // Whether the control shows with a place on the screen.
    bool HasPlace(UINT id);
    // A real click at a point of the client area; then the window's posted
    // messages are handled.
    ::testing::AssertionResult ClickAt(POINT at);
    // The worker done with what the window asked and the window with what
    // the worker posted.
    ::testing::AssertionResult Settle();

    // Whether the click made since `from` (the count of ControlEvents then)
    // landed, whether the window let it act or held it back: the control
    // raised an event, or the main tab's item is chosen (a click on the item
    // chosen already raises none) or the tab raised its choice.
    bool ControlClickLanded(UINT id, size_t from);
    bool PageClickLanded(int itemId, size_t from);

    // ---- device changes ----
    void Unplug(int which);
    void Plug(int which);
    // The receiver reports its keyboard asleep or awake.
    void Sleep(int which);
    void Wake(int which);
    // After Plug or Wake: the keyboard's card on the home page, the worker
    // done with the step that showed it, then settled
    // (MainWindowHarness::WaitForCard).
    ::testing::AssertionResult CardBack(int which);
    // After Unplug or Sleep: its card gone, the step that took it ended, then
    // settled.
    ::testing::AssertionResult CardGone(int which);

    // ---- what shows ----
    // The page shown: the id of the main tab's chosen item while the tab
    // shows, -1 on the home page (or without a keyboard).
    int ShownPage();
    // The ids of the main tab's items shown (Home left out).
    std::vector<int> ItemsShown();

    // ---- the rules ----
    // Requests a keyboard received so far (a copy, taken under the bus's lock).
    std::vector<sim::Request> Received(int which);
    // Violations of every keyboard and receiver, named.
    std::vector<std::string> Violations();
    // Rows and folders for a feature a model lacks, both models.
    std::vector<std::string> StoredForLackedFeatures();
    // What either keyboard holds that its own file does not store for its
    // active profile (testutil::ContentDifferences).
    std::vector<std::string> ContentDifferences();

private:
    ::testing::AssertionResult Started();

    Plugged plugged_[2];
    std::unique_ptr<sim::SimKeyboard> keyboards_[2];
    std::unique_ptr<sim::SimReceiver> receivers_[2];
    int ports_[2] = {-1, -1};
};

// What a keyboard shows when its card is opened with no other keyboard on
// the bus: the main tab's items, and the settings writes the opening made.
// Found once per program for each model and connection.
struct Alone
{
    std::vector<int> pages;
    std::vector<std::string> cardWrites;
};
const Alone& AloneOf(const Plugged& keyboard);

// The rows the queries give, one a line, as the file holds them: read with a
// reader of its own (read only; it waits up to 2 s for a writer).
std::string FileRows(const std::wstring& file, std::initializer_list<const char*> queries);

// Whether the window has rested after a keyboard's going: more removals
// handled than `removals`, and the worker idle for a second on end since.
// `restFrom` keeps when the rest began (0: not resting); a step of the test
// asks it each tick.
bool RestedAfterRemoval(TwoKeyboards& w, size_t removals, DWORD& restFrom);

}  // namespace pairs
