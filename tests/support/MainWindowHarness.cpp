// MainWindowHarness: the main window run against the simulated bus, its task,
// exit, pause and message-box records, and real clicks.
#include "MainWindowHarness.h"

#include <gtest/gtest.h>

#include <dbt.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwctype>
#include <thread>

#include "CDeviceList.h"
#include "DataFolderAside.h"
#include "RealInput.h"
#include "StacksTaker.h"
#include "MControl.h"
#include "KeyFuncValue.h"
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "TabCtrlEx.h"
#include "Manager.h"
#include "WindowTestHelpers.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"

namespace testutil {

namespace {

const wchar_t kTestSoftwareName[] = L"Kestrova Test";
// Longer than any test leaves a box it answers open, even on a loaded host.
const DWORD kModalLoopLimitMs = 60000;
// The longest test takes about a minute on a loaded host.
const DWORD kTestLimitMs = 15 * 60000;

// The process's multimedia-timer thread (the system runs every timer's ticks
// on one thread): learnt from a one-shot timer's tick.
std::atomic<DWORD> g_timerThread{0};

void CALLBACK NoteTimerThread(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    g_timerThread = GetCurrentThreadId();
}

DWORD TimerThread()
{
    if (!g_timerThread &&
        timeSetEvent(1, 1, &NoteTimerThread, 0, TIME_ONESHOT | TIME_CALLBACK_FUNCTION))
        for (int i = 0; i < 200 && !g_timerThread; ++i) Sleep(1);
    return g_timerThread;
}
// Every test program that drives the main window starts without the data an
// earlier one left in the window's data folder, and leaves the folder and the
// start-with-Windows entry as it found them (put aside when its first window
// harness is made).
DataFolderAside* const g_dataFolderAside = static_cast<DataFolderAside*>(
    ::testing::AddGlobalTestEnvironment(new DataFolderAside(kTestSoftwareName)));
// The tests' own stores into the file open (a row set up, a trigger made)
// are allowed on the test program's thread, where the window runs too: made
// as the program starts, on its main thread, beneath every limit a test or
// the window sets. The window's handlers store as they do in the program,
// only where they set a limit of their own (asTheProgram).
const DeviceDataDB::ForModel g_testStores{DeviceDataDB::ForModel::OpenFile{}};
// A control event posted to the window: wparam the event record.
const UINT kPostedControlEvent = WM_APP + 0x3A7;

struct PostedEvent
{
    UINT id, code;
    UINT_PTR wparam;
    LONG_PTR lparam;
};

// The main window with the one thing a test adds: posted control events.
class HarnessWindow : public KeyboardDlg
{
public:
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        if (msg == kPostedControlEvent) {
            std::unique_ptr<PostedEvent> event(reinterpret_cast<PostedEvent*>(wparam));
            return OnMessage(event->id, event->code, event->wparam, event->lparam);
        }
        Handling handling(*this, false, msg, UINT(wparam));
        const DeviceDataDB::ForModel asTheProgram(L"");
        return KeyboardDlg::OnWindowMessage(msg, wparam, lparam);
    }
    LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override
    {
        // The main tab's change event switches the page: UI thread only.
        HWND window = GetSafeHwnd();
        if (id == 68 && window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
            ++offThreadPageSwitches;
        Handling handling(*this, true, id, code);
        if (handling.Counted()) {
            std::lock_guard<std::mutex> hold(nestLock_);
            events_.push_back({id, code, wparam});
        }
        const DeviceDataDB::ForModel asTheProgram(L"");
        return KeyboardDlg::OnMessage(id, code, wparam, lparam);
    }
    std::vector<MainWindowHarness::ControlEvent> Events()
    {
        std::lock_guard<std::mutex> hold(nestLock_);
        return events_;
    }
    // The window's messages and control events being handled now, outermost
    // first, with how long each has run (read from any thread).
    std::string InProgress()
    {
        std::lock_guard<std::mutex> hold(nestLock_);
        std::string text;
        for (const Entry& entry : nest_) {
            char part[96];
            std::snprintf(part, sizeof(part), "%s%s %u (%u) for %lu ms", text.empty() ? "" : " > ",
                          entry.control ? "control" : "message", entry.what, entry.detail,
                          GetTickCount() - entry.since);
            text += part;
        }
        return text;
    }
    std::atomic<int> offThreadPageSwitches{0};
    // Worker steps (a task, or an idle step) ended so far.
    void Run() override
    {
        KeyboardDlg::Run();
        ++workerSteps;
    }
    std::atomic<int> workerSteps{0};

private:
    struct Entry
    {
        bool control;
        UINT what, detail;
        DWORD since;
    };
    // Kept while a handler runs on the window's thread (the worker's own
    // calls are not counted).
    class Handling
    {
    public:
        Handling(HarnessWindow& window, bool control, UINT what, UINT detail) : window_(window)
        {
            HWND hwnd = window.GetSafeHwnd();
            counted_ = hwnd && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
            if (!counted_) return;
            std::lock_guard<std::mutex> hold(window_.nestLock_);
            window_.nest_.push_back({control, what, detail, GetTickCount()});
        }
        bool Counted() const { return counted_; }
        ~Handling()
        {
            if (!counted_) return;
            std::lock_guard<std::mutex> hold(window_.nestLock_);
            if (!window_.nest_.empty()) window_.nest_.pop_back();
        }

    private:
        HarnessWindow& window_;
        bool counted_ = false;
    };
    std::mutex nestLock_;
    std::vector<Entry> nest_;
    std::vector<MainWindowHarness::ControlEvent> events_;  // guarded by nestLock_
};

std::wstring Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return wchar_t(towupper(c)); });
    return text;
}

}  // namespace

