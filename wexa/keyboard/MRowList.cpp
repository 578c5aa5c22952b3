// MRowList: the name lists' rows, scrolling, hover, hit testing, drag picture
// and in-place rename.
#include "MRowList.h"

#include <algorithm>
#include <memory>

#include "MRender.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "keyboard/ListEditor.h"
#include "keyboard/ListRows.h"

namespace WEXA {

namespace {

// The view holds references to the list's own members, so it must not outlive the list, and what
// it changes is changed in the list at once. Several arguments in a row are plain int references:
// two of them swapped would still compile, so their order has to match the ListRows constructor.
listedit::ListRows<LISTITEM_INFO> RowsOf(MRowList& l)
{
    return {l,          l.m_itemLock, l.m_items,      l.m_nHover,   l.m_nSelect,
            l.m_nFirst, l.m_nLast,    l.m_nRowOffset, l.m_pEditRow, l.m_pEdit};
}

}  // namespace

// Hover, selection and drawn rows start at -1, meaning none. In-place editing starts switched off:
// while m_bShowEdit is 0, both ShowEdit and HideEdit return at once.
MRowList::MRowList(MObject* owner, UINT id, CRect rect, int visible, int itemHeight,
                   Gdiplus::Color textColour, bool scrollToNew)
    : MPanel(owner, id, rect, visible),
      m_nItemHeight(itemHeight),
      m_nHover(-1),
      m_nSelect(-1),
      m_nFirst(-1),
      m_nLast(-1),
      m_nRowOffset(0),
      m_nStripWidth(0),
      m_nStripHeight(0),
      m_nEditWidth(0),
      m_nEditHeight(0),
      m_bShowEdit(0),
      m_pImageList(nullptr),
      m_pEdit(nullptr),
      m_pEditRow(nullptr),
      m_pFormat(std::make_unique<Gdiplus::StringFormat>()),
      m_bScrollToNew(scrollToNew)
{
    SetTextColor(textColour);
    m_pFormat->SetAlignment(Gdiplus::StringAlignmentNear);
    m_pFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_pFormat->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    if (m_pScrollVertical) m_pScrollVertical->SetControlVisible(0);
}

MRowList::~MRowList()
{
    // The editor goes first, while m_pEdit, the slot its window clears, still exists. The rows are
    // owned by the list and deleted last, after the pointer to the edited one is dropped.
    listedit::Destroy(m_pEdit);
    m_pEditRow = nullptr;
    RowsOf(*this).DeleteAll();
}

int MRowList::SetImage(const wchar_t* skinFileName, int frames)
{
    // On failure the former strip stays in use and nothing is repainted.
    if (!listedit::LoadStrip(skinFileName, frames, m_pStrip, m_nStripWidth, m_nStripHeight))
        return 0;
    m_nFrameCount = std::max(frames, 1);
    listedit::Repaint(this);
    return 1;
}

int MRowList::SetEditImage(const wchar_t* skinFileName, int frames)
{
    if (!listedit::LoadStrip(skinFileName, frames, m_pEditImage, m_nEditWidth, m_nEditHeight))
        return 0;
    listedit::Repaint(this);
    return 1;
}

// The rows give up room only while the bar is visible: a list 200 wide with a bar of 12 draws rows
// of 188, or of 200 without the bar.
int MRowList::DrawWidth() const
{
    int w = m_rcControl.Width();
    if (m_pScrollVertical && m_pScrollVertical->m_bVisible) w -= m_nScrollThickness;
    return w;
}

int MRowList::PtInRect(CPoint point)
{
    if (!m_bVisible) return 0;
    CRect r = m_rcControl;
    // The bar's strip on the right never counts as part of the list here, whether the bar is
    // visible or not.
    r.right -= m_nScrollThickness;
    return r.PtInRect(point) ? 1 : 0;
}

// To be called after each change of the row count or the list's height, since both go into the
// bar's range.
void MRowList::UpdateScroll()
{
    FitScrollBar(m_pScrollVertical, GetItemCount() * m_nItemHeight, m_rcControl.Height());
}

void MRowList::SetControlRect(CRect rect)
{
    // Set before the rest, because UpdateScroll reads the height from it.
    m_rcControl = rect;
    PlaceScrollBars(m_rcControl, m_nScrollThickness);
    UpdateScroll();
}

LONG MRowList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // The repaint does not use up the message: it still goes on to the parent, whose answer is
    // returned.
    if ((id == 1 || id == 2) && code == 8) listedit::Repaint(this);
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

int MRowList::AddString(const wchar_t* text, int image)
{
    return InsertString(-1, text, image, 0);
}

int MRowList::AddString(const wchar_t* text, long data, int image)
{
    return InsertString(-1, text, image, data);
}

// -1 appends; other indexes must name an existing row, so an empty list accepts only -1. The
// result is the index of the last row after the insertion: a row put at 0 into a list of 3 returns
// 3. A refused index returns -1.
int MRowList::InsertString(int index, const wchar_t* text, int image, long data)
{
    const int count = GetItemCount();
    if (index < -1 || index > count - 1) return -1;
    LISTITEM_INFO* item = new LISTITEM_INFO;
    item->strText = text;
    item->nImage = image;
    item->lData = data;
    int last;
    {
        CAutoLock lock(m_itemLock);
        if (index == -1 || m_items.empty())
            m_items.push_back(item);
        else
            m_items.insert(m_items.begin() + index, item);
        last = static_cast<int>(m_items.size()) - 1;
    }
    // The range has to be fitted to the new count before the scroll to the end below, which would
    // otherwise stop at the old end.
    UpdateScroll();
    if (m_bScrollToNew && m_pScrollVertical) m_pScrollVertical->SetScrollFinalPos();
    listedit::Repaint(this);
    return last;
}

int MRowList::SetItemData(int index, long data)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[index]->lData = data;
    return 1;
}

