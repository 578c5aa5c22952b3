/*
 * Answers whether a pixel lies inside a set of closed figures by counting the edges crossed on its
 * row. Set reduces the figures to sloping or upright edges plus a bounding box, and Covers walks
 * those edges. SetPath rounds a GDI+ path to whole points, has GDI flatten its curves if there are
 * some, and hands the result to Set. Its working buffers are members reused from call to call, so
 * one object can't serve two SetPath calls at once.
 */
#include "PolygonCover.h"
#include "GdiOwners.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace WEXA {
namespace paint {

// The figures lie back to back in points, counts[f] points each. Every figure is closed
// implicitly: with n = 4, i = 0 pairs point 0 with point (0 + 3) % 4 = 3.
void PolygonCover::Set(const POINT* points, const INT* counts, int figures, int mode)
{
    m_edges.clear();
    m_winding = mode == WINDING;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int f = 0, first = 0; f < figures; first += counts[f], ++f) {
        const int n = counts[f];
        for (int i = 0; i < n; ++i) {
            const POINT& a = points[first + (i + n - 1) % n];
            const POINT& b = points[first + i];
            left = std::min(left, static_cast<int>(b.x));
            right = std::max(right, static_cast<int>(b.x));
            top = std::min(top, static_cast<int>(b.y));
            bottom = std::max(bottom, static_cast<int>(b.y));
            // A level edge crosses no row, and its zero height would become a divisor in Covers.
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const POINT& upper = down ? a : b;
            const POINT& lower = down ? b : a;
            m_edges.push_back({static_cast<int>(upper.y), static_cast<int>(lower.y),
                               static_cast<int>(upper.x), static_cast<int>(lower.x - upper.x),
                               static_cast<int>(lower.y - upper.y), down ? 1 : -1});
        }
    }
    // Covers stops at the first edge that starts below its row, which is right only in this order.
    std::stable_sort(m_edges.begin(), m_edges.end(),
                     [](const Edge& a, const Edge& b) { return a.top < b.top; });
    // Without edges nothing can be covered, so the box is zeroed even if level points had
    // stretched it.
    if (m_edges.empty())
        m_box = {0, 0, 0, 0};
    else
        m_box = {left, top, right, bottom};
}

namespace {

// A device context kept per thread to trace paths on.
HDC TraceDC()
{
    static thread_local gdi::MemoryDC kept(nullptr);
    return kept;
}

}  // namespace

