// MText: the label's text, wrapped or on one line, with its shadow and the
// marked substring.
#include "MText.h"
#include "GlyphFaces.h"

#include "ControlRegistry.h"
#include "MRender.h"
#include "controls/BackdropRenders.h"
#include "GdiOwners.h"

namespace WEXA {

// The enabled flag is not passed on: the constructor hands its base a fixed 0 in that place, where
// MenuItem passes a.enabled.
WEXA_REGISTER_CONTROL(MText, new MText(a.owner, a.id, a.rect, a.title, a.visible));

namespace {

// Lets the setters compare and store a null argument as empty text without a test of their own.
// The result is the caller's pointer or a literal, so nobody frees it.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// Where the mark and the text after it start when the title is drawn in
// pieces: 2 pixels after the text before the mark, and 2 after the mark.
struct MarkPlaces
{
    // Both are pixels from the left edge of the text's box, which begins at the left margin, not
    // from the edge of the control.
    int markX, afterX;
};

// Measures the two pieces separately with the same font and format. With 40 pixels before the mark
// and a mark 30 wide, the mark starts at 42 and the rest at 74, which is 42 + 30 + 2. PaintTitle
// and GetMarkPositions both come here, so the reported places agree with the drawn ones.
MarkPlaces PlaceMark(const Gdiplus::Font* font, const Gdiplus::StringFormat& format,
                     const CString& before, const CString& mark)
{
    // Empty text counts as 0 wide without being measured, so a mark at the very start of the title
    // still begins at 2.
    const int wb = before.IsEmpty() ? 0 : MRender::GetTextBounds(font, &format, before).Width;
    const int wm = MRender::GetTextBounds(font, &format, mark).Width;
    return {wb + 2, wb + wm + 4};
}

// The two values are independent and use different scales: 0, 1, 2 across and 0, 4, 8 down, where
// 4 equals DT_VCENTER. Any other value leaves that direction of the format as it was.
void ApplyAlignment(Gdiplus::StringFormat& format, UINT horizontal, UINT vertical)
{
    switch (horizontal) {
        case 0: format.SetAlignment(Gdiplus::StringAlignmentNear); break;
        case 1: format.SetAlignment(Gdiplus::StringAlignmentCenter); break;
        case 2: format.SetAlignment(Gdiplus::StringAlignmentFar); break;
        default: break;
    }
    switch (vertical) {
        case 0: format.SetLineAlignment(Gdiplus::StringAlignmentNear); break;
        case 4: format.SetLineAlignment(Gdiplus::StringAlignmentCenter); break;
        case 8: format.SetLineAlignment(Gdiplus::StringAlignmentFar); break;
        default: break;
    }
}

// A surface to measure text on, with the label's text rendering.
struct MeasuringSurface
{
    // The hint has to be the one used for painting, because text widths, and with them the line
    // breaks, can depend on it.
    explicit MeasuringSurface(Gdiplus::TextRenderingHint hint) { g.SetTextRenderingHint(hint); }
    // One pixel is enough since nothing is drawn here. The bitmap must stay declared before the
    // graphics: members are built in that order, and g is made from the surface and must be
    // destroyed first.
    Gdiplus::Bitmap surface{1, 1, PixelFormat32bppPARGB};
    Gdiplus::Graphics g{&surface};
};

}  // namespace

// Painting, measuring, line listing and mark placing all take their format from here, which keeps
// their wrapping and alignment the same.
void MText::SetUpFormat(Gdiplus::StringFormat& format) const
{
    ApplyAlignment(format, m_uAlignment, m_uVAlignment);
    if (m_bMultiLine) {
        format.SetFormatFlags(0x4800);
        // Comes after ApplyAlignment so that it overrides the vertical alignment chosen there. On
        // a single line m_bVCenter has no effect.
        if (m_bVCenter) format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    } else {
        format.SetFormatFlags(0x1800);
    }
}

// Colours are ARGB with full alpha. m_bLookKnown starts false, so the first drawing is never taken
// for a repeat, whatever m_uLastLook holds.
MText::MText(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible)
    : MControlFont(owner, id, rect, title, visible, 0, 1),
      m_bShadow(0),
      m_bBack(0),
      m_clrBack(0xFF008000),
      m_clrShadow(0xFF505050),
      m_clrMark(0xFFED801B),
      m_nMarkStart(0),
      m_bMultiLine(0),
      m_bVCenter(0),
      m_rcMargins(0, 0, 0, 0),
      m_pRenders(std::make_unique<BackdropRenders>()),
      m_nTextRenders(0),
      m_uLastLook(0),
      m_bLookKnown(false)
{}

// Defined here, where BackdropRenders.h is included, because the unique_ptr needs the complete
// type to delete m_pRenders.
MText::~MText() = default;

void MText::Repaint()
{
    // Hidden or parentless labels ask for nothing; a change made meanwhile is stored all the same
    // and used by the next rebuild of the drawing.
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

LONG MText::OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    OnMessage(id, code, wparam, lparam);
    return 0;
}

LONG MText::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR)
{
    // Only this pair of id and code leads to a repaint; other messages are dropped, and the answer
    // is 0 either way.
    if (id == 1 && code == 8) Repaint();
    return 0;
}

