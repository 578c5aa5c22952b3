// MControlFont: the title, the font, the text colour and the image strip of a
// control.
#include "MControlFont.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Manager.h"
#include "PaintManager.h"
#include "GdiOwners.h"

namespace WEXA {

namespace {

std::unique_ptr<Gdiplus::SolidBrush> NewBrush(const Gdiplus::Color& color)
{
    auto brush = std::make_unique<Gdiplus::SolidBrush>(color);
    if (brush->GetLastStatus() != Gdiplus::Ok) brush.reset();
    return brush;
}

// Whether GDI draws the font in the face it names, rather than a stand-in.
bool GdiHasFace(HFONT font, const wchar_t* face)
{
    gdi::MemoryDC dc(nullptr);
    if (!dc) return false;
    wchar_t chosen[LF_FACESIZE] = {};
    {
        gdi::Selection select(dc, font);
        ::GetTextFaceW(dc, LF_FACESIZE, chosen);
    }
    return lstrcmpiW(chosen, face) == 0;
}

}  // namespace

MControlFont::MControlFont(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                           int enabled, int mouseResponse)
    : MControl(owner, id, rect, visible, enabled, mouseResponse),
      m_strTitle(title ? title : L""),
      m_strFontFace(Manager::GetFontName()),
      m_nFontWidth(Manager::GetFontWidth()),
      m_clrText(Manager::GetTextColor()),
      m_fontStyle(Gdiplus::FontStyleRegular),
      m_pFontFamily(nullptr),
      m_uAlignment(DT_LEFT),
      m_uVAlignment(DT_VCENTER),
      m_textRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit),
      m_smoothingMode(Gdiplus::SmoothingModeHighQuality),
      m_pImage(nullptr),
      m_nFrameWidth(0),
      m_nImageHeight(0),
      m_nFrameCount(4)
{
    m_pTextBrush = NewBrush(m_clrText);
}

MControlFont::~MControlFont()
{
    ClearGDIFont();
    m_pFontFamily = nullptr;
}

