#pragma once
// Cuts a window to the rounded card its background picture draws, so that
// nothing of the window shows outside the card's corners. A window that is not
// layered fills its corners with its back colour, square around the card;
// outside the region the screen shows what lies behind the window. (Layered
// dialogs need no region: the fully transparent pixels around their card
// already show what lies behind.)
#include <windows.h>

#include "GdiOwners.h"

namespace dialogs {

// radius: the corner radius of the card in the window's background picture.
inline void RoundWindowCorners(HWND window, int radius)
{
    RECT rc;
    if (!window || !::GetWindowRect(window, &rc)) return;
    WEXA::gdi::Region region(::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1,
                                                  rc.bottom - rc.top + 1, 2 * radius, 2 * radius));
    // The window owns the region once it took it.
    if (region && ::SetWindowRgn(window, region, TRUE)) region.release();
}

}  // namespace dialogs
