// DecodePlainPng: a small, plain PNG decoded with LodePNG.
#include "framework/PlainPng.h"

#include <cstdlib>
#include <memory>

#include "lodepng.h"

namespace WEXA {

namespace {

struct StateOwner
{
    LodePNGState state;
    StateOwner() { lodepng_state_init(&state); }
    ~StateOwner() { lodepng_state_cleanup(&state); }
    StateOwner(const StateOwner&) = delete;
    StateOwner& operator=(const StateOwner&) = delete;
};

struct PixelsOwner
{
    unsigned char* pixels = nullptr;
    ~PixelsOwner() { std::free(pixels); }
};

}  // namespace

Gdiplus::Bitmap* DecodePlainPng(const BYTE* data, size_t size, size_t maxDecodedBytes)
{
    if (!data || size < 8) return nullptr;
    StateOwner owner;
    LodePNGState& state = owner.state;
    unsigned width = 0, height = 0;
    if (lodepng_inspect(&width, &height, &state, data, size) != 0) return nullptr;
    const LodePNGColorType type = state.info_png.color.colortype;
    if ((type != LCT_RGBA && type != LCT_RGB) || state.info_png.color.bitdepth != 8) return nullptr;
    const bool alpha = type == LCT_RGBA;
    const size_t channels = alpha ? 4 : 3;
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
        size_t(width) * height * channels > maxDecodedBytes)
        return nullptr;
    state.info_raw.colortype = type;
    state.info_raw.bitdepth = 8;
    // The inflated rows (each with its filter byte, and Adam7's passes) stay
    // within twice the pixels: a file that inflates to more is refused.
    state.decoder.zlibsettings.max_output_size = 2 * (size_t(width) * channels + 1) * height;
    PixelsOwner decoded;
    unsigned w = 0, h = 0;
    if (lodepng_decode(&decoded.pixels, &w, &h, &state, data, size) != 0 || !decoded.pixels ||
        w != width || h != height)
        return nullptr;
    const LodePNGInfo& info = state.info_png;
    // A transparent colour makes GDI+ give 32-bit pixels; colour management
    // is the system decoder's own: both are left to it.
    if (info.color.key_defined || info.gama_defined || info.chrm_defined || info.srgb_defined ||
        info.iccp_defined)
        return nullptr;

    const Gdiplus::PixelFormat format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(INT(width), INT(height), format);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::BitmapData target = {};
    Gdiplus::Rect all(0, 0, INT(width), INT(height));
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, format, &target) != Gdiplus::Ok)
        return nullptr;
    // GDI+ keeps blue first in memory.
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* from = decoded.pixels + size_t(y) * width * channels;
        BYTE* to = static_cast<BYTE*>(target.Scan0) + ptrdiff_t(y) * target.Stride;
        for (unsigned x = 0; x < width; ++x, from += channels, to += channels) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (alpha) to[3] = from[3];
        }
    }
    if (bitmap->UnlockBits(&target) != Gdiplus::Ok) return nullptr;
    if (info.phys_defined && info.phys_unit == 1)
        bitmap->SetResolution(Gdiplus::REAL(info.phys_x * 0.0254),
                              Gdiplus::REAL(info.phys_y * 0.0254));
    else
        bitmap->SetResolution(96.0f, 96.0f);
    return bitmap.release();
}

}  // namespace WEXA
