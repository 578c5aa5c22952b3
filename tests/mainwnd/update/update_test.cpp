// The software update of the real main window against the local update
// server: the version check, the question, the download with its progress
// dialog, unpacking and the start of the installer, and everything that must
// end in "no update" with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "MLevelCtrl.h"
#include "MText.h"
#include "EveryTick.h"
#include "MainWindowHarness.h"
#include "UpdateTestServer.h"
#include "services/LanguageText.h"
#include "dialogs/UpdateProcessDlg.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/DevicePageIds.h"
#include "services/TextIds.h"
#include "services/update/InstallerSignature.h"

namespace {

using testutil::MainWindowHarness;

using Prompt = MainWindowHarness::MessageBoxRecord;

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// Empties a folder of the data folder's own; never the current one (an empty name
// would list the working folder, the test programs' own).
void EmptyFolder(const std::wstring& folder)
{
    if (folder.empty() || folder.back() != L'\\') return;
    for (const std::wstring& name : FilesIn(folder)) DeleteFileW((folder + name).c_str());
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

const UINT kCheckButton = 434;  // "Check for updates" on the settings page

// The bounds of the update's transfers in the window's tests: short, so that
// each hostile case ends in a few seconds (the program's own are longer).
HttpDownloader::Limits FastLimits()
{
    HttpDownloader::Limits limits;
    limits.connectTimeoutMs = limits.sendTimeoutMs = limits.receiveTimeoutMs = 5000;
    limits.answerMs = 1500;
    limits.textDeadlineMs = 2000;
    limits.stallMs = 1500;
    return limits;
}

// True when the window answers a message within half a second.
bool WindowAnswers(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0;
}

class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ports_ = updatetest::Server(&error);
        ASSERT_NE(ports_, nullptr) << error;
        SetCurrentLanguageId(1033);
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.WaitForTasks({TASK_INIT, TASK_CHECK_VERSION}));
        ASSERT_TRUE(h.HandlePosted());  // the start-up check's result
        h.RecordMessageBoxes([this](const Prompt&) { return answer_.load(); });
        h.Dlg().Hooks().SetOpenFile(&UpdateTest::OnOpen, this);
        // The test program is not signed: the publisher is the server's test one.
        publisher_ = updatetest::PublisherThumbprint();
        ASSERT_EQ(publisher_.size(), 64u) << "the server signed no installer";
        h.Dlg().Update().SetPublisher(publisher_);
        temp_ = GetDataFolder() + L"temp\\";
        EmptyFolder(temp_);
        DeleteFileW((GetDataFolder() + L"escaped.txt").c_str());
    }

    void TearDown() override { EmptyFolder(temp_); }

    static INT_PTR OnOpen(void* self, const wchar_t* path)
    {
        auto* test = static_cast<UpdateTest*>(self);
        test->opened_.push_back(path);
        return test->openResult_;
    }

    int Taken(int code) const
    {
        int n = 0;
        for (const auto& task : h.Tasks()) n += task.code == code;
        return n;
    }

    // Queues one task and waits until the worker took it and the window
    // handled what it posted. With a button, the task is queued by a real click
    // on it, as the user asks for it.
    void RunTask(int code, UINT button = 0) { RunTask(Task{code, {}}, button); }
    void RunTask(Task task, UINT button = 0)
    {
        const int code = task.code;
        const int before = Taken(code);
        if (button)
            ASSERT_TRUE(h.Click(button));
        else
            h.Dlg().AppendTask(std::move(task));
        ASSERT_TRUE(h.PumpUntil([&] { return Taken(code) > before; }, 15000));
        ASSERT_TRUE(h.HandlePosted());
    }

    // The version check against one case of the server.
    // asked: the user pressed "Check for updates" on the settings page.
    void Check(const std::wstring& kase, bool trusted = true, bool asked = false)
    {
        KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
            updatetest::HttpsUrl(L"/kestrova/" + kase + L"/software-upgrade/", trusted);
        const int downloads = Taken(TASK_DOWNLOAD_UPDATE);
        RunTask(TASK_CHECK_VERSION, asked ? kCheckButton : 0);
        // An accepted update runs its download from the question's handler.
        // (A test that checks again has the earlier check's download and
        // closed dialog already: only this check's download counts.)
        if (Taken(TASK_DOWNLOAD_UPDATE) > downloads) {
            ASSERT_TRUE(h.PumpUntil(
                [&] {
                    UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
                    return dialog && !IsWindow(dialog->GetSafeHwnd());
                },
                15000));
        }
        ASSERT_TRUE(h.HandlePosted());
    }

    std::wstring Installer() const { return temp_ + L"Kestrova-1.0.3.0.exe"; }

    MainWindowHarness h;
    const updatetest::ServerPorts* ports_ = nullptr;
    std::wstring temp_;
    std::vector<std::wstring> opened_;
    std::atomic<int> answer_{1};
    INT_PTR openResult_ = 42;
    std::string publisher_;
};

std::wstring DevicePageText(MainWindowHarness& h)
{
    auto* text = h.Dlg().CtlAs<WEXA::MText>(ids::device::kPageTextLabel);
    return text ? std::wstring(static_cast<const wchar_t*>(text->GetTitle())) : L"";
}

const wchar_t kNotReached[] = L"The update server could not be reached. Please try again later.";

