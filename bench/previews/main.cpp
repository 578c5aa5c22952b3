// Prints what the pages with a live preview cost while an owner merely looks
// at them, measured from outside their process as bench_idle measures the
// home page: the effect page in the visualiser mode ("Music", a 440 Hz tone
// playing into the capture when a sound server is there), in screen sync and
// with an animated picture (a 64 x 32 picture of 8 frames at 50 ms, made
// here), the matrix-screen page in its streamed animation mode, and the LCD
// page previewing the screen's animation. The simulated keyboard lives only
// in a test process, so each page runs in a copy of this benchmark that opens
// the page and then only runs a plain message loop (--page NAME); its CPU, the
// X server's and the wineserver's are read from the host over a stretch of
// wall time, as % of one core, beside a bare window in the same kind of
// process measured in the same run. The host's CPU pressure is printed before
// and after. Never fails on a figure.
// The tone stands for music another program plays: a player of the host's
// sound server outside Wine plays it where there is one (HostTone), else the
// measuring process, so that the page's process is charged only for hearing
// it (its playing cost the page's process about 9 % of a core and the
// wineserver about 2.5 % more, measured beside a bare window; played by the
// measuring process, the wineserver's share of the playing is still counted in
// the page's figure). --tone-in-page plays it in the page's process as
// before, to compare with older figures. A second reference beside the bare
// window, a bare window that records sound as the music page does (the
// capture alone, no page), shows what the sound stream costs by itself; two
// more, a bare window showing a picture of the preview's size anew 62.5 and 20
// times a second, what showing a preview at those rates costs on the host,
// and one more grabbing the screen as screen sync does, what the grab costs.
// The page's process runs none of the test harness's watches (a thread that
// looks for open boxes, a hook on every message): they are not the program's.
//   bench_previews [--settle S] [--seconds S] [--rounds N (their medians at the end)]
//                  [--only NAME] [--tone-in-page]
//   bench_previews --page NAME [--tone S]   (one page alone, e.g. to profile
//                                 it: runs until it is ended; NAME music,
//                                 screen, gif, matrix or lcd; with --tone the
//                                 music page plays its tone itself, S seconds)
#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchMeasures.h"
#include "GifWriter.h"
#include "MComboBox.h"
#include "MTabCtrl.h"
#include "NimbrelEffect.h"
#include "OutsideMeasures.h"
#include "SimKeyboardModels.h"
#include "TabCtrlEx.h"
#include "services/AppEnvironment.h"
#include "services/audio/KeyboardAudio.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/LcdIds.h"
#include "pages/ids/MatrixIds.h"

namespace {

using bench::outside::IdleFigures;

struct Page
{
    const wchar_t* name;
    const char* model;
    const char* title;
};
const Page kPages[] = {
    {L"music", "Kestrova-K87", "effect page, Music (visualiser)"},
    {L"screen", "Kestrova-K87", "effect page, Screen sync"},
    {L"gif", "Kestrova-K87", "effect page, GIF effect (20 frames a second)"},
    {L"matrix", "Kestrova-K80-Matrix", "matrix page, streamed animation"},
    {L"lcd", "Kestrova-K75-LCD", "LCD page, preview of the animation"},
};

// A picture of moving stripes in the GIF writer's four colours.
std::wstring MakeEffectGif()
{
    const std::wstring path = GetDataFolder() + L"bench stripes.gif";
    const int w = 64, h = 32, frames = 8;
    std::vector<testutil::GifFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<unsigned char> pixels(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y * w + x)] = (x / 8 + f) % 4;
        list.push_back(testutil::GifFrame{0, 5, pixels});
    }
    return testutil::WriteGif(path, w, h, list) ? path : std::wstring();
}

void SelectEffectMode(testutil::MainWindowHarness& h, int mode)
{
    KeyboardDlg& dlg = h.Dlg();
    bench::StillBackground(h);
    dlg.MainTab()->SetSelectItem(3);  // the effect page
    if (auto* modes = dlg.CtlAs<WEXA::TabCtrlEx>(ids::effect::kModeTab)) modes->SetCurData(mode);
    h.SendControlEvent(ids::effect::kModeTab, 2);
}

// The page in a test process with the simulated keyboard, then a plain
// message loop until the measuring process ends it.
// Whether a sound server takes the tone.
bool ToneServer()
{
    return GetEnvironmentVariableW(L"PULSE_SERVER", nullptr, 0) > 0;
}

