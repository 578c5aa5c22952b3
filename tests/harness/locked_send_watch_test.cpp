// The locked-send watch of the main-window harness: it must catch a thread
// that sends to the window while holding the lock, and must not itself keep
// the window from answering while a holder is merely at work.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CLock.h"
#include "LockedSendWatch.h"

namespace {

const UINT kPing = WM_APP + 7;

LRESULT CALLBACK PingProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == kPing) return 42;
    return DefWindowProcW(window, msg, wparam, lparam);
}

HWND MakeWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LockedSendWatchTest";
    RegisterClassW(&wc);
    return CreateWindowW(L"LockedSendWatchTest", L"watched", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

// Serves this thread's messages until `done` or `ms` have passed.
template <typename Done>
void Serve(Done done, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// How a thread other than the holder reaches the window while the lock is
// held by a thread at work (it never sends to the window).
enum class Reach { kSend, kNotify };

}  // namespace

// A holder at work keeps the lock for 3 s. A message another thread sends
// meanwhile (blocking, or as a notification) is checked; a watchdog's probe
// sent during that check must still be answered within its time, as the
// system's hung-window check would expect. A notification's sender is not
// waiting, so it is served without delay at all.
TEST(LockedSendWatch, AHolderAtWorkDoesNotKeepTheWindowFromAnswering)
{
    for (Reach reach : {Reach::kSend, Reach::kNotify}) {
        SCOPED_TRACE(reach == Reach::kSend ? "sent" : "notified");
        HWND window = MakeWindow();
        ASSERT_TRUE(window);
        CCriticalLock lock;
        testutil::LockedSendWatch watch(lock);

        std::atomic<bool> held{false}, release{false}, finished{false};
        std::thread holder([&] {
            CAutoLock hold(lock);
            held = true;
            const DWORD start = GetTickCount();
            while (!release && GetTickCount() - start < 3000) Sleep(5);
        });
        while (!held) Sleep(1);

        std::atomic<DWORD> servedAfter{0};
        std::atomic<bool> probeAnswered{false};
        std::thread sender([&] {
            const DWORD start = GetTickCount();
            if (reach == Reach::kSend) {
                DWORD_PTR result = 0;
                SendMessageTimeoutW(window, kPing, 0, 0, SMTO_NORMAL, 10000, &result);
            } else {
                SendNotifyMessageW(window, kPing, 0, 0);
                // The window has served it once a sent probe after it comes back.
                DWORD_PTR result = 0;
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            }
            servedAfter = GetTickCount() - start;
        });
        std::thread probe([&] {
            Sleep(300);  // the first message is being checked by now
            DWORD_PTR result = 0;
            probeAnswered =
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
            finished = true;
        });
        Serve([&] { return finished.load() && servedAfter.load() != 0; }, 10000);
        release = true;
        Serve([] { return false; }, 50);
        holder.join();
        sender.join();
        probe.join();

        EXPECT_TRUE(probeAnswered) << "a probe was not answered within 1 s while the holder worked";
        if (reach == Reach::kNotify) {
            EXPECT_LT(servedAfter.load(), 1000u) << "a notification waited for the holder";
        }
        // Nobody that held the lock sent anything.
        EXPECT_EQ(watch.Violations(), std::vector<std::string>());
        DestroyWindow(window);
    }
}

// A message that waits while another thread keeps the lock past the watch's
// patience is caught, and the catch names the lock's holder by its role. A
// holder that sends and waits for the answer is named as the sender; one that
// keeps working while a third thread sends is not taken for it. Either way
// the message is then served (nobody is left waiting for ever).
TEST(LockedSendWatch, AMessageWaitingForALockHolderIsCaughtAndAttributed)
{
    struct Case
    {
        const char* name;
        bool holderSends;  // else the holder works and a third thread sends
        const char* expected;
    };
    const Case cases[] = {
        {"the holder sends", true, "sent by the helper ("},
        {"a holder at work", false, "while the helper ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = MakeWindow();
        ASSERT_TRUE(window);
        CCriticalLock lock;
        testutil::LockedSendWatch watch(lock);
        std::atomic<DWORD> holderId{0};
        watch.NameThreads([&](DWORD thread) {
            return thread == holderId.load() ? std::string("helper") : std::string();
        });
        std::atomic<LRESULT> answer{0};
        std::atomic<bool> held{false}, done{false};
        std::thread holder([&] {
            holderId = GetCurrentThreadId();
            CAutoLock hold(lock);
            held = true;
            if (c.holderSends) {
                answer = SendMessageW(window, kPing, 0, 0);
            } else {
                // Busy, not waiting, for longer than the watch waits.
                const DWORD start = GetTickCount();
                while (GetTickCount() - start < 6500) {}
            }
        });
        while (!held) Sleep(1);
        std::thread sender([&] {
            if (!c.holderSends) answer = SendMessageW(window, kPing, 0, 0);
            holder.join();
            done = true;
        });
        Serve([&] { return done.load(); }, 20000);
        sender.join();
        EXPECT_EQ(answer.load(), 42);
        const std::vector<std::string> violations = watch.Violations();
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_NE(violations[0].find("LockedSendWatchTest"), std::string::npos) << violations[0];
        EXPECT_NE(violations[0].find(c.expected), std::string::npos) << violations[0];
        if (!c.holderSends) {
            EXPECT_NE(violations[0].find("the sender is not known"), std::string::npos)
                << violations[0];
        }
        DestroyWindow(window);
    }
}
