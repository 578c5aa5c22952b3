// What a keyboard change does to the work the worker had queued: arrivals,
// removals and picks empty the queue, close the waits of what they dropped and
// forget the key writes that went with it; the effect stream starts anew for the
// changed keyboard. And late messages for an update dialog whose window is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KeyboardContent.h"
#include "MainWindowHarness.h"
#include "PluggedKeyboard.h"
#include "dialogs/UpdateProcessDlg.h"
#include "SimKeyboardModels.h"
#include "device/DeviceCommands.h"
#include "services/db/KeyboardRecordFile.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace {

using testutil::MainWindowHarness;

using windowtest::Keyboard;

// The task records of one code after position `from`.
std::vector<MainWindowHarness::TaskRecord> RecordsOf(const MainWindowHarness& h, int code,
                                                     size_t from)
{
    std::vector<MainWindowHarness::TaskRecord> found;
    auto tasks = h.Tasks();
    for (size_t i = from; i < tasks.size(); ++i)
        if (tasks[i].code == code) found.push_back(tasks[i]);
    return found;
}

// Writes to the keyboard with this command byte since position `from`.
int CommandWrites(const MainWindowHarness& h, int command, size_t from = 0)
{
    auto writes = testutil::SimulatedHid().Writes();
    int count = 0;
    for (size_t i = from; i < writes.size(); ++i)
        if (writes[i].Command() == command) ++count;
    return count;
}

struct Started
{
    MainWindowHarness h;
    Keyboard k87{"Kestrova-K87"};
    Started()
    {
        // Each row starts from a keyboard its file holds nothing against: an
        // apply an earlier row dropped is kept in the file (as it should be),
        // and this row's load would write the whole profile again.
        KeyboardRecordFile::WriteTo(testutil::FileOf(sim::Model("Kestrova-K87")),
                                    KeyboardRecordFile::Record());
        EXPECT_TRUE(h.Start());
        EXPECT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
        EXPECT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).connected);
        // What the start queued is done: the rows below count only the
        // writes they cause (a start-up task a pick dropped is written again
        // by the load that follows, as it should be).
        EXPECT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Queue(h.Dlg()).IsEmpty(); }));
    }
};

