#pragma once
// Fails the running test, and ends the loop, when the window's thread stays
// in a modal loop nothing in the test ends: one of the program's own message
// boxes ("MessageBox" windows of this process) left open; another window of
// the program's that holds its owner disabled (a dialog, a wait window) open
// past a longer limit; or the system's move loop that a press where no
// control takes it starts (it waits for a button release a message-driven
// test never sends). Otherwise such a loop holds the thread until CTest's
// bound ends the whole program, without a word about what it showed.
//
//     ModalLoopWatch watch(60000, [&] { return harness.InProgress(); });
//
// Made on the window's thread. A box's title and text are taken on that
// thread (a hook sees the box activated); the watch's own thread names them,
// with what the window was doing (`context`), fails the test and closes the
// box or the dialog with the second button's result (2), or ends the move
// loop with Esc, so the test goes on to its end and reports the rest.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace testutil {

class ModalLoopWatch
{
public:
    ModalLoopWatch(DWORD limitMs, std::function<std::string()> context,
                   DWORD dialogLimitMs = 300000);
    ~ModalLoopWatch();
    ModalLoopWatch(const ModalLoopWatch&) = delete;
    ModalLoopWatch& operator=(const ModalLoopWatch&) = delete;

private:
    void Watch();
    // True (and the test failed) when the loop was ended.
    bool EndBox(HWND box, DWORD forMs);
    bool EndDialog(HWND dialog, DWORD forMs);
    bool EndMoveLoop(HWND window, DWORD forMs);

    DWORD limitMs_;
    DWORD dialogLimitMs_;
    std::function<std::string()> context_;
    DWORD thread_id_;
    HHOOK hook_ = nullptr;
    HANDLE stop_;
    std::thread thread_;
};

}  // namespace testutil
