#pragma once
// PaintManager: the engine of one window.
//
// Every dialog (and the library's menu and popup windows) holds one and passes
// it every message of its window. The engine owns the window's top-level
// controls and areas, creates controls by class name, routes pointer, wheel and
// key input to them, keeps the hover, focus and capture state, paints the
// window, runs window timers, the multimedia tick, caret, tooltip, balloon and
// message overlay, caches images and fonts, and is the window's drop target.
//
// Threads: everything runs on the window's UI thread except the multimedia
// tick (OnMTimer, on winmm's timer thread) and the list and cache operations
// other threads reach through controls, which take the engine's locks:
//   areas lock, controls lock   the two control lists
//   ticks lock                  the multimedia-tick receivers and the tick in progress
//   images lock, fonts lock     the caches
//   timers lock                 the window-timer records
//   repaints lock               repaint requests made on other threads
// All are re-entrant.
//
// Lock order:
//   1. areas lock, controls lock: never both at once (the areas lock is
//      released before the controls lock is taken). The UI thread holds them
//      while it walks the lists and runs the controls' handlers and Draw.
//   2. inside them, the controls' own area and child locks, parent before child.
//   3. ticks lock, repaints lock, images lock, fonts lock: leaves. Nothing of
//      ours is taken and no control is called while one of them is held.
//   4. a control's own item locks (the matrix screen's cell lock, then its
//      shared-state lock or its audio lock, never both; each keyboard widget's list
//      lock alone: tabs, function tiles and rows, key groups, layers, key test
//      entries, on-screen keys; the LCD widgets' locks, each alone: ImageView's
//      layer, preview and picture locks, the row locks of ImageViewList and
//      LCDViewList, LCDViewCtrl's item lock; the standard controls' row
//      locks, each alone: the combo box face's item lock, its drop-down
//      list's item lock, MListBoxEx's row lock, KeyMenuFuncType's row lock;
//      CGifPicture's frame lock, which the tick takes to step the frames):
//      leaves below everything above. The tick, the UI thread (drawing, mouse) and the program's
//      threads take them; nothing else is taken under them, and no repaint
//      request or notification is made while one is held.
//      The keyboard widgets' item locks (the keyboard picture's key lock, the
//      row locks of ProfileList, CRecordList, MacroList and MListBox, the
//      device list's card lock) are of this kind, with one allowance: their
//      drawing reads the engine's font and image caches (fonts lock, images
//      lock of 3) while holding them.
//      The effect panel (NimbrelEffect) orders its own: paint lock, then step
//      lock, then layer lock or key-item lock (never both), then audio lock.
//      Under its paint lock only the engine's fonts and images leaves are
//      taken (text drawing); callers may hold its key-item lock
//      (EnterCriSec) and take nothing of the panel's under it.
//   The timers lock is held while window-timer handlers run (UI thread only).
//   MTimer's registry, record and resolution locks (MTimer.cpp) are leaves
//   too, and none is held across a synchronous timer stop.
//   A shared picture's lock (SharedPicture.h): a leaf, taken by the keyboard
//   picture under its key lock and by the effect panel under its paint lock;
//   only the GDI+ drawing of that picture runs under it. The shared pictures'
//   registry lock (SharedPicture.cpp): a leaf; no file is decoded under it.
//   The kept still pictures' lock (MRender.cpp, LoadStillPicture): a leaf;
//   only its list is read or changed under it (no file, no GDI+ call).
//   The glyph-face registry lock (GlyphFaces.cpp): the last leaf of all, taken
//   by text drawing under any of the locks above; only GDI font calls run
//   under it.
//   An animated picture's frame maker (GifFrameMaker.h): its lock is a leaf;
//   a control's makers take turns by a semaphore of their own (one decodes at
//   a time), which a maker's thread holds while it decodes and draws, taking
//   no lock of the control's meanwhile; the UI thread never waits for the
//   turn (a stop reaches a decode in progress), and the test seams' lock is a
//   leaf.
//   The private-font store's lock (PrivateFonts.cpp): a leaf; only GDI+ font
//   calls run under it (the glyph-face registry is told after it is released).
//   A text control's font-family lock (MControlFont): a leaf, taken after the
//   engine's fonts lock is released; only the copy of a family is made under it.
//   The families it hands out live as long as the control, so the worker
//   measuring a control's text while the UI thread draws it (each asking for
//   the family) never makes a font of a family the other let go.
//   A text control's text lock (MControlFont): a leaf, guarding its title, its
//   font (face, size, style) and its cached GDI font, so that the worker may
//   set the model caption while the UI thread draws it. Only the fields are
//   copied or swapped under it: no font, family or repaint request is made,
//   and no other lock is taken, while it is held; a drawing takes one copy of
//   title and font under it first and draws from the copy.
//   MRender's preload-slot lock (MRender.cpp): a leaf; only the slot's
//   pointer is swapped under it, and the preload thread is waited for after
//   it is released.
//   An animated picture's frame-maker lock (GifFrameMaker.h): a leaf, never
//   taken with CGifPicture's frame lock; only the frame asked for and the
//   frame made are read or swapped under it. The maker's thread tells the
//   control of a frame made outside it (the control's frame lock, then a
//   repaint request queued as from any other thread: the repaints lock), and
//   takes no other lock of ours, so the UI thread may wait for it to end (at
//   most the frame it draws) whatever locks it holds.
//   The effect layers' shape-mask lock (NimbrelSampledFills.cpp): a leaf,
//   taken by a drawing thread under the effect panel's layer lock; only GDI+
//   drawing into a small bitmap of its own and reads of the sampled pixels
//   run under it.
//   The program's wait-dialog slot lock, then that dialog's close-latch lock
//   (app/dialogs/WaitDialogSlot.h, DialogCloseLatch.h): leaves below all of the
//   above; only PostMessageW runs under them.
//   The program's effect inputs lock (app/mainwnd/KeyboardDlg.h): a leaf,
//   never taken under the effect panel's locks; only the colour maker's
//   finished snapshot of the key colours is swapped in, or copied out by the
//   worker, under it, so that the worker waits for no drawing.
//   The program's pending-write journal lock (app/mainwnd/PendingWrites.h):
//   held by a page's store around its database call, so it comes before the
//   database's own lock; nothing else is taken under it, and no message is
//   sent or posted under it.
//   The program's keyboard-memory lock (app/mainwnd/WriteConfirmation.h): a
//   leaf; only one keyboard's record is copied or changed under it.
//   The program's server-version lock (KeyboardDlg's m_serverVersionLock): a
//   leaf; only the version text the update check found is copied under it.
//   The program's thread wake locks (CThreadBasic's m_wakeLock, one a thread:
//   the worker's, the colour maker's): leaves; only the wake flag is set or
//   taken under them.
//
// The multimedia tick (one winmm thread for every engine and every other
// MTimer of the process) takes only leaves and the child locks of the
// controls it ticks (parent before child). It reads the receiver list under
// the ticks lock and runs each receiver's OnTimer outside it. It never waits
// long for a child lock (LockForTick): it gives the lock up at once while any
// thread of the process waits for the timer thread (a synchronous stop of any
// multimedia timer, a wait for a tick of any engine to end; MTimer counts
// them), and after a few milliseconds otherwise (a UI thread may hold the
// lock in a modal loop); the control's children then miss that one tick.
//
// Lists are walked only on the UI thread, or on the tick under the child
// locks as above. A repaint request (OnControlUpdate of the engine or of a
// panel) made on any thread other than the window's walks no list and calls
// no SetUpdate there: it queues itself under the repaints lock and
// invalidates its rectangle; the UI thread completes it (the requester and
// the controls drawn over it marked stale) before its next paint. SetUpdate
// called on such a thread stores the control's flag and queues its children
// the same way.
//
// Waiting for the tick: removing a control (the engine's and the controls'
// removal operations, a control's destructor), DeleteFSTimer and stopping the
// multimedia timer (KillMTimer, DestroyData, the destructor) wait for a tick
// that is running on that control (on any control, for the timer). Because
// the tick gives way to every such wait, these calls may be made from
// handlers that run under list or child locks, whichever engine's timer they
// stop. A tick handler itself never waits for its own tick.
// Tick handlers must not send messages to the window (PostMessageW posts from
// other threads), create, delete or remove controls, start or stop window
// timers, or wait for a lock of their own that the UI thread may hold while
// it removes a control, stops any multimedia timer or runs a modal loop (try
// it, and leave the work to the next tick when it is busy); the item locks of
// 4 are allowed: they are held only briefly, with nothing taken under them.
//
// Lifetime: Init binds the window; DestroyData (on WM_NCDESTROY, once) deletes
// every control and area and empties the caches; the destructor ends the rest.
// Images and font families handed out by the caches stay valid until
// DestroyData.
#include <windows.h>

