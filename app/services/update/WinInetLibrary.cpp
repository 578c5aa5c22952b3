// WinInetLibrary: one reference on the system's wininet.dll and its functions.
#include "services/update/WinInetLibrary.h"

#include <string>

namespace {

// Stores the exported function under its own pointer type, taken from the target, and tells
// whether it was found; a missing one leaves out null.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(GetProcAddress(module, name));
    return out != nullptr;
}

}  // namespace

WinInetLibrary::WinInetLibrary()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size the buffer would need, not a path that was written.
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring path = std::wstring(folder, length) + L"\\wininet.dll";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
    if (!module) return;
// One name serves as both export text and member, so a pointer cannot be filled from a different
// function.
#define KESTROVA_RESOLVE(name) Resolve(module, #name, name)
    const bool complete =
        KESTROVA_RESOLVE(InternetOpenA) && KESTROVA_RESOLVE(InternetOpenUrlA) &&
        KESTROVA_RESOLVE(InternetReadFile) && KESTROVA_RESOLVE(InternetCloseHandle) &&
        KESTROVA_RESOLVE(InternetSetOptionW) && KESTROVA_RESOLVE(InternetCrackUrlW) &&
        KESTROVA_RESOLVE(InternetCombineUrlW) && KESTROVA_RESOLVE(InternetGetConnectedState) &&
        KESTROVA_RESOLVE(HttpQueryInfoW);
#undef KESTROVA_RESOLVE
    // The chain stops at the first missing function, with the earlier pointers already set.
    if (!complete) {
        // No half table: without one of the functions there is no network.
        InternetOpenA = nullptr;
        InternetOpenUrlA = nullptr;
        InternetReadFile = nullptr;
        InternetCloseHandle = nullptr;
        InternetSetOptionW = nullptr;
        InternetCrackUrlW = nullptr;
        InternetCombineUrlW = nullptr;
        InternetGetConnectedState = nullptr;
        HttpQueryInfoW = nullptr;
        FreeLibrary(module);
        return;
    }
    // Set last, so the object tests true only with a full table, and the destructor frees only a
    // reference still held.
    module_ = module;
}

WinInetLibrary::~WinInetLibrary()
{
    if (module_) FreeLibrary(module_);
}
