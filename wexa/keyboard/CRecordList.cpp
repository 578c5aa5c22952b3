// CRecordList: the macro's event rows, their editing and order, drawing,
// scrolling and pointer handling.
#include "CRecordList.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <cwchar>

#include "ControlRegistry.h"
#include "MRender.h"
#include "controls/ControlPaint.h"
#include "keyboard/ListEditor.h"
#include "keyboard/ListRows.h"

namespace WEXA {

// Keeps recorded events as rows that can be selected, reordered and deleted, with a box for
// editing a row's time stamp. m_items owns the RecordItem objects and m_itemLock guards it; RowsOf
// hands both, with the hover, selection, drawn range and edit box, to the shared listedit helpers.
// Methods that add or delete rows do so under the lock, then refit the scroll bar and repaint
// outside it. Pointer handlers first find the hovered row, then select it and report through
// SendMessageW. A double click opens the box with ShowEdit, and HideEdit writes its value back.
WEXA_REGISTER_CONTROL(CRecordList, new CRecordList(a.owner, a.id, a.rect, a.visible));

namespace {

const COLORREF kEditBack = 0x0050533D;
const COLORREF kEditText = 0x00FFFFFF;
const int kMinDelay = 10, kMaxDelay = 65535;

// Icon frame pair of an event type: 4 mouse buttons, 0 wheel and moves, 2 keys.
int IconBase(int type, bool edited)
{
    // Type 12 uses the mouse pair only while its row is being edited and otherwise falls through
    // to 2. DrawControl adds 1 for a marked row, so type 5 gives frame 4 unmarked and frame 5
    // marked.
    if ((type >= 4 && type <= 7) || (edited && type == 12)) return 4;
    if (type >= 8 && type <= 11) return 0;
    return 2;
}

listedit::ListRows<RecordItem> RowsOf(CRecordList& l)
{
    // The members are passed by position, so their order here must follow the order ListRows
    // expects.
    return {l,          l.m_itemLock, l.m_items,      l.m_nHover,      l.m_nSelect,
            l.m_nFirst, l.m_nLast,    l.m_nRowOffset, l.m_pEditRecord, l.m_pEdit};
}

}  // namespace

CRecordList::CRecordList(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_nItemHeight(36),
      m_fScale(1.0f),
      m_nHover(-1),
      m_nSelect(-1),
      m_nTimeStampSelect(0),
      m_nFirst(-1),
      m_nLast(-1),
      m_nRowOffset(0),
      m_nItemFrameWidth(0),
      m_nItemFrameHeight(0),
      m_nMoreFrameWidth(0),
      m_nMoreFrameHeight(0),
      m_nIconFrameWidth(0),
      m_nIconFrameHeight(0),
      m_pImageList(nullptr),
      m_pEdit(nullptr),
      m_pEditRecord(nullptr),
      m_pFormat(std::make_unique<Gdiplus::StringFormat>())
{
    m_pFormat->SetAlignment(Gdiplus::StringAlignmentNear);
    m_pFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_pFormat->SetFormatFlags(0x1800);
    // The list starts empty, so the bar starts hidden; UpdateScroll refits it as rows come and go.
    if (m_pScrollVertical) m_pScrollVertical->SetControlVisible(0);
}

CRecordList::~CRecordList()
{
    // The box and the pointer to the edited row go first, so that neither outlives the rows
    // deleted below.
    listedit::Destroy(m_pEdit);
    m_pEditRecord = nullptr;
    RowsOf(*this).DeleteAll();
}

// ---- images and layout ----

int CRecordList::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!listedit::LoadStrip(skinFileName, frames, m_pIconImage, m_nIconFrameWidth,
                             m_nIconFrameHeight))
        return 0;
    listedit::Repaint(this);
    return 1;
}

int CRecordList::SetItemImage(const wchar_t* skinFileName, int frames)
{
    return listedit::LoadStrip(skinFileName, frames, m_pItemImage, m_nItemFrameWidth,
                               m_nItemFrameHeight);
}

