#pragma once
// WindowPage: what every page object is to the window, besides its own entry
// points: a page that holds choices made for one keyboard.
//
// The window moves to another keyboard (a card picked, a scan that chose
// another model), or the keyboard picked goes or comes back (unplugged,
// plugged, asleep, awake): the choices a page held for the keyboard before (a
// picked key or tile, an animation and a frame, a mode, a macro or event whose
// menu was opened, a profile row) are then either cleared or shown again where
// the owner sees them; nothing the owner cannot see stays chosen, to be acted
// on later. The window calls KeyboardChanged on every page, on its own thread,
// before the owner's input reaches any page again (mainwnd/KeyboardScope.h).
// A new page derives from this class and so cannot leave it out.
class WindowPage
{
public:
    virtual void KeyboardChanged() = 0;

protected:
    WindowPage() = default;
    ~WindowPage() = default;
    WindowPage(const WindowPage&) = delete;
    WindowPage& operator=(const WindowPage&) = delete;
};
