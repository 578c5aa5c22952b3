// The profile names a list shows, the first free default name, and the default
// key rows of a new profile.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KeyboardRecords.h"
#include "pages/ProfileRows.h"
#include "services/LanguageText.h"
#include "services/TextIds.h"

namespace {

const wchar_t kProfile[] = L"<68>";
const wchar_t kOwn[] = L"<65>";

struct ShownCase
{
    const wchar_t* stored;
    const wchar_t* shown;
};

TEST(ShownProfileName, PrefixesAreReplacedExactly)
{
    const ShownCase cases[] = {
        {L"Profile 5", L"<68> 5"},
        {L"Profile", L"<68>"},
        {L"\x914D\x7F6E\x6587\x4EF6"
         L"2",
         L"<68>2"},
        {L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8"
         L"A",
         L"<65>A"},
        // Names as earlier versions made them from their Chinese words ("配置",
        // "設定檔"): only the word, a space and a number from 1 to 1000.
        {L"\x914D\x7F6E 3", L"<68> 3"},
        {L"\x8A2D\x5B9A\x6A94 10", L"<68> 10"},
        {L"\x914D\x7F6E 1000", L"<68> 1000"},
        {L"\x914D\x7F6E 1001", L"\x914D\x7F6E 1001"},
        {L"\x914D\x7F6E 0", L"\x914D\x7F6E 0"},
        {L"\x914D\x7F6E 07", L"\x914D\x7F6E 07"},
        {L"\x914D\x7F6E 2a", L"\x914D\x7F6E 2a"},
        {L"\x914D\x7F6E 2 ", L"\x914D\x7F6E 2 "},
        {L"\x914D\x7F6E ", L"\x914D\x7F6E "},
        {L"\x914D\x7F6E"
         L"2",
         L"\x914D\x7F6E"
         L"2"},
        {L"\x8A2D\x5B9A\x6A94", L"\x8A2D\x5B9A\x6A94"},
        {L"\x6211\x7684\x8A2D\x5B9A\x6A94 1", L"\x6211\x7684\x8A2D\x5B9A\x6A94 1"},
        {L"profile 5", L"profile 5"},  // case-sensitive
        {L"Prof 5", L"Prof 5"},        // the first letters only
        {L"My Profile", L"My Profile"},
        {L"", L""},
    };
    for (const ShownCase& c : cases)
        EXPECT_STREQ(ShownProfileName(c.stored, kProfile, kOwn), c.shown) << c.stored;
    // The dialog passes one text for all three.
    EXPECT_STREQ(ShownProfileName(L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8"
                                  L"A",
                                  kProfile, kProfile),
                 L"<68>A");
}

// The program's own words: the name made for a new profile in a language is
// the name its row shows in that language, and in every other language the
// name that language would have made. For both lists: the main window names
// from text 65 and shows "我的專屬配寘" as text 65, the manager names from
// and shows everything as text 68.
TEST(ShownProfileName, TheNameMadeInALanguageIsTheNameEachLanguageShows)
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    const int languages[] = {2052, 1033, 1028};
    struct Words
    {
        std::wstring base, profile, own;
    };
    const struct
    {
        const char* list;
        int base, own;
    } lists[] = {{"main window", texts::kProfileLabel, texts::kProfileLabel},
                 {"manager", texts::kShownNameStoredDefaultProfiles,
                  texts::kShownNameStoredDefaultProfiles}};
    for (const auto& list : lists) {
        std::map<int, Words> words;
        for (int language : languages) {
            SetCurrentLanguageId(language);
            words[language] = {GetLanguageText(list.base).GetString(),
                               GetLanguageText(texts::kShownNameStoredDefaultProfiles).GetString(),
                               GetLanguageText(list.own).GetString()};
        }
        SetCurrentLanguageId(1033);
        for (int made : languages)
            for (int shown : languages) {
                SCOPED_TRACE(testing::Message()
                             << list.list << ", made in " << made << ", shown in " << shown);
                // The first free number, after the names made before it.
                std::vector<CString> taken;
                for (int n = 1; n <= 10; ++n) {
                    const CString name = MakeUniqueName(words[made].base.c_str(), taken);
                    CString expected;
                    expected.Format(L"%s %d", words[shown].base.c_str(), n);
                    EXPECT_STREQ(ShownProfileName(name, words[shown].profile.c_str(),
                                                  words[shown].own.c_str()),
                                 expected);
                    taken.push_back(name);
                }
            }
    }
}