int CRecordList::SetMoreImage(const wchar_t* skinFileName, int frames)
{
    return listedit::LoadStrip(skinFileName, frames, m_pMoreImage, m_nMoreFrameWidth,
                               m_nMoreFrameHeight);
}

int CRecordList::DrawWidth() const
{
    int w = m_rcControl.Width();
    // Rows give up the width of the scroll bar only while it is visible.
    if (m_pScrollVertical && m_pScrollVertical->m_bVisible) w -= m_nScrollThickness;
    return w;
}

void CRecordList::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    PlaceScrollBars(m_rcControl, m_nScrollThickness);
    const int s = Scaled();
    // Both rectangles are relative to a row's top left corner and centred in its height: a row 36
    // high with a frame 20 high gives a top of 8. DrawControl and the button-up test add the row's
    // position. The frame sizes come from SetMoreImage and SetImage, which do not redo this
    // layout, so load the strips before calling SetControlRect.
    m_rcMore = CRect(CPoint(rect.Width() - m_nMoreFrameWidth - 15, (s - m_nMoreFrameHeight) / 2),
                     CSize(m_nMoreFrameWidth, m_nMoreFrameHeight));
    m_rcIcon = CRect(CPoint(static_cast<int>(70 * m_fScale), (s - m_nIconFrameHeight) / 2),
                     CSize(m_nIconFrameWidth, m_nIconFrameHeight));
    UpdateScroll(false);
}

void CRecordList::UpdateScroll(bool toEnd)
{
    int count;
    {
        // Only the count is read under the lock; the scroll bar is refitted without holding it.
        CAutoLock lock(m_itemLock);
        count = static_cast<int>(m_items.size());
    }
    FitScrollBar(m_pScrollVertical, count * m_nItemHeight, m_rcControl.Height());
    if (toEnd && m_pScrollVertical) m_pScrollVertical->SetScrollFinalPos();
}

LONG CRecordList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Code 8 from child 1 or 2 repaints the rows, and the message still goes on to the parent like
    // any other.
    if ((id == 1 || id == 2) && code == 8) listedit::Repaint(this);
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

// ---- rows ----

int CRecordList::AddString(const wchar_t* text, int eventType, int keyCode, int timeStamp)
{
    RecordItem* item = new RecordItem;
    item->strText = text;
    item->nEventType = eventType;
    item->nKeyCode = keyCode;
    item->nTimeStamp = timeStamp;
    int last;
    {
        CAutoLock lock(m_itemLock);
        m_items.push_back(item);
        // The index is read in the same locked section as the insertion, so a row added by another
        // thread cannot change the answer.
        last = static_cast<int>(m_items.size()) - 1;
    }
    // Scrolls to the end before the repaint, so the new row is in view when the list is drawn.
    UpdateScroll(true);
    listedit::Repaint(this);
    return last;
}

int CRecordList::InsertString(int index, const wchar_t* text, int eventType, int keyCode,
                              int timeStamp)
{
    RecordItem* item = new RecordItem;
    item->strText = text;
    item->nEventType = eventType;
    item->nKeyCode = keyCode;
    item->nTimeStamp = timeStamp;
    int last;
    {
        CAutoLock lock(m_itemLock);
        // An index outside the list, -1 included, appends the row. The result is the list's last
        // index, not the new row's place: inserting at 1 into three rows returns 3.
        if (index == -1 || m_items.empty() || index < 0 ||
            index >= static_cast<int>(m_items.size()))
            m_items.push_back(item);
        else
            m_items.insert(m_items.begin() + index, item);
        last = static_cast<int>(m_items.size()) - 1;
    }
    UpdateScroll(false);
    m_nTimeStampSelect = 0;
    listedit::Repaint(this);
    return last;
}

