// LoadingWnd: the layered loading window, its animation timer and its close
// button.
#include "LoadingWnd.h"

#include <vector>

#include "MRender.h"
#include "GdiOwners.h"
#include "TipWindow.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

// Runs a layered loading window that shows a background, a logo, an animated picture and a close
// button. CreateDlg loads the pictures and creates the window, and OnInitDialog starts the timer.
// Timer ticks step the frame, and DrawWindow composes the whole window in a 32-bit bitmap and
// hands it to UpdateLayeredWindow; WM_PAINT takes the same path. The mouse handlers only set the
// close button's state, which the next drawing shows. A click on the button posts a message to the
// parent and does not close the window itself.
const Gdiplus::ARGB kPlainBack = 0xF0FFFFFF;

}  // namespace

LoadingWnd::LoadingWnd()
    : m_backMode(BACK_MODE_FRAME),
      m_nBackParam(18),
      m_nGifFrames(0),
      m_frameDimension(Gdiplus::FrameDimensionTime),
      m_bRunning(0),
      m_bTracking(0),
      m_rcClose{0, 0, 0, 0},
      m_nCloseState(0),
      m_nCurFrame(0),
      m_nCycle(18),
      m_nTick(0),
      m_nTicksPerFrame(2)
{}

LoadingWnd::~LoadingWnd()
{
    m_bRunning = 0;
    if (IsValid()) ::KillTimer(m_hWnd, ANIMATION_TIMER_ID);
}

int LoadingWnd::Picture::LoadSkin(const CString& file)
{
    return tipwindow::LoadSkinImage(file, image, width, height);
}

int LoadingWnd::Picture::LoadResource(UINT resId, const CString& type)
{
    return tipwindow::LoadResImage(resId, type, image, width, height);
}

LONG LoadingWnd::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    bool answered = false;
    const LONG answer = DispatchHandlers(msg, wparam, lparam, answered, kFocusAndNcDestroy);
    if (answered) return answer;
    return MWindow::OnWindowMessage(msg, wparam, lparam);
}

int LoadingWnd::PreTranslateMessage(MSG*)
{
    return 0;
}

HWND LoadingWnd::CreateDlg(HWND parent, CRect rect)
{
    // Loaded before Create, so that the first drawing already finds them.
    LoadGifImage(L"loading\\loading.gif");
    m_logo.LoadSkin(L"logo\\logo_loading.png");
    return Create(parent, L"Loading Window", 0x96020000, 0, rect);
}

int LoadingWnd::OnInitDialog()
{
    if (!IsValid()) return 0;
    ::SetTimer(m_hWnd, ANIMATION_TIMER_ID, ANIMATION_TIMER_MS, nullptr);
    m_bRunning = 1;
    if (m_close.LoadSkin(L"img_sys_close.png")) {
        // The file holds four state pictures side by side, and from here on the width is that of
        // one. A file 120 wide gives 30, and with a client width of 400 the button spans x 361 to
        // 391.
        m_close.width /= 4;
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        m_rcClose = {client.right - 39, 10, client.right - 39 + m_close.width, 10 + m_close.height};
    }
    return 1;
}

int LoadingWnd::LoadBKImage(CString file)
{
    return m_bk.LoadSkin(file);
}

int LoadingWnd::LoadBKImage(UINT resId, CString type)
{
    return m_bk.LoadResource(resId, type);
}

void LoadingWnd::SetBackMode(enumBackMode mode, int parameter)
{
    m_backMode = mode;
    m_nBackParam = parameter;
}

int LoadingWnd::LoadGifImage(CString file)
{
    // The count and the old picture go first, so a file that fails to load leaves no animation,
    // not a count that belongs to another picture.
    m_nGifFrames = 0;
    Picture gif;
    m_pGif.reset();
    if (!gif.LoadSkin(file)) return 0;
    const UINT dimensions = gif.image->GetFrameDimensionsCount();
    if (dimensions == 0) return 0;
    m_pGif = std::move(gif.image);
    std::vector<GUID> ids(dimensions);
    m_pGif->GetFrameDimensionsList(ids.data(), dimensions);
    // Frames are counted along the first dimension the picture lists, and the cycle then wraps at
    // that count.
    m_nGifFrames = static_cast<int>(m_pGif->GetFrameCount(&ids[0]));
    m_nCycle = m_nGifFrames;
    return 0;
}

int LoadingWnd::LoadAnimateImage(CString file, int index)
{
    if (index < 0 || index >= ANIMATION_SLOTS) return 0;
    return m_animate[index].LoadSkin(file);
}

LONG LoadingWnd::OnUserCloseWindow(UINT_PTR, LONG_PTR)
{
    return 1;
}

void LoadingWnd::CloseWindow() {}

int LoadingWnd::OnCreate(CREATESTRUCTW*)
{
    ApplyToolWindowStyles();
    return 0;
}

int LoadingWnd::OnSize(UINT type, int, int)
{
    if (!IsValid() || type == SIZE_MINIMIZED) return 0;
    // A maximised window gets 0 for its corners, any other 3.
    SetupRoundRegion(type == SIZE_MAXIMIZED ? 0 : 3);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

int LoadingWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking && IsValid()) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 400};
        ::TrackMouseEvent(&track);
        m_bTracking = 1;
    }
    // The state is the index of the picture in the close button's strip: 0 at rest, 1 under the
    // mouse, 2 pressed.
    m_nCloseState = CRect(m_rcClose).PtInRect(point) ? 1 : 0;
    return 0;
}

