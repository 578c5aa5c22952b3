// The stacks taker: see StacksTaker.h.
#include "StacksTaker.h"
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace testutil {

namespace {

// Set in the taker's environment: "<pid> <exit code> <pause ms> <commands file>".
const wchar_t kTakerVariable[] = L"KESTROVA_STACKS_TAKER_FOR";
// One visit of the debugger to a few threads takes seconds, tens of seconds
// on a loaded machine; one that has not ended after this is stuck in the
// visited program (see StacksTaker.h), and a second visit would be too.
const DWORD kVisitMs = 60000;
// The taker's own start, on a loaded machine.
const DWORD kTakerStartMs = 60000;

// Set by the taker once the debugger's visits are over.
std::wstring TakenEventName(DWORD pid)
{
    return L"KestrovaStacksTaken-" + std::to_wstring(pid);
}

// In the taker: the debugger's visits to the failing program, then its end.
// Runs before main, when this program was started as the taker.
void TakeStacksOf(DWORD pid, UINT exitCode, DWORD pauseMs, const wchar_t* commands)
{
    HANDLE target = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    HANDLE stuck = nullptr;
    for (int sample = 0; sample < 2 && target; ++sample) {
        // A thread that moves on between the samples is busy, one that stays is stuck.
        if (sample && WaitForSingleObject(target, pauseMs) != WAIT_TIMEOUT) break;
        wchar_t command[MAX_PATH + 64];
        swprintf(command, MAX_PATH + 64, L"winedbg --file \"%ls\" %lu", commands,
                 static_cast<unsigned long>(pid));
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION debugger = {};
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &debugger))
            break;
        CloseHandle(debugger.hThread);
        if (WaitForSingleObject(debugger.hProcess, kVisitMs) != WAIT_OBJECT_0) {
            std::fprintf(stderr,
                         "*** the debugger's visit %d did not end within %lu ms: the program is "
                         "ended without the rest of its stacks\n",
                         sample + 1, static_cast<unsigned long>(kVisitMs));
            std::fflush(stderr);
            stuck = debugger.hProcess;
            break;
        }
        CloseHandle(debugger.hProcess);
    }
    // The program ends itself once told the visits are over: its own end
    // gives its status to whoever started it, the host's shell too. While a
    // debugger is stuck in its visit, the program stays stopped (and ending
    // the debugger would take the program with it, status 0): it is ended
    // from here, as is one that does not end itself (see StacksTaker.h).
    // Windows then sees the status asked for; the host's shell may see 0.
    bool ended = !target;
    if (!stuck) {
        if (HANDLE taken = OpenEventW(EVENT_MODIFY_STATE, FALSE, TakenEventName(pid).c_str())) {
            SetEvent(taken);
            CloseHandle(taken);
        }
        ended = ended || WaitForSingleObject(target, kVisitMs) == WAIT_OBJECT_0;
    }
    if (!ended) {
        std::fprintf(stderr, "*** the program %s: it is ended from outside with status %u\n",
                     stuck ? "is held by the stuck debugger"
                           : "did not end itself after its stacks were taken",
                     exitCode);
        std::fflush(stderr);
        TerminateProcess(target, exitCode);
        WaitForSingleObject(target, kVisitMs);
    }
    // A debugger stuck in its visit ends with the visited program.
    if (stuck) {
        if (WaitForSingleObject(stuck, kVisitMs) != WAIT_OBJECT_0) TerminateProcess(stuck, 1);
        CloseHandle(stuck);
    }
    if (target) CloseHandle(target);
    DeleteFileW(commands);
}

bool RunAsTakerIfAsked()
{
    wchar_t value[MAX_PATH + 64] = L"";
    const DWORD length = GetEnvironmentVariableW(kTakerVariable, value, MAX_PATH + 64);
    if (!length || length >= MAX_PATH + 64) return false;
    unsigned long pid = 0, pauseMs = 0;
    unsigned exitCode = 0;
    int consumed = 0;
    if (swscanf(value, L"%lu %u %lu %n", &pid, &exitCode, &pauseMs, &consumed) != 3 || !consumed)
        return false;
    TakeStacksOf(DWORD(pid), exitCode, DWORD(pauseMs), value + consumed);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 0);
    return true;
}

const bool g_ranAsTaker = RunAsTakerIfAsked();

// A handle of this process's own, inheritable by the taker.
HANDLE Inheritable(DWORD which)
{
    HANDLE copy = nullptr;
    HANDLE own = GetStdHandle(which);
    if (own && own != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

void TakeStacksAndEnd(UINT exitCode, DWORD pauseMs)
{
    // The debugger is given this process's threads by name: its "bt all"
    // walks every process of the prefix, which on a loaded machine outlasts
    // any bound.
    wchar_t folder[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, folder);
    wchar_t commands[MAX_PATH] = L"";
    GetTempFileNameW(folder, L"dbg", 0, commands);
    if (FILE* out = _wfopen(commands, L"w")) {
        HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry = {sizeof(entry)};
        for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry))
            if (entry.th32OwnerProcessID == GetCurrentProcessId())
                std::fprintf(out, "bt 0x%lx\n", static_cast<unsigned long>(entry.th32ThreadID));
        CloseHandle(threads);
        std::fclose(out);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    wchar_t exe[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    wchar_t value[MAX_PATH + 64];
    swprintf(value, MAX_PATH + 64, L"%lu %u %lu %ls",
             static_cast<unsigned long>(GetCurrentProcessId()), exitCode,
             static_cast<unsigned long>(pauseMs), commands);
    SetEnvironmentVariableW(kTakerVariable, value);
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = Inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION taker = {};
    wchar_t line[MAX_PATH + 2];
    swprintf(line, MAX_PATH + 2, L"\"%ls\"", exe);
    HANDLE taken =
        CreateEventW(nullptr, TRUE, FALSE, TakenEventName(GetCurrentProcessId()).c_str());
    const BOOL started =
        CreateProcessW(exe, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &taker);
    SetEnvironmentVariableW(kTakerVariable, nullptr);
    // Nothing else is done here until the taker says the visits are over (or
    // has ended without saying so); then this process ends itself.
    if (started) {
        HANDLE either[2] = {taken, taker.hProcess};
        WaitForMultipleObjects(2, either, FALSE, kTakerStartMs + 2 * kVisitMs + pauseMs);
    } else {
        DeleteFileW(commands);
    }
    TerminateProcess(GetCurrentProcess(), exitCode);
    for (;;) Sleep(INFINITE);
}

}  // namespace testutil
