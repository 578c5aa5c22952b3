#pragma once
// Control ids of the main window (Music).
#include <windows.h>

namespace ids::music {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 160;
inline constexpr UINT kLastId = 202;

inline constexpr UINT kLayerPanelArea = 160;
inline constexpr UINT kLayerCheckFirst = 161;
inline constexpr UINT kLayerCheck5 = 165;
inline constexpr UINT kLayerCheck7 = 167;
inline constexpr UINT kLayerCheckLast = 172;
inline constexpr UINT kColourSwatch = 173;
inline constexpr UINT kColourfulCheck = 174;
inline constexpr UINT kColourLabel = 175;
inline constexpr UINT kColourAreaPicture = 176;
inline constexpr UINT kPalette = 177;
inline constexpr UINT kLabel178 = 178;
inline constexpr UINT kRedField = 181;
inline constexpr UINT kGreenField = 182;
inline constexpr UINT kBlueField = 183;
inline constexpr UINT kDefaultColourFirst = 184;
inline constexpr UINT kDefaultColour4 = 187;
inline constexpr UINT kDefaultColour5 = 188;
inline constexpr UINT kDefaultColourLast = 192;
inline constexpr UINT kForegroundLabel = 193;
inline constexpr UINT kForegroundModeCombo = 194;
inline constexpr UINT kAmplitudeLabel = 195;
inline constexpr UINT kAmplitudeSlider = 196;
inline constexpr UINT kBrightnessLabel = 197;
inline constexpr UINT kLightBrightnessSlider = 198;
inline constexpr UINT kBackgroundLabel = 199;
inline constexpr UINT kBackgroundModeCombo = 200;
inline constexpr UINT kBackgroundBrightnessLabel = 201;
inline constexpr UINT kBackgroundBrightnessSlider = 202;

}  // namespace ids::music
