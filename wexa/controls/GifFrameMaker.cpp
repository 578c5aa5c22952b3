// GifFrameMaker: an animated picture's frames drawn on a thread of their own.
#include "controls/GifFrameMaker.h"

#include <objbase.h>
#include <process.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "GdiOwners.h"
#include "MRender.h"
#include "framework/StreamBase.h"

namespace WEXA {

bool GifFrameMaker::DrawFrame(Gdiplus::Image* image, const GUID& dimension, int frames, int frame,
                              int width, int height, Frame& out)
{
    out = Frame();
    if (!image || width <= 0 || height <= 0 || frame < 0 || frame >= std::max(frames, 1))
        return false;
    if (frames > 1 && image->SelectActiveFrame(&dimension, static_cast<UINT>(frame)) != Gdiplus::Ok)
        return false;
    void* raw = nullptr;
    gdi::Bitmap picture(MRender::CreateTopDownARGB32Bitmap(nullptr, width, height, &raw));
    gdi::MemoryDC dc(nullptr);
    if (!picture || !raw || !dc) return false;
    const size_t count = static_cast<size_t>(width) * height;
    memset(raw, 0, count * sizeof(UINT32));
    {
        gdi::Selection select(dc, picture);
        Gdiplus::Graphics g(dc.get());
        // Copied, not blended onto the clear picture: the pixels GDI+ blends
        // over a picture when it draws the frame there.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (g.DrawImage(image, Gdiplus::Rect(0, 0, width, height), 0, 0,
                        static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()),
                        Gdiplus::UnitPixel) != Gdiplus::Ok)
            return false;
    }
    ::GdiFlush();
    const UINT32* pixels = static_cast<const UINT32*>(raw);
    out.pixels.assign(pixels, pixels + count);
    out.blend = false;
    for (size_t i = 0; i < count && !out.blend; ++i) out.blend = (pixels[i] >> 24) != 0xFF;
    out.index = frame;
    return true;
}

int GifFrameMaker::QuickBands(int height)
{
    SYSTEM_INFO info = {};
    ::GetSystemInfo(&info);
    const int cores = static_cast<int>(std::max<DWORD>(info.dwNumberOfProcessors, 1));
    return std::max(1, std::min({cores, 8, height / 32}));
}

namespace {

// Rows y0 to y1 of `source` (sw x sh 32-bit colours) drawn stretched over
// width x height, as DrawFrame draws the whole, into `out` (those rows).
bool DrawBand(const std::vector<UINT32>& source, int sw, int sh, int width, int height, int y0,
              int y1, UINT32* out)
{
    void* raw = nullptr;
    gdi::Bitmap picture(MRender::CreateTopDownARGB32Bitmap(nullptr, width, y1 - y0, &raw));
    gdi::MemoryDC dc(nullptr);
    if (!picture || !raw || !dc) return false;
    const size_t count = static_cast<size_t>(width) * (y1 - y0);
    memset(raw, 0, count * sizeof(UINT32));
    {
        gdi::Selection select(dc, picture);
        Gdiplus::Bitmap image(sw, sh, sw * 4, PixelFormat32bppARGB,
                              reinterpret_cast<BYTE*>(const_cast<UINT32*>(source.data())));
        Gdiplus::Graphics g(dc.get());
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (image.GetLastStatus() != Gdiplus::Ok ||
            g.DrawImage(&image, Gdiplus::Rect(0, -y0, width, height), 0, 0, sw, sh,
                        Gdiplus::UnitPixel) != Gdiplus::Ok)
            return false;
    }
    ::GdiFlush();
    memcpy(out, raw, count * sizeof(UINT32));
    return true;
}

}  // namespace

