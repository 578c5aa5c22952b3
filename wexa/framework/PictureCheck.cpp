// PictureCheck: a picture file's own description, read without decoding it,
// and the decode that follows only when the description keeps the caps.
#include "PictureCheck.h"

#include <objbase.h>
#include <process.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MRender.h"

namespace WEXA {

namespace {

UINT32 Be32(const BYTE* p)
{
    return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

UINT Be16(const BYTE* p)
{
    return (UINT(p[0]) << 8) | UINT(p[1]);
}

UINT Le16(const BYTE* p)
{
    return UINT(p[0]) | (UINT(p[1]) << 8);
}

UINT32 Le32(const BYTE* p)
{
    return UINT32(p[0]) | (UINT32(p[1]) << 8) | (UINT32(p[2]) << 16) | (UINT32(p[3]) << 24);
}

UINT32 Crc32(const BYTE* data, size_t size)
{
    static UINT32 table[256];
    static const bool ready = [] {
        for (UINT32 n = 0; n < 256; ++n) {
            UINT32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return true;
    }();
    (void)ready;
    UINT32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Every chunk whole and with its checksum, IHDR first, image data, IEND last.
void InspectPng(const BYTE* data, size_t size, PictureFacts& facts)
{
    facts.format = PictureFormat::Png;
    facts.fault = PictureFault::Damaged;
    size_t at = 8;
    bool header = false, image = false;
    while (true) {
        if (size - at < 12) return;  // cut short before IEND
        const UINT32 length = Be32(data + at);
        if (length > 0x7FFFFFFFu || size - at - 12 < length) return;
        const BYTE* type = data + at + 4;
        const BYTE* body = type + 4;
        if (Crc32(type, length + 4) != Be32(body + length)) return;
        const bool isHeader = memcmp(type, "IHDR", 4) == 0;
        if (header == isHeader) return;  // IHDR first, and only there
        if (isHeader) {
            if (length != 13) return;
            facts.width = Be32(body);
            facts.height = Be32(body + 4);
            if (!facts.width || !facts.height || facts.width > 0x7FFFFFFFu ||
                facts.height > 0x7FFFFFFFu)
                return;
            header = true;
        } else if (memcmp(type, "IDAT", 4) == 0) {
            image = true;
        } else if (memcmp(type, "IEND", 4) == 0) {
            if (!image) return;
            facts.frames = 1;
            facts.fault = PictureFault::None;
            return;
        }
        at += 12 + size_t(length);
    }
}

// Walks the markers to the frame header, which holds the size.
void InspectJpeg(const BYTE* data, size_t size, PictureFacts& facts)
{
    facts.format = PictureFormat::Jpeg;
    facts.fault = PictureFault::Damaged;
    size_t at = 2;
    while (true) {
        while (at < size && data[at] != 0xFF) ++at;  // stray bytes between segments
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return;
        const BYTE marker = data[at++];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        if (marker == 0xD9 || marker == 0xDA) return;  // the image data before any frame header
        if (size - at < 2) return;
        const UINT length = Be16(data + at);
        if (length < 2 || size - at < length) return;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8) return;
            facts.height = Be16(data + at + 3);
            facts.width = Be16(data + at + 5);
            if (!facts.width || !facts.height) return;  // a height given later is not taken
            facts.frames = 1;
            facts.fault = PictureFault::None;
            return;
        }
        at += length;
    }
}

void InspectBmp(const BYTE* data, size_t size, PictureFacts& facts)
{
    facts.format = PictureFormat::Bmp;
    facts.fault = PictureFault::Damaged;
    if (size < 26) return;
    const UINT32 headerSize = Le32(data + 14);
    if (headerSize == 12) {
        facts.width = Le16(data + 18);
        facts.height = Le16(data + 20);
    } else {
        // Compared without a sum, which a header size near 4 GB wraps on 32 bits.
        if (headerSize < 40 || headerSize > size - 14) return;
        const LONG width = LONG(Le32(data + 18));
        const LONG height = LONG(Le32(data + 22));
        if (width <= 0 || height == 0 || height == LONG(0x80000000)) return;
        facts.width = UINT(width);
        facts.height = UINT(height < 0 ? -height : height);
    }
    if (!facts.width || !facts.height) return;
    facts.frames = 1;
    facts.fault = PictureFault::None;
}

// Sub-blocks from at to their terminator; false when the file ends first.
bool SkipSubBlocks(const BYTE* data, size_t size, size_t& at)
{
    while (true) {
        if (at >= size) return false;
        const BYTE length = data[at++];
        if (!length) return true;
        if (size - at < length) return false;
        at += length;
    }
}

// One image of a GIF as its blocks describe it.
struct GifImage
{
    UINT left, top, width, height;
    UINT delay;  // hundredths of a second, from the graphic control block before it (0: none)
};

// The delay of an image whose graphic control block is too short to hold one.
const UINT kUnreadableGifDelay = ~0u;

// Walks a GIF's blocks from the logical screen to the trailer without
// decoding a pixel: each whole image is handed to `image`, which returns false
// to end the walk there. False when the bytes are damaged: cut inside a
// block, a sub-block running past the end, or a byte that starts no block.
// The trailer missing after whole blocks ends the walk as the trailer would.
// Every step moves forward, so the walk ends within the bytes.
template <class Image>
bool WalkGif(const BYTE* data, size_t size, Image&& image)
{
    if (!data || size < 13) return false;
    size_t at = 13;
    if (data[10] & 0x80) {
        const size_t table = size_t(3) << ((data[10] & 7) + 1);
        if (size - at < table) return false;
        at += table;
    }
    UINT delay = 0;
    while (at < size) {
        const BYTE block = data[at++];
        if (block == 0x3B) return true;
        if (block == 0x21) {
            if (at >= size) return false;
            const BYTE label = data[at++];
            if (label == 0xF9) {
                // The first sub-block: flags, the delay (little-endian), the
                // clear colour.
                const bool whole = at < size && data[at] >= 4 && size - at - 1 >= 4;
                delay = whole ? Le16(data + at + 2) : kUnreadableGifDelay;
            }
            if (!SkipSubBlocks(data, size, at)) return false;
            continue;
        }
        if (block != 0x2C || size - at < 9) return false;
        GifImage found = {Le16(data + at), Le16(data + at + 2), Le16(data + at + 4),
                          Le16(data + at + 6), delay};
        const BYTE flags = data[at + 8];
        at += 9;
        if (flags & 0x80) {
            const size_t table = size_t(3) << ((flags & 7) + 1);
            if (size - at < table) return false;
            at += table;
        }
        if (at >= size) return false;
        const BYTE codeSize = data[at++];
        if (codeSize < 1 || codeSize > 11) return false;
        if (!SkipSubBlocks(data, size, at)) return false;
        delay = 0;  // a graphic control block speaks for the one image after it
        if (!image(found)) return true;
    }
    return true;
}

// Counts the frames block by block; the pixel data is skipped, never decoded.
void InspectGif(const BYTE* data, size_t size, const PictureLimits& limits, PictureFacts& facts)
{
    facts.format = PictureFormat::Gif;
    facts.fault = PictureFault::Damaged;
    if (size < 13) return;
    facts.width = Le16(data + 6);
    facts.height = Le16(data + 8);
    UINT right = 0, bottom = 0;
    const bool whole = WalkGif(data, size, [&](const GifImage& image) {
        ++facts.frames;
        facts.framePixels += UINT64(image.width) * image.height;
        right = std::max(right, image.left + image.width);
        bottom = std::max(bottom, image.top + image.height);
        // Past the caps the rest need not be counted: the verdict stands.
        return facts.frames <= limits.maxFrames && facts.framePixels <= limits.maxFramePixels;
    });
    if (!whole) return;
    if (!facts.frames) return;  // a trailer, and no picture before it
    if (!facts.width || !facts.height) {
        facts.width = right;
        facts.height = bottom;
    }
    if (!facts.width || !facts.height) return;
    facts.fault = PictureFault::None;
}

void ApplyLimits(const PictureLimits& limits, PictureFacts& facts)
{
    if (facts.fault != PictureFault::None) return;
    if (facts.width > limits.maxSide || facts.height > limits.maxSide ||
        UINT64(facts.width) * facts.height > limits.maxPixels)
        facts.fault = PictureFault::TooLarge;
    else if (facts.frames > limits.maxFrames)
        facts.fault = PictureFault::TooManyFrames;
    else if (facts.framePixels > limits.maxFramePixels)
        facts.fault = PictureFault::FramesTooLarge;
}

}  // namespace

PictureFacts InspectPictureBytes(const BYTE* data, size_t size, const PictureLimits& limits)
{
    PictureFacts facts;
    facts.fileBytes = size;
    if (!data || !size) {
        facts.fault = PictureFault::Empty;
        return facts;
    }
    facts.fault = PictureFault::NotAPicture;
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && memcmp(data, png, 8) == 0)
        InspectPng(data, size, facts);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        InspectJpeg(data, size, facts);
    else if (size >= 6 && (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0))
        InspectGif(data, size, limits, facts);
    else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        InspectBmp(data, size, facts);
    ApplyLimits(limits, facts);
    return facts;
}

PictureFacts InspectPictureFile(const wchar_t* path, const PictureLimits& limits)
{
    PictureFacts facts;
    if (!path || !*path) return facts;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return facts;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        ::CloseHandle(file);
        return facts;
    }
    facts.fileBytes = UINT64(size.QuadPart);
    if (facts.fileBytes > limits.maxFileBytes) {
        ::CloseHandle(file);
        facts.fault = PictureFault::FileTooLarge;
        return facts;
    }
    std::vector<BYTE> bytes(size_t(facts.fileBytes));
    DWORD done = 0;
    const bool read =
        bytes.empty() || (::ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr) &&
                          done == bytes.size());
    ::CloseHandle(file);
    if (!read) return facts;
    return InspectPictureBytes(bytes.data(), bytes.size(), limits);
}