void MControlFont::RepaintIfVisible()
{
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

// ---- virtual operations ----

void MControlFont::SetTextFont(CString face)
{
    CAutoLock lock(m_textLock);
    std::swap(m_strFontFace, face);
}

void MControlFont::SetTextColor(Gdiplus::Color color)
{
    m_pTextBrush.reset();
    m_clrText = color;
    m_pTextBrush = NewBrush(color);
}

int MControlFont::SetImage(UINT resourceId, CString resourceType, int frames)
{
    if (!m_pManager) return 0;
    frames = std::max(frames, 1);
    ImgResInfo* info = m_pManager->AddImgResInfo(resourceId, resourceType, frames, 1);
    if (!info) return 0;
    m_nFrameCount = frames;
    m_pImage = info->pImage.get();
    m_nFrameWidth = info->nWidth;
    m_nImageHeight = info->nHeight;
    RepaintIfVisible();
    return 1;
}

int MControlFont::SetImage(const wchar_t* skinFileName, int frames)
{
    if (!m_pManager || !skinFileName) return 0;
    frames = std::max(frames, 1);
    ImgResInfo* info = m_pManager->AddImgResInfo(skinFileName, frames);
    if (!info) return 0;
    m_nFrameCount = frames;
    m_pImage = info->pImage.get();
    m_nFrameWidth = info->nWidth;
    m_nImageHeight = info->nHeight;
    RepaintIfVisible();
    return 1;
}

void MControlFont::SetControlTitle(const wchar_t* title)
{
    // The new text is made before the lock and the old one freed after it:
    // only the swap happens under it.
    CString text(title ? title : L"");
    CAutoLock lock(m_textLock);
    std::swap(m_strTitle, text);
}

CString MControlFont::GetControlTitle()
{
    CAutoLock lock(m_textLock);
    return m_strTitle;
}

// ---- title, alignment, font ----

void MControlFont::SetTitle(const wchar_t* title)
{
    ClearGDIFont();
    SetControlTitle(title ? title : L"");
    RepaintIfVisible();
}

CString MControlFont::GetTitle()
{
    return GetControlTitle();
}

void MControlFont::SetAlignment(UINT horizontal)
{
    if (horizontal == m_uAlignment) return;
    m_uAlignment = horizontal;
    RepaintIfVisible();
}

void MControlFont::SetVAlignment(UINT vertical)
{
    if (vertical == m_uVAlignment) return;
    m_uVAlignment = vertical;
    RepaintIfVisible();
}

void MControlFont::SetAlignment(UINT horizontal, UINT vertical)
{
    if (horizontal == m_uAlignment && vertical == m_uVAlignment) return;
    m_uAlignment = horizontal;
    m_uVAlignment = vertical;
    RepaintIfVisible();
}

void MControlFont::GetAlignment(UINT& horizontal, UINT& vertical) const
{
    horizontal = m_uAlignment;
    vertical = m_uVAlignment;
}

void MControlFont::SetFont(const wchar_t* face, int size, Gdiplus::FontStyle style)
{
    CString name(face ? face : L"");
    CAutoLock lock(m_textLock);
    std::swap(m_strFontFace, name);
    m_nFontWidth = size;
    m_fontStyle = style;
}

CString MControlFont::GetTextFont() const
{
    CAutoLock lock(m_textLock);
    return m_strFontFace;
}

void MControlFont::SetFontWidth(int size)
{
    CAutoLock lock(m_textLock);
    m_nFontWidth = size;
}

int MControlFont::GetFontWidth() const
{
    CAutoLock lock(m_textLock);
    return m_nFontWidth;
}

void MControlFont::SetFontStyle(Gdiplus::FontStyle style)
{
    CAutoLock lock(m_textLock);
    m_fontStyle = style;
}

Gdiplus::FontStyle MControlFont::GetFontStyle() const
{
    CAutoLock lock(m_textLock);
    return m_fontStyle;
}

MControlFont::FontLook MControlFont::GetFontLook() const
{
    CAutoLock lock(m_textLock);
    return FontLook{m_strFontFace, m_nFontWidth, m_fontStyle};
}

void MControlFont::GetTitleAndFont(CString& title, FontLook& font) const
{
    CAutoLock lock(m_textLock);
    title = m_strTitle;
    font = FontLook{m_strFontFace, m_nFontWidth, m_fontStyle};
}

Gdiplus::FontFamily* MControlFont::GetFontFamily(const wchar_t* face)
{
    if (!m_pManager) return nullptr;
    // The engine keeps every family it handed out while it has its fonts.
    Gdiplus::FontFamily* cached = m_pManager->FindTempFont(face ? face : L"");
    CAutoLock lock(m_fontFamilyLock);
    m_pFontFamily = nullptr;
    if (!cached) return nullptr;
    for (const auto& kept : m_fontFamilies)
        if (kept.first == cached) return m_pFontFamily = kept.second.get();
    std::unique_ptr<Gdiplus::FontFamily> copy(cached->Clone());
    if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
    m_fontFamilies.emplace_back(cached, std::move(copy));
    return m_pFontFamily = m_fontFamilies.back().second.get();
}

HFONT MControlFont::GetGDIFont()
{
    int size = 0;
    int style = 0;
    {
        CAutoLock lock(m_textLock);
        if (m_hGDIFont) return m_hGDIFont;
        size = m_nFontWidth;
        style = static_cast<int>(m_fontStyle);
    }
    // Made outside the lock (the engine's fonts lock is taken on the way).
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // LOGFONTW holds 32 characters: at most 31 of the face and the terminator.
    lstrcpynW(lf.lfFaceName, Manager::GetFontName(), LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -size;
    if (style & Gdiplus::FontStyleBold) lf.lfWeight = std::min<LONG>(lf.lfWeight + FW_BOLD, 1000);
    if (style & Gdiplus::FontStyleUnderline) lf.lfUnderline = TRUE;
    if (style & Gdiplus::FontStyleItalic) lf.lfItalic = TRUE;
    gdi::Font made(CreateGDIFont(lf, m_pManager, false));
    CAutoLock lock(m_textLock);
    // Another thread made one meanwhile: that one is kept, this one freed on
    // the way out.
    if (!m_hGDIFont) m_hGDIFont = std::move(made);
    return m_hGDIFont;
}

HFONT MControlFont::CreateGDIFont(LOGFONTW lf, PaintManager* engine, bool libraryFaceOnly)
{
    gdi::Font font(CreateFontIndirectW(&lf));
    if (!font || GdiHasFace(font, lf.lfFaceName)) return font.release();
    // The library's faces are named by their private fonts' keys
    // ("Roboto-Medium"), which are no family names GDI knows: GDI would draw a
    // stand-in of its choice (a serif "1", a wide sans in an edit box). Then
    // the private font's own family is taken where the system has it, else a
    // sans face of the system.
    if (libraryFaceOnly && lstrcmpiW(lf.lfFaceName, Manager::GetFontName()) != 0)
        return font.release();
    Gdiplus::FontFamily* family = engine ? engine->FindTempFont(lf.lfFaceName) : nullptr;
    std::vector<std::wstring> faces;
    if (family) {
        wchar_t name[LF_FACESIZE] = {};
        if (family->GetFamilyName(name, LANG_NEUTRAL) == Gdiplus::Ok && name[0])
            faces.push_back(name);
    }
    for (const wchar_t* system : {L"Segoe UI", L"Tahoma", L"Arial"}) faces.push_back(system);
    for (const std::wstring& other : faces) {
        lstrcpynW(lf.lfFaceName, other.c_str(), LF_FACESIZE);
        gdi::Font candidate(CreateFontIndirectW(&lf));
        if (!candidate) continue;
        // The first font is freed on the way out.
        if (GdiHasFace(candidate, lf.lfFaceName)) return candidate.release();
    }
    return font.release();
}

void MControlFont::ClearGDIFont()
{
    gdi::Font dropped;
    {
        CAutoLock lock(m_textLock);
        dropped = std::move(m_hGDIFont);
    }
}

void MControlFont::SetImageCount(int frames)
{
    m_nFrameCount = std::max(frames, 1);
}

}  // namespace WEXA
