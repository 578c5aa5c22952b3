// GlyphFaces: character maps of fonts, the choice of a face that holds a
// text's characters, and text drawing that falls back to such a face.
#include "GlyphFaces.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>

#include "CLock.h"
#include "GdiOwners.h"
#include "LineBreaks.h"

namespace WEXA {

namespace {

UINT32 Read16(const BYTE* p)
{
    return (UINT32(p[0]) << 8) | p[1];
}
UINT32 Read32(const BYTE* p)
{
    return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | p[3];
}

// Characters that take no glyph of their own: spaces and controls, the
// soft hyphen, zero-width marks and joiners, directional marks, variation
// selectors and the byte-order mark.
bool NeedsNoGlyph(UINT32 c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x2064) || c == 0x3000 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
}

// Calls each(code point) for every character of the text that needs a glyph;
// a lone surrogate counts as the replacement character.
template <typename Each>
void ForEachDrawn(const wchar_t* text, int length, Each each)
{
    if (!text) return;
    if (length < 0) length = static_cast<int>(wcslen(text));
    for (int i = 0; i < length; ++i) {
        UINT32 c = static_cast<UINT16>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            const UINT32 low = static_cast<UINT16>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (!NeedsNoGlyph(c)) each(c);
    }
}

bool InRanges(const GlyphFaces::Ranges& ranges, UINT32 c)
{
    auto it =
        std::upper_bound(ranges.begin(), ranges.end(), c,
                         [](UINT32 v, const std::pair<UINT32, UINT32>& r) { return v < r.first; });
    if (it == ranges.begin()) return false;
    --it;
    return c >= it->first && c <= it->second;
}

// Adds [first, last] to a list that is sorted and merged at the end.
void Add(GlyphFaces::Ranges& ranges, UINT32 first, UINT32 last)
{
    if (first > last) return;
    if (!ranges.empty() && ranges.back().second + 1 == first) {
        ranges.back().second = last;
        return;
    }
    ranges.emplace_back(first, last);
}

void Normalise(GlyphFaces::Ranges& ranges)
{
    std::sort(ranges.begin(), ranges.end());
    GlyphFaces::Ranges merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    ranges.swap(merged);
}

// Format 4: segments of 16-bit characters; a character whose glyph works
// out to 0 has none.
bool ParseFormat4(const BYTE* sub, size_t avail, GlyphFaces::Ranges& out)
{
    if (avail < 14) return false;
    const size_t length = std::min<size_t>(Read16(sub + 2), avail);
    const UINT32 segments = Read16(sub + 6) / 2;
    const size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 offsets = deltas + 2 * segments;
    if (segments == 0 || offsets + 2 * segments > length) return false;
    for (UINT32 s = 0; s < segments; ++s) {
        const UINT32 end = Read16(sub + ends + 2 * s);
        const UINT32 start = Read16(sub + starts + 2 * s);
        const UINT32 delta = Read16(sub + deltas + 2 * s);
        const size_t rangeOffsetAt = offsets + 2 * s;
        const UINT32 rangeOffset = Read16(sub + rangeOffsetAt);
        if (start > end) continue;
        const UINT32 last = end == 0xFFFF ? 0xFFFE : end;  // the closing segment
        if (rangeOffset == 0) {
            // Glyph (c + delta) mod 65536: only one character can land on 0.
            const UINT32 none = (0x10000 - delta) & 0xFFFF;
            if (none >= start && none <= last) {
                if (none > start) Add(out, start, none - 1);
                Add(out, none + 1, last);
            } else {
                Add(out, start, last);
            }
            continue;
        }
        for (UINT32 c = start; c <= last; ++c) {
            const size_t at = rangeOffsetAt + rangeOffset + 2 * (c - start);
            if (at + 2 > length) break;
            if (Read16(sub + at) != 0) Add(out, c, c);
        }
    }
    return true;
}

// Format 12: groups of characters with consecutive glyphs.
bool ParseFormat12(const BYTE* sub, size_t avail, GlyphFaces::Ranges& out)
{
    if (avail < 16) return false;
    const size_t length = std::min<size_t>(Read32(sub + 4), avail);
    const UINT32 groups = Read32(sub + 12);
    // Divided, not multiplied: twelve bytes a group of a 32-bit count wrap a
    // 32-bit size.
    if (length < 16 || groups > (length - 16) / 12) return false;
    for (UINT32 g = 0; g < groups; ++g) {
        const BYTE* p = sub + 16 + size_t(g) * 12;
        UINT32 first = Read32(p);
        const UINT32 last = std::min<UINT32>(Read32(p + 4), 0x10FFFF);
        if (Read32(p + 8) == 0) ++first;  // the first character maps to "no glyph"
        Add(out, first, last);
    }
    return true;
}

// ---- the registry ----

struct Face
{
    bool known = false;  // the ranges were read
    GlyphFaces::Ranges ranges;
    std::unique_ptr<Gdiplus::FontFamily> family;  // registered private faces only
};

struct Registry
{
    CCriticalLock lock;
    std::map<std::wstring, std::unique_ptr<Face>> faces;  // by lower-case name
    std::vector<std::wstring> fallback;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // lives as long as the process
    return *registry;
}

std::wstring Lower(const wchar_t* s)
{
    std::wstring out(s ? s : L"");
    for (wchar_t& c : out) c = static_cast<wchar_t>(towlower(c));
    return out;
}

const std::vector<std::wstring>& DefaultFallback()
{
    // Symbol faces first (arrows and signs; their Latin matches the library's
    // face better than a Chinese face's), then the faces of the simplified and
    // the traditional Chinese windows, then faces of hosts without them: there
    // too a face made for signs comes before the Chinese ones, whose arrows are
    // hairlines that fade to grey on a key cap.
    static const std::vector<std::wstring> faces = {L"Segoe UI Symbol",
                                                    L"Segoe UI",
                                                    L"Arial Unicode MS",
                                                    L"Lucida Sans Unicode",
                                                    L"Microsoft YaHei",
                                                    L"SimHei",
                                                    L"SimSun",
                                                    L"Microsoft JhengHei",
                                                    L"PMingLiU",
                                                    L"MingLiU",
                                                    L"DejaVu Sans",
                                                    L"WenQuanYi Micro Hei",
                                                    L"Noto Sans CJK SC",
                                                    L"Noto Sans CJK TC",
                                                    L"Arial"};
    return faces;
}

// The installed face's character map through GDI; false when no face of
// that very name is installed (GDI would hand out another one).
bool ReadInstalledFace(const wchar_t* name, GlyphFaces::Ranges& ranges)
{
    Gdiplus::FontFamily family(name, nullptr);
    if (family.GetLastStatus() != Gdiplus::Ok || !family.IsAvailable()) return false;
    gdi::MemoryDC dc(nullptr);
    if (!dc) return false;
    LOGFONTW lf = {};
    lf.lfHeight = -16;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, name, LF_FACESIZE);
    gdi::Font font(::CreateFontIndirectW(&lf));
    bool ok = false;
    if (font) {
        gdi::Selection select(dc, font);
        wchar_t chosen[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, chosen);
        if (lstrcmpiW(chosen, name) == 0) {
            const DWORD tag = 0x70616D63;  // "cmap"
            const DWORD size = ::GetFontData(dc, tag, 0, nullptr, 0);
            if (size != GDI_ERROR && size > 0) {
                std::vector<BYTE> table(size);
                if (::GetFontData(dc, tag, 0, table.data(), size) == size)
                    ok = GlyphFaces::ParseCmap(table.data(), table.size(), ranges);
            }
        }
    }
    return ok;
}

