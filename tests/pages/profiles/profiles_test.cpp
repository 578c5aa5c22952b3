// Profiles of the main window against the simulated keyboard: the load of a new
// database, the apply of task 6 (byte-checked), the frame's profile list with
// its add button and menu (the manager dialog's own tests are beside it).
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

std::string Hex3(const uint8_t* bytes)
{
    char text[16];
    snprintf(text, sizeof text, "%02X %02X %02X", bytes[0], bytes[1], bytes[2]);
    return text;
}

// The path of the model's cable interface, as its hot-plug notice names it.
std::wstring VendorPath(KeyboardDlg& dlg, const sim::SimModel& model)
{
    for (const DeviceEntry& mode : KeyboardDlgTestAccess::Config(dlg).deviceModes) {
        const size_t at = mode.hidInterface.find(L"&MI_");
        if (mode.vendorId == model.vendorId && mode.productId == model.productId &&
            at != std::wstring::npos)
            return testutil::DevicePathOf(
                model.vendorId, model.productId,
                int(wcstol(mode.hidInterface.c_str() + at + 4, nullptr, 16)));
    }
    return L"";
}

int IndexOf(const sim::SimModel& model, int usage)
{
    for (size_t i = 0; i < model.keyCount; ++i)
        if (model.keys[i].usage == usage) return model.keys[i].keyIndex;
    return -1;
}

// A real click in the middle of a control of the main window.
bool ClickControl(testutil::MainWindowHarness& h, UINT id)
{
    WEXA::MControl* control = h.Dlg().Ctl(id);
    return control && h.ClickAt(control->GetRect().CenterPoint()) && h.HandlePosted();
}

// A real click on the language's radio of the settings page, and back to the
// page that shows the frame's profile list.
void SwitchLanguage(testutil::MainWindowHarness& h, UINT radio, int language)
{
    ASSERT_TRUE(ClickControl(h, ids::main::kSettingsButton));
    ASSERT_TRUE(ClickControl(h, radio));
    ASSERT_EQ(GetCurrentLanguageId(), language);
    ASSERT_TRUE(ClickControl(h, ids::settings::kReturnButton));
}

// The row's menu opened with the real pointer at the row's button, then its
// Rename entry chosen.
void RenameFromRowMenu(testutil::MainWindowHarness& h, WEXA::ProfileList* list, int row)
{
    CRect rect(list->m_items[size_t(row)]->rcItem);
    rect.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    CRect button = list->m_rcButton;
    button.OffsetRect(rect.left, rect.top);
    bool chosen = false, moved = false;
    EveryTick choose([&] {
        HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
        auto* menu = dynamic_cast<WEXA::MenuWnd*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        if (!menu || !IsWindowVisible(window) || !menu->GetControl(605)) return false;
        POINT at = menu->GetControl(605)->GetRect().CenterPoint();
        ClientToScreen(window, &at);
        // The pointer goes to the entry, then the button goes down once
        // the menu is what is under the pointer.
        if (!moved) {
            testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
            moved = true;
            return false;
        }
        if (WindowFromPoint(at) != window) return false;
        testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
        chosen = true;
        return true;
    });
    h.ClickAt(button.CenterPoint());
    ASSERT_TRUE(h.PumpUntil(
        [&] { return chosen && !IsWindowVisible(FindWindowW(L"PavexWindow", L"Menu Window")); }));
    ASSERT_TRUE(h.HandlePosted());  // the menu posts its choice
}

void TypeName(const wchar_t* name)
{
    for (const wchar_t* c = name; *c; ++c) {
        testutil::SendKeyInput(WORD(towupper(*c)), false);
        testutil::SendKeyInput(WORD(towupper(*c)), true);
    }
}

TEST_F(ProfileTest, EmptyDatabaseGivesThreeProfilesTheFirstActive)
{
    LoadProfiles();
    std::vector<ProfileData*> rows;
    ASSERT_EQ(Db().GetProfiles(rows), 3);
    const wchar_t* names[] = {L"Profile 1", L"Profile 2", L"Profile 3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(rows[size_t(i)]->name, names[i]);
        EXPECT_STREQ(rows[size_t(i)]->icon_image, L"icon\\icon_profile.png");
        EXPECT_EQ(rows[size_t(i)]->status, i == 0 ? 1 : 0);
        EXPECT_EQ(Db().CountKeyMacros(rows[size_t(i)]->profile), 4 * KeyCount()) << i;
        CString mode;
        EXPECT_TRUE(Db().GetConfigValue(rows[size_t(i)]->profile, L"nimbrel_mode", mode)) << i;
    }
    const int first = rows[0]->profile;
    FreeRecordList(rows);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), first);
    WEXA::ProfileList* list = FrameList(Dlg());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RowTexts(list), (std::vector<std::wstring>{names[0], names[1], names[2]}));
    EXPECT_EQ(list->GetCurData(), first);
    // The load read the keyboard in one sequence.
    const auto& received = keyboard->Received();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(keyboard->Violations().empty());
}

// The owner switches the language on the settings page: the profile names the
// program made show in the new language at once, without a new read of the
// keyboard; a name the owner gave stays as typed, and the stored names and
// the selection do not change. The same while another program holds the
// profile database (it can be neither read nor written): the names come from
// the rows the list shows. Relabelled from a fresh read of the file, the rows
// kept the old language's names then.
TEST_F(ProfileTest, ALanguageSwitchShowsTheProgramsProfileNamesInTheNewLanguageAtOnce)
{
    LoadProfiles();
    const std::vector<int> profiles = ProfileIds();
    ASSERT_EQ(profiles.size(), 3u);
    ASSERT_TRUE(Db().RenameProfile(profiles[2], L"My layout"));
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(RowTexts(list),
              (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"My layout"}));
    const int selected = list->GetCurData();
    const size_t loads = TaskCount(TASK_RELOAD_PROFILES);

    ASSERT_TRUE(h.Click(ids::main::kSettingsButton));
    h.Pump(30);
    struct Row
    {
        UINT radio;
        int language;
    };
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "the database held by another program" : "the database free");
        std::unique_ptr<testutil::OtherProgram> other;
        if (held) {
            other.reset(new testutil::OtherProgram(Utf8ToUtf16(Db().GetPath().c_str()), true));
            ASSERT_TRUE(other->Held());
        }
        for (const Row& row : {Row{ids::settings::kLanguageTraditionalRadio, 1028},
                               Row{ids::settings::kLanguageChineseRadio, 2052},
                               Row{ids::settings::kLanguageEnglishRadio, 1033}}) {
            SCOPED_TRACE(row.language);
            ASSERT_TRUE(h.Click(row.radio));
            ASSERT_EQ(GetCurrentLanguageId(), row.language);
            const std::wstring profile =
                GetLanguageText(texts::kShownNameStoredDefaultProfiles).GetString();
            EXPECT_EQ(RowTexts(list),
                      (std::vector<std::wstring>{profile + L" 1", profile + L" 2", L"My layout"}));
            EXPECT_EQ(list->GetCurData(), selected);
        }
    }
    EXPECT_EQ(TaskCount(TASK_RELOAD_PROFILES), loads) << "the keyboard was not read again";
    std::vector<ProfileData*> rows;
    Db().GetProfiles(rows);
    std::vector<std::wstring> stored;
    for (const ProfileData* row : rows) stored.push_back(static_cast<const wchar_t*>(row->name));
    FreeRecordList(rows);
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"My layout"}));
}

