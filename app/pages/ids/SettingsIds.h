#pragma once
// Control ids of the main window (Settings).
#include <windows.h>

namespace ids::settings {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 414;
inline constexpr UINT kLastId = 438;

// The page's panel, made by the frame.
inline constexpr UINT kPagePanel = 79;
inline constexpr UINT kPageAreaPicture = 414;
inline constexpr UINT kReturnButton = 415;
inline constexpr UINT kLanguageCard = 416;
inline constexpr UINT kLanguageLabel = 417;
inline constexpr UINT kLanguageChineseRadio = 418;
inline constexpr UINT kLanguageEnglishRadio = 419;
inline constexpr UINT kLanguageTraditionalRadio = 420;
inline constexpr UINT kStartUpCard = 421;
inline constexpr UINT kStartUpLabel = 422;
inline constexpr UINT kAutorunLabel = 424;
inline constexpr UINT kAutorunSwitch = 425;
inline constexpr UINT kAutorunMinimizeSwitch = 426;
inline constexpr UINT kCloseButtonCard = 427;
inline constexpr UINT kCloseButtonLabel = 428;
inline constexpr UINT kExitToTrayRadio = 429;
inline constexpr UINT kExitCloseRadio = 430;
inline constexpr UINT kVersionCard = 431;
inline constexpr UINT kVersionLabel = 432;
inline constexpr UINT kInstalledVersionLabel = 433;
inline constexpr UINT kCheckVersionButton = 434;
inline constexpr UINT kCaptionLabel = 435;
inline constexpr UINT kWebsiteLink = 436;
inline constexpr UINT kFeedbackLink = 437;
inline constexpr UINT kFaqLink = 438;

}  // namespace ids::settings
