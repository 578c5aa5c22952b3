// DirectPixels: writes into the picture under a DC without going through GDI.
#include "DirectPixels.h"

#include <algorithm>
#include <cstdlib>

#include "CRect.h"

namespace WEXA {
namespace paint {

bool FindDirectTarget(HDC dc, DirectTarget& target)
{
    HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
    DIBSECTION section = {};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits)
        return false;
    POINT viewport = {}, window = {};
    ::GetViewportOrgEx(dc, &viewport);
    ::GetWindowOrgEx(dc, &window);
    if (viewport.x || viewport.y || window.x || window.y || ::GetGraphicsMode(dc) != GM_COMPATIBLE)
        return false;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const int clipped = region ? ::GetClipRgn(dc, region) : -1;
    if (region) ::DeleteObject(region);
    if (clipped != 0) return false;
    target.bits = static_cast<BYTE*>(section.dsBm.bmBits);
    target.width = section.dsBm.bmWidth;
    target.height = std::abs(section.dsBm.bmHeight);
    target.stride = static_cast<size_t>(section.dsBm.bmWidthBytes);
    if (target.width <= 0 || target.height <= 0) return false;
    // Which way the rows run is not told reliably (the height may come
    // without its sign): the first row in memory is the top one when a pixel
    // set at the top lands there. Both candidates get their values back. The
    // answer is kept for the last picture probed on this thread: the same
    // picture comes back on every paint.
    struct Probed
    {
        HBITMAP bitmap = nullptr;
        const BYTE* bits = nullptr;
        int width = 0, height = 0;
        bool topDown = true;
    };
    thread_local Probed probed;
    if (probed.bitmap == bitmap && probed.bits == target.bits && probed.width == target.width &&
        probed.height == target.height) {
        target.topDown = probed.topDown;
        return true;
    }
    UINT32* first = reinterpret_cast<UINT32*>(target.bits);
    UINT32* last = reinterpret_cast<UINT32*>(target.bits + target.stride * (target.height - 1));
    const UINT32 keepFirst = *first, keepLast = *last;
    ::GdiFlush();
    const COLORREF top = ::GetPixel(dc, 0, 0);
    ::SetPixelV(dc, 0, 0, (top ^ 0x00FFFFFF) & 0x00FFFFFF);
    ::GdiFlush();
    target.topDown = *first != keepFirst;
    *first = keepFirst;
    *last = keepLast;
    probed = {bitmap, target.bits, target.width, target.height, target.topDown};
    return true;
}

void BlendPremultiplied(HDC dc, int x, int y, int width, int height, const UINT32* pixels,
                        HDC source)
{
    if (width <= 0 || height <= 0 || !pixels) return;
    DirectTarget target;
    if (!FindDirectTarget(dc, target)) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
        return;
    }
    CRect area(x, y, x + width, y + height), shown;
    if (!shown.IntersectRect(&area, CRect(0, 0, target.width, target.height))) return;
    ::GdiFlush();
    for (int row = shown.top; row < shown.bottom; ++row) {
        UINT32* out = target.Row(row);
        const UINT32* in = pixels + static_cast<size_t>(row - y) * width - x;
        for (int col = shown.left; col < shown.right; ++col) {
            const UINT32 s = in[col];
            const UINT32 a = s >> 24;
            if (a == 0xFF) {
                out[col] = s;
                continue;
            }
            if (s == 0) continue;
            // Each byte: source + destination * (255 - alpha) / 255, rounded.
            const UINT32 d = out[col], keep = 255 - a;
            UINT32 v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const UINT32 c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
                v |= c << shift;
            }
            out[col] = v;
        }
    }
}

}  // namespace paint
}  // namespace WEXA
