// Pictures the program did not make, given to the LCD page as a keyboard
// owner gives them: damaged, not pictures at all, or far larger than they
// look. Each is refused by name and reason before anything of it is stored;
// a frame damaged on the disk afterwards stops a send with a message that
// names the picture, not the keyboard.
#include <algorithm>

#include "CDeviceList.h"
#include "HostilePictures.h"
#include "ImageViewList.h"
#include "LCDViewCtrl.h"
#include "LCDViewList.h"
#include "LcdFixture.h"
#include "ScreenshotCompare.h"
#include "MTabCtrl.h"
#include "device/LcdTransfer.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"

namespace lcdtest {
namespace {

class LcdHostilePictures : public LcdPageTest
{
protected:
    WEXA::LCDViewList* LayerList() { return Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList); }
    WEXA::ImageViewList* Strip() { return Dlg().CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList); }

    void ClickAt(POINT at)
    {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        SendMessageW(h.Window(), WM_MOUSEMOVE, 0, where);
        SendMessageW(h.Window(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(h.Window(), WM_LBUTTONUP, 0, where);
        h.Pump(30);
    }
    static POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // The keyboard's card, then the LCD page's tab, clicked.
    void OpenThePage()
    {
        auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        ASSERT_NE(cards, nullptr);
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        h.Pump(100);
        for (int i = 0; i < cards->GetItemCount(); ++i) {
            WEXA::DEVICEITEM_INFO card;
            if (!cards->GetDevice(i, card) || card.nOnline <= 0) continue;
            RECT area = card.rcItem;
            OffsetRect(&area, cards->GetRect().left, cards->GetRect().top);
            ClickAt(Middle(area));
        }
        ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
        ASSERT_TRUE(h.Settle());
        WEXA::MTabCtrl* tab = Dlg().MainTab();
        ClickAt(Middle(tab->GetItemInfo(KeyboardDlg::kLcdTabPosition)->rect));
        ASSERT_EQ(Dlg().Host().CurrentPage(), 6);
    }
    // A new layer, then its row, clicked: it asks for its pictures.
    void NewLayerWithChosenPictures()
    {
        const int rows = LayerList()->GetItemCount();
        ASSERT_TRUE(h.Click(ids::lcd::kLayerAddButton));
        ASSERT_EQ(LayerList()->GetItemCount(), rows + 1);
        const int ledId = LayerList()->GetItemLEDId(rows);
        h.Pump(100);
        const RECT list = LayerList()->GetRect();
        ClickAt({list.left + 100, list.top + 150 * rows + 60});
        ASSERT_EQ(LcdPageTestAccess::CurrentLedId(Page()), ledId);
    }
    std::wstring LayerFolder(int ledId)
    {
        LedLayerData layer;
        if (!Db().GetLedLayer(ledId, layer)) return L"";
        return ModelFolder() + (const wchar_t*)layer.file_dir + L"\\";
    }
};

TEST_P(LcdHostilePictures, EachHostilePictureIsRefusedByNameAndReasonAndNothingIsStored)
{
    OpenThePage();
    const auto& pictures = testutil::HostilePictures();
    chosenPictures.clear();
    for (const testutil::HostilePicture& picture : pictures) {
        chosenPictures.push_back(sources + picture.file);
        ASSERT_TRUE(testutil::WriteFileBytes(chosenPictures.back(), picture.bytes));
    }
    // One picture at the caps among them: it is taken, fitted to the screen.
    chosenPictures.push_back(sources + L"at the caps.png");
    ASSERT_TRUE(testutil::WriteFileBytes(chosenPictures.back(), testutil::BlankPng(4096, 4096)));
    boxes.clear();
    NewLayerWithChosenPictures();
    const int ledId = LcdPageTestAccess::CurrentLedId(Page());
    ASSERT_GT(ledId, 0);
    ASSERT_EQ(boxes.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].name);
        EXPECT_EQ(boxes[i].message, L"This picture cannot be added to the animation:\n" +
                                        chosenPictures[i] + L"\n" + pictures[i].reason);
        EXPECT_EQ(boxes[i].title, L"Add pictures");
    }
    ASSERT_EQ(Strip()->GetItemCount(), 1);
    // Only the picture taken is in the layer's folder, fitted to the screen.
    const auto files = FilesBelow(LayerFolder(ledId));
    ASSERT_EQ(files.size(), 1u);
    testutil::PixelBuffer fitted;
    ASSERT_TRUE(
        testutil::LoadPng(static_cast<const wchar_t*>(Strip()->GetItemImageFile(0)), fitted));
    EXPECT_LE(fitted.width, 1024);

