#pragma once
// A premultiplied picture kept as runs along its rows: a stretch of at least
// kMinRun pixels of one value is kept as that value (a clear one not at all),
// the rest as its pixels. A card of one pale fill with a few pictures and
// texts on it keeps about a tenth of its pixels. It is blended exactly as
// BlendPremultiplied blends the whole picture.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "WexaExport.h"

namespace WEXA {
namespace paint {

class WEXA_API RunPicture
{
public:
    static constexpr int kMinRun = 16;

    // Keeps the picture of width x height premultiplied pixels (top-down rows).
    void Assign(const UINT32* pixels, int width, int height);
    void Clear();
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The bytes it keeps (runs, row starts and pixels).
    size_t Bytes() const;
    // The pixel at (x, y) of the picture; 0 outside it.
    UINT32 Pixel(int x, int y) const;
    // BlendPremultiplied of the whole picture over dc at (x, y), `within` as
    // there: straight into the DC's pixels when it allows it, else through
    // AlphaBlend from a picture of the blended area made for that call and
    // selected into `through` (a memory DC; one is made when it is null).
    void Blend(HDC dc, int x, int y, const RECT* within = nullptr, HDC through = nullptr) const;

private:
    struct Run
    {
        int x, count;
        UINT32 value;  // the run's one value when it keeps no pixels
        int stored;    // index of its first pixel in m_pixels; -1: one value
    };
    // Expands the rows [top, bottom) and columns [left, right) into `out`
    // (rows of right - left pixels).
    void Expand(int left, int top, int right, int bottom, UINT32* out) const;

    int m_width = 0, m_height = 0;
    std::vector<Run> m_runs;
    std::vector<size_t> m_rowStart;  // the first run of each row, and the end
    std::vector<UINT32> m_pixels;
};

}  // namespace paint
}  // namespace WEXA
