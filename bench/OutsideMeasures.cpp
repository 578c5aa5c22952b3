// Starting a program as a process of its own and reading its CPU, the X
// server's and the wineserver's from the host's /proc.
#include "OutsideMeasures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchClock.h"
#include "TonePlayer.h"

namespace bench {
namespace outside {

namespace {

// The host's root as Wine shows it.
const wchar_t kRoot[] = L"Z:\\";

// Reads in chunks until a read gives no bytes instead of asking for the size first, because files
// under /proc report a size of zero. An unopenable file and an empty one both come back as an
// empty string, which callers treat as unreadable.
std::string ReadHostFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// For pid 42 and the name stat this gives Z:\proc\42\stat.
std::wstring ProcPath(int pid, const wchar_t* name)
{
    return std::wstring(kRoot) + L"proc\\" + std::to_wstring(pid) + L"\\" + name;
}

// A snapshot: a process listed here may be gone before its files are read, and the reads then come
// back empty.
std::vector<int> HostPids()
{
    std::vector<int> pids;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(kRoot) + L"proc\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return pids;
    do {
        // Process folders are named by their number; entries such as self or cpuinfo fail the
        // digit test.
        if (found.cFileName[0] >= L'0' && found.cFileName[0] <= L'9')
            pids.push_back(_wtoi(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return pids;
}

// The NUL-separated fields of a /proc file (cmdline, environ).
std::vector<std::string> Fields(const std::string& text)
{
    // The text "a", NUL, "b", NUL gives two fields: the closing NUL adds no empty third one, while
    // two NULs in a row inside the text do give an empty field.
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The kernel ends the name with a newline, which has to go before callers can compare it for
// equality. Empty when the process has gone.
std::string Comm(int pid)
{
    std::string comm = ReadHostFile(ProcPath(pid, L"comm"));
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
    return comm;
}

// Empty means unset, set to nothing or unreadable alike. Callers must therefore make sure that the
// value they compare with is not empty, or every process whose environment cannot be read would
// match.
std::string EnvironValue(int pid, const char* name)
{
    // The equals sign keeps a longer variable name that merely begins with this one from matching.
    const std::string prefix = std::string(name) + "=";
    for (const std::string& f : Fields(ReadHostFile(ProcPath(pid, L"environ"))))
        if (f.compare(0, prefix.size(), prefix) == 0) return f.substr(prefix.size());
    return {};
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Carries the search terms into the EnumWindows callback and the result back out. It can live on
// the caller's stack because EnumWindows returns after the last callback.
struct FindContext
{
    DWORD process;
    int minWidth;
    HWND found;
};

// TRUE goes on to the next window and FALSE ends the enumeration, so the first window that fits is
// kept. With a minimum of 600, a visible 400 pixel splash window of the process is passed over.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM param)
{
    auto* context = reinterpret_cast<FindContext*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != context->process || !IsWindowVisible(window)) return TRUE;
    RECT r;
    GetWindowRect(window, &r);
    if (r.right - r.left < context->minWidth) return TRUE;
    context->found = window;
    return FALSE;
}

// Neither black nor the desktop's measuring colour, so MeasureStart can take a bare window for
// painted.
const COLORREF kBareColour = RGB(40, 90, 160);
// The desktop's colour while a start is measured.
const COLORREF kDesktopColour = RGB(7, 99, 55);

LRESULT CALLBACK BareProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as drawn; without it Windows would send WM_PAINT again
        // and again and the reference window would never be idle.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(kBareColour);
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    // Puts WM_QUIT in the queue, which is what ends RunMessageLoop.
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, msg, wparam, lparam);
}

// This run's Wine prefix, from the environment of the wineserver that serves
// this process (/proc/self read through Wine is that wineserver's); empty when
// it cannot be read.
std::string RunPrefix()
{
    // 11 is the length of "WINEPREFIX=", both for the comparison and for cutting it off.
    for (const std::string& f : Fields(ReadHostFile(L"Z:\\proc\\self\\environ")))
        if (f.compare(0, 11, "WINEPREFIX=") == 0) return f.substr(11);
    return std::string();
}

}  // namespace

void Wait(DWORD milliseconds)
{
    // This process has no window to serve: a plain sleep.
    Sleep(milliseconds);
}

double CpuSeconds(int pid)
{
    if (pid <= 0) return -1;
    const std::string stat = ReadHostFile(ProcPath(pid, L"stat"));
    // The name in brackets may hold spaces: the fields count from its end.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    // Skips the bracket and the space after it, so the first field collected is the state.
    size_t pos = close + 2;
    while (pos < stat.size()) {
        size_t end = stat.find(' ', pos);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(pos, end - pos));
        pos = end + 1;
    }
    // Field 3 is the state; utime and stime are fields 14 and 15.
    if (fields.size() < 13) return -1;
    // fields[0] is field 3, so fields 14 and 15 sit at 11 and 12. With 250 user and 50 system
    // ticks the sum is 300, or 3.0 seconds.
    const double ticks = atof(fields[11].c_str()) + atof(fields[12].c_str());
    return ticks / 100.0;  // the host's clock ticks: 100 a second
}

namespace {

// The kB figure after `name` in a /proc status text, in MB; -1 without it.
double StatusMb(const std::string& status, const char* name)
{
    // The caller's name includes the colon. atof skips the blanks after it and stops before the
    // unit: "VmRSS:   20480 kB" gives 20.0.
    const size_t at = status.find(name);
    if (at == std::string::npos) return -1;
    return atof(status.c_str() + at + std::strlen(name)) / 1024.0;
}

}  // namespace

double ResidentMb(int pid)
{
    return ReadHostMemory(pid).rss;
}

std::string ReadHostProcFile(int pid, const wchar_t* name)
{
    // The lookups here return 0 for a process they did not find, so that is turned away before a
    // path is built.
    return pid > 0 ? ReadHostFile(ProcPath(pid, name)) : std::string();
}

std::string ReadHostPressure()
{
    return ReadHostFile(std::wstring(kRoot) + L"proc\\pressure\\cpu");
}

// Each figure is looked up by itself: one missing line leaves that figure at -1 and the others
// valid.
HostMemory ReadHostMemory(int pid)
{
    HostMemory memory;
    if (pid <= 0) return memory;
    const std::string status = ReadHostFile(ProcPath(pid, L"status"));
    memory.rss = StatusMb(status, "VmRSS:");
    memory.anon = StatusMb(status, "RssAnon:");
    memory.file = StatusMb(status, "RssFile:");
    memory.shmem = StatusMb(status, "RssShmem:");
    return memory;
}

int OwnHostPid()
{
    // The host names a process after its program's file (its first 15
    // characters); the prefix tells this run's apart.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string name = Narrow(path);
    // Without a backslash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. A file called measurements.exe is cut to measurements.ex, as the host shows it.
    name = name.substr(name.find_last_of('\\') + 1).substr(0, 15);
    const std::string prefix = RunPrefix();
    // An unknown prefix must stop here: it would equal the empty value that EnvironValue gives for
    // unreadable processes.
    if (prefix.empty()) return 0;
    int found = 0;
    for (int pid : HostPids()) {
        // The short name is compared first, so the environment is read just for processes that
        // already match by name.
        if (Comm(pid) != name || EnvironValue(pid, "WINEPREFIX") != prefix) continue;
        if (found) return 0;  // two of them: neither can be told to be this one
        found = pid;
    }
    return found;
}

// Goes through smaps line by line: an address line opens a new mapping, and the Rss and Anonymous
// lines below it are filled into the mapping opened last.
std::vector<HostMapping> ReadHostMappings(int pid)
{
    std::vector<HostMapping> maps;
    const std::string smaps = ReadHostProcFile(pid, L"smaps");
    size_t at = 0;
    while (at < smaps.size()) {
        size_t end = smaps.find('\n', at);
        if (end == std::string::npos) end = smaps.size();
        const std::string line = smaps.substr(at, end - at);
        at = end + 1;
        unsigned long long a = 0, b = 0;
        char perms[8] = {};
        int consumed = 0;
        // Reads range and permissions, then skips offset, device and inode; consumed marks where
        // the name may begin. A line "7f00c0000000-7f00c0021000 rw-p 00000000 00:00 0" gives an
        // anonymous mapping. Detail lines such as "Anonymous:" can start with a hex digit but do
        // not reach three conversions.
        if (sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s%n", &a, &b, perms, &consumed) >= 3 &&
            line.find('-') < line.find(' ')) {
            HostMapping m;
            m.start = a;
            m.end = b;
            m.perms = perms;
            const std::string rest = line.substr(std::min(line.size(), size_t(consumed)));
            const size_t first = rest.find_first_not_of(' ');
            // Takes everything to the end of the line, so a file name with spaces stays whole.
            if (first != std::string::npos) m.name = rest.substr(first);
            maps.push_back(m);
        } else if (!maps.empty() && line.compare(0, 4, "Rss:") == 0) {
            maps.back().rssKb = atof(line.c_str() + 4);
        } else if (!maps.empty() && line.compare(0, 10, "Anonymous:") == 0) {
            maps.back().anonKb = atof(line.c_str() + 10);
        }
    }
    return maps;
}

// No arena found gives 0, while -1 is kept for mappings that could not be read. The main heap
// carries the name "[heap]", so it is not counted.
double GlibcArenasMb(int pid)
{
    if (pid <= 0) return -1;
    const std::vector<HostMapping> maps = ReadHostMappings(pid);
    if (maps.empty()) return -1;
    // An arena is a read-write anonymous mapping at a 64 MB boundary followed
    // by its inaccessible rest up to the next boundary.
    const unsigned long long kArena = 64ull << 20;
    double kb = 0;
    for (size_t i = 0; i + 1 < maps.size(); ++i) {
        // 64 MB is 0x4000000. The pair 7f00c0000000-7f00c0021000 rw-p and
        // 7f00c0021000-7f00c4000000 ---p passes: the first starts on a boundary, the second begins
        // where the first ends and reaches the next boundary. Just the first one's anonymous kB
        // are added.
        const HostMapping &m = maps[i], &rest = maps[i + 1];
        if (m.Anonymous() && m.perms.compare(0, 2, "rw") == 0 && m.start % kArena == 0 &&
            rest.Anonymous() && rest.perms.compare(0, 3, "---") == 0 && rest.start == m.end &&
            rest.end % kArena == 0)
            kb += m.anonKb;
    }
    return kb / 1024.0;
}

Servers FindServers()
{
    Servers servers;
    const std::string prefix = RunPrefix();
    if (prefix.empty()) return servers;
    for (int pid : HostPids()) {
        const std::string comm = Comm(pid);
        // rfind from position 0 is a starts-with test, so wineserver64 is accepted as well as
        // wineserver; the X server's name must match exactly.
        if (comm.rfind("wineserver", 0) != 0 && comm != "Xvfb") continue;
        // Keeps the servers of other runs on the same host out. Should several of one kind pass,
        // the last one listed stays.
        if (EnvironValue(pid, "WINEPREFIX") != prefix) continue;
        if (comm == "Xvfb")
            servers.x = pid;
        else
            servers.wineserver = pid;
    }
    return servers;
}

Launched::Launched(const std::wstring& exe, const std::wstring& arguments)
{
    static int count = 0;
    // The process id separates benchmark processes and the counter separates starts within one:
    // process 312 makes bench-run-312-1, then bench-run-312-2.
    tag_ = L"bench-run-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
    std::wstring command = L"\"" + exe + L"\" " + arguments + L" " + tag_;
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Taken before CreateProcessW, so the cost of creating the process is part of the start time.
    started_ = Milliseconds();
    // CreateProcessW may write into the command line, hence a buffer of our own. On failure info_
    // is zeroed, and a null hProcess is how the other methods know that nothing runs.
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info_))
        info_ = {};
}

// Ends the program and waits for the Windows process, then polls its /proc entry up to 100 times
// 20 ms apart, so that the next measurement does not share the host with a dying one. The polling
// is skipped if HostPid never found the process.
Launched::~Launched()
{
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    // The host process goes a moment later than the Windows one.
    for (int i = 0; i < 100 && hostPid_ && CpuSeconds(hostPid_) >= 0; ++i) Sleep(20);
}

void Launched::Quit(DWORD waitMs)
{
    if (!info_.hProcess) return;
    // Goes to the thread rather than to a window, so no window procedure sees it; GetMessageW
    // returns 0 for it. The handles stay open, so Running still works afterwards.
    PostThreadMessageW(info_.dwThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(info_.hProcess, waitMs);
}

bool Launched::Running() const
{
    // A zero time-out makes the wait a plain query: it times out exactly while the process has not
    // ended.
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// The search reads the command line of every host process, so a found pid is kept. When nothing is
// found hostPid_ stays 0 and the next call searches again.
int Launched::HostPid()
{
    if (hostPid_ || !info_.hProcess) return hostPid_;
    const std::string tag = Narrow(tag_);
    for (int pid : HostPids()) {
        const std::string cmdline = ReadHostFile(ProcPath(pid, L"cmdline"));
        // The loader's own processes can carry the same tag in their command line; the ones that
        // mention wine are left for the second pass.
        if (cmdline.find(tag) != std::string::npos && cmdline.find("wine") == std::string::npos) {
            hostPid_ = pid;
            break;
        }
    }
    if (!hostPid_) {
        // Some loaders keep their own name first: any process with the tag.
        for (int pid : HostPids())
            if (ReadHostFile(ProcPath(pid, L"cmdline")).find(tag) != std::string::npos) {
                hostPid_ = pid;
                break;
            }
    }
    return hostPid_;
}

// Null until such a window exists, so a caller waiting for it has to ask repeatedly, as
// MeasureStart does.
HWND Launched::MainWindow(int minWidth) const
{
    FindContext context = {info_.dwProcessId, minWidth, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&context));
    return context.found;
}

double IdleFigures::All() const
{
    // A figure that could not be read is -1 and counts as nothing: 1.5, -1 and 0.5 add up to 2.0,
    // not 1.0.
    return std::max(program, 0.0) + std::max(x, 0.0) + std::max(wineserver, 0.0);
}

IdleFigures MeasureIdle(Launched& program, const Servers& servers, double seconds)
{
    IdleFigures figures;
    // Found before the first CPU readings, because the search opens many files through the
    // wineserver and would otherwise be charged to it.
    const int pid = program.HostPid();
    const double p0 = CpuSeconds(pid), x0 = CpuSeconds(servers.x),
                 w0 = CpuSeconds(servers.wineserver);
    const double t0 = Milliseconds();
    Wait(static_cast<DWORD>(seconds * 1000));
    // The time that really passed, since a sleep can last longer than asked.
    const double wall = (Milliseconds() - t0) / 1000.0;
    // From 3.00 to 3.05 CPU seconds over 10 seconds is 0.5 %. A tick is 10 ms, so over 10 seconds
    // the figure moves in steps of 0.1 %, and in coarser ones over shorter spans. A process that
    // ended meanwhile gives -1.
    auto percent = [&](double before, int who) {
        const double after = CpuSeconds(who);
        return before >= 0 && after >= 0 && wall > 0 ? (after - before) * 100.0 / wall : -1.0;
    };
    figures.program = percent(p0, pid);
    figures.x = percent(x0, servers.x);
    figures.wineserver = percent(w0, servers.wineserver);
    figures.residentMb = ResidentMb(pid);
    return figures;
}

namespace {

// A missing file counts as 0 bytes, so a file that first appears with content is seen as having
// grown.
LONGLONG FileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
    // give 4294967301.
    return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

StartFigures MeasureStart(const std::wstring& exe, const std::wstring& arguments, double timeoutMs,
                          const std::wstring& phasesFile)
{
    StartFigures figures;
    // Must be read before the program starts, or phases written early would be taken for old
    // content.
    const LONGLONG phasesBefore = FileBytes(phasesFile);
    HDC screen = GetDC(nullptr);
    // The desktop is painted a colour no window here draws, so that a window
    // standing over it before its first frame arrives (the desktop showing
    // through) is told apart from a window that shows black. Where the screen
    // keeps no such paint, black is all that can be looked for.
    const RECT desktop = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HBRUSH brush = CreateSolidBrush(kDesktopColour);
    FillRect(screen, &desktop, brush);
    DeleteObject(brush);
    // GDI may hold drawing calls back in a batch; this sends the fill on before the pixel is read.
    GdiFlush();
    figures.desktopKnown =
        GetPixel(screen, desktop.right / 2, desktop.bottom / 2) == kDesktopColour;
    Launched program(exe, arguments);
    // Ends at the first lit point, at the time-out or when the program exits. In the last two
    // cases paintedMs stays -1.
    while (Milliseconds() - program.StartedAtMs() < timeoutMs && program.Running()) {
        HWND window = program.MainWindow();
        if (window) {
            // Taken before the pixels are read, so the time those reads cost is not added to the
            // result.
            const double at = Milliseconds() - program.StartedAtMs();
            if (figures.mappedMs < 0) figures.mappedMs = at;
            RECT client;
            GetClientRect(window, &client);
            POINT origin = {0, 0};
            ClientToScreen(window, &origin);
            // Nine points over the client area, clear of the title bar.
            bool lit = false, black = false, desktopShows = false;
            for (int i = 1; i <= 3 && !lit; ++i)
                for (int j = 1; j <= 3 && !lit; ++j) {
                    // Points at one, two and three quarters of each side: a 1400 by 788 client
                    // area is read at x 350, 700, 1050 and y 197, 394, 591 from its origin.
                    const int x = origin.x + client.right * i / 4;
                    const int y = origin.y + client.bottom * j / 4;
                    const COLORREF c = GetPixel(screen, x, y);
                    // GetPixel gives this for a point outside the screen; it is not black, so
                    // without the test it would pass for a painted frame.
                    if (c == CLR_INVALID) continue;
                    if (c == 0)
                        black = true;
                    else if (figures.desktopKnown && c == kDesktopColour)
                        desktopShows = true;
                    else
                        lit = true;
                }
            if (lit) {
                figures.paintedMs = at;
                // Read after the time is taken: finding the host process
                // looks through every process of the host.
                const int pid = program.HostPid();
                if (pid > 0) figures.residentMb = ResidentMb(pid);
                break;
            }
            // Reached when none of the nine points was lit, so black parts of an already painted
            // window do not set the flag.
            if (black) figures.blackSeen = true;
            if (desktopShows) figures.desktopSeen = true;
        }
        Sleep(2);
    }
    ReleaseDC(nullptr, screen);
    // Returning destroys program and so terminates it. The wait of at most 5 seconds lets it write
    // its phases first, and ends early if it exits by itself.
    if (!phasesFile.empty() && figures.paintedMs >= 0) {
        const double until = Milliseconds() + 5000;
        while (Milliseconds() < until && program.Running() && FileBytes(phasesFile) == phasesBefore)
            Sleep(10);
    }
    return figures;
}

namespace {

// Wine's own ways to the host: the host's name of a file, and a host program
// started (wait: until it ends). Null outside Wine.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using UnixSpawn = LONG(CDECL*)(char* const*, int);

UnixSpawn HostSpawn()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<UnixSpawn>(
                       reinterpret_cast<void*>(GetProcAddress(ntdll, "__wine_unix_spawnvp")))
                 : nullptr;
}

UnixFileName HostFileName()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<UnixFileName>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                  : nullptr;
}

// The arguments are taken by value because argv points into these strings, which must stay
// writable and alive during the call. The list ends with a null pointer, as argv lists of host
// programs do.
bool RunHost(std::vector<std::string> arguments, bool wait)
{
    const UnixSpawn spawn = HostSpawn();
    if (!spawn) return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return spawn(argv.data(), wait ? 1 : 0) == 0;
}

}  // namespace

bool HostTone::Available()
{
    return HostFileName() && HostSpawn() &&
           GetFileAttributesW(L"Z:\\usr\\bin\\pacat") != INVALID_FILE_ATTRIBUTES;
}

bool HostTone::Start(double frequency, double seconds)
{
    // One tone at a time: the earlier player and its file go before the members are set anew.
    Stop();
    if (!Available()) return false;
    wchar_t folder[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder)) return false;
    // The process id keeps benchmarks running side by side apart, both in the file and in the
    // pattern Stop uses to find the player.
    const std::wstring file = std::wstring(folder) + L"kestrova-bench-tone-" +
                              std::to_wstring(GetCurrentProcessId()) + L".raw";
    const std::vector<INT16> samples = testutil::SineSamples({frequency}, seconds, 48000);
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD bytes = DWORD(samples.size() * sizeof(INT16));
    // A short write, as on a full disk, counts as failure, so no cut-off tone is played.
    const bool whole = WriteFile(out, samples.data(), bytes, &written, nullptr) && written == bytes;
    // The file was opened without sharing, so it is closed before the player is started on it.
    CloseHandle(out);
    char* name = whole ? HostFileName()(file.c_str()) : nullptr;
    if (!name) {
        DeleteFileW(file.c_str());
        return false;
    }
    // Set before the player is started, so that Stop can remove the file if the start fails. The
    // name is copied first because Wine allocated it on the process heap and it is freed here.
    file_ = file;
    unixFile_ = name;
    HeapFree(GetProcessHeap(), 0, name);
    char limit[32];
    // An upper limit for a player that hangs: a tone of 10 seconds gets 15.
    std::snprintf(limit, sizeof limit, "%.0f", seconds + 5);
    if (!RunHost({"/usr/bin/timeout", limit, "/usr/bin/pacat", "--raw", "--rate=48000",
                  "--channels=1", "--format=s16le", unixFile_},
                 false)) {
        Stop();
        return false;
    }
    return true;
}