// A profile added in a Chinese window is named in the program's Chinese
// words, and after a switch to English its row shows the English name, as a
// profile made in English does; one named as earlier versions named them in
// Chinese ("配置 3") follows the language too. Real clicks on the settings
// page and the add button; the stored names do not change.
TEST_F(ProfileTest, AProfileMadeInAChineseWindowShowsItsEnglishNameAfterASwitch)
{
    LoadProfiles();
    const std::vector<int> profiles = ProfileIds();
    ASSERT_EQ(profiles.size(), 3u);
    ASSERT_TRUE(Db().RenameProfile(profiles[2], L"\x914D\x7F6E 3"));
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    Dlg().MainTab()->SetSelectItem(7);
    ASSERT_TRUE(h.HandlePosted());
    ASSERT_TRUE(list->IsShown());
    EXPECT_EQ(RowTexts(list),
              (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));

    ASSERT_NO_FATAL_FAILURE(SwitchLanguage(h, ids::settings::kLanguageChineseRadio, 2052));
    ASSERT_TRUE(list->IsShown());
    const std::wstring chinese = L"\x914D\x7F6E\x6587\x4EF6";  // 配置文件
    EXPECT_EQ(RowTexts(list),
              (std::vector<std::wstring>{chinese + L" 1", chinese + L" 2", chinese + L" 3"}));
    ASSERT_TRUE(ClickControl(h, ids::main::kProfileAddButton));
    ASSERT_TRUE(h.PumpUntil([&] { return ProfileIds().size() == 4; }));
    const int added = ProfileIds()[3];
    CString stored;
    ASSERT_TRUE(Db().GetProfileName(added, stored));
    EXPECT_EQ(std::wstring(stored), chinese + L" 4");
    EXPECT_EQ(std::wstring(list->GetItemText(3)), chinese + L" 4");

    ASSERT_NO_FATAL_FAILURE(SwitchLanguage(h, ids::settings::kLanguageEnglishRadio, 1033));
    EXPECT_EQ(RowTexts(list),
              (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3", L"Profile 4"}));
    EXPECT_EQ(list->GetCurData(), added);
    ASSERT_TRUE(Db().GetProfileName(added, stored));
    EXPECT_EQ(std::wstring(stored), chinese + L" 4");
}

// A name the database refuses (another program holds the file) is told, in
// the frame's list and in the profile manager alike, and the row shows the
// stored name again; nothing is stored. Real clicks and keys: the rename
// opened from the row's menu and ended with Return in the frame's list, opened
// by a click on the row's name and ended by a click beside the rows in the
// manager (its Return is its OK).
TEST_F(ProfileTest, ARefusedRenameIsToldAndTheRowShowsTheStoredName)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    const int row = 1;
    const CString path = Utf8ToUtf16(Db().GetPath().c_str());
    const std::wstring refused =
        GetLanguageText(texts::kChangeNotSavedFileLockedByAnother).GetString();
    {
        SCOPED_TRACE("the frame's list");
        WEXA::ProfileList* list = FrameList(Dlg());
        Dlg().MainTab()->SetSelectItem(7);
        ASSERT_TRUE(h.HandlePosted());
        ASSERT_TRUE(list->IsShown());
        h.PaintNow();
        ASSERT_NO_FATAL_FAILURE(RenameFromRowMenu(h, list, row));
        ASSERT_EQ(list->GetEditItem(), row) << "no rename box";
        TypeName(L"work");
        ASSERT_TRUE(h.PumpUntil([&] {
            wchar_t text[16] = L"";
            GetWindowTextW(list->GetEditWindow()->GetSafeHwnd(), text, 16);
            return std::wstring(text) == L"work";
        }));
        testutil::OtherProgram other(path, true);
        ASSERT_TRUE(other.Held());
        MessageBoxAnswer answer(true);
        testutil::SendKeyInput(VK_RETURN, false);
        testutil::SendKeyInput(VK_RETURN, true);
        EXPECT_TRUE(h.PumpUntil([&] { return !answer.messages.empty(); }, 3000));
        EXPECT_EQ(answer.messages, std::vector<std::wstring>{refused});
        EXPECT_EQ(list->GetEditItem(), -1);
        EXPECT_STREQ(list->GetItemText(row), L"Profile 2");
    }
    {
        SCOPED_TRACE("the profile manager");
        std::unique_ptr<testutil::OtherProgram> other;
        std::unique_ptr<MessageBoxAnswer> answer;
        std::wstring shown;
        int step = 0;
        DWORD stepAt = GetTickCount();
        EveryTick act([&] {
            HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
            auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
            if (!dialog || !IsWindowVisible(window)) return step > 0;
            WEXA::ProfileList* list = dialog->List();
            HWND box = list->GetEditWindow() ? list->GetEditWindow()->GetSafeHwnd() : nullptr;
            const DWORD now = GetTickCount();
            const bool waited = now - stepAt > 3000;
            auto click = [&](POINT at) {
                ClientToScreen(window, &at);
                testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
                testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
                testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
            };
            switch (step) {
                case 0: {  // a click on the row's name opens its rename field
                    CRect rect(list->m_items[size_t(row)]->rcItem);
                    rect.OffsetRect(list->GetRect().left,
                                    list->GetRect().top - list->GetRowOffset());
                    click(POINT{rect.left + 40, (rect.top + rect.bottom) / 2});
                    break;
                }
                case 1:  // the field has the caret: a new name
                    if ((list->GetEditItem() != row || !box || GetFocus() != box) && !waited)
                        return false;
                    TypeName(L"work");
                    break;
                case 2: {  // the file held, a click beside the rows ends the rename
                    wchar_t text[16] = L"";
                    if (box) GetWindowTextW(box, text, 16);
                    if (std::wstring(text) != L"work" && !waited) return false;
                    // The reload the take-up queued may have the file open a
                    // moment: the other program holds it once it can.
                    other.reset(new testutil::OtherProgram(path, true));
                    if (!other->Held()) {
                        other.reset();
                        if (!waited) return false;
                    }
                    const CRect area = list->GetRect();
                    click(POINT{area.left + 40, area.bottom - 10});
                    break;
                }
                case 3:  // told (or not, after a while); then Cancel
                    if (answer->messages.size() < 2 && !waited) return false;
                    shown = list->GetItemText(row).GetString();
                    other.reset();
                    click(dialog->GetControl(ProfileDlg::kCancelId)->GetRect().CenterPoint());
                    break;
                default:  // a manager the click left open is closed after a while
                    if (now - stepAt < 5000) return false;
                    PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
                    return true;
            }
            ++step;
            stepAt = now;
            return false;
        });
        // The frame's refusal let the file go: the manager takes it up again
        // as it opens, and says so once, before the refusal of its own rename.
        answer.reset(new MessageBoxAnswer(true));
        h.SendControlEvent(ids::main::kProfileManagerButton, 2);
        ASSERT_GE(step, 4);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->messages,
                  (std::vector<std::wstring>{
                      GetLanguageText(texts::kSettingsFileFreeAgainLoaded).GetString(), refused}));
        EXPECT_EQ(shown, L"Profile 2");
        EXPECT_EQ(testutil::ReleaseHeldInput(), "");
    }
    CString stored;
    ASSERT_TRUE(Db().GetProfileName(ids[row], stored));
    EXPECT_STREQ(stored, L"Profile 2");
}

