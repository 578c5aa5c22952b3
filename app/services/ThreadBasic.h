#pragma once
// CThreadBasic: a thread that calls one virtual operation, once or periodically.
//
// Start() runs Run() on a new thread every `interval` milliseconds until Stop()
// clears the running flag. Steps keep to a schedule fixed from the first one:
// a late wake or a long step is made up by a shorter sleep after the next
// step, and a thread behind by a whole interval or more starts a new schedule
// rather than running the missed steps back to back. A step that takes the
// interval or longer is followed by a pause of kMinimumPauseMs only, so that
// the threads waiting for a lock the step held get it before the next step.
// Stop() waits for the thread to end (it is joined, not left behind), so the
// object may be destroyed afterwards.
//
// A thread with nothing to do (IdleWaitMs above 0) waits for Wake() instead,
// at most that long, rather than waking every interval. The wake is a flag
// under a lock of its own (a leaf) and a condition variable, not an event:
// under Wine an event is set through the Wine server, a round trip that can
// take milliseconds on a busy machine, and a thread that wakes another every
// tick (the worker its colour maker) would wait for it every tick.
//
// Tests inject the clock (in microseconds) and the sleep (SetClock) to count
// steps without waiting.
#include <windows.h>

#include <atomic>
#include <cstdint>

class CThreadBasic
{
public:
    typedef uint64_t (*ClockFn)(void* context);
    typedef void (*SleepFn)(void* context, DWORD milliseconds);

    // The pause after a step that took its whole interval or longer.
    static const DWORD kMinimumPauseMs = 1;

    CThreadBasic();
    ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // One step of the thread.
    virtual void Run() = 0;

    // Starts the thread (repeat 0: Run once). False when it runs already or
    // could not be started.
    bool Start(int intervalMs, int repeat);
    // Clears the running flag and waits up to `waitMs` for the thread to end;
    // true when it has ended (or never ran).
    bool Stop(DWORD waitMs = INFINITE);
    // Waits up to `waitMs` for the thread to end by itself (running flag
    // untouched); true when it has ended.
    bool Join(DWORD waitMs);
    bool IsRunning() const { return m_running.load() != 0; }
    DWORD GetThreadId() const { return m_threadId.load(); }
    bool IsWorkerThread() const { return GetCurrentThreadId() == m_threadId.load(); }

    // The thread procedure (argument: the CThreadBasic object).
    static unsigned __stdcall ThreadProc(void* self);

    void SetClock(ClockFn clock, SleepFn sleep, void* context);

    // Ends the wait of a thread with nothing to do; any thread.
    void Wake();
    // How long the thread may wait for Wake() after a step: 0 (the default)
    // while there is work, or something to watch, every interval. Asked on
    // the thread after each step; ignored while the sleep is injected.
    virtual DWORD IdleWaitMs() { return 0; }

protected:
    HANDLE m_hExitEvent = nullptr;  // set by the thread when it ends
    std::atomic<int> m_running{0};
    int m_repeat = 0;
    int m_interval = 1;
    unsigned int m_startTick = 0;

private:
    void Loop();
    // The time in microseconds: the injected clock's, or the steady clock's.
    uint64_t NowUs();
    void SleepFor(DWORD milliseconds);
    // Waits up to `milliseconds` for Wake() (or one made since the last wait).
    void WaitForWake(DWORD milliseconds);

    HANDLE m_hThread = nullptr;
    // The wake: set by Wake(), taken by the idle wait (as an auto-reset event).
    CRITICAL_SECTION m_wakeLock;
    CONDITION_VARIABLE m_wakeCondition = CONDITION_VARIABLE_INIT;
    bool m_wakePending = false;  // under m_wakeLock
    std::atomic<DWORD> m_threadId{0};
    ClockFn m_clock = nullptr;
    SleepFn m_sleep = nullptr;
    void* m_clockContext = nullptr;
};
