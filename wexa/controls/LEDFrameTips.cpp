// LEDFrameTips: the LCD frame gallery's two-line tip, its size and placement.
#include "LEDFrameTips.h"

#include "MRender.h"
#include "controls/TipCanvas.h"
#include "GdiOwners.h"

namespace WEXA {

namespace {

// Shows a two-line tip as a dark box with a lighter edge, standing on its anchor point.
// SetAirBladderMsg keeps the texts and the anchor, then AutoFit sizes and moves the window and
// paints it at once. OnPaint draws on a canvas and presents it as its last step.
const COLORREF kEdgeColor = 0x646464;
const COLORREF kFillColor = 0x141414;
// DT_VCENTER works only together with DT_SINGLELINE; the ellipsis flag shortens a text too long
// for its line.
const UINT kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS;

}  // namespace

LEDFrameTips::LEDFrameTips() : MTipWindow(true) {}

LEDFrameTips::~LEDFrameTips() = default;

HFONT LEDFrameTips::GetGDIFont1()
{
    // Made at the first paint that needs it and kept for later ones.
    if (!m_hFont) m_hFont.reset(tipwindow::CreateLibraryGdiFont(-16));
    return m_hFont;
}

int LEDFrameTips::SetAirBladderMsg(const wchar_t* text1, const wchar_t* text2, POINT anchor)
{
    if (!text1) return 0;
    const bool sameAnchor = m_ptAnchor.x == anchor.x && m_ptAnchor.y == anchor.y;
    // With both texts and the anchor unchanged, nothing is moved or painted. A new anchor alone
    // goes on to move the window.
    if (m_strText1 == text1) {
        if (!text2) return 0;
        if (m_strText2 == text2 && sameAnchor) return 1;
    }
    m_strText1 = text1;
    m_strText2 = text2 ? text2 : L"";
    m_ptAnchor = anchor;
    m_nType = 5;
    m_nMode = 4;
    AutoFit();
    return 1;
}

void LEDFrameTips::AutoFit()
{
    // Without a window the texts and anchor stay stored, but nothing is placed.
    if (m_strText1.IsEmpty() || !IsValid()) return;
    const int width = m_strText1.Find(L"Frames") >= 0 ? WIDE_WIDTH : NARROW_WIDTH;
    ::MoveWindow(m_hWnd, m_ptAnchor.x, m_ptAnchor.y - BOX_HEIGHT, width, BOX_HEIGHT, TRUE);
    OnPaint();
}

int LEDFrameTips::OnPaint()
{
    if (!IsValid()) return 0;
    tipwindow::PaintCanvas canvas(m_hWnd);
    if (!canvas.ok()) return 0;
    const int w = canvas.width(), h = canvas.height();
    HDC mem = canvas.dc();
    {
        gdi::Brush edge(::CreateSolidBrush(kEdgeColor));
        gdi::Brush fill(::CreateSolidBrush(kFillColor));
        RECT all = {0, 0, w, h};
        ::FillRect(mem, &all, edge);
        // FillRect leaves out the right and bottom edges: at w = 200 the fill covers columns 1 to
        // 197.
        RECT inner = {1, 1, w - 2, h - 2};
        ::FillRect(mem, &inner, fill);
    }
    if (!m_strText1.IsEmpty()) {
        gdi::Selection font(mem, GetGDIFont1());
        ::SetBkMode(mem, TRANSPARENT);
        ::SetTextColor(mem, RGB(255, 255, 255));
        RECT line1 = {10, 8, w - 20, 28};
        ::DrawTextW(mem, m_strText1, m_strText1.GetLength(), &line1, kTextFlags);
        RECT line2 = {10, 43, w - 20, 63};
        ::DrawTextW(mem, m_strText2, m_strText2.GetLength(), &line2, kTextFlags);
    }
    canvas.Present();
    return 1;
}

}  // namespace WEXA
