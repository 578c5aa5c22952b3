// The effect page's preview paints only the keys whose light changed, over
// the look it keeps: no background is copied, nothing but those keys is put
// on the window, and the window then shows what a whole paint shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EffectFixture.h"
#include "GifWriter.h"
#include "KeyboardDlgTestAccess.h"
#include "NimbrelEffect.h"
#include "PaintManager.h"
#include "PaintObservers.h"
#include "ScreenshotCompare.h"
#include "WindowTestHelpers.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "services/AppEnvironment.h"

namespace effecttest {
namespace {

const int kPreviewEffectTab = 3;  // main-tab position of the effect page

WEXA::PaintManager* g_engine = nullptr;
std::vector<RECT> g_shown;
void RecordShown(WEXA::PaintManager* engine, const WEXA::PaintSurfaceView& view)
{
    if (engine == g_engine) g_shown.push_back(view.shown);
}

// The panel's GIF clock, moved by the test alone.
double g_millis = 1000;
double TestMillis()
{
    return g_millis;
}

bool GivePicture(void* context, std::wstring& path)
{
    path = *static_cast<const std::wstring*>(context);
    return true;
}

// Pixels that differ inside the rectangles (panel coordinates).
int DifferingPixels(const testutil::PixelBuffer& a, const testutil::PixelBuffer& b,
                    const std::vector<CRect>& inside)
{
    if (a.width != b.width || a.pixels.size() != b.pixels.size()) return -1;
    int differing = 0;
    for (const CRect& r : inside)
        for (int y = std::max(0, int(r.top)); y < std::min(a.height, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(a.width, int(r.right)); ++x)
                differing += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
    return differing;
}

class PreviewPaintTest : public PageTest
{
protected:
    PreviewPaintTest() : PageTest("Kestrova-K87") {}
    void TearDown() override
    {
        WEXA::NimbrelEffect::SetSources(nullptr);
        WEXA::SetPaintSurfaceObserver(nullptr);
        KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
        PageTest::TearDown();
    }
    WEXA::NimbrelEffect* Panel()
    {
        return Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    }
    // The panel's part of the screen. Wine keeps what a paint put on the
    // window in the window's surface until the thread next waits for messages
    // (or a paint ends 50 ms or more after such a wait): the thread waits once,
    // for nothing, before the screen is read.
    testutil::PixelBuffer PanelOnScreen()
    {
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        RECT area = Panel()->GetRect();
        MapWindowPoints(h.Window(), nullptr, reinterpret_cast<POINT*>(&area), 2);
        return testutil::CaptureScreen(area);
    }
    // Paints what is invalid now, recording what each paint shows.
    void PaintInvalid()
    {
        g_shown.clear();
        UpdateWindow(h.Window());
    }
};

TEST_F(PreviewPaintTest, AChangedKeyIsPaintedAloneAsAWholePaintShowsIt)
{
    OpenTab(kPreviewEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);  // the visualiser: the colour map sets the keys
    WEXA::NimbrelEffect* panel = Panel();
    ASSERT_TRUE(panel && panel->IsVisible());
    ASSERT_EQ(panel->GetNimbrelMode(), 1);
    // Nothing else changes the keys meanwhile: neither the colour maker (woken
    // by the worker) nor the panel's tick.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(h.WaitForWorkerSteps(1));
    panel->SetRunTimer(0);
    h.Pump(100);
    g_engine = Dlg().GetPaintManager();
    WEXA::SetPaintSurfaceObserver(&RecordShown);

    // A whole paint of the panel, the keys dark.
    panel->EnterCriSec();
    for (WEXA::KEYITEM_INFO* key : panel->GetKeyItems()) key->color = 0;
    panel->LeaveCriSec();
    panel->UpdateControl(1, 0);
    PaintInvalid();
    ASSERT_FALSE(g_shown.empty());
    const testutil::PixelBuffer dark = PanelOnScreen();

    // One key lights: the colour map's cell of a key in the middle.
    const std::vector<WEXA::KEYITEM_INFO*> keys = panel->GetKeyItems();
    const WEXA::KEYITEM_INFO* lit = nullptr;
    for (const WEXA::KEYITEM_INFO* key : keys)
        if (key->keyCode != 255 && key->rect.Width() >= 10 && key->row == 2 && key->column == 5)
            lit = key;
    ASSERT_NE(lit, nullptr);
    panel->SetColorMap(lit->column, lit->row, RGB(255, 40, 0));
    ASSERT_EQ(lit->color, RGB(255, 40, 0));
    const uint64_t copied = Dlg().GetPaintManager()->GetBackgroundPixelsCopied();
    panel->RepaintChangedKeys();
    PaintInvalid();
    // Only the key's rectangle was put on the window, and no background was
    // copied under it.
    CRect key = lit->rect;
    const POINT offset = panel->GetPictureOffset();
    key.OffsetRect(panel->GetRect().left + offset.x, panel->GetRect().top + offset.y);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(CRect(g_shown[0]), key);
    EXPECT_EQ(Dlg().GetPaintManager()->GetBackgroundPixelsCopied(), copied);
    const testutil::PixelBuffer mended = PanelOnScreen();
    EXPECT_NE(mended.pixels, dark.pixels) << "the lit key did not show";

    // Asked again with nothing changed: nothing is painted.
    panel->RepaintChangedKeys();
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(h.Window(), &pending, FALSE));

    // A whole paint shows the panel as the key's own paint left it.
    panel->UpdateControl(1, 0);
    PaintInvalid();
    const testutil::PixelBuffer whole = PanelOnScreen();
    ASSERT_EQ(whole.width, mended.width);
    int differing = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        differing += (whole.pixels[i] & 0xFFFFFF) != (mended.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "pixels the key's own paint left otherwise than a whole paint";
    panel->SetRunTimer(1);
}

// The picture mode without a picture shows dark keys, whatever the mode before
// left in them: a step of the mode before, under way on the tick when the
// owner switched, writes nothing, and a key painted alone is dark as a whole
// paint makes it.
TEST_F(PreviewPaintTest, ThePictureModeWithoutAPictureKeepsItsKeysDark)
{
    OpenTab(kPreviewEffectTab);
    ClickTabItem(ids::effect::kModeTab, 2);  // Screen sync
    WEXA::NimbrelEffect* panel = Panel();
    ASSERT_TRUE(panel && panel->IsVisible());
    ASSERT_EQ(panel->GetNimbrelMode(), 3);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(h.WaitForWorkerSteps(1));
    panel->SetRunTimer(0);
    h.Pump(100);
    ClickTabItem(ids::effect::kModeTab, 3);  // the picture mode, no picture chosen
    ASSERT_EQ(panel->GetNimbrelMode(), 5);
    panel->UpdateControl(1, 0);
    PaintInvalid();
    const testutil::PixelBuffer dark = PanelOnScreen();
    auto litKeys = [&] {
        int lit = 0;
        panel->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* key : panel->GetKeyItems())
            lit += key->keyCode != 255 && key->color != 0;
        panel->LeaveCriSec();
        return lit;
    };
    ASSERT_EQ(litKeys(), 0);

    // The steps of the other modes, as the tick runs them when it read the
    // mode just before the switch.
    panel->UpdateScreenEffect();
    panel->UpdateWindowEffect();
    panel->UpdateGameEffect();
    panel->UpdateCustomEffect();
    EXPECT_EQ(litKeys(), 0) << "a step of another mode lit the keys";

    // A colour left in the keys is not shown by the keys painted alone.
    panel->EnterCriSec();
    for (WEXA::KEYITEM_INFO* key : panel->GetKeyItems()) key->color = RGB(40, 200, 90);
    panel->LeaveCriSec();
    panel->OnControlTimer();
    PaintInvalid();
    const testutil::PixelBuffer after = PanelOnScreen();
    ASSERT_EQ(after.width, dark.width);
    int differing = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i)
        differing += (after.pixels[i] & 0xFFFFFF) != (dark.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "pixels of keys painted alone in a colour of another mode";
    panel->SetRunTimer(1);
}

// A frame of the chosen picture is drawn and sampled by a whole paint the
// first time it shows; when it shows again, only the keys whose colour differs
// from the frame shown are painted, with nothing under them drawn again, and
// the window shows what the whole paint showed. A frame whose keys' colours
// are those shown paints nothing.
TEST_F(PreviewPaintTest, AFrameShownAgainPaintsOnlyTheKeysItChanges)
{
    OpenTab(kPreviewEffectTab);
    ClickTabItem(ids::effect::kModeTab, 3);  // the picture mode
    WEXA::NimbrelEffect* panel = Panel();
    ASSERT_TRUE(panel && panel->IsVisible());
    ASSERT_EQ(panel->GetNimbrelMode(), 5);
    // Three frames of 100 ms: red on the left and blue on the right, then
    // the other way round twice.
    const int width = 64, height = 32;
    std::vector<unsigned char> redLeft(size_t(width * height)), blueLeft(redLeft.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            redLeft[size_t(y * width + x)] = x < width / 2 ? 1 : 3;
            blueLeft[size_t(y * width + x)] = x < width / 2 ? 3 : 1;
        }
    std::wstring gif = GetDataFolder() + L"three frames.gif";
    ASSERT_TRUE(testutil::WriteGif(gif, width, height,
                                   {{0, 10, redLeft}, {0, 10, blueLeft}, {0, 10, blueLeft}}));
    // Nothing but the test moves the frames (on its own clock, which starts
    // with the picture) or changes the keys.
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    ASSERT_TRUE(h.WaitForWorkerSteps(1));
    panel->SetRunTimer(0);
    h.Pump(100);
    WEXA::NimbrelEffectSources sources = {};
    sources.milliseconds = TestMillis;
    WEXA::NimbrelEffect::SetSources(&sources);
    Dlg().Hooks().SetPictureChooser(GivePicture, &gif);
    h.ClickAt(Dlg().Ctl(ids::effect::kFileButton)->GetRect().CenterPoint());
    ASSERT_EQ(panel->GetGIFFrameCount(), 3);
    g_engine = Dlg().GetPaintManager();
    WEXA::SetPaintSurfaceObserver(&RecordShown);
    auto tick = [&](double ms) {
        g_millis += ms;
        panel->OnControlTimer();
        PaintInvalid();
    };
    auto keyColours = [&] {
        std::vector<COLORREF> colours;
        panel->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* key : panel->GetKeyItems()) colours.push_back(key->color);
        panel->LeaveCriSec();
        return colours;
    };
    // The keys' bounding box on the window, and the keys (not the light
    // strips' lights) in the panel.
    CRect keysBox;
    std::vector<CRect> keys;
    const POINT offset = panel->GetPictureOffset();
    for (const WEXA::KEYITEM_INFO* key : panel->GetKeyItems()) {
        if (key->keyCode == 255 || key->rect.IsRectEmpty()) continue;
        CRect r = key->rect;
        r.OffsetRect(offset.x, offset.y);
        if (r.Width() >= 10) keys.push_back(r);
        r.OffsetRect(panel->GetRect().left, panel->GetRect().top);
        keysBox.UnionRect(&keysBox, &r);
    }

