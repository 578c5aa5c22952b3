#pragma once
// Measures taken from outside a window's process, as a user's tools see it:
// the program is started as a process of its own, and its CPU, the X server's
// and the wineserver's are read from the host's /proc (through Wine's view of
// the host's root), so nothing in the measured process polls for the
// benchmark. The reference is a bare Win32 window of the same size painting a
// solid colour: the benchmark program itself, started with --bare.
#include <windows.h>

#include <string>
#include <vector>

namespace bench {
namespace outside {

// CPU seconds (user and system, every thread) of a host process; negative
// when it cannot be read.
double CpuSeconds(int pid);
// Resident memory of a host process in MB; negative when it cannot be read.
// Wine's view of /proc/self is not this process: the wineserver opens files
// for its clients, so "self" there is the wineserver.
double ResidentMb(int pid);
// The same by kind: all of it, anonymous, file-backed and shared, in MB (each
// negative when it cannot be read).
struct HostMemory
{
    double rss = -1, anon = -1, file = -1, shmem = -1;
};
HostMemory ReadHostMemory(int pid);

// The host process of this very process (the one running this program on this
// run's Wine prefix), 0 when it cannot be told apart.
int OwnHostPid();
// A /proc file of a host process (status, smaps); empty when unreadable.
std::string ReadHostProcFile(int pid, const wchar_t* name);
// The mappings of a host process as its smaps lists them: the address range,
// the permissions ("rw-p"), the name (a file, "[heap]"; empty for an
// anonymous mapping) and the resident and anonymous kB. Empty when unreadable.
struct HostMapping
{
    unsigned long long start = 0, end = 0;
    std::string perms, name;
    double rssKb = 0, anonKb = 0;
    bool Anonymous() const { return name.empty(); }
};
std::vector<HostMapping> ReadHostMappings(int pid);
// The resident anonymous memory of a host process's glibc malloc arenas (the
// 64 MB regions its threads other than the first allocate from: the Unix side
// of Wine), in MB; negative when it cannot be read.
double GlibcArenasMb(int pid);

// The host's CPU pressure (/proc/pressure/cpu as it reads); empty when unreadable.
std::string ReadHostPressure();

// The host processes the window's drawing passes through: the X server and
// the wineserver of this run (0 when not found).
struct Servers
{
    int x = 0;
    int wineserver = 0;
};
Servers FindServers();

// A program started for measuring; ended (terminated) when it goes.
class Launched
{
public:
    // exe with its arguments; `tag` is appended to the command line and finds
    // the host process again.
    Launched(const std::wstring& exe, const std::wstring& arguments);
    ~Launched();
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    bool Running() const;
    // Asks the program's first thread to leave its message loop (WM_QUIT) and
    // waits up to waitMs for the process to end; one still running then is
    // terminated when this is destroyed.
    void Quit(DWORD waitMs);
    DWORD ProcessId() const { return info_.dwProcessId; }
    // The host pid (0 until found, FindHostPid looks for it).
    int HostPid();
    // The process's visible top-level window at least `minWidth` wide.
    HWND MainWindow(int minWidth = 600) const;
    double StartedAtMs() const { return started_; }

private:
    PROCESS_INFORMATION info_ = {};
    std::wstring tag_;
    int hostPid_ = 0;
    double started_ = 0;
};

void Wait(DWORD milliseconds);

// CPU of the program, the X server and the wineserver over `seconds`, as % of
// one core each.
struct IdleFigures
{
    double program = -1, x = -1, wineserver = -1, residentMb = -1;
    double All() const;
};
IdleFigures MeasureIdle(Launched& program, const Servers& servers, double seconds);

// From process start to the window's first frame that is not black, for one
// start: the window is looked at every few milliseconds on the screen.
struct StartFigures
{
    double mappedMs = -1;       // the window first visible
    double paintedMs = -1;      // first frame of the window's own seen
    bool blackSeen = false;     // visible and black at some look
    bool desktopKnown = false;  // the desktop was painted a colour of its own first
    bool desktopSeen = false;   // visible while the desktop still showed where it stands
    double residentMb = -1;     // resident memory just after the first frame
};
// When phasesFile is given, the program is left running after its first frame
// until that file has grown (the program writes its start-up phases there once
// its deferred start-up work is done), for at most a few seconds.
StartFigures MeasureStart(const std::wstring& exe, const std::wstring& arguments, double timeoutMs,
                          const std::wstring& phasesFile = std::wstring());

// The bare reference window: runs its message loop until it is ended. Used by
// the benchmark programs when started with --bare.
int RunBareWindow();
// The bare reference window alone, shown (null when it could not be made).
HWND OpenBareWindow();
// The thread's message loop and nothing else (no polling, no timers of the
// benchmark's own), until WM_QUIT.
int RunMessageLoop();

// A sine (16-bit mono, 48 kHz, half of full scale) played by a program of the
// host outside Wine (the sound server's pacat), as another program's music is:
// nothing of its playing is charged to the Wine processes measured (played
// by a Wine process, it cost the wineserver about two points of a core).
// Available is false where the host has no such player or Wine cannot start
// host programs, and Start is false when the player could not be started; the
// caller plays the tone itself then. The player ends by itself after the
// seconds asked for, at the latest.
class HostTone
{
public:
    HostTone() = default;
    ~HostTone() { Stop(); }
    HostTone(const HostTone&) = delete;
    HostTone& operator=(const HostTone&) = delete;
    static bool Available();
    bool Start(double frequency, double seconds);
    void Stop();

private:
    std::wstring file_;     // the samples, raw, in the temporary folder
    std::string unixFile_;  // the same file as the host names it
};

// The folder of this program, with a trailing backslash.
std::wstring OwnFolder();
// "--program FOLDER" on the command line picks the Kestrova.exe to measure
// (default: the one beside the benchmark).
std::wstring ProgramPath(int argc, wchar_t** argv);
bool HasArgument(int argc, wchar_t** argv, const wchar_t* name);
double NumberArgument(int argc, wchar_t** argv, const wchar_t* name, double fallback);

}  // namespace outside
}  // namespace bench
