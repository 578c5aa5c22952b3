// What the tip windows share: the common helpers and the key and frame tips'
// base.
#include "TipWindow.h"

#include "MRender.h"
#include "Manager.h"
#include "GdiOwners.h"
#include "PrivateFonts.h"
#include "framework/WindowUtil.h"

namespace WEXA {
namespace tipwindow {

namespace {

// Looked up as a "ttf" resource by PrivateFonts::FromResource.
const UINT kFontResource = 106;

// Takes a freshly loaded image when it is usable: 1, else 0 and no image.
int TakeImage(Gdiplus::Image* raw, std::unique_ptr<Gdiplus::Image>& image, int& width, int& height)
{
    image.reset(MRender::Usable(raw));
    // Zeroed before the check, so a failed load leaves no size from the previous image.
    width = height = 0;
    if (!image) return 0;
    width = static_cast<int>(image->GetWidth());
    height = static_cast<int>(image->GetHeight());
    return 1;
}

// Runs a loader of an owned image on a raw one the caller owns.
template <typename Load>
int LoadIntoRaw(Gdiplus::Image*& image, Load load)
{
    // The caller's old image is owned here and freed by the loader, so the pointer passed in must
    // be null or a live image allocated with new, never uninitialised.
    std::unique_ptr<Gdiplus::Image> owned(image);
    image = nullptr;
    const int loaded = load(owned);
    image = owned.release();
    return loaded;
}

}  // namespace

void LoadEmbeddedFont(std::unique_ptr<Gdiplus::FontFamily>& family)
{
    // The family is a clone that belongs to the caller, or null when the font could not be read or
    // added.
    family.reset(PrivateFonts::FromResource(GetLibraryInstance(), kFontResource));
}

void LoadEmbeddedFont(Gdiplus::FontFamily*& family)
{
    std::unique_ptr<Gdiplus::FontFamily> owned(family);
    LoadEmbeddedFont(owned);
    family = owned.release();
}

int LoadSkinImage(CString file, std::unique_ptr<Gdiplus::Image>& image, int& width, int& height)
{
    // The old image goes before the new one is read; after a failed load the caller holds no image
    // rather than the old one.
    image.reset();
    return TakeImage(MRender::LoadImageFromFile(GetSkinsPath() + file), image, width, height);
}

int LoadResImage(UINT resId, CString type, std::unique_ptr<Gdiplus::Image>& image, int& width,
                 int& height)
{
    image.reset();
    return TakeImage(MRender::LoadImageFromIDResource(resId, type, Manager::GetInstance()), image,
                     width, height);
}

int LoadSkinImage(CString file, Gdiplus::Image*& image, int& width, int& height)
{
    return LoadIntoRaw(image, [&](std::unique_ptr<Gdiplus::Image>& owned) {
        return LoadSkinImage(file, owned, width, height);
    });
}

int LoadResImage(UINT resId, CString type, Gdiplus::Image*& image, int& width, int& height)
{
    return LoadIntoRaw(image, [&](std::unique_ptr<Gdiplus::Image>& owned) {
        return LoadResImage(resId, type, owned, width, height);
    });
}

void SetupRoundRegion(HWND hwnd, int corner)
{
    if (!IsLiveWindow(hwnd)) return;
    RECT rc;
    ::GetWindowRect(hwnd, &rc);
    // The region is relative to the window's own corner, so only the size of rc counts. Its right
    // and bottom edges are exclusive, hence the extra pixel: a window 200 wide passes 201.
    gdi::Region region(
        ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner, corner));
    // The window takes the region when it is set.
    if (region && ::SetWindowRgn(hwnd, region, TRUE)) region.release();
}

void ApplyToolWindowStyles(HWND hwnd)
{
    if (!hwnd) return;
    // The normal style is changed bit by bit and keeps its other bits, while the extended style is
    // replaced as a whole below.
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFF3BFFFF) | 0x06000008));
    ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

