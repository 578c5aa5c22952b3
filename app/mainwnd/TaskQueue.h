#pragma once
// TaskQueue: the worker's first-in, first-out list of tasks, safe for
// appending, taking and emptying from any thread. A task is its code and the
// data it was made with (a small tagged payload): what the worker needs of
// the moment the owner acted travels with the task, never through a field the
// window may change meanwhile. The queue's lock is a leaf: nothing else is
// locked while it is held.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "device/ColourTransfer.h"
#include "device/KeyTables.h"
#include "device/PerformanceValues.h"
#include "services/db/DeviceDataRecords.h"

// The worker's task codes: each one queued has its runner. A screen slot
// chosen on the LCD page queues nothing (the send carries its slot).
enum TaskCode : int {
    TASK_INIT = 1,
    TASK_DEVICE_ARRIVED = 2,
    TASK_DEVICE_REMOVED = 3,
    TASK_DEVICE_SELECTED = 4,
    TASK_RELOAD_PROFILES = 5,
    TASK_APPLY_PROFILE = 6,
    TASK_LOAD_KEY_LAYER = 7,
    TASK_WRITE_KEY_FUNCTIONS = 8,
    TASK_UPLOAD_MACROS = 10,
    TASK_WRITE_USER_LIGHT_MODE = 11,
    TASK_WRITE_LIGHT_MODE = 12,
    TASK_WRITE_MATRIX_MODE = 13,
    TASK_READ_MATRIX_COLORS = 14,
    TASK_WRITE_MATRIX_COLORS = 15,
    TASK_WRITE_PERFORMANCE = 16,
    TASK_READ_USER_KEY_COLORS = 17,
    TASK_WRITE_USER_KEY_COLORS = 18,
    TASK_RESEND_LIGHT_MODE = 19,  // the light mode written again, as task 12
    TASK_FACTORY_RESET = 21,
    TASK_START_EFFECT_STREAM = 22,
    TASK_LCD_EXPORT_GIF = 23,
    TASK_LCD_SEND = 25,
    TASK_LCD_IMPORT_GIF = 26,
    TASK_LCD_COMMAND = 28,  // the LCD page's Apply: store and send, asked of the window
    TASK_CHECK_VERSION = 29,
    TASK_DOWNLOAD_UPDATE = 30,
    TASK_DOWNLOAD_FIRMWARE_TOOL = 31,
};

// The tasks of the window as a whole, not of one load's settings: performed
// whatever load they name.
inline bool IsWindowTask(int code)
{
    return code == TASK_INIT || code == TASK_DEVICE_ARRIVED || code == TASK_DEVICE_REMOVED ||
           code == TASK_DEVICE_SELECTED || code == TASK_CHECK_VERSION ||
           code == TASK_DOWNLOAD_UPDATE;
}

// Task 8: the key functions to write, and for one key the row it had before
// the change (put back when the keyboard does not confirm the write).
struct KeyWriteData
{
    KeyTarget target;
    bool hasBefore = false;
    KeyMacroData before;
    // The model whose file the row was stored in (put back there only).
    std::wstring model;
};

// Task 25: the layer to send, the screen slot it goes to and the model's
// LCD folder its layer folder lies in (as they were when the owner sent it).
struct LcdSendData
{
    int ledId = 0;
    int slot = 0;
    std::wstring modelFolder;
};

// Task 4 from a card pressed on the home page: the model picked.
struct DevicePickData
{
    int deviceType = 0;
};

// Task 21 from the device page: the model whose database is renewed before
// the keyboard is reset.
struct FactoryResetData
{
    int deviceType = 0;
};

// Task 30: the version the owner was asked to install (the one named in the
// question, whatever a later check found meanwhile).
struct UpdateVersionData
{
    std::wstring version;
};

// Tasks 23 and 26: the LCD page's GIF export or import, what it asks and
// what the worker did (app/pages/LcdGif.h), shared by the page that waits
// for it and the worker that runs it.
struct LcdGifJob;
struct LcdGifData
{
    std::shared_ptr<LcdGifJob> job;
};

// Task 28: the LCD page's Apply, for the layer and the screen slot chosen
// when the owner pressed it.
struct LcdCommandData
{
    int ledId = 0;
    int slot = 0;
};

// Tasks 11, 12 and 19 from the lighting page: the light zone of the profile
// to bring into step. What it runs (the mode, its row, whether the lighting
// is on) is read from the file when the task runs, as stored then.
struct LightModeData
{
    int profile = 0;
    int zone = 0;
};

// Task 13 from the matrix-screen page: the profile whose matrix screen is
// brought into step (its mode and row read from the file when it runs).
struct MatrixModeData
{
    int profile = 0;
};

// Task 15: the picture painted on the matrix preview, cell by cell.
struct MatrixColoursData
{
    std::vector<CellColour> cells;
};

// Tasks 17 and 18: the user mode (128-132) of the profile whose key colours
// are read from or written to the keyboard: the keyboard's colour table of
// that user mode (the colours are read from the file when the task runs).
struct UserKeyColoursData
{
    int profile = 0;
    int userMode = 0;
};

using TaskData = std::variant<std::monostate, KeyWriteData, LcdSendData, DevicePickData,
                              FactoryResetData, UpdateVersionData, LcdGifData, LcdCommandData,
                              LightModeData, MatrixModeData, MatrixColoursData, UserKeyColoursData>;

