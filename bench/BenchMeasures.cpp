// The window benchmarks' measures: CPU time, start-up, idle CPU, stream frames,
// waits and the process's objects and memory.
#include "BenchMeasures.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "BenchClock.h"
#include "KeyboardDlgTestAccess.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "PaintObservers.h"
#include "TabCtrlEx.h"
#include "WexaGdiplus.h"
#include "device/DeviceCommands.h"
#include "services/AppEnvironment.h"
#include "services/db/DeviceDataDB.h"

namespace bench {

namespace {

// The paints of the window measured (each paint hands its surface over).
WEXA::PaintManager* g_paintsOf = nullptr;
uint64_t g_paints = 0;
// The observer is called for the paints of any engine, so those of other windows are filtered out
// here.
void CountPaint(WEXA::PaintManager* engine, const WEXA::PaintSurfaceView&)
{
    if (engine == g_paintsOf) ++g_paints;
}

double FileTimeMs(const FILETIME& t)
{
    // FILETIME counts 100 ns units, 10000 to the millisecond: 156250 gives 15.625 ms.
    return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}

// Set by BareProc and TimedMainWindow and waited for by PumpUntilPainted. A measure must clear it
// before it creates its window, or the flag of the previous one would end the wait at once.
bool g_painted = false;

LRESULT CALLBACK BareProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_PAINT) {
        // BeginPaint and EndPaint mark the window's area as valid; without them Windows would keep
        // sending WM_PAINT. The flag is set after EndPaint, so the fill is part of the time
        // measured.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &paint);
        g_painted = true;
        return 0;
    }
    return DefWindowProcW(window, msg, wparam, lparam);
}

