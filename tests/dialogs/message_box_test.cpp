// The message box: its controls and buttons per mode, and what ShowMessageBox
// returns for each way the box ends (each button, Enter and Escape from the
// keyboard, the exit sequence's close request, a window that cannot be
// created).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LineBreaks.h"
#include "MButton.h"
#include "MText.h"
#include "RealInput.h"
#include "WindowTestHelpers.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/LEDWaitDlg.h"
#include "services/TextIds.h"

namespace {

using dialogtest::Centre;
using dialogtest::Click;
using dialogtest::EveryTick;
using dialogtest::FindDialog;
using dialogtest::InLanguage;

struct ButtonCase
{
    int mode;
    bool twoButtons;
    CRect first;
    const wchar_t* firstText;
    CRect second;
    const wchar_t* secondText;
    CRect third;
    const wchar_t* thirdText;
};

// Modes 0 and 4 as designed, and 3 (the question whether to keep changes);
// any other mode gets the single button of mode 0, so that the box can always
// be answered.
const ButtonCase kButtonCases[] = {
    {3, true, CRect(80, 210, 180, 246), L"Save", CRect(200, 210, 300, 246), L"Don't save",
     CRect(320, 210, 420, 246), L"Cancel"},
    {0, false, CRect(100, 210, 400, 246), L"OK", CRect(), nullptr},
    {4, true, CRect(130, 210, 230, 246), L"OK", CRect(270, 210, 370, 246), L"Cancel"},
    {1, false, CRect(100, 210, 400, 246), L"OK", CRect(), nullptr},
    {7, false, CRect(100, 210, 400, 246), L"OK", CRect(), nullptr},
    {-1, false, CRect(100, 210, 400, 246), L"OK", CRect(), nullptr},
};

// The box's window as it is made to be shown, but hidden; false when it was
// not made.
bool CreateHidden(CUIMessageBox& box)
{
    return box.Create(nullptr, kMessageBoxWindowName, 0x96020000 & ~WS_VISIBLE, WS_EX_TOOLWINDOW,
                      CRect(0, 0, 500, 260)) != nullptr;
}

TEST(MessageBoxDialog, ControlsOfEachMode)
{
    InLanguage english(1033);
    for (const ButtonCase& c : kButtonCases) {
        CUIMessageBox box;
        box.m_title = L"Title";
        box.m_message = L"Message";
        box.m_buttonMode = c.mode;
        ASSERT_TRUE(CreateHidden(box));
        auto* title = dynamic_cast<WEXA::MText*>(box.GetControl(31));
        auto* message = dynamic_cast<WEXA::MText*>(box.GetControl(32));
        ASSERT_TRUE(title && message);
        EXPECT_EQ(title->GetRect(), CRect(20, 15, 480, 40));
        EXPECT_STREQ(title->GetTitle(), L"Title");
        EXPECT_EQ(title->GetFontWidth(), 20);
        EXPECT_EQ(message->GetRect(), CRect(20, 100, 480, 160));
        EXPECT_STREQ(message->GetTitle(), L"Message");
        EXPECT_EQ(message->GetFontWidth(), 18);

        auto* first = dynamic_cast<WEXA::MButton*>(box.GetControl(33));
        ASSERT_NE(first, nullptr) << "mode " << c.mode;
        EXPECT_EQ(first->GetRect(), c.first) << "mode " << c.mode;
        EXPECT_STREQ(first->GetTitle(), c.firstText);
        EXPECT_EQ(first->m_nFrameSize, 8);
        EXPECT_EQ(first->GetImageSize(), CSize(120, 36));  // img_button.png, 4 frames
        auto* second = dynamic_cast<WEXA::MButton*>(box.GetControl(34));
        EXPECT_EQ(second != nullptr, c.twoButtons) << "mode " << c.mode;
        if (second) {
            EXPECT_EQ(second->GetRect(), c.second);
            EXPECT_STREQ(second->GetTitle(), c.secondText);
        }
        auto* third = dynamic_cast<WEXA::MButton*>(box.GetControl(35));
        EXPECT_EQ(third != nullptr, c.thirdText != nullptr) << "mode " << c.mode;
        if (third) {
            EXPECT_EQ(third->GetRect(), c.third);
            EXPECT_STREQ(third->GetTitle(), c.thirdText);
        }
        box.DestroyWindow();
    }
}

// A message longer than the usual band (a refusal naming a file and its cause)
// gets room for every line between the title and the buttons, about the same
// middle; one that fits keeps the usual band.
TEST(MessageBoxDialog, ALongMessageGetsRoomForEveryLine)
{
    struct Case
    {
        int language;
        const wchar_t* message;
        bool grows;
    };
    const Case cases[] = {
        {2052,
         L"\x65e0\x6cd5\x663e\x793a\x6b64\x56fe\x7247\xff0c\x6548\x679c\x4fdd\x7559\x5f53"
         L"\x524d\x56fe\x7247\xff1a\nZ:\\tmp\\pictures\\not-a-picture.gif\n"
         L"\x6b64\x6587\x4ef6\x4e0d\x662f\x672c\x7a0b\x5e8f\x80fd\x8bfb\x53d6\x7684\x56fe"
         L"\x7247\xff08PNG\x3001JPEG\x3001GIF \x6216 BMP\xff09",
         true},
        {1033,
         L"This picture cannot be shown, so the effect keeps its picture:\n"
         L"C:\\Users\\owner\\Pictures\\keyboard\\not-a-picture.gif\n"
         L"The file is not a picture this program can read (PNG, JPEG, GIF or BMP).",
         true},
        {1033, L"Delete the profile?", false},
    };
    for (const Case& c : cases) {
        InLanguage language(c.language);
        CUIMessageBox box;
        box.m_title = L"GIF";
        box.m_message = c.message;
        ASSERT_TRUE(CreateHidden(box));
        auto* message = dynamic_cast<WEXA::MText*>(box.GetControl(32));
        ASSERT_NE(message, nullptr);
        const CRect rect = message->GetRect();
        const int needed = message->TextHeight(rect.Width());
        EXPECT_GT(needed, 0);
        EXPECT_LE(needed, rect.Height()) << c.language << ": a line of the message is cut off";
        EXPECT_EQ(needed > 60, c.grows) << c.language << " needs " << needed;
        if (!c.grows) {
            EXPECT_EQ(rect, CRect(20, 100, 480, 160));
        }
        EXPECT_GE(rect.top, 45) << "below the title";
        EXPECT_LE(rect.bottom, 206) << "above the buttons";
        EXPECT_NEAR((rect.top + rect.bottom) / 2, 130, 1);
        box.DestroyWindow();
    }
}

// Where the message's lines end in Chinese: none starts with closing
// punctuation or ends with opening punctuation; a number stays with its
// measure word.
::testing::AssertionResult KeepsTheLineRules(const std::vector<std::wstring>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (i > 0 && WEXA::LineBreaks::IsClosing(lines[i].front()))
            return ::testing::AssertionFailure()
                   << "line " << i
                   << " starts with closing punctuation: " << ::testing::PrintToString(lines[i]);
        if (i + 1 < lines.size() && WEXA::LineBreaks::IsOpening(lines[i].back()))
            return ::testing::AssertionFailure()
                   << "line " << i
                   << " ends with opening punctuation: " << ::testing::PrintToString(lines[i]);
        const wchar_t last = lines[i].back();
        if (i + 1 < lines.size() && !lines[i + 1].empty() && last >= L'0' && last <= L'9' &&
            lines[i + 1].front() >= 0x4E00 && lines[i + 1].front() <= 0x9FFF)
            return ::testing::AssertionFailure()
                   << "line " << i << " parts a number from its measure word: "
                   << ::testing::PrintToString(lines[i]) << " / "
                   << ::testing::PrintToString(lines[i + 1]);
    }
    return ::testing::AssertionSuccess();
}

