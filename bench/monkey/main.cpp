// The monkey of the window tests (tests/support/Monkey.h) for as long as asked:
// seeded random real input on the main window of one model, or of every model
// in turn, while the simulated keyboard (real waits, one report per
// millisecond) is unplugged and plugged, reported asleep and awake, and
// refuses or loses some requests. A hang ends the program with the seed and the
// last 50 inputs; a window that answers late (over 2 s, within half a minute)
// is reported the same way and counted at the end, and the run goes on. Every 30 s it prints the process's GDI objects (by kind where
// the system tells them) and USER objects, its windows by class (top-level or
// child, owner or parent, shown or hidden; a text field's edit overlay with the
// field's id), live GDI+ objects, private bytes, the heaps and the controls'
// kept pictures, and at the end each figure a third of the way in, half-way
// and last, and whether it stayed flat over the last half; the verdict leaves
// out what the window keeps from a control's first use while the control lives
// (printed, with its bound). Never fails on a figure.
//
// With two model names, both keyboards are on the bus at once (each by its
// cable and, with one, its receiver), each coming and going on its own while
// the input goes to both cards; with "pairs", every two models in turn. The
// run holds the window to the rules of tests/support/KeyboardRules.h and
// prints each rule broken where it breaks, with the models, the seed and the
// last inputs, and their count at the end (see Monkey.h).
//
//     bench_monkey [seconds per run] [seed] [model name [second model name]]
//         (600, 1, every model alone)
//     bench_monkey 600 1 K75-LCD K87
//     bench_monkey 300 1 pairs
//
// A model name is the whole name ("Kestrova-K75-LCD") or its end ("K75-LCD").
#include <windows.h>
// (after windows.h)
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "OutsideMeasures.h"
#include "EveryTick.h"
#include "MControl.h"
#include "MEdit.h"
#include "PaintManager.h"
#include "Monkey.h"
#include "SimKeyboardModels.h"
#include "mainwnd/TaskQueue.h"
#include "services/AppEnvironment.h"
#include "services/DeleteFolder.h"

namespace {

const DWORD kSampleEveryMs = 30000;

struct KeptPictures
{
    long count = 0;
    double bytes = 0;
    long controls = 0;       // the controls that may keep pictures (two each at most)
    std::set<void*> memory;  // the allocations that hold their pixels
};

double PrintHeapSizes(std::set<void*>& heapMemory);
struct Committed;
Committed PrintCommitted(const std::set<void*>& heapMemory, const std::set<void*>& pictureMemory);

// Where a memory DC's bitmap keeps its pixels (the allocation), or null.
void* PixelsOf(HDC dc)
{
    DIBSECTION dib = {};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits)
        return nullptr;
    MEMORY_BASIC_INFORMATION info = {};
    if (!VirtualQuery(dib.dsBm.bmBits, &info, sizeof(info))) return nullptr;
    return info.AllocationBase;
}

// The controls' kept off-screen pictures (made when a control is first drawn,
// kept while it lives): how many, their pixels' bytes and allocations.
void AddKeptPictures(WEXA::MControl* control, KeptPictures& kept)
{
    if (!control) return;
    for (HDC dc : {control->m_hMemDC.get(), control->m_hAnimateDC.get()}) {
        if (!dc) continue;
        ++kept.count;
        if (void* pixels = PixelsOf(dc)) kept.memory.insert(pixels);
    }
    if (control->m_hMemDC) kept.bytes += 4.0 * control->m_nMemWidth * control->m_nMemHeight;
    if (control->m_hAnimateDC)
        kept.bytes += 4.0 * control->m_nAnimateWidth * control->m_nAnimateHeight;
    for (WEXA::MControl* child : control->m_controls) AddKeptPictures(child, kept);
    for (WEXA::MControl* area : control->m_areas) AddKeptPictures(area, kept);
}

void CountControls(WEXA::MControl* control, long& count)
{
    if (!control) return;
    ++count;
    for (WEXA::MControl* child : control->m_controls) CountControls(child, count);
    for (WEXA::MControl* area : control->m_areas) CountControls(area, count);
}

