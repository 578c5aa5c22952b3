// Prints what the program costs while nobody looks at it, measured from
// outside its process: Kestrova.exe is started on its own (no keyboard on
// this host), left to settle, then its CPU, the X server's and the
// wineserver's are read from the host over a stretch of wall time, as % of
// one core, beside a bare Win32 window of the same size measured in the same
// run. Then the home page with a keyboard card: the simulated keyboard lives
// only in a test process, so this benchmark starts a copy of itself that
// builds the window beside the simulated keyboard and then only runs a plain
// message loop (--card-window), and measures that copy from outside the same
// way, beside a copy that shows a bare window in the same kind of process
// (--bare-in-harness). Never fails on a figure.
//   bench_idle [--program FOLDER] [--settle S] [--seconds S] [--skip-keyboard]
//              [--keyboard-only]   (the keyboard card rows alone)
//   bench_idle --card-window       (the card window alone, e.g. to profile it:
//                                   runs until it is ended)
#include <windows.h>
// (after windows.h)
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>

#include "BenchMeasures.h"
#include "MObject.h"
#include "MPicture.h"
#include "OutsideMeasures.h"
#include "SimKeyboardModels.h"
#include "WindowTestHelpers.h"

namespace {

// Takes the home background's repaint requests as the window would.
class RequestCounter : public WEXA::MObject
{
public:
    LONG OnControlUpdate(CRect rect, int, WEXA::MControl* control) override
    {
        pixels += double(rect.Width()) * rect.Height();
        ++requests;
        if (control) control->SetUpdate(0, 0);
        return 0;
    }
    double pixels = 0;
    int requests = 0;
};

// What the home page's animated background costs whatever the host: the
// program's own picture stepped through its frames in this process, drawn on
// a 32-bit picture of the window's size. Prints the pixels each frame asks to
// repaint (and so are copied into the window, by Wine and by the X server),
// the bytes its kept frames hold, and the frames drawn through GDI+.
double WorkingSetMb()
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory))) return 0;
    return memory.WorkingSetSize / 1048576.0;
}

void HomeBackgroundFigures(const std::wstring& programFolder)
{
    const std::wstring file = programFolder + L"skins\\theme1\\home_bg.gif";
    bench::WindowProcess process;
    RequestCounter owner;
    const int w = 1400, h = 788;
    WEXA::CGifPicture gif(&owner, 31, CRect(0, 0, w, h), 1, 1);
    static DWORD now = 1000;
    gif.SetTickClock([]() -> DWORD { return now; });
    testutil::MemoryCanvas canvas(w, h);
    HDC dc = canvas.dc();
    const double before = WorkingSetMb();
    if (!gif.SetImageFile(file.c_str()) || gif.GetFrameCount() < 2) {
        std::printf("  home background: %ls does not load as an animation\n", file.c_str());
        return;
    }
    gif.SetRunState(1, 0);
    const double loaded = WorkingSetMb();
    const int frames = gif.GetFrameCount();
    // The first round keeps the frames; the second is the steady state.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) owner.pixels = owner.requests = 0;
        for (int f = 0; f < frames; ++f) {
            now += gif.GetFrameDelay(gif.GetShownFrame());
            gif.OnControlTimer();
            gif.DrawControl(dc, CRect(0, 0, w, h));
        }
    }
    std::printf(
        "  home background (inside, any host): %d frames; steady state %.0f pixels a frame "
        "asked to repaint (%.1f %% of the window, %.0f KB copied a frame at 4 bytes a pixel);\n"
        "      kept frames hold %.2f MB; %d frames drawn through GDI+\n",
        frames, owner.pixels / frames, 100.0 * owner.pixels / frames / (double(w) * h),
        owner.pixels / frames * 4 / 1024, gif.GetFrameCacheBytes() / 1048576.0,
        gif.GetFrameRenders());
    std::printf(
        "      working set: %+.1f MB once the picture is read, %+.1f MB once its frames "
        "are kept\n",
        loaded - before, WorkingSetMb() - before);
}

using bench::outside::IdleFigures;

void Row(const char* name, const IdleFigures& f, const IdleFigures* bare, const char* goal)
{
    std::printf("  %-44s program %6.2f %%  X %5.2f %%  wineserver %5.2f %%  all %6.2f %%", name,
                f.program, f.x, f.wineserver, f.All());
    if (bare) std::printf("  over bare %+6.2f %%", f.All() - bare->All());
    if (f.residentMb >= 0) std::printf("  resident %6.1f MB", f.residentMb);
    std::printf("\n      goal: %s\n", goal);
}

// A test process as the card window has it (GDI+, OLE, the languages and the
// simulated keyboard's bus, its time-outs waiting really), showing a bare
// window.
int RunBareInHarness()
{
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);
    return bench::outside::RunBareWindow();
}

