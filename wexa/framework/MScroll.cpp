// MScroll, CScrollVertical, CScrollHorizontal: the scroll model, the thumb
// along each axis, its drawing and the pointer handling.
#include "MScroll.h"

#include <algorithm>

#include "Manager.h"
#include "PaintManager.h"
#include "GdiOwners.h"
#include "WexaGdiplus.h"

namespace WEXA {

namespace {

// The scroll pictures' thumb grey (img_scroll_v.png, img_scroll_h.png).
const Gdiplus::ARGB kThumbColour = 0xFF9AA4B5;

// A rectangle with round ends along its longer side.
void FillPill(Gdiplus::Graphics& g, const Gdiplus::RectF& r, const Gdiplus::Color& colour)
{
    // An empty rectangle draws nothing, so callers may pass a thumb that has no size yet.
    if (r.Width <= 0 || r.Height <= 0) return;
    // The shorter side is the diameter of both round ends. A 100 by 10 rail gets d = 10 and its
    // right arc sits in the box that starts at x = 90. A square becomes a full circle.
    const float d = std::min(r.Width, r.Height);
    Gdiplus::GraphicsPath path;
    if (r.Width >= r.Height) {
        // GDI+ angles run clockwise from the positive x axis, so this arc goes from the bottom
        // over the left side to the top, and the next one from the top over the right side to the
        // bottom. The path joins the arcs with a straight edge by itself and CloseFigure adds the
        // other one, so the order of the two arcs matters.
        path.AddArc(r.X, r.Y, d, d, 90, 180);
        path.AddArc(r.GetRight() - d, r.Y, d, d, 270, 180);
    } else {
        path.AddArc(r.X, r.Y, d, d, 180, 180);
        path.AddArc(r.X, r.GetBottom() - d, d, d, 0, 180);
    }
    path.CloseFigure();
    Gdiplus::SolidBrush brush(colour);
    g.FillPath(&brush, &path);
}

}  // namespace

// ---------------------------------------------------------------------------
// MScroll
// ---------------------------------------------------------------------------

MScroll::MScroll(MObject* owner, unsigned id, CRect rect, int visible)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_nThumbState(0),
      m_bOver(0),
      m_bScrollable(0),
      m_nEndSize(0),
      m_nRangeMax(1000),
      m_nPosition(0),
      m_nPage(0),
      m_nRowStep(10),
      m_bAutoPage(0),
      m_bChanging(0)
{}

MScroll::~MScroll() = default;

const wchar_t* MScroll::GetClassNameW() const
{
    return L"MScroll";
}

void MScroll::DrawControl(HDC&, CRect) {}

// Reacts to a click of the step buttons, which are told apart by their ids, two for each
// direction. The move goes through MoveRange, where the delta is a distance of the thumb along the
// track.
LONG MScroll::OnMessage(UINT id, UINT, UINT_PTR, LONG_PTR lparam)
{
    if (lparam != STEP_CLICK) return 0;
    if (id == STEP_BACK_ID || id == STEP_BACK_ALT_ID)
        MoveRange(-m_nRowStep);
    else if (id == STEP_FORWARD_ID || id == STEP_FORWARD_ALT_ID)
        MoveRange(m_nRowStep);
    return 0;
}

void MScroll::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    // The layout has to come before the loop: it refreshes m_bScrollable, which decides below
    // whether the children are shown.
    SetRange();