#include <memory>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CIDropTarget.h"
#include "CLock.h"
#include "CRect.h"
#include "CString.h"
#include "GdiOwners.h"
#include "MShadow.h"
#include "MTimer.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"
#include "WexaTypes.h"

namespace WEXA {

class MWindow;
class MObject;
class MControl;
class MRichEdit;
class MAirBladder;
class MPanel;

// An image of an engine's cache. The cache owns the record and its image; both
// stay valid until the engine's data is destroyed.
struct ImgResInfo
{
    std::unique_ptr<Gdiplus::Image> pImage;
    int nWidth;       // frame width: image width / frame count
    int nHeight;      // image height
    int nCount;       // frame count (at least 1)
    CString strName;  // skin file name as requested (empty for resources)
    UINT nResID;      // resource id (0 for skin files)
};

// One window timer of a control (see SetTimer).
struct ControlTimerRecord
{
    HWND hWnd;
    UINT nKey;     // the control's own timer number
    UINT nID;      // system timer id handed out by the engine
    int bStopped;  // 1 after KillTimer(control, key); kept for re-arming
    MControl* pControl;
};

class WEXA_API PaintManager : public MTimer, public CIDropTarget
{
public:
    PaintManager();
    virtual ~PaintManager();

    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    // ---- MTimer ----
    using MTimer::OnMTimer;
    // The multimedia tick (winmm's timer thread): ticks closer than 3 ms to the
    // last handled one are dropped; then every registered control whose run
    // timer flag is set and that is shown (MControl::IsShown: neither it nor
    // a control it lies in hidden) gets OnTimer, in registration order. The list is read
    // under the ticks lock; OnTimer runs outside it, and a control taken off
    // the list meanwhile is not ticked.
    void OnMTimer(UINT id) override;

