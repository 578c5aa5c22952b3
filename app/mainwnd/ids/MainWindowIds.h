#pragma once
// Control ids of the main window (MainWindow).
#include <windows.h>

namespace ids::main {

// The first and the last id of the frame's own controls: every control the
// frame makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 30;
inline constexpr UINT kLastId = 81;

inline constexpr UINT kBackgroundPicture = 30;
inline constexpr UINT kBackgroundGif = 31;
// The frame's two separator lines: 32 beside the left column, 33 under the top bar.
inline constexpr UINT kVerticalSeparator = 32;
inline constexpr UINT kHorizontalSeparator = 33;
inline constexpr UINT kLeftAreaPicture = 35;
inline constexpr UINT kLogoPicture = 36;
inline constexpr UINT kProductNameLabel = 37;
inline constexpr UINT kModelCaptionLabel = 38;
inline constexpr UINT kCloseButton = 39;
inline constexpr UINT kMinimizeButton = 40;
inline constexpr UINT kIgnoredButton = 41;
inline constexpr UINT kSettingsButton = 42;
inline constexpr UINT kWebsiteButton = 43;
inline constexpr UINT kStoreButton = 44;
inline constexpr UINT kSkinButton = 45;
inline constexpr UINT kBatteryStatus = 46;
inline constexpr UINT kConnectionPicture = 47;
inline constexpr UINT kProfileAreaBackground = 48;
inline constexpr UINT kProfileFileIcon = 49;
inline constexpr UINT kProfileManagerButton = 50;
inline constexpr UINT kProfileAreaPicture = 51;
inline constexpr UINT kProfileLabel = 52;
inline constexpr UINT kProfileList = 53;
inline constexpr UINT kProfileAddButton = 54;
inline constexpr UINT kProfileImportButton = 55;
inline constexpr UINT kKeyLayerTab = 56;
inline constexpr UINT kKeyTest = 57;
inline constexpr UINT kKeyboardPicture = 58;
inline constexpr UINT kEffectPreview = 59;
inline constexpr UINT kRestoreKeyButton = 60;
inline constexpr UINT kRestoreLayerButton = 61;
inline constexpr UINT kProfileManagerButton2 = 62;
inline constexpr UINT kPictureButton = 64;
inline constexpr UINT kDimmingOverlay = 65;
inline constexpr UINT kFrameAreaPicture = 66;
inline constexpr UINT kFrameTitleLabel = 67;
inline constexpr UINT kMainTab = 68;
inline constexpr UINT kHomePanel = 69;
inline constexpr UINT kCustomKeyPanel = 70;
inline constexpr UINT kLightPanel = 71;
inline constexpr UINT kMacroPanel = 72;
inline constexpr UINT kDevicePanel = 73;
inline constexpr UINT kSparePanel = 74;
inline constexpr UINT kEffectPanel = 75;
inline constexpr UINT kMatrixPanel = 76;
inline constexpr UINT kLcdPanel = 77;
inline constexpr UINT kPerformancePanel = 78;
inline constexpr UINT kSettingsPanel = 79;
inline constexpr UINT kNoKeyboardLabel = 80;
inline constexpr UINT kDeviceList = 81;

// The main tab's items: the page each shows (the window's current page).
inline constexpr int kHomeTabItem = 0;
inline constexpr int kLightingTabItem = 1;
inline constexpr int kEffectsTabItem = 2;
inline constexpr int kMatrixTabItem = 3;
inline constexpr int kCustomKeysTabItem = 4;
inline constexpr int kMacrosTabItem = 5;
inline constexpr int kLcdTabItem = 6;
inline constexpr int kPerformanceTabItem = 7;
inline constexpr int kDeviceTabItem = 8;
// The main tab's positions of the pages, in the tab's order (the LCD page's,
// the last, is ModelPages::kLcdPosition).
inline constexpr int kHomeTabPosition = 0;
inline constexpr int kLightingTabPosition = 1;
inline constexpr int kMatrixTabPosition = 2;
inline constexpr int kEffectsTabPosition = 3;
inline constexpr int kCustomKeysTabPosition = 4;
inline constexpr int kMacrosTabPosition = 5;
inline constexpr int kPerformanceTabPosition = 6;
inline constexpr int kDeviceTabPosition = 7;

}  // namespace ids::main
