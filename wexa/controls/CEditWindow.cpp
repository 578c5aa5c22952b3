// CEditWindow: the superclassed system edit that lists lay over a row for
// in-place editing.
#include "CEditWindow.h"

#include <algorithm>
#include <string>

#include "GlyphFaces.h"
#include "PaintManager.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

const UINT kReflect = 0x2000;
const UINT kBlinkTimer = 6553;
const COLORREF kSystemColours = 0xFFFFFFFF;

CString WindowText(HWND wnd)
{
    const int length = ::GetWindowTextLengthW(wnd);
    if (length <= 0) return CString();
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const int read = ::GetWindowTextW(wnd, &buffer[0], length + 1);
    return CString(buffer.c_str(), std::max(read, 0));
}

void RepaintControl(MControlFont* control)
{
    if (control && control->m_bVisible && control->m_pParent)
        control->m_pParent->OnControlUpdate(control->m_rcControl, 1, control);
}

}  // namespace

CEditWindow::CEditWindow()
    : m_pControl(nullptr),
      m_bShown(0),
      m_bBlink(0),
      m_bPassword(0),
      m_bReadOnly(0),
      m_bNumberOnly(0),
      m_nLimit(120),
      m_chPassword(0xA1F1),
      m_crBackground(0x363B3E),
      m_crText(0xFFFFFF),
      m_ppOwnerSlot(nullptr)
{}

CEditWindow::~CEditWindow() = default;

const wchar_t* CEditWindow::GetWindowClassName() const
{
    return L"FSEditWindow";
}

const wchar_t* CEditWindow::GetSuperClassName() const
{
    return L"Edit";
}

int CEditWindow::SetEditColors(COLORREF background, COLORREF text)
{
    m_crBackground = background;
    m_crText = text;
    return 1;
}

void CEditWindow::ShowEditWindow(MControlFont* control, CRect rect)
{
    m_pControl = control;
    if (!control || !control->m_pManager) return;
    PaintManager* manager = control->m_pManager;
    HWND parent = manager->GetPaintWnd();
    if (!IsLiveWindow(parent)) return;

    const CRect rc = control->m_rcControl;
    if (rect.IsRectEmpty()) {
        const int size = control->m_nFontWidth;
        rect.left = rc.left + 6;
        rect.right = rc.right - 6;
        rect.top = rc.top + (rc.Height() - size - 2) / 2;
        rect.bottom = rect.top + size + 2;
    }
    DWORD style;
    if (manager->IsLayered()) {
        POINT origin = {0, 0};
        ::ClientToScreen(parent, &origin);
        rect.OffsetRect(origin.x, origin.y);
        style = WS_POPUP | WS_VISIBLE | ES_AUTOHSCROLL;
    } else {
        style = WS_CHILD | ES_AUTOHSCROLL;
    }
    if (control->m_uAlignment & 1)
        style |= ES_CENTER;
    else if (control->m_uAlignment & 2)
        style |= ES_RIGHT;
    if (m_bPassword) style |= ES_PASSWORD;

    HWND wnd = m_hWnd;
    if (IsLiveWindow(wnd))
        ::MoveWindow(wnd, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    else
        wnd = Create(parent, L"", style, 0, rect, nullptr);
    if (!IsLiveWindow(wnd)) return;

    if (!m_hFont) {
        LOGFONTW lf = {};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        // LOGFONT holds 31 characters of the face and the terminator.
        ::lstrcpynW(lf.lfFaceName, control->m_strFontFace, LF_FACESIZE);
        lf.lfHeight = control->m_nFontWidth + 6;
        const int fontStyle = static_cast<int>(control->m_fontStyle);
        if (fontStyle & Gdiplus::FontStyleBold)
            lf.lfWeight = std::min<LONG>(lf.lfWeight + FW_BOLD, 1000);
        lf.lfItalic = (fontStyle & Gdiplus::FontStyleItalic) ? TRUE : FALSE;
        lf.lfUnderline = (fontStyle & Gdiplus::FontStyleUnderline) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        // In a face GDI has: the row's text keeps its look while it is edited.
        m_hFont.reset(MControlFont::CreateGDIFont(lf, manager, true));
    }
    ::SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.get()), TRUE);
    ::SendMessageW(wnd, EM_LIMITTEXT, static_cast<WPARAM>(std::max(m_nLimit, 0)), 0);
    if (m_bPassword) ::SendMessageW(wnd, EM_SETPASSWORDCHAR, m_chPassword, 0);
    m_strStart = control->m_strTitle;
    ::SetWindowTextW(wnd, control->m_strTitle);
    ::SendMessageW(wnd, EM_SETMODIFY, 0, 0);
    ::SendMessageW(wnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    ::EnableWindow(wnd, control->m_bEnabled ? TRUE : FALSE);
    ::SendMessageW(wnd, EM_SETREADONLY, m_bReadOnly ? TRUE : FALSE, 0);
    if (m_bNumberOnly)
        ::SetWindowLongPtrW(wnd, GWL_STYLE, ::GetWindowLongPtrW(wnd, GWL_STYLE) | ES_NUMBER);
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    ::SetFocus(wnd);
    ::SendMessageW(wnd, EM_SETSEL, 0, -1);
    FitFaceToText();
    m_bShown = 1;
}

