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
    t.marks.push_back({double(LONGLONG(at - t.created)) / 10000.0, phase});
}

void FlushStartTimes()
{
    StartTimes& t = Times();
    if (!t.enabled || t.marks.empty()) return;
    if (FILE* out = _wfopen(t.file.c_str(), L"a")) {
        for (const Mark& m : t.marks) std::fprintf(out, "%9.1f %s\n", m.ms, m.phase);
        std::fprintf(out, "\n");
        std::fclose(out);
    }
    t.marks.clear();
}
