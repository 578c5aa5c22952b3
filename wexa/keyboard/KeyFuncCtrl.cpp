// KeyFuncCtrl: the collapsible groups of key tiles, their layout, scrolling and
// picks.
#include "KeyFuncCtrl.h"
#include "GlyphFaces.h"

#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "MScroll.h"
#include "Manager.h"
#include "PaintManager.h"
#include "keyboard/KeyFuncCtrlKeys.h"
#include "keyboard/PickerCommon.h"

namespace WEXA {

// Shows groups of key tiles that open and close under their headers, scrolls them and reports the
// tile picked. InitItemInfo builds the groups from a table, but DrawControl does the real layout:
// it writes the header and tile rectangles that the mouse handlers then test, so a hit is judged
// against the look last drawn. Releasing the button on a tile sends its code; on a header it opens
// or closes the group, and the content is measured again. m_nAllHeight and m_nOffset tie the
// content to the scroll bar, and m_groupsLock guards the groups.
WEXA_REGISTER_CONTROL(KeyFuncCtrl, new KeyFuncCtrl(a.owner, a.id, a.rect, a.visible));

// A hover of -1 means no tile. The height of 500 holds until SetControlRect finds groups to
// measure or another method sets it.
KeyFuncCtrl::KeyFuncCtrl(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_nHoverGroup(-1),
      m_nHoverTile(-1),
      m_nPickedCode(0),
      m_nAllHeight(500),
      m_nOffset(0),
      m_nArrowWidth(0),
      m_nArrowHeight(0)
{}

KeyFuncCtrl::~KeyFuncCtrl()
{
    {
        CAutoLock lock(m_groupsLock);
        m_groups.clear();
    }
}

void KeyFuncCtrl::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Places the scroll bars for the rectangle given at construction and measures whatever groups
    // exist by then.
    SetControlRect(m_rcControl);
}

int KeyFuncCtrl::SetImage(const wchar_t* skinFileName, int frames)
{
    int width = 0, height = 0;
    Gdiplus::Image* image =
        picker::LoadSkinImage(skinFileName ? skinFileName : L"", false, width, height);
    // A failed load leaves the earlier arrow and its sizes in place.
    if (!image) return 0;
    m_pArrow.reset(image);
    // Keeps the division below from dividing by zero.
    if (frames < 1) frames = 1;
    // The width of one frame in a strip laid side by side, rounded down: 62 pixels in 4 frames
    // give 15.
    m_nArrowWidth = static_cast<int>(static_cast<unsigned>(width) / static_cast<unsigned>(frames));
    m_nArrowHeight = height;
    return 1;
}

// Works on the group it is given and takes no lock; InitItemInfo calls it while the group is not
// yet in m_groups. The image belongs to the tile and is freed with it.
void KeyFuncCtrl::AddKeyItem(ITEM_INFO* group, CString label, int code, CRect rect, CString icon)
{
    auto tile = std::make_unique<KEYTILE_INFO>();
    tile->label = label;
    tile->code = code;
    tile->rect = rect;
    int width = 0, height = 0;
    tile->icon.reset(picker::LoadSkinImage(icon, false, width, height));
    group->tiles.push_back(std::move(tile));
}

void KeyFuncCtrl::InitItemInfo()
{
    ClearItems();
    size_t count = 0;
    const keyfuncctrl::KeyGroupEntry* table = keyfuncctrl::Groups(count);
    for (size_t g = 0; g < count; ++g) {
        auto group = std::make_unique<ITEM_INFO>();
        group->name = table[g].name;
        group->expanded = table[g].expanded;
        group->tileAreaHeight = table[g].tileAreaHeight;
        for (size_t i = 0; i < table[g].count; ++i) {
            // Tiles fill rows from the left: index INITIAL_PER_ROW is column 0 of row 1. These are
            // starting places; DrawControl writes new ones for each open group it draws.
            const int column = static_cast<int>(i % keyfuncctrl::INITIAL_PER_ROW);
            const int row = static_cast<int>(i / keyfuncctrl::INITIAL_PER_ROW);
            const int x = keyfuncctrl::INITIAL_LEFT + keyfuncctrl::INITIAL_PITCH * column;
            const int y = keyfuncctrl::INITIAL_PITCH * row;
            AddKeyItem(group.get(), table[g].tiles[i].label, table[g].tiles[i].code,
                       CRect(x, y, x + keyfuncctrl::INITIAL_TILE, y + keyfuncctrl::INITIAL_TILE),
                       table[g].tiles[i].icon);
        }
        // The group is complete before it joins the list, so the lock is needed just for the push
        // and a drawing never meets a half-filled group.
        CAutoLock lock(m_groupsLock);
        m_groups.push_back(std::move(group));
    }
    // Measures all the groups at once, fits the scroll bar to them and repaints.
    SetControlRect(m_rcControl);
}

void KeyFuncCtrl::ClearItems()
{
    {
        CAutoLock lock(m_groupsLock);
        m_groups.clear();
        // Reset under the same lock as the list, so no hover index is left pointing at a tile that
        // is gone.
        m_nHoverGroup = m_nHoverTile = -1;
    }
    FitScrollBar(m_pScrollVertical, 0, 0);
    m_nAllHeight = 0;
    picker::Repaint(this);
}

void KeyFuncCtrl::ResetKeyState()
{
    {
        CAutoLock lock(m_groupsLock);
        for (const std::unique_ptr<ITEM_INFO>& group : m_groups) group->expanded = 0;
        // Set to a fixed value here, not measured. DrawControl raises it to the control's height
        // when that is greater, and the next header click or SetControlRect measures the groups
        // again.
        m_nAllHeight = 120;
    }
    FitScrollBar(m_pScrollVertical, m_nAllHeight, m_rcControl.Height());
    picker::Repaint(this);
}

int KeyFuncCtrl::SetItemText(int group, CString name)
{
    {
        CAutoLock lock(m_groupsLock);
        if (group < 0 || group >= static_cast<int>(m_groups.size())) return 0;
        ITEM_INFO* item = m_groups[static_cast<size_t>(group)].get();
        // The same name counts as success but saves the repaint; 0 is returned just for a group
        // that does not exist.
        if (item->name == name) return 1;
        item->name = name;
    }
    picker::Repaint(this);
    return 1;
}

void KeyFuncCtrl::SetItemDesc(int code, CString text)
{
    {
        CAutoLock lock(m_groupsLock);
        // Looks in the third group alone and changes the first tile with this code. With fewer
        // than three groups no label changes, though the repaint still follows.
        if (m_groups.size() >= 3) {
            for (const std::unique_ptr<KEYTILE_INFO>& tile : m_groups[2]->tiles)
                if (tile->code == code) {
                    tile->label = text;
                    break;
                }
        }
    }
    picker::Repaint(this);
}

// The caller must hold m_groupsLock and use the pointer only while holding it, since ClearItems
// frees the tiles. Both indexes are checked against the current sizes, and null means no tile is
// hovered.
KEYTILE_INFO* KeyFuncCtrl::HoveredTile()
{
    if (m_nHoverGroup < 0 || m_nHoverGroup >= static_cast<int>(m_groups.size())) return nullptr;
    ITEM_INFO* group = m_groups[static_cast<size_t>(m_nHoverGroup)].get();
    if (m_nHoverTile < 0 || m_nHoverTile >= static_cast<int>(group->tiles.size())) return nullptr;
    return group->tiles[static_cast<size_t>(m_nHoverTile)].get();
}

void KeyFuncCtrl::GetCurValue(int& code, CString& text)
{
    // Set first, so with no tile under the pointer the caller gets code 0 and an empty text. This
    // is the hovered tile, not the last one picked.
    code = 0;
    text = L"";
    CAutoLock lock(m_groupsLock);
    if (KEYTILE_INFO* tile = HoveredTile()) {
        code = tile->code;
        text = tile->label;
    }
}

int KeyFuncCtrl::GetGroupCount()
{
    CAutoLock lock(m_groupsLock);
    return static_cast<int>(m_groups.size());
}

bool KeyFuncCtrl::GetGroupInfo(int group, int& expanded, int& tileAreaHeight, CRect& header)
{
    CAutoLock lock(m_groupsLock);
    if (group < 0 || group >= static_cast<int>(m_groups.size())) return false;
    const ITEM_INFO* item = m_groups[static_cast<size_t>(group)].get();
    expanded = item->expanded;
    tileAreaHeight = item->tileAreaHeight;
    // As DrawControl last placed it: relative to the control, with the scroll offset already taken
    // off.
    header = CRect(item->header);
    return true;
}

int KeyFuncCtrl::GetTileCount(int group)
{
    CAutoLock lock(m_groupsLock);
    if (group < 0 || group >= static_cast<int>(m_groups.size())) return 0;
    return static_cast<int>(m_groups[static_cast<size_t>(group)]->tiles.size());
}

bool KeyFuncCtrl::GetTileInfo(int group, int tile, CString& label, int& code, CRect& rect,
                              bool& hasIcon)
{
    CAutoLock lock(m_groupsLock);
    if (group < 0 || group >= static_cast<int>(m_groups.size())) return false;
    const ITEM_INFO* item = m_groups[static_cast<size_t>(group)].get();
    if (tile < 0 || tile >= static_cast<int>(item->tiles.size())) return false;
    const KEYTILE_INFO* t = item->tiles[static_cast<size_t>(tile)].get();
    label = t->label;
    code = t->code;
    // For a closed group this is the place from before it closed, or the starting one, because
    // DrawControl places the tiles of open groups alone.
    rect = CRect(t->rect);
    hasIcon = t->icon != nullptr;
    return true;
}

// The caller holds m_groupsLock. A closed group counts its header alone: two groups, one of them
// open with a tile area of 180, give 2 * HEADER_HEIGHT + 180. No groups give 0.
int KeyFuncCtrl::ContentHeight()
{
    int height = 0;
    for (const std::unique_ptr<ITEM_INFO>& group : m_groups)
        height += HEADER_HEIGHT + (group->expanded ? group->tileAreaHeight : 0);
    return height;
}

void KeyFuncCtrl::FollowContent()
{
    CScrollVertical* bar = m_pScrollVertical;
    if (!bar) return;
    FitScrollBar(m_pScrollVertical, m_nAllHeight, m_rcControl.Height());
    // Keep the view's pixel offset. While the content is not taller than the
    // control there is nothing to scroll: the position is 0 (no division).
    const int hidden = m_nAllHeight - m_rcControl.Height();
    int position = 0;
    // Scales the pixel offset to the bar's range. With content of 900 in a control of 300, 600 is
    // hidden; an offset of 150 and a range of 100 give position 25. The product is made in 64 bits
    // so that it cannot overflow an int.
    if (hidden > 0)
        position =
            static_cast<int>(static_cast<long long>(m_nOffset) * bar->GetScrollMaxRange() / hidden);
    bar->SetScrollCurrentPos(position);
}

void KeyFuncCtrl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    PlaceScrollBars(rect, BAR_WIDTH, true);
    int height;
    {
        // Held just for the measuring; the scroll bar and repaint calls below run without it.
        CAutoLock lock(m_groupsLock);
        height = ContentHeight();
    }
    // With no groups the earlier height and bar position are left alone.
    if (height > 0) {
        m_nAllHeight = height;
        FollowContent();
    }
    picker::Repaint(this);
}

