// The keyboard picture's look kept between paints: drawn again only where a
// key's drawing, another of the drawing's inputs or what lies behind it
// changed, and then the same, pixel for pixel, as the whole picture drawn
// afresh by a control that never drew it before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KeyboardCtrl.h"
#include "KeyboardLayout.h"
#include "Manager.h"
#include "WidgetHost.h"

namespace kbtest {

using WEXA::KeyboardCtrl;

// Where the tests place the picture (the k87 picture is 882 x 310).
const CRect kLookPlace(100, 60, 982, 370);
const int kLookEsc = 0x29, kLookA = 0x04, kLookSpace = 0x2C, kLookF5 = 0x3E;

class KeyboardLookTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        layout = ReadLayout(L"kestrova_k87");
        kept = Made(58);
        ASSERT_NE(kept, nullptr);
        fresh = Made(59);
        ASSERT_NE(fresh, nullptr);
    }
    void TearDown() override
    {
        WEXA::Manager::m_select_color = selectColour;
        WEXA::Manager::SetFontName(fontName);
        WidgetTest::TearDown();
    }
    KeyboardCtrl* Made(UINT id)
    {
        auto* k = host.Make<KeyboardCtrl>(L"KeyboardCtrl", id, CRect());
        if (!k) return nullptr;
        EXPECT_EQ(k->SetImage(L"img_key_bkg.png", 4), 1);
        FillFromLayout(k, layout, kLookPlace);
        return k;
    }
    // The control that draws the whole picture afresh: one made anew, that
    // keeps nothing of an earlier drawing, given `set` (what the kept one was
    // given).
    void Afresh(const std::function<void(KeyboardCtrl*)>& set)
    {
        host.engine.RemoveControl(fresh);
        fresh = Made(59);
        ASSERT_NE(fresh, nullptr);
        set(fresh);
    }

    // The window's pixels behind the picture: a pattern that a seed changes
    // in one block (under the keys at `block`).
    void FillBehind(testutil::MemoryCanvas& canvas, int seed, CRect block) const
    {
        uint32_t* bits = canvas.bits();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t p = 0xFF000000u | ((x * 7 + y * 3) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 |
                             ((y * 5) & 0xFF);
                if (block.PtInRect(CPoint(x, y))) p ^= static_cast<uint32_t>(seed) * 0x00103050u;
                bits[static_cast<size_t>(y) * kWidth + x] = p;
            }
    }
    // The control drawn stale over the pattern, as a paint draws it after a
    // repaint request; with `whole`, its look let go first (drawn whole).
    // With `stale` false, drawn as a paint that only shows more of the
    // window draws it (nothing asked for a repaint). With a `shown` part, the
    // paint draws that part of the window only: elsewhere the window's
    // picture holds what an earlier paint left there (`left`).
    testutil::PixelBuffer Draw(KeyboardCtrl* k, bool whole, int seed, CRect block,
                               bool stale = true, CRect shown = CRect(0, 0, kWidth, kHeight),
                               uint32_t left = 0xFF20E0A0)
    {
        testutil::MemoryCanvas canvas(kWidth, kHeight);
        FillBehind(canvas, seed, block);
        uint32_t* bits = canvas.bits();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!shown.PtInRect(CPoint(x, y))) bits[static_cast<size_t>(y) * kWidth + x] = left;
        if (whole) k->ReleaseMemDC();
        if (stale) k->SetUpdate(0, 0);
        HDC dc = canvas.dc();
        k->DrawControl(dc, shown);
        return canvas.Read();
    }
    // The key's rectangle in the window.
    CRect Hit(int code) const
    {
        for (const LayoutKey& key : layout.keys)
            if (key.code == code) {
                CRect r = key.rect;
                r.OffsetRect(kLookPlace.left + 20, kLookPlace.top + 25);
                return r;
            }
        return CRect();
    }
    static std::string FirstDifference(const testutil::PixelBuffer& a,
                                       const testutil::PixelBuffer& b)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        return "";
    }

    Layout layout;
    KeyboardCtrl* kept = nullptr;
    KeyboardCtrl* fresh = nullptr;
    const Gdiplus::Color selectColour = WEXA::Manager::m_select_color;
    const CString fontName = WEXA::Manager::GetFontName();
};

