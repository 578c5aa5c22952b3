// Building the keyboard's 64-byte commands and the command sequence (AA 10 ...
// AA 11) around a routine.
#include "device/DeviceCommands.h"

#include <cstring>
#include <vector>

#include "device/LcdTransfer.h"
#include "services/hid/HidDeviceManager.h"

// Classifies command bytes, builds the 64-byte buffers and sends the short commands that open and
// close a sequence. SendShortCommand is the path for AA 10 and AA 11, and DeviceSession in the
// header pairs the two by scope. CurrentChunkSize looks up the current handle among the known
// devices to size the data per report.
bool WritesKeyboard(uint8_t command)
{
    using namespace DeviceCommand;
    // Reads and writes interleave in these ranges: 0x1B writes a key table, 0x1C reads the next
    // layer, so only odd bytes count.
    const bool odd = command % 2 == 1;
    return command == kWriteSettings                                       // the settings block
           || (command >= kWriteKeys && command <= kWriteKeys + 6 && odd)  // a key table
           || (command >= kWriteUserColours && command <= kWriteUserColours + 8 && odd) ||
           command == kMacroTable || command == kFactoryReset || command == kWriteMatrix ||
           command == kMatrixModeLead || (command >= kLcdBegin && command <= kLcdPixels);
}

void BuildCommand(uint8_t* buffer, uint8_t command, int offset, int length, const uint8_t* data,
                  int dataLength)
{
    memset(buffer, 0, 64);
    buffer[0] = 0xAA;
    buffer[1] = command;
    buffer[2] = uint8_t(offset & 0xFF);
    buffer[3] = uint8_t((offset >> 8) & 0xFF);
    buffer[4] = uint8_t(length & 0xFF);
    if (data && dataLength > 0) memcpy(buffer + 8, data, size_t(dataLength < 56 ? dataLength : 56));
}

bool SendShortCommand(HidDeviceManager& hid, uint8_t command, int length)
{
    uint8_t buffer[64];
    BuildCommand(buffer, command, 0, length);
    return hid.SendCommand(buffer);
}

bool BeginDeviceSession(HidDeviceManager& hid)
{
    return SendShortCommand(hid, DeviceCommand::kOpen);
}

bool EndDeviceSession(HidDeviceManager& hid)
{
    SendShortCommand(hid, DeviceCommand::kClose);
    return true;
}

bool EndDeviceSession()
{
    return EndDeviceSession(HidDeviceManager::Instance());
}

int CurrentChunkSize(HidDeviceManager& hid)
{
    hid_device* handle = hid.GetCurrentDevice();
    if (!handle) return 0;
    std::vector<ConnectedDevice*> devices;
    hid.GetDevices(devices);
    // The report length includes one extra byte: 33 gives 32 and so 24 data bytes, 65 gives 64 and
    // so 56.
    for (const ConnectedDevice* d : devices)
        if (d->handle == handle) return d->outputReportLength - 1 < 64 ? 24 : 56;
    return 56;
}
