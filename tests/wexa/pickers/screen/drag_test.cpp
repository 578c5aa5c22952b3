// Dragging a function tile out of the tile grid onto the keyboard picture, through
// the library's OLE drag and drop in a real window under the real pointer.
// The press comes as window messages; the drag itself runs in OLE's modal
// loop, fed by real pointer input from another thread (moves, then the
// release over the key picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DragDrop.h"
#include "GdiplusEnvironment.h"
#include "KeyFuncValue.h"
#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "Manager.h"
#include "PaintManager.h"
#include "WindowTestHelpers.h"

using namespace WEXA;

// OLE runs for the whole program, as in the main program.
static const bool g_ole = testutil::AtTestStart(
    [] { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }, [] { OleUninitialize(); });

namespace {

// What the drag went through, printed when the drop lands on the wrong key:
// time-stamped pointer steps, the pointer and mouse messages this thread got
// (with their points) and sent to itself, the drag-over notices with the key
// they marked, and the drop.
std::mutex g_logLock;
std::vector<std::string> g_log;
LARGE_INTEGER g_t0;
KeyboardCtrl* g_pad = nullptr;
HWND g_dlg = nullptr;
void Rec(const char* fmt, ...)
{
    LARGE_INTEGER now, f;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&f);
    char buf[400];
    int n =
        std::snprintf(buf, sizeof buf, "%8.1f t%lu ",
                      (now.QuadPart - g_t0.QuadPart) * 1000.0 / f.QuadPart, ::GetCurrentThreadId());
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf + n, sizeof buf - n, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.push_back(buf);
}
bool Interesting(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_MOUSELEAVE || m == WM_MOUSEHOVER ||
           m == WM_TIMER || m == WM_DRAG_OVER_NOTIFY || m == WM_DROP_NOTIFY || m == WM_NCACTIVATE ||
           m == WM_ACTIVATE || m == WM_CAPTURECHANGED || m == WM_KEYDOWN || m == WM_KEYUP ||
           m == WM_SETCURSOR;
}
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    if (code >= 0) {
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (Interesting(m->message))
            Rec("GET%s hwnd=%p%s msg=0x%x wp=0x%lx lp=(%d,%d) pt=(%ld,%ld) time=%lu hover=%d",
                wp == PM_REMOVE ? "" : "(peek)", static_cast<void*>(m->hwnd),
                m->hwnd == g_dlg ? "(dlg)" : "", m->message, static_cast<unsigned long>(m->wParam),
                static_cast<short>(LOWORD(m->lParam)), static_cast<short>(HIWORD(m->lParam)),
                m->pt.x, m->pt.y, m->time, g_pad ? g_pad->GetHoverIndex() : -9);
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}
LRESULT CALLBACK CallWndHook(int code, WPARAM wp, LPARAM lp)
{
    if (code >= 0) {
        const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (Interesting(m->message))
            Rec("SENT hwnd=%p%s msg=0x%x wp=0x%lx lp=(%d,%d) hover=%d", static_cast<void*>(m->hwnd),
                m->hwnd == g_dlg ? "(dlg)" : "", m->message, static_cast<unsigned long>(m->wParam),
                static_cast<short>(LOWORD(m->lParam)), static_cast<short>(HIWORD(m->lParam)),
                g_pad ? g_pad->GetHoverIndex() : -9);
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}
// Records this thread's messages while it lives.
struct MessageRecording
{
    HHOOK got, sent;
    MessageRecording(HWND dlg, KeyboardCtrl* pad)
    {
        ::QueryPerformanceCounter(&g_t0);
        g_log.clear();
        g_pad = pad;
        g_dlg = dlg;
        got = ::SetWindowsHookExW(WH_GETMESSAGE, GetMsgHook, nullptr, ::GetCurrentThreadId());
        sent = ::SetWindowsHookExW(WH_CALLWNDPROC, CallWndHook, nullptr, ::GetCurrentThreadId());
    }
    ~MessageRecording() { Stop(); }
    void Stop()
    {
        if (got) ::UnhookWindowsHookEx(got);
        if (sent) ::UnhookWindowsHookEx(sent);
        got = sent = nullptr;
        g_pad = nullptr;
        g_dlg = nullptr;
    }
    void Print()
    {
        std::lock_guard<std::mutex> g(g_logLock);
        for (const auto& line : g_log) std::printf("TRACE %s\n", line.c_str());
        std::fflush(stdout);
    }
};

class DragDialog : public MDialog
{
public:
    KeyFuncValue* grid = nullptr;
    KeyboardCtrl* pad = nullptr;
    std::vector<UINT> codes;  // events of the grid
    // Read by the pointer thread too: the notices handled so far, and the
    // point and hovered key of the last one.
    std::atomic<int> dragOvers{0};
    std::atomic<LONG_PTR> lastOverPoint{-1};
    std::atomic<int> lastOverHover{-1};
    int drops = 0;
    int hoveredAtDrop = -2;

    void InitUI(CRect) override
    {
        m_pm.SetBackColor(RGB(245, 247, 250), RGB(214, 219, 227));
        grid = dynamic_cast<KeyFuncValue*>(
            CreateControl(L"KeyFuncValue", 89, CRect(20, 20, 345, 200), L"", 1, 1));
        grid->SetImage(L"img_key_bkg.png", 4);
        grid->SetTextColor(Gdiplus::Color(0xFF0A0A0A));
        grid->SetFont(L"Roboto-Medium", 12, Gdiplus::FontStyleRegular);
        const wchar_t* names[] = {L"Play/Pause", L"Stop", L"Next", L"Mute", L"Calculator", L"Web"};
        for (int i = 0; i < 6; ++i) grid->AddItem(names[i], 100 + i, L"");
        grid->SetAllHeight(120);
        grid->SetControlRect(CRect(20, 20, 345, 200));
        // The keyboard picture with three keys side by side.
        pad = dynamic_cast<KeyboardCtrl*>(
            CreateControl(L"KeyboardCtrl", 58, CRect(380, 20, 680, 120), L"", 1, 1));
        pad->SetImage(L"img_key_bkg.png", 4);
        pad->SetKeyboardCtrlMode(KeyboardCtrl::MODE_CUSTOM);
        const wchar_t* keys[] = {L"Q", L"W", L"E"};
        for (int i = 0; i < 3; ++i)
            pad->AddKeyItem(keys[i], keys[i], 20 + i, CRect(100 * i, 0, 100 * i + 96, 96), L"",
                            RGB(60, 60, 60));
    }
    // A key's centre in window client coordinates.
    CPoint KeyCentre(int index)
    {
        CRect r = pad->GetRealRect(CRect(pad->GetKeyItems()[static_cast<size_t>(index)]->rcKey));
        r.OffsetRect(pad->GetRect().left, pad->GetRect().top);
        return r.CenterPoint();
    }
    LONG OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR) override
    {
        if (id == 89) codes.push_back(code);
        return 0;
    }
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        if (msg == WM_DRAG_OVER_NOTIFY) {
            // As the main window does: the point the notice carries marks
            // the key under it.
            POINT pt = {static_cast<short>(LOWORD(static_cast<DWORD>(lparam))),
                        static_cast<short>(HIWORD(static_cast<DWORD>(lparam)))};
            ::ScreenToClient(GetSafeHwnd(), &pt);
            pad->DragMove(CPoint(pt.x, pt.y));
            lastOverPoint = lparam;
            lastOverHover = pad->GetHoverIndex();
            ++dragOvers;
            Rec("DRAGOVER screen=(%d,%d) client=(%ld,%ld) hover after=%d",
                static_cast<short>(LOWORD(static_cast<DWORD>(lparam))),
                static_cast<short>(HIWORD(static_cast<DWORD>(lparam))), pt.x, pt.y,
                pad->GetHoverIndex());
            return 0;
        }
        if (msg == WM_DROP_NOTIFY) {
            ++drops;
            hoveredAtDrop = pad->GetHoverIndex();
            POINT c = {};
            ::GetCursorPos(&c);
            Rec("DROPNOTIFY hover=%d cursor=(%ld,%ld) async=0x%x keystate=0x%x", hoveredAtDrop, c.x,
                c.y, ::GetAsyncKeyState(VK_LBUTTON) & 0xffff, ::GetKeyState(VK_LBUTTON) & 0xffff);
            return 1;
        }
        return MDialog::OnWindowMessage(msg, wparam, lparam);
    }
};

