#pragma once
// What the window knows of the writes the keyboard has or has not confirmed:
// the rows the pages stored ahead of writes still waiting, the profile and
// macro memory the keyboard holds in full or in part, and the messages shown
// about them.
#include <windows.h>

#include <atomic>

#include "mainwnd/PendingWrites.h"

struct WriteConfirmation
{
    // Rows the pages stored ahead of writes not yet confirmed (its own lock),
    // and the writers (bits of PendingWriter) whose rows were put back and not
    // yet shown again.
    PendingWrites pending;
    std::atomic<unsigned> takenBackWriters{0};
    // A message about an unconfirmed change is posted or open.
    std::atomic<bool> unconfirmedShown{false};
    // The profile the keyboard holds in full (read from it or applied); 0 none.
    std::atomic<int> confirmedProfile{0};
    // Set while a profile apply writes to the keyboard and kept when it did not
    // finish: the keyboard then holds part of a profile, so the next connect
    // applies the current profile again instead of reading the keyboard back.
    std::atomic<bool> applyUnfinished{false};
    // The same for the macro memory: an upload the keyboard did not confirm
    // may have left part of a table there, which the next connect uploads again.
    std::atomic<bool> macrosUnfinished{false};
    // A message about a change the database refused is open (window's thread).
    bool storeFailureShown = false;

    // Posts `message` to `window` to tell the owner that a change was not
    // confirmed, unless such a message is posted or open already (its
    // handler clears `unconfirmedShown` when it closes). Any thread.
    void PostUnconfirmed(HWND window, UINT message)
    {
        if (unconfirmedShown.exchange(true)) return;
        if (!::PostMessageW(window, message, 0, 0)) unconfirmedShown = false;
    }
};
