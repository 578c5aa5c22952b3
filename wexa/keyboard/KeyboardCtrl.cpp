// KeyboardCtrl: the keyboard picture's keys, their colours and labels, and
// the clicks on them; its drawing is in KeyboardCtrlDraw.cpp.
#include "KeyboardCtrl.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cwchar>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "CKeyboardTips.h"
#include "ColorModel.h"
#include "ControlRegistry.h"
#include "GlyphFaces.h"
#include "LineBreaks.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "SharedPicture.h"
#include "TipWindow.h"
#include "controls/ButtonPaint.h"
#include "keyboard/BlendCache.h"
#include "keyboard/KeptLook.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Keeps the keys of a keyboard picture, changes their labels, colours, checks and tips by key
// code, and turns mouse events into a hovered, pressed or checked key that is reported to the
// owner. The control owns the KEY_INFO records; m_nHover and m_nPressed are indexes into m_keys,
// with -1 for none. Key rectangles are stored relative to the picture, and DrawRect and HitRect
// shift them for drawing and for hit tests. m_keyLock guards the records against other threads,
// and methods that take it and then repaint or send a message give it back first.
WEXA_REGISTER_CONTROL(KeyboardCtrl, new KeyboardCtrl(a.owner, a.id, a.rect, a.visible));

// The offsets of 6 stand until a picture size and a control rectangle are both known. An
// m_wordSize of 0 means that the board's label size has still to be measured, which WordSize does
// when it is next asked.
KeyboardCtrl::KeyboardCtrl(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_nCurKeyValue(0),
      m_bShowTips(false),
      m_nHover(-1),
      m_nPressed(-1),
      m_lightBrightness(1.0f),
      m_nMode(MODE_NONE),
      m_nOffsetX(6),
      m_nOffsetY(6),
      m_nPictureWidth(0),
      m_nPictureHeight(0),
      m_nStateWidth{0, 0, 0},
      m_nStateHeight{0, 0, 0},
      m_bShowActuation(0),
      m_bFrameSelect(0),
      m_ptBandStart(0, 0),
      m_ptBandEnd(0, 0),
      m_bBandActive(0),
      m_crSelect(0x000000FF),
      m_keyboardColor(0xFFFFFFFF),
      m_pTextFormat(std::make_unique<Gdiplus::StringFormat>()),
      m_wordSize(0),
      m_pBlend(std::make_unique<BlendCache>()),
      m_pBlendPicture(nullptr),
      m_pCapSource(nullptr),
      m_pKeptLook(std::make_unique<KeptLook>())
{
    m_pTextFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
    m_pTextFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
}

KeyboardCtrl::~KeyboardCtrl()
{
    DestroyTips();
    ClearItem();
    CAutoLock lock(m_keyLock);
    m_pKeyboardImage.reset();
    m_pLightModeImage.reset();
    m_pBlend.reset();
}

void KeyboardCtrl::DestroyTips()
{
    if (!m_pTips) return;
    // The window is destroyed before the object that wraps it, and IsWindow is asked first because
    // the handle may have outlived its window.
    HWND tips = m_pTips->GetSafeHwnd();
    if (tips && ::IsWindow(tips)) ::DestroyWindow(tips);
    m_pTips.reset();
}

void KeyboardCtrl::Repaint()
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

void KeyboardCtrl::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Handing the control its own rectangle works out the offsets again, now that a picture size
    // may have been set.
    SetControlRect(m_rcControl);
}

void KeyboardCtrl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    if (!rect.IsRectEmpty() && m_nPictureWidth != 0 && m_nPictureHeight != 0) {
        // The picture is centred across the control but hangs at a fixed height. A control 1000
        // wide with a picture 900 wide gives 50; a picture wider than the control gives a negative
        // offset, so both sides are cut alike.
        m_nOffsetX = (rect.Width() - m_nPictureWidth) / 2;
        m_nOffsetY = 20;
    }
    Repaint();
}

LONG KeyboardCtrl::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

int KeyboardCtrl::OnControlTimer()
{
    if (!m_bVisible) return 0;
    // From now on OnControlMouseMove no longer asks for a redraw when the hovered key changes.
    m_bRunning = 1;
    return 1;
}

int KeyboardCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT flags)
{
    return MControl::OnControlKeyDown(key, repeat, flags);
}

// ---- picture ----

