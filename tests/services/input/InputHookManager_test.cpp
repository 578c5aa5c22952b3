// The hook manager driven by injected input: routing to targets, swallowing of keys,
// the mouse rules, re-installation at the head of the chains, and ending a capture
// while its own hook procedure runs.
#include <gtest/gtest.h>
#include <windows.h>

#include "InputTestSupport.h"
#include "WindowTestHelpers.h"
#include "services/input/InputHookManager.h"

using namespace inputtest;
using testutil::PumpUntil;

namespace {

constexpr WORD kKey = VK_F20;  // no side effects anywhere

// Queues a key-down and a key-up as injected input. Low-level hooks are called on the thread that
// installed them while it handles messages, so nothing is delivered until the test pumps. That is
// why a wait follows each tap.
void TapKey()
{
    SendKey(kKey, false);
    SendKey(kKey, true);
}

}  // namespace

namespace inputhooktest {

// Counts its own destruction, to see when a deferred destroy really frees.
class CountedManager : public InputHookManager
{
public:
    // The counter belongs to the test and must outlive the manager, since the destructor writes to
    // it.
    explicit CountedManager(int* destroyed) : destroyed_(destroyed) {}
    ~CountedManager() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Windows calls the most recently installed hook first, so the probe sees exactly what a manager
// lets through. An event missing from it was swallowed. The check on teardown runs after the test
// body's locals are gone, so a manager on the stack has been destroyed by then.
class InputHookTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(InputHookManager::GetActive(), nullptr) << "a test left a manager active";
    }
    ProbeHooks probe;  // installed before any manager: below it in the chains
};

}  // namespace inputhooktest

using inputhooktest::CountedManager;
using inputhooktest::InputHookTest;

TEST_F(InputHookTest, KeysReachTheTargetWithTheirRecordAndPassOnWhenAnsweredZero)
{
    // The constructor argument is the answer the window gives to each hook message: 0 lets the
    // walk go on, anything else ends it.
    RecordingWindow target(0);
    RecordingWindow mouseOnly(1);
    InputHookManager manager;
    EXPECT_EQ(manager.AddTarget(target.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey), 1);
    EXPECT_EQ(manager.AddTarget(mouseOnly.hwnd(), InputHookManager::KindMouse, kMsgHookMouse), 1);
    // Calling it again with the hooks in place has to report success as well.
    EXPECT_EQ(manager.InstallHooks(), 1);  // already installed by AddTarget
    EXPECT_EQ(InputHookManager::GetActive(), &manager);

    TapKey();
    // The probe is reached last, after the manager has asked its targets, so two keys there mean
    // the target's events are already recorded.
    ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= 2; }, 3000));
    ASSERT_EQ(target.events.size(), 2u);
    EXPECT_EQ(target.events[0].message, kMsgHookKey);
    EXPECT_EQ(target.events[0].input, WPARAM(WM_KEYDOWN));
    EXPECT_EQ(target.events[0].vk, DWORD(kKey));
    EXPECT_EQ(target.events[1].input, WPARAM(WM_KEYUP));
    EXPECT_EQ(probe.CountKey(WM_KEYDOWN), 1u);
    EXPECT_EQ(probe.CountKey(WM_KEYUP), 1u);
    EXPECT_TRUE(mouseOnly.events.empty()) << "a mouse target must not see keys";
    manager.RemoveHooks();
}

TEST_F(InputHookTest, FirstNonZeroAnswerSwallowsTheKeyAndEndsTheWalk)
{
    struct Case
    {
        const char* what;
        LRESULT firstAnswer;
        // The window is destroyed before the key is sent while its handle stays registered. Its
        // answer of 1 must then have no effect.
        bool firstWindowGone;
        bool secondAsked;
        bool passedOn;
    };
    const Case cases[] = {
        {"first answers 0", 0, false, true, true},
        {"first answers 1", 1, false, false, false},
        {"first answers other non-zero", -5, false, false, false},
        {"first window gone", 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.keys.clear();
        RecordingWindow first(c.firstAnswer);
        RecordingWindow second(0);
        InputHookManager manager;
        manager.AddTarget(first.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
        // A message id of its own shows that each target is sent the id it was registered with,
        // not that of the target before it.
        manager.AddTarget(second.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey + 7);
        if (c.firstWindowGone) first.Destroy();

        TapKey();
        // No single counter reaches two in all four cases: the first window is silent when it is
        // gone, and the second window and the probe are silent when the key is swallowed. The wait
        // therefore accepts whichever gets there.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return probe.keys.size() >= 2 || first.events.size() >= 2 ||
                       second.events.size() >= 2;
            },
            3000));
        EXPECT_EQ(first.events.size(), c.firstWindowGone ? 0u : 2u);
        EXPECT_EQ(second.events.size(), c.secondAsked ? 2u : 0u);
        if (c.secondAsked) {
            EXPECT_EQ(second.events[0].message, kMsgHookKey + 7);
        }
        EXPECT_EQ(probe.keys.size(), c.passedOn ? 2u : 0u);
        EXPECT_EQ(manager.GetTargets().size(), 2u) << "a dead target is skipped, not removed";
    }
}

