/*
 * Turns four lists of language texts into integer constants and one lookup table at compile time,
 * so that a constant and its table row cannot disagree about the id. Each list takes the name of a
 * macro and applies it to its entries: one pass yields the constants in namespace texts, a second
 * the rows of kLanguageTextIds. The expanding macros are undefined after use, while the four lists
 * stay defined for whoever includes the header. A constant holds the id alone, and ids repeat
 * between sections, so the caller must know which section a name belongs to.
 */
#pragma once
// Every language text the program's windows look up, by name: its section, its
// id in data/language/<language id>.lan.txt and where it is shown. Each text is
// written once here; `texts::kName` (section KB.DIALOG, the others a namespace
// of their own) and the table `kLanguageTextIds` (which a test holds against
// the three language files) are both made from these lists.

struct LanguageTextId
{
    // Wide, unlike use, and filled by the row macros from a literal, so it has static storage and
    // nobody frees it. The same literal is repeated in the rows of a section, and the language
    // does not promise that equal literals share an address: compare sections by content, not by
    // pointer. It is half of the key: L"OEM" with 1 is the frame caption, L"KB.DIALOG" with 1 the
    // close button tooltip of the profile manager.
    const wchar_t* section;
    // Identifies a text only together with section. Nothing at compile time rejects a number used
    // twice inside one list: two names with the same id give two valid constants and two rows. The
    // numbers have gaps and do not rise steadily through the table, for example 79 is followed by
    // 960, 1050 and 961, so a search by id has to be linear or work on a sorted copy.
    int id;
    // Tells where the text appears, not its words, which stand in the language files. A semicolon
    // can separate several places that share one text: id 11 serves the tray menu item and the
    // frame label, so rewording it for one changes the other. Some descriptions also note a
    // placeholder, such as (%d) at id 77, (%s) at 521 and (%d x %d) at 984, which a translation
    // has to keep. The constants drop this field, so it is reached through the table.
    const char* use;
};

// clang-format off
#define KESTROVA_OEM_TEXTS(X) \
    X(kFrameCaption, 1, "frame caption")

// X is called with the constant's name, the id and the use, and nothing stands between calls,
// since the macro passed in supplies the punctuation. KESTROVA_TEXT_NAME makes this entry a
// constant of value 2, KESTROVA_CAPTION_ROW makes it {L"CAPTION", 2, "settings page caption"}. It
// needs a list of its own because an entry does not name its section: the row macro used with the
// list decides it. Id 2 also occurs in the dialog list, as the close button tooltip of the picture
// window.
#define KESTROVA_CAPTION_TEXTS(X) \
    X(kSettingsPageCaption, 2, "settings page caption")

// A further section has to follow this one through the whole header: a list here, an expansion in
// its own namespace inside texts, a row macro naming the section, a place in the initialiser of
// kLanguageTextIds and an #undef. A list left out of the initialiser still gives working
// constants, but its texts are missing from the table and so from whatever is checked against it.
// When a second entry is added, the line before it needs a closing backslash, which the last entry
// goes without.
#define KESTROVA_LAN_TEXTS(X) \
    X(kUpdateProgressCaption, 539, "update progress caption")

