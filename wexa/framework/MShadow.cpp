// MShadow: the drop-shadow window, its picture and how it follows its parent.
#include "MShadow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "MRender.h"
#include "Manager.h"
#include "GdiOwners.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

// Draws a soft shadow in a layered popup owned by a parent window and keeps it in step by
// subclassing that parent. Create enters the object in a static map keyed by parent; ParentProc
// looks it up there, moves, hides or redraws the shadow, then calls the procedure it replaced.
// Update is the path to the screen: it sizes a 32-bit bitmap with ShadowRect, fills it from an
// image or through MakeShadow, and hands it to UpdateLayeredWindow. The setters store a value and
// redraw through RebuildIfShown. The window class must be registered through Initialize, and
// m_bShow set, before Create.
const wchar_t kShadowClass[] = L"ShadowWnd";
bool g_classRegistered = false;

// A horizontal run [left, right) of one row; empty when left >= right.
struct Span
{
    int left;
    int right;
};

// Also covers crossed spans such as {6, 4}, which the erosion in MakeShadow can leave behind, not
// just the {W, 0} marker.
bool Empty(const Span& s)
{
    return s.left >= s.right;
}

// Selects the row reader MakeShadow uses. Atomic, so setting it from another thread while a shadow
// is being drawn is no data race.
std::atomic<bool> g_hitTestRows{false};

// The outer run of each row 0..height-1 of a region, clipped to [0, width):
// from the first to past the last pixel of the row inside it; empty rows keep
// `empty`. Read from the region's rectangles, in time proportional to them.
void RegionRows(HRGN region, int width, int height, std::vector<Span>& rows, Span empty)
{
    // A call without a buffer returns the size needed. On 0 the rows stay as the caller filled
    // them, that is, empty.
    const DWORD bytes = ::GetRegionData(region, 0, nullptr);
    if (bytes == 0) return;
    std::vector<BYTE> buffer(bytes);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (::GetRegionData(region, bytes, data) == 0) return;
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        const RECT& r = rects[i];
        const int left = std::max<int>(r.left, 0);
        const int right = std::min<int>(r.right, width);
        // A rectangle wholly outside the width must not reach the merge below: with width 100, a
        // rectangle at 120..130 would be clipped to right = 100 and stretch a row {10, 50} to {10,
        // 100}.
        if (left >= right) continue;
        const int top = std::max<int>(r.top, 0), bottom = std::min<int>(r.bottom, height);
        for (int j = top; j < bottom; ++j) {
            Span& row = rows[j];
            // The first rectangle replaces the empty marker; later ones widen the run to enclose
            // both, gaps included: {2, 5} and {9, 12} become {2, 12}.
            if (row.left == empty.left && row.right == empty.right) {
                row = Span{left, right};
            } else {
                row.left = std::min(row.left, left);
                row.right = std::max(row.right, right);
            }
        }
    }
}

// The same rows found by testing every pixel (the reference for the above).
void RegionRowsByHitTest(HRGN region, int width, int height, std::vector<Span>& rows)
{
    for (int j = 0; j < height; ++j) {
        int left = 0;
        while (left < width && !::PtInRegion(region, left, j)) ++left;
        if (left == width) continue;
        // The scan from the right ends at `left` at the latest, since that pixel is known to be
        // inside. The + 1 below makes the end exclusive.
        int right = width - 1;
        while (right > left && !::PtInRegion(region, right, j)) --right;
        rows[j] = Span{left, right + 1};
    }
}

}  // namespace

// Takes effect at the next picture drawn; shadows already on screen are not redrawn.
void MShadow::SetHitTestRows(bool hitTest)
{
    g_hitTestRows = hitTest;
}

MShadow::MShadow()
    : m_pManager(nullptr),
      m_hWnd(nullptr),
      m_OriParentProc(nullptr),
      m_Status(0),
      m_bIsImageMode(0),
      m_bShow(0),
      m_bDisabled(0),
      m_nImageWidth(0),
      m_nImageHeight(0),
      m_nDarkness(150),
      m_nSharpness(5),
      m_nSize(0),
      m_nxOffset(5),
      m_nyOffset(5),
      m_WndSize(0),
      m_bUpdate(0),
      m_Color(0),
      m_uShadowImageRes(0),
      m_rcShadowCorner(0, 0, 0, 0)
{}

