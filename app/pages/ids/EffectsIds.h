#pragma once
// Control ids of the main window (Effects).
#include <windows.h>

namespace ids::effect {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 241;
inline constexpr UINT kLastId = 276;

// The frame's page panel the page is built on, and the effect preview beside
// the pages whose keys the stream sends (the window's own controls).
inline constexpr UINT kPagePanel = 75;
inline constexpr UINT kPreview = 59;

inline constexpr UINT kPageBackgroundPicture = 241;
inline constexpr UINT kModeTab = 242;
inline constexpr UINT kSeparatorArea = 243;
inline constexpr UINT kColourLabel = 244;
inline constexpr UINT kColourSwatch = 245;
inline constexpr UINT kRainbowCheck = 246;
inline constexpr UINT kPaletteLabel = 247;
inline constexpr UINT kPaletteAreaPicture = 248;
inline constexpr UINT kPalette = 249;
inline constexpr UINT kLabel250 = 250;
inline constexpr UINT kSlider253 = 253;
inline constexpr UINT kField256 = 256;
inline constexpr UINT kDefaultColourFirst = 259;
inline constexpr UINT kDefaultColourLast = 267;
inline constexpr UINT kWindowListLabel = 268;
inline constexpr UINT kCaptureWindowCombo = 269;
inline constexpr UINT kGIFFileLabel = 270;
inline constexpr UINT kFileField = 271;
inline constexpr UINT kFileButton = 272;
inline constexpr UINT kPresetLabel = 273;
inline constexpr UINT kPresetCombo = 274;
inline constexpr UINT kGameLabel = 275;
inline constexpr UINT kGameCombo = 276;

// The line that says what screen sync does: a control of the program's own,
// with an id above every page's range of the main window (30 to 438).
inline constexpr UINT kScreenSyncNote = 439;

}  // namespace ids::effect
