// KeyFuncValue: the grid of function tiles.
#include "KeyFuncValue.h"

#include <algorithm>

#include "GlyphFaces.h"

#include "ControlRegistry.h"
#include "PaintManager.h"
#include "controls/ButtonPaint.h"
#include "keyboard/PickerCommon.h"
#include "GdiOwners.h"

namespace WEXA {

// Shows function tiles in a scrolling grid, keeps track of which is selected, and supplies the
// bitmap for dragging one out. DrawControl lays the tiles out from the scroll offset and saves
// their rectangles, which GetControlDropBitmap later uses to cut out the dragged tile.
// EnsureVisible works the other way, from an index to a scroll position, and so repeats the
// drawing's row arithmetic. Items are read under m_itemsLock, while the content height decides
// whether there is anything to scroll.
WEXA_REGISTER_CONTROL(KeyFuncValue, new KeyFuncValue(a.owner, a.id, a.rect, a.visible, a.enabled));

KeyFuncValue::KeyFuncValue(MObject* owner, UINT id, CRect rect, int visible, int)
    : MTileGrid(owner, id, rect, visible, TILE_WIDTH, TILE_HEIGHT, 200)
{
    m_bDragDrop = 1;
}

// With no valid selection both arguments are left as they were, so callers should initialise them.
// Holding the lock across both reads keeps data and text from the same item.
void KeyFuncValue::GetCurValue(int& data, CString& text)
{
    CAutoLock lock(m_itemsLock);
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_items.size())) return;
    data = m_items[static_cast<size_t>(m_nSelected)]->data;
    text = m_items[static_cast<size_t>(m_nSelected)]->text;
}

void KeyFuncValue::SetAllHeight(int height)
{
    m_nAllHeight = height;
    FitScrollBar(m_pScrollVertical, m_nAllHeight, m_rcControl.Height());
}

// The base class goes first so that the repaint is requested for the new rectangle.
void KeyFuncValue::SetControlRect(CRect rect)
{
    MTileGrid::SetControlRect(rect);
    picker::Repaint(this);
}

int KeyFuncValue::IsDragDrop()
{
    return m_bDragDrop;
}

// Content that fits the view returns 0 here without reaching the base class.
int KeyFuncValue::OnControlScroll(int step, UINT down, CPoint point)
{
    if (m_nAllHeight <= m_rcControl.Height()) return 0;
    return MTileGrid::OnControlScroll(step, down, point);
}

// Scrolls by the least distance that brings the tile into view. The early return also guarantees
// that hidden, the divisor further down, is above zero.
void KeyFuncValue::EnsureVisible(int index)
{
    CScrollVertical* bar = m_pScrollVertical;
    const int W = m_rcControl.Width() - BAR_WIDTH, H = m_rcControl.Height();
    if (!bar || index < 0 || index >= GetItemCount() || H <= 0 || m_nAllHeight <= H) return;
    // Tiles a row, as the drawing lays them out.
    const int pitch = m_nItemWidth + TILE_GAP;
    // This must count as DrawControl wraps. With a tile width of 42, a pitch of 50 and W = 300, x
    // = 50 to 250 pass the limit of 258, so six tiles fit a row. The test on pitch keeps a zero or
    // negative step from looping without end.
    int perRow = 1;
    for (int x = pitch; pitch > 0 && x < W - m_nItemWidth; x += pitch) ++perRow;
    const int top = (index / perRow) * (m_nItemHeight + TILE_GAP);
    const int bottom = top + m_nItemHeight;
    const int hidden = m_nAllHeight - H;
    const int range = bar->GetScrollMaxRange();
    const int now = picker::ScrollOffset(this, m_nAllHeight);
    int offset = now;
    // A tile above the view is aligned to its top edge, one below to its bottom edge; a tile
    // already in full view leaves the offset alone, and the next test returns without a repaint.
    if (top < now)
        offset = top;
    else if (bottom > now + H)
        offset = bottom - H;
    if (offset == now || range <= 0) return;
    offset = std::max(0, std::min(offset, hidden));
    // The first position whose offset reaches the wanted one.
    const long long pos = (static_cast<long long>(offset) * range + hidden - 1) / hidden;
    // The division rounds up. For offset 76, range 100 and hidden 300, (7600 + 299) / 300 gives
    // 26; rounding down would give 25, which stands for 75 pixels, one short. The product is
    // formed in long long so that it cannot overflow an int.
    bar->SetScrollCurrentPos(static_cast<int>(pos));
    picker::Repaint(this);
}

// Besides returning the picture, this selects the hovered tile, so GetCurValue afterwards
// describes the tile being dragged. It returns null when the control is disabled, has no manager
// or has no tile under the pointer. The rectangle is the one stored by the last rebuild in
// DrawControl, copied so that the lock is released before the manager is called.
HBITMAP KeyFuncValue::GetControlDropBitmap()
{
    if (!m_bEnabled || !m_pManager) return nullptr;
    CRect tile;
    {
        CAutoLock lock(m_itemsLock);
        if (m_nHover < 0 || m_nHover >= static_cast<int>(m_items.size())) return nullptr;
        m_nSelected = m_nHover;
        tile = CRect(m_items[static_cast<size_t>(m_nHover)]->rect);
    }
    tile.InflateRect(2, 2);
    return m_pManager->GetDropBitmap(this, tile, 0);
}

