// PolygonCover answers, pixel by pixel, what the region CreatePolyPolygonRgn
// makes of the same polygons holds, and what GDI+ fills of a path: compared
// at every pixel of and around thousands of polygons and paths of the kinds
// the effect layers make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

#include "PolygonCover.h"
#include "WexaGdiplus.h"

namespace {

// The points of all figures lie back to back, as CreatePolyPolygonRgn takes them, and counts tells
// where one figure ends and the next begins: counts {3, 5} needs exactly eight points. The mode
// has no initial value, so each maker has to set it.
struct Polygons
{
    std::vector<POINT> points;
    std::vector<INT> counts;
    int mode;
};

// Repeatable numbers: the same seed gives the same sequence, so a failing polygon comes back on
// the next run. An additional draw in one maker changes every shape made after it.
class Random
{
public:
    explicit Random(unsigned seed) : m_state(seed) {}
    int Next(int range)
    {
        // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus.
        m_state = m_state * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very few steps, so eight are dropped.
        // The result is 0 to range - 1; range must be positive, as zero would divide by zero.
        return static_cast<int>((m_state >> 8) % static_cast<unsigned>(range));
    }
    // Twenty bits fit a float exactly, so the result stays below 1: at most 1048575 / 1048576.
    float Unit() { return static_cast<float>(Next(1 << 20)) / (1 << 20); }

private:
    unsigned m_state;
};

// Pixels where cover and region disagree, at every pixel of the cover's box
// and three around it (and one more when the region reaches past the box);
// inside counts the region's pixels looked at.
int Disagreements(HRGN region, const WEXA::paint::PolygonCover& cover, long& inside)
{
    RECT box;
    GetRgnBox(region, &box);
    const RECT bound = cover.Box();
    int wrong = 0;
    // The margin also catches a cover that claims pixels just outside its own box.
    for (int y = bound.top - 3; y <= bound.bottom + 3; ++y)
        for (int x = bound.left - 3; x <= bound.right + 3; ++x) {
            const bool inRegion = PtInRegion(region, x, y) != FALSE;
            // Adds to the caller's running total, which is set to zero once for each kind and not
            // for each shape.
            inside += inRegion;
            if (inRegion != cover.Covers(x, y)) ++wrong;
        }
    // The loop can't see region pixels beyond the margin, so the boxes are compared as well. An
    // empty region has equal sides and is passed over, whatever box the cover reports.
    if (box.right > box.left && (box.left < bound.left || box.top < bound.top ||
                                 box.right > bound.right || box.bottom > bound.bottom))
        ++wrong;
    return wrong;
}

}  // namespace

TEST(PolygonCover, HoldsWhatTheGdiRegionOfThePolygonsHolds)
{
    Random random(2024);
    const struct
    {
        const char* what;
        std::function<Polygons(Random&)> make;
    } kinds[] = {
        {"triangles and small polygons, some crossing themselves, across zero",
         [](Random& r) {
             Polygons p;
             p.mode = r.Next(2) ? ALTERNATE : WINDING;
             // Three to ten points in a square as small as 3 x 3, so repeated points and flat
             // polygons come up too.
             const int n = 3 + r.Next(8), spread = 3 + r.Next(60);
             const int ox = r.Next(200) - 100, oy = r.Next(200) - 100;
             for (int i = 0; i < n; ++i)
                 p.points.push_back({ox + r.Next(spread), oy + r.Next(spread)});
             p.counts.push_back(n);
             return p;
         }},
        {"several figures, overlapping, either way round",
         [](Random& r) {
             Polygons p;
             p.mode = r.Next(2) ? ALTERNATE : WINDING;
             const int figures = 2 + r.Next(3);
             for (int f = 0; f < figures; ++f) {
                 const int n = 3 + r.Next(6), cx = r.Next(60), cy = r.Next(60);
                 const int radius = 2 + r.Next(30);
                 const bool reverse = r.Next(2) != 0;
                 for (int i = 0; i < n; ++i) {
                     // Direction matters under WINDING: where two figures overlap, the same
                     // direction counts 2 and is filled, opposite directions cancel to 0 and leave
                     // a hole. ALTERNATE leaves a hole either way.
                     const double a = (reverse ? -1 : 1) * 6.2831853 * i / n;
                     p.points.push_back({cx + static_cast<LONG>(radius * std::cos(a)),
                                         cy + static_cast<LONG>(radius * std::sin(a))});
                 }
                 p.counts.push_back(n);
             }
             return p;
         }},
    };
    for (const auto& kind : kinds) {
        long inside = 0;
        int wrong = 0;
        for (int i = 0; i < 1000; ++i) {
            const Polygons p = kind.make(random);
            const int figures = static_cast<int>(p.counts.size());
            HRGN region = CreatePolyPolygonRgn(p.points.data(), p.counts.data(), figures, p.mode);
            WEXA::paint::PolygonCover cover;
            cover.Set(p.points.data(), p.counts.data(), figures, p.mode);
            wrong += Disagreements(region, cover, inside);
            // Each round frees its region, or the loop would pile up GDI handles, which are
            // limited for a process.
            DeleteObject(region);
        }
        EXPECT_EQ(0, wrong) << kind.what;
        // No disagreements would also be the result if every region were empty; this asks for more
        // than 20 pixels a shape on average.
        EXPECT_GT(inside, 20000L) << kind.what;
    }
}