std::vector<UINT> ReadGifFrameDelays(const BYTE* data, size_t size, UINT maxFrames)
{
    std::vector<UINT> delays;
    if (!data || size < 6 || (memcmp(data, "GIF87a", 6) != 0 && memcmp(data, "GIF89a", 6) != 0))
        return delays;
    bool readable = true, over = false;
    const bool whole = WalkGif(data, size, [&](const GifImage& image) {
        if (delays.size() >= maxFrames) {
            over = true;
            return false;
        }
        readable = readable && image.delay != kUnreadableGifDelay;
        delays.push_back(image.delay);
        return readable;
    });
    if (!whole || !readable || over) delays.clear();
    return delays;
}

std::vector<UINT> ReadGifFileFrameDelays(const wchar_t* path, UINT maxFrames)
{
    std::vector<UINT> delays;
    if (!path || !*path) return delays;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return delays;
    // Only a GIF is read whole (a file no larger than a picture may be).
    LARGE_INTEGER size = {};
    BYTE signature[6] = {};
    DWORD done = 0;
    std::vector<BYTE> bytes;
    if (::GetFileSizeEx(file, &size) && size.QuadPart >= 13 &&
        UINT64(size.QuadPart) <= PictureLimits().maxFileBytes &&
        ::ReadFile(file, signature, sizeof(signature), &done, nullptr) &&
        done == sizeof(signature) &&
        (memcmp(signature, "GIF87a", 6) == 0 || memcmp(signature, "GIF89a", 6) == 0)) {
        bytes.resize(size_t(size.QuadPart));
        memcpy(bytes.data(), signature, sizeof(signature));
        const DWORD rest = DWORD(bytes.size() - sizeof(signature));
        if (!::ReadFile(file, bytes.data() + sizeof(signature), rest, &done, nullptr) ||
            done != rest)
            bytes.clear();
    }
    ::CloseHandle(file);
    return ReadGifFrameDelays(bytes.data(), bytes.size(), maxFrames);
}

