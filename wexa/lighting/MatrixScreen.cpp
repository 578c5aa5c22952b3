// MatrixScreen: cells, drawing, painting, the timer step, audio inputs, the
// colour helpers and the mode switch.
#include "MatrixScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ColorModel.h"
#include "ControlRegistry.h"
#include "PaintManager.h"
#include "DirectPixels.h"
#include "GdiOwners.h"
#include "lighting/MatrixScreenShared.h"

namespace WEXA {

// Shows a seven by seven grid of coloured cells and animates it by preset mode. Every few timer
// calls the current mode's effect writes new cell colours, the changed cells are compared with the
// colours last drawn, and the parent is asked to repaint only those areas. Painting keeps a 32-bit
// picture and a copy of what lay beneath it, so one cell can be blended again alone. The cell lock
// guards the cells and effect state between timer and painting, while a separate lock guards the
// audio inputs. Initialize must fill the grid before colours have anywhere to go.
WEXA_REGISTER_CONTROL(MatrixScreen, new MatrixScreen(a.owner, a.id, a.rect, a.visible));

namespace {

// GetTickCount and GetLocalTime use the Windows calling convention, which differs from the default
// one on 32-bit x86, so plain functions wrap them for the table of sources.
DWORD DefaultTick()
{
    return GetTickCount();
}
void DefaultLocalTime(SYSTEMTIME* time)
{
    GetLocalTime(time);
}
int DefaultRandom()
{
    return rand();
}

const MatrixScreenSources kDefaultSources = {DefaultTick, DefaultLocalTime, DefaultRandom};
// One table for the whole process: replacing it changes the clock and the random numbers of every
// MatrixScreen.
MatrixScreenSources g_sources = kDefaultSources;

// D expands to its five arguments unchanged. It only groups the dots of one row, so each digit is
// still a flat list of 35 values.
#define D(a, b, c, d, e) a, b, c, d, e
// Digits 0-9, 7 rows of 5.
}  // namespace

// Dot (row r, column j) of a digit is at index r * 5 + j. For example, the foot of the 1 is row 6,
// indexes 30 to 34, with 31 to 33 lit.
const bool MatrixScreen::s_numberPatterns[10][35] = {
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1), D(1, 0, 0, 0, 1), D(1, 0, 0, 0, 1), D(1, 0, 0, 0, 1),
     D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
    {D(0, 0, 1, 0, 0), D(0, 1, 1, 0, 0), D(0, 0, 1, 0, 0), D(0, 0, 1, 0, 0), D(0, 0, 1, 0, 0),
     D(0, 0, 1, 0, 0), D(0, 1, 1, 1, 0)},
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1), D(0, 0, 0, 0, 1), D(0, 0, 0, 1, 0), D(0, 0, 1, 0, 0),
     D(0, 1, 0, 0, 0), D(1, 1, 1, 1, 1)},
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1), D(0, 0, 0, 0, 1), D(0, 0, 1, 1, 0), D(0, 0, 0, 0, 1),
     D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
    {D(0, 0, 0, 1, 0), D(0, 0, 1, 1, 0), D(0, 1, 0, 1, 0), D(1, 0, 0, 1, 0), D(1, 1, 1, 1, 1),
     D(0, 0, 0, 1, 0), D(0, 0, 0, 1, 0)},
    {D(1, 1, 1, 1, 1), D(1, 0, 0, 0, 0), D(1, 1, 1, 1, 0), D(0, 0, 0, 0, 1), D(0, 0, 0, 0, 1),
     D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 0), D(1, 0, 0, 0, 0), D(1, 1, 1, 1, 0), D(1, 0, 0, 0, 1),
     D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
    {D(1, 1, 1, 1, 1), D(0, 0, 0, 0, 1), D(0, 0, 0, 1, 0), D(0, 0, 1, 0, 0), D(0, 1, 0, 0, 0),
     D(0, 1, 0, 0, 0), D(0, 1, 0, 0, 0)},
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1), D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1),
     D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
    {D(0, 1, 1, 1, 0), D(1, 0, 0, 0, 1), D(1, 0, 0, 0, 1), D(0, 1, 1, 1, 1), D(0, 0, 0, 0, 1),
     D(0, 0, 0, 0, 1), D(0, 1, 1, 1, 0)},
};
#undef D

namespace matrix_detail {

// The state is created on first use and shared by all screens, so whoever changes it must hold its
// lock.
SharedState& Shared()
{
    static SharedState state;
    return state;
}

// The caller holds s.lock. The offset runs 2, 4, ... 358, 0, so a full turn of the hue takes 180
// calls.
double NextHueOffset(SharedState& s)
{
    s.hueOffset += 2;
    if (s.hueOffset >= 360) s.hueOffset = 0;
    return s.hueOffset;
}

}  // namespace matrix_detail

// Passing null brings back the defaults. A table with gaps is completed entry by entry, so Now,
// Random and LocalTime can call through it without checking for null.
void MatrixScreen::SetSources(const MatrixScreenSources* sources)
{
    g_sources = sources ? *sources : kDefaultSources;
    if (!g_sources.tickCount) g_sources.tickCount = DefaultTick;
    if (!g_sources.localTime) g_sources.localTime = DefaultLocalTime;
    if (!g_sources.random) g_sources.random = DefaultRandom;
}

