// MTabCtrl and MTabLayout: the tab strip, its items and selection, and the page
// panel it shows.
#include "MTabCtrl.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <typeinfo>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "GdiOwners.h"

namespace WEXA {

// Runs a strip of tabs, horizontal or vertical, in which a tab may own an icon and point to a page
// control. Changes to items or to the control's rectangle lead to RefreshItems, which places the
// tabs, corrects the indices and shows the selected page. A click goes through SetSelectItem,
// which stores the index, notifies, switches pages and may start a slide that OnControlTimer
// advances and DrawSubControls paints. Indices of -1 mean no tab, and tab rectangles share the
// coordinates of m_rcControl. The strip is painted from a kept picture, so hover and selection
// need just copies.
WEXA_REGISTER_CONTROL(MTabCtrl, new MTabCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(MTabLayout, new MTabLayout(a.owner, a.id, a.rect, a.visible));

namespace {

const Gdiplus::ARGB kCaptionActive = 0xFF4977E5;
// Tabs that are not chosen stand on the dark side bar.
const Gdiplus::ARGB kCaptionNormal = 0xFFAEB6C4;

// The right and bottom edges are left out, so of two tabs that share an edge only one holds a
// point on it. The zero rectangle given to a hidden tab holds no point at all, which keeps that
// tab from being hovered or clicked.
bool RectHolds(const RECT& r, CPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Where a page draws: its rectangle and those of its shown controls and
// areas, which may reach beyond it (a page's card begins left of its panel).
// Shown or hidden, all of it is drawn again, or a strip of the page stays on
// the screen after it went.
CRect PageArea(MControl* page)
{
    CRect area = page->m_rcControl;
    // Each list is read under its own lock, and the first lock is released before the second is
    // taken, so the two are not held together here.
    auto join = [&](CCriticalLock& lock, const std::vector<MControl*>& children) {
        CAutoLock hold(lock);
        for (const MControl* child : children)
            if (child && child->m_bVisible && !child->m_rcControl.IsRectEmpty())
                area.UnionRect(&area, &child->m_rcControl);
    };
    join(page->m_areaLock, page->m_areas);
    join(page->m_childLock, page->m_controls);
    return area;
}

}  // namespace

MTabCtrl::MTabCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_type(TAB_TYPE_HORIZONTAL),
      m_nCtrlHeight(0),
      m_nCtrlWidth(0),
      m_nItemWidth(0),
      m_nItemMaxWidth(0),
      m_nItemMinWidth(0),
      m_nItemHeight(0),
      m_nItemMaxHeight(0),
      m_nItemMinHeight(0),
      m_nLeftPadding(0),
      m_nRightPadding(0),
      m_nTopPadding(0),
      m_nBottomPadding(0),
      m_nHover(-1),
      m_nSelected(-1),
      m_nPrevious(-1),
      m_bSlideEnabled(0),
      m_nSlideSteps(10),
      m_nSlideX(0),
      m_nSlideY(0),
      m_rcUpdate(0, 0, 0, 0),
      m_bTabTips(1),
      m_nLastTip(-1)
{
    // The sizes start at 0, meaning not known yet: layout then takes them from a tab's rectangle
    // or picture.
    SetTextColor(Gdiplus::Color(0xE1C8C8C8));
    m_uAlignment = 1;
    m_nFrameCount = 3;
}

MTabCtrl::~MTabCtrl()
{
    // The items hold plain pointers to their pictures, so the strip deletes them itself. The pages
    // are not deleted here.
    for (TabItemInfo& item : m_items) {
        delete item.image;
        item.image = nullptr;
    }
    m_items.clear();
}

// ---- notifications ----

LONG MTabCtrl::OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return OnMessage(id, code, wparam, lparam);
}

LONG MTabCtrl::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Messages that reach the strip, its own or those passed in by OnBaseMessage, climb to the
    // parent; without a parent the answer is 0.
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

void MTabCtrl::Repaint(int erase)
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, erase, this);
}

void MTabCtrl::ShowPage(MControl* page, int visible)
{
    // Visibility is compared as true or false, so 1 and another nonzero value count as the same. A
    // page already in the wanted state causes no repaint, which lets callers run this over every
    // tab.
    if (!page || (page->m_bVisible != 0) == (visible != 0)) return;
    page->SetControlVisible(visible);
    if (page->m_pParent) page->m_pParent->OnControlUpdate(PageArea(page), 1, page);
}

// ---- tabs ----

