// What one keyboard may receive and what may be stored for it.
#include "KeyboardRules.h"

#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <mutex>

#include "services/AppEnvironment.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace testutil {

namespace {

// The matrix screen's: its picture, its frames, the lead of its mode's write.
bool IsMatrixCommand(uint8_t command)
{
    // 0x3A and 0x3C count as the matrix screen's here although IsSettingsWrite leaves them out: a
    // model without the screen should receive neither, even though they store nothing.
    return command == 0x3A || command == 0x3B || command == 0x3C || command == 0x3D;
}

// The range starts right after the last matrix command, 0x3D, so no command belongs to both
// features.
bool IsLcdCommand(uint8_t command)
{
    return command >= 0x3E && command <= 0x40;
}

// Widens each char by itself without decoding, so the result is right for ASCII names only. The
// text must not be null, since strlen reads it.
std::wstring Wide(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path returns a value with every bit set, which would pass the directory test, so
    // it is ruled out first. A plain file of that name does not count.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The rows the query counts in the file (-1: it could not be read).
int CountRows(sqlite3* db, const char* query)
{
    sqlite3_stmt* statement = nullptr;
    // Stays -1 when the query cannot be prepared, as for a table that does not exist, or when the
    // step yields no row.
    int rows = -1;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int(statement, 0);
    // Runs on the failed path too: finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace

bool IsSettingsWrite(uint8_t command)
{
    // In the two ranges below only odd commands write: 0x1D is a key table write, while 0x1C lies
    // in the same range and is refused.
    const bool odd = command % 2 == 1;
    return command == 0x15                                 // the settings block
           || (command >= 0x1B && command <= 0x21 && odd)  // the key tables
           || (command >= 0x23 && command <= 0x2B && odd)  // user-mode colours
           || command == 0x2D                              // macros
           || command == 0x31                              // the factory reset
           || command == 0x3B || command == 0x3D           // the matrix picture and mode
           || IsLcdCommand(command);                       // LCD animations
}

bool IsLackedFeatureCommand(const sim::SimModel& model, uint8_t command)
{
    return (!model.matrix && IsMatrixCommand(command)) || (!model.lcd && IsLcdCommand(command));
}

std::string DescribeRequest(const sim::Request& request)
{
    // Two hex digits and two 32-bit numbers of 11 characters make at most 43 characters, so the
    // text is not cut.
    char text[64];
    std::snprintf(text, sizeof text, "AA %02X offset %d length %d", request.Command(),
                  request.Offset(), request.Length());
    return text;
}

// The range is half open: from 2 to 4 looks at requests 2 and 3. The default end is the largest
// size_t, so the vector's size stops the loop, and a start past the end gives an empty list.
std::vector<std::string> SettingsWrites(const std::vector<sim::Request>& requests, size_t from,
                                        size_t to)
{
    std::vector<std::string> found;
    for (size_t i = from; i < requests.size() && i < to; ++i)
        if (IsSettingsWrite(requests[i].Command())) found.push_back(DescribeRequest(requests[i]));
    return found;
}

std::vector<std::string> LackedFeatureRequests(const sim::SimModel& model,
                                               const std::vector<sim::Request>& requests,
                                               size_t from)
{
    std::vector<std::string> found;
    for (size_t i = from; i < requests.size(); ++i)
        if (IsLackedFeatureCommand(model, requests[i].Command()))
            found.push_back(DescribeRequest(requests[i]));
    return found;
}

std::vector<std::string> FoldersForLackedFeatures(const sim::SimModel& model)
{
    std::vector<std::string> found;
    const std::wstring data = GetDataFolder();
    const std::wstring name = Wide(model.name);
    // Only the LCD has folders to look for. Their names are joined straight to the data folder,
    // which must therefore end in a separator.
    if (!model.lcd)
        for (const wchar_t* folder : {L"led\\", L"default_led\\"})
            if (FolderExists(data + folder + name))
                found.push_back(std::string(model.name) + ": folder " +
                                std::string(folder, folder + wcslen(folder)) + model.name + "\\");
    return found;
}

std::vector<std::string> StoredForLackedFeatures(const sim::SimModel& model)
{
    std::vector<std::string> found = FoldersForLackedFeatures(model);
    const std::wstring data = GetDataFolder();
    const std::wstring name = Wide(model.name);
    const std::wstring file =
        static_cast<const wchar_t*>(DeviceDataDB::MakeFilePath(data.c_str(), name.c_str()));
    // A model without a file is no fault, so the folders found so far are the whole answer. A file
    // that exists but does not open is reported below.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return found;
    struct Rule
    {
        bool lacks;
        const char* what;
        const char* query;
    };
    // The LCD tables must be empty as a whole. The last two tables also hold other settings, so
    // their queries count the matrix rows alone.
    const Rule rules[] = {
        {!model.lcd, "t_ledlayer_data", "SELECT COUNT(*) FROM t_ledlayer_data"},
        {!model.lcd, "t_ledframe_data", "SELECT COUNT(*) FROM t_ledframe_data"},
        {!model.lcd, "t_tftscreen_data", "SELECT COUNT(*) FROM t_tftscreen_data"},
        {!model.matrix, "t_light_data (matrix modes, type 16)",
         "SELECT COUNT(*) FROM t_light_data WHERE type = 16"},
        {!model.matrix, "t_config_data (enable_matrixscreen)",
         "SELECT COUNT(*) FROM t_config_data WHERE key = 'enable_matrixscreen'"},
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf16ToUtf8(file.c_str()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed as
        // well.
        sqlite3_close(db);
        found.push_back(std::string(model.name) + ": its database could not be read");
        return found;
    }
    // The program may be writing a moment: the reader waits for it.
    sqlite3_busy_timeout(db, 2000);
    for (const Rule& rule : rules) {
        if (!rule.lacks) continue;
        const int rows = CountRows(db, rule.query);
        // A table the file does not have yet holds nothing.
        if (rows > 0)
            found.push_back(std::string(model.name) + ": " + std::to_string(rows) + " row" +
                            (rows == 1 ? "" : "s") + " in " + rule.what);
    }
    // CountRows has finalized each statement by now, which sqlite3_close needs to release the
    // connection.
    sqlite3_close(db);
    return found;
}

std::string PageName(int pageId)
{
    switch (pageId) {
        case ids::main::kHomeTabItem: return "Home";
        case ids::main::kLightingTabItem: return "Lighting";
        case ids::main::kEffectsTabItem: return "Effects";
        case ids::main::kMatrixTabItem: return "Matrix";
        case ids::main::kCustomKeysTabItem: return "Key mapping";
        case ids::main::kMacrosTabItem: return "Macros";
        case ids::main::kLcdTabItem: return "LCD";
        case ids::main::kPerformanceTabItem: return "Performance";
        case ids::main::kDeviceTabItem: return "Device";
        case -1: return "the home page";
        default: return "page " + std::to_string(pageId);
    }
}

std::vector<sim::Request> ReceivedNow(sim::SimHidBus& bus, const sim::SimDevice& device)
{
    std::vector<sim::Request> copy;
    // The lambda fills the local copy by reference, so this relies on Change running it before
    // returning.
    bus.Change([&] { copy = device.Received(); });
    return copy;
}

}  // namespace testutil
