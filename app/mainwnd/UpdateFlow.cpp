// UpdateFlow: the version check, the download, the installer's signature
// check and the manual-download fallback, and the window's side of them.
#include "mainwnd/UpdateFlow.h"

#include <cwctype>

#include "dialogs/UpdateProcessDlg.h"
#include "mainwnd/ProgramConfig.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "services/SafePaths.h"
#include "services/TextIds.h"
#include "services/update/InstallerSignature.h"
#include "services/update/InstallerVersion.h"
#include "services/update/PackageCheck.h"

namespace {

const wchar_t kNoAnswerVersion[] = L"1.0.2.0";

// The kinds of result message (its wParam).
const WPARAM kCheckResult = 1;       // a check nobody asked for (start-up)
const WPARAM kInstallFailed = 2;     // lParam: the text that says why (0: none known)
const WPARAM kAskedCheckResult = 3;  // the check the owner asked for

std::wstring Trimmed(const wchar_t* text)
{
    std::wstring value = text ? text : L"";
    size_t first = 0, last = value.size();
    while (first < last && iswspace(value[first])) ++first;
    while (last > first && iswspace(value[last - 1])) --last;
    return value.substr(first, last - first);
}

// An update comes over HTTPS only: the installer it carries is run.
bool IsHttpsUrl(const std::wstring& url)
{
    return _wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

// The language text that tells the owner why a download failed.
int TextOfFailure(HttpDownloader::Failure failure)
{
    using F = HttpDownloader::Failure;
    switch (failure) {
        case F::kTimedOut: return texts::kUpdateServerDidNotAnswerInTime;
        case F::kNotFound: return texts::kUpdateNoPackageForTheVersion;
        case F::kInterrupted:
        case F::kServerError: return texts::kUpdateConnectionInterrupted;
        case F::kTooLarge: return texts::kUpdatePackageEmptyOrTooLarge;
        case F::kBadText: return texts::kUpdatePackageNotVerified;
        case F::kWriteFailed: return texts::kUpdateDiskFullOrNotWritable;
        case F::kRedirectRefused: return texts::kUpdateNotOverHTTPSFromUpdate;
        case F::kUnreachable: return texts::kUpdateServerNotReached;
        case F::kUntrustedServer: return texts::kUpdateServerNotConfirmed;
        default: return texts::kUpdateNotInstalled;
    }
}

// The language text that tells the owner why an installer is not started.
int TextOfRefusal(SignatureCheck check)
{
    switch (check) {
        case SignatureCheck::kNotSigned: return texts::kUpdateInstallerNotSigned;
        case SignatureCheck::kOtherSigner: return texts::kUpdateInstallerOtherSigner;
        case SignatureCheck::kMismatch: return texts::kUpdateSignatureMismatch;
        case SignatureCheck::kUntrusted: return texts::kUpdateCertificateNotTrusted;
        case SignatureCheck::kNoPublisher: return texts::kUpdateCannotVerify;
        default: return 0;
    }
}

// The language text that tells the owner why a signed installer is not started.
int TextOfRefusal(VersionCheck check)
{
    switch (check) {
        case VersionCheck::kNoVersion: return texts::kUpdateInstallerHasNoVersion;
        case VersionCheck::kNotOffered: return texts::kUpdateInstallerNotOfferedVersion;
        case VersionCheck::kNotNewer: return texts::kUpdateInstallerNotNewer;
        default: return 0;
    }
}

// Texts a failed update is told with as they are (the server not reached, and
// the run from the server not answering in time to the last of the update's
// refusals); any other number is not one.
bool IsUpdateFailureText(LONG_PTR text)
{
    return text == texts::kUpdateServerNotReached ||
           (text >= texts::kUpdateServerDidNotAnswerInTime &&
            text <= texts::kUpdateDownloadDamaged) ||
           (text >= texts::kUpdateInstallerHasNoVersion && text <= texts::kUpdateInstallerNotNewer);
}

// An address as a person types it: the slashes doubled after the base are one.
std::wstring TidyAddress(const std::wstring& url)
{
    const size_t scheme = url.find(L"://");
    const size_t start = scheme == std::wstring::npos ? 0 : scheme + 3;
    std::wstring out = url.substr(0, start);
    for (size_t i = start; i < url.size(); ++i)
        if (!(url[i] == L'/' && !out.empty() && out.back() == L'/' && out.size() > start))
            out += url[i];
    return out;
}

}  // namespace

bool IsVersionText(const std::wstring& text)
{
    // Dotted decimal numbers only: the text becomes part of a file name and an address.
    if (text.empty() || text.size() > 10) return false;
    bool digitBefore = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            digitBefore = true;
        } else if (c == L'.' && digitBefore) {
            digitBefore = false;
        } else {
            return false;
        }
    }
    return digitBefore;
}