DWORD MatrixScreen::Now()
{
    return g_sources.tickCount();
}

int MatrixScreen::Random()
{
    return g_sources.random();
}

void MatrixScreen::LocalTime(SYSTEMTIME* time)
{
    g_sources.localTime(time);
}

// ---- construction ----

MatrixScreen::MatrixScreen(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_rows(7),
      m_columns(7),
      m_nextId(-1),
      m_singleColor(RGB(255, 0, 0)),
      m_colorful(true),
      m_presetMode(0),
      m_elapsed(0),
      m_lastTick(Now()),
      m_tickCounter(0),
      m_tickDivider(4),
      m_lastMousePoint{0, 0},
      m_brightness(0.8f),
      m_animationSpeed(5.0f),
      m_audioAmplitude(50.0f),
      m_masterVolume(1.0f),
      m_audioGain(2.0f),
      m_bandLevels{},
      m_waveSamples{},
      m_countdownValue(0),
      m_clockHour(0),
      m_clockMinute(0),
      m_textPosition(0),
      m_heartbeatPhase(0),
      m_breathLevel(0),
      m_rippleCenterX(3.0),
      m_rippleCenterY(3.0),
      m_rippleRadius(0),
      m_spiralPhase(0),
      m_plasmaPhase(0),
      m_mandelbrotZoom(1.0f),
      m_mandelbrotCenterX(0),
      m_mandelbrotCenterY(0),
      m_waveAmplitude(1.0),
      m_wavePhase(1.0),
      m_tunnelDepth(0),
      m_tunnelTwist(0),
      m_kaleidoscopeRotation(0),
      m_kaleidoscopeSegments(6),
      m_musicRainHeights{},
      m_musicCircleRadius(0),
      m_lastDropTime(0),
      m_snakeDirection{0, 0},
      m_lastSnakeMove(0),
      m_lastBurstTime(0),
      m_lifeGrid{},
      m_lastGeneration(0),
      m_heartPhase(0),
      m_scanPosition(0),
      m_lastScanTime(0),
      m_typingText(L"ABC123"),
      m_typingIndex(0),
      m_lastTypingTime(0),
      m_lastMatrixDropTime(0),
      m_terminalText(L"CMD"),
      m_terminalIndex(0),
      m_lastTerminalTime(0),
      m_radiantPhase(0),
      m_radiantLength(0),
      m_lastRadiantTime(0)
{
    // OnControlTimer does nothing while m_bRunning is 0, so the screen is made already running.
    m_bRunTimer = 1;
    m_bRunning = 1;
}

MatrixScreen::~MatrixScreen()
{
    ClearItem();
}

void MatrixScreen::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    SetControlRect(m_rcControl);
}

// Clearing m_bUpdate makes the next DrawControl rebuild the whole look. This is needed even for a
// plain move, because the look contains what lies under the control at its old place.
void MatrixScreen::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    m_bUpdate = 0;
    RequestRepaint();
}

void MatrixScreen::RequestRepaint()
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

// ---- cells ----

void MatrixScreen::Initialize()
{
    // Cells are appended row by row, since SetPixelColor and SetCellRaw find a cell by y * 7 + x
    // in this order. Cells already present stay in front, so a rebuild has to call ClearItem
    // first.
    CAutoLock lock(m_itemLock);
    m_nextId = 0;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            MATRIXITEM_INFO* item = new MATRIXITEM_INFO();
            item->row = r;
            item->column = c;
            item->id = m_nextId++;
            m_items.push_back(item);
        }
    }
}

// The id is taken as given and may repeat. The result is the new number of cells, not the id or
// the index of the new one.
int MatrixScreen::AddItem(int row, int column, int id)
{
    MATRIXITEM_INFO* item = new MATRIXITEM_INFO();
    item->row = row;
    item->column = column;
    item->id = id;
    m_items.push_back(item);
    ++m_nextId;
    return static_cast<int>(m_items.size());
}

// The control owns its cells, so pointers handed out earlier by GetKeyItems dangle after this
// call.
void MatrixScreen::ClearItem()
{
    CAutoLock lock(m_itemLock);
    for (MATRIXITEM_INFO* item : m_items) delete item;
    m_items.clear();
}

// The vector is a copy, but the cells in it are the control's own: callers must not delete them.
std::vector<MATRIXITEM_INFO*> MatrixScreen::GetKeyItems()
{
    return m_items;
}

// Colour 0 is black. No lock is taken here; SetPresetMode calls this with the cell lock held.
void MatrixScreen::ClearCells()
{
    for (MATRIXITEM_INFO* item : m_items) item->color = 0;
}

// ---- settings ----

void MatrixScreen::SetMatrixScreenColorful(bool colorful)
{
    m_colorful = colorful;
    RequestRepaint();
}

void MatrixScreen::SetMatrixScreenColor(COLORREF color)
{
    m_singleColor = color;
    RequestRepaint();
}

// Clamped to 0 to 1. Brightness is applied when a colour is stored, so cells already coloured keep
// their old level until something writes them again.
void MatrixScreen::SetBrightness(float brightness)
{
    m_brightness = std::min(1.0f, std::max(0.0f, brightness));
}