KeptPictures CountKeptPictures(testutil::MainWindowHarness& h)
{
    KeptPictures kept;
    WEXA::PaintManager* manager = h.Dlg().GetPaintManager();
    for (WEXA::MControl* control : manager->GetControls()) {
        AddKeptPictures(control, kept);
        CountControls(control, kept.controls);
    }
    for (WEXA::MControl* area : manager->GetAreaControls()) {
        AddKeptPictures(area, kept);
        CountControls(area, kept.controls);
    }
    return kept;
}

// ---- the process's windows ----

std::string ClassOf(HWND window)
{
    if (!window) return "-";
    char name[64] = {};
    if (!GetClassNameA(window, name, sizeof(name))) return "?";
    return name;
}

struct WindowGroup
{
    int count = 0;
    std::vector<UINT> fields;  // edit overlays: their fields' ids
    int gdi = 0;               // edit overlays of live fields: their brushes and fonts
};

void AddWindow(HWND window, bool child, std::map<std::string, WindowGroup>& groups)
{
    const std::string cls = ClassOf(window);
    std::string key = cls;
    if (child)
        key += " (child of " + ClassOf(GetParent(window)) + ")";
    else if (HWND owner = GetWindow(window, GW_OWNER))
        key += " (top, owned by " + ClassOf(owner) + ")";
    else
        key += " (top)";
    // The library's windows share one class: their titles tell them apart
    // (read without a message to the window's thread).
    wchar_t title[40] = L"";
    if (!child && InternalGetWindowText(window, title, 40) > 0) {
        char narrow[40] = {};
        WideCharToMultiByte(CP_UTF8, 0, title, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
        key += std::string(" \"") + narrow + "\"";
    }
    key += IsWindowVisible(window) ? " shown" : " hidden";
    WindowGroup& group = groups[key];
    ++group.count;
    // An edit overlay names its field: the window keeps its object in a
    // property, and the object its field.
    if (cls == "FSEditWindow") {
        auto* overlay = static_cast<WEXA::CEditWnd*>(GetPropW(window, L"Control"));
        group.fields.push_back(overlay && overlay->m_pOwner ? overlay->m_pOwner->GetControlID()
                                                            : 0u);
        // What the overlay draws with, made for it: its background brush and
        // the field's overlay font (unless that is the field's own font).
        if (overlay && overlay->m_pOwner) {
            const WEXA::MEdit* field = overlay->m_pOwner;
            group.gdi += overlay->m_hBkBrush ? 1 : 0;
            group.gdi +=
                field->m_hOverlayFont && field->m_hOverlayFont != field->m_hEditFont ? 1 : 0;
        }
    }
}

BOOL CALLBACK ListChild(HWND window, LPARAM groups)
{
    AddWindow(window, true, *reinterpret_cast<std::map<std::string, WindowGroup>*>(groups));
    return TRUE;
}

BOOL CALLBACK ListTop(HWND window, LPARAM groups)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    AddWindow(window, false, *reinterpret_cast<std::map<std::string, WindowGroup>*>(groups));
    EnumChildWindows(window, ListChild, groups);
    return TRUE;
}

void CountEdits(WEXA::MControl* control, int& count)
{
    if (!control) return;
    if (dynamic_cast<WEXA::MEdit*>(control)) ++count;
    for (WEXA::MControl* child : control->m_controls) CountEdits(child, count);
    for (WEXA::MControl* area : control->m_areas) CountEdits(area, count);
}

// Each kind of window of the process and how many there are; an edit
// overlay's field id in brackets (0: no field any more). A field keeps its
// overlay, hidden, once it was typed into: the main window's fields are the
// most it can have.
struct Overlays
{
    int kept = 0;    // edit overlays whose field lives
    int gdi = 0;     // their brushes and fonts
    int fields = 0;  // the main window's text fields: the most there can be
};