Face* FindFace(Registry& r, const wchar_t* name)
{
    const std::wstring key = Lower(name);
    auto it = r.faces.find(key);
    if (it != r.faces.end()) return it->second.get();
    std::unique_ptr<Face> face(new Face);
    face->known = !key.empty() && ReadInstalledFace(name, face->ranges);
    Face* raw = face.get();
    r.faces.emplace(key, std::move(face));
    return raw;
}

std::wstring FamilyName(const Gdiplus::Font* font)
{
    if (!font) return std::wstring();
    Gdiplus::FontFamily family;
    if (font->GetFamily(&family) != Gdiplus::Ok) return std::wstring();
    wchar_t name[LF_FACESIZE] = {};
    if (family.GetFamilyName(name, LANG_NEUTRAL) != Gdiplus::Ok) return std::wstring();
    return name;
}

// The style the font was asked for. Some GDI+ (Wine's) report a face that is
// heavier than regular by design (the library's medium face) as bold, also for
// a font asked regular: that weight is the face's own, and the face taking
// over the text keeps its own regular rather than a widened, emboldened one.
int StyleAsked(const Gdiplus::Font* font)
{
    int style = font->GetStyle();
    if (!(style & Gdiplus::FontStyleBold)) return style;
    Gdiplus::FontFamily own;
    if (font->GetFamily(&own) != Gdiplus::Ok) return style;
    Gdiplus::Font regular(&own, font->GetSize(), Gdiplus::FontStyleRegular, font->GetUnit());
    if (regular.GetLastStatus() == Gdiplus::Ok && (regular.GetStyle() & Gdiplus::FontStyleBold))
        style &= ~Gdiplus::FontStyleBold;
    return style;
}