void MatrixScreen::SetAnimationSpeed(float speed)
{
    m_animationSpeed = std::min(9.0f, std::max(0.0f, speed));
    // A higher speed gives a smaller divider, with the fraction cut off: speed 5 gives 4, speed 0
    // gives 9, and both 8.5 and 9 give 0.
    m_tickDivider = static_cast<int>(9.0f - m_animationSpeed);
}

void MatrixScreen::SetAudioAmplitude(float amplitude)
{
    m_audioAmplitude = std::min(100.0f, std::max(0.0f, amplitude));
}

void MatrixScreen::SetMasterVolume(float volume)
{
    m_masterVolume = std::min(2.0f, std::max(0.0f, volume));
}

// ---- audio inputs ----

void MatrixScreen::SetAudioData(float* levels, int count)
{
    // Without data the last levels stay as they are, unlike SetInputWave, which clears its
    // samples.
    if (!levels || count <= 0) return;
    const int given = std::min(count, 7);
    CAutoLock lock(m_audioLock);
    for (int i = 0; i < given; ++i) {
        // With the initial volume 1.0 and gain 2.0 a level of 0.3 is stored as 0.6, and anything
        // from 0.5 up is cut to 1.
        const float v = levels[i] * m_masterVolume * m_audioGain;
        m_bandLevels[i] = std::min(1.0f, std::max(0.0f, v));
    }
    // Bands the caller did not supply drop to 0 rather than keep a value from an earlier, longer
    // call.
    for (int i = given; i < 7; ++i) m_bandLevels[i] = 0;
}

void MatrixScreen::SetInputWave(float* samples, int count)
{
    CAutoLock lock(m_audioLock);
    if (!samples || count <= 0) {
        std::fill(std::begin(m_waveSamples), std::end(m_waveSamples), 0.0f);
        return;
    }
    // Samples past the first 512 are ignored, and a shorter block is padded with silence so that
    // no old samples remain behind it.
    const int n = std::min(count, 512);
    std::copy(samples, samples + n, m_waveSamples);
    std::fill(m_waveSamples + n, std::end(m_waveSamples), 0.0f);
}

// Copies both inputs under one lock, so the caller can work on a matching set while new audio
// arrives. Pass null for wave when only the bands are wanted; otherwise it must have room for the
// full sample array.
void MatrixScreen::ReadAudio(float bands[7], float* wave)
{
    CAutoLock lock(m_audioLock);
    std::copy(std::begin(m_bandLevels), std::end(m_bandLevels), bands);
    if (wave) std::copy(std::begin(m_waveSamples), std::end(m_waveSamples), wave);
}

// ---- colour helpers ----

COLORREF MatrixScreen::ApplyBrightness(COLORREF color)
{
    return DimColor(color, m_brightness);
}

// Coordinates outside 0 to 6 are ignored, so shapes may run over the edge of the grid. Cell (2, 3)
// is index 3 * 7 + 2 = 23, and the size check covers a grid not yet filled.
void MatrixScreen::SetPixelColor(int x, int y, COLORREF color)
{
    if (x < 0 || x > 6 || y < 0 || y > 6) return;
    const size_t index = static_cast<size_t>(y * 7 + x);
    if (index < m_items.size()) m_items[index]->color = ApplyBrightness(color);
}

// Works like SetPixelColor but stores the colour as given, without the brightness.
void MatrixScreen::SetCellRaw(int x, int y, COLORREF color)
{
    if (x < 0 || x > 6 || y < 0 || y > 6) return;
    const size_t index = static_cast<size_t>(y * 7 + x);
    if (index < m_items.size()) m_items[index]->color = color;
}

// The five dot columns land on grid columns 1 to 5, which leaves 0 and 6 as margins. Only lit dots
// are written, so the cells of a previous digit must be cleared beforehand.
void MatrixScreen::DisplayNumber(int digit, COLORREF color)
{
    if (digit < 0 || digit > 9) return;
    for (int r = 0; r < 7; ++r) {
        for (int j = 0; j < 5; ++j) {
            if (s_numberPatterns[digit][r * 5 + j]) SetPixelColor(j + 1, r, color);
        }
    }
}

// h is in degrees, s and v run from 0 to 255, and a hue outside 0 to 359 gives black. In integers,
// h = 90 with full s and v gives sector 1, f = 30, p = 0, q = 128 and t = 128.
COLORREF MatrixScreen::HSVtoRGB(int h, int s, int v)
{
    if (h < 0 || h >= 360) return 0;
    const int sector = h / 60;
    const int f = h % 60;
    const int p = (255 - s) * v / 255;
    const int q = (255 - s * f / 60) * v / 255;
    const int t = (255 - s * (60 - f) / 60) * v / 255;
    int r = 0, g = 0, b = 0;
    HueSectorChannels(sector, v, p, q, t, r, g, b);
    return RGB(r & 0xFF, g & 0xFF, b & 0xFF);
}

// Each call also moves the shared offset on by 2, so cells coloured one after another differ in
// hue even at equal positions. Position 0.5 with offset 358 gives 538 % 360 = 178.
COLORREF MatrixScreen::GetCyclicColor(float position)
{
    matrix_detail::SharedState& s = matrix_detail::Shared();
    double offset;
    {
        CAutoLock lock(s.lock);
        offset = matrix_detail::NextHueOffset(s);
    }
    // The remainder keeps a non-negative sum within the range HSVtoRGB accepts; a negative one
    // would come out black.
    return HSVtoRGB(static_cast<int>(position * 360.0 + offset) % 360, 255, 255);
}