int MTabCtrl::InsertItem(UINT id, const wchar_t* text, const wchar_t* iconFile, MControl* page,
                         int frames, int width)
{
    TabItemInfo item = {};
    item.visible = 1;
    item.id = id;
    item.text = text ? text : L"";
    // A count of -1 stands for 3 frames, and anything else below 1 is raised to 1 so that the
    // division of the picture's width has a valid divisor. A picture 90 wide with 3 frames gives
    // an icon width of 30.
    item.imageCount = frames == -1 ? 3 : frames;
    if (item.imageCount < 1) item.imageCount = 1;
    item.tipFlag = 0;
    item.control = page;
    if (iconFile && *iconFile) {
        gdi::Owned<Gdiplus::Image> image(MRender::LoadStillPicture(GetSkinsPath() + iconFile));
        if (image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0) {
            item.imageWidth = static_cast<int>(image->GetWidth()) / item.imageCount;
            item.imageHeight = static_cast<int>(image->GetHeight());
            item.image = image.release();  // the strip's from here on
        }
    }
    // With no width given, the tab is as wide as one icon frame. This rectangle is provisional:
    // layout reads its width while the common size is still 0, then replaces it.
    const int w = width != 0 ? width : item.imageWidth;
    item.rect = {m_rcControl.left, m_rcControl.top, m_rcControl.left + w, m_rcControl.bottom};
    return InsertItem(-1, item);
}

int MTabCtrl::InsertItem(int position, const TabItemInfo& item)
{
    // A position below 0 or past the last item appends. The copy stored here carries the picture
    // pointer, so from now on the strip is the one to delete it.
    if (position < 0 || position >= GetItemCount())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + position, item);

    int x = m_rcControl.left + m_nLeftPadding;
    int y = m_rcControl.top + m_nTopPadding;
    for (TabItemInfo& tab : m_items) {
        if (m_type == TAB_TYPE_HORIZONTAL) {
            // The first tab met while the common width is 0 sets it for the rest. With the
            // control's left at 10, a left padding of 5 and a first tab 90 wide, the tabs start at
            // x 15, 105 and 195.
            if (m_nItemWidth == 0) m_nItemWidth = tab.rect.right - tab.rect.left;
            if (m_nCtrlHeight == 0) m_nCtrlHeight = tab.imageHeight;
            tab.rect = {x, y, x + m_nItemWidth, y + m_nCtrlHeight};
            x += m_nItemWidth;
        } else if (m_type == TAB_TYPE_VERTICAL) {
            if (m_nItemHeight == 0) m_nItemHeight = tab.imageHeight;
            if (m_nCtrlWidth == 0) m_nCtrlWidth = tab.rect.right - tab.rect.left;
            tab.rect = {x, y, x + m_nCtrlWidth, y + m_nCtrlHeight};
            y += m_nCtrlHeight;
        }
        tab.buttonState = 0;
    }
    if (m_type == TAB_TYPE_HORIZONTAL)
        SetItemWidth(m_nItemMaxWidth, m_nItemMinWidth, 1);
    else if (m_type == TAB_TYPE_VERTICAL)
        SetItemHeight(m_nItemMaxHeight, m_nItemMinHeight, 1);
    Repaint(1);
    return 1;
}

TabItemInfo* MTabCtrl::GetItemInfo(int index)
{
    return ValidIndex(index) ? &m_items[static_cast<size_t>(index)] : nullptr;
}

namespace {

// The items' size along the strip for SetItemWidth / SetItemHeight: the
// limits are kept; with items, the maximum, or with a minimum above 0 the
// room shared by the count items held to the limits. True when size changed.
bool FitItemSize(int& size, int& maxSize, int& minSize, int room, int count, int maximum,
                 int minimum)
{
    maxSize = maximum;
    minSize = minimum;
    // With no items the limits are still stored, ready for the next insertion, and the division by
    // count is avoided.
    if (count <= 0) return false;
    int s = maximum;
    if (minimum > 0) {
        // Take limits of 60 and 120 and a room of 400: 5 items get 80 each, 8 items would get 50
        // and are held at 60, and 2 items would get 200 and are held at 120. At the lower limit
        // the tabs may need more than the room there is.
        const int f = room / count;
        s = f < minimum ? minimum : (f >= maximum ? maximum : f);
    }
    if (s == size) return false;
    size = s;
    return true;
}

}  // namespace

void MTabCtrl::SetItemWidth(int maximum, int minimum, int layoutNow)
{
    // The room is the control's width less both side paddings. RefreshItems runs from here only
    // when the size changed and layoutNow is set; DeleteItem and SetControlRect pass 0 because
    // they call it themselves afterwards, which saves a second layout.
    const int room = m_rcControl.right - m_nRightPadding - m_nLeftPadding - m_rcControl.left;
    if (FitItemSize(m_nItemWidth, m_nItemMaxWidth, m_nItemMinWidth, room, GetItemCount(), maximum,
                    minimum) &&
        layoutNow)
        RefreshItems();
}

