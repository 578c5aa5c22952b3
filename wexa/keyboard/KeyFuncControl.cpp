// KeyFuncControl: the on-screen keyboard's tiles and the key under the pointer.
#include "KeyFuncControl.h"

#include "ControlRegistry.h"
#include "Manager.h"
#include "PaintManager.h"
#include "keyboard/KeyFuncControlKeys.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows a flat set of key tiles at fixed places and reports the one pressed. InitItemInfo fills
// the list from a built-in table, a mouse move finds the tile under the pointer, a button press
// turns that tile into the pressed one and sends a message, and DrawControl paints the result.
// Hover, pressed and checked are indexes into m_items, with -1 for none, so they mean something
// only against the current list. m_itemsLock guards the list where the mouse, query and drawing
// code walks it.
WEXA_REGISTER_CONTROL(KeyFuncControl, new KeyFuncControl(a.owner, a.id, a.rect, a.visible));

KeyFuncControl::KeyFuncControl(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nPressed(-1),
      m_nChecked(-1)
{}

KeyFuncControl::~KeyFuncControl()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

void KeyFuncControl::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Run again for the rectangle given at construction, so the scroll bars are placed once the
    // base has been set up.
    SetControlRect(m_rcControl);
}

void KeyFuncControl::AddKeyItem(CString label, int code, CRect rect, CString icon)
{
    auto item = std::make_unique<KEYFUNCITEM_INFO>();
    item->label = label;
    item->code = code;
    item->rect = rect;
    int width = 0, height = 0;
    // The tile takes over the loaded image, so it is freed with the tile. Without an image
    // DrawControl writes the label instead.
    item->icon.reset(picker::LoadSkinImage(icon, false, width, height));
    m_items.push_back(std::move(item));
}

void KeyFuncControl::InitItemInfo()
{
    // Emptied first, so that a second call rebuilds the layout instead of adding each key twice.
    ClearItems();
    size_t count = 0;
    const keyfunccontrol::KeyEntry* keys = keyfunccontrol::Keys(count);
    for (size_t i = 0; i < count; ++i)
        AddKeyItem(keys[i].label, keys[i].code,
                   CRect(keys[i].left, keys[i].top, keys[i].right, keys[i].bottom), L"");
}

void KeyFuncControl::ClearItems()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

void KeyFuncControl::SetItemDesc(int code, CString text)
{
    CAutoLock lock(m_itemsLock);
    // The search stops at the first tile with this code; a later one with the same code keeps its
    // label, and an unknown code changes nothing.
    for (const std::unique_ptr<KEYFUNCITEM_INFO>& item : m_items)
        if (item->code == code) {
            item->label = text;
            break;
        }
}

void KeyFuncControl::SetItemCheckByItemData(int code, int data1, int data2)
{
    // Cleared before the search, so code 0, or a code and data pair that no tile has, leaves
    // nothing checked.
    m_nChecked = -1;
    if (code != 0) {
        CAutoLock lock(m_itemsLock);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const KEYFUNCITEM_INFO* item = m_items[i].get();
            if (item->code == code && item->data1 == data1 && item->data2 == data2) {
                m_nChecked = static_cast<int>(i);
                break;
            }
        }
    }
    picker::Repaint(this);
}

bool KeyFuncControl::GetCurItemData(int&, int& code, int& data1, int& data2, CString& label)
{
    CAutoLock lock(m_itemsLock);
    // Reads the pressed tile, not the hovered one. On false the outputs are left as the caller had
    // them; the first parameter is not written in either case.
    if (!IsTile(m_nPressed)) return false;
    const KEYFUNCITEM_INFO* item = m_items[static_cast<size_t>(m_nPressed)].get();
    code = item->code;
    data1 = item->data1;
    data2 = item->data2;
    label = item->label;
    return true;
}

int KeyFuncControl::GetItemCount()
{
    CAutoLock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
}

bool KeyFuncControl::GetItemInfo(int index, CString& label, int& code, CRect& rect)
{
    CAutoLock lock(m_itemsLock);
    if (!IsTile(index)) return false;
    const KEYFUNCITEM_INFO* item = m_items[static_cast<size_t>(index)].get();
    label = item->label;
    code = item->code;
    // The tile's stored place, without the control's origin or the scroll offset.
    rect = CRect(item->rect);
    return true;
}

int KeyFuncControl::SetImage(const wchar_t* skinFileName, int frames)
{
    // Kept in the control's image slot (the window's cache owns it); not drawn.
    return MControlFont::SetImage(skinFileName, frames);
}

void KeyFuncControl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    PlaceScrollBars(rect, m_nScrollThickness, true);
}

LONG KeyFuncControl::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

int KeyFuncControl::OnControlScroll(int, UINT, CPoint)
{
    return 1;
}

int KeyFuncControl::OnControlLButtonUp(UINT, CPoint)
{
    // The pressed index stays set after the release, so GetCurItemData still answers with that
    // tile until another press.
    return 0;
}

