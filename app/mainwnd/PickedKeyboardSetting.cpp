// The picked keyboard's registry value (PickedKeyboardSetting.h).
#include "mainwnd/PickedKeyboardSetting.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "services/AppEnvironment.h"

namespace {

// Serves both directions through one open key: a read returns the number parsed from the stored
// text, while a write, or a key that cannot be opened, returns 0. The key is opened and not
// created, so without it a write stores nothing.
int RegistryDeviceType(bool write, int value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str(), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return 0;
    int result = 0;
    if (write) {
        wchar_t text[16];
        swprintf(text, 16, L"%d", value);
        // The size is in bytes and counts the terminator: 101 is three characters, so 8 bytes.
        RegSetValueExW(key, L"DeviceType", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    } else {
        wchar_t buffer[256] = {};
        // Holds one character back so that the text stays terminated.
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        RegQueryValueExW(key, L"DeviceType", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                         &size);
        buffer[255] = 0;
        result = _wtoi(buffer);
    }
    RegCloseKey(key);
    return result;
}

}  // namespace

int ReadDeviceTypeSetting()
{
    return RegistryDeviceType(false, 0);
}

void WriteDeviceTypeSetting(int value)
{
    RegistryDeviceType(true, value);
}