// A font in the face (a registered private face before an installed one) at
// the size and unit given, in the style given or, failing that, regular; null
// when it cannot be made.
std::unique_ptr<Gdiplus::Font> MakeFont(const std::wstring& face, Gdiplus::REAL size, int style,
                                        Gdiplus::Unit unit)
{
    std::unique_ptr<Gdiplus::FontFamily> family;
    {
        Registry& r = TheRegistry();
        CAutoLock lock(r.lock);
        auto it = r.faces.find(Lower(face.c_str()));
        if (it != r.faces.end() && it->second->family) family.reset(it->second->family->Clone());
    }
    if (!family) family.reset(new Gdiplus::FontFamily(face.c_str(), nullptr));
    if (!family || family->GetLastStatus() != Gdiplus::Ok) return nullptr;
    std::unique_ptr<Gdiplus::Font> made(new Gdiplus::Font(family.get(), size, style, unit));
    if (made->GetLastStatus() != Gdiplus::Ok) {
        // A face without the asked style (a regular-only symbol face).
        made.reset(new Gdiplus::Font(family.get(), size, Gdiplus::FontStyleRegular, unit));
        if (made->GetLastStatus() != Gdiplus::Ok) return nullptr;
    }
    return made;
}

// A font like the given one in another face; null when it cannot be made.
std::unique_ptr<Gdiplus::Font> FontInFace(const Gdiplus::Font* font, const std::wstring& face)
{
    if (face.empty()) return nullptr;
    return MakeFont(face, font->GetSize(), StyleAsked(font), font->GetUnit());
}

// The font without its underline; null when it has none.
std::unique_ptr<Gdiplus::Font> WithoutUnderline(const Gdiplus::Font* font)
{
    const int style = font->GetStyle();
    if (!(style & Gdiplus::FontStyleUnderline)) return nullptr;
    return MakeFont(FamilyName(font), font->GetSize(),
                    StyleAsked(font) & ~Gdiplus::FontStyleUnderline, font->GetUnit());
}

