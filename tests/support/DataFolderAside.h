#pragma once
// The per-user state a test program changes and puts back as it found it, in
// one place: the program's own data folder ("<name> Files" in the user's local
// application data), put aside while the tests use it, so that what they
// write there goes with the program and each program starts without what an
// earlier one left; and the program's start-with-Windows entry (the value
// named <name> under HKEY_CURRENT_USER's Run key), which the settings page
// and the screens write.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testutil {

class DataFolderAside : public ::testing::Environment
{
public:
    // `deviceName` is the name the program's tests give the Manager, which
    // names the data folder.
    explicit DataFolderAside(std::wstring deviceName);

    // Puts the folder aside and notes the Run entry, once a program (first
    // putting back a folder that an interrupted run left aside: that is the
    // folder as it was found). Only while a test runs: a program outside the
    // test runner keeps its folder.
    void PutAside();
    // Closes the device database, deletes what the program wrote and puts the
    // folder back (a folder that cannot be put back fails the program), and
    // writes the Run entry back as it was, or removes it when there was none.
    void TearDown() override;

    // The data folder and the name it is kept under meanwhile, without a
    // trailing backslash.
    std::wstring Folder() const;
    std::wstring AsideFolder() const;

private:
    std::wstring deviceName_;
    bool engaged_ = false;
    bool moved_ = false;
    bool runEntryFound_ = false;
    DWORD runEntryType_ = REG_NONE;
    std::vector<BYTE> runEntry_;
};

}  // namespace testutil