void KeyboardCtrl::SetKeyboardImage(const wchar_t* skinFileName)
{
    std::shared_ptr<SharedPicture> image;
    // Loaded before the lock is taken, so reading the file does not hold up drawing. A null or
    // empty name leaves the pointer null, and the swap below then removes the picture.
    if (skinFileName && *skinFileName) image = SharedPicture::Load(GetSkinsPath() + skinFileName);
    {
        // The drawing holds the key lock while it draws the picture; the old
        // one is freed after the lock is given back.
        CAutoLock lock(m_keyLock);
        m_pKeyboardImage.swap(image);
        // A new picture may be loaded where the old one was freed, so the
        // stored renderings are dropped here rather than told apart by
        // address. The same file gives the same shared picture: the
        // renderings and the look stay.
        if (m_pKeyboardImage != image) {
            // DrawLook compares this pointer with the picture it is about to draw and empties the
            // blend cache when they differ, so null forces that at the next drawing with a
            // picture.
            m_pBlendPicture = nullptr;
            ++m_pictureSwaps;
        }
    }
}

void KeyboardCtrl::SetLightModeImage(const wchar_t* skinFileName)
{
    std::shared_ptr<SharedPicture> image;
    if (skinFileName && *skinFileName) image = SharedPicture::Load(GetSkinsPath() + skinFileName);
    {
        CAutoLock lock(m_keyLock);
        m_pLightModeImage.swap(image);
        if (m_pLightModeImage != image) {
            m_pBlendPicture = nullptr;
            ++m_pictureSwaps;
        }
    }
}

void KeyboardCtrl::SetLightStrips(std::vector<LIGHT_STRIP> strips)
{
    {
        CAutoLock lock(m_keyLock);
        // The old strips leave in the parameter and are freed when the method returns, after the
        // lock is given back.
        m_lightStrips.swap(strips);
    }
    Repaint();
}

void KeyboardCtrl::SetLightBrightness(float brightness)
{
    // The exchange stores the new value and returns the old one in a single step, so setting the
    // same brightness again costs no redraw.
    if (m_lightBrightness.exchange(brightness) != brightness) Repaint();
}

std::vector<LIGHT_STRIP> KeyboardCtrl::GetLightStrips()
{
    CAutoLock lock(m_keyLock);
    // The copy is made while the lock is still held, so the caller can read it at leisure.
    return m_lightStrips;
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height)
{
    m_nPictureWidth = width;
    m_nPictureHeight = height;
    if (!m_rcControl.IsRectEmpty()) {
        // These offsets hold until SetControlRect next runs, which centres the picture instead, so
        // the order of the two calls decides where the keys lie.
        m_nOffsetX = 20;
        m_nOffsetY = 25;
    }
}

void KeyboardCtrl::SetKeyboardColor(COLORREF color)
{
    // A COLORREF has red in its lowest byte and an ARGB value has blue there, so the channels are
    // taken apart and put together again. Red, 0x000000FF, becomes 0xFFFF0000, with full alpha
    // added.
    m_keyboardColor =
        Gdiplus::Color(GetRValue(color), GetGValue(color), GetBValue(color)).GetValue();
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode)
{
    m_nMode = mode;
    Repaint();
}

CRect KeyboardCtrl::GetRealRect(CRect rect)
{
    // Gives a rectangle relative to the control; the control's own position is not added, as it is
    // in HitRect.
    rect.OffsetRect(m_nOffsetX, m_nOffsetY);
    return rect;
}

// ---- keys ----

int KeyboardCtrl::AddKeyItem(const wchar_t* name, const wchar_t* desc, int keyCode, CRect rect,
                             const wchar_t* iconFile, COLORREF color)
{
    KEY_INFO* key = new KEY_INFO;
    key->nKeyCode = keyCode;
    key->strName = name;
    key->strDesc = desc;
    // The legend starts as the name but lives apart from it: SetKeyItemInfo replaces the name
    // alone, SetKeyDesc replaces both.
    key->strLegend = name;
    key->rcKey = rect;
    key->crBkg = color;
    key->crKey = color;
    if (iconFile && *iconFile) {
        // The image belongs to the record from here on and is freed in ClearItem.
        key->pIcon = MRender::LoadImageFromFile(GetSkinsPath() + iconFile);
        if (key->pIcon && key->pIcon->GetLastStatus() == Gdiplus::Ok) {
            key->nIconWidth = static_cast<int>(key->pIcon->GetWidth());
            key->nIconHeight = static_cast<int>(key->pIcon->GetHeight());
        }
    }
    CAutoLock lock(m_keyLock);
    key->nIndex = static_cast<int>(m_keys.size());
    m_keys.push_back(key);
    // The words of a board share one size, which the new legend may make smaller, so it has to be
    // measured again.
    m_wordSize = 0;
    return static_cast<int>(m_keys.size()) - 1;
}

