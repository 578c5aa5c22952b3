// Prints how long the main window stays silent while an owner opens each page
// of each keyboard model for the first time, and while the LCD model's owner
// opens the LCD page, makes a new animation, imports a GIF and picks an
// animation; also the card shown after the keyboard is plugged in again and
// after it wakes (its receiver reports it asleep, then awake), opened by a
// click. Each model runs in a process of its own (this program started with
// --model NAME), as an owner starts the program: the window with the
// simulated keyboard of that model (real time: the keyboard's pace and the
// transport's waits are real), a data folder made anew, English.
//
// The silence is measured from outside the window's thread: a thread of its
// own sends the window WM_NULL every few milliseconds (SendMessageTimeout)
// and keeps when each was sent and answered; an action's figure is the
// longest a probe sent during it waited for its answer. A bare window (a
// plain window doing nothing, on a thread of its own in the same process) is
// probed the same way throughout, and its longest wait over the same span is
// printed beside it: what the host's load alone makes of the probe.
//
// Each action is a real click (SendInput) at its control's place: the
// model's card, the main tab's entries, the LCD page's buttons and rows. The
// span of an action runs from the click until the worker has settled and
// the window has been drawn again. The host's load and CPU pressure are
// printed before and after each run. Never fails on a time.
// The home background picked and started with is measured too, each case in
// a process of its own (Backgrounds.cpp).
//   bench_pages [--runs N] [--only MODEL | --backgrounds] [--probe-ms MS]
//   bench_pages --model NAME --out FILE [--wake] [--probe-ms MS] [--profile FILE]
//               (one model's figures, appended to FILE as "action<TAB>window
//               ms<TAB>bare ms"; with --profile the window's thread is sampled
//               and the samples appended to that FILE, see StackSampler)
//   bench_pages --background N --out FILE [--probe-ms MS]
//               (one background case's figures, appended to FILE)
#include <windows.h>
// (after windows.h)
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "BenchMeasures.h"
#include "CDeviceList.h"
#include "GifWriter.h"
#include "LCDViewList.h"
#include "MTabCtrl.h"
#include "OutsideMeasures.h"
#include "Backgrounds.h"
#include "Probes.h"
#include "SimKeyboardModels.h"
#include "StacksTaker.h"
#include "services/AppEnvironment.h"
#include "services/DeleteFolder.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"

namespace {

using bench::Milliseconds;
using benchpages::BareWindowThread;
using benchpages::SilenceProbe;

// A sampling of the window's thread for --profile: every 2 ms the thread is
// stopped and its stack copied from the stack pointer up (64 kB at most); every
// word that points into this program or the library's code is kept, with its
// module (0 this program, 1 the library) and its offset from the module's
// start, after the sample's time from the action's start ("@ms"). Read off line (scripts or a disassembler): the functions found in
// the most samples of an action are where its time went.
class StackSampler
{
public:
    // Made on the thread to sample.
    explicit StackSampler(DWORD threadId)
    {
        thread_ = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId);
        AddModule(GetModuleHandleW(nullptr));
        AddModule(GetModuleHandleW(L"Wexa.dll"));
        // Made on the sampled thread: its stack's bounds.
        // (the committed region this frame lies in runs up to the stack's top)
        MEMORY_BASIC_INFORMATION region = {};
        VirtualQuery(&region, &region, sizeof region);
        stackBase_ = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize;
        stackLimit_ = reinterpret_cast<ULONG_PTR>(region.AllocationBase);
        worker_ = std::thread([this] { Run(); });
    }
    ~StackSampler()
    {
        quit_ = true;
        worker_.join();
        CloseHandle(thread_);
    }
    // Writes the samples taken within [from, to] under `name`.
    void Write(FILE* out, const std::string& name, double from, double to)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Sample& sample : samples_) {
            if (sample.at < from || sample.at > to) continue;
            std::fprintf(out, "%s\t@%.1f", name.c_str(), sample.at - from);
            for (const auto& word : sample.words)
                std::fprintf(out, " %d:%lx", word.first, word.second);
            std::fprintf(out, "\n");
        }
    }

