// NimbrelEffect: key colours of modes 3 (screen colour sync), 4 (window
// capture) and 6 (game keys).
#include <mbstring.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "NimbrelEffect.h"
#include "GdiOwners.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {

namespace {

// h is in degrees from 0 up to 360, while s and v run from 0 to 1. FromHsv relies on h being in
// that range.
struct Hsv
{
    double h, s, v;
};

Hsv ToHsv(COLORREF c)
{
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const double d = mx - mn;
    // Black has no saturation to divide out, and greys (d == 0) keep hue 0.
    Hsv out{0, mx > 0 ? d / mx : 0, mx};
    if (d > 0) {
        // The largest channel picks the third of the circle, and the other two give the offset
        // within it. With red largest and blue above green the hue comes out negative, and the
        // step below wraps it: RGB(255, 0, 128) gives about -30, then 330.
        if (mx == r)
            out.h = 60.0 * std::fmod((g - b) / d, 6.0);
        else if (mx == g)
            out.h = 60.0 * ((b - r) / d + 2.0);
        else
            out.h = 60.0 * ((r - g) / d + 4.0);
    }
    if (out.h < 0) out.h += 360.0;
    return out;
}

// Inverse of ToHsv. The hue is not wrapped here, so a caller that shifts it must bring it back to
// 0 to 360 first. A negative one would fall into the first sector.
COLORREF FromHsv(const Hsv& in)
{
    const double chroma = in.v * in.s;
    const double x = chroma * (1.0 - std::fabs(std::fmod(in.h / 60.0, 2.0) - 1.0));
    const double m = in.v - chroma;
    double r, g, b;
    if (in.h < 60)
        r = chroma, g = x, b = 0;
    else if (in.h < 120)
        r = x, g = chroma, b = 0;
    else if (in.h < 180)
        r = 0, g = chroma, b = x;
    else if (in.h < 240)
        r = 0, g = x, b = chroma;
    else if (in.h < 300)
        r = x, g = 0, b = chroma;
    else
        r = chroma, g = 0, b = x;
    return RGB(nimbrel::Clamp255((r + m) * 255.0), nimbrel::Clamp255((g + m) * 255.0),
               nimbrel::Clamp255((b + m) * 255.0));
}

COLORREF ArgbToColorref(Gdiplus::ARGB argb)
{
    // ARGB keeps red in the high colour byte and COLORREF keeps it in the low one, so a plain cast
    // would swap red and blue: 0xFF112233 has to become 0x00332211.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

struct GameKey
{
    const char* name;
    COLORREF color;
};

// The colours are COLORREF values, written blue, green, red. The entry for W, 0xFF6400, is
// therefore red 0, green 100, blue 255.
const GameKey kGameKeys[] = {
    {"W", 0xFF6400},      {"A", 0xFF9600},      {"S", 0xC86400},    {"D", 0xFF9600},
    {"1", 0x3232FF},      {"2", 0x3264FF},      {"3", 0x0096FF},    {"4", 0x00C8FF},
    {"5", 0x00FFFF},      {"R", 0x64FF00},      {"F", 0x32FF32},    {"G", 0x00FF64},
    {"B", 0x64C800},      {"SHIFT", 0xFF0096},  {"CTRL", 0xFF32C8}, {"SPACE", 0xC800FF},
    {"TAB", 0xC80064},    {"T", 0xFFFF00},      {"Y", 0xFFC832},    {"U", 0xC89600},
    {"MOUSE1", 0xFFFFFF}, {"MOUSE2", 0xC8C8C8},
};

void PrimaryRect(RECT* rect)
{
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    // The position in the vector is the monitor's index for ScreenCaptureRect, so it follows the
    // order in which Windows enumerates the displays. Returning TRUE keeps the enumeration going.
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
    return TRUE;
}

// The format may use up to five %d. Arguments it does not name are ignored.
void DebugText(const wchar_t* format, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0)
{
    wchar_t text[256];
    _snwprintf(text, 255, format, a, b, c, d, e);
    // _snwprintf writes no terminator when the text fills the given length, so the last slot is
    // closed by hand.
    text[255] = 0;
    OutputDebugStringW(text);
}

// The screen's grab: 32-bit pixels, rows bottom-up.
const int kGrabWidth = 320, kGrabHeight = 180;

// A view of pixels owned elsewhere. It must not outlive the bitmap they belong to.
struct Grab
{
    const UINT32* pixels;
    int width, height;

    // Takes y from the top although the rows lie bottom-up: in a 180-row grab, y = 0 reads stored
    // row 179. Coordinates are not checked.
    UINT32 At(int x, int y) const
    {
        return pixels[static_cast<size_t>(height - 1 - y) * width + x];
    }
    // The mean of every 4th pixel of every 4th row, as CalculateAverageColor
    // takes it from a picture.
    COLORREF SampledAverage() const
    {
        // A 320 by 180 grab gives 80 by 45, that is 3600, samples. The sums are whole numbers and
        // the division drops the fraction.
        unsigned long long r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4, ++n) {
                const UINT32 p = At(x, y);
                r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
            }
        return n ? RGB(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n))
                 : 0;
    }
};

}  // namespace

