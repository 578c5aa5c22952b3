// KeyboardCtrl: the keyboard picture's drawing, its key caps and their
// labels in each mode (the look kept between paints: KeyboardCtrlLook.cpp).
#include "KeyboardCtrl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ColorModel.h"
#include "GlyphFaces.h"
#include "LineBreaks.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "SharedPicture.h"
#include "controls/ButtonPaint.h"
#include "controls/ControlPaint.h"
#include "keyboard/BlendCache.h"
#include "keyboard/KeptLook.h"

namespace WEXA {
namespace {

Gdiplus::ARGB Opaque(COLORREF c)
{
    return 0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(c)) << 16) |
           (static_cast<Gdiplus::ARGB>(GetGValue(c)) << 8) | GetBValue(c);
}

// Relative luminance of a colour, 0 (black) to 1 (white).
double Luminance(COLORREF c)
{
    auto linear = [](int level) {
        const double v = level / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) +
           0.0722 * linear(GetBValue(c));
}

// A lit key's legend: white or near-black, whichever reads better on the
// key's light (white on yellow or white light would not read at all).
Gdiplus::ARGB LegendOn(COLORREF light)
{
    const double l = Luminance(light);
    const double onWhite = 1.05 / (l + 0.05), onDark = (l + 0.05) / (Luminance(0x141414) + 0.05);
    return onWhite >= onDark ? 0xFFFFFFFFu : 0xFF141414u;
}

// An unlit key: a dark cap with a lighter rim and a grey legend, told apart
// from the keyboard's black plate.
const Gdiplus::ARGB kUnlitCap = 0xFF2C3038;
const Gdiplus::ARGB kUnlitRim = 0xFF555B66;
const Gdiplus::ARGB kUnlitLegend = 0xFFC9CDD4;

// The key cap every page draws (the key-cap strip and the keyboard pictures
// are drawn from the same numbers, data/skins/skinlib.py): the key's
// rectangle with these corners and a lip this tall along its bottom.
const int kCapRadius = 5;
const int kCapLip = 3;

// Key labels: the control's face at 12 pixels for a single sign (a letter,
// a digit, a symbol, F1-F12), and for a word ("Esc", "PgUp", a function's
// name) at the board's word size: 10 pixels, or less (down to 8) when one of
// the board's own one-word legends would not fit its cap at 10, so that the
// words of one board share one size. Every line of a label keeps
// kLabelMargin pixels clear on each side (3 pixels inside the cap's 1-pixel
// outline). A name too wide for its cap is set on as many lines as the cap
// holds, broken only between words (at a space, after a slash or a hyphen,
// and beside Chinese characters where the library's line rules for East
// Asian text allow it, LineBreaks.h); a word wider than the cap by itself, or
// words past the cap's last line, end in an ellipsis at the same size (the
// key's tip names the function whole), so that no word is split or drawn
// smaller than its neighbours. A sign too wide at 12 pixels is drawn smaller.
//
// Each line is measured and drawn from its glyphs' outlines: drawn as
// text, glyphs are put on whole pixels one by one, which at 8 to 10 pixels
// makes a word up to a fifth wider than its face draws it (and than the
// keyboard pictures print it), pressing "Home" against its cap's sides and
// sending "Pause" down two sizes.
class LabelFonts
{
public:
    // cache: the size and the text chosen per label, key size, face and
    // style (measuring every label on every rendering would cost more than
    // drawing them). wordSize: the size every word is drawn at (8 to 10).
    LabelFonts(const LabelFace& face, std::map<std::wstring, KeyboardCtrl::LabelFit>& cache,
               int wordSize = kWordPixels)
        : m_style(face.style),
          m_cache(cache),
          m_face(face.Token()),
          m_wordStart(kLargest - std::max(static_cast<int>(kSmallest),
                                          std::min(static_cast<int>(kWordPixels), wordSize)))
    {
        if (m_cache.size() > 4096) m_cache.clear();
        for (int i = 0; i < kSizes; ++i) {
            const Gdiplus::REAL size = static_cast<Gdiplus::REAL>(kLargest - i);
            if (face.family)
                m_fonts[i].reset(new Gdiplus::Font(face.family, size, m_style, Gdiplus::UnitPixel));
            else
                m_fonts[i].reset(new Gdiplus::Font(L"Arial", size, m_style, Gdiplus::UnitPixel));
        }
    }