void MTabCtrl::SetItemHeight(int maximum, int minimum, int layoutNow)
{
    const int room = m_rcControl.bottom - m_nBottomPadding - m_nTopPadding - m_rcControl.top;
    if (FitItemSize(m_nItemHeight, m_nItemMaxHeight, m_nItemMinHeight, room, GetItemCount(),
                    maximum, minimum) &&
        layoutNow)
        RefreshItems();
}

void MTabCtrl::PlaceItems(bool skipHidden, int verticalGap)
{
    int x = m_rcControl.left + m_nLeftPadding;
    int y = m_rcControl.top + m_nTopPadding;
    for (TabItemInfo& tab : m_items) {
        // A hidden tab gets an empty rectangle and does not advance the position, so the tabs
        // after it close the gap. The hit tests and the copying of tabs while drawing rely on that
        // empty rectangle to pass it over.
        if (skipHidden && !tab.visible) {
            tab.rect = {0, 0, 0, 0};
            continue;
        }
        if (m_type == TAB_TYPE_HORIZONTAL) {
            // A common width of 0 is taken from the rectangle the tab already has. This matters
            // when no maximum is set: FitItemSize then stores 0, and a first tab laid out 90 wide
            // brings the width back to 90 here.
            if (m_nItemWidth == 0) m_nItemWidth = tab.rect.right - tab.rect.left;
            if (m_nCtrlHeight == 0) m_nCtrlHeight = tab.imageHeight;
            tab.rect = {x, y, x + m_nItemWidth, y + m_nCtrlHeight};
            x += m_nItemWidth;
        } else if (m_type == TAB_TYPE_VERTICAL) {
            if (m_nItemHeight == 0) m_nItemHeight = tab.imageHeight;
            if (m_nCtrlWidth == 0) m_nCtrlWidth = tab.rect.right - tab.rect.left;
            tab.rect = {x, y, x + m_nCtrlWidth, y + m_nCtrlHeight};
            y += m_nCtrlHeight + verticalGap;
        }
    }
}

void MTabCtrl::RefreshItems()
{
    // The gap of 1 separates vertical tabs by one pixel; horizontal tabs ignore it.
    PlaceItems(true, 1);
    const int count = GetItemCount();
    // A selection past the end moves to the last visible tab, or to -1 if none is visible. With
    // three tabs and index 2 selected, deleting one leaves two, so index 1 is taken if it is
    // visible. The notification that SetSelectItem sends does not go out for this change.
    if (m_nSelected >= count) {
        m_nSelected = -1;
        for (int i = count - 1; i >= 0; --i)
            if (m_items[static_cast<size_t>(i)].visible) {
                m_nSelected = i;
                break;
            }
    }
    if (m_nHover >= count) m_nHover = -1;
    // While the tab is hidden its owner decides what shows in the pages' place
    // (another panel may stand there): the pages wait until the tab is shown
    // again, which shows the selected one.
    if (m_bVisible)
        for (int i = 0; i < count; ++i)
            ShowPage(m_items[static_cast<size_t>(i)].control, i == m_nSelected ? 1 : 0);
    Repaint(1);
}

void MTabCtrl::DeleteItem(int index)
{
    if (!ValidIndex(index)) return;
    TabItemInfo& item = m_items[static_cast<size_t>(index)];
    // The page is removed along with its tab only if it is among this control's children, as a
    // panel from CreatePanel is; a page that lives elsewhere is left alone. The lock covers just
    // the search and is released before RemoveControl is called.
    if (item.control) {
        bool child = false;
        {
            CAutoLock lock(m_childLock);
            child =
                std::find(m_controls.begin(), m_controls.end(), item.control) != m_controls.end();
        }
        if (child) RemoveControl(item.control);
    }
    // The picture must go before the erase, since the item holds the only pointer to it and the
    // reference is no longer valid afterwards.
    delete item.image;
    m_items.erase(m_items.begin() + index);
    if (m_type == TAB_TYPE_HORIZONTAL)
        SetItemWidth(m_nItemMaxWidth, m_nItemMinWidth, 0);
    else if (m_type == TAB_TYPE_VERTICAL)
        SetItemHeight(m_nItemMaxHeight, m_nItemMinHeight, 0);
    RefreshItems();
}

int MTabCtrl::SetItemText(int index, const wchar_t* text)
{
    if (!ValidIndex(index)) return 0;
    // This only stores the text: neither layout nor a repaint is started from here.
    m_items[static_cast<size_t>(index)].text = text ? text : L"";
    return 1;
}

