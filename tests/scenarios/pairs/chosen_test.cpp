// The file stores what the owner chose and what the keyboard runs, nothing
// else, each by real clicks at the controls' places:
// - a new keyboard's first card opening: the file's active light modes and
//   the lighting page show what the keyboard runs (brightness, speed, colour,
//   rainbow), not the program's defaults; so does the next one after a first
//   load cut short by a pick of another keyboard, in the same run or after
//   the program's end and start;
// - a new keyboard's first load whose key read fails: the next load reads
//   the keys, and every profile of the file starts from them, none from the
//   rows the file was made with;
// - opening the lighting or the effect page stores nothing: with the file
//   held by another program nobody is told a change was not saved;
// - a switch clicked while a load runs does not turn (the load drops the
//   click), and the file and the keyboard keep what they held;
// - a user mode chosen in its list whose write the keyboard refuses goes back
//   in the file and the page, as every other lighting change does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CSwitchButton.h"
#include "HangWatchdog.h"
#include "HexText.h"
#include "KeyboardDlgTestAccess.h"
#include "KeyboardRules.h"
#include "MComboBox.h"
#include "MSlider.h"
#include "OtherProgram.h"
#include "RealInput.h"
#include "TwoKeyboards.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/PerformanceIds.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace pairs {

namespace chosen {

const int kHeldText = 961, kNotConfirmedText = 71;

std::wstring ChosenFileOf(const sim::SimModel& model)
{
    const std::wstring name(model.name, model.name + strlen(model.name));
    return static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
}

// The rows of the query, one a line, read with a reader of its own.
std::string Query(const sim::SimModel& model, const std::string& sql)
{
    return FileRows(ChosenFileOf(model), {sql.c_str()});
}

const char* const kActiveProfile = "(SELECT profile FROM t_profile_data WHERE status = 1)";

// Every setting row of the file: configuration values and light rows.
std::string SettingRows(const sim::SimModel& model)
{
    return Query(model,
                 "SELECT profile || ' ' || key || '=' || value FROM t_config_data ORDER BY "
                 "config_id") +
           Query(model,
                 "SELECT profile || ' ' || type || '/' || mode || ': ' || brightness || ' ' || "
                 "speed || ' ' || colorful || ' ' || color_value || ' ' || status FROM "
                 "t_light_data ORDER BY light_id");
}

size_t CountShownText(const testutil::MainWindowHarness& h, int id)
{
    wchar_t key[16], text[512];
    swprintf(key, 16, L"%d", id);
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512,
                             (GetExeFolder() + L"language\\1033.lan").c_str());
    size_t n = 0;
    for (const std::wstring& message : h.MessageBoxes()) n += message == text;
    return n;
}

bool ShowingNow(KeyboardDlg& dlg, UINT id)
{
    WEXA::MControl* control = dlg.Ctl(id);
    return control && control->IsVisible() && control->IsParentVisible() && control->IsEnabled();
}

