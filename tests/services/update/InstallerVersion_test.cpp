// The installer's own version against the version the update server offered and
// the running program's, on the programs the local update server signed: its
// installer of the offered version 1.0.3.0, its installer of 1.0.0.2, the
// publisher's older installer (1.0.0.0) and a program of the publisher's
// without a version resource; and the one rule for "newer" that the version
// check and the install step share.
#include <gtest/gtest.h>

#include <string>

#include "UpdateTestServer.h"
#include "services/update/InstallerSignature.h"
#include "services/update/InstallerVersion.h"

using namespace updatetest;

namespace {

std::wstring Installer(const wchar_t* kase)
{
    return SigningFile(std::wstring(L"installers\\") + kase + L".exe");
}

class InstallerVersionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_NE(Server(&error), nullptr) << error;
    }
};

TEST_F(InstallerVersionTest, OnlyTheOfferedVersionNewerThanTheProgramPasses)
{
    // Each of them the publisher signed: the signature alone lets them all through.
    for (const wchar_t* kase : {L"publisher", L"oldinstaller", L"noversion"})
        EXPECT_EQ(CheckInstallerSignature(Installer(kase), PublisherThumbprint()),
                  SignatureCheck::kTrusted)
            << testing::PrintToString(std::wstring(kase));
    FileVersion version{};
    ASSERT_TRUE(ReadFileVersion(Installer(L"publisher"), version));
    EXPECT_EQ(version, (FileVersion{1, 0, 3, 0}));
    ASSERT_TRUE(ReadFileVersion(Installer(L"oldinstaller"), version));
    EXPECT_EQ(version, (FileVersion{1, 0, 0, 0}));
    EXPECT_FALSE(ReadFileVersion(Installer(L"noversion"), version));

    struct Row
    {
        const wchar_t* installer;
        const wchar_t* offered;
        const wchar_t* running;
        VersionCheck result;
    } rows[] = {
        {L"publisher", L"1.0.3.0", L"1.0.0.1", VersionCheck::kNewer},
        {L"publisher", L"1.0.3", L"1.0.0.1", VersionCheck::kNewer},  // the parts left out are 0
        {L"nextpatch", L"1.0.0.2", L"1.0.0.1", VersionCheck::kNewer},
        // An older installer the publisher signed, served under the offered name.
        {L"oldinstaller", L"1.0.3.0", L"1.0.0.1", VersionCheck::kNotOffered},
        // Offered as what it is, but older than the program (or the same).
        {L"oldinstaller", L"1.0.0", L"1.0.0.1", VersionCheck::kNotNewer},
        {L"publisher", L"1.0.3.0", L"1.0.3.0", VersionCheck::kNotNewer},
        {L"publisher", L"1.0.3.0", L"1.1", VersionCheck::kNotNewer},
        {L"publisher", L"1.0.3.0", L"", VersionCheck::kNotNewer},  // no version to be newer than
        {L"noversion", L"1.0.3.0", L"1.0.0.1", VersionCheck::kNoVersion},
        // Offered texts no version resource can hold.
        {L"publisher", L"1.0.3.0.0", L"1.0.0.1", VersionCheck::kNotOffered},
        {L"publisher", L"1.0.65539.0", L"1.0.0.1", VersionCheck::kNotOffered},
        {L"publisher", L"1.0.3.", L"1.0.0.1", VersionCheck::kNotOffered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(std::wstring(row.installer)) << " offered "
                     << testing::PrintToString(std::wstring(row.offered)) << " running "
                     << testing::PrintToString(std::wstring(row.running)));
        EXPECT_EQ(CheckInstallerVersion(Installer(row.installer), row.offered, row.running),
                  row.result);
    }
    EXPECT_EQ(CheckInstallerVersion(L"C:\\no such installer.exe", L"1.0.3.0", L"1.0.0.1"),
              VersionCheck::kNoVersion);
}

// Against the running 1.0.0.1 and others: the parts a text leaves out are 0,
// and a text no version resource can hold is never newer, nor newer than.
TEST(IsNewerVersion, OneRuleForTheCheckAndTheInstallStep)
{
    struct Row
    {
        const wchar_t* offered;
        const wchar_t* running;
        bool newer;
    } rows[] = {
        {L"1.0.0", L"1.0.0.1", false},  // 1.0.0.0: another number of parts, older
        {L"1.0.0.2", L"1.0.0.1", true},
        {L"1.0.1", L"1.0.0.1", true},
        {L"2", L"1.9.9.9", true},
        {L"1.0.0.1", L"1.0.0.1", false},
        {L"1.0.0.0", L"1", false},          // the same version
        {L"1.0.10", L"1.0.9.9", true},      // numbers, not text
        {L"1.0.0.1.1", L"1.0.0.1", false},  // five parts
        {L"1.0.70000", L"1.0.0.1", false},  // a part over 65535
        {L"1.0.65535", L"1.0.0.1", true},
        {L"1.0.3.0a", L"1.0.0.1", false},
        {L" 1.0.3", L"1.0.0.1", false},
        {L"1..3", L"1.0.0.1", false},
        {L"", L"1.0.0.1", false},
        {L"1.0.3.0", L"", false},  // no running version to be newer than
        {L"1.0.3.0", L"1.0.0.1.0", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsNewerVersion(row.offered, row.running), row.newer)
            << testing::PrintToString(std::wstring(row.offered)) << " against "
            << testing::PrintToString(std::wstring(row.running));
}

}  // namespace
