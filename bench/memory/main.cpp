// Prints what the program's memory holds at idle on the home page with a
// keyboard card, part by part: the main window on its home page beside the
// simulated keyboard (in this process, as bench_idle's card window has it),
// left to settle, then the process's resident memory as the host counts it
// (anonymous, file-backed, shared) and what the window keeps: the pictures of
// the engine's cache (as 32-bit pixels once drawn), the window's background
// picture, the frames the animated pictures keep, the keyboard cards' kept
// picture, the controls' off-screen pictures, the drawing surfaces and the
// private fonts' bytes. Beside them a bare window in a process of its own
// (bench_idle --bare) for the reference.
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
#include "CDeviceList.h"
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

// One range of this process's memory the program knows the purpose of.
struct Known
{
    std::string kind;
    ULONG_PTR start, end;
};

// The process's heaps (bytes in blocks in use, and the large blocks among
// them: a picture's pixels, a table, a buffer), its thread stacks, and then
// every anonymous mapping the host holds resident beyond 1 MB, told by what
// lies in it.
void PrintHeapsAndMappings(const std::vector<Known>& extra)
{
    std::vector<Known> known = extra;
    std::vector<HANDLE> heaps(64);
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    heaps.resize(std::min<size_t>(count, heaps.size()));
    double busy = 0, large = 0;
    size_t blocks = 0;
    std::vector<size_t> largest;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_REGION) {
                known.push_back({"heap region", ULONG_PTR(entry.Region.lpFirstBlock),
                                 ULONG_PTR(entry.Region.lpLastBlock)});
                continue;
            }
            if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
            busy += double(entry.cbData);
            ++blocks;
            if (entry.cbData >= (256u << 10)) {
                large += double(entry.cbData);
                largest.push_back(entry.cbData);
                known.push_back({"large heap block", ULONG_PTR(entry.lpData),
                                 ULONG_PTR(entry.lpData) + entry.cbData});
            }
        }
        HeapUnlock(heap);
    }
    std::sort(largest.rbegin(), largest.rend());
    std::printf(
        "  heaps (%zu): %.2f MB in %zu blocks in use; %.2f MB of it in %zu blocks of 256 KB "
        "or more:",
        heaps.size(), Mb(busy), blocks, Mb(large), largest.size());
    for (size_t i = 0; i < largest.size() && i < 12; ++i)
        std::printf(" %.2f", Mb(double(largest[i])));
    std::printf("\n");
    // Thread stacks: the committed part above each stack's guard page.
    double stacks = 0;
    int threads = 0;
    MEMORY_BASIC_INFORMATION info = {};
    const char* at = nullptr;
    while (VirtualQuery(at, &info, sizeof(info)) == sizeof(info)) {
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD)) {
            MEMORY_BASIC_INFORMATION above = {};
            if (VirtualQuery(next, &above, sizeof(above)) == sizeof(above) &&
                above.State == MEM_COMMIT && above.AllocationBase == info.AllocationBase) {
                stacks += double(above.RegionSize);
                ++threads;
                known.push_back({"thread stack", ULONG_PTR(info.AllocationBase),
                                 ULONG_PTR(above.BaseAddress) + above.RegionSize});
            }
        }
        if (next <= at) break;
        at = next;
    }
    std::printf("  thread stacks: %.2f MB committed (%d stacks)\n", Mb(stacks), threads);
    // The modules' images: the host names the mappings of a module whose sections lie
    // on whole pages in its file (Wine maps them from the file), but Wine reads the
    // sections of one built with the linker's default 512-byte file alignment into
    // anonymous memory, whole (the build places the program's modules and the
    // runtime DLLs on whole pages; one that shows here was built otherwise).
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (EnumProcessModules(GetCurrentProcess(), modules.data(),
                           DWORD(modules.size() * sizeof(HMODULE)), &needed)) {
        modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
        for (HMODULE module : modules) {
            MODULEINFO m = {};
            char path[MAX_PATH] = {};
            if (!GetModuleInformation(GetCurrentProcess(), module, &m, sizeof(m)) ||
                !GetModuleFileNameA(module, path, MAX_PATH))
                continue;
            const std::string p = path;
            known.push_back({"image of " + p.substr(p.find_last_of("\\/") + 1),
                             ULONG_PTR(m.lpBaseOfDll), ULONG_PTR(m.lpBaseOfDll) + m.SizeOfImage});
        }
    }
    // The host's anonymous mappings, resident beyond 1 MB.
    std::printf("  anonymous mappings resident beyond 1 MB (host):\n");
    for (const bench::outside::HostMapping& m :
         bench::outside::ReadHostMappings(bench::outside::OwnHostPid())) {
        if (!m.Anonymous() || m.rssKb < 1024) continue;
        const ULONG_PTR start = ULONG_PTR(m.start), end = ULONG_PTR(m.end);
        std::printf("      %6.2f MB resident of %6.2f MB:", m.rssKb / 1024.0,
                    Mb(double(end - start)));
        int told = 0;
        for (const Known& k : known) {
            if (k.end <= start || k.start >= end) continue;
            if (told++ < 4)
                std::printf(" %s %.2f MB;", k.kind.c_str(), Mb(double(k.end - k.start)));
        }
        if (told > 4) std::printf(" (%d in all)", told);
        if (!told) std::printf(" nothing known");
        std::printf("\n");
    }
}

