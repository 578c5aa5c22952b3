// GetLanguageText and the current language id.
#include "LanguageText.h"

#include <windows.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Manager.h"

std::atomic<int> CurrentLanguageId{1033};

namespace {

// The folder SetLanguageFolder chose (empty: the program's own); the UI
// thread and the worker read it.
std::mutex g_folderLock;
std::wstring g_folder;

}  // namespace

void SetLanguageFolder(const wchar_t* folder)
{
    std::lock_guard<std::mutex> hold(g_folderLock);
    g_folder = folder ? folder : L"";
}

CString LanguageFilePath(int languageId)
{
    std::wstring folder;
    {
        std::lock_guard<std::mutex> hold(g_folderLock);
        folder = g_folder;
    }
    if (folder.empty()) folder = std::wstring(WEXA::GetAppPath().GetString()) + L"language\\";
    CString path;
    path.Format(L"%s%d.lan", folder.c_str(), languageId);
    return path;
}

namespace {

struct BuiltInText
{
    const wchar_t* section;
    int id;
    const wchar_t* text;
};

const BuiltInText kBuiltInEnglish[] = {
#include "BuiltInEnglishTexts.inc"
};

// A language file is a few ten kilobytes; one far larger is not one of ours,
// and reading it on every lookup would hold up every window.
const LONGLONG kLanguageFileCap = 1024 * 1024;

// A file's size and time of last change: a file that keeps both is taken to
// be unchanged.
struct FileStamp
{
    LONGLONG size = -1;
    FILETIME written = {};
    bool operator==(const FileStamp& o) const
    {
        return size == o.size && written.dwLowDateTime == o.written.dwLowDateTime &&
               written.dwHighDateTime == o.written.dwHighDateTime;
    }
};

// False when there is no file (or a folder) of that name.
bool StampOf(const CString& file, FileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    if (!::GetFileAttributesExW(file, GetFileExInfoStandard, &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    stamp.size = (LONGLONG(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    stamp.written = facts.ftLastWriteTime;
    return true;
}

// The texts already read from each language file, by path, while the file
// keeps its stamp: a window looks up hundreds of texts as it is built, and
// each reading of the file costs several calls into the system. The lock
// guards the list only (no file is read under it).
struct ReadTexts
{
    FileStamp stamp;
    std::map<std::pair<std::wstring, std::wstring>, CString> texts;  // section (lower case), key
};
std::mutex g_readLock;
std::map<std::wstring, ReadTexts> g_read;

// The text of id in section of one language's file; empty when the file is
// missing, too large, or has no (or an empty) value for it.
CString ReadLanguageFile(int languageId, const wchar_t* section, const wchar_t* key)
{
    const CString file = LanguageFilePath(languageId);
    FileStamp stamp;
    if (!StampOf(file, stamp) || stamp.size <= 0 || stamp.size > kLanguageFileCap) return CString();
    std::wstring lowerSection = section;
    for (wchar_t& c : lowerSection) c = static_cast<wchar_t>(towlower(c));
    const auto entry = std::make_pair(lowerSection, std::wstring(key));
    const std::wstring path = file.GetString();
    {
        std::lock_guard<std::mutex> hold(g_readLock);
        auto it = g_read.find(path);
        if (it != g_read.end() && it->second.stamp == stamp) {
            auto found = it->second.texts.find(entry);
            if (found != it->second.texts.end()) return found->second;
        }
    }
    // 260 characters with the terminator: a longer value is cut at 259.
    wchar_t text[260] = {};
    ::GetPrivateProfileStringW(section, key, L"", text, 260, file);
    const CString read(text);
    // Kept only when the file did not change while it was read.
    FileStamp after;
    if (StampOf(file, after) && after == stamp) {
        std::lock_guard<std::mutex> hold(g_readLock);
        ReadTexts& texts = g_read[path];
        if (!(texts.stamp == stamp)) texts = ReadTexts{stamp, {}};
        // Far more than the program has texts: a bound, not a limit it meets.
        if (texts.texts.size() < 20000) texts.texts[entry] = read;
    }
    return read;
}

}  // namespace

CString BuiltInEnglishText(int id, const wchar_t* section)
{
    const wchar_t* name = section ? section : L"";
    for (const BuiltInText& row : kBuiltInEnglish)
        if (row.id == id && ::lstrcmpiW(row.section, name) == 0) return CString(row.text);
    return CString();
}

CString GetLanguageText(int id, const wchar_t* section)
{
    wchar_t key[16];
    wsprintfW(key, L"%d", id);
    const wchar_t* name = section ? section : L"";
    const int language = CurrentLanguageId.load();
    CString text = ReadLanguageFile(language, name, key);
    // A file missing, damaged or without the text leaves no box empty: the
    // English file's text, or the one the program carries, stands in.
    if (text.IsEmpty() && language != 1033) text = ReadLanguageFile(1033, name, key);
    if (text.IsEmpty()) text = BuiltInEnglishText(id, name);
    return text;
}

CString FillLanguageText(const CString& text, std::initializer_list<CString> values)
{
    // Only %s and %d (also %ls, %u, %i) are places for values, filled in
    // order; any other % and a place past the last value stay as written.
    CString out;
    auto value = values.begin();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'%' && value != values.end() && i + 1 < length) {
            int end = i + 1;
            if (text[end] == L'l' && end + 1 < length) ++end;
            const wchar_t kind = text[end];
            if (kind == L's' || kind == L'd' || kind == L'u' || kind == L'i') {
                out += *value++;
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {

bool FaceInstalled(const wchar_t* face)
{
    Gdiplus::FontFamily family(face, nullptr);
    return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable();
}

}  // namespace

CString UseFontForLanguage(int languageId)
{
    // The face the library starts with, taken before anything replaced it.
    static const CString libraryFace = WEXA::Manager::GetFontName();
    static const wchar_t* const simplified[] = {L"Microsoft YaHei", L"WenQuanYi Micro Hei",
                                                L"SimHei", L"SimSun"};
    static const wchar_t* const traditional[] = {L"Microsoft JhengHei", L"WenQuanYi Micro Hei",
                                                 L"PMingLiU", L"MingLiU"};
    CString face = libraryFace;
    if (languageId == 2052 || languageId == 1028) {
        for (const wchar_t* candidate : languageId == 2052 ? simplified : traditional) {
            if (FaceInstalled(candidate)) {
                face = candidate;
                break;
            }
        }
    }
    WEXA::Manager::SetFontName(face);
    return face;
}
