// PictureRefusalText: the reason of a refused picture as a language text.
#include "PictureRefusal.h"

#include <string>

#include "services/LanguageText.h"

namespace {

CString Number(UINT64 value)
{
    return CString(std::to_wstring(value).c_str());
}

UINT64 Millions(UINT64 value)
{
    return value / 1000000;
}

}  // namespace

CString PictureRefusalText(const WEXA::PictureFacts& facts, const WEXA::PictureLimits& limits)
{
    using WEXA::PictureFault;
    switch (facts.fault) {
        case PictureFault::None: return CString();
        case PictureFault::CannotOpen: return GetLanguageText(980);
        case PictureFault::Empty: return GetLanguageText(981);
        case PictureFault::NotAPicture: return GetLanguageText(982);
        case PictureFault::Damaged: return GetLanguageText(983);
        case PictureFault::TooLarge:
            return FillLanguageText(GetLanguageText(984),
                                    {Number(facts.width), Number(facts.height),
                                     Number(limits.maxSide), Number(Millions(limits.maxPixels))});
        case PictureFault::TooManyFrames:
            return FillLanguageText(GetLanguageText(985), {Number(limits.maxFrames)});
        case PictureFault::FramesTooLarge:
            return FillLanguageText(GetLanguageText(986),
                                    {Number(Millions(limits.maxFramePixels))});
        case PictureFault::FileTooLarge:
            return FillLanguageText(GetLanguageText(987),
                                    {Number(limits.maxFileBytes / (1024 * 1024))});
        case PictureFault::DoesNotDecode: return GetLanguageText(988);
    }
    return GetLanguageText(988);
}