    // The size and the text a label is drawn in, in its box.
    KeyboardCtrl::LabelFit Fit(Gdiplus::Graphics& g, const CString& label,
                               const Gdiplus::RectF& box)
    {
        KeyboardCtrl::LabelFit fit;
        if (label.IsEmpty()) return fit;
        wchar_t size[64];
        swprintf(size, 64, L"\x1%dx%d\x1%d\x1%d\x1", static_cast<int>(box.Width),
                 static_cast<int>(box.Height), m_style, m_wordStart);
        const std::wstring key = std::wstring(label.GetString()) + size + m_face;
        auto known = m_cache.find(key);
        if (known != m_cache.end()) return known->second;
        std::unique_ptr<Gdiplus::Font>* fonts = FontsFor(label);
        if (IsSign(label)) {
            // The largest size it fits at, or the smallest, on one line.
            int index = -1;
            for (int i = 0; i < kSizes && index < 0; ++i) {
                Gdiplus::Font* font = fonts[i].get();
                if (font && font->GetLastStatus() == Gdiplus::Ok &&
                    FitsOneLine(g, label, box, font))
                    index = i;
            }
            fit.text = label.GetString();
            fit.fits = index >= 0;
            fit.size = kLargest - (index >= 0 ? index : kSizes - 1);
        } else {
            Gdiplus::Font* font = fonts[m_wordStart].get();
            bool whole = true;
            fit.text = label.GetString();
            if (font && font->GetLastStatus() == Gdiplus::Ok) {
                fit.text = SetInLines(g, fit.text, font, box, Room(box), whole);
                // Lines of even widths: the narrowest room that still sets
                // the whole name on as many lines (four Chinese characters
                // two over two, not three over one).
                const auto lines = std::count(fit.text.begin(), fit.text.end(), L'\n');
                for (Gdiplus::REAL room = Room(box) - 1; whole && lines > 0 && room > 0; --room) {
                    bool still = true;
                    const std::wstring narrower =
                        SetInLines(g, label.GetString(), font, box, room, still);
                    if (!still || std::count(narrower.begin(), narrower.end(), L'\n') != lines)
                        break;
                    fit.text = narrower;
                }
            }
            fit.fits = whole;
            fit.size = kLargest - m_wordStart;
        }
        m_cache[key] = fit;
        return fit;
    }

    // Draws the label centred in box, from its stored rendering when the
    // cache has one (labels change rarely; drawing text is slow).
    void Draw(Gdiplus::Graphics& g, const CString& label, const Gdiplus::RectF& box,
              const Gdiplus::StringFormat* format, Gdiplus::ARGB colour, BlendCache* cache,
              Gdiplus::TextRenderingHint hint)
    {
        if (label.IsEmpty()) return;
        const KeyboardCtrl::LabelFit fit = Fit(g, label, box);
        std::unique_ptr<Gdiplus::Font>* fonts = FontsFor(label);
        Gdiplus::Font* font = fonts[kLargest - fit.size].get();
        if (!font) return;
        const CString text(fit.text.c_str());
        wchar_t tag[64];
        swprintf(tag, 64, L"\x1%dx%d\x1%d\x1%08X\x1%d\x1", static_cast<int>(box.Width),
                 static_cast<int>(box.Height), m_style, static_cast<unsigned>(colour),
                 static_cast<int>(hint));
        const std::wstring key = fit.text + tag + m_face;
        auto paint = [&](Gdiplus::Graphics& t, const Gdiplus::RectF& at) {
            // Each line from its outlines, the lines centred down the box.
            const std::vector<std::wstring> lines = Split(fit.text);
            const Gdiplus::REAL line = LineHeight(font);
            const Gdiplus::REAL top =
                at.Y + (at.Height - line * static_cast<Gdiplus::REAL>(lines.size())) / 2;
            bool drawn = true;
            for (size_t i = 0; i < lines.size() && drawn; ++i)
                drawn = DrawOutline(t, lines[i].c_str(), font,
                                    Gdiplus::RectF(at.X, top + line * static_cast<Gdiplus::REAL>(i),
                                                   at.Width, line),
                                    colour);
            if (drawn) return;
            // No outlines in this face: the lines as text, unclipped.
            Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
            Gdiplus::StringFormat plain(format);
            plain.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                 Gdiplus::StringFormatFlagsNoClip);
            GlyphFaces::DrawString(t, text, text.GetLength(), font, at, &plain, &brush);
        };
        const int pad = 6;
        const int left = static_cast<int>(box.X) - pad, top = static_cast<int>(box.Y);
        bool drawn = false;
        if (cache) {
            HDC hdc = g.GetHDC();
            drawn = cache->Blend(
                hdc, left, top, L"label\x1" + key, static_cast<int>(box.Width) + 2 * pad,
                static_cast<int>(box.Height) + 2, [&](Gdiplus::Graphics& t) {
                    t.SetTextRenderingHint(hint);
                    paint(t, Gdiplus::RectF(box.X - left, box.Y - top, box.Width, box.Height));
                });
            g.ReleaseHDC(hdc);
        }
        if (!drawn) paint(g, box);
    }

    // The largest size (10 down to 8 pixels) at which a one-word label fits
    // its box on one line; 0 when it fits at none (or is no single word).
    int WordFit(Gdiplus::Graphics& g, const CString& label, const Gdiplus::RectF& box)
    {
        if (!OneLine(label) || IsSign(label)) return 0;
        std::unique_ptr<Gdiplus::Font>* fonts = FontsFor(label);
        for (int i = kLargest - kWordPixels; i < kSizes; ++i) {
            Gdiplus::Font* font = fonts[i].get();
            if (font && font->GetLastStatus() == Gdiplus::Ok && FitsOneLine(g, label, box, font))
                return kLargest - i;
        }
        return 0;
    }

    enum { kLargest = 12, kSmallest = 8, kWordPixels = 10, kSizes = 5, kLabelMargin = 4 };

