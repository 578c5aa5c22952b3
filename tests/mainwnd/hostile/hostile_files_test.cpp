// Files the program did not write, through the real main window and its real
// start-up: config.xml files that name no links (or name them in another
// order), and background pictures that are damaged, not pictures at all, or
// far larger than they look, chosen in the background menu or left in the
// settings by an earlier run.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "HostilePictures.h"
#include "MPicture.h"
#include "MainWindowHarness.h"
#include "mainwnd/KeyboardDlg.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/SettingsIds.h"

namespace {

using testutil::MainWindowHarness;

std::wstring TempPath(const std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"kestrova_hostile_" + name;
}

const char kDevices[] =
    "<device.info><keyboard name=\"Kestrova-K87\" device_type=\"101\" "
    "device_info=\"kestrova_k87\" img_connected=\"kb_tkl_on.png\" "
    "img_disconnected=\"kb_tkl_off.png\"><mode value=\"0\" desc=\"USB\" vid=\"3A7E\" "
    "pid=\"8701\" product_name=\"\" hid_interface=\"VID_3A7E&amp;PID_8701&amp;MI_01\"/>"
    "</keyboard></device.info>";

std::string Config(const std::string& software)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>") + kDevices +
           software + "</config>";
}

TEST(HostileConfig, TheSettingsPageShowsOnlyTheLinksConfigXmlNames)
{
    struct Row
    {
        const char* what;
        std::string bytes;
        bool website, feedback, faqs;
    };
    const Row rows[] = {
        {"empty", "", false, false, false},
        {"garbage", std::string("\x01\xFE<<config>>\x00\x7F]]>", 16), false, false, false},
        {"ill-formed", "<?xml version=\"1.0\"?><config><software version=\"1\"><website url=",
         false, false, false},
        {"another root",
         "<settings><software><website url=\"https://example.com/\"/></software></settings>", false,
         false, false},
        {"no software element", Config(""), false, false, false},
        {"software without links", Config("<software version=\"1.0\"/>"), false, false, false},
        {"links with empty addresses",
         Config("<software><website url=\"\"/><feedback url=\"\"/><faqs url=\"\"/></software>"),
         false, false, false},
        {"only feedback", Config("<software><feedback url=\"https://example.com/f\"/></software>"),
         false, true, false},
        // Every element after the one before it, as the version is read: the
        // links that stand before the website link are not found.
        {"links in another order",
         Config("<software><upgrade url=\"https://example.com/u\"/><faqs "
                "url=\"https://example.com/q\"/><feedback url=\"https://example.com/f\"/>"
                "<website url=\"https://example.com/w\"/></software>"),
         true, false, false},
        {"a link missing between two",
         Config("<software><website url=\"https://example.com/w\"/>"
                "<faqs url=\"https://example.com/q\"/></software>"),
         true, false, true},
    };
    const std::wstring config = TempPath(L"config.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(testutil::WriteFileBytes(config, row.bytes));
        MainWindowHarness h;
        h.Dlg().SetConfigFile(config);
        // Shown: the pages are built by the deferred start-up, as in the program.
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.Dlg().PagesBuilt());
        EXPECT_EQ(h.Dlg().Ctl(ids::main::kWebsiteButton)->IsVisible() != 0, row.website);
        ASSERT_TRUE(h.Click(ids::main::kSettingsButton));  // the settings button
        ASSERT_TRUE(h.Dlg().Ctl(ids::main::kSettingsPanel)->IsVisible());
        EXPECT_EQ(h.Dlg().Ctl(ids::settings::kWebsiteLink)->IsVisible() != 0, row.website);
        EXPECT_EQ(h.Dlg().Ctl(ids::settings::kFeedbackLink)->IsVisible() != 0, row.feedback);
        EXPECT_EQ(h.Dlg().Ctl(ids::settings::kFaqLink)->IsVisible() != 0, row.faqs);
        // A link not shown cannot be clicked.
        if (!row.website) {
            EXPECT_FALSE(h.Click(ids::settings::kWebsiteLink));
        }
        if (!row.faqs) {
            EXPECT_FALSE(h.Click(ids::settings::kFaqLink));
        }
        h.Stop();
    }
    DeleteFileW(config.c_str());
}

using PictureChoice = testutil::FixedFileChoice;

