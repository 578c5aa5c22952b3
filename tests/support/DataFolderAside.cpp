// DataFolderAside: the data folder moved aside and back, and the Run entry
// noted and written back.
#include "DataFolderAside.h"

#include <windows.h>

#include <utility>

#include "Manager.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"
#include "services/db/DeviceDataDB.h"

namespace testutil {

namespace {

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Any kind of entry counts, a file as well as a folder; a query that fails for whatever reason
// counts as absent.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

DataFolderAside::DataFolderAside(std::wstring deviceName) : deviceName_(std::move(deviceName)) {}

// The name is set again at each call because the folder is derived from it. Trailing backslashes
// go so that AsideFolder's suffix extends the folder's own name: after a backslash it would name
// something inside the folder.
std::wstring DataFolderAside::Folder() const
{
    WEXA::Manager::SetDeviceName(deviceName_.c_str());
    std::wstring folder = GetDataFolder();
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring DataFolderAside::AsideFolder() const
{
    return Folder() + L" (put aside by a test)";
}

void DataFolderAside::PutAside()
{
    // A second call must stop here: it would take the copy put aside for a leftover, delete the
    // folder in use and undo the move.
    if (engaged_ || !::testing::UnitTest::GetInstance()->current_test_info()) return;
    engaged_ = true;
    const std::wstring folder = Folder(), aside = AsideFolder();
    if (Exists(aside)) {
        // An earlier program ended before it put the folder back: what is in
        // the data folder now is that program's.
        DeleteFolder(folder);
        if (!MoveFileW(aside.c_str(), folder.c_str()))
            ADD_FAILURE() << "the data folder left aside could not be put back";
    }
    // False when there was no folder to begin with; TearDown then deletes what the tests made and
    // moves nothing back.
    moved_ = Exists(folder) && MoveFileW(folder.c_str(), aside.c_str());
    if (Exists(folder)) ADD_FAILURE() << "the data folder could not be put aside";

    runEntryFound_ = false;
    runEntry_.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // The first query, without a buffer, only yields the type and the size in bytes; the second
    // fetches the data.
    if (RegQueryValueExW(key, deviceName_.c_str(), nullptr, &runEntryType_, nullptr, &size) ==
        ERROR_SUCCESS) {
        runEntry_.resize(size);
        runEntryFound_ = RegQueryValueExW(key, deviceName_.c_str(), nullptr, &runEntryType_,
                                          runEntry_.data(), &size) == ERROR_SUCCESS;
        runEntry_.resize(size);
    }
    RegCloseKey(key);
}

void DataFolderAside::TearDown()
{
    // Without a PutAside the folder is still the user's own, and must not be deleted.
    if (!engaged_) return;
    engaged_ = false;
    // The database the tests opened there keeps its file open.
    DeviceDataDB::Instance()->CloseDevice();
    const std::wstring folder = Folder(), aside = AsideFolder();
    // The deletion comes first because MoveFileW does not replace an existing folder.
    if (Exists(folder) && !DeleteFolder(folder))
        ADD_FAILURE() << "what the tests wrote in the data folder could not be deleted";
    if (moved_ && !MoveFileW(aside.c_str(), folder.c_str()))
        ADD_FAILURE() << "the data folder could not be put back";
    moved_ = false;

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "the Run entry could not be put back";
        return;
    }
    // The bytes go back raw with the type noted, so a value of any registry type survives
    // unchanged.
    const LSTATUS put = runEntryFound_ ? RegSetValueExW(key, deviceName_.c_str(), 0, runEntryType_,
                                                        runEntry_.data(), DWORD(runEntry_.size()))
                                       : RegDeleteValueW(key, deviceName_.c_str());
    // With no entry noted, finding none to delete is the wanted state, not a failure.
    if (put != ERROR_SUCCESS && !(put == ERROR_FILE_NOT_FOUND && !runEntryFound_))
        ADD_FAILURE() << "the Run entry could not be put back";
    RegCloseKey(key);
}

}  // namespace testutil
