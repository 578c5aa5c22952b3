// Monkey: the seeded input thread, the keyboard's comings and goings and
// faults, and the watchdog.
#include "Monkey.h"

#include "KeyboardContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "CDeviceList.h"
#include "KeyboardRules.h"
#include "MControl.h"
#include "RealInput.h"
#include "StacksTaker.h"
#include "MTabCtrl.h"
#include "mainwnd/TaskQueue.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace testutil {

namespace {

// The window's close button ends the process (the worker stops with it): the
// monkey leaves it alone.
const UINT kCloseButton = 39;
const UINT kMainTab = 68;
const UINT kHighestControlId = 800;
const size_t kInputsKept = 50;

void MoveTo(POINT screen)
{
    SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
}

std::string KeyName(WORD vk)
{
    switch (vk) {
        case VK_ESCAPE: return "Esc";
        case VK_RETURN: return "Return";
        case VK_TAB: return "Tab";
        case VK_BACK: return "Backspace";
        case VK_DELETE: return "Delete";
        case VK_SPACE: return "Space";
        case VK_LEFT: return "Left";
        case VK_RIGHT: return "Right";
        case VK_UP: return "Up";
        case VK_DOWN: return "Down";
        default: return std::string(1, char(vk));
    }
}

std::string Point(POINT at)
{
    return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

std::string ClassOf(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct ThreadWindows
{
    HWND main;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<ThreadWindows*>(context);
    if (window != windows->main && IsWindowVisible(window)) windows->found.push_back(window);
    return TRUE;
}

// WM_NULL to the window, answered within timeoutMs. The question is asked
// from a thread of its own, kept for the next question: a system call that
// does not come back within its own time-out (seen once under Wine) must not
// take the watchdog with it. A stuck asker is left behind for a new one.
enum class Answer { kAnswered, kNotAnswered, kQuestionStuck };
class WindowAsker
{
public:
    WindowAsker() = default;
    WindowAsker(const WindowAsker&) = delete;
    WindowAsker& operator=(const WindowAsker&) = delete;
    ~WindowAsker()
    {
        if (!state_) return;
        state_->quit = true;
        SetEvent(state_->ask);
        thread_.join();
    }
    Answer Ask(HWND window, DWORD timeoutMs)
    {
        if (!state_) Start();
        state_->window = window;
        state_->timeoutMs = timeoutMs;
        SetEvent(state_->ask);
        if (WaitForSingleObject(state_->done, timeoutMs + 10000) != WAIT_OBJECT_0) {
            thread_.detach();
            state_.reset();
            return Answer::kQuestionStuck;
        }
        return state_->answered ? Answer::kAnswered : Answer::kNotAnswered;
    }

private:
    struct State
    {
        HANDLE ask = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        std::atomic<bool> answered{false}, quit{false};
        std::atomic<HWND> window{nullptr};
        std::atomic<DWORD> timeoutMs{0};
        ~State()
        {
            CloseHandle(ask);
            CloseHandle(done);
        }
    };
    void Start()
    {
        state_ = std::make_shared<State>();
        std::shared_ptr<State> state = state_;
        thread_ = std::thread([state] {
            for (;;) {
                WaitForSingleObject(state->ask, INFINITE);
                if (state->quit) return;
                DWORD_PTR result = 0;
                state->answered = SendMessageTimeoutW(state->window, WM_NULL, 0, 0, SMTO_NORMAL,
                                                      state->timeoutMs, &result) != 0;
                SetEvent(state->done);
            }
        });
    }
    std::shared_ptr<State> state_;
    std::thread thread_;
};

BOOL CALLBACK CollectAnyWindow(HWND window, LPARAM context)
{
    reinterpret_cast<ThreadWindows*>(context)->found.push_back(window);
    return TRUE;
}

}  // namespace

Monkey::Monkey(MainWindowHarness& h, sim::SimKeyboard& keyboard, int port,
               sim::SimReceiver* receiver, int receiverPort, MonkeyOptions options)
    : Monkey(h, {MonkeyKeyboard{&keyboard, port, receiver, receiverPort}}, options)
{}

Monkey::Monkey(MainWindowHarness& h, std::vector<MonkeyKeyboard> keyboards, MonkeyOptions options)
    : h_(h),
      options_(options),
      random_(options.seed)
{
    for (const MonkeyKeyboard& keyboard : keyboards) {
        boards_.push_back(std::make_unique<Board>());
        boards_.back()->on = keyboard;
        if (keyboard.port < 0) boards_.back()->cablePlugged = false;
        if (!keyboard.receiver) boards_.back()->receiverPlugged = false;
    }
    // Boxes are answered as a user might, differently from box to box but the
    // same for the same seed: yes or no to a question, OK or cancel.
    auto count = std::make_shared<std::atomic<unsigned>>(0);
    const unsigned seed = options.seed;
    h_.RecordMessageBoxes([count, seed](const MainWindowHarness::MessageBoxRecord& box) {
        const unsigned n = (count->fetch_add(1) + 1) * 2654435761u ^ seed;
        const bool first = (n >> 7) % 3 != 0;
        switch (box.mode & 0xF) {
            case MB_YESNO:
            case MB_YESNOCANCEL: return first ? IDYES : IDNO;
            case MB_OKCANCEL: return first ? IDOK : IDCANCEL;
            default: return IDOK;
        }
    });
    // Links and the update check reach nothing outside the test.
    KeyboardDlg& dlg = h_.Dlg();
    KeyboardDlgTestAccess::Config(dlg).websiteUrl.clear();
    KeyboardDlgTestAccess::Config(dlg).feedbackUrl.clear();
    KeyboardDlgTestAccess::Config(dlg).faqsUrl.clear();
    KeyboardDlgTestAccess::Config(dlg).storeUrl.clear();
    KeyboardDlgTestAccess::Config(dlg).upgradeUrl = L"http://127.0.0.1:9/kestrova/";
    dlg.Hooks().SetFileChooser([](void*, HWND, bool, std::wstring&) { return false; }, nullptr);
    dlg.Hooks().SetOpenFile([](void*, const wchar_t*) { return INT_PTR(42); }, nullptr);
}

Monkey::~Monkey() = default;

std::string Monkey::Header() const
{
    return "monkey: model " + options_.model + ", seed " + std::to_string(options_.seed);
}

int Monkey::Random(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(random_);
}

void Monkey::Note(const std::string& what)
{
    std::lock_guard<std::mutex> hold(lock_);
    last_.push_back("#" + std::to_string(++serial_) + " " + what);
    while (last_.size() > kInputsKept) last_.pop_front();
    ++figures_.inputs;
}

std::vector<std::string> Monkey::LastInputs() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return std::vector<std::string>(last_.begin(), last_.end());
}

void Monkey::Fail(const std::string& why, DWORD stalledSince)
{
    failing_ = true;
    // Read first: what the window's thread is handling now.
    const std::string dispatching = h_.Dispatching();
    std::fprintf(stderr, "\n*** %s: %s\n", Header().c_str(), why.c_str());
    const std::string inProgress = h_.InProgress();
    std::fprintf(stderr, "the window's thread is %s\n",
                 dispatching.empty() ? "between messages" : ("handling " + dispatching).c_str());
    std::fprintf(stderr, "the main window's handlers in progress: %s\n",
                 inProgress.empty() ? "none" : inProgress.c_str());
    std::fprintf(stderr, "the monkey's own loop on the window's thread: %s\n", phase_.load());
    std::fprintf(stderr, "the last inputs, oldest first:\n");
    for (const std::string& line : LastInputs()) std::fprintf(stderr, "  %s\n", line.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    // What the window's thread has, hidden windows too (read without a
    // message to it): a modal loop may run for a window nobody sees.
    ThreadWindows windows{nullptr, {}};
    EnumThreadWindows(uiThread_, &CollectAnyWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.found) {
        wchar_t title[64] = L"";
        InternalGetWindowText(window, title, 64);
        RECT rect;
        GetWindowRect(window, &rect);
        std::fprintf(stderr, "window %s \"%ls\" (%ld, %ld, %ld, %ld)%s%s%s%s%s%s\n",
                     ClassOf(window).c_str(), title, rect.left, rect.top, rect.right, rect.bottom,
                     window == window_ ? " main" : "",
                     (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) ? " layered" : "",
                     IsWindowEnabled(window) ? "" : " disabled",
                     IsWindowVisible(window) ? "" : " hidden", IsIconic(window) ? " minimised" : "",
                     GetWindow(window, GW_OWNER) == window_ ? " owned by main" : "");
    }
    std::fflush(stderr);
    // A window that answers late is told from one that never does, before any
    // debugger comes near the process: Wine starts the debugger's thread from
    // a signal taken on whichever thread it interrupts, and a thread stopped
    // inside the C library's allocator then waits on its own lock for good,
    // so a window that was only late would look dead after the stacks.
    if (stalledSince) {
        WindowAsker asker;
        const Answer answer = asker.Ask(window_, 30000);
        const std::string now = h_.Dispatching();
        std::fprintf(
            stderr, "*** %s: the window's thread %s %lu ms after it was first asked; it is %s\n",
            Header().c_str(),
            answer == Answer::kAnswered      ? "answered"
            : answer == Answer::kNotAnswered ? "still did not answer"
                                             : "was asked, and the question did not return,",
            static_cast<unsigned long>(GetTickCount() - stalledSince),
            now.empty() ? "between messages" : ("handling " + now).c_str());
        std::fflush(stderr);
    }
    // Where every thread of this process stands, from the debugger when there
    // is one (Wine's), twice, 3 s apart; the program is then ended from
    // outside, since after the debugger's visit it may not end itself (see
    // StacksTaker.h).
    TakeStacksAndEnd(3, 3000);
}

void Monkey::RefreshTargets()
{
    RECT client;
    GetClientRect(window_, &client);
    std::vector<Target> found;
    RECT closeRect{};
    for (UINT id = 1; id < kHighestControlId; ++id) {
        WEXA::MControl* control = h_.Dlg().Ctl(id);
        if (!control || !control->IsVisible() || !control->IsParentVisible()) continue;
        RECT rect = control->GetRect(), inside;
        if (!IntersectRect(&inside, &rect, &client)) continue;
        if (id == kCloseButton)
            closeRect = inside;
        else
            found.push_back({inside, id});
    }
    WEXA::MTabCtrl* tab = h_.Dlg().MainTab();
    const int page = tab && tab->IsVisible() ? tab->GetSelectItem() : -1;
    std::vector<POINT> cards;
    for (auto& board : boards_) {
        POINT card{-1, -1};
        const sim::SimModel* model = board->on.keyboard->ModelOf();
        auto* list = h_.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        if (boards_.size() > 1 && model && list && list->IsVisible() && list->IsParentVisible() &&
            !h_.CardPoint(model->deviceType, card))
            card = POINT{-1, -1};
        cards.push_back(card);
    }
    POINT homeItem{-1, -1};
    if (boards_.size() > 1 && !h_.MainTabItemPoint(ids::main::kHomeTabItem, homeItem))
        homeItem = POINT{-1, -1};
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < boards_.size(); ++i) boards_[i]->card = cards[i];
    homeItem_ = homeItem;
    if (page != shownPage_) {
        shownPage_ = page;
        ++figures_.pagesSeen;
    }
    targets_.swap(found);
    closeRect_ = closeRect;
}

bool Monkey::PickTarget(Target& target)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (targets_.empty()) return false;
    target = targets_[std::uniform_int_distribution<size_t>(0, targets_.size() - 1)(random_)];
    return true;
}

