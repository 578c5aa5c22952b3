// The program's environment: languages, DPI rule, single instance, show
// command, data and program folders, INI reads.
#include "services/AppEnvironment.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>

#include "Manager.h"
#include "services/LanguageText.h"
#include "services/SafePaths.h"
#include "services/TraceLog.h"
#include "services/xml/XmlDocument.h"

namespace {

// Settles at start-up how the program presents itself: the languages it offers, the one it shows,
// its DPI awareness and whether it may run beside another copy. LoadAppConfig has to come first,
// because it fills the language list and can set the device name. ChooseLanguage then tests its
// pick against that list, while the registry key, the mutex and the data folder are all named
// after the device name. The other functions are small helpers for folders, INI values, the show
// command and one process privilege, and keep no state here.
std::mutex g_languagesLock;
// Guarded by g_languagesLock. Readers get a copy, so replacing the list cannot disturb one that is
// being walked.
std::vector<int> g_supportedLanguages;

// Decimal value as the C runtime reads it: leading blanks, a sign, digits.
int DecimalOf(const std::wstring& text)
{
    return _wtoi(text.c_str());
}

}  // namespace

int GetCurrentLanguageId()
{
    return CurrentLanguageId.load();
}

void SetCurrentLanguageId(int id)
{
    CurrentLanguageId.store(id);
}

std::vector<int> GetSupportedLanguageIds()
{
    std::lock_guard<std::mutex> hold(g_languagesLock);
    return g_supportedLanguages;
}

void SetSupportedLanguageIds(const std::vector<int>& ids)
{
    std::lock_guard<std::mutex> hold(g_languagesLock);
    g_supportedLanguages = ids;
}

bool IsSupportedLanguage(int id)
{
    std::lock_guard<std::mutex> hold(g_languagesLock);
    return std::find(g_supportedLanguages.begin(), g_supportedLanguages.end(), id) !=
           g_supportedLanguages.end();
}

// ---- config.xml ------------------------------------------------------------------

void LoadAppConfig(const wchar_t* path)
{
    // Emptied before anything can fail: after an early return no id counts as supported, and
    // ChooseLanguageWith ends at 1033.
    SetSupportedLanguageIds({});
    std::wstring file = path ? std::wstring(path) : GetModuleFolderAnsi() + L"\\config.xml";
    XmlDocument doc;
    if (!doc.Load(file.c_str())) return;
    if (!doc.FindElement(L"config") || !doc.EnterElement()) return;
    // "software" is looked for among the elements after "language.info" (all of
    // them when there is none), so the search goes on from where it stands.
    if (doc.FindElement(L"language.info")) {
        // Provisional, since ChooseLanguageWith stores its own pick over it.
        SetCurrentLanguageId(DecimalOf(doc.GetAttribute(L"default_lan")));
        std::vector<int> ids;
        if (doc.EnterElement()) {
            while (doc.FindElement(L"lan")) ids.push_back(DecimalOf(doc.GetAttribute(L"value")));
            // Climbs back to the level of language.info; otherwise the search for software would
            // run among the lan entries.
            doc.LeaveElement();
        }
        SetSupportedLanguageIds(ids);
    }
    if (doc.FindElement(L"software")) {
        // The name becomes a registry key and a folder name: one that is no
        // plain file name is not used, and the name stays as it was (the
        // library's own), as without a name.
        std::wstring name = doc.GetAttribute(L"name");
        if (IsPlainFileName(name))
            WEXA::Manager::SetDeviceName(name.c_str());
        else
            TraceLog(1, "config.xml: software name \"%ls\" is no plain file name; not used",
                     name.c_str());
    }
}

// ---- language choice ----------------------------------------------------------------

std::wstring SoftwareRegistryKey()
{
    return std::wstring(L"SOFTWARE\\") + (const wchar_t*)WEXA::Manager::GetDeviceName();
}

int LoadLanguageId()
{
    std::wstring keyName = SoftwareRegistryKey();
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_ALL_ACCESS, &key);
    // The missing key is created here because SaveLanguageId only opens keys. The 0 tells
    // ChooseLanguageWith that no choice is stored yet.
    if (opened == ERROR_FILE_NOT_FOUND) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 2052;
        RegCloseKey(key);
        return 0;
    }
    if (opened != ERROR_SUCCESS) return 2052;
    wchar_t buffer[256] = {};
    // Offers 510 of the 512 bytes, because registry text may arrive without a terminating zero and
    // the last character must stay free for one.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    RegQueryValueExW(key, L"LCID", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    buffer[255] = 0;
    return _wtoi(buffer);
}