private:
    struct Sample
    {
        double at;
        std::vector<std::pair<int, unsigned long>> words;
    };
    void AddModule(HMODULE module)
    {
        MODULEINFO info = {};
        GetModuleInformation(GetCurrentProcess(), module, &info, sizeof info);
        modules_.push_back({reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll),
                            reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll) + info.SizeOfImage});
    }
    void Run()
    {
        // Nothing is allocated while the thread is stopped: it may hold the
        // heap's lock.
        std::vector<ULONG_PTR> stack(16384);
        while (!quit_) {
            Sleep(2);
            if (SuspendThread(thread_) == DWORD(-1)) continue;
            CONTEXT context = {};
            context.ContextFlags = CONTEXT_CONTROL;
            ULONG_PTR ip = 0;
            size_t words = 0;
            if (GetThreadContext(thread_, &context)) {
#if defined(_WIN64)
                const ULONG_PTR sp = context.Rsp;
                ip = context.Rip;
#else
                const ULONG_PTR sp = context.Esp;
                ip = context.Eip;
#endif
                if (sp > stackLimit_ && sp < stackBase_) {
                    words = std::min(stack.size(), size_t(stackBase_ - sp) / sizeof(ULONG_PTR));
                    memcpy(stack.data(), reinterpret_cast<const void*>(sp),
                           words * sizeof(ULONG_PTR));
                }
            }
            ResumeThread(thread_);
            Sample sample{Milliseconds(), {}};
            Keep(ip, sample);
            for (size_t i = 0; i < words; ++i) Keep(stack[i], sample);
            std::lock_guard<std::mutex> hold(lock_);
            samples_.push_back(std::move(sample));
        }
    }
    void Keep(ULONG_PTR word, Sample& sample)
    {
        for (size_t m = 0; m < modules_.size(); ++m)
            if (word >= modules_[m].first && word < modules_[m].second)
                sample.words.push_back(
                    {int(m), static_cast<unsigned long>(word - modules_[m].first)});
    }

    HANDLE thread_;
    ULONG_PTR stackBase_ = 0, stackLimit_ = 0;
    std::vector<std::pair<ULONG_PTR, ULONG_PTR>> modules_;
    std::atomic<bool> quit_{false};
    std::thread worker_;
    std::mutex lock_;
    std::vector<Sample> samples_;  // guarded by lock_
};

// ---- one model, in a process of its own ----

// When the copy last began a step (see RunModel).
std::atomic<double> g_stageAt{0};

struct Row
{
    std::string action;
    double from = 0, to = 0;
};

class ModelRun
{
public:
    ModelRun(const sim::SimModel& model, bool wake, DWORD probeMs, std::wstring profile)
        : model_(model),
          wake_(wake),
          probeMs_(probeMs),
          profile_(std::move(profile))
    {}

    // The figures, one line an action; false when the window did not come
    // as it should (what failed is printed).
    bool Run(std::vector<std::string>& lines);

private:
    KeyboardDlg& Dlg() { return h_->Dlg(); }
    size_t TaskCount(int code) const
    {
        size_t n = 0;
        for (const auto& task : h_->Tasks()) n += task.code == code;
        return n;
    }
    // The window drawn and its controls in their places.
    void Paint()
    {
        InvalidateRect(h_->Window(), nullptr, FALSE);
        h_->PaintNow();
    }
    // A real click at a point of the client area; the pointer then leaves to
    // a place where it hovers nothing.
    bool RealClick(POINT at)
    {
        const bool taken = h_->ClickAt(at, 60);
        h_->MoveMouseTo(POINT{2, 780}, 0, 1);
        return taken;
    }
    static POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Waits until what the action started is over: posted messages handled,
    // the worker quiet, the page's slide over, then the window drawn.
    void Finish()
    {
        h_->HandlePosted();
        h_->Settle(300, 60000);
        if (WEXA::MTabCtrl* tab = Dlg().MainTab())
            h_->PumpUntil([&] { return !tab->IsSliding(); }, 10000);
        h_->Pump(300);
        h_->HandlePosted();
    }
    // Runs the action and keeps its span.
    template <class Action>
    bool Measure(const std::string& name, Action action)
    {
        Paint();
        h_->Pump(200);
        std::fprintf(stderr, "  %s: %s\n", model_.name, name.c_str());
        std::fflush(stderr);
        g_stageAt = Milliseconds();
        const double from = Milliseconds();
        const bool done = action();
        Finish();
        rows_.push_back(Row{name, from, Milliseconds()});
        if (!done)
            std::fprintf(stderr, "  %s: %s did not happen as asked\n", model_.name, name.c_str());
        return done;
    }
    bool ClickCard();
    bool ClickTab(int position);
    bool LcdActions();
    bool PlugAgain();
    bool WakeAgain();
    bool Home();