MShadow::~MShadow()
{
    ReleaseImage();
    // A shadow that goes before its parent must not stay in the map, or the
    // parent's next message would reach a dead object. The parent gets its
    // procedure back; when another procedure was put over ours meanwhile ours
    // stays in the chain and passes every message on to the one it replaced.
    auto& map = GetShadowMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second == this) {
            HWND parent = it->first;
            if (::IsWindow(parent) && m_OriParentProc) {
                if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC)) ==
                    &MShadow::ParentProc)
                    ::SetWindowLongPtrW(parent, GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(m_OriParentProc));
                else
                    PassedOn()[parent] = m_OriParentProc;
            }
            map.erase(it);
            break;
        }
    }
    // Windows destroys an owned popup together with its owner, so the shadow window may be gone
    // before this object is.
    if (IsLiveWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Parents whose shadow ended while another procedure sat over ParentProc, each with the procedure
// ParentProc must call next. An entry leaves when Create reuses it or when the parent gets
// WM_NCDESTROY.
std::map<HWND, WNDPROC>& MShadow::PassedOn()
{
    static std::map<HWND, WNDPROC> passedOn;
    return passedOn;
}

// A window procedure receives just a handle, so ParentProc finds its object here. No lock guards
// this map or PassedOn, so shadows and their parents must be used from one thread.
std::map<HWND, MShadow*>& MShadow::GetShadowMap()
{
    static std::map<HWND, MShadow*> map;
    return map;
}

// Returns 0 when an earlier call has done the work and 1 when this call did it; `force` registers
// again regardless.
int MShadow::Initialize(HINSTANCE instance, bool force)
{
    if (g_classRegistered && !force) return 0;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // The default procedure is enough: the picture comes from UpdateLayeredWindow, not from
    // painting, and the logic sits in the parent's procedure.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kShadowClass;
    ::RegisterClassExW(&wc);
    g_classRegistered = true;
    return 1;
}

// Builds the flags from scratch. A visible but minimised parent gets SS_PARENTVISIBLE without
// SS_VISABLE, which is the state from which WM_SIZE brings the shadow back on restore.
void MShadow::StatusFromParent(HWND parent)
{
    LONG_PTR style = ::GetWindowLongPtrW(parent, GWL_STYLE);
    m_Status = SS_ENABLED;
    if (style & WS_VISIBLE) {
        m_Status |= SS_PARENTVISIBLE;
        if (!(style & (WS_MINIMIZE | WS_MAXIMIZE))) m_Status |= SS_VISABLE;
    }
}

void MShadow::Create(HWND parent)
{
    if (!m_bShow || !IsLiveWindow(parent)) return;

    auto& map = GetShadowMap();
    WNDPROC previous = nullptr;
    auto found = map.find(parent);
    if (found != map.end() && found->second != this) {
        // A second shadow for the same window takes the place of the first one,
        // keeping the window procedure that the first one replaced.
        previous = found->second->m_OriParentProc;
        // With its map entry replaced below and no procedure to restore, the first shadow's
        // destructor leaves the parent's procedure alone.
        found->second->m_OriParentProc = nullptr;
    } else if (found != map.end()) {
        previous = m_OriParentProc;
    } else if (PassedOn().count(parent)) {
        // The procedure of an ended shadow is still in the chain: it serves again.
        previous = PassedOn()[parent];
        PassedOn().erase(parent);
    }
    map[parent] = this;

    LONG_PTR parentStyle = ::GetWindowLongPtrW(parent, GWL_STYLE);
    DWORD style =
        WS_POPUP | WS_BORDER | WS_SYSMENU | (static_cast<DWORD>(parentStyle) & WS_DLGFRAME);
    if (IsLiveWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    // The parent becomes the owner of this popup, which is how GetWindow with GW_OWNER finds it
    // later. WS_EX_TRANSPARENT on a layered window lets mouse input through to what lies beneath.
    // The size stays zero until Update sets it.
    m_hWnd =
        ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, style,
                          CW_USEDEFAULT, 0, 0, 0, parent, nullptr, Manager::GetInstance(), nullptr);

    StatusFromParent(parent);
    if (m_Status & SS_VISABLE) {
        ::ShowWindow(m_hWnd, SW_SHOWNA);
        Update(parent);
    }

    // A known previous procedure means ParentProc is already in the chain. Installing it a second
    // time would make the chain lead back to ParentProc and recurse without end.
    if (previous) {
        m_OriParentProc = previous;
    } else {
        m_OriParentProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MShadow::ParentProc)));
    }
}

