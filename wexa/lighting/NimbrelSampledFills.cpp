// Fills of the music layers worked out at the sampled pixels only, for frames
// nobody sees (off screen, or under the keyboard picture). Each gives, pixel
// for pixel, what GDI+ draws on the panel's picture: a filled path is the
// region of its points rounded to whole pixels (no anti-aliasing), a colour is
// laid over a pixel as BlendOver does, and a rectangle's path gradient is
// interpolated along the four triangles from its centre to its sides with the
// same single-precision steps. The drawings themselves are the guard
// (SampledLayersTest compares every key with the full drawing).
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "NimbrelEffect.h"
#include "PolygonCover.h"
#include "lighting/NimbrelEffectShared.h"
#include "GdiOwners.h"

namespace WEXA {
namespace nimbrel {

namespace {

// A shape's pixels, drawn once by GDI+ and kept: the points of a path, rounded
// and taken relative to their smallest x and y, give the same pixels wherever
// the shape stands, as long as no point is negative (there the platform's
// curve flattening rounds the other way).
struct ShapeMask
{
    int width = 0, height = 0;  // pixels from the shape's top left point, two more each side
    std::vector<unsigned char> inside;
};

// Where a shape made by a path maker stands: its mask and its rounded box,
// or no mask when it cannot be worked out here.
struct PlacedShape
{
    const ShapeMask* mask = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ShapeKey
{
    PathMaker make;
    float values[5];
    bool operator<(const ShapeKey& o) const
    {
        if (make != o.make) return std::less<PathMaker>()(make, o.make);
        return std::memcmp(values, o.values, sizeof values) < 0;
    }
};

class ShapeMasks
{
public:
    // Calls visit(placed) with the shape of the maker and values, under the
    // masks' lock (another thread may drop the masks once it is released).
    template <typename Visit>
    void With(PathMaker make, const float (&values)[5], Visit visit)
    {
        ShapeKey key{make, {}};
        std::memcpy(key.values, values, sizeof values);
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_shapes.find(key);
        if (found == m_shapes.end()) {
            // A layer has at most a few thousand cells, of a few dozen
            // shapes; a bound (about 2 MB) keeps a long session of moving and
            // resizing layers from piling them up.
            if (m_shapes.size() >= 16384 || m_masks.size() >= 4096) {
                m_shapes.clear();
                m_masks.clear();
            }
            found = m_shapes.emplace(key, Place(make, values)).first;
        }
        visit(found->second);
    }

private:
    PlacedShape Place(PathMaker make, const float (&v)[5])
    {
        PlacedShape placed;
        Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
        make(path, v[0], v[1], v[2], v[3], v[4]);
        const int count = path.GetPointCount();
        if (count <= 0) return placed;
        std::vector<Gdiplus::PointF> points(static_cast<size_t>(count));
        std::vector<BYTE> types(static_cast<size_t>(count));
        if (path.GetPathPoints(points.data(), count) != Gdiplus::Ok ||
            path.GetPathTypes(types.data(), count) != Gdiplus::Ok)
            return placed;
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        std::vector<int> key(static_cast<size_t>(count) * 3);
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y) ||
                std::fabs(points[i].X) > 1e6f || std::fabs(points[i].Y) > 1e6f)
                return placed;
            const int x = paint::RoundLikeGdiplus(points[i].X),
                      y = paint::RoundLikeGdiplus(points[i].Y);
            key[3 * i] = x, key[3 * i + 1] = y, key[3 * i + 2] = types[i];
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
        if (left < 0 || top < 0 || right - left > 256 || bottom - top > 256) return placed;
        for (int i = 0; i < count; ++i) key[3 * i] -= left, key[3 * i + 1] -= top;
        auto mask = m_masks.find(key);
        if (mask == m_masks.end()) mask = m_masks.emplace(key, Draw(key)).first;
        placed.mask = &mask->second;
        placed.left = left, placed.top = top, placed.right = right, placed.bottom = bottom;
        return placed;
    }

