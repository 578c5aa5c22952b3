// The windows a page opens for its keyboard go with it, as owners met it: the
// LCD page's frame delay dialog and its picture chooser (the system's file
// dialog), each opened by a real click, close as Cancel when the K75-LCD is
// unplugged or falls asleep by its receiver, and nothing chosen in them is
// on the page once the keyboard is back. A dialog for one keyboard stays, and
// does what it is answered, when another keyboard goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EveryTick.h"
#include "FileDialogTyper.h"
#include "GifWriter.h"
#include "HangWatchdog.h"
#include "ImageViewList.h"
#include "KeyboardDlgTestAccess.h"
#include "LCDViewList.h"
#include "LcdPageTestAccess.h"
#include "MEdit.h"
#include "MButton.h"
#include "TwoKeyboards.h"
#include "dialogs/LCDDelayEditDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"
#include "services/db/DeviceDataDB.h"

namespace pairs {

namespace windows {

const sim::SimModel& K75()
{
    return sim::Model("Kestrova-K75-LCD");
}

WEXA::ImageViewList* Strip(TwoKeyboards& w)
{
    return w.Dlg().CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList);
}

// The keyboard's LCD page with its first animation open.
::testing::AssertionResult OpenFirstAnimation(TwoKeyboards& w, int which)
{
    if (auto opened = w.OpenCard(which); !opened) return opened;
    if (auto opened = w.OpenPage(ids::main::kLcdTabItem); !opened) return opened;
    if (auto clicked = w.ClickFirstAnimation(); !clicked) return clicked;
    auto* layers = w.Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList);
    if (layers->GetCurSel() != 0 || !Strip(w) || Strip(w)->GetItemCount() == 0)
        return ::testing::AssertionFailure() << "the first animation did not open";
    return ::testing::AssertionSuccess();
}

// The middle of the first frame's delay badge (the cards are placed when the
// strip is drawn).
POINT FirstDelayBadge(TwoKeyboards& w)
{
    w.h.HandlePosted();
    w.h.PaintNow();
    const CRect card = Strip(w)->GetCardRect(0);
    return POINT{card.right - 20, card.bottom - 29};
}

// The window a test waits for: the delay dialog, or the system's file dialog
// over the main window.
HWND DelayDialog()
{
    HWND window = FindWindowW(L"PavexWindow", kDelayDialogWindowName);
    return window && IsWindowVisible(window) ? window : nullptr;
}