void CEditWindow::FitFaceToText()
{
    if (!m_hFont || !IsLiveWindow(m_hWnd)) return;
    LOGFONTW lf = {};
    if (!::GetObjectW(m_hFont.get(), sizeof(lf), &lf)) return;
    const CString text = WindowText(m_hWnd);
    const wchar_t* chars = text;
    const int length = text.GetLength();
    HFONT wanted = m_hFont.get();
    const GlyphFaces::Ranges* own = GlyphFaces::FaceRanges(lf.lfFaceName);
    if (own && length > 0 && !GlyphFaces::Covers(*own, chars, length)) {
        const std::wstring face = GlyphFaces::SignFaceFor(chars, length);
        if (!face.empty() && face != m_strTextFace) {
            ::lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
            m_hTextFont.reset(::CreateFontIndirectW(&lf));
            m_strTextFace = m_hTextFont ? face : std::wstring();
        }
        if (!face.empty() && m_hTextFont) wanted = m_hTextFont.get();
    }
    if (reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) != wanted)
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
}

// Return ends the edit as a click elsewhere does: the list loses the focus,
// which commits the text (or leaves the row as it was) and hides the box, and
// the keyboard goes back to the list's window. Then the key goes on to that
// window, as every single-line field passes Return and Esc up: in a dialog
// they are its OK and Cancel.
void CEditWindow::FinishEdit(UINT key, LPARAM keyData)
{
    MControlFont* control = m_pControl;
    if (!control || !m_bShown) return;
    HWND host = control->m_pManager ? control->m_pManager->GetPaintWnd() : nullptr;
    HWND self = m_hWnd;
    control->SetControlFocus(0);
    // The commit may have run a handler that destroyed this window (and this
    // object with it): from here on only the saved handles are used, never a
    // member (the object's memory may hold another object by now).
    if (!IsLiveWindow(host)) return;
    if (::GetFocus() == self) ::SetFocus(host);
    ::SendMessageW(host, WM_KEYDOWN, key, keyData);
}

LONG CEditWindow::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    switch (msg) {
        case WM_KILLFOCUS: ::DefWindowProcW(m_hWnd, msg, wparam, lparam); break;
        case WM_KEYDOWN:
            if (wparam == VK_RETURN) {
                FinishEdit(VK_RETURN, lparam);
                return 0;
            }
            // Esc ends the edit with the text it began with: nothing changes.
            if (wparam == VK_ESCAPE) {
                if (m_bShown) ::SetWindowTextW(m_hWnd, m_strStart);
                FinishEdit(VK_ESCAPE, lparam);
                return 0;
            }
            // Ctrl+A selects the whole text (the system's single-line edit
            // leaves that to its owner).
            if (wparam == 'A' && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0) {
                ::SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_CHAR:
            // The characters of Return, Esc and Ctrl+A: handled above, never typed.
            if (wparam == L'\r' || wparam == 0x1B || wparam == 0x01) return 0;
            break;
        case WM_PAINT:
            if (PaintOwnSelection()) return 0;
            break;
        case WM_TIMER:
            if (wparam != kBlinkTimer) break;
            m_bBlink = !m_bBlink;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        case WM_PRINT:
            if (m_pControl && m_pControl->m_pManager && m_pControl->m_pManager->IsLayered())
                return 0;
            break;
        case WM_COMMAND + kReflect:
            if (HIWORD(wparam) == EN_CHANGE) {
                FitFaceToText();
                MControlFont* control = m_pControl;
                if (m_bShown && control) {
                    const CString text = WindowText(m_hWnd);
                    if (text != control->m_strTitle) {
                        control->SetTitle(text);
                        if (control->m_pParent)
                            control->m_pParent->OnBaseMessage(control->m_nID, 26, 0, 0);
                        RepaintControl(control);
                    }
                }
            } else if (HIWORD(wparam) == EN_UPDATE) {
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
            }
            break;
        case WM_CTLCOLOREDIT + kReflect:
        case WM_CTLCOLORSTATIC + kReflect: {
            if (m_crBackground == kSystemColours) return 0;
            HDC dc = reinterpret_cast<HDC>(wparam);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, m_crText & 0xFFFFFF);
            if (!m_hBkBrush) m_hBkBrush.reset(::CreateSolidBrush(m_crBackground));
            return static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_hBkBrush.get()));
        }
        default: break;
    }
    return MWindow::OnWindowMessage(msg, wparam, lparam);
}

