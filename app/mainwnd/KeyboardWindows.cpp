// KeyboardWindows: the mark of a window opened for a keyboard's load, made as
// the window is created, and the close of the marked windows of a load gone.
#include "mainwnd/KeyboardWindows.h"

#include "dialogs/CUIMessageBox.h"

namespace {

// The load a window acts for (KeyboardScope::Load), as the property's value.
const wchar_t* const kLoadProperty = L"Kestrova.ForLoad";

// The object of the thread's main window (the creation hook has no context).
thread_local KeyboardWindows* t_windows = nullptr;

struct CloseRequest
{
    bool all;
    unsigned load;
    bool keepNotices;
    int asked;
};

BOOL CALLBACK CloseIfStale(HWND window, LPARAM context)
{
    auto& request = *reinterpret_cast<CloseRequest*>(context);
    const unsigned load = KeyboardWindows::LoadOf(window);
    const bool notice = IsNoticeBox(window);
    if (request.keepNotices && notice) return TRUE;
    // All of them: the notices too, whoever opened them.
    if (request.all ? !load && !notice : !load || load == request.load) return TRUE;
    // Posted, never sent: the worker asks while it holds the device state,
    // and the window's thread may be waiting for it. The modal loop takes
    // its result from the close: Cancel.
    if (::PostMessageW(window, WM_CLOSE, IDCANCEL, 0)) ++request.asked;
    return TRUE;
}

}  // namespace

KeyboardWindows::~KeyboardWindows()
{
    Detach();
}

void KeyboardWindows::Attach(HWND main)
{
    Detach();
    m_main = main;
    m_thread = GetWindowThreadProcessId(main, nullptr);
    if (m_thread != GetCurrentThreadId()) return;
    t_windows = this;
    m_hook = SetWindowsHookExW(WH_CBT, &KeyboardWindows::OnCreation, nullptr, m_thread);
}

void KeyboardWindows::Detach()
{
    if (m_hook) UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
    if (t_windows == this) t_windows = nullptr;
    m_main = nullptr;
}

KeyboardWindows::Acting::Acting(KeyboardWindows& windows, unsigned load)
    : m_windows(windows),
      m_outer(windows.m_acting)
{
    m_windows.m_acting = load;
}

KeyboardWindows::Acting::~Acting()
{
    m_windows.m_acting = m_outer;
}

LRESULT CALLBACK KeyboardWindows::OnCreation(int code, WPARAM wparam, LPARAM lparam)
{
    KeyboardWindows* self = t_windows;
    if (self && code == HCBT_CREATEWND && self->m_acting) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
        // A top-level window over the main window; the windows a marked one
        // makes over itself go with it.
        if (create && !(create->style & WS_CHILD) && create->hwndParent == self->m_main)
            SetPropW(reinterpret_cast<HWND>(wparam), kLoadProperty,
                     reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(self->m_acting)));
    } else if (code == HCBT_DESTROYWND) {
        RemovePropW(reinterpret_cast<HWND>(wparam), kLoadProperty);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

unsigned KeyboardWindows::LoadOf(HWND window)
{
    return window
               ? static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(GetPropW(window, kLoadProperty)))
               : 0;
}

int KeyboardWindows::Close(bool all, unsigned load, bool keepNotices) const
{
    if (!m_thread) return 0;
    CloseRequest request{all, load, keepNotices, 0};
    EnumThreadWindows(m_thread, &CloseIfStale, reinterpret_cast<LPARAM>(&request));
    return request.asked;
}

int KeyboardWindows::CloseStale(unsigned load, bool keepNotices) const
{
    return Close(false, load, keepNotices);
}

int KeyboardWindows::CloseAll(bool keepNotices) const
{
    return Close(true, 0, keepNotices);
}