// Set runs only as the last step, so a false return leaves the previous edges and box in force.
bool PolygonCover::SetPath(const Gdiplus::GraphicsPath& path)
{
    const int count = path.GetPointCount();
    if (count < 1) return false;
    m_pathPoints.resize(static_cast<size_t>(count));
    m_pathTypes.resize(static_cast<size_t>(count));
    if (path.GetPathPoints(m_pathPoints.data(), count) != Gdiplus::Ok ||
        path.GetPathTypes(m_pathTypes.data(), count) != Gdiplus::Ok)
        return false;
    m_points.resize(static_cast<size_t>(count));
    m_kinds.resize(static_cast<size_t>(count));
    m_counts.clear();
    bool curved = false;
    int curveLeft = 0;  // points left of the curve under way
    for (int i = 0; i < count; ++i) {
        const Gdiplus::PointF& p = m_pathPoints[i];
        // The limit keeps the rounding and the later coordinate differences, about 2,000,000 at
        // most, well inside an int.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::fabs(p.X) > 1e6f ||
            std::fabs(p.Y) > 1e6f)
            return false;
        m_points[i] = {RoundLikeGdiplus(p.X), RoundLikeGdiplus(p.Y)};
        const BYTE type = m_pathTypes[i] & Gdiplus::PathPointTypePathTypeMask;
        BYTE kind;
        if (type == Gdiplus::PathPointTypeBezier) {
            // A curve is three points in a row; GDI+ refuses anything else.
            if (i == 0) return false;
            if (curveLeft == 0) {
                for (int k = 0; k < 3; ++k)
                    if (i + k >= count ||
                        (m_pathTypes[i + k] & Gdiplus::PathPointTypePathTypeMask) !=
                            Gdiplus::PathPointTypeBezier)
                        return false;
                curveLeft = 3;
            }
            --curveLeft;
            curved = true;
            kind = PT_BEZIERTO;
        } else if (type == Gdiplus::PathPointTypeLine) {
            kind = PT_LINETO;
        } else if (type == Gdiplus::PathPointTypeStart) {
            kind = PT_MOVETO;
        } else {
            return false;
        }
        if (m_pathTypes[i] & Gdiplus::PathPointTypeCloseSubpath) kind |= PT_CLOSEFIGURE;
        m_kinds[i] = kind;
        // The empty test opens a figure even when the first point is not a start, so back() always
        // has an element.
        if (type == Gdiplus::PathPointTypeStart || m_counts.empty())
            m_counts.push_back(1);
        else
            ++m_counts.back();
    }
    const int mode = path.GetFillMode() == Gdiplus::FillModeAlternate ? ALTERNATE : WINDING;
    if (!curved) {
        Set(m_points.data(), m_counts.data(), static_cast<int>(m_counts.size()), mode);
        return true;
    }
    // GDI flattens the curves as GDI+ has it trace them.
    HDC dc = TraceDC();
    if (!dc) return false;
    BeginPath(dc);
    const BOOL drawn = PolyDraw(dc, m_points.data(), m_kinds.data(), count);
    EndPath(dc);
    if (!drawn || !FlattenPath(dc)) {
        AbortPath(dc);
        return false;
    }
    // A size of zero asks only for the number of points, which sizes the buffers for the second
    // call.
    const int flat = GetPath(dc, nullptr, nullptr, 0);
    if (flat < 1) {
        AbortPath(dc);
        return false;
    }
    m_points.resize(static_cast<size_t>(flat));
    m_kinds.resize(static_cast<size_t>(flat));
    const int got = GetPath(dc, m_points.data(), m_kinds.data(), flat);
    // The context outlives this call, so its path is dropped once copied, as on the failure exits
    // above.
    AbortPath(dc);
    if (got != flat) return false;
    m_counts.clear();
    for (int i = 0; i < flat; ++i) {
        if ((m_kinds[i] & ~PT_CLOSEFIGURE) == PT_MOVETO || m_counts.empty())
            m_counts.push_back(1);
        else
            ++m_counts.back();
    }
    Set(m_points.data(), m_counts.data(), static_cast<int>(m_counts.size()), mode);
    return true;
}

// An edge owns its top row but not its bottom one, so a vertex shared by two stacked edges counts
// once.
bool PolygonCover::Covers(int x, int y) const
{
    int crossed = 0;
    for (const Edge& e : m_edges) {
        if (e.top > y) break;
        if (y >= e.bottom) continue;
        // The edge's crossing of this row, rounded up. The division is done in
        // 32 bits where the product fits: a 64-bit one is a library call in a
        // 32-bit program, at every edge of every pixel asked about.
        const long long run = static_cast<long long>(e.dx) * (y - e.top);
        long long step;
        if (run >= INT_MIN && run <= INT_MAX) {
            const int narrow = static_cast<int>(run);
            // Division truncates toward zero, so only positive remainders need the extra one: with
            // dy = 2, a run of 3 gives 2 and a run of -3 gives -1.
            step = narrow / e.dy + (narrow > 0 && narrow % e.dy != 0 ? 1 : 0);
        } else {
            step = run / e.dy + (run > 0 && run % e.dy != 0 ? 1 : 0);
        }
        // A crossing exactly at x counts, so a square from 0 to 4 covers columns 0 to 3: at x = 4
        // both sides are crossed and cancel out.
        if (e.x + step <= x) crossed += m_winding ? e.direction : 1;
    }
    return m_winding ? crossed != 0 : (crossed & 1) != 0;
}

}  // namespace paint
}  // namespace WEXA
