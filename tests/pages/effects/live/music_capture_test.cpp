// Music the lights hear, through the real capture path: a tone played into the
// test run's sound server reaches the main window's audio capture (the
// monitor of the sink it is played into, this host having no loopback), and
// from there the music light layer of the effect page and the matrix screen's
// music animation, as the window itself wires them at start-up. What they draw
// and what the worker streams to the keyboard follow the tone; in silence they
// rest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "EffectFixture.h"
#include "MComboBox.h"
#include "MTabCtrl.h"
#include "MatrixScreen.h"
#include "NimbrelEffect.h"
#include "RealInput.h"
#include "ScreenshotCompare.h"
#include "TonePlayer.h"
#include "device/DeviceCommands.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MatrixIds.h"

namespace effecttest {
namespace {

using testutil::TonePlayer;

const int kCaptureEffectTab = 3;
const int kCaptureMatrixTab = 2;

// A chord over several octaves: a single sine fills one or two bands of a
// spectrum, too little to tell a consumer that hears from noise.
const std::vector<double> kChord = {110.0, 220.0, 440.0, 880.0, 1760.0, 3520.0, 7040.0};

bool HaveSoundServer()
{
    return GetEnvironmentVariableW(L"PULSE_SERVER", nullptr, 0) > 0;
}

// An RGB565 value that is clearly lit (not the unlit cells' dark grey).
bool Bright(uint16_t v)
{
    return ((v >> 11) & 31) >= 8 || ((v >> 5) & 63) >= 16 || (v & 31) >= 8;
}

bool Bright(COLORREF c)
{
    return GetRValue(c) >= 64 || GetGValue(c) >= 64 || GetBValue(c) >= 64;
}

class MusicCapture : public PageTest
{
protected:
    explicit MusicCapture(const char* model) : PageTest(model) {}

    // The capture records the sound server's recording device: the monitor of
    // the sink the tone goes into. The consumers stay as the window set them.
    void ListenToTheSoundServer()
    {
        Dlg().SetCaptureSource(KeyboardAudio::CaptureSource::DefaultRecording);
        Dlg().StartCapture();
        ASSERT_TRUE(Dlg().HasClient()) << "the sound server's monitor could not be opened";
    }

    // The most lit items seen over a while, pumping the window meanwhile; with
    // `enough`, only until enough(most) holds: a test of what a tone lights
    // need not hear it out (the run's tests that play sound run alone).
    int MostLit(DWORD milliseconds, const std::function<int()>& count,
                const std::function<bool(int)>& enough = nullptr)
    {
        int most = 0;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            most = std::max(most, count());
            if (enough && enough(most)) break;
            h.Pump(50);
        }
        return most;
    }
    // Waits (pumping) until count() drops to at most `limit`.
    bool RestsAtMost(int limit, const std::function<int()>& count, DWORD timeoutMs)
    {
        return h.PumpUntil([&] { return count() <= limit; }, timeoutMs);
    }

    // A combo's choice as the page takes it (the drop-down's own clicks are
    // the combo tests' concern).
    void ChooseFromCombo(UINT id, long data)
    {
        auto* combo = Dlg().CtlAs<WEXA::MComboBox>(id);
        ASSERT_NE(nullptr, combo);
        ASSERT_GE(combo->FindData(data), 0) << "combo " << id << " lists no " << data;
        combo->SelectData(data);
        h.SendControlEvent(id, 2);
        ASSERT_TRUE(h.HandlePosted());
    }

    // The window as a user has it, not above every other window: the fixture
    // keeps it there for its screenshots, and a drop-down list opened from it
    // then lies under it, out of the pointer's reach.
    void InFrontAsUsual()
    {
        HWND window = h.Window();
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        SetForegroundWindow(window);
        h.Pump(50);
    }

