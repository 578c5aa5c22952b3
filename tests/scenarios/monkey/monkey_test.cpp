// The monkey on every model for a bounded time (seven seconds each):
// random real input on the window while the keyboard comes and goes, sleeps
// and misbehaves. A hang ends the program with the model, the seed and the
// last inputs (see Monkey.h); a run is played again with the same seed:
//
//     KESTROVA_MONKEY_SEED=1234 KESTROVA_MONKEY_MS=60000 scenarios_monkey_test.exe
//         --gtest_filter=*K104*
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "HangWatchdog.h"
#include "MainWindowHarness.h"
#include "RealInput.h"
#include "Monkey.h"
#include "SimKeyboard.h"
#include "SimKeyboardModels.h"
#include "mainwnd/TaskQueue.h"
#include "services/AppEnvironment.h"
#include "services/DeleteFolder.h"
#include "services/db/DeviceDataDB.h"

namespace {

unsigned long FromEnvironment(const char* name, unsigned long otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : otherwise;
}

// Each model's databases and LCD folders start empty.
void FreshDatabases()
{
    DeviceDataDB::Instance()->CloseDevice();
    for (const wchar_t* folder : {L"led", L"default_led"})
        if (GetFileAttributesW((GetDataFolder() + folder).c_str()) != INVALID_FILE_ATTRIBUTES)
            DeleteFolder(GetDataFolder() + folder);
    const std::wstring db = GetDataFolder() + L"db\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((db + L"*_data_2.db*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((db + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

class MonkeyOnTheWindow : public ::testing::TestWithParam<sim::SimModel>
{};

TEST_P(MonkeyOnTheWindow, RandomInputWhileTheKeyboardComesAndGoesLeavesTheWindowAnswering)
{
    const sim::SimModel& model = GetParam();
    // Whatever stops outside the monkey's own watch (start, the card, the
    // end) fails the program too.
    testutil::HangWatchdog watchdog(std::string("monkey test of ") + model.name, 180000);
    SetCurrentLanguageId(1033);
    // The keyboard and its receiver outlive the harness, which empties the bus.
    sim::SimKeyboard keyboard(model);
    std::unique_ptr<sim::SimReceiver> receiver;
    if (model.HasReceiver()) receiver.reset(new sim::SimReceiver(keyboard));
    FreshDatabases();
    testutil::MainWindowHarness h;
    const int port = h.Bus().AddModel(keyboard);
    const int receiverPort = receiver ? h.Bus().AddModelReceiver(*receiver) : -1;
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}, 20000));
    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetForegroundWindow(window);
    ASSERT_TRUE(h.Settle(300, 20000));

    testutil::MonkeyOptions options;
    // A seed of its own per model, the same in every run unless one is asked for.
    options.seed = unsigned(FromEnvironment("KESTROVA_MONKEY_SEED", 4100u + model.productId));
    options.model = model.name;
    const DWORD runMs = DWORD(FromEnvironment("KESTROVA_MONKEY_MS", 7000));
    testutil::Monkey monkey(h, keyboard, port, receiver.get(), receiverPort, options);
    std::printf("%s, %lu ms\n", monkey.Header().c_str(), static_cast<unsigned long>(runMs));
    std::fflush(stdout);
    EXPECT_TRUE(monkey.OpenDevicePages(model.deviceType)) << "the card opened no device page";
    std::printf("card press to pages shown: %.0f ms\n", monkey.CardToPagesMs());
    std::fflush(stdout);
    const testutil::MonkeyFigures f = monkey.Run(runMs);
    std::printf(
        "%d inputs: %d clicks, %d right clicks, %d drags, %d wheels, %d keys, %d in dialogs or "
        "menus, %d system dialogs cancelled; %d unplugs, %d plugs, %d sleeps, %d wakes, %d "
        "faults; %d boxes answered, %d tasks taken, %d page changes; %d keyboards loaded again "
        "to be compared\n",
        f.inputs, f.clicks, f.rightClicks, f.drags, f.wheels, f.keys, f.dialogClicks,
        f.cancelledDialogs, f.unplugs, f.plugs, f.sleeps, f.wakes, f.faults, f.boxes, f.tasks,
        f.pagesSeen, f.loadedAgain);
    EXPECT_GT(f.clicks, 0);
    EXPECT_GT(f.tasks, 0);
    // The window heard of the cable or receiver pulled: each is announced by
    // the path of the interface config.xml names for it.
    if (f.unplugs > 0) {
        size_t heard = 0;
        for (const auto& task : h.Tasks()) heard += task.code == TASK_DEVICE_REMOVED;
        EXPECT_GT(heard, 0u) << "the window heard of none of " << f.unplugs << " unplugs";
    }
    std::string breaks;
    for (const std::string& report : f.ruleBreaks) breaks += report;
    EXPECT_EQ(f.ruleBreakCount, 0) << breaks;
    // The window still answers, still shows, and the keyboard saw only
    // well-formed requests.
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>());
    if (receiver) {
        EXPECT_EQ(receiver->Violations(), std::vector<std::string>());
    }
    h.Stop();  // fails the test on a locked send or a page switched off the window's thread
    FreshDatabases();
}

