/*
 * Writes test archives with minizip and provides the byte, file and time helpers the ZIP tests use
 * to damage packages and to check results. BuildZip turns a list of entry descriptions into a
 * file; ReadBytes, FindSignatures, Put32 and WriteBytes then form a chain that loads it, locates a
 * record, changes a field and stores it again. ScratchFolder owns a temporary directory that
 * RemoveTree clears at both ends of its life, and ListTree gives a sorted picture of what was
 * unpacked. The time helpers bring DOS, Unix and FILETIME values to one 64-bit form for
 * comparison.
 */
#include "ZipTestSupport.h"

#include <zip.h>
#include <iowin32.h>

#include <algorithm>
#include <cstring>

namespace ziptest {

// Returns false if any step failed, but closes the archive in either case once it was opened.
bool BuildZip(const std::wstring& path, const std::vector<ZipEntryMade>& entries)
{
    zlib_filefunc64_def io;
    // The wide-character I/O functions read the path argument as wchar_t text, which is why a wide
    // path can be passed to zipOpen2_64.
    fill_win32_filefunc64W(&io);
    zipFile zf = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zf) return false;
    bool ok = true;
    for (const ZipEntryMade& e : entries) {
        zip_fileinfo info = {};
        info.dosDate = e.dosDate;
        info.external_fa = e.externalAttributes;
        uLong crc = 0;
        // Traditional ZIP encryption writes check bytes taken from the CRC ahead of the data, so
        // for these entries it must be known before the entry is opened.
        if (e.password)
            crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()));
        // Negative MAX_WBITS selects raw deflate without a zlib header, as ZIP requires. The extra
        // field goes to the local header only; the central one gets none.
        int r = zipOpenNewFileInZip4_64(
            zf, e.name.c_str(), &info, e.localExtra.empty() ? nullptr : e.localExtra.data(),
            uInt(e.localExtra.size()), nullptr, 0, nullptr, e.method,
            e.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
            e.password, crc, e.versionMadeBy, e.flagBase, 0);
        if (r != ZIP_OK) {
            ok = false;
            // No entry is open after this failure, so there is nothing to write or close for it.
            break;
        }
        if (!e.data.empty() &&
            zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())) != ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
    }
    // Writes the central directory and the end record, without which the file is not a readable
    // archive.
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

// Returns an empty vector both for an empty file and for one that cannot be opened; use IsFile or
// ListTree to tell them apart.
std::vector<unsigned char> ReadBytes(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    DWORD size = GetFileSize(h, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size) ReadFile(h, bytes.data(), size, &read, nullptr);
    bytes.resize(read);
    CloseHandle(h);
    return bytes;
}

// Replaces an existing file completely. The parent folder must already exist.
bool WriteBytes(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

std::string ReadText(const std::wstring& path)
{
    std::vector<unsigned char> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Tests each offset, not just record boundaries, so a match inside file data is reported as well.
std::vector<size_t> FindSignatures(const std::vector<unsigned char>& bytes, uint32_t signature)
{
    std::vector<size_t> at;
    // Written as i + 4 <= size because size - 4 would wrap around for a buffer shorter than four
    // bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        uint32_t v = uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8) |
                     (uint32_t(bytes[i + 2]) << 16) | (uint32_t(bytes[i + 3]) << 24);
        if (v == signature) at.push_back(i);
    }
    return at;
}

// Low byte first: 0x12345678 is stored as 78 56 34 12. The caller makes sure that four bytes are
// available at the offset.
void Put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = (unsigned char)(value >> (8 * i));
}

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static LONG counter = 0;
    wchar_t name[64];
    // The process id separates test runs going on at the same time, and the counter separates
    // folders within one process.
    swprintf(name, 64, L"kzip-%lu-%ld\\", GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = std::wstring(temp) + name;
    // An earlier process with the same id may have left this folder behind.
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(path_);
}

// Empties the folder depth first, because RemoveDirectoryW only takes an empty one. A folder that
// does not exist is silently accepted.
void RemoveTree(const std::wstring& folder)
{
    std::wstring root = folder;
    if (!root.empty() && root.back() != L'\\') root += L'\\';
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((root + L"*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // Following ".." would carry the deletion up into the parent folder.
            if (name == L"." || name == L"..") continue;
            std::wstring full = root + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileW refuses read-only files, and some tests create them.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    RemoveDirectoryW(root.c_str());
}

static void ListInto(const std::wstring& root, const std::wstring& relative,
                     std::vector<std::wstring>& out)
{
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((root + relative + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(relative + name + L"\\");
            ListInto(root, relative + name + L"\\", out);
        } else {
            out.push_back(relative + name);
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

// Sorted because the order of FindNextFileW depends on the file system. Folders end in a
// backslash, and a missing root gives an empty list.
std::vector<std::wstring> ListTree(const std::wstring& root)
{
    std::vector<std::wstring> out;
    std::wstring r = root;
    if (!r.empty() && r.back() != L'\\') r += L'\\';
    ListInto(r, L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

bool IsFile(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Builds a "UT" block: id, 16-bit length, a flags byte, then a time for each of bits 1, 2 and 4
// that is set. Flags 1 give length 5, flags 7 give 13.
std::string ExtendedTimestamp(unsigned flags, uint32_t modified, uint32_t accessed,
                              uint32_t created)
{
    std::string data(1, char(flags));
    auto put = [&data](uint32_t v) {
        for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xFF);
    };
    if (flags & 1) put(modified);
    if (flags & 2) put(accessed);
    if (flags & 4) put(created);
    std::string block = "UT";
    block += char(data.size() & 0xFF);
    block += char(data.size() >> 8);
    return block + data;
}

uint64_t ToU64(const FILETIME& ft)
{
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// 116444736000000000 is the number of 100-nanosecond steps from 1601, where FILETIME starts, to
// 1970.
uint64_t UnixToFileTime(int64_t seconds)
{
    return uint64_t(seconds * 10000000LL + 116444736000000000LL);
}

// Unpacks the bit fields as local time and converts to UTC. 0x5A8B6C2A gives year 45 + 1980 =
// 2025, month 4, day 11, 13:33, and 10 * 2 = 20 seconds, since DOS counts in two-second steps.
uint64_t DosToUtc(unsigned long dosDate)
{
    SYSTEMTIME st = {};
    st.wYear = WORD(((dosDate >> 25) & 0x7F) + 1980);
    st.wMonth = WORD((dosDate >> 21) & 0x0F);
    st.wDay = WORD((dosDate >> 16) & 0x1F);
    st.wHour = WORD((dosDate >> 11) & 0x1F);
    st.wMinute = WORD((dosDate >> 5) & 0x3F);
    st.wSecond = WORD((dosDate & 0x1F) * 2);
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return ToU64(utc);
}

}  // namespace ziptest