COLORREF MatrixScreen::SingleAtLevel(double level) const
{
    return matrix_detail::ScaleColor(m_singleColor, level);
}

// The caller owns the bitmap, and the pixel pointer is valid only while that bitmap exists. On
// failure the result is null and so is *bits.
HBITMAP MatrixScreen::CreateARGB32Bitmap(HDC dc, int width, int height, void** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits) *bits = bitmap ? pixels : nullptr;
    return bitmap;
}

// ---- drawing ----

void MatrixScreen::DrawRoundRectange(Gdiplus::Graphics& graphics, CRect rect, Gdiplus::Color color)
{
    const int w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0) return;
    int rx = w / 4, ry = h / 4;
    // Radii that differ by more than 10 both take the smaller value. A 100 x 40 box has 25 and 10,
    // so both become 10; a box close to square keeps its two radii.
    if (std::abs(rx - ry) > 10) rx = ry = std::min(rx, ry);
    const float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    const float r = static_cast<float>(rect.right), b = static_cast<float>(rect.bottom);
    const float fx = static_cast<float>(rx), fy = static_cast<float>(ry);
    Gdiplus::GraphicsPath path;
    path.AddLine(l + fx, t, r - fx, t);
    // A side under 4 pixels gives a radius of 0, and GDI+ rejects an arc without size. Such a box
    // is then drawn with square corners.
    if (rx > 0 && ry > 0) path.AddArc(r - 2 * fx, t, 2 * fx, 2 * fy, 270, 90);
    path.AddLine(r, t + fy, r, b - fy);
    if (rx > 0 && ry > 0) path.AddArc(r - 2 * fx, b - 2 * fy, 2 * fx, 2 * fy, 0, 90);
    path.AddLine(r - fx, b, l + fx, b);
    if (rx > 0 && ry > 0) path.AddArc(l, b - 2 * fy, 2 * fx, 2 * fy, 90, 90);
    path.AddLine(l, b - fy, l, t + fy);
    if (rx > 0 && ry > 0) path.AddArc(l, t, 2 * fx, 2 * fy, 180, 90);
    path.CloseFigure();
    Gdiplus::SolidBrush brush(color);
    Gdiplus::Pen pen(color, 1.0f);
    graphics.FillPath(&brush, &path);
    graphics.DrawPath(&pen, &path);
}

void MatrixScreen::DrawCells(Gdiplus::Graphics& graphics, int width)
{
    CAutoLock lock(m_itemLock);
    if (m_rows <= 0) return;
    // Each row has m_rows cells and m_rows + 1 gaps of 10 pixels. With 7 rows and a width of 220
    // the side is (220 - 80) / 7 = 20.
    const int side = (width - (m_rows + 1) * 10) / m_rows;
    int x = 10, y = 10;
    for (MATRIXITEM_INFO* item : m_items) {
        // The rectangle is relative to the control, not the window. Mouse hits and partial
        // repaints rely on it being kept here.
        item->rect = RECT{x, y, x + side, y + side};
        const COLORREF c = item->color;
        DrawRoundRectange(graphics, CRect(x, y, x + side, y + side),
                          Gdiplus::Color(0xFF, GetRValue(c), GetGValue(c), GetBValue(c)));
        x += side + 10;
        // Wraps when the next cell would not fit. With side 20 and width 220 the seventh cell
        // starts at 190, and the eighth would end at 240, so it opens a new row.
        if (x + side > width) {
            x = 10;
            y += side + 10;
        }
    }
}

namespace {

// How much of each pixel a cell covers (0 to 255): the rounded square that
// DrawRoundRectange fills and outlines with its one-pixel pen, that is the
// square from -0.5 to side + 0.5 with corners of radius side / 4 + 0.5,
// sampled 4 x 4 per pixel. Row-major, side + 2 pixels wide from pixel -1.
std::vector<BYTE> CellCoverage(int side)
{
    const int n = side + 2;
    std::vector<BYTE> mask(static_cast<size_t>(n) * n, 0);
    // side / 4 is an integer division, matching DrawRoundRectange. Side 20 gives radius 5.5, with
    // corner centres at 5 and 15.
    const double radius = side / 4 + 0.5;
    const double low = -0.5 + radius, high = side + 0.5 - radius;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples lie at 1/8, 3/8, 5/8 and 7/8 of a pixel, and the -1 accounts for the
                    // mask starting one pixel outside the cell.
                    const double px = i - 1 + (sx + 0.5) / 4, py = j - 1 + (sy + 0.5) / 4;
                    if (px < -0.5 || px > side + 0.5 || py < -0.5 || py > side + 0.5) continue;
                    // Clamping measures the distance to the inner square that joins the corner
                    // centres. It is zero along an axis where the sample lies between them, so one
                    // radius test serves both straight edges and round corners.
                    const double dx = px - std::clamp(px, low, high);
                    const double dy = py - std::clamp(py, low, high);
                    inside += dx * dx + dy * dy <= radius * radius;
                }
            // Scales 0 to 16 hits to 0 to 255 with rounding. All 16 give 255, and the 8 hits of a
            // pixel just outside a straight edge give 128.
            mask[static_cast<size_t>(j) * n + i] = static_cast<BYTE>((inside * 255 + 8) / 16);
        }
    return mask;
}

}  // namespace

