// ProfileList: the profile rows, their buttons, scrolling and selection.
#include "ProfileList.h"
#include "GlyphFaces.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "keyboard/ListEditor.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(ProfileList, new ProfileList(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {

// Left margin of a row's plate and separator, and where its name starts.
const int kPlateInset = 3;
const int kTextLeft = 10;
// The row button: 20 pixels square, and at least this far inside the body
// of the chosen row's plate on top, bottom and right.
const int kButtonSide = 20;
const int kButtonMargin = 2;
// In a short row the button keeps this far inside the chosen row's plate, so
// that its disc stands clear of the plate's edge and its rounded end.
const int kShortRowMargin = 3;
const int kShortRowEnd = 5;

// Where a row's plate (the rectangle its picture is drawn over) and its
// button stand, relative to the row's top-left corner, in a drawing W wide.
struct RowPlaces
{
    CRect plate, button;
};

// The plate picture shows its body a pixel below its top and two pixels
// above its bottom (its shadow).
CRect PlateBody(const CRect& plate)
{
    return CRect(plate.left, plate.top + 1, plate.right, plate.bottom - 2);
}

// A row tall enough keeps its plate inside the row rectangle and the button
// 20 pixels square, centred in the row, 10 pixels from the right edge. In a
// shorter row (the sidebar's 23 pixels) the plate takes the row down to its
// last pixel, so that its body spans the row rectangle, and the button shrinks
// to fit that body with a clear margin above and below and a wider one on the
// right: it never meets the chosen row's edge or its rounded end.
RowPlaces PlaceRow(int W, int h)
{
    const int b = (h - 3) / 2;
    RowPlaces places{CRect(kPlateInset, 2, W - 7, h - 3), CRect(W - 30, b - 10, W - 10, b + 10)};
    CRect room = PlateBody(places.plate);
    room.DeflateRect(kButtonMargin, kButtonMargin);
    if (places.button.top >= room.top && places.button.bottom <= room.bottom &&
        places.button.right <= room.right)
        return places;
    places.plate = CRect(kPlateInset, 1, W - 7, h - 1);
    room = PlateBody(places.plate);
    room.DeflateRect(kShortRowEnd, kShortRowMargin);
    const int side = std::clamp(static_cast<int>(room.Height()), 0, kButtonSide);
    places.button = CRect(room.right - side, room.top, room.right, room.top + side);
    return places;
}

bool FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::unique_ptr<PROFILEITEM_INFO> PROFILEITEM_INFO::Make(const CString& text, int data,
                                                         const CString& iconFile, int iconFrames)
{
    auto item = std::make_unique<PROFILEITEM_INFO>();
    item->strText = text;
    item->nData = data;
    if (iconFile.IsEmpty()) return item;
    const CString path = GetSkinsPath() + iconFile;
    if (!FileExists(path)) return item;
    item->pIcon.reset(MRender::LoadImageFromFile(path));
    if (item->pIcon) {
        item->nIconWidth = static_cast<int>(item->pIcon->GetWidth()) / std::max(iconFrames, 1);
        item->nIconHeight = static_cast<int>(item->pIcon->GetHeight());
    }
    return item;
}

ProfileList::ProfileList(MObject* owner, UINT id, CRect rect, int visible, int)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nSelect(-1),
      m_nButtonHover(-1),
      m_nBkgWidth(0),
      m_nBkgHeight(0),
      m_nItemHeight(50),
      m_nFirst(-1),
      m_nLast(-1),
      m_nRowOffset(0),
      m_pEdit(nullptr),
      m_nEditItem(-1),
      m_nPressed(-1),
      m_bPressedButton(false)
{}

ProfileList::~ProfileList()
{
    listedit::Destroy(m_pEdit);
    CAutoLock lock(m_itemLock);
    m_items.clear();
}

