// MListBoxEx: the grid of text cells, its scrolling and its selection.
#include "MListBoxEx.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "MRender.h"
#include "MScroll.h"
#include "Manager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows a scrollable grid of text cells with a hovered and a selected cell. DrawControl lays the
// items out row by row, draws them into a buffer as tall as the whole content and stores each
// cell's rectangle in its item; the mouse handlers hit-test against those stored rectangles, so a
// cell can be hit only after it has been laid out. Hover and selection are indexes into m_items,
// with -1 for none. The content height is not measured from the items: SetAllItemHeight supplies
// it, and the scroll bar, the buffer and the scroll offset follow from it.
WEXA_REGISTER_CONTROL(MListBoxEx, new MListBoxEx(a.owner, a.id, a.rect, a.visible, a.enabled));

// The content height starts at 0, and DrawControl draws nothing until SetAllItemHeight has given a
// positive one.
MListBoxEx::MListBoxEx(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nSelect(-1),
      m_nItemWidth(130),
      m_nItemHeight(50),
      m_nSplitX(5),
      m_nSplitY(5),
      m_nAllHeight(0),
      m_nScrollOffset(0)
{
    m_bEnabled = enabled;
}

MListBoxEx::~MListBoxEx()
{
    ClearList();
}

void MListBoxEx::Repaint(int erase)
{
    paint::Repaint(this, erase);
}

void MListBoxEx::AddItem(CString text, int data, CString iconFile)
{
    // No repaint is requested here, and the grid rectangle comes only with the next layout in
    // DrawControl.
    m_items.push_back(PROFILEITEM_INFO::Make(text, data, iconFile, 2));
}

void MListBoxEx::ClearList()
{
    {
        // The indexes are reset under the same lock as the list, so neither can point at an item
        // that is gone.
        CAutoLock lock(m_itemLock);
        m_items.clear();
        m_nHover = -1;
        m_nSelect = -1;
    }
    Repaint(1);
}

// The first match wins: with data 7, 9, 9 a call for 9 selects index 1. Without a match the old
// selection stays.
void MListBoxEx::SetCurData(int data)
{
    {
        CAutoLock lock(m_itemLock);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->nData == data) {
                m_nSelect = static_cast<int>(i);
                break;
            }
    }
    Repaint(1);
}

int MListBoxEx::GetCurData()
{
    CAutoLock lock(m_itemLock);
    // No selection also returns 0, so callers cannot tell it from an item whose data is 0.
    if (m_nSelect < 0 || m_nSelect >= static_cast<int>(m_items.size())) return 0;
    return m_items[m_nSelect]->nData;
}

int MListBoxEx::GetItemData(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[index]->nData;
}

void MListBoxEx::SetSelectItem(int index)
{
    {
        CAutoLock lock(m_itemLock);
        // Out of range means no selection: with 3 items, index 3 becomes -1.
        if (index < 0 || index >= static_cast<int>(m_items.size())) index = -1;
    }
    if (index == m_nSelect) return;
    m_nSelect = index;
    Repaint(1);
}

int MListBoxEx::SetItemText(int index, CString text)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    // Only the stored text changes; it shows when the buffer is next redrawn.
    m_items[index]->strText = text;
    return 1;
}

CString MListBoxEx::GetItemText(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    return m_items[index]->strText;
}

// The rectangle is relative to the control's corner and already scrolled, as of the last layout:
// at offset 60 the first cell's top is -60.
CRect MListBoxEx::GetItemRect(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CRect(0, 0, 0, 0);
    return CRect(m_items[index]->rcItem);
}

int MListBoxEx::GetLightCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

void MListBoxEx::SetWitdhAndHeight(int width, int height)
{
    m_nItemWidth = width;
    m_nItemHeight = height;
}

void MListBoxEx::SetItemSplit(int x, int y)
{
    m_nSplitX = x;
    m_nSplitY = y;
}

void MListBoxEx::SetAllItemHeight(int height)
{
    m_nAllHeight = height;
    // Placing the control again at its present rectangle refits the scroll bar to the new height
    // before the repaint.
    SetControlRect(m_rcControl);
    Repaint(1);
}

void MListBoxEx::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    CAutoLock lock(m_childLock);
    PlaceScrollBars(rect, m_nScrollThickness, false);
    FitScrollBar(m_pScrollVertical, m_nAllHeight, rect.Height());
}

int MListBoxEx::DrawWidth() const
{
    int w = m_rcControl.Width();
    // Keeps the columns from running under a visible scroll bar.
    if (m_pScrollVertical && m_pScrollVertical->m_bVisible) w -= m_nScrollThickness;
    return w;
}