namespace {

// Blends one cell of the mask's side at (x, y) into a bottom-up 32-bit
// picture; it touches only the pixels from (x - 1, y - 1) to
// (x + side, y + side).
void BlendCell(unsigned char* bits, int width, int height, const std::vector<BYTE>& mask, int side,
               int x, int y, COLORREF c)
{
    const int n = side + 2;
    // A 32-bit DIB stores blue first, then green and red; the fourth byte of each pixel is left
    // alone.
    const int colour[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
    for (int j = 0; j < n; ++j) {
        const int py = y - 1 + j;
        if (py < 0 || py >= height) continue;
        // Rows are stored from the bottom, so in a picture 220 high the top line is stored row
        // 219.
        unsigned char* row = bits + static_cast<size_t>(height - 1 - py) * width * 4;
        for (int i = 0; i < n; ++i) {
            const int px = x - 1 + i;
            const int cover = mask[static_cast<size_t>(j) * n + i];
            if (px < 0 || px >= width || cover == 0) continue;
            unsigned char* p = row + static_cast<size_t>(px) * 4;
            // Moves each channel towards the cell's colour in proportion to the cover: from 0
            // towards 200 with cover 128 gives 100.
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<unsigned char>(p[k] + ((colour[k] - p[k]) * cover + 127) / 255);
        }
    }
}

}  // namespace

void MatrixScreen::BlendCells(unsigned char* bits, int width, int height)
{
    CAutoLock lock(m_itemLock);
    // Emptied before the early returns, so a blend that could not run leaves a count that does not
    // match a filled grid, and RedrawChangedCells then refuses to patch the picture.
    m_drawnCells.clear();
    if (m_rows <= 0 || !bits) return;
    const int side = (width - (m_rows + 1) * 10) / m_rows;
    if (side <= 0) return;
    const std::vector<BYTE> mask = CellCoverage(side);
    m_drawnSide = side;
    int x = 10, y = 10;
    for (MATRIXITEM_INFO* item : m_items) {
        item->rect = RECT{x, y, x + side, y + side};
        BlendCell(bits, width, height, mask, side, x, y, item->color);
        // Stored in cell order, because the later comparisons pair m_drawnCells[i] with
        // m_items[i].
        m_drawnCells.push_back(item->color);
        x += side + 10;
        if (x + side > width) {
            x = 10;
            y += side + 10;
        }
    }
}

// Returns false when the kept picture cannot be patched and must be built again. True with an
// empty changed means that nothing was blended in this paint.
bool MatrixScreen::RedrawChangedCells(const CRect& clip, CRect& changed)
{
    CAutoLock lock(m_itemLock);
    const int w = m_lookWidth, h = m_lookHeight;
    // The picture, its backdrop, the drawn colours and the cell side must all belong to the
    // present grid. The indexing below depends on these sizes agreeing.
    if (!m_lookBits || m_backdrop.size() != static_cast<size_t>(w) * h || m_rows <= 0 ||
        m_drawnCells.size() != m_items.size() || (w - (m_rows + 1) * 10) / m_rows != m_drawnSide)
        return false;
    const int side = m_drawnSide;
    const std::vector<BYTE> mask = CellCoverage(side);
    CRect shown = clip;
    // Brings the clip from window to picture coordinates, which the cell rectangles use.
    shown.OffsetRect(-m_rcControl.left, -m_rcControl.top);
    const CRect picture(0, 0, w, h);
    UINT32* bits = reinterpret_cast<UINT32*>(m_lookBits);
    // GDI may still hold batched drawing for this bitmap, which has to finish before the pixels
    // are touched directly.
    GdiFlush();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const MATRIXITEM_INFO* item = m_items[i];
        if (item->color == m_drawnCells[i]) continue;
        // What the cell's blend reaches; one this paint does not show whole
        // waits for the paint that does (its request is on its way).
        CRect box(item->rect.left - 1, item->rect.top - 1, item->rect.right + 1,
                  item->rect.bottom + 1);
        CRect part;
        // A skipped cell keeps its old entry in m_drawnCells, so it still counts as changed in the
        // next paint.
        if (!part.IntersectRect(&box, &shown) || part != box) continue;
        // The one-pixel rim may reach outside the picture; cutting it off keeps the row copies
        // within the backdrop and the bits.
        if (!box.IntersectRect(&box, &picture)) continue;
        // What lay under the screen put back under the cell, then the cell.
        for (int y = box.top; y < box.bottom; ++y) {
            // Edge pixels are only partly covered and mix with what is below them. Blending
            // straight over the old cell would leave its colour in the rim.
            const size_t row = static_cast<size_t>(h - 1 - y) * w;
            std::copy(m_backdrop.begin() + static_cast<std::ptrdiff_t>(row + box.left),
                      m_backdrop.begin() + static_cast<std::ptrdiff_t>(row + box.right),
                      bits + row + box.left);
        }
        BlendCell(m_lookBits, w, h, mask, side, item->rect.left, item->rect.top, item->color);
        m_drawnCells[i] = item->color;
        changed.UnionRect(&changed, &box);
    }
    return true;
}

