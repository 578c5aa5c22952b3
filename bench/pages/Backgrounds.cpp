// The home background cases of the page benchmark. The window starts without
// a keyboard, as the home page shows; a case either picks a picture as the
// home background, as the background menu's first item does after the file
// dialog (the menu's command to the window, with the file dialog's answer
// given), or starts the window with a picture chosen before (the setting the
// program reads at its start). The window's longest silence is measured from
// outside (Probes.h) from the pick or the start until the picture's first
// frame shows on the screen and each of its frames has been drawn once (the
// animation runs meanwhile), beside a bare window's; and when the first
// frame showed, read from the screen at a point the picture covers.
#include "Backgrounds.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "BenchClock.h"
#include "BenchMeasures.h"
#include "GifWriter.h"
#include "MPicture.h"
#include "MainWindowHarness.h"
#include "Probes.h"
#include "SkinFiles.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "services/AppEnvironment.h"

namespace benchpages {

namespace {

using bench::Milliseconds;

struct Case
{
    const char* name;
    bool started;  // the window starts with it (else it is picked)
    int width, height, frames;
    bool png;
    bool programs;  // the program's own picture (the menu's second item)
};

const Case kCases[] = {
    {"picked: GIF 64 x 64, 3 frames", false, 64, 64, 3, false, false},
    {"picked: GIF 480 x 270, 8 frames", false, 480, 270, 8, false, false},
    {"picked: GIF 1400 x 788 (the window's size), 3 frames", false, 1400, 788, 3, false, false},
    {"picked: PNG 640 x 360", false, 640, 360, 1, true, false},
    {"picked: the program's own, after a GIF 64 x 64", false, 0, 0, 0, false, true},
    {"started with: GIF 64 x 64, 3 frames", true, 64, 64, 3, false, false},
    {"started with: the program's own", true, 0, 0, 0, false, true},
};

// The point watched, in the window's client area: well inside the stretched
// picture's edge, clear of the home page's controls.
const POINT kWatched = {1360, 740};

bool Red(COLORREF c)
{
    return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
}

// The case's picture: red where the point watched lies in every frame, a
// block of another colour moving along its top from frame to frame.
std::wstring WritePicture(const Case& c, int width, int height, int frames)
{
    const std::wstring folder = GetDataFolder();
    wchar_t name[96];
    swprintf(name, 96, L"bench background %dx%dx%d.%ls", width, height, frames,
             c.png ? L"png" : L"gif");
    if (c.png) {
        const bool written =
            testutil::WriteSkinPng(folder, name, width, height, [&](Gdiplus::Graphics& g) {
                g.Clear(Gdiplus::Color(255, 230, 20, 20));
                Gdiplus::SolidBrush blue(Gdiplus::Color(255, 20, 40, 220));
                g.FillRectangle(&blue, 0, 0, width / 3, height / 3);
            });
        return written ? folder + name : std::wstring();
    }
    std::vector<testutil::GifFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 1);
        const int size = std::max(1, width / 8);
        for (int y = 0; y < std::max(1, height / 4); ++y)
            for (int x = 0; x < size; ++x)
                pixels[static_cast<size_t>(y) * width + (f * size + x) % width] =
                    static_cast<unsigned char>(2 + f % 2);
        list.push_back(testutil::GifFrame{0, 10, pixels});
    }
    testutil::GifPalette palette;
    const unsigned char rgb[12] = {0, 0, 0, 230, 20, 20, 20, 200, 40, 20, 40, 220};
    std::copy(rgb, rgb + 12, palette.rgb);
    return testutil::WriteGif(folder + name, width, height, list, palette) ? folder + name
                                                                           : std::wstring();
}

