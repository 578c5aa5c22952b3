// CirclePalette: the colour wheel, its marker and the colour under the pointer.
#include "CirclePalette.h"

#include <cmath>

#include "ControlRegistry.h"
#include "MRender.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Lets the user pick a colour by moving a marker over a wheel image. Drawing the image fills
// m_colorTable with its pixels, and the table then serves both ways: MoveThumbPos turns a pointer
// position into a colour, while PlaceMarkerForColour finds the pixel nearest to a colour that was
// set. m_bMarkerFollowsColour records which side leads, the colour after SetSelectColor or the
// marker after a user's move. m_nState is 0 when idle, 1 with the pointer on the marker and 2
// during a drag. Marker and mouse points share the control rectangle's coordinates, whereas table
// indexes count from its top left corner.
WEXA_REGISTER_CONTROL(CirclePalette,
                      new CirclePalette(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {
// Shared by all instances; while it is null, MoveThumbPos asks GetCursorPos. A replacement must
// also give screen coordinates, because the result goes through ScreenToClient.
BOOL(WINAPI* g_cursorSource)(POINT*) = nullptr;
}

void CirclePalette::SetCursorSource(BOOL(WINAPI* source)(POINT*))
{
    g_cursorSource = source;
}

CirclePalette::CirclePalette(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nState(0),
      m_rcThumb(rect.left + 60, rect.top + 10, rect.left + 70, rect.top + 20),
      m_crSelect(0x0000FF),
      m_nThumbX(0),
      m_nThumbY(0)
{}

CirclePalette::~CirclePalette() {}

int CirclePalette::SetImage(UINT resourceId, CString resourceType, int frames)
{
    if (!m_pManager) return 0;
    ImgResInfo* info = m_pManager->AddImgResInfo(resourceId, resourceType, frames, 1);
    if (!info) return 0;
    // The pointer is borrowed: the image stays owned by the manager's ImgResInfo.
    m_pImage = info->pImage.get();
    m_nFrameWidth = info->nWidth;
    m_nImageHeight = info->nHeight;
    m_nFrameCount = info->nCount;
    return 1;
}

int CirclePalette::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!m_pManager || !skinFileName) return 0;
    ImgResInfo* info = m_pManager->AddImgResInfo(skinFileName, frames);
    if (!info) return 0;
    m_pImage = info->pImage.get();
    m_nFrameWidth = info->nWidth;
    m_nImageHeight = info->nHeight;
    m_nFrameCount = info->nCount;
    return 1;
}

void CirclePalette::SetControlRect(CRect rect)
{
    if (rect == m_rcControl) return;
    m_rcControl = rect;
    m_rcThumb = CRect(rect.left + 60, rect.top + 10, rect.left + 70, rect.top + 20);
    // The marker is kept in the same coordinates as the control's rectangle, so a colour that
    // leads has to be looked up again for the new place.
    if (m_bMarkerFollowsColour) PlaceMarkerForColour();
    paint::Repaint(this, 1);
}

// Sends no message, unlike a move by the user. Before the table is filled only the flag carries
// the request, and DrawControl places the marker later.
void CirclePalette::SetSelectColor(COLORREF colour)
{
    m_crSelect = colour;
    m_bMarkerFollowsColour = true;
    PlaceMarkerForColour();
    paint::Repaint(this, 1);
}

// Searches the wheel for the pixel with the smallest squared RGB distance to m_crSelect. For
// RGB(255,0,0) a pixel of (250,5,0) scores 25 + 25 + 0 = 50. On a tie the first pixel met wins,
// going down each column from the left.
void CirclePalette::PlaceMarkerForColour()
{
    if (!TableFilled()) return;  // the first drawing places it
    const int w = m_rcControl.Width() < kTableSize ? m_rcControl.Width() : kTableSize;
    const int h = m_rcControl.Height() < kTableSize ? m_rcControl.Height() : kTableSize;
    const int r = GetRValue(m_crSelect), g = GetGValue(m_crSelect), b = GetBValue(m_crSelect);
    long best = -1;
    int bestX = 0, bestY = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Only where a click could put the marker: on the wheel.
            if (GetDistanse(CPoint(m_rcControl.left + x, m_rcControl.top + y)) > 50) continue;
            const COLORREF c = m_colorTable[x][y];
            const long dr = GetRValue(c) - r, dg = GetGValue(c) - g, db = GetBValue(c) - b;
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                bestX = x;
                bestY = y;
            }
        }
    // No pixel lay on the wheel, so the marker stays where it was.
    if (best < 0) return;
    m_nThumbX = m_rcControl.left + bestX;
    m_nThumbY = m_rcControl.top + bestY;
    m_rcThumb = CRect(m_nThumbX - 5, m_nThumbY - 5, m_nThumbX + 5, m_nThumbY + 5);
}