    static ShapeMask Draw(const std::vector<int>& key)
    {
        const size_t count = key.size() / 3;
        std::vector<Gdiplus::PointF> points(count);
        std::vector<BYTE> types(count);
        ShapeMask mask;
        for (size_t i = 0; i < count; ++i) {
            points[i] = Gdiplus::PointF(static_cast<float>(key[3 * i] + 2),
                                        static_cast<float>(key[3 * i + 1] + 2));
            types[i] = static_cast<BYTE>(key[3 * i + 2]);
            mask.width = std::max(mask.width, key[3 * i] + 5);
            mask.height = std::max(mask.height, key[3 * i + 1] + 5);
        }
        std::vector<UINT32> pixels(static_cast<size_t>(mask.width) * mask.height, 0);
        {
            Gdiplus::Bitmap surface(mask.width, mask.height, mask.width * 4, PixelFormat32bppRGB,
                                    reinterpret_cast<BYTE*>(pixels.data()));
            Gdiplus::Graphics g(&surface);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            Gdiplus::GraphicsPath path(points.data(), types.data(), static_cast<int>(count),
                                       Gdiplus::FillModeWinding);
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            g.FillPath(&white, &path);
            g.Flush(Gdiplus::FlushIntentionSync);
        }
        mask.inside.resize(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) mask.inside[i] = (pixels[i] & 0xFF) != 0;
        return mask;
    }