// The process's modules, each with what the host holds resident in its
// image's range, largest first.
void PrintModules()
{
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(),
                            DWORD(modules.size() * sizeof(HMODULE)), &needed))
        return;
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    const std::vector<bench::outside::HostMapping> maps =
        bench::outside::ReadHostMappings(bench::outside::OwnHostPid());
    struct Module
    {
        std::wstring name;
        double residentKb;
    };
    std::vector<Module> list;
    double all = 0;
    for (HMODULE module : modules) {
        MODULEINFO info = {};
        wchar_t path[MAX_PATH] = {};
        if (!GetModuleInformation(GetCurrentProcess(), module, &info, sizeof(info)) ||
            !GetModuleFileNameW(module, path, MAX_PATH))
            continue;
        const unsigned long long start = ULONG_PTR(info.lpBaseOfDll),
                                 end = start + info.SizeOfImage;
        double kb = 0;
        for (const bench::outside::HostMapping& m : maps)
            if (m.start >= start && m.end <= end) kb += m.rssKb;
        const std::wstring p = path;
        list.push_back({p.substr(p.find_last_of(L"\\/") + 1), kb});
        all += kb;
    }
    std::sort(list.begin(), list.end(),
              [](const Module& a, const Module& b) { return a.residentKb > b.residentKb; });
    std::printf("  modules (%zu), resident in their images (host): %.2f MB\n     ", list.size(),
                all / 1024.0);
    int column = 0;
    for (const Module& m : list) {
        std::printf(" %ls %.0f KB;", m.name.c_str(), m.residentKb);
        if (++column % 6 == 0 && column < int(list.size())) std::printf("\n     ");
    }
    std::printf("\n");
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
    // The background is kept as a picture of the client's size only while a
    // picture is behind the controls; a plain fill is written at each paint.
    // The surface covers only what the recent paints needed.
    const double backgroundBytes =
        engine.m_pBkImage ? 4.0 * double(client.right) * double(client.bottom) : 0.0;
    const CRect covered = engine.GetPaintSurfaceRect();
    std::printf(
        "  drawing surfaces:                %7.2f MB (the window's surface %.2f MB over %dx%d at "
        "(%d, %d), its background's kept picture %.2f MB; client %ldx%ld)\n",
        Mb(surfaceBytes + backgroundBytes), Mb(surfaceBytes), covered.Width(), covered.Height(),
        int(covered.left), int(covered.top), Mb(backgroundBytes), client.right, client.bottom);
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
        // The bare window in a process of its own: the reference. It is this
        // program, which loads the same system and runtime libraries as
        // Kestrova, showing a plain window of the main window's size: the
        // comparison counts what the program keeps, not which libraries load.
        Launched bare(OwnFolder() + L"bench_memory.exe", L"--bare");
        Wait(static_cast<DWORD>(settle * 1000));
        const int pid = bare.HostPid();
        if (pid > 0) {
            const HostMemory host = ReadHostMemory(pid);
            std::printf(
                "  bare Win32 window (own process): resident %.1f MB = anonymous %.1f + files "
                "%.1f + shared %.1f\n"
                "      (the reference: this benchmark, with the program's libraries loaded, "
                "showing a plain 1400x788 window)\n",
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
        h.Dlg().Hooks().SetPause(nullptr, nullptr);
        if (!h.Start(SW_SHOW)) {
            std::printf("  the main window did not start\n");
            return 0;
        }
        h.Pump(DWORD(settle * 1000));
        PrintProcess("with the main window on its home page, settled");
        RECT client = {};
        GetClientRect(h.Window(), &client);
        PrintWindowParts(*h.Dlg().GetPaintManager(), client);
        std::vector<Known> known;
        BITMAP surface = {};
        if (HBITMAP bitmap = h.Dlg().GetPaintManager()->GetPaintSurface())
            if (GetObjectW(bitmap, sizeof(surface), &surface) == sizeof(surface) && surface.bmBits)
                known.push_back({"window surface", ULONG_PTR(surface.bmBits),
                                 ULONG_PTR(surface.bmBits) +
                                     ULONG_PTR(surface.bmWidthBytes) * surface.bmHeight});
        PrintHeapsAndMappings(known);
        PrintModules();
        if (auto* cards = h.Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList))
            std::printf("  the keyboard cards' kept picture: %6.2f MB\n",
                        Mb(double(cards->GetCardPictureBytes())));
        // The home page's animation, whatever its class says.
        if (auto* gif = static_cast<WEXA::CGifPicture*>(h.Dlg().Ctl(ids::main::kBackgroundGif)))
            std::printf("  the home animation's kept frames: %6.2f MB (%d frames)\n",
                        Mb(double(gif->GetFrameCacheBytes())), gif->GetFrameCount());
        h.Stop();
    }
    return 0;
}
