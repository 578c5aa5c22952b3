// WinInetLibrary: the system's wininet.dll and its functions, resolved once.
#include "services/update/WinInetLibrary.h"

#include <string>

namespace {

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(GetProcAddress(module, name));
    return out != nullptr;
}

// The table, or one with every entry null when the library or a function is missing
// (the library is then let go again).
WinInetLibrary Load()
{
    WinInetLibrary table = {};
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return table;
    const std::wstring path = std::wstring(folder, length) + L"\\wininet.dll";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
    if (!module) return table;
#define KESTROVA_RESOLVE(name) Resolve(module, #name, table.name)
    const bool complete =
        KESTROVA_RESOLVE(InternetOpenA) && KESTROVA_RESOLVE(InternetOpenUrlA) &&
        KESTROVA_RESOLVE(InternetReadFile) && KESTROVA_RESOLVE(InternetCloseHandle) &&
        KESTROVA_RESOLVE(InternetSetOptionW) && KESTROVA_RESOLVE(InternetCrackUrlW) &&
        KESTROVA_RESOLVE(InternetCombineUrlW) && KESTROVA_RESOLVE(InternetGetConnectedState) &&
        KESTROVA_RESOLVE(HttpQueryInfoW);
#undef KESTROVA_RESOLVE
    if (!complete) {
        FreeLibrary(module);
        return WinInetLibrary{};
    }
    return table;
}

}  // namespace

const WinInetLibrary* WinInetLibrary::Get()
{
    // A function-local static is initialised once, and callers on other threads wait
    // until it is (C++11). It is never freed: a reader thread let go by its caller may
    // still be inside the library when the program ends.
    static const WinInetLibrary table = Load();
    return table.InternetOpenA ? &table : nullptr;
}