TEST_F(UpdateTest, NoAnswerOrABadVersionTextOffersNothingAndSaysTheServerWasNotReached)
{
    // With the settings page open: the user asked, and is told.
    h.Dlg().Show(ids::main::kSettingsPanel, true);
    struct Row
    {
        const wchar_t* what;
        std::wstring url;
    };
    const Row rows[] = {
        {L"server down", L"https://127.0.0.1:" + std::to_wstring(updatetest::ClosedPort()) +
                             L"/kestrova/newer/software-upgrade/"},
        {L"HTTP error", updatetest::HttpsUrl(L"/kestrova/error/software-upgrade/", true)},
        {L"no version file", updatetest::HttpsUrl(L"/kestrova/unknown/software-upgrade/", true)},
        {L"the excluded 1.0.2.0",
         updatetest::HttpsUrl(L"/kestrova/excluded/software-upgrade/", true)},
        {L"11 characters", updatetest::HttpsUrl(L"/kestrova/long/software-upgrade/", true)},
        {L"a path", updatetest::HttpsUrl(L"/kestrova/path/software-upgrade/", true)},
        {L"letters", updatetest::HttpsUrl(L"/kestrova/letters/software-upgrade/", true)},
        {L"a zero byte", updatetest::HttpsUrl(L"/kestrova/nul/software-upgrade/", true)},
        {L"700 MB", updatetest::HttpsUrl(L"/kestrova/hugeversion/software-upgrade/", true)},
        {L"a byte a second",
         updatetest::HttpsUrl(L"/kestrova/dripversion/software-upgrade/", true)},
        {L"no answer", updatetest::HttpsUrl(L"/kestrova/stallversion/software-upgrade/", true)},
        {L"no TLS handshake", updatetest::SilentUrl(L"/kestrova/newer/software-upgrade/")},
        {L"a redirect loop",
         updatetest::HttpsUrl(L"/kestrova/loopversion/software-upgrade/", true)},
        {L"a redirect to http://",
         updatetest::HttpsUrl(L"/kestrova/httpversion/software-upgrade/", true)},
        {L"a redirect to another host",
         updatetest::HttpsUrl(L"/kestrova/otherversion/software-upgrade/", true)},
        {L"a reset", updatetest::HttpsUrl(L"/kestrova/resetversion/software-upgrade/", true)},
    };
    h.Dlg().Update().VersionDownloader().SetLimits(FastLimits());
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.what));
        KeyboardDlgTestAccess::Update(h.Dlg()).CheckResultValue() = 0;
        KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl = row.url;
        const DWORD start = GetTickCount();
        RunTask(TASK_CHECK_VERSION, kCheckButton);
        std::printf("  %-42ls %5lu ms\n", row.what,
                    static_cast<unsigned long>(GetTickCount() - start));
        // The answer is a message the worker posts as it ends the task: wait
        // until the window has shown it.
        h.PumpUntil([&] { return !h.MessageBoxRecords().empty(); }, 10000);
        EXPECT_TRUE(h.Dlg().Host().NewerVersion().empty());
        EXPECT_EQ(h.Dlg().Host().VersionCheckResult(), 3);
        ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
        EXPECT_EQ(h.MessageBoxRecords()[0].message, kNotReached);
        EXPECT_EQ(h.MessageBoxRecords()[0].title,
                  std::wstring(GetLanguageText(texts::kCheckUpdates)));
        EXPECT_EQ(DevicePageText(h), kNotReached);
        EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
        EXPECT_TRUE(FilesIn(temp_).empty());
        EXPECT_TRUE(WindowAnswers(h.Window()));
        h.ClearMessageBoxes();
    }
    h.Dlg().Update().VersionDownloader().SetLimits(HttpDownloader::Limits());
}

TEST_F(UpdateTest, AVersionTextThatIsNoVersionNeverNamesAFile)
{
    // Whatever the task carries, a download with an unchecked version fetches and writes nothing.
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/", true);
    for (const wchar_t* text : {L"..\\..\\evil", L"1.0.3.0\\x", L"", L"1..3", L"12345678901"}) {
        RunTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{text}});
        EXPECT_TRUE(FilesIn(temp_).empty()) << Narrow(text);
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(h.Exits(), 0);
    }
    EXPECT_TRUE(IsVersionText(L"1.0.3.0"));
    EXPECT_TRUE(IsVersionText(L"10"));
    EXPECT_FALSE(IsVersionText(L".1"));
    EXPECT_FALSE(IsVersionText(L"1."));
}

// Nothing newer than the running 1.0.0.1 is offered, however many parts it
// has: 1.0.0 is 1.0.0.0 (once offered, and then refused by the install step),
// and a version of five parts or with a part over 65535 is none a version
// resource can hold.
TEST_F(UpdateTest, NothingNewerIsUpToDateAndSaidSoOnlyOnTheSettingsPage)
{
    for (const wchar_t* kase : {L"same", L"older", L"parts", L"fiveparts", L"bigpart"}) {
        SCOPED_TRACE(Narrow(kase));
        h.Dlg().Show(ids::main::kSettingsPanel, false);
        Check(kase);
        EXPECT_EQ(h.Dlg().Host().VersionCheckResult(), 2);
        EXPECT_TRUE(h.MessageBoxRecords().empty());  // the start-up check stays silent
        EXPECT_EQ(DevicePageText(h), std::wstring(GetLanguageText(texts::kDevicePageText)));
        h.Dlg().Show(ids::main::kSettingsPanel, true);
        Check(kase);  // the page is shown, but the check is not the user's
        EXPECT_TRUE(h.MessageBoxRecords().empty());
        Check(kase, true, true);
        ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
        EXPECT_EQ(h.MessageBoxRecords()[0].message,
                  std::wstring(GetLanguageText(texts::kDevicePageText)));
        EXPECT_EQ(h.MessageBoxRecords()[0].title,
                  std::wstring(GetLanguageText(texts::kCheckUpdates)));
        EXPECT_EQ(h.MessageBoxRecords()[0].mode, 0);
        EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
        h.ClearMessageBoxes();
    }
}