bool ProcessSimBus::IsConfigInterface(const wchar_t* devicePath)
{
    if (!devicePath) return false;
    std::wstring path = Upper(devicePath);
    for (const HidInterfaceInfo& info : Enumerate(0, 0)) {
        if (info.usagePage != 0xFF60 || info.usage != 0x61) continue;
        wchar_t ids[32];
        swprintf(ids, 32, L"VID_%04X&PID_%04X", info.vendorId, info.productId);
        if (path.find(ids) != std::wstring::npos) return true;
    }
    return false;
}

ProcessSimBus& SimulatedHid()
{
    static ProcessSimBus* bus = [] {
        auto* created = new ProcessSimBus;  // lives as long as the process's manager
        HidDeviceManager::UseProcessPlatform(created);
        return created;
    }();
    return *bus;
}

void ResetBus()
{
    ProcessSimBus& bus = SimulatedHid();
    HidDeviceManager::Instance().CloseAll();
    for (const HidInterfaceInfo& info : bus.Enumerate(0, 0)) {
        bus.Unplug(info.interfaceNumber);
        bus.Interface(info.interfaceNumber).device = nullptr;
    }
    bus.ClearLog();
}

std::wstring DevicePathOf(int vendorId, int productId, int interfaceNumber)
{
    wchar_t path[128];
    swprintf(path, 128,
             L"\\\\?\\HID#VID_%04X&PID_%04X&MI_%02X#7&1a2b3c4d&0&0000#"
             L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
             vendorId, productId, interfaceNumber);
    return path;
}

MainWindowHarness::MainWindowHarness()
{
    SimulatedHid();
    WEXA::Manager::SetDeviceName(kTestSoftwareName);
    g_dataFolderAside->PutAside();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Kestrova Test");
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kestrova Test", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    dlg_.reset(new HarnessWindow);
    // Only a test's harness is watched: a benchmark's may run as long as asked.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    testOver_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (test)
        testWatch_ = std::thread([this, name] {
            if (WaitForSingleObject(testOver_, kTestLimitMs) != WAIT_TIMEOUT) return;
            const std::string doing = InProgress();
            std::fprintf(stderr, "\n*** %s still runs after %lu ms (the window is in: %s)\n",
                         name.c_str(), static_cast<unsigned long>(kTestLimitMs),
                         doing.empty() ? Dispatching().c_str() : doing.c_str());
            std::fflush(stderr);
            TakeStacksAndEnd(3, 3000);
        });
    dlg_->Hooks().SetTaskObserver(&MainWindowHarness::OnTask, this);
    dlg_->Hooks().SetEndProcess(&MainWindowHarness::OnExit, this);
    dlg_->Hooks().SetPause(&MainWindowHarness::OnPause, this);
}

MainWindowHarness::~MainWindowHarness()
{
    // The watch ends first: what it reads of the window goes with Stop.
    SetEvent(testOver_);
    if (testWatch_.joinable()) testWatch_.join();
    CloseHandle(testOver_);
    Stop();
    ResetBus();
}