// The line under a text drawn with the font in the layout: as wide as the
// glyphs, a little below their baseline, whole pixels thick, in the text's
// brush.
void DrawUnderline(Gdiplus::Graphics& g, const wchar_t* text, int length, const Gdiplus::Font* font,
                   const Gdiplus::RectF& layout, const Gdiplus::StringFormat* format,
                   const Gdiplus::Brush* brush)
{
    const int n = length < 0 ? static_cast<int>(wcslen(text)) : length;
    if (n <= 0) return;
    std::unique_ptr<Gdiplus::StringFormat> measure(
        format ? format->Clone() : Gdiplus::StringFormat::GenericDefault()->Clone());
    if (!measure) return;
    Gdiplus::CharacterRange whole(0, n);
    measure->SetMeasurableCharacterRanges(1, &whole);
    Gdiplus::Region region;
    if (g.MeasureCharacterRanges(text, n, font, layout, measure.get(), 1, &region) != Gdiplus::Ok)
        return;
    Gdiplus::RectF glyphs;
    if (region.GetBounds(&glyphs, &g) != Gdiplus::Ok || glyphs.Width <= 0) return;
    Gdiplus::FontFamily family;
    if (font->GetFamily(&family) != Gdiplus::Ok) return;
    const int style = font->GetStyle();
    const Gdiplus::REAL spacing = family.GetLineSpacing(style);
    const Gdiplus::REAL line = font->GetHeight(&g);
    if (spacing <= 0 || line <= 0) return;
    // The line's top by the format's line alignment (the measured region's
    // top does not follow it under Wine); the text is one line.
    Gdiplus::REAL top = layout.Y;
    const Gdiplus::StringAlignment vertical = measure->GetLineAlignment();
    if (vertical == Gdiplus::StringAlignmentCenter)
        top += (layout.Height - line) / 2.0f;
    else if (vertical == Gdiplus::StringAlignmentFar)
        top += layout.Height - line;
    const Gdiplus::REAL baseline = top + family.GetCellAscent(style) * line / spacing;
    const Gdiplus::REAL size = line * family.GetEmHeight(style) / spacing;
    const int thick = std::max(1, static_cast<int>(size / 14.0f + 0.5f));
    const int under = static_cast<int>(baseline + std::max(1.0f, size / 10.0f) + 0.5f);
    const int left = static_cast<int>(glyphs.X + 0.5f);
    const int right = static_cast<int>(glyphs.X + glyphs.Width + 0.5f);
    if (right <= left) return;
    const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    g.FillRectangle(brush, Gdiplus::Rect(left, under, right - left, thick));
    g.SetSmoothingMode(smoothing);
}

// Whether GDI+ would wrap the text's lines in the layout.
bool WrapsLines(const Gdiplus::StringFormat* format, const Gdiplus::RectF& layout)
{
    if (!(layout.Width > 0.0f)) return false;
    const INT flags = format ? format->GetFormatFlags() : 0;
    return !(flags &
             (Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsDirectionVertical));
}

// The text with the library's line breaks for the layout, measured in the font
// it is drawn in (GDI+ itself tells whether a line fits); false when GDI+ lays
// the text out alone.
bool BreakLines(Gdiplus::Graphics& g, const wchar_t* text, int length, const Gdiplus::Font* drawn,
                const Gdiplus::RectF& layout, const Gdiplus::StringFormat* format,
                std::wstring& broken)
{
    if (!text || !drawn) return false;
    const int n = length < 0 ? static_cast<int>(wcslen(text)) : length;
    if (n <= 0 || !WrapsLines(format, layout) || !LineBreaks::HasEastAsian(text, n)) return false;
    const Gdiplus::RectF room(0.0f, 0.0f, layout.Width, 1.0e6f);
    std::wstring followed;
    auto fits = [&](const wchar_t* line, int count, bool broken) {
        // A line that a line break follows: GDI+ under Wine fits the break
        // into the line's width too (else it breaks the line once more), so
        // the line is measured with the break and a next line after it.
        if (broken) {
            followed.assign(line, size_t(count));
            followed += L"\nx";
            line = followed.c_str();
            count = static_cast<int>(followed.size());
        }
        Gdiplus::RectF bounds;
        INT fitted = 0, lines = 0;
        if (g.MeasureString(line, count, drawn, room, format, &bounds, &fitted, &lines) !=
            Gdiplus::Ok)
            return true;
        return lines <= (broken ? 2 : 1);
    };
    broken = LineBreaks::Wrap(text, n, fits);
    return broken.compare(0, std::wstring::npos, text, size_t(n)) != 0;
}

}  // namespace