// 0 also stands for an index out of range, so a row whose data is 0 cannot be told from a missing
// one.
long MRowList::GetItemData(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[index]->lData;
}

// Does not repaint, so several rows can be changed and the list repainted once; the overload below
// repaints on request.
int MRowList::ModifyItemString(int index, const wchar_t* text)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[index]->strText = text;
    return 1;
}

int MRowList::ModifyItemString(int index, const wchar_t* text, int repaint)
{
    const int done = ModifyItemString(index, text);
    // The row lock is already released here, as it was held only inside the call above.
    if (done && repaint) listedit::Repaint(this);
    return done;
}

// Finds the first match only; later rows with the same text are not reached. Null text finds
// nothing.
int MRowList::FindString(const wchar_t* text)
{
    if (!text) return -1;
    CAutoLock lock(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->strText == text) return static_cast<int>(i);
    return -1;
}

// With the same data in several rows, the lowest index is returned.
int MRowList::FindItemData(long data)
{
    CAutoLock lock(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->lData == data) return static_cast<int>(i);
    return -1;
}

int MRowList::GetItemCount()
{
    return RowsOf(*this).Count();
}

int MRowList::SetCurData(long data)
{
    const int index = FindItemData(data);
    // When no row has the data, the selection stays as it was and -1 is returned.
    if (index >= 0) SetCurSel(index);
    return index;
}

int MRowList::GetCurData()
{
    CAutoLock lock(m_itemLock);
    // The selection is an index kept apart from the rows, so it is checked against them before
    // use. Without a valid selection the result is 0.
    if (m_nSelect < 0 || m_nSelect >= static_cast<int>(m_items.size())) return 0;
    return static_cast<int>(m_items[m_nSelect]->lData);
}

int MRowList::SetCurSel(int index)
{
    return RowsOf(*this).Select(index);
}

void MRowList::DropEdit()
{
    RowsOf(*this).DropEdit();
}

int MRowList::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount()) return 0;
    // Must precede the delete, since m_pEditRow may point at this very row. Text typed so far is
    // discarded, even when another row is being edited.
    DropEdit();
    // Both are indexes, and the rows after the deleted one move up by one: kept, they could name a
    // different row.
    m_nHover = m_nSelect = -1;
    {
        CAutoLock lock(m_itemLock);
        delete m_items[index];
        m_items.erase(m_items.begin() + index);
    }
    UpdateScroll();
    // -1 differs from the first row of a list that still has rows, so the next DrawControl draws
    // them anew. Until then MouseMove ignores the pointer, because the rows' rectangles are out of
    // date.
    m_nFirst = m_nLast = -1;
    listedit::Repaint(this);
    return 1;
}

