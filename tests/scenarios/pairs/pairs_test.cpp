// Two keyboards on the bus at once, for every ordered pair of the models (by
// cable, and the models with a receiver by receiver too): the first's card,
// one of its pages, Home, then the second's card, for each of the first's
// pages in turn, by real clicks. After each, the window shows one of the
// second's own pages (one its card shows when it is alone on the bus), no
// keyboard or receiver saw a request it does not take, neither model's store
// holds a row or folder for a feature the model lacks, and no settings write
// reached a keyboard the owner did not ask it of: none to the first after
// Home, none to the second before its card, and to the second no more than
// opening its card alone writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "HangWatchdog.h"
#include "KeyboardContent.h"
#include "KeyboardRules.h"
#include "TwoKeyboards.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MatrixIds.h"
#include "pages/ids/PerformanceIds.h"

namespace pairs {

struct Pair
{
    Plugged first, second;
};

void PrintTo(const Pair& pair, std::ostream* out)
{
    *out << NameOf(pair.first) << " then " << NameOf(pair.second);
}

std::vector<Pair> EveryPair()
{
    std::vector<Plugged> plugs;
    for (const sim::SimModel& model : sim::Models()) {
        plugs.push_back({&model, false});
        if (model.HasReceiver()) plugs.push_back({&model, true});
    }
    std::vector<Pair> pairs;
    for (const Plugged& first : plugs)
        for (const Plugged& second : plugs)
            if (first.model != second.model) pairs.push_back({first, second});
    return pairs;
}

std::string Names(const std::vector<int>& pages)
{
    std::string text;
    for (int page : pages) text += (text.empty() ? "" : ", ") + testutil::PageName(page);
    return text;
}

// What `now` holds that `seen` did not, added to `seen`.
std::vector<std::string> Fresh(const std::vector<std::string>& now, std::set<std::string>& seen)
{
    std::vector<std::string> fresh;
    for (const std::string& line : now)
        if (seen.insert(line).second) fresh.push_back(line);
    return fresh;
}

class KeyboardPair : public ::testing::TestWithParam<Pair>
{};

TEST_P(KeyboardPair, TheSecondsCardShowsItsOwnPageAndNothingReachesAKeyboardNotAskedOf)
{
    const Pair& pair = GetParam();
    const std::string first = NameOf(pair.first), second = NameOf(pair.second);
    testutil::HangWatchdog watchdog("pair " + first + ", " + second, 600000);
    const Alone& firstAlone = AloneOf(pair.first);
    const Alone& secondAlone = AloneOf(pair.second);
    ASSERT_FALSE(firstAlone.pages.empty()) << first << " shows no page alone";
    TwoKeyboards w(pair.first, pair.second);
    ASSERT_TRUE(w.Start());
    std::set<std::string> violations, stored, lacked;
    for (int page : firstAlone.pages) {
        const std::string steps =
            first + "'s card, " + testutil::PageName(page) + ", Home, " + second + "'s card";
        SCOPED_TRACE(steps);
        const size_t secondBefore = w.Received(1).size();
        ASSERT_TRUE(w.OpenCard(0));
        ASSERT_TRUE(w.OpenPage(page));
        ASSERT_TRUE(w.GoHome());
        const size_t firstAtHome = w.Received(0).size();
        const size_t secondAtCard = w.Received(1).size();
        ASSERT_TRUE(w.OpenCard(1));

        const int shown = w.ShownPage();
        EXPECT_TRUE(std::find(secondAlone.pages.begin(), secondAlone.pages.end(), shown) !=
                    secondAlone.pages.end())
            << second << "'s card shows " << testutil::PageName(shown) << "; alone it shows "
            << Names(secondAlone.pages);
        EXPECT_EQ(w.Dlg().Host().CurrentPage(), shown)
            << "the page in front is not the one the main tab marks";
        const std::vector<sim::Request> toFirst = w.Received(0), toSecond = w.Received(1);
        EXPECT_EQ(testutil::SettingsWrites(toFirst, firstAtHome), std::vector<std::string>())
            << "written to " << first << " after Home";
        EXPECT_EQ(testutil::SettingsWrites(toSecond, secondBefore, secondAtCard),
                  std::vector<std::string>())
            << "written to " << second << " before its card";
        EXPECT_EQ(testutil::SettingsWrites(toSecond, secondAtCard), secondAlone.cardWrites)
            << "written to " << second << " as its card opened (alone it writes what the right "
            << "side says)";
        std::vector<std::string> feature =
            testutil::LackedFeatureRequests(*pair.first.model, toFirst);
        for (const std::string& request :
             testutil::LackedFeatureRequests(*pair.second.model, toSecond))
            feature.push_back(request);
        EXPECT_EQ(Fresh(feature, lacked), std::vector<std::string>())
            << "requests for a feature the model lacks";
        EXPECT_EQ(Fresh(w.Violations(), violations), std::vector<std::string>());
        EXPECT_EQ(Fresh(w.StoredForLackedFeatures(), stored), std::vector<std::string>());
        ASSERT_TRUE(w.GoHome());
    }
}

// The pages that take a change in this test, and the control that makes it.
UINT ChangeOn(int page)
{
    switch (page) {
        case ids::main::kLightingTabItem: return ids::light::kEnableSwitch;
        case ids::main::kPerformanceTabItem: return ids::perf::kGameModeSwitch;
        case ids::main::kMatrixTabItem: return ids::matrix::kEnableSwitch;
        default: return 0;
    }
}

// Input during the load: the first's lighting mode and game mode changed
// (its pages then show what the second's file does not store), Home; the
// keyboards slow to answer, the second's card and, before its load ends,
// each of its pages opened and a change made on it where its control has a
// place on the screen (the lighting and matrix switches get theirs only
// once the load has ended). Every click made lands. Then each keyboard holds
// what its own file stores, and neither file was changed by that input.
TEST_P(KeyboardPair, InputBeforeTheSecondsLoadEndsReachesNeitherKeyboardNorFile)
{
    const Pair& pair = GetParam();
    const std::string first = NameOf(pair.first), second = NameOf(pair.second);
    testutil::HangWatchdog watchdog("input during the load, " + first + ", " + second, 600000);
    TwoKeyboards w(pair.first, pair.second);
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    // The second's file made by its first load.
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    const std::vector<int> firstPages = w.ItemsShown();
    auto has = [&](int page) {
        return std::find(firstPages.begin(), firstPages.end(), page) != firstPages.end();
    };
    if (has(ids::main::kLightingTabItem)) {
        ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
        EXPECT_TRUE(w.ChooseAnotherItem(ids::light::kModeCombo));
        ASSERT_TRUE(w.Settle());
    }
    if (has(ids::main::kPerformanceTabItem)) {
        ASSERT_TRUE(w.OpenPage(ids::main::kPerformanceTabItem));
        EXPECT_TRUE(w.ClickControl(ids::perf::kGameModeSwitch));
        ASSERT_TRUE(w.Settle());
    }
    ASSERT_TRUE(w.GoHome());
    ASSERT_EQ(w.ContentDifferences(), std::vector<std::string>()) << "before the second's card";
    const std::vector<std::string> firstFile = testutil::FileRows(*pair.first.model);
    const std::vector<std::string> secondFile = testutil::FileRows(*pair.second.model);

    // Slow keyboards, the second's first answer held until the owner's
    // clicks are made: its load cannot end before.
    w.h.Bus().SetSlow(40);
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const int port = w.Port(1);
    w.h.Bus().SetWriteHook([answer, port](const sim::Request& request) {
        if (request.interfaceIndex == port) WaitForSingleObject(answer, 60000);
    });
    std::string input = second + "'s card";
    const bool carded = w.ClickCard(1);
    // The pages the card offers before the keyboard is connected (a page its
    // connection decides, the K87's effect page, gives way to another).
    // Each click made must land (the window takes it, and holds it back), or
    // the test would prove nothing; a control with no place on the screen
    // while the load runs is not clicked (nothing of it can be).
    for (int page : carded ? w.ItemsShown() : std::vector<int>()) {
        input += ", " + testutil::PageName(page);
        size_t from = w.h.ControlEvents().size();
        const bool shown = w.ClickPage(page, 3000);
        const std::vector<int> items = w.ItemsShown();
        const bool itemWent = std::find(items.begin(), items.end(), page) == items.end();
        EXPECT_TRUE(w.PageClickLanded(page, from) || itemWent)
            << "the click on " << testutil::PageName(page) << " did not land (" << input << ")";
        if (!shown) {
            input += " (another page showed)";
            continue;
        }
        if (const UINT control = ChangeOn(page)) {
            if (!w.HasPlace(control)) {
                input += " (control " + std::to_string(control) + " has no place yet)";
                continue;
            }
            input += " and a click on control " + std::to_string(control);
            from = w.h.ControlEvents().size();
            EXPECT_TRUE(w.ClickControl(control)) << input;
            EXPECT_TRUE(w.ControlClickLanded(control, from))
                << "the click on control " << control << " did not land (" << input << ")";
        }
    }
    SetEvent(answer);
    w.h.Bus().SetWriteHook({});
    CloseHandle(answer);
    ASSERT_TRUE(carded);
    w.h.Bus().SetSlow(0);
    ASSERT_TRUE(w.Settle());
    SCOPED_TRACE(input);
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(testutil::FileRows(*pair.first.model), firstFile) << first << "'s file changed";
    EXPECT_EQ(testutil::FileRows(*pair.second.model), secondFile) << second << "'s file changed";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(EveryOrderedPair, KeyboardPair, ::testing::ValuesIn(EveryPair()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string name =
                                 NameOf(info.param.first) + " then " + NameOf(info.param.second);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace pairs