TEST_F(InputHookTest, ClicksReachTargetsAndAlwaysPassOnMovesNeverReachThem)
{
    RecordingWindow surface(0, true);  // the click lands on a window of our own
    // The injected clicks act at the cursor's position, so it has to be over the test's own window
    // before the first one. Otherwise they would hit whatever else is on the desktop.
    SetCursorPos(150, 150);
    RecordingWindow first(1);  // answers non-zero: must still not swallow
    RecordingWindow second(0);
    RecordingWindow keyboardOnly(0);
    InputHookManager manager;
    manager.AddTarget(first.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);
    manager.AddTarget(second.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);
    manager.AddTarget(keyboardOnly.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    // Works off the messages left by creating the windows and moving the cursor, before any click
    // is injected.
    testutil::PumpPending();

    struct Click
    {
        // The data field is used for the extra buttons, where it says which of them is meant. It
        // is 0 for the other three.
        DWORD down, up, data;
        WPARAM downMsg, upMsg;
    };
    const Click clicks[] = {
        {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0, WM_MBUTTONDOWN, WM_MBUTTONUP},
        {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP},
    };
    for (const Click& c : clicks) {
        SendMouse(c.down, c.data);
        SendMouse(c.up, c.data);
        // The move serves as an end mark. Input is delivered in order, so once the probe has seen
        // the move, the button events before it have passed through the hooks as well.
        SendMouse(MOUSEEVENTF_MOVE, 0, 1, 0);
        ASSERT_TRUE(PumpUntil([&] { return probe.CountMouse(WM_MOUSEMOVE) >= 1; }, 3000));
        EXPECT_EQ(first.CountInput(c.downMsg), 1u) << c.downMsg;
        EXPECT_EQ(first.CountInput(c.upMsg), 1u) << c.upMsg;
        EXPECT_EQ(probe.CountMouse(c.downMsg), 1u) << "the click must go on to the application";
        EXPECT_EQ(probe.CountMouse(c.upMsg), 1u);
        // Cleared for each button, so that the wait for the next move does not succeed on the old
        // one and the counts start again at zero.
        probe.mouse.clear();
    }
    EXPECT_EQ(first.CountInput(WM_MOUSEMOVE), 0u);
    // The window's list is not cleared between buttons: four buttons with a down and an up each
    // make eight, and the moves add none.
    EXPECT_EQ(first.events.size(), 8u);
    EXPECT_TRUE(second.events.empty()) << "the first non-zero answer ends the walk";
    EXPECT_TRUE(keyboardOnly.events.empty());
}

TEST_F(InputHookTest, AddingATargetAgainKeepsOneButPutsTheHooksBackAtTheHead)
{
    // Answers 1, so the manager swallows every key. Whether the later probe sees a key then
    // depends only on which of the two hooks is called first.
    RecordingWindow target(1);
    InputHookManager manager;
    manager.AddTarget(target.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    {
        ProbeHooks above;  // installed after the manager: called before it
        TapKey();
        ASSERT_TRUE(PumpUntil([&] { return target.events.size() >= 2; }, 3000));
        EXPECT_EQ(above.keys.size(), 2u);

        // Nothing is added to the list, but the hooks are taken out and installed again, which
        // puts them in front of the probe above.
        manager.AddTarget(target.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
        EXPECT_EQ(manager.GetTargets().size(), 1u);
        TapKey();
        ASSERT_TRUE(PumpUntil([&] { return target.events.size() >= 4; }, 3000));
        testutil::PumpPending();
        // Still the two keys of the first tap. The second tap ended at the manager and never got
        // this far.
        EXPECT_EQ(above.keys.size(), 2u) << "reinstalled hooks must swallow before later hooks";
        EXPECT_EQ(target.events.size(), 4u) << "one target, one message per event";
    }
    // This probe is below the manager in both rounds, and both taps were swallowed, so it must
    // have seen nothing.
    EXPECT_TRUE(probe.keys.empty());
    manager.RemoveHooks();
}

TEST_F(InputHookTest, AnotherManagerTakesTheHooksOverWithoutDoubledEvents)
{
    RecordingWindow a(0), b(0);
    // On the heap, because it has to be deleted while the second manager is still working.
    auto* first = new InputHookManager;
    first->AddTarget(a.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    InputHookManager second;
    second.AddTarget(b.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    EXPECT_EQ(InputHookManager::GetActive(), &second);
    // Only one manager holds the hooks at a time. Adding a target to the second one takes them
    // from the first without a call on the first.
    EXPECT_EQ(first->IsInstalled(), 0);
    EXPECT_EQ(second.IsInstalled(), 1);

    TapKey();
    ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= 2; }, 3000));
    // Gives a doubled event the chance to arrive before the exact count is checked.
    testutil::PumpPending();
    EXPECT_EQ(b.events.size(), 2u) << "each event exactly once";
    EXPECT_TRUE(a.events.empty());

    delete first;  // must not take the second manager's hooks with it
    probe.keys.clear();
    // The second tap shows that the remaining manager still receives keys: two events from before
    // and two from now make four.
    TapKey();
    ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= 2; }, 3000));
    EXPECT_EQ(b.events.size(), 4u);
}

