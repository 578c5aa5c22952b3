// The effect panel's records, setters, audio inputs, GIF clock and accessors.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "ControlRegistry.h"
#include "EffectFixture.h"
#include "GifDelays.h"
#include "GifWriter.h"
#include "LCDViewList.h"
#include "MPicture.h"

namespace effecttest {

// Exercises the effect panel through its public calls and checks what its getters then report,
// from registration and defaults through screen settings, light layers, audio, the colour map and
// image fitting. The GIF tests write small files to the temp folder, load them, then move the fake
// millisecond clock and run the control timer, so playback depends on the clock's value and not on
// real time. The last two tests run a second thread against the panel to check that key records
// and the painted picture survive concurrent changes. The static members of the fake sources are
// defined here, and the fixture gives them fresh values before each test.
DWORD FakeSources::tick = 0;
double FakeSources::millis = 0;
unsigned FakeSources::seed = 0;
std::deque<int> FakeSources::randoms;

TEST_F(EffectTest, RegisteredByNameWithItsDefaults)
{
    WEXA::ControlCreator create = WEXA::FindControlClass(L"NimbrelEffect");
    ASSERT_NE(create, nullptr);
    WEXA::ControlArgs args = {&owner, 59, CRect(0, 0, 200, 100), L"", 1, 1};
    std::unique_ptr<WEXA::MControl> made(create(args));
    EXPECT_NE(dynamic_cast<WEXA::NimbrelEffect*>(made.get()), nullptr);

    EXPECT_EQ(panel->GetNimbrelMode(), 2);
    EXPECT_EQ(panel->GetPresetMode(), 2);
    EXPECT_EQ(panel->GetMusicMode(), 1);
    EXPECT_EQ(panel->GetMusicAmplitude(), 200);
    EXPECT_FLOAT_EQ(panel->GetMusicScale(), 1.0f);
    EXPECT_TRUE(panel->GetMusicColorful());
    EXPECT_EQ(panel->GetMusicColor(), 0xFF9600u);
    EXPECT_FLOAT_EQ(panel->GetVolumeThreshold(), 0.5f);
    EXPECT_EQ(panel->GetCaptureInterval(), 40u);
    EXPECT_EQ(panel->GetScreenCaptureType(), 0);
    EXPECT_EQ(panel->GetScreenEffectType(), 0);
    EXPECT_EQ(panel->GetScreenFps(), 3);
    EXPECT_EQ(panel->GetScreenMonitor(), 0);
    const WEXA::ScreenCaptureConfig& c = panel->GetScreenConfig();
    EXPECT_TRUE(c.brightnessOn && c.saturationOn && !c.hueShiftOn && !c.flipVertical);
    EXPECT_FLOAT_EQ(c.brightnessFactor, 1.2f);
    EXPECT_FLOAT_EQ(c.saturationFactor, 1.5f);
    EXPECT_EQ(panel->GetPictureOffset().x, 6);
}

TEST_F(EffectTest, ScreenConfigIsCopiedWhole)
{
    // A null process name is accepted and reads back as an empty string.
    panel->SetScreenProcess(nullptr);
    EXPECT_TRUE(panel->GetScreenProcess().IsEmpty());
    WEXA::ScreenCaptureConfig config;
    config.captureType = WEXA::SCREEN_CAPTURE_COORDINATES;
    config.fpsChoice = 9;
    config.processName = L"game.exe";
    config.flipVertical = true;
    panel->SetScreenConfig(config);
    // Changing the caller's struct after the call must not reach the panel, which keeps its own
    // copy and still answers game.exe below.
    config.processName = L"other.exe";
    EXPECT_STREQ(panel->GetScreenProcess(), L"game.exe");
    EXPECT_EQ(panel->GetScreenCaptureType(), 1);
    EXPECT_TRUE(panel->GetScreenConfig().flipVertical);
    EXPECT_EQ(panel->GetCaptureInterval(), 40u);  // not recomputed
    panel->SetScreenCoordinates(RECT{1, 2, 3, 4});
    EXPECT_EQ(panel->GetScreenCoordinates().bottom, 4);
    panel->SetScreenMonitor(2);
    EXPECT_EQ(panel->GetScreenMonitor(), 2);
}

TEST_F(EffectTest, LightLayersOnePerType)
{
    // An empty rectangle stands for the whole panel, so this layer reads back as 0, 0, 1000, 400.
    // The return value is the layer's index in the list.
    EXPECT_EQ(panel->AddLightLayer(1, CRect()), 0);
    // A second layer of a type already present is refused with -1, even though its rectangle
    // differs.
    EXPECT_EQ(panel->AddLightLayer(1, CRect(0, 0, 10, 10)), -1);
    EXPECT_EQ(panel->AddLightLayer(4, CRect(10, 20, 110, 220)), 1);
    std::vector<WEXA::LIGHTLAYER_INFO> layers = panel->GetLightLayers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].rect, CRect(0, 0, 1000, 400));
    EXPECT_FLOAT_EQ(layers[0].scale, 1.0f);
    EXPECT_EQ(layers[0].colorful, 1);
    EXPECT_EQ(layers[0].color, 0xE57749u);
    EXPECT_EQ(layers[1].rect, CRect(10, 20, 110, 220));

    // Emptied first so that the check sees just what the delete does: a type that is not in the
    // list asks for no repaint.
    owner.updates.clear();
    panel->DeleteLightLayer(7);
    EXPECT_TRUE(owner.updates.empty());
    EXPECT_EQ(panel->GetLightLayers().size(), 2u);

    panel->SetMusicColor(0x123456);  // no selected layer
    EXPECT_TRUE(owner.updates.empty());
    EXPECT_EQ(panel->GetMusicColor(), 0x123456u);
    // The selection is an index into the list, not a layer type: index 1 is the layer of type 4.
    // With a layer selected, each music setter writes to that layer and asks for one repaint,
    // hence two updates.
    panel->m_selectedLayer = 1;
    panel->SetMusicColor(0x00FF00);
    panel->SetMusicColorful(false);
    EXPECT_EQ(owner.updates.size(), 2u);
    EXPECT_EQ(panel->GetLightLayers()[1].color, 0x00FF00u);
    EXPECT_EQ(panel->GetLightLayers()[1].colorful, 0);
    EXPECT_EQ(panel->GetLightLayers()[0].color, 0xE57749u);

    // Deletion goes by type, so this removes index 0 and the layer of type 4 moves down from index
    // 1 to 0. The selection stays at 1, which no longer names a layer.
    panel->DeleteLightLayer(1);
    EXPECT_EQ(owner.updates.size(), 3u);
    EXPECT_EQ(panel->GetLightLayers().size(), 1u);
    // The selected index now lies outside the list and selects nothing.
    panel->SetMusicColor(0x0000FF);
    EXPECT_EQ(panel->GetLightLayers()[0].color, 0x00FF00u);
}

