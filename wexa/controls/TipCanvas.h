#pragma once
// The picture a key or frame tip paints (PaintCanvas). Internal to the
// library.
#include <optional>

#include "MRender.h"
#include "TipWindow.h"
#include "GdiOwners.h"

namespace WEXA {
namespace tipwindow {

// The picture a tip paints: a 32-bit bitmap of the window's client size in a
// memory DC. Making it validates the window's pending paint; ok() is false
// (and nothing is to be painted) when the window is minimised or empty or no
// bitmap could be made.
class PaintCanvas
{
public:
    explicit PaintCanvas(HWND hwnd) : m_hwnd(hwnd)
    {
        if (::IsIconic(hwnd)) {
            ::ValidateRect(hwnd, nullptr);
            return;
        }
        RECT client;
        ::GetClientRect(hwnd, &client);
        m_width = client.right;
        m_height = client.bottom;
        ::ValidateRect(hwnd, nullptr);
        if (m_width <= 0 || m_height <= 0) return;
        void* bits = nullptr;
        {
            gdi::WindowDC screen(hwnd);
            m_mem.Create(screen);
            m_bitmap.reset(MRender::CreateARGB32Bitmap(screen, m_width, m_height, &bits));
        }
        if (m_bitmap) m_select.emplace(m_mem, m_bitmap);
    }
    PaintCanvas(const PaintCanvas&) = delete;
    PaintCanvas& operator=(const PaintCanvas&) = delete;

    bool ok() const { return m_select.has_value(); }
    HDC dc() const { return m_mem; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Copies the picture onto the window.
    void Present()
    {
        ::GdiFlush();
        CopyToWindow(m_hwnd, m_mem, m_width, m_height);
    }

private:
    HWND m_hwnd;
    int m_width = 0, m_height = 0;
    gdi::MemoryDC m_mem;
    gdi::Bitmap m_bitmap;
    std::optional<gdi::Selection> m_select;  // undone before the bitmap and the DC go
};

}  // namespace tipwindow
}  // namespace WEXA