// While m_bDisabled is set ParentProc skips its message cases, so m_Status can go stale. Enabling
// therefore reads the parent's state anew before it decides whether to show and redraw.
void MShadow::DisableShadow(int disable)
{
    m_bDisabled = disable;
    if (!IsLiveWindow(m_hWnd)) return;
    if (disable) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    HWND parent = ::GetWindow(m_hWnd, GW_OWNER);
    if (!parent) return;
    StatusFromParent(parent);
    if (m_Status & SS_VISABLE) {
        ::ShowWindow(m_hWnd, SW_SHOWNA);
        Update(parent);
    }
}

// Lets the setters run before Create: without a live window the value is just stored, and the
// first Update picks it up.
void MShadow::RebuildIfShown()
{
    if (IsLiveWindow(m_hWnd) && (m_Status & SS_VISABLE)) Update(::GetWindow(m_hWnd, GW_OWNER));
}

// Out-of-range values are refused with 0 and the old size stays. Zero and negative sizes are
// accepted, but Update draws no computed shadow for them; image mode does not use the size at all.
int MShadow::SetSize(int size)
{
    if (size < -35 || size > 35) return 0;
    m_nSize = static_cast<signed char>(size);
    RebuildIfShown();
    return 1;
}

// A larger value gives a softer edge: MakeShadow fades over about this many pixels, and 0 gives a
// hard edge.
int MShadow::SetSharpness(unsigned sharpness)
{
    if (sharpness > 35) return 0;
    m_nSharpness = static_cast<unsigned char>(sharpness);
    RebuildIfShown();
    return 1;
}

// The alpha of the solid part of a computed shadow; 255 is opaque.
int MShadow::SetDarkness(unsigned darkness)
{
    if (darkness > 255) return 0;
    m_nDarkness = static_cast<unsigned char>(darkness);
    RebuildIfShown();
    return 1;
}

// Both values are checked before either is stored, so a refused call changes nothing. Positive
// offsets move the shadow right and down.
int MShadow::SetPosition(int x, int y)
{
    if (x < -35 || x > 35 || y < -35 || y > 35) return 0;
    m_nxOffset = static_cast<signed char>(x);
    m_nyOffset = static_cast<signed char>(y);
    RebuildIfShown();
    return 1;
}

int MShadow::SetColor(COLORREF color)
{
    m_Color = color;
    RebuildIfShown();
    return 1;
}

// The four members are widths, not a rectangle: how far an image shadow reaches past the parent on
// each side, and also the frame edges passed on when the image is drawn.
int MShadow::SetShadowCorner(CRect corner)
{
    if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) return 0;
    m_rcShadowCorner = corner;
    RebuildIfShown();
    return 1;
}

void MShadow::ReleaseImage()
{
    m_pImage.reset();
}

// Loads on first need and keeps the image until ReleaseImage. A file name, taken relative to the
// skins folder, wins over a resource id. After a null result the next call tries again.
bool MShadow::EnsureImage()
{
    if (m_pImage) return true;
    if (!m_sShadowImage.IsEmpty()) {
        CString path = GetSkinsPath() + m_sShadowImage;
        m_pImage.reset(MRender::LoadImageFromFile(path));
    } else if (m_uShadowImageRes != 0) {
        m_pImage.reset(
            MRender::LoadImageFromIDResource(m_uShadowImageRes, L"PNG", Manager::GetInstance()));
        // GDI+ reports a failed load through the status of the object, so a non-null pointer alone
        // does not prove a usable image.
        if (m_pImage && m_pImage->GetLastStatus() != Gdiplus::Ok) ReleaseImage();
    }
    if (m_pImage) {
        m_nImageWidth = static_cast<int>(m_pImage->GetWidth());
        m_nImageHeight = static_cast<int>(m_pImage->GetHeight());
    }
    return m_pImage != nullptr;
}

// The result says that the name was accepted, not that the file could be loaded. An empty name
// leaves mode and image as they were.
int MShadow::SetImage(CString file)
{
    if (file.IsEmpty()) return 0;
    // The old image must go first, because EnsureImage returns at once while one is held.
    ReleaseImage();
    m_bIsImageMode = 1;
    m_sShadowImage = file;
    m_uShadowImageRes = 0;
    m_nImageWidth = m_nImageHeight = 0;
    EnsureImage();
    RebuildIfShown();
    return 1;
}

