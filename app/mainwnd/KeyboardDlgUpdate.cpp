// KeyboardDlg: the software update (version check, download, unpacking and
// start of the installer) and the update progress dialog.
#include <cwctype>

#include "MControlFont.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/DevicePage.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/UpdateProcessDlg.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/LanguageText.h"
#include "services/update/HttpDownloader.h"
#include "services/update/InstallerSignature.h"
#include "services/update/PackageCheck.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "services/TextIds.h"

namespace {

const wchar_t kNoAnswerVersion[] = L"1.0.2.0";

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
        case F::kTimedOut: return 940;
        case F::kNotFound: return 941;
        case F::kInterrupted:
        case F::kServerError: return 942;
        case F::kTooLarge: return 943;
        case F::kBadText: return 944;
        case F::kWriteFailed: return 945;
        case F::kRedirectRefused: return 946;
        case F::kUnreachable: return 523;
        case F::kUntrustedServer: return texts::kUpdateServerNotConfirmed;
        default: return 522;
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

// Texts a failed update is told with as they are (523, and 940 up to the last
// of the update's refusals); any other number is not one.
bool IsUpdateFailureText(LONG_PTR text)
{
    return text == texts::kUpdateServerNotReached ||
           (text >= 940 && text <= texts::kUpdateDownloadDamaged);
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

int KeyboardDlg::AskUser(const wchar_t* message, const wchar_t* title, int mode)
{
    return m_hooks.ShowMessage(GetSafeHwnd(), message, title, mode);
}

INT_PTR KeyboardDlg::OpenFile(const std::wstring& path)
{
    return m_hooks.OpenFile(path);
}

void KeyboardDlg::CheckSoftwareVersion()
{
    // Every check ends in a result the window shows (the device page's text,
    // and a message where the user asked): a newer version, up to date, or a
    // server that could not be reached. The owner's question is taken when
    // the check starts, so that a check already running when the button was
    // pressed never answers it: the button's own check does.
    const bool asked = m_updateCheckAsked.exchange(false);
    const WPARAM kind = asked ? 3 : 1;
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
        m_updateCheckResult = result;
        ::PostMessageW(GetSafeHwnd(), KBM_VERSION_RESULT, kind, result);
        return;
    }
    const int result = CompareVersions(m_config.softwareVersion.c_str(), version.c_str()) >= 1 ? 1 : 2;
    // Written before the result goes out, and only by a check that found a
    // newer version: the window reads it for that result, however many checks
    // ended before it handled the message.
    if (result == 1) SetServerVersion(version);
    m_updateCheckResult = result;
    ::PostMessageW(GetSafeHwnd(), KBM_VERSION_RESULT, kind, result);
}

std::wstring KeyboardDlg::ServerVersion() const
{
    std::lock_guard<std::mutex> hold(m_serverVersionLock);
    return m_serverVersion;
}

void KeyboardDlg::SetServerVersion(const std::wstring& version)
{
    std::lock_guard<std::mutex> hold(m_serverVersionLock);
    m_serverVersion = version;
}

void KeyboardDlg::DownloadSoftwareUpdate(const std::wstring& version)
{
    // The version text names files and an address: only a checked one is used.
    if (!IsVersionText(version) || m_updateCancelled) return;
    const std::wstring name = L"Kestrova-" + version + L".zip";
    const std::wstring installer = L"Kestrova-" + version + L".exe";
    InstallPackage(m_config.upgradeUrl + L"//" + name, name, installer, &m_updateCancelled);
}

void KeyboardDlg::DownloadFirmwareTool()
{
    if (m_config.firmwareToolUrl.empty()) return;
    InstallPackage(m_config.firmwareToolUrl + L"Tarnwell.zip", L"Tarnwell.zip", L"Tarnwell.exe");
}

void KeyboardDlg::InstallPackage(const std::wstring& url, const std::wstring& packageName,
                                 const std::wstring& installerName,
                                 const std::atomic<bool>* cancelled)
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
        if (text > 0 && !isCancelled()) ::PostMessageW(GetSafeHwnd(), KBM_VERSION_RESULT, 2, text);
    };
    // Only what came over HTTPS from the update server is ever run.
    if (!IsHttpsUrl(url)) {
        fail(946);
        return;
    }
    // Only an installer signed by the publisher is started: a copy that knows
    // no publisher fetches nothing and tells where the package can be had.
    const std::string publisher = m_updatePublisherSet ? m_updatePublisher : ProgramPublisher();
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
    int result = m_downloader.DownloadFile(url.c_str(), package.c_str(), GetSafeHwnd());
    if (isCancelled() || result == HttpDownloader::kStopped) return fail(0);
    if (result != HttpDownloader::kDone) return fail(TextOfFailure(m_downloader.LastFailure()));
    // An empty or oversized package is refused before it is opened.
    const uint64_t cap = m_downloader.GetLimits().maxFileBytes;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(package.c_str(), GetFileExInfoStandard, &data)) return fail(945);
    const uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0 || size > cap) return fail(943);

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
        case InstallerCheck::kTooLarge: return fail(943);
        case InstallerCheck::kWriteFailed: return fail(945);
        default: return fail(944);
    }
    // Started only when the publisher signed it, and the file is what was signed.
    const SignatureCheck signature = CheckInstallerSignature(installer, publisher);
    if (signature != SignatureCheck::kTrusted) return fail(TextOfRefusal(signature));
    if (isCancelled()) return fail(0);
    // The program ends only when the installer really started.
    if (OpenFile(installer) > 32) {
        EndProcess();
        return;
    }
    fail(522);
}