void MListBoxEx::DrawControl(HDC& dc, CRect)
{
    const int W = DrawWidth();
    const int H = m_rcControl.Height();
    int offset = 0;
    // Maps the bar position to pixels: content 500, control 200, range 100 and position 50 give 50
    // * 300 / 100 = 150. The product is taken in 64 bits so that it cannot overflow.
    if (m_nAllHeight > H && m_pScrollVertical) {
        const int max = m_pScrollVertical->GetScrollMaxRange();
        if (max > 0)
            offset =
                static_cast<int>(static_cast<long long>(m_pScrollVertical->GetScrollCurrentPos()) *
                                 (m_nAllHeight - H) / max);
    }
    // The item rectangles include the offset, so a scroll needs a new layout as well as another
    // part of the buffer.
    if (offset != m_nScrollOffset) m_bUpdate = 0;
    m_nScrollOffset = offset;
    if (W <= 0 || H <= 0 || m_nAllHeight <= 0) return;

    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, W, m_nAllHeight);
        if (!m_hMemDC) return;
        RECT all = {0, 0, W, m_nAllHeight};
        // The buffer starts white, then its top rows take what already lies under the control;
        // rows beyond the control's height stay white.
        FillRect(m_hMemDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ::BitBlt(m_hMemDC, 0, 0, W, std::min(H, m_nAllHeight), dc, m_rcControl.left,
                 m_rcControl.top, SRCCOPY);
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        paint::ControlFont font(this);
        CAutoLock lock(m_itemLock);
        // Starting at -offset puts the rectangles in view coordinates for hit-testing; the drawing
        // position adds the offset back.
        int x = 0, y = -offset;
        for (size_t i = 0; i < m_items.size(); ++i) {
            PROFILEITEM_INFO* item = m_items[i].get();
            item->rcItem = {x, y, x + m_nItemWidth, y + m_nItemHeight};
            // Selection takes precedence over hover when one cell is both.
            const int frame = static_cast<int>(i) == m_nSelect  ? 2
                              : static_cast<int>(i) == m_nHover ? 1
                                                                : 0;
            // Cells are drawn into the buffer at their content position.
            const int by = y + offset;
            if (m_pImage && m_nFrameWidth > 0)
                g.DrawImage(m_pImage, Gdiplus::Rect(x, by, m_nItemWidth, m_nItemHeight),
                            frame * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight,
                            Gdiplus::UnitPixel);
            paint::DrawText(
                g, font.get(), item->strText,
                Gdiplus::RectF(static_cast<float>(x), static_cast<float>(by),
                               static_cast<float>(m_nItemWidth), static_cast<float>(m_nItemHeight)),
                m_clrText.GetValue(), Gdiplus::StringAlignmentCenter,
                Gdiplus::StringAlignmentCenter);
            x += m_nItemWidth + m_nSplitX;
            // The check comes after a cell is placed, so even a narrow control gets one cell per
            // row. With W 405, cells of 130 and gaps of 5, x runs 0, 135, 270 and wraps at 405:
            // three columns.
            if (x >= W - m_nItemWidth) {
                x = 0;
                y += m_nItemHeight + m_nSplitY;
            }
        }
    }
    // Stops at the end of the content: with 150 rows in a control of 200, only 150 are copied.
    const int shown = std::min(H, m_nAllHeight - offset);
    if (shown > 0)
        ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, shown, m_hMemDC, 0, offset, SRCCOPY);
}

int MListBoxEx::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int old = m_nHover;
    if (!m_rcControl.PtInRect(point)) {
        m_nHover = -1;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    } else {
        CAutoLock lock(m_itemLock);
        // Shortcut for moves within the same cell. The index is checked again because the list may
        // have changed since the last move.
        if (m_nHover >= 0 && m_nHover < static_cast<int>(m_items.size())) {
            CRect r(m_items[m_nHover]->rcItem);
            r.OffsetRect(m_rcControl.left, m_rcControl.top);
            if (r.PtInRect(point)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return 0;
            }
        }
        // Searches all cells afresh. The hand cursor follows at the next move inside the found
        // cell, through the shortcut above.
        m_nHover = -1;
        for (size_t i = 0; i < m_items.size(); ++i) {
            CRect r(m_items[i]->rcItem);
            r.OffsetRect(m_rcControl.left, m_rcControl.top);
            if (r.PtInRect(point)) {
                m_nHover = static_cast<int>(i);
                break;
            }
        }
    }
    if (m_nHover != old) Repaint(1);
    return 1;
}

int MListBoxEx::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetLightCount()) {
        // The press only selects; the owner is told on release.
        m_nSelect = m_nHover;
        Repaint(1);
    }
    return 1;
}

int MListBoxEx::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    // The message carries the selection made by the press, even when the release is over another
    // cell.
    if (m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetLightCount())
        SendMessageW(2, 0, m_nSelect);
    return 1;
}

int MListBoxEx::OnControlScroll(int, UINT down, CPoint)
{
    CScrollVertical* bar = m_pScrollVertical;
    if (!bar) return 1;
    // Repaints only if the bar reports a change; DrawControl then reads the new position.
    if (bar->ScrollRow(down == 1 ? 10 : -10)) Repaint(1);
    return 1;
}

LONG MListBoxEx::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // A bar's code 8 makes DrawControl recompute the offset; the message still goes on to the
    // panel.
    if ((id == MScroll::VERTICAL_BAR_ID || id == MScroll::HORIZONTAL_BAR_ID) && code == 8 &&
        m_bVisible)
        Repaint(1);
    return MPanel::OnMessage(id, code, wparam, lparam);
}

}  // namespace WEXA
