// CDeviceList: the device cards, their layout, drawing and clicks; CDeviceCtrl,
// the single device tile button.
#include "CDeviceList.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "DirectPixels.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "GdiOwners.h"

namespace WEXA {

// Keeps a set of device cards and shows the online ones as a centred row, and provides a separate
// two-look tile button. The card setters change data under m_itemLock and ask for a repaint after
// releasing it. DrawControl gives each online card its rectangle, builds a text key of all that
// affects the look, and renders the row again only when that key or the covered area changed. The
// mouse handlers test against those same rectangles, so a card can be hit only after a paint has
// placed it; a release on an online card selects it and notifies through SendMessageW.
WEXA_REGISTER_CONTROL(CDeviceList, new CDeviceList(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CDeviceCtrl, new CDeviceCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {

// Sets `field` to `value`; true when that changed it.
bool Assign(int& field, int value)
{
    if (field == value) return false;
    field = value;
    return true;
}

// Falls back to Arial when the control knows no family for the face. The caller owns the font.
std::unique_ptr<Gdiplus::Font> FontOf(MControlFont* c, const wchar_t* face, float size, int style)
{
    if (Gdiplus::FontFamily* family = c->GetFontFamily(face))
        return std::unique_ptr<Gdiplus::Font>(
            new Gdiplus::Font(family, size, style, Gdiplus::UnitPixel));
    return std::unique_ptr<Gdiplus::Font>(
        new Gdiplus::Font(L"Arial", size, style, Gdiplus::UnitPixel));
}

// Reads a card picture whose file was not read yet (the file is forgotten
// then, whether it loaded or not).
void ReadPicture(CString& file, Gdiplus::Image*& image, int& width, int& height)
{
    // An empty name means the file was already tried, so repeated calls cost nothing.
    if (file.IsEmpty()) return;
    image = MRender::LoadImageFromFileEx(file, 0, 0);
    // Forgotten before the result is checked, so a file that fails to load is not read again on
    // every paint.
    file = L"";
    if (!image) return;
    width = static_cast<int>(image->GetWidth());
    height = static_cast<int>(image->GetHeight());
}

void ReadOnlinePicture(DEVICEITEM_INFO* card)
{
    ReadPicture(card->strOnlineFile, card->pOnlineImage, card->nOnlineWidth, card->nOnlineHeight);
}

void ReadOfflinePicture(DEVICEITEM_INFO* card)
{
    ReadPicture(card->strOfflineFile, card->pOfflineImage, card->nOfflineWidth,
                card->nOfflineHeight);
}

// A card owns both of its pictures. Either may still be null, which delete accepts.
void FreeCard(DEVICEITEM_INFO* card)
{
    delete card->pOfflineImage;
    delete card->pOnlineImage;
    delete card;
}

}  // namespace

// ---- CDeviceList ----

CDeviceList::CDeviceList(MObject* owner, UINT id, CRect rect, int visible, int)
    : MPanel(owner, id, rect, visible),
      m_nHover(-1),
      m_nSelect(0),
      m_nItemPitch(200),
      m_nCardRenders(0)
{}

CDeviceList::~CDeviceList()
{
    ClearList();
    FreeCardPicture();
}

void CDeviceList::Repaint()
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

// Takes no lock itself: callers hold m_itemLock and must not use the pointer after releasing it.
// With duplicate ids the card added first is found.
DEVICEITEM_INFO* CDeviceList::Find(int id) const
{
    for (DEVICEITEM_INFO* card : m_items)
        if (card->nDeviceId == id) return card;
    return nullptr;
}

int CDeviceList::AddDevice(CString name, int id, CString offlineImage, CString onlineImage)
{
    DEVICEITEM_INFO* card = new DEVICEITEM_INFO;
    card->strName = name;
    card->nDeviceId = id;
    // Read when first needed: most models are never connected, and the
    // program starts without reading ten pictures.
    card->strOfflineFile = offlineImage;
    card->strOnlineFile = onlineImage;
    int index;
    {
        CAutoLock lock(m_itemLock);
        m_items.push_back(card);
        // Taken under the same lock as the insertion, so it is the index of this card even if
        // another thread adds one too.
        index = static_cast<int>(m_items.size()) - 1;
    }
    Repaint();
    return index;
}

void CDeviceList::ClearList()
{
    {
        CAutoLock lock(m_itemLock);
        for (DEVICEITEM_INFO* card : m_items) FreeCard(card);
        m_items.clear();
        // Both are indices into the list just emptied, so they are reset under the same lock.
        m_nHover = -1;
        m_nSelect = 0;
    }
    Repaint();
}

int CDeviceList::GetItemCount()
{
    return static_cast<int>(m_items.size());
}

void CDeviceList::SetAllDeviceState(int online)
{
    bool changed = false;
    {
        CAutoLock lock(m_itemLock);
        for (DEVICEITEM_INFO* card : m_items) {
            // The |= operator evaluates its right side even when changed is already true, so all
            // three fields are written. A || here would skip the later ones.
            changed |= Assign(card->nOnline, online);
            changed |= Assign(card->nBattery, 0);
            changed |= Assign(card->nCharging, 0);
        }
    }
    if (changed) Repaint();
}

// Link 0 is shown as USB and link 1 as 2.4G. Any other link value, or an unknown id, changes
// nothing.
void CDeviceList::SetDeviceState(int id, int link, int online)
{
    bool changed = false;
    {
        CAutoLock lock(m_itemLock);
        if (DEVICEITEM_INFO* card = Find(id)) {
            if (link == 0) {
                changed |= Assign(card->nOnline, online);
                changed |= Assign(card->nLink, 0);
            } else if (link == 1) {
                // A card already online over USB stays a USB card.
                if (card->nOnline == 0) changed |= Assign(card->nLink, 1);
                // Written after the link test, which needs the state from before this call: an
                // offline card reported with link 1 first gets nLink 1 and only then becomes
                // online.
                changed |= Assign(card->nOnline, online);
            }
        }
    }
    if (changed) Repaint();
}

void CDeviceList::SetDeviceBattery(int id, int link, int level, int charging)
{
    bool changed = false;
    {
        CAutoLock lock(m_itemLock);
        if (DEVICEITEM_INFO* card = Find(id)) {
            // A link 0 report is always taken; a link 1 report only fills in a level that is still
            // 0. With 80 stored, a link 1 report of 60 is ignored.
            if (link == 0 || (link == 1 && card->nBattery == 0)) {
                changed |= Assign(card->nBattery, level);
                changed |= Assign(card->nCharging, charging);
            }
        }
    }
    if (changed) Repaint();
}

// An unknown id gives 0, the same answer as an offline card.
int CDeviceList::GetDeviceState(int id)
{
    CAutoLock lock(m_itemLock);
    const DEVICEITEM_INFO* card = Find(id);
    return card ? card->nOnline : 0;
}

int CDeviceList::GetOnlineCount()
{
    CAutoLock lock(m_itemLock);
    int count = 0;
    for (const DEVICEITEM_INFO* card : m_items)
        if (card->nOnline > 0) ++count;
    return count;
}

// Only online cards can be selected. If the wanted one is offline or unknown, the first online
// card is taken: with cards A offline, B and C online, asking for A selects index 1. With none
// online the index becomes -1.
void CDeviceList::SetSelectDevice(int id)
{
    bool changed = false;
    {
        CAutoLock lock(m_itemLock);
        int first = -1, match = -1;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->nOnline <= 0) continue;
            if (first < 0) first = static_cast<int>(i);
            if (m_items[i]->nDeviceId == id) {
                match = static_cast<int>(i);
                break;
            }
        }
        changed = Assign(m_nSelect, match >= 0 ? match : first);
    }
    if (changed) Repaint();
}

int CDeviceList::GetSelectDevice()
{
    if (m_items.empty()) return 0;
    CAutoLock lock(m_itemLock);
    if (m_items.empty()) return 0;
    // SetSelectDevice stores -1 when nothing is online. Here that turns into index 0, so the id of
    // the first card is returned even though it is offline.
    if (m_nSelect < 0) m_nSelect = 0;
    if (m_nSelect >= static_cast<int>(m_items.size())) return 0;
    return m_items[m_nSelect]->nDeviceId;
}

bool CDeviceList::GetDevice(int index, DEVICEITEM_INFO& out)
{
    CAutoLock lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    DEVICEITEM_INFO* card = m_items[index];
    // Both pictures are read now, if they were not yet, because the sizes copied below are known
    // only after loading.
    ReadOfflinePicture(card);
    ReadOnlinePicture(card);
    out.strName = card->strName;
    out.nDeviceId = card->nDeviceId;
    out.nLink = card->nLink;
    out.nOnline = card->nOnline;
    out.nBattery = card->nBattery;
    out.nCharging = card->nCharging;
    // The pictures stay owned by the card, and ClearList may delete them at any time, so the copy
    // carries only their sizes.
    out.pOfflineImage = out.pOnlineImage = nullptr;
    out.nOfflineWidth = card->nOfflineWidth;
    out.nOfflineHeight = card->nOfflineHeight;
    out.nOnlineWidth = card->nOnlineWidth;
    out.nOnlineHeight = card->nOnlineHeight;
    out.rcItem = card->rcItem;
    return true;
}

// Fits a picture into the box, keeping its proportions, and centres it; it shrinks but does not
// enlarge. For 800 x 400 in a 400 x 300 box both sides are too large and 800 * 300 exceeds 400 *
// 400, so the width decides: the result is 400 x 200, placed 50 below the top of the box.
CRect CDeviceList::GetImageRect(int width, int height, CRect box)
{
    // A side of 10 or less, including the 0 of an unknown size, gives the whole box unchanged.
    if (width <= 10 || height <= 10) return box;
    const int bw = box.Width(), bh = box.Height();
    int w = width, h = height;
    const bool wider = w > bw, taller = h > bh;
    if (wider && taller) {
        // w / h against bw / bh, compared without dividing.
        if (static_cast<long long>(w) * bh > static_cast<long long>(bw) * h) {
            w = bw;
            h = static_cast<int>(static_cast<long long>(bw) * height / width);
        } else {
            h = bh;
            w = static_cast<int>(static_cast<long long>(bh) * width / height);
        }
    } else if (wider) {
        w = bw;
        h = static_cast<int>(static_cast<long long>(bw) * height / width);
    } else if (taller) {
        h = bh;
        w = static_cast<int>(static_cast<long long>(bh) * width / height);
    }
    // A picture that already fits keeps its size: 100 x 100 in a 400 x 300 box lands 150 from the
    // left and 100 from the top.
    const int left = box.left + (bw - w) / 2, top = box.top + (bh - h) / 2;
    return CRect(left, top, left + w, top + h);
}

// Cards get narrower as more are online, which bounds the row. With the 20 pixel gaps, two cards
// take 1020, three take 1240 and four take 1180. DrawControl and DrawCards must both use this size
// for the same count.
CSize CDeviceList::CardSize(int online)
{
    if (online <= 1) return CSize(770, 500);
    if (online == 2) return CSize(500, 500);
    if (online == 3) return CSize(400, 500);
    return CSize(280, 300);
}

// The same steps as BatteryCtrl::SteppedLevel, so both controls print the same figure for a level:
// 45 reads 50% in either. A change to one belongs in the other.
int CDeviceList::ShownBattery(int level)
{
    if (level <= 30) return 25;
    if (level <= 60) return 50;
    if (level <= 80) return 75;
    if (level <= 95) return 90;
    return level;
}

void CDeviceList::SetControlRect(CRect rect)
{
    m_rcControl = rect;
}

LONG CDeviceList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Besides causing the repaint, these messages still go on to the parent like the rest.
    if ((id == 1 || id == 2) && code == 8) Repaint();
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

// Drops the picture together with the key and area that describe it. DrawControl treats a missing
// memory DC as no picture, so the next paint with an online card renders anew.
void CDeviceList::FreeCardPicture()
{
    ReleaseMemDC();
    m_cardKey.clear();
    m_rcCards.SetRectEmpty();
    m_cards.Clear();
}

// Describes everything the card picture depends on; whatever DrawCards newly takes into account
// has to be added here, or a stale picture stays on screen. The card rectangles are left out
// because they follow from the control size and the number of online cards. Call it with
// m_itemLock held.
std::wstring CDeviceList::LookKey(int width, int height)
{
    std::wstring key;
    wchar_t part[128];
    PaintManager* manager = m_pManager;
    // The hover index is part of the key, so moving onto another card renders the row again. The
    // two font pointers do the same when a face lookup starts to give another result.
    swprintf(part, 128, L"%d,%d|%d|%08X|%d|%p|%p|%d,%d|", width, height, m_nHover,
             static_cast<unsigned>(Manager::m_select_color.GetValue()), m_nFontWidth,
             manager ? static_cast<void*>(manager->FindTempFont(L"Roboto-Bold")) : nullptr,
             manager ? static_cast<void*>(manager->FindTempFont(m_strFontFace)) : nullptr,
             m_nFrameWidth, m_nImageHeight);
    key += part;
    swprintf(part, 128, L"%p|", static_cast<void*>(m_pImage));
    key += part;
    key += m_strFontFace.GetString();
    for (const std::wstring& face : GlyphFaces::FallbackFaces()) key += L"|" + face;
    for (const DEVICEITEM_INFO* item : m_items) {
        if (item->nOnline == 0) {
            // An offline card is not drawn, so its details are left out. The mark still holds its
            // position, because the hover value is an index over all cards.
            key += L";-";
            continue;
        }
        swprintf(part, 128, L";%d,%d,%d,%d,%p,%d,%d:", item->nOnline, item->nLink, item->nBattery,
                 item->nCharging, static_cast<void*>(item->pOnlineImage), item->nOnlineWidth,
                 item->nOnlineHeight);
        key += part;
        key += item->strName.GetString();
    }
    return key;
}

bool CDeviceList::RenderCards(HDC dc, const CRect& area)
{
    // Done first, so that every early return below leaves no picture instead of an outdated one.
    FreeCardPicture();
    const int aw = area.Width(), ah = area.Height();
    if (aw <= 0 || ah <= 0) return false;
    void* bits = nullptr;
    gdi::Bitmap section(MRender::CreateTopDownARGB32Bitmap(nullptr, aw, ah, &bits));
    if (!section || !bits) return false;
    // The DC the picture is blended through where the target DC cannot be
    // written straight (it holds no picture of its own).
    gdi::MemoryDC blendDC(dc);
    if (!blendDC) return false;
    // A valid DC here is also what tells DrawControl that a picture exists.
    m_hMemDC = std::move(blendDC);
    m_rcCards = area;
    ++m_nCardRenders;
    {
        // GDI+ writes premultiplied ARGB straight into the section's pixels; the
        // cards are placed in control coordinates, the picture starts at `area`.
        Gdiplus::Bitmap target(aw, ah, aw * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
        Gdiplus::Graphics g(&target);
        DrawCards(g, area);
    }
    // Kept as runs (the cards' pale fill as its value, not as 1.5 MB of
    // pixels); the section goes.
    m_cards.Assign(static_cast<const UINT32*>(bits), aw, ah);
    return true;
}

// Expects m_itemLock to be held and the rcItem of each online card to be set by DrawControl.
void CDeviceList::DrawCards(Gdiplus::Graphics& g, const CRect& area)
{
    // Drawn over a new section, clear from the start (a clear by GDI+ of
    // the whole picture cost as much as all the cards).
    g.TranslateTransform(static_cast<Gdiplus::REAL>(-area.left),
                         static_cast<Gdiplus::REAL>(-area.top));
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Plain antialiasing works on a transparent surface; ClearType would need the final background
    // colour under the text.
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // Counted as in DrawControl, so the card size here matches the rectangles laid out there.
    int n = 0;
    for (const DEVICEITEM_INFO* item : m_items)
        if (item->nOnline > 0) ++n;
    const CSize card = CardSize(n);
    const int W = card.cx, H = card.cy;
    std::unique_ptr<Gdiplus::Font> title =
        FontOf(this, L"Roboto-Bold", 32.0f, Gdiplus::FontStyleBold);
    std::unique_ptr<Gdiplus::Font> smallFont =
        FontOf(this, m_strFontFace, static_cast<float>(m_nFontWidth), Gdiplus::FontStyleRegular);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF050505));
    Gdiplus::StringFormat centred;
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::StringFormat leftAligned;
    leftAligned.SetAlignment(Gdiplus::StringAlignmentNear);
    leftAligned.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::ARGB select = Manager::m_select_color.GetValue();
    auto box = [](int l, int t, int w, int h) {
        return Gdiplus::RectF(static_cast<Gdiplus::REAL>(l), static_cast<Gdiplus::REAL>(t),
                              static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h));
    };
    for (size_t i = 0; i < m_items.size(); ++i) {
        DEVICEITEM_INFO* item = m_items[i];
        if (item->nOnline == 0) continue;
        const int x = item->rcItem.left, y = item->rcItem.top;
        MRender::DrawRoundRectange(
            g, static_cast<float>(x), static_cast<float>(y), static_cast<float>(W),
            static_cast<float>(H), 6.0f,
            static_cast<int>(i) == m_nHover ? select : static_cast<Gdiplus::ARGB>(0x64FFFFFF), 2.0f,
            0xC8FFFFFF);
        // Null when the file could not be loaded; the card is then drawn without a picture.
        if (item->pOnlineImage) {
            // Leaves room for the title above and the battery and link row below. A single card of
            // 770 x 500 leaves 670 x 370 for the picture.
            const CRect picture(x + 50, y + 80, x + W - 50, y + H - 50);
            const CRect fit = GetImageRect(item->nOnlineWidth, item->nOnlineHeight, picture);
            g.DrawImage(item->pOnlineImage,
                        Gdiplus::Rect(fit.left, fit.top, fit.Width(), fit.Height()), 0, 0,
                        item->nOnlineWidth, item->nOnlineHeight, Gdiplus::UnitPixel);
        }
        if (!item->strName.IsEmpty() && title)
            GlyphFaces::DrawString(g, item->strName, item->strName.GetLength(), title.get(),
                                   box(x + 20, y + 20, W - 40, 60), &centred, &brush);
        if (m_pImage && m_nFrameWidth > 0) {
            const int fw = m_nFrameWidth, fh = m_nImageHeight;
            // Level 0: a keyboard without a battery (or none known).
            if (item->nBattery != 0) {
                // Frames 0 to 2 show the raw level and frame 3 charging: 25 gives frame 0, 26
                // gives 1 and 76 gives 2.
                const int battery = item->nCharging == 1   ? 3
                                    : item->nBattery <= 25 ? 0
                                    : item->nBattery <= 75 ? 1
                                                           : 2;
                // The icon starts 100 left of the card's centre and the text 70 left of it, so a
                // frame wider than 30 would run under the figure.
                g.DrawImage(m_pImage, Gdiplus::Rect(x + W / 2 - 100, y + H - 100, fw, fh),
                            battery * fw, 0, fw, fh, Gdiplus::UnitPixel);
                wchar_t percent[16];
                swprintf(percent, 16, L"%d%%", ShownBattery(item->nBattery));
                if (smallFont)
                    GlyphFaces::DrawString(g, percent, -1, smallFont.get(),
                                           box(x + W / 2 - 70, y + H - 100, 60, 25), &leftAligned,
                                           &brush);
            }
            // The link icons follow the four battery frames in the same strip, so the image needs
            // six frames.
            const int frame = 4 + (item->nLink ? 1 : 0);
            const wchar_t* link = item->nLink == 0 ? L"USB" : L"2.4G";
            // Beside the battery, the link stands right of the centre; alone,
            // its icon and words are centred under the picture.
            int linkLeft = x + W / 2 + 50;
            if (item->nBattery == 0 && smallFont) {
                Gdiplus::RectF words;
                GlyphFaces::MeasureString(g, link, -1, smallFont.get(), box(0, 0, 60, 25),
                                          &leftAligned, &words);
                // The 30 is the offset from icon to words used when drawing below. Words 34 wide
                // make the group 64 wide, so it starts 32 left of the centre.
                linkLeft = x + W / 2 - (30 + static_cast<int>(words.Width + 0.5f)) / 2;
            }
            g.DrawImage(m_pImage, Gdiplus::Rect(linkLeft, y + H - 100, fw, fh), frame * fw, 0, fw,
                        fh, Gdiplus::UnitPixel);
            if (smallFont)
                GlyphFaces::DrawString(g, link, -1, smallFont.get(),
                                       box(linkLeft + 30, y + H - 100, 60, 25), &leftAligned,
                                       &brush);
        }
    }
    // RenderCards reads the pixels directly afterwards, so drawing must be complete here.
    g.Flush(Gdiplus::FlushIntentionSync);
}

