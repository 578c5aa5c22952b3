#pragma once
// Control ids of the main window (CustomKeys).
#include <windows.h>

namespace ids::keys {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 82;
inline constexpr UINT kLastId = 116;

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
inline constexpr UINT kComboLeftColumnCard = 96;
inline constexpr UINT kComboRightColumnCard = 97;
inline constexpr UINT kComboKeyColumnCard = 98;
inline constexpr UINT kComboLeftColumnLine = 99;
inline constexpr UINT kComboRightColumnLine = 100;
inline constexpr UINT kComboKeyColumnLine = 101;
inline constexpr UINT kComboFirstPlusIcon = 102;
inline constexpr UINT kComboSecondPlusIcon = 103;
inline constexpr UINT kTitleKeyColumn = 104;
inline constexpr UINT kLeftModifierColumnTitle = 105;
inline constexpr UINT kRightModifierColumnTitle = 106;
inline constexpr UINT kLeftCtrlToggle = 107;
inline constexpr UINT kLeftShiftToggle = 108;
inline constexpr UINT kLeftAltToggle = 109;
inline constexpr UINT kLeftWinToggle = 110;
inline constexpr UINT kRightCtrlToggle = 111;
inline constexpr UINT kRightShiftToggle = 112;
inline constexpr UINT kRightAltToggle = 113;
inline constexpr UINT kRightWinToggle = 114;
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
// The window's message that tells the owner the settings file cannot be read
// (wParam 1: another program holds it).
inline constexpr UINT kFileUnreadableMessage = 2028;

}  // namespace ids::keys