POINT Monkey::ToScreen(POINT client) const
{
    ClientToScreen(window_, &client);
    // A window dragged part-way off the screen gets its input at the edge.
    client.x = std::max(0L, std::min(client.x, LONG(GetSystemMetrics(SM_CXSCREEN) - 1)));
    client.y = std::max(0L, std::min(client.y, LONG(GetSystemMetrics(SM_CYSCREEN) - 1)));
    return client;
}

POINT Monkey::AwayFromClose(POINT client)
{
    // The close button ends the program: a point on it (a control under it,
    // the window's background, a drag's end) goes to the window's middle.
    RECT area;
    GetClientRect(window_, &area);
    std::lock_guard<std::mutex> hold(lock_);
    if (PtInRect(&closeRect_, client)) client.x = area.right / 2;
    return client;
}

POINT Monkey::Inside(const RECT& rect, bool centre)
{
    if (centre) return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return POINT{Random(rect.left, std::max(rect.left, LONG(rect.right - 1))),
                 Random(rect.top, std::max(rect.top, LONG(rect.bottom - 1)))};
}

HWND Monkey::OtherWindow() const
{
    ThreadWindows windows{window_, {}};
    EnumThreadWindows(uiThread_, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.found) {
        RECT rect;
        GetWindowRect(window, &rect);
        // Tips and shadows take no input; a dialog or a menu does.
        if (!IsWindowEnabled(window) || rect.right - rect.left < 60 ||
            rect.bottom - rect.top < 40 ||
            (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            continue;
        // (Read without a message to the window's thread.)
        wchar_t title[64] = L"";
        InternalGetWindowText(window, title, 64);
        // (By their own names: the about and profile dialogs are named
        // "UpdateTipDlg" and take input.)
        if (wcscmp(title, L"KeyboardTip Window") == 0 || wcsstr(title, L"Shadow")) continue;
        return window;
    }
    return nullptr;
}

void Monkey::CancelSystemDialogs()
{
    ThreadWindows windows{window_, {}};
    EnumThreadWindows(uiThread_, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.found) {
        if (ClassOf(window) != "#32770") continue;
        Note("cancel the system dialog");
        ++figures_.cancelledDialogs;
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
}

std::string Monkey::NameOf(const Board& board) const
{
    return board.on.keyboard->ModelOf() ? board.on.keyboard->ModelOf()->name : "the keyboard";
}

Monkey::Board* Monkey::BoardOfPort(int port)
{
    for (auto& board : boards_)
        if (port >= 0 && (board->on.port == port || board->on.receiverPort == port))
            return board.get();
    return nullptr;
}

void Monkey::PlugOrUnplug()
{
    Board& board = *boards_[size_t(Pick(int(boards_.size())))];
    const bool hasCable = board.on.port >= 0;
    const bool useReceiver = board.on.receiver && (!hasCable || Random(0, 1) == 1);
    const int port = useReceiver ? board.on.receiverPort : board.on.port;
    bool& plugged = useReceiver ? board.receiverPlugged : board.cablePlugged;
    // The interface's own path: the window hears only of the one config.xml
    // names for the model.
    const std::wstring path = h_.DevicePathOfPort(port);
    if (plugged) {
        h_.Bus().Unplug(port);
        ++figures_.unplugs;
    } else {
        h_.Bus().Plug(port);
        ++figures_.plugs;
    }
    plugged = !plugged;
    const std::string whose = boards_.size() > 1 ? " of " + NameOf(board) : "";
    Note(std::string(plugged ? "plug " : "unplug ") + (useReceiver ? "the receiver" : "the cable") +
         whose);
    h_.SendDeviceChange(plugged, path);
}

void Monkey::SleepOrWake()
{
    // One asleep is woken; else one with a receiver goes to sleep.
    std::vector<Board*> asleep, withReceiver;
    for (auto& board : boards_) {
        if (!board->on.receiver) continue;
        withReceiver.push_back(board.get());
        if (!board->awake) asleep.push_back(board.get());
    }
    std::vector<Board*>& from = asleep.empty() ? withReceiver : asleep;
    Board& board = *from[size_t(Pick(int(from.size())))];
    board.awake = !board.awake;
    const bool online = board.awake;
    sim::SimReceiver* receiver = board.on.receiver;
    h_.Bus().Change([receiver, online] { receiver->SetKeyboardOnline(online); });
    const std::string whose = boards_.size() > 1 ? NameOf(board) : "the keyboard";
    Note(online ? "the receiver reports " + whose + " awake"
                : "the receiver reports " + whose + " asleep");
    ++(online ? figures_.wakes : figures_.sleeps);
}

bool Monkey::ClickHome()
{
    POINT home;
    {
        std::lock_guard<std::mutex> hold(lock_);
        home = homeItem_;
    }
    if (home.x < 0) return false;
    Note("click " + Point(home) + " on Home");
    MoveTo(ToScreen(home));
    Sleep(30);
    SendPointerInput(MOUSEEVENTF_LEFTDOWN);
    Sleep(20);
    SendPointerInput(MOUSEEVENTF_LEFTUP);
    ++figures_.clicks;
    return true;
}

bool Monkey::SwitchKeyboard()
{
    // The keyboard not picked now.
    const int picked = KeyboardDlgTestAccess::Link(h_.Dlg()).type.load();
    size_t other = 0;
    while (other < boards_.size() && boards_[other]->on.keyboard->ModelOf() &&
           boards_[other]->on.keyboard->ModelOf()->deviceType == picked)
        ++other;
    if (other == boards_.size() || !ClickHome()) return false;
    // Its card, once the home page shows it (the window's thread finds the
    // cards five times a second).
    for (int wait = 0; wait < 20; ++wait) {
        Sleep(50);
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (boards_[other]->card.x < 0) continue;
        }
        return ClickCard(other);
    }
    return true;
}

bool Monkey::ClickCard(int board)
{
    const size_t which = size_t(board >= 0 ? board : Pick(int(boards_.size())));
    POINT card;
    {
        std::lock_guard<std::mutex> hold(lock_);
        card = boards_[which]->card;
    }
    if (card.x < 0) return false;
    Note("click " + Point(card) + " on the card of " + NameOf(*boards_[which]));
    MoveTo(ToScreen(card));
    Sleep(30);
    SendPointerInput(MOUSEEVENTF_LEFTDOWN);
    Sleep(20);
    SendPointerInput(MOUSEEVENTF_LEFTUP);
    ++figures_.clicks;
    ++figures_.cardClicks;
    return true;
}

void Monkey::AddFault()
{
    static const struct
    {
        sim::Fault kind;
        const char* name;
    } kFaults[] = {
        {sim::Fault::Refuse, "refuses"},      {sim::Fault::NoAnswer, "loses"},
        {sim::Fault::FailWrite, "fails"},     {sim::Fault::NoStatus, "answers without status"},
        {sim::Fault::WrongEcho, "misechoes"},
    };
    const auto& fault = kFaults[Random(0, int(sizeof kFaults / sizeof kFaults[0]) - 1)];
    const int times = Random(1, 3);
    Board& board = *boards_[size_t(Pick(int(boards_.size())))];
    sim::SimKeyboard* keyboard = board.on.keyboard;
    h_.Bus().Change([keyboard, &fault, times] { keyboard->AddFault(fault.kind, -1, -1, times); });
    Note((boards_.size() > 1 ? NameOf(board) : std::string("the keyboard")) + " " + fault.name +
         " the next " + std::to_string(times) + " requests");
    ++figures_.faults;
}

void Monkey::Act()
{
    NoteWorkedProfile();
    const int roll = Random(0, 99);
    // A dialog or menu of the window is up: mostly it gets the input.
    if (HWND other = OtherWindow()) {
        if (roll < 60) {
            RECT rect;
            GetWindowRect(other, &rect);
            const POINT at = Inside(rect, false);
            Note("click " + Point(at) + " in a " + ClassOf(other) + " window");
            MoveTo(at);
            Sleep(30);
            SendPointerInput(MOUSEEVENTF_LEFTDOWN);
            Sleep(30);
            SendPointerInput(MOUSEEVENTF_LEFTUP);
            ++figures_.dialogClicks;
            return;
        }
        if (roll < 75) {
            Note("key Esc on a " + ClassOf(other) + " window");
            SendKeyInput(VK_ESCAPE, false);
            SendKeyInput(VK_ESCAPE, true);
            ++figures_.keys;
            return;
        }
    }
    // The keyboard: gone a while, asleep a while, misbehaving now and then.
    bool somethingOut = false, anyReceiver = false, allAwake = true;
    for (const auto& board : boards_) {
        somethingOut = somethingOut || (board->on.port >= 0 && !board->cablePlugged) ||
                       (board->on.receiver && !board->receiverPlugged);
        anyReceiver = anyReceiver || board->on.receiver;
        allAwake = allAwake && board->awake;
    }
    if (somethingOut ? roll < 15 : roll < 2) return PlugOrUnplug();
    if (anyReceiver && (allAwake ? roll >= 97 : roll < 30)) return SleepOrWake();
    if (roll >= 94) return AddFault();
    if (options_.slowMs > 0 && roll >= 41 && roll < 44) return SlowOrFast();
    // Two keyboards: now and then the card of one of them (on the home page).
    if (boards_.size() > 1 && roll < 30 && ClickCard()) return;
    // ... and from a page back Home, where the cards are, or on to the other
    // keyboard (Home, then its card).
    if (boards_.size() > 1 && roll >= 30 && roll < 36 && ClickHome()) return;
    if (boards_.size() > 1 && roll >= 36 && roll < 41 && SwitchKeyboard()) return;

    Target target;
    // The page tabs get a share of their own, so that every page gets its turn.
    bool onTabs = false;
    if (Random(0, 6) == 0) {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Target& t : targets_)
            if (t.id == kMainTab) {
                target = t;
                onTabs = true;
            }
    }
    if (onTabs) {
        const POINT client = Inside(target.rect, false);
        Note("click " + Point(client) + " on the page tabs");
        MoveTo(ToScreen(client));
        Sleep(30);
        SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        Sleep(20);
        SendPointerInput(MOUSEEVENTF_LEFTUP);
        ++figures_.clicks;
        return;
    }
    if (!PickTarget(target)) {
        Sleep(20);
        return;
    }
    const int kind = Random(0, 99);
    if (kind < 50) {  // a click on a control (now and then a double click)
        const POINT client = AwayFromClose(Inside(target.rect, Random(0, 1) == 0));
        const bool twice = Random(0, 19) == 0;
        Note(std::string(twice ? "double click " : "click ") + Point(client) + " on " +
             std::to_string(target.id));
        MoveTo(ToScreen(client));
        Sleep(Random(10, 80));
        for (int n = twice ? 2 : 1; n > 0; --n) {
            SendPointerInput(MOUSEEVENTF_LEFTDOWN);
            Sleep(20);
            SendPointerInput(MOUSEEVENTF_LEFTUP);
            if (n > 1) Sleep(40);
        }
        ++figures_.clicks;
    } else if (kind < 60) {  // between the controls
        RECT client;
        GetClientRect(window_, &client);
        const POINT at = AwayFromClose(Inside(client, false));
        Note("click " + Point(at) + " anywhere");
        MoveTo(ToScreen(at));
        Sleep(Random(10, 80));
        SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        Sleep(20);
        SendPointerInput(MOUSEEVENTF_LEFTUP);
        ++figures_.clicks;
    } else if (kind < 66) {  // a right click: menus
        const POINT client = Inside(target.rect, false);
        Note("right click " + Point(client) + " on " + std::to_string(target.id));
        MoveTo(ToScreen(client));
        Sleep(30);
        SendPointerInput(MOUSEEVENTF_RIGHTDOWN);
        Sleep(20);
        SendPointerInput(MOUSEEVENTF_RIGHTUP);
        ++figures_.rightClicks;
    } else if (kind < 72) {  // a drag: sliders, strips, the picture
        const POINT from = AwayFromClose(Inside(target.rect, false));
        const POINT to = AwayFromClose({from.x + Random(-120, 120), from.y + Random(-40, 40)});
        Note("drag " + Point(from) + " to " + Point(to) + " on " + std::to_string(target.id));
        MoveTo(ToScreen(from));
        Sleep(30);
        SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 4; ++step) {
            Sleep(25);
            MoveTo(ToScreen(
                POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}));
        }
        Sleep(25);
        SendPointerInput(MOUSEEVENTF_LEFTUP);
        ++figures_.drags;
    } else if (kind < 82) {  // the wheel
        const POINT client = Inside(target.rect, false);
        const int notches = Random(-3, 3);
        Note("wheel " + std::to_string(notches) + " at " + Point(client) + " on " +
             std::to_string(target.id));
        MoveTo(ToScreen(client));
        Sleep(20);
        SendPointerInput(MOUSEEVENTF_WHEEL, POINT{0, 0}, DWORD(notches * WHEEL_DELTA));
        ++figures_.wheels;
    } else {  // keys and short texts
        static const WORD kKeys[] = {VK_ESCAPE, VK_RETURN, VK_TAB,   VK_BACK, VK_DELETE,
                                     VK_SPACE,  VK_LEFT,   VK_RIGHT, VK_UP,   VK_DOWN};
        std::string typed;
        const int count = Random(0, 2) == 0 ? Random(2, 6) : 1;
        for (int i = 0; i < count; ++i) {
            const int pick = Random(0, 45);
            const WORD vk = pick < 10   ? kKeys[pick]
                            : pick < 20 ? WORD('0' + pick - 10)
                                        : WORD('A' + pick - 20);
            typed += (typed.empty() ? "" : " ") + KeyName(vk);
            SendKeyInput(vk, false);
            SendKeyInput(vk, true);
            Sleep(15);
        }
        Note("keys " + typed);
        ++figures_.keys;
    }
}

