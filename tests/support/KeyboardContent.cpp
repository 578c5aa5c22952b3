/*
 * Checks that a simulated keyboard holds what its model's SQLite file says it should, and turns
 * that file into sorted text rows so that two moments can be compared. The content check copies
 * the keyboard's blocks, rebuilds the expected bytes from the active profile's rows and reports
 * each mismatch as a line of text. The profile check works on snapshots: one is taken before an
 * action and handed in later, when a second is taken and the two are subtracted. Database reads go
 * through a read-only connection opened and closed within the call. An empty result can also mean
 * that there is no file.
 */
#include "KeyboardContent.h"

#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "device/DeviceCommands.h"
#include "device/KeyFuncCodec.h"
#include "device/KeyTables.h"
#include "device/SettingsBlock.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace testutil {

namespace {

// The differences of one kind listed in full up to this many; then counted.
const size_t kListed = 4;

// The model's file opened read-only with a reader of its own (null: no file,
// or one that could not be opened, told in `problem`).
sqlite3* OpenFile(const sim::SimModel& model, std::string& problem)
{
    // Widens the name char by char, which is right for plain ASCII names.
    const std::wstring name(model.name, model.name + strlen(model.name));
    const std::wstring file = static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
    // A missing file leaves `problem` empty, which is how callers tell it from a file that would
    // not open.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when the open fails, so it has to be closed here
        // too.
        sqlite3_close(db);
        problem = std::string(model.name) + ": its file could not be read";
        return nullptr;
    }
    // The program may be writing a moment: the reader waits for it.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Each row of a query with integer parameters, as integers (NULL: 0).
std::vector<std::vector<long long>> Rows(sqlite3* db, const char* sql,
                                         const std::vector<long long>& params,
                                         const char* text = nullptr)
{
    std::vector<std::vector<long long>> rows;
    sqlite3_stmt* query = nullptr;
    // A statement that cannot be prepared, for example because its table is missing, looks to the
    // caller like a query with no match.
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) return rows;
    // SQLite counts parameters from 1. The text is bound after the integers, so its placeholder
    // must be the last one: with two integers it is number 3.
    int at = 1;
    for (long long value : params) sqlite3_bind_int64(query, at++, value);
    if (text) sqlite3_bind_text(query, at, text, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(query) == SQLITE_ROW) {
        std::vector<long long> row;
        for (int c = 0; c < sqlite3_column_count(query); ++c)
            row.push_back(sqlite3_column_int64(query, c));
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    return rows;
}

// The first row of the query; empty when none.
std::vector<long long> Row(sqlite3* db, const char* sql, const std::vector<long long>& params,
                           const char* text = nullptr)
{
    std::vector<std::vector<long long>> rows = Rows(db, sql, params, text);
    return rows.empty() ? std::vector<long long>() : rows.front();
}

// A configuration value of the profile as text; false when there is no row.
bool ConfigText(sqlite3* db, long long profile, const char* key, std::string& value)
{
    sqlite3_stmt* query = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT value FROM t_config_data WHERE profile = ? AND key = ?", -1,
                           &query, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(query, 1, profile);
    sqlite3_bind_text(query, 2, key, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(query) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(query, 0);
        // A row holding NULL gives an empty string and still counts as found, unlike a missing
        // row. The matrix switch depends on this: NULL reads as off, no row as on.
        value = text ? reinterpret_cast<const char*>(text) : "";
        found = true;
    }
    sqlite3_finalize(query);
    return found;
}

// A configuration value of the profile as every reader takes it (missing: 0).
long long ConfigValue(sqlite3* db, long long profile, const char* key)
{
    std::string text;
    // Text that does not start with a number gives 0 as well.
    return ConfigText(db, profile, key, text) ? std::strtoll(text.c_str(), nullptr, 10) : 0;
}

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    // Room for a space, two digits and the end mark. The bytes 0x61, 0x05, 0x02 become "61 05 02".
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
        text += two;
    }
    return text;
}