bool MainWindowHarness::Start(int showCommand, DWORD pumpMs)
{
    if (!lockedSends_) {
        lockedSends_.reset(new LockedSendWatch(dlg_->DeviceStateLock()));
        const DWORD timerThread = TimerThread();
        KeyboardDlg* dlg = dlg_.get();
        lockedSends_->NameThreads([dlg, timerThread](DWORD thread) -> std::string {
            if (thread == dlg->GetThreadId()) return "worker";
            if (thread == timerThread) return "multimedia timer";
            return {};
        });
    }
    if (!modalWatch_)
        modalWatch_.reset(new ModalLoopWatch(kModalLoopLimitMs, [this] {
            const std::string doing = InProgress();
            return doing.empty() ? Dispatching() : doing;
        }));
    HWND window = dlg_->CreateMainWindow(showCommand);
    if (!window) return false;
    if (pumpMs) {
        Pump(pumpMs);
        // The pages are built just after the first frame (a user's first click
        // or key builds them at once); an event a test raises itself does not,
        // so the window is handed over with them built.
        if (IsWindowVisible(window)) PumpUntil([this] { return dlg_->PagesBuilt(); }, 20000);
    }
    return true;
}

bool MainWindowHarness::StartAgain(int showCommand, DWORD pumpMs)
{
    Stop();
    DeviceDataDB::Instance()->CloseDevice();
    dlg_.reset(new HarnessWindow);
    dlg_->Hooks().SetTaskObserver(&MainWindowHarness::OnTask, this);
    dlg_->Hooks().SetEndProcess(&MainWindowHarness::OnExit, this);
    dlg_->Hooks().SetPause(&MainWindowHarness::OnPause, this);
    if (boxAnswer_) dlg_->Hooks().SetMessageBox(&MainWindowHarness::OnMessageBox, this);
    {
        std::lock_guard<std::mutex> hold(lock_);
        tasks_.clear();
    }
    return Start(showCommand, pumpMs);
}

void MainWindowHarness::RecordMessageBoxes(int answer)
{
    RecordMessageBoxes([answer](const MessageBoxRecord&) { return answer; });
}

void MainWindowHarness::RecordMessageBoxes(MessageBoxAnswer answerer)
{
    boxAnswer_ = std::move(answerer);
    dlg_->Hooks().SetMessageBox(&MainWindowHarness::OnMessageBox, this);
}

std::vector<std::wstring> MainWindowHarness::MessageBoxes() const
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::wstring> texts;
    for (const MessageBoxRecord& box : boxes_) texts.push_back(box.message);
    return texts;
}

std::vector<MainWindowHarness::MessageBoxRecord> MainWindowHarness::MessageBoxRecords() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return boxes_;
}

void MainWindowHarness::ClearMessageBoxes()
{
    std::lock_guard<std::mutex> hold(lock_);
    boxes_.clear();
}

int MainWindowHarness::OnMessageBox(void* self, HWND, const wchar_t* message, const wchar_t* title,
                                    MessageBoxKind kind)
{
    auto* harness = static_cast<MainWindowHarness*>(self);
    const MessageBoxRecord box{message ? message : L"", title ? title : L"", int(kind)};
    {
        std::lock_guard<std::mutex> hold(harness->lock_);
        harness->boxes_.push_back(box);
    }
    return harness->boxAnswer_ ? harness->boxAnswer_(box) : IDOK;
}

HWND MainWindowHarness::Window() const
{
    return dlg_ ? dlg_->GetSafeHwnd() : nullptr;
}

std::vector<MainWindowHarness::ControlEvent> MainWindowHarness::ControlEvents() const
{
    return dlg_ ? static_cast<HarnessWindow*>(dlg_.get())->Events() : std::vector<ControlEvent>();
}

int MainWindowHarness::OffThreadPageSwitches() const
{
    return dlg_ ? static_cast<HarnessWindow*>(dlg_.get())->offThreadPageSwitches.load() : 0;
}

void MainWindowHarness::EndWatches()
{
    modalWatch_.reset();
    lockedSends_.reset();
}

std::vector<std::string> MainWindowHarness::LockedSends() const
{
    return lockedSends_ ? lockedSends_->Violations() : std::vector<std::string>();
}