void MatrixScreen::RepaintChangedCells()
{
    if (!m_bVisible || !m_pParent) return;
    CRect changed;
    // Without a valid record of what was drawn there is nothing to compare, so the whole control
    // is repainted.
    if (!m_cellsKnown.load()) {
        changed = m_rcControl;
    } else {
        CAutoLock lock(m_itemLock);
        if (m_drawnCells.size() != m_items.size()) {
            changed = m_rcControl;
        } else {
            for (size_t i = 0; i < m_items.size(); ++i) {
                if (m_items[i]->color == m_drawnCells[i]) continue;
                // The box grows by the one-pixel rim and moves to window coordinates. A cell at
                // (10, 10, 30, 30) in a control at (100, 50) becomes (109, 59, 131, 81).
                CRect box(m_items[i]->rect);
                box.InflateRect(1, 1);
                box.OffsetRect(m_rcControl.left, m_rcControl.top);
                changed.UnionRect(&changed, &box);
            }
            CRect inside;
            if (!changed.IsRectEmpty()) inside.IntersectRect(&changed, &m_rcControl);
            changed = inside;
        }
    }
    // The cell lock taken for the comparison has been released here, so the parent is not called
    // while it is held.
    if (changed.IsRectEmpty()) return;
    if (changed == m_rcControl)
        RequestRepaint();
    else
        // Only the changed cells, over the look the screen keeps (no erase).
        m_pParent->OnControlUpdate(changed, 0, this);
}

// True only when the kept look is current and the clip lies wholly inside the control. A clip that
// sticks out differs from its intersection and gives false.
bool MatrixScreen::CoversClip(const CRect& clip) const
{
    CRect inside;
    return m_bVisible && m_bUpdate && m_hMemDC && m_cellsKnown.load() &&
           inside.IntersectRect(&clip, &m_rcControl) && inside == clip;
}

