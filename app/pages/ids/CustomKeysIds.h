#pragma once
// Control ids of the main window (CustomKeys).
#include <windows.h>

namespace ids::keys {

inline constexpr UINT kPageBackgroundPicture = 82;
inline constexpr UINT kDividerArea = 83;
inline constexpr UINT kControl84 = 84;
inline constexpr UINT kControl85 = 85;
inline constexpr UINT kFunctionTypeTab = 88;
inline constexpr UINT kFunctionValueList = 89;
inline constexpr UINT kPlayModeLabel = 90;
inline constexpr UINT kPlayModeRadioFirst = 91;
inline constexpr UINT kPlayModeRadio2 = 92;
inline constexpr UINT kPlayModeRadio3 = 93;
inline constexpr UINT kPlayModeRadioLast = 94;
inline constexpr UINT kPlayModeStore = 95;
inline constexpr UINT kPlayModeArea = 96;
inline constexpr UINT kControl97 = 97;
inline constexpr UINT kControl98 = 98;
inline constexpr UINT kControl99 = 99;
inline constexpr UINT kControl100 = 100;
inline constexpr UINT kControl101 = 101;
inline constexpr UINT kControl102 = 102;
inline constexpr UINT kControl103 = 103;
inline constexpr UINT kTitleKeyColumn = 104;
inline constexpr UINT kControl105 = 105;
inline constexpr UINT kControl106 = 106;
inline constexpr UINT kModifierToggleFirst = 107;
inline constexpr UINT kModifierToggles = 108;
inline constexpr UINT kModifierToggle3 = 109;
inline constexpr UINT kModifierToggles110 = 110;
inline constexpr UINT kModifierToggles111 = 111;
inline constexpr UINT kModifierToggle6 = 112;
inline constexpr UINT kModifierToggles113 = 113;
inline constexpr UINT kModifierToggles114 = 114;
inline constexpr UINT kComboField = 115;
inline constexpr UINT kComboSaveButton = 116;

// The page panel, and the frame's controls the page works with (the window
// keeps them under the same ids).
inline constexpr UINT kPagePanel = 70;
inline constexpr UINT kKeyLayerTab = 56;
inline constexpr UINT kKeyTestStrip = 57;
inline constexpr UINT kKeyboardPicture = 58;
// The window's message the combination field's keyboard hook posts.
inline constexpr UINT kHookKeyMessage = 1692;

}  // namespace ids::keys