private:
    // The width a line's glyphs may take: the margin kept clear on each side.
    static Gdiplus::REAL Room(const Gdiplus::RectF& box) { return box.Width - 2.0f * kLabelMargin; }

    // A sign, drawn at 12 pixels: one character that is no Chinese one
    // ("A", "~", an arrow), a function key ("F1"), or signs alone ("/?",
    // "||"). Anything else with a letter in it is a word.
    static bool IsSign(const CString& label)
    {
        const int n = label.GetLength();
        if (n == 1) return !LineBreaks::IsEastAsian(label[0]);
        bool digits = n > 1 && label[0] == L'F';
        bool letters = false;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && !iswdigit(label[i])) digits = false;
            if (iswalpha(label[i]) || LineBreaks::IsEastAsian(label[i]) || label[i] == L' ')
                letters = true;
        }
        return digits || !letters;
    }

    // A label on one line: no space and no line break in it.
    static bool OneLine(const CString& label)
    {
        return label.Find(L' ') < 0 && label.Find(L'\n') < 0;
    }

    // The label's glyph outlines at the origin, and their ink bounds.
    static bool Outline(const CString& label, Gdiplus::Font* font, Gdiplus::GraphicsPath& path,
                        Gdiplus::RectF& ink)
    {
        Gdiplus::FontFamily family;
        if (font->GetFamily(&family) != Gdiplus::Ok) return false;
        Gdiplus::StringFormat tight(Gdiplus::StringFormat::GenericTypographic());
        tight.SetFormatFlags(tight.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
        if (path.AddString(label, label.GetLength(), &family, font->GetStyle(), font->GetSize(),
                           Gdiplus::PointF(0, 0), &tight) != Gdiplus::Ok)
            return false;
        return path.GetBounds(&ink) == Gdiplus::Ok;
    }

    // The height of one line of the font, in pixels.
    static Gdiplus::REAL LineHeight(Gdiplus::Font* font)
    {
        Gdiplus::FontFamily family;
        if (font->GetFamily(&family) != Gdiplus::Ok) return font->GetSize();
        const int style = font->GetStyle();
        const UINT16 em = family.GetEmHeight(style);
        return em ? font->GetSize() * family.GetLineSpacing(style) / em : font->GetSize();
    }

    // A one-line label fits when its ink keeps the margin on both sides and
    // its line the box's height.
    bool FitsOneLine(Gdiplus::Graphics& g, const CString& label, const Gdiplus::RectF& box,
                     Gdiplus::Font* font)
    {
        Gdiplus::GraphicsPath path;
        Gdiplus::RectF ink;
        const Gdiplus::REAL width = Outline(label, font, path, ink)
                                        ? ink.Width
                                        : LineWidth(g, label, label.GetLength(), font);
        return width <= Room(box) && LineHeight(font) <= box.Height;
    }

    // The one-line label filled from its outlines: its ink centred across
    // the box and its line centred down it, both on whole pixels. The
    // outlines are filled four times larger and each pixel takes the share
    // of its 4 x 4 samples they cover, so the edges are smoothed whether or
    // not the graphics smooths a filled path (Wine's does not).
    static bool DrawOutline(Gdiplus::Graphics& g, const CString& label, Gdiplus::Font* font,
                            const Gdiplus::RectF& box, Gdiplus::ARGB colour)
    {
        Gdiplus::GraphicsPath path;
        Gdiplus::RectF ink;
        if (!Outline(label, font, path, ink)) return false;
        const Gdiplus::REAL dx = std::round(box.X + (box.Width - ink.Width) / 2 - ink.X);
        const Gdiplus::REAL dy = std::round(box.Y + (box.Height - LineHeight(font)) / 2);
        const int left = static_cast<int>(std::floor(dx + ink.X)) - 1;
        const int top = static_cast<int>(std::floor(dy + ink.Y)) - 1;
        const int w = static_cast<int>(std::ceil(ink.Width)) + 3;
        const int h = static_cast<int>(std::ceil(ink.Height)) + 3;
        constexpr int k = 4;
        Gdiplus::Bitmap samples(w * k, h * k, PixelFormat32bppARGB);
        Gdiplus::Bitmap label1(w, h, PixelFormat32bppARGB);
        if (samples.GetLastStatus() != Gdiplus::Ok || label1.GetLastStatus() != Gdiplus::Ok)
            return false;
        {
            Gdiplus::Graphics big(&samples);
            big.Clear(Gdiplus::Color(0, 0, 0, 0));
            Gdiplus::Matrix place(k, 0, 0, k, (dx - left) * k, (dy - top) * k);
            path.Transform(&place);
            Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
            big.FillPath(&white, &path);
        }
        Gdiplus::BitmapData from{}, to{};
        Gdiplus::Rect whole(0, 0, w * k, h * k), small(0, 0, w, h);
        if (samples.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &from) !=
            Gdiplus::Ok)
            return false;
        if (label1.LockBits(&small, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &to) !=
            Gdiplus::Ok) {
            samples.UnlockBits(&from);
            return false;
        }
        const Gdiplus::ARGB rgb = colour & 0x00FFFFFFu;
        const unsigned alpha = colour >> 24;
        for (int y = 0; y < h; ++y) {
            auto* out = reinterpret_cast<Gdiplus::ARGB*>(static_cast<BYTE*>(to.Scan0) +
                                                         static_cast<ptrdiff_t>(y) * to.Stride);
            for (int x = 0; x < w; ++x) {
                unsigned covered = 0;
                for (int sy = 0; sy < k; ++sy) {
                    const auto* in = reinterpret_cast<const Gdiplus::ARGB*>(
                        static_cast<const BYTE*>(from.Scan0) +
                        static_cast<ptrdiff_t>(y * k + sy) * from.Stride);
                    for (int sx = 0; sx < k; ++sx) covered += in[x * k + sx] >> 24;
                }
                out[x] = (((covered / (k * k)) * alpha / 255) << 24) | rgb;
            }
        }
        samples.UnlockBits(&from);
        label1.UnlockBits(&to);
        g.DrawImage(&label1, left, top, w, h);
        return true;
    }

    // An arrow key's sign: one character of the arrows' block.
    static bool IsArrow(const CString& label)
    {
        return label.GetLength() == 1 && label[0] >= 0x2190 && label[0] <= 0x21FF;
    }

    // The fonts to draw the label in: the control's face, or, when that face
    // lacks some of its characters (arrows, CJK), a face that holds them. An
    // arrow is drawn in that face's bold where it has one: a regular arrow's
    // shaft is a hairline that fades to grey beside the letters' strokes.
    std::unique_ptr<Gdiplus::Font>* FontsFor(const CString& label)
    {
        const bool arrow = IsArrow(label);
        // An arrow comes from a face made for signs whatever the control's
        // face: a Chinese face holds the arrows too, as hairlines.
        std::wstring face =
            arrow ? GlyphFaces::SignFaceFor(label, label.GetLength()) : std::wstring();
        if (face.empty()) face = GlyphFaces::FaceFor(m_fonts[0].get(), label, label.GetLength());
        if (face.empty()) return m_fonts;
        std::array<std::unique_ptr<Gdiplus::Font>, kSizes>& set =
            m_others[arrow ? face + L" (arrows)" : face];
        if (!set[0]) {
            Gdiplus::FontFamily family(face.c_str());
            int style = m_style;
            if (arrow && family.IsStyleAvailable(m_style | Gdiplus::FontStyleBold))
                style |= Gdiplus::FontStyleBold;
            for (int i = 0; i < kSizes; ++i)
                set[i].reset(new Gdiplus::Font(&family, static_cast<Gdiplus::REAL>(kLargest - i),
                                               style, Gdiplus::UnitPixel));
        }
        return set.data();
    }

    // The glyphs' own width, without the padding a plain format adds.
    Gdiplus::REAL LineWidth(Gdiplus::Graphics& g, const wchar_t* text, int length,
                            Gdiplus::Font* font)
    {
        Gdiplus::StringFormat tight(Gdiplus::StringFormat::GenericTypographic());
        tight.SetFormatFlags(tight.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
        Gdiplus::RectF bounds;
        g.MeasureString(text, length, font, Gdiplus::PointF(0, 0), &tight, &bounds);
        return bounds.Width;
    }

    // The ink width of one line, from its outlines.
    Gdiplus::REAL InkWidth(Gdiplus::Graphics& g, const std::wstring& line, Gdiplus::Font* font)
    {
        const CString text(line.c_str());
        Gdiplus::GraphicsPath path;
        Gdiplus::RectF ink;
        return Outline(text, font, path, ink) ? ink.Width
                                              : LineWidth(g, text, text.GetLength(), font);
    }

    // The label's lines, joined by line breaks: the words (see Pieces) set
    // on one line while they fit the room, else on the next; a word wider
    // than the room alone, and the last line the box has room for when words
    // are left over, cut short with an ellipsis. whole: false when anything
    // was cut.
    std::wstring SetInLines(Gdiplus::Graphics& g, const std::wstring& label, Gdiplus::Font* font,
                            const Gdiplus::RectF& box, Gdiplus::REAL room, bool& whole)
    {
        const size_t most = static_cast<size_t>(
            std::max(1.0f, std::floor(box.Height / std::max(1.0f, LineHeight(font)))));
        std::vector<std::wstring> lines;
        std::wstring line;
        whole = true;
        for (const Piece& piece : Pieces(label)) {
            if (!line.empty()) {
                const std::wstring joined = line + (piece.spaced ? L" " : L"") + piece.text;
                if (InkWidth(g, joined, font) <= room) {
                    line = joined;
                    continue;
                }
                lines.push_back(line);
            }
            line = piece.text;
            if (InkWidth(g, line, font) > room) {
                lines.push_back(Shortened(g, line, font, room, false));
                line.clear();
                whole = false;
            }
        }
        if (!line.empty()) lines.push_back(line);
        if (lines.size() > most) {
            lines.resize(most);
            lines.back() = Shortened(g, lines.back(), font, room, true);
            whole = false;
        }
        std::wstring text;
        for (const std::wstring& l : lines) text += (text.empty() ? L"" : L"\n") + l;
        return text;
    }

    // A word of a label, and whether a space stood before it.
    struct Piece
    {
        std::wstring text;
        bool spaced;
    };
    // The label cut where a line may break: where the library's rules for
    // East Asian text allow it (LineBreaks::Opportunities: at spaces, which
    // go, and beside East Asian characters, never before closing or after
    // opening punctuation, a number kept with the character it counts), and
    // after a slash or a hyphen with more of the word on both sides of it.
    static std::vector<Piece> Pieces(const std::wstring& label)
    {
        std::wstring text = label;
        for (wchar_t& c : text)
            if (c == L'\n') c = L' ';
        const int n = static_cast<int>(text.size());
        const std::vector<bool> breaks = LineBreaks::Opportunities(text.c_str(), n, true);
        auto space = [&](int i) {
            const wchar_t c = text[size_t(i)];
            return c == L' ' || c == L'\t' || c == 0x3000;
        };
        auto breaksBefore = [&](int i, int start) {
            if (space(i)) return false;
            if (breaks[size_t(i)]) return true;
            const wchar_t before = text[size_t(i - 1)];
            return (before == L'/' || before == L'-') && i - 1 > start && !space(i - 2) &&
                   !LineBreaks::IsClosing(text[size_t(i)]);
        };
        std::vector<Piece> pieces;
        int start = 0;
        while (start < n && space(start)) ++start;
        while (start < n) {
            int end = start + 1;
            while (end < n && !breaksBefore(end, start)) ++end;
            int last = end;
            while (last > start && space(last - 1)) --last;
            const bool spaced = !pieces.empty() && space(start - 1);
            pieces.push_back(Piece{text.substr(size_t(start), size_t(last - start)), spaced});
            start = end;
            while (start < n && space(start)) ++start;
        }
        return pieces;
    }

    // The longest start of text that fits the room with an ellipsis after
    // it; the whole text first when `tryWhole` (words left over after it).
    std::wstring Shortened(Gdiplus::Graphics& g, std::wstring text, Gdiplus::Font* font,
                           Gdiplus::REAL room, bool tryWhole)
    {
        const wchar_t ellipsis = L'\x2026';
        if (!text.empty() && text.back() == ellipsis) text.pop_back();
        for (size_t n = tryWhole ? text.size() : text.size() - 1; n > 0; --n) {
            std::wstring head = text.substr(0, n);
            while (!head.empty() && head.back() == L' ') head.pop_back();
            if (head.empty()) continue;
            head += ellipsis;
            if (InkWidth(g, head, font) <= room) return head;
        }
        return std::wstring(1, ellipsis);
    }

    // A label's lines.
    static std::vector<std::wstring> Split(const std::wstring& text)
    {
        std::vector<std::wstring> lines;
        size_t start = 0;
        for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        return lines;
    }

    int m_style;
    std::map<std::wstring, KeyboardCtrl::LabelFit>& m_cache;
    std::wstring m_face;
    int m_wordStart;  // the index of the board's word size
    std::unique_ptr<Gdiplus::Font> m_fonts[kSizes];
    std::map<std::wstring, std::array<std::unique_ptr<Gdiplus::Font>, kSizes>> m_others;
};