bool GifFrameMaker::DrawFrameInBands(Gdiplus::Image* image, const GUID& dimension, int frames,
                                     int frame, int width, int height, int bands, Frame& out)
{
    out = Frame();
    if (!image || bands < 2 || width <= 0 || height < bands || frame < 0 ||
        frame >= std::max(frames, 1) || image->GetType() != Gdiplus::ImageTypeBitmap)
        return false;
    if (frames > 1 && image->SelectActiveFrame(&dimension, static_cast<UINT>(frame)) != Gdiplus::Ok)
        return false;
    // The frame's own pixels, read once: each band's thread draws from them
    // (a decoded picture is one thread's at a time).
    const int sw = static_cast<int>(image->GetWidth()), sh = static_cast<int>(image->GetHeight());
    if (sw <= 0 || sh <= 0) return false;
    std::vector<UINT32> source(static_cast<size_t>(sw) * sh);
    {
        Gdiplus::BitmapData data = {};
        data.Width = static_cast<UINT>(sw);
        data.Height = static_cast<UINT>(sh);
        data.Stride = sw * 4;
        data.PixelFormat = PixelFormat32bppARGB;
        data.Scan0 = source.data();
        Gdiplus::Rect all(0, 0, sw, sh);
        auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
        if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                             PixelFormat32bppARGB, &data) != Gdiplus::Ok)
            return false;
        bitmap->UnlockBits(&data);
    }
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    std::vector<char> drawn(static_cast<size_t>(bands), 0);
    auto draw = [&](int band) {
        const int y0 = height * band / bands, y1 = height * (band + 1) / bands;
        drawn[band] = DrawBand(source, sw, sh, width, height, y0, y1,
                               out.pixels.data() + static_cast<size_t>(y0) * width)
                          ? 1
                          : 0;
    };
    std::vector<std::thread> threads;
    try {
        for (int band = 1; band < bands; ++band) threads.emplace_back(draw, band);
    } catch (...) {
        // No thread for a band: this one draws it.
    }
    for (int band = static_cast<int>(threads.size()) + 1; band < bands; ++band) draw(band);
    draw(0);
    for (std::thread& t : threads) t.join();
    if (std::find(drawn.begin(), drawn.end(), 0) != drawn.end()) {
        out = Frame();
        return false;
    }
    for (const UINT32 pixel : out.pixels)
        if ((pixel >> 24) != 0xFF) {
            out.blend = true;
            break;
        }
    out.index = frame;
    out.rough = true;
    return true;
}

class GifMakerTurn
{
public:
    GifMakerTurn() : m_free(::CreateSemaphoreW(nullptr, 1, 1, nullptr)) {}
    ~GifMakerTurn()
    {
        if (m_free) ::CloseHandle(m_free);
    }
    GifMakerTurn(const GifMakerTurn&) = delete;
    GifMakerTurn& operator=(const GifMakerTurn&) = delete;

    // Waits for the turn; false when `stopped` was set first (the turn is
    // then not taken).
    bool Take(HANDLE stopped)
    {
        if (!m_free) return true;  // no semaphore: no turns to keep
        const HANDLE both[2] = {stopped, m_free};
        return ::WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
    }
    void Give()
    {
        if (m_free) ::ReleaseSemaphore(m_free, 1, nullptr);
    }

private:
    const HANDLE m_free;  // 1 while no maker of the control has the turn
};

std::shared_ptr<GifMakerTurn> GifFrameMaker::MakeTurn()
{
    return std::make_shared<GifMakerTurn>();
}

namespace {

// The test seams, set while no maker runs and read as a maker starts or
// decodes (a leaf lock).
SRWLOCK g_seamLock = SRWLOCK_INIT;
GifFrameMaker::ThreadStarter g_threadStarter = nullptr;
GifFrameMaker::DecodeWatch g_decodeWatch;

GifFrameMaker::DecodeWatch WatchNow()
{
    ::AcquireSRWLockShared(&g_seamLock);
    GifFrameMaker::DecodeWatch watch = g_decodeWatch;
    ::ReleaseSRWLockShared(&g_seamLock);
    return watch;
}

// A picture's bytes as a stream the decoder reads, which fails every read
// once the maker is told to stop: the decode in progress then ends at once
// (GDI+ reads a picture in small pieces as it decodes it). What it shares
// with the file's stream (references, interfaces, refused writes) is the
// base's.
class StoppableStream : public StreamBase
{
public:
    struct Shared
    {
        std::vector<BYTE> bytes;
        std::shared_ptr<std::atomic<bool>> stopping;
        GifFrameMaker::DecodeWatch watch;
        std::atomic<size_t> read{0};
    };
    explicit StoppableStream(std::shared_ptr<Shared> shared, ULONGLONG at = 0)
        : m_shared(std::move(shared)),
          m_at(at)
    {}

    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG wanted, ULONG* given) override
    {
        if (given) *given = 0;
        if (!out) return STG_E_INVALIDPOINTER;
        Shared& shared = *m_shared;
        if (shared.watch) {
            const std::shared_ptr<std::atomic<bool>> stopping = shared.stopping;
            shared.watch(1, shared.read.load(), [stopping] { return stopping->load(); });
        }
        if (shared.stopping->load()) return E_ABORT;
        const ULONGLONG size = shared.bytes.size();
        const ULONG n =
            m_at >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(wanted, size - m_at));
        if (n) memcpy(out, shared.bytes.data() + m_at, n);
        m_at += n;
        shared.read += n;
        if (given) *given = n;
        return n == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override
    {
        LONGLONG base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_at); break;
            case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_shared->bytes.size()); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        const LONGLONG to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        m_at = static_cast<ULONGLONG>(to);
        if (at) at->QuadPart = m_at;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override
    {
        if (read) read->QuadPart = 0;
        if (written) written->QuadPart = 0;
        if (!to) return STG_E_INVALIDPOINTER;
        BYTE piece[64 * 1024];
        ULONGLONG left = count.QuadPart;
        while (left > 0) {
            ULONG got = 0;
            const HRESULT hr =
                Read(piece, static_cast<ULONG>(std::min<ULONGLONG>(left, sizeof(piece))), &got);
            if (FAILED(hr)) return hr;
            if (got == 0) break;
            if (read) read->QuadPart += got;
            ULONG put = 0;
            const HRESULT wrote = to->Write(piece, got, &put);
            if (written) written->QuadPart += put;
            if (FAILED(wrote)) return wrote;
            left -= got;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override
    {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_shared->bytes.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = new StoppableStream(m_shared, m_at);
        return S_OK;
    }

private:
    ~StoppableStream() override = default;

    const std::shared_ptr<Shared> m_shared;
    ULONGLONG m_at;
};

}  // namespace