bool CRecordList::UpdateDelayTime(int timeStamp)
{
    {
        CAutoLock lock(m_itemLock);
        // Only the last row gets the new stamp; an empty list returns false and asks for no
        // repaint.
        if (m_items.empty()) return false;
        m_items.back()->nTimeStamp = timeStamp;
    }
    listedit::Repaint(this);
    return true;
}

void CRecordList::UpdateTimeStamp(int eventType, int keyCode, int timeStamp)
{
    CAutoLock lock(m_itemLock);
    // Walks from the newest row back and restamps rows with the same key and type. For types 3 and
    // 5 it also restamps the nearest earlier row of type 2 or 4 with that key, and stops there.
    // With rows of type 2 and 3 for one key, a call with type 3 and stamp 40 sets both to 40 and
    // leaves earlier pairs alone. Other types have no such partner, so the whole list is searched.
    // The new stamps appear at the next repaint.
    for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
        RecordItem* item = m_items[i];
        if (item->nKeyCode != keyCode) continue;
        if (item->nEventType == eventType) {
            item->nTimeStamp = timeStamp;
        } else if ((eventType == 3 && item->nEventType == 2) ||
                   (eventType == 5 && item->nEventType == 4)) {
            item->nTimeStamp = timeStamp;
            break;
        }
    }
}

int CRecordList::GetItemCount()
{
    return RowsOf(*this).Count();
}

int CRecordList::GetEventCount()
{
    CAutoLock lock(m_itemLock);
    int count = 0;
    // Rows of type 1 are left out: types 2, 1, 3 count as two events.
    for (const RecordItem* item : m_items)
        if (item->nEventType != 1) ++count;
    return count;
}

int CRecordList::SetCurSel(int index)
{
    return RowsOf(*this).Select(index);
}

void CRecordList::DropEdit()
{
    RowsOf(*this).DropEdit();
}

int CRecordList::DeleteItem(int index)
{
    {
        CAutoLock lock(m_itemLock);
        // The index is checked before the edit box is dropped, so a bad index leaves an open box
        // as it was.
        if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    }
    // m_pEditRecord may point at the row about to be deleted, so the edit has to end first.
    DropEdit();
    {
        CAutoLock lock(m_itemLock);
        delete m_items[index];
        m_items.erase(m_items.begin() + index);
        // Rows after the deleted one move down by one, so the stored indices are reset instead of
        // adjusted.
        m_nHover = m_nSelect = -1;
        m_nFirst = m_nLast = -1;
    }
    UpdateScroll(false);
    listedit::Repaint(this);
    return 1;
}

int CRecordList::DeleteAllItems()
{
    // As in DeleteItem, the edit ends before the row it points at is freed.
    DropEdit();
    RowsOf(*this).DeleteAll();
    UpdateScroll(false);
    listedit::Repaint(this);
    return 1;
}

void CRecordList::DeleteTimeStamp(int timeStamp)
{
    bool any = false;
    {
        CAutoLock lock(m_itemLock);
        // This first pass only looks, so an open edit box is dropped only when some row will
        // really be deleted.
        for (const RecordItem* item : m_items)
            if (item->nTimeStamp == timeStamp) any = true;
    }
    if (any) DropEdit();
    {
        CAutoLock lock(m_itemLock);
        // Goes backwards so that erasing does not skip rows: with stamps 5, 7, 7 and a call for 7,
        // index 2 goes first, then index 1.
        for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i)
            if (m_items[i]->nTimeStamp == timeStamp) {
                delete m_items[i];
                m_items.erase(m_items.begin() + i);
            }
        m_nHover = m_nSelect = -1;
        m_nFirst = m_nLast = -1;
    }
    UpdateScroll(false);
    listedit::Repaint(this);
}

