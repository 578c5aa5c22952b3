// The colour routines: user-mode key colours, the matrix picture, the live key
// colours and the streamed effect and matrix frames.
#include "device/ColourTransfer.h"

#include <cstring>

#include "device/DeviceCommands.h"
#include "device/KeyTables.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

namespace {

// Moves key and matrix colours between COLORREF values and the byte blocks the keyboard exchanges.
// Reads and writes of stored colours wrap their transfer in a DeviceSession, while the live read
// and the frame senders go through ReopenIfNeeded, which opens a sequence only when
// m_reopenSession is set. Key colours are placed by LED index through m_maps, matrix colours by
// cell id. A failed frame sets m_reopenSession again, so the next live read or frame starts with
// AA 10.
bool IsUserMode(int lightMode)
{
    return lightMode >= 128 && lightMode <= 132;
}

COLORREF FromBytes(const uint8_t* rgb)
{
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void PutRgb(uint8_t* at, COLORREF colour)
{
    at[0] = GetRValue(colour);
    at[1] = GetGValue(colour);
    at[2] = GetBValue(colour);
}

void Put565(uint8_t* at, COLORREF colour)
{
    const uint16_t value = Rgb565(colour);
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t(value >> 8);
}

// The cast drops the fraction and the cap keeps the result in a byte: 101 x 1.5 gives 151, 200 x
// 1.5 gives 255 instead of 300.
int Brighten(int value, double factor)
{
    const double scaled = value * factor;
    return scaled > 255.0 ? 255 : static_cast<int>(scaled);
}

}  // namespace

// Keeps the top 5, 6 and 5 bits of R, G and B: RGB(255, 128, 64) becomes 0xF800 | 0x0400 | 0x0008
// = 0xFC08, which Put565 stores as 08 FC.
uint16_t Rgb565(COLORREF colour)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

int BuildEffectFrame(const std::vector<KeyColour>& items, const std::map<int, int>& keyCodeToLed,
                     int deviceType, uint8_t* frame)
{
    memset(frame, 0, kEffectFrameBuffer);
    long long length = deviceType == 102 ? kMatrixModelFrameLength : 2LL * items.size();
    for (const KeyColour& item : items) {
        auto led = keyCodeToLed.find(item.keyCode);
        if (led == keyCodeToLed.end() || led->second < 0) continue;
        const long long at = 2LL * led->second;
        // LED 399 fills bytes 798-799, the last pair; LED 400 would write past the buffer.
        if (at + 2 > kEffectFrameBuffer) continue;
        Put565(frame + at, item.colour);
        // Two items on LEDs 0 and 10 start with length 4, which would cut off LED 10 at byte 20,
        // so the length grows to 22.
        if (at + 2 > length) length = at + 2;
    }
    return static_cast<int>(length > kEffectFrameBuffer ? kEffectFrameBuffer : length);
}

void ColourTransfer::ReopenIfNeeded()
{
    // The exchange tests and clears the flag in one step, so a request set by another thread just
    // afterwards stays pending for the next call.
    if (!m_reopenSession.exchange(0)) return;
    BeginDeviceSession(m_hid);
}

bool ColourTransfer::ReadUserKeyColors(int lightMode, std::map<int, COLORREF>& colours)
{
    uint8_t block[kKeyTableLength] = {};
    bool ok = false;
    {
        DeviceSession session(m_hid);
        // Each user mode has its own command, two apart: mode 130 reads with 0x22 + 2 x 2 = 0x26.
        if (IsUserMode(lightMode))
            ok =
                m_hid.TransferData(uint8_t(DeviceCommand::kReadUserColours + 2 * (lightMode - 128)),
                                   block, kKeyTableLength);
    }
    // The inner scope has already sent AA 11 here, and `colours` still holds the caller's old
    // values on failure.
    if (!ok) return false;
    colours.clear();
    for (const auto& entry : m_maps.ledToKeyCode) {
        const int led = entry.first;
        if (led < 0 || led >= kKeyCount || entry.second <= 0) continue;
        colours[entry.second] = FromBytes(&block[3 * led]);
    }
    return true;
}

bool ColourTransfer::WriteUserKeyColors(int profile, int lightMode)
{
    DeviceSession session(m_hid);
    // The whole table is sent, so a key without a usable stored row is written as 0, 0, 0.
    uint8_t block[kKeyTableLength] = {};
    std::vector<UserLightRgbData*> rows;
    m_db.GetUserLightRgb(profile, lightMode, rows);
    for (const UserLightRgbData* row : rows) {
        auto led = m_maps.keyCodeToLed.find(row->key_code);
        if (led == m_maps.keyCodeToLed.end() || led->second < 0 || led->second >= kKeyCount)
            continue;
        PutRgb(&block[3 * led->second], static_cast<COLORREF>(row->key_rgb));
    }
    // The rows are freed before the mode check, so the early return below does not leak them.
    FreeRecordList(rows);
    if (!IsUserMode(lightMode)) return false;
    return m_hid.TransferData(uint8_t(DeviceCommand::kWriteUserColours + 2 * (lightMode - 128)),
                              block, kKeyTableLength);
}

bool ColourTransfer::ReadMatrixColors(std::vector<COLORREF>& cells)
{
    uint8_t block[kMatrixPictureLength] = {};
    bool ok;
    {
        DeviceSession session(m_hid);
        ok = m_hid.TransferDataChecked(DeviceCommand::kReadMatrix, block, kMatrixPictureLength);
    }
    if (!ok) return false;
    cells.assign(kMatrixCells, 0);
    for (int id = 0; id < kMatrixCells; ++id) cells[size_t(id)] = FromBytes(&block[3 * id]);
    return true;
}

bool ColourTransfer::WriteMatrixColors(const std::vector<CellColour>& cells)
{
    DeviceSession session(m_hid);
    uint8_t block[kMatrixPictureLength] = {};
    for (const CellColour& cell : cells)
        if (cell.id >= 0 && cell.id < kMatrixCells) PutRgb(&block[3 * cell.id], cell.colour);
    return m_hid.TransferDataChecked(DeviceCommand::kWriteMatrix, block, kMatrixPictureLength);
}

bool ColourTransfer::ReadLiveKeyColors(int lightMode, int generation,
                                       std::map<int, COLORREF>& colours)
{
    // Checked before ReopenIfNeeded, so a refused call leaves the reopen request for the next
    // step.
    if (lightMode >= 128) return false;
    ReopenIfNeeded();
    uint8_t block[kKeyTableLength] = {};
    const uint8_t command =
        generation >= 2 ? DeviceCommand::kLiveColours : DeviceCommand::kLiveColoursGen1;
    if (!m_hid.TransferDataChecked(command, block, kKeyTableLength)) return false;
    colours.clear();
    for (const auto& entry : m_maps.ledToKeyCode) {
        const int led = entry.first;
        if (led < 0 || led >= kKeyCount || entry.second <= 0) continue;
        const uint8_t* rgb = &block[3 * led];
        colours[entry.second] =
            RGB(Brighten(rgb[0], 1.5), Brighten(rgb[1], 1.3), Brighten(rgb[2], 1.2));
    }
    return true;
}

void ColourTransfer::StartEffectStream()
{
    if (m_effectStreamStarted.exchange(true)) return;
    BeginDeviceSession(m_hid);
    SendShortCommand(m_hid, DeviceCommand::kEffectStart, 56);
}

bool ColourTransfer::SendEffectFrame(int deviceType, const std::vector<KeyColour>& items)
{
    ReopenIfNeeded();
    uint8_t frame[kEffectFrameBuffer];
    const int length = BuildEffectFrame(items, m_maps.keyCodeToLed, deviceType, frame);
    // Only an empty item list on a type other than 102 gives length 0; nothing is sent and that
    // counts as success.
    if (length <= 0) return true;
    const bool ok = m_hid.TransferFrame(DeviceCommand::kEffectFrame, frame, length);
    if (!ok) m_reopenSession = 1;
    return ok;
}

bool ColourTransfer::SendMatrixFrame(int deviceType, const std::vector<CellColour>& cells)
{
    if (deviceType != 102) return false;
    ReopenIfNeeded();
    uint8_t frame[kMatrixFrameLength] = {};
    // The id check keeps writes inside the 98 bytes: cell 48 takes bytes 96-97. If an id occurs
    // twice, the later cell wins.
    for (const CellColour& cell : cells)
        if (cell.id >= 0 && cell.id < kMatrixCells) Put565(&frame[2 * cell.id], cell.colour);
    const bool ok = m_hid.TransferFrame(DeviceCommand::kMatrixFrame, frame, kMatrixFrameLength);
    if (!ok) m_reopenSession = 1;
    return ok;
}