    std::mutex m_lock;
    std::map<std::vector<int>, ShapeMask> m_masks;
    std::map<ShapeKey, PlacedShape> m_shapes;
};

ShapeMasks& Masks()
{
    static ShapeMasks masks;
    return masks;
}

// GDI+'s path gradient colour between two colours (position 0 at start, 1 at
// end), alpha-weighted.
Gdiplus::ARGB GradientMix(Gdiplus::ARGB start, Gdiplus::ARGB end, float position)
{
    const int pos = paint::RoundLikeGdiplus(position * 255);
    const int startA = static_cast<int>((start >> 24) & 0xFF) * (pos ^ 0xFF);
    const int endA = static_cast<int>((end >> 24) & 0xFF) * pos;
    const int alpha = startA + endA;
    if (alpha < 0xFF) return 0;
    auto channel = [&](int shift) {
        return static_cast<Gdiplus::ARGB>((static_cast<int>((start >> shift) & 0xFF) * startA +
                                           static_cast<int>((end >> shift) & 0xFF) * endA) /
                                          alpha);
    };
    return static_cast<Gdiplus::ARGB>(alpha / 0xFF) << 24 | channel(16) << 16 | channel(8) << 8 |
           channel(0);
}

float CrossAt(const Gdiplus::PointF& a, const Gdiplus::PointF& b, float y)
{
    const float t = (y - a.Y) / (b.Y - a.Y);
    return a.X + (b.X - a.X) * t;
}

// Whether the triangle (centre, s, e) of a path gradient writes pixel (x, y)
// of a fill whose box is [x0, x1) x [y0, y1), and the pixel's position there:
// its distance from the edge s-e over the centre's.
bool TriangleAt(const Gdiplus::PointF& s, const Gdiplus::PointF& e, const Gdiplus::PointF& centre,
                int x, int y, int x0, int y0, int x1, int y1, float& position)
{
    const float yf = static_cast<float>(y), xf = static_cast<float>(x);
    const float lowest = std::min({centre.Y, s.Y, e.Y}), highest = std::max({centre.Y, s.Y, e.Y});
    const int fromY = lowest < y0 ? y0 : static_cast<int>(std::ceil(lowest));
    const int toY = highest > y1 ? y1 : static_cast<int>(std::ceil(highest));
    if (y < fromY || y >= toY) return false;
    const float dy = e.Y - s.Y, dx = e.X - s.X;
    const float centreDistance = dy * (s.X - centre.X) + dx * (centre.Y - s.Y);
    bool startSide = false, endSide = false;
    if (yf >= s.Y) startSide = !startSide;
    if (yf >= e.Y) endSide = !endSide;
    if (yf >= centre.Y) startSide = !startSide, endSide = !endSide;
    const float line1 = startSide ? CrossAt(s, centre, yf) : CrossAt(s, e, yf);
    const float line2 = endSide ? CrossAt(e, centre, yf) : CrossAt(s, e, yf);
    const int fromX = std::max(static_cast<int>(std::ceil(std::min(line1, line2))), x0);
    const int toX = std::min(static_cast<int>(std::ceil(std::max(line1, line2))), x1);
    if (x < fromX || x >= toX) return false;
    const float distance = dy * (s.X - xf) + dx * (yf - s.Y);
    position = distance / centreDistance;
    return true;
}

// The gradient's colour at pixel (x, y) of a rectangle's fill, its filled
// box being [x0, x1) x [y0, y1): each of the four triangles (centre, corner,
// next corner) writes the pixels of its rows in turn, so where two meet the
// later one's colour stands.
Gdiplus::ARGB RectGradientAt(const Gdiplus::PointF (&corner)[4], const Gdiplus::PointF& centre,
                             Gdiplus::ARGB inner, Gdiplus::ARGB outer, int x, int y, int x0, int y0,
                             int x1, int y1)
{
    Gdiplus::ARGB colour = 0;
    for (int i = 0; i < 4; ++i) {
        float position = 0;
        if (TriangleAt(corner[i], corner[(i + 1) % 4], centre, x, y, x0, y0, x1, y1, position))
            colour = GradientMix(outer, inner, position);
    }
    return colour;
}

// Whether the platform's path gradients follow a blend: a small disc drawn
// with and without one, once. Where they do not, a blended gradient is drawn
// as a plain one.
bool BlendsFollowed()
{
    static const bool followed = [] {
        const int side = 24;
        std::vector<UINT32> plain(side * side, 0), blended(side * side, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<UINT32>& pixels = pass ? blended : plain;
            Gdiplus::Bitmap surface(side, side, side * 4, PixelFormat32bppRGB,
                                    reinterpret_cast<BYTE*>(pixels.data()));
            Gdiplus::Graphics g(&surface);
            Gdiplus::GraphicsPath path;
            path.AddEllipse(0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side));
            Gdiplus::PathGradientBrush brush(&path);
            brush.SetCenterColor(Gdiplus::Color(0xFFFFFFFF));
            Gdiplus::Color surround(0xFF000000);
            int count = 1;
            brush.SetSurroundColors(&surround, &count);
            if (pass) {
                Gdiplus::REAL factors[3] = {0, 0.2f, 1.0f}, positions[3] = {0, 0.8f, 1.0f};
                brush.SetBlend(factors, positions, 3);
            }
            g.FillPath(&brush, &path);
            g.Flush(Gdiplus::FlushIntentionSync);
        }
        return plain != blended;
    }();
    return followed;
}

// Whether the platform's GDI+ fills with hard edges under anti-aliasing: a
// disc drawn smoothed, once, leaves no pixel between the two colours.
bool FillsHaveHardEdges()
{
    static const bool hard = [] {
        const int side = 24;
        std::vector<UINT32> pixels(side * side, 0xFF000000u);
        {
            Gdiplus::Bitmap surface(side, side, side * 4, PixelFormat32bppRGB,
                                    reinterpret_cast<BYTE*>(pixels.data()));
            Gdiplus::Graphics g(&surface);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
            g.FillEllipse(&white, 2.3f, 3.1f, 17.6f, 15.2f);
            g.Flush(Gdiplus::FlushIntentionSync);
        }
        for (UINT32 pixel : pixels) {
            const UINT32 green = (pixel >> 8) & 0xFF;
            if (green != 0 && green != 0xFF) return false;
        }
        return true;
    }();
    return hard;
}

// A path gradient's position at pixel (x, y) inside its fill: the path is cut
// into triangles from the centre to each edge of its outline, each triangle
// writes the pixels of its rows in turn (where two meet the later one's
// stands), and a pixel's position is its distance from the edge over the
// centre's. False where no triangle reaches the pixel (left transparent).
// Each triangle's box (centre, s, e), two pixels wider each way: the
// triangle reaches no pixel outside it.
struct TriangleBox
{
    float left, top, right, bottom;
};

std::vector<TriangleBox> TriangleBoxes(const std::vector<Gdiplus::PointF>& outline,
                                       const Gdiplus::PointF& centre)
{
    std::vector<TriangleBox> boxes(outline.size());
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const Gdiplus::PointF& s = outline[i];
        const Gdiplus::PointF& e = outline[(i + 1) % n];
        boxes[i] = {std::min({centre.X, s.X, e.X}) - 2, std::min({centre.Y, s.Y, e.Y}) - 2,
                    std::max({centre.X, s.X, e.X}) + 2, std::max({centre.Y, s.Y, e.Y}) + 2};
    }
    return boxes;
}

