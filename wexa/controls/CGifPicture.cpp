// CGifPicture: the animated picture, its frames stepped by their delays and
// drawn through the frame cache.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "ControlRegistry.h"
#include "GifDelays.h"
#include "MPicture.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PictureCheck.h"
#include "controls/ControlPaint.h"
#include "controls/GifFrameCache.h"
#include "controls/GifFrameMaker.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(CGifPicture, new CGifPicture(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {
// FrameDimensionTime
const GUID kFrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
}  // namespace

CGifPicture::CGifPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_bRun(0),
      m_nFrameCount2(0),
      m_nCurFrame(0),
      m_dimension(kFrameDimensionTime),
      m_nShown(0),
      m_bHoverPlay(false),
      m_nTick(0),
      m_dwFrameStart(0),
      m_pClock(nullptr),
      m_pFrames(std::make_unique<GifFrameCache>()),
      m_nRenders(0)
{
    m_bRunTimer = 1;
    m_nFrameCount = 1;
}

void CGifPicture::SetMakerThreadStarter(MakerThreadStarter starter)
{
    GifFrameMaker::SetThreadStarter(starter);
}

void CGifPicture::SetMakerDecodeWatch(MakerDecodeWatch watch)
{
    GifFrameMaker::SetDecodeWatch(std::move(watch));
}

CGifPicture::~CGifPicture()
{
    // The makers' threads end first: they call back into the control.
    m_pMaker.reset();
    m_retired.clear();
    ReleaseImage();
}

void CGifPicture::RetireMaker()
{
    if (m_pMaker) {
        m_pMaker->Stop();
        m_retired.push_back(std::move(m_pMaker));
    }
    {
        CAutoLock lock(m_frameLock);
        ++m_makerGeneration;
    }
    m_retired.erase(
        std::remove_if(m_retired.begin(), m_retired.end(),
                       [](const std::unique_ptr<GifFrameMaker>& maker) { return maker->Ended(); }),
        m_retired.end());
}

size_t CGifPicture::GetFrameCacheBytes() const
{
    size_t bytes = m_pFrames->Bytes() + (m_pEarlier ? m_pEarlier->Bytes() : 0);
    for (const auto& loose : m_loose) bytes += loose.second->Bytes();
    return bytes;
}

void CGifPicture::ResetFrameCache()
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    // The frames being made are of the picture or the size before.
    RetireMaker();
    m_loose.clear();
    m_roughFrame = -1;
    m_nDrawn = -1;
    m_pFrames->Reset(HasFrames() ? m_nFrameCount2 : 0, w, h);
    // A picture drawn over more than a few pixels at another size than its
    // own has its frames drawn on a thread of their own.
    const bool apart = HasFrames() && m_nFrameCount2 >= 1 && !m_sourcePath.empty() &&
                       (m_nSourceWidth != w || m_nSourceHeight != h) &&
                       static_cast<int64_t>(w) * h > kDrawnAtOnce;
    CAutoLock lock(m_frameLock);
    m_changed.assign(static_cast<size_t>(std::max(m_nFrameCount2, 0)), CRect());
    m_changeKnown.assign(m_changed.size(), 0);
    m_ready.assign(m_changed.size(), 0);
    m_bMadeApart = apart;
    m_bMakerFailed = false;
    m_rcMadeRepaint = m_rcControl;
}

bool CGifPicture::MakesFramesApart() const
{
    CAutoLock lock(m_frameLock);
    return m_bMadeApart;
}

bool CGifPicture::FrameReady(int frame) const
{
    CAutoLock lock(m_frameLock);
    return frame >= 0 && frame < static_cast<int>(m_ready.size()) && m_ready[frame];
}

void CGifPicture::SetReady(int frame, bool ready)
{
    CAutoLock lock(m_frameLock);
    if (frame >= 0 && frame < static_cast<int>(m_ready.size())) m_ready[frame] = ready ? 1 : 0;
}

bool CGifPicture::WindowHidden() const
{
    PaintManager* manager = m_pManager;
    HWND window = manager ? manager->GetPaintWnd() : nullptr;
    if (!window || !::IsWindow(window)) return false;
    return !::IsWindowVisible(window) || ::IsIconic(window);
}

