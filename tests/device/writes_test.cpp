// Every writer of stored settings reports whether the keyboard confirmed the
// write: a keyboard that refuses it, stops answering or is unplugged at the
// write gives false, and its memory keeps every byte it had; the same write
// to a keyboard that answers gives true.
#include "DeviceFixture.h"
#include "device/ColourTransfer.h"
#include "device/DeviceCommands.h"
#include "device/MacroUpload.h"
#include "device/SettingsBlock.h"

namespace devtest {
namespace {

// Makes each settings writer fail against a simulated keyboard and checks both its result and the
// keyboard's memory. A WriteCase picks the model, the writer and the fault; SetUp stores rows that
// differ from the keyboard, Write() runs the chosen writer, and Memory() copies the block it
// changes. The same Write() is then repeated without the fault, which shows that the rows really
// had something to change. A last test covers a single lost answer, which must not make the upload
// fail.
enum class Writer {
    LightMode,
    UserLightMode,
    MatrixMode,
    Performance,
    UserColours,
    MatrixColours,
    Macros
};

struct WriteCase
{
    const char* name;
    const char* model;
    Writer writer;
    sim::Fault fault;
    int command;  // the request the fault hits
    int times;    // tries it holds for
};

// GoogleTest calls this to show the parameter in messages; without it the struct would be printed
// as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class WriteConfirmTest : public DeviceFixture, public ::testing::WithParamInterface<WriteCase>
{
protected:
    void SetUp() override
    {
        Connect(sim::Model(GetParam().model));
        // Must come before the rows below: it fills info and maps, which the writers are built
        // from.
        LoadFromKeyboard();
        // Rows whose write changes the keyboard's memory.
        LightData light;
        light.profile = 1;
        light.brightness = 3;
        light.speed = 1;
        light.color_value = int(RGB(1, 2, 3));
        // Modes 5 and 129 are the ones Write() asks for; each is stored under both types, so one
        // set of rows serves the light, user and matrix mode writers.
        for (int type : {0, 16}) {
            for (int mode : {5, 129}) {
                light.type = type;
                light.mode = mode;
                db.AddLight(light);
            }
        }
        db.SetConfigValue(1, L"game_mode", L"1");
        db.SetConfigValue(1, L"sleep_time", L"7");
        std::vector<UserLightRgbData> colours(1);
        colours[0].profile = 1;
        // Has to match the mode passed to WriteUserKeyColors, 129.
        colours[0].userlight_id = 129;
        colours[0].key_code = 4;
        colours[0].key_rgb = int(RGB(9, 8, 7));
        db.InsertUserLightRgb(colours);
        const int macro = db.AddMacro(L"M");
        MacroRecordData event;
        event.macro_id = macro;
        event.type = 2;
        event.value = 0x41;
        event.delay_time = 20;
        db.ReplaceMacroRecords(macro, {event});
        // From here the log holds only what Write() sends, which the check for the closing command
        // relies on.
        keyboard->ClearLog();
    }

    // Builds the writers anew on each call, so the second attempt in a test carries nothing over
    // from the failed one except the database and the keyboard.
    bool Write()
    {
        SettingsBlockWriter settings(*manager, db, info);
        ColourTransfer colours(*manager, db, maps);
        switch (GetParam().writer) {
            case Writer::LightMode: return settings.SendLightMode(1, 0, 5);
            case Writer::UserLightMode: return settings.SendUserLightMode(1, 0, 129);
            case Writer::MatrixMode: return settings.SendMatrixMode(1, 5);
            case Writer::Performance: return settings.SendPerformanceSettings(1);
            case Writer::UserColours: return colours.WriteUserKeyColors(1, 129);
            case Writer::MatrixColours:
                // The matrix colours are passed in directly, so this writer needs no rows from
                // SetUp.
                return colours.WriteMatrixColors({{0, RGB(1, 2, 3)}, {48, RGB(4, 5, 6)}});
            case Writer::Macros: return UploadMacros(*manager, db, info.macroStorage);
        }
        // Reached for no listed writer, since each case returns; it gives the function a value on
        // the remaining path.
        return false;
    }

    // The memory the writer changes.
    Bytes Memory()
    {
        // Returns a copy, so a snapshot taken before the write does not change with the keyboard.
        // Settings are written with 0x15 but held in block 0x14, colours with 0x25 and 0x3B in
        // blocks 0x24 and 0x3A; macros use 0x2D for both.
        switch (GetParam().writer) {
            case Writer::UserColours: return keyboard->Block(0x24);
            case Writer::MatrixColours: return keyboard->Block(0x3A);
            case Writer::Macros: return keyboard->Block(0x2D);
            default: return keyboard->Block(0x14);
        }
    }
};

TEST_P(WriteConfirmTest, OnlyAConfirmedWriteCounts)
{
    const WriteCase& c = GetParam();
    const Bytes before = Memory();
    // The fault lasts for exactly as many tries as the writer makes, so it is used up when Write()
    // gives up and the second call meets a keyboard that answers.
    keyboard->AddFault(c.fault, c.command, -1, c.times);
    EXPECT_FALSE(Write());
    EXPECT_EQ(Hex(before), Hex(Memory())) << "the keyboard took part of the write";
    // An unplugged keyboard can neither receive the closing command nor take a second write, so
    // only the result and the memory are checked for it.
    if (c.fault != sim::Fault::Unplug) {
        // The sequence is closed all the same, and the same write then goes through.
        ASSERT_FALSE(keyboard->Received().empty());
        EXPECT_EQ(0x11, keyboard->Received().back().Command());
        keyboard->ClearLog();
        EXPECT_TRUE(Write());
        // Guards the comparison above: if the write changed nothing even when it succeeds,
        // unchanged memory after a failure would prove nothing.
        EXPECT_NE(Hex(before), Hex(Memory()));
    }
}

// The cases that hit 0x14 fail the read a settings writer makes before its 0x15 write; that must
// also give false. Refused and unanswered commands need six tries to fail for good, macro chunks
// two, and an unplug takes effect at once.
const WriteCase kWriteCases[] = {
    {"K87_light_mode_write_refused", "Kestrova-K87", Writer::LightMode, sim::Fault::Refuse, 0x15,
     6},
    {"K87_light_mode_read_refused", "Kestrova-K87", Writer::LightMode, sim::Fault::Refuse, 0x14, 6},
    {"K75Air_light_mode_no_answer", "Kestrova-K75-Air", Writer::LightMode, sim::Fault::NoAnswer,
     0x15, 6},
    {"K104_light_mode_unplugged", "Kestrova-K104", Writer::LightMode, sim::Fault::Unplug, 0x15, 1},
    {"K87_user_mode_refused", "Kestrova-K87", Writer::UserLightMode, sim::Fault::Refuse, 0x15, 6},
    {"K87_user_mode_unplugged", "Kestrova-K87", Writer::UserLightMode, sim::Fault::Unplug, 0x14, 1},
    {"K80Matrix_matrix_mode_refused", "Kestrova-K80-Matrix", Writer::MatrixMode, sim::Fault::Refuse,
     0x15, 6},
    {"K80Matrix_matrix_mode_read_lost", "Kestrova-K80-Matrix", Writer::MatrixMode,
     sim::Fault::NoAnswer, 0x14, 6},
    {"K80Matrix_matrix_mode_unplugged", "Kestrova-K80-Matrix", Writer::MatrixMode,
     sim::Fault::Unplug, 0x15, 1},
    {"K87_performance_refused", "Kestrova-K87", Writer::Performance, sim::Fault::Refuse, 0x15, 6},
    {"K75Air_performance_no_answer", "Kestrova-K75-Air", Writer::Performance, sim::Fault::NoAnswer,
     0x15, 6},
    {"K104_performance_unplugged", "Kestrova-K104", Writer::Performance, sim::Fault::Unplug, 0x15,
     1},
    {"K87_user_colours_refused", "Kestrova-K87", Writer::UserColours, sim::Fault::Refuse, 0x25, 6},
    {"K75Air_user_colours_no_answer", "Kestrova-K75-Air", Writer::UserColours, sim::Fault::NoAnswer,
     0x25, 6},
    {"K87_user_colours_unplugged", "Kestrova-K87", Writer::UserColours, sim::Fault::Unplug, 0x25,
     1},
    {"K80Matrix_matrix_colours_refused", "Kestrova-K80-Matrix", Writer::MatrixColours,
     sim::Fault::Refuse, 0x3B, 6},
    {"K80Matrix_matrix_colours_no_answer", "Kestrova-K80-Matrix", Writer::MatrixColours,
     sim::Fault::NoAnswer, 0x3B, 6},
    {"K80Matrix_matrix_colours_unplugged", "Kestrova-K80-Matrix", Writer::MatrixColours,
     sim::Fault::Unplug, 0x3B, 1},
    // A fast chunk is tried once more as an ordinary command: both refused.
    {"K87_macros_refused", "Kestrova-K87", Writer::Macros, sim::Fault::Refuse, 0x2D, 2},
    {"K75Air_macros_no_answer", "Kestrova-K75-Air", Writer::Macros, sim::Fault::NoAnswer, 0x2D, 2},
    {"K104_macros_unplugged", "Kestrova-K104", Writer::Macros, sim::Fault::Unplug, 0x2D, 1},
};

INSTANTIATE_TEST_SUITE_P(Writers, WriteConfirmTest, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             // The case name becomes part of the test name, so it must be unique
                             // and keep to letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A fast macro chunk whose answer is lost once is sent again and counts.
TEST_F(DeviceFixture, AMacroChunkAnsweredLateIsSentAgainAndCounts)
{
    Connect(sim::Model("Kestrova-K87"));
    LoadFromKeyboard();
    const int macro = db.AddMacro(L"M");
    MacroRecordData event;
    event.macro_id = macro;
    event.type = 2;
    event.value = 0x41;
    event.delay_time = 100;
    db.ReplaceMacroRecords(macro, {event});
    keyboard->ClearLog();
    // One lost answer only: the second try succeeds. The same fault held for two tries is the
    // K75Air_macros_no_answer case, which fails.
    keyboard->AddFault(sim::Fault::NoAnswer, 0x2D, 0, 1);
    EXPECT_TRUE(UploadMacros(*manager, db, info.macroStorage));
    std::vector<int> offsets;
    for (const sim::Request& r : DataRequests()) offsets.push_back(r.Offset());
    // The table is 18 bytes, a single chunk, so two requests at offset 0 are the same chunk sent
    // twice and not a next one.
    EXPECT_EQ((std::vector<int>{0, 0}), offsets);
    EXPECT_EQ("AA 55 12 00 01 00 00 00 0A 00 01 00 00 00 64 00 04 81",
              Hex(keyboard->Block(0x2D).data(), 18));
}

}  // namespace
}  // namespace devtest
