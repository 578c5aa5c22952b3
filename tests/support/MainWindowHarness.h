#pragma once
// Runs the real main window (KeyboardDlg) in a test, against the simulated
// keyboard installed as the process's HID platform.
//
//     testutil::MainWindowHarness h;            // fresh settings, simulated bus
//     sim::SimKeyboard keyboard(sim::Model("Kestrova-K87"));
//     h.Bus().AddModel(keyboard);              // before Start: present at start-up
//     ASSERT_TRUE(h.Start());                  // window created, worker running
//     h.WaitForTasks({1, 29});                 // task 1 and the version check ran
//     h.SendControlEvent(ids::main::kMainTab, 2, 4, 0);  // main tab, position 4
//     h.Click(ids::main::kCloseButton);                  // a real click on the close button
//     h.SendDeviceChange(true, L"\\\\?\\HID#VID_3A7E&PID_8701&MI_01#...");
//
// The harness replaces what a test cannot let happen: ending the process (an
// exit is counted instead, see Exits()), and the worker's pauses (no waiting;
// PauseCount() tells they were asked for). The software name is "Kestrova Test",
// so the settings live under HKEY_CURRENT_USER\SOFTWARE\Kestrova Test, emptied
// when a harness starts. The program's data folder and its start-with-Windows
// entry are put aside when the program's first harness is made and put back
// as they were found when the program ends (DataFolderAside). A blocking
// window call that the worker makes while it holds the device-state lock
// fails the test (LockedSends()). A modal loop nothing in the test ends (one
// of the program's own message boxes, or the system's move loop a press on
// no control starts) fails the test after a minute too, another dialog of
// the program's that holds the window disabled after five: it is named and
// ended (ModalLoopWatch) instead of holding the window until CTest ends the
// program. A test whose harness lives past a quarter of an hour (fifteen
// times the longest test on a loaded host) is named, with what the window was
// in, and the program ends with the stacks of its threads (StacksTaker.h).
//
// The simulated bus lives for the whole test program (HidDeviceManager is one
// per process): Bus() is emptied of devices between harnesses by ResetBus().
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RectPrinter.h"
#include "KeyboardDlgTestAccess.h"
#include "LockedSendWatch.h"
#include "ModalLoopWatch.h"
#include "SimKeyboard.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PickedKeyboardSetting.h"

namespace WEXA {
class TabCtrlEx;
}

namespace testutil {

// The process's simulated HID bus; installs it as HidDeviceManager's platform
// on first use (before anything asks for the manager).
class ProcessSimBus : public sim::SimHidBus
{
public:
    // A broadcast path names a configuration interface when a plugged vendor
    // interface with the same VID_xxxx&PID_xxxx is on the bus.
    bool IsConfigInterface(const wchar_t* devicePath) override;
};
ProcessSimBus& SimulatedHid();

// The device-change path Windows would broadcast for a model's cable or
// receiver interface ("\\?\HID#VID_3A7E&PID_8701&MI_01#...").
std::wstring DevicePathOf(int vendorId, int productId, int interfaceNumber);

// Answers the window's file dialogs with one path (the dialog never shows):
//     FixedFileChoice choice{path};
//     dlg.Hooks().SetFileChooser(&FixedFileChoice::Choose, &choice);
struct FixedFileChoice
{
    std::wstring path;
    static bool Choose(void* self, HWND, bool, std::wstring& path)
    {
        path = static_cast<FixedFileChoice*>(self)->path;
        return true;
    }
};

class MainWindowHarness
{
public:
    struct TaskRecord
    {
        int code;
        bool performed;
        DWORD tick;
    };

    MainWindowHarness();
    ~MainWindowHarness();

    sim::SimHidBus& Bus() { return SimulatedHid(); }

    // Creates the window (shown with the command) and so runs OnInitDialog:
    // frame, tray icon, worker; then runs its messages for pumpMs and, for a
    // shown window, until its pages are built (0: none, the window just
    // shown). False when the window cannot be created.
    bool Start(int showCommand = SW_SHOWNOACTIVATE, DWORD pumpMs = 20);
    // The program started again after its end, as a new process would be:
    // the window stopped (Stop) and the database's connection closed, then a
    // new window, on the same data folder, settings and simulated keyboards,
    // with the harness's hooks (message boxes recorded as asked before) and
    // the tasks counted anew, started as Start does.
    bool StartAgain(int showCommand = SW_SHOWNOACTIVATE, DWORD pumpMs = 20);
    KeyboardDlg& Dlg() { return *dlg_; }
    HWND Window() const;