void CRecordList::MoveTop(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    RecordItem* item = m_items[index];
    // Only the pointer moves, so m_pEditRecord stays valid if this row is being edited. Moving
    // index 2 of A, B, C gives C, A, B, and the selection follows the row to 0. The caller has to
    // ask for the repaint.
    m_items.erase(m_items.begin() + index);
    m_items.insert(m_items.begin(), item);
    m_nSelect = 0;
}

void CRecordList::MoveBottom(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    RecordItem* item = m_items[index];
    m_items.erase(m_items.begin() + index);
    m_items.push_back(item);
    // The selection follows the row to its new place at the end; as in MoveTop, no repaint is
    // requested.
    m_nSelect = static_cast<int>(m_items.size()) - 1;
}

void CRecordList::SwapItem(int first, int second)
{
    RowsOf(*this).Swap(first, second);
}

int CRecordList::GetRecrodTimeStamp(int index)
{
    CAutoLock lock(m_itemLock);
    // A bad index gives 0, which a caller cannot tell from a row whose stamp is 0.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[index]->nTimeStamp;
}

void CRecordList::SetTimeStampSelect(int timeStamp)
{
    m_nTimeStampSelect = timeStamp;
    listedit::Repaint(this);
}

void CRecordList::SetRecordInfo(int timeStamp, int eventType, const wchar_t* text, int keyCode)
{
    {
        CAutoLock lock(m_itemLock);
        // Each row that matches both the stamp and the type is changed, not just the first.
        for (RecordItem* item : m_items)
            if (item->nTimeStamp == timeStamp && item->nEventType == eventType) {
                item->strText = text;
                item->nKeyCode = keyCode;
            }
    }
    listedit::Repaint(this);
}

void CRecordList::SetRecordInfo(int index, const wchar_t* text, int eventType, int keyCode,
                                int timeStamp)
{
    {
        CAutoLock lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        RecordItem* item = m_items[index];
        item->strText = text;
        item->nEventType = eventType;
        item->nKeyCode = keyCode;
        item->nTimeStamp = timeStamp;
    }
    listedit::Repaint(this);
}

void CRecordList::GetRecordInfo(int index, CString& text, int& eventType, int& keyCode,
                                int& timeStamp)
{
    CAutoLock lock(m_itemLock);
    // On a bad index the output arguments are left untouched, so the caller should set them
    // beforehand.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    const RecordItem* item = m_items[index];
    text = item->strText;
    eventType = item->nEventType;
    keyCode = item->nKeyCode;
    timeStamp = item->nTimeStamp;
}

std::vector<RecordItem*> CRecordList::GetRecordItems()
{
    CAutoLock lock(m_itemLock);
    // The vector is a copy, but its pointers still belong to the list: do not delete them, and do
    // not use them after their rows are deleted.
    return m_items;
}

int CRecordList::IndexOf(const RecordItem* item) const
{
    // The cast is needed because RowsOf takes a list it may change. Callers in this class already
    // hold m_itemLock when they call this or RowWindowRect.
    return RowsOf(const_cast<CRecordList&>(*this)).IndexOf(item);
}

int CRecordList::GetEditItem()
{
    CAutoLock lock(m_itemLock);
    return IndexOf(m_pEditRecord);
}

CRect CRecordList::RowWindowRect(const RecordItem* item) const
{
    return RowsOf(const_cast<CRecordList&>(*this)).WindowRect(item);
}

// ---- drawing ----

