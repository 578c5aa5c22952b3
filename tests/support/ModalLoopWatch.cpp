/*
 * A background thread polls four times a second for an open message box, a window holding its
 * owner disabled, and a move or size loop on the watched thread. Each kind has its own clock,
 * which restarts whenever a different window, or none, is found. Once a clock reaches its limit,
 * the matching End method reports the loop, fails the test and posts the message meant to end it.
 * A hook on the window's thread supplies the box texts through g_box, under g_boxLock, so the
 * polling thread doesn't have to read a box object itself.
 */
#include "ModalLoopWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "MDialog.h"
#include "dialogs/CUIMessageBox.h"
#include "services/TextConvert.h"

namespace testutil {

namespace {

// The last box of the program's that was activated, with what it says.
struct ShownBox
{
    // Compared with the box the polling thread finds; the text counts only when both handles are
    // the same.
    HWND window = nullptr;
    std::wstring text;
};
std::mutex g_boxLock;
ShownBox g_box;  // guarded by g_boxLock

// Runs on the hooked thread while it activates a window, so the box object is read on the thread
// that activates it and its text copied out. Each activated box replaces the one before.
LRESULT CALLBACK NoteActivatedBox(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wparam);
        wchar_t name[32] = L"";
        GetWindowTextW(window, name, 32);
        if (wcscmp(name, kMessageBoxWindowName) == 0) {
            // The cast gives null when the user data is null or the object is of another class;
            // the placeholder text is then kept.
            auto* box = dynamic_cast<CUIMessageBox*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            std::wstring text = L"(not readable)";
            if (box)
                text = L"\"" + std::wstring(static_cast<const wchar_t*>(box->m_title)) + L"\": \"" +
                       std::wstring(static_cast<const wchar_t*>(box->m_message)) + L"\"";
            std::lock_guard<std::mutex> hold(g_boxLock);
            g_box = {window, text};
        }
    }
    // The next hook's result is passed back because a nonzero value from a WH_CBT hook would
    // prevent the activation.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A visible message box of this process, or null.
HWND OpenBox()
{
    // Each search resumes behind the last window found, so a box of the same title in another
    // process, or a hidden one, is stepped over.
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, kMessageBoxWindowName))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// TRUE carries the enumeration on, FALSE stops it at the first match, which is left in `found`.
BOOL CALLBACK FindModalDialog(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    if (wcscmp(name, L"PavexWindow") != 0) return TRUE;
    // Read without a message to the window's thread, which may be stuck.
    InternalGetWindowText(window, name, 32);
    // Message boxes are left to EndBox, which has its own limit and can tell their text.
    if (wcscmp(name, kMessageBoxWindowName) == 0) return TRUE;
    HWND owner = GetWindow(window, GW_OWNER);
    // An owner that is still enabled means the window blocks nobody, however long it stays open.
    if (!owner || IsWindowEnabled(owner)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A visible window of the program's own, other than a message box, whose
// owner it holds disabled (a modal dialog or a wait window), or null.
HWND OpenModalDialog()
{
    HWND found = nullptr;
    EnumWindows(FindModalDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The window the thread moves or sizes in the system's loop, or null.
HWND MovingWindow(DWORD thread)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the structure's size is filled in.
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(thread, &info) || !(info.flags & GUI_INMOVESIZE)) return nullptr;
    return info.hwndMoveSize ? info.hwndMoveSize : info.hwndActive;
}

}  // namespace

// Must run on the thread to be watched: both the hook and the thread id are taken from the caller.
ModalLoopWatch::ModalLoopWatch(DWORD limitMs, std::function<std::string()> context,
                               DWORD dialogLimitMs)
    : limitMs_(limitMs),
      dialogLimitMs_(dialogLimitMs),
      context_(std::move(context)),
      thread_id_(GetCurrentThreadId()),
      hook_(SetWindowsHookExW(WH_CBT, &NoteActivatedBox, nullptr, GetCurrentThreadId())),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // Started last, when the stop event and the thread id that Watch uses are already set.
    thread_ = std::thread(&ModalLoopWatch::Watch, this);
}

ModalLoopWatch::~ModalLoopWatch()
{
    // The order matters: Watch waits on this event, so the handle may be closed only after the
    // join.
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
    if (hook_) UnhookWindowsHookEx(hook_);
}

