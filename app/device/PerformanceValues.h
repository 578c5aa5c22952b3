#pragma once
// The keyboard's performance settings as the settings block carries them
// (device/SettingsBlock.h puts them into the block).
struct PerformanceValues
{
    int gameMode = 0;
    int macMode = 0;
    int lockWin = 0;
    int wasdMode = 0;
    int keyResponse = 0;
    int sleepSeconds = 0;
};
