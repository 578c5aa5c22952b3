// The keyboard picture: its key records and setters, the draw modes over a
// real layout, the pointer and buttons with their events, and the key tips.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CKeyboardTips.h"
#include "KeyboardCtrl.h"
#include "KeyboardLayout.h"
#include "LineBreaks.h"
#include "MPanel.h"
#include "Manager.h"
#include "WidgetHost.h"

namespace kbtest {
namespace {

using WEXA::KEY_INFO;
using WEXA::KeyboardCtrl;

const UINT kId = 58;
// Where the tests place the picture; the k87 picture is 882 x 310.
const CRect kPlace(100, 60, 982, 370);
const int kEsc = 0x29, kSpace = 0x2C, kA = 0x04;

class KeyboardTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        keyboard = host.Make<KeyboardCtrl>(L"KeyboardCtrl", kId, CRect(0, 0, 0, 0));
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(keyboard->SetImage(L"img_key_bkg.png", 4), 1);
        keyboard->SetKeyboardCtrlMode(101);
        layout = ReadLayout(L"kestrova_k87");
        FillFromLayout(keyboard, layout, kPlace);
    }

    const LayoutKey& Key(int code) const
    {
        for (const LayoutKey& k : layout.keys)
            if (k.code == code) return k;
        return layout.keys.front();
    }
    int IndexOf(int code) const
    {
        for (size_t i = 0; i < layout.keys.size(); ++i)
            if (layout.keys[i].code == code) return static_cast<int>(i);
        return -1;
    }
    // The key's rectangle in window client coordinates.
    CRect Hit(int code) const
    {
        CRect r = Key(code).rect;
        r.OffsetRect(kPlace.left + 20, kPlace.top + 25);
        return r;
    }
    CPoint Centre(int code) const { return Hit(code).CenterPoint(); }

    KeyboardCtrl* keyboard = nullptr;
    Layout layout;
};

// ---- records and setters ----

TEST_F(KeyboardTest, KeysAreAddedInOrderAndFoundByTheirFirstRecord)
{
    const std::vector<KEY_INFO*> keys = keyboard->GetKeyItems();
    ASSERT_EQ(keys.size(), layout.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i]->nIndex, static_cast<int>(i));
        EXPECT_EQ(keys[i]->nKeyCode, layout.keys[i].code);
        EXPECT_EQ(CRect(keys[i]->rcKey), layout.keys[i].rect);
        EXPECT_EQ(keys[i]->crKey, kBaseKeyColour);
        EXPECT_EQ(keys[i]->crBkg, kBaseKeyColour);
        EXPECT_EQ(keys[i]->pIcon, nullptr);
    }

    keyboard->ClearItem();
    EXPECT_EQ(keyboard->AddKeyItem(L"A", L"Letter A", kA, CRect(0, 0, 10, 10), L"", 1), 0);
    for (int i = 1; i < 9; ++i) keyboard->AddKeyItem(L"k", L"k", 100 + i, CRect(), nullptr, 1);
    EXPECT_EQ(keyboard->AddKeyItem(L"A2", L"Second A", kA, CRect(), L"no_such_icon.png", 1), 9);
    const std::vector<KEY_INFO*> two = keyboard->GetKeyItems();
    EXPECT_EQ(two[9]->nIconWidth, 0);

    keyboard->SetKeyColor(kA, RGB(1, 2, 3));
    keyboard->SetKeyBkgColor(kA, RGB(4, 5, 6));
    keyboard->SetKeyItemInfo(kA, L"Macro 1", 7, L"Runs macro 1");
    keyboard->SetKeyCheck(kA, 1);
    EXPECT_EQ(two[0]->crKey, RGB(1, 2, 3));
    EXPECT_EQ(two[0]->crBkg, RGB(4, 5, 6));
    EXPECT_EQ(two[0]->strName, CString(L"Macro 1"));
    EXPECT_EQ(two[0]->nValue, 7);
    EXPECT_EQ(two[0]->strTip1, CString(L"Runs macro 1"));
    EXPECT_EQ(two[0]->strDesc, CString(L"Letter A"));
    EXPECT_EQ(two[0]->bCheck, 1);
    EXPECT_EQ(two[9]->crKey, 1u);
    EXPECT_EQ(two[9]->strName, CString(L"A2"));
    EXPECT_EQ(two[9]->bCheck, 0);

    keyboard->SetKeyDesc(kA, L"Fire");
    EXPECT_EQ(two[0]->strName, CString(L"Fire"));
    EXPECT_EQ(two[0]->strDesc, CString(L"Fire"));
    keyboard->SetKeyDesc(999, L"nobody");  // no such key: nothing changes
    keyboard->ResetTipKey();
    EXPECT_TRUE(two[0]->strTip1.IsEmpty());
}