void Monkey::InputThread()
{
    DWORD lastCancel = GetTickCount();
    while (!stop_) {
        // Past the run's time the window's thread may still be in a dialog or
        // menu the inputs opened: it is closed, as the system's close button
        // closes it, and the run can end.
        if (int(GetTickCount() - runEndsAt_.load()) > 0) {
            // A drag on a dialog's body runs the system's move loop, which
            // ends only at a release or a key (Esc, Return): closing the
            // dialog under it does not end it, and the window's thread would
            // never come back. Esc ends it, as it would for a user.
            SendKeyInput(VK_ESCAPE, false);
            SendKeyInput(VK_ESCAPE, true);
            if (HWND other = OtherWindow()) {
                Note("close the " + ClassOf(other) + " window at the run's end");
                PostMessageW(other, WM_CLOSE, 0, 0);
            }
            Sleep(200);
            continue;
        }
        Act();
        // A system file dialog gets a moment, then is cancelled.
        if (GetTickCount() - lastCancel > 1500) {
            CancelSystemDialogs();
            lastCancel = GetTickCount();
        }
        Sleep(DWORD(Random(int(options_.minRestMs), int(options_.maxRestMs))));
    }
    inputDone_ = true;
    // A last press on the caption may only now start the system's move loop
    // on the window's thread, which ends at a release: one comes until that
    // thread is back. A last click may only now open a dialog or menu there:
    // it is closed as at the run's end.
    for (int round = 0; !uiBack_; ++round) {
        SendPointerInput(MOUSEEVENTF_LEFTUP);
        if (round % 2) {
            if (HWND other = OtherWindow()) {
                SendKeyInput(VK_ESCAPE, false);
                SendKeyInput(VK_ESCAPE, true);
                Note("close the " + ClassOf(other) + " window the run's last input opened");
                PostMessageW(other, WM_CLOSE, 0, 0);
            }
        }
        Sleep(100);
    }
    inputEnded_ = true;
}

