#include "PrivateFonts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CLock.h"
#include "GlyphFaces.h"
#include "Manager.h"

namespace WEXA {
namespace PrivateFonts {

namespace {

// A private collection with the bytes of its one font, which GDI+ reads for as
// long as the collection lives.
struct Entry
{
    std::vector<BYTE> bytes;
    std::unique_ptr<Gdiplus::PrivateFontCollection> collection;
    std::unique_ptr<Gdiplus::FontFamily> family;  // null: the font could not be added
};

struct Store
{
    CCriticalLock lock;
    std::map<std::wstring, std::unique_ptr<Entry>> entries;  // by path or resource key
};

Store& TheStore()
{
    static Store* store = new Store;  // lives as long as the process
    return *store;
}

// Reads a font file into memory. The file is opened with every kind of
// sharing allowed: GDI+'s own file loader holds a font file without sharing
// while it reads it, so several programs starting at once, each loading the
// same fonts beside the executable, would otherwise turn one another away.
// A file held that way by another program is waited for, up to about a second.
bool ReadFontFile(const wchar_t* path, std::vector<BYTE>& bytes)
{
    const int kAttempts = 100;
    const DWORD kPauseMs = 10;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        file = ::CreateFileW(path, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return false;
        ::Sleep(kPauseMs);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool ok =
        ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= 64 * 1024 * 1024;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
             done == bytes.size();
    }
    ::CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

// The module's "ttf" resource copied; false when it is missing.
bool ReadFontResource(HMODULE module, UINT resourceId, std::vector<BYTE>& bytes)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"ttf");
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    const BYTE* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (!data || size == 0) return false;
    bytes.assign(data, data + size);
    return true;
}

// The family filed under `key`, read by `read` and added at the key's first
// use; a new clone for the caller, or null.
template <typename Read>
Gdiplus::FontFamily* Family(const std::wstring& key, Read read)
{
    Store& store = TheStore();
    Entry* added = nullptr;
    Gdiplus::FontFamily* clone = nullptr;
    {
        CAutoLock lock(store.lock);
        std::unique_ptr<Entry>& entry = store.entries[key];
        if (!entry) {
            entry.reset(new Entry);
            if (read(entry->bytes)) {
                std::unique_ptr<Gdiplus::PrivateFontCollection> collection(
                    new Gdiplus::PrivateFontCollection);
                std::unique_ptr<Gdiplus::FontFamily> family(new Gdiplus::FontFamily);
                INT found = 0;
                if (collection->AddMemoryFont(entry->bytes.data(),
                                              static_cast<INT>(entry->bytes.size())) ==
                        Gdiplus::Ok &&
                    collection->GetFamilyCount() > 0 &&
                    collection->GetFamilies(1, family.get(), &found) == Gdiplus::Ok && found > 0) {
                    entry->collection = std::move(collection);
                    entry->family = std::move(family);
                    added = entry.get();
                }
            }
        }
        if (entry->family)
            clone = entry->family->Clone();
        else
            store.entries.erase(key);  // tried again at the next use
    }
    // Outside the store's lock. An entry is let go only as GDI+ ends.
    if (added) {
        Manager::AddGdiplusReleaser(&Release);
        if (clone) GlyphFaces::RegisterFace(clone, added->bytes.data(), added->bytes.size());
    }
    return clone;
}

}  // namespace

size_t KeptFontBytes(int* fonts)
{
    Store& store = TheStore();
    CAutoLock lock(store.lock);
    size_t bytes = 0;
    int count = 0;
    for (const auto& entry : store.entries)
        if (entry.second && entry.second->family) {
            bytes += entry.second->bytes.size();
            ++count;
        }
    if (fonts) *fonts = count;
    return bytes;
}

Gdiplus::FontFamily* FromFile(const wchar_t* path)
{
    if (!path || !*path) return nullptr;
    std::wstring key(L"file:");
    for (const wchar_t* c = path; *c; ++c) key += static_cast<wchar_t>(towlower(*c));
    const std::wstring file(path);
    return Family(key, [&](std::vector<BYTE>& bytes) { return ReadFontFile(file.c_str(), bytes); });
}

Gdiplus::FontFamily* FromResource(HMODULE module, UINT resourceId)
{
    if (!module) return nullptr;
    const std::wstring key = L"resource:" + std::to_wstring(reinterpret_cast<ULONG_PTR>(module)) +
                             L":" + std::to_wstring(resourceId);
    return Family(
        key, [&](std::vector<BYTE>& bytes) { return ReadFontResource(module, resourceId, bytes); });
}

void Release()
{
    Store& store = TheStore();
    std::map<std::wstring, std::unique_ptr<Entry>> entries;
    {
        CAutoLock lock(store.lock);
        entries.swap(store.entries);
    }
    // Families before their collections, before their bytes.
    for (auto& item : entries) {
        if (!item.second) continue;
        item.second->family.reset();
        item.second->collection.reset();
    }
}

}  // namespace PrivateFonts
}  // namespace WEXA