int MShadow::SetImage(UINT resourceId)
{
    ReleaseImage();
    m_bIsImageMode = 1;
    // EnsureImage prefers a file name, so one left here would hide the resource.
    m_sShadowImage.Empty();
    m_uShadowImageRes = resourceId;
    m_nImageWidth = m_nImageHeight = 0;
    EnsureImage();
    RebuildIfShown();
    return 0;
}

// Copies settings for the current mode, not the window: the target keeps its own parent and needs
// its own Create.
int MShadow::CopyShadow(MShadow* target)
{
    if (!target) return 0;
    if (m_bIsImageMode) {
        target->SetImage(m_sShadowImage);
        target->SetShadowCorner(m_rcShadowCorner);
        target->SetSize(m_nSize);
    } else {
        target->SetSize(m_nSize);
        target->SetSharpness(m_nSharpness);
        target->SetDarkness(m_nDarkness);
        target->SetColor(m_Color);
        target->SetPosition(m_nxOffset, m_nyOffset);
    }
    target->m_bShow = m_bShow;
    return 1;
}

// Scales each channel by alpha, as UpdateLayeredWindow expects with AC_SRC_ALPHA: 200 at alpha 128
// becomes 200 * 128 / 255 = 100. The top byte stays zero so that callers can OR the alpha in.
COLORREF MShadow::PreMultiply(COLORREF color, UINT alpha)
{
    if (alpha > 255) alpha = 255;
    DWORD b0 = (color & 0xFF) * alpha / 255;
    DWORD b1 = ((color >> 8) & 0xFF) * alpha / 255;
    DWORD b2 = ((color >> 16) & 0xFF) * alpha / 255;
    return b0 | (b1 << 8) | (b2 << 16);
}

// In computed mode the size is added on every side and the offset shifts the result: a parent at
// (100, 100)-(300, 200) with size 10 and offsets 5 gives (95, 95)-(315, 215). Image mode ignores
// size and offset and grows by the corner widths.
CRect MShadow::ShadowRect(const RECT& p) const
{
    int w = p.right - p.left, h = p.bottom - p.top;
    if (m_bIsImageMode) {
        const CRect& c = m_rcShadowCorner;
        return CRect(p.left - c.left, p.top - c.top, p.left - c.left + w + c.left + c.right,
                     p.top - c.top + h + c.top + c.bottom);
    }
    int s = m_nSize;
    int x = p.left + m_nxOffset - s, y = p.top + m_nyOffset - s;
    return CRect(x, y, x + w + 2 * s, y + h + 2 * s);
}

