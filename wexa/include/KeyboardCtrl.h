#pragma once
// KeyboardCtrl: the interactive picture of the keyboard.
//
// A windowless panel that draws one picture of the keyboard stretched over
// its rectangle and, over it, one key per KEY_INFO record at the record's
// rectangle moved by the picture offset. Draw modes:
//   100 none        key caps (frame 0 of the control's sprite) with the description
//   101 custom      key caps, frame 1 for the pressed, hovered or checked key, with the name
//   102             the picture alone (as every other unknown value)
//   103 light       keys filled with their key colour at the light brightness,
//                   description in white; the light-page picture (when one is
//                   set) and the lit light strips
//   104 user light  keys outlined in their key colour
// A key with code 255 is round (an ellipse in 100 and 101, nothing in 103).
//
// Events to the owner (OnBaseMessage, after the lock is released):
//   1  left button down inside:  (pressed index or -1, key code or 0)
//   2  left button up:           (pressed index, or -1 outside / no key; 0)
//   5  right button up inside:   (pressed index or -1, key code or 0)
// The owner reads the chosen key with GetCurrentKeyValue (m_nCurKeyValue).
//
// Threads: the UI thread creates, paints and feeds the mouse; the program's
// worker refills the keys, writes their texts and colours, swaps the picture
// and changes the draw mode at the same time. The key lock (EnterCriSec /
// LeaveCriSec, re-entrant) guards the key list, the records' texts and the
// picture; the drawing holds it for the picture and the keys, so a picture
// or a record is never freed while it is drawn. SetKeyColor and
// SetKeyBkgColor write one colour without the lock (once per key per worker
// tick); they must not race with a refill. Repaint requests, notifications
// and the tip window are called after the lock is released. The key lock is
// a leaf of the engine's lock order (an item lock, PaintManager.h): nothing
// else is taken while it is held.
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CLock.h"
#include "CRect.h"
#include "CString.h"
#include "KeyboardRecords.h"
#include "MPanel.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

class CKeyboardTips;
class BlendCache;
class KeptLook;
class SharedPicture;
struct KeyLookInputs;
struct LabelFace;
struct LookInputs;

// A lit light strip of the keyboard picture in the light mode: its rectangle
// (picture coordinates, as a key's) and its colours spread evenly along it,
// from the left or the top (one colour: the whole strip in it).
struct LIGHT_STRIP
{
    RECT rcStrip = {0, 0, 0, 0};
    bool bVertical = false;
    std::vector<COLORREF> colours;
};

class WEXA_API KeyboardCtrl : public MPanel
{
public:
    enum DrawMode {
        MODE_NONE = 100,
        MODE_CUSTOM = 101,
        MODE_PICTURE = 102,
        MODE_LIGHT = 103,
        MODE_USER_LIGHT = 104,
    };
    enum { ROUND_KEY_CODE = 255 };

    KeyboardCtrl(MObject* owner, UINT id, CRect rect, int visible);
    ~KeyboardCtrl() override;

