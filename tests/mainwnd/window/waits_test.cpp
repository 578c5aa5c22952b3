// The window never waits for the keyboard: with a keyboard whose reports are
// slow (a weak wireless link) or that never answers, the owner's picks, page
// changes and presses (restoring default keys, deleting a macro, a factory
// reset among them) are answered at once, and what each click shows appears
// at once, while the worker goes on talking to the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "CDeviceList.h"
#include "KeyboardDlgTestAccess.h"
#include "EveryTick.h"
#include "MTabCtrl.h"
#include "MacroList.h"
#include "MainWindowHarness.h"
#include "PluggedKeyboard.h"
#include "SimKeyboardModels.h"
#include "dialogs/CUIMessageBox.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/DevicePageIds.h"
#include "pages/ids/MacroIds.h"

namespace {

using testutil::MainWindowHarness;
using windowtest::Keyboard;

// A handler the window's thread is still in after this long is a wait: on a
// machine as loaded as the tests' (a handler may take a few hundred
// milliseconds of work there), a press that waits for the keyboard waits far
// longer (the old pick: 1.2 s with a silent keyboard, 6 s at 100 ms a report).
const DWORD kAnswerMs = 1000;

double NowMs()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Asks the window's thread, from a thread of its own, for an answer
// (WM_NULL) again and again. A question not answered within kAnswerMs notes
// what the thread was doing then: a handler (a press, a page change, a
// message of the worker) or the drawing of the window, whose cost is the
// machine's and not the keyboard's.
class AnswerWatch
{
public:
    explicit AnswerWatch(MainWindowHarness& h) : h_(h), window_(h.Window())
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                const double asked = NowMs();
                const size_t slowBefore = h_.SlowDispatches().size();
                DWORD_PTR result = 0;
                if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result)) {
                    const std::string doing = h_.Dispatching();
                    // Between messages when the time ran out, or in one that
                    // began late in the wait (the answer came a hair too late,
                    // just as the next message began): what the thread did
                    // meanwhile is the long messages it finished since the
                    // question (a drawing that ended just before is the machine's).
                    const bool doingLong = !doing.empty() && h_.DispatchingForMs() >= kAnswerMs / 2;
                    std::vector<std::string> finished;
                    if (!doingLong) {
                        const std::vector<std::string> slow = h_.SlowDispatches();
                        if (slow.size() > slowBefore)
                            finished.assign(slow.begin() + slowBefore, slow.end());
                    }
                    const bool onlyDrawing =
                        !finished.empty() &&
                        std::all_of(finished.begin(), finished.end(), [](const std::string& m) {
                            return m.rfind("message 0x000F ", 0) == 0;
                        });
                    std::lock_guard<std::mutex> hold(lock_);
                    if (doing.rfind("message 0x000F ", 0) == 0)
                        drawing_.push_back(doing);
                    else if (onlyDrawing)
                        drawing_.insert(drawing_.end(), finished.begin(), finished.end());
                    else if (!doing.empty() && finished.empty())
                        handling_.push_back(doing);
                    else
                        for (const std::string& m :
                             finished.empty() ? std::vector<std::string>{""} : finished)
                            handling_.push_back(
                                (doing.empty() ? std::string("between messages") : doing) +
                                (m.empty() ? std::string() : ", after " + m));
                }
                const double took = NowMs() - asked;
                double worst = worst_.load();
                while (took > worst && !worst_.compare_exchange_weak(worst, took)) {}
                Sleep(5);
            }
            finished_ = true;
        });
    }
    ~AnswerWatch() { Stop(); }
    // The window's messages run until the last question is answered.
    void Stop()
    {
        stop_ = true;
        h_.PumpUntil([this] { return finished_.load(); }, 30000);
        if (thread_.joinable()) thread_.join();
    }
    // What kept the thread from answering in time, besides drawing.
    std::vector<std::string> Handling() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return handling_;
    }
    std::vector<std::string> Drawing() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return drawing_;
    }
    // The longest the thread took to answer a question.
    double WorstMs() const { return worst_.load(); }

