#pragma once
// The frames of an animated picture as they were drawn once, kept so that a
// frame shown again is only copied: decoding a large GIF frame and drawing it
// through GDI+ costs tens of milliseconds (stretched over a window, hundreds),
// a copy a fraction of that.
//
// A frame is kept exactly as the control drew it (every byte of each pixel,
// the fourth too), in 8 bits with its own table of 32-bit values when it has
// at most 256 of them, else in 32 bits while the cache stays under its
// budget, and written back into the DC's 32-bit picture as it was. A frame
// with pixels that are not opaque (a picture stretched with see-through
// edges, or with clear pixels) is kept as GDI+ draws it on nothing with its
// pixels copied (premultiplied), and blended over what lies behind it
// (AlphaBlend), which is what GDI+ does with those pixels when it draws the
// frame over a picture. The first
// frame kept (the base) is held whole; every other frame only in the
// rectangle where it differs from the base, so that an animation that moves
// a small part of a large picture costs one picture and a few strips. Each
// kept frame also knows the rectangle in which it differs from the frame
// before it, once both are kept. UI thread only.
#include <windows.h>

#include <vector>

#include "CRect.h"

namespace WEXA {

class GifFrameCache
{
public:
    // 32-bit pixels beyond this many bytes in all are not kept.
    static const size_t kWideBudget = 24u << 20;

    GifFrameCache() = default;
    ~GifFrameCache();
    GifFrameCache(const GifFrameCache&) = delete;
    GifFrameCache& operator=(const GifFrameCache&) = delete;

    // Forgets every frame; frames of width x height from now on.
    void Reset(int frames, int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Frames() const { return static_cast<int>(m_frames.size()); }

    // The frame was offered (kept or not): it is not offered again.
    bool Tried(int frame) const;
    bool Has(int frame) const;
    // Every frame was offered.
    bool Complete() const;

    // Offers frame `frame` as drawn: width x height pixels, top-down rows,
    // copied when shown, or with `blend`, premultiplied and blended over what
    // lies behind. True when it is kept.
    bool Store(int frame, const UINT32* pixels, bool blend = false);
    // A kept frame shown by blending (false for one copied or not kept).
    bool Blends(int frame) const;
    // Marks the frame offered without keeping it.
    void Refuse(int frame);

    // Copies the part of the kept frame inside clip (window coordinates) to
    // the control's place `at` on dc: straight into the 32-bit picture dc
    // draws on when it draws straight on one (no clip region, origin or
    // transform), else through GDI; a frame that blends is blended there.
    // False when the frame is not kept or GDI fails. `written`, when given,
    // receives the rectangle written straight (empty when none).
    bool Draw(int frame, HDC dc, POINT at, const CRect& clip, CRect* written = nullptr);

    // Where frame `frame` differs from the frame before it, relative to the
    // control; false when that is not known (one of them is not kept).
    bool Changed(int frame, CRect& rect) const;

    // Bytes of pixels held.
    size_t Bytes() const { return m_bytes; }

private:
    struct Frame
    {
        bool tried = false;
        bool blend = false;
        int depth = 0;                // 8 or 32 once kept
        CRect area;                   // the pixels held, relative to the control
        std::vector<BYTE> narrow;     // an 8-bit frame: indexes into colours
        std::vector<UINT32> colours;  // its values
        std::vector<UINT32> wide;     // a 32-bit frame
        bool changeKnown = false;
        CRect changed;
    };
    // n pixels of an 8-bit row as their 32-bit values.
    static void Widen(UINT32* out, const BYTE* in, const UINT32* colours, int n);
    // n pixels of the frame's row y from x (all inside its area) to out.
    static void CopyHeld(const Frame& f, UINT32* out, int x, int y, int n);
    UINT32 PixelAt(const Frame& f, int x, int y) const;
    // Where a kept frame differs from the base (empty for the base).
    CRect OwnArea(int frame) const;
    void CompareWithPrevious(int frame);
    // Writes the frame's pixels of `part` (the DC's coordinates, inside the
    // control's place `at`) to rows of `out` `stride` pixels apart.
    void WriteRows(int frame, POINT at, const CRect& part, UINT32* out, size_t stride) const;
    bool DrawBlended(int frame, HDC dc, POINT at, const CRect& clip);
    bool MakeNarrow(const UINT32* pixels, const CRect& area, Frame& f);
    bool MakeWide(const UINT32* pixels, const CRect& area, Frame& f);
    void Clear();

    std::vector<Frame> m_frames;
    int m_base = -1;
    int m_width = 0, m_height = 0;
    size_t m_bytes = 0, m_wideBytes = 0;
};

}  // namespace WEXA
