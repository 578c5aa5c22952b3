// The UI thread and the worker at once, as a user meets them: a pick in the
// device list while the worker scans, the keyboard leaving while the
// custom-key page is open. A hang fails the program through a watchdog.
#include <atomic>
#include <cstdio>

#include "CDeviceList.h"
#include "KeyboardDlgTestAccess.h"
#include "HangWatchdog.h"
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "NimbrelEffect.h"
#include "ScenarioFixture.h"
#include "dialogs/UpdateProcessDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/SettingsIds.h"

namespace scenario {
namespace {

const int kHomeTab = 0, kEffectTab = 3, kRacesKeysTab = 4;

class Races : public Scenario
{
protected:
    // Moves the pointer over the first key of the picture: its tip window is
    // made, and stays (hidden) from then on.
    void HoverAKey()
    {
        auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
        ASSERT_NE(picture, nullptr);
        std::vector<WEXA::KEY_INFO*> keys = picture->GetKeyItems();
        ASSERT_FALSE(keys.empty());
        CRect rect = picture->GetRealRect(CRect(keys.front()->rcKey));
        rect.OffsetRect(picture->GetRect().left, picture->GetRect().top);
        POINT at = rect.CenterPoint();
        // A pointer arrives with more than one move: the first finds the key,
        // the next ones over it show its tip.
        for (int move = 0; move < 3; ++move) {
            SendMessageW(harness->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
            harness->Pump(10);
        }
        ASSERT_TRUE(harness->PumpUntil(
            [] { return FindWindowA("PavexWindow", "KeyboardTip Window") != nullptr; }, 3000))
            << "no tip window after the hover";
    }
    // Whether the calling thread is the worker in a pick's scan: it holds the
    // device state twice there (the pick's task and its scan), the idle poll
    // once, and the window's thread never.
    static bool InAPicksScan(DWORD uiThread, CRITICAL_SECTION* state)
    {
        const DWORD self = GetCurrentThreadId();
        return self != uiThread && DWORD(ULONG_PTR(state->OwningThread)) == self &&
               state->RecursionCount >= 2;
    }
    bool Answers()
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(harness->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000,
                                   &result) != 0;
    }
};

TEST_P(Races, APickWhileTheWorkerScansLeavesTheWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(OpenTab(kRacesKeysTab));
    ASSERT_NO_FATAL_FAILURE(HoverAKey());
    ASSERT_NO_FATAL_FAILURE(OpenTab(kHomeTab));
    ASSERT_NE(FindWindowA("PavexWindow", "KeyboardTip Window"), nullptr)
        << "the tip window went with the page";
    // The next scan finds the keyboard slowly, and the card is picked again
    // meanwhile: the second pick is made while the worker holds the device
    // state, the moment the user hit. (It is posted as the list raises it:
    // only a message that is waiting can land in that moment.)
    std::atomic<int> armed{1};
    HWND window = harness->Window();
    const DWORD uiThread = GetCurrentThreadId();
    CRITICAL_SECTION* state = Dlg().DeviceStateLock().GetSection();
    harness->Bus().SetEnumerateHook([&, uiThread, state] {
        if (!InAPicksScan(uiThread, state)) return;
        if (armed.exchange(0) != 1) return;
        harness->PostControlEvent(ids::main::kDeviceList, 2);
        Sleep(300);
    });
    const size_t picks = TaskCount(TASK_DEVICE_SELECTED);
    {
        testutil::HangWatchdog watchdog("a second pick while the worker scans", 30000);
        ASSERT_NO_FATAL_FAILURE(ClickModelCard());
        ASSERT_TRUE(harness->PumpUntil(
            [&] { return armed == 0 && TaskCount(TASK_DEVICE_SELECTED) >= picks + 2; }, 20000))
            << "armed " << armed.load() << ", picks run "
            << TaskCount(TASK_DEVICE_SELECTED) - picks;
        Settle();
        EXPECT_TRUE(Answers());
    }
    harness->Bus().SetEnumerateHook(nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
}

TEST_P(Races, TheWindowClosedWhileAPickConnectsGoesOnlyAfterTheWorkerHasStopped)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(OpenTab(kHomeTab));
    // The card is picked again and the window is closed from outside while
    // the pick scans: the pick then goes on to connect the keyboard, which
    // shows and hides the model's controls. They must still be there.
    std::atomic<int> stage{0};
    std::atomic<bool> goneWhileWorking{false};
    HWND window = harness->Window();
    const DWORD uiThread = GetCurrentThreadId();
    CRITICAL_SECTION* state = Dlg().DeviceStateLock().GetSection();
    harness->Bus().SetEnumerateHook([&, uiThread, state, window] {
        if (!InAPicksScan(uiThread, state)) return;
        int expected = 0;
        if (!stage.compare_exchange_strong(expected, 1)) return;
        PostMessageW(window, WM_CLOSE, 0, 0);
        // A window that can go while the worker is in its step goes now.
        for (int waited = 0; waited < 3000 && IsWindow(window); waited += 10) Sleep(10);
        goneWhileWorking = !IsWindow(window);
        stage = 2;
    });
    {
        testutil::HangWatchdog watchdog("the window closed while a pick connects", 60000);
        ASSERT_NO_FATAL_FAILURE(ClickModelCard());
        ASSERT_TRUE(harness->PumpUntil([&] { return stage == 2 && !IsWindow(window); }, 20000))
            << "stage " << stage.load() << ", window " << (IsWindow(window) ? "open" : "gone");
    }
    harness->Bus().SetEnumerateHook(nullptr);
    EXPECT_FALSE(goneWhileWorking)
        << "the window and its controls went while the worker was still connecting";
}

// The settings page is open when the keyboard goes: the rescan that follows
// runs on the worker, and the window's own thread leaves the page as its Back
// button does, the frame's buttons with it.
TEST_P(Races, TheKeyboardLeavingWhileTheSettingsPageIsOpenLeavesItOnTheWindowsThread)
{
    const UINT kSettingsButton = 42, kSettingsPage = 79;
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return Shown(kSettingsPage); }, 5000));
    ASSERT_FALSE(Shown(kSettingsButton)) << "the frame's buttons stay while the settings show";
    {
        testutil::HangWatchdog watchdog("the keyboard leaving with the settings page open", 60000);
        ASSERT_NO_FATAL_FAILURE(Unplug());
        ASSERT_TRUE(harness->PumpUntil([&] { return !Shown(kSettingsPage); }, 5000))
            << "the settings page stayed after the rescan";
    }
    for (UINT id : {39u, 40u, 42u})
        EXPECT_TRUE(Shown(id)) << "frame button " << id << " missing after the settings page";
    EXPECT_EQ(harness->OffThreadPageSwitches(), 0);
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
}