// Two keyboards on the bus at once, each by its cable and, with one, its
// receiver: random real input on both cards while each comes and goes, sleeps
// and misbehaves, the window held to the rules of KeyboardRules.h throughout
// (see Monkey.h). A pair is played again with its seed:
//
//     KESTROVA_MONKEY_SEED=1234 KESTROVA_MONKEY_MS=60000 scenarios_monkey_test.exe
//         --gtest_filter=*TwoKeyboards*K80_Matrix_and_K104*
struct MonkeyPair
{
    const char* first;
    const char* second;
};

void PrintTo(const MonkeyPair& pair, std::ostream* out)
{
    *out << pair.first << " and " << pair.second;
}

class MonkeyOnTwoKeyboards : public ::testing::TestWithParam<MonkeyPair>
{};

TEST_P(MonkeyOnTwoKeyboards, RandomInputOnBothCardsKeepsEachKeyboardToItsOwnPagesWritesAndStore)
{
    const sim::SimModel* models[2] = {&sim::Model(GetParam().first),
                                      &sim::Model(GetParam().second)};
    const std::string names = std::string(models[0]->name) + " and " + models[1]->name;
    testutil::HangWatchdog watchdog("monkey test of " + names, 240000);
    SetCurrentLanguageId(1033);
    std::unique_ptr<sim::SimKeyboard> keyboards[2];
    std::unique_ptr<sim::SimReceiver> receivers[2];
    for (int i = 0; i < 2; ++i) {
        keyboards[i].reset(new sim::SimKeyboard(*models[i]));
        if (models[i]->HasReceiver()) receivers[i].reset(new sim::SimReceiver(*keyboards[i]));
    }
    FreshDatabases();
    testutil::MainWindowHarness h;
    std::vector<testutil::MonkeyKeyboard> plugged;
    for (int i = 0; i < 2; ++i) {
        testutil::MonkeyKeyboard on;
        on.keyboard = keyboards[i].get();
        on.port = h.Bus().AddModel(*keyboards[i]);
        on.receiver = receivers[i].get();
        on.receiverPort = receivers[i] ? h.Bus().AddModelReceiver(*receivers[i]) : -1;
        plugged.push_back(on);
    }
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}, 20000));
    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetForegroundWindow(window);
    ASSERT_TRUE(h.Settle(300, 20000));

    testutil::MonkeyOptions options;
    options.seed = unsigned(FromEnvironment(
        "KESTROVA_MONKEY_SEED", 4300u + models[0]->productId % 97u + models[1]->productId % 89u));
    options.model = names;
    options.slowMs = 30;
    const DWORD runMs = DWORD(FromEnvironment("KESTROVA_MONKEY_MS", 20000));
    testutil::Monkey monkey(h, plugged, options);
    std::printf("%s, %lu ms\n", monkey.Header().c_str(), static_cast<unsigned long>(runMs));
    std::fflush(stdout);
    EXPECT_TRUE(monkey.OpenDevicePages(models[0]->deviceType)) << "the card opened no device page";
    const testutil::MonkeyFigures f = monkey.Run(runMs);
    std::printf(
        "%d inputs: %d clicks (%d on a card), %d right clicks, %d drags, %d wheels, %d keys, %d "
        "in dialogs or menus; %d unplugs, %d plugs, %d sleeps, %d wakes, %d faults; %d boxes "
        "answered, %d tasks taken, %d page changes; %d keyboards loaded again to be compared; "
        "%d rules broken\n",
        f.inputs, f.clicks, f.cardClicks, f.rightClicks, f.drags, f.wheels, f.keys, f.dialogClicks,
        f.unplugs, f.plugs, f.sleeps, f.wakes, f.faults, f.boxes, f.tasks, f.pagesSeen,
        f.loadedAgain, f.ruleBreakCount);
    EXPECT_GT(f.clicks, 0);
    std::string breaks;
    for (const std::string& report : f.ruleBreaks) breaks += report;
    EXPECT_EQ(f.ruleBreakCount, 0) << breaks;
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result), 0);
    EXPECT_TRUE(IsWindowVisible(window));
    h.Stop();
    FreshDatabases();
}

