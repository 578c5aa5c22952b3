// The profile exchange file: the exact document an export writes, what an
// import reads back, and the files it refuses as a whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "services/DeleteFolder.h"
#include "pages/ProfileFile.h"

namespace {

// Builds a key row in memory for the export tests. The row's profile field is left alone, because
// the exported document has no attribute for it.
KeyMacroData Row(int layer, int key, int type, int value, int value2, const wchar_t* desc,
                 const wchar_t* layoutDesc = L"K")
{
    KeyMacroData row;
    row.fn_layer = layer;
    row.key_code = key;
    // The layout value repeats the key code, which the import accepts. It also takes 0 there, but
    // refuses a row whose layout value names another key, such as 5 on key 4.
    row.layout_value = key;
    row.layout_desc = layoutDesc;
    row.macro_type = type;
    row.macro_value = value;
    row.macro_value2 = value2;
    // A negative number in the last column shows that the export writes signed values. A test that
    // reads its rows back in replaces it first.
    row.macro_value3 = -3;
    row.macro_desc = desc;
    return row;
}

// GetTempPathW gives a folder that ends with a backslash, so the name is appended directly. The
// result itself has no trailing backslash, which the folder tests rely on when they add their own.
std::wstring TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Returns void because the ASSERT macros need it. A failed open ends only this helper, and the
// calling test goes on.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS empties a file that is already there, so a loop can write case after case to
    // one path without the tail of a longer case staying behind.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    // The file was opened with no sharing, so the code under test could not open it until this
    // handle is closed.
    CloseHandle(file);
}

// Gives the file's bytes untouched, with no newline translation, so that the \r\n line ends can be
// compared. A file that cannot be opened gives an empty string, which then fails the comparison.
std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile still succeeds but reports 0 bytes, so both conditions are
    // needed to stop. A file of 5000 bytes takes two rounds, 4096 and 904.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// Writes two rows and compares the whole file byte for byte. A change in attribute order, line
// ends, escaping or leading bytes fails here, as it changes the format that other copies of the
// file already have.
TEST(ProfileFileExport, WritesTheExactDocument)
{
    KeyMacroData a = Row(0, 4, 2, 4, 0, L"A");
    // The description holds all five characters that XML has predefined entities for, and
    // macro_value2 is -1 to show a minus sign in the output.
    KeyMacroData quote = Row(1, 41, 7, 12, -1, L"<\"Ctrl\" & 'C'>", L"Esc");
    // The export takes pointers, so the rows must outlive the call. The items are expected in the
    // order of this list.
    const std::vector<KeyMacroData*> rows = {&a, &quote};
    const std::wstring path = TempPath(L"kestrova_export_test.xml");
    ASSERT_TRUE(WriteProfileFile(path.c_str(), L"Work & Play", rows));
    // The expected text is plain ASCII with the escapes spelled out: the & of the name becomes
    // &amp;, and the quotes and angle brackets of the second description become entities too. The
    // last line also ends with \r\n.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<profile>\r\n"
        "<profileinfo name=\"Work &amp; Play\"/>\r\n"
        "<key_macro>\r\n"
        "<item fn_layer=\"0\" key_code=\"4\" layout_value=\"4\" layout_desc=\"K\" macro_type=\"2\" "
        "macro_value=\"4\" macro_value2=\"0\" macro_value3=\"-3\" macro_desc=\"A\"/>\r\n"
        "<item fn_layer=\"1\" key_code=\"41\" layout_value=\"41\" layout_desc=\"Esc\" "
        "macro_type=\"7\" macro_value=\"12\" macro_value2=\"-1\" macro_value3=\"-3\" "
        "macro_desc=\"&lt;&quot;Ctrl&quot; &amp; &apos;C&apos;&gt;\"/>\r\n"
        "</key_macro>\r\n"
        "</profile>\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    DeleteFileW(path.c_str());
}