Overlays PrintWindows(testutil::MainWindowHarness& h)
{
    int edits = 0;
    WEXA::PaintManager* manager = h.Dlg().GetPaintManager();
    for (WEXA::MControl* control : manager->GetControls()) CountEdits(control, edits);
    for (WEXA::MControl* area : manager->GetAreaControls()) CountEdits(area, edits);
    std::map<std::string, WindowGroup> groups;
    EnumWindows(ListTop, reinterpret_cast<LPARAM>(&groups));
    int total = 0;
    for (const auto& group : groups) total += group.second.count;
    std::printf("         windows %d:", total);
    const char* separator = " ";
    for (const auto& group : groups) {
        std::printf("%s%s x%d", separator, group.first.c_str(), group.second.count);
        if (!group.second.fields.empty()) {
            std::printf(" [");
            for (size_t i = 0; i < group.second.fields.size(); ++i)
                std::printf("%s%u", i ? " " : "", group.second.fields[i]);
            std::printf("]");
        }
        separator = "; ";
    }
    std::printf("\n         text fields in the main window: %d\n", edits);
    std::fflush(stdout);
    Overlays overlays;
    overlays.fields = edits;
    for (const auto& group : groups) {
        for (UINT field : group.second.fields)
            if (field) ++overlays.kept;
        overlays.gdi += group.second.gdi;
    }
    return overlays;
}

// The system's file dialog opened once and cancelled, before the first
// sample. Its first use in a process fills caches of the system's own (under
// Wine about 170 GDI objects: the shell's icons, brushes, regions), kept for
// the process's life and not added to by any later dialog; the monkey opens
// its first one (the LCD page's picture and animation dialogs) at some
// random minute, where that fill would look like a late rise.
BOOL CALLBACK CancelFileDialog(HWND window, LPARAM cancelled)
{
    if (ClassOf(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    *reinterpret_cast<bool*>(cancelled) = true;
    return FALSE;
}

void OpenAndCancelFileDialog(testutil::MainWindowHarness& h)
{
    const long before = bench::TakeResourceFigures().gdiObjects;
    testutil::EveryTick cancel([] {
        bool cancelled = false;
        EnumThreadWindows(GetCurrentThreadId(), CancelFileDialog,
                          reinterpret_cast<LPARAM>(&cancelled));
        return cancelled;
    });
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = h.Window();
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrFilter = L"Picture (*.png)\0*.png\0";
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    GetOpenFileNameW(&dialog);
    h.Pump(300);
    std::printf(
        "a system file dialog opened and cancelled before the first sample: GDI %ld -> %ld\n",
        before, bench::TakeResourceFigures().gdiObjects);
    std::fflush(stdout);
}

const double kWarmSeconds = 60;

// The process's committed private memory (its own allocations, the system's
// in it, and the heaps) by what holds it, in bytes.
struct Committed
{
    double heaps = 0, pictures = 0, other = 0;
};

struct Sample
{
    double seconds;
    bench::ResourceFigures figures;
    KeptPictures kept;
    double heapBytes;
    Overlays overlays;
    Committed committed;
    double arenasMb;  // the host process's glibc arenas (negative: not read)
};

int g_hostPid = 0;

// Taken and printed.
Sample TakeSample(double seconds, testutil::MainWindowHarness& h)
{
    Sample s{seconds, bench::TakeResourceFigures(), CountKeptPictures(h), 0, {}, {}, -1};
    const bench::ResourceFigures& f = s.figures;
    std::printf("%6.0f s  GDI %5ld  USER %4ld  private %8.2f MB  GDI+ %5ld\n", s.seconds,
                f.gdiObjects, f.userObjects, f.privateBytes / (1024.0 * 1024.0), f.gdiplus.Total());
    if (!f.gdiKinds.empty()) std::printf("         GDI by kind: %s\n", f.gdiKinds.c_str());
    std::fflush(stdout);
    s.overlays = PrintWindows(h);
    std::set<void*> heapMemory;
    s.heapBytes = PrintHeapSizes(heapMemory);
    std::printf("         kept control pictures: %ld, %.2f MB\n", s.kept.count,
                s.kept.bytes / 1048576.0);
    s.committed = PrintCommitted(heapMemory, s.kept.memory);
    s.arenasMb = bench::outside::GlibcArenasMb(g_hostPid);
    std::printf("         glibc arenas of the host process %d: %.2f MB\n", g_hostPid, s.arenasMb);
    std::fflush(stdout);
    return s;
}

// The process's heaps walked: bytes in use by block size, the five sizes that
// hold the most, so that a size that keeps growing between samples shows.
// Returns the bytes in use; `heapMemory` receives the heaps' allocations.
double PrintHeapSizes(std::set<void*>& heapMemory)
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    std::map<size_t, std::pair<size_t, size_t>> bySize;  // size -> blocks, bytes
    size_t busy = 0;
    std::set<ULONG_PTR> spans;  // 64 KB spans that hold any part of a heap
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.lpData) spans.insert(reinterpret_cast<ULONG_PTR>(entry.lpData) >> 16);
            if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
            busy += entry.cbData;
            auto& bucket = bySize[entry.cbData];
            ++bucket.first;
            bucket.second += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    for (ULONG_PTR span : spans) {
        MEMORY_BASIC_INFORMATION info = {};
        if (VirtualQuery(reinterpret_cast<void*>(span << 16), &info, sizeof(info)) &&
            info.AllocationBase)
            heapMemory.insert(info.AllocationBase);
    }
    std::vector<std::pair<size_t, std::pair<size_t, size_t>>> sizes(bySize.begin(), bySize.end());
    std::sort(sizes.begin(), sizes.end(),
              [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    std::printf("         heaps: %.2f MB in use; most by size:", busy / 1048576.0);
    for (size_t i = 0; i < sizes.size() && i < 5; ++i)
        std::printf(" %zu B x %zu,", sizes[i].first, sizes[i].second.first);
    std::printf("\n");
    std::fflush(stdout);
    return double(busy);
}

// The process's committed private memory walked: the heaps' allocations, the
// kept pictures' and the rest, with the rest's five largest sizes, so that
// memory the heaps do not account for shows where it is.
Committed PrintCommitted(const std::set<void*>& heapMemory, const std::set<void*>& pictureMemory)
{
    Committed committed;
    std::map<void*, SIZE_T> other;  // allocation -> committed bytes
    MEMORY_BASIC_INFORMATION info = {};
    for (char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
            if (heapMemory.count(info.AllocationBase))
                committed.heaps += double(info.RegionSize);
            else if (pictureMemory.count(info.AllocationBase))
                committed.pictures += double(info.RegionSize);
            else
                other[info.AllocationBase] += info.RegionSize;
        }
        char* next = static_cast<char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    std::map<SIZE_T, int> bySize;
    for (const auto& allocation : other) {
        committed.other += double(allocation.second);
        ++bySize[allocation.second];
    }
    std::vector<std::pair<SIZE_T, int>> sizes(bySize.begin(), bySize.end());
    std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
        return double(a.first) * a.second > double(b.first) * b.second;
    });
    std::printf(
        "         committed private memory: heaps %.2f MB, kept pictures %.2f MB, other %.2f MB in "
        "%zu allocations; most by size:",
        committed.heaps / 1048576.0, committed.pictures / 1048576.0, committed.other / 1048576.0,
        other.size());
    for (size_t i = 0; i < sizes.size() && i < 5; ++i)
        std::printf(" %zu B x %d,", size_t(sizes[i].first), sizes[i].second);
    std::printf("\n");
    std::fflush(stdout);
    return committed;
}

