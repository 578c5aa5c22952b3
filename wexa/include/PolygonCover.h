#pragma once
// Which pixels a GDI polygon region holds, answered without making the
// region: CreatePolyPolygonRgn scans each row y from the polygons' top to
// one row above their bottom; an edge from (x1, y1) down to (x2, y2) crosses
// row y1 + k at x1 + ceil((x2 - x1) k / (y2 - y1)) for k from 0 to
// y2 - y1 - 1, and a row's spans run from one crossing up to, not including,
// the next: by parity (ALTERNATE) or where the edges' directions do not cancel
// (WINDING). Horizontal edges cross no row.
#include <windows.h>

#include <cmath>
#include <vector>

#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {
namespace paint {

// GDI+ rounds to whole numbers this way: a path's points before it fills or
// traces them, a gradient's position on its 256 steps.
inline int RoundLikeGdiplus(float v)
{
    return static_cast<int>(std::floor(static_cast<float>(static_cast<double>(v) + 0.5)));
}

class WEXA_API PolygonCover
{
public:
    // The polygons of points (counts[i] points each, each closed back to its
    // first point) filled by mode (ALTERNATE or WINDING).
    void Set(const POINT* points, const INT* counts, int figures, int mode);
    // The region GDI+ fills for path on a picture drawn without a transform
    // or smoothing: the path's points rounded to whole pixels, its curves
    // flattened by GDI, by the path's fill rule. False (nothing set) when the
    // path cannot be traced (a broken curve, a point out of range).
    bool SetPath(const Gdiplus::GraphicsPath& path);
    // Whether the region CreatePolyPolygonRgn makes of them holds pixel (x, y).
    bool Covers(int x, int y) const;
    // A box holding every covered pixel: [left, right) x [top, bottom).
    RECT Box() const { return m_box; }

private:
    struct Edge
    {
        int top, bottom;  // rows top to bottom - 1
        int x, dx, dy;    // the top end's x, and the edge's run and fall
        int direction;    // +1 downwards as drawn, -1 upwards
    };
    std::vector<Edge> m_edges;  // by top row
    // Kept between uses, for their room.
    std::vector<Gdiplus::PointF> m_pathPoints;
    std::vector<BYTE> m_pathTypes, m_kinds;
    std::vector<POINT> m_points;
    std::vector<INT> m_counts;
    bool m_winding = false;
    RECT m_box = {0, 0, 0, 0};
};

}  // namespace paint
}  // namespace WEXA
