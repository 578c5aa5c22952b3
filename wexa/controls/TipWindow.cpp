// What the tip windows share: the empty handlers of a borderless tool window
// and the common helpers.
#include "TipWindow.h"

#include "MRender.h"
#include "Manager.h"
#include "framework/GdiOwners.h"
#include "PrivateFonts.h"
#include "framework/WindowUtil.h"

namespace WEXA {
namespace tipwindow {

namespace {
const UINT kFontResource = 106;
}

// Replaces the family the caller holds. The pointer must be null or own its object, because the
// old one is deleted before the new one is asked for.
void LoadEmbeddedFont(Gdiplus::FontFamily*& family)
{
    delete family;
    family = PrivateFonts::FromResource(GetLibraryInstance(), kFontResource);
}

// Drops the old picture first, so a failed load leaves image null and both sizes 0, not the
// previous picture. Returns 1 on success, and the caller then owns the image.
int LoadSkinImage(CString file, Gdiplus::Image*& image, int& width, int& height)
{
    delete image;
    image = nullptr;
    width = height = 0;
    gdi::Owned<Gdiplus::Image> loaded(MRender::LoadImageFromFile(GetSkinsPath() + file));
    // GDI+ can hand back an object whose decoding failed, so a non-null pointer is not enough. The
    // status and the width are checked before ownership passes on.
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok || loaded->GetWidth() == 0) return 0;
    image = loaded.release();
    width = static_cast<int>(image->GetWidth());
    height = static_cast<int>(image->GetHeight());
    return 1;
}

int LoadResImage(UINT resId, CString type, Gdiplus::Image*& image, int& width, int& height)
{
    delete image;
    image = nullptr;
    width = height = 0;
    gdi::Owned<Gdiplus::Image> loaded(
        MRender::LoadImageFromIDResource(resId, type, Manager::GetInstance()));
    // The same test as in LoadSkinImage: a rejected image is freed by its owner object and the
    // outputs stay cleared.
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok || loaded->GetWidth() == 0) return 0;
    image = loaded.release();
    width = static_cast<int>(image->GetWidth());
    height = static_cast<int>(image->GetHeight());
    return 1;
}

void SetupRoundRegion(HWND hwnd, int corner)
{
    if (!IsLiveWindow(hwnd)) return;
    RECT rc;
    ::GetWindowRect(hwnd, &rc);
    // The region is relative to the window's corner, so only the size counts. CreateRoundRectRgn
    // leaves out the right and bottom edges, hence the + 1: a 100 by 40 window passes 101 and 41.
    gdi::Region region(
        ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner, corner));
    // The window takes the region when it is set.
    if (region && ::SetWindowRgn(hwnd, region, TRUE)) region.release();
}

void ApplyToolWindowStyles(HWND hwnd)
{
    if (!hwnd) return;
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFF3BFFFF) | 0x06000008));
    ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

// Leaves a window that is already visible as it is.
void ShowWithoutActivation(HWND hwnd)
{
    if (!hwnd || !::IsWindow(hwnd) || ::IsWindowVisible(hwnd)) return;
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

// The caller owns the returned font and has to delete it. Attributes not set here come from the
// stock GUI font.
HFONT CreateLibraryGdiFont(int height)
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    CString face = Manager::GetFontName();
    // Cuts a long face name to LF_FACESIZE - 1 characters and still terminates it.
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    lf.lfCharSet = 1;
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
}  // namespace WEXA