void Button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof(in));
}

void MoveTo(int x, int y)
{
    ::SetCursorPos(x, y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in.mi.dx = static_cast<LONG>(x * 65535LL / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>(y * 65535LL / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    ::SendInput(1, &in, sizeof(in));
}

TEST(TileDrag, DroppingATileOnTheKeyPictureGoesThroughOleDragAndDrop)
{
    Manager::SetThemeSkins(L"theme1\\");
    const int left = 150, top = 120;
    DragDialog dlg;
    ASSERT_NE(dlg.Create(nullptr, L"drag", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST,
                         CRect(left, top, left + 700, top + 240), nullptr),
              nullptr);
    HWND hwnd = dlg.GetSafeHwnd();
    MessageRecording recording(hwnd, dlg.pad);
    ::SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    testutil::PumpPending();

    // The pointer onto the fifth tile ("Calculator"), then the press.
    const CRect tile = dlg.grid->GetItemRect(4);
    ASSERT_FALSE(tile.IsRectEmpty());
    const CPoint press(20 + tile.CenterPoint().x, 20 + tile.CenterPoint().y);
    MoveTo(left + press.x, top + press.y);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(press.x, press.y));
    ASSERT_EQ(dlg.GetPaintManager()->GetHoverControl(), dlg.grid);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    ASSERT_EQ(dlg.GetPaintManager()->m_bDragPending, 1);
    EXPECT_EQ(dlg.grid->GetSelectItem(), 4);

    // The real button goes down; another thread walks the pointer over to the
    // middle key and lets go there while the drag's modal loop runs here.
    Button(MOUSEEVENTF_LEFTDOWN);
    // The drag asks this thread's key state whether the button is still down:
    // once the real press has been taken from the queue it is. (Before, the
    // drag would end at once, dropped where it started.)
    ASSERT_TRUE(testutil::PumpUntil([] { return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0; }));
    const CPoint target = dlg.KeyCentre(1);
    {
        RECT window = {};
        ::GetWindowRect(hwnd, &window);
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        Rec("press client=(%ld,%ld) target client=(%ld,%ld) screen=(%ld,%ld) "
            "padrect=(%ld,%ld,%ld,%ld) window=(%ld,%ld,%ld,%ld) dpi=%d",
            press.x, press.y, target.x, target.y, left + target.x, top + target.y,
            dlg.pad->GetRect().left, dlg.pad->GetRect().top, dlg.pad->GetRect().right,
            dlg.pad->GetRect().bottom, window.left, window.top, window.right, window.bottom, dpi);
    }
    std::thread pointer([&] {
        ::Sleep(150);
        for (int step = 1; step <= 8; ++step) {
            MoveTo(left + press.x + (target.x - press.x) * step / 8,
                   top + press.y + (target.y - press.y) * step / 8);
            POINT c = {};
            ::GetCursorPos(&c);
            Rec("PTR step %d to (%ld,%ld) cursor=(%ld,%ld) async=0x%x", step,
                left + press.x + (target.x - press.x) * step / 8,
                top + press.y + (target.y - press.y) * step / 8, c.x, c.y,
                ::GetAsyncKeyState(VK_LBUTTON) & 0xffff);
            ::Sleep(40);
        }
        // Under Wine, GetCursorPos answers from the display's own pointer once
        // the position has rested 100 ms, and the display can be late to take
        // a move; the drag itself goes by the points of the messages it gets,
        // which the system's own position gives, and the two can differ.
        // The finger lifts once a read after such a rest finds the pointer on
        // the key and a drag-over notice handled after the rest carried the
        // key's point and marked it.
        const POINT end = {left + target.x, top + target.y};
        const LONG_PTR endPoint = MAKELPARAM(end.x, end.y);
        const DWORD until = ::GetTickCount() + 5000;
        POINT at = {-1, -1};
        for (;;) {
            const int seen = dlg.dragOvers;
            ::Sleep(120);
            while (dlg.dragOvers == seen && ::GetTickCount() <= until) ::Sleep(5);
            const bool marked = dlg.lastOverPoint == endPoint && dlg.lastOverHover == 1;
            ::GetCursorPos(&at);
            Rec("PTR rest read cursor=(%ld,%ld) async=0x%x marked=%d", at.x, at.y,
                ::GetAsyncKeyState(VK_LBUTTON) & 0xffff, marked ? 1 : 0);
            if ((marked && at.x == end.x && at.y == end.y) || ::GetTickCount() > until) break;
            MoveTo(end.x, end.y);
        }
        Rec("PTR release");
        Button(MOUSEEVENTF_LEFTUP);
        Rec("PTR released");
    });
    // With the button held, a first move brings the drag point up to date and
    // a short one from there starts the drag; it returns once dropped.
    ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 1, press.y + 1));
    Rec("MAIN drag start");
    ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 2, press.y + 2));
    Rec("MAIN drag returned hover=%d", dlg.pad->GetHoverIndex());
    pointer.join();
    Rec("MAIN joined hover=%d", dlg.pad->GetHoverIndex());
    testutil::PumpUntil([&] { return dlg.drops > 0; }, 3000);
    testutil::PumpPending();
    Rec("MAIN pumped hover=%d", dlg.pad->GetHoverIndex());
    recording.Stop();
    if (dlg.hoveredAtDrop != 1) recording.Print();

    EXPECT_EQ(dlg.GetPaintManager()->m_bDragPending, 0);
    EXPECT_EQ(dlg.drops, 1);
    EXPECT_GT(dlg.dragOvers.load(), 0);
    EXPECT_EQ(dlg.hoveredAtDrop, 1);  // the key under the pointer at the drop
    // The grid reported no click: the dragged tile is its selection.
    EXPECT_TRUE(std::find(dlg.codes.begin(), dlg.codes.end(), 2u) == dlg.codes.end());
    int data = 0;
    CString text;
    dlg.grid->GetCurValue(data, text);
    EXPECT_EQ(data, 104);
    EXPECT_EQ(text, CString(L"Calculator"));
    RECT clip = {};
    ::GetClipCursor(&clip);
    EXPECT_EQ(clip.right - clip.left, ::GetSystemMetrics(SM_CXSCREEN));

    // With dragging off, the same press and move is a click that reports the
    // tile pressed.
    dlg.grid->SetDragDrop(0);
    MoveTo(left + press.x, top + press.y);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(press.x, press.y));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(dlg.GetPaintManager()->m_bDragPending, 0);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 1, press.y + 1));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x + 1, press.y + 1));
    ASSERT_FALSE(dlg.codes.empty());
    EXPECT_EQ(dlg.codes.back(), 2u);
    dlg.DestroyWindow();
    testutil::PumpPending();
}

}  // namespace