TEST_F(EffectTest, AudioInputsAreClamped)
{
    // Inputs are limited on the way in: volume 1.5 becomes 1.0, peak -1.0 becomes 0.0 and
    // amplitude 150 becomes 100. Volume 1.0 is also above the default threshold of 0.5, which
    // counts as the first trigger.
    panel->SetExternalAudioData(1.5f, -1.0f, 0.5f, 150, -3.0f);
    WEXA::NimbrelAudio a = panel->GetAudio();
    EXPECT_FLOAT_EQ(a.volume, 1.0f);
    EXPECT_FLOAT_EQ(a.peak, 0.0f);
    EXPECT_FLOAT_EQ(a.average, 0.5f);
    EXPECT_FLOAT_EQ(a.rms, 0.0f);
    EXPECT_EQ(panel->GetMusicAmplitude(), 100);
    EXPECT_TRUE(panel->IsVolumeTriggered());
    EXPECT_EQ(panel->GetTriggerCount(), 1);
    // The trigger counts crossings, not loud calls: 0.9 is still above 0.5, so the count stays at
    // 1 until the volume has fallen back.
    panel->SetExternalAudioData(0.9f, 0, 0, 90, 1);  // still above: no new trigger
    EXPECT_EQ(panel->GetTriggerCount(), 1);
    panel->SetExternalAudioData(0.5f, 0, 0, 50, 1);  // equal to the threshold clears it
    EXPECT_FALSE(panel->IsVolumeTriggered());
    panel->SetVolumeThreshold(7);
    EXPECT_FLOAT_EQ(panel->GetVolumeThreshold(), 1.0f);

    float s32[32], s64[64];
    for (int i = 0; i < 32; ++i) s32[i] = 0.25f;
    for (int i = 0; i < 64; ++i) s64[i] = i / 64.0f;
    panel->SetFFTSpectrum(s32, s64);
    EXPECT_TRUE(panel->HasFFTData());
    for (int i = 0; i < 64; ++i) s64[i] = 0.5f;
    // A null array leaves the stored bands alone, so the 32 bands keep 0.25 while the 64 bands
    // take 0.5. The spectrum flag still drops, because it needs both arrays in the same call.
    panel->SetFFTSpectrum(nullptr, s64);
    a = panel->GetAudio();
    EXPECT_FALSE(a.hasSpectrum);
    EXPECT_FLOAT_EQ(a.spectrum32[3], 0.25f);
    EXPECT_FLOAT_EQ(a.spectrum64[3], 0.5f);
    // Valid bands are 0 to 63; an index on either side reads as 0 instead of touching the array.
    EXPECT_FLOAT_EQ(panel->GetFFTSpectrum64(64), 0.0f);
    EXPECT_FLOAT_EQ(panel->GetFFTSpectrum64(-1), 0.0f);

    // Strength 2.0 is cut to 1.0, tempo 900 to 400, bass 2 to 1, and mid -1 is raised to 0. The
    // beat itself lifts the boost to 2.0.
    panel->SetBeatData(true, 2.0f, 900, 2, -1, 0.5f);
    a = panel->GetAudio();
    EXPECT_FLOAT_EQ(a.strength, 1.0f);
    EXPECT_FLOAT_EQ(a.boost, 2.0f);
    EXPECT_FLOAT_EQ(a.tempo, 400.0f);
    EXPECT_FLOAT_EQ(a.bass, 1.0f);
    EXPECT_FLOAT_EQ(a.mid, 0.0f);
    // Each call without a beat multiplies the boost by 0.85, so two calls take it from 2.0 to 1.7
    // and then to 1.445. The decay follows the number of calls, not elapsed time.
    panel->SetBeatData(false, 0, 0, 0, 0, 0);
    panel->SetBeatData(false, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(panel->GetAudio().boost, 2.0f * 0.85f * 0.85f);

    // Initialize clears the volume and the trigger count but sets the threshold to 0.1, not to the
    // 0.5 that a newly built panel has.
    panel->Initialize();
    EXPECT_FLOAT_EQ(panel->GetCurrentVolume(), 0.0f);
    EXPECT_FLOAT_EQ(panel->GetVolumeThreshold(), 0.1f);
    EXPECT_EQ(panel->GetTriggerCount(), 0);
}

TEST_F(EffectTest, ColourMapCellsOutsideTheMapAreIgnored)
{
    // In mode 1 a write to the map also colours a key placed at that cell; mode 3 further down
    // stores the cell and leaves the key as it was.
    panel->SetNimbrelMode(1);
    AddKey(4, 3, 2);
    AddKey(5, 3, 2);
    panel->SetColorMap(3, 2, 0x0000FF);
    EXPECT_EQ(KeyColor(0), 0x0000FFu);  // the first key at the cell only
    EXPECT_EQ(KeyColor(1), 0u);
    // Cells are addressed as column * 8 + row, so (3, 9) gives 33, the same cell as (4, 1).
    panel->SetColorMap(3, 9, 0x00FF00);  // row 9 is cell (4, 1)
    EXPECT_EQ(panel->GetColorMap(4, 1), 0x00FF00u);
    // The map has 32 * 8 = 256 cells, and these four calls give the indices 256, 256, -5 and -1,
    // each just outside 0 to 255. The scan below proves that none of them landed in another cell.
    panel->SetColorMap(32, 0, 0x123456);
    panel->SetColorMap(31, 8, 0x123456);
    panel->SetColorMap(-1, 3, 0x123456);
    panel->SetColorMap(0, -1, 0x123456);
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 8; ++r) EXPECT_NE(panel->GetColorMap(c, r), 0x123456u);
    panel->SetNimbrelMode(3);
    panel->SetColorMap(3, 2, 0xFFFFFF);  // only the cell
    EXPECT_EQ(KeyColor(0), 0x0000FFu);
    EXPECT_EQ(panel->GetColorMap(3, 2), 0xFFFFFFu);
}

