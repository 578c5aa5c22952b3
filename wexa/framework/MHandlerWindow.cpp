// MHandlerWindow: the message switch of the library's windows and the
// handlers that do nothing.
#include "MHandlerWindow.h"

#include "TipWindow.h"

namespace WEXA {

// Routes window messages to one handler per message and gives those handlers bodies that do no
// work and return a constant. A message enters through DispatchHandlers, which unpacks its
// parameters, calls the matching handler and reports through `answered` whether the caller should
// take the returned value as final. Key presses go on to OnDialogKey, and from there to OnOK or
// OnCancel, when OnKeyDown does not take them. Closing runs through the message queue: the two
// close methods post WM_CLOSE, which comes back later as OnClose.
MHandlerWindow::MHandlerWindow() = default;
MHandlerWindow::~MHandlerWindow() = default;

// The return value counts only when `answered` is true, which happens for WM_ERASEBKGND, WM_USER +
// 66 and a key that was taken. For the rest the handler runs, its result is dropped and 0 comes
// back with `answered` false, so the caller must test the flag and not the 0.
LONG MHandlerWindow::DispatchHandlers(UINT msg, UINT_PTR wparam, LONG_PTR lparam, bool& answered,
                                      DispatchExtras extras)
{
    // The casts to short keep the sign: a low word of 0xFFFB is x = -5, not 65531. Such points
    // occur while the mouse is captured and leaves the window to the left or above.
    const CPoint point(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
    answered = false;
    switch (msg) {
        // Answering 1 tells Windows the background is done, so the class brush is not painted and
        // OnPaint has to cover the whole area.
        case WM_ERASEBKGND: answered = true; return 1;
        case WM_USER + 66: answered = true; return OnUserCloseWindow(wparam, lparam);
        case WM_CREATE: OnCreate(reinterpret_cast<CREATESTRUCTW*>(lparam)); break;
        case WM_DESTROY: OnDestroy(); break;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wparam), static_cast<short>(LOWORD(lparam)),
                   static_cast<short>(HIWORD(lparam)));
            break;
        case WM_PAINT: OnPaint(); break;
        case WM_CLOSE: OnClose(); break;
        case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lparam)); break;
        case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lparam)); break;
        case WM_NCACTIVATE: OnNcActivate(static_cast<int>(wparam)); break;
        case WM_TIMER: OnTimer(static_cast<UINT>(wparam)); break;
        case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wparam), point); break;
        case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wparam), point); break;
        case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wparam), point); break;
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wparam), point); break;
        case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wparam), point); break;
        case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wparam), point); break;
        case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wparam), point); break;
        case WM_MOUSEHOVER: OnMouseHover(wparam, lparam); break;
        case WM_MOUSELEAVE: OnMouseLeave(wparam, lparam); break;
        // OnDialogKey runs only when OnKeyDown returned 0. The low word of lparam is the repeat
        // count, the high word holds the scan code and flags.
        case WM_KEYDOWN:
            // A key the window's own handler, or its OK or Cancel, takes goes
            // no further.
            if (OnKeyDown(static_cast<UINT>(wparam), LOWORD(lparam), HIWORD(lparam)) ||
                OnDialogKey(static_cast<UINT>(wparam))) {
                answered = true;
                return 0;
            }
            break;
        default:
            // Without this bit the three messages below call no handler at all. The window handle
            // in wparam is the other party of the focus change and may be null.
            if (extras & kFocusAndNcDestroy) {
                if (msg == WM_SETFOCUS)
                    OnSetFocus(reinterpret_cast<HWND>(wparam));
                else if (msg == WM_KILLFOCUS)
                    OnKillFocus(reinterpret_cast<HWND>(wparam));
                else if (msg == WM_NCDESTROY)
                    PostNcDestroy();
            }
            break;
    }
    return 0;
}

// Returns nonzero only if OnOK or OnCancel does, so with the bodies below Enter and Esc stay
// unanswered. FocusKeepsKey is asked first and can hold both keys back from them.
int MHandlerWindow::OnDialogKey(UINT key)
{
    if (key != VK_RETURN && key != VK_ESCAPE) return 0;
    if (FocusKeepsKey(key)) return 0;
    return key == VK_RETURN ? OnOK() : OnCancel();
}

void MHandlerWindow::ApplyToolWindowStyles()
{
    tipwindow::ApplyToolWindowStyles(m_hWnd);
}

