#pragma once
// Control ids of the main window (CustomKeys); generated from the id table, do not edit by hand.
#include <windows.h>

namespace ids::keys {

inline constexpr UINT kPageBackgroundPicture = 82;
inline constexpr UINT kDividerArea = 83;
inline constexpr UINT kFunctionTypeTab = 88;
inline constexpr UINT kFunctionValueList = 89;
inline constexpr UINT kPlayModeLabel = 90;
inline constexpr UINT kPlayModeRadioFirst = 91;
inline constexpr UINT kPlayModeRadio2 = 92;
inline constexpr UINT kPlayModeRadio3 = 93;
inline constexpr UINT kPlayModeRadioLast = 94;
inline constexpr UINT kPlayModeStore = 95;
inline constexpr UINT kPlayModeArea = 96;
inline constexpr UINT kModifierToggleFirst = 107;
inline constexpr UINT kModifierToggle3 = 109;
inline constexpr UINT kModifierToggle6 = 112;
inline constexpr UINT kComboField = 115;
inline constexpr UINT kComboSaveButton = 116;

}  // namespace ids::keys
