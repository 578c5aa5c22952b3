// KeyMaps' key-code lookup, the light-bar LEDs, and the key-table routines: reading
// the default tables and the LED map, reading and writing key functions, and
// restoring the default keys.
#include "device/KeyTables.h"

#include <cstring>

#include "device/DeviceCommands.h"
#include "device/KeyFuncCodec.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

// Moves key tables between keyboard and database, with KeyMaps as the shared translation between
// key codes and table indexes. The default tables and code maps must be filled before the LED map,
// key functions, writes or restores can find any key. KeyFuncCodec converts the records both ways,
// and default records fill in where a profile has no function. The reads collect into local
// buffers and store only once their transfers have succeeded, so a keyboard that stops answering
// leaves maps and rows as they were.
int KeyMaps::IndexOf(int keyCode) const
{
    auto it = keyCodeToIndex.find(keyCode);
    // Callers multiply the result by 3 to address a table, so an index outside it is reported like
    // an unknown key.
    if (it == keyCodeToIndex.end() || it->second < 0 || it->second >= kKeyCount) return -1;
    return it->second;
}

int KeyCodeOfDefaultRecord(const uint8_t* record)
{
    if (record[0] == 0x10) {
        // Only an exact single bit counts, and byte 2 is then ignored: 10 02 xx gives 225. With
        // two bits, 10 03 04 falls through to usage 4.
        for (int n = 0; n < 8; ++n)
            if (record[1] == (1 << n)) return 224 + n;
        return record[2];
    }
    if (record[0] == 0x50 && record[1] == 2) return kFnKeyCode;
    return 0;
}

std::map<int, int> LightBarLeds(int deviceType)
{
    std::map<int, int> leds;
    // Codes 300-308 map to LEDs 87-95 and 310-333 to 96-119; 309 is unused. The last loop maps
    // 332-340 to 120-128, so 332 ends at 120 instead of 118. Swapping the loops would change that.
    if (deviceType == 101) {
        for (int i = 0; i < 9; ++i) leds[300 + i] = 87 + i;
        for (int i = 0; i < 24; ++i) leds[310 + i] = 96 + i;
        // The right strip's codes follow the top strip's last two (332, 333); the
        // right strip is written last and wins.
        for (int i = 0; i < 9; ++i) leds[332 + i] = 120 + i;
    } else if (deviceType == 102) {
        for (int i = 0; i < 27; ++i) leds[300 + i] = 80 + i;
    }
    return leds;
}

bool KeyTableRoutines::ReadDefaultKeyTables()
{
    uint8_t tables[kFnLayers][kDefaultTableSize] = {};
    for (int layer = 0; layer < kFnLayers; ++layer) {
        if (!m_hid.TransferData(uint8_t(DeviceCommand::kReadDefaultKeys + layer), tables[layer],
                                kKeyTableLength))
            return false;
    }
    memcpy(m_maps.defaultTables, tables, sizeof tables);
    m_maps.keyCodeToIndex.clear();
    for (int i = 0; i < kKeyCount; ++i) {
        // Only layer 0 decides which key an index stands for; the other layers' defaults are just
        // stored.
        const int code = KeyCodeOfDefaultRecord(&tables[0][3 * i]);
        if (code == 0) continue;
        m_maps.keyIndexToCode[i] = code;
        // If two indexes name the same code, the later one wins here, while keyIndexToCode keeps
        // both.
        m_maps.keyCodeToIndex[code] = i;
    }
    return true;
}