// Each adjustment has its own switch, and they run on one HSV value in the order hue, saturation,
// brightness. A grey has saturation 0, so only brightness can change it.
COLORREF NimbrelEffect::ApplyImageAdjustments(COLORREF color) const
{
    Hsv hsv = ToHsv(color);
    if (m_screen.hueShiftOn) {
        // Wraps in both directions: 350 shifted by 20 gives 10, and 10 shifted by -20 gives -10,
        // then 350.
        hsv.h = std::fmod(hsv.h + m_screen.hueShift, 360.0);
        if (hsv.h < 0) hsv.h += 360.0;
    }
    if (m_screen.saturationOn) hsv.s = std::min(1.0, hsv.s * m_screen.saturationFactor);
    if (m_screen.brightnessOn) hsv.v = std::min(1.0, hsv.v * m_screen.brightnessFactor);
    return FromHsv(hsv);
}

COLORREF NimbrelEffect::CalculateAverageColor(Gdiplus::Bitmap* bitmap)
{
    if (!bitmap) return 0;
    const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
    // Past this test pixel (0, 0) is always visited, so n is at least 1 when it divides below.
    if (w <= 0 || h <= 0) return 0;
    unsigned long long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            Gdiplus::Color c;
            if (bitmap->GetPixel(x, y, &c) == Gdiplus::Ok) {
                r += c.GetR();
                g += c.GetG();
                b += c.GetB();
            }
            ++n;
        }
    }
    return RGB(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

// Every branch fills the rectangle and returns true. A source that cannot be found falls back to
// the primary display, and an unknown capture type gives an empty rectangle.
bool NimbrelEffect::ScreenCaptureRect(RECT* rect)
{
    switch (m_screen.captureType) {
        case SCREEN_CAPTURE_MONITOR: {
            const int monitor = m_screen.monitor;
            if (monitor <= 0) {
                // The display mode gives real pixels, whereas the system metrics used as the
                // fallback are scaled by Windows for a process that is not DPI aware.
                DEVMODEW mode = {};
                mode.dmSize = sizeof(mode);
                if (EnumDisplaySettingsExW(nullptr, ENUM_CURRENT_SETTINGS, &mode, 0))
                    *rect = RECT{0, 0, static_cast<LONG>(mode.dmPelsWidth),
                                 static_cast<LONG>(mode.dmPelsHeight)};
                else
                    PrimaryRect(rect);
                return true;
            }
            std::vector<RECT> monitors;
            EnumDisplayMonitors(nullptr, nullptr, CollectMonitor,
                                reinterpret_cast<LPARAM>(&monitors));
            // The index counts from 0, so with two displays only 1 gets here and succeeds. 2 falls
            // back to the primary one.
            if (monitor < static_cast<int>(monitors.size())) {
                *rect = monitors[monitor];
                DebugText(L"[屏幕联动] 使用显示器 %d: (%d,%d) - (%d,%d)\n", monitor, rect->left,
                          rect->top, rect->right, rect->bottom);
            } else {
                DebugText(L"[屏幕联动] 警告：显示器索引 %d 无效，使用主显示器\n", monitor);
                PrimaryRect(rect);
            }
            return true;
        }
        case SCREEN_CAPTURE_COORDINATES: {
            const RECT c = m_screen.coordinates;
            // An empty or inverted rectangle is refused, since it has no area to capture.
            if (c.left < c.right && c.top < c.bottom) {
                *rect = c;
            } else {
                DebugText(L"[屏幕联动] 警告：坐标区域无效，使用主显示器\n");
                PrimaryRect(rect);
            }
            return true;
        }
        case SCREEN_CAPTURE_FOREGROUND:
        case SCREEN_CAPTURE_PROCESS: {
            const bool process = m_screen.captureType == SCREEN_CAPTURE_PROCESS;
            if (process) DebugText(L"[屏幕联动] 提示：特定进程捕获暂未完全实现，使用前台窗口\n");
            HWND window = GetForegroundWindow();
            if (!window || !GetWindowRect(window, rect)) {
                DebugText(process ? L"[屏幕联动] 警告：无法获取特定进程窗口，使用主显示器\n"
                                  : L"[屏幕联动] 警告：无法获取前台窗口，使用主显示器\n");
                PrimaryRect(rect);
            }
            return true;
        }
        default: *rect = RECT{0, 0, 0, 0}; return true;
    }
}

// Shrinks the chosen part of the screen into a small grab, turns that into one colour per key cell
// in m_colorMap, then hands the map to the keys. A failure on the way returns before the map is
// written, so the keys keep their last colours.
void NimbrelEffect::UpdateScreenEffect()
{
    CAutoLock step(m_stepLock);
    if (m_mode != 3) return;  // the mode changed since the tick read it
    const DWORD now = Now();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks.
    if (now - m_lastCapture < m_captureInterval) return;
    // Stamped before the capture, so a failed attempt also waits a full interval before the next
    // one.
    m_lastCapture = now;
    RECT source = {};
    ScreenCaptureRect(&source);

    HWND desktop = GetDesktopWindow();
    if (!desktop) {
        DebugText(L"[屏幕联动] 错误：GetDesktopWindow() 失败\n");
        return;
    }
    {
        gdi::WindowDC screenDc(desktop);
        if (!screenDc) {
            DebugText(L"[屏幕联动] 错误：GetDC() 失败\n");
            return;
        }
        gdi::MemoryDC memDc(screenDc);
        // The grab bitmap is made once and kept for later captures. A non-null m_grabBits marks it
        // as ready, so a failed creation resets the pointer and the next capture tries again.
        if (memDc && !m_grabBits) {
            m_grabBitmap.reset(CreateARGB32Bitmap(screenDc, kGrabWidth, kGrabHeight, &m_grabBits));
            if (!m_grabBitmap) m_grabBits = nullptr;
        }
        unsigned char* bits = m_grabBits;
        if (!memDc || !bits) {
            DebugText(L"[屏幕联动] 错误：CreateARGB32Bitmap() 失败\n");
            return;
        }
        // Clear, as a new grab would be: what a capture rectangle partly off
        // the screen leaves unwritten is black, not the last capture's.
        memset(bits, 0, static_cast<size_t>(kGrabWidth) * kGrabHeight * 4);
        {
            gdi::Selection select(memDc, m_grabBitmap);
            // HALFTONE blends source pixels when shrinking instead of dropping them. Windows asks
            // for the brush origin to be set again after choosing this mode.
            SetStretchBltMode(memDc, HALFTONE);
            SetBrushOrgEx(memDc, 0, 0, nullptr);
            StretchBlt(memDc, 0, 0, kGrabWidth, kGrabHeight, screenDc, source.left, source.top,
                       source.right - source.left, source.bottom - source.top, SRCCOPY);
        }
        // GDI may queue its calls. Without the flush the code below could read the pixels before
        // the blit has reached them.
        GdiFlush();
        // The grab's pixels are read where they lie: a GDI+ copy of the grab
        // on every capture costs more than the arithmetic.
        const Grab grab{reinterpret_cast<const UINT32*>(bits), kGrabWidth, kGrabHeight};

        // At least one cell each way: GDI+ cannot make a bitmap of zero size, and columns - 1 is
        // used as an index further down.
        const int columns = std::max(1, static_cast<int>(m_gridColumns));
        const int rows = std::max(1, static_cast<int>(m_gridRows));
        if (m_screen.effectType == SCREEN_EFFECT_AVERAGE) {
            const COLORREF c = ApplyImageAdjustments(grab.SampledAverage());
            for (int x = 0; x < columns; ++x)
                for (int y = 0; y < rows; ++y) {
                    // The map is stored by column, 8 slots each: column 2, row 3 is slot 19. The
                    // bound drops cells beyond the 256 slots.
                    const long long index = static_cast<long long>(x) * 8 + y;
                    if (index < 256) m_colorMap[index].store(c, std::memory_order_relaxed);
                }
        } else {
            // The grab's pixels as they lie (rows bottom-up, a negative
            // stride), not a copy of them.
            Gdiplus::Bitmap picture(kGrabWidth, kGrabHeight, -kGrabWidth * 4, PixelFormat32bppRGB,
                                    bits + static_cast<size_t>(kGrabHeight - 1) * kGrabWidth * 4);
            // One pixel per key cell, so the scaling itself does the averaging for each key.
            Gdiplus::Bitmap grid(columns, rows, PixelFormat32bppARGB);
            {
                // The Graphics ends with this block, so the drawing is finished before GetPixel
                // reads the grid.
                Gdiplus::Graphics g(&grid);
                g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
                g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
                g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
                g.DrawImage(&picture, Gdiplus::Rect(0, 0, columns, rows), 0, 0, kGrabWidth,
                            kGrabHeight, Gdiplus::UnitPixel);
            }
            // Upside down, key row y takes grid row rows - 1 - y. (Drawing into a
            // rectangle of negative height instead lands one row low with some
            // GDI+ builds: the top key row stays black.)
            const bool flip = m_screen.flipVertical;
            // Holds the last colour read, so a cell whose read fails repeats the one before it. It
            // starts as black.
            Gdiplus::Color last(255, 0, 0, 0);
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < rows; ++y) {
                    Gdiplus::Color c;
                    if (grid.GetPixel(x, flip ? rows - 1 - y : y, &c) == Gdiplus::Ok) last = c;
                    const COLORREF p = ApplyImageAdjustments(ArgbToColorref(last.GetValue()));
                    const int R = GetRValue(p), G = GetGValue(p), B = GetBValue(p);
                    const int mx = std::max(R, std::max(G, B)), mn = std::min(R, std::min(G, B));
                    const double saturation = mx > 0 ? double(mx - mn) / mx : 0.0;
                    double r2, g2, b2;
                    // Clear colours are boosted by 1.5 for bright ones up to 2 for dark ones, with
                    // green held back a little and blue raised. RGB(100, 50, 50) has k of about
                    // 1.87 and becomes roughly 187, 86, 98.
                    if (saturation > 0.2) {
                        const double k =
                            (1.0 - (0.299 * R + 0.587 * G + 0.114 * B) / 255.0) * 0.5 + 1.5;
                        r2 = R * k, g2 = G * k * 0.92, b2 = B * k * 1.05;
                    } else {
                        // Near-greys get the same factor on all three channels, so they pick up no
                        // tint.
                        r2 = R * 1.3, g2 = G * 1.3, b2 = B * 1.3;
                    }
                    const long long index = static_cast<long long>(x) * 8 + y;
                    if (index < 256)
                        m_colorMap[index].store(RGB(nimbrel::Clamp255(r2), nimbrel::Clamp255(g2),
                                                    nimbrel::Clamp255(b2)),
                                                std::memory_order_relaxed);
                }
            }
        }
        // Keys right of the grid (a layout wider than its columns: F12, the
        // navigation block) take the screen's right edge, as the keys beside
        // them do, not a cell no capture writes (black, or what another mode
        // left there).
        for (int x = columns; x < 32; ++x)
            for (int y = 0; y < rows && y < 8; ++y)
                m_colorMap[x * 8 + y].store(
                    m_colorMap[(columns - 1) * 8 + y].load(std::memory_order_relaxed),
                    std::memory_order_relaxed);
    }
    // Both effect types meet here, after the block above has let go of the screen's device
    // contexts.
    SetKeysFromColorMap();
}

