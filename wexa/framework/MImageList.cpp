// MImageList: the locked list of icon strips and their drawing.
#include "MImageList.h"

#include "MRender.h"

namespace WEXA {

// Keeps an ordered list of pictures, each a horizontal strip of equally wide frames, and draws one
// frame of a chosen strip into a rectangle. Items enter through InsertImage, which loads the file
// and works out the frame size, and are found again by index or by id. The list is guarded by
// m_lock, which is held for list access but not while files load, pictures are drawn or images are
// destroyed.
MImageList::MImageList() : m_drawWidth(0), m_drawHeight(0) {}

MImageList::~MImageList()
{
    DelAllImages();
}

// The result is the new item's index, or -1 for a null path.
int MImageList::AddImage(const wchar_t* path, int id, int frames)
{
    return InsertImage(-1, path, id, frames);
}

// An index of -1 appends; otherwise it must name an existing item, so with three items 0 to 2 are
// accepted and 3 is refused. A file that cannot be loaded still gets an item, with a null image
// and zero sizes, which DrawItemIcon skips.
int MImageList::InsertImage(int index, const wchar_t* path, int id, int frames)
{
    if (!path) return -1;
    {
        // Checked in a lock of its own, so that a slow file load does not block the other users of
        // the list.
        CAutoLock lock(m_lock);
        if (index != -1 && (index < 0 || index >= static_cast<int>(m_items.size()))) return -1;
    }
    auto item = std::make_unique<_M_IAMGELIST>();
    item->id = id;
    // The frame count divides the width: fewer than one frame counts as one.
    item->frames = frames < 1 ? 1 : frames;
    item->path = path;
    item->image.reset(MRender::LoadImageFromFile(path));
    item->frameWidth = 0;
    item->height = 0;
    if (item->image) {
        item->height = static_cast<int>(item->image->GetHeight());
        // The division drops the remainder: a strip 100 pixels wide with 3 frames gives 33 each,
        // and the last column is not drawn.
        item->frameWidth = static_cast<int>(item->image->GetWidth()) / item->frames;
    }

    CAutoLock lock(m_lock);
    if (index == -1) {
        m_items.push_back(std::move(item));
        return static_cast<int>(m_items.size()) - 1;
    }
    // The list may have shrunk while the file loaded.
    if (index > static_cast<int>(m_items.size())) index = static_cast<int>(m_items.size());
    m_items.insert(m_items.begin() + index, std::move(item));
    return -1;
}

void MImageList::DrawItemIcon(Gdiplus::Graphics& g, CRect rect, int index)
{
    DrawItemIcon(g, rect, index, 0);
}

void MImageList::DrawItemIcon(Gdiplus::Graphics& g, CRect rect, int index, int state)
{
    _M_IAMGELIST* item = GetItemImageData(index);
    if (!item || !item->image) return;
    // States outside the strip are pulled to its ends: with 4 frames, state 7 draws frame 3 and
    // state -1 draws frame 0.
    int frame = state < item->frames - 1 ? state : item->frames - 1;
    if (frame < 0) frame = 0;
    g.DrawImage(item->image.get(),
                Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                frame * item->frameWidth, 0, item->frameWidth, item->height, Gdiplus::UnitPixel);
}

int MImageList::SetDrawImgSize(int cx, int cy)
{
    m_drawWidth = cx;
    m_drawHeight = cy;
    return 1;
}

CSize MImageList::GetIconSize()
{
    return CSize(m_drawWidth, m_drawHeight);
}

// The list keeps ownership. The pointer stays valid while other items are inserted, since only the
// owning pointers move, but not past DelAllImages or the destructor.
_M_IAMGELIST* MImageList::GetItemImageData(int index)
{
    CAutoLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[index].get();
}

// With duplicate ids the first item in list order wins.
_M_IAMGELIST* MImageList::GetImageDataByID(int id)
{
    CAutoLock lock(m_lock);
    for (const std::unique_ptr<_M_IAMGELIST>& item : m_items)
        if (item->id == id) return item.get();
    return nullptr;
}

CString MImageList::GetImagePath(int index)
{
    CAutoLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return CString();
    return m_items[index]->path;
}

CString MImageList::GetImagePathByID(int id)
{
    CAutoLock lock(m_lock);
    for (const std::unique_ptr<_M_IAMGELIST>& item : m_items)
        if (item->id == id) return item->path;
    return CString();
}

int MImageList::GetImageCount()
{
    CAutoLock lock(m_lock);
    return static_cast<int>(m_items.size());
}

int MImageList::DelAllImages()
{
    // Swapping empties the list in one step, so another thread sees either all the items or none.
    std::vector<std::unique_ptr<_M_IAMGELIST>> items;
    {
        CAutoLock lock(m_lock);
        items.swap(m_items);
    }
    items.clear();  // outside the lock
    return 1;
}

}  // namespace WEXA