void Monkey::WatchdogThread()
{
    size_t ended = h_.Tasks().size();
    DWORD movedAt = GetTickCount();
    DWORD disabledAlone = 0;
    WindowAsker asker;
    while (!watchDone_) {
        Sleep(200);
        const DWORD asked = GetTickCount();
        const Answer answer = asker.Ask(window_, options_.answerMs);
        if (answer == Answer::kQuestionStuck)
            Fail("SendMessageTimeout(WM_NULL) to the window did not return within its own " +
                     std::to_string(options_.answerMs) + " ms and 10 s more",
                 asked);
        if (answer == Answer::kNotAnswered && IsWindow(window_)) {
            // What kept it, read now; then whether it was late or is stuck.
            const std::string dispatching = h_.Dispatching();
            const std::string inProgress = h_.InProgress();
            const Answer later = asker.Ask(window_, options_.hangMs);
            if (later == Answer::kQuestionStuck)
                Fail("SendMessageTimeout(WM_NULL) to the window did not return within its own " +
                         std::to_string(options_.hangMs) + " ms and 10 s more",
                     asked);
            if (later == Answer::kNotAnswered && IsWindow(window_))
                Fail("the window's thread did not answer WM_NULL within " +
                         std::to_string(options_.answerMs + options_.hangMs) + " ms",
                     asked);
            const DWORD answeredMs = GetTickCount() - asked;
            ++lateAnswers_;
            if (answeredMs > latestAnswerMs_) latestAnswerMs_ = answeredMs;
            std::string report =
                "*** " + Header() + ": the window's thread answered WM_NULL only " +
                std::to_string(answeredMs) + " ms after it was asked (bound " +
                std::to_string(options_.answerMs) + " ms); it was " +
                (dispatching.empty() ? "between messages" : "handling " + dispatching) +
                "; the main window's handlers in progress: " +
                (inProgress.empty() ? "none" : inProgress) + "\nthe last inputs, oldest first:\n";
            for (const std::string& line : LastInputs()) report += "  " + line + "\n";
            std::fprintf(stderr, "\n%s", report.c_str());
            std::fflush(stderr);
        }
        // The window's thread runs the monkey's loop again only once back from
        // every modal loop the inputs opened. An input still under way when
        // that loop ends is handled while the run winds up: a dialog or menu
        // it opened keeps the thread in that one message.
        if (int(GetTickCount() - runEndsAt_.load()) > int(options_.overrunMs) &&
            (!stop_ || h_.DispatchingForMs() > options_.overrunMs))
            Fail("the window's thread did not come back from a dialog or menu " +
                 std::to_string(options_.overrunMs) + " ms after the run's time");
        // A window left disabled with nothing on the screen to answer is as
        // dead to its user as one that does not answer.
        ThreadWindows shown{window_, {}};
        EnumThreadWindows(uiThread_, &CollectWindow, reinterpret_cast<LPARAM>(&shown));
        if (IsWindowEnabled(window_) || !shown.found.empty())
            disabledAlone = 0;
        else if (!disabledAlone)
            disabledAlone = GetTickCount();
        else if (GetTickCount() - disabledAlone > options_.answerMs * 5)
            Fail("the window stayed disabled with no other window shown for " +
                 std::to_string(GetTickCount() - disabledAlone) + " ms");
        const size_t now = h_.Tasks().size();
        if (now != ended || KeyboardDlgTestAccess::Queue(h_.Dlg()).IsEmpty()) {
            ended = now;
            movedAt = GetTickCount();
        } else if (GetTickCount() - movedAt > options_.queueStallMs) {
            std::string queued;
            for (int code : KeyboardDlgTestAccess::Queue(h_.Dlg()).Snapshot())
                queued += " " + std::to_string(code);
            Fail("the worker's queue did not move for " + std::to_string(options_.queueStallMs) +
                 " ms; waiting:" + queued);
        }
    }
    watchEnded_ = true;
}

