#pragma once
// The keyboard model the owner last picked, as the per-user registry value
// "DeviceType" under the software's key keeps it between runs. Read at start-up
// and after a scan, written when a pick stands; it knows nothing of the window.

// The stored model's device type (0 when missing or unreadable).
int ReadDeviceTypeSetting();
void WriteDeviceTypeSetting(int value);
