#pragma once
// Pictures: windowless controls that show an image.
//
//   MPicture        one image in one of six show modes;
//   CPhotoFrame     a photo in the same modes with a frame image laid over it,
//                   hover and pressed states and click events (1 press, 2 click);
//   CSliderPicture  slides its picture in, one step per control tick, and hides
//                   itself when the slide has ended;
//   CGifPicture     plays the frames of an animated image on the control tick,
//                   each frame for the delay stored with it (100 ms when the
//                   delay is 0 or missing), timed by an injectable clock. Each
//                   frame is drawn through GDI+ once and kept (GifFrameCache);
//                   a picture drawn stretched over a large control has its
//                   frames drawn on a thread of their own (GifFrameMaker), the
//                   window showing what it showed until a frame is there, and
//                   the animation waiting for the next frame to be made.
//
// MPicture, CPhotoFrame and CSliderPicture load their images themselves and own
// them (m_ownImage, shown through m_pImage); CGifPicture owns what SetImageFile
// loads, while an image taken from the engine's cache (SetImage) stays the
// cache's. UI thread only.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "MControlFont.h"
#include "WexaExport.h"

namespace WEXA {

class GifFrameCache;
class GifFrameMaker;
class GifMakerTurn;

enum enumShowMode {
    SHOW_MODE_NORMAL = 0,   // natural size, placed by the alignment
    SHOW_MODE_TILE = 1,     // tiled from the top-left corner
    SHOW_MODE_STRETCH = 2,  // stretched over the control
    SHOW_MODE_FRAME = 3,    // nine-slice with the mode parameter as corner size
    SHOW_MODE_MID = 4,      // nine-slice with four margins
    SHOW_MODE_CUSTOM = 5,   // a source rectangle stretched over the control
};

enum SLIDER_MODE {
    SLIDER_MODE_LEFT = 1,   // in from the left edge
    SLIDER_MODE_TOP = 2,    // down from the top edge
    SLIDER_MODE_RIGHT = 3,  // from the right edge towards the left
};

// One piece of a show mode: the source part of the frame and where it goes,
// relative to the control's top-left corner.
struct PICTURE_BLIT
{
    CRect src;
    CRect dst;
};

// The pieces modes 0, 1, 2 and 5 draw (frame width fw, image height ih, into
// a control w by h). Modes 3 and 4 draw nine-slice into the whole control and
// any other mode draws nothing: both give no pieces.
WEXA_API std::vector<PICTURE_BLIT> LayoutShowMode(int mode, int fw, int ih, int w, int h,
                                                  UINT hAlign, UINT vAlign, CRect custom);

class WEXA_API MPicture : public MControlFont
{
public:
    MPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled);
    ~MPicture() override;

    void DrawControl(HDC& dc, CRect clip) override;
    int SetImage(UINT resourceId, CString resourceType, int frames) override;
    int SetImage(const wchar_t* skinFileName, int frames) override;

    int SetImageFile(const wchar_t* path);
    int SetImageFile(const wchar_t* path, int width, int height);
    int SetShowMode(enumShowMode mode, int param);
    int SetShowModeMID(int left, int top, int right, int bottom);
    void SetCustomRect(CRect rect) { m_rcCustom = rect; }
    enumShowMode GetShowMode() const { return m_showMode; }
    int GetShowParam() const { return m_nShowParam; }

    enumShowMode m_showMode;
    int m_nShowParam;
    int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
    CRect m_rcCustom;

private:
    void ReplaceImage(Gdiplus::Image* image, int frames);
};

class WEXA_API CPhotoFrame : public MControlFont
{
public:
    CPhotoFrame(MObject* owner, UINT id, CRect rect, int visible, int enabled);
    ~CPhotoFrame() override;

    void DrawControl(HDC& dc, CRect clip) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    // The frame image.
    int SetImage(UINT resourceId, CString resourceType, int frames) override;
    int SetImage(const wchar_t* skinFileName, int frames) override;

    // The photo.
    int SetPhotoFrame(const wchar_t* skinFileName, int frames);
    int SetPhotoFrame(UINT resourceId, CString resourceType, int frames);
    int SetShowMode(enumShowMode mode, int param);
    int SetShowModeMID(int left, int top, int right, int bottom);
    int GetState() const { return m_nState; }

    std::unique_ptr<Gdiplus::Image> m_pPhoto;
    int m_nPhotoWidth;
    int m_nPhotoHeight;
    int m_nState;
    enumShowMode m_showMode;
    int m_nShowParam;
    int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
};

class WEXA_API CSliderPicture : public MControlFont
{
public:
    CSliderPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled);
    ~CSliderPicture() override;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& dc, CRect clip) override;
    int OnControlTimer() override;
    int SetImage(UINT resourceId, CString resourceType, int frames) override;
    int SetImage(const wchar_t* skinFileName, int frames) override;

    int SetShowMode(enumShowMode mode, int param);
    int SetShowModeMID(int left, int top, int right, int bottom);
    // Returns the running flag after the call.
    int SetRun(int run, SLIDER_MODE mode);
    int IsRun() const { return m_bRun; }
    int GetPosition() const { return m_nPos; }
    int GetEndPosition() const { return m_nEnd; }

    int m_bRun;
    enumShowMode m_showMode;
    int m_nShowParam;
    int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
    SLIDER_MODE m_slideMode;
    int m_nTick;
    int m_nTicksPerStep;
    int m_nPos;
    int m_nEnd;
};

