// CTxtWinHost: the ITextHost of the windowless rich edit, the text services'
// creation and the calls it forwards.
#include "CTxtWinHost.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "MRichEdit.h"
#include "MScroll.h"
#include "PaintManager.h"
#include "GdiOwners.h"
#include "framework/WindowUtil.h"

namespace WEXA {

// Lets the system's windowless rich edit services work inside an MRichEdit control. Create builds
// the host, fills in default formats and styles and creates the services, which then call back
// through the ITextHost methods for their settings and for caret, timers, scroll bars and
// repainting. Those calls go on to the control or its PaintManager. The setters work the other
// way: they change the stored value first and then notify the services, which read it back from
// the host. Shutdown breaks both links, and the reference count decides when the host is deleted.
const IID IID_ITextServicesWexa = {
    0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
const IID IID_ITextHostWexa = {
    0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};

namespace {

// The style bits that TxGetScrollBars passes on; the others in m_dwStyle are kept from the
// services there.
const DWORD kScrollBarStyles =
    WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// Turns pure black into RGB(1, 0, 0), which looks the same but is not zero. Other colours pass
// unchanged.
COLORREF NotBlack(COLORREF color)
{
    return color == 0 ? RGB(1, 0, 0) : color;
}

int DeviceLogPixels(HWND wnd, int index)
{
    gdi::WindowDC dc(IsLiveWindow(wnd) ? wnd : nullptr);
    int value = dc ? ::GetDeviceCaps(dc, index) : 96;
    // Callers divide by this value, so a missing DC or a zero answer becomes 96.
    return value > 0 ? value : 96;
}

// Fills the face, height and effects of a character format from a LOGFONT.
void FormatFromLogFont(CHARFORMAT2W& cf, const LOGFONTW& lf, int logPixelsY)
{
    // Turns pixels into twips, 1440 to the inch. A LOGFONT gives a character height as a negative
    // number: -16 at 96 dpi becomes -16 * -1440 / 96 = 240 twips, or 12 points. The long long
    // keeps the product from overflowing.
    cf.yHeight = static_cast<LONG>(static_cast<long long>(lf.lfHeight) * -1440 / logPixelsY);
    if (lf.lfWeight >= FW_BOLD) cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) cf.dwEffects |= CFE_UNDERLINE;
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    // The face field holds 32 characters: at most 31 and the terminator.
    lstrcpynW(cf.szFaceName, lf.lfFaceName, LF_FACESIZE);
}

}  // namespace

CTxtWinHost::CreateTextServicesFn CTxtWinHost::GetCreateTextServices()
{
    // Looked up once per process. The modules are not freed, so the pointer stays valid. If both
    // fail, the null is kept too and Init fails from then on.
    static CreateTextServicesFn create = [] {
        // Msftedit.dll where it exists (Windows); Wine ships the services in
        // riched20.dll.
        HMODULE module = ::LoadLibraryW(L"Msftedit.dll");
        FARPROC proc = module ? ::GetProcAddress(module, "CreateTextServices") : nullptr;
        if (!proc) {
            module = ::LoadLibraryW(L"riched20.dll");
            proc = module ? ::GetProcAddress(module, "CreateTextServices") : nullptr;
        }
        return reinterpret_cast<CreateTextServicesFn>(reinterpret_cast<void*>(proc));
    }();
    return create;
}

CTxtWinHost::CTxtWinHost()
    : m_pControl(nullptr),
      m_cRefs(0),
      m_pServices(nullptr),
      m_dwStyle(0),
      m_dwFlags(0),
      m_nCaretWidth(0),
      m_nCaretHeight(0),
      m_nCaretWidthAlt(0),
      m_nCaretHeightAlt(0),
      m_nSelBarWidth(0),
      m_nMaxLength(0x7FFF),
      m_dwEventMask(0),
      m_nCharFormatIndex(0),
      m_nParaFormatIndex(0),
      m_rcClient{0, 0, 0, 0},
      m_sizelExtent{0, 0},
      m_cf{},
      m_pf{},
      m_nAccelPos(-1),
      m_chPassword(0)
{}

CTxtWinHost::~CTxtWinHost()
{
    Shutdown();
}

// The host returned carries one reference, which the caller has to release. On failure nothing is
// left for the caller to clean up.
CTxtWinHost* CTxtWinHost::Create(MRichEdit* control, const CREATESTRUCTW* create)
{
    CTxtWinHost* host = new CTxtWinHost();
    if (!host->Init(control, create)) {
        host->Shutdown();
        // The services may still hold references to the host they were given;
        // it goes when the last of them is released.
        host->Release();
        return nullptr;
    }
    return host;
}

bool CTxtWinHost::Init(MRichEdit* control, const CREATESTRUCTW* create)
{
    // Set first, as the window, resolution and layered queries below all go through the control.
    m_pControl = control;
    // The count must be 1 before the host is handed to the services: an AddRef and Release pair
    // starting from 0 would delete it while it is still being set up.
    m_cRefs = 1;

    // Default character format from the control's font.
    m_cf.cbSize = sizeof(CHARFORMAT2W);
    m_cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE |
                  CFM_OFFSET | CFM_CHARSET;
    if (gdi::Font font{control->GetDefaultFont()}) {
        LOGFONTW lf = {};
        ::GetObjectW(font, sizeof(lf), &lf);
        FormatFromLogFont(m_cf, lf, GetLogPixelsY());
    }
    m_cf.yOffset = 0;
    COLORREF color = control->GetTextColor();
    m_cf.crTextColor = IsLayered() ? NotBlack(color) : color;

    // Default paragraph format.
    m_pf.cbSize = sizeof(PARAFORMAT2);
    m_pf.dwMask = PFM_ALL;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // One tab stop at 720 twips, half an inch.
    m_pf.rgxTabs[0] = 720;

    m_dwStyle = ES_MULTILINE;
    if (control->IsRich()) m_dwFlags |= kRich;
    // A limit of zero or less means the default of 0x7FFF characters.
    m_nMaxLength = control->GetLimitText() > 0 ? control->GetLimitText() : 0x7FFF;
    if (create) {
        // The caller's styles replace the multiline default altogether. Lines wrap when neither
        // horizontal scrolling style is asked for.
        m_dwStyle = static_cast<DWORD>(create->style);
        if (!(m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL))) m_dwFlags |= kWordWrap;
    }
    if (m_dwStyle & ES_CENTER)
        m_pf.wAlignment = PFA_CENTER;
    else if (m_dwStyle & ES_RIGHT)
        m_pf.wAlignment = PFA_RIGHT;
    m_dwFlags |= kInPlaceActive;
    // The field always draws its face beneath the text, so the services must
    // never paint a background. Wine's services read the back style once,
    // when they are created: answer transparent from the start (the field's
    // transparent update right after creation says the same again).
    m_dwFlags |= kTransparent;