void CDeviceList::DrawControl(HDC& dc, CRect clip)
{
    const int cw = m_rcControl.Width(), ch = m_rcControl.Height();
    if (cw <= 0 || ch <= 0) return;
    // No keyboard online: no card, so the list shows only what lies behind
    // it. Nothing is drawn and no off-screen picture is kept.
    if (GetOnlineCount() == 0) {
        FreeCardPicture();
        return;
    }
    {
        CAutoLock lock(m_itemLock);
        // Counted again under the lock, since a card may have gone offline after GetOnlineCount
        // released it.
        int n = 0;
        for (DEVICEITEM_INFO* item : m_items)
            if (item->nOnline > 0) {
                ++n;
                // Must come before LookKey, which includes the picture's pointer and size. Cards
                // that never come online are not read here.
                ReadOnlinePicture(item);
            }
        if (n == 0) {
            FreeCardPicture();
            return;
        }
        // The cards side by side, centred; the picture spans them (their
        // antialiased borders included) inside the control.
        const CSize card = CardSize(n);
        const int W = card.cx, H = card.cy;
        // The last card has no gap after it, hence the + 20. In a control 1280 wide, two cards of
        // 500 start at (1280 - 1040 + 20) / 2 = 130 and end at 1150, leaving 130 on either side.
        int x = (cw - (W + 20) * n + 20) / 2;
        const int y = (ch - H) / 2;
        CRect area;
        for (DEVICEITEM_INFO* item : m_items) {
            if (item->nOnline == 0) continue;
            // In control coordinates; the mouse handlers subtract the control's origin before they
            // test against it.
            item->rcItem = CRect(x, y, x + W, y + H);
            CRect around = item->rcItem;
            around.InflateRect(2, 2);
            area.UnionRect(&area, &around);
            x += W + 20;
        }
        // A row wider than the control starts at a negative x; the cut keeps the picture no larger
        // than what can be seen.
        area.IntersectRect(&area, CRect(0, 0, cw, ch));
        const std::wstring key = LookKey(cw, ch);
        if (!m_hMemDC || key != m_cardKey || area != m_rcCards) {
            // On failure the key is not stored, so the next paint tries again.
            if (!RenderCards(dc, area)) return;
            m_cardKey = key;
        }
    }
    m_bUpdate = 1;
    ::GdiFlush();
    // Only the paint's clip is shown: over the home page's animation the
    // cards are blended where the frame changed, not over their whole area.
    m_cards.Blend(dc, m_rcControl.left + m_rcCards.left, m_rcControl.top + m_rcCards.top, &clip,
                  m_hMemDC);
}

