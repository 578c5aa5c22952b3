// MAirBladder: the balloon tip window, its text, size and place beside its
// anchor.
#include "MAirBladder.h"
#include "GlyphFaces.h"

#include <algorithm>

#include "MRender.h"
#include "Manager.h"
#include "GdiOwners.h"
#include "TipWindow.h"

namespace WEXA {

namespace {

// The fonts in MeasureText and OnPaint both use this pixel size. With different sizes the window
// would be fitted to text other than the text it draws.
const float kFontSize = 14.0f;

// Counts newlines and adds one, so "a\nb" gives 2, an empty text gives 1 and a trailing newline
// counts as one more line.
int CountLines(const CString& text)
{
    int lines = 1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text.GetAt(i) == L'\n') ++lines;
    return lines;
}

}  // namespace

MAirBladder::MAirBladder()
    : MTipWindow(false),
      m_nArrowLWidth(0),
      m_nArrowLHeight(0),
      m_nArrowRWidth(0),
      m_nArrowRHeight(0),
      m_nArrowTWidth(0),
      m_nArrowTHeight(0),
      m_nLineCount(1),
      m_nPaintLines(1),
      m_nTimerArms(0)
{}

MAirBladder::~MAirBladder()
{
    ReleaseGdiplusObjects();
}

// Runs from both OnDestroyMessage and the destructor. A second run finds empty pointers and does
// nothing more. The sizes go to zero with the images, so no stale size outlives its picture.
void MAirBladder::ReleaseGdiplusObjects()
{
    m_pFontFamily.reset();
    m_pStringFormat.reset();
    m_pBkImage.reset();
    m_pArrowL.reset();
    m_pArrowR.reset();
    m_pArrowT.reset();
    m_nBkWidth = m_nBkHeight = 0;
    m_nArrowLWidth = m_nArrowLHeight = 0;
    m_nArrowRWidth = m_nArrowRHeight = 0;
    m_nArrowTWidth = m_nArrowTHeight = 0;
}

// ---- window messages ----

void MAirBladder::OnDestroyMessage(HWND)
{
    // The window is gone: its GDI+ objects go with it, while GDI+ still runs.
    ReleaseGdiplusObjects();
}