private:
    MainWindowHarness& h_;
    HWND window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> worst_{0};
    mutable std::mutex lock_;
    std::vector<std::string> handling_, drawing_;
};

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool HomeShown(MainWindowHarness& h)
{
    WEXA::MControl* home = h.Dlg().Ctl(ids::main::kBackgroundGif);
    return home && home->IsVisible();
}

bool PagesShown(MainWindowHarness& h)
{
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    return tab && tab->IsVisible() && !HomeShown(h);
}

// The card of the device type on the home page, in client coordinates.
bool CardAt(MainWindowHarness& h, int deviceType, POINT& at)
{
    auto* cards = h.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    if (!cards || !cards->IsVisible()) return false;
    WEXA::DEVICEITEM_INFO card;
    for (int i = 0; i < cards->GetItemCount(); ++i) {
        if (!cards->GetDevice(i, card) || card.nDeviceId != deviceType) continue;
        RECT r = card.rcItem;
        OffsetRect(&r, cards->GetRect().left, cards->GetRect().top);
        at = Centre(r);
        return true;
    }
    return false;
}

// The main tab's item of the page id, in client coordinates.
bool TabAt(MainWindowHarness& h, int pageId, POINT& at)
{
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    if (!tab) return false;
    for (int i = 0; i < tab->GetItemCount(); ++i) {
        if (tab->GetItemID(i) != pageId || !tab->GetItemVisible(i)) continue;
        at = Centre(tab->GetItemInfo(i)->rect);
        return true;
    }
    return false;
}

struct SlowKeyboard
{
    const char* name;
    int paceMs;    // every report takes this long
    bool answers;  // false: nothing ever comes back
};

// The window started with its keyboards, on the home page (taken there when
// it opens on a model's pages), with the worker's start-up done.
::testing::AssertionResult StartAtHome(MainWindowHarness& h)
{
    if (!h.Start()) return ::testing::AssertionFailure() << "the window did not start";
    if (!h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}))
        return ::testing::AssertionFailure() << "the worker did not start";
    if (!h.Settle()) return ::testing::AssertionFailure() << "the worker did not settle";
    POINT at;
    if (!HomeShown(h)) {
        if (!TabAt(h, 0, at)) return ::testing::AssertionFailure() << "no home tab";
        h.ClickAt(at);
        if (!h.PumpUntil([&] { return HomeShown(h); }))
            return ::testing::AssertionFailure() << "the home page did not show";
        if (!h.Settle()) return ::testing::AssertionFailure() << "the worker did not settle";
    }
    return ::testing::AssertionSuccess();
}

// Presses and how long each took to show what it did, from the moment the
// window's thread took the button's release (the click before it, the
// pointer's rest and the button held 30 ms, is the test's own time).
class Presses
{
public:
    explicit Presses(MainWindowHarness& h) : h_(h) {}
    void Press(const std::string& what, POINT point, const std::function<bool()>& shown)
    {
        const double clicked = NowMs();
        h_.ClickAt(point);
        const double released = h_.PointerTakenAtMs();
        const bool came = h_.PumpUntil(shown, 5000);
        const double now = NowMs();
        steps_.push_back({what, came ? now - released : -1, came ? now - clicked : -1});
    }
    // Every press showed what it did; the figures are printed.
    void Check()
    {
        for (const Step& step : steps_) {
            SCOPED_TRACE(step.what);
            EXPECT_GE(step.afterReleaseMs, 0) << "the press showed nothing";
            std::printf(
                "[ figure ] %s: shown %.0f ms after the release (%.0f ms after the "
                "click began)\n",
                step.what.c_str(), step.afterReleaseMs, step.afterClickMs);
        }
        steps_.clear();
    }

private:
    struct Step
    {
        std::string what;
        double afterReleaseMs;
        double afterClickMs;
    };
    MainWindowHarness& h_;
    std::vector<Step> steps_;
};

