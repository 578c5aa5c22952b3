/*
 * Sets up and clears away what the LCD page tests run on, and gives them helpers to write, read
 * and compare files. SetUp puts a simulated keyboard on the bus before the main window starts,
 * waits for the start-up tasks, empties the stored data, then installs the dialog hooks. The hooks
 * are static, so they get the fixture back through their void pointer and share its queues and
 * records with the test. TearDown stops the window before it deletes anything.
 */
#include "LcdFixture.h"

#include "MDialog.h"
#include "Manager.h"
#include "ScreenshotCompare.h"
#include "WexaGdiplus.h"
#include "services/DeleteFolder.h"
#include "services/AppEnvironment.h"

namespace lcdtest {

namespace {

// Paths are joined as plain text: root must end in a backslash, and relative is empty or ends in
// one. Folders get no entry of their own, so an empty folder leaves no trace in the map.
void CollectFiles(const std::wstring& root, const std::wstring& relative,
                  std::map<std::wstring, std::vector<unsigned char>>& out)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((root + relative + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CollectFiles(root, relative + name + L"\\", out);
            continue;
        }
        std::vector<unsigned char> bytes;
        HANDLE file = CreateFileW((root + relative + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            bytes.resize(GetFileSize(file, nullptr));
            DWORD read = 0;
            if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
            CloseHandle(file);
        }
        // A file that could not be opened is still entered, without bytes, so its name counts in a
        // comparison.
        out[relative + name] = bytes;
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

// True for folders as well as files.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::wstring, std::vector<unsigned char>> FilesBelow(const std::wstring& folder)
{
    std::map<std::wstring, std::vector<unsigned char>> files;
    CollectFiles(folder, L"", files);
    return files;
}

bool WriteSolidPng(const std::wstring& path, int width, int height, COLORREF colour)
{
    testutil::PixelBuffer picture;
    picture.width = width;
    picture.height = height;
    // COLORREF keeps red in its low byte, the buffer blue: 0x0000FF (red) becomes 0xFFFF0000,
    // fully opaque.
    const uint32_t argb = 0xFF000000u | (uint32_t(GetRValue(colour)) << 16) |
                          (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
    picture.pixels.assign(size_t(width) * height, argb);
    return testutil::SavePng(picture, path);
}

COLORREF MiddleColour(const std::wstring& path)
{
    testutil::PixelBuffer picture;
    // RGB leaves the top byte zero, so this value cannot be confused with white, 0x00FFFFFF.
    if (!testutil::LoadPng(path, picture) || picture.width == 0) return 0xFFFFFFFF;
    return picture.ColorAt(picture.width / 2, picture.height / 2);
}

int GifFrameCount(const std::wstring& path)
{
    Gdiplus::Image gif(path.c_str());
    if (gif.GetLastStatus() != Gdiplus::Ok) return 0;
    GUID dimension = Gdiplus::FrameDimensionTime;
    return int(gif.GetFrameCount(&dimension));
}

// The window's user data must be an MWindow pointer or zero. Zero, or a window that is no MDialog,
// gives null.
WEXA::MDialog* DialogOf(HWND window)
{
    if (!window) return nullptr;
    return dynamic_cast<WEXA::MDialog*>(
        reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
}

void LcdPageTest::SetUp()
{
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    // Must precede GetDataFolder, whose result depends on this name.
    WEXA::Manager::SetDeviceName(GetParam());
    RegDeleteTreeW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str());
    data = GetDataFolder();
    sources = data + L"pictures \u00e9\u4e2d\\";
    CreateDirectoryTree(sources);
    keyboard.reset(new sim::SimKeyboard(sim::Model("Kestrova-K75-LCD")));
    if (ByReceiver()) {
        receiver.reset(new sim::SimReceiver(*keyboard));
        receiverPort = h.Bus().AddModelReceiver(*receiver);
    } else {
        h.Bus().AddModel(*keyboard);
    }
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
    modelName = KeyboardDlgTestAccess::Board(Dlg()).modelName;
    ASSERT_EQ(modelName, L"Kestrova-K75-LCD");
    {
        // The database file is replaced under the lock, so code that takes the same lock cannot
        // meet it deleted but not yet reopened.
        CAutoLock hold(Dlg().DeviceStateLock());
        CreateDirectoryTree(data + L"db");
        Db().DeleteDeviceFile(data.c_str(), modelName.c_str());
        ASSERT_TRUE(Db().OpenDevice(data.c_str(), modelName.c_str()));
        // SQLite then does not wait for the disk at each commit; only a system crash could lose
        // data, which a test can bear.
        Db().m_db.Exec("PRAGMA synchronous = OFF;");
        RemoveLcdFolders();
    }
    Dlg().Hooks().SetLcdFileChooser(&LcdPageTest::Choose, this);
    Dlg().Hooks().SetMessageBox(&LcdPageTest::Box, this);
}

void LcdPageTest::TearDown()
{
    h.Stop();
    Db().DeleteDeviceFile(data.c_str(), modelName.c_str());
    RemoveLcdFolders();
    DeleteFolder(sources);
}

void LcdPageTest::RemoveLcdFolders()
{
    DeleteFolder(data + L"led\\");
    DeleteFolder(data + L"default_led\\");
}

void LcdPageTest::LoadProfiles()
{
    // Counted before the task is queued: a quick worker could otherwise finish it first, and the
    // wait would be for one load too many.
    const size_t before = TaskCount(TASK_RELOAD_PROFILES);
    Dlg().AppendTask(TASK_RELOAD_PROFILES);
    // The first load splits the stock animation and opens the screen's copy
    // of it with all its frames: on a busy machine that takes a while.
    ASSERT_TRUE(WaitForTaskCount(TASK_RELOAD_PROFILES, before + 1, 20000));
}

bool LcdPageTest::WaitForTaskCount(int code, size_t count, DWORD timeoutMs)
{
    return h.PumpUntil([&] { return TaskCount(code) >= count; }, timeoutMs);
}

size_t LcdPageTest::TaskCount(int code) const
{
    size_t n = 0;
    for (const auto& task : h.Tasks())
        if (task.code == code) ++n;
    return n;
}

// The rows are copied by value before the list is freed, so the result stays valid after later
// database calls.
std::vector<LedLayerData> LcdPageTest::Layers()
{
    std::vector<LedLayerData*> rows;
    Db().GetLedLayers(1, rows);
    std::vector<LedLayerData> out;
    for (const LedLayerData* row : rows) out.push_back(*row);
    FreeRecordList(rows);
    return out;
}

std::vector<LedFrameData> LcdPageTest::Frames(int ledId)
{
    std::vector<LedFrameData*> rows;
    Db().GetLedFrames(ledId, rows);
    std::vector<LedFrameData> out;
    for (const LedFrameData* row : rows) out.push_back(*row);
    FreeRecordList(rows);
    return out;
}

std::wstring LcdPageTest::SourcePicture(const std::wstring& name, COLORREF colour, int width,
                                        int height)
{
    const std::wstring path = sources + name;
    // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteSolidPng(path, width, height, colour)) << "cannot write a source picture";
    return path;
}

bool LcdPageTest::Choose(void* self, HWND, int kind, std::vector<std::wstring>& paths)
{
    auto* test = static_cast<LcdPageTest*>(self);
    // Recorded even when the answer is a cancel, so a test can tell that a chooser opened.
    test->dialogKinds.push_back(kind);
    if (kind == 0)
        paths = test->chosenPictures;
    else if (!test->chosenGif.empty())
        paths.push_back(test->chosenGif);
    return !paths.empty();
}

int LcdPageTest::Box(void* self, HWND, const wchar_t* message, const wchar_t* title,
                     MessageBoxKind kind)
{
    auto* test = static_cast<LcdPageTest*>(self);
    test->boxes.push_back({message ? message : L"", title ? title : L"", int(kind)});
    if (test->answers.empty()) return 1;
    const int answer = test->answers.front();
    // Each answer serves one box: with {2}, the first box gets 2 and the next gets 1.
    test->answers.erase(test->answers.begin());
    return answer;
}

}  // namespace lcdtest
