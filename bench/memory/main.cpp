// Prints what the program's memory holds at idle on the home page with a
// keyboard card, part by part: the main window on its home page beside the
// simulated keyboard (in this process, as bench_idle's card window has it),
// left to settle, then the process's resident memory as the host counts it
// (anonymous, file-backed, shared) and what the window keeps: the pictures of
// the engine's cache (as 32-bit pixels once drawn), the window's background
// picture, the frames the animated pictures keep, the controls' off-screen
// pictures, the drawing surfaces and the private fonts' bytes. Beside them a
// bare window in a process of its own (bench_idle --bare) for the reference.
// Never fails on a figure.
//   bench_memory [--settle S]   (5 s)
#include <windows.h>
// (after windows.h)
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "MPicture.h"
#include "MText.h"
#include "OutsideMeasures.h"
#include "PaintManager.h"
#include "PrivateFonts.h"
#include "SimKeyboardModels.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace {

double Mb(double bytes)
{
    return bytes / 1048576.0;
}

// Committed memory of the process by kind, as Windows sees it.
struct Committed
{
    double image = 0, mapped = 0, priv = 0;  // bytes
};

Committed WalkCommitted()
{
    Committed c;
    MEMORY_BASIC_INFORMATION info = {};
    const char* at = nullptr;
    while (VirtualQuery(at, &info, sizeof(info)) == sizeof(info)) {
        if (info.State == MEM_COMMIT) {
            if (info.Type == MEM_IMAGE)
                c.image += double(info.RegionSize);
            else if (info.Type == MEM_MAPPED)
                c.mapped += double(info.RegionSize);
            else
                c.priv += double(info.RegionSize);
        }
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return c;
}

size_t BitmapBytes(HDC dc)
{
    if (!dc) return 0;
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP b = {};
    if (!bitmap || GetObjectW(bitmap, sizeof(b), &b) != sizeof(b)) return 0;
    // The 1x1 stock bitmap of a DC with nothing selected counts nothing.
    if (b.bmWidth <= 1 && b.bmHeight <= 1) return 0;
    return size_t(b.bmWidthBytes) * size_t(b.bmHeight);
}

struct ControlParts
{
    size_t offscreen = 0;  // the controls' own pictures (memory and animation DCs)
    int offscreenControls = 0;
    size_t textDrawings = 0;
    int controls = 0;
};

void Walk(WEXA::MControl* control, ControlParts& parts)
{
    if (!control) return;
    ++parts.controls;
    // The kinds are told by their class names (RTTI does not cross into the
    // library); the home animation is found by its id (main).
    const std::wstring kind = control->GetClassNameW();
    if (kind == L"MText")
        parts.textDrawings += static_cast<WEXA::MText*>(control)->GetKeptDrawingBytes();
    const size_t own = BitmapBytes(control->m_hMemDC) + BitmapBytes(control->m_hAnimateDC);
    if (own) {
        parts.offscreen += own;
        ++parts.offscreenControls;
    }
    for (WEXA::MControl* child : control->m_controls) Walk(child, parts);
    for (WEXA::MControl* area : control->m_areas) Walk(area, parts);
}

struct Picture
{
    std::wstring name;
    double bytes;
};

void PrintWindowParts(WEXA::PaintManager& engine, RECT client)
{
    // The engine's picture cache.
    std::vector<Picture> pictures;
    double pictureBytes = 0;
    auto add = [&](const WEXA::ImgResInfo* info, const std::wstring& name) {
        if (!info || !info->pImage) return;
        const double bytes = double(info->pImage->GetWidth()) * info->pImage->GetHeight() * 4;
        pictureBytes += bytes;
        pictures.push_back({name, bytes});
    };
    for (const auto& entry : engine.m_imgByPath) add(entry.second.get(), entry.first.first);
    for (const auto& entry : engine.m_imgByProgramRes)
        add(entry.second.get(), L"program resource " + std::to_wstring(entry.first));
    for (const auto& entry : engine.m_imgByLibraryRes)
        add(entry.second.get(), L"library resource " + std::to_wstring(entry.first));
    std::sort(pictures.begin(), pictures.end(),
              [](const Picture& a, const Picture& b) { return a.bytes > b.bytes; });
    std::printf("  pictures of the engine's cache:  %7.2f MB as 32-bit pixels (%zu pictures)\n",
                Mb(pictureBytes), pictures.size());
    for (size_t i = 0; i < pictures.size() && i < 6; ++i) {
        const std::wstring& n = pictures[i].name;
        std::printf("      %7.2f MB  %ls\n", Mb(pictures[i].bytes),
                    n.substr(n.find_last_of(L"\\/") + 1).c_str());
    }
    if (engine.m_pBkImage)
        std::printf("  window background picture:       %7.2f MB as 32-bit pixels\n",
                    Mb(double(engine.m_pBkImage->GetWidth()) * engine.m_pBkImage->GetHeight() * 4));

    ControlParts parts;
    for (WEXA::MControl* control : engine.GetControls()) Walk(control, parts);
    std::printf("  controls' off-screen pictures:   %7.2f MB (%d of %d controls)\n",
                Mb(double(parts.offscreen)), parts.offscreenControls, parts.controls);
    std::printf("  texts' kept drawings:            %7.2f MB\n", Mb(double(parts.textDrawings)));

    BITMAP surface = {};
    HBITMAP surfaceBitmap = engine.GetPaintSurface();
    const double surfaceBytes =
        surfaceBitmap && GetObjectW(surfaceBitmap, sizeof(surface), &surface) == sizeof(surface)
            ? double(surface.bmWidthBytes) * surface.bmHeight
            : 0.0;
    std::printf(
        "  drawing surfaces:                %7.2f MB (the window's surface %.2f MB and its "
        "background of the same size; client %ldx%ld)\n",
        Mb(2 * surfaceBytes), Mb(surfaceBytes), client.right, client.bottom);
    int fonts = 0;
    const size_t fontBytes = WEXA::PrivateFonts::KeptFontBytes(&fonts);
    std::printf("  private fonts' bytes:            %7.2f MB (%d fonts)\n", Mb(double(fontBytes)),
                fonts);
}

void PrintProcess(const char* what)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    // This process as the host names it (/proc/self would be Wine's reader).
    const bench::outside::HostMemory host =
        bench::outside::ReadHostMemory(bench::outside::OwnHostPid());
    const Committed c = WalkCommitted();
    std::printf("  %s\n", what);
    if (host.rss >= 0)
        std::printf("      resident (host): %6.1f MB = anonymous %.1f + files %.1f + shared %.1f\n",
                    host.rss, host.anon, host.file, host.shmem);
    std::printf(
        "      working set %.1f MB, private bytes %.1f MB; committed: modules %.1f MB, mapped "
        "%.1f MB, private %.1f MB\n",
        Mb(double(counters.WorkingSetSize)), Mb(double(counters.PrivateUsage)), Mb(c.image),
        Mb(c.mapped), Mb(c.priv));
}

}  // namespace