class WEXA_API CGifPicture : public MControlFont
{
public:
    CGifPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled);
    ~CGifPicture() override;

    void DrawControl(HDC& dc, CRect clip) override;
    // An animation whose shown frame is kept copies it over its rectangle.
    bool PromiseCover(const CRect& clip, const CRect& surface, CRect& cover) override;
    bool KeptCover() override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    // From the engine's image cache; always 0.
    int SetImage(const wchar_t* skinFileName, int frames) override;

    int SetImageFile(const wchar_t* path);
    int SetRunState(int run, int frame);
    // Holds a running animation on the frame it shows, without changing its
    // run state: no ticks are asked for and no frame is painted until it is
    // let go, when it goes on from that frame (for an owner whose window went
    // behind another). True when the held state changed.
    bool SetHeld(bool held);
    // Once nobody has touched the window for `milliseconds` (0: never) a
    // running animation holds still by itself in the same way, until the
    // owner tells of the next touch (a pointer moving, a click, a key).
    void SetStillAfter(DWORD milliseconds);
    void Touch();
    // Held by its owner, or still for want of a touch.
    bool IsHeld() const;
    // Only while it runs, has frames to step and its window is seen.
    bool WantsTicks() const override;
    // The frames' delays' greatest common divisor: every frame change falls
    // on a tick (0 for a still picture).
    UINT TickPeriod() const override;
    void SetMouseMoveActive(bool active) { m_bHoverPlay = active; }
    int GetFrameCount() const { return m_nFrameCount2; }
    int GetShownFrame() const { return m_nShown; }
    int IsRun() const { return m_bRun; }
    // Delay of a frame in milliseconds (GifDelays.h: 100 when stored as 0 or 1
    // hundredth, or missing).
    DWORD GetFrameDelay(int frame) const;
    // Test seam: the clock the frames are timed by (null: GetTickCount).
    void SetTickClock(DWORD (*clock)()) { m_pClock = clock; }
    // How many times a frame was decoded and drawn through GDI+ (the rest
    // were copies of a frame drawn before), and the bytes the drawn frames
    // kept for that take.
    int GetFrameRenders() const { return m_nRenders; }
    size_t GetFrameCacheBytes() const;
    // The picture is held decoded (not only its file's bytes, once every frame
    // is kept).
    bool HoldsDecodedImage() const { return m_pImage != nullptr; }
    // The frames at the control's size are drawn on a thread of their own
    // (a picture stretched over more than kDrawnAtOnce pixels), and whether
    // frame `frame` is there to show at once (test seams).
    bool MakesFramesApart() const;
    bool FrameReady(int frame) const;
    // The picture's first frame made apart is made quickly first, drawn in
    // bands at once (GifFrameMaker.h), then replaced by the frame drawn
    // whole: whether frame `frame` is shown so now (test seam, UI thread).
    bool FrameRough(int frame) const { return frame >= 0 && frame == m_roughFrame; }
    // Test seams for every control's frame makers. The function that starts
    // a maker's thread (as _beginthreadex: 0 when it cannot; null:
    // _beginthreadex); a maker whose thread does not start leaves the frames
    // to be drawn on the window's thread.
    using MakerThreadStarter = uintptr_t (*)(unsigned(__stdcall* main)(void*), void* argument);
    static void SetMakerThreadStarter(MakerThreadStarter starter);
    // Told on a maker's thread when its decode of the picture begins (event
    // 0), before each read of the picture's bytes (1) and when the decode has
    // ended (2), with the bytes read so far and a question whether the maker
    // was told to stop (null: nothing is told).
    using MakerDecodeWatch =
        std::function<void(int event, size_t bytesRead, const std::function<bool()>& stopped)>;
    static void SetMakerDecodeWatch(MakerDecodeWatch watch);
    static const int kDrawnAtOnce = 256 * 256;

    int m_bRun;
    int m_nFrameCount2;
    int m_nCurFrame;
    GUID m_dimension;
    int m_nShown;
    bool m_bHoverPlay;
    int m_nTick;

protected:
    // The frames and their delays (GifFrameDelaysMs).
    void OnSetImage(Gdiplus::Image* image, const wchar_t* file);
    void ActiveNextFrame();
    void SelectActiveFrame(int frame);
    int IsAnimate() const { return m_nFrameCount2 > 1; }