// Stores the place without asking for a repaint. Width and height are part of LookKey, so a
// drawing at a new size counts as a new look, while a mere move does not.
void MText::SetControlRect(CRect rect)
{
    m_rcControl = rect;
}

int MText::OnControlScroll(int, UINT, CPoint)
{
    return 1;
}

void MText::SetMarkText(const wchar_t* mark)
{
    // An unchanged mark costs no repaint. Null and empty are equal here, so clearing a mark that
    // is already empty ends at this line.
    if (m_strMark == OrEmpty(mark)) return;
    m_strMark = OrEmpty(mark);
    Repaint();
}

void MText::SetMarkText(const wchar_t* mark, Gdiplus::ARGB color, int start)
{
    // All three values must match to skip the repaint, since a new colour or start changes the
    // picture even when the mark's text is the same.
    if (m_strMark == OrEmpty(mark) && m_clrMark == color && m_nMarkStart == start) return;
    m_strMark = OrEmpty(mark);
    m_clrMark = color;
    m_nMarkStart = start;
    Repaint();
}

// Replaces title, mark, colour and search start together. The repaint is requested after the last
// of them is stored, so it cannot be asked for with the new title and the old mark.
void MText::SetMarkText(const wchar_t* title, const wchar_t* mark, Gdiplus::ARGB color, int start)
{
    if (GetControlTitle() == OrEmpty(title) && m_strMark == OrEmpty(mark) && m_clrMark == color &&
        m_nMarkStart == start)
        return;
    SetControlTitle(OrEmpty(title));
    m_strMark = OrEmpty(mark);
    m_clrMark = color;
    m_nMarkStart = start;
    Repaint();
}

// Keeps the colour and the search start set earlier. If that start lies beyond the end of the new
// title, FindMark answers -1 and the title is drawn without a mark.
void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* mark, int)
{
    if (GetControlTitle() == OrEmpty(title) && m_strMark == OrEmpty(mark)) return;
    SetControlTitle(OrEmpty(title));
    m_strMark = OrEmpty(mark);
    Repaint();
}

void MText::EnableTextBack(int enable, Gdiplus::ARGB color)
{
    if (enable != m_bBack) {
        m_bBack = enable;
        m_clrBack = color;
    }
    Repaint();
}

void MText::SetTextMargins(int left, int top, int right, int bottom)
{
    const CRect margins(left, top, right, bottom);
    if (margins == m_rcMargins) return;
    m_rcMargins = margins;
    Repaint();
}

// Works on a copy of the title from GetTitleAndFont. Code that goes on to cut the title at the
// result should use the overload below with its own copy, so that index and text belong together.
int MText::FindMark() const
{
    CString title;
    FontLook font;
    GetTitleAndFont(title, font);
    return FindMark(title);
}

// Returns the index of the first occurrence at or after m_nMarkStart, or -1. For the title
// "abcabc", the mark "abc" and start 1, the answer is 3; with start 4 it is -1.
int MText::FindMark(const CString& title) const
{
    if (m_strMark.IsEmpty()) return -1;
    // A start equal to the length is allowed and simply finds nothing, because the mark is not
    // empty at this point.
    if (m_nMarkStart < 0 || m_nMarkStart > title.GetLength()) return -1;
    return title.Find(m_strMark, m_nMarkStart);
}

