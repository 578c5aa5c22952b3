// KeyboardCtrl: the look kept between paints and drawn again only where what
// it shows changed (KeptLook.h).
#include <utility>
#include <vector>

#include "KeyboardCtrl.h"
#include "Manager.h"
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

void KeyboardCtrl::ReadLookInputs(LookInputs& inputs, int w, int h)
{
    inputs.width = w;
    inputs.height = h;
    inputs.mode = m_nMode;
    inputs.picture = m_nMode == MODE_LIGHT && m_pLightModeImage ? m_pLightModeImage.get()
                                                                : m_pKeyboardImage.get();
    inputs.pictureSwaps = m_pictureSwaps;
    inputs.brightness = m_lightBrightness;
    inputs.strips = m_lightStrips;
    inputs.caps = m_pImage;
    inputs.capWidth = m_nFrameWidth;
    inputs.capHeight = m_nImageHeight;
    inputs.text = m_clrText.GetValue();
    inputs.select = Manager::m_select_color.GetValue();
    inputs.hint = static_cast<int>(m_textRenderingHint);
    inputs.smoothing = static_cast<int>(m_smoothingMode);
    inputs.face = m_strFontFace.GetString();
    inputs.style = static_cast<int>(m_fontStyle);
    inputs.frameSelect = m_bFrameSelect;
    // The size the board's words share is measured again after the keys or
    // their legends changed: a new size changes every label.
    if (m_nMode == MODE_NONE || m_nMode == MODE_CUSTOM || m_nMode == MODE_LIGHT) {
        Gdiplus::Graphics g(m_hMemDC);
        g.SetTextRenderingHint(m_textRenderingHint);
        inputs.wordSize = WordSize(g);
    }
    inputs.keys.resize(m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const KEY_INFO* key = m_keys[i];
        KeyLookInputs& k = inputs.keys[i];
        k.code = key->nKeyCode;
        k.rect = DrawRect(key);
        k.check = key->bCheck;
        k.colour = key->crKey;
        k.name = key->strName;
        k.legend = key->strLegend.IsEmpty() ? key->strDesc : key->strLegend;
        k.marked = static_cast<int>(i) == m_nPressed || static_cast<int>(i) == m_nHover;
    }
}

void KeyboardCtrl::MakeLook(HDC& dc, int w, int h)
{
    // A look of another size is drawn whole (and its image made anew).
    const bool sized = m_hMemDC && m_nMemWidth == w && m_nMemHeight == h;
    UpdateMemDC(dc, w, h);
    if (!m_hMemDC) return;
    KeptLook& kept = *m_pKeptLook;
    const CRect look(0, 0, w, h);
    if (!kept.TakeBehind(dc, m_rcControl)) {
        // What lies behind cannot be kept: the look is drawn whole over it,
        // as it stands, every time.
        kept.Forget();
        ::BitBlt(m_hMemDC, 0, 0, w, h, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
        CAutoLock lock(m_keyLock);
        DrawLook(w, h);
        m_keysDrawn += m_keys.size();
        return;
    }
    // The keys and the picture are read and drawn under the key lock (the
    // worker sets them meanwhile).
    CAutoLock lock(m_keyLock);
    LookInputs now;
    ReadLookInputs(now, w, h);
    std::vector<CRect> redraw;
    if (!sized || !kept.Changes(now, redraw)) {
        kept.ShowBehind(m_hMemDC, look);
        DrawLook(w, h);
        m_keysDrawn += m_keys.size();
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
        DrawLook(w, h);
        for (const KEY_INFO* key : m_keys) m_keysDrawn += Redrawn(DrawRect(key)) ? 1 : 0;
        m_pRedraw = nullptr;
        ::SelectClipRgn(m_hMemDC, nullptr);
    }
    kept.Keep(std::move(now));
}

}  // namespace WEXA