// The main window on its home page with the simulated keyboard's card. The
// worker's pauses wait as the program's own do (the harness counts them
// instead); after the start-up the process only runs its message loop.
int RunCardWindow()
{
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);  // read time-outs really wait, as a device's do
    sim::SimKeyboard keyboard(sim::Model("Kestrova-K75-Air"));
    sim::SimReceiver receiver(keyboard);
    testutil::SimulatedHid().AddModel(keyboard);
    testutil::SimulatedHid().AddModelReceiver(receiver);
    testutil::MainWindowHarness h;
    h.Dlg().Hooks().SetPause(nullptr, nullptr);
    if (!h.Start(SW_SHOW)) return 1;
    // The harness's watches are the test's, not the program's.
    h.EndWatches();
    // Until the measuring process posts WM_QUIT to this thread.
    return bench::outside::RunMessageLoop();
}

void Click(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// The program on each page, measured from outside.
void MeasureProgram(const std::wstring& program, const bench::outside::Servers& servers,
                    const IdleFigures& bare, double settle, double seconds)
{
    using namespace bench::outside;
    Launched main(program, L"");
    Wait(static_cast<DWORD>(settle * 1000));
    HWND window = main.MainWindow();
    if (!window) {
        std::printf("  the program showed no window\n");
        return;
    }
    Row("home page, no keyboard (animated background)", MeasureIdle(main, servers, seconds), &bare,
        "at most 3 % in all");
    // The settings page: nothing on it changes.
    RECT client;
    GetClientRect(window, &client);
    Click(window, client.right - 126, 24);
    Wait(static_cast<DWORD>(settle * 1000));
    Row("settings page, nothing changing", MeasureIdle(main, servers, seconds), &bare,
        "at most 1 % over bare");
    Click(window, client.right - 126, 24);  // back home
    ShowWindow(window, SW_MINIMIZE);
    Wait(static_cast<DWORD>(settle * 1000));
    Row("minimised", MeasureIdle(main, servers, seconds), &bare, "at most 0.5 %");
    ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_HIDE);
    Wait(static_cast<DWORD>(settle * 1000));
    Row("hidden (as in the tray)", MeasureIdle(main, servers, seconds), &bare, "at most 0.5 %");
}

// The home page with a keyboard card, in a copy of this benchmark (the
// simulated keyboard lives only in a test process), beside a bare window in
// the same kind of process: what the card page costs over that process.
void MeasureCard(const std::wstring& self, const bench::outside::Servers& servers,
                 const IdleFigures& bare, double settle, double seconds)
{
    using namespace bench::outside;
    IdleFigures bareInHarness;
    {
        Launched copy(self, L"--bare-in-harness");
        Wait(static_cast<DWORD>(settle * 1000));
        bareInHarness = MeasureIdle(copy, servers, seconds);
        Row("bare window in a test process", bareInHarness, &bare, "the reference of the card row");
        copy.Quit(10000);
    }
    Launched copy(self, L"--card-window");
    Wait(static_cast<DWORD>(settle * 1000));
    if (!copy.MainWindow()) {
        std::printf("  the card window did not show\n");
        return;
    }
    const IdleFigures card = MeasureIdle(copy, servers, seconds);
    Row("home page with a keyboard card", card, &bare, "at most 3 % in all");
    std::printf("      over the bare window in a test process %+6.2f %% (program %+6.2f %%)\n",
                card.All() - bareInHarness.All(), card.program - bareInHarness.program);
    // Ended as the window's user would end its loop: the test process puts
    // back the data folder it put aside.
    copy.Quit(10000);
}

}  // namespace

int main()
{
    using namespace bench::outside;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (HasArgument(argc, argv, L"--bare")) return RunBareWindow();
    if (HasArgument(argc, argv, L"--bare-in-harness")) return RunBareInHarness();
    if (HasArgument(argc, argv, L"--card-window")) return RunCardWindow();
    const double settle = NumberArgument(argc, argv, L"--settle", 10);
    const double seconds = NumberArgument(argc, argv, L"--seconds", 30);
    const std::wstring program = ProgramPath(argc, argv);
    const std::wstring self = OwnFolder() + L"bench_idle.exe";
    const Servers servers = FindServers();

    std::printf("idle, measured from outside: %.0f s after %.0f s to settle (%% of one core)\n",
                seconds, settle);
    std::printf("  program: %ls\n", program.c_str());
    HomeBackgroundFigures(program.substr(0, program.find_last_of(L'\\') + 1));
    if (!servers.x || !servers.wineserver)
        std::printf("  (X server %s, wineserver %s on the host)\n",
                    servers.x ? "found" : "not found", servers.wineserver ? "found" : "not found");

    IdleFigures bare;
    {
        Launched window(self, L"--bare");
        Wait(static_cast<DWORD>(settle * 1000));
        bare = MeasureIdle(window, servers, seconds);
        Row("bare Win32 window", bare, nullptr, "the reference");
    }
    if (!HasArgument(argc, argv, L"--keyboard-only"))
        MeasureProgram(program, servers, bare, settle, seconds);
    if (!HasArgument(argc, argv, L"--skip-keyboard"))
        MeasureCard(self, servers, bare, settle, seconds);
    std::printf("      resident memory goal: no growth for any of the above\n");
    return 0;
}
