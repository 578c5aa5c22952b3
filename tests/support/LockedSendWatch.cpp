// LockedSendWatch: the message hook that catches messages served while another
// thread holds the lock.
#include "LockedSendWatch.h"

#include <cstdio>

namespace testutil {

namespace {

// The watch of each thread (hooks are per thread; the newest one is asked).
thread_local LockedSendWatch* t_current = nullptr;

// How long a holder that is not waiting for this thread may keep the lock (a
// worker task) before the message counts as its own: one at work lets go
// within a device transfer's time-outs, even on a loaded machine; one that
// waits for this message never does.
const DWORD kHolderWaitMs = 5000;

}  // namespace

LockedSendWatch::LockedSendWatch(CCriticalLock& lock)
    : lock_(lock),
      thread_(GetCurrentThreadId()),
      previous_(t_current)
{
    t_current = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &LockedSendWatch::Proc, nullptr, thread_);
}

LockedSendWatch::~LockedSendWatch()
{
    if (hook_) UnhookWindowsHookEx(hook_);
    if (t_current == this) t_current = previous_;
}

std::vector<std::string> LockedSendWatch::Violations() const
{
    std::lock_guard<std::mutex> hold(guard_);
    return violations_;
}

void LockedSendWatch::NameThreads(ThreadNamer namer)
{
    std::lock_guard<std::mutex> hold(guard_);
    namer_ = std::move(namer);
}

namespace {

// The name a thread gave itself (SetThreadDescription), or empty.
std::string DescriptionOf(DWORD threadId)
{
    typedef HRESULT(WINAPI * DescriptionFn)(HANDLE, PWSTR*);
    static const auto describe = reinterpret_cast<DescriptionFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId);
    std::string name;
    PWSTR wide = nullptr;
    if (thread && describe && SUCCEEDED(describe(thread, &wide)) && wide) {
        for (const wchar_t* c = wide; *c && name.size() < 40; ++c)
            name += *c < 128 ? static_cast<char>(*c) : '?';
        LocalFree(wide);
    }
    if (thread) CloseHandle(thread);
    return name.empty() ? name : "thread named \"" + name + "\"";
}

}  // namespace

std::string LockedSendWatch::NameOf(DWORD threadId)
{
    std::string role;
    {
        std::lock_guard<std::mutex> hold(guard_);
        if (namer_) role = namer_(threadId);
    }
    if (threadId == thread_) role = "UI thread";
    if (role.empty()) role = DescriptionOf(threadId);
    char id[48];
    snprintf(id, sizeof id, "thread %lu", static_cast<unsigned long>(threadId));
    return role.empty() ? std::string("another ") + id : "the " + role + " (" + id + ")";
}

namespace {

// CPU time (user and kernel) a thread has used, in 100 ns units; -1 when it
// cannot be read.
long long CpuOf(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    if (!thread || !GetThreadTimes(thread, &created, &ended, &kernel, &user)) return -1;
    auto value = [](const FILETIME& t) {
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                      t.dwLowDateTime);
    };
    return value(kernel) + value(user);
}

}  // namespace

void LockedSendWatch::Clear()
{
    std::lock_guard<std::mutex> hold(guard_);
    violations_.clear();
}

LRESULT CALLBACK LockedSendWatch::Proc(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION && t_current)
        t_current->Check(*reinterpret_cast<const CWPSTRUCT*>(lparam), wparam != 0);
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void LockedSendWatch::Check(const CWPSTRUCT& message, bool sentByThisThread)
{
    // A message another thread sent, or one this thread sends while it
    // serves such a call (ShowWindow of another thread's window arrives as
    // the system's own request, and its WM_SHOWWINDOW follows from here).
    if (sentByThisThread && !InSendMessage()) return;
    // Messages only the system and test threads send, never the program: the
    // liveness probe of a watchdog (WM_NULL, as the system's own hung-window
    // check sends it) and the device broadcasts. A watch that held them up
    // for a busy lock holder would itself keep the window from answering.
    if (message.message == WM_NULL || message.message == WM_DEVICECHANGE) return;
    // Only a sender that waits for the answer can keep a lock until the
    // message is served: one that posted a notification or asked for a
    // callback, or one already answered, went on at once.
    const DWORD served = InSendMessageEx(nullptr);
    if (!(served & ISMEX_SEND) || (served & ISMEX_REPLIED)) return;
    // Free, or held by this thread: no other thread waits with it.
    if (lock_.TryLock()) {
        lock_.Unlock();
        return;
    }
    // Held by another thread. The sender cannot be asked for here: when the
    // holder is the sender, it waits for this message and keeps the lock for
    // as long as the message is not served; any other holder is at work and
    // lets the lock go (a test helper thread that redraws or reads a title
    // while a worker task runs).
    const HANDLE holder = lock_.GetSection()->OwningThread;
    const DWORD holderId = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(holder));
    HANDLE holderThread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, holderId);
    const long long cpuBefore = CpuOf(holderThread);
    const DWORD start = GetTickCount();
    bool released = false;
    while (!released && GetTickCount() - start < kHolderWaitMs) {
        // Messages other threads send meanwhile are served, as they are
        // while a thread waits in a send of its own: a watchdog's probe must
        // not wait for as long as the holder works.
        MSG pending;
        PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(1);
        if (lock_.GetSection()->OwningThread != holder) {
            released = true;
        } else if (lock_.TryLock()) {
            lock_.Unlock();
            released = true;
        }
    }
    const long long cpuAfter = CpuOf(holderThread);
    if (holderThread) CloseHandle(holderThread);
    if (released) return;
    char className[64] = {}, title[64] = {};
    GetClassNameA(message.hwnd, className, sizeof className);
    InternalGetWindowText(message.hwnd, reinterpret_cast<LPWSTR>(title), sizeof title / 2);
    char titleNarrow[32] = {};
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(title);
    for (int i = 0; i < 31 && wide[i]; ++i) titleNarrow[i] = wide[i] < 128 ? char(wide[i]) : '?';
    // A holder that used no CPU while the message waited was itself waiting
    // (as a sender does for its answer); one that ran is at work, and the
    // message may be another thread's.
    const std::string who = NameOf(holderId);
    char line[400];
    if (cpuBefore >= 0 && cpuAfter == cpuBefore)
        snprintf(line, sizeof line,
                 "message 0x%04X to %s \"%s\" sent by %s, which holds the lock (it waited "
                 "without running for %lu ms)",
                 message.message, className, titleNarrow, who.c_str(), kHolderWaitMs);
    else
        snprintf(
            line, sizeof line,
            "message 0x%04X to %s \"%s\" while %s holds the lock (%s): the sender is "
            "not known",
            message.message, className, titleNarrow, who.c_str(),
            cpuBefore < 0 || cpuAfter < 0 ? "its CPU time cannot be read" : "it ran meanwhile");
    std::lock_guard<std::mutex> hold(guard_);
    violations_.push_back(line);
}

}  // namespace testutil