TEST_F(ProfileTest, DefaultProfilesUseTheIdsTheDatabaseGave)
{
    // A table emptied by other means: the next ids are 4, 5 and 6.
    for (int i = 0; i < 3; ++i) Db().AddProfile(ProfileData());
    for (int id : ProfileIds()) Db().DeleteProfile(id);
    ASSERT_TRUE(ProfileIds().empty());
    LoadProfiles();
    EXPECT_EQ(ProfileIds(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Db().GetActiveProfile(), 4);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), 4);
    for (int id : {4, 5, 6}) EXPECT_EQ(Db().CountKeyMacros(id), 4 * KeyCount()) << id;
}

TEST_F(ProfileTest, ApplyWritesTheFourLayerTablesColoursAndSettings)
{
    LoadProfiles();
    const int profile = Dlg().Host().CurrentProfile();
    // Layer 1 of key A (usage 4) does nothing, layer 2 does B; layer 3 of key A
    // is left without a row.
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(profile, 1, 4, row));
    row.macro_value = 0;
    Db().UpdateKeyMacro(row);
    ASSERT_TRUE(Db().GetKeyMacro(profile, 2, 4, row));
    row.macro_value = 5;
    Db().UpdateKeyMacro(row);
    Db().m_db.Exec("DELETE FROM t_key_macro_data WHERE fn_layer = 3 AND key_code = 4");
    // A user mode: the settings block names it, its key colours go out.
    // The apply reloads the lighting page, which takes the mode from the database.
    ASSERT_TRUE(Db().SetActiveLightMode(profile, 0, 129));
    KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).SetModeForTest(129);
    UserLightRgbData colour;
    colour.profile = profile;
    colour.userlight_id = 129;
    colour.key_code = 4;
    colour.key_rgb = int(RGB(0x12, 0x34, 0x56));
    Db().InsertUserLightRgb({colour});
    keyboard->ClearLog();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    Dlg().AppendTask(TASK_APPLY_PROFILE);
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));

    // Each layer's table went out whole (384 bytes in chunks at rising offsets).
    std::map<int, int> written;
    bool settings = false, colours = false;
    for (const sim::Request& r : keyboard->Received()) {
        if (r.Command() >= 0x1B && r.Command() <= 0x21 && (r.Command() & 1))
            written[r.Command()] += r.Length();
        if (r.Command() == 0x15) settings = true;
        if (r.Command() == 0x25) colours = true;
    }
    EXPECT_EQ(written, (std::map<int, int>{{0x1B, 384}, {0x1D, 384}, {0x1F, 384}, {0x21, 384}}));
    EXPECT_TRUE(settings);
    EXPECT_TRUE(colours);
    const int a = IndexOf(*model, 4);
    ASSERT_GE(a, 0);
    const sim::Bytes defaults = sim::DefaultKeyTable(*model);
    EXPECT_EQ(Hex3(&keyboard->Block(0x1A)[size_t(3 * a)]), "10 00 04");  // A
    EXPECT_EQ(Hex3(&keyboard->Block(0x1C)[size_t(3 * a)]), "10 00 00");  // empty function
    EXPECT_EQ(Hex3(&keyboard->Block(0x1E)[size_t(3 * a)]), "10 00 05");  // B
    EXPECT_EQ(Hex3(&keyboard->Block(0x20)[size_t(3 * a)]), Hex3(&defaults[size_t(3 * a)]));
    // Settings: zone 0 in the user mode (0xFD), slot 1.
    EXPECT_EQ(keyboard->Block(0x14)[2], 0xFD);
    EXPECT_EQ(keyboard->Block(0x14)[10], 1);
    // Colours: 3 bytes at 3 x the key's LED in slot 1's table.
    int led = -1;
    for (size_t i = 0; i < model->keyCount; ++i)
        if (model->keys[i].usage == 4) led = model->keys[i].led;
    ASSERT_GE(led, 0);
    EXPECT_EQ(Hex3(&keyboard->Block(0x24)[size_t(3 * led)]), "12 34 56");
    EXPECT_TRUE(keyboard->Violations().empty());
}

// An apply that an unplug cuts short: where the cable comes out, what the case
// prepares before the switch to the second profile, what the keyboard holds
// while it is out, and what the keyboard and the database hold once it is back
// and picked.
class CutApplyTest;
struct CutApply
{
    const char* name;
    int cutAt;  // the block whose write the unplug fails
    void (CutApplyTest::*prepare)(int first, int second);
    void (CutApplyTest::*whileOut)();
    void (CutApplyTest::*afterwards)(int first, int second, int current);
};