bool GlyphFaces::ParseCmap(const BYTE* cmap, size_t size, Ranges& ranges)
{
    ranges.clear();
    if (!cmap || size < 4) return false;
    const UINT32 count = Read16(cmap + 2);
    if (4 + size_t(count) * 8 > size) return false;
    bool any = false;
    for (UINT32 i = 0; i < count; ++i) {
        const BYTE* record = cmap + 4 + size_t(i) * 8;
        const UINT32 platform = Read16(record), encoding = Read16(record + 2);
        const size_t offset = Read32(record + 4);
        // Unicode subtables: platform 0, or Windows with Unicode BMP / full.
        if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
        if (offset > size || size - offset < 2) continue;  // no sum that can wrap
        const BYTE* sub = cmap + offset;
        const UINT32 format = Read16(sub);
        if (format == 4)
            any = ParseFormat4(sub, size - offset, ranges) || any;
        else if (format == 12)
            any = ParseFormat12(sub, size - offset, ranges) || any;
    }
    Normalise(ranges);
    return any;
}

bool GlyphFaces::ParseFontFile(const BYTE* font, size_t size, Ranges& ranges)
{
    ranges.clear();
    if (!font || size < 12) return false;
    size_t base = 0;
    if (Read32(font) == 0x74746366) {  // "ttcf": the collection's first font
        if (size < 16 || Read32(font + 8) == 0) return false;
        base = Read32(font + 12);
        if (base > size || size - base < 12) return false;  // no sum that can wrap
    }
    const UINT32 tables = Read16(font + base + 4);
    if (base + 12 + size_t(tables) * 16 > size) return false;
    for (UINT32 i = 0; i < tables; ++i) {
        const BYTE* record = font + base + 12 + size_t(i) * 16;
        if (Read32(record) != 0x636D6170) continue;  // "cmap"
        const size_t offset = Read32(record + 8), length = Read32(record + 12);
        if (offset > size || length > size - offset) return false;
        return ParseCmap(font + offset, length, ranges);
    }
    return false;
}

int GlyphFaces::Missing(const Ranges& ranges, const wchar_t* text, int length)
{
    int missing = 0;
    ForEachDrawn(text, length, [&](UINT32 c) {
        if (!InRanges(ranges, c)) ++missing;
    });
    return missing;
}

bool GlyphFaces::Covers(const Ranges& ranges, const wchar_t* text, int length)
{
    return Missing(ranges, text, length) == 0;
}

int GlyphFaces::Choose(const wchar_t* text, int length,
                       const std::vector<const Ranges*>& candidates)
{
    int best = -1, fewest = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i]) continue;
        const int missing = Missing(*candidates[i], text, length);
        if (missing == 0) return static_cast<int>(i);
        if (best < 0 || missing < fewest) {
            best = static_cast<int>(i);
            fewest = missing;
        }
    }
    return best;
}

void GlyphFaces::RegisterFace(const Gdiplus::FontFamily* family, const BYTE* font, size_t size)
{
    if (!family || family->GetLastStatus() != Gdiplus::Ok) return;
    wchar_t name[LF_FACESIZE] = {};
    if (family->GetFamilyName(name, LANG_NEUTRAL) != Gdiplus::Ok || !name[0]) return;
    std::unique_ptr<Face> face(new Face);
    face->known = ParseFontFile(font, size, face->ranges);
    face->family.reset(family->Clone());
    Registry& r = TheRegistry();
    CAutoLock lock(r.lock);
    r.faces[Lower(name)] = std::move(face);
}

