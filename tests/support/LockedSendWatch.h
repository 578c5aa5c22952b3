#pragma once
// Catches, on a window's UI thread, every message another thread makes it
// handle while that other thread holds a given lock: a blocking window call
// (SendMessage, SetWindowText, ShowWindow of a window of the UI thread, ...)
// made with the lock held. Such a call deadlocks as soon as the UI thread
// waits for the same lock, so it is a fault even when a run survives it.
//
//     testutil::LockedSendWatch watch(dlg.DeviceStateLock());  // on the UI thread
//     ...
//     EXPECT_EQ(watch.Violations(), std::vector<std::string>());
//
// The main-window harness keeps one on the device-state lock for its whole
// life and fails the test that made such a call.
//
// The sender of a message cannot be named from the receiving thread: a
// message that arrives while another thread holds the lock is caught when
// that holder keeps the lock until the message is served (it waits for it),
// up to five seconds. Each catch names the holder (NameThreads gives the
// program's threads their roles: worker, multimedia timer, ...) and tells
// whether it used any CPU meanwhile: a holder that kept the lock without
// running is the thread waiting for the answer, the sender; one at work is a
// long task, and the sender is then not known (it may be a test helper thread
// that sent while the task ran: helpers make no blocking call to the window's
// thread where they can avoid it, and read titles with InternalGetWindowText).
// WM_NULL (a watchdog's probe) and WM_DEVICECHANGE (the system's broadcast)
// are never checked: the program sends neither.
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CLock.h"

namespace testutil {

class LockedSendWatch
{
public:
    // Watches the calling thread's windows.
    explicit LockedSendWatch(CCriticalLock& lock);
    ~LockedSendWatch();
    LockedSendWatch(const LockedSendWatch&) = delete;
    LockedSendWatch& operator=(const LockedSendWatch&) = delete;

    // A thread's role ("worker", "multimedia timer"), or empty when it has
    // none known; called on the watched thread.
    using ThreadNamer = std::function<std::string(DWORD threadId)>;
    void NameThreads(ThreadNamer namer);

    // One line per message: its number, the window's class and title, the
    // thread holding the lock (role and id) and whether it was the sender.
    std::vector<std::string> Violations() const;
    void Clear();

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wparam, LPARAM lparam);
    void Check(const CWPSTRUCT& message, bool sentByThisThread);

    CCriticalLock& lock_;
    HHOOK hook_ = nullptr;
    DWORD thread_ = 0;
    LockedSendWatch* previous_ = nullptr;
    std::string NameOf(DWORD threadId);

    mutable std::mutex guard_;
    std::vector<std::string> violations_;  // guarded by guard_
    ThreadNamer namer_;                    // guarded by guard_
};

}  // namespace testutil