class CutApplyTest : public ProfileTest, public ::testing::WithParamInterface<CutApply>
{
public:
    // The second profile has key A as B on layers 0 and 2; the first keeps A.
    // The keyboard goes while the second profile's layer 2 is written: layers
    // 0 and 1 already hold the second profile, 2 and 3 the first.
    void PrepareKeys(int first, int second)
    {
        for (int layer : {0, 2}) {
            KeyMacroData row;
            ASSERT_TRUE(Db().GetKeyMacro(second, layer, 4, row));
            row.macro_type = 2;
            row.macro_value = 5;
            row.macro_desc = L"B";
            Db().UpdateKeyMacro(row);
        }
        firstA0_ = StoredA(first, 0);
        firstA2_ = StoredA(first, 2);
        ASSERT_NE(firstA0_, 5);
        // What the keyboard holds of the first profile.
        keyboardA0_ = KeyboardA(0x1A);
        keyboardA2_ = KeyboardA(0x1E);
    }
    void KeysWhileOut() { EXPECT_EQ(KeyboardA(0x1A), "10 00 05") << "layer 0 went out"; }
    void KeysAfterwards(int first, int second, int current)
    {
        EXPECT_EQ(StoredA(first, 0), firstA0_);
        EXPECT_EQ(StoredA(first, 2), firstA2_);
        EXPECT_EQ(StoredA(second, 0), 5);
        EXPECT_EQ(StoredA(second, 2), 5);
        // The keyboard holds the current profile on every layer.
        EXPECT_EQ(KeyboardA(0x1A), current == second ? std::string("10 00 05") : keyboardA0_);
        EXPECT_EQ(KeyboardA(0x1E), current == second ? std::string("10 00 05") : keyboardA2_);
    }

    // The keyboard runs the first profile's rainbow; the second profile is
    // static. Its keys go out; the cable comes out at its lighting.
    void PrepareLighting(int first, int second)
    {
        ASSERT_TRUE(Db().SetActiveLightMode(first, 0, kRainbow));
        ASSERT_TRUE(Db().SetActiveLightMode(second, 0, kStatic));
        KeyboardDlgTestAccess::Page<::LightingPage>(Dlg()).SetModeForTest(kRainbow);
        const size_t applies = TaskCount(TASK_APPLY_PROFILE);
        Dlg().AppendTask(TASK_APPLY_PROFILE);
        ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, applies + 1));
        ASSERT_EQ(keyboard->Block(0x14)[2], kRainbow);
    }
    void LightingWhileOut()
    {
        EXPECT_EQ(keyboard->Block(0x14)[2], kRainbow)
            << "the keyboard still runs the first profile's";
    }
    // The stored lighting is what the keyboard gets, and the keyboard's stale
    // settings are not stored over it.
    void LightingAfterwards(int first, int second, int current)
    {
        EXPECT_EQ(Db().GetActiveLightMode(first, 0), kRainbow);
        EXPECT_EQ(Db().GetActiveLightMode(second, 0), kStatic);
        EXPECT_EQ(keyboard->Block(0x14)[2], current == second ? kStatic : kRainbow);
    }

private:
    static constexpr int kRainbow = 2, kStatic = 1;

    int StoredA(int profile, int layer)
    {
        KeyMacroData row;
        EXPECT_TRUE(Db().GetKeyMacro(profile, layer, 4, row));
        return row.macro_value;
    }
    std::string KeyboardA(int table)
    {
        const int a = IndexOf(*model, 4);
        EXPECT_GE(a, 0);
        return Hex3(&keyboard->Block(table)[size_t(3 * a)]);
    }

    int firstA0_ = 0, firstA2_ = 0;
    std::string keyboardA0_, keyboardA2_;
};

TEST_P(CutApplyTest, AnApplyCutByAnUnplugIsAppliedAgainAndNeverReadBack)
{
    const CutApply& c = GetParam();
    LoadProfiles();
    const int first = Dlg().Host().CurrentProfile();
    WEXA::ProfileList* list = FrameList(Dlg());
    ASSERT_GE(list->GetItemCount(), 2);
    const int second = list->GetItemData(1);
    ASSERT_NE(second, first);
    (this->*c.prepare)(first, second);
    if (HasFatalFailure()) return;

    keyboard->AddFault(sim::Fault::Unplug, c.cutAt);
    const size_t applies = TaskCount(TASK_APPLY_PROFILE);
    h.RecordMessageBoxes();
    // A click on the second row.
    h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowClicked, 0, 1);
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, applies + 1));
    const size_t removals = TaskCount(TASK_DEVICE_REMOVED);
    h.SendDeviceChange(false, VendorPath(Dlg(), *model));
    ASSERT_TRUE(WaitForTaskCount(TASK_DEVICE_REMOVED, removals + 1));
    (this->*c.whileOut)();

    // Plugged in again and picked: the profile now current is written whole,
    // and nothing of the keyboard's half-written state reaches the database.
    const size_t arrivals = TaskCount(TASK_DEVICE_ARRIVED);
    h.Bus().Plug(port);
    h.SendDeviceChange(true, VendorPath(Dlg(), *model));
    ASSERT_TRUE(WaitForTaskCount(TASK_DEVICE_ARRIVED, arrivals + 1));
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    h.SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1, 10000))
        << "the unfinished apply is done again";
    ASSERT_TRUE(h.Settle());
    (this->*c.afterwards)(first, second, Dlg().Host().CurrentProfile());
}

