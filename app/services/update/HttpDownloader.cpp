// HttpDownloader: the text GET and the file download with
// its progress messages.
#include "services/update/HttpDownloader.h"

#include "services/TextConvert.h"
#include "services/update/WinInetLibrary.h"

#include <process.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

const char HttpDownloader::kUserAgent[] = "IIC2.0/PC 5.5.0000";
const char HttpDownloader::kRequestHeaders[] = "Accept: */*\r\n\r\n";

namespace {

// ---- WinINet handles --------------------------------------------------------------

class InternetHandle
{
public:
    explicit InternetHandle(const WinInetLibrary& net, HINTERNET h = nullptr) : net_(net), h_(h) {}
    ~InternetHandle() { Close(); }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    void Close()
    {
        if (h_) net_.InternetCloseHandle(h_);
        h_ = nullptr;
    }
    void Reset(HINTERNET h)
    {
        Close();
        h_ = h;
    }
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    const WinInetLibrary& net_;
    HINTERNET h_;
};

DWORD StatusOf(const WinInetLibrary& net, HINTERNET request)
{
    DWORD status = 0, size = sizeof(status);
    if (!net.HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                            &size, nullptr))
        return 0;
    return status;
}

bool IsRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Content length announced by the server, 0 when there is none.
uint64_t ContentLength(const WinInetLibrary& net, HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!net.HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return 0;
    uint64_t value = 0;
    for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
        if (value > (UINT64_MAX - 9) / 10) return UINT64_MAX;
        value = value * 10 + uint64_t(*p - L'0');
    }
    return value;
}

struct Origin
{
    int scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    int port = 0;
};

bool OriginOf(const WinInetLibrary& net, const std::wstring& url, Origin& out)
{
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;  // pointers into url
    if (!net.InternetCrackUrlW(url.c_str(), DWORD(url.size()), 0, &parts) || !parts.lpszHostName ||
        parts.dwHostNameLength == 0)
        return false;
    out.scheme = parts.nScheme;
    out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    for (wchar_t& c : out.host) c = wchar_t(towlower(c));
    out.port = parts.nPort;
    return out.scheme == INTERNET_SCHEME_HTTP || out.scheme == INTERNET_SCHEME_HTTPS;
}

// The redirect's target as an absolute address, empty when there is none.
std::wstring RedirectTarget(const WinInetLibrary& net, HINTERNET request,
                            const std::wstring& current)
{
    std::vector<wchar_t> location(2048, L'\0');
    DWORD size = DWORD(location.size() * sizeof(wchar_t));
    if (!net.HttpQueryInfoW(request, HTTP_QUERY_LOCATION, location.data(), &size, nullptr))
        return std::wstring();
    std::vector<wchar_t> combined(4096, L'\0');
    DWORD length = DWORD(combined.size());
    if (!net.InternetCombineUrlW(current.c_str(), location.data(), combined.data(), &length, 0))
        return std::wstring();
    return std::wstring(combined.data());
}

void SetTimeouts(const WinInetLibrary& net, HINTERNET session, const HttpDownloader::Limits& limits)
{
    struct
    {
        DWORD option, value;
    } const options[] = {
        {INTERNET_OPTION_CONNECT_TIMEOUT, limits.connectTimeoutMs},
        {INTERNET_OPTION_SEND_TIMEOUT, limits.sendTimeoutMs},
        {INTERNET_OPTION_RECEIVE_TIMEOUT, limits.receiveTimeoutMs},
        {INTERNET_OPTION_DATA_SEND_TIMEOUT, limits.sendTimeoutMs},
        {INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, limits.receiveTimeoutMs},
    };
    for (const auto& o : options) {
        DWORD value = o.value;
        net.InternetSetOptionW(session, o.option, &value, sizeof(value));
    }
}

// The cause of a failed WinINet call: no answer in time, a server whose identity the
// system cannot confirm, a connection that broke after it was made, or none made at all.
HttpDownloader::Failure FailureOfLastError()
{
    switch (GetLastError()) {
        case ERROR_INTERNET_TIMEOUT: return HttpDownloader::Failure::kTimedOut;
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
        case ERROR_INTERNET_SEC_INVALID_CERT: return HttpDownloader::Failure::kUntrustedServer;
        case ERROR_INTERNET_CONNECTION_RESET:
        case ERROR_INTERNET_CONNECTION_ABORTED:
        case ERROR_HTTP_INVALID_SERVER_RESPONSE: return HttpDownloader::Failure::kInterrupted;
        default: return HttpDownloader::Failure::kUnreachable;
    }
}

}  // namespace

