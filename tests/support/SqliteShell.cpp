// Running the sqlite3 shell on a database file and reading its output.
#include "SqliteShell.h"

#include <string>

#include <windows.h>

namespace testutil {

// Feeds SQL to a child sqlite3 process through one pipe and collects its output and errors through
// another, then splits such text into lines. The order matters: start the child, drop its pipe
// ends here, send the input and close it, read to the end, and only then ask for the exit code.
// When the pipes or the process cannot be made, a text in angle brackets comes back instead and
// the exit code is left untouched.
std::string RunSqliteShell(const CString& dbFile, const std::string& sql, int* exitCode)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &sa, 0) || !CreatePipe(&inRead, &inWrite, &sa, 0))
        return "<pipe failed>";
    // The child must not inherit our ends: with its own copy of inWrite it would never see its
    // input end.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    PROCESS_INFORMATION pi = {};
    CString cmd;
    cmd.Format(L"sqlite3.exe -batch -list -noheader \"%s\"", dbFile.GetString());
    // CreateProcessW may write into the command line, so it gets a mutable copy, terminator
    // included.
    std::vector<wchar_t> cmdBuf(cmd.GetString(), cmd.GetString() + cmd.GetLength() + 1);
    // A loaded machine's Wine now and then refuses a process start: it is
    // tried again before the shell counts as missing.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        started = CreateProcessW(nullptr, cmdBuf.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &si, &pi);
        if (!started) startError = GetLastError();
    }
    // The child holds its own copies by now. With outWrite still open here, the read loop below
    // would wait for ever.
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(inWrite);
        return "<sqlite3.exe did not start: error " + std::to_string(startError) + ">";
    }
    std::string input = sql + "\n.quit\n";
    DWORD written = 0;
    WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(inWrite);

    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(outRead, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(outRead);
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (exitCode) *exitCode = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    std::string clean;
    for (char c : output)
        if (c != '\r') clean += c;
    return clean;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\nb\n" gives "a" and "b": after the second line start equals the size, so no empty last
    // entry is added, while empty lines in between are kept.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace testutil