LONG KeyboardDlg::OnUpdateCheckResult(LONG_PTR result, bool asked)
{
    m_devicePage->ShowVersionCheck();
    if (result == 1) {
        // A second result while the question or the download is still open
        // (two checks close together) is not asked again: the open dialog's
        // object must not be replaced under its own modal loop.
        if (m_updateOffered) return 1;
        m_updateOffered = true;
        // One copy names the version in the question and is the one fetched.
        const std::wstring version = ServerVersion();
        CString message;
        message.Format(
            L"%s:v%s, %s", static_cast<const wchar_t*>(LangText(texts::kNewerVersionFound)),
            version.c_str(), static_cast<const wchar_t*>(LangText(texts::kInstallQuestion)));
        if (AskUser(message, LangText(texts::kCheckUpdates), 4) == 1) {
            // The dialog is in place before the task is queued, so that the
            // task's end (or its drop by a flush) always finds the one to close.
            auto* dialog = new UpdateProcessDlg;
            SetUpdateDialog(dialog);
            m_updateCancelled = false;
            AppendTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{version}});
            if (dialog->DoModal(GetSafeHwnd()) == IDCANCEL) {
                // Closed by the user: the download stops where it is.
                m_updateCancelled = true;
                m_downloader.Stop();
            }
        }
        m_updateOffered = false;
    } else if (result == 2 || result == 3 || result == 4) {
        // Said only where the user asked: the settings page's button, with the
        // page still shown.
        WEXA::MControl* settings = Ctl(ids::main::kSettingsPanel);
        const int text = result == 2   ? texts::kDevicePageText
                         : result == 3 ? texts::kUpdateServerNotReached
                                       : texts::kUpdateServerNotConfirmed;
        if (asked && settings && settings->IsVisible())
            AskUser(LangText(text), LangText(texts::kCheckUpdates), 0);
    }
    return 1;
}

LONG KeyboardDlg::OnUpdateFailed(LONG_PTR text)
{
    // The cause where it is known; "could not be installed" otherwise.
    CString message = LangText(IsUpdateFailureText(text) ? int(text) : 522);
    if (text == texts::kUpdateCannotVerify) {
        std::lock_guard<std::mutex> hold(m_manualDownloadLock);
        message = FillLanguageText(message, {CString(m_manualDownloadUrl.c_str())});
    }
    AskUser(message, LangText(texts::kCheckUpdates), 0);
    return 1;
}

void KeyboardDlg::ForwardDownloadProgress(int percent)
{
    // UI thread, under the dialog lock (the message handler holds it).
    if (m_updateDlg) m_updateDlg->SetProgress(percent);
}

void KeyboardDlg::SetUpdateDialog(UpdateProcessDlg* dialog)
{
    UpdateProcessDlg* old = nullptr;
    {
        CAutoLock hold(m_dialogLock);
        old = m_updateDlg;
        m_updateDlg = dialog;
    }
    delete old;
}

void KeyboardDlg::CloseUpdateDialog()
{
    CAutoLock hold(m_dialogLock);
    if (m_updateDlg) m_updateDlg->RequestClose(IDOK);
}