// The backslashes join the entries into one logical line, so a line comment between them would
// swallow the rest of the list or cut it off, and a missing backslash ends it early. Numbered
// names do not promise consecutive ids: kMusicScheme1 to kMusicScheme10 are 106 to 115, but
// kMusicScheme11 is 118, as 116 has no entry and 117 is a background scheme. Matrix modes 0 to 6
// are 900 to 906 and mode 128 is 907; effect mode 4 has no entry. Check the list before computing
// an id from a mode.
#define KESTROVA_DIALOG_TEXTS(X) \
    X(kCloseButtonTooltipProfileManager, 1, "close button tooltip of the profile manager") \
    X(kCloseButtonTooltipPictureWindow, 2, "close button tooltip of the picture window") \
    X(kMinimiseButtonTooltip, 3, "minimise button tooltip") \
    X(kWebsiteButtonTooltip, 5, "website button tooltip") \
    X(kBackgroundButtonTooltip, 7, "background button tooltip; background menu item") \
    X(kPictureWindowTextButton, 8, "picture window text button") \
    X(kBackgroundMenuItem, 9, "background menu item") \
    X(kSettingsButtonTooltip, 10, "settings button tooltip") \
    X(kTrayMenuItem, 11, "tray menu item; frame label") \
    X(kFrameLabelBuilt, 12, "frame label (built)") \
    X(kSettingsWebsiteLink, 15, "settings: website link") \
    X(kSettingsFeedbackLink, 16, "settings: feedback link") \
    X(kSettingsFaqLink, 17, "settings: FAQ link") \
    X(kMessageBoxOKButton, 20, "message box: OK button") \
    X(kDialogCancelButton, 21, "dialog cancel button") \
    X(kApplyButton, 22, "apply button; OK of the frame-delay dialog") \
    X(kMessageBoxFirstTwoButtons, 23, "message box: first of two buttons") \
    X(kMessageBoxSecondTwoButtons, 25, "message box: second of two buttons") \
    X(kMacroPageDeleteMacro, 30, "macro page: delete macro") \
    X(kShortcutCtrlC, 31, "shortcut Ctrl+C") \
    X(kShortcutCtrlV, 32, "shortcut Ctrl+V") \
    X(kShortcutCtrlN, 35, "shortcut Ctrl+N") \
    X(kShortcutCtrlX, 36, "shortcut Ctrl+X") \
    X(kShortcutCtrlS, 38, "shortcut Ctrl+S") \
    X(kShortcutCtrlO, 39, "shortcut Ctrl+O") \
    X(kDialogConfirmButton, 40, "dialog confirm button") \
    X(kMainTabHome, 50, "main tab: home") \
    X(kMainTabLighting, 51, "main tab: lighting") \
    X(kMainTabEffects, 52, "main tab: effects") \
    X(kMainTabCustomKeys, 53, "main tab: custom keys") \
    X(kMainTabMacros, 54, "main tab: macros") \
    X(kMainTabDevice, 56, "main tab: device") \
    X(kMainTabPerformance, 57, "main tab: performance") \
    X(kMainTabMatrixScreen, 58, "main tab: matrix screen") \
    X(kHomeNoKeyboard, 63, "home: no keyboard") \
    X(kProfileLabel, 65, "profile label; new profile name") \
    X(kAddProfileTooltip, 66, "add profile tooltip; profile message title") \
    X(kProfileManagerButton, 67, "profile manager button") \
    X(kShownNameStoredDefaultProfiles, 68, "shown name of stored default profiles") \
    X(kTenProfilesMessage, 69, "ten profiles message") \
    X(kProfileImportRefused, 70, "profile import refused") \
    X(kChangeNotConfirmedKeyboard, 71, "change not confirmed by the keyboard") \
    X(kDatabaseCannotRead, 72, "database cannot be read") \
    X(kChangeNotSavedDataFolderNot, 73, "change not saved: data folder not writable") \
    X(kProfileRowMenuDelete, 74, "profile row menu: delete") \
    X(kProfileRowMenuExport, 75, "profile row menu: export") \
    X(kProfileRowMenuRename, 76, "profile row menu: rename") \
    X(kProfileImportEntriesLeftOut, 77, "profile import: entries left out (%d)") \
    X(kBackgroundPictureCannotRead, 78, "background picture cannot be read") \
    X(kImportProfileTooltip, 79, "import profile tooltip") \
    X(kChangeNotSavedDiskFull, 960, "change not saved: disk full") \
    X(kRecordingStoppedKeyboardAway, 1050, "macro page: a recording stopped as the keyboard went away") \
    X(kChangeNotSavedFileLockedByAnother, 961, "change not saved: file locked by another program") \
    X(kChangeNotSavedFileDamaged, 962, "change not saved: file damaged") \
    X(kChangeNotSavedTableOrColumnMissing, 963, "change not saved: table or column missing") \
    X(kChangeNotSavedRefusedFile, 964, "change not saved: refused by the file") \
    X(kProfileExportFileCannotWritten, 965, "profile export: file cannot be written") \
    X(kSettingsFileFreeAgainLoaded, 966, "settings file free again and loaded") \
    X(kSettingsFileLockedAnotherProgramLoad, 967, "settings file locked by another program at load") \
    X(kProfilesUnlistedFileHeld, 968, "profile lists: no profile listed, the file held by another program") \
    X(kEffectPageRainbowCheck, 80, "effect page: rainbow check") \
    X(kEffectPagePaletteLabel, 81, "effect page: palette label") \
    X(kEffectPageColourLabel, 87, "effect page: colour label") \
    X(kMusicForegroundLabel, 102, "music: foreground label") \
    X(kMusicAmplitudeLabel, 103, "music: amplitude label") \
    X(kMusicBackgroundLabel, 104, "music: background label") \
    X(kMusicBackgroundBrightnessLabel, 105, "music: background brightness label") \
    X(kMusicScheme1, 106, "music scheme 1") \
    X(kMusicScheme2, 107, "music scheme 2") \
    X(kMusicScheme3, 108, "music scheme 3") \
    X(kMusicScheme4, 109, "music scheme 4") \
    X(kMusicScheme5, 110, "music scheme 5") \
    X(kMusicScheme6, 111, "music scheme 6") \
    X(kMusicScheme7, 112, "music scheme 7") \
    X(kMusicScheme8, 113, "music scheme 8") \
    X(kMusicScheme9, 114, "music scheme 9") \
    X(kMusicScheme10, 115, "music scheme 10") \
    X(kMusicBackgroundScheme0, 117, "music background scheme 0") \
    X(kMusicScheme11, 118, "music scheme 11") \
    X(kMusicForegroundScheme22, 119, "music foreground scheme 22") \
    X(kLightMode0OfTheKeys, 120, "light mode 0 of the keys") \
    X(kLightMode1OfTheKeys, 121, "light mode 1 of the keys") \
    X(kLightMode2OfTheKeys, 122, "light mode 2 of the keys") \
    X(kLightMode3OfTheKeys, 123, "light mode 3 of the keys") \
    X(kLightMode4OfTheKeys, 124, "light mode 4 of the keys") \
    X(kLightMode5OfTheKeys, 125, "light mode 5 of the keys") \
    X(kLightMode6OfTheKeys, 126, "light mode 6 of the keys") \
    X(kLightMode7OfTheKeys, 127, "light mode 7 of the keys") \
    X(kLightMode8OfTheKeys, 128, "light mode 8 of the keys") \
    X(kLightMode9OfTheKeys, 129, "light mode 9 of the keys") \
    X(kLightMode10OfTheKeys, 130, "light mode 10 of the keys") \
    X(kLightMode11OfTheKeys, 131, "light mode 11 of the keys") \
    X(kLightMode12OfTheKeys, 132, "light mode 12 of the keys") \
    X(kLightMode13OfTheKeys, 133, "light mode 13 of the keys") \
    X(kLightMode14OfTheKeys, 134, "light mode 14 of the keys") \
    X(kLightMode15OfTheKeys, 135, "light mode 15 of the keys") \
    X(kLightMode16OfTheKeys, 136, "light mode 16 of the keys") \
    X(kLightMode17OfTheKeys, 137, "light mode 17 of the keys") \
    X(kLightMode18OfTheKeys, 138, "light mode 18 of the keys") \
    X(kLightMode19OfTheKeys, 139, "light mode 19 of the keys") \
    X(kLightMode20OfTheKeys, 140, "light mode 20 of the keys") \
    X(kPerKeyUserModes, 141, "per-key user modes") \
    X(kLightMode0OfZone1, 150, "light mode 0 of zone 1") \
    X(kLightMode1OfZone1, 151, "light mode 1 of zone 1") \
    X(kLightMode2OfZone1, 152, "light mode 2 of zone 1") \
    X(kLightMode3OfZone1, 153, "light mode 3 of zone 1") \
    X(kLightMode4OfZone1, 154, "light mode 4 of zone 1") \
    X(kLightMode0OfZone2, 160, "light mode 0 of zone 2") \
    X(kLightMode1OfZone2, 161, "light mode 1 of zone 2") \
    X(kLightMode2OfZone2, 162, "light mode 2 of zone 2") \
    X(kLightMode3OfZone2, 163, "light mode 3 of zone 2") \
    X(kLightMode4OfZone2, 164, "light mode 4 of zone 2") \
    X(kLightingZoneTabKeys, 170, "lighting zone tab: keys") \
    X(kLightingZoneTabZone1, 171, "lighting zone tab: zone 1") \
    X(kLightingZoneTabZone2, 172, "lighting zone tab: zone 2") \
    X(kLightingZoneTabZone2Device, 173, "lighting zone tab: zone 2 of device type 102") \
    X(kLightingTitle, 175, "lighting: title") \
    X(kLightingLiveColoursSwitch, 176, "lighting: live colours switch") \
    X(kLightingModeLabel, 177, "lighting: mode label") \
    X(kLightingPerKeyTitle, 178, "lighting: per-key title") \
    X(kPerKeyUserMode1, 180, "per-key user mode 1") \
    X(kPerKeyUserMode2, 181, "per-key user mode 2") \
    X(kPerKeyUserMode3, 182, "per-key user mode 3") \
    X(kPerKeyUserMode4, 183, "per-key user mode 4") \
    X(kPerKeyUserMode5, 184, "per-key user mode 5") \
    X(kColourfulCheck, 189, "colourful check") \
    X(kColourLabel, 190, "colour label") \
    X(kBrightnessLabel, 191, "brightness label") \
    X(kSpeedLabel, 192, "speed label") \
    X(kDirectionLabel, 193, "direction label") \
    X(kRestoreKeyButton, 201, "restore key button") \
    X(kRestoreLayerButton, 202, "restore layer button") \
    X(kRestoreLayerQuestion, 203, "restore layer question") \
    X(kRestoreLayerTitle, 204, "restore layer title") \
    X(kFunctionTabKeys, 205, "function tab: keys") \
    X(kFunctionTabMedia, 206, "function tab: media") \
    X(kFunctionTabSpecial, 207, "function tab: special") \
    X(kFunctionTabCombination, 208, "function tab: combination") \
    X(kFunctionTabMouse, 210, "function tab: mouse") \
    X(kFunctionTabMacros, 211, "function tab: macros") \
    X(kKeyColumnTitle, 218, "key column title") \
    X(kMouseLeftButton, 220, "mouse: left button") \
    X(kMouseRightButton, 222, "mouse: right button") \
    X(kMouseMiddleButton, 223, "mouse: middle button") \
    X(kMouseDoubleClick, 224, "mouse: double click") \
    X(kMouseWheelUp, 225, "mouse: wheel up") \
    X(kMouseWheelDown, 226, "mouse: wheel down") \
    X(kMouseBackButton, 227, "mouse: back button") \
    X(kMouseForwardButton, 228, "mouse: forward button") \
    X(kSelectKeyFirst, 230, "custom keys: a function, play mode or combination with no key selected") \
    X(kNoKeySelectedTitle, 231, "custom keys: title of the notice of no key selected") \
    X(kMacroWithoutEvents, 232, "macro without events") \
    X(kMacroAssignmentTitle, 233, "macro assignment title") \
    X(kCombinationEmpty, 234, "combination saved with no key captured and no modifier chosen") \
    X(kCombinationTitle, 235, "combination title") \
    X(kMacroPlayModeLabel, 241, "macro play mode label") \
    X(kMacroPlayMode1, 242, "macro play mode 0 (radio 91): played the count beside it") \
    X(kMacroPlayMode2, 243, "macro play mode 1 (radio 92): repeated while held") \
    X(kMacroPlayMode3, 244, "macro play mode 2 (radio 93): repeated until pressed again") \
    X(kMacroPlayMode4, 245, "macro play mode 3 (radio 94): repeated until any key is pressed") \
    X(kShortcutWinD, 251, "shortcut Win+D") \
    X(kShortcutWinE, 252, "shortcut Win+E") \
    X(kShortcutWinL, 253, "shortcut Win+L") \
    X(kShortcutCtrlW, 254, "shortcut Ctrl+W") \
    X(kShortcutAltTab, 255, "shortcut Alt+Tab") \
    X(kSystemSleep, 257, "system: sleep") \
    X(kSystemPowerOff, 258, "system: power off") \
    X(kSystemWakeUp, 259, "system: wake up") \
    X(kMediaThisPC, 260, "media: this PC") \
    X(kMediaCalculator, 261, "media: calculator") \
    X(kMediaEmail, 262, "media: email") \
    X(kMediaMediaPlayer, 263, "media: media player") \
    X(kMediaPlayPause, 264, "media: play/pause") \
    X(kMediaStop, 265, "media: stop") \
    X(kMediaPrevious, 266, "media: previous") \
    X(kMediaNext, 267, "media: next") \
    X(kMediaVolumeUp, 268, "media: volume up") \
    X(kMediaVolumeDown, 269, "media: volume down") \
    X(kMediaMute, 270, "media: mute") \
    X(kBrowserHome, 271, "browser: home") \
    X(kBrowserRefresh, 272, "browser: refresh") \
    X(kBrowserStop, 273, "browser: stop") \
    X(kBrowserBack, 274, "browser: back") \
    X(kBrowserForward, 275, "browser: forward") \
    X(kBrowserFavourites, 276, "browser: favourites") \
    X(kBrowserSearch, 277, "browser: search") \
    X(kDisplayBrightnessUp, 278, "display brightness up") \
    X(kDisplayBrightnessDown, 279, "display brightness down") \
    X(kReadFromKeyboardThisPC, 280, "read from keyboard: this PC") \
    X(kReadFromKeyboardCalculator, 281, "read from keyboard: calculator") \
    X(kReadFromKeyboardEmail, 282, "read from keyboard: email") \
    X(kMacroPageTitle, 350, "macro page title") \
    X(kNewMacroName, 351, "new macro name; macro limit title") \
    X(kMacroListTitle, 352, "macro list title") \
    X(kNewMacroButton, 353, "new macro button") \
    X(kEventListTitle, 355, "event list title") \
    X(kDeleteEventButton, 357, "delete event button") \
    X(kRecordButton, 358, "record button; record message title") \
    X(kRecordButtonWhileRecording, 359, "record button while recording") \
    X(kDelaySettingLabel, 360, "delay setting label") \
    X(kDelayNone, 361, "delay: none") \
    X(kDelayAsRecorded, 362, "delay: as recorded") \
    X(kDelayFixed, 363, "delay: fixed") \
    X(kInsertButton, 368, "insert button; insert message title") \
    X(kEventValuePlaceholder, 385, "event value placeholder") \
    X(kRecordRoomUsedUp, 386, "record room used up") \
    X(kRecordWithoutMacro, 387, "record without a macro") \
    X(kEventColumnNumber, 388, "event column: number") \
    X(kEventColumnEvent, 389, "event column: event") \
    X(kEventColumnValue, 390, "event column: value") \
    X(kEventTypeLabel, 391, "event type label") \
    X(kEventValueLabel, 392, "event value label") \
    X(kEventTypeMouse, 393, "event type: mouse") \
    X(kEventTypeKey, 394, "event type: key") \
    X(kEventTypePause, 395, "event type: pause") \
    X(kInsertMenuMouseEvent, 397, "insert menu: mouse event") \
    X(kInsertMenuDelay, 398, "insert menu: delay") \
    X(kRecordMenuItem1, 400, "record menu item 1") \
    X(kRecordMenuItem2, 401, "record menu item 2") \
    X(kRecordMenuItem3, 402, "record menu item 3") \
    X(kRecordMenuItem4, 403, "record menu item 4") \
    X(kClearEventsButton, 404, "clear events button") \
    X(kInsertMenuKeyPress, 415, "insert menu: key press") \
    X(kInsertMenuKeyRelease, 416, "insert menu: key release") \
    X(kInsertMenuKeyStroke, 417, "insert menu: key stroke") \
    X(kEventColumnDelay, 420, "event column: delay") \
    X(kEleventhMacro, 430, "eleventh macro") \
    X(kSettingsLanguage, 500, "settings: language") \
    X(kSettingsStartUp, 505, "settings: start-up") \
    X(kSettingsAutorun, 506, "settings: autorun") \
    X(kSettingsStartMinimised, 507, "settings: start minimised") \
    X(kSettingsCloseButtonLabel, 509, "settings: close button label; close tooltip") \
    X(kSettingsHideClose, 510, "settings: hide on close; close tooltip") \
    X(kSettingsExitClose, 511, "settings: exit on close") \
    X(kSettingsVersion, 515, "settings: version label") \
    X(kCheckUpdates, 516, "check for updates; update titles") \
    X(kInstalledVersionLabel, 517, "installed version label") \
    X(kNewerVersionFound, 520, "newer version found") \
    X(kInstallQuestion, 521, "install question, naming the newer version (%s)") \
    X(kUpdateNotInstalled, 522, "update not installed") \
    X(kUpdateServerNotReached, 523, "update server not reached") \
    X(kUpdateServerDidNotAnswerInTime, 940, "update: server did not answer in time") \
    X(kUpdateNoPackageForTheVersion, 941, "update: no package for the version") \
    X(kUpdateConnectionInterrupted, 942, "update: connection interrupted") \
    X(kUpdatePackageEmptyOrTooLarge, 943, "update: package empty or too large") \
    X(kUpdatePackageNotVerified, 944, "update: package not verified") \
    X(kUpdateDiskFullOrNotWritable, 945, "update: disk full or not writable") \
    X(kUpdateNotOverHTTPSFromUpdate, 946, "update: not over HTTPS from the update server") \
    X(kUpdateInstallerNotSigned, 947, "update: installer not signed") \
    X(kUpdateInstallerOtherSigner, 948, "update: installer signed by someone else") \
    X(kUpdateSignatureMismatch, 949, "update: signature does not match the installer") \
    X(kUpdateCertificateNotTrusted, 950, "update: signing certificate not valid or not trusted") \
    X(kUpdateCannotVerify, 951, "update: this copy cannot verify updates; where to download") \
    X(kUpdateServerNotConfirmed, 952, "update: server's identity not confirmed") \
    X(kUpdateDownloadDamaged, 953, "update: download damaged") \
    X(kDevicePagePanelTitle, 530, "device page: panel title") \
    X(kDevicePageText, 531, "device page text; up-to-date message") \
    X(kDevicePageDetailsButton, 532, "device page: details button") \
    X(kDevicePageMessageTitle, 533, "device page: message title") \
    X(kFactoryResetTitle, 550, "factory reset title") \
    X(kFactoryResetButton, 551, "factory reset button") \
    X(kFactoryResetQuestion, 552, "factory reset question of a model without a screen") \
    X(kPerformancePageTitle, 560, "performance page title") \
    X(kMacMode, 561, "Mac mode") \
    X(kGameMode, 562, "game mode") \
    X(kWindowsKeyLock, 563, "Windows key lock") \
    X(kWASDSwap, 564, "WASD swap") \
    X(kSleepTime, 565, "sleep time") \
    X(kKeyResponse, 569, "key response") \
    X(kEffectMode1, 600, "effect mode 1") \
    X(kEffectMode2, 601, "effect mode 2") \
    X(kEffectMode3, 602, "effect mode 3") \
    X(kEffectPageWhatScreenSyncDoes, 1030, "effect page: what screen sync does") \
    X(kSoftwareUpdate, 1040, "update download window: its title") \
    X(kEffectMode5, 604, "effect mode 5") \
    X(kWindowListLabel, 610, "window list label") \
    X(kPresetLabel, 615, "preset label") \
    X(kEffectPreset0, 620, "effect preset 0") \
    X(kEffectPreset1, 621, "effect preset 1") \
    X(kEffectPreset2, 622, "effect preset 2") \
    X(kEffectPreset3, 623, "effect preset 3") \
    X(kEffectPreset4, 624, "effect preset 4") \
    X(kEffectPreset5, 625, "effect preset 5") \
    X(kEffectPreset6, 626, "effect preset 6") \
    X(kEffectPreset7, 627, "effect preset 7") \
    X(kEffectPreset8, 628, "effect preset 8") \
    X(kEffectPreset9, 629, "effect preset 9") \
    X(kGameLabel, 650, "game label") \
    X(kGIFFileLabel, 670, "GIF file label") \
    X(kGIFBrowseButton, 671, "GIF browse button") \
    X(kMusicLayer1, 680, "music layer 1") \
    X(kMusicLayer2, 681, "music layer 2") \
    X(kMusicLayer3, 682, "music layer 3") \
    X(kMusicLayer4, 683, "music layer 4") \
    X(kMusicLayer5, 684, "music layer 5") \
    X(kMusicLayer6, 685, "music layer 6") \
    X(kMusicLayer7, 686, "music layer 7") \
    X(kMusicLayer8, 687, "music layer 8") \
    X(kMusicLayer9, 688, "music layer 9") \
    X(kMusicLayer10, 689, "music layer 10") \
    X(kMusicLayer11, 690, "music layer 11") \
    X(kMusicLayer12, 691, "music layer 12") \
    X(kLCDScreenSlotsTitle, 801, "LCD: screen slots title") \
    X(kLCDSlotHelp, 802, "LCD: slot help") \
    X(kLCDNewLayer, 803, "LCD: new layer") \
    X(kLCDImportGIF, 804, "LCD: import GIF") \
    X(kLCDDeleteLayer, 805, "LCD: delete layer") \
    X(kLCDCanvasTitle, 806, "LCD: canvas title") \
    X(kLCDEditMode, 808, "LCD: edit mode") \
    X(kLCDPreviewMode, 809, "LCD: preview mode") \
    X(kLCDTextLabel, 810, "LCD: text label") \
    X(kLCDFramesLabel, 812, "LCD: frames label") \
    X(kLCDAddTextTooltip, 813, "LCD: add text tooltip") \
    X(kLCDAddPictureTooltip, 814, "LCD: add picture tooltip") \
    X(kLCDCopyFrameTooltip, 815, "LCD: copy frame tooltip") \
    X(kLCDPenTooltip, 816, "LCD: pen tooltip") \
    X(kLCDEraserTooltip, 817, "LCD: eraser tooltip") \
    X(kLCDDeleteFrameTooltip, 818, "LCD: delete frame tooltip") \
    X(kLCDSave, 819, "LCD: save") \
    X(kLCDExportGIF, 820, "LCD: export GIF") \
    X(kLCDSend, 821, "LCD: send") \
    X(kFrameDelayThisFrame, 825, "frame delay: this frame") \
    X(kFrameDelayAllFrames, 826, "frame delay: all frames") \
    X(kLCDCommandButton, 827, "LCD: command button") \
    X(kLCDUnsavedChanges, 830, "LCD: unsaved changes") \
    X(kLCDUnsavedChangesTitle, 831, "LCD: unsaved changes title") \
    X(kLCDTooManyFramesBeforeCount, 832, "LCD: too many frames, before the count") \
    X(kLCDTooManyFramesAfterCount, 833, "LCD: too many frames, after the count") \
    X(kLCDGIFImportTitle, 834, "LCD: GIF import title") \
    X(kLCDDeleteLayerQuestion, 835, "LCD: delete layer question") \
    X(kLCDDeleteLayerTitle, 836, "LCD: delete layer title") \
    X(kLCDFrameDelayTitle, 837, "LCD: frame delay title") \
    X(kLCDAddTextWithoutText, 838, "LCD: add text without text") \
    X(kLCDAddTextTitle, 839, "LCD: add text title") \
    X(kLCDCopyWithoutFrames, 840, "LCD: copy without frames") \
    X(kLCDCopyWithoutSelection, 841, "LCD: copy without selection") \
    X(kLCDCopyTitle, 842, "LCD: copy title") \
    X(kLCDDeleteWithoutFrames, 843, "LCD: delete without frames") \
    X(kLCDDeleteFrameTitle, 844, "LCD: delete frame title") \
    X(kLCDDeleteWithoutSelection, 845, "LCD: delete without selection") \
    X(kLCDDeleteFrameQuestion, 846, "LCD: delete frame question") \
    X(kLCDSendWithoutFrames, 847, "LCD: send without frames") \
    X(kLCDSendTitle, 848, "LCD: send title") \
    X(kLCDNewLayerNotCreated, 849, "LCD: new layer not created") \
    X(kLCDCanvasHelpLine1, 850, "LCD: canvas help line 1") \
    X(kLCDCanvasHelpLine2, 851, "LCD: canvas help line 2") \
    X(kLCDCanvasHelpLine3, 852, "LCD: canvas help line 3") \
    X(kLCDFontSizeLabel, 860, "LCD: font size label") \
    X(kLCDSendingProgress, 861, "LCD: sending progress") \
    X(kLCDGridCheck, 862, "LCD: grid check") \
    X(kLCDFrameCountLabel, 863, "LCD: frame count label") \
    X(kLCDSlotLimitBeforeNumber, 865, "LCD: slot limit, before the number") \
    X(kLCDSlotLimitAfterNumber, 866, "LCD: slot limit, after the number") \
    X(kLCDGIFTooLongBeforeLimit, 867, "LCD: GIF too long, before the limit") \
    X(kLCDGIFTooLongBetweenNumbers, 868, "LCD: GIF too long, between the numbers") \
    X(kLCDAnimationsTitle, 870, "LCD: animations title") \
    X(kLCDSlotName, 871, "LCD: slot name") \
    X(kLCDSlotTooltip, 872, "LCD: slot tooltip") \
    X(kCanvasMenuFrameEarlier, 880, "canvas menu: the frame one place earlier") \
    X(kCanvasMenuFrameLater, 881, "canvas menu: the frame one place later") \
    X(kCanvasMenuDelete, 882, "canvas menu: delete the frame") \
    X(kCanvasMenuCopy, 884, "canvas menu: copy the frame") \
    X(kCanvasMenuUndo, 885, "canvas menu: undo; undo tooltip") \
    X(kCanvasMenuRedo, 886, "canvas menu: redo") \
    X(kCanvasMenuClear, 887, "canvas menu: clear") \
    X(kLCDSendDone, 1000, "LCD: send done") \
    X(kLCDGIFImportRefusedBeforeFile, 1001, "LCD: GIF import refused, before the file and the reason") \
    X(kLCDGIFImportFileNoGIF, 1002, "LCD: GIF import, the file is no GIF") \
    X(kLCDGIFExportNotWritten, 1003, "LCD: GIF export not written") \
    X(kLCDGIFRequestCancelledBeforeRan, 1004, "LCD: GIF request cancelled before it ran") \
    X(kEffectPictureCannotShow, 1005, "effect page: chosen picture cannot be shown") \
    X(kMatrixMode0, 900, "matrix mode 0") \
    X(kMatrixMode1, 901, "matrix mode 1") \
    X(kMatrixMode2, 902, "matrix mode 2") \
    X(kMatrixMode3, 903, "matrix mode 3") \
    X(kMatrixMode4, 904, "matrix mode 4") \
    X(kMatrixMode5, 905, "matrix mode 5") \
    X(kMatrixMode6, 906, "matrix mode 6") \
    X(kMatrixMode128, 907, "matrix mode 128") \
    X(kMatrixPresetLabel, 920, "matrix preset label") \
    X(kMatrixPreset0, 921, "matrix preset 0") \
    X(kMatrixPreset1, 922, "matrix preset 1") \
    X(kMatrixPreset2, 923, "matrix preset 2") \
    X(kMatrixPreset3, 924, "matrix preset 3") \
    X(kMatrixPreset4, 925, "matrix preset 4") \
    X(kMatrixPreset5, 926, "matrix preset 5") \
    X(kMatrixPreset6, 927, "matrix preset 6") \
    X(kMatrixPreset7, 928, "matrix preset 7") \
    X(kMatrixPreset8, 929, "matrix preset 8") \
    X(kMatrixPreset9, 930, "matrix preset 9") \
    X(kMatrixPreset10, 931, "matrix preset 10") \
    X(kMatrixPreset11, 932, "matrix preset 11") \
    X(kMatrixPreset12, 933, "matrix preset 12") \
    X(kMatrixPreset13, 934, "matrix preset 13") \
    X(kMatrixPreset14, 935, "matrix preset 14") \
    X(kMatrixPreset15, 936, "matrix preset 15") \
    X(kMatrixPreset16, 937, "matrix preset 16") \
    X(kMatrixPreset17, 938, "matrix preset 17") \
    X(kPictureRefusedCannotOpened, 980, "picture refused: cannot be opened") \
    X(kPictureRefusedEmptyFile, 981, "picture refused: empty file") \
    X(kPictureRefusedNotPicture, 982, "picture refused: not a picture") \
    X(kPictureRefusedDamagedCutShort, 983, "picture refused: damaged or cut short") \
    X(kPictureRefusedTooLargeXCaps, 984, "picture refused: too large (%d x %d, caps)") \
    X(kPictureRefusedTooManyFramesCap, 985, "picture refused: too many frames (cap)") \
    X(kPictureRefusedFramesTooLargeTogether, 986, "picture refused: frames too large together (cap)") \
    X(kPictureRefusedFileTooLargeCap, 987, "picture refused: file too large (cap)") \
    X(kPictureRefusedDoesNotDecode, 988, "picture refused: does not decode") \
    X(kLCDPictureNotAddedAnimation, 989, "LCD: picture not added to the animation") \
    X(kLCDSendStoppedPictureThatCannot, 990, "LCD: send stopped by a picture that cannot be read") \
    X(kPictureRefusedDecodeTooSlow, 991, "picture refused: took too long to decode") \
    X(kMainTabLCDScreen, 55, "main tab: LCD screen") \
    X(kCombinationLeftModifierColumnTitle, 215, "combination: left modifier column title") \
    X(kCombinationRightModifierColumnTitle, 216, "combination: right modifier column title") \
    X(kSleepTimeUnitMinutes, 566, "sleep time unit (minutes)") \
    X(kLCDSendingProgressLine, 864, "LCD: sending progress line") \
    X(kLCDSendCutShortKeyboardAway, 1100, "LCD: a send the keyboard's going away cut short (frames sent, frames)") \
    X(kMessageBoxSave, 1120, "message box: Save (first of three buttons)") \
    X(kMessageBoxDontSave, 1121, "message box: Don't save (second of three buttons)") \
    X(kUpdateInstallerHasNoVersion, 1170, "update: installer has no version resource") \
    X(kUpdateInstallerNotOfferedVersion, 1171, "update: installer is not the version the server offered") \
    X(kUpdateInstallerNotNewer, 1172, "update: installer not newer than the running program") \
    X(kFactoryResetQuestionWithScreen, 1173, "factory reset question of a model with a screen") \
    X(kSettingsFileNoticeTitle, 1190, "title of the notices about the keyboard's settings file (held, unreadable, free again)") \
    X(kChangeNotSavedTitle, 1191, "title of the notice of a change the settings file refused")

