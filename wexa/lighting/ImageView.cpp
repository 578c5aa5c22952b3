// ImageView: the LCD canvas, its layers (texts, pen and eraser strokes) and the
// edited picture.
#include "ImageView.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ControlRegistry.h"
#include "MRender.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"
#include "GdiOwners.h"
#include "lighting/LcdImaging.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(ImageView, new ImageView(a.owner, a.id, a.rect, a.visible, a.enabled));

namespace {

// Colours here are ARGB with alpha in the top byte: 0xC8 (200 of 255) lets the picture show
// through the grid lines, while the selection frame is fully opaque.
const Gdiplus::ARGB kGridColor = 0xC8646464;
const Gdiplus::ARGB kSelectionColor = 0xFF06B025;

// Turns a COLORREF (0x00BBGGRR) into an opaque GDI+ colour (0xAARRGGBB), so red and blue change
// places: the default pen colour 0x00016EEE has red EE, green 6E and blue 01 and becomes
// 0xFFEE6E01.
Gdiplus::ARGB ToArgb(COLORREF color)
{
    return 0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(color)) << 16) |
           (static_cast<Gdiplus::ARGB>(GetGValue(color)) << 8) | GetBValue(color);
}

// FNV-1a over the folder of a picture: tells apart frames of different
// folders that share a file name.
unsigned FolderKey(const CString& path)
{
    const CString folder = lcd::NormalisedFolderOf(path);
    unsigned hash = 2166136261u;
    for (int i = 0; i < folder.GetLength(); ++i) {
        const unsigned c = static_cast<unsigned>(folder.GetString()[i]);
        // Each character goes in as two bytes, low byte first, so folder names that differ only in
        // the high byte of a character still hash differently.
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    return hash;
}

// The text font of a layer: the control's face and style at the layer's size
// (the engine's private family, else the system's, else a sans-serif one).
class LayerFont
{
public:
    // Tries the families in order and builds the font from the first one that exists. The
    // looked-up families are members, so the chosen pointer stays valid while the font is built. A
    // size of zero or less becomes one pixel.
    LayerFont(MControlFont* c, int size)
        : m_named(c->m_strFontFace),
          m_library(L"Roboto"),
          m_arial(L"Arial")
    {
        const Gdiplus::REAL px = static_cast<Gdiplus::REAL>(size > 0 ? size : 1);
        const Gdiplus::FontFamily* family = c->GetFontFamily(c->m_strFontFace);
        if (!family) family = m_named.IsAvailable() ? &m_named : nullptr;
        if (!family) family = m_library.IsAvailable() ? &m_library : nullptr;
        if (!family) family = m_arial.IsAvailable() ? &m_arial : nullptr;
        if (!family) family = Gdiplus::FontFamily::GenericSansSerif();
        m_font.reset(new Gdiplus::Font(family, px, c->m_fontStyle, Gdiplus::UnitPixel));
    }
    Gdiplus::Font* get() const { return m_font.get(); }

private:
    Gdiplus::FontFamily m_named;
    Gdiplus::FontFamily m_library;
    Gdiplus::FontFamily m_arial;
    std::unique_ptr<Gdiplus::Font> m_font;
};

}  // namespace