// Exports four rows and reads them back, comparing each field. The texts hold an accented letter,
// Chinese characters, quotes and angle brackets, so both the UTF-8 conversion and the escaping
// must undo themselves.
TEST(ProfileFileImport, RoundTripsAnExport)
{
    KeyMacroData rows[] = {Row(0, 4, 2, 4, 0, L"A"), Row(0, 5, 3, 2, 1, L"Macro \x00E9"),
                           Row(3, 41, 7, 0, 0, L"none"), Row(2, 224, 6, 104, 0, L"<bar>")};
    // Row sets macro_value3 to -3 everywhere. These lines give each row a value that suits its
    // type: 5 as the repeat count of the macro (type 3), 104 beside the media code 104 (type 6),
    // and 0 for the other two. For the last row the later assignment counts.
    rows[1].macro_value3 = 5;
    rows[2].macro_value3 = rows[3].macro_value3 = 0;
    rows[0].macro_value3 = 0;
    rows[3].macro_value3 = 104;
    std::vector<KeyMacroData*> list;
    for (KeyMacroData& row : rows) list.push_back(&row);
    const std::wstring path = TempPath(L"kestrova_roundtrip_test.xml");
    ASSERT_TRUE(WriteProfileFile(path.c_str(), L"\x914D\x7F6E\x6587\x4EF6 \"1\"", list));
    ImportedProfile imported;
    // Each key code used above must be in this set. A row for a key the model lacks would be
    // skipped, and the counts below would no longer match.
    const ModelKeyCodes keys = {4, 5, 41, 224};
    ASSERT_EQ(ReadProfileFile(path.c_str(), imported, &keys), ProfileFileError::None);
    EXPECT_STREQ(imported.name, L"\x914D\x7F6E\x6587\x4EF6 \"1\"");
    EXPECT_EQ(imported.skipped, 0);
    // This must stop the test on a mismatch, since the loop below indexes four rows.
    ASSERT_EQ(imported.rows.size(), 4u);  // the row whose values are 0 is kept too
    for (size_t i = 0; i < 4; ++i) {
        const KeyMacroData& got = imported.rows[i];
        const KeyMacroData& want = rows[i];
        EXPECT_EQ(got.fn_layer, want.fn_layer);
        EXPECT_EQ(got.key_code, want.key_code);
        EXPECT_EQ(got.layout_value, want.layout_value);
        EXPECT_STREQ(got.layout_desc, want.layout_desc);
        EXPECT_EQ(got.macro_type, want.macro_type);
        EXPECT_EQ(got.macro_value, want.macro_value);
        EXPECT_EQ(got.macro_value2, want.macro_value2);
        EXPECT_EQ(got.macro_value3, want.macro_value3);
        EXPECT_STREQ(got.macro_desc, want.macro_desc);
    }
    DeleteFileW(path.c_str());
}

