// DirectPixels: writes into the picture under a DC without going through GDI.
#include "DirectPixels.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "CRect.h"
#include "GdiOwners.h"

namespace WEXA {
namespace paint {

void CopyKeptRect(HDC dc, HBITMAP kept, HDC target, const RECT& rect)
{
    if (!kept || !target || rect.right <= rect.left || rect.bottom <= rect.top) return;
    gdi::MemoryDC memDc(dc);
    if (!memDc) return;
    gdi::Selection select(memDc, kept);
    ::BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memDc,
             rect.left, rect.top, SRCCOPY);
}

bool FindDirectTarget(HDC dc, DirectTarget& target)
{
    HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
    DIBSECTION section = {};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits)
        return false;
    // Origins only move the drawing; a mapping mode other than pixels, or a
    // transform, would scale or turn it.
    POINT viewport = {}, window = {};
    if (!::GetViewportOrgEx(dc, &viewport) || !::GetWindowOrgEx(dc, &window) ||
        ::GetMapMode(dc) != MM_TEXT || ::GetGraphicsMode(dc) != GM_COMPATIBLE)
        return false;
    const gdi::Region region(::CreateRectRgn(0, 0, 0, 0));
    const int clipped = region ? ::GetClipRgn(dc, region) : -1;
    if (clipped != 0) return false;
    target.bits = static_cast<BYTE*>(section.dsBm.bmBits);
    target.width = section.dsBm.bmWidth;
    target.height = std::abs(section.dsBm.bmHeight);
    target.stride = static_cast<size_t>(section.dsBm.bmWidthBytes);
    if (target.width <= 0 || target.height <= 0) return false;
    target.left = window.x - viewport.x;
    target.top = window.y - viewport.y;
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
    const COLORREF top = ::GetPixel(dc, target.left, target.top);
    ::SetPixelV(dc, target.left, target.top, (top ^ 0x00FFFFFF) & 0x00FFFFFF);
    ::GdiFlush();
    target.topDown = *first != keepFirst;
    *first = keepFirst;
    *last = keepLast;
    probed = {bitmap, target.bits, target.width, target.height, target.topDown};
    return true;
}

bool PictureHolds(HDC dc, const RECT& rect, const RECT& within)
{
    CRect needed;
    if (!needed.IntersectRect(&rect, &within)) return true;
    BITMAP bitmap = {};
    POINT viewport = {}, window = {};
    HGDIOBJ picture = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!picture || ::GetObjectW(picture, sizeof(bitmap), &bitmap) < int(sizeof(bitmap)) ||
        !::GetViewportOrgEx(dc, &viewport) || !::GetWindowOrgEx(dc, &window))
        return false;
    const int left = window.x - viewport.x, top = window.y - viewport.y;
    const CRect held(left, top, left + bitmap.bmWidth, top + std::abs(bitmap.bmHeight));
    CRect both;
    return both.IntersectRect(&needed, &held) && both == needed;
}

namespace {

// Each byte: source + destination * (255 - alpha) / 255, rounded. A source
// that is not truly premultiplied (a colour byte above its alpha) can pass
// 255: as in AlphaBlend, the byte keeps its low eight bits and the ninth is
// or-ed into the next byte up (the alpha's is dropped).
inline UINT32 BlendPixel(UINT32 s, UINT32 d)
{
    const UINT32 keep = 255 - (s >> 24);
    UINT32 v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const UINT32 c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
        v |= c << shift;
    }
    return v;
}

// Two pixels' bytes in 16-bit lanes: the same sum. With t = destination *
// (255 - alpha) + 127 (at most 65152), t / 255 is (u + (u >> 8)) >> 8 where
// u = t + 1, exactly; the 127 and the 1 are added as one.
inline __m128i BlendLanes(__m128i s, __m128i d)
{
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, alpha)), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    // A sum past 255 carries its ninth bit into the next byte of its pixel, as
    // the single-pixel blend does (a pixel's four lanes are one 64-bit half).
    const __m128i sum = _mm_add_epi16(s, t);
    return _mm_or_si128(_mm_and_si128(sum, full), _mm_slli_epi64(_mm_srli_epi16(sum, 8), 16));
}

// The same with eight pixels at a step, for processors that have the
// 256-bit integer instructions (chosen at run time: the program also runs on
// processors without them).
__attribute__((target("avx2"))) inline __m256i BlendLanesWide(__m256i s, __m256i d)
{
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, alpha)),
                                 _mm256_set1_epi16(128));
    t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    const __m256i sum = _mm256_add_epi16(s, t);
    return _mm256_or_si256(_mm256_and_si256(sum, full),
                           _mm256_slli_epi64(_mm256_srli_epi16(sum, 8), 16));
}

// Blends the row's pixels eight at a time; returns how many it did (the
// rest, fewer than eight, is left to the caller).
__attribute__((target("avx2"))) int BlendRowWide(UINT32* out, const UINT32* in, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_testz_si256(s, s)) continue;
        __m256i* to = reinterpret_cast<__m256i*>(out + i);
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), alphaMask);
        if (static_cast<unsigned>(_mm256_movemask_epi8(opaque)) == 0xFFFFFFFFu) {
            _mm256_storeu_si256(to, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(to);
        // (The unpacks and the pack work within each 128-bit half, so the
        // pixels come back in their places.)
        const __m256i low =
            BlendLanesWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i high =
            BlendLanesWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(to, _mm256_packus_epi16(low, high));
    }
    return i;
}

bool ProcessorHasWideVectors()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

std::atomic<bool> g_wideAllowed{true};

bool UseWideRows()
{
    static const bool has = ProcessorHasWideVectors();
    return has && g_wideAllowed.load(std::memory_order_relaxed);
}

void BlendRow(UINT32* out, const UINT32* in, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = UseWideRows() ? BlendRowWide(out, in, count) : 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Four clear pixels leave the destination; four opaque ones replace it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        __m128i* to = reinterpret_cast<__m128i*>(out + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(to, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(to);
        const __m128i low = BlendLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = BlendLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(to, _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
        const UINT32 s = in[i];
        if (s >> 24 == 0xFF)
            out[i] = s;
        else if (s != 0)
            out[i] = BlendPixel(s, out[i]);
    }
}

}  // namespace

void BlendPremultipliedRow(UINT32* out, const UINT32* in, int count)
{
    if (count > 0) BlendRow(out, in, count);
}

bool AllowWideVectorRows(bool allowed)
{
    g_wideAllowed = allowed;
    return UseWideRows();
}

void BlendPremultiplied(HDC dc, int x, int y, int width, int height, const UINT32* pixels,
                        HDC source, const RECT* within)
{
    if (width <= 0 || height <= 0 || !pixels) return;
    CRect area(x, y, x + width, y + height);
    if (within && !area.IntersectRect(&area, within)) return;
    DirectTarget target;
    if (!FindDirectTarget(dc, target)) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, area.left, area.top, area.Width(), area.Height(), source, area.left - x,
                     area.top - y, area.Width(), area.Height(), blend);
        return;
    }
    CRect shown;
    const CRect picture(target.Area());
    if (!shown.IntersectRect(&area, &picture)) return;
    ::GdiFlush();
    for (int row = shown.top; row < shown.bottom; ++row) {
        const UINT32* in = pixels + static_cast<size_t>(row - y) * width + (shown.left - x);
        BlendRow(target.At(shown.left, row), in, shown.Width());
    }
}

}  // namespace paint
}  // namespace WEXA
