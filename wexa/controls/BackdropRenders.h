#pragma once
// The looks a see-through control was drawn with over the backdrops it was
// drawn on, kept so that a backdrop seen again (the frames of an animated
// picture behind the control come round again) costs a lookup and a copy
// instead of drawing the control again through GDI+.
//
// The control draws into its off-screen image: first the backdrop is copied
// there, then the control draws on it. Use() reads that backdrop and, when a
// drawing over the same pixels with the same look key is kept, writes it back
// and says so; otherwise the control draws and calls Keep(), which keeps only
// the rectangle in which the drawing differs from the backdrop. Every pixel
// comes back exactly as drawn, the fourth byte too. UI thread only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "CRect.h"

namespace WEXA {

class BackdropRenders
{
public:
    // Kept drawings beyond this many bytes in all make room by dropping the
    // oldest.
    static const size_t kBudget = 1u << 20;

    BackdropRenders() = default;
    BackdropRenders(const BackdropRenders&) = delete;
    BackdropRenders& operator=(const BackdropRenders&) = delete;

    // `bitmap` is the image selected into `dc`, width x height, holding the
    // backdrop. True when a kept drawing was written over it.
    bool Use(HDC dc, HBITMAP bitmap, int width, int height, uint64_t look);
    // After the control drew over the backdrop Use() read.
    void Keep(HDC dc, HBITMAP bitmap);
    void Clear();
    size_t Bytes() const { return m_bytes; }

private:
    struct Drawing
    {
        uint64_t backdrop = 0, look = 0;
        int width = 0, height = 0;
        CRect changed;
        std::vector<UINT32> pixels;  // the changed rectangle, top-down rows
    };
    bool Read(HDC dc, HBITMAP bitmap, std::vector<UINT32>& into) const;

    std::vector<Drawing> m_drawings;  // oldest first
    size_t m_bytes = 0;
    // What the last Use() read, for Keep().
    std::vector<UINT32> m_backdrop, m_drawn;
    uint64_t m_backdropHash = 0, m_look = 0;
    int m_width = 0, m_height = 0;
    bool m_pending = false;
};

// A key made of the values that set a control's look.
class LookKey
{
public:
    LookKey& Add(uint64_t value)
    {
        m_hash = (m_hash ^ value) * 0x100000001B3ull;
        m_hash ^= m_hash >> 29;
        return *this;
    }
    LookKey& Add(const void* p)
    {
        return Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
    }
    LookKey& Add(const wchar_t* text)
    {
        Add(static_cast<uint64_t>(0x5EED));
        for (const wchar_t* c = text; c && *c; ++c) Add(static_cast<uint64_t>(*c));
        return Add(static_cast<uint64_t>(0));
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

}  // namespace WEXA
