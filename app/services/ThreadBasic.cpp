// CThreadBasic: the thread's start, periodic steps, idle waits and joined stop.
#include "services/ThreadBasic.h"

#include <mmsystem.h>
#include <process.h>

#include <chrono>

CThreadBasic::CThreadBasic()
{
    InitializeCriticalSection(&m_wakeLock);
}

CThreadBasic::~CThreadBasic()
{
    // The derived object is gone by now; the owner stops the thread first
    // (Stop). A thread still running here would call a pure virtual function.
    Stop();
    DeleteCriticalSection(&m_wakeLock);
}

void CThreadBasic::Wake()
{
    EnterCriticalSection(&m_wakeLock);
    m_wakePending = true;
    LeaveCriticalSection(&m_wakeLock);
    WakeConditionVariable(&m_wakeCondition);
}

void CThreadBasic::WaitForWake(DWORD milliseconds)
{
    EnterCriticalSection(&m_wakeLock);
    if (milliseconds == INFINITE) {
        while (!m_wakePending) SleepConditionVariableCS(&m_wakeCondition, &m_wakeLock, INFINITE);
    } else {
        // A wait woken early by nothing (spuriously) goes on for the rest; by
        // the steady clock, whatever clock the steps keep.
        using namespace std::chrono;
        const auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!m_wakePending) {
            const auto now = steady_clock::now();
            if (now >= end) break;
            const auto left = duration_cast<microseconds>(end - now).count();
            SleepConditionVariableCS(&m_wakeCondition, &m_wakeLock, DWORD((left + 999) / 1000));
        }
    }
    m_wakePending = false;
    LeaveCriticalSection(&m_wakeLock);
}

void CThreadBasic::SetClock(ClockFn clock, SleepFn sleep, void* context)
{
    m_clock = clock;
    m_sleep = sleep;
    m_clockContext = context;
}

bool CThreadBasic::Start(int intervalMs, int repeat)
{
    if (m_hThread) return false;
    m_interval = intervalMs;
    m_repeat = repeat;
    m_startTick = GetTickCount();
    m_hExitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_running = 1;
    unsigned id = 0;
    uintptr_t thread = _beginthreadex(nullptr, 0, &CThreadBasic::ThreadProc, this, 0, &id);
    if (!thread) {
        m_running = 0;
        CloseHandle(m_hExitEvent);
        m_hExitEvent = nullptr;
        return false;
    }
    m_hThread = reinterpret_cast<HANDLE>(thread);
    m_threadId = id;
    return true;
}

bool CThreadBasic::Stop(DWORD waitMs)
{
    m_running = 0;
    Wake();
    if (!m_hThread) return true;
    // Never wait for ourselves: a step that stops its own thread only ends the loop.
    if (IsWorkerThread()) return false;
    if (WaitForSingleObject(m_hThread, waitMs) != WAIT_OBJECT_0) return false;
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_threadId = 0;
    if (m_hExitEvent) CloseHandle(m_hExitEvent);
    m_hExitEvent = nullptr;
    return true;
}

bool CThreadBasic::Join(DWORD waitMs)
{
    if (!m_hThread) return true;
    if (IsWorkerThread()) return false;
    if (WaitForSingleObject(m_hThread, waitMs) != WAIT_OBJECT_0) return false;
    return Stop(0);
}

uint64_t CThreadBasic::NowUs()
{
    if (m_clock) return m_clock(m_clockContext);
    // In microseconds, not milliseconds: a deadline read to the millisecond
    // below makes each sleep up to a millisecond too long.
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void CThreadBasic::SleepFor(DWORD milliseconds)
{
    if (m_sleep)
        m_sleep(m_clockContext, milliseconds);
    else
        ::Sleep(milliseconds);
}

void CThreadBasic::Loop()
{
    if (!m_repeat) {
        Run();
        return;
    }
    // Steps are due on a fixed schedule, every interval from the first, kept
    // in microseconds: a sleep that wakes late, or a step that ran long, is
    // made up by a shorter sleep after the next step instead of putting every
    // later step back, and a step late by less than an interval still runs
    // (after the short pause) rather than being skipped.
    const uint64_t interval = uint64_t(m_interval) * 1000;
    uint64_t due = NowUs();
    while (m_running.load()) {
        // The system timer's finest period for the step and the sleep after
        // it: at its default resolution a 16 ms sleep may take 31 ms.
        timeBeginPeriod(1);
        Run();
        // Asked before the clock is read: the sleep that follows is measured
        // from after it, so the time it takes does not put the deadline back.
        const DWORD idle = m_sleep ? 0 : IdleWaitMs();
        const uint64_t now = NowUs();
        if (idle > 0 && m_running.load()) {
            timeEndPeriod(1);
            WaitForWake(idle);
            due = NowUs();
            continue;
        }
        due += interval;
        if (due > now) {
            // To the nearest millisecond of the deadline: the next step runs
            // at most half a millisecond early, never a rounding late.
            if (m_running.load()) SleepFor(DWORD((due - now + 500) / 1000));
        } else {
            // Behind a whole interval or more (a long task, a machine that
            // gave the thread no time): a new schedule starts from now rather
            // than running the missed steps back to back.
            if (now - due >= interval) due = now;
            // A step that took its whole interval still pauses: a thread that
            // waits for a lock the step held gets it before the next step
            // takes it again.
            if (m_running.load()) SleepFor(kMinimumPauseMs);
        }
        timeEndPeriod(1);
    }
}

unsigned __stdcall CThreadBasic::ThreadProc(void* self)
{
    CThreadBasic* thread = static_cast<CThreadBasic*>(self);
    thread->Loop();
    unsigned tick = thread->m_startTick;
    SetEvent(thread->m_hExitEvent);
    return tick;
}
