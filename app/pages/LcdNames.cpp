// The LCD page's local-time stamps and the check of a layer's folder name.
#include "pages/LcdNames.h"

#include <cwchar>

#include "services/AppEnvironment.h"
#include "services/SafePaths.h"

std::wstring LcdStamp(const SYSTEMTIME& time)
{
    // Every field is zero-padded and the largest unit comes first, so comparing two stamps as text
    // also compares their times.
    wchar_t text[32];
    swprintf(text, 32, L"%04d%02d%02d%02d%02d%02d%03d", time.wYear, time.wMonth, time.wDay,
             time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

std::wstring FreeLcdStampFrom(const std::wstring& stamp, const std::wstring& folder,
                              const wchar_t* suffix)
{
    std::wstring name = stamp;
    // Seventeen digits fit in 64 bits. The count is plain arithmetic, not clock time: a stamp
    // ending in 59999 goes on to 60000, which is no real second but still a usable name.
    unsigned long long number = wcstoull(stamp.c_str(), nullptr, 10);
    // A path whose attributes cannot be read counts as free, so a missing folder returns the stamp
    // unchanged.
    while (GetFileAttributesW((folder + name + suffix).c_str()) != INVALID_FILE_ATTRIBUTES) {
        wchar_t text[32];
        swprintf(text, 32, L"%017llu", ++number);
        name = text;
    }
    return name;
}

std::wstring FreeLcdStamp(const std::wstring& folder, const wchar_t* suffix)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FreeLcdStampFrom(LcdStamp(now), folder, suffix);
}

bool IsPlainLcdName(const wchar_t* name)
{
    // A plain file name, and no ".." anywhere in it.
    return IsPlainFileName(name) && !wcsstr(name, L"..");
}

std::wstring LcdModelFolder(const std::wstring& modelName)
{
    if (!IsPlainLcdName(modelName.c_str())) return L"";
    return GetDataFolder() + L"led\\" + modelName + L"\\";
}

std::wstring LcdLayerFolder(const std::wstring& modelFolder, const wchar_t* fileDir)
{
    // The empty result of LcdModelFolder passes through here, so a refused model name cannot
    // become a relative path.
    if (modelFolder.empty() || !IsPlainLcdName(fileDir)) return L"";
    return modelFolder + fileDir + L"\\";
}
