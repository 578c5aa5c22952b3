// The effect page's music controls as the user drives them: the visualiser's
// settings reach the visualiser and the profile's music row without the window
// waiting, the light-layer checks and the single colour reach the effect panel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CirclePalette.h"
#include "EffectFixture.h"
#include "ImportPatch.h"
#include "WindowTestHelpers.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MSlider.h"
#include "NimbrelEffect.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"

namespace effecttest {
namespace {

const int kMusicEffectTab = 3;

// The sleeps this thread asks for while the watch lives: Sleep, SleepEx and
// nanosleep (std::this_thread's) as the program's own code (linked into the
// test program), the library and the C++ runtime import them. Other threads'
// sleeps are passed on uncounted.
class ThreadSleeps
{
public:
    ThreadSleeps()
    {
        // The system's functions found before any patch.
        RealSleepEx(0, FALSE);
        timespec none{0, 0};
        OnNanosleep(&none, nullptr);
        thread_ = GetCurrentThreadId();
        count_ = 0;
        asked_ = 0;
        for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L"Wexa.dll",
                                    L"libwinpthread-1.dll", L"libstdc++-6.dll"}) {
            HMODULE module = GetModuleHandleW(name);
            patches_.push_back(std::make_unique<testutil::ImportPatch>(
                module, "kernel32.dll", "Sleep", reinterpret_cast<void*>(&OnSleep)));
            patches_.push_back(std::make_unique<testutil::ImportPatch>(
                module, "kernel32.dll", "SleepEx", reinterpret_cast<void*>(&OnSleepEx)));
            patches_.push_back(std::make_unique<testutil::ImportPatch>(
                module, "libwinpthread-1.dll", "nanosleep", reinterpret_cast<void*>(&OnNanosleep)));
        }
    }
    ~ThreadSleeps()
    {
        patches_.clear();
        thread_ = 0;
    }
    // Whether the program's own calls of Sleep are seen.
    bool Watching() const { return patches_[0]->Patched(); }
    unsigned Count() const { return count_; }
    DWORD AskedMs() const { return asked_; }

private:
    static void Note(DWORD ms)
    {
        if (GetCurrentThreadId() != thread_) return;
        ++count_;
        asked_ += ms;
    }
    // The system's own, not through this program's (patched) import table.
    static DWORD RealSleepEx(DWORD ms, BOOL alertable)
    {
        using SleepExFunction = DWORD(WINAPI*)(DWORD, BOOL);
        static const auto real = reinterpret_cast<SleepExFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SleepEx")));
        return real(ms, alertable);
    }
    static VOID WINAPI OnSleep(DWORD ms)
    {
        Note(ms);
        RealSleepEx(ms, FALSE);
    }
    static DWORD WINAPI OnSleepEx(DWORD ms, BOOL alertable)
    {
        Note(ms);
        return RealSleepEx(ms, alertable);
    }
    static int OnNanosleep(const timespec* asked, timespec* left)
    {
        using NanosleepFunction = int (*)(const timespec*, timespec*);
        static const auto real = reinterpret_cast<NanosleepFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"libwinpthread-1.dll"), "nanosleep")));
        Note(asked ? DWORD(asked->tv_sec * 1000 + asked->tv_nsec / 1000000) : 0);
        return real(asked, left);
    }

    static inline std::atomic<DWORD> thread_{0};
    static inline std::atomic<unsigned> count_{0};
    static inline std::atomic<DWORD> asked_{0};
    std::vector<std::unique_ptr<testutil::ImportPatch>> patches_;
};

class MusicTest : public PageTest
{
protected:
    MusicTest() : PageTest("Kestrova-K87") {}

    MusicLayerData Row()
    {
        MusicLayerData row;
        EXPECT_TRUE(Db().GetMusicLayer(Profile(), row));
        return row;
    }
    WEXA::NimbrelEffect* Panel()
    {
        return Dlg().CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview);
    }
    bool HasLayer(int type)
    {
        for (const WEXA::LIGHTLAYER_INFO& layer : Panel()->GetLightLayers())
            if (layer.type == type) return true;
        return false;
    }
};

TEST_F(MusicTest, NewProfileRowShowsOnTheControls)
{
    OpenTab(kMusicEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    const MusicLayerData row = Row();
    EXPECT_EQ(4, row.foremode);
    EXPECT_EQ(300, row.fore_amplitude);
    EXPECT_EQ(4, Dlg().CtlAs<WEXA::MComboBox>(ids::music::kForegroundModeCombo)->GetCurData());
    EXPECT_EQ(30, Dlg().CtlAs<WEXA::MSlider>(ids::music::kAmplitudeSlider)->GetProgress());
    EXPECT_EQ(0, Dlg().CtlAs<WEXA::MComboBox>(ids::music::kBackgroundModeCombo)->GetCurData());
    EXPECT_EQ(100,
              Dlg().CtlAs<WEXA::MSlider>(ids::music::kBackgroundBrightnessSlider)->GetProgress());
    EXPECT_EQ(100, Dlg().CtlAs<WEXA::MSlider>(ids::music::kLightBrightnessSlider)->GetProgress());
    EXPECT_EQ(300, KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().GetAmplitude());
    EXPECT_EQ(300, Dlg().GetWaveGain());
    EXPECT_EQ(4,
              KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).Visualiser().GetForegroundScheme());
    EXPECT_EQ(4, KeyboardDlgTestAccess::Page<::MusicPage>(Dlg()).ForeMode().load());
    // Layer type 1 is set up again with its check.
    EXPECT_TRUE(HasLayer(1));
    EXPECT_EQ(1, Dlg().CtlAs<WEXA::CCheckButton>(ids::music::kLayerCheckFirst)->GetCheck());
}