    // ---- MControl / MPanel ----
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& dc, CRect clip) override;
    LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    void SetControlRect(CRect rect) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlRButtonDown(UINT flags, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    // The key-cap strip; each one set is told apart from the strip before
    // (another picture may be loaded where the last one was freed).
    int SetImage(UINT resourceId, CString resourceType, int frames) override;
    int SetImage(const wchar_t* skinFileName, int frames) override;

    // ---- picture ----
    // Skin folder + name; no picture when it does not load. The old picture is
    // freed under the key lock.
    void SetKeyboardImage(const wchar_t* skinFileName);
    // Picture size; on a placed control the picture offset becomes (20, 25).
    void SetWidthAndHeight(int width, int height);
    // Stored as opaque ARGB; nothing draws it.
    void SetKeyboardColor(COLORREF color);
    void SetKeyboardCtrlMode(int mode);
    // The picture the light mode draws instead (skin folder + name; none, or
    // one that does not load: the light mode draws the picture above), and
    // the strips it lights over it; strips not listed show as that picture
    // has them. Both are freed under the key lock; ClearItem drops the strips.
    void SetLightModeImage(const wchar_t* skinFileName);
    void SetLightStrips(std::vector<LIGHT_STRIP> strips);
    std::vector<LIGHT_STRIP> GetLightStrips();
    // The brightness (0 .. 1, DimColor) at which the light mode draws the
    // keys' colours, as the keyboard lights them; the key colours themselves
    // stay as set. 1 when made. Repaints when it changes.
    void SetLightBrightness(float brightness);
    float GetLightBrightness() const { return m_lightBrightness; }
    int GetKeyboardCtrlMode() const { return m_nMode; }
    CPoint GetPictureOffset() const { return CPoint(m_nOffsetX, m_nOffsetY); }
    // The rectangle moved by the picture offset.
    CRect GetRealRect(CRect rect);

    // ---- keys ----
    // Appends a key (both colours = colour); the icon from skin folder + icon
    // file when it loads. The new index.
    int AddKeyItem(const wchar_t* name, const wchar_t* desc, int keyCode, CRect rect,
                   const wchar_t* iconFile, COLORREF color);
    void ClearItem();
    // A copy of the record pointers (taken without the lock; the records stay
    // the control's until ClearItem).
    std::vector<KEY_INFO*> GetKeyItems();
    int GetKeyCount();
    void EnterCriSec() { m_keyLock.Lock(); }
    void LeaveCriSec() { m_keyLock.Unlock(); }

    // On the first key with the code (nothing when none has it):
    void SetKeyItemInfo(int keyCode, const wchar_t* name, int value, const wchar_t* tip);
    void SetKeyDesc(int keyCode, const wchar_t* text);
    // The legend of the key with that code (empty when there is none).
    CString GetKeyLegend(int keyCode);
    void SetKeyColor(int keyCode, COLORREF color);     // no lock
    void SetKeyBkgColor(int keyCode, COLORREF color);  // no lock
    void SetKeyCheck(int keyCode, int check);
    // Tooltip texts 1 and 5 of the first key with the code.
    void SetTipKey(int keyCode, const wchar_t* text, const wchar_t* text5);

    // On every key:
    void ResetAllItemsColor(COLORREF color);
    // Mode 0: background and key colour of every key; other modes nothing.
    void SetLightModeColor(int mode, COLORREF color);
    void ResetAllItemCheck(int check);
    void ResetAllItemCheck();
    // The key with the code shown pressed, as a press on it leaves it (and
    // made the current key); none for a code no key has. Repaints on a change.
    void SetPressedKey(int keyCode);
    void ResetTipKey();
    int GetCheckItemCount();

    void SetAllSelectColor(COLORREF color);
    void EnableFrameSelect(int enable) { m_bFrameSelect = enable; }
    void EnableKBTips(bool enable) { m_bShowTips = enable; }
    int GetCurrentKeyValue() const { return m_nCurKeyValue; }
    int GetHoverIndex() const { return m_nHover; }
    int GetPressedIndex() const { return m_nPressed; }
    // Keys drawn into the look so far, each time the look was drawn again
    // (whole or in part): test seam.
    size_t GetKeysDrawn() const { return m_keysDrawn; }

    // Key code under a window client point; 0 when no key contains it.
    int GetKeyCodeByPoint(CPoint point);

    // Stored, not drawn.
    void SetKeyState1Image(const wchar_t* skinFileName);
    void SetKeyState2Image(const wchar_t* skinFileName);
    void SetKeyState3Image(const wchar_t* skinFileName);
    void SetShowActuation(int show);

    // Shows the tip for a key anchored at the middle of rect's top edge
    // (window client coordinates), or hides it. The key's texts are copied
    // under the lock, and only while the record is still in the list.
    void SetTips(KEY_INFO* key, CRect rect, bool show);
    CKeyboardTips* GetTipsWindow() const { return m_pTips.get(); }
    // Hover tracking for a drag over the window (client point), without tips.
    void DragMove(CPoint point);

    // ---- data ----
    std::vector<KEY_INFO*> m_keys;
    CCriticalLock m_keyLock;
    int m_nCurKeyValue;  // key code of the last press (see GetCurrentKeyValue)
    bool m_bShowTips;
    int m_nHover;
    int m_nPressed;
    // The pictures are shared with other holders of the same file (the effect
    // panel shows the same keyboard picture): see SharedPicture.h.
    std::shared_ptr<SharedPicture> m_pKeyboardImage;   // guarded by the key lock
    std::shared_ptr<SharedPicture> m_pLightModeImage;  // guarded by the key lock
    std::vector<LIGHT_STRIP> m_lightStrips;            // guarded by the key lock
    std::atomic<float> m_lightBrightness;
    int m_nMode;
    int m_nOffsetX;
    int m_nOffsetY;
    int m_nPictureWidth;
    int m_nPictureHeight;
    std::unique_ptr<Gdiplus::Image> m_pStateImage[3];
    int m_nStateWidth[3];
    int m_nStateHeight[3];
    int m_bShowActuation;
    int m_bFrameSelect;  // clicks toggle the checked flag
    CPoint m_ptBandStart;
    CPoint m_ptBandEnd;
    int m_bBandActive;
    COLORREF m_crSelect;
    Gdiplus::ARGB m_keyboardColor;
    std::unique_ptr<Gdiplus::StringFormat> m_pTextFormat;
    std::unique_ptr<CKeyboardTips> m_pTips;

protected:
    // The modes' drawings, of the inputs being drawn (DrawLook).
    void DrawNoneMode(Gdiplus::Graphics& g, int& width, int& height);
    void DrawCustomMode(Gdiplus::Graphics& g, int& width, int& height);
    void DrawLightMode(Gdiplus::Graphics& g, int width, int height);
    void DrawUserLightMode(Gdiplus::Graphics& g, int width, int height);
    // Checks every key whose hit rectangle meets the band (not used yet).
    void CalFrameSelect();
    void DrawRoundRectange(Gdiplus::Graphics& g, int x, int y, int w, int h, int radius,
                           Gdiplus::ARGB fill, int penWidth, Gdiplus::ARGB penColor);

public:
    // How a label is drawn on a key: its size in pixels and its text, with
    // line breaks between its words where it takes more than one line; fits
    // is false when the key shows it cut short (a word or the last line ends
    // in an ellipsis), or a sign is wider than the key even at 8 pixels.
    struct LabelFit
    {
        int size = 0;
        std::wstring text;
        bool fits = true;
    };
    // The fit of a label on a key of the given size, as the drawing makes it
    // (the control's face and style).
    LabelFit FitLabel(const CString& label, int keyWidth, int keyHeight);

private:
    // Label sizes chosen by the drawing, and the picture and key caps it
    // rendered once and blends since (all under the key lock).
    std::map<std::wstring, LabelFit> m_labelFit;
    // The size the board's word legends share (0: to be measured again, after
    // the keys or their legends changed) and the face it is of (as it
    // resolved: LabelFace::Token).
    int m_wordSize;
    std::wstring m_wordSizeFace;
    std::unique_ptr<BlendCache> m_pBlend;
    const SharedPicture* m_pBlendPicture;  // the picture the stored renderings are of
    const Gdiplus::Image* m_pCapSource;    // the key-cap strip they are of
    unsigned m_capSourceSwaps = 0;         // and its number (m_capSwaps)
    unsigned m_capSwaps = 0;               // key-cap strips set so far
    // The look kept between paints and what it was drawn from (UI thread):
    // a look made stale is drawn again only where that changed
    // (KeyboardCtrlLook.cpp). Pictures set so far (under the key lock), so
    // that a picture loaded where the last one was freed is told apart.
    std::unique_ptr<KeptLook> m_pKeptLook;
    unsigned m_pictureSwaps = 0;
    size_t m_keysDrawn = 0;
    // While a look is drawn again in part: the rectangles (the look's
    // coordinates) drawn again; a key whose drawing reaches none of them is
    // not drawn. Null while the whole look is drawn.
    const std::vector<CRect>* m_pRedraw = nullptr;

    // Makes the look again where it is stale, and keeps what it was drawn
    // from; UI thread. known: where dc holds what lies behind (BehindKnown).
    void MakeLook(HDC& dc, int w, int h, const std::vector<CRect>& known);
    // Where (the look's coordinates) dc holds what lies behind the control in
    // this paint: its clip, its parts when it draws parts apart, and the
    // picture dc draws into; elsewhere it holds what an earlier paint left.
    std::vector<CRect> BehindKnown(HDC dc, const CRect& clip) const;
    // The look's drawing over what m_hMemDC holds, from the inputs alone
    // (the key lock held).
    void DrawLook(const LookInputs& in);
    // What the look's drawing reads now (the key lock held); the face read
    // before it (ReadLabelFace).
    void ReadLookInputs(LookInputs& inputs, int w, int h, const LabelFace& face);
    void ReadKeyInputs(std::vector<KeyLookInputs>& keys) const;  // the key lock held
    // The face the labels are drawn in, as the engine resolves the control's
    // font now (not under the key lock: the engine's fonts lock is taken).
    LabelFace ReadLabelFace();
    // The inputs DrawLook draws, while it draws them.
    const LookInputs* m_pDrawing = nullptr;
    // Whether the key drawn at `key` (the look's coordinates) is drawn in
    // this drawing of the look.
    bool Redrawn(const CRect& key) const;

    void Repaint();
    CRect DrawRect(const KEY_INFO* key) const;
    CRect HitRect(const KEY_INFO* key) const;
    // First key whose hit rectangle contains the point; -1. Caller holds the lock.
    int FindKeyAt(CPoint point) const;
    // The key under a press becomes the hovered key (lock held).
    void HoverKeyAt(CPoint point);
    KEY_INFO* FindKey(int keyCode) const;  // caller holds the lock (or accepts the race)
    bool ValidIndex(int index) const
    {
        return index >= 0 && index < static_cast<int>(m_keys.size());
    }
    void DrawKeyCaps(Gdiplus::Graphics& g, const LookInputs& in, bool custom);
    void DrawLightStrips(Gdiplus::Graphics& g, const std::vector<LIGHT_STRIP>& strips);
    // The board's word size: the largest (10 down to 8 pixels) at which each
    // key's own one-word legend fits its cap in the face. Caller holds the
    // key lock.
    int WordSize(Gdiplus::Graphics& g, const LabelFace& face,
                 const std::vector<KeyLookInputs>& keys);
    void LoadStateImage(int slot, const wchar_t* skinFileName, int frames);
    void DestroyTips();
};

}  // namespace WEXA