INSTANTIATE_TEST_SUITE_P(
    CutAt, CutApplyTest,
    ::testing::Values(CutApply{"Keys", 0x1F, &CutApplyTest::PrepareKeys,
                               &CutApplyTest::KeysWhileOut, &CutApplyTest::KeysAfterwards},
                      CutApply{"Lighting", 0x15, &CutApplyTest::PrepareLighting,
                               &CutApplyTest::LightingWhileOut, &CutApplyTest::LightingAfterwards}),
    [](const ::testing::TestParamInfo<CutApply>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ApplyWritesAllLayersWhateverKeyWritesAreQueued)
{
    LoadProfiles();
    // A single-key write queued behind the apply is not taken by it: the apply
    // writes the four layers, and the key write then goes to its own key.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    keyboard->ClearLog();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    const size_t keyWrites = TaskCount(TASK_WRITE_KEY_FUNCTIONS);
    Dlg().AppendTask(TASK_APPLY_PROFILE);
    Dlg().QueueKeyWrite(KeyTarget::Key(1, 4));
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
    ASSERT_TRUE(WaitForTaskCount(TASK_WRITE_KEY_FUNCTIONS, keyWrites + 1));
    std::map<int, int> written;
    std::vector<int> single;
    for (const sim::Request& r : keyboard->Received()) {
        if (r.Command() < 0x1B || r.Command() > 0x21 || !(r.Command() & 1)) continue;
        if (r.Length() == 3)
            single.push_back(r.Command());
        else
            written[r.Command()] += r.Length();
    }
    EXPECT_EQ(written, (std::map<int, int>{{0x1B, 384}, {0x1D, 384}, {0x1F, 384}, {0x21, 384}}));
    EXPECT_EQ(single, std::vector<int>{0x1D}) << "the key write goes to layer 1's key";
}

TEST_F(ProfileTest, ApplyWithoutAProfileWritesNothing)
{
    LoadProfiles();
    KeyboardDlgTestAccess::CurrentProfile(Dlg()) = 0;
    keyboard->ClearLog();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    Dlg().AppendTask(TASK_APPLY_PROFILE);
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
    for (const sim::Request& r : keyboard->Received()) {
        EXPECT_FALSE(r.Command() >= 0x1B && r.Command() <= 0x23) << int(r.Command());
        EXPECT_NE(r.Command(), 0x15);
    }
}

TEST_F(ProfileTest, RowClickWithoutAProfileChangesNothing)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    const int current = Dlg().Host().CurrentProfile();
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    // A click that names no row of the list.
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowClicked, 0, -1),
              0);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowClicked, 0,
                                 list->GetItemCount()),
              0);
    ASSERT_TRUE(h.Settle());  // an apply, had one been queued, would have run
    EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    EXPECT_EQ(Db().GetActiveProfile(), current);
    EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before);
    EXPECT_EQ(KeyboardDlgTestAccess::Queue(Dlg()).Size(), 0u);
}

TEST_F(ProfileTest, RowClickMakesTheProfileCurrentAndWaitsForTheApply)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    const int third = list->GetItemData(2);
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowClicked, 0, 2),
              1);  // returns once the worker closed the wait
    EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), before + 1);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), third);
    EXPECT_EQ(Db().GetActiveProfile(), third);
    EXPECT_EQ(list->GetSelectItem(), 2);  // the list marks it
}

// The profile manager closed with Cancel after a profile was added in it, or
// another row chosen: the profile the pages and the keyboard hold stays the
// active one in the file (its next load would read the keyboard into another
// profile otherwise), and the added profile stays. Real clicks throughout.
TEST_F(ProfileTest, AManagerCancelledLeavesTheKeyboardsProfileActive)
{
    struct Case
    {
        const char* name;
        bool add;  // Add, or a click on the second row's name
    };
    for (const Case c : {Case{"a profile added", true}, Case{"another row chosen", false}}) {
        SCOPED_TRACE(c.name);
        EmptyDatabase();
        LoadProfiles();
        ASSERT_TRUE(h.Settle());
        const int current = Dlg().Host().CurrentProfile();
        ASSERT_GT(current, 0);
        const size_t rows = ProfileIds().size();
        int step = 0;
        EveryTick act([&] {
            HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
            auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
            if (!dialog || !IsWindowVisible(window)) return step > 0;
            WEXA::ProfileList* list = dialog->List();
            auto click = [&](POINT at) {
                ClientToScreen(window, &at);
                testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
                testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
                testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
            };
            if (step == 0) {
                if (c.add) {
                    click(dialog->GetControl(ProfileDlg::kAddId)->GetRect().CenterPoint());
                } else {
                    CRect rect(list->m_items[1]->rcItem);
                    rect.OffsetRect(list->GetRect().left,
                                    list->GetRect().top - list->GetRowOffset());
                    click(POINT{rect.left + 10, (rect.top + rect.bottom) / 2});
                }
            } else if (step == 1) {
                if (dialog->ChosenProfile() == current) return false;  // not yet taken
                click(dialog->GetControl(ProfileDlg::kCancelId)->GetRect().CenterPoint());
            } else {
                return false;
            }
            ++step;
            return false;
        });
        h.SendControlEvent(ids::main::kProfileManagerButton, 2);
        ASSERT_TRUE(h.PumpUntil(
            [] { return !IsWindowVisible(FindWindowW(L"PavexWindow", kProfileDlgWindowName)); }));
        ASSERT_EQ(step, 2) << "the manager was not driven to its Cancel";
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
        EXPECT_EQ(Db().GetActiveProfile(), current) << "the file names another profile active";
        EXPECT_EQ(ProfileIds().size(), rows + (c.add ? 1 : 0));
        EXPECT_EQ(testutil::ContentDifferences(h.Bus(), *keyboard), std::vector<std::string>());
    }
}

// Another program holds the file while the owner opens the manager: its list
// cannot be read, and says so in its place; Cancel leaves the frame's list
// with the rows it showed (the file changed nothing of them).
TEST_F(ProfileTest, AManagerOpenedWhileTheFileIsHeldSaysWhyItListsNothing)
{
    LoadProfiles();
    ASSERT_TRUE(h.Settle());
    const std::vector<std::wstring> frameRows = RowTexts(FrameList(Dlg()));
    ASSERT_EQ(frameRows.size(), 3u);
    const int current = Dlg().Host().CurrentProfile();
    const std::wstring why = GetLanguageText(texts::kProfilesUnlistedFileHeld).GetString();
    ASSERT_FALSE(why.empty());

    testutil::OtherProgram other(Utf8ToUtf16(Db().GetPath().c_str()), true);
    ASSERT_TRUE(other.Held());
    int listed = -1;
    std::wstring said;
    bool cancelled = false;
    EveryTick act([&] {
        HWND window = FindWindowW(L"PavexWindow", kProfileDlgWindowName);
        auto* dialog = dynamic_cast<ProfileDlg*>(DialogOf(window));
        if (!dialog || !IsWindowVisible(window)) return cancelled;
        if (cancelled) return false;
        listed = dialog->List()->GetItemCount();
        said = dialog->List()->GetEmptyText().GetString();
        POINT at = dialog->GetControl(ProfileDlg::kCancelId)->GetRect().CenterPoint();
        ClientToScreen(window, &at);
        testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN);
        testutil::SendPointerInput(MOUSEEVENTF_LEFTUP);
        cancelled = true;
        return false;
    });
    h.SendControlEvent(ids::main::kProfileManagerButton, 2);
    ASSERT_TRUE(h.PumpUntil(
        [] { return !IsWindowVisible(FindWindowW(L"PavexWindow", kProfileDlgWindowName)); }));
    ASSERT_TRUE(cancelled) << "the manager did not open";
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(said, why) << "the manager's list says nothing of why it is empty";
    EXPECT_EQ(RowTexts(FrameList(Dlg())), frameRows) << "the frame's list lost its rows";
    EXPECT_EQ(FrameList(Dlg())->GetCurData(), current);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    other.Release();
}