// The system edit draws the box into a picture (on the box's background),
// then the selected run, drawn in the system's highlight colours, is drawn
// again in the selection colour behind the box's text colour: each pixel keeps
// its share of text and background (the glyphs' smoothed edges with it).
bool CEditWindow::PaintOwnSelection()
{
    if (m_crSelection == kSystemColours || m_crBackground == kSystemColours) return false;
    DWORD from = 0, to = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    if (from >= to || w <= 0 || h <= 0) return false;

    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = picture && bits ? ::CreateCompatibleDC(dc) : nullptr;
    if (!memory) {
        MWindow::OnWindowMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    } else {
        HGDIOBJ old = ::SelectObject(memory, picture);
        auto* pixels = static_cast<DWORD*>(bits);
        const DWORD back = (GetRValue(m_crBackground) << 16) | (GetGValue(m_crBackground) << 8) |
                           GetBValue(m_crBackground);
        std::fill(pixels, pixels + static_cast<size_t>(w) * h, back);
        MWindow::OnWindowMessage(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
        ::GdiFlush();
        const int length = ::GetWindowTextLengthW(m_hWnd);
        auto xOf = [&](DWORD index) {
            if (static_cast<int>(index) >= length) return w;
            const LRESULT at = ::SendMessageW(m_hWnd, EM_POSFROMCHAR, index, 0);
            return at == -1 ? w : static_cast<int>(static_cast<short>(LOWORD(at)));
        };
        const int left = std::max(0, xOf(from)), right = std::min(w, xOf(to));
        const COLORREF high = ::GetSysColor(COLOR_HIGHLIGHT);
        const COLORREF highText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        const double hr = GetRValue(high), hg = GetGValue(high), hb = GetBValue(high);
        const double dr = GetRValue(highText) - hr, dg = GetGValue(highText) - hg,
                     db = GetBValue(highText) - hb;
        const double span = dr * dr + dg * dg + db * db;
        const double sr = GetRValue(m_crSelection), sg = GetGValue(m_crSelection),
                     sb = GetBValue(m_crSelection);
        const double tr = GetRValue(m_crText) - sr, tg = GetGValue(m_crText) - sg,
                     tb = GetBValue(m_crText) - sb;
        for (int y = 0; span > 0 && y < h; ++y) {
            for (int x = left; x < right; ++x) {
                DWORD& p = pixels[static_cast<size_t>(y) * w + x];
                const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                double t = ((r - hr) * dr + (g - hg) * dg + (b - hb) * db) / span;
                t = std::min(1.0, std::max(0.0, t));
                const double er = r - (hr + t * dr), eg = g - (hg + t * dg), eb = b - (hb + t * db);
                // Only the highlight's pixels: the box's own background and
                // text beside the run stay as drawn.
                if (er * er + eg * eg + eb * eb > 24.0 * 24.0) continue;
                const auto channel = [t](double base, double towards) {
                    return static_cast<DWORD>(base + t * towards + 0.5) & 0xFF;
                };
                p = (channel(sr, tr) << 16) | (channel(sg, tg) << 8) | channel(sb, tb);
            }
        }
        ::BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    if (picture) ::DeleteObject(picture);
    ::EndPaint(m_hWnd, &ps);
    return true;
}

void CEditWindow::OnDestroyMessage(HWND)
{
    RepaintControl(m_pControl);
    m_hBkBrush.reset();
    if (m_ppOwnerSlot && *m_ppOwnerSlot == this) *m_ppOwnerSlot = nullptr;
    m_ppOwnerSlot = nullptr;
    delete this;
}

}  // namespace WEXA
