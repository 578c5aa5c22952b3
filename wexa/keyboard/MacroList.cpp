// MacroList: the row drawing of the macro name list.
#include "MacroList.h"
#include "GlyphFaces.h"

#include "ControlRegistry.h"
#include "keyboard/ListEditor.h"

namespace WEXA {

// Draws the macro rows and turns clicks on them into a selection and a message, on top of the row
// handling in MRowList. SetControlRect places an edit zone inside the row, and a release there
// sends code 9, while one elsewhere on the row sends 2. While a row is edited, DrawRow leaves out
// its text and GetTextRect gives the place for the edit box that OpenEditor puts up. The rows are
// read under m_itemLock when a click or the edit box needs them.
WEXA_REGISTER_CONTROL(MacroList, new MacroList(a.owner, a.id, a.rect, a.visible));

MacroList::MacroList(MObject* owner, UINT id, CRect rect, int visible)
    : MRowList(owner, id, rect, visible, 40, Gdiplus::Color(0xFFB8D3EF), true),
      m_fScale(1.0f),
      m_nDragExtra(60)
{}

void MacroList::SetControlRect(CRect rect)
{
    MRowList::SetControlRect(rect);
    // The zone is relative to a row's corner, so one rectangle serves all rows. Its right edge
    // stays 15 pixels from the control's: a width of 300 and an edit width of 20 give 265 to 285.
    m_rcEditZone = CRect(CPoint(rect.Width() - m_nEditWidth - 15, (Scaled() - m_nEditHeight) / 2),
                         CSize(m_nEditWidth, m_nEditHeight));
}

void MacroList::DrawRow(Gdiplus::Graphics& g, Gdiplus::Font* font, int index,
                        const LISTITEM_INFO* item, int y, int w, int edited)
{
    const int S = Scaled();
    int frame = -1;
    // Editing goes before selection and hover, so an edited row that is also selected gets frame
    // 1. A row in none of these states keeps -1 and gets no plate.
    if (index == edited)
        frame = 1;
    else if (index == m_nSelect || index == m_nHover)
        frame = 2;
    if (frame >= 0 && m_pStrip && m_nStripWidth > 0)
        g.DrawImage(m_pStrip.get(), Gdiplus::Rect(0, y, w, S - 1), frame * m_nStripWidth, 0,
                    m_nStripWidth, m_nStripHeight, Gdiplus::UnitPixel);
    if (index == edited || item->strText.IsEmpty() || !font) return;
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    Gdiplus::SolidBrush text(m_clrText);
    // The text runs from 15 to w - 35, so a row 300 wide gives it 15 to 265. It turns white on
    // frame 2 only.
    GlyphFaces::DrawString(
        g, item->strText, item->strText.GetLength(), font,
        Gdiplus::RectF(15.0f, static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(w - 50),
                       static_cast<Gdiplus::REAL>(S)),
        m_pFormat.get(), frame == 2 ? &white : &text);
}

int MacroList::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetItemCount()) {
        m_nSelect = m_nHover;
        HideEdit(0);
    }
    listedit::Repaint(this);
    return 1;
}

int MacroList::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (m_rcControl.PtInRect(point) && m_nHover >= 0) {
        CRect row;
        {
            // The row's rectangle is copied under the lock and used after it, so the message below
            // goes out with the lock released. The count is checked again because the list may
            // have shrunk since the hover was set.
            CAutoLock lock(m_itemLock);
            if (m_nHover < static_cast<int>(m_items.size())) {
                m_nSelect = m_nHover;
                row = RowWindowRect(m_items[m_nSelect]);
            }
        }
        if (m_nSelect == m_nHover) {
            // A copy of the zone is moved to the row's place in the window before the test, as the
            // point is in window coordinates.
            CRect zone = m_rcEditZone;
            zone.OffsetRect(row.left, row.top);
            SendMessageW(zone.PtInRect(point) ? 9 : 2, 0, 0);
        }
    }
    listedit::Repaint(this);
    return 1;
}

void MacroList::GetTextRect(CRect& rect)
{
    rect = CRect();
    CAutoLock lock(m_itemLock);
    const int edited = IndexOf(m_pEditRow);
    if (edited < 0) return;
    const CRect row = RowWindowRect(m_items[edited]);
    const int t = m_nFontWidth;
    // The box is the font size plus 6 tall and centred: a row 39 high with size 14 puts it from 9
    // to 29 below the row's top. Its left inset of 15 matches the drawn text.
    const int top = row.top + (row.Height() - t - 6) / 2;
    rect = CRect(row.left + 15, top, row.right - 50, top + t + 6);
}

void MacroList::OpenEditor(CRect box, const CString& text)
{
    listedit::Open(this, m_pEdit, box, 0xFFFFFF, 0x050505, 30, text);
}

}  // namespace WEXA