INSTANTIATE_TEST_SUITE_P(TwoKeyboards, MonkeyOnTwoKeyboards,
                         ::testing::Values(MonkeyPair{"Kestrova-K75-LCD", "Kestrova-K87"},
                                           MonkeyPair{"Kestrova-K80-Matrix", "Kestrova-K104"},
                                           MonkeyPair{"Kestrova-K75-Air", "Kestrova-K75-LCD"}),
                         [](const ::testing::TestParamInfo<MonkeyPair>& info) {
                             std::string name = std::string(info.param.first + 9) + "_and_" +
                                                (info.param.second + 9);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The same test program, in a process of its own with `flag` set in its
// environment, for one test; its output kept.
struct ChildRun
{
    bool ended = false;
    DWORD code = 0;
    std::string report;
};

ChildRun RunInChild(const char* test, const char* flag, DWORD timeoutMs, const char* value = "1")
{
    ChildRun run;
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    wchar_t folder[MAX_PATH], log[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"mky", 0, log);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(log, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.report = "no log file";
        return run;
    }
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=";
    for (const char* c = test; *c; ++c) command += wchar_t(*c);
    SetEnvironmentVariableA(flag, value);
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION child = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child);
    SetEnvironmentVariableA(flag, nullptr);
    CloseHandle(out);
    if (started) {
        run.ended = WaitForSingleObject(child.hProcess, timeoutMs) == WAIT_OBJECT_0;
        if (!run.ended) TerminateProcess(child.hProcess, 1);
        GetExitCodeProcess(child.hProcess, &run.code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        // A child its watchdog ended may have been mid-press: what its input
        // left held is released here, so that it reaches no later window.
        testutil::ReleaseHeldInput();
    }
    std::ifstream file(log, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    DeleteFileW(log);
    run.report = started ? text.str() : "the child did not start";
    return run;
}

// The window's thread held up once, for longer than the watchdog's first
// bound: for less than its second (late), or for longer (stuck). Run in a
// program of its own (the watchdog may end the program).
const char kLateChild[] = "KESTROVA_MONKEY_LATE_WINDOW";
std::atomic<DWORD> g_holdUpMs{0};

void CALLBACK HoldUpOnce(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    Sleep(g_holdUpMs);
}

// In the child: the window on the first model's home page, the monkey on it
// for `runMs`, `beforeRun` called just before; its figures in `figures`.
void PlayInChild(testutil::MonkeyOptions options, DWORD runMs,
                 const std::function<void()>& beforeRun, testutil::MonkeyFigures* figures = nullptr)
{
    const sim::SimModel& model = sim::Models().front();
    SetCurrentLanguageId(1033);
    sim::SimKeyboard keyboard(model);
    FreshDatabases();
    testutil::MainWindowHarness h;
    const int port = h.Bus().AddModel(keyboard);
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT}, 20000));
    SetWindowPos(h.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    ASSERT_TRUE(h.Settle(300, 20000));
    options.model = model.name;
    testutil::Monkey monkey(h, keyboard, port, nullptr, -1, options);
    beforeRun();
    const testutil::MonkeyFigures played = monkey.Run(runMs);
    if (figures) *figures = played;
    h.Stop();
}

// Held up for 1.5 s (first bound 0.5 s, then 2 s more): the late answer is
// reported with how late it came and counted, and the run goes on to its
// end. Held up for 8 s: the program ends (code 3), and the window is judged
// when it answers, before the debugger's two visits and the pause between.
struct HeldUp
{
    const char* name;
    DWORD holdUpMs;
    bool stuck;
};

class MonkeyWatchdog : public ::testing::TestWithParam<HeldUp>
{};

TEST_P(MonkeyWatchdog, TellsAWindowThatAnswersLateFromOneThatIsStuck)
{
    const HeldUp& c = GetParam();
    if (const char* child = std::getenv(kLateChild)) {
        if (std::string(child) != c.name) return;
        testutil::MonkeyOptions options;
        options.answerMs = 500;
        options.hangMs = 2000;
        g_holdUpMs = c.holdUpMs;
        testutil::MonkeyFigures figures;
        PlayInChild(
            options, c.stuck ? 60000 : 5000, [] { SetTimer(nullptr, 0, 1000, &HoldUpOnce); },
            &figures);
        if (c.stuck) ADD_FAILURE() << "the watchdog did not end the program";
        std::printf("late answers: %d, the latest after %lu ms\n", figures.lateAnswers,
                    static_cast<unsigned long>(figures.latestAnswerMs));
        return;
    }
    const std::string test =
        std::string("HeldUp/MonkeyWatchdog.TellsAWindowThatAnswersLateFromOneThatIsStuck/") +
        c.name;
    const ChildRun run = RunInChild(test.c_str(), kLateChild, 300000, c.name);
    const std::string& report = run.report;
    ASSERT_TRUE(run.ended) << report;
    std::smatch verdict;
    if (!c.stuck) {
        EXPECT_EQ(run.code, 0u) << report;
        EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;
        // The hold-up among the late answers (on a loaded machine the
        // window may be late over 0.5 s on its own too), each reported and
        // counted.
        const std::regex late("answered WM_NULL only ([0-9]+) ms after it was asked");
        unsigned long latest = 0;
        int reported = 0;
        for (std::sregex_iterator at(report.begin(), report.end(), late), end; at != end; ++at) {
            ++reported;
            latest = std::max(latest, std::stoul((*at)[1].str()));
        }
        std::printf("%d late answers reported, the latest after %lu ms\n", reported, latest);
        EXPECT_GE(latest, 1000ul) << report;
        EXPECT_LT(latest, 2500ul) << report;
        EXPECT_NE(report.find("late answers: " + std::to_string(reported) + ", the latest after " +
                              std::to_string(latest) + " ms"),
                  std::string::npos)
            << report;
        return;
    }
    EXPECT_EQ(run.code, 3u) << report;
    EXPECT_NE(report.find("did not answer WM_NULL within 2500 ms"), std::string::npos) << report;
    ASSERT_TRUE(std::regex_search(report, verdict,
                                  std::regex("the window's thread answered ([0-9]+) ms after")))
        << report;
    std::printf("%s\n", verdict[0].str().c_str());
    EXPECT_LT(std::stoul(verdict[1].str()), 10000ul) << report;
}

INSTANTIATE_TEST_SUITE_P(HeldUp, MonkeyWatchdog,
                         ::testing::Values(HeldUp{"Late", 1500, false},
                                           HeldUp{"Stuck", 8000, true}),
                         [](const ::testing::TestParamInfo<HeldUp>& info) {
                             return std::string(info.param.name);
                         });

// A dialog opened by a message the window's thread takes only after the
// monkey's loop has ended, as the last click of a run does when its release
// is handled late. One that closes on WM_CLOSE is closed and the run ends;
// one that nothing the input does closes (it ignores WM_CLOSE and Esc) ends
// the program with the report. Each in a program of its own.
const char kLateDialogChild[] = "KESTROVA_MONKEY_LATE_DIALOG";
std::atomic<DWORD> g_openDialogAt{0};
std::atomic<bool> g_dialogStands{false};

LRESULT CALLBACK LateDialogProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_CLOSE && g_dialogStands) return 0;
    return DefWindowProcW(window, msg, wparam, lparam);
}

