// LCDViewCtrl: the slot thumbnails, their badges and tips.
#include "LCDViewCtrl.h"

#include <shlwapi.h>

#include <memory>

#include "ControlRegistry.h"
#include "LEDFrameTips.h"
#include "MRender.h"
#include "Manager.h"
#include "TipWindow.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "lighting/LcdImaging.h"

namespace WEXA {

// Shows a small set of pictures as numbered square cells, one of which can be hovered and one
// selected. The items sit in m_items under m_itemLock, and the hover and selected cells are kept
// as indexes into that list, with -1 for none. Painting stores each cell's control-relative
// rectangle in the item, and the mouse handlers test the pointer against those rectangles. A move
// sets the hover cell and its tip, and a button release turns the hover cell into the selection
// and reports it with a message. Pictures are loaded before the lock is taken, and repaints are
// asked for after it is released.
WEXA_REGISTER_CONTROL(LCDViewCtrl, new LCDViewCtrl(a.owner, a.id, a.rect, a.visible));

namespace {

Gdiplus::Image* Thumbnail(const CString& path)
{
    if (path.IsEmpty() || !PathFileExistsW(path)) return nullptr;
    return lcd::LoadPictureCopy(path);
}

void SetThumbnail(LEDFRAME_INFO* item, Gdiplus::Image* image)
{
    // The item takes ownership of the picture and frees the one it held. The size is stored beside
    // it so that painting can fit the picture without asking for it again; no picture gives 0 by
    // 0.
    item->pThumbnail.reset(image);
    item->nWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    item->nHeight = image ? static_cast<int>(image->GetHeight()) : 0;
}

}  // namespace

LCDViewCtrl::LCDViewCtrl(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_hoverItem(-1),
      m_curSel(-1),
      m_thumbRect(0, 0, CELL, CELL)
{
    if (m_pScrollVertical) m_pScrollVertical->SetControlVisible(0);
    if (m_pScrollHorizontal) m_pScrollHorizontal->SetControlVisible(0);
}

LCDViewCtrl::~LCDViewCtrl()
{
    {
        CAutoLock lock(m_itemLock);
        m_items.clear();
    }
    if (m_tips) {
        // The window is destroyed before the tip object goes. It may already be gone by then, so
        // the handle is checked first.
        HWND window = m_tips->GetSafeHwnd();
        if (window && ::IsWindow(window)) ::DestroyWindow(window);
        m_tips.reset();
    }
}

void LCDViewCtrl::Repaint()
{
    paint::Repaint(this, 1);
}

CRect LCDViewCtrl::CellRect(int index)
{
    // Indexes 0 to 3 fill a grid of two by two, and later ones run to the right along a third row.
    // Index 3 gives column 1, row 1; index 5 gives x = CELL + GAP and y = 2 * (CELL + GAP). A
    // negative index gives an empty rectangle.
    if (index < 0) return CRect();
    int x, y;
    if (index < 4) {
        x = (index % 2) * (CELL + GAP);
        y = (index / 2) * (CELL + GAP);
    } else {
        x = (index - 4) * (CELL + GAP);
        y = 2 * (CELL + GAP);
    }
    return CRect(x, y, x + CELL, y + CELL);
}

void LCDViewCtrl::AddItem(CString path, CString text, CString tip)
{
    auto item = std::make_unique<LEDFRAME_INFO>();
    SetThumbnail(item.get(), Thumbnail(path));
    item->strText = text;
    item->strTip = tip;
    item->rcItem = RECT{0, 0, 0, 0};
    {
        CAutoLock lock(m_itemLock);
        // The size before the push is the index the new item will have, so this must come before
        // push_back and under the same lock.
        item->rcItem = CellRect(static_cast<int>(m_items.size()));
        m_items.push_back(std::move(item));
    }
    Repaint();
}

void LCDViewCtrl::SetItemInfo(int index, CString path, CString text, CString tip)
{
    std::unique_ptr<Gdiplus::Image> loaded(Thumbnail(path));
    {
        CAutoLock lock(m_itemLock);
        // The index is checked under the lock, as the list may have changed during the load. On a
        // bad index the picture is still held by the unique_ptr and is freed on return, which is
        // why release() comes only afterwards.
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        Gdiplus::Image* image = loaded.release();
        LEDFRAME_INFO* item = m_items[index].get();
        SetThumbnail(item, image);
        item->strText = text;
        item->strTip = tip;
    }
    Repaint();
}

int LCDViewCtrl::GetItemCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int LCDViewCtrl::SetCurSel(int index)
{
    // An index of -1 is accepted and clears the selection. Choosing the cell that is already
    // selected succeeds without a repaint.
    if (index < -1 || index >= GetItemCount()) return 0;
    if (index != m_curSel) {
        m_curSel = index;
        Repaint();
    }
    return 1;
}

int LCDViewCtrl::DeleteAllItems()
{
    {
        CAutoLock lock(m_itemLock);
        m_items.clear();
        // Both indexes point into the list just emptied, so they are reset under the same lock.
        m_hoverItem = -1;
        m_curSel = -1;
    }
    Repaint();
    return 1;
}

void LCDViewCtrl::ResetTips()
{
    {
        CAutoLock lock(m_itemLock);
        // Pictures and cells stay. With both strings empty, the next move within the hover cell
        // makes SetTips hide the tip window.
        for (const std::unique_ptr<LEDFRAME_INFO>& item : m_items) {
            item->strText.Empty();
            item->strTip.Empty();
        }
    }
    Repaint();
}

void LCDViewCtrl::SetTips(CString text, CString tip, CRect rect)
{
    // Two empty strings are the request to hide the tip; no window is created for that.
    if (text.IsEmpty() && tip.IsEmpty()) {
        if (m_tips && m_tips->GetSafeHwnd()) m_tips->ShowWindow(SW_HIDE);
        return;
    }
    if (!m_pManager) return;
    // The tip window is created on the first tip that has text and then reused, since it needs the
    // manager's paint window as parent.
    if (!m_tips) {
        m_tips = std::make_unique<LEDFrameTips>();
        m_tips->Create(m_pManager->GetPaintWnd(), L"LED Frame Window", tipwindow::kTipWindowStyle,
                       0, CRect(), nullptr);
        m_tips->LoadBKImage(CString(L"img_tip_bk.png"));
    }
    // The cell comes in client coordinates of the paint window, while the tip is placed on the
    // screen. Only the top left corner of the cell is used.
    POINT anchor = {rect.left, rect.top};
    ::ClientToScreen(m_pManager->GetPaintWnd(), &anchor);
    m_tips->SetAirBladderMsg(text, tip, anchor);
    tipwindow::ShowWithoutActivation(m_tips->GetSafeHwnd());
}

CRect LCDViewCtrl::GetImageRect(int width, int height, CRect box)
{
    // The cells are square, hence the ratio of 1.0. In a box of 100 by 100, a picture of 400 by
    // 200 becomes 100 by 50 and starts 25 pixels down.
    return lcd::FitRect(width, height, box, 1.0);
}

void LCDViewCtrl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    Repaint();
}

void LCDViewCtrl::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    // The cells are drawn again only when BeginLook returns true; ShowFrame runs in both cases.
    if (paint::BeginLook(this, dc)) {
        // The badges' font first: finding its face may read the engine's
        // fonts, which is not done under the item lock.
        HFONT font = GetGDIFont();
        CAutoLock lock(m_itemLock);
        if (!m_items.empty()) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            const Gdiplus::ARGB select = Manager::GetSelectColor().GetValue();
            const Gdiplus::ARGB normal = Manager::GetNormalColor().GetValue();
            Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
            for (size_t i = 0; i < m_items.size(); ++i) {
                LEDFRAME_INFO* item = m_items[i].get();
                const CRect cell = CellRect(static_cast<int>(i));
                // Stored relative to the control, so the mouse code adds the control's origin
                // before it tests a point.
                item->rcItem = cell;
                g.FillRectangle(&black, cell.left, cell.top, CELL, CELL);
                if (item->pThumbnail) {
                    // The fit is worked out in a box at 0, 0 and then moved to the cell's corner.
                    const CRect fit = GetImageRect(item->nWidth, item->nHeight, m_thumbRect);
                    g.DrawImage(item->pThumbnail.get(), cell.left + fit.left,
                                cell.top + fit.top + 1, fit.Width(), fit.Height());
                }
                const bool marked =
                    static_cast<int>(i) == m_hoverItem || static_cast<int>(i) == m_curSel;
                const Gdiplus::Color frame(marked ? select : normal);
                Gdiplus::Pen pen(frame, 2.0f);
                g.DrawRectangle(&pen, cell.left, cell.top, CELL, CELL);
                Gdiplus::SolidBrush badge(frame);
                g.FillEllipse(&badge, cell.right - 22, cell.top + 2, 20, 20);
                // The number is drawn by another call on the same DC, so the pending GDI+ output
                // must land first or the badge could cover it.
                g.Flush();
                CString number;
                number.Format(L"%d", static_cast<int>(i) + 1);
                // The same 20 pixel square as the badge circle, so the number is centred on it.
                // For a cell with right 100 and top 0 it spans 78 to 98 across and 2 to 22 down.
                CRect box(cell.right - 22, cell.top + 2, cell.right - 2, cell.top + 22);
                MRender::DrawTextW(m_hMemDC, box, number, RGB(5, 5, 5), font,
                                   DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_WORD_ELLIPSIS);
            }
        }
    }
    paint::ShowFrame(this, dc, 0);
}