int RunPage(const std::wstring& name, double toneSeconds)
{
    const Page* page = nullptr;
    for (const Page& p : kPages)
        if (name == p.name) page = &p;
    if (!page) return 2;
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);
    sim::SimKeyboard keyboard(sim::Model(page->model));
    testutil::SimulatedHid().AddModel(keyboard);
    testutil::MainWindowHarness h;
    if (!h.Start(SW_SHOW) || !h.WaitForTasks({TASK_INIT}, 20000)) return 1;
    if (!bench::OpenDevicePages(h)) return 1;
    KeyboardDlg& dlg = h.Dlg();
    bench::Tone tone;
    if (name == L"music") {
        dlg.SetCaptureSource(KeyboardAudio::CaptureSource::DefaultRecording);
        dlg.StartCapture();
        // Made whole before it plays, on this thread: only as long as the
        // measuring process needs it, so that making it has ended before the
        // measure starts. (No tone here when the measuring process plays it.)
        if (toneSeconds > 0 && ToneServer()) tone.Start(440.0, toneSeconds);
        SelectEffectMode(h, 1);
    } else if (name == L"screen") {
        SelectEffectMode(h, 3);
    } else if (name == L"gif") {
        SelectEffectMode(h, 5);
        const std::wstring gif = MakeEffectGif();
        if (auto* preview = dlg.CtlAs<WEXA::NimbrelEffect>(ids::main::kEffectPreview))
            if (!gif.empty()) preview->SetGIFImage(gif.c_str());
    } else if (name == L"matrix") {
        bench::StillBackground(h);
        dlg.MainTab()->SetSelectItem(2);
        h.Pump(500);
        if (auto* modes = dlg.CtlAs<WEXA::MComboBox>(ids::matrix::kModeCombo)) {
            modes->SelectData(128);
            h.SendControlEvent(ids::matrix::kModeCombo, 2);
        }
    } else if (name == L"lcd") {
        bench::StillBackground(h);
        dlg.MainTab()->SetSelectItem(KeyboardDlg::kLcdTabPosition);
        h.Pump(1500);
        h.SendControlEvent(ids::lcd::kPreviewModeButton, 2);
    }
    h.Pump(500);
    h.EndWatches();
    // Until the measuring process posts WM_QUIT to this thread.
    const int result = bench::outside::RunMessageLoop();
    tone.Stop();
    return result;
}

int RunBareInHarness()
{
    bench::WindowProcess process;
    testutil::SimulatedHid().SetRealTime(true);
    return bench::outside::RunBareWindow();
}

// The bare window, and the music page's capture recording the default input
// as it does there (its thread's 16 ms steps and the sound system's stream),
// with nobody fed.
int RunBareCapture()
{
    bench::WindowProcess process;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* audio = new KeyboardAudio();
    audio->SetCaptureSource(KeyboardAudio::CaptureSource::DefaultRecording);
    audio->StartCapture();
    const int result = bench::outside::RunBareWindow();
    audio->StopCapture();
    audio->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return result;
}

// The bare window showing a new picture of the live preview's size (the
// effect page's keyboard, 815 x 255) `fps` times a second: the least any
// program pays on this host to show a preview at that rate. As in the program,
// a thread keeps the rate and posts to the window's thread, which fills the
// area anew in a picture of its own and copies it into the window through a DC
// it keeps.
constexpr int kPreviewWidth = 815, kPreviewHeight = 255;
constexpr UINT kShowFrame = WM_APP + 1;