// Counts the requests to leave the settings page that reach the window's
// message loop (posted by the worker's rescans) while it lives.
class CloseSettingsRequests
{
public:
    CloseSettingsRequests()
    {
        count_ = 0;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, GetCurrentThreadId());
    }
    ~CloseSettingsRequests() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wparam, LPARAM lparam)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(lparam);
        if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == KBM_CLOSE_SETTINGS)
            ++count_;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static std::atomic<int> count_;
    HHOOK hook_;
};
std::atomic<int> CloseSettingsRequests::count_{0};

// Rescans with the settings page closed ask nothing of the window's pages;
// one with the page open asks it to leave.
TEST_P(Races, OnlyARescanWhileTheSettingsPageShowsAsksToLeaveIt)
{
    const UINT kSettingsButton = 42, kSettingsPage = 79;
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    CloseSettingsRequests requests;
    ASSERT_TRUE(requests.Hooked());
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_NO_FATAL_FAILURE(PlugBack());
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    EXPECT_EQ(requests.Count(), 0) << "rescans with the settings page closed asked to leave it";
    // Open, then closed again with its Back button: the flag follows the page.
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return Shown(kSettingsPage); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::settings::kReturnButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return !Shown(kSettingsPage); }, 5000));
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_NO_FATAL_FAILURE(PlugBack());
    EXPECT_EQ(requests.Count(), 0) << "a rescan after the settings page closed asked to leave it";
    // Open while the keyboard goes: asked once, and the page is left.
    ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return Shown(kSettingsPage); }, 5000));
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_TRUE(harness->PumpUntil([&] { return !Shown(kSettingsPage); }, 5000));
    EXPECT_GE(requests.Count(), 1);
    EXPECT_EQ(harness->OffThreadPageSwitches(), 0);
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
}