TEST_F(UpdateTest, DecliningTheNewVersionQueuesNothing)
{
    answer_ = 2;
    Check(L"newer");
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, L"Version 1.0.3.0 is available. Update now?");
    EXPECT_EQ(h.MessageBoxRecords()[0].mode, 4);
    EXPECT_EQ(h.Dlg().Host().VersionCheckResult(), 1);
    EXPECT_EQ(DevicePageText(h), L"New version: v1.0.3.0");
    h.Pump(100);
    EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
    EXPECT_EQ(h.Dlg().UpdateDialog(), nullptr);
    // Progress without an update dialog goes nowhere.
    EXPECT_EQ(SendMessageW(h.Window(), KBM_DOWNLOAD_PROGRESS, 0, 50), 1);
}

// The offer names the version in one sentence of the window's language, as
// the owner reads it: "New version:v1.0.3.0, Update now?" was three pieces
// glued by a colon and a comma (Latin ones in the Chinese windows).
TEST_F(UpdateTest, TheOfferIsOneSentenceInEachLanguage)
{
    answer_ = 2;
    struct Row
    {
        int language;
        const wchar_t* offer;
    };
    const Row rows[] = {
        {1033, L"Version 1.0.3.0 is available. Update now?"},
        {2052,
         L"\x53D1\x73B0\x65B0\x7248\x672C 1.0.3.0\xFF0C\x662F\x5426\x7ACB\x5373"
         L"\x66F4\x65B0\xFF1F"},
        {1028,
         L"\x767C\x73FE\x65B0\x7248\x672C 1.0.3.0\xFF0C\x662F\x5426\x7ACB\x5373"
         L"\x66F4\x65B0\xFF1F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        SetCurrentLanguageId(row.language);
        h.ClearMessageBoxes();
        Check(L"newer");
        ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
        EXPECT_EQ(h.MessageBoxRecords()[0].message, row.offer);
        EXPECT_EQ(h.MessageBoxRecords()[0].title,
                  std::wstring(GetLanguageText(texts::kCheckUpdates)));
    }
    SetCurrentLanguageId(1033);
    EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
}

// The program ends for the installer, and with it the worker: each server
// case runs in a window of its own.
class UpdateDownloadTest : public UpdateTest, public ::testing::WithParamInterface<const wchar_t*>
{};

TEST_P(UpdateDownloadTest, ANewerVersionIsDownloadedWithProgressUnpackedAndStarted)
{
    const wchar_t* kase = GetParam();
    SCOPED_TRACE(Narrow(kase));
    EmptyFolder(temp_);
    const int exits = h.Exits();
    Check(kase);
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, L"Version 1.0.3.0 is available. Update now?");
    EXPECT_EQ(h.MessageBoxRecords()[0].title, L"Check for updates");
    EXPECT_EQ(h.MessageBoxRecords()[0].mode, 4);
    UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ShownPercent(), 100);  // 1684 reached the dialog
    EXPECT_FALSE(IsWindow(dialog->GetSafeHwnd()));
    // Unpacked, the package deleted, the installer started, the program ended.
    // Only the installer is taken out of the package: the one the publisher signed.
    EXPECT_EQ(FilesIn(temp_), (std::vector<std::wstring>{L"Kestrova-1.0.3.0.exe"}));
    EXPECT_EQ(updatetest::ReadFileBytes(Installer()),
              updatetest::ReadFileBytes(updatetest::SigningFile(L"installers\\publisher.exe")));
    EXPECT_EQ(SignerOfFile(Installer()), publisher_);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], Installer());
    EXPECT_EQ(h.Exits(), exits + 1);
    h.ClearMessageBoxes();
    opened_.clear();
}

// "nodigest" is a server that publishes the version and the package only.
INSTANTIATE_TEST_SUITE_P(ServerCases, UpdateDownloadTest,
                         ::testing::Values(L"newer", L"padded", L"pkgredirect", L"nodigest"));

TEST_F(UpdateTest, TwoResultsCloseTogetherAskOnce)
{
    // Two checks answered before the user replied: one question, one download.
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/", true);
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    const int before = Taken(TASK_CHECK_VERSION);
    KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
    ASSERT_TRUE(h.PumpUntil([&] { return Taken(TASK_CHECK_VERSION) == before + 2; }, 15000));
    ASSERT_TRUE(h.PumpUntil(
        [&] {
            UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
            return dialog && !IsWindow(dialog->GetSafeHwnd());
        },
        15000));
    ASSERT_TRUE(h.PumpUntil([&] { return h.Exits() > 0; }, 15000));
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 1);
    EXPECT_EQ(h.Exits(), 1);
}