// Distance from the control's centre, cut to whole pixels. An offset of (50,10) gives 50.99, hence
// 50, which still passes the callers' limit.
int CirclePalette::GetDistanse(CPoint point)
{
    const int dx = (m_rcControl.Width() / 2 + m_rcControl.left) - point.x;
    const int dy = (m_rcControl.Height() / 2 + m_rcControl.top) - point.y;
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    return static_cast<int>(std::sqrt(fx * fx + fy * fy));
}

// Gives 0, which is black, outside the table or the control.
COLORREF CirclePalette::GetTableColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kTableSize || y >= kTableSize) return 0;
    if (x >= m_rcControl.Width() || y >= m_rcControl.Height()) return 0;
    return m_colorTable[x][y];
}

// Moves the marker to a point on the wheel, takes the colour under the cursor and sends message 27
// with it. A point off the wheel changes nothing, so a drag past the edge leaves the marker at its
// last place. The result is 0 on every path.
int CirclePalette::MoveThumbPos(CPoint point)
{
    if (GetDistanse(point) > 50) return 0;
    m_bMarkerFollowsColour = false;
    m_nThumbX = point.x;
    m_nThumbY = point.y;
    const CRect thumb(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
    // An unmoved marker causes no repaint and no message.
    if (thumb == m_rcThumb) return 0;
    m_rcThumb = thumb;
    POINT cursor = {0, 0};
    const bool have = g_cursorSource ? g_cursorSource(&cursor) : GetCursorPos(&cursor);
    // Without a cursor position or a paint window the former colour is kept and still sent.
    if (have && m_pManager && m_pManager->GetPaintWnd()) {
        ScreenToClient(m_pManager->GetPaintWnd(), &cursor);
        const int x = cursor.x - m_rcControl.left, y = cursor.y - m_rcControl.top;
        // The pointer may be anywhere: only a pixel of the control picks a colour.
        if (x >= 0 && y >= 0 && x < m_rcControl.Width() && y < m_rcControl.Height() &&
            x < kTableSize && y < kTableSize)
            m_crSelect = GetTableColor(x, y);
    }
    paint::Repaint(this, 1);
    SendMessageW(27, 0, static_cast<LONG_PTR>(m_crSelect));
    return 0;
}

int CirclePalette::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    // Tested before the marker jumps to the point: a press elsewhere on the wheel moves the marker
    // but does not start a drag.
    if (m_rcThumb.PtInRect(point)) m_nState = 2;
    MoveThumbPos(point);
    return 0;
}

int CirclePalette::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_nState == 2) {
        // Small moves are swallowed during a drag. With the marker at (100,100), a pointer at
        // (105,95) is ignored and one at (106,100) moves it.
        if (std::abs(point.x - m_nThumbX) <= 5 && std::abs(point.y - m_nThumbY) <= 5) return 1;
        MoveThumbPos(point);
        return 1;
    }
    m_nState = m_rcThumb.PtInRect(point) ? 1 : 0;
    return 0;
}

// Ends a drag and sends message 2 with the current colour, whether or not the marker moved.
int CirclePalette::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    m_nState = m_rcThumb.PtInRect(point) ? 1 : 0;
    SendMessageW(2, 0, static_cast<LONG_PTR>(m_crSelect));
    return 0;
}

void CirclePalette::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 1)) return;
        {
            // The inner scope destroys this Graphics before GetPixel reads the same DC, so its
            // drawing is finished by then.
            Gdiplus::Graphics g(m_hMemDC);
            if (m_pImage && m_nFrameWidth > 0)
                g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, m_nFrameWidth,
                            m_nImageHeight, Gdiplus::UnitPixel);
        }
        // The table must be read before the ellipses are drawn, or the marker's own white and grey
        // would become pickable colours.
        if (!TableFilled()) {
            // Only the pixels the control has: the table is never filled past them.
            const int cw = w < kTableSize ? w : kTableSize;
            const int ch = h < kTableSize ? h : kTableSize;
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y) m_colorTable[x][y] = GetPixel(m_hMemDC, x, y);
            // Places the marker for a colour set before the table existed; this has to precede the
            // reading of m_rcThumb below.
            if (m_bMarkerFollowsColour) PlaceMarkerForColour();
        }
        Gdiplus::Graphics g(m_hMemDC);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const float tx = static_cast<float>(m_rcThumb.left - m_rcControl.left);
        const float ty = static_cast<float>(m_rcThumb.top - m_rcControl.top);
        Gdiplus::Pen white(Gdiplus::Color(0xFEFFFFFF));
        Gdiplus::Pen grey(Gdiplus::Color(0xFE808080));
        g.DrawEllipse(&white, tx, ty, 8.0f, 8.0f);
        g.DrawEllipse(&grey, tx + 1.0f, ty + 1.0f, 8.0f, 8.0f);
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