TEST_F(EffectTest, ImageRectFitsAndCentres)
{
    // Images are shrunk to fit but not enlarged, and the spare room is split evenly with whole
    // numbers: 200 x 50 becomes 100 x 25, and (100 - 25) / 2 gives a top of 37.
    struct Row
    {
        int w, h;
        CRect expected;
    } rows[] = {
        {50, 20, CRect(25, 40, 75, 60)},    // fits
        {200, 50, CRect(0, 37, 100, 62)},   // too wide
        {50, 200, CRect(37, 0, 62, 100)},   // too high
        {400, 200, CRect(0, 25, 100, 75)},  // both, wide
        {200, 400, CRect(25, 0, 75, 100)},  // both, high
    };
    for (const Row& r : rows)
        EXPECT_EQ(WEXA::NimbrelEffect::GetImageRect(r.w, r.h, CRect(0, 0, 100, 100)), r.expected)
            << r.w << "x" << r.h;
    GUID clsid;
    // A found encoder gives its index, which may be 0, so success is tested as not negative; an
    // unknown type gives -1.
    EXPECT_GE(WEXA::NimbrelEffect::GetEncoderClsid(L"image/png", &clsid), 0);
    EXPECT_EQ(WEXA::NimbrelEffect::GetEncoderClsid(L"image/none", &clsid), -1);
}