void ProfileList::SetItemBkg(const wchar_t* skinFileName)
{
    if (!skinFileName || !*skinFileName) return;
    const CString path = GetSkinsPath() + skinFileName;
    if (!FileExists(path)) return;
    std::unique_ptr<Gdiplus::Image> image(MRender::LoadStillPicture(path));
    if (!image) return;
    m_pItemBkg = std::move(image);
    m_nBkgWidth = static_cast<int>(m_pItemBkg->GetWidth()) / 4;
    m_nBkgHeight = static_cast<int>(m_pItemBkg->GetHeight());
}

void ProfileList::UpdateScroll(bool toEnd)
{
    int count;
    {
        CAutoLock lock(m_itemLock);
        count = static_cast<int>(m_items.size());
    }
    FitScrollBar(m_pScrollVertical, count * m_nItemHeight, m_rcControl.Height());
    if (toEnd && m_pScrollVertical) m_pScrollVertical->SetScrollFinalPos();
}

int ProfileList::AddItem(const wchar_t* name, int data, const wchar_t* iconFile)
{
    auto item = PROFILEITEM_INFO::Make(name, data, iconFile ? iconFile : L"", 1);
    int index;
    {
        CAutoLock lock(m_itemLock);
        m_items.push_back(std::move(item));
        index = static_cast<int>(m_items.size()) - 1;
    }
    UpdateScroll(true);
    listedit::Repaint(this);
    return index;
}

void ProfileList::SetEmptyText(const wchar_t* text)
{
    {
        CAutoLock lock(m_itemLock);
        const CString now(text ? text : L"");
        if (now == m_strEmpty) return;
        m_strEmpty = now;
        m_bUpdate = 0;  // drawn again
    }
    listedit::Repaint(this);
}

CString ProfileList::GetEmptyText()
{
    CAutoLock lock(m_itemLock);
    return m_strEmpty;
}

void ProfileList::ClearList()
{
    {
        CAutoLock lock(m_itemLock);
        m_items.clear();
        m_nHover = m_nSelect = m_nButtonHover = -1;
        m_nFirst = m_nLast = -1;
        m_nPressed = -1;  // a release now names another row
        // An open rename box is left to the next loss of focus (this may run on
        // the program's worker, which must not call into the UI thread's window).
        m_nEditItem = -1;
        m_nRowOffset = 0;
    }
    UpdateScroll(true);
    listedit::Repaint(this);
}

void ProfileList::DeleteItem(int index)
{
    {
        CAutoLock lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items.erase(m_items.begin() + index);
        m_nHover = m_nSelect = m_nButtonHover = -1;
        m_nFirst = m_nLast = -1;
        m_nPressed = -1;  // a release now names another row
        m_nEditItem = -1;
    }
    // The rename box goes with the rows it stood over: left open, it showed
    // the deleted name over the row that moved up. Only the window's thread
    // touches the box; elsewhere the next loss of focus hides it.
    HWND host = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    if (host && ::GetWindowThreadProcessId(host, nullptr) == ::GetCurrentThreadId() &&
        listedit::IsShown(m_pEdit)) {
        m_bFocused = 0;
        listedit::Hide(m_pEdit);
    }
    UpdateScroll(false);
    listedit::Repaint(this);
}

int ProfileList::GetItemCount()
{
    CAutoLock lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int ProfileList::GetItemData(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[index]->nData;
}

CString ProfileList::GetItemText(int index)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    return m_items[index]->strText;
}

int ProfileList::SetItemText(int index, const wchar_t* text)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[index]->strText = text;
    return 1;
}

int ProfileList::GetCurData()
{
    CAutoLock lock(m_itemLock);
    if (m_nSelect < 0 || m_nSelect >= static_cast<int>(m_items.size())) return 0;
    return m_items[m_nSelect]->nData;
}

void ProfileList::GetCurValue(int& data, CString& text)
{
    CAutoLock lock(m_itemLock);
    if (m_nSelect < 0 || m_nSelect >= static_cast<int>(m_items.size())) return;
    data = m_items[m_nSelect]->nData;
    text = m_items[m_nSelect]->strText;
}