    // ---- driving ----
    // The event as the control would raise it (through the control when it
    // exists, else straight to the window's dispatch).
    LONG SendControlEvent(UINT id, UINT code, UINT_PTR wparam = 0, LONG_PTR lparam = 0);
    // The same, posted: handled by the window's message loop later.
    void PostControlEvent(UINT id, UINT code, UINT_PTR wparam = 0, LONG_PTR lparam = 0);
    // A left click (mouse move, press, release) in the middle of the control;
    // false, with nothing pressed, when the control has no place or the
    // pointer there hovers nothing.
    bool Click(UINT id);
    // The pointer's move as a message at a point of the client area, until a
    // control there takes the pointer. A press sent over nothing would start
    // moving the window, and Wine's move loop then waits for a real button
    // release that never comes. Under Wine the first move a shown window gets
    // may hover nothing, and controls take their places when they are drawn:
    // the window's messages run and it paints before the move is sent again.
    // False when nothing there takes the pointer.
    bool SendHoverAt(POINT client);
    // A click as messages (move, press, release) at a point of the client
    // area; false, with nothing pressed, when nothing there takes the pointer.
    // While a press is sent as a message the window does not move (a press no
    // control takes leaves it where it is).
    bool SendClickAt(POINT client, bool right = false);
    // A drag as messages: pressed at `from`, moved in `steps` with the button
    // held, released at `to`; false, with nothing pressed, when nothing at
    // `from` takes the pointer.
    bool SendDragAt(POINT from, POINT to, int steps);
    // The middle of a key on the keyboard picture (client coordinates); false
    // when the picture has no such key, or shows another key there (`at` is
    // still the key's middle then).
    bool KeyPoint(int keyCode, POINT& at);
    // The category strip of the key-function area, and a point on its tab
    // that carries `category` (false when no tab does).
    WEXA::TabCtrlEx* CategoryTabs();
    bool CategoryTabPoint(int category, POINT& at);
    // Chooses a key-function category with a click on its tab (real input or
    // messages); fails the test when no tab carries it or the click did not
    // choose it.
    enum class ClickBy { RealInput, Messages };
    void ChooseCategory(int category, ClickBy by = ClickBy::RealInput);
    // The first tile of the key-function grid carrying `value` (-1: none),
    // and the middle of that tile as drawn, wheeled whole into view first
    // when the grid's scroll cuts it (false when there is none, it is not
    // drawn or it does not come into view).
    int TileIndex(int value);
    bool TilePoint(int value, POINT& at);
    // The grid's pick of the tile carrying `value`, raised as the grid raises
    // it (fails the test when no tile carries it).
    void RaiseTilePick(int value);
    // The middle of the home page's card of the device type as drawn (the
    // window paints first when the card has no place yet); false when the
    // list is hidden or has no such card.
    bool CardPoint(int deviceType, POINT& at);
    // What an owner sees of a keyboard that came back (woken by its receiver,
    // or plugged in): its card on the home page (the list shown, the card
    // online and placed); then the worker's step that showed it has ended
    // (it goes on after the card shows) and what that step posted is handled.
    // A receiver's notice is handled in the worker's idle step, which no task
    // count sees: the connection's flag, set midway through it, and a Settle
    // may both pass before the card shows. False on timeout.
    bool WaitForCard(int deviceType, DWORD timeoutMs = 30000);
    // The same for a keyboard that went (asleep or unplugged): its card
    // offline, the step that took it ended, what it posted handled.
    bool WaitForCardGone(int deviceType, DWORD timeoutMs = 30000);
    // The middle of the main tab's item with that page id; false when the tab
    // is hidden or the item is hidden or absent.
    bool MainTabItemPoint(int itemId, POINT& at);
    // Shows the page (the main tab's item id) with a click on its tab item,
    // the tab shown first (it hides while no keyboard is there); fails the
    // test when the page does not come.
    void ShowPage(int itemId);
    // ---- real input: the system's pointer and keyboard, through SendInput ----
    // The window's own message loop handles every message meanwhile (Pump),
    // so hover, capture, activation and tip windows play their part as they
    // do for a user. Points are in the window's client area.
    // The pointer glides there in steps over glideMs (the window first comes
    // to the front).
    void MoveMouseTo(POINT client, DWORD glideMs = 60, int steps = 4);
    // A quick click: the pointer flicks there (one move, as the system merges
    // a fast movement), rests moveToClickMs, and the button goes down and up
    // again 30 ms later; returns once this thread has taken the release from
    // its queue (false when it had not within 5 s).
    bool ClickAt(POINT client, DWORD moveToClickMs = 100);
    // The button goes down where the pointer rests and up again 30 ms later;
    // returns once this thread has taken the release from its queue (false
    // when it had not within 5 s).
    bool ClickHere();
    // One wheel notch where the pointer rests, towards the user (down a list)
    // or away; returns once this thread has taken it from its queue (false
    // when it had not within 5 s).
    bool WheelHere(bool towardsUser);
    // Runs `send` (real input) and waits, pumping, until this thread has taken
    // a pointer message `message` (or `orMessage`) from its queue, whichever
    // loop took it; false when none came within the time.
    bool PointerTaken(UINT message, const std::function<void()>& send, DWORD timeoutMs = 5000,
                      UINT orMessage = 0);
    // When this thread took the pointer message the last PointerTaken (or
    // ClickAt: the release) waited for, in milliseconds of the performance
    // counter; the handling of the release comes after it.
    double PointerTakenAtMs() const;
    // A key pressed and released (with Ctrl held when asked); returns once the
    // window has taken the key (false when it had not within 5 s).
    bool TypeKey(WORD vk, bool withCtrl = false);
    // Each character of the text as its key (digits and letters).
    void TypeText(const wchar_t* text);
    // WM_DEVICECHANGE with a device-interface record for the path.
    LONG SendDeviceChange(bool arrival, const std::wstring& path);
    // The path Windows broadcasts for the bus's interface at `port`: the
    // interface config.xml names for its ids (a keyboard's vendor interface
    // is not number 1 on every model), else number 1.
    std::wstring DevicePathOfPort(int port);
    // Runs the window's messages for the time given.
    void Pump(DWORD milliseconds);
    // The message Pump is handing to its window at this moment, and for how
    // long ("" between messages): read from another thread when the window's
    // thread stops answering.
    std::string Dispatching() const;
    // How long Pump has been in the message it is handing out now (0 between
    // messages): a dialog or menu that message opened keeps it there.
    DWORD DispatchingForMs() const;
    // The main window's messages and control events in progress on the
    // window's thread, outermost first ("" when none).
    std::string InProgress() const;
    // Messages Pump handed out that took half a second or more, oldest first
    // (the first hundred): what the window's user waited for.
    std::vector<std::string> SlowDispatches() const;
    // The longest a pointer or key message Pump handed out took since the
    // last call, in milliseconds: how long the window kept its user waiting
    // for the answer to a click or key (paints are not counted: a loaded
    // host stretches them whatever the window does).
    DWORD TakeLongestInputMs() { return longestInput_.exchange(0); }
    template <class Pred>
    bool PumpUntil(Pred done, DWORD timeoutMs = 5000);
    // Waits (pumping) until every message posted to this thread's windows
    // before the call has been handled (a marker posted behind them has come
    // through, whichever loop handed it out): a control's posted notice, a
    // menu's choice. Messages those handlers post in turn may still wait.
    // False on timeout.
    bool HandlePosted(DWORD timeoutMs = 10000);