bool PolygonPositionAt(const std::vector<Gdiplus::PointF>& outline,
                       const std::vector<TriangleBox>& boxes, const Gdiplus::PointF& centre, int x,
                       int y, float& position, size_t& edge)
{
    bool reached = false;
    const size_t n = outline.size();
    const float xf = static_cast<float>(x), yf = static_cast<float>(y);
    for (size_t i = 0; i < n; ++i) {
        const TriangleBox& box = boxes[i];
        if (xf < box.left || xf > box.right || yf < box.top || yf > box.bottom) continue;
        if (!TriangleAt(outline[i], outline[(i + 1) % n], centre, x, y, INT_MIN, INT_MIN, INT_MAX,
                        INT_MAX, position))
            continue;
        edge = i;
        reached = true;
    }
    return reached;
}

// Calls visit(pixel, x, y) for each sampled pixel GDI+ fills for the path:
// the region of the path (its points rounded, its curves flattened by the
// platform). False when the region cannot be had; the caller then draws.
template <typename Visit>
bool ForEachInside(SampledPixels& set, Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path,
                   Visit visit)
{
    Gdiplus::RectF bounds;
    if (path.GetBounds(&bounds) != Gdiplus::Ok) return false;
    if (SampledPixels::Misses(bounds.X, bounds.Y, bounds.Width, bounds.Height)) return true;
    // Which pixels the region holds, worked out from the path's outline.
    static thread_local paint::PolygonCover cover;
    if (cover.SetPath(path)) {
        const RECT box = cover.Box();
        set.ForEach(box.left, box.top, box.right - 1, box.bottom - 1,
                    [&](UINT32& pixel, int x, int y) {
                        if (cover.Covers(x, y)) visit(pixel, x, y);
                    });
        return true;
    }
    // A path it cannot trace: GDI+'s own region, if it makes one.
    Gdiplus::Region whole(&path);
    gdi::Region area(whole.GetHRGN(&g));
    if (!area) return false;
    // The region's rectangles, read once: asking the region about each
    // pixel is a call into the system per pixel.
    static thread_local std::vector<unsigned char> data(4096);
    DWORD size = GetRegionData(area, static_cast<DWORD>(data.size()),
                               reinterpret_cast<RGNDATA*>(data.data()));
    if (size == 0 || size > data.size()) {
        size = GetRegionData(area, 0, nullptr);
        if (size > data.size()) data.resize(size);
        if (size) size = GetRegionData(area, size, reinterpret_cast<RGNDATA*>(data.data()));
    }
    area.reset();
    if (size == 0) return false;
    const RGNDATA& region = *reinterpret_cast<const RGNDATA*>(data.data());
    const RECT* rects = reinterpret_cast<const RECT*>(region.Buffer);
    const DWORD count = region.rdh.nCount;
    if (region.rdh.iType != RDH_RECTANGLES || count == 0 ||
        sizeof(RGNDATAHEADER) + count * sizeof(RECT) > size)
        return true;
    const RECT& box = region.rdh.rcBound;
    set.ForEach(box.left, box.top, box.right - 1, box.bottom - 1, [&](UINT32& pixel, int x, int y) {
        // The rectangles run top to bottom: skip those above the row, then
        // look along the rows that hold it.
        DWORD lo = 0, hi = count;
        while (lo < hi) {
            const DWORD mid = (lo + hi) / 2;
            if (rects[mid].bottom <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (DWORD i = lo; i < count && rects[i].top <= y; ++i)
            if (y < rects[i].bottom && x >= rects[i].left && x < rects[i].right) {
                visit(pixel, x, y);
                return;
            }
    });
    return true;
}

}  // namespace

bool SampledFill(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path, Gdiplus::ARGB color)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set) return false;
    return ForEachInside(*set, g, path,
                         [color](UINT32& pixel, int, int) { BlendOver(pixel, color); });
}