// Starts with nothing selected (m_nSelect is an index into m_layers, -1 for none) and with the pen
// as the active tool, two pixels wide.
ImageView::ImageView(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_bPreview(false),
      m_nPreviewIndex(0),
      m_nPreviewCount(0),
      m_dwLastTick(0),
      m_bModified(false),
      m_bGrid(0),
      m_nDrawMode(MODE_PEN),
      m_nPenSize(2),
      m_crColor(0x00016EEE),
      m_ptLast(0, 0),
      m_nSelect(-1),
      m_pClock(nullptr)
{}

// Layers and preview items are held as raw pointers in their lists, so they have to be deleted
// here; the lists would not free them.
ImageView::~ImageView()
{
    ReleasePicture();
    DeleteAllItems();
    DeleteLayers();
}

void ImageView::Repaint()
{
    paint::Repaint(this, 1);
}

// Drops only the image object. The stored size and file names stay, so GetPictureSize may still
// report the old size while HasPicture already answers false.
void ImageView::ReleasePicture()
{
    CAutoLock lock(m_pictureLock);
    m_pPicture.reset();
}

bool ImageView::HasPicture()
{
    CAutoLock lock(m_pictureLock);
    return m_pPicture != nullptr && m_nPictureWidth > 0 && m_nPictureHeight > 0;
}

// The gate that the editing operations, the mouse press and the save go through before they touch
// layers or files.
bool ImageView::EditablePicture()
{
    return HasPicture();
}

// Frees the layers kept for redo. It takes no lock itself: callers already hold m_layerLock. A
// layer is in m_layers or in m_undone but not in both, so each is deleted once.
void ImageView::ForgetUndone()
{
    for (EDITLAYER_INFO* layer : m_undone) delete layer;
    m_undone.clear();
}

void ImageView::DeleteLayers()
{
    CAutoLock lock(m_layerLock);
    for (EDITLAYER_INFO* layer : m_layers) delete layer;
    m_layers.clear();
    ForgetUndone();
}

// Takes ownership of the layer and puts it on top of the others. With select set, the index is
// read before the push, which makes it the index of the new layer: with three layers present the
// new one is 3.
void ImageView::AppendLayer(EDITLAYER_INFO* layer, bool select)
{
    CAutoLock lock(m_layerLock);
    ForgetUndone();  // a new edit: what was undone cannot come back
    if (select) m_nSelect = static_cast<int>(m_layers.size());
    m_layers.push_back(layer);
}

int ImageView::GetLayerCount()
{
    CAutoLock lock(m_layerLock);
    return static_cast<int>(m_layers.size());
}

// Hands out a copy made under the lock, so the caller can keep reading it while the list changes.
// For an index out of range, out is left untouched.
bool ImageView::GetLayer(int index, EDITLAYER_INFO& out)
{
    CAutoLock lock(m_layerLock);
    if (index < 0 || index >= static_cast<int>(m_layers.size())) return false;
    out = *m_layers[index];
    return true;
}

// ---- opening and saving ----

CString ImageView::SetImage(const wchar_t* path)
{
    // Layers belong to the picture they were drawn on, so selection, layers and redo list go
    // before the next picture comes in.
    m_nSelect = -1;
    DeleteLayers();
    m_bModified = false;
    const CString source(path);
    CString edit;
    if (!source.IsEmpty()) {
        const CString editFolder = lcd::EditFolder();
        if (lcd::NormalisedFolderOf(source) == lcd::NormalisedFolder(editFolder)) {
            // Already an edit copy: it stays its own copy.
            edit = source;
        } else {
            lcd::EnsureFolder(editFolder);
            // The folder's hash is part of the name, so a.png from two different folders gets two
            // edit copies instead of one overwriting the other.
            edit.Format(L"%sedit_%08x_%s", editFolder.GetString(), FolderKey(source),
                        lcd::FileNameOf(source).GetString());
            lcd::CopyFileSafely(source, edit);
        }
    }
    // Loaded before the lock is taken, so painting does not wait for the disk. The picture comes
    // from the source and the layers start empty, so later saves draw the layers onto an unedited
    // picture.
    Gdiplus::Image* picture = lcd::LoadPictureCopy(source);
    {
        // Picture, size and both file names change under one lock, so a reader never pairs the new
        // picture with the old size. A picture that failed to load leaves a size of 0 by 0, which
        // HasPicture reports as no picture.
        CAutoLock lock(m_pictureLock);
        m_pPicture.reset(picture);
        m_nPictureWidth = picture ? static_cast<int>(picture->GetWidth()) : 0;
        m_nPictureHeight = picture ? static_cast<int>(picture->GetHeight()) : 0;
        m_strSourceFile = source;
        m_strEditFile = edit;
    }
    Repaint();
    return edit;
}

// Passes FitRect the box's own aspect ratio, about 1.333 for a box of 320 by 240. A box without
// height gives 0.0 instead of a division by zero.
CRect ImageView::GetImageRect(int width, int height, CRect box)
{
    const int bw = box.Width(), bh = box.Height();
    const double ratio = bh > 0 ? static_cast<double>(static_cast<float>(bw) / bh) : 0.0;
    return lcd::FitRect(width, height, box, ratio);
}

// Gives the place of the picture relative to the control's corner, not to the window, and
// refreshes m_rcImage on the way, which DrawLayer uses for fill layers. Without a picture it
// returns an empty rectangle and leaves m_rcImage alone.
CRect ImageView::GetPictureRect()
{
    int w, h;
    {
        CAutoLock lock(m_pictureLock);
        if (!m_pPicture) return CRect();
        w = m_nPictureWidth;
        h = m_nPictureHeight;
    }
    m_rcImage = GetImageRect(w, h, CRect(0, 0, m_rcControl.Width(), m_rcControl.Height()));
    return m_rcImage;
}

HBITMAP ImageView::CreateARGB32Bitmap(HDC dc, int width, int height, unsigned char** bits)
{
    void* pixels = nullptr;
    HBITMAP bitmap = MRender::CreateTopDownARGB32Bitmap(dc, width, height, &pixels);
    // The caller may pass null for bits when it needs only the bitmap.
    if (bits) *bits = static_cast<unsigned char*>(pixels);
    return bitmap;
}

CSize ImageView::GetPictureSize() const
{
    CAutoLock lock(m_pictureLock);
    return CSize(m_nPictureWidth, m_nPictureHeight);
}

CString ImageView::GetEditImageFile() const
{
    CAutoLock lock(m_pictureLock);
    return m_strEditFile;
}

CString ImageView::GetSourceImageFile() const
{
    CAutoLock lock(m_pictureLock);
    return m_strSourceFile;
}

// Tells whether a layer reaches beyond the shown picture, which makes SaveCurrentImage write the
// whole canvas. The argument is relative to the control, the layers to the window, hence the
// offset. Fill layers are not tested, since they cover just the picture; empty texts and strokes
// of one point are skipped because they draw nothing.
bool ImageView::LayersLeave(const CRect& picture)
{
    // The picture as shown, in window client coordinates as the layers.
    CRect shown = picture;
    shown.OffsetRect(m_rcControl.left, m_rcControl.top);
    auto outside = [&](int left, int top, int right, int bottom) {
        return left < shown.left || top < shown.top || right > shown.right || bottom > shown.bottom;
    };
    CAutoLock lock(m_layerLock);
    for (const EDITLAYER_INFO* layer : m_layers) {
        if (layer->type == 1 && !layer->text.IsEmpty()) {
            // The text's box as last painted; its corner before that.
            const RECT& box = layer->rcText;
            const bool measured = box.right > box.left && box.bottom > box.top;
            if (measured ? outside(box.left, box.top, box.right, box.bottom)
                         : outside(layer->x, layer->y, layer->x + 1, layer->y + 1))
                return true;
        } else if ((layer->type == 2 || layer->type == 3) && layer->nPoints >= 2) {
            // Half the pen width plus one pixel of margin: a pen of size 2 gives 2, so a point at
            // x = 10 counts as covering 8 to 12.
            const int half = layer->size / 2 + 1;
            for (int k = 0; k < layer->nPoints; ++k) {
                const POINT& p = layer->points[k];
                if (outside(p.x - half, p.y - half, p.x + half, p.y + half)) return true;
            }
        }
    }
    return false;
}

// Writes the edit copy anew from the loaded picture and all layers, at the picture's own
// resolution. The layers stay separate objects and the loaded picture is not changed, which is why
// undo can simply drop a layer and call this again.
void ImageView::SaveCurrentImage()
{
    const CString editFile = GetEditImageFile();
    if (!EditablePicture() || editFile.IsEmpty()) return;
    // Besides giving the scale, this call brings m_rcImage up to date for the fill layers drawn
    // below, even if the control has not been painted since the picture changed.
    const CRect picture = GetPictureRect();
    int w, h;
    {
        CAutoLock lock(m_pictureLock);
        w = m_nPictureWidth;
        h = m_nPictureHeight;
    }
    // The layers were drawn on the picture as shown (fitted to the canvas):
    // their points, pen widths and letters grow by the picture's own scale.
    const bool shown = picture.Width() > 0 && picture.Height() > 0;
    // Image pixels per shown pixel: a picture 400 wide that is shown 200 wide gives 2.0. A shown
    // rectangle without area falls back to 1.0, which avoids a division by zero.
    const double sx = shown ? double(w) / picture.Width() : 1.0;
    const double sy = shown ? double(h) / picture.Height() : 1.0;
    // A layer that reaches onto the black around the picture makes the edit
    // copy the whole canvas at that scale, the picture where it is shown:
    // what is drawn there stays with the frame, and the copy, opened again,
    // fills the canvas with everything in its place.
    const bool whole = shown && LayersLeave(picture);
    int outW = w, outH = h;
    CPoint at(0, 0);
    // The window point that lands on the output's corner. In the plain case it is the picture's
    // shown corner, so a layer point drawn there ends up at 0,0 of the file.
    CPoint origin(m_rcControl.left + picture.left, m_rcControl.top + picture.top);
    if (whole) {
        // Example: a 400 by 200 picture shown as 200 by 100, 50 below the top of a 200 by 200
        // canvas, has a scale of 2. The output becomes 400 by 400 and the picture goes to 0,100.
        // Adding 0.5 rounds to the nearest pixel, and the maximum keeps the output from being
        // smaller than the picture.
        outW = std::max(w, int(m_rcControl.Width() * sx + 0.5));
        outH = std::max(h, int(m_rcControl.Height() * sy + 0.5));
        at = CPoint(int(picture.left * sx + 0.5), int(picture.top * sy + 0.5));
        origin = CPoint(m_rcControl.left, m_rcControl.top);
    }
    HDC window = m_pManager ? m_pManager->GetPaintDC() : nullptr;
    lcd::Canvas canvas(window, outW, outH);
    if (!canvas.ok()) return;
    {
        // The Graphics object lives in its own block so that its drawing is finished before the
        // canvas pixels are read for the file.
        Gdiplus::Graphics g(canvas.dc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        {
            CAutoLock lock(m_pictureLock);
            // Drawn before the scale is set, because w and h are already output pixels. They are
            // passed explicitly since GDI+ would otherwise size the picture by its stored
            // resolution.
            if (m_pPicture) g.DrawImage(m_pPicture.get(), at.x, at.y, w, h);
        }
        // From here on the layers keep their window units and the transform enlarges positions,
        // pen widths and letters together.
        g.ScaleTransform(static_cast<Gdiplus::REAL>(sx), static_cast<Gdiplus::REAL>(sy));
        // Only the left and top of this rectangle matter to DrawLayer. The 0 keeps the selection
        // frame out of the saved picture.
        DrawLayer(g, CRect(origin.x, origin.y, m_rcControl.right, m_rcControl.bottom), 0);
    }
    if (!lcd::WritePngFile(editFile, canvas.ToOpaqueRgba(), outW, outH)) return;
    // Message 32 goes out only once the file has been written, so whoever handles it can read the
    // new copy.
    SendMessageW(32, 0, 0);
}

// Fits a picture file to the canvas size and writes the result back to the same path. A picture
// smaller than the canvas in both directions is left as it is: on a 320 by 240 canvas, 200 by 100
// is skipped but 200 by 300 is processed. The layers and the open picture play no part.
void ImageView::SaveCurrentImage(CString path)
{
    const int cw = m_rcControl.Width(), ch = m_rcControl.Height();
    std::unique_ptr<Gdiplus::Image> picture(lcd::LoadPictureCopy(path));
    const int w = picture ? static_cast<int>(picture->GetWidth()) : 0;
    const int h = picture ? static_cast<int>(picture->GetHeight()) : 0;
    if (!picture || (w < cw && h < ch)) return;
    const CRect fit = GetImageRect(w, h, CRect(0, 0, cw, ch));
    HDC window = m_pManager ? m_pManager->GetPaintDC() : nullptr;
    lcd::Canvas canvas(window, fit.Width(), fit.Height());
    if (!canvas.ok()) return;
    {
        Gdiplus::Graphics g(canvas.dc());
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // Puts pixel centres at half coordinates, so the resampled picture is not shifted by half
        // a pixel towards the top left.
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(picture.get(), 0, 0, fit.Width(), fit.Height());
    }
    // Lets go of the loaded picture before its own path is written.
    picture.reset();
    lcd::WritePngFile(path, canvas.ToOpaqueRgba(), fit.Width(), fit.Height());
}

// Copies the edit copy over the source file. When the opened file already lay in the edit folder
// both names are the same and there is nothing to copy; the comparison ignores case, as Windows
// file names do.
void ImageView::SaveImageData()
{
    const CString editFile = GetEditImageFile(), sourceFile = GetSourceImageFile();
    if (editFile.IsEmpty() || sourceFile.IsEmpty()) return;
    if (editFile.CompareNoCase(sourceFile) == 0) return;
    // Only a picture replaces the picture file: an edit copy that is missing,
    // empty or damaged leaves it as it was.
    std::unique_ptr<Gdiplus::Image> check(lcd::LoadPictureCopy(editFile));
    if (!check) return;
    check.reset();
    lcd::CopyFileSafely(editFile, sourceFile);
}

// Throws the edits away: layers, redo list and selection go, and the edit copy is overwritten with
// the source file. The loaded picture never had layers drawn into it, so the screen only needs a
// repaint. Message 32 is sent only if the copy succeeded.
void ImageView::RecoverOriginalImage()
{
    m_nSelect = -1;
    DeleteLayers();
    m_bModified = false;
    bool restored = false;
    const CString editFile = GetEditImageFile(), sourceFile = GetSourceImageFile();
    if (!editFile.IsEmpty() && !sourceFile.IsEmpty() && editFile.CompareNoCase(sourceFile) != 0)
        restored = lcd::CopyFileSafely(sourceFile, editFile);
    Repaint();
    if (restored) SendMessageW(32, 0, 0);
}

// ---- editing operations ----

void ImageView::AddImage(CString)
{
    m_nDrawMode = MODE_PICTURE;
    Repaint();
}

// The colour is kept for later texts and pen strokes even when no picture is open. It also
// recolours the selected layer; a finished pen stroke stays selected, so a colour chosen right
// after drawing changes that stroke.
void ImageView::SetColorValue(COLORREF color)
{
    m_crColor = color;
    if (!EditablePicture()) return;
    {
        CAutoLock lock(m_layerLock);
        if (m_nSelect >= 0 && m_nSelect < static_cast<int>(m_layers.size()))
            m_layers[m_nSelect]->color = ToArgb(color);
    }
    Repaint();
    m_bModified = false;
    SaveCurrentImage();
}

// Sets the size AddText gives to new texts and, if a text is selected, changes that one too. The
// size of a selected stroke is its pen width and is left alone.
void ImageView::SetFontSize(int size)
{
    m_nFontWidth = size;
    bool changed = false;
    {
        CAutoLock lock(m_layerLock);
        if (m_nSelect >= 0 && m_nSelect < static_cast<int>(m_layers.size())) {
            if (m_layers[m_nSelect]->type == 1) m_layers[m_nSelect]->size = size;
            changed = true;
        }
    }
    if (changed) Repaint();
}

// Places the text's top left corner at the middle of the control, in window coordinates. The new
// text is not selected; a press in MODE_MOVE_TEXT selects it once DrawLayer has measured its box.
void ImageView::AddText(CString text)
{
    if (!EditablePicture()) return;
    EDITLAYER_INFO* layer = new EDITLAYER_INFO;
    layer->type = 1;
    layer->color = ToArgb(m_crColor);
    layer->size = m_nFontWidth;
    layer->text = text;
    layer->x = m_rcControl.left + m_rcControl.Width() / 2;
    layer->y = m_rcControl.top + m_rcControl.Height() / 2;
    AppendLayer(layer, false);
    Repaint();
    m_bModified = false;
    SaveCurrentImage();
}

// Undo: moves the newest layer to m_undone instead of deleting it, so ownership passes between the
// lists. The selection is dropped because its index may be the one just removed.
void ImageView::RecoverCurEdit()
{
    if (!EditablePicture()) return;
    m_nSelect = -1;
    {
        CAutoLock lock(m_layerLock);
        if (!m_layers.empty()) {
            m_undone.push_back(m_layers.back());
            m_layers.pop_back();
        }
    }
    Repaint();
    SaveCurrentImage();
}

// Brings back the layer undone last: after A, B, C and two undos, m_undone holds C, B and the
// first redo returns B. The layer is pushed directly because AppendLayer would delete the rest of
// the redo list.
void ImageView::RedoCurEdit()
{
    if (!EditablePicture()) return;
    {
        CAutoLock lock(m_layerLock);
        if (m_undone.empty()) return;
        m_layers.push_back(m_undone.back());
        m_undone.pop_back();
    }
    m_nSelect = -1;
    Repaint();
    SaveCurrentImage();
}

int ImageView::GetRedoCount()
{
    CAutoLock lock(m_layerLock);
    return static_cast<int>(m_undone.size());
}

// The fill is a layer like the others: it covers what was added before it, later layers are drawn
// over it, and undo removes it again.
void ImageView::FillFrame(COLORREF color)
{
    if (!EditablePicture()) return;
    EDITLAYER_INFO* layer = new EDITLAYER_INFO;
    layer->type = 4;
    layer->color = ToArgb(color);
    m_nSelect = -1;
    AppendLayer(layer, false);
    Repaint();
    m_bModified = false;
    SaveCurrentImage();
}

// Deletes the redo list along with the layers, so this step cannot be undone. The save that
// follows writes the bare picture to the edit copy.
void ImageView::ClearCurEdit()
{
    m_nSelect = -1;
    DeleteLayers();
    Repaint();
    SaveCurrentImage();
}

void ImageView::SetShowGridLine(int show)
{
    m_bGrid = show;
    Repaint();
}

void ImageView::SetScale100(float)
{
    Repaint();
}

// ---- preview frames ----

int ImageView::AddString(CString path, int delay, int id)
{
    PREVIEWITEM_INFO* item = new PREVIEWITEM_INFO;
    item->strPath = path;
    item->pImage = lcd::LoadPictureCopy(path);
    item->nWidth = item->pImage ? static_cast<int>(item->pImage->GetWidth()) : 0;
    item->nHeight = item->pImage ? static_cast<int>(item->pImage->GetHeight()) : 0;
    item->nDelay = delay;
    item->nId = id;
    CAutoLock lock(m_previewLock);
    m_previews.push_back(item);
    ForgetPreviewLooks();
    return 1;
}

// Each item owns its image, so both are deleted. The kept looks go as well, since they are stored
// by item index.
int ImageView::DeleteAllItems()
{
    CAutoLock lock(m_previewLock);
    for (PREVIEWITEM_INFO* item : m_previews) {
        delete item->pImage;
        delete item;
    }
    m_previews.clear();
    ForgetPreviewLooks();
    return 1;
}

// The looks and their byte count must be cleared together, or the limit in KeepPreviewLook would
// count bitmaps that are gone. Callers hold m_previewLock.
void ImageView::ForgetPreviewLooks()
{
    m_previewLooks.clear();
    m_previewLookBytes = 0;
}

// Copies the finished picture of the current preview frame into the memory DC and spares
// DrawControl the scaling. Looks are valid for one canvas size and grid setting only; on a
// mismatch, or for a frame not kept yet, it returns false and the caller draws the frame itself.
bool ImageView::ShowKeptPreviewLook(HDC dc, int width, int height)
{
    CAutoLock lock(m_previewLock);
    const int index = m_nPreviewIndex;
    if (width != m_previewLookWidth || height != m_previewLookHeight ||
        m_bGrid != m_previewLookGrid || index < 0 ||
        index >= static_cast<int>(m_previewLooks.size()) || !m_previewLooks[index])
        return false;
    gdi::MemoryDC memDc(dc);
    if (!memDc) return false;
    gdi::Selection select(memDc, m_previewLooks[index]);
    return ::BitBlt(m_hMemDC, 0, 0, width, height, memDc, 0, 0, SRCCOPY) != FALSE;
}

// Stores what DrawControl has just drawn for one frame. A change of size or grid setting first
// throws the old looks away. The index is checked again under the lock because the list may have
// changed since the frame was drawn.
void ImageView::KeepPreviewLook(HDC dc, int index, int width, int height)
{
    // At most this much is kept: a long animation keeps its first frames.
    const size_t kLimit = size_t(64) << 20;
    CAutoLock lock(m_previewLock);
    if (width != m_previewLookWidth || height != m_previewLookHeight ||
        m_bGrid != m_previewLookGrid) {
        ForgetPreviewLooks();
        m_previewLookWidth = width;
        m_previewLookHeight = height;
        m_previewLookGrid = m_bGrid;
    }
    // Counted at four bytes a pixel: a 320 by 240 canvas takes 307200 bytes, so 218 frames fit
    // into the limit of 67108864 and later frames are drawn afresh each time.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (index < 0 || index >= static_cast<int>(m_previews.size()) ||
        m_previewLookBytes + bytes > kLimit)
        return;
    if (m_previewLooks.size() != m_previews.size()) m_previewLooks.resize(m_previews.size());
    if (m_previewLooks[index]) return;
    // Made compatible with the target DC rather than memDc: a new memory DC holds a monochrome
    // bitmap, and the look would lose its colours.
    gdi::Bitmap look(::CreateCompatibleBitmap(dc, width, height));
    gdi::MemoryDC memDc(dc);
    if (!look || !memDc) return;
    {
        // The block ends the selection before the bitmap is stored, because a bitmap can be
        // selected into only one DC at a time and ShowKeptPreviewLook selects it into another.
        gdi::Selection select(memDc, look);
        if (!::BitBlt(memDc, 0, 0, width, height, m_hMemDC, 0, 0, SRCCOPY)) return;
    }
    m_previewLooks[index] = std::move(look);
    m_previewLookBytes += bytes;
}

int ImageView::GetItemCount()
{
    CAutoLock lock(m_previewLock);
    return static_cast<int>(m_previews.size());
}

CString ImageView::GetItemImageFile(int index)
{
    CAutoLock lock(m_previewLock);
    if (index < 0 || index >= static_cast<int>(m_previews.size())) return CString();
    return m_previews[index]->strPath;
}

// Starts the preview at the first frame with its full delay ahead. The number of frames is noted
// here, and OnControlTimer loops over that many even if more are added later.
void ImageView::SetImagePreviewMode(bool on)
{
    CAutoLock lock(m_previewLock);
    m_bPreview = on;
    m_nPreviewCount = static_cast<int>(m_previews.size());
    m_nPreviewIndex = 0;
    m_dwLastTick = Now();
}

// Moves on by at most one frame per call and returns 1 only when the frame changed. Hidden
// controls and the edit mode return at once.
int ImageView::OnControlTimer()
{
    if (!m_bVisible || !m_bPreview) return 0;
    {
        CAutoLock lock(m_previewLock);
        const int count = static_cast<int>(m_previews.size());
        if (count < 1) return 0;
        // A list refilled while previewing: start again inside it.
        if (m_nPreviewIndex < 0 || m_nPreviewIndex >= count) m_nPreviewIndex = 0;
        const DWORD now = Now();
        // The unsigned difference stays right when the tick counter wraps round. The delay must be
        // exceeded: with a delay of 100 and the last change at 1000, 1100 still waits and 1101
        // moves on.
        if (now - m_dwLastTick <= static_cast<DWORD>(m_previews[m_nPreviewIndex]->nDelay)) return 0;
        ++m_nPreviewIndex;
        m_dwLastTick = now;
        // With 5 frames noted at the start and 8 in the list now, the loop covers the first 5; if
        // only 3 are left, it covers those 3.
        const int wrap = m_nPreviewCount > 0 && m_nPreviewCount <= count ? m_nPreviewCount : count;
        if (m_nPreviewIndex >= wrap) m_nPreviewIndex = 0;
    }
    Repaint();
    return 1;
}

// ---- painting ----

void ImageView::DrawLayer(Gdiplus::Graphics& g, CRect origin, int showSelection)
{
    CAutoLock lock(m_layerLock);
    for (size_t i = 0; i < m_layers.size(); ++i) {
        EDITLAYER_INFO* layer = m_layers[i];
        if (layer->type == 1) {
            if (layer->text.IsEmpty()) continue;
            LayerFont font(this, layer->size);
            Gdiplus::SolidBrush brush{Gdiplus::Color(layer->color)};
            const Gdiplus::PointF at(static_cast<Gdiplus::REAL>(layer->x - origin.left),
                                     static_cast<Gdiplus::REAL>(layer->y - origin.top));
            Gdiplus::RectF measured;
            g.MeasureString(layer->text, -1, font.get(), at, &measured);
            const int boxW = static_cast<int>(measured.Width + 6.0f);
            const int boxH = static_cast<int>(measured.Height + 6.0f);
            // The box is kept in window coordinates, without the origin, so mouse points can be
            // tested against it directly. The six extra pixels match the box the text is drawn in.
            layer->rcText.left = layer->x;
            layer->rcText.top = layer->y;
            layer->rcText.right =
                static_cast<int>(static_cast<float>(layer->x) + measured.Width + 6.0f);
            layer->rcText.bottom =
                static_cast<int>(static_cast<float>(layer->y) + measured.Height + 6.0f);
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentNear);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                  Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
            const Gdiplus::RectF box(at.X, at.Y, static_cast<Gdiplus::REAL>(boxW),
                                     static_cast<Gdiplus::REAL>(boxH));
            GlyphFaces::DrawString(g, layer->text, -1, font.get(), box, &format, &brush);
            if (showSelection && static_cast<int>(i) == m_nSelect) {
                Gdiplus::Pen frame(Gdiplus::Color(kSelectionColor), 3.0f);
                g.DrawRectangle(&frame, box);
            }
        } else if (layer->type == 2 || layer->type == 3) {
            // A curve needs two points, so a click without a drag draws nothing.
            if (layer->nPoints < 2) continue;
            std::vector<Gdiplus::Point> points(static_cast<size_t>(layer->nPoints));
            for (int k = 0; k < layer->nPoints; ++k)
                points[k] = Gdiplus::Point(layer->points[k].x - origin.left,
                                           layer->points[k].y - origin.top);
            // An eraser stroke is drawn just like a pen stroke; it covers what lies below with the
            // colour picked at the press and removes no layer.
            Gdiplus::Pen pen(Gdiplus::Color(layer->color), static_cast<Gdiplus::REAL>(layer->size));
            g.DrawCurve(&pen, points.data(), layer->nPoints);
        } else if (layer->type == 4) {
            // The picture as painted, in the same coordinates as the other layers.
            Gdiplus::SolidBrush brush{Gdiplus::Color(layer->color)};
            g.FillRectangle(&brush, m_rcControl.left + m_rcImage.left - origin.left,
                            m_rcControl.top + m_rcImage.top - origin.top, m_rcImage.Width(),
                            m_rcImage.Height());
        }
    }
}

