// SharedPicture: the pictures decoded once for several holders.
#include "SharedPicture.h"

#include <map>
#include <string>

#include "MRender.h"

namespace WEXA {

namespace {

// The pictures handed out by Load, by path (case as given), held weakly: the
// last holder frees a picture, and its entry is dropped on the next Load.
struct Registry
{
    CCriticalLock lock;
    std::map<std::wstring, std::weak_ptr<SharedPicture>> pictures;
};

Registry& Pictures()
{
    static Registry* registry = new Registry;  // outlives every holder
    return *registry;
}

std::shared_ptr<SharedPicture> Find(Registry& r, const std::wstring& key)
{
    CAutoLock lock(r.lock);
    for (auto it = r.pictures.begin(); it != r.pictures.end();) {
        if (it->second.expired())
            it = r.pictures.erase(it);
        else
            ++it;
    }
    auto it = r.pictures.find(key);
    return it == r.pictures.end() ? nullptr : it->second.lock();
}

}  // namespace

std::shared_ptr<SharedPicture> SharedPicture::Load(const wchar_t* path)
{
    if (!path || !*path) return nullptr;
    Registry& r = Pictures();
    const std::wstring key = path;
    if (std::shared_ptr<SharedPicture> kept = Find(r, key)) return kept;
    // A copy of the pixels alone: the decoder, and the file bytes it reads,
    // would keep a second copy of the picture for as long as the image lives.
    Gdiplus::Image* image = MRender::LoadImageFromFileEx(path, 0, 0);
    if (!image) return nullptr;
    auto picture = std::make_shared<SharedPicture>(image);
    CAutoLock lock(r.lock);
    // Another thread may have decoded the same file meanwhile: its copy is
    // the one kept, this one goes with the last reference.
    std::weak_ptr<SharedPicture>& slot = r.pictures[key];
    if (std::shared_ptr<SharedPicture> other = slot.lock()) return other;
    slot = picture;
    return picture;
}

SharedPicture::SharedPicture(Gdiplus::Image* image) : m_image(image)
{
    if (m_image) {
        m_width = static_cast<int>(m_image->GetWidth());
        m_height = static_cast<int>(m_image->GetHeight());
    }
}

SharedPicture::~SharedPicture() = default;

Gdiplus::Status SharedPicture::Draw(Gdiplus::Graphics& g, const Gdiplus::Rect& target)
{
    if (!m_image) return Gdiplus::InvalidParameter;
    CAutoLock lock(m_lock);
    return g.DrawImage(m_image.get(), target, 0, 0, m_width, m_height, Gdiplus::UnitPixel);
}

}  // namespace WEXA
