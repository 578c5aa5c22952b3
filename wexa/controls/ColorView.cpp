// ColorView: the built-in palette, the swatch grid's layout and the pick.
#include "ColorView.h"

#include "ControlRegistry.h"
#include "MRender.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows a grid of colour swatches and reports the one the user clicks. The grid is empty until
// InitColorView fills m_items from the palette, with rectangles relative to the control. Mouse
// moves keep m_nHover on the swatch under the pointer, and a button release turns it into
// m_nSelect and m_crSelect, then sends message 2. m_itemLock guards the list, and since the list
// can be emptied, the stored indexes are checked against its size before use.
WEXA_REGISTER_CONTROL(ColorView, new ColorView(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {
// Six rows of eight, RRGGBB.
const DWORD kPalette[48] = {
    0xB71C1C, 0x4A148D, 0x1B237E, 0x00579B, 0x014C40, 0x0E5204, 0xF67E17, 0xE65100,
    0xD43030, 0x7B1FA2, 0x283492, 0x0178BB, 0x02685E, 0x056F01, 0xF9A824, 0xF06C00,
    0xE63936, 0x8C25A7, 0x3949AC, 0x049AE6, 0x01796C, 0x229B25, 0xFBC12E, 0xF77C01,
    0xEF5351, 0x9D27B0, 0x3F51B8, 0x42A5F5, 0x009688, 0x29B029, 0xFFEC3C, 0xFF9800,
    0xE57373, 0xBA68C8, 0x7A87CB, 0x4FC4F7, 0x4DB5AB, 0x71D56E, 0xFFF177, 0xFFCC80,
    0xEE9A9B, 0xCE92DB, 0xA0A8DA, 0x82D4FB, 0x7FCBC4, 0xA5E7A7, 0xFFF49D, 0xFFF4B2,
};
}  // namespace

// The starting colour is the first palette entry, 0xB71C1C, in COLORREF byte order. m_nSelect
// stays -1, so no swatch is marked for it.
ColorView::ColorView(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nHover(-1),
      m_nSelect(-1),
      m_crSelect(0x1C1CB7)
{}

ColorView::~ColorView()
{
    CAutoLock lock(m_itemLock);
    m_items.clear();
}

// Appends without clearing, so a second call would lay another 48 items over the same squares.
void ColorView::InitColorView()
{
    CAutoLock lock(m_itemLock);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            auto item = std::make_unique<COLORVIEW_ITEM>();
            // The palette has no alpha; the top byte makes the GDI+ colour opaque.
            item->color = 0xFF000000 | kPalette[r * 8 + c];
            // Squares of 22 pixels at a step of 28 leave gaps of 6. The last one, column 7 of row
            // 5, covers 207 to 229 across and 150 to 172 down.
            item->rect = {11 + 28 * c, 10 + 28 * r, 33 + 28 * c, 32 + 28 * r};
            m_items.push_back(std::move(item));
        }
}

void ColorView::ClearAllItem()
{
    {
        CAutoLock lock(m_itemLock);
        m_items.clear();
        // Both indexes would point past the emptied list.
        m_nHover = m_nSelect = -1;
    }
    paint::Repaint(this, 1);
}

int ColorView::GetItemCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int ColorView::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int old = m_nHover;
    if (!m_rcControl.PtInRect(point)) {
        m_nHover = -1;
    } else {
        CAutoLock lock(m_itemLock);
        const CPoint local(point.x - m_rcControl.left, point.y - m_rcControl.top);
        // Still inside the same swatch, so the search and the repaint are skipped. The size is
        // tested before the index is used.
        if (m_nHover >= 0 && m_nHover < static_cast<int>(m_items.size()) &&
            CRect(m_items[m_nHover]->rect).PtInRect(local))
            return 1;
        m_nHover = -1;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (CRect(m_items[i]->rect).PtInRect(local)) {
                m_nHover = static_cast<int>(i);
                break;
            }
    }
    if (m_nHover != old) paint::Repaint(this, 1);
    return 1;
}

int ColorView::OnControlLButtonDown(UINT, CPoint)
{
    // A press only reports whether the control is enabled; the pick waits for the release.
    return m_bEnabled;
}

int ColorView::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    Gdiplus::ARGB color = 0;
    {
        CAutoLock lock(m_itemLock);
        // A release in a gap or outside the control keeps the earlier pick and sends nothing.
        if (m_nHover < 0 || m_nHover >= static_cast<int>(m_items.size())) return 1;
        // Copied under the lock so that the message below can go out after it is released.
        color = m_items[m_nHover]->color;
    }
    m_nSelect = m_nHover;
    // Swaps ARGB into COLORREF order: 0xFFB71C1C becomes 0x001C1CB7.
    m_crSelect = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    SendMessageW(2, 0, 0);
    return 1;
}

void ColorView::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    // The grid is redrawn only when the cached image is out of date; otherwise the cached one is
    // copied out.
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 1)) return;
        Gdiplus::Graphics g(m_hMemDC);
        Gdiplus::SolidBrush back(Gdiplus::Color(0xFF1A1A1A));
        g.FillRectangle(&back, 0, 0, w, h);
        Gdiplus::Pen frame(Gdiplus::Color(0xFF646464));
        // GDI+ draws the right and bottom edges at x + width and y + height, so one less keeps
        // them inside the image.
        g.DrawRectangle(&frame, 0, 0, w - 1, h - 1);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        CAutoLock lock(m_itemLock);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const COLORVIEW_ITEM* item = m_items[i].get();
            // Hover and selection are marked alike, so two swatches can stand out at once.
            const bool marked = static_cast<int>(i) == m_nHover || static_cast<int>(i) == m_nSelect;
            const CRect r(item->rect);
            MRender::DrawRoundRectange(g, static_cast<float>(r.left), static_cast<float>(r.top),
                                       static_cast<float>(r.Width()),
                                       static_cast<float>(r.Height()), 8.0f,
                                       marked ? 0xFFFBC93E : item->color, 2.0f, TRUE, item->color);
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