void KeyboardCtrl::ClearItem()
{
    // Records, hover and pressed index go under one lock, so no other holder of it sees an index
    // into a list that has been emptied.
    CAutoLock lock(m_keyLock);
    for (KEY_INFO* key : m_keys) {
        delete key->pIcon;
        delete key;
    }
    m_keys.clear();
    m_wordSize = 0;
    m_lightStrips.clear();
    m_nHover = -1;
    m_nPressed = -1;
}

std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems()
{
    // The vector is a copy, but its pointers lead to the control's own records: they must not be
    // deleted by the caller, nor used after ClearItem.
    return m_keys;
}

int KeyboardCtrl::GetKeyCount()
{
    CAutoLock lock(m_keyLock);
    return static_cast<int>(m_keys.size());
}

KEY_INFO* KeyboardCtrl::FindKey(int keyCode) const
{
    // When two keys share a code, the one added first is found. An unknown code gives null, and
    // the setters then change nothing.
    for (KEY_INFO* key : m_keys)
        if (key->nKeyCode == keyCode) return key;
    return nullptr;
}

void KeyboardCtrl::SetKeyItemInfo(int keyCode, const wchar_t* name, int value, const wchar_t* tip)
{
    CAutoLock lock(m_keyLock);
    if (KEY_INFO* key = FindKey(keyCode)) {
        // The legend is left alone, so the measured word size stays valid and is not reset as in
        // SetKeyDesc.
        key->strName = name;
        key->nValue = value;
        key->strTip1 = tip;
    }
}

CString KeyboardCtrl::GetKeyLegend(int keyCode)
{
    CAutoLock lock(m_keyLock);
    const KEY_INFO* key = FindKey(keyCode);
    // The text is copied before the lock is given back. An unknown code gives an empty string.
    return key ? key->strLegend : CString();
}

void KeyboardCtrl::SetKeyDesc(int keyCode, const wchar_t* text)
{
    CAutoLock lock(m_keyLock);
    if (KEY_INFO* key = FindKey(keyCode)) {
        key->strName = text;
        key->strDesc = text;
        key->strLegend = text;
        m_wordSize = 0;
    }
}

void KeyboardCtrl::SetKeyColor(int keyCode, COLORREF color)
{
    if (KEY_INFO* key = FindKey(keyCode)) key->crKey = color;
}

void KeyboardCtrl::SetKeyBkgColor(int keyCode, COLORREF color)
{
    if (KEY_INFO* key = FindKey(keyCode)) key->crBkg = color;
}

void KeyboardCtrl::SetKeyCheck(int keyCode, int check)
{
    CAutoLock lock(m_keyLock);
    if (KEY_INFO* key = FindKey(keyCode)) key->bCheck = check;
}

void KeyboardCtrl::SetTipKey(int keyCode, const wchar_t* text, const wchar_t* text5)
{
    CAutoLock lock(m_keyLock);
    if (KEY_INFO* key = FindKey(keyCode)) {
        // Either text being non-empty makes SetTips show the record's tip texts in place of its
        // description.
        key->strTip1 = text;
        key->strTip5 = text5;
    }
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF color)
{
    {
        CAutoLock lock(m_keyLock);
        for (KEY_INFO* key : m_keys) key->crKey = color;
    }
    Repaint();
}

void KeyboardCtrl::SetLightModeColor(int mode, COLORREF color)
{
    // Any mode but 0 leaves the keys as they are and asks for no redraw.
    if (mode != 0) return;
    {
        CAutoLock lock(m_keyLock);
        for (KEY_INFO* key : m_keys) {
            key->crBkg = color;
            key->crKey = color;
        }
    }
    Repaint();
}

void KeyboardCtrl::ResetAllItemCheck(int check)
{
    {
        CAutoLock lock(m_keyLock);
        for (KEY_INFO* key : m_keys) key->bCheck = check;
        // Clearing or setting all checks also lets go of the pressed key, which
        // OnControlLButtonDown relies on when it starts a new selection.
        m_nPressed = -1;
    }
    Repaint();
}

