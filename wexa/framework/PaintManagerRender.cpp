// PaintManager: the paint handler (double buffer, layered presentation),
// the background image, off-screen renders of one control, and the drop-shadow
// settings forwarded to the engine's shadow.
#include <algorithm>
#include <cstring>
#include <vector>

#include "MControl.h"
#include "MRender.h"
#include "MShadow.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PaintObservers.h"
#include "GdiOwners.h"
#include "framework/PaintManagerInternal.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

PaintSurfaceObserver g_surfaceObserver = nullptr;

Gdiplus::Color FromColorRef(COLORREF c, BYTE alpha)
{
    return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

// The DIB's pixel of row y counted from the top (bottom-up storage).
inline UINT32* Row(UINT32* bits, int w, int h, int y)
{
    return bits + static_cast<size_t>(h - 1 - y) * w;
}

// Where the background's pixels come from: the picture drawn once and kept
// (the client's w x h, bottom-up), or, for the plain background, the frame's
// ring and the inner colour written straight, so that no window-sized copy is
// kept for a fill.
struct BackgroundSource
{
    const UINT32* bits;  // null: the fill
    UINT32 frame, inner;

    // Pixels [x0, x1) of client row y (counted from the top), x0 < x1,
    // written from out[0] on.
    void WriteRow(UINT32* out, int w, int h, int y, int x0, int x1) const
    {
        if (bits) {
            memcpy(out, bits + static_cast<size_t>(h - 1 - y) * w + x0,
                   static_cast<size_t>(x1 - x0) * sizeof(UINT32));
            return;
        }
        if (y == 0 || y == h - 1) {
            std::fill(out, out + (x1 - x0), frame);
            return;
        }
        int a = x0, b = x1;
        if (a == 0) out[a++ - x0] = frame;
        if (b == w && b > a) out[--b - x0] = frame;
        if (a < b) std::fill(out + (a - x0), out + (b - x0), inner);
    }
};

// Writes the background of a w x h client area onto the surface, whose
// bottom-up rows cover `surface` (client coordinates), over `area` but
// `skip`; returns the pixels written. Whole rows of a kept picture lie
// together in memory: a run of full-width rows is one copy.
size_t CopyBackgroundArea(UINT32* bits, const CRect& surface, const BackgroundSource& background,
                          int w, int h, const CRect& area, const CRect* skip)
{
    CRect copied;
    const CRect all(0, 0, w, h);
    if (!copied.IntersectRect(&area, &all) || !copied.IntersectRect(&copied, &surface)) return 0;
    const int sw = surface.Width();
    size_t count = 0;
    CRect kept;
    const bool skipping = skip && kept.IntersectRect(skip, &copied);
    auto write = [&](int y, int x0, int x1) {
        if (x0 >= x1) return;
        background.WriteRow(
            bits + static_cast<size_t>(surface.bottom - 1 - y) * sw + (x0 - surface.left), w, h, y,
            x0, x1);
        count += static_cast<size_t>(x1 - x0);
    };
    auto rows = [&](int from, int to) {
        if (from >= to) return;
        if (background.bits && copied.left == 0 && copied.right == w && surface.left == 0 &&
            surface.right == w) {
            const size_t n = static_cast<size_t>(to - from) * w;
            memcpy(bits + static_cast<size_t>(surface.bottom - to) * w,
                   background.bits + static_cast<size_t>(h - to) * w, n * sizeof(UINT32));
            count += n;
            return;
        }
        for (int y = from; y < to; ++y) write(y, copied.left, copied.right);
    };
    if (!skipping) {
        rows(copied.top, copied.bottom);
        return count;
    }
    // The rows above and below the skipped rectangle, its two sides between.
    rows(copied.top, kept.top);
    rows(kept.bottom, copied.bottom);
    for (int y = kept.top; y < kept.bottom; ++y) {
        write(y, copied.left, kept.left);
        write(y, kept.right, copied.right);
    }
    return count;
}

}  // namespace

void SetPaintSurfaceObserver(PaintSurfaceObserver observer)
{
    g_surfaceObserver = observer;
}