// The sample at or just past `seconds` into the run.
const Sample& SampleAt(const std::vector<Sample>& samples, double seconds)
{
    size_t i = 0;
    while (i + 1 < samples.size() && samples[i].seconds < seconds) ++i;
    return samples[i];
}

// Private memory less the kept pictures' pixels and the heaps' committed bytes
// not in use, in MB.
double PrivateLessPicturesAndSlackMb(const Sample& s)
{
    return (s.figures.privateBytes - s.committed.pictures - (s.committed.heaps - s.heapBytes)) /
           1048576.0;
}

// Every figure at the start, a third of the way, half-way and at the end, and
// whether it stayed flat over the last half. The window keeps some things it
// makes on first use for as long as the control that made them lives, and the
// monkey reaches some controls only after minutes: those are counted apart
// and subtracted, each with its bound, and the verdict is taken on what is
// left. A figure that grows for any other reason still shows.
void PrintFlatness(const std::vector<Sample>& samples)
{
    if (samples.size() < 2) return;
    const double end = samples.back().seconds;
    const Sample &third = SampleAt(samples, std::max(kWarmSeconds, end / 3)),
                 &half = SampleAt(samples, end / 2), &last = samples.back();
    struct Row
    {
        const char* name;
        double (*of)(const Sample&);
        double room;  // at least this much (or 2 %) more is not flat
        bool judged;  // part of the verdict (else printed only)
    };
    const Row rows[] = {
        {"GDI objects", [](const Sample& s) { return double(s.figures.gdiObjects); }, 5, false},
        {"USER objects", [](const Sample& s) { return double(s.figures.userObjects); }, 5, false},
        {"private MB", [](const Sample& s) { return s.figures.privateBytes / 1048576.0; }, 2,
         false},
        {"kept pictures", [](const Sample& s) { return double(s.kept.count); }, 5, false},
        {"edit overlays", [](const Sample& s) { return double(s.overlays.kept); }, 5, false},
        // A kept picture is a memory DC and its bitmap; an edit overlay
        // draws with a brush and a font of its own.
        {"GDI - pictures",
         [](const Sample& s) { return double(s.figures.gdiObjects - 2 * s.kept.count); }, 5, false},
        {"GDI - pics - overlays",
         [](const Sample& s) {
             return double(s.figures.gdiObjects - 2 * s.kept.count - s.overlays.gdi);
         },
         5, true},
        // An edit overlay is one window.
        {"USER - overlays",
         [](const Sample& s) { return double(s.figures.userObjects - s.overlays.kept); }, 5, true},
        // Their pixels, in allocations of their own.
        {"private - pictures",
         [](const Sample& s) {
             return (s.figures.privateBytes - s.committed.pictures) / 1048576.0;
         },
         2, false},
        // The heaps keep freed blocks committed for reuse: what they hold
        // beyond the bytes in use follows the largest use so far and how
        // blocks of varying sizes were freed, not what the window keeps.
        {"heap slack MB",
         [](const Sample& s) { return (s.committed.heaps - s.heapBytes) / 1048576.0; }, 2, false},
        {"private - pics - slack", PrivateLessPicturesAndSlackMb, 2, false},
        // Under Wine the process's private memory includes what its host
        // process allocates with glibc's malloc from threads other than the
        // first: each such thread's arena keeps freed blocks up to twice the
        // largest block it once handed out from a mapping of its own (a copy
        // of the whole screen, 16 MB at 1920x1080, for each capture of the
        // screen-sync effect).
        {"glibc arenas MB", [](const Sample& s) { return std::max(0.0, s.arenasMb); }, 2, false},
        {"private - pics - slack - arenas",
         [](const Sample& s) {
             return PrivateLessPicturesAndSlackMb(s) - std::max(0.0, s.arenasMb);
         },
         2, true},
        {"heaps MB", [](const Sample& s) { return s.heapBytes / 1048576.0; }, 2, true},
        {"heaps committed", [](const Sample& s) { return s.committed.heaps / 1048576.0; }, 2,
         false},
        {"other committed", [](const Sample& s) { return s.committed.other / 1048576.0; }, 2,
         false},
        {"GDI+ objects", [](const Sample& s) { return double(s.figures.gdiplus.Total()); }, 5,
         true},
    };
    std::printf("%-32s %10s %10s %10s %10s %10s %10s  %s\n", "figure", "at start", "a third",
                "half-way", "last", "1st half hi", "2nd half hi", "flat over the last half");
    bool flat = true;
    for (const Row& row : rows) {
        // What grows keeps passing the highest it reached in the first half
        // (after the warm-up); a figure that only swings, or dips at one
        // sample, does not.
        double before = row.of(half), highest = 0;
        for (const Sample& s : samples) {
            if (s.seconds >= kWarmSeconds && s.seconds <= half.seconds)
                before = std::max(before, row.of(s));
            if (s.seconds >= half.seconds) highest = std::max(highest, row.of(s));
        }
        const double b = row.of(last);
        const bool rowFlat = b - before <= std::max(row.room, before * 0.02);
        if (row.judged) flat = flat && rowFlat;
        std::printf("%-32s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f  %s%s\n", row.name,
                    row.of(samples.front()), row.of(third), row.of(half), b, before, highest,
                    rowFlat ? "yes" : "NO", row.judged ? "" : " (not judged)");
    }
    std::printf("(a third: %.0f s in; half-way: %.0f s in; last: %.0f s in)\n", third.seconds,
                half.seconds, last.seconds);
    std::printf(
        "subtracted: from GDI, 2 objects (a memory DC and its bitmap) per picture a live control "
        "keeps after its first drawing, %ld at the end (bound: 2 pictures per control, %ld "
        "controls), and the brushes and fonts made for the edit overlays of live text fields, %d "
        "at the end (bound: 2 per overlay); from USER, 1 window per edit overlay a live text "
        "field keeps once typed into, %d at the end (bound: 1 per text field, %d fields); from "
        "private memory, the kept pictures' pixels, %.2f MB at the end (bound: their controls' "
        "sizes), and the heaps' committed bytes not in use, %.2f MB at the end (no bound of the "
        "program's: it is the heaps' own; its row shows whether it grew), and the host process's "
        "glibc arenas, %.2f MB at the end (%s; bound: about twice the largest block a thread "
        "allocated, per thread that did, 16 MB for a screen copy)\n",
        last.kept.count, last.kept.controls, last.overlays.gdi, last.overlays.kept,
        last.overlays.fields, last.committed.pictures / 1048576.0,
        (last.committed.heaps - last.heapBytes) / 1048576.0, std::max(0.0, last.arenasMb),
        last.arenasMb < 0 ? "not read: the host process was not found" : "read from its smaps");
    std::printf(
        "verdict (GDI - pics - overlays, USER - overlays, private - pics - slack - arenas, heaps, "
        "GDI+: the last sample at most its room above the highest of the first half): %s\n",
        flat ? "flat" : "NOT flat");
}