TEST_F(InputHookTest, DestroyedManagerIsForgotten)
{
    RecordingWindow target(1);
    auto* manager = new InputHookManager;
    manager->AddTarget(target.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    delete manager;
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);

    // A hook procedure still running for it (or called late) must find nothing.
    KBDLLHOOKSTRUCT record = {};
    record.vkCode = kKey;
    record.dwExtraInfo = kInjectMark;
    InputHookManager::KeyboardHookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&record));
    TapKey();
    // With no manager left, the keys go straight on to the probe, although the target would have
    // answered 1 and swallowed them.
    ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= 2; }, 3000));
    EXPECT_TRUE(target.events.empty());
}

TEST_F(InputHookTest, HookProceduresOnConstructedRecords)
{
    // Both windows answer 1. The key procedure has to turn that into a swallow, the mouse
    // procedure has to ignore it.
    RecordingWindow keys(1), mouse(1);
    InputHookManager manager;
    manager.AddTarget(keys.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    manager.AddTarget(mouse.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);

    KBDLLHOOKSTRUCT key = {};
    key.vkCode = 'Q';
    key.dwExtraInfo = kInjectMark;
    const LPARAM keyRecord = reinterpret_cast<LPARAM>(&key);
    // Called directly, the procedure asks the target before it returns, so the results can be
    // checked without pumping. Keys pressed with Alt arrive as WM_SYSKEYDOWN and are routed like
    // plain ones.
    EXPECT_EQ(InputHookManager::KeyboardHookProc(HC_ACTION, WM_SYSKEYDOWN, keyRecord), 1);
    ASSERT_EQ(keys.events.size(), 1u);
    EXPECT_EQ(keys.events[0].input, WPARAM(WM_SYSKEYDOWN));
    // The target gets the address of the hook's record, not of a copy. Windows guarantees such a
    // record only for the duration of the hook call, so a target has to read it while handling the
    // message.
    EXPECT_EQ(keys.events[0].record, keyRecord) << "the hook's own record is passed";
    InputHookManager::KeyboardHookProc(3 /* HC_NOREMOVE */, WM_KEYDOWN, keyRecord);
    EXPECT_EQ(keys.events.size(), 1u) << "only HC_ACTION is routed";

    MSLLHOOKSTRUCT click = {};
    click.dwExtraInfo = kInjectMark;
    const LPARAM clickRecord = reinterpret_cast<LPARAM>(&click);
    // The move is filtered out before any target is asked, while the wheel and the button reach
    // the window. All three return 0, since mouse input is never swallowed.
    EXPECT_EQ(InputHookManager::MouseHookProc(HC_ACTION, WM_MOUSEMOVE, clickRecord), 0);
    EXPECT_EQ(InputHookManager::MouseHookProc(HC_ACTION, WM_MOUSEWHEEL, clickRecord), 0);
    EXPECT_EQ(InputHookManager::MouseHookProc(HC_ACTION, WM_RBUTTONUP, clickRecord), 0);
    ASSERT_EQ(mouse.events.size(), 2u);
    EXPECT_EQ(mouse.events[0].input, WPARAM(WM_MOUSEWHEEL));
    EXPECT_EQ(mouse.events[1].input, WPARAM(WM_RBUTTONUP));
    EXPECT_EQ(mouse.events[1].record, clickRecord);
    EXPECT_TRUE(keys.events.size() == 1u);

    // The hooks are still installed at this point. With an empty list there is nobody to answer,
    // so the key passes on.
    manager.ClearTargets();
    EXPECT_EQ(InputHookManager::KeyboardHookProc(HC_ACTION, WM_KEYDOWN, keyRecord), 0);
    EXPECT_EQ(keys.events.size(), 1u);
    manager.RemoveHooks();
    EXPECT_EQ(manager.IsInstalled(), 0);
    // Removing the hooks also gives up the active role, even though the manager object still
    // exists.
    EXPECT_EQ(InputHookManager::GetActive(), nullptr);
}

TEST_F(InputHookTest, EndingTheCaptureFromItsOwnCallbackIsSafe)
{
    struct Case
    {
        const char* what;
        // Destroy puts off freeing the manager while a walk is using it. Plain delete frees it in
        // the middle of the walk, so the hook procedure must not touch the manager again once the
        // target has returned.
        bool useDestroy;  // Destroy() rather than delete
        LRESULT answer;
    };
    const Case cases[] = {
        {"Destroy, answer 0", true, 0},
        {"Destroy, answer 1", true, 1},
        {"delete, answer 0", false, 0},
        {"delete, answer 1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.keys.clear();
        int destroyed = 0;
        // Stays -1 if the callback never runs, which keeps that apart from a callback that saw 0
        // destructions.
        int destroyedInsideCallback = -1;
        InputHookManager* manager = new CountedManager(&destroyed);
        RecordingWindow first(c.answer);
        RecordingWindow second(0);
        first.onEvent = [&](const ReceivedEvent&) {
            // The lambda captures the pointer variable by reference and clears it below, so a
            // further event cannot end the capture a second time.
            if (!manager) return;
            if (c.useDestroy)
                InputHookManager::Destroy(manager);
            else
                delete manager;
            manager = nullptr;
            destroyedInsideCallback = destroyed;
            EXPECT_EQ(InputHookManager::GetActive(), nullptr) << "unhooked at once";
        };
        manager->AddTarget(first.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
        manager->AddTarget(second.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);

        TapKey();
        // The answer still counts for the key-down that ended the capture. With 1 it is swallowed
        // and the probe sees just the key-up, with 0 it sees both.
        ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= (c.answer ? 1u : 2u); }, 3000));
        testutil::PumpPending();
        EXPECT_EQ(first.events.size(), 1u) << "the key-up comes after the capture ended";
        EXPECT_TRUE(second.events.empty()) << "no target is asked after the capture ended";
        EXPECT_EQ(probe.CountKey(WM_KEYDOWN), c.answer ? 0u : 1u);
        EXPECT_EQ(probe.CountKey(WM_KEYUP), 1u);
        // Checked after the pumping, so it covers the put-off case too: the manager is freed, and
        // not twice.
        EXPECT_EQ(destroyed, 1);
        if (c.useDestroy) {
            EXPECT_EQ(destroyedInsideCallback, 0) << "freed after the walk";
        }
    }
}