// Traditional Chinese calls a profile 設定檔 (the frame's label, the New
// profile button), in the names it makes too; a name stored as an earlier
// version made it there ("我的專屬配寘 N") shows in each language as the name
// that language makes.
TEST(ShownProfileName, TraditionalChineseNamesAProfileAsItsOtherTextsDo)
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    const std::wstring kWord = L"\x8A2D\x5B9A\x6A94";  // 設定檔
    SetCurrentLanguageId(1028);
    EXPECT_EQ(std::wstring(GetLanguageText(texts::kFrameLabelBuilt).GetString()), kWord);
    EXPECT_EQ(std::wstring(GetLanguageText(texts::kProfileLabel).GetString()), kWord);
    EXPECT_EQ(std::wstring(GetLanguageText(texts::kShownNameStoredDefaultProfiles).GetString()),
              kWord);
    EXPECT_STREQ(MakeUniqueName(GetLanguageText(texts::kProfileLabel), {}),
                 L"\x8A2D\x5B9A\x6A94 1");
    const struct
    {
        int language;
        const wchar_t* shown;
    } cases[] = {{1028, L"\x8A2D\x5B9A\x6A94 2"},
                 {1033, L"Profile 2"},
                 {2052, L"\x914D\x7F6E\x6587\x4EF6 2"}};
    for (const auto& c : cases) {
        SetCurrentLanguageId(c.language);
        const CString profile = GetLanguageText(texts::kShownNameStoredDefaultProfiles);
        const CString own = GetLanguageText(texts::kProfileLabel);
        EXPECT_STREQ(ShownProfileName(L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8 2", own, own), c.shown)
            << c.language << ", main window";
        EXPECT_STREQ(ShownProfileName(L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8 2", profile, profile),
                     c.shown)
            << c.language << ", manager";
    }
    SetCurrentLanguageId(1033);
}

TEST(MakeUniqueName, FillsTheFirstGap)
{
    struct Case
    {
        std::vector<CString> shown;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {{}, L"Profile 1"},
        {{L"Profile 1", L"Profile 3"}, L"Profile 2"},
        {{L"Profile 3", L"Profile 2", L"Profile 1"}, L"Profile 4"},
        {{L"profile 1", L"Profile 1 "}, L"Profile 1"},  // exact comparison
        {{L"Other"}, L"Profile 1"},
    };
    for (const Case& c : cases) EXPECT_STREQ(MakeUniqueName(L"Profile", c.shown), c.expected);

    std::vector<CString> all;
    for (int n = 1; n <= 1200; ++n) {
        CString name;
        name.Format(L"P %d", n);
        all.push_back(name);
    }
    EXPECT_STREQ(MakeUniqueName(L"P", all), L"P 1000");  // the search ends there
}

TEST(DefaultKeyRows, FourRowsPerKeyInPictureOrder)
{
    WEXA::KEY_INFO esc, a;
    esc.nKeyCode = 41;
    esc.strDesc = L"Esc";
    a.nKeyCode = 4;
    a.strDesc = L"A";
    const std::vector<KeyMacroData> rows = DefaultKeyRows(7, {&esc, &a});
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const KeyMacroData& row = rows[i];
        const WEXA::KEY_INFO& key = i < 4 ? esc : a;
        const int layer = int(i % 4);
        EXPECT_EQ(row.profile, 7);
        EXPECT_EQ(row.fn_layer, layer);
        EXPECT_EQ(row.key_code, key.nKeyCode);
        EXPECT_EQ(row.layout_value, key.nKeyCode);
        EXPECT_STREQ(row.layout_desc, key.strDesc);
        EXPECT_EQ(row.macro_type, 2);
        EXPECT_EQ(row.macro_value, layer == 0 ? key.nKeyCode : 0);
        EXPECT_EQ(row.macro_value2, 0);
        EXPECT_EQ(row.macro_value3, 0);
        EXPECT_STREQ(row.macro_desc, layer == 0 ? static_cast<const wchar_t*>(key.strDesc) : L"");
    }
}

}  // namespace
