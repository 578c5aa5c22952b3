// Loading and saving: exact bytes per encoding, the messages of each step,
// encoding detection, file errors and paths outside the ANSI code page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "XmlTestUtil.h"
#include "services/xml/XmlDocument.h"
#include "services/xml/XmlTextFile.h"

namespace xmlfiletest {

// Gives each test a folder under the temporary directory and removes it afterwards. Tests take
// their file names from Path, which notes them for deletion; a file created under another name
// would stay and keep the folder from being removed.
class XmlFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs that run at the same time out of each other's folder.
        // GetTempPathW returns a path that already ends in a backslash.
        m_dir =
            std::wstring(temp) + L"kestrova_xml_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override
    {
        // The files go first, because RemoveDirectoryW removes only an empty folder. A noted file
        // that was never written just fails to delete, which is ignored.
        for (const std::wstring& f : m_files) DeleteFileW(f.c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    // Only notes the name; it creates no file. The result is a copy, so it stays valid when a
    // later call makes the list grow.
    std::wstring Path(const wchar_t* name)
    {
        m_files.push_back(m_dir + name);
        return m_files.back();
    }
    static std::string ReadBytes(const std::wstring& path)
    {
        std::string bytes;
        // Binary mode, since text mode would turn "\r\n" into "\n" and the comparisons are about
        // exact bytes.
        FILE* f = _wfopen(path.c_str(), L"rb");
        // A text instead of an empty string, so that a missing file cannot pass for an empty one.
        if (!f) return "<missing>";
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
        fclose(f);
        return bytes;
    }
    static void WriteBytes(const std::wstring& path, const std::string& bytes)
    {
        // Replaces earlier content, so a test can use one path for several files in turn.
        FILE* f = _wfopen(path.c_str(), L"wb");
        // A fatal assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    std::wstring m_dir;
    std::vector<std::wstring> m_files;
};

}  // namespace xmlfiletest

using xmlfiletest::XmlFileTest;

namespace {

// e-acute, euro sign, and a character outside the BMP.
const wchar_t kBody[] = L"<a t=\"\x00E9\x20AC\xD83D\xDE00\"/>\r\n";

// Writes each unit as two bytes in the order asked for: U+20AC becomes AC 20, or 20 AC with
// bigEndian. It adds no signature, so a caller that wants one puts it in front.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian)
{
    std::string out;
    for (wchar_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace

TEST_F(XmlFileTest, SavedBytesAreExactAndLoadBackPerEncoding)
{
    const std::wstring decl8 = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const std::wstring text8 = decl8 + kBody;
    const std::string utf8Body = "<a t=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"/>\r\n";
    const std::string bytes8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + utf8Body;
    // The messages give characters on one side and bytes on the other. The attribute value takes 4
    // UTF-16 units but 2 + 3 + 4 = 9 bytes in UTF-8, so b8 is 5 more than n8.
    const std::wstring n8 = std::to_wstring(text8.size()), b8 = std::to_wstring(bytes8.size());
    // The same number as n8: for UTF-16 files the messages count units, not bytes, and leave out
    // the signature.
    const std::wstring n16 = std::to_wstring(text8.size());

    const std::wstring text1252 =
        L"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t=\"\x00E9\x20AC\"/>";
    const std::string bytes1252 =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t=\"\xE9\x80\"/>";
    // Both lengths are equal here, since windows-1252 stores each of these characters in one byte.
    const std::wstring n1252 = std::to_wstring(text1252.size()),
                       b1252 = std::to_wstring(bytes1252.size());

    struct Case
    {
        const wchar_t* file;
        std::wstring text;
        unsigned flags;
        std::string bytes;
        std::wstring saveResult;
        std::wstring loadResult;
    };
    // The messages follow the order of the work: saving converts or swaps before it writes,
    // loading does so after it reads. A signature is reported by "<bom/>" and not counted in the
    // length, so both UTF-8 files show b8. The UTF-16 cases still declare UTF-8 in their text,
    // which shows that the flag outranks the declaration. With no UTF-16 flag the declaration
    // decides, as the windows-1252 case shows.
    const Case cases[] = {
        {L"utf8.xml", text8, 0, bytes8,
         L"<converted_from encoding=\"UTF-16\" length=\"" + n8 +
             L"\"/><write encoding=\"UTF-8\" length=\"" + b8 + L"\"/>",
         L"<read encoding=\"UTF-8\" length=\"" + b8 +
             L"\"/><converted_to encoding=\"UTF-16\" length=\"" + n8 + L"\"/>"},
        {L"utf8bom.xml", text8, XmlFileUtf8Signature, "\xEF\xBB\xBF" + bytes8,
         L"<bom/><converted_from encoding=\"UTF-16\" length=\"" + n8 +
             L"\"/><write encoding=\"UTF-8\" length=\"" + b8 + L"\"/>",
         L"<bom/><read encoding=\"UTF-8\" length=\"" + b8 +
             L"\"/><converted_to encoding=\"UTF-16\" length=\"" + n8 + L"\"/>"},
        {L"utf16le.xml", text8, XmlFileUtf16LE, "\xFF\xFE" + Utf16Bytes(text8, false),
         L"<bom/><write encoding=\"UTF-16LE\" length=\"" + n16 + L"\"/>",
         L"<bom/><read encoding=\"UTF-16LE\" length=\"" + n16 + L"\"/>"},
        {L"utf16be.xml", text8, XmlFileUtf16BE, "\xFE\xFF" + Utf16Bytes(text8, true),
         L"<bom/><endian_swap/><write encoding=\"UTF-16BE\" length=\"" + n16 + L"\"/>",
         L"<bom/><read encoding=\"UTF-16BE\" length=\"" + n16 + L"\"/><endian_swap/>"},
        {L"cp1252.xml", text1252, 0, bytes1252,
         L"<converted_from encoding=\"UTF-16\" length=\"" + n1252 +
             L"\"/><write encoding=\"windows-1252\" length=\"" + b1252 + L"\"/>",
         L"<read encoding=\"windows-1252\" length=\"" + b1252 +
             L"\"/><converted_to encoding=\"UTF-16\" length=\"" + n1252 + L"\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xmltest::Narrow(c.file));
        const std::wstring path = Path(c.file);
        XmlDocument doc;
        doc.SetDocumentText(c.text);
        doc.SetFlags(c.flags);
        ASSERT_TRUE(doc.Save(path.c_str()));
        EXPECT_EQ(doc.m_result, c.saveResult);
        EXPECT_EQ(ReadBytes(path), c.bytes);

        XmlDocument back;
        // A new document, so that text, messages and flags can only come from the file.
        EXPECT_TRUE(back.Load(path.c_str()));
        EXPECT_EQ(back.GetDocumentText(), c.text);
        EXPECT_EQ(back.m_result, c.loadResult);
        // The flags are found again from the signature alone; a file without one gives 0.
        EXPECT_EQ(back.GetFlags(), c.flags);
        // Saving the loaded document again writes the same bytes (the marks are kept).
        ASSERT_TRUE(back.Save(path.c_str()));
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(XmlFileTest, DetectionConversionLossAndNulls)
{
    // No mark, no declaration, not starting with "<": valid UTF-8 is detected.
    const std::wstring p1 = Path(L"detect.xml");
    WriteBytes(p1, " <a t=\"\xC3\xA9\"/>");
    XmlDocument doc;
    EXPECT_TRUE(doc.Load(p1.c_str()));
    EXPECT_EQ(doc.GetDocumentText(), L" <a t=\"\x00E9\"/>");
    EXPECT_EQ(doc.m_result,
              L"<read encoding=\"UTF-8\" length=\"12\"/><utf8_detection/><converted_to "
              L"encoding=\"UTF-16\" length=\"11\"/>");

    // Not valid UTF-8: the system's ANSI code page.
    WriteBytes(p1, " <a t=\"\xE9\"/>");
    EXPECT_TRUE(doc.Load(p1.c_str()));
    std::wstring ansi(1, L'?');
    // Asks the system for the character that byte E9 stands for, because the ANSI code page
    // differs between machines.
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &ansi[0], 1);
    EXPECT_EQ(doc.GetDocumentText(), L" <a t=\"" + ansi + L"\"/>");
    // An empty encoding name here stands for the system's own code page.
    EXPECT_EQ(doc.m_result,
              L"<read encoding=\"\" length=\"11\"/><utf8_detection/><converted_to "
              L"encoding=\"UTF-16\" length=\"11\"/>");

    // 0 bytes are dropped and counted.
    WriteBytes(p1, std::string("<a>x\0\0y</a>", 11));
    EXPECT_TRUE(doc.Load(p1.c_str()));
    EXPECT_EQ(doc.GetDocumentText(), L"<a>xy</a>");
    // The length read still includes the two 0 bytes, 11 in all; the 9 after conversion does not.
    // The file starts with "<", so no detection step is reported.
    EXPECT_EQ(doc.m_result,
              L"<read encoding=\"UTF-8\" length=\"11\"/><nulls_removed count=\"2\"/>"
              L"<converted_to encoding=\"UTF-16\" length=\"9\"/>");

    // A character the declared code page lacks is written as the default character.
    XmlDocument lossy;
    lossy.SetDocumentText(L"<?xml encoding=\"windows-1252\"?><a t=\"\x65E5\"/>");
    const std::wstring p2 = Path(L"lossy.xml");
    // A lossy save still returns true; the message is the only sign of the loss.
    ASSERT_TRUE(lossy.Save(p2.c_str()));
    EXPECT_NE(lossy.m_result.find(L"<conversion_loss/>"), std::wstring::npos);
    EXPECT_EQ(ReadBytes(p2), "<?xml encoding=\"windows-1252\"?><a t=\"?\"/>");

    // UTF-16 without a signature is recognised by its first "<".
    for (bool be : {false, true}) {
        // The first two bytes are 3C 00 in little-endian order and 00 3C in big-endian order,
        // which is enough to tell the two apart.
        const std::wstring text = L"<a t=\"\x00E9\x65E5\"/>";
        WriteBytes(p1, Utf16Bytes(text, be));
        EXPECT_TRUE(doc.Load(p1.c_str()));
        EXPECT_EQ(doc.GetDocumentText(), text);
        // The flags record a signature, not the encoding that was recognised, so they stay 0.
        EXPECT_EQ(doc.GetFlags(), 0u);
    }

    // An empty file loads as an empty text; the parse adds no message.
    WriteBytes(p1, "");
    // The result is false although reading worked. The message tells this apart from a file error:
    // it has a "read" element and no "file_error".
    EXPECT_FALSE(doc.Load(p1.c_str()));
    EXPECT_EQ(doc.GetDocumentText(), L"");
    EXPECT_EQ(doc.m_result, L"<read encoding=\"\" length=\"0\"/>");
}

TEST_F(XmlFileTest, MarksComeFromTheFileAlone)
{
    const std::wstring be = Path(L"be.xml"), plain = Path(L"plain.xml");
    WriteBytes(be, "\xFE\xFF" + Utf16Bytes(L"<a/>", true));
    WriteBytes(plain, "<b/>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(be.c_str()));
    EXPECT_EQ(doc.GetFlags(), static_cast<unsigned>(XmlFileUtf16BE));
    // A plain file loaded into the same document is read as UTF-8, not as UTF-16.
    ASSERT_TRUE(doc.Load(plain.c_str()));
    // Had the big-endian flag survived from the first load, these 4 bytes would have been read as
    // 2 UTF-16 units.
    EXPECT_EQ(doc.GetDocumentText(), L"<b/>");
    EXPECT_EQ(doc.GetFlags(), 0u);
}

TEST_F(XmlFileTest, AppendingWritesTheMarkOnlyToAnEmptyFile)
{
    const std::wstring path = Path(L"append.txt");
    // The flags are passed by pointer and changed by the call, so they need a variable of their
    // own.
    unsigned flags = XmlFileAppend | XmlFileUtf16LE;
    std::wstring result;
    ASSERT_TRUE(XmlDocument::SaveTextFile(L"ab", &result, path.c_str(), &flags));
    EXPECT_EQ(result, L"<bom/><write encoding=\"UTF-16LE\" length=\"2\"/>");
    // Saving takes the append flag out and keeps the encoding. A caller must set it again before
    // each further append, or the next save would not carry it.
    EXPECT_EQ(flags, static_cast<unsigned>(XmlFileUtf16LE));
    flags |= XmlFileAppend;
    ASSERT_TRUE(XmlDocument::SaveTextFile(L"c", &result, path.c_str(), &flags));
    // The file has content by now, so no second signature is put in the middle of it.
    EXPECT_EQ(result, L"<write encoding=\"UTF-16LE\" length=\"1\"/>");
    // The length is given because the text contains 0 bytes: 2 for the signature and 3 times 2 for
    // "abc". The literal is split since the "a" would otherwise be read as part of the hex escape
    // before it.
    EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFE"
                                           "a\0b\0c\0",
                                           8));
}

TEST_F(XmlFileTest, FileErrorsCarryTheSystemTextAndCode)
{
    const std::wstring missing = m_dir + L"no such file.xml";
    XmlDocument doc;
    doc.SetDocumentText(L"<a x=\"1\"><b/></a>");
    // Selects an element first, so that the checks below can show that the failed load resets the
    // cursor too.
    doc.FindElement(L"a");
    EXPECT_FALSE(doc.Load(missing.c_str()));
    wchar_t buffer[512] = L"";
    // The expected text comes from the system as well, so the test holds in whatever language
    // Windows reports its errors.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_FILE_NOT_FOUND, 0, buffer, 512, nullptr);
    std::wstring text(buffer);
    // The message keeps the first line only, at most 100 characters. If there is no line break,
    // the search gives npos and the limit of 100 applies.
    text = text.substr(0, std::min<size_t>(text.find_first_of(L"\r\n"), 100));
    // The text is escaped as an attribute value, for it may contain quotes. Code 2 is
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(doc.m_result, L"<file_error msg=\"" + XmlDocument::Escape(text.c_str(), -1, 0, true) +
                                L"\" n=\"2\"/>");
    // The failed load left an empty document behind, not records into the old text.
    EXPECT_EQ(doc.GetDocumentText(), L"");
    // Only record 0 is left, the one for the document as a whole.
    EXPECT_EQ(doc.GetRecordCount(), 1);
    EXPECT_EQ(doc.GetCurrentPos(), 0u);
    // Position 1 was the element a of the old text. Now it is past the end of the table, and
    // reading from it gives an empty string.
    EXPECT_EQ(doc.GetAttributeAt(1, L"x"), L"");

    std::wstring result;
    // A missing folder gives another code than a missing file, 3 instead of 2. The flags may be
    // left out by passing a null pointer.
    EXPECT_FALSE(
        XmlDocument::SaveTextFile(L"<a/>", &result, (m_dir + L"no\\dir\\x.xml").c_str(), nullptr));
    EXPECT_EQ(result.find(L"<file_error msg=\""), 0u);
    EXPECT_NE(result.find(L" n=\"3\"/>"), std::wstring::npos);  // path not found
}

TEST_F(XmlFileTest, PathsOutsideTheAnsiCodePage)
{
    // Cyrillic and Japanese in one name, which a code page such as windows-1252 cannot hold. The
    // name survives only if the path stays UTF-16 all the way to the file functions.
    const std::wstring path = Path(L"\x041F\x0440\x043E\x0444\x0438\x043B\x044C_\x65E5\x672C.xml");
    XmlDocument doc;
    doc.SetDocumentText(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    doc.AddElement(L"profile");
    doc.SetAttribute(L"name", L"\x041F");
    ASSERT_TRUE(doc.Save(path.c_str()));
    XmlDocument back;
    // Loading by the same path would also succeed if both calls garbled the name alike; the
    // deletion in TearDown uses the true name.
    ASSERT_TRUE(back.Load(path.c_str()));
    ASSERT_TRUE(back.FindElement(L"profile"));
    EXPECT_EQ(back.GetAttribute(L"name"), L"\x041F");

    std::wstring text, result;
    unsigned flags = 0;
    // The static function reads a file without building a document and must deliver the same text
    // that was saved.
    EXPECT_TRUE(XmlDocument::LoadTextFile(text, &result, path.c_str(), &flags));
    EXPECT_EQ(text, doc.GetDocumentText());
}

TEST(XmlEncodings, NamesAndDeclarations)
{
    // Letter case does not matter, and several names may lead to one code page. An empty or
    // unknown name gives 0, which callers must take as "not found".
    const struct
    {
        const wchar_t* name;
        int codePage;
    } names[] = {
        {L"UTF-8", 65001},       {L"utf8", 65001},
        {L"Windows-1252", 1252}, {L"ms-ansi", 1252},
        {L"ISO-8859-1", 28591},  {L"l1", 28591},
        {L"Shift_JIS", 932},     {L"gb2312", 936},
        {L"GB18030", 54936},     {L"ks_c_5601-1987", 949},
        {L"EUC-KR", 51949},      {L"big5", 950},
        {L"koi8-r", 20866},      {L"utf-7", 65000},
        {L"us-ascii", 20127},    {L"UCS-2", 1200},
        {L"unicodeFFFE", 1201},  {L"UTF-32", 12000},
        {L"utf-32", 12000},      {L"", 0},
        {L"klingon", 0},         {L"csIBM866", 866},
        {L"ISO8859-15", 28605},  {L"csISO88598I", 38598},
        {L"ebcdic-cp-us", 37},   {L"IBM273", 20273},
    };
    // Fixes the size of the name table, so adding or removing a name means changing this number
    // too.
    EXPECT_EQ(EncodingNameTableSize(), 365);
    for (const auto& n : names)
        EXPECT_EQ(CodePageFromEncodingName(n.name), n.codePage) << xmltest::Narrow(n.name);
    // An overlong name is simply not found, like any other unknown one.
    EXPECT_EQ(CodePageFromEncodingName(std::wstring(100, L'a')), 0);

    // An XML declaration counts only at the very first character, in upper or lower case and with
    // either kind of quote. An HTML charset counts only in a meta tag inside the head: the same
    // tag behind "</head>" or in the body gives an empty name.
    const struct
    {
        const wchar_t* text;
        const wchar_t* encoding;
    } decls[] = {
        {L"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", L"windows-1252"},
        {L"<?XML ENCODING='koi8-r'?>", L"koi8-r"},
        {L"<?xml version=\"1.0\"?><a/>", L""},
        {L" <?xml encoding=\"x\"?>", L""},  // not at the first character
        {L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         L"charset=big5\"></head></html>",
         L"big5"},
        {L"<html><head></head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         L"charset=big5\">",
         L""},
        {L"<body><meta http-equiv=\"Content-Type\" content=\"charset=big5\">", L""},
    };
    for (const auto& d : decls) {
        const std::wstring text(d.text);
        EXPECT_EQ(XmlDocument::GetDeclaredEncoding(text.c_str(), static_cast<int>(text.size())),
                  d.encoding)
            << xmltest::Narrow(text);
    }
    EXPECT_TRUE(TextConverter::IsValidUtf8("a\xC3\xA9", 3));
    // C3 announces a second byte that the given length cuts off, so a sequence that is incomplete
    // at the end is invalid.
    EXPECT_FALSE(TextConverter::IsValidUtf8("a\xC3", 2));
    // F8 would begin a sequence of five bytes, and UTF-8 ends at four.
    EXPECT_FALSE(TextConverter::IsValidUtf8("\xF8\x80\x80\x80\x80", 5));
    EXPECT_TRUE(TextConverter::IsValidUtf8("ok\0\xFF", 4));  // only up to the first 0 byte
}