void CALLBACK OpenLateDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (int(GetTickCount() - g_openDialogAt.load()) < 0) return;
    KillTimer(nullptr, timer);
    WNDCLASSW type = {};
    type.lpfnWndProc = &LateDialogProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"MonkeyLateDialog";
    RegisterClassW(&type);
    HWND dialog = CreateWindowExW(WS_EX_TOPMOST, type.lpszClassName, L"Late dialog",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 200, 400,
                                  300, nullptr, nullptr, type.hInstance, nullptr);
    MSG msg;
    while (IsWindow(dialog) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct LateDialogCase
{
    const char* name;
    bool stands;
};

class MonkeyLateDialog : public ::testing::TestWithParam<LateDialogCase>
{};

TEST_P(MonkeyLateDialog, IsClosedOrTheProgramEndsWithTheReport)
{
    const LateDialogCase& c = GetParam();
    const DWORD runMs = 3000;
    if (std::getenv(kLateDialogChild)) {
        g_dialogStands = c.stands;
        testutil::MonkeyOptions options;
        options.overrunMs = 3000;
        // The input thread rests two seconds between inputs: at the end of
        // the monkey's loop it is resting, and ends only after the dialog
        // has come.
        options.minRestMs = options.maxRestMs = 2000;
        PlayInChild(options, runMs, [runMs] {
            // Past the end of the monkey's loop (which ends runMs after it
            // starts, a moment from now).
            g_openDialogAt = GetTickCount() + runMs + 300;
            SetTimer(nullptr, 0, 5, &OpenLateDialog);
        });
        if (c.stands) ADD_FAILURE() << "the watchdog did not end the program";
        return;
    }
    const std::string test =
        std::string("LateDialog/MonkeyLateDialog.IsClosedOrTheProgramEndsWithTheReport/") + c.name;
    // The child's own steps are bounded: its start, the run and its overrun, a
    // question to the window (30 s) and two debugger runs (30 s each) before it
    // ends itself. On a loaded machine they add up to more than two minutes; the
    // wait ends as soon as the child does.
    const ChildRun run = RunInChild(test.c_str(), kLateDialogChild, 300000);
    ASSERT_TRUE(run.ended) << "the program still ran five minutes on:\n" << run.report;
    if (!c.stands) {
        EXPECT_EQ(run.code, 0u) << run.report;
        EXPECT_NE(run.report.find("[  PASSED  ] 1 test"), std::string::npos) << run.report;
        return;
    }
    EXPECT_EQ(run.code, 3u) << run.report;
    EXPECT_NE(run.report.find("did not come back from a dialog or menu"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("\"Late dialog\""), std::string::npos) << run.report;
    std::smatch verdict;
    if (std::regex_search(run.report, verdict, std::regex("\\*\\*\\* [^\n]*")))
        std::printf("%s\n", verdict[0].str().c_str());
}

INSTANTIATE_TEST_SUITE_P(LateDialog, MonkeyLateDialog,
                         ::testing::Values(LateDialogCase{"ClosesOnWmClose", false},
                                           LateDialogCase{"IgnoresWmCloseAndEsc", true}),
                         [](const ::testing::TestParamInfo<LateDialogCase>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(EveryModel, MonkeyOnTheWindow, ::testing::ValuesIn(sim::Models()),
                         [](const ::testing::TestParamInfo<sim::SimModel>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
