/*
 * Builds the world a fault test runs in, drives it as a user would, and reads back what was
 * stored. Start wires a simulated keyboard, directly or behind a receiver, to a fresh main window
 * and returns with the worker at rest; the other methods need the window and model it sets up.
 * Changes go in through window events, while results are read past the window: rows through the
 * sqlite3 shell, key records straight from the simulated keyboard's memory. A test can thus
 * compare both stores with what the user was shown. TearDown takes it all apart and deletes the
 * files, so the next test starts clean.
 */
#include "FaultFixture.h"

#include <cstdio>

#include "KeyFuncValue.h"
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "SqliteShell.h"
#include "TabCtrlEx.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/CustomKeysIds.h"

namespace faulttest {

// Widens byte by byte with no code page conversion, so it suits plain ASCII text only.
std::wstring Wide(const char* text)
{
    std::wstring wide;
    while (*text) wide += wchar_t(*text++);
    return wide;
}

// An id the file lacks gives an empty string, and a text longer than 511 characters is cut.
std::wstring English(int id)
{
    wchar_t key[16], text[512];
    swprintf(key, 16, L"%d", id);
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512,
                             (GetExeFolder() + L"language\\1033.lan").c_str());
    return text;
}

void FaultFixture::Start(const char* modelName, bool viaReceiver, bool removeDatabase)
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    model = &sim::Model(modelName);
    harness.reset();  // a window of an earlier start goes first, with its devices
    harness.reset(new testutil::MainWindowHarness);
    // A second start in the same test meets the same keyboard, with whatever its memory and
    // pending faults were.
    if (!keyboard) keyboard.reset(new sim::SimKeyboard(*model));
    CreateDirectoryTree(GetDataFolder() + L"db");  // as the program's start does
    if (removeDatabase) {
        DeviceDataDB::Instance()->DeleteDeviceFile(GetDataFolder().c_str(),
                                                   Wide(model->name).c_str());
        DeleteFolder(GetDataFolder() + L"led\\");
        DeleteFolder(GetDataFolder() + L"default_led\\");
    }
    if (viaReceiver) {
        if (!receiver) receiver.reset(new sim::SimReceiver(*keyboard));
        port = harness->Bus().AddModelReceiver(*receiver);
    } else {
        port = harness->Bus().AddModel(*keyboard);
    }
    WriteDeviceTypeSetting(model->deviceType);
    // Recording begins before the window starts, so that boxes raised during the start are counted
    // too.
    harness->RecordMessageBoxes(1);
    ASSERT_TRUE(harness->Start(SW_SHOW));
    SetForegroundWindow(harness->Window());
    ASSERT_TRUE(harness->WaitForTasks({TASK_INIT}));
    harness->SendControlEvent(ids::main::kDeviceList, 2);
    ASSERT_TRUE(harness->WaitForTasks({TASK_DEVICE_SELECTED}));
    Settle();
}

void FaultFixture::TearDown()
{
    // The window goes first because its bus was handed the receiver and the keyboard; the receiver
    // was built on the keyboard, so it goes before it.
    harness.reset();
    receiver.reset();
    keyboard.reset();
    // Windows does not delete a file that is held open without delete sharing, so the connection
    // is closed before the removal below.
    DeviceDataDB::Instance()->CloseDevice();
    if (model) {
        const std::wstring file = DatabaseFile();
        // A read-only attribute left on the file would make Windows refuse to delete it.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeviceDataDB::Instance()->DeleteDeviceFile(GetDataFolder().c_str(),
                                                   Wide(model->name).c_str());
    }
    DeleteFolder(GetDataFolder() + L"led\\");
    DeleteFolder(GetDataFolder() + L"default_led\\");
}

bool FaultFixture::Responds()
{
    DWORD_PTR result = 0;
    // WM_NULL asks nothing of the window, so a zero return means that its thread did not take the
    // message within 1000 ms.
    return SendMessageTimeoutW(harness->Window(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
}

void FaultFixture::Settle()
{
    ASSERT_TRUE(harness->Settle(200, 20000)) << "the worker never came to rest";
}

void FaultFixture::OpenTab(int position)
{
    WEXA::MTabCtrl* tab = Dlg().MainTab();
    ASSERT_NE(tab, nullptr);
    tab->SetSelectItem(position);
    harness->Pump(30);
}

// False means either that the picture has no point for the key or that the click selected
// something else.
bool FaultFixture::ClickKey(int keyCode)
{
    POINT at;
    if (!harness->KeyPoint(keyCode, at)) return false;
    harness->SendClickAt(at);
    return Dlg().Host().SelectedKey() == keyCode;
}

void FaultFixture::ChooseCategory(int category)
{
    harness->ChooseCategory(category, testutil::MainWindowHarness::ClickBy::Messages);
}

void FaultFixture::PickTile(int value)
{
    harness->RaiseTilePick(value);
}

void FaultFixture::AssignKey(int keyCode, int newKey)
{
    OpenTab(4);
    if (model->HasReceiver()) {
        // A press on the picture of the K75 layouts keeps the window painting for
        // minutes under Wine's GDI+; the key is chosen as that press would.
        KeyboardDlgTestAccess::SelectedKey(Dlg()) = keyCode;
    } else {
        ASSERT_TRUE(ClickKey(keyCode)) << "key " << keyCode << " is not on the picture";
    }
    ChooseCategory(2);
    PickTile(newKey);
}

std::wstring FaultFixture::DatabaseFile() const
{
    return GetDataFolder() + L"db\\" + Wide(model->name) + L"_data_2.db";
}

std::string FaultFixture::Sql(const std::string& statement) const
{
    return testutil::RunSqliteShell(DatabaseFile().c_str(), statement);
}

// The subquery follows the profile with status 1, so the answer changes with a profile switch. F1
// (key code 58) with its own function reads "2|58", and "2|4" once it is given A. A key without a
// row gives an empty string.
std::string FaultFixture::StoredKey(int keyCode) const
{
    char sql[256];
    snprintf(sql, sizeof sql,
             "SELECT macro_type || '|' || macro_value FROM t_key_macro_data WHERE profile = "
             "(SELECT profile FROM t_profile_data WHERE status = 1) AND fn_layer = 0 AND "
             "key_code = %d;",
             keyCode);
    std::string text = Sql(sql);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

int FaultFixture::KeyIndex(int keyCode) const
{
    for (size_t i = 0; i < model->keyCount; ++i)
        if (model->keys[i].usage == keyCode) return model->keys[i].keyIndex;
    return -1;
}

// Records lie in key index order, 3 bytes each: index 5 covers bytes 15 to 17. The key must belong
// to the model, as KeyIndex's -1 is no valid offset.
std::vector<uint8_t> FaultFixture::KeyboardKey(int keyCode) const
{
    const std::vector<uint8_t>& table = keyboard->Block(0x1A);
    const size_t at = size_t(3 * KeyIndex(keyCode));
    return std::vector<uint8_t>(table.begin() + long(at), table.begin() + long(at) + 3);
}

size_t FaultFixture::CountShown(int id) const
{
    const std::wstring text = English(id);
    size_t n = 0;
    for (const std::wstring& message : harness->MessageBoxes())
        if (message == text) ++n;
    return n;
}

std::vector<std::wstring> FaultFixture::TitlesShown(int id) const
{
    const std::wstring text = English(id);
    std::vector<std::wstring> titles;
    for (const auto& box : harness->MessageBoxRecords())
        if (box.message == text) titles.push_back(box.title);
    return titles;
}

}  // namespace faulttest