void MHandlerWindow::SetupRoundRegion(int corner)
{
    tipwindow::SetupRoundRegion(m_hWnd, corner);
}

void MHandlerWindow::ReapplyFrame(WINDOWPOS* pos)
{
    if (!pos || !IsValid() || m_bReapplyingFrame) return;
    // The calls below are synchronous and may lead back here through the window's own position
    // handlers; the flag ends such a nested call at once. It is cleared only after the last of
    // them.
    m_bReapplyingFrame = true;
    // No size, no move, no activation, frame changed, no changing.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, 0x433);
    ::SendMessageW(m_hWnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
    ::SendMessageW(m_hWnd, WM_SIZE, 0, MAKELPARAM(pos->cx, pos->cy));
    // This passes the size as full ints, while the message before it packs each into 16 bits. If
    // that message also reaches DispatchHandlers, OnSize runs twice, so it must bear being
    // repeated.
    OnSize(0, pos->cx, pos->cy);
    m_bReapplyingFrame = false;
}

// Posts the close instead of sending it, so the sender gets its 1 before the window starts
// closing. The 1 also comes back when no window is present.
LONG MHandlerWindow::OnUserCloseWindow(UINT_PTR wparam, LONG_PTR lparam)
{
    if (IsPresent()) ::PostMessageW(m_hWnd, WM_CLOSE, wparam, lparam);
    return 1;
}
// Returns while the window still exists; WM_CLOSE is handled once the message loop reaches it, so
// a handler may call this and finish its own work.
void MHandlerWindow::CloseWindow()
{
    if (IsPresent()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}
// DispatchHandlers drops this result, so a -1 returned here does not stop the creation through
// that path.
int MHandlerWindow::OnCreate(CREATESTRUCTW*)
{
    return 0;
}
int MHandlerWindow::OnSize(UINT, int, int)
{
    return 0;
}
int MHandlerWindow::OnMouseMove(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnMouseLeave(UINT_PTR, LONG_PTR)
{
    return 0;
}
int MHandlerWindow::OnMouseHover(UINT_PTR, LONG_PTR)
{
    return 0;
}
// DispatchHandlers has no case for the wheel and does not call this handler.
int MHandlerWindow::OnMouseWheel(UINT, short, CPoint)
{
    return 0;
}
int MHandlerWindow::OnLButtonDown(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnLButtonUp(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnLButtonDblClk(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnRButtonDown(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnRButtonUp(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnRButtonDblClk(UINT, CPoint)
{
    return 0;
}
int MHandlerWindow::OnKeyDown(UINT, UINT, UINT)
{
    return 0;
}
int MHandlerWindow::OnOK()
{
    return 0;
}
int MHandlerWindow::OnCancel()
{
    return 0;
}
// False lets Enter and Esc go on to OnOK and OnCancel; true leaves them to whatever has the focus.
bool MHandlerWindow::FocusKeepsKey(UINT)
{
    return false;
}
int MHandlerWindow::OnNcHitTest(CPoint)
{
    return 0;
}
int MHandlerWindow::OnGetMinMaxInfo(MINMAXINFO*)
{
    return 0;
}
int MHandlerWindow::OnNcCalcSize(int, NCCALCSIZE_PARAMS*)
{
    return 0;
}
int MHandlerWindow::OnNcActivate(int)
{
    return 1;
}
int MHandlerWindow::OnSetFocus(HWND)
{
    return 0;
}
int MHandlerWindow::OnKillFocus(HWND)
{
    return 0;
}
int MHandlerWindow::OnWindowPosChanging(WINDOWPOS*)
{
    return 0;
}
int MHandlerWindow::OnWindowPosChanged(WINDOWPOS*)
{
    return 1;
}
int MHandlerWindow::OnPaint()
{
    return 0;
}
void MHandlerWindow::OnTimer(UINT) {}
int MHandlerWindow::OnNcPaint()
{
    return 0;
}
// The 1 does not mark WM_CLOSE as answered: DispatchHandlers ignores it and leaves the message to
// its caller.
int MHandlerWindow::OnClose()
{
    return 1;
}
int MHandlerWindow::PostNcDestroy()
{
    return 0;
}
int MHandlerWindow::OnDestroy()
{
    return 0;
}

}  // namespace WEXA
