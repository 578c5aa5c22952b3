#pragma once
// The looks of a see-through control kept per backdrop: a control whose
// cached picture is what lies behind it with its own drawing on top must draw
// again whenever that backdrop changes (a frame of the animated background
// below it). The backdrop under it often comes back (the frames of an
// animation repeat), and the control's pixels over a given backdrop are
// always the same: each look drawn is kept under a key of the backdrop's
// pixels, and a backdrop seen before gets its look back by a copy instead of
// a new drawing. The key is a 64-bit hash of the backdrop's pixels, its
// width and height. UI thread only.
#include <windows.h>

#include <vector>

#include "CRect.h"

namespace WEXA {

class BackdropLooks
{
public:
    // Looks beyond this many bytes in all are not kept.
    static const size_t kBudget = 4u << 20;

    BackdropLooks() = default;
    ~BackdropLooks();
    BackdropLooks(const BackdropLooks&) = delete;
    BackdropLooks& operator=(const BackdropLooks&) = delete;

    // The key of the pixels of dc under rect (dc's logical coordinates, as a
    // BitBlt from dc reads them); 0 when they could not be read.
    unsigned long long KeyOf(HDC dc, const CRect& rect);
    // Copies the look kept over backdrop `key` into the top-left w x h of
    // `to`; false when none is kept for that key and size.
    bool Take(unsigned long long key, HDC to, int w, int h);
    // Keeps the top-left w x h of `from` as the look over backdrop `key`
    // (not when the key is 0 or the budget is spent).
    void Keep(unsigned long long key, HDC from, int w, int h);
    // Forgets every look: the control's own drawing changed.
    void Clear();

    int Count() const { return static_cast<int>(m_looks.size()); }
    // Bytes of pixels held, the looks and the picture the keys are read from.
    size_t Bytes() const;

private:
    struct Look
    {
        unsigned long long key;
        HBITMAP bitmap;
    };
    bool PrepareScratch(HDC reference, int w, int h);
    void FreeScratch();

    std::vector<Look> m_looks;
    int m_width = 0, m_height = 0;  // of every look kept
    HDC m_scratchDC = nullptr;
    HBITMAP m_scratch = nullptr;
    HGDIOBJ m_scratchOld = nullptr;
    const UINT32* m_scratchBits = nullptr;
    int m_scratchWidth = 0, m_scratchHeight = 0;
};

}  // namespace WEXA