UpdateFlow::UpdateFlow(Host& host, const ProgramConfig& config, const std::atomic<int>* running,
                       UINT resultMessage)
    : m_host(host),
      m_config(config),
      m_resultMessage(resultMessage)
{
    // No network wait outlives the worker's stop, and the owner's cancel ends
    // the package's transfers wherever they are.
    m_downloader.SetCancelFlag(running);
    m_checkDownloader.SetCancelFlag(running);
    m_downloader.SetStopFlag(&m_cancelled);
}

UpdateFlow::~UpdateFlow()
{
    SetDialog(nullptr);
}

void UpdateFlow::Post(WPARAM kind, LPARAM value) const
{
    ::PostMessageW(m_host.Window(), m_resultMessage, kind, value);
}

void UpdateFlow::CheckVersion()
{
    // Every check ends in a result the window shows (the device page's text,
    // and a message where the user asked): a newer version, up to date, or a
    // server that could not be reached. The owner's question is taken when
    // the check starts, so that a check already running when the button was
    // pressed never answers it: the button's own check does.
    const WPARAM kind = m_checkAsked.exchange(false) ? kAskedCheckResult : kCheckResult;
    std::wstring version;
    bool untrusted = false;
    if (!m_config.upgradeUrl.empty()) {
        CString body;
        // Bounded in size and time: a stalled server holds the worker's other
        // tasks back for the text deadline at most.
        if (m_checkDownloader.GetText((m_config.upgradeUrl + L"version").c_str(), body) ==
            HttpDownloader::kDone)
            version = Trimmed(body);
        else
            untrusted =
                m_checkDownloader.LastFailure() == HttpDownloader::Failure::kUntrustedServer;
    }
    // Anything but a short dotted version is no answer; a server whose
    // certificate is not trusted is told as such.
    if (!IsVersionText(version) || version == kNoAnswerVersion) {
        const int result = untrusted ? 4 : 3;
        m_checkResult = result;
        Post(kind, result);
        return;
    }
    // Offered only when the install step would take it: one rule for newer.
    const int result = IsNewerVersion(version, m_config.softwareVersion) ? 1 : 2;
    // Written before the result goes out, and only by a check that found a
    // newer version: the window reads it for that result, however many checks
    // ended before it handled the message.
    if (result == 1) SetServerVersion(version);
    m_checkResult = result;
    Post(kind, result);
}

std::wstring UpdateFlow::ServerVersion() const
{
    std::lock_guard<std::mutex> hold(m_serverVersionLock);
    return m_serverVersion;
}

void UpdateFlow::SetServerVersion(const std::wstring& version)
{
    std::lock_guard<std::mutex> hold(m_serverVersionLock);
    m_serverVersion = version;
}

void UpdateFlow::DownloadUpdate(const std::wstring& version)
{
    // The version text names files and an address: only a checked one is used.
    if (!IsVersionText(version) || m_cancelled) return;
    const std::wstring name = L"Kestrova-" + version + L".zip";
    const std::wstring installer = L"Kestrova-" + version + L".exe";
    InstallPackage(m_config.upgradeUrl + L"//" + name, name, installer, &m_cancelled, version);
}

