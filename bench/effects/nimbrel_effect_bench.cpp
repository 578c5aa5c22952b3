// The effect panel's steps against the 16 ms tick: each mode's timer step,
// each light-layer type drawn alone on the panel's off-screen picture, and
// the off-screen pass with its key sampling. Goal: under 1 ms per step.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "EffectsBench.h"
#include "NimbrelEffect.h"

namespace {

// Keys sit on a 45-pixel pitch, so 5 pixels separate them and the last one ends at (850, 265),
// inside the 1000 x 400 panel. The DWORD runs from 4 to 63 and then repeats: r = 3, c = 3 is index
// 60 and gets 4 again, while its name K60 stays unique.
void AddKeys(WEXA::NimbrelEffect& panel)
{
    // A full-size layout: 6 rows, 19 columns of 40 x 40 keys, named.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 19; ++c) {
            wchar_t name[8];
            swprintf(name, 8, L"K%d", r * 19 + c);
            panel.AddKeyItem(name, static_cast<DWORD>(4 + (r * 19 + c) % 60),
                             CRect(c * 45, r * 45, c * 45 + 40, r * 45 + 40), c, r);
        }
}

// Makes the inputs from the frame number alone, so a run can be repeated. Callers pass ++frame
// inside the timed lambda: the values differ at each step, and the cost of feeding them is part of
// each figure. The sines keep s32 within 0.1 to 0.5 and s64 within 0.05 to 0.55.
void Feed(WEXA::NimbrelEffect& panel, int frame)
{
    float s32[32], s64[64];
    for (int i = 0; i < 32; ++i) s32[i] = 0.3f + 0.2f * std::sin(frame * 0.2f + i);
    for (int i = 0; i < 64; ++i) s64[i] = 0.3f + 0.25f * std::sin(frame * 0.15f + i * 0.5f);
    panel.SetExternalAudioData(0.6f, 0.7f, 0.5f, 60, 90.0f);
    panel.SetFFTSpectrum(s32, s64);
    // Any 20 consecutive frames hold exactly one beat, so a beat's cost is averaged in, not
    // measured apart.
    panel.SetBeatData(frame % 20 == 0, 0.8f, 120, 0.6f, 0.4f, 0.3f);
}

// A clock that moves 50 ms on every reading, so each screen-sync step is
// past the 40 ms capture interval and really grabs the screen.
DWORD SteppingTick()
{
    // Static, so time keeps advancing between calls: the first reading is 50, the next 100. On
    // DWORD wrap-around, unsigned differences still come out right.
    static DWORD tick = 0;
    return tick += 50;
}

// A plain window of 480 x 270 painted in two colours for window capture.
LRESULT CALLBACK CaptureProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_PAINT) {
        // BeginPaint validates the update region. Without it Windows would keep producing
        // WM_PAINT, and the message loop in CaptureWindow would never run dry.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        RECT left = r;
        left.right /= 2;
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

// Returns a window that the caller must destroy. WS_POPUP has no frame, so the client area is the
// full 480 x 270; UpdateWindow paints it at once, before the first capture is timed.
HWND CaptureWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CaptureProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchCaptureWindow";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"BenchCaptureWindow", L"", WS_POPUP, 100, 100,
                                480, 270, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return hwnd;
}

