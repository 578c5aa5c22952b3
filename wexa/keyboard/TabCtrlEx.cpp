// TabCtrlEx: the vertical text tabs, their layout and selection.
#include "TabCtrlEx.h"
#include "GlyphFaces.h"

#include <memory>

#include "ControlRegistry.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Draws a vertical strip of text tabs and turns pointer input into a selected index. The items sit
// in a list guarded by m_itemsLock, and an item's position in that list is its index in the other
// methods, hidden items included. Pointer handlers lay the tabs out afresh and hit-test them, then
// change m_nHover or m_nSelected and ask for a repaint; DrawControl lights the tabs that match
// either index. Setters release the lock before they call picker::Repaint.
WEXA_REGISTER_CONTROL(TabCtrlEx, new TabCtrlEx(a.owner, a.id, a.rect, a.visible, a.enabled));

TabCtrlEx::TabCtrlEx(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nHover(-1),
      m_nSelected(0)
{}

TabCtrlEx::~TabCtrlEx()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

// The returned index stays valid until ClearAllItems, since no other method removes or reorders
// items. Adding does not repaint.
int TabCtrlEx::AddItem(CString text, int data)
{
    auto item = std::make_unique<TABITEM_INFO>(TABITEM_INFO{text, data, 1, {0, 0, 0, 0}});
    CAutoLock lock(m_itemsLock);
    m_items.push_back(std::move(item));
    return static_cast<int>(m_items.size()) - 1;
}

void TabCtrlEx::SetItemText(int index, CString text)
{
    {
        CAutoLock lock(m_itemsLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<size_t>(index)]->text = text;
    }
    picker::Repaint(this);
}

void TabCtrlEx::SetItemShow(int index, int show)
{
    {
        CAutoLock lock(m_itemsLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<size_t>(index)]->visible = show;
    }
    picker::Repaint(this);
}

void TabCtrlEx::SetCurData(int data)
{
    {
        CAutoLock lock(m_itemsLock);
        // The first item with this data wins; with no match the earlier selection stays.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->data == data) {
                m_nSelected = static_cast<int>(i);
                break;
            }
    }
    picker::Repaint(this);
}

int TabCtrlEx::GetCurData()
{
    return GetItemData(m_nSelected);
}

int TabCtrlEx::GetItemData(int index)
{
    CAutoLock lock(m_itemsLock);
    // An index with no item gives 0, the same answer as an item whose data is 0, so GetCurData
    // returns 0 on an empty strip.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)]->data;
}

void TabCtrlEx::SetSelectKeyType(int index)
{
    // An index with no item, such as -1, lights no tab as selected and makes GetCurData return 0.
    m_nSelected = index;
    picker::Repaint(this);
}

void TabCtrlEx::ClearAllItems()
{
    {
        CAutoLock lock(m_itemsLock);
        m_items.clear();
        m_nHover = -1;
        m_nSelected = 0;
    }
    picker::Repaint(this);
}

int TabCtrlEx::GetItemCount()
{
    CAutoLock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
}

bool TabCtrlEx::GetItemInfo(int index, TABITEM_INFO& out)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    // Copies the item out, so the caller holds nothing that points into the list once the lock is
    // released.
    out = *m_items[static_cast<size_t>(index)];
    return true;
}

// The caller must hold m_itemsLock. Hidden items take no room: with the middle one of three
// hidden, the first spans 0 to TAB_HEIGHT and the third TAB_HEIGHT to twice that.
void TabCtrlEx::LayOutLocked()
{
    const int W = m_rcControl.Width();
    int y = 0;
    for (const auto& item : m_items) {
        if (!item->visible) {
            item->rect = {0, 0, 0, 0};
            continue;
        }
        item->rect = {0, y, W, y + TAB_HEIGHT};
        y += TAB_HEIGHT;
    }
}

int TabCtrlEx::ItemAtLocked(CPoint point)
{
    // The places follow the items and the control's size, whether or not the
    // strip has been drawn since they changed.
    LayOutLocked();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->visible) continue;
        // Stored places are relative to the control while the point is not, so a copy is shifted
        // and the stored one stays as it is.
        RECT r = m_items[i]->rect;
        ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
        // PtInRect leaves out the bottom edge, so a point on the border of two tabs belongs to the
        // lower one.
        if (::PtInRect(&r, point)) return static_cast<int>(i);
    }
    return -1;
}

int TabCtrlEx::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    {
        CAutoLock lock(m_itemsLock);
        m_nHover = ItemAtLocked(point);
    }
    // Moves within one tab cost no repaint; leaving the tabs gives -1, which counts as a change.
    if (m_nHover == before) return 0;
    picker::Repaint(this);
    return 1;
}

int TabCtrlEx::OnControlLButtonDown(UINT, CPoint)
{
    return 1;
}

int TabCtrlEx::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nSelected;
    // The item under the pointer at the release, whatever the last move
    // hovered (a click may come with no move over the item, or before the
    // strip was drawn).
    int hover = -1;
    {
        CAutoLock lock(m_itemsLock);
        hover = ItemAtLocked(point);
    }
    if (hover >= 0) m_nHover = hover;
    // Tabs can be laid out below the control's bottom edge, so the point must also lie inside the
    // control. The count is read again because the lock was released after the hit test.
    if (m_rcControl.PtInRect(point) && hover >= 0 && hover < GetItemCount()) {
        m_nSelected = hover;
        // Sent outside the lock, and also when the tab was already selected, although the method
        // then returns 0.
        SendMessageW(2, static_cast<UINT_PTR>(hover), 0);
    }
    if (m_nSelected == before) return 0;
    picker::Repaint(this);
    return 1;
}

void TabCtrlEx::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (paint::BeginLook(this, dc)) {
        ::SetBkMode(m_hMemDC, TRANSPARENT);
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const FontLook look = GetFontLook();
        Gdiplus::FontFamily* family = GetFontFamily(look.face);
        std::unique_ptr<Gdiplus::Font> ownedFont(
            family ? new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(look.size), look.style,
                                       Gdiplus::UnitPixel)
                   : nullptr);
        Gdiplus::Font* font = ownedFont.get();
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush plain(m_clrText);
        Gdiplus::SolidBrush accent{Gdiplus::Color(kAccent)};
        Gdiplus::SolidBrush fill{Gdiplus::Color(kHighlightFill)};
        CAutoLock lock(m_itemsLock);
        int y = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            TABITEM_INFO* item = m_items[i].get();
            if (!item->visible) {
                item->rect = {0, 0, 0, 0};
                continue;
            }
            // Must stack the tabs exactly as LayOutLocked does, or a click would land on a
            // different tab from the one drawn.
            item->rect = {0, y, W, y + TAB_HEIGHT};
            const int index = static_cast<int>(i);
            const bool lit = index == m_nSelected || index == m_nHover;
            if (lit) {
                g.FillRectangle(&fill, 0, y, W, TAB_HEIGHT);
                g.FillRectangle(&accent, W - 2, y, 2, TAB_HEIGHT);
            }
            // Without a font family the tabs still get their fill and accent bar, only no text.
            if (font)
                GlyphFaces::DrawString(g, item->text, item->text.GetLength(), font,
                                       Gdiplus::RectF(0.0f, static_cast<Gdiplus::REAL>(y),
                                                      static_cast<Gdiplus::REAL>(W),
                                                      static_cast<Gdiplus::REAL>(TAB_HEIGHT)),
                                       &format, lit ? &accent : &plain);
            y += TAB_HEIGHT;
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
