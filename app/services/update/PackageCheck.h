#pragma once
// Checks of a downloaded update package before anything of it is run: its SHA-256
// against the digest the update server may publish beside it, and the one installer
// taken out of it within a size cap.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The digest text the server publishes ("<64 hex digits>", optionally followed by
// blanks and a file name): the digits in lower case, or empty when the text is not
// one.
std::string ParseSha256Text(const std::wstring& text);

// SHA-256 of a file in lower-case hex; empty when it cannot be read or is larger
// than maxBytes.
std::string FileSha256(const std::wstring& path, uint64_t maxBytes);

// SHA-256 of bytes in memory in lower-case hex; empty when the system cannot hash.
std::string BytesSha256(const void* data, size_t size);

enum class InstallerCheck {
    kOk,
    kBadArchive,   // not a zip, or the entry does not inflate to its CRC
    kMissing,      // no entry of that name
    kEmpty,        // the entry holds no data
    kTooLarge,     // the entry declares more than the cap
    kWriteFailed,  // the disk took it not
};

// Takes only the entry named `installerName` (top level, any case) out of the zip
// into folder (which ends in a backslash). Nothing else of the archive is written;
// on any result but kOk nothing is left.
InstallerCheck ExtractInstaller(const std::wstring& zip, const std::wstring& folder,
                                const std::wstring& installerName, uint64_t maxBytes);