// Draws the layers into a target of another size. A text keeps its relative place, so one starting
// at the middle of the canvas starts at the middle of the target, and its size follows the scale:
// a 640 by 480 target that fits a 320 by 240 canvas at width 320 gives 2.0, and size 20 becomes
// 40. A fill covers the whole target.
void ImageView::DrawLayer2(Gdiplus::Graphics& g, CRect target, int)
{
    const int cw = m_rcControl.Width(), ch = m_rcControl.Height();
    if (cw <= 0 || ch <= 0) return;
    const CRect fit = GetImageRect(target.Width(), target.Height(), CRect(0, 0, cw, ch));
    const float scale = fit.Width() > 0
                            ? static_cast<float>(target.Width()) / static_cast<float>(fit.Width())
                            : 1.0f;
    CAutoLock lock(m_layerLock);
    for (EDITLAYER_INFO* layer : m_layers) {
        if (layer->type == 1) {
            if (layer->text.IsEmpty()) continue;
            LayerFont font(this, static_cast<int>(static_cast<float>(layer->size) * scale));
            Gdiplus::SolidBrush brush{Gdiplus::Color(layer->color)};
            const Gdiplus::PointF at(
                target.left + static_cast<float>(layer->x - m_rcControl.left) / cw * target.Width(),
                target.top + static_cast<float>(layer->y - m_rcControl.top) / ch * target.Height());
            GlyphFaces::DrawString(g, layer->text, -1, font.get(), at, &brush);
        } else if ((layer->type == 2 || layer->type == 3) && layer->nPoints >= 2) {
            std::vector<Gdiplus::Point> points(static_cast<size_t>(layer->nPoints));
            for (int k = 0; k < layer->nPoints; ++k)
                points[k] = Gdiplus::Point(layer->points[k].x + target.left,
                                           layer->points[k].y + target.top);
            Gdiplus::Pen pen(Gdiplus::Color(layer->color), static_cast<Gdiplus::REAL>(layer->size));
            g.DrawCurve(&pen, points.data(), layer->nPoints);
        } else if (layer->type == 4) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(layer->color)};
            g.FillRectangle(&brush, target.left, target.top, target.Width(), target.Height());
        }
    }
}

