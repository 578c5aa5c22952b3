#pragma once
// Input through the system, as a person's hands make it (SendInput): the
// window sees it where and when the system delivers it, hover, capture and
// activation included.
#include <windows.h>

#include <string>

namespace testutil {

// One pointer event (MOUSEEVENTF_* flags); an absolute move goes to `screen`
// (screen coordinates), a wheel turns by `data`.
void SendPointerInput(DWORD flags, POINT screen = POINT{0, 0}, DWORD data = 0);
// One key going down or coming up.
void SendKeyInput(WORD vk, bool up);
// Releases every mouse button and modifier key still held (a press made
// without its release, by this program or one that ended mid-press) and says
// which they were; empty when none was.
std::string ReleaseHeldInput();

}  // namespace testutil