void KeyboardCtrl::ResetAllItemCheck()
{
    ResetAllItemCheck(0);
}

void KeyboardCtrl::SetPressedKey(int keyCode)
{
    bool changed;
    {
        CAutoLock lock(m_keyLock);
        const int before = m_nPressed;
        // Cleared before the search, so a code of 0 or less, or one that no key has, ends with no
        // key pressed. m_nCurKeyValue changes only on a match.
        m_nPressed = -1;
        for (size_t i = 0; keyCode > 0 && i < m_keys.size(); ++i) {
            if (m_keys[i]->nKeyCode != keyCode) continue;
            m_nPressed = int(i);
            m_nCurKeyValue = keyCode;
            break;
        }
        // Compared under the lock and acted on after it, so pressing the same key again causes no
        // redraw.
        changed = m_nPressed != before;
    }
    if (changed) Repaint();
}

void KeyboardCtrl::ResetTipKey()
{
    CAutoLock lock(m_keyLock);
    for (KEY_INFO* key : m_keys) {
        // With both texts empty, SetTips falls back to the key's description.
        key->strTip1.Empty();
        key->strTip5.Empty();
    }
}

int KeyboardCtrl::GetCheckItemCount()
{
    CAutoLock lock(m_keyLock);
    int count = 0;
    for (const KEY_INFO* key : m_keys)
        if (key->bCheck) ++count;
    return count;
}

void KeyboardCtrl::SetAllSelectColor(COLORREF color)
{
    m_crSelect = color;
    Repaint();
}

CRect KeyboardCtrl::DrawRect(const KEY_INFO* key) const
{
    CRect r(key->rcKey);
    r.OffsetRect(m_nOffsetX, m_nOffsetY);
    return r;
}

CRect KeyboardCtrl::HitRect(const KEY_INFO* key) const
{
    CRect r = DrawRect(key);
    // Mouse points include the control's position, so it is added to the drawing rectangle. A key
    // at x 10 with an offset of 20, in a control at x 100, is hit from x 130.
    r.OffsetRect(m_rcControl.left, m_rcControl.top);
    return r;
}

int KeyboardCtrl::FindKeyAt(CPoint point) const
{
    // Where keys overlap, the one added first is hit. Right and bottom edges do not count, so keys
    // that touch share no pixel.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (HitRect(m_keys[i]).PtInRect(point)) return static_cast<int>(i);
    return -1;
}

int KeyboardCtrl::GetKeyCodeByPoint(CPoint point)
{
    CAutoLock lock(m_keyLock);
    const int index = FindKeyAt(point);
    // 0 stands for no key under the point.
    return index >= 0 ? m_keys[index]->nKeyCode : 0;
}

void KeyboardCtrl::LoadStateImage(int slot, const wchar_t* skinFileName, int frames)
{
    Gdiplus::Image* image = nullptr;
    if (skinFileName && *skinFileName)
        image = MRender::LoadImageFromFile(GetSkinsPath() + skinFileName);
    // The slot owns the image, and the one it held before is freed here.
    m_pStateImage[slot].reset(image);
    m_nStateWidth[slot] = m_nStateHeight[slot] = 0;
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
        // The frames lie side by side, so an image 150 wide with 3 frames gives 50 for each. When
        // loading fails, the sizes stay at the 0 set above.
        m_nStateWidth[slot] = static_cast<int>(image->GetWidth()) / frames;
        m_nStateHeight[slot] = static_cast<int>(image->GetHeight());
    }
}

void KeyboardCtrl::SetKeyState1Image(const wchar_t* skinFileName)
{
    LoadStateImage(0, skinFileName, 3);
}

void KeyboardCtrl::SetKeyState2Image(const wchar_t* skinFileName)
{
    LoadStateImage(1, skinFileName, 3);
}

void KeyboardCtrl::SetKeyState3Image(const wchar_t* skinFileName)
{
    LoadStateImage(2, skinFileName, 2);
}

void KeyboardCtrl::SetShowActuation(int show)
{
    m_bShowActuation = show;
    Repaint();
}

// ---- drawing ----

