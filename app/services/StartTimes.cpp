// Start-up phases, timed from the process's creation (see StartTimes.h).
#include "services/StartTimes.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Mark
{
    double ms;
    double cpuMs;  // the process's CPU time (user and kernel) so far
    const char* phase;
};

struct StartTimes
{
    bool enabled = false;
    std::wstring file;
    ULONGLONG created = 0;  // 100 ns units
    std::vector<Mark> marks;

    StartTimes()
    {
        wchar_t path[MAX_PATH] = {};
        const DWORD n = GetEnvironmentVariableW(L"KESTROVA_START_TIMES", path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        FILETIME creation, exit, kernel, user;
        if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return;
        created = (ULONGLONG(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
        file = path;
        enabled = true;
        marks.reserve(32);
    }
};

StartTimes& Times()
{
    static StartTimes times;
    return times;
}

}  // namespace

void MarkStartPhase(const char* phase)
{
    StartTimes& t = Times();
    if (!t.enabled) return;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG at = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Under load the wall time mostly tells how long the process waited for a
    // core; its CPU time tells what the phase itself cost.
    double cpuMs = -1;
    FILETIME creation, exit, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        const ULONGLONG k = (ULONGLONG(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime;
        const ULONGLONG u = (ULONGLONG(user.dwHighDateTime) << 32) | user.dwLowDateTime;
        cpuMs = double(k + u) / 10000.0;
    }
    t.marks.push_back({double(LONGLONG(at - t.created)) / 10000.0, cpuMs, phase});
}

void FlushStartTimes()
{
    StartTimes& t = Times();
    if (!t.enabled || t.marks.empty()) return;
    if (FILE* out = _wfopen(t.file.c_str(), L"a")) {
        for (const Mark& m : t.marks) std::fprintf(out, "%9.1f %9.1f %s\n", m.ms, m.cpuMs, m.phase);
        std::fprintf(out, "\n");
        std::fclose(out);
    }
    t.marks.clear();
}