void MTabCtrl::SetItemVisible(int index, int visible)
{
    // Shown or hidden as it was: nothing moves, and the tab's kept picture
    // (every item in each of its states) stays as it is.
    if (!ValidIndex(index) || (m_items[static_cast<size_t>(index)].visible != 0) == (visible != 0))
        return;
    m_items[static_cast<size_t>(index)].visible = visible;
    RefreshItems();
}

int MTabCtrl::GetItemVisible(int index) const
{
    // A bad index gives 0, the same answer as for a hidden tab.
    return ValidIndex(index) ? m_items[static_cast<size_t>(index)].visible : 0;
}

int MTabCtrl::GetItemID(int index) const
{
    return ValidIndex(index) ? static_cast<int>(m_items[static_cast<size_t>(index)].id) : 0;
}

void MTabCtrl::SetItemImage(int index, const wchar_t* iconFile)
{
    if (!ValidIndex(index)) return;
    TabItemInfo& item = m_items[static_cast<size_t>(index)];
    // The old picture is dropped before the new one is tried, so a null or empty name clears the
    // icon, and a failed load leaves the tab with no icon and sizes of 0. The frame count given at
    // insertion stays in force.
    delete item.image;
    item.image = nullptr;
    item.imageWidth = item.imageHeight = 0;
    if (!iconFile || !*iconFile) return;
    gdi::Owned<Gdiplus::Image> image(MRender::LoadStillPicture(GetSkinsPath() + iconFile));
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return;
    item.imageWidth = static_cast<int>(image->GetWidth()) / std::max(item.imageCount, 1);
    item.imageHeight = static_cast<int>(image->GetHeight());
    item.image = image.release();
}

MControl* MTabCtrl::CreatePanel(const wchar_t* className, UINT id, CRect rect)
{
    // MTabLayout is the only class name accepted; any other, or null, gives null. The new panel
    // becomes a child of the strip but belongs to no tab until the caller hands it to InsertItem
    // as a page.
    if (!className || wcscmp(className, L"MTabLayout") != 0) return nullptr;
    auto* panel = new MTabLayout(this, id, rect, 1);
    if (m_pManager) panel->SetManager(m_pManager);
    CAutoLock lock(m_childLock);
    m_controls.push_back(panel);
    return panel;
}

void MTabCtrl::SetTabTooltip(int index, const wchar_t* text)
{
    // The index of the last tip stops the same tab's tip from being set again at every move. It is
    // recorded even when the tab's tip flag is off, and OnControlMouseMove resets it once the
    // pointer leaves the control.
    if (!ValidIndex(index) || index == m_nLastTip) return;
    const TabItemInfo& item = m_items[static_cast<size_t>(index)];
    if (item.tipFlag) SetTooltip(CString(text ? text : L""), CRect(item.rect));
    m_nLastTip = index;
}

int MTabCtrl::PtInTabButton(CPoint point, const TabItemInfo& item) const
{
    // The button's rectangle is relative to the control's corner, unlike the tab's own rectangle,
    // so it is shifted before the test.
    RECT r = item.buttonRect;
    ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
    return RectHolds(r, point) ? 1 : 0;
}

// ---- selection ----

int MTabCtrl::SetSelectItem(int index)
{
    // An index that is out of range or already selected changes nothing and sends nothing; the
    // current selection is returned.
    if (index == m_nSelected || index < 0 || index >= GetItemCount()) return m_nSelected;
    const int previous = m_nSelected;
    m_nPrevious = m_nSelected;
    m_nSelected = index;
    m_nHover = -1;
    // The message goes out after the new index is stored and before the pages are switched, so a
    // handler that asks for the selection gets the new one while the old page still shows.
    SendMessageW(2, static_cast<UINT_PTR>(index), 0);
    // Another item chosen while the owner was told of this one (a switch
    // made from inside its handler) has shown its own page: that one stands.
    if (m_nSelected != index) return previous;
    for (int i = 0; i < GetItemCount(); ++i)
        ShowPage(m_items[static_cast<size_t>(i)].control, i == index ? 1 : 0);
    if (m_bSlideEnabled) {
        // A new slide starts from offset 0 even if an earlier one was still running.
        m_nSlideX = m_nSlideY = 0;
        m_bRunning = 1;
        if (m_pManager) m_pManager->SetTimer(this, SLIDE_TIMER_KEY, SLIDE_TIMER_MS);
    }
    Repaint(0);
    return previous;
}

// ---- control operations ----

