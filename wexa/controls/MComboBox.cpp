// The combo box family: MComboBox (the face), CComboBoxWnd and CComboBoxList
// (its drop-down window and list) and CColorCombo.
#include "MComboBox.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <vector>

#include "ControlRegistry.h"
#include "MRender.h"
#include "MScroll.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Implements a drop-down selector whose closed face and open list are separate objects, plus a
// plain colour button. The face keeps the items and the selection, and each opening builds a new
// popup and fills it with copies of the items, so the list never touches the face's own. A click
// on a row travels from the list to the popup window and on to the face, which selects the row,
// tells its parent and drops the open look when the popup goes. The item arrays are guarded by a
// lock in the face and another in the list. The faces are drawn as four side-by-side frames, and
// the current state picks the one shown.
WEXA_REGISTER_CONTROL(MComboBox, new MComboBox(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {
// Shared by the popup's height calculation and the list's row height, so the two must stay one
// constant or the rows will no longer fit the window made for them.
const int kRowHeight = 36;
// The popup grows with the item count up to this many rows. Beyond it the height stays the same
// and the list fits a scroll bar.
const int kMaxShownRows = 5;
}  // namespace

MComboBox::MComboBox(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nSelect(-1),
      m_nState(0),
      m_rcText(0, 0, 0, 0),
      m_nMarginLeft(4),
      m_nMarginTop(4),
      m_nMarginRight(35),
      m_nMarginBottom(4),
      m_nBackImageID(0),
      m_strBackImageType(L"PNG"),
      m_nScrollVID(0),
      m_nScrollHID(0),
      m_bOpen(false)
{
    // One frame per state: 0 normal, 1 pointer over, 2 pressed or open, 3 disabled. The values of
    // m_nState are used directly as frame indexes.
    m_nFrameCount = 4;
    ResetTextRect();
}

MComboBox::~MComboBox()
{
    // Goes before the items are cleared, so a popup still open is detached from this face and
    // destroyed while the face is whole.
    ReleaseDropDown();
    CAutoLock lock(m_itemLock);
    m_items.clear();
}

// Builds an item for both the face and the list. A null text or image becomes an empty string, so
// drawing and comparing need no null checks. The caller owns the result.
std::unique_ptr<COMBOITEM_INFO> COMBOITEM_INFO::Make(const wchar_t* text, long data,
                                                     const wchar_t* image, Gdiplus::Color color)
{
    auto item = std::make_unique<COMBOITEM_INFO>();
    item->strText = text ? text : L"";
    item->strImage = image ? image : L"";
    item->color = color.GetValue();
    item->nData = data;
    return item;
}

void MComboBox::ReleaseDropDown()
{
    // Does nothing when no popup was ever made. After a row was chosen the window is already gone
    // but its object is still held here, which is why the handle is tested before it is destroyed.
    if (!m_pDropDown) return;
    // No close notification may reach the face from here on.
    m_pDropDown->SetParent(nullptr);
    if (IsWindow(m_pDropDown->GetSafeHwnd())) m_pDropDown->DestroyWindow();
    m_pDropDown.reset();
}

void MComboBox::Repaint(int erase)
{
    paint::Repaint(this, erase);
}

// Works in the control's own coordinates, not the window's, and keeps 30 pixels free at the right.
// A control 200 wide gets text from x 4 to 170. An empty control rectangle leaves the earlier
// value in place, as it would give a negative width.
void MComboBox::ResetTextRect()
{
    if (m_rcControl.IsRectEmpty()) return;
    m_rcText = CRect(4, 2, m_rcControl.Width() - 30, m_rcControl.Height() - 2);
}

void MComboBox::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    ResetTextRect();
}

int MComboBox::GetCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int MComboBox::AddItem(const wchar_t* text, long data, const wchar_t* image, Gdiplus::Color color)
{
    return InsertItem(-1, text, data, image, color);
}

int MComboBox::InsertItem(int index, const wchar_t* text, long data, const wchar_t* image,
                          Gdiplus::Color color)
{
    CAutoLock lock(m_itemLock);
    const int count = static_cast<int>(m_items.size());
    // The index must name an existing item, or be -1 to append. With three items, 0 to 2 insert
    // before that item, while 3 is refused with -1 and leaves the list unchanged.
    if (index != -1 && (index < 0 || index >= count)) return -1;
    auto item = COMBOITEM_INFO::Make(text, data, image, color);
    if (index == -1)
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + index, std::move(item));
    return static_cast<int>(m_items.size()) - 1;
}

int MComboBox::SetItemData(int index, long data)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[index]->nData = data;
    return 1;
}