TEST_F(KeyboardTest, LightModeColourAppliesToModeZeroOnly)
{
    const int before = host.updates;
    keyboard->SetLightModeColor(1, RGB(9, 9, 9));
    EXPECT_EQ(host.updates, before);
    for (KEY_INFO* key : keyboard->GetKeyItems()) EXPECT_EQ(key->crKey, kBaseKeyColour);
    keyboard->SetLightModeColor(0, RGB(9, 9, 9));
    EXPECT_EQ(host.updates, before + 1);
    for (KEY_INFO* key : keyboard->GetKeyItems()) {
        EXPECT_EQ(key->crKey, RGB(9, 9, 9));
        EXPECT_EQ(key->crBkg, RGB(9, 9, 9));
    }
    // Per-key setters never ask for a repaint.
    keyboard->SetKeyColor(kEsc, 0);
    keyboard->SetKeyItemInfo(kEsc, L"x", 1, L"y");
    EXPECT_EQ(host.updates, before + 1);
}

TEST_F(KeyboardTest, PictureOffsetDependsOnWhenTheRectangleIsKnown)
{
    KeyboardCtrl loose(&host, 1, CRect(0, 0, 0, 0), 1);
    EXPECT_EQ(loose.GetPictureOffset(), CPoint(6, 6));
    loose.SetWidthAndHeight(900, 300);
    EXPECT_EQ(loose.GetPictureOffset(), CPoint(6, 6));  // empty rectangle: kept

    KeyboardCtrl placed(&host, 2, CRect(0, 0, 800, 300), 0);
    placed.SetWidthAndHeight(900, 300);
    EXPECT_EQ(placed.GetPictureOffset(), CPoint(20, 25));
    placed.SetControlRect(CRect(0, 0, 1000, 400));
    EXPECT_EQ(placed.GetPictureOffset(), CPoint(50, 20));
    placed.SetControlRect(CRect(0, 0, 800, 400));
    EXPECT_EQ(placed.GetPictureOffset(), CPoint(-50, 20));
    EXPECT_EQ(placed.GetRealRect(CRect(1, 2, 3, 4)), CRect(-49, 22, -47, 24));

    // As the program fills it: rectangle first, then the size.
    EXPECT_EQ(keyboard->GetPictureOffset(), CPoint(20, 25));
}

TEST_F(KeyboardTest, ChecksAreCountedAndResetWithThePressedKey)
{
    Click(Centre(kEsc).x, Centre(kEsc).y);
    EXPECT_EQ(keyboard->GetPressedIndex(), IndexOf(kEsc));
    EXPECT_EQ(keyboard->GetCheckItemCount(), 0);
    keyboard->ResetAllItemCheck(1);
    EXPECT_EQ(keyboard->GetCheckItemCount(), static_cast<int>(layout.keys.size()));
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);
    keyboard->ResetAllItemCheck();
    EXPECT_EQ(keyboard->GetCheckItemCount(), 0);
}