// Whether two tasks' data name the same thing to write (a zone of a profile,
// a profile's matrix screen, a user mode's colours): the later one's data
// then supersedes the earlier's. Data of no such kind never does, but two
// tasks without data do.
inline bool SameTarget(const TaskData& a, const TaskData& b)
{
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<std::monostate>(a)) return true;
    if (const auto* x = std::get_if<LightModeData>(&a)) {
        const auto& y = std::get<LightModeData>(b);
        return x->profile == y.profile && x->zone == y.zone;
    }
    if (const auto* x = std::get_if<MatrixModeData>(&a))
        return x->profile == std::get<MatrixModeData>(b).profile;
    if (std::holds_alternative<MatrixColoursData>(a)) return true;
    if (const auto* x = std::get_if<UserKeyColoursData>(&a)) {
        const auto& y = std::get<UserKeyColoursData>(b);
        return x->profile == y.profile && x->userMode == y.userMode;
    }
    return false;
}

struct Task
{
    int code = 0;
    TaskData data;
    // The load the task belongs to (KeyboardScope): the one whose settings
    // the page showed when the owner acted, or the one the worker was loading
    // when it queued the task (0: none, which nothing performs); and that
    // load's keyboard (its device type). The worker drops a write whose load
    // is not the current one any more.
    unsigned load = 0;
    int keyboard = 0;
};

class TaskQueue
{
public:
    void Append(int code) { Append(Task{code, {}}); }
    void Append(Task task)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_tasks.push_back(std::move(task));
        }
        Woken();
    }
    // Appends only when the queue is empty (checked and appended under one lock).
    bool AppendIfEmpty(int code)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_tasks.empty()) return false;
            m_tasks.push_back(Task{code, {}});
        }
        Woken();
        return true;
    }
    // Appends unless the same code is already waiting (checked and appended
    // under one lock), so quick repeats of a change do not pile up while a
    // change made behind another task is never lost.
    bool AppendUnlessQueued(Task task)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const Task& queued : m_tasks)
                if (queued.code == task.code && queued.load == task.load &&
                    queued.keyboard == task.keyboard)
                    return false;
            m_tasks.push_back(std::move(task));
        }
        Woken();
        return true;
    }
    // Appends the task unless one of its code for the same target (see
    // SameTarget) is waiting: that one then carries this task's data (checked
    // and changed under one lock), so quick repeats of a change do not pile up
    // and the latest change is the one sent, never the data of the first.
    bool AppendOrRefresh(Task task)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (Task& queued : m_tasks)
                if (queued.code == task.code && queued.load == task.load &&
                    queued.keyboard == task.keyboard && SameTarget(queued.data, task.data)) {
                    queued.data = std::move(task.data);
                    return false;
                }
            m_tasks.push_back(std::move(task));
        }
        Woken();
        return true;
    }
    // Called after each append, outside the queue's lock: wakes the worker
    // that waits for work.
    void SetWake(void (*wake)(void*), void* context)
    {
        m_wake = wake;
        m_wakeContext = context;
    }
    // A task taken is in hand until Done(): the queue is idle only when it is
    // empty and no task taken from it is still running.
    bool TakeFront(Task& task)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_tasks.empty()) return false;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_inHand;
        m_lastTaken = task.code;
        m_lastTakenLoad = task.load;
        return true;
    }
    // The code and load of the task taken last (what a test names when a
    // write goes astray).
    std::pair<int, unsigned> LastTaken() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return {m_lastTaken, m_lastTakenLoad};
    }
    bool TakeFront(int& code)
    {
        Task task;
        if (!TakeFront(task)) return false;
        code = task.code;
        return true;
    }
    void Done()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_inHand > 0) --m_inHand;
    }
    bool IsIdle() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_tasks.empty() && m_inHand == 0;
    }
    // Empties the queue and returns what it held, in order.
    std::vector<Task> TakeAll()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Task> dropped(std::make_move_iterator(m_tasks.begin()),
                                  std::make_move_iterator(m_tasks.end()));
        m_tasks.clear();
        return dropped;
    }
    // The same, the codes only.
    std::vector<int> Clear()
    {
        std::vector<int> codes;
        for (const Task& task : TakeAll()) codes.push_back(task.code);
        return codes;
    }
    // Runs `visit` on every waiting task, in order, under the queue's lock:
    // it may change a task's data, and must lock nothing.
    void ForEachQueued(const std::function<void(Task&)>& visit)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (Task& task : m_tasks) visit(task);
    }
    bool IsEmpty() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_tasks.empty();
    }
    size_t Size() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_tasks.size();
    }
    // The codes waiting, in order.
    std::vector<int> Snapshot() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<int> codes;
        for (const Task& task : m_tasks) codes.push_back(task.code);
        return codes;
    }

private:
    void Woken()
    {
        if (m_wake) m_wake(m_wakeContext);
    }

    mutable std::mutex m_lock;
    std::deque<Task> m_tasks;
    int m_inHand = 0;     // tasks taken and not yet done
    int m_lastTaken = 0;  // the code and load of the task taken last
    unsigned m_lastTakenLoad = 0;
    void (*m_wake)(void*) = nullptr;  // set before the worker starts
    void* m_wakeContext = nullptr;
};