void CGifPicture::ReleaseImage()
{
    CAutoLock lock(m_frameLock);
    m_pImage = nullptr;
    m_ownImage.reset();
    m_delays.clear();
    m_packed.clear();
    m_packed.shrink_to_fit();
    m_bPacked = false;
    m_imagePath.clear();
}

bool CGifPicture::HasFrames() const
{
    return m_pImage || m_bPacked;
}

void CGifPicture::PackImage()
{
    // Only a picture of its own, read from a file, whose every frame the
    // cache holds: the decoded picture (a whole frame in 32 bits, and the
    // decoder's state) is then needed only should the cache be reset (a new
    // size), and is decoded again from the file's bytes kept here.
    if (m_bPacked || !m_ownImage || m_pImage != m_ownImage.get() || m_imagePath.empty()) return;
    std::vector<BYTE> bytes;
    if (!MRender::ReadPictureFile(m_imagePath.c_str(), bytes)) return;
    CAutoLock lock(m_frameLock);
    m_packed.swap(bytes);
    m_bPacked = true;
    m_pImage = nullptr;
    m_ownImage.reset();
}

bool CGifPicture::UnpackImage()
{
    if (m_pImage) return true;
    if (!m_bPacked) return false;
    // The same bytes as before: the same frames, sizes and delays.
    Gdiplus::Image* image =
        MRender::Usable(MRender::LoadImageFromBytes(m_packed.data(), m_packed.size()));
    if (!image) return false;
    CAutoLock lock(m_frameLock);
    m_ownImage.reset(image);
    m_pImage = image;
    m_bPacked = false;
    m_packed.clear();
    m_packed.shrink_to_fit();
    return true;
}

DWORD CGifPicture::GetFrameDelay(int frame) const
{
    CAutoLock lock(m_frameLock);
    if (frame < 0 || frame >= static_cast<int>(m_delays.size())) return kGifDefaultDelayMs;
    return m_delays[frame];
}

void CGifPicture::OnSetImage(Gdiplus::Image* image, const wchar_t* file)
{
    // Read before the lock, which the frames' ticks take.
    const std::vector<UINT> own = ReadGifFileFrameDelays(file, PictureLimits().maxFrames);
    m_sourcePath = image && file ? file : L"";
    m_nSourceWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    m_nSourceHeight = image ? static_cast<int>(image->GetHeight()) : 0;
    CAutoLock lock(m_frameLock);
    m_delays.clear();
    const UINT dimensions = image ? image->GetFrameDimensionsCount() : 0;
    if (dimensions == 0) {
        if (image == m_pImage) ReleaseImage();
        m_nFrameCount2 = 0;
        return;
    }
    std::vector<GUID> ids(dimensions);
    image->GetFrameDimensionsList(ids.data(), dimensions);
    m_dimension = ids[0];
    m_nFrameCount2 = static_cast<int>(image->GetFrameCount(&m_dimension));
    const std::vector<UINT> delays =
        GifFrameDelaysMs(image, static_cast<UINT>(std::max(m_nFrameCount2, 0)), own);
    m_delays.assign(delays.begin(), delays.end());
}

int CGifPicture::SetImageFile(const wchar_t* path)
{
    // What the window shows of the picture before stays until the new one's
    // first frame is there (drawn at the same size).
    RetireMaker();
    m_pEarlier.reset();
    m_nEarlierFrame = -1;
    if (m_nDrawn >= 0 && m_pFrames->Has(m_nDrawn)) {
        m_pEarlier = std::move(m_pFrames);
        m_pFrames = std::make_unique<GifFrameCache>();
        m_nEarlierFrame = m_nDrawn;
    } else {
        for (auto& loose : m_loose)
            if (loose.first == m_nDrawn) {
                m_pEarlier = std::move(loose.second);
                m_nEarlierFrame = 0;
            }
    }
    {
        CAutoLock lock(m_frameLock);
        m_nFrameCount2 = 0;
        m_nCurFrame = 0;
        m_nShown = 0;
        ReleaseImage();
    }
    m_sourcePath.clear();
    ResetFrameCache();
    Gdiplus::Image* image = path ? MRender::Usable(MRender::LoadImageFromFile(path)) : nullptr;
    if (image) m_imagePath = path;
    if (!image) {
        m_pEarlier.reset();
        paint::Repaint(this, 1);
        return 0;
    }
    m_ownImage.reset(image);
    m_pImage = image;
    m_nFrameWidth = static_cast<int>(image->GetWidth());
    m_nImageHeight = static_cast<int>(image->GetHeight());
    OnSetImage(image, path);
    ResetFrameCache();
    m_dwFrameStart = Now();
    TicksMayChange();
    return 1;
}

