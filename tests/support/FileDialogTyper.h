#pragma once
// Answers the next system file dialog this process shows as a person does:
// waits for it, types a path into its name field with real keys (SendInput)
// and presses Enter. The dialog is modal on the window's thread, so the test
// thread stays in the click that opened it until it closes: this runs on a
// thread of its own, and a dialog that does not close after the typing (or
// never gets its name field) is cancelled after the time given, so that the
// test fails instead of hanging.
//
//     testutil::FileDialogTyper typer(L"C:\\pictures\\x.gif");
//     h.ClickAt(browse);   // returns once the dialog has closed
//     EXPECT_TRUE(typer.Typed());
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace testutil {

class FileDialogTyper
{
public:
    explicit FileDialogTyper(std::wstring path, DWORD timeoutMs = 30000);
    ~FileDialogTyper();
    FileDialogTyper(const FileDialogTyper&) = delete;
    FileDialogTyper& operator=(const FileDialogTyper&) = delete;

    // The dialog showed, took the whole path in its name field and closed on Enter.
    bool Typed() const { return typed_; }
    // Waits until the dialog was answered or cancelled.
    void Join();

private:
    void Run();

    std::wstring path_;
    DWORD timeoutMs_;
    std::atomic<bool> typed_{false};
    std::thread thread_;
};

}  // namespace testutil