void MainWindowHarness::Stop()
{
    if (!dlg_) return;
    dlg_->StopWorker();
    EXPECT_EQ(OffThreadPageSwitches(), 0)
        << "a page was switched on a thread other than the window's";
    for (const std::string& line : LockedSends())
        ADD_FAILURE() << "the worker made the UI thread wait with the device-state lock held: "
                      << line;
    lockedSends_.reset();
    if (IsWindow(dlg_->GetSafeHwnd())) dlg_->Shutdown();
    PumpPending();
    modalWatch_.reset();
    dlg_.reset();
    HidDeviceManager::Instance().CloseAll();
}

LONG MainWindowHarness::SendControlEvent(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return dlg_->OnMessage(id, code, wparam, lparam);
}

void MainWindowHarness::PostControlEvent(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    auto* event = new PostedEvent{id, code, wparam, lparam};
    if (!PostMessageW(Window(), kPostedControlEvent, reinterpret_cast<WPARAM>(event), 0))
        delete event;
}

bool MainWindowHarness::Click(UINT id)
{
    WEXA::MControl* control = dlg_->Ctl(id);
    if (!control || !control->IsVisible()) return false;
    RECT rect = control->GetRect();
    // A control without a place cannot be clicked.
    if (IsRectEmpty(&rect)) return false;
    return SendClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool MainWindowHarness::SendHoverAt(POINT client)
{
    HWND window = Window();
    const LPARAM at = MAKELPARAM(client.x, client.y);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    if (dlg_->GetPaintManager()->GetHoverControl()) return true;
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    PaintNow();
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    return dlg_->GetPaintManager()->GetHoverControl() != nullptr;
}

namespace {

// A left press sent as a message that no control takes would start moving
// the window, and Wine's move loop would wait for a real release that the
// messages after it can never be: while one is sent the window stays put
// (a press left untaken then shows in what the test looks at next).
class NoWindowMove
{
public:
    explicit NoWindowMove(WEXA::PaintManager* pm) : pm_(pm), was_(pm->m_bWndDrag)
    {
        pm_->EnableWndDrag(0);
    }
    ~NoWindowMove() { pm_->EnableWndDrag(was_); }
    NoWindowMove(const NoWindowMove&) = delete;
    NoWindowMove& operator=(const NoWindowMove&) = delete;

private:
    WEXA::PaintManager* pm_;
    int was_;
};

}  // namespace

bool MainWindowHarness::SendClickAt(POINT client, bool right)
{
    if (!SendHoverAt(client)) return false;
    const LPARAM at = MAKELPARAM(client.x, client.y);
    NoWindowMove still(dlg_->GetPaintManager());
    SendMessageW(Window(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                 at);
    SendMessageW(Window(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    return true;
}

bool MainWindowHarness::SendDragAt(POINT from, POINT to, int steps)
{
    if (!SendHoverAt(from)) return false;
    HWND window = Window();
    NoWindowMove still(dlg_->GetPaintManager());
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        SendMessageW(
            window, WM_MOUSEMOVE, MK_LBUTTON,
            MAKELPARAM(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    return true;
}

bool MainWindowHarness::KeyPoint(int keyCode, POINT& at)
{
    auto* picture = dlg_->CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (!picture) return false;
    for (const WEXA::KEY_INFO* key : picture->GetKeyItems()) {
        if (key->nKeyCode != keyCode) continue;
        CRect r = picture->GetRealRect(CRect(key->rcKey));
        r.OffsetRect(picture->GetRect().left, picture->GetRect().top);
        at = r.CenterPoint();
        return picture->GetKeyCodeByPoint(r.CenterPoint()) == keyCode;
    }
    return false;
}

WEXA::TabCtrlEx* MainWindowHarness::CategoryTabs()
{
    return dlg_->CtlAs<WEXA::TabCtrlEx>(ids::keys::kFunctionTypeTab);
}

bool MainWindowHarness::CategoryTabPoint(int category, POINT& at)
{
    WEXA::TabCtrlEx* tabs = CategoryTabs();
    if (!tabs) return false;
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        if (tabs->GetItemData(i) != category) continue;
        const CRect r = tabs->GetRect();
        at = POINT{r.left + 20, r.top + 43 * i + 21};
        return true;
    }
    return false;
}

int MainWindowHarness::TileIndex(int value)
{
    auto* grid = dlg_->CtlAs<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    if (!grid) return -1;
    for (int i = 0; i < grid->GetItemCount(); ++i)
        if (grid->GetItemData(i) == value) return i;
    return -1;
}

bool MainWindowHarness::TilePoint(int value, POINT& at)
{
    auto* grid = dlg_->CtlAs<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    const int index = TileIndex(value);
    if (index < 0) return false;
    // A tile the grid's scroll cuts is wheeled whole into view first, as a
    // user would: its middle may lie outside the grid, where a press takes
    // nothing and starts moving the window instead.
    for (int notch = 0; notch < 40; ++notch) {
        PaintNow();
        CRect tile = grid->GetItemRect(index);
        if (tile.IsRectEmpty()) return false;
        const CRect view = grid->GetRect();
        tile.OffsetRect(view.left, view.top);
        if (tile.top >= view.top && tile.bottom <= view.bottom) {
            at = tile.CenterPoint();
            return true;
        }
        POINT over = view.CenterPoint();
        ClientToScreen(Window(), &over);
        const short delta = tile.top < view.top ? WHEEL_DELTA : -WHEEL_DELTA;
        SendMessageW(Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)),
                     MAKELPARAM(over.x, over.y));
    }
    return false;
}

void MainWindowHarness::RaiseTilePick(int value)
{
    auto* grid = dlg_->CtlAs<WEXA::KeyFuncValue>(ids::keys::kFunctionValueList);
    ASSERT_NE(grid, nullptr);
    const int index = TileIndex(value);
    ASSERT_GE(index, 0) << "no tile " << value;
    grid->SetSelectItem(index);
    SendControlEvent(ids::keys::kFunctionValueList, 2, 0, index);
}

bool MainWindowHarness::CardPoint(int deviceType, POINT& at)
{
    auto* cards = dlg_->CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    if (!cards || !cards->IsVisible()) return false;
    // A card is placed when it is drawn: its drawing comes after it is added.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < cards->GetItemCount(); ++i) {
            WEXA::DEVICEITEM_INFO card;
            if (!cards->GetDevice(i, card) || card.nDeviceId != deviceType) continue;
            if (IsRectEmpty(&card.rcItem)) break;
            const RECT list = cards->GetRect();
            at = POINT{list.left + (card.rcItem.left + card.rcItem.right) / 2,
                       list.top + (card.rcItem.top + card.rcItem.bottom) / 2};
            return true;
        }
        PaintNow();
    }
    return false;
}

bool MainWindowHarness::WaitForCard(int deviceType, DWORD timeoutMs)
{
    auto* cards = dlg_->CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    POINT at;
    return cards &&
           PumpUntil(
               [&] {
                   return cards->IsVisible() && cards->GetDeviceState(deviceType) > 0 &&
                          CardPoint(deviceType, at);
               },
               timeoutMs) &&
           WaitForWorkerSteps(1, timeoutMs) && HandlePosted();
}

bool MainWindowHarness::WaitForCardGone(int deviceType, DWORD timeoutMs)
{
    auto* cards = dlg_->CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    return cards && PumpUntil([&] { return cards->GetDeviceState(deviceType) <= 0; }, timeoutMs) &&
           WaitForWorkerSteps(1, timeoutMs) && HandlePosted();
}

bool MainWindowHarness::MainTabItemPoint(int itemId, POINT& at)
{
    WEXA::MTabCtrl* tab = dlg_->MainTab();
    if (!tab || !tab->IsVisible()) return false;
    for (int i = 0; i < tab->GetItemCount(); ++i) {
        if (tab->GetItemID(i) != itemId) continue;
        const WEXA::TabItemInfo* item = tab->GetItemInfo(i);
        if (!tab->GetItemVisible(i) || !item || IsRectEmpty(&item->rect)) return false;
        at = POINT{(item->rect.left + item->rect.right) / 2,
                   (item->rect.top + item->rect.bottom) / 2};
        return true;
    }
    return false;
}

void MainWindowHarness::ShowPage(int itemId)
{
    WEXA::MTabCtrl* tab = dlg_->MainTab();
    ASSERT_NE(tab, nullptr);
    tab->SetVisible(1);
    PaintNow();
    POINT at;
    ASSERT_TRUE(MainTabItemPoint(itemId, at)) << "no tab item shows page " << itemId;
    ASSERT_TRUE(SendClickAt(at)) << "page " << itemId;
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Host().CurrentPage() == itemId; }))
        << "page " << itemId << " did not come";
}

