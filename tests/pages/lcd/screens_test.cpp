// What the LCD page looks like with a user's animation open: the screen slot,
// the animation list, the canvas with the first frame, the frame strip, the
// tools and the colours (lcd_page.png beside this file), opened from its tab;
// the text and size fields framed alike, on one line.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "ImageViewList.h"
#include "LCDViewList.h"
#include "LcdFixture.h"
#include "MTabCtrl.h"
#include "ScreenshotCompare.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"

namespace lcdtest {
namespace {

class LcdScreens : public LcdPageTest
{};

TEST_P(LcdScreens, PageWithAnAnimationOpen)
{
    LoadProfiles();
    const std::vector<LedLayerData> layers = Layers();
    ASSERT_EQ(layers.size(), 2u);  // the default layer and the screen's animation
    // The user's animation: frames of the stock animation and a drawing of their own.
    const std::wstring stock = ModelFolder() + (const wchar_t*)layers[0].file_dir + L"\\";
    for (const auto& file : FilesBelow(stock))
        if (chosenPictures.size() < 3) chosenPictures.push_back(stock + file.first);
    chosenPictures.push_back(SourcePicture(L"own.png", 0x3080F0, 240, 135));
    ASSERT_EQ(h.SendControlEvent(ids::lcd::kLayerAddButton, 2), 1);
    auto* list = Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList);
    list->SetCurSel(1);
    h.SendControlEvent(ids::lcd::kLayerList, 2, 1);
    ASSERT_EQ(h.SendControlEvent(ids::lcd::kSaveButton, 2), 1);
    h.SendControlEvent(ids::lcd::kLayerAddButton, 2);  // a second, empty animation below it
    LoadProfiles();

    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT placed;
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 50, placed.bottom + 50);
    if (auto* gif = static_cast<WEXA::CGifPicture*>(Dlg().Ctl(ids::main::kBackgroundGif)))
        gif->SetRunState(0, 0);
    h.SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}));
    ASSERT_TRUE(h.Settle());
    // The user's animation, below the screen's.
    list->SetCurSel(1);
    h.SendControlEvent(ids::lcd::kLayerList, 2, 1);
    ASSERT_EQ(Dlg().CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList)->GetItemCount(), 4);
    Dlg().MainTab()->SetSelectItem(KeyboardDlg::kLcdTabPosition);
    ASSERT_TRUE(Dlg().Ctl(ids::main::kLcdPanel)->IsShown());
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    h.Pump(300);

    RECT area;
    GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    testutil::PixelBuffer actual = testutil::CaptureScreen(area);
    testutil::ScreenshotCompare compare;
    compare.AddControls(Dlg().GetPaintManager(), window, area);
    EXPECT_TRUE(compare.MatchesReference(
        actual, testutil::TestSourceFile(TEST_SOURCE_DIR, "lcd_page.png")));

    // The text field and the size field beside it are framed alike: one
    // height, on one line (their frames' top and bottom rows, light on the
    // page's dark, in the middle of each field).
    auto frameRows = [&](UINT id) {
        const CRect field = Dlg().Ctl(id)->GetRect();
        const int x = (field.left + field.right) / 2;
        int top = -1, bottom = -1;
        for (int y = field.top - 8; y < field.bottom + 8; ++y) {
            const uint32_t p = actual.At(x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x70) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return std::make_pair(top, bottom);
    };
    const auto textFrame = frameRows(ids::lcd::kTextField);
    const auto sizeFrame = frameRows(ids::lcd::kFontSizeField);
    EXPECT_GE(sizeFrame.first, 0) << "the size field has no frame";
    EXPECT_EQ(textFrame, sizeFrame)
        << "text field rows " << textFrame.first << "-" << textFrame.second << ", size field "
        << sizeFrame.first << "-" << sizeFrame.second;

    // Each animation's frame count reads on its strip: the dark strip of a
    // row, and the accent blue of the chosen row, on which white is the most
    // that can be had (4.2:1).
    auto luminance = [](uint32_t p) {
        auto linear = [](int level) {
            const double c = level / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear((p >> 16) & 0xFF) + 0.7152 * linear((p >> 8) & 0xFF) +
               0.0722 * linear(p & 0xFF);
    };
    const CRect place = list->GetRect();
    const struct
    {
        int row;
        double least;
    } strips[] = {{0, 4.5}, {1, 4.1}};
    for (const auto& strip : strips) {
        SCOPED_TRACE(strip.row);
        const int top = place.top + strip.row * 150 + 113;
        std::map<uint32_t, int> counts;
        for (int y = top + 3; y < top + 25; ++y)
            for (int x = place.left + 20; x < place.left + 185; ++x)
                ++counts[actual.At(x, y) & 0xFFFFFF];
        const uint32_t ground =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        double most = 1;
        for (const auto& seen : counts) {
            const double a = luminance(seen.first), b = luminance(ground);
            most = std::max(most, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
        EXPECT_GE(most, strip.least) << "the frame count against its strip";
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LcdScreens, ::testing::Values(L"Kestrova Test"));

}  // namespace
}  // namespace lcdtest
