// GifDelays: the one rule for how long a GIF's frame is shown, and the merge
// of the file's own delays with GDI+'s.
#include "GifDelays.h"

#include <algorithm>
#include <cstring>

namespace WEXA {

UINT GifDelayMs(UINT hundredths)
{
    // Counts of 0 and 1 both take the default; 2 is the first one kept, as 20 ms.
    if (hundredths <= 1) return kGifDefaultDelayMs;
    // Kept within what 32 bits of milliseconds hold.
    return std::min<UINT>(hundredths, 0xFFFFFFFFu / 10) * 10;
}

std::vector<UINT> ReadGifDelayProperty(const BYTE* buffer, size_t size, UINT maxValues)
{
    std::vector<UINT> values;
    if (!buffer || size < sizeof(Gdiplus::PropertyItem)) return values;
    const auto* item = reinterpret_cast<const Gdiplus::PropertyItem*>(buffer);
    const BYTE* value = static_cast<const BYTE*>(item->value);
    const BYTE* end = buffer + size;
    // GDI+ points value into the same buffer. A pointer outside is refused before end - value is
    // formed, which could otherwise turn negative and wrap to a huge size.
    if (!value || value < buffer || value > end) return values;
    const size_t length = std::min<size_t>(item->length, static_cast<size_t>(end - value));
    // Whole four-byte values only: a length of 10 gives 2, if maxValues allows.
    const size_t count = std::min<size_t>(length / 4, maxValues);
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        UINT32 hundredths = 0;
        // Copied bytewise, so value need not be aligned.
        memcpy(&hundredths, value + i * 4, 4);
        values.push_back(hundredths);
    }
    return values;
}

std::vector<UINT> GifFrameDelaysMs(Gdiplus::Image* image, UINT frames, const std::vector<UINT>& own)
{
    std::vector<UINT> hundredths;
    // The file's own delays win only with exactly one per frame; any other count falls back to
    // GDI+'s property.
    if (own.size() == frames) {
        hundredths = own;
    } else if (image && frames > 0) {
        const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
        if (size >= sizeof(Gdiplus::PropertyItem)) {
            std::vector<BYTE> buffer(size);
            auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
            if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok)
                hundredths = ReadGifDelayProperty(buffer.data(), buffer.size(), frames);
        }
    }
    // Prefilled, so a short or unread list still yields one delay per frame: 3 frames with {5}
    // give 50 ms, then the default twice.
    std::vector<UINT> delays(frames, kGifDefaultDelayMs);
    for (size_t i = 0; i < hundredths.size() && i < delays.size(); ++i)
        delays[i] = GifDelayMs(hundredths[i]);
    return delays;
}

}  // namespace WEXA