// ---- the reader thread --------------------------------------------------------------

// Shared by the caller and the reader thread; the reader holds it until it ends, so
// a caller that let it go may be gone by then.
struct HttpDownloader::Reader
{
    // The transfer's reference on WinINet, taken when the caller starts the reader and
    // given back when the last of the two lets the reader go. Every WinINet handle of
    // the transfer is a local of Run and is closed before Run returns, and the thread
    // drops its share only after that: so the library stays loaded while the thread
    // is inside it or holds a handle, also after a caller that stopped waiting. When
    // the thread is the last, it frees the library from code of this program, after
    // leaving WinINet's, so it needs no FreeLibraryAndExitThread.
    WinInetLibrary net;

    // Set before the thread starts.
    std::wstring url;
    DWORD access = 0;
    Limits limits;
    uint64_t cap = 0;
    HANDLE ready = nullptr;  // auto-reset: data, the headers or the end are there

    std::mutex lock;
    std::condition_variable space;
    std::deque<std::string> chunks;  // each one read, in order
    bool headers = false;            // the final answer's headers are in
    uint64_t length = 0;             // its announced length, 0 when none
    bool finished = false;
    int result = kFailed;
    Failure failure = Failure::kNone;
    bool abandoned = false;  // the caller let it go: it only ends

    static constexpr size_t kMaxQueued = 32;

    ~Reader()
    {
        if (ready) CloseHandle(ready);
    }

    void Finish(int r, Failure f)
    {
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
        result = r;
        failure = f;
        SetEvent(ready);
    }

    // The caller's side: nothing more is wanted.
    void Abandon()
    {
        std::lock_guard<std::mutex> hold(lock);
        abandoned = true;
        chunks.clear();
        space.notify_all();
    }

    bool Abandoned()
    {
        std::lock_guard<std::mutex> hold(lock);
        return abandoned;
    }

    // Opens url, following at most limits.maxRedirects redirects that keep its scheme,
    // host and port. Leaves the final request in `request`.
    bool Open(const WinInetLibrary& net, HINTERNET session, InternetHandle& request)
    {
        Origin origin;
        if (!OriginOf(net, url, origin)) {
            Finish(kFailed, Failure::kUnreachable);
            return false;
        }
        std::wstring current = url;
        for (int hops = 0;; ++hops) {
            const std::string url8 = Utf16ToUtf8(current.c_str());
            // No INTERNET_FLAG_IGNORE_CERT_* and no security-flag option: a certificate
            // that the system does not trust makes the request fail.
            request.Reset(net.InternetOpenUrlA(session, url8.c_str(), kRequestHeaders, DWORD(-1),
                                               kOpenFlags, 0));
            if (!request) {
                Finish(kFailed, FailureOfLastError());
                return false;
            }
            if (Abandoned()) return false;
            const DWORD status = StatusOf(net, request.get());
            if (IsRedirect(status)) {
                const std::wstring target = RedirectTarget(net, request.get(), current);
                Origin to;
                if (hops >= limits.maxRedirects || target.empty() || !OriginOf(net, target, to) ||
                    to.scheme != origin.scheme || to.host != origin.host ||
                    to.port != origin.port) {
                    Finish(kFailed, Failure::kRedirectRefused);
                    return false;
                }
                current = target;
                continue;
            }
            if (status < 200 || status > 299) {
                Finish(kFailed,
                       status == 404 || status == 410 ? Failure::kNotFound : Failure::kServerError);
                return false;
            }
            return true;
        }
    }

    void Run()
    {
        // Without the library there is no network.
        if (!net) {
            Finish(kNoInternet, Failure::kUnreachable);
            return;
        }
        InternetHandle session(net, net.InternetOpenA(kUserAgent, access, nullptr, nullptr, 0));
        if (!session) {
            Finish(kNoInternet, Failure::kUnreachable);
            return;
        }
        SetTimeouts(net, session.get(), limits);
        InternetHandle request(net);
        if (!Open(net, session.get(), request)) return;
        const uint64_t announced = ContentLength(net, request.get());
        {
            std::lock_guard<std::mutex> hold(lock);
            headers = true;
            length = announced;
            SetEvent(ready);
        }
        if (announced > cap) {
            Finish(kFailed, Failure::kTooLarge);
            return;
        }
        uint64_t received = 0;
        std::vector<char> buffer(kReadSize);
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(lock);
                space.wait(hold, [this] { return abandoned || chunks.size() < kMaxQueued; });
                if (abandoned) return;
            }
            std::fill(buffer.begin(), buffer.end(), 0);
            DWORD read = 0;
            if (!net.InternetReadFile(request.get(), buffer.data(), kReadSize, &read)) {
                // The connection was made: whatever broke it interrupted the body.
                const Failure why = FailureOfLastError();
                Finish(kFailed, why == Failure::kTimedOut ? why : Failure::kInterrupted);
                return;
            }
            if (read == 0) break;
            received += read;
            {
                std::lock_guard<std::mutex> hold(lock);
                if (abandoned) return;
                chunks.emplace_back(buffer.data(), read);
                SetEvent(ready);
            }
            if (received > cap) {
                Finish(kFailed, Failure::kTooLarge);
                return;
            }
        }
        // A connection that ends before the announced length is a failure.
        if (announced != 0 && received < announced)
            Finish(kFailed, Failure::kInterrupted);
        else
            Finish(kDone, Failure::kNone);
    }
};