void HostTone::Stop()
{
    // With -f the whole command line is searched, so the file's path finds the player and the
    // timeout program around it. It waits for pkill to end before the file is deleted. Cleared
    // names make a second call do nothing, which matters because the destructor calls this too.
    if (!unixFile_.empty()) RunHost({"/usr/bin/pkill", "-f", unixFile_}, true);
    unixFile_.clear();
    if (!file_.empty()) DeleteFileW(file_.c_str());
    file_.clear();
}

int RunBareWindow()
{
    return OpenBareWindow() ? RunMessageLoop() : 1;
}

HWND OpenBareWindow()
{
    WNDCLASSW cls = {};
    cls.lpfnWndProc = BareProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = L"KestrovaBenchBare";
    // The result is not looked at: a second call fails because the class exists already, and the
    // window can still be created from it.
    RegisterClassW(&cls);
    // A popup without a frame, so the client area is the full 1400 by 788.
    return CreateWindowExW(0, cls.lpszClassName, L"bare", WS_POPUP | WS_VISIBLE, 100, 100, 1400,
                           788, nullptr, nullptr, cls.hInstance, nullptr);
}

int RunMessageLoop()
{
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop
    // on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring ProgramPath(int argc, wchar_t** argv)
{
    // Stops one short of the end, so a --program without a folder after it is ignored and the
    // default is used.
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--program") == 0) {
            std::wstring folder = argv[i + 1];
            if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
            return folder + L"Kestrova.exe";
        }
    return OwnFolder() + L"Kestrova.exe";
}

bool HasArgument(int argc, wchar_t** argv, const wchar_t* name)
{
    for (int i = 1; i < argc; ++i)
        if (wcscmp(argv[i], name) == 0) return true;
    return false;
}

// The fallback covers a missing name or value. Text that is not a number gives 0, as _wtof does.
double NumberArgument(int argc, wchar_t** argv, const wchar_t* name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], name) == 0) return _wtof(argv[i + 1]);
    return fallback;
}

}  // namespace outside
}  // namespace bench