int CGifPicture::SetImage(const wchar_t* skinFileName, int)
{
    RetireMaker();
    m_pEarlier.reset();
    if (MControlFont::SetImage(skinFileName, 4)) {
        // The cache's image now: an own one before goes.
        if (m_ownImage.get() != m_pImage) m_ownImage.reset();
        {
            CAutoLock lock(m_frameLock);
            m_packed.clear();
            m_bPacked = false;
            m_imagePath.clear();
        }
        m_nCurFrame = m_nShown = 0;
        OnSetImage(m_pImage, GetSkinsPath() + skinFileName);
        ResetFrameCache();
        m_dwFrameStart = Now();
        TicksMayChange();
    }
    return 0;
}

void CGifPicture::SelectActiveFrame(int frame)
{
    if (m_pImage && m_nFrameCount2 > 1 && frame >= 0 && frame < m_nFrameCount2)
        m_pImage->SelectActiveFrame(&m_dimension, static_cast<UINT>(frame));
}

void CGifPicture::ActiveNextFrame()
{
    if (m_nFrameCount2 < 2) return;
    m_nCurFrame = (m_nCurFrame + 1) % m_nFrameCount2;
    SelectActiveFrame(m_nCurFrame);
}

bool CGifPicture::SetHeld(bool held)
{
    {
        CAutoLock lock(m_frameLock);
        if (m_bHeld == held) return false;
        m_bHeld = held;
        // Let go, the frame shown stays its whole delay before the next.
        if (!held) m_dwFrameStart = Now();
    }
    if (!held && AskForFrames()) paint::Repaint(this, 1);
    TicksMayChange();
    return true;
}

void CGifPicture::SetStillAfter(DWORD milliseconds)
{
    {
        CAutoLock lock(m_frameLock);
        m_dwStillAfter = milliseconds;
    }
    Touch();
}

void CGifPicture::Touch()
{
    {
        CAutoLock lock(m_frameLock);
        m_dwLastTouch = Now();
        if (!m_bStill) return;
        m_bStill = false;
        m_dwFrameStart = m_dwLastTouch;
    }
    if (AskForFrames()) paint::Repaint(this, 1);
    TicksMayChange();
}

bool CGifPicture::IsHeld() const
{
    CAutoLock lock(m_frameLock);
    return m_bHeld || m_bStill;
}

bool CGifPicture::WantsTicks() const
{
    {
        CAutoLock lock(m_frameLock);
        if (!m_bRun || m_bHeld || m_bStill || !HasFrames() || m_nFrameCount2 < 2) return false;
    }
    return !WindowHidden();
}

UINT CGifPicture::TickPeriod() const
{
    CAutoLock lock(m_frameLock);
    if (m_nFrameCount2 < 2) return 0;
    // Every frame's delay falls on a tick.
    return PaintManager::CombineTickPeriods(std::vector<UINT>(m_delays.begin(), m_delays.end()), 1);
}

int CGifPicture::SetRunState(int run, int frame)
{
    {
        // Under the tick's lock: a tick between these lines would step the
        // frame of an animation just stopped.
        CAutoLock lock(m_frameLock);
        if (m_nFrameCount2 <= 1) return 0;
        m_nShown = std::clamp(frame, 0, m_nFrameCount2 - 1);
        m_bRun = run != 0;
        m_dwFrameStart = Now();
    }
    // The frame shown may have changed: the cached look is stale, as after a tick.
    paint::Repaint(this, 1);
    TicksMayChange();
    return 1;
}

