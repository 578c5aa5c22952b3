#pragma once
// Control ids of the main window (Macro).
#include <windows.h>

namespace ids::macro {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 203;
inline constexpr UINT kLastId = 240;

inline constexpr UINT kPageBackgroundPicture = 203;
inline constexpr UINT kMacroListAreaPicture = 204;
inline constexpr UINT kPageTitleLabel = 205;
inline constexpr UINT kMacroListBackgroundPicture = 206;
inline constexpr UINT kMacroListTitleLabel = 207;
inline constexpr UINT kEventListAreaPicture = 208;
inline constexpr UINT kMacroList = 209;
inline constexpr UINT kNewButton = 210;
inline constexpr UINT kDeleteButton = 211;
inline constexpr UINT kEventListBackgroundPicture = 212;
inline constexpr UINT kEventListTitleLabel = 213;
inline constexpr UINT kRecordAreaPicture = 214;
inline constexpr UINT kEditorAreaPicture = 215;
inline constexpr UINT kEventColumnNumberTitle = 216;
inline constexpr UINT kEventColumnEventTitle = 217;
inline constexpr UINT kEventColumnValueTitle = 218;
inline constexpr UINT kEventColumnDelayTitle = 219;
inline constexpr UINT kEventList = 220;
inline constexpr UINT kInsertButton = 221;
inline constexpr UINT kEventDeleteButton = 222;
inline constexpr UINT kEventClearButton = 223;
inline constexpr UINT kRecordingAreaBackgroundPicture = 224;
inline constexpr UINT kRecordEditorBackgroundPicture = 225;
inline constexpr UINT kRecordButton = 226;
inline constexpr UINT kDelaySettingLabel = 227;
inline constexpr UINT kDelayModeRadioFirst = 228;
inline constexpr UINT kDelayModeRadio2 = 229;
inline constexpr UINT kDelayModeRadioLast = 230;
inline constexpr UINT kDelayFieldFrame = 231;
inline constexpr UINT kDelayField = 232;
inline constexpr UINT kDelayUnitLabel = 233;
inline constexpr UINT kEventTypeLabel = 234;
inline constexpr UINT kEventTypeCombo = 235;
inline constexpr UINT kEventValueField = 236;
inline constexpr UINT kMouseButtonCombo = 237;
inline constexpr UINT kValueLabel = 238;
inline constexpr UINT kMoveUpButton = 239;
inline constexpr UINT kMoveDownButton = 240;

// The frame's panel the page is built on.
inline constexpr UINT kPagePanel = 72;
// The window messages the page's menus report their chosen entry with.
inline constexpr UINT kInsertMenuMessage = 1710;
inline constexpr UINT kRecordMenuMessage = 1711;

}  // namespace ids::macro