void Monkey::Break(const std::string& rule)
{
    std::string report = "*** " + Header() + ": " + rule + "\nthe last inputs, oldest first:\n";
    for (const std::string& line : LastInputs()) report += "  " + line + "\n";
    std::fprintf(stderr, "\n%s", report.c_str());
    std::fflush(stderr);
    std::lock_guard<std::mutex> hold(breakLock_);
    ++breakCount_;
    if (breaks_.size() < 10) breaks_.push_back(report);
}

void Monkey::OnWrite(const sim::Request& request)
{
    Board* board = BoardOfPort(request.interfaceIndex);
    const sim::SimModel* model = board ? board->on.keyboard->ModelOf() : nullptr;
    if (!model) return;
    const uint8_t command = request.Command();
    // The pick: the keyboard the window's setting names (the owner's card,
    // or the one the window turned to when a keyboard came or went).
    const bool settings = IsSettingsWrite(command);
    const int picked = command == 0x10 || settings ? ReadDeviceTypeSetting() : 0;
    // A task taken while its keyboard was picked may finish what it began
    // for it (a profile's rows written again after a write the keyboard did
    // not confirm), whatever is picked meanwhile. When the task was taken is
    // not seen: it lies between the end of the task before and its first
    // command sequence to the keyboard, and the task counts as taken for the
    // keyboard when it was picked at any moment in between. The sequences
    // between two task ends belong to one task.
    if (command == 0x10) {
        const size_t ended = h_.TaskCount();
        if (ended != board->taskMark) {
            board->taskMark = ended;
            board->taskAllowed = PickedSince(model->deviceType, h_.LastTaskTick());
        }
    }
    auto once = [this](const std::string& kind, const std::string& rule) {
        {
            std::lock_guard<std::mutex> hold(breakLock_);
            if (!reported_.insert(kind).second) return;
        }
        Break(rule);
    };
    const std::string name = model->name;
    if (IsLackedFeatureCommand(*model, command))
        once("feature " + name + std::to_string(command),
             DescribeRequest(request) + " reached the " + name + ", which has no " +
                 (command >= 0x3E ? "LCD" : "matrix screen"));
    if (settings && picked != model->deviceType && !board->taskAllowed) {
        std::string pickedName = std::to_string(picked);
        for (const sim::SimModel& other : sim::Models())
            if (other.deviceType == picked) pickedName = other.name;
        // What the worker was doing: the keyboard it serves, the tasks it
        // ended last and those waiting.
        std::string tasks;
        const std::vector<MainWindowHarness::TaskRecord> ended = h_.Tasks();
        for (size_t i = ended.size() > 6 ? ended.size() - 6 : 0; i < ended.size(); ++i)
            tasks += " " + std::to_string(ended[i].code);
        std::string queued;
        for (int code : KeyboardDlgTestAccess::Queue(h_.Dlg()).Snapshot())
            queued += " " + std::to_string(code);
        const std::pair<int, unsigned> taken = KeyboardDlgTestAccess::Queue(h_.Dlg()).LastTaken();
        tasks += " (the last taken: " + std::to_string(taken.first) + " of load " +
                 std::to_string(taken.second) + ", the load now " +
                 std::to_string(KeyboardDlgTestAccess::Scope(h_.Dlg()).Load()) + ")";
        once("pick " + name + std::to_string(command),
             "settings write " + DescribeRequest(request) + " reached the " + name + " while the " +
                 pickedName + " was picked, and the task that wrote it was taken after the " +
                 name + " was no longer picked; the " + "window served type " +
                 std::to_string(KeyboardDlgTestAccess::Link(h_.Dlg()).type.load()) +
                 ", the tasks it ended last:" + tasks +
                 ", waiting:" + (queued.empty() ? " none" : queued));
    }
    // A violation the device recorded for an earlier request (this one's
    // comes after the hook).
    for (auto& each : boards_) {
        const auto& keyboard = each->on.keyboard->Violations();
        for (; each->keyboardViolations < keyboard.size(); ++each->keyboardViolations)
            Break(NameOf(*each) + " saw a violation: " + keyboard[each->keyboardViolations]);
        if (!each->on.receiver) continue;
        const auto& receiver = each->on.receiver->Violations();
        for (; each->receiverViolations < receiver.size(); ++each->receiverViolations)
            Break("the receiver of " + NameOf(*each) +
                  " saw a violation: " + receiver[each->receiverViolations]);
    }
}