namespace {

unsigned __stdcall ReaderMain(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<HttpDownloader::Reader>*>(argument);
    std::shared_ptr<HttpDownloader::Reader> reader = std::move(*holder);
    delete holder;
    reader->Run();
    return 0;
}

}  // namespace

HttpDownloader::HttpDownloader() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

HttpDownloader::~HttpDownloader()
{
    if (wake_) CloseHandle(wake_);
}

DWORD HttpDownloader::AccessType() const
{
    // A reference of its own for this call (the transfer's reader already holds the
    // library). Without the library the transfer fails on its reader thread; the type
    // is then moot.
    const WinInetLibrary net;
    DWORD flags = 0;
    if (net && net.InternetGetConnectedState(&flags, 0) && (flags & INTERNET_CONNECTION_PROXY))
        return INTERNET_OPEN_TYPE_PRECONFIG;
    return INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
}

bool HttpDownloader::WriteBlock(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

void HttpDownloader::Post(HWND notify, int progress)
{
    if (!notify || progress == lastProgress_) return;
    PostMessageW(notify, WM_KESTROVA_DOWNLOAD_PROGRESS, 0, progress);
    lastProgress_ = progress;
}

void HttpDownloader::Stop()
{
    running_.store(false);
    if (wake_) SetEvent(wake_);
}

bool HttpDownloader::ShouldStop() const
{
    return !running_.load() || (cancelFlag_ && cancelFlag_->load() == 0) ||
           (stopFlag_ && stopFlag_->load());
}

std::shared_ptr<HttpDownloader::Reader> HttpDownloader::StartReader(const wchar_t* url,
                                                                    uint64_t cap)
{
    auto reader = std::make_shared<Reader>();
    reader->url = url ? url : L"";
    reader->access = AccessType();
    reader->limits = limits_;
    reader->cap = cap;
    reader->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!reader->ready) return nullptr;
    auto* holder = new std::shared_ptr<Reader>(reader);
    uintptr_t thread = _beginthreadex(nullptr, 0, &ReaderMain, holder, 0, nullptr);
    if (!thread) {
        delete holder;
        return nullptr;
    }
    CloseHandle(reinterpret_cast<HANDLE>(thread));  // it ends by itself
    return reader;
}

namespace {

// What the caller took from the reader in one look.
struct Taken
{
    std::deque<std::string> chunks;
    bool headers = false;
    uint64_t length = 0;
    bool finished = false;
    int result = HttpDownloader::kFailed;
    HttpDownloader::Failure failure = HttpDownloader::Failure::kNone;
};

Taken TakeFrom(HttpDownloader::Reader& reader)
{
    Taken t;
    std::lock_guard<std::mutex> hold(reader.lock);
    t.chunks.swap(reader.chunks);
    reader.space.notify_all();
    t.headers = reader.headers;
    t.length = reader.length;
    t.finished = reader.finished;
    t.result = reader.result;
    t.failure = reader.failure;
    return t;
}

ULONGLONG Now()
{
    return GetTickCount64();
}

}  // namespace