// The same path as the screen effect, but for one window, with no interval test and no colour
// adjustment. If the window or the bitmap is not available it returns before touching the map.
void NimbrelEffect::UpdateWindowEffect()
{
    CAutoLock step(m_stepLock);
    if (m_mode != 4) return;  // the mode changed since the tick read it
    HWND window = m_captureWindow;
    // The window belongs to the user's desktop and can be closed between two ticks, so the stored
    // handle is tested on each call.
    if (!window || !IsWindow(window)) return;
    {
        gdi::WindowDC windowDc(window);
        if (!windowDc) return;
        RECT client = {};
        // A client rectangle starts at (0, 0), so right and bottom serve as width and height in
        // the blit.
        GetClientRect(window, &client);
        gdi::MemoryDC memDc(windowDc);
        gdi::Bitmap bitmap(memDc ? CreateARGB32Bitmap(windowDc, 480, 270, nullptr) : nullptr);
        if (!bitmap) return;
        {
            // The selection gets its own block because GDI+ must not wrap a bitmap that is still
            // selected into a device context.
            gdi::Selection select(memDc, bitmap);
            StretchBlt(memDc, 0, 0, 480, 270, windowDc, 0, 0, client.right, client.bottom, SRCCOPY);
        }
        {
            Gdiplus::Bitmap grab(bitmap, nullptr);
            Gdiplus::Bitmap grid(19, 8, PixelFormat32bppARGB);
            {
                Gdiplus::Graphics g(&grid);
                g.DrawImage(&grab, Gdiplus::Rect(0, 0, 30, 8), 0, 0, 480, 270, Gdiplus::UnitPixel);
            }
            const int columns = m_gridColumns, rows = m_gridRows;
            Gdiplus::Color last(255, 0, 0, 0);
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < rows; ++y) {
                    Gdiplus::Color c;
                    // A cell that GetPixel refuses, such as one past the 19 by 8 grid, repeats the
                    // last colour read.
                    if (grid.GetPixel(x, y, &c) == Gdiplus::Ok) last = c;
                    const long long index = static_cast<long long>(x) * 8 + y;
                    if (index < 256)
                        m_colorMap[index].store(ArgbToColorref(last.GetValue()),
                                                std::memory_order_relaxed);
                }
            }
        }
    }
    SetKeysFromColorMap();
}