TEST_F(UpdateTest, AResultHandledAfterALaterCheckNamesAndFetchesItsOwnVersion)
{
    // A check finds a newer version, and a second one, which finds none (the
    // server errs), ends before the window has handled the first's result:
    // the question names the version the first found, and that one is fetched.
    auto checkUnhandled = [&](const wchar_t* kase) {
        KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
            updatetest::HttpsUrl(std::wstring(L"/kestrova/") + kase + L"/software-upgrade/", true);
        h.Dlg().AppendTask(TASK_CHECK_VERSION);
        // The window's thread handles nothing meanwhile: the result waits.
        const DWORD start = GetTickCount();
        while (!KeyboardDlgTestAccess::Queue(h.Dlg()).IsIdle()) {
            if (GetTickCount() - start > 15000) return false;
            Sleep(5);
        }
        return true;
    };
    ASSERT_TRUE(checkUnhandled(L"newer"));
    ASSERT_TRUE(checkUnhandled(L"error"));
    // The package lies where the first check found its version.
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/", true);
    ASSERT_TRUE(h.PumpUntil(
        [&] {
            UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
            return dialog && !IsWindow(dialog->GetSafeHwnd());
        },
        15000));
    h.Pump(300);
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, L"Version 1.0.3.0 is available. Update now?");
    EXPECT_EQ(opened_, std::vector<std::wstring>{Installer()});
    EXPECT_EQ(h.Exits(), 1);
}

TEST_F(UpdateTest, APackageThatDoesNotUnpackCompletelyIsNotStarted)
{
    for (const wchar_t* kase : {L"hostile", L"corrupt"}) {
        SCOPED_TRACE(Narrow(kase));
        EmptyFolder(temp_);
        Check(kase);
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(h.Exits(), 0);
        EXPECT_FALSE(updatetest::FileExists(Installer()));
        EXPECT_FALSE(updatetest::FileExists(GetDataFolder() + L"escaped.txt"));
        EXPECT_FALSE(updatetest::FileExists(temp_ + L"Kestrova-1.0.3.0.zip"));
        // The question, then the report that the package could not be verified.
        ASSERT_EQ(h.MessageBoxRecords().size(), 2u);
        EXPECT_EQ(h.MessageBoxRecords()[1].message,
                  std::wstring(GetLanguageText(texts::kUpdatePackageNotVerified)));
        EXPECT_EQ(h.MessageBoxRecords()[1].mode, 0);
        h.ClearMessageBoxes();
    }
}

TEST_F(UpdateTest, AnInstallerThatDoesNotStartLeavesTheProgramRunningAndSaysSo)
{
    openResult_ = 2;  // the shell's "file not found"
    Check(L"newer");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(h.Exits(), 0);
    ASSERT_EQ(h.MessageBoxRecords().size(), 2u);
    EXPECT_EQ(h.MessageBoxRecords()[1].message,
              std::wstring(GetLanguageText(texts::kUpdateNotInstalled)));
    EXPECT_TRUE(IsWindow(h.Window()));
}

