#pragma once
// A monkey for the whole main window: seeded random real input (SendInput) on
// whatever the window shows (clicks at its controls and between them, right
// clicks, drags, the wheel, keys and short texts, so page tabs, dialogs and
// menus open and close as they will), while the simulated keyboard is
// unplugged and plugged, its receiver reports it asleep and awake, and it
// refuses, loses or fails some requests. Message boxes are recorded and
// answered (MainWindowHarness::RecordMessageBoxes); a system file dialog left
// open is cancelled.
//
// A watchdog ends the program (exit code 3) when the window's thread does not
// answer WM_NULL within two seconds and half a minute more, or when the
// worker's queue holds tasks and none has ended for a while; it prints the
// model, the seed and the last 50 inputs first, so that the same model and
// seed play the run again. A window that answers after two seconds, within
// that half minute, was late (a loaded machine): that is reported the same
// way, with what the window's thread was handling, counted in the figures
// (lateAnswers), and the run goes on.
//
// With two keyboards on the bus (each by its cable and, when it has one, its
// receiver), each comes and goes, sleeps and misbehaves on its own, and the
// cards of both are clicked now and then. The run holds the window to the
// rules of tests/support/KeyboardRules.h throughout: no keyboard or receiver
// sees a request it does not take; none receives a command of a feature its
// model lacks; a settings write goes only to the keyboard picked (the one the
// window's setting names when the write's task began to talk to it, or when
// it is written: a task may finish what it began); the page in front is one the picked model has (its main tab's
// item shows, and it is the LCD's or the matrix screen's only on a model with
// one); and, at the end of each run, no model's store holds a row or folder
// for a feature it lacks, each keyboard holds what its own file stores for
// its active profile (tests/support/KeyboardContent.h), a keyboard the window
// marks out of step doing so after its next load (the run ends with Home and
// its card), and no profile of either file changed that was never the one
// the window worked on while the input went on. A rule broken is reported at
// once with the models, the seed and the last inputs, and kept in the
// figures (ruleBreaks): the run goes on.
//
//     testutil::Monkey monkey(h, keyboard, port, nullptr, -1, {seed});
//     testutil::Monkey pair(h, {{&k87, k87Port}, {&lcd, lcdPort, &receiver, receiverPort}},
//                           {seed});
//     testutil::MonkeyFigures figures = monkey.Run(10000);   // on the window's thread
//
// Run may be called again: the inputs go on from where they stopped. The input
// thread sends its input to the screen, so the window must be shown and on
// top of a display of its own.
#include <windows.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KeyboardContent.h"
#include "MainWindowHarness.h"
#include "SimKeyboard.h"