// The notice of a send the keyboard cut short, as the owner sees it in each
// Chinese window: "共 24 帧" on one line, and no line starts with its full stop
// or comma.
TEST(MessageBoxDialog, ChineseNoticesBreakTheirLinesWhereChineseAllowsIt)
{
    struct Case
    {
        int language;
        const wchar_t* frames;  // "共 24 帧" in the language
    };
    const Case cases[] = {{2052, L"\x5171 24 \x5E27"}, {1028, L"\x5171 24 \x5E40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InLanguage language(c.language);
        const CString notice =
            FillLanguageText(GetLanguageText(texts::kLCDSendCutShortKeyboardAway), {L"3", L"24"});
        std::vector<std::wstring> lines;
        int needed = 0, height = 0;
        EveryTick tick([&] {
            HWND window = FindDialog(kMessageBoxWindowName);
            if (!window || !IsWindowVisible(window)) return false;
            auto* box = dynamic_cast<WEXA::MDialog*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            auto* message = box ? dynamic_cast<WEXA::MText*>(box->GetControl(32)) : nullptr;
            if (message) {
                lines = message->DrawnLines();
                needed = message->TextHeight(message->GetRect().Width());
                height = message->GetRect().Height();
            }
            PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 1, 0);
            return true;
        });
        ShowMessageBox(nullptr, notice, GetLanguageText(texts::kLCDSendTitle),
                       MessageBoxKind::Notice);
        ASSERT_GT(lines.size(), 1u) << "a notice of several lines";
        EXPECT_TRUE(KeepsTheLineRules(lines));
        bool whole = false;
        for (const std::wstring& line : lines) whole = whole || line.find(c.frames) != line.npos;
        EXPECT_TRUE(whole) << ::testing::PrintToString(lines);
        // What the box measured for its room is what it draws.
        EXPECT_LE(needed, height) << "a line of the notice is cut off";
    }
}