TEST_F(UpdateTest, EveryFailedUpdateIsToldInBoundedTimeAndLeavesNothing)
{
    struct Row
    {
        const char* what;
        const wchar_t* kase;
        int text;                   // the language text the owner reads
        uint64_t packageCap = 0;    // 0: the default
        uint64_t installerCap = 0;  // 0: the default
        bool blockTheFile = false;  // a folder where the download is written
    };
    const Row rows[] = {
        {"no package (404)", L"nopackage", 941},
        {"a reset after 300 KB", L"pkgreset", 942},
        {"a package at a byte a second", L"pkgdrip", 940},
        {"no answer to the package", L"pkgstall", 940},
        {"a length that lies", L"pkgliar", 940},
        {"a redirect to http://", L"pkghttp", 946},
        {"a redirect loop", L"pkgloop", 946},
        {"a redirect to another host", L"pkgother", 946},
        {"300 MB announced", L"pkghuge", 943},
        {"more than the cap, unannounced", L"pkgnolength", 943, 1024 * 1024},
        {"a package that is not the published one", L"tampered", texts::kUpdateDownloadDamaged},
        {"a digest that is none", L"baddigest", texts::kUpdateDownloadDamaged},
        {"an empty installer", L"empty", 943},
        {"no installer", L"noinstaller", 944},
        {"an installer larger than its cap", L"newer", 943, 0, 1000},
        {"a disk that takes nothing", L"newer", 945, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EmptyFolder(temp_);
        HttpDownloader::Limits limits = FastLimits();
        if (row.packageCap) limits.maxFileBytes = row.packageCap;
        h.Dlg().Update().PackageDownloader().SetLimits(limits);
        h.Dlg().Update().SetInstallerCap(row.installerCap ? row.installerCap
                                                          : 256ull * 1024 * 1024);
        const std::wstring blocker = temp_ + L"Kestrova-1.0.3.0.zip.part";
        if (row.blockTheFile) CreateDirectoryW(blocker.c_str(), nullptr);
        const DWORD start = GetTickCount();
        Check(row.kase);
        const DWORD took = GetTickCount() - start;
        if (row.blockTheFile) RemoveDirectoryW(blocker.c_str());
        std::printf("  %-42s %5lu ms\n", row.what, static_cast<unsigned long>(took));
        EXPECT_LT(took, 8000u);
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(h.Exits(), 0);
        ASSERT_EQ(h.MessageBoxRecords().size(), 2u);  // the question, then why it failed
        EXPECT_EQ(h.MessageBoxRecords()[1].message, std::wstring(GetLanguageText(row.text)));
        EXPECT_EQ(h.MessageBoxRecords()[1].mode, 0);
        EXPECT_TRUE(FilesIn(temp_).empty());
        UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(IsWindow(dialog->GetSafeHwnd()));
        EXPECT_TRUE(WindowAnswers(h.Window()));
        // The worker is free: the next task is taken at once.
        const int before = Taken(TASK_RELOAD_PROFILES);
        h.Dlg().AppendTask(TASK_RELOAD_PROFILES);
        EXPECT_TRUE(h.PumpUntil([&] { return Taken(TASK_RELOAD_PROFILES) > before; }, 1000));
        h.ClearMessageBoxes();
    }
    h.Dlg().Update().PackageDownloader().SetLimits(HttpDownloader::Limits());
}

TEST_F(UpdateTest, AnInstallerIsStartedOnlyWhenItsPublisherSignedIt)
{
    // Each package holds the installer the server signed for its case when it
    // started; each publishes the digest of the package it serves.
    struct Row
    {
        const char* what;
        const wchar_t* kase;
        int text;
    };
    const Row rows[] = {
        {"not signed", L"unsigned", texts::kUpdateInstallerNotSigned},
        {"another certificate of the same root", L"othersigner",
         texts::kUpdateInstallerOtherSigner},
        {"a byte changed after signing", L"changed", texts::kUpdateSignatureMismatch},
        {"an expired certificate", L"expired", texts::kUpdateCertificateNotTrusted},
        {"a certificate not yet valid", L"notyetvalid", texts::kUpdateCertificateNotTrusted},
        {"a root the system does not trust", L"rogue", texts::kUpdateCertificateNotTrusted},
        {"another program, signed by someone else", L"another", texts::kUpdateInstallerOtherSigner},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EmptyFolder(temp_);
        const std::string digest =
            "/kestrova/" + Narrow(row.kase) + "/software-upgrade///Kestrova-1.0.3.0.zip.sha256";
        const int digestsBefore = updatetest::RequestsSeen(digest);
        Check(row.kase);
        // The package matched its published digest: only the signature refused it.
        EXPECT_GT(updatetest::RequestsSeen(digest), digestsBefore);
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(h.Exits(), 0);
        ASSERT_EQ(h.MessageBoxRecords().size(), 2u);  // the question, then why it failed
        EXPECT_EQ(h.MessageBoxRecords()[1].message, std::wstring(GetLanguageText(row.text)));
        EXPECT_TRUE(FilesIn(temp_).empty());
        h.ClearMessageBoxes();
        opened_.clear();
    }
}

// A server that offers a newer version but serves, under its name, another
// program the publisher signed: the signature holds, and still the installer is
// started only when its own version is the one offered and newer than the
// program (1.0.0.1). An older installer was run.
TEST_F(UpdateTest, ASignedInstallerIsStartedOnlyAsTheOfferedNewerVersion)
{
    struct Row
    {
        const char* what;
        const wchar_t* kase;
        const wchar_t* question;
        const wchar_t* refusal;
    };
    const Row rows[] = {
        {"the publisher's older installer (1.0.0.0) served as 1.0.3.0", L"oldinstaller",
         L"Version 1.0.3.0 is available. Update now?",
         L"The update was refused: its installer is not the version the update server offered."},
        {"a program of the publisher's without a version", L"noversion",
         L"Version 1.0.3.0 is available. Update now?",
         L"The update was refused: its installer does not say which version it is."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EmptyFolder(temp_);
        Check(row.kase);
        EXPECT_TRUE(opened_.empty()) << "the installer was started";
        EXPECT_EQ(h.Exits(), 0);
        ASSERT_EQ(h.MessageBoxRecords().size(), 2u);  // the question, then why it failed
        EXPECT_EQ(h.MessageBoxRecords()[0].message, row.question);
        EXPECT_EQ(h.MessageBoxRecords()[1].message, row.refusal);
        EXPECT_EQ(h.MessageBoxRecords()[1].title, L"Check for updates");
        EXPECT_TRUE(FilesIn(temp_).empty());
        h.ClearMessageBoxes();
        opened_.clear();
    }
    // The same refusals in the owner's other languages.
    for (int language : {2052, 1028}) {
        SetCurrentLanguageId(language);
        EmptyFolder(temp_);
        Check(L"oldinstaller");
        ASSERT_EQ(h.MessageBoxRecords().size(), 2u);
        EXPECT_EQ(h.MessageBoxRecords()[1].message,
                  std::wstring(GetLanguageText(texts::kUpdateInstallerNotOfferedVersion)));
        EXPECT_NE(h.MessageBoxRecords()[1].message.find(L"版本"), std::wstring::npos)
            << "not in the owner's language";
        h.ClearMessageBoxes();
    }
    SetCurrentLanguageId(1033);
    EXPECT_TRUE(opened_.empty());
    // The check offers no 1.0.0 against 1.0.0.1; asked for it all the same,
    // the install step refuses the publisher's installer of 1.0.0.0 by the
    // same rule.
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/notnewer/software-upgrade/", true);
    EmptyFolder(temp_);
    RunTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{L"1.0.0"}});
    EXPECT_TRUE(opened_.empty()) << "the installer was started";
    EXPECT_EQ(h.Exits(), 0);
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message,
              L"The update was refused: its installer is not newer than this program.");
    EXPECT_TRUE(FilesIn(temp_).empty());
}