// Hands decoded text straight to the parser, with no file and no byte encoding involved, and
// checks which parts of an unusual but well-formed document count.
TEST(ProfileFileImport, ReadsTheFirstNameAndKeyListAndTheLastOfEachKey)
{
    struct Case
    {
        const char* what;
        std::wstring text;
        const wchar_t* name;
        std::vector<std::pair<int, int>> rows;  // (key code, macro_value)
        int skipped;
    };
    const std::wstring head = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // In the first case key 4 comes with 1, key 5 with 2, then key 4 with 3. The result is {4, 3},
    // {5, 2}: the later item replaces the values but keeps the earlier position. In the second,
    // type 12 with value 300 is out of range, so that item is counted as skipped before it can
    // replace the row with value 1. Where the name follows the key list, the items are neither
    // read nor counted, so skipped stays 0.
    const Case cases[] = {
        {"later duplicate wins in place",
         head + L"<profile><profileinfo name=\"n\"/><key_macro>"
                L"<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"1\"/>"
                L"<item fn_layer=\"0\" key_code=\"5\" macro_type=\"2\" macro_value=\"2\"/>"
                L"<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"3\"/>"
                L"</key_macro></profile>",
         L"n",
         {{4, 3}, {5, 2}},
         0},
        {"a skipped duplicate leaves the earlier row",
         head + L"<profile><profileinfo name=\"n\"/><key_macro>"
                L"<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"1\"/>"
                L"<item fn_layer=\"0\" key_code=\"4\" macro_type=\"12\" macro_value=\"300\"/>"
                L"</key_macro></profile>",
         L"n",
         {{4, 1}},
         1},
        {"two names: the first",
         head + L"<profile><profileinfo name=\"a\"/><profileinfo name=\"b\"/><key_macro>"
                L"<item fn_layer=\"1\" key_code=\"5\" macro_type=\"2\" macro_value=\"6\"/>"
                L"</key_macro></profile>",
         L"a",
         {{5, 6}},
         0},
        {"two key lists: the first",
         head + L"<profile><profileinfo name=\"n\"/>"
                L"<key_macro><item key_code=\"4\" macro_type=\"2\" macro_value=\"7\"/></key_macro>"
                L"<key_macro><item key_code=\"5\" macro_type=\"2\" macro_value=\"8\"/></key_macro>"
                L"</profile>",
         L"n",
         {{4, 7}},
         0},
        {"name after the key list: no keys",
         head + L"<profile><key_macro><item fn_layer=\"0\" key_code=\"4\" macro_value=\"1\"/>"
                L"</key_macro><profileinfo name=\"late\"/></profile>",
         L"late",
         {},
         0},
        {"no profileinfo: keys from the first child on",
         head + L"<profile><key_macro><item key_code=\"5\" macro_type=\"2\" macro_value=\"9\"/>"
                L"</key_macro></profile>",
         L"",
         {{5, 9}},
         0},
        {"no key list", head + L"<profile><profileinfo name=\"only\"/></profile>", L"only", {}, 0},
    };
    const ModelKeyCodes keys = {4, 5};
    for (const Case& c : cases) {
        // A fresh result for each case, so that a name or rows from one case cannot satisfy the
        // next.
        ImportedProfile imported;
        ASSERT_EQ(ParseProfileDocument(c.text, imported, &keys), ProfileFileError::None) << c.what;
        EXPECT_STREQ(imported.name, c.name) << c.what;
        EXPECT_EQ(imported.skipped, c.skipped) << c.what;
        // Must end the test when the counts differ, because the loop below reads imported.rows by
        // the expected count.
        ASSERT_EQ(imported.rows.size(), c.rows.size()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(imported.rows[i].key_code, c.rows[i].first) << c.what;
            EXPECT_EQ(imported.rows[i].macro_value, c.rows[i].second) << c.what;
        }
    }
}