namespace testutil {

struct MonkeyOptions
{
    unsigned seed = 1;
    std::string model;  // for the failure report
    // The window's thread answers WM_NULL within this.
    DWORD answerMs = 2000;
    // One that answers later, but within this more, was late (a loaded
    // machine): reported and counted, and the run goes on. One that does not
    // answer by then ends the program with every thread's stack.
    DWORD hangMs = 30000;
    // Tasks waiting and none ended for this long: the worker is stuck.
    DWORD queueStallMs = 20000;
    // Rest between two inputs, at random between these.
    DWORD minRestMs = 20, maxRestMs = 150;
    // The window's thread back from the dialogs and menus of the run within
    // this after the run's time: one the input cannot close keeps it.
    DWORD overrunMs = 60000;
    // Non-zero: now and then the keyboards turn slow to answer (each report
    // really takes this long) and fast again, so that cards are picked and
    // pages opened while a slow task is in hand.
    int slowMs = 0;
};

// What the monkey did, summed over its runs.
struct MonkeyFigures
{
    int inputs = 0;  // every action below
    int clicks = 0, rightClicks = 0, drags = 0, wheels = 0, keys = 0;
    int dialogClicks = 0;      // clicks into a dialog or menu of the window
    int cancelledDialogs = 0;  // system file dialogs closed
    int plugs = 0, unplugs = 0;
    int sleeps = 0, wakes = 0;  // receiver reports
    int faults = 0;             // refused, lost or failed requests set up
    int boxes = 0;              // message boxes answered
    int tasks = 0;              // tasks the worker took
    int pagesSeen = 0;          // changes of the shown page (main tab or home) seen
    int cardClicks = 0;         // clicks on a keyboard's card (two keyboards)
    int slowSpells = 0;         // times the keyboards turned slow (MonkeyOptions::slowMs)
    // Keyboards the window held out of step with their files at the end (a
    // write they did not confirm, an apply that never ran, a load cut before
    // its read): each was loaded again (Home, its card) and then compared.
    int loadedAgain = 0;
    // Times the window's thread answered later than MonkeyOptions::answerMs,
    // and the latest answer (ms after the question).
    int lateAnswers = 0;
    DWORD latestAnswerMs = 0;
    bool ended = false;  // the window asked to end the process: the run stopped
    // The rules broken, each with the models, the seed and the last inputs
    // (the first ten), and how many there were.
    std::vector<std::string> ruleBreaks;
    int ruleBreakCount = 0;
};

// One keyboard on the bus: by its cable (port) and, when it has one, by its
// receiver too.
struct MonkeyKeyboard
{
    sim::SimKeyboard* keyboard = nullptr;
    int port = -1;
    sim::SimReceiver* receiver = nullptr;  // null: none
    int receiverPort = -1;
};

class Monkey
{
public:
    // The keyboard is on the bus at `port`; its receiver (null: none) at
    // `receiverPort`. Message boxes are recorded from now on.
    Monkey(MainWindowHarness& h, sim::SimKeyboard& keyboard, int port, sim::SimReceiver* receiver,
           int receiverPort, MonkeyOptions options);
    // Each keyboard on the bus (one or two).
    Monkey(MainWindowHarness& h, std::vector<MonkeyKeyboard> keyboards, MonkeyOptions options);
    ~Monkey();

    // On the window's thread: a real click on the home page's card of the
    // device type, then the worker's loading of it. False when no device
    // page came.
    bool OpenDevicePages(int deviceType);
    // Milliseconds from the last card press (OpenDevicePages) until the
    // worker had taken the pick and the main tab showed; -1 when none came.
    double CardToPagesMs() const { return cardToPagesMs_; }
    // Plays for `milliseconds` on the calling thread (the window's), then
    // plugs everything back, wakes the keyboard and waits for the worker.
    MonkeyFigures Run(DWORD milliseconds);
    // The last inputs, oldest first: "#123 click (412, 96) on 68".
    std::vector<std::string> LastInputs() const;
    std::string Header() const;  // model and seed

private:
    double cardToPagesMs_ = -1;
    struct Target
    {
        RECT rect;  // client coordinates
        UINT id;
    };

    void InputThread();
    void WatchdogThread();
    void Act();
    void Note(const std::string& what);
    // Ends the program with the report; with `stalledSince`, the tick the
    // window's thread was first asked, also how long it took to answer.
    void Fail(const std::string& why, DWORD stalledSince = 0);
    // On the window's thread: the visible controls to aim at.
    void RefreshTargets();
    bool PickTarget(Target& target);
    POINT ToScreen(POINT client) const;
    POINT Inside(const RECT& rect, bool centre);
    // The point, or the window's middle when it lies on the close button.
    POINT AwayFromClose(POINT client);
    // A visible, enabled top-level window of the window's thread other than
    // the main window (a dialog, a menu), or null.
    HWND OtherWindow() const;
    void CancelSystemDialogs();
    void PlugOrUnplug();
    void SleepOrWake();
    void AddFault();
    // The card of the keyboard (-1: either, at random); false when it does
    // not show.
    bool ClickCard(int board = -1);
    bool ClickHome();              // false: the main tab does not show
    bool SwitchKeyboard();         // Home, then the other keyboard's card
    int Random(int from, int to);  // from .. to inclusive
    // One of `count` things (no draw for one).
    int Pick(int count) { return count > 1 ? Random(0, count - 1) : 0; }