// clang-format on

#define KESTROVA_TEXT_NAME(name, id, use) inline constexpr int name = id;
namespace texts {
// Declares the KB.DIALOG constants directly in texts, for example
// texts::kBackgroundPictureCannotRead with the value 78. Each expansion brings its own semicolon,
// so none follows here. A name listed twice is a redefinition and stops the build, with the error
// pointing at this line because the whole list unfolds on it. The number in a name can be one off
// the mode it serves: kMacroPlayMode1, 242, is play mode 0. The constants are inline variables,
// which need C++17, so the files that include the header share one definition of each.
KESTROVA_DIALOG_TEXTS(KESTROVA_TEXT_NAME)
namespace caption {
// The nested namespace shows the section where a constant is used, but the type does not carry it:
// texts::caption::kSettingsPageCaption and texts::kCloseButtonTooltipPictureWindow are both the
// plain int 2. Looking the one up in the other's section compiles and yields the wrong text. As
// the dialog constants share the enclosing namespace with caption, lan and oem, no dialog entry
// may take one of these three names.
KESTROVA_CAPTION_TEXTS(KESTROVA_TEXT_NAME)
}  // namespace caption
namespace lan {
// Gives texts::lan::kUpdateProgressCaption the value 539. The dialog list has no 539, so looking
// this constant up under KB.DIALOG matches no row of the table, whereas the caption and oem ids do
// match a dialog row and a mix-up there goes unnoticed. Moving an entry to another list changes
// both its section and its qualified name; the build then fails wherever the old name is still
// written, which shows the places to change.
KESTROVA_LAN_TEXTS(KESTROVA_TEXT_NAME)
}  // namespace lan
namespace oem {
// Gives texts::oem::kFrameCaption the value 1. This is the last expansion of KESTROVA_TEXT_NAME,
// which is undefined just below, so constants for a further list have to be generated above that
// point. The constants can serve as case labels, but ids of different sections cannot be mixed in
// one switch: this one and texts::kCloseButtonTooltipProfileManager are both 1, and equal labels
// do not compile.
KESTROVA_OEM_TEXTS(KESTROVA_TEXT_NAME)
}  // namespace oem
}  // namespace texts
#undef KESTROVA_TEXT_NAME