// Draws into the memory DC only when an update is due or no memory DC exists, then copies it to
// the target. In preview mode a kept look replaces the drawing. Otherwise the order is black
// ground, picture, layers and grid. The grid is drawn only here, so it does not get into saved
// files.
void ImageView::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, W, H);
        if (!m_hMemDC) return;
        if (m_bPreview && ShowKeptPreviewLook(dc, W, H)) {
            ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, 0, SRCCOPY);
            return;
        }
        int previewIndex = -1;
        MRender::FillSolidRect(m_hMemDC, 0, 0, W, H, RGB(0, 0, 0));
        {
            Gdiplus::Graphics g(m_hMemDC);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            const CRect box(0, 0, W, H);
            if (!m_bPreview) {
                bool drawn = false;
                {
                    CAutoLock lock(m_pictureLock);
                    if (m_pPicture) {
                        // Recomputed on each redraw so that the fill layers drawn next match the
                        // picture's present place.
                        m_rcImage = GetImageRect(m_nPictureWidth, m_nPictureHeight, box);
                        g.DrawImage(m_pPicture.get(), m_rcImage.left, m_rcImage.top,
                                    m_rcImage.Width(), m_rcImage.Height());
                        drawn = true;
                    }
                }
                // Called after the picture lock is released, so the picture and layer locks are
                // not held together here. Without a picture there is nothing for the layers to lie
                // on.
                if (drawn) DrawLayer(g, m_rcControl, 1);
            } else {
                CAutoLock lock(m_previewLock);
                if (m_nPreviewIndex >= 0 && m_nPreviewIndex < static_cast<int>(m_previews.size())) {
                    // Noted under the lock, because the timer may move m_nPreviewIndex on before
                    // the look is kept; the look must be stored under the frame really drawn.
                    previewIndex = m_nPreviewIndex;
                    PREVIEWITEM_INFO* item = m_previews[m_nPreviewIndex];
                    // An item whose file could not be loaded still takes its turn and shows as a
                    // black frame.
                    if (item->pImage) {
                        const CRect fit = GetImageRect(item->nWidth, item->nHeight, box);
                        g.DrawImage(item->pImage, fit.left, fit.top, fit.Width(), fit.Height());
                    }
                }
            }
            if (m_bGrid) {
                Gdiplus::Pen pen{Gdiplus::Color(kGridColor), 1.0f};
                pen.SetDashStyle(Gdiplus::DashStyleDashDot);
                for (int x = 0; x < W; x += 10) g.DrawLine(&pen, x, 0, x, H);
                for (int y = 0; y < H; y += 10) g.DrawLine(&pen, 0, y, W, y);
            }
        }
        // Runs after the Graphics block has closed, so the GDI+ drawing is complete in the memory
        // DC before BitBlt copies it.
        if (previewIndex >= 0) KeepPreviewLook(dc, previewIndex, W, H);
    }
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, W, H, m_hMemDC, 0, 0, SRCCOPY);
}

