#pragma once
// Control ids of the main window (DevicePage).
#include <windows.h>

namespace ids::device {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 322;
inline constexpr UINT kLastId = 333;

// The page's panel, made by the frame.
inline constexpr UINT kPagePanel = 73;
inline constexpr UINT kPageBackgroundPicture = 322;
inline constexpr UINT kFirstPanelArea = 323;
inline constexpr UINT kPanelTitleLabel = 324;
inline constexpr UINT kPageTextLabel = 325;
inline constexpr UINT kMessageButton = 326;
inline constexpr UINT kSecondPanelPicture = 327;
inline constexpr UINT kModelNameLabel = 328;
inline constexpr UINT kFirmwareLabel = 329;
inline constexpr UINT kMessageButtonFace = 330;
inline constexpr UINT kSecondPanelArea = 331;
inline constexpr UINT kFactoryResetTitleLabel = 332;
inline constexpr UINT kResetButton = 333;

}  // namespace ids::device
