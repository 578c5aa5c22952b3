// The LCD widgets' work folders, picture fitting, 32-bit canvases and safe file
// writes.
#include "lighting/LcdImaging.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwctype>

#include "MRender.h"
#include "Manager.h"
#include "lodepng.h"

namespace WEXA {
namespace lcd {

// Provides the file and pixel groundwork for the LCD controls: folder names and their creation,
// fitting a picture into a box, an off-screen 32-bit canvas, and file reading and writing. A
// picture is drawn on a Canvas, turned into opaque RGBA bytes, encoded by WritePngFile and stored
// through WriteFileSafely. That last step writes a temporary file, reads it back and only then
// replaces the target, so a failed write leaves the existing file in place. Failures are reported
// by return values, such as false, null or an empty result.
CString WorkFolder()
{
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, appData))) appData[0] = 0;
    CString folder;
    folder.Format(L"%s\\%s Files\\", appData, Manager::GetDeviceName().GetString());
    return folder;
}

CString EditFolder()
{
    // WorkFolder already ends in a separator, so the result has a doubled one, which EnsureFolder
    // and NormalisedFolder reduce to one.
    return WorkFolder() + L"\\edit\\";
}

bool EnsureFolder(const CString& folder)
{
    if (folder.IsEmpty()) return false;
    // SHCreateDirectoryExW wants single separators and no trailing one.
    CString clean;
    const wchar_t* p = folder.GetString();
    // Turns slashes into backslashes and folds repeated ones, so "C:/a//b/" becomes "C:\a\b" once
    // the end is trimmed. The test on i spares the two backslashes that open a share name.
    for (size_t i = 0; p[i]; ++i) {
        const wchar_t c = p[i] == L'/' ? L'\\' : p[i];
        if (c == L'\\' && i > 1 && clean.GetLength() > 0 &&
            clean.GetString()[clean.GetLength() - 1] == L'\\')
            continue;
        clean += c;
    }
    // Stopping at three characters keeps the separator of a drive root such as "C:\".
    while (clean.GetLength() > 3 && clean.GetString()[clean.GetLength() - 1] == L'\\')
        clean = clean.Left(clean.GetLength() - 1);
    const int rc = SHCreateDirectoryExW(nullptr, clean, nullptr);
    if (rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS || rc == ERROR_FILE_EXISTS) {
        // An existing name is accepted only if it is a folder; a plain file of that name gives
        // false.
        const DWORD attributes = GetFileAttributesW(clean);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    return false;
}

CString FileNameOf(const CString& path)
{
    int cut = path.ReverseFind(L'\\');
    if (cut < 0) cut = path.ReverseFind(L'/');
    return cut < 0 ? path : path.Mid(cut + 1);
}

CString NormalisedFolder(const CString& folder)
{
    // Lower case and single backslashes give one spelling for folders that differ only in writing.
    // Unlike EnsureFolder this trims every separator at the end, so "C:\" becomes "c:".
    CString out;
    const wchar_t* p = folder.GetString();
    for (size_t i = 0; p[i]; ++i) {
        wchar_t c = p[i] == L'/' ? L'\\' : static_cast<wchar_t>(towlower(p[i]));
        // A doubled separator counts as one (a leading "\\" of a share stays).
        if (c == L'\\' && i > 1 && out.GetLength() > 0 &&
            out.GetString()[out.GetLength() - 1] == L'\\')
            continue;
        out += c;
    }
    while (out.GetLength() > 0 && out.GetString()[out.GetLength() - 1] == L'\\')
        out = out.Left(out.GetLength() - 1);
    return out;
}

CString NormalisedFolderOf(const CString& path)
{
    int cut = path.ReverseFind(L'\\');
    const int slash = path.ReverseFind(L'/');
    // The later of the two kinds of separator ends the folder part. A bare file name has none and
    // gives an empty string.
    if (slash > cut) cut = slash;
    if (cut < 0) return CString();
    return NormalisedFolder(path.Left(cut));
}

CRect FitRect(int w, int h, const CRect& box, double ratio)
{
    const int bw = box.Width(), bh = box.Height();
    int fw = w, fh = h;
    // Sizes of zero or less skip the scaling, which also keeps the divisions below from dividing
    // by zero. A picture that fits the box keeps its size.
    if (w > 0 && h > 0) {
        if (w > bw && h > bh) {
            // Too large both ways: the ratio decides which side is made to fit, and the other
            // follows in proportion. The products are formed in 64 bits so that large sizes do not
            // overflow.
            if (static_cast<double>(w) / static_cast<double>(h) > ratio) {
                fw = bw;
                fh = static_cast<int>(static_cast<long long>(bw) * h / w);
            } else {
                fh = bh;
                fw = static_cast<int>(static_cast<long long>(bh) * w / h);
            }
        } else if (w > bw) {
            fw = bw;
            fh = static_cast<int>(static_cast<long long>(bw) * h / w);
        } else if (h > bh) {
            fh = bh;
            fw = static_cast<int>(static_cast<long long>(bh) * w / h);
        }
    }
    // Centres the result. A picture of 100 by 50 in the box 3, 5, 172, 105 gets left 3 + 34 = 37
    // and top 5 + 25 = 30.
    const int left = box.left + (bw - fw) / 2;
    const int top = box.top + (bh - fh) / 2;
    return CRect(left, top, left + fw, top + fh);
}

Canvas::Canvas(HDC compatible, int width, int height)
    : m_bits(nullptr),
      m_width(width),
      m_height(height)
{
    // Each early return leaves m_bits null, and ToOpaqueRgba then gives an empty result.
    if (width <= 0 || height <= 0) return;
    if (!m_dc.Create(compatible)) return;
    void* bits = nullptr;
    m_bitmap.reset(MRender::CreateTopDownARGB32Bitmap(m_dc, width, height, &bits));
    if (!m_bitmap) return;
    m_select.emplace(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits);
    // GDI must be done with the bitmap before its memory is written directly. The zeros make the
    // parts that are never drawn on black.
    GdiFlush();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) m_bits[i] = 0;
}