// The models' databases and LCD folders gone: a row or folder the store
// check finds was made in this run.
void FreshData()
{
    bench::FreshDataFolder();
    for (const wchar_t* folder : {L"led", L"default_led"})
        if (GetFileAttributesW((GetDataFolder() + folder).c_str()) != INVALID_FILE_ATTRIBUTES)
            DeleteFolder(GetDataFolder() + folder);
}

// One model, or two on the bus at once, for `seconds`; false when the window
// did not start.
bool RunModels(const std::vector<const sim::SimModel*>& models, int seconds, unsigned seed)
{
    sim::SimHidBus& bus = testutil::SimulatedHid();
    bus.SetRealTime(true);
    bus.SetReportPace(1);
    std::vector<std::unique_ptr<sim::SimKeyboard>> keyboards;
    std::vector<std::unique_ptr<sim::SimReceiver>> receivers;
    std::string names;
    for (const sim::SimModel* model : models) {
        keyboards.emplace_back(new sim::SimKeyboard(*model));
        receivers.emplace_back(model->HasReceiver() ? new sim::SimReceiver(*keyboards.back())
                                                    : nullptr);
        names += (names.empty() ? "" : " and ") + std::string(model->name);
    }
    testutil::MainWindowHarness h;
    FreshData();
    std::vector<testutil::MonkeyKeyboard> plugged;
    for (size_t i = 0; i < keyboards.size(); ++i) {
        testutil::MonkeyKeyboard on;
        on.keyboard = keyboards[i].get();
        on.port = bus.AddModel(*keyboards[i]);
        on.receiver = receivers[i].get();
        on.receiverPort = receivers[i] ? bus.AddModelReceiver(*receivers[i]) : -1;
        plugged.push_back(on);
    }
    if (!h.Start(SW_SHOW) || !h.WaitForTasks({TASK_INIT}, 20000)) {
        std::printf("%s: the main window did not start\n", names.c_str());
        return false;
    }
    SetWindowPos(h.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetForegroundWindow(h.Window());
    h.Settle(300, 20000);

    testutil::MonkeyOptions options;
    options.seed = seed;
    options.model = names;
    // Two keyboards: now and then slow to answer, so that cards are picked and
    // pages opened while a slow task is in hand.
    if (models.size() > 1) options.slowMs = 40;
    testutil::Monkey monkey(h, plugged, options);
    std::printf("\n%s, %d s (%s)\n", monkey.Header().c_str(), seconds,
                bench::ResourceSources().c_str());
    monkey.OpenDevicePages(models.front()->deviceType);
    std::printf("card press to pages shown: %.0f ms\n", monkey.CardToPagesMs());
    std::fflush(stdout);
    std::vector<Sample> samples;
    const DWORD start = GetTickCount();
    testutil::MonkeyFigures f;
    OpenAndCancelFileDialog(h);
    samples.push_back(TakeSample(0, h));
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= DWORD(seconds) * 1000) break;
        f = monkey.Run(std::min(kSampleEveryMs, DWORD(seconds) * 1000 - elapsed));
        // The simulated keyboard keeps every report it was sent; that record is
        // this program's, not the window's, and is let go before each sample.
        bus.ClearAllLogs();
        samples.push_back(TakeSample((GetTickCount() - start) / 1000.0, h));
        if (f.ended) {
            std::printf("the window asked to end the process: the run stops here\n");
            break;
        }
    }
    std::printf(
        "%d inputs: %d clicks, %d right clicks, %d drags, %d wheels, %d keys, %d in dialogs or "
        "menus, %d system dialogs cancelled; %d unplugs, %d plugs, %d sleeps, %d wakes, %d "
        "faults; %d boxes answered, %d tasks taken, %d page changes\n",
        f.inputs, f.clicks, f.rightClicks, f.drags, f.wheels, f.keys, f.dialogClicks,
        f.cancelledDialogs, f.unplugs, f.plugs, f.sleeps, f.wakes, f.faults, f.boxes, f.tasks,
        f.pagesSeen);
    std::printf(
        "card clicks: %d; slow spells: %d; keyboards loaded again to be compared: %d; "
        "rules broken: %d%s; late answers of the window: %d%s\n",
        f.cardClicks, f.slowSpells, f.loadedAgain, f.ruleBreakCount,
        f.ruleBreakCount ? " (each reported where it broke, above)" : "", f.lateAnswers,
        f.lateAnswers ? (" (the latest after " + std::to_string(f.latestAnswerMs) +
                         " ms; each reported where it came, above)")
                            .c_str()
                      : "");
    PrintFlatness(samples);
    std::printf("locked sends: %zu\n", h.LockedSends().size());
    const std::vector<std::string> slow = h.SlowDispatches();
    std::printf("messages that took 500 ms or more: %zu\n", slow.size());
    for (const std::string& line : slow) std::printf("  %s\n", line.c_str());
    h.Stop();
    FreshData();
    return true;
}