int LoadingWnd::OnMouseLeave(UINT_PTR, LONG_PTR)
{
    m_nCloseState = 0;
    return 0;
}

int LoadingWnd::OnLButtonDown(UINT, CPoint point)
{
    m_nCloseState = CRect(m_rcClose).PtInRect(point) ? 2 : 0;
    return 0;
}

int LoadingWnd::OnLButtonUp(UINT, CPoint point)
{
    if (CRect(m_rcClose).PtInRect(point)) {
        m_nCloseState = 1;
        // Posted, not sent, so this handler has returned before the parent acts on it, even if the
        // parent then destroys this window.
        if (IsLiveWindow(m_hParent)) ::PostMessageW(m_hParent, CLOSE_MESSAGE, 0, 0);
    } else {
        m_nCloseState = 0;
    }
    return 0;
}

int LoadingWnd::OnClose()
{
    // Stops the animation only; the window is not destroyed here.
    m_bRunning = 0;
    return 1;
}
int LoadingWnd::PostNcDestroy()
{
    m_bRunning = 0;
    return 0;
}
int LoadingWnd::OnDestroy()
{
    m_bRunning = 0;
    if (IsValid()) ::KillTimer(m_hWnd, ANIMATION_TIMER_ID);
    return 0;
}

void LoadingWnd::OnTimer(UINT id)
{
    if (id != ANIMATION_TIMER_ID || !m_bRunning) return;
    // Divides the timer: with 2 ticks a frame, the first tick only counts and the second resets
    // the count and moves on one frame.
    if (++m_nTick < m_nTicksPerFrame) return;
    m_nTick = 0;
    ++m_nCurFrame;
    // A cycle of 18 runs through frames 0 to 17. With a cycle of 0 or 1 the frame stays 0, but the
    // window is still redrawn, which keeps the close button's state up to date.
    if (m_nCurFrame >= m_nCycle) m_nCurFrame = 0;
    DrawWindow();
}

int LoadingWnd::OnPaint()
{
    // ValidateRect takes the place of BeginPaint here; without either, Windows would keep sending
    // WM_PAINT.
    if (!IsValid()) return 0;
    ::ValidateRect(m_hWnd, nullptr);
    if (!::IsIconic(m_hWnd)) DrawWindow();
    return 1;
}

void LoadingWnd::DrawInto(HDC dc, int w, int h)
{
    Gdiplus::Graphics g(dc);
    if (m_bk.image && m_bk.image->GetLastStatus() == Gdiplus::Ok) {
        MRender::DrawImageFrame(g, m_bk.image.get(), CRect(0, 0, w, h), 0, 0, m_bk.width,
                                m_bk.height, 10);
    } else {
        Gdiplus::SolidBrush plain{Gdiplus::Color(kPlainBack)};
        // Source copy writes the colour with its own alpha instead of blending it with what the
        // bitmap holds. Source over must be set again afterwards, or the transparent parts of the
        // pictures below would replace the background.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.FillRectangle(&plain, 0, 0, w, h);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    }
    // Centred across, with its bottom edge 20 pixels above the animation's box.
    if (m_logo.image)
        g.DrawImage(m_logo.image.get(), (w - m_logo.width) / 2,
                    (h - GIF_HEIGHT) / 2 - m_logo.height - 20, m_logo.width, m_logo.height);
    if (m_pGif && m_nGifFrames > 1) {
        // The frame number is not reset when another picture is loaded, so it can lie past the end
        // of a shorter one. The picture then keeps its active frame until the cycle wraps.
        if (m_nCurFrame < m_nGifFrames)
            m_pGif->SelectActiveFrame(&m_frameDimension, static_cast<UINT>(m_nCurFrame));
        g.DrawImage(m_pGif.get(), (w - GIF_WIDTH) / 2, (h - GIF_HEIGHT) / 2, GIF_WIDTH, GIF_HEIGHT);
    }
    if (m_close.image) {
        // An index outside the four pictures falls back to 0. With pictures 30 wide, state 2 reads
        // from x = 60.
        const int state = m_nCloseState >= 0 && m_nCloseState < 4 ? m_nCloseState : 0;
        g.DrawImage(m_close.image.get(),
                    Gdiplus::Rect(m_rcClose.left, m_rcClose.top, m_close.width, m_close.height),
                    state * m_close.width, 0, m_close.width, m_close.height, Gdiplus::UnitPixel);
    }
}

void LoadingWnd::DrawWindow()
{
    if (!IsValid()) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the size.
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    gdi::WindowDC screen(m_hWnd);
    gdi::MemoryDC mem(screen);
    void* bits = nullptr;
    gdi::Bitmap bitmap(MRender::CreateARGB32Bitmap(screen, w, h, &bits));
    if (!bitmap) return;
    // Declared after the bitmap and the memory DC, so it is destroyed before them.
    gdi::Selection select(mem, bitmap);
    DrawInto(mem, w, h);
    ::GdiFlush();
    // UpdateLayeredWindow fails on a window without WS_EX_LAYERED, so the style is added here if
    // it is not set yet.
    LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    if (!(ex & WS_EX_LAYERED)) ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SIZE size = {w, h};
    POINT src = {0, 0};
    // The alpha of each pixel decides how much shows through; the constant 255 adds no fading of
    // its own. The null position in the call below leaves the window where it is.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA);
}

}  // namespace WEXA