int PaintManager::OnPaint()
{
    HWND hwnd = m_hWndPaint;
    if (!IsLiveWindow(hwnd)) return 0;
    {
        // A request of another thread makes the frame drawn beforehand stale.
        CAutoLock lock(m_repaintsLock);
        if (!m_repaints.empty()) m_bFrameReady = false;
    }
    // Repaint requests other threads made since the last paint.
    FlushRepaintRequests();
    if (::IsIconic(hwnd)) {
        // Nothing is drawn for a minimised window, but its update region is
        // validated: otherwise WM_PAINT would come back at once, for ever,
        // while the program runs minimised.
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
        return 1;
    }
    RECT clientRaw;
    ::GetClientRect(hwnd, &clientRaw);
    CRect client(clientRaw);
    const int w = client.Width(), h = client.Height();

    // The paint validates what it draws: its rectangle is the whole update
    // region as it stands now. (The region is not asked for beforehand: each
    // question is a trip to the window server, on every frame.)
    PAINTSTRUCT ps;
    HDC paintDC = ::BeginPaint(hwnd, &ps);
    CRect update(ps.rcPaint);
    // Nothing to paint without an update region.
    if (w <= 0 || h <= 0 || update.IsRectEmpty()) {
        ::EndPaint(hwnd, &ps);
        return 1;
    }
    const bool ready = m_bFrameReady && !m_bLayered && m_hSurface && m_rcSurface == client &&
                       w == m_nClientWidth && h == m_nClientHeight;
    m_bFrameReady = false;
    // The paint's own DC serves as the reference: the window's DC is taken
    // only where a layered window needs it.
    if (!PrepareSurface(paintDC, client, m_bLayered ? client : update)) {
        ::EndPaint(hwnd, &ps);
        return 1;
    }
    if (ready) {
        // The frame drawn before the window was shown (on a surface of the
        // whole client area): nothing changed since.
        ::BitBlt(paintDC, update.left, update.top, update.Width(), update.Height(), m_hSurfaceDC,
                 update.left, update.top, SRCCOPY);
        ::EndPaint(hwnd, &ps);
        NoteSurfaceNeed(update & client);
        return 1;
    }
    const std::vector<CRect> parts = UpdateParts(paintDC, update & client);
    PaintArea(paintDC, update, client, parts.size() > 1 ? &parts : nullptr);
    ::EndPaint(hwnd, &ps);
    return 1;
}

std::vector<CRect> PaintManager::PaintParts(const std::vector<CRect>& rects, const CRect& bounds)
{
    auto area = [](const CRect& r) {
        return static_cast<int64_t>(std::max(0, r.Width())) * std::max(0, r.Height());
    };
    std::vector<CRect> parts;
    for (const CRect& r : rects)
        if (!r.IsRectEmpty()) parts.push_back(r);
    // Two parts are drawn as one where their bounding rectangle adds little
    // to what they cover (the bands a region cuts one control's rectangle
    // into, the two arms of an L); while there are too many, the two whose
    // bounding rectangle adds least are joined.
    const int64_t kSlack = 64 * 64;
    while (parts.size() > 1) {
        size_t a = 0, b = 1;
        int64_t least = INT64_MAX;
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                CRect both;
                both.UnionRect(&parts[i], &parts[j]);
                const int64_t added = area(both) - area(parts[i]) - area(parts[j]);
                if (added < least) {
                    least = added;
                    a = i;
                    b = j;
                }
            }
        CRect both;
        both.UnionRect(&parts[a], &parts[b]);
        if (parts.size() <= kMostPaintParts && least > kSlack && least * 4 > area(both)) break;
        parts[a] = both;
        parts.erase(parts.begin() + static_cast<ptrdiff_t>(b));
    }
    int64_t covered = 0;
    for (const CRect& part : parts) covered += area(part);
    if (parts.size() <= 1 || covered * 4 > area(bounds) * 3) return {bounds};
    return parts;
}

std::vector<CRect> PaintManager::UpdateParts(HDC paintDC, const CRect& update) const
{
    // The paint DC's system region is the part of the update region the
    // window shows, in screen coordinates: read from the DC, with no trip to
    // the window server.
    gdi::Region region(::CreateRectRgn(0, 0, 0, 0));
    if (!region || ::GetRandomRgn(paintDC, region, SYSRGN) != 1) return {update};
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWndPaint, &origin);
    ::OffsetRgn(region, -origin.x, -origin.y);
    const DWORD bytes = ::GetRegionData(region, 0, nullptr);
    if (bytes < sizeof(RGNDATAHEADER)) return {update};
    std::vector<BYTE> data(bytes);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(region, bytes, header) != bytes || header->rdh.iType != RDH_RECTANGLES)
        return {update};
    const RECT* first = reinterpret_cast<const RECT*>(header->Buffer);
    std::vector<CRect> rects;
    CRect reach;
    for (DWORD i = 0; i < header->rdh.nCount; ++i) {
        CRect part;
        if (!part.IntersectRect(&first[i], &update)) continue;
        rects.push_back(part);
        reach.UnionRect(&reach, &part);
    }
    // Anything but the paint's own rectangle spanned by its region (a region
    // read otherwise than expected): the rectangle whole.
    if (reach != update) return {update};
    return PaintParts(rects, update);
}

