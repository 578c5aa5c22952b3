#pragma once
// Control ids of the main window (Matrix).
#include <windows.h>

namespace ids::matrix {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 277;
inline constexpr UINT kLastId = 321;

inline constexpr UINT kScreen = 277;
inline constexpr UINT kPresetLabel = 278;
inline constexpr UINT kPresetCombo = 279;
inline constexpr UINT kKeysTab = 280;
inline constexpr UINT kPageBackgroundPicture = 281;
inline constexpr UINT kSeparatorArea = 282;
inline constexpr UINT kControl283 = 283;
inline constexpr UINT kControl284 = 284;
inline constexpr UINT kTitleLabel = 285;
inline constexpr UINT kEnableSwitch = 286;
inline constexpr UINT kLiveColoursSwitchLabel = 287;
inline constexpr UINT kLiveColoursSwitch = 288;
inline constexpr UINT kModeCombo = 289;
inline constexpr UINT kModeLabel = 290;
inline constexpr UINT kBrightnessLabel = 291;
inline constexpr UINT kBrightnessSlider = 292;
inline constexpr UINT kSpeedLabel = 293;
inline constexpr UINT kSpeedSlider = 294;
inline constexpr UINT kDirectionLabel = 295;
inline constexpr UINT kDirectionRadioFirst = 296;
inline constexpr UINT kDirectionRadioLast = 299;
inline constexpr UINT kStoredColourButton = 300;
inline constexpr UINT kColourfulCheck = 301;
inline constexpr UINT kColourLabel = 302;
inline constexpr UINT kColourAreaPicture = 303;
inline constexpr UINT kPalette = 304;
inline constexpr UINT kLabel305 = 305;
inline constexpr UINT kRedField = 308;
inline constexpr UINT kGreenField = 309;
inline constexpr UINT kBlueField = 310;
inline constexpr UINT kDefaultColourFirst = 311;
inline constexpr UINT kDefaultColour2 = 312;
inline constexpr UINT kDefaultColour3 = 313;
inline constexpr UINT kDefaultColour4 = 314;
inline constexpr UINT kDefaultColour7 = 317;
inline constexpr UINT kDefaultColourLast = 319;
inline constexpr UINT kAmplitudeLabel = 320;
inline constexpr UINT kAmplitudeSlider = 321;
// The page panel the frame keeps for the page.
inline constexpr UINT kPagePanel = 76;

}  // namespace ids::matrix