    // ---- CIDropTarget ----
    // The engine is a member of its window object and dies with it: dropping
    // the last reference never deletes it.
    ULONG STDMETHODCALLTYPE Release() override;
    bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect, POINTL screenPoint) override;
    void OnDragOver(POINTL screenPoint) override;

    // ---- lifetime ----
    // Binds the engine to a live window: its DC, drop target, private fonts,
    // default scroll-bar image ids (102 vertical, 101 horizontal).
    void Init(HWND window, MWindow* dialog);
    // Set before Init: Init leaves the window unregistered as a drop target,
    // and the owner calls InitDragDrop itself once it takes drops (a window
    // whose first frame must not wait for OLE's registration).
    void SetDropTargetLater(bool later) { m_bDropTargetLater = later; }
    // Tears everything down once (no-op unless initialised).
    void DestroyData();
    void OnDestroyMessage(HWND window);
    void PostNcDestroy();
    // A control is being destroyed: forget every pointer to it (hover, focus,
    // tooltip owner, caret owner, window timers, tick receivers).
    void ForgetControl(MControl* control);
    // The control that may draw an opaque picture over its whole rectangle
    // (MControl::PromiseCover): a paint asks it first and copies no
    // background where it promises to cover. One at a time; the last one
    // set counts. UI thread.
    void SetOpaqueLayer(MControl* control);
    // Background pixels the paints copied onto the surface so far (test seam).
    uint64_t GetBackgroundPixelsCopied() const { return m_uBackgroundPixelsCopied; }
    // While a paint draws from the control that covers its clip (see
    // MControl::CoversClip), that control until it is reached; null
    // otherwise. UI thread.
    MControl* GetPaintStart() const { return m_pPaintStart; }
    void PaintStartReached() { m_pPaintStart = nullptr; }
    // Takes the control and its whole subtree off the tick list and waits for
    // a tick running on any of them to finish. Call before deleting a control;
    // list and child locks may be held.
    void DetachControlTree(MControl* control);
    // Takes a control's lock for a tick's walk of its children. On a thread
    // running a multimedia tick (of any engine or timer) it gives up (false,
    // nothing taken) when the lock is busy and any thread of the process
    // waits for the timer thread, or when it stays busy for a few
    // milliseconds; elsewhere it locks (true).
    static bool LockForTick(CCriticalLock& lock);
    // True while the engine exists (constructed and not yet destroyed).
    static bool IsLiveManager(const PaintManager* manager);
    // True on the managed window's thread, and on any thread before Init.
    bool IsUIThread() const;

    // ---- accessors and window wrappers ----
    HDC GetPaintDC() const { return m_hDcPaint; }
    HWND GetPaintWnd() const { return m_hWndPaint; }
    HWND GetToolTipWnd() const { return m_hWndPaint; }
    MWindow* GetMDialog() const { return m_pDialog; }
    std::vector<MControl*>& GetControls() { return m_controls; }
    std::vector<MControl*>& GetAreaControls() { return m_areas; }
    int IsInit() const { return m_bInit; }
    BOOL GetClientRect(CRect& rect);
    BOOL GetWindowRect(CRect& rect);
    BOOL GetClientSize(int& cx, int& cy);
    void SetCaptionRect(CRect rect) { m_rcCaption = rect; }
    void GetCaptionRect(CRect& rect) const { rect = m_rcCaption; }
    void SetWindowMaxSize(int cx, int cy);
    void SetWindowMixSize(int cx, int cy);
    void GetWindowMinSize(int& cx, int& cy) const;
    void GetWindowManSize(int& cx, int& cy) const;
    void SetCapture();
    void ReleaseCapture();
    int IsCaptured() const { return m_bCaptured; }
    void EnableWndDrag(int enable) { m_bWndDrag = enable; }
    // Both deliver synchronously and return the window procedure's answer.
    LRESULT SendMessageW(UINT msg, WPARAM wparam, LPARAM lparam);
    LRESULT PostMessageW(UINT msg, WPARAM wparam, LPARAM lparam);
    MControl* GetHoverControl() const { return m_pHoverControl; }
    MControl* GetFocusControl() const { return m_pFocusControl; }
    // SetControlFocus(0) on the old focus control, (1) on the new one.
    void SetFocusControl(MControl* control);
    COLORREF GetDefaultEnabledColor() const { return m_crDefaultEnabled; }
    void SetDefaultEnabledColor(COLORREF color) { m_crDefaultEnabled = color; }
    void Invalidate();
    // The rectangle with the erase flag, or the whole window with erase when layered.
    void InvalidateRect(CRect rect, int erase);
    void SetScrollResID(UINT vertical, UINT horizontal);
    UINT GetScrollVID() const { return m_uScrollVID; }
    UINT GetScrollHID() const { return m_uScrollHID; }

