#pragma once
// The wake of a thread that waits for flags, for a time or until they change:
// a critical section and a condition variable of the system, not the C++
// library's. Under Wine the library's condition variable waits on
// semaphores, each wait two trips to the Wine server; these wait in the
// process itself, which counts for a thread that waits every 15 or 16 ms for
// as long as an owner looks at a page. A leaf lock: only the flags are read
// and written under it.
#include <windows.h>

#include <chrono>

class SystemWake
{
public:
    SystemWake() { InitializeCriticalSection(&m_lock); }
    ~SystemWake() { DeleteCriticalSection(&m_lock); }
    SystemWake(const SystemWake&) = delete;
    SystemWake& operator=(const SystemWake&) = delete;

    // Runs `change` under the lock, so that a waiter cannot miss it between
    // reading the flags and starting to wait, then wakes every waiter.
    template <class Fn>
    void Change(Fn change)
    {
        EnterCriticalSection(&m_lock);
        change();
        LeaveCriticalSection(&m_lock);
        WakeAllConditionVariable(&m_wake);
    }

    // Waits until `done()` holds or `milliseconds` have passed; a wake for
    // nothing (a spurious one) waits for the rest of the time.
    template <class Done>
    void WaitFor(DWORD milliseconds, Done done)
    {
        using namespace std::chrono;
        const auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
        EnterCriticalSection(&m_lock);
        while (!done()) {
            const auto now = steady_clock::now();
            if (now >= end) break;
            const auto left = duration_cast<microseconds>(end - now).count();
            SleepConditionVariableCS(&m_wake, &m_lock, DWORD((left + 999) / 1000));
        }
        LeaveCriticalSection(&m_lock);
    }

    // Waits until `done()` holds, without a time-out.
    template <class Done>
    void Wait(Done done)
    {
        EnterCriticalSection(&m_lock);
        while (!done()) SleepConditionVariableCS(&m_wake, &m_lock, INFINITE);
        LeaveCriticalSection(&m_lock);
    }

private:
    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_wake = CONDITION_VARIABLE_INIT;
};
