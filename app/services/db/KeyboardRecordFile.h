#pragma once

// KeyboardRecordFile: what one keyboard holds against its own profile file,
// kept in that very file, so that it outlasts the program.
//
// The record is one row of a table of its own, t_keyboard_record, which a
// file gets when its first record is written. Nothing else of the file is
// touched: a file without the table (an earlier version's, or one no record
// was written to yet) reads as holding no record, and an earlier version
// opens a file with it as before (it looks only for its own tables). A
// column added later (first_read_unfinished) is added to a table made
// without it when a record is next written, and reads as 0 where it is
// missing; an earlier version that stores its record there leaves it 0.
//
// Each call opens a connection of its own to the file named (the model's file
// open in DeviceDataDB or another one), runs one transaction and closes it, all
// under DeviceDataDB's lock: the two connections never meet in the file, and
// writers of records are served one at a time. A file another program holds
// is waited for as SQLiteDB waits (not at all on a window's thread). A missing
// file is never created, and a file that is no profile database is never
// written to.

#include <functional>
#include <string>

class KeyboardRecordFile
{
public:
    struct Record
    {
        int held = 0;  // 0: neither read nor written yet; 1: in step; 2: the next load applies
        int confirmedProfile = 0;
        bool macrosUnfinished = false;
        // A new file's first read of the keyboard (the light values its
        // active modes run) not done yet: the next load does it.
        bool firstReadUnfinished = false;
        bool operator==(const Record& other) const
        {
            return held == other.held && confirmedProfile == other.confirmedProfile &&
                   macrosUnfinished == other.macrosUnfinished &&
                   firstReadUnfinished == other.firstReadUnfinished;
        }
        bool operator!=(const Record& other) const { return !(*this == other); }
    };
    enum class Read {
        Found,   // the record is in `record`
        None,    // the file keeps none (no file, no table or no row): `record` is the default
        Failed,  // the file could not be read (another program holds it, damaged)
    };

    // The record kept in the file at `path` (UTF-8). Any thread.
    static Read ReadFrom(const std::string& path, Record& record);
    // Stores the record whole (one transaction) in the file at `path`; false,
    // and the file as it was, when it could not be stored. Any thread.
    static bool WriteTo(const std::string& path, const Record& record);
    // Writes the record `latest` gives, asked under the lock that orders the
    // writers (false: nothing to write), and tells `written` under the same
    // lock once it is stored: a record written after another is always the
    // newer one. Both may take only a leaf lock. False when something was to
    // be written and could not be. Any thread.
    static bool Keep(const std::string& path, const std::function<bool(Record&)>& latest,
                     const std::function<void(const Record&)>& written);
};