// Modes 3 (screen sync: every step a capture, by effect type) and 4 (window
// capture of a 480 x 270 window).
void BenchCaptureModes(WEXA::NimbrelEffect& panel, int& frame)
{
    char what[64];
    static const WEXA::NimbrelEffectSources stepping = {SteppingTick, nullptr, nullptr, nullptr};
    // Set through the class, not through this panel, so it has to be taken back once the mode 3
    // steps are done. The table is static to stay valid for as long as it is installed.
    WEXA::NimbrelEffect::SetSources(&stepping);
    panel.SetNimbrelMode(3);
    const struct
    {
        WEXA::SCREEN_EFFECT_TYPE type;
        const char* name;
    } effects[] = {{WEXA::SCREEN_EFFECT_AVERAGE, "average"},
                   {WEXA::SCREEN_EFFECT_PER_CELL, "per cell"}};
    for (const auto& e : effects) {
        WEXA::ScreenCaptureConfig config;
        config.effectType = e.type;
        panel.SetScreenConfig(config);
        const double us = bench::MicrosecondsPer(100, [&] {
            Feed(panel, ++frame);
            panel.OnControlTimer();
        });
        std::snprintf(what, sizeof what, "  mode 3 step, capture (%s)", e.name);
        bench::Report(what, us, 16.0);
    }
    WEXA::NimbrelEffect::SetSources(nullptr);

    HWND window = CaptureWindow();
    panel.SetNimbrelMode(4);
    panel.SetCaptureWindow(window);
    const double us = bench::MicrosecondsPer(100, [&] {
        Feed(panel, ++frame);
        panel.OnControlTimer();
    });
    bench::Report("  mode 4 step, window capture", us, 16.0);
    // The panel lets go of the handle before the window is destroyed, so later steps don't work
    // with a dead one.
    HWND none = nullptr;
    panel.SetCaptureWindow(none);
    DestroyWindow(window);
}

// What the worker pays: off screen the layers are only read at the keys.
// Each step is timed over repeats steps.
void BenchLayerSteps(WEXA::NimbrelEffect& panel, int& frame, int repeats)
{
    char what[64];
    std::printf("Effect panel: mode 2 step with one light layer (off screen, 114 keys)\n");
    // Indexed by layer type, 1 to 20; slot 0 is unused, which lets 0 mean "empty" in slowest
    // below.
    double step[21] = {};
    for (int type = 1; type <= 20; ++type) {
        panel.AddLightLayer(type, CRect());
        const double us = bench::MicrosecondsPer(repeats, [&] {
            Feed(panel, ++frame);
            panel.OnControlTimer();
        });
        step[type] = us;
        // Removed before the next type is added, so each figure covers a single layer.
        panel.DeleteLightLayer(type);
        std::snprintf(what, sizeof what, "  mode 2 step, layer type %2d", type);
        bench::Report(what, us, 16.0);
    }

    // The mode 2 step with three of the costliest layers at once (goal: under
    // 4 ms of the 16 ms tick).
    std::printf("Effect panel: mode 2 step with three light layers\n");
    // Two fixed sets, and the three that cost most alone.
    int slowest[3] = {0, 0, 0};
    // Keeps the three highest costs in descending order. With costs of 5, 9 and 7 for types 1, 2
    // and 3, slowest goes {1,0,0}, {2,1,0}, {2,3,1}. The break gives a type one slot only, and on
    // a tie the lower type stays ahead.
    for (int type = 1; type <= 20; ++type)
        for (int k = 0; k < 3; ++k)
            if (!slowest[k] || step[type] > step[slowest[k]]) {
                // Shifts from the end, so no entry is overwritten before it has been moved down.
                for (int m = 2; m > k; --m) slowest[m] = slowest[m - 1];
                slowest[k] = type;
                break;
            }
    const int sets[3][3] = {{1, 17, 5}, {20, 16, 12}, {slowest[0], slowest[1], slowest[2]}};
    for (const auto& set : sets) {
        for (int type : set) panel.AddLightLayer(type, CRect());
        const double us = bench::MicrosecondsPer(repeats, [&] {
            Feed(panel, ++frame);
            panel.OnControlTimer();
        });
        std::snprintf(what, sizeof what, "  mode 2 step, layers %d, %d and %d", set[0], set[1],
                      set[2]);
        bench::Report(what, us, 16.0);
        for (int type : set) panel.DeleteLightLayer(type);
    }
}

}  // namespace