    const sim::SimModel& model_;
    bool wake_;
    DWORD probeMs_;
    std::wstring profile_;
    std::unique_ptr<testutil::MainWindowHarness> h_;
    std::unique_ptr<sim::SimKeyboard> keyboard_;
    std::unique_ptr<sim::SimReceiver> receiver_;
    int port_ = -1;
    std::vector<Row> rows_;
};

bool ModelRun::ClickCard()
{
    auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    if (!cards || !cards->IsVisible()) return false;
    WEXA::DEVICEITEM_INFO card;
    int index = -1;
    for (int i = 0; i < cards->GetItemCount(); ++i)
        if (cards->GetDevice(i, card) && card.nDeviceId == model_.deviceType && card.nOnline)
            index = i;
    if (index < 0 || !cards->GetDevice(index, card)) return false;
    RECT at = card.rcItem;
    OffsetRect(&at, cards->GetRect().left, cards->GetRect().top);
    const size_t before = TaskCount(TASK_DEVICE_SELECTED);
    if (!RealClick(Middle(at))) return false;
    return h_->PumpUntil([&] { return TaskCount(TASK_DEVICE_SELECTED) > before; }, 60000);
}

bool ModelRun::ClickTab(int position)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    if (!tab || !tab->GetItemVisible(position)) return false;
    if (!RealClick(Middle(tab->GetItemInfo(position)->rect))) return false;
    return h_->PumpUntil([&] { return tab->GetSelectItem() == position; }, 10000);
}

bool ModelRun::Home()
{
    auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
    return h_->PumpUntil([&] { return cards && cards->IsVisible(); }, 60000);
}

bool ModelRun::LcdActions()
{
    auto* layers = Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return false;
    // New: a layer of its own, empty.
    Measure("LCD: new animation", [&] {
        const int rows = layers->GetItemCount();
        if (!RealClick(Middle(Dlg().Ctl(ids::lcd::kLayerAddButton)->GetRect()))) return false;
        return h_->PumpUntil([&] { return layers->GetItemCount() == rows + 1; }, 10000);
    });
    // A GIF of the screen's size, 60 frames of moving stripes at 50 ms.
    const int w = 240, hgt = 135, frames = 60;
    std::vector<testutil::GifFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<unsigned char> pixels(size_t(w * hgt));
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = static_cast<unsigned char>(((x + y) / 12 + f) % 4);
        list.push_back(testutil::GifFrame{0, 5, pixels});
    }
    static std::wstring gif;
    gif = GetDataFolder() + L"bench pages stripes.gif";
    if (!testutil::WriteGif(gif, w, hgt, list)) {
        std::fprintf(stderr, "  the GIF could not be written\n");
        return false;
    }
    Dlg().Hooks().SetLcdFileChooser(
        [](void*, HWND, int kind, std::vector<std::wstring>& paths) {
            if (kind != 1) return false;
            paths.push_back(gif);
            return true;
        },
        nullptr);
    Measure("LCD: import a GIF (60 frames)", [&] {
        const int rows = layers->GetItemCount();
        if (!RealClick(Middle(Dlg().Ctl(ids::lcd::kImportGifButton)->GetRect()))) return false;
        return h_->PumpUntil([&] { return layers->GetItemCount() == rows + 1; }, 60000);
    });
    // Pick: the first animation of the list (the screen's own, copied).
    Measure("LCD: pick an animation", [&] {
        Paint();
        const RECT list = layers->GetRect();
        const int first = std::max(0, layers->GetFirstVisible());
        const POINT row = {list.left + 100,
                           list.top + 150 * (0 - first) + 60 - layers->GetCanvasOffset()};
        if (!RealClick(row)) return false;
        return h_->PumpUntil([&] { return layers->GetCurSel() == 0; }, 10000);
    });
    return true;
}