    CreateTextServicesFn createServices = GetCreateTextServices();
    if (!createServices) return false;
    IUnknown* unknown = nullptr;
    // The services can ask the host for formats, styles and property bits while they are being
    // created, so the fields above have to be complete by now.
    if (FAILED(createServices(nullptr, this, &unknown)) || !unknown) return false;
    HRESULT hr =
        unknown->QueryInterface(IID_ITextServicesWexa, reinterpret_cast<void**>(&m_pServices));
    // m_pServices has its own reference from QueryInterface, so the first one is given back
    // whether or not that succeeded.
    unknown->Release();
    if (FAILED(hr) || !m_pServices) {
        m_pServices = nullptr;
        return false;
    }
    // The window name becomes the first text. A null or empty name leaves the field empty.
    if (create && create->lpszName && *create->lpszName) {
        if (FAILED(m_pServices->TxSetText(create->lpszName))) return false;
    }
    return true;
}

// Can be called more than once: without services it just drops the control. Create calls it after
// a failed Init, and the destructor calls it again.
void CTxtWinHost::Shutdown()
{
    ITextServices* services = m_pServices;
    if (!services) {
        m_pControl = nullptr;
        return;
    }
    // Deactivation may still call back (caret, timers): the control is there.
    services->OnTxInPlaceDeactivate();
    m_dwFlags &= ~kInPlaceActive;
    // Both pointers are cleared before the release, so a callback made during it finds no control,
    // and Notify does nothing.
    m_pControl = nullptr;
    m_pServices = nullptr;
    services->Release();
}