    // ---- control factory and lists ----
    // kind 0: filed in the areas; 1: in the controls; other: filed nowhere (the
    // caller owns it). Null for an empty, unknown or not yet creatable class.
    MControl* CreateControl(UINT kind, MObject* owner, const wchar_t* className, UINT id,
                            CRect rect, const wchar_t* title, int visible, int enabled);
    MControl* CreateArea(MObject* owner, const wchar_t* className, UINT id, CRect rect,
                         const wchar_t* title, int visible, int enabled);
    MControl* CreateControl(MObject* owner, const wchar_t* className, UINT id, CRect rect,
                            const wchar_t* title, int visible, int enabled);
    // Depth first: the controls, then the areas. No lock: UI thread only.
    MControl* GetControl(UINT id);
    // Deletes a top-level control (not an area); nothing when it is not there.
    void RemoveControl(MControl* control);
    // Moves a top-level control to just after another in the list, so it is
    // drawn over that one and found first by the pointer; nothing unless both
    // are top-level controls. Takes the controls lock alone.
    void MoveControlAfter(MControl* control, MControl* anchor);
    void ClearAreaControls();
    void ClearControls();
    void ClearAllControls();
    // Marks every cached look stale.
    void RefreshControls();

    // ---- input ----
    LRESULT OnWindowMessage(UINT msg, WPARAM wparam, LPARAM lparam);
    // 1 when it consumed the message (Tab navigation).
    int PreTranslateMessage(MSG* msg);
    // Whether a control with the keyboard focus uses the key itself (a
    // multi-line field keeps Enter), so that the window's OK or Cancel does
    // not take it. UI thread.
    bool FocusKeepsKey(UINT key);
    int OnCreate();
    int OnSize(UINT type, int cx, int cy);
    int OnMouseHover(UINT flags, CPoint point);
    int OnNcHitTest(CPoint point);
    int OnNcCalcSize(int calcValid, NCCALCSIZE_PARAMS* params);
    int OnWindowPosChanging(WINDOWPOS* pos);
    int OnNcPaint();
    int OnDestroy();
    int OnGetMinMaxInfo(MINMAXINFO* info);
    int OnWindowPosChanged(WINDOWPOS* pos);
    int OnMouseMove(UINT flags, CPoint point);
    int OnMouseLeave();
    int OnLButtonDown(UINT flags, CPoint point);
    int OnLButtonUp(UINT flags, CPoint point);
    int OnLButtonDblClk(UINT flags, CPoint point);
    int OnRButtonDown(UINT flags, CPoint point);
    int OnRButtonUp(UINT flags, CPoint point);
    int OnRButtonDblClk(UINT flags, CPoint point);
    int OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    int OnKeyDown(UINT key, LPARAM lparam);
    int OnKeyUp(UINT key, LPARAM lparam);
    int OnNcActivate(int active);
    MControl* GetNextFocusableControl();
    MControl* GetPrevFocusableControl();
    // The modifier value passed with keys: 18 Alt, else 16 Shift, else 0,
    // or-ed with 17 for Ctrl (0, 16, 17, 18, 19).
    static UINT GetKeyModifiers();