bool PaintManager::PaintReaches(const RECT& rect) const
{
    if (m_paintParts.empty()) return true;
    for (const CRect& part : m_paintParts) {
        CRect meet;
        if (meet.IntersectRect(&part, &rect)) return true;
    }
    return false;
}

bool PaintManager::PaintAtOnce(const CRect& rect)
{
    HWND hwnd = m_hWndPaint;
    // A layered window shows its whole picture on each paint, and one not
    // shown (or minimised) shows nothing: they wait for their WM_PAINT.
    if (m_bLayered || !IsLiveWindow(hwnd) || !::IsWindowVisible(hwnd) || ::IsIconic(hwnd))
        return false;
    // A window with an update region of its own waits for its WM_PAINT too,
    // and the paint takes this rectangle with it: a control this paint drew
    // would keep a look made over what the pending paint had yet to draw
    // beneath it, and that paint would not draw it again.
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) return false;
    RECT clientRaw;
    ::GetClientRect(hwnd, &clientRaw);
    CRect client(clientRaw), update;
    if (!update.IntersectRect(&rect, &client)) return true;
    // Through the window's DC the engine keeps (Init to DestroyData), not one
    // taken for the frame: a DC taken anew is set up afresh by the display
    // driver (its font, its clip sent to the X server) on every frame of the
    // animation. Only the copy below draws through it, and the system keeps
    // its visible region up to date as the window moves.
    HDC windowDC = m_hDcPaint;
    if (!windowDC) return false;
    const bool prepared = PrepareSurface(windowDC, client, update);
    if (prepared) {
        // The frame drawn beforehand is no longer the whole picture.
        m_bFrameReady = false;
        PaintArea(windowDC, update, client);
    }
    return prepared;
}