int CDeviceList::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    if (!m_rcControl.PtInRect(point)) {
        m_nHover = -1;
    } else {
        CAutoLock lock(m_itemLock);
        const CPoint local(point.x - m_rcControl.left, point.y - m_rcControl.top);
        const int n = static_cast<int>(m_items.size());
        // Still on the same card: nothing to search or repaint.
        if (m_nHover >= 0 && m_nHover < n && m_items[m_nHover]->rcItem.PtInRect(local)) return 1;
        m_nHover = -1;
        // DrawControl places only online cards, so an offline one keeps the rectangle of an
        // earlier layout. The online test keeps such a card from being hit.
        for (int i = 0; i < n; ++i)
            if (m_items[i]->nOnline > 0 && m_items[i]->rcItem.PtInRect(local)) {
                m_nHover = i;
                break;
            }
    }
    if (m_nHover != before) Repaint();
    return 1;
}

int CDeviceList::OnControlLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    // The card under the press, even when no move came before it (the card
    // appeared under a pointer at rest).
    OnControlMouseMove(flags, point);
    return 1;
}

int CDeviceList::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (!m_bEnabled) return 0;
    OnControlMouseMove(flags, point);
    if (m_nHover < 0) return 1;
    bool online = false;
    {
        CAutoLock lock(m_itemLock);
        if (m_nHover >= static_cast<int>(m_items.size())) return 1;
        m_nSelect = m_nHover;
        online = m_items[m_nSelect]->nOnline > 0;
    }
    // Sent after the lock is released and the selection is stored, so a handler can call
    // GetSelectDevice and get this card.
    if (online) SendMessageW(2, 0, 0);
    return 1;
}