// The caller owns the returned font, and the callers here hold it in gdi::Owned. The size is in
// pixels, so it does not follow the DPI of the surface. Null means that no family was found for
// the face.
Gdiplus::Font* MText::MakeFont(const FontLook& font)
{
    Gdiplus::FontFamily* family = GetFontFamily(font.face);
    if (!family) return nullptr;
    return new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(font.size), font.style,
                             Gdiplus::UnitPixel);
}

// Gives the height the title needs when laid out in the given width, for the current font and
// format. Margins are not taken off, so the caller passes the width of the text itself. An empty
// title, a width of 0 or less, a missing font or a failed measurement gives 0.
int MText::TextHeight(int width)
{
    CString title;
    FontLook look;
    GetTitleAndFont(title, look);
    if (title.IsEmpty() || width <= 0) return 0;
    const gdi::Owned<Gdiplus::Font> font(MakeFont(look));
    if (!font) return 0;
    MeasuringSurface measuring(m_textRenderingHint);
    Gdiplus::StringFormat format;
    SetUpFormat(format);
    // The height is far larger than a label needs, so that the width alone decides the wrapping
    // and the result is not cut to the control.
    const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), 100000.0f);
    Gdiplus::RectF bounds;
    if (GlyphFaces::MeasureString(measuring.g, title, title.GetLength(), font.get(), layout,
                                  &format, &bounds) != Gdiplus::Ok)
        return 0;
    // Rounds up so the last row of pixels is not lost: 31.2 becomes 32, while an exact 31.0 stays
    // 31.
    return static_cast<int>(bounds.Height + 0.999f);
}

// Lists the lines as PaintTitle would lay out an unmarked title: same box, hint, format and font.
// The list is empty when there is no text, no room or no font.
std::vector<std::wstring> MText::DrawnLines()
{
    CString title;
    FontLook look;
    GetTitleAndFont(title, look);
    const int W = m_rcControl.Width() - m_rcMargins.left - m_rcMargins.right;
    const int H = m_rcControl.Height() - m_rcMargins.top - m_rcMargins.bottom;
    if (title.IsEmpty() || W <= 0 || H <= 0) return {};
    const gdi::Owned<Gdiplus::Font> font(MakeFont(look));
    if (!font) return {};
    MeasuringSurface measuring(m_textRenderingHint);
    Gdiplus::StringFormat format;
    SetUpFormat(format);
    const Gdiplus::RectF box(0.0f, 0.0f, static_cast<Gdiplus::REAL>(W),
                             static_cast<Gdiplus::REAL>(H));
    std::vector<std::wstring> lines =
        GlyphFaces::DrawnLines(measuring.g, title, title.GetLength(), font.get(), box, &format);
    // Trims spaces and tabs at both ends. A line made only of them becomes empty but stays in the
    // list, so the number of lines is kept.
    for (std::wstring& line : lines) {
        while (!line.empty() && (line.back() == L' ' || line.back() == L'\t')) line.pop_back();
        while (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) line.erase(0, 1);
    }
    return lines;
}

void MText::GetMarkPositions(int& markX, int& afterX)
{
    // Both stay 0 when there is no mark or no font. A mark with nothing before it gives 2, so the
    // two cases can be told apart.
    markX = afterX = 0;
    CString title;
    FontLook look;
    GetTitleAndFont(title, look);
    const int p = FindMark(title);
    if (p < 0) return;
    const gdi::Owned<Gdiplus::Font> font(MakeFont(look));
    if (!font) return;
    Gdiplus::StringFormat format;
    SetUpFormat(format);
    const MarkPlaces places = PlaceMark(font.get(), format, title.Left(p), m_strMark);
    markX = places.markX;
    afterX = places.afterX;
}

