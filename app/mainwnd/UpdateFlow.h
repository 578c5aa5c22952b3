#pragma once
// UpdateFlow: the program's update from its update server. The worker checks
// the version text and downloads a package (the program's installer or the
// firmware tool); only an installer that the publisher signed is started, and
// a copy that knows no publisher fetches nothing and says where the package
// can be had. The window's thread tells the results, asks the owner, and
// shows the download's progress dialog.
//
// Threads: CheckVersion, DownloadUpdate, DownloadFirmwareTool and
// InstallPackage run on the worker; the rest on the window's thread unless
// its comment says otherwise. The worker reaches the window only by posting
// (KBM_VERSION_RESULT; the downloader posts its progress).
// Locks (leaves, in the window's lock order): the dialog lock guards the
// progress dialog (the progress handler repaints its controls under it, the
// worker only posts under it); the version lock and the manual-download lock
// guard one text each, and nothing is sent or posted under them.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "CLock.h"
#include "CString.h"
#include "dialogs/MessageBoxKind.h"
#include "mainwnd/TaskQueue.h"
#include "services/update/HttpDownloader.h"

struct ProgramConfig;
class UpdateProcessDlg;

// A version text the update server may name: dotted decimal numbers, at most
// ten characters ("1.0.3.0").
bool IsVersionText(const std::wstring& text);

class UpdateFlow
{
public:
    // What the flow asks of the window.
    class Host
    {
    public:
        // The window results are posted to (null before it is made).
        virtual HWND Window() const = 0;
        virtual CString Text(int textId) const = 0;
        // A message box over the window; how it was closed.
        virtual int AskUser(const wchar_t* message, const wchar_t* title, MessageBoxKind kind) = 0;
        // Opens a file with the shell; above 32 on success.
        virtual INT_PTR OpenFile(const std::wstring& path) = 0;
        // Ends the program (the installer has started).
        virtual void EndProcess() = 0;
        virtual void QueueTask(Task task) = 0;
        // The device page shows what the last check found.
        virtual void ShowVersionCheck() = 0;
        // The settings page (where the owner asks for a check) is shown.
        virtual bool SettingsShown() const = 0;

    protected:
        ~Host() = default;
    };

    // `running` is the worker's run flag: no transfer outlives its stop.
    // Results and failures are posted to the window as `resultMessage`.
    UpdateFlow(Host& host, const ProgramConfig& config, const std::atomic<int>* running,
               UINT resultMessage);
    ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    // ---- the version check ----
    // The owner asked for a check (the next check to start answers in a box).
    void AskForCheck() { m_checkAsked = true; }
    // Worker: fetches the version text and posts what it found
    // (KBM_VERSION_RESULT, wParam 3 where the owner asked, 1 otherwise).
    void CheckVersion();
    // What the last check found: 0 none yet, 1 a newer version, 2 up to date,
    // 3 the server could not be reached (or gave no version), 4 the server's
    // certificate is not trusted. Any thread.
    int CheckResult() const { return m_checkResult; }
    std::atomic<int>& CheckResultValue() { return m_checkResult; }
    // The newest version a check found newer than this one (a copy taken under
    // its lock): written before the check posts result 1 and left by a check
    // that finds no newer version, so the result the window handles always
    // names one. Any thread.
    std::wstring ServerVersion() const;
    void SetServerVersion(const std::wstring& version);
    // A check's result: the device page shows it; a newer version is offered
    // (and downloaded in the progress dialog when the owner agrees); the
    // others are told in a box where the owner asked with the settings page
    // still shown.
    LONG OnCheckResult(LONG_PTR result, bool asked);

    // ---- the download ----
    // Worker: the program's installer of `version` (a checked version text).
    void DownloadUpdate(const std::wstring& version);
    void DownloadFirmwareTool();
    // Worker: downloads a package over HTTPS into the data folder's temp
    // folder, checks it against the SHA-256 the server may publish beside it
    // ("<package>.sha256"), takes only the installer out of it (within its
    // cap) and starts it only when the publisher of this program signed it
    // and, for the program's own update (`offeredVersion`), when its own
    // version is the offered one and newer than this program; the program
    // ends once the installer has started. A copy that knows no publisher
    // fetches nothing and says where to download the package.
    // Every failure is told with its cause and leaves nothing in temp\; a
    // cancel by the owner ends it at once, silently.
    void InstallPackage(const std::wstring& url, const std::wstring& packageName,
                        const std::wstring& installerName,
                        const std::atomic<bool>* cancelled = nullptr,
                        const std::wstring& offeredVersion = std::wstring());
    // Tells why an update was not installed (`text`: the cause's text, 0 none
    // known).
    LONG OnFailed(LONG_PTR text);

    // ---- the progress dialog ----
    // The dialog the download's messages go to (the object is kept until the
    // next one replaces it; null deletes it); the worker closes it after the
    // download's task. Any thread.
    void SetDialog(UpdateProcessDlg* dialog);
    void CloseDialog();
    UpdateProcessDlg* Dialog() const { return m_dialog; }
    // A download percentage for the open dialog (dropped once its window is gone).
    void ShowProgress(int percent);

    // ---- bounds tests set before a task runs ----
    // The transfers: the package and its digest; the version text.
    HttpDownloader& PackageDownloader() { return m_downloader; }
    HttpDownloader& VersionDownloader() { return m_checkDownloader; }
    // The installer taken out of a package may be no larger than this.
    void SetInstallerCap(uint64_t bytes) { m_installerCap = bytes; }
    // The publisher whose signature an installer must carry (the SHA-256 of its
    // certificate; empty: none known), in place of the program's own.
    void SetPublisher(const std::string& thumbprint)
    {
        m_publisher = thumbprint;
        m_publisherSet = true;
    }
    // Ends both transfers where they are (the window closes).
    void Stop();

private:
    void Post(WPARAM kind, LPARAM value) const;

    Host& m_host;
    const ProgramConfig& m_config;
    const UINT m_resultMessage;
    // m_dialogLock guards m_dialog.
    CCriticalLock m_dialogLock;
    UpdateProcessDlg* m_dialog = nullptr;
    // Set by "Check for updates" (UI thread), taken by the check that starts next.
    std::atomic<bool> m_checkAsked{false};
    std::atomic<int> m_checkResult{0};
    // The owner closed the progress dialog: the download stops, and a package
    // that arrives anyway is not installed.
    std::atomic<bool> m_cancelled{false};
    HttpDownloader m_downloader;
    HttpDownloader m_checkDownloader;
    uint64_t m_installerCap = 256ull * 1024 * 1024;
    // The publisher set by tests (SetPublisher); otherwise the program's.
    std::string m_publisher;
    bool m_publisherSet = false;
    // Where to download a package this copy cannot verify: written by the
    // worker before it posts the refusal, read by the window when it tells it.
    std::mutex m_manualDownloadLock;
    std::wstring m_manualDownloadUrl;
    mutable std::mutex m_serverVersionLock;
    std::wstring m_serverVersion;
    // The question or the download of an update is open (UI thread).
    bool m_offered = false;
};
