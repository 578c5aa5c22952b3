// The installer's signature check on the programs the local update server signed
// with its test certificate authority, whose root the server's helper trusts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "UpdateTestServer.h"
#include "services/update/InstallerSignature.h"

using namespace updatetest;

namespace {

// Checks how the installer signature check classifies programs signed by the local test server,
// and how a signer's digest is read and normalized. The fixture starts the server, or reuses the
// running one, and fetches the publisher's digest before each of its tests. Paths come from the
// server's signing folder, and the dated copies are made in a temporary folder. The thumbprint
// test at the end works on plain strings and needs no server.
class InstallerSignatureTest : public ::testing::Test
{
protected:
    // The server must be up first, because the thumbprint is read from a file in its work folder.
    // An empty digest means there was no signed installer, so the length assertion stops the test
    // before any row is compared.
    void SetUp() override
    {
        std::string error;
        ASSERT_NE(Server(&error), nullptr) << error;
        publisher = PublisherThumbprint();
        ASSERT_EQ(publisher.size(), 64u);
    }

    static std::wstring Installer(const wchar_t* kase)
    {
        return SigningFile(std::wstring(L"installers\\") + kase + L".exe");
    }

    // A copy of a case's installer whose file times lie `days` from now.
    static std::wstring Dated(const DownloadFolder& folder, const wchar_t* kase, int days)
    {
        const std::wstring copy = folder / (std::wstring(kase) + L"-dated.exe");
        EXPECT_TRUE(WriteFileBytes(copy, ReadFileBytes(Installer(kase))));
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t = {{now.dwLowDateTime, now.dwHighDateTime}};
        // FILETIME counts units of 100 ns, 10,000,000 to the second, so -5 days adds
        // -4,320,000,000,000. The negative value wraps in the unsigned sum and so subtracts
        // correctly.
        t.QuadPart += int64_t(days) * 24 * 3600 * 10000000LL;
        const FILETIME when = {t.LowPart, t.HighPart};
        // Access to the attributes is enough to set the times, and the signed bytes stay
        // untouched. The handle shares nothing, so it has to be closed before the copy is checked.
        HANDLE file =
            CreateFileW(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, &when, &when, &when));
        CloseHandle(file);
        return copy;
    }

    std::string publisher;
};

TEST_F(InstallerSignatureTest, OnlyThePublishersUnchangedSignatureFromATrustedRootPasses)
{
    DownloadFolder folder;
    const std::wstring notAProgram = folder / L"setup.exe";
    ASSERT_TRUE(WriteFileBytes(notAProgram, "MZ" + Pattern(5000)));
    struct Row
    {
        const char* what;
        std::wstring path;
        SignatureCheck expected;
    };
    // The dated copies are written while this table is built. `folder` has to outlive the loop
    // below, since its destructor deletes them.
    const Row rows[] = {
        {"the publisher's", Installer(L"publisher"), SignatureCheck::kTrusted},
        {"not signed", Installer(L"unsigned"), SignatureCheck::kNotSigned},
        {"a few bytes that are no program", notAProgram, SignatureCheck::kNotSigned},
        {"another certificate of the same root", Installer(L"othersigner"),
         SignatureCheck::kOtherSigner},
        {"a byte changed after signing", Installer(L"changed"), SignatureCheck::kMismatch},
        {"an expired certificate", Installer(L"expired"), SignatureCheck::kUntrusted},
        {"a certificate not yet valid", Installer(L"notyetvalid"), SignatureCheck::kUntrusted},
        {"a root nobody trusts", Installer(L"rogue"), SignatureCheck::kUntrusted},
        {"no root at all", Installer(L"rogueleaf"), SignatureCheck::kUntrusted},
        // A signature without a timestamp is judged now, whatever the file's date.
        {"expired, the file dated when it was valid", Dated(folder, L"expired", -5),
         SignatureCheck::kUntrusted},
        {"not yet valid, the file dated when it will be", Dated(folder, L"notyetvalid", 20),
         SignatureCheck::kUntrusted},
        {"the publisher's, the file dated before it was valid", Dated(folder, L"publisher", -300),
         SignatureCheck::kTrusted},
        {"another program, signed by someone else", Installer(L"another"),
         SignatureCheck::kOtherSigner},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CheckInstallerSignature(row.path, publisher), row.expected) << row.what;
        // Without a publisher nothing passes, the publisher's own installer neither.
        EXPECT_EQ(CheckInstallerSignature(row.path, ""), SignatureCheck::kNoPublisher) << row.what;
    }
}

TEST_F(InstallerSignatureTest, TheSignerOfAFileIsItsCertificatesDigest)
{
    EXPECT_EQ(SignerOfFile(Installer(L"publisher")), publisher);
    // Reading the signer does not judge validity: the expired certificate still gives its 64
    // digits, though the check above calls the same file untrusted.
    EXPECT_EQ(SignerOfFile(Installer(L"expired")).size(), 64u);
    EXPECT_NE(SignerOfFile(Installer(L"othersigner")), publisher);
    EXPECT_EQ(SignerOfFile(Installer(L"unsigned")), "");
    EXPECT_EQ(SignerOfFile(L"C:\\no such folder\\setup.exe"), "");
}

TEST(PublisherThumbprint, IsWrittenInAnyCaseWithBlanksOrColons)
{
    const std::string hex(64, 'a');
    std::string spaced, upper(64, 'A');
    // Builds "aa:aa:...", 32 pairs with 31 colons, 95 characters in all; the first pair gets no
    // colon.
    for (size_t i = 0; i < 64; i += 2) spaced += (i ? ":" : "") + hex.substr(i, 2);
    EXPECT_EQ(NormalizeThumbprint(hex), hex);
    EXPECT_EQ(NormalizeThumbprint(upper), hex);
    EXPECT_EQ(NormalizeThumbprint(spaced), hex);
    EXPECT_EQ(NormalizeThumbprint(" " + hex + " "), hex);
    EXPECT_EQ(NormalizeThumbprint(hex.substr(1)), "");        // 63 digits
    EXPECT_EQ(NormalizeThumbprint(hex + "a"), "");            // 65
    // Still 64 characters long, so the length alone cannot refuse it.
    EXPECT_EQ(NormalizeThumbprint(hex.substr(1) + "g"), "");  // not a digit
    EXPECT_EQ(NormalizeThumbprint(""), "");
}

}  // namespace