bool ModelRun::PlugAgain()
{
    const sim::SimInterface& face = h_->Bus().Interface(port_);
    const std::wstring path = testutil::DevicePathOf(face.vendorId, face.productId, 1);
    h_->Bus().Unplug(port_);
    h_->SendDeviceChange(false, path);
    if (!Home()) return false;
    Finish();
    Measure("plugged in again: the card comes", [&] {
        h_->Bus().Plug(port_);
        h_->SendDeviceChange(true, path);
        auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        return h_->PumpUntil([&] { return cards->GetDeviceState(model_.deviceType) > 0; }, 60000);
    });
    return Measure("card opened after the plug", [&] { return ClickCard(); });
}

bool ModelRun::WakeAgain()
{
    h_->Bus().Change([this] { receiver_->SetKeyboardOnline(false); });
    if (!Home()) return false;
    Finish();
    Measure("awake again: the card comes", [&] {
        h_->Bus().Change([this] { receiver_->SetKeyboardOnline(true); });
        auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        return h_->PumpUntil(
            [&] { return cards->IsVisible() && cards->GetDeviceState(model_.deviceType) > 0; },
            60000);
    });
    return Measure("card opened after the wake", [&] { return ClickCard(); });
}

void Stage(const char* text)
{
    g_stageAt = Milliseconds();
    std::fprintf(stderr, "%10.0f %s\n", Milliseconds(), text);
    std::fflush(stderr);
}

bool ModelRun::Run(std::vector<std::string>& lines)
{
    Stage("process");
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);
    keyboard_.reset(new sim::SimKeyboard(model_));
    h_.reset(new testutil::MainWindowHarness);
    // The program's data as on a first start: no database, no animations.
    bench::FreshDataFolder();
    DeleteFolder(GetDataFolder() + L"led\\");
    DeleteFolder(GetDataFolder() + L"default_led\\");
    if (wake_) {
        receiver_.reset(new sim::SimReceiver(*keyboard_));
        port_ = h_->Bus().AddModelReceiver(*receiver_);
    } else {
        port_ = h_->Bus().AddModel(*keyboard_);
    }
    Stage("start");
    if (!h_->Start(SW_SHOW) || !h_->WaitForTasks({TASK_INIT}, 60000)) {
        std::fprintf(stderr, "  %s: the window did not start\n", model_.name);
        return false;
    }
    Stage("started");
    h_->EndWatches();
    HWND window = h_->Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetForegroundWindow(window);
    bench::StillBackground(*h_);
    h_->RecordMessageBoxes(IDOK);
    Stage("bare");
    BareWindowThread bare([&] { h_->Pump(5); });
    Stage("probes");
    SilenceProbe probe(window, probeMs_), bareProbe(bare.Window(), probeMs_);
    std::unique_ptr<StackSampler> sampler;
    if (!profile_.empty()) sampler.reset(new StackSampler(GetCurrentThreadId()));
    Stage("settle");
    h_->Settle(300, 60000);
    h_->Pump(500);
    Stage("settled");

    bool whole =
        Measure(wake_ ? "card opened (first time, by receiver)" : "card opened (first time)",
                [&] { return ClickCard(); });
    if (whole && !wake_) {
        WEXA::MTabCtrl* tab = Dlg().MainTab();
        for (int position = 1; tab && position < tab->GetItemCount(); ++position) {
            if (!tab->GetItemVisible(position) || tab->GetSelectItem() == position) continue;
            const WEXA::TabItemInfo* item = tab->GetItemInfo(position);
            std::string name = "page ";
            for (const wchar_t* c = item->text.GetString(); *c; ++c)
                name += *c < 128 ? char(*c) : '?';
            Measure(name, [&] { return ClickTab(position); });
        }
        // The page the card opened on was shown first by the card.
        if (model_.lcd) whole = LcdActions() && whole;
        whole = PlugAgain() && whole;
    } else if (whole) {
        whole = WakeAgain();
    }

    probe.Stop([&] { h_->Pump(5); });
    bareProbe.Stop();
    bare.End([&] { h_->Pump(5); });
    if (sampler) {
        if (FILE* out = _wfopen(profile_.c_str(), L"a")) {
            for (const Row& row : rows_)
                sampler->Write(out, std::string(model_.name) + " " + row.action, row.from, row.to);
            std::fclose(out);
        }
        sampler.reset();
    }
    for (const Row& row : rows_) {
        char line[256];
        std::snprintf(line, sizeof line, "%s\t%.0f\t%.0f", row.action.c_str(),
                      probe.Longest(row.from, row.to), bareProbe.Longest(row.from, row.to));
        lines.push_back(line);
    }
    h_->Stop();
    h_.reset();
    bench::FreshDataFolder();
    DeleteFolder(GetDataFolder() + L"led\\");
    DeleteFolder(GetDataFolder() + L"default_led\\");
    return whole;
}