    // ---- painting and layered windows ----
    void SetLayeredWindow(int layered) { m_bLayered = layered; }
    int IsLayered() const { return m_bLayered; }
    void SetBackColor(COLORREF inner, COLORREF frame);
    void SetBackMode(enumBackMode mode, int corner);
    int LoadBKImage(CString skinFileName);
    int LoadBKImage(UINT resourceId, CString resourceType);
    // A control's repaint request: marks the requester (with erase) and every
    // later visible control overlapping rect stale and invalidates the union.
    // From another thread than the window's, the request is queued and picked
    // up by the UI thread (RequestRepaintPickup).
    LONG OnControlUpdate(CRect rect, int erase, MControl* control);
    // A repaint request that reached a panel on another thread than the
    // window's: queued; the UI thread completes it with the panel's
    // CompleteControlUpdate when it picks the queue up (the caller asks for
    // that with RequestRepaintPickup) or before its next paint. False,
    // nothing queued, while the engine has no window.
    bool QueueRepaint(MPanel* panel, CRect rect, int erase, MControl* control);
    // Any thread: has the UI thread pick the queued requests up, on one
    // posted message. Nothing is invalidated from another thread: a window
    // invalidated by a tick or a worker faster than it paints would always
    // have a paint pending, and a pending paint keeps every timer of the
    // thread (a modal loop's too) from coming. While a timer of the thread is
    // due and waiting, the message arms the repaint tick, a window timer, and
    // the requests wait behind the due ones, whatever a paint costs; with
    // none waiting they are picked up at once, which spares the tick's
    // set-up, wake and removal on each frame of an animation.
    void RequestRepaintPickup();
    // The message that arms the repaint tick (registered once per process).
    static UINT RepaintPickupMessage();
    // UI thread: the repaint tick, which flushes the queued requests. Where
    // the window allows it (see PaintAtOnce), what the opaque layer's
    // requests cover is painted at once, without a trip through WM_PAINT,
    // when no posted or sent message and no due timer waited in the thread's
    // queue as the pickup was taken (`queued`, the high word of
    // GetQueueStatus for those; -1 when not looked at): the thread then
    // waits for messages once it has handled what input came, and the system
    // puts the window's pixels on the screen as it does. Otherwise only when
    // the last pickup ended a while ago: pickups that follow each other
    // closely on a busy thread keep to WM_PAINT, at whose end the pixels are
    // put on the screen even while the thread never waits for messages.
    // (The queue is not asked about paints or input: asking clears what the
    // system tells waits about them, and under Wine a click through a key
    // tip was then lost.)
    static const DWORD kPaintAtOnceGap = 40;
    void OnRepaintTick(int queued = -1);
    // Repaint ticks run so far (picked-up queues), for tests.
    unsigned GetRepaintPickups() const { return m_uRepaintPickups.load(); }
    // Paints the update region into the engine's surface (kept between
    // paints, made again when the client size changes) and shows it. A region
    // of rectangles far apart (two small controls changed on either side of
    // a large one) is painted as its parts (PaintParts): the background is
    // made again and shown only over them, and a control that meets none of
    // them is not drawn, so that a large control between them is neither
    // drawn again nor copied.
    int OnPaint();
    // The parts a paint of the region made of `rects` draws (client
    // coordinates): rectangles that lie close together are drawn as their
    // bounding rectangle, and at most kMostPaintParts parts are drawn. One
    // part, `bounds` (the region's bounding rectangle), when the parts would
    // cover most of it anyway.
    static std::vector<CRect> PaintParts(const std::vector<CRect>& rects, const CRect& bounds);
    static constexpr size_t kMostPaintParts = 6;
    // During a paint of several parts, whether `rect` meets one of them
    // (true at any other time): a control that meets none is not drawn. UI
    // thread.
    bool PaintReaches(const RECT& rect) const;
    // The parts of the paint drawn apart, the background made again over
    // each (empty while no such paint runs). UI thread.
    const std::vector<CRect>& GetPaintParts() const { return m_paintParts; }
    // Draws the whole client area into the surface without showing it, so
    // that a window still hidden has its first frame ready (the controls'
    // looks drawn and cached) and its first paint after showing is short.
    // False while there is no window, it is minimised or has no client area.
    bool RenderFrame();
    // The surface's bitmap; null before the first paint, after DestroyData,
    // and after it gave way to a smaller one until the next paint.
    HBITMAP GetPaintSurface() const { return m_hSurface; }
    // The client rectangle the surface covers (empty without a surface): a
    // non-layered window's covers what its recent paints needed, the
    // controls draw on it in client coordinates through its DC's window
    // origin. A paint outside it makes one over both; once the paints of a
    // while (kSurfaceLookPaints paints or kSurfaceLookMs) needed at most half
    // of it, it gives way to one over what they needed.
    CRect GetPaintSurfaceRect() const { return m_rcSurface; }
    static const unsigned kSurfaceLookPaints = 30;
    static const DWORD kSurfaceLookMs = 1000;
    void DrawBackImage(Gdiplus::Graphics& graphics, CRect client);
    // Draw of every area, then every control, in list order.
    void DrawControl(HDC& dc, CRect clip);
    HBITMAP GenerateBitmap(MControl* control, const CRect& rect, COLORREF tint);
    HBITMAP GetDropBitmap(MControl* control, const CRect& rect, COLORREF color);
    void CreateShadow(int show, bool flag);
    int SetSize(int size);
    int SetSharpness(unsigned sharpness);
    int SetDarkness(unsigned darkness);
    int SetPosition(int x, int y);
    int SetShadowColor(COLORREF color);
    void SetShadowImage(const wchar_t* skinFileName, CRect insets);
    void SetShadowImage(UINT resourceId, CRect insets);
    void SetShadowShow(int show);
    void DisableShadow(int disable);

    // ---- window timers ----
    // 1 when the system timer runs; 0 when it failed or already runs.
    int SetTimer(MControl* control, UINT key, UINT ms);
    int KillTimer(MControl* control, UINT key);
    void KillTimer(MControl* control);
    void ClearTimers();
    void OnTimer(UINT id);