int CGifPicture::OnControlTimer()
{
    bool stilled = false;
    {
        // A tick a little early for the frame counts as on time: put off, the
        // frame would wait for the next tick, a whole period late.
        PaintManager* manager = m_pManager;
        const DWORD early = manager ? manager->GetRunningTickPeriod() / 2 : 0;
        CAutoLock lock(m_frameLock);
        if (!m_bRun || m_bHeld || m_bStill || !m_bVisible || !HasFrames() || m_nFrameCount2 < 1)
            return 0;
        const DWORD now = Now();
        const int next = (m_nShown + 1) % m_nFrameCount2;
        if (m_dwStillAfter && now - m_dwLastTouch >= m_dwStillAfter) {
            // Nobody touched the window for a while: the frame shown stays.
            m_bStill = stilled = true;
        } else if (m_bMadeApart && (next >= static_cast<int>(m_ready.size()) || !m_ready[next])) {
            // The next frame is still being made: the frame shown stays until
            // it is there, and the next comes on the tick after.
            return 0;
        } else {
            const DWORD delay = GetFrameDelay(m_nShown);
            const DWORD elapsed = now - m_dwFrameStart;
            if (elapsed + early < delay) return 0;
            // The next frame is timed from when this one was due, so that
            // early and late ticks even out; after a long stall from now.
            m_dwFrameStart = elapsed < 2 * delay ? m_dwFrameStart + delay : now;
        }
    }
    if (stilled) {
        TicksMayChange();
        return 0;
    }
    // Nobody sees the frames of a minimised or hidden window: they stand
    // still, and ask for no paints, until it shows again (asked outside the
    // frame lock, which is a leaf).
    if (WindowHidden()) return 0;
    CRect dirty = m_rcControl;
    {
        // The count is read once, under the lock the image's replacement
        // takes: it may have become 0 since the check.
        CAutoLock lock(m_frameLock);
        const int count = m_nFrameCount2;
        if (!m_bRun || m_bHeld || m_bStill || !HasFrames() || count < 1) return 0;
        m_nShown = (m_nShown + 1) % count;
        // The frames before were all shown whole or in the parts they
        // changed: only the part this one changes is drawn again.
        const size_t shown = static_cast<size_t>(m_nShown);
        if (shown < m_changeKnown.size() && m_changeKnown[shown]) {
            dirty = m_changed[shown];
            if (dirty.IsRectEmpty()) return 0;
            dirty.OffsetRect(m_rcControl.left, m_rcControl.top);
        }
    }
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(dirty, 1, this);
    return 0;
}

int CGifPicture::OnControlMouseMove(UINT, CPoint point)
{
    {
        CAutoLock lock(m_frameLock);
        if (!m_bHoverPlay || !m_bEnabled || m_bPressed || m_nFrameCount2 <= 1) return 0;
        m_bRun = m_rcControl.PtInRect(point) ? 1 : 0;
        m_nShown = 0;
        m_dwFrameStart = Now();
    }
    paint::Repaint(this, 0);
    return 0;
}

void CGifPicture::RenderFrame(HDC& dc)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!paint::BeginFrames(this, dc, 1)) return;
    // An image without frames shows nothing.
    if (!UnpackImage() || m_nFrameCount2 <= 0) return;
    const int frame = m_nShown;
    if (m_nFrameCount2 > 1 && frame < m_nFrameCount2)
        m_pImage->SelectActiveFrame(&m_dimension, static_cast<UINT>(frame));
    {
        Gdiplus::Graphics g(m_hMemDC);
        g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, w, h), 0, 0,
                    static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()),
                    Gdiplus::UnitPixel);
    }
    ++m_nRenders;
}

