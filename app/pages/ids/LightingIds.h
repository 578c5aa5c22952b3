#pragma once
// Control ids of the main window (Lighting).
#include <windows.h>

namespace ids::light {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 117;
inline constexpr UINT kLastId = 159;

inline constexpr UINT kZoneTab = 117;
inline constexpr UINT kPageBackgroundPicture = 118;
inline constexpr UINT kSeparatorLineArea = 119;
inline constexpr UINT kControl120 = 120;
inline constexpr UINT kControl121 = 121;
inline constexpr UINT kTitleLabel = 122;
inline constexpr UINT kEnableSwitch = 123;
inline constexpr UINT kLiveColoursSwitchLabel = 124;
inline constexpr UINT kLiveColoursSwitch = 125;
inline constexpr UINT kModeCombo = 126;
inline constexpr UINT kModeLabel = 127;
inline constexpr UINT kBrightnessLabel = 128;
inline constexpr UINT kBrightnessSlider = 129;
inline constexpr UINT kSpeedLabel = 130;
inline constexpr UINT kSpeedSlider = 131;
inline constexpr UINT kDirectionLabel = 132;
inline constexpr UINT kDirectionRadioFirst = 133;
inline constexpr UINT kDirectionRadio2 = 134;
inline constexpr UINT kDirectionRadio3 = 135;
inline constexpr UINT kDirectionRadioLast = 136;
inline constexpr UINT kStoredColourButton = 137;
inline constexpr UINT kColourfulCheck = 138;
inline constexpr UINT kColourLabel = 139;
inline constexpr UINT kColourAreaPicture = 140;
inline constexpr UINT kPalette = 141;
inline constexpr UINT kLabel142 = 142;
inline constexpr UINT kRedField = 145;
inline constexpr UINT kGreenField = 146;
inline constexpr UINT kBlueField = 147;
inline constexpr UINT kDefaultColourFirst = 148;
inline constexpr UINT kDefaultColour3 = 150;
inline constexpr UINT kDefaultColour4 = 151;
inline constexpr UINT kDefaultColour5 = 152;
inline constexpr UINT kDefaultColour7 = 154;
inline constexpr UINT kDefaultColourLast = 156;
inline constexpr UINT kApplyButton = 157;
inline constexpr UINT kPerKeyTitleLabel = 158;
inline constexpr UINT kUserModeCombo = 159;
// The page panel the frame keeps for the page.
inline constexpr UINT kPagePanel = 71;

}  // namespace ids::light
