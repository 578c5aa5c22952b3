// The profile manager dialog: its rows, its keys, its limits and its look.
#include <algorithm>
#include <memory>

#include "KeyboardCtrl.h"
#include "KeyboardContent.h"
#include "KeyboardDlgTestAccess.h"
#include "MControlFont.h"
#include "RealInput.h"
#include "MScroll.h"
#include "MTabCtrl.h"
#include "MenuWnd.h"
#include "OtherProgram.h"
#include "ProfileFixture.h"
#include "ProfileList.h"
#include "ScreenshotCompare.h"
#include "device/DeviceCommands.h"
#include "services/LanguageText.h"
#include "pages/ProfileDlg.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/TextIds.h"

namespace proftest {
namespace {

// Acts on the manager while it is open. Pressing the manager button does not return until the
// dialog has closed, so a test creates this object first, and the action then runs from a tick
// inside that call. The action must close the dialog itself, or the call would not return. The
// tick holds this object's address, so the object has to stay in place until the test is done with
// it.
class InManager
{
public:
    explicit InManager(std::function<void(ProfileDlg&)> act)
        : tick_([this, act] {
              HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
              auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
              // False asks for another tick, so the action waits until the window exists, is a
              // ProfileDlg and is visible. True ends the ticking, which makes the action run once.
              if (!dialog || !IsWindowVisible(window)) return false;
              act(*dialog);
              ran = true;
              return true;
          })
    {}
    // Declared before tick_ on purpose: members are built in order and destroyed in reverse, so
    // the flag is ready before the first tick and outlives the last. A test that checks it knows
    // the action was not skipped.
    bool ran = false;

private:
    EveryTick tick_;
};

TEST_F(ProfileTest, ManagerConfirmWithoutSelectionChangesNothing)
{
    LoadProfiles();
    const int current = Dlg().Host().CurrentProfile();
    // An apply runs as a queued task, so the profile ids alone could look right too early. The
    // count is compared after Settle, and the empty queue at the end shows that nothing is still
    // waiting.
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    InManager act([](ProfileDlg& dialog) {
        dialog.List()->SetSelectItem(-1);
        dialog.OnMessage(ProfileDlg::kConfirmId, 2, 0, 0);
    });
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileManagerButton, 2), 1);
    EXPECT_TRUE(act.ran);
    ASSERT_TRUE(h.Settle());  // an apply, had one been queued, would have run
    EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    EXPECT_EQ(Db().GetActiveProfile(), current);
    EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Size(), 0u);
}

TEST_F(ProfileTest, ManagerRowClickWithoutAProfileChangesNothing)
{
    LoadProfiles();
    const int active = Db().GetActiveProfile();
    // Both start at -1, a value the checks below do not accept, so the test also fails if the
    // action never ran.
    int chosen = -1;
    LONG result = -1;
    InManager act([&](ProfileDlg& dialog) {
        // A click naming no row.
        result = dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowClicked, 0, -1);
        chosen = dialog.ChosenProfile();
        dialog.OnMessage(ProfileDlg::kCancelId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(chosen, active);
    EXPECT_EQ(Db().GetActiveProfile(), active);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), active);
}

TEST_F(ProfileTest, ManagerConfirmWithAnotherProfileAppliesItOnce)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    InManager act([](ProfileDlg& dialog) {
        // Setting the selection and reporting the click are two steps: the test sends kRowClicked
        // itself, with the row number as the last argument, to make the dialog choose that
        // profile.
        dialog.List()->SetSelectItem(1);
        dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowClicked, 0, 1);
        dialog.OnMessage(ProfileDlg::kConfirmId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    // The wait shows that at least one apply ran. Settle then gives a second one time to run, and
    // the exact count after it shows there was only one.
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before + 1);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    EXPECT_EQ(FrameList(Dlg())->GetCurData(), ids[1]);
}

