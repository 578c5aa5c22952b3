// The factory reset and the device page: the keyboard's reset commands, the
// fresh database with its three profiles, the theme and the model's LCD folder,
// the model lookup, a keyboard that goes away meanwhile; the page's controls.
#include <cwchar>

#include "CDeviceList.h"
#include "MButton.h"
#include "MControlFont.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "OutsideSnapshot.h"
#include "PathCanary.h"
#include "ProfileFixture.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"
#include "pages/ids/DevicePageIds.h"

namespace proftest {
namespace {

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
}

class ResetTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        LoadProfiles();
        // More than the defaults, so that the reset shows.
        Dlg().OnProfileAdd();
        ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, 1));
        led = GetDataFolder() + L"led\\";
        CreateDirectoryTree(led + modelName + L"\\20240101\\");
        MakeFile(led + modelName + L"\\20240101\\0.png");
        CreateDirectoryTree(led + L"Other Model\\");
        MakeFile(led + L"Other Model\\keep.png");
        Dlg().RegWriteString(L"theme_bkg", L"C:\\pictures\\mine.png");
        Dlg().RegWriteString(L"theme_bkg_gif", L"C:\\pictures\\mine.gif");
    }
    void TearDown() override
    {
        DeleteFolder(led);
        ProfileTest::TearDown();
    }
    std::wstring led;
};

TEST_F(ResetTest, DecliningChangesNothing)
{
    MessageBoxAnswer answer(false);
    const std::vector<int> ids = ProfileIds();
    keyboard->ClearLog();
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 0);
    ASSERT_EQ(answer.titles.size(), 1u);
    EXPECT_EQ(answer.titles[0], L"Factory reset");
    EXPECT_EQ(ProfileIds(), ids);
    EXPECT_EQ(Dlg().RegString(L"theme_bkg"), L"C:\\pictures\\mine.png");
    EXPECT_TRUE(Exists(led + modelName + L"\\20240101\\0.png"));
    for (const sim::Request& r : keyboard->Received()) EXPECT_NE(r.Command(), 0x31);
}

// The owner clicks the device page's reset button: the question names all the
// reset deletes (the keyboard's settings, this model's profiles and macros on
// this computer, the animations of a model with a screen) and the background
// it puts back, in the owner's language. It said only that the keyboard's own
// settings would be lost.
TEST_F(ResetTest, TheQuestionNamesEverythingTheResetDeletes)
{
    Dlg().MainTab()->SetSelectItem(7);  // the device page
    ASSERT_TRUE(h.HandlePosted());
    WEXA::MControl* button = Dlg().Ctl(ids::device::kResetButton);
    ASSERT_TRUE(button && button->IsVisible());
    const struct
    {
        int language;
        bool screen;
        const wchar_t* question;
        std::vector<const wchar_t*> names;  // what an owner must read in it
    } rows[] = {
        {1033,
         false,
         L"Restore the keyboard to its factory settings? This deletes the settings on the "
         L"keyboard and, on this computer, all profiles of this model (with their keys, lighting "
         L"and settings) and its macros, and brings back the default background.",
         {}},
        {1033,
         true,
         L"Restore the keyboard to its factory settings? This deletes the settings on the "
         L"keyboard and, on this computer, all profiles of this model (with their keys, lighting "
         L"and settings), its macros and screen animations, and brings back the default "
         L"background.",
         {}},
        {2052, false, nullptr, {L"键盘上的设置", L"配置文件", L"宏", L"默认背景"}},
        {2052, true, nullptr, {L"键盘上的设置", L"配置文件", L"宏", L"屏幕动画", L"默认背景"}},
        {1028, false, nullptr, {L"鍵盤上的設定", L"設定檔", L"巨集", L"預設背景"}},
        {1028, true, nullptr, {L"鍵盤上的設定", L"設定檔", L"巨集", L"螢幕動畫", L"預設背景"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.language << (row.screen ? " screen" : ""));
        SetCurrentLanguageId(row.language);
        // A model with a screen is one whose LCD page is offered.
        Dlg().MainTab()->SetItemVisible(KeyboardDlg::kLcdTabPosition, row.screen ? 1 : 0);
        MessageBoxAnswer answer(false);
        ASSERT_TRUE(h.ClickAt(button->GetRect().CenterPoint()));
        ASSERT_TRUE(h.PumpUntil([&] { return !answer.messages.empty(); }));
        ASSERT_TRUE(h.HandlePosted());
        ASSERT_EQ(answer.messages.size(), 1u);
        const std::wstring& shown = answer.messages[0];
        if (row.question) {
            EXPECT_EQ(shown, row.question);
        }
        for (const wchar_t* name : row.names)
            EXPECT_NE(shown.find(name), std::wstring::npos) << testing::PrintToString(shown);
    }
    SetCurrentLanguageId(1033);
    // Declined every time: nothing went.
    EXPECT_EQ(Dlg().RegString(L"theme_bkg"), L"C:\\pictures\\mine.png");
    EXPECT_TRUE(Exists(led + modelName + L"\\20240101\\0.png"));
}

TEST_F(ResetTest, ResetsKeyboardDatabaseThemeAndThisModelsLcdFolder)
{
    MessageBoxAnswer answer(true);
    keyboard->ClearLog();
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2),
              1);  // returns once the worker closed the wait
    ASSERT_TRUE(WaitForTaskCount(TASK_FACTORY_RESET, 1));
    // The first three requests: AA 10, AA 31 with length 56, AA 11.
    const auto& received = keyboard->Received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].Command(), 0x10);
    EXPECT_EQ(received[1].Command(), 0x31);
    EXPECT_EQ(received[1].Offset(), 0);
    EXPECT_EQ(received[1].Length(), 56);
    EXPECT_EQ(received[2].Command(), 0x11);
    for (const sim::Request& r : received) EXPECT_EQ(r.Payload(0), 0xAA);
    EXPECT_EQ(ProfileIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Db().GetActiveProfile(), 1);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), 1);
    EXPECT_EQ(Dlg().RegString(L"theme_bkg"), L"");
    EXPECT_EQ(Dlg().RegString(L"theme_bkg_gif"), L"");
    EXPECT_FALSE(Exists(led + modelName));
    EXPECT_TRUE(Exists(led + L"Other Model\\keep.png"));
    EXPECT_TRUE(Dlg().IsWindowEnabled());
    EXPECT_TRUE(keyboard->Violations().empty());
}