HWND CreateBareWindow()
{
    // The class is registered on the first call only, as a second registration of the same name
    // would fail. A failed first attempt is remembered, and every later call returns null.
    static bool registered = [] {
        WNDCLASSW cls = {};
        cls.lpfnWndProc = BareProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"KestrovaBenchBare";
        cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassW(&cls) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, L"KestrovaBenchBare", L"bare", WS_POPUP | WS_VISIBLE, 260, 146, 1400,
                           788, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void PumpUntilPainted()
{
    MSG msg;
    // The flag is tested before each wait, so a paint that came while the window was being created
    // ends the loop without blocking. WM_QUIT ends it too.
    while (!g_painted && GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The main window, telling when its first paint is done.
class TimedMainWindow : public KeyboardDlg
{
public:
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        // The base class handles the message first, so the flag means that the paint is finished
        // and not merely begun.
        LONG result = KeyboardDlg::OnWindowMessage(msg, wparam, lparam);
        if (msg == WM_PAINT) g_painted = true;
        return result;
    }
};

// Counts over the whole recorded list, so a caller that waits for a new task compares with a count
// taken beforehand.
size_t Count(const testutil::MainWindowHarness& h, int code)
{
    size_t n = 0;
    for (const auto& task : h.Tasks())
        if (task.code == code) ++n;
    return n;
}

// GDI objects from the handle table the system maps into the process (what
// GetGuiResources would count), for systems where it is not implemented: Wine
// keeps a 24-byte entry per handle, its type non-zero while in use.
long GdiObjectsFromHandleTable(std::string* kinds = nullptr)
{
    // Built from fixed-size types, so that 32-bit and 64-bit processes see the same layout; the
    // assertion below holds it to 24 bytes.
    struct Entry
    {
        UINT64 object;
        ULONG owner;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 user;
    };
    static_assert(sizeof(Entry) == 24, "handle table entry");
    typedef LONG(WINAPI * QueryFn)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    // Looked up at run time. If the function is not there or the query fails, the result is -1,
    // which stands apart from a count of zero.
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query ||
        query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
        return -1;
    auto* peb = reinterpret_cast<BYTE*>(basic.PebBaseAddress);
    // The place of the table pointer inside the process environment block depends on the pointer
    // size.
    const size_t offset = sizeof(void*) == 4 ? 0x94 : 0xF8;  // GdiSharedHandleTable
    const Entry* table = *reinterpret_cast<Entry* const*>(peb + offset);
    if (!table) return -1;
    long used = 0;
    // Indexed by the type byte, so 256 counters cover every value it can take.
    long byKind[256] = {};
    for (int i = 0; i < 0x10000; ++i)
        if (table[i].type) {
            ++used;
            ++byKind[table[i].type];
        }
    if (kinds) {
        // The kinds as the table numbers them.
        static const struct
        {
            UCHAR type;
            const char* name;
        } kNames[] = {{0x01, "DC"},     {0x04, "region"},    {0x08, "palette"},
                      {0x09, "bitmap"}, {0x0a, "font"},      {0x10, "brush"},
                      {0x30, "pen"},    {0x41, "memory DC"}, {0x50, "ext pen"}};
        kinds->clear();
        // Starts at 1 because type 0 marks a free entry. The text follows the type numbers, with
        // unnamed types shown in hex, for example "DC 3, kind 0x5 1, font 12".
        for (int type = 1; type < 256; ++type) {
            if (!byKind[type]) continue;
            const char* name = nullptr;
            for (const auto& known : kNames)
                if (known.type == type) name = known.name;
            char part[48];
            if (name)
                std::snprintf(part, sizeof(part), "%s%s %ld", kinds->empty() ? "" : ", ", name,
                              byKind[type]);
            else
                std::snprintf(part, sizeof(part), "%skind %#x %ld", kinds->empty() ? "" : ", ",
                              type, byKind[type]);
            *kinds += part;
        }
    }
    return used;
}

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

BOOL CALLBACK CountOwn(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Returning TRUE goes on with the next window; FALSE would end the whole enumeration at the
    // first window of another process.
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<long*>(count);
    // EnumChildWindows also visits the children of children, so CountChild does not have to
    // recurse.
    EnumChildWindows(window, CountChild, count);
    return TRUE;
}

// The process's windows, top-level and child, standing in for its USER objects.
long OwnWindows()
{
    long count = 0;
    EnumWindows(CountOwn, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool GuiResourcesWork()
{
    // A result of 0 can be a true count, so the error code has to tell the cases apart. It is
    // cleared first, or an old ERROR_CALL_NOT_IMPLEMENTED could be taken for this call's.
    SetLastError(0);
    const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return n != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

WindowProcess::WindowProcess()
{
    CountGdiplusObjects();
    Gdiplus::GdiplusStartupInput input;
    // The token is needed again by the destructor, which shuts OLE and GDI+ down in the reverse
    // order of this start.
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    OleInitialize(nullptr);
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
}

WindowProcess::~WindowProcess()
{
    OleUninitialize();
    Gdiplus::GdiplusShutdown(token_);
}

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // Kernel and user time of all the process's threads together, so the sum can grow faster than
    // the wall clock.
    return FileTimeMs(kernel) + FileTimeMs(user);
}

double ThreadCpuMs(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    // A null or unsuitable handle gives 0 on every call, so differences between two readings come
    // out as 0 as well.
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// The values are passed by copy, so sorting leaves the caller's order alone. With an even count
// the upper of the two middle values is taken: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double BareWindowFirstPaintMs()
{
    g_painted = false;
    const double start = Milliseconds();
    HWND window = CreateBareWindow();
    PumpUntilPainted();
    // Read before the window is destroyed, so that closing it does not count.
    const double ms = Milliseconds() - start;
    DestroyWindow(window);
    return ms;
}

double MainWindowFirstPaintMs(double* createMs)
{
    g_painted = false;
    const double start = Milliseconds();
    auto* dialog = new TimedMainWindow;
    dialog->CreateMainWindow(SW_SHOW);
    // An intermediate reading on the same clock: it covers construction and creation, and the
    // value returned covers these plus the wait for the first paint.
    if (createMs) *createMs = Milliseconds() - start;
    PumpUntilPainted();
    const double ms = Milliseconds() - start;
    dialog->Shutdown();
    delete dialog;
    return ms;
}

// CPU time of the whole process as a share of wall time, where 100 means one core fully busy: 30
// ms of CPU in 2000 ms gives 1.5.
double IdlePercent(testutil::MainWindowHarness& h, DWORD milliseconds)
{
    h.Pump(1500);  // start-up work and task 1 done
    const double cpu0 = ProcessCpuMs();
    const double t0 = Milliseconds();
    h.Pump(milliseconds);
    const double wall = Milliseconds() - t0;
    return wall > 0 ? (ProcessCpuMs() - cpu0) * 100.0 / wall : 0.0;
}

double BareWindowIdlePercent(DWORD milliseconds)
{
    HWND window = CreateBareWindow();
    auto pump = [](DWORD ms) {
        const DWORD start = GetTickCount();
        // The unsigned subtraction stays right when GetTickCount wraps around to 0.
        while (GetTickCount() - start < ms) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Sleeps until a message arrives, for 2 ms at most. Without this wait the loop would
            // spin, and its own CPU time would swamp the idle figure.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
    };
    // Lets the creation and first paint of the window pass before the readings start.
    pump(500);
    const double cpu0 = ProcessCpuMs();
    const double t0 = Milliseconds();
    pump(milliseconds);
    const double wall = Milliseconds() - t0;
    const double cpu = ProcessCpuMs() - cpu0;
    DestroyWindow(window);
    return wall > 0 ? cpu * 100.0 / wall : 0.0;
}

void StillBackground(testutil::MainWindowHarness& h)
{
    // Nothing happens when control 31 is absent. The cast is unchecked, so this id has to belong
    // to a CGifPicture.
    if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(31))) gif->SetRunState(0, 0);
}

void FreshDataFolder()
{
    // Comes first because Windows does not normally delete a file that is still held open.
    DeviceDataDB::Instance()->CloseDevice();
    const std::wstring db = GetDataFolder() + L"db\\";
    CreateDirectoryTree(db);
    WIN32_FIND_DATAW found;
    // The star after ".db" also catches files with something added to that ending, so companions
    // of a database go with it.
    HANDLE search = FindFirstFileW((db + L"*_data_2.db*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((db + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool OpenDevicePages(testutil::MainWindowHarness& h)
{
    // Tasks of earlier selections may be in the list already, so the wait below is for the count
    // to rise and not for a task to be present.
    const size_t before = Count(h, TASK_DEVICE_SELECTED);
    h.SendControlEvent(81, 2);
    if (!h.PumpUntil([&] { return Count(h, TASK_DEVICE_SELECTED) > before; }, 20000)) return false;
    h.Settle(300, 20000);
    WEXA::MTabCtrl* tab = h.Dlg().MainTab();
    return tab && tab->IsVisible();
}

bool StreamEffects(testutil::MainWindowHarness& h, int mode, Tone& tone, double toneSeconds)
{
    KeyboardDlg& dlg = h.Dlg();
    StillBackground(h);
    dlg.SetCaptureSource(KeyboardAudio::CaptureSource::DefaultRecording);
    dlg.StartCapture();
    // The tone is started only when a length was asked for and PULSE_SERVER is set, as the
    // conditions are tested in this order. The return value tells whether the tone plays, not
    // whether the effects run.
    const bool playing = toneSeconds > 0 &&
                         GetEnvironmentVariableW(L"PULSE_SERVER", nullptr, 0) > 0 &&
                         tone.Start(440.0, toneSeconds);
    dlg.MainTab()->SetSelectItem(3);  // the effect page
    if (auto* modes = dlg.CtlAs<WEXA::TabCtrlEx>(242)) modes->SetCurData(mode);
    h.SendControlEvent(242, 2);
    // Gives the stream time to get going, so that a measure taken afterwards does not include its
    // start.
    h.Pump(1500);
    return playing;
}

namespace {

// The colour maker's computations, watched from its own thread: when each
// ended and the CPU time each took.
struct ColourSteps
{
    // The arrays have a fixed size, so Observe allocates nothing on the thread it measures. Steps
    // beyond this number are not recorded.
    static const int kMost = 20000;
    double readyMs[kMost] = {}, cpuMs[kMost] = {};
    std::atomic<int> count{0};
    double lastCpu = -1;
    static void Observe(void* context)
    {
        auto* self = static_cast<ColourSteps*>(context);
        // Observe runs on the maker's thread, so the current thread is the one whose time is
        // wanted.
        const double cpu = ThreadCpuMs(GetCurrentThread());
        const int i = self->count.load();
        if (i < kMost) {
            self->readyMs[i] = Milliseconds();
            // The first step has no earlier reading to subtract and is marked -1: readings of 40,
            // 43 and 47 ms give -1, 3 and 4.
            self->cpuMs[i] = self->lastCpu < 0 ? -1 : cpu - self->lastCpu;
            // Raised only after both values are in place, so Collect, which reads the count first,
            // copies complete steps even if the maker is still running.
            self->count = i + 1;
        }
        self->lastCpu = cpu;
    }
    void Collect(std::vector<double>& ready, std::vector<double>& cpu) const
    {
        const int n = count.load();
        ready.assign(readyMs, readyMs + n);
        cpu.assign(cpuMs, cpuMs + n);
    }
};

}  // namespace

StreamFigures MeasureEffectStream(testutil::MainWindowHarness& h, sim::SimHidBus& bus, int port,
                                  int seconds)
{
    StreamFigures figures;
    // Query rights are enough, as the handle serves only to read the thread's CPU times.
    HANDLE worker = OpenThread(THREAD_QUERY_INFORMATION, FALSE, h.Dlg().GetThreadId());
    // The effect colour maker computes the stream's colours for the worker.
    HANDLE maker =
        OpenThread(THREAD_QUERY_INFORMATION, FALSE,
                   KeyboardDlgTestAccess::Page<::EffectsPage>(h.Dlg()).Stream().MakerThreadId());
    // Drops the traffic from before the measurement, which would otherwise count as frames in the
    // first second.
    bus.ClearLog();
    // Static: the maker may still be in the observer once it is taken away.
    static ColourSteps steps;
    // Cleared before the observer is set, because from then on the maker's thread writes to these
    // fields.
    steps.count = 0;
    steps.lastCpu = -1;
    KeyboardDlgTestAccess::Page<::EffectsPage>(h.Dlg()).Stream().SetColourObserver(
        &ColourSteps::Observe, &steps);
    std::vector<double> frames;
    const double cpu0 = ThreadCpuMs(worker);
    const double maker0 = maker ? ThreadCpuMs(maker) : 0.0;
    // This thread pumps the window's messages, so its CPU time is the UI's.
    const double ui0 = ThreadCpuMs(GetCurrentThread());
    const uint64_t copied0 = h.Dlg().GetPaintManager()->GetBackgroundPixelsCopied();
    g_paintsOf = h.Dlg().GetPaintManager();
    g_paints = 0;
    WEXA::SetPaintSurfaceObserver(&CountPaint);
    const double t0 = Milliseconds();
    // The log is emptied once a second, so the simulated bus does not have to hold the whole run.
    for (int s = 0; s < seconds; ++s) {
        h.Pump(1000);
        const sim::SimHidBus::Log log = bus.TakeLog(port);
        for (const sim::Request& request : log.writes) {
            if (request.Command() != DeviceCommand::kEffectFrame) continue;
            // A frame goes out as several reports, and offset 0 opens a new one. Reports at 10.0,
            // 11.2 and 12.5 ms give frameFirst 10.0 and frameLast 12.5. If the log starts in the
            // middle of a frame, its remaining reports are passed over because frameLast is still
            // empty.
            if (request.Offset() == 0) {
                frames.push_back(request.atMs);
                figures.frameFirst.push_back(request.atMs);
                figures.frameLast.push_back(request.atMs);
                figures.frameHanded.push_back(request.calledMs);
            } else if (!figures.frameLast.empty()) {
                figures.frameLast.back() = request.atMs;
            }
        }
        for (const sim::ReadRecord& read : log.reads) {
            figures.readCalled.push_back(read.calledMs);
            figures.readReturned.push_back(read.returnedMs);
        }
    }
    KeyboardDlgTestAccess::Page<::EffectsPage>(h.Dlg()).Stream().SetColourObserver(nullptr,
                                                                                   nullptr);
    steps.Collect(figures.coloursReady, figures.coloursCpuMs);
    const double wall = Milliseconds() - t0;
    const double cpu = ThreadCpuMs(worker) - cpu0;
    const double makerCpu = maker ? ThreadCpuMs(maker) - maker0 : 0.0;
    const double ui = ThreadCpuMs(GetCurrentThread()) - ui0;
    const uint64_t copied = h.Dlg().GetPaintManager()->GetBackgroundPixelsCopied() - copied0;
    WEXA::SetPaintSurfaceObserver(nullptr);
    figures.paints = g_paints;
    figures.backgroundPixels = copied;
    figures.workerCpuMs = cpu;
    figures.uiCpuMs = ui;
    CloseHandle(worker);
    if (maker) CloseHandle(maker);
    figures.colourMakerCpuMs = makerCpu;

    figures.seconds = wall / 1000.0;
    figures.frames = int(frames.size());
    figures.framesPerSecond = wall > 0 ? frames.size() * 1000.0 / wall : 0.0;
    figures.workerCpuPercent = wall > 0 ? cpu * 100.0 / wall : 0.0;
    figures.uiCpuPercent = wall > 0 ? ui * 100.0 / wall : 0.0;
    figures.colourMakerCpuPercent = wall > 0 ? makerCpu * 100.0 / wall : 0.0;
    figures.backgroundPixelsPerSecond = wall > 0 ? double(copied) * 1000.0 / wall : 0.0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const double gap = frames[i] - frames[i - 1];
        figures.longestGapMs = std::max(figures.longestGapMs, gap);
        // Based on ticks of 16 ms, with a gap rounded to whole ticks: 33 ms is two ticks, so one
        // was skipped, and 50 ms is three, so two were. Gaps up to 24 ms, one and a half ticks,
        // count as a late frame and not as a skipped one.
        if (gap > 24.0) figures.ticksSkipped += int(gap / 16.0 + 0.5) - 1;
        // Bins of 4 ms, so a gap of 17 ms falls into bin 4. The last bin, 9, takes everything from
        // 36 ms up.
        ++figures.gapBins[std::min(9, int(gap / 4.0))];
    }
    return figures;
}

BusWaits WaitsOf(const sim::SimHidBus& bus, int reportPaceMs)
{
    BusWaits waits;
    // Failed writes count as reports too and are charged the same pace below.
    waits.reports = double(bus.Writes().size() + size_t(bus.FailedWrites()));
    for (int ms : bus.Sleeps()) {
        // A negative pause adds nothing to the sum. It still goes into `each`, where SleepThrough
        // skips it.
        waits.pausesMs += std::max(0, ms);
        waits.each.push_back(ms);
    }
    for (const sim::ReadRecord& read : bus.Reads()) {
        // Only reads with result 0 are counted, each with its whole timeout.
        if (read.result != 0) continue;
        waits.readWaitsMs += std::max(0, read.timeoutMs);
        waits.each.push_back(read.timeoutMs);
    }
    waits.reportMs = waits.reports * reportPaceMs;
    // One wait for each report: five reports at a pace of 2 ms add 10 ms to reportMs and five
    // entries of 2 here. The list is ordered by kind and not by time, which is enough for a total.
    waits.each.insert(waits.each.end(), size_t(waits.reports), reportPaceMs);
    return waits;
}

// Sleeps each wait separately, because the system's timer can lengthen every single Sleep. The
// result is what the waits really cost, which may be well above their sum.
double SleepThrough(const std::vector<int>& waits)
{
    const double start = Milliseconds();
    for (int ms : waits)
        if (ms > 0) Sleep(DWORD(ms));
    return Milliseconds() - start;
}

ResourceFigures TakeResourceFigures()
{
    ResourceFigures figures;
    if (GuiResourcesWork()) {
        figures.gdiObjects = long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
        figures.userObjects = long(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    } else {
        // gdiKinds is filled on this path only, since GetGuiResources gives a bare number. A
        // handle table that cannot be read shows as -1.
        figures.gdiObjects = GdiObjectsFromHandleTable(&figures.gdiKinds);
        figures.userObjects = OwnWindows();
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    // The size tells the system that the extended structure, with PrivateUsage at its end, was
    // passed.
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory)))
        // Where PrivateUsage is not filled in, the commit charge is the same figure.
        figures.privateBytes =
            double(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage);
    figures.gdiplus = LiveGdiplusObjects();
    return figures;
}

std::string ResourceSources()
{
    // Makes the same choices as TakeResourceFigures, so a change to a source there has to be made
    // here too, or the text would describe other figures.
    std::string text = GuiResourcesWork()
                           ? "GDI and USER objects: GetGuiResources"
                           : "GDI objects: used entries of the process's GDI handle table "
                             "(GetGuiResources is not implemented here); USER objects: the "
                             "process's windows, top-level and child";
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof(memory));
    text += memory.PrivateUsage ? "; private bytes: PrivateUsage"
                                : "; private bytes: PagefileUsage (PrivateUsage is not filled in "
                                  "here)";
    text +=
        "; GDI+ objects: created and not deleted, counted at the program's and Wexa.dll's "
        "imports of gdiplus.dll";
    return text;
}

}  // namespace bench
