// ImageViewList: the LCD frame strip's cards, their thumbnails, scrolling and
// selection.
#include "ImageViewList.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "lighting/AnimatedGifWriter.h"
#include "lighting/LcdImaging.h"
#include "lighting/LcdRowStrip.h"

namespace WEXA {

// Keeps a horizontal strip of picture cards, paints the ones in view and turns the mouse into a
// hovered and a selected card. The rows are owned pointers in m_items, guarded by m_itemLock;
// adding or removing one refits the scroll bar and repaints. DrawControl works out which cards are
// in view, writes their rcCard and remembers the range and offset. Hit testing reads those values
// back through CardToWindow, so the mouse finds a card only after a first paint. Releasing the
// left button reports the selected index through SendMessageW.
WEXA_REGISTER_CONTROL(ImageViewList, new ImageViewList(a.owner, a.id, a.rect, a.visible));

namespace {

// The thumbnail box's 176 / 102.
const double kThumbRatio = 1.7254902;

}  // namespace

// Builds a short-lived helper over this control's lock and rows. The rectangles in rcCard are
// canvas coordinates, so the helper also gets CardToWindow to compare them with mouse points.
lcd::RowStrip<IMGITEM_INFO> ImageViewList::Cards()
{
    return lcd::RowStrip<IMGITEM_INFO>(*this, m_itemLock, m_items, &IMGITEM_INFO::rcCard,
                                       [this](const RECT& r) { return CardToWindow(r); });
}

ImageViewList::ImageViewList(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_nPitch(CARD_PITCH),
      m_nHover(-1),
      m_nSelect(-1),
      m_nFirstVisible(-1),
      m_nLastVisible(-1),
      m_nStripOffset(0),
      m_rcThumb(3, 2, 179, 104),
      m_nCard1Width(0),
      m_nCard1Height(0),
      m_nCard2Width(0),
      m_nCard2Height(0)
{
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // Both bars start hidden, but the horizontal one still holds the scroll position that
    // DrawControl and the wheel handler work from.
    if (m_pScrollVertical) m_pScrollVertical->SetControlVisible(0);
    if (m_pScrollHorizontal) m_pScrollHorizontal->SetControlVisible(0);
    ImageViewList::SetControlRect(rect);
}

ImageViewList::~ImageViewList()
{
    // The rows are raw pointers owned by the list, so they are freed one by one before the vector
    // drops them.
    CAutoLock lock(m_itemLock);
    for (IMGITEM_INFO* row : m_items) lcd::FreeRow(row);
    m_items.clear();
}

void ImageViewList::Repaint()
{
    paint::Repaint(this, 1);
}

int ImageViewList::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!m_pManager || !skinFileName) return 0;
    ImgResInfo* info = m_pManager->AddImgResInfo(skinFileName, frames);
    if (!info) return 0;
    // A borrowed pointer: the manager's cache entry owns the picture, so this control must not
    // delete it. A failed load returns earlier and leaves the previous picture and sizes in place.
    m_pImage = info->pImage.get();
    m_nFrameWidth = info->nWidth;
    m_nImageHeight = info->nHeight;
    m_nFrameCount = info->nCount;
    Repaint();
    return 1;
}

int ImageViewList::SetItemImage(const wchar_t* first, const wchar_t* second)
{
    // Both old pictures go first, so a null name or a failed load leaves that slot empty with a
    // size of 0 x 0. Unlike m_pImage, these two pictures belong to the control.
    m_pCardImage1.reset();
    m_pCardImage2.reset();
    if (first) m_pCardImage1.reset(MRender::LoadStillPicture(GetSkinsPath() + first));
    if (second) m_pCardImage2.reset(MRender::LoadStillPicture(GetSkinsPath() + second));
    m_nCard1Width = m_pCardImage1 ? static_cast<int>(m_pCardImage1->GetWidth()) : 0;
    m_nCard1Height = m_pCardImage1 ? static_cast<int>(m_pCardImage1->GetHeight()) : 0;
    m_nCard2Width = m_pCardImage2 ? static_cast<int>(m_pCardImage2->GetWidth()) : 0;
    m_nCard2Height = m_pCardImage2 ? static_cast<int>(m_pCardImage2->GetHeight()) : 0;
    return 0;
}

// ---- rows ----

