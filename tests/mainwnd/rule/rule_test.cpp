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
#include "mainwnd/WindowMessages.h"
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

// A constant an ids header names: its type as written and its value.
struct Named
{
    std::string type;
    long long value;
};

// The value of an ids header's expression: numbers (decimal or hexadecimal)
// and names (the header's own or earlier headers', qualified or not) joined
// by + and -, in brackets or not. False for anything else.
bool ValueOf(const std::string& expression, const std::map<std::string, Named>& known,
             long long& value)
{
    static const std::regex token(R"(\s*(0[xX][0-9a-fA-F]+|\d+|(?:\w+::)*(k\w+)|[-+()]))");
    std::string rest = expression;
    long long sum = 0;
    int sign = 1;
    bool operand = false;
    std::smatch match;
    while (std::regex_search(rest, match, token, std::regex_constants::match_continuous)) {
        const std::string text = match[1];
        const bool isName = match[2].matched;
        const std::string name = match[2];
        rest = match.suffix();
        if (text == "(" || text == ")") continue;
        if (text == "+" || text == "-") {
            sign = text == "-" ? -1 : 1;
            operand = false;
            continue;
        }
        if (operand) return false;
        long long term = 0;
        if (isName) {
            const auto found = known.find(name);
            if (found == known.end()) return false;
            term = found->second.value;
        } else {
            term = std::stoll(text, nullptr, 0);
        }
        sum += sign * term;
        operand = true;
    }
    if (!operand || rest.find_first_not_of(" \t") != std::string::npos) return false;
    value = sum;
    return true;
}

// Every `inline constexpr <type> kName = <value>;` of a header, over one line
// or several. A constant whose value the test cannot read fails the test, so
// no id goes unchecked. `known`: the names read before, which it may use.
std::map<std::string, Named> IdsNamedIn(const std::string& path,
                                        std::map<std::string, Named> known = {})
{
    std::map<std::string, Named> named;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    const std::regex declaration(R"(inline\s+constexpr\s+(\w+)\s+(k\w+)\s*=\s*([^;]+);)");
    std::string text, pending;
    while (std::getline(in, text)) {
        if (pending.empty() && text.find("constexpr") == std::string::npos) continue;
        pending += text + " ";
        if (text.find(';') == std::string::npos) continue;
        std::smatch match;
        long long value = 0;
        if (!std::regex_search(pending, match, declaration) || !ValueOf(match[3], known, value)) {
            ADD_FAILURE() << path << ": a constant the test cannot read: " << pending;
        } else {
            named[match[2]] = known[match[2]] = {match[1], value};
        }
        pending.clear();
    }
    return named;
}

