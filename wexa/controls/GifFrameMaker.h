#pragma once
// The frames of an animated picture drawn over the control's size on a thread
// of their own, one at a time, as the control asks for them. Drawing a small
// picture's frame stretched over a window through GDI+ takes hundreds of
// milliseconds on the 32-bit build (0.85 s for a 64 x 64 frame over 1400 x
// 788 on a busy host), which the window's thread must not wait for.
//
// The thread reads the picture's file and decodes it into a picture of its
// own: no GDI+ object is shared with the window's thread. It draws each frame
// as the control keeps frames (DrawFrame), and holds at most one frame made
// and not taken yet. Asked to, it makes its first frame quickly first: drawn
// in bands at once on as many threads as the host has cores (a quarter of the
// time on four), from the frame's own pixels. Each band's pixels are GDI+'s
// for that band, which in a row here and there differ by one level in a
// colour from a drawing of the whole (GDI+ rounds the band's offset): the
// control shows such a frame until the frame drawn whole replaces it.
// Internal to the library.
//
// A control's makers take turns (Turn): a maker's thread reads and draws only
// once the control's makers before it have ended, so that at most one of them
// decodes at a time, however fast pictures are picked.
//
// Threads: Want, Take, Stop and Ended are called by the control's UI thread;
// the callback `made` runs on the maker's thread, outside the maker's lock,
// after a frame is made (or, with -1, once the picture could not be read or
// drawn). The maker's lock is a leaf: nothing else is taken, and nothing is
// called, while it is held. Stop asks the thread to end without waiting for
// it: a decode in progress stops at its next read of the picture's bytes, a
// maker waiting for its turn stops waiting, and a frame being drawn is drawn
// to its end (`made` is not called for it); the destructor waits for the
// thread, never for the window's thread.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WexaGdiplus.h"

namespace WEXA {

class GifMakerTurn;

class GifFrameMaker
{
public:
    struct Frame
    {
        int index = -1;
        std::vector<UINT32> pixels;  // width x height, top-down rows
        bool blend = false;          // premultiplied, not every pixel opaque
        bool rough = false;          // drawn in bands, to be drawn whole later
    };

    // Draws frame `frame` of `image` (`frames` frames along `dimension`) over
    // width x height as GDI+ draws it on nothing with its pixels copied:
    // opaque pixels as they are, others premultiplied, so that blending them
    // over a picture (AlphaBlend) gives what GDI+ draws over it. False when
    // it could not be drawn.
    static bool DrawFrame(Gdiplus::Image* image, const GUID& dimension, int frames, int frame,
                          int width, int height, Frame& out);
    // The same frame drawn in `bands` bands of rows at once, each on a thread
    // of its own (this one draws the first): a rough frame. False when it
    // could not be drawn so (a picture that is not a bitmap, one band).
    static bool DrawFrameInBands(Gdiplus::Image* image, const GUID& dimension, int frames,
                                 int frame, int width, int height, int bands, Frame& out);
    // How many bands a quick frame of `height` rows is drawn in here: one per
    // core, at most 8, each of at least 32 rows.
    static int QuickBands(int height);

    // The turn a control's makers take (see above): one per control.
    static std::shared_ptr<GifMakerTurn> MakeTurn();

    // Test seams. The function that starts a maker's thread (as
    // _beginthreadex: 0 when it cannot); null: _beginthreadex.
    using ThreadStarter = uintptr_t (*)(unsigned(__stdcall* main)(void*), void* argument);
    static void SetThreadStarter(ThreadStarter starter);
    // Told on the maker's thread when its decode begins (event 0), before
    // each read of the picture's bytes (1) and when the decode has ended (2),
    // with the bytes read so far and a question whether the maker was told to
    // stop. Null: nothing is told.
    using DecodeWatch =
        std::function<void(int event, size_t bytesRead, const std::function<bool()>& stopped)>;
    static void SetDecodeWatch(DecodeWatch watch);

    // Starts the thread on the picture file's bytes (read from `path` by the
    // thread when none are given), expected to hold `frames` frames of
    // imageWidth x imageHeight (another picture there now fails), drawn over
    // width x height; with `quickFirst`, the first frame it makes is made
    // quickly (rough) when the host has more than one core.
    // Whether the thread started is Started's: a maker whose thread did not
    // start makes nothing.
    GifFrameMaker(std::shared_ptr<GifMakerTurn> turn, std::vector<BYTE> bytes,
                  const std::wstring& path, int frames, int imageWidth, int imageHeight, int width,
                  int height, bool quickFirst, std::function<void(int)> made);
    ~GifFrameMaker();
    GifFrameMaker(const GifFrameMaker&) = delete;
    GifFrameMaker& operator=(const GifFrameMaker&) = delete;

    // The frame to make next (-1: none); a frame made and not taken is kept.
    void Want(int frame);
    // Moves the frame made and not taken yet into `out`; false when there is
    // none.
    bool Take(Frame& out);
    // The thread started.
    bool Started() const { return m_thread != nullptr; }
    // Asks the thread to end (see above).
    void Stop();
    // The thread has ended.
    bool Ended() const;

private:
    static unsigned __stdcall Main(void* self);
    void Run();

    // The picture decoded from the bytes, or null once it could not be
    // (stopped included).
    Gdiplus::Image* Decode(std::vector<BYTE> bytes);

    const std::shared_ptr<GifMakerTurn> m_turn;
    // Set once by Stop, read by the decode's reads (and by a stream the
    // decoder may keep a little longer).
    const std::shared_ptr<std::atomic<bool>> m_stopping;
    HANDLE m_stopped = nullptr;  // manual-reset event: set by Stop
    std::vector<BYTE> m_bytes;   // the thread's until it has decoded them
    const std::wstring m_path;
    const int m_frames, m_imageWidth, m_imageHeight, m_width, m_height;
    const bool m_quickFirst;
    const std::function<void(int)> m_made;
    mutable CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_wake;
    // Under m_lock:
    int m_want = -1;
    bool m_quit = false;
    Frame m_done;
    HANDLE m_thread = nullptr;
};

}  // namespace WEXA
