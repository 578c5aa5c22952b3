// KeptLook: the keyboard picture's look kept between paints, and where it
// must be drawn again.
#include "keyboard/KeptLook.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <tuple>

#include "KeyboardCtrl.h"
#include "MRender.h"

namespace WEXA {

// Compares what the kept picture was drawn from with what a new one would be drawn from, and turns
// the difference into rectangles to draw again. TakeBehind copies the background into the spare
// one of two pictures, Changes sets it and the inputs against the kept ones, ShowBehind lays it
// into the look, and Keep stores the inputs and swaps the pictures. The order matters: Changes and
// ShowBehind read what the last TakeBehind left, and Keep then lets the older background go.
bool operator==(const LIGHT_STRIP& a, const LIGHT_STRIP& b)
{
    return EqualRect(&a.rcStrip, &b.rcStrip) && a.bVertical == b.bVertical &&
           a.colours == b.colours;
}

namespace {

// More rectangles than this where the pixels behind changed are drawn again
// as their bounding rectangle.
const size_t kMostBehindChanges = 8;

// The picture's inputs but the keys (compared key by key): every field of
// LookInputs is named in the binding, so one added there must be named here
// too, and the kept look is keyed on it.
auto WholeFields(const LookInputs& in)
{
    // A structured binding needs as many names as the struct has members, so a field added to
    // LookInputs stops the build here. keys is bound but stays out of the tuple, because Changes
    // compares the keys one at a time.
    [[maybe_unused]] const auto& [width, height, mode, picture, pictureSwaps, brightness, strips,
                                  caps, capSwaps, capWidth, capHeight, text, select, hint,
                                  smoothing, face, frameSelect, wordSize, keys] = in;
    return std::tie(width, height, mode, picture, pictureSwaps, brightness, strips, caps, capSwaps,
                    capWidth, capHeight, text, select, hint, smoothing, face, frameSelect,
                    wordSize);
}

// The rectangles of `within` outside every one of `known`.
std::vector<CRect> Outside(const CRect& within, const std::vector<CRect>& known)
{
    std::vector<CRect> out;
    gdi::Region left(::CreateRectRgnIndirect(&within));
    // A region that cannot be made or read gives back the whole of `within`, so that too much
    // counts as unknown rather than too little.
    if (!left) return {within};
    for (const CRect& r : known) {
        gdi::Region part(::CreateRectRgnIndirect(&r));
        if (part) ::CombineRgn(left, left, part, RGN_DIFF);
    }
    // The first call asks for the size. With a 100 by 50 look and (0,0,100,30) known, one
    // rectangle comes out, (0,30,100,50); with all of it known the count is 0 and the list stays
    // empty.
    const DWORD bytes = ::GetRegionData(left, 0, nullptr);
    if (bytes < sizeof(RGNDATAHEADER)) return {within};
    std::vector<BYTE> data(bytes);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(left, bytes, header) != bytes) return {within};
    const RECT* first = reinterpret_cast<const RECT*>(header->Buffer);
    for (DWORD i = 0; i < header->rdh.nCount; ++i) out.push_back(first[i]);
    return out;
}

}  // namespace

std::wstring LabelFace::Token() const
{
    wchar_t tag[48];
    // The family's address and the style follow the name, each behind a separator, so faces that
    // share a name still get different tokens.
    swprintf(tag, 48, L"\x1%p\x1%d", static_cast<const void*>(family), style);
    return name + tag;
}

bool KeyLookInputs::operator==(const KeyLookInputs& o) const
{
    return code == o.code && rect == o.rect && check == o.check && colour == o.colour &&
           marked == o.marked && name == o.name && legend == o.legend;
}

bool LookInputs::SameWhole(const LookInputs& o) const
{
    return WholeFields(*this) == WholeFields(o);
}

void KeptLook::Picture::Release()
{
    // GDI does not delete a bitmap still selected into a DC, so the old object goes back first,
    // then the DC goes, then the bitmap, whose memory bits points into.
    if (dc && old) ::SelectObject(dc, old);
    old = nullptr;
    dc.reset();
    bitmap.reset();
    bits = nullptr;
    width = height = 0;
}

bool KeptLook::Picture::Make(int w, int h)
{
    if (bitmap && width == w && height == h) return true;
    Release();
    void* raw = nullptr;
    gdi::Bitmap made(MRender::CreateTopDownARGB32Bitmap(nullptr, w, h, &raw));
    // Both objects are built as locals, so a failure frees them and leaves the empty picture that
    // Release made.
    if (!made || !raw) return false;
    gdi::MemoryDC madeDC(nullptr);
    if (!madeDC) return false;
    old = ::SelectObject(madeDC, made);
    dc = std::move(madeDC);
    bitmap = std::move(made);
    bits = static_cast<UINT32*>(raw);
    width = w;
    height = h;
    return true;
}

