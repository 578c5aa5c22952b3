// CKeyboardTips: the key tip window, its placement above the anchor and its two
// text lines.
#include "CKeyboardTips.h"
#include "GlyphFaces.h"

#include "MRender.h"
#include "Manager.h"
#include "controls/TipCanvas.h"
#include "GdiOwners.h"

namespace WEXA {

namespace {

// Shows up to two lines of text in a small window above an anchor point. SetAirBladderMsg stores
// the texts and picks caption and main line, AutoFit moves the window, and OnPaint draws both
// lines over the background image and presents the result. Texts set before the window exists are
// kept, but nothing is moved or painted then.
const Gdiplus::ARGB kCaptionColor = 0xFF333333;
const Gdiplus::ARGB kMainColor = 0xFF141414;

}  // namespace

CKeyboardTips::CKeyboardTips() : MTipWindow(true) {}

CKeyboardTips::~CKeyboardTips() = default;

const CString& CKeyboardTips::GetText(int index) const
{
    // The reference handed out for a bad index must outlive the call, hence the static.
    static const CString empty;
    // The index counts from 1: 1 to 4 read m_strText[0] to m_strText[3], while 0 or 5 give the
    // empty string.
    return index >= 1 && index <= 4 ? m_strText[index - 1] : empty;
}

HFONT CKeyboardTips::GetGDIFont11()
{
    // Made at the first call and kept in the member, which the returned handle depends on.
    if (!m_hFontSmall) m_hFontSmall.reset(tipwindow::CreateLibraryGdiFont(-14));
    return m_hFontSmall;
}

HFONT CKeyboardTips::GetGDIFont2()
{
    if (!m_hFontLarge) m_hFontLarge.reset(tipwindow::CreateLibraryGdiFont(-18));
    return m_hFontLarge;
}

int CKeyboardTips::SetAirBladderMsg(const wchar_t* text1, const wchar_t* text2,
                                    const wchar_t* text3, const wchar_t* text4, POINT anchor)
{
    if (!text1) return 0;
    // The same text 1 at the same anchor counts as shown already, which saves the move and the
    // repaint.
    if (m_strText[0] == text1 && m_ptAnchor.x == anchor.x && m_ptAnchor.y == anchor.y) return 1;
    m_strText[0] = text1;
    m_strText[1] = text2 ? text2 : L"";
    m_strText[2] = text3 ? text3 : L"";
    m_strText[3] = text4 ? text4 : L"";
    m_ptAnchor = anchor;
    m_nType = 5;
    m_nMode = 4;
    // Text 1 over text 2; a text 1 alone (or repeated as text 2) is the main line.
    if (!m_strText[1].IsEmpty() && m_strText[1] != m_strText[0]) {
        m_strCaption = m_strText[0];
        m_strMain = m_strText[1];
    } else {
        m_strCaption.Empty();
        m_strMain = m_strText[0];
    }
    AutoFit();
    return 1;
}

// Centres the box on the anchor's x and puts its bottom edge at the anchor's y, then paints at
// once instead of waiting for a paint message.
void CKeyboardTips::AutoFit()
{
    if (m_strCaption.IsEmpty() && m_strMain.IsEmpty()) return;
    if (!IsValid()) return;
    ::MoveWindow(m_hWnd, m_ptAnchor.x - BOX_WIDTH / 2, m_ptAnchor.y - BOX_HEIGHT, BOX_WIDTH,
                 BOX_HEIGHT, TRUE);
    OnPaint();
}

int CKeyboardTips::OnPaint()
{
    if (!IsValid()) return 0;
    tipwindow::PaintCanvas canvas(m_hWnd);
    if (!canvas.ok()) return 0;
    const int w = canvas.width(), h = canvas.height();
    HDC mem = canvas.dc();
    {
        // The block ends the Graphics before Present, so that its drawing has reached the memory
        // DC by then.
        Gdiplus::Graphics g(mem);
        if (m_pBkImage && m_pBkImage->GetLastStatus() == Gdiplus::Ok)
            MRender::DrawImageFrame(g, m_pBkImage.get(), CRect(0, 0, w - 1, h - 1), 0, 0,
                                    m_nBkWidth, m_nBkHeight, 6);
        if (m_pFontFamily && (!m_strCaption.IsEmpty() || !m_strMain.IsEmpty())) {
            // The format is built at the first paint that has text and reused afterwards.
            if (!m_pStringFormat) {
                m_pStringFormat = std::make_unique<Gdiplus::StringFormat>();
                m_pStringFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
                m_pStringFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
                m_pStringFormat->SetFormatFlags(0x1800);
            }
            Gdiplus::Font small(m_pFontFamily.get(), 14.0f, Gdiplus::FontStyleRegular,
                                Gdiplus::UnitPixel);
            Gdiplus::Font large(m_pFontFamily.get(), 18.0f, Gdiplus::FontStyleRegular,
                                Gdiplus::UnitPixel);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            Gdiplus::SolidBrush captionBrush{Gdiplus::Color(kCaptionColor)};
            Gdiplus::SolidBrush mainBrush{Gdiplus::Color(kMainColor)};
            const Gdiplus::REAL width = static_cast<Gdiplus::REAL>(w - 20);
            GlyphFaces::DrawString(g, m_strCaption, m_strCaption.GetLength(), &small,
                                   Gdiplus::RectF(10.0f, 8.0f, width, 20.0f), m_pStringFormat.get(),
                                   &captionBrush);
            GlyphFaces::DrawString(g, m_strMain, m_strMain.GetLength(), &large,
                                   Gdiplus::RectF(10.0f, 35.0f, width, 20.0f),
                                   m_pStringFormat.get(), &mainBrush);
        }
    }
    canvas.Present();
    return 1;
}

}  // namespace WEXA