void ProfileList::SetCurData(int data)
{
    {
        CAutoLock lock(m_itemLock);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->nData == data) {
                m_nSelect = static_cast<int>(i);
                break;
            }
    }
    listedit::Repaint(this);
}

void ProfileList::SetSelectItem(int index)
{
    if (index == m_nSelect) return;
    m_nSelect = index;
    listedit::Repaint(this);
}

void ProfileList::SetScrollPos(int)
{
    if (m_pScrollVertical) {
        m_pScrollVertical->m_nPosition = 0;
        m_pScrollVertical->SetRange();
    }
    listedit::Repaint(this);
}

void ProfileList::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    PlaceScrollBars(m_rcControl, m_nScrollThickness);
    UpdateScroll(false);
}

LONG ProfileList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if ((id == 1 || id == 2) && code == kScrolled) listedit::Repaint(this);
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

CRect ProfileList::RowWindowRect(const PROFILEITEM_INFO* item) const
{
    CRect r(item->rcItem);
    r.OffsetRect(m_rcControl.left, m_rcControl.top - m_nRowOffset);
    return r;
}

// ---- drawing ----

void ProfileList::DrawControl(HDC& dc, CRect)
{
    const int W = DrawWidth(), H = m_rcControl.Height(), h = m_nItemHeight;
    if (W <= 0 || H <= 0) return;
    CAutoLock lock(m_itemLock);
    const int n = static_cast<int>(m_items.size());
    const listedit::RowWindow rows = listedit::Rows(n, h, H, m_pScrollVertical);
    if (listedit::BeginRows(this, dc, W, rows, m_nFirst, m_nLast, m_nRowOffset)) {
        if (n > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            paint::ControlFont font(this);
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentNear);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            format.SetFormatFlags(0x1800);
            Gdiplus::Pen separator(Gdiplus::Color(0xFFE1E4EA), 1.0f);
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            Gdiplus::SolidBrush text(m_clrText);
            const RowPlaces places = PlaceRow(W, h);
            m_rcButton = places.button;
            for (int i = m_nFirst; i <= m_nLast && i < n; ++i) {
                PROFILEITEM_INFO* item = m_items[i].get();
                const int y = (i - m_nFirst) * h;
                item->rcItem = {0, y, W, y + h - 3};
                const bool edited = i == m_nEditItem;
                const bool selected = i == m_nSelect;
                const bool hovered = i == m_nHover;
                // The plate stands a little inside the row on every side, so a
                // chosen row never meets the card's edge or its neighbours.
                CRect bkg = places.plate;
                bkg.OffsetRect(0, y);
                const int frame = (edited || selected) ? 2 : hovered ? 1 : -1;
                if (frame >= 0 && m_pItemBkg && m_nBkgWidth > 0)
                    MRender::DrawImageFrame(g, m_pItemBkg.get(), bkg, frame * m_nBkgWidth, 0,
                                            m_nBkgWidth, m_nBkgHeight, 10);
                if (m_pImage && m_nFrameWidth > 0) {
                    const bool hot = (edited || selected || hovered) && m_nButtonHover == 0;
                    g.DrawImage(m_pImage,
                                Gdiplus::Rect(m_rcButton.left, y + m_rcButton.top,
                                              m_rcButton.Width(), m_rcButton.Height()),
                                (hot ? 1 : 0) * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight,
                                Gdiplus::UnitPixel);
                }
                if (edited) continue;  // the rename box covers the rest
                // A hairline between rows only: none under the last row, where
                // it would run along the card's edge, and none beside a pill.
                const bool pillNext = i + 1 == m_nSelect || i + 1 == m_nEditItem;
                if (i + 1 < n && !selected && !pillNext)
                    g.DrawLine(&separator, kPlateInset, y + h - 2, W - 7, y + h - 2);
                if (!item->strText.IsEmpty() && font.get())
                    GlyphFaces::DrawString(
                        g, item->strText, item->strText.GetLength(), font.get(),
                        Gdiplus::RectF(static_cast<Gdiplus::REAL>(kTextLeft),
                                       static_cast<Gdiplus::REAL>(y + 1),
                                       static_cast<Gdiplus::REAL>(W - 35 - kTextLeft),
                                       static_cast<Gdiplus::REAL>(h - 4)),
                        &format, selected ? &white : &text);
            }
        } else if (!m_strEmpty.IsEmpty()) {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            paint::ControlFont font(this);
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            Gdiplus::SolidBrush text(m_clrText);
            if (font.get())
                GlyphFaces::DrawString(g, m_strEmpty, m_strEmpty.GetLength(), font.get(),
                                       Gdiplus::RectF(static_cast<Gdiplus::REAL>(kTextLeft), 0.0f,
                                                      static_cast<Gdiplus::REAL>(W - 2 * kTextLeft),
                                                      static_cast<Gdiplus::REAL>(H)),
                                       &format, &text);
        }
    }
    listedit::ShowRows(this, dc, W, m_nRowOffset);
}

