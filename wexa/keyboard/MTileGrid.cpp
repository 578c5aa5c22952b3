// MTileGrid: the tile grids' items, their layout, scrolling and picks.
#include "MTileGrid.h"

#include "keyboard/PickerCommon.h"

namespace WEXA {

// Keeps a list of tiles and turns mouse input into a hovered and a selected index. A move finds
// the tile under the pointer, a press makes it the selection, and a release over a tile reports
// the selection to the owner with code 2. The item list is guarded by m_itemsLock, which is let go
// before a repaint or a message goes out. Tile rectangles are relative to the control, so hit
// tests shift them to the control's place first. An index of -1 means no tile.
MTileGrid::MTileGrid(MObject* owner, UINT id, CRect rect, int visible, int itemWidth,
                     int itemHeight, int allHeight)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nSelected(-1),
      m_nItemWidth(itemWidth),
      m_nItemHeight(itemHeight),
      m_nAllHeight(allHeight),
      m_nOffset(0)
{}

MTileGrid::~MTileGrid()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

void MTileGrid::AddItem(CString text, int data, CString icon)
{
    auto item = std::make_unique<FUNCITEM_INFO>();
    item->text = text;
    item->data = data;
    // The icon is loaded before the lock is taken, so reading the file does not hold up other
    // users of the list. A missing icon leaves a null pointer and a size of 0, and the item is
    // added all the same.
    item->icon.reset(picker::LoadSkinImage(icon, true, item->iconWidth, item->iconHeight));
    CAutoLock lock(m_itemsLock);
    m_items.push_back(std::move(item));
}

void MTileGrid::ClearList()
{
    {
        CAutoLock lock(m_itemsLock);
        m_items.clear();
        // Both indices go back to -1 together with the items, since they would otherwise point
        // into an empty list.
        m_nHover = m_nSelected = -1;
    }
    picker::Repaint(this);
}

void MTileGrid::SetCurData(int data)
{
    {
        CAutoLock lock(m_itemsLock);
        // The first match wins: with data 5, 7, 7 a call for 7 selects index 1. Without a match
        // the old selection stays.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->data == data) {
                m_nSelected = static_cast<int>(i);
                break;
            }
    }
    picker::Repaint(this);
}

void MTileGrid::SetSelectItem(int index)
{
    if (index == m_nSelected) return;
    m_nSelected = index;
    picker::Repaint(this);
}

int MTileGrid::GetCurData()
{
    return GetItemData(m_nSelected);
}

int MTileGrid::GetItemData(int index)
{
    CAutoLock lock(m_itemsLock);
    // A bad index gives 0, the same as an item whose data is 0, so callers cannot tell the two
    // apart by the result.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)]->data;
}

int MTileGrid::SetItemText(int index, CString text)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[static_cast<size_t>(index)]->text = text;
    return 1;
}

CString MTileGrid::GetItemText(int index)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    return m_items[static_cast<size_t>(index)]->text;
}

int MTileGrid::GetItemCount()
{
    CAutoLock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
}

CRect MTileGrid::GetItemRect(int index)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CRect();
    return CRect(m_items[static_cast<size_t>(index)]->rect);
}

LONG MTileGrid::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if ((id == 1 || id == 2) && code == 8) picker::Repaint(this);
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

int MTileGrid::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    if (m_rcControl.PtInRect(point)) {
        CAutoLock lock(m_itemsLock);
        // The tile already hovered is tried first, and a pointer still inside it ends the call
        // without a scan or a repaint. The upper bound matters because the list may have been
        // cleared or refilled since the last move.
        if (m_nHover >= 0 && m_nHover < static_cast<int>(m_items.size())) {
            // A copy is shifted, so the stored rectangle stays relative to the control: with the
            // control at left 100, a tile at left 10 is tested at 110.
            RECT r = m_items[static_cast<size_t>(m_nHover)]->rect;
            ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
            if (::PtInRect(&r, point)) {
                SetCursorEx(L"hand");
                return 0;
            }
        }
        // Cleared before the scan, so a point in a gap between tiles ends with no hover.
        m_nHover = -1;
        for (size_t i = 0; i < m_items.size(); ++i) {
            RECT r = m_items[i]->rect;
            ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
            if (::PtInRect(&r, point)) {
                m_nHover = static_cast<int>(i);
                break;
            }
        }
    } else {
        m_nHover = -1;
        SetCursorEx(L"arrow");
    }
    if (m_nHover != before) picker::Repaint(this);
    return 1;
}

int MTileGrid::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (!m_rcControl.PtInRect(point) || m_nHover < 0) return 1;
    m_nSelected = m_nHover;
    picker::Repaint(this);
    return 1;
}

int MTileGrid::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    // The message carries the selection made by the press, not the tile under the release: a press
    // on tile 2 let go over tile 4 reports 2.
    if (m_rcControl.PtInRect(point) && m_nHover >= 0)
        SendMessageW(2, 0, static_cast<LONG_PTR>(m_nSelected));
    return 1;
}

void MTileGrid::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    PlaceScrollBars(rect, BAR_WIDTH, false);
    // The content height is the fixed one given to the constructor, so adding items does not
    // change the scroll range.
    FitScrollBar(m_pScrollVertical, m_nAllHeight, m_rcControl.Height());
}

int MTileGrid::OnControlScroll(int, UINT down, CPoint)
{
    if (picker::WheelBar(this, down == 1)) picker::Repaint(this);
    return 1;
}

}  // namespace WEXA