::testing::AssertionResult ClickOnControl(TwoKeyboards& w, UINT id)
{
    if (!ShowingNow(w.Dlg(), id))
        return ::testing::AssertionFailure() << "control " << id << " hidden";
    const RECT r = w.Dlg().Ctl(id)->GetRect();
    return w.ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// ---- a new keyboard's first card opening -----------------------------------

// One zone's fields as the keyboard's settings block holds them, in the
// file's terms: "mode brightness speed colourful colour".
std::string ZoneRunning(const sim::Bytes& block, int zone)
{
    const int start[3] = {1, 20, 11};
    const uint8_t* p = block.data() + start[zone];
    const int colour = p[6] | (p[7] << 8) | (p[8] << 16);
    return std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
           std::to_string(sim::kSpeedLimit - p[3]) + " " + std::to_string(p[4]) + " " +
           std::to_string(colour);
}

// The same fields of the zone's active row in the file's active profile.
std::string ZoneStored(const sim::SimModel& model, int zone)
{
    std::string row = Query(model,
                            "SELECT mode || ' ' || brightness || ' ' || speed || ' ' || colorful "
                            "|| ' ' || color_value FROM t_light_data WHERE status = 1 AND type = " +
                                std::to_string(zone) + " AND profile = " + kActiveProfile);
    if (!row.empty() && row.back() == '\n') row.pop_back();
    return row;
}

class FirstCardOpening : public ::testing::TestWithParam<sim::SimModel>
{};

TEST_P(FirstCardOpening, TheFileAndTheLightingPageShowWhatTheKeyboardRuns)
{
    const sim::SimModel& model = GetParam();
    testutil::HangWatchdog watchdog(std::string("first card opening, ") + model.name, 300000);
    TwoKeyboards w({&model, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    sim::Bytes running;
    w.h.Bus().Change([&] { running = w.Keyboard(0).Block(0x14); });

    std::vector<int> zones = {0};
    if (model.deviceType == 101) zones.push_back(1);
    if (model.lightBars > 0) zones.push_back(2);
    for (int zone : zones)
        EXPECT_EQ(ZoneStored(model, zone), ZoneRunning(running, zone)) << "zone " << zone;

    ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
    ASSERT_TRUE(w.Settle());
    auto* brightness = w.Dlg().CtlAs<WEXA::MSlider>(ids::light::kBrightnessSlider);
    auto* speed = w.Dlg().CtlAs<WEXA::MSlider>(ids::light::kSpeedSlider);
    auto* rainbow = w.Dlg().CtlAs<WEXA::CCheckButton>(ids::light::kColourfulCheck);
    ASSERT_TRUE(brightness && speed && rainbow);
    EXPECT_EQ(brightness->GetProgress(), std::min<int>(running[3], brightness->GetMaxProgress()));
    EXPECT_EQ(speed->GetProgress(), sim::kSpeedLimit - running[4]);
    EXPECT_EQ(rainbow->GetCheck(), running[5]) << "the rainbow check";
    sim::Bytes after;
    w.h.Bus().Change([&] { after = w.Keyboard(0).Block(0x14); });
    EXPECT_EQ(testutil::Hex(after), testutil::Hex(running))
        << "opening the page changed what the keyboard runs";
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

std::vector<sim::SimModel> LitModels()
{
    std::vector<sim::SimModel> lit;
    for (const sim::SimModel& model : sim::Models())
        if (model.deviceType < 150) lit.push_back(model);
    return lit;
}

INSTANTIATE_TEST_SUITE_P(EveryLitModel, FirstCardOpening, ::testing::ValuesIn(LitModels()),
                         [](const ::testing::TestParamInfo<sim::SimModel>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// ---- a new keyboard's first load cut short ----------------------------------

// The worker held at the first settings read (0x14) of the keyboard on that
// port, from the moment it is made until Release: the keyboard's load waits
// there (its file made already) while the owner clicks on.
class HeldAtSettingsRead
{
public:
    HeldAtSettingsRead(sim::SimHidBus& bus, int port) : m_bus(bus)
    {
        m_bus.SetWriteHook([this, port](const sim::Request& request) {
            if (request.interfaceIndex != port || request.Command() != 0x14) return;
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_reached) return;
            m_reached = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~HeldAtSettingsRead() { Release(); }
    bool Reached()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reached;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_released) return;
            m_released = true;
        }
        m_changed.notify_all();
        // Once the worker has left the hook (the bus's lock is free again).
        m_bus.SetWriteHook({});
    }

private:
    sim::SimHidBus& m_bus;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_reached = false, m_released = false;
};

// A keyboard's first card opening (the K104's or the K75-Air's, the other
// beside it): its load makes its file and is held at its first settings
// read, and the owner picks the other keyboard meanwhile, so the load stores
// nothing more. Then the first keyboard's card again (in one case after the
// program's end and start): its file and its lighting page (where it has
// one) show what the keyboard runs, not the defaults the file was made with.
struct CutShort
{
    const char* cut;
    const char* other;
    bool restart;
};

void PrintTo(const CutShort& c, std::ostream* out)
{
    *out << c.cut << (c.restart ? ", then started again" : "");
}

class FirstLoadCutShort : public ::testing::TestWithParam<CutShort>
{};

TEST_P(FirstLoadCutShort, TheNextLoadStillStartsFromWhatTheKeyboardRuns)
{
    const CutShort& c = GetParam();
    testutil::HangWatchdog watchdog("a new file's first load cut short by a pick", 300000);
    const sim::SimModel& model = sim::Model(c.cut);
    // Found before this test's window (by a window of its own).
    const std::vector<int>& pages = AloneOf({&model, false}).pages;
    TwoKeyboards w({&model, false}, {&sim::Model(c.other), false});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    sim::Bytes running;
    w.h.Bus().Change([&] { running = w.Keyboard(0).Block(0x14); });
    {
        HeldAtSettingsRead held(w.h.Bus(), w.Port(0));
        ASSERT_TRUE(w.ClickCard(0));
        ASSERT_TRUE(w.h.PumpUntil([&] { return held.Reached(); }, 20000))
            << "the load did not read the keyboard's settings";
        ASSERT_TRUE(w.ClickPage(ids::main::kHomeTabItem));
        ASSERT_TRUE(w.ClickCard(1));
        held.Release();
    }
    ASSERT_TRUE(w.Settle());
    ASSERT_NE(ZoneStored(model, 0), "") << "the cut load made no file with profiles";
    ASSERT_NE(ZoneStored(model, 0), ZoneRunning(running, 0))
        << "the cut load read what the keyboard runs after all";

    if (c.restart) {
        ASSERT_TRUE(w.ClickControl(ids::main::kCloseButton));
        ASSERT_EQ(w.h.Exits(), 1) << "the close button did not end the program";
        ASSERT_TRUE(w.StartAgain());
    }
    if (w.ShownPage() != -1) {
        ASSERT_TRUE(w.GoHome());
    }
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(ZoneStored(model, 0), ZoneRunning(running, 0));
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    if (std::find(pages.begin(), pages.end(), int(ids::main::kLightingTabItem)) != pages.end()) {
        ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
        ASSERT_TRUE(w.Settle());
        auto* brightness = w.Dlg().CtlAs<WEXA::MSlider>(ids::light::kBrightnessSlider);
        auto* rainbow = w.Dlg().CtlAs<WEXA::CCheckButton>(ids::light::kColourfulCheck);
        ASSERT_TRUE(brightness && rainbow);
        EXPECT_EQ(brightness->GetProgress(),
                  std::min<int>(running[3], brightness->GetMaxProgress()));
        EXPECT_EQ(rainbow->GetCheck(), running[5]) << "the rainbow check";
    }
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(PickedAway, FirstLoadCutShort,
                         ::testing::Values(CutShort{"Kestrova-K104", "Kestrova-K75-Air", false},
                                           CutShort{"Kestrova-K104", "Kestrova-K75-Air", true},
                                           CutShort{"Kestrova-K75-Air", "Kestrova-K104", false},
                                           CutShort{"Kestrova-K75-Air", "Kestrova-K104", true}),
                         [](const ::testing::TestParamInfo<CutShort>& info) {
                             std::string name;
                             for (const char* c = info.param.cut; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name + (info.param.restart ? "ThenStartedAgain" : "InOneRun");
                         });

// ---- a new keyboard's first key read failed ---------------------------------

// The key rows of one profile of the file, one a line, without the profile.
std::string KeyRows(const sim::SimModel& model, const std::string& profile)
{
    return Query(model,
                 "SELECT fn_layer || ' ' || key_code || ': ' || macro_type || ' ' || macro_value "
                 "|| ' ' || macro_value2 || ' ' || macro_value3 FROM t_key_macro_data WHERE "
                 "profile = " +
                     profile + " ORDER BY fn_layer, key_code");
}

// The lines of `rows` that `read` lacks, the first eight.
std::vector<std::string> LinesNotIn(const std::string& rows, const std::string& read)
{
    std::vector<std::string> lacking;
    for (size_t at = 0; at < rows.size() && lacking.size() < 8;) {
        const size_t end = rows.find('\n', at);
        const std::string line = rows.substr(at, end - at + 1);
        if (("\n" + read).find("\n" + line) == std::string::npos) lacking.push_back(line);
        at = end == std::string::npos ? rows.size() : end + 1;
    }
    return lacking;
}

class FirstKeyReadFailed : public ::testing::TestWithParam<const char*>
{};

// A keyboard's first card opening (the K80-Matrix's or the K104's, the K87
// beside it) whose read of the Fn layer 1 keys the keyboard refuses every
// time: its file is made, its keys not read. Its card again, the keyboard
// answering: the file's active profile holds what the keyboard runs, and
// the other two profiles start from the same keys (none from the rows the
// file was made with, which give the Fn layers no function).
TEST_P(FirstKeyReadFailed, TheNextLoadReadsTheKeysIntoEveryProfile)
{
    const sim::SimModel& model = sim::Model(GetParam());
    testutil::HangWatchdog watchdog(std::string("first key read failed, ") + model.name, 300000);
    TwoKeyboards w({&model, false}, {&sim::Model("Kestrova-K87"), false});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    // The program tries a request six times before the read fails.
    w.h.Bus().Change([&] { w.Keyboard(0).AddFault(sim::Fault::Refuse, 0x1C, -1, 6); });
    ASSERT_TRUE(w.OpenCard(0));
    const std::string profiles =
        Query(model, "SELECT profile FROM t_profile_data ORDER BY profile");
    ASSERT_EQ(std::count(profiles.begin(), profiles.end(), '\n'), 3) << profiles;
    w.h.Bus().Change([&] { w.Keyboard(0).ClearFaults(); });
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));

    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    const std::string active = Query(model, std::string("SELECT ") + kActiveProfile);
    const std::string read = KeyRows(model, active.substr(0, active.find('\n')));
    ASSERT_NE(read, "");
    for (size_t at = 0; at < profiles.size();) {
        const std::string profile = profiles.substr(at, profiles.find('\n', at) - at);
        at = profiles.find('\n', at) + 1;
        const std::string rows = KeyRows(model, profile);
        EXPECT_EQ(LinesNotIn(rows, read), std::vector<std::string>()) << "profile " << profile;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'),
                  std::count(read.begin(), read.end(), '\n'))
            << "profile " << profile;
    }
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(NewFile, FirstKeyReadFailed,
                         ::testing::Values("Kestrova-K80-Matrix", "Kestrova-K104"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// ---- a page opened while another program holds the file ---------------------

class PageShownWhileHeld : public ::testing::TestWithParam<int>
{};

TEST_P(PageShownWhileHeld, StoresNothingAndTellsNothing)
{
    const int page = GetParam();
    testutil::HangWatchdog watchdog("a page opened while the file is held", 300000);
    const sim::SimModel& model = sim::Model("Kestrova-K87");
    TwoKeyboards w({&model, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(page));  // its first showing, before the file is held
    ASSERT_TRUE(w.OpenPage(ids::main::kPerformanceTabItem));
    ASSERT_TRUE(w.Settle());
    const std::string stored = SettingRows(model);
    w.h.ClearMessageBoxes();

    {
        testutil::OtherProgram other(ChosenFileOf(model).c_str(), true);
        ASSERT_TRUE(other.Held());
        ASSERT_TRUE(w.OpenPage(page));
        ASSERT_TRUE(w.Settle());
        w.h.Pump(100);
        EXPECT_EQ(CountShownText(w.h, kHeldText), 0u) << "told a change was not saved";
        EXPECT_EQ(w.h.MessageBoxes(), std::vector<std::wstring>());
    }
    EXPECT_EQ(SettingRows(model), stored);
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Pages, PageShownWhileHeld,
                         ::testing::Values(ids::main::kLightingTabItem, ids::main::kEffectsTabItem),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == ids::main::kLightingTabItem ? "Lighting"
                                                                              : "Effects";
                         });

// ---- input while a load runs ------------------------------------------------

// The K87's card opened, then the K80-Matrix's with its keyboard's answers held
// back: while its load runs, a click on its game-mode switch. The switch does
// not turn, and when the load ends neither file nor keyboard changed.
TEST(ClickDuringALoad, LeavesTheSwitchAsItWas)
{
    testutil::HangWatchdog watchdog("a switch clicked while a load runs", 300000);
    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    const sim::SimModel& k80 = sim::Model("Kestrova-K80-Matrix");
    TwoKeyboards w({&k87, false}, {&k80, false});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(1));
    ASSERT_TRUE(w.GoHome());
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kPerformanceTabItem));
    ASSERT_TRUE(w.GoHome());
    const std::string stored = SettingRows(k80);
    const std::vector<std::string> differences = w.ContentDifferences();
    ASSERT_EQ(differences, std::vector<std::string>());

    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const int port = w.Port(1);
    w.h.Bus().SetWriteHook([answer, port](const sim::Request& request) {
        if (request.interfaceIndex == port) WaitForSingleObject(answer, 60000);
    });
    int before = -1, right = -1;
    ::testing::AssertionResult clicked = ::testing::AssertionFailure() << "no click";
    const bool carded = w.ClickCard(1);
    if (carded && w.ClickPage(ids::main::kPerformanceTabItem, 3000)) {
        auto* game = w.Dlg().CtlAs<WEXA::CSwitchButton>(ids::perf::kGameModeSwitch);
        before = game ? game->GetCheck() : -1;
        clicked = ClickOnControl(w, ids::perf::kGameModeSwitch);
        right = game ? game->GetCheck() : -1;
    }
    SetEvent(answer);
    w.h.Bus().SetWriteHook({});
    CloseHandle(answer);
    ASSERT_TRUE(carded);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(right, before) << "the switch turned at a click the load drops";
    ASSERT_TRUE(w.Settle());
    auto* game = w.Dlg().CtlAs<WEXA::CSwitchButton>(ids::perf::kGameModeSwitch);
    EXPECT_EQ(game->GetCheck(), before);
    EXPECT_EQ(SettingRows(k80), stored);
    EXPECT_EQ(w.ContentDifferences(), std::vector<std::string>());
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

// ---- the user-mode list -----------------------------------------------------

// The K87's lighting page in its first user mode: another user mode chosen in
// its list, whose write the keyboard refuses at every try. The owner is told
// once, and the file, the lists and the keyboard keep the mode before.
TEST(UserModeList, AChoiceTheKeyboardRefusesIsPutBack)
{
    testutil::HangWatchdog watchdog("a user mode refused", 300000);
    const sim::SimModel& k87 = sim::Model("Kestrova-K87");
    TwoKeyboards w({&k87, false}, {});
    ASSERT_TRUE(w.Start());
    w.h.RecordMessageBoxes(IDOK);
    ASSERT_TRUE(w.OpenCard(0));
    ASSERT_TRUE(w.OpenPage(ids::main::kLightingTabItem));
    ASSERT_TRUE(w.Settle());
    auto* modes = w.Dlg().CtlAs<WEXA::MComboBox>(ids::light::kModeCombo);
    auto* userModes = w.Dlg().CtlAs<WEXA::MComboBox>(ids::light::kUserModeCombo);
    ASSERT_TRUE(modes && userModes);
    ASSERT_TRUE(w.ChooseItem(ids::light::kModeCombo, static_cast<const wchar_t*>(modes->GetItemText(
                                                         modes->FindData(128)))));
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(modes->GetCurData(), 128);
    ASSERT_TRUE(ShowingNow(w.Dlg(), ids::light::kUserModeCombo));
    const long mode = modes->GetCurData(), userMode = userModes->GetCurData();
    const std::string stored = SettingRows(k87);
    sim::Bytes running;
    w.h.Bus().Change([&] { running = w.Keyboard(0).Block(0x14); });

    // Every try of the settings write (the transfer tries six times).
    w.h.Bus().Change([&] { w.Keyboard(0).AddFault(sim::Fault::Refuse, 0x15, -1, 6); });
    w.h.ClearMessageBoxes();
    const int other = userModes->GetCurSel() == 0 ? 1 : 0;
    ASSERT_TRUE(w.ChooseItem(ids::light::kUserModeCombo,
                             static_cast<const wchar_t*>(userModes->GetItemText(other))));
    ASSERT_TRUE(w.Settle());

    EXPECT_EQ(CountShownText(w.h, kNotConfirmedText), 1u) << "told once";
    EXPECT_EQ(w.h.MessageBoxes().size(), 1u);
    // A chosen user mode the file did not hold yet comes back as 0, which
    // every reader takes as none chosen.
    auto asRead = [](std::string rows) {
        const std::string none = "1 user_light_mode=0\n";
        const size_t at = rows.find(none);
        if (at != std::string::npos) rows.erase(at, none.size());
        return rows;
    };
    EXPECT_EQ(asRead(SettingRows(k87)), asRead(stored))
        << "the file keeps the mode the keyboard refused";
    EXPECT_EQ(modes->GetCurData(), mode);
    EXPECT_EQ(userModes->GetCurData(), userMode);
    sim::Bytes after;
    w.h.Bus().Change([&] { after = w.Keyboard(0).Block(0x14); });
    EXPECT_EQ(testutil::Hex(after), testutil::Hex(running));
    EXPECT_EQ(w.Violations(), std::vector<std::string>());
}

}  // namespace chosen

}  // namespace pairs
