#pragma once
// WinINet, loaded only while a transfer needs it: the network is needed for the
// update check and the download alone, and the library with what it pulls in
// (sockets, name resolution, the IP helper) holds about 1 MB of resident memory,
// which the check at the program's start would otherwise keep for the program's
// life. It is loaded from the system folder by its full path (never from the
// program's folder or the current one).
//
// Each WinInetLibrary object is one reference on the library, taken when it is made
// and given back when it goes: the system's loader counts them, so the library is
// loaded by the first and freed by the last, on whichever thread lets go last, and
// no lock of ours is held while it loads or frees. Whoever calls into WinINet or
// holds one of its handles keeps an object alive until those handles are closed and
// the calls have returned (HttpDownloader: each transfer and each reader thread).

#include <windows.h>
// (after windows.h)
#include <wininet.h>

// The WinINet functions the update transport calls, named as the library names them.
class WinInetLibrary
{
public:
    // Loads the library (or takes one more reference on it) and finds the functions.
    WinInetLibrary();
    // Gives the reference back: the last one frees the library.
    ~WinInetLibrary();
    WinInetLibrary(const WinInetLibrary&) = delete;
    WinInetLibrary& operator=(const WinInetLibrary&) = delete;

    // False when the library or one of the functions cannot be found (a system
    // without WinINet: no network); every function is then null.
    explicit operator bool() const { return module_ != nullptr; }

    decltype(&::InternetOpenA) InternetOpenA = nullptr;
    decltype(&::InternetOpenUrlA) InternetOpenUrlA = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
    decltype(&::InternetSetOptionW) InternetSetOptionW = nullptr;
    decltype(&::InternetCrackUrlW) InternetCrackUrlW = nullptr;
    decltype(&::InternetCombineUrlW) InternetCombineUrlW = nullptr;
    decltype(&::InternetGetConnectedState) InternetGetConnectedState = nullptr;
    decltype(&::HttpQueryInfoW) HttpQueryInfoW = nullptr;

private:
    HMODULE module_ = nullptr;
};