int LCDViewCtrl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled || GetItemCount() == 0) return 0;
    const CPoint origin(m_rcControl.left, m_rcControl.top);
    int hover = m_hoverItem;
    int result = 0;
    if (m_rcControl.PtInRect(point)) {
        if (hover >= 0) {
            CString text, tip;
            CRect cell;
            bool inside = false;
            {
                CAutoLock lock(m_itemLock);
                // The list may have shrunk since the hover was set; a stale index then counts as
                // outside the cell.
                if (hover < static_cast<int>(m_items.size())) {
                    cell = m_items[hover]->rcItem;
                    cell.OffsetRect(origin.x, origin.y);
                    inside = cell.PtInRect(point) != 0;
                    text = m_items[hover]->strText;
                    tip = m_items[hover]->strTip;
                }
            }
            if (inside) {
                SetTips(text, tip, cell);
                return 1;
            }
            // Leaving a cell only clears the hover. Going from cell 0 to cell 1 takes one move to
            // reach -1, a second to reach 1, and a third to show the tip of cell 1.
            hover = -1;
            SetTips(CString(), CString(), CRect());
        } else {
            hover = CellAt(point);
        }
    } else {
        hover = -1;
        SetTips(CString(), CString(), CRect());
    }
    if (hover != m_hoverItem) {
        m_hoverItem = hover;
        Repaint();
    }
    return result;
}