HWND FileChooser(HWND main)
{
    struct Found
    {
        HWND main, chooser;
    } found{main, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            auto& f = *reinterpret_cast<Found*>(context);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (wcscmp(name, L"#32770") == 0 && GetWindow(window, GW_OWNER) == f.main &&
                IsWindowVisible(window))
                f.chooser = window;
            return f.chooser == nullptr;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.chooser;
}

// The owner answers the delay dialog: the value typed into this frame's
// field, then Apply.
void AnswerDelay(HWND window, int value)
{
    auto* dialog = dynamic_cast<LCDDelayEditDlg*>(
        reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    if (!dialog || !dialog->m_thisFrameField || !dialog->m_okButton) return;
    dialog->m_thisFrameField->SetEditText(std::to_wstring(value).c_str());
    const CRect ok = dialog->m_okButton->GetRect();
    const LPARAM at = MAKELPARAM(ok.CenterPoint().x, ok.CenterPoint().y);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

std::wstring PictureToChoose()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"kestrova-windows-picture.gif";
    testutil::WriteGif(path, 32, 32, {{3, 10}});
    return path;
}

size_t Count(const testutil::MainWindowHarness& h, int code)
{
    size_t n = 0;
    for (const auto& task : h.Tasks()) n += task.code == code;
    return n;
}

// The keyboard goes while its window is open (unplugged, or asleep by its
// receiver), and comes back.
struct GoneWhileOpen
{
    const char* name;
    bool chooser;  // the picture chooser, else the delay dialog
    bool asleep;   // asleep by its receiver, else unplugged
};

void PrintTo(const GoneWhileOpen& c, std::ostream* out)
{
    *out << c.name;
}

class WindowOfAKeyboard : public ::testing::TestWithParam<GoneWhileOpen>
{};

TEST_P(WindowOfAKeyboard, ClosesWhenItsKeyboardGoesAndNothingChosenInItIsApplied)
{
    const GoneWhileOpen& c = GetParam();
    testutil::HangWatchdog watchdog(c.name, 600000);
    TwoKeyboards w({&K75(), c.asleep}, Plugged{});
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(OpenFirstAnimation(w, 0));
    LcdPage& page = KeyboardDlgTestAccess::Page<::LcdPage>(w.Dlg());
    const int ledId = LcdPageTestAccess::CurrentLedId(page);
    const int frames = Strip(w)->GetItemCount();
    const int delay = Strip(w)->GetItemDelayTime(0);
    std::vector<LedFrameData*> rows;
    DeviceDataDB::Instance()->GetLedFrames(ledId, rows);
    const size_t stored = rows.size();
    FreeRecordList(rows);
    // The real file dialog, not the test's stand-in.
    if (c.chooser) w.Dlg().Hooks().SetLcdFileChooser(nullptr, nullptr);

    HWND main = w.h.Window();
    const size_t removals = Count(w.h, TASK_DEVICE_REMOVED);
    struct Seen
    {
        HWND window = nullptr;
        bool gone = false, stayed = false, closed = false;
        DWORD settledAt = 0;
    } seen;
    std::unique_ptr<testutil::FileDialogTyper> typer;
    testutil::EveryTick owner([&] {
        HWND open = c.chooser ? FileChooser(main) : DelayDialog();
        if (!seen.gone) {
            if (!open) return false;
            seen.window = open;
            seen.gone = true;
            if (c.asleep)
                w.Sleep(0);
            else
                w.Unplug(0);
            return false;
        }
        if (!IsWindow(seen.window) || !IsWindowVisible(seen.window)) {
            seen.closed = !seen.stayed;
            return true;
        }
        if (seen.stayed) return false;
        // The keyboard's going handled (the home page alone, the worker at
        // rest a while): the window is still there, and the owner answers it.
        const bool handled = (c.asleep || Count(w.h, TASK_DEVICE_REMOVED) > removals) &&
                             w.ShownPage() == -1 && KeyboardDlgTestAccess::Queue(w.Dlg()).IsIdle();
        if (!handled) {
            seen.settledAt = 0;
            return false;
        }
        if (!seen.settledAt) seen.settledAt = GetTickCount();
        if (GetTickCount() - seen.settledAt < 1000) return false;
        seen.stayed = true;
        if (c.chooser)
            typer.reset(new testutil::FileDialogTyper(PictureToChoose()));
        else
            AnswerDelay(seen.window, delay + 70);
        return false;
    });
    if (c.chooser) {
        const RECT button = w.Dlg().Ctl(ids::lcd::kImportPicturesButton)->GetRect();
        ASSERT_TRUE(
            w.ClickAt(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
    } else {
        ASSERT_TRUE(w.ClickAt(FirstDelayBadge(w)));
    }
    ASSERT_TRUE(w.h.PumpUntil([&] { return seen.closed || seen.stayed; }, 60000));
    ASSERT_TRUE(seen.gone) << "the click opened no window";
    ASSERT_TRUE(w.h.PumpUntil([&] { return !IsWindow(seen.window); }, 60000));
    if (typer) typer->Join();
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(seen.closed) << "the window outlived its keyboard";

    // The keyboard back, its LCD page again: the animation as it was.
    if (c.asleep)
        w.Wake(0);
    else
        w.Plug(0);
    ASSERT_TRUE(w.CardBack(0));
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kLcdTabItem));
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(page), ledId);
    EXPECT_EQ(Strip(w)->GetItemCount(), frames);
    EXPECT_EQ(Strip(w)->GetItemDelayTime(0), delay);
    EXPECT_EQ(LcdPageTestAccess::Dirty(page), 0);
    DeviceDataDB::Instance()->GetLedFrames(ledId, rows);
    EXPECT_EQ(rows.size(), stored);
    FreeRecordList(rows);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    K75Lcd, WindowOfAKeyboard,
    ::testing::Values(GoneWhileOpen{"the delay dialog, the keyboard unplugged", false, false},
                      GoneWhileOpen{"the delay dialog, the keyboard asleep", false, true},
                      GoneWhileOpen{"the picture chooser, the keyboard unplugged", true, false},
                      GoneWhileOpen{"the picture chooser, the keyboard asleep", true, true}));

// The K75-LCD's delay dialog open, the K87 unplugged: the dialog is about the
// K75-LCD, which stays; it stays open, and its answer is the frame's delay.
TEST(WindowOfOneKeyboard, StaysWhenAnotherKeyboardGoesAndDoesWhatItIsAnswered)
{
    testutil::HangWatchdog watchdog("the delay dialog and the K87 unplugged", 600000);
    TwoKeyboards w({&K75(), false}, {&sim::Model("Kestrova-K87"), false});
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(OpenFirstAnimation(w, 0));
    LcdPage& page = KeyboardDlgTestAccess::Page<::LcdPage>(w.Dlg());
    const int delay = Strip(w)->GetItemDelayTime(0);

    const size_t removals = Count(w.h, TASK_DEVICE_REMOVED);
    struct Seen
    {
        HWND window = nullptr;
        bool unplugged = false, closedByTheUnplug = false, answered = false;
        DWORD settledAt = 0;
    } seen;
    testutil::EveryTick owner([&] {
        if (!seen.unplugged) {
            if (!(seen.window = DelayDialog())) return false;
            seen.unplugged = true;
            w.Unplug(1);
            return false;
        }
        if (!IsWindow(seen.window) || !IsWindowVisible(seen.window)) {
            seen.closedByTheUnplug = !seen.answered;
            return true;
        }
        if (seen.answered) return false;
        if (!RestedAfterRemoval(w, removals, seen.settledAt)) return false;
        AnswerDelay(seen.window, delay + 70);
        seen.answered = true;
        return false;
    });
    ASSERT_TRUE(w.ClickAt(FirstDelayBadge(w)));
    ASSERT_TRUE(w.h.PumpUntil([&] { return seen.closedByTheUnplug || seen.answered; }, 60000));
    ASSERT_TRUE(seen.unplugged) << "the badge opened no dialog";
    ASSERT_TRUE(w.h.PumpUntil([&] { return !IsWindow(seen.window); }, 60000));
    ASSERT_TRUE(w.Settle());
    EXPECT_FALSE(seen.closedByTheUnplug) << "unplugging the K87 closed the K75-LCD's dialog";
    EXPECT_EQ(w.ShownPage(), ids::main::kLcdTabItem);
    EXPECT_EQ(Strip(w)->GetItemDelayTime(0), delay + 70);
    EXPECT_EQ(LcdPageTestAccess::Dirty(page), 1);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

}  // namespace windows

}  // namespace pairs