TEST_F(KeyboardTest, KeyCodeByPointUsesHalfOpenRectangles)
{
    const CRect esc = Hit(kEsc);
    struct Case
    {
        CPoint point;
        int code;
    } cases[] = {
        {esc.TopLeft(), kEsc},           {CPoint(esc.right - 1, esc.bottom - 1), kEsc},
        {CPoint(esc.right, esc.top), 0}, {CPoint(esc.left, esc.bottom), 0},
        {Centre(kSpace), kSpace},        {CPoint(kPlace.left + 2, kPlace.top + 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyboard->GetKeyCodeByPoint(c.point), c.code) << c.point.x << "," << c.point.y;
}

TEST_F(KeyboardTest, BothFactoriesBuildIt)
{
    WEXA::MPanel panel(&host, 3, CRect(0, 0, 100, 100), 1);
    panel.SetManager(&host.engine);
    WEXA::MControl* child = panel.CreateControl(L"KeyboardCtrl", 4, CRect(0, 0, 50, 50), L"", 1, 1);
    ASSERT_NE(dynamic_cast<KeyboardCtrl*>(child), nullptr);
    EXPECT_STREQ(child->GetClassNameW(), L"MControl");
}

// ---- drawing ----

// A pixel's colour as COLORREF.
COLORREF At(const testutil::PixelBuffer& p, CPoint point)
{
    return p.ColorAt(point.x, point.y);
}

TEST_F(KeyboardTest, DrawModesPaintTheKeysAsTheirModeSays)
{
    keyboard->SetKeyColor(kEsc, RGB(200, 30, 40));
    const CRect esc = Hit(kEsc);
    const CPoint inside(esc.left + 4, esc.top + 4);  // inside the key, clear of its label

    keyboard->SetKeyboardCtrlMode(102);
    const testutil::PixelBuffer picture = Paint(keyboard);
    keyboard->SetKeyboardCtrlMode(100);
    const testutil::PixelBuffer none = Paint(keyboard);
    keyboard->SetKeyboardCtrlMode(101);
    const testutil::PixelBuffer custom = Paint(keyboard);
    keyboard->SetKeyboardCtrlMode(103);
    const testutil::PixelBuffer light = Paint(keyboard);
    keyboard->SetKeyboardCtrlMode(104);
    const testutil::PixelBuffer user = Paint(keyboard);
    keyboard->SetKeyboardCtrlMode(7);
    const testutil::PixelBuffer unknown = Paint(keyboard);

    // 102 and unknown modes: the picture alone; the key caps cover it in 100.
    EXPECT_EQ(picture.pixels, unknown.pixels);
    EXPECT_NE(At(picture, inside), At(none, inside));
    // Nothing pressed or hovered: 101 differs from 100 only in the labels.
    EXPECT_EQ(At(none, inside), At(custom, inside));
    // 103: filled with the key colour; 104: outlined in it, the middle shows the picture.
    EXPECT_EQ(At(light, inside), RGB(200, 30, 40));
    EXPECT_EQ(At(light, CPoint(Hit(kA).left + 4, Hit(kA).top + 4)), kBaseKeyColour);
    EXPECT_EQ(At(user, CPoint(esc.left, esc.CenterPoint().y)), RGB(200, 30, 40));
    EXPECT_EQ(At(user, inside), At(picture, inside));
    // Outside every key all modes show the same picture.
    const CPoint gap(kPlace.left + 5, kPlace.top + 5);
    for (const testutil::PixelBuffer* p : {&none, &custom, &light, &user})
        EXPECT_EQ(At(*p, gap), At(picture, gap));
}

// Whether `shown` (a label as a cap shows it: lines, a line perhaps ending in
// an ellipsis) sets `name` broken only between its words: each line, less
// its ellipsis, is a run of the name starting where a word starts and ending
// where one ends (or cut short by the ellipsis), the lines in the name's order.
// Words end at spaces, after a slash or a hyphen inside a word, and where the
// library's line rules for East Asian text end a line (LineBreaks).
bool BrokenBetweenWords(const std::wstring& name, const std::wstring& shown)
{
    const std::vector<bool> eastAsian =
        WEXA::LineBreaks::Opportunities(name.c_str(), int(name.size()), true);
    // A line may start at i.
    auto startsLine = [&](size_t i) {
        if (i == 0 || i >= name.size()) return true;
        const wchar_t before = name[i - 1], after = name[i];
        return eastAsian[i] || ((before == L'/' || before == L'-') && after != L' ' &&
                                !WEXA::LineBreaks::IsClosing(after));
    };
    // A line may end before i: the next line may start after the spaces there.
    auto endsLine = [&](size_t i) {
        while (i < name.size() && name[i] == L' ') ++i;
        return startsLine(i);
    };
    size_t at = 0;
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find(L'\n', start);
        if (end == std::wstring::npos) end = shown.size();
        std::wstring line = shown.substr(start, end - start);
        const bool cut = !line.empty() && line.back() == L'\x2026';
        if (cut) line.pop_back();
        while (at < name.size() && name[at] == L' ') ++at;
        if (name.compare(at, line.size(), line) != 0 || !startsLine(at)) return false;
        if (!cut && !endsLine(at + line.size())) return false;
        at += line.size();
        if (cut) {  // the rest of the cut word goes, or, on the last line, the rest
            while (at < name.size() && !startsLine(at)) ++at;
            if (end == shown.size()) at = name.size();
        }
        start = end + 1;
    }
    return at >= name.size();
}

// The names a key can be given on the custom-key page (the functions' texts
// of the three language files, and the longest key names), drawn on the
// K104's numpad, the smallest caps and the tall Enter: each keeps clear of its
// cap's sides, at the board's one size (the size of its own words), broken
// only between words: never "Volum-e down" or "Calc-ulator" (a word too wide
// for its cap by itself ends in an ellipsis instead).
TEST_F(KeyboardTest, FunctionNamesFitTheSmallestCapsInEveryLanguage)
{
    const Layout k104 = ReadLayout(L"kestrova_k104");
    const CRect place(40, 60, 40 + k104.width, 60 + k104.height);
    FillFromLayout(keyboard, k104, place);
    keyboard->SetKeyboardCtrlMode(101);
    const int board = keyboard->FitLabel(L"Pause", 34, 34).size;
    ASSERT_GE(board, 9);
    const int numpad[] = {0x53, 0x54, 0x55, 0x56, 0x5F, 0x60, 0x61, 0x57,
                          0x5C, 0x5D, 0x5E, 0x59, 0x5A, 0x5B, 0x58, 0x63};
    std::vector<const LayoutKey*> caps;
    for (int code : numpad)
        for (const LayoutKey& key : k104.keys)
            if (key.code == code) caps.push_back(&key);
    ASSERT_EQ(caps.size(), 16u);
    // Function texts of the language files (section KB.DIALOG): mouse, media,
    // shortcuts.
    std::vector<int> ids = {31, 32, 35, 36, 38, 39};
    for (int id = 220; id <= 228; ++id) ids.push_back(id);
    for (int id = 251; id <= 255; ++id) ids.push_back(id);
    for (int id = 260; id <= 277; ++id) ids.push_back(id);
    for (int language : {1033, 2052, 1028}) {
        std::vector<std::wstring> names = {L"Scroll Lock", L"NumLock",   L"Backsapce",
                                           L"R-Shift",     L"BL-LIGHT1", L"Mac/Win"};
        const std::wstring file = ExeFolder() + L"language\\" + std::to_wstring(language) + L".lan";
        for (int id : ids) {
            wchar_t text[260] = {};
            GetPrivateProfileStringW(L"KB.DIALOG", std::to_wstring(id).c_str(), L"", text, 260,
                                     file.c_str());
            if (*text) names.push_back(text);
        }
        ASSERT_GT(names.size(), 30u) << language;
        for (size_t first = 0; first < names.size(); first += caps.size()) {
            for (size_t k = 0; k < caps.size(); ++k) {
                const std::wstring& name = names[(first + k) % names.size()];
                keyboard->SetKeyItemInfo(caps[k]->code, name.c_str(), 1, name.c_str());
            }
            const testutil::PixelBuffer shown = Paint(keyboard);
            for (size_t k = 0; k < caps.size(); ++k) {
                const std::wstring& name = names[(first + k) % names.size()];
                CRect cap = caps[k]->rect;
                cap.OffsetRect(place.left + 20, place.top + 25);
                // Ink: a pixel far darker than the cap's face. Beside the
                // cap's edge line, clear of its rounded corners and its lip.
                int inked = 0;
                for (int y = cap.top + 6; y < cap.bottom - 7; ++y)
                    for (int x : {int(cap.left) + 1, int(cap.left) + 2, int(cap.right) - 3,
                                  int(cap.right) - 2})
                        if (GetGValue(shown.ColorAt(x, y)) < 0xA0) ++inked;
                EXPECT_EQ(inked, 0) << language << " \"" << testing::PrintToString(name)
                                    << "\" reaches the sides of a " << cap.Width() << " x "
                                    << cap.Height() << " cap";
                const KeyboardCtrl::LabelFit fit =
                    keyboard->FitLabel(name.c_str(), caps[k]->rect.Width(), caps[k]->rect.Height());
                EXPECT_EQ(fit.size, board) << language << " " << testing::PrintToString(name);
                EXPECT_TRUE(BrokenBetweenWords(name, fit.text))
                    << language << " " << testing::PrintToString(name) << " shown as "
                    << testing::PrintToString(fit.text);
            }
        }
    }
    // A name that fits its cap between its words is shown whole.
    const KeyboardCtrl::LabelFit mute = keyboard->FitLabel(L"Mute", 34, 34);
    EXPECT_TRUE(mute.fits);
    EXPECT_EQ(mute.text, L"Mute");
    const KeyboardCtrl::LabelFit up = keyboard->FitLabel(L"Web home", 34, 34);
    EXPECT_TRUE(up.fits);
    EXPECT_EQ(up.text, L"Web\nhome");
}

// Names with Chinese punctuation, numbers and characters beyond the common
// ideographs, as macro names and functions name keys, on caps too narrow for
// them whole: the caps break them by the library's one set of rules for East
// Asian text, the rules the message boxes' text follows (no line starts with
// a closing bracket or comma, none ends with an opening bracket, a number
// stays with the character it counts). The caps had rules of their own, with
// another idea of which characters are Chinese: a cap started a line with
// "）" or "，" and took a full-width bracket for a word of its own.
TEST_F(KeyboardTest, CapsBreakEastAsianNamesByTheLibrarysLineRules)
{
    const std::wstring names[] = {
        L"\x8FDE\x62DB\xFF08\x4E8C\xFF09",        // 连招（二）
        L"\x6E38\x620F\xFF0C\x542F\x52A8",        // 游戏，启动
        L"\x300C\x8FDE\x51FB\x300D\x6A21\x5F0F",  // 「连击」模式
        L"\x7B2C 2 \x6BB5\x8FDE\x62DB",           // 第 2 段连招
        L"\x97F3\x91CF\xFF0B\x3001\x9759\x97F3",  // 音量＋、静音
    };
    for (const std::wstring& name : names) {
        for (const CSize cap : {CSize(34, 34), CSize(44, 34), CSize(52, 46), CSize(34, 72)}) {
            const KeyboardCtrl::LabelFit fit = keyboard->FitLabel(name.c_str(), cap.cx, cap.cy);
            EXPECT_TRUE(BrokenBetweenWords(name, fit.text))
                << testing::PrintToString(name) << " on a " << cap.cx << " x " << cap.cy
                << " cap shown as " << testing::PrintToString(fit.text);
        }
    }
}

// The K104's own words on its 34-pixel caps ("Pause", "Home", "ScrLk", the
// numpad's "Enter" ...): one size for all of them, none below 9 pixels (a
// "Pause" two sizes below "PgUp" beside it reads as a fault), each whole on
// one line and 3 clear pixels inside its cap's outline.
TEST_F(KeyboardTest, TheK104sWordsShareOneSizeAndKeepClearOfTheirCapsEdges)
{
    const Layout k104 = ReadLayout(L"kestrova_k104");
    const CRect place(40, 60, 40 + k104.width, 60 + k104.height);
    FillFromLayout(keyboard, k104, place);
    keyboard->SetKeyboardCtrlMode(101);
    const testutil::PixelBuffer shown = Paint(keyboard);
    std::map<int, std::vector<std::wstring>> sizes;
    for (const LayoutKey& key : k104.keys) {
        if (key.name.find_first_of(L"abcdefghijklmnopqrstuvwxyz") == std::wstring::npos) continue;
        const KeyboardCtrl::LabelFit fit =
            keyboard->FitLabel(key.name.c_str(), key.rect.Width(), key.rect.Height());
        EXPECT_TRUE(fit.fits) << testing::PrintToString(key.name);
        EXPECT_EQ(fit.text, key.name) << "broken";
        sizes[fit.size].push_back(key.name);
        CRect cap = key.rect;
        cap.OffsetRect(place.left + 20, place.top + 25);
        int inked = 0;
        for (int y = cap.top + 6; y < cap.bottom - 7; ++y)
            for (int d = 1; d <= 3; ++d)
                for (int x : {int(cap.left) + d, int(cap.right) - 1 - d})
                    if (GetGValue(shown.ColorAt(x, y)) < 0xA0) ++inked;
        EXPECT_EQ(inked, 0) << testing::PrintToString(key.name) << " comes within 3 pixels of its "
                            << cap.Width() << "-pixel cap's outline";
    }
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.size(), 1u) << "sizes: " << testing::PrintToString(sizes);
    EXPECT_GE(sizes.begin()->first, 9);

    // The numpad's tall + and Enter keep the lip of the caps beside them: the
    // rows above a cap's bottom, down its middle, darker than its face.
    auto lip = [&](int code) {
        for (const LayoutKey& key : k104.keys) {
            if (key.code != code) continue;
            CRect cap = key.rect;
            cap.OffsetRect(place.left + 20, place.top + 25);
            const int x = cap.CenterPoint().x;
            const int face = GetGValue(shown.ColorAt(x, cap.bottom - 10));
            int rows = 0;
            for (int y = cap.bottom - 1; y > cap.bottom - 10; --y) {
                const int g = GetGValue(shown.ColorAt(x, y));
                if (g < 0x80) continue;  // the gap below the cap
                if (g >= face - 8) break;
                ++rows;
            }
            return rows;
        }
        return -1;
    };
    const int nine = lip(0x61);
    EXPECT_GT(nine, 0);
    EXPECT_EQ(lip(0x57), nine) << "the numpad's +";
    EXPECT_EQ(lip(0x58), nine) << "the numpad's Enter";
}

