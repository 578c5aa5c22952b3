// WinINet is held only while a transfer or one of its reader threads needs it.
//
// Every answer here ends its connection ("?close", or no answer at all): WinINet keeps
// an open connection for a next request, and Wine's WinINet keeps itself loaded as
// long as it keeps one, so this program makes no transfer that would leave one.
#include <gtest/gtest.h>

#include "services/update/HttpDownloader.h"
#include "UpdateTestServer.h"

#include <wininet.h>

#include <string>

using namespace updatetest;

namespace {

bool WinInetLoaded()
{
    return GetModuleHandleW(L"wininet.dll") != nullptr;
}

// A reader thread lets the library go as it ends, just after its caller has the
// result: waits for that, at most 20 s.
bool WinInetGoes()
{
    for (int i = 0; i < 1000 && WinInetLoaded(); ++i) Sleep(20);
    return !WinInetLoaded();
}

// The downloader connects directly, so that no proxy setting of the machine stands
// between it and the local server.
class DirectDownloader : public HttpDownloader
{
protected:
    DWORD AccessType() const override { return INTERNET_OPEN_TYPE_DIRECT; }
};

class WinInetUnloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_NE(Server(&error), nullptr) << error;
    }

    DirectDownloader downloader;
    DownloadFolder folder;
    std::wstring package = folder / L"Kestrova-1.0.3.0.zip";
};

TEST_F(WinInetUnloadTest, EachTransferLoadsWinInetAndTheLastLetsItGo)
{
    ASSERT_FALSE(WinInetLoadedAtStart());
    CString text;
    ASSERT_EQ(downloader.GetText(HttpUrl(L"/software-upgrade/version?close").c_str(), text),
              HttpDownloader::kDone);
    EXPECT_STREQ(text, L"1.0.3.0");
    EXPECT_TRUE(WinInetGoes());
    // Loaded again by the next transfer, over TLS too, and let go again.
    ASSERT_EQ(downloader.DownloadFile(HttpsUrl(L"/size/300000?close", true).c_str(),
                                      package.c_str(), nullptr),
              HttpDownloader::kDone);
    EXPECT_TRUE(ReadFileBytes(package) == Pattern(300000));
    EXPECT_TRUE(WinInetGoes());
    // A transfer that fails lets it go as well.
    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/version";
    EXPECT_EQ(downloader.GetText(refused.c_str(), text), HttpDownloader::kFailed);
    EXPECT_EQ(downloader.LastFailure(), HttpDownloader::Failure::kUnreachable);
    EXPECT_TRUE(WinInetGoes());
}

// A caller that stops waiting lets its reader go while the reader is still inside
// WinINet: the library stays until that reader has left it, whatever other transfers
// begin and end meanwhile.
TEST_F(WinInetUnloadTest, AReaderLetGoByItsCallerKeepsWinInetUntilItLeaves)
{
    HttpDownloader::Limits limits;  // the program's own WinINet time-outs, far longer
    limits.answerMs = 300;
    downloader.SetLimits(limits);
    CString text = L"unchanged";
    const int holds = RequestsSeen("/hold");  // the server outlives a test
    EXPECT_EQ(downloader.GetText(HttpUrl(L"/hold").c_str(), text), HttpDownloader::kFailed);
    EXPECT_EQ(downloader.LastFailure(), HttpDownloader::Failure::kTimedOut);
    // The request is at the server, which holds its answer: the reader waits in WinINet.
    ASSERT_TRUE(WaitForRequests("/hold", holds + 1, 10000));
    EXPECT_TRUE(WinInetLoaded());

    // Another transfer from start to end: its end does not free the library.
    DirectDownloader other;
    ASSERT_EQ(other.DownloadFile(HttpUrl(L"/size/30000?close").c_str(), package.c_str(), nullptr),
              HttpDownloader::kDone);
    EXPECT_TRUE(ReadFileBytes(package) == Pattern(30000));
    Sleep(200);  // time for that transfer's reader to end, were it to free the library
    EXPECT_TRUE(WinInetLoaded());

    // The server closes the held connection: the reader leaves WinINet, then lets it go.
    CString answer;
    ASSERT_EQ(other.GetText(HttpUrl(L"/let-go?close").c_str(), answer), HttpDownloader::kDone);
    EXPECT_TRUE(WinInetGoes());
    EXPECT_STREQ(text, L"unchanged");
    // And the next transfer works.
    ASSERT_EQ(downloader.GetText(HttpUrl(L"/software-upgrade/version?close").c_str(), text),
              HttpDownloader::kDone);
    EXPECT_STREQ(text, L"1.0.3.0");
    EXPECT_TRUE(WinInetGoes());
}

}  // namespace
