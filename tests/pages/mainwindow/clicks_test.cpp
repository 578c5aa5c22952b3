// Clicks as a person makes them, through the system's real pointer: the main
// window runs its own message loop, so hover tracking, capture, activation and
// the key tip window all take part. Every click must land on what it was
// aimed at, however soon it follows the move or the page switch.
#include <windows.h>

#include "CCheckButton.h"
#include "KeyFuncValue.h"
#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "PageFixture.h"
#include "ScreenshotCompare.h"
#include "TabCtrlEx.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"

namespace pagetest {
namespace {

const int kLightingTab = 1, kCustomKeyTab = 4;
const int kKeyQ = 0x14, kKeyW = 0x1A, kKeyE = 0x08, kKeyA = 0x04, kKeyS = 0x16, kKeyD = 0x07;
const int kKeyHome = 0x4A, kKeyDelete = 0x4C, kKeyEnd = 0x4D, kKeyInsert = 0x49;

class RealClicks : public PageFixture
{
protected:
    void SetUp() override { StartShown("Kestrova-K87"); }

    WEXA::KeyboardCtrl* Picture()
    {
        return Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
    }

    // The middle of a key, in the window's client coordinates.
    POINT KeyCentre(int code)
    {
        POINT at{0, 0};
        EXPECT_TRUE(harness->KeyPoint(code, at)) << "key " << code << " is not on the picture";
        return at;
    }

    void ClickKey(int code, DWORD moveToClickMs = 100)
    {
        harness->ClickAt(KeyCentre(code), moveToClickMs);
    }

    // A click on the function tile carrying `value`.
    void PickTile(int value)
    {
        InvalidateRect(harness->Window(), nullptr, FALSE);
        UpdateWindow(harness->Window());
        POINT at;
        ASSERT_TRUE(harness->TilePoint(value, at)) << "tile " << value << " is not drawn";
        harness->ClickAt(at);
        ASSERT_TRUE(harness->HandlePosted());
    }