bool KeyTableRoutines::ReadLedMap(int deviceType, const DeviceInfo& info)
{
    uint8_t table[kLedMapLength] = {};
    if (!m_hid.TransferData(DeviceCommand::kLedMap, table, kLedMapLength)) return false;
    std::map<int, int> codeToLed, ledToCode;
    for (int i = 0; i < kKeyCount; ++i) {
        auto code = m_maps.keyIndexToCode.find(i);
        // An index without a key code is skipped too, so the code maps have to be filled before
        // this runs.
        if (table[i] == 0xFF || code == m_maps.keyIndexToCode.end()) continue;
        codeToLed[code->second] = table[i];
        ledToCode[table[i]] = code->second;
    }
    // Added in one direction only: ledToKeyCode gets no light-bar entries.
    for (const auto& bar : LightBarLeds(deviceType)) codeToLed[bar.first] = bar.second;

    // The probes' contents are discarded; only their success counts. They run before the maps are
    // assigned, so a failed probe changes nothing.
    uint8_t probe[kBatteryLength] = {};
    if (info.zone2Present && !m_hid.TransferData(DeviceCommand::kLiveColoursGen1, probe, 24))
        return false;
    if (info.matrixPresent && !m_hid.TransferData(DeviceCommand::kReadMatrix, probe, 24))
        return false;
    m_maps.keyCodeToLed = codeToLed;
    m_maps.ledToKeyCode = ledToCode;
    return true;
}

bool KeyTableRoutines::ReadKeyFunctions(int profile)
{
    // Everything is read before anything is stored: a keyboard that stops
    // answering half-way leaves the database as it was.
    uint8_t tables[kFnLayers][kDefaultTableSize] = {};
    for (int layer = 0; layer < kFnLayers; ++layer) {
        // The current tables' commands step by 2 per layer, the default tables' by 1.
        if (!m_hid.TransferData(uint8_t(DeviceCommand::kReadKeys + 2 * layer), tables[layer],
                                kKeyTableLength))
            return false;
    }
    std::vector<KeyMacroData> rows;
    for (int layer = 0; layer < kFnLayers; ++layer) {
        KeyMacroData row;
        row.profile = profile;
        row.fn_layer = layer;
        for (const auto& entry : m_maps.keyIndexToCode) {
            const int index = entry.first;
            if (index < 0 || index >= kKeyCount) continue;
            const uint8_t* record = &tables[layer][3 * index];
            row.key_code = entry.second;
            // A record starting with zero is passed over, so the stored row keeps its function.
            if (row.key_code <= 0 || record[0] == 0) continue;
            // Has to come before Decode: it fills in the fields Decode leaves alone, and loading
            // afterwards would overwrite the decoded function.
            m_db.GetKeyMacro(profile, layer, row.key_code, row);
            m_codec.Decode(record, row);
            if (row.macro_type > 0) rows.push_back(row);
        }
    }
    m_db.UpdateKeyMacros(rows);

    for (int other : {2, 3}) {
        // Profiles that already have key rows are left as they are, so repeated reads do not
        // duplicate rows.
        if (m_db.CountKeyMacros(other) > 0) continue;
        std::vector<KeyMacroData*> source;
        m_db.GetProfileKeyMacros(1, source);
        if (!source.empty()) {
            std::vector<KeyMacroData> copies;
            for (const KeyMacroData* r : source) {
                copies.push_back(*r);
                copies.back().profile = other;
            }
            m_db.InsertKeyMacros(copies);
        }
        FreeRecordList(source);
    }
    return true;
}

