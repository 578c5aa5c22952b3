// Texts on the window's dark frame are readable: between the background of a
// text's rectangle (its most frequent colour) and the text's own strokes (the
// pixel that stands out most from it) the contrast ratio is at least 4.5:1, as
// the captured screen shows them.
#include <cmath>
#include <map>
#include <string>

#include "KeyLayerCtrl.h"
#include "MTabCtrl.h"
#include "KeyboardCtrl.h"
#include "ProfileList.h"
#include "PageFixture.h"
#include "ScreenshotCompare.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace pagetest {
namespace {

double Channel(uint32_t value)
{
    const double c = double(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t p)
{
    return 0.2126 * Channel(p >> 16) + 0.7152 * Channel(p >> 8) + 0.0722 * Channel(p);
}

double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Contrast of the strongest stroke against the background of `area` (client
// coordinates of the captured picture).
double TextContrast(const testutil::PixelBuffer& picture, const RECT& area)
{
    std::map<uint32_t, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) ++counts[picture.At(x, y) & 0xFFFFFF];
    uint32_t background = 0;
    int most = 0;
    for (const auto& c : counts)
        if (c.second > most) {
            most = c.second;
            background = c.first;
        }
    double best = 1.0;
    for (const auto& c : counts) best = std::max(best, Contrast(background, c.first));
    return best;
}

class FrameTextContrast : public PageFixture
{
protected:
    testutil::PixelBuffer Capture()
    {
        HWND window = harness->Window();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        harness->Pump(150);
        return testutil::CaptureScreen(testutil::ClientAreaOnScreen(window));
    }
    RECT RectOf(UINT id) { return Dlg().Ctl(id)->GetRect(); }
};

TEST_F(FrameTextContrast, CaptionsOnTheDarkFrameAreReadable)
{
    StartOnTopForScreenshots("Kestrova-K87");
    OpenTab(4);
    const testutil::PixelBuffer picture = Capture();

    // A tab that is not chosen: its caption, right of the icon.
    auto* tabs = Dlg().MainTab();
    ASSERT_NE(tabs, nullptr);
    RECT tab = tabs->GetItemInfo(0)->rect;
    tab.left += 70;
    // The layer list's caption above its entries.
    RECT layers = RectOf(56);
    layers.bottom = layers.top + WEXA::KeyLayerCtrl::FIRST_TOP - 3;
    const struct
    {
        const char* what;
        RECT area;
    } texts[] = {
        {"wordmark", RectOf(37)},
        {"device name", RectOf(38)},
        {"tab caption", tab},
        {"layer list caption", layers},
        {"profile manager button", RectOf(50)},
    };
    for (const auto& t : texts) EXPECT_GE(TextContrast(picture, t.area), 4.5) << t.what;

    // The settings page's caption and links below its card.
    harness->Click(ids::main::kSettingsButton);
    ASSERT_TRUE(
        harness->PumpUntil([&] { return Dlg().Ctl(ids::main::kSettingsPanel)->IsVisible() != 0; }));
    const testutil::PixelBuffer settings = Capture();
    for (UINT id : {435u, 436u, 437u, 438u})
        EXPECT_GE(TextContrast(settings, RectOf(id)), 4.5) << "settings text " << id;
}

// White text on the accent: the chosen Fn layer beside the keyboard and the
// chosen row of the profile card, as drawn and while it is being renamed.
TEST_F(FrameTextContrast, ChosenEntriesKeepTheirWhiteTextReadable)
{
    StartOnTopForScreenshots("Kestrova-K87");
    OpenTab(4);
    harness->PaintNow();  // the profile rows are placed when they are drawn

    auto* layers = Dlg().CtlAs<WEXA::KeyLayerCtrl>(ids::main::kKeyLayerTab);
    ASSERT_NE(layers, nullptr);
    CRect layer = layers->GetLayerRect(layers->GetSelectItem());
    ASSERT_FALSE(layer.IsRectEmpty());
    layer.OffsetRect(layers->GetRect().left, layers->GetRect().top);
    layer.DeflateRect(6, 4);

    auto* profiles = Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList);
    ASSERT_NE(profiles, nullptr);
    const int row = profiles->GetSelectItem();
    ASSERT_GE(row, 0);
    CRect chosen(profiles->m_items[size_t(row)]->rcItem);
    chosen.OffsetRect(profiles->GetRect().left, profiles->GetRect().top - profiles->GetRowOffset());
    // The name's part of the row: clear of the row button and the plate's ends.
    chosen.right = chosen.left + 90;
    chosen.DeflateRect(4, 5);

    const testutil::PixelBuffer picture = Capture();
    EXPECT_GE(TextContrast(picture, layer), 4.5) << "chosen layer";
    EXPECT_GE(TextContrast(picture, chosen), 4.5) << "chosen profile";

    // The row menu's "Rename" opens the rename box over the chosen row's name.
    profiles->ShowEdit();
    harness->Pump(200);
    const testutil::PixelBuffer renaming = Capture();
    EXPECT_GE(TextContrast(renaming, chosen), 4.5) << "profile being renamed";
}

// The arrow keys' legends on the white caps of the keyboard picture read as
// well in Chinese as in English: the shaft of each arrow, not only its head,
// stands out from the cap at 4.5:1 or more, on the key-mapping and the device
// page.
class ArrowLegendContrast : public FrameTextContrast, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SetSupportedLanguageIds({2052, 1033, 1028});
        SetCurrentLanguageId(GetParam());
    }
    void TearDown() override
    {
        FrameTextContrast::TearDown();
        SetCurrentLanguageId(1033);
    }

    // The contrast of the arrow's shaft on the key: the strokes in the middle
    // of the cap make the glyph's box; the half of it away from the head is
    // the shaft.
    double ShaftContrast(const testutil::PixelBuffer& picture, int keyCode)
    {
        auto* keys = Control<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture);
        CRect r;
        for (const WEXA::KEY_INFO* key : keys->GetKeyItems())
            if (key->nKeyCode == keyCode) r = keys->GetRealRect(CRect(key->rcKey));
        if (r.IsRectEmpty()) return 0;
        r.OffsetRect(keys->GetRect().left, keys->GetRect().top);
        const CPoint c = r.CenterPoint();
        const RECT middle = {c.x - 10, c.y - 10, c.x + 11, c.y + 11};
        std::map<uint32_t, int> counts;
        for (int y = middle.top; y < middle.bottom; ++y)
            for (int x = middle.left; x < middle.right; ++x) ++counts[picture.At(x, y) & 0xFFFFFF];
        uint32_t cap = 0;
        int most = 0;
        for (const auto& n : counts)
            if (n.second > most) {
                most = n.second;
                cap = n.first;
            }
        RECT glyph = {middle.right, middle.bottom, middle.left, middle.top};
        for (int y = middle.top; y < middle.bottom; ++y)
            for (int x = middle.left; x < middle.right; ++x)
                if (Contrast(cap, picture.At(x, y) & 0xFFFFFF) > 1.2) {
                    glyph.left = std::min<LONG>(glyph.left, x);
                    glyph.top = std::min<LONG>(glyph.top, y);
                    glyph.right = std::max<LONG>(glyph.right, x + 1);
                    glyph.bottom = std::max<LONG>(glyph.bottom, y + 1);
                }
        if (glyph.left >= glyph.right) return 1.0;
        RECT shaft = glyph;
        const LONG midX = (glyph.left + glyph.right) / 2, midY = (glyph.top + glyph.bottom) / 2;
        switch (keyCode) {
            case 0x52: shaft.top = midY + 1; break;     // up: head on top
            case 0x51: shaft.bottom = midY - 1; break;  // down
            case 0x50: shaft.left = midX + 1; break;    // left
            default: shaft.right = midX - 1; break;     // right
        }
        double best = 1.0;
        for (int y = shaft.top; y < shaft.bottom; ++y)
            for (int x = shaft.left; x < shaft.right; ++x)
                best = std::max(best, Contrast(cap, picture.At(x, y) & 0xFFFFFF));
        return best;
    }
};

TEST_P(ArrowLegendContrast, ArrowShaftsReadOnWhiteCaps)
{
    StartOnTopForScreenshots("Kestrova-K87");
    for (int page : {4, 7}) {
        OpenTab(page);
        const testutil::PixelBuffer picture = Capture();
        for (int key : {0x52, 0x51, 0x50, 0x4F})
            EXPECT_GE(ShaftContrast(picture, key), 4.5)
                << "arrow key 0x" << std::hex << key << " on page " << std::dec << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ArrowLegendContrast, ::testing::Values(1033, 2052, 1028));

}  // namespace
}  // namespace pagetest