void UpdateFlow::DownloadFirmwareTool()
{
    if (m_config.firmwareToolUrl.empty()) return;
    InstallPackage(m_config.firmwareToolUrl + L"Tarnwell.zip", L"Tarnwell.zip", L"Tarnwell.exe");
}

void UpdateFlow::InstallPackage(const std::wstring& url, const std::wstring& packageName,
                                const std::wstring& installerName,
                                const std::atomic<bool>* cancelled,
                                const std::wstring& offeredVersion)
{
    const std::wstring temp = GetDataFolder() + L"temp\\";
    const std::wstring package = temp + packageName;
    const std::wstring installer = temp + installerName;
    auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
    // Nothing of the attempt stays in temp\ unless the installer starts; every
    // failure is told, a cancel by the owner is not.
    auto fail = [&](int text) {
        DeleteDataFile(package);
        DeleteDataFile(installer);
        if (text > 0 && !isCancelled()) Post(kInstallFailed, text);
    };
    // Only what came over HTTPS from the update server is ever run.
    if (!IsHttpsUrl(url)) {
        fail(texts::kUpdateNotOverHTTPSFromUpdate);
        return;
    }
    // Only an installer signed by the publisher is started: a copy that knows
    // no publisher fetches nothing and tells where the package can be had.
    const std::string publisher = m_publisherSet ? m_publisher : ProgramPublisher();
    if (NormalizeThumbprint(publisher).empty()) {
        {
            std::lock_guard<std::mutex> hold(m_manualDownloadLock);
            m_manualDownloadUrl = TidyAddress(url);
        }
        fail(texts::kUpdateCannotVerify);
        return;
    }
    CreateDirectoryTree(temp);
    DeleteDataFile(package);
    DeleteDataFile(installer);
    int result = m_downloader.DownloadFile(url.c_str(), package.c_str(), m_host.Window());
    if (isCancelled() || result == HttpDownloader::kStopped) return fail(0);
    if (result != HttpDownloader::kDone) return fail(TextOfFailure(m_downloader.LastFailure()));
    // An empty or oversized package is refused before it is opened.
    const uint64_t cap = m_downloader.GetLimits().maxFileBytes;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(package.c_str(), GetFileExInfoStandard, &data))
        return fail(texts::kUpdateDiskFullOrNotWritable);
    const uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0 || size > cap) return fail(texts::kUpdatePackageEmptyOrTooLarge);

    // A SHA-256 the update server publishes beside the package tells a
    // damaged download; a server without one (404) is asked nothing more: the
    // installer's signature is what is trusted.
    CString digestText;
    result = m_downloader.GetText((url + L".sha256").c_str(), digestText);
    if (isCancelled() || result == HttpDownloader::kStopped) return fail(0);
    if (result == HttpDownloader::kDone) {
        const std::string digest = ParseSha256Text(static_cast<const wchar_t*>(digestText));
        if (digest.empty() || FileSha256(package, cap) != digest)
            return fail(texts::kUpdateDownloadDamaged);
    } else {
        using F = HttpDownloader::Failure;
        const F why = m_downloader.LastFailure();
        // A digest that came but is none (too long, a zero byte) is damaged too.
        if (why == F::kTooLarge || why == F::kBadText) return fail(texts::kUpdateDownloadDamaged);
        if (why != F::kNotFound) return fail(TextOfFailure(why));
    }

    // Only the installer is taken out, within its own cap.
    const InstallerCheck unpacked = ExtractInstaller(package, temp, installerName, m_installerCap);
    DeleteDataFile(package);
    if (isCancelled()) return fail(0);
    switch (unpacked) {
        case InstallerCheck::kOk: break;
        case InstallerCheck::kEmpty:
        case InstallerCheck::kTooLarge: return fail(texts::kUpdatePackageEmptyOrTooLarge);
        case InstallerCheck::kWriteFailed: return fail(texts::kUpdateDiskFullOrNotWritable);
        default: return fail(texts::kUpdatePackageNotVerified);
    }
    // Started only when the publisher signed it, and the file is what was signed.
    const SignatureCheck signature = CheckInstallerSignature(installer, publisher);
    if (signature != SignatureCheck::kTrusted) return fail(TextOfRefusal(signature));
    // The publisher signed it; it is still only started when it is the version
    // offered and newer than this program (its version resource is covered by
    // the signature): an older installer the publisher once signed, served
    // again under the offered name, would take the program back.
    if (!offeredVersion.empty()) {
        const VersionCheck version =
            CheckInstallerVersion(installer, offeredVersion, m_config.softwareVersion);
        if (version != VersionCheck::kNewer) return fail(TextOfRefusal(version));
    }
    if (isCancelled()) return fail(0);
    // The program ends only when the installer really started.
    if (m_host.OpenFile(installer) > 32) {
        m_host.EndProcess();
        return;
    }
    fail(texts::kUpdateNotInstalled);
}