void MTabCtrl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    if (m_type == TAB_TYPE_HORIZONTAL)
        SetItemWidth(m_nItemMaxWidth, m_nItemMinWidth, 0);
    else if (m_type == TAB_TYPE_VERTICAL)
        SetItemHeight(m_nItemMaxHeight, m_nItemMinHeight, 0);
    // Called whether or not the item size changed, since a control that only moved still needs its
    // tabs placed at the new corner.
    RefreshItems();
}

void MTabCtrl::SetControlVisible(int visible)
{
    // The flag is set first, and then the selected page is shown or the pages that are visible are
    // hidden. This makes up for RefreshItems, which leaves the pages alone while the strip is
    // hidden.
    m_bVisible = visible;
    for (int i = 0; i < GetItemCount(); ++i) {
        MControl* page = m_items[static_cast<size_t>(i)].control;
        if (!page) continue;
        if (visible && i == m_nSelected)
            ShowPage(page, 1);
        else if (page->m_bVisible)
            ShowPage(page, 0);
    }
}

void MTabCtrl::SetControlWndVisible(int) {}

int MTabCtrl::OnCheckMouseResponse(UINT, CPoint point)
{
    CRect band = m_rcControl;
    if (m_type == TAB_TYPE_HORIZONTAL)
        band.bottom = std::min<LONG>(band.bottom, band.top + m_nCtrlHeight);
    else if (m_type == TAB_TYPE_VERTICAL)
        band.right = std::min<LONG>(band.right, band.left + m_nCtrlWidth);
    // The answer is 0 only for bare strip, inside the band but on no visible tab. With tabs
    // covering 270 of a strip 300 wide, a point over the last 30 gives 0, while a point below the
    // strip gives 1.
    if (!band.PtInRect(point)) return 1;
    for (const TabItemInfo& tab : m_items)
        if (tab.visible && RectHolds(tab.rect, point)) return 1;
    return 0;
}

int MTabCtrl::OnControlMouseMove(UINT, CPoint point)
{
    const int before = m_nHover;
    if (!m_rcControl.PtInRect(point)) {
        m_nHover = -1;
        m_nLastTip = -1;
        ClearTooltip();
    } else if (ValidIndex(m_nHover) &&
               RectHolds(m_items[static_cast<size_t>(m_nHover)].rect, point)) {
        const TabItemInfo& tab = m_items[static_cast<size_t>(m_nHover)];
        SetTooltip(tab.text, CRect(tab.rect));
        if (m_bTabTips && tab.tipFlag) SetTabTooltip(m_nHover, tab.text);
        return 0;
    } else {
        m_nHover = -1;
        ClearTooltip();
        for (int i = 0; i < GetItemCount(); ++i)
            if (RectHolds(m_items[static_cast<size_t>(i)].rect, point)) {
                m_nHover = i;
                break;
            }
    }
    // The return value 1 reports a changed hover. Repaint gets 0 because the hovered look is
    // copied from the kept picture.
    if (m_nHover != before) {
        if (m_bVisible) Repaint(0);
        return 1;
    }
    return m_bVisible ? 0 : 1;
}

int MTabCtrl::OnControlLButtonDown(UINT, CPoint)
{
    return 0;
}

int MTabCtrl::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    // The tab under the pointer at the release, whether or not a move came
    // before the click to set the hover (a click may arrive without one).
    int under = -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (RectHolds(m_items[static_cast<size_t>(i)].rect, point)) {
            under = i;
            break;
        }
    if (!ValidIndex(under)) return 0;
    m_nHover = under;
    // A real change of selection sets the hover back to -1, so the hover stored just above lasts
    // only when the tab was already selected. SetSelectItem also returns without painting in that
    // case, and the Repaint below covers it.
    SetSelectItem(under);
    Repaint(0);
    return 0;
}

int MTabCtrl::OnControlScroll(int step, UINT down, CPoint point)
{
    if (!ValidIndex(m_nSelected)) return 0;
    const TabItemInfo& tab = m_items[static_cast<size_t>(m_nSelected)];
    // The selected page gets the wheel only while the pointer is over its own tab.
    if (!tab.control || !RectHolds(tab.rect, point)) return 0;
    return tab.control->OnScroll(step, down, point);
}

int MTabCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!ValidIndex(m_nSelected)) return 0;
    MControl* page = m_items[static_cast<size_t>(m_nSelected)].control;
    return page ? page->OnKeyDown(key, repeat, flags) : 0;
}

int MTabCtrl::OnControlKeyUp(UINT, UINT, UINT)
{
    return 0;
}

// ---- slide ----