void MatrixScreen::DrawControl(HDC& dc, CRect clip)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    // A size that differs from the kept picture skips the patching, since its pixels would be laid
    // out for other rows.
    if (m_bUpdate && m_hMemDC && m_cellsKnown.load() && m_lookWidth == w && m_lookHeight == h) {
        // The look is current but for cells whose colour changed: only
        // those are blended again, over what lay under the screen.
        CRect changed;
        if (!RedrawChangedCells(clip, changed)) {
            m_cellsKnown = false;
            // With both flags cleared the block below rebuilds the look within this same paint.
            m_bUpdate = 0;
        } else {
            paint::CopyKeptRect(dc, m_lookBitmap, m_hMemDC, changed);
        }
    }
    if (!(m_bUpdate && m_hMemDC)) {
        // Until the rebuild succeeds, CoversClip answers false and the timer asks for the whole
        // control.
        m_cellsKnown = false;
        Sleep(1);
        UpdateMemDC(dc, w, h);
        if (!m_hMemDC) return;
        // The cells are blended in a 32-bit picture by the control itself:
        // GDI+ may fill and outline them unsmoothed, with stray pixels of the
        // outline at the rounded corners. The picture is kept, with what lay
        // under the screen, so that a cell that changes is blended again alone.
        gdi::MemoryDC memDc(dc);
        // The bitmap is reused while the size stays the same, so a rebuild over a new background
        // allocates no new one.
        if (memDc && (!m_lookBitmap || m_lookWidth != w || m_lookHeight != h)) {
            m_lookBitmap.reset();
            m_lookBits = nullptr;
            void* bits = nullptr;
            m_lookBitmap.reset(CreateARGB32Bitmap(dc, w, h, &bits));
            m_lookBits = m_lookBitmap ? static_cast<unsigned char*>(bits) : nullptr;
            m_lookWidth = m_lookBits ? w : 0;
            m_lookHeight = m_lookBits ? h : 0;
        }
        if (memDc && m_lookBits) {
            gdi::Selection select(memDc, m_lookBitmap);
            // Starts from what is already painted beneath the control, so whatever lies under it
            // must have been drawn into dc before this call.
            BitBlt(memDc, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
            // The copy above must have reached the bits before they are read below.
            GdiFlush();
            const UINT32* pixels = reinterpret_cast<const UINT32*>(m_lookBits);
            // The backdrop has to be saved before the cells are blended, or restoring it later
            // would bring old cells back.
            m_backdrop.assign(pixels, pixels + static_cast<size_t>(w) * h);
            BlendCells(m_lookBits, w, h);
            BitBlt(m_hMemDC, 0, 0, w, h, memDc, 0, 0, SRCCOPY);
        } else {
            // Without a 32-bit picture the cells are drawn by GDI+ directly over the background.
            // m_cellsKnown then stays false, and later colour changes repaint the whole control.
            BitBlt(m_hMemDC, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
            Gdiplus::Graphics graphics(m_hMemDC);
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            DrawCells(graphics, w);
        }
        // Made over a surface that holds only a part of what lies under the
        // screen: good for this paint's part only, made again next time.
        if (!HoldsUnder(dc))
            m_bUpdate = 0;
        else
            m_cellsKnown = memDc && m_lookBits;
    }
    // Only the part the paint shows.
    CRect part;
    if (part.IntersectRect(&clip, &m_rcControl))
        BitBlt(dc, part.left, part.top, part.Width(), part.Height(), m_hMemDC,
               part.left - m_rcControl.left, part.top - m_rcControl.top, SRCCOPY);
}

// Draws into a temporary bitmap that is dropped on return. What remains is the rectangle DrawCells
// stores in each cell.
void MatrixScreen::DrawHideControl()
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    gdi::WindowDC windowDc(wnd);
    if (!windowDc) return;
    gdi::MemoryDC memDc(windowDc);
    if (!memDc) return;
    void* bits = nullptr;
    gdi::Bitmap bitmap(CreateARGB32Bitmap(windowDc, w, h, &bits));
    if (!bitmap) return;
    gdi::Selection select(memDc, bitmap);
    Gdiplus::Graphics graphics(memDc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    DrawCells(graphics, w);
}

// ---- timer step ----

int MatrixScreen::OnControlTimer()
{
    if (!m_bRunning) return 0;
    const int c = m_tickCounter;
    m_tickCounter = c + 1;
    // The old count is compared, so a step runs on every (m_tickDivider + 2)th call. With the
    // initial divider 4, counts 0 to 4 return early and the sixth call does the step.
    if (c <= m_tickDivider) return 1;
    m_tickCounter = 0;
    UpdatePresetAnimation();
    HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    // For a hidden or minimised window the animation has already moved on, but no repaint is
    // requested.
    if (!wnd || !IsWindowVisible(wnd) || IsIconic(wnd)) {
        DrawHideControl();
        return 0;
    }
    // Only the cells whose colour changed.
    RepaintChangedCells();
    return 1;
}

// ---- mouse ----

namespace {
// The caller holds the cell lock. Points in the gaps hit nothing, nor do points on a cell's right
// or bottom edge, and *hit is set only when the result is true.
bool CellAt(const std::vector<MATRIXITEM_INFO*>& items, const CRect& control, CPoint point,
            MATRIXITEM_INFO** hit)
{
    for (MATRIXITEM_INFO* item : items) {
        RECT r = item->rect;
        OffsetRect(&r, control.left, control.top);
        if (::PtInRect(&r, POINT{point.x, point.y})) {
            *hit = item;
            return true;
        }
    }
    return false;
}
}  // namespace

// Marks where a drag starts, so that OnControlMouseMove can tell a real drag from a small shake
// during a click.
int MatrixScreen::OnControlLButtonDown(UINT, CPoint point)
{
    m_lastMousePoint = POINT{point.x, point.y};
    return 1;
}

// Painting by hand works only in mode 1 with a mouse button held. A drag sets cells to the single
// colour, while releasing the left button toggles.
int MatrixScreen::OnControlMouseMove(UINT flags, CPoint point)
{
    if (!m_bEnabled || m_presetMode != 1) return 0;
    if (!(flags & (MK_LBUTTON | MK_RBUTTON))) return 0;
    if (!m_rcControl.PtInRect(point)) return 0;
    // The pointer must move more than 20 pixels along one axis since the last accepted point. From
    // (100, 100), a move to (115, 118) is ignored and one to (121, 100) counts.
    if (std::abs(point.x - m_lastMousePoint.x) <= 20 &&
        std::abs(point.y - m_lastMousePoint.y) <= 20)
        return 0;
    {
        CAutoLock lock(m_itemLock);
        MATRIXITEM_INFO* hit = nullptr;
        if (CellAt(m_items, m_rcControl, point, &hit)) hit->color = m_singleColor;
        // Updated even when the point falls in a gap, so the next distance is measured from there.
        m_lastMousePoint = POINT{point.x, point.y};
    }
    RequestRepaint();
    return 1;
}

int MatrixScreen::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled || m_presetMode != 1) return 0;
    {
        CAutoLock lock(m_itemLock);
        MATRIXITEM_INFO* hit = nullptr;
        // A cell that has the single colour turns black; one with any other colour, left by a drag
        // in another colour for example, takes the single colour.
        if (CellAt(m_items, m_rcControl, point, &hit))
            hit->color = hit->color == m_singleColor ? COLORREF(0) : COLORREF(m_singleColor);
    }
    // The parent is told of every release in this mode, even one that hits no cell, and only after
    // the cell lock is released.
    if (m_pParent) m_pParent->OnBaseMessage(m_nID, 2, 0, 0);
    return 1;
}

int MatrixScreen::OnControlScroll(int, UINT, CPoint)
{
    return 1;
}
int MatrixScreen::OnControlRButtonDown(UINT, CPoint)
{
    return 1;
}
int MatrixScreen::OnControlRButtonUp(UINT, CPoint)
{
    return 1;
}
LONG MatrixScreen::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 1;
}

// ---- modes ----