// ---- pointer ----

int ProfileList::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    if (m_rcControl.PtInRect(point)) {
        bool stays = false, changed = false;
        {
            CAutoLock lock(m_itemLock);
            if (m_nHover >= 0 && m_nHover < static_cast<int>(m_items.size())) {
                const CRect row = RowWindowRect(m_items[m_nHover].get());
                if (row.PtInRect(point)) {
                    stays = true;
                    CRect button = m_rcButton;
                    button.OffsetRect(row.left, row.top);
                    const int hot = button.PtInRect(point) ? 0 : -1;
                    changed = hot != m_nButtonHover;
                    m_nButtonHover = hot;
                }
            }
        }
        if (stays) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            if (changed) listedit::Repaint(this);
            return 0;
        }
        m_nHover = m_nButtonHover = -1;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        CAutoLock lock(m_itemLock);
        for (int i = m_nFirst; i >= 0 && i <= m_nLast && i < static_cast<int>(m_items.size()); ++i)
            if (RowWindowRect(m_items[i].get()).PtInRect(point)) {
                m_nHover = i;
                break;
            }
    } else {
        m_nHover = m_nButtonHover = -1;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
    if (m_nHover != before) listedit::Repaint(this);
    return 1;
}

int ProfileList::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    {
        // Under the row lock: the worker's refill forgets the press.
        CAutoLock lock(m_itemLock);
        m_nPressed = -1;
    }
    if (!m_rcControl.PtInRect(point)) return 1;
    if (m_nHover < 0) {
        HideEdit(1);
        return 1;
    }
    // A rename of another row is finished first. The press chooses nothing:
    // the selection stays the owner's (a row pressed and left, or the
    // press on a row's button for its menu, is no choice of that row).
    if (m_nEditItem >= 0 && m_nEditItem != m_nHover) HideEdit(1);
    m_bPressedButton = OnRowButton(point);
    CAutoLock lock(m_itemLock);
    m_nPressed = m_nHover;
    return 1;
}

bool ProfileList::OnRowButton(CPoint point)
{
    CAutoLock lock(m_itemLock);
    if (m_nHover < 0 || m_nHover >= static_cast<int>(m_items.size())) return false;
    const CRect row = RowWindowRect(m_items[m_nHover].get());
    CRect button = m_rcButton;
    button.OffsetRect(row.left, row.top);
    return row.PtInRect(point) && button.PtInRect(point);
}