void PaintManager::PaintArea(HDC windowDC, const CRect& update, const CRect& client,
                             const std::vector<CRect>* parts)
{
    HWND hwnd = m_hWndPaint;
    const int w = client.Width(), h = client.Height();
    HDC mem = m_hSurfaceDC;
    UINT32* bits = m_pSurfaceBits;
    // The surface covers this rectangle of the client area (all of it for a
    // layered window): with the DC's window origin at its top left corner,
    // the controls draw in client coordinates wherever it lies.
    const CRect surface = m_rcSurface;
    const int sw = surface.Width(), sh = surface.Height();
    int saved = ::SaveDC(mem);
    ::SetWindowOrgEx(mem, surface.left, surface.top, nullptr);

    CRect area;  // the update rectangle inside the client area (and the surface)
    area.IntersectRect(&update, &client);

    CRect clip = m_bLayered ? client : area;
    HDC target = mem;
    // The parts drawn apart: inside the area, and several (a layered window
    // shows its whole picture on each paint).
    std::vector<CRect> shown;
    if (parts && !m_bLayered) {
        for (const CRect& part : *parts) {
            CRect inside;
            if (inside.IntersectRect(&part, &area)) shown.push_back(inside);
        }
        if (shown.size() < 2) shown.clear();
    }
    if (!shown.empty()) {
        // One pass over the parts: the background made again over each of
        // them, and every control that meets one drawn in order as a paint
        // of their bounding rectangle draws it (a control's look made again
        // lies within the parts, as its whole rectangle was invalidated with
        // it). A control that meets none is not drawn: its pixels are not
        // shown.
        for (const CRect& part : shown) PaintSurfaceBackground(part, nullptr);
        m_paintParts = shown;
        DrawControl(target, clip);
        m_paintParts.clear();
    } else if (MControl* start = m_bLayered ? nullptr : FindClipCover(clip)) {
        // A control whose current look covers the whole clip (a live preview
        // showing a few changed keys): nothing beneath it is drawn, neither
        // the background nor the controls before it, as its look already
        // holds them.
        m_pPaintStart = start;
        DrawControl(target, clip);
        m_pPaintStart = nullptr;
    } else {
        // An opaque layer that will copy its picture over its part of the
        // clip (the home page's animation) needs no background under it: the
        // copy would be overwritten at once.
        MControl* layer = m_bLayered ? nullptr : m_pOpaqueLayer.load();
        CRect cover;
        const bool promised = layer && layer->PromiseCover(clip, surface, cover);
        // The background over the clip (but the layer's cover), as on a new
        // clear surface: what the last paint left there is gone, and the
        // controls draw on the same pixels as ever. Only the clip is shown,
        // so only the clip starts anew; what the controls draw past it is
        // never shown, and the paint that shows those pixels copies the
        // background there first.
        PaintSurfaceBackground(clip, promised ? &cover : nullptr);
        DrawControl(target, clip);
        if (promised && !layer->KeptCover()) {
            // The layer was drawn otherwise after all (or not at all): the
            // paint again, over the whole clip's background.
            PaintSurfaceBackground(clip, nullptr);
            DrawControl(target, clip);
        }
    }
    DrawCaret(mem, clip);

    if (m_bLayered) {
        ::GdiFlush();
        for (int y = area.top; y < area.bottom; ++y) {
            UINT32* row = Row(bits, sw, sh, y - surface.top) - surface.left;
            for (int x = area.left; x < area.right; ++x) {
                UINT32 p = row[x];
                if ((p & 0xFF000000) == 0 && (p & 0x00FFFFFF) != 0) row[x] = p | 0xFF000000;
            }
        }
    }

    DrawOverlay(*this, mem);
    ::RestoreDC(mem, saved);
    ::GdiFlush();

    if (g_surfaceObserver) {
        if (shown.empty()) shown.push_back(m_bLayered ? client : area);
        for (const CRect& part : shown) {
            const PaintSurfaceView view = {bits, surface, part, w, h};
            g_surfaceObserver(this, view);
        }
    }

    if (m_bLayered) {
        LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        if (!(ex & WS_EX_LAYERED)) ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SIZE size = {w, h};
        POINT src = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        gdi::WindowDC layeredDC(hwnd);
        ::UpdateLayeredWindow(hwnd, layeredDC, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA);
    } else if (shown.size() > 1) {
        for (const CRect& part : shown)
            ::BitBlt(windowDC, part.left, part.top, part.Width(), part.Height(), mem,
                     part.left - surface.left, part.top - surface.top, SRCCOPY);
        NoteSurfaceNeed(area);
    } else {
        ::BitBlt(windowDC, update.left, update.top, update.Width(), update.Height(), mem,
                 update.left - surface.left, update.top - surface.top, SRCCOPY);
        NoteSurfaceNeed(area);
    }
}

bool PaintManager::RenderFrame()
{
    HWND hwnd = m_hWndPaint;
    if (!IsLiveWindow(hwnd) || ::IsIconic(hwnd)) return false;
    FlushRepaintRequests();
    RECT clientRaw;
    ::GetClientRect(hwnd, &clientRaw);
    CRect client(clientRaw);
    const int w = client.Width(), h = client.Height();
    if (w <= 0 || h <= 0) return false;
    gdi::WindowDC windowDC(hwnd);
    // The whole client area: the first paint after showing copies from it.
    if (!PrepareSurface(windowDC, client, client)) return false;
    HDC mem = m_hSurfaceDC;
    int saved = ::SaveDC(mem);
    ::SetWindowOrgEx(mem, m_rcSurface.left, m_rcSurface.top, nullptr);
    PaintSurfaceBackground(client, nullptr);
    HDC target = mem;
    DrawControl(target, client);
    ::RestoreDC(mem, saved);
    ::GdiFlush();
    m_bFrameReady = true;
    return true;
}

bool PaintManager::BackgroundInputs::operator==(const BackgroundInputs& o) const
{
    return width == o.width && height == o.height && inner == o.inner && frame == o.frame &&
           image == o.image && imageLoads == o.imageLoads && imageWidth == o.imageWidth &&
           imageHeight == o.imageHeight && mode == o.mode && corner == o.corner;
}