long MComboBox::GetItemData(int index)
{
    CAutoLock lock(m_itemLock);
    // An index out of range gives 0, which a caller cannot tell from an item whose stored data is
    // 0.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[index]->nData;
}

CString MComboBox::GetItemText(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    return m_items[index]->strText;
}

int MComboBox::SetItemText(int index, CString text)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    if (m_items[index]->strText != text) {
        m_items[index]->strText = text;
        // The face draws m_strTitle, a copy of the selected item's text, so renaming the selected
        // item must refresh the copy too or the old name would stay on show.
        if (index == m_nSelect) m_strTitle = text;
        Repaint(1);
    }
    return 1;
}

// Accepts -1 to clear the selection and the shown text. Any other index outside the list returns 0
// and changes nothing. It does not notify the parent; that happens only when a row is picked in
// the drop-down.
int MComboBox::SetCurSel(int index)
{
    CAutoLock lock(m_itemLock);
    if (index == -1) {
        m_nSelect = -1;
        m_strTitle = L"";
    } else if (index >= 0 && index < static_cast<int>(m_items.size())) {
        m_nSelect = index;
        m_strTitle = m_items[index]->strText;
    } else {
        return 0;
    }
    Repaint(1);
    return 1;
}

int MComboBox::DeleteItem(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items.erase(m_items.begin() + index);
    return 1;
}

int MComboBox::DelAllItems()
{
    {
        CAutoLock lock(m_itemLock);
        m_nSelect = -1;
        m_strTitle = L"";
        m_items.clear();
    }
    Repaint(1);
    return 1;
}

// With nothing selected the index is -1, which GetItemData answers with 0.
long MComboBox::GetCurData()
{
    return GetItemData(m_nSelect);
}

// Scans from the front, so with duplicate data the lowest index wins; -1 means no match.
int MComboBox::FindData(long data)
{
    CAutoLock lock(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->nData == data) return static_cast<int>(i);
    return -1;
}

int MComboBox::SelectData(long data)
{
    // Held across both the search and the selection, so the index found cannot shift in between.
    // FindData and SetCurSel take the same lock again on this thread, so it has to be one that can
    // be re-entered.
    CAutoLock lock(m_itemLock);
    const int index = FindData(data);
    if (index < 0) return 0;
    SetCurSel(index);
    return 1;
}

// Only stores the name; it is read by OpenDropDown, so a change shows at the next opening. A name
// set here takes precedence over an image set by resource id, and null or an empty name gives way
// to the id.
int MComboBox::SetBackImage(const wchar_t* name)
{
    m_strBackImage = name ? name : L"";
    return 1;
}

int MComboBox::SetBackImage(UINT id, CString type)
{
    m_nBackImageID = id;
    m_strBackImageType = type;
    return 1;
}

// Kept here because the popup is made anew each time: OpenDropDown hands both ids to every new
// popup before creating its window.
void MComboBox::SetScrollResID(UINT vertical, UINT horizontal)
{
    m_nScrollVID = vertical;
    m_nScrollHID = horizontal;
}

int MComboBox::SetShowModeMID(int left, int top, int right, int bottom)
{
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
    Repaint(1);
    return 1;
}

// Gives the popup's place in screen coordinates, just under the face. It is 3 pixels wider on each
// side because InitUI insets the list by 3, which lines the list up with the face. A face 200 wide
// with three items gives 206 by 3 * 36 + 12 = 120; with five items or more the height stays at
// 192.
CRect MComboBox::GetDropDownRect()
{
    POINT anchor = {m_rcControl.left - 3, m_rcControl.bottom + 2};
    if (m_pManager && m_pManager->GetPaintWnd()) ClientToScreen(m_pManager->GetPaintWnd(), &anchor);
    const int rows = std::min(GetCount(), kMaxShownRows);
    return CRect(anchor.x, anchor.y, anchor.x + m_rcControl.Width() + 6,
                 anchor.y + rows * kRowHeight + 12);
}