void SaveLanguageId(int id)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SoftwareRegistryKey().c_str(), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return;
    wchar_t text[16];
    swprintf(text, 16, L"%d", id);
    // The size is in bytes and counts the terminator: "1033" is 5 characters, so 10 bytes.
    RegSetValueExW(key, L"LCID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Takes the stored id, else the system's, else 1033. With 1033 and 2052 supported and nothing
// stored, a system language of 2052 is saved and used; 1031 is not saved, fails the second test as
// well, and 1033 is saved instead. A stored id that is no longer supported is overwritten in the
// same way.
void ChooseLanguageWith(int systemLanguage)
{
    int id = LoadLanguageId();
    if (id == 0) {
        id = systemLanguage;
        if (IsSupportedLanguage(id)) SaveLanguageId(id);
    }
    if (!IsSupportedLanguage(id)) {
        id = 1033;
        SaveLanguageId(id);
    }
    SetCurrentLanguageId(id);
}

void ChooseLanguage()
{
    ChooseLanguageWith(GetUserDefaultUILanguage());
}

// ---- DPI ----------------------------------------------------------------------------

int ScaleForDpi(int dpi)
{
    // 96 and 120 DPI become percentages, while 144, 168 and 192 come back unchanged; those three
    // all lie above the 125 that NeedsSystemDpiAwareness compares with. A value in between, such
    // as 130, counts as 100.
    if (dpi <= 96) return 100;
    if (dpi == 120) return 125;
    if (dpi == 144 || dpi == 168 || dpi == 192) return dpi;
    return 100;
}

int GetMonitorScale()
{
    HMONITOR monitor = MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTONEAREST);
    if (!monitor) return 100;
    UINT dpiX = 96, dpiY = 96;
    typedef HRESULT(WINAPI * GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
    // Loaded at run time because older Windows versions have no Shcore.dll. Without the library or
    // the function, dpiX stays 96 and the result is 100.
    HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    if (shcore) {
        auto query = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        if (query && FAILED(query(monitor, 0 /* effective DPI */, &dpiX, &dpiY))) {
            FreeLibrary(shcore);
            MessageBoxW(nullptr, L"GetDpiForMonitor failed", L"Notification", MB_OK);
            // Not above 125, so after a failed query ApplyDpiRule leaves a 1920 x 1080 screen as
            // it is.
            return 96;
        }
        FreeLibrary(shcore);
    }
    return ScaleForDpi(int(dpiX));
}

bool NeedsSystemDpiAwareness(int screenWidth, int screenHeight, int scale)
{
    if (screenWidth < 1400 || screenHeight < 788) return true;
    return screenWidth == 1920 && screenHeight == 1080 && scale > 125;
}

bool ApplyDpiRule()
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Repeats the size limits of NeedsSystemDpiAwareness; change both together.
    bool small = width < 1400 || height < 788;
    // The monitor is asked only where its scale decides.
    int scale = (!small && width == 1920 && height == 1080) ? GetMonitorScale() : 100;
    if (!NeedsSystemDpiAwareness(width, height, scale)) return false;
    // Has to happen before the process creates its first window, as awareness is meant to be fixed
    // by then.
    SetProcessDPIAware();
    return true;
}

// ---- single instance ------------------------------------------------------------------

HWND FindWindowWithProperty(const wchar_t* name)
{
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetPropW(w, name)) return w;
    }
    return nullptr;
}

void BringWindowForward(HWND window)
{
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    BringWindowToTop(window);
}

bool ClaimSingleInstance(HANDLE* mutex)
{
    CString name = WEXA::Manager::GetDeviceName();
    HANDLE handle = CreateMutexW(nullptr, TRUE, name);
    // GetLastError must be read right after CreateMutexW, which also returns a valid handle when
    // the mutex already exists. If no handle comes back at all, the program still starts as the
    // single instance, with a null *mutex.
    if (handle && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        if (HWND running = FindWindowWithProperty(name)) BringWindowForward(running);
        if (mutex) *mutex = nullptr;
        return false;
    }
    // The caller must keep this handle open while the program runs: once the last handle closes,
    // the name is free and a second copy would start.
    if (mutex) *mutex = handle;
    return true;
}

int ShowCommandFor(const wchar_t* commandLine)
{
    return (commandLine && wcsstr(commandLine, L"autorun")) ? SW_MINIMIZE : SW_SHOW;
}

bool EnableDebugPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = false;
    if (LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
        AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
        // AdjustTokenPrivileges reports success even when it could not grant the privilege; only
        // the last error tells the two apart.
        ok = GetLastError() == 0;
    }
    CloseHandle(token);
    return ok;
}

// ---- folders and files ----------------------------------------------------------------

std::wstring GetDataFolder()
{
    wchar_t base[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base);
    return std::wstring(base) + L"\\" + (const wchar_t*)WEXA::Manager::GetDeviceName() +
           L" Files\\";
}

bool CreateDirectoryTree(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    size_t first = path.find(L'\\');
    // The search starts behind the first backslash, so the drive itself is skipped: for "C:\a\b\c"
    // the loop creates "C:\a" and "C:\a\b", and the call after it creates the full path. Failures
    // in the loop are ignored because most parents usually exist.
    if (first != std::wstring::npos) {
        for (size_t at = path.find(L'\\', first + 1); at != std::wstring::npos;
             at = path.find(L'\\', at + 1))
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    SetLastError(0);
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    // A path ending in a backslash, as GetDataFolder returns, was already created by the loop and
    // arrives here as existing.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring GetExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    size_t cut = folder.find_last_of(L'\\');
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
    return folder + L"\\";
}

std::wstring GetModuleFolderAnsi()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    // The length includes the terminating zero, because -1 was passed as the source length; the
    // resize after the conversion drops it again.
    std::wstring wide(length > 0 ? size_t(length) : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    size_t cut = wide.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut != 0) wide.resize(cut);
    return wide;
}

std::wstring ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* file)
{
    wchar_t buffer[260] = {};
    GetPrivateProfileStringW(section, key, L"", buffer, 260, file);
    return buffer;
}