bool CGifPicture::KeepFrame(int frame)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!UnpackImage() || frame < 0 || frame >= m_nFrameCount2 || w <= 0 || h <= 0) {
        m_pFrames->Refuse(frame);
        return false;
    }
    // A frame whose every pixel is opaque looks the same whatever lies
    // behind it, and such a frame's pixels are what a draw on any picture
    // gives: they go to the cache as they are, copied when shown. The first
    // frame of a preloaded picture shown at its own size was drawn so by the
    // preload's thread, and a bitmap's frame shown at its own size is read as
    // it is, without a draw (a whole window's worth of blending for each
    // frame). Any other frame is drawn through GDI+ on nothing, and one with
    // pixels that are not opaque is kept to be blended over what lies behind
    // (GifFrameMaker::DrawFrame).
    const Gdiplus::Rect all(0, 0, w, h);
    auto keepOpaque = [&](Gdiplus::Bitmap& cover) -> std::optional<bool> {
        Gdiplus::BitmapData data;
        if (cover.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
            Gdiplus::Ok)
            return std::nullopt;
        bool opaque = data.Stride == w * 4;
        const UINT32* pixels = static_cast<const UINT32*>(data.Scan0);
        const size_t count = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < count && opaque; ++i) opaque = (pixels[i] >> 24) == 0xFF;
        std::optional<bool> stored;
        if (opaque) stored = m_pFrames->Store(frame, pixels);
        cover.UnlockBits(&data);
        return stored;
    };
    std::unique_ptr<Gdiplus::Bitmap> drawn(frame == 0 ? MRender::TakeFirstFrame(m_pImage, w, h)
                                                      : nullptr);
    std::optional<bool> kept;
    if (drawn) {
        kept = keepOpaque(*drawn);
    } else {
        if (m_nFrameCount2 > 1) m_pImage->SelectActiveFrame(&m_dimension, static_cast<UINT>(frame));
        if (m_pImage->GetType() == Gdiplus::ImageTypeBitmap &&
            static_cast<int>(m_pImage->GetWidth()) == w &&
            static_cast<int>(m_pImage->GetHeight()) == h)
            kept = keepOpaque(*static_cast<Gdiplus::Bitmap*>(m_pImage));
    }
    if (!kept.has_value()) {
        GifFrameMaker::Frame made;
        if (GifFrameMaker::DrawFrame(m_pImage, m_dimension, m_nFrameCount2, frame, w, h, made))
            kept = m_pFrames->Store(frame, made.pixels.data(), made.blend);
    }
    ++m_nRenders;
    if (!kept.value_or(false)) {
        m_pFrames->Refuse(frame);
        return false;
    }
    CAutoLock lock(m_frameLock);
    NoteChanges(frame);
    return true;
}

void CGifPicture::NoteChanges(int frame)
{
    for (int f : {frame, (frame + 1) % m_pFrames->Frames()}) {
        CRect changed;
        if (static_cast<size_t>(f) < m_changeKnown.size() && m_pFrames->Changed(f, changed)) {
            m_changed[f] = changed;
            m_changeKnown[f] = 1;
        }
    }
}

void CGifPicture::OnFrameMade(unsigned generation, int frame)
{
    // The maker's thread: the frame can be shown at once; the one the window
    // waits for is asked to be drawn (a whole repaint: nothing of this
    // picture was shown yet).
    CRect repaint;
    {
        CAutoLock lock(m_frameLock);
        if (generation != m_makerGeneration) return;
        if (frame < 0) {
            m_bMakerFailed = true;
            repaint = m_rcMadeRepaint;
        } else if (frame < static_cast<int>(m_ready.size())) {
            m_ready[frame] = 1;
            if (frame == m_nShown) repaint = m_rcMadeRepaint;
        }
    }
    if (!repaint.IsRectEmpty() && m_bVisible && m_pParent)
        m_pParent->OnControlUpdate(repaint, 1, this);
}

bool CGifPicture::FrameThere(int frame) const
{
    if (m_pFrames->Has(frame)) return true;
    for (const auto& loose : m_loose)
        if (loose.first == frame) return true;
    return false;
}

void CGifPicture::DropLoose(int frame)
{
    for (auto it = m_loose.begin(); it != m_loose.end();) {
        if (it->first == frame)
            it = m_loose.erase(it);
        else
            ++it;
    }
    if (m_roughFrame == frame) m_roughFrame = -1;
}

