// WindowHooks: each call runs a test's replacement when one is set, the real
// thing otherwise.
#include "mainwnd/WindowHooks.h"

#include <commdlg.h>
#include <shellapi.h>

#include "dialogs/CUIMessageBox.h"

int WindowHooks::ShowMessage(HWND parent, const wchar_t* message, const wchar_t* title,
                             MessageBoxKind kind) const
{
    // The hook tests true only when its function is set, so a replacement registered with a null
    // function falls through to the real box, whatever its context.
    if (m_messageBox) return m_messageBox.call(m_messageBox.context, parent, message, title, kind);
    return ShowMessageBox(parent, message, title, kind);
}

INT_PTR WindowHooks::OpenFile(const std::wstring& path) const
{
    if (m_openFile) return m_openFile.call(m_openFile.context, path.c_str());
    // ShellExecuteW returns its status as an HINSTANCE that is really a number, hence the cast: 33
    // or more means success, while 2, for example, means the file was not found.
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW));
}

void WindowHooks::EndProcess() const
{
    if (m_endProcess) {
        m_endProcess.call(m_endProcess.context);
        // ExitProcess never returns but a replacement does, so callers must cope with execution
        // going on after this call.
        return;
    }
    ExitProcess(0);
}

void WindowHooks::TaskTaken(int code, bool performed) const
{
    if (m_taskObserver) m_taskObserver.call(m_taskObserver.context, code, performed);
}

void WindowHooks::Pause(DWORD milliseconds) const
{
    if (m_pause)
        m_pause.call(m_pause.context, milliseconds);
    else
        Sleep(milliseconds);
}

DWORD WindowHooks::MacroClock() const
{
    // GetTickCount wraps to 0 after about 49.7 days; an interval taken by unsigned DWORD
    // subtraction stays right across one wrap.
    return m_macroClock ? m_macroClock.call(m_macroClock.context) : GetTickCount();
}

bool WindowHooks::ChooseFile(HWND owner, bool save, const wchar_t* filter, const wchar_t* extension,
                             std::wstring& path) const
{
    if (m_fileChooser) return m_fileChooser.call(m_fileChooser.context, owner, save, path);
    // The dialog reads this buffer as the initial file name, so it must start as an empty,
    // terminated string.
    wchar_t file[260] = {};
    wchar_t title[256] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    // The size counts characters, terminator included, not bytes.
    ofn.nMaxFile = 260;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrDefExt = extension;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // Cancelling and a failed dialog both give FALSE here, and path keeps the caller's value.
    if (!chosen) return false;
    path = file;
    return true;
}

bool WindowHooks::ChooseBackground(HWND owner, bool home, std::wstring& path) const
{
    // The hook is shared with ChooseFile and always gets save as false; it is not told which page
    // asks, so home affects only the real dialog's filter.
    if (m_fileChooser) return m_fileChooser.call(m_fileChooser.context, owner, false, path);
    wchar_t file[260] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file;
    dialog.nMaxFile = 260;
    dialog.nFilterIndex = 1;
    dialog.lpstrFilter =
        home ? L"Image Files (*.jpg;*.jpeg;*.png;*.gif)\0**.jpg;*.jpeg;*.png;*.gif\0"
             : L"Image Files (*.jpg;*.jpeg;*.png)\0**.jpg;*.jpeg;*.png\0";
    if (!GetOpenFileNameW(&dialog) || !file[0]) return false;
    path = file;
    return true;
}

bool WindowHooks::ChoosePicture(HWND owner, std::wstring& path) const
{
    if (m_pictureChooser) return m_pictureChooser.call(m_pictureChooser.context, path);
    wchar_t file[512] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    // Over the main window, as the pages' other dialogs: it holds the window
    // while it is open, and goes with the keyboard it was opened for.
    dialog.hwndOwner = owner;
    // Display text and pattern form a pair, each ended by a null; the literal's own terminator
    // adds the second null that closes the list.
    dialog.lpstrFilter =
        L"Image Files (*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.mp4)\0"
        L"*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.mp4\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = 512;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&dialog)) return false;
    path = file;
    return true;
}

bool WindowHooks::ChooseLcdFiles(HWND owner, int kind, std::vector<std::wstring>& paths,
                                 bool (*real)(HWND owner, int kind,
                                              std::vector<std::wstring>& paths)) const
{
    if (m_lcdFileChooser)
        return m_lcdFileChooser.call(m_lcdFileChooser.context, owner, kind, paths);
    // The kind is passed on uninterpreted, and real is called only when no replacement is set.
    return real(owner, kind, paths);
}
