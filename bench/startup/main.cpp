// Prints how long the program takes from process start until its window
// shows a frame that is not black, measured from outside: Kestrova.exe and a
// bare Win32 window of the same size painting a solid colour (this program
// started with --bare) are started in turn, several times each, and their
// windows looked at on the screen every few milliseconds. Also says whether
// a window was ever seen mapped and black, told apart from the desktop still
// showing where a window stands before its first frame arrives (the desktop is
// painted a colour of its own first). Then the old in-process figures
// (construction to first WM_PAINT). The program's own start-up phases
// (KESTROVA_START_TIMES, written once its deferred start-up work is done) are
// printed as medians over the measured starts. Never fails on a time.
//   bench_startup [--program FOLDER] [--runs N] [--skip-inside]
#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "Manager.h"
#include "OutsideMeasures.h"

namespace {

// The phases' medians from the program's start-up times file: one block a
// start, a line a phase ("ms since creation, CPU ms, phase"); also the time
// from the program's entry to its first frame, the part our code takes.
void PrintPhases(const std::wstring& file)
{
    FILE* in = _wfopen(file.c_str(), L"r");
    if (!in) {
        std::printf("  (no start-up phases were written)\n");
        return;
    }
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> wall, cpu;
    std::vector<double> ours;
    double entry = -1;
    int starts = 0;
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        double ms = 0, cpuMs = 0;
        int used = 0;
        if (std::sscanf(line, "%lf %lf %n", &ms, &cpuMs, &used) < 2) {
            entry = -1;
            continue;
        }
        std::string phase(line + used);
        while (!phase.empty() && (phase.back() == '\n' || phase.back() == '\r')) phase.pop_back();
        if (!wall.count(phase)) order.push_back(phase);
        wall[phase].push_back(ms);
        cpu[phase].push_back(cpuMs);
        if (phase == "entry") {
            entry = ms;
            ++starts;
        }
        if (phase == "first frame drawn" && entry >= 0) ours.push_back(ms - entry);
    }
    std::fclose(in);
    std::printf(
        "  the program's start-up phases, medians of %d starts (ms since process creation,\n"
        "  process CPU ms so far):\n",
        starts);
    for (const std::string& phase : order)
        std::printf("    %8.1f %8.1f  %s\n", bench::Median(wall[phase]), bench::Median(cpu[phase]),
                    phase.c_str());
    if (!ours.empty())
        std::printf("  entry to first frame drawn: median %.1f ms (min %.1f, max %.1f)\n",
                    bench::Median(ours), *std::min_element(ours.begin(), ours.end()),
                    *std::max_element(ours.begin(), ours.end()));
}

}  // namespace

int main()
{
    using namespace bench::outside;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (HasArgument(argc, argv, L"--bare")) return RunBareWindow();
    const int runs = static_cast<int>(NumberArgument(argc, argv, L"--runs", 10));
    const std::wstring program = ProgramPath(argc, argv);
    const std::wstring self = OwnFolder() + L"bench_startup.exe";

    std::printf("start-up, measured from outside: process start to the first non-black frame\n");
    std::printf("  program: %ls\n", program.c_str());
    // The program writes its start-up phases here (see PrintPhases).
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring phases = std::wstring(temp) + L"kestrova-bench-start-phases.txt";
    SetEnvironmentVariableW(L"KESTROVA_START_TIMES", phases.c_str());
    MeasureStart(self, L"--bare", 10000);  // warm both (DLLs, fonts, pictures)
    MeasureStart(program, L"", 20000, phases);
    DeleteFileW(phases.c_str());
    std::vector<double> bare, main, mapped, bareMb, mainMb, bareGap, mainGap;
    int blackStarts = 0, bareBlack = 0, desktopStarts = 0, bareDesktop = 0, missed = 0;
    bool desktopKnown = true;
    for (int i = 0; i < runs; ++i) {
        const StartFigures b = MeasureStart(self, L"--bare", 10000);
        const StartFigures m = MeasureStart(program, L"", 20000, phases);
        if (b.paintedMs >= 0) {
            bare.push_back(b.paintedMs);
            bareGap.push_back(b.paintedMs - b.mappedMs);
        }
        desktopKnown = desktopKnown && b.desktopKnown && m.desktopKnown;
        if (b.blackSeen) ++bareBlack;
        if (b.desktopSeen) ++bareDesktop;
        if (m.desktopSeen) ++desktopStarts;
        if (b.residentMb >= 0) bareMb.push_back(b.residentMb);
        if (m.residentMb >= 0) mainMb.push_back(m.residentMb);
        if (m.paintedMs >= 0) {
            main.push_back(m.paintedMs);
            mapped.push_back(m.mappedMs);
            mainGap.push_back(m.paintedMs - m.mappedMs);
        } else {
            ++missed;
        }
        if (m.blackSeen) ++blackStarts;
    }
    const double b = bench::Median(bare), m = bench::Median(main);
    std::printf("  %d starts each, alternated; medians:\n", runs);
    std::printf("  bare Win32 window:        %8.1f ms  resident %6.1f MB at its first frame\n", b,
                bench::Median(bareMb));
    std::printf(
        "  Kestrova main window:     %8.1f ms  resident %6.1f MB at its first frame"
        "  (window first mapped at %.1f ms)\n",
        m, bench::Median(mainMb), bench::Median(mapped));
    std::printf("  ratio: %.2f  (goal: at most 2)\n", b > 0 ? m / b : 0.0);
    std::printf(
        "  starts with the window seen mapped and black: %d of %d  (goal: none; bare: %d)\n",
        blackStarts, runs, bareBlack);
    if (desktopKnown)
        std::printf(
            "  starts with the window visible before its first frame reached the screen (the\n"
            "  desktop, painted a colour of its own, still showing): Kestrova %d, bare %d of %d;\n"
            "  median time so: Kestrova %.1f ms, bare %.1f ms\n",
            desktopStarts, bareDesktop, runs, bench::Median(mainGap), bench::Median(bareGap));
    else
        std::printf("  the desktop keeps no paint here: black and not yet drawn look the same\n");
    if (missed) std::printf("  starts that showed no frame within 20 s: %d\n", missed);
    PrintPhases(phases);
    DeleteFileW(phases.c_str());
    SetEnvironmentVariableW(L"KESTROVA_START_TIMES", nullptr);

    if (HasArgument(argc, argv, L"--skip-inside")) return 0;
    // Inside this process: construction to the first WM_PAINT handled.
    bench::WindowProcess process;
    testutil::SimulatedHid();  // no keyboard: the program's own HID stack is not asked
    WEXA::Manager::SetDeviceName(L"Kestrova Bench");
    WEXA::Manager::SetInstance(GetModuleHandleW(nullptr));
    std::vector<double> inBare, inMain, create;
    bench::BareWindowFirstPaintMs();
    bench::MainWindowFirstPaintMs();
    for (int i = 0; i < 5; ++i) {
        double created = 0;
        inBare.push_back(bench::BareWindowFirstPaintMs());
        inMain.push_back(bench::MainWindowFirstPaintMs(&created));
        create.push_back(created);
    }
    std::printf("inside this process, construction to first paint, median of 5:\n");
    std::printf("  bare %.1f ms, main window %.1f ms (of which creation %.1f ms)\n",
                bench::Median(inBare), bench::Median(inMain), bench::Median(create));
    return 0;
}