int ImageViewList::InsertRow(int at, CString path, int delay, int id, CString name)
{
    // The row is filled, picture included, before the lock is taken, so painting does not wait for
    // the file to load. A picture that fails to load still gives a row, with a null thumbnail and
    // zero sizes; DrawControl then shows the card without a picture.
    IMGITEM_INFO* row = new IMGITEM_INFO;
    row->strImagePath = path;
    row->strEditImagePath = path;
    row->pThumbnail = lcd::LoadPictureCopy(path);
    row->nThumbWidth = row->pThumbnail ? static_cast<int>(row->pThumbnail->GetWidth()) : 0;
    row->nThumbHeight = row->pThumbnail ? static_cast<int>(row->pThumbnail->GetHeight()) : 0;
    row->nDelay = delay;
    row->nFrameId = id;
    row->strName = name;
    row->rcCard = RECT{0, 0, 0, 0};
    int count;
    {
        CAutoLock lock(m_itemLock);
        // A negative or too large position means append; -1 is how the first AddString asks for
        // it.
        if (at < 0 || at > static_cast<int>(m_items.size())) at = static_cast<int>(m_items.size());
        m_items.insert(m_items.begin() + at, row);
        count = static_cast<int>(m_items.size());
    }
    UpdateScrollBar();
    Repaint();
    return count - 1;
}

int ImageViewList::AddString(CString path, int delay, int id, CString name)
{
    return InsertRow(-1, path, delay, id, name);
}

int ImageViewList::AddString(int index, CString path, int delay, int id, CString name)
{
    int at;
    {
        CAutoLock lock(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        // The new card goes behind the given one, and -1 puts it at the front. With three cards,
        // index 0 gives position 1, index 2 gives 3, and an index of 5 also gives 3. The lock is
        // released before InsertRow takes it again, which is why InsertRow checks the position
        // once more.
        at = (index >= -1 && index < count) ? index + 1 : count;
    }
    return InsertRow(at, path, delay, id, name);
}

int ImageViewList::DeleteItem(int index)
{
    if (!Cards().Remove(index, {m_nHover, m_nSelect, m_nFirstVisible, m_nLastVisible}, [] {}))
        return 0;
    UpdateScrollBar();
    Repaint();
    return 1;
}

// Both indexes must name existing cards, and "to" is the card's final index, counted after it was
// taken out. Moving 0 to 2 in A B C D first leaves B C D and then gives B C A D. The count stays
// the same, so the scroll bar needs no refit.
bool ImageViewList::MoveItem(int from, int to)
{
    {
        CAutoLock lock(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        if (from < 0 || from >= count || to < 0 || to >= count) return false;
        IMGITEM_INFO* row = m_items[from];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, row);
        // The selection follows its card, not its position. In the move from 0 to 2, a selected
        // card 1 slides back to 0, a selected card 0 becomes 2, and card 3 keeps its index.
        if (m_nSelect == from)
            m_nSelect = to;
        else if (m_nSelect > from && m_nSelect <= to)
            --m_nSelect;
        else if (m_nSelect < from && m_nSelect >= to)
            ++m_nSelect;
        // Another card may now lie under the pointer, so the hover is dropped until the next mouse
        // move finds it again.
        m_nHover = -1;
    }
    Repaint();
    return true;
}

int ImageViewList::DeleteAllItems()
{
    Cards().RemoveAll({m_nHover, m_nSelect, m_nFirstVisible, m_nLastVisible}, [] {});
    FitScrollBar(m_pScrollHorizontal, 0, 0);
    if (MScroll* bar = m_pScrollHorizontal) {
        // Back to the start, so cards added later are not shown from the old scroll position.
        bar->SetScrollCurrentPos(0);
        bar->SetRange();
    }
    Repaint();
    return 1;
}

int ImageViewList::GetItemCount()
{
    return static_cast<int>(m_items.size());
}

int ImageViewList::SetCurSel(int index)
{
    return Cards().Select(index, m_nSelect);
}

CString ImageViewList::GetItemImageFile(int index)
{
    // The lambda returns the string by value, so the caller's copy does not depend on the row
    // staying in the list. The other string getters do the same.
    return Cards().Read(index, CString(), [](const IMGITEM_INFO& row) { return row.strImagePath; });
}

CString ImageViewList::GetItemEditImageFile(int index)
{
    return Cards().Read(index, CString(),
                        [](const IMGITEM_INFO& row) { return row.strEditImagePath; });
}

int ImageViewList::GetFrameID(int index)
{
    return Cards().Read(index, 0, [](const IMGITEM_INFO& row) { return row.nFrameId; });
}

CString ImageViewList::GetFrameItemName(int index)
{
    return Cards().Read(index, CString(), [](const IMGITEM_INFO& row) { return row.strName; });
}

int ImageViewList::GetItemDelayTime(int index)
{
    return Cards().Read(index, 0, [](const IMGITEM_INFO& row) { return row.nDelay; });
}

bool ImageViewList::SetItemDelayTime(int index, int ms)
{
    {
        CAutoLock lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items[index]->nDelay = ms;
    }
    Repaint();
    return true;
}

bool ImageViewList::SetDelayTime(int ms)
{
    {
        CAutoLock lock(m_itemLock);
        for (IMGITEM_INFO* row : m_items) row->nDelay = ms;
    }
    Repaint();
    return true;
}

// Replaces the shown thumbnail and the edit path; strImagePath stays as it was. A bad index or a
// picture that does not load leaves the card untouched.
void ImageViewList::UpdateItemImageFile(int index, CString path)
{
    if (index < 0 || index >= GetItemCount()) return;
    std::unique_ptr<Gdiplus::Image> loaded(lcd::LoadPictureCopy(path));
    if (!loaded) return;
    {
        CAutoLock lock(m_itemLock);
        // Tested again because the list may have shrunk while the picture was loading outside the
        // lock.
        if (index >= static_cast<int>(m_items.size())) return;
        IMGITEM_INFO* row = m_items[index];
        row->strEditImagePath = path;
        // The row owns its thumbnail. Deleting the old one under the lock keeps DrawControl, which
        // holds the same lock, from drawing a freed picture.
        delete row->pThumbnail;
        Gdiplus::Image* copy = loaded.release();
        row->pThumbnail = copy;
        row->nThumbWidth = static_cast<int>(copy->GetWidth());
        row->nThumbHeight = static_cast<int>(copy->GetHeight());
    }
    Repaint();
}

// Writes one frame per card in list order, taken from strImagePath and not from the edit path. The
// lock is held until the file is done, so the rows cannot change halfway, but painting from
// another thread waits as long.
int ImageViewList::SaveGIFImageFile(CString path, int width, int height)
{
    CAutoLock lock(m_itemLock);
    AnimatedGifWriter writer;
    writer.SetSize(width, height);
    writer.Begin(path);
    // A negative delay is passed as 0, since the cast to unsigned would turn -1 into 4294967295.
    for (IMGITEM_INFO* row : m_items)
        writer.AddFrame(row->strImagePath,
                        static_cast<unsigned>(row->nDelay < 0 ? 0 : row->nDelay));
    const bool written = writer.Save();
    writer.Clear();
    return written ? 1 : 0;
}

// ---- layout and scrolling ----

int ImageViewList::TotalWidth()
{
    return GetItemCount() * m_nPitch;
}

// Compares the width of all cards with the width of the control, so it has to run after a change
// to either: the insert, the delete and SetControlRect call it.
void ImageViewList::UpdateScrollBar()
{
    FitScrollBar(m_pScrollHorizontal, TotalWidth(), m_rcControl.Width());
}

void ImageViewList::SetControlRect(CRect rect)
{
    lcd::PlaceList(*this, rect);
    UpdateScrollBar();
}

LONG ImageViewList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return lcd::PassOn(*this, id, code, wparam, lparam);
}