// A Chinese notice does not end on a line of one character and its full
// stop where the box can set the character before it there too: the notice
// that the settings file is free again ended "更。" alone in 繁體. The box keeps
// its size (the lines are as many as before).
TEST(MessageBoxDialog, AChineseNoticeDoesNotEndOnALoneCharacterAndItsFullStop)
{
    for (int language : {1028, 2052}) {
        SCOPED_TRACE(language);
        InLanguage inLanguage(language);
        CUIMessageBox box;
        box.m_title = GetLanguageText(texts::kSettingsFileNoticeTitle);
        box.m_message = GetLanguageText(texts::kSettingsFileFreeAgainLoaded);
        ASSERT_TRUE(CreateHidden(box));
        auto* message = dynamic_cast<WEXA::MText*>(box.GetControl(32));
        ASSERT_NE(message, nullptr);
        const std::vector<std::wstring> lines = message->DrawnLines();
        ASSERT_GT(lines.size(), 1u) << "a notice of several lines";
        std::wstring last = lines.back();
        while (!last.empty() && WEXA::LineBreaks::IsClosing(last.back())) last.pop_back();
        EXPECT_GT(last.size(), 1u)
            << "the notice ends on " << ::testing::PrintToString(lines.back())
            << " alone: " << ::testing::PrintToString(lines);
        EXPECT_TRUE(KeepsTheLineRules(lines));
        EXPECT_EQ(message->GetRect(), CRect(20, 100, 480, 160)) << "the box grew";
        EXPECT_LE(message->TextHeight(message->GetRect().Width()), message->GetRect().Height());
        box.DestroyWindow();
    }
}

