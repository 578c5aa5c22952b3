// GifFrameCache: the frames of an animated picture kept as drawn, and their
// copies.
#include "controls/GifFrameCache.h"

#include <algorithm>
#include <cstring>

#include "DirectPixels.h"
#include "GdiOwners.h"
#include "MRender.h"

namespace WEXA {

// Turns drawn frames into compact held ones and puts them back together when they are shown. After
// Reset has sized the list, Store takes frames in any order: the first one kept becomes the base,
// and later ones are cut down against it and packed by MakeNarrow, or by MakeWide when that fails.
// PixelAt and WriteRows fill in from the base whatever a frame does not hold, so the base stays in
// place until Clear drops all frames together. Draw chooses between writing into the DC's bitmap
// and AlphaBlend from a temporary one, and both routes get their pixels from WriteRows.
GifFrameCache::~GifFrameCache()
{
    Clear();
}

void GifFrameCache::Clear()
{
    m_frames.clear();
    m_base = -1;
    m_bytes = m_wideBytes = 0;
}

// Negative arguments become 0. With a zero width or height Store then refuses each frame, and with
// no frames Complete stays false.
void GifFrameCache::Reset(int frames, int width, int height)
{
    Clear();
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_frames.resize(static_cast<size_t>(std::max(frames, 0)));
}

bool GifFrameCache::Tried(int frame) const
{
    return frame >= 0 && frame < Frames() && m_frames[frame].tried;
}

bool GifFrameCache::Has(int frame) const
{
    return frame >= 0 && frame < Frames() && m_frames[frame].depth != 0;
}

bool GifFrameCache::Complete() const
{
    for (const Frame& f : m_frames)
        if (!f.tried) return false;
    return !m_frames.empty();
}

// Leaves depth at 0, so Has stays false while Complete counts the frame as done.
void GifFrameCache::Refuse(int frame)
{
    if (frame >= 0 && frame < Frames()) m_frames[frame].tried = true;
}

// Works in local vectors and swaps them into f only at the end, so a false return leaves f
// untouched for MakeWide. The indexes are packed row after row with no gaps, area.Width() to a
// row.
bool GifFrameCache::MakeNarrow(const UINT32* pixels, const CRect& area, Frame& f)
{
    // The part's colours, at most 256, in a small open table.
    const size_t slots = 1024;
    std::vector<UINT32> keys(slots);
    std::vector<short> index(slots, -1);
    std::vector<UINT32> colours;
    std::vector<BYTE> narrow(static_cast<size_t>(area.Width()) * area.Height());
    UINT32 last = 0;
    int lastIndex = -1;
    size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const UINT32* row = pixels + static_cast<size_t>(y) * m_width;
        for (int x = area.left; x < area.right; ++x, ++i) {
            const UINT32 p = row[x];
            // A run of equal pixels reuses the last index without a lookup; lastIndex is -1 only
            // before the first pixel.
            if (lastIndex < 0 || p != last) {
                // At most 256 of the 1024 slots are ever filled, so the probe below always reaches
                // the value or a free slot and ends.
                size_t slot = (p * 2654435761u) & (slots - 1);
                while (index[slot] >= 0 && keys[slot] != p) slot = (slot + 1) & (slots - 1);
                if (index[slot] < 0) {
                    // An index must fit a BYTE, so the 257th distinct value ends the attempt.
                    if (colours.size() == 256) return false;
                    keys[slot] = p;
                    index[slot] = static_cast<short>(colours.size());
                    colours.push_back(p);
                }
                last = p;
                lastIndex = index[slot];
            }
            narrow[i] = static_cast<BYTE>(lastIndex);
        }
    }
    f.narrow.swap(narrow);
    f.colours.swap(colours);
    f.depth = 8;
    f.area = area;
    m_bytes += f.narrow.size();
    return true;
}

bool GifFrameCache::MakeWide(const UINT32* pixels, const CRect& area, Frame& f)
{
    const size_t count = static_cast<size_t>(area.Width()) * area.Height();
    // Only 32-bit frames count against the budget of 25,165,824 bytes. Six areas of 1000 x 1000
    // take 24,000,000 and fit; a seventh would make 28,000,000 and is refused.
    if (m_wideBytes + count * sizeof(UINT32) > kWideBudget) return false;
    f.wide.resize(count);
    for (int y = area.top; y < area.bottom; ++y)
        memcpy(f.wide.data() + static_cast<size_t>(y - area.top) * area.Width(),
               pixels + static_cast<size_t>(y) * m_width + area.left,
               area.Width() * sizeof(UINT32));
    f.depth = 32;
    f.area = area;
    m_bytes += count * sizeof(UINT32);
    m_wideBytes += count * sizeof(UINT32);
    return true;
}

bool GifFrameCache::Blends(int frame) const
{
    return Has(frame) && m_frames[frame].blend;
}

