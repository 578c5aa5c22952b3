// Kestrova.exe itself: started plainly or with "autorun" (then minimised), its
// main window is closed from outside; the modal loop returns, the window object
// goes with its worker joined, and the program ends with its normal result, not
// a crash or a hang; asked to exit while its update server stalls, it ends at
// once and starts again. (Wine's GDI+ takes objects freed after its shutdown without
// complaint, so the order of those two steps cannot be seen from here.)
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "UpdateTestServer.h"

namespace {

struct Found
{
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM context)
{
    auto* found = reinterpret_cast<Found*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found->process || !IsWindowVisible(window)) return TRUE;
    // The main window, not a tooltip or the tray's helper window: it has the
    // program's name as its caption. (Its placement cannot tell: a window
    // minimised before it was ever shown in full has the minimised size there
    // under Wine.)
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    if (std::wstring(caption) == L"Kestrova") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// The program keeps its settings under the user's "Software\Kestrova": each
// start here begins without them, and what the program wrote is removed after,
// so that no other test program reads it (the theme type, the language).
struct ProgramSettingsRemoved
{
    ProgramSettingsRemoved() { Remove(); }
    ~ProgramSettingsRemoved() { Remove(); }
    static void Remove() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestrova"); }
};

// The program, asked to close, ends within 10 s with its normal result (1);
// its handles are closed.
void ExpectItEndsWithItsResult(PROCESS_INFORMATION& process)
{
    const bool ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    if (!ended) TerminateProcess(process.hProcess, 99);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 1u) << std::hex << code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST(KestrovaProgram, ClosedFromOutsideItEndsWithItsResult)
{
    ProgramSettingsRemoved settings;
    struct Row
    {
        const wchar_t* arguments;
        bool minimised;
    };
    const Row rows[] = {{L"", false}, {L" autorun", true}};
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    std::wstring exe = folder + L"Kestrova.exe";
    ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.minimised ? "autorun" : "plain start");
        ProgramSettingsRemoved::Remove();
        std::wstring line = L"\"" + exe + L"\"" + r.arguments;
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.c_str(), &startup, &process));
        Found found = {process.dwProcessId, nullptr};
        for (int i = 0; i < 200 && !found.window; ++i) {
            Sleep(50);
            EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
        }
        EXPECT_NE(found.window, nullptr);
        if (found.window) {
            Sleep(500);  // past start-up: the worker runs, the first tasks are done
            EXPECT_EQ(IsIconic(found.window) != 0, r.minimised);
            PostMessageW(found.window, WM_CLOSE, 0, 0);
        }
        ExpectItEndsWithItsResult(process);
    }
}

// The share of an 8 x 8 grid of points over the window's client area that the
// screen shows black (each colour channel below 16).
double BlackShareOnScreen(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    int black = 0, seen = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const COLORREF c = GetPixel(screen, origin.x + client.right * (2 * i + 1) / 16,
                                        origin.y + client.bottom * (2 * j + 1) / 16);
            if (c == CLR_INVALID) continue;
            ++seen;
            if (GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16) ++black;
        }
    ReleaseDC(nullptr, screen);
    return seen ? double(black) / seen : 1.0;
}

// A plain start: the first time the main window can be seen, what it shows is
// the finished window, not a black area waiting for the pages to be made;
// closed, the program still ends with its result.
TEST(KestrovaProgram, TheFirstFrameSeenIsTheFinishedWindow)
{
    ProgramSettingsRemoved settings;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    std::wstring exe = folder + L"Kestrova.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &process));
    Found found = {process.dwProcessId, nullptr};
    const DWORD start = GetTickCount();
    while (!found.window && GetTickCount() - start < 20000 &&
           WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
        if (!found.window) Sleep(1);
    }
    ASSERT_NE(found.window, nullptr);
    // Looked at again and again from the moment it is on the screen. Under
    // Wine a shown window stands black until its painted pixels are copied to
    // the display, which happens when its thread first waits: the finished
    // frame comes then (the time is printed; on a calm machine it is within a
    // few frames), and once it is there it stays, while the program goes on
    // building the pages it shows later. (The few milliseconds between the
    // mapping and that copy remain: a window painted before it is mapped would
    // take a layered first showing.) The home page is mostly dark blue and
    // grey; a few points may be dark. Sampling goes on for at least 100 ms and
    // ten looks, however slowly a loaded machine takes each.
    const DWORD shown = GetTickCount();
    int samples = 0;
    DWORD firstLit = 0;
    bool lit = false;
    for (;;) {
        const bool black = BlackShareOnScreen(found.window) >= 0.5;
        const DWORD at = GetTickCount() - shown;
        if (!black && !lit) {
            lit = true;
            firstLit = at;
        }
        EXPECT_FALSE(lit && black) << "black again " << at << " ms after the window showed";
        ++samples;
        if ((lit && samples >= 10 && at >= 100) || at >= 5000) break;
        Sleep(5);
    }
    ASSERT_TRUE(lit) << "no finished frame in the first 5 s";
    std::printf("first frame on the screen %lu ms after the window showed (%d looks)\n",
                static_cast<unsigned long>(firstLit), samples);
    Sleep(1000);
    EXPECT_LT(BlackShareOnScreen(found.window), 0.5) << "black share once settled";

    PostMessageW(found.window, WM_CLOSE, 0, 0);
    ExpectItEndsWithItsResult(process);
}

// ---- while the update server stalls ------------------------------------------------

