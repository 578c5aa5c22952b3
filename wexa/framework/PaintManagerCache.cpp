// PaintManager: the image cache (skin files, program resources, library
// resources) and the library's private fonts.
#include <algorithm>
#include <memory>
#include <vector>

#include "Manager.h"
#include "MRender.h"
#include "PaintManager.h"
#include "PrivateFonts.h"

namespace WEXA {

namespace {

// The private fonts loaded at Init from the "fonts" folder beside the
// executable, each filed under its own face name.
const struct
{
    const wchar_t* file;
    // FindTempFont looks fonts up by the name Manager::GetFontName() returns, so an entry here is
    // drawn with only when its key matches that name.
    const wchar_t* key;
} kPrivateFonts[] = {
    {L"Roboto-Medium.ttf", L"Roboto-Medium"},
    {L"Roboto-Regular.ttf", L"Roboto-Regular"},
    {L"Roboto-SemiBold.ttf", L"Roboto-SemiBold"},
    {L"Roboto-Bold.ttf", L"Roboto-Bold"},
};

bool ImageLoaded(Gdiplus::Image* image)
{
    // The status is tested before the size, and a picture with no width or height is refused too,
    // so neither cache keeps a record without pixels.
    return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 &&
           image->GetHeight() > 0;
}

// Needs a loaded image and at least one frame, because the width is divided by the frame count.
// Frames lie side by side: a picture 100 wide and 20 high with 4 frames gives nWidth 25 and
// nHeight 20. A remainder is dropped, so 103 wide also gives 25.
std::unique_ptr<ImgResInfo> MakeRecord(std::unique_ptr<Gdiplus::Image> image, int frames,
                                       const wchar_t* name, UINT id)
{
    auto info = std::make_unique<ImgResInfo>();
    info->nCount = frames;
    info->strName = name ? name : L"";
    info->nResID = id;
    info->nHeight = static_cast<int>(image->GetHeight());
    info->nWidth = static_cast<int>(image->GetWidth()) / frames;
    // Moved last, since the lines above still read the size through the pointer.
    info->pImage = std::move(image);
    return info;
}

// A family that can be used to draw (GDI+ reports problems through the status).
Gdiplus::FontFamily* Checked(Gdiplus::FontFamily* family)
{
    // Takes ownership at once, so a family that failed is deleted on the early return; a good one
    // goes back to the caller, who then owns it.
    std::unique_ptr<Gdiplus::FontFamily> owned(family);
    if (owned && owned->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return owned.release();
}

// Module data of a "ttf" resource of the library; null when it is missing.
const void* LibraryFontData(UINT resourceId, DWORD* size)
{
    HMODULE module = GetLibraryInstance();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"ttf");
    if (!found) return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    if (!loaded) return nullptr;
    *size = ::SizeofResource(module, found);
    // The pointer leads into the module's own mapped data: it is not freed, and it lasts as long
    // as the module stays loaded.
    const void* data = ::LockResource(loaded);
    return (data && *size > 0) ? data : nullptr;
}

}  // namespace

// ---- images ----

ImgResInfo* PaintManager::AddImgResInfo(const wchar_t* file, int frames)
{
    if (!file || !*file) return nullptr;
    frames = std::max(frames, 1);
    const CString fullPath = GetSkinsPath() + file;
    // The frame count is part of the key because nWidth depends on it: one file asked for with 1
    // and with 4 frames gets two records. Counts below 1 were raised to 1 first and share that
    // record.
    const auto key = std::make_pair(std::wstring(fullPath.GetString()), frames);

    // Held across the load, so two threads asking for the same picture cannot both load it. A
    // failed load is not remembered; the next call tries again.
    CAutoLock lock(m_imagesLock);
    auto it = m_imgByPath.find(key);
    if (it != m_imgByPath.end()) return it->second.get();
    std::unique_ptr<Gdiplus::Image> image(MRender::LoadStillPicture(fullPath));
    if (!ImageLoaded(image.get())) return nullptr;
    std::unique_ptr<ImgResInfo> info = MakeRecord(std::move(image), frames, file, 0);
    // Taken before the record moves into the map. The cache owns the record, and the pointer stays
    // good until ClearImgResInfo.
    ImgResInfo* kept = info.get();
    m_imgByPath.emplace(key, std::move(info));
    return kept;
}

ImgResInfo* PaintManager::AddImgResInfo(UINT id, CString type, int frames, int programFlag)
{
    frames = std::max(frames, 1);
    HMODULE module = programFlag ? Manager::GetInstance() : GetLibraryInstance();
    // The same id can name different resources in the two modules, hence one cache for each.
    std::map<UINT, std::unique_ptr<ImgResInfo>>& cache =
        programFlag ? m_imgByProgramRes : m_imgByLibraryRes;

    CAutoLock lock(m_imagesLock);
    // Looked up by id alone: once a record exists, its frame count stands and later type and
    // frames arguments have no effect.
    auto it = cache.find(id);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<Gdiplus::Image> image(
        MRender::PixelsOnly(MRender::LoadImageFromIDResource(id, type, module)));
    if (!ImageLoaded(image.get())) return nullptr;
    std::unique_ptr<ImgResInfo> info = MakeRecord(std::move(image), frames, nullptr, id);
    ImgResInfo* kept = info.get();
    cache.emplace(id, std::move(info));
    return kept;
}

// Ends every pointer the two AddImgResInfo overloads have handed out. The images are GDI+ objects,
// so this has to run before GDI+ is shut down.
void PaintManager::ClearImgResInfo()
{
    CAutoLock lock(m_imagesLock);
    m_imgByPath.clear();
    m_imgByProgramRes.clear();
    m_imgByLibraryRes.clear();
}

// ---- fonts ----

void PaintManager::LoadPrivateFonts()
{
    const CString folder = GetAppPath() + L"fonts\\";
    for (const auto& font : kPrivateFonts) {
        const CString path = folder + font.file;
        if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) continue;  // missing: skipped
        AddTempFont(font.key, path);
    }
}

