// PackageCheck: the package's digest and the installer taken out of it.
#include "services/update/PackageCheck.h"

#include <wincrypt.h>

#include <cwctype>
#include <vector>

#include "services/zip/ZipReader.h"

// Turns a published digest text into lower-case hex, hashes files or memory into the same form,
// and takes one named entry out of a zip. The hashing functions share the Sha256 class, which
// wraps a CryptoAPI provider and hash. Failure of a digest function is an empty string, so two
// results may be compared only after ruling out empty ones. ExtractInstaller looks through the
// whole archive before it writes, and reports through InstallerCheck.
std::string ParseSha256Text(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && iswspace(text[i])) ++i;
    std::string hex;
    // Stops at the 64th digit, so that what follows can be judged separately: a 65th digit makes
    // the text invalid, while a blank and a file name are accepted.
    for (; i < text.size() && hex.size() < 64; ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9')
            hex += char(c);
        else if (c >= L'a' && c <= L'f')
            hex += char(c);
        else if (c >= L'A' && c <= L'F')
            hex += char(c - L'A' + L'a');
        else
            return std::string();
    }
    if (hex.size() != 64) return std::string();
    // The digits end the text or a blank follows them.
    if (i < text.size() && !iswspace(text[i])) return std::string();
    return hex;
}

namespace {

// A SHA-256 of the system's cryptographic provider, fed in parts.
class Sha256
{
public:
    // A constructor has no result to return, so a failure of either call leaves hash_ at 0, and
    // Add and Hex then report it.
    Sha256()
    {
        if (CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
            !CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_))
            hash_ = 0;
    }
    // The hash belongs to the provider, so it is destroyed before the provider is released.
    ~Sha256()
    {
        if (hash_) CryptDestroyHash(hash_);
        if (provider_) CryptReleaseContext(provider_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool Add(const void* data, size_t size)
    {
        // An empty part skips the call and counts as success, so empty input still gets its proper
        // digest from Hex.
        return hash_ &&
               (size == 0 || CryptHashData(hash_, static_cast<const BYTE*>(data), DWORD(size), 0));
    }
    // Lower-case hex, empty when hashing failed.
    std::string Hex()
    {
        BYTE digest[32];
        DWORD length = sizeof(digest);
        // Reading HP_HASHVAL finishes the hash: CryptoAPI takes no more data afterwards, so Hex
        // comes after the last Add.
        if (!hash_ || !CryptGetHashParam(hash_, HP_HASHVAL, digest, &length, 0) || length != 32)
            return std::string();
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (BYTE b : digest) {
            // High half first: the byte 0xA7 becomes "a7".
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }

private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

}  // namespace

std::string BytesSha256(const void* data, size_t size)
{
    Sha256 hash;
    return hash.Add(data, size) ? hash.Hex() : std::string();
}

std::string FileSha256(const std::wstring& path, uint64_t maxBytes)
{
    // Sharing for reading alone keeps others from opening the file for writing while it is hashed,
    // and the open fails if someone already writes to it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    LARGE_INTEGER size = {};
    std::string out;
    // A file over the cap is refused here without reading it; the loop below counts again what it
    // really reads.
    if (GetFileSizeEx(file, &size) && uint64_t(size.QuadPart) <= maxBytes) {
        Sha256 hash;
        std::vector<BYTE> buffer(65536);
        uint64_t total = 0;
        bool ok = true;
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(file, buffer.data(), DWORD(buffer.size()), &read, nullptr)) {
                ok = false;
                break;
            }
            // A successful read of no bytes is the end of the file.
            if (read == 0) break;
            total += read;
            if (total > maxBytes || !hash.Add(buffer.data(), read)) {
                ok = false;
                break;
            }
        }
        if (ok) out = hash.Hex();
    }
    CloseHandle(file);
    return out;
}

InstallerCheck ExtractInstaller(const std::wstring& zip, const std::wstring& folder,
                                const std::wstring& installerName, uint64_t maxBytes)
{
    ZipReader* reader = OpenZipArchive(zip.c_str());
    if (!reader) return InstallerCheck::kBadArchive;
    reader->SetBaseFolder(folder.c_str());
    ZipEntryInfo info = {};
    // Index -1 asks for the archive itself: info.index then holds the number of entries.
    reader->GetEntry(-1, &info);
    const int count = info.index;
    // An archive with an entry whose name points outside its folder (or cannot be
    // a file name at all) was not made by us: nothing of it is taken.
    int found = -1;
    InstallerCheck result = InstallerCheck::kMissing;
    for (int i = 0; i < count; ++i) {
        // The loop goes on after a match, so an unreadable entry behind the installer still
        // refuses the archive.
        if (reader->GetEntry(i, &info) != kZipOk) {
            result = InstallerCheck::kBadArchive;
            break;
        }
        // Of several entries with the name, the first is kept. Whole names are compared, so one
        // inside a subfolder does not match a plain file name.
        if (found < 0 && !(info.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            _wcsicmp(info.name, installerName.c_str()) == 0)
            found = i;
    }
    if (result == InstallerCheck::kMissing && found >= 0 &&
        reader->GetEntry(found, &info) == kZipOk) {
        // The declared size is judged before extraction, so an empty or oversized entry writes
        // nothing.
        if (info.uncompressedSize == 0) {
            result = InstallerCheck::kEmpty;
        } else if (uint64_t(info.uncompressedSize) > maxBytes) {
            result = InstallerCheck::kTooLarge;
        } else {
            // The reader writes no more than the entry declares and checks its CRC.
            const DWORD extracted = reader->ExtractEntry(found, info.name);
            result = extracted == kZipOk            ? InstallerCheck::kOk
                     : extracted == kZipWriteFailed ? InstallerCheck::kWriteFailed
                                                    : InstallerCheck::kBadArchive;
        }
    }
    reader->Close();
    delete reader;
    // Removes a partly written file. Once the archive has opened, a file of that name that was
    // there before goes too when the result is not kOk.
    if (result != InstallerCheck::kOk) DeleteFileW((folder + installerName).c_str());
    return result;
}