// The box a key's label is centred in: the cap's face, above its lip.
Gdiplus::RectF LabelBox(const CRect& r)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                          static_cast<Gdiplus::REAL>(r.Width()),
                          static_cast<Gdiplus::REAL>(r.Height() - kCapLip));
}

// A lit cap as the key-cap strip draws one: the key's rectangle with
// kCapRadius corners, its face in the light and a darker lip below it, and an
// outline of 2 pixels inside the rectangle where one is asked for.
void DrawLitCap(Gdiplus::Graphics& g, const CRect& r, Gdiplus::ARGB face, Gdiplus::ARGB edge,
                bool filled)
{
    const float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
    const float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    if (filled) {
        const Gdiplus::Color c(face);
        const Gdiplus::ARGB lip = Gdiplus::Color::MakeARGB(
            0xFF, static_cast<BYTE>(c.GetR() * 3 / 4), static_cast<BYTE>(c.GetG() * 3 / 4),
            static_cast<BYTE>(c.GetB() * 3 / 4));
        MRender::DrawRoundRectange(g, x, y, w, h, static_cast<float>(kCapRadius), lip);
        MRender::DrawRoundRectange(g, x, y, w, h - kCapLip, static_cast<float>(kCapRadius), face);
    }
    const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath path;
    const float radius = static_cast<float>(kCapRadius - 1);
    const float l = x + 1, t = y + 1, rr = x + w - 1, b = y + h - 1;
    path.AddArc(l, t, 2 * radius, 2 * radius, 180, 90);
    path.AddArc(rr - 2 * radius, t, 2 * radius, 2 * radius, 270, 90);
    path.AddArc(rr - 2 * radius, b - 2 * radius, 2 * radius, 2 * radius, 0, 90);
    path.AddArc(l, b - 2 * radius, 2 * radius, 2 * radius, 90, 90);
    path.CloseFigure();
    Gdiplus::Pen pen{Gdiplus::Color(edge), 2.0f};
    g.DrawPath(&pen, &path);
    g.SetSmoothingMode(smoothing);
}