// The check offers what the install step takes, and only that: against the
// running 1.0.0.1, the server's 1.0.0 (another number of parts) is no offer,
// and its 1.0.0.2 is offered, fetched and started. The check offered 1.0.0,
// whose installer the install step then refused as not newer.
TEST_F(UpdateTest, TheCheckOffersOnlyWhatTheInstallStepTakes)
{
    h.Dlg().Show(ids::main::kSettingsPanel, true);
    Check(L"parts", true, true);
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message,
              std::wstring(GetLanguageText(texts::kDevicePageText)));
    EXPECT_EQ(h.MessageBoxRecords()[0].mode, 0);
    EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
    h.ClearMessageBoxes();

    EmptyFolder(temp_);
    const int exits = h.Exits();
    Check(L"nextpatch", true, true);
    ASSERT_GE(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, L"Version 1.0.0.2 is available. Update now?");
    EXPECT_EQ(h.MessageBoxRecords().size(), 1u) << "the install step refused it";
    const std::wstring installer = temp_ + L"Kestrova-1.0.0.2.exe";
    EXPECT_EQ(FilesIn(temp_), (std::vector<std::wstring>{L"Kestrova-1.0.0.2.exe"}));
    EXPECT_EQ(SignerOfFile(installer), publisher_);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], installer);
    EXPECT_EQ(h.Exits(), exits + 1);
}

TEST_F(UpdateTest, ACopyThatKnowsNoPublisherFetchesNothingAndSaysWhereToDownload)
{
    h.Dlg().Update().SetPublisher("");
    const std::string package = "/kestrova/newer/software-upgrade///Kestrova-1.0.3.0.zip";
    const int before = updatetest::RequestsSeen(package);
    Check(L"newer");
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(h.Exits(), 0);
    EXPECT_EQ(updatetest::RequestsSeen(package), before);
    EXPECT_TRUE(FilesIn(temp_).empty());
    ASSERT_EQ(h.MessageBoxRecords().size(), 2u);
    EXPECT_EQ(
        h.MessageBoxRecords()[1].message,
        L"This copy of the program cannot verify updates, so it does not install them. "
        L"Download the new version from " +
            updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/Kestrova-1.0.3.0.zip", true));
}

TEST_F(UpdateTest, AServerWhoseCertificateIsNotTrustedIsToldAsSuch)
{
    const std::wstring told =
        L"The update server's identity could not be confirmed: its certificate is not trusted.";
    // The owner's check, from the settings page.
    h.Dlg().Show(ids::main::kSettingsPanel, true);
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/", false);
    RunTask(TASK_CHECK_VERSION, kCheckButton);
    h.PumpUntil([&] { return !h.MessageBoxRecords().empty(); }, 10000);
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, told);
    EXPECT_EQ(DevicePageText(h), told);
    EXPECT_EQ(Taken(TASK_DOWNLOAD_UPDATE), 0);
    h.ClearMessageBoxes();
    // A download from it.
    RunTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{L"1.0.3.0"}});
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(FilesIn(temp_).empty());
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message, told);
}

TEST_F(UpdateTest, AnUpdateFromAPlainHttpServerIsNeverFetched)
{
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpUrl(L"/kestrova/newer/software-upgrade/");
    RunTask(Task{TASK_DOWNLOAD_UPDATE, UpdateVersionData{L"1.0.3.0"}});
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(FilesIn(temp_).empty());
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message,
              std::wstring(GetLanguageText(texts::kUpdateNotOverHTTPSFromUpdate)));
}

TEST_F(UpdateTest, TheOwnersCheckAnswersWithItsOwnResult)
{
    // The start-up check is still waiting for a silent server when the owner
    // presses "Check for updates": the answer is the button's check's own.
    h.Dlg().Show(ids::main::kSettingsPanel, true);
    HttpDownloader::Limits limits = FastLimits();
    h.Dlg().Update().VersionDownloader().SetLimits(limits);
    h.Dlg().Update().VersionDownloader().Stop();  // not running: the next check's start shows
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/stallversion/software-upgrade/", true);
    const int before = Taken(TASK_CHECK_VERSION);
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    ASSERT_TRUE(
        h.PumpUntil([&] { return h.Dlg().Update().VersionDownloader().IsRunning(); }, 5000));
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::HttpsUrl(L"/kestrova/same/software-upgrade/", true);
    ASSERT_TRUE(h.Click(kCheckButton));
    ASSERT_TRUE(h.PumpUntil([&] { return Taken(TASK_CHECK_VERSION) >= before + 2; }, 15000));
    ASSERT_TRUE(h.HandlePosted());  // the checks' results
    ASSERT_EQ(h.MessageBoxRecords().size(), 1u);
    EXPECT_EQ(h.MessageBoxRecords()[0].message,
              std::wstring(GetLanguageText(texts::kDevicePageText)));
    h.Dlg().Update().VersionDownloader().SetLimits(HttpDownloader::Limits());
}

// Runs the check of a package case that the server never finishes, with the
// program's own bounds, and calls `act` once the download is under way (its
// dialog shows `percent` or more: 2 once asked for, 10 once the answer is in).
// Returns what `act` returned.
class StalledDownload : public UpdateTest
{
protected:
    template <class Act>
    bool WhileDownloading(const wchar_t* kase, Act act, int percent = 10)
    {
        h.Dlg().Update().PackageDownloader().SetLimits(HttpDownloader::Limits());
        KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
            updatetest::HttpsUrl(std::wstring(L"/kestrova/") + kase + L"/software-upgrade/", true);
        bool acted = false, result = false;
        testutil::EveryTick tick([&] {
            UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
            if (acted || !dialog || !IsWindow(dialog->GetSafeHwnd())) return false;
            if (dialog->ShownPercent() < percent) return false;
            acted = true;
            result = act(*dialog);
            return true;
        });
        h.Dlg().AppendTask(TASK_CHECK_VERSION);
        EXPECT_TRUE(h.PumpUntil([&] { return acted; }, 15000)) << "the download never started";
        return result;
    }
};