int CDeviceList::OnControlScroll(int, UINT down, CPoint)
{
    // The width is estimated from all cards, offline ones included: with the initial pitch of 200,
    // five cards need 1000, and a control at least that wide returns 0 without touching the bar.
    if (GetItemCount() * m_nItemPitch <= m_rcControl.Width()) return 0;
    CScrollHorizontal* bar = m_pScrollHorizontal;
    if (!bar) return 1;
    if (bar->ScrollRow(down == 1 ? 10 : -10)) Repaint();
    return 1;
}

// ---- CDeviceCtrl ----

CDeviceCtrl::CDeviceCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nState(0),
      m_backColor(0x3CFFFFFF),
      m_nDeviceStatus(0),
      m_nShowMode(0)
{
    // Used for the title only while the device status is nonzero; DrawFrame takes a grey
    // otherwise.
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
}

CDeviceCtrl::~CDeviceCtrl()
{
    // m_pImage points at the tile's own picture, not at the engine's cache.
    m_pImage = nullptr;
}

// Callers pass 0 when only the mouse state changed, since both looks are already rendered, and 1
// when the look itself did.
void CDeviceCtrl::Repaint(int erase)
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, erase, this);
}

// An empty or null name simply removes the picture. m_pImage only borrows what m_pTileImage owns,
// so the two have to change together.
int CDeviceCtrl::SetImage(const wchar_t* file, int frames)
{
    m_pTileImage.reset();
    m_pImage = nullptr;
    m_nFrameWidth = m_nImageHeight = 0;
    if (frames < 1) frames = 1;
    m_nFrameCount = frames;
    if (file && *file) m_pTileImage.reset(MRender::LoadImageFromFile(file));
    // GDI+ can hand back an object for a file it failed to decode, so the status is checked too.
    if (m_pTileImage && m_pTileImage->GetLastStatus() != Gdiplus::Ok) {
        m_pTileImage.reset();
    }
    if (m_pTileImage) {
        m_pImage = m_pTileImage.get();
        m_nFrameWidth = static_cast<int>(m_pTileImage->GetWidth() / static_cast<UINT>(frames));
        m_nImageHeight = static_cast<int>(m_pTileImage->GetHeight());
    }
    Repaint(1);
    return m_pTileImage ? 1 : 0;
}

