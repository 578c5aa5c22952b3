#pragma once
// ProgramConfig: what the program's configuration file (config.xml beside the
// executable) says: the keyboard models and their connection modes, the
// program's version, its web pages and update server, and which pages the
// program offers. Read once at start-up on the window's thread; the window
// keeps it as a value.
#include <string>
#include <vector>

#include "mainwnd/DeviceEntry.h"

struct ProgramConfig
{
    // The pages a configuration may leave out (bits of the feature flags).
    enum Feature : int {
        kKeyAssignments = 0x01,
        kMacros = 0x02,
        kLighting = 0x04,
        kMusic = 0x10,
        kLcd = 0x40,
    };

    // The file Read reads: empty for config.xml beside the executable (tests
    // name another one before the window starts).
    std::wstring file;
    // The models (one entry each, in the file's order) and their connection
    // modes (an entry per mode, with the model's fields and the mode's own).
    // A model whose name or layout name is not a plain file name is left out
    // with its modes. A mode's `connected` is the window's to keep.
    std::vector<DeviceEntry> keyboards;
    std::vector<DeviceEntry> deviceModes;
    int featureFlags = 0x7F;
    int wirelessFeatureFlags = 0x7F;
    // The program's web pages (empty: not named) and the update server.
    std::wstring websiteUrl, feedbackUrl, faqsUrl, storeUrl;
    std::wstring upgradeUrl;
    std::wstring softwareVersion;
    std::wstring firmwareToolUrl;

    // Reads the file: the models and modes are replaced; the version and the
    // addresses the file names replace theirs, the others keep theirs. True
    // when the file names the program's version (its software element).
    bool Read();
    // The models and modes forgotten (the window is closing).
    void Clear();
    bool Has(Feature feature) const { return (featureFlags & feature) != 0; }
    // The model of a device type, or null; its place in `keyboards`, or -1.
    const DeviceEntry* Keyboard(int deviceType) const;
    int KeyboardIndex(int deviceType) const;
};