TEST(HostileBackground, EachHostilePictureIsRefusedByNameAndReasonAndNothingIsStored)
{
    MainWindowHarness h;
    ASSERT_TRUE(h.Start());
    KeyboardDlg& dlg = h.Dlg();
    SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 101);  // the program's own pictures
    auto* page = dlg.CtlAs<WEXA::MPicture>(ids::main::kBackgroundPicture);
    auto* home = dlg.CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(home, nullptr);
    const CSize pageSize = page->GetImageSize();
    const CSize homeSize = home->GetImageSize();
    const int homeFrames = home->GetFrameCount();
    PictureChoice choice;
    dlg.Hooks().SetFileChooser(&PictureChoice::Choose, &choice);
    h.RecordMessageBoxes(1);
    for (const testutil::HostilePicture& picture : testutil::HostilePictures()) {
        choice.path = TempPath(picture.file);
        ASSERT_TRUE(testutil::WriteFileBytes(choice.path, picture.bytes));
        // On the home page the animated background, on a device page the picture.
        for (int pageShown : {0, 1}) {
            SCOPED_TRACE(std::string(picture.name) +
                         (pageShown ? " as the page background" : " as the home background"));
            h.ShowPage(pageShown);
            h.ClearMessageBoxes();
            EXPECT_EQ(SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 100), 0);
            EXPECT_EQ(dlg.RegString(L"theme_bkg"), L"");
            EXPECT_EQ(dlg.RegString(L"theme_bkg_gif"), L"");
            EXPECT_EQ(page->GetImageSize(), pageSize);
            EXPECT_EQ(home->GetImageSize(), homeSize);
            EXPECT_EQ(home->GetFrameCount(), homeFrames);
            ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
            EXPECT_EQ(h.MessageBoxRecords()[0].message,
                      L"This picture cannot be read, so the background stays as it was:\n" +
                          choice.path + L"\n" + picture.reason);
            EXPECT_EQ(h.MessageBoxRecords()[0].title, L"Change background");
            // The window still answers.
            EXPECT_TRUE(
                SendMessageTimeoutW(h.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr));
        }
        DeleteFileW(choice.path.c_str());
    }

    // A picture within the caps is taken, on either page, and kept.
    choice.path = TempPath(L"at the caps.png");
    ASSERT_TRUE(testutil::WriteFileBytes(choice.path, testutil::BlankPng(4096, 4096)));
    h.ClearMessageBoxes();
    h.ShowPage(1);
    EXPECT_EQ(SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 100), 1);
    EXPECT_TRUE(h.MessageBoxes().empty());
    EXPECT_EQ(dlg.RegString(L"theme_bkg"), choice.path);
    EXPECT_EQ(page->GetImageSize(), CSize(4096, 4096));
    h.ShowPage(0);
    EXPECT_EQ(SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 100), 1);
    EXPECT_EQ(dlg.RegString(L"theme_bkg_gif"), choice.path);
    EXPECT_EQ(home->GetImageSize(), CSize(4096, 4096));
    SendMessageW(h.Window(), KBM_SKIN_MENU, 0, 101);
    dlg.Hooks().SetFileChooser(nullptr, nullptr);
    h.Stop();
    DeleteFileW(choice.path.c_str());
}

TEST(HostileBackground, AStoredHostileBackgroundGivesTheDefaultAtTheNextStart)
{
    // What an earlier run stored may have changed on the disk since.
    CSize defaultSize;
    int defaultFrames = 0;
    {
        MainWindowHarness h;
        ASSERT_TRUE(h.Start());
        auto* home = h.Dlg().CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
        ASSERT_NE(home, nullptr);
        defaultSize = home->GetImageSize();
        defaultFrames = home->GetFrameCount();
        ASSERT_GT(defaultFrames, 1);
        h.Stop();
    }
    for (const testutil::HostilePicture& picture : testutil::HostilePictures()) {
        SCOPED_TRACE(picture.name);
        const std::wstring path = TempPath(picture.file);
        ASSERT_TRUE(testutil::WriteFileBytes(path, picture.bytes));
        MainWindowHarness h;
        KeyboardDlg& dlg = h.Dlg();
        dlg.RegWriteString(L"theme_bkg_gif", path.c_str());
        dlg.RegWriteString(L"theme_bkg", path.c_str());
        ASSERT_TRUE(h.Start());
        auto* home = dlg.CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
        ASSERT_NE(home, nullptr);
        // The home page's own animation, not the stored file.
        EXPECT_EQ(home->GetImageSize(), defaultSize);
        EXPECT_EQ(home->GetFrameCount(), defaultFrames);
        h.Stop();
        DeleteFileW(path.c_str());
    }
}

}  // namespace