TEST_F(StalledDownload, CancelEndsTheDownloadAtOnceAndDeletesWhatCame)
{
    DWORD clicked = 0;
    WhileDownloading(L"pkgliar", [&](UpdateProcessDlg& dialog) {
        WEXA::MControl* cancel = dialog.GetControl(UpdateProcessDlg::kCancelId);
        if (!cancel) return false;
        EXPECT_TRUE(updatetest::FileExists(temp_ + L"Kestrova-1.0.3.0.zip.part"));
        const CPoint at = CRect(cancel->GetRect()).CenterPoint();
        const LPARAM point = MAKELPARAM(at.x, at.y);
        clicked = GetTickCount();
        SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
        SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONUP, 0, point);
        return true;
    });
    ASSERT_TRUE(h.PumpUntil([&] { return Taken(TASK_DOWNLOAD_UPDATE) > 0; }, 10000));
    const DWORD took = GetTickCount() - clicked;
    std::printf("  cancel to the worker's end: %lu ms\n", static_cast<unsigned long>(took));
    EXPECT_LT(took, 2000u);  // a server that never sends: the stall bound alone is 30 s
    h.Pump(200);
    EXPECT_TRUE(FilesIn(temp_).empty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(h.Exits(), 0);
    EXPECT_EQ(h.MessageBoxRecords().size(), 1u);  // the question; a cancel is not reported
    EXPECT_TRUE(WindowAnswers(h.Window()));
}

// The tray menu's Exit while a download waits for a server that stalls or
// drips: the program ends within two seconds (the exit is counted by the
// harness), its worker ended, nothing left in temp\.
class ExitWhileDownloading : public StalledDownload,
                             public ::testing::WithParamInterface<const wchar_t*>
{};

TEST_P(ExitWhileDownloading, EndsTheProgramAtOnce)
{
    DWORD asked = 0;
    WhileDownloading(
        GetParam(),
        [&](UpdateProcessDlg&) {
            asked = GetTickCount();
            PostMessageW(h.Window(), WM_COMMAND, 100, 0);
            return true;
        },
        2);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Exits() > 0; }, 10000));
    std::printf("  exit to the end: %lu ms\n", static_cast<unsigned long>(GetTickCount() - asked));
    EXPECT_LT(GetTickCount() - asked, 2000u);
    EXPECT_FALSE(h.Dlg().IsRunning());  // the worker has ended
    if (UpdateProcessDlg* dialog = h.Dlg().UpdateDialog()) dialog->RequestClose(IDOK);
    h.Pump(200);
    EXPECT_TRUE(FilesIn(temp_).empty());
}

INSTANTIATE_TEST_SUITE_P(ServerCases, ExitWhileDownloading,
                         ::testing::Values(L"pkgstall", L"pkgdrip", L"pkgliar"));

TEST_F(UpdateTest, AStalledCheckHoldsTheKeyboardsTasksBackNoLongerThanItsBound)
{
    // The check runs on the worker, bounded: a task queued behind a check
    // that waits for a silent server runs once the check's deadline is over.
    HttpDownloader::Limits limits = FastLimits();  // a 2 s deadline
    h.Dlg().Update().VersionDownloader().SetLimits(limits);
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::SilentUrl(L"/kestrova/newer/software-upgrade/");
    const int before = Taken(TASK_RELOAD_PROFILES);
    const DWORD start = GetTickCount();
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    h.Dlg().AppendTask(TASK_RELOAD_PROFILES);
    ASSERT_TRUE(h.PumpUntil([&] { return Taken(TASK_RELOAD_PROFILES) > before; }, 10000));
    EXPECT_LT(GetTickCount() - start, limits.textDeadlineMs + 1000);
    EXPECT_TRUE(h.MessageBoxRecords().empty());  // nobody asked: nothing said
    h.Dlg().Update().VersionDownloader().SetLimits(HttpDownloader::Limits());
}

TEST_F(UpdateTest, ExitDuringAStalledCheckEndsAtOnce)
{
    h.Dlg().Update().VersionDownloader().SetLimits(HttpDownloader::Limits());
    h.Dlg().Update().VersionDownloader().Stop();
    KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
        updatetest::SilentUrl(L"/kestrova/newer/software-upgrade/");
    h.Dlg().AppendTask(TASK_CHECK_VERSION);
    ASSERT_TRUE(
        h.PumpUntil([&] { return h.Dlg().Update().VersionDownloader().IsRunning(); }, 5000));
    const DWORD asked = GetTickCount();
    PostMessageW(h.Window(), WM_COMMAND, 100, 0);
    ASSERT_TRUE(h.PumpUntil([&] { return h.Exits() > 0; }, 10000));
    std::printf("  exit to the end: %lu ms\n", static_cast<unsigned long>(GetTickCount() - asked));
    EXPECT_LT(GetTickCount() - asked, 2000u);
    EXPECT_TRUE(h.MessageBoxRecords().empty());
}