void CDeviceCtrl::SetDeviceStatus(int status)
{
    m_nDeviceStatus = status;
    Repaint(1);
}

void CDeviceCtrl::SetShowMode(int mode)
{
    if (mode == m_nShowMode) return;
    m_nShowMode = mode;
    Repaint(1);
}

// Draws one complete look with its left edge at x, so every horizontal position has to include x;
// otherwise the second look would land on the first.
void CDeviceCtrl::DrawFrame(Gdiplus::Graphics& g, int x)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (m_nShowMode) {
        Gdiplus::SolidBrush back(m_backColor);
        g.FillRectangle(&back, x, 0, w, h);
    }
    std::unique_ptr<Gdiplus::Font> font =
        FontOf(this, m_strFontFace, static_cast<float>(m_nFontWidth), m_fontStyle);
    Gdiplus::StringFormat format;
    format.SetAlignment(m_nShowMode ? Gdiplus::StringAlignmentNear
                                    : Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const int fw = m_nFrameWidth, fh = m_nImageHeight;
    auto picture = [&](int px, int py) {
        if (m_pTileImage && fw > 0)
            g.DrawImage(m_pTileImage.get(), Gdiplus::Rect(x + px, py, fw, fh), 0, 0, fw, fh,
                        Gdiplus::UnitPixel);
    };
    auto title = [&](Gdiplus::RectF box, Gdiplus::ARGB grey) {
        Gdiplus::SolidBrush brush(m_nDeviceStatus ? m_clrText : Gdiplus::Color(grey));
        if (font)
            GlyphFaces::DrawString(g, m_strTitle, m_strTitle.GetLength(), font.get(), box, &format,
                                   &brush);
    };
    // Without a title the picture is centred in the whole tile.
    if (m_strTitle.IsEmpty()) {
        picture((w - fw) / 2, (h - fh) / 2);
    } else if (m_nShowMode) {
        picture(5, 0);
        title(Gdiplus::RectF(static_cast<Gdiplus::REAL>(x + 238), 60.0f, 190.0f, 30.0f),
              0xFFC8C8C8);
    } else {
        // Keeps 30 pixels free for the title. With a height of 200 and a picture 120 high, the
        // picture starts at 25 and ends at 145, and the title box begins at 165.
        picture((w - fw) / 2, (h - fh - 30) / 2);
        title(Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(h - 35),
                             static_cast<Gdiplus::REAL>(w), 30.0f),
              0xFF808080);
    }
}