// One item per case, against a model with the keys 4, 5, 41, 224 (left Ctrl)
// and 240 (Fn): whether the program could have written it.
TEST(ProfileFileImport, SkipsAndCountsRowsTheProgramCouldNeverHaveWritten)
{
    // Each case puts one value into one column of an otherwise valid row. The other fields set
    // what that value is judged with, as the permitted range of macro_value depends on the type:
    // 255 is kept for type 2 but refused for type 12.
    struct Case
    {
        const wchar_t* column;
        const wchar_t* value;
        const wchar_t* type;  // macro_type for the case, with value 2 and 3 below
        const wchar_t* value2;
        const wchar_t* value3;
        bool kept;
    };
    // A valid row is fn_layer 0, key 4, layout value 4, type 2 with value 4.
    const Case cases[] = {
        {L"fn_layer", L"3", L"2", L"0", L"0", true},
        {L"fn_layer", L"4", L"2", L"0", L"0", false},
        {L"fn_layer", L"99", L"2", L"0", L"0", false},
        {L"fn_layer", L"-1", L"2", L"0", L"0", false},
        {L"fn_layer", L"65536", L"2", L"0", L"0", false},
        {L"fn_layer", L"4294967296", L"2", L"0", L"0", false},  // 0 when cut to 32 bits
        {L"key_code", L"240", L"2", L"0", L"0", true},
        {L"key_code", L"6", L"2", L"0", L"0", false},  // no key of this model
        {L"key_code", L"-5", L"2", L"0", L"0", false},
        {L"key_code", L"0", L"2", L"0", L"0", false},
        {L"key_code", L"65536", L"2", L"0", L"0", false},
        {L"key_code", L"2147483647", L"2", L"0", L"0", false},
        {L"key_code", L"4294967300", L"2", L"0", L"0", false},  // 4 when cut to 32 bits
        {L"key_code", L"99999999999999999999", L"2", L"0", L"0", false},
        {L"key_code", L"0x04", L"2", L"0", L"0", false},
        {L"key_code", L" +7x", L"2", L"0", L"0", false},
        {L"key_code", L" 4 ", L"2", L"0", L"0", true},
        {L"key_code", L"+4", L"2", L"0", L"0", true},
        {L"layout_value", L"0", L"2", L"0", L"0", true},
        {L"layout_value", L"5", L"2", L"0", L"0", false},
        {L"layout_value", L"-2147483648", L"2", L"0", L"0", false},
        {L"layout_value", L"-2147483649", L"2", L"0", L"0", false},
        {L"macro_type", L"99", L"", L"0", L"0", false},
        {L"macro_type", L"-3", L"", L"0", L"0", false},
        {L"macro_type", L"13", L"", L"0", L"0", false},
        {L"macro_type", L"4", L"", L"0", L"0", false},
        {L"macro_type", L"zz", L"", L"0", L"0", false},
        // Key functions: usage and modifier bits are bytes.
        {L"macro_value", L"255", L"2", L"0", L"0", true},
        {L"macro_value", L"256", L"2", L"0", L"0", false},
        {L"macro_value", L"-1", L"2", L"0", L"0", false},
        {L"macro_value", L"2147483648", L"2", L"0", L"0", false},
        {L"macro_value", L"4", L"2", L"255", L"0", true},
        {L"macro_value", L"4", L"2", L"256", L"0", false},
        {L"macro_value", L"4", L"2", L"0", L"7", true},  // left by an earlier function
        {L"macro_value", L"4", L"2", L"0", L"256", false},
        {L"macro_value", L"4", L"2", L"-1", L"0", false},
        // Macros: an id, play mode 0-3, repeat count up to 255.
        {L"macro_value", L"2", L"3", L"3", L"0", true},
        {L"macro_value", L"2", L"3", L"0", L"255", true},
        {L"macro_value", L"2", L"3", L"0", L"1000", false},
        {L"macro_value", L"2", L"3", L"4", L"0", false},
        {L"macro_value", L"0", L"3", L"0", L"0", false},
        {L"macro_value", L"-7", L"3", L"0", L"0", false},
        // Mouse, media, shortcut and system-control codes of the codec's tables.
        {L"macro_value", L"90", L"5", L"0", L"0", true},
        {L"macro_value", L"98", L"5", L"0", L"0", false},
        {L"macro_value", L"104", L"6", L"0", L"104", true},
        {L"macro_value", L"107", L"6", L"0", L"0", false},
        {L"macro_value", L"300", L"6", L"0", L"0", false},
        {L"macro_value", L"104", L"6", L"1", L"104", true},
        {L"macro_value", L"104", L"6", L"0", L"1000", false},
        {L"macro_value", L"155", L"7", L"0", L"0", true},
        {L"macro_value", L"149", L"7", L"0", L"0", false},
        {L"macro_value", L"164", L"7", L"0", L"0", false},
        {L"macro_value", L"255", L"8", L"0", L"0", true},
        {L"macro_value", L"256", L"11", L"0", L"0", false},
        {L"macro_value", L"0", L"1", L"0", L"0", true},
        {L"macro_value", L"256", L"1", L"0", L"0", false},
        // Special functions 1-74: 300 would reach the keyboard as 44.
        {L"macro_value", L"44", L"12", L"0", L"0", true},
        {L"macro_value", L"74", L"12", L"0", L"0", true},
        {L"macro_value", L"300", L"12", L"0", L"0", false},
        {L"macro_value", L"75", L"12", L"0", L"0", false},
        {L"macro_value", L"0", L"12", L"0", L"0", false},
        {L"macro_value", L"44", L"12", L"0", L"2147483647", false},
        {L"macro_value", L"0", L"0", L"0", L"0", true},
        {L"macro_value", L"300", L"0", L"0", L"0", false},
    };
    // Key 240 is kept and key 6 refused only because of this set. Both would fit a byte.
    const ModelKeyCodes keys = {4, 5, 41, 224, 240};
    for (const Case& c : cases) {
        // The valid row as name and value pairs, built anew for each case because the lines below
        // change it. The order matters: index 2 must remain layout_value.
        std::wstring attributes[7][2] = {
            {L"fn_layer", L"0"},         {L"key_code", L"4"},    {L"layout_value", L"4"},
            {L"macro_type", c.type},     {L"macro_value", L"4"}, {L"macro_value2", c.value2},
            {L"macro_value3", c.value3},
        };
        // Runs after the pairs are filled, so the value under test wins over the default. In the
        // macro_type cases it replaces the empty type, which leaves a value in all seven
        // attributes.
        for (auto& attribute : attributes)
            if (attribute[0] == c.column) attribute[1] = c.value;
        // With the default layout value 4, a row for key 240 would be refused for its layout
        // value, and the refused keys would not show which check caught them. A layout value of 0
        // goes with any key, so only the key code decides.
        if (std::wstring(c.column) == L"key_code") attributes[2][1] = L"0";
        std::wstring item = L"<item";
        for (const auto& attribute : attributes)
            if (!attribute[1].empty() || attribute[0] == c.column)
                item += L" " + attribute[0] + L"=\"" + attribute[1] + L"\"";
        // The two descriptions come last here, unlike in an export, where layout_desc follows
        // layout_value.
        item += L" layout_desc=\"K\" macro_desc=\"D\"/>";
        const std::wstring text =
            L"<profile><profileinfo name=\"n\"/><key_macro>" + item + L"</key_macro></profile>";
        // Narrows the item for the failure messages. Each wide character becomes one char, which
        // loses nothing because the items are pure ASCII.
        const std::string what(item.begin(), item.end());
        ImportedProfile imported;
        // A refused row does not refuse the document: the result is None for each case, and the
        // row shows up either in rows or in skipped.
        ASSERT_EQ(ParseProfileDocument(text, imported, &keys), ProfileFileError::None) << what;
        EXPECT_EQ(imported.rows.size(), c.kept ? 1u : 0u) << what;
        EXPECT_EQ(imported.skipped, c.kept ? 0 : 1) << what;
    }
    // Without a model every key code a key can have is taken.
    ImportedProfile imported;
    // With no key set passed, only the general range applies: 200 is taken and 256 is not. The
    // items leave out fn_layer and macro_value, and the document has no profileinfo, and the first
    // row is still kept.
    ParseProfileDocument(
        L"<profile><key_macro><item key_code=\"200\" macro_type=\"2\"/>"
        L"<item key_code=\"256\" macro_type=\"2\"/></key_macro></profile>",
        imported);
    EXPECT_EQ(imported.rows.size(), 1u);
    EXPECT_EQ(imported.skipped, 1);
}

