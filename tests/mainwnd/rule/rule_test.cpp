// The keyboard rule's table and pages, without the window: every id an ids
// header names maps to that header's page, an id or a private message the
// rule does not know is gated while the pages are not current, and the
// matrix and effect pages of each model and connection show by ModelPages
// alone (fed the capability read and the connection mode).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mainwnd/BoardState.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/KeyboardRule.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace ruletest {

// A window on this thread (the rule gates only input on the window's thread).
class StubWindow final : public KeyboardRule::Window
{
public:
    StubWindow()
        : m_hwnd(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr))
    {}
    ~StubWindow()
    {
        if (m_hwnd) DestroyWindow(m_hwnd);
    }
    HWND Handle() const override { return m_hwnd; }
    void ClearPickedKeys() override {}
    std::wstring ModelName(int) const override { return L""; }
    bool HasLcdPage() const override { return true; }

private:
    HWND m_hwnd;
};

struct Rig
{
    KeyboardScope scope;
    Connection connection;
    StubWindow window;
    KeyboardRule rule{scope, connection, window};
};

std::vector<std::string> HeadersIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "/*.h").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// The `inline constexpr UINT kName = value;` lines of a header.
std::map<std::string, unsigned> IdsNamedIn(const std::string& path)
{
    std::map<std::string, unsigned> named;
    std::ifstream in(path);
    const std::regex line(R"(inline constexpr UINT (k\w+) = (\d+);)");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch match;
        if (std::regex_search(text, match, line)) named[match[1]] = std::stoul(match[2]);
    }
    return named;
}

// What a named id is: a control's id (not a window message, a menu entry, or
// one of the frame's controls a page works with, which the frame's header names).
bool IsPageControl(const std::string& name, unsigned id)
{
    if (name.find("Message") != std::string::npos || name.find("Menu") != std::string::npos)
        return false;
    return id > ids::main::kLastId && id < 1000;
}

TEST(KeyboardRuleTable, EveryIdAHeaderNamesIsItsPages)
{
    // Each page's header and the main-tab position of its page.
    const std::map<std::string, int> kPageOfHeader = {
        {"CustomKeysIds.h", ids::main::kCustomKeysTabPosition},
        {"LightingIds.h", ids::main::kLightingTabPosition},
        {"MusicIds.h", ids::main::kEffectsTabPosition},
        {"EffectsIds.h", ids::main::kEffectsTabPosition},
        {"MacroIds.h", ids::main::kMacrosTabPosition},
        {"MatrixIds.h", ids::main::kMatrixTabPosition},
        {"DevicePageIds.h", ids::main::kDeviceTabPosition},
        {"PerformanceIds.h", ids::main::kPerformanceTabPosition},
        {"LcdIds.h", ModelPages::kLcdPosition},
        {"SettingsIds.h", KeyboardRule::kNoKeyboard},
        // The profile list's ids are the frame's.
        {"ProfileIds.h", KeyboardRule::kAnyPage},
    };
    const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/app/pages/ids";
    const std::vector<std::string> headers = HeadersIn(folder);
    ASSERT_FALSE(headers.empty()) << folder;
    size_t checked = 0;
    for (const std::string& header : headers) {
        const auto page = kPageOfHeader.find(header);
        if (page == kPageOfHeader.end()) {
            ADD_FAILURE() << header << ": a page's ids header the test does not know";
            continue;
        }
        for (const auto& [name, id] : IdsNamedIn(folder + "/" + header)) {
            if (!IsPageControl(name, id)) continue;
            ++checked;
            EXPECT_EQ(KeyboardRule::PageOfControl(id), page->second) << header << " " << name;
        }
    }
    EXPECT_GT(checked, 300u);

    // The frame's own: the window's buttons, the page switch and the device
    // list act for no keyboard; every other control of it for the keyboard.
    const std::set<std::string> kWindowOwn = {
        "kCloseButton", "kMinimizeButton", "kIgnoredButton", "kSettingsButton", "kWebsiteButton",
        "kStoreButton", "kSkinButton",     "kPictureButton", "kMainTab",        "kDeviceList"};
    const auto frame =
        IdsNamedIn(std::string(PROJECT_SOURCE_DIR) + "/app/mainwnd/ids/MainWindowIds.h");
    ASSERT_GT(frame.size(), 40u);
    for (const auto& [name, id] : frame) {
        if (name == "kFirstId" || name == "kLastId") continue;
        EXPECT_EQ(KeyboardRule::PageOfControl(id),
                  kWindowOwn.count(name) ? KeyboardRule::kNoKeyboard : KeyboardRule::kAnyPage)
            << name;
    }
}

