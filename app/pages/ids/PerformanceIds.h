#pragma once
// Control ids of the main window (Performance).
#include <windows.h>

namespace ids::perf {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 334;
inline constexpr UINT kLastId = 353;

inline constexpr UINT kPageBackgroundPicture = 334;
inline constexpr UINT kPageTitleLabel = 335;
// Each option's row: its rounded card, its name and its control.
inline constexpr UINT kMacModeCard = 336;
inline constexpr UINT kMacModeLabel = 337;
inline constexpr UINT kMacModeSwitch = 338;
inline constexpr UINT kGameModeCard = 339;
inline constexpr UINT kGameModeLabel = 340;
inline constexpr UINT kGameModeSwitch = 341;
inline constexpr UINT kLockWinCard = 342;
inline constexpr UINT kLockWinLabel = 343;
inline constexpr UINT kLockWinSwitch = 344;
inline constexpr UINT kWasdModeCard = 345;
inline constexpr UINT kWasdModeLabel = 346;
inline constexpr UINT kWasdModeSwitch = 347;
inline constexpr UINT kSleepTimeCard = 348;
inline constexpr UINT kSleepTimeLabel = 349;
inline constexpr UINT kSleepTimeCombo = 350;
inline constexpr UINT kKeyResponseCard = 351;
inline constexpr UINT kKeyResponseLabel = 352;
inline constexpr UINT kKeyResponseCombo = 353;
// The page panel the frame keeps for the page.
inline constexpr UINT kPagePanel = 78;

}  // namespace ids::perf