TEST_F(ResetTest, AModelWithoutANameIsRefusedBeforeAnythingIsDeleted)
{
    for (DeviceEntry& entry : KeyboardDlgTestAccess::Config(Dlg()).keyboards)
        if (entry.deviceType == KeyboardDlgTestAccess::Link(Dlg()).type) entry.name.clear();
    const std::vector<int> ids = ProfileIds();
    MessageBoxAnswer answer(true);
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 0);
    h.Pump(100);
    EXPECT_EQ(ProfileIds(), ids);
    EXPECT_TRUE(Exists(led + modelName + L"\\20240101\\0.png"));
    EXPECT_TRUE(Exists(led + L"Other Model\\keep.png"));
    EXPECT_EQ(TaskCount(TASK_FACTORY_RESET), 0u);
    EXPECT_TRUE(Dlg().IsWindowEnabled());
}

TEST_F(ResetTest, AModelNameThatIsNoPlainFileNameDeletesNothingAnywhere)
{
    const std::wstring data = GetDataFolder();
    const std::wstring database = data + L"db\\" + modelName + L"_data_2.db";
    const wchar_t* const names[] = {L"..\\..\\..\\Escape",
                                    L"..\\..\\Escape",
                                    L"..",
                                    L"C:\\Escape",
                                    L"CON",
                                    L"a/b",
                                    L"*",
                                    L"Escape.",
                                    L"Escape "};
    const std::wstring shipped = modelName;
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        // Something to lose where the name leads: a database file and an LCD folder.
        testutil::PathCanary canaryDb(data + L"db\\", name, L"_data_2.db");
        testutil::PathCanary canaryLcd(data + L"led\\", name, L"\\keep.png");
        const std::wstring canaryFolder = testutil::FullPath(data + L"led\\" + name + L"\\");
        const testutil::OutsideSnapshot before;

        for (DeviceEntry& entry : KeyboardDlgTestAccess::Config(Dlg()).keyboards)
            if (entry.deviceType == KeyboardDlgTestAccess::Link(Dlg()).type) entry.name = name;
        KeyboardDlgTestAccess::Board(Dlg()).modelName = name;
        const size_t resets = TaskCount(TASK_FACTORY_RESET);
        MessageBoxAnswer answer(true);
        EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 0);
        h.Pump(100);
        EXPECT_EQ(TaskCount(TASK_FACTORY_RESET), resets);
        EXPECT_TRUE(Dlg().IsWindowEnabled());
        // The worker's part, should it run with such a name all the same (once:
        // the reload after it reads the whole keyboard).
        if (std::wstring(name) == L"..") {
            KeyboardDlgTestAccess::Board(Dlg()).modelName = name;
            Dlg().AppendTask(TASK_FACTORY_RESET);
            ASSERT_TRUE(WaitForTaskCount(TASK_FACTORY_RESET, resets + 1, 60000));
            h.Settle();
        }
        // The folder delete itself refuses what the name leads to.
        if (canaryFolder.find(testutil::FullPath(data)) != 0) {
            EXPECT_FALSE(DeleteDataFolder(data + L"led\\" + name + L"\\"));
        }

        EXPECT_EQ(canaryDb.Present(), canaryDb.Planted());
        EXPECT_EQ(canaryLcd.Present(), canaryLcd.Planted());
        EXPECT_TRUE(Exists(led + modelName + L"\\20240101\\0.png"));
        EXPECT_TRUE(Exists(led + L"Other Model\\keep.png"));
        EXPECT_TRUE(Exists(database));
        EXPECT_EQ(before.ChangesSince(), std::vector<std::wstring>{});

        for (DeviceEntry& entry : KeyboardDlgTestAccess::Config(Dlg()).keyboards)
            if (entry.deviceType == KeyboardDlgTestAccess::Link(Dlg()).type) entry.name = shipped;
        KeyboardDlgTestAccess::Board(Dlg()).modelName = shipped;
        // The canaries go again, and every folder made for them.
        EXPECT_EQ(canaryDb.Remove(), std::vector<std::wstring>{});
        EXPECT_EQ(canaryLcd.Remove(), std::vector<std::wstring>{});
    }
}

