// Reading, changing and writing back the keyboard's 64-byte settings block, one
// writer's bytes at a time.
#include "device/SettingsBlock.h"

#include <cstdlib>
#include <cstring>

#include "device/DeviceCommands.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

namespace {

// First byte (the lead byte) of each zone's fields: zones 0, 1, 2, matrix.
const int kZoneStart[4] = {1, 20, 11, 29};

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void Put24(uint8_t* at, int value)
{
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
    at[2] = uint8_t((value >> 16) & 0xFF);
}

// A value not stored is 0; `read` is cleared when the value could not be read.
int ConfigInt(DeviceDataDB& db, int profile, const wchar_t* key, bool& read)
{
    CString text;
    bool unread = false;
    if (!db.GetConfigValue(profile, key, text, &unread)) {
        // The flag is only ever cleared here, so a caller can pass one flag through several
        // lookups and test it once at the end.
        if (unread) read = false;
        return 0;
    }
    return static_cast<int>(wcstol(text, nullptr, 10));
}

}  // namespace

uint8_t InvertedSpeed(int speedLimit, int speed)
{
    // The limit is brought into a byte's range first, so the difference always fits one byte. With
    // limit 4, speed 1 gives 3 and speed 9 gives 0.
    const int limit = Clamp(speedLimit, 0, 255);
    return uint8_t(limit - Clamp(speed, 0, limit));
}

uint8_t UserModeSlot(int lightMode)
{
    return uint8_t(Clamp(lightMode - 128, 0, 4));
}

void PutZoneFields(uint8_t* block, int zone, const LightData& row, int speedLimit, int modeByte)
{
    if (zone < 0 || zone > 3) return;
    // The start comes from the table because the zones do not lie in number order: zone 1 starts
    // at byte 20, behind zone 2 at byte 11.
    uint8_t* p = block + kZoneStart[zone];
    p[0] = 0;
    p[1] = uint8_t(modeByte & 0xFF);
    p[2] = uint8_t(row.brightness & 0xFF);
    p[3] = InvertedSpeed(speedLimit, row.speed);
    p[4] = uint8_t(row.colorful & 0xFF);
    p[5] = uint8_t(row.colorindex & 0xFF);
    p[6] = uint8_t(row.color_value & 0xFF);
    p[7] = uint8_t((row.color_value >> 8) & 0xFF);
    p[8] = uint8_t((row.color_value >> 16) & 0xFF);
}

void TakeZoneFields(const uint8_t* block, int zone, int speedLimit, LightData& row)
{
    if (zone < 0 || zone > 3) return;
    const uint8_t* p = block + kZoneStart[zone];
    const int limit = Clamp(speedLimit, 0, 255);
    row.brightness = p[2];
    // Undoes InvertedSpeed: with limit 4, a stored 3 reads as speed 1. A byte above the limit
    // reads as speed 0 instead of going negative.
    row.speed = limit - Clamp(p[3], 0, limit);
    row.colorful = p[4];
    row.colorindex = p[5];
    row.color_value = p[6] | (p[7] << 8) | (p[8] << 16);
}

int ActiveLightModeOfZone(const uint8_t* block, int zone)
{
    if (zone < 0 || zone > 2) return 0;
    const int mode = block[kZoneStart[zone] + 1];
    // This test must come before the one for 30 and up, which 0xFD would also pass in zone 0,
    // losing the slot. With slot byte 2 the result is 130.
    if (mode == kUserModeByte) return 128 + Clamp(block[10], 0, 4);
    if (zone == 0 && mode >= 30) return 128;
    return mode;
}