TEST_P(Races, TheKeyboardLeavingTheCustomKeyPageSwitchesPagesOnTheWindowsThread)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(OpenTab(kRacesKeysTab));
    ASSERT_NO_FATAL_FAILURE(HoverAKey());
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(Dlg()).KeyTestActive());
    // An update is being downloaded: its dialog belongs to the window's thread.
    auto* update = new UpdateProcessDlg;
    Dlg().SetUpdateDialog(update);
    ASSERT_NO_FATAL_FAILURE(Unplug());
    ASSERT_TRUE(harness->PumpUntil([&] { return Dlg().MainTab()->GetSelectItem() == kHomeTab; }))
        << "the home page did not come";
    EXPECT_EQ(harness->OffThreadPageSwitches(), 0);
    EXPECT_FALSE(KeyboardDlgTestAccess::Page<::CustomKeysPage>(Dlg()).KeyTestActive());
    EXPECT_EQ(Dlg().UpdateDialog(), update) << "leaving the page freed the update dialog";
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
    Dlg().SetUpdateDialog(nullptr);
}

TEST_P(Races, APageTheWorkerAsksForWhileTheSettingsPageOpensStaysBehindIt)
{
    const UINT kSettingsButton = 42, kSettingsPage = 79;
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(OpenTab(kRacesKeysTab));
    ASSERT_NO_FATAL_FAILURE(OpenTab(kHomeTab));
    // The card is picked again and the pick's load is slow: the user presses
    // Settings meanwhile. The pick's load then shows the model's tabs, and
    // the worker asks for the home page (as it does when a keyboard comes on
    // line); the request reaches the window after the press.
    std::atomic<int> stage{0};
    HANDLE settingsOpen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(settingsOpen, nullptr);
    const DWORD uiThread = GetCurrentThreadId();
    CRITICAL_SECTION* state = Dlg().DeviceStateLock().GetSection();
    KeyboardDlg* dlg = &Dlg();
    harness->Bus().SetEnumerateHook([&, uiThread, state, dlg] {
        if (!InAPicksScan(uiThread, state)) return;
        int expected = 0;
        if (!stage.compare_exchange_strong(expected, 1)) return;
        WaitForSingleObject(settingsOpen, 10000);
        dlg->SelectMainTab(kHomeTab);
        stage = 2;
    });
    {
        testutil::HangWatchdog watchdog("the settings page pressed while the pick loads", 60000);
        ASSERT_NO_FATAL_FAILURE(ClickModelCard());
        ASSERT_TRUE(harness->PumpUntil([&] { return stage == 1; }, 20000))
            << "the pick's scan did not come";
        ASSERT_NO_FATAL_FAILURE(ClickControl(kSettingsButton));
        ASSERT_TRUE(harness->PumpUntil([&] { return Shown(kSettingsPage); }, 5000))
            << "the settings page did not open";
        SetEvent(settingsOpen);
        ASSERT_TRUE(harness->PumpUntil([&] { return stage == 2; }, 20000));
        Settle();
    }
    harness->Bus().SetEnumerateHook(nullptr);
    CloseHandle(settingsOpen);
    // The settings page alone: no page, no keyboard picture and no key-page
    // control drawn with it or taking the pointer under it.
    EXPECT_TRUE(Shown(kSettingsPage));
    for (UINT id : {68u, 58u, 69u, 31u, 70u, 88u, 89u, 56u, 57u, 60u, 61u})
        EXPECT_FALSE(Shown(id)) << "control " << id << " shown with the settings page";
    // Back from the settings the key page is there again, whole.
    ASSERT_NO_FATAL_FAILURE(ClickControl(ids::settings::kReturnButton));
    ASSERT_TRUE(harness->PumpUntil([&] { return !Shown(kSettingsPage); }, 5000));
    EXPECT_EQ(Dlg().MainTab()->GetSelectItem(), kRacesKeysTab);
    for (UINT id : {68u, 58u, 70u, 56u, 60u})
        EXPECT_TRUE(Shown(id)) << "control " << id << " missing after the settings page";
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
}