int RunModel(const std::string& name, const std::wstring& out, bool wake, DWORD probeMs,
             const std::wstring& profile)
{
    // A step that takes more than two minutes is a hang: where each thread
    // stands is printed, and the copy ends.
    g_stageAt = Milliseconds();
    std::thread([] {
        for (;;) {
            Sleep(1000);
            if (Milliseconds() - g_stageAt > 120000) testutil::TakeStacksAndEnd(4, 2000);
        }
    }).detach();
    ModelRun run(sim::Model(name.c_str()), wake, probeMs, profile);
    std::vector<std::string> lines;
    const bool whole = run.Run(lines);
    FILE* file = _wfopen(out.c_str(), L"a");
    if (!file) return 2;
    for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
    return whole ? 0 : 1;
}

// ---- the measuring process ----

std::string HostLoad()
{
    std::string load;
    HANDLE file = CreateFileW(L"Z:\\proc\\loadavg", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char text[128] = {};
        DWORD got = 0;
        ReadFile(file, text, sizeof text - 1, &got, nullptr);
        CloseHandle(file);
        load.assign(text, got);
    }
    std::string pressure = bench::outside::ReadHostPressure();
    pressure = pressure.substr(0, pressure.find('\n'));
    while (!load.empty() && load.back() == '\n') load.pop_back();
    return "load " + load + "; cpu pressure " + pressure;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 128 ? char(c) : '?';
    return out;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Starts this program with `arguments` (and the file it writes to and the
// probe's period) and waits for it; the lines it wrote, split at their tabs.
std::vector<std::vector<std::string>> RunCopy(const std::wstring& arguments,
                                              const std::string& what, DWORD probeMs)
{
    std::vector<std::vector<std::string>> rows;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring out = std::wstring(temp) + L"kestrova-bench-pages.txt";
    DeleteFileW(out.c_str());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments + L" --out \"" + out +
                           L"\" --probe-ms " + std::to_wstring(probeMs);
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    std::fflush(stdout);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &info)) {
        std::printf("  %s: cannot start the measuring copy\n", what.c_str());
        return rows;
    }
    if (WaitForSingleObject(info.hProcess, 600000) == WAIT_TIMEOUT) {
        std::printf("  %s: no end after 10 minutes\n", what.c_str());
        TerminateProcess(info.hProcess, 3);
        WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    FILE* file = _wfopen(out.c_str(), L"r");
    if (!file) return rows;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> fields;
        size_t at = 0;
        for (size_t tab; (tab = text.find('\t', at)) != std::string::npos; at = tab + 1)
            fields.push_back(text.substr(at, tab - at));
        fields.push_back(text.substr(at));
        if (fields.size() >= 3) rows.push_back(fields);
    }
    std::fclose(file);
    DeleteFileW(out.c_str());
    return rows;
}

// One model's lines: the action, the window's and the bare window's figures.
std::vector<std::pair<std::string, std::pair<double, double>>> MeasureModel(
    const std::string& model, bool wake, DWORD probeMs)
{
    std::vector<std::pair<std::string, std::pair<double, double>>> rows;
    for (const auto& fields :
         RunCopy(L"--model " + Wide(model) + (wake ? L" --wake" : L""), model, probeMs))
        rows.push_back({fields[0], {atof(fields[1].c_str()), atof(fields[2].c_str())}});
    return rows;
}

}  // namespace

