// Where the library ends the lines of Chinese text: never before closing
// punctuation, never after opening punctuation, a number with the character
// next to it, Latin at its spaces only; a unit longer than a line is still cut
// somewhere, never inside a surrogate pair. Widths here are counted: an East
// Asian character (or a half of a surrogate pair) 2, anything else 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineBreaks.h"

using WEXA::LineBreaks;

namespace {

// Checks where LineBreaks puts its line ends, using a counted width so that no font or device is
// involved. WrapCounted hands the text to LineBreaks::Wrap with CountedWidth as the test of
// whether a piece fits, then cuts the returned string at its newlines. The first test compares
// those lines with exact expected ones and uses WithoutSpaces to see that no text went missing.
// The second runs longer notices through many widths and checks rules that must hold at each of
// them.
int CountedWidth(const wchar_t* line, int length)
{
    int width = 0;
    for (int i = 0; i < length; ++i) width += line[i] >= 0x2E80 ? 2 : 1;
    return width;
}

// Wrap returns one string with newlines at the line ends. Splitting it here lets the tests compare
// and measure single lines.
std::vector<std::wstring> WrapCounted(const std::wstring& text, int width)
{
    // The callback decides only by counted width and ignores its third argument, so expected lines
    // can be worked out by hand.
    const std::wstring wrapped = LineBreaks::Wrap(text.c_str(), int(text.size()),
                                                  [width](const wchar_t* line, int length, bool) {
                                                      return CountedWidth(line, length) <= width;
                                                  });
    // Starting with one empty line means text without a newline gives one line, and a newline at
    // the very end would give an empty last line.
    std::vector<std::wstring> lines(1);
    for (wchar_t c : wrapped) {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// A space at a line end is dropped by wrapping, as in "The animation" / "did not arrive", so
// source and result can be compared only after spaces and newlines are removed from both.
std::wstring WithoutSpaces(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\n') out += c;
    return out;
}

struct WrapCase
{
    const char* what;
    std::wstring text;
    int width;
    std::vector<std::wstring> lines;
};

TEST(LineBreaks, EndsLinesWhereChineseTextAllowsIt)
{
    // In the first row ten characters fill the width of 20 and the full stop would make 22. The
    // stop may not start a line, and one character with it counts as too little, so two go down:
    // 16 and 6. In the last row each pair counts 4, so a width of 6 has room for one and a half
    // pairs, yet each line holds one.
    const WrapCase cases[] = {
        {"a full stop goes down with the character before it, and that one not alone",
         L"\x52A8\x753B\x5DF2\x53D1\x9001\x5230\x952E\x76D8\x5C4F\x5E55\x3002",
         20,
         {L"\x52A8\x753B\x5DF2\x53D1\x9001\x5230\x952E\x76D8", L"\x5C4F\x5E55\x3002"}},
        {"a number stays with its measure word, the bracket with both",
         L"\x952E\x76D8\xFF08\x5171 24 \x5E27\xFF09\x540E",
         12,
         {L"\x952E\x76D8", L"\xFF08\x5171 24 \x5E27\xFF09", L"\x540E"}},
        {"\"sent 3 frames\" in one piece where it fits",
         L"\x53D1\x9001\x4E86 3 \x5E27\xFF08\x5171 24 \x5E27\xFF09\x540E\xFF0C\x952E\x76D8",
         16,
         {L"\x53D1\x9001\x4E86 3 \x5E27", L"\xFF08\x5171 24 \x5E27\xFF09\x540E\xFF0C",
          L"\x952E\x76D8"}},
        {"an opening bracket goes down with what it opens",
         L"\x8BF7\x70B9\x51FB\x300C\x4FDD\x5B58\x300D\x6309\x94AE",
         8,
         {L"\x8BF7\x70B9\x51FB", L"\x300C\x4FDD\x5B58\x300D", L"\x6309\x94AE"}},
        {"Latin breaks at its spaces only",
         L"The animation did not arrive",
         14,
         {L"The animation", L"did not arrive"}},
        {"a Latin name in Chinese text is kept whole",
         L"\x952E\x76D8 Kestrova-K87 \x5DF2\x65AD\x5F00",
         14,
         {L"\x952E\x76D8", L"Kestrova-K87", L"\x5DF2\x65AD\x5F00"}},
        {"a line break in the text ends a line, a text that fits is left as it is",
         L"\x4E00\x4E8C\n\x4E09\x56DB",
         40,
         {L"\x4E00\x4E8C", L"\x4E09\x56DB"}},
        {"a number too long for its unit leaves its measure word",
         L"\x5171 123456789 \x5E27",
         10,
         {L"\x5171", L"123456789", L"\x5E27"}},
        {"punctuation alone is still cut where it must be",
         L"\x3002\x3002\x3002\x3002\x3002\x3002",
         4,
         {L"\x3002\x3002", L"\x3002\x3002", L"\x3002\x3002"}},
        {"a last line of one character and its full stop takes the character before it along",
         L"\x6B64\x9375\x76E4\x7684\x8A2D\x5B9A\x6A94\x5DF2\x53EF\x518D\x6B21\x4F7F"
         L"\x7528\x4E26\x5DF2\x8F09\x5165\x3002\x8ACB\x91CD\x65B0\x9032\x884C\x8B8A"
         L"\x66F4\x3002",
         48,
         {L"\x6B64\x9375\x76E4\x7684\x8A2D\x5B9A\x6A94\x5DF2\x53EF\x518D\x6B21\x4F7F"
          L"\x7528\x4E26\x5DF2\x8F09\x5165\x3002\x8ACB\x91CD\x65B0\x9032\x884C",
          L"\x8B8A\x66F4\x3002"}},
        {"a number goes down whole with the character it counts",
         L"\x53D1\x9001\x4E86 24 \x5E27\x505C\x3002",
         14,
         {L"\x53D1\x9001", L"\x4E86 24 \x5E27\x505C\x3002"}},
        {"where the last line cannot take more, the lone character stays",
         L"\x4E00\x4E8C\x4E09\x3002",
         4,
         {L"\x4E00\x4E8C", L"\x4E09\x3002"}},
        {"a surrogate pair is never split",
         L"\xD840\xDC00\xD840\xDC01\xD840\xDC02",
         6,
         {L"\xD840\xDC00", L"\xD840\xDC01", L"\xD840\xDC02"}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> lines = WrapCounted(c.text, c.width);
        EXPECT_EQ(lines, c.lines);
        std::wstring joined;
        for (const std::wstring& line : lines) joined += line;
        // Tells lost, doubled or reordered text apart from a line end that merely moved, which the
        // comparison above reports as well.
        EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(c.text)) << "a character was lost";
    }
}

// The notices of the three languages, at every width from narrow to wide: no
// line starts with closing punctuation, none ends with opening punctuation,
// each fits, and "共 24 帧" stays whole wherever it fits a line.
TEST(LineBreaks, NoticesKeepTheRulesAtEveryWidth)
{
    const std::wstring notices[] = {
        L"\x52A8\x753B\x672A\x80FD\x5B8C\x6574\x9001\x8FBE\x952E\x76D8\xFF1A\x53D1\x9001\x4E86 3 "
        L"\x5E27\xFF08\x5171 24 \x5E27\xFF09\x540E\xFF0C\x952E\x76D8\x5DF2\x65AD\x5F00\xFF08\x4F11"
        L"\x7720\x3001\x62D4\x51FA\x6216\x8D85\x51FA\x63A5\x6536\x8303\x56F4\xFF09\x3002",
        L"\x52D5\x756B\x672A\x80FD\x5B8C\x6574\x9001\x9054\x9375\x76E4\xFF1A\x50B3\x9001\x4E86 3 "
        L"\x5E40\xFF08\x5171 24 \x5E40\xFF09\x5F8C\xFF0C\x9375\x76E4\x5DF2\x4E2D\x65B7\x9023\x7DDA"
        L"\x3002\x8ACB\x5728\x9375\x76E4\x6062\x5FA9\x9023\x7DDA\x5F8C\x91CD\x65B0\x50B3\x9001"
        L"\x3002",
    };
    // The measure word is left out because the notices use different characters for it. The check
    // below therefore asks for at least one more character after this text on the same line.
    const std::wstring unit = L"\x5171 24 ";
    for (const std::wstring& notice : notices) {
        // The narrowest width, 8, is just what the number with its measure word takes: 2 + 1 + 2 +
        // 1 + 2.
        for (int width = 8; width <= 70; ++width) {
            SCOPED_TRACE(width);
            const std::vector<std::wstring> lines = WrapCounted(notice, width);
            bool unitWhole = false;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::wstring& line = lines[i];
                // This must stop the test, since front() and back() below need a line that is not
                // empty.
                ASSERT_FALSE(line.empty());
                EXPECT_LE(CountedWidth(line.c_str(), int(line.size())), width);
                // The first line is exempt because its start is the start of the notice, not a
                // chosen break. The end of the last line is exempt below for the same reason.
                EXPECT_FALSE(i > 0 && LineBreaks::IsClosing(line.front()))
                    << "line " << i << " starts with closing punctuation";
                EXPECT_FALSE(i + 1 < lines.size() && LineBreaks::IsOpening(line.back()))
                    << "line " << i << " ends with opening punctuation";
                const size_t at = line.find(unit);
                // The npos test has to come first: npos + 5 wraps round to 4, which would pass for
                // a longer line without the number in it.
                unitWhole =
                    unitWhole || (at != std::wstring::npos && at + unit.size() < line.size());
            }
            // From 16 on, the bracketed number fits together with the character and comma after
            // it: 12 + 2 + 2.
            if (width >= 16) {
                EXPECT_TRUE(unitWhole) << "the number left its measure word";
            }
        }
    }
}

}  // namespace