std::wstring FolderOfThisProgram()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder;
}

bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((from + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(from + name + L"\\", to + name + L"\\") && ok;
        else
            ok = CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return ok;
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + L"\\");
            else
                DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// Kestrova.exe as an owner has it installed, in a folder of its own below the
// temp folder: the build's program, its libraries and what it reads beside
// itself, with the build's config.xml but for its update address. Removed
// when the object goes.
class ProgramFolder
{
public:
    explicit ProgramFolder(const std::wstring& upgradeUrl)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"kestrova-program-" + std::to_wstring(GetCurrentProcessId()) +
                L"\\";
        RemoveTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
        const std::wstring build = FolderOfThisProgram();
        ready_ = CopyFileW((build + L"Kestrova.exe").c_str(), Exe().c_str(), FALSE) != FALSE;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((build + L"*.dll").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                ready_ = CopyFileW((build + found.cFileName).c_str(),
                                   (path_ + found.cFileName).c_str(), FALSE) &&
                         ready_;
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        for (const wchar_t* sub :
             {L"device", L"fonts", L"gif", L"language", L"layouts", L"res", L"skins"}) {
            if (GetFileAttributesW((build + sub).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            ready_ = CopyTree(build + sub + L"\\", path_ + sub + L"\\") && ready_;
        }
        // The build's config.xml (UTF-8) with the update address replaced.
        std::string config = updatetest::ReadFileBytes(build + L"config.xml");
        const std::string key = "<upgrade url=\"";
        const size_t at = config.find(key);
        const size_t end = at == std::string::npos ? at : config.find('"', at + key.size());
        if (end == std::string::npos) {
            ready_ = false;
            return;
        }
        config.replace(at + key.size(), end - at - key.size(),
                       std::string(upgradeUrl.begin(), upgradeUrl.end()));
        ready_ = updatetest::WriteFileBytes(path_ + L"config.xml", config) && ready_;
    }
    ~ProgramFolder() { RemoveTree(path_); }
    bool Ready() const { return ready_; }
    const std::wstring& Path() const { return path_; }
    std::wstring Exe() const { return path_ + L"Kestrova.exe"; }

private:
    std::wstring path_;
    bool ready_ = false;
};

// The main window of the process, once it shows (null when none shows within
// `timeoutMs` or the process ends first).
HWND WaitForMainWindow(const PROCESS_INFORMATION& process, DWORD timeoutMs)
{
    Found found = {process.dwProcessId, nullptr};
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs &&
           WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window) return found.window;
        Sleep(20);
    }
    return nullptr;
}

// The update address of config.xml names the local test server, on a route
// that accepts the start-up version check and never answers it, or answers a
// byte a second. While that request hangs, the owner exits from the tray menu:
// the process has ended within 2 s, and the program starts again at once with
// its window (the single-instance claim went with the process); that second
// start's own check hangs the same way and its exit is as quick.
TEST(KestrovaProgram, ExitsAndStartsAgainWhileItsUpdateServerStalls)
{
    ProgramSettingsRemoved settings;
    std::string error;
    ASSERT_NE(updatetest::Server(&error), nullptr) << error;
    struct ServerStopped
    {
        ~ServerStopped() { updatetest::StopServer(); }
    } serverStopped;
    const char* const routes[] = {"stallversion", "dripversion"};
    for (const char* route : routes) {
        SCOPED_TRACE(route);
        const std::string base = std::string("/kestrova/") + route + "/software-upgrade/";
        ProgramFolder folder(updatetest::HttpsUrl(std::wstring(base.begin(), base.end()), true));
        ASSERT_TRUE(folder.Ready());
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start == 1 ? "first start" : "second start");
            ProgramSettingsRemoved::Remove();
            std::wstring line = L"\"" + folder.Exe() + L"\"";
            STARTUPINFOW startup = {sizeof(startup)};
            PROCESS_INFORMATION process = {};
            const DWORD launched = GetTickCount();
            ASSERT_TRUE(CreateProcessW(folder.Exe().c_str(), &line[0], nullptr, nullptr, FALSE, 0,
                                       nullptr, folder.Path().c_str(), &startup, &process))
                << "error " << GetLastError();
            const HWND window = WaitForMainWindow(process, 20000);
            const DWORD windowAfter = GetTickCount() - launched;
            EXPECT_NE(window, nullptr) << "no main window within 20 s";
            // The start-up check has reached the server, which holds it.
            const bool asked =
                window && updatetest::WaitForRequests(base + "version", start, 20000);
            EXPECT_TRUE(asked) << "the server saw no version request";
            DWORD exitAfter = 0;
            if (window && asked) {
                // The tray menu's Exit item.
                const DWORD exitAsked = GetTickCount();
                PostMessageW(window, WM_COMMAND, 100, 0);
                const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
                exitAfter = GetTickCount() - exitAsked;
                EXPECT_TRUE(ended) << "still running 30 s after the exit";
                EXPECT_LE(exitAfter, 2000u) << "the exit took " << exitAfter << " ms";
            }
            if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
                TerminateProcess(process.hProcess, 99);
                WaitForSingleObject(process.hProcess, 5000);
            }
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            EXPECT_EQ(code, 0u) << std::hex << code;
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            std::printf("%s, start %d: window after %lu ms, ended %lu ms after the exit\n", route,
                        start, static_cast<unsigned long>(windowAfter),
                        static_cast<unsigned long>(exitAfter));
        }
    }
}

}  // namespace
