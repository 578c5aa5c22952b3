#pragma once
// Start-up phases, timed from the process's creation. Kept only when the
// environment variable KESTROVA_START_TIMES names a file: each mark is then
// held in memory and all of them are written there, one "milliseconds phase"
// line each, when FlushStartTimes is called (after the deferred start-up work).
// Without the variable a mark costs one check of a flag.
void MarkStartPhase(const char* phase);
void FlushStartTimes();
