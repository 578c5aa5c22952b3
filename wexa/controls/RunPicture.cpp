/*
 * Holds a 32-bit picture as horizontal runs, to save memory where neighbouring pixels are equal.
 * Assign splits each row into long runs of one value and stretches of mixed pixels kept in one
 * shared array; long runs of zero are left out, so a gap between runs reads as zero. Pixel, Expand
 * and Blend all find a row's runs through the row start table. Blend writes straight into the
 * target's pixels when it can, and otherwise expands the needed part into a bitmap.
 */
#include "RunPicture.h"

#include <algorithm>

#include "CRect.h"
#include "DirectPixels.h"
#include "GdiOwners.h"
#include "MRender.h"

namespace WEXA {
namespace paint {

void RunPicture::Assign(const UINT32* pixels, int width, int height)
{
    Clear();
    if (!pixels || width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    // One more than the rows: the closing entry lets row y end at m_rowStart[y + 1] for the last
    // row too.
    m_rowStart.reserve(static_cast<size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        m_rowStart.push_back(m_runs.size());
        const UINT32* row = pixels + static_cast<size_t>(y) * width;
        const size_t firstOfRow = m_runs.size();
        for (int x = 0; x < width;) {
            int end = x + 1;
            while (end < width && row[end] == row[x]) ++end;
            if (end - x >= kMinRun) {
                // The next branch joins short runs that touch: with a minimum above 2, a row A A B
                // B becomes one stored run of 4. The firstOfRow test keeps a run from joining one
                // of the row above, and the position test from joining across a skipped stretch of
                // zeros.
                if (row[x] != 0) m_runs.push_back({x, end - x, row[x], -1});
            } else if (m_runs.size() > firstOfRow && m_runs.back().stored >= 0 &&
                       m_runs.back().x + m_runs.back().count == x) {
                m_runs.back().count += end - x;
                m_pixels.insert(m_pixels.end(), row + x, row + end);
            } else {
                m_runs.push_back({x, end - x, 0, static_cast<int>(m_pixels.size())});
                m_pixels.insert(m_pixels.end(), row + x, row + end);
            }
            x = end;
        }
    }
    m_rowStart.push_back(m_runs.size());
    m_runs.shrink_to_fit();
    m_pixels.shrink_to_fit();
}

void RunPicture::Clear()
{
    m_width = m_height = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do; Bytes counts
    // capacity.
    std::vector<Run>().swap(m_runs);
    std::vector<size_t>().swap(m_rowStart);
    std::vector<UINT32>().swap(m_pixels);
}

size_t RunPicture::Bytes() const
{
    return m_runs.capacity() * sizeof(Run) + m_rowStart.capacity() * sizeof(size_t) +
           m_pixels.capacity() * sizeof(UINT32);
}

UINT32 RunPicture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    for (size_t i = m_rowStart[y]; i < m_rowStart[y + 1]; ++i) {
        const Run& run = m_runs[i];
        // Runs are in order of x, so one that starts further right means x lies in a gap.
        if (x < run.x) break;
        if (x < run.x + run.count)
            return run.stored < 0 ? run.value : m_pixels[run.stored + (x - run.x)];
    }
    return 0;
}

// The rows asked for must lie inside the picture, as they index the table unchecked. Output rows
// are packed, right - left pixels each.
void RunPicture::Expand(int left, int top, int right, int bottom, UINT32* out) const
{
    const int width = right - left;
    for (int y = top; y < bottom; ++y, out += width) {
        std::fill(out, out + width, 0u);
        for (size_t i = m_rowStart[y]; i < m_rowStart[y + 1]; ++i) {
            const Run& run = m_runs[i];
            const int from = std::max(run.x, left), to = std::min(run.x + run.count, right);
            if (from >= to) continue;
            if (run.stored < 0)
                std::fill(out + (from - left), out + (to - left), run.value);
            else
                std::copy(m_pixels.begin() + run.stored + (from - run.x),
                          m_pixels.begin() + run.stored + (to - run.x), out + (from - left));
        }
    }
}

void RunPicture::Blend(HDC dc, int x, int y, const RECT* within, HDC through) const
{
    if (Empty()) return;
    CRect area(x, y, x + m_width, y + m_height);
    if (within && !area.IntersectRect(&area, within)) return;
    DirectTarget target;
    if (!FindDirectTarget(dc, target)) {
        // A DC that moves or clips its drawing: AlphaBlend from the blended
        // area's pixels, as BlendPremultiplied does from the whole picture.
        void* bits = nullptr;
        gdi::Bitmap section(
            MRender::CreateTopDownARGB32Bitmap(nullptr, area.Width(), area.Height(), &bits));
        gdi::MemoryDC made;
        if (!through) made.Create(dc);
        // The caller may lend a memory DC to spare making one; its former bitmap is selected back
        // at the end.
        const HDC source = through ? through : made.get();
        if (!section || !bits || !source) return;
        const HGDIOBJ old = ::SelectObject(source, section);
        Expand(area.left - x, area.top - y, area.right - x, area.bottom - y,
               static_cast<UINT32*>(bits));
        BlendPremultiplied(dc, area.left, area.top, area.Width(), area.Height(),
                           static_cast<const UINT32*>(bits), source);
        ::SelectObject(source, old);
        return;
    }
    CRect shown;
    const CRect picture(target.Area());
    if (!shown.IntersectRect(&area, &picture)) return;
    ::GdiFlush();
    // A run of one value is blended from a short row of that value.
    constexpr int kChunk = 64;
    UINT32 same[kChunk];
    for (int row = shown.top; row < shown.bottom; ++row) {
        // (Indexed from the shown part's left edge: the picture may start
        // right of x = 0.)
        UINT32* out = target.At(shown.left, row);
        // Within the picture's rows, because shown was cut from its area.
        const int py = row - y;
        for (size_t i = m_rowStart[py]; i < m_rowStart[py + 1]; ++i) {
            const Run& run = m_runs[i];
            // From here on, positions are in the target. With x = -7, a run at 5 of 4 pixels
            // covers -2 to 2 and is cut to 0 to 2; its stored pixels are then read from 0 + 7 - 5
            // = 2.
            const int from = std::max(run.x + x, static_cast<int>(shown.left));
            const int to = std::min(run.x + run.count + x, static_cast<int>(shown.right));
            if (from >= to) continue;
            if (run.stored >= 0) {
                BlendPremultipliedRow(out + (from - shown.left),
                                      &m_pixels[run.stored + (from - x - run.x)], to - from);
                continue;
            }
            // Filled once and reused: a run of 150 is blended as 64, 64 and 22.
            std::fill(same, same + std::min(kChunk, to - from), run.value);
            for (int at = from; at < to; at += kChunk)
                BlendPremultipliedRow(out + (at - shown.left), same, std::min(kChunk, to - at));
        }
    }
}

}  // namespace paint
}  // namespace WEXA
