// BlendCache: pictures rendered once into premultiplied DIB sections and copied
// with AlphaBlend.
#include "keyboard/BlendCache.h"

#include "MRender.h"

namespace WEXA {

// Looks up a picture, renders it on a miss, then blends it onto the caller's DC. A hit does not
// call render, so the key has to name everything that changes the look; the size is already part
// of the lookup. An entry is added only after its surface was made and rendered.
bool BlendCache::Blend(HDC dc, int x, int y, const std::wstring& key, int width, int height,
                       const std::function<void(Gdiplus::Graphics&)>& render)
{
    if (width <= 0 || height <= 0) return false;
    const auto id = std::make_tuple(key, width, height);
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end()) {
        // Pictures are not dropped one by one: once more than 1024 are stored, the next miss
        // empties the whole map.
        if (m_surfaces.size() > 1024) Clear();
        void* bits = nullptr;
        gdi::Bitmap section(MRender::CreateTopDownARGB32Bitmap(nullptr, width, height, &bits));
        if (!section || !bits) return false;
        {
            // GDI+ writes premultiplied ARGB straight into the section's pixels.
            Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB,
                                   static_cast<BYTE*>(bits));
            Gdiplus::Graphics g(&target);
            g.Clear(Gdiplus::Color(0, 0, 0, 0));
            render(g);
            g.Flush(Gdiplus::FlushIntentionSync);
        }
        found = m_surfaces.try_emplace(id).first;
        Surface& s = found->second;
        s.bitmap = std::move(section);
        s.dc.Create(dc);
        // Needs the DC and the bitmap in place; the selection then lasts as long as the entry.
        s.select.emplace(s.dc, s.bitmap);
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dc, x, y, width, height, found->second.dc, 0, 0, width, height, blend) !=
           FALSE;
}

void BlendCache::Clear()
{
    m_surfaces.clear();
}

}  // namespace WEXA