void MComboBox::OpenDropDown()
{
    const CRect rect = GetDropDownRect();
    // The earlier popup is released before the new one is made, and its parent link is cut first,
    // so its closing message cannot clear the open flag set further down.
    ReleaseDropDown();
    m_pDropDown = std::make_unique<CComboBoxWnd>();
    CComboBoxWnd* popup = m_pDropDown.get();
    // Set before Create, so the ids and the parent are already in place while the window and its
    // list are being built.
    popup->SetScrollResID(m_nScrollVID, m_nScrollHID);
    popup->SetParent(this);
    HWND owner = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    // Topmost, as the system's own drop-down lists are: nothing the list's repaints
    // stir up may restack the window below it over the list while it is open
    // (the press then went to the window below and closed the list unchosen).
    popup->Create(owner, L"ComboWnd", 0x96020000, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, rect, nullptr);
    if (!m_strBackImage.IsEmpty())
        popup->SetListBackImage(m_strBackImage);
    else if (m_nBackImageID)
        popup->SetListBackImage(m_nBackImageID, m_strBackImageType);
    // The rows are copied under the item lock; the drop-down's own list lock
    // is taken and its window shown only after the lock is given back.
    std::vector<COMBOITEM_INFO> rows;
    {
        CAutoLock lock(m_itemLock);
        rows.reserve(m_items.size());
        for (const auto& item : m_items) rows.push_back(*item);
    }
    // Filling has to follow the creation of the list in InitUI: CComboBoxWnd::AddItem returns -1
    // and drops the row while there is no list.
    for (const COMBOITEM_INFO& item : rows)
        popup->AddItem(item.strText, item.nData, item.strImage, Gdiplus::Color(item.color));
    popup->UpdateList();
    popup->SetTextColor(m_clrText);
    popup->ShowWindow(SW_SHOW);
    // While this is set DrawControl shows frame 2 whatever m_nState says, so the face keeps its
    // pressed look even as the pointer moves over the list.
    m_bOpen = true;
    Repaint(0);
}

LONG MComboBox::OnMessage(UINT sender, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Three messages matter here. Sender 9 with code 2 is the face's own click, sent by
    // OnControlLButtonUp, and opens the list. Code 2 with lparam 19 is a chosen row, its index in
    // wparam. Code 22 comes from the popup's OnDestroy and covers closing without a choice.
    if (code == 2 && sender == 9) {
        OpenDropDown();
    } else if (code == 2 && lparam == 19) {
        const int index = static_cast<int>(wparam);
        // Selected before the parent is told, so a handler that calls GetCurData already reads the
        // new item.
        SetCurSel(index);
        if (m_pParent) m_pParent->OnBaseMessage(m_nID, 2, static_cast<UINT_PTR>(index), 0);
        m_bOpen = false;
        Repaint(0);
    } else if (code == 22) {
        m_bOpen = false;
        Repaint(0);
    }
    return 0;
}

void MComboBox::SetControlEnabled(int enabled)
{
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    m_nState = enabled ? 0 : 3;
    Repaint(0);
}

int MComboBox::OnControlMouseMove(UINT, CPoint point)
{
    // The pressed state is held until the button comes up, so moves during a press do not turn it
    // into the hover look.
    if (!m_bEnabled || m_nState == 2) return 0;
    const int state = m_rcControl.PtInRect(point) ? 1 : 0;
    if (state == m_nState) return 0;
    m_nState = state;
    Repaint(0);
    return 1;
}

int MComboBox::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    if (m_nState == 2) return 0;
    m_nState = 2;
    m_bOpen = false;
    Repaint(0);
    return 1;
}

int MComboBox::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const bool inside = m_rcControl.PtInRect(point);
    const int state = inside ? 1 : 0;
    const bool changed = state != m_nState;
    // The released state is stored and painted before the list is opened. The return value reports
    // only whether the look changed, not whether the list was opened.
    m_nState = state;
    if (changed) Repaint(0);
    if (inside) OnMessage(9, 2, 0, 0);
    return changed ? 1 : 0;
}