// What kept the window's thread from answering: a handler fails the test,
// drawing is printed; the longest answer is printed.
void CheckAnswers(const AnswerWatch& watch)
{
    std::printf("[ figure ] longest answer %.0f ms\n", watch.WorstMs());
    std::string what;
    for (const std::string& doing : watch.Handling()) what += "\n  " + doing;
    EXPECT_TRUE(watch.Handling().empty())
        << "the window did not answer within " << kAnswerMs << " ms while handling:" << what;
    // Drawing a page takes its time on a loaded machine whatever the
    // keyboard does; it is shown, not held against the keyboard.
    for (const std::string& doing : watch.Drawing()) std::printf("  drawing: %s\n", doing.c_str());
}

class WindowWaits : public ::testing::TestWithParam<SlowKeyboard>
{};

TEST_P(WindowWaits, PicksPageChangesAndPressesAreAnsweredAtOnce)
{
    const SlowKeyboard& slow = GetParam();
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    const int type = sim::Model("Kestrova-K87").deviceType;
    ASSERT_TRUE(StartAtHome(h));
    POINT at;

    // From now on every report takes 100 ms, or is never answered (each
    // command then waits out its time).
    h.Bus().SetRealTime(true);
    h.Bus().SetReportPace(slow.paceMs);
    if (!slow.answers) h.Bus().Change([&] { k87.device.SetAnswering(false); });
    AnswerWatch watch(h);
    Presses presses(h);
    ASSERT_TRUE(CardAt(h, type, at));
    presses.Press("the card", at, [&] { return PagesShown(h); });
    h.Pump(300);  // the worker reads the keyboard
    ASSERT_TRUE(TabAt(h, 0, at));
    presses.Press("home", at, [&] { return HomeShown(h); });
    ASSERT_TRUE(CardAt(h, type, at));
    presses.Press("the card again", at, [&] { return PagesShown(h); });
    h.Pump(300);
    ASSERT_TRUE(TabAt(h, 4, at));
    // The pages show already (the card's): only the custom-key page itself
    // tells the press was answered.
    presses.Press("the custom-key page", at, [&] { return h.Dlg().Host().CurrentPage() == 4; });
    ASSERT_TRUE(TabAt(h, 0, at));
    presses.Press("home again", at, [&] { return HomeShown(h); });
    watch.Stop();
    presses.Check();
    CheckAnswers(watch);

    // The keyboard answers again: the worker ends what it was doing.
    h.Bus().Change([&] { k87.device.SetAnswering(true); });
    h.Bus().SetReportPace(0);
    h.Bus().SetRealTime(false);
    EXPECT_TRUE(h.Settle(300, 60000));
}

// The middle of a control, in client coordinates (false when it is not shown).
bool ControlAt(MainWindowHarness& h, UINT id, POINT& at)
{
    WEXA::MControl* control = h.Dlg().Ctl(id);
    if (!control || !control->IsVisible() || !control->IsParentVisible()) return false;
    at = Centre(control->GetRect());
    return true;
}

// Answers the window's question (restore the layer? reset?) with its first
// button whenever one shows, in whatever loop runs.
struct YesToQuestions
{
    testutil::EveryTick tick{[] {
        HWND window = FindWindowW(L"PavexWindow", kMessageBoxWindowName);
        if (!window || !IsWindowVisible(window)) return false;
        auto* box = dynamic_cast<CUIMessageBox*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        if (box) box->DoOK();
        return false;
    }};
};

