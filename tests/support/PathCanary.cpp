// PathCanary: planting the canary file with the folders above it, and removing them, also through a
// literal path.
#include "PathCanary.h"

#include <windows.h>

#include "services/AppEnvironment.h"

namespace testutil {

namespace {

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 2] = {};
    GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    return full;
}

PathCanary::PathCanary(const std::wstring& folder, const std::wstring& name,
                       const std::wstring& leaf)
    : folder_(folder),
      name_(name),
      leaf_(leaf),
      file_(FullPath(folder + name + leaf))
{
    const std::wstring parent = file_.substr(0, file_.find_last_of(L'\\'));
    // The missing folders are noted before CreateDirectoryTree makes them, since afterwards they
    // could not be told from those already there. With only C:\a present, C:\a\b\c\keep.png notes
    // C:\a\b\c, then C:\a\b, and stops at C:\a.
    for (std::wstring at = WithoutTrailingBackslash(parent);;) {
        at = WithoutTrailingBackslash(at);
        if (at.size() <= 3 || Exists(at)) break;
        made_.push_back(at);
        const size_t slash = at.find_last_of(L'\\');
        at.resize(slash == std::wstring::npos ? 0 : slash);
    }
    CreateDirectoryTree(parent + L"\\");
    HANDLE handle = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    planted_ = Exists(file_);
}

bool PathCanary::Present() const
{
    return Exists(file_);
}

std::vector<std::wstring> PathCanary::Remove()
{
    std::vector<std::wstring> left;
    // The destructor calls this again after a test has; the second call touches nothing and
    // returns an empty list.
    if (removed_) return left;
    removed_ = true;
    DeleteFileW(file_.c_str());
    // A name the path functions rewrite ("CON", a trailing space) is reached as
    // written through a literal path.
    if (name_.find_first_of(L"\\/*") == std::wstring::npos) {
        // The system does not resolve a path behind \\?\, so the folder is resolved first and the
        // name is added unchanged.
        const std::wstring literal =
            L"\\\\?\\" + WithoutTrailingBackslash(FullPath(folder_)) + L"\\" + name_;
        DeleteFileW((literal + leaf_).c_str());
        // The file inside has to go first, as RemoveDirectoryW takes only an empty folder.
        if (!leaf_.empty() && leaf_[0] == L'\\') RemoveDirectoryW(literal.c_str());
    }
    // Going deepest first empties a parent before its turn comes; a folder that holds something
    // else stays and is reported.
    for (const std::wstring& folder : made_) {
        RemoveDirectoryW(folder.c_str());
        if (Exists(folder)) left.push_back(folder);
    }
    return left;
}

}  // namespace testutil