void MatrixScreen::SetPresetMode(int mode)
{
    // The whole set-up runs under the cell lock, as every step does: a step
    // on the timer thread never sees a particle list half refilled.
    CAutoLock lock(m_itemLock);
    ClearCells();
    m_presetMode = mode;
    m_elapsed = 0;
    const DWORD now = Now();
    // Restarting the clock here keeps time spent in the previous mode out of m_elapsed. The modes
    // with timestamps of their own take the same value, so their first interval counts from the
    // switch.
    m_lastTick = now;
    switch (mode) {
        case 2: m_countdownValue = 10; break;
        case 3: {
            SYSTEMTIME t = {};
            LocalTime(&t);
            m_clockHour = t.wHour;
            m_clockMinute = t.wMinute;
            break;
        }
        case 5: m_textPosition = -7; break;
        case 8:
            m_rippleRadius = 0;
            m_rippleCenterX = 3.0;
            m_rippleCenterY = 3.0;
            break;
        case 11:
            m_rainDrops.clear();
            m_lastDropTime = now;
            break;
        case 12: {
            m_snake.clear();
            // Gives 1 to 5 on both axes, so the snake starts away from the border cells.
            const int x = Random() % 5 + 1;
            const int y = Random() % 5 + 1;
            m_snake.push_back(SnakeSegment{x, y});
            m_snakeDirection = RandomDirection();
            m_lastSnakeMove = now;
            break;
        }
        case 13:
            m_particles.clear();
            m_lastBurstTime = now;
            break;
        case 14:
            m_matrixColumns.clear();
            for (int c = 0; c < 7; ++c) {
                // Heads start between -9 and 0 with lengths of 3 to 6, so the columns do not move
                // in step.
                const int head = -(Random() % 10);
                const int length = Random() % 4 + 3;
                m_matrixColumns.push_back(MatrixColumn{c, head, length});
            }
            break;
        case 16:
            m_stars.clear();
            for (int i = 0; i < 20; ++i) {
                Star s;
                s.x = static_cast<float>(Random() % 7);
                s.y = static_cast<float>(Random() % 7);
                // Depth runs from 1 to 10 and is never 0; the speed below is one of five values
                // from 0.1 to 0.5.
                s.z = static_cast<float>(Random() % 10 + 1);
                s.speed = static_cast<float>(Random() % 5) * 0.1f + 0.1f;
                m_stars.push_back(s);
            }
            break;
        case 18:
            // About one cell in three starts alive.
            for (bool& alive : m_lifeGrid) alive = Random() % 3 == 0;
            m_lastGeneration = now;
            break;
        case 28: m_heartPhase = 0; break;
        case 29:
            m_scanPosition = 0;
            m_lastScanTime = now;
            break;
        case 30:
            m_typingIndex = 0;
            m_lastTypingTime = now;
            break;
        case 31:
            m_matrixDrops.clear();
            m_lastMatrixDropTime = now;
            break;
        case 32:
            m_terminalIndex = 0;
            m_lastTerminalTime = now;
            break;
        case 34:
            m_radiantPhase = 0;
            m_radiantLength = 0;
            m_lastRadiantTime = now;
            break;
        // The remaining modes need no set-up beyond the cleared cells and the restarted clock.
        default: break;
    }
}

// Returns one of the four unit steps, never a diagonal or a standstill. The default branch also
// takes negative remainders, should a replaced random source return them.
POINT MatrixScreen::RandomDirection()
{
    switch (Random() % 4) {
        case 0: return POINT{1, 0};
        case 1: return POINT{-1, 0};
        case 2: return POINT{0, 1};
        default: return POINT{0, -1};
    }
}

void MatrixScreen::UpdatePresetAnimation()
{
    if (m_presetMode == 0) return;
    // Held through the whole step, so painting does not see a frame with only some cells updated.
    CAutoLock lock(m_itemLock);
    const DWORD now = Now();
    const DWORD previous = m_lastTick;
    m_lastTick = now;
    switch (m_presetMode) {
        case 2: ApplyCountdownEffect(); break;
        case 3: ApplyClockEffect(); break;
        case 4: ApplyHeartbeatEffect(); break;
        case 5: ApplyTextFlowEffect(); break;
        case 6: ApplyRainbowWaveEffect(); break;
        case 7: ApplyBreathingEffect(); break;
        case 8: ApplyRippleEffect(); break;
        case 9: ApplySpiralEffect(); break;
        case 10: ApplyCrossFadeEffect(); break;
        case 11: ApplyRainDropEffect(); break;
        case 12: ApplySnakeEffect(); break;
        case 13: ApplyFireworksEffect(); break;
        case 14: ApplyMatrixRainEffect(); break;
        case 15: ApplyPlasmaEffect(); break;
        case 16: ApplyStarfieldEffect(); break;
        case 17: ApplyMandelbrotEffect(); break;
        case 18: ApplyGameOfLifeEffect(); break;
        case 19: ApplyWaveformEffect(); break;
        case 20: ApplyTunnelEffect(); break;
        case 21: ApplyKaleidoscopeEffect(); break;
        case 22: ApplyMusicSpectrumEffect(); break;
        case 23: ApplyMusicWaveEffect(); break;
        case 24: ApplyMusicPulseEffect(); break;
        case 25: ApplyMusicRainEffect(); break;
        case 26: ApplyMusicCircleEffect(); break;
        case 27: ApplyMusicHeartbeatEffect(); break;
        case kOwnBreathingMode: ApplyOwnBreathingEffect(); break;
        case kOwnScanMode: ApplyOwnScanEffect(); break;
        default: break;
    }
    // Added after the effect, so the first step after a mode switch sees 0. The unsigned
    // difference survives the tick counter wrapping: from 0xFFFFFFFB to 5 is 10 ms.
    m_elapsed += static_cast<double>(now - previous) / 1000.0;
}

}  // namespace WEXA