int MComboBox::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void MComboBox::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    // All four frames are rendered together and kept in the memory DC, so a change of state only
    // copies another frame. Changes of content, such as a new title, call Repaint with 1; changes
    // of state pass 0.
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        if (m_pImage && m_nFrameWidth > 0)
            for (int i = 0; i < 4; ++i)
                MRender::DrawImageFrameMID(g, m_pImage, CRect(i * w, 0, (i + 1) * w, h),
                                           i * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight, 6,
                                           6, 36, 6);
        if (!m_strTitle.IsEmpty()) {
            paint::ControlFont font(this);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            // The same text goes into each frame, shifted by the frame's width and grey in the
            // disabled one. With a width of 200, frame 2 starts its text at 2 * 200 + 4 = 404.
            // Only the left and right of m_rcText count here, as the text is centred over the full
            // height.
            for (int j = 0; j < 4; ++j)
                paint::DrawText(
                    g, font.get(), m_strTitle,
                    Gdiplus::RectF(static_cast<float>(j * w + m_rcText.left), 0.0f,
                                   static_cast<float>(m_rcText.Width()), static_cast<float>(h)),
                    j == 3 ? 0xFF808080 : m_clrText.GetValue(), Gdiplus::StringAlignmentNear,
                    Gdiplus::StringAlignmentCenter);
        }
    }
    paint::ShowFrame(this, dc, m_bOpen ? 2 : m_nState);
}

// ---- CComboBoxWnd ----

CComboBoxWnd::CComboBoxWnd() : m_pList(nullptr)
{
    m_pm.SetBackColor(0xFBFBFB, 0xE57749);
}

CComboBoxWnd::~CComboBoxWnd() {}

// Creates the list by its registered class name with id 88, the id OnMessage listens for. If the
// control made is of another type or none is made, m_pList stays null and the forwarding methods
// do nothing.
void CComboBoxWnd::InitUI(CRect client)
{
    m_pm.SetLayeredWindow(1);
    MControl* list = m_pm.CreateControl(
        1, static_cast<MObject*>(this), L"CComboBoxList", 88,
        CRect(client.left + 3, client.top + 3, client.right - 3, client.bottom - 3), L"", 1, 1);
    m_pList = dynamic_cast<CComboBoxList*>(list);
}

void CComboBoxWnd::UISize(CRect) {}

LONG CComboBoxWnd::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (id == 88 && code == 2) {
        // The choice is passed on before the window closes. Closing leads to OnDestroy and its
        // code 22, so the face hears of the row first and of the end second.
        SendMessageToParent(2, wparam, lparam);
        CloseWindow();
        return 1;
    }
    return 0;
}

int CComboBoxWnd::OnDestroy()
{
    // Sent for every way the window can go, so the face loses its open look even when no row was
    // picked.
    SendMessageToParent(22, 0, 0);
    return 0;
}

int CComboBoxWnd::SetListBackImage(const wchar_t* skinFileName)
{
    m_pm.SetBackMode(BACK_MODE_FRAME, 6);
    return m_pm.LoadBKImage(skinFileName);
}

int CComboBoxWnd::SetListBackImage(UINT resourceId, CString resourceType)
{
    m_pm.SetBackMode(BACK_MODE_FRAME, 6);
    return m_pm.LoadBKImage(resourceId, resourceType);
}

int CComboBoxWnd::AddItem(const wchar_t* text, long data, const wchar_t* image,
                          Gdiplus::Color color)
{
    return m_pList ? m_pList->AddItem(text, data, image, color) : -1;
}

void CComboBoxWnd::UpdateList()
{
    if (m_pList) m_pList->UpdateControl(1, 0);
}

void CComboBoxWnd::SetTextColor(Gdiplus::Color color)
{
    if (m_pList) m_pList->SetTextColor(color);
}

// ---- CComboBoxList ----

