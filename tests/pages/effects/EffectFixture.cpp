/*
 * Runs the real main window against a simulated keyboard on a bus and gives the page tests their
 * input and measurements. SetUp attaches the keyboard, starts the window, replaces the model's
 * database with a fresh one and reloads the profiles; TearDown stops the window before it deletes
 * that file. Between the two, tests click by window messages, then read back what arrived: writes
 * recorded on the bus, the keyboard's memory, the list of tasks taken, or the painted window.
 */
#include "EffectFixture.h"

#include "MPicture.h"
#include "MTabCtrl.h"
#include "ScreenshotCompare.h"
#include "device/DeviceCommands.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace effecttest {

void PageTest::SetUp()
{
    // Set before the window starts, so that its texts do not depend on the machine's language.
    SetSupportedLanguageIds({2052, 1033, 1028});
    SetCurrentLanguageId(1033);
    // The keyboard has to be on the bus before Start, because the start-up tasks look for it and
    // the link is asserted right after them.
    keyboard.reset(new sim::SimKeyboard(*model));
    port = h.Bus().AddModel(*keyboard);
    ASSERT_TRUE(h.Start(SW_SHOW));
    ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
    ASSERT_TRUE(KeyboardDlgTestAccess::Link(Dlg()).connected);
    modelName = KeyboardDlgTestAccess::Board(Dlg()).modelName;
    {
        // Held while the database file is deleted and reopened, so that no other holder of this
        // lock meets it half replaced.
        CAutoLock hold(Dlg().DeviceStateLock());
        const std::wstring folder = GetDataFolder();
        CreateDirectoryTree(folder + L"db");
        Db().DeleteDeviceFile(folder.c_str(), modelName.c_str());
        ASSERT_TRUE(Db().OpenDevice(folder.c_str(), modelName.c_str()));
        // SQLite then does not wait for the disk on each commit; durability is no matter for a
        // file TearDown deletes.
        Db().m_db.Exec("PRAGMA synchronous = OFF;");
    }
    HWND window = h.Window();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT placed;
    GetWindowRect(window, &placed);
    SetCursorPos(placed.right + 50, placed.bottom + 50);
    if (auto* gif = static_cast<WEXA::CGifPicture*>(Dlg().Ctl(ids::main::kBackgroundGif)))
        gif->SetRunState(0, 0);
    // A pick of the model's card shows the device pages; the profiles load.
    h.SendControlEvent(ids::main::kDeviceList, 2);
    // Start-up may already have run this task, so the wait is for one more than the count so far.
    const size_t before = TaskCount(TASK_RELOAD_PROFILES);
    Dlg().AppendTask(TASK_RELOAD_PROFILES);
    ASSERT_TRUE(WaitForTaskCount(TASK_RELOAD_PROFILES, before + 1));
    ASSERT_GT(Profile(), 0);
}

void PageTest::TearDown()
{
    h.Stop();
    Db().DeleteDeviceFile(GetDataFolder().c_str(), modelName.c_str());
}

void PageTest::OpenTab(int position)
{
    Dlg().MainTab()->SetSelectItem(position);
    ASSERT_TRUE(h.HandlePosted());
    // The page's controls are in their places once its slide is over.
    ASSERT_TRUE(h.PumpUntil([&] { return !Dlg().MainTab()->IsSliding(); }));
}

void PageTest::ClickAt(int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    HWND window = h.Window();
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    // The pointer leaves again, so that no hover stays behind.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 780));
}

void PageTest::ClickTabItem(UINT id, int index)
{
    WEXA::MControl* tabs = Dlg().Ctl(id);
    ASSERT_NE(nullptr, tabs);
    const RECT rect = tabs->GetRect();
    // The middle of the item: index 2 gives 43 * 2 + 21 = 107 pixels below the control's top.
    ClickAt((rect.left + rect.right) / 2, rect.top + 43 * index + 21);
}

int PageTest::EffectFrames()
{
    int frames = 0;
    // A frame is split over several writes; counting offset 0 alone counts it once.
    for (const sim::Request& request : h.Bus().WritesTo(port))
        if (request.Command() == DeviceCommand::kEffectFrame && request.Offset() == 0) ++frames;
    return frames;
}

int PageTest::MatrixFrames()
{
    int frames = 0;
    for (const sim::Request& request : h.Bus().WritesTo(port))
        if (request.Command() == DeviceCommand::kMatrixFrame) ++frames;
    return frames;
}

std::vector<uint8_t> PageTest::LastEffectFrame()
{
    std::vector<uint8_t> frame;
    // If the worker does not pause, the read is skipped and the frame stays empty.
    WithWorkerPaused([&] { frame = keyboard->Block(DeviceCommand::kEffectFrame); });
    return frame;
}

uint16_t PageTest::LedValue(const std::vector<uint8_t>& frame, int led)
{
    // LED 10 needs bytes 20 and 21, so a frame of 21 bytes gives the marker value.
    if (size_t(2 * led + 1) >= frame.size()) return 0xDEAD;
    // Low byte first: bytes 00 F8 give 0xF800, full red.
    return uint16_t(frame[size_t(2 * led)] | frame[size_t(2 * led + 1)] << 8);
}

size_t PageTest::TaskCount(int code) const
{
    size_t n = 0;
    for (const auto& task : h.Tasks())
        if (task.code == code) ++n;
    return n;
}

bool PageTest::WaitForTaskCount(int code, size_t count, DWORD timeoutMs)
{
    // The count is a running total, not the number of new tasks.
    return h.PumpUntil([&] { return TaskCount(code) >= count; }, timeoutMs);
}

void PageTest::ExpectScreen(const char* reference)
{
    HWND window = h.Window();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    h.Pump(150);
    EXPECT_TRUE(testutil::WindowMatchesReference(
        window, Dlg().GetPaintManager(), testutil::TestSourceFile(TEST_SOURCE_DIR, reference)))
        << reference;
}

}  // namespace effecttest
