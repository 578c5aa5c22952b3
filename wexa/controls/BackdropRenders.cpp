// BackdropRenders: a see-through control's drawings kept by the backdrop they
// were drawn on.
#include "controls/BackdropRenders.h"

#include <algorithm>
#include <cstring>

namespace WEXA {

namespace {

// At 32 bits a pixel the rows have no padding, so a plain vector of width x height pixels fits
// this layout directly.
BITMAPINFO TopDown(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

uint64_t Hash(const std::vector<UINT32>& pixels)
{
    // Takes two pixels a step and an odd last one alone: 5 pixels make two steps and one rest.
    // Products carry only upwards, so the shifts bring high bits back into the low ones.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ pixels.size();
    const UINT32* p = pixels.data();
    const size_t n = pixels.size();
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t v;
        memcpy(&v, p + i, sizeof(v));
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < n) h = (h ^ p[i]) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

}  // namespace

void BackdropRenders::Clear()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<Drawing>().swap(m_drawings);
    std::vector<UINT32>().swap(m_backdrop);
    std::vector<UINT32>().swap(m_drawn);
    m_bytes = 0;
    m_pending = false;
}

bool BackdropRenders::Read(HDC dc, HBITMAP bitmap, std::vector<UINT32>& into) const
{
    into.resize(static_cast<size_t>(m_width) * m_height);
    BITMAPINFO info = TopDown(m_width, m_height);
    ::GdiFlush();
    // True only if every row was read. Use sets m_width and m_height first, and they fix the size
    // of the buffer.
    return ::GetDIBits(dc, bitmap, 0, m_height, into.data(), &info, DIB_RGB_COLORS) == m_height;
}

bool BackdropRenders::Use(HDC dc, HBITMAP bitmap, int width, int height, uint64_t look)
{
    // Reset first, so that after a hit or a failed read a following Keep does nothing.
    m_pending = false;
    if (!dc || !bitmap || width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    if (!Read(dc, bitmap, m_backdrop)) return false;
    m_backdropHash = Hash(m_backdrop);
    m_look = look;
    for (const Drawing& d : m_drawings) {
        // The sizes are compared too, because the hash takes in only the pixel count: 10 x 20 and
        // 20 x 10 with the same pixel sequence hash alike.
        if (d.backdrop != m_backdropHash || d.look != look || d.width != width ||
            d.height != height)
            continue;
        // The bitmap already holds this backdrop, so only the changed part is copied in. An empty
        // rectangle means the drawing left no trace and nothing is to be done.
        if (!d.changed.IsRectEmpty()) {
            BITMAPINFO info = TopDown(d.changed.Width(), d.changed.Height());
            ::StretchDIBits(dc, d.changed.left, d.changed.top, d.changed.Width(),
                            d.changed.Height(), 0, 0, d.changed.Width(), d.changed.Height(),
                            d.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
            ::GdiFlush();
        }
        return true;
    }
    // On a miss m_backdrop holds the pixels before drawing. The caller draws and then calls Keep,
    // which compares the two.
    m_pending = true;
    return false;
}

void BackdropRenders::Keep(HDC dc, HBITMAP bitmap)
{
    if (!m_pending) return;
    m_pending = false;
    if (!Read(dc, bitmap, m_drawn)) return;
    // The bounds start inside out, so if no row differs, right stays 0 and the test right > left
    // fails.
    int left = m_width, top = m_height, right = 0, bottom = 0;
    for (int y = 0; y < m_height; ++y) {
        const size_t row = static_cast<size_t>(y) * m_width;
        const UINT32* a = m_backdrop.data() + row;
        const UINT32* b = m_drawn.data() + row;
        // Equal rows must be skipped: the two scans below have no bounds check and rely on a
        // differing pixel to stop them.
        if (memcmp(a, b, m_width * sizeof(UINT32)) == 0) continue;
        top = std::min(top, y);
        bottom = y + 1;
        int x = 0;
        while (a[x] == b[x]) ++x;
        // In a row 8 wide with differences at 2 and 5, left becomes 2 and right 6: the right and
        // bottom bounds are exclusive.
        left = std::min(left, x);
        int end = m_width;
        while (a[end - 1] == b[end - 1]) --end;
        right = std::max(right, end);
    }
    Drawing d;
    d.backdrop = m_backdropHash;
    d.look = m_look;
    d.width = m_width;
    d.height = m_height;
    // A drawing without changes is kept as well, with no pixels, so its backdrop still counts as
    // seen.
    if (right > left) {
        d.changed = CRect(left, top, right, bottom);
        d.pixels.reserve(static_cast<size_t>(d.changed.Width()) * d.changed.Height());
        for (int y = top; y < bottom; ++y) {
            const UINT32* row = m_drawn.data() + static_cast<size_t>(y) * m_width;
            d.pixels.insert(d.pixels.end(), row + left, row + right);
        }
    }
    const size_t bytes = d.pixels.size() * sizeof(UINT32) + sizeof(Drawing);
    // A drawing too large by itself is dropped before the loop below, which would otherwise empty
    // the store for nothing.
    if (bytes > kBudget) {
        std::vector<UINT32>().swap(m_drawn);
        return;
    }
    // The oldest drawing goes first, by the time it was kept; a hit in Use does not move it back.
    while (!m_drawings.empty() && m_bytes + bytes > kBudget) {
        m_bytes -= m_drawings.front().pixels.size() * sizeof(UINT32) + sizeof(Drawing);
        m_drawings.erase(m_drawings.begin());
    }
    m_drawings.push_back(std::move(d));
    // Uses the size worked out before the move, since d no longer holds its pixels.
    m_bytes += bytes;
    // Needed again only for the next backdrop not seen before.
    std::vector<UINT32>().swap(m_drawn);
}

}  // namespace WEXA