class GifTest : public EffectTest
{
protected:
    // The second number of a frame is its delay in hundredths of a second, and -1 writes none.
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    CString Write(const std::vector<testutil::GifFrame>& frames, const wchar_t* name)
    {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        std::wstring path = std::wstring(dir) + name;
        EXPECT_TRUE(testutil::WriteGif(path, 8, 8, frames));
        return CString(path.c_str());
    }
    // The clock must move before the timer runs, since the panel works out the elapsed time inside
    // the timer call.
    void Tick(double ms)
    {
        FakeSources::millis += ms;
        panel->OnControlTimer();
    }
};

TEST_F(GifTest, ClockCatchesUpAndCarriesTheRemainder)
{
    panel->SetNimbrelMode(5);
    panel->SetGIFImage(Write({{1, 10}, {2, 10}, {3, 10}, {1, 10}, {2, 10}}, L"fx_five.gif"));
    ASSERT_EQ(panel->GetGIFFrameCount(), 5);
    EXPECT_DOUBLE_EQ(panel->GetGIFDelay(), 100.0);
    EXPECT_FLOAT_EQ(panel->GetGIFScaleValue(), 0.0f);
    Tick(0);  // starts the clock
    EXPECT_EQ(panel->GetGIFFrame(), 0);
    // 350 ms covers three frames of 100 ms and leaves 50 ms over. The next 49 ms make 99, still
    // short of a frame, and 1 ms more completes it.
    Tick(350);
    EXPECT_EQ(panel->GetGIFFrame(), 3);
    Tick(49);
    EXPECT_EQ(panel->GetGIFFrame(), 3);
    Tick(1);  // 50 ms after the catch-up
    EXPECT_EQ(panel->GetGIFFrame(), 4);
    Tick(100);
    EXPECT_EQ(panel->GetGIFFrame(), 0);
    // A tick hours late lands within the animation at once.
    Tick(3.6e9 + 250);
    // From a clean start at frame 0 the 3.6e9 ms are whole rounds of 500 ms; the test asks just
    // for a valid frame.
    EXPECT_GE(panel->GetGIFFrame(), 0);
    EXPECT_LT(panel->GetGIFFrame(), 5);
}