// A layered window keeps its picture when moved, so no redraw is needed. Passing the parent as the
// insert-after window puts the shadow directly below it.
void MShadow::MoveToParent(HWND parent)
{
    if (!IsLiveWindow(m_hWnd)) return;
    RECT pr;
    if (!::GetWindowRect(parent, &pr)) return;
    CRect r = ShadowRect(pr);
    ::SetWindowPos(m_hWnd, parent, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// Rebuilds the whole picture for the parent's present size. It checks the state itself, so callers
// may call it freely; on an early return the last picture stays.
void MShadow::Update(HWND parent)
{
    if (!m_bShow || !(m_Status & SS_VISABLE)) return;
    if (!IsLiveWindow(m_hWnd) || !parent) return;
    if (m_bIsImageMode) {
        if (m_sShadowImage.IsEmpty() && m_uShadowImageRes == 0) return;
    } else if (m_nSize <= 0) {
        // No computed shadow without a positive size: a negative size would
        // make the picture smaller than the window it surrounds.
        return;
    }

    RECT pr;
    if (!::GetWindowRect(parent, &pr)) return;
    CRect r = ShadowRect(pr);
    int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;  // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(w) * h * 4;
    void* bits = nullptr;
    gdi::Bitmap bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    gdi::MemoryDC mem(nullptr);
    if (!bitmap || !bits || !mem) return;
    // The bitmap has to stay selected until the end, as UpdateLayeredWindow reads the picture
    // through this DC.
    gdi::Selection select(mem, bitmap);

    if (m_bIsImageMode) {
        if (EnsureImage()) {
            Gdiplus::Graphics g(mem);
            MRender::DrawImageFrameMID(g, m_pImage.get(), CRect(0, 0, w, h), 0, 0, m_nImageWidth,
                                       m_nImageHeight, m_rcShadowCorner.left, m_rcShadowCorner.top,
                                       m_rcShadowCorner.right, m_rcShadowCorner.bottom);
        }
    } else {
        // Zero is fully transparent, and MakeShadow relies on it: its stamps keep the larger value
        // and never touch the outer pixels they do not reach.
        memset(bits, 0, static_cast<size_t>(w) * h * 4);
        MakeShadow(static_cast<UINT32*>(bits), parent, &pr);
    }
    ::GdiFlush();

    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, w, h,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    POINT dst = {r.left, r.top};
    SIZE size = {w, h};
    POINT src = {0, 0};
    // The constant alpha of 255 leaves the transparency to the pixels alone.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
}

// Places the parent's rows S pixels inside the bitmap, stamps a round kernel along their border,
// fills the inside and clears the area under the parent. `pixels` must be zeroed and hold (W + 2S)
// * (H + 2S) values; the rectangle is used for its size alone.
void MShadow::MakeShadow(UINT32* pixels, HWND parent, RECT* parentRect)
{
    const int S = m_nSize;
    if (!pixels || !parentRect || S <= 0) return;
    const int W = parentRect->right - parentRect->left;
    const int H = parentRect->bottom - parentRect->top;
    if (W <= 0 || H <= 0) return;
    const int s = m_nSharpness;
    const int D = m_nDarkness;
    const int dx = m_nxOffset, dy = m_nyOffset;
    // Must match the size from ShadowRect, for which Update allocated the bitmap.
    const int Wd = W + 2 * S, Hd = H + 2 * S;
    // The colour is a COLORREF (red in the low byte); a pixel of the DIB holds
    // red in bits 16-23 and blue in the low byte.
    const COLORREF colour = RGB(GetBValue(m_Color), GetGValue(m_Color), GetRValue(m_Color));

    // Rows are counted from the top while the DIB is stored bottom-up: with Hd = 120, row 0 lies
    // in memory row 119.
    auto at = [&](int x, int k) -> UINT32& {
        return pixels[static_cast<size_t>(Hd - 1 - k) * Wd + x];
    };

    // 1. Spans of the parent's window region, per row.
    std::vector<Span> parentSpans(H, Span{W, 0});
    std::vector<Span> spans(Hd, Span{W, 0});
    {
        gdi::Region region(::CreateRectRgn(0, 0, 0, 0));
        if (!parent || ::GetWindowRgn(parent, region) == ERROR) ::SetRectRgn(region, 0, 0, 0, 0);
        if (g_hitTestRows)
            RegionRowsByHitTest(region, W, H, parentSpans);
        else
            RegionRows(region, W, H, parentSpans, Span{W, 0});
    }
    // The offset is left out here because it is already in the window's position; the cut-out in
    // step 5 allows for it instead.
    for (int j = 0; j < H; ++j)
        if (!Empty(parentSpans[j]))
            spans[j + S] = Span{parentSpans[j].left + S, parentSpans[j].right + S};

    // 2. Erosion by sharpness - size.
    for (int step = 0; step < s - S; ++step) {
        // A second array is needed since each row reads both neighbours as they were before this
        // step.
        std::vector<Span> next(Hd);
        for (int k = 0; k < Hd; ++k) {
            Span up = k > 0 ? spans[k - 1] : Span{W, 0};
            Span down = k + 1 < Hd ? spans[k + 1] : Span{W, 0};
            // Rows outside the bitmap, like empty rows, count as empty; an empty
            // neighbour (W, 0) makes the row empty as well.
            int l = std::max({spans[k].left, up.left, down.left}) + 1;
            int r = std::min({spans[k].right, up.right, down.right}) - 1;
            next[k] = Span{l, r};
        }
        spans.swap(next);
    }

    // 3. Kernel.
    const int R = std::max(S, s);
    // Up to Rin the kernel has full darkness, then it fades to R. With S = 10, s = 5 and D = 150,
    // Rin is 5: distance 5 gives 150, distance 8 gives (1 - 3/6) * 150 = 75, distance 10 gives 25.
    const int Rin = std::max(S - s, 0);
    const int side = 2 * R + 1;
    std::vector<UINT32> kernel(static_cast<size_t>(side) * side, 0);
    for (int y = -R; y <= R; ++y) {
        for (int x = -R; x <= R; ++x) {
            double d = std::sqrt(static_cast<double>(x * x + y * y));
            int a = 0;
            if (d < Rin)
                a = D;
            else if (d <= R)
                // The small bias keeps exact values (whole distances) from
                // truncating one below through rounding of the division.
                a = static_cast<int>((1.0 - (d - Rin) / (s + 1)) * D + 1e-9);
            if (a < 0) a = 0;
            if (a > 255) a = 255;
            kernel[static_cast<size_t>(y + R) * side + (x + R)] =
                (static_cast<UINT32>(a) << 24) | PreMultiply(colour, static_cast<UINT>(a));
        }
    }
    auto stamp = [&](int cx, int cy) {
        for (int y = -R; y <= R; ++y) {
            int ty = cy + y;
            if (ty < 0 || ty >= Hd) continue;
            for (int x = -R; x <= R; ++x) {
                int tx = cx + x;
                if (tx < 0 || tx >= Wd) continue;
                UINT32 v = kernel[static_cast<size_t>(y + R) * side + (x + R)];
                UINT32& p = at(tx, ty);
                // Alpha is the top byte, so the larger value is the darker one. Keeping the
                // maximum stops overlapping stamps from adding up and makes their order
                // irrelevant.
                if (v > p) p = v;
            }
        }
    };

    // 4. Soft edge along the span borders.
    for (int k = R; k <= Hd - R - 1; ++k) {
        const Span& sp = spans[k];
        if (Empty(sp)) continue;
        const Span& up = spans[k - 1];
        const Span& down = spans[k + 1];
        // Stamps just the pixels not covered by both neighbour rows. With W = 200 and S = 10, a
        // middle row {10, 210} between equal rows gives stop 11 and start 209, so x = 10 and 209.
        // The top row has an empty neighbour {200, 0}; stop and start are both 201 and the whole
        // row is stamped.
        int stop = std::min(sp.right, std::max(up.left, down.left) + 1);
        for (int x = sp.left; x < stop; ++x) stamp(x, k);
        int start = std::max(stop, std::min(up.right, down.right) - 1);
        for (int x = start; x < sp.right; ++x) stamp(x, k);
    }

    // 5. Solid interior, cut out under the parent.
    const UINT32 full = (static_cast<UINT32>(D) << 24) | PreMultiply(colour, static_cast<UINT>(D));
    auto fill = [&](int k, int from, int to, UINT32 value) {
        from = std::max(from, 0);
        to = std::min(to, Wd);
        for (int x = from; x < to; ++x) at(x, k) = value;
    };
    // The range spans the solid rows and the rows under the parent. With S = R = 10, dy = 5 and H
    // = 100 it runs from 5 to 110, although the solid part starts at 10.
    int kFirst = std::min(R, std::max(S - dy, 0));
    int kEnd = std::max(Hd - R, std::min(H + 2 * S, H + S - dy));
    kFirst = std::max(kFirst, 0);
    kEnd = std::min(kEnd, Hd);
    for (int k = kFirst; k < kEnd; ++k) {
        const Span& sp = spans[k];
        // The parent row that lies over bitmap row k: with S = 10 and dy = 5, row 5 is the
        // parent's row 0.
        int j = k + dy - S;
        if (j < 0 || j >= H) {
            if (!Empty(sp)) fill(k, sp.left, sp.right, full);
            continue;
        }
        int pl = parentSpans[j].left + S - dx;
        int pr = parentSpans[j].right + S - dx;
        if (!Empty(sp)) fill(k, sp.left, std::min(pl, sp.right), full);
        // Also erases what step 4 stamped under the parent, so it must come after it. For an empty
        // parent row pl exceeds pr: nothing is cleared, and the fills on either side together
        // cover the solid run.
        fill(k, std::max(pl, 0), std::min(pr, Wd), 0);
        if (!Empty(sp)) fill(k, std::max(sp.left, pr), sp.right, full);
    }
}

LRESULT CALLBACK MShadow::ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    auto& map = GetShadowMap();
    auto found = map.find(hwnd);
    if (found == map.end()) {
        // Left in the chain by a shadow that ended: pass everything on.
        auto& passedOn = PassedOn();
        auto kept = passedOn.find(hwnd);
        if (kept == passedOn.end()) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
        WNDPROC next = kept->second;
        // WM_NCDESTROY is the last message of a window and its handle value may be reused, so the
        // entry must not outlive it. `next` was copied before the erase.
        if (msg == WM_NCDESTROY) passedOn.erase(kept);
        return ::CallWindowProcW(next, hwnd, msg, wparam, lparam);
    }
    MShadow* self = found->second;
    // Copied now because the WM_NCDESTROY step clears the member before the call at the end.
    WNDPROC previous = self->m_OriParentProc;

    if (!self->m_bDisabled) {
        switch (msg) {
            case WM_DESTROY:
                if (IsLiveWindow(self->m_hWnd)) ::DestroyWindow(self->m_hWnd);
                self->m_hWnd = nullptr;
                break;
            case WM_MOVE:
                if (self->m_Status & SS_VISABLE) self->MoveToParent(hwnd);
                break;
            case WM_SIZE:
                if (self->m_Status & SS_ENABLED) {
                    if (wparam == SIZE_MINIMIZED || wparam == SIZE_MAXIMIZED) {
                        if (self->m_hWnd) ::ShowWindow(self->m_hWnd, SW_HIDE);
                        self->m_Status &= ~SS_VISABLE;
                    } else if (self->m_Status & SS_PARENTVISIBLE) {
                        // m_WndSize is the lparam of the last WM_SIZE, width in the low word and
                        // height in the high. Growth in either direction counts: 200x100 to
                        // 180x120 has grown.
                        bool grew = LOWORD(lparam) > LOWORD(self->m_WndSize) ||
                                    HIWORD(lparam) > HIWORD(self->m_WndSize);
                        // Show first, so that a shadow coming back from a minimised or
                        // maximised parent gets its picture rebuilt as well.
                        if (!(self->m_Status & SS_VISABLE)) {
                            if (self->m_hWnd) ::ShowWindow(self->m_hWnd, SW_SHOWNA);
                            self->m_Status |= SS_VISABLE;
                        }
                        // A growing window normally gets a WM_PAINT for its new area, so the
                        // rebuild waits for that and several growths share one. A shrinking window
                        // may get none and is redrawn at once.
                        if (grew)
                            self->m_bUpdate = 1;
                        else
                            self->Update(hwnd);
                    }
                    self->m_WndSize = lparam;
                }
                break;
            case WM_PAINT:
                if (self->m_bUpdate) {
                    self->Update(hwnd);
                    self->m_bUpdate = 0;
                }
                break;
            case WM_SHOWWINDOW:
                if (self->m_Status & SS_ENABLED) {
                    // A repeated show is ignored. The flags are set here because Update, run at
                    // the next WM_PAINT, does nothing without SS_VISABLE.
                    if (wparam && !(self->m_Status & SS_PARENTVISIBLE)) {
                        self->m_bUpdate = 1;
                        if (self->m_hWnd) ::ShowWindow(self->m_hWnd, SW_SHOWNA);
                        self->m_Status |= SS_VISABLE | SS_PARENTVISIBLE;
                    } else if (!wparam) {
                        if (self->m_hWnd) ::ShowWindow(self->m_hWnd, SW_HIDE);
                        self->m_Status &= ~(SS_VISABLE | SS_PARENTVISIBLE);
                    }
                }
                break;
            case WM_ACTIVATEAPP:
            case WM_NCACTIVATE:
                // Activation can change the stacking order, so the shadow is put directly below
                // the parent again, with position and size untouched.
                if (IsLiveWindow(self->m_hWnd))
                    ::SetWindowPos(self->m_hWnd, hwnd, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
                break;
            // DefWindowProc derives WM_MOVE from this message, so a parent that handles it alone
            // sends none; following here covers that case too.
            case WM_WINDOWPOSCHANGED: self->MoveToParent(hwnd); break;
            case WM_EXITSIZEMOVE:
                if (self->m_Status & SS_VISABLE) self->Update(hwnd);
                break;
            default: break;
        }
    }

    // Stands outside the m_bDisabled test, so that a disabled shadow is taken out of the map as
    // well.
    if (msg == WM_NCDESTROY) {
        // The window is gone: forget it, and let its image go while GDI+ runs.
        map.erase(hwnd);
        self->m_hWnd = nullptr;
        self->m_Status = 0;
        self->m_OriParentProc = nullptr;
        self->ReleaseImage();
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    if (!previous) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
    // Goes through CallWindowProcW because the saved value can be a special handle rather than a
    // plain function address when ANSI and Unicode procedures mix.
    return ::CallWindowProcW(previous, hwnd, msg, wparam, lparam);
}

}  // namespace WEXA