void CRecordList::DrawControl(HDC& dc, CRect)
{
    const int W = DrawWidth(), H = m_rcControl.Height(), h = m_nItemHeight, s = Scaled();
    if (W <= 0 || H <= 0 || h <= 0) return;
    // Held for the whole drawing, because the loop follows raw row pointers and writes each row's
    // rcItem.
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    const listedit::RowWindow rows = listedit::Rows(n, h, H, m_pScrollVertical);
    if (listedit::BeginRows(this, dc, W, rows, m_nFirst, m_nLast, m_nRowOffset)) {
        if (n > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            paint::ControlFont font(this);
            Gdiplus::SolidBrush brush(m_clrText);
            auto text = [&](const wchar_t* t, int x, int y, int w) {
                if (!t || !*t || !font.get()) return;
                GlyphFaces::DrawString(
                    g, t, -1, font.get(),
                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                   static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(s)),
                    m_pFormat.get(), &brush);
            };
            const int edited = IndexOf(m_pEditRecord);
            // The bounds also cover a range that is unset or too long: -1 as m_nFirst ends the
            // loop at once, and i < n keeps it inside the list.
            for (int i = m_nFirst; i >= 0 && i <= m_nLast && i < n; ++i) {
                RecordItem* item = m_items[i];
                // Rows are placed from the first drawn one: with m_nFirst 3 and s 36, row 5 starts
                // at y 72. The offset within the first row is left to ShowRows.
                const int k = i - m_nFirst, y = k * s;
                item->rcItem = {0, y, W, y + s};
                const bool isEdited = i == edited;
                // Rows sharing the picked stamp are marked together with the selected one. This
                // changes their icon and button frames; the background below reacts only to
                // editing, selection and hover.
                const bool marked = i == m_nSelect || item->nTimeStamp == m_nTimeStampSelect;
                if (m_pItemImage && m_nItemFrameWidth > 0) {
                    const int frame = (isEdited || i == m_nSelect || i == m_nHover) ? 1 : 0;
                    g.DrawImage(m_pItemImage.get(), Gdiplus::Rect(0, y, W, s - 1),
                                frame * m_nItemFrameWidth, 0, m_nItemFrameWidth, m_nItemFrameHeight,
                                Gdiplus::UnitPixel);
                }
                wchar_t number[16];
                swprintf(number, 16, L"%d", i);
                text(number, 15, y, 50);
                if (m_pIconImage && m_nIconFrameWidth > 0) {
                    const int frame = IconBase(item->nEventType, isEdited) + (marked ? 1 : 0);
                    g.DrawImage(m_pIconImage.get(),
                                Gdiplus::Rect(m_rcIcon.left, y + m_rcIcon.top, m_rcIcon.Width(),
                                              m_rcIcon.Height()),
                                frame * m_nIconFrameWidth, 0, m_nIconFrameWidth, m_nIconFrameHeight,
                                Gdiplus::UnitPixel);
                }
                FitText(g, font.get(), item->strText, 130, y, 84, s, brush);
                // The edit box covers this same column, from 220 to 320 across the row, so the
                // stamp is not drawn beneath it.
                if (!isEdited) {
                    swprintf(number, 16, L"%d", item->nTimeStamp);
                    text(number, 220, y, 100);
                }
                if (m_pMoreImage && m_nMoreFrameWidth > 0)
                    g.DrawImage(m_pMoreImage.get(),
                                Gdiplus::Rect(m_rcMore.left, y + m_rcMore.top, m_rcMore.Width(),
                                              m_rcMore.Height()),
                                (marked ? 2 : 0) * m_nMoreFrameWidth, 0, m_nMoreFrameWidth,
                                m_nMoreFrameHeight, Gdiplus::UnitPixel);
            }
        }
    }
    listedit::ShowRows(this, dc, W, m_nRowOffset);
}