    CAutoLock lock(m_childLock);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (!child) continue;
        // The children are visible exactly while there is something to scroll. This applies to
        // every child, also to those the switch below does not place. The parent is given the old
        // rectangle, because that is the area that has to be redrawn at this point.
        if (child->m_bVisible != m_bScrollable) {
            child->SetControlVisible(m_bScrollable);
            if (m_pParent) m_pParent->OnControlUpdate(child->m_rcControl, 1, child);
        }
        CRect place;
        switch (child->m_nID) {
            case END_TOP_ID:
                // The end pieces take m_nEndSize pixels off the bar and its full breadth. For a
                // bar from top 0 to bottom 200 and an end size of 16, the top piece covers 0 to 16
                // and the bottom piece 184 to 200.
                place = CRect(rect.left, rect.top, rect.right, rect.top + m_nEndSize);
                break;
            case END_BOTTOM_ID:
                place = CRect(rect.left, rect.bottom - m_nEndSize, rect.right, rect.bottom);
                break;
            case END_LEFT_ID:
                place = CRect(rect.left, rect.top, rect.left + m_nEndSize, rect.bottom);
                break;
            case END_RIGHT_ID:
                place = CRect(rect.right - m_nEndSize, rect.top, rect.right, rect.bottom);
                break;
            // A child with another id keeps its own rectangle.
            default: continue;
        }
        CRect both;
        // The union of the old and the new place is taken before the child moves, so that one
        // update covers both the area it leaves and the one it enters.
        both.UnionRect(&child->m_rcControl, &place);
        child->SetControlRect(place);
        if (child->m_bVisible && m_pParent) m_pParent->OnControlUpdate(both, 1, child);
    }
}

// The base knows no axis, so this and the two functions below do nothing. The bar classes supply
// the versions that move and lay out the thumb.
int MScroll::MoveRange(int)
{
    return 0;
}
int MScroll::SetRange()
{
    return 0;
}
int MScroll::SetRangeEx()
{
    return 0;
}

int MScroll::SetScrollMaxRange(int max)
{
    m_nRangeMax = max;
    // An automatic page belongs to the old maximum, so it is dropped before the new layout. A page
    // set through SetScrollSize has cleared m_bAutoPage and is kept.
    if (m_bAutoPage) m_nPage = 0;
    SetRange();
    return 1;
}

int MScroll::SetScrollCurrentPos(int pos)
{
    // The value is stored unchecked. The layout that follows writes its own position back, so
    // m_nPosition may differ from pos afterwards.
    m_nPosition = pos;
    SetRange();
    return 1;
}

int MScroll::SetScrollCurrentPosEx(int pos)
{
    m_nPosition = pos;
    SetRangeEx();
    return 1;
}

int MScroll::SetScrollBeginPos()
{
    m_nPosition = 0;
    SetRange();
    return 1;
}

int MScroll::SetScrollFinalPos()
{
    // Any class other than CScrollHorizontal is treated as vertical. The work is done on a copy,
    // and only the resulting position is taken over: m_nPage and m_rcThumb stay as they are until
    // the next layout. If the axis has no final position, the old one is kept and 0 is returned.
    ScrollAxis axis = MakeAxis(!IsClass(L"CScrollHorizontal"));
    axis.ComputePage();
    int pos = 0;
    if (!axis.FinalPosition(&pos)) return 0;
    m_nPosition = pos;
    return 1;
}

int MScroll::SetScrollSize(int page, int step)
{
    // Zero means "leave unchanged" for both values. An explicit page also ends the automatic one,
    // so that a later change of the maximum does not discard it.
    if (page != 0) {
        m_nPage = page;
        m_bAutoPage = 0;
    }
    if (step != 0) m_nRowStep = step;
    SetRange();
    return 1;
}

int MScroll::SetScrollInfo(int max, int pos, int page, int step)
{
    // Maximum and position are stored first, so that the single layout run by SetScrollSize sees
    // all four values together.
    m_nRangeMax = max;
    m_nPosition = pos;
    return SetScrollSize(page, step);
}

int MScroll::ScrollRow(int rows)
{
    const int old = m_nPosition;
    // The sum is formed in 64 bits, so a large row count cannot overflow before it is limited.
    // With position 985, step 10 and maximum 1000, three rows give 1015, which becomes 1000.
    long long pos = static_cast<long long>(m_nPosition) + static_cast<long long>(rows) * m_nRowStep;
    if (pos > m_nRangeMax) pos = m_nRangeMax;
    // The lower limit is applied last, so a negative maximum still leaves the position at 0.
    if (pos < 0) pos = 0;
    m_nPosition = static_cast<int>(pos);
    SetRange();
    // Compared only after SetRange, because the layout may change the position again. The result
    // says whether the position really differs in the end.
    return m_nPosition != old ? 1 : 0;
}

