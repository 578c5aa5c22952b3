// The state a test program puts aside: the data folder comes back as it was
// found, without what the tests wrote, and a folder an interrupted run left
// aside is the one that comes back; the start-with-Windows entry comes back
// as it was, or goes when there was none.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "DataFolderAside.h"
#include "Manager.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"

namespace {

// Runs `DataFolderAside` through its cycle of `PutAside`, changes, then `TearDown`, against real
// folders and the current user's Run key. The fixture takes the folder path from the `aside`
// object and deletes both that folder and its aside copy around each test. Files are empty
// markers, since the tests look only at which paths exist. The Run entry is written and read
// directly in the registry, under the same `kName` the object is built with.
const wchar_t kName[] = L"Kestrova Aside Test";

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::wstring& path)
{
    // `CreateFileW` makes no missing parents, so the path up to its last backslash is created
    // first: `...\db\found.db` gives `...\db`.
    CreateDirectoryTree(path.substr(0, path.find_last_of(L'\\')));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A fatal assertion leaves only this helper, not the test that called it; tests check
    // `HasFailure()` to stop.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

class DataFolderAsideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = aside.Folder();
        // A folder left aside by an earlier run would be taken for the one to keep, so both start
        // absent.
        DeleteFolder(aside.AsideFolder());
        DeleteFolder(folder);
    }
    void TearDown() override
    {
        DeleteFolder(aside.AsideFolder());
        DeleteFolder(folder);
    }

    testutil::DataFolderAside aside{kName};
    std::wstring folder;
};

TEST_F(DataFolderAsideTest, TheFolderComesBackAsItWasFound)
{
    WriteFile(folder + L"\\db\\found.db");
    aside.PutAside();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Exists(folder)) << "the program starts without the folder";
    WriteFile(folder + L"\\db\\written.db");
    WriteFile(folder + L"\\led\\written.png");
    aside.TearDown();
    EXPECT_TRUE(Exists(folder + L"\\db\\found.db"));
    EXPECT_FALSE(Exists(folder + L"\\db\\written.db"));
    // A whole folder that was absent before must go too, not just files added to a known one.
    EXPECT_FALSE(Exists(folder + L"\\led"));
    EXPECT_FALSE(Exists(aside.AsideFolder()));
}

TEST_F(DataFolderAsideTest, NoFolderBeforeMeansNoneAfter)
{
    aside.PutAside();
    WriteFile(folder + L"\\db\\written.db");
    aside.TearDown();
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(Exists(aside.AsideFolder()));
}

TEST_F(DataFolderAsideTest, AFolderAnInterruptedRunLeftAsideIsTheOneKept)
{
    // An earlier program put the folder aside and ended before it put it back.
    WriteFile(aside.AsideFolder() + L"\\db\\found.db");
    WriteFile(folder + L"\\db\\left.db");
    aside.PutAside();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Exists(folder));
    aside.TearDown();
    EXPECT_TRUE(Exists(folder + L"\\db\\found.db"));
    EXPECT_FALSE(Exists(folder + L"\\db\\left.db"));
    EXPECT_FALSE(Exists(aside.AsideFolder()));
}

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run entry named kName: {present, text}.
std::pair<bool, std::wstring> RunEntry()
{
    wchar_t data[600] = {};
    // The size is in bytes. A value that does not fit, or is not REG_SZ, makes the call fail and
    // reads as no entry.
    DWORD size = sizeof(data);
    const bool found = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kName, RRF_RT_REG_SZ, nullptr, data,
                                    &size) == ERROR_SUCCESS;
    return {found, found ? data : L""};
}

void SetRunEntry(const wchar_t* text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // Null removes the entry; the result is ignored, so removing an absent one is fine. The stored
    // size counts bytes with the terminator: three characters take (3 + 1) * 2 = 8.
    if (text)
        RegSetValueExW(key, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, kName);
    RegCloseKey(key);
}

TEST_F(DataFolderAsideTest, TheRunEntryComesBackAsItWasFound)
{
    struct Case
    {
        const wchar_t* before;  // nullptr: no entry
        const wchar_t* during;
    };
    const Case cases[] = {
        {L"\"C:\\Elsewhere\\Kestrova.exe\" -autorun", L"\"C:\\Tests\\Kestrova.exe\" -autorun"},
        {L"\"C:\\Elsewhere\\Kestrova.exe\" -autorun", nullptr},
        {nullptr, L"\"C:\\Tests\\Kestrova.exe\" -autorun"},
        {nullptr, nullptr},
    };
    // One `aside` object serves all four rounds, so each `PutAside` must forget what the previous
    // round saved.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.before ? c.before : L"(none)")));
        SetRunEntry(c.before);
        aside.PutAside();
        SetRunEntry(c.during);
        aside.TearDown();
        EXPECT_EQ(RunEntry(),
                  std::make_pair(c.before != nullptr, std::wstring(c.before ? c.before : L"")));
    }
    // The fixture's `TearDown` deletes folders only, so the registry entry is removed here.
    SetRunEntry(nullptr);
}

}  // namespace
