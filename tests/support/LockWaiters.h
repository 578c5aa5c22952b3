#pragma once
// Whether another thread is waiting to enter a critical section: for a test
// that holds a lock and must know the other side has reached it (a state),
// rather than sleeping a while and hoping it has.
//
// Wine's critical section counts every entry in LockCount (-1 when free): the
// owner's entries (RecursionCount) plus one for each thread blocked in it.
#include <windows.h>

namespace testutil {

inline int LockWaiters(const CRITICAL_SECTION& section)
{
    return int(section.LockCount) + 1 - int(section.RecursionCount);
}

// Waits (polling; any thread but the waiter's) until a thread is blocked in
// the section; false when none came within timeoutMs (the bound catches a
// hang only).
inline bool WaitForLockWaiter(const CRITICAL_SECTION& section, DWORD timeoutMs = 10000)
{
    const DWORD start = GetTickCount();
    while (LockWaiters(section) < 1) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
    return true;
}

}  // namespace testutil