void MainWindowHarness::ChooseCategory(int category, ClickBy by)
{
    WEXA::TabCtrlEx* tabs = CategoryTabs();
    ASSERT_NE(tabs, nullptr);
    POINT at;
    ASSERT_TRUE(CategoryTabPoint(category, at)) << "no tab carries category " << category;
    if (by == ClickBy::RealInput)
        ClickAt(at);
    else {
        SendClickAt(at);
        Pump(20);
    }
    ASSERT_EQ(tabs->GetCurData(), category);
}

namespace {

// Key releases the window's thread has taken from its queue, counted by a
// keyboard hook on that thread (whoever pumps: Pump, a menu or a dialog).
std::atomic<unsigned> g_keyUpsTaken{0};
WORD g_keyUpWatched = 0;

LRESULT CALLBACK CountKeyUps(int code, WPARAM wParam, LPARAM lParam)
{
    const bool released = (lParam & (LPARAM(1) << 31)) != 0;
    if (code == HC_ACTION && released && WORD(wParam) == g_keyUpWatched) ++g_keyUpsTaken;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

namespace {

// Pointer messages of one kind this thread has taken from its queue, counted
// by a mouse hook on the thread (whoever pumps: Pump, a menu, a move loop).
std::atomic<unsigned> g_pointerTaken{0};
UINT g_pointerWatched = 0, g_pointerWatchedToo = 0;
// When the last of them was taken: milliseconds of the performance counter.
std::atomic<double> g_pointerTakenAtMs{0};

double CounterMs()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

LRESULT CALLBACK CountPointer(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION &&
        (UINT(wParam) == g_pointerWatched || UINT(wParam) == g_pointerWatchedToo)) {
        g_pointerTakenAtMs = CounterMs();
        ++g_pointerTaken;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

double MainWindowHarness::PointerTakenAtMs() const
{
    return g_pointerTakenAtMs.load();
}

bool MainWindowHarness::PointerTaken(UINT message, const std::function<void()>& send,
                                     DWORD timeoutMs, UINT orMessage)
{
    g_pointerWatched = message;
    g_pointerWatchedToo = orMessage ? orMessage : message;
    const unsigned before = g_pointerTaken.load();
    HHOOK hook = SetWindowsHookExW(WH_MOUSE, CountPointer, nullptr, GetCurrentThreadId());
    send();
    const bool taken = PumpUntil([&] { return g_pointerTaken.load() != before; }, timeoutMs);
    if (hook) UnhookWindowsHookEx(hook);
    return taken;
}

void MainWindowHarness::MoveMouseTo(POINT client, DWORD glideMs, int steps)
{
    HWND window = Window();
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    POINT to = client;
    ClientToScreen(window, &to);
    POINT from;
    GetCursorPos(&from);
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        const POINT at = {from.x + (to.x - from.x) * i / steps,
                          from.y + (to.y - from.y) * i / steps};
        // The display's pointer goes there first: Wine moves it for an
        // injected move only when the move is not held by a low-level mouse
        // hook (a key capture's), and a pointer left behind on the display
        // later pulls the system's back (a click then lands where it was).
        SetCursorPos(at.x, at.y);
        SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
        Pump(glideMs / DWORD(steps));
    }
}

bool MainWindowHarness::ClickAt(POINT client, DWORD moveToClickMs)
{
    MoveMouseTo(client, 0, 1);
    Pump(moveToClickMs);
    return ClickHere();
}

bool MainWindowHarness::ClickHere()
{
    // The finger lifts 30 ms later whatever the window does with the press
    // meanwhile (a press that starts moving the window keeps this thread in
    // the system's move loop until the button comes up). The click is over
    // once this thread has taken the release (in the client area or not).
    return PointerTaken(
        WM_LBUTTONUP,
        [this] {
            SendPointerInput(MOUSEEVENTF_LEFTDOWN);
            // This thread pumps until the release is sent: a low-level hook
            // of the window's own (a key capture) is called on this thread,
            // and the release's SendInput waits for it.
            std::atomic<bool> sent{false};
            std::thread release([&sent] {
                Sleep(30);
                SendPointerInput(MOUSEEVENTF_LEFTUP);
                sent = true;
            });
            Pump(30);
            PumpUntil([&] { return sent.load(); }, 10000);
            release.join();
        },
        5000, WM_NCLBUTTONUP);
}

bool MainWindowHarness::WheelHere(bool towardsUser)
{
    return PointerTaken(WM_MOUSEWHEEL, [towardsUser] {
        SendPointerInput(MOUSEEVENTF_WHEEL, POINT{0, 0},
                         DWORD(towardsUser ? -WHEEL_DELTA : WHEEL_DELTA));
    });
}

bool MainWindowHarness::TypeKey(WORD vk, bool withCtrl)
{
    HWND window = Window();
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    // The key counts as typed once the window has taken its last release (the
    // character it makes is handed out before that release).
    g_keyUpWatched = withCtrl ? WORD(VK_CONTROL) : vk;
    const unsigned before = g_keyUpsTaken.load();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, CountKeyUps, nullptr, GetCurrentThreadId());
    if (withCtrl) SendKeyInput(VK_CONTROL, false);
    SendKeyInput(vk, false);
    SendKeyInput(vk, true);
    if (withCtrl) SendKeyInput(VK_CONTROL, true);
    const bool taken = PumpUntil([&] { return g_keyUpsTaken.load() != before; }, 5000);
    if (hook) UnhookWindowsHookEx(hook);
    return taken;
}

void MainWindowHarness::TypeText(const wchar_t* text)
{
    for (; text && *text; ++text) TypeKey(WORD(towupper(*text)));
}

LONG MainWindowHarness::SendDeviceChange(bool arrival, const std::wstring& path)
{
    size_t bytes = sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + path.size() * sizeof(wchar_t);
    std::vector<BYTE> buffer(bytes, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    record->dbcc_size = DWORD(bytes);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    wcscpy(record->dbcc_name, path.c_str());
    return LONG(SendMessageW(Window(), WM_DEVICECHANGE,
                             arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                             reinterpret_cast<LPARAM>(record)));
}

std::wstring MainWindowHarness::DevicePathOfPort(int port)
{
    const sim::SimInterface& face = Bus().Interface(port);
    for (const DeviceEntry& mode : KeyboardDlgTestAccess::Config(*dlg_).deviceModes) {
        if (mode.vendorId != face.vendorId || mode.productId != face.productId) continue;
        const size_t at = mode.hidInterface.find(L"&MI_");
        if (at != std::wstring::npos)
            return DevicePathOf(face.vendorId, face.productId,
                                int(wcstol(mode.hidInterface.c_str() + at + 4, nullptr, 16)));
    }
    return DevicePathOf(face.vendorId, face.productId, 1);
}

void MainWindowHarness::Pump(DWORD milliseconds)
{
    // The animated background keeps the queue busy: the time is checked
    // between messages, not only when the queue is empty.
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            dispatchMessage_ = msg.message;
            dispatchWparam_ = msg.wParam;
            dispatchWindow_ = msg.hwnd;
            dispatchSince_ = GetTickCount();
            dispatching_ = true;
            DispatchMessageW(&msg);
            // A long message is listed before the thread counts as between
            // messages, so that a watcher finding it there sees it.
            const DWORD took = GetTickCount() - dispatchSince_;
            const bool input = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                               (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
            if (input && took > longestInput_.load()) longestInput_ = took;
            if (took >= 500) {
                wchar_t className[64] = L"";
                if (IsWindow(msg.hwnd)) GetClassNameW(msg.hwnd, className, 64);
                WEXA::MTabCtrl* tab = dlg_ ? dlg_->MainTab() : nullptr;
                char text[160];
                std::snprintf(text, sizeof(text),
                              "message 0x%04X to a %ls window: %lu ms (page %d%s)", msg.message,
                              className[0] ? className : L"thread's", took,
                              tab ? tab->GetSelectItem() : -1,
                              tab && tab->IsVisible() ? "" : ", home or settings");
                std::lock_guard<std::mutex> hold(lock_);
                if (slowDispatches_.size() < 100) slowDispatches_.push_back(text);
            }
            dispatching_ = false;
            if (GetTickCount() - start >= milliseconds) return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

std::string MainWindowHarness::InProgress() const
{
    return dlg_ ? static_cast<HarnessWindow*>(dlg_.get())->InProgress() : "";
}

std::string MainWindowHarness::Dispatching() const
{
    if (!dispatching_) return "";
    wchar_t className[64] = L"";
    if (HWND window = dispatchWindow_.load()) GetClassNameW(window, className, 64);
    char text[160];
    std::snprintf(text, sizeof(text), "message 0x%04X (wParam %llu) to a %ls window, for %lu ms",
                  dispatchMessage_.load(), static_cast<unsigned long long>(dispatchWparam_.load()),
                  className[0] ? className : L"thread's", GetTickCount() - dispatchSince_.load());
    return text;
}

DWORD MainWindowHarness::DispatchingForMs() const
{
    const DWORD since = dispatchSince_.load();
    return dispatching_ ? GetTickCount() - since : 0;
}

std::vector<std::string> MainWindowHarness::SlowDispatches() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return slowDispatches_;
}

std::vector<MainWindowHarness::TaskRecord> MainWindowHarness::Tasks() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return tasks_;
}

size_t MainWindowHarness::TaskCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return tasks_.size();
}

DWORD MainWindowHarness::LastTaskTick() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return tasks_.empty() ? 0 : tasks_.back().tick;
}

std::vector<int> MainWindowHarness::PerformedTasks() const
{
    std::vector<int> codes;
    for (const TaskRecord& record : Tasks())
        if (record.performed) codes.push_back(record.code);
    return codes;
}

bool MainWindowHarness::WaitForTasks(const std::vector<int>& codes, DWORD timeoutMs)
{
    return PumpUntil(
        [&] {
            std::vector<TaskRecord> seen = Tasks();
            for (int code : codes) {
                bool found = std::any_of(seen.begin(), seen.end(),
                                         [code](const TaskRecord& r) { return r.code == code; });
                if (!found) return false;
            }
            return true;
        },
        timeoutMs);
}

namespace {

// A message-only window of this thread that counts the markers it is handed.
LRESULT CALLBACK CountMarkers(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_APP) {
        auto* handled = reinterpret_cast<std::atomic<unsigned>*>(lparam);
        ++*handled;
        return 0;
    }
    return DefWindowProcW(window, msg, wparam, lparam);
}

HWND MarkerWindow()
{
    thread_local HWND window = nullptr;
    if (window && IsWindow(window)) return window;
    static const ATOM kind = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &CountMarkers;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestrovaTestMarkers";
        return RegisterClassW(&wc);
    }();
    if (!kind) return nullptr;
    window = CreateWindowExW(0, L"KestrovaTestMarkers", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    return window;
}

}  // namespace