BOOL CALLBACK TakeWideWindow(HWND window, LPARAM found)
{
    RECT r;
    GetClientRect(window, &r);
    if (r.right < 1000) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The thread's top-level window of the main window's size (the harness makes
// it on this thread), or null.
HWND FindMainWindow(DWORD thread)
{
    HWND found = nullptr;
    EnumThreadWindows(thread, TakeWideWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

std::vector<std::string> BackgroundCases()
{
    std::vector<std::string> names;
    for (const Case& c : kCases) names.push_back(c.name);
    return names;
}

int RunBackground(int index, const std::wstring& out, DWORD probeMs)
{
    if (index < 0 || index >= static_cast<int>(sizeof kCases / sizeof kCases[0])) return 2;
    const Case& c = kCases[index];
    bench::WindowProcess process;
    testutil::MainWindowHarness h;
    bench::FreshDataFolder();
    KeyboardDlg& dlg = h.Dlg();
    // The picture of the case, and for the program's own picked, a GIF
    // before it.
    const std::wstring file =
        c.programs ? std::wstring() : WritePicture(c, c.width, c.height, c.frames);
    const std::wstring before = c.programs && !c.started ? WritePicture(c, 64, 64, 3) : L"";
    if (!c.programs && file.empty()) {
        std::fprintf(stderr, "  the picture could not be written\n");
        return 2;
    }
    dlg.RegWriteString(L"theme_bkg_gif", c.started ? file.c_str() : before.c_str());
    dlg.RegWriteString(L"theme_bkg", L"");
    const DWORD thread = GetCurrentThreadId();
    auto find = [thread] { return FindMainWindow(thread); };
    // Red shows for a picture of the case's; for the program's own, anything
    // but red (after the GIF before it) or black (the window not yet drawn).
    auto wanted = [&c](COLORREF colour) {
        return c.programs ? !Red(colour) && colour != 0 : Red(colour);
    };
    auto pump = [&] { h.Pump(5); };
    std::unique_ptr<BareWindowThread> bare;
    std::unique_ptr<SilenceProbe> probe, bareProbe;
    std::unique_ptr<ShownWatch> watch;
    auto startProbes = [&] {
        bare.reset(new BareWindowThread(h.Window() ? std::function<void()>(pump)
                                                   : std::function<void()>([] { Sleep(1); })));
        probe.reset(new SilenceProbe(find, probeMs));
        bareProbe.reset(new SilenceProbe(bare->Window(), probeMs));
        watch.reset(new ShownWatch(find, kWatched, wanted));
    };
    WEXA::CGifPicture* gif = nullptr;
    testutil::FixedFileChoice choice{file};
    double from = 0;
    int rendersBefore = 0;
    bool done = true;
    if (c.started) {
        startProbes();
        from = Milliseconds();
        done = h.Start(SW_SHOW);
    } else {
        if (!h.Start(SW_SHOW)) return 1;
        SetWindowPos(h.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        SetForegroundWindow(h.Window());
        h.Settle(300, 60000);
        gif = dlg.CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
        if (!before.empty()) h.PumpUntil([&] { return gif && gif->GetFrameRenders() >= 3; }, 30000);
        h.Pump(1000);
        startProbes();
        // The bare window took the activation: the window is active again
        // (an inactive window's animation holds still).
        SetForegroundWindow(h.Window());
        h.Settle(300, 60000);
        h.Pump(500);
        dlg.Hooks().SetFileChooser(&testutil::FixedFileChoice::Choose, &choice);
        rendersBefore = gif ? gif->GetFrameRenders() : 0;
        from = Milliseconds();
        // The background menu's command, as the menu sends it once an item is
        // chosen: 100 a picture of the owner's (the file dialog answered with
        // the case's file), 101 the program's own.
        PostMessageW(h.Window(), KBM_SKIN_MENU, 0, c.programs ? 101 : 100);
    }
    if (done && c.started) {
        SetWindowPos(h.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        SetForegroundWindow(h.Window());
    }
    gif = dlg.CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    done = done && h.PumpUntil([&] { return watch->ShownAt() > 0; }, 60000);
    // Each frame drawn once (the animation runs meanwhile).
    const int frames = gif ? gif->GetFrameCount() : 0;
    if (done && frames > 1)
        done = h.PumpUntil([&] { return gif->GetFrameRenders() >= rendersBefore + frames; }, 60000);
    h.Pump(500);
    const double to = Milliseconds();
    const int drawn = gif ? gif->GetFrameRenders() - rendersBefore : 0;
    probe->Stop(pump);
    bareProbe->Stop();
    bare->End(pump);
    dlg.Hooks().SetFileChooser(nullptr, nullptr);
    char line[256];
    std::snprintf(line, sizeof line, "%s\t%.0f\t%.0f\t%.0f\t%d\n", c.name, probe->Longest(from, to),
                  bareProbe->Longest(from, to),
                  watch->ShownAt() > 0 ? watch->ShownAt() - from : -1.0, drawn);
    if (!done) std::fprintf(stderr, "  %s: did not end as asked\n", c.name);
    h.Stop();
    bench::FreshDataFolder();
    for (const std::wstring& f : {file, before})
        if (!f.empty()) DeleteFileW(f.c_str());
    if (FILE* text = _wfopen(out.c_str(), L"a")) {
        std::fputs(line, text);
        std::fclose(text);
    }
    return done ? 0 : 1;
}

}  // namespace benchpages