void CDeviceCtrl::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    // Both looks are rendered side by side once; later changes of the mouse state only pick
    // another frame.
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 2)) return;
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        g.SetSmoothingMode(m_smoothingMode);
        DrawFrame(g, 0);
        // Frame 1, the pressed look: frame 0 moved by one pixel right and down.
        g.TranslateTransform(1.0f, 1.0f);
        DrawFrame(g, w);
    }
    // Hover (1) and pressed (2) share the shifted look.
    paint::ShowFrame(this, dc, (m_nState == 1 || m_nState == 2) ? 1 : 0);
}

int CDeviceCtrl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled || !m_nDeviceStatus) return 0;
    // While pressed, moves do not change the look.
    if (m_nState != 2) {
        const int state = m_rcControl.PtInRect(point) ? 1 : 0;
        if (state != m_nState) {
            m_nState = state;
            Repaint(0);
        }
    }
    return 1;
}

int CDeviceCtrl::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled || !m_nDeviceStatus) return 0;
    if (m_rcControl.PtInRect(point)) {
        m_nState = 2;
        Repaint(0);
        SendMessageW(1, 0, 0);
    }
    return 1;
}

int CDeviceCtrl::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled || !m_nDeviceStatus) return 0;
    if (m_rcControl.PtInRect(point)) {
        // Goes back to the normal look although the pointer is still inside; the next move over
        // the tile sets the hover state again.
        m_nState = 0;
        Repaint(0);
        SendMessageW(2, 0, 0);
    }
    return 1;
}

}  // namespace WEXA