TEST(PolygonCover, HoldsWhatGdiplusFillsOfAPath)
{
    // GDI+'s own region of each path, for a picture drawn without a
    // transform, as the effect layers have.
    std::vector<UINT32> pixels(64 * 64);
    // The bitmap draws on the vector's memory without owning it, so the vector is declared first
    // and outlives it. A row is 64 * 4 = 256 bytes.
    Gdiplus::Bitmap surface(64, 64, 64 * 4, PixelFormat32bppRGB,
                            reinterpret_cast<BYTE*>(pixels.data()));
    Gdiplus::Graphics g(&surface);
    Random random(77);
    const struct
    {
        const char* what;
        std::function<void(Random&, Gdiplus::GraphicsPath&)> make;
    } kinds[] = {
        {"ellipses and rings at any place and size, across zero",
         [](Random& r, Gdiplus::GraphicsPath& path) {
             path.SetFillMode(r.Next(2) ? Gdiplus::FillModeWinding : Gdiplus::FillModeAlternate);
             const float x = r.Unit() * 400 - 40, y = r.Unit() * 300 - 40;
             // The outer ellipse is flattened to 0.8 of its height while the inner one is round,
             // so the two can cross: with outer 100 and inner 90, the inner reaches 10 beyond the
             // outer at top and bottom.
             const float outer = 0.5f + r.Unit() * 150, inner = outer * r.Unit();
             path.AddEllipse(x - outer, y - outer * 0.8f, 2 * outer, 1.6f * outer);
             if (r.Next(2)) path.AddEllipse(x - inner, y - inner, 2 * inner, 2 * inner);
         }},
        {"arcs closed through a line and a second arc, as the tidal layer's",
         [](Random& r, Gdiplus::GraphicsPath& path) {
             const float x = r.Unit() * 300, y = r.Unit() * 200, ro = 5 + r.Unit() * 200;
             const float ri = ro * r.Unit(), sweep = 10 + r.Unit() * 340;
             const float end = sweep * 3.14159265f / 180;
             path.AddArc(x - ro, y - ro, 2 * ro, 2 * ro, 0, sweep);
             // Runs along the radius from the end of the outer arc to the start of the inner one.
             // At a sweep of 90 it goes from (x, y + ro) to (x, y + ri); the inner arc then
             // returns to angle 0, and closing the figure adds the last edge.
             path.AddLine(x + ro * std::cos(end), y + ro * std::sin(end), x + ri * std::cos(end),
                          y + ri * std::sin(end));
             path.AddArc(x - ri, y - ri, 2 * ri, 2 * ri, sweep, -sweep);
             path.CloseFigure();
         }},
        {"pens' outlines round circles, lines and arcs",
         [](Random& r, Gdiplus::GraphicsPath& path) {
             const float x = r.Unit() * 400 - 20, y = r.Unit() * 300 - 20;
             const float radius = 3 + r.Unit() * 120;
             switch (r.Next(3)) {
                 case 0: path.AddEllipse(x - radius, y - radius, 2 * radius, 2 * radius); break;
                 case 1:
                     path.AddLine(x, y, x + r.Unit() * 200 - 100, y + r.Unit() * 200 - 100);
                     break;
                 default:
                     path.AddArc(x - radius, y - radius, 2 * radius, 2 * radius, 0,
                                 30 + r.Unit() * 300);
             }
             Gdiplus::Pen pen(Gdiplus::Color(0xFFFFFFFF), 1 + r.Unit() * 30);
             if (r.Next(2)) pen.SetAlignment(Gdiplus::PenAlignmentInset);
             if (r.Next(2)) {
                 pen.SetLineJoin(Gdiplus::LineJoinRound);
                 pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound,
                                Gdiplus::DashCapRound);
             }
             // Replaces the path with the outline of its stroke, so the comparison is of the pen's
             // shape and no longer of the line or circle.
             path.Widen(&pen, nullptr, 1.0f);
             // Pieces of an outline can overlap, at joins for example; winding keeps them filled
             // where alternate would cut holes.
             path.SetFillMode(Gdiplus::FillModeWinding);
         }},
    };
    for (const auto& kind : kinds) {
        long inside = 0;
        int wrong = 0, traced = 0;
        for (int i = 0; i < 600; ++i) {
            Gdiplus::GraphicsPath path;
            kind.make(random, path);
            Gdiplus::Region gdiplusRegion(&path);
            // The caller owns the handle GetHRGN returns, hence the DeleteObject below, also when
            // SetPath fails.
            HRGN region = gdiplusRegion.GetHRGN(&g);
            WEXA::paint::PolygonCover cover;
            if (region && cover.SetPath(path)) {
                ++traced;
                wrong += Disagreements(region, cover, inside);
            }
            if (region) DeleteObject(region);
        }
        EXPECT_EQ(0, wrong) << kind.what;
        // A path that SetPath turns down is not compared at all, so without this count a cover
        // refusing every path would show no disagreements.
        EXPECT_EQ(600, traced) << kind.what;
        EXPECT_GT(inside, 100000L) << kind.what;
    }
}
