#pragma once
// Where every thread of a failing test program stands, from Wine's debugger
// run by another process (this same program started again as the stacks
// taker), and the program's end.
//
// The debugger's visit can leave the visited program unable to go on: Wine
// starts the debugger's thread from a signal taken on whichever thread it
// interrupts, and a thread stopped inside the C library's allocator then waits
// on its own lock for good. From then on, whatever the program still does
// itself (another allocation, a flush, its own end) may wait on that lock too,
// and the visit itself may never come back. So the program only starts the
// taker and waits for it; the taker runs the debugger (each visit bounded) and
// tells the program to end itself (so that the host sees its status too). A
// program that does not end then is ended by the taker from outside.
#include <windows.h>

namespace testutil {

// Takes the stacks of this process's threads (two samples, `pauseMs` apart)
// and ends this process with `exitCode`. Never returns. When the taker cannot
// be started, the process ends itself without the stacks.
[[noreturn]] void TakeStacksAndEnd(UINT exitCode, DWORD pauseMs);

}  // namespace testutil
