// The installer's own version against the offered one and the running program's.
#include "services/update/InstallerVersion.h"

#include <windows.h>

#include <vector>

// Reads the version from a file's resource, parses dotted version texts, and joins both into one
// verdict on an installer. CheckInstallerVersion makes its tests in a fixed order, so the first
// one that fails decides the result. Both readers fill a local first and write their output
// argument only on success, so a caller's value survives a false return.
bool ReadFileVersion(const std::wstring& path, FileVersion& version)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // fixed points into block rather than at a copy, so its numbers are taken out before block
    // goes.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return false;
    // Each DWORD holds two parts, the high word first: 0x00010002 gives 1 and 2.
    version = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
               HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    return true;
}

bool ParseFileVersion(const std::wstring& text, FileVersion& version)
{
    FileVersion parts = {0, 0, 0, 0};
    size_t part = 0;
    uint32_t value = 0;
    bool digits = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            value = value * 10 + uint32_t(c - L'0');
            // Tested after each digit, so value is at most 65535 before the next step and 655359
            // after it: no overflow.
            if (value > 0xFFFF) return false;
            digits = true;
        } else if (c == L'.' && digits && part < 3) {
            parts[part++] = uint16_t(value);
            value = 0;
            digits = false;
        } else {
            return false;
        }
    }
    // Refuses an empty text and one that ends in a dot.
    if (!digits) return false;
    parts[part] = uint16_t(value);
    version = parts;
    return true;
}

bool IsNewerVersion(const std::wstring& offered, const std::wstring& running)
{
    FileVersion wanted, current;
    // A running version that cannot be read is no proof that another is newer.
    return ParseFileVersion(offered, wanted) && ParseFileVersion(running, current) &&
           wanted > current;
}

VersionCheck CheckInstallerVersion(const std::wstring& path, const std::wstring& offered,
                                   const std::wstring& running)
{
    FileVersion installer, wanted;
    if (!ReadFileVersion(path, installer)) return VersionCheck::kNoVersion;
    if (!ParseFileVersion(offered, wanted) || installer != wanted) return VersionCheck::kNotOffered;
    if (!IsNewerVersion(offered, running)) return VersionCheck::kNotNewer;
    return VersionCheck::kNewer;
}