TEST_F(GifTest, MissingOrZeroDelayMeansOneHundredMilliseconds)
{
    panel->SetNimbrelMode(5);
    panel->SetGIFImage(Write({{1, -1}, {2, -1}, {3, -1}}, L"fx_nodelay.gif"));
    ASSERT_EQ(panel->GetGIFFrameCount(), 3);
    EXPECT_DOUBLE_EQ(panel->GetGIFDelay(), 100.0);
    Tick(0);
    Tick(99);
    EXPECT_EQ(panel->GetGIFFrame(), 0);
    Tick(1);
    EXPECT_EQ(panel->GetGIFFrame(), 1);

    // Loading another file replaces the first animation. With a single frame there is nothing to
    // advance to, however much time passes.
    panel->SetGIFImage(Write({{2, 10}}, L"fx_one.gif"));
    EXPECT_EQ(panel->GetGIFFrameCount(), 1);
    Tick(0);
    Tick(5000);
    EXPECT_EQ(panel->GetGIFFrame(), 0);

    // A failed load drops the previous GIF, leaving no frames, and a timer call on the empty
    // animation must keep the index at 0.
    panel->SetGIFImage(L"C:\\no\\such.gif");
    EXPECT_EQ(panel->GetGIFFrameCount(), 0);
    Tick(500);
    EXPECT_EQ(panel->GetGIFFrame(), 0);
}

// One GIF plays at one pace wherever it shows: the home page's animated
// picture, the effect panel and the LCD page's import give each frame the same
// delay, a delay of 0 or 1 hundredth (or none) counting as 100 ms.
TEST_F(GifTest, OneGifHasTheSameFrameDelaysOnEveryPlayer)
{
    const CString path =
        Write({{1, 0}, {2, 1}, {3, 5}, {1, 30}, {2, -1}, {3, 2}}, L"fx_every_player.gif");
    // In file order: 0 and 1 hundredth both give 100 ms, 5 gives 50, 30 gives 300, no delay gives
    // 100, and 2 gives 20, the shortest delay taken as written.
    const std::vector<UINT> expected = {100, 100, 50, 300, 100, 20};

    panel->SetGIFImage(path);
    ASSERT_EQ(panel->GetGIFFrameCount(), 6);
    std::vector<UINT> effect;
    for (int i = 0; i < 6; ++i) effect.push_back(panel->GetGIFDelay(i));
    EXPECT_EQ(effect, expected) << "effect panel";

    WEXA::CGifPicture picture(&owner, 8, CRect(0, 0, 40, 30), 1, 1);
    ASSERT_EQ(picture.SetImageFile(path), 1);
    std::vector<UINT> home;
    for (int i = 0; i < 6; ++i) home.push_back(picture.GetFrameDelay(i));
    EXPECT_EQ(home, expected) << "animated picture";

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"fx_every_player";
    CreateDirectoryW(folder.c_str(), nullptr);
    WEXA::LCDViewList splitter(nullptr, 0, CRect(), 0);
    // The import writes one numbered PNG per frame into the folder and returns the frame count.
    // The files are deleted first below because RemoveDirectoryW fails on a folder that is not
    // empty.
    EXPECT_EQ(splitter.LoadGIFImageFile(path, folder.c_str()), 6);
    const std::vector<unsigned long> lcd = splitter.GetDelayTimes();
    EXPECT_EQ(std::vector<UINT>(lcd.begin(), lcd.end()), expected) << "LCD import";
    for (int i = 0; i < 6; ++i)
        DeleteFileW((folder + L"\\" + std::to_wstring(i) + L".png").c_str());
    RemoveDirectoryW(folder.c_str());

    // The rule itself.
    EXPECT_EQ(WEXA::GifDelayMs(0), 100u);
    EXPECT_EQ(WEXA::GifDelayMs(1), 100u);
    EXPECT_EQ(WEXA::GifDelayMs(2), 20u);
    // The largest delay a GIF can store in its 16 bits, times ten, must not wrap.
    EXPECT_EQ(WEXA::GifDelayMs(65535), 655350u);
}

