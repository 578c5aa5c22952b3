#pragma once
// The keyboard picture's look kept between paints: what each key and the
// whole picture were drawn from, and what lay behind the control, so that a
// look made stale is drawn again only where one of them changed. Internal to
// the library; used by one control's drawing only (UI thread).
//
// Each pixel of the look depends only on what lies behind it and on the
// drawing's inputs: the picture's (the control's size, mode, pictures,
// strips, fonts and colours) and those of the keys whose drawing reaches it.
// A key's drawing reaches no further than its rectangle grown by kReach on
// each side (its label's stored rendering is 6 pixels wider on each side than
// its cap, a round key's outline half a pixel past it). So a look drawn again over the rectangles where the keys' inputs
// or the pixels behind changed, with everything that reaches them drawn again
// there in the same order, holds the pixels a whole drawing gives.
#include <windows.h>

#include <string>
#include <vector>

#include "CRect.h"
#include "CString.h"
#include "GdiOwners.h"
#include "WexaGdiplus.h"

namespace WEXA {

struct LIGHT_STRIP;
class SharedPicture;

bool operator==(const LIGHT_STRIP& a, const LIGHT_STRIP& b);

// The face the key labels are drawn in, as it resolves now: the family the
// engine gives for the library font of the language (the control's copy of
// it; none: Arial), that family's own name, and the style.
struct LabelFace
{
    const Gdiplus::FontFamily* family = nullptr;
    std::wstring name;
    int style = 0;
    bool operator==(const LabelFace& o) const
    {
        return family == o.family && name == o.name && style == o.style;
    }
    // Names the face in the label sizes and renderings kept between drawings.
    std::wstring Token() const;
};

// What one key's drawing reads, in every mode.
struct KeyLookInputs
{
    int code = 0;
    CRect rect;  // where it is drawn, in the control's look
    int check = 0;
    COLORREF colour = 0;
    CString name, legend;
    bool marked = false;  // pressed or hovered
    bool operator==(const KeyLookInputs& o) const;
    bool operator!=(const KeyLookInputs& o) const { return !(*this == o); }
};

// Everything the look's drawing reads: it draws from these (KeyboardCtrl::
// DrawLook; besides them only the renderings it stores, keyed by them, the
// label format the control is made with, and the key-cap strip's nine parts
// cut from the control's strip, the one named here), so that the kept look
// is keyed on all it was drawn from. Each field is compared (SameWhole names
// every one of them: a field added here and not there does not compile).
struct LookInputs
{
    int width = 0, height = 0;
    int mode = 0;
    SharedPicture* picture = nullptr;  // the picture drawn under the keys
    unsigned pictureSwaps = 0;         // pictures set so far
    float brightness = 0;
    // The lit strips where they are drawn: moved by the picture offset.
    std::vector<LIGHT_STRIP> strips;
    Gdiplus::Image* caps = nullptr;  // the key-cap strip
    unsigned capSwaps = 0;           // key-cap strips set so far
    int capWidth = 0, capHeight = 0;
    Gdiplus::ARGB text = 0, select = 0;
    Gdiplus::TextRenderingHint hint = Gdiplus::TextRenderingHintSystemDefault;
    Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault;
    LabelFace face;
    int frameSelect = 0;
    int wordSize = 0;  // the size the board's words share
    std::vector<KeyLookInputs> keys;
    // Equal but for the keys.
    bool SameWhole(const LookInputs& o) const;
};

class KeptLook
{
public:
    // How far beyond its rectangle a key's drawing may reach.
    static const int kReachX = 7, kReachY = 2;

    KeptLook() = default;
    ~KeptLook() { Forget(); }
    KeptLook(const KeptLook&) = delete;
    KeptLook& operator=(const KeptLook&) = delete;

    // Copies what lies behind the control (its rectangle `at` on dc) into
    // the picture of what lies behind now; false when that picture could not
    // be made. `known`: where (the look's coordinates) dc holds what lies
    // behind now; elsewhere it holds what an earlier paint left (a paint of
    // parts, another window over the rest), and the look drawn there is not
    // to be shown until drawn again over what lies behind.
    bool TakeBehind(HDC dc, const CRect& at, const std::vector<CRect>& known);
    // Whether the look kept was drawn, somewhere in `area` (rectangles in the
    // look's coordinates), over pixels that were not what lay behind.
    bool Unsure(const std::vector<CRect>& area) const;
    // The rectangles (the look's coordinates) that must be drawn again for
    // the look to show `now` over what lies behind now, after the look kept
    // showed what Keep was last given: false when the whole look must (none
    // kept, the picture's inputs changed, other keys, what lies behind could
    // not be read); true with none when the kept look is right as it is.
    bool Changes(const LookInputs& now, std::vector<CRect>& redraw) const;
    // Copies what lies behind now, inside `area` (the look's coordinates),
    // into the look's picture.
    void ShowBehind(HDC look, const CRect& area) const;
    // The look now shows `now` over what lies behind now.
    void Keep(LookInputs now);
    // Nothing is kept: the next look is drawn whole.
    void Forget();
    // A key's rectangle grown by its reach.
    static CRect Reach(const CRect& key);

private:
    // A top-down 32-bit picture selected into a DC of its own.
    struct Picture
    {
        gdi::MemoryDC dc;
        gdi::Bitmap bitmap;
        HGDIOBJ old = nullptr;
        UINT32* bits = nullptr;
        int width = 0, height = 0;
        void Release();
        bool Make(int w, int h);
    };
    // What lay behind the kept look, and what lies behind now (made for each
    // drawing of the look and let go after it): the two take turns.
    const Picture& Behind() const { return m_pictures[m_behind]; }
    Picture& BehindNow() { return m_pictures[1 - m_behind]; }
    const Picture& BehindNow() const { return m_pictures[1 - m_behind]; }
    // Where the pixels behind differ, as the bounding rectangle of each run
    // of rows that differ.
    void BehindChanges(std::vector<CRect>& out) const;

    Picture m_pictures[2];
    int m_behind = 0;
    bool m_valid = false;
    bool m_behindRead = false;
    LookInputs m_inputs;
    // Where the look kept, and the look being drawn, were drawn over what
    // lay behind unknown.
    std::vector<CRect> m_unsure, m_unsureNow;
};

}  // namespace WEXA
