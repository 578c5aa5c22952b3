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

GifFrameMaker::GifFrameMaker(std::vector<BYTE> bytes, const std::wstring& path, int frames,
                             int imageWidth, int imageHeight, int width, int height,
                             bool quickFirst, std::function<void(int)> made)
    : m_bytes(std::move(bytes)),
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
    m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Main, this, 0, nullptr));
    if (!m_thread) m_failed = true;
}

void GifFrameMaker::Stop()
{
    ::EnterCriticalSection(&m_lock);
    m_quit = true;
    m_done = Frame();
    ::LeaveCriticalSection(&m_lock);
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

bool GifFrameMaker::Failed() const
{
    ::EnterCriticalSection(&m_lock);
    const bool failed = m_failed;
    ::LeaveCriticalSection(&m_lock);
    return failed;
}

unsigned __stdcall GifFrameMaker::Main(void* self)
{
    static_cast<GifFrameMaker*>(self)->Run();
    return 0;
}

void GifFrameMaker::Run()
{
    // The decoders may be COM objects: this thread joins the process's
    // multithreaded apartment while it decodes.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_ptr<Gdiplus::Image> image;
    std::vector<BYTE> bytes;
    bytes.swap(m_bytes);
    if (!bytes.empty() || MRender::ReadPictureFile(m_path.c_str(), bytes))
        image.reset(MRender::Usable(MRender::LoadImageFromBytes(bytes.data(), bytes.size())));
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
        if (failed) m_failed = true;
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
    if (failed && !quitting && m_made) m_made(-1);
    if (SUCCEEDED(com)) ::CoUninitialize();
}

}  // namespace WEXA
