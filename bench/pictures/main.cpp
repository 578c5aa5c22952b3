// Memory and time of the picture check on large pictures: each case in a
// process of its own (the peak of resident memory is the process's), checked
// the way the program now checks a picture the user gives it, and, where the
// machine can bear it, decoded the way it used to be (decoded in full, then
// copied for the LCD page) for comparison. The served check also reports the
// longest gap between the window's 10 ms timer messages while it ran: how long
// the window did not answer.
//
//     scripts/with-wine wine build/bench_pictures.exe
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostilePictures.h"
#include "MRender.h"
#include "PictureCheck.h"

namespace {

struct Case
{
    const char* name;
    std::string (*make)();
    bool oldWay;  // the old decode is measured too (not past what the host can hold)
};

const Case kCases[] = {
    {"PNG 60000x60000 (valid, 437 KB)", [] { return testutil::BlankPng(60000, 60000); }, false},
    {"PNG 8000x8000 (valid, 7.8 KB)", [] { return testutil::BlankPng(8000, 8000); }, true},
    {"GIF 10000 frames of 10x10", [] { return testutil::ManyFrameGif(10000, 10, 10); }, true},
    {"PNG 4096x4096 (at the caps)", [] { return testutil::BlankPng(4096, 4096); }, true},
    {"GIF 1000 frames of 64x64 (at the caps)", [] { return testutil::ManyFrameGif(1000, 64, 64); },
     true},
};

double ResidentMb(bool peak)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    // The resident peak (under Wine the host's VmHWM): what the decode
    // touched, whatever allocated it.
    return double(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024.0 * 1024.0);
}

double NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

const char* FaultName(WEXA::PictureFault fault)
{
    switch (fault) {
        case WEXA::PictureFault::None: return "taken";
        case WEXA::PictureFault::CannotOpen: return "refused: cannot open";
        case WEXA::PictureFault::Empty: return "refused: empty";
        case WEXA::PictureFault::FileTooLarge: return "refused: file too large";
        case WEXA::PictureFault::NotAPicture: return "refused: not a picture";
        case WEXA::PictureFault::Damaged: return "refused: damaged";
        case WEXA::PictureFault::TooLarge: return "refused: too large";
        case WEXA::PictureFault::TooManyFrames: return "refused: too many frames";
        case WEXA::PictureFault::FramesTooLarge: return "refused: frames too large";
        case WEXA::PictureFault::DoesNotDecode: return "refused: does not decode";
        case WEXA::PictureFault::DecodeTooSlow: return "refused: decode too slow";
    }
    return "?";
}

double g_lastTick = 0, g_longestGap = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_TIMER) {
        const double now = NowMs();
        if (g_lastTick > 0 && now - g_lastTick > g_longestGap) g_longestGap = now - g_lastTick;
        g_lastTick = now;
        return 0;
    }
    return DefWindowProcW(window, msg, wparam, lparam);
}

// One case, one way, in this process: prints one line.
int RunCase(int index, const std::string& way)
{
    const Case& c = kCases[index];
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + L"kestrova_bench_picture_" + std::to_wstring(index);
    {
        const std::string bytes = c.make();
        testutil::WriteFileBytes(path, bytes);
    }
    const double before = ResidentMb(true);
    const WEXA::PictureLimits limits;
    const char* verdict = "";
    double ms = 0;
    if (way == "old") {
        // As before: decoded in full on the UI thread to see that it loads,
        // and copied at its own size for the LCD page.
        const double start = NowMs();
        Gdiplus::Image* image = WEXA::MRender::LoadImageFromFile(path.c_str());
        verdict = image ? "decoded" : "not decoded";
        delete image;
        Gdiplus::Image* copy = WEXA::MRender::LoadImageFromFileEx(path.c_str(), 0, 0);
        delete copy;
        ms = NowMs() - start;
    } else if (way == "served") {
        WNDCLASSW type = {};
        type.lpfnWndProc = WindowProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"PictureBench";
        RegisterClassW(&type);
        HWND window = CreateWindowW(L"PictureBench", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                    nullptr, nullptr, type.hInstance, nullptr);
        SetTimer(window, 1, 10, nullptr);
        const double start = NowMs();
        g_lastTick = start;
        Gdiplus::Image* image = nullptr;
        verdict =
            FaultName(WEXA::CheckPictureFileServing(window, path.c_str(), limits, &image).fault);
        ms = NowMs() - start;
        if (g_longestGap < NowMs() - g_lastTick) g_longestGap = NowMs() - g_lastTick;
        delete image;
        DestroyWindow(window);
    } else {
        const double start = NowMs();
        verdict = FaultName(WEXA::InspectPictureFile(path.c_str(), limits).fault);
        ms = NowMs() - start;
    }
    const double peak = ResidentMb(true);
    std::printf("%-40s %-8s %-26s %9.1f ms  peak resident %7.1f MB (+%.1f MB)", c.name, way.c_str(),
                verdict, ms, peak, peak - before);
    if (way == "served") std::printf("  longest UI gap %.0f ms", g_longestGap);
    std::printf("\n");
    std::fflush(stdout);
    DeleteFileW(path.c_str());
    WEXA::MRender::DropPreloadedImage();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "case") return RunCase(std::atoi(argv[2]), argv[3]);
    std::printf(
        "Picture check: each case in a process of its own; peak resident memory of that "
        "process, and in brackets its rise during the check\n");
    std::fflush(stdout);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (int i = 0; i < int(sizeof kCases / sizeof kCases[0]); ++i) {
        std::vector<std::string> ways = {"inspect", "served"};
        if (kCases[i].oldWay) ways.push_back("old");
        for (const std::string& way : ways) {
            std::wstring command = L"\"" + std::wstring(self) + L"\" case " + std::to_wstring(i) +
                                   L" " + std::wstring(way.begin(), way.end());
            STARTUPINFOW startup = {};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION process = {};
            if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process))
                continue;
            WaitForSingleObject(process.hProcess, 600000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    return 0;
}
