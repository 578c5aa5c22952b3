// KeyboardCtrl: the look kept between paints and drawn again only where what
// it shows changed (KeptLook.h).
#include <utility>
#include <vector>

#include "KeyboardCtrl.h"
#include "Manager.h"
#include "PaintManager.h"
#include "keyboard/KeptLook.h"

namespace WEXA {

bool KeyboardCtrl::Redrawn(const CRect& key) const
{
    if (!m_pRedraw) return true;
    const CRect reach = KeptLook::Reach(key);
    for (const CRect& r : *m_pRedraw) {
        CRect meet;
        if (meet.IntersectRect(&reach, &r)) return true;
    }
    return false;
}

int KeyboardCtrl::SetImage(UINT resourceId, CString resourceType, int frames)
{
    ++m_capSwaps;
    return MPanel::SetImage(resourceId, resourceType, frames);
}

int KeyboardCtrl::SetImage(const wchar_t* skinFileName, int frames)
{
    ++m_capSwaps;
    return MPanel::SetImage(skinFileName, frames);
}

LabelFace KeyboardCtrl::ReadLabelFace()
{
    const FontLook look = GetFontLook();
    LabelFace face;
    // The engine resolves every face to the library font of the language.
    face.family = GetFontFamily(look.face);
    face.style = static_cast<int>(look.style);
    wchar_t name[LF_FACESIZE] = {};
    if (!face.family)
        face.name = L"Arial";
    else if (face.family->GetFamilyName(name) == Gdiplus::Ok)
        face.name = name;
    return face;
}

void KeyboardCtrl::ReadKeyInputs(std::vector<KeyLookInputs>& keys) const
{
    keys.resize(m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const KEY_INFO* key = m_keys[i];
        KeyLookInputs& k = keys[i];
        k.code = key->nKeyCode;
        k.rect = DrawRect(key);
        k.check = key->bCheck;
        k.colour = key->crKey;
        k.name = key->strName;
        // What a key shows outside the custom-key mode: its own legend, the
        // same set of short names on every page (the description is for the
        // tooltip).
        k.legend = key->strLegend.IsEmpty() ? key->strDesc : key->strLegend;
        k.marked = static_cast<int>(i) == m_nPressed || static_cast<int>(i) == m_nHover;
    }
}

void KeyboardCtrl::ReadLookInputs(LookInputs& inputs, int w, int h, const LabelFace& face)
{
    inputs.width = w;
    inputs.height = h;
    inputs.mode = m_nMode;
    inputs.picture = m_nMode == MODE_LIGHT && m_pLightModeImage ? m_pLightModeImage.get()
                                                                : m_pKeyboardImage.get();
    inputs.pictureSwaps = m_pictureSwaps;
    inputs.brightness = m_lightBrightness;
    inputs.strips = m_lightStrips;
    for (LIGHT_STRIP& strip : inputs.strips) OffsetRect(&strip.rcStrip, m_nOffsetX, m_nOffsetY);
    inputs.caps = m_pImage;
    inputs.capSwaps = m_capSwaps;
    inputs.capWidth = m_nFrameWidth;
    inputs.capHeight = m_nImageHeight;
    inputs.text = m_clrText.GetValue();
    inputs.select = Manager::m_select_color.GetValue();
    inputs.hint = m_textRenderingHint;
    inputs.smoothing = m_smoothingMode;
    inputs.face = face;
    inputs.frameSelect = m_bFrameSelect;
    ReadKeyInputs(inputs.keys);
    // The size the board's words share is measured again after the keys, their
    // legends or the face changed: a new size changes every label.
    if (m_nMode == MODE_NONE || m_nMode == MODE_CUSTOM || m_nMode == MODE_LIGHT) {
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        inputs.wordSize = WordSize(g, face, inputs.keys);
    }
}

std::vector<CRect> KeyboardCtrl::BehindKnown(HDC dc, const CRect& clip) const
{
    CRect within;
    if (!within.IntersectRect(&clip, &m_rcControl)) return {};
    // The picture the paint draws into may hold a part of the window only.
    if (::GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP bitmap = {};
        POINT viewport = {}, window = {};
        HGDIOBJ picture = ::GetCurrentObject(dc, OBJ_BITMAP);
        if (!picture || ::GetObjectW(picture, sizeof(bitmap), &bitmap) < int(sizeof(bitmap)) ||
            !::GetViewportOrgEx(dc, &viewport) || !::GetWindowOrgEx(dc, &window))
            return {};
        const int left = window.x - viewport.x, top = window.y - viewport.y;
        const CRect held(left, top, left + bitmap.bmWidth, top + std::abs(bitmap.bmHeight));
        if (!within.IntersectRect(&within, &held)) return {};
    }
    // A paint of parts apart draws the background over its parts only.
    std::vector<CRect> parts;
    if (m_pManager) parts = m_pManager->GetPaintParts();
    if (parts.empty()) parts.push_back(within);
    std::vector<CRect> known;
    for (CRect part : parts) {
        if (!part.IntersectRect(&part, &within)) continue;
        part.OffsetRect(-m_rcControl.left, -m_rcControl.top);
        known.push_back(part);
    }
    return known;
}

void KeyboardCtrl::MakeLook(HDC& dc, int w, int h, const std::vector<CRect>& known)
{
    // A look of another size is drawn whole (and its image made anew).
    const bool sized = m_hMemDC && m_nMemWidth == w && m_nMemHeight == h;
    UpdateMemDC(dc, w, h);
    if (!m_hMemDC) return;
    KeptLook& kept = *m_pKeptLook;
    const CRect look(0, 0, w, h);
    // Read before the key lock: the engine's fonts lock is taken on the way.
    const LabelFace face = ReadLabelFace();
    if (!kept.TakeBehind(dc, m_rcControl, known)) {
        // What lies behind cannot be kept: the look is drawn whole over it,
        // as it stands, every time.
        kept.Forget();
        ::BitBlt(m_hMemDC, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        CAutoLock lock(m_keyLock);
        LookInputs now;
        ReadLookInputs(now, w, h, face);
        DrawLook(now);
        m_keysDrawn += now.keys.size();
        return;
    }
    // The keys and the picture are read and drawn under the key lock (the
    // worker sets them meanwhile).
    CAutoLock lock(m_keyLock);
    LookInputs now;
    ReadLookInputs(now, w, h, face);
    std::vector<CRect> redraw;
    if (!sized || !kept.Changes(now, redraw)) {
        kept.ShowBehind(m_hMemDC, look);
        DrawLook(now);
        m_keysDrawn += now.keys.size();
    } else if (!redraw.empty()) {
        // Only there, with everything that reaches it drawn again in the
        // same order: what lies behind, the picture, the strips, the keys.
        gdi::Region region(::CreateRectRgn(0, 0, 0, 0));
        for (const CRect& r : redraw) {
            gdi::Region part(::CreateRectRgnIndirect(&r));
            ::CombineRgn(region, region, part, RGN_OR);
        }
        ::SelectClipRgn(m_hMemDC, region);
        for (const CRect& r : redraw) kept.ShowBehind(m_hMemDC, r);
        m_pRedraw = &redraw;
        DrawLook(now);
        for (const KeyLookInputs& key : now.keys) m_keysDrawn += Redrawn(key.rect) ? 1 : 0;
        m_pRedraw = nullptr;
        ::SelectClipRgn(m_hMemDC, nullptr);
    }
    kept.Keep(std::move(now));
}

}  // namespace WEXA