int MAirBladder::OnSize(UINT type, int, int)
{
    if (!IsValid()) return 0;
    if (type != SIZE_MINIMIZED) SetupRegion(type == SIZE_MAXIMIZED ? 0 : 3);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// ---- images and font ----

int MAirBladder::LoadSkinImage(CString file, std::unique_ptr<Gdiplus::Image>& image, int& width,
                               int& height)
{
    // The old picture is dropped before the new one loads, so a failed load leaves no image and a
    // 0 by 0 size, not the previous picture.
    image.reset();
    width = height = 0;
    image.reset(MRender::LoadImageFromFile(GetSkinsPath() + file));
    if (!image) return 0;
    width = static_cast<int>(image->GetWidth());
    height = static_cast<int>(image->GetHeight());
    return 1;
}

int MAirBladder::LoadBKImage(CString file)
{
    return LoadSkinImage(file, m_pBkImage, m_nBkWidth, m_nBkHeight);
}
int MAirBladder::LoadArrowLImage(CString file)
{
    return LoadSkinImage(file, m_pArrowL, m_nArrowLWidth, m_nArrowLHeight);
}
int MAirBladder::LoadArrowLImage(UINT resId, CString type)
{
    return tipwindow::LoadResImage(resId, type, m_pArrowL, m_nArrowLWidth, m_nArrowLHeight);
}
int MAirBladder::LoadArrowRImage(CString file)
{
    return LoadSkinImage(file, m_pArrowR, m_nArrowRWidth, m_nArrowRHeight);
}
int MAirBladder::LoadArrowRImage(UINT resId, CString type)
{
    return tipwindow::LoadResImage(resId, type, m_pArrowR, m_nArrowRWidth, m_nArrowRHeight);
}
int MAirBladder::LoadArrowTImage(CString file)
{
    return LoadSkinImage(file, m_pArrowT, m_nArrowTWidth, m_nArrowTHeight);
}
int MAirBladder::LoadArrowTImage(UINT resId, CString type)
{
    return tipwindow::LoadResImage(resId, type, m_pArrowT, m_nArrowTWidth, m_nArrowTHeight);
}

// ---- the message ----

int MAirBladder::SetAirBladderMsg(const wchar_t* text, POINT anchor, AIRBLADDER_TYPE type,
                                  AIRBLADDER_MODE mode)
{
    // A null text is refused with 0 and the current message stays as it is. An exact repeat of
    // text, anchor, type and mode returns 1 early, without a new layout and without restarting the
    // hide timer.
    if (!text) return 0;
    if (m_strText == text && m_ptAnchor.x == anchor.x && m_ptAnchor.y == anchor.y &&
        m_nType == type && m_nMode == mode)
        return 1;

    if (!m_pStringFormat) {
        m_pStringFormat = std::make_unique<Gdiplus::StringFormat>();
        m_pStringFormat->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    // The format object is kept between messages and AutoFit may have centred it for the last one.
    // Without this reset a later text of several lines would inherit that centring.
    m_pStringFormat->SetAlignment(Gdiplus::StringAlignmentNear);
    m_pStringFormat->SetLineAlignment(Gdiplus::StringAlignmentNear);

    m_strText = text;
    m_ptAnchor = anchor;
    m_nType = type;
    m_nMode = mode;
    m_nLineCount = CountLines(m_strText);
    m_nPaintLines = m_nLineCount;

    // AutoFit works from the fields stored above, so they must all be set before it runs. It also
    // moves and repaints the window.
    AutoFit();
    if (type != 4 && IsValid()) {
        ::SetTimer(m_hWnd, HIDE_TIMER_ID, HIDE_TIMER_MS, nullptr);
        // Setting a timer under the same id replaces the one still pending, so each new message
        // that gets here starts the wait again.
        ++m_nTimerArms;
    }
    return 1;
}

// Gives 0 by 0 without a font family or text, which leaves AutoFit with the padding alone. The
// callers multiply the height by a line count, so they take it as the height of one line.
Gdiplus::Size MAirBladder::MeasureText() const
{
    if (!m_pFontFamily || m_strText.IsEmpty()) return Gdiplus::Size(0, 0);
    Gdiplus::Font font(m_pFontFamily.get(), kFontSize, Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    return MRender::GetTextBounds(&font, m_pStringFormat.get(), m_strText);
}

void MAirBladder::AutoFit()
{
    if (m_strText.IsEmpty()) return;
    Gdiplus::Size measure = MeasureText();
    const int W = measure.Width;
    const int H = measure.Height;
    const int lines = m_nLineCount;

    if ((lines == 1 || m_nMode == 4) && m_pStringFormat) {
        m_pStringFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
        m_pStringFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    }

    const int c = lines * H;
    const int x = m_ptAnchor.x, y = m_ptAnchor.y;
    CRect rect;
    switch (m_nMode) {
        case 1: rect = CRect(x, y, x + W + 40, y + c + 20); break;
        case 2: rect = CRect(x - W - 40, y - 27, x, y - 27 + c + 20); break;
        case 3: rect = CRect(x - 25, y, x - 25 + W + 40, y + c + 30); break;
        // Centred over the anchor with the bottom edge on it: with the same text and anchor, left
        // is 200 - 65 = 135 and top is 300 - 16 - 20 = 264.
        case 4: {
            int left = x - (W + 30) / 2;
            rect = CRect(left, y - c - 20, left + W + 30, y);
            break;
        }
        case 5:
            // Two lines fewer, 35 pixels lower than the lines need; never negative.
            rect = CRect(x, y - 10, x + W + 40, y - 10 + std::max(c - 35, 0));
            // Five lines of 16 pixels need 80, so the window is 45 high and OnPaint lays out three
            // lines.
            m_nPaintLines = std::max(lines - 2, 1);
            break;
        // An unknown mode gives an empty rectangle, for which OnPaint returns before drawing.
        default: rect = CRect(0, 0, 0, 0); break;
    }
    if (!IsValid()) return;
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    // Painted directly, because a layered window keeps showing the last picture given to
    // UpdateLayeredWindow until it gets another.
    OnPaint();
}

// Composes the whole balloon in an off-screen bitmap with alpha and hands it over in one call.
// Returns 0 when there is no valid window, no area or no bitmap to draw into.
int MAirBladder::OnPaint()
{
    if (!IsValid() || ::IsIconic(m_hWnd)) return 0;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return 0;

    gdi::WindowDC screen(m_hWnd);
    gdi::MemoryDC mem(screen);
    void* bits = nullptr;
    gdi::Bitmap bitmap(MRender::CreateARGB32Bitmap(screen, w, h, &bits));
    if (!bitmap || !mem) return 0;
    // Declared after the DC and the bitmap, so it is destroyed before either of them.
    gdi::Selection select(mem, bitmap);
    {
        // The inner block ends the Graphics object before the bitmap is flushed and passed on, so
        // no GDI+ drawing is still pending on it.
        Gdiplus::Graphics g(mem.get());
        if (m_pBkImage && m_pBkImage->GetLastStatus() == Gdiplus::Ok)
            MRender::DrawImageFrame(g, m_pBkImage.get(), CRect(0, 0, w - 1, h - 1), 0, 0,
                                    m_nBkWidth, m_nBkHeight, 6);
        if (!m_strText.IsEmpty() && m_pFontFamily) {
            Gdiplus::Font font(m_pFontFamily.get(), kFontSize, Gdiplus::FontStyleRegular,
                               Gdiplus::UnitPixel);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            Gdiplus::Size measure = MRender::GetTextBounds(&font, m_pStringFormat.get(), m_strText);
            const int n = m_nPaintLines;
            const int H = measure.Height;
            // Centres the block of lines vertically, moved down a pixel for each line after the
            // first. With h 36 and one line of 16, the top is 10 and the height 18.
            Gdiplus::RectF layout(8.0f, static_cast<float>((h - n * H) / 2 + n - 1),
                                  static_cast<float>(w - 16), static_cast<float>(n * H + 2));
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            GlyphFaces::DrawString(g, m_strText, m_strText.GetLength(), &font, layout,
                                   m_pStringFormat.get(), &white);
        }
    }
    ::GdiFlush();

    // UpdateLayeredWindow fails on a window without this style, so it is added when missing.
    LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    if (!(ex & WS_EX_LAYERED)) ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SIZE size = {w, h};
    POINT src = {0, 0};
    // The constant alpha of 255 leaves transparency to the pixels' own alpha. The null position in
    // the call below keeps the window where AutoFit moved it.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA);
    return 1;
}

}  // namespace WEXA
