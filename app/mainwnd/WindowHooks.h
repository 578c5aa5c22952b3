#pragma once
// WindowHooks: the main window's calls that leave the program or wait for a
// person or the clock (message boxes, the shell, the file dialogs, the end of
// the process, the worker's pauses, the macro recording's clock), each of
// which a test may replace by a function and its context. Every call runs the
// replacement when one is set and the real thing otherwise; the task observer
// has no real thing (nothing watches the worker unless a test does).
//
// Replacements are set before the window's threads use them (a test's set-up,
// or while the worker rests): the pairs are plain values, read by the thread
// that makes the call.
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/MessageBoxKind.h"

class WindowHooks
{
public:
    typedef int (*MessageBoxFn)(void* context, HWND parent, const wchar_t* message,
                                const wchar_t* title, MessageBoxKind kind);
    // The shell's result, above 32 on success.
    typedef INT_PTR (*OpenFileFn)(void* context, const wchar_t* path);
    typedef void (*EndProcessFn)(void* context);
    // Called after each task the worker takes, with whether its routine ran
    // (false: dropped for want of a keyboard).
    typedef void (*TaskObserverFn)(void* context, int code, bool performed);
    typedef void (*PauseFn)(void* context, DWORD milliseconds);
    typedef DWORD (*TickFn)(void* context);
    // The effect page's picture dialog.
    typedef bool (*PictureChooserFn)(void* context, std::wstring& path);
    // The pages' file dialogs (profile export and import) and the background
    // pictures' dialog.
    typedef bool (*FileChooserFn)(void* context, HWND owner, bool save, std::wstring& path);
    // The LCD page's file dialogs: kind 0 pictures (several), 1 a GIF to open,
    // 2 a GIF to save.
    typedef bool (*LcdFileChooserFn)(void* context, HWND owner, int kind,
                                     std::vector<std::wstring>& paths);

    // ---- what tests replace (null restores the real call) ----
    void SetMessageBox(MessageBoxFn show, void* context) { m_messageBox = {show, context}; }
    void SetOpenFile(OpenFileFn open, void* context) { m_openFile = {open, context}; }
    void SetEndProcess(EndProcessFn end, void* context) { m_endProcess = {end, context}; }
    void SetTaskObserver(TaskObserverFn observer, void* context)
    {
        m_taskObserver = {observer, context};
    }
    void SetPause(PauseFn pause, void* context) { m_pause = {pause, context}; }
    void SetMacroClock(TickFn tick, void* context) { m_macroClock = {tick, context}; }
    void SetPictureChooser(PictureChooserFn chooser, void* context)
    {
        m_pictureChooser = {chooser, context};
    }
    void SetFileChooser(FileChooserFn chooser, void* context)
    {
        m_fileChooser = {chooser, context};
    }
    void SetLcdFileChooser(LcdFileChooserFn chooser, void* context)
    {
        m_lcdFileChooser = {chooser, context};
    }

    // ---- the calls ----
    // The program's message box over `parent` (ShowMessageBox); how it was closed.
    int ShowMessage(HWND parent, const wchar_t* message, const wchar_t* title,
                    MessageBoxKind kind) const;
    // Opens a file with the shell (ShellExecuteW "open").
    INT_PTR OpenFile(const std::wstring& path) const;
    // Ends the process (ExitProcess), or runs the replacement and returns.
    void EndProcess() const;
    void TaskTaken(int code, bool performed) const;
    // Waits (Sleep).
    void Pause(DWORD milliseconds) const;
    // The recording's clock in milliseconds (GetTickCount).
    DWORD MacroClock() const;
    // The file dialogs: the replacement's answer when one is set, else the
    // real dialog's (the LCD page passes its own, which it builds from its
    // kinds).
    bool ChooseFile(HWND owner, bool save, const wchar_t* filter, const wchar_t* extension,
                    std::wstring& path) const;
    bool ChooseBackground(HWND owner, bool home, std::wstring& path) const;
    bool ChoosePicture(HWND owner, std::wstring& path) const;
    bool ChooseLcdFiles(HWND owner, int kind, std::vector<std::wstring>& paths,
                        bool (*real)(HWND owner, int kind, std::vector<std::wstring>& paths)) const;

private:
    template <class Fn>
    struct Hook
    {
        Fn call = nullptr;
        void* context = nullptr;
        explicit operator bool() const { return call != nullptr; }
    };
    Hook<MessageBoxFn> m_messageBox;
    Hook<OpenFileFn> m_openFile;
    Hook<EndProcessFn> m_endProcess;
    Hook<TaskObserverFn> m_taskObserver;
    Hook<PauseFn> m_pause;
    Hook<TickFn> m_macroClock;
    Hook<PictureChooserFn> m_pictureChooser;
    Hook<FileChooserFn> m_fileChooser;
    Hook<LcdFileChooserFn> m_lcdFileChooser;
};