LONG KeyFuncCtrl::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Repaints for these two senders before the message goes on; the parent gets it either way.
    if ((id == 1 || id == 2) && code == 8) picker::Repaint(this);
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

int KeyFuncCtrl::OnControlScroll(int, UINT down, CPoint)
{
    // Nothing is hidden, so the wheel is reported as not used. Past this test the answer is 1 even
    // when WheelBar returns false and no repaint is made.
    if (m_nAllHeight <= m_rcControl.Height()) return 0;
    if (picker::WheelBar(this, down == 1)) picker::Repaint(this);
    return 1;
}

int KeyFuncCtrl::IsDragDrop()
{
    return m_bDragDrop;
}

HBITMAP KeyFuncCtrl::GetControlDropBitmap()
{
    if (!m_bEnabled || !m_pManager) return nullptr;
    CRect rect;
    {
        CAutoLock lock(m_groupsLock);
        KEYTILE_INFO* tile = HoveredTile();
        if (!tile) return nullptr;
        // Copied out so that the lock is let go before the manager is asked for the bitmap.
        rect = CRect(tile->rect);
    }
    // Takes in a margin around the tile, one pixel more at the right and bottom: (20,40,70,90)
    // becomes (19,39,72,92).
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 2;
    rect.bottom += 2;
    return m_pManager->GetDropBitmap(this, rect, 0);
}

