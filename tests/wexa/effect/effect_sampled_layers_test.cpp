// While the music layers are only sampled at the keys (off screen, or under
// the keyboard picture), the panel leaves out the cells that reach no key's
// pixel, and works out the colour of some fills (the cells, the bars, the
// gradient rectangles) at the sampled pixels itself. Every key must still read exactly
// the colour the full drawing has there: keys on cell edges and corners, cells
// at odd sub-pixel offsets, layers reaching past the picture's edges, a moved
// picture, small LED keys, keys sharing a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EffectFixture.h"
#include "SharedPicture.h"
#include "WindowTestHelpers.h"

namespace effecttest {

namespace {

struct LayerSetup
{
    int type;
    CRect rect;
    float scale;
    int colorful;
};

struct SampledCase
{
    const char* what;
    std::vector<LayerSetup> layers;
    POINT offset;  // the picture offset
};

// The pixel a key is sampled at, for a key placed at rect (before the offset).
POINT SampleOf(const CRect& r, POINT offset)
{
    const int x = r.left + offset.x, y = r.top + offset.y;
    return r.Width() >= 10 ? POINT{x + 20, y + 10} : POINT{x + 3, y + 3};
}

void Music(WEXA::NimbrelEffect& panel, int frame)
{
    float s32[32], s64[64];
    for (int i = 0; i < 32; ++i) s32[i] = 0.35f + 0.3f * std::sin(frame * 0.7f + i * 0.9f);
    for (int i = 0; i < 64; ++i) s64[i] = 0.3f + 0.28f * std::sin(frame * 0.4f + i * 0.45f);
    panel.SetExternalAudioData(0.8f, 0.9f, 0.6f, 80, 110.0f);
    panel.SetFFTSpectrum(s32, s64);
    panel.SetBeatData(frame % 2 == 0, 0.7f, 120, 0.6f, 0.4f, 0.3f);
}

}  // namespace

class SampledLayersTest : public EffectTest
{
protected:
    // About 400 keys (and a dozen on the same pixels) sampling pseudo-random pixels across (and a little
    // beyond) the picture, some of them small LED items.
    void AddScatteredKeys()
    {
        unsigned state = 12345;
        auto next = [&state](int range) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 8) % static_cast<unsigned>(range));
        };
        std::vector<CRect> placed;
        for (int i = 0; i < 400; ++i) {
            const int x = next(1010) - 25, y = next(410) - 15;
            const CRect r = i % 7 == 0 ? CRect(x, y, x + 6, y + 6) : CRect(x, y, x + 40, y + 40);
            panel->AddKeyItem(L"", static_cast<DWORD>(2000 + i), r, i % 19, i % 6);
            placed.push_back(r);
        }
        // Keys read from the pixel of another: a translucent fill must be
        // laid over that pixel once.
        for (int i = 0; i < 12; ++i)
            panel->AddKeyItem(L"", static_cast<DWORD>(2400 + i),
                              placed[static_cast<size_t>(i) * 31], i % 19, i % 6);
    }
    // The full drawing of every layer, read at each key's sample pixel.
    std::vector<COLORREF> FullDrawingAtKeys(POINT offset)
    {
        std::vector<COLORREF> colours;
        {
            Gdiplus::Bitmap surface(1000, 400, PixelFormat32bppRGB);
            {
                Gdiplus::Graphics g(&surface);
                g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
                g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
                g.Clear(Gdiplus::Color(0xFF000000));
                panel->DrawMusicEffect(g);
            }
            for (const WEXA::KEYITEM_INFO* item : panel->m_keyItems) {
                const POINT p = SampleOf(item->rect, offset);
                Gdiplus::Color c;
                if (p.x < 0 || p.y < 0 || p.x >= 1000 || p.y >= 400)
                    colours.push_back(0);
                else if (surface.GetPixel(p.x, p.y, &c) == Gdiplus::Ok)
                    colours.push_back(RGB(c.GetR(), c.GetG(), c.GetB()));
                else
                    colours.push_back(0xFFFFFFFF);
            }
        }
        return colours;
    }
    void ExpectKeys(const std::vector<COLORREF>& expected, const std::string& what)
    {
        ASSERT_EQ(expected.size(), panel->m_keyItems.size());
        int wrong = 0;
        // One step per channel is allowed: the worked-out colours follow the
        // drawing's float arithmetic, which a 32-bit build may round the other
        // way; a key one step off is the same colour on the keyboard.
        auto oneStepApart = [](COLORREF a, COLORREF b) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                if (d > 1 || d < -1) return false;
            }
            return (a >> 24) == (b >> 24);
        };
        for (size_t i = 0; i < expected.size(); ++i) {
            if (oneStepApart(KeyColor(static_cast<int>(i)), expected[i])) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << what << ": key " << i << " at ("
                              << SampleOf(panel->m_keyItems[i]->rect, panel->GetPictureOffset()).x
                              << ", "
                              << SampleOf(panel->m_keyItems[i]->rect, panel->GetPictureOffset()).y
                              << ") reads " << std::hex << KeyColor(static_cast<int>(i))
                              << ", the full drawing has " << expected[i];
        }
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(SampledLayersTest, KeysReadWhatTheFullDrawingHas)
{
    const std::vector<SampledCase> cases = {
        {"LED spectrum over the whole picture", {{1, CRect(0, 0, 1000, 400), 1.0f, 1}}, {0, 0}},
        {"LED spectrum and horizontal bars at odd offsets, past the edges",
         {{1, CRect(3, 5, 1003, 397), 1.0f, 1}, {5, CRect(-37, 11, 611, 389), 1.0f, 0}},
         {7, 3}},
        {"scaled layers of odd sizes",
         {{5, CRect(101, 33, 878, 371), 1.3f, 1}, {1, CRect(250, 60, 733, 299), 0.77f, 0}},
         {-11, 5}},
        {"the bench's three layers and a ring",
         {{1, CRect(0, 0, 1000, 400), 1.0f, 1},
          {17, CRect(0, 0, 1000, 400), 1.0f, 1},
          {5, CRect(0, 0, 1000, 400), 1.0f, 1},
          {20, CRect(200, 50, 900, 350), 1.0f, 0}},
         {2, -4}},
        {"plain gravity field past the edges, cells across the top left corner",
         {{1, CRect(-20, -9, 380, 150), 1.0f, 0},
          {17, CRect(-120, -40, 700, 300), 1.0f, 0},
          {5, CRect(600, -30, 1050, 180), 1.1f, 1}},
         {0, 0}},
        {"the plain bar layers, overlapping, past the edges",
         {{2, CRect(-31, 7, 517, 393), 1.0f, 1},
          {3, CRect(400, -20, 1020, 260), 1.0f, 0},
          {6, CRect(13, 150, 700, 421), 1.2f, 1},
          {7, CRect(555, 101, 999, 399), 0.8f, 0}},
         {5, -2}},
        {"the layers with soft discs and glows",
         {{12, CRect(0, 0, 500, 400), 1.0f, 1},
          {14, CRect(500, 0, 1000, 200), 1.0f, 1},
          {15, CRect(500, 200, 1000, 400), 1.0f, 1},
          {16, CRect(100, 100, 600, 380), 1.0f, 1},
          {19, CRect(-50, 20, 450, 250), 1.0f, 1},
          {17, CRect(333, 17, 987, 391), 0.9f, 1},
          {20, CRect(420, 10, 990, 330), 1.0f, 1}},
         {-3, 6}},
        {"the radial layers: pens with round caps, gradient discs and hearts",
         {{4, CRect(0, 0, 600, 400), 1.0f, 1},
          {8, CRect(300, -40, 1000, 380), 1.0f, 0},
          {9, CRect(-60, 50, 520, 410), 1.1f, 1},
          {11, CRect(450, 20, 990, 390), 1.0f, 0}},
         {4, -3}},
        {"the plain wave and scene layers over each other, past the edges",
         {{15, CRect(0, 0, 1000, 400), 1.0f, 0},
          {10, CRect(0, 0, 1000, 400), 1.0f, 1},
          {13, CRect(-30, 100, 700, 400), 1.0f, 0},
          {14, CRect(200, 0, 1000, 400), 1.0f, 0},
          {19, CRect(0, 0, 1000, 400), 1.0f, 0},
          {20, CRect(-100, -50, 700, 380), 1.0f, 0},
          {12, CRect(500, 0, 1000, 400), 0.9f, 0},
          {16, CRect(0, 0, 1000, 400), 1.0f, 0}},
         {-2, 3}},
        {"the afternoon sun, triangles, rays and a disc in colour",
         {{15, CRect(333, 41, 777, 359), 1.0f, 1},
          {13, CRect(520, 150, 1040, 430), 1.0f, 1},
          {11, CRect(600, 0, 1000, 300), 1.2f, 1},
          {8, CRect(40, 30, 420, 300), 0.9f, 1}},
         {1, 1}},
        {"flames in colour and plain, past the edges",
         {{18, CRect(-20, -30, 640, 390), 1.0f, 1}, {14, CRect(0, 0, 500, 300), 1.0f, 1}},
         {0, 0}},
        {"plain flames over the whole picture", {{18, CRect(0, 0, 1000, 400), 1.0f, 0}}, {3, -2}},
    };
    panel->SetNimbrelMode(2);
    AddScatteredKeys();
    // A keyboard picture: on screen the layers are then only sampled too.
    const auto picture =
        std::make_shared<WEXA::SharedPicture>(new Gdiplus::Bitmap(1000, 400, PixelFormat32bppARGB));
    for (const SampledCase& c : cases) {
        panel->ClearLightLayer();
        for (const LayerSetup& l : c.layers) {
            const int index = panel->AddLightLayer(l.type, l.rect);
            panel->m_layers[index]->scale = l.scale;
            panel->m_layers[index]->colorful = l.colorful;
            panel->m_layers[index]->color = RGB(0x49, 0x77, 0xE5);
        }
        panel->m_selectedLayer = -1;
        panel->m_offsetX = c.offset.x;
        panel->m_offsetY = c.offset.y;
        for (int frame = 0; frame < 3; ++frame) {
            Music(*panel, frame);
            FakeSources::tick = 100000 + 16 * frame;
            // The drawers keep smoothing state between frames, and some draw
            // from the frame's seed: each drawing starts from the same state.
            auto restart = [] {
                WEXA::NimbrelEffect::ResetSharedState();
                FakeSources::seed = 1234;
            };
            restart();
            const std::vector<COLORREF> expected = FullDrawingAtKeys(c.offset);
            const std::string what = std::string(c.what) + ", frame " + std::to_string(frame);

            restart();
            panel->DrawHideControl();
            ExpectKeys(expected, what + ", off screen");

            restart();
            panel->m_keyboardImage = picture;
            testutil::MemoryCanvas canvas(1000, 400);
            HDC dc = canvas.dc();
            panel->m_bUpdate = 0;
            panel->DrawControl(dc, CRect(0, 0, 1000, 400));
            panel->m_keyboardImage = nullptr;
            ExpectKeys(expected, what + ", under the keyboard picture");
        }
    }
}

}  // namespace effecttest