// ---- painting ----

CRect ImageViewList::GetImageRect(int width, int height, CRect box)
{
    return lcd::FitRect(width, height, box, kThumbRatio);
}

// Canvas to window: the control's corner is added and the scroll offset taken off, across only.
// With the control at left 100 and an offset of 30, a card at 200 lands at 270.
CRect ImageViewList::CardToWindow(const RECT& card) const
{
    const int dx = m_rcControl.left - m_nStripOffset;
    return CRect(card.left + dx, card.top + m_rcControl.top, card.right + dx,
                 card.bottom + m_rcControl.top);
}

CRect ImageViewList::GetCardRect(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CRect();
    // Only DrawControl writes rcCard, and just for the cards in view. A card outside that range
    // would still carry an old rectangle, so the answer is an empty one.
    if (index < m_nFirstVisible || index > m_nLastVisible) return CRect();
    return CardToWindow(m_items[index]->rcCard);
}

void ImageViewList::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    CAutoLock lock(m_itemLock);
    const int count = static_cast<int>(m_items.size());
    const lcd::RowSpan span = lcd::RowsAlong(m_pScrollHorizontal, count, m_nPitch, W);
    const int first = span.first, last = span.last, strip = span.canvas, offset = span.offset;
    // The cached canvas holds just the cards from first to last. A new range, offset or canvas
    // width makes it stale, and clearing m_bUpdate forces the redraw below even if nothing else
    // asked for it.
    if (first != m_nFirstVisible || last != m_nLastVisible || offset != m_nStripOffset ||
        m_nMemWidth != strip)
        m_bUpdate = 0;
    m_nFirstVisible = first;
    m_nLastVisible = last;
    m_nStripOffset = offset;

    if (!m_bUpdate || !m_hMemDC) {
        if (!lcd::StartCanvas(*this, dc, strip, H, offset, 0, W, H)) return;
        if (count > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            lcd::PrepareCards(g);
            paint::ControlFont font(this);
            const Gdiplus::ARGB normal = Manager::GetNormalColor().GetValue();
            const Gdiplus::ARGB down = Manager::GetDownColor().GetValue();
            for (int i = first; i <= last; ++i) {
                IMGITEM_INFO* row = m_items[i];
                // Positions count from the first card in view, not from card 0: if first is 5,
                // card 7 starts at two pitches. The final BitBlt takes the scroll offset into
                // account.
                const int x = (i - first) * m_nPitch;
                row->rcCard = RECT{x, 0, x + CARD_WIDTH, H};
                const bool marked = i == m_nHover || i == m_nSelect;
                MRender::DrawRoundRectange(g, static_cast<float>(x), 10.0f, 182.0f, 106.0f, 10.0f,
                                           marked ? down : normal, 1.0f, TRUE, normal);
                if (row->pThumbnail) {
                    const CRect fit = GetImageRect(row->nThumbWidth, row->nThumbHeight, m_rcThumb);
                    // The fitted rectangle is relative to the card's frame, which starts at 10. A
                    // picture filling the whole box runs from x + 3 to x + 179 and from 13 to 115,
                    // just inside the frame's 182 x 106.
                    g.DrawImage(row->pThumbnail, x + fit.left, 10 + fit.top + 1, fit.Width(),
                                fit.Height());
                }
                // The delay badge appears only for a delay above 0. OnControlLButtonUp tests a
                // rectangle at the same height, so the two have to be changed together.
                if (row->nDelay > 0) {
                    MRender::DrawRoundRectange(g, static_cast<float>(x + 142),
                                               static_cast<float>(H - 39), 40.0f, 20.0f, 6.0f, down,
                                               1.0f, TRUE, down);
                    CString text;
                    text.Format(L"%d", row->nDelay);
                    paint::DrawText(g, font.get(), text,
                                    Gdiplus::RectF(static_cast<float>(x + 142),
                                                   static_cast<float>(H - 39), 38.0f, 20.0f),
                                    m_clrText.GetValue(), Gdiplus::StringAlignmentCenter,
                                    Gdiplus::StringAlignmentCenter);
                }
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, offset, 0, SRCCOPY);
}

// ---- mouse ----

int ImageViewList::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    int hover = m_nHover;
    {
        CAutoLock lock(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        // Negative limits mean no cards have been laid out yet, so there are no rectangles to
        // test.
        if (count == 0 || m_nFirstVisible < 0 || m_nLastVisible < 0) return 0;
        if (!m_rcControl.PtInRect(point)) {
            hover = -1;
        } else {
            // Still on the same card: nothing to search for and nothing to repaint.
            if (Cards().Holds(hover, point)) return 1;
            hover = Cards().At(m_nFirstVisible, m_nLastVisible, point);
        }
    }
    if (hover != m_nHover) {
        m_nHover = hover;
        Repaint();
    }
    return 0;
}

int ImageViewList::OnControlLButtonDown(UINT flags, CPoint point)
{
    // What lies under the point, even when no move came before the click.
    if (m_bEnabled) OnControlMouseMove(flags, point);
    // The hover index may outlive a shorter list, so it is checked against the count before it
    // becomes the selection.
    if (m_bEnabled && m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetItemCount()) {
        m_nSelect = m_nHover;
        Repaint();
    }
    return 1;
}

int ImageViewList::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_rcControl.PtInRect(point)) return 0;
    const int selected = m_nSelect;
    CRect card;
    {
        CAutoLock lock(m_itemLock);
        if (selected < 0 || selected >= static_cast<int>(m_items.size())) return 0;
        card = CardToWindow(m_items[selected]->rcCard);
    }
    // Measured from the selected card's right and bottom edges. A release inside it sends 9,
    // anywhere else in the control 2, both with the selected index. The lock ended above, so it is
    // not held while the message is handled.
    const CRect badge(card.right - 40, card.bottom - 39, card.right - 1, card.bottom - 20);
    SendMessageW(badge.PtInRect(point) ? 9 : 2, static_cast<UINT_PTR>(selected), 0);
    return 0;
}

int ImageViewList::OnControlLButtonDblClk(UINT, CPoint point)
{
    return Cards().DoubleClick(m_nHover, m_nSelect, point);
}

int ImageViewList::OnControlRButtonUp(UINT flags, CPoint point)
{
    // What lies under the point, even when no move came before the click.
    if (m_bEnabled) OnControlMouseMove(flags, point);
    return Cards().RightClick(m_nHover, m_nSelect, point, true);
}

int ImageViewList::OnControlScroll(int, UINT down, CPoint)
{
    return Cards().Wheel(m_pScrollHorizontal, TotalWidth(), m_rcControl.Width(), down);
}

}  // namespace WEXA
