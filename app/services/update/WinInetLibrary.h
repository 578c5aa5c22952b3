#pragma once
// WinINet, loaded at its first use instead of at the program's start: the network is
// needed only for the update check and the download, and the library with what it
// pulls in (sockets, name resolution, the IP helper) holds about 1 MB of resident
// memory. It is loaded from the system folder by its full path (never from the
// program's folder or the current one), once per process, and kept until the end.

#include <windows.h>
// (after windows.h)
#include <wininet.h>

// The WinINet functions the update transport calls, named as the library names them.
struct WinInetLibrary
{
    decltype(&::InternetOpenA) InternetOpenA;
    decltype(&::InternetOpenUrlA) InternetOpenUrlA;
    decltype(&::InternetReadFile) InternetReadFile;
    decltype(&::InternetCloseHandle) InternetCloseHandle;
    decltype(&::InternetSetOptionW) InternetSetOptionW;
    decltype(&::InternetCrackUrlW) InternetCrackUrlW;
    decltype(&::InternetCombineUrlW) InternetCombineUrlW;
    decltype(&::InternetGetConnectedState) InternetGetConnectedState;
    decltype(&::HttpQueryInfoW) HttpQueryInfoW;

    // The table, loaded by the first call from whichever thread makes it (the others
    // wait for it); null when the library or one of these functions cannot be found.
    // The answer is kept: later calls never try again.
    static const WinInetLibrary* Get();
};