TEST(KeyboardRuleTable, AnIdOrMessageOfNoPageIsGatedUntilThePagesAreCurrent)
{
    Rig rig;
    ASSERT_TRUE(rig.window.Handle());
    rig.connection.type = 102;
    rig.connection.mode = 0;
    const unsigned first = rig.scope.Change(102);
    rig.scope.Loaded(first);
    rig.rule.Forget(first);
    ASSERT_TRUE(rig.scope.PagesCurrent());

    // Ids below, between and above every page's range, and private messages
    // the window does not name.
    const UINT kUnknownIds[] = {0, 29, 440, 1000, 60000};
    const UINT kUnknownMessages[] = {1685, 1700, 1800, 2000};
    std::vector<int> pages;
    for (UINT id : kUnknownIds) pages.push_back(KeyboardRule::PageOfControl(id));
    for (UINT msg : kUnknownMessages) pages.push_back(KeyboardRule::PageOfMessage(msg, 0));
    for (int page : pages) EXPECT_TRUE(rig.rule.MayAct(page));

    // Another keyboard picked: its load has not ended.
    rig.rule.Forget(rig.scope.Change(101));
    ASSERT_FALSE(rig.scope.PagesCurrent());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_FALSE(rig.rule.MayAct(pages[i])) << i;
    int ran = 0;
    EXPECT_EQ(rig.rule.ForPickedKeyboard(KeyboardRule::PageOfControl(440), [&] { return ++ran; }),
              0);
    EXPECT_EQ(ran, 0);

    // What makes the pages current again, tells the owner something, or is
    // the library's or the system's, is never gated.
    const UINT kNeverGated[] = {KBM_KEYBOARD_CHANGED,
                                KBM_BUILD_PAGES,
                                KBM_DEVICE_NOTIFY,
                                KBM_SELECT_MAIN_TAB,
                                KBM_LCD_PICTURE_UNREADABLE,
                                KBM_DATABASE_UNREADABLE,
                                KBM_STORE_FAILED,
                                KBM_VERSION_RESULT,
                                WM_USER + 66,
                                WM_APP + 7,
                                WM_LBUTTONDOWN};
    for (UINT msg : kNeverGated)
        EXPECT_TRUE(rig.rule.MayAct(KeyboardRule::PageOfMessage(msg, 0))) << msg;
    // The pages' own messages are.
    const UINT kPages[] = {KBM_HOOK_KEY,          KBM_HOOK_MOUSE,   KBM_MACRO_INSERT_MENU,
                           KBM_MACRO_RECORD_MENU, KBM_PROFILE_MENU, KBM_CANVAS_MENU,
                           KBM_LCD_APPLY,         KBM_DRAG_OVER};
    for (UINT msg : kPages)
        EXPECT_FALSE(rig.rule.MayAct(KeyboardRule::PageOfMessage(msg, 0))) << msg;
}