bool SampledStroke(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path, const Gdiplus::Pen& pen)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set || pen.GetPenType() != Gdiplus::PenTypeSolidColor ||
        pen.GetDashStyle() != Gdiplus::DashStyleSolid)
        return false;
    Gdiplus::Color color;
    if (pen.GetColor(&color) != Gdiplus::Ok) return false;
    // A pen fills the outline widened by it, its curves flattened to within
    // a pixel, by the winding rule.
    const gdi::Owned<Gdiplus::GraphicsPath> outline(path.Clone());
    if (!outline) return false;
    bool done = false;
    if (outline->Widen(&pen, nullptr, 1.0f) == Gdiplus::Ok) {
        outline->SetFillMode(Gdiplus::FillModeWinding);
        const Gdiplus::ARGB argb = color.GetValue();
        done = ForEachInside(*set, g, *outline,
                             [argb](UINT32& pixel, int, int) { BlendOver(pixel, argb); });
    }
    return done;
}

bool SampledGradientFill(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path,
                         const PathGradient& gradient)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set || (gradient.blendCount > 1 && BlendsFollowed())) return false;
    Gdiplus::RectF bounds;
    if (path.GetBounds(&bounds) != Gdiplus::Ok) return false;
    if (SampledPixels::Misses(bounds.X, bounds.Y, bounds.Width, bounds.Height)) return true;
    // One figure only: the gradient's triangles run round its outline,
    // flattened to within half a pixel.
    const int count = path.GetPointCount();
    if (count < 2) return false;
    std::vector<BYTE> types(static_cast<size_t>(count));
    if (path.GetPathTypes(types.data(), count) != Gdiplus::Ok) return false;
    for (int i = 1; i < count; ++i)
        if ((types[i] & Gdiplus::PathPointTypePathTypeMask) == Gdiplus::PathPointTypeStart)
            return false;
    Gdiplus::PointF centre;
    if (gradient.centrePoint) {
        centre = *gradient.centrePoint;
    } else {
        Gdiplus::PathGradientBrush brush(&path);
        if (brush.GetCenterPoint(&centre) != Gdiplus::Ok) return false;
    }
    gdi::Owned<Gdiplus::GraphicsPath> flat(path.Clone());
    if (!flat) return false;
    std::vector<Gdiplus::PointF> outline;
    if (flat->Flatten(nullptr, 0.5f) == Gdiplus::Ok && flat->GetPointCount() > 1) {
        outline.resize(static_cast<size_t>(flat->GetPointCount()));
        if (flat->GetPathPoints(outline.data(), flat->GetPointCount()) != Gdiplus::Ok)
            outline.clear();
    }
    flat.reset();
    if (outline.empty()) return false;
    // With a colour per point, the edge's colour is mixed between its ends
    // where the line from the centre through the pixel meets it.
    if (gradient.surrounds && outline.size() != static_cast<size_t>(count)) return false;
    const std::vector<TriangleBox> boxes = TriangleBoxes(outline, centre);
    return ForEachInside(*set, g, path, [&](UINT32& pixel, int x, int y) {
        float position;
        size_t edge;
        if (!PolygonPositionAt(outline, boxes, centre, x, y, position, edge)) return;
        Gdiplus::ARGB surround = gradient.surround;
        if (gradient.surrounds) {
            const size_t next = (edge + 1) % outline.size();
            const Gdiplus::PointF& s = outline[edge];
            const Gdiplus::PointF& e = outline[next];
            const float dx = e.X - s.X, dy = e.Y - s.Y;
            const float rx = static_cast<float>(x) - centre.X,
                        ry = static_cast<float>(y) - centre.Y;
            const float across = dx * ry - dy * rx;
            float along =
                across != 0 ? ((centre.X - s.X) * ry - (centre.Y - s.Y) * rx) / across : 0;
            along = std::min(1.0f, std::max(0.0f, along));
            surround = GradientMix(gradient.surrounds[edge], gradient.surrounds[next], along);
        }
        BlendOver(pixel, GradientMix(surround, gradient.centre, position));
    });
}