const GlyphFaces::Ranges* GlyphFaces::FaceRanges(const wchar_t* face)
{
    Registry& r = TheRegistry();
    CAutoLock lock(r.lock);
    Face* found = FindFace(r, face);
    return found->known ? &found->ranges : nullptr;
}

std::vector<std::wstring> GlyphFaces::FallbackFaces()
{
    Registry& r = TheRegistry();
    CAutoLock lock(r.lock);
    return r.fallback.empty() ? DefaultFallback() : r.fallback;
}

void GlyphFaces::SetFallbackFaces(const std::vector<std::wstring>& faces)
{
    Registry& r = TheRegistry();
    CAutoLock lock(r.lock);
    r.fallback = faces;
}

std::wstring GlyphFaces::FaceFor(const Gdiplus::Font* font, const wchar_t* text, int length)
{
    if (!font || !text) return std::wstring();
    // Plain Latin text never needs another face: decided without a lookup.
    bool plain = true;
    for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
        if (static_cast<UINT16>(text[i]) > 0x7E) {
            plain = false;
            break;
        }
    if (plain) return std::wstring();
    const std::wstring own = FamilyName(font);
    const Ranges* ownRanges = FaceRanges(own.c_str());
    if (!ownRanges || Covers(*ownRanges, text, length)) return std::wstring();
    const std::vector<std::wstring> faces = FallbackFaces();
    std::vector<const Ranges*> candidates;
    candidates.reserve(faces.size() + 1);
    candidates.push_back(ownRanges);
    for (const std::wstring& face : faces) candidates.push_back(FaceRanges(face.c_str()));
    const int chosen = Choose(text, length, candidates);
    return chosen <= 0 ? std::wstring() : faces[chosen - 1];
}

std::wstring GlyphFaces::SignFaceFor(const wchar_t* text, int length)
{
    if (!text) return std::wstring();
    for (const std::wstring& face : FallbackFaces()) {
        const Ranges* ranges = FaceRanges(face.c_str());
        if (ranges && Covers(*ranges, text, length)) return face;
    }
    return std::wstring();
}

Gdiplus::Status GlyphFaces::DrawString(Gdiplus::Graphics& g, const wchar_t* text, int length,
                                       const Gdiplus::Font* font, const Gdiplus::RectF& layout,
                                       const Gdiplus::StringFormat* format,
                                       const Gdiplus::Brush* brush)
{
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, text, length));
    const Gdiplus::Font* drawn = other ? other.get() : font;
    std::wstring broken;
    if (BreakLines(g, text, length, drawn, layout, format, broken)) {
        text = broken.c_str();
        length = static_cast<int>(broken.size());
    }
    // GDI+ under Wine leaves an underlined font's line out: the text is drawn
    // without it and the line added here, the same on every system.
    if (std::unique_ptr<Gdiplus::Font> plain = WithoutUnderline(drawn)) {
        const Gdiplus::Status status =
            g.DrawString(text, length, plain.get(), layout, format, brush);
        if (status == Gdiplus::Ok)
            DrawUnderline(g, text, length, plain.get(), layout, format, brush);
        return status;
    }
    return g.DrawString(text, length, drawn, layout, format, brush);
}

Gdiplus::Status GlyphFaces::DrawString(Gdiplus::Graphics& g, const wchar_t* text, int length,
                                       const Gdiplus::Font* font, const Gdiplus::PointF& origin,
                                       const Gdiplus::Brush* brush)
{
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, text, length));
    return g.DrawString(text, length, other ? other.get() : font, origin, brush);
}

Gdiplus::Status GlyphFaces::DrawString(Gdiplus::Graphics& g, const wchar_t* text, int length,
                                       const Gdiplus::Font* font, const Gdiplus::PointF& origin,
                                       const Gdiplus::StringFormat* format,
                                       const Gdiplus::Brush* brush)
{
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, text, length));
    return g.DrawString(text, length, other ? other.get() : font, origin, format, brush);
}