int HttpDownloader::GetText(const wchar_t* url, CString& text)
{
    running_.store(true);
    failure_ = Failure::kNone;
    std::shared_ptr<Reader> reader = StartReader(url, limits_.maxTextBytes);
    if (!reader) {
        failure_ = Failure::kUnreachable;
        return kNoInternet;
    }
    const ULONGLONG start = Now();
    std::string body;
    HANDLE waits[2] = {reader->ready, wake_};
    for (;;) {
        Taken t = TakeFrom(*reader);
        for (const std::string& chunk : t.chunks) body += chunk;
        Failure failure = Failure::kNone;
        if (ShouldStop()) {
            failure = Failure::kStopped;
        } else if (body.size() > limits_.maxTextBytes) {
            failure = Failure::kTooLarge;
        } else if (t.finished && t.result != kDone) {
            failure_ = t.failure;
            return t.result;
        } else if (t.finished) {
            break;
        } else if (Now() - start >= limits_.textDeadlineMs ||
                   (!t.headers && Now() - start >= limits_.answerMs)) {
            failure = Failure::kTimedOut;
        }
        if (failure != Failure::kNone) {
            reader->Abandon();
            failure_ = failure;
            return failure == Failure::kStopped ? kStopped : kFailed;
        }
        WaitForMultipleObjects(2, waits, FALSE, 100);
    }
    if (body.find('\0') != std::string::npos) {
        failure_ = Failure::kBadText;
        return kFailed;
    }
    text = Utf8ToUtf16(body.c_str());
    return kDone;
}

int HttpDownloader::DownloadFile(const wchar_t* url, const wchar_t* path, HWND notify)
{
    running_.store(true);
    failure_ = Failure::kNone;
    Post(notify, 0);
    std::shared_ptr<Reader> reader = StartReader(url, limits_.maxFileBytes);
    if (!reader) {
        failure_ = Failure::kUnreachable;
        return kNoInternet;
    }
    Post(notify, 2);
    HANDLE waits[2] = {reader->ready, wake_};
    const std::wstring target = path ? path : L"";
    const std::wstring part = target + L".part";
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t length = 0, blocks = 0, received = 0, accumulated = 0;
    const ULONGLONG start = Now();
    ULONGLONG periodStart = start;
    uint64_t periodBytes = 0;
    int result = kDone;
    Failure failure = Failure::kNone;
    for (;;) {
        Taken t = TakeFrom(*reader);
        if (t.headers && file == INVALID_HANDLE_VALUE && !(t.finished && t.result != kDone)) {
            // The answer is in: the file is made now (and only now).
            Post(notify, 8);
            length = t.length;
            const std::wstring folder = target.substr(0, target.find_last_of(L"\\/") + 1);
            ULARGE_INTEGER available;
            DWORD attributes = GetFileAttributesW(target.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW(target.c_str());
            if (length > limits_.maxFileBytes) {
                failure = Failure::kTooLarge;
            } else if (!folder.empty() &&
                       GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) &&
                       length > available.QuadPart) {
                failure = Failure::kWriteFailed;
            } else {
                file = CreateFileW(part.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file == INVALID_HANDLE_VALUE) failure = Failure::kWriteFailed;
            }
            blocks = length / kReadSize;
            if (failure == Failure::kNone) Post(notify, 10);
        }
        // After the n-th read the progress is 10 + 90 * n / blocks. Reads, not bytes,
        // are counted, so a body that is not a whole number of blocks (or reads that
        // come back short) would pass 100 before the end: the value is held at 100.
        for (const std::string& chunk : t.chunks) {
            if (failure != Failure::kNone || file == INVALID_HANDLE_VALUE) break;
            if (!WriteBlock(file, chunk.data(), DWORD(chunk.size()))) {
                failure = Failure::kWriteFailed;
                break;
            }
            received += chunk.size();
            accumulated += 90;
            if (blocks != 0) Post(notify, int(std::min<uint64_t>(100, 10 + accumulated / blocks)));
            if (ShouldStop()) break;
        }
        const ULONGLONG now = Now();
        if (failure != Failure::kNone) {
            // told below
        } else if (received > limits_.maxFileBytes) {
            failure = Failure::kTooLarge;
        } else if (ShouldStop()) {
            failure = Failure::kStopped;
        } else if (t.finished) {
            result = t.result;
            failure = t.failure;
            break;
        } else if (!t.headers && now - start >= limits_.answerMs) {
            failure = Failure::kTimedOut;
        } else if (now - periodStart >= limits_.stallMs) {
            // Too little came in this period: the server stalls or drips.
            if (received - periodBytes < limits_.stallBytes) failure = Failure::kTimedOut;
            periodStart = now;
            periodBytes = received;
        }
        if (failure != Failure::kNone) {
            reader->Abandon();
            result = failure == Failure::kStopped ? kStopped : kFailed;
            break;
        }
        WaitForMultipleObjects(2, waits, FALSE, 100);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (result == kDone && !MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        result = kFailed;
        failure = Failure::kWriteFailed;
    }
    failure_ = result == kDone ? Failure::kNone : failure;
    if (result != kDone) {
        // Never leave a damaged or partial package where the caller would unpack it.
        DeleteFileW(part.c_str());
        return result;
    }
    Post(notify, 100);
    return kDone;
}