void GifFrameMaker::SetThreadStarter(ThreadStarter starter)
{
    ::AcquireSRWLockExclusive(&g_seamLock);
    g_threadStarter = starter;
    ::ReleaseSRWLockExclusive(&g_seamLock);
}

void GifFrameMaker::SetDecodeWatch(DecodeWatch watch)
{
    ::AcquireSRWLockExclusive(&g_seamLock);
    g_decodeWatch = std::move(watch);
    ::ReleaseSRWLockExclusive(&g_seamLock);
}

GifFrameMaker::GifFrameMaker(std::shared_ptr<GifMakerTurn> turn, std::vector<BYTE> bytes,
                             const std::wstring& path, int frames, int imageWidth, int imageHeight,
                             int width, int height, bool quickFirst, std::function<void(int)> made)
    : m_turn(std::move(turn)),
      m_stopping(std::make_shared<std::atomic<bool>>(false)),
      m_stopped(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_bytes(std::move(bytes)),
      m_path(path),
      m_frames(frames),
      m_imageWidth(imageWidth),
      m_imageHeight(imageHeight),
      m_width(width),
      m_height(height),
      m_quickFirst(quickFirst),
      m_made(std::move(made))
{
    ::InitializeCriticalSection(&m_lock);
    ::InitializeConditionVariable(&m_wake);
    ::AcquireSRWLockShared(&g_seamLock);
    const ThreadStarter starter = g_threadStarter;
    ::ReleaseSRWLockShared(&g_seamLock);
    // Without its stop event the thread could not be stopped while it waits
    // for its turn or decodes: it is not started.
    if (m_stopped)
        m_thread = reinterpret_cast<HANDLE>(
            starter ? starter(&Main, this) : _beginthreadex(nullptr, 0, &Main, this, 0, nullptr));
}

void GifFrameMaker::Stop()
{
    ::EnterCriticalSection(&m_lock);
    m_quit = true;
    m_done = Frame();
    ::LeaveCriticalSection(&m_lock);
    m_stopping->store(true);
    if (m_stopped) ::SetEvent(m_stopped);
    ::WakeAllConditionVariable(&m_wake);
}

bool GifFrameMaker::Ended() const
{
    return !m_thread || ::WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0;
}

GifFrameMaker::~GifFrameMaker()
{
    Stop();
    if (m_thread) {
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }
    if (m_stopped) ::CloseHandle(m_stopped);
    ::DeleteCriticalSection(&m_lock);
}

void GifFrameMaker::Want(int frame)
{
    ::EnterCriticalSection(&m_lock);
    const bool changed = m_want != frame;
    m_want = frame;
    ::LeaveCriticalSection(&m_lock);
    if (changed) ::WakeAllConditionVariable(&m_wake);
}

bool GifFrameMaker::Take(Frame& out)
{
    ::EnterCriticalSection(&m_lock);
    const bool taken = m_done.index >= 0;
    if (taken) {
        out = std::move(m_done);
        m_done = Frame();
    }
    ::LeaveCriticalSection(&m_lock);
    if (taken) ::WakeAllConditionVariable(&m_wake);
    return taken;
}

unsigned __stdcall GifFrameMaker::Main(void* self)
{
    static_cast<GifFrameMaker*>(self)->Run();
    return 0;
}

Gdiplus::Image* GifFrameMaker::Decode(std::vector<BYTE> bytes)
{
    if (bytes.empty()) return nullptr;
    auto shared = std::make_shared<StoppableStream::Shared>();
    shared->bytes = std::move(bytes);
    shared->stopping = m_stopping;
    shared->watch = WatchNow();
    const std::shared_ptr<std::atomic<bool>> stopping = m_stopping;
    const std::function<bool()> stopped = [stopping] { return stopping->load(); };
    if (shared->watch) shared->watch(0, 0, stopped);
    // The image holds the stream for as long as it may read it.
    auto* stream = new StoppableStream(shared);
    Gdiplus::Image* image = MRender::Usable(new Gdiplus::Image(stream));
    stream->Release();
    if (shared->watch) shared->watch(2, shared->read.load(), stopped);
    if (image && m_stopping->load()) {
        // Stopped once decoded: nothing of it is drawn.
        delete image;
        image = nullptr;
    }
    return image;
}

void GifFrameMaker::Run()
{
    // One maker of the control at a time: the earlier ones, told to stop,
    // end first. Told to stop meanwhile, this one ends without its turn.
    if (m_turn && !m_turn->Take(m_stopped)) return;
    // The decoders may be COM objects: this thread joins the process's
    // multithreaded apartment while it decodes.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_ptr<Gdiplus::Image> image;
    std::vector<BYTE> bytes;
    bytes.swap(m_bytes);
    if (!m_stopping->load() && (!bytes.empty() || MRender::ReadPictureFile(m_path.c_str(), bytes)))
        image.reset(Decode(std::move(bytes)));
    bytes.clear();
    bytes.shrink_to_fit();
    GUID dimension = {};
    bool usable = image && static_cast<int>(image->GetWidth()) == m_imageWidth &&
                  static_cast<int>(image->GetHeight()) == m_imageHeight;
    if (usable) {
        // The same picture as the control's: as many frames along the same
        // first dimension.
        const UINT dimensions = image->GetFrameDimensionsCount();
        std::vector<GUID> ids(std::max<UINT>(dimensions, 1));
        usable =
            dimensions > 0 && image->GetFrameDimensionsList(ids.data(), dimensions) == Gdiplus::Ok;
        if (usable) {
            dimension = ids[0];
            usable = static_cast<int>(image->GetFrameCount(&dimension)) == m_frames;
        }
    }
    bool failed = !usable, quitting = false;
    int bands = m_quickFirst ? QuickBands(m_height) : 1;
    for (;;) {
        ::EnterCriticalSection(&m_lock);
        while (!m_quit && !failed && (m_want < 0 || m_done.index >= 0))
            ::SleepConditionVariableCS(&m_wake, &m_lock, INFINITE);
        const int frame = m_want;
        quitting = m_quit;
        ::LeaveCriticalSection(&m_lock);
        if (quitting || failed) break;
        Frame made;
        // Only the first frame is made quickly.
        const bool quick = bands > 1 && DrawFrameInBands(image.get(), dimension, m_frames, frame,
                                                         m_width, m_height, bands, made);
        bands = 1;
        if (!quick &&
            !DrawFrame(image.get(), dimension, m_frames, frame, m_width, m_height, made)) {
            failed = true;
            continue;
        }
        ::EnterCriticalSection(&m_lock);
        const bool keep = !m_quit;
        if (keep) {
            m_done = std::move(made);
            // Made as asked: not asked for again until the control asks anew.
            if (m_want == frame) m_want = -1;
        }
        ::LeaveCriticalSection(&m_lock);
        if (keep && m_made) m_made(frame);
    }
    image.reset();
    // Told only while the control waits for frames (not while it ends).
    if (failed && !quitting && !m_stopping->load() && m_made) m_made(-1);
    if (SUCCEEDED(com)) ::CoUninitialize();
    if (m_turn) m_turn->Give();
}

}  // namespace WEXA