    // The pointer rests on each key in turn, long enough for its tip.
    void HoverOver(std::initializer_list<int> codes, DWORD restMs = 500)
    {
        for (int code : codes) {
            harness->MoveMouseTo(KeyCentre(code));
            harness->Pump(restMs);
        }
    }
};

TEST_F(RealClicks, FirstKeyClickAfterEnteringThePageSelectsThatKey)
{
    ClickTab(kLightingTab);
    ClickKey(kKeyE);
    ClickTab(kCustomKeyTab);
    ClickKey(kKeyQ);
    EXPECT_EQ(Picture()->GetCurrentKeyValue(), kKeyQ);
    EXPECT_EQ(Dlg().Host().SelectedKey(), kKeyQ) << "the page still edits the key picked before";
}

TEST_F(RealClicks, ClickAfterHoveringKeysSelectsTheClickedKey)
{
    ClickTab(kCustomKeyTab);
    // Resting on Delete and End shows their tips over the keys above them.
    HoverOver({kKeyA, kKeyS, kKeyDelete, kKeyEnd});
    ClickKey(kKeyHome);
    EXPECT_EQ(Dlg().Host().SelectedKey(), kKeyHome);
    HoverOver({kKeyS});
    ClickKey(kKeyW);
    EXPECT_EQ(Dlg().Host().SelectedKey(), kKeyW);
}

TEST_F(RealClicks, QuickClicksFromKeyToKeyEachSelectTheirKey)
{
    ClickTab(kCustomKeyTab);
    const int keys[] = {kKeyQ, kKeyW, kKeyE, kKeyD, kKeyS, kKeyA, kKeyInsert, kKeyHome, kKeyEnd};
    for (DWORD moveToClickMs : {100u, 40u}) {
        for (int code : keys) {
            SCOPED_TRACE(testing::Message() << "key " << code << ", " << moveToClickMs << " ms");
            ClickKey(code, moveToClickMs);
            EXPECT_EQ(Dlg().Host().SelectedKey(), code);
        }
    }
}

// The count of a macro played N times: the field beside the radio that
// plays it so looks enabled and takes what is typed into it; leaving it
// stores the count on the key.
TEST_F(RealClicks, RepeatCountFieldTakesTyping)
{
    const int macro = Db().AddMacro(L"Fire");
    MacroRecordData event;
    event.macro_id = macro;
    event.type = 2;
    event.value = 4;
    Db().InsertMacroRecords({event});

    ClickTab(kCustomKeyTab);
    ClickKey(kKeyQ);
    ASSERT_EQ(Dlg().Host().SelectedKey(), kKeyQ);
    ASSERT_NO_FATAL_FAILURE(harness->ChooseCategory(3));
    ASSERT_NO_FATAL_FAILURE(PickTile(macro));
    ASSERT_TRUE(Control<WEXA::CRadioButton>(ids::keys::kPlayModeRadioFirst)->GetCheck());
    auto* field = Control<WEXA::MEdit>(ids::keys::kPlayModeStore);
    ASSERT_NE(field, nullptr);

    ASSERT_TRUE(field->IsVisible() && field->IsParentVisible());
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_NE(field->m_nState, 3) << "the field is drawn as disabled";
    const CRect r = field->GetRect();
    harness->ClickAt(r.CenterPoint());
    EXPECT_NE(field->GetEditHwnd(), nullptr) << "no edit box opened";
    // The hand goes back to the keyboard while the pointer rests on a key
    // long enough for its tip: the field keeps the keys.
    HoverOver({kKeyW});
    EXPECT_EQ(GetForegroundWindow(), harness->Window()) << "the key tip took the activation";
    harness->TypeKey(VK_BACK);
    harness->TypeText(L"12");
    // The keys reach the field through the system's input queue: on a loaded
    // machine that takes longer than the harness pumps after each key.
    harness->PumpUntil([&] { return std::wstring(field->GetEditText()) == L"12"; });
    EXPECT_EQ(std::wstring(field->GetEditText()), L"12");
    // Leaving the field (a click on the picture's frame, beside the keys).
    const CRect picture = Picture()->GetRect();
    harness->ClickAt(POINT{picture.left + 2, picture.top + 2});
    RunQueuedTasks();
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(1, 0, kKeyQ, row));
    EXPECT_EQ(row.macro_type, 3);
    EXPECT_EQ(row.macro_value, macro);
    EXPECT_EQ(row.macro_value3, 12);
}

// Leaving a page by a click on the main tab leaves nothing of it on the
// screen: along the content's left edge (where a page's card begins, left of
// the page's panel) the screen shows what the window draws afresh. The page
// chosen, performance, has no card there.
TEST_F(RealClicks, LeavingAPageLeavesNothingOfItBehind)
{
    const int kEffectsTab = 3, kPerformanceTab = 6;
    HWND window = harness->Window();
    RECT client;
    GetClientRect(window, &client);
    const CRect edge(270, 80, 300, client.bottom);
    for (int page : {kLightingTab, kCustomKeyTab, kEffectsTab}) {
        SCOPED_TRACE(testing::Message() << "leaving page " << page);
        ASSERT_NO_FATAL_FAILURE(ClickTab(page));
        ASSERT_TRUE(harness->Settle());
        ASSERT_NO_FATAL_FAILURE(ClickTab(kPerformanceTab));
        ASSERT_TRUE(harness->Settle());
        UpdateWindow(window);
        const testutil::PixelBuffer shown = testutil::CaptureClient(window);
        harness->PaintNow();
        const testutil::PixelBuffer afresh = testutil::CaptureClient(window);
        int stale = 0;
        POINT first{-1, -1};
        for (int y = edge.top; y < edge.bottom; ++y)
            for (int x = edge.left; x < edge.right; ++x)
                if (shown.At(x, y) != afresh.At(x, y) && stale++ == 0) first = POINT{x, y};
        EXPECT_EQ(stale, 0) << "pixels of the page left on the screen, the first at (" << first.x
                            << ", " << first.y << ")";
    }
}

// The skin button's menu marks the entry under the pointer, as every menu of
// the window does: its row turns to the accent, the other keeps the card.
TEST_F(RealClicks, SkinMenuMarksTheEntryUnderThePointer)
{
    ASSERT_TRUE(harness->Click(ids::main::kSkinButton));
    HWND menu = nullptr;
    ASSERT_TRUE(harness->PumpUntil([&] {
        menu = FindWindowW(L"PavexWindow", L"Menu Window");
        return menu && IsWindowVisible(menu);
    }));
    harness->Pump(100);
    RECT box;
    GetWindowRect(menu, &box);
    // Entries are 35 pixels high below a 12-pixel margin.
    const int rowHeight = 35, top = 12;
    // The pointer goes over the first entry in small steps, without a click
    // that would bring the main window forward and so close the menu.
    for (int step = 3; step >= 0; --step) {
        SetCursorPos(box.left + 60 + 10 * step, box.top + top + rowHeight / 2);
        harness->Pump(40);
    }
    harness->Pump(200);
    RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    harness->Pump(50);
    const testutil::PixelBuffer px = testutil::CaptureScreen(box);
    auto accent = [&](int rowTop) {
        int count = 0;
        for (int y = rowTop + 6; y < rowTop + rowHeight - 6; ++y)
            for (int x = 8; x < 16; ++x) {
                const COLORREF c = px.ColorAt(x, y);
                if (GetBValue(c) > 180 && GetRValue(c) < 120) ++count;
            }
        return count;
    };
    EXPECT_GT(accent(top), 20) << "entry under the pointer";
    EXPECT_EQ(accent(top + rowHeight), 0) << "other entry";
    PostMessageW(menu, WEXA::WM_USER_CLOSE_WINDOW, 0, 0);
    harness->PumpUntil([&] { return !IsWindow(menu); }, 2000);
}

}  // namespace
}  // namespace pagetest