    // ---- multimedia tick ----
    // The tick runs only while a receiver needs it (its run-timer flag set,
    // shown, and WantsTicks): SetMTimer starts it and records the period;
    // whenever that may have changed (a control shown or hidden, a receiver
    // added or removed, the window shown, hidden, minimised or restored, a
    // control's TicksMayChange) a review is posted to the window, and the UI
    // thread starts or stops the timer there, with no lock of ours held. The
    // timer runs at the period those receivers need (their TickPeriod, never
    // faster than SetMTimer's period) and is started again at another when
    // that changes. The timer thread never starts or stops it. KillMTimer
    // ends the tick for good.
    void SetMTimer(UINT periodMs);
    // Any thread: posts one review (at most one pending).
    void RequestTickReview();
    // UI thread: starts or stops the tick as the receivers need it.
    void ReviewTicks();
    // Whether the multimedia timer runs now (tests).
    bool IsTickRunning() const { return m_uMTimerID.load() != 0; }
    // The period the timer runs at now; 0 while it does not run. A control
    // timing its steps by the clock counts a step due half a period early, so
    // that a tick arriving a little before the step's time does not put it
    // off by a whole period.
    UINT GetRunningTickPeriod() const { return m_uMTimerRunPeriod.load(); }
    // The period the receivers need: their periods' greatest common divisor,
    // never below `floor`; a period of 0 or below the floor counts as the floor.
    static UINT CombineTickPeriods(const std::vector<UINT>& periods, UINT floor);
    static UINT TickReviewMessage();
    void KillMTimer(UINT id);
    void KillMTimer();
    // Appends the control to the tick receivers (no duplicate test); 1.
    int AddMTimer(MControl* control);
    // Removes the first occurrence; 1 when found. When it returns, no tick of
    // the control runs (unless called from that tick).
    int DeleteFSTimer(MControl* control);
    // Test seam: the tick clock used by OnMTimer (null: GetTickCount).
    void SetTickClock(DWORD (*clock)()) { m_pTickClock = clock; }

    // ---- caret ----
    int CreateCaret(HBITMAP bitmap, int width, int height);
    int SetCaretPos(MRichEdit* owner, int x, int y);
    int ShowCaret(int show);
    MRichEdit* GetCurrentCaretObject() const { return m_pCaretOwner; }
    void DrawCaret(HDC dc, const CRect& clip);

    // ---- tooltip ----
    void SetTooltip(const wchar_t* text, CRect rect);
    void ClearTooltip();
    int GetTooltipCtrlID() const { return m_nTooltipCtrlID; }
    void SetTooltipCtrlID(int id) { m_nTooltipCtrlID = id; }
    // The control whose tooltip shows (ids need not be unique): removing it
    // clears the tooltip. ClearTooltip forgets it.
    MControl* GetTooltipOwner() const { return m_pTooltipOwner; }
    void SetTooltipOwner(MControl* control) { m_pTooltipOwner = control; }

    // ---- balloon ----
    int SetAirBladderMsg(const wchar_t* text, POINT screenPoint, AIRBLADDER_TYPE type,
                         AIRBLADDER_MODE mode);
    int ShowAirBladder(int show, int key);

    // ---- overlay ----
    void SetMessage(CString text, CRect rect, MsgLevel level);
    void SetProgress(int percent, CString text, CRect rect);

    // ---- image and font caches ----
    // Record of a skin file (skin folder + file name), one load per full path
    // and frame count; frames below 1 count as 1. Null when it does not load.
    ImgResInfo* AddImgResInfo(const wchar_t* file, int frames);
    // Record of a resource: programFlag != 0 the program's module (Manager's
    // instance), 0 the library's own. One record per id and module.
    ImgResInfo* AddImgResInfo(UINT id, CString type, int frames, int programFlag);
    void ClearImgResInfo();
    // A private font (a file, or a "ttf" resource of the library) filed under
    // the key: the engine keeps its own family, while the font itself is added
    // to the process once, whichever engine asks first (PrivateFonts).
    Gdiplus::FontFamily* AddTempFont(const wchar_t* key, const wchar_t* fontFile);
    Gdiplus::FontFamily* AddTempFont(const wchar_t* key, UINT resourceId);
    void AddGDITempFont(UINT resourceId);
    // The family of the library font (Manager::GetFontName(): the private font
    // of that name, else the installed one); the face is not consulted. Null
    // when the font exists neither way. Any thread: a family handed out stays
    // until ClearTempFont (one filed again under its key is kept aside).
    Gdiplus::FontFamily* FindTempFont(const wchar_t* face);
    void ClearTempFont();

    // ---- drag and drop ----
    // Registers the window as a drop target (see SetDropTargetLater).
    int InitDragDrop();