bool SampledLinearRect(const Gdiplus::RectF& r, const Gdiplus::PointF& from,
                       const Gdiplus::PointF& to, const Gdiplus::ARGB* colors,
                       const Gdiplus::REAL* positions, int count)
{
    SampledPixels* set = SampledPixels::Workable();
    const float dx = to.X - from.X, dy = to.Y - from.Y, length = dx * dx + dy * dy;
    if (!set || count < 2 || !(length > 0) || !(r.Width > 0) || !(r.Height > 0)) return false;
    set->ForEach(paint::RoundLikeGdiplus(r.X), paint::RoundLikeGdiplus(r.Y),
                 paint::RoundLikeGdiplus(r.X + r.Width) - 1,
                 paint::RoundLikeGdiplus(r.Y + r.Height) - 1, [&](UINT32& pixel, int x, int y) {
                     // The pixel's place along the gradient, from its corner.
                     float t = ((static_cast<float>(x) - from.X) * dx +
                                (static_cast<float>(y) - from.Y) * dy) /
                               length;
                     t -= std::floor(t);
                     int i = 0;
                     while (i < count - 2 && t > positions[i + 1]) ++i;
                     const float span = positions[i + 1] - positions[i];
                     const float local = span > 0 ? (t - positions[i]) / span : 0.0f;
                     BlendOver(pixel, GradientMix(colors[i], colors[i + 1], local));
                 });
    return true;
}

void StrokeLine(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, float x1, float y1, float x2,
                float y2)
{
    if (SampledPixels* set = SampledPixels::Workable()) {
        // Widening is dear: first, whether any sampled pixel lies within
        // reach of the pen (half its width, caps included, and two pixels).
        const float reach = pen.GetWidth() / 2 + 2;
        const float dx = x2 - x1, dy = y2 - y1, length = dx * dx + dy * dy;
        bool touched = false;
        if (std::isfinite(reach) && std::isfinite(length))
            set->ForEach(
                static_cast<int>(std::floor(std::min(x1, x2) - reach)),
                static_cast<int>(std::floor(std::min(y1, y2) - reach)),
                static_cast<int>(std::ceil(std::max(x1, x2) + reach)),
                static_cast<int>(std::ceil(std::max(y1, y2) + reach)), [&](UINT32&, int x, int y) {
                    const float px = static_cast<float>(x) + 0.5f - x1,
                                py = static_cast<float>(y) + 0.5f - y1;
                    const float t =
                        length > 0 ? std::min(1.0f, std::max(0.0f, (px * dx + py * dy) / length))
                                   : 0.0f;
                    const float ex = px - t * dx, ey = py - t * dy;
                    if (ex * ex + ey * ey <= reach * reach) touched = true;
                });
        else
            touched = true;
        if (!touched) return;
        Gdiplus::GraphicsPath path;
        path.AddLine(x1, y1, x2, y2);
        if (SampledStroke(g, path, pen)) return;
    }
    g.DrawLine(&pen, x1, y1, x2, y2);
}

void StrokeEllipse(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, float x, float y, float w,
                   float h)
{
    if (SampledPixels* set = SampledPixels::Workable()) {
        // A circle's outline reaches no further from its line than the pen's
        // width and two pixels: when no sampled pixel lies in that band,
        // nothing is worked out.
        const float reach = pen.GetWidth() + 2;
        if (w == h && w > 0 && std::isfinite(w) && std::isfinite(reach)) {
            const float r = w / 2, cx = x + r, cy = y + r;
            const float inner = std::max(0.0f, r - reach), outer = r + reach;
            bool touched = false;
            set->ForEach(static_cast<int>(std::floor(cx - outer)),
                         static_cast<int>(std::floor(cy - outer)),
                         static_cast<int>(std::ceil(cx + outer)),
                         static_cast<int>(std::ceil(cy + outer)), [&](UINT32&, int px, int py) {
                             const float ex = static_cast<float>(px) + 0.5f - cx,
                                         ey = static_cast<float>(py) + 0.5f - cy;
                             const float d = ex * ex + ey * ey;
                             if (d >= inner * inner && d <= outer * outer) touched = true;
                         });
            if (!touched) return;
        }
        Gdiplus::GraphicsPath path;
        path.AddEllipse(x, y, w, h);
        if (SampledStroke(g, path, pen)) return;
    }
    g.DrawEllipse(&pen, x, y, w, h);
}