void PutPerformanceValues(uint8_t* block, int generation, const PerformanceValues& values)
{
    // From generation 2 on, bytes 29-37 belong to the matrix screen, so a wrong generation here
    // would overwrite another writer's fields.
    const int at = generation < 2 ? 29 : 38;
    block[at] = uint8_t(values.gameMode & 0xFF);
    block[at + 1] = uint8_t(values.macMode & 0xFF);
    block[at + 2] = uint8_t(values.lockWin & 0xFF);
    block[at + 3] = uint8_t(values.wasdMode & 0xFF);
    block[at + 4] = uint8_t(values.keyResponse & 0xFF);
    // Clamped before the split, since Put24 drops everything above 24 bits. 600 seconds become 58
    // 02 00. The bytes between the key response and the sleep time (34, or 43-45) keep what was
    // read.
    Put24(block + (generation < 2 ? 35 : 46), Clamp(values.sleepSeconds, 0, 0xFFFFFF));
}

PerformanceValues ReadPerformanceValues(const uint8_t* block, int generation)
{
    PerformanceValues values;
    const int at = generation < 2 ? 29 : 38;
    values.gameMode = block[at];
    values.macMode = block[at + 1];
    values.lockWin = block[at + 2];
    values.wasdMode = block[at + 3];
    values.keyResponse = block[at + 4];
    const uint8_t* s = block + (generation < 2 ? 35 : 46);
    values.sleepSeconds = s[0] | (s[1] << 8) | (s[2] << 16);
    return values;
}

bool SettingsBlockWriter::Row(int profile, int type, int mode, LightData& row)
{
    bool unread = false;
    row = LightData();
    // The row is reset again after a failed lookup, so nothing partly filled in can reach the
    // block. A missing row still counts as success; only an unreadable one returns false.
    if (!m_db.GetLight(profile, type, mode, row, &unread)) row = LightData();
    return !unread;
}

bool SettingsBlockWriter::SendUserLightMode(int profile, int zone, int lightMode)
{
    LightData row;
    // The row is fetched before the session opens, so a failed database read causes no traffic to
    // the keyboard.
    if (!Row(profile, zone, lightMode, row)) return false;
    DeviceSession session(m_hid);
    uint8_t block[kSettingsLength] = {};
    if (!m_hid.TransferData(DeviceCommand::kReadSettings, block, kSettingsLength)) return false;
    // `zone` only chooses the stored row; the bytes written are always those of zone 0, the one
    // zone with a slot byte.
    PutZoneFields(block, 0, row, m_info.speedLimit[0], kUserModeByte);
    block[10] = UserModeSlot(lightMode);
    return m_hid.TransferData(DeviceCommand::kWriteSettings, block, kSettingsLength);
}

bool SettingsBlockWriter::SendLightMode(int profile, int zone, int lightMode)
{
    if (!m_info.capabilityRead) return false;
    LightData row;
    if (!Row(profile, zone, lightMode, row)) return false;
    DeviceSession session(m_hid);
    uint8_t block[kSettingsLength] = {};
    if (!m_hid.TransferData(DeviceCommand::kReadSettings, block, kSettingsLength)) return false;
    // The range test also guards the speedLimit index. For any other zone the block goes back as
    // it was read.
    if (zone >= 0 && zone <= 2) {
        const int modeByte = zone == 0 && lightMode >= 128 ? kUserModeByte : row.mode;
        PutZoneFields(block, zone, row, m_info.speedLimit[zone], modeByte);
    }
    return m_hid.TransferData(DeviceCommand::kWriteSettings, block, kSettingsLength);
}

bool SettingsBlockWriter::SendMatrixMode(int profile, int matrixMode)
{
    LightData row;
    if (!Row(profile, kMatrixLightType, matrixMode, row)) return false;
    DeviceSession session(m_hid);
    // The keyboard's answer to AA 3D stays in the buffer and goes out as the
    // settings read's data.
    uint8_t block[64];
    BuildCommand(block, DeviceCommand::kMatrixModeLead, 0, 56);
    // The result is not checked: success depends on the settings read and write that follow.
    m_hid.SendCommand(block);
    if (!m_hid.TransferData(DeviceCommand::kReadSettings, block, kSettingsLength)) return false;
    // Below generation 2 these bytes hold the performance values, so the block is written back
    // unchanged.
    if (m_info.generation >= 2) PutZoneFields(block, 3, row, m_info.matrixSpeedLimit, row.mode);
    return m_hid.TransferData(DeviceCommand::kWriteSettings, block, kSettingsLength);
}

