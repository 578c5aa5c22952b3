#pragma once
// The version check of an update's installer before it is started, after its
// signature: the installer's own version (the fixed part of its version
// resource, which the signature covers) must be the version the update server
// offered and newer than the running program. A server that serves another
// program the publisher signed (an older installer) under the offered name is
// refused so.

#include <array>
#include <cstdint>
#include <string>

enum class VersionCheck {
    kNewer,       // the offered version, newer than the running program
    kNoVersion,   // no version resource, or none with a fixed part
    kNotOffered,  // another version than the server offered
    kNotNewer,    // the offered version, but not newer than the running program
};

// Four numbers, most significant first.
using FileVersion = std::array<uint16_t, 4>;

// The file's version from the fixed part of its version resource
// (FileVersion); false when it has none.
bool ReadFileVersion(const std::wstring& path, FileVersion& version);

// A dotted version text of one to four numbers of at most 65535, the parts it
// leaves out 0 ("1.0.3" is 1.0.3.0); false for anything else.
bool ParseFileVersion(const std::wstring& text, FileVersion& version);

// The one rule for "newer" of the update: the version check offers only what
// it takes, and the installer's check starts only what it takes. The offered
// version is newer than the running one when both are versions a Windows
// version resource can hold (ParseFileVersion: one to four numbers of at most
// 65535, the parts left out 0, so "1.0.0" is 1.0.0.0) and the offered one is
// greater, compared part by part from the left. A text of more parts, a part
// over 65535 or anything but digits and dots is never newer.
bool IsNewerVersion(const std::wstring& offered, const std::wstring& running);

// Checks the installer at path against the version the server offered and the
// running program's version (dotted texts): kNewer only when the installer is
// the offered version and that is newer (IsNewerVersion).
VersionCheck CheckInstallerVersion(const std::wstring& path, const std::wstring& offered,
                                   const std::wstring& running);