// Turns text into UTF-16 bytes, with or without a byte order mark. For 0x914D the little-endian
// bytes are 4D 91 and the big-endian ones 91 4D. The zero bytes of ASCII letters are safely part
// of a std::string, which carries its own length.
std::string Utf16(const std::wstring& text, bool bigEndian, bool mark)
{
    std::string bytes;
    if (mark) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        // wchar_t has 16 bits on Windows, so two bytes hold each unit whole. A character outside
        // the basic plane would go out as its two surrogates, in order.
        const char high = char(c >> 8), low = char(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Files in the encodings the program's XML reader reads are imported, with the
// name and the key row as they are meant.
TEST(ProfileFileImport, ReadsEveryEncodingTheXmlReaderReads)
{
    // The name has one letter that Latin encodings know and one Chinese character that they do
    // not, so a UTF-16 file read with the wrong width or byte order cannot give the expected name.
    const std::wstring body =
        L"<profile><profileinfo name=\"Caf\x00E9 \x914D\"/><key_macro>"
        L"<item fn_layer=\"1\" key_code=\"5\" macro_type=\"2\" "
        L"macro_value=\"6\"/></key_macro></profile>";
    const std::wstring latinBody =
        L"<profile><profileinfo name=\"Caf\x00E9\"/><key_macro>"
        L"<item fn_layer=\"1\" key_code=\"5\" macro_type=\"2\" "
        L"macro_value=\"6\"/></key_macro></profile>";
    auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\r\n";
    };
    // The single byte E9 is the accented letter in both ISO-8859-1 and windows-1252. It is not
    // valid UTF-8 before a quote, so these cases pass only if the declared encoding is obeyed.
    // Without a declaration the same byte is refused as BadEncoding.
    const std::string latin =
        "<profile><profileinfo name=\"Caf\xE9\"/><key_macro><item fn_layer=\"1\" key_code=\"5\" "
        "macro_type=\"2\" macro_value=\"6\"/></key_macro></profile>";
    struct Case
    {
        const char* what;
        std::string bytes;
        const wchar_t* name;
    };
    const std::wstring decl16 = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
    // The third case has neither a mark nor a declaration, so the zero byte after each ASCII
    // character is the only sign of its encoding. The UTF-8 case has both a mark and a
    // declaration, and the mark must not end up in the text.
    const Case cases[] = {
        {"UTF-16 LE with a mark", Utf16(decl16 + body, false, true), L"Caf\x00E9 \x914D"},
        {"UTF-16 BE with a mark", Utf16(decl16 + body, true, true), L"Caf\x00E9 \x914D"},
        {"UTF-16 LE without a mark", Utf16(body, false, false), L"Caf\x00E9 \x914D"},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF" + declared("UTF-8") +
             "<profile><profileinfo name=\"Caf\xC3\xA9 \xE9\x85\x8D\"/><key_macro><item "
             "fn_layer=\"1\" key_code=\"5\" macro_type=\"2\" macro_value=\"6\"/></key_macro>"
             "</profile>",
         L"Caf\x00E9 \x914D"},
        {"ISO-8859-1 declared", declared("ISO-8859-1") + latin, L"Caf\x00E9"},
        {"windows-1252 declared", declared("windows-1252") + latin, L"Caf\x00E9"},
    };
    (void)latinBody;
    const std::wstring path = TempPath(L"kestrova_encoding_test.xml");
    const ModelKeyCodes keys = {5};
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        ImportedProfile imported;
        // Goes through the file, not the parser alone, because the parser takes text that is
        // already decoded. The encoding is worked out on the way from bytes to text.
        ASSERT_EQ(ReadProfileFile(path.c_str(), imported, &keys), ProfileFileError::None) << c.what;
        EXPECT_STREQ(imported.name, c.name) << c.what;
        ASSERT_EQ(imported.rows.size(), 1u) << c.what;
        EXPECT_EQ(imported.rows[0].fn_layer, 1) << c.what;
        EXPECT_EQ(imported.rows[0].key_code, 5) << c.what;
        EXPECT_EQ(imported.rows[0].macro_value, 6) << c.what;
    }
    DeleteFileW(path.c_str());
}