// The effect panel's clock, made slow on the worker alone: each of its steps
// of the screen mode then takes as long as a drawing with costly layers does
// under Wine.
// The panel's step on the thread that makes the stream's colours, made slow
// once armed: `started` is set as it begins, `ended` when it is over.
struct SlowWorkerSteps
{
    static std::atomic<DWORD> worker;
    static std::atomic<int> armed;
    static HANDLE started;
    static HANDLE ended;
    static const DWORD kStepMs = 3000;
    static DWORD Tick()
    {
        if (armed.load() && GetCurrentThreadId() == worker.load()) {
            armed = 0;
            SetEvent(started);
            Sleep(kStepMs);
            SetEvent(ended);
        }
        return GetTickCount();
    }
};
std::atomic<DWORD> SlowWorkerSteps::worker{0};
std::atomic<int> SlowWorkerSteps::armed{0};
HANDLE SlowWorkerSteps::started = nullptr;
HANDLE SlowWorkerSteps::ended = nullptr;

// Streaming an effect while another page is open, the colour maker steps the
// panel itself; a press that needs the device state (restoring a key's
// default) must not wait for the panel's drawing.
TEST_P(Races, APressWhileTheWorkerDrawsASlowEffectIsAnsweredAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(ClickModelCard());
    Settle();
    ASSERT_NO_FATAL_FAILURE(OpenTab(kEffectTab));
    WEXA::MControl* modes = Dlg().Ctl(ids::effect::kModeTab);
    ASSERT_TRUE(modes && modes->IsVisible());
    const RECT rect = modes->GetRect();
    ASSERT_NO_FATAL_FAILURE(
        ClickAt(POINT{(rect.left + rect.right) / 2, rect.top + 43 * 2 + 21}, modes));
    Settle();
    ASSERT_EQ(KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode(), 3) << "the screen mode";
    ASSERT_NO_FATAL_FAILURE(OpenTab(kRacesKeysTab));
    auto* picture = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    ASSERT_NE(picture, nullptr);
    std::vector<WEXA::KEY_INFO*> keys = picture->GetKeyItems();
    ASSERT_FALSE(keys.empty());
    ASSERT_NO_FATAL_FAILURE(ClickKey(int(keys.front()->nKeyCode)));
    Settle();
    ASSERT_TRUE(KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().Streaming())
        << "the effect streams on the keys page";

    // The colour maker starts with the stream's first step.
    ASSERT_TRUE(harness->PumpUntil([&] {
        return KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().MakerThreadId() != 0;
    })) << "no colour maker";
    SlowWorkerSteps::worker =
        KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Stream().MakerThreadId();
    SlowWorkerSteps::started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SlowWorkerSteps::ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WEXA::NimbrelEffectSources sources = {};
    sources.tickCount = &SlowWorkerSteps::Tick;
    WEXA::NimbrelEffect::SetSources(&sources);
    SlowWorkerSteps::armed = 1;
    DWORD pressMs = 0;
    {
        testutil::HangWatchdog watchdog("a press while the worker draws a slow effect", 60000);
        // The press comes just after a slow step began.
        const bool began = harness->PumpUntil(
            [] { return WaitForSingleObject(SlowWorkerSteps::started, 0) == WAIT_OBJECT_0; }, 5000);
        const DWORD before = GetTickCount();
        if (began) ClickControl(ids::main::kRestoreKeyButton);
        pressMs = GetTickCount() - before;
        SlowWorkerSteps::armed = 0;
        ASSERT_TRUE(began) << "the worker did not step the panel";
    }
    // The slow step ends. The tick source stays the test's, since the maker
    // may be reading it; disarmed, it gives the system's tick.
    ASSERT_TRUE(harness->PumpUntil(
        [] { return WaitForSingleObject(SlowWorkerSteps::ended, 0) == WAIT_OBJECT_0; },
        SlowWorkerSteps::kStepMs + 20000))
        << "the slow step never ended";
    CloseHandle(SlowWorkerSteps::started);
    CloseHandle(SlowWorkerSteps::ended);
    SlowWorkerSteps::started = SlowWorkerSteps::ended = nullptr;
    std::printf("[ figure ] a press during a %lu ms effect step answered in %lu ms\n",
                SlowWorkerSteps::kStepMs, pressMs);
    RecordProperty("press_ms", int(pressMs));
    EXPECT_LT(pressMs, 2000u) << "the press waited for the worker's drawing";
    EXPECT_GT(Dlg().Host().SelectedKey(), 0) << "the press restored the chosen key";
    EXPECT_TRUE(Answers());
    EXPECT_EQ(harness->LockedSends(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(K87, Races, ::testing::Values(sim::Model("Kestrova-K87")),
                         [](const ::testing::TestParamInfo<sim::SimModel>&) {
                             return std::string("K87");
                         });

}  // namespace
}  // namespace scenario