bool MainWindowHarness::HandlePosted(DWORD timeoutMs)
{
    static std::atomic<unsigned> handled{0};
    HWND marker = MarkerWindow();
    if (!marker) return false;
    const unsigned until = handled.load() + 1;
    if (!PostMessageW(marker, WM_APP, 0, reinterpret_cast<LPARAM>(&handled))) return false;
    return PumpUntil([&] { return handled.load() >= until; }, timeoutMs);
}

int MainWindowHarness::WorkerSteps() const
{
    return dlg_ ? static_cast<HarnessWindow*>(dlg_.get())->workerSteps.load() : 0;
}

bool MainWindowHarness::WaitForWorkerSteps(int steps, DWORD timeoutMs)
{
    const int until = WorkerSteps() + steps;
    return PumpUntil([&] { return WorkerSteps() >= until; }, timeoutMs);
}

void MainWindowHarness::PaintNow()
{
    HWND window = Window();
    if (!window) return;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

bool MainWindowHarness::Settle(DWORD quietMs, DWORD timeoutMs)
{
    size_t lastCount = Tasks().size();
    DWORD quietSince = GetTickCount();
    return PumpUntil(
        [&] {
            size_t count = Tasks().size();
            // A task the worker has taken and still runs keeps it busy, however
            // long it takes on a loaded machine.
            if (count != lastCount || !KeyboardDlgTestAccess::Queue(*dlg_).IsIdle()) {
                lastCount = count;
                quietSince = GetTickCount();
                return false;
            }
            return GetTickCount() - quietSince >= quietMs;
        },
        timeoutMs);
}

void MainWindowHarness::OnTask(void* self, int code, bool performed)
{
    auto* harness = static_cast<MainWindowHarness*>(self);
    std::lock_guard<std::mutex> hold(harness->lock_);
    harness->tasks_.push_back({code, performed, GetTickCount()});
}

void MainWindowHarness::OnExit(void* self)
{
    ++static_cast<MainWindowHarness*>(self)->exits_;
}

void MainWindowHarness::OnPause(void* self, DWORD)
{
    ++static_cast<MainWindowHarness*>(self)->pauses_;
}

}  // namespace testutil