// A light row as the writers read it (GetLight: the first row of the mode);
// zeros when none.
LightData LightRow(sqlite3* db, long long profile, int type, int mode)
{
    LightData row;
    // Should a mode have several rows, the lowest light_id decides.
    const std::vector<long long> r =
        Row(db,
            "SELECT mode, brightness, speed, colorful, colorindex, color_value FROM t_light_data "
            "WHERE profile = ? AND type = ? AND mode = ? ORDER BY light_id",
            {profile, type, mode});
    if (r.empty()) return row;
    row.profile = int(profile);
    row.type = type;
    row.mode = int(r[0]);
    row.brightness = int(r[1]);
    row.speed = int(r[2]);
    row.colorful = int(r[3]);
    row.colorindex = int(r[4]);
    row.color_value = int(r[5]);
    return row;
}

// One light zone of the settings block: its first byte (the lead byte), the
// light type of its rows, and whether the model has it.
struct Zone
{
    int zone;  // as PutZoneFields names it (3: the matrix screen)
    int type;  // t_light_data.type
    // Offset into the 64-byte block. Counted from here, byte 2 is compared as brightness, 3 as the
    // inverted speed, 4 as the colourful flag, 5 as the colour index and 6 to 8 as red, green and
    // blue.
    int start;
    const char* name;
    bool present;
};

// What the keyboard's key tables and LEDs are, as the program reads them:
// the key code of each key index of the default table of layer 0, and the
// LED of each key code (with the light bars).
struct KeyMapsOf
{
    std::map<int, int> codeToIndex;
    std::map<int, int> codeToLed;
};

// Joins the two tables by key index: if the record at bytes 15 to 17 (index 5) gives code 41 and
// leds[5] is 12, code 41 gets index 5 and LED 12.
KeyMapsOf MapsOf(const sim::Bytes& defaults, const sim::Bytes& leds, int deviceType)
{
    KeyMapsOf maps;
    std::map<int, int> indexToCode;
    // The size test asks for the whole three-byte record, so a short table ends the loop instead
    // of being read past its end.
    for (int i = 0; i < kKeyCount && size_t(3 * i + 2) < defaults.size(); ++i) {
        const int code = KeyCodeOfDefaultRecord(&defaults[size_t(3 * i)]);
        if (code == 0) continue;
        indexToCode[i] = code;
        // A code found at two indexes keeps the later one.
        maps.codeToIndex[code] = i;
    }
    for (int i = 0; i < kKeyCount && size_t(i) < leds.size(); ++i) {
        auto code = indexToCode.find(i);
        // 0xFF marks an index without an LED. An index whose default record gave no code is passed
        // over too, as there is no key to name it by.
        if (leds[size_t(i)] == 0xFF || code == indexToCode.end()) continue;
        maps.codeToLed[code->second] = leds[size_t(i)];
    }
    // Added last, so a bar's LED replaces that of a key with the same code.
    for (const auto& bar : LightBarLeds(deviceType)) maps.codeToLed[bar.first] = bar.second;
    return maps;
}

// A stored key function as the key writer encodes it. A macro is named by
// its place in the model's macro table, read here from the file itself (the
// codec would read the program's open file, which may be another model's).
void EncodeKey(sqlite3* db, const KeyMacroData& row, uint8_t* record)
{
    if (row.macro_type != 3) {
        KeyFuncCodec::Default().Encode(row, record);
        return;
    }
    // Clears the default record that the caller left here. A macro that is no longer in the table
    // therefore encodes as three zeros, not as the key's default.
    record[0] = record[1] = record[2] = 0;
    const std::vector<std::vector<long long>> macros =
        Rows(db, "SELECT macro_id FROM t_macro_data", {});
    for (size_t position = 0; position < macros.size(); ++position) {
        if (macros[position][0] != row.macro_value) continue;
        record[1] = uint8_t(position & 0xFF);
        // With macro ids 4, 9 and 12, a row naming macro 9 with value2 0 and value3 3 gives 61 01
        // 03. If value3 were 1 it would give 60 01 00, because a count of 1 takes the other form,
        // whose last byte is value2.
        if (row.macro_value2 == 0 && row.macro_value3 > 1) {
            record[0] = 0x61;
            record[2] = uint8_t(row.macro_value3 & 0xFF);
        } else {
            record[0] = 0x60;
            record[2] = uint8_t(row.macro_value2 & 0xFF);
        }
        return;
    }
}