// ---- mouse ----

int ImageView::OnControlLButtonDown(UINT, CPoint point)
{
    // Records whether this press began here with a drawing or moving tool. OnControlMouseMove
    // ignores drags without it, so a button pressed elsewhere and dragged in changes nothing.
    m_bOwnPress = false;
    if (m_bPreview) return 0;
    if (!EditablePicture()) return 1;
    m_bOwnPress =
        m_nDrawMode == MODE_MOVE_TEXT || m_nDrawMode == MODE_PEN || m_nDrawMode == MODE_ERASER;
    if (m_nDrawMode == MODE_MOVE_TEXT) {
        m_nSelect = -1;
        bool hit = false;
        {
            CAutoLock lock(m_layerLock);
            for (size_t i = 0; i < m_layers.size(); ++i) {
                const EDITLAYER_INFO* layer = m_layers[i];
                if (layer->type == 1 && !layer->text.IsEmpty() &&
                    ::PtInRect(&layer->rcText, point)) {
                    m_nSelect = static_cast<int>(i);
                    hit = true;
                    break;
                }
            }
        }
        if (hit) {
            m_ptLast = point;
            Repaint();
        }
    } else if (m_nDrawMode == MODE_PEN || m_nDrawMode == MODE_ERASER) {
        EDITLAYER_INFO* layer = new EDITLAYER_INFO;
        layer->type = m_nDrawMode == MODE_PEN ? 2 : 3;
        layer->size = m_nPenSize;
        if (m_nDrawMode == MODE_PEN) {
            layer->color = ToArgb(m_crColor);
        } else {
            // The eraser's colour is the one on screen under the press, read from the window. If
            // the pixel cannot be read, black is used, the colour of the ground around the
            // picture.
            COLORREF under = 0;
            HWND window = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
            if (window) {
                gdi::WindowDC wdc(window);
                const COLORREF pixel = ::GetPixel(wdc, point.x, point.y);
                if (pixel != CLR_INVALID) under = pixel;
            }
            layer->color = ToArgb(under);
        }
        layer->nPoints = 1;
        layer->points[0] = point;
        // Selected so that the following mouse moves add their points to this stroke through
        // m_nSelect.
        AppendLayer(layer, true);
        m_ptLast = point;
        Repaint();
    }
    return 1;
}

