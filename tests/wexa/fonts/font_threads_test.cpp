// GDI+ fonts on several threads at once, as the program's threads make them:
// fonts of one shared private family (the program's Roboto) made, measured
// and deleted on four threads together, and the first look-up of installed
// faces by name (the language's face, the glyph fallbacks) made on four
// threads at once in a fresh process.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GlyphFaces.h"
#include "PrivateFonts.h"
#include "WexaGdiplus.h"

namespace {

const int kThreads = 4;

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Runs `body(thread)` on kThreads threads released together; waits for all.
template <typename Body>
void OnThreadsAtOnce(Body body)
{
    struct Start
    {
        HANDLE go;
        Body* body;
        int index;
        // A thread's start: the calling convention of the system's, on both builds.
        static DWORD WINAPI Run(void* p)
        {
            Start* s = static_cast<Start*>(p);
            WaitForSingleObject(s->go, INFINITE);
            (*s->body)(s->index);
            return 0;
        }
    };
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, go);
    std::vector<Start> starts;
    for (int i = 0; i < kThreads; ++i) starts.push_back({go, &body, i});
    std::vector<HANDLE> threads;
    for (Start& start : starts) {
        HANDLE thread = CreateThread(nullptr, 0, &Start::Run, &start, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        threads.push_back(thread);
    }
    SetEvent(go);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 120000));
        CloseHandle(thread);
    }
    CloseHandle(go);
}

// A font of the family made, measured in a small bitmap and let go, as a
// control's drawing does; false when a step failed.
bool MakeAndMeasure(const Gdiplus::FontFamily* family, float size, int style)
{
    Gdiplus::Font font(family, size, style, Gdiplus::UnitPixel);
    if (font.GetLastStatus() != Gdiplus::Ok) return false;
    Gdiplus::Bitmap bitmap(64, 32, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    Gdiplus::RectF box;
    return graphics.MeasureString(L"Kestrova", -1, &font, Gdiplus::PointF(0, 0), &box) ==
               Gdiplus::Ok &&
           box.Width > 0;
}

TEST(FontThreads, FontsOfOneSharedPrivateFamilyOnFourThreadsAtOnce)
{
    std::unique_ptr<Gdiplus::FontFamily> shared(
        WEXA::PrivateFonts::FromFile((ExeFolder() + L"fonts\\Roboto-Regular.ttf").c_str()));
    ASSERT_TRUE(shared);
    std::atomic<int> failed(0), made(0);
    OnThreadsAtOnce([&](int index) {
        for (int round = 0; round < 300; ++round) {
            // Each thread takes its own clone too, as every engine does.
            std::unique_ptr<Gdiplus::FontFamily> clone(shared->Clone());
            const Gdiplus::FontFamily* family = (round + index) % 2 ? clone.get() : shared.get();
            const int style = round % 3 == 0 ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
            if (MakeAndMeasure(family, 10.0f + float(round % 12), style))
                ++made;
            else
                ++failed;
        }
    });
    EXPECT_EQ(0, failed.load());
    EXPECT_EQ(kThreads * 300, made.load());
}

// ---- the first look-up of installed faces, in a process of its own ----

const wchar_t kChildVariable[] = L"KESTROVA_FONT_THREADS_CHILD";

// Runs in a child process only: four threads look up installed faces by name
// (the first look-up of the process fills GDI+'s list of installed faces)
// and make fonts of them. The process ends with 0 when every thread made its
// fonts; a fault ends it with the fault's code.
TEST(FontThreadsChild, FirstLookUpOfInstalledFaces)
{
    if (!GetEnvironmentVariableW(kChildVariable, nullptr, 0)) GTEST_SKIP() << "a child's part";
    // Faces of the host that Wine lists as installed (the language's face and
    // the glyph fallbacks are looked up the same way).
    static const wchar_t* const faces[] = {L"DejaVu Sans", L"Roboto", L"Open Sans",
                                           L"WenQuanYi Micro Hei"};
    std::atomic<int> failed(0), made(0);
    OnThreadsAtOnce([&](int index) {
        for (int round = 0; round < 4; ++round) {
            const wchar_t* face = faces[(index + round) % 4];
            Gdiplus::FontFamily family(face, nullptr);
            if (family.GetLastStatus() != Gdiplus::Ok) continue;  // not on this host
            if (MakeAndMeasure(&family, 12.0f, Gdiplus::FontStyleRegular))
                ++made;
            else
                ++failed;
            // The glyph registry reads installed faces' maps the same way.
            WEXA::GlyphFaces::FaceRanges(face);
        }
    });
    EXPECT_EQ(0, failed.load());
    EXPECT_GT(made.load(), 0);
}

TEST(FontThreads, FirstLookUpOfInstalledFacesOnFourThreadsInFreshProcesses)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    SetEnvironmentVariableW(kChildVariable, L"1");
    const int kProcesses = 12;
    int clean = 0;
    for (int run = 0; run < kProcesses; ++run) {
        std::wstring line =
            L"\"" + std::wstring(exe) + L"\" --gtest_filter=FontThreadsChild.* --gtest_brief=1";
        STARTUPINFOW startup = {sizeof(startup)};
        startup.dwFlags = STARTF_USESTDHANDLES;  // the child prints nothing here
        PROCESS_INFORMATION child = {};
        ASSERT_TRUE(CreateProcessW(exe, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &child));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 120000));
        DWORD code = 1;
        GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        EXPECT_EQ(0u, code) << "run " << run << " ended with 0x" << std::hex << code;
        if (code == 0) ++clean;
    }
    SetEnvironmentVariableW(kChildVariable, nullptr);
    printf("%d of %d fresh processes made their fonts on %d threads\n", clean, kProcesses,
           kThreads);
}

}  // namespace