// One frame counter runs through all parts, so the inputs go on changing from one to the next.
// BenchLayerSteps doesn't set the mode itself: both paths select mode 2 before calling it.
void BenchNimbrelEffect(bool stepsOnly)
{
    WEXA::NimbrelEffect panel(nullptr, 59, CRect(0, 0, 1000, 400), 0);
    AddKeys(panel);
    int frame = 0;
    double worst = 0;
    const char* worstName = "";
    char what[64];
    if (stepsOnly) {
        panel.SetNimbrelMode(2);
        BenchLayerSteps(panel, frame, 200);
        return;
    }

    std::printf("Effect panel: timer step per mode (114 keys)\n");
    // Modes 3 and 4 need a clock or a window set up first and are timed in BenchCaptureModes; mode
    // 7 is timed per preset below.
    const int modes[] = {1, 2, 5, 6};
    for (int mode : modes) {
        panel.SetNimbrelMode(mode);
        const double us = bench::MicrosecondsPer(300, [&] {
            Feed(panel, ++frame);
            panel.OnControlTimer();  // no window: also renders off screen
        });
        std::snprintf(what, sizeof what, "  mode %d step + off-screen pass", mode);
        bench::Report(what, us, 16.0);
    }
    BenchCaptureModes(panel, frame);
    panel.SetNimbrelMode(7);
    for (int preset = 0; preset <= 14; ++preset) {
        panel.SetPresetMode(preset);
        // No Feed here: the figure is the preset's update alone.
        const double us = bench::MicrosecondsPer(2000, [&] { panel.UpdateCustomEffect(); });
        std::snprintf(what, sizeof what, "  mode 7 preset %2d", preset);
        bench::Report(what, us, 16.0);
        if (us > worst) worst = us, worstName = "preset";
    }

    std::printf("Effect panel: one light layer drawn on the 1000 x 400 picture\n");
    panel.SetNimbrelMode(2);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    unsigned char* bits = nullptr;
    HBITMAP bitmap = WEXA::NimbrelEffect::CreateARGB32Bitmap(screen, 1000, 400, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    double worstLayer = 0;
    int worstType = 0;
    for (int type = 1; type <= 20; ++type) {
        const double us = bench::MicrosecondsPer(20, [&] {
            Feed(panel, ++frame);
            // The negative stride starts at the last row in memory: 1000 pixels x 4 bytes = 4000 a
            // row, and row 0 lies at 4000 * 399. Picture row y is at 4000 * (399 - y), as in a
            // bottom-up DIB.
            Gdiplus::Bitmap surface(1000, 400, -4000, PixelFormat32bppRGB, bits + 4000 * 399);
            Gdiplus::Graphics g(&surface);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            g.Clear(Gdiplus::Color(0xFF000000));
            // The flag is true for odd types, so each type is timed with one of its two values
            // only.
            panel.DrawLayer(g, type, CRect(0, 0, 1000, 400), type % 2 == 1, 0xE57749,
                            panel.GetAudio());
        });
        std::snprintf(what, sizeof what, "  layer type %2d", type);
        bench::Report(what, us, 16.0);
        if (us > worstLayer) worstLayer = us, worstType = type;
    }
    // GDI won't delete a bitmap that is still selected into a DC, so the old object goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    BenchLayerSteps(panel, frame, 20);

    std::printf("Effect panel: off-screen pass with key sampling (mode 2, layer type 6)\n");
    // BenchLayerSteps deleted each layer it added, so this pass doesn't carry any of them.
    panel.AddLightLayer(6, CRect());
    const double pass = bench::MicrosecondsPer(50, [&] {
        Feed(panel, ++frame);
        panel.DrawHideControl();
    });
    bench::Report("  DrawHideControl (114 keys sampled)", pass, 16.0);
    std::printf(
        "  slowest layer: type %d at %.1f us; slowest preset %.1f us (goal under 1000 us)\n\n",
        worstType, worstLayer, worst);
    (void)worstName;
}
