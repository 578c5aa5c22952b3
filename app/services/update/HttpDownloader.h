#pragma once
// Update transport: version comparison, a small text GET and a file download over
// WinINet that reports its progress to a window.
//
// Every transfer is bounded: connect, send and receive time-outs on the session, a
// time within which the server must answer, a whole-request deadline for texts, a
// least amount of data a download must bring in each stall period, a size cap for
// texts and files, and at most a few redirects, each followed by hand and only to the
// same scheme, host and port as the address asked for.
//
// The network calls run on a reader thread of their own; the calling thread waits for
// its data and writes the file. Stop (from any thread) therefore ends a transfer at
// once, whatever the server does: the caller lets the reader go (it ends by itself when
// its blocked call returns, and touches nothing of the caller's after that) and deletes
// what it wrote.
//
// WinINet is loaded only while a transfer needs it (WinInetLibrary): each transfer
// takes it, and the last transfer or reader thread to end frees it again; a system
// where it cannot be loaded has no network: every transfer ends in kNoInternet.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "CString.h"

// Window message posted by HttpDownloader::DownloadFile: wParam 0, lParam = progress 0..100.
constexpr UINT WM_KESTROVA_DOWNLOAD_PROGRESS = 1684;

class HttpDownloader
{
public:
    // Results of GetText and DownloadFile.
    enum Result {
        kStopped = -2,    // stopped by Stop() or the cancel flag; nothing is kept
        kFailed = -1,     // see LastFailure()
        kNoInternet = 0,  // no WinINet session (or no WinINet)
        kDone = 1,
    };

    // Why the last transfer did not end in kDone.
    enum class Failure {
        kNone,
        kUnreachable,      // no connection (refused, no such host)
        kUntrustedServer,  // the server's certificate is not trusted for its name
        kTimedOut,         // no answer in time, or the data stalled
        kNotFound,         // HTTP 404 or 410
        kServerError,      // any other status that is not 2xx
        kInterrupted,      // the connection broke, or ended before the announced length
        kTooLarge,         // the body is larger than the cap
        kBadText,          // a text body holding a zero byte
        kRedirectRefused,  // too many redirects, or one to another scheme, host or port
        kWriteFailed,      // the file could not be created or written (a full disk)
        kStopped,          // Stop() or the cancel flag
    };

    struct Limits
    {
        DWORD connectTimeoutMs = 10000;  // InternetSetOption, per connection attempt
        DWORD sendTimeoutMs = 10000;
        DWORD receiveTimeoutMs = 15000;
        // The server's answer (headers) after the request, and a whole text request
        // with its redirects: a version check that stalls holds the worker's other
        // tasks back this long at most.
        DWORD answerMs = 10000;
        DWORD textDeadlineMs = 10000;
        // A download that brings fewer than stallBytes in any stallMs fails.
        DWORD stallMs = 30000;
        uint64_t stallBytes = 4096;
        uint64_t maxTextBytes = 256;  // a version or a digest is a few dozen bytes
        // Packages: the installer with its files is a few dozen megabytes; four times
        // the largest that could reasonably come, far below what a disk or the 32-bit
        // address space would miss, and never held in memory.
        uint64_t maxFileBytes = 128ull * 1024 * 1024;
        int maxRedirects = 3;
    };

    static constexpr DWORD kReadSize = 10240;
    static const char kUserAgent[];
    static const char kRequestHeaders[];
    // RELOAD | NO_CACHE_WRITE | PRAGMA_NOCACHE | NO_AUTO_REDIRECT
    static constexpr DWORD kOpenFlags = 0x84200100;

    HttpDownloader();
    virtual ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // Fetches a text body (UTF-8 on the wire) of at most maxTextBytes without a zero
    // byte. On kDone, text receives it; otherwise text is left unchanged.
    int GetText(const wchar_t* url, CString& text);

    // Downloads url into path, posting progress to notify (may be null). The body is
    // written under a temporary name beside path and moved there only when complete:
    // whatever ends it early (failure or stop) leaves no file.
    int DownloadFile(const wchar_t* url, const wchar_t* path, HWND notify);

    // May be called from any thread: the running transfer ends at once with kStopped.
    void Stop();
    bool IsRunning() const { return running_.load(); }
    Failure LastFailure() const { return failure_; }

    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& GetLimits() const { return limits_; }
    // A flag another object owns: while it reads 0, every transfer stops at once (the
    // worker's running flag: its stop ends any network wait). Null for none.
    void SetCancelFlag(const std::atomic<int>* flag) { cancelFlag_ = flag; }
    // A flag another object owns: while it reads true, every transfer stops at once
    // (the owner's cancel, which may come between two transfers). Null for none.
    void SetStopFlag(const std::atomic<bool>* flag) { stopFlag_ = flag; }

    struct Reader;  // the network side of one transfer (its own thread)

protected:
    // Access type for InternetOpen: the preconfigured settings, without auto-proxy
    // discovery unless the system reports a proxy connection.
    virtual DWORD AccessType() const;
    // Writes one block of a download; returns false when not everything was written.
    virtual bool WriteBlock(HANDLE file, const void* data, DWORD size);

private:
    void Post(HWND notify, int progress);
    bool ShouldStop() const;
    // Starts a reader for url; null when no thread could be started.
    std::shared_ptr<Reader> StartReader(const wchar_t* url, uint64_t cap);

    std::atomic<bool> running_{false};
    HANDLE wake_ = nullptr;  // auto-reset: Stop() wakes the waiting caller
    const std::atomic<int>* cancelFlag_ = nullptr;
    const std::atomic<bool>* stopFlag_ = nullptr;
    Limits limits_;
    Failure failure_ = Failure::kNone;
    int lastProgress_ = 0;
};