CComboBoxList::CComboBoxList(MObject* owner, UINT id, CRect rect, int visible, int)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nSelect(-1),
      m_nRowHeight(kRowHeight),
      m_nFirst(-1),
      m_nLast(-1),
      m_nFirstOffset(0),
      m_pFormat(std::make_unique<Gdiplus::StringFormat>()),
      m_clrItemText(0xFFFFFFFF),
      m_pItemTextBrush(std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFFFFFFFF))),
      m_clrHighlight(Manager::GetSelectColor().GetValue()),
      m_pHighlightBrush(std::make_unique<Gdiplus::SolidBrush>(Manager::GetSelectColor()))
{
    m_pFormat->SetAlignment(Gdiplus::StringAlignmentNear);
    m_pFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_pFormat->SetFormatFlags(0x1800);
}

CComboBoxList::~CComboBoxList()
{
    CAutoLock lock(m_itemLock);
    m_items.clear();
}

void CComboBoxList::Repaint()
{
    paint::Repaint(this, 1);
}

int CComboBoxList::AddItem(const wchar_t* text, long data, const wchar_t* image,
                           Gdiplus::Color color)
{
    int count = 0;
    {
        CAutoLock lock(m_itemLock);
        m_items.push_back(COMBOITEM_INFO::Make(text, data, image, color));
        count = static_cast<int>(m_items.size());
    }
    // Done after the lock is released; UpdateBar counts the rows through GetListHeight, which
    // takes the lock itself. Up to five rows fit in the popup, so the bar is first fitted at the
    // sixth.
    if (count > kMaxShownRows) UpdateBar();
    return count - 1;
}

int CComboBoxList::GetItemCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int CComboBoxList::GetListHeight()
{
    return GetItemCount() * m_nRowHeight;
}

CRect CComboBoxList::GetItemRect(int index)
{
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    if (index < 0 || index >= n) return CRect(0, 0, 0, 0);
    // Row 0 sits at the list's top when nothing is scrolled. The result is in the same coordinates
    // as m_rcControl and may lie above or below the visible part.
    const int top = m_rcControl.top + index * m_nRowHeight - ScrollOffset(n);
    return CRect(m_rcControl.left, top, m_rcControl.right - m_nScrollThickness, top + m_nRowHeight);
}

int CComboBoxList::GetFirstVisible()
{
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    return n > 0 ? ScrollOffset(n) / m_nRowHeight : -1;
}

int CComboBoxList::GetLastVisible()
{
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    if (n == 0) return -1;
    // The last row that shows at least in part.
    const int bottom = ScrollOffset(n) + m_rcControl.Height() - 1;
    return std::clamp(bottom / m_nRowHeight, 0, n - 1);
}

int CComboBoxList::DelAllItems()
{
    {
        CAutoLock lock(m_itemLock);
        if (m_items.empty()) return 0;
        m_nHover = m_nSelect = -1;
        m_items.clear();
        m_strTitle = L"";
    }
    Repaint();
    return 0;
}

void CComboBoxList::SetTextColor(Gdiplus::Color color)
{
    m_clrItemText = color.GetValue();
    // The brush is what the rows are drawn with, so it is replaced together with the stored
    // colour. No repaint is asked for here; OpenDropDown sets the colour before it shows the
    // window.
    m_pItemTextBrush = std::make_unique<Gdiplus::SolidBrush>(color);
}

void CComboBoxList::UpdateBar()
{
    const int content = GetListHeight(), view = m_rcControl.Height();
    FitScrollBar(m_pScrollVertical, content, view);
    // The position runs over the whole list height while the rows move by
    // the hidden part only: a wheel row moves the bar by one list row's worth,
    // so that a few notches reach the last row (at 10 pixels a row it took
    // fifteen notches to bring three hidden rows in).
    const int hidden = content - view;
    // Rounded up so that one step moves at least a full row. With 8 rows of 36 in a view of 186,
    // the content is 288 and 102 pixels are hidden, so the step is 36 * 288 / 102, rounded up to
    // 102.
    if (m_pScrollVertical && hidden > 0)
        m_pScrollVertical->SetScrollSize(
            0, static_cast<int>((static_cast<long long>(m_nRowHeight) * content + hidden - 1) /
                                hidden));
}