// A frame of the key-cap strip stretched into a key, sampled within its own
// cell (a smoothing filter would read the neighbouring frame into its border).
void StretchFrame(Gdiplus::Graphics& g, Gdiplus::Image* image, const CRect& r, int x, int w, int h)
{
    Gdiplus::ImageAttributes clamp;
    clamp.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.DrawImage(image, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()), x, 0, w, h,
                Gdiplus::UnitPixel, &clamp);
}

}  // namespace

void KeyboardCtrl::DrawControl(HDC& dc, CRect clip)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    // The look is drawn again only where it is stale (KeyboardCtrlLook.cpp),
    // or where this paint shows what it drew over pixels that were not what
    // lay behind.
    const std::vector<CRect> known = BehindKnown(dc, clip);
    if (!m_bUpdate || !m_hMemDC || m_pKeptLook->Unsure(known)) MakeLook(dc, w, h, known);
    paint::ShowFrame(this, dc, 0);
}

void KeyboardCtrl::DrawLook(const LookInputs& in)
{
    // The picture is drawn under the key lock: another thread may swap it
    // meanwhile.
    CAutoLock lock(m_keyLock);
    const int w = in.width, h = in.height;
    SharedPicture* picture = in.picture;
    bool pictureDrawn = !picture;
    if (picture) {
        if (m_pBlendPicture != picture) {
            m_pBlend->Clear();
            m_pBlendPicture = picture;
            m_pCapSource = nullptr;
        }
        pictureDrawn = m_pBlend->Blend(m_hMemDC, 0, 0, L"picture", w, h, [&](Gdiplus::Graphics& p) {
            p.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            picture->Draw(p, Gdiplus::Rect(0, 0, w, h));
        });
    }
    Gdiplus::Graphics g(m_hMemDC);
    g.SetTextRenderingHint(in.hint);
    g.SetSmoothingMode(in.smoothing);
    if (!pictureDrawn) picture->Draw(g, Gdiplus::Rect(0, 0, w, h));
    int width = w, height = h;
    m_pDrawing = &in;
    switch (in.mode) {
        case MODE_NONE: DrawNoneMode(g, width, height); break;
        case MODE_CUSTOM: DrawCustomMode(g, width, height); break;
        case MODE_LIGHT: DrawLightMode(g, w, h); break;
        case MODE_USER_LIGHT: DrawUserLightMode(g, w, h); break;
        default: break;
    }
    m_pDrawing = nullptr;
}