CRect KeptLook::Reach(const CRect& key)
{
    CRect reach = key;
    reach.InflateRect(kReachX, kReachY);
    return reach;
}

bool KeptLook::TakeBehind(HDC dc, const CRect& at, const std::vector<CRect>& known)
{
    // Cleared before anything can fail: after an early return Changes asks for a whole drawing and
    // Keep marks nothing valid.
    m_behindRead = false;
    m_unsureNow = Outside(CRect(0, 0, at.Width(), at.Height()), known);
    Picture& now = BehindNow();
    if (at.IsRectEmpty() || !now.Make(at.Width(), at.Height())) return false;
    // The flush below makes GDI finish the copy before BehindChanges reads the pixels straight
    // from memory.
    m_behindRead =
        ::BitBlt(now.dc, 0, 0, at.Width(), at.Height(), dc, at.left, at.top, SRCCOPY) != FALSE;
    ::GdiFlush();
    return m_behindRead;
}

void KeptLook::BehindChanges(std::vector<CRect>& out) const
{
    const Picture &behind = Behind(), &behindNow = BehindNow();
    const int w = behindNow.width, h = behindNow.height;
    CRect run;
    auto end = [&] {
        if (run.IsRectEmpty()) return;
        out.push_back(run);
        run = CRect();
    };
    for (int y = 0; y < h; ++y) {
        const UINT32* now = behindNow.bits + static_cast<size_t>(y) * w;
        const UINT32* before = behind.bits + static_cast<size_t>(y) * w;
        if (memcmp(now, before, static_cast<size_t>(w) * sizeof(UINT32)) == 0) {
            end();
            continue;
        }
        // The two scans need no bounds check, because memcmp has just found a difference in this
        // row. In a row 8 wide that differs at 2 and 5, left stops at 2 and right at 6.
        int left = 0, right = w;
        while (now[left] == before[left]) ++left;
        while (now[right - 1] == before[right - 1]) --right;
        const CRect row(left, y, right, y + 1);
        if (run.IsRectEmpty())
            run = row;
        else
            run.UnionRect(&run, &row);
    }
    end();
    // The key rectangles Changes has already put in `out` count here and are joined as well: seven
    // of them and two runs make nine, replaced by one rectangle.
    if (out.size() > kMostBehindChanges) {
        CRect all;
        for (const CRect& r : out) all.UnionRect(&all, &r);
        out.assign(1, all);
    }
}

bool KeptLook::Changes(const LookInputs& now, std::vector<CRect>& redraw) const
{
    redraw.clear();
    const Picture &behind = Behind(), &behindNow = BehindNow();
    if (!m_valid || !m_behindRead || !behind.bits || behind.width != behindNow.width ||
        behind.height != behindNow.height || now.width != behindNow.width ||
        now.height != behindNow.height || !now.SameWhole(m_inputs) ||
        now.keys.size() != m_inputs.keys.size())
        return false;
    // Keys are paired by index, so the same keys in another order count as changed.
    for (size_t i = 0; i < now.keys.size(); ++i) {
        const KeyLookInputs &key = now.keys[i], &before = m_inputs.keys[i];
        if (key == before) continue;
        // Another place: both where it was and where it is.
        if (key.rect != before.rect) redraw.push_back(Reach(before.rect));
        redraw.push_back(Reach(key.rect));
    }
    BehindChanges(redraw);
    const CRect look(0, 0, now.width, now.height);
    for (CRect& r : redraw) r.IntersectRect(&r, &look);
    redraw.erase(std::remove_if(redraw.begin(), redraw.end(),
                                [](const CRect& r) { return r.IsRectEmpty(); }),
                 redraw.end());
    return true;
}

bool KeptLook::Unsure(const std::vector<CRect>& area) const
{
    for (const CRect& u : m_unsure)
        for (const CRect& a : area) {
            // Rectangles that merely share an edge have an empty intersection and do not count.
            CRect meet;
            if (meet.IntersectRect(&u, &a)) return true;
        }
    return false;
}

void KeptLook::ShowBehind(HDC look, const CRect& area) const
{
    if (!m_behindRead) return;
    ::BitBlt(look, area.left, area.top, area.Width(), area.Height(), BehindNow().dc, area.left,
             area.top, SRCCOPY);
}

void KeptLook::Keep(LookInputs now)
{
    m_inputs = std::move(now);
    m_valid = m_behindRead;
    m_unsure = m_unsureNow;
    // What lay behind this look is the one to compare the next with; the
    // picture before it goes (one picture of the control's size is kept).
    if (m_valid) m_behind = 1 - m_behind;
    BehindNow().Release();
}

void KeptLook::Forget()
{
    // m_inputs keeps its old value, but Changes does not use it while m_valid is false.
    m_valid = false;
    m_behindRead = false;
    m_unsure.clear();
    m_unsureNow.clear();
    m_pictures[0].Release();
    m_pictures[1].Release();
}

}  // namespace WEXA