// Takes a snapshot of the bar along one axis, so that ScrollAxis can calculate without knowing the
// direction. Changes to it reach the bar only where the caller copies them back: LayoutThumb takes
// over page, position and thumb, MoveThumb just the position, and TrackButtonDown nothing.
ScrollAxis MScroll::MakeAxis(bool vertical) const
{
    ScrollAxis axis;
    axis.start = vertical ? m_rcControl.top : m_rcControl.left;
    axis.end = vertical ? m_rcControl.bottom : m_rcControl.right;
    axis.endSize = m_nEndSize;
    axis.rangeMax = m_nRangeMax;
    axis.position = m_nPosition;
    axis.page = m_nPage;
    axis.autoPage = m_bAutoPage;
    axis.thumbStart = vertical ? m_rcThumb.top : m_rcThumb.left;
    axis.thumbLength = vertical ? m_rcThumb.Height() : m_rcThumb.Width();
    axis.scrollable = m_bScrollable;
    return axis;
}

// Recalculates the thumb from range, page and position, and stores what the axis made of them.
// Across the axis the thumb always fills the bar: with a vertical bar from left 0 to right 12, a
// start of 40 and a length of 30, it becomes (0, 40, 12, 70).
int MScroll::LayoutThumb(bool vertical, bool pullBack, bool contentPixels)
{
    ScrollAxis axis = MakeAxis(vertical);
    axis.Layout(pullBack, contentPixels);
    m_nPage = axis.page;
    m_bAutoPage = axis.autoPage;
    m_nPosition = axis.position;
    CRect thumb = vertical ? CRect(m_rcControl.left, axis.thumbStart, m_rcControl.right,
                                   axis.thumbStart + axis.thumbLength)
                           : CRect(axis.thumbStart, m_rcControl.top,
                                   axis.thumbStart + axis.thumbLength, m_rcControl.bottom);
    // A new look once the thumb moved or the bar became (in)active.
    if (thumb != m_rcThumb || axis.scrollable != m_bScrollable) m_bUpdate = 0;
    // Both members are replaced only after the comparison above, which needs their old values to
    // notice a change.
    m_rcThumb = thumb;
    m_bScrollable = axis.scrollable;
    return m_nPosition;
}

// Moves the thumb by a distance in pixels and derives the position from it, the opposite direction
// to LayoutThumb. The return value is the distance really covered, which may be shorter than
// delta; dragging depends on that.
int MScroll::MoveThumb(bool vertical, int delta)
{
    if (delta == 0 || !m_bScrollable) return 0;
    ScrollAxis axis = MakeAxis(vertical);
    axis.ComputePage();
    const int applied = axis.MoveThumb(delta);
    if (applied == 0) return 0;
    // The thumb is shifted directly instead of being laid out again from the position, so it keeps
    // the exact pixel the move arrived at.
    if (vertical)
        m_rcThumb.OffsetRect(0, applied);
    else
        m_rcThumb.OffsetRect(applied, 0);
    m_nPosition = axis.position;
    m_bUpdate = 0;

    // The flag is set only while the parent is being told, so code running inside these calls can
    // recognise a move made by the bar itself. Thumb and position are already up to date by then.
    // The bar must still exist when the calls return, since the flag is cleared afterwards.
    m_bChanging = 1;
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
    // The parent gets the new position even when the bar is hidden; only the redraw above depends
    // on visibility.
    if (m_pParent) m_pParent->OnBaseMessage(m_nID, 8, static_cast<UINT>(m_nPosition), 0);
    m_bChanging = 0;
    return applied;
}