void KeyboardCtrl::DrawNoneMode(Gdiplus::Graphics& g, int&, int&)
{
    if (m_pDrawing) DrawKeyCaps(g, *m_pDrawing, false);
}

void KeyboardCtrl::DrawCustomMode(Gdiplus::Graphics& g, int&, int&)
{
    if (m_pDrawing) DrawKeyCaps(g, *m_pDrawing, true);
}

int KeyboardCtrl::WordSize(Gdiplus::Graphics& g, const LabelFace& face,
                           const std::vector<KeyLookInputs>& keys)
{
    const std::wstring token = face.Token();
    if (m_wordSize > 0 && token == m_wordSizeFace) return m_wordSize;
    LabelFonts fonts(face, m_labelFit);
    int size = 0;
    for (const KeyLookInputs& key : keys) {
        if (key.code == ROUND_KEY_CODE) continue;
        const int fit = fonts.WordFit(g, key.legend, LabelBox(key.rect));
        if (fit > 0) size = size ? std::min(size, fit) : fit;
    }
    m_wordSize = size ? size : static_cast<int>(LabelFonts::kWordPixels);
    m_wordSizeFace = token;
    return m_wordSize;
}

void KeyboardCtrl::DrawKeyCaps(Gdiplus::Graphics& g, const LookInputs& in, bool custom)
{
    Gdiplus::SolidBrush roundFill{Gdiplus::Color(0xFFF6F6F6)};
    Gdiplus::Pen roundEdge(Gdiplus::Color(in.select), 1.0f);
    LabelFonts fonts(in.face, m_labelFit, in.wordSize);
    if (m_pCapSource != in.caps || m_capSourceSwaps != in.capSwaps) {
        // Another key-cap strip: the stored caps are stale.
        m_pBlend->Clear();
        m_pCapSource = in.caps;
        m_capSourceSwaps = in.capSwaps;
        m_pBlendPicture = nullptr;
    }
    auto lit = [&](const KeyLookInputs& key) {
        return std::make_pair(key.marked, custom && (key.marked || key.check));
    };
    // A cap up to 50 pixels wide is the strip's frame stretched, unless it is
    // taller than the frame (the numpad's + and Enter): stretched, its corners
    // and lip would grow with it, so it is put together nine-slice as the
    // wide caps are (from the control's strip, the one in the inputs).
    auto stretched = [&](const CRect& r) { return r.Width() <= 50 && r.Height() <= in.capHeight; };
    Gdiplus::Image* caps = in.caps;
    // The caps first, blended from their stored renderings with GDI ...
    if (caps && in.capWidth > 0) {
        HDC hdc = g.GetHDC();
        for (const KeyLookInputs& key : in.keys) {
            if (key.code == ROUND_KEY_CODE) continue;
            const CRect& r = key.rect;
            if (!Redrawn(r)) continue;
            const int frame = lit(key).second ? 1 : 0;
            const bool drawn = m_pBlend->Blend(
                hdc, r.left, r.top, frame ? L"cap1" : L"cap0", r.Width(), r.Height(),
                [&](Gdiplus::Graphics& cap) {
                    const CRect at(0, 0, r.Width(), r.Height());
                    if (stretched(r))
                        StretchFrame(cap, caps, at, frame * in.capWidth, in.capWidth, in.capHeight);
                    else
                        buttonpaint::DrawFaceFrame(cap, this, frame, at, 8);
                });
            if (!drawn) {
                g.ReleaseHDC(hdc);
                if (stretched(r))
                    StretchFrame(g, caps, r, frame * in.capWidth, in.capWidth, in.capHeight);
                else
                    buttonpaint::DrawFaceFrame(g, this, frame, r, 8);
                hdc = g.GetHDC();
            }
        }
        g.ReleaseHDC(hdc);
    }
    // ... then the round keys and the labels with GDI+.
    for (const KeyLookInputs& key : in.keys) {
        const CRect& r = key.rect;
        if (!Redrawn(r)) continue;
        if (key.code == ROUND_KEY_CODE) {
            g.FillEllipse(&roundFill, r.left, r.top, r.Width(), r.Height());
            if (custom && lit(key).first)
                g.DrawEllipse(&roundEdge, r.left, r.top, r.Width(), r.Height());
        }
        fonts.Draw(g, custom ? key.name : key.legend, LabelBox(r), m_pTextFormat.get(), in.text,
                   m_pBlend.get(), in.hint);
    }
}

