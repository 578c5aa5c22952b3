// TrayIcon: Shell_NotifyIconW's add and delete.
#include "mainwnd/TrayIcon.h"

#include "MRender.h"

namespace {

// The icon's id among the window's notification icons.
const UINT kTrayIconId = 109;

}  // namespace

TrayIcon::TrayIcon()
{
    ZeroMemory(&m_data, sizeof(m_data));
    m_data.cbSize = sizeof(NOTIFYICONDATAW);
}

TrayIcon::~TrayIcon()
{
    Destroy();
}

bool TrayIcon::Add(HWND window, UINT callbackMessage, const std::wstring& iconFile,
                   const wchar_t* tip)
{
    // Loaded once and kept: a later Add with another icon file still shows the first picture until
    // Destroy clears it.
    if (!m_picture) m_picture = WEXA::MRender::LoadIconFromFile(iconFile.c_str());
    m_data.hWnd = window;
    m_data.uID = kTrayIconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = callbackMessage;
    m_data.hIcon = m_picture;
    // The limit counts characters, terminator included, so a longer tip is cut.
    lstrcpynW(m_data.szTip, tip ? tip : L"", int(sizeof(m_data.szTip) / sizeof(wchar_t)));
    m_added = Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE;
    return m_added;
}

BOOL TrayIcon::Remove()
{
    if (!m_added) return 1;
    // Cleared before the delete, whatever its result: a second Remove returns 1 without asking the
    // shell.
    m_added = false;
    m_data.hIcon = nullptr;
    return Shell_NotifyIconW(NIM_DELETE, &m_data);
}

void TrayIcon::Destroy()
{
    Remove();
    if (m_picture) DestroyIcon(m_picture);
    // Null again, so the destructor's call after an explicit Destroy frees nothing twice.
    m_picture = nullptr;
}