bool KeyTableRoutines::WriteKeyFunctions(int profile, const KeyTarget& target)
{
    // Lives to the end of the function, so the session covers every transfer and every early
    // return.
    DeviceSession session(m_hid);
    const int fnLayer = target.fnLayer, key = target.key;
    const bool layerValid = fnLayer >= 0 && fnLayer < kFnLayers;
    if (target.scope == KeyTarget::OneKey) {
        if (key <= 0) return true;
        const int index = m_maps.IndexOf(key);
        if (index < 0 || !layerValid) return true;
        uint8_t record[3] = {};
        KeyMacroData row;
        // A key without a stored function keeps the keyboard's default (three
        // zero bytes would disable it).
        if (m_db.GetKeyMacro(profile, fnLayer, key, row) && row.macro_type != 0)
            m_codec.Encode(row, record);
        else
            memcpy(record, &m_maps.defaultTables[fnLayer][3 * index], 3);
        const uint8_t write = uint8_t(DeviceCommand::kWriteKeys + 2 * fnLayer);
        uint8_t command[64];
        // Addresses one record by its byte offset: index 10 is offset 30, length 3.
        BuildCommand(command, write, 3 * index, 3, record, 3);
        if (!m_hid.SendCommand(command)) return false;
        // The buffer holds the answer, or the request as sent when none came: only
        // an answer to this command with the acknowledge status confirms it.
        return command[0] == 0xAA && command[1] == write && command[7] == 0x55;
    }
    if (target.scope == KeyTarget::LayerDefaults) {
        if (!layerValid) return true;
        uint8_t table[kDefaultTableSize];
        // TransferData takes a writable buffer, so it gets a copy and the stored defaults stay out
        // of its reach.
        memcpy(table, m_maps.defaultTables[fnLayer], sizeof table);
        return m_hid.TransferData(uint8_t(DeviceCommand::kWriteKeys + 2 * fnLayer), table,
                                  kKeyTableLength);
    }
    for (int layer = 0; layer < kFnLayers; ++layer) {
        uint8_t table[kDefaultTableSize];
        // Starting from the defaults means that a key with no row, or with type 0, is sent its
        // default record.
        memcpy(table, m_maps.defaultTables[layer], sizeof table);
        std::vector<KeyMacroData*> rows;
        m_db.GetLayerKeyMacros(profile, layer, rows);
        for (const KeyMacroData* row : rows) {
            const int index = m_maps.IndexOf(row->key_code);
            // An index of -1 would make Encode write in front of the table.
            if (row->macro_type == 0 || index < 0) continue;
            m_codec.Encode(*row, &table[3 * index]);
        }
        // Released before the transfer, so the failure return below does not leak the rows.
        FreeRecordList(rows);
        // Nothing more goes to a keyboard that did not take a layer.
        if (!m_hid.TransferData(uint8_t(DeviceCommand::kWriteKeys + 2 * layer), table,
                                kKeyTableLength))
            return false;
    }
    return true;
}

RestoreResult KeyTableRoutines::RestoreDefaultKeys(int profile, int fnLayer, int key)
{
    RestoreResult result;
    uint8_t table[kDefaultTableSize] = {};
    // For a layer out of range the table stays zero, and the whole-layer loop then skips every
    // record.
    if (fnLayer >= 0 && fnLayer < kFnLayers)
        memcpy(table, m_maps.defaultTables[fnLayer], sizeof table);
    if (key <= 0) {
        for (const auto& entry : m_maps.keyIndexToCode) {
            const int index = entry.first;
            if (index < 0 || index >= kKeyCount || entry.second <= 0) continue;
            const uint8_t* record = &table[3 * index];
            if (record[0] == 0) continue;
            KeyMacroData row;
            row.profile = profile;
            row.fn_layer = fnLayer;
            row.key_code = entry.second;
            // Loaded before decoding, as in ReadKeyFunctions, so the row's other fields survive
            // the update.
            m_db.GetKeyMacro(profile, fnLayer, row.key_code, row);
            m_codec.Decode(record, row);
            if (row.macro_type > 0) result.rows.push_back(row);
        }
        // The layer goes back whole or not at all.
        result.restored = m_db.UpdateKeyMacros(result.rows);
        result.refused = !result.restored;
        return result;
    }
    const int index = m_maps.IndexOf(key);
    // Both flags stay false for an unknown key, which sets "nothing attempted" apart from a
    // database refusal.
    if (index < 0) return result;
    KeyMacroData row;
    row.profile = profile;
    row.fn_layer = fnLayer;
    row.key_code = key;
    m_db.GetKeyMacro(profile, fnLayer, key, row);
    // Unlike the layer path, a single key's row is stored even when its default record decodes to
    // type 0.
    m_codec.Decode(&table[3 * index], row);
    result.restored = m_db.UpdateKeyMacro(row);
    result.refused = !result.restored;
    // The row is returned after a refusal as well, so callers have to look at restored before
    // using it.
    result.rows.push_back(row);
    return result;
}