LONG UpdateFlow::OnCheckResult(LONG_PTR result, bool asked)
{
    m_host.ShowVersionCheck();
    if (result == 1) {
        // A second result while the question or the download is still open
        // (two checks close together) is not asked again: the open dialog's
        // object must not be replaced under its own modal loop.
        if (m_offered) return 1;
        m_offered = true;
        // One copy names the version in the question and is the one fetched.
        const std::wstring version = ServerVersion();
        // One sentence of the language's own words around the version.
        const CString message =
            FillLanguageText(m_host.Text(texts::kInstallQuestion), {CString(version.c_str())});
        if (m_host.AskUser(message, m_host.Text(texts::kCheckUpdates), MessageBoxKind::Question) ==
            kMessageBoxOk) {
            // The dialog is in place before the task is queued, so that the
            // task's end (or its drop by a flush) always finds the one to close.
            auto* dialog = new UpdateProcessDlg;
            SetDialog(dialog);
            m_cancelled = false;
            m_host.QueueTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{version}});
            if (dialog->DoModal(m_host.Window()) == IDCANCEL) {
                // Closed by the user: the download stops where it is.
                m_cancelled = true;
                m_downloader.Stop();
            }
        }
        m_offered = false;
    } else if (result == 2 || result == 3 || result == 4) {
        // Said only where the user asked: the settings page's button, with the
        // page still shown.
        const int text = result == 2   ? texts::kDevicePageText
                         : result == 3 ? texts::kUpdateServerNotReached
                                       : texts::kUpdateServerNotConfirmed;
        if (asked && m_host.SettingsShown())
            m_host.AskUser(m_host.Text(text), m_host.Text(texts::kCheckUpdates),
                           MessageBoxKind::Notice);
    }
    return 1;
}

LONG UpdateFlow::OnFailed(LONG_PTR text)
{
    // The cause where it is known; "could not be installed" otherwise.
    CString message =
        m_host.Text(IsUpdateFailureText(text) ? int(text) : texts::kUpdateNotInstalled);
    if (text == texts::kUpdateCannotVerify) {
        std::lock_guard<std::mutex> hold(m_manualDownloadLock);
        message = FillLanguageText(message, {CString(m_manualDownloadUrl.c_str())});
    }
    m_host.AskUser(message, m_host.Text(texts::kCheckUpdates), MessageBoxKind::Notice);
    return 1;
}

void UpdateFlow::SetDialog(UpdateProcessDlg* dialog)
{
    UpdateProcessDlg* old = nullptr;
    {
        CAutoLock hold(m_dialogLock);
        old = m_dialog;
        m_dialog = dialog;
    }
    delete old;
}

void UpdateFlow::CloseDialog()
{
    CAutoLock hold(m_dialogLock);
    if (m_dialog) m_dialog->RequestClose(IDOK);
}

void UpdateFlow::ShowProgress(int percent)
{
    // UI thread: the progress handler repaints the dialog's controls under the
    // dialog lock. A late report must not reach a dialog whose window is gone.
    CAutoLock hold(m_dialogLock);
    if (m_dialog && IsWindow(m_dialog->GetSafeHwnd())) m_dialog->SetProgress(percent);
}

void UpdateFlow::Stop()
{
    m_downloader.Stop();
    m_checkDownloader.Stop();
}