// ---- IUnknown ----

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITextHostWexa)) {
        AddRef();
        *object = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return ++m_cRefs;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    const ULONG left = --m_cRefs;
    // The count is returned from the local copy, because the members are gone after the delete.
    if (left == 0) delete this;
    return left;
}

// ---- helpers ----

HWND CTxtWinHost::HostWindow() const
{
    // Null while the control has no manager and after Shutdown; callers test for it.
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    return manager ? manager->GetPaintWnd() : nullptr;
}

bool CTxtWinHost::IsLayered() const
{
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    return manager && manager->IsLayered();
}

int CTxtWinHost::GetLogPixelsX()
{
    return DeviceLogPixels(HostWindow(), LOGPIXELSX);
}

int CTxtWinHost::GetLogPixelsY()
{
    return DeviceLogPixels(HostWindow(), LOGPIXELSY);
}

// bit names the properties that changed and value gives their new setting. Before the services
// exist this does nothing, so setters may be used early.
void CTxtWinHost::Notify(DWORD bit, DWORD value)
{
    if (m_pServices) m_pServices->OnTxPropertyBitsChange(bit, value);
}

// ---- ITextHost ----

HDC CTxtWinHost::TxGetDC()
{
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    // The DC belongs to the manager and is just lent out, so TxReleaseDC has nothing to free.
    return manager ? manager->GetPaintDC() : nullptr;
}

INT CTxtWinHost::TxReleaseDC(HDC)
{
    return 1;
}

WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show)
{
    if (!m_pControl) return 1;
    const int visible = show ? 1 : 0;
    auto apply = [&](MScroll* scroll) {
        // A bar that is missing or already as wanted is left alone, which avoids needless updates.
        if (!scroll || scroll->m_bVisible == visible) return false;
        scroll->SetControlVisible(visible);
        m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        return true;
    };
    if (bar == SB_VERT || bar == SB_BOTH) {
        apply(m_pControl->m_pScrollVertical);
        // The control is given its own rectangle again so that it can lay itself out for the
        // vertical bar. This is done even when the visibility did not change.
        if (bar == SB_VERT) m_pControl->SetControlRect(m_pControl->GetRect());
    }
    if (bar == SB_HORZ || bar == SB_BOTH) apply(m_pControl->m_pScrollHorizontal);
    return 1;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT bar, INT arrows)
{
    if (!m_pControl) return 1;
    // Disabling both arrows hides the bar here. Any other value, even one that disables a single
    // arrow, shows it.
    const int visible = arrows == ESB_DISABLE_BOTH ? 0 : 1;
    auto apply = [&](MScroll* scroll) {
        if (!scroll || scroll->m_bVisible == visible) return;
        scroll->SetControlVisible(visible);
        m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
    };
    if (bar == SB_VERT) apply(m_pControl->m_pScrollVertical);
    if (bar == SB_HORZ) apply(m_pControl->m_pScrollHorizontal);
    // A request for both bars does nothing unless the control has both.
    if (bar == SB_BOTH && m_pControl->m_pScrollVertical && m_pControl->m_pScrollHorizontal) {
        apply(m_pControl->m_pScrollVertical);
        apply(m_pControl->m_pScrollHorizontal);
    }
    return 1;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL)
{
    if (!m_pControl) return 1;
    // Computed in 64 bits, as the difference of two 32-bit positions may not fit in 32.
    const long long span = static_cast<long long>(maxPos) - minPos;
    if (bar == SB_VERT) {
        MScroll* scroll = m_pControl->m_pScrollVertical;
        if (!scroll) return 1;
        const long long height = m_rcClient.bottom - m_rcClient.top;
        // The bar is needed when the range is larger than the visible height: 0 to 500 in a client
        // area 200 high shows it with range 500, while 0 to 150 hides it. The horizontal branch
        // does the same with the width.
        if (span - height > 0) {
            scroll->SetScrollMaxRange(static_cast<int>(span));
            if (!scroll->m_bVisible) scroll->SetControlVisible(1);
            m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        } else if (scroll->m_bVisible) {
            scroll->SetControlVisible(0);
            m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        }
    } else if (bar == SB_HORZ) {
        MScroll* scroll = m_pControl->m_pScrollHorizontal;
        if (!scroll) return 1;
        const long long width = m_rcClient.right - m_rcClient.left;
        if (span - width > 0) {
            if (!scroll->m_bVisible) scroll->SetControlVisible(1);
            scroll->SetScrollMaxRange(static_cast<int>(span));
            m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        } else if (scroll->m_bVisible) {
            scroll->SetControlVisible(0);
            m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        }
    }
    return 1;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, WINBOOL)
{
    if (!m_pControl) return 1;
    if (bar == SB_VERT) {
        MScroll* scroll = m_pControl->m_pScrollVertical;
        // While the bar reports a change of its own, the position from the services is not written
        // into it.
        if (!scroll || scroll->IsChangeing()) return 1;
        scroll->SetScrollCurrentPosEx(pos);
        m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
        // Setting a position also brings up a hidden vertical bar; a hidden horizontal one stays
        // hidden.
        if (!scroll->m_bVisible) scroll->SetControlVisible(1);
    } else if (bar == SB_HORZ) {
        MScroll* scroll = m_pControl->m_pScrollHorizontal;
        if (!scroll || scroll->IsChangeing()) return 1;
        scroll->SetScrollCurrentPos(pos);
        if (scroll->m_bVisible) m_pControl->OnControlUpdate(scroll->m_rcControl, 1, scroll);
    }
    return 1;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, WINBOOL)
{
    HWND wnd = HostWindow();
    if (!IsLiveWindow(wnd)) return;
    // A layered window is invalidated as a whole, whatever rectangle was given. Otherwise a null
    // rectangle stands for the text area, not for the whole window.
    if (IsLayered()) {
        ::InvalidateRect(wnd, nullptr, TRUE);
        return;
    }
    ::InvalidateRect(wnd, rect ? rect : &m_rcClient, FALSE);
}