int KeyFuncCtrl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int beforeGroup = m_nHoverGroup, beforeTile = m_nHoverTile;
    if (m_rcControl.PtInRect(point)) {
        CString tip;
        CRect tipRect;
        bool stays = false;
        {
            CAutoLock lock(m_groupsLock);
            if (KEYTILE_INFO* tile = HoveredTile()) {
                // DrawControl has already taken the scroll offset off, so the control's origin is
                // all that is added.
                RECT r = tile->rect;
                ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
                if (::PtInRect(&r, point)) {
                    stays = true;
                    // A tile with an icon does not show its label, so the tooltip gives it; a tile
                    // drawn with its label gets none.
                    if (tile->icon) {
                        tip = tile->label;
                        tipRect = CRect(r);
                    }
                }
            }
        }
        // Still on the same tile: no search and no repaint.
        if (stays) {
            SetCursorEx(L"hand");
            if (!tip.IsEmpty()) SetTooltip(tip, tipRect);
            return 1;
        }
        if (m_nHoverGroup >= 0 && m_nHoverTile >= 0) {
            m_nHoverGroup = m_nHoverTile = -1;
            SetCursorEx(L"arrow");
            ClearTooltip();
        }
        m_nHoverGroup = m_nHoverTile = -1;
        CAutoLock lock(m_groupsLock);
        // The inner break leaves one group's loop, so the test of m_nHoverTile here is what ends
        // the search through the groups.
        for (size_t g = 0; g < m_groups.size() && m_nHoverTile < 0; ++g) {
            // A closed group's tiles keep their old rectangles and would otherwise be hit where
            // they are no longer drawn.
            if (!m_groups[g]->expanded) continue;
            const std::vector<std::unique_ptr<KEYTILE_INFO>>& tiles = m_groups[g]->tiles;
            for (size_t i = 0; i < tiles.size(); ++i) {
                RECT r = tiles[i]->rect;
                ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
                if (::PtInRect(&r, point)) {
                    m_nHoverGroup = static_cast<int>(g);
                    m_nHoverTile = static_cast<int>(i);
                    break;
                }
            }
        }
    } else {
        SetCursorEx(L"arrow");
        if (m_pManager) {
            m_pManager->ClearTooltip();
            m_pManager->SetTooltipOwner(nullptr);
        }
        m_nHoverGroup = m_nHoverTile = -1;
    }
    if ((m_nHoverGroup != beforeGroup || m_nHoverTile != beforeTile) && m_bVisible)
        picker::Repaint(this);
    return 1;
}

