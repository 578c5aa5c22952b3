// LCDViewList: the rows of LCD animations, their first frames and labels.
#include "LCDViewList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ControlRegistry.h"
#include "GifDelays.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PictureCheck.h"
#include "controls/ControlPaint.h"
#include "lighting/LcdImaging.h"
#include "lighting/LcdRowStrip.h"

namespace WEXA {

// Shows LCD animations as a scrolling list of cards, each with a first frame and a label giving
// its frame count, and also converts pictures for the animation code. Rows and preview frames are
// raw pointers owned by the control and guarded by m_rowLock. DrawControl paints the visible rows
// into a cached canvas and records which rows it drew; hit tests depend on that record, so they
// find nothing before the first drawing. The mouse handlers choose the hover row, and
// OnControlTimer steps the preview frames that are drawn in it. Operations common to row lists go
// through the helper made by Rows().
WEXA_REGISTER_CONTROL(LCDViewList, new LCDViewList(a.owner, a.id, a.rect, a.visible));

namespace {

const GUID kFrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

void SetThumbnail(LCDITEM_INFO* row, Gdiplus::Image* image)
{
    // The row owns its picture, so the old one is freed here. The pointer must therefore be null
    // or valid on entry, which is why AddString sets it to null first.
    delete row->pThumbnail;
    row->pThumbnail = image;
    row->nWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    row->nHeight = image ? static_cast<int>(image->GetHeight()) : 0;
}

Gdiplus::Image* LoadSkin(const wchar_t* name, int& width, int& height)
{
    // A null name or a failed load gives a null picture and a size of 0 by 0. The caller owns the
    // result.
    Gdiplus::Image* image = name ? MRender::LoadStillPicture(GetSkinsPath() + name) : nullptr;
    width = image ? static_cast<int>(image->GetWidth()) : 0;
    height = image ? static_cast<int>(image->GetHeight()) : 0;
    return image;
}

}  // namespace

lcd::RowStrip<LCDITEM_INFO> LCDViewList::Rows()
{
    // The helper is given the control's own lock and row list, and its callback captures this, so
    // it is made for each use and must not outlive the control.
    return lcd::RowStrip<LCDITEM_INFO>(*this, m_rowLock, m_rows, &LCDITEM_INFO::rcItem,
                                       [this](const RECT& r) { return RowToWindow(r); });
}

LCDViewList::LCDViewList(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_rowHeight(150),
      m_hoverRow(-1),
      m_curSel(-1),
      m_firstVisible(-1),
      m_lastVisible(-1),
      m_canvasOffset(0),
      m_thumbRect(3, 5, 172, 105),
      m_previewImage(nullptr),
      m_previewWidth(0),
      m_previewHeight(0),
      m_previewIndex(0),
      m_previewCount(0),
      m_previewTick(0),
      m_frameDimension(kFrameDimensionTime),
      m_normalRowWidth(0),
      m_normalRowHeight(0),
      m_hoverRowWidth(0),
      m_hoverRowHeight(0),
      m_pClock(nullptr)
{
    if (m_pScrollVertical) m_pScrollVertical->SetControlVisible(0);
    if (m_pScrollHorizontal) m_pScrollHorizontal->SetControlVisible(0);
    // The call names the class because virtual dispatch in a constructor does not reach a derived
    // class. It comes last since UpdateScrollBar needs the row height set above.
    LCDViewList::SetControlRect(rect);
}

LCDViewList::~LCDViewList()
{
    {
        CAutoLock lock(m_rowLock);
        for (LCDITEM_INFO* row : m_rows) lcd::FreeRow(row);
        m_rows.clear();
        ClearPreview();
    }
    // This pointer only refers to the picture owned by m_placeholder, so it is dropped before that
    // picture is freed.
    m_pImage = nullptr;
}

void LCDViewList::Repaint()
{
    paint::Repaint(this, 1);
}

void LCDViewList::ClearPreview()
{
    // The shown frame is borrowed from m_previewFrames and would dangle once the loop has run, so
    // it is cleared first. Both callers hold m_rowLock, which keeps painting away from the frames
    // being deleted.
    m_previewImage = nullptr;
    for (PREVIEWFRAME_INFO* frame : m_previewFrames) {
        delete frame->pImage;
        delete frame;
    }
    m_previewFrames.clear();
}

HDC LCDViewList::CompatibleDC() const
{
    return m_pManager ? m_pManager->GetPaintDC() : nullptr;
}

int LCDViewList::SetImage(const wchar_t* skinFileName, int frames)
{
    int w = 0, h = 0;
    Gdiplus::Image* image = LoadSkin(skinFileName, w, h);
    // A failed load leaves the present placeholder and its measures untouched.
    if (!image) return 0;
    if (frames < 1) frames = 1;
    m_placeholder.reset(image);
    m_pImage = image;
    m_nFrameCount = frames;
    // The frames are taken to lie side by side: a picture 600 wide with 4 frames gives 150 for
    // each. Raising the count to at least 1 above keeps this from dividing by zero.
    m_nFrameWidth = w / frames;
    m_nImageHeight = h;
    Repaint();
    return 1;
}

int LCDViewList::SetItemImage(const wchar_t* normal, const wchar_t* hover)
{
    // A name that is null or cannot be loaded drops the former picture and sets its size to 0. The
    // return value is 0 either way.
    m_normalRowImage.reset(LoadSkin(normal, m_normalRowWidth, m_normalRowHeight));
    m_hoverRowImage.reset(LoadSkin(hover, m_hoverRowWidth, m_hoverRowHeight));
    return 0;
}

// ---- rows ----

int LCDViewList::AddString(CString name, CString path, int frames, int ledId)
{
    LCDITEM_INFO* row = new LCDITEM_INFO();
    row->strName = name;
    row->pThumbnail = nullptr;
    // The file is read before the lock is taken, so a slow disk does not hold up painting. The row
    // is not yet in the list, so nothing else can see it.
    SetThumbnail(row, lcd::LoadPictureCopy(path));
    row->nFrameCount = frames;
    row->nLEDId = ledId;
    row->rcItem = RECT{0, 0, 0, 0};
    int index;
    {
        CAutoLock lock(m_rowLock);
        m_rows.push_back(row);
        // Taken under the same lock as the push, so a row added at the same time elsewhere cannot
        // shift the index returned.
        index = static_cast<int>(m_rows.size()) - 1;
    }
    UpdateScrollBar();
    Repaint();
    return index;
}

bool LCDViewList::SetFrameData(int index, CString path, int frames)
{
    std::unique_ptr<Gdiplus::Image> image(lcd::LoadPictureCopy(path));
    CAutoLock lock(m_rowLock);
    // On a bad index the loaded picture is freed by its unique_ptr. For a good one, release()
    // hands it to the row, even when the load failed and it is null.
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
    SetThumbnail(m_rows[index], image.release());
    m_rows[index]->nFrameCount = frames;
    return true;
}

int LCDViewList::SetFrameSize(int index, int frames)
{
    CAutoLock lock(m_rowLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
    m_rows[index]->nFrameCount = frames;
    return 1;
}

int LCDViewList::SetItemLEDId(int index, int ledId)
{
    CAutoLock lock(m_rowLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
    m_rows[index]->nLEDId = ledId;
    return 1;
}

int LCDViewList::GetItemLEDId(int index)
{
    return Rows().Read(index, 0, [](const LCDITEM_INFO& row) { return row.nLEDId; });
}

void LCDViewList::SetItemLEDIdSelect(int ledId)
{
    {
        CAutoLock lock(m_rowLock);
        // The first row with the id wins: with ids 7, 9, 9, asking for 9 selects row 1. Without a
        // match the selection stays as it was.
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->nLEDId == ledId) {
                m_curSel = static_cast<int>(i);
                break;
            }
    }
    Repaint();
}

int LCDViewList::GetItemFrameSize(int index)
{
    return Rows().Read(index, 0, [](const LCDITEM_INFO& row) { return row.nFrameCount; });
}

int LCDViewList::GetCurImageFrameSize()
{
    return GetItemFrameSize(m_curSel);
}

CString LCDViewList::GetItemText(int index)
{
    return Rows().Read(index, CString(), [](const LCDITEM_INFO& row) { return row.strName; });
}

int LCDViewList::GetItemCount()
{
    CAutoLock lock(m_rowLock);
    return static_cast<int>(m_rows.size());
}

int LCDViewList::SetCurSel(int index)
{
    return Rows().Select(index, m_curSel);
}

int LCDViewList::DeleteItem(int index)
{
    // The four row indexes go along so that they can be kept in step with the list, and the
    // callback drops the shown preview frame. The scroll bar and the picture are brought up to
    // date only after a row has really gone.
    if (!Rows().Remove(index, {m_hoverRow, m_curSel, m_firstVisible, m_lastVisible},
                       [this] { m_previewImage = nullptr; }))
        return 0;
    UpdateScrollBar();
    Repaint();
    return 1;
}

int LCDViewList::DeleteAllItems()
{
    Rows().RemoveAll({m_hoverRow, m_curSel, m_firstVisible, m_lastVisible},
                     [this] { m_previewImage = nullptr; });
    FitScrollBar(m_pScrollVertical, 0, 0);
    Repaint();
    return 1;
}

// ---- picture utilities ----

void LCDViewList::SelectActiveFrame(Gdiplus::Image* picture, int index)
{
    // A picture with a single frame, or an index past the last frame, leaves the picture as it is.
    if (picture && m_previewCount > 1 && index < m_previewCount)
        picture->SelectActiveFrame(&m_frameDimension, static_cast<UINT>(index));
}

int LCDViewList::LoadGIFImageFile(CString gifPath, CString folder)
{
    // Cleared first, so a file that fails to load does not leave the delays of the one before it.
    // A picture with a single frame leaves the list empty too.
    m_delayTimes.clear();
    std::unique_ptr<Gdiplus::Image> gif(MRender::LoadImageFromFile(gifPath));
    if (!gif || gif->GetLastStatus() != Gdiplus::Ok) return 0;
    const UINT dimensions = gif->GetFrameDimensionsCount();
    if (dimensions == 0) return 0;
    std::vector<GUID> ids(dimensions);
    if (gif->GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok) return 0;
    // Frames are counted along the first dimension the file lists, while the loop below selects
    // them along the time dimension, the one GIF animations use.
    const UINT frames = gif->GetFrameCount(&ids[0]);
    if (frames == 0) return 0;
    if (frames > 1) {
        const std::vector<UINT> delays =
            GifFrameDelaysMs(gif.get(), frames, ReadGifFileFrameDelays(gifPath, frames));
        m_delayTimes.assign(delays.begin(), delays.end());
    }
    bool all = true;
    for (UINT i = 0; i < frames; ++i) {
        gif->SelectActiveFrame(&m_frameDimension, i);
        CString path;
        // Files are numbered from 0, so three frames give 0.png, 1.png and 2.png in the folder.
        path.Format(L"%s\\%d.png", folder.GetString(), static_cast<int>(i));
        // The save stands before "&& all" so that it still runs after an earlier frame has failed.
        // One failure makes the result 0, but the files already written stay.
        all = SavePNGImageFile(gif.get(), path) == 1 && all;
    }
    return all ? static_cast<int>(frames) : 0;
}

int LCDViewList::SavePNGImageFile(Gdiplus::Image* picture, CString path)
{
    if (!picture) return 0;
    const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
    lcd::Canvas canvas(CompatibleDC(), w, h);
    if (!canvas.ok()) return 0;
    {
        // The inner block ends the Graphics object before the pixels are read, so its drawing is
        // complete by then. The canvas starts as zeros and is saved as opaque, so transparent
        // parts of the picture come out black.
        Gdiplus::Graphics g(canvas.dc());
        g.DrawImage(picture, 0, 0, w, h);
    }
    return lcd::WritePngFile(path, canvas.ToOpaqueRgba(), w, h) ? 1 : 0;
}

int LCDViewList::SavePNGImageFile(HDC&, CString)
{
    return 1;
}

bool LCDViewList::GetImageRGB565Data(CString path, unsigned char* buffer, int width, int height)
{
    Gdiplus::Image* picture = MRender::LoadImageFromFile(path);
    if (!picture) return false;
    // The overload takes over the picture and frees it, so it must not be deleted here.
    return GetImageRGB565Data(picture, buffer, width, height);
}

bool LCDViewList::GetImageRGB565Data(Gdiplus::Image* picture, unsigned char* buffer, int width,
                                     int height)
{
    // Ownership is taken before the arguments are checked, so the picture is freed on the failing
    // paths too. The caller must not use it after this call, and the buffer must have room for
    // width * height * 2 bytes.
    std::unique_ptr<Gdiplus::Image> owned(picture);
    if (!picture || !buffer || width <= 0 || height <= 0) return false;
    lcd::Canvas canvas(CompatibleDC(), width, height);
    if (!canvas.ok()) return false;
    {
        // The picture is centred and never enlarged; whatever it does not cover keeps the canvas's
        // zeros, which come out as black.
        const CRect fit =
            GetImageRect(static_cast<int>(picture->GetWidth()),
                         static_cast<int>(picture->GetHeight()), CRect(0, 0, width, height));
        Gdiplus::Graphics g(canvas.dc());
        g.DrawImage(picture, fit.left, fit.top, fit.Width(), fit.Height());
    }
    // Pending drawing must reach the bitmap before its memory is read directly.
    GdiFlush();
    const uint32_t* bits = canvas.bits();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        const uint32_t p = bits[i];
        const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Keeps the top 5, 6 and 5 bits of red, green and blue. For 0xFF8040 the parts are 0xF800,
        // 0x0400 and 0x0008, together 0xFC08, which is stored low byte first as 08 FC.
        const unsigned v = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
        buffer[i * 2] = static_cast<unsigned char>(v & 0xFF);
        buffer[i * 2 + 1] = static_cast<unsigned char>(v >> 8);
    }
    return true;
}

void LCDViewList::AddFrameData(std::vector<VIEW_INFO> frames)
{
    std::vector<PREVIEWFRAME_INFO*> loaded;
    for (const VIEW_INFO& info : frames) {
        Gdiplus::Image* image = lcd::LoadPictureCopy(info.strPath);
        // A frame that cannot be loaded is left out, so the preview may hold fewer frames than
        // were passed in.
        if (!image) continue;
        PREVIEWFRAME_INFO* frame = new PREVIEWFRAME_INFO;
        frame->pImage = image;
        frame->nWidth = static_cast<int>(image->GetWidth());
        frame->nHeight = static_cast<int>(image->GetHeight());
        frame->nDelay = info.nDelay;
        loaded.push_back(frame);
    }
    CAutoLock lock(m_rowLock);
    ClearPreview();  // the shown frame goes with the old list
    m_previewFrames = loaded;
    // The preview starts over at the first of the new frames. No frame is shown until the timer
    // picks one.
    m_previewIndex = 0;
}

int LCDViewList::GetPreviewFrameCount()
{
    CAutoLock lock(m_rowLock);
    return static_cast<int>(m_previewFrames.size());
}

CRect LCDViewList::GetImageRect(int width, int height, CRect box)
{
    // 1.69 is the shape of m_thumbRect, which is 169 by 100. A picture of 320 by 240 is below that
    // ratio, so its height becomes 100 and its width 133, and it is placed 21 from the left and 5
    // from the top.
    return lcd::FitRect(width, height, box, 1.69);
}

// ---- layout ----

int LCDViewList::DrawWidth() const
{
    int w = m_rcControl.Width();
    if (m_pScrollVertical && m_pScrollVertical->m_bVisible) w -= m_nScrollThickness;
    return w;
}

void LCDViewList::UpdateScrollBar()
{
    FitScrollBar(m_pScrollVertical, m_rowHeight * GetItemCount(), m_rcControl.Height());
}

void LCDViewList::SetControlRect(CRect rect)
{
    lcd::PlaceList(*this, rect);
    UpdateScrollBar();
}

LONG LCDViewList::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return lcd::PassOn(*this, id, code, wparam, lparam);
}

CRect LCDViewList::RowToWindow(const RECT& r) const
{
    // Row rectangles count from the top of the canvas, not of the list, and m_canvasOffset is the
    // part of the canvas above the control's top edge. With the control's top at 100 and an offset
    // of 30, a row top of 160 lands at 230.
    return CRect(r.left + m_rcControl.left, r.top + m_rcControl.top - m_canvasOffset,
                 r.right + m_rcControl.left, r.bottom + m_rcControl.top - m_canvasOffset);
}

// ---- drawing ----

void LCDViewList::DrawControl(HDC& dc, CRect)
{
    const int Wd = DrawWidth(), Hc = m_rcControl.Height();
    if (Wd <= 0 || Hc <= 0) return;
    // Held for the whole drawing, as the rows and the preview frame are used through raw pointers
    // that other methods delete under this lock.
    CAutoLock lock(m_rowLock);
    const int count = static_cast<int>(m_rows.size());
    const lcd::RowSpan span = lcd::RowsAlong(m_pScrollVertical, count, m_rowHeight, Hc);
    const int first = span.first, last = span.last, canvasH = span.canvas,
              canvasOffset = span.offset;
    // The cached canvas serves only for the same rows, offset and size. When one of them differs,
    // clearing m_bUpdate forces a new drawing; otherwise the old canvas is simply copied out at
    // the end.
    if (first != m_firstVisible || last != m_lastVisible || canvasOffset != m_canvasOffset ||
        m_nMemHeight != canvasH || m_nMemWidth != Wd)
        m_bUpdate = 0;
    m_firstVisible = first;
    m_lastVisible = last;
    m_canvasOffset = canvasOffset;

    if (!m_bUpdate || !m_hMemDC) {
        if (!lcd::StartCanvas(*this, dc, Wd, canvasH, 0, canvasOffset, Wd, Hc)) return;
        if (count > 0) {
            Gdiplus::Graphics g(m_hMemDC);
            lcd::PrepareCards(g);
            paint::ControlFont font(this);
            const Gdiplus::ARGB normal = Manager::GetNormalColor().GetValue();
            const Gdiplus::ARGB hoverColor = Manager::GetHoverColor().GetValue();
            const Gdiplus::ARGB down = Manager::GetDownColor().GetValue();
            for (int i = first; i <= last; ++i) {
                LCDITEM_INFO* row = m_rows[i];
                // Counted from the first drawn row: with first at 4, row 5 starts at 150.
                const int y = (i - first) * m_rowHeight;
                // This is the area that reacts to the mouse, and it reaches across the list
                // although the card is only 175 wide. It is 131 high in a row of 150, so 19 pixels
                // between two cards belong to neither.
                row->rcItem = RECT{15, y + 10, Wd - 15, y + 141};
                const bool marked = i == m_curSel || i == m_hoverRow;
                MRender::DrawRoundRectange(g, 15.0f, static_cast<float>(y + 10), 175.0f, 131.0f,
                                           10.0f, marked ? down : normal, 1.0f, TRUE, normal);
                // The label bar covers the lowest 28 pixels of the card: 113 + 28 is 141, the
                // card's own lower edge.
                MRender::DrawRoundRectange(g, 15.0f, static_cast<float>(y + 113), 175.0f, 28.0f,
                                           10.0f, marked ? down : hoverColor, 1.0f, TRUE,
                                           marked ? down : hoverColor);
                Gdiplus::Image* picture = nullptr;
                int pw = 0, ph = 0;
                // A row without frames shows the placeholder even while hovered. Otherwise the
                // hover row shows the running preview if there is one, and the remaining rows
                // their own picture.
                if (row->nFrameCount == 0) {
                    picture = m_placeholder.get();
                    pw = m_nFrameWidth;
                    ph = m_nImageHeight;
                } else if (i == m_hoverRow && m_previewImage) {
                    picture = m_previewImage;
                    pw = m_previewWidth;
                    ph = m_previewHeight;
                } else {
                    picture = row->pThumbnail;
                    pw = row->nWidth;
                    ph = row->nHeight;
                }
                if (picture) {
                    const CRect fit = GetImageRect(pw, ph, m_thumbRect);
                    // The fitted rectangle is relative to the card's corner at 15, y + 10, hence
                    // the added offsets.
                    g.DrawImage(picture, 15 + fit.left, y + 10 + fit.top + 1, fit.Width(),
                                fit.Height());
                }
                CString label;
                label.Format(L"%s: %d", m_strTitle.GetString(), row->nFrameCount);
                paint::DrawText(g, font.get(), label,
                                Gdiplus::RectF(15.0f, static_cast<float>(y + 119),
                                               static_cast<float>(Wd - 45), 20.0f),
                                m_clrText.GetValue(), Gdiplus::StringAlignmentCenter,
                                Gdiplus::StringAlignmentCenter);
            }
        }
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, Wd, Hc, m_hMemDC, 0, canvasOffset, SRCCOPY);
}

// ---- preview ----

int LCDViewList::OnControlTimer()
{
    if (!m_bVisible || m_hoverRow < 0) return 0;
    {
        CAutoLock lock(m_rowLock);
        const int frames = static_cast<int>(m_previewFrames.size());
        if (frames < 2) return 0;
        m_previewCount = frames;
        // The frame list may have been replaced by a shorter one since the last step, so the index
        // is brought back into range before it is used.
        if (m_previewIndex < 0 || m_previewIndex >= frames) m_previewIndex = 0;
        const DWORD now = Now();
        // The subtraction is unsigned, so it stays right when the counter wraps: from 0xFFFFFFF0
        // to 0x20 gives 48. The step comes only when more than the delay has passed, so a delay of
        // 100 advances at 101.
        if (now - m_previewTick <= static_cast<DWORD>(m_previewFrames[m_previewIndex]->nDelay))
            return 0;
        m_previewIndex = (m_previewIndex + 1) % frames;
        PREVIEWFRAME_INFO* frame = m_previewFrames[m_previewIndex];
        // Borrowed from the frame list and not owned; ClearPreview drops it before it deletes the
        // frames.
        m_previewImage = frame->pImage;
        m_previewWidth = frame->nWidth;
        m_previewHeight = frame->nHeight;
        m_previewTick = now;
    }
    Repaint();
    return 1;
}

// ---- mouse ----

int LCDViewList::OnControlMouseMove(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    int hover = m_hoverRow;
    int ledId = 0;
    bool stillInside = false;
    {
        CAutoLock lock(m_rowLock);
        const int count = static_cast<int>(m_rows.size());
        // Before the first drawing no row has a usable rectangle, so there is nothing to hit.
        if (count == 0 || m_firstVisible < 0 || m_lastVisible < 0) return 0;
        if (m_rcControl.PtInRect(point)) {
            if (hover >= 0 && hover < count) {
                if (RowToWindow(m_rows[hover]->rcItem).PtInRect(point)) {
                    m_previewImage = nullptr;
                    // Copied under the lock so that the message below can go out after it is
                    // released.
                    ledId = m_rows[hover]->nLEDId;
                    stillInside = true;
                } else {
                    // Leaving a row only clears the hover and rewinds the preview; the row now
                    // under the pointer is found by the next move.
                    hover = -1;
                    m_previewIndex = 0;
                    m_previewCount = 0;
                    m_previewTick = 0;
                }
            } else {
                // Only the rows last drawn are tested, as the rectangles of the others date from
                // an earlier scroll position.
                hover = Rows().At(m_firstVisible, m_lastVisible, point);
                if (hover >= 0) {
                    m_previewIndex = 0;
                    // The clock starts at the moment of entry, so the first step waits for the
                    // full delay of frame 0.
                    m_previewTick = Now();
                    m_previewCount = m_rows[hover]->nFrameCount;
                }
            }
        } else {
            hover = -1;
            m_previewIndex = 0;
            m_previewCount = 0;
            m_previewTick = 0;
            // The hover row would otherwise keep the animation frame as its picture after the
            // pointer has left.
            m_previewImage = nullptr;
        }
    }
    if (stillInside) {
        SendMessageW(11, static_cast<UINT_PTR>(ledId), 0);
        return 1;
    }
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        Repaint();
    }
    return 0;
}