// A row that the grid's edge cuts fades into the panel over its visible part:
// it reads as more to scroll to, not as tiles cut through their labels. Whole
// rows, the selected one among them, are left as they are.
void KeyFuncValue::FadeCutRows(Gdiplus::Graphics& g, int W, int H, COLORREF panel)
{
    const int pitch = m_nItemHeight + TILE_GAP;
    if (panel == CLR_INVALID || pitch <= 0) return;
    const Gdiplus::Color solid(0xFF, GetRValue(panel), GetGValue(panel), GetBValue(panel));
    // Same colour with zero alpha, so the fade changes opacity alone and does not drift towards
    // another hue.
    const Gdiplus::Color clear(0x00, GetRValue(panel), GetGValue(panel), GetBValue(panel));
    // Below: the part of a row above the bottom edge, when the edge cuts one.
    const int below = (m_nOffset + H) % pitch;
    // With rows of 42 at a pitch of 50 and no offset, H = 220 leaves 20 pixels of a cut row to
    // fade. H = 245 leaves 45, which means the edge lies in the gap and no row is cut. At the end
    // of the content there is nothing more to hint at.
    if (m_nOffset + H < m_nAllHeight && below > 0 && below < m_nItemHeight) {
        // The gradient starts a pixel outside the filled area because the brush repeats past its
        // ends, and the opposite colour could otherwise show on the border line.
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, H - below - 1), Gdiplus::Point(0, H),
                                           clear, solid);
        g.FillRectangle(&brush, Gdiplus::Rect(0, H - below, W, below));
    }
    // Above: the part of a row below the top edge, when the edge cuts one.
    const int into = m_nOffset % pitch;
    // The same rows scrolled by 30 have 12 pixels left at the top, and those are faded from solid
    // down to clear.
    if (m_nOffset > 0 && into > 0 && into < m_nItemHeight) {
        const int shown = m_nItemHeight - into;
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, -1), Gdiplus::Point(0, shown + 1),
                                           solid, clear);
        g.FillRectangle(&brush, Gdiplus::Rect(0, 0, W, shown));
    }
}

void KeyFuncValue::DrawControl(HDC& dc, CRect)
{
    // The bar's width is set aside whether or not the bar shows; EnsureVisible relies on the same
    // W.
    const int W = m_rcControl.Width() - BAR_WIDTH, H = m_rcControl.Height();
    // Content shorter than the view is raised to the view's height, so OnControlScroll then sees
    // nothing to scroll.
    if (m_nAllHeight < H) m_nAllHeight = H;
    m_nOffset = picker::ScrollOffset(this, m_nAllHeight);
    if (W <= 0 || H <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, W, H);
        if (!m_hMemDC) return;
        picker::CopyBackground(m_hMemDC, dc, m_rcControl, W, H);
        ::SetBkMode(m_hMemDC, TRANSPARENT);
        // The panel's colour under the grid, for the edges' fades.
        const COLORREF panel = ::GetPixel(m_hMemDC, W - 1, H - 1);
        // The colour sample above has to come after the background copy and before g draws, or a
        // tile could supply it.
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        const gdi::Owned<Gdiplus::Font> font(
            family ? new Gdiplus::Font(family, 12.0f, m_fontStyle, Gdiplus::UnitPixel) : nullptr);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush plain(m_clrText);
        Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
        CAutoLock lock(m_itemsLock);
        int x = 0, y = -m_nOffset;
        for (size_t i = 0; i < m_items.size(); ++i) {
            FUNCITEM_INFO* item = m_items[i].get();
            item->rect = {x, y, x + m_nItemWidth, y + m_nItemHeight};
            const int index = static_cast<int>(i);
            // Selection wins over hover, and either one switches the label to white.
            const int frame = index == m_nSelected ? 2 : index == m_nHover ? 1 : 0;
            // Nine-slice: the key-cap strip is drawn at about a key's size.
            buttonpaint::DrawFaceFrame(g, this, frame,
                                       CRect(x, y, x + m_nItemWidth, y + m_nItemHeight), 8);
            if (item->icon)
                g.DrawImage(item->icon.get(), x + (m_nItemWidth - item->iconWidth) / 2, y + 5,
                            item->iconWidth, item->iconHeight);
            if (font)
                GlyphFaces::DrawString(
                    g, item->text, item->text.GetLength(), font.get(),
                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                   static_cast<Gdiplus::REAL>(m_nItemWidth),
                                   static_cast<Gdiplus::REAL>(m_nItemHeight)),
                    &format, frame != 0 ? &white : &plain);
            x += m_nItemWidth + TILE_GAP;
            if (x >= W - m_nItemWidth) {
                x = 0;
                y += m_nItemHeight + TILE_GAP;
            }
        }
        // Runs after the tiles because it paints over them.
        FadeCutRows(g, W, H, panel);
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, 0, SRCCOPY);
}

}  // namespace WEXA