int LCDViewCtrl::CellAt(CPoint point) const
{
    if (!m_rcControl.PtInRect(point)) return -1;
    CAutoLock lock(m_itemLock);
    // Returns the first cell that holds the point, or -1 over a gap. The rectangles are those
    // stored by AddItem or by the last drawing.
    for (size_t i = 0; i < m_items.size(); ++i) {
        CRect cell = m_items[i]->rcItem;
        cell.OffsetRect(m_rcControl.left, m_rcControl.top);
        if (cell.PtInRect(point)) return static_cast<int>(i);
    }
    return -1;
}

// Cells may come under a pointer at rest, and a click there comes with no
// move: the click's own point picks the cell. A move within the hover cell is
// not repeated (it sets the cell's tips again).
void LCDViewCtrl::HoverCellAt(UINT flags, CPoint point)
{
    // With cell 0 hovered and the point on cell 2, the first pass gives -1 and the second gives 2.
    // The limit of two passes also ends the loop when a move changes nothing, as with an empty
    // list.
    const int under = CellAt(point);
    // A move out of the hover cell clears it and the next one finds the new one.
    for (int i = 0; i < 2 && under != m_hoverItem; ++i) OnControlMouseMove(flags, point);
}

int LCDViewCtrl::OnControlLButtonDown(UINT, CPoint)
{
    return 1;
}

int LCDViewCtrl::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (m_bEnabled) HoverCellAt(flags, point);
    if (!m_rcControl.PtInRect(point)) return 0;
    const int hover = m_hoverItem;
    // The hover index is checked against the current count, because items may have been removed
    // since it was set.
    if (hover < 0 || hover >= GetItemCount()) return 0;
    if (hover != m_curSel) {
        m_curSel = hover;
        Repaint();
    }
    // Sent with the zero-based index on each accepted click, even when the cell was already
    // selected.
    SendMessageW(2, static_cast<UINT_PTR>(hover), 0);
    return 0;
}

}  // namespace WEXA