void CComboBoxList::SetControlRect(CRect rect)
{
    if (rect == m_rcControl) return;
    m_rcControl = rect;
    {
        CAutoLock lock(m_childLock);
        for (MControl* bar : {static_cast<MControl*>(m_pScrollVertical),
                              static_cast<MControl*>(m_pScrollHorizontal)}) {
            if (!bar) continue;
            const CRect place =
                bar->m_nID == MScroll::VERTICAL_BAR_ID
                    ? CRect(rect.right - m_nScrollThickness, rect.top, rect.right, rect.bottom)
                    : CRect(rect.left, rect.bottom - m_nScrollThickness, rect.right, rect.bottom);
            CRect both;
            // The repaint covers the bar's old and new place together, or the old one would keep
            // its picture.
            both.UnionRect(&bar->m_rcControl, &place);
            bar->SetControlRect(place);
            if (bar->m_bVisible) OnControlUpdate(both, 1, bar);
        }
    }
    // The view height may have changed, so the bar's range and step are worked out again, after
    // the child lock is released.
    UpdateBar();
}

// Turns the bar's position into the number of pixels scrolled away at the top: hidden * position /
// range, rounded down. With 102 hidden, range 288 and position 204 that is 72, or two rows. It is
// 0 without a bar or when all rows fit. The count is passed in so that a caller holding the item
// lock works with one and the same number throughout.
int CComboBoxList::ScrollOffset(int count) const
{
    const CScrollVertical* bar = m_pScrollVertical;
    const int hidden = count * m_nRowHeight - m_rcControl.Height();
    if (!bar || hidden <= 0 || bar->GetScrollMaxRange() <= 0) return 0;
    const long long offset =
        static_cast<long long>(hidden) * bar->GetScrollCurrentPos() / bar->GetScrollMaxRange();
    return static_cast<int>(std::clamp<long long>(offset, 0, hidden));
}

int CComboBoxList::WheelRows()
{
    // With a view of 186 five rows show whole, so a list of 13 rows or more moves by 5, not 6,
    // while a shorter one moves by 2. A view lower than one row still moves by 1, so the wheel is
    // never stuck.
    const int step = GetItemCount() >= 13 ? 6 : 2;
    // Never more rows than show whole: a notch that passes a row the list
    // showed only cut would leave that row never shown whole.
    const int whole = m_nRowHeight > 0 ? m_rcControl.Height() / m_nRowHeight : step;
    return std::max(1, std::min(step, whole));
}

bool CComboBoxList::ScrollRows(int rows)
{
    CScrollVertical* bar = m_pScrollVertical;
    const int R = m_nRowHeight;
    const int hidden = GetItemCount() * R - m_rcControl.Height();
    const int range = bar ? bar->GetScrollMaxRange() : 0;
    if (hidden <= 0 || range <= 0 || R <= 0) return false;
    // In a list of 8 rows with 102 pixels hidden, two rows down from 0 aim at 72 and two more at
    // 144, which is cut to 102. Two rows up from 102, where row 2 is cut, count from row 3 and aim
    // at 36.
    const int offset = ScrollOffset(GetItemCount());
    // From the row at the top (a row cut at the top counts as not yet passed
    // going up), whole rows, so that no notch skips a row's height.
    const int target = rows > 0 ? std::min((offset / R + rows) * R, hidden)
                                : std::max(((offset + R - 1) / R + rows) * R, 0);
    // Already at the end in that direction; false spares the caller a repaint.
    if (target == offset) return false;
    // The bar position whose offset (rounded down) is exactly the target.
    const long long pos = (static_cast<long long>(target) * range + hidden - 1) / hidden;
    bar->SetScrollCurrentPos(static_cast<int>(std::min<long long>(pos, range)));
    return true;
}

// Returns the row under a point, or -1 outside the list, over a visible scroll bar or below the
// last row. The point is known to be inside before the division, so the row cannot come out wrong
// through a negative height.
int CComboBoxList::RowAt(CPoint point)
{
    if (!m_rcControl.PtInRect(point)) return -1;
    const CScrollVertical* bar = m_pScrollVertical;
    if (bar && bar->m_bVisible && point.x >= m_rcControl.right - m_nScrollThickness) return -1;
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    const int row = (point.y - m_rcControl.top + ScrollOffset(n)) / m_nRowHeight;
    return row >= 0 && row < n ? row : -1;
}