bool PaintManager::PrepareSurface(HDC reference, const CRect& client, const CRect& needed)
{
    const int w = client.Width(), h = client.Height();
    // Another client size: everything kept for the old one goes (the
    // background's picture too).
    if (m_hSurface && (w != m_nClientWidth || h != m_nClientHeight)) FreeSurface();
    CRect want;
    if (!want.IntersectRect(&needed, &client)) want = client;
    CRect both;
    if (m_hSurface && both.IntersectRect(&want, &m_rcSurface) && both == want) return true;
    // A surface over what this paint needs, what the paints since the last
    // look at the surface needed, and, right after the surface shrank, what
    // the paints before needed: paints that take turns at two places do not
    // make a surface each.
    CRect cover = want;
    cover.UnionRect(&cover, &m_rcRecentNeed);
    cover.UnionRect(&cover, &m_rcShrunkTo);
    cover.IntersectRect(&cover, &client);
    m_rcShrunkTo = CRect();
    DropSurface();
    void* rawBits = nullptr;
    gdi::Bitmap dib(
        MRender::CreateARGB32Bitmap(reference, cover.Width(), cover.Height(), &rawBits));
    if (!dib || !rawBits) return false;
    gdi::MemoryDC dc(reference);
    if (!dc) return false;
    m_hSurfaceOld = ::SelectObject(dc, dib);
    m_hSurfaceDC = std::move(dc);
    m_hSurface = std::move(dib);
    m_pSurfaceBits = static_cast<UINT32*>(rawBits);
    m_rcSurface = cover;
    m_nSurfaceWidth = cover.Width();
    m_nSurfaceHeight = cover.Height();
    m_nClientWidth = w;
    m_nClientHeight = h;
    return true;
}

void PaintManager::NoteSurfaceNeed(const CRect& area)
{
    const DWORD now = m_pTickClock ? m_pTickClock() : ::GetTickCount();
    if (m_uRecentPaints == 0) m_dwRecentSince = now;
    m_rcRecentNeed.UnionRect(&m_rcRecentNeed, &area);
    ++m_uRecentPaints;
    if (m_uRecentPaints < kSurfaceLookPaints && now - m_dwRecentSince < kSurfaceLookMs) return;
    // A while of paints is over: a surface more than twice what they needed
    // gives way, and the next paint makes one over what they needed.
    const uint64_t kept = static_cast<uint64_t>(m_nSurfaceWidth) * m_nSurfaceHeight;
    const uint64_t used = static_cast<uint64_t>(m_rcRecentNeed.Width()) * m_rcRecentNeed.Height();
    if (m_hSurface && used * 2 <= kept) {
        m_rcShrunkTo = m_rcRecentNeed;
        DropSurface();
    }
    m_rcRecentNeed = CRect();
    m_uRecentPaints = 0;
}

void PaintManager::DropSurface()
{
    if (m_hSurfaceDC && m_hSurfaceOld) ::SelectObject(m_hSurfaceDC, m_hSurfaceOld);
    m_hSurfaceDC.reset();
    m_hSurface.reset();
    m_hSurfaceOld = nullptr;
    m_pSurfaceBits = nullptr;
    m_rcSurface = CRect();
    m_nSurfaceWidth = m_nSurfaceHeight = 0;
}

void PaintManager::FreeSurface()
{
    DropSurface();
    m_nClientWidth = m_nClientHeight = 0;
    m_rcRecentNeed = m_rcShrunkTo = CRect();
    m_uRecentPaints = 0;
    m_hBackground.reset();
    m_pBackgroundBits = nullptr;
    m_bBackgroundValid = false;
}

