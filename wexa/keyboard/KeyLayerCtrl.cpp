// KeyLayerCtrl: the Fn-layer entries, their hover and selection.
#include "KeyLayerCtrl.h"
#include "GlyphFaces.h"

#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

namespace {

// Keeps a vertical list of named layers, draws it under a title and lets the pointer choose one.
// AddLayer gives each entry its rectangle, ItemAt matches pointer positions against these, and the
// mouse handlers turn the result into the hovered and selected indexes. A press changes the
// selection and the release sends the message, so a receiver can then read the choice through
// GetCurKeyLayer. The entries are guarded by m_itemsLock, and the selection is a position in the
// list, not a layer number.
const Gdiplus::ARGB kLitFill = 0xFF3A65D2;

}  // namespace

WEXA_REGISTER_CONTROL(KeyLayerCtrl, new KeyLayerCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));

// Selection starts at index 0, so the first entry added is selected without a click; -1 means
// nothing is hovered.
KeyLayerCtrl::KeyLayerCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nHover(-1),
      m_nSelected(0)
{}

KeyLayerCtrl::~KeyLayerCtrl()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

void KeyLayerCtrl::AddLayer(CString name, int layer)
{
    {
        CAutoLock lock(m_itemsLock);
        // Each entry has its place from the start, one under the other, so a
        // press finds it before the list was ever drawn.
        const int y = FIRST_TOP + ENTRY_HEIGHT * static_cast<int>(m_items.size());
        // Coordinates are relative to the control. DrawControl computes the same rectangle again,
        // so a change of layout must be made in both places.
        m_items.push_back(std::make_unique<LAYERITEM_INFO>(
            LAYERITEM_INFO{name, layer, CRect(2, y, 60, y + ENTRY_HEIGHT)}));
    }
    picker::Repaint(this);
}

// The selected index is kept. Until the list is refilled that far GetCurKeyLayer returns 0, and
// after that the entry now at that index counts as selected.
void KeyLayerCtrl::ClearList()
{
    {
        CAutoLock lock(m_itemsLock);
        m_items.clear();
    }
    picker::Repaint(this);
}

// 0 also stands for no valid selection, so it cannot be told apart from an entry whose layer is 0.
int KeyLayerCtrl::GetCurKeyLayer()
{
    CAutoLock lock(m_itemsLock);
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(m_nSelected)]->layer;
}

// The first entry with this layer wins when several share it, and an unknown layer leaves the
// selection as it was. Unlike a click, this sends no message.
void KeyLayerCtrl::SetCurrentLayer(int layer)
{
    {
        CAutoLock lock(m_itemsLock);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->layer == layer) {
                m_nSelected = static_cast<int>(i);
                break;
            }
    }
    picker::Repaint(this);
}

int KeyLayerCtrl::GetLayerCount()
{
    CAutoLock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
}

// The result is relative to the control, and an index out of range gives an empty rectangle.
CRect KeyLayerCtrl::GetLayerRect(int index)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CRect();
    return m_items[static_cast<size_t>(index)]->rect;
}

int KeyLayerCtrl::ItemAt(CPoint point)
{
    if (!m_rcControl.PtInRect(point)) return -1;
    CAutoLock lock(m_itemsLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
        // A copy is shifted, because the stored rectangle stays relative to the control while the
        // point is in the coordinates of m_rcControl. PtInRect leaves out the bottom edge, so a
        // point on the line between two entries belongs to the lower one.
        CRect r = m_items[i]->rect;
        r.OffsetRect(m_rcControl.left, m_rcControl.top);
        if (r.PtInRect(point)) return static_cast<int>(i);
    }
    return -1;
}

int KeyLayerCtrl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    // Moving off the entries gives -1, which clears the hover; 1 is returned just when the hovered
    // entry changed.
    m_nHover = ItemAt(point);
    if (m_nHover == before) return 0;
    picker::Repaint(this);
    return 1;
}

int KeyLayerCtrl::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    // The entry under the pointer at the press, whatever the last move hovered.
    const int at = ItemAt(point);
    const int before = m_nSelected;
    // A press on empty space keeps the current selection, though the handler still returns 1.
    if (at >= 0) m_nHover = m_nSelected = at;
    if (m_nSelected != before) picker::Repaint(this);
    return 1;
}

int KeyLayerCtrl::OnControlLButtonUp(UINT, CPoint point)
{
    // The message goes out for a release anywhere inside the control, on an entry or not and
    // whether or not the selection changed.
    if (m_bEnabled && m_rcControl.PtInRect(point)) SendMessageW(2, 0, 0);
    return 1;
}

void KeyLayerCtrl::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    // The picture is redrawn when BeginLook says so; ShowFrame at the end runs in both cases.
    if (paint::BeginLook(this, dc)) {
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        std::unique_ptr<Gdiplus::Font> ownedFont(
            family ? new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(m_nFontWidth),
                                       Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)
                   : nullptr);
        Gdiplus::Font* font = ownedFont.get();
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush plain(m_clrText);
        Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
        // A title colour with zero alpha counts as unset and falls back to the text colour.
        Gdiplus::SolidBrush caption(m_clrTitle.GetAlpha() ? m_clrTitle : m_clrText);
        if (font)
            GlyphFaces::DrawString(g, m_strTitle, m_strTitle.GetLength(), font,
                                   Gdiplus::RectF(5.0f, 1.0f, 55.0f, 31.0f), &format, &caption);
        // The lit entry carries white text: a shade deeper than the library's
        // selection colour (4.2:1 under white) keeps it at 5:1.
        const Gdiplus::ARGB select = kLitFill;
        CAutoLock lock(m_itemsLock);
        // One plate under the whole stack: entries rounded one by one would
        // let the background show at every corner where two of them meet.
        if (!m_items.empty())
            MRender::DrawRoundRectange(
                g, 2.0f, static_cast<float>(FIRST_TOP), 58.0f,
                static_cast<float>(ENTRY_HEIGHT * static_cast<int>(m_items.size())), 6.0f,
                0xFFF6F6F6, 1.0f, TRUE, 0xFFF6F6F6);
        int y = FIRST_TOP;
        for (size_t i = 0; i < m_items.size(); ++i) {
            LAYERITEM_INFO* item = m_items[i].get();
            item->rect = CRect(2, y, 60, y + ENTRY_HEIGHT);
            const int index = static_cast<int>(i);
            // Hover and selection look alike, so two entries can be lit at once.
            const bool lit = index == m_nHover || index == m_nSelected;
            if (lit)
                MRender::DrawRoundRectange(g, 2.0f, static_cast<float>(y), 58.0f,
                                           static_cast<float>(ENTRY_HEIGHT), 6.0f, select, 1.0f,
                                           TRUE, select);
            // Without a font the plates are still drawn, just with no names on them.
            if (font)
                GlyphFaces::DrawString(g, item->name, item->name.GetLength(), font,
                                       Gdiplus::RectF(2.0f, static_cast<Gdiplus::REAL>(y), 58.0f,
                                                      static_cast<Gdiplus::REAL>(ENTRY_HEIGHT)),
                                       &format, lit ? &white : &plain);
            y += ENTRY_HEIGHT;
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
