// The pictures: MPicture (one image in six show modes), CPhotoFrame and CSliderPicture.
#include "MPicture.h"

#include <shlwapi.h>

#include <algorithm>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Shows GDI+ pictures in controls, by six show modes. The setters store an image with its frame
// size, and each DrawControl renders it into the control's buffer when that is out of date and
// then copies the buffer to the screen. LayoutShowMode works out source and target rectangles for
// four of the modes, while the frame and middle modes are left to MRender. MPicture first tries a
// direct pixel copy, CPhotoFrame lays a frame strip over a photo for its mouse states, and
// CSliderPicture uncovers its picture step by step on the timer and then hides itself.
WEXA_REGISTER_CONTROL(MPicture, new MPicture(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CPhotoFrame, new CPhotoFrame(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CSliderPicture,
                      new CSliderPicture(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {

Gdiplus::Image* LoadSkin(const wchar_t* name)
{
    // A null name yields no image, which the callers treat like a failed load.
    if (!name) return nullptr;
    return MRender::LoadStillPicture(GetSkinsPath() + name);
}

Gdiplus::Image* LoadResource(UINT id, const wchar_t* type)
{
    return MRender::Usable(MRender::LoadImageFromIDResource(id, type, Manager::GetInstance()));
}

// Replaces an owned image slot of the control font part.
void PutImage(MControlFont* c, Gdiplus::Image* image, int frames)
{
    // At least one frame, because the width is divided by the count: 300 pixels in 3 frames give a
    // frame width of 100.
    frames = std::max(frames, 1);
    // The old image is destroyed here, so the plain pointer m_pImage has to be switched at once. A
    // null image sets both sizes to 0, and the drawing code then shows nothing.
    c->m_ownImage.reset(image);
    c->m_pImage = image;
    c->m_nFrameCount = frames;
    c->m_nFrameWidth = image ? static_cast<int>(image->GetWidth()) / frames : 0;
    c->m_nImageHeight = image ? static_cast<int>(image->GetHeight()) : 0;
}

// An image's first frame by a show mode into the control-sized area at (ox, 0).
void DrawShowMode(Gdiplus::Graphics& g, Gdiplus::Image* image, int fw, int ih, int ox, int w, int h,
                  int mode, int param, const int margins[4], UINT hAlign, UINT vAlign, CRect custom)
{
    if (!image || fw <= 0 || ih <= 0) return;
    if (mode == SHOW_MODE_FRAME) {
        // The margins (of an earlier middle mode) keep the frame off the edges.
        const CRect frame(ox + margins[0], margins[1], ox + w - margins[2], h - margins[3]);
        if (frame.Width() <= 0 || frame.Height() <= 0) return;
        MRender::DrawImageFrame(g, image, frame, 0, 0, fw, ih, param);
        return;
    }
    if (mode == SHOW_MODE_MID) {
        MRender::DrawImageFrameMID(g, image, CRect(ox, 0, ox + w, h), 0, 0, fw, ih, margins[0],
                                   margins[1], margins[2], margins[3]);
        return;
    }
    // The layout is computed for an area at 0, 0; only the target is shifted by ox.
    for (const PICTURE_BLIT& b : LayoutShowMode(mode, fw, ih, w, h, hAlign, vAlign, custom))
        g.DrawImage(image, Gdiplus::Rect(ox + b.dst.left, b.dst.top, b.dst.Width(), b.dst.Height()),
                    b.src.left, b.src.top, b.src.Width(), b.src.Height(), Gdiplus::UnitPixel);
}

}  // namespace

// Works out the pieces to draw without drawing them, so that MPicture can inspect the result
// before choosing how to copy. An empty result means nothing to show, or a mode that is not laid
// out here.
std::vector<PICTURE_BLIT> LayoutShowMode(int mode, int fw, int ih, int w, int h, UINT hAlign,
                                         UINT vAlign, CRect custom)
{
    std::vector<PICTURE_BLIT> out;
    if (fw <= 0 || ih <= 0 || w <= 0 || h <= 0) return out;
    switch (mode) {
        case SHOW_MODE_NORMAL: {
            // Values other than the two edges centre the picture. In a width of 200, a frame of 80
            // starts at 0, 120 or 60. A frame larger than the control gets a negative start when
            // centred, so both sides are cut equally.
            const int x = hAlign == 0 ? 0 : hAlign == 2 ? w - fw : (w - fw) / 2;
            const int y = vAlign == 0 ? 0 : vAlign == 8 ? h - ih : (h - ih) / 2;
            out.push_back({CRect(0, 0, fw, ih), CRect(x, y, x + fw, y + ih)});
            break;
        }
        case SHOW_MODE_TILE:
            // The extra column and row cover the remainder. A width of 250 with tiles of 100 gives
            // widths 100, 100 and 50; a width of 200 gives a third of 0, which is skipped.
            for (int c = 0; c <= w / fw; ++c)
                for (int r = 0; r <= h / ih; ++r) {
                    const int x = c * fw, y = r * ih;
                    // Source and target are cut by the same amount, so an edge tile is cropped and
                    // not squeezed.
                    const int tw = std::min(fw, w - x), th = std::min(ih, h - y);
                    if (tw <= 0 || th <= 0) continue;
                    out.push_back({CRect(0, 0, tw, th), CRect(x, y, x + tw, y + th)});
                }
            break;
        case SHOW_MODE_STRETCH: out.push_back({CRect(0, 0, fw, ih), CRect(0, 0, w, h)}); break;
        case SHOW_MODE_CUSTOM:
            // The custom rectangle selects a part of the image, which is stretched over the whole
            // control.
            if (!custom.IsRectEmpty()) out.push_back({custom, CRect(0, 0, w, h)});
            break;
        // The frame and middle modes, and the -1 from WithoutCustom, end up here with no pieces.
        default: break;
    }
    return out;
}

namespace {

// The show-mode setters of the three picture controls (their members are
// public): a new mode (or, in frame mode, a new parameter) is kept and
// repainted, 1; the same one changes nothing, 0.
template <class Picture>
int ChangeShowMode(Picture* c, enumShowMode mode, int param)
{
    if (mode == c->m_showMode && (mode != SHOW_MODE_FRAME || param == c->m_nShowParam)) return 0;
    c->m_showMode = mode;
    c->m_nShowParam = param;
    paint::Repaint(c, 1);
    return 1;
}

// The middle mode with its four margins; always 1.
template <class Picture>
int ShowMiddle(Picture* c, int left, int top, int right, int bottom)
{
    // The margins stay set after a later change of mode, and frame mode uses them too. The show
    // parameter is left as it was.
    c->m_nMarginLeft = left;
    c->m_nMarginTop = top;
    c->m_nMarginRight = right;
    c->m_nMarginBottom = bottom;
    c->m_showMode = SHOW_MODE_MID;
    paint::Repaint(c, 1);
    return 1;
}

// Draws a picture control's image in its show mode with its margins and
// alignment; mode is the control's mode (or -1 where a control has no custom
// rectangle and shows SHOW_MODE_CUSTOM as nothing).
template <class Picture>
void DrawInShowMode(Gdiplus::Graphics& g, const Picture* c, Gdiplus::Image* image, int fw, int fh,
                    int w, int h, int mode, const CRect& custom)
{
    // The order left, top, right, bottom is what DrawShowMode expects by index.
    const int margins[4] = {c->m_nMarginLeft, c->m_nMarginTop, c->m_nMarginRight,
                            c->m_nMarginBottom};
    DrawShowMode(g, image, fw, fh, 0, w, h, mode, c->m_nShowParam, margins, c->m_uAlignment,
                 c->m_uVAlignment, custom);
}

// A control without a custom rectangle shows its custom mode as nothing.
int WithoutCustom(enumShowMode mode)
{
    return mode == SHOW_MODE_CUSTOM ? -1 : mode;
}

// A skin file or resource picture as the control's strip; 0 when it does not load.
int TakeImage(MControlFont* c, Gdiplus::Image* image, int frames)
{
    // A failed load keeps the current picture, unlike MPicture::SetImage, which drops it. No
    // repaint is requested here.
    if (!image) return 0;
    PutImage(c, image, frames);
    return 1;
}

}  // namespace

// A picture control's show mode as it starts: normal, parameter 4, no margins.
#define WEXA_PICTURE_SHOW_MODE_DEFAULTS                                               \
    m_showMode(SHOW_MODE_NORMAL), m_nShowParam(4), m_nMarginLeft(0), m_nMarginTop(0), \
        m_nMarginRight(0), m_nMarginBottom(0)

// SetShowMode and SetShowModeMID of a picture control (see above).
#define WEXA_PICTURE_SHOW_MODE_SETTERS(Class)                           \
    int Class::SetShowMode(enumShowMode mode, int param)                \
    {                                                                   \
        return ChangeShowMode(this, mode, param);                       \
    }                                                                   \
    int Class::SetShowModeMID(int left, int top, int right, int bottom) \
    {                                                                   \
        return ShowMiddle(this, left, top, right, bottom);              \
    }

// SetImage from a skin file or a resource of a control that owns its strip.
#define WEXA_PICTURE_IMAGE_SETTERS(Class)                                       \
    int Class::SetImage(const wchar_t* skinFileName, int frames)                \
    {                                                                           \
        return TakeImage(this, LoadSkin(skinFileName), frames);                 \
    }                                                                           \
    int Class::SetImage(UINT resourceId, CString resourceType, int frames)      \
    {                                                                           \
        return TakeImage(this, LoadResource(resourceId, resourceType), frames); \
    }

// ---- MPicture ----

MPicture::MPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      WEXA_PICTURE_SHOW_MODE_DEFAULTS,
      m_rcCustom(0, 0, 0, 0)
{
    m_nFrameCount = 1;
}

MPicture::~MPicture()
{
    m_pImage = nullptr;  // m_ownImage goes with the control
}

// The control takes ownership of the image and destroys the one it had; null leaves it without a
// picture.
void MPicture::ReplaceImage(Gdiplus::Image* image, int frames)
{
    PutImage(this, image, frames);
}

int MPicture::SetImage(const wchar_t* skinFileName, int frames)
{
    Gdiplus::Image* image = LoadSkin(skinFileName);
    // Done even when the load failed, so a wrong name empties the control instead of leaving the
    // previous picture.
    ReplaceImage(image, frames);
    paint::Repaint(this, 1);
    return image ? 1 : 0;
}

int MPicture::SetImage(UINT resourceId, CString resourceType, int frames)
{
    Gdiplus::Image* image = LoadResource(resourceId, resourceType);
    ReplaceImage(image, frames);
    if (image) paint::Repaint(this, 1);
    return image ? 1 : 0;
}

int MPicture::SetImageFile(const wchar_t* path)
{
    Gdiplus::Image* image =
        path ? MRender::PixelsOnly(MRender::Usable(MRender::LoadImageFromFile(path))) : nullptr;
    // The whole file counts as one frame for the size, but the frame count set earlier is put
    // back. With a count of 3, a file 300 pixels wide gets a frame width of 300 and the count
    // stays 3.
    const int frames = m_nFrameCount;
    ReplaceImage(image, 1);
    m_nFrameCount = frames;
    paint::Repaint(this, 1);
    return image ? 1 : 0;
}

int MPicture::SetImageFile(const wchar_t* path, int width, int height)
{
    // A missing file leaves the current picture in place; a file that exists but cannot be loaded
    // clears it.
    if (!path || !PathFileExistsW(path)) return 0;
    Gdiplus::Image* image = MRender::Usable(MRender::LoadImageFromFileEx(path, width, height));
    ReplaceImage(image, 1);
    paint::Repaint(this, 1);
    return image ? 1 : 0;
}

WEXA_PICTURE_SHOW_MODE_SETTERS(MPicture)

namespace {

// A picture shown at its own size is copied into the control's image as it
// is where its rows are opaque (what GDI+ draws of such pixels at their own
// size over anything), and drawn through GDI+ only in the rows that are not
// (a window's rounded corners): a full window's worth takes GDI+ 25 ms on
// the 32-bit build, the copy a few. False, with nothing drawn, for a picture
// not shown so.
bool DrawAtOwnSize(HDC look, Gdiplus::Image* image, const std::vector<PICTURE_BLIT>& blits, int w,
                   int h)
{
    // Modes without a layout give an empty list and tiling can give several pieces; both are left
    // to the caller's GDI+ path.
    if (!image || image->GetType() != Gdiplus::ImageTypeBitmap || blits.size() != 1) return false;
    const PICTURE_BLIT& b = blits.front();
    const int bw = b.src.Width(), bh = b.src.Height();
    // The piece must be unscaled and lie wholly inside both the buffer and the image, since the
    // rows are copied without any clipping here.
    if (bw <= 0 || bh <= 0 || b.dst.Width() != bw || b.dst.Height() != bh || b.dst.left < 0 ||
        b.dst.top < 0 || b.dst.right > w || b.dst.bottom > h || b.src.left < 0 || b.src.top < 0 ||
        b.src.right > static_cast<int>(image->GetWidth()) ||
        b.src.bottom > static_cast<int>(image->GetHeight()))
        return false;
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
    Gdiplus::Rect part(b.src.left, b.src.top, bw, bh);
    Gdiplus::BitmapData data = {};
    // Locking in this format gives 32-bit pixels with alpha in the top byte, whatever format the
    // image has itself.
    if (bitmap->LockBits(&part, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
        return false;
    // Which rows are opaque all along.
    std::vector<char> opaque(static_cast<size_t>(bh), 1);
    for (int y = 0; y < bh; ++y) {
        const UINT32* row = reinterpret_cast<const UINT32*>(static_cast<const BYTE*>(data.Scan0) +
                                                            static_cast<size_t>(y) * data.Stride);
        // A single pixel that is not fully opaque sends the whole row to GDI+, so the rest of it
        // need not be read.
        for (int x = 0; x < bw; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque[static_cast<size_t>(y)] = 0;
                break;
            }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // The width is the full row length in pixels, so that GDI steps correctly from row to row even
    // if only a part is locked. A row of 1200 bytes gives 300, although perhaps only 100 pixels of
    // it are copied.
    info.bmiHeader.biWidth = data.Stride / 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A row length that is no whole number of pixels cannot be described to GDI; the loop is then
    // skipped and the caller draws instead.
    bool copied = data.Stride % 4 == 0;
    std::vector<std::pair<int, int>> blended;  // runs of rows: first, count
    // Neighbouring rows of the same kind are handled together. In a picture of 100 rows with
    // rounded corners in the first and last 5, this gives one copy of 90 rows and two blended
    // runs, (0, 5) and (95, 5).
    for (int y = 0; y < bh && copied;) {
        int end = y + 1;
        while (end < bh && opaque[static_cast<size_t>(end)] == opaque[static_cast<size_t>(y)])
            ++end;
        if (opaque[static_cast<size_t>(y)]) {
            // A negative height marks the rows as stored top down, as they are locked. It covers
            // just this run, because the pointer below starts at the run's first row.
            info.bmiHeader.biHeight = -(end - y);
            const void* rows =
                static_cast<const BYTE*>(data.Scan0) + static_cast<size_t>(y) * data.Stride;
            // The call returns the number of rows it set. Fewer than asked for ends the loop and
            // makes the function report failure.
            copied = ::SetDIBitsToDevice(look, b.dst.left, b.dst.top + y, static_cast<DWORD>(bw),
                                         static_cast<DWORD>(end - y), 0, 0, 0,
                                         static_cast<UINT>(end - y), rows, &info,
                                         DIB_RGB_COLORS) == end - y;
        } else {
            // Only noted for now: GDI+ cannot draw from a bitmap while its bits are locked.
            blended.emplace_back(y, end - y);
        }
        y = end;
    }
    bitmap->UnlockBits(&data);
    // Some rows may have been copied already; the caller then draws the whole picture at the same
    // place.
    if (!copied) return false;
    if (!blended.empty()) {
        Gdiplus::Graphics g(look);
        // Each run keeps its own offset in both source and target, so the blended rows meet the
        // copied ones exactly.
        for (const auto& run : blended)
            g.DrawImage(image, Gdiplus::Rect(b.dst.left, b.dst.top + run.first, bw, run.second),
                        b.src.left, b.src.top + run.first, bw, run.second, Gdiplus::UnitPixel);
    }
    return true;
}

}  // namespace

void MPicture::DrawControl(HDC& dc, CRect)
{
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 1)) return;
        const int w = m_rcControl.Width(), h = m_rcControl.Height();
        // In frame mode a picture as large as its frame shows at its own size.
        std::vector<PICTURE_BLIT> blits;
        if (m_showMode == SHOW_MODE_FRAME) {
            // With a control of 320 by 200 and margins of 10, the frame is 300 by 180, and only a
            // picture of exactly that size takes the direct copy.
            const CRect frame(m_nMarginLeft, m_nMarginTop, w - m_nMarginRight, h - m_nMarginBottom);
            if (frame.Width() == m_nFrameWidth && frame.Height() == m_nImageHeight)
                blits.push_back({CRect(0, 0, m_nFrameWidth, m_nImageHeight), frame});
        } else if (m_showMode != SHOW_MODE_MID) {
            blits = LayoutShowMode(m_showMode, m_nFrameWidth, m_nImageHeight, w, h, m_uAlignment,
                                   m_uVAlignment, m_rcCustom);
        }
        // On failure, which includes the empty list of the middle mode, the code falls through to
        // GDI+ below.
        if (DrawAtOwnSize(m_hMemDC, m_pImage, blits, w, h)) {
            paint::ShowFrame(this, dc, 0);
            return;
        }
        Gdiplus::Graphics g(m_hMemDC);
        DrawInShowMode(g, this, m_pImage, m_nFrameWidth, m_nImageHeight, m_rcControl.Width(),
                       m_rcControl.Height(), m_showMode, m_rcCustom);
    }
    paint::ShowFrame(this, dc, 0);
}

// ---- CPhotoFrame ----

CPhotoFrame::CPhotoFrame(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nPhotoWidth(0),
      m_nPhotoHeight(0),
      m_nState(0),
      m_showMode(SHOW_MODE_NORMAL),
      m_nShowParam(4),
      m_nMarginLeft(0),
      m_nMarginTop(0),
      m_nMarginRight(0),
      m_nMarginBottom(0)
{
    m_nFrameCount = 1;
}

CPhotoFrame::~CPhotoFrame()
{
    m_pImage = nullptr;
}

// In this control SetImage supplies the strip that lies over the photo; the photo itself comes
// from SetPhotoFrame.
WEXA_PICTURE_IMAGE_SETTERS(CPhotoFrame)

static int TakePhoto(CPhotoFrame* c, Gdiplus::Image* image, int frames)
{
    // A failed load keeps the present photo and its sizes.
    if (!image) return 0;
    frames = std::max(frames, 1);
    c->m_pPhoto.reset(image);
    // Only the size of one frame is kept, and DrawControl shows the first: a strip of 400 pixels
    // in 4 frames shows its left 100.
    c->m_nPhotoWidth = static_cast<int>(image->GetWidth()) / frames;
    c->m_nPhotoHeight = static_cast<int>(image->GetHeight());
    return 1;
}

int CPhotoFrame::SetPhotoFrame(const wchar_t* skinFileName, int frames)
{
    return TakePhoto(this, LoadSkin(skinFileName), frames);
}

int CPhotoFrame::SetPhotoFrame(UINT resourceId, CString resourceType, int frames)
{
    return TakePhoto(this, LoadResource(resourceId, resourceType), frames);
}

WEXA_PICTURE_SHOW_MODE_SETTERS(CPhotoFrame)

void CPhotoFrame::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (!m_bUpdate || !m_hMemDC) {
        // The buffer holds four pictures side by side, each as wide as the control, so that a
        // change of state only selects another one.
        if (!paint::BeginFrames(this, dc, 4)) return;
        {
            // The Graphics object ends with this block, so its drawing has reached the buffer
            // before BitBlt copies from it.
            Gdiplus::Graphics g(m_hMemDC);
            DrawInShowMode(g, this, m_pPhoto.get(), m_nPhotoWidth, m_nPhotoHeight, w, h,
                           WithoutCustom(m_showMode), CRect(0, 0, 0, 0));
        }
        // Every state shows the photo; the frame image lies over the first three.
        for (int i = 1; i < 4; ++i) ::BitBlt(m_hMemDC, i * w, 0, w, h, m_hMemDC, 0, 0, SRCCOPY);
        if (m_pImage && m_nFrameWidth > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            for (int i = 0; i < 3; ++i) {
                // A strip with too few frames falls back to its first: with 2 frames, states 0, 1
                // and 2 use frames 0, 1 and 0.
                const int src = m_nFrameCount > i ? i : 0;
                MRender::DrawImageFrame(g, m_pImage, CRect(i * w, 0, (i + 1) * w, h),
                                        src * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight, 12);
            }
        }
    }
    paint::ShowFrame(this, dc, m_nState);
}

int CPhotoFrame::OnControlMouseMove(UINT, CPoint point)
{
    // While pressed, moves change nothing, so the pressed look stays until the button is released,
    // even with the pointer outside.
    if (!m_bEnabled || m_nState == 2) return 0;
    const int state = m_rcControl.PtInRect(point) ? 1 : 0;
    if (state == m_nState) return 0;
    m_nState = state;
    paint::Repaint(this, 0);
    return 1;
}

int CPhotoFrame::OnControlLButtonDown(UINT, CPoint point)
{
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    // The return value tells whether the look changed, but message 1 is sent for each press
    // inside.
    const int changed = m_nState != 2;
    m_nState = 2;
    if (changed) paint::Repaint(this, 0);
    SendMessageW(1, 0, 0);
    return changed;
}

int CPhotoFrame::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    const int old = m_nState;
    const bool inside = m_rcControl.PtInRect(point);
    // The release always leaves the pressed state, to hover inside or to normal outside.
    m_nState = inside ? 1 : 0;
    if (m_nState == old) return 0;
    paint::Repaint(this, 0);
    // A click needs both ends inside: the press set state 2 and the release is still within the
    // control. Dragging out before releasing cancels it.
    if (inside && old == 2) SendMessageW(2, 0, 0);
    return 1;
}

// ---- CSliderPicture ----

CSliderPicture::CSliderPicture(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_bRun(0),
      WEXA_PICTURE_SHOW_MODE_DEFAULTS,
      m_slideMode(SLIDER_MODE_LEFT),
      m_nTick(0),
      m_nTicksPerStep(1),
      m_nPos(0),
      m_nEnd(0)
{
    m_bRunTimer = 1;
    m_nFrameCount = 1;
}

CSliderPicture::~CSliderPicture()
{
    m_pImage = nullptr;
}

// The base class's InitControl is not run for this control.
void CSliderPicture::InitControl(PaintManager*) {}

WEXA_PICTURE_IMAGE_SETTERS(CSliderPicture)

WEXA_PICTURE_SHOW_MODE_SETTERS(CSliderPicture)

int CSliderPicture::SetRun(int run, SLIDER_MODE mode)
{
    // A disabled control neither starts nor stops; the caller gets the present state back.
    if (!m_bEnabled) return m_bRun;
    const int old = m_bRun;
    m_bRun = run;
    m_slideMode = mode;
    // The meaning of m_nPos depends on the mode. For a control from x 100 to 500, left mode counts
    // the shown width from 0 to 400, while right mode moves an x coordinate from 500 down to 100.
    // Top mode uses a y coordinate. OnControlTimer and DrawControl must follow the same
    // convention.
    switch (mode) {
        case SLIDER_MODE_LEFT:
            m_nPos = 0;
            m_nEnd = m_rcControl.Width();
            break;
        case SLIDER_MODE_TOP:
            m_nPos = m_rcControl.top;
            m_nEnd = m_rcControl.bottom;
            break;
        case SLIDER_MODE_RIGHT:
            m_nPos = m_rcControl.right;
            m_nEnd = m_rcControl.left;
            break;
        default: break;
    }
    // Each accepted call starts the slide from its beginning, even if one is already running.
    m_nTick = 0;
    if (m_bVisible && old != m_bRun) paint::Repaint(this, 1);
    return m_bRun;
}

int CSliderPicture::OnControlTimer()
{
    // A hidden control does not advance, so it must be made visible for the slide to run.
    if (!m_bRun || !m_bVisible) return 0;
    if (++m_nTick >= m_nTicksPerStep) {
        m_nTick = 0;
        switch (m_slideMode) {
            case SLIDER_MODE_LEFT:
                // A step is a hundredth of the width in whole pixels. A width of 400 gives 4
                // pixels and 100 steps; a width of 450 also gives 4, and so takes 113 steps.
                m_nPos += m_rcControl.Width() / 100;
                // The last step may pass the end; DrawControl clamps the position, so no more than
                // the picture is shown.
                if (m_nPos >= m_nEnd) m_bRun = 0;
                break;
            case SLIDER_MODE_TOP:
                m_nPos += m_rcControl.Height() / 100;
                if (m_nPos >= m_nEnd) m_bRun = 0;
                break;
            case SLIDER_MODE_RIGHT:
                // Right mode runs downwards, so the end is reached from above.
                m_nPos -= m_rcControl.Width() / 100;
                if (m_nPos <= m_nEnd) m_bRun = 0;
                break;
            default: break;
        }
    }
    // Also done after the last step, since the drawing that follows is what hides the control. The
    // background is not erased, because DrawControl covers the whole area itself.
    if (m_pManager && m_pManager->GetPaintWnd())
        ::InvalidateRect(m_pManager->GetPaintWnd(), &m_rcControl, FALSE);
    return 1;
}

void CSliderPicture::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width(), h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        // The complete picture is rendered once; each step then only copies a part of it.
        if (!paint::BeginFrames(this, dc, 1)) return;
        Gdiplus::Graphics g(m_hMemDC);
        DrawInShowMode(g, this, m_pImage, m_nFrameWidth, m_nImageHeight, w, h,
                       WithoutCustom(m_showMode), CRect(0, 0, 0, 0));
    }
    const int L = m_rcControl.left, T = m_rcControl.top;
    const COLORREF blank = 0xF2F2F2;
    switch (m_slideMode) {
        case SLIDER_MODE_LEFT: {
            // The right-hand part of the picture appears at the left edge, so the picture seems to
            // move in from the left. With a width of 400 and position 100, columns 300 to 399 are
            // shown and the other 300 pixels are filled.
            const int shown = std::clamp(m_nPos, 0, w);
            if (shown > 0) ::BitBlt(dc, L, T, shown, h, m_hMemDC, w - shown, 0, SRCCOPY);
            if (shown < w) MRender::FillSolidRect(dc, L + shown, T, w - shown, h, blank);
            break;
        }
        case SLIDER_MODE_TOP: {
            // The position is a window coordinate in this mode, so the control's top is taken off
            // first. The picture's lower rows appear first.
            const int shown = std::clamp(m_nPos - T, 0, h);
            if (shown > 0) ::BitBlt(dc, L, T, w, shown, m_hMemDC, 0, h - shown, SRCCOPY);
            if (shown < h) MRender::FillSolidRect(dc, L, T + shown, w, h - shown, blank);
            break;
        }
        case SLIDER_MODE_RIGHT: {
            // The picture's left edge stands at this x and moves leftwards; the area before it is
            // filled.
            const int from = std::clamp(m_nPos, L, static_cast<int>(m_rcControl.right));
            if (from < m_rcControl.right)
                ::BitBlt(dc, from, T, m_rcControl.right - from, h, m_hMemDC, 0, 0, SRCCOPY);
            if (from > L) MRender::FillSolidRect(dc, L, T, from - L, h, blank);
            break;
        }
        // An unknown slide mode has no position to follow and shows the whole picture.
        default: paint::ShowFrame(this, dc, 0); break;
    }
    // The picture stays on the screen only while it slides.
    if (m_bVisible && !m_bRun) {
        SetControlVisible(0);
        // The parent is given the control's rectangle after the control is hidden, so that it can
        // update the area left behind.
        if (m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
    }
}

}  // namespace WEXA