void Monkey::PickWatchThread()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str(), 0,
                      KEY_NOTIFY | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE waits[2] = {changed, pickStop_};
    for (;;) {
        if (RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE) !=
            ERROR_SUCCESS)
            break;
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        const int picked = ReadDeviceTypeSetting();
        std::lock_guard<std::mutex> hold(pickLock_);
        if (picks_.empty() || picks_.back().second != picked)
            picks_.push_back({GetTickCount(), picked});
        if (picks_.size() > 256) picks_.erase(picks_.begin(), picks_.begin() + 128);
    }
    CloseHandle(changed);
    RegCloseKey(key);
}

bool Monkey::PickedSince(int deviceType, DWORD since)
{
    if (ReadDeviceTypeSetting() == deviceType) return true;
    std::lock_guard<std::mutex> hold(pickLock_);
    // The pick in effect at `since`, and every pick after it.
    for (size_t i = 0; i < picks_.size(); ++i) {
        const bool last = i + 1 == picks_.size();
        const bool inEffectThen = last || int(picks_[i + 1].first - since) > 0;
        const bool after = int(picks_[i].first - since) >= 0;
        if ((inEffectThen || after) && picks_[i].second == deviceType) return true;
    }
    return false;
}

void Monkey::CheckDevices()
{
    // The same look the write hook takes, under the bus's lock.
    h_.Bus().Change([this] {
        for (auto& each : boards_) {
            const auto& keyboard = each->on.keyboard->Violations();
            for (; each->keyboardViolations < keyboard.size(); ++each->keyboardViolations)
                Break(NameOf(*each) + " saw a violation: " + keyboard[each->keyboardViolations]);
            if (!each->on.receiver) continue;
            const auto& receiver = each->on.receiver->Violations();
            for (; each->receiverViolations < receiver.size(); ++each->receiverViolations)
                Break("the receiver of " + NameOf(*each) +
                      " saw a violation: " + receiver[each->receiverViolations]);
        }
    });
}

void Monkey::SlowOrFast()
{
    const bool slow = !slow_.load();
    slow_ = slow;
    sim::SimHidBus& bus = h_.Bus();
    if (slow) {
        fastRealTime_ = bus.RealTime();
        fastPace_ = bus.ReportPace();
        bus.SetSlow(options_.slowMs);
    } else {
        bus.SetRealTime(fastRealTime_);
        bus.SetReportPace(fastPace_);
    }
    Note(slow ? "the keyboards slow to answer (" + std::to_string(options_.slowMs) + " ms a report)"
              : std::string("the keyboards fast again"));
    if (slow) ++figures_.slowSpells;
}

void Monkey::NoteWorkedProfile()
{
    KeyboardDlg& dlg = h_.Dlg();
    const int type = KeyboardDlgTestAccess::Link(dlg).type.load();
    const int profile = dlg.Host().CurrentProfile();
    std::lock_guard<std::mutex> hold(workedLock_);
    worked_.insert({type, profile});
}

std::string Monkey::LoadAgain(Board& board)
{
    const sim::SimModel* model = board.on.keyboard->ModelOf();
    if (!model) return "it has no model";
    POINT at;
    WEXA::MTabCtrl* tab = h_.Dlg().MainTab();
    const bool tabShown = tab && tab->IsVisible();
    if (tabShown && h_.MainTabItemPoint(ids::main::kHomeTabItem, at)) {
        Note("click " + Point(at) + " on Home");
        h_.ClickAt(at);
    }
    // The home page in place (its slide over) and the worker done, as an
    // owner sees it before the card is clicked.
    h_.PumpUntil(
        [&] {
            WEXA::MControl* home = h_.Dlg().Ctl(ids::main::kHomePanel);
            return home && home->IsVisible() && !(tab && tab->IsSliding());
        },
        20000);
    h_.Settle(300, 20000);
    if (!h_.PumpUntil([&] { return h_.CardPoint(model->deviceType, at); }, 20000))
        return std::string("its card did not show (the main tab ") +
               (tabShown ? "showed the " + PageName(h_.Dlg().Host().CurrentPage())
                         : std::string("was hidden")) +
               (OtherWindow() ? ", a dialog or menu open" : "") + ")";
    Note("the card of " + NameOf(board) + ": its next load");
    if (!OpenDevicePages(model->deviceType))
        return "its card opened no device page (connected: " +
               std::to_string(KeyboardDlgTestAccess::Link(h_.Dlg()).connected.load()) + ", type " +
               std::to_string(KeyboardDlgTestAccess::Link(h_.Dlg()).type.load()) + ")";
    return "";
}

void Monkey::CheckContent()
{
    KeyboardDlg& dlg = h_.Dlg();
    const int page = dlg.Host().CurrentPage();
    std::vector<Board*> outOfStep;
    for (auto& board : boards_) {
        const sim::SimModel* model = board->on.keyboard->ModelOf();
        // (A keyboard never loaded has no file to hold.)
        if (!model || !HasFile(*model)) continue;
        // A keyboard the window knows is not in step with its file (told to
        // the owner, its load cut before the read, or a new file's first
        // read not done whole) is brought into step by its next load: it is
        // compared after that.
        const WriteConfirmation::Memory memory =
            KeyboardDlgTestAccess::Confirmation(dlg).Of(FileOf(*model));
        if (memory.held != WriteConfirmation::Held::InStep || memory.firstReadUnfinished) {
            outOfStep.push_back(board.get());
            continue;
        }
        for (const std::string& difference : ContentDifferences(h_.Bus(), *board->on.keyboard))
            Break("the keyboard holds what its file does not store (" + PageName(page) +
                  " page in front): " + difference);
    }
    for (Board* board : outOfStep) {
        ++figures_.loadedAgain;
        const WriteConfirmation::Memory memory =
            KeyboardDlgTestAccess::Confirmation(dlg).Of(FileOf(*board->on.keyboard->ModelOf()));
        const WriteConfirmation::Held mark = memory.held;
        const std::string held = mark == WriteConfirmation::Held::Unread ? "not yet read"
                                 : mark == WriteConfirmation::Held::ApplyUnfinished
                                     ? "its apply unfinished"
                                 : memory.firstReadUnfinished ? "its file's first read unfinished"
                                                              : "mark " + std::to_string(int(mark));
        const std::string notLoaded = LoadAgain(*board);
        if (!notLoaded.empty()) {
            Break(NameOf(*board) + ", held out of step (" + held +
                  "), was not loaded again: " + notLoaded);
            continue;
        }
        for (const std::string& difference : ContentDifferences(h_.Bus(), *board->on.keyboard))
            Break("the keyboard the window held out of step (" + held +
                  ") holds what its file does not store after its next load: " + difference);
    }
}