// Each file breaks one rule and must give that rule's own error, with no rows left in the result.
// Besides the contents, this fixes which check answers when a file could fail in more than one
// way.
TEST(ProfileFileImport, RefusesHostileFilesAsAWhole)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const std::string item = "<item fn_layer=\"0\" key_code=\"4\" macro_value=\"4\"/>";
    // Grows by whole items until the size passes the limit, and is then closed properly. The
    // document is well formed, so its size must be what refuses it.
    std::string huge = head + "<profile><profileinfo name=\"big\"/><key_macro>";
    while (huge.size() <= kMaxProfileFileBytes) huge += item;
    huge += "</key_macro></profile>";
    // 20,000 elements, each inside the one before and all closed again. The XML is correct, so
    // only the depth is wrong. A reader that called itself once per level without a limit could
    // run out of stack here.
    std::string deep = head;
    for (int i = 0; i < 20000; ++i) deep += "<profile>";
    for (int i = 0; i < 20000; ++i) deep += "</profile>";
    // XML permits one root element, so a second profile beside the first already makes the
    // document not well formed.
    std::string many = head;
    for (int i = 0; i < 1000; ++i) many += "<profile><profileinfo name=\"p\"/></profile>";
    // The same 1,000 profiles inside an outer one are well-formed XML, so this reaches the
    // separate rule that a file holds a single profile.
    std::string nested = head + "<profile><profileinfo name=\"outer\"/>";
    for (int i = 0; i < 1000; ++i) nested += "<profile><profileinfo name=\"p\"/></profile>";
    nested += "</profile>";
    std::string items = head + "<profile><profileinfo name=\"n\"/><key_macro>";
    // The <= makes one item more than the limit. All of them name key 4, so it is the items that
    // are counted, not the different keys among them.
    for (int i = 0; i <= kMaxProfileFileItems; ++i) items += item;
    items += "</key_macro></profile>";
    struct Case
    {
        const char* what;
        std::string bytes;
        ProfileFileError error;
    };
    // C3 opens a two-byte UTF-8 sequence and needs a byte from 80 to BF next, which 28 is not. The
    // texts with zero bytes are built with an explicit length (44 and 6), since a plain literal
    // would end at the first zero. The 6-byte one decodes properly to "<p", so it fails as XML and
    // not as an encoding.
    const Case cases[] = {
        {"huge", huge, ProfileFileError::TooLarge},
        {"deeply nested", deep, ProfileFileError::TooDeep},
        {"1,000 profiles side by side", many, ProfileFileError::NotWellFormed},
        {"1,000 profiles inside one", nested, ProfileFileError::SeveralProfiles},
        {"too many keys", items, ProfileFileError::TooManyItems},
        {"wrong root", head + "<config><profile><profileinfo name=\"x\"/></profile></config>",
         ProfileFileError::NoProfileRoot},
        {"invalid UTF-8", head + "<profile><profileinfo name=\"\xC3\x28\xFF\"/></profile>",
         ProfileFileError::BadEncoding},
        {"invalid UTF-8 after a mark",
         "\xEF\xBB\xBF" + head + "<profile><profileinfo name=\"\xC3\x28\"/></profile>",
         ProfileFileError::BadEncoding},
        {"undeclared invalid UTF-8", "<profile><profileinfo name=\"\xE9\"/></profile>",
         ProfileFileError::BadEncoding},
        {"a null byte", std::string("<profile><profileinfo name=\"a\0b\"/></profile>", 44),
         ProfileFileError::BadEncoding},
        {"an encoding the reader does not know",
         "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><profile/>",
         ProfileFileError::BadEncoding},
        {"UTF-16 that is not XML", std::string("\xFF\xFE<\0p\0", 6),
         ProfileFileError::NotWellFormed},
        {"not XML", "hello", ProfileFileError::NotWellFormed},
        {"empty", "", ProfileFileError::NotWellFormed},
    };
    const std::wstring path = TempPath(L"kestrova_hostile_test.xml");
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        ImportedProfile imported;
        // No key set is given, so a refusal here cannot come from the model's keys.
        EXPECT_EQ(ReadProfileFile(path.c_str(), imported), c.error) << c.what;
        EXPECT_TRUE(imported.rows.empty()) << c.what;
    }
    DeleteFileW(path.c_str());
    ImportedProfile imported;
    // A file that cannot be opened has its own error, distinct from an empty file, which is
    // NotWellFormed. The temporary path lives until the end of this full expression, so its
    // c_str() is valid during the call.
    EXPECT_EQ(ReadProfileFile(TempPath(L"kestrova_no_such_file.xml").c_str(), imported),
              ProfileFileError::Unreadable);
}