Gdiplus::Status GlyphFaces::MeasureString(Gdiplus::Graphics& g, const wchar_t* text, int length,
                                          const Gdiplus::Font* font, const Gdiplus::RectF& layout,
                                          const Gdiplus::StringFormat* format,
                                          Gdiplus::RectF* bounds)
{
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, text, length));
    const Gdiplus::Font* drawn = other ? other.get() : font;
    std::wstring broken;
    if (BreakLines(g, text, length, drawn, layout, format, broken)) {
        text = broken.c_str();
        length = static_cast<int>(broken.size());
    }
    return g.MeasureString(text, length, drawn, layout, format, bounds);
}

std::wstring GlyphFaces::LaidOutText(Gdiplus::Graphics& g, const wchar_t* text, int length,
                                     const Gdiplus::Font* font, const Gdiplus::RectF& layout,
                                     const Gdiplus::StringFormat* format)
{
    if (!text) return std::wstring();
    const int n = length < 0 ? static_cast<int>(wcslen(text)) : length;
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, text, n));
    std::wstring broken;
    if (BreakLines(g, text, n, other ? other.get() : font, layout, format, broken)) return broken;
    return std::wstring(text, size_t(n));
}

std::vector<std::wstring> GlyphFaces::DrawnLines(Gdiplus::Graphics& g, const wchar_t* text,
                                                 int length, const Gdiplus::Font* font,
                                                 const Gdiplus::RectF& layout,
                                                 const Gdiplus::StringFormat* format)
{
    std::vector<std::wstring> lines;
    if (!font) return lines;
    const std::wstring laid = LaidOutText(g, text, length, font, layout, format);
    const int n = static_cast<int>(laid.size());
    std::unique_ptr<Gdiplus::Font> other = FontInFace(font, FaceFor(font, laid.c_str(), n));
    const Gdiplus::Font* drawn = other ? other.get() : font;
    std::unique_ptr<Gdiplus::StringFormat> measure(
        format ? format->Clone() : Gdiplus::StringFormat::GenericDefault()->Clone());
    if (!measure) return lines;
    // Each character (a surrogate pair as one) its own range, 32 at a time:
    // the most one measurement takes.
    std::vector<Gdiplus::CharacterRange> characters;
    for (int i = 0; i < n; ++i) {
        const bool pair = i + 1 < n && laid[size_t(i)] >= 0xD800 && laid[size_t(i)] <= 0xDBFF &&
                          laid[size_t(i) + 1] >= 0xDC00 && laid[size_t(i) + 1] <= 0xDFFF;
        characters.emplace_back(i, pair ? 2 : 1);
        if (pair) ++i;
    }
    const Gdiplus::REAL lineHeight = drawn->GetHeight(&g);
    Gdiplus::REAL lineTop = 0.0f;
    for (size_t first = 0; first < characters.size(); first += 32) {
        const INT count = static_cast<INT>(std::min<size_t>(32, characters.size() - first));
        if (measure->SetMeasurableCharacterRanges(count, &characters[first]) != Gdiplus::Ok)
            return {};
        Gdiplus::Region regions[32];
        if (g.MeasureCharacterRanges(laid.c_str(), n, drawn, layout, measure.get(), count,
                                     regions) != Gdiplus::Ok)
            return {};
        for (INT k = 0; k < count; ++k) {
            const Gdiplus::CharacterRange& range = characters[first + size_t(k)];
            Gdiplus::RectF box;
            if (laid[size_t(range.First)] == L'\n' ||
                regions[k].GetBounds(&box, &g) != Gdiplus::Ok || !(box.Width > 0.0f) ||
                !(box.Height > 0.0f))
                continue;
            if (lines.empty() || box.Y > lineTop + lineHeight / 2.0f) {
                lines.emplace_back();
                lineTop = box.Y;
            }
            lines.back().append(laid, size_t(range.First), size_t(range.Length));
        }
    }
    return lines;
}

}  // namespace WEXA