int ImageView::OnControlMouseMove(UINT flags, CPoint point)
{
    if (m_bPreview) return 0;
    if (!m_rcControl.PtInRect(point)) {
        SetCursorEx(L"arrow");
        return 0;
    }
    if (!(flags & MK_LBUTTON) && !m_bPressed) return 0;
    if (!m_bOwnPress) return 0;
    // Measured from the last accepted point, not the last event, so slow movement adds up: with
    // the pen at x = 100, a move to 104 is ignored, but one to 107 then differs by 7 and is taken.
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    if (m_nDrawMode == MODE_MOVE_TEXT) {
        if (std::abs(dx) <= 2 && std::abs(dy) <= 2) return 0;
        m_bModified = true;
        {
            CAutoLock lock(m_layerLock);
            if (m_nSelect >= 0 && m_nSelect < static_cast<int>(m_layers.size())) {
                EDITLAYER_INFO* layer = m_layers[m_nSelect];
                layer->x += dx;
                layer->y += dy;
                // Keeps the text's corner within the control, so it cannot be dragged out of
                // reach.
                if (layer->x < m_rcControl.left) layer->x = m_rcControl.left;
                if (layer->x > m_rcControl.right) layer->x = m_rcControl.right;
                if (layer->y < m_rcControl.top) layer->y = m_rcControl.top;
                if (layer->y > m_rcControl.bottom) layer->y = m_rcControl.bottom;
            }
        }
    } else if (m_nDrawMode == MODE_PEN || m_nDrawMode == MODE_ERASER) {
        // The coarser step spaces the points out, which saves room in the fixed point array; the
        // curve drawn through them smooths the gaps.
        if (std::abs(dx) <= 6 && std::abs(dy) <= 6) return 0;
        CAutoLock lock(m_layerLock);
        if (m_nSelect >= 0 && m_nSelect < static_cast<int>(m_layers.size())) {
            m_bModified = true;
            EDITLAYER_INFO* layer = m_layers[m_nSelect];
            // Once the array is full, further points of the stroke are dropped.
            if (layer->nPoints < EDITLAYER_INFO::MAX_POINTS)
                layer->points[layer->nPoints++] = point;
        }
    } else {
        return 0;
    }
    Repaint();
    m_ptLast = point;
    return 0;
}