// Rows may come under a pointer at rest (the list filled or scrolled), and a
// click there comes with no move: the click's own point picks the row. A move
// within the hover row is not repeated (it reports the row's LED id).
void LCDViewList::HoverRowAt(UINT flags, CPoint point)
{
    // Stays -1 when the point is outside the control or nothing has been drawn yet. With row 2
    // hovered and row 5 under the point, the first pass below gives -1 and the second gives 5.
    int under = -1;
    {
        CAutoLock lock(m_rowLock);
        if (m_rcControl.PtInRect(point) && m_firstVisible >= 0 && m_lastVisible >= 0)
            under = Rows().At(m_firstVisible, m_lastVisible, point);
    }
    // A move out of the hover row clears it and the next one finds the new one.
    for (int i = 0; i < 2 && under != m_hoverRow; ++i) OnControlMouseMove(flags, point);
}

int LCDViewList::OnControlLButtonDown(UINT, CPoint)
{
    return m_bEnabled ? 1 : 0;
}

int LCDViewList::OnControlLButtonUp(UINT flags, CPoint point)
{
    if (m_bEnabled) HoverRowAt(flags, point);
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    const int hover = m_hoverRow;
    // Rows may have been deleted since the hover was set, so the index is checked against the
    // present count.
    if (hover < 0 || hover >= GetItemCount()) return 0;
    if (hover != m_curSel) {
        m_curSel = hover;
        Repaint();
    }
    // Goes out with the zero-based row index on each accepted click, also when the row was already
    // selected.
    SendMessageW(2, static_cast<UINT_PTR>(hover), 0);
    return 1;
}

int LCDViewList::OnControlLButtonDblClk(UINT, CPoint point)
{
    return Rows().DoubleClick(m_hoverRow, m_curSel, point);
}

int LCDViewList::OnControlRButtonUp(UINT flags, CPoint point)
{
    // The hover row is settled from the click's own point first, because the helper is handed
    // m_hoverRow.
    if (m_bEnabled) HoverRowAt(flags, point);
    return Rows().RightClick(m_hoverRow, m_curSel, point, false);
}

int LCDViewList::OnControlScroll(int, UINT down, CPoint)
{
    // The content height is worked out as in UpdateScrollBar, so the wheel and the bar agree on
    // the range.
    return Rows().Wheel(m_pScrollVertical, m_rowHeight * GetItemCount(), m_rcControl.Height(),
                        down);
}

}  // namespace WEXA