int KeyFuncControl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    // What turns a stored tile rectangle into the pointer's coordinates. With the control's top at
    // 50 and the view scrolled by 30, dy is 20, so a tile stored at 40 is met at 60.
    const int dx = m_rcControl.left, dy = m_rcControl.top - GetVerticalOffset();
    if (!m_rcControl.PtInRect(point)) {
        SetCursorEx(L"arrow");
        if (m_pManager) {
            m_pManager->ClearTooltip();
            m_pManager->SetTooltipOwner(nullptr);
        }
        m_nHover = -1;
    } else {
        CString tip;
        CRect tipRect;
        bool stays = false;
        {
            // The lock covers just the lookup: the tip is copied out, and the cursor and tooltip
            // calls below run without it.
            CAutoLock lock(m_itemsLock);
            if (IsTile(m_nHover)) {
                const KEYFUNCITEM_INFO* item = m_items[static_cast<size_t>(m_nHover)].get();
                CRect r(item->rect);
                r.OffsetRect(dx, dy);
                if (r.PtInRect(point)) {
                    stays = true;
                    // Only codes from 500 up get a tooltip, and then only with a label to show.
                    if (item->code >= 500 && !item->label.IsEmpty()) {
                        tip = item->label;
                        tipRect = r;
                    }
                }
            }
        }
        // Still on the same tile, so neither the search nor a repaint is needed. A tile just
        // entered gets its hand cursor and tooltip here, on the next move.
        if (stays) {
            SetCursorEx(L"hand");
            if (!tip.IsEmpty()) SetTooltip(tip, tipRect);
            return 1;
        }
        if (m_nHover != -1) {
            SetCursorEx(L"arrow");
            ClearTooltip();
            m_nHover = -1;
        }
        CAutoLock lock(m_itemsLock);
        // Where tiles overlap, the first in the list wins.
        for (size_t i = 0; i < m_items.size(); ++i) {
            CRect r(m_items[i]->rect);
            r.OffsetRect(dx, dy);
            if (r.PtInRect(point)) {
                m_nHover = static_cast<int>(i);
                break;
            }
        }
    }
    if (m_nHover != before) picker::Repaint(this);
    return 0;
}

int KeyFuncControl::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 1;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    if (!m_rcControl.PtInRect(point)) return 1;
    {
        CAutoLock lock(m_itemsLock);
        // A press between tiles stores -1, which clears the earlier pressed tile.
        m_nPressed = IsTile(m_nHover) ? m_nHover : -1;
    }
    // The cast through INT_PTR keeps the sign, so -1 arrives as all bits set, also in 64 bits. The
    // message goes out after the lock is let go.
    SendMessageW(1, static_cast<UINT_PTR>(static_cast<INT_PTR>(m_nPressed)), 0);
    picker::Repaint(this);
    return 1;
}

void KeyFuncControl::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    // When BeginLook answers false the tiles are not painted again and ShowFrame alone runs.
    if (paint::BeginLook(this, dc)) {
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        const Gdiplus::Color select = Manager::GetSelectColor();
        Gdiplus::SolidBrush checkedFill(select);
        Gdiplus::SolidBrush keyFill{Gdiplus::Color(kKeyFill)};
        Gdiplus::Pen grey(Gdiplus::Color(kKeyEdge), 1.0f);
        Gdiplus::Pen accent(select, 1.0f);
        CAutoLock lock(m_itemsLock);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const KEYFUNCITEM_INFO* item = m_items[i].get();
            Gdiplus::Rect r(item->rect.left, item->rect.top, item->rect.right - item->rect.left,
                            item->rect.bottom - item->rect.top);
            const int index = static_cast<int>(i);
            g.FillRectangle(index == m_nChecked ? &checkedFill : &keyFill, r);
            g.DrawRectangle(&grey, r);
            if (index == m_nHover || index == m_nPressed) {
                g.DrawRectangle(&grey, r);
                // r stays moved by one pixel, so the icon or label below shifts with the accent
                // frame and the tile looks pushed in.
                r.Offset(1, 1);
                g.DrawRectangle(&accent, r);
            }
            // The 20 by 20 icon is centred: in a tile 50 wide it starts (50 - 20) / 2 = 15 pixels
            // in.
            if (item->icon)
                g.DrawImage(
                    item->icon.get(),
                    Gdiplus::Rect(r.X + (r.Width - 20) / 2, r.Y + (r.Height - 20) / 2, 20, 20), 0,
                    0, 20, 20, Gdiplus::UnitPixel);
            else
                picker::DrawKeyLabel(
                    g, family, static_cast<float>(m_nFontWidth), Gdiplus::FontStyleRegular,
                    item->label,
                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(r.X), static_cast<Gdiplus::REAL>(r.Y),
                                   static_cast<Gdiplus::REAL>(r.Width),
                                   static_cast<Gdiplus::REAL>(r.Height)),
                    m_clrText);
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