TEST_F(MusicTest, VisualiserControlsReachTheVisualiserAndTheRowAtOnce)
{
    OpenTab(kMusicEffectTab);
    ClickTabItem(ids::effect::kModeTab, 0);
    KeyboardDlg& dlg = Dlg();
    Visualizer& v = KeyboardDlgTestAccess::Page<::MusicPage>(dlg).Visualiser();
    const struct
    {
        UINT id;
        int value;  // combo data or slider position
        int (*setting)(KeyboardDlg&);
        int expectedSetting;
        int MusicLayerData::*field;
        int expectedField;
    } cases[] = {
        {194, 7,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d).Visualiser().GetForegroundScheme();
         },
         7, &MusicLayerData::foremode, 7},
        {194, 22,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d).ForeMode().load();
         },
         22, &MusicLayerData::foremode, 22},
        {196, 45,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d).Visualiser().GetAmplitude();
         },
         450, &MusicLayerData::fore_amplitude, 450},
        {196, 45, [](KeyboardDlg& d) { return d.GetWaveGain(); }, 450,
         &MusicLayerData::fore_amplitude, 450},
        {200, 11,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d).Visualiser().GetBackgroundScheme();
         },
         11, &MusicLayerData::backmode, 11},
        {202, 35,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d)
                 .Visualiser()
                 .GetBackgroundBrightness();
         },
         35, &MusicLayerData::backb_right, 35},
        {198, 0,
         [](KeyboardDlg& d) {
             return KeyboardDlgTestAccess::Page<::MusicPage>(d)
                 .Visualiser()
                 .GetForegroundBrightness();
         },
         0, &MusicLayerData::light_right, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " value " << c.value);
        if (c.id == 194 || c.id == 200)
            dlg.CtlAs<WEXA::MComboBox>(c.id)->SelectData(c.value);
        else
            dlg.CtlAs<WEXA::MSlider>(c.id)->SetProgress(c.value);
        v.SetActive(false);
        {
            // The window's thread is never put to sleep while it takes the
            // change: nothing pauses the render thread around it (the render
            // flag cleared and 150 ms slept per change, as it once did).
            ThreadSleeps sleeps;
            ASSERT_TRUE(sleeps.Watching());
            EXPECT_EQ(1, h.SendControlEvent(c.id, 2));
            EXPECT_EQ(0u, sleeps.Count()) << "the window slept " << sleeps.AskedMs() << " ms";
        }
        // The setting is there as soon as the control's event returns: the
        // render thread's next frame draws with it.
        EXPECT_EQ(c.expectedSetting, c.setting(dlg));
        EXPECT_TRUE(v.IsActive());
        EXPECT_EQ(c.expectedField, Row().*c.field);
    }
}

TEST_F(MusicTest, LayerChecksAddAndRemoveTheirType)
{
    OpenTab(kMusicEffectTab);
    ClickTabItem(ids::effect::kModeTab, 1);
    auto* check = Dlg().CtlAs<WEXA::CCheckButton>(ids::music::kLayerCheck5);
    ASSERT_EQ(0, check->GetCheck());
    ASSERT_TRUE(h.Click(ids::music::kLayerCheck5));
    EXPECT_EQ(1, check->GetCheck());
    EXPECT_TRUE(HasLayer(5));
    ASSERT_TRUE(h.Click(ids::music::kLayerCheck5));
    EXPECT_EQ(0, check->GetCheck());
    EXPECT_FALSE(HasLayer(5));
    ASSERT_TRUE(h.Click(ids::music::kLayerCheck5));
    EXPECT_TRUE(HasLayer(5));
}