std::string Colour(const uint8_t* rgb)
{
    // Six digits and the end mark fit: 255, 128, 0 becomes "FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return text;
}

}  // namespace

std::string FileOf(const sim::SimModel& model)
{
    // Builds the path in the same way as OpenFile, so that a test names the very file the checks
    // read.
    const std::wstring name(model.name, model.name + strlen(model.name));
    return Utf16ToUtf8(DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
}

bool HasFile(const sim::SimModel& model)
{
    const std::wstring name(model.name, model.name + strlen(model.name));
    const std::wstring file = static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
    // Asks the file system alone; a file that exists but is not a readable database still counts.
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Copies the keyboard's blocks, finds the active profile, then compares light zones, user colours,
// key tables and performance values in turn. The expected bytes are built from the file's rows
// with the shared field and key encoders, so a difference is one of content and not of layout. A
// keyboard without a model, a model without a file and a file without an active profile all give
// an empty list.
std::vector<std::string> ContentDifferences(sim::SimHidBus& bus, sim::SimKeyboard& keyboard)
{
    std::vector<std::string> found;
    const sim::SimModel* model = keyboard.ModelOf();
    if (!model) return found;
    std::string problem;
    sqlite3* db = OpenFile(*model, problem);
    if (!db) {
        if (!problem.empty()) found.push_back(problem);
        return found;
    }
    // The keyboard's memory, copied at once.
    sim::Bytes block, defaults[kFnLayers], tables[kFnLayers], leds, colours[5];
    bus.Change([&] {
        // Layer n has its defaults in block 0x16 + n and its key table in 0x1A + 2n, so layer 2
        // uses 0x18 and 0x1E. The user colours lie at 0x22, 0x24, 0x26, 0x28 and 0x2A.
        block = keyboard.Block(0x14);
        for (int layer = 0; layer < kFnLayers; ++layer) {
            defaults[layer] = keyboard.Block(uint8_t(0x16 + layer));
            tables[layer] = keyboard.Block(uint8_t(0x1A + 2 * layer));
        }
        leds = keyboard.Block(0x32);
        for (int mode = 0; mode < 5; ++mode)
            colours[mode] = keyboard.Block(uint8_t(0x22 + 2 * mode));
    });
    // Blocks that are short or absent are filled with zeros, so the fixed offsets below stay in
    // range. The LED table is left at its own length, because a filled-in 0 would read as LED 0;
    // MapsOf checks its size instead.
    block.resize(64, 0);
    for (int layer = 0; layer < kFnLayers; ++layer) {
        defaults[layer].resize(kKeyTableLength, 0);
        tables[layer].resize(kKeyTableLength, 0);
    }
    for (sim::Bytes& mode : colours) mode.resize(kKeyTableLength, 0);

    // If more than one profile is marked active, the lowest number is taken.
    const std::vector<long long> active =
        Row(db, "SELECT profile FROM t_profile_data WHERE status = 1 ORDER BY profile", {});
    if (active.empty()) {
        sqlite3_close(db);
        return found;  // no profile stored yet: nothing the keyboard should hold
    }
    const long long profile = active[0];
    const std::string of = std::string(model->name) + ", profile " + std::to_string(profile) + ": ";
    auto differs = [&](const std::string& what, long long keyboardHas, long long fileHas) {
        if (keyboardHas != fileHas)
            found.push_back(of + what + ": the keyboard holds " + std::to_string(keyboardHas) +
                            ", the file stores " + std::to_string(fileHas));
    };
    auto differsText = [&](const std::string& what, const std::string& keyboardHas,
                           const std::string& fileHas) {
        if (keyboardHas != fileHas)
            found.push_back(of + what + ": the keyboard holds " + keyboardHas +
                            ", the file stores " + fileHas);
    };

    // Every zone, as the light and matrix writers put the active mode's row
    // into the block (a zone switched off: mode 0's row).
    std::string lightOn, matrixOn;
    // The two switches have opposite defaults. Lighting is on only when the stored text is exactly
    // "1", so a missing row means off; the matrix screen is on unless a row is there whose value
    // reads as 0.
    const bool lit = ConfigText(db, profile, "enable_light", lightOn) && lightOn == "1";
    const bool matrixLit = !ConfigText(db, profile, "enable_matrixscreen", matrixOn) ||
                           std::strtol(matrixOn.c_str(), nullptr, 10) != 0;
    const Zone zones[] = {
        {0, 0, 1, "key zone", true},
        {1, 1, 20, "side lights (zone 1)", model->deviceType == 101},
        {2, 2, 11, "light strip (zone 2)", model->lightBars > 0},
        {3, kMatrixLightType, 29, "matrix screen", model->matrix && model->generation >= 2},
    };
    int keyZoneMode = 0;
    for (const Zone& zone : zones) {
        if (!zone.present) continue;
        // The key zone, side lights and light strip share one switch; the matrix screen has its
        // own.
        const bool on = zone.zone == 3 ? matrixLit : lit;
        int mode = 0;
        if (on) {
            const std::vector<long long> activeMode =
                Row(db,
                    "SELECT mode FROM t_light_data WHERE profile = ? AND type = ? AND status = 1 "
                    "ORDER BY light_id",
                    {profile, zone.type});
            // keyZoneMode then stays 0 for the key zone, so the user colours further down are not
            // compared either.
            if (activeMode.empty()) continue;  // no mode stored: nothing written
            mode = int(activeMode[0]);
        }
        if (zone.zone == 0) keyZoneMode = mode;
        const LightData row = LightRow(db, profile, zone.type, mode);
        uint8_t expected[64] = {};
        // User modes, numbered from 128, share one mode byte, and byte 10 of the block tells them
        // apart. The slot is written after PutZoneFields so that this call cannot overwrite it.
        const int modeByte = zone.zone == 0 && mode >= 128 ? kUserModeByte : row.mode;
        PutZoneFields(expected, zone.zone, row, sim::kSpeedLimit, modeByte);
        if (zone.zone == 0 && mode >= 128) expected[10] = UserModeSlot(mode);
        const uint8_t* held = &block[size_t(zone.start)];
        const uint8_t* stored = &expected[zone.start];
        const std::string name = zone.name;
        // The mode of these zones is decoded from the whole block, not from the lead bytes, so
        // that a user mode's slot can count as well as its mode byte.
        if (zone.zone <= 2)
            differs(name + " mode", ActiveLightModeOfZone(block.data(), zone.zone),
                    ActiveLightModeOfZone(expected, zone.zone));
        else
            differs(name + " mode", held[1], stored[1]);
        if (!on) continue;  // off is off, whatever mode 0's row holds
        differs(name + " brightness", held[2], stored[2]);
        // The block holds speed counted down from the limit. Both sides are turned back, so the
        // message shows the file's scale: with a limit of 5, a byte of 2 is reported as speed 3.
        differs(name + " speed", sim::kSpeedLimit - held[3], sim::kSpeedLimit - stored[3]);
        differs(name + " colourful flag", held[4], stored[4]);
        differs(name + " colour index", held[5], stored[5]);
        differsText(name + " colour (RGB)", Colour(held + 6), Colour(stored + 6));
    }

    // Layer 0's default table names the keys for all the layers below, since stored functions
    // refer to a key by its code whatever the layer.
    const KeyMapsOf maps = MapsOf(defaults[0], leds, model->deviceType);

    // The colours of the user mode the key zone runs, as the user-colour
    // writer builds its block: the stored colour of each key at its LED.
    if (lit && keyZoneMode >= 128 && keyZoneMode <= 132) {
        // Starts black: an LED without a stored colour is expected to be off. When two rows reach
        // the same LED, the later userlightrgb_id wins.
        std::vector<uint8_t> expected(kKeyTableLength, 0);
        for (const std::vector<long long>& r :
             Rows(db,
                  "SELECT key_code, key_rgb FROM t_userlightrgb_data WHERE profile = ? AND "
                  "userlight_id = ? ORDER BY userlightrgb_id",
                  {profile, keyZoneMode})) {
            auto led = maps.codeToLed.find(int(r[0]));
            if (led == maps.codeToLed.end() || led->second < 0 || led->second >= kKeyCount)
                continue;
            // A COLORREF keeps red in its lowest byte, while the block wants red first: 0x0080FF
            // is written as FF 80 00.
            const COLORREF rgb = COLORREF(r[1]);
            uint8_t* at = &expected[size_t(3 * led->second)];
            at[0] = GetRValue(rgb);
            at[1] = GetGValue(rgb);
            at[2] = GetBValue(rgb);
        }
        // Modes 128 to 132 map to the five copied blocks, so mode 130 is compared with colours[2],
        // read from block 0x26.
        const sim::Bytes& held = colours[keyZoneMode - 128];
        std::vector<std::string> keys;
        for (int led = 0; led < kKeyCount; ++led) {
            const uint8_t* h = &held[size_t(3 * led)];
            const uint8_t* s = &expected[size_t(3 * led)];
            if (std::equal(h, h + 3, s)) continue;
            // Looks the LED up backwards for the message. It stays -1 when no known key has this
            // LED; if several share it, the highest code is named.
            int code = -1;
            for (const auto& entry : maps.codeToLed)
                if (entry.second == led) code = entry.first;
            keys.push_back("key " + std::to_string(code) + " (LED " + std::to_string(led) +
                           "): the keyboard holds " + Colour(h) + ", the file stores " + Colour(s));
        }
        // One line for the whole block, with the full count and the first few keys, so that a
        // wrong table does not flood the test's output.
        if (!keys.empty()) {
            std::string line = of + "user mode " + std::to_string(keyZoneMode) +
                               " colours: " + std::to_string(keys.size()) + " LEDs differ";
            for (size_t i = 0; i < keys.size() && i < kListed; ++i) line += "; " + keys[i];
            found.push_back(line);
        }
    }

    // The key tables, as a write of all four layers builds them.
    for (int layer = 0; layer < kFnLayers; ++layer) {
        // Begins with the layer's defaults, so a key without a stored function is expected to hold
        // its default record.
        std::vector<uint8_t> expected(defaults[layer].begin(), defaults[layer].end());
        for (const std::vector<long long>& r :
             Rows(db,
                  "SELECT key_code, macro_type, macro_value, macro_value2, macro_value3 FROM "
                  "t_key_macro_data WHERE profile = ? AND fn_layer = ? ORDER BY key_id",
                  {profile, layer})) {
            KeyMacroData row;
            row.key_code = int(r[0]);
            row.macro_type = int(r[1]);
            row.macro_value = int(r[2]);
            row.macro_value2 = int(r[3]);
            row.macro_value3 = int(r[4]);
            auto index = maps.codeToIndex.find(row.key_code);
            // Type 0 means no function of its own, and the default stays. A code without an index
            // has no place in the table and is skipped.
            if (row.macro_type == 0 || index == maps.codeToIndex.end() || index->second < 0 ||
                index->second >= kKeyCount)
                continue;
            // A key at index 7 owns bytes 21 to 23. For a key stored twice, the row with the
            // higher key_id is encoded last and stands.
            EncodeKey(db, row, &expected[size_t(3 * index->second)]);
        }
        std::vector<std::string> keys;
        for (int i = 0; i < kKeyCount; ++i) {
            const uint8_t* h = &tables[layer][size_t(3 * i)];
            const uint8_t* s = &expected[size_t(3 * i)];
            if (std::equal(h, h + 3, s)) continue;
            // Stays -1 for an index that gave no code, or whose code was also found at a later
            // index.
            int code = -1;
            for (const auto& entry : maps.codeToIndex)
                if (entry.second == i) code = entry.first;
            keys.push_back("key " + std::to_string(code) + " (index " + std::to_string(i) +
                           "): the keyboard holds " + Hex(h, 3) + ", the file stores " + Hex(s, 3));
        }
        if (!keys.empty()) {
            std::string line = of + "Fn layer " + std::to_string(layer) +
                               " key table: " + std::to_string(keys.size()) + " keys differ";
            for (size_t i = 0; i < keys.size() && i < kListed; ++i) line += "; " + keys[i];
            found.push_back(line);
        }
    }

    // The performance values.
    const PerformanceValues held = ReadPerformanceValues(block.data(), model->generation);
    differs("game mode", held.gameMode, ConfigValue(db, profile, "game_mode"));
    differs("Mac mode", held.macMode, ConfigValue(db, profile, "mac_mode"));
    differs("Windows-key lock", held.lockWin, ConfigValue(db, profile, "lock_win"));
    differs("WASD swap", held.wasdMode, ConfigValue(db, profile, "wasd_mode"));
    differs("key response", held.keyResponse, ConfigValue(db, profile, "key_keyresponse"));
    // The file counts in minutes and the keyboard in seconds: a stored 10 is expected as 600.
    differs("sleep time (s)", held.sleepSeconds, ConfigValue(db, profile, "sleep_time") * 60);
    sqlite3_close(db);
    return found;
}

// Gives the stored rows as text, row ids included, so equal lists mean equal content in the tables
// read. A file that would not open gives its problem as the one entry; a missing file gives none.
std::vector<std::string> FileRows(const sim::SimModel& model)
{
    std::vector<std::string> rows;
    std::string problem;
    sqlite3* db = OpenFile(model, problem);
    if (!db) return problem.empty() ? rows : std::vector<std::string>{problem};
    std::vector<std::string> tables;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &query,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    // Also right when the prepare failed: the statement is null then, and finalizing null does
    // nothing.
    sqlite3_finalize(query);
    for (const std::string& table : tables) {
        // SQLite's own bookkeeping tables, such as sqlite_sequence, are not settings.
        if (table.compare(0, 7, "sqlite_") == 0) continue;
        // What the program keeps of the keyboard's state against the file,
        // not a setting: its own tests check it.
        if (table == "t_keyboard_record") continue;
        const std::string sql = "SELECT * FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row = table + ":";
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                const unsigned char* text = sqlite3_column_text(query, c);
                // A NULL looks the same as an empty text: the values 1, NULL and 5 read "1||5"
                // after the table's name.
                row +=
                    std::string(c ? "|" : " ") + (text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    // The queries ask for no order, so sorting keeps two snapshots comparable however SQLite
    // returned the rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Groups the rows by the profile they belong to, without row ids, so that deleting a row and
// storing the same one again does not count as a change. Tables without a profile column are left
// out, apart from the custom light colours, which get their profile through a join.
ProfileRows RowsByProfile(const sim::SimModel& model)
{
    ProfileRows rows;
    std::string problem;
    sqlite3* db = OpenFile(model, problem);
    if (!db) {
        // Key -1 is set aside for the problem text; ProfileChanges looks for it before comparing
        // anything.
        if (!problem.empty()) rows[-1].push_back(problem);
        return rows;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &query,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    // Each table's columns: the row id left out, and the profile's own name
    // and active mark.
    auto columnsOf = [&](const std::string& table, const char* prefix, bool& hasProfile) {
        std::string columns;
        hasProfile = false;
        const std::string sql = "PRAGMA table_info(\"" + table + "\")";
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &info, nullptr) != SQLITE_OK) return columns;
        while (sqlite3_step(info) == SQLITE_ROW) {
            // In what table_info returns, column 1 is the name and column 5 is nonzero for a part
            // of the primary key.
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            const bool key = sqlite3_column_int(info, 5) != 0;
            if (name == "profile") hasProfile = true;
            // A profile column stays in even when it is part of the key, while other key columns
            // go. Leaving out name and status means that renaming or activating a profile is not
            // seen as a change to its content.
            if ((key && name != "profile") ||
                (table == "t_profile_data" && (name == "name" || name == "status")))
                continue;
            columns += (columns.empty() ? "" : ", ") + std::string(prefix) + "\"" + name + "\"";
        }
        sqlite3_finalize(info);
        return columns;
    };
    auto collect = [&](const std::string& table, const std::string& sql) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // The last column is the profile.
            const int last = sqlite3_column_count(select) - 1;
            std::string row = table + ":";
            for (int c = 0; c < last; ++c) {
                const unsigned char* text = sqlite3_column_text(select, c);
                row +=
                    std::string(c ? "|" : " ") + (text ? reinterpret_cast<const char*>(text) : "");
            }
            rows[sqlite3_column_int(select, last)].push_back(row);
        }
        sqlite3_finalize(select);
    };
    for (const std::string& table : tables) {
        if (table.compare(0, 7, "sqlite_") == 0 || table == "t_ledlayer_data" ||
            table == "t_tftscreen_data")
            continue;
        bool hasProfile = false;
        const std::string columns = columnsOf(table, "", hasProfile);
        // The profile is appended once more at the end, as collect expects, even though the column
        // list already has it.
        if (hasProfile && !columns.empty())
            collect(table, "SELECT " + columns + ", profile FROM \"" + table + "\"");
    }
    // A custom light's colours are its profile's.
    bool unused = false;
    // The prefix is needed because both joined tables have a customlight_id, and a bare name would
    // be ambiguous. If the table does not exist the list comes back empty and the join is not run.
    const std::string colours = columnsOf("t_customrgb_data", "c.", unused);
    if (!colours.empty())
        collect("t_customrgb_data",
                "SELECT " + colours +
                    ", l.profile FROM t_customrgb_data c JOIN t_customlight_data l ON "
                    "c.customlight_id = l.customlight_id");
    sqlite3_close(db);
    // The set_difference calls in ProfileChanges need both lists sorted.
    for (auto& profile : rows) std::sort(profile.second.begin(), profile.second.end());
    return rows;
}

// Compares the earlier snapshot with the file as it is now and reports the profiles that changed
// without being named in `changed`. It goes through the profiles of `before`, so one created since
// then is not reported.
std::vector<std::string> ProfileChanges(const sim::SimModel& model, const ProfileRows& before,
                                        const std::set<int>& changed, bool goneAllowed)
{
    std::vector<std::string> found;
    const ProfileRows now = RowsByProfile(model);
    // Without a readable file there is nothing to compare, so the problem itself is the answer.
    if (now.count(-1)) return now.at(-1);
    for (const auto& profile : before) {
        if (profile.first < 0 || changed.count(profile.first)) continue;
        const std::string of =
            std::string(model.name) + ", profile " + std::to_string(profile.first) + ": ";
        auto after = now.find(profile.first);
        // Other tables may still hold rows for a deleted profile, so what counts is its row in
        // t_profile_data. The 15 characters compared are that name and the colon.
        const bool gone =
            after == now.end() ||
            std::none_of(after->second.begin(), after->second.end(), [](const std::string& row) {
                return row.compare(0, 15, "t_profile_data:") == 0;
            });
        if (gone) {
            if (!goneAllowed) found.push_back(of + "the profile is gone");
            continue;
        }
        std::vector<std::string> lost, added;
        // An edited row shows up in both lists, once as it was and once as it is. Repeated rows
        // are counted: three equal rows before and two now give one lost.
        std::set_difference(profile.second.begin(), profile.second.end(), after->second.begin(),
                            after->second.end(), std::back_inserter(lost));
        std::set_difference(after->second.begin(), after->second.end(), profile.second.begin(),
                            profile.second.end(), std::back_inserter(added));
        if (lost.empty() && added.empty()) continue;
        std::string line = of + std::to_string(lost.size()) + " rows no longer stored, " +
                           std::to_string(added.size()) + " rows new";
        // Up to eight rows of each kind are printed; the counts above them cover the rest.
        for (size_t i = 0; i < lost.size() && i < 2 * kListed; ++i) line += "\n    was: " + lost[i];
        for (size_t i = 0; i < added.size() && i < 2 * kListed; ++i)
            line += "\n    now: " + added[i];
        found.push_back(line);
    }
    return found;
}

}  // namespace testutil
