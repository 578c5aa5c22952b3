#pragma once
// A file planted where a name from outside the program leads, for the tests of
// names that try to climb out of the program's folders ("..\..\Escape",
// "C:\Escape", "CON", "Escape ", ...): the test plants one, lets the program
// handle the name, checks that the file is still there and nothing else
// changed (OutsideSnapshot), and removes the canary with every folder made for
// it. Left behind, folders named "C:" or "CON" (Wine lets a test make them)
// send a later recursive delete of the data folder round in circles, so a
// name the path functions rewrite is also removed as written, through a
// literal path (\\?\).
//
//     testutil::PathCanary canary(data + L"led\\", name, L"\\keep.png");
//     ...                                     // the program meets `name`
//     EXPECT_EQ(canary.Present(), canary.Planted());
//     EXPECT_EQ(canary.Remove(), std::vector<std::wstring>{});
#include <string>
#include <vector>

namespace testutil {

// The full path the system makes of `path` (GetFullPathNameW).
std::wstring FullPath(const std::wstring& path);

class PathCanary
{
public:
    // Plants an empty file at folder + name + leaf as the system resolves it
    // (`folder` ends with a backslash; a leaf beginning with a backslash makes
    // `name` a folder), making the folders above it that do not exist yet.
    PathCanary(const std::wstring& folder, const std::wstring& name, const std::wstring& leaf);
    ~PathCanary() { Remove(); }
    PathCanary(const PathCanary&) = delete;
    PathCanary& operator=(const PathCanary&) = delete;

    // The file's full path; whether it was made; whether it is there now.
    const std::wstring& File() const { return file_; }
    bool Planted() const { return planted_; }
    bool Present() const;

    // Removes the file and every folder made for it; returns the folders that
    // are still there (none when all went).
    std::vector<std::wstring> Remove();

private:
    std::wstring folder_, name_, leaf_, file_;
    std::vector<std::wstring> made_;  // deepest first
    bool planted_ = false;
    bool removed_ = false;
};

}  // namespace testutil
