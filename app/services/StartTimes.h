#pragma once
// Start-up phases, timed from the process's creation. Kept only when the
// environment variable KESTROVA_START_TIMES names a file: each mark is then
// held in memory and all of them are written there when FlushStartTimes is
// called (after the deferred start-up work), one line each: milliseconds
// since the creation, the process's CPU milliseconds so far, the phase.
// Without the variable a mark costs one check of a flag.
void MarkStartPhase(const char* phase);
void FlushStartTimes();