TEST_F(KeyboardTest, EachSwappedPictureIsDrawnEvenWithoutAPaintBetweenSwaps)
{
    // The picture alone, so that only the picture decides the pixels.
    keyboard->SetKeyboardCtrlMode(102);
    keyboard->SetKeyboardImage(L"keyboard\\kestrova_k104.png");
    const testutil::PixelBuffer wanted = Paint(keyboard);
    for (int round = 0; round < 8; ++round) {
        keyboard->SetKeyboardImage(L"keyboard\\kestrova_k87.png");
        const testutil::PixelBuffer first = Paint(keyboard);
        ASSERT_NE(first.pixels, wanted.pixels);
        // Two swaps before the next paint: the last picture may be loaded
        // where the first one was freed.
        keyboard->SetKeyboardImage(L"keyboard\\kestrova_k75_air.png");
        keyboard->SetKeyboardImage(L"keyboard\\kestrova_k104.png");
        EXPECT_EQ(Paint(keyboard).pixels, wanted.pixels) << "round " << round;
    }
}

TEST_F(KeyboardTest, CustomModeLightsThePressedHoveredAndCheckedKeys)
{
    const CPoint probe(Hit(kA).left + 4, Hit(kA).top + 4);
    const COLORREF plain = At(Paint(keyboard), probe);
    Mouse(WM_MOUSEMOVE, Centre(kA).x, Centre(kA).y);
    const COLORREF hovered = At(Paint(keyboard), probe);
    EXPECT_NE(hovered, plain);
    Mouse(WM_MOUSEMOVE, kPlace.left + 2, kPlace.top + 2);
    EXPECT_EQ(At(Paint(keyboard), probe), plain);
    keyboard->SetKeyCheck(kA, 1);
    EXPECT_EQ(At(Paint(keyboard), probe), hovered);
    keyboard->SetKeyCheck(kA, 0);
    Click(Centre(kA).x, Centre(kA).y);
    Mouse(WM_MOUSEMOVE, kPlace.left + 2, kPlace.top + 2);
    EXPECT_EQ(At(Paint(keyboard), probe), hovered);  // the pressed key stays selected
}

