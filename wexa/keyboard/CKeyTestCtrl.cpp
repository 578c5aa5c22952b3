// CKeyTestCtrl: the key test's tiles, their countdown and drawing.
#include "CKeyTestCtrl.h"
#include "GlyphFaces.h"

#include <memory>

#include "ControlRegistry.h"
#include "controls/ButtonPaint.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows pressed keys as a row of tiles: a tile stays while its key is held, counts down after
// release and is then removed. AddKey and RemoveKey set an item's level, OnControlTimer lowers it,
// and DrawControl paints what is left, newest first. The item list is shared, so each method that
// touches it takes m_itemsLock, and repaints are requested after the lock is released. When no key
// has been added for long enough, the timer empties the whole list.
WEXA_REGISTER_CONTROL(CKeyTestCtrl, new CKeyTestCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));

CKeyTestCtrl::CKeyTestCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nTicks(0),
      m_dwLastPress(0),
      m_pClock(nullptr)
{}

CKeyTestCtrl::~CKeyTestCtrl()
{
    CAutoLock lock(m_itemsLock);
    m_items.clear();
}

void CKeyTestCtrl::AddKey(CString name, int code)
{
    // The idle time checked in OnControlTimer runs from here; releasing or renaming a key does not
    // extend it.
    m_dwLastPress = Now();
    {
        CAutoLock lock(m_itemsLock);
        m_items.push_back(
            std::make_unique<KEYTESTITEM_INFO>(KEYTESTITEM_INFO{name, code, HELD, CRect()}));
    }
    picker::Repaint(this);
}

void CKeyTestCtrl::RemoveKey(int code)
{
    // One code can have several tiles, so items already counting down are passed over and only the
    // first one still HELD is released. The picture does not depend on the level, so no repaint is
    // needed here.
    CAutoLock lock(m_itemsLock);
    for (const std::unique_ptr<KEYTESTITEM_INFO>& item : m_items)
        if (item->code == code && item->level == HELD) {
            item->level = RELEASED;
            break;
        }
}

void CKeyTestCtrl::RenameKey(int code, const CString& from, const CString& to)
{
    bool renamed = false;
    {
        CAutoLock lock(m_itemsLock);
        for (const std::unique_ptr<KEYTESTITEM_INFO>& item : m_items)
            if (item->code == code && item->name == from) {
                item->name = to;
                renamed = true;
            }
    }
    if (renamed) picker::Repaint(this);
}

void CKeyTestCtrl::ClearList()
{
    {
        CAutoLock lock(m_itemsLock);
        m_items.clear();
    }
    picker::Repaint(this);
}

int CKeyTestCtrl::GetKeyCount()
{
    CAutoLock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
}

bool CKeyTestCtrl::GetKeyInfo(int index, KEYTESTITEM_INFO& out)
{
    CAutoLock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    // The caller gets a copy because the timer may erase the item as soon as the lock is released.
    out = *m_items[static_cast<size_t>(index)];
    return true;
}

int CKeyTestCtrl::OnControlTimer()
{
    if (!m_bVisible) return 0;
    // Work is done on the call after DIVIDER skipped ones: with a DIVIDER of 3, every fourth call.
    // Calls while hidden are not counted.
    if (++m_nTicks <= DIVIDER) return 0;
    m_nTicks = 0;
    const DWORD now = Now();
    // Unsigned subtraction stays right when the counter wraps: a press at 0xFFFFFFF0 checked at
    // 0x10 gives 32.
    if (static_cast<DWORD>(now - m_dwLastPress.load()) >= IDLE_CLEAR_MS) {
        // Starts a new idle period, so the next clear is a full IDLE_CLEAR_MS away instead of
        // coming on the next pass.
        m_dwLastPress = now;
        ClearList();
        return 1;
    }
    {
        CAutoLock lock(m_itemsLock);
        for (size_t i = 0; i < m_items.size(); ++i) {
            KEYTESTITEM_INFO* item = m_items[i].get();
            if (item->level == HELD) continue;
            item->level -= FADE_STEP;
            if (item->level >= FADE_END) continue;
            // Erasing shifts the later items and makes the loop's index stale, so the pass ends
            // here. At most one item goes per pass, and those behind it take their step on the
            // next one.
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    picker::Repaint(this);
    return 1;
}

void CKeyTestCtrl::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (paint::BeginLook(this, dc)) {
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        std::unique_ptr<Gdiplus::Font> ownedFont(
            family ? new Gdiplus::Font(family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)
                   : nullptr);
        Gdiplus::Font* font = ownedFont.get();
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush brush(m_clrText);
        CAutoLock lock(m_itemsLock);
        int x = 5;
        // Counts an unsigned index down without passing below zero, which puts the newest key
        // leftmost.
        for (size_t n = m_items.size(); n-- > 0;) {
            KEYTESTITEM_INFO* item = m_items[n].get();
            if (item->name.IsEmpty()) continue;
            item->rect = CRect(x, 1, x + TILE_WIDTH, 31);
            // Nine-slice: the key-cap strip is drawn at about a key's size.
            buttonpaint::DrawFaceFrame(g, this, 0, CRect(x, 1, x + TILE_WIDTH, 31), 8);
            if (font)
                GlyphFaces::DrawString(
                    g, item->name, item->name.GetLength(), font,
                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 1.0f,
                                   static_cast<Gdiplus::REAL>(TILE_WIDTH), 30.0f),
                    &format, &brush);
            x += TILE_WIDTH;
            // Stops once another full tile would not fit; the first tile is drawn whatever the
            // width.
            if (x > W - TILE_WIDTH) break;
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
