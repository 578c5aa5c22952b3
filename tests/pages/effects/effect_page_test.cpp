// The effect page as the user drives it: the mode tab, the picture file, the
// capture mode's window list and the preset list; what the database stores and
// what the effect panel and the visualiser are told.
#include <gtest/gtest.h>
#include <windows.h>
// (after windows.h)
#include <commctrl.h>

#include <cstdlib>
#include <set>

#include "EffectFixture.h"
#include "FileDialogTyper.h"
#include "HostilePictures.h"
#include "GifWriter.h"
#include "MText.h"
#include "WindowTestHelpers.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "PaintManager.h"
#include "NimbrelEffect.h"
#include "ScreenshotCompare.h"
#include "TabCtrlEx.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "services/TextIds.h"

namespace effecttest {
namespace {

const int kEffectTab = 3;              // main-tab position of the effect page
const UINT_PTR kEngineTipTool = 1313;  // the one tool of the window engine's tip

class EffectPageTest : public PageTest
{
protected:
    EffectPageTest() : PageTest("Kestrova-K87") {}

    CString StoredMode()
    {
        CString mode;
        Db().GetConfigValue(Profile(), L"nimbrel_mode", mode);
        return mode;
    }
    bool Shown(UINT id) { return Dlg().Ctl(id) && Dlg().Ctl(id)->IsVisible(); }
    WEXA::NimbrelEffect* Panel()
    {
        return Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    }
};

TEST_F(EffectPageTest, EachModeItemStoresItsModeAndShowsItsControls)
{
    OpenTab(kEffectTab);
    const struct
    {
        int item;
        int mode;
        std::set<UINT> shown;  // among the mode-specific controls
        bool render;           // the visualiser draws
    } cases[] = {
        {0, 1, {160, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202}, true},
        {1, 2, {161, 166, 172, 173, 174, 177, 181, 184, 190}, false},
        {2, 3, {ids::effect::kScreenSyncNote}, false},
        {3, 5, {270, 271, 272}, false},
        {0, 1, {160, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202}, true},
    };
    const UINT modeControls[] = {
        160, 161, 166, 172, 173, 174, 177, 181, 184, 190, 193,
        194, 195, 196, 197, 198, 199, 200, 201, 202, 244, 249,
        259, 268, 269, 270, 271, 272, 273, 274, 275, 276, ids::effect::kScreenSyncNote};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab item " << c.item);
        ClickTabItem(ids::effect::kModeTab, c.item);
        EXPECT_EQ(c.mode, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
        EXPECT_EQ(c.mode, Panel()->GetNimbrelMode());
        EXPECT_EQ(std::to_wstring(c.mode), std::wstring(StoredMode()));
        EXPECT_EQ(c.render,
                  KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().IsActive());
        for (UINT id : modeControls)
            EXPECT_EQ(c.shown.count(id) == 1, Shown(id)) << "control " << id;
    }
}

// Opening the page shows the mode the file stores and stores nothing: a
// mode the file came to hold meanwhile is the one shown, and kept.
TEST_F(EffectPageTest, ReopeningThePageShowsTheStoredModeAndStoresNothing)
{
    OpenTab(kEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);
    ASSERT_EQ(L"5", std::wstring(StoredMode()));
    EXPECT_TRUE(Shown(ids::effect::kFileField));
    Db().SetConfigValue(Profile(), L"nimbrel_mode", L"2");
    OpenTab(1);
    OpenTab(kEffectTab);
    EXPECT_EQ(L"2", std::wstring(StoredMode()));
    EXPECT_EQ(2, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
    EXPECT_EQ(2, Panel()->GetNimbrelMode());
    EXPECT_FALSE(Shown(ids::effect::kFileField));
}

bool ChooseGiven(void* context, std::wstring& path)
{
    const auto* chosen = static_cast<const std::wstring*>(context);
    if (chosen->empty()) return false;  // cancelled
    path = *chosen;
    return true;
}

TEST_F(EffectPageTest, PictureFileReachesThePanelOnlyWhenItExists)
{
    OpenTab(kEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::effect::kFileField);
    const std::wstring existing = GetDataFolder() + L"effect picture.gif";
    ASSERT_TRUE(testutil::WriteGif(existing, 4, 4,
                                   {testutil::GifFrame{0, 10, std::vector<unsigned char>(16, 1)}}));
    std::wstring chosen;
    Dlg().Hooks().SetPictureChooser(ChooseGiven, &chosen);
    const struct
    {
        std::wstring path;
        LONG result;
        std::wstring field;
    } cases[] = {
        {L"", 0, L""},                            // cancelled
        {GetDataFolder() + L"gone.gif", 0, L""},  // no such file
        {existing, 1, existing},
    };
    for (const auto& c : cases) {
        chosen = c.path;
        EXPECT_EQ(c.result, h.SendControlEvent(ids::effect::kFileButton, 2))
            << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(c.field, std::wstring(field->GetEditText()));
    }
    ASSERT_TRUE(h.Click(ids::effect::kFileButton));
    EXPECT_EQ(existing, std::wstring(field->GetEditText()));
    Dlg().Hooks().SetPictureChooser(nullptr, nullptr);
    DeleteFileW(existing.c_str());
}

// The engine's tick serves what the panel's mode needs: none in the music
// mode (its colours come with a repaint of their own), a tick per frame of an
// animated picture, not sixty a second, while the picture still plays.
TEST_F(EffectPageTest, ThePanelTicksOnlyAsOftenAsItsModeNeeds)
{
    OpenTab(kEffectTab);
    WEXA::PaintManager* engine = Dlg().GetPaintManager();
    ClickTabItem(ids::effect::kModeTab, 0);
    EXPECT_TRUE(h.PumpUntil([&] { return !engine->IsTickRunning(); }, 2000))
        << "ticks at " << engine->GetRunningTickPeriod() << " ms in the music mode";

    ClickTabItem(ids::effect::kModeTab, 3);
    const std::wstring gif = GetDataFolder() + L"ticking picture.gif";
    std::vector<testutil::GifFrame> frames;
    for (unsigned char colour = 1; colour <= 3; ++colour)
        frames.push_back(testutil::GifFrame{0, 5, std::vector<unsigned char>(16, colour)});
    ASSERT_TRUE(testutil::WriteGif(gif, 4, 4, frames));
    std::wstring chosen = gif;
    Dlg().Hooks().SetPictureChooser(ChooseGiven, &chosen);
    ASSERT_TRUE(h.Click(ids::effect::kFileButton));
    Dlg().Hooks().SetPictureChooser(nullptr, nullptr);
    ASSERT_EQ(Panel()->GetGIFFrameCount(), 3);
    EXPECT_TRUE(h.PumpUntil([&] { return engine->GetRunningTickPeriod() == 50; }, 2000))
        << "ticks at " << engine->GetRunningTickPeriod() << " ms for 50 ms frames";
    int switches = 0, last = Panel()->GetGIFFrame();
    h.PumpUntil(
        [&] {
            const int frame = Panel()->GetGIFFrame();
            if (frame != last) ++switches;
            last = frame;
            return false;
        },
        1000);
    EXPECT_GE(switches, 5) << "the picture stood still";

    ClickTabItem(ids::effect::kModeTab, 2);
    EXPECT_TRUE(h.PumpUntil([&] { return engine->GetRunningTickPeriod() == 16; }, 2000))
        << "ticks at " << engine->GetRunningTickPeriod() << " ms in screen sync";
    DeleteFileW(gif.c_str());
}

// The field's pixels on the screen.
testutil::PixelBuffer FieldOnScreen(HWND window, WEXA::MControl* field)
{
    RECT area = field->GetRect();
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return testutil::CaptureScreen(area);
}

// Browse with a real click: the field shows the chosen file at once (not only
// after the tab was left and entered again), and a picture far smaller than
// the keyboard (64 x 32, its left half red and its right half blue) is
// stretched over the keys: the keys, dark until then, light red in the left
// part and blue in the right, none stays dark.
TEST_F(EffectPageTest, ChosenPictureShowsInTheFieldAndCoversTheKeys)
{
    OpenTab(kEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);
    ASSERT_EQ(5, Panel()->GetNimbrelMode());
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::effect::kFileField);
    ASSERT_TRUE(field && Shown(ids::effect::kFileField) && Shown(ids::effect::kFileButton));
    const std::wstring gif = GetDataFolder() + L"small effect picture.gif";
    std::vector<unsigned char> pixels(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = x < 32 ? 1 : 3;
    ASSERT_TRUE(testutil::WriteGif(gif, 64, 32, {testutil::GifFrame{0, 10, pixels}}));
    std::wstring chosen = gif;
    Dlg().Hooks().SetPictureChooser(ChooseGiven, &chosen);
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    h.Pump(50);
    const testutil::PixelBuffer empty = FieldOnScreen(h.Window(), field);
    // No picture yet: the keys are dark (not the keyboard picture's colours).
    EXPECT_TRUE(h.PumpUntil(
        [&] {
            Panel()->EnterCriSec();
            bool dark = true;
            for (const WEXA::KEYITEM_INFO* key : Panel()->GetKeyItems())
                if (key->keyCode != 255 && key->color != 0) dark = false;
            Panel()->LeaveCriSec();
            return dark;
        },
        3000))
        << "keys lit before a picture was chosen";

    const CRect button = Dlg().Ctl(ids::effect::kFileButton)->GetRect();
    h.ClickAt(button.CenterPoint());
    EXPECT_EQ(gif, std::wstring(field->GetEditText()));
    // The field draws itself anew when the window's messages run: the screen
    // is read until it does (nothing here repaints it).
    testutil::PixelBuffer shown = FieldOnScreen(h.Window(), field);
    h.PumpUntil([&] {
        shown = FieldOnScreen(h.Window(), field);
        return empty.pixels != shown.pixels;
    });
    EXPECT_TRUE(empty.pixels != shown.pixels) << "the field still shows what it showed before";

    // The keys: the left part red, the right part blue, away from the seam.
    std::vector<std::pair<CRect, COLORREF>> keys;
    ASSERT_TRUE(h.PumpUntil(
        [&] {
            keys.clear();
            Panel()->EnterCriSec();
            for (const WEXA::KEYITEM_INFO* key : Panel()->GetKeyItems())
                if (key->keyCode != 255 && !key->rect.IsRectEmpty())
                    keys.push_back({key->rect, key->color});
            Panel()->LeaveCriSec();
            for (const auto& key : keys)
                if (key.second != 0) return true;
            return false;
        },
        3000));
    ASSERT_GT(keys.size(), 40u);
    CRect all = keys[0].first;
    for (const auto& key : keys) all.UnionRect(&all, &key.first);
    int red = 0, blue = 0, other = 0;
    COLORREF firstOther = 0;
    for (const auto& key : keys) {
        const int middle = key.first.CenterPoint().x;
        if (std::abs(middle - all.CenterPoint().x) < all.Width() / 10) continue;
        const bool left = middle < all.CenterPoint().x;
        if (key.second == (left ? RGB(255, 0, 0) : RGB(0, 0, 255)))
            ++(left ? red : blue);
        else if (other++ == 0)
            firstOther = key.second;
    }
    EXPECT_EQ(other, 0) << red << " red, " << blue << " blue; another colour, e.g. 0x" << std::hex
                        << firstOther;
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    Dlg().Hooks().SetPictureChooser(nullptr, nullptr);
    DeleteFileW(gif.c_str());
}

// A chosen file whose path is far wider than the field (folders in folders):
// the field keeps the end of the path, the file name, in sight and marks the
// part it leaves out with an ellipsis, and the pointer resting on the field
// shows the whole path in the tip.
TEST_F(EffectPageTest, ALongPathShowsItsFileNameAndAnEllipsisAndTheWholePathInTheTip)
{
    OpenTab(kEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);
    ASSERT_EQ(5, Panel()->GetNimbrelMode());
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::effect::kFileField);
    ASSERT_TRUE(field && Shown(ids::effect::kFileField) && Shown(ids::effect::kFileButton));
    std::wstring folder = GetDataFolder();
    std::vector<std::wstring> made;
    for (const wchar_t* part : {L"pictures for the keyboard effects", L"summer holiday by the sea",
                                L"evening walks along the harbour"}) {
        folder += part;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        made.push_back(folder);
        folder += L"\\";
    }
    const std::wstring name = L"sunset over the water.gif";
    const std::wstring gif = folder + name;
    ASSERT_TRUE(testutil::WriteGif(gif, 4, 4,
                                   {testutil::GifFrame{0, 10, std::vector<unsigned char>(16, 1)}}));
    std::wstring chosen = gif;
    Dlg().Hooks().SetPictureChooser(ChooseGiven, &chosen);

    const POINT browse = Dlg().Ctl(ids::effect::kFileButton)->GetRect().CenterPoint();
    ASSERT_TRUE(h.ClickAt(browse));
    EXPECT_EQ(gif, std::wstring(field->GetEditText()));
    h.PaintNow();
    const std::wstring shown(field->GetShownText());
    const std::wstring ellipsis = L"\u2026";
    EXPECT_NE(gif, shown) << "the path is drawn whole, wider than the field";
    // The path's start, the ellipsis, and the end of the path with the name.
    const size_t mark = shown.find(ellipsis);
    ASSERT_NE(std::wstring::npos, mark)
        << "nothing marks the cut: " << testing::PrintToString(shown);
    EXPECT_EQ(gif.substr(0, mark), shown.substr(0, mark));
    const std::wstring end = shown.substr(mark + ellipsis.size());
    ASSERT_GE(end.size(), name.size() + 1) << testing::PrintToString(shown);
    EXPECT_EQ(L"\\" + name, end) << "the file name is not whole";
    EXPECT_EQ(gif.substr(gif.size() - end.size()), end);

    // The pointer comes to rest on the field: the tip holds the whole path.
    WEXA::PaintManager* engine = field->GetManager();
    ASSERT_NE(engine, nullptr);
    h.MoveMouseTo(field->GetRect().CenterPoint());
    EXPECT_TRUE(h.PumpUntil([&] { return engine->GetTooltipOwner() == field; }))
        << "the field shows no tip";
    ASSERT_NE(engine->m_hWndTooltip, nullptr);
    std::vector<wchar_t> text(1024, L'\0');
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = h.Window();
    tool.uId = kEngineTipTool;
    tool.lpszText = text.data();
    SendMessageW(engine->m_hWndTooltip, TTM_GETTEXTW, WPARAM(text.size()),
                 reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(gif, std::wstring(text.data()));

    Dlg().Hooks().SetPictureChooser(nullptr, nullptr);
    DeleteFileW(gif.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

// Keys of the panel in two halves: those left of the middle that show
// `left`, those right of it that show `right`, and the others (the keys near
// the middle are not counted).
struct Halves
{
    int left = 0, right = 0, other = 0;
};
Halves KeyHalves(WEXA::NimbrelEffect* panel, COLORREF left, COLORREF right)
{
    std::vector<std::pair<CRect, COLORREF>> keys;
    panel->EnterCriSec();
    for (const WEXA::KEYITEM_INFO* key : panel->GetKeyItems())
        if (key->keyCode != 255 && !key->rect.IsRectEmpty())
            keys.push_back({key->rect, key->color});
    panel->LeaveCriSec();
    Halves halves;
    if (keys.empty()) return halves;
    CRect all = keys[0].first;
    for (const auto& key : keys) all.UnionRect(&all, &key.first);
    for (const auto& key : keys) {
        const int middle = key.first.CenterPoint().x;
        if (std::abs(middle - all.CenterPoint().x) < all.Width() / 10) continue;
        const bool onLeft = middle < all.CenterPoint().x;
        if (key.second == (onLeft ? left : right))
            ++(onLeft ? halves.left : halves.right);
        else
            ++halves.other;
    }
    return halves;
}

// Browse as the owner uses it: a click on the button, the system's file
// dialog, the path typed into its name field and Enter. A small picture is
// taken and covers the keys; a file that is no picture, a cut-short GIF and
// pictures past the caps are refused with a message that names the file and
// the reason, and the picture in use, its path in the field and the keys'
// colours stay as they were.
TEST_F(EffectPageTest, BrowseTakesATypedPictureAndRefusesABrokenOneKeepingTheOneInUse)
{
    OpenTab(kEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);
    ASSERT_EQ(5, Panel()->GetNimbrelMode());
    auto* field = Dlg().CtlAs<WEXA::MEdit>(ids::effect::kFileField);
    ASSERT_TRUE(field && Shown(ids::effect::kFileButton));
    const POINT browse = Dlg().Ctl(ids::effect::kFileButton)->GetRect().CenterPoint();
    h.RecordMessageBoxes(1);
    // The dialog makes the chosen file's folder the current one (the data
    // folder, which the tests' end deletes).
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    struct Restore
    {
        const wchar_t* folder;
        ~Restore() { SetCurrentDirectoryW(folder); }
    } restore{folder};

    const std::wstring gif = GetDataFolder() + L"typed small.gif";
    std::vector<unsigned char> pixels(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = x < 32 ? 1 : 3;
    ASSERT_TRUE(testutil::WriteGif(gif, 64, 32, {testutil::GifFrame{0, 10, pixels}}));
    {
        testutil::FileDialogTyper typer(gif);
        ASSERT_TRUE(h.ClickAt(browse));
        typer.Join();
        ASSERT_TRUE(typer.Typed()) << "the file dialog did not take the typed path";
    }
    EXPECT_EQ(gif, std::wstring(field->GetEditText()));
    EXPECT_TRUE(h.MessageBoxes().empty());
    Halves halves;
    ASSERT_TRUE(h.PumpUntil(
        [&] {
            halves = KeyHalves(Panel(), RGB(255, 0, 0), RGB(0, 0, 255));
            return halves.other == 0 && halves.left > 10 && halves.right > 10;
        },
        5000))
        << halves.left << " red, " << halves.right << " blue, " << halves.other << " other";
    const SIZE shownSize = Panel()->GetGIFDisplaySize();

    const std::wstring damaged = L"The file is damaged or cut short.";
    const struct
    {
        const char* name;
        std::wstring file;
        std::string bytes;
        std::wstring reason;
    } broken[] = {
        {"text as GIF", L"notes.gif", "These are not the pixels you are looking for.\r\n",
         L"The file is not a picture this program reads (PNG, JPEG, GIF or BMP)."},
        {"cut-short GIF", L"cut short.gif", testutil::Truncated(testutil::ManyFrameGif(3, 64, 32)),
         damaged},
        {"10000-frame GIF", L"10000 frames.gif", testutil::ManyFrameGif(10000, 10, 10),
         L"The animation has more frames than the program takes (at most 1000)."},
        {"60000x60000 PNG", L"huge 60000.png", testutil::BlankPng(60000, 60000),
         L"The picture is 60000 x 60000 pixels; the program takes at most 8192 pixels on a "
         L"side and 16 million pixels in all."},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        const std::wstring path = GetDataFolder() + c.file;
        ASSERT_TRUE(testutil::WriteFileBytes(path, c.bytes));
        h.ClearMessageBoxes();
        {
            testutil::FileDialogTyper typer(path);
            ASSERT_TRUE(h.ClickAt(browse));
            typer.Join();
            ASSERT_TRUE(typer.Typed()) << "the file dialog did not take the typed path";
        }
        ASSERT_TRUE(h.HandlePosted());
        ASSERT_EQ(1u, h.MessageBoxRecords().size()) << "the owner is not told";
        EXPECT_EQ(L"This picture cannot be shown, so the effect keeps its picture:\n" + path +
                      L"\n" + c.reason,
                  h.MessageBoxRecords()[0].message);
        EXPECT_EQ(L"GIF file", h.MessageBoxRecords()[0].title);
        // Nothing lost: the field, the picture and the keys' colours.
        EXPECT_EQ(gif, std::wstring(field->GetEditText()));
        EXPECT_EQ(1, Panel()->GetGIFFrameCount());
        EXPECT_EQ(shownSize.cx, Panel()->GetGIFDisplaySize().cx);
        EXPECT_EQ(shownSize.cy, Panel()->GetGIFDisplaySize().cy);
        EXPECT_TRUE(h.WaitForWorkerSteps(2));
        halves = KeyHalves(Panel(), RGB(255, 0, 0), RGB(0, 0, 255));
        EXPECT_TRUE(halves.other == 0 && halves.left > 10 && halves.right > 10)
            << halves.left << " red, " << halves.right << " blue, " << halves.other << " other";
        // The window still answers.
        EXPECT_TRUE(
            SendMessageTimeoutW(h.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr));
        DeleteFileW(path.c_str());
    }
    DeleteFileW(gif.c_str());
}

HWND TopWindow(const wchar_t* title, int width, int height, bool visible)
{
    HWND window = CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPED | WS_CAPTION, 0, 0, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

TEST_F(EffectPageTest, CaptureListTakesVisibleTitledLargeWindows)
{
    HWND target = TopWindow(L"Effect capture target", 400, 300, true);
    HWND small = TopWindow(L"Effect capture small", 90, 90, true);
    HWND hidden = TopWindow(L"Effect capture hidden", 400, 300, false);
    HWND untitled = TopWindow(L"", 400, 300, true);
    OpenTab(kEffectTab);
    // Mode 4 has no tab item: the list is filled as its mode switch does.
    auto* list = Dlg().CtlAs<WEXA::MComboBox>(ids::effect::kCaptureWindowCombo);
    list->DelAllItems();
    for (HWND w : {target, small, hidden, untitled, h.Window()}) Dlg().AddCaptureWindowItem(w);
    std::set<HWND> listed;
    for (int i = 0; i < list->GetCount(); ++i)
        listed.insert(reinterpret_cast<HWND>(LONG_PTR(list->GetItemData(i))));
    EXPECT_EQ((std::set<HWND>{target, h.Window()}), listed);
    EXPECT_EQ(L"Effect capture target", std::wstring(list->GetItemText(0)));
    // A window that is gone by the time it is picked is not handed on.
    list->SetCurSel(0);
    DestroyWindow(target);
    EXPECT_EQ(1, h.SendControlEvent(ids::effect::kCaptureWindowCombo, 2));
    for (HWND w : {small, hidden, untitled}) DestroyWindow(w);
}

TEST_F(EffectPageTest, PresetListSetsThePanelsPreset)
{
    OpenTab(kEffectTab);
    auto* presets = Dlg().CtlAs<WEXA::MComboBox>(ids::effect::kPresetCombo);
    ASSERT_EQ(10, presets->GetCount());
    for (const auto& item : {std::make_pair(0, 2), std::make_pair(5, 8), std::make_pair(9, 13)}) {
        presets->SetCurSel(item.first);
        EXPECT_EQ(1, h.SendControlEvent(ids::effect::kPresetCombo, 2));
        EXPECT_EQ(item.second, Panel()->GetPresetMode());
    }
}

// Screen sync, clicked on the mode tab: the panel says in one line what the
// mode does, and the keys lit from a white screen are rimmed with a fine line,
// not ringed in a thick white outline.
TEST_F(EffectPageTest, ScreenSyncSaysWhatItDoesAndRimsItsKeysFinely)
{
    // A white region of the screen for the mode to read.
    const RECT white = {GetSystemMetrics(SM_CXSCREEN) - 220, 40, GetSystemMetrics(SM_CXSCREEN) - 20,
                        160};
    HWND card = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"",
                                WS_POPUP | SS_WHITERECT | WS_VISIBLE, white.left, white.top,
                                white.right - white.left, white.bottom - white.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(card, nullptr);
    UpdateWindow(card);
    OpenTab(kEffectTab);
    WEXA::ScreenCaptureConfig config = Panel()->GetScreenConfig();
    config.captureType = WEXA::SCREEN_CAPTURE_COORDINATES;
    config.coordinates = white;
    Panel()->SetScreenConfig(config);
    ClickTabItem(ids::effect::kModeTab, 2);
    ASSERT_EQ(3, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
    EXPECT_TRUE(Shown(ids::effect::kScreenSyncNote))
        << "the panel does not say what screen sync does";
    if (Shown(ids::effect::kScreenSyncNote)) {
        EXPECT_EQ(std::wstring(Dlg().LangText(texts::kEffectPageWhatScreenSyncDoes)),
                  std::wstring(Dlg().CtlAs<WEXA::MText>(ids::effect::kScreenSyncNote)->GetTitle()));
    }
    EXPECT_FALSE(std::wstring(Dlg().LangText(texts::kEffectPageWhatScreenSyncDoes)).empty());

    const int kKeyA = 0x04;
    CRect key;
    auto litA = [&] {
        Panel()->EnterCriSec();
        bool lit = false;
        for (const WEXA::KEYITEM_INFO* item : Panel()->GetKeyItems())
            if (int(item->keyCode) == kKeyA) {
                lit = GetRValue(item->color) > 200 && GetGValue(item->color) > 200;
                key = item->rect;
            }
        Panel()->LeaveCriSec();
        return lit;
    };
    ASSERT_TRUE(h.PumpUntil(litA, 3000)) << "the white screen does not light A";
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    EXPECT_TRUE(h.WaitForWorkerSteps(1));  // a step begun before the pause ends
    HWND window = h.Window();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    const testutil::PixelBuffer picture = testutil::CaptureClient(window);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    DestroyWindow(card);
    const POINT offset = Panel()->GetPictureOffset();
    key.OffsetRect(Panel()->GetRect().left + offset.x, Panel()->GetRect().top + offset.y);
    // Across the cap's left edge at half its height: pixels as white as the light.
    const int y = (key.top + key.bottom) / 2;
    int rim = 0;
    for (int x = key.left - 2; x < key.left + 8; ++x) {
        const COLORREF p = picture.ColorAt(x, y);
        if (GetRValue(p) >= 200 && GetGValue(p) >= 200 && GetBValue(p) >= 200) ++rim;
    }
    EXPECT_GE(rim, 1) << "the light does not rim the cap";
    EXPECT_LE(rim, 1) << "a thick outline rings the cap";
}

TEST_F(EffectPageTest, ScreenshotOfEachMode)
{
    OpenTab(kEffectTab);
    const char* references[] = {"effect_mode_1.png", "effect_mode_2.png", "effect_mode_3.png",
                                "effect_mode_5.png"};
    auto keyColours = [&] {
        std::vector<COLORREF> colours;
        Panel()->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* key : Panel()->GetKeyItems()) colours.push_back(key->color);
        Panel()->LeaveCriSec();
        return colours;
    };
    for (int item = 0; item < 4; ++item) {
        const std::vector<COLORREF> before = keyColours();
        ClickTabItem(ids::effect::kModeTab, item);
        // Screen sync shows what the screen showed: until its first capture is
        // in (later than the waits below on a busy machine), the keys keep the
        // unlit grey of the mode before.
        if (item == 2) {
            ASSERT_TRUE(h.PumpUntil([&] { return keyColours() != before; }, 5000))
                << "no capture reached the keys";
        }
        // The visualiser and the panel animate; the picture shows them still.
        KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().SetActive(false);
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
        h.Pump(50);
        ExpectScreen(references[item]);
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    }
}

// No key of the effect preview looks chosen: keys chosen on the lighting page
// stay there, and an effect lights the whole keyboard, so every cap of the
// preview shows as the picture's plain caps, none in the selection's blue.
// Real clicks all the way, on two models with pictures of their own.
class EffectPreviewKeys : public PageTest, public ::testing::WithParamInterface<const char*>
{
protected:
    EffectPreviewKeys() : PageTest(GetParam()) {}

    void ClickMainTab(int position)
    {
        WEXA::MTabCtrl* tab = Dlg().MainTab();
        ASSERT_TRUE(tab && tab->GetItemInfo(position));
        const RECT r = tab->GetItemInfo(position)->rect;
        ASSERT_TRUE(h.ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        ASSERT_TRUE(h.PumpUntil([&] {
            return tab->GetSelectItem() == position && !tab->IsSliding();
        })) << "main tab "
            << position << " was not opened";
    }
};

TEST_P(EffectPreviewKeys, NoKeyIsDrawnChosenInAnyMode)
{
    const int kLightingTab = 1, kEsc = 0x29, kEnter = 0x28;
    ClickMainTab(kLightingTab);
    for (int code : {kEsc, kEnter}) {
        POINT at;
        ASSERT_TRUE(h.KeyPoint(code, at)) << "key " << code << " is not on the picture";
        ASSERT_TRUE(h.ClickAt(at));
        ASSERT_TRUE(h.HandlePosted());
    }
    ClickMainTab(kEffectTab);
    auto* panel = Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    ASSERT_TRUE(panel && panel->IsVisible());
    const Gdiplus::Color chosen = WEXA::Manager::m_select_color;
    auto nearChosen = [&](COLORREF p) {
        return std::abs(GetRValue(p) - chosen.GetR()) <= 48 &&
               std::abs(GetGValue(p) - chosen.GetG()) <= 48 &&
               std::abs(GetBValue(p) - chosen.GetB()) <= 48;
    };
    // The modes that light nothing here (no sound, no picture chosen); screen
    // sync would show whatever the screen holds.
    const struct
    {
        int item, mode;
    } modes[] = {{0, 1}, {1, 2}, {3, 5}};
    const RECT tabs = Dlg().Ctl(ids::effect::kModeTab)->GetRect();
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        ASSERT_TRUE(h.ClickAt(POINT{(tabs.left + tabs.right) / 2, tabs.top + 43 * m.item + 21}));
        ASSERT_TRUE(h.PumpUntil([&] { return panel->GetNimbrelMode() == m.mode; }));
        KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().SetActive(false);
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
        EXPECT_TRUE(h.WaitForWorkerSteps(1));  // a step begun before the pause ends
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        const testutil::PixelBuffer shown = testutil::CaptureClient(h.Window());
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;

        struct Key
        {
            std::wstring name;
            CRect rect;
            int selected;
        };
        std::vector<Key> keys;
        const POINT offset = panel->GetPictureOffset();
        const CRect place = panel->GetRect();
        panel->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* item : panel->GetKeyItems()) {
            if (item->keyCode == 255 || item->rect.Width() < 10) continue;
            CRect r = item->rect;
            r.OffsetRect(place.left + offset.x, place.top + offset.y);
            keys.push_back({item->name.GetString(), r, item->selected});
        }
        panel->LeaveCriSec();
        ASSERT_GT(keys.size(), 60u);
        for (const Key& key : keys) {
            EXPECT_EQ(0, key.selected) << "key " << testing::PrintToString(key.name);
            int blue = 0;
            for (int y = key.rect.top; y < key.rect.bottom; ++y)
                for (int x = key.rect.left; x < key.rect.right; ++x)
                    if (x >= 0 && y >= 0 && x < shown.width && y < shown.height &&
                        nearChosen(shown.ColorAt(x, y)))
                        ++blue;
            EXPECT_LE(blue, key.rect.Width() * key.rect.Height() / 50)
                << "key " << testing::PrintToString(key.name)
                << " is drawn in the selection's blue";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EffectPreviewKeys,
                         ::testing::Values("Kestrova-K87", "Kestrova-K80-Matrix"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace effecttest