bool GifFrameCache::Store(int frame, const UINT32* pixels, bool blend)
{
    if (frame < 0 || frame >= Frames() || !pixels || m_width <= 0 || m_height <= 0) return false;
    Frame& f = m_frames[frame];
    // Set before anything can fail, so a frame refused for the budget also counts as offered.
    f.tried = true;
    if (f.depth) return true;
    f.blend = blend;
    CRect area(0, 0, m_width, m_height);
    if (m_base >= 0) {
        // Only where it differs from the base: the rest is the base's.
        const Frame& base = m_frames[m_base];
        // Starts inside out, so right > left holds later only if some row differed. Differences at
        // x = 3 in row 2 and x = 7 in row 5 give left 3, top 2, right 8, bottom 6.
        int left = m_width, top = m_height, right = 0, bottom = 0;
        for (int y = 0; y < m_height; ++y) {
            const UINT32* row = pixels + static_cast<size_t>(y) * m_width;
            int x = 0;
            while (x < m_width && row[x] == PixelAt(base, x, y)) ++x;
            if (x == m_width) continue;
            int end = m_width;
            while (end > x && row[end - 1] == PixelAt(base, end - 1, y)) --end;
            left = std::min(left, x);
            right = std::max(right, end);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
        area = right > left ? CRect(left, top, right, bottom) : CRect();
    }
    if (area.IsRectEmpty()) {
        // A depth other than 0 is what marks a frame as kept, even with no pixels held.
        f.depth = 8;  // the base again: nothing of its own
        f.area = CRect();
    } else if (!MakeNarrow(pixels, area, f) && !MakeWide(pixels, area, f)) {
        return false;
    }
    // Set only after success: if the first frame offered is refused, the next one kept is still
    // stored whole.
    if (m_base < 0) m_base = frame;
    CompareWithPrevious(frame);
    // The following frame may have been kept earlier, when this one was missing, so its change is
    // worked out now. After the last frame this wraps to frame 0.
    CompareWithPrevious((frame + 1) % Frames());
    return true;
}

void GifFrameCache::CopyHeld(const Frame& f, UINT32* out, int x, int y, int n)
{
    // With an area at left 10, top 4 and 20 wide, pixel (12, 5) is at 1 * 20 + 2 = 22.
    const size_t from = static_cast<size_t>(y - f.area.top) * f.area.Width() + (x - f.area.left);
    if (f.depth == 8)
        Widen(out, f.narrow.data() + from, f.colours.data(), n);
    else
        memcpy(out, f.wide.data() + from, n * sizeof(UINT32));
}

UINT32 GifFrameCache::PixelAt(const Frame& f, int x, int y) const
{
    // The base's area covers the whole picture, so for coordinates inside the picture this
    // recurses once at most.
    if (!f.area.PtInRect(CPoint(x, y))) return PixelAt(m_frames[m_base], x, y);
    const size_t i = static_cast<size_t>(y - f.area.top) * f.area.Width() + (x - f.area.left);
    return f.depth == 8 ? f.colours[f.narrow[i]] : f.wide[i];
}

// The base's stored area is the whole picture; giving it as empty keeps CompareWithPrevious from
// scanning all of it and makes WriteRows take the plain base path.
CRect GifFrameCache::OwnArea(int frame) const
{
    return frame == m_base ? CRect() : m_frames[frame].area;
}

void GifFrameCache::CompareWithPrevious(int frame)
{
    const int n = Frames();
    if (n < 2 || frame < 0 || frame >= n) return;
    Frame& f = m_frames[frame];
    // Frame 0 follows the last one, as the animation loops: with n = 5 its previous is 4.
    const int previous = (frame + n - 1) % n;
    const Frame& before = m_frames[previous];
    if (!f.depth || !before.depth) return;
    // Outside the parts the two hold of their own both are the base.
    CRect scan;
    const CRect own = OwnArea(frame), ownBefore = OwnArea(previous);
    if (own.IsRectEmpty())
        scan = ownBefore;
    else if (ownBefore.IsRectEmpty())
        scan = own;
    else
        scan.UnionRect(&own, &ownBefore);
    int left = m_width, top = m_height, right = 0, bottom = 0;
    for (int y = scan.top; y < scan.bottom; ++y) {
        for (int x = scan.left; x < scan.right; ++x) {
            if (PixelAt(f, x, y) == PixelAt(before, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    // An empty rectangle with changeKnown set means the two frames are equal, unlike a change not
    // yet known.
    f.changed = right > left ? CRect(left, top, right, bottom) : CRect();
    f.changeKnown = true;
}

bool GifFrameCache::Changed(int frame, CRect& rect) const
{
    if (frame < 0 || frame >= Frames() || !m_frames[frame].changeKnown) return false;
    rect = m_frames[frame].changed;
    return true;
}

void GifFrameCache::Widen(UINT32* out, const BYTE* in, const UINT32* colours, int n)
{
    // Eight indexes at a step, read as two words: a load per pixel less, and
    // the lookups of a step do not wait on each other.
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        UINT32 low, high;
        // memcpy because the row may start at any address. The lowest byte of the word is the
        // first pixel, as the platform is little-endian.
        memcpy(&low, in + x, sizeof(low));
        memcpy(&high, in + x + 4, sizeof(high));
        out[x] = colours[low & 0xFF];
        out[x + 1] = colours[(low >> 8) & 0xFF];
        out[x + 2] = colours[(low >> 16) & 0xFF];
        out[x + 3] = colours[low >> 24];
        out[x + 4] = colours[high & 0xFF];
        out[x + 5] = colours[(high >> 8) & 0xFF];
        out[x + 6] = colours[(high >> 16) & 0xFF];
        out[x + 7] = colours[high >> 24];
    }
    for (; x < n; ++x) out[x] = colours[in[x]];
}

void GifFrameCache::WriteRows(int frame, POINT at, const CRect& part, UINT32* out,
                              size_t stride) const
{
    const Frame& base = m_frames[m_base];
    const Frame& f = m_frames[frame];
    const CRect own = OwnArea(frame);
    // From here columns are the control's own. With at.x = 100 and a part from 110 to 150, x0 is
    // 10 and x1 is 50; an own area from 20 to 30 gives base 10-20, frame 20-30, base 30-50. An own
    // area off to one side, or empty, clamps to a >= b.
    const int x0 = part.left - at.x, x1 = part.right - at.x;
    // The frame's own part where the row crosses it, the base elsewhere.
    const int a = std::clamp(static_cast<int>(own.left), x0, x1),
              b = std::clamp(static_cast<int>(own.right), a, x1);
    for (int y = part.top; y < part.bottom; ++y, out += stride) {
        const int row = y - at.y;
        if (a >= b || row < own.top || row >= own.bottom) {
            CopyHeld(base, out, x0, row, x1 - x0);
            continue;
        }
        if (a > x0) CopyHeld(base, out, x0, row, a - x0);
        CopyHeld(f, out + (a - x0), a, row, b - a);
        if (x1 > b) CopyHeld(base, out + (b - x0), b, row, x1 - b);
    }
}

bool GifFrameCache::DrawBlended(int frame, HDC dc, POINT at, const CRect& clip)
{
    CRect part;
    const CRect area(at.x, at.y, at.x + m_width, at.y + m_height);
    // Nothing visible counts as success, not as a GDI failure.
    if (!part.IntersectRect(&area, &clip)) return true;
    // The part's pixels on a picture of its own, blended as GDI+ blends what
    // it draws.
    void* bits = nullptr;
    gdi::Bitmap picture(
        MRender::CreateTopDownARGB32Bitmap(nullptr, part.Width(), part.Height(), &bits));
    gdi::MemoryDC pictureDC(dc);
    if (!picture || !bits || !pictureDC) return false;
    gdi::Selection select(pictureDC, picture);
    // The bitmap is exactly as large as the part, so its rows lie part.Width() pixels apart.
    WriteRows(frame, at, part, static_cast<UINT32*>(bits), static_cast<size_t>(part.Width()));
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dc, part.left, part.top, part.Width(), part.Height(), pictureDC, 0, 0,
                        part.Width(), part.Height(), blend) != FALSE;
}

bool GifFrameCache::Draw(int frame, HDC dc, POINT at, const CRect& clip, CRect* written)
{
    // Cleared first, so the blended routes and the early returns report nothing written straight.
    if (written) *written = CRect();
    if (!Has(frame)) return false;
    // Straight writing would replace what lies behind the see-through pixels, so these frames go
    // through AlphaBlend.
    if (m_frames[frame].blend) return DrawBlended(frame, dc, at, clip);
    // The pixels are written straight into the 32-bit picture the DC draws
    // on, every byte as it was drawn: a DC with anything that would move or
    // clip the drawing, or of another kind, is left to the caller.
    paint::DirectTarget target;
    // A DC of another kind is given the pixels through GDI: blending opaque
    // pixels writes them as they are.
    if (!paint::FindDirectTarget(dc, target)) return DrawBlended(frame, dc, at, clip);
    CRect area(at.x, at.y, at.x + m_width, at.y + m_height), picture(target.Area());
    CRect shown, part;
    // Besides the clip, the part is cut to the bitmap's bounds: GDI does not guard these writes,
    // and a control partly outside would write past the pixels.
    if (!shown.IntersectRect(&area, &clip) || !part.IntersectRect(&shown, &picture)) return true;
    ::GdiFlush();
    if (written) *written = part;
    // One row at a time, as the bitmap's rows may run bottom-up and each address is asked of the
    // target. With a single row per call the stride is never used, hence 0.
    for (int y = part.top; y < part.bottom; ++y)
        WriteRows(frame, at, CRect(part.left, y, part.right, y + 1), target.At(part.left, y), 0);
    return true;
}

}  // namespace WEXA