int MRowList::DeleteAllItems()
{
    DropEdit();
    RowsOf(*this).DeleteAll();
    if (m_pScrollVertical) {
        m_pScrollVertical->SetControlVisible(0);
        // With a maximum of 0, Rows takes the offset as 0, so rows added later are not shown
        // scrolled by a stale position.
        m_pScrollVertical->SetScrollMaxRange(0);
    }
    listedit::Repaint(this);
    return 1;
}

CRect MRowList::GetItemRect(int)
{
    return CRect(0, 0, 0, 0);
}

CString MRowList::GetItemText(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    // The text is copied into the result before the lock is released, so the caller holds no
    // reference into the row.
    return m_items[index]->strText;
}

void MRowList::SwapItem(int first, int second)
{
    // Only the pointers trade places. A row being edited is therefore still found by IndexOf at
    // its new index, while the selection stays at its old index. Nothing is repainted here.
    RowsOf(*this).Swap(first, second);
}

// The caller holds the row lock, as the index is good only as long as the rows do not change. The
// cast merely satisfies RowsOf; the search itself changes nothing.
int MRowList::IndexOf(const LISTITEM_INFO* item) const
{
    return RowsOf(const_cast<MRowList&>(*this)).IndexOf(item);
}

int MRowList::GetEditItem()
{
    CAutoLock lock(m_itemLock);
    return IndexOf(m_pEditRow);
}

// Turns the place in the rows' image into one in the window: a row at 72 in the image, with the
// list's top at 100 and a row offset of 30, lies at 142.
CRect MRowList::RowWindowRect(const LISTITEM_INFO* item) const
{
    return RowsOf(const_cast<MRowList&>(*this)).WindowRect(item);
}