// Every text of the Chinese windows, as the message of a box: its lines keep
// the same rules.
TEST(MessageBoxDialog, EveryChineseTextKeepsTheLineRulesInABox)
{
    for (int language : {2052, 1028}) {
        SCOPED_TRACE(language);
        InLanguage inLanguage(language);
        CUIMessageBox box;
        box.m_title = L"-";
        box.m_message = L"-";
        ASSERT_TRUE(CreateHidden(box));
        auto* message = dynamic_cast<WEXA::MText*>(box.GetControl(32));
        ASSERT_NE(message, nullptr);
        for (const LanguageTextId& text : kLanguageTextIds) {
            const CString value =
                FillLanguageText(GetLanguageText(text.id, text.section), {L"3", L"24", L"24"});
            if (value.GetLength() < 20) continue;  // one line in any case
            message->SetTitle(value);
            EXPECT_TRUE(KeepsTheLineRules(message->DrawnLines())) << "text " << text.id;
        }
        box.DestroyWindow();
    }
}

// Runs ShowMessageBox over a window of ours; act(box window) runs once the box
// is up (and, with `keyboard`, has the keyboard), from inside its modal loop.
int RunBox(int mode, const std::function<void(HWND)>& act, bool keyboard = false)
{
    WEXA::MDialog owner;
    owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 700, 500));
    HWND seen = nullptr;
    bool ownerDisabled = false;
    DWORD shownAt = 0;
    EveryTick tick([&] {
        HWND box = FindDialog(kMessageBoxWindowName);
        if (!box || !IsWindowVisible(box)) return false;
        if (keyboard && GetFocus() != box) {
            // Never given the keyboard: closed, with a result no key gives.
            if (!shownAt) shownAt = GetTickCount();
            if (GetTickCount() - shownAt < 3000) return false;
            ADD_FAILURE() << "the box never had the keyboard";
            PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 99, 0);
            return true;
        }
        seen = box;
        ownerDisabled = !IsWindowEnabled(owner.GetSafeHwnd());
        act(box);
        return true;
    });
    const int result = ShowMessageBox(owner.GetSafeHwnd(), L"Delete the profile?", L"Profile",
                                      MessageBoxKind(mode));
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(ownerDisabled) << "the owner is disabled while the box runs";
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(owner.GetSafeHwnd()));
    owner.DestroyWindow();
    return result;
}

TEST(MessageBoxDialog, ResultOfEachWayItEnds)
{
    InLanguage english(1033);
    struct Case
    {
        const char* what;
        int mode;
        std::function<void(HWND)> act;
        int expected;
    };
    const Case cases[] = {
        {"the one button", 0, [](HWND box) { Click(box, Centre(CRect(100, 210, 400, 246))); }, 1},
        {"the first of two", 4, [](HWND box) { Click(box, Centre(CRect(130, 210, 230, 246))); }, 1},
        {"the second of two", 4, [](HWND box) { Click(box, Centre(CRect(270, 210, 370, 246))); },
         2},
        {"the one button of an unknown mode", 9,
         [](HWND box) { Click(box, Centre(CRect(100, 210, 400, 246))); }, 1},
        {"Save of three", 3, [](HWND box) { Click(box, Centre(CRect(80, 210, 180, 246))); }, 1},
        {"Don't save of three", 3, [](HWND box) { Click(box, Centre(CRect(200, 210, 300, 246))); },
         7},
        {"Cancel of three", 3, [](HWND box) { Click(box, Centre(CRect(320, 210, 420, 246))); }, 2},
        {"the exit sequence's close request", 4,
         [](HWND box) { PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 2, 0); }, 2},
        {"other events, then the exit sequence", 4,
         [](HWND box) {
             auto* dialog = dynamic_cast<CUIMessageBox*>(
                 reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
             ASSERT_NE(dialog, nullptr);
             // A press without release, a text's event, an unknown control: no effect.
             EXPECT_EQ(dialog->OnMessage(33, 1, 0, 0), 0);
             EXPECT_EQ(dialog->OnMessage(32, 2, 0, 0), 0);
             EXPECT_EQ(dialog->OnMessage(35, 2, 0, 0), 0);
             PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
         },
         2},
    };
    for (const Case& c : cases) {
        const int result = RunBox(c.mode, c.act);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(IsConfirmed(result), c.expected == 1) << c.what;
    }
}