// Works in place and returns the pointer it was given, so the caller gets no new bitmap to free.
// An s of 0 gives grey, 1 leaves the picture as it is, and more than 1 strengthens the colours.
Gdiplus::Bitmap* NimbrelEffect::ConvertSaturation(Gdiplus::Bitmap* bitmap, float s)
{
    if (!bitmap) return bitmap;
    // The three weights add up to 1, so each output channel of a grey pixel sums back to its own
    // value: greys stay the same for any s.
    const float a = (1 - s) * 0.3086f, b = (1 - s) * 0.6094f, c = (1 - s) * 0.082f;
    Gdiplus::ColorMatrix matrix = {{
        {a + s, a, a, 0, 0},
        {b, b + s, b, 0, 0},
        {c, c, c + s, 0, 0},
        {0, 0, 0, 1, 0},
        {0, 0, 0, 0, 1},
    }};
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
    // The picture is drawn back onto itself, so the source has to be a separate copy. If the copy
    // fails, the bitmap is returned unchanged.
    gdi::Owned<Gdiplus::Bitmap> copy(bitmap->Clone(0, 0, w, h, PixelFormat32bppARGB));
    if (!copy) return bitmap;
    {
        Gdiplus::Graphics g(bitmap);
        g.DrawImage(copy.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel,
                    &attributes);
    }
    return bitmap;
}