// From the keyboard, as in every box: Enter is OK (the profile clicked is
// applied), Escape cancels (the current profile stays).
TEST_F(ProfileTest, ManagerTakesEnterAsOkAndEscapeAsCancel)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    for (const WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
        SCOPED_TRACE(key == VK_ESCAPE ? "Escape" : "Enter");
        const int current = Dlg().Host().CurrentProfile();
        // The row clicked must not be the current one, or Enter would have nothing to change. With
        // ids[0] current, other is ids[1] in row 1; Escape leaves ids[0] in place, so the Enter
        // pass picks the same row. Were ids[1] current, it would be ids[2] in row 2.
        const int other = current == ids[1] ? ids[2] : ids[1];
        const int row = other == ids[1] ? 1 : 2;
        const size_t before = TaskCount(TASK_APPLY_PROFILE);
        // A manager the key did not close is closed after a while.
        const DWORD startedAt = GetTickCount();
        bool late = false;
        // Without this, a key that does not close the manager would hang the test inside
        // SendControlEvent. After six seconds it closes the window and sets late, so the test
        // fails with a message; if the window has already gone, late stays false.
        EveryTick watchdog([&] {
            if (GetTickCount() - startedAt < 6000) return false;
            HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
            late = window != nullptr;
            if (window) PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
            return true;
        });
        InManager act([&](ProfileDlg& dialog) {
            dialog.List()->SetSelectItem(row);
            dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowClicked, 0, row);
            HWND window = dialog.GetSafeHwnd();
            // Keyboard input goes to whichever window has the focus, not to a handle, so the focus
            // is checked before the key is sent.
            EXPECT_EQ(GetFocus(), window) << "the manager does not have the keyboard";
            testutil::SendKeyInput(key, false);
            testutil::SendKeyInput(key, true);
        });
        h.SendControlEvent(ids::main::kProfileManagerButton, 2);
        EXPECT_TRUE(act.ran);
        EXPECT_FALSE(late) << "the key left the manager open";
        // Escape queues no task, so there is nothing to wait for; Settle below gives a wrongly
        // queued one time to show.
        if (key == VK_RETURN) {
            ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
        }
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before + (key == VK_RETURN ? 1 : 0));
        EXPECT_EQ(Dlg().Host().CurrentProfile(), key == VK_RETURN ? other : current);
    }
}

// In the manager a click on a row's name opens its rename field with the
// caret. Enter there is the manager's OK at once: a name typed is stored and
// the clicked profile applied (the first Enter used to close only the field).
// Escape there is its Cancel: nothing typed is stored and the current profile
// stays. Real clicks and keys.
TEST_F(ProfileTest, ManagerTakesEnterAndEscapeInTheRenameField)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    // The order matters, since a case starts from the profile the one before left current. The
    // first makes ids[1] current, so the second uses row 2; that makes ids[2] current, so the
    // third can use row 1 again. The name "Profile 2" is still expected there because the first
    // case typed nothing.
    const struct
    {
        const char* name;
        int row;               // clicked
        const wchar_t* typed;  // null: nothing typed
        WORD key;
        const wchar_t* stored;  // the row's name afterwards
        bool applied;           // the row's profile made current
    } cases[] = {
        {"Enter without typing", 1, nullptr, VK_RETURN, L"Profile 2", true},
        {"a name, then Enter", 2, L"work", VK_RETURN, L"work", true},
        {"a name, then Escape", 1, L"xy", VK_ESCAPE, L"Profile 2", false},
    };
    auto textOf = [](HWND box) {
        wchar_t text[64] = L"";
        GetWindowTextW(box, text, 64);
        return std::wstring(text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = c.row;
        const int current = Dlg().Host().CurrentProfile();
        ASSERT_NE(current, ids[row]);
        const size_t before = TaskCount(TASK_APPLY_PROFILE);
        // The tick below is a small state machine: click, type, press the key, then watch for the
        // close. It takes at most one step per tick, so the dialog can handle the input in
        // between, and stepAt restarts the clock for each step.
        int step = 0;
        DWORD stepAt = GetTickCount();
        bool late = false;
        std::wstring boxText;
        EveryTick act([&] {
            HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
            auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
            const DWORD now = GetTickCount();
            // No window means two things: at step 0 the manager has not opened yet and the tick
            // goes on; later it has closed, and the work is done.
            if (!dialog || !IsWindowVisible(window)) return step > 0;
            WEXA::ProfileList* list = dialog->List();
            HWND box = list->GetEditWindow() ? list->GetEditWindow()->GetSafeHwnd() : nullptr;
            // After three seconds a step goes ahead even if its condition is not met. The checks
            // after the dialog then report what went wrong, and the test does not wait for ever.
            const bool waited = now - stepAt > 3000;
            switch (step) {
                case 0: {  // a click on the row's name
                    // rcItem is counted from the top of the list's content, so the scroll offset
                    // is taken off and the list's position added. A row at 100 in a list at 60,
                    // scrolled by 20, lies at 140 in the window. Pointer input needs screen
                    // coordinates, hence ClientToScreen.
                    CRect rect(list->m_items[size_t(row)]->rcItem);
                    rect.OffsetRect(list->GetRect().left,
                                    list->GetRect().top - list->GetRowOffset());
                    POINT at = {rect.left + 40, (rect.top + rect.bottom) / 2};
                    ClientToScreen(window, &at);
                    testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
                    testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
                    testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
                    break;
                }
                case 1:  // the field is open with the caret: type, then the key
                    // Goes on only when the field belongs to the clicked row and has the focus;
                    // keys sent earlier would reach another window.
                    if ((list->GetEditItem() != row || !box || GetFocus() != box) && !waited)
                        return false;
                    if (c.typed)
                        for (const wchar_t* k = c.typed; *k; ++k) {
                            // The virtual-key code of a letter is its capital's character code, so
                            // 'w' is sent as 'W' (0x57). With no Shift held it arrives as a small
                            // letter. This works for letters and digits only.
                            testutil::SendKeyInput(WORD(towupper(*k)), false);
                            testutil::SendKeyInput(WORD(towupper(*k)), true);
                        }
                    break;
                case 2: {
                    const std::wstring text = box ? textOf(box) : std::wstring();
                    // Typed keys reach the field through the message queue, a little later. Enter
                    // or Escape waits until the whole text is there, or it could close the manager
                    // on half a name.
                    if (c.typed && text != c.typed && !waited) return false;
                    boxText = text;
                    testutil::SendKeyInput(c.key, false);
                    testutil::SendKeyInput(c.key, true);
                    break;
                }
                default:  // a manager the key left open is closed after a while
                    // Step 3 is reached only if the manager outlives its key. Five seconds later
                    // it is closed from here so that SendControlEvent can return, and late makes
                    // the case fail.
                    if (now - stepAt < 5000) return false;
                    late = true;
                    PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
                    return true;
            }
            ++step;
            stepAt = now;
            return false;
        });
        h.SendControlEvent(ids::main::kProfileManagerButton, 2);
        EXPECT_FALSE(late) << "the key left the manager open";
        if (c.typed) {
            EXPECT_EQ(boxText, c.typed);
        }
        if (c.applied) {
            EXPECT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
        }
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before + (c.applied ? 1 : 0));
        EXPECT_EQ(Dlg().Host().CurrentProfile(), c.applied ? ids[row] : current);
        CString stored;
        ASSERT_TRUE(Db().GetProfileName(ids[row], stored));
        EXPECT_STREQ(stored, c.stored);
        // A key or button still held down would disturb the next case, so an empty result is
        // required here.
        EXPECT_EQ(testutil::ReleaseHeldInput(), "");
    }
}

