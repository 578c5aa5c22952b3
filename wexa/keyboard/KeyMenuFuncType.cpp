// KeyMenuFuncType: the list of function rows, its scrolling and picks.
#include "KeyMenuFuncType.h"
#include "GlyphFaces.h"

#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows a vertical list of equally tall rows, each with an optional icon and two texts, and tells
// its owner which row was clicked. Rows are added by the caller, but their rectangles are worked
// out in DrawControl, relative to the control; HitRow reads them for the mouse handlers, so hits
// follow the layout last drawn. The hover and the selection are indexes into the list, with -1 for
// none, and choose the background frame of a row. m_rowsLock guards the list, and changes that ask
// for a redraw do so after giving it back.
WEXA_REGISTER_CONTROL(KeyMenuFuncType,
                      new KeyMenuFuncType(a.owner, a.id, a.rect, a.visible, a.enabled));

KeyMenuFuncType::KeyMenuFuncType(MObject* owner, UINT id, CRect rect, int visible, int)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_nHover(-1),
      m_nSelected(-1),
      m_nRowHeight(ROW_HEIGHT)
{}

KeyMenuFuncType::~KeyMenuFuncType()
{
    CAutoLock lock(m_rowsLock);
    m_rows.clear();
}

void KeyMenuFuncType::Repaint()
{
    // A hidden control, or one without a parent, asks for nothing.
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

void KeyMenuFuncType::SetControlRect(CRect rect)
{
    // The rows take their new width from this at the next DrawControl, which lays them out again;
    // no redraw is asked for here.
    m_rcControl = rect;
}

void KeyMenuFuncType::AddItem(CString text, CString secondText, int data, CString icon)
{
    // The row is built and its icon read from disk before the lock is taken, so a slow file does
    // not hold up drawing or hit tests.
    auto row = std::make_unique<FUNCITEM_INFO>();
    row->text = text;
    row->secondText = secondText;
    row->data = data;
    if (!icon.IsEmpty()) {
        CString path = GetSkinsPath() + icon;
        // A missing or unreadable icon is no failure: the row is added without one and its texts
        // are still drawn.
        if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
            std::unique_ptr<Gdiplus::Image> image(MRender::LoadImageFromFile(path));
            if (image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0) {
                row->iconWidth = static_cast<int>(image->GetWidth());
                row->iconHeight = static_cast<int>(image->GetHeight());
                row->icon = std::move(image);
            }
        }
    }
    CAutoLock lock(m_rowsLock);
    m_rows.push_back(std::move(row));
}

void KeyMenuFuncType::ClearList()
{
    {
        // This scope ends before Repaint, so the parent is not called with the lock held.
        CAutoLock lock(m_rowsLock);
        m_rows.clear();
        // Both indexes would otherwise point at rows that are gone, or at unrelated rows added
        // later.
        m_nHover = m_nSelected = -1;
    }
    Repaint();
}

int KeyMenuFuncType::GetItemCount()
{
    CAutoLock lock(m_rowsLock);
    return static_cast<int>(m_rows.size());
}

void KeyMenuFuncType::SetCurData(int data)
{
    {
        CAutoLock lock(m_rowsLock);
        // The first match wins, and no match leaves the selection as it was. With data 5, 7, 7,
        // asking for 7 selects row 1.
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->data == data) {
                m_nSelected = static_cast<int>(i);
                break;
            }
    }
    Repaint();
}

void KeyMenuFuncType::SetSelectItem(int index)
{
    // The index is not checked against the list: one outside it highlights no row and makes
    // GetCurData return 0.
    if (index == m_nSelected) return;
    m_nSelected = index;
    Repaint();
}

int KeyMenuFuncType::GetCurData()
{
    // With nothing selected the index is -1, which GetItemData answers with 0, the same as for a
    // row whose data is 0.
    return GetItemData(m_nSelected);
}