    // ---- data, in declaration order ----
    MWindow* m_pDialog;
    int m_bInit;
    bool m_bDropTargetLater = false;
    HWND m_hWndPaint;
    HDC m_hDcPaint;
    COLORREF m_crInner;
    COLORREF m_crFrame;
    CRect m_rcCaption;
    int m_nMaxWidth;
    int m_nMaxHeight;
    int m_nMinWidth;
    int m_nMinHeight;
    int m_nLastDragX;
    int m_nLastDragY;
    int m_bDragPending;
    gdi::Bitmap m_hDragBitmap;
    int m_bLayered;
    std::unique_ptr<Gdiplus::Image> m_pBkImage;
    int m_nBkImageWidth;
    int m_nBkImageHeight;
    MShadow m_shadow;
    CString m_strOverlayText;
    MsgLevel m_overlayLevel;
    int m_nOverlayAlpha;
    int m_nShownProgress;
    int m_nTargetProgress;
    CString m_strOverlayFont;
    CRect m_rcOverlay;
    std::atomic<UINT> m_uMTimerID;
    // The period SetMTimer asked for; 0: no tick wanted (never, or killed).
    std::atomic<UINT> m_uMTimerPeriod{0};
    // The period of the running timer (0: none runs).
    std::atomic<UINT> m_uMTimerRunPeriod{0};
    // A tick review is posted and has not run yet.
    std::atomic<bool> m_bTickReview{false};
    UINT m_uTimerCounter;
    DWORD m_dwLastTick;
    int m_bTracking;
    int m_bPressed;
    int m_bCaptured;
    int m_bWndDrag;
    // Where the last routed move was: a press elsewhere first gets its move.
    int m_nLastMoveX;
    int m_nLastMoveY;
    UINT m_uScrollVID;
    UINT m_uScrollHID;
    COLORREF m_crDefaultEnabled;
    MControl* m_pHoverControl;
    MControl* m_pFocusControl;
    int m_nTooltipCtrlID;
    MControl* m_pTooltipOwner;
    HWND m_hWndTooltip;
    MAirBladder* m_pAirBladder;
    int m_nAirBladderKey;
    std::vector<MControl*> m_areas;
    std::vector<MControl*> m_controls;
    std::vector<MControl*> m_tickReceivers;
    CCriticalLock m_areasLock;
    CCriticalLock m_controlsLock;
    CCriticalLock m_ticksLock;
    enumBackMode m_backMode;
    int m_nBackCorner;
    CRect m_rcCaret;
    int m_bCaretDrawn;
    int m_bCaretShown;
    MRichEdit* m_pCaretOwner;
    std::map<std::pair<std::wstring, int>, std::unique_ptr<ImgResInfo>> m_imgByPath;
    std::map<UINT, std::unique_ptr<ImgResInfo>> m_imgByProgramRes;
    std::map<UINT, std::unique_ptr<ImgResInfo>> m_imgByLibraryRes;
    CCriticalLock m_imagesLock;
    std::vector<ControlTimerRecord*> m_timers;
    CCriticalLock m_timersLock;
    std::map<std::wstring, Gdiplus::FontFamily*> m_fonts;
    // Families filed again under their key: another thread may still use them.
    std::vector<std::unique_ptr<Gdiplus::FontFamily>> m_replacedFonts;
    std::vector<HANDLE> m_gdiFonts;
    CCriticalLock m_fontsLock;

private:
    void FileControl(UINT kind, MControl* control);
    void DeleteControlList(std::vector<MControl*>& list, CCriticalLock& lock);
    void DropPointerState(MControl* control);
    // Makes the control under a press the hover control, with the move the
    // press may have missed (see PaintManagerInput.cpp).
    void HoverForPress(UINT flags, CPoint point);
    // Every top-level control gets the move; the last responsive one under the
    // point becomes the hover control (none: no hover).
    void FindHover(UINT flags, CPoint point);
    void OnOverlayTimer(UINT id);
    void DestroyTooltipAndBalloon();
    // Runs the OLE drag of the pressed control with the drag bitmap.
    void StartControlDrag();
    void LoadPrivateFonts();
    // Files the family (the engine's from now on) under the key; returns it.
    Gdiplus::FontFamily* KeepFont(const wchar_t* key, Gdiplus::FontFamily* family);
    // With the ticks lock held once: waits until no tick runs on a control of
    // the list (returns at once on the tick's own thread).
    void AwaitTickOutside(const std::vector<MControl*>& controls);
    // Marks every visible area and control filed after the requester and
    // overlapping rect stale; returns rect grown by their rectangles.
    CRect MarkCoveringControls(const CRect& rect, MControl* requester);
    // Marks the control stale where it overlaps rect and grows dirty by what
    // is made again: the whole control, or for a frame of the opaque layer
    // under a container that draws nothing of its own, only its areas and
    // children over rect.
    void MarkStale(MControl* control, const CRect& rect, CRect& dirty, bool frame);
    // Completes the repaint requests other threads queued (UI thread): the
    // areas they cover are invalidated, or with paintAtOnce, for the opaque
    // layer's, painted at once where the window can be (see PaintAtOnce).
    void FlushRepaintRequests(bool paintAtOnce = false);
    // Paints rect (client coordinates) now, through the window's DC, as a
    // WM_PAINT over it would. False, with nothing drawn, for a layered,
    // hidden or minimised window and for one with an update region of its
    // own: the caller invalidates rect, and it joins that WM_PAINT.
    bool PaintAtOnce(const CRect& rect);
    // The last control, in the order the paint draws them, whose drawing
    // covers the clip (MControl::CoversClip): a top-level control, or one
    // inside containers that draw only their children. Null when none does.
    MControl* FindClipCover(const CRect& clip);
    // The paint of `update` into the surface (prepared to cover it) and from
    // there onto the window; with `parts` (more than one, inside `update`),
    // of those parts alone in one pass (see OnPaint).
    void PaintArea(HDC windowDC, const CRect& update, const CRect& client,
                   const std::vector<CRect>* parts = nullptr);
    // The rectangles of the paint DC's update region (client coordinates),
    // as PaintParts gathers them; `update` alone when they cannot be read.
    std::vector<CRect> UpdateParts(HDC paintDC, const CRect& update) const;
    // A paint surface that covers `needed` of the client area: the kept one
    // when it does, else one made over it and what the recent paints needed
    // (everything is made again when the client size changed); false when it
    // cannot be made.
    bool PrepareSurface(HDC reference, const CRect& client, const CRect& needed);
    // Counts a paint of `area` towards the surface's next look at its size,
    // and lets a surface far larger than the paints of a while needed go.
    void NoteSurfaceNeed(const CRect& area);
    // Lets go of the surface's bitmap (the background's picture is kept).
    void DropSurface();
    // Writes the background (what the paint puts under the controls on a
    // clear surface) over `area` (client coordinates) where the surface
    // covers it, drawing it only when its inputs changed since the last paint.
    // `skip`, when given: a rectangle the paint covers otherwise, left as it is.
    void PaintSurfaceBackground(const CRect& area, const CRect* skip);
    void FillSolidBackground(Gdiplus::Graphics& g, int w, int h) const;
    bool SolidBackgroundValues(UINT32& frame, UINT32& inner) const;
    void FreeSurface();