bool StoredPerformanceValues(DeviceDataDB& db, int profile, PerformanceValues& values)
{
    bool read = true;
    values.gameMode = ConfigInt(db, profile, L"game_mode", read);
    values.macMode = ConfigInt(db, profile, L"mac_mode", read);
    values.lockWin = ConfigInt(db, profile, L"lock_win", read);
    values.wasdMode = ConfigInt(db, profile, L"wasd_mode", read);
    values.keyResponse = ConfigInt(db, profile, L"key_keyresponse", read);
    // The stored time is multiplied by 60 in 64 bits, because a large value would overflow an int
    // before the clamp could catch it. A stored 10 gives 600 seconds.
    const long long seconds =
        static_cast<long long>(ConfigInt(db, profile, L"sleep_time", read)) * 60;
    values.sleepSeconds = static_cast<int>(seconds < 0          ? 0
                                           : seconds > 0xFFFFFF ? 0xFFFFFF
                                                                : seconds);
    return read;
}

bool StoredZoneMode(DeviceDataDB& db, int profile, int zone, int& mode)
{
    bool read = true;
    // A missing setting reads as 0 and so means off, unlike the matrix screen's switch, where
    // missing means on.
    const bool on = ConfigInt(db, profile, L"enable_light", read) == 1;
    bool unread = false;
    mode = on ? db.GetActiveLightMode(profile, zone, &unread) : 0;
    return read && !unread;
}

bool StoredMatrixMode(DeviceDataDB& db, int profile, int& mode)
{
    CString text;
    bool unread = false;
    const bool on = !db.GetConfigValue(profile, L"enable_matrixscreen", text, &unread) ||
                    wcstol(text, nullptr, 10) != 0;
    // An unreadable value also makes `on` true above, so this must be ruled out before the mode is
    // looked up.
    if (unread) return false;
    mode = on ? db.GetActiveLightMode(profile, kMatrixLightType, &unread) : 0;
    return !unread;
}

bool SettingsBlockWriter::SendZone(int profile, int zone, int* sent)
{
    int mode = 0;
    if (!StoredZoneMode(m_db, profile, zone, mode)) return false;
    // Set before the transfer, so the caller gets the mode even when sending fails; it stays
    // untouched when the stored mode could not be read.
    if (sent) *sent = mode;
    return zone == 0 && mode >= 128 ? SendUserLightMode(profile, zone, mode)
                                    : SendLightMode(profile, zone, mode);
}

bool SettingsBlockWriter::SendMatrix(int profile)
{
    int mode = 0;
    return StoredMatrixMode(m_db, profile, mode) && SendMatrixMode(profile, mode);
}

bool SettingsBlockWriter::SendPerformanceSettings(int profile)
{
    PerformanceValues values;
    // The && keeps values from an incomplete read away from the keyboard: sending starts only once
    // all of them were read.
    return StoredPerformanceValues(m_db, profile, values) && SendPerformanceValues(values);
}

bool SettingsBlockWriter::SendPerformanceValues(const PerformanceValues& values)
{
    // The session spans both the read and the write, so the two belong to one command sequence,
    // and its destructor also runs on the early return.
    DeviceSession session(m_hid);
    uint8_t block[kSettingsLength] = {};
    if (!m_hid.TransferData(DeviceCommand::kReadSettings, block, kSettingsLength)) return false;
    PutPerformanceValues(block, m_info.generation, values);
    return m_hid.TransferData(DeviceCommand::kWriteSettings, block, kSettingsLength);
}