void Monkey::CheckProfiles()
{
    // A factory reset renews the model's file: every profile is the owner's.
    bool reset = false;
    const std::vector<MainWindowHarness::TaskRecord> tasks = h_.Tasks();
    for (size_t i = tasksAtStart_; i < tasks.size(); ++i)
        reset = reset || tasks[i].code == TASK_FACTORY_RESET;
    if (reset) return;
    for (auto& board : boards_) {
        const sim::SimModel* model = board->on.keyboard->ModelOf();
        if (!model) continue;
        std::set<int> changed;
        {
            std::lock_guard<std::mutex> hold(workedLock_);
            for (const auto& worked : worked_)
                if (worked.first == model->deviceType) changed.insert(worked.second);
        }
        // The owner may have deleted a profile in the manager.
        for (const std::string& change :
             ProfileChanges(*model, profilesBefore_[model->deviceType], changed, true))
            Break("a profile the window did not work on changed: " + change);
    }
}

void Monkey::CheckStores()
{
    for (auto& board : boards_) {
        const sim::SimModel* model = board->on.keyboard->ModelOf();
        if (!model) continue;
        for (const std::string& stored : StoredForLackedFeatures(*model)) {
            {
                std::lock_guard<std::mutex> hold(breakLock_);
                if (!reported_.insert("store " + stored).second) continue;
            }
            Break("stored for a feature the model lacks: " + stored);
        }
    }
}

std::string Monkey::WrongPage(std::string& why)
{
    // Only a window at rest: the tab still, the keyboard picked and connected.
    KeyboardDlg& dlg = h_.Dlg();
    WEXA::MTabCtrl* tab = dlg.MainTab();
    const Connection& link = KeyboardDlgTestAccess::Link(dlg);
    const int item = tab ? tab->GetSelectItem() : -1;
    if (!tab || !tab->IsVisible() || tab->IsSliding() || item < 0 || link.connecting ||
        !link.connected)
        return "";
    const sim::SimModel* model = nullptr;
    for (auto& board : boards_)
        if (board->on.keyboard->ModelOf() &&
            board->on.keyboard->ModelOf()->deviceType == link.type.load())
            model = board->on.keyboard->ModelOf();
    if (!model) return "";
    const int page = tab->GetItemID(item);
    if (!tab->GetItemVisible(item))
        why = "its main tab's item is hidden";
    else if (page == ids::main::kLcdTabItem && !model->lcd)
        why = "it has no LCD";
    else if (page == ids::main::kMatrixTabItem && !model->matrix)
        why = "it has no matrix screen";
    else
        return "";
    return "the " + std::string(model->name) + " is picked and its " + PageName(page) +
           " page is in front, which is not one of its pages";
}

void Monkey::CheckFolders()
{
    for (auto& board : boards_) {
        const sim::SimModel* model = board->on.keyboard->ModelOf();
        if (!model) continue;
        for (const std::string& folder : FoldersForLackedFeatures(*model)) {
            {
                std::lock_guard<std::mutex> hold(breakLock_);
                if (!reported_.insert("store " + folder).second) continue;
            }
            Break("stored for a feature the model lacks: " + folder);
        }
    }
}

void Monkey::CheckPage()
{
    std::string why;
    const std::string state = WrongPage(why);
    // Seen twice, then once more with the worker idle and what it posted
    // before handled: not a moment of a change.
    if (state.empty() || wrongPage_ != state || !KeyboardDlgTestAccess::Queue(h_.Dlg()).IsIdle()) {
        wrongPage_ = state;
        return;
    }
    h_.Pump(20);
    if (WrongPage(why) != state) {
        wrongPage_.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(breakLock_);
        if (!reported_.insert(state).second) return;
    }
    Break(state + ": " + why);
}

bool Monkey::OpenDevicePages(int deviceType)
{
    auto* cards = h_.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    if (!cards || !cards->IsVisible()) return false;
    WEXA::DEVICEITEM_INFO card;
    // A card is placed when it is drawn: its drawing comes after it is added.
    h_.PumpUntil([&] {
        for (int i = 0; i < cards->GetItemCount(); ++i)
            if (cards->GetDevice(i, card) && card.nDeviceId == deviceType &&
                !IsRectEmpty(&card.rcItem))
                return true;
        return false;
    });
    for (int i = 0; i < cards->GetItemCount(); ++i) {
        if (!cards->GetDevice(i, card) || card.nDeviceId != deviceType) continue;
        RECT at = card.rcItem;
        OffsetRect(&at, cards->GetRect().left, cards->GetRect().top);
        size_t picks = 0;
        for (const auto& task : h_.Tasks()) picks += task.code == TASK_DEVICE_SELECTED;
        h_.ClickAt(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        WEXA::MTabCtrl* tab = h_.Dlg().MainTab();
        const bool picked = h_.PumpUntil(
            [&] {
                size_t now = 0;
                for (const auto& task : h_.Tasks()) now += task.code == TASK_DEVICE_SELECTED;
                return now > picks && tab && tab->IsVisible();
            },
            20000);
        QueryPerformanceCounter(&end);
        cardToPagesMs_ =
            picked ? double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart)
                   : -1;
        h_.Settle(300, 20000);
        return picked && tab && tab->IsVisible();
    }
    return false;
}