TEST_F(ProfileTest, AddFillsTheFirstGapAndStopsAtTen)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    // Shown: Profile 1, Profile 3 (after the second is deleted).
    list->SetSelectItem(1);
    Dlg().DeleteSelectedProfile();
    ASSERT_EQ(RowTexts(list), (std::vector<std::wstring>{L"Profile 1", L"Profile 3"}));
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileAddButton, 2), 1);
    EXPECT_EQ(RowTexts(list).back(), L"Profile 2");
    const int added = list->GetItemData(2);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), added);
    EXPECT_EQ(Db().GetActiveProfile(), added);
    EXPECT_EQ(Db().CountKeyMacros(added), 4 * KeyCount());
    while (list->GetItemCount() < 10)
        ASSERT_EQ(h.SendControlEvent(ids::main::kProfileAddButton, 2), 1);
    const std::vector<int> ten = ProfileIds();
    MessageBoxAnswer answer(true);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileAddButton, 2), 0);
    ASSERT_EQ(answer.titles.size(), 1u);
    EXPECT_EQ(answer.titles[0], L"New profile");
    EXPECT_EQ(answer.messages[0], L"You can keep up to 10 profiles.");
    EXPECT_EQ(ProfileIds(), ten);
}

TEST_F(ProfileTest, DeleteKeepsTheLastProfileAndSelectsTheRowBefore)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    const std::vector<int> ids = ProfileIds();
    // The first of three: the new first row becomes current.
    list->SetSelectItem(0);
    Dlg().OnProfileMenuCommand(601);
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[1], ids[2]}));
    EXPECT_EQ(list->GetSelectItem(), 0);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    EXPECT_EQ(Db().GetActiveProfile(), ids[1]);
    // The second of two: the first is selected.
    list->SetSelectItem(1);
    Dlg().OnProfileMenuCommand(601);
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[1]}));
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    // The last one stays.
    list->SetSelectItem(0);
    Dlg().OnProfileMenuCommand(601);
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[1]}));
}

TEST_F(ProfileTest, RowMenuOffersDeleteExportRename)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    std::vector<UINT> entries;
    std::vector<std::wstring> titles;
    EveryTick choose([&] {
        HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
        auto* menu = dynamic_cast<WEXA::MenuWnd*>(
            reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        if (!menu || !IsWindowVisible(window)) return false;
        for (UINT id : {601u, 602u, 605u})
            if (menu->GetControl(id)) {
                entries.push_back(id);
                if (auto* entry = dynamic_cast<WEXA::MControlFont*>(menu->GetControl(id)))
                    titles.push_back(static_cast<const wchar_t*>(entry->GetTitle()));
            }
        const CRect rect = menu->GetControl(601)->GetRect();
        const CPoint at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        return true;
    });
    EXPECT_EQ(
        h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowButtonClicked, 0, 2), 1);
    ASSERT_TRUE(h.PumpUntil([&] { return ProfileIds().size() == 2; }));
    EXPECT_EQ(entries, (std::vector<UINT>{601, 602, 605}));
    // In the window's language.
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Delete", L"Export", L"Rename"}));
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[0], ids[1]}));
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
}

// The row's "more" button opens the row's menu; the press on it must not
// also open the rename box over the row (it showed over the row until the
// menu took the focus, and a rename began that nobody asked for).
TEST_F(ProfileTest, MoreButtonOpensTheMenuWithoutARename)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    // The card shows beside a keyboard's pages: the last one, the device page.
    Dlg().MainTab()->SetSelectItem(7);
    ASSERT_TRUE(h.HandlePosted());
    ASSERT_TRUE(list->IsShown());
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    h.Pump(50);
    ASSERT_GE(list->GetItemCount(), 2);
    const int row = 1;
    CRect rect(list->m_items[size_t(row)]->rcItem);
    rect.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    CRect button = list->m_rcButton;
    button.OffsetRect(rect.left, rect.top);

    bool menuShown = false;
    int editedDuringMenu = -2;
    bool boxShownDuringMenu = true;
    {
        EveryTick close([&] {
            HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
            if (!window || !IsWindowVisible(window)) return false;
            menuShown = true;
            editedDuringMenu = list->GetEditItem();
            boxShownDuringMenu = list->GetEditWindow() &&
                                 IsWindow(list->GetEditWindow()->GetSafeHwnd()) &&
                                 IsWindowVisible(list->GetEditWindow()->GetSafeHwnd());
            PostMessageW(window, WEXA::WM_USER_CLOSE_WINDOW, 0, 0);
            return true;
        });
        h.ClickAt(button.CenterPoint());
        ASSERT_TRUE(h.PumpUntil([&] { return menuShown; }));
        h.Pump(50);
    }
    EXPECT_EQ(list->GetSelectItem(), 0);  // the current profile's row stays marked
    EXPECT_EQ(editedDuringMenu, -1);
    EXPECT_FALSE(boxShownDuringMenu);
    EXPECT_EQ(list->GetEditItem(), -1);
    // Not even for the moment between the press and the menu: no rename box
    // was ever made.
    EXPECT_EQ(list->GetEditWindow(), nullptr);
}