// Follows the pointer through m_nThumbState: 0 is off the thumb, 1 is over it, 2 is dragging. A
// drag goes on even when the pointer leaves the bar, since state 2 is handled before any hit test.
int MScroll::TrackMouseMove(bool vertical, int& anchor, CPoint point)
{
    if (!m_bScrollable || !m_bEnabled) return 0;
    const int along = vertical ? point.y : point.x;
    if (m_nThumbState == 2) {
        // The anchor advances only by what the thumb really moved, so the grabbed point stays
        // under the pointer. If it is 50, the pointer is at 80 and only 20 pixels are free, it
        // becomes 70, and the thumb starts back only once the pointer is below 70.
        anchor += MoveRange(along - anchor);
        return 1;
    }
    if (m_bPressed) return 0;
    const int over = m_rcControl.PtInRect(point) ? 1 : 0;
    const int state = m_rcThumb.PtInRect(point) ? 1 : 0;
    // Without a change of hover state there is nothing to redraw, unless the buffered picture is
    // already out of date.
    if (over == m_bOver && state == m_nThumbState && m_bUpdate) return 0;
    m_bOver = over;
    m_nThumbState = state;
    SetUpdate(0, 0);
    UpdateControl(0, 0);
    return 1;
}

int MScroll::TrackButtonDown(bool vertical, int& anchor, CPoint point)
{
    if (!m_bScrollable || !m_bEnabled) return 0;
    const int along = vertical ? point.y : point.x;
    // A press beside the thumb leaves the anchor and the state alone, so it does not begin a drag.
    // The result is then the distance moved, 0 if the thumb could not move.
    if (!m_rcThumb.PtInRect(point)) {
        // A click on the track beside the thumb moves it by one page.
        ScrollAxis axis = MakeAxis(vertical);
        axis.ComputePage();
        int jump = axis.PageJump();
        // The jump is negated for a click before the thumb, so that the thumb moves towards the
        // pointer.
        if (along < axis.thumbStart) jump = -jump;
        return MoveRange(jump);
    }
    const int old = m_nThumbState;
    m_nThumbState = 2;
    anchor = along;
    if (old == m_nThumbState) return 0;
    UpdateControl(0, 0);
    return 1;
}

int MScroll::TrackButtonUp(int& anchor, CPoint point)
{
    if (!m_bScrollable || !m_bEnabled) return 0;
    // Back to the value the bars are constructed with, meaning that nothing is grabbed.
    anchor = -1;
    const int old = m_nThumbState;
    // Ends the drag. The hit test uses the thumb's present place, so after a page jump that
    // brought it under the pointer the state goes from 0 to 1 and the bar is redrawn.
    m_nThumbState = m_rcThumb.PtInRect(point) ? 1 : 0;
    if (old == m_nThumbState) return 0;
    UpdateControl(0, 0);
    return 1;
}

void MScroll::DrawBar(HDC& dc)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    // The bar is rendered into a memory bitmap and reused until m_bUpdate is cleared. The
    // background is copied in at the same time, so it is as old as the last rendering; whoever
    // changes what lies beneath has to clear m_bUpdate too.
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, w, h);
        if (!m_hMemDC) return;
        // Drawn over whatever lies beneath the bar.
        ::BitBlt(m_hMemDC, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        // A bar with nothing to scroll shows just the copied background and so cannot be seen.
        if (m_bScrollable) {
            // A rail and a thumb with round ends, the thumb in the scroll
            // pictures' grey: the accent from one end would read as a
            // progress bar.
            Gdiplus::Graphics g(m_hMemDC);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            const Gdiplus::Color normal = Manager::GetNormalColor();
            // The rail covers the whole bar. The first colour component is the alpha value: 0x59
            // is 89 of 255, so about a third of the colour covers the background.
            FillPill(g, Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h)),
                     Gdiplus::Color(0x59, normal.GetR(), normal.GetG(), normal.GetB()));
            CRect thumb = m_rcThumb;
            // The memory bitmap starts at the bar's corner, the thumb is kept in the parent's
            // coordinates. For a bar at (300, 20), a thumb at (300, 60) is drawn at (0, 40).
            thumb.OffsetRect(-m_rcControl.left, -m_rcControl.top);
            FillPill(g,
                     Gdiplus::RectF(static_cast<float>(thumb.left), static_cast<float>(thumb.top),
                                    static_cast<float>(thumb.Width()),
                                    static_cast<float>(thumb.Height())),
                     Gdiplus::Color(kThumbColour));
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, w, h, m_hMemDC, 0, 0, SRCCOPY);
}