void PaintManager::PaintSurfaceBackground(const CRect& area, const CRect* skip)
{
    const int w = m_nClientWidth, h = m_nClientHeight;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const BackgroundInputs inputs = {w,
                                     h,
                                     m_crInner,
                                     m_crFrame,
                                     m_pBkImage.get(),
                                     m_uBackImageLoads,
                                     m_nBkImageWidth,
                                     m_nBkImageHeight,
                                     m_backMode,
                                     m_nBackCorner};
    const size_t bytes = count * sizeof(UINT32);
    ::GdiFlush();
    // The plain fill's two values, made again only for other colours.
    const SolidFill* fill = nullptr;
    if (!m_pBkImage && w >= 3 && h >= 3) {
        fill = KnownSolidFill(m_crInner, m_crFrame);
        UINT32 frameValue = 0, innerValue = 0;
        if (!fill && SolidBackgroundValues(frameValue, innerValue)) {
            m_solidFill = {m_crInner, m_crFrame, innerValue, frameValue, true};
            fill = &m_solidFill;
        }
    }
    // A fill whose values could not be had is drawn and kept as a picture.
    if (m_bBackgroundValid && !m_pBackgroundBits && !fill) m_bBackgroundValid = false;
    if (!m_bBackgroundValid || !(m_backgroundInputs == inputs)) {
        if (fill) {
            // The frame's ring and the inner colour, each pixel as the fills
            // give it, written straight at each paint: no copy of the
            // window's size is kept for a fill (valid with no picture kept).
            m_hBackground.reset();
            m_pBackgroundBits = nullptr;
        } else {
            // A picture behind (or a window too small for the ring): drawn
            // once on a clear DIB of the surface's size and kept, every paint
            // starts from a copy of it.
            if (!m_hBackground) {
                void* raw = nullptr;
                m_hBackground.reset(MRender::CreateARGB32Bitmap(m_hSurfaceDC, w, h, &raw));
                m_pBackgroundBits = static_cast<UINT32*>(raw);
                if (!m_hBackground || !m_pBackgroundBits) {
                    m_hBackground.reset();
                    m_pBackgroundBits = nullptr;
                    m_bBackgroundValid = false;
                    memset(m_pSurfaceBits, 0,
                           static_cast<size_t>(m_nSurfaceWidth) * m_nSurfaceHeight * 4);
                    return;
                }
            } else {
                memset(m_pBackgroundBits, 0, bytes);
            }
            gdi::MemoryDC dc(m_hSurfaceDC.get());
            gdi::Selection select(dc, m_hBackground);
            {
                Gdiplus::Graphics g(dc.get());
                const CRect client(0, 0, w, h);
                if (m_pBkImage)
                    DrawBackImage(g, client);
                else
                    FillSolidBackground(g, w, h);
            }
            ::GdiFlush();
        }
        m_backgroundInputs = inputs;
        m_bBackgroundValid = true;
    }
    const BackgroundSource source = {m_pBackgroundBits, fill ? fill->frameValue : 0u,
                                     fill ? fill->innerValue : 0u};
    if (m_pSurfaceBits)
        m_uBackgroundPixelsCopied +=
            CopyBackgroundArea(m_pSurfaceBits, m_rcSurface, source, w, h, area, skip);
}

const PaintManager::SolidFill* PaintManager::KnownSolidFill(COLORREF inner, COLORREF frame) const
{
    return m_solidFill.known && m_solidFill.inner == inner && m_solidFill.frame == frame
               ? &m_solidFill
               : nullptr;
}

void PaintManager::FillSolidBackground(Gdiplus::Graphics& g, int w, int h) const
{
    // Copied, not blended: the inner colour replaces the frame colour, so
    // every pixel carries the background's own alpha.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush frame(FromColorRef(m_crFrame, 0xFE));
    g.FillRectangle(&frame, 0, 0, w, h);
    Gdiplus::SolidBrush inner(FromColorRef(m_crInner, 0xFE));
    g.FillRectangle(&inner, 1, 1, w - 2, h - 2);
}

bool PaintManager::SolidBackgroundValues(UINT32& frame, UINT32& inner) const
{
    // The same fills on a 3x3 picture: its corner is a frame pixel and its
    // centre an inner one, whichever way its rows run.
    void* raw = nullptr;
    gdi::Bitmap probe(MRender::CreateARGB32Bitmap(m_hSurfaceDC, 3, 3, &raw));
    if (!probe || !raw) return false;
    UINT32* pixels = static_cast<UINT32*>(raw);
    std::fill(pixels, pixels + 9, 0u);
    {
        gdi::MemoryDC dc(m_hSurfaceDC.get());
        gdi::Selection select(dc, probe.get());
        Gdiplus::Graphics g(dc.get());
        FillSolidBackground(g, 3, 3);
    }
    ::GdiFlush();
    frame = pixels[0];
    inner = pixels[4];
    return true;
}

void PaintManager::DrawBackImage(Gdiplus::Graphics& graphics, CRect client)
{
    if (!m_pBkImage) return;
    if (m_backMode == 0) {
        graphics.DrawImage(m_pBkImage.get(), 0, 0, m_nBkImageWidth, m_nBkImageHeight);
    } else if (m_backMode == 1) {
        MRender::DrawImageFrame(graphics, m_pBkImage.get(), client, 0, 0, m_nBkImageWidth,
                                m_nBkImageHeight, m_nBackCorner);
    }
}