// The update's progress dialog never stays open for ever: a download task
// that a device change flushes from the queue closes it (and the user hears
// that the update did not happen), and the user can close it at any time.
class UpdateDialogEnd : public UpdateTest
{
protected:
    // Runs the check of a newer version; `whileOpen` runs on every tick of the
    // dialog's modal loop until it returns true. Returns false when the dialog
    // was still open after five seconds (it is then closed by the test).
    bool RunWithDialog(const std::function<bool(UpdateProcessDlg&)>& whileOpen)
    {
        // The question is answered with "yes" and the worker held, so that
        // the download task waits in the queue while its dialog opens.
        h.RecordMessageBoxes([this](const Prompt& box) {
            if (box.mode == 4) KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;
            return answer_.load();
        });
        KeyboardDlgTestAccess::Config(h.Dlg()).upgradeUrl =
            updatetest::HttpsUrl(L"/kestrova/newer/software-upgrade/", true);
        bool stuck = false;
        DWORD opened = 0;
        bool done = false;
        testutil::EveryTick tick([&] {
            UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
            if (!dialog || !IsWindow(dialog->GetSafeHwnd())) return false;
            if (!opened) opened = GetTickCount();
            if (!done) done = whileOpen(*dialog);
            if (GetTickCount() - opened > 5000) {
                stuck = true;
                dialog->RequestClose(IDABORT);
                return true;
            }
            return false;
        });
        const int before = Taken(TASK_CHECK_VERSION);
        h.Dlg().AppendTask(TASK_CHECK_VERSION);
        EXPECT_TRUE(h.PumpUntil([&] { return Taken(TASK_CHECK_VERSION) > before; }, 15000));
        EXPECT_TRUE(h.PumpUntil(
            [&] {
                UpdateProcessDlg* dialog = h.Dlg().UpdateDialog();
                return dialog && !IsWindow(dialog->GetSafeHwnd());
            },
            15000));
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
        h.Pump(300);
        return !stuck;
    }
};

TEST_F(UpdateDialogEnd, ADownloadDroppedByADeviceChangeClosesItsDialog)
{
    EmptyFolder(temp_);
    const bool closed = RunWithDialog([&](UpdateProcessDlg&) {
        // A keyboard arrives: its task, ahead of the download in the queue,
        // empties the queue.
        KeyboardDlgTestAccess::Queue(h.Dlg()).Clear();
        h.Dlg().AppendTask(TASK_DEVICE_ARRIVED);
        h.Dlg().AppendTask(TASK_DOWNLOAD_UPDATE);
        KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 0;
        return true;
    });
    EXPECT_TRUE(closed) << "the dialog stayed open";
    int performed = 0;
    for (const auto& task : h.Tasks())
        performed += task.code == TASK_DOWNLOAD_UPDATE && task.performed;
    EXPECT_EQ(performed, 0);
    ASSERT_EQ(h.MessageBoxRecords().size(), 2u);
    EXPECT_EQ(h.MessageBoxRecords()[1].message,
              std::wstring(GetLanguageText(texts::kUpdateNotInstalled)));
    EXPECT_TRUE(FilesIn(temp_).empty());
    EXPECT_EQ(h.Exits(), 0);
}

TEST_F(UpdateDialogEnd, TheUserClosesTheDialogAndNothingIsInstalled)
{
    EmptyFolder(temp_);
    const bool closed = RunWithDialog([&](UpdateProcessDlg& dialog) {
        // A real click on the dialog's Cancel button.
        WEXA::MControl* cancel = dialog.GetControl(UpdateProcessDlg::kCancelId);
        if (!cancel) return false;
        const CPoint at = CRect(cancel->GetRect()).CenterPoint();
        const LPARAM point = MAKELPARAM(at.x, at.y);
        SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
        SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONUP, 0, point);
        return true;
    });
    EXPECT_TRUE(closed) << "the dialog has no way out";
    // The download task runs after the dialog closed: it fetches nothing.
    ASSERT_TRUE(h.PumpUntil([&] { return Taken(TASK_DOWNLOAD_UPDATE) > 0; }, 15000));
    h.Pump(300);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(h.Exits(), 0);
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST(UpdateProcessDialog, CaptionAndBarFollowThePercentage)
{
    SetCurrentLanguageId(1033);
    UpdateProcessDlg dialog;
    ASSERT_NE(dialog.Create(nullptr, kUpdateDlgWindowName, 0x96020000, 0x80, CRect(0, 0, 360, 140)),
              nullptr);
    ASSERT_NE(dialog.m_captionText, nullptr);
    ASSERT_NE(dialog.m_progress, nullptr);
    EXPECT_EQ(CRect(dialog.m_captionText->GetRect()), CRect(10, 30, 340, 50));
    EXPECT_EQ(CRect(dialog.m_progress->GetRect()), CRect(10, 60, 340, 80));
    EXPECT_EQ(dialog.m_progress->GetMaxProgress(), 100);
    struct Row
    {
        int percent, bar;
        const wchar_t* caption;
    };
    const Row rows[] = {{45, 45, L"Downloading: 45%"},
                        {120, 100, L"Downloading: 120%"},
                        {-5, 100, L"Downloading: -5%"},
                        {0, 0, L"Downloading: 0%"}};
    for (const Row& row : rows) {
        dialog.SetProgress(row.percent);
        EXPECT_EQ(dialog.m_progress->GetProgress(), row.bar) << row.percent;
        EXPECT_EQ(std::wstring(dialog.m_captionText->GetTitle()), row.caption);
    }
    // A close request made before the modal run is kept and ends it.
    dialog.RequestClose(IDOK);
    EXPECT_EQ(dialog.ShowModal(SW_SHOWNOACTIVATE), UINT(IDOK));
    EXPECT_FALSE(IsWindow(dialog.GetSafeHwnd()));
    EXPECT_EQ(dialog.m_progress, nullptr);
}

}  // namespace
