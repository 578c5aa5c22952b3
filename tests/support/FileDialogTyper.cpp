// The system's file dialog answered with typed keys.
#include "FileDialogTyper.h"

#include "RealInput.h"

namespace testutil {
namespace {

// The name field of the open and save dialogs (a combo box with an edit).
const int kNameCombo = 0x47C;
const int kNameEdit = 0x480;

BOOL CALLBACK FindFileDialog(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        lstrcmpW(name, L"#32770") == 0 &&
        (GetDlgItem(window, kNameCombo) || GetDlgItem(window, kNameEdit))) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The name field: the edit control inside the dialog that has the keyboard
// focus when the dialog opens (null while another control has it).
HWND NameField(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
    HWND focus = info.hwndFocus;
    wchar_t name[16] = {};
    if (!focus || !IsChild(dialog, focus) || !GetClassNameW(focus, name, 16)) return nullptr;
    if (lstrcmpiW(name, L"Edit") != 0) return nullptr;
    HWND combo = GetDlgItem(dialog, kNameCombo);
    return (combo && IsChild(combo, focus)) || focus == GetDlgItem(dialog, kNameEdit) ? focus
                                                                                      : nullptr;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000,
                        nullptr);
    return text;
}

// A character as the keys that make it (shift held where the layout needs it).
void TypeCharacter(wchar_t c)
{
    const SHORT scan = VkKeyScanW(c);
    if (scan == -1) return;
    const WORD vk = LOBYTE(scan);
    const bool shift = (HIBYTE(scan) & 1) != 0;
    if (shift) SendKeyInput(VK_SHIFT, false);
    SendKeyInput(vk, false);
    SendKeyInput(vk, true);
    if (shift) SendKeyInput(VK_SHIFT, true);
}

}  // namespace

FileDialogTyper::FileDialogTyper(std::wstring path, DWORD timeoutMs)
    : path_(std::move(path)),
      timeoutMs_(timeoutMs),
      thread_([this] { Run(); })
{}

FileDialogTyper::~FileDialogTyper()
{
    Join();
}

void FileDialogTyper::Join()
{
    if (thread_.joinable()) thread_.join();
}

void FileDialogTyper::Run()
{
    const DWORD start = GetTickCount();
    auto late = [&] { return GetTickCount() - start > timeoutMs_; };
    HWND dialog = nullptr;
    HWND field = nullptr;
    // The dialog shows (under Wine about two seconds after the click) and its
    // name field has the keyboard focus.
    while (!late()) {
        if (!dialog) EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            field = NameField(dialog);
            if (field && GetForegroundWindow() == dialog) break;
            if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
        }
        Sleep(50);
    }
    if (dialog && field && !late()) {
        // Every key has reached the field before Enter is pressed. A key the
        // busy display did not deliver (seen once in a whole run under load)
        // leaves the field short: its text is selected and typed again, as a
        // person would, until the field holds the whole path.
        for (bool typing = true; typing && !late();) {
            if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
            SendMessageTimeoutW(field, EM_SETSEL, 0, -1, SMTO_NORMAL, 2000, nullptr);
            for (wchar_t c : path_) TypeCharacter(c);
            const DWORD typed = GetTickCount();
            while (!late() && TextOf(field) != path_ && GetTickCount() - typed < 5000) Sleep(20);
            typing = TextOf(field) != path_;
        }
        if (!late()) {
            SendKeyInput(VK_RETURN, false);
            SendKeyInput(VK_RETURN, true);
            while (!late() && IsWindow(dialog) && IsWindowVisible(dialog)) Sleep(20);
            typed_ = !IsWindow(dialog) || !IsWindowVisible(dialog);
        }
    }
    // Never left open: the click that opened it would wait for ever.
    if (!dialog) EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog && IsWindow(dialog) && IsWindowVisible(dialog)) {
        typed_ = false;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace testutil
