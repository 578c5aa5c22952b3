#pragma once
// TrayIcon: the main window's icon in the notification area. It counts as
// added when the shell took it, with or without a picture (a missing icon
// file must not leave an icon that nothing deletes), and it is deleted at the
// latest when the object goes. UI thread.
#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <string>

class TrayIcon
{
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon for `window` with the picture of the icon file and the
    // tip; the shell reports mouse events as `callbackMessage` (lParam: the
    // mouse message). True when the shell took it.
    bool Add(HWND window, UINT callbackMessage, const std::wstring& iconFile, const wchar_t* tip);
    // Deletes the icon when it was added; the delete's result, 1 when none.
    BOOL Remove();
    bool Added() const { return m_added; }
    // Deletes the icon and frees its picture.
    void Destroy();

private:
    NOTIFYICONDATAW m_data;
    bool m_added = false;
    HICON m_picture = nullptr;
};