void KeyboardCtrl::DrawLightMode(Gdiplus::Graphics& g, int, int)
{
    if (!m_pDrawing) return;
    const LookInputs& in = *m_pDrawing;
    LabelFonts fonts(in.face, m_labelFit, in.wordSize);
    DrawLightStrips(g, in.strips);
    for (const KeyLookInputs& key : in.keys) {
        if (key.code == ROUND_KEY_CODE) continue;
        const CRect& r = key.rect;
        if (!Redrawn(r)) continue;
        // The key as the keyboard lights it: its colour at the brightness.
        const COLORREF light = DimColor(key.colour, in.brightness);
        const bool unlit = (light & 0xFFFFFF) == 0;
        const Gdiplus::ARGB fill = unlit ? kUnlitCap : Opaque(light);
        const Gdiplus::ARGB edge = (in.frameSelect && key.check) ? in.select
                                   : unlit                       ? kUnlitRim
                                                                 : fill;
        DrawLitCap(g, r, fill, edge, true);
        fonts.Draw(g, key.legend, LabelBox(r), m_pTextFormat.get(),
                   unlit ? kUnlitLegend : LegendOn(light), m_pBlend.get(), in.hint);
    }
}

void KeyboardCtrl::DrawLightStrips(Gdiplus::Graphics& g, const std::vector<LIGHT_STRIP>& strips)
{
    // Each strip glows as the picture's lit guides do: a soft halo of its
    // light around it, the guide filled with it, a faint sheen along it.
    const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    for (const LIGHT_STRIP& strip : strips) {
        if (strip.colours.empty()) continue;
        const CRect r(strip.rcStrip);
        struct Layer
        {
            float grow;
            BYTE alpha;
        };
        for (const Layer& layer :
             {Layer{5.0f, 0x24}, Layer{3.0f, 0x40}, Layer{1.5f, 0x70}, Layer{0.0f, 0xFF}}) {
            const Gdiplus::RectF box(r.left - layer.grow, r.top - layer.grow,
                                     r.Width() + 2 * layer.grow, r.Height() + 2 * layer.grow);
            const float radius = std::min(box.Width, box.Height) / 2;
            Gdiplus::GraphicsPath path;
            path.AddArc(box.X, box.Y, 2 * radius, 2 * radius, 180, 90);
            path.AddArc(box.GetRight() - 2 * radius, box.Y, 2 * radius, 2 * radius, 270, 90);
            path.AddArc(box.GetRight() - 2 * radius, box.GetBottom() - 2 * radius, 2 * radius,
                        2 * radius, 0, 90);
            path.AddArc(box.X, box.GetBottom() - 2 * radius, 2 * radius, 2 * radius, 90, 90);
            path.CloseFigure();
            auto argb = [&](COLORREF c) {
                return Gdiplus::Color(layer.alpha, GetRValue(c), GetGValue(c), GetBValue(c));
            };
            if (strip.colours.size() == 1) {
                Gdiplus::SolidBrush fill(argb(strip.colours.front()));
                g.FillPath(&fill, &path);
                continue;
            }
            // The brush spans the box and a pixel more, so that no stop wraps
            // round at its edges.
            const Gdiplus::RectF span(box.X - 1, box.Y - 1, box.Width + 2, box.Height + 2);
            Gdiplus::LinearGradientBrush fill(
                span, argb(strip.colours.front()), argb(strip.colours.back()),
                strip.bVertical ? Gdiplus::LinearGradientModeVertical
                                : Gdiplus::LinearGradientModeHorizontal);
            std::vector<Gdiplus::Color> colours;
            std::vector<Gdiplus::REAL> places;
            const size_t count = strip.colours.size();
            for (size_t i = 0; i < count; ++i) {
                colours.push_back(argb(strip.colours[i]));
                places.push_back(static_cast<Gdiplus::REAL>(i) / (count - 1));
            }
            fill.SetInterpolationColors(colours.data(), places.data(), static_cast<INT>(count));
            g.FillPath(&fill, &path);
        }
        Gdiplus::SolidBrush sheen(Gdiplus::Color(0x40, 0xFF, 0xFF, 0xFF));
        if (strip.bVertical)
            g.FillRectangle(&sheen, r.left + 2, r.top + 2, 2, std::max(0, r.Height() - 4));
        else
            g.FillRectangle(&sheen, r.left + 2, r.top + 2, std::max(0, r.Width() - 4), 2);
    }
    g.SetSmoothingMode(smoothing);
}