// The event's value fits its column: drawn smaller, down to four fifths of the
// list's size, and past that cut with an ellipsis.
void CRecordList::FitText(Gdiplus::Graphics& g, const Gdiplus::Font* font, const wchar_t* t, int x,
                          int y, int w, int h, const Gdiplus::Brush& brush)
{
    if (!t || !*t || !font) return;
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h));
    // Works on a copy, so the ellipsis trimming does not reach the other columns that use
    // m_pFormat.
    Gdiplus::StringFormat format(m_pFormat.get());
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::RectF bounds;
    // Measures in a very wide rectangle so that the text's full width comes back instead of a
    // trimmed one.
    const Gdiplus::RectF wide(layout.X, layout.Y, 10000.0f, layout.Height);
    GlyphFaces::MeasureString(g, t, -1, font, wide, &format, &bounds);
    if (bounds.Width <= w) {
        GlyphFaces::DrawString(g, t, -1, font, layout, &format, &brush);
        return;
    }
    Gdiplus::FontFamily family;
    font->GetFamily(&family);
    // The size shrinks in proportion to the overflow, but not below 0.8 of the original. At size
    // 20 and w 84, a text 100 wide gets 16.8; one 120 wide would need 14, so it gets 16 and the
    // ellipsis takes the rest.
    const Gdiplus::REAL size =
        std::max(font->GetSize() * 0.8f,
                 font->GetSize() * static_cast<Gdiplus::REAL>(w) / std::max(bounds.Width, 1.0f));
    Gdiplus::Font smaller(&family, size, font->GetStyle(), Gdiplus::UnitPixel);
    // If the smaller font could not be created, the original is used and trimming alone makes the
    // text fit.
    const Gdiplus::Font* used = smaller.GetLastStatus() == Gdiplus::Ok ? &smaller : font;
    GlyphFaces::DrawString(g, t, -1, used, layout, &format, &brush);
}

// ---- pointer ----

int CRecordList::OnControlMouseMove(UINT, CPoint point)
{
    return RowsOf(*this).MouseMove(point);
}

int CRecordList::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 1;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (!m_rcControl.PtInRect(point)) return 1;
    const int before = m_nSelect;
    {
        CAutoLock lock(m_itemLock);
        // The hover index is checked against the present size, since rows may have gone since it
        // was set. A hover of -1 passes through and clears the selection.
        m_nSelect = m_nHover < static_cast<int>(m_items.size()) ? m_nHover : -1;
        if (m_nSelect >= 0) m_nTimeStampSelect = m_items[m_nSelect]->nTimeStamp;
    }
    // This and the message come after the lock is released, so a handler that calls back into the
    // list does not run inside the locked section above. The message carries -1 when no row was
    // hit.
    HideEdit(0);
    SendMessageW(1, static_cast<UINT_PTR>(m_nSelect), 0);
    if (m_nSelect != before) listedit::Repaint(this);
    return 1;
}

int CRecordList::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (!m_rcControl.PtInRect(point) || m_nHover < 0) return 0;
    const int before = m_nSelect;
    CRect row;
    {
        CAutoLock lock(m_itemLock);
        if (m_nHover >= static_cast<int>(m_items.size())) return 0;
        m_nSelect = m_nHover;
        row = RowWindowRect(m_items[m_nSelect]);
    }
    CRect more = m_rcMore;
    // Moves the button's rectangle from row to window coordinates: a left, top of 365, 8 in a row
    // at 10, 72 becomes 375, 80. A release inside it sends code 9, and one elsewhere on the row
    // sends 2.
    more.OffsetRect(row.left, row.top);
    SendMessageW(more.PtInRect(point) ? 9 : 2, 0, 0);
    if (m_nSelect != before) listedit::Repaint(this);
    return 0;
}

int CRecordList::OnControlLButtonDblClk(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    // ShowEdit opens on m_nSelect, so the row under the point has to be picked first; if none is,
    // no box opens.
    if (!RowsOf(*this).PickHovered(point)) return 1;
    ShowEdit();
    listedit::Repaint(this);
    return 1;
}

int CRecordList::OnControlRButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    const int before = m_nSelect;
    // The selection follows the hovered row, or becomes -1 without one; code 5 is sent only when a
    // row is selected and the point is inside the control.
    m_nSelect = m_nHover < GetItemCount() ? m_nHover : -1;
    if (m_rcControl.PtInRect(point) && m_nSelect >= 0)
        SendMessageW(5, static_cast<UINT_PTR>(m_nSelect), 0);
    if (m_nSelect != before) listedit::Repaint(this);
    return 1;
}