void CTxtWinHost::TxViewChange(WINBOOL update)
{
    if (!m_pControl) return;
    // The control hears of the change before the text area is invalidated.
    m_pControl->OnTxViewChanged(update);
    TxInvalidateRect(nullptr, FALSE);
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height)
{
    // The size is kept even if no caret can be made.
    m_nCaretWidth = width;
    m_nCaretHeight = height;
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    if (!manager) return FALSE;
    // In a layered window the manager supplies the caret; other windows use the system caret.
    // TxShowCaret and TxSetCaretPos split the same way.
    if (manager->IsLayered()) return manager->CreateCaret(bitmap, width, height);
    HWND wnd = manager->GetPaintWnd();
    return IsLiveWindow(wnd) ? ::CreateCaret(wnd, bitmap, width, height) : FALSE;
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show)
{
    if (show)
        m_dwFlags |= kCaretShown;
    else
        m_dwFlags &= ~kCaretShown;
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    if (!manager) return FALSE;
    if (!manager->IsLayered()) {
        HWND wnd = manager->GetPaintWnd();
        if (!IsLiveWindow(wnd)) return FALSE;
        return show ? ::ShowCaret(wnd) : ::HideCaret(wnd);
    }
    // If this control owns the caret but is read-only, hidden or disabled, the caret stays off
    // even when the services ask for it.
    if (manager->GetCurrentCaretObject() == m_pControl &&
        (m_pControl->IsReadOnly() || !m_pControl->IsVisible() || !m_pControl->IsEnabled()))
        return manager->ShowCaret(0);
    return manager->ShowCaret(show == 1 ? 1 : 0);
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    if (!manager) return FALSE;
    if (manager->IsLayered()) return manager->SetCaretPos(m_pControl, x, y);
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout)
{
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    if (!manager) return FALSE;
    m_dwFlags |= kTimer;
    // The timer is set for the control and the id together, and TxKillTimer must name the same
    // pair. An answer other than 1 from the manager counts as failure.
    return manager->SetTimer(m_pControl, id, timeout) == 1 ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT id)
{
    PaintManager* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    if (manager) manager->KillTimer(m_pControl, id);
    m_dwFlags &= ~kTimer;
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture)
{
    HWND wnd = HostWindow();
    if (IsLiveWindow(wnd)) {
        if (capture)
            ::SetCapture(wnd);
        else
            ::ReleaseCapture();
    }
    // The flag records what was asked for, even when there was no live window to capture with.
    if (capture)
        m_dwFlags |= kCaptured;
    else
        m_dwFlags &= ~kCaptured;
}