void KeyboardCtrl::DrawUserLightMode(Gdiplus::Graphics& g, int, int)
{
    if (!m_pDrawing) return;
    const LookInputs& in = *m_pDrawing;
    for (const KeyLookInputs& key : in.keys)
        if (Redrawn(key.rect)) DrawLitCap(g, key.rect, 0, Opaque(key.colour), false);
}

KeyboardCtrl::LabelFit KeyboardCtrl::FitLabel(const CString& label, int keyWidth, int keyHeight)
{
    HDC screen = GetDC(nullptr);
    LabelFit fit;
    {
        Gdiplus::Graphics g(screen);
        g.SetTextRenderingHint(m_textRenderingHint);
        const LabelFace face = ReadLabelFace();
        CAutoLock lock(m_keyLock);
        std::vector<KeyLookInputs> keys;
        ReadKeyInputs(keys);
        LabelFonts fonts(face, m_labelFit, WordSize(g, face, keys));
        fit = fonts.Fit(g, label, LabelBox(CRect(0, 0, keyWidth, keyHeight)));
    }
    ReleaseDC(nullptr, screen);
    return fit;
}

void KeyboardCtrl::DrawRoundRectange(Gdiplus::Graphics& g, int x, int y, int w, int h, int radius,
                                     Gdiplus::ARGB fill, int penWidth, Gdiplus::ARGB penColor)
{
    if (h < 12) h = 12;
    const int d = radius * 2;
    Gdiplus::GraphicsPath path;
    if (d > 0) {
        path.AddArc(x, y, d, d, 180, 90);
        path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddArc(x, y + h - d, d, d, 90, 90);
        path.CloseFigure();
    } else {
        path.AddRectangle(Gdiplus::Rect(x, y, w, h));
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
    g.FillPath(&brush, &path);
    if (penWidth != 0) {
        Gdiplus::Pen pen(Gdiplus::Color(penColor), static_cast<Gdiplus::REAL>(penWidth));
        g.DrawPath(&pen, &path);
    }
}

}  // namespace WEXA