// Each frame stays for its own delay, however the ticks fall: not every frame
// for the first frame's.
TEST_F(GifTest, EachFramePlaysForItsOwnDelay)
{
    panel->SetNimbrelMode(5);
    panel->SetGIFImage(Write({{1, 5}, {2, 30}, {3, 0}}, L"fx_own_delays.gif"));
    ASSERT_EQ(panel->GetGIFFrameCount(), 3);
    EXPECT_EQ(panel->TickPeriod(), 50u);  // every delay falls on a tick
    Tick(0);
    // 50, 300 and 100 ms; then a tick 510 ms late: 50 + 300 + 100 is one
    // round, then frame 0's 50 ms and 10 more.
    const struct
    {
        double after;
        int frame;
    } steps[] = {{49, 0}, {1, 1}, {299, 1}, {1, 2}, {99, 2}, {1, 0}, {510, 1}, {289, 1}, {1, 2}};
    // The sums run on from step to step. After 450 ms a round is complete at frame 0; the 510 ms
    // tick then leaves 10 ms spent in frame 1, so 289 more make 299 and the last 1 ms ends its
    // 300.
    for (const auto& step : steps) {
        Tick(step.after);
        EXPECT_EQ(panel->GetGIFFrame(), step.frame) << "at " << FakeSources::millis;
    }
}

TEST_F(GifTest, DisplaySizeFollowsTheScale)
{
    panel->SetGIFImage(Write({{1, 10}, {2, 10}}, L"fx_scale.gif"));
    // The test file is 8 x 8, so a scale of 2.5 shows it 20 wide and 0.5 shows it 4 high.
    panel->SetGIFDisplayParams(5, 6, 2.5f);
    EXPECT_EQ(panel->GetGIFDisplaySize().cx, 20);
    panel->SetGIFScale(0.5f);
    EXPECT_EQ(panel->GetGIFDisplaySize().cy, 4);
}

// A UI-thread ClearItem never frees records a worker is reading: the worker
// holds the key-item lock while it reads what GetKeyItems handed out.
TEST_F(EffectTest, KeyItemsSurviveAClearWhileTheWorkerReads)
{
    AddGrid(19, 6);
    std::atomic<bool> stop(false);
    std::atomic<long> reads(0);
    std::thread worker([&] {
        while (!stop) {
            // The list holds raw pointers to the panel's records, so the lock has to cover the
            // copy and the last read through it. Releasing it after GetKeyItems would let
            // ClearItem free a record still in use.
            panel->EnterCriSec();
            std::vector<WEXA::KEYITEM_INFO*> items = panel->GetKeyItems();
            unsigned long sum = 0;
            for (WEXA::KEYITEM_INFO* item : items)
                sum += item->keyCode + item->color + item->name.GetLength();
            panel->LeaveCriSec();
            reads += sum ? 1 : 1;
        }
    });
    while (reads == 0) Sleep(1);
    for (int round = 0; round < 300; ++round) {
        // A short sleep every tenth round gives the worker time to get the lock between clears.
        if (round % 10 == 0) Sleep(1);
        panel->ClearItem();
        for (int k = 0; k < 40; ++k)
            panel->AddKeyItem(L"K", 1000 + k, CRect(0, 0, 40, 40), k % 19, k / 19);
    }
    // The worker uses stop, reads and the panel by reference, so it has to be joined before the
    // test returns and the fixture destroys the panel.
    stop = true;
    worker.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(panel->GetKeyItems().size(), 40u);
}

TEST_F(EffectTest, APanelResizedWhileItPaintsPaintsIntoThePictureItMade)
{
    // The worker lays a new model out (a hot-plug) while the panel paints its
    // key colours: layouts differ in size, and each paint must stay inside
    // the picture it made for the size it read.
    AddGrid(19, 6);
    panel->SetNimbrelMode(2);  // drawn on black: every pixel of the picture is written
    std::atomic<bool> stop(false);
    std::atomic<long> resizes(0);
    std::thread hotplug([&] {
        // Counting each resize lets the main thread wait until the other one is really running
        // before it starts to paint.
        for (bool big = false; !stop; big = !big, ++resizes)
            panel->SetRect(big ? CRect(0, 0, 1000, 400) : CRect(0, 0, 8, 4));
    });
    while (resizes == 0) Sleep(1);
    for (int paint = 0; paint < 400; ++paint) panel->DrawHideControl();
    stop = true;
    hotplug.join();
    // Still whole: the full size paints and samples as before.
    panel->SetRect(CRect(0, 0, 1000, 400));
    panel->DrawHideControl();
    // Resizing changes the rectangle alone; the 114 keys are still there.
    EXPECT_EQ(panel->GetKeyItems().size(), 19u * 6u);
}

}  // namespace effecttest