// Builds a folder with a file and a subfolder that has a file of its own. Windows removes only
// empty directories, so the contents must go first, level by level.
TEST(DeleteFolder, RemovesAFolderWithEverythingInIt)
{
    const std::wstring root = TempPath(L"kestrova_delete_test");
    // The parent must exist before the subfolder, as CreateDirectoryW makes only the last part of
    // a path.
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
    WriteBytes(root + L"\\a.png", "x");
    WriteBytes(root + L"\\sub\\b.png", "y");
    // The path as the callers make it, with its trailing backslash.
    EXPECT_TRUE(DeleteFolder(root + L"\\"));
    // INVALID_FILE_ATTRIBUTES means that nothing can be found at the path any more, so the folder
    // itself went, not just its contents.
    EXPECT_EQ(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(DeleteFolder(root));  // gone: nothing to delete
}

// Paths that are empty, only separators, a bare drive or a drive's root must be turned down before
// anything is deleted, since taking one of them as a folder would reach far beyond the program's
// own files.
TEST(DeleteFolder, RefusesPathsThatNameNoFolderOfOurs)
{
    const std::wstring keep = TempPath(L"kestrova_keep_test");
    CreateDirectoryW(keep.c_str(), nullptr);
    // The last path has 260 characters, which is MAX_PATH. That count includes the terminating
    // null, so such a path does not fit a buffer of that size.
    const std::wstring cases[] = {L"", L"\\", L"\\\\", L"C:", L"C:\\", std::wstring(260, L'a')};
    // The message gives the path's length to tell the cases apart.
    for (const std::wstring& path : cases) EXPECT_FALSE(DeleteFolder(path)) << path.size();
    // An unrelated folder in the temp directory must still be there after the refusals.
    EXPECT_NE(GetFileAttributesW(keep.c_str()), INVALID_FILE_ATTRIBUTES);
    // RemoveDirectoryW removes only an empty folder, which this one still is.
    RemoveDirectoryW(keep.c_str());
}

}  // namespace