// Draws one slice of the strip so that its ends keep their length and only the middle is stretched
// along the axis. srcOffset selects the slice: it is an x coordinate in a vertical strip and a y
// coordinate in a horizontal one.
void MScroll::DrawImageSlices(HDC& dc, CRect rect, bool vertical, int srcOffset, int sliceWidth,
                              int sliceHeight)
{
    if (!m_pImage || rect.IsRectEmpty() || sliceWidth <= 0 || sliceHeight <= 0) return;
    Gdiplus::Graphics g(dc);
    const int edge = 6;
    if (vertical) {
        const int sx = srcOffset;
        // With a slice 30 high and a target 100 high, the middle 18 source pixels are stretched to
        // 88. For a target shorter than the two ends the middle shrinks to 0 and the ends overlap.
        const int middleSrc = std::max(sliceHeight - 2 * edge, 0);
        const int middleDst = std::max(rect.Height() - 2 * edge, 0);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.left, rect.top, rect.Width(), edge), sx, 0,
                    sliceWidth, edge, Gdiplus::UnitPixel);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.left, rect.top + edge, rect.Width(), middleDst),
                    sx, edge, sliceWidth, middleSrc, Gdiplus::UnitPixel);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.left, rect.bottom - edge, rect.Width(), edge), sx,
                    sliceHeight - edge, sliceWidth, edge, Gdiplus::UnitPixel);
    } else {
        const int sy = srcOffset;
        const int middleSrc = std::max(sliceWidth - 2 * edge, 0);
        const int middleDst = std::max(rect.Width() - 2 * edge, 0);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.left, rect.top, edge, rect.Height()), 0, sy, edge,
                    sliceHeight, Gdiplus::UnitPixel);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.left + edge, rect.top, middleDst, rect.Height()),
                    edge, sy, middleSrc, sliceHeight, Gdiplus::UnitPixel);
        g.DrawImage(m_pImage, Gdiplus::Rect(rect.right - edge, rect.top, edge, rect.Height()),
                    sliceWidth - edge, sy, edge, sliceHeight, Gdiplus::UnitPixel);
    }
}

// ---------------------------------------------------------------------------
// CScrollVertical, CScrollHorizontal: one bar along each axis
// ---------------------------------------------------------------------------

namespace {

// The bar's strip from the engine's image cache: the frame width is the
// picture's width / columns, the height its height / rows. 0 without a picture.
int TakeStrip(MScroll& bar, const ImgResInfo* info, int frames, int columns, int rows)
{
    // On failure the bar keeps the picture and the sizes it had.
    if (!info || !info->pImage) return 0;
    // Only borrowed: the cache entry goes on owning the picture and has to outlive the bar's use
    // of it.
    bar.m_pImage = info->pImage.get();
    bar.m_nFrameCount = std::max(frames, 1);
    // Whole-number division, so a remainder is dropped. The grid alone determines the size of a
    // slice; frames is merely recorded as the count. A picture 36 wide with three columns gives
    // frames 12 wide.
    bar.m_nFrameWidth = static_cast<int>(bar.m_pImage->GetWidth()) / columns;
    bar.m_nImageHeight = static_cast<int>(bar.m_pImage->GetHeight()) / rows;
    return 1;
}

}  // namespace