// Calls a step on this thread the moment a window of the class and title
// first shows (its show or position change handled), however briefly it
// stays: a wait whose task is done at once closes again before a timer ticks.
// One at a time.
class WhenShown
{
public:
    WhenShown(const wchar_t* className, const wchar_t* title, std::function<void()> step)
        : className_(className),
          title_(title),
          step_(std::move(step))
    {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &WhenShown::OnMessage, nullptr,
                                  GetCurrentThreadId());
    }
    ~WhenShown()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool Hooked() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        WhenShown* self = current_;
        if (code == HC_ACTION && self && !self->done_ &&
            (message->message == WM_SHOWWINDOW || message->message == WM_WINDOWPOSCHANGED) &&
            IsWindowVisible(message->hwnd)) {
            wchar_t name[64] = {}, title[64] = {};
            GetClassNameW(message->hwnd, name, 64);
            GetWindowTextW(message->hwnd, title, 64);
            if (self->className_ == name && self->title_ == title) {
                self->done_ = true;
                self->step_();
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static WhenShown* current_;
    std::wstring className_, title_;
    std::function<void()> step_;
    HHOOK hook_ = nullptr;
    bool done_ = false;
};

WhenShown* WhenShown::current_ = nullptr;

KeyMacroData KeyRow(MainWindowHarness& h, int key)
{
    KeyMacroData row;
    DeviceDataDB::Instance()->GetKeyMacro(h.Dlg().Host().CurrentProfile(), 0, key, row);
    return row;
}

// A model's card pressed on the home page; true once its pages show and the
// worker has read the keyboard.
::testing::AssertionResult OpenModel(MainWindowHarness& h, int deviceType)
{
    POINT at;
    if (!CardAt(h, deviceType, at)) return ::testing::AssertionFailure() << "no card";
    h.ClickAt(at);
    if (!h.PumpUntil([&] { return PagesShown(h); }))
        return ::testing::AssertionFailure() << "the pages did not show";
    if (!h.Settle(300, 60000)) return ::testing::AssertionFailure() << "the worker did not settle";
    if (KeyboardDlgTestAccess::Link(h.Dlg()).type != deviceType)
        return ::testing::AssertionFailure() << "another model was picked";
    return ::testing::AssertionSuccess();
}

// The presses that store rows or replace the database: restoring a key's or
// the layer's defaults, deleting a macro a key plays, and the factory reset of
// another model. Each is made while the worker is in a slow task (a profile
// written to the keyboard report by report) and holds the device state; none
// waits for it, and each shows what it did at once (the reset its wait, before
// the worker's task is done). The keyboard answers at once or slowly, or falls
// silent at the write's first report (each command then waits out its time);
// a silent one answers again once the press has shown what it did, as one
// silent from the start would be given up before the presses.
class WindowWaitsWhileWriting : public WindowWaits
{};

TEST_P(WindowWaitsWhileWriting, RestoresDeletesAndResetsDoNotWaitForTheWorker)
{
    const SlowKeyboard& slow = GetParam();
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    Keyboard k104("Kestrova-K104");
    const int k87Type = sim::Model("Kestrova-K87").deviceType;
    const int k104Type = sim::Model("Kestrova-K104").deviceType;
    ASSERT_TRUE(StartAtHome(h));
    ASSERT_TRUE(OpenModel(h, k87Type));
    POINT at;

    // A, B and C of Fn layer 0 do what they do not by default; C plays a macro.
    const int kA = 4, kB = 5, kC = 6, kChanged = 0x1D;
    DeviceDataDB& db = *DeviceDataDB::Instance();
    const int macro = db.AddMacro(L"Played by C");
    ASSERT_GT(macro, 0);
    std::vector<MacroRecordData> events(2);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].type = i ? 3 : 2;  // A down, then up
        events[i].value = 'A';
        events[i].delay_time = 10;
        events[i].desc = L"A";
    }
    ASSERT_TRUE(db.ReplaceMacroRecords(macro, events));
    for (int key : {kA, kB, kC}) {
        KeyMacroData row = KeyRow(h, key);
        row.profile = h.Dlg().Host().CurrentProfile();
        row.fn_layer = 0;
        row.key_code = key;
        row.macro_type = key == kC ? 3 : 2;
        row.macro_value = key == kC ? macro : kChanged;
        row.macro_desc = L"changed";
        ASSERT_GT(db.ReplaceKeyMacro(row), 0);
    }
    KeyboardDlgTestAccess::Page<::MacrosPage>(h.Dlg()).ReloadList(macro);
    ASSERT_TRUE(TabAt(h, 4, at));
    h.ClickAt(at);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 4; }));
    ASSERT_TRUE(h.Settle());

    // A silent keyboard falls silent at the first report written to it once
    // silenceIndex names it (the bus's lock is held while the hook runs).
    std::atomic<int> silenceIndex{-1};
    if (!slow.answers) {
        // The profile write the keyboard never confirmed is told; said yes to.
        h.RecordMessageBoxes();
        h.Bus().SetWriteHook([&](const sim::Request& request) {
            int index = request.interfaceIndex;
            if (!silenceIndex.compare_exchange_strong(index, -1)) return;
            (index == k87.index ? k87.device : k104.device).SetAnswering(false);
        });
    }
    auto answering = [&] {
        silenceIndex = -1;
        h.Bus().Change([&] {
            k87.device.SetAnswering(true);
            k104.device.SetAnswering(true);
        });
    };
    auto slowDown = [&] {
        h.Bus().SetRealTime(true);
        h.Bus().SetReportPace(slow.paceMs);
    };
    auto speedUp = [&] {
        answering();
        h.Bus().SetReportPace(0);
        h.Bus().SetRealTime(false);
    };
    // However the test ends, the keyboards answer at once again before the
    // window goes.
    struct Finally
    {
        std::function<void()> run;
        ~Finally() { run(); }
    } answerAgain{[&] {
        h.Bus().SetWriteHook(nullptr);
        speedUp();
    }};
    // The worker takes a profile to the keyboard and is in its exchange,
    // holding the device state. A keyboard that answers at once may take the
    // whole profile before this thread looks: there, the write begun is
    // enough.
    CRITICAL_SECTION* state = h.Dlg().DeviceStateLock().GetSection();
    const DWORD worker = h.Dlg().GetThreadId();
    // The slow task: a profile written to the keyboard, or (where a key
    // stays picked meanwhile: a profile's write leaves none) all its keys.
    auto busy = [&](const Keyboard& k, Task task = Task{TASK_APPLY_PROFILE, {}}) {
        const size_t before = testutil::SimulatedHid().WritesTo(k.index).size();
        if (!slow.answers) silenceIndex = k.index;
        h.Dlg().AppendTask(task);
        const bool inExchange = h.PumpUntil(
            [&] {
                return testutil::SimulatedHid().WritesTo(k.index).size() > before &&
                       ((slow.paceMs == 0 && slow.answers) ||
                        DWORD(ULONG_PTR(state->OwningThread)) == worker);
            },
            20000);
        return inExchange;
    };
    // A silent keyboard answers again once the press has shown what it did,
    // and the worker ends its write before the next one.
    auto pressed = [&] {
        if (slow.answers) return true;
        answering();
        return h.Settle(300, 60000);
    };
    Presses presses(h);

    slowDown();
    AnswerWatch watch(h);
    // A key chosen on the picture, its default restored.
    ASSERT_TRUE(h.KeyPoint(kA, at));
    h.ClickAt(at);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().SelectedKey() == kA; }));
    ASSERT_TRUE(busy(k87, Task{TASK_WRITE_KEY_FUNCTIONS, KeyWriteData{KeyTarget::All()}}));
    ASSERT_TRUE(ControlAt(h, ids::main::kRestoreKeyButton, at));
    presses.Press("restore a key", at, [&] { return KeyRow(h, kA).macro_value != kChanged; });
    ASSERT_TRUE(pressed());

    // The macro C plays, deleted on the macro page: C gets its default.
    ASSERT_TRUE(TabAt(h, 5, at));
    h.ClickAt(at);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 5; }));
    auto* macros = h.Dlg().CtlAs<WEXA::MacroList>(ids::macro::kMacroList);
    ASSERT_NE(macros, nullptr);
    int row = -1;
    for (int i = 0; i < macros->GetItemCount(); ++i)
        if (macros->GetItemData(i) == macro) row = i;
    ASSERT_GE(row, 0);
    macros->SetCurSel(row);
    h.SendControlEvent(ids::macro::kMacroList, 2);
    ASSERT_TRUE(busy(k87));
    ASSERT_TRUE(ControlAt(h, ids::macro::kDeleteButton, at));
    presses.Press("delete a macro a key plays", at, [&] { return KeyRow(h, kC).macro_type != 3; });
    ASSERT_TRUE(pressed());

    // The whole layer restored, after the question.
    {
        YesToQuestions yes;
        ASSERT_TRUE(TabAt(h, 4, at));
        h.ClickAt(at);
        ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 4; }));
        ASSERT_TRUE(busy(k87));
        ASSERT_TRUE(ControlAt(h, ids::main::kRestoreLayerButton, at));
        presses.Press("restore the layer", at,
                      [&] { return KeyRow(h, kB).macro_value != kChanged; });
        ASSERT_TRUE(pressed());
    }
    watch.Stop();
    presses.Check();
    CheckAnswers(watch);
    EXPECT_EQ(h.LockedSends(), std::vector<std::string>());

    // Another model picked, then its factory reset: the wait shows at once,
    // and the keyboard answers again once it has shown. The wait is seen the
    // moment it shows: with a keyboard that answers at once the worker may end
    // the reset before a timer's tick would look.
    speedUp();
    ASSERT_TRUE(TabAt(h, 0, at));
    h.ClickAt(at);
    ASSERT_TRUE(h.PumpUntil([&] { return HomeShown(h); }));
    ASSERT_TRUE(h.Settle(300, 60000));
    ASSERT_TRUE(OpenModel(h, k104Type));
    ASSERT_TRUE(TabAt(h, 8, at));
    h.ClickAt(at);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().Host().CurrentPage() == 8; }));
    ASSERT_TRUE(h.Settle());
    const int k104Macro = db.AddMacro(L"Gone with the reset");
    ASSERT_GT(k104Macro, 0);
    slowDown();
    AnswerWatch resetWatch(h);
    {
        YesToQuestions yes;
        double waitShownAt = -1;
        auto applies = [&] {
            size_t n = 0;
            for (const auto& task : h.Tasks()) n += task.code == TASK_APPLY_PROFILE ? 1 : 0;
            return n;
        };
        const size_t appliesBefore = applies();
        bool writingStill = false;
        WhenShown waitShown(L"PavexWindow", L"WaitDlg", [&] {
            waitShownAt = NowMs();
            writingStill = applies() == appliesBefore;
            speedUp();
        });
        ASSERT_TRUE(waitShown.Hooked());
        ASSERT_TRUE(busy(k104));
        ASSERT_TRUE(ControlAt(h, ids::device::kResetButton, at));
        const double clicked = NowMs();
        h.ClickAt(at);
        const double released = h.PointerTakenAtMs();
        ASSERT_TRUE(h.PumpUntil([&] { return waitShownAt >= 0; }, 5000));
        std::printf(
            "[ figure ] factory reset of another model: its wait shown %.0f ms after the "
            "release (%.0f ms after the click began)\n",
            waitShownAt - released, waitShownAt - clicked);
        // The reset's own work on the window's thread (the theme put back)
        // takes its time on a loaded machine; what must not come before the
        // wait is the end of the worker's slow task.
        if (slow.paceMs > 0) {
            EXPECT_TRUE(writingStill) << "the wait showed only once the worker's task was done";
        }
        ASSERT_TRUE(h.PumpUntil([&] { return h.Dlg().IsWindowEnabled() != 0; }, 60000));
    }
    resetWatch.Stop();
    speedUp();
    EXPECT_TRUE(h.Settle(300, 60000));
    // The reset renewed the model's own database (the macro went with it).
    MacroData gone;
    EXPECT_FALSE(db.GetMacro(k104Macro, gone));
    EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).type, k104Type);
    EXPECT_EQ(KeyboardDlgTestAccess::Board(h.Dlg()).modelName, L"Kestrova-K104");

    std::printf("[ figure ] longest answer during the reset %.0f ms\n", resetWatch.WorstMs());
    for (const std::string& doing : resetWatch.Handling())
        std::printf("  reset handling: %s\n", doing.c_str());
    EXPECT_EQ(h.LockedSends(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Keyboards, WindowWaits,
                         ::testing::Values(SlowKeyboard{"ReportsAtOnce", 0, true},
                                           SlowKeyboard{"ReportsAt100ms", 100, true},
                                           SlowKeyboard{"NeverAnswers", 0, false}),
                         [](const ::testing::TestParamInfo<SlowKeyboard>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Keyboards, WindowWaitsWhileWriting,
                         ::testing::Values(SlowKeyboard{"ReportsAtOnce", 0, true},
                                           SlowKeyboard{"ReportsAt100ms", 100, true},
                                           SlowKeyboard{"NeverAnswers", 0, false}),
                         [](const ::testing::TestParamInfo<SlowKeyboard>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
