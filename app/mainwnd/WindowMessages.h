#pragma once
// The main window's private messages, as one list: the message enum
// (KeyboardMessage) and the keyboard rule's table of what each acts for
// (KeyboardRule::PageOfMessage) are both made from it, so a message the window
// sends itself cannot be missing from the table. Any other private message
// (WM_USER to 0xBFFF) the window receives is gated as a page's.
//
// X(name, value, owner, use): owner is what the message acts for:
//   Window   the window itself, for no keyboard: never gated;
//   AnyPage  the keyboard picked, on any page;
//   Macros   the macro page;
//   Lcd      the LCD page;
//   Hook     the page the keyboard hook captures for (custom keys or macros).
#include <windows.h>

enum class WindowMessageOwner { Window, AnyPage, Macros, Lcd, Hook };

// clang-format off
#define KESTROVA_WINDOW_MESSAGES(X) \
    X(KBM_LIBRARY_CLOSE, 1090, Window, "the library's close request (WEXA::WM_USER_CLOSE_WINDOW)") \
    X(KBM_DOWNLOAD_PROGRESS, 1684, Window, "the downloader's progress (WM_KESTROVA_DOWNLOAD_PROGRESS)") \
    X(KBM_TRAY, 1690, Window, "the tray icon's notices") \
    X(KBM_EXIT_REQUEST, 1691, Window, "an exit asked for") \
    X(KBM_HOOK_KEY, 1692, Hook, "a key the keyboard hook captured") \
    X(KBM_HOOK_MOUSE, 1693, Macros, "a pointer event the hook captured") \
    X(KBM_VERSION_RESULT, 1694, Window, "the version check's result (wParam 1: not asked for, 3: asked for; 2: an update not installed, lParam its text)") \
    X(KBM_SKIN_MENU, 1695, Window, "the skin menu's choice") \
    X(KBM_MACRO_INSERT_MENU, 1710, Macros, "the chosen entry of the macro page's insert menu (lParam)") \
    X(KBM_MACRO_RECORD_MENU, 1711, Macros, "the chosen entry of an event's menu (lParam)") \
    X(KBM_DEVICE_NOTIFY, 1715, Window, "a keyboard's notification (HidDeviceManager::kDeviceNotifyMessage)") \
    X(KBM_STORE_FAILED, 1718, Window, "a change the worker made was not stored (wParam: its StoreFailure)") \
    X(KBM_KEYBOARD_AWAY, 1719, Window, "the worker found the keyboard gone (asleep, unplugged): a recording ends") \
    X(KBM_PROFILE_MENU, 1825, AnyPage, "the chosen entry of a profile row's menu") \
    X(KBM_CANVAS_MENU, 1834, Lcd, "the chosen entry of the LCD canvas's menu") \
    X(KBM_LANGUAGE_CHANGED, 2024, Window, "the language changed") \
    X(KBM_DRAG_OVER, 2025, AnyPage, "something dragged over the window") \
    X(KBM_DROP, 2026, Window, "something dropped on the window") \
    X(KBM_WRITE_NOT_CONFIRMED, 2027, Window, "the keyboard did not confirm a write") \
    X(KBM_DATABASE_UNREADABLE, 2028, Window, "the keyboard's file cannot be read (wParam 1: held by another program)") \
    X(KBM_LCD_APPLY, 2029, Lcd, "the LCD page's command task asks the window to store the animation and put it on the screen slot (wParam: the layer, lParam: the slot)") \
    X(KBM_BATTERY_SHOWN, 2030, Window, "the battery level changed: the badge is shown or hidden again") \
    X(KBM_KEYBOARD_CHANGED, 2031, Window, "the worker moved the window to another keyboard, or the one picked went or came back: the pages forget their choices (wParam: the change's load)") \
    X(KBM_LCD_PICTURE_UNREADABLE, 2032, Window, "an LCD send stopped at a frame whose picture cannot be read (lParam: a new std::wstring with its path, which the window deletes)") \
    X(KBM_SELECT_MAIN_TAB, 2033, Window, "the worker asks for a main-tab position (lParam: a new KeyboardDlg::PageRequest, with the load it is for, which the window deletes)") \
    X(KBM_CLOSE_SETTINGS, 2034, Window, "a rescan on the worker leaves the settings page (lParam: the page-request serial when it was posted)") \
    X(KBM_BUILD_PAGES, 2035, Window, "builds the pages off the home page once the first frame is on the screen; posted first, so every message posted after it finds the pages built")
// clang-format on

// The main window's private messages.
enum KeyboardMessage : UINT {
#define KESTROVA_MESSAGE_ENUM(name, value, owner, use) name = value,
    KESTROVA_WINDOW_MESSAGES(KESTROVA_MESSAGE_ENUM)
#undef KESTROVA_MESSAGE_ENUM
};

// One row of the rule's table.
struct WindowMessage
{
    UINT message;
    WindowMessageOwner owner;
};

inline constexpr WindowMessage kWindowMessages[] = {
#define KESTROVA_MESSAGE_ROW(name, value, owner, use) {name, WindowMessageOwner::owner},
    KESTROVA_WINDOW_MESSAGES(KESTROVA_MESSAGE_ROW)
#undef KESTROVA_MESSAGE_ROW
};

// The private range: messages a window may define for itself (WM_USER and
// WM_APP). Below it the system's, above it the registered ones.
inline constexpr UINT kFirstPrivateMessage = WM_USER;
inline constexpr UINT kLastPrivateMessage = 0xBFFF;

constexpr bool IsPrivateMessage(UINT msg)
{
    return msg >= kFirstPrivateMessage && msg <= kLastPrivateMessage;
}

// Every message of the list lies in the private range, and none is there twice.
constexpr bool WindowMessagesInRange()
{
    for (const WindowMessage& a : kWindowMessages) {
        if (!IsPrivateMessage(a.message)) return false;
        for (const WindowMessage& b : kWindowMessages)
            if (&a != &b && a.message == b.message) return false;
    }
    return true;
}
static_assert(WindowMessagesInRange(),
              "a window message lies outside the private range, or two share a value");
