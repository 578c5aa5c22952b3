/*
 * Sends single mouse and key events through SendInput and clears presses left down.
 * ReleaseHeldInput keeps no record of earlier presses: it asks the system about each entry of a
 * fixed table and sends the release through the same two senders.
 */
#include "RealInput.h"

namespace testutil {

void SendPointerInput(DWORD flags, POINT screen, DWORD data)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute moves count from 0 to 65535 across the primary screen: at 1920 pixels wide, x
        // 1919 gives 65535 and x 960 gives 32784.
        input.mi.dx = LONG(screen.x * 65535LL / (GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = LONG(screen.y * 65535LL / (GetSystemMetrics(SM_CYSCREEN) - 1));
    }
    SendInput(1, &input, sizeof(input));
}

void SendKeyInput(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

namespace {

// The mouse buttons and modifier keys a test may press through SendInput.
struct HeldInput
{
    int key;
    DWORD up;  // the mouse flag that releases it; 0 for a key
    const char* name;
};
const HeldInput kWatched[] = {
    {VK_LBUTTON, MOUSEEVENTF_LEFTUP, "the left mouse button"},
    {VK_RBUTTON, MOUSEEVENTF_RIGHTUP, "the right mouse button"},
    {VK_MBUTTON, MOUSEEVENTF_MIDDLEUP, "the middle mouse button"},
    {VK_SHIFT, 0, "Shift"},
    {VK_CONTROL, 0, "Ctrl"},
    {VK_MENU, 0, "Alt"},
};

}  // namespace

std::string ReleaseHeldInput()
{
    std::string held;
    for (const HeldInput& watched : kWatched) {
        // The top bit means the key is down now, which makes the signed result negative.
        if (::GetAsyncKeyState(watched.key) >= 0) continue;
        if (watched.up)
            SendPointerInput(watched.up);
        else
            SendKeyInput(static_cast<WORD>(watched.key), true);
        held += held.empty() ? watched.name : std::string(", ") + watched.name;
    }
    return held;
}

}  // namespace testutil