int CRecordList::OnControlScroll(int, UINT down, CPoint)
{
    // The content height is computed as in UpdateScroll; keep the two alike, or the wheel and the
    // bar would disagree on the range.
    return listedit::Wheel(this, m_pScrollVertical, down, GetItemCount() * m_nItemHeight,
                           m_rcControl.Height());
}

int CRecordList::SetControlFocus(int focus)
{
    // When focus handling closes the box it passes force 1, while a press on the list passes 0.
    return RowsOf(*this).Focus(focus, [this] { HideEdit(1); });
}

// ---- delay box ----

int CRecordList::ParseDelay(const wchar_t* text)
{
    // Reads optional blanks, a sign and digits, stopping at the first other character, then clamps
    // to 10 to 65535. So "12a" gives 12, while "-5", an empty text and null give 10. "70000"
    // passes the limit at its last digit, is cut to 65536 and returns 65535; stopping there also
    // keeps long digit strings from overflowing.
    long long value = 0;
    if (text) {
        while (*text == L' ' || *text == L'\t') ++text;
        bool negative = false;
        if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
        for (; *text >= L'0' && *text <= L'9'; ++text) {
            value = value * 10 + (*text - L'0');
            if (value > kMaxDelay) {
                value = kMaxDelay + 1;  // enough to know it is too large
                break;
            }
        }
        if (negative) value = -value;
    }
    return static_cast<int>(std::min<long long>(std::max<long long>(value, kMinDelay), kMaxDelay));
}

void CRecordList::GetTextRect(CRect& rect)
{
    // The rectangle stays empty when no row is being edited.
    rect = CRect();
    CAutoLock lock(m_itemLock);
    const int edited = IndexOf(m_pEditRecord);
    if (edited < 0) return;
    const CRect row = RowWindowRect(m_items[edited]);
    const int fs = m_nFontWidth;
    // Centres a box of font size plus 6 in the row: a row 36 high and a font of 14 give a box 20
    // high, 8 below the row's top.
    const int top = row.top + (row.Height() - fs - 6) / 2;
    rect = CRect(row.left + 220, top, row.left + 320, top + fs + 6);
}

void CRecordList::ShowEdit()
{
    if (!m_bEnabled || m_nSelect < 0) return;
    int stamp;
    {
        CAutoLock lock(m_itemLock);
        if (m_nSelect >= static_cast<int>(m_items.size())) return;
        // Must be set before GetTextRect, which finds the row to cover through this pointer. The
        // stamp is copied under the same lock for use after it.
        m_pEditRecord = m_items[m_nSelect];
        stamp = m_pEditRecord->nTimeStamp;
    }
    CRect box;
    GetTextRect(box);
    wchar_t text[16];
    swprintf(text, 16, L"%d", stamp);
    listedit::Open(this, m_pEdit, box, kEditBack, kEditText, 120, text);
    SendMessageW(30, 0, 0);
}

void CRecordList::HideEdit(int force)
{
    // The first function reads the box through ParseDelay, so a typed 5 is stored as 10. The
    // second writes the row and returns whether the stamp really changed.
    RowsOf(*this).CloseEdit(
        force, [this] { return ParseDelay(listedit::Text(m_pEdit)); },
        [](RecordItem& row, int delay) {
            if (row.nTimeStamp == delay) return false;
            row.nTimeStamp = delay;
            return true;
        });
}

void CRecordList::SetEditText(const wchar_t* text)
{
    if (m_pEdit && m_pEdit->GetSafeHwnd() && ::IsWindow(m_pEdit->GetSafeHwnd()))
        ::SetWindowTextW(m_pEdit->GetSafeHwnd(), text ? text : L"");
}

CString CRecordList::GetEditText()
{
    // A box that is not shown gives an empty text, whatever it held before.
    if (!listedit::IsShown(m_pEdit)) return CString();
    return listedit::Text(m_pEdit);
}

}  // namespace WEXA