TEST_F(MusicTest, ColourFieldsClampAndEndTheRainbow)
{
    OpenTab(kMusicEffectTab);
    ClickTabItem(ids::effect::kModeTab, 1);
    ASSERT_TRUE(h.Click(ids::music::kColourfulCheck));
    ASSERT_TRUE(Panel()->GetMusicColorful());
    auto* red = Dlg().CtlAs<WEXA::MEdit>(ids::music::kRedField);
    auto* green = Dlg().CtlAs<WEXA::MEdit>(ids::music::kGreenField);
    auto* blue = Dlg().CtlAs<WEXA::MEdit>(ids::music::kBlueField);
    red->SetEditText(L"0");
    green->SetEditText(L"x");
    blue->SetEditText(L"300");
    EXPECT_EQ(1, h.SendControlEvent(ids::music::kBlueField, 26));
    EXPECT_EQ(L"255", std::wstring(blue->GetEditText()));
    EXPECT_EQ(RGB(0, 0, 255), Panel()->GetMusicColor());
    EXPECT_FALSE(Panel()->GetMusicColorful());
    EXPECT_EQ(0, Dlg().CtlAs<WEXA::CCheckButton>(ids::music::kColourfulCheck)->GetCheck());
    // Other events of the field change nothing.
    blue->SetEditText(L"12");
    h.SendControlEvent(ids::music::kBlueField, 2);
    EXPECT_EQ(RGB(0, 0, 255), Panel()->GetMusicColor());
    // A default colour button fills the fields.
    ASSERT_TRUE(h.Click(ids::music::kDefaultColour5));  // 0xFF0000: blue
    EXPECT_EQ(COLORREF(0xFF0000), Panel()->GetMusicColor());
    EXPECT_EQ(L"0", std::wstring(red->GetEditText()));
    EXPECT_EQ(L"255", std::wstring(blue->GetEditText()));
}

// The colour area shows one colour in every part: on arrival the fields read
// the red the swatch and the panel start with and the wheel's marker sits on
// red; a default colour (clicked) moves the marker, the fields and the swatch
// with it, and a click on the wheel the fields and the swatch. The fields are
// read as drawn: a field that took the number without drawing it anew went
// on showing the red.
TEST_F(MusicTest, FieldsSwatchAndWheelShowOneColour)
{
    OpenTab(kMusicEffectTab);
    ClickTabItem(ids::effect::kModeTab, 1);
    h.Pump(60);  // the wheel is drawn, its colours known
    auto* wheel = Dlg().CtlAs<WEXA::CirclePalette>(ids::music::kPalette);
    auto* swatch = Dlg().CtlAs<WEXA::CColorButton>(ids::music::kColourSwatch);
    auto fields = [&] {
        h.PaintNow();
        std::wstring text;
        for (UINT id : {181u, 182u, 183u}) {
            auto* field = Dlg().CtlAs<WEXA::MEdit>(id);
            EXPECT_EQ(std::wstring(field->GetEditText()), std::wstring(field->GetShownText()))
                << "field " << id << " shows another number than it holds";
            text += std::wstring(field->GetShownText()) + L" ";
        }
        return text;
    };
    auto numbers = [](COLORREF c) {
        return std::to_wstring(GetRValue(c)) + L" " + std::to_wstring(GetGValue(c)) + L" " +
               std::to_wstring(GetBValue(c)) + L" ";
    };
    auto markerColour = [&] { return testutil::WheelMarkerColour(wheel); };
    auto similar = [](COLORREF a, COLORREF b) { return testutil::ColoursAlike(a, b, 60); };
    EXPECT_EQ(COLORREF(0x0000FF), Panel()->GetMusicColor());
    EXPECT_EQ(COLORREF(0x0000FF), swatch->GetColor());
    EXPECT_EQ(L"255 0 0 ", fields());
    EXPECT_TRUE(similar(markerColour(), 0x0000FF))
        << "the marker sits on 0x" << std::hex << markerColour() << ", not on red";

    const struct
    {
        UINT id;
        COLORREF colour;
    } swatches[] = {{ids::music::kDefaultColourFirst + 2, 0x00FFFF},  // yellow
                    {ids::music::kDefaultColour4, 0x00FF00}};         // green
    for (const auto& pick : swatches) {
        SCOPED_TRACE(pick.id);
        ASSERT_TRUE(h.ClickAt(Dlg().Ctl(pick.id)->GetRect().CenterPoint()));
        ASSERT_TRUE(h.HandlePosted());
        EXPECT_EQ(numbers(pick.colour), fields());
        EXPECT_EQ(pick.colour, Panel()->GetMusicColor());
        EXPECT_EQ(pick.colour, wheel->GetSelectColor());
        EXPECT_EQ(pick.colour, swatch->GetColor());
        EXPECT_TRUE(similar(markerColour(), pick.colour))
            << "the marker sits on 0x" << std::hex << markerColour();
    }
    // A click on the wheel, a quarter of its width left of the middle.
    const CRect area = wheel->GetRect();
    ASSERT_TRUE(h.ClickAt(POINT{area.CenterPoint().x - area.Width() / 4, area.CenterPoint().y}));
    ASSERT_TRUE(h.HandlePosted());
    const COLORREF picked = wheel->GetSelectColor();
    EXPECT_NE(COLORREF(0x00FF00), picked) << "the click picked nothing";
    EXPECT_EQ(numbers(picked), fields());
    EXPECT_EQ(picked, swatch->GetColor());
}

}  // namespace
}  // namespace effecttest