    // The same pictures added to the layer with its button.
    boxes.clear();
    chosenPictures.pop_back();
    ASSERT_TRUE(h.Click(ids::lcd::kImportPicturesButton));
    EXPECT_EQ(boxes.size(), pictures.size());
    EXPECT_EQ(Strip()->GetItemCount(), 1);
    EXPECT_EQ(FilesBelow(LayerFolder(ledId)).size(), 1u);
}

TEST_P(LcdHostilePictures, ASendStoppedByADamagedPictureNamesThePictureNotTheKeyboard)
{
    OpenThePage();
    chosenPictures = {SourcePicture(L"red.png", 0x0000FF, kLcdScreenWidth, kLcdScreenHeight),
                      SourcePicture(L"green.png", 0x00FF00, kLcdScreenWidth, kLcdScreenHeight)};
    NewLayerWithChosenPictures();
    const int ledId = LcdPageTestAccess::CurrentLedId(Page());
    ASSERT_EQ(Strip()->GetItemCount(), 2);
    ASSERT_TRUE(h.Click(ids::lcd::kSaveButton));  // saved
    const std::vector<LedFrameData> frames = Frames(ledId);
    ASSERT_EQ(frames.size(), 2u);
    const std::wstring damaged = LayerFolder(ledId) + (const wchar_t*)frames[1].file_name;

    struct Row
    {
        const char* what;
        std::string bytes;
    };
    const auto& pictures = testutil::HostilePictures();
    const Row rows[] = {
        {"cut short", testutil::Truncated(testutil::BlankPng(kLcdScreenWidth, kLcdScreenHeight))},
        {"no picture", "nothing here"},
        {"grown past the caps", testutil::BlankPng(8000, 8000)},
        {"empty", std::string()},
        {"many frames", pictures.back().bytes},
    };
    const sim::SimKeyboard::LcdAnimation shown = keyboard->LcdSlot(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(testutil::WriteFileBytes(damaged, row.bytes));
        boxes.clear();
        answers = {1};  // more frames than a slot not chosen yet: sent all the same
        const size_t sends = TaskCount(TASK_LCD_SEND);
        ASSERT_TRUE(h.Click(ids::lcd::kSendButton));
        ASSERT_TRUE(WaitForTaskCount(TASK_LCD_SEND, sends + 1));
        const std::wstring told =
            L"The animation was not sent: one of its pictures cannot be read. Add that picture "
            L"again or delete its frame:\n" +
            damaged;
        EXPECT_TRUE(h.PumpUntil([&] {
            for (const BoxRecord& box : boxes)
                if (box.message == told) return true;
            return false;
        }));
        h.Settle();
        for (const BoxRecord& box : boxes) {
            EXPECT_NE(box.message, std::wstring(Dlg().LangText(texts::kChangeNotConfirmedKeyboard)))
                << "blamed on the keyboard";
            if (box.message == told) {
                EXPECT_EQ(box.title, L"Send to keyboard");
            }
        }
        // Nothing went out: the screen keeps what it had.
        const sim::SimKeyboard::LcdAnimation after = keyboard->LcdSlot(0);
        EXPECT_EQ(after.frameCount, shown.frameCount);
        EXPECT_TRUE(after.frames.size() == shown.frames.size() &&
                    std::equal(after.frames.begin(), after.frames.end(), shown.frames.begin(),
                               [](const auto& a, const auto& b) { return a.pixels == b.pixels; }));
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LcdHostilePictures, ::testing::Values(L"Kestrova Test"));

}  // namespace
}  // namespace lcdtest
