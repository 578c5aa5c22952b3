// The matrix-screen preview: cells, colour helpers, audio inputs, the timer
// step's schedule, painting with the mouse, and its drawing.
#include <atomic>
#include <cmath>
#include <thread>

#include "ControlRegistry.h"
#include "MatrixFixture.h"
#include "ScreenshotCompare.h"
#include "WindowTestHelpers.h"

namespace matrixtest {

// Drives a 7 by 7 MatrixScreen by calling its setters, mouse handlers, timer and drawing directly,
// with a canvas in memory where a picture is needed. Time moves only when a test adds to the fake
// clock, so schedules and frames do not depend on how fast the machine runs. Most checks read the
// cell colours straight from the control's item list; the drawing tests read pixels instead. The
// shared fake sources are defined here once for every test file that includes the fixture, which
// only declares them.
DWORD FakeSources::now = 0;
SYSTEMTIME FakeSources::local = {};
std::deque<int> FakeSources::randoms;

using WEXA::MatrixScreen;

TEST_F(MatrixTest, CellsAreRowMajorWithTheirIds)
{
    // Stops the test on a wrong count, because the loop below indexes all 49 cells.
    ASSERT_EQ(screen->GetKeyItems().size(), 49u);
    for (int i = 0; i < 49; ++i) {
        const WEXA::MATRIXITEM_INFO* item = screen->GetKeyItems()[i];
        // The fixture's Cell(x, y) reads index y * 7 + x, so it depends on this order: index 10 is
        // row 1, column 3.
        EXPECT_EQ(item->row, i / 7);
        EXPECT_EQ(item->column, i % 7);
        EXPECT_EQ(item->id, i);
        EXPECT_EQ(item->reserved, 0);
        EXPECT_EQ(item->color, 0u);
    }
    EXPECT_EQ(screen->AddItem(7, 0, 49), 50);
    screen->ClearItem();
    EXPECT_TRUE(screen->GetKeyItems().empty());
    EXPECT_STREQ(screen->GetClassNameW(), L"MControl");
    EXPECT_NE(WEXA::FindControlClass(L"MatrixScreen"), nullptr);
}

TEST_F(MatrixTest, ColourHelpers)
{
    // Hue is in degrees, saturation and value run from 0 to 255. A hue of 360 or below 0 gives
    // black instead of wrapping round. Channels are rounded: hue 51 gives green 51 / 60 * 255 =
    // 216.75, so 217, and hue 306 gives blue 54 / 60 * 255 = 229.5, so 230.
    struct Hsv
    {
        int h, s, v;
        COLORREF expected;
    } cases[] = {
        {360, 255, 255, 0},
        {-30, 255, 255, 0},
        {0, 0, 255, RGB(255, 255, 255)},
        {120, 255, 255, RGB(0, 255, 0)},
        {51, 255, 255, RGB(255, 217, 0)},
        {180, 255, 255, RGB(0, 255, 255)},
        {306, 255, 255, RGB(255, 0, 230)},
    };
    for (const Hsv& c : cases)
        EXPECT_EQ(screen->HSVtoRGB(c.h, c.s, c.v), c.expected) << c.h << "," << c.s << "," << c.v;

    screen->SetBrightness(1.0f);
    EXPECT_EQ(screen->ApplyBrightness(0xAB123456), 0xAB123456u);  // untouched, top byte too
    screen->SetBrightness(0.0f);
    EXPECT_EQ(screen->ApplyBrightness(RGB(255, 255, 255)), 0u);
    // Here the channels are cut, not rounded: 127.5, 50.5 and 1.5 become 127, 50 and 1.
    screen->SetBrightness(0.5f);
    EXPECT_EQ(screen->ApplyBrightness(RGB(255, 101, 3)), RGB(127, 50, 1));

    screen->SetBrightness(1.0f);
    // Numbers outside 0 to 9 have no pattern and must leave the cells dark.
    screen->DisplayNumber(10, RGB(255, 0, 0));
    screen->DisplayNumber(-1, RGB(255, 0, 0));
    EXPECT_EQ(LitCount(), 0);
    // The pattern is five cells wide and starts at column 1, so its middle bit lands in column 3.
    // The lit cells add up to 1 + 2 + 4 + 3 = 10.
    screen->DisplayNumber(1, RGB(255, 0, 0));  // 00100 01100 00100 x4 01110
    EXPECT_EQ(LitCount(), 10);
    EXPECT_EQ(Cell(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(Cell(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(Cell(2, 6), RGB(255, 0, 0));
    EXPECT_EQ(Cell(0, 0), 0u);
    // Both coordinates need their own range check. By index alone, (7, 0) would be cell 7 and (-1,
    // 3) cell 20, which are real, dark cells in other rows, and the count would rise to 12.
    screen->SetPixelColor(7, 0, RGB(1, 1, 1));
    screen->SetPixelColor(-1, 3, RGB(1, 1, 1));
    EXPECT_EQ(LitCount(), 10);

    EXPECT_EQ(screen->GetCyclicColor(-2.0f), 0u);  // negative hue: black
}

TEST_F(MatrixTest, SettingsAreClamped)
{
    screen->SetBrightness(1.5f);
    EXPECT_EQ(screen->GetBrightness(), 1.0f);
    // The divider is 9 minus the speed with the fraction cut off: 4.5 leaves 4, and a speed held
    // at 9 leaves 0.
    screen->SetAnimationSpeed(4.5f);
    EXPECT_EQ(screen->m_tickDivider.load(), 4);
    screen->SetAnimationSpeed(12.0f);
    EXPECT_EQ(screen->GetAnimationSpeed(), 9.0f);
    EXPECT_EQ(screen->m_tickDivider.load(), 0);
    screen->SetAudioAmplitude(-5.0f);
    EXPECT_EQ(screen->GetAudioAmplitude(), 0.0f);
    screen->SetMasterVolume(3.0f);
    EXPECT_EQ(screen->m_masterVolume.load(), 2.0f);
}

TEST_F(MatrixTest, AudioInputs)
{
    // The three values cover the plain, negative and too large case: 0.2 * 2 = 0.4, a negative
    // level becomes 0, and 0.9 * 2 = 1.8 is held at 1. Bands without a value are set to 0.
    float levels[3] = {0.2f, -0.4f, 0.9f};
    screen->SetAudioData(levels, 3);
    EXPECT_FLOAT_EQ(screen->m_bandLevels[0], 0.4f);  // x master volume 1 x gain 2
    EXPECT_EQ(screen->m_bandLevels[1], 0.0f);
    EXPECT_EQ(screen->m_bandLevels[2], 1.0f);
    for (int i = 3; i < 7; ++i) EXPECT_EQ(screen->m_bandLevels[i], 0.0f);
    screen->SetAudioData(nullptr, 3);
    EXPECT_FLOAT_EQ(screen->m_bandLevels[0], 0.4f);  // ignored

    std::vector<float> wave(600, 0.5f);
    screen->SetInputWave(wave.data(), 600);
    EXPECT_EQ(screen->m_waveSamples[511], 0.5f);
    // The longer wave before this left 0.5 at index 100, so the zero there shows that a short wave
    // clears the rest.
    screen->SetInputWave(wave.data(), 100);
    EXPECT_EQ(screen->m_waveSamples[99], 0.5f);
    EXPECT_EQ(screen->m_waveSamples[100], 0.0f);
    // Unlike the band levels, which a null pointer leaves alone, the wave is cleared by one.
    screen->SetInputWave(nullptr, 100);
    EXPECT_EQ(screen->m_waveSamples[0], 0.0f);
}

TEST_F(MatrixTest, StepScheduleFollowsTheSpeed)
{
    screen->SetPresetMode(1);  // nothing drawn, but the step runs and time advances
    struct Case
    {
        float speed;
        // Equals the tick divider plus 2: speed 5 gives 4 + 2 = 6, and 4.5 gives the same because
        // its divider is cut to 4.
        int ticksPerStep;
    } cases[] = {{9.0f, 2}, {0.0f, 11}, {5.0f, 6}, {4.5f, 6}};
    for (const Case& c : cases) {
        screen->SetAnimationSpeed(c.speed);
        // Starts each speed from a fresh count, otherwise ticks left from the previous case would
        // bring the first step forward.
        screen->m_tickCounter = 0;
        std::vector<int> stepTicks;
        for (int tick = 1; tick <= 3 * c.ticksPerStep; ++tick) {
            const DWORD before = screen->m_lastTick;
            // A step is recognised by the new time it stores in m_lastTick, so the clock has to
            // move before each timer call.
            FakeSources::now += 16;
            screen->OnControlTimer();
            if (screen->m_lastTick != before) stepTicks.push_back(tick);
        }
        ASSERT_EQ(stepTicks.size(), 3u) << c.speed;
        EXPECT_EQ(stepTicks[0], c.ticksPerStep) << c.speed;
        EXPECT_EQ(stepTicks[1] - stepTicks[0], c.ticksPerStep) << c.speed;
    }
    screen->m_bRunning = 0;
    EXPECT_EQ(screen->OnControlTimer(), 0);
}

TEST_F(MatrixTest, PaintModeThresholdToggleAndNotification)
{
    // Seven sides of 40 and eight gaps of 10 fill the 360 pixels, so column x starts at 10 + 50 *
    // x.
    screen->DrawHideControl();  // lays the cells out: side (360 - 80) / 7 = 40
    EXPECT_EQ(screen->m_items[0]->rect.left, 10);
    EXPECT_EQ(screen->m_items[1]->rect.left, 60);
    EXPECT_EQ(screen->m_items[7]->rect.top, 60);
    EXPECT_EQ(screen->m_items[48]->rect.right, 350);
    screen->SetMatrixScreenColor(RGB(0, 0, 255));
    screen->SetMatrixScreenColorful(false);

    // Outside paint mode nothing is painted.
    screen->OnControlLButtonDown(MK_LBUTTON, CPoint(15, 15));
    // The move is 60 pixels long and ends on cell 1, so only the mode can be what stops the
    // painting.
    EXPECT_EQ(screen->OnControlMouseMove(MK_LBUTTON, CPoint(75, 15)), 0);
    EXPECT_EQ(LitCount(), 0);

    screen->SetPresetMode(1);
    screen->OnControlLButtonDown(MK_LBUTTON, CPoint(15, 15));
    screen->OnControlMouseMove(MK_LBUTTON, CPoint(35, 35));  // 20 px in both: ignored
    EXPECT_EQ(LitCount(), 0);
    // The distance counts from the press at x = 15, not from the last move, and one axis is
    // enough.
    screen->OnControlMouseMove(MK_LBUTTON, CPoint(36, 15));  // 21 px in x: paints
    EXPECT_EQ(Cell(0, 0), RGB(0, 0, 255));
    screen->OnControlMouseMove(0, CPoint(115, 115));  // no button held
    EXPECT_EQ(LitCount(), 1);

    owner.events.clear();
    screen->OnControlLButtonUp(0, CPoint(20, 20));  // on a painted cell: off
    EXPECT_EQ(Cell(0, 0), 0u);
    screen->OnControlLButtonUp(0, CPoint(70, 20));  // on an off cell: painted
    EXPECT_EQ(Cell(1, 0), RGB(0, 0, 255));
    // The last cell ends at 350, so this point lies in the outer margin.
    screen->OnControlLButtonUp(0, CPoint(355, 355));  // no cell: still notified
    ASSERT_EQ(owner.events.size(), 3u);
    for (const probe::Event& e : owner.events) EXPECT_EQ(e, (probe::Event{277, 2, 0, 0}));

    // Cell 1 is lit, so a release that still worked would switch it off.
    screen->SetControlEnabled(0);
    EXPECT_EQ(screen->OnControlLButtonUp(0, CPoint(70, 20)), 0);
    EXPECT_EQ(Cell(1, 0), RGB(0, 0, 255));
}

// Mode changes on one thread while another steps and a third reads the
// cells: the particle lists are rebuilt under the cell lock, so no step sees
// half of them. The steps ran meanwhile, the reader always saw the 49 cells,
// and afterwards the screen steps as a screen that never changed modes does.
TEST_F(MatrixTest, ModeChangesWhileStepping)
{
    // With the queue empty, Random returns 0 without changing it, so the threads can call it at
    // the same time. The clock also stands still until they have been joined.
    FakeSources::randoms.clear();
    screen->SetAnimationSpeed(9.0f);
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0}, snapshots{0}, shortSnapshots{0};
    std::thread stepper([&] {
        while (!stop)
            if (screen->OnControlTimer() == 0) ++steps;  // a step, no window to repaint
    });
    std::thread reader([&] {
        while (!stop) {
            const std::vector<WEXA::MATRIXITEM_INFO*> cells = screen->GetKeyItems();
            ++snapshots;
            if (cells.size() != 49) ++shortSnapshots;
            for (WEXA::MATRIXITEM_INFO* item : cells) (void)item->color;
        }
    });
    static const int kModes[] = {11, 12, 13, 14, 16, 18, 22, 25, 31, 2, 8};
    for (int round = 0; round < 300; ++round) {
        screen->SetPresetMode(kModes[round % 11]);
        if (round % 30 == 0) std::this_thread::yield();
    }
    while (steps < 10) std::this_thread::yield();
    // The wait before this covers a stepper that starts late: the mode changes alone could be over
    // before ten steps had run.
    stop = true;
    stepper.join();
    reader.join();
    EXPECT_GT(snapshots, 0);
    EXPECT_EQ(shortSnapshots, 0);

    MatrixScreen fresh(&owner, 278, CRect(0, 0, 360, 360), 1);
    fresh.Initialize();
    fresh.SetBrightness(1.0f);
    fresh.SetAnimationSpeed(9.0f);
    // Both screens get the same mode and the same twenty steps of 96 ms, one after the other.
    // Equal cells therefore also need the frames to depend on time passed, not on the clock's
    // absolute value.
    for (MatrixScreen* s : {screen.get(), &fresh}) {
        s->SetPresetMode(13);
        for (int i = 0; i < 20; ++i) {
            FakeSources::now += 96;
            s->UpdatePresetAnimation();
        }
    }
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(screen->GetKeyItems()[i]->color, fresh.GetKeyItems()[i]->color) << i;
}

// What the control draws: three modes, each compared with its reference.
TEST_F(MatrixTest, DrawsRoundedCellsInThreeModes)
{
    // Colours that depend on nothing shared between tests: the countdown in
    // the single colour, heartbeat and spiral from their own phases.
    struct Shot
    {
        const char* reference;
        int mode;
        int steps;
        bool colorful;
    } shots[] = {
        {"matrix_countdown.png", 2, 1, false},
        {"matrix_heartbeat.png", 4, 5, true},
        {"matrix_spiral.png", 9, 7, true},
    };
    screen->SetMatrixScreenColor(RGB(0x49, 0x77, 0xE5));
    for (const Shot& shot : shots) {
        screen->SetMatrixScreenColorful(shot.colorful);
        screen->SetPresetMode(shot.mode);
        for (int i = 0; i < shot.steps; ++i) Step(1100);
        testutil::MemoryCanvas canvas(360, 360);
        HBRUSH background = CreateSolidBrush(RGB(0x1B, 0x1E, 0x24));
        RECT all = {0, 0, 360, 360};
        FillRect(canvas.dc(), &all, background);
        DeleteObject(background);
        screen->m_bUpdate = 0;
        HDC dc = canvas.dc();
        screen->DrawControl(dc, CRect(0, 0, 360, 360));
        testutil::ScreenshotCompare compare;
        for (int i = 0; i < 49; ++i) {
            // Read after drawing, so the regions are the rectangles the picture was painted with.
            const RECT r = screen->m_items[i]->rect;
            compare.AddRegion("cell " + std::to_string(i), r);
        }
        EXPECT_TRUE(compare.MatchesReference(
            canvas.Read(), testutil::TestSourceFile(TEST_SOURCE_DIR, shot.reference)))
            << shot.reference;
    }
}

// A lit cell's rounded corners are smoothed like the window's other rounded
// shapes, with no stray outline pixels beside the curve.
TEST_F(MatrixTest, CellCornersAreSmoothWithoutStrayPixels)
{
    // Set directly with no step afterwards, so nothing recolours the cells. White on black makes
    // the low byte of a pixel its degree of coverage.
    for (WEXA::MATRIXITEM_INFO* item : screen->m_items) item->color = RGB(255, 255, 255);
    testutil::MemoryCanvas canvas(360, 360);
    RECT all = {0, 0, 360, 360};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    screen->m_bUpdate = 0;
    HDC dc = canvas.dc();
    screen->DrawControl(dc, CRect(0, 0, 360, 360));
    const testutil::PixelBuffer drawn = canvas.Read();
    for (int index : {0, 24, 48}) {
        SCOPED_TRACE(index);
        const RECT r = screen->m_items[size_t(index)]->rect;
        // The expected radius is a quarter of the side, 10 for a cell of 40.
        const double radius = (r.right - r.left) / 4.0;
        // Each corner: the centre of its arc and the direction out of it.
        const struct
        {
            double cx, cy;
            int sx, sy;
        } corners[] = {{r.left + radius, r.top + radius, -1, -1},
                       {r.right - radius, r.top + radius, 1, -1},
                       {r.left + radius, r.bottom - radius, -1, 1},
                       {r.right - radius, r.bottom - radius, 1, 1}};
        for (const auto& c : corners) {
            int blended = 0, stray = 0;
            // Walks from the arc's centre out past the cell's edge: for cell 0, x goes from 20
            // down to 9, while the cell starts at 10. The neighbouring cells are too far away to
            // be touched.
            for (int dy = 0; dy <= int(radius) + 1; ++dy)
                for (int dx = 0; dx <= int(radius) + 1; ++dx) {
                    const int x = int(c.cx) + c.sx * dx, y = int(c.cy) + c.sy * dy;
                    const int level = int(drawn.At(x, y) & 0xFF);
                    // Measures from the middle of the pixel. For cell 0, pixel (10, 10) is 9.5
                    // away on both axes, a distance of about 13.4, so it has to stay dark.
                    const double px = x + 0.5 - c.cx, py = y + 0.5 - c.cy;
                    const double distance = std::sqrt(px * px + py * py);
                    blended += level > 24 && level < 232;
                    // The 1.5 pixels of slack leave room for the smoothed edge itself.
                    stray += distance > radius + 1.5 && level > 64;
                }
            // A hard edge would give only black and white pixels, and so a count of 0.
            EXPECT_GE(blended, 4) << "an unsmoothed corner";
            EXPECT_EQ(stray, 0) << "lit pixels outside the corner's curve";
        }
    }
}

}  // namespace matrixtest