// The worker's own change of keyboard (a scan chose another model, a pick
// taken up) is made from the load it acts for: after the owner picked a
// keyboard meanwhile it changes nothing, and the pick stays the owner's.
TEST(KeyboardRuleTable, TheWorkerNeverChangesTheKeyboardOverAPickTheOwnerMadeSince)
{
    Rig rig;
    ASSERT_TRUE(rig.window.Handle());
    rig.rule.Change(101, KBM_KEYBOARD_CHANGED);
    const unsigned read = rig.scope.Load();  // the worker's task is for this load
    // The owner picks another keyboard (on the window's thread).
    rig.rule.Change(102, KBM_KEYBOARD_CHANGED);
    const unsigned owners = rig.scope.Load();
    ASSERT_NE(owners, read);

    struct Step
    {
        bool acting;    // the worker acts for a load, else it is outside any task
        unsigned load;  // the load it acts for
        int model;      // the model it changes to
        bool changes;   // whether the keyboard changes
    };
    for (const Step step :
         {Step{true, read, 103, false}, Step{true, owners, 101, true}, Step{false, 0, 103, true}}) {
        const unsigned before = rig.scope.Load();
        const int picked = rig.scope.Picked();
        unsigned actingAfter = 0;
        std::thread worker([&] {
            std::optional<KeyboardScope::Acting> acting;
            if (step.acting) acting.emplace(step.load);
            rig.rule.Change(step.model, KBM_KEYBOARD_CHANGED);
            KeyboardScope::Acting::Current(actingAfter);
        });
        worker.join();
        SCOPED_TRACE(step.model);
        if (step.changes) {
            EXPECT_EQ(rig.scope.Picked(), step.model);
            EXPECT_EQ(rig.scope.Load(), before + 1);
            if (step.acting) {
                EXPECT_EQ(actingAfter, before + 1) << "the worker acts for the new load";
            }
        } else {
            EXPECT_EQ(rig.scope.Picked(), picked) << "the worker changed over the owner's pick";
            EXPECT_EQ(rig.scope.Load(), before);
            EXPECT_EQ(actingAfter, step.load);
        }
    }
    MSG msg;
    while (PeekMessageW(&msg, rig.window.Handle(), 0, 0, PM_REMOVE)) {}
}

struct PagesCase
{
    int deviceType;
    int mode;  // -1: not connected yet
    ModelPages::MatrixScreen read;
    bool matrix, effects;
};

TEST(KeyboardRuleTable, MatrixAndEffectPagesOfEachModelAndConnection)
{
    using M = ModelPages::MatrixScreen;
    const PagesCase kCases[] = {
        // The K87: its effect page needs its cable.
        {101, -1, M::NotRead, false, true},
        {101, 0, M::NotRead, false, true},
        {101, 1, M::NotRead, false, false},
        {101, 2, M::NotRead, false, false},
        {101, 0, M::Absent, false, true},
        // The K80-Matrix: its matrix page until its keyboard says it has no screen.
        {102, -1, M::NotRead, true, true},
        {102, 0, M::NotRead, true, true},
        {102, 0, M::Present, true, true},
        {102, 0, M::Absent, false, true},
        {102, 1, M::Present, true, true},
        // A keyboard that reports the screen shows its page.
        {103, 1, M::NotRead, false, true},
        {103, 2, M::Present, true, true},
        {104, 0, M::Absent, false, true},
        {104, 2, M::Absent, false, true},
        // No lighting: neither page, whatever it reports.
        {150, 0, M::NotRead, false, false},
        {150, 0, M::Present, false, false},
    };
    for (const PagesCase& c : kCases) {
        Rig rig;
        rig.connection.type = c.deviceType;
        rig.connection.mode = c.mode;
        // A read of another model says nothing of this one.
        rig.rule.CapabilityRead(c.deviceType + 1, c.deviceType != 102);
        if (c.read != M::NotRead) rig.rule.CapabilityRead(c.deviceType, c.read == M::Present);
        const ModelPages pages = rig.rule.PagesOf(c.deviceType);
        const std::string what = "type " + std::to_string(c.deviceType) + " mode " +
                                 std::to_string(c.mode) + " read " + std::to_string(int(c.read));
        EXPECT_EQ(pages.Has(ids::main::kMatrixTabPosition), c.matrix) << what;
        EXPECT_EQ(pages.Has(ids::main::kEffectsTabPosition), c.effects) << what;
    }
}

}  // namespace ruletest
