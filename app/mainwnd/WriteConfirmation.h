#pragma once
// What each keyboard's memory holds against its own file, known by the
// file's path: the profile and macro memory the keyboard holds in full or in
// part. KeyboardSync keeps it; Of and Change are the only ways it is read and
// changed.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "services/db/KeyboardRecordFile.h"

struct WriteConfirmation
{
    // What one keyboard's memory holds against its own file, known by the
    // file's path: each keyboard keeps its own across the picks of others,
    // and its file keeps it across runs of the program.
    enum class Held {
        Unread,           // neither read into the file nor written from it yet
        InStep,           // its settings are what its file stores
        ApplyUnfinished,  // part of a write may be there: the next load applies
                          // the stored profile again instead of reading it back
    };
    struct Memory
    {
        Held held = Held::Unread;
        int confirmedProfile = 0;  // the profile it holds in full (read or applied); 0 none
        // An upload it did not confirm (or none yet of a recording kept while
        // it was away) may have left part of a table there: the next load
        // uploads the macros again.
        bool macrosUnfinished = false;
        // A new file whose first load was cut short before it read the
        // light values and the keys the keyboard runs into it: the next load
        // reads them (a file made by a load starts from what the keyboard
        // runs, and its other profiles from the first one's keys as read).
        bool firstReadUnfinished = false;
    };
    // A copy of the keyboard's record: the one this run knows, else the one
    // its file keeps (KeyboardRecordFile; a file of an earlier version, or
    // none, keeps the default). A file that cannot be read now gives the
    // default, and is read again next time. Any thread.
    Memory Of(const std::string& file) const
    {
        {
            std::lock_guard<std::mutex> hold(m_memoryLock);
            const auto found = m_memory.find(file);
            if (found != m_memory.end()) return found->second;
        }
        if (file.empty()) return Memory();
        // Read outside the leaf lock (the file's read takes the database's).
        KeyboardRecordFile::Record kept;
        const KeyboardRecordFile::Read read = KeyboardRecordFile::ReadFrom(file, kept);
        std::lock_guard<std::mutex> hold(m_memoryLock);
        const auto found = m_memory.find(file);
        if (found != m_memory.end()) return found->second;  // met meanwhile
        if (read == KeyboardRecordFile::Read::Failed) return Memory();
        Memory memory;
        memory.held = kept.held == 1   ? Held::InStep
                      : kept.held == 2 ? Held::ApplyUnfinished
                                       : Held::Unread;
        memory.confirmedProfile = kept.confirmedProfile;
        memory.macrosUnfinished = kept.macrosUnfinished;
        memory.firstReadUnfinished = kept.firstReadUnfinished;
        m_memory.emplace(file, memory);
        m_kept.emplace(file, kept);
        return memory;
    }
    // Changes the keyboard's record under its lock (starting from the one its
    // file keeps when this run has none yet), then stores it whole in its
    // file, outside that lock; nothing without a file. A record whose store
    // failed (another program holds the file) still governs this run, and is
    // stored at the next change of any keyboard's record (or as the window
    // goes). `change` takes no other lock. Any thread.
    template <class Edit>
    void Change(const std::string& file, Edit&& change)
    {
        if (file.empty()) return;
        Of(file);
        {
            std::lock_guard<std::mutex> hold(m_memoryLock);
            change(m_memory[file]);
        }
        KeepUnkept();
    }
    // Records not stored yet are tried once more as the window goes.
    ~WriteConfirmation() { KeepUnkept(); }
    WriteConfirmation() = default;
    WriteConfirmation(const WriteConfirmation&) = delete;
    WriteConfirmation& operator=(const WriteConfirmation&) = delete;

private:
    // Stores in its file each record this run changed and its file does not
    // keep yet (outside the leaf lock).
    void KeepUnkept()
    {
        std::vector<std::string> unkept;
        {
            std::lock_guard<std::mutex> hold(m_memoryLock);
            for (const auto& keyboard : m_memory) {
                const auto kept = m_kept.find(keyboard.first);
                if (kept == m_kept.end() || kept->second != Kept(keyboard.second))
                    unkept.push_back(keyboard.first);
            }
        }
        for (const std::string& path : unkept)
            KeyboardRecordFile::Keep(
                path,
                [this, &path](KeyboardRecordFile::Record& latest) {
                    std::lock_guard<std::mutex> hold(m_memoryLock);
                    latest = Kept(m_memory[path]);
                    const auto kept = m_kept.find(path);
                    return kept == m_kept.end() || kept->second != latest;
                },
                [this, &path](const KeyboardRecordFile::Record& written) {
                    std::lock_guard<std::mutex> hold(m_memoryLock);
                    m_kept[path] = written;
                });
    }

    // The record as its file keeps it.
    static KeyboardRecordFile::Record Kept(const Memory& memory)
    {
        KeyboardRecordFile::Record record;
        record.held = memory.held == Held::InStep            ? 1
                      : memory.held == Held::ApplyUnfinished ? 2
                                                             : 0;
        record.confirmedProfile = memory.confirmedProfile;
        record.macrosUnfinished = memory.macrosUnfinished;
        record.firstReadUnfinished = memory.firstReadUnfinished;
        return record;
    }

    // A leaf lock: nothing else is taken while it is held. A record's store
    // in its file takes it under the database's lock (KeyboardRecordFile).
    mutable std::mutex m_memoryLock;
    mutable std::map<std::string, Memory> m_memory;
    // What each file is known to keep (read or stored in this run).
    mutable std::map<std::string, KeyboardRecordFile::Record> m_kept;
};
