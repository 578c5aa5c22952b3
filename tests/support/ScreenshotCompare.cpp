// Capturing the screen and comparing it with a reference picture within the
// picture's and each region's budget.
#include "ScreenshotCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "MControl.h"
#include "PaintManager.h"
#include "WexaGdiplus.h"

namespace testutil {

namespace {

bool Differs(uint32_t a, uint32_t b, int tolerance)
{
    // Only the low three bytes count, so the fourth never matters. A difference equal to the
    // tolerance still passes: with tolerance 8, 100 against 108 is the same and 100 against 109
    // differs.
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return true;
    }
    return false;
}

// Per channel, the smallest and largest value of each pixel's neighbourhood
// (the pixels at most `reach` away, the picture's edge clamped).
struct ChannelRange
{
    // One entry per pixel, packed like the picture's own. The channels are kept apart, so a bound
    // may be a colour no pixel has: 0x0000FF beside 0xFF0000 gives low 0x000000 and high 0xFF00FF.
    std::vector<uint32_t> low, high;
};

ChannelRange NeighbourhoodRange(const PixelBuffer& picture, int reach)
{
    // Channel by channel as bytes (blue, green, red, and the fourth, cleared
    // at the end), in runs the compiler turns into vector minima and maxima:
    // rows first, then columns, the square neighbourhood in two passes.
    const int w = picture.width, h = picture.height;
    const size_t n = picture.pixels.size();
    const size_t row = static_cast<size_t>(w) * 4;
    // Starting from copies counts the pixel itself. The loops read from the untouched picture, not
    // from these, so one step's result does not widen the next.
    std::vector<uint32_t> rowLow(picture.pixels), rowHigh(picture.pixels);
    for (int y = 0; y < h && w > 0; ++y) {
        const uint8_t* in = reinterpret_cast<const uint8_t*>(picture.pixels.data()) + y * row;
        uint8_t* lo = reinterpret_cast<uint8_t*>(rowLow.data()) + y * row;
        uint8_t* hi = reinterpret_cast<uint8_t*>(rowHigh.data()) + y * row;
        for (int dx = 1; dx <= reach; ++dx) {
            // The cap keeps the step inside the row when the reach is wider than the picture; at a
            // width of 1 the step is 0 and the pixel meets only itself.
            const size_t step = static_cast<size_t>(std::min(dx, w - 1)) * 4;
            // Right neighbours (the last pixel for those past the edge)...
            for (size_t i = 0; i + step < row; ++i) {
                lo[i] = std::min(lo[i], in[i + step]);
                hi[i] = std::max(hi[i], in[i + step]);
            }
            for (size_t i = row - step; i < row; ++i) {
                // Adding i % 4 to the start of the last pixel stays in the same channel, so blue
                // is compared with blue.
                lo[i] = std::min(lo[i], in[row - 4 + i % 4]);
                hi[i] = std::max(hi[i], in[row - 4 + i % 4]);
            }
            // ...and left ones (the first pixel for those past the edge).
            for (size_t i = step; i < row; ++i) {
                lo[i] = std::min(lo[i], in[i - step]);
                hi[i] = std::max(hi[i], in[i - step]);
            }
            for (size_t i = 0; i < step; ++i) {
                lo[i] = std::min(lo[i], in[i % 4]);
                hi[i] = std::max(hi[i], in[i % 4]);
            }
        }
    }
    ChannelRange range;
    // The column pass writes to copies and reads the finished row pass. Working in place would let
    // values already spread from one row travel on to the next, past the reach.
    range.low = rowLow;
    range.high = rowHigh;
    for (int y = 0; y < h; ++y) {
        uint8_t* lo = reinterpret_cast<uint8_t*>(range.low.data()) + y * row;
        uint8_t* hi = reinterpret_cast<uint8_t*>(range.high.data()) + y * row;
        for (int dy = -reach; dy <= reach; ++dy) {
            // Rows past the top or bottom fall back on the edge row. The pixel's own row is
            // already in the copy and is passed over.
            const int ny = std::min(std::max(y + dy, 0), h - 1);
            if (ny == y) continue;
            const uint8_t* lowRow = reinterpret_cast<const uint8_t*>(rowLow.data()) + ny * row;
            const uint8_t* highRow = reinterpret_cast<const uint8_t*>(rowHigh.data()) + ny * row;
            for (size_t i = 0; i < row; ++i) {
                lo[i] = std::min(lo[i], lowRow[i]);
                hi[i] = std::max(hi[i], highRow[i]);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        range.low[i] &= 0xFFFFFF;
        range.high[i] &= 0xFFFFFF;
    }
    return range;
}

// Whether every channel of `v` lies within [low - tolerance, high + tolerance].
bool OutsideRange(uint32_t v, uint32_t low, uint32_t high, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = static_cast<int>((v >> shift) & 0xFF);
        // One channel past its widened bounds settles the result as true: with low 40, high 60 and
        // tolerance 5, values from 35 to 65 pass and 66 does not.
        if (c < static_cast<int>((low >> shift) & 0xFF) - tolerance ||
            c > static_cast<int>((high >> shift) & 0xFF) + tolerance)
            return true;
    }
    return false;
}

struct Cluster
{
    // A count of 0 at the corner is also the answer for an empty picture or one without
    // differences.
    int left = 0, top = 0, count = 0;
};

// The size x size square (within the picture; the whole picture when it is
// smaller) that holds the most differing pixels, by a summed-area table.
Cluster DensestSquare(const std::vector<unsigned char>& diff, int width, int height, int size)
{
    Cluster worst;
    if (width <= 0 || height <= 0) return worst;
    const int w = std::min(size, width), h = std::min(size, height);
    // The extra row and column of zeros let squares touching the left or top edge use the same
    // formula as the others. Entry (x, y) holds the number of differing pixels above and to the
    // left of that point.
    std::vector<int> sum(static_cast<size_t>(width + 1) * (height + 1), 0);
    auto at = [&](int x, int y) -> int& { return sum[static_cast<size_t>(y) * (width + 1) + x]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            at(x + 1, y + 1) =
                diff[static_cast<size_t>(y) * width + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    for (int y = 0; y + h <= height; ++y)
        for (int x = 0; x + w <= width; ++x) {
            // The total up to the far corner, less the strips to the left and above, plus the
            // corner that was taken off twice. With differences at (0,0) and (1,1), the 2x2 square
            // at (0,0) gives 2 - 0 - 0 + 0 = 2.
            const int count = at(x + w, y + h) - at(x, y + h) - at(x + w, y) + at(x, y);
            // The strict comparison keeps the first square, row by row, when several hold the same
            // count.
            if (count > worst.count) worst = {x, y, count};
        }
    return worst;
}

POINT ClientOrigin(HWND window, const RECT& area)
{
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    // Gives the client corner in picture coordinates: a client area starting at screen (110,60) in
    // a capture starting at (100,50) lies at (10,10).
    return POINT{origin.x - area.left, origin.y - area.top};
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t ch : text) out += ch < 128 ? static_cast<char>(ch) : '?';
    return out;
}

}  // namespace

void ScreenshotCompare::AddRegion(const std::string& name, const RECT& rect, int budget)
{
    // The rectangle is in picture coordinates and may reach past the picture, as Compare clips it.
    // A negative budget asks Compare to work one out from the clipped size.
    regions_.push_back({name, rect, budget});
}

void ScreenshotCompare::AddControlTree(WEXA::MControl* control, POINT offset)
{
    // A hidden control drops its whole subtree, so its children get no region even if they count
    // as visible themselves.
    if (!control || !control->IsVisible()) return;
    CRect r = control->GetRect();
    std::ostringstream name;
    name << Narrow(control->GetClassNameW()) << " " << control->GetControlID();
    AddRegion(name.str(),
              RECT{r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y});
    // Children get the same offset as their parent, so their rectangles are taken as relative to
    // the window, not to the parent. A pixel of a child therefore counts in the parent's region as
    // well.
    for (WEXA::MControl* child : control->m_areas) AddControlTree(child, offset);
    for (WEXA::MControl* child : control->m_controls) AddControlTree(child, offset);
}

void ScreenshotCompare::AddControls(WEXA::PaintManager* engine, HWND window, const RECT& area)
{
    POINT offset = ClientOrigin(window, area);
    for (WEXA::MControl* control : engine->GetAreaControls()) AddControlTree(control, offset);
    for (WEXA::MControl* control : engine->GetControls()) AddControlTree(control, offset);
}

void ScreenshotCompare::AddWindow(const std::string& name, HWND window, const RECT& area, int inset)
{
    RECT client;
    GetClientRect(window, &client);
    POINT offset = ClientOrigin(window, area);
    // The inset comes off all four sides; one that leaves no width or height makes a region that
    // Compare passes over.
    AddRegion(name, RECT{offset.x + inset, offset.y + inset, offset.x + client.right - inset,
                         offset.y + client.bottom - inset});
}

::testing::AssertionResult ScreenshotCompare::Compare(const PixelBuffer& expected,
                                                      const PixelBuffer& actual) const
{
    // The checks below use one index for both pictures, which only works when the sizes agree.
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure()
               << "picture is " << actual.width << "x" << actual.height << ", reference "
               << expected.width << "x" << expected.height;
    }
    std::vector<unsigned char> diff(actual.pixels.size());
    int differing = 0;
    if (shiftReach <= 0) {
        for (size_t i = 0; i < diff.size(); ++i) {
            diff[i] = Differs(actual.pixels[i], expected.pixels[i], channelTolerance);
            differing += diff[i];
        }
    } else {
        // Each picture's pixel must lie within what the other shows around the
        // same place: a glyph drawn a fraction of a pixel (or one pixel) aside
        // blends into its neighbours' values and passes; a text that is gone or
        // new, a colour that changed, or an edge moved further than the reach
        // leaves pixels that no neighbour explains, in both directions.
        const ChannelRange aroundExpected = NeighbourhoodRange(expected, shiftReach);
        const ChannelRange aroundActual = NeighbourhoodRange(actual, shiftReach);
        for (size_t i = 0; i < diff.size(); ++i) {
            // Both directions are needed. Where black text has vanished from a white ground, the
            // white pixel now shown is explained by white near it in the reference, but the black
            // reference pixel finds no black in the new picture.
            diff[i] = OutsideRange(actual.pixels[i], aroundExpected.low[i], aroundExpected.high[i],
                                   channelTolerance) ||
                      OutsideRange(expected.pixels[i], aroundActual.low[i], aroundActual.high[i],
                                   channelTolerance);
            differing += diff[i];
        }
    }
    // The product is formed in 64 bits and rounded down: 800x600 at 2 per thousand allows 960
    // pixels.
    const int allowed = static_cast<int>(static_cast<long long>(actual.width) * actual.height *
                                         globalPermille / 1000);
    std::ostringstream failures;
    if (differing > allowed)
        failures << "\n  whole picture: " << differing << " pixels differ, " << allowed
                 << " allowed";
    // Catches a small change packed into one place that the allowance for the whole picture would
    // let through. A negative budget turns this check off.
    if (clusterBudget >= 0) {
        const Cluster worst = DensestSquare(diff, actual.width, actual.height, clusterSize);
        if (worst.count > clusterBudget)
            failures << "\n  the " << clusterSize << "x" << clusterSize << " square at ("
                     << worst.left << "," << worst.top << "): " << worst.count << " pixels differ, "
                     << clusterBudget << " allowed";
    }
    for (const CompareRegion& region : regions_) {
        const int left = std::max<int>(region.rect.left, 0);
        const int top = std::max<int>(region.rect.top, 0);
        const int right = std::min<int>(region.rect.right, actual.width);
        const int bottom = std::min<int>(region.rect.bottom, actual.height);
        // A region wholly outside the picture, or empty, is passed over and cannot fail.
        if (right <= left || bottom <= top) continue;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += diff[static_cast<size_t>(y) * actual.width + x];
        int budget = region.budget;
        // The share is taken from the clipped area, with a floor for small regions: 100x20 at 5
        // percent gives 100 pixels, unless regionMinimum is larger.
        if (budget < 0)
            budget = std::max(regionMinimum, (right - left) * (bottom - top) * regionPercent / 100);
        if (count > budget)
            failures << "\n  " << region.name << " (" << left << "," << top << ")-(" << right << ","
                     << bottom << "): " << count << " pixels differ, " << budget << " allowed";
    }
    // Failures are gathered rather than returned at the first one, so one run names every part
    // that went over its budget.
    if (failures.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the picture differs from the reference:" << failures.str();
}

::testing::AssertionResult ScreenshotCompare::MatchesReference(
    const PixelBuffer& actual, const std::wstring& referencePath) const
{
    const char* update = std::getenv("KESTROVA_UPDATE_REFERENCE");
    // In update mode the picture becomes the reference and the result is a success without any
    // comparison. Only the first character of the variable is looked at.
    if (update && *update == '1') {
        if (!SavePng(actual, referencePath))
            return ::testing::AssertionFailure() << "could not write " << Narrow(referencePath);
        std::printf("reference picture written: %s\n", Narrow(referencePath).c_str());
        return ::testing::AssertionSuccess();
    }
    PixelBuffer expected;
    if (!LoadPng(referencePath, expected))
        return ::testing::AssertionFailure() << "no reference picture " << Narrow(referencePath)
                                             << "; run with KESTROVA_UPDATE_REFERENCE=1";
    ::testing::AssertionResult result = Compare(expected, actual);
    if (!result) {
        std::wstring name = referencePath.substr(referencePath.find_last_of(L"\\/") + 1);
        // The folder and extension are dropped, so "shots\main.png" is saved as "main_actual.png"
        // in the current directory and the reference stays as it was.
        name = name.substr(0, name.rfind(L'.')) + L"_actual.png";
        SavePng(actual, name);
        result << "\n  (what the screen showed: " << Narrow(name) << " in the build folder)";
    }
    return result;
}

PixelBuffer CaptureScreen(const RECT& area)
{
    MemoryCanvas canvas(area.right - area.left, area.bottom - area.top);
    HDC screen = GetDC(nullptr);
    // Copies what the screen shows at this moment, so a window lying over the area ends up in the
    // picture too.
    BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), screen, area.left, area.top,
           SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.Read();
}

bool SavePng(const PixelBuffer& picture, const std::wstring& path)
{
    Gdiplus::Bitmap bitmap(picture.width, picture.height, PixelFormat32bppARGB);
    // Alpha is set to opaque here and cleared again by LoadPng, so 0x102030 is stored as
    // 0xFF102030 and comes back as 0x102030. GDI+ must be started before either function is
    // called.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            bitmap.SetPixel(x, y, Gdiplus::Color(0xFF000000 | picture.At(x, y)));
    const CLSID png = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool LoadPng(const std::wstring& path, PixelBuffer& out)
{
    Gdiplus::Bitmap bitmap(path.c_str());
    // Returning here leaves out as the caller passed it, since it is filled only after the picture
    // has loaded.
    if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetWidth() == 0) return false;
    out.width = static_cast<int>(bitmap.GetWidth());
    out.height = static_cast<int>(bitmap.GetHeight());
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, y, &c);
            out.pixels[static_cast<size_t>(y) * out.width + x] = c.GetValue() & 0x00FFFFFF;
        }
    return true;
}

std::wstring TestSourceFile(const char* sourceDir, const char* name)
{
    // Wine maps drive Z: to the root of the host's file system by default, so "/src/tests" and
    // "a.png" become "Z:\src\tests\a.png".
    std::string path = std::string("Z:") + sourceDir + "/" + name;
    for (char& ch : path)
        if (ch == '/') ch = '\\';
    // Widens byte by byte, which is right for plain ASCII paths only.
    return std::wstring(path.begin(), path.end());
}

RECT ClientAreaOnScreen(HWND window)
{
    RECT area = {};
    GetClientRect(window, &area);
    // Passing 2 converts both corners of the rectangle, and the null target window stands for the
    // screen.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

::testing::AssertionResult WindowMatchesReference(HWND window, WEXA::PaintManager* engine,
                                                  const std::wstring& referencePath)
{
    const RECT area = ClientAreaOnScreen(window);
    const PixelBuffer actual = CaptureScreen(area);
    ScreenshotCompare compare;
    // Uses the same area as the capture, so the offset is (0,0) and control rectangles apply to
    // the picture unchanged.
    compare.AddControls(engine, window, area);
    return compare.MatchesReference(actual, referencePath);
}

}  // namespace testutil