int MTabCtrl::OnControlTimer()
{
    if (!m_bRunning || m_nPrevious == -1) return 0;
    const bool forward = m_nSelected > m_nPrevious;
    const bool horizontal = m_type == TAB_TYPE_HORIZONTAL;
    const int d = horizontal ? m_rcControl.Width() : m_rcControl.Height();
    // A width of 300 in 10 steps moves 30 at a time and ends at the tenth tick. A width of 305
    // also moves 30, stands at 300 after ten ticks and ends at the eleventh. Going to a lower
    // index, the offset runs below zero and the slide ends once it reaches -d.
    const int step = d / std::max(m_nSlideSteps, 1);
    int& offset = horizontal ? m_nSlideX : m_nSlideY;
    if (forward) {
        offset += step;
        if (offset >= d) m_bRunning = 0;
    } else {
        offset -= step;
        if (d + offset < 1) m_bRunning = 0;
    }
    // A step of 0 (a control narrower than the step count) would never end.
    if (step <= 0) m_bRunning = 0;
    if (m_bVisible && m_pParent && !m_rcUpdate.IsRectEmpty())
        m_pParent->OnControlUpdate(m_rcUpdate, 0, this);
    return 1;
}

int MTabCtrl::DrawSubControls(HDC& dc, CRect clip)
{
    if (!m_bRunning) return MControl::DrawSubControls(dc, clip);
    if (!ValidIndex(m_nPrevious) || !ValidIndex(m_nSelected)) return 0;
    MControl* oldPage = m_items[static_cast<size_t>(m_nPrevious)].control;
    MControl* newPage = m_items[static_cast<size_t>(m_nSelected)].control;

    const int cx = m_rcControl.right, cy = m_rcControl.bottom;
    if (cx <= 0 || cy <= 0) return 0;
    // The bitmaps reach from 0 to the control's right and bottom edges, not just its size, so the
    // pages can draw at their usual coordinates. The selections are declared last and are
    // therefore destroyed first, before the bitmaps and DCs they refer to.
    gdi::MemoryDC memOld(dc);
    gdi::MemoryDC memNew(dc);
    gdi::Bitmap bmOld(::CreateCompatibleBitmap(dc, cx, cy));
    gdi::Bitmap bmNew(::CreateCompatibleBitmap(dc, cx, cy));
    gdi::Selection keepOld(memOld, bmOld);
    gdi::Selection keepNew(memNew, bmNew);
    // The pages draw through a DC variable of their own.
    HDC dcOld = memOld;
    HDC dcNew = memNew;
    const int L = m_rcControl.left, T = m_rcControl.top;
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    ::BitBlt(dcOld, L, T, W, H, dc, L, T, SRCCOPY);
    ::BitBlt(dcNew, L, T, W, H, dc, L, T, SRCCOPY);

    CRect all(0, 0, cx, cy);
    // Each page is made visible just for its own drawing, and the order leaves the new page shown
    // and the old one hidden at the end. ShowPage is not used because it would ask for a repaint
    // from inside a paint.
    if (oldPage) oldPage->SetControlVisible(1);
    if (newPage) newPage->SetControlVisible(0);
    if (oldPage) oldPage->Draw(dcOld, all);

    const bool horizontal = m_type == TAB_TYPE_HORIZONTAL;
    if (horizontal) {
        const int o = m_nSlideX;
        const int top = oldPage ? oldPage->m_rcControl.top : T;
        const int rows = m_rcControl.bottom - top;
        // The old page leaves by the offset. At width 300 and offset 90 its columns from 90 on
        // move to the left edge and fill 210 pixels; at -90 its first 210 columns move right by
        // 90.
        if (o > 0)
            ::BitBlt(dc, L, top, W - o, rows, dcOld, L + o, top, SRCCOPY);
        else
            ::BitBlt(dc, L - o, top, W + o, rows, dcOld, L, top, SRCCOPY);
    } else {
        const int o = m_nSlideY;
        const int left = oldPage ? oldPage->m_rcControl.left : L;
        const int cols = m_rcControl.right - left;
        if (o > 0)
            ::BitBlt(dc, left, T, cols, H - o, dcOld, left, T + o, SRCCOPY);
        else
            ::BitBlt(dc, left, T - o, cols, H + o, dcOld, left, T, SRCCOPY);
    }

    if (oldPage) oldPage->SetControlVisible(0);
    if (newPage) newPage->SetControlVisible(1);
    if (newPage) newPage->Draw(dcNew, all);

    if (horizontal) {
        const int o = m_nSlideX;
        const int top = newPage ? newPage->m_rcControl.top : T;
        const int rows = m_rcControl.bottom - top;
        // The new page fills what the old one left. At width 300 and offset 90 its first 90
        // columns land at 210; at -90 its last 90 columns, from 210 on, land at the left edge.
        // Copying starts at the page's top, so the rows above it keep their pixels.
        if (o > 0)
            ::BitBlt(dc, L + W - o, top, o, rows, dcNew, L, top, SRCCOPY);
        else
            ::BitBlt(dc, L, top, -o, rows, dcNew, L + W + o, top, SRCCOPY);
    } else {
        const int o = m_nSlideY;
        const int left = newPage ? newPage->m_rcControl.left : L;
        const int cols = m_rcControl.right - left;
        if (o > 0)
            ::BitBlt(dc, left, T + H - o, cols, o, dcNew, left, T, SRCCOPY);
        else
            ::BitBlt(dc, left, T, cols, -o, dcNew, left, T + H + o, SRCCOPY);
    }

    return 1;
}