// The list marks the active profile, whatever is done with another row's "..."
// button: a real click on Profile 2's button and a real Escape left Profile 2
// marked while Profile 1 was the active one (and the next release over a row
// could make it active). Only a click on a row's name chooses its profile; a
// release over a row's button is its menu's alone, and a press moved between
// a row's name and its button is no click.
TEST_F(ProfileTest, OnlyAClickOnARowsNameChoosesItsProfile)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    Dlg().MainTab()->SetSelectItem(7);  // the card shows beside the device page
    ASSERT_TRUE(h.HandlePosted());
    ASSERT_TRUE(list->IsShown());
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    h.Pump(50);
    const std::vector<int> ids = ProfileIds();
    ASSERT_GE(ids.size(), 2u);
    ASSERT_EQ(Dlg().Host().CurrentProfile(), ids[0]);
    ASSERT_EQ(list->GetSelectItem(), 0);
    CRect row(list->m_items[1]->rcItem);
    row.OffsetRect(list->GetRect().left, list->GetRect().top - list->GetRowOffset());
    CRect button = list->m_rcButton;
    button.OffsetRect(row.left, row.top);
    const POINT onButton = button.CenterPoint();
    const POINT onName = {row.left + 30, onButton.y};
    const size_t applies = TaskCount(TASK_APPLY_PROFILE);
    auto profile1Stays = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(list->GetSelectItem(), 0) << "the list marks another row";
        EXPECT_EQ(list->GetCurData(), ids[0]);
        EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[0]);
        EXPECT_EQ(Db().GetActiveProfile(), ids[0]);
        EXPECT_EQ(TaskCount(TASK_APPLY_PROFILE), applies);
    };
    auto menuWindow = [] {
        HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
        return window && IsWindowVisible(window) ? window : nullptr;
    };

    // Profile 2's "...", then Escape on its menu.
    {
        bool escaped = false;
        EveryTick escape([&] {
            HWND menu = menuWindow();
            // Escape goes to the menu once it has the keyboard.
            if (!menu || GetForegroundWindow() != menu) return false;
            testutil::SendKeyInput(VK_ESCAPE, false);
            testutil::SendKeyInput(VK_ESCAPE, true);
            escaped = true;
            return true;
        });
        ASSERT_TRUE(h.ClickAt(onButton));
        ASSERT_TRUE(h.PumpUntil([&] { return escaped && !menuWindow(); }));
        ASSERT_TRUE(h.HandlePosted());
    }
    profile1Stays("the menu closed with Escape");

    // A press moved from the row's name onto its button, and from its button
    // onto its name: no click, no menu.
    bool menuShown = false;
    EveryTick watch([&] {
        menuShown = menuShown || menuWindow() != nullptr;
        if (HWND menu = menuWindow()) PostMessageW(menu, WEXA::WM_USER_CLOSE_WINDOW, 0, 0);
        return false;
    });
    // And a press on Profile 1's name released over Profile 2's.
    const POINT onFirstName = {onName.x, onName.y - list->GetItemHeight()};
    const struct
    {
        const char* what;
        POINT from, to;
    } drags[] = {{"name to button", onName, onButton},
                 {"button to name", onButton, onName},
                 {"another row's name to this one's", onFirstName, onName}};
    for (const auto& drag : drags) {
        h.MoveMouseTo(drag.from, 0, 1);
        h.Pump(50);
        ASSERT_TRUE(h.PointerTaken(WM_LBUTTONDOWN,
                                   [] { testutil::SendPointerInput(MOUSEEVENTF_LEFTDOWN); }));
        h.MoveMouseTo(drag.to, 60, 3);
        ASSERT_TRUE(
            h.PointerTaken(WM_LBUTTONUP, [] { testutil::SendPointerInput(MOUSEEVENTF_LEFTUP); }));
        ASSERT_TRUE(h.HandlePosted());
        profile1Stays(drag.what);
        EXPECT_FALSE(menuShown) << drag.what;
    }

    // A click on Profile 2's name chooses it: current, active, applied, marked.
    ASSERT_TRUE(h.ClickAt(onName));
    ASSERT_TRUE(h.PumpUntil([&] { return TaskCount(TASK_APPLY_PROFILE) == applies + 1; }));
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    EXPECT_EQ(Db().GetActiveProfile(), ids[1]);
    EXPECT_EQ(list->GetSelectItem(), 1);
    EXPECT_EQ(list->GetEditItem(), -1) << "a click chooses; only the menu renames";
    EXPECT_FALSE(menuShown);
}

// A menu command acts on the row whose menu it is, while the list keeps
// marking the active profile; a delete makes the row before the deleted one
// active.
TEST_F(ProfileTest, TheRowMenuActsOnItsOwnRow)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    const std::vector<int> ids = ProfileIds();
    ASSERT_EQ(ids.size(), 3u);
    auto choose = [&](UINT command, int row) {
        EveryTick pick([&] {
            HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
            auto* menu = dynamic_cast<WEXA::MenuWnd*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            if (!menu || !IsWindowVisible(window) || !menu->GetControl(command)) return false;
            const CPoint at = menu->GetControl(command)->GetRect().CenterPoint();
            SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            return true;
        });
        EXPECT_EQ(h.SendControlEvent(ids::main::kProfileList, WEXA::ProfileList::kRowButtonClicked,
                                     0, row),
                  1);
        ASSERT_TRUE(h.HandlePosted());  // the menu posts its choice
    };
    // Rename from Profile 3's menu: the box stands over Profile 3, Profile 1 stays marked.
    choose(605, 2);
    EXPECT_EQ(list->GetEditItem(), 2);
    EXPECT_EQ(list->GetSelectItem(), 0);
    list->HideEdit(1);
    // Delete from Profile 3's menu: Profile 2, the row before it, becomes active.
    choose(601, 2);
    ASSERT_TRUE(h.PumpUntil([&] { return ProfileIds().size() == 2; }));
    EXPECT_EQ(ProfileIds(), (std::vector<int>{ids[0], ids[1]}));
    EXPECT_EQ(Dlg().Host().CurrentProfile(), ids[1]);
    EXPECT_EQ(Db().GetActiveProfile(), ids[1]);
    EXPECT_EQ(list->GetSelectItem(), 1);
}

