/*
 * Gives a device test a simulated keyboard, a device manager and a database with three profiles,
 * and turns what the test caused into text and lists it can compare. Connect has to come first,
 * since it sets the model, keyboard, manager and codec that the other members use. Connect and
 * LoadFromKeyboard end by clearing both logs, so DataRequests and Commands show only the traffic
 * that came after them. TearDown fails the test if the keyboard's Verify() returns anything.
 */
#include "DeviceFixture.h"

#include <cstdio>

#include "device/DeviceCommands.h"

namespace devtest {

CString EnglishText(int id)
{
    // Built on the first call and then kept; the + 1 keeps the backslash that ends the program's
    // folder.
    static std::wstring file;
    if (file.empty()) {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring exe = path;
        file = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"language\\1033.lan";
    }
    wchar_t key[16], text[512];
    swprintf(key, 16, L"%d", id);
    // An id that the file lacks gives an empty text, not an error.
    GetPrivateProfileStringW(L"KB.DIALOG", key, L"", text, 512, file.c_str());
    return CString(text);
}

std::string DatabaseSnapshot(DeviceDataDB& db)
{
    std::string text;
    char line[256];
    std::vector<KeyMacroData*> keys;
    db.GetAllKeyMacros(keys);
    for (const KeyMacroData* k : keys) {
        snprintf(line, sizeof line, "key %d %d %d: %d %d %d %d %ls\n", k->profile, k->fn_layer,
                 k->key_code, k->macro_type, k->macro_value, k->macro_value2, k->macro_value3,
                 k->macro_desc.GetString());
        text += line;
    }
    FreeRecordList(keys);
    for (int profile = 1; profile <= 3; ++profile) {
        for (const wchar_t* key : {L"mac_mode", L"game_mode", L"lock_win", L"wasd_mode",
                                   L"sleep_time", L"key_keyresponse"}) {
            CString value;
            db.GetConfigValue(profile, key, value);
            snprintf(line, sizeof line, "config %d %ls=%ls\n", profile, key, value.GetString());
            text += line;
        }
        for (int type : {0, 1, 2}) {
            snprintf(line, sizeof line, "active %d %d: %d\n", profile, type,
                     db.GetActiveLightMode(profile, type));
            text += line;
        }
    }
    return text;
}

void DeviceFixture::TearDown()
{
    // Null in a test that did not run Connect.
    if (keyboard) {
        EXPECT_THAT(keyboard->Verify(), ::testing::IsEmpty());
    }
    manager.reset();
}

void DeviceFixture::Connect(const sim::SimModel& m)
{
    model = &m;
    keyboard.reset(new sim::SimKeyboard(m));
    port = bus.AddModel(*keyboard);
    manager.reset(new HidDeviceManager(bus));
    manager->AddProduct(m.vendorId, m.productId, L"", m.deviceType, 0);
    manager->EnumerateDevice();
    manager->m_opened = 1;
    manager->m_selectedDeviceType = m.deviceType;
    manager->m_currentDevice = nullptr;
    ASSERT_TRUE(manager->GetCurrentDevice() != nullptr);
    db.m_db.Exec("BEGIN");
    for (int i = 1; i <= 3; ++i) {
        ProfileData profile;
        profile.name.Format(L"Profile %d", i);
        // Tests name profiles by number, so the ids must come out as 1, 2 and 3, which needs a
        // database that starts empty.
        ASSERT_EQ(i, db.AddProfile(profile));
        db.InsertDefaultConfig(i);
    }
    db.m_db.Exec("COMMIT");
    codec.reset(new KeyFuncCodec(db, EnglishText));
    bus.ClearLog();
    keyboard->ClearLog();
}

void DeviceFixture::LoadFromKeyboard()
{
    KeyTableRoutines tables(*manager, db, *codec, maps);
    BeginDeviceSession(*manager);
    // ReadLedMap is given the info that ReadDeviceInfo fills, so it has to come later. An ASSERT
    // leaves only this method: a test body that called it goes on after a failure.
    ASSERT_TRUE(ReadDeviceInfo(*manager, db, 1, info).Ok());
    ASSERT_TRUE(tables.ReadDefaultKeyTables());
    ASSERT_TRUE(tables.ReadLedMap(model->deviceType, info));
    ASSERT_TRUE(tables.ReadKeyFunctions(1));
    EndDeviceSession(*manager);
    bus.ClearLog();
    keyboard->ClearLog();
}

void DeviceFixture::AddDefaultKeyRows(int profile)
{
    std::vector<KeyMacroData> rows;
    for (size_t i = 0; i < model->keyCount; ++i) {
        for (int layer = 0; layer < 4; ++layer) {
            KeyMacroData row;
            row.profile = profile;
            row.fn_layer = layer;
            row.key_code = row.layout_value = model->keys[i].usage;
            row.macro_type = 2;
            row.macro_value = layer == 0 ? model->keys[i].usage : 0;
            rows.push_back(row);
        }
    }
    db.InsertKeyMacros(rows);
}

std::vector<sim::Request> DeviceFixture::DataRequests() const
{
    std::vector<sim::Request> result;
    // Chunks stay separate here: a 64-byte block on a 32-byte interface counts as three requests,
    // of 24, 24 and 16 bytes.
    for (const sim::Request& r : keyboard->Received())
        if (r.Command() != 0x10 && r.Command() != 0x11) result.push_back(r);
    return result;
}

std::vector<uint8_t> DeviceFixture::Commands() const
{
    std::vector<uint8_t> result;
    uint8_t last = 0;
    // Keeps the first request from being taken for a further chunk of command 0, the start value
    // of last. Later, a repeat from offset 0 is a new entry: 14@0, 14@24, 14@0 gives 14, 14.
    bool first = true;
    for (const sim::Request& r : keyboard->Received()) {
        // One entry per command, however many chunks it took.
        if (!first && r.Command() == last && r.Offset() != 0) continue;
        result.push_back(r.Command());
        last = r.Command();
        first = false;
    }
    return result;
}

}  // namespace devtest