// Each change an owner or the worker makes, in each mode: the kept look,
// drawn again only where the change reaches, shows what the whole picture
// drawn afresh shows, and for a change of one key only the keys around it
// are drawn again.
TEST_F(KeyboardLookTest, ALookDrawnAgainInPartIsTheWholePictureDrawnAfresh)
{
    struct Step
    {
        const char* name;
        std::function<void(KeyboardCtrl*)> change;
        bool oneKey;  // reaches one key and its neighbours only
    };
    const CPoint esc = Hit(kLookEsc).CenterPoint(), a = Hit(kLookA).CenterPoint();
    const std::vector<Step> steps = {
        {"a key's colour", [](KeyboardCtrl* k) { k->SetKeyColor(kLookEsc, RGB(200, 30, 40)); },
         true},
        {"a key checked", [](KeyboardCtrl* k) { k->SetKeyCheck(kLookA, 1); }, true},
        {"a key's legend", [](KeyboardCtrl* k) { k->SetKeyDesc(kLookF5, L"F5 Home"); }, false},
        {"a key's function name",
         [](KeyboardCtrl* k) { k->SetKeyItemInfo(kLookSpace, L"Volume up", 2, L"tip"); }, true},
        // Signs too wide for the cap even at the smallest size are drawn past
        // its sides.
        {"a function name wider than its key",
         [](KeyboardCtrl* k) { k->SetKeyItemInfo(kLookEsc, L"%%%%%%%%%%%%", 2, L"tip"); }, true},
        {"that name shorter again",
         [](KeyboardCtrl* k) { k->SetKeyItemInfo(kLookEsc, L"%", 2, L"tip"); }, true},
        {"the pointer over a key", [esc](KeyboardCtrl* k) { k->OnControlMouseMove(0, esc); }, true},
        {"the pointer to another key", [a](KeyboardCtrl* k) { k->OnControlMouseMove(0, a); }, true},
        {"a key pressed",
         [a](KeyboardCtrl* k) {
             k->OnControlLButtonDown(MK_LBUTTON, a);
             k->OnControlLButtonUp(0, a);
         },
         true},
        {"the pointer gone",
         [](KeyboardCtrl* k) { k->OnControlMouseMove(0, CPoint(kLookPlace.left + 2, 400)); }, true},
        {"every key's colour", [](KeyboardCtrl* k) { k->ResetAllItemsColor(RGB(20, 120, 230)); },
         false},
        {"the brightness", [](KeyboardCtrl* k) { k->SetLightBrightness(0.4f); }, false},
        {"a light strip",
         [](KeyboardCtrl* k) {
             WEXA::LIGHT_STRIP strip;
             strip.rcStrip = {10, 2, 400, 8};
             strip.colours = {RGB(255, 0, 0), RGB(0, 0, 255)};
             k->SetLightStrips({strip});
         },
         false},
        {"the text colour", [](KeyboardCtrl* k) { k->SetTextColor(Gdiplus::Color(0xFF40C040)); },
         false},
        {"the selection colour",
         [](KeyboardCtrl*) { WEXA::Manager::m_select_color = Gdiplus::Color(0xFFE0A000); }, false},
        {"selection by frame", [](KeyboardCtrl* k) { k->EnableFrameSelect(1); }, false},
        // The language's font the settings page sets, and back: every
        // control's face resolves to it.
        {"a Chinese language's font",
         [](KeyboardCtrl*) { WEXA::Manager::SetFontName(L"WenQuanYi Micro Hei"); }, false},
        {"back to the English font",
         [this](KeyboardCtrl*) { WEXA::Manager::SetFontName(fontName); }, false},
        // The picture offset moves the keys and the lit strips.
        {"the picture offset", [](KeyboardCtrl* k) { k->SetControlRect(k->GetRect()); }, false},
        {"another key-cap strip", [](KeyboardCtrl* k) { k->SetImage(L"img_button.png", 4); },
         false},
        {"another picture",
         [](KeyboardCtrl* k) { k->SetKeyboardImage(L"keyboard\\kestrova_k104.png"); }, false},
    };
    // From the picture's margin, where the window shows through, into the
    // first key.
    const CRect under(kLookPlace.left + 4, kLookPlace.top + 4, Hit(kLookEsc).left + 10,
                      Hit(kLookEsc).top + 10);
    for (int mode : {101, 103, 100, 104}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        WEXA::Manager::m_select_color = selectColour;
        WEXA::Manager::SetFontName(fontName);
        // What the kept control was given so far, given to each control
        // made afresh.
        std::vector<std::function<void(KeyboardCtrl*)>> given = {[mode](KeyboardCtrl* k) {
            k->SetKeyboardCtrlMode(mode);
            k->SetLightBrightness(1.0f);
            k->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        }};
        auto giveAll = [&given](KeyboardCtrl* k) {
            for (const auto& give : given) give(k);
        };
        ASSERT_EQ(kept->SetImage(L"img_key_bkg.png", 4), 1);
        FillFromLayout(kept, layout, kLookPlace);
        kept->SetLightStrips({});
        kept->EnableFrameSelect(0);
        giveAll(kept);
        Afresh(giveAll);
        int seed = 0;
        EXPECT_EQ(FirstDifference(Draw(kept, true, seed, under), Draw(fresh, true, seed, under)),
                  "");
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(kept);
            given.push_back(step.change);
            Afresh(giveAll);
            const size_t drawn = kept->GetKeysDrawn();
            const testutil::PixelBuffer part = Draw(kept, false, seed, under);
            EXPECT_EQ(FirstDifference(part, Draw(fresh, true, seed, under)), "");
            if (step.oneKey && (mode == 101 || mode == 103)) {
                EXPECT_LT(kept->GetKeysDrawn() - drawn, 12u);
            }
            // What lies behind a few keys changes too.
            ++seed;
            EXPECT_EQ(
                FirstDifference(Draw(kept, false, seed, under), Draw(fresh, true, seed, under)),
                "");
        }
    }
}

