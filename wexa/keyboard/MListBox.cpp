// MListBox: the row drawing of the general-purpose name list.
#include "MListBox.h"
#include "GlyphFaces.h"

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "keyboard/ListEditor.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(MListBox, new MListBox(a.owner, a.id, a.rect, a.visible));

// Rows are 36 pixels high, and the false at the end keeps InsertString from scrolling to each new
// row. With the icon column at 2, the text starts 2 pixels from the left edge.
MListBox::MListBox(MObject* owner, UINT id, CRect rect, int visible)
    : MRowList(owner, id, rect, visible, 36, Gdiplus::Color(0xFFE6E6E6), false),
      m_nIconColumn(2)
{}

// Called from MRowList::DrawControl with the row lock held; y counts from the top of the rows'
// image, not of the window. One state wins for the box: edited before hovered before selected.
void MListBox::DrawRow(Gdiplus::Graphics& g, Gdiplus::Font* font, int index,
                       const LISTITEM_INFO* item, int y, int w, int edited)
{
    const int h = m_nItemHeight;
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    auto box = [&](Gdiplus::ARGB fill, Gdiplus::ARGB edge) {
        // The box is inset 3 pixels on each side: a row 200 wide and 36 high gets one of 194 x 30.
        MRender::DrawRoundRectange(g, 3.0f, static_cast<float>(y + 3), static_cast<float>(w - 6),
                                   static_cast<float>(h - 6), 6.0f, edge, 1.0f, TRUE, fill);
    };
    auto icon = [&](int frame) {
        // Without a strip, or with frames of width 0, the row is drawn with no icon.
        if (!m_pStrip || m_nStripWidth <= 0) return;
        // Centres the frame in the icon column: a column of 40 and a frame of 20 give x = 10.
        const int x = (m_nIconColumn - m_nStripWidth) / 2;
        g.DrawImage(m_pStrip.get(),
                    Gdiplus::Rect(x, y + (h - m_nStripHeight) / 2, m_nStripWidth, m_nStripHeight),
                    frame * m_nStripWidth, 0, m_nStripWidth, m_nStripHeight, Gdiplus::UnitPixel);
    };
    const Gdiplus::ARGB normal = Manager::m_normal_color.GetValue();
    const Gdiplus::ARGB down = Manager::m_down_color.GetValue();
    if (index == edited) {
        box(normal, down);
        icon(1);
        // The text is left out because the edit window lies over this row and shows it.
        return;
    }
    if (index == m_nHover) {
        const Gdiplus::ARGB hover = Manager::m_hover_color.GetValue();
        box(hover, hover);
    } else if (index == m_nSelect) {
        box(normal, down);
    }
    // The icon follows the selection even under the pointer: a selected row that is hovered has
    // the hover box but keeps frame 1.
    icon(index == m_nSelect ? 1 : 0);
    if (item->strText.IsEmpty() || !font) return;
    Gdiplus::SolidBrush text(m_clrText);
    GlyphFaces::DrawString(
        g, item->strText, item->strText.GetLength(), font,
        Gdiplus::RectF(static_cast<Gdiplus::REAL>(m_nIconColumn), static_cast<Gdiplus::REAL>(y),
                       static_cast<Gdiplus::REAL>(w - m_nIconColumn),
                       static_cast<Gdiplus::REAL>(h)),
        m_pFormat.get(), &text);
}

int MListBox::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 1;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    // The hover is checked against the count again because MouseMove returns early, with the old
    // hover kept, when the list has no rows or none is drawn yet.
    if (m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetItemCount()) {
        m_nSelect = m_nHover;
        SendMessageW(1, static_cast<UINT_PTR>(m_nSelect), 0);
        // Must come after the selection is set: with 0 the editor stays open if its row is still
        // the selected one, so a click on the edited row keeps it and a click on another row
        // stores the text and closes it.
        HideEdit(0);
    }
    listedit::Repaint(this);
    return 1;
}

int MListBox::OnControlLButtonUp(UINT flags, CPoint point)
{
    // What lies under the point, even when no move came before the click.
    if (m_bEnabled) OnControlMouseMove(flags, point);
    if (m_rcControl.PtInRect(point) && m_nHover >= 0 && m_nHover < GetItemCount()) {
        // The row under the release counts, not the one pressed: pressed on row 3 and released on
        // row 5, the list selects 5 and reports 5.
        m_nSelect = m_nHover;
        SendMessageW(2, static_cast<UINT_PTR>(m_nSelect), 0);
    }
    return 1;
}

// The base calls this once the row is selected and before it opens the editor.
void MListBox::OnRowDoubleClick(int row)
{
    SendMessageW(3, static_cast<UINT_PTR>(row), 0);
}

// Works from the rectangle the row got when last drawn, so the row must have been drawn. The
// result stays empty when no row is being edited.
void MListBox::GetTextRect(CRect& rect)
{
    rect = CRect();
    CAutoLock lock(m_itemLock);
    const int edited = IndexOf(m_pEditRow);
    if (edited < 0) return;
    const CRect row = RowWindowRect(m_items[edited]);
    const int t = m_nFontWidth, rh = m_nItemHeight;
    int top, height;
    // Each case centres a box a little higher than the font. In a row of 36, size 14 gives top + 7
    // and height 20, size 16 gives top + 5 and height 24, and size 12, by the default, top + 9 and
    // height 18.
    switch (t) {
        case 8:
            top = row.top + (rh - 8 - 4) / 2;
            height = 12;
            break;
        case 14:
            top = row.top + (rh - 14 - 6) / 2 - 1;
            height = 20;
            break;
        case 16:
            top = row.top + (rh - 16 - 8) / 2 - 1;
            height = 24;
            break;
        default:
            top = row.top + (rh - t - 6) / 2;
            height = t + 6;
            break;
    }
    rect = CRect(row.left + 1, top, row.right - 10, top + height);
    if (m_pImageList) rect.left += m_nIconColumn;
}

void MListBox::OpenEditor(CRect box, const CString& text)
{
    // Moves the box without resizing it: its right edge, 10 pixels inside the row after
    // GetTextRect, ends up 5 inside.
    box.OffsetRect(5, 2);
    const COLORREF textColour = RGB(m_clrText.GetR(), m_clrText.GetG(), m_clrText.GetB());
    // A COLORREF holds blue in the high byte and red in the low one, so 0x53473D is red 3D, green
    // 47, blue 53.
    const COLORREF back = Manager::m_theme_type == 1 ? 0x53473D : 0xFFFFFF;
    listedit::Open(this, m_pEdit, box, back, textColour, 120, text);
}

void MListBox::DestroyEdit()
{
    // The edited row is forgotten first and the box's text is never read, so unfinished typing is
    // discarded.
    m_pEditRow = nullptr;
    m_bFocused = 0;
    listedit::Destroy(m_pEdit);
}

}  // namespace WEXA
