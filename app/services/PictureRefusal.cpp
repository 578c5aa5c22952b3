// PictureRefusalText: the reason of a refused picture as a language text.
#include "PictureRefusal.h"

#include <string>

#include "services/LanguageText.h"
#include "services/TextIds.h"

namespace {

// Turns the fault found in a picture into a sentence in the user's language. PictureRefusalText
// picks the text by fault and, where a limit was passed, lets FillLanguageText insert figures made
// by Number and Millions. Values are inserted by position, so their order must match the places in
// every language's text.
CString Number(UINT64 value)
{
    return CString(std::to_wstring(value).c_str());
}

UINT64 Millions(UINT64 value)
{
    // Rounds down: 40500000 gives 40, and anything below 1000000 gives 0.
    return value / 1000000;
}

}  // namespace

CString PictureRefusalText(const WEXA::PictureFacts& facts, const WEXA::PictureLimits& limits)
{
    using WEXA::PictureFault;
    switch (facts.fault) {
        // An empty text stands for no fault.
        case PictureFault::None: return CString();
        case PictureFault::CannotOpen: return GetLanguageText(texts::kPictureRefusedCannotOpened);
        case PictureFault::Empty: return GetLanguageText(texts::kPictureRefusedEmptyFile);
        case PictureFault::NotAPicture: return GetLanguageText(texts::kPictureRefusedNotPicture);
        case PictureFault::Damaged: return GetLanguageText(texts::kPictureRefusedDamagedCutShort);
        case PictureFault::TooLarge:
            return FillLanguageText(GetLanguageText(texts::kPictureRefusedTooLargeXCaps),
                                    {Number(facts.width), Number(facts.height),
                                     Number(limits.maxSide), Number(Millions(limits.maxPixels))});
        case PictureFault::TooManyFrames:
            return FillLanguageText(GetLanguageText(texts::kPictureRefusedTooManyFramesCap),
                                    {Number(limits.maxFrames)});
        case PictureFault::FramesTooLarge:
            return FillLanguageText(GetLanguageText(texts::kPictureRefusedFramesTooLargeTogether),
                                    {Number(Millions(limits.maxFramePixels))});
        case PictureFault::FileTooLarge:
            // The cap is shown in units of 1024 x 1024 bytes: 20971520 becomes 20.
            return FillLanguageText(GetLanguageText(texts::kPictureRefusedFileTooLargeCap),
                                    {Number(limits.maxFileBytes / (1024 * 1024))});
        case PictureFault::DoesNotDecode:
            return GetLanguageText(texts::kPictureRefusedDoesNotDecode);
        case PictureFault::DecodeTooSlow:
            return GetLanguageText(texts::kPictureRefusedDecodeTooSlow);
    }
    // Catches a fault value without a case of its own, which would otherwise have no text to
    // return.
    return GetLanguageText(texts::kPictureRefusedDoesNotDecode);
}