int main()
{
    using namespace bench::outside;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (HasArgument(argc, argv, L"--bare")) return RunBareWindow();
    const double settle = NumberArgument(argc, argv, L"--settle", 5);
    std::printf("memory at idle, home page with a keyboard card (after %.0f s)\n", settle);
    {
        // The bare window in a process of its own: the reference.
        Launched bare(OwnFolder() + L"bench_memory.exe", L"--bare");
        Wait(static_cast<DWORD>(settle * 1000));
        const int pid = bare.HostPid();
        if (pid > 0) {
            const HostMemory host = ReadHostMemory(pid);
            std::printf(
                "  bare Win32 window (own process): resident %.1f MB = anonymous %.1f + files "
                "%.1f + shared %.1f\n",
                host.rss, host.anon, host.file, host.shmem);
        }
        bare.Quit(10000);
    }
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);
    sim::SimKeyboard keyboard(sim::Model("Kestrova-K75-Air"));
    sim::SimReceiver receiver(keyboard);
    testutil::SimulatedHid().AddModel(keyboard);
    testutil::SimulatedHid().AddModelReceiver(receiver);
    PrintProcess("this test process before the window");
    {
        testutil::MainWindowHarness h;
        h.Dlg().SetPauseFunction(nullptr, nullptr);
        if (!h.Start(SW_SHOW)) {
            std::printf("  the main window did not start\n");
            return 0;
        }
        h.Pump(DWORD(settle * 1000));
        PrintProcess("with the main window on its home page, settled");
        RECT client = {};
        GetClientRect(h.Window(), &client);
        PrintWindowParts(*h.Dlg().GetPaintManager(), client);
        // The home page's animation, whatever its class says.
        if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(ids::main::kBackgroundGif)))
            std::printf("  the home animation's kept frames: %6.2f MB (%d frames)\n",
                        Mb(double(gif->GetFrameCacheBytes())), gif->GetFrameCount());
        h.Stop();
    }
    return 0;
}