// A paint that draws a part of the window only (another window over the
// rest) leaves elsewhere what an earlier paint left: the look drawn in that
// paint over those pixels is drawn again where a later paint shows them,
// though nothing asked for a repaint.
TEST_F(KeyboardLookTest, ALookDrawnOverWhatAnEarlierPaintLeftIsDrawnAgainWhereShown)
{
    const CRect none;
    for (int mode : {101, 103, 100, 104}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        auto give = [mode](KeyboardCtrl* k) {
            k->SetKeyboardCtrlMode(mode);
            k->SetKeyColor(kLookEsc, RGB(200, 30, 40));
            k->SetKeyDesc(kLookF5, L"F5 Home");
        };
        FillFromLayout(kept, layout, kLookPlace);
        kept->SetKeyboardCtrlMode(mode);
        Draw(kept, true, 0, none);
        // The keys change while another window covers the right of the
        // picture: the paint draws the left only.
        give(kept);
        const CRect shownLeft(0, 0, kLookPlace.CenterPoint().x, kHeight);
        Draw(kept, false, 0, none, true, shownLeft);
        // The other window goes: a paint shows the rest.
        const testutil::PixelBuffer exposed = Draw(kept, false, 0, none, false);
        Afresh(give);
        EXPECT_EQ(FirstDifference(exposed, Draw(fresh, true, 0, none)), "");
    }
}

// A look made stale with nothing changed (a repaint request of the worker,
// a control behind it drawn again alike) draws no key again; a key's change
// draws that key and its neighbours, and what lies behind changed under one
// key draws the keys over it.
TEST_F(KeyboardLookTest, AStaleLookDrawsAgainOnlyTheKeysWhoseDrawingChanged)
{
    kept->SetKeyboardCtrlMode(103);
    const CRect none;
    const testutil::PixelBuffer first = Draw(kept, false, 0, none);
    const size_t all = kept->GetKeysDrawn();
    EXPECT_EQ(all, layout.keys.size());
    for (int again = 0; again < 3; ++again) {
        kept->SetKeyboardCtrlMode(103);  // the worker sets what it was
        kept->SetLightBrightness(1.0f);
        EXPECT_EQ(FirstDifference(Draw(kept, false, 0, none), first), "");
    }
    EXPECT_EQ(kept->GetKeysDrawn(), all);
    kept->SetKeyColor(kLookA, RGB(10, 200, 10));
    const testutil::PixelBuffer lit = Draw(kept, false, 0, none);
    const size_t one = kept->GetKeysDrawn() - all;
    EXPECT_GE(one, 1u);
    EXPECT_LT(one, 12u);
    EXPECT_NE(lit.At(Hit(kLookA).left + 4, Hit(kLookA).top + 4),
              first.At(Hit(kLookA).left + 4, Hit(kLookA).top + 4));
    const CRect block(Hit(kLookEsc).left + 2, Hit(kLookEsc).top + 2, Hit(kLookEsc).left + 8,
                      Hit(kLookEsc).top + 8);
    Draw(kept, false, 1, block);
    const size_t behind = kept->GetKeysDrawn() - all - one;
    EXPECT_GE(behind, 1u);
    EXPECT_LT(behind, 12u);
}

}  // namespace kbtest