void CTxtWinHost::TxSetFocus()
{
    if (m_pControl) m_pControl->SetControlFocus(1);
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL)
{
    ::SetCursor(cursor);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT point)
{
    HWND wnd = HostWindow();
    return IsLiveWindow(wnd) ? ::ScreenToClient(wnd, point) : FALSE;
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT point)
{
    HWND wnd = HostWindow();
    return IsLiveWindow(wnd) ? ::ClientToScreen(wnd, point) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG*)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect)
{
    if (rect) *rect = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rect)
{
    if (rect) *rect = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format)
{
    // Hands out a pointer to the host's own structure, so it is valid as long as the host is. The
    // longer CHARFORMAT2W begins with the fields of CHARFORMATW, and cbSize tells the services
    // which one they have. TxGetParaFormat relies on the same layout rule.
    if (format) *format = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format)
{
    if (format) *format = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index)
{
    // System colours get the black replacement in every window, layered or not.
    return NotBlack(::GetSysColor(index));
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style)
{
    if (style) *style = (m_dwFlags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length)
{
    if (length) *length = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars)
{
    if (bars) *bars = m_dwStyle & kScrollBarStyles;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch)
{
    if (ch) *ch = m_chPassword;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos)
{
    if (pos) *pos = m_nAccelPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent)
{
    if (extent) *extent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*)
{
    return S_OK;
}

// Builds the answer from two places, the window styles in m_dwStyle and the host's own m_dwFlags.
// Hiding the selection is the reverse of ES_NOHIDESEL. Only the bits in mask are returned.
HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits)
{
    DWORD result = 0;
    if (m_dwFlags & kRich) result |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE) result |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY) result |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD) result |= TXTBIT_USEPASSWORD;
    if (!(m_dwStyle & ES_NOHIDESEL)) result |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & kAutoWordSel) result |= TXTBIT_AUTOWORDSEL;
    if (m_dwFlags & kWordWrap) result |= TXTBIT_WORDWRAP;
    if (m_dwFlags & kAllowBeep) result |= TXTBIT_ALLOWBEEP;
    if (m_dwFlags & kSaveSelection) result |= TXTBIT_SAVESELECTION;
    if (bits) *bits = result & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data)
{
    // The requested right and bottom are used as width and height from the present corner: 300 and
    // 40 with the area at (10, 5) give a rectangle from (10, 5) to (310, 45). The control gets the
    // notification after the resize.
    if (code == EN_REQUESTRESIZE && data) {
        const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
        RECT rect = m_rcClient;
        rect.right = rect.left + request->rc.right;
        rect.bottom = rect.top + request->rc.bottom;
        SetClientRect(rect);
    }
    if (m_pControl) m_pControl->OnTxNotify(code, data);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext()
{
    // No input context is offered to the services, so the release below has nothing to do.
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width)
{
    if (width) *width = m_nSelBarWidth;
    return S_OK;
}

// ---- host operations ----

void CTxtWinHost::SetClientRect(const RECT& rect)
{
    m_rcClient = rect;
    // The extent is in hundredths of a millimetre, 2540 to the inch: 96 pixels at 96 dpi give
    // 2540. It is worked out before the notice because the services read rectangle and extent
    // back.
    m_sizelExtent.cx = ::MulDiv(rect.right - rect.left, 2540, GetLogPixelsX());
    m_sizelExtent.cy = ::MulDiv(rect.bottom - rect.top, 2540, GetLogPixelsY());
    // Windows' services lay out again on the view-inset bit; Wine's riched20
    // reads the client rectangle again only on the client-rectangle bit.
    const DWORD bits = TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE;
    Notify(bits, bits);
}

void CTxtWinHost::SetFont(HFONT font)
{
    if (!font) return;
    LOGFONTW lf = {};
    // A handle that is not a font leaves the format as it was and sends no notice.
    if (!::GetObjectW(font, sizeof(lf), &lf)) return;
    const int logPixelsY = GetLogPixelsY();
    // The same conversion as in FormatFromLogFont: -13 at 96 dpi gives 195 twips, or 9.75 points.
    m_cf.yHeight = static_cast<LONG>(static_cast<long long>(lf.lfHeight) * -1440 / logPixelsY);
    if (lf.lfWeight > 699) m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) m_cf.dwEffects |= CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    lstrcpynW(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE);
    Notify(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetColor(COLORREF color)
{
    m_cf.crTextColor = NotBlack(color);
    Notify(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetMaxLength(int length)
{
    // Zero or less restores the default of 0x7FFF, as Init does.
    m_nMaxLength = length > 0 ? length : 0x7FFF;
    Notify(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

void CTxtWinHost::SetReadOnly(bool readOnly)
{
    if (readOnly)
        m_dwStyle |= ES_READONLY;
    else
        m_dwStyle &= ~static_cast<DWORD>(ES_READONLY);
    // The style is changed before the notice, since TxGetPropertyBits answers from it. SetPassword
    // and SetRichText keep the same order.
    Notify(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetPassword(bool password)
{
    if (password)
        m_dwStyle |= ES_PASSWORD;
    else
        m_dwStyle &= ~static_cast<DWORD>(ES_PASSWORD);
    Notify(TXTBIT_USEPASSWORD, password ? TXTBIT_USEPASSWORD : 0);
}

void CTxtWinHost::SetRichText(bool rich)
{
    if (rich)
        m_dwFlags |= kRich;
    else
        m_dwFlags &= ~kRich;
    Notify(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetWordWrap(bool wrap)
{
    Notify(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetTransparent()
{
    m_dwFlags |= kTransparent;
    // TxGetBackStyle answers from the flag, so it is set before the services are told.
    Notify(TXTBIT_BACKSTYLECHANGE, 0);
}

bool CTxtWinHost::DoInPlaceActivate()
{
    // Set ahead of the call, as the services may call back during activation, and taken back if
    // they are missing or refuse.
    m_dwFlags |= kInPlaceActive;
    if (!m_pServices || FAILED(m_pServices->OnTxInPlaceActivate(nullptr))) {
        m_dwFlags &= ~kInPlaceActive;
        return false;
    }
    return true;
}

// Replaces the stored default as a whole, cbSize and dwMask included, so the caller must fill
// those in. No notice goes out, unlike in SetFont and SetColor.
void CTxtWinHost::SetCharFormat(const CHARFORMAT2W& format)
{
    m_cf = format;
}

void CTxtWinHost::SetParaFormat(const PARAFORMAT2& format)
{
    m_pf = format;
}

// Feeds a rich edit stream from the FILE in the cookie. Returning 0 tells the services to go on,
// and a count of 0 bytes in done ends the stream; a null file therefore reads as empty. The caller
// opens and closes the file.
DWORD CALLBACK CTxtWinHost::ReadCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    FILE* file = reinterpret_cast<FILE*>(cookie);
    const size_t read =
        (file && count > 0) ? fread(buffer, 1, static_cast<size_t>(count), file) : 0;
    if (done) *done = static_cast<LONG>(read);
    return 0;
}

// The writing counterpart. The number of bytes really written goes back through done, while the
// return value stays 0 even for a null file.
DWORD CALLBACK CTxtWinHost::WriteCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    FILE* file = reinterpret_cast<FILE*>(cookie);
    const size_t written =
        (file && count > 0) ? fwrite(buffer, 1, static_cast<size_t>(count), file) : 0;
    if (done) *done = static_cast<LONG>(written);
    return 0;
}

}  // namespace WEXA