    // Private font collections kept alive while their families are in use.
    DWORD (*m_pTickClock)();

    // The tick in progress: the receiver whose OnTimer runs (ticks lock) and
    // the thread running the tick (0 when none); signalled whenever a
    // receiver's OnTimer returns. Threads waiting for it count themselves
    // with MTimer::EnterTickWait.
    MControl* m_pTickCurrent;
    std::atomic<DWORD> m_dwTickThread;
    CONDITION_VARIABLE m_tickDone;

    // Repaint requests from other threads, one per panel and requester
    // (rectangles united, erase flags or-ed), waiting for the UI thread. A
    // request without a panel came to the engine itself. ForgetControl keeps
    // only the area of the requests of a control (as requester or as panel)
    // being destroyed: control and panel null.
    struct RepaintRequest
    {
        CRect rect;
        MControl* control;
        MPanel* panel;
        int erase;
    };
    std::vector<RepaintRequest> m_repaints;
    CCriticalLock m_repaintsLock;
    // A pickup message is posted and its repaint tick has not run yet.
    std::atomic<bool> m_bRepaintPickup{false};
    bool m_bRepaintTimerSet = false;  // the pickup's timer runs (window's thread only)
    std::atomic<unsigned> m_uRepaintPickups{0};
    DWORD m_dwPickupEnded = 0;  // GetTickCount when the last pickup ended (window's thread only)
    // The thread of the managed window (set by Init).
    std::atomic<DWORD> m_dwUIThread;
    // RenderFrame drew the whole client area and nothing asked for a repaint
    // since: the next paint shows the surface as it is (UI thread only).
    bool m_bFrameReady = false;

    // The paint surface, kept from one paint to the next (UI thread only;
    // freed by DestroyData): a 32-bit DIB over m_rcSurface of the client area
    // selected into its own memory DC, and the background drawn once on a DIB
    // of the client's size, with what it was drawn from.
    struct BackgroundInputs
    {
        int width, height;
        COLORREF inner, frame;
        const Gdiplus::Image* image;
        UINT imageLoads;
        int imageWidth, imageHeight;
        enumBackMode mode;
        int corner;
        bool operator==(const BackgroundInputs& o) const;
    };
    gdi::MemoryDC m_hSurfaceDC;
    gdi::Bitmap m_hSurface;
    HGDIOBJ m_hSurfaceOld;
    UINT32* m_pSurfaceBits;
    int m_nSurfaceWidth;
    int m_nSurfaceHeight;
    CRect m_rcSurface;                            // the client rectangle the surface covers
    int m_nClientWidth = 0, m_nClientHeight = 0;  // the client size it was made for
    // What the paints since m_dwRecentSince needed (m_uRecentPaints of them),
    // and what those before needed when the surface gave way to a smaller one.
    CRect m_rcRecentNeed, m_rcShrunkTo;
    unsigned m_uRecentPaints = 0;
    DWORD m_dwRecentSince = 0;
    gdi::Bitmap m_hBackground;  // a DIB of the client's size
    UINT32* m_pBackgroundBits;
    BackgroundInputs m_backgroundInputs;
    bool m_bBackgroundValid;
    // The plain background's frame and inner pixel as the fills give them, for
    // the colours they were made from (UI thread): the fill is written from
    // these at each paint instead of being kept as a picture of the window's size.
    struct SolidFill
    {
        COLORREF inner = 0, frame = 0;
        UINT32 innerValue = 0, frameValue = 0;
        bool known = false;
    };
    SolidFill m_solidFill;
    const SolidFill* KnownSolidFill(COLORREF inner, COLORREF frame) const;
    UINT m_uBackImageLoads;  // counts LoadBKImage calls
    std::atomic<MControl*> m_pOpaqueLayer{nullptr};
    uint64_t m_uBackgroundPixelsCopied = 0;  // UI thread
    MControl* m_pPaintStart = nullptr;       // UI thread, during a paint
    // The parts of a paint drawn apart (UI thread, during that paint; empty
    // otherwise).
    std::vector<CRect> m_paintParts;
};

}  // namespace WEXA