// The model's whole name ("Kestrova-K75-LCD") or its end after a dash
// ("K75-LCD").
bool Named(const sim::SimModel& model, const std::string& asked)
{
    const std::string name = model.name;
    return name == asked || (name.size() > asked.size() &&
                             name.compare(name.size() - asked.size(), asked.size(), asked) == 0 &&
                             name[name.size() - asked.size() - 1] == '-');
}

const sim::SimModel* ModelNamed(const std::string& asked)
{
    for (const sim::SimModel& model : sim::Models())
        if (Named(model, asked)) return &model;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1u;
    bench::WindowProcess process;
    g_hostPid = bench::outside::OwnHostPid();
    int run = 0;
    const std::string asked = argc > 3 ? argv[3] : "";
    if (asked == "pairs") {
        // Every two models on the bus at once, each pair in turn.
        const auto& models = sim::Models();
        for (size_t a = 0; a < models.size(); ++a)
            for (size_t b = a + 1; b < models.size(); ++b, ++run)
                RunModels({&models[a], &models[b]}, seconds, seed);
        return 0;
    }
    if (argc > 4) {
        const sim::SimModel* first = ModelNamed(asked);
        const sim::SimModel* second = ModelNamed(argv[4]);
        if (!first || !second || first == second) {
            std::printf("no two models are named %s and %s\n", argv[3], argv[4]);
            return 2;
        }
        RunModels({first, second}, seconds, seed);
        return 0;
    }
    for (const sim::SimModel& model : sim::Models()) {
        if (!asked.empty() && !Named(model, asked)) continue;
        RunModels({&model}, seconds, seed);
        ++run;
    }
    if (!run) std::printf("no model is named %s\n", argv[3]);
    return run ? 0 : 2;
}