std::vector<unsigned char> Canvas::ToOpaqueRgba() const
{
    std::vector<unsigned char> out;
    if (!m_bits) return out;
    GdiFlush();
    const size_t n = static_cast<size_t>(m_width) * m_height;
    out.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = m_bits[i];  // B, G, R, A in memory
        out[i * 4 + 0] = static_cast<unsigned char>((p >> 16) & 0xFF);
        out[i * 4 + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
        out[i * 4 + 2] = static_cast<unsigned char>(p & 0xFF);
        // The alpha left by the drawing is ignored: 0x00112233 becomes 11 22 33 FF.
        out[i * 4 + 3] = 0xFF;
    }
    return out;
}

CString TempPathFor(const wchar_t* path)
{
    // The temporary file lies in the target's own folder, so the final move stays on one volume
    // and can be a rename.
    return CString(path) + L".tmp~";
}

bool ReadFileBytes(const wchar_t* path, std::vector<unsigned char>& out)
{
    out.clear();
    if (!path || !*path) return false;
    FILE* file = _wfopen(path, L"rb");
    if (!file) return false;
    unsigned char buffer[16384];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // The loop ends both at the end of the file and on an error, and ferror tells them apart.
    // Bytes read before an error are thrown away, while an empty file counts as success.
    const bool ok = ferror(file) == 0;
    fclose(file);
    if (!ok) out.clear();
    return ok;
}

bool WriteFileSafely(const wchar_t* path, const unsigned char* data, size_t size)
{
    if (!path || !*path || (size > 0 && !data)) return false;
    const CString temp = TempPathFor(path);
    bool written = false;
    if (FILE* file = _wfopen(temp, L"wb")) {
        written = fwrite(data, 1, size, file) == size;
        // The call stands first in the expression so that it runs even after a failed write; the
        // same order below makes sure the file is closed.
        written = (fflush(file) == 0) && written;
        written = (fclose(file) == 0) && written;
    }
    // The target is replaced only by a file that reads back as written.
    if (written) {
        std::vector<unsigned char> back;
        written = ReadFileBytes(temp, back) && back.size() == size &&
                  (size == 0 || memcmp(back.data(), data, size) == 0);
    }
    if (written && MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Reached when the write, the comparison or the move has failed. Only the temporary file is
    // removed.
    DeleteFileW(temp);
    return false;
}

bool CopyFileSafely(const wchar_t* from, const wchar_t* to)
{
    std::vector<unsigned char> bytes;
    // An empty source counts as a failure, so it cannot replace a good target with an empty file.
    if (!ReadFileBytes(from, bytes) || bytes.empty()) return false;
    return WriteFileSafely(to, bytes.data(), bytes.size());
}

bool WritePngFile(const wchar_t* path, const std::vector<unsigned char>& rgba, unsigned width,
                  unsigned height)
{
    // The encoder reads width * height * 4 bytes, so a shorter buffer is refused. The product is
    // formed as size_t to keep large sizes from wrapping at 32 bits.
    if (!path || !*path || width == 0 || height == 0 ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    unsigned char* png = nullptr;
    size_t size = 0;
    const unsigned error = lodepng_encode32(&png, &size, rgba.data(), width, height);
    if (error || !png) {
        free(png);
        return false;
    }
    const bool written = WriteFileSafely(path, png, size);
    // The encoder allocates this buffer and leaves it to the caller, so it is freed whether or not
    // the file was written.
    free(png);
    return written;
}

Gdiplus::Image* LoadPictureCopy(const wchar_t* path)
{
    if (!path || !*path) return nullptr;
    return MRender::LoadImageFromFileEx(path, 0, 0);
}

}  // namespace lcd
}  // namespace WEXA
