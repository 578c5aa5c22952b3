/*
 * Gives database tests a throwaway data folder on disk and helpers to look at files from outside
 * the database class. Constructing a TempDataFolder empties and creates the folder with its db
 * subfolder, and destroying it deletes the tree. The byte, size and hex helpers hold no state.
 */
#include "DbTestSupport.h"

#include <windows.h>

#include <cstdio>

#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace dbtest {

// The tests use the database directly: on the test program's thread they
// store into the file open, as the program's own work does (a thread they
// start sets its own limit). Made as the program starts, on its main thread.
const DeviceDataDB::ForModel g_testStores{DeviceDataDB::ForModel::OpenFile{}};

const wchar_t* const kChineseName = L"\u914D\u7F6E\u6587\u4EF6 \u6211\u7684\u5C08\u5C6C";
// Both emoji lie above U+FFFF, so each is a surrogate pair in UTF-16 and four bytes in UTF-8.
const wchar_t* const kEmojiName = L"Game \U0001F3AE\U0001F525 mode";
const wchar_t* const kSqlName = L"x'); DROP TABLE t_profile_data; -- \"quoted\" 50% _ ? :a @b";

namespace {

// The folder must end in a backslash, because the search pattern and child paths are appended to
// it directly. Failures are ignored.
void RemoveTree(const CString& folder)
{
    WIN32_FIND_DATAW fd;
    CString pattern = folder + L"*";
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            CString name(fd.cFileName);
            // Following these two entries would recurse into the folder itself or its parent.
            if (name == L"." || name == L"..") continue;
            CString full = folder + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + L"\\");
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(full, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full);
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    CString trimmed = folder;
    trimmed.TrimRight(L'\\');
    RemoveDirectoryW(trimmed);
}

}  // namespace

TempDataFolder::TempDataFolder()
{
    static LONG counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id separates concurrent test runs, the counter the folders within one run.
    m_folder.Format(L"%skestrova-db-%lu-%ld\\", temp, GetCurrentProcessId(),
                    InterlockedIncrement(&counter));
    RemoveTree(m_folder);
    CreateDirectoryW(m_folder, nullptr);
    CreateDirectoryW(m_folder + L"db", nullptr);
}

TempDataFolder::~TempDataFolder()
{
    RemoveTree(m_folder);
}

CString TempDataFolder::DbFile(const wchar_t* model) const
{
    return DeviceDataDB::MakeFilePath(m_folder, model);
}

bool WriteFileBytes(const CString& path, const std::string& bytes)
{
    HANDLE h =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty input skips the write; written stays 0, equals the size, and the result is true.
    BOOL ok = bytes.empty() ||
              WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

std::string ReadFileBytes(const CString& path)
{
    // Sharing write access lets a file be read while another handle has it open for writing.
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

long long FileSizeOf(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
    // Widened before the shift: high 1 and low 0 give 4294967296.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Utf8Hex(const wchar_t* text)
{
    std::string utf8 = Utf16ToUtf8(text);
    std::string hex;
    char two[3];
    // Unsigned keeps byte E9 from sign-extending to FFFFFFE9, which the three-character buffer
    // would cut to FF.
    for (unsigned char c : utf8) {
        std::snprintf(two, sizeof(two), "%02X", c);
        hex += two;
    }
    return hex;
}

std::string Narrow(const CString& text)
{
    return Utf16ToUtf8(text);
}

}  // namespace dbtest