MonkeyFigures Monkey::Run(DWORD milliseconds)
{
    window_ = h_.Window();
    uiThread_ = GetWindowThreadProcessId(window_, nullptr);
    EXPECT_EQ(uiThread_, GetCurrentThreadId()) << "Run belongs on the window's thread";
    stop_ = false;
    inputDone_ = false;
    uiBack_ = false;
    inputEnded_ = false;
    watchDone_ = false;
    watchEnded_ = false;
    const int exitsBefore = h_.Exits();
    // The window starts wholly on the screen, whatever place an earlier run
    // left in the settings.
    RECT home;
    GetWindowRect(window_, &home);
    if (home.left < 0 || home.top < 0 || home.right > GetSystemMetrics(SM_CXSCREEN) ||
        home.bottom > GetSystemMetrics(SM_CYSCREEN)) {
        SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(window_, &home);
    }
    RefreshTargets();
    // Each file's profiles as the run finds them, and the one the window
    // works on now.
    profilesBefore_.clear();
    for (auto& board : boards_)
        if (const sim::SimModel* model = board->on.keyboard->ModelOf())
            profilesBefore_[model->deviceType] = RowsByProfile(*model);
    {
        std::lock_guard<std::mutex> hold(workedLock_);
        worked_.clear();
    }
    NoteWorkedProfile();
    tasksAtStart_ = h_.Tasks().size();
    // Every write the keyboards take is judged as it is made, against the
    // picks noted since.
    {
        std::lock_guard<std::mutex> hold(pickLock_);
        picks_.assign(1, {GetTickCount(), ReadDeviceTypeSetting()});
    }
    pickStop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread pickWatch(&Monkey::PickWatchThread, this);
    h_.Bus().SetWriteHook([this](const sim::Request& request) { OnWrite(request); });
    runEndsAt_ = GetTickCount() + milliseconds;
    std::thread watchdog(&Monkey::WatchdogThread, this);
    std::thread input(&Monkey::InputThread, this);
    const DWORD start = GetTickCount();
    DWORD refreshed = start;
    phase_ = "pumping the window's messages";
    while (GetTickCount() - start < milliseconds) {
        h_.Pump(20);
        NoteWorkedProfile();
        // A minimise is a user's input too; the window comes back for the next.
        if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
        // So does a move: the window goes back where the inputs are aimed.
        RECT now;
        if (GetWindowRect(window_, &now) && !IsIconic(window_) &&
            (now.left != home.left || now.top != home.top))
            SetWindowPos(window_, nullptr, home.left, home.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (GetTickCount() - refreshed >= 200) {
            RefreshTargets();
            CheckPage();
            CheckFolders();
            refreshed = GetTickCount();
        }
        if (h_.Exits() != exitsBefore) {
            std::string inputs;
            for (const std::string& input : LastInputs()) inputs += "\n  " + input;
            ADD_FAILURE() << Header() << ": the window asked to end the process; the last inputs, "
                          << "oldest first:" << inputs;
            figures_.ended = true;
            break;
        }
    }
    stop_ = true;
    phase_ = "pumping until the input thread ends";
    if (!h_.PumpUntil([this] { return inputDone_.load(); }, 30000))
        Fail("the input thread did not end");
    // Inputs sent before the input thread ended may still wait in this
    // thread's queue, each able to open a dialog or menu (a click on a
    // button that opens one, then a drag's press and release on the same
    // button). They are handled while the input thread still closes what
    // opens; once it has stopped, nothing would close a dialog that a last
    // waiting input opened.
    phase_ = "pumping until the inputs sent are handled";
    if (!h_.PumpUntil([] { return (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) == 0; }, 30000))
        Fail("the inputs sent were not all handled");
    uiBack_ = true;
    // The input thread's last releases pass through any low-level hook a page
    // installed on this thread and wait for this thread to run it: this
    // thread takes messages until the input thread is done, then joins it.
    phase_ = "pumping until the input thread has sent its last release";
    if (!h_.PumpUntil([this] { return inputEnded_.load(); }, 30000))
        Fail("the input thread did not end after the window's thread came back");
    phase_ = "joining the input thread (ended)";
    input.join();
    phase_ = "plugging the keyboard back (WM_DEVICECHANGE sent to the window)";
    // Everything back as it was: the keyboard plugged and awake, dialogs and
    // menus closed, the worker done with what the run left it.
    for (auto& board : boards_) {
        const std::string whose = boards_.size() > 1 ? " of " + NameOf(*board) : "";
        if (board->on.receiver && !board->awake) {
            board->awake = true;
            sim::SimReceiver* receiver = board->on.receiver;
            h_.Bus().Change([receiver] { receiver->SetKeyboardOnline(true); });
            Note("the receiver reports " + (whose.empty() ? "the keyboard" : NameOf(*board)) +
                 " awake");
            ++figures_.wakes;
        }
        for (;;) {
            const bool receiverOut = board->on.receiver && !board->receiverPlugged;
            const bool cableOut = board->on.port >= 0 && !board->cablePlugged;
            if (!receiverOut && !cableOut) break;
            const int port = receiverOut ? board->on.receiverPort : board->on.port;
            h_.Bus().Plug(port);
            (receiverOut ? board->receiverPlugged : board->cablePlugged) = true;
            Note((receiverOut ? "plug the receiver" : "plug the cable") + whose);
            ++figures_.plugs;
            h_.SendDeviceChange(true, h_.DevicePathOfPort(port));
        }
    }
    if (slow_.load()) SlowOrFast();
    // The faults set up and not yet used up go: what follows is the keyboards
    // at rest.
    for (auto& board : boards_) {
        sim::SimKeyboard* keyboard = board->on.keyboard;
        sim::SimReceiver* receiver = board->on.receiver;
        h_.Bus().Change([keyboard, receiver] {
            keyboard->ClearFaults();
            if (receiver) receiver->ClearFaults();
        });
    }
    phase_ = "closing dialogs and menus";
    for (int round = 0; round < 5 && OtherWindow(); ++round) {
        SendKeyInput(VK_ESCAPE, false);
        SendKeyInput(VK_ESCAPE, true);
        h_.Pump(200);
    }
    CancelSystemDialogs();
    // An ended window's worker is gone: nothing is left to settle.
    phase_ = "settling the worker";
    if (!figures_.ended) {
        EXPECT_TRUE(h_.Settle(300, 30000)) << Header() << ": the worker did not settle";
    }
    phase_ = "checking the devices and the stores";
    h_.Bus().SetWriteHook(nullptr);
    SetEvent(pickStop_);
    pickWatch.join();
    CloseHandle(pickStop_);
    pickStop_ = nullptr;
    CheckDevices();
    if (!figures_.ended) {
        CheckStores();
        // (The inputs are over: the loads of keyboards held out of step are
        // no work of the owner's on a profile.)
        phase_ = "checking the keyboards' content";
        CheckContent();
        phase_ = "checking the profiles' rows";
        CheckProfiles();
        phase_ = "checking the devices and the stores";
        CheckDevices();
    }
    // The watchdog may be waiting for this thread's answer: it is answered
    // until it has ended.
    watchDone_ = true;
    phase_ = "pumping until the watchdog ends";
    // A watchdog reporting a failure asks this thread again, and ends the
    // program only after the stacks: it is answered for as long as it takes.
    const DWORD watchdogAsked = GetTickCount();
    while (!h_.PumpUntil([this] { return watchEnded_.load(); }, 200))
        if (!failing_ && GetTickCount() - watchdogAsked >= 10000) break;
    phase_ = "joining the watchdog (not pumping)";
    watchdog.join();
    phase_ = "between runs";
    MonkeyFigures figures = figures_;
    figures.boxes = int(h_.MessageBoxRecords().size());
    figures.tasks = int(h_.Tasks().size());
    {
        std::lock_guard<std::mutex> hold(breakLock_);
        figures.ruleBreaks = breaks_;
        figures.ruleBreakCount = breakCount_;
    }
    figures.lateAnswers = lateAnswers_;
    figures.latestAnswerMs = latestAnswerMs_;
    return figures;
}

}  // namespace testutil
