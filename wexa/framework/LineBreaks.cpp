// LineBreaks: the line breaking rules of East Asian text and the greedy
// wrapping that applies them.
#include "LineBreaks.h"

#include <cwchar>
#include <utility>

namespace WEXA {

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == 0x3000;
}

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Ideographs beyond the first plane: their high surrogates (planes 2 and 3).
bool IsIdeographHighSurrogate(wchar_t c)
{
    return c >= 0xD840 && c <= 0xD8BF;
}

// Letters of East Asian scripts (ideographs, kana, hangul): what a number's
// measure word is made of.
bool IsEastAsianLetter(wchar_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005 || IsIdeographHighSurrogate(c);
}

// The character at i, a low surrogate standing for its pair.
wchar_t At(const wchar_t* s, int i)
{
    if (i > 0 && IsLowSurrogate(s[i]) && IsHighSurrogate(s[i - 1])) return s[i - 1];
    return s[i];
}

// Whether a line would split a surrogate pair by starting at i.
bool InsidePair(const wchar_t* s, int n, int i)
{
    return i > 0 && i < n && IsLowSurrogate(s[i]) && IsHighSurrogate(s[i - 1]);
}

bool IsDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= 0xFF10 && c <= 0xFF19);
}

// What a number holds besides digits: separators and a per cent sign.
bool IsNumberPart(wchar_t c)
{
    return IsDigit(c) || c == L'.' || c == L',' || c == L':' || c == L'%' || c == 0xFF05;
}

// Whether a number (digits with their separators, standing apart from Latin
// letters) ends at p.
bool NumberEndsAt(const wchar_t* s, int p)
{
    if (!IsDigit(s[p]) && s[p] != L'%' && s[p] != 0xFF05) return false;
    bool digit = false;
    int q = p;
    for (; q >= 0 && IsNumberPart(s[q]); --q) digit = digit || IsDigit(s[q]);
    if (!digit) return false;
    return q < 0 || IsSpace(s[q]) || LineBreaks::IsEastAsian(At(s, q)) ||
           LineBreaks::IsOpening(s[q]);
}

// Whether a number starts at i.
bool NumberStartsAt(const wchar_t* s, int n, int i)
{
    if (!IsDigit(s[i])) return false;
    int q = i;
    while (q < n && IsNumberPart(s[q])) ++q;
    return q >= n || IsSpace(s[q]) || LineBreaks::IsEastAsian(At(s, q)) ||
           LineBreaks::IsClosing(s[q]);
}

// One past the last character before i that is not a space.
int TrimEnd(const wchar_t* s, int start, int i)
{
    while (i > start && IsSpace(s[i - 1])) --i;
    return i;
}

// The last candidate (ascending) whose line from start fits, -1 when the first
// does not. Longer lines are never narrower: a binary search.
int LastFitting(const wchar_t* s, int start, const std::vector<int>& candidates,
                const LineBreaks::Fits& fits)
{
    auto fitsAt = [&](int i) {
        const int end = TrimEnd(s, start, i);
        return end > start && fits(s + start, end - start, true);
    };
    if (candidates.empty() || !fitsAt(candidates.front())) return -1;
    size_t lo = 0, hi = candidates.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fitsAt(candidates[mid]))
            lo = mid;
        else
            hi = mid - 1;
    }
    return candidates[lo];
}

// Whether a line is one East Asian character (a surrogate pair counts as
// one) and the closing punctuation after it, as "更。" alone at a notice's end.
bool IsLoneCharacter(const wchar_t* s, int start, int end)
{
    while (end > start && (IsSpace(s[end - 1]) || LineBreaks::IsClosing(s[end - 1]))) --end;
    if (end - start == 2 && IsHighSurrogate(s[start]) && IsLowSurrogate(s[start + 1]))
        return IsIdeographHighSurrogate(s[start]);
    return end - start == 1 && LineBreaks::IsEastAsian(s[start]) &&
           !LineBreaks::IsOpening(s[start]);
}