// ---- pointer and buttons ----

TEST_F(KeyboardTest, ClicksReportTheKeyIndexAndCode)
{
    Click(Centre(kEsc).x, Centre(kEsc).y);
    const int esc = IndexOf(kEsc);
    EXPECT_EQ(Codes(kId), (std::vector<Event>{{kId, 1, esc, kEsc}, {kId, 2, esc, 0}}));
    EXPECT_EQ(keyboard->GetCurrentKeyValue(), kEsc);
    EXPECT_EQ(keyboard->m_nCurKeyValue, kEsc);

    // Right button over a key, then over no key inside the picture.
    host.events.clear();
    Mouse(WM_MOUSEMOVE, Centre(kSpace).x, Centre(kSpace).y);
    Mouse(WM_RBUTTONDOWN, Centre(kSpace).x, Centre(kSpace).y, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, Centre(kSpace).x, Centre(kSpace).y);
    EXPECT_EQ(Codes(kId), (std::vector<Event>{{kId, 5, IndexOf(kSpace), kSpace}}));
    EXPECT_EQ(keyboard->GetPressedIndex(), IndexOf(kSpace));
    host.events.clear();
    const CPoint empty(kPlace.left + 3, kPlace.top + 3);
    Mouse(WM_MOUSEMOVE, empty.x, empty.y);
    Mouse(WM_RBUTTONDOWN, empty.x, empty.y, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, empty.x, empty.y);
    EXPECT_EQ(Codes(kId), (std::vector<Event>{{kId, 5, -1, 0}}));
    EXPECT_EQ(keyboard->GetCurrentKeyValue(), 0);
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);

    // Left click over no key: code 1 (-1, 0), code 2 (-1, 0), current value -1.
    host.events.clear();
    Click(empty.x, empty.y);
    EXPECT_EQ(Codes(kId), (std::vector<Event>{{kId, 1, -1, 0}, {kId, 2, -1, 0}}));
    EXPECT_EQ(keyboard->GetCurrentKeyValue(), -1);
}