void KeyboardCtrl::CalFrameSelect()
{
    // The drag may have gone any way, so the corners are sorted: from (50, 40) to (10, 90) gives
    // 10, 40, 50, 90.
    CRect band(std::min(m_ptBandStart.x, m_ptBandEnd.x), std::min(m_ptBandStart.y, m_ptBandEnd.y),
               std::max(m_ptBandStart.x, m_ptBandEnd.x), std::max(m_ptBandStart.y, m_ptBandEnd.y));
    // Less than 6 pixels both ways is taken for a click and leaves the checks alone; 40 by 2 still
    // counts as a band.
    if (band.Width() < 6 && band.Height() < 6) return;
    CAutoLock lock(m_keyLock);
    for (KEY_INFO* key : m_keys) {
        CRect hit = HitRect(key), meet;
        // The band replaces the selection: a key it does not touch loses its check.
        key->bCheck = meet.IntersectRect(&hit, &band) ? 1 : 0;
    }
}

// ---- pointer ----

int KeyboardCtrl::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int before = m_nHover;
    if (m_rcControl.PtInRect(point)) {
        if (m_nHover >= 0) {
            KEY_INFO* still = nullptr;
            CRect hit;
            {
                CAutoLock lock(m_keyLock);
                // The index is checked before use, as the list may have been cleared since it was
                // stored.
                if (ValidIndex(m_nHover) && HitRect(m_keys[m_nHover]).PtInRect(point)) {
                    still = m_keys[m_nHover];
                    hit = HitRect(still);
                } else {
                    m_nHover = -1;
                }
            }
            if (still) {
                // Called without the lock, since it works with windows. The record might be freed
                // in between, so SetTips looks the pointer up before reading through it.
                SetTips(still, hit, true);
                return 1;
            }
            // The old key's tip is hidden at once. The new key is only stored as hovered below,
            // and its tip comes with the next move over it.
            SetTips(nullptr, CRect(), false);
        }
        CAutoLock lock(m_keyLock);
        m_nHover = FindKeyAt(point);
    } else {
        {
            CAutoLock lock(m_keyLock);
            m_nHover = -1;
        }
        SetTips(nullptr, CRect(), false);
    }
    if (m_nHover != before && !m_bRunning) {
        Repaint();
        return 1;
    }
    return 0;
}

void KeyboardCtrl::DragMove(CPoint point)
{
    if (!m_bEnabled) return;
    const int before = m_nHover;
    {
        CAutoLock lock(m_keyLock);
        // Follows the pointer as OnControlMouseMove does, but leaves the tips alone and asks for a
        // redraw even while m_bRunning is set.
        if (!m_rcControl.PtInRect(point)) {
            m_nHover = -1;
        } else if (!(ValidIndex(m_nHover) && HitRect(m_keys[m_nHover]).PtInRect(point))) {
            m_nHover = FindKeyAt(point);
        }
    }
    if (m_nHover != before) Repaint();
}

// A press takes the key under it, not the one the last move left hovered:
// quick moves may reach the control merged, or not at all. Lock held.
void KeyboardCtrl::HoverKeyAt(CPoint point)
{
    if (ValidIndex(m_nHover) && HitRect(m_keys[m_nHover]).PtInRect(point)) return;
    m_nHover = FindKeyAt(point);
}

int KeyboardCtrl::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_bBandActive) {
        m_bBandActive = 0;
        Repaint();
    }
    // Without Ctrl a press starts a new selection, so the old checks go first and the key pressed
    // below ends up checked. With Ctrl they stay, and the press toggles that one key.
    if (m_bFrameSelect && !(::GetKeyState(VK_CONTROL) & 0x8000)) ResetAllItemCheck(0);
    const int before = m_nPressed;
    if (m_rcControl.PtInRect(point)) {
        int code = 0;
        bool onKey = false;
        {
            CAutoLock lock(m_keyLock);
            HoverKeyAt(point);
            m_nPressed = m_nHover;
            if (ValidIndex(m_nPressed)) {
                KEY_INFO* key = m_keys[m_nPressed];
                onKey = true;
                code = key->nKeyCode;
                m_nCurKeyValue = code;
                if (m_bFrameSelect) {
                    key->bCheck = key->bCheck ? 0 : 1;
                    // In this mode the key's own colour shows the choice: it becomes the selection
                    // colour, or 0 if it had that already.
                    if (m_nMode == MODE_LIGHT)
                        key->crKey = key->crKey == m_crSelect ? 0 : m_crSelect;
                }
            } else {
                m_nPressed = -1;
            }
        }
        // Sent after the lock is given back, so the receiver may call into the control. It carries
        // the index and the key code, or -1 and 0 beside the keys; the -1 travels as an unsigned
        // value and has to be cast back.
        SendMessageW(1, static_cast<UINT_PTR>(onKey ? m_nPressed : -1), onKey ? code : 0);
    } else {
        m_ptBandStart = m_ptBandEnd = CPoint(0, 0);
        m_bBandActive = 0;
    }
    if (m_nPressed != before || m_bFrameSelect) Repaint();
    return 1;
}

