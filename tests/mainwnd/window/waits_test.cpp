// The window never waits for the keyboard: with a keyboard whose reports are
// slow (a weak wireless link) or that never answers, the owner's picks, page
// changes and presses are answered at once, and what each click shows appears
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
#include "MTabCtrl.h"
#include "MainWindowHarness.h"
#include "PluggedKeyboard.h"
#include "SimKeyboardModels.h"
#include "mainwnd/ids/MainWindowIds.h"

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
                DWORD_PTR result = 0;
                if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result)) {
                    const std::string doing = h_.Dispatching();
                    std::lock_guard<std::mutex> hold(lock_);
                    if (doing.rfind("message 0x000F ", 0) == 0)
                        drawing_.push_back(doing);
                    else
                        handling_.push_back(doing.empty() ? "between messages" : doing);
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

class WindowWaits : public ::testing::TestWithParam<SlowKeyboard>
{};

TEST_P(WindowWaits, PicksPageChangesAndPressesAreAnsweredAtOnce)
{
    const SlowKeyboard& slow = GetParam();
    MainWindowHarness h;
    Keyboard k87("Kestrova-K87");
    const int type = sim::Model("Kestrova-K87").deviceType;
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(h.Settle());
    // The window starts on the home page, or is taken there.
    POINT at;
    if (!HomeShown(h)) {
        ASSERT_TRUE(TabAt(h, 0, at));
        h.ClickAt(at);
        ASSERT_TRUE(h.PumpUntil([&] { return HomeShown(h); }));
        ASSERT_TRUE(h.Settle());
    }

    // From now on every report takes 100 ms, or is never answered (each
    // command then waits out its time).
    h.Bus().SetRealTime(true);
    h.Bus().SetReportPace(slow.paceMs);
    if (!slow.answers) h.Bus().Change([&] { k87.device.SetAnswering(false); });
    AnswerWatch watch(h);
    struct Step
    {
        std::string what;
        double shownAfterMs;
    };
    std::vector<Step> steps;
    auto press = [&](const std::string& what, POINT point, const std::function<bool()>& shown) {
        h.ClickAt(point);
        const double pressed = NowMs();
        const bool came = h.PumpUntil(shown, 5000);
        steps.push_back({what, came ? NowMs() - pressed : -1});
    };

    ASSERT_TRUE(CardAt(h, type, at));
    press("the card", at, [&] { return PagesShown(h); });
    h.Pump(300);  // the worker reads the keyboard
    ASSERT_TRUE(TabAt(h, 0, at));
    press("home", at, [&] { return HomeShown(h); });
    ASSERT_TRUE(CardAt(h, type, at));
    press("the card again", at, [&] { return PagesShown(h); });
    h.Pump(300);
    ASSERT_TRUE(TabAt(h, 4, at));
    press("the custom-key page", at,
          [&] { return KeyboardDlgTestAccess::CurrentPage(h.Dlg()) == 4 || PagesShown(h); });
    ASSERT_TRUE(TabAt(h, 0, at));
    press("home again", at, [&] { return HomeShown(h); });
    watch.Stop();

    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_GE(step.shownAfterMs, 0) << "the click showed nothing";
    }
    std::string what;
    for (const std::string& doing : watch.Handling()) what += "\n  " + doing;
    EXPECT_TRUE(watch.Handling().empty())
        << "the window did not answer within " << kAnswerMs << " ms while handling:" << what;
    // Drawing a page takes its time on a loaded machine whatever the
    // keyboard does; it is shown, not held against the keyboard.
    for (const std::string& doing : watch.Drawing()) std::printf("  drawing: %s\n", doing.c_str());

    // The keyboard answers again: the worker ends what it was doing.
    h.Bus().Change([&] { k87.device.SetAnswering(true); });
    h.Bus().SetReportPace(0);
    h.Bus().SetRealTime(false);
    EXPECT_TRUE(h.Settle(300, 60000));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, WindowWaits,
                         ::testing::Values(SlowKeyboard{"ReportsAtOnce", 0, true},
                                           SlowKeyboard{"ReportsAt100ms", 100, true},
                                           SlowKeyboard{"NeverAnswers", 0, false}),
                         [](const ::testing::TestParamInfo<SlowKeyboard>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
