// ZipReader: entry-name cleaning and checks, and extraction through a temporary
// file checked by its CRC.
#include "services/zip/ZipReader.h"

#include <unzip.h>
#include <iowin32.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// Temporary files: "~zip" + 8 hex digits + ".tmp" in the entry's folder.
constexpr size_t kTempNameLength = 16;

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The header keeps the handle as void* so that its users need not include unzip.h; this cast turns
// it back for each minizip call.
unzFile Archive(void* handle)
{
    return static_cast<unzFile>(handle);
}

// ---- entry names ------------------------------------------------------------------

// Drops what would make a name point elsewhere than below the target folder: a drive
// prefix ("C:"), leading separators, and everything up to a "\..\" style parent step.
// What remains may still be unsafe ("../x" is left alone); IsSafeRelativeName decides.
std::wstring CleanEntryName(std::wstring name)
{
    // One spelling for each mix of the two separators. A name that begins with "..\" has no
    // separator in front of the dots and so matches none of them.
    static const wchar_t* const kParents[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
    // Dropping one piece can bring another to the front, so the passes go on until one changes
    // nothing. "C:\a\..\D:\x" becomes "\a\..\D:\x", "a\..\D:\x", "D:\x", "\x" and at last "x".
    // Each change erases at least one character, so the loop ends.
    for (bool changed = true; changed && !name.empty();) {
        changed = false;
        if (name.size() >= 2 && name[1] == L':') {
            name.erase(0, 2);
            changed = true;
        } else if (IsSeparator(name[0])) {
            name.erase(0, 1);
            changed = true;
        } else {
            for (const wchar_t* parent : kParents) {
                size_t at = name.find(parent);
                if (at != std::wstring::npos) {
                    // The folders before the parent step go as well, not just the one it would
                    // cancel: "a/b/../c" has its match at 3, loses 7 characters and becomes "c",
                    // not "a/c".
                    name.erase(0, at + 4);
                    changed = true;
                    break;
                }
            }
        }
    }
    return name;
}

// Compares the part before the first dot, without trailing blanks and in capitals, so "nul.txt"
// and "con .log" are both recognised.
bool IsReservedDeviceName(const std::wstring& component)
{
    // Windows maps these names (with any extension) to devices in every folder.
    std::wstring stem = component.substr(0, component.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem) c = wchar_t(towupper(c));
    static const wchar_t* const kNames[] = {L"CON",    L"PRN",     L"AUX",   L"NUL",
                                            L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* n : kNames)
        if (stem == n) return true;
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        wchar_t d = stem[3];
        // Besides 0 to 9 this takes the superscript digits one, two and three, which Windows also
        // accepts in port names. "COM10" has five characters and is an ordinary name here.
        return (d >= L'0' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

// A relative path whose every component is an ordinary file or folder name. A single
// trailing separator (a folder entry) is allowed.
bool IsSafeRelativeName(const std::wstring& name)
{
    // The length limit leaves room for the terminating zero in ZipEntryInfo::name, which Describe
    // relies on when it copies the name with wcscpy.
    if (name.empty() || name.size() >= MAX_PATH || IsSeparator(name[0])) return false;
    for (wchar_t c : name) {
        // Refusing the colon anywhere rules out drive prefixes and also alternate data streams
        // such as "a.txt:b".
        if (c < 32 || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' ||
            c == L'|')
            return false;
    }
    size_t start = 0;
    while (start < name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::wstring component = name.substr(start, end - start);
        if (component.empty()) return false;  // "a//b"
        // ".", "..", "...", ".. " and the like: Windows strips trailing dots and blanks,
        // which turns them into the current or the parent folder.
        if (component.find_first_not_of(L". ") == std::wstring::npos) return false;
        if (IsReservedDeviceName(component)) return false;
        start = end + 1;  // past the separator; a trailing one ends the loop
    }
    return true;
}

std::wstring WithBackslashes(std::wstring path)
{
    // ResolveTarget and ExtractEntry look for backslashes alone when they split a path into folder
    // and file, so the forward slashes have to be gone by then.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH * 2];
    // The call returns 0 on failure and the size it needs when the buffer is too small. Both end
    // as an empty string, which ResolveTarget takes as a refusal.
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return std::wstring();
    return std::wstring(buffer, n);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    // The length is compared first, because the comparison then reads prefix.size() characters
    // from both strings.
    return text.size() >= prefix.size() &&
           CompareStringOrdinal(text.c_str(), int(prefix.size()), prefix.c_str(),
                                int(prefix.size()), TRUE) == CSTR_EQUAL;
}

// Where an entry goes: `base` (empty for an absolute name) and `relative` form `target`.
struct Target
{
    // Ends with a separator, as SetBaseFolder sees to, so that `full` is a plain concatenation of
    // the two parts.
    std::wstring base;
    std::wstring relative;
    std::wstring full;
};

// Checks a name handed to ExtractEntry and joins it to the base folder. Relative names
// must stay below the base; absolute names must be full "X:\..." paths.
bool ResolveTarget(const wchar_t* name, const std::wstring& baseFolder, bool directory, Target& out)
{
    if (!name || !*name) return false;
    std::wstring text(name);
    // A leading separator or a colon in second place makes the name count as absolute, and then
    // only "X:\..." passes. "\x", "\\host\share" and "C:x" are therefore refused instead of being
    // joined to the base folder.
    const bool absolute = IsSeparator(text[0]) || (text.size() >= 2 && text[1] == L':');
    if (absolute) {
        if (text.size() < 4 || !iswalpha(text[0]) || text[1] != L':' || !IsSeparator(text[2]) ||
            !IsSafeRelativeName(text.substr(3)))
            return false;
        out.base.clear();
        out.relative = WithBackslashes(text);
    } else {
        // The base folder is empty when OpenFile could not read the current directory or when
        // SetBaseFolder got null; relative names have nowhere to go then.
        if (!IsSafeRelativeName(text) || baseFolder.empty()) return false;
        out.base = baseFolder;
        out.relative = WithBackslashes(text);
    }
    out.full = out.base + out.relative;
    if (out.full.size() >= MAX_PATH) return false;
    // The temporary file stands in the same folder, so its path must fit too, even where the
    // entry's own name is shorter. With a MAX_PATH of 260, a folder part of 243 characters passes
    // (259) and one of 244 is refused (260).
    if (!directory && out.full.find_last_of(L'\\') + 1 + kTempNameLength >= MAX_PATH) return false;

    // The checks so far looked at the text; this one looks at the path Windows makes of it, which
    // has to lie below the root as well.
    std::wstring resolved = FullPath(out.full);
    if (resolved.empty()) return false;
    std::wstring root = absolute ? out.relative.substr(0, 3) : FullPath(out.base);
    if (root.empty()) return false;
    // Without the closing separator the root "C:\out" would also match "C:\output\x". The size
    // test in the return line refuses a target that is the root itself.
    if (!IsSeparator(root.back())) root += L'\\';
    return resolved.size() > root.size() && StartsWithNoCase(resolved, root);
}

// ---- times ------------------------------------------------------------------------

FILETIME UnixSecondsToFileTime(int32_t seconds)
{
    // FILETIME counts 100 ns units, ten million to the second, and the constant is the distance
    // from its epoch to the Unix one. The sum is made in signed 64 bits, and even the lowest
    // int32_t leaves it positive.
    int64_t value = int64_t(seconds) * 10000000LL + 116444736000000000LL;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(uint64_t(value) & 0xFFFFFFFFu);
    ft.dwHighDateTime = DWORD(uint64_t(value) >> 32);
    return ft;
}

uint16_t ReadLe16(const unsigned char* p)
{
    // The low byte comes first: the bytes 55 54 ("UT") give 0x5455, the id ApplyExtendedTimestamps
    // looks for.
    return uint16_t(p[0] | (p[1] << 8));
}
int32_t ReadLe32(const unsigned char* p)
{
    // The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not
    // shift into the sign bit of an int.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}

// Applies the first extended-timestamp ("UT") block of a local extra field. Every read
// stays inside the field and inside the block being parsed.
void ApplyExtendedTimestamps(const std::vector<unsigned char>& field, ZipEntryInfo& info)
{
    const size_t size = field.size();
    // The shortest useful field is a block header of four bytes plus the flags byte.
    if (size < 5) return;
    size_t pos = 0;
    // Each block is a 16-bit id, a 16-bit length and that many bytes of data. The step to the next
    // block is at least the four header bytes, so blocks of length 0 cannot stall the loop.
    while (pos + 4 <= size) {
        const unsigned id = ReadLe16(&field[pos]);
        const size_t length = ReadLe16(&field[pos + 2]);
        const size_t data = pos + 4;
        const size_t end = data + length;
        if (end > size) return;  // a block that claims more than the field holds
        if (id == 0x5455) {
            if (length < 1) return;
            // Bits 0, 1 and 2 say which of the modification, access and creation times follow,
            // packed without gaps. Flags of 5 put the modification time at data + 1 and the
            // creation time at data + 5, and the access time keeps the value Describe gave it.
            const unsigned flags = field[data];
            size_t p = data + 1;
            FILETIME* const targets[] = {&info.modificationTime, &info.accessTime,
                                         &info.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                // A block shorter than its flags promise leaves the remaining times as they were.
                if (p + 4 > end) return;
                *targets[bit] = UnixSecondsToFileTime(ReadLe32(&field[p]));
                p += 4;
            }
            return;
        }
        pos = end;
    }
}

// ZipEntryInfo has 32-bit sizes, so larger ones are shown as 0xFFFFFFFF. The full size stays in
// Details::uncompressed for the disk space check.
DWORD ClampSize(uint64_t size)
{
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(size);
}

// MoveFileExW cannot replace a read-only file, so ExtractEntry calls this on the target just
// before the move. A path that does not exist and a folder are left alone.
void ClearBlockingAttributes(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A new file in `folder` (which ends with a separator) under a name of its
// own, for writing. It is created exclusively, so it is never a file that was
// there before; it is gone again (moved into place or deleted) before the next
// entry is written, so no entry's name can meet it either.
HANDLE CreateTemporaryFile(const std::wstring& folder, std::wstring& path)
{
    // Shared by all readers in the process, so that calls in the same clock tick start from
    // different values. The multiplier is odd, which keeps the products of different counts
    // different in 32 bits.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const unsigned value =
            (GetCurrentProcessId() << 16) ^ GetTickCount() ^ (counter.fetch_add(1) * 2654435761u);
        wchar_t name[kTempNameLength + 1];
        swprintf(name, kTempNameLength + 1, L"~zip%08X.tmp", value);
        path = folder + name;
        // CREATE_NEW fails when the name is taken, and a share mode of 0 keeps others from opening
        // the file while it is written.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        // Another name helps only against a collision. A folder that does not exist or denies
        // access would fail the same way on all 64 attempts.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    path.clear();
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// ---- folders ------------------------------------------------------------------------

void CreateEntryFolders(const wchar_t* base, const wchar_t* path)
{
    // Only the last level of the base is created; CreateDirectoryW does nothing useful when the
    // base's own parent is absent.
    if (base && *base && GetFileAttributesW(base) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(base, nullptr);
    if (!path || !*path) return;
    std::wstring p(path);
    size_t last = p.find_last_of(L"\\/");
    // Parents are made first, through recursion: "a\b\c\" goes down to "a\b\c", "a\b" and "a", and
    // the folders are created on the way back. A separator at position 0 ends the descent.
    if (last != std::wstring::npos && last > 0) CreateEntryFolders(base, p.substr(0, last).c_str());
    // Joined without a separator, so a base passed here has to end with one.
    std::wstring full = (base ? std::wstring(base) : std::wstring()) + p;
    if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(full.c_str(), nullptr);
}

// ---- ZipReader ------------------------------------------------------------------------

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    Close();
}

DWORD ZipReader::OpenFile(const wchar_t* path)
{
    // An open archive is not closed implicitly; the caller has to call Close before opening
    // another.
    if (archive_ || currentEntry_ != -1) return kZipBusy;
    wchar_t current[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    // Set before the archive is tried, so a failed open changes the base folder too. When the
    // current directory cannot be read or is too long, the base is empty and relative names are
    // refused later.
    SetBaseFolder(n > 0 && n < MAX_PATH ? current : L"");
    if (!path || !*path) return kZipCannotOpen;

    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    unzFile archive = unzOpen2_64(path, &io);
    if (!archive) return kZipCannotOpen;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        // archive_ is not set yet, so Close would not release this handle.
        unzClose(archive);
        return kZipCannotOpen;
    }
    archive_ = archive;
    // Entries are addressed by int, so a larger count is cut to INT_MAX.
    entryCount_ = int(std::min<ZPOS64_T>(global.number_entry, INT_MAX));
    position_ = -1;
    cachedIndex_ = -1;
    return kZipOk;
}

DWORD ZipReader::SetBaseFolder(const wchar_t* folder)
{
    baseFolder_ = folder ? folder : L"";
    if (!baseFolder_.empty() && !IsSeparator(baseFolder_.back())) baseFolder_ += L'\\';
    return kZipOk;
}

void ZipReader::CloseEntry()
{
    // currentEntry_ is set only while ExtractEntry has the entry's data open; at other times this
    // call has no effect.
    if (currentEntry_ != -1 && archive_) unzCloseCurrentFile(Archive(archive_));
    currentEntry_ = -1;
}

// minizip steps forward one entry at a time, so going back means starting again: from 5 to 7 takes
// two steps, from 5 to 3 a restart and three. After a failure the position is unknown (-1) and the
// next call restarts. Callers check the index first, and with no archive open entryCount_ is 0,
// which refuses every entry index.
DWORD ZipReader::MoveTo(int index)
{
    unzFile archive = Archive(archive_);
    if (position_ < 0 || index < position_) {
        if (unzGoToFirstFile(archive) != UNZ_OK) {
            position_ = -1;
            return kZipBadHeaderData;
        }
        position_ = 0;
    }
    while (position_ < index) {
        if (unzGoToNextFile(archive) != UNZ_OK) {
            position_ = -1;
            return kZipBadHeaderData;
        }
        ++position_;
    }
    return kZipOk;
}

DWORD ZipReader::Describe(int index, Details& d)
{
    // Clears the name too, so an entry whose name is refused further down is left with an empty
    // one.
    std::memset(&d, 0, sizeof(d));
    d.info.index = index;
    DWORD result = MoveTo(index);
    if (result != kZipOk) return result;

    unzFile archive = Archive(archive_);
    unz_file_info64 fi;
    char rawName[MAX_PATH + 1] = {};
    if (unzGetCurrentFileInfo64(archive, &fi, rawName, sizeof(rawName), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return kZipBadHeaderData;

    // The local header must agree with the directory; its extra field holds the times.
    if (unzOpenCurrentFile(archive) != UNZ_OK) return kZipBadLocalHeader;
    std::vector<unsigned char> extra;
    // The first call, without a buffer, asks for the size and the second reads the bytes. Both
    // need the entry open, which is why it is opened here although no data is read.
    int extraSize = unzGetLocalExtrafield(archive, nullptr, 0);
    if (extraSize > 0) {
        extra.resize(size_t(extraSize));
        if (unzGetLocalExtrafield(archive, extra.data(), unsigned(extraSize)) != extraSize) {
            unzCloseCurrentFile(archive);
            return kZipBadHeaderData;
        }
    }
    unzCloseCurrentFile(archive);

    // Name: the archive's bytes in the ANSI code page, or UTF-8 when the entry says so.
    // Names that do not fit, hold a zero byte, or stay unsafe after cleaning get none.
    d.nameResult = kZipCannotOpen;
    // The length limit also means that rawName holds the whole name and not a cut one.
    if (fi.size_filename < MAX_PATH && !std::memchr(rawName, 0, fi.size_filename)) {
        wchar_t wide[MAX_PATH] = {};
        const UINT codePage = (fi.flag & 0x800) ? CP_UTF8 : CP_ACP;
        int n = fi.size_filename == 0
                    ? 0
                    : MultiByteToWideChar(codePage, 0, rawName, int(fi.size_filename), wide,
                                          MAX_PATH - 1);
        if (n > 0) {
            std::wstring cleaned = CleanEntryName(std::wstring(wide, size_t(n)));
            if (IsSafeRelativeName(cleaned)) {
                wcscpy(d.info.name, cleaned.c_str());
                d.nameResult = kZipOk;
            }
        }
    }
    const size_t nameLength = wcslen(d.info.name);
    const bool nameIsFolder = nameLength > 0 && IsSeparator(d.info.name[nameLength - 1]);

    // Attributes from the host system that made the entry.
    const unsigned host = unsigned(fi.version >> 8) & 0xFF;
    const uLong external = fi.external_fa;
    bool directory, readOnly, hidden = false, system = false, archiveBit;
    // For these hosts the low byte of the external attributes is read as DOS attribute bits. For
    // the others the upper 16 bits are read as a Unix mode.
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        readOnly = external & 0x01;
        hidden = external & 0x02;
        system = external & 0x04;
        directory = external & 0x10;
        archiveBit = external & 0x20;
    } else {
        // Bit 30 is the directory bit of the mode and bit 23 the owner's write permission. For
        // mode 040755 the value is 0x41ED0000: both bits are set, so the entry is a writable
        // folder.
        directory = external & (1u << 30);
        readOnly = !(external & (1u << 23));
        archiveBit = true;
    }
    if (nameIsFolder) directory = true;  // "folder/" entries made without attributes
    DWORD attributes = 0;
    if (directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (archiveBit) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (hidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (readOnly) attributes |= FILE_ATTRIBUTE_READONLY;
    if (system) attributes |= FILE_ATTRIBUTE_SYSTEM;
    d.info.attributes = attributes;

    // Times: the DOS stamp (local time) for all three, then the "UT" block if any.
    FILETIME local = {}, utc = {};
    // The date is in the high word and the time in the low one. A stamp that does not convert
    // leaves all three times zero unless the extra field supplies them.
    if (DosDateTimeToFileTime(HIWORD(fi.dosDate), LOWORD(fi.dosDate), &local))
        LocalFileTimeToFileTime(&local, &utc);
    d.info.accessTime = d.info.creationTime = d.info.modificationTime = utc;
    ApplyExtendedTimestamps(extra, d.info);

    d.info.compressedSize = ClampSize(fi.compressed_size);
    d.info.uncompressedSize = ClampSize(fi.uncompressed_size);
    d.encrypted = (fi.flag & 1) != 0;
    d.method = unsigned(fi.compression_method);
    d.uncompressed = fi.uncompressed_size;
    return kZipOk;
}

DWORD ZipReader::GetEntry(int index, ZipEntryInfo* out)
{
    // Index -1 passes even with no archive open and then reports 0 entries.
    if (index < -1 || index >= entryCount_) return kZipBadIndex;
    CloseEntry();
    if (index == -1) {
        if (out) {
            std::memset(out, 0, sizeof(*out));
            out->index = entryCount_;
        }
        return kZipOk;
    }
    // On a header error `out` is left untouched. An unsafe name, in contrast, still fills it, and
    // the result comes from nameResult.
    if (DWORD result = DescribeCached(index); result != kZipOk) return result;
    if (out) *out = cached_.info;
    return cached_.nameResult;
}

// UnzipAll asks for an entry and then extracts it, so the second call finds the headers already
// parsed. A failed Describe works on a local copy and leaves the earlier cached entry valid.
DWORD ZipReader::DescribeCached(int index)
{
    if (index == cachedIndex_) return kZipOk;
    Details d;
    DWORD result = Describe(index, d);
    if (result != kZipOk) return result;
    cached_ = d;
    cachedIndex_ = index;
    return kZipOk;
}

bool ZipReader::WriteData(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

DWORD ZipReader::ExtractEntry(int index, const wchar_t* name)
{
    CloseEntry();
    if (index < 0 || index >= entryCount_) return kZipBadIndex;
    if (DWORD result = DescribeCached(index); result != kZipOk) return result;
    const Details d = cached_;
    // DescribeCached does not move the archive when it finds the entry cached, and a failed
    // Describe of another entry may have moved it since, so the position is set again here.
    DWORD result = MoveTo(index);
    if (result != kZipOk) return result;

    const bool directory = (d.info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Target target;
    if (!ResolveTarget(name, baseFolder_, directory, target)) return kZipCannotOpen;
    const wchar_t* base = target.base.empty() ? nullptr : target.base.c_str();

    if (directory) {
        // CreateEntryFolders reports no errors, so success is judged by what stands at the path
        // afterwards. A file of that name gives kZipCannotOpen.
        CreateEntryFolders(base, target.relative.c_str());
        DWORD attributes = GetFileAttributesW(target.full.c_str());
        return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                   ? kZipOk
                   : kZipCannotOpen;
    }

    // Both refusals come before any folder is created, so an entry that cannot be unpacked leaves
    // no empty folders behind.
    if (d.encrypted) return kZipPassword;
    if (d.method != 0 && d.method != Z_DEFLATED) return kZipInflateFailed;

    const size_t slash = target.relative.find_last_of(L'\\');
    // Keeps the trailing separator: "a\b\x.txt" gives "a\b\". It is empty for a file directly in
    // the base folder, and then only the base itself is created.
    const std::wstring folderPart =
        slash == std::wstring::npos ? std::wstring() : target.relative.substr(0, slash + 1);
    CreateEntryFolders(base, folderPart.c_str());

    // Refuse an entry that declares more data than the disk can take.
    const std::wstring folder = target.full.substr(0, target.full.find_last_of(L'\\') + 1);
    ULARGE_INTEGER available;
    // If the free space cannot be found out, the check is skipped and a full disk shows up as a
    // failed write instead.
    if (GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) &&
        d.uncompressed > available.QuadPart)
        return kZipWriteFailed;

    // Written under a temporary name, moved into place only when complete.
    std::wstring temp;
    // The temporary file shares the target's folder, so the move at the end is a rename on one
    // volume and copies no data.
    HANDLE file = CreateTemporaryFile(folder, temp);
    if (file == INVALID_HANDLE_VALUE) return kZipCannotOpen;

    unzFile archive = Archive(archive_);
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        result = kZipBadLocalHeader;
    } else {
        currentEntry_ = index;
        if (buffer_.empty()) buffer_.resize(kBufferSize);
        for (;;) {
            int n = unzReadCurrentFile(archive, buffer_.data(), kBufferSize);
            if (n < 0) {
                result = kZipInflateFailed;
                break;
            }
            if (n > 0 && !WriteData(file, buffer_.data(), DWORD(n))) {
                result = kZipWriteFailed;
                break;
            }
            // True once the declared number of bytes has been read. An empty entry arrives here
            // with n == 0 and succeeds, so this test must come before the one for n == 0.
            if (unzeof(archive)) {
                // Set after the last write, since a later write would change the modification time
                // again. The rename keeps the times.
                SetFileTime(file, &d.info.creationTime, &d.info.accessTime,
                            &d.info.modificationTime);
                break;
            }
            if (n == 0) {  // the data ended before the declared size
                result = kZipInflateFailed;
                break;
            }
        }
        // minizip compares the CRC when a fully read entry is closed, so the result of this call
        // decides about the data. An earlier error is kept as the one reported.
        const int closed = unzCloseCurrentFile(archive);
        currentEntry_ = -1;
        if (result == kZipOk && closed != UNZ_OK) result = kZipInflateFailed;  // CRC mismatch
    }
    // The handle shares nothing, so it must be closed before the file can be moved or deleted.
    CloseHandle(file);

    if (result == kZipOk) {
        DWORD existing = GetFileAttributesW(target.full.c_str());
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
            result = kZipCannotOpen;
        } else {
            // When two entries have the same name, the later one replaces the earlier, even if
            // that one was given the read-only attribute.
            ClearBlockingAttributes(target.full);
            if (!MoveFileExW(temp.c_str(), target.full.c_str(), MOVEFILE_REPLACE_EXISTING))
                result = kZipCannotOpen;
        }
    }
    if (result != kZipOk) {
        DeleteFileW(temp.c_str());
        return result;
    }
    // Applied last, once the file has its final name. SetFileAttributesW wants
    // FILE_ATTRIBUTE_NORMAL where no other attribute is set. A failure here does not fail the
    // extraction.
    DWORD attributes = d.info.attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesW(target.full.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    return kZipOk;
}

DWORD ZipReader::Close()
{
    // The entry has to be closed while archive_ is still set. Calling Close twice does no harm,
    // and the base folder stays until the next OpenFile or SetBaseFolder.
    CloseEntry();
    if (archive_) unzClose(Archive(archive_));
    archive_ = nullptr;
    entryCount_ = 0;
    position_ = -1;
    cachedIndex_ = -1;
    return kZipOk;
}

// ---- whole archives -------------------------------------------------------------------

ZipReader* OpenZipArchive(const wchar_t* path)
{
    // The caller owns the reader returned and has to delete it.
    ZipReader* reader = new ZipReader();
    if (reader->OpenFile(path) != kZipOk) {
        delete reader;
        return nullptr;
    }
    return reader;
}

bool UnzipAll(const wchar_t* archive, const wchar_t* folder)
{
    ZipReader* reader = OpenZipArchive(archive);
    if (!reader) return false;
    // Has to follow the opening, because OpenFile resets the base folder to the current directory.
    reader->SetBaseFolder(folder);
    ZipEntryInfo info;
    reader->GetEntry(-1, &info);
    const int count = info.index;
    bool allDone = true;
    for (int i = 0; i < count; ++i) {
        DWORD result = reader->GetEntry(i, &info);
        // Reached only when the entry has a usable name. An entry that fails in either call clears
        // allDone and the loop goes on with the next.
        if (result == kZipOk) result = reader->ExtractEntry(i, info.name);
        if (result != kZipOk) allDone = false;
    }
    reader->Close();
    delete reader;
    return allDone;
}