// Sums up what PaintTitle's result depends on apart from the backdrop; a new property that changes
// the drawing must be added here, or old drawings would be reused. The control's position is left
// out because the text is painted from the corner of the memory bitmap, and the back colour
// because the filled path does not use the key.
uint64_t MText::LookKey(const CString& title, const FontLook& font)
{
    // Qualified because inside this method the plain name means the method, not the type.
    WEXA::LookKey key;
    key.Add(static_cast<uint64_t>(m_rcControl.Width()))
        .Add(static_cast<uint64_t>(m_rcControl.Height()))
        .Add(title.GetString())
        .Add(m_strMark.GetString())
        .Add(static_cast<uint64_t>(m_nMarkStart))
        .Add(static_cast<uint64_t>(m_clrText.GetValue()))
        .Add(static_cast<uint64_t>(m_clrShadow))
        .Add(static_cast<uint64_t>(m_clrMark))
        .Add(static_cast<uint64_t>(m_bShadow))
        .Add(static_cast<uint64_t>(m_bMultiLine))
        .Add(static_cast<uint64_t>(m_bVCenter))
        .Add(static_cast<uint64_t>(static_cast<uint32_t>(m_rcMargins.left)))
        .Add(static_cast<uint64_t>(static_cast<uint32_t>(m_rcMargins.top)))
        .Add(static_cast<uint64_t>(static_cast<uint32_t>(m_rcMargins.right)))
        .Add(static_cast<uint64_t>(static_cast<uint32_t>(m_rcMargins.bottom)))
        .Add(static_cast<uint64_t>(m_uAlignment))
        .Add(static_cast<uint64_t>(m_uVAlignment))
        .Add(static_cast<uint64_t>(m_textRenderingHint))
        .Add(static_cast<uint64_t>(m_smoothingMode))
        .Add(font.face.GetString())
        .Add(static_cast<uint64_t>(font.size))
        .Add(static_cast<uint64_t>(font.style))
        .Add(static_cast<const void*>(GetFontFamily(font.face)));
    // Fallback faces can supply glyphs that the main face lacks, so a change in their list must
    // give a different key.
    for (const std::wstring& face : GlyphFaces::FallbackFaces()) key.Add(face.c_str());
    return key.Value();
}

size_t MText::GetKeptDrawingBytes() const
{
    return m_pRenders->Bytes();
}

void MText::PaintTitle(Gdiplus::Graphics& g, int fullWidth, int fullHeight, const CString& title,
                       const FontLook& look)
{
    // Counts calls, including those that draw nothing for lack of room. Drawings copied back by
    // m_pRenders do not pass here.
    ++m_nTextRenders;
    // The text's box: the control less its margins, drawn from their corner.
    const int W = fullWidth - m_rcMargins.left - m_rcMargins.right;
    // With a height of 50 and margins of 5 above and 10 below, 35 pixels remain. Margins that use
    // up the control leave 0 or less, and the next line ends the work before any state is saved.
    const int H = fullHeight - m_rcMargins.top - m_rcMargins.bottom;
    if (W <= 0 || H <= 0) return;
    const Gdiplus::GraphicsState state = g.Save();
    // Moves the origin to the margins' corner, so the boxes below start from 0, 0.
    g.TranslateTransform(static_cast<Gdiplus::REAL>(m_rcMargins.left),
                         static_cast<Gdiplus::REAL>(m_rcMargins.top));
    g.SetTextRenderingHint(m_textRenderingHint);
    g.SetSmoothingMode(m_smoothingMode);
    const gdi::Owned<Gdiplus::Font> font(MakeFont(look));
    if (font && !title.IsEmpty()) {
        Gdiplus::StringFormat format;
        SetUpFormat(format);
        Gdiplus::SolidBrush text(m_clrText);
        Gdiplus::SolidBrush shadow{Gdiplus::Color(m_clrShadow)};
        // Uses the same title copy that is cut below, which keeps the index valid even if the
        // title is replaced meanwhile.
        const int p = FindMark(title);
        if (p < 0) {
            // The shadow is the same text one pixel right and down, drawn first so that the text
            // covers it.
            if (m_bShadow) {
                Gdiplus::RectF box(1.0f, 1.0f, static_cast<Gdiplus::REAL>(W),
                                   static_cast<Gdiplus::REAL>(H));
                GlyphFaces::DrawString(g, title, title.GetLength(), font.get(), box, &format,
                                       &shadow);
            }
            Gdiplus::RectF box(0.0f, 0.0f, static_cast<Gdiplus::REAL>(W),
                               static_cast<Gdiplus::REAL>(H));
            GlyphFaces::DrawString(g, title, title.GetLength(), font.get(), box, &format, &text);
        } else {
            // For the title "total 25 items" and the mark "25", p is 6: before is "total " and
            // after starts at index 8 with " items".
            CString before = title.Left(p);
            CString after = title.Mid(p + m_strMark.GetLength());
            const MarkPlaces places = PlaceMark(font.get(), format, before, m_strMark);
            Gdiplus::SolidBrush mark{Gdiplus::Color(m_clrMark)};
            // Each piece starts at its x; the label's vertical alignment
            // still places it in the control's height.
            Gdiplus::StringFormat pieceFormat(&format);
            // Without this a centred or right-aligned label would align each piece inside its own
            // box and pull it away from its measured x.
            pieceFormat.SetAlignment(Gdiplus::StringAlignmentNear);
            auto at = [&](const CString& piece, int x, int y, Gdiplus::Brush* brush) {
                // A piece that would start at or past the right edge is skipped, as its box would
                // have no width. Otherwise the box runs to that edge: with W 100 and x 42 it is 58
                // wide.
                if (piece.IsEmpty() || x >= W) return;
                Gdiplus::RectF box(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                   static_cast<Gdiplus::REAL>(W - x),
                                   static_cast<Gdiplus::REAL>(H));
                GlyphFaces::DrawString(g, piece, piece.GetLength(), font.get(), box, &pieceFormat,
                                       brush);
            };
            if (m_bShadow) {
                at(before, 1, 1, &shadow);
                at(m_strMark, places.markX + 1, 1, &shadow);
            }
            at(before, 0, 0, &text);
            at(m_strMark, places.markX, 0, &mark);
            // The rest's shadow waits until the mark is painted, but still goes under the rest's
            // own text.
            if (m_bShadow) at(after, places.afterX + 1, 1, &shadow);
            at(after, places.afterX, 0, &text);
        }
    }
    // Undoes the shift, the hint and the smoothing, for the caller's further use of g. The path
    // without a font or title reaches this too.
    g.Restore(state);
}