void CComboBoxList::SetHover(int row)
{
    if (row == m_nHover) return;
    m_nHover = row;
    Repaint();
}

void CComboBoxList::DrawControl(HDC& dc, CRect)
{
    const int H = m_rcControl.Height();
    int W = m_rcControl.Width();
    CScrollVertical* bar = m_pScrollVertical;
    if (bar && bar->m_bVisible) W -= m_nScrollThickness;
    if (W <= 0 || H <= 0) return;
    const int R = m_nRowHeight;
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    const int offset = ScrollOffset(n);
    const int first = std::max(offset / R, 0);
    const int last = n > 0 ? std::clamp((offset + H) / R, 0, n - 1) : -1;
    // The cached picture holds only the rows in view, so a change in the first row, the last row
    // or the cut of the first row makes it stale. The stored values start at -1, which forces the
    // first paint to render.
    if (first != m_nFirst || last != m_nLast || std::max(offset - first * R, 0) != m_nFirstOffset)
        m_bUpdate = 0;
    m_nFirst = first;
    m_nLast = last;
    m_nFirstOffset = std::max(offset - first * R, 0);
    // Whole rows are drawn even when the top one is cut, so the picture can be taller than the
    // list. At offset 102 the first row is 2 with 30 pixels cut off; rows 2 to 7 take 216 pixels,
    // and the final copy shows 186 of them from y 30. For a short list the view height is the
    // minimum.
    const int imageHeight = std::max((last - first + 1) * R, H);
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, W, imageHeight);
        if (!m_hMemDC) return;
        RECT all = {0, 0, W, imageHeight};
        FillRect(m_hMemDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // What lies under the list goes where the picture is shown from (the
        // part of the first row scrolled away is above it), so that the
        // rows at the list's bottom stand on it too.
        ::BitBlt(m_hMemDC, 0, m_nFirstOffset, W, H, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        if (n > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(m_textRenderingHint);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            paint::ControlFont font(this);
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            for (int k = first; k <= last; ++k) {
                COMBOITEM_INFO* item = m_items[k].get();
                const int y = (k - first) * R;
                // The picture counts from the first drawn row, while rcItem is in the control's
                // coordinates, so the cut part of that row is taken off.
                const int top = m_rcControl.top + y - m_nFirstOffset;
                item->rcItem = {m_rcControl.left, top, m_rcControl.right - m_nScrollThickness,
                                top + R};
                // Hovered and pressed rows look the same: a highlight bar with white text. It is
                // filled before the text so that it lies beneath it.
                const bool marked = k == m_nSelect || k == m_nHover;
                if (marked && m_pHighlightBrush)
                    g.FillRectangle(m_pHighlightBrush.get(), 1, y + 3, W - 2, R - 6);
                if (item->strText.IsEmpty()) continue;
                GlyphFaces::DrawString(
                    g, item->strText, -1, font.get(),
                    Gdiplus::RectF(3.0f, static_cast<float>(y), static_cast<float>(W - 6),
                                   static_cast<float>(R)),
                    m_pFormat.get(), marked ? &white : m_pItemTextBrush.get());
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, m_nFirstOffset, SRCCOPY);
}

// Every pointer event finds its row from where the rows are now (the scroll
// position), never from where they were last drawn: a wheel turn moves the rows
// under a resting pointer before the list is painted again.
int CComboBoxList::OnControlMouseMove(UINT, CPoint point)
{
    if (GetItemCount() == 0) return 0;
    SetHover(RowAt(point));
    return 1;
}

int CComboBoxList::OnControlLButtonDown(UINT, CPoint point)
{
    // A press on no row stores -1 and so clears an earlier selection, and the release then sends
    // nothing.
    const int row = RowAt(point);
    SetHover(row);
    if (row != m_nSelect) {
        m_nSelect = row;
        Repaint();
    }
    return 1;
}

int CComboBoxList::OnControlLButtonUp(UINT, CPoint point)
{
    // The row sent is the one stored at the press. The value 19 marks the message as a chosen row
    // for MComboBox::OnMessage.
    if (m_nSelect >= 0 && m_nSelect < GetItemCount() && m_rcControl.PtInRect(point))
        SendMessageW(2, static_cast<UINT_PTR>(m_nSelect), 19);
    return 1;
}

int CComboBoxList::OnControlScroll(int, UINT down, CPoint point)
{
    const int n = GetItemCount();
    // Nothing to scroll: 0 tells the caller that the wheel was not used here.
    if (n * m_nRowHeight <= m_rcControl.Height() || !m_pScrollVertical) return 0;
    const int rows = WheelRows();
    if (ScrollRows(down == 1 ? rows : -rows)) Repaint();
    // The pointer did not move, the rows did: the row now under it is hovered.
    SetHover(RowAt(point));
    return 1;
}

LONG CComboBoxList::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR)
{
    if (id == MScroll::VERTICAL_BAR_ID && code == 8) {
        // The bar dragged: the hovered row is the one the pointer rests on now.
        if (m_nHover >= 0) m_nHover = -1;
        Repaint();
    }
    return 1;
}

// ---- CColorCombo ----

CColorCombo::CColorCombo(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_clrArea(0xFEFFFF00),
      m_nState(enabled ? 0 : 3),
      m_bOpen(false)
{}

CColorCombo::~CColorCombo() {}

void CColorCombo::SetAreaColor(Gdiplus::Color color)
{
    m_clrArea = color.GetValue();
    paint::Repaint(this, 1);
}

int CColorCombo::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!MControlFont::SetImage(skinFileName, frames)) return 0;
    paint::Repaint(this, 1);
    return 1;
}

