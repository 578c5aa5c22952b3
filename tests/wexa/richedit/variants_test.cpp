// The variants: text-area layouts of each field, and the spin field's steps,
// wrap, clamp, digit limit and number reading.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CTxtWinHost.h"
#include "Manager.h"
#include "RichEditFixture.h"
#include "SkinFiles.h"
#include "WindowTestHelpers.h"

using richedit_test::HostedField;
using WEXA::CSpinButton;
using WEXA::MRichEdit;

namespace {

// Builds each kind of field in a dialog and checks where its host puts the text, then drives the
// spin field by its two inputs: button notifications through OnMessage and characters through
// Type. Both paths end in the current value and the title, which have to agree, but only a button
// step is expected to raise event 28. The skin pictures in use are shared by all fields and are
// chosen before a field is built, because the layout depends on them.
std::wstring VariantText(const CString& s)
{
    return std::wstring(s.GetString());
}

// Types text into a focused field as WM_CHAR messages from the window.
void Type(MRichEdit* field, const wchar_t* text)
{
    // Each character is its own message with a repeat count of 1, so a spin field can clamp after
    // each one.
    for (const wchar_t* p = text; *p; ++p) field->OnWindowMessage(WM_CHAR, *p, 1);
}

TEST(RichEditVariants, TextAreaOfEachField)
{
    struct Case
    {
        const wchar_t* className;
        CRect rect;
        RECT area;
    };
    // The areas are in dialog coordinates. For the height of 40 the padding is 40 / 2 - 8 = 12,
    // giving 22 to 38; for 30 it is 7, giving 7 to 23.
    const Case cases[] = {
        // padding 5 on every side
        {L"MRichEdit", CRect(10, 10, 210, 110), {15, 15, 205, 105}},
        // a 16-px line centred: top and bottom padding height / 2 - 8
        {L"MEditEx", CRect(10, 10, 210, 50), {15, 22, 205, 38}},
        {L"MEditEx", CRect(0, 0, 120, 30), {5, 7, 115, 23}},
    };
    WEXA::Manager::SetThemeSkins(CString(L"theme1\\"));
    for (const Case& c : cases) {
        HostedField hosted(c.className, c.rect);
        ASSERT_NE(hosted.field, nullptr) << VariantText(c.className);
        ASSERT_NE(hosted.field->GetHost(), nullptr);
        const RECT got = hosted.field->GetHost()->GetClientRect();
        EXPECT_TRUE(EqualRect(&got, &c.area)) << VariantText(c.className) << ": " << got.left << ","
                                              << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST(RichEditVariants, SpinFieldKeepsAStripForItsButtons)
{
    struct Case
    {
        const wchar_t* theme;
        int buttonWidth;  // of the theme's spin pictures (0: none)
        int faceRight;    // face width
        RECT area;
        RECT up, down;
    };
    // Control (10, 10)-(90, 42): 80 x 32, vertical middle 26.
    const Case cases[] = {
        // No pictures: the 15-px strip.
        {L"richedit_nospin", 0, 65, {15, 18, 70, 34}, {86, 25, 86, 25}, {86, 27, 86, 27}},
        // The theme's 20-px buttons: the face and text end 2 px before them.
        {L"theme1", 20, 54, {15, 18, 59, 34}, {66, 11, 86, 25}, {66, 27, 86, 41}},
    };
    for (const Case& c : cases) {
        if (c.buttonWidth == 0)
            testutil::UseTestSkinFolder(c.theme);
        else
            WEXA::Manager::SetThemeSkins(CString(c.theme) + L"\\");
        HostedField hosted(L"CSpinButton", CRect(10, 10, 90, 42));
        CSpinButton* spin = static_cast<CSpinButton*>(hosted.field);
        ASSERT_NE(spin->GetHost(), nullptr);
        const RECT area = spin->GetHost()->GetClientRect();
        EXPECT_TRUE(EqualRect(&area, &c.area))
            << VariantText(c.theme) << ": " << area.left << "," << area.top << "," << area.right
            << "," << area.bottom;
        // With theme1 the strip is 80 - 54 = 26 px: the face ends at 10 + 54 = 64, the text 5 px
        // earlier at 59, and the buttons start at 66. Without pictures the strip is 15 px, so the
        // text ends at 75 - 5 = 70.
        EXPECT_EQ(80 - spin->m_nButtonStrip, c.faceRight) << VariantText(c.theme);
        if (c.buttonWidth) {
            ASSERT_NE(spin->m_pUpButton, nullptr);
            const CRect up = spin->m_pUpButton->GetRect(), down = spin->m_pDownButton->GetRect();
            EXPECT_TRUE(EqualRect(&up, &c.up))
                << up.left << "," << up.top << "," << up.right << "," << up.bottom;
            EXPECT_TRUE(EqualRect(&down, &c.down));
        }
    }
    // The theme outlives this test, so it is set back for the tests that follow.
    WEXA::Manager::SetThemeSkins(CString(L"theme1\\"));
}

TEST(RichEditVariants, IconFieldLayout)
{
    HostedField hosted;
    struct Case
    {
        CRect rect;
        RECT area;
    };
    // Icon column of 50 px at the left, label strip of 14 px at the top.
    const Case cases[] = {
        {CRect(0, 0, 300, 60), {50, 14, 295, 55}},
        {CRect(20, 100, 220, 150), {70, 114, 215, 145}},
    };
    // The second row traced: left 20 + 50 = 70, top 100 + 14 = 114, and a padding of 5 at the
    // right and bottom gives 215 and 145.
    for (const Case& c : cases) {
        WEXA::CLogonEdit field(&hosted.dialog, 43, c.rect, L"User name", 1, 1);
        field.SetManager(hosted.dialog.GetPaintManager());
        ASSERT_NE(field.GetHost(), nullptr);
        const RECT got = field.GetHost()->GetClientRect();
        EXPECT_TRUE(EqualRect(&got, &c.area))
            << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_EQ(field.GetTextPadding().left, 50);
        EXPECT_EQ(field.m_nFontWidth, 16);
        // The pointer does not change its face.
        field.OnControlMouseMove(0, CPoint(c.rect.left + 5, c.rect.top + 5));
        EXPECT_EQ(field.GetVisualState(), 0);
    }
}

// The cast is unchecked, so hosted must have been built with the class name CSpinButton.
CSpinButton* MakeSpin(HostedField& hosted)
{
    return static_cast<CSpinButton*>(hosted.field);
}

TEST(SpinField, ButtonsStepAndWrapAtTheEnds)
{
    HostedField hosted(L"CSpinButton", CRect(10, 10, 90, 42));
    CSpinButton* spin = MakeSpin(hosted);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMinValue(), 0);
    EXPECT_EQ(spin->GetMaxValue(), 100);
    struct Case
    {
        int min, max, start;
        UINT button;  // 30 up, 31 down
        int expected;
    };
    // A step past one end lands on the other: with 0 to 100, up from 100 gives 0 and down from 0
    // gives 100. Ranges with a negative end wrap the same way.
    const Case cases[] = {
        {0, 100, 100, 30, 0}, {0, 100, 0, 31, 100}, {0, 100, 50, 30, 51}, {0, 100, 50, 31, 49},
        {-5, 5, -5, 31, 5},   {-5, 5, 5, 30, -5},   {0, 255, 255, 30, 0},
    };
    for (const Case& c : cases) {
        spin->SetRange(c.min, c.max);
        spin->SetCurValue(c.start);
        hosted.dialog.events.clear();
        EXPECT_EQ(spin->OnMessage(c.button, 2, 0, 0), 1);
        EXPECT_EQ(spin->GetCurValue(), c.expected) << c.start << " button " << c.button;
        EXPECT_EQ(VariantText(spin->GetControlTitle()), std::to_wstring(c.expected));
        EXPECT_EQ(hosted.dialog.Count(40, 28), 1);
    }
    // Other notifications of its children stop at the field.
    hosted.dialog.events.clear();
    EXPECT_EQ(spin->OnMessage(30, 1, 0, 0), 0);
    EXPECT_EQ(spin->OnMessage(1, 8, 0, 0), 0);
    EXPECT_TRUE(hosted.dialog.events.empty());
}

TEST(SpinField, TypedNumbersClampToTheRangeWithoutAnEvent)
{
    HostedField hosted(L"CSpinButton", CRect(10, 10, 90, 42));
    CSpinButton* spin = MakeSpin(hosted);
    ASSERT_NE(spin->GetHost(), nullptr);
    spin->SetControlFocus(1);
    struct Case
    {
        int min, max;
        const wchar_t* typed;
        int value;
        const wchar_t* shown;
    };
    // The number is clamped as it grows: 1, 15, 150 ends at 100, and a lone 5 in 10 to 20 becomes
    // 10. The row 0042 has four digits against a limit of three, so leading zeros must not use the
    // limit up.
    const Case cases[] = {
        {0, 100, L"150", 100, L"100"}, {0, 100, L"42", 42, L"42"}, {0, 100, L"0042", 42, L"42"},
        {10, 20, L"5", 10, L"10"},     {0, 100, L"7", 7, L"7"},    {0, 255, L"255", 255, L"255"},
        {0, 255, L"256", 255, L"255"},
    };
    for (const Case& c : cases) {
        spin->SetRange(c.min, c.max);
        // One above the minimum is a value no row expects, so ignored typing cannot pass.
        spin->SetCurValue(c.min + 1);
        // With everything selected, the first character replaces the old number instead of joining
        // it.
        spin->SetSelAll();
        hosted.dialog.events.clear();
        Type(spin, c.typed);
        EXPECT_EQ(spin->GetCurValue(), c.value) << "typed " << VariantText(c.typed);
        EXPECT_EQ(VariantText(spin->GetControlTitle()), c.shown)
            << "typed " << VariantText(c.typed);
        EXPECT_EQ(hosted.dialog.Count(40, 28), 0);
    }
}

TEST(SpinField, DigitLimitFollowsTheRange)
{
    HostedField hosted(L"CSpinButton", CRect(10, 10, 90, 42));
    CSpinButton* spin = MakeSpin(hosted);
    ASSERT_NE(spin->GetHost(), nullptr);
    spin->SetControlFocus(1);
    struct Case
    {
        int min, max, limit;
        const wchar_t* typed;
        const wchar_t* shown;
    };
    // The limit is the length of the longer end written out, minus sign included: -1000 takes 5
    // characters. With 0 to 9 only one digit fits, so the 5 of 85 is dropped.
    const Case cases[] = {
        {0, 100, 3, L"12345", L"100"},
        {0, 9, 1, L"85", L"8"},
        {0, 65535, 5, L"99999999999999999999", L"65535"},
        {-1000, 5, 5, L"4", L"4"},
    };
    for (const Case& c : cases) {
        spin->SetRange(c.min, c.max);
        EXPECT_EQ(spin->GetLimitText(), c.limit) << c.min << ".." << c.max;
        EXPECT_EQ(spin->GetHost()->GetMaxLength(), c.limit);
        spin->SetCurValue(1);
        spin->SetSelAll();
        Type(spin, c.typed);
        EXPECT_EQ(VariantText(spin->GetControlTitle()), c.shown)
            << "typed " << VariantText(c.typed);
    }
}

TEST(SpinField, NumberReadingCannotOverflow)
{
    struct Case
    {
        const wchar_t* text;
        int min, max, expected;
    };
    // Digits are read up to the first other character, so 12abc gives 12, and -5 gives 0 because
    // the minus already stops it. No digits count as 0, which is then clamped: an empty string in
    // 10 to 20 gives 10. Numbers past INT_MAX would wrap in 32 bits (4294967296 to 0), so they
    // must stop at the maximum.
    const Case cases[] = {
        {L"150", 0, 100, 100},
        {L"99999999999999999999999999", 0, 100, 100},
        {L"99999999999999999999999999", INT_MIN, INT_MAX, INT_MAX},
        {L"2147483647", INT_MIN, INT_MAX, INT_MAX},
        {L"2147483648", INT_MIN, INT_MAX, INT_MAX},
        {L"4294967296", INT_MIN, INT_MAX, INT_MAX},
        {L"12abc", 0, 100, 12},
        {L"abc", 0, 100, 0},
        {L"", 10, 20, 10},
        {L"-5", -10, 10, 0},
        {L"00000000000000000000000000007", 0, 100, 7},
        {nullptr, 0, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSpinButton::ParseClamped(c.text, c.min, c.max), c.expected)
            << (c.text ? VariantText(c.text) : std::wstring(L"(null)"));
}

TEST(SpinField, SetCurValueStoresWithoutRangeCheckAndRangeKeepsTheValue)
{
    HostedField hosted(L"CSpinButton", CRect(10, 10, 90, 42));
    CSpinButton* spin = MakeSpin(hosted);
    EXPECT_EQ(VariantText(spin->GetControlTitle()), L"0");
    spin->SetCurValue(500);
    EXPECT_EQ(spin->GetCurValue(), 500);
    EXPECT_EQ(VariantText(spin->GetControlTitle()), L"500");
    spin->SetRange(0, 10);
    // Narrowing the range to 0 to 10 leaves 500 in place.
    EXPECT_EQ(spin->GetCurValue(), 500);
    // Changes made by the program raise no event.
    EXPECT_TRUE(hosted.dialog.events.empty());
}

}  // namespace