// ---- drawing ----

void MTabCtrl::DrawControl(HDC& dc, CRect)
{
    if (m_type == TAB_TYPE_HORIZONTAL)
        DrawControlHorizontal(dc);
    else if (m_type == TAB_TYPE_VERTICAL)
        DrawControlVertical(dc);
}

void MTabCtrl::DrawControlHorizontal(HDC& dc)
{
    const int W = m_rcControl.Width();
    const int SH = m_nCtrlHeight;
    if (W <= 0 || SH <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        // The kept picture stacks three bands of the strip's height. Band 0 is the strip at rest,
        // and band 1 is where hovered and selected tabs are copied from.
        UpdateMemDC(dc, W, SH * 3);
        if (!m_hMemDC) return;
        for (int b = 0; b < 3; ++b)
            ::BitBlt(m_hMemDC, 0, b * SH, W, SH, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        Gdiplus::Graphics g(m_hMemDC);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        for (int b = 0; b < 3; ++b) {
            int x = m_nLeftPadding;
            for (const TabItemInfo& tab : m_items) {
                if (!tab.visible) continue;
                const int tw = tab.rect.right - tab.rect.left;
                if (tab.image) {
                    // A picture with a single frame uses it in every band; otherwise band 1 takes
                    // the second frame.
                    const int frame = (tab.imageCount == 1) ? 0 : (b == 1 ? 1 : 0);
                    Gdiplus::Rect dest(x + (tw - tab.imageWidth) / 2, b * SH + m_nTopPadding + 10,
                                       tab.imageWidth, tab.imageHeight);
                    g.DrawImage(tab.image, dest, frame * tab.imageWidth, 0, tab.imageWidth,
                                tab.imageHeight, Gdiplus::UnitPixel);
                }
                x += tw;
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, SH, m_hMemDC, 0, 0, SRCCOPY);
    auto copyTab = [&](int index) {
        if (!ValidIndex(index)) return;
        const RECT& r = m_items[static_cast<size_t>(index)].rect;
        if (r.right <= r.left) return;
        ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_hMemDC,
                 r.left - m_rcControl.left, r.top - m_rcControl.top + SH, SRCCOPY);
    };
    copyTab(m_nHover);
    copyTab(m_nSelected);
}

void MTabCtrl::DrawVerticalCell(Gdiplus::Graphics*& g, std::unique_ptr<Gdiplus::Graphics>& owner,
                                std::unique_ptr<Gdiplus::Font>& font, int index, int column)
{
    if (!ValidIndex(index) || column < 0 || column > 2) return;
    // Cells are numbered by tab and then column, so tab 2 in column 1 is cell 7. A cell is marked
    // as drawn at once and skipped from then on, until DrawControlVertical resets the marks.
    const size_t cell = static_cast<size_t>(index) * 3 + static_cast<size_t>(column);
    const TabItemInfo& tab = m_items[static_cast<size_t>(index)];
    if (!tab.visible || cell >= m_cellsDrawn.size() || m_cellsDrawn[cell]) return;
    m_cellsDrawn[cell] = 1;
    // The graphics object and font are made by the first cell that needs drawing and shared with
    // the later ones, so a paint that finds its cells ready creates neither. If no font family is
    // found, the font stays null and the text is left out.
    if (!g) {
        owner = std::make_unique<Gdiplus::Graphics>(m_hMemDC);
        g = owner.get();
        g->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        const FontLook look = GetFontLook();
        if (Gdiplus::FontFamily* family = GetFontFamily(look.face))
            font = std::make_unique<Gdiplus::Font>(family, static_cast<Gdiplus::REAL>(look.size),
                                                   look.style, Gdiplus::UnitPixel);
    }
    const int SW = m_nCtrlWidth;
    const int x0 = column * SW;
    const int ty = tab.rect.top - m_rcControl.top;
    const int th = tab.rect.bottom - tab.rect.top;
    if (m_pImage) {
        const int frame = (column == 1 || column == 2) ? 1 : 0;
        MRender::DrawImageFrame(*g, m_pImage, CRect(x0, ty, (column + 1) * SW, ty + th),
                                frame * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight, 10);
    }
    if (tab.image) {
        Gdiplus::Rect dest(x0 + m_nLeftPadding + 20, ty + (th - 26) / 2, 26, 26);
        // The column number picks the icon's frame, so an icon of three frames has one each for
        // the resting, hovered and selected looks. The strip's own picture and the caption colour
        // use one look for the last two.
        g->DrawImage(tab.image, dest, column * tab.imageWidth, 0, tab.imageWidth, tab.imageHeight,
                     Gdiplus::UnitPixel);
    }
    if (font && !tab.text.IsEmpty()) {
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush brush(
            Gdiplus::Color((column == 1 || column == 2) ? kCaptionActive : kCaptionNormal));
        Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x0 + m_nLeftPadding + 70),
                              static_cast<Gdiplus::REAL>(ty), static_cast<Gdiplus::REAL>(SW - 70),
                              static_cast<Gdiplus::REAL>(th));
        GlyphFaces::DrawString(*g, tab.text, tab.text.GetLength(), font.get(), layout, &format,
                               &brush);
    }
}