    // ---- what happened ----
    std::vector<TaskRecord> Tasks() const;
    size_t TaskCount() const;    // Tasks().size(), without the copy
    DWORD LastTaskTick() const;  // when the last task ended (0: none yet)
    std::vector<int> PerformedTasks() const;
    // Waits (pumping messages) until the worker has run every code. The bounds
    // of these waits only catch a hang: they end as soon as the state is there,
    // and a loaded machine stretches a task (a model's load) far past its usual
    // time.
    bool WaitForTasks(const std::vector<int>& codes, DWORD timeoutMs = 30000);
    // Waits (pumping messages) until the task queue is empty, the worker runs
    // no task, and no task has ended for quietMs: what the worker had to do for
    // the window is done and its results are on the screen. False on timeout.
    bool Settle(DWORD quietMs = 300, DWORD timeoutMs = 30000);
    // Steps the worker has ended (tasks and idle steps alike), and a wait
    // (pumping messages) until it has ended `steps` more: the step under way
    // when the wait began ends with the first, so after two at least one whole
    // step began and ended since (it read the state the test set). False on
    // timeout.
    int WorkerSteps() const;
    bool WaitForWorkerSteps(int steps, DWORD timeoutMs = 10000);
    // Paints the window now, on this thread (what is invalid and what is not):
    // controls that place their rows or items when they are drawn have them
    // placed when this returns.
    void PaintNow();
    int Exits() const { return exits_; }
    // Blocking window calls the UI thread served for another thread while that
    // thread held the device-state lock (see LockedSendWatch). Stop fails the
    // running test when there is any.
    std::vector<std::string> LockedSends() const;
    // Ends the watches above for a process that is only measured from outside
    // (a benchmark): a thread that looks for open boxes four times a second
    // and a hook on every message the window handles are the test's, not the
    // program's, and their cost would be charged to the page measured.
    void EndWatches();
    // The control events the window took on its own thread, oldest first:
    // what a click on a control raised, before the window let it act or held
    // it back.
    struct ControlEvent
    {
        UINT id, code;
        UINT_PTR wparam;
    };
    std::vector<ControlEvent> ControlEvents() const;
    // Main-tab changes (page switches) handled on a thread other than the
    // window's; Stop fails the running test when there is any.
    int OffThreadPageSwitches() const;
    int PauseCount() const { return pauses_; }
    // A message box the window asked for: its text, title and mode (the
    // buttons, as AskUser takes them).
    struct MessageBoxRecord
    {
        std::wstring message;
        std::wstring title;
        int mode;
    };
    // Gives the answer to a box; runs on the thread that asked for it.
    using MessageBoxAnswer = std::function<int(const MessageBoxRecord&)>;
    // From now on the window's message boxes are not shown: each is kept
    // (MessageBoxes, MessageBoxRecords) and answered with `answer`, or with
    // what `answerer` says. Boxes may come from any thread.
    void RecordMessageBoxes(int answer = IDOK);
    void RecordMessageBoxes(MessageBoxAnswer answerer);
    std::vector<std::wstring> MessageBoxes() const;
    std::vector<MessageBoxRecord> MessageBoxRecords() const;
    void ClearMessageBoxes();