void NimbrelEffect::UpdateGameEffect()
{
    CAutoLock step(m_stepLock);
    if (m_mode != 6) return;  // the mode changed since the tick read it
    m_gamePhase += 0.1f;
    // One pulse takes 63 calls at 0.1 a step, so its speed depends on how often this method is
    // called.
    if (m_gamePhase >= 6.28f) m_gamePhase = 0;
    // Swings between 0.30 and 1.00, so listed keys dim but do not go dark.
    const float f = std::sin(m_gamePhase) * 0.35f + 0.65f;
    // Taken after m_stepLock. Code that needs both locks must keep this order to avoid a deadlock.
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        // Zero-filled, with the last byte kept out of the conversion, so the text is terminated
        // even if the name is too long or cannot be converted.
        char narrow[64] = {};
        WideCharToMultiByte(CP_ACP, 0, item->name, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        // Keys missing from the table keep this dim grey and do not pulse.
        COLORREF color = RGB(30, 30, 30);
        for (const GameKey& key : kGameKeys) {
            // The whole name must match, ignoring case: "Shift" finds SHIFT, but "LShift" does
            // not.
            if (_mbsicmp(reinterpret_cast<const unsigned char*>(narrow),
                         reinterpret_cast<const unsigned char*>(key.name)) == 0) {
                // Single precision, as the factor is: 100 x 0.65 gives 65.
                auto scale = [f](int channel) {
                    return std::min(255,
                                    std::max(0, static_cast<int>(static_cast<float>(channel) * f)));
                };
                color = RGB(scale(GetRValue(key.color)), scale(GetGValue(key.color)),
                            scale(GetBValue(key.color)));
                break;
            }
        }
        item->color = color;
    }
}

}  // namespace WEXA
