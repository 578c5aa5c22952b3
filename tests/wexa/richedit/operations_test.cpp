// MRichEdit's operations over the rich edit messages: text ranges, lines,
// zoom, clearing, fonts, the placeholder rule, and the answers without text
// services.
#include <gtest/gtest.h>

#include <string>

#include "CTxtWinHost.h"
#include "PaintManager.h"
#include "RichEditFixture.h"
#include "SkinFiles.h"
#include "WindowTestHelpers.h"

using richedit_test::HostedField;
using WEXA::MRichEdit;

namespace {

// Calls the field's operations directly, without window messages, and reads the outcome back
// through its getters, the host's character format or the pixels of its cached face. The tables
// run on one field each, so a row starts from what the previous row left unless the loop resets
// it. CountingField watches what is sent to the services, which tells a value refused by the field
// from one refused by the services. The last test uses a field that has no host and pins the
// answers given then.
std::wstring OperationText(const CString& s)
{
    return std::wstring(s.GetString());
}

TEST(RichEditOperations, TextRangeReadsWhatItMayAndRefusesTheRest)
{
    HostedField hosted;
    MRichEdit* field = hosted.field;
    ASSERT_NE(field->GetHost(), nullptr);
    field->SetControlTitle(L"Hello world");
    struct Case
    {
        long start, end;
        const wchar_t* expected;
    };
    // The end is exclusive and -1 means the end of the text, here 11, so {6, -1} reads positions 6
    // to 10. An end of 500 is cut back to 11. A negative start, a reversed or empty range, and an
    // end of -2 give an empty string.
    const Case cases[] = {
        {0, 5, L"Hello"},   {6, -1, L"world"}, {0, -1, L"Hello world"},
        {6, 500, L"world"}, {5, 3, L""},       {-1, 3, L""},
        {3, 3, L""},        {11, -1, L""},     {20, -1, L""},
        {-1, -1, L""},      {0, -2, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OperationText(field->GetTextRange(c.start, c.end)), c.expected)
            << c.start << ".." << c.end;
}

TEST(RichEditOperations, RangesOverLineEndsReadEveryCharacter)
{
    // Multi-line text: each line end is one character of the text, however
    // the services write it out; ranges and selections over line ends, and
    // over nothing but line ends, come back whole.
    HostedField hosted;
    MRichEdit* field = hosted.field;
    ASSERT_NE(field->GetHost(), nullptr);
    field->SetMultiLine(1);
    struct Case
    {
        const wchar_t* text;
        long start, end;
        const wchar_t* expected;
    };
    // With one character per line end, the first text counts as o0 n1 e2 \r3 t4 w5 o6 \r7 \r8 t9
    // h10, so {3, 10} takes seven characters, from the first line end through the t. A lone \n or
    // \r counts the same as a pair.
    const Case cases[] = {
        {L"one\r\ntwo\r\n\r\nthree", 0, -1, L"one\rtwo\r\rthree"},
        {L"one\r\ntwo\r\n\r\nthree", 0, 4, L"one\r"},
        {L"one\r\ntwo\r\n\r\nthree", 3, 10, L"\rtwo\r\rt"},
        {L"one\r\ntwo\r\n\r\nthree", 7, 9, L"\r\r"},
        {L"one\r\ntwo\r\n\r\nthree", 9, 500, L"three"},
        {L"\r\n\r\n\r\n", 0, 3, L"\r\r\r"},
        {L"\r\n\r\n\r\n", 1, -1, L"\r\r"},
        {L"a\nb\rc", 0, -1, L"a\rb\rc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        field->SetControlTitle(c.text);
        EXPECT_EQ(OperationText(field->GetTextRange(c.start, c.end)), c.expected);
        // The same ends, -1 and 500 included, must select the text that GetTextRange read.
        field->SetSel(c.start, c.end);
        EXPECT_EQ(OperationText(field->GetSelText()), c.expected);
    }
}

TEST(RichEditOperations, GetLineHoldsToItsMaximum)
{
    HostedField hosted;
    MRichEdit* field = hosted.field;
    ASSERT_NE(field->GetHost(), nullptr);
    field->SetControlTitle(L"first\rsecond line");
    ASSERT_EQ(field->GetLineCount(), 2);
    struct Case
    {
        int line, max;
        const wchar_t* expected;
    };
    // Lines count from 0. With room for 100, the last line returns its 11 characters plus a \r
    // that the title does not have there; a maximum of 6 cuts it to "second". Zero and negative
    // maximums give an empty string, so -100000 must not turn into a huge buffer size.
    const Case cases[] = {
        {1, 100, L"second line\r"}, {1, 6, L"second"}, {1, 1, L"s"}, {1, 0, L""}, {1, -1, L""},
        {1, -100000, L""},          {0, 5, L"first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OperationText(field->GetLine(c.line, c.max)), c.expected)
            << "line " << c.line << " max " << c.max;
}

// Counts what reaches the text services.
class CountingField : public MRichEdit
{
public:
    explicit CountingField(WEXA::MObject* owner)
        : MRichEdit(owner, 42, CRect(10, 10, 210, 110), L"", 1, 1)
    {}
    // Counts the zoom messages on their way to the services and passes everything on unchanged, so
    // the field behaves as usual.
    HRESULT TxSendMessage(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override
    {
        if (msg == EM_SETZOOM) ++zoomsSent;
        return MRichEdit::TxSendMessage(msg, w, l, result);
    }
    int zoomsSent = 0;
};

TEST(RichEditOperations, SetZoomRefusesValuesAbove64WithoutSendingThem)
{
    HostedField hosted;
    CountingField field(&hosted.dialog);
    field.SetManager(hosted.dialog.GetPaintManager());
    ASSERT_NE(field.GetHost(), nullptr);
    struct Case
    {
        // A result of 0 has two causes: 65/1 is refused before anything is sent, while 64/1 is
        // sent and turned down by the services, whose ratio has to stay below 64.
        int numerator, denominator, result;
        bool sent;
    };
    // The services themselves take ratios strictly between 1/64 and 64.
    const Case cases[] = {
        {2, 1, 1, true},   {1, 2, 1, true},     {63, 1, 1, true},  {2, 63, 1, true},
        {64, 1, 0, true},  {65, 1, 0, false},   {1, 65, 0, false}, {-1, 1, 0, false},
        {1, -1, 0, false}, {1000, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Drops the previous row's ratio, so a refused row must read back 0/0. The counter is
        // reset afterwards, so that a message sent by this call would not be counted.
        field.SetZoomOff();
        field.zoomsSent = 0;
        EXPECT_EQ(field.SetZoom(c.numerator, c.denominator), c.result)
            << c.numerator << "/" << c.denominator;
        EXPECT_EQ(field.zoomsSent, c.sent ? 1 : 0) << c.numerator << "/" << c.denominator;
        // Start values that no row expects, so GetZoom is seen to write both numbers even when no
        // zoom is set.
        int num = -7, den = -7;
        field.GetZoom(num, den);
        EXPECT_EQ(num, c.result ? c.numerator : 0) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(den, c.result ? c.denominator : 0) << c.numerator << "/" << c.denominator;
    }
    EXPECT_EQ(field.SetZoomOff(), 1);
}

TEST(RichEditOperations, ClearRemovesTheWholeTextAndUndoBringsItBack)
{
    HostedField hosted;
    MRichEdit* field = hosted.field;
    ASSERT_NE(field->GetHost(), nullptr);
    field->SetControlTitle(L"");
    field->ReplaceSel(L"alpha beta", 1);
    // Only part of the text is selected, so the empty title below shows that Clear does not stop
    // at the selection.
    field->SetSel(0, 3);
    EXPECT_EQ(OperationText(field->GetSelText()), L"alp");
    field->Clear();
    EXPECT_EQ(OperationText(field->GetControlTitle()), L"");
    EXPECT_EQ(field->CanUndo(), 1);
    EXPECT_EQ(field->Undo(), 1);
    EXPECT_EQ(OperationText(field->GetControlTitle()), L"alpha beta");
    EXPECT_EQ(field->CanRedo(), 1);
    field->AppendText(L"!");
    field->InsertText(0, L">");
    EXPECT_EQ(OperationText(field->GetControlTitle()), L">alpha beta!");
}

TEST(RichEditOperations, FaceNamesKeepAtMost31Characters)
{
    HostedField hosted;
    MRichEdit* field = hosted.field;
    ASSERT_NE(field->GetHost(), nullptr);
    const wchar_t* longFace = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    struct Case
    {
        const wchar_t* face;
        size_t length;
    };
    // LF_FACESIZE is 32 with the terminating null, which leaves 31 characters. The second name has
    // exactly 31 (26 capitals and 5 small letters) and stays whole; the third has 52 and is cut.
    const Case cases[] = {{L"Arial", 5}, {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 31}, {longFace, 31}};
    for (const Case& c : cases) {
        field->SetFont(c.face, 14, 0, 0, 0);
        const CHARFORMAT2W& cf = field->GetHost()->GetCharFormat();
        EXPECT_EQ(wcsnlen(cf.szFaceName, LF_FACESIZE), c.length)
            << "face " << OperationText(c.face);
        EXPECT_EQ(std::wstring(cf.szFaceName), std::wstring(c.face).substr(0, c.length));
        HFONT font = field->GetDefaultFont();
        LOGFONTW lf = {};
        GetObjectW(font, sizeof(lf), &lf);
        DeleteObject(font);
        EXPECT_LT(wcsnlen(lf.lfFaceName, LF_FACESIZE), size_t(LF_FACESIZE));
    }
    // The library's fonts are named by their files; the services get the
    // family's own name.
    Gdiplus::FontFamily* family = hosted.dialog.GetPaintManager()->FindTempFont(L"Roboto-Medium");
    ASSERT_NE(family, nullptr);
    wchar_t familyName[LF_FACESIZE] = {};
    family->GetFamilyName(familyName);
    field->SetFont(L"Roboto-Medium", 14, 0, 0, 0);
    EXPECT_EQ(std::wstring(field->GetHost()->GetCharFormat().szFaceName), familyName);
    field->SetTextFont(CString(longFace));
    EXPECT_EQ(wcsnlen(field->GetHost()->GetCharFormat().szFaceName, LF_FACESIZE), 31u);
}

// Pixels of the cached face strip that are the placeholder's grey.
int GreyPixelsPerFrame(MRichEdit* field, int frame)
{
    const int w = field->GetRect().Width(), h = field->GetRect().Height();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4 * w;
    // A negative height asks for the rows from top to bottom, so y = 0 is the top row.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(size_t(4 * w) * h);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, field->m_hMemBitmap, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    int grey = 0;
    for (int y = 0; y < h; ++y)
        for (int x = frame * w; x < (frame + 1) * w; ++x) {
            // A row of the strip is 4 * w pixels: with w = 200, the first pixel of frame 1 in row
            // 2 is 2 * 800 + 200 = 1800.
            const uint32_t p = pixels[size_t(y) * 4 * w + x];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Grey means equal channels strictly between 100 and 160. The face colour of the
            // placeholder test (250, 240, 220) has unequal channels, so the plain face does not
            // count.
            if (r == g && g == b && r > 100 && r < 160) ++grey;
        }
    return grey;
}

TEST(RichEditOperations, PlaceholderFollowsTheStoredTitleNotTheLiveText)
{
    const std::wstring folder = testutil::UseTestSkinFolder(L"richedit_placeholder");
    ASSERT_TRUE(testutil::WriteSkinPng(folder, L"face.png", 4 * 20, 20, [](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, 250, 240, 220));
        g.FillRectangle(&fill, 0, 0, 80, 20);
    }));
    HostedField hosted(L"MRichEdit", CRect(10, 10, 210, 50));
    MRichEdit* field = hosted.field;
    ASSERT_EQ(field->SetImage(L"face.png", 4), 1);
    field->SetTipInfo(L"Type a name");

    struct Case
    {
        const char* name;
        const wchar_t* title;  // set by the program (null: left as it is)
        const wchar_t* typed;  // typed into the services (null: nothing)
        bool placeholder;
    };
    // The rows build on one another. Typing "abc" reaches the services but leaves the stored title
    // empty, so the placeholder stays; "Jane" fills the title and hides it. An empty title brings
    // it back, which differs from null, where the title is not touched.
    const Case cases[] = {
        {"new field", nullptr, nullptr, true},          {"typing keeps it", nullptr, L"abc", true},
        {"title set", L"Jane", nullptr, false},         {"title emptied", L"", nullptr, true},
        {"typing after emptying", nullptr, L"x", true},
    };
    for (const Case& c : cases) {
        if (c.title) field->SetControlTitle(c.title);
        if (c.typed) field->ReplaceSel(c.typed, 1);
        field->SetUpdate(0, 0);
        testutil::MemoryCanvas canvas(260, 160);
        HDC dc = canvas.dc();
        // The grey count reads the strip that the field caches, not this canvas, so the drawing
        // has to follow the changes and precede the count.
        field->DrawControl(dc, CRect(0, 0, 260, 160));
        for (int frame = 0; frame < 4; ++frame) {
            const int grey = GreyPixelsPerFrame(field, frame);
            if (c.placeholder)
                EXPECT_GT(grey, 10) << c.name << ", frame " << frame;
            else
                EXPECT_EQ(grey, 0) << c.name << ", frame " << frame;
        }
    }
    // Without a placeholder there is nothing grey to draw.
    field->SetTipInfo(L"");
    field->SetControlTitle(L"");
    field->SetUpdate(0, 0);
    testutil::MemoryCanvas canvas(260, 160);
    HDC dc = canvas.dc();
    field->DrawControl(dc, CRect(0, 0, 260, 160));
    EXPECT_EQ(GreyPixelsPerFrame(field, 0), 0);
}

TEST(RichEditOperations, WithoutTextServicesTheOperationsAnswerTheirNoHostValues)
{
    // Never attached to an engine: no host is made.
    MRichEdit field(nullptr, 5, CRect(0, 0, 100, 30), L"tip", 1, 1);
    ASSERT_EQ(field.GetHost(), nullptr);
    // A marker that must survive: without services the call returns 1 (S_FALSE) and leaves the
    // result alone.
    LRESULT result = 77;
    EXPECT_EQ(field.TxSendMessage(EM_GETLINECOUNT, 0, 0, &result), 1);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(field.GetLineCount(), 0);
    EXPECT_EQ(field.GetModify(), 0);
    EXPECT_EQ(field.CanUndo(), 0);
    EXPECT_EQ(field.CanPaste(), 0);
    EXPECT_EQ(field.Undo(), 0);
    EXPECT_EQ(field.LineFromChar(3), 0);
    EXPECT_EQ(OperationText(field.GetSelText()), L"");
    EXPECT_EQ(OperationText(field.GetTextRange(0, -1)), L"");
    EXPECT_EQ(OperationText(field.GetLine(0, 10)), L"");
    EXPECT_EQ(field.GetTxDropTarget(), nullptr);
    // The title is kept in the field itself, so it can be set and read without services.
    field.SetControlTitle(L"stored");
    EXPECT_EQ(OperationText(field.GetControlTitle()), L"stored");
}

}  // namespace
