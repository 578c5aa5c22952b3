// A check installed in every test program: after each test (and after each
// suite, for what its set-up made), any window of the library's classes that
// is still alive with an object behind it fails the test, named with its
// class. Such a window reaches its object through its user data, its "Control"
// property or a drop shadow's procedure; once the object ends, its next
// message (an activation in a later test, say) calls through dead memory.
// Windows that were already there when the test began are left to whoever
// made them.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MShadow.h"
#include "MWindow.h"

namespace testutil {

namespace {

struct TiedWindow
{
    HWND window;
    const void* object;
    const char* tie;
    bool operator<(const TiedWindow& o) const
    {
        return std::tie(window, object, tie) < std::tie(o.window, o.object, o.tie);
    }
};

using Ties = std::vector<TiedWindow>;

void NoteTies(HWND window, Ties& ties)
{
    const auto classProc = reinterpret_cast<WNDPROC>(::GetClassLongPtrW(window, GCLP_WNDPROC));
    if (classProc == &WEXA::MWindow::WndProc) {
        const auto object =
            reinterpret_cast<const void*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (object) ties.push_back({window, object, "its user data"});
    } else if (classProc == &WEXA::MWindow::ControlProc) {
        const void* object = ::GetPropW(window, L"Control");
        if (object) ties.push_back({window, object, "its \"Control\" property"});
    }
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) ==
        &WEXA::MShadow::ParentProc) {
        const auto& shadows = WEXA::MShadow::GetShadowMap();
        auto found = shadows.find(window);
        if (found != shadows.end())
            ties.push_back({window, found->second, "its drop shadow's window procedure"});
    }
}

BOOL CALLBACK NoteChild(HWND window, LPARAM ties)
{
    NoteTies(window, *reinterpret_cast<Ties*>(ties));
    return TRUE;
}

bool Ours(HWND window)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process == ::GetCurrentProcessId();
}

BOOL CALLBACK NoteTopLevel(HWND window, LPARAM ties)
{
    if (!Ours(window)) return TRUE;
    NoteTies(window, *reinterpret_cast<Ties*>(ties));
    ::EnumChildWindows(window, &NoteChild, ties);
    return TRUE;
}

// Every window of this process (top-level, their descendants, message-only)
// tied to an object.
std::set<TiedWindow> TiedWindows()
{
    Ties ties;
    ::EnumWindows(&NoteTopLevel, reinterpret_cast<LPARAM>(&ties));
    for (HWND window = nullptr; (window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
        NoteTopLevel(window, reinterpret_cast<LPARAM>(&ties));
    return std::set<TiedWindow>(ties.begin(), ties.end());
}

std::string ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    ::GetClassNameW(window, name, 256);
    char narrow[512] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}

class WindowLeakCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { suiteStart_ = TiedWindows(); }
    void OnTestStart(const testing::TestInfo&) override { testStart_ = TiedWindows(); }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        Report(testStart_, std::string("the test ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        Report(suiteStart_, std::string("the suite ") + suite.name());
    }

private:
    void Report(const std::set<TiedWindow>& before, const std::string& after)
    {
        for (const TiedWindow& tied : TiedWindows()) {
            if (before.count(tied) || reported_.count(tied)) continue;
            reported_.insert(tied);
            std::ostringstream text;
            text << "A window of class \"" << ClassOf(tied.window) << "\" (" << tied.window
                 << ") is still alive after " << after << ", tied to an object (" << tied.object
                 << ") through " << tied.tie
                 << ": destroy the window before its object ends, or let the object end it.";
            ADD_FAILURE() << text.str();
        }
    }
    std::set<TiedWindow> suiteStart_;
    std::set<TiedWindow> testStart_;
    std::set<TiedWindow> reported_;
};

// Installed while the program starts, before any test runs.
[[maybe_unused]] const bool g_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new WindowLeakCheck);
    return true;
}();

}  // namespace

}  // namespace testutil