void FillEllipse(Gdiplus::Graphics& g, Gdiplus::ARGB color, float x, float y, float w, float h)
{
    if (SampledPixels::Workable()) {
        Gdiplus::GraphicsPath path;
        path.AddEllipse(x, y, w, h);
        if (SampledFill(g, path, color)) return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    g.FillEllipse(&brush, x, y, w, h);
}

SampledPixels* SampledPixels::Workable()
{
    SampledPixels* set = InPlace();
    return set && FillsHaveHardEdges() ? set : nullptr;
}

bool SampledPixels::Covered(PathMaker make, float x, float y, float w, float h, float d,
                            std::vector<UINT32*>& covered) const
{
    bool known = false;
    const float values[5] = {x, y, w, h, d};
    Masks().With(make, values, [&](const PlacedShape& placed) {
        if (!placed.mask) return;
        known = true;
        const ShapeMask& mask = *placed.mask;
        const int originX = placed.left - 2, originY = placed.top - 2;
        ForEach(placed.left, placed.top, placed.right, placed.bottom,
                [&](UINT32& pixel, int px, int py) {
                    const int mx = px - originX, my = py - originY;
                    if (mx < mask.width && my < mask.height &&
                        mask.inside[static_cast<size_t>(my) * mask.width + mx])
                        covered.push_back(&pixel);
                });
    });
    return known;
}

bool SampledGradientRect(const Gdiplus::RectF& r, Gdiplus::ARGB centre, Gdiplus::ARGB surround)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set) return false;
    const Gdiplus::PointF corner[4] = {
        Gdiplus::PointF(r.X, r.Y), Gdiplus::PointF(r.X + r.Width, r.Y),
        Gdiplus::PointF(r.X + r.Width, r.Y + r.Height), Gdiplus::PointF(r.X, r.Y + r.Height)};
    // The gradient's centre: the mean of the path's points.
    const Gdiplus::PointF middle((corner[0].X + corner[1].X + corner[2].X + corner[3].X) / 4,
                                 (corner[0].Y + corner[1].Y + corner[2].Y + corner[3].Y) / 4);
    // The filled pixels: the rectangle's rounded corners, inside the picture.
    const int x0 = std::max(0, paint::RoundLikeGdiplus(corner[0].X)),
              y0 = std::max(0, paint::RoundLikeGdiplus(corner[0].Y));
    const int x1 = std::min(set->Width(), paint::RoundLikeGdiplus(corner[2].X)),
              y1 = std::min(set->Height(), paint::RoundLikeGdiplus(corner[2].Y));
    if (x0 >= x1 || y0 >= y1) return true;
    set->ForEach(x0, y0, x1 - 1, y1 - 1, [&](UINT32& pixel, int x, int y) {
        BlendOver(pixel, RectGradientAt(corner, middle, centre, surround, x, y, x0, y0, x1, y1));
    });
    return true;
}

bool SampledFrame(const Gdiplus::RectF& r, Gdiplus::ARGB color)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set) return false;
    // The pen's path is the band between the rectangle grown and shrunk by a
    // pixel, each rounded; a rectangle too thin for a hole is filled whole.
    const int outerLeft = paint::RoundLikeGdiplus(r.X - 1),
              outerTop = paint::RoundLikeGdiplus(r.Y - 1),
              outerRight = paint::RoundLikeGdiplus(r.X + r.Width + 1),
              outerBottom = paint::RoundLikeGdiplus(r.Y + r.Height + 1);
    const int innerLeft = paint::RoundLikeGdiplus(r.X + 1),
              innerTop = paint::RoundLikeGdiplus(r.Y + 1),
              innerRight = paint::RoundLikeGdiplus(r.X + r.Width - 1),
              innerBottom = paint::RoundLikeGdiplus(r.Y + r.Height - 1);
    set->ForEach(outerLeft, outerTop, outerRight - 1, outerBottom - 1,
                 [&](UINT32& pixel, int x, int y) {
                     if (x >= innerLeft && x < innerRight && y >= innerTop && y < innerBottom)
                         return;
                     BlendOver(pixel, color);
                 });
    return true;
}

bool SampledRect(const Gdiplus::RectF& r, Gdiplus::ARGB color)
{
    SampledPixels* set = SampledPixels::Workable();
    if (!set || !(r.Width > 0) || !(r.Height > 0)) return false;
    set->ForEach(paint::RoundLikeGdiplus(r.X), paint::RoundLikeGdiplus(r.Y),
                 paint::RoundLikeGdiplus(r.X + r.Width) - 1,
                 paint::RoundLikeGdiplus(r.Y + r.Height) - 1,
                 [color](UINT32& pixel, int, int) { BlendOver(pixel, color); });
    return true;
}

}  // namespace nimbrel
}  // namespace WEXA