// The row's menu, then Rename, with the real pointer: the rename box has the
// keyboard at once, with the name chosen, so that a new name and Return
// (keys only, no click into the box) rename the profile. Opened so again, Esc ends the
// rename with the name kept: the box closes, and a click elsewhere later
// stores nothing that was typed before the Esc.
TEST_F(ProfileTest, RenameFromTheRowMenuTakesTheKeyboardAtOnceAndEscCancelsIt)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    Dlg().MainTab()->SetSelectItem(7);
    ASSERT_TRUE(h.HandlePosted());
    ASSERT_TRUE(list->IsShown());
    InvalidateRect(h.Window(), nullptr, FALSE);
    UpdateWindow(h.Window());
    h.Pump(50);
    ASSERT_GE(list->GetItemCount(), 2);
    const int row = 1;
    const int id = list->GetItemData(row);
    auto renameFromMenu = [&] { RenameFromRowMenu(h, list, row); };
    // The name in the box shows chosen, whole, and it is: typing replaces it
    // (it used to go after it, "Profile 2work"); Ctrl+A chooses it again.
    const struct
    {
        bool ctrlA;
        const wchar_t* name;
    } renames[] = {{false, L"work"}, {true, L"home"}};
    for (const auto& rename : renames) {
        SCOPED_TRACE(testing::Message() << "Ctrl+A " << rename.ctrlA);
        const std::wstring before(list->GetItemText(row));
        ASSERT_NO_FATAL_FAILURE(renameFromMenu());
        ASSERT_EQ(list->GetEditItem(), row) << "no rename box";
        DWORD from = 1, to = 0;
        SendMessageW(list->GetEditWindow()->GetSafeHwnd(), EM_GETSEL, WPARAM(&from), LPARAM(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, DWORD(before.size())) << "the name is not chosen whole";
        if (rename.ctrlA) {
            testutil::SendKeyInput(VK_CONTROL, false);
            testutil::SendKeyInput('A', false);
            testutil::SendKeyInput('A', true);
            testutil::SendKeyInput(VK_CONTROL, true);
        }
        TypeName(rename.name);
        testutil::SendKeyInput(VK_RETURN, false);
        testutil::SendKeyInput(VK_RETURN, true);
        ASSERT_TRUE(h.PumpUntil(
            [&] {
                CString stored;
                return Db().GetProfileName(id, stored) && stored == rename.name;
            },
            3000))
            << "typed: " << static_cast<const wchar_t*>(list->GetItemText(row));
        EXPECT_STREQ(list->GetItemText(row), rename.name);
    }

    ASSERT_NO_FATAL_FAILURE(renameFromMenu());
    ASSERT_EQ(list->GetEditItem(), row) << "no rename box";
    for (WORD vk : {WORD('X'), WORD('Y')}) ASSERT_TRUE(h.TypeKey(vk));
    ASSERT_TRUE(h.TypeKey(VK_ESCAPE));
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(list->GetEditItem(), -1) << "the rename box stays open after Esc";
    EXPECT_STREQ(list->GetItemText(row), L"home");
    // A click elsewhere afterwards (the page's own tab).
    const RECT tab = Dlg().MainTab()->GetItemInfo(7)->rect;
    ASSERT_TRUE(h.ClickAt(POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
    ASSERT_TRUE(h.HandlePosted());
    CString stored;
    ASSERT_TRUE(Db().GetProfileName(id, stored));
    EXPECT_STREQ(stored, L"home");
    EXPECT_STREQ(list->GetItemText(row), L"home");
}

TEST_F(ProfileTest, TheCurrentProfilesRowIsInViewAfterALoad)
{
    // The frame's card shows a few rows; a current profile further down is
    // scrolled into view, and one among the first rows leaves the list at
    // its top.
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    while (list->GetItemCount() < 7) h.SendControlEvent(ids::main::kProfileAddButton, 2);
    ASSERT_TRUE(h.Settle());  // the added profiles applied
    const std::vector<int> ids = ProfileIds();
    ASSERT_EQ(ids.size(), 7u);
    const int height = list->GetItemHeight(), view = list->GetRect().Height();
    ASSERT_GT(7 * height, view);
    for (int row : {0, 1, 4, 6}) {
        // The file marks that profile active, and the keyboard holds it (a
        // load takes the profile the keyboard holds over another the file
        // marks).
        Db().SetActiveProfile(ids[size_t(row)]);
        KeyboardDlgTestAccess::Confirmation(Dlg()).Change(
            Db().GetPath(), [&](WriteConfirmation::Memory& keyboard) {
                keyboard.confirmedProfile = ids[size_t(row)];
            });
        LoadProfiles();
        ASSERT_EQ(list->GetSelectItem(), row);
        auto* bar = dynamic_cast<WEXA::MScroll*>(list->GetScrollVertical());
        ASSERT_NE(bar, nullptr);
        const int max = bar->GetScrollMaxRange();
        const int offset =
            max > 0 ? int((long long)(7 * height - view) * bar->GetScrollCurrentPos() / max) : 0;
        EXPECT_LE(offset, row * height) << "row " << row;
        EXPECT_GE(offset + view, (row + 1) * height) << "row " << row;
        if ((row + 1) * height <= view) {
            EXPECT_EQ(offset, 0) << "row " << row;
        }
    }
}

TEST_F(ProfileTest, RenameToEmptyPutsTheStoredNameBack)
{
    LoadProfiles();
    WEXA::ProfileList* list = FrameList(Dlg());
    const int id = list->GetItemData(1);
    list->SetSelectItem(1);
    list->SetItemText(1, L"");
    EXPECT_EQ(Dlg().OnProfileListEvent(WEXA::ProfileList::kRenamed, 0, 1), 0);
    EXPECT_STREQ(list->GetItemText(1), L"Profile 2");
    {
        // Refused while another program holds the file: the owner is told
        // why, and the row shows the stored name again.
        testutil::OtherProgram other(Utf8ToUtf16(Db().GetPath().c_str()), true);
        ASSERT_TRUE(other.Held());
        h.RecordMessageBoxes();
        list->SetItemText(1, L"Refused");
        EXPECT_EQ(Dlg().OnProfileListEvent(WEXA::ProfileList::kRenamed, 0, 1), 0);
        EXPECT_STREQ(list->GetItemText(1), L"Profile 2");
        EXPECT_EQ(h.MessageBoxes(), std::vector<std::wstring>{GetLanguageText(961).GetString()});
    }
    // Let go: the next rename takes the file up again (told once) and is
    // made again.
    h.ClearMessageBoxes();
    list->SetItemText(1, L"Profile 1");
    EXPECT_EQ(Dlg().OnProfileListEvent(WEXA::ProfileList::kRenamed, 0, 1), 0);
    EXPECT_EQ(h.MessageBoxes(), std::vector<std::wstring>{GetLanguageText(966).GetString()});
    list->SetItemText(1, L"Profile 1");  // another profile's name is accepted
    EXPECT_EQ(Dlg().OnProfileListEvent(WEXA::ProfileList::kRenamed, 0, 1), 1);
    CString stored;
    ASSERT_TRUE(Db().GetProfileName(id, stored));
    EXPECT_STREQ(stored, L"Profile 1");
}

// ---- the profile manager ----

// Acts in the open profile manager (from its modal loop) once it is shown.
}  // namespace
}  // namespace proftest