PictureFacts CheckPictureFile(const wchar_t* path, const PictureLimits& limits,
                              Gdiplus::Image** decoded)
{
    if (decoded) *decoded = nullptr;
    PictureFacts facts = InspectPictureFile(path, limits);
    if (facts.fault != PictureFault::None) return facts;
    std::unique_ptr<Gdiplus::Image> image(MRender::LoadImageFromFile(path));
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 ||
        image->GetHeight() == 0) {
        facts.fault = PictureFault::DoesNotDecode;
        return facts;
    }
    if (decoded) *decoded = image.release();
    return facts;
}

namespace {

// What the caller and the decoding thread share. The thread owns its share
// to the end: a caller that gave up waiting has left, and the thread then
// frees what it decoded.
struct CheckJob
{
    std::wstring path;
    PictureLimits limits;
    bool keep = false;
    std::mutex lock;  // a leaf: guards what follows
    bool done = false;
    bool abandoned = false;
    PictureFacts facts;
    Gdiplus::Image* image = nullptr;
};

unsigned __stdcall CheckThread(void* param)
{
    std::unique_ptr<std::shared_ptr<CheckJob>> handed(
        static_cast<std::shared_ptr<CheckJob>*>(param));
    const std::shared_ptr<CheckJob> job = *handed;
    // The decoders may be COM objects: this thread joins the process's
    // multithreaded apartment while it decodes.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Gdiplus::Image* image = nullptr;
    const PictureFacts facts =
        CheckPictureFile(job->path.c_str(), job->limits, job->keep ? &image : nullptr);
    {
        std::lock_guard<std::mutex> hold(job->lock);
        if (job->abandoned) {
            delete image;
        } else {
            job->facts = facts;
            job->image = image;
        }
        job->done = true;
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return 0;
}

}  // namespace

PictureFacts CheckPictureFileServing(HWND window, const wchar_t* path, const PictureLimits& limits,
                                     Gdiplus::Image** decoded)
{
    if (decoded) *decoded = nullptr;
    // What the inspection refuses needs no thread.
    PictureFacts facts = InspectPictureFile(path, limits);
    if (facts.fault != PictureFault::None) return facts;
    auto job = std::make_shared<CheckJob>();
    job->path = path;
    job->limits = limits;
    job->keep = decoded != nullptr;
    auto* handed = new std::shared_ptr<CheckJob>(job);
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CheckThread, handed, 0, nullptr));
    if (!thread) {
        delete handed;
        return CheckPictureFile(path, limits, decoded);
    }
    const bool heldOff = window && ::IsWindow(window) && !::EnableWindow(window, FALSE);
    const DWORD start = ::GetTickCount();
    auto remaining = [&]() -> DWORD {
        const DWORD spent = ::GetTickCount() - start;
        return spent >= limits.maxDecodeMs ? 0 : limits.maxDecodeMs - spent;
    };
    bool quit = false;
    WPARAM quitCode = 0;
    while (true) {
        const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &thread, remaining(), QS_ALLINPUT,
                                                          MWMO_INPUTAVAILABLE);
        if (woken != WAIT_OBJECT_0 + 1) break;  // ended, out of time, or failed
        MSG msg;
        while (!quit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Handed on to the loop that owns it once the check is done.
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (quit) {
            ::WaitForSingleObject(thread, remaining());
            break;
        }
    }
    ::CloseHandle(thread);
    Gdiplus::Image* image = nullptr;
    {
        std::lock_guard<std::mutex> hold(job->lock);
        if (job->done) {
            facts = job->facts;
            image = job->image;
        } else {
            // A decode past its time is given up, not waited for: the window
            // goes on, and the thread frees the picture when it ends.
            job->abandoned = true;
            facts.fault = PictureFault::DecodeTooSlow;
        }
    }
    if (heldOff && ::IsWindow(window)) ::EnableWindow(window, TRUE);
    if (quit) ::PostQuitMessage(int(quitCode));
    std::unique_ptr<Gdiplus::Image> kept(image);
    if (decoded) *decoded = kept.release();
    return facts;
}

}  // namespace WEXA
