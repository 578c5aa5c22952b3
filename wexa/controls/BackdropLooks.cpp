// BackdropLooks: the looks of a see-through control, one per backdrop seen.
#include "controls/BackdropLooks.h"

namespace WEXA {

namespace {

// FNV-1a over 32-bit words.
unsigned long long Hash(const UINT32* words, size_t count, unsigned long long seed)
{
    // The seed goes into the start value, so equal pixels with different seeds start from
    // different states. The products wrap modulo 2^64, as unsigned arithmetic does.
    unsigned long long h = 1469598103934665603ull ^ seed;
    for (size_t i = 0; i < count; ++i) {
        h ^= words[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

BackdropLooks::~BackdropLooks()
{
    Clear();
    FreeScratch();
}

bool BackdropLooks::PrepareScratch(HDC reference, int w, int h)
{
    // The bitmap is kept between calls and made anew only for another size, so repeated keys of
    // one control cost no GDI objects.
    if (m_scratch && w == m_scratchWidth && h == m_scratchHeight) return true;
    FreeScratch();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top-down, so m_scratchBits starts at the top row.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) ::DeleteObject(dib);
        return false;
    }
    HDC dc = ::CreateCompatibleDC(reference);
    if (!dc) {
        ::DeleteObject(dib);
        return false;
    }
    // The bitmap selected before is remembered because FreeScratch must put it back: a bitmap
    // cannot be deleted while a DC holds it.
    m_scratchOld = ::SelectObject(dc, dib);
    m_scratchDC = dc;
    m_scratch = dib;
    m_scratchBits = static_cast<const UINT32*>(bits);
    m_scratchWidth = w;
    m_scratchHeight = h;
    return true;
}

void BackdropLooks::FreeScratch()
{
    if (m_scratchDC) {
        if (m_scratchOld) ::SelectObject(m_scratchDC, m_scratchOld);
        ::DeleteDC(m_scratchDC);
    }
    if (m_scratch) ::DeleteObject(m_scratch);
    m_scratchDC = nullptr;
    m_scratch = nullptr;
    m_scratchOld = nullptr;
    m_scratchBits = nullptr;
    m_scratchWidth = m_scratchHeight = 0;
}

unsigned long long BackdropLooks::KeyOf(HDC dc, const CRect& rect)
{
    const int w = rect.Width(), h = rect.Height();
    if (!dc || w <= 0 || h <= 0 || !PrepareScratch(dc, w, h)) return 0;
    // GDI may batch the copy, so the flush after it must come before Hash reads the bits directly.
    if (!::BitBlt(m_scratchDC, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY)) return 0;
    ::GdiFlush();
    // Width in the high half, height in the low half: 20 x 10 and 10 x 20 both have 200 pixels but
    // get different seeds.
    const unsigned long long size = (static_cast<unsigned long long>(w) << 32) | UINT32(h);
    const unsigned long long key =
        Hash(m_scratchBits, static_cast<size_t>(w) * static_cast<size_t>(h), size);
    // 0 is kept for failure, so a hash that happens to be 0 becomes 1.
    return key ? key : 1;
}

bool BackdropLooks::Take(unsigned long long key, HDC to, int w, int h)
{
    if (!key || !to || w != m_width || h != m_height) return false;
    // The first match decides, and Keep stores no key twice. A failed copy returns false, which
    // tells the caller to draw.
    for (const Look& look : m_looks) {
        if (look.key != key) continue;
        HDC from = ::CreateCompatibleDC(to);
        if (!from) return false;
        HGDIOBJ old = ::SelectObject(from, look.bitmap);
        const BOOL copied = ::BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
        ::SelectObject(from, old);
        ::DeleteDC(from);
        return copied != FALSE;
    }
    return false;
}

void BackdropLooks::Keep(unsigned long long key, HDC from, int w, int h)
{
    if (!key || !from || w <= 0 || h <= 0) return;
    // One size holds for all looks, so a look of another size drops all those kept before, even if
    // it then does not fit the budget itself.
    if (w != m_width || h != m_height) {
        Clear();
        m_width = w;
        m_height = h;
    }
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // A full store takes no more looks and drops none. At 200 x 100 a look is 80,000 bytes, so 52
    // fit in the 4,194,304. The scratch picture is not counted here.
    if ((m_looks.size() + 1) * bytes > kBudget) return;
    for (const Look& look : m_looks)
        if (look.key == key) return;
    HBITMAP bitmap = ::CreateCompatibleBitmap(from, w, h);
    if (!bitmap) return;
    HDC to = ::CreateCompatibleDC(from);
    if (!to) {
        ::DeleteObject(bitmap);
        return;
    }
    HGDIOBJ old = ::SelectObject(to, bitmap);
    const BOOL copied = ::BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
    ::SelectObject(to, old);
    ::DeleteDC(to);
    // The bitmap must be freed here, as Clear frees only those listed in m_looks.
    if (!copied) {
        ::DeleteObject(bitmap);
        return;
    }
    m_looks.push_back(Look{key, bitmap});
}

void BackdropLooks::Clear()
{
    // The size and the scratch picture stay, so the next Keep or KeyOf of the same size goes on
    // without setting them up again.
    for (const Look& look : m_looks) ::DeleteObject(look.bitmap);
    m_looks.clear();
}

size_t BackdropLooks::Bytes() const
{
    const size_t look = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4;
    const size_t scratch =
        static_cast<size_t>(m_scratchWidth) * static_cast<size_t>(m_scratchHeight) * 4;
    return m_looks.size() * look + scratch;
}

}  // namespace WEXA
