#pragma once
// KeyboardSync: the one way from a keyboard's file to the keyboard.
//
// The pages store a change in the file first (through the Store... calls
// here, which keep the row as it was in the pending store) and then queue a
// task that names only what to bring into step: the keyboard and its load,
// the profile, the zone or the part (a user mode's colour table). The writer
// reads what the file stores when the task runs, so a write never sends what
// the file no longer holds.
//
// A write that does not land (refused at every try, answered without a
// status, dropped at a pick, by a device change or by the worker because its
// load is no longer the current one, its keyboard gone) ends in one function,
// Settle: the rows stored for it and behind it are put back (the file goes
// back to what the keyboard holds); a row stored in a keyboard's file while
// another keyboard's file is open now goes back into its own file at once,
// through a connection of its own (DeviceDataDB::ChangeFileAside), so that
// the promise holds across the end of the program too. Where part of it may
// have reached the keyboard, or a row cannot go back into its file even so
// (another program holds it), the keyboard is marked in its record
// (WriteConfirmation) so that its next load writes its file to it instead of
// reading it back; and the owner is told once. A row that could not go back
// into its file is owed to it: the next load of that file in this run puts it
// back first (PutBackOwed), so that what the load writes is what the keyboard
// held, not the change the owner was told was not kept.
//
// Safe from any thread. Its own values are atomics; the pending store and the
// record have their own leaf locks.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mainwnd/PendingWrites.h"
#include "mainwnd/TaskQueue.h"
#include "mainwnd/WriteConfirmation.h"
#include "services/db/DeviceDataRecords.h"

class KeyboardSync
{
public:
    // What it asks of the window.
    class Window
    {
    public:
        // The file of the keyboard of that device type, as the database
        // names an open one; empty for none.
        virtual std::string FileOf(int deviceType) const = 0;
        // Posts the message that tells the owner a change was not kept; false
        // when it could not be posted. Any thread.
        virtual bool PostNotKept() = 0;
        // Key rows put back into the file: shown where the keyboard picture
        // shows them. Any thread.
        virtual void ShowKeyRows(const std::vector<KeyMacroData>& rows) = 0;

    protected:
        ~Window() = default;
    };

    KeyboardSync(TaskQueue& queue, Window& window) : m_queue(queue), m_window(window) {}
    KeyboardSync(const KeyboardSync&) = delete;
    KeyboardSync& operator=(const KeyboardSync&) = delete;

    // ---- the pages' stores (window's thread) ----
    // Each stores the change into the open file and keeps the row as it was
    // for the writer that brings it to the keyboard; true when stored.
    bool StoreLight(int profile, int type, int mode, const LightData& row);
    bool StoreActiveLightMode(int profile, int type, int mode);
    bool StoreConfigValue(PendingWriter writer, int profile, const wchar_t* key,
                          const wchar_t* value);
    bool StoreUserKeyColours(int profile, int userMode,
                             const std::vector<UserLightRgbData>& colours);
    // With `file`, only while that file is open (else `otherFile` is set).
    bool StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events,
                          const std::string* file, bool* otherFile);
    int StoreNewMacro(const wchar_t* name);
    bool StoreDeletedMacro(int macroId);

    // ---- what each keyboard holds against its file ----
    WriteConfirmation& Record() { return m_record; }
    void SetHeld(const std::string& file, WriteConfirmation::Held held);
    // The keyboard of that file lacks macros its file stores: its next load
    // uploads them (nothing for an empty path).
    void MacrosLeftUnsent(const std::string& file);

    // ---- the end of a write ----
    enum class Outcome {
        Landed,        // the keyboard confirmed it
        NotConfirmed,  // refused, or taken without a status: part may be there
        Dropped,       // never sent: its load or its keyboard went first
        Cut,           // begun, then its load ended (a pick): part may be there
    };
    // The rows stored for a task's writer so far (taken when the worker
    // starts the task, so that what is stored while it runs waits for the
    // next write).
    struct InHand
    {
        bool writes = false;
        PendingWriter writer = PendingWriter::Light;
        std::vector<StoredBefore> stored;
    };
    InHand Take(const Task& task);
    // The one function every write's end goes through.
    void Settle(const Task& task, Outcome outcome, InHand inHand);
    // Tasks emptied from the queue: each dropped, newest first (each puts
    // back its own store, so the oldest row, the keyboard's, stays).
    void Drop(const std::vector<Task>& tasks);
    // The rows owed to the file open now (its model's), put back before its
    // load reads or writes the keyboard; those that still cannot go back stay
    // owed. Any thread.
    void PutBackOwed();
    // A model's file made anew (a factory reset): nothing is owed to it.
    void ForgetOwed(const std::wstring& model)
    {
        std::lock_guard<std::mutex> hold(m_owedLock);
        m_owed.erase(model);
    }

    // ---- telling the owner ----
    // Tells the owner that a change was not kept, unless that message is
    // posted or open already. Any thread.
    void Tell();
    // The message closed (window's thread).
    void Told() { m_told = false; }
    // The writers (bits of PendingWriter) whose rows were put back since the
    // last call: their pages show the file again.
    unsigned TakeShownAgain() { return m_takenBack.exchange(0); }

private:
    // The one place a page's store takes its load: runs `store` and keeps
    // `before` for `writer` (PendingWrites::Store), stamped with the model of
    // the file the store went into, the load's keyboard's (the store limit
    // lets a store into no other), read under the file's lock with the store.
    bool Keep(PendingWriter writer, StoredBefore& before, const std::function<bool()>& store);
    static unsigned Bit(PendingWriter writer) { return 1u << unsigned(writer); }
    // The rows put back, newest first; false when one could not go into its
    // file (its keyboard is then marked: `files` names them).
    bool PutBack(std::vector<StoredBefore> rows, std::vector<std::string>& files);
    bool PutBackKeys(const std::vector<KeyWriteData>& writes, bool& any,
                     std::vector<std::string>& files);
    // A keyboard whose file keeps a change it may not hold: its next load
    // writes the file (the macros, or the profile).
    void Mark(const std::string& file, bool macros);

    TaskQueue& m_queue;
    Window& m_window;
    PendingWrites m_pending;
    WriteConfirmation m_record;
    std::atomic<unsigned> m_takenBack{0};
    std::atomic<bool> m_told{false};
    // Rows (newest first) and key rows that could not go back into their
    // file, by model: a leaf lock, never held while a row is put back.
    std::mutex m_owedLock;
    struct Owed
    {
        std::vector<StoredBefore> rows;
        std::vector<KeyMacroData> keys;
    };
    std::map<std::wstring, Owed> m_owed;
};
