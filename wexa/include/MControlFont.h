#pragma once
// MControlFont: the control base for everything that shows text or an image
// strip. It adds to MControl a title, a font (face, pixel size, GDI+ style bits
// 1 bold, 2 italic, 4 underline, 8 strikeout), the text colour with its brush,
// alignment, rendering quality and the image strip whose state frames lie side
// by side (frame k starts at x = k * frame width).
//
// Defaults come from Manager at construction time (font face and size, text
// colour): later changes of the library defaults do not reach existing controls.
// The image belongs to the engine's image cache, never to the control.
//
// Threads: the title and the font (face, size, style) with the GDI font made
// from them may be set from any thread while the UI thread draws the control
// (the program's worker names the chosen model in its caption). They are kept
// under the control's text lock, a leaf: the setters write under it and the
// getters return a copy taken under it; nothing else is called while it is
// held. A control that another thread may change reads them through the
// getters (GetTitleAndFont gives one consistent copy of both for a drawing),
// never through the fields. Everything else is UI thread only, like the rest of
// the control base.
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "CLock.h"
#include "CRect.h"
#include "CString.h"
#include "GdiOwners.h"
#include "MControl.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

class WEXA_API MControlFont : public MControl
{
public:
    // The font of a control's text: face, pixel size and GDI+ style bits.
    struct FontLook
    {
        CString face;
        int size = 0;
        Gdiplus::FontStyle style = Gdiplus::FontStyleRegular;
    };

    // A null title gives "".
    MControlFont(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled, int mouseResponse);
    ~MControlFont() override;

    // ---- virtual operations added after MControl's, in slot order ----
    // Stores the face; no repaint.
    virtual void SetTextFont(CString face);
    // Replaces the text brush by one of the new colour; no repaint.
    virtual void SetTextColor(Gdiplus::Color color);
    // Image strip from a resource of the main program (frames below 1 count as 1).
    // 0 without an engine or when the image does not load (the old strip stays).
    virtual int SetImage(UINT resourceId, CString resourceType, int frames);
    // Image strip from a skin file (skin folder + name); same results.
    virtual int SetImage(const wchar_t* skinFileName, int frames);
    // Stores the title (null: ""), under the text lock.
    virtual void SetControlTitle(const wchar_t* title);
    // A copy of the title, taken under the text lock.
    virtual CString GetControlTitle();

    // ---- title ----
    // Drops the cached GDI font, stores the title and repaints when visible.
    void SetTitle(const wchar_t* title);
    CString GetTitle();

    // ---- alignment (repaint only when something changed) ----
    // horizontal: 0 left, 1 centre, 2 right; vertical: 0 top, 4 centre, 8 bottom.
    void SetAlignment(UINT horizontal);
    void SetVAlignment(UINT vertical);
    void SetAlignment(UINT horizontal, UINT vertical);
    void GetAlignment(UINT& horizontal, UINT& vertical) const;

    // ---- font ----
    // Stores face (null: ""), size and style at once; no repaint; the GDI
    // font stays.
    void SetFont(const wchar_t* face, int size, Gdiplus::FontStyle style);
    // Each of these reads or writes under the text lock.
    CString GetTextFont() const;
    void SetFontWidth(int size);
    int GetFontWidth() const;
    void SetFontStyle(Gdiplus::FontStyle style);
    Gdiplus::FontStyle GetFontStyle() const;
    // Face, size and style as one consistent copy.
    FontLook GetFontLook() const;
    // The title and the font as one consistent copy (what one drawing shows).
    void GetTitleAndFont(CString& title, FontLook& font) const;
    void SetTextRenderingHint(Gdiplus::TextRenderingHint hint) { m_textRenderingHint = hint; }

    // The family to draw text with, from the engine's private fonts; null
    // without an engine or when the engine has no such family. Any thread may
    // ask (the worker measures text while the UI thread draws it): the control
    // keeps one copy of each engine family it handed out, under its font-family
    // lock, until it is destroyed, so that a family one thread holds is never
    // let go by another thread's request.
    Gdiplus::FontFamily* GetFontFamily(const wchar_t* face);

    // A GDI font of the library face at the control's size and style, created
    // once and cached (until the title changes or ClearGDIFont). The handle is
    // the UI thread's to draw with: a title set on another thread drops it.
    HFONT GetGDIFont();
    void ClearGDIFont();
    // A GDI font of the description, in a face GDI really draws: a face GDI
    // lacks (the library face is named by its private font's key) gives way to
    // the library font's own family where the system has it, else to a sans
    // face of the system. With libraryFaceOnly, only the library face does;
    // any other face stays as asked. The caller owns the font.
    static HFONT CreateGDIFont(LOGFONTW lf, PaintManager* engine, bool libraryFaceOnly);

    // ---- image strip ----
    // Stores the frame count (below 1 counts as 1); no repaint.
    void SetImageCount(int frames);
    CSize GetImageSize() const { return CSize(m_nFrameWidth, m_nImageHeight); }
    const wchar_t* GetImagePath() const { return m_strImagePath; }

    // ---- data ----
    // The title and the font fields are written under the text lock (see the
    // top of this file); code that another thread may race reads the getters.
    CString m_strTitle;
    CString m_strFontFace;
    CString m_strImagePath;
    int m_nFontWidth;  // text size in pixels
    Gdiplus::Color m_clrText;
    std::unique_ptr<Gdiplus::SolidBrush> m_pTextBrush;  // null when GDI+ could not make one
    Gdiplus::FontStyle m_fontStyle;
    Gdiplus::FontFamily* m_pFontFamily;  // last result of GetFontFamily (one of the kept copies)
    UINT m_uAlignment;                   // DT_LEFT / DT_CENTER / DT_RIGHT
    UINT m_uVAlignment;                  // DT_TOP / DT_VCENTER / DT_BOTTOM
    Gdiplus::TextRenderingHint m_textRenderingHint;
    Gdiplus::SmoothingMode m_smoothingMode;
    gdi::Font m_hGDIFont;
    // The image drawn: one of the engine's image cache (not owned), or the
    // control's own (m_ownImage) when it loaded one itself.
    Gdiplus::Image* m_pImage;
    std::unique_ptr<Gdiplus::Image> m_ownImage;  // the picture controls' own image
    int m_nFrameWidth;
    int m_nImageHeight;
    int m_nFrameCount;

private:
    void RepaintIfVisible();

    // The text lock: guards m_strTitle, m_strFontFace, m_nFontWidth,
    // m_fontStyle and the m_hGDIFont pointer. A leaf (see PaintManager.h).
    mutable CCriticalLock m_textLock;

    // The copies GetFontFamily handed out, each beside the engine family it
    // copies; they live as long as the control. The font-family lock guards
    // them and m_pFontFamily: a leaf (see PaintManager.h).
    CCriticalLock m_fontFamilyLock;
    std::vector<std::pair<const Gdiplus::FontFamily*, std::unique_ptr<Gdiplus::FontFamily>>>
        m_fontFamilies;
};

}  // namespace WEXA