    // ---- the rules ----
    // Reported at once and kept (the first few), with the last inputs.
    void Break(const std::string& rule);
    // On the writing thread, under the bus's lock, for every accepted write.
    void OnWrite(const sim::Request& request);
    // Notes each change of the window's pick (its setting) with its time.
    void PickWatchThread();
    // Whether the device type was the pick at some moment since `since`
    // (a tick count), or is now.
    bool PickedSince(int deviceType, DWORD since);
    // On the window's thread: the page in front and the picked model.
    void CheckPage();
    // The page in front when the picked model does not have it (else ""),
    // and why.
    std::string WrongPage(std::string& why);
    // New violations of the devices, rows and folders for lacked features
    // (the store only while the worker rests).
    void CheckDevices();
    void CheckStores();
    // The LCD folders of models without an LCD, at any moment.
    void CheckFolders();
    // What each keyboard holds against what its own file stores for its
    // active profile (KeyboardContent.h), once the worker rests; a keyboard
    // the window holds out of step is loaded again first (LoadAgain).
    void CheckContent();
    // The profile the window works on, noted as one the owner may have
    // changed (any thread).
    void NoteWorkedProfile();
    // The rows of each profile the window never worked on during the run are
    // the same as at its start (KeyboardContent.h's file check).
    void CheckProfiles();
    // The keyboards slow to answer, or fast again (MonkeyOptions::slowMs).
    void SlowOrFast();
    std::atomic<bool> slow_{false};
    bool fastRealTime_ = false;  // the bus as it was before the keyboards turned slow
    int fastPace_ = 0;

    struct Board
    {
        MonkeyKeyboard on;
        bool cablePlugged = true, receiverPlugged = true, awake = true;
        size_t keyboardViolations = 0, receiverViolations = 0;  // reported so far
        // Whether this keyboard was picked at some moment between the end of
        // the task before and the first command sequence the task in hand
        // opened to it (so the task may have been taken for it), and the
        // tasks ended by then (under the bus's lock).
        bool taskAllowed = true;
        size_t taskMark = size_t(-1);
        POINT card{-1, -1};  // its card's middle (guarded by lock_)
    };
    Board* BoardOfPort(int port);
    std::string NameOf(const Board& board) const;
    // On the window's thread: Home (when the main tab shows), then the
    // keyboard's card, and its load. Empty when its device page came, else
    // where it stopped.
    std::string LoadAgain(Board& board);

    MainWindowHarness& h_;
    std::vector<std::unique_ptr<Board>> boards_;
    MonkeyOptions options_;
    HWND window_ = nullptr;
    DWORD uiThread_ = 0;

    std::mt19937 random_;
    MonkeyFigures figures_;
    int serial_ = 0;
    int shownPage_ = -2;     // the main tab's page, -1 with the tab hidden
    std::string wrongPage_;  // a wrong page seen at the last check (the window's thread's)
    std::mutex breakLock_;   // guards the members below (taken after lock_, never before)
    std::vector<std::string> breaks_;
    int breakCount_ = 0;
    std::set<std::string> reported_;  // rules reported once per kind

    mutable std::mutex lock_;  // guards the members below
    std::vector<Target> targets_;
    RECT closeRect_{};        // the close button, never pressed
    POINT homeItem_{-1, -1};  // the main tab's Home (two keyboards; -1: hidden)
    std::deque<std::string> last_;

    std::mutex pickLock_;                       // guards picks_ (a leaf)
    std::vector<std::pair<DWORD, int>> picks_;  // (tick, device type), oldest first
    HANDLE pickStop_ = nullptr;

    // Each model's profiles' rows at the start of the run, by device type,
    // and the profiles the window worked on since: (device type, profile).
    std::map<int, ProfileRows> profilesBefore_;
    std::mutex workedLock_;  // guards worked_ (a leaf)
    std::set<std::pair<int, int>> worked_;
    size_t tasksAtStart_ = 0;

    std::atomic<DWORD> runEndsAt_{0};  // tick count at which the run's time is up
    std::atomic<bool> stop_{false};
    std::atomic<bool> inputDone_{false};
    std::atomic<bool> uiBack_{false};      // the window's thread saw the inputs end
    std::atomic<bool> inputEnded_{false};  // the input thread's last statement ran
    std::atomic<bool> watchDone_{false};
    std::atomic<bool> watchEnded_{false};
    std::atomic<int> lateAnswers_{0};  // the watchdog's: see MonkeyFigures
    std::atomic<DWORD> latestAnswerMs_{0};
    std::atomic<bool> failing_{false};            // Fail is reporting: the program is about to end
    std::atomic<const char*> phase_{"starting"};  // where Run stands (a literal)
};

}  // namespace testutil