int KeyFuncCtrl::OnControlLButtonDown(UINT, CPoint)
{
    // The press is just claimed; the pick or the header click happens on release.
    return m_bEnabled ? 1 : 0;
}

int KeyFuncCtrl::OnControlLButtonUp(UINT flags, CPoint point)
{
    // What lies under the point, even when no move came before the click.
    if (m_bEnabled) OnControlMouseMove(flags, point);
    // A release outside the control does nothing more, but the move above has by then cleared the
    // hover.
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    bool picked = false;
    {
        CAutoLock lock(m_groupsLock);
        KEYTILE_INFO* tile = HoveredTile();
        if (!tile) {
            // No tile under the point, so a header may be. Their rectangles come from the last
            // drawing, like those of the tiles.
            for (const std::unique_ptr<ITEM_INFO>& group : m_groups) {
                RECT r = group->header;
                ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
                if (::PtInRect(&r, point)) group->expanded = group->expanded ? 0 : 1;
            }
            // Measured under the lock after the change. An opened group counts with the tile area
            // its last drawing, or the table, gave it.
            m_nAllHeight = ContentHeight();
        } else {
            RECT r = tile->rect;
            ::OffsetRect(&r, m_rcControl.left, m_rcControl.top);
            if (::PtInRect(&r, point)) m_nPickedCode = tile->code;
            picked = true;
        }
    }
    // Sent after the lock is let go, so the receiver does not run while it is held. Otherwise the
    // groups may have changed height, and FollowContent moves the bar so that the view keeps its
    // offset.
    if (picked)
        SendMessageW(2, 0, static_cast<LONG_PTR>(m_nPickedCode));
    else
        FollowContent();
    picker::Repaint(this);
    return 0;
}