    // Stops the window as an exit would leave it in a test: Shutdown (worker
    // joined, tray icon deleted, window destroyed), then the object deleted.
    void Stop();

private:
    static void OnTask(void* self, int code, bool performed);
    static void OnExit(void* self);
    static void OnPause(void* self, DWORD milliseconds);
    static int OnMessageBox(void* self, HWND, const wchar_t* message, const wchar_t*,
                            MessageBoxKind kind);

    std::unique_ptr<KeyboardDlg> dlg_;
    std::unique_ptr<LockedSendWatch> lockedSends_;
    std::unique_ptr<ModalLoopWatch> modalWatch_;
    HANDLE testOver_ = nullptr;  // set when the harness goes
    std::thread testWatch_;
    std::vector<MessageBoxRecord> boxes_;  // guarded by lock_
    MessageBoxAnswer boxAnswer_;
    mutable std::mutex lock_;
    std::vector<TaskRecord> tasks_;
    int exits_ = 0;
    std::atomic<int> pauses_{0};
    std::atomic<UINT> dispatchMessage_{0};
    std::atomic<UINT_PTR> dispatchWparam_{0};
    std::atomic<HWND> dispatchWindow_{nullptr};
    std::atomic<DWORD> dispatchSince_{0};
    std::atomic<bool> dispatching_{false};
    std::atomic<DWORD> longestInput_{0};
    std::vector<std::string> slowDispatches_;  // guarded by lock_
};

template <class Pred>
bool MainWindowHarness::PumpUntil(Pred done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Pump(5);
    }
    return true;
}

// Removes every device from the process's bus (between tests).
void ResetBus();

}  // namespace testutil