// Rebuilds the memory bitmap when it is missing or out of date, then copies it to the control's
// place. The filled path needs no backdrop; the other takes the backdrop from dc first and draws
// the text over it.
void MText::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        // One copy of the title and the font for the whole drawing: another
        // thread may set them meanwhile (and asks for a repaint after).
        CString title;
        FontLook font;
        GetTitleAndFont(title, font);
        UpdateMemDC(dc, W, H);
        if (!m_hMemDC) return;
        if (m_bBack) {
            // Drawings kept over backdrops are of no use on a solid fill. Forgetting the look as
            // well makes the first drawing after the fill is switched off count as new.
            m_pRenders->Clear();
            m_bLookKnown = false;
            Gdiplus::Graphics g(m_hMemDC);
            Gdiplus::SolidBrush back{Gdiplus::Color(m_clrBack)};
            // The cache is opaque: fill it as the window will show it.
            g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            g.FillRectangle(&back, 0, 0, W, H);
            g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
            PaintTitle(g, W, H, title, font);
        } else {
            ::BitBlt(m_hMemDC, 0, 0, W, H, dc, m_rcControl.left, m_rcControl.top, SRCCOPY);
            // Drawn again with the same look: the backdrop changed (an
            // animated picture behind the label). From then on what is drawn
            // over each backdrop is kept, and over a backdrop seen before it
            // is copied back. A label whose backdrop never changes keeps
            // nothing.
            const uint64_t look = LookKey(title, font);
            // With an unchanged look, the first drawing just paints, the second looks for a kept
            // drawing, finds none, paints and keeps it, and a later one over the same backdrop can
            // be copied back.
            const bool again = m_bLookKnown && look == m_uLastLook;
            m_uLastLook = look;
            m_bLookKnown = true;
            if (!again) {
                m_pRenders->Clear();
                Gdiplus::Graphics g(m_hMemDC);
                // Must run while the bitmap still holds the bare backdrop, since that is what a
                // kept drawing is matched by. Painting the text first would spoil the match.
                PaintTitle(g, W, H, title, font);
            } else if (!m_pRenders->Use(m_hMemDC, m_hMemBitmap, W, H, look)) {
                {
                    // The inner block ends the Graphics before Keep reads the bitmap, so that GDI+
                    // has finished its drawing by then.
                    Gdiplus::Graphics g(m_hMemDC);
                    PaintTitle(g, W, H, title, font);
                }
                m_pRenders->Keep(m_hMemDC, m_hMemBitmap);
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, 0, SRCCOPY);
}

}  // namespace WEXA