int RunBareRepaint(double fps)
{
    bench::WindowProcess process;
    HWND window = bench::outside::OpenBareWindow();
    if (!window || fps <= 0) return 1;
    HDC windowDc = GetDC(window);
    HDC memDc = CreateCompatibleDC(windowDc);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(info.bmiHeader), kPreviewWidth, -kPreviewHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!windowDc || !memDc || !picture || !bits) return 1;
    HGDIOBJ old = SelectObject(memDc, picture);

    std::atomic<bool> running{true};
    std::thread ticker([&] {
        LARGE_INTEGER frequency, start, now;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        const double periodMs = 1000.0 / fps;
        for (long frame = 1; running.load(); ++frame) {
            QueryPerformanceCounter(&now);
            const double elapsed =
                double(now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
            const double left = frame * periodMs - elapsed;
            if (left > 0) Sleep(DWORD(left + 0.5));
            PostMessageW(window, kShowFrame, WPARAM(frame), 0);
        }
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == kShowFrame && msg.hwnd == window) {
            // Keys of 48 x 51 pixels, each a new colour every frame.
            auto* pixels = static_cast<UINT32*>(bits);
            const unsigned frame = static_cast<unsigned>(msg.wParam);
            for (int y = 0; y < kPreviewHeight; ++y)
                for (int x = 0; x < kPreviewWidth; ++x)
                    pixels[y * kPreviewWidth + x] =
                        ((x / 48 + y / 51) * 40u + frame * 7u) % 256u * 0x010101u;
            BitBlt(windowDc, 290, 260, kPreviewWidth, kPreviewHeight, memDc, 0, 0, SRCCOPY);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    running = false;
    ticker.join();
    SelectObject(memDc, old);
    DeleteObject(picture);
    DeleteDC(memDc);
    ReleaseDC(window, windowDc);
    DestroyWindow(window);
    return 0;
}

// The bare window, and screen sync's grab alone on a thread of its own: the
// whole screen drawn into 320 x 180 pixels in halftone every 40 ms (the page's
// default rate), through a screen DC taken for each grab, as the page does.
int RunBareGrab()
{
    bench::WindowProcess process;
    HWND window = bench::outside::OpenBareWindow();
    if (!window) return 1;
    std::atomic<bool> running{true};
    std::thread grabber([&] {
        HDC memDc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(info.bmiHeader), 320, 180, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP grab = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!memDc || !grab || !bits) return;
        HGDIOBJ old = SelectObject(memDc, grab);
        SetStretchBltMode(memDc, HALFTONE);
        SetBrushOrgEx(memDc, 0, 0, nullptr);
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        while (running.load()) {
            Sleep(40);
            HDC dc = GetDC(GetDesktopWindow());
            memset(bits, 0, 320 * 180 * 4);
            StretchBlt(memDc, 0, 0, 320, 180, dc, 0, 0, w, h, SRCCOPY);
            GdiFlush();
            ReleaseDC(GetDesktopWindow(), dc);
        }
        SelectObject(memDc, old);
        DeleteObject(grab);
        DeleteDC(memDc);
    });
    const int result = bench::outside::RunMessageLoop();
    running = false;
    grabber.join();
    return result;
}

void Row(const char* name, const IdleFigures& f, const IdleFigures* bare)
{
    std::printf("  %-48s program %6.2f %%  X %5.2f %%  wineserver %5.2f %%  all %6.2f %%", name,
                f.program, f.x, f.wineserver, f.All());
    if (bare) std::printf("  over bare %+6.2f %%", f.All() - bare->All());
    std::printf("\n");
}

void Pressure(const char* when)
{
    std::string text = bench::outside::ReadHostPressure();
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    std::printf("  host CPU pressure %s: %s\n", when, text.empty() ? "(unreadable)" : text.c_str());
}

}  // namespace

