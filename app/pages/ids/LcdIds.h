#pragma once
// Control ids of the main window (Lcd).
#include <windows.h>

namespace ids::lcd {

// The first and the last id of the page's own controls: every control the
// page makes has an id between them (KeyboardRule.cpp keeps the ranges
// apart).
inline constexpr UINT kFirstId = 354;
inline constexpr UINT kLastId = 413;

inline constexpr UINT kTenBackgroundAreas = 354;
inline constexpr UINT kTenBackgroundAreas355 = 355;
inline constexpr UINT kTenBackgroundAreas356 = 356;
inline constexpr UINT kTenBackgroundAreas357 = 357;
inline constexpr UINT kTenBackgroundAreas358 = 358;
inline constexpr UINT kTenBackgroundAreas363 = 363;
inline constexpr UINT kScreenSlotsTitleLabel = 364;
inline constexpr UINT kSlotLimitHelp = 365;
inline constexpr UINT kSlotList = 366;
inline constexpr UINT kAnimationsTitleLabel = 367;
inline constexpr UINT kLayerList = 368;
inline constexpr UINT kLayerAddButton = 369;
inline constexpr UINT kImportGifButton = 370;
inline constexpr UINT kLayerDeleteButton = 371;
inline constexpr UINT kControl372 = 372;
inline constexpr UINT kControl373 = 373;
inline constexpr UINT kCanvasTitleLabel = 374;
inline constexpr UINT kCanvasHelp = 375;
inline constexpr UINT kGridLineCheck = 376;
inline constexpr UINT kCanvas = 377;
inline constexpr UINT kEditModeButton = 378;
inline constexpr UINT kTextPanelArea = 379;
inline constexpr UINT kPreviewModeButton = 380;
inline constexpr UINT kFrameList = 381;
inline constexpr UINT kTextLabel = 382;
inline constexpr UINT kTextField = 384;
inline constexpr UINT kTextFieldArea = 385;
inline constexpr UINT kFontSizeLabel = 386;
inline constexpr UINT kFontSizeField = 387;
inline constexpr UINT kAddTextButton = 388;
inline constexpr UINT kImportPicturesButton = 389;
inline constexpr UINT kFrameCopyButton = 390;
inline constexpr UINT kPenButton = 391;
inline constexpr UINT kEraserButton = 392;
inline constexpr UINT kFrameDeleteButton = 393;
inline constexpr UINT kUndoButton = 394;
inline constexpr UINT kFramesLabel = 395;
inline constexpr UINT kPalette = 396;
inline constexpr UINT kPaletteBar = 397;
inline constexpr UINT kRedLabel = 398;
inline constexpr UINT kGreenLabel = 399;
inline constexpr UINT kBlueLabel = 400;
inline constexpr UINT kRedField = 401;
inline constexpr UINT kGreenField = 402;
inline constexpr UINT kBlueField = 403;
inline constexpr UINT kDefaultColourFirst = 404;
inline constexpr UINT kControl405 = 405;
inline constexpr UINT kDefaultColour3 = 406;
inline constexpr UINT kControl407 = 407;
inline constexpr UINT kDefaultColour5 = 408;
inline constexpr UINT kDefaultColourLast = 409;
inline constexpr UINT kCommandButton = 410;
inline constexpr UINT kSaveButton = 411;
inline constexpr UINT kExportGifButton = 412;
inline constexpr UINT kSendButton = 413;

// The frame's panel the page is built on.
inline constexpr UINT kPagePanel = 77;
// The window messages the page's own parts post to the main window: the
// canvas menu's chosen item (lparam), and a send stopped at a picture that
// cannot be read (lparam: a new std::wstring with its path).
inline constexpr UINT kCanvasMenuMessage = 1834;
inline constexpr UINT kPictureUnreadableMessage = 2032;
// The canvas menu's entries: the item each reports with the canvas menu
// message.
inline constexpr UINT kCanvasMenuFrameEarlier = 105;
inline constexpr UINT kCanvasMenuFrameLater = 106;
inline constexpr UINT kCanvasMenuDelete = 107;
inline constexpr UINT kCanvasMenuCopy = 110;
inline constexpr UINT kCanvasMenuUndo = 112;
inline constexpr UINT kCanvasMenuRedo = 113;
inline constexpr UINT kCanvasMenuClear = 114;

}  // namespace ids::lcd