int main()
{
    using namespace bench::outside;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const DWORD probeMs = DWORD(NumberArgument(argc, argv, L"--probe-ms", 10));
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--model") == 0) {
            std::wstring out, profile;
            for (int j = 1; j + 1 < argc; ++j) {
                if (wcscmp(argv[j], L"--out") == 0) out = argv[j + 1];
                if (wcscmp(argv[j], L"--profile") == 0) profile = argv[j + 1];
            }
            return RunModel(Narrow(argv[i + 1]), out, HasArgument(argc, argv, L"--wake"), probeMs,
                            profile);
        }
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--background") == 0) {
            std::wstring out;
            for (int j = 1; j + 1 < argc; ++j)
                if (wcscmp(argv[j], L"--out") == 0) out = argv[j + 1];
            return benchpages::RunBackground(_wtoi(argv[i + 1]), out, probeMs);
        }
    const int runs = std::max(1, int(NumberArgument(argc, argv, L"--runs", 1)));
    std::string only;
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--only") == 0) only = Narrow(argv[i + 1]);
    // The background cases run unless one model is asked for; alone with
    // --backgrounds.
    const bool backgroundsOnly = HasArgument(argc, argv, L"--backgrounds");
    const bool backgrounds = backgroundsOnly || only.empty();

    std::printf(
        "first showings: the window's longest silence (ms), measured from outside with\n"
        "WM_NULL every %lu ms, beside a bare window's over the same span (same probe)\n",
        static_cast<unsigned long>(probeMs));
#if defined(_WIN64)
    std::printf("build: x86_64\n");
#else
    std::printf("build: i686\n");
#endif
    // Rows in order, each run's figures.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::pair<double, double>>> figures;
    // The background cases' figures: the window's, the bare window's, when
    // the first frame showed, the frames drawn.
    const std::vector<std::string> cases = benchpages::BackgroundCases();
    std::map<std::string, std::vector<std::vector<double>>> shown;
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d: before: %s\n", run + 1, HostLoad().c_str());
        for (size_t i = 0; backgrounds && i < cases.size(); ++i)
            for (const auto& fields :
                 RunCopy(L"--background " + std::to_wstring(i), cases[i], probeMs)) {
                std::vector<double> values;
                for (size_t f = 1; f < fields.size(); ++f)
                    values.push_back(atof(fields[f].c_str()));
                shown[fields[0]].push_back(values);
            }
        for (const sim::SimModel& model : sim::Models()) {
            if (backgroundsOnly || (!only.empty() && only != model.name)) continue;
            for (int wake = 0; wake <= (model.HasReceiver() ? 1 : 0); ++wake)
                for (const auto& row : MeasureModel(model.name, wake == 1, probeMs)) {
                    const std::string key = std::string(model.name) + "  " + row.first;
                    if (!figures.count(key)) order.push_back(key);
                    figures[key].push_back(row.second);
                }
        }
        std::printf("run %d: after:  %s\n", run + 1, HostLoad().c_str());
    }
    if (!shown.empty()) {
        std::printf(
            "\nthe home background, picked or started with: the window's longest silence\n"
            "from the pick (or the start) until the first frame showed and each frame\n"
            "was drawn once; when the first frame showed; the frames drawn\n");
        std::printf("%-60s %s\n", "case", "window ms (bare ms) first shown ms [drawn], each run");
        for (const std::string& name : cases) {
            std::printf("%-60s", name.c_str());
            for (const auto& v : shown[name])
                if (v.size() >= 4)
                    std::printf(" %6.0f (%3.0f) %6.0f [%.0f]", v[0], v[1], v[2], v[3]);
            std::printf("\n");
        }
    }
    std::printf("\n%-60s %s\n", "model  action", "window ms (bare ms), each run");
    for (const std::string& key : order) {
        std::printf("%-60s", key.c_str());
        for (const auto& f : figures[key]) std::printf(" %6.0f (%3.0f)", f.first, f.second);
        std::printf("\n");
    }
    std::vector<double> all;
    for (const auto& entry : figures)
        for (const auto& f : entry.second) all.push_back(f.first);
    if (!all.empty())
        std::printf(
            "\nover every action and run: median %.0f ms, longest %.0f ms; over 300 ms: %d of %d\n",
            bench::Median(all), *std::max_element(all.begin(), all.end()),
            int(std::count_if(all.begin(), all.end(), [](double v) { return v > 300; })),
            int(all.size()));
    return 0;
}