int main()
{
    using namespace bench::outside;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (HasArgument(argc, argv, L"--bare-in-harness")) return RunBareInHarness();
    if (HasArgument(argc, argv, L"--bare-capture")) return RunBareCapture();
    if (HasArgument(argc, argv, L"--bare-grab")) return RunBareGrab();
    if (HasArgument(argc, argv, L"--bare-repaint"))
        return RunBareRepaint(NumberArgument(argc, argv, L"--bare-repaint", 0));
    const double settle = NumberArgument(argc, argv, L"--settle", 8);
    const double seconds = NumberArgument(argc, argv, L"--seconds", 20);
    // The tone plays through the settling and the measure, and a little after.
    const double toneSeconds = NumberArgument(argc, argv, L"--tone", settle + seconds + 30);
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--page") == 0)
            return RunPage(argv[i + 1], HasArgument(argc, argv, L"--tone") ? toneSeconds : 0);
    const bool toneInPage = HasArgument(argc, argv, L"--tone-in-page");
    const int rounds = std::max(1, int(NumberArgument(argc, argv, L"--rounds", 1)));
    std::wstring only;
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--only") == 0) only = argv[i + 1];
    const std::wstring self = OwnFolder() + L"bench_previews.exe";
    const Servers servers = FindServers();

    std::printf(
        "pages with a live preview, measured from outside: %.0f s after %.0f s to settle "
        "(%% of one core; goal: each at most 5 %% in all)\n",
        seconds, settle);
    if (!servers.x || !servers.wineserver)
        std::printf("  (X server %s, wineserver %s on the host)\n",
                    servers.x ? "found" : "not found", servers.wineserver ? "found" : "not found");
    // Where the tone plays: outside Wine where the host can, as another
    // program's music.
    const bool hostTone = ToneServer() && !toneInPage && HostTone::Available();
    // The tone for one measure: the host's player, or this process's.
    auto playTone = [&](HostTone& host, bench::Tone& own) {
        if (!hostTone || !host.Start(440.0, toneSeconds)) own.Start(440.0, toneSeconds);
    };
    if (ToneServer())
        std::printf("  the music page's tone plays in %s\n",
                    toneInPage ? "the page's process (--tone-in-page)"
                    : hostTone ? "a player of the host's sound server outside Wine (pacat), as "
                                 "another program's music"
                               : "the measuring process, as another program's music");
    Pressure("before");
    // Each row's figures in all, round by round, for the medians at the end.
    std::vector<std::pair<std::string, std::vector<double>>> alls;
    auto keep = [&](const char* name, const IdleFigures& f) {
        for (auto& row : alls)
            if (row.first == name) return row.second.push_back(f.All());
        alls.push_back({name, {f.All()}});
    };
    for (int round = 0; round < rounds; ++round) {
        if (rounds > 1) std::printf(" round %d\n", round + 1);
        // A reference window started with these arguments, measured as a row.
        IdleFigures bare;
        auto reference = [&](const std::wstring& arguments, const char* title) {
            Launched copy(self, arguments);
            Wait(static_cast<DWORD>(settle * 1000));
            const IdleFigures figures = MeasureIdle(copy, servers, seconds);
            Row(title, figures, arguments == L"--bare-in-harness" ? nullptr : &bare);
            keep(title, figures);
            copy.Quit(10000);
            return figures;
        };
        bare = reference(L"--bare-in-harness", "bare window in a test process");
        if (ToneServer() && (only.empty() || only == L"music")) {
            // What recording sound costs by itself, hearing the same tone.
            HostTone hostPlayer;
            bench::Tone player;
            playTone(hostPlayer, player);
            reference(L"--bare-capture", "bare window recording sound (no page)");
        }
        // What showing a picture of the preview's size costs by itself, at
        // the music preview's rate and at the GIF effect's (near screen
        // sync's).
        if (only.empty() || only == L"music")
            reference(L"--bare-repaint 62.5", "bare window, 815 x 255 shown anew 62.5/s");
        if (only.empty() || only == L"gif" || only == L"screen")
            reference(L"--bare-repaint 20", "bare window, 815 x 255 shown anew 20/s");
        // What screen sync's grab of the screen costs by itself.
        if (only.empty() || only == L"screen")
            reference(L"--bare-grab", "bare window grabbing the screen 25/s");
        for (const Page& page : kPages) {
            if (!only.empty() && only != page.name) continue;
            const bool music = wcscmp(page.name, L"music") == 0;
            // Another program's music, playing before the page starts to hear it.
            HostTone hostPlayer;
            bench::Tone tone;
            if (music && !toneInPage && ToneServer()) playTone(hostPlayer, tone);
            std::wstring arguments = std::wstring(L"--page ") + page.name;
            if (music && toneInPage) arguments += L" --tone " + std::to_wstring(int(toneSeconds));
            Launched copy(self, arguments);
            Wait(static_cast<DWORD>(settle * 1000));
            if (!copy.MainWindow()) {
                std::printf("  %s: the window did not show\n", page.title);
                continue;
            }
            const IdleFigures figures = MeasureIdle(copy, servers, seconds);
            Row(page.title, figures, &bare);
            keep(page.title, figures);
            // Ended as the window's user would end its loop: the test process
            // puts back the data folder it put aside.
            copy.Quit(10000);
        }
    }
    if (rounds > 1) {
        // One round's figure moves by a point or so from run to run.
        std::printf(" medians of %d rounds, in all\n", rounds);
        for (const auto& row : alls) {
            const auto range = std::minmax_element(row.second.begin(), row.second.end());
            std::printf("  %-48s %6.2f %%  (%.2f to %.2f)\n", row.first.c_str(),
                        bench::Median(row.second), *range.first, *range.second);
        }
    }
    Pressure("after");
    return 0;
}