void CGifPicture::TakeMadeFrame()
{
    GifFrameMaker::Frame made;
    if (!m_pMaker || !m_pMaker->Take(made)) return;
    const int frame = made.index;
    ++m_nRenders;
    if (made.rough) {
        // Shown until the frame drawn whole replaces it: kept loose, never
        // in the cache (the frames after it are kept as they differ from the
        // first one kept).
        auto single = std::make_unique<GifFrameCache>();
        single->Reset(1, m_pFrames->Width(), m_pFrames->Height());
        if (!single->Store(0, made.pixels.data(), made.blend)) return;
        DropLoose(frame);
        m_loose.emplace_back(frame, std::move(single));
        m_roughFrame = frame;
        SetReady(frame, true);
        return;
    }
    if (!m_pFrames->Tried(frame) && m_pFrames->Store(frame, made.pixels.data(), made.blend)) {
        DropLoose(frame);
        CAutoLock lock(m_frameLock);
        NoteChanges(frame);
        m_ready[frame] = 1;
        return;
    }
    // Past the cache's budget: kept while it is shown or next, then made
    // again when it comes round.
    auto single = std::make_unique<GifFrameCache>();
    single->Reset(1, m_pFrames->Width(), m_pFrames->Height());
    const bool rough = m_roughFrame == frame;
    if (!single->Store(0, made.pixels.data(), made.blend)) {
        // The quick one, when there is one, stays shown.
        if (!rough) SetReady(frame, false);
        return;
    }
    DropLoose(frame);
    m_loose.emplace_back(frame, std::move(single));
    SetReady(frame, true);
}

bool CGifPicture::AskForFrames()
{
    int shown, count;
    bool runs, apart;
    {
        CAutoLock lock(m_frameLock);
        shown = m_nShown;
        count = m_nFrameCount2;
        runs = m_bRun && !m_bHeld && !m_bStill;
        apart = m_bMadeApart && !m_bMakerFailed;
    }
    if (!apart || count < 1) return false;
    // Only the frame shown and the next are kept loose.
    const int next = (shown + 1) % count;
    for (auto it = m_loose.begin(); it != m_loose.end();) {
        if (it->first == shown || it->first == next || it->first == m_nDrawn) {
            ++it;
            continue;
        }
        SetReady(it->first, false);
        if (it->first == m_roughFrame) m_roughFrame = -1;
        it = m_loose.erase(it);
    }
    int want = -1;
    if (!FrameThere(shown))
        want = shown;
    else if (count > 1 && runs && !FrameThere(next))
        want = next;
    else if (m_roughFrame == shown)
        want = shown;
    // The maker's thread starts when a frame is first missing, and ends once
    // every frame is kept.
    if (!m_pMaker && want >= 0) {
        // The bytes the picture was read from when only they are held (the
        // file may have changed since), else the file.
        std::vector<BYTE> bytes;
        unsigned generation;
        {
            CAutoLock lock(m_frameLock);
            if (m_bPacked) bytes = m_packed;
            generation = m_makerGeneration;
        }
        // Nothing of this picture shown yet: its first frame is made quickly.
        bool first = m_loose.empty();
        for (int i = 0; i < m_pFrames->Frames() && first; ++i) first = !m_pFrames->Tried(i);
        if (!m_makerTurn) m_makerTurn = GifFrameMaker::MakeTurn();
        m_pMaker = std::make_unique<GifFrameMaker>(
            m_makerTurn, std::move(bytes), m_sourcePath, count, m_nSourceWidth, m_nSourceHeight,
            m_pFrames->Width(), m_pFrames->Height(), first,
            [this, generation](int frame) { OnFrameMade(generation, frame); });
        if (!m_pMaker->Started()) {
            // No thread for the frames: the window's thread draws them, as it
            // draws a picture over a small control.
            m_pMaker.reset();
            CAutoLock lock(m_frameLock);
            m_bMadeApart = false;
            return true;
        }
    }
    if (m_pMaker) m_pMaker->Want(want);
    return false;
}

bool CGifPicture::DrawKeptFrame(int frame, HDC& dc, const CRect& clip)
{
    const POINT at = {m_rcControl.left, m_rcControl.top};
    if (m_pFrames->Has(frame)) {
        CRect written;
        if (!m_pFrames->Draw(frame, dc, at, clip, &written)) return false;
        CRect both;
        if (!m_promisedCover.IsRectEmpty() && both.IntersectRect(&written, &m_promisedCover) &&
            both == m_promisedCover)
            m_bCoverKept = true;
        // Drawn by copying: the next paints may ask it to cover.
        if (m_pManager && !m_pFrames->Blends(frame)) m_pManager->SetOpaqueLayer(this);
        return true;
    }
    for (const auto& loose : m_loose)
        if (loose.first == frame) return loose.second->Draw(0, dc, at, clip);
    return false;
}