void ModalLoopWatch::Watch()
{
    HWND seenBox = nullptr, seenDialog = nullptr, seenMove = nullptr;
    DWORD boxSince = 0, dialogSince = 0, moveSince = 0;
    // The wait is both the polling interval and the way out: a set event ends it at once, without
    // waiting out the 250 ms.
    while (WaitForSingleObject(stop_, 250) == WAIT_TIMEOUT) {
        // Unsigned differences stay right when the tick count wraps: since 0xFFFFFF00 and now
        // 0x00000100 give 512 ms.
        const DWORD now = GetTickCount();
        HWND box = OpenBox();
        // With a limit of 60000, a box first seen at tick 1000 is ended in the first round at tick
        // 61000 or later.
        if (box != seenBox) {
            seenBox = box;
            boxSince = now;
        } else if (box && now - boxSince >= limitMs_ && EndBox(box, now - boxSince)) {
            // Forgotten, a box that is still open next round counts as new, so it gets a full
            // limit again instead of a failure every round.
            seenBox = nullptr;
        }
        HWND dialog = OpenModalDialog();
        if (dialog != seenDialog) {
            seenDialog = dialog;
            dialogSince = now;
        } else if (dialog && now - dialogSince >= dialogLimitMs_ &&
                   EndDialog(dialog, now - dialogSince)) {
            seenDialog = nullptr;
        }
        HWND moving = MovingWindow(thread_id_);
        if (moving != seenMove) {
            seenMove = moving;
            moveSince = now;
        } else if (moving && now - moveSince >= limitMs_ && EndMoveLoop(moving, now - moveSince)) {
            seenMove = nullptr;
        }
    }
}

bool ModalLoopWatch::EndBox(HWND box, DWORD forMs)
{
    std::wstring text = L"(shown before the watch began)";
    {
        // Held just for the copy, so the hook isn't kept waiting while the context is asked and
        // the report written.
        std::lock_guard<std::mutex> hold(g_boxLock);
        if (g_box.window == box) text = g_box.text;
    }
    // An empty std::function would throw when called. The context runs on the watch's thread, not
    // the window's, and must allow for that.
    const std::string doing = context_ ? context_() : std::string();
    const std::string said = Utf16ToUtf8(text.c_str());
    std::fprintf(stderr, "\n*** a message box nobody answered stood open for %lu ms: %s\n",
                 static_cast<unsigned long>(forMs), said.c_str());
    std::fflush(stderr);
    ADD_FAILURE() << "a message box nobody answered stood open for " << forMs
                  << " ms and was closed: " << said
                  << " (the window was in: " << (doing.empty() ? "nothing" : doing) << ")";
    // Posted, not sent: a send would block this thread until the window's thread answered.
    PostMessageW(box, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
    return true;
}

bool ModalLoopWatch::EndDialog(HWND dialog, DWORD forMs)
{
    wchar_t name[64] = L"";
    // Longer titles are cut to 63 characters in the report.
    InternalGetWindowText(dialog, name, 64);
    const std::string doing = context_ ? context_() : std::string();
    const std::string said = Utf16ToUtf8(name);
    std::fprintf(stderr, "\n*** the window \"%s\" held its owner disabled for %lu ms\n",
                 said.c_str(), static_cast<unsigned long>(forMs));
    std::fflush(stderr);
    ADD_FAILURE() << "the window \"" << said << "\" held its owner disabled for " << forMs
                  << " ms with nothing in the test ending it, and was closed (the window was in: "
                  << (doing.empty() ? "nothing" : doing) << ")";
    PostMessageW(dialog, WEXA::WM_USER_CLOSE_WINDOW, 2, 0);
    return true;
}

// The window comes from MovingWindow, so the posted key goes into the queue of the thread that is
// in the loop.
bool ModalLoopWatch::EndMoveLoop(HWND window, DWORD forMs)
{
    const std::string doing = context_ ? context_() : std::string();
    std::fprintf(stderr,
                 "\n*** the window's thread stood in the system's move loop for %lu ms: a "
                 "press went where no control takes it\n",
                 static_cast<unsigned long>(forMs));
    std::fflush(stderr);
    ADD_FAILURE() << "the window's thread stood in the system's move loop for " << forMs
                  << " ms (a press went where no control takes it, and the loop waits for "
                     "a release) and it was ended (the window was in: "
                  << (doing.empty() ? "nothing" : doing) << ")";
    // The loop ends on Esc, as it does for a user.
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
}

}  // namespace testutil
