#pragma once
// Another program with the database open, holding a write transaction
// (BEGIN IMMEDIATE: others read but cannot write) or an exclusive one (others
// can neither read nor write), until Release or its end.
#include <sqlite3.h>

#include "services/TextConvert.h"

namespace testutil {

class OtherProgram
{
public:
    OtherProgram(const wchar_t* file, bool exclusive)
    {
        sqlite3_open_v2(Utf16ToUtf8(file).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = db_ && sqlite3_exec(db_, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr,
                                    nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgram() { Release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool Held() const { return held_; }
    // A statement inside the held transaction (a write keeps it pending).
    bool Run(const char* sql)
    {
        return held_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void Release()
    {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace testutil