TEST_F(KeyboardTest, ReleaseOutsideReportsNoKeyAndKeepsTheValue)
{
    Mouse(WM_MOUSEMOVE, Centre(kA).x, Centre(kA).y);
    Mouse(WM_LBUTTONDOWN, Centre(kA).x, Centre(kA).y, MK_LBUTTON);
    host.events.clear();
    keyboard->OnControlLButtonUp(0, CPoint(kPlace.right + 10, kPlace.bottom + 10));
    EXPECT_EQ(Codes(kId), (std::vector<Event>{{kId, 2, -1, 0}}));
    EXPECT_EQ(keyboard->GetCurrentKeyValue(), kA);
    EXPECT_EQ(keyboard->GetPressedIndex(), IndexOf(kA));
}

TEST_F(KeyboardTest, FrameSelectionTogglesChecksAndTheSelectColour)
{
    const COLORREF select = RGB(0, 200, 100);
    keyboard->SetKeyboardCtrlMode(103);
    keyboard->EnableFrameSelect(1);
    keyboard->ResetAllItemsColor(select);  // Esc already has the select colour
    keyboard->SetAllSelectColor(select);
    KEY_INFO* esc = keyboard->GetKeyItems()[IndexOf(kEsc)];
    KEY_INFO* a = keyboard->GetKeyItems()[IndexOf(kA)];

    Click(Centre(kEsc).x, Centre(kEsc).y);
    EXPECT_EQ(esc->bCheck, 1);
    EXPECT_EQ(esc->crKey, 0u);
    Click(Centre(kEsc).x, Centre(kEsc).y);  // Ctrl up: all cleared, then toggled on again
    EXPECT_EQ(esc->bCheck, 1);
    EXPECT_EQ(esc->crKey, select);
    HoldCtrl(true);
    Click(Centre(kA).x, Centre(kA).y);  // Ctrl held: Esc keeps its check
    EXPECT_EQ(keyboard->GetCheckItemCount(), 2);
    Click(Centre(kA).x, Centre(kA).y);  // and A's check toggles off
    HoldCtrl(false);
    EXPECT_EQ(a->bCheck, 0);
    EXPECT_EQ(esc->bCheck, 1);
    EXPECT_EQ(keyboard->GetCheckItemCount(), 1);

    // The checked key is outlined in the theme's select colour in mode 103.
    const Gdiplus::Color theme = WEXA::Manager::m_select_color;
    const testutil::PixelBuffer p = Paint(keyboard);
    EXPECT_EQ(At(p, CPoint(Hit(kEsc).left, Hit(kEsc).CenterPoint().y)),
              RGB(theme.GetR(), theme.GetG(), theme.GetB()));
}