// What the two bars do alike, along their axis (Vertical true or false): the
// engine's scroll picture (resource ScrollId) or else the skin file, the
// thumb's pointer handling and its drawing.
#define WEXA_DEFINE_SCROLL_BAR(Class, Vertical, ScrollId, SkinFile)               \
    Class::Class(MObject* owner, unsigned id, CRect rect, int visible)            \
        : MScroll(owner, id, rect, visible),                                      \
          m_nDragAnchor(-1)                                                       \
    {                                                                             \
        m_nThumbState = 0;                                                        \
        SetRange();                                                               \
    }                                                                             \
    Class::~Class() = default;                                                    \
    const wchar_t* Class::GetClassNameW() const                                   \
    {                                                                             \
        return L"" #Class;                                                        \
    }                                                                             \
    void Class::InitControl(PaintManager* manager)                                \
    {                                                                             \
        const UINT id = manager ? manager->ScrollId() : 0;                        \
        if (id != 0)                                                              \
            SetImage(id, CString(L"PNG"), 4);                                     \
        else                                                                      \
            SetImage(SkinFile, 1);                                                \
    }                                                                             \
    void Class::DrawControl(HDC& dc, CRect)                                       \
    {                                                                             \
        DrawBar(dc);                                                              \
    }                                                                             \
    int Class::OnControlMouseMove(UINT, CPoint point)                             \
    {                                                                             \
        return TrackMouseMove(Vertical, m_nDragAnchor, point);                    \
    }                                                                             \
    int Class::OnControlLButtonDown(UINT, CPoint point)                           \
    {                                                                             \
        return TrackButtonDown(Vertical, m_nDragAnchor, point);                   \
    }                                                                             \
    int Class::OnControlLButtonUp(UINT, CPoint point)                             \
    {                                                                             \
        return TrackButtonUp(m_nDragAnchor, point);                               \
    }                                                                             \
    int Class::MoveRange(int delta)                                               \
    {                                                                             \
        return MoveThumb(Vertical, delta);                                        \
    }                                                                             \
    void Class::DrawRange(HDC& dc, CRect rect, int srcX)                          \
    {                                                                             \
        DrawImageSlices(dc, rect, Vertical, srcX, m_nFrameWidth, m_nImageHeight); \
    }

// Each bar lays itself out once in its constructor and picks its picture in InitControl: a nonzero
// resource id from the manager loads a PNG with 4 frames, while no manager or an id of 0 leads to
// the skin file with 1 frame.
WEXA_DEFINE_SCROLL_BAR(CScrollVertical, true, GetScrollVID, L"img_scroll_v.png")
WEXA_DEFINE_SCROLL_BAR(CScrollHorizontal, false, GetScrollHID, L"img_scroll_h.png")

// The vertical strip: three frames side by side (track, thumb, arrows).
int CScrollVertical::SetImage(UINT resourceId, CString resourceType, int frames)
{
    // The picture comes from the manager's cache, so a bar without a manager gets none and reports
    // 0.
    if (!m_pManager || resourceId == 0) return 0;
    return TakeStrip(*this, m_pManager->AddImgResInfo(resourceId, resourceType, frames, 0), frames,
                     3, 1);
}

int CScrollVertical::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!m_pManager || !skinFileName) return 0;
    return TakeStrip(*this, m_pManager->AddImgResInfo(skinFileName, frames), frames, 3, 1);
}

int CScrollVertical::SetRange()
{
    return LayoutThumb(true, true, false);
}
int CScrollVertical::SetRangeEx()
{
    // Differs from SetRange only in the last argument, contentPixels; SetScrollCurrentPosEx takes
    // this way.
    return LayoutThumb(true, true, true);
}

// The horizontal strip: four rows; a skin file also has three columns.
int CScrollHorizontal::SetImage(UINT resourceId, CString resourceType, int frames)
{
    if (!m_pManager || resourceId == 0) return 0;
    // The grid depends on the source. A picture 90 by 48 gives slices of 90 by 12 as a resource,
    // but 30 by 12 as a skin file, which is divided into three columns as well.
    return TakeStrip(*this, m_pManager->AddImgResInfo(resourceId, resourceType, frames, 0), frames,
                     1, 4);
}

int CScrollHorizontal::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!m_pManager || !skinFileName) return 0;
    return TakeStrip(*this, m_pManager->AddImgResInfo(skinFileName, frames), frames, 3, 4);
}

int CScrollHorizontal::SetRange()
{
    // Unlike the vertical bar, this one lays out with pullBack off.
    return LayoutThumb(false, false, false);
}

}  // namespace WEXA