// From the keyboard, as an owner presses the keys: Enter is the default (first)
// button, Escape is Cancel, or the only button of a box of one.
TEST(MessageBoxDialog, EnterAndEscapeAnswerEveryBox)
{
    InLanguage english(1033);
    struct Case
    {
        int mode;
        WORD key;
        int expected;
    };
    const Case cases[] = {
        {0, VK_RETURN, 1}, {0, VK_ESCAPE, 1}, {4, VK_RETURN, 1},
        {4, VK_ESCAPE, 2}, {3, VK_RETURN, 1}, {3, VK_ESCAPE, 2},
    };
    for (const Case& c : cases) {
        // A box the key did not answer is closed after a while, with a result
        // no key gives.
        std::unique_ptr<EveryTick> late;
        const int result = RunBox(
            c.mode,
            [&](HWND box) {
                testutil::SendKeyInput(c.key, false);
                testutil::SendKeyInput(c.key, true);
                const DWORD pressedAt = GetTickCount();
                late.reset(new EveryTick([box, pressedAt] {
                    if (GetTickCount() - pressedAt < 3000) return false;
                    if (IsWindow(box)) PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 99, 0);
                    return true;
                }));
            },
            true);
        late.reset();
        EXPECT_EQ(result, c.expected) << "mode " << c.mode << " key " << c.key;
    }
}

TEST(MessageBoxDialog, AWindowThatCannotBeCreatedIsNoConsent)
{
    // An owner handle that names no window: the box's window cannot be created.
    HWND gone =
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    const int result =
        ShowMessageBox(gone, L"Reset the keyboard?", L"Reset", MessageBoxKind::Question);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(IsConfirmed(result));
    EXPECT_EQ(FindDialog(kMessageBoxWindowName), nullptr);
}

TEST(MessageBoxDialog, NullTextsCountAsEmpty)
{
    InLanguage english(1033);
    CString title = L"?", message = L"?";
    EveryTick tick([&] {
        HWND box = FindDialog(kMessageBoxWindowName);
        if (!box) return false;
        auto* dialog = dynamic_cast<CUIMessageBox*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
        if (dialog) {
            title = dialog->m_title;
            message = dialog->m_message;
        }
        PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 1, 0);
        return true;
    });
    EXPECT_EQ(ShowMessageBox(nullptr, nullptr, nullptr, MessageBoxKind::Notice), 1);
    EXPECT_STREQ(title, L"");
    EXPECT_STREQ(message, L"");
}

}  // namespace

namespace {

// Many boxes and spinners leave no window and no GDI or USER handles behind.
TEST(MessageBoxDialog, RunsLeaveNoHandlesBehind)
{
    InLanguage english(1033);
    auto runBox = [] {
        EveryTick tick([] {
            HWND box = FindDialog(kMessageBoxWindowName);
            if (!box) return false;
            Click(box, Centre(CRect(270, 210, 370, 246)));
            return true;
        });
        return ShowMessageBox(nullptr, L"Delete the selected frame?", L"LCD",
                              MessageBoxKind::Question);
    };
    EXPECT_EQ(runBox(), 2);  // warms the caches up (fonts, classes)
    testutil::PumpPending();
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(runBox(), 2) << i;
        LEDWaitDlg spinner;
        spinner.DoOK();
        EXPECT_EQ(spinner.DoModal(nullptr), 1u) << i;
    }
    testutil::PumpPending();
    EXPECT_EQ(FindDialog(kMessageBoxWindowName), nullptr);
    EXPECT_EQ(FindDialog(kWaitDlgWindowName), nullptr);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore + 10);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore + 10);
}

}  // namespace
