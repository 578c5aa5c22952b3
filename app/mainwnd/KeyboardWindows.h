#pragma once
// KeyboardWindows: a window that acts for a keyboard goes with it.
//
// A dialog, a question, a menu or a file chooser the owner opens from a
// keyboard's page acts for that keyboard, in the load the page showed
// (KeyboardScope.h). The main window names the moments its thread acts for a
// load (Acting: while it answers the owner's input or a page's message with a
// keyboard's page in front); every top-level window the thread makes over the
// main window meanwhile is marked with that load (a window property), whoever
// makes it: a page's own dialog, the program's message box, a menu, the
// system's file dialog. Nothing is listed by title: a new dialog is marked
// because it is opened for a page, not because it says so.
//
// When the keyboard goes (unplugged, asleep, another picked: each a new load),
// CloseStale closes every marked window of another load as Cancel; the page
// that opened it gets Cancel back and applies nothing. A notice (a box of one
// button, CUIMessageBox.h) stays until it is answered.
//
// Windows the thread makes over the main window outside those moments (the
// controls' tips, the settings page's update windows) are not marked; nor are
// windows a marked one makes over itself (its own tips): they go with it.
#include <windows.h>

class KeyboardWindows
{
public:
    KeyboardWindows() = default;
    ~KeyboardWindows();
    KeyboardWindows(const KeyboardWindows&) = delete;
    KeyboardWindows& operator=(const KeyboardWindows&) = delete;

    // The main window's thread: marks the windows it makes over `main` from
    // now on (a creation hook of the thread) until Detach. One main window
    // per thread.
    void Attach(HWND main);
    void Detach();

    // The main window's thread: while it lives, the windows made over the main
    // window act for the load (0: for no keyboard, nothing is marked). Scopes
    // nest; the innermost counts.
    class Acting
    {
    public:
        Acting(KeyboardWindows& windows, unsigned load);
        ~Acting();
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        KeyboardWindows& m_windows;
        unsigned m_outer;
    };

    // Any thread: asks every marked window whose load is not `load` to close
    // as Cancel (posted: the worker calls it holding the device state);
    // with keepNotices a notice stays. Returns how many were asked.
    int CloseStale(unsigned load, bool keepNotices) const;
    // Any thread: the same for every marked window, whatever its load, and
    // without keepNotices for every notice too (the program ends).
    int CloseAll(bool keepNotices) const;

    // The load a window was opened for; 0 when it acts for no keyboard.
    static unsigned LoadOf(HWND window);

private:
    int Close(bool all, unsigned load, bool keepNotices) const;
    static LRESULT CALLBACK OnCreation(int code, WPARAM wparam, LPARAM lparam);

    HWND m_main = nullptr;
    DWORD m_thread = 0;
    HHOOK m_hook = nullptr;
    unsigned m_acting = 0;  // the main window's thread only
};
