// Parsing the capability block and reading the capability, settings and battery
// blocks of a profile load.
#include "device/DeviceInfo.h"

#include <cstring>

#include "device/DeviceCommands.h"
#include "device/SettingsBlock.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

// Decodes the capability block into DeviceInfo and runs the three block reads that start a profile
// load. ReadDeviceInfo needs the capability block first, because its generation and limits decide
// how the settings block is interpreted. The result flags are set as each stage succeeds, so an
// early return still tells the caller how far the read got.
void ParseCapabilityBlock(const uint8_t* block, DeviceInfo& info)
{
    info.capabilityRead = true;
    info.generation = block[8];
    info.macroStorage = block[13] * 256;
    info.brightnessLimit[0] = block[16];
    info.speedLimit[0] = block[17];
    info.zone2Present = block[19] == 1;
    info.zone1Present = block[25] == 1;
    // From generation 2 the limits of zones 2 and 1 sit one byte later: zone 2 brightness moves
    // from byte 21 to 22. Reading with the wrong layout would mix brightness and speed.
    if (info.generation < 2) {
        info.brightnessLimit[2] = block[21];
        info.speedLimit[2] = block[22];
        info.brightnessLimit[1] = block[27];
        info.speedLimit[1] = block[28];
        info.matrixPresent = false;
        info.matrixBrightnessLimit = 0;
    } else {
        info.brightnessLimit[2] = block[22];
        info.speedLimit[2] = block[23];
        info.brightnessLimit[1] = block[28];
        info.speedLimit[1] = block[29];
        info.matrixPresent = block[31] != 0;
        info.matrixBrightnessLimit = block[35];
        info.matrixSpeedLimit = block[36];
    }
}

DeviceInfoReadResult ReadDeviceInfo(HidDeviceManager& hid, DeviceDataDB& db, int profile,
                                    DeviceInfo& info, bool storeSettings, bool storeLightValues)
{
    DeviceInfoReadResult result;
    uint8_t capability[128] = {};
    if (!hid.TransferData(DeviceCommand::kCapability, capability, kCapabilityLength)) return result;
    ParseCapabilityBlock(capability, info);
    result.capabilityRead = true;

    uint8_t settings[kSettingsLength] = {};
    if (!hid.TransferData(DeviceCommand::kReadSettings, settings, kSettingsLength)) return result;
    if (storeSettings) {
        const PerformanceValues values = ReadPerformanceValues(settings, info.generation);
        bool stored = true;
        auto store = [&](const wchar_t* key, int value) {
            wchar_t text[16];
            swprintf(text, 16, L"%d", value);
            // The database call stands before `&& stored` so that it still runs after an earlier
            // failure; swapped, one refused value would skip the remaining ones.
            stored = db.SetConfigValue(profile, key, text) && stored;
        };
        store(L"mac_mode", values.macMode);
        store(L"game_mode", values.gameMode);
        store(L"lock_win", values.lockWin);
        store(L"wasd_mode", values.wasdMode);
        // Stored in whole minutes; the integer division turns 90 seconds into 1.
        store(L"sleep_time", values.sleepSeconds / 60);
        store(L"key_keyresponse", values.keyResponse);
        stored = db.SetActiveLightMode(profile, 0, ActiveLightModeOfZone(settings, 0)) && stored;
        stored = db.SetActiveLightMode(profile, 2, ActiveLightModeOfZone(settings, 2)) && stored;
        stored = db.SetActiveLightMode(profile, 1, ActiveLightModeOfZone(settings, 1)) && stored;
        if (storeLightValues)
            for (int zone = 0; zone < 3; ++zone) {
                // Zone 0, the keys, has no presence flag and is always handled.
                if ((zone == 1 && !info.zone1Present) || (zone == 2 && !info.zone2Present))
                    continue;
                const int mode = ActiveLightModeOfZone(settings, zone);
                LightData row;
                // A missing row is skipped without clearing `stored`, so it does not count as a
                // refused value.
                if (!db.GetLight(profile, zone, mode, row)) continue;
                TakeZoneFields(settings, zone, info.speedLimit[zone], row);
                stored = db.UpdateLight(profile, zone, mode, row) && stored;
            }
        result.settingsStored = stored;
    }
    result.settingsRead = true;

    uint8_t battery[kBatteryLength] = {};
    if (hid.TransferData(DeviceCommand::kBattery, battery, kBatteryLength)) {
        result.batteryAnswered = true;
        // A level of 0 still counts as an answer, but level and charging state then keep their
        // defaults. A failed battery read does not affect Ok().
        result.batteryRead = battery[0] != 0;
        if (!result.batteryRead) return result;
        result.batteryLevel = battery[0];
        result.batteryCharging = battery[1];
    }
    return result;
}