void ShowWithoutActivation(HWND hwnd)
{
    // A tip already on screen is left alone; otherwise it appears while the active window keeps
    // the keyboard.
    if (!hwnd || !::IsWindow(hwnd) || ::IsWindowVisible(hwnd)) return;
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

HFONT CreateLibraryGdiFont(int height)
{
    // Starts from the system's default GUI font, so weight and the other attributes not set below
    // come from there. The caller owns the returned font and must delete it.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    CString face = Manager::GetFontName();
    // Cuts a longer name to 31 characters plus the terminator, which is all lfFaceName holds.
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    lf.lfCharSet = 1;
    // By GDI's rule a negative height measures the characters and a positive one the whole cell.
    lf.lfHeight = height;
    return ::CreateFontIndirectW(&lf);
}

void CopyToWindow(HWND hwnd, HDC source, int width, int height)
{
    gdi::WindowDC dc(hwnd);
    if (!dc) return;
    ::BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
}

}  // namespace tipwindow

MTipWindow::MTipWindow(bool clickThrough)
    : m_ptAnchor{0, 0},
      m_nType(1),
      m_nMode(3),
      m_nBkWidth(0),
      m_nBkHeight(0),
      m_backMode(BACK_MODE_FRAME),
      m_nBackParam(18),
      m_bHasFocus(0),
      m_bClickThrough(clickThrough)
{}

MTipWindow::~MTipWindow() = default;

LONG MTipWindow::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    // These two answers come before the handlers: a click does not activate the tip, and hit
    // testing goes on to the windows of the same thread beneath it.
    if (m_bClickThrough && msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (m_bClickThrough && msg == WM_NCHITTEST) return HTTRANSPARENT;
    bool answered = false;
    const LONG answer = DispatchHandlers(msg, wparam, lparam, answered, kFocusAndNcDestroy);
    if (answered) return answer;
    // Reached for messages the handlers did not answer, including those they have already acted
    // on.
    return MWindow::OnWindowMessage(msg, wparam, lparam);
}

int MTipWindow::PreTranslateMessage(MSG*)
{
    return 0;
}

int MTipWindow::OnInitDialog()
{
    LoadTempFont();
    return 1;
}

void MTipWindow::LoadTempFont()
{
    tipwindow::LoadEmbeddedFont(m_pFontFamily);
}

int MTipWindow::OnCreate(CREATESTRUCTW*)
{
    ApplyToolWindowStyles();
    return 0;
}

int MTipWindow::OnSize(UINT type, int, int)
{
    if (!IsValid() || type == SIZE_MINIMIZED) return 0;
    // A window region does not follow the window's size, so it is rebuilt at each size change,
    // with square corners when maximized.
    SetupRegion(type == SIZE_MAXIMIZED ? 0 : 3);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void MTipWindow::SetupRegion(int corner)
{
    SetupRoundRegion(corner);
}

int MTipWindow::OnSetFocus(HWND)
{
    m_bHasFocus = 1;
    return 1;
}

int MTipWindow::OnKillFocus(HWND)
{
    if (!m_bHasFocus) return 0;
    // Cleared before hiding, so that a focus message sent from within ShowWindow finds nothing
    // left to do. IsValid is asked again afterwards because hiding can run other handlers.
    m_bHasFocus = 0;
    // In mode 5 the tip stays visible when it loses focus, yet its hide timer is stopped below all
    // the same.
    if (m_nMode != 5 && IsValid() && ::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
    if (IsValid()) ::KillTimer(m_hWnd, HIDE_TIMER_ID);
    return 0;
}

void MTipWindow::OnTimer(UINT id)
{
    // Windows timers repeat until killed, so the timer is stopped at its first tick and hides the
    // tip once.
    if (id != HIDE_TIMER_ID || !IsValid()) return;
    ::KillTimer(m_hWnd, HIDE_TIMER_ID);
    if (::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
}

int MTipWindow::LoadBKImage(CString file)
{
    // Replaces the image and its size together; on failure the result is 0, with no image and a
    // size of 0 by 0.
    return tipwindow::LoadSkinImage(file, m_pBkImage, m_nBkWidth, m_nBkHeight);
}

int MTipWindow::LoadBKImage(UINT resId, CString type)
{
    return tipwindow::LoadResImage(resId, type, m_pBkImage, m_nBkWidth, m_nBkHeight);
}

void MTipWindow::SetBackMode(enumBackMode mode, int parameter)
{
    // Only stores the values; nothing is repainted here.
    m_backMode = mode;
    m_nBackParam = parameter;
}

}  // namespace WEXA