TEST_F(ResetTest, TheModelIsFoundByDeviceTypeNotByCardIndex)
{
    // The home page's list has no card chosen: every card shows offline, so
    // choosing the keyboard's own chooses none.
    WEXA::CDeviceList* list = Dlg().DeviceList();
    ASSERT_NE(list, nullptr);
    list->SetAllDeviceState(0);
    list->SetSelectDevice(KeyboardDlgTestAccess::Link(Dlg()).type);
    ASSERT_EQ(list->GetSelectItem(), -1);
    MessageBoxAnswer answer(true);
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 1);
    EXPECT_EQ(ProfileIds(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ResetTest, AKeyboardGoneMeanwhileStillGivesTheWindowBack)
{
    // The worker waits; the keyboard goes before it takes the reset.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    MessageBoxAnswer answer(true);
    bool unplugged = false;
    EveryTick gone([&] {
        if (!FindWindowW(L"PavexWindow", L"WaitDlg")) return false;
        KeyboardDlgTestAccess::Link(Dlg()).connected = false;
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        unplugged = true;
        return true;
    });
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 1);
    EXPECT_TRUE(unplugged);
    ASSERT_TRUE(WaitForTaskCount(TASK_FACTORY_RESET, 1));
    EXPECT_TRUE(Dlg().IsWindowEnabled());
    EXPECT_FALSE(FindWindowW(L"PavexWindow", L"WaitDlg") &&
                 IsWindowVisible(FindWindowW(L"PavexWindow", L"WaitDlg")));
}

TEST_F(ProfileTest, WithoutAKeyboardTheResetOnlyResetsTheTheme)
{
    LoadProfiles();
    const std::vector<int> ids = ProfileIds();
    Dlg().RegWriteString(L"theme_bkg", L"C:\\pictures\\mine.png");
    KeyboardDlgTestAccess::Link(Dlg()).present = false;
    MessageBoxAnswer answer(true);
    EXPECT_EQ(h.SendControlEvent(ids::device::kResetButton, 2), 0);
    EXPECT_EQ(Dlg().RegString(L"theme_bkg"), L"");
    EXPECT_EQ(ProfileIds(), ids);
    KeyboardDlgTestAccess::Link(Dlg()).present = true;
}

TEST_F(ProfileTest, DevicePageControlsAndTheirPlaces)
{
    Dlg().LayoutDevicePage(CRect(0, 0, 1400, 700));
    struct Place
    {
        UINT id;
        CRect rect;
    };
    const Place places[] = {
        {322, CRect(280, 440, 1350, 698)},
        {323, CRect(330, 520, 790, 620)},
        {324, CRect(350, 540, 570, 570)},
        {325, CRect(350, 572, 604, 616)},  // two lines: the check's answer may be long
        {326, CRect(620, 560, 740, 590)},
        {331, CRect(830, 520, 1290, 620)},
        {332, CRect(850, 555, 1120, 585)},
        {333, CRect(1120, 555, 1240, 585)},
        {327, CRect()},
        {328, CRect()},
        {329, CRect()},
        {330, CRect()},
    };
    for (const Place& p : places) {
        WEXA::MControl* control = Dlg().Ctl(p.id);
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->GetRect(), p.rect) << p.id;
    }
    struct Text
    {
        UINT id;
        const wchar_t* text;
    };
    // The start-up check cannot reach the update server of config.xml here:
    // the page says so, not that the software is up to date.
    ASSERT_TRUE(h.PumpUntil([&] { return Dlg().Host().VersionCheckResult() != 0; }, 15000));
    const wchar_t* notReached = L"The update server could not be reached. Please try again later.";
    // The result reaches the page on a message of its own.
    h.PumpUntil([&] {
        const CString shown =
            Dlg().CtlAs<WEXA::MControlFont>(ids::device::kPageTextLabel)->GetTitle();
        return std::wcscmp(shown, notReached) == 0;
    });
    const Text texts[] = {{324, L"Software"},      {325, notReached}, {326, L"Details"},
                          {332, L"Factory reset"}, {333, L"Reset"},   {328, L""}};
    for (const Text& t : texts)
        EXPECT_STREQ(Dlg().CtlAs<WEXA::MControlFont>(t.id)->GetTitle(), t.text) << t.id;

    MessageBoxAnswer answer(false);
    EXPECT_EQ(h.SendControlEvent(ids::device::kMessageButton, 2), 1);  // whatever the box answered
    ASSERT_EQ(answer.titles.size(), 1u);
    EXPECT_EQ(answer.titles[0], L"Device");
    EXPECT_EQ(answer.messages[0], notReached);
    EXPECT_EQ(h.SendControlEvent(ids::device::kMessageButton, 5), 0);  // only clicks
}

}  // namespace
}  // namespace proftest
