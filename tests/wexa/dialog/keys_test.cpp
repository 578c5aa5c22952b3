// Enter and Escape in a dialog on the screen, typed with real keys into its
// fields: Enter is the dialog's OK and Escape its Cancel, a single-line field
// with the caret included; a multi-line field keeps Enter for its new line; a
// dialog that names no OK (the main window) leaves Enter alone, and an OK
// control that is disabled is not clicked by the key either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDialog.h"
#include "MEdit.h"
#include "MRichEdit.h"
#include "RealInput.h"
#include "WindowTestHelpers.h"

namespace dialog_keys_test {

const int kLeft = 300, kTop = 200;
enum : UINT {
    kLineField = 40,
    kLinesField = 41,
    kRichLines = 42,
    kRichLine = 43,
    kOkId = 50,
    kCancelId = 51,
};

class KeysDialog : public WEXA::MDialog
{
public:
    KeysDialog(bool named, bool okEnabled) : named_(named), okEnabled_(okEnabled) {}
    void InitUI(CRect) override
    {
        m_pm.SetBackColor(RGB(255, 255, 255), RGB(200, 200, 200));
        CreateControl(L"MEdit", kLineField, CRect(10, 10, 190, 40), L"", 1, 1);
        if (auto* lines = dynamic_cast<WEXA::MEdit*>(
                CreateControl(L"MEdit", kLinesField, CRect(10, 50, 190, 110), L"", 1, 1)))
            lines->EnableMultLine(1);
        CreateControl(L"MRichEdit", kRichLines, CRect(200, 10, 390, 110), L"", 1, 1);
        if (auto* line = dynamic_cast<WEXA::MRichEdit*>(
                CreateControl(L"MRichEdit", kRichLine, CRect(200, 120, 390, 150), L"", 1, 1)))
            line->SetMultiLine(0);
        CreateControl(L"CArea", kOkId, CRect(10, 160, 90, 190), L"", 1, okEnabled_ ? 1 : 0);
        CreateControl(L"CArea", kCancelId, CRect(100, 160, 190, 190), L"", 1, 1);
        if (auto* ok = GetControl(kOkId)) ok->SetEnabled(okEnabled_ ? 1 : 0);
        if (named_) SetDialogKeys(kOkId, kCancelId);
    }
    LONG OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR) override
    {
        if (code == 2 && (id == kOkId || id == kCancelId)) clicks.push_back(id);
        return 0;
    }
    std::vector<UINT> clicks;

private:
    bool named_, okEnabled_;
};

// The text a field shows, whichever kind it is.
std::wstring FieldText(WEXA::MControl* field)
{
    if (auto* edit = dynamic_cast<WEXA::MEdit*>(field))
        return std::wstring(edit->GetEditText().GetString());
    if (auto* rich = dynamic_cast<WEXA::MRichEdit*>(field))
        return std::wstring(rich->GetControlTitle().GetString());
    return std::wstring();
}

// Whether the field holds the caret: the overlay of a text field has the
// keyboard, a rich edit has its focus.
bool HasCaret(WEXA::MControl* field)
{
    if (auto* edit = dynamic_cast<WEXA::MEdit*>(field))
        return edit->GetEditHwnd() && GetFocus() == edit->GetEditHwnd();
    return field->IsFocused() != 0;
}

void Settle(DWORD ms)
{
    const DWORD start = GetTickCount();
    testutil::PumpUntil([&] { return GetTickCount() - start > ms; }, ms + 500);
}

void Press(WORD vk)
{
    testutil::SendKeyInput(vk, false);
    testutil::SendKeyInput(vk, true);
}

TEST(DialogKeys, EnterIsOkAndEscapeCancelTypedIntoAField)
{
    const struct
    {
        const char* name;
        UINT field;
        WORD key;
        bool named;      // the dialog names its OK and Cancel
        bool okEnabled;  // the OK control is enabled
        std::vector<UINT> clicks;
        bool newLine;  // the key made a new line in the field
    } cases[] = {
        {"Enter in a single-line field", kLineField, VK_RETURN, true, true, {kOkId}, false},
        {"Escape in a single-line field", kLineField, VK_ESCAPE, true, true, {kCancelId}, false},
        {"Enter in a multi-line field", kLinesField, VK_RETURN, true, true, {}, true},
        {"Escape in a multi-line field", kLinesField, VK_ESCAPE, true, true, {kCancelId}, false},
        {"Enter in a single-line rich edit", kRichLine, VK_RETURN, true, true, {kOkId}, false},
        {"Enter in a multi-line rich edit", kRichLines, VK_RETURN, true, true, {}, true},
        {"Escape in a multi-line rich edit", kRichLines, VK_ESCAPE, true, true, {kCancelId}, false},
        {"Enter where no OK is named", kLineField, VK_RETURN, false, true, {}, false},
        {"Escape where no Cancel is named", kLineField, VK_ESCAPE, false, true, {}, false},
        {"Enter with the OK control disabled", kLineField, VK_RETURN, true, false, {}, false},
    };
    for (const auto& c : cases) {
        KeysDialog dialog(c.named, c.okEnabled);
        ASSERT_NE(dialog.Create(nullptr, L"dialog keys test", WS_POPUP | WS_VISIBLE, 0,
                                CRect(kLeft, kTop, kLeft + 400, kTop + 200), nullptr),
                  nullptr);
        HWND window = dialog.GetSafeHwnd();
        SetForegroundWindow(window);
        SetFocus(window);
        Settle(100);

        WEXA::MControl* field = dialog.GetControl(c.field);
        ASSERT_NE(field, nullptr) << c.name;
        const CRect r = field->GetRect();
        POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(window, &at);
        testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
        EXPECT_TRUE(testutil::PumpUntil([&] { return HasCaret(field); }, 3000))
            << c.name << ": the click gave the field no caret";

        Press('7');
        EXPECT_TRUE(testutil::PumpUntil([&] { return FieldText(field) == L"7"; }, 3000))
            << c.name << ": typed into the field: " << testing::PrintToString(FieldText(field));
        Press(c.key);
        Settle(250);

        EXPECT_EQ(dialog.clicks, c.clicks) << c.name;
        const std::wstring text = FieldText(field);
        EXPECT_EQ(text.find(L'\r') != std::wstring::npos, c.newLine)
            << c.name << ": " << testing::PrintToString(text);
        EXPECT_EQ(text.substr(0, 1), L"7") << c.name << ": the key changed what was typed";
        DestroyWindow(window);
        EXPECT_EQ(testutil::ReleaseHeldInput(), "") << c.name;
    }
}

}  // namespace dialog_keys_test