Gdiplus::FontFamily* PaintManager::AddTempFont(const wchar_t* key, const wchar_t* fontFile)
{
    if (!key || !fontFile || !*fontFile) return nullptr;
    return KeepFont(key, PrivateFonts::FromFile(fontFile));
}

Gdiplus::FontFamily* PaintManager::AddTempFont(const wchar_t* key, UINT resourceId)
{
    if (!key) return nullptr;
    return KeepFont(key, PrivateFonts::FromResource(GetLibraryInstance(), resourceId));
}

// Files the family under the key and returns it; the caller must not delete it. A null family,
// from a failed load, leaves an earlier entry in place.
Gdiplus::FontFamily* PaintManager::KeepFont(const wchar_t* key, Gdiplus::FontFamily* family)
{
    if (!family) return nullptr;
    CAutoLock lock(m_fontsLock);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        // The earlier family is set aside, not deleted, because callers may still hold the pointer
        // they were given.
        m_replacedFonts.emplace_back(it->second);
        it->second = family;
    } else {
        m_fonts.emplace(key, family);
    }
    return family;
}

void PaintManager::AddGDITempFont(UINT resourceId)
{
    DWORD size = 0;
    const void* data = LibraryFontData(resourceId, &size);
    if (!data) return;
    DWORD count = 0;
    HANDLE handle = ::AddFontMemResourceEx(const_cast<void*>(data), size, nullptr, &count);
    if (!handle) return;
    CAutoLock lock(m_fontsLock);
    // Kept so that ClearTempFont can unregister the font.
    m_gdiFonts.push_back(handle);
}

Gdiplus::FontFamily* PaintManager::FindTempFont(const wchar_t*)
{
    CAutoLock lock(m_fontsLock);
    // Every control draws in the library font, whatever face it names.
    const CString libraryFont = Manager::GetFontName();
    const std::wstring key(libraryFont.GetString());
    auto it = m_fonts.find(key);
    // A family already filed under the name, such as a private font, wins over an installed one.
    if (it != m_fonts.end()) return it->second;
    if (key.empty()) return nullptr;
    Gdiplus::FontFamily* family = Checked(new Gdiplus::FontFamily(key.c_str(), nullptr));
    if (!family) return nullptr;
    // Later calls find the family in the map. The lock has been held since the lookup, so the key
    // is still free and the map takes the pointer.
    m_fonts.emplace(key, family);
    return family;
}

void PaintManager::ClearTempFont()
{
    CAutoLock lock(m_fontsLock);
    // The map holds plain pointers, so the families are deleted before it is emptied. Pointers
    // from FindTempFont and AddTempFont end here, and GDI+ must still be running.
    for (auto& entry : m_fonts) delete entry.second;
    m_fonts.clear();
    m_replacedFonts.clear();
    for (HANDLE handle : m_gdiFonts) ::RemoveFontMemResourceEx(handle);
    m_gdiFonts.clear();
}

}  // namespace WEXA
