#include "KeyboardContent.h"

#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "device/SettingsBlock.h"
#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace testutil {

namespace {

// The first row of a query with integer parameters, as integers; empty when none.
std::vector<long long> Row(sqlite3* db, const char* sql, const std::vector<long long>& params,
                           const char* text = nullptr)
{
    std::vector<long long> row;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) return row;
    int at = 1;
    for (long long value : params) sqlite3_bind_int64(query, at++, value);
    if (text) sqlite3_bind_text(query, at, text, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(query) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(query); ++c)
            row.push_back(sqlite3_column_int64(query, c));
    sqlite3_finalize(query);
    return row;
}

// A configuration value of the profile as every reader takes it (missing: 0).
long long ConfigValue(sqlite3* db, long long profile, const char* key)
{
    const std::vector<long long> row =
        Row(db, "SELECT CAST(value AS INTEGER) FROM t_config_data WHERE profile = ? AND key = ?",
            {profile}, key);
    return row.empty() ? 0 : row[0];
}

}  // namespace

std::string FileOf(const sim::SimModel& model)
{
    const std::wstring name(model.name, model.name + strlen(model.name));
    return Utf16ToUtf8(DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
}

std::vector<std::string> ContentDifferences(sim::SimHidBus& bus, sim::SimKeyboard& keyboard)
{
    std::vector<std::string> found;
    const sim::SimModel* model = keyboard.ModelOf();
    if (!model) return found;
    const std::wstring name(model->name, model->name + strlen(model->name));
    const std::wstring file = static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return found;
    sim::Bytes block, colours;
    bus.Change([&] { block = keyboard.Block(0x14); });
    block.resize(64, 0);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        found.push_back(std::string(model->name) + ": its file could not be read");
        return found;
    }
    sqlite3_busy_timeout(db, 5000);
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

    // The key zone's active mode. (Its row's brightness and speed are not
    // compared: a model's first load neither writes the file's defaults to
    // the keyboard nor reads the keyboard's into the file.)
    const std::vector<long long> light =
        Row(db, "SELECT mode FROM t_light_data WHERE profile = ? AND type = 0 AND status = 1",
            {profile});
    if (!light.empty() && ConfigValue(db, profile, "enable_light") != 0)
        differs("key zone mode", ActiveLightModeOfZone(block.data(), 0), light[0]);

    // The performance values.
    const PerformanceValues held = ReadPerformanceValues(block.data(), model->generation);
    differs("game mode", held.gameMode, ConfigValue(db, profile, "game_mode"));
    differs("Mac mode", held.macMode, ConfigValue(db, profile, "mac_mode"));
    differs("Windows-key lock", held.lockWin, ConfigValue(db, profile, "lock_win"));
    differs("WASD swap", held.wasdMode, ConfigValue(db, profile, "wasd_mode"));
    differs("key response", held.keyResponse, ConfigValue(db, profile, "key_keyresponse"));
    differs("sleep time (s)", held.sleepSeconds, ConfigValue(db, profile, "sleep_time") * 60);
    sqlite3_close(db);
    return found;
}

std::vector<std::string> FileRows(const sim::SimModel& model)
{
    std::vector<std::string> rows;
    const std::wstring name(model.name, model.name + strlen(model.name));
    const std::wstring file = static_cast<const wchar_t*>(
        DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return {std::string(model.name) + ": its file could not be read"};
    }
    sqlite3_busy_timeout(db, 5000);
    std::vector<std::string> tables;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &query,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    for (const std::string& table : tables) {
        if (table.compare(0, 7, "sqlite_") == 0) continue;
        const std::string sql = "SELECT * FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row = table + ":";
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                const unsigned char* text = sqlite3_column_text(query, c);
                row +=
                    std::string(c ? "|" : " ") + (text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace testutil