TEST_F(ProfileTest, ManagerClickThenCancelKeepsTheCurrentProfile)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    InManager act([](ProfileDlg& dialog) {
        dialog.List()->SetSelectItem(2);
        dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowClicked, 0, 2);
        // Leaves by the close button, where other tests use Cancel; a row that was only clicked
        // must be given up just the same.
        dialog.OnMessage(ProfileDlg::kCloseId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    ASSERT_TRUE(h.Settle());  // an apply, had one been queued, would have run
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[0]);
    // The window's profile, which the keyboard holds, is the active one again.
    EXPECT_EQ(Db().GetActiveProfile(), ids[0]);
    EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before);
}

TEST_F(ProfileTest, ManagerDeletingTheCurrentProfileThenCancelling)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    // The row button deletes at once, so Cancel does not bring the profile back. As the deleted
    // one was current, the next, ids[1], has to be applied even though the dialog was cancelled.
    InManager act([](ProfileDlg& dialog) {
        dialog.List()->SetSelectItem(0);
        dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowButtonClicked, 0, 0);
        dialog.OnMessage(ProfileDlg::kCancelId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[1], ids[2]}));
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    EXPECT_EQ(RowTexts(FrameList(Dlg())), (std::vector<std::wstring>{L"Profile 2", L"Profile 3"}));
    EXPECT_EQ(FrameList(Dlg())->GetCurData(), ids[1]);
}