    // The page's tab chosen as a user does: a real click on it.
    void ClickTab(int position)
    {
        WEXA::MTabCtrl* tab = Dlg().MainTab();
        ASSERT_NE(tab, nullptr);
        const RECT r = tab->GetItemInfo(position)->rect;
        ASSERT_TRUE(h.ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        ASSERT_TRUE(h.PumpUntil([&] {
            return tab->GetSelectItem() == position && !tab->IsSliding();
        })) << "the tab click was lost";
    }

    // A combo's entry chosen by hand: a real click opens the drop-down, the
    // wheel (real notches, the pointer on the list) brings the entry into
    // sight, whole, and a real click on its row takes it.
    void ChooseByHand(UINT id, long data)
    {
        auto* combo = Dlg().CtlAs<WEXA::MComboBox>(id);
        ASSERT_NE(nullptr, combo);
        const int index = combo->FindData(data);
        ASSERT_GE(index, 0) << "combo " << id << " lists no " << data;
        ASSERT_TRUE(combo->IsVisible() && combo->IsParentVisible()) << "combo " << id << " unseen";
        ASSERT_TRUE(h.ClickAt(combo->GetRect().CenterPoint()));
        WEXA::CComboBoxWnd* popup = nullptr;
        ASSERT_TRUE(h.PumpUntil([&] {
            popup = combo->GetDropDown();
            return popup && IsWindowVisible(popup->GetSafeHwnd()) &&
                   popup->GetList()->GetLastVisible() >= 0;
        })) << "the list of "
            << id << " did not drop down";
        WEXA::CComboBoxList* list = popup->GetList();
        HWND wnd = popup->GetSafeHwnd();
        auto rowOnScreen = [&](int row) {
            InvalidateRect(wnd, nullptr, FALSE);
            UpdateWindow(wnd);
            POINT at = list->GetItemRect(row).CenterPoint();
            ClientToScreen(wnd, &at);
            return at;
        };
        auto pointerTo = [&](POINT screen) {
            testutil::SendPointerInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
            h.Pump(60);
        };
        // Shown whole: a row cut by the list's edge counts as visible to the
        // list, but shows no text.
        auto whole = [&] {
            InvalidateRect(wnd, nullptr, FALSE);
            UpdateWindow(wnd);
            const CRect row = list->GetItemRect(index);
            const CRect area = list->GetRect();
            return row.top >= area.top && row.bottom <= area.bottom;
        };
        pointerTo(rowOnScreen(list->GetFirstVisible()));
        for (int turn = 0; turn < 40 && !whole(); ++turn) {
            // Towards the user (down the list) while the entry lies below.
            const bool down = list->GetItemRect(index).top >= list->GetRect().top;
            ASSERT_TRUE(h.WheelHere(down)) << "a wheel notch never came";
            InvalidateRect(wnd, nullptr, FALSE);
            UpdateWindow(wnd);
        }
        ASSERT_TRUE(whole()) << "entry " << index << " never showed whole: row "
                             << list->GetItemRect(index).top << "-"
                             << list->GetItemRect(index).bottom << " in " << list->GetRect().top
                             << "-" << list->GetRect().bottom << ", rows "
                             << list->GetFirstVisible() << "-" << list->GetLastVisible();
        pointerTo(rowOnScreen(index));
        ASSERT_TRUE(h.PumpUntil([&] { return list->GetHoverItem() == index; }))
            << "the pointer is not on entry " << index << " (hover " << list->GetHoverItem() << ")";
        ASSERT_TRUE(h.ClickHere()) << "the click on the entry never came";
        ASSERT_TRUE(h.HandlePosted());
        ASSERT_TRUE(h.PumpUntil([&] { return combo->GetCurData() == data; }))
            << "combo " << id << " took " << combo->GetCurData() << ", not " << data;
    }
};

class MusicLayerCapture : public MusicCapture
{
protected:
    MusicLayerCapture() : MusicCapture("Kestrova-K87") {}