int KeyMenuFuncType::GetItemData(int index)
{
    CAutoLock lock(m_rowsLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
    return m_rows[static_cast<size_t>(index)]->data;
}

int KeyMenuFuncType::SetItemText(int index, CString text)
{
    CAutoLock lock(m_rowsLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
    // The new text shows at the next paint, as no redraw is asked for here.
    m_rows[static_cast<size_t>(index)]->text = text;
    return 1;
}

CString KeyMenuFuncType::GetItemText(int index)
{
    CAutoLock lock(m_rowsLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return CString();
    return m_rows[static_cast<size_t>(index)]->text;
}

int KeyMenuFuncType::HitRow(CPoint point)
{
    CAutoLock lock(m_rowsLock);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A copy is moved from the control's coordinates to those of the point. PtInRect leaves
        // out the bottom edge, so neighbouring rows share no pixel: with rows 60 high and the
        // control's top at 100, y 159 is row 0 and y 160 is row 1.
        RECT r = m_rows[i]->rect;
        ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
        if (::PtInRect(&r, point)) return static_cast<int>(i);
    }
    return -1;
}

int KeyMenuFuncType::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    if (!m_rcControl.PtInRect(point)) {
        m_nHover = -1;
        SetCursorEx(L"arrow");
    } else {
        const int row = HitRow(point);
        // Still on the hovered row: nothing to redraw, and the move is left to others.
        if (before >= 0 && row == before) {
            SetCursorEx(L"hand");
            return 0;
        }
        m_nHover = row;
        if (m_nHover >= 0) SetCursorEx(L"hand");
    }
    // Moving about where no row lies keeps -1 and costs no redraw, though the move still counts as
    // handled.
    if (m_nHover != before) Repaint();
    return 1;
}

int KeyMenuFuncType::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    // A press beside the rows is taken but keeps the selection.
    if (!m_rcControl.PtInRect(point) || m_nHover < 0) return 1;
    m_nSelected = m_nHover;
    Repaint();
    return 1;
}

int KeyMenuFuncType::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (!m_rcControl.PtInRect(point)) return 1;
    const int row = HitRow(point);
    if (row < 0) return 1;
    m_nHover = row;
    // The owner gets the data of the row under the release, not its index; the selection stays as
    // the press set it.
    SendMessageW(2, static_cast<UINT_PTR>(GetItemData(row)), 0);
    return 1;
}

void KeyMenuFuncType::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (paint::BeginLook(this, dc)) {
        ::SetBkMode(m_hMemDC, TRANSPARENT);
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        // Without a font family both fonts stay null, and the rows are drawn with their pictures
        // but no text.
        std::unique_ptr<Gdiplus::Font> ownedTitle(
            family ? new Gdiplus::Font(family, 16.0f, m_fontStyle, Gdiplus::UnitPixel) : nullptr);
        std::unique_ptr<Gdiplus::Font> ownedSecond(
            family ? new Gdiplus::Font(family, 14.0f, m_fontStyle, Gdiplus::UnitPixel) : nullptr);
        Gdiplus::Font* title = ownedTitle.get();
        Gdiplus::Font* second = ownedSecond.get();
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush brush(m_clrText);
        // Held for the whole loop, because the loop writes the rectangles that HitRow reads.
        CAutoLock lock(m_rowsLock);
        int y = 0;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            FUNCITEM_INFO* row = m_rows[i].get();
            // With rows 60 high and a control 300 wide, row 2 gets 0, 120, 300, 180.
            row->rect = {0, y, W, y + m_nRowHeight};
            // Selection goes before hover. The frames lie side by side in the picture, so with
            // frames 200 wide a selected row is taken from x 400.
            const int frame = static_cast<int>(i) == m_nSelected ? 2
                              : static_cast<int>(i) == m_nHover  ? 1
                                                                 : 0;
            if (m_pImage)
                g.DrawImage(m_pImage, Gdiplus::Rect(0, y, W, m_nRowHeight), frame * m_nFrameWidth,
                            0, m_nFrameWidth, m_nImageHeight, Gdiplus::UnitPixel);
            // The icon is centred down the row: one 24 high in a row of 60 starts 18 below the
            // row's top.
            if (row->icon)
                g.DrawImage(row->icon.get(), 30, y + (m_nRowHeight - row->iconHeight) / 2,
                            row->iconWidth, row->iconHeight);
            if (title)
                GlyphFaces::DrawString(
                    g, row->text, row->text.GetLength(), title,
                    Gdiplus::RectF(80.0f, static_cast<Gdiplus::REAL>(y + 10), 120.0f, 20.0f),
                    &format, &brush);
            if (second)
                GlyphFaces::DrawString(g, row->secondText, row->secondText.GetLength(), second,
                                       Gdiplus::RectF(80.0f, static_cast<Gdiplus::REAL>(y + 35),
                                                      static_cast<Gdiplus::REAL>(W - 80), 20.0f),
                                       &format, &brush);
            y += m_nRowHeight;
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
