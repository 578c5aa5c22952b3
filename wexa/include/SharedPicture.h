#pragma once
// SharedPicture: one decoded picture file that several controls draw.
//
// A model's keyboard picture is shown by the keyboard picture of the pages
// (KeyboardCtrl) and by the effect panel (NimbrelEffect). Each decoded the
// file on its own, and each copy kept the whole picture as 32-bit pixels (a
// megabyte for a 760x330 keyboard). Load hands out the picture already decoded
// for the same path while a holder keeps it; the last holder frees it.
//
// Threads: GDI+ lets one thread at a time use an image, and the holders draw
// on different threads (the UI thread; the timer thread or the worker that
// renders the effect panel off screen). Every use of the image goes through
// Draw, which holds the picture's lock while GDI+ draws it; the size is read
// once at construction. The picture's lock is a leaf of the engine's lock
// order (PaintManager.h): taken under a control's item or paint lock, only the
// GDI+ drawing of the picture runs under it. The registry's lock
// (SharedPicture.cpp) is a leaf as well: only the list of pictures is read or
// changed under it, and the file is decoded after it is released.
#include <windows.h>

#include <memory>

#include "CLock.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

class WEXA_API SharedPicture
{
public:
    // The picture of the file (a full path), decoded once for every holder
    // while one keeps it; null when the file does not decode.
    static std::shared_ptr<SharedPicture> Load(const wchar_t* path);
    // A picture decoded elsewhere (taken: freed with the last holder), never
    // handed out by Load.
    explicit SharedPicture(Gdiplus::Image* image);
    ~SharedPicture();
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The whole picture stretched into the rectangle, under the picture's lock.
    Gdiplus::Status Draw(Gdiplus::Graphics& g, const Gdiplus::Rect& target);

private:
    std::unique_ptr<Gdiplus::Image> m_image;
    int m_width = 0, m_height = 0;
    CCriticalLock m_lock;
};

}  // namespace WEXA