int KeyboardCtrl::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_bBandActive) {
        m_ptBandStart = m_ptBandEnd = CPoint(0, 0);
        m_bBandActive = 0;
        Repaint();
    }
    int index = -1;
    if (m_rcControl.PtInRect(point)) {
        // The key reported is the one the press chose, even if the pointer has moved to another
        // since. A release outside the control reports -1.
        index = m_nPressed;
        if (index == -1) m_nCurKeyValue = -1;
    }
    SendMessageW(2, static_cast<UINT_PTR>(index), 0);
    return 1;
}

int KeyboardCtrl::OnControlRButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled || !m_bFrameSelect) return 0;
    if (m_rcControl.PtInRect(point)) {
        m_ptBandStart = point;
    } else {
        m_ptBandStart = m_ptBandEnd = CPoint(0, 0);
        m_bBandActive = 0;
    }
    return 1;
}

int KeyboardCtrl::OnControlRButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (m_bBandActive) {
        m_ptBandStart = m_ptBandEnd = CPoint(0, 0);
        m_bBandActive = 0;
        Repaint();
    }
    const int before = m_nPressed;
    if (m_rcControl.PtInRect(point)) {
        int code = 0;
        {
            CAutoLock lock(m_keyLock);
            HoverKeyAt(point);
            // The right button picks its key on release, and this also replaces the key the left
            // button had pressed.
            m_nPressed = ValidIndex(m_nHover) ? m_nHover : -1;
            if (m_nPressed >= 0) code = m_keys[m_nPressed]->nKeyCode;
        }
        // Beside the keys this becomes 0, whereas the left button's release stores -1.
        m_nCurKeyValue = code;
        SendMessageW(5, static_cast<UINT_PTR>(m_nPressed), code);
    }
    if (m_nPressed != before) Repaint();
    return 1;
}

// ---- tips ----

void KeyboardCtrl::SetTips(KEY_INFO* key, CRect rect, bool show)
{
    if (!m_bShowTips) return;
    if (!m_pTips) {
        // The tip window is made when first needed and takes the manager's window as its parent,
        // so without a manager there is nothing to show.
        if (!m_pManager) return;
        m_pTips = std::make_unique<CKeyboardTips>();
        m_pTips->Create(m_pManager->GetPaintWnd(), L"KeyboardTip Window",
                        tipwindow::kTipWindowStyle, 0, CRect(), nullptr);
        m_pTips->LoadBKImage(CString(L"img_tip_bk.png"));
    }
    if (!show) {
        m_pTips->ShowWindow(SW_HIDE);
        return;
    }
    // The worker replaces or frees the records' texts: copy them under the
    // lock, and only while the record is still one of ours.
    CString text[4];
    bool found = false;
    {
        CAutoLock lock(m_keyLock);
        for (const KEY_INFO* k : m_keys) {
            // The pointer is only compared until it is found in the list, so one whose record has
            // been freed is not read through.
            if (k != key) continue;
            found = true;
            if (!k->strTip1.IsEmpty() || !k->strTip5.IsEmpty()) {
                text[0] = k->strTip1;
                text[1] = k->strTip2;
                text[2] = k->strTip3;
                text[3] = k->strTip4;
            } else {
                text[0] = text[1] = text[2] = text[3] = k->strDesc;
            }
            break;
        }
    }
    if (!found) {
        m_pTips->ShowWindow(SW_HIDE);
        return;
    }
    // The tip points at the middle of the key's top edge: a key from x 100 to 150 gives 125. The
    // point is then turned from window into screen coordinates.
    POINT anchor = {rect.left + rect.Width() / 2, rect.top};
    if (m_pManager) ::ClientToScreen(m_pManager->GetPaintWnd(), &anchor);
    m_pTips->SetAirBladderMsg(text[0], text[1], text[2], text[3], anchor);
    // Shown as SW_SHOW would, the tip took the activation: the window lost its
    // hover on every tip, and the next press went nowhere.
    tipwindow::ShowWithoutActivation(m_pTips->GetSafeHwnd());
}

}  // namespace WEXA