TEST_F(ProfileTest, ManagerOnAnEmptyDatabaseAndItsLimit)
{
    // The dialog's own defaults: three profiles with key rows, the first chosen.
    std::vector<std::wstring> shown;
    int chosen = -1, added = 0;
    MessageBoxAnswer answer(true);
    InManager act([&](ProfileDlg& dialog) {
        shown = RowTexts(dialog.List());
        chosen = dialog.ChosenProfile();
        // Starts from the three default profiles, so seven additions succeed before the list holds
        // ten. One more press follows, which must add nothing and show the single box checked
        // below.
        while (dialog.List()->GetItemCount() < 10)
            if (dialog.OnMessage(ProfileDlg::kAddId, 2, 0, 0) == 1) ++added;
        dialog.OnMessage(ProfileDlg::kAddId, 2, 0, 0);  // the eleventh: refused
        dialog.OnMessage(ProfileDlg::kCancelId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    const std::vector<int> ids = ProfileIds();
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(chosen, ids[0]);
    EXPECT_EQ(added, 7);
    // An added profile must be complete, as a default one is: four key rows for each key of the
    // keyboard.
    for (int id : ids) EXPECT_EQ(Db().CountKeyMacros(id), 4 * KeyCount()) << id;
    ASSERT_EQ(answer.titles.size(), 1u);
    EXPECT_EQ(answer.titles[0], L"New profile");
    EXPECT_EQ(answer.messages[0], L"You can keep up to 10 profiles.");
    // Cancelled: the first, which the window holds, is the active one again.
    EXPECT_EQ(Db().GetActiveProfile(), ids[0]);
}

TEST_F(ProfileTest, ManagerTellsWhyAProfileWasNotAddedOrDeleted)
{
    LoadProfiles();
    const std::vector<int> before = ProfileIds();
    const int active = Db().GetActiveProfile();
    const int keyRows = Db().CountKeyMacros(before[0]);
    {
        // The lock is held for the setup only and released at the end of this block, before the
        // dialog starts its own database work.
        CAutoLock hold(Db().m_lock);
        // Temporary triggers belong to this connection and are not stored in the database file.
        // RAISE(ABORT) makes the statement fail: the first stops an addition at its key rows, when
        // the profile itself may already be in; the second stops any change to an existing
        // profile's row, which the deletion of the active one runs into.
        ASSERT_EQ(Db().m_db.Exec("CREATE TEMP TRIGGER refuse_keys BEFORE INSERT ON "
                                 "t_key_macro_data BEGIN SELECT RAISE(ABORT, 'no'); END;"
                                 "CREATE TEMP TRIGGER refuse_status BEFORE UPDATE ON "
                                 "t_profile_data BEGIN SELECT RAISE(ABORT, 'no'); END;"),
                  0);
    }
    MessageBoxAnswer answer(true);
    int rows = 0;
    InManager act([&](ProfileDlg& dialog) {
        dialog.OnMessage(ProfileDlg::kAddId, 2, 0, 0);
        dialog.List()->SetSelectItem(0);
        dialog.OnMessage(ProfileDlg::kListId, WEXA::ProfileList::kRowButtonClicked, 0, 0);
        rows = dialog.List()->GetItemCount();
        dialog.OnMessage(ProfileDlg::kCancelId, 2, 0, 0);
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    EXPECT_TRUE(act.ran);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ProfileIds(), before) << "neither a half-made profile nor a lost one";
    EXPECT_EQ(Db().GetActiveProfile(), active);
    EXPECT_EQ(Db().CountKeyMacros(before[0]), keyRows);
    // The expected text is looked up by its id, so the test checks which message is shown and not
    // its wording.
    const std::wstring refused =
        static_cast<const wchar_t*>(GetLanguageText(texts::kChangeNotSavedRefusedFile));
    // One box for the refused addition and one for the refused deletion, in that order.
    EXPECT_EQ(answer.messages, (std::vector<std::wstring>{refused, refused}));
}

TEST_F(ProfileTest, ManagerLooksAsDesigned)
{
    LoadProfiles();
    // The literal is split before A because a \x escape takes every hex digit that follows, and A
    // is one. The list is expected to show this name as "ProfileA": the six Chinese characters
    // appear as the English word and the A is kept.
    Db().RenameProfile(ProfileIds()[2],
                       L"\x6211\x7684\x5C08\x5C6C\x914D\x5BD8"
                       L"A");
    bool compared = false;
    DWORD shownAt = 0;
    EveryTick capture([&] {
        HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
        auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
        if (!dialog || !IsWindowVisible(window)) return false;
        // Zero means the window has not been seen yet. The first sighting moves the pointer 50
        // pixels beyond the window's corner, so that no row or button is drawn as hovered, and
        // starts the clock.
        if (!shownAt) {
            RECT placed;
            GetWindowRect(window, &placed);
            SetCursorPos(placed.right + 50, placed.bottom + 50);
            shownAt = GetTickCount();
            return false;
        }
        // Gives the window 400 ms to finish drawing, without the pointer over it, before it is
        // compared.
        if (GetTickCount() - shownAt < 400) return false;
        EXPECT_EQ(RowTexts(dialog->List()),
                  (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"ProfileA"}));
        EXPECT_TRUE(testutil::WindowMatchesReference(
            window, dialog->GetPaintManager(),
            testutil::TestSourceFile(TEST_SOURCE_DIR, "profile_manager.png")));
        // Set only after the comparison has run. The check at the end would otherwise be missing
        // for a manager that never appeared, and the test would pass without looking at anything.
        compared = true;
        dialog->OnMessage(ProfileDlg::kCancelId, 2, 0, 0);
        return true;
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    EXPECT_TRUE(compared);
}

}  // namespace
}  // namespace proftest