    // Each frame once, by whole paints.
    tick(0);  // the clock starts on frame 0
    panel->UpdateControl(1, 0);
    PaintInvalid();
    ASSERT_EQ(panel->GetGIFFrame(), 0);
    const testutil::PixelBuffer first = PanelOnScreen();
    const std::vector<COLORREF> firstColours = keyColours();
    tick(100);
    ASSERT_EQ(panel->GetGIFFrame(), 1);
    ASSERT_FALSE(g_shown.empty());
    const testutil::PixelBuffer second = PanelOnScreen();
    const std::vector<COLORREF> secondColours = keyColours();
    ASSERT_NE(firstColours, secondColours);
    ASSERT_GT(DifferingPixels(first, second, keys), 0);
    tick(100);
    ASSERT_EQ(panel->GetGIFFrame(), 2);

    // Frame 0 again: only keys are put on the window, no background is
    // copied, and the window shows what the frame's whole paint showed.
    const uint64_t copied = Dlg().GetPaintManager()->GetBackgroundPixelsCopied();
    tick(100);
    ASSERT_EQ(panel->GetGIFFrame(), 0);
    ASSERT_FALSE(g_shown.empty()) << "the frame's keys were not painted";
    for (const RECT& shown : g_shown) {
        CRect inside;
        inside.IntersectRect(&keysBox, &shown);
        EXPECT_EQ(inside, CRect(shown)) << "a paint beyond the keys";
    }
    EXPECT_EQ(Dlg().GetPaintManager()->GetBackgroundPixelsCopied(), copied);
    EXPECT_EQ(keyColours(), firstColours);
    EXPECT_EQ(DifferingPixels(PanelOnScreen(), first, keys), 0);

    // Frame 1 again, then frame 2 with the same colours: nothing to paint.
    tick(100);
    ASSERT_EQ(panel->GetGIFFrame(), 1);
    EXPECT_EQ(keyColours(), secondColours);
    EXPECT_EQ(DifferingPixels(PanelOnScreen(), second, keys), 0);
    g_millis += 100;
    panel->OnControlTimer();
    ASSERT_EQ(panel->GetGIFFrame(), 2);
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(h.Window(), &pending, FALSE))
        << "a frame of the same colours asked for a paint";
    PaintInvalid();
    EXPECT_TRUE(g_shown.empty());
    // Frame 0 a third time, its keys as drawn the second time.
    tick(100);
    ASSERT_EQ(panel->GetGIFFrame(), 0);
    EXPECT_FALSE(g_shown.empty());
    EXPECT_EQ(DifferingPixels(PanelOnScreen(), first, keys), 0);
    panel->SetRunTimer(1);
}

}  // namespace
}  // namespace effecttest
