#pragma once
// Why a picture the user gave the program was refused, in the user's
// language: one line naming the reason, with the caps it broke.
//
//     const WEXA::PictureLimits limits;   // the program's caps (PictureCheck.h)
//     WEXA::PictureFacts facts = WEXA::CheckPictureFileServing(window, path, limits);
//     if (facts.fault != WEXA::PictureFault::None)
//         AskUser(LangText(texts::kBackgroundPictureCannotRead) + L"\n" + path + L"\n" + PictureRefusalText(facts, limits), ...);
#include "CString.h"
#include "PictureCheck.h"

// Empty for a picture that passed.
CString PictureRefusalText(const WEXA::PictureFacts& facts, const WEXA::PictureLimits& limits);