void MRowList::DrawControl(HDC& dc, CRect)
{
    const int w = DrawWidth(), H = m_rcControl.Height(), S = DrawPitch();
    if (w <= 0 || H <= 0 || m_nItemHeight <= 0) return;
    // Held through the whole drawing, because DrawRow works on the rows' own objects and another
    // thread must not delete them meanwhile.
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    const listedit::RowWindow rows = listedit::Rows(n, m_nItemHeight, H, m_pScrollVertical);
    // The rows are drawn again only when the image is out of date or shows another scroll
    // position; otherwise the copy at the end is enough. Both numbers are needed, as the row
    // offset repeats with each row scrolled.
    if (!m_bUpdate || !m_hMemDC || m_nRowOffset != rows.rowOffset || m_nFirst != rows.first) {
        m_nFirst = rows.first;
        m_nLast = rows.last;
        m_nRowOffset = rows.rowOffset;
        UpdateMemDC(dc, w, rows.imageHeight);
        if (!m_hMemDC) return;
        RECT all = {0, 0, w, rows.imageHeight};
        ::FillRect(m_hMemDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        HDC memDC = m_hMemDC;
        // Puts what lies behind the list into the band that starts at the row offset, the part
        // copied back at the end, so the background stays in place while the rows scroll over it.
        MRender::DrawVerticalTransition(
            memDC, dc, CRect(0, m_nRowOffset, w, m_nRowOffset + H),
            CRect(m_rcControl.left, m_rcControl.top, m_rcControl.left + w, m_rcControl.bottom), 0,
            0);
        if (n > 0 && m_nFirst >= 0) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            paint::ControlFont font(this);
            // With editing off this is -1, which matches no row, so each row is drawn in its
            // normal form.
            const int edited = m_bShowEdit ? IndexOf(m_pEditRow) : -1;
            for (int i = m_nFirst; i <= m_nLast && i < n; ++i) {
                LISTITEM_INFO* item = m_items[i];
                // Counted from the first drawn row, not from row 0: with a pitch of 36 and first
                // row 5, row 7 is drawn at 72.
                const int y = (i - m_nFirst) * S;
                // Kept for later: hit testing, the editor's box and the drag picture all read this
                // rectangle, so it is valid only for rows in the current image.
                item->rcItem = CRect(0, y, w, y + S);
                DrawRow(g, font.get(), i, item, y, w, edited);
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, w, H, m_hMemDC, 0, m_nRowOffset, SRCCOPY);
}

int MRowList::OnControlMouseMove(UINT, CPoint point)
{
    return RowsOf(*this).MouseMove(point);
}

int MRowList::OnControlLButtonDblClk(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    if (!RowsOf(*this).PickHovered(point)) return 1;
    // Runs before the editor opens, and ShowEdit reads the selection again, so a selection changed
    // by the message's receiver is the one edited.
    OnRowDoubleClick(m_nSelect);
    ShowEdit();
    listedit::Repaint(this);
    return 1;
}

int MRowList::OnControlRButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    const int before = m_nSelect;
    // A right click on no row clears the selection, and the message below then carries -1 as its
    // row.
    m_nSelect = m_nHover < GetItemCount() ? m_nHover : -1;
    if (m_rcControl.PtInRect(point)) SendMessageW(5, static_cast<UINT_PTR>(m_nSelect), 0);
    if (m_nSelect != before) listedit::Repaint(this);
    return 1;
}

int MRowList::OnControlScroll(int, UINT down, CPoint)
{
    return listedit::Wheel(this, m_pScrollVertical, down, GetItemCount() * m_nItemHeight,
                           m_rcControl.Height());
}

int MRowList::SetControlFocus(int focus)
{
    // The 1 forces the editor shut even though its row is still selected; its text is stored in
    // the row.
    return RowsOf(*this).Focus(focus, [this] { HideEdit(1); });
}

HBITMAP MRowList::GetControlDropBitmap()
{
    if (!m_bEnabled || !m_pManager) return nullptr;
    CRect row;
    CString text;
    {
        CAutoLock lock(m_itemLock);
        if (m_nHover < 0 || m_nHover >= static_cast<int>(m_items.size())) return nullptr;
        // The dragged row becomes the selection, so the selection names it when the drag goes on.
        m_nSelect = m_nHover;
        // The rectangle and text are copied so that the measuring below runs without the row lock.
        row = m_items[m_nHover]->rcItem;
        text = m_items[m_nHover]->strText;
    }
    int textWidth = 0;
    if (Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace)) {
        Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(m_nFontWidth + 2), m_fontStyle,
                           Gdiplus::UnitPixel);
        textWidth = MRender::GetTextBounds(&font, text).Width;
    } else {
        Gdiplus::Font font(L"Arial", static_cast<Gdiplus::REAL>(m_nFontWidth + 2), m_fontStyle,
                           Gdiplus::UnitPixel);
        textWidth = MRender::GetTextBounds(&font, text).Width;
    }
    // The picture is only as wide as the text needs, at most 300: a text of 120 with an extra of
    // 20 gives 150, a text of 400 gives 300.
    const int width = std::min(textWidth + DragExtra() + 10, 300);
    return m_pManager->GetDropBitmap(this, CRect(row.left, row.top, row.left + width, row.bottom),
                                     0);
}

void MRowList::ShowEdit()
{
    if (!m_bShowEdit || !m_bEnabled || m_nSelect < 0) return;
    CString text;
    {
        CAutoLock lock(m_itemLock);
        if (m_nSelect >= static_cast<int>(m_items.size())) return;
        // Has to be set before GetTextRect, which finds the row through it. The lock ends before
        // that call, and the text is passed on as a copy.
        m_pEditRow = m_items[m_nSelect];
        text = m_pEditRow->strText;
    }
    CRect box;
    GetTextRect(box);
    OpenEditor(box, text);
}

// With force 0 the editor stays open while its row is the selected one, so callers change the
// selection first.
void MRowList::HideEdit(int force)
{
    if (!m_bShowEdit) return;
    RowsOf(*this).CloseEdit(
        force, [this] { return listedit::Text(m_pEdit); },
        [](LISTITEM_INFO& row, const CString& text) {
            // An unchanged text returns false, and then CloseEdit neither sends its change message
            // nor repaints; it just hides the box.
            if (text == row.strText) return false;
            row.strText = text;
            return true;
        });
}

}  // namespace WEXA
