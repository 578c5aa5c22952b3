#pragma once
// What each keyboard's memory holds against its own file, known by the
// file's path: the profile and macro memory the keyboard holds in full or in
// part. KeyboardSync keeps it; Of and Change are the only ways it is read and
// changed.
#include <map>
#include <mutex>
#include <string>

struct WriteConfirmation
{
    // What one keyboard's memory holds against its own file, known by the
    // file's path: each keyboard keeps its own across the picks of others.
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
    };
    // A copy of the keyboard's record (a new one for a file not met yet). Any thread.
    Memory Of(const std::string& file) const
    {
        std::lock_guard<std::mutex> hold(m_memoryLock);
        const auto found = m_memory.find(file);
        return found == m_memory.end() ? Memory() : found->second;
    }
    // Changes the keyboard's record under its lock; nothing without a file.
    // `change` takes no other lock. Any thread.
    template <class Edit>
    void Change(const std::string& file, Edit&& change)
    {
        if (file.empty()) return;
        std::lock_guard<std::mutex> hold(m_memoryLock);
        change(m_memory[file]);
    }

private:
    // A leaf lock: nothing else is taken while it is held.
    mutable std::mutex m_memoryLock;
    std::map<std::string, Memory> m_memory;
};
