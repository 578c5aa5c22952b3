#pragma once
// Control ids of the main window (Performance).
#include <windows.h>

namespace ids::perf {

inline constexpr UINT kPageBackgroundPicture = 334;
inline constexpr UINT kPageTitleLabel = 335;
inline constexpr UINT kMacModeSwitch = 338;
inline constexpr UINT kGameModeSwitch = 341;
inline constexpr UINT kLockWinSwitch = 344;
inline constexpr UINT kWasdModeSwitch = 347;
inline constexpr UINT kSleepTimeCombo = 350;
inline constexpr UINT kKeyResponseCombo = 353;

}  // namespace ids::perf