TEST(MainWindowFlush, ArrivalAndRemovalEmptyTheQueueAndCloseTheWait)
{
    struct Row
    {
        const char* name;
        int code;
        bool unplug;
    };
    const Row rows[] = {{"arrival", TASK_DEVICE_ARRIVED, false},
                        {"removal", TASK_DEVICE_REMOVED, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Started s;
        MainWindowHarness& h = s.h;
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
        // A profile apply waits behind the keyboard change, with its dialog
        // installed (no window yet), then a performance write and a key write.
        WaitDlg* wait = KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(new WaitDlg);
        h.Dlg().EnableWindow(0);
        h.Dlg().AppendTask(r.code);
        h.Dlg().AppendTask(TASK_APPLY_PROFILE);
        h.Dlg().AppendTask(TASK_FACTORY_RESET);
        h.Dlg().AppendTask(TASK_WRITE_PERFORMANCE);
        h.Dlg().QueueKeyWrite(KeyTarget::Layer(0));
        if (r.unplug) h.Bus().Unplug(s.k87.index);
        size_t from = h.Tasks().size();
        size_t writesFrom = h.Bus().Writes().size();
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
        ASSERT_TRUE(h.WaitForTasks({r.code}));
        h.Dlg().StopWorker();

        EXPECT_TRUE(KeyboardDlgTestAccess::Queue(h.Dlg()).IsEmpty());
        EXPECT_TRUE(wait->CloseRequested());
        EXPECT_TRUE(h.Dlg().IsWindowEnabled());  // the dropped reset gives the window back
        for (int dropped : {TASK_APPLY_PROFILE, TASK_FACTORY_RESET, TASK_WRITE_PERFORMANCE,
                            TASK_WRITE_KEY_FUNCTIONS}) {
            auto records = RecordsOf(h, dropped, from);
            ASSERT_EQ(records.size(), 1u) << dropped;
            EXPECT_FALSE(records[0].performed) << dropped;
        }
        // None of the dropped work reached the keyboard.
        EXPECT_EQ(CommandWrites(h, int(DeviceCommand::kWriteKeys), writesFrom), 0);
        EXPECT_EQ(RecordsOf(h, r.code, from).back().performed, true);
        EXPECT_EQ(KeyboardDlgTestAccess::Link(h.Dlg()).present, !r.unplug);
        EXPECT_TRUE(s.k87.device.Violations().empty());
        KeyboardDlgTestAccess::WaitDialog(h.Dlg()).Reset(nullptr);
    }
}

TEST(MainWindowFlush, AKeyWriteDroppedWithItsTaskNeverReachesALaterWrite)
{
    // Layer 0's table write is queued and flushed; the next key write is layer
    // 2's, and only layer 2's table goes to the keyboard.
    struct Row
    {
        const char* name;
        int flusher;  // the task that empties the queue and connects again
        std::function<void(MainWindowHarness&)> queueAndFlush;
    };
    const Row rows[] = {
        {"keyboard arrival", TASK_DEVICE_ARRIVED,
         [](MainWindowHarness& h) {
             KeyboardDlgTestAccess::Link(h.Dlg()).changedType = 0;
             h.Dlg().AppendTask(TASK_DEVICE_ARRIVED);
             h.Dlg().QueueKeyWrite(KeyTarget::Layer(0));  // behind the arrival: dropped by it
         }},
        {"device pick", TASK_DEVICE_SELECTED,
         [](MainWindowHarness& h) {
             h.Dlg().QueueKeyWrite(KeyTarget::Layer(0));
             EXPECT_EQ(h.SendControlEvent(ids::main::kDeviceList, 2), 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Started s;
        MainWindowHarness& h = s.h;
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
        size_t from = h.Tasks().size();
        size_t writesFrom = h.Bus().Writes().size();
        r.queueAndFlush(h);
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
        ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Queue(h.Dlg()).IsEmpty(); }));
        // The keyboard is still connected while an arrival waits in the queue,
        // and the queue is empty once the worker took the flushing task, before
        // that task has told what it dropped: the flushing task has ended.
        ASSERT_TRUE(h.PumpUntil([&] {
            return !RecordsOf(h, r.flusher, from).empty() &&
                   KeyboardDlgTestAccess::Link(h.Dlg()).connected.load();
        }));
        auto dropped = RecordsOf(h, TASK_WRITE_KEY_FUNCTIONS, from);
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_FALSE(dropped[0].performed);
        // A write with no row to put back that did not land marks its
        // keyboard: the load after the pick writes its file whole. What
        // counts is what the later key write sends.
        ASSERT_TRUE(h.PumpUntil([&] { return KeyboardDlgTestAccess::Queue(h.Dlg()).IsIdle(); }));
        writesFrom = h.Bus().Writes().size();

        h.Dlg().QueueKeyWrite(KeyTarget::Layer(2));
        ASSERT_TRUE(
            h.PumpUntil([&] { return RecordsOf(h, TASK_WRITE_KEY_FUNCTIONS, from).size() == 2; }));
        h.Dlg().StopWorker();
        EXPECT_TRUE(RecordsOf(h, TASK_WRITE_KEY_FUNCTIONS, from)[1].performed);
        EXPECT_EQ(CommandWrites(h, int(DeviceCommand::kWriteKeys), writesFrom), 0);
        EXPECT_GT(CommandWrites(h, int(DeviceCommand::kWriteKeys) + 4, writesFrom), 0);
        EXPECT_TRUE(s.k87.device.Violations().empty());
    }
}

TEST(MainWindowFlush, AKeyboardChangeStartsTheEffectStreamAgain)
{
    struct Row
    {
        const char* name;
        int code;
    };
    const Row rows[] = {{"arrival", TASK_DEVICE_ARRIVED}, {"pick", TASK_DEVICE_SELECTED}};
    const int start = int(DeviceCommand::kEffectStart);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Started s;
        MainWindowHarness& h = s.h;
        size_t from = h.Bus().Writes().size();
        auto runTask = [&](int code) {
            size_t before = h.Tasks().size();
            h.Dlg().AppendTask(code);
            ASSERT_TRUE(h.PumpUntil([&] { return h.Tasks().size() > before; }));
        };
        runTask(TASK_START_EFFECT_STREAM);
        runTask(TASK_START_EFFECT_STREAM);
        EXPECT_EQ(CommandWrites(h, start, from), 1);  // started once for this keyboard
        KeyboardDlgTestAccess::Link(h.Dlg()).changedType = 0;
        runTask(r.code);
        ASSERT_TRUE(KeyboardDlgTestAccess::Link(h.Dlg()).connected);
        runTask(TASK_START_EFFECT_STREAM);
        EXPECT_EQ(CommandWrites(h, start, from), 2);  // and once more after the change
        EXPECT_TRUE(s.k87.device.Violations().empty());
    }
}

// An update dialog stand-in that counts the close requests reaching its window.
class UpdateDialogProbe : public UpdateProcessDlg
{
public:
    LONG OnUserCloseWindow(UINT_PTR wparam, LONG_PTR lparam) override
    {
        ++closes;
        return 1;
    }
    int closes = 0;
};

TEST(MainWindowLateMessages, NothingReachesAnUpdateDialogWhoseWindowIsGone)
{
    Started s;
    MainWindowHarness& h = s.h;
    // The main window owns its update dialog and deletes it when it is replaced.
    auto* probe = new UpdateDialogProbe;
    UpdateDialogProbe& dialog = *probe;
    ASSERT_TRUE(dialog.Create(h.Window(), L"UpdateProcessDlg", WS_POPUP, 0, CRect(0, 0, 200, 100)));
    h.Dlg().SetUpdateDialog(probe);
    // While the window lives, progress and the download's close reach it.
    EXPECT_EQ(SendMessageW(h.Window(), 1684, 0, 40), 1);
    size_t before = h.Tasks().size();
    h.Dlg().AppendTask(TASK_DOWNLOAD_UPDATE);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Tasks().size() > before; }));
    ASSERT_TRUE(h.HandlePosted());  // the close request is posted
    EXPECT_EQ(dialog.closes, 1);

    // Its window goes; late progress and a late close find nothing.
    dialog.DestroyWindow();
    EXPECT_EQ(SendMessageW(h.Window(), 1684, 0, 100), 1);
    before = h.Tasks().size();
    h.Dlg().AppendTask(TASK_DOWNLOAD_UPDATE);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Tasks().size() > before; }));
    // A dialog opened later (the same object, a new window) is not closed by it.
    ASSERT_TRUE(dialog.Create(h.Window(), L"UpdateProcessDlg", WS_POPUP, 0, CRect(0, 0, 200, 100)));
    ASSERT_TRUE(h.HandlePosted());  // a late close request would have come
    EXPECT_EQ(dialog.closes, 1);
    dialog.DestroyWindow();
    h.Dlg().SetUpdateDialog(nullptr);
}

}  // namespace
