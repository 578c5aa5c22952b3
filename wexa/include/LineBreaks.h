#pragma once
// LineBreaks: where the lines of a text that holds Chinese (or other East Asian)
// characters end when it is wrapped in a width.
//
// GDI+ breaks a line after its last space and, in a run without spaces, after
// whatever character still fits: a Chinese line may then start with a full
// stop or a closing bracket, end with an opening bracket, or lose the measure
// word of a number ("共 24" / "帧"). The library breaks such a text itself and
// hands GDI+ the lines with line breaks between them:
// - a line may end after a run of spaces (the spaces go) and between two
//   characters when one of them is East Asian;
// - never before closing punctuation (。，、；：？！）」』】》 and their kind) and
//   never after opening punctuation (（「『【《 and their kind);
// - a number and the East Asian character next to it stay together, across the
//   spaces between them ("共 24 帧" is one unit);
// - a unit longer than the line is broken where the number rule, and then the
//   punctuation rules, must give way; never inside a surrogate pair;
// - a paragraph does not end on a line of one character and its punctuation
//   ("更。" alone) where the unit before that character fits on the last line
//   too: it goes down with it, and the paragraph keeps its number of lines.
// Latin words break at spaces only, as GDI+ breaks them. A line break in the
// text always ends a line. Pure functions, any thread.
#include <functional>
#include <string>
#include <vector>

#include "WexaExport.h"

namespace WEXA {

class WEXA_API LineBreaks
{
public:
    // Whether a line breaks between this text's characters rather than at its
    // spaces only: true when it holds an East Asian character.
    static bool HasEastAsian(const wchar_t* text, int length);
    // A character of an East Asian script (ideographs, kana, hangul, and the
    // high surrogates of the ideographs beyond the first plane) or its
    // punctuation, full-width forms included: a line may break before and
    // after it. The one definition of "Chinese" that every line breaker of the
    // library uses (the wrapping here, the key caps' labels).
    static bool IsEastAsian(wchar_t c);
    // Punctuation a line never starts with, and punctuation it never ends with.
    static bool IsClosing(wchar_t c);
    static bool IsOpening(wchar_t c);
    // Where a line may start in one paragraph (no line breaks in it): entry i
    // (0 < i < length) is true when a line may end before character i, with
    // the spaces before it dropped. Entry 0 is false. Without bindNumbers a
    // number may part from the character next to it.
    static std::vector<bool> Opportunities(const wchar_t* text, int length,
                                           bool bindNumbers = true);
    // Whether a line of these characters fits the width; `broken` when a line
    // break will follow it (GDI+ under Wine wants room for that too).
    typedef std::function<bool(const wchar_t* line, int length, bool broken)> Fits;
    // The text with a line break ('\n') at the end of each line, the longest
    // lines the rules allow that fit (but for a last line of one character,
    // see above); the spaces at a break are dropped, every other character is
    // kept in order. A text whose paragraphs each fit comes back unchanged.
    static std::wstring Wrap(const wchar_t* text, int length, const Fits& fits);
};

}  // namespace WEXA