// Lines of one paragraph (no line breaks in it): each as its first character
// and one past its last.
void WrapParagraph(const wchar_t* s, int n, bool last, const LineBreaks::Fits& fits,
                   std::vector<std::wstring>& lines)
{
    if (n == 0 || fits(s, n, !last)) {
        lines.emplace_back(s, size_t(n));
        return;
    }
    const std::vector<bool> units = LineBreaks::Opportunities(s, n, true);
    const std::vector<bool> loose = LineBreaks::Opportunities(s, n, false);
    std::vector<std::pair<int, int>> spans;
    int start = 0;
    while (start < n) {
        if (fits(s + start, n - start, !last)) {
            spans.emplace_back(start, n);
            break;
        }
        int next = -1;
        for (const std::vector<bool>* rule : {&units, &loose}) {
            std::vector<int> candidates;
            for (int i = start + 1; i < n; ++i)
                if ((*rule)[size_t(i)]) candidates.push_back(i);
            next = LastFitting(s, start, candidates, fits);
            if (next > 0) break;
        }
        if (next < 0) {
            // One unit longer than the line: as many characters as fit (one at
            // least), then back to a place where no punctuation rule breaks.
            std::vector<int> candidates;
            for (int i = start + 1; i < n; ++i)
                if (!InsidePair(s, n, i)) candidates.push_back(i);
            int cut = LastFitting(s, start, candidates, fits);
            if (cut < 0) cut = candidates.empty() ? n : candidates.front();
            auto breaksARule = [&](int at) {
                return at < n && (InsidePair(s, n, at) || LineBreaks::IsClosing(s[at]) ||
                                  LineBreaks::IsOpening(s[at - 1]));
            };
            int kept = cut;
            while (kept > start + 1 && breaksARule(kept)) --kept;
            // Where no place keeps the rules, the longest line that fits.
            next = breaksARule(kept) ? cut : kept;
        }
        const int end = TrimEnd(s, start, next);
        spans.emplace_back(start, end > start ? end : next);
        start = next;
        while (start < n && IsSpace(s[start])) ++start;
    }
    // A last line of one character and its full stop is balanced: the unit
    // before it goes down too where the last line then still fits, so the
    // paragraph keeps its number of lines.
    const size_t count = spans.size();
    if (count >= 2 && IsLoneCharacter(s, spans[count - 1].first, spans[count - 1].second)) {
        const int before = spans[count - 2].first, from = spans[count - 1].first;
        for (int i = from - 1; i > before; --i) {
            if (!units[size_t(i)]) continue;
            if (TrimEnd(s, before, i) > before && fits(s + i, n - i, !last)) {
                spans[count - 2].second = TrimEnd(s, before, i);
                spans[count - 1].first = i;
            }
            break;
        }
    }
    for (const std::pair<int, int>& span : spans)
        lines.emplace_back(s + span.first, size_t(span.second - span.first));
}

}  // namespace

bool LineBreaks::HasEastAsian(const wchar_t* text, int length)
{
    if (!text) return false;
    if (length < 0) length = static_cast<int>(wcslen(text));
    for (int i = 0; i < length; ++i)
        if (IsEastAsian(text[i])) return true;
    return false;
}

bool LineBreaks::IsEastAsian(wchar_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE1F) ||
           (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           IsIdeographHighSurrogate(c);
}

bool LineBreaks::IsClosing(wchar_t c)
{
    static const wchar_t kClosing[] =
        L"!),.:;?]}"
        L"\x00B0\x00B7\x2019\x201D\x2025\x2026\x2030\x2032\x2033\x2103\x30FB"
        L"\x3001\x3002\x3005\x3009\x300B\x300D\x300F\x3011\x3015\x3017\x3019\x301B\x301E"
        L"\x3041\x3043\x3045\x3047\x3049\x3063\x3083\x3085\x3087\x308E\x309D\x309E"
        L"\x30A1\x30A3\x30A5\x30A7\x30A9\x30C3\x30E3\x30E5\x30E7\x30EE\x30F5\x30F6\x30FC"
        L"\xFE50\xFE51\xFE52\xFE54\xFE55\xFE56\xFE57\xFE5A\xFE5C\xFE5E"
        L"\xFF01\xFF05\xFF09\xFF0C\xFF0E\xFF1A\xFF1B\xFF1F\xFF3D\xFF5D\xFF5E\xFF60"
        L"\xFF61\xFF63\xFF64\xFF65";
    return c != 0 && wcschr(kClosing, c) != nullptr;
}

bool LineBreaks::IsOpening(wchar_t c)
{
    static const wchar_t kOpening[] =
        L"([{"
        L"\x2018\x201C\x3008\x300A\x300C\x300E\x3010\x3014\x3016\x3018\x301A\x301D"
        L"\xFE59\xFE5B\xFE5D\xFF08\xFF3B\xFF5B\xFF5F\xFF62";
    return c != 0 && wcschr(kOpening, c) != nullptr;
}

std::vector<bool> LineBreaks::Opportunities(const wchar_t* text, int length, bool bindNumbers)
{
    if (!text || length < 0) length = text ? static_cast<int>(wcslen(text)) : 0;
    std::vector<bool> allowed(size_t(length), false);
    for (int i = 1; i < length; ++i) {
        const wchar_t c = text[i];
        if (IsSpace(c) || c == L'\n' || InsidePair(text, length, i)) continue;
        int p = i - 1;
        bool spaces = false;
        while (p >= 0 && IsSpace(text[p])) {
            --p;
            spaces = true;
        }
        if (p < 0) continue;
        const wchar_t before = At(text, p);
        if (IsClosing(c) || IsOpening(before)) continue;
        if (bindNumbers && ((IsEastAsianLetter(before) && NumberStartsAt(text, length, i)) ||
                            (NumberEndsAt(text, p) && IsEastAsianLetter(c))))
            continue;
        allowed[size_t(i)] = spaces || IsEastAsian(before) || IsEastAsian(c);
    }
    return allowed;
}

std::wstring LineBreaks::Wrap(const wchar_t* text, int length, const Fits& fits)
{
    if (!text) return std::wstring();
    if (length < 0) length = static_cast<int>(wcslen(text));
    std::vector<std::wstring> lines;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != L'\n') continue;
        std::vector<std::wstring> paragraph;
        WrapParagraph(text + start, i - start, i == length, fits, paragraph);
        lines.insert(lines.end(), paragraph.begin(), paragraph.end());
        start = i + 1;
    }
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += L'\n';
        out += lines[i];
    }
    return out;
}

}  // namespace WEXA