namespace {

// A 32-bit bottom-up DIB section of w x h in its own memory DC.
HBITMAP MakeDib(HDC reference, int w, int h)
{
    if (w <= 0 || h <= 0) return nullptr;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return ::CreateDIBSection(reference, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Renders the control into a compatible bitmap of canvasW x canvasH (window
// coordinates) and copies (srcX, srcY, w, h) of it into a new DIB.
HBITMAP RenderControl(HDC reference, MControl* control, int canvasW, int canvasH, CRect drawClip,
                      int srcX, int srcY, int w, int h, DWORD tint)
{
    if (canvasW <= 0 || canvasH <= 0) return nullptr;
    gdi::MemoryDC canvasDC(reference);
    gdi::Bitmap canvas(::CreateCompatibleBitmap(reference, canvasW, canvasH));
    gdi::Selection selectCanvas(canvasDC, canvas);
    HDC drawDC = canvasDC;
    control->Draw(drawDC, drawClip);

    HBITMAP dib = MakeDib(reference, w, h);
    if (dib) {
        gdi::MemoryDC dibDC(reference);
        gdi::Selection selectDib(dibDC, dib);
        ::BitBlt(dibDC, 0, 0, w, h, canvasDC, srcX, srcY, SRCCOPY);
        if (tint > 0xFFFFFF) MRender::DrawColor(dibDC, CRect(0, 0, w, h), tint);
    }
    ::GdiFlush();
    return dib;
}

}  // namespace

HBITMAP PaintManager::GenerateBitmap(MControl* control, const CRect& rect, COLORREF tint)
{
    if (!control) return nullptr;
    gdi::WindowDC screen(nullptr);
    HDC reference = m_hDcPaint ? m_hDcPaint : screen.get();
    return RenderControl(reference, control, rect.right, rect.bottom, rect, rect.left, rect.top,
                         rect.Width(), rect.Height(), tint);
}

HBITMAP PaintManager::GetDropBitmap(MControl* control, const CRect& rect, COLORREF)
{
    if (!control) return nullptr;
    CRect own = control->GetRect();
    gdi::WindowDC screen(nullptr);
    HDC reference = m_hDcPaint ? m_hDcPaint : screen.get();
    return RenderControl(reference, control, own.right, own.bottom, own, own.left + rect.left,
                         own.top + rect.top, rect.Width(), rect.Height(), 0);
}

// ---- drop shadow ----

void MShadow::Create(PaintManager* manager)
{
    if (!manager) return;
    m_pManager = manager;
    Create(manager->GetPaintWnd());
}

void PaintManager::CreateShadow(int show, bool flag)
{
    MShadow::Initialize(Manager::GetInstance(), flag);
    m_shadow.ShowShadow(show);
    m_shadow.Create(this);
}

int PaintManager::SetSize(int size)
{
    return m_shadow.SetSize(size);
}
int PaintManager::SetSharpness(unsigned sharpness)
{
    return m_shadow.SetSharpness(sharpness);
}
int PaintManager::SetDarkness(unsigned darkness)
{
    return m_shadow.SetDarkness(darkness);
}
int PaintManager::SetPosition(int x, int y)
{
    return m_shadow.SetPosition(x, y);
}
int PaintManager::SetShadowColor(COLORREF color)
{
    return m_shadow.SetColor(color);
}

void PaintManager::SetShadowImage(const wchar_t* skinFileName, CRect insets)
{
    if (skinFileName) m_shadow.SetImage(CString(skinFileName));
    if (insets.left >= 0 && insets.top >= 0 && insets.right >= 0 && insets.bottom >= 0)
        m_shadow.SetShadowCorner(insets);
}

void PaintManager::SetShadowImage(UINT resourceId, CRect insets)
{
    m_shadow.SetImage(resourceId);
    if (insets.left >= 0 && insets.top >= 0 && insets.right >= 0 && insets.bottom >= 0)
        m_shadow.SetShadowCorner(insets);
}

void PaintManager::SetShadowShow(int show)
{
    m_shadow.ShowShadow(show);
}
void PaintManager::DisableShadow(int disable)
{
    m_shadow.DisableShadow(disable);
}

}  // namespace WEXA