TEST_F(InputHookTest, DestroyOutsideACallbackFreesAtOnce)
{
    int destroyed = 0;
    RecordingWindow target(0);
    InputHookManager* manager = new CountedManager(&destroyed);
    manager->AddTarget(target.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    // No walk is running, so there is nothing to wait for: the count is already 1 on the next
    // line, without any pumping. A null pointer has to be accepted as well.
    InputHookManager::Destroy(manager);
    EXPECT_EQ(destroyed, 1);
    InputHookManager::Destroy(nullptr);
}

TEST_F(InputHookTest, DestroyInANestedWalkFreesAfterTheOuterOne)
{
    // A handler that pumps messages (a message box, say) lets the next event run
    // through the hooks while the first walk is still on the stack.
    int destroyed = 0;
    int destroyedAfterNestedPump = -1;
    InputHookManager* manager = new CountedManager(&destroyed);
    RecordingWindow first(0);
    RecordingWindow second(0);
    first.onEvent = [&](const ReceivedEvent& e) {
        // The key-down handler injects the key-up and pumps, so the second walk runs from start to
        // end inside the first. The key-up handler then calls Destroy with two walks on the stack.
        if (e.input == WM_KEYDOWN) {
            SendKey(kKey, true);
            PumpUntil([&] { return first.events.size() >= 2; }, 3000);
            // Read after the inner walk has ended but before the outer one has gone on. If the end
            // of any walk freed the manager, this would be 1 and the outer walk would continue on
            // freed memory.
            destroyedAfterNestedPump = destroyed;
        } else if (e.input == WM_KEYUP) {
            InputHookManager::Destroy(manager);
        }
    };
    manager->AddTarget(first.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    manager->AddTarget(second.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);

    // Only the key-down is sent from here; the key-up comes from the handler.
    SendKey(kKey, false);
    ASSERT_TRUE(PumpUntil([&] { return probe.keys.size() >= 2; }, 3000));
    ASSERT_EQ(first.events.size(), 2u);
    EXPECT_EQ(destroyedAfterNestedPump, 0) << "still walked by the outer hook procedure";
    EXPECT_EQ(destroyed, 1);
    // Neither walk gets to the second window: the inner one stops after Destroy, and the outer one
    // notices on its return that the capture has ended.
    EXPECT_TRUE(second.events.empty());
}

TEST_F(InputHookTest, OneWindowTakesKeysAndClicksUnderItsTwoMessages)
{
    // The capture's usual set-up: one window registered for keys under one message
    // and for mouse buttons under another. A target is a duplicate only when window,
    // kind and message id all match.
    RecordingWindow surface(0, true);  // the click lands on a window of our own
    SetCursorPos(150, 150);
    RecordingWindow window(0);
    InputHookManager manager;
    manager.AddTarget(window.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    manager.AddTarget(window.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);
    // Same window and kind but another message id, so this is a target of its own. The two calls
    // after it repeat earlier registrations exactly and add nothing: five calls leave three
    // targets.
    manager.AddTarget(window.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey + 9);
    manager.AddTarget(window.hwnd(), InputHookManager::KindKeyboard, kMsgHookKey);
    manager.AddTarget(window.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);
    ASSERT_EQ(manager.GetTargets().size(), 3u);
    testutil::PumpPending();

    TapKey();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // The button-up is the last event injected, so once the probe has it, the key events before it
    // are through as well.
    ASSERT_TRUE(PumpUntil([&] { return probe.CountMouse(WM_LBUTTONUP) >= 1; }, 3000));
    testutil::PumpPending();
    // Two key events to two keyboard targets make four messages, and two button events to one
    // mouse target make two.
    ASSERT_EQ(window.events.size(), 6u);
    const struct
    {
        UINT message;
        WPARAM input;
    } want[] = {
        {kMsgHookKey, WM_KEYDOWN},   {kMsgHookKey + 9, WM_KEYDOWN},   {kMsgHookKey, WM_KEYUP},
        {kMsgHookKey + 9, WM_KEYUP}, {kMsgHookMouse, WM_LBUTTONDOWN}, {kMsgHookMouse, WM_LBUTTONUP},
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(window.events[i].message, want[i].message) << i;
        EXPECT_EQ(window.events[i].input, want[i].input) << i;
    }
    manager.RemoveHooks();
}

TEST_F(InputHookTest, MouseWalkGoesOnPastAZeroAnswerOrADeadWindow)
{
    struct Case
    {
        const char* what;
        LRESULT firstAnswer;
        bool firstWindowGone;
        bool secondAsked;
    };
    const Case cases[] = {
        {"first answers 0", 0, false, true},
        {"first answers non-zero", 3, false, false},
        {"first window gone", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow first(c.firstAnswer);
        // Answers 1 in every case. The procedure must return 0 all the same, so a click goes on
        // whichever window was the last to be asked.
        RecordingWindow second(1);
        InputHookManager manager;
        manager.AddTarget(first.hwnd(), InputHookManager::KindMouse, kMsgHookMouse);
        manager.AddTarget(second.hwnd(), InputHookManager::KindMouse, kMsgHookMouse + 3);
        if (c.firstWindowGone) first.Destroy();

        MSLLHOOKSTRUCT click = {};
        click.dwExtraInfo = kInjectMark;
        // The direct call needs neither a cursor position nor a window under it, and the targets
        // have been asked by the time it returns.
        EXPECT_EQ(InputHookManager::MouseHookProc(HC_ACTION, WM_LBUTTONDOWN,
                                                  reinterpret_cast<LPARAM>(&click)),
                  0);
        EXPECT_EQ(first.events.size(), c.firstWindowGone ? 0u : 1u);
        // Has to stop the test on a mismatch, because the first event is read below.
        ASSERT_EQ(second.events.size(), c.secondAsked ? 1u : 0u);
        if (c.secondAsked) {
            EXPECT_EQ(second.events[0].message, kMsgHookMouse + 3);
            EXPECT_EQ(second.events[0].input, WPARAM(WM_LBUTTONDOWN));
        }
        manager.RemoveHooks();
    }
}
