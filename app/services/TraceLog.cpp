// The trace hook writes nowhere.
#include "services/TraceLog.h"

void TraceLog(int, const char*, ...) {}
