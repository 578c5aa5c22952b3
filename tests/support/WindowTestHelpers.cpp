// Off-screen canvases, a window's client area read back, pending messages
// pumped and pixels saved as a BMP file.
#include "WindowTestHelpers.h"

#include "PaintObservers.h"

#include <cstdio>
#include <cstdlib>

#include "CirclePalette.h"
#include "MRender.h"

namespace testutil {

// Reads colours, fonts and pixels back so that tests can compare them, and saves pictures for
// viewing. MemoryCanvas owns a memory DC with a bitmap whose bits are directly reachable;
// capturing a window copies its client area into such a canvas and returns the pixels as a
// PixelBuffer. Composing paints a partial surface into a buffer of the same kind, which can then
// be written as a BMP.
COLORREF WheelMarkerColour(WEXA::CirclePalette* wheel)
{
    const CRect rect = wheel->GetRect();
    const CPoint at = wheel->GetThumbRect().CenterPoint();
    // The table is addressed relative to the wheel's own corner, so the marker's centre is shifted
    // by it.
    return wheel->GetTableColor(at.x - rect.left, at.y - rect.top);
}

bool ColoursAlike(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::wstring FaceGdiDraws(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t drawn[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, drawn);
    // The caller's font must be out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return drawn;
}

std::string GdiStandIn(HFONT font)
{
    LOGFONTW asked = {};
    if (!font || !GetObjectW(font, sizeof(asked), &asked)) return "no font";
    const std::wstring face = FaceGdiDraws(font);
    const wchar_t* drawn = face.c_str();
    // Face names are compared without regard to case; an empty result means that GDI drew the face
    // asked for.
    if (lstrcmpiW(drawn, asked.lfFaceName) == 0) return "";
    auto narrow = [](const wchar_t* w) {
        std::string out;
        for (; *w; ++w) out += *w < 128 ? static_cast<char>(*w) : '?';
        return out;
    };
    return "GDI drew \"" + narrow(drawn) + "\" for \"" + narrow(asked.lfFaceName) + "\"";
}

MemoryCanvas::MemoryCanvas(int width, int height) : width_(width), height_(height)
{
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    bitmap_ = WEXA::MRender::CreateTopDownARGB32Bitmap(dc_, width, height, &bits);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
}

MemoryCanvas::~MemoryCanvas()
{
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void MemoryCanvas::Fill(uint32_t argb)
{
    // GDI may still hold batched drawing; unflushed, it could land on top of the pixels written
    // here.
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = argb;
}

PixelBuffer MemoryCanvas::Read() const
{
    // Batched drawing has to reach the bits before they are copied.
    GdiFlush();
    PixelBuffer buf;
    buf.width = width_;
    buf.height = height_;
    buf.pixels.assign(bits_, bits_ + size_t(width_) * height_);
    return buf;
}

PixelBuffer CaptureClient(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    MemoryCanvas canvas(rc.right - rc.left, rc.bottom - rc.top);
    HDC wdc = GetDC(hwnd);
    BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), wdc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, wdc);
    return canvas.Read();
}

void ComposeShown(PixelBuffer& picture, const WEXA::PaintSurfaceView& view)
{
    // A changed client size drops the old picture and starts from zeros; otherwise pixels outside
    // the shown part keep their earlier values.
    if (picture.width != view.clientWidth || picture.height != view.clientHeight) {
        picture.width = view.clientWidth;
        picture.height = view.clientHeight;
        picture.pixels.assign(size_t(picture.width) * picture.height, 0u);
    }
    const RECT& s = view.surface;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    for (LONG y = view.shown.top; y < view.shown.bottom; ++y) {
        // The surface's rows are stored bottom up. With a top of 5 and a height of 10, y = 5 reads
        // row 9 and y = 14 reads row 0.
        const UINT32* row = view.bits + size_t(sh - 1 - (y - s.top)) * sw;
        for (LONG x = view.shown.left; x < view.shown.right; ++x)
            picture.pixels[size_t(y) * picture.width + x] = row[x - s.left];
    }
}

void PumpPending()
{
    MSG msg;
    // Runs until the thread's queue is empty, so messages posted by the handlers meanwhile are
    // dispatched too.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool SaveBmp(const PixelBuffer& buf, const wchar_t* path)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
    int rowBytes = (buf.width * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = buf.width;
    ih.biHeight = buf.height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = DWORD(rowBytes) * buf.height;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    FILE* f = _wfopen(path, L"wb");
    if (!f) return false;
    fwrite(&fh, sizeof(fh), 1, f);
    fwrite(&ih, sizeof(ih), 1, f);
    std::vector<unsigned char> row(rowBytes, 0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = buf.height - 1; y >= 0; --y) {
        for (int x = 0; x < buf.width; ++x) {
            uint32_t p = buf.At(x, y);
            row[x * 3 + 0] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    // Buffered data may only be written out on closing, so a failure there counts as well.
    return fclose(f) == 0;
}

}  // namespace testutil