void CColorCombo::SetControlRect(CRect rect)
{
    m_rcControl = rect;
}

void CColorCombo::SetControlEnabled(int enabled)
{
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    m_nState = enabled ? 0 : 3;
    paint::Repaint(this, 0);
}

int CColorCombo::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled || m_nState == 2) return 0;
    const int state = m_rcControl.PtInRect(point) ? 1 : 0;
    if (state == m_nState) return 0;
    m_nState = state;
    paint::Repaint(this, 0);
    return 1;
}

int CColorCombo::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    // A second press without a release between them changes no look and returns 0, but message 1
    // is still sent.
    const int changed = m_nState != 2;
    m_nState = 2;
    if (changed) paint::Repaint(this, 0);
    SendMessageW(1, 0, 0);
    return changed;
}

int CColorCombo::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const bool inside = m_rcControl.PtInRect(point);
    const int state = inside ? 1 : 0;
    const int changed = state != m_nState;
    m_nState = state;
    if (changed) paint::Repaint(this, 0);
    // Message 2 goes out only when the button comes up over the control, so dragging off before
    // letting go cancels the click.
    if (inside) SendMessageW(2, 0, 0);
    return changed;
}

void CColorCombo::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        Gdiplus::SolidBrush area{Gdiplus::Color(m_clrArea)};
        // Each frame is filled with the area colour and outlined, in grey for the disabled one.
        // The outline uses w - 1 and h - 1 because GDI+ draws the right and bottom edges at x +
        // width and y + height, which would otherwise fall into the next frame or off the picture.
        for (int i = 0; i < 4; ++i) {
            g.FillRectangle(&area, i * w, 0, w, h);
            Gdiplus::Pen pen(Gdiplus::Color(i == 3 ? 0xFE808080 : 0xFE050505));
            g.DrawRectangle(&pen, i * w, 0, w - 1, h - 1);
        }
        Gdiplus::Pen red(Gdiplus::Color(0xFEFF0000));
        // Only the disabled frame, the fourth, is struck through, from its lower left to its upper
        // right corner.
        g.DrawLine(&red, 3 * w, h - 1, 4 * w - 1, 0);
    }
    paint::ShowFrame(this, dc, m_nState);
}

}  // namespace WEXA

namespace WEXA {
// Registered under the class name that CComboBoxWnd::InitUI asks for; the two have to match for
// the popup to get its list.
WEXA_REGISTER_CONTROL(CComboBoxList,
                      new CComboBoxList(a.owner, a.id, a.rect, a.visible, a.enabled));
}  // namespace WEXA