TEST_F(KeyboardTest, HoverAsksForOneRepaintPerChangeOfKey)
{
    Mouse(WM_MOUSEMOVE, Centre(kEsc).x, Centre(kEsc).y);
    const int start = host.updates;
    Mouse(WM_MOUSEMOVE, Centre(kEsc).x + 1, Centre(kEsc).y);
    Mouse(WM_MOUSEMOVE, Centre(kEsc).x + 2, Centre(kEsc).y + 1);
    EXPECT_EQ(host.updates, start);
    Mouse(WM_MOUSEMOVE, Centre(kA).x, Centre(kA).y);
    EXPECT_EQ(host.updates, start + 1);
    EXPECT_EQ(keyboard->GetHoverIndex(), IndexOf(kA));

    keyboard->DragMove(Centre(kSpace));
    EXPECT_EQ(keyboard->GetHoverIndex(), IndexOf(kSpace));
    keyboard->DragMove(CPoint(kPlace.right + 5, kPlace.top));
    EXPECT_EQ(keyboard->GetHoverIndex(), -1);
    EXPECT_EQ(host.updates, start + 3);
}

TEST_F(KeyboardTest, DisabledPictureTakesNoInput)
{
    keyboard->SetControlEnabled(0);
    EXPECT_EQ(keyboard->OnControlLButtonDown(0, Centre(kEsc)), 0);
    EXPECT_EQ(keyboard->OnControlLButtonUp(0, Centre(kEsc)), 0);
    EXPECT_EQ(keyboard->OnControlRButtonUp(0, Centre(kEsc)), 0);
    EXPECT_EQ(keyboard->OnControlMouseMove(0, Centre(kEsc)), 0);
    EXPECT_TRUE(Codes(kId).empty());
    EXPECT_EQ(keyboard->GetPressedIndex(), -1);
}