    WEXA::NimbrelEffect* Panel()
    {
        return Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    }
    // Keys the panel drew lit (their colour is sampled from its picture).
    int DrawnLit()
    {
        int lit = 0;
        Panel()->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* item : Panel()->GetKeyItems())
            if (item->keyCode < 300 && Bright(item->color)) ++lit;
        Panel()->LeaveCriSec();
        return lit;
    }
    // Keys the keyboard's last effect frame shows lit.
    int StreamedLit()
    {
        std::vector<int> leds;
        Panel()->EnterCriSec();
        for (const WEXA::KEYITEM_INFO* item : Panel()->GetKeyItems()) {
            auto it =
                KeyboardDlgTestAccess::Board(Dlg()).keyMaps.keyCodeToLed.find(int(item->keyCode));
            if (item->keyCode < 300 &&
                it != KeyboardDlgTestAccess::Board(Dlg()).keyMaps.keyCodeToLed.end())
                leds.push_back(it->second);
        }
        Panel()->LeaveCriSec();
        const std::vector<uint8_t> frame = LastEffectFrame();
        int lit = 0;
        for (int led : leds)
            if (Bright(LedValue(frame, led))) ++lit;
        return lit;
    }
};

TEST_F(MusicLayerCapture, LayerDrawsAndStreamsATone)
{
    if (!HaveSoundServer())
        GTEST_SKIP() << "No sound server in this run: the capture of a played tone is not tested";
    ASSERT_NO_FATAL_FAILURE(ListenToTheSoundServer());
    OpenTab(kCaptureEffectTab);
    // The page's first mode streams already: the frames are counted from the click.
    const int frames = EffectFrames();
    ClickTabItem(ids::effect::kModeTab, 1);  // music light layers, the LED spectrum layer on
    ASSERT_EQ(2, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
    ASSERT_TRUE(h.PumpUntil([&] { return EffectFrames() > frames + 3; }, 3000));

    auto both = [&] { return std::min(DrawnLit(), StreamedLit()); };
    const int silentDrawn = MostLit(1000, [&] { return DrawnLit(); });
    const int silentStreamed = MostLit(300, [&] { return StreamedLit(); });
    EXPECT_FLOAT_EQ(0.0f, Panel()->GetCurrentVolume()) << "silence heard as sound";

    TonePlayer tone;
    ASSERT_TRUE(tone.Start(kChord, 6.0)) << "cannot play into the sound server";
    float loudest = 0;
    const int quiet = std::max(silentDrawn, silentStreamed);
    const int playing = MostLit(
        3000,
        [&] {
            loudest = std::max(loudest, Panel()->GetCurrentVolume());
            return both();
        },
        [&](int most) { return loudest > 0.1f && most > quiet + 5; });
    tone.Stop();
    RecordProperty("keys_lit_silent", silentStreamed);
    RecordProperty("keys_lit_tone", playing);
    EXPECT_GT(loudest, 0.1f) << "the panel never heard the tone";
    EXPECT_GT(playing, quiet + 5)
        << "the tone neither lights the drawn layer nor reaches the keyboard";

    // Silence again: the layer sinks back to rest, on the panel and the keyboard.
    EXPECT_TRUE(RestsAtMost(
        silentDrawn, [&] { return DrawnLit(); }, 5000));
    EXPECT_TRUE(RestsAtMost(
        silentStreamed, [&] { return StreamedLit(); }, 3000));
}

// The capture listens only while a music mode is in use on the keyboard: the
// effect page's visualiser or music layers, as long as the effect stream runs.
TEST_F(MusicLayerCapture, ListensOnlyWhileAMusicEffectModeIsInUse)
{
    EXPECT_TRUE(Dlg().IsCapturing());
    EXPECT_FALSE(Dlg().IsListening()) << "the home page listens";
    OpenTab(kCaptureEffectTab);
    const struct
    {
        int item;
        int mode;
        bool listening;
    } steps[] = {{2, 3, false}, {0, 1, true}, {3, 5, false}, {1, 2, true}};
    for (const auto& step : steps) {
        ClickTabItem(ids::effect::kModeTab, step.item);
        ASSERT_EQ(step.mode, KeyboardDlgTestAccess::Page<::EffectsPage>(Dlg()).Mode());
        EXPECT_EQ(step.listening, Dlg().IsListening()) << "effect mode " << step.mode;
    }
    // The lighting page stops the effect stream, and the music with it.
    OpenTab(1);
    EXPECT_FALSE(Dlg().IsListening());
    OpenTab(kCaptureEffectTab);
    EXPECT_TRUE(Dlg().IsListening());
}

class MatrixMusicCapture : public MusicCapture
{
protected:
    MatrixMusicCapture() : MusicCapture("Kestrova-K80-Matrix") {}

    WEXA::MatrixScreen* Screen() { return Dlg().CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen); }
    int DrawnLit()
    {
        int lit = 0;
        for (const WEXA::MATRIXITEM_INFO* cell : Screen()->GetKeyItems())
            if (Bright(cell->color)) ++lit;
        return lit;
    }
    int StreamedLit()
    {
        std::vector<uint8_t> frame;
        WithWorkerPaused([&] { frame = keyboard->Block(DeviceCommand::kMatrixFrame); });
        int lit = 0;
        for (size_t i = 0; i + 1 < frame.size() && i < 98; i += 2)
            if (Bright(uint16_t(frame[i] | frame[i + 1] << 8))) ++lit;
        return lit;
    }
};

// The preset mode's music animations, each chosen by hand: the pulse, and the
// bars of the spectrum, whose heights follow the sound.
struct MusicAnimation
{
    long preset;
    const char* name;
};
const MusicAnimation kMusicAnimations[] = {{24, "Pulse"}, {22, "SpectrumBars"}};
void PrintTo(const MusicAnimation& animation, std::ostream* out)
{
    *out << animation.name << " (preset " << animation.preset << ")";
}

class MatrixMusicAnimation : public MatrixMusicCapture,
                             public ::testing::WithParamInterface<MusicAnimation>
{
protected:
    // Cells the window shows lit: the middle of each cell as the screen has it.
    int ShownLit()
    {
        HWND window = h.Window();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        const RECT place = Screen()->GetRect();
        POINT topLeft = {place.left, place.top}, bottomRight = {place.right, place.bottom};
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
        const testutil::PixelBuffer shown =
            testutil::CaptureScreen(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
        int lit = 0;
        for (const WEXA::MATRIXITEM_INFO* cell : Screen()->GetKeyItems()) {
            const RECT& r = cell->rect;
            const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (r.right <= r.left || x >= shown.width || y >= shown.height) continue;
            if (Bright(shown.ColorAt(x, y))) ++lit;
        }
        return lit;
    }
};

TEST_P(MatrixMusicAnimation, DrawsShowsAndStreamsATone)
{
    if (!HaveSoundServer())
        GTEST_SKIP() << "No sound server in this run: the capture of a played tone is not tested";
    ASSERT_NO_FATAL_FAILURE(ListenToTheSoundServer());
    InFrontAsUsual();
    ASSERT_NO_FATAL_FAILURE(ClickTab(kCaptureMatrixTab));
    // The preset mode ("Animations"), then the animation from its list.
    ASSERT_NO_FATAL_FAILURE(ChooseByHand(ids::matrix::kModeCombo, 128));
    ASSERT_NO_FATAL_FAILURE(ChooseByHand(ids::matrix::kPresetCombo, GetParam().preset));
    ASSERT_EQ(GetParam().preset, Screen()->GetPresetMode());
    const int frames = MatrixFrames();
    ASSERT_TRUE(h.PumpUntil([&] { return MatrixFrames() > frames + 3; }, 3000));

    // In silence the animation stands still on a dark grid.
    const int silentDrawn = MostLit(1000, [&] { return DrawnLit(); });
    const int silentStreamed = MostLit(300, [&] { return StreamedLit(); });
    EXPECT_EQ(0, silentDrawn);
    EXPECT_EQ(0, silentStreamed);
    EXPECT_EQ(0, ShownLit());

    TonePlayer tone;
    ASSERT_TRUE(tone.Start(kChord, 6.0)) << "cannot play into the sound server";
    const auto overThree = [](int most) { return most > 3; };
    const int drawn = MostLit(
        2500, [&] { return DrawnLit(); }, overThree);
    const int shown = MostLit(
        500, [&] { return ShownLit(); }, overThree);
    const int streamed = MostLit(
        500, [&] { return StreamedLit(); }, overThree);
    tone.Stop();
    RecordProperty("cells_lit_tone", streamed);
    EXPECT_GT(drawn, 3) << "the preview's animation does not follow the tone";
    EXPECT_GT(shown, 3) << "the window does not show the preview following the tone";
    EXPECT_GT(streamed, 3) << "the tone's animation does not reach the keyboard";

    EXPECT_TRUE(RestsAtMost(
        0, [&] { return DrawnLit(); }, 4000));
    EXPECT_TRUE(RestsAtMost(
        0, [&] { return StreamedLit(); }, 3000));
    EXPECT_TRUE(RestsAtMost(
        0, [&] { return ShownLit(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Presets, MatrixMusicAnimation, ::testing::ValuesIn(kMusicAnimations),
                         [](const ::testing::TestParamInfo<MusicAnimation>& info) {
                             return std::string(info.param.name);
                         });

// The keyboard's own "Music pulse" mode (6): its preview moves with the tone
// and rests in silence.
TEST_F(MatrixMusicCapture, OwnMusicModeFollowsATone)
{
    if (!HaveSoundServer())
        GTEST_SKIP() << "No sound server in this run: the capture of a played tone is not tested";
    ASSERT_NO_FATAL_FAILURE(ListenToTheSoundServer());
    OpenTab(kCaptureMatrixTab);
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::matrix::kModeCombo, 6));
    EXPECT_TRUE(Dlg().IsListening());
    EXPECT_TRUE(RestsAtMost(
        0, [&] { return DrawnLit(); }, 4000));
    TonePlayer tone;
    ASSERT_TRUE(tone.Start(kChord, 4.0)) << "cannot play into the sound server";
    const int drawn = MostLit(
        2500, [&] { return DrawnLit(); }, [](int most) { return most > 3; });
    tone.Stop();
    EXPECT_GT(drawn, 3) << "the preview does not move with the tone";
    EXPECT_TRUE(RestsAtMost(
        0, [&] { return DrawnLit(); }, 4000));
}

// The matrix screen's music animations listen; its other presets do not.
TEST_F(MatrixMusicCapture, ListensOnlyWhileAMusicAnimationRuns)
{
    EXPECT_FALSE(Dlg().IsListening());
    OpenTab(kCaptureMatrixTab);
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::matrix::kModeCombo, 128));
    const struct
    {
        long preset;
        bool listening;
    } steps[] = {{4, false}, {24, true}, {2, false}, {22, true}};
    for (const auto& step : steps) {
        ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::matrix::kPresetCombo, step.preset));
        EXPECT_EQ(step.listening, Dlg().IsListening()) << "preset " << step.preset;
    }
    // Another mode of the screen: nothing listens any more.
    ASSERT_NO_FATAL_FAILURE(ChooseFromCombo(ids::matrix::kModeCombo, 1));
    EXPECT_FALSE(Dlg().IsListening());
}

}  // namespace
}  // namespace effecttest
