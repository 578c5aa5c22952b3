#pragma once
// The local HTTP/HTTPS server of the transport tests (update_test_server.py), started
// once per test process as a host program through Wine, plus helpers around it.

#include <windows.h>

#include <string>

namespace updatetest {

struct ServerPorts
{
    int http = 0;
    int httpsTrusted = 0;
    int httpsUntrusted = 0;
    int silent = 0;  // accepts connections and never answers (no TLS handshake either)
};

// Starts the server on first use (bounded wait) and trusts its test certificate in the
// current user's Root store. Returns null with a reason in `error` when that fails.
// `installerStub` (a path of the build host, or null) is the program the server signs
// as its packages' installer.
const ServerPorts* StartServer(std::string* error, const char* installerStub);
// The same, with the installer a test program names when it is built with one.
static inline const ServerPorts* Server(std::string* error)
{
#ifdef UPDATE_INSTALLER_STUB
    return StartServer(error, UPDATE_INSTALLER_STUB);
#else
    return StartServer(error, nullptr);
#endif
}
// Ends the server (closes the watch connection) and removes the certificate from the
// Root store; a later Server() starts a new one. Also done when the test program's run
// ends.
void StopServer();

// Whether wininet.dll was loaded as the test program started, before any test ran.
bool WinInetLoadedAtStart();

// The SHA-256 of the certificate the server signs the packages' installer with (as
// the program's publisher); empty when the test program gave it no installer to sign.
std::string PublisherThumbprint();
// A file of the server's test certificate authority ("sign\\" below its folder):
// "installers\\<case>.exe" for the installer of each case ("publisher" for the
// cases not about the signature).
std::wstring SigningFile(const std::wstring& name);

std::wstring HttpUrl(const std::wstring& path);
std::wstring HttpsUrl(const std::wstring& path, bool trusted);
// An HTTPS address on the silent port.
std::wstring SilentUrl(const std::wstring& path);

// The requests for `path` (as the request line names it, without a query) the server
// has received since it started, whether or not it has answered them.
int RequestsSeen(const std::string& path);
// Waits up to `timeoutMs` until RequestsSeen(path) is `count` or more: a test counts
// from what it saw before its request (the server outlives a test).
bool WaitForRequests(const std::string& path, int count, DWORD timeoutMs);

// A TCP port on 127.0.0.1 that nobody listens on (held by this process until StopServer).
int ClosedPort();

// The bytes the server sends for /size/N and /big: byte i is i % 251.
std::string Pattern(size_t size);

// A folder for downloads below the Windows temp folder (trailing backslash), emptied
// and removed when the object goes.
class DownloadFolder
{
public:
    DownloadFolder();
    ~DownloadFolder();
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

bool FileExists(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

}  // namespace updatetest