// ---- tips ----

TEST_F(KeyboardTest, TipsShowTheKeysTextsOnlyWhenEnabled)
{
    keyboard->OnControlMouseMove(0, Centre(kEsc));
    keyboard->OnControlMouseMove(0, Centre(kEsc) + CSize(1, 0));
    EXPECT_EQ(keyboard->GetTipsWindow(), nullptr);

    keyboard->EnableKBTips(true);
    keyboard->SetKeyItemInfo(kEsc, L"Volume up", 3, L"Volume up");
    keyboard->OnControlMouseMove(0, Centre(kEsc) + CSize(2, 0));
    WEXA::CKeyboardTips* tips = keyboard->GetTipsWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(IsWindowVisible(tips->GetSafeHwnd()));
    EXPECT_EQ(std::wstring(tips->GetText(1)), L"Volume up");
    POINT anchor = {Hit(kEsc).left + Hit(kEsc).Width() / 2, Hit(kEsc).top};
    ClientToScreen(hwnd, &anchor);
    EXPECT_EQ(tips->GetAnchor().x, anchor.x);
    EXPECT_EQ(tips->GetAnchor().y, anchor.y);

    // Without tooltip texts the description is shown.
    keyboard->OnControlMouseMove(0, Centre(kA));
    EXPECT_FALSE(IsWindowVisible(tips->GetSafeHwnd()));
    keyboard->OnControlMouseMove(0, Centre(kA) + CSize(1, 0));
    EXPECT_TRUE(IsWindowVisible(tips->GetSafeHwnd()));
    EXPECT_EQ(std::wstring(tips->GetText(1)), Key(kA).desc);
}

TEST_F(KeyboardTest, TipsForARecordThatIsGoneShowNothing)
{
    keyboard->EnableKBTips(true);
    KEY_INFO* stale = keyboard->GetKeyItems()[0];
    const CRect where = Hit(layout.keys[0].code);
    keyboard->SetTips(stale, where, true);
    ASSERT_NE(keyboard->GetTipsWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(keyboard->GetTipsWindow()->GetSafeHwnd()));
    // The worker clears the keys: the old record is freed.
    keyboard->ClearItem();
    keyboard->SetTips(stale, where, true);
    EXPECT_FALSE(IsWindowVisible(keyboard->GetTipsWindow()->GetSafeHwnd()));
}

}  // namespace
}  // namespace kbtest