void MTabCtrl::DrawControlVertical(HDC& dc)
{
    const int SW = m_nCtrlWidth;
    const int H = m_rcControl.Height();
    if (SW <= 0 || H <= 0) return;
    // The kept picture holds each item as it stands, hovered and selected,
    // side by side, over what lay behind the tab; an item is drawn hovered
    // or selected the first time it is (the items do not overlap, so the
    // pixels are those of drawing every item in every column at once).
    const size_t cells = m_items.size() * 3;
    // The size of the marks is checked too: adding or deleting a tab shifts the cell numbers, so
    // the old marks would no longer fit.
    if (!m_bUpdate || !m_hMemDC || m_cellsDrawn.size() != cells) {
        UpdateMemDC(dc, SW * 3, H);
        if (!m_hMemDC) return;
        for (int c = 0; c < 3; ++c)
            ::BitBlt(m_hMemDC, c * SW, 0, SW, H, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        m_cellsDrawn.assign(cells, 0);
    }
    {
        // The inner block destroys the graphics object before the copy below reads the same DC, so
        // its drawing is finished by then.
        Gdiplus::Graphics* g = nullptr;
        std::unique_ptr<Gdiplus::Graphics> owner;
        std::unique_ptr<Gdiplus::Font> font;
        for (int i = 0; i < GetItemCount(); ++i) DrawVerticalCell(g, owner, font, i, 0);
        DrawVerticalCell(g, owner, font, m_nHover, 1);
        DrawVerticalCell(g, owner, font, m_nSelected, 2);
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, SW, H, m_hMemDC, 0, 0, SRCCOPY);
    auto copyTab = [&](int index, int column) {
        if (!ValidIndex(index)) return;
        const RECT& r = m_items[static_cast<size_t>(index)].rect;
        if (r.right <= r.left) return;
        ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_hMemDC,
                 r.left - m_rcControl.left + column * SW, r.top - m_rcControl.top, SRCCOPY);
    };
    // The selected tab is copied last, so a tab that is both hovered and selected shows as
    // selected.
    copyTab(m_nHover, 1);
    copyTab(m_nSelected, 2);
}

// ---- MTabLayout ----

MTabLayout::MTabLayout(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible)
{
    m_nFrameCount = 1;
    m_bRunTimer = 1;
}

MTabLayout::~MTabLayout() {}

// The panel paints nothing of its own, so what lies behind it shows between its children.
void MTabLayout::DrawControl(HDC&, CRect) {}

int MTabLayout::DrawSubControls(HDC& dc, CRect clip)
{
    // When scrolling is on and the content is larger than the panel in either direction, the
    // children are not drawn from here and 1 is returned.
    if (m_bEnableScroll &&
        (m_nVirtualHeight > m_rcControl.Height() || m_nVirtualWidth > m_rcControl.Width()))
        return 1;
    return MControl::DrawSubControls(dc, clip);
}

bool MTabLayout::DrawsOnlyChildren() const
{
    // The exact type is compared because a derived class may paint something of its own; for such
    // a class the answer is false.
    return typeid(*this) == typeid(MTabLayout) && !IsContentScrolled();
}

int MTabLayout::OnCheckMouseResponse(UINT, CPoint point)
{
    CAutoLock lock(m_childLock);
    // The panel answers the mouse only where a child holds the point; its bare area gives 0.
    for (MControl* child : m_controls)
        if (child && child->PtInRect(point)) return 1;
    return 0;
}

}  // namespace WEXA