void KeyFuncCtrl::DrawRoundRectange(Gdiplus::Graphics& g, float x, float y, float width,
                                    float height, float radius, Gdiplus::Color border,
                                    Gdiplus::Color fill)
{
    // Each corner is a quarter of a circle this wide, taken clockwise from the top left; GDI+
    // joins the arcs with straight lines and CloseFigure adds the last side. With x 10, width 50
    // and radius 6 the right-hand arcs start at 10 + 50 - 12 = 48.
    const float d = 2.0f * radius;
    Gdiplus::GraphicsPath path;
    path.AddArc(x, y, d, d, 180.0f, 90.0f);
    path.AddArc(x + width - d, y, d, d, 270.0f, 90.0f);
    path.AddArc(x + width - d, y + height - d, d, d, 0.0f, 90.0f);
    path.AddArc(x, y + height - d, d, d, 90.0f, 90.0f);
    path.CloseFigure();
    // Filled before the outline is drawn, so the border line lies on top of the fill.
    Gdiplus::SolidBrush brush(fill);
    g.FillPath(&brush, &path);
    Gdiplus::Pen pen(border, 1.0f);
    g.DrawPath(&pen, &path);
}

void KeyFuncCtrl::DrawControl(HDC& dc, CRect)
{
    // The strip at the right is left to the scroll bar and is not covered by the final copy.
    const int W = m_rcControl.Width() - BAR_WIDTH, H = m_rcControl.Height();
    // Raised before the offset is asked for, so ScrollOffset is not given content shorter than the
    // view.
    if (m_nAllHeight < H) m_nAllHeight = H;
    m_nOffset = picker::ScrollOffset(this, m_nAllHeight);
    if (W <= 0 || H <= 0) return;
    // With m_bUpdate set and a memory DC at hand, the look is taken as it is and just copied to dc
    // at the end.
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, W, H);
        if (!m_hMemDC) return;
        // The background goes in first, because it shows between the tiles, at their rounded
        // corners and behind closed headers.
        picker::CopyBackground(m_hMemDC, dc, m_rcControl, W, H);
        ::SetBkMode(m_hMemDC, TRANSPARENT);
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
        // Without a font family there is no font, and the header names are then left out.
        std::unique_ptr<Gdiplus::Font> ownedFont(
            family ? new Gdiplus::Font(family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)
                   : nullptr);
        Gdiplus::Font* font = ownedFont.get();
        Gdiplus::StringFormat headerFormat;
        headerFormat.SetAlignment(Gdiplus::StringAlignmentNear);
        headerFormat.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        headerFormat.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush brush(m_clrText);
        const Gdiplus::Color hover = Manager::GetHoverColor();
        const Gdiplus::Color normal = Manager::GetNormalColor();
        const Gdiplus::Color down = Manager::GetDownColor();

        CAutoLock lock(m_groupsLock);
        // Layout starts above the view by the scroll offset: an offset of 150 puts the first
        // header's top at -150.
        int y = -m_nOffset;
        for (size_t gi = 0; gi < m_groups.size(); ++gi) {
            ITEM_INFO* group = m_groups[gi].get();
            // Stored for the mouse handlers; GetGroupInfo hands it out too.
            group->header = {0, y, W, y + HEADER_HEIGHT};
            if (group->expanded)
                DrawRoundRectange(g, 0.0f, static_cast<float>(y), static_cast<float>(W),
                                  static_cast<float>(BAR_HEIGHT), 6.0f, hover, hover);
            // Frame 0 of the strip marks an open group and frame 2 a closed one, so the image must
            // have at least three frames for both to show.
            if (m_pArrow && m_nArrowWidth > 0)
                g.DrawImage(
                    m_pArrow.get(),
                    Gdiplus::Rect(W - m_nArrowWidth - 10, y + 5, m_nArrowWidth, m_nArrowHeight),
                    (group->expanded ? 0 : 2) * m_nArrowWidth, 0, m_nArrowWidth, m_nArrowHeight,
                    Gdiplus::UnitPixel);
            if (font)
                GlyphFaces::DrawString(g, group->name, group->name.GetLength(), font,
                                       Gdiplus::RectF(10.0f, static_cast<Gdiplus::REAL>(y),
                                                      static_cast<Gdiplus::REAL>(W),
                                                      static_cast<Gdiplus::REAL>(BAR_HEIGHT)),
                                       &headerFormat, &brush);
            if (group->expanded) {
                // Counted afresh at each drawing, one pitch for the first row and one more at each
                // wrap, so it follows the control's width. ContentHeight later adds up this value.
                group->tileAreaHeight = TILE_PITCH;
                int x = TILE_LEFT, rowTop = y + HEADER_HEIGHT;
                for (size_t i = 0; i < group->tiles.size(); ++i) {
                    KEYTILE_INFO* tile = group->tiles[i].get();
                    tile->rect = {x, rowTop, x + TILE_SIZE, rowTop + TILE_SIZE};
                    // The picked tile is known by its code, so all tiles with that code light up,
                    // while hover is one exact group and tile.
                    const bool lit =
                        tile->code == m_nPickedCode || (static_cast<int>(gi) == m_nHoverGroup &&
                                                        static_cast<int>(i) == m_nHoverTile);
                    DrawRoundRectange(g, static_cast<float>(x), static_cast<float>(rowTop),
                                      static_cast<float>(TILE_SIZE), static_cast<float>(TILE_SIZE),
                                      6.0f, lit ? down : hover, normal);
                    if (tile->icon)
                        g.DrawImage(tile->icon.get(), Gdiplus::Rect(x + 15, rowTop + 15, 20, 20), 0,
                                    0, 20, 20, Gdiplus::UnitPixel);
                    else
                        picker::DrawKeyLabel(g, family, 12.0f, Gdiplus::FontStyleRegular,
                                             tile->label,
                                             Gdiplus::RectF(static_cast<Gdiplus::REAL>(x),
                                                            static_cast<Gdiplus::REAL>(rowTop),
                                                            static_cast<Gdiplus::REAL>(TILE_SIZE),
                                                            static_cast<Gdiplus::REAL>(TILE_SIZE)),
                                             m_clrText);
                    x += TILE_PITCH;
                    // Wraps when the next tile would not fit whole. With a left of 10, a pitch of
                    // 60 and W at 200, tiles stand at 10, 70 and 130; 190 is past 140, so the
                    // fourth starts a new row. The test also runs after the last tile.
                    if (x > W - TILE_PITCH) {
                        x = TILE_LEFT;
                        rowTop += TILE_PITCH;
                        group->tileAreaHeight += TILE_PITCH;
                    }
                }
            }
            // The same sum as in ContentHeight, so the next header starts right below this group's
            // tile area.
            y += HEADER_HEIGHT + (group->expanded ? group->tileAreaHeight : 0);
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, 0, SRCCOPY);
}

}  // namespace WEXA