bool CGifPicture::DrawMadeFrame(HDC& dc, const CRect& clip)
{
    {
        CAutoLock lock(m_frameLock);
        m_rcMadeRepaint = m_rcControl;
    }
    TakeMadeFrame();
    if (AskForFrames()) return false;
    const int frame = m_nShown;
    if (DrawKeptFrame(frame, dc, clip)) {
        m_nDrawn = frame;
        m_pEarlier.reset();
        if (m_pFrames->Complete()) {
            // Every frame is kept or never will be: the decoded picture is
            // needed again only should the cache be made anew.
            bool all = true;
            for (int i = 0; i < m_pFrames->Frames(); ++i) all = all && m_pFrames->Has(i);
            if (all) {
                RetireMaker();
                if (m_hMemDC) ReleaseMemDC();
                PackImage();
            }
        }
        return true;
    }
    // Not made yet: what the window showed stays.
    if (m_nDrawn >= 0 && DrawKeptFrame(m_nDrawn, dc, clip)) return true;
    const POINT at = {m_rcControl.left, m_rcControl.top};
    if (m_pEarlier && m_pEarlier->Width() == m_rcControl.Width() &&
        m_pEarlier->Height() == m_rcControl.Height())
        m_pEarlier->Draw(m_nEarlierFrame, dc, at, clip);
    return true;
}

bool CGifPicture::PromiseCover(const CRect& clip, const CRect& surface, CRect& cover)
{
    m_promisedCover = CRect();
    m_bCoverKept = false;
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    // As DrawControl's copy of a kept frame will go (anything else draws
    // the paint again, so a wrong guess costs time, never pixels).
    if (!IsShown() || !HasFrames() || m_nFrameCount2 < 1 || w <= 0 || h <= 0) return false;
    if (m_pFrames->Width() != w || m_pFrames->Height() != h ||
        m_pFrames->Frames() != m_nFrameCount2 || !m_pFrames->Has(m_nShown) ||
        m_pFrames->Blends(m_nShown))
        return false;
    CRect inside;
    if (!inside.IntersectRect(&m_rcControl, &clip) || !cover.IntersectRect(&inside, &surface))
        return false;
    m_promisedCover = cover;
    return true;
}

bool CGifPicture::KeptCover()
{
    const bool kept = m_bCoverKept && !m_promisedCover.IsRectEmpty();
    m_promisedCover = CRect();
    m_bCoverKept = false;
    return kept;
}

void CGifPicture::DrawControl(HDC& dc, CRect clip)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (HasFrames() && m_nFrameCount2 >= 1 && w > 0 && h > 0) {
        if (m_pFrames->Width() != w || m_pFrames->Height() != h ||
            m_pFrames->Frames() != m_nFrameCount2)
            ResetFrameCache();
        bool apart, failed;
        {
            CAutoLock lock(m_frameLock);
            apart = m_bMadeApart;
            failed = m_bMakerFailed;
        }
        if (apart && failed) {
            // The maker could not read the picture (another file there now):
            // the frames are drawn here after all.
            RetireMaker();
            CAutoLock lock(m_frameLock);
            m_bMadeApart = apart = false;
        }
        if (apart && DrawMadeFrame(dc, clip)) return;
    }
    if (HasFrames() && m_nFrameCount2 > 1 && w > 0 && h > 0) {
        // An animation: each frame is decoded and drawn once, then copied.
        const int frame = m_nShown;
        if (!m_pFrames->Tried(frame) && !KeepFrame(frame)) {
            RenderFrame(dc);
            paint::ShowFrame(this, dc, 0);
            return;
        }
        if ((m_hMemDC || m_ownImage) && m_pFrames->Complete()) {
            // Every frame is kept or never will be: the off-screen image, and
            // the decoded picture, are needed again only for a frame that is
            // not kept.
            bool all = true;
            for (int i = 0; i < m_pFrames->Frames(); ++i) all = all && m_pFrames->Has(i);
            if (all) {
                if (m_hMemDC) ReleaseMemDC();
                PackImage();
            }
        }
        if (DrawKeptFrame(frame, dc, clip)) {
            m_nDrawn = frame;
            m_pEarlier.reset();
            return;
        }
    }
    m_pEarlier.reset();
    if (!m_bUpdate || !m_hMemDC) RenderFrame(dc);
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