// Makes one table row of a dialog entry. The fields are filled by position, so the order here must
// follow LanguageTextId. The comma at the end separates the row from the next, as the list puts
// nothing between its entries. The name is dropped: the first entry becomes {L"KB.DIALOG", 1,
// "close button tooltip of the profile manager"}, and the table cannot tell which constant belongs
// to it. The section is written here once for the whole list, so a slip in its spelling would
// misfile all the dialog rows together.
#define KESTROVA_DIALOG_ROW(name, id, use)  {L"KB.DIALOG", id, use},
// Belongs with KESTROVA_CAPTION_TEXTS alone, a pairing the compiler does not check, since the four
// lists pass the same three arguments. Applied to the dialog list it would file the minimise
// button tooltip as CAPTION 3 while its constant stayed in texts. Swapping section and use by
// mistake is caught, though: one is a wide literal and the other a narrow one, and neither
// converts to the other's pointer type.
#define KESTROVA_CAPTION_ROW(name, id, use) {L"CAPTION", id, use},
// The id is copied as written into both the constant and the row, so it has to be a plain integer
// constant. Do not pad it with a zero to line up the columns: 077 would be read as octal, 7 * 8 +
// 7 = 63, in both places alike, and the two would still agree with each other. A comma inside the
// quoted use is harmless, because a string literal is a single macro argument; one outside the
// quotes gives a fourth argument and an error.
#define KESTROVA_LAN_ROW(name, id, use)     {L"LAN", id, use},
// Produces a single row, {L"OEM", 1, "frame caption"}, which opens the table. Each section has a
// row macro of its own because a list hands over only name, id and use, with no room for the
// section. Like the other three it is needed just for the initialiser below and is undefined after
// it; a row macro added without its #undef would stay defined in whatever includes this header.
#define KESTROVA_OEM_ROW(name, id, use)     {L"OEM", id, use},
// Rows stand in the order of the expansions: OEM, CAPTION and LAN give rows 0 to 2 with the ids 1,
// 2 and 539, and row 3 begins KB.DIALOG at 1 again. The size is deduced from the lists, so walk
// the table with a range-for or std::size instead of a written count. Being constexpr, it is ready
// before any constructor of a static object runs and can be read from several threads without a
// lock. Since inline makes it one object for the program, a changed list means rebuilding all
// files that include it.
inline constexpr LanguageTextId kLanguageTextIds[] = {
    KESTROVA_OEM_TEXTS(KESTROVA_OEM_ROW) KESTROVA_CAPTION_TEXTS(KESTROVA_CAPTION_ROW)
        KESTROVA_LAN_TEXTS(KESTROVA_LAN_ROW) KESTROVA_DIALOG_TEXTS(KESTROVA_DIALOG_ROW)};
#undef KESTROVA_DIALOG_ROW
#undef KESTROVA_CAPTION_ROW
#undef KESTROVA_LAN_ROW
#undef KESTROVA_OEM_ROW