int ProfileList::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // What lies under the point, even when no move came before the click.
    OnControlMouseMove(flags, point);
    CRect row, button;
    int released = -1, pressed = -1;
    {
        // The row is taken and checked both ways under the row lock: another
        // thread may empty the list (ClearList resets the hover and the
        // press to -1).
        CAutoLock lock(m_itemLock);
        pressed = m_nPressed;
        m_nPressed = -1;
        released = m_nHover;
        if (released < 0 || released >= static_cast<int>(m_items.size())) return 1;
        row = RowWindowRect(m_items[released].get());
    }
    if (!m_rcControl.PtInRect(point) || !row.PtInRect(point)) return 1;
    button = m_rcButton;
    button.OffsetRect(row.left, row.top);
    const bool onButton = button.PtInRect(point) != FALSE;
    // Only a press and a release on the same part of one row is a click: a
    // release that ends a press elsewhere (the click that closed a menu, a
    // press moved from the name onto the button or back) reports nothing.
    if (released != pressed || onButton != m_bPressedButton) return 1;
    if (onButton) {
        // The button is its menu's alone: not a click on the row.
        SendMessageW(kRowButtonClicked, 0, released);
        return 1;
    }
    ShowEdit(released);
    SendMessageW(kRowClicked, 0, released);
    return 1;
}

int ProfileList::OnControlScroll(int, UINT down, CPoint)
{
    return listedit::Wheel(this, m_pScrollVertical, down, GetItemCount() * m_nItemHeight,
                           m_rcControl.Height());
}

int ProfileList::SetControlFocus(int focus)
{
    if (!m_bEnabled) return 0;
    if (focus) return 1;
    HideEdit(1);
    listedit::Repaint(this);
    return 1;
}

// ---- rename ----

void ProfileList::GetTextRect(CRect& rect)
{
    rect = CRect();
    CAutoLock lock(m_itemLock);
    if (m_nEditItem < 0 || m_nEditItem >= static_cast<int>(m_items.size())) return;
    CRect row = RowWindowRect(m_items[m_nEditItem].get());
    const int fs = m_nFontWidth;
    int top, height;
    if (fs == 8) {
        top = row.top + (row.Height() - 12) / 2;
        height = 12;
    } else {
        top = row.top + (row.Height() - fs - 6) / 2;
        height = fs + 6;
    }
    rect = CRect(row.left + 5, top, row.right - 35, top + height);
}

void ProfileList::ShowEdit()
{
    OpenEdit(-1, true);
}

void ProfileList::ShowEdit(int row)
{
    OpenEdit(row, false);
}

void ProfileList::OpenEdit(int row, bool selected)
{
    if (!m_bEnabled) return;
    CString name;
    {
        CAutoLock lock(m_itemLock);
        const int edited = selected ? m_nSelect : row;
        if (edited < 0 || edited >= static_cast<int>(m_items.size())) return;
        m_nEditItem = edited;
        name = m_items[edited]->strText;
    }
    CRect box;
    GetTextRect(box);
    // The box takes the chosen row's plate colour (white text at 5:1).
    listedit::Open(this, m_pEdit, box, 0x00D4683C, 0x00FFFFFF, 120, name);
    // The name opens chosen, on a darker plate that keeps its white text
    // readable: typing replaces it.
    if (listedit::IsShown(m_pEdit)) {
        m_pEdit->SetSelectionColour(0x00783420);
        ::SendMessageW(m_pEdit->GetSafeHwnd(), EM_SETSEL, 0, -1);
    }
}

void ProfileList::HideEdit(int force)
{
    if (m_nEditItem == m_nSelect && !force) return;
    m_bFocused = 0;
    if (m_pEdit) {
        bool renamed = false;
        const int edited = m_nEditItem;
        if (edited >= 0) {
            const CString text = listedit::Text(m_pEdit);
            CAutoLock lock(m_itemLock);
            if (edited < static_cast<int>(m_items.size()) && text != m_items[edited]->strText) {
                m_items[edited]->strText = text;
                renamed = true;
            }
        }
        m_nEditItem = -1;
        if (renamed) {
            SendMessageW(kRenamed, 0, edited);
            listedit::Repaint(this);
        }
        listedit::Hide(m_pEdit);
    }
    m_nEditItem = -1;
}

}  // namespace WEXA