private:
    void ReleaseImage();
    // A picture to draw from: decoded, or its file's bytes kept to decode it
    // again (read under m_frameLock by the tick).
    bool HasFrames() const;
    // Once the frame cache holds every frame, lets the decoded picture go and
    // keeps its file's bytes; decodes them again when a frame is drawn
    // through GDI+ once more. Both UI thread.
    void PackImage();
    bool UnpackImage();
    DWORD Now() const { return m_pClock ? m_pClock() : GetTickCount(); }
    // The window shows nothing of the control: minimised or hidden.
    bool WindowHidden() const;
    void ResetFrameCache();
    // Draws frame m_nShown through GDI+ into the off-screen image.
    void RenderFrame(HDC& dc);
    // Decodes a frame once into the frame cache; false when the cache does
    // not take it (past its budget).
    bool KeepFrame(int frame);
    // Where frame `frame` and the frame after it differ from the frame
    // before each, once the cache knows (under m_frameLock).
    void NoteChanges(int frame);
    // The frames made apart (UI thread): the maker's frame taken into the
    // cache, or kept loose while it is shown or next when the cache does not
    // take it or it was made quickly; the maker asked for the frame shown
    // when it is not there, else for the next one while the animation runs,
    // else for the frame shown drawn whole when it was made quickly; the
    // frame drawn, or, while it is not made yet, what the window showed.
    // False, drawing nothing, when the frames are to be drawn here after all
    // (the maker's thread could not start).
    bool DrawMadeFrame(HDC& dc, const CRect& clip);
    void TakeMadeFrame();
    // Forgets the loose frame `frame`, if any.
    void DropLoose(int frame);
    // True when the maker's thread could not start: the frames are drawn on
    // the window's thread from then on.
    bool AskForFrames();
    bool FrameThere(int frame) const;
    // Draws frame `frame` from the cache or the loose frames; false when it is
    // in neither.
    bool DrawKeptFrame(int frame, HDC& dc, const CRect& clip);
    // The maker's thread made `frame` (-1: it cannot make any); the maker
    // of an earlier picture or size (another generation) is not heard.
    void OnFrameMade(unsigned generation, int frame);
    // The maker of this picture and size is told to stop and kept until its
    // thread has ended, which the window's thread does not wait for (UI
    // thread).
    void RetireMaker();
    void SetReady(int frame, bool ready);

    // The frame count, the delays and the frame shown: the multimedia tick
    // steps the frames while the UI thread may replace the image. A leaf: no
    // other lock is taken and no repaint is asked for while it is held.
    mutable CCriticalLock m_frameLock;
    std::vector<DWORD> m_delays;  // milliseconds per frame
    // Per frame: where it differs from the frame before it, relative to the
    // control, once the frame cache knows (the tick repaints only that).
    std::vector<CRect> m_changed;
    std::vector<char> m_changeKnown;
    DWORD m_dwFrameStart;
    // Under m_frameLock: held by the owner; still for want of a touch, and
    // after how long, counted from the last touch.
    bool m_bHeld = false;
    bool m_bStill = false;
    DWORD m_dwStillAfter = 0;
    DWORD m_dwLastTouch = 0;
    DWORD (*m_pClock)();
    // The frames as drawn (UI thread).
    std::unique_ptr<GifFrameCache> m_pFrames;
    int m_nRenders;
    // The file an own picture was read from, and its bytes while the decoded
    // picture is let go (m_bPacked, under m_frameLock).
    std::wstring m_imagePath;
    std::vector<BYTE> m_packed;
    bool m_bPacked = false;
    // This paint's promise to cover (PromiseCover) and whether the drawing
    // kept it (UI thread).
    CRect m_promisedCover;
    bool m_bCoverKept = false;
    // The picture's own size (a frame's), and the file its frames are read
    // from (for the maker).
    int m_nSourceWidth = 0, m_nSourceHeight = 0;
    std::wstring m_sourcePath;
    // Frames made apart: whether they are, for this picture and size, and
    // which can be shown at once (under m_frameLock; the tick steps only to a
    // frame that is there); the maker failed (under m_frameLock); the
    // rectangle its frames repaint (under m_frameLock).
    bool m_bMadeApart = false;
    std::vector<char> m_ready;
    bool m_bMakerFailed = false;
    CRect m_rcMadeRepaint;
    unsigned m_makerGeneration = 0;
    // UI thread: the maker; the frames it made that the cache did not take
    // (at most the one shown and the next, each in a one-frame cache); the
    // frame the last paint drew; the frame the earlier picture showed, kept
    // until this one's first frame is there.
    std::unique_ptr<GifFrameMaker> m_pMaker;
    std::vector<std::unique_ptr<GifFrameMaker>> m_retired;
    // The turn the control's makers take: one decodes at a time.
    std::shared_ptr<GifMakerTurn> m_makerTurn;
    std::vector<std::pair<int, std::unique_ptr<GifFrameCache>>> m_loose;
    // The loose frame made quickly, shown until the frame drawn whole
    // replaces it (-1: none).
    int m_roughFrame = -1;
    int m_nDrawn = -1;
    std::unique_ptr<GifFrameCache> m_pEarlier;
    int m_nEarlierFrame = -1;
};

}  // namespace WEXA