// What a page's header names besides its controls' ids: the window messages
// its page posts (a name ending in "Message") and the entries of its menus
// (which come back as a menu message's value, not as a control's id).
bool IsMessage(const std::string& name)
{
    const std::string suffix = "Message";
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool IsMenuEntry(const std::string& name)
{
    return !IsMessage(name) && name.find("Menu") != std::string::npos;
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
    const auto frame =
        IdsNamedIn(std::string(PROJECT_SOURCE_DIR) + "/app/mainwnd/ids/MainWindowIds.h");
    ASSERT_GT(frame.size(), 40u);
    size_t checked = 0, messages = 0;
    for (const std::string& header : headers) {
        const auto page = kPageOfHeader.find(header);
        if (page == kPageOfHeader.end()) {
            ADD_FAILURE() << header << ": a page's ids header the test does not know";
            continue;
        }
        for (const auto& [name, named] : IdsNamedIn(folder + "/" + header, frame)) {
            const std::string what = header + " " + name;
            EXPECT_EQ(named.type, "UINT") << what;
            if (IsMenuEntry(name)) continue;
            const UINT id = UINT(named.value);
            if (IsMessage(name)) {
                // A message a page posts to the window is one of the window's
                // own list, with what it acts for.
                ++messages;
                bool listed = false;
                for (const WindowMessage& own : kWindowMessages) listed |= own.message == id;
                EXPECT_TRUE(listed) << what << " (" << id << ") is not in the window's list";
                continue;
            }
            ++checked;
            // A control of the frame the page works with (its panel, the
            // keyboard picture) is the frame's, which the frame's header names.
            const bool frameControl = id >= ids::main::kFirstId && id <= ids::main::kLastId;
            EXPECT_EQ(
                KeyboardRule::PageOfControl(id),
                frameControl ? KeyboardRule::PageOfControl(ids::main::kFirstId) : page->second)
                << what << " (" << id << ")";
        }
    }
    EXPECT_GT(checked, 300u);
    EXPECT_GE(messages, 7u);

    // The frame's own: the window's buttons, the page switch and the device
    // list act for no keyboard; every other control of it for the keyboard.
    const std::set<std::string> kWindowOwn = {
        "kCloseButton", "kMinimizeButton", "kIgnoredButton", "kSettingsButton", "kWebsiteButton",
        "kStoreButton", "kSkinButton",     "kPictureButton", "kMainTab",        "kDeviceList"};
    for (const auto& [name, named] : frame) {
        // The main tab's items and positions are no control ids.
        if (name == "kFirstId" || name == "kLastId" || named.type != "UINT") continue;
        const UINT id = UINT(named.value);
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
    // the window does not name: among its own, and below, above and far from
    // them (the WM_APP range's first and last too).
    const UINT kUnknownIds[] = {0, 29, 440, 1000, 60000};
    const UINT kUnknownMessages[] = {1685, 1700, 1800,   2000,       WM_USER, WM_USER + 1,
                                     1683, 2036, WM_APP, WM_APP + 7, 0x7FFF,  0xBFFF};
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
                                WM_USER + 66,  // the library's close request
                                WM_LBUTTONDOWN,
                                WM_USER - 1,
                                0xC000};  // a registered message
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

// What is held of a keyboard (its capabilities, battery, layout) is asked
// through the load it was taken in: it holds while that keyboard stays picked
// (gone and back, asleep and awake), never once another was picked between,
// even when the first is picked again.
TEST(KeyboardScopeLoads, WhatALoadLearntHoldsUntilAnotherKeyboardIsPicked)
{
    KeyboardScope scope;
    EXPECT_FALSE(scope.SameKeyboardSince(0)) << "load 0 is no keyboard's";
    const unsigned first = scope.Change(101);
    struct Step
    {
        int model;           // the change made (0: none)
        bool owners;         // made by the owner's pick
        bool firstHolds;     // the first load's keyboard is still the one picked
        bool previousHolds;  // the load before this change is of the same keyboard
    };
    const Step steps[] = {
        {101, false, true, true},    // the keyboard went, or came back
        {101, true, true, true},     // the owner picks its card again
        {102, true, false, false},   // another keyboard picked
        {102, false, false, true},   // that one asleep
        {101, false, false, false},  // the first again: what was learnt is old
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.model);
        const unsigned previous = scope.Load();
        const unsigned load =
            step.owners ? scope.ChangeByOwner(step.model) : scope.Change(step.model);
        EXPECT_TRUE(scope.SameKeyboardSince(load));
        EXPECT_EQ(scope.SameKeyboardSince(first), step.firstHolds);
        EXPECT_EQ(scope.SameKeyboardSince(previous), step.previousHolds);
        // What the worker reads of a keyboard is taken in the current load
        // only while that keyboard is picked: never in a load of another
        // keyboard the owner picked meanwhile.
        EXPECT_EQ(scope.LoadOf(step.model), load);
        EXPECT_EQ(scope.LoadOf(step.model == 101 ? 102 : 101), 0u);
    }
    EXPECT_FALSE(scope.SameKeyboardSince(scope.Load() + 1)) << "a load not made yet";
}

// One act class: the owner's acts (and a thread that acts for none) ask the
// owner; a page a keyboard's coming or going asked for, and the worker, do
// not; the innermost act counts, and the outer one counts again after it.
TEST(KeyboardScopeLoads, TheInnermostActSaysWhetherTheOwnerActs)
{
    KeyboardScope scope;
    const unsigned load = scope.Change(101);
    using Kind = KeyboardRule::Act::Kind;
    EXPECT_TRUE(KeyboardRule::Act::ForOwner());
    for (const Kind inner : {Kind::Owner, Kind::Request, Kind::Worker}) {
        for (const Kind outer : {Kind::Owner, Kind::Request}) {
            const KeyboardRule::Act outside(scope, L"", load, outer);
            {
                const KeyboardRule::Act inside(scope, L"", load + 1, inner);
                EXPECT_EQ(KeyboardRule::Act::ForOwner(), inner == Kind::Owner);
                unsigned acting = 0;
                ASSERT_TRUE(KeyboardScope::Acting::Current(acting));
                EXPECT_EQ(acting, load + 1);
            }
            EXPECT_EQ(KeyboardRule::Act::ForOwner(), outer == Kind::Owner);
        }
    }
    EXPECT_TRUE(KeyboardRule::Act::ForOwner());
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