// The edit copy is written here, once per drag, rather than on every move. A press that changed
// nothing leaves m_bModified false and writes no file.
int ImageView::OnControlLButtonUp(UINT, CPoint)
{
    m_bOwnPress = false;
    if (m_bPreview) return 0;
    Repaint();
    if (m_bModified) {
        m_bModified = false;
        SaveCurrentImage();
    }
    return 0;
}

// Changes the selected layer's size by 2 a step and holds it between 6 and 60: from 59 a step up
// gives 61, which becomes 60. Size means letter height for a text and pen width for a stroke. The
// file is saved only if a layer was selected.
int ImageView::OnControlScroll(int, UINT down, CPoint)
{
    if (m_bPreview) return 0;
    if (!EditablePicture()) return 1;
    bool changed = false;
    {
        CAutoLock lock(m_layerLock);
        if (m_nSelect >= 0 && m_nSelect < static_cast<int>(m_layers.size())) {
            EDITLAYER_INFO* layer = m_layers[m_nSelect];
            layer->size += down == 1 ? -2 : 2;
            if (layer->size < 6) layer->size = 6;
            if (layer->size > 60) layer->size = 60;
            changed = true;
        }
    }
    Repaint();
    if (changed) {
        m_bModified = false;
        SaveCurrentImage();
    }
    return 1;
}

int ImageView::OnControlRButtonDown(UINT, CPoint)
{
    return 0;
}

// Sends message 5 only when the button is released over the control, and not during a preview.
int ImageView::OnControlRButtonUp(UINT, CPoint point)
{
    if (m_bPreview) return 0;
    if (m_rcControl.PtInRect(point)) SendMessageW(5, 0, 0);
    return 0;
}

}  // namespace WEXA
