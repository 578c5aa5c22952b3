// LcdPage: the LCD page's object: its controls and layout, the loader with
// the first-use creation of the default layers from the stock animations,
// loading one layer's frames, the picture import, the colours, the save
// prompt, the two enable sets and the page's file dialogs.
#include <windows.h>
// (after windows.h)
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CTextButton.h"
#include "ImageView.h"
#include "ImageViewList.h"
#include "LCDPalette.h"
#include "LCDViewCtrl.h"
#include "LCDViewList.h"
#include "MButton.h"
#include "MEdit.h"
#include "MRender.h"
#include "MControlFont.h"
#include "MText.h"
#include "PictureCheck.h"
#include "MPanel.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/PageHost.h"
#include "device/LcdTransfer.h"
#include "pages/LcdPage.h"
#include "pages/Refusal.h"
#include "pages/LcdNames.h"
#include "services/AppEnvironment.h"
#include "services/PictureRefusal.h"
#include "services/db/DeviceDataDB.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

using pages::As;

// The controls that need a layer to work on, switched together by EnableTools. The buttons that
// add a layer or import a GIF are left out on purpose of use: with an empty layer list they are
// the way to get a first layer.
const UINT kToolIds[] = {ids::lcd::kLayerDeleteButton,  ids::lcd::kCanvas,
                         ids::lcd::kTextField,          ids::lcd::kFontSizeField,
                         ids::lcd::kAddTextButton,      ids::lcd::kImportPicturesButton,
                         ids::lcd::kFrameCopyButton,    ids::lcd::kPenButton,
                         ids::lcd::kEraserButton,       ids::lcd::kFrameDeleteButton,
                         ids::lcd::kUndoButton,         ids::lcd::kPalette,
                         ids::lcd::kPaletteBar,         ids::lcd::kRedField,
                         ids::lcd::kGreenField,         ids::lcd::kBlueField,
                         ids::lcd::kDefaultColourFirst, ids::lcd::kControl405,
                         ids::lcd::kDefaultColour3,     ids::lcd::kControl407,
                         ids::lcd::kDefaultColour5,     ids::lcd::kDefaultColourLast,
                         ids::lcd::kSaveButton};
// The controls switched by EnablePageControls. Several ids, such as the canvas and the save
// button, are also in kToolIds, and both functions set the same enabled state, so for those the
// later call decides. The two mode buttons are in neither list; ToolsFollowLayers sets them.
const UINT kPreviewLockIds[] = {ids::lcd::kSlotList,          ids::lcd::kLayerList,
                                ids::lcd::kLayerAddButton,    ids::lcd::kImportGifButton,
                                ids::lcd::kLayerDeleteButton, ids::lcd::kCanvas,
                                ids::lcd::kFrameList,         ids::lcd::kImportPicturesButton,
                                ids::lcd::kFrameCopyButton,   ids::lcd::kPenButton,
                                ids::lcd::kEraserButton,      ids::lcd::kFrameDeleteButton,
                                ids::lcd::kCommandButton,     ids::lcd::kSaveButton,
                                ids::lcd::kExportGifButton,   ids::lcd::kSendButton};

// The page's titles given again after a language change: control id -> text id.
struct TitleRow
{
    UINT control;
    int text;
};
// Relabel walks this table, so a control whose title is a translated text needs a row here as well
// as its text in Build. Tooltips are not covered by it.
const TitleRow kTitles[] = {
    {ids::lcd::kScreenSlotsTitleLabel, texts::kLCDScreenSlotsTitle},
    {ids::lcd::kAnimationsTitleLabel, texts::kLCDAnimationsTitle},
    {ids::lcd::kLayerList, texts::kLCDFrameCountLabel},
    {ids::lcd::kLayerAddButton, texts::kLCDNewLayer},
    {ids::lcd::kImportGifButton, texts::kLCDImportGIF},
    {ids::lcd::kLayerDeleteButton, texts::kLCDDeleteLayer},
    {ids::lcd::kCanvasTitleLabel, texts::kLCDCanvasTitle},
    {ids::lcd::kGridLineCheck, texts::kLCDGridCheck},
    {ids::lcd::kEditModeButton, texts::kLCDEditMode},
    {ids::lcd::kPreviewModeButton, texts::kLCDPreviewMode},
    {ids::lcd::kTextLabel, texts::kLCDTextLabel},
    {ids::lcd::kFontSizeLabel, texts::kLCDFontSizeLabel},
    {ids::lcd::kFramesLabel, texts::kLCDFramesLabel},
    {ids::lcd::kCommandButton, texts::kLCDCommandButton},
    {ids::lcd::kSaveButton, texts::kLCDSave},
    {ids::lcd::kExportGifButton, texts::kLCDExportGIF},
    {ids::lcd::kSendButton, texts::kLCDSend},
};

// The frame files of a layer split from a stock animation: 0.png, 1.png, ...
const wchar_t kFrameFileFormat[] = L"%d.png";

// Indexed by a swatch's id minus kDefaultColourFirst, in Load and in ApplyDrawColour. The order of
// the keys must therefore follow the order of the ids, and the ids must be consecutive.
const wchar_t* const kDefaultColourKeys[] = {L"default_color1", L"default_color2",
                                             L"default_color3", L"default_color4",
                                             L"default_color5", L"default_color6"};

// A layer is a default layer when it is marked as one; databases written
// before layers were marked have no mark, and there the first rows, one per
// screen slot, are the default layers.
std::vector<bool> DefaultLayerFlags(const std::vector<LedLayerData*>& rows, int slotCount)
{
    // One marked row is enough to make the marks count for the whole list; the position of a row
    // matters only when no row is marked.
    bool marked = false;
    for (const LedLayerData* row : rows) marked |= row->type == kLcdDefaultLayerType;
    std::vector<bool> flags;
    // With 3 slots and 5 unmarked rows the flags are true, true, true, false, false. The result
    // runs parallel to rows, so it fits only the list in the order it was read.
    for (size_t i = 0; i < rows.size(); ++i)
        flags.push_back(marked ? rows[i]->type == kLcdDefaultLayerType : int(i) < slotCount);
    return flags;
}

}  // namespace

MControl* LcdPage::Control(UINT id) const
{
    return m_host.Control(id);
}

DeviceDataDB& LcdPage::Db() const
{
    return m_host.Database();
}

CString LcdPage::Text(int textId) const
{
    return m_host.Text(textId);
}

// The model is asked of the host at each call and not remembered from the last Load. After a
// change of keyboard the same layer id would thus lead into another model's folder, which is why
// PromptSave compares keyboards before it saves.
std::wstring LcdPage::ModelFolder() const
{
    return LcdModelFolder(m_host.ModelName());
}

// An empty result means that the layer has no usable folder. The callers here test for it before
// they build a file path, since a bare file name would otherwise be looked up in the current
// directory.
std::wstring LcdPage::LayerFolder(const CString& fileDir) const
{
    return LcdLayerFolder(ModelFolder(), fileDir);
}

// Empties the strip and the canvas together, so that no picture of the former layer stays on one
// of them. The unsaved mark is left alone: whoever clears the frames decides whether m_dirty is
// set or dropped.
void LcdPage::ClearFrames()
{
    if (auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList)) strip->DeleteAllItems();
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas)) {
        canvas->SetImage(L"");
        canvas->DeleteAllItems();
    }
    m_currentFrame = 0;
}

// The cast also sorts out ids without a control and controls that carry no title, so a row for
// either is passed over.
void LcdPage::Relabel() const
{
    // The page would otherwise stay in the language the window was built in.
    for (const TitleRow& row : kTitles)
        if (auto* control = dynamic_cast<MControlFont*>(Control(row.control)))
            control->SetTitle(Text(row.text));
}

// Creates the controls and gives them their fixed looks; Layout places them and Load fills them.
// Each result is tested before use, so one control that cannot be made does not stop the others.
// Without the page panel nothing is built, and the later lookups by id have to cope with missing
// controls.
void LcdPage::Build()
{
    MControl* page = m_host.Control(ids::lcd::kPagePanel);
    if (!page) return;
    auto* panel = static_cast<MPanel*>(page);
    // An area (no events) and a control, each kept under its id.
    auto area = [&](const wchar_t* className, UINT id, const wchar_t* title = L"") {
        // The rectangle is empty here because Layout sets the real one.
        return m_host.KeepControl(panel->CreateArea(className, id, CRect(), title, 1, 1));
    };
    auto control = [&](const wchar_t* className, UINT id, const wchar_t* title = L"") {
        return m_host.MakeControl(page, className, id, title);
    };
    const Gdiplus::Color white(0xFFFFFFFF);
    const Gdiplus::Color theme(m_host.ThemeTextColour());

    // The loop takes every id from the first to the last constant, so these ids must stay one
    // unbroken run. The colour is ARGB: alpha 0x96 is 150 of 255, about 59 percent opaque, and
    // what lies behind shows through.
    for (UINT id = ids::lcd::kTenBackgroundAreas; id <= ids::lcd::kTenBackgroundAreas363; ++id)
        if (auto* background = As<CRoundArea>(area(L"CRoundArea", id)))
            background->SetColor(Gdiplus::Color(0x960F1713));
    if (auto* text = As<MText>(
            area(L"MText", ids::lcd::kScreenSlotsTitleLabel, Text(texts::kLCDScreenSlotsTitle))))
        text->SetTextColor(white);
    if (auto* help = As<CHelpButton>(control(L"CHelpButton", ids::lcd::kSlotLimitHelp))) {
        help->SetImage(L"img_info.png", 1);
        help->SetAirbladderMode(AIRBLADDER_MODE_RIGHT);
        help->SetTooltip(Text(texts::kLCDSlotHelp));
        // The casts in the Format calls matter: a variadic function converts nothing, so %s has to
        // be handed a plain string pointer and not a CString object.
        CString balloon;
        // What a slot holds: the first slot's limit until one is chosen.
        balloon.Format(
            L"%s%d%s", static_cast<const wchar_t*>(Text(texts::kLCDSlotLimitBeforeNumber)),
            SlotLimit(0), static_cast<const wchar_t*>(Text(texts::kLCDSlotLimitAfterNumber)));
        help->SetTooltip(balloon);
    }
    control(L"LCDViewCtrl", ids::lcd::kSlotList);
    if (auto* text = As<MText>(
            area(L"MText", ids::lcd::kAnimationsTitleLabel, Text(texts::kLCDAnimationsTitle))))
        text->SetTextColor(white);
    if (auto* layers = As<LCDViewList>(control(L"LCDViewList", ids::lcd::kLayerList))) {
        layers->SetImage(L"icon\\icon_lcd_add.png", 1);
        layers->SetItemImage(L"lcdlist_item_hover.png", L"lcdlist_item_normal.png");
        layers->AddMTimer();
        layers->SetTitle(Text(texts::kLCDFrameCountLabel));
        // The frame count stands on the row's dark strip, or on the accent
        // blue of the chosen row: the library's dark text reads on neither.
        layers->SetTextColor(white);
    }
    for (UINT id : {ids::lcd::kControl372, ids::lcd::kControl373})
        if (auto* background = As<CRoundArea>(area(L"CRoundArea", id)))
            background->SetColor(Gdiplus::Color(0xC83A4E60));
    // The texts stand in the order of the button ids, because the loop below picks them by id
    // minus kLayerAddButton: 0, 1 and 2. An id put between these three would shift the texts and
    // read past the end of the array.
    const int layerButtonTexts[] = {texts::kLCDNewLayer, texts::kLCDImportGIF,
                                    texts::kLCDDeleteLayer};
    for (UINT id = ids::lcd::kLayerAddButton; id <= ids::lcd::kLayerDeleteButton; ++id) {
        if (auto* button = As<CTextButton>(control(
                L"CTextButton", id, Text(layerButtonTexts[id - ids::lcd::kLayerAddButton])))) {
            button->SetAlignment(1, 4);
            button->SetFontWidth(18);
            button->SetTextButtonColor(white, Gdiplus::Color(0xFFEE6E01),
                                       Gdiplus::Color(0xFFEE6E01), Gdiplus::Color(0xFF808080));
        }
    }
    if (auto* text =
            As<MText>(area(L"MText", ids::lcd::kCanvasTitleLabel, Text(texts::kLCDCanvasTitle))))
        text->SetTextColor(white);
    if (auto* help = As<CHelpButton>(control(L"CHelpButton", ids::lcd::kCanvasHelp))) {
        // The skin's info picture has a single frame, as for button 365.
        help->SetImage(L"img_info.png", 1);
        CString balloon;
        balloon.Format(L"%s\n%s\n%s", static_cast<const wchar_t*>(Text(texts::kLCDCanvasHelpLine1)),
                       static_cast<const wchar_t*>(Text(texts::kLCDCanvasHelpLine2)),
                       static_cast<const wchar_t*>(Text(texts::kLCDCanvasHelpLine3)));
        help->SetTooltip(balloon);
    }
    if (auto* canvas = As<ImageView>(control(L"ImageView", ids::lcd::kCanvas))) {
        // The preview plays on the window's multimedia tick.
        canvas->AddMTimer();
        canvas->SetRunTimer(1);
    }
    if (auto* grid = As<CCheckButton>(
            control(L"CCheckButton", ids::lcd::kGridLineCheck, Text(texts::kLCDGridCheck)))) {
        grid->SetImage(L"btn_checkbox.png", 8);
        grid->SetTextColor(white);
    }
    if (auto* background = As<CRoundArea>(area(L"CRoundArea", ids::lcd::kTextPanelArea)))
        background->SetColor(Gdiplus::Color(0xC80F171D));
    // The edit button gets the checked picture and the preview button the unchecked one, in step
    // with the editing mode the page starts in.
    if (auto* edit = As<CTextButton>(
            control(L"CTextButton", ids::lcd::kEditModeButton, Text(texts::kLCDEditMode)))) {
        edit->SetImage(L"img_button_check.png", 4);
        edit->SetAlignment(1, 4);
    }
    if (auto* preview = As<CTextButton>(
            control(L"CTextButton", ids::lcd::kPreviewModeButton, Text(texts::kLCDPreviewMode)))) {
        preview->SetImage(L"img_button_nocheck.png", 4);
        preview->SetAlignment(1, 4);
    }
    if (auto* strip = As<ImageViewList>(control(L"ImageViewList", ids::lcd::kFrameList))) {
        strip->SetItemImage(L"imageview_item_hover.png", L"imageview_item_normal.png");
        strip->SetFontWidth(15);
    }
    if (auto* text = As<MText>(area(L"MText", ids::lcd::kTextLabel, Text(texts::kLCDTextLabel))))
        text->SetTextColor(white);
    if (auto* background = As<CRoundArea>(area(L"CRoundArea", ids::lcd::kTextFieldArea)))
        background->SetColor(Gdiplus::Color(0xFF141414));
    if (auto* field = As<MEdit>(control(L"MEdit", ids::lcd::kTextField))) {
        // Framed as the size field beside it, so the empty field shows.
        field->SetImage(L"img_edit.png", 4);
        field->SetTextColor(white);
        // The field's text colour is light, so its background is set dark too: 0x141414 is the
        // same grey as the area placed behind it in Layout.
        field->SetLimitText(60);
        field->SetEditBKColor(0x141414);
    }
    if (auto* text =
            As<MText>(area(L"MText", ids::lcd::kFontSizeLabel, Text(texts::kLCDFontSizeLabel))))
        text->SetTextColor(white);
    if (auto* field = As<MEdit>(control(L"MEdit", ids::lcd::kFontSizeField))) {
        field->SetImage(L"img_edit.png", 4);
        field->SetTextColor(white);
        // Digits alone and two of them at most, so the size typed here lies between 0 and 99. An
        // empty field is still possible.
        field->SetNumberOnly(1);
        field->SetLimitText(2);
        field->SetAlignment(1, 4);
        field->SetEditBKColor(0x303014);
    }
    // Picture and tooltip of each tool button, joined by id, so the order of the rows has no
    // meaning. Where the buttons stand is decided in Layout.
    const struct
    {
        UINT id;
        const wchar_t* image;
        int tip;
    } tools[] = {
        {ids::lcd::kAddTextButton, L"imgbtn_lcd_addtext.png", texts::kLCDAddTextTooltip},
        {ids::lcd::kImportPicturesButton, L"imgbtn_lcd_add.png", texts::kLCDAddPictureTooltip},
        {ids::lcd::kFrameCopyButton, L"imgbtn_lcd_copy.png", texts::kLCDCopyFrameTooltip},
        {ids::lcd::kPenButton, L"imgbtn_lcd_edit.png", texts::kLCDPenTooltip},
        {ids::lcd::kUndoButton, L"imgbtn_lcd_revoke.png", texts::kCanvasMenuUndo},
        {ids::lcd::kEraserButton, L"imgbtn_lcd_erase.png", texts::kLCDEraserTooltip},
        {ids::lcd::kFrameDeleteButton, L"imgbtn_lcd_del.png", texts::kLCDDeleteFrameTooltip},
    };
    for (const auto& tool : tools) {
        if (auto* button = As<CImageButton>(control(L"CImageButton", tool.id))) {
            button->SetImage(tool.image, 4);
            button->SetTooltip(Text(tool.tip));
        }
    }
    if (auto* text =
            As<MText>(area(L"MText", ids::lcd::kFramesLabel, Text(texts::kLCDFramesLabel))))
        text->SetTextColor(white);
    if (auto* gradient = As<LCDPalette3>(control(L"LCDPalette3", ids::lcd::kPalette))) {
        gradient->SetImage(L"icon/icon_palette_bar2.png", 1);
        // Red, written in COLORREF order with the red byte lowest. It agrees with the 255, 0, 0
        // that the three fields below start with.
        gradient->SetSelectColor(0x0000FF);
    }
    if (auto* hue = As<LCDPalette2>(control(L"LCDPalette2", ids::lcd::kPaletteBar)))
        hue->SetImage(L"icon/icon_palette_bar1.png", 1);
    // The labels are picked by id minus kRedLabel, so the red, green and blue label ids have to
    // follow one another in that order.
    const wchar_t* const channels[] = {L"R", L"G", L"B"};
    for (UINT id = ids::lcd::kRedLabel; id <= ids::lcd::kBlueLabel; ++id)
        if (auto* text = As<MText>(area(L"MText", id, channels[id - ids::lcd::kRedLabel])))
            text->SetTextColor(white);
    // The fields start on the strip's red.
    for (UINT id = ids::lcd::kRedField; id <= ids::lcd::kBlueField; ++id) {
        if (auto* field =
                As<MEdit>(control(L"MEdit", id, id == ids::lcd::kRedField ? L"255" : L"0"))) {
            field->SetImage(L"img_edit.png", 4);
            field->SetTextColor(white);
            // Three digits still allow 256 to 999; ApplyRgbFields cuts the number down to one byte
            // when it reads the field.
            field->SetNumberOnly(1);
            field->SetLimitText(3);
            field->SetAlignment(1, 4);
            field->SetEditBKColor(0x4F4241);
        }
    }
    for (UINT id = ids::lcd::kDefaultColourFirst; id <= ids::lcd::kDefaultColourLast; ++id) {
        if (auto* colour = As<CColorButton>(control(L"CColorButton", id))) {
            // White is a placeholder until Load puts in the colours stored for the profile. It
            // also stays when the stored colour cannot be read on the first load.
            colour->SetColor(0xFFFFFF);
            colour->SetGroupName(L"IDC_LCD_DEFAULTCOLOR");
        }
    }
    // Taken by id minus kCommandButton, so the four texts must keep the order of the four command
    // ids.
    const int commandTexts[] = {texts::kLCDCommandButton, texts::kLCDSave, texts::kLCDExportGIF,
                                texts::kLCDSend};
    for (UINT id = ids::lcd::kCommandButton; id <= ids::lcd::kSendButton; ++id) {
        if (auto* button = As<MButton>(
                control(L"MButton", id, Text(commandTexts[id - ids::lcd::kCommandButton])))) {
            button->SetImage(L"img_button.png", 4);
            button->SetTextColor(theme);
        }
    }
    // The page starts in editing mode.
    ShowEditMode();
}

// Changes nothing but rectangles, so it can be called again for each new client size. The left
// column and the tools have fixed horizontal places, the middle column stretches, and the colour
// column hangs on the right edge. With R = 1400 the middle panel ends at 1125 and the colour panel
// runs from 1135 to 1389, a gap of 10.
void LcdPage::Layout(CRect client) const
{
    // Rows measured from B move with the lower edge. With B = 800 the layer list ends at 734, the
    // strip behind its buttons runs from 742 to 779 and the panel around them ends at 789. The
    // offsets belong together: changing one of them alone makes the parts overlap.
    const int B = client.bottom;
    // The canvas is centred on (855, 271), the middle of the stage from (615, 136) to (1095, 406).
    // Its right and lower edges are the left and upper ones plus the full screen size, not the
    // centre plus a half, so an odd size loses no pixel: a width of 135 would run from 788 to 923.
    const int R = client.right;
    // Three columns inside the page panel (285, 80) - (R - 1, B - 1): screen
    // slots over the layer list, the canvas over the frame strip and the
    // tools, the colours over the page's commands.
    const struct
    {
        UINT id;
        CRect rect;
    } places[] = {
        {ids::lcd::kTenBackgroundAreas, CRect(295, 90, 575, 330)},
        {ids::lcd::kScreenSlotsTitleLabel, CRect(312, 98, 520, 126)},
        {ids::lcd::kSlotLimitHelp, CRect(540, 102, 560, 122)},
        {ids::lcd::kSlotList, CRect(328, 136, 540, 320)},
        {ids::lcd::kTenBackgroundAreas355, CRect(295, 340, 575, B - 11)},
        {ids::lcd::kAnimationsTitleLabel, CRect(312, 348, 560, 376)},
        {ids::lcd::kLayerList, CRect(305, 382, 565, B - 66)},
        {ids::lcd::kControl372, CRect(305, B - 58, 565, B - 21)},
        {ids::lcd::kLayerAddButton, CRect(309, B - 54, 391, B - 24)},
        {ids::lcd::kImportGifButton, CRect(393, B - 54, 477, B - 24)},
        {ids::lcd::kLayerDeleteButton, CRect(479, B - 54, 561, B - 24)},
        {ids::lcd::kTenBackgroundAreas356, CRect(585, 90, R - 275, B - 11)},
        {ids::lcd::kCanvasTitleLabel, CRect(602, 98, 800, 126)},
        {ids::lcd::kCanvasHelp, CRect(806, 102, 826, 122)},
        {ids::lcd::kGridLineCheck, CRect(R - 440, 100, R - 290, 124)},
        // The canvas has the screen's own size, centred on a darker stage:
        // an imported picture is fitted to the screen's pixels, and what is
        // drawn is what the keyboard shows, pixel for pixel.
        {ids::lcd::kTenBackgroundAreas358, CRect(615, 136, 1095, 406)},
        {ids::lcd::kCanvas, CRect(855 - kLcdScreenWidth / 2, 271 - kLcdScreenHeight / 2,
                                  855 - kLcdScreenWidth / 2 + kLcdScreenWidth,
                                  271 - kLcdScreenHeight / 2 + kLcdScreenHeight)},
        {ids::lcd::kTextPanelArea, CRect(730, 416, 980, 452)},
        {ids::lcd::kEditModeButton, CRect(734, 419, 854, 449)},
        {ids::lcd::kPreviewModeButton, CRect(856, 419, 976, 449)},
        {ids::lcd::kFrameList, CRect(597, 462, R - 287, 592)},
        {ids::lcd::kTextLabel, CRect(602, 602, 700, 628)},
        {ids::lcd::kTextFieldArea, CRect(602, 632, 920, 664)},
        // The text field as high as the size field beside it, on one line.
        {ids::lcd::kTextField, CRect(602, 632, 920, 664)},
        {ids::lcd::kFontSizeLabel, CRect(940, 602, 1040, 628)},
        {ids::lcd::kFontSizeField, CRect(940, 632, 1020, 664)},
        {ids::lcd::kAddTextButton, CRect(602, 690, 638, 726)},
        {ids::lcd::kImportPicturesButton, CRect(648, 690, 684, 726)},
        {ids::lcd::kFrameCopyButton, CRect(694, 690, 730, 726)},
        {ids::lcd::kPenButton, CRect(740, 690, 776, 726)},
        {ids::lcd::kEraserButton, CRect(786, 690, 822, 726)},
        {ids::lcd::kUndoButton, CRect(832, 690, 868, 726)},
        {ids::lcd::kFrameDeleteButton, CRect(878, 690, 914, 726)},
        {ids::lcd::kTenBackgroundAreas357, CRect(R - 265, 90, R - 11, B - 11)},
        {ids::lcd::kFramesLabel, CRect(602, 420, 720, 446)},
        {ids::lcd::kPalette, CRect(R - 250, 102, R - 26, 326)},
        // The hue slider draws its bar from 10 pixels inside its left edge,
        // and its caret over the bar: 10 pixels wider and 8 taller than the
        // bar, so the bar lines up with the square above it.
        {ids::lcd::kPaletteBar, CRect(R - 260, 330, R - 26, 358)},
        {ids::lcd::kRedLabel, CRect(R - 250, 372, R - 226, 404)},
        {ids::lcd::kRedField, CRect(R - 220, 372, R - 140, 404)},
        {ids::lcd::kGreenLabel, CRect(R - 250, 412, R - 226, 444)},
        {ids::lcd::kGreenField, CRect(R - 220, 412, R - 140, 444)},
        {ids::lcd::kBlueLabel, CRect(R - 250, 452, R - 226, 484)},
        {ids::lcd::kBlueField, CRect(R - 220, 452, R - 140, 484)},
        {ids::lcd::kDefaultColourFirst, CRect(R - 250, 500, R - 222, 528)},
        {ids::lcd::kControl405, CRect(R - 212, 500, R - 184, 528)},
        {ids::lcd::kDefaultColour3, CRect(R - 174, 500, R - 146, 528)},
        {ids::lcd::kControl407, CRect(R - 136, 500, R - 108, 528)},
        {ids::lcd::kDefaultColour5, CRect(R - 98, 500, R - 70, 528)},
        {ids::lcd::kDefaultColourLast, CRect(R - 60, 500, R - 32, 528)},
        {ids::lcd::kCommandButton, CRect(R - 250, B - 213, R - 26, B - 183)},
        {ids::lcd::kSaveButton, CRect(R - 250, B - 169, R - 26, B - 139)},
        {ids::lcd::kExportGifButton, CRect(R - 250, B - 125, R - 26, B - 95)},
        {ids::lcd::kSendButton, CRect(R - 250, B - 81, R - 26, B - 51)},
    };
    // A control that Build could not create has no entry under its id and is skipped.
    for (const auto& place : places)
        if (MControl* control = Control(place.id)) control->SetRect(place.rect);
}

// Sets the enabled state outright and keeps no count of calls, so one call with true undoes any
// number of calls with false.
void LcdPage::EnableTools(bool enabled)
{
    for (UINT id : kToolIds)
        if (MControl* control = Control(id)) control->SetEnabled(enabled ? 1 : 0);
}

// Independent of whether a layer exists: with true it also enables the layer tools in its list. On
// a page with an empty layer list, ToolsFollowLayers has to run afterwards to turn those off
// again.
void LcdPage::EnablePageControls(bool enabled)
{
    for (UINT id : kPreviewLockIds)
        if (MControl* control = Control(id)) control->SetEnabled(enabled ? 1 : 0);
}

// Brings the controls in line with the layer list: with at least one layer the mode buttons, the
// grid check and the tools are on, otherwise off. It reads the list itself, so it must run after
// rows were added or removed. A missing list counts as an empty one.
void LcdPage::ToolsFollowLayers()
{
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    const bool any = layers && layers->GetItemCount() > 0;
    for (UINT id :
         {ids::lcd::kEditModeButton, ids::lcd::kPreviewModeButton, ids::lcd::kGridLineCheck})
        if (MControl* control = Control(id)) control->SetEnabled(any ? 1 : 0);
    EnableTools(any);
}

// Rebuilds the page for the keyboard the host now has. The order is: put unsaved edits aside,
// empty the lists, read or create the layers, fill the slots, list the user's layers, then show
// either the kept edits or the first layer's frames. The colours and the enabled states come last.
void LcdPage::Load()
{
    auto* slots = Ctl<LCDViewCtrl>(ids::lcd::kSlotList);
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    // Edits not saved go aside with their model and animation first.
    if (m_dirty && m_currentLedId > 0) KeepEdits();
    m_dirty = 0;
    const int type = m_host.DeviceType();
    if (layers) layers->DeleteAllItems();
    if (slots) slots->DeleteAllItems();
    if (strip) strip->DeleteAllItems();
    DeviceDataDB& db = Db();
    const std::wstring modelFolder = ModelFolder();

    std::vector<LedLayerData*> rows;
    db.GetLedLayers(1, rows);
    // An empty layer table is the sign of a first use. Without a model folder there is no place
    // for the frames, so nothing is created then. After the creation the table is read again,
    // because the rows are needed with their new ids.
    if (rows.empty() && !modelFolder.empty()) {
        CreateDefaultLayers(db, modelFolder);
        db.GetLedLayers(1, rows);
    }

    std::vector<TftScreenData*> screens;
    db.GetTftScreens(1, screens);
    if (!screens.empty() && slots) {
        // At most five slots are listed, however many the model has.
        const int shown = std::min(m_slotCount, 5);
        // Every slot first gets an entry with no picture and a count of 0, then the stored screens
        // overwrite the entries they belong to. With 3 slots and 1 stored screen, the first shows
        // its picture and frame count and the other two stay at 0.
        for (int s = 0; s < shown; ++s) {
            CString text, tip;
            text.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotName)), 0);
            tip.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotTooltip)),
                       m_slotLimits[s]);
            slots->AddItem(L"", text, tip);
        }
        // The smaller of both counts, so surplus screen rows never address a slot that was not
        // added.
        const int rowsShown = std::min(int(screens.size()), shown);
        for (int i = 0; i < rowsShown; ++i) {
            CString text, tip;
            text.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotName)),
                        screens[i]->frame_size);
            tip.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotTooltip)),
                       m_slotLimits[i]);
            slots->SetItemInfo(i, screens[i]->file_name, text, tip);
        }
        slots->SetCurSel(0);
    }
    // The records were handed over as pointers and are released here, after the slots have taken
    // what they show.
    FreeRecordList(screens);

    // The flags are matched to the rows by index, so rows must not be sorted or shortened between
    // here and the end of the loop.
    const std::vector<bool> isDefault = DefaultLayerFlags(rows, m_slotCount);
    int firstLedId = 0;
    int keptRow = -1;  // the list row of the animation whose edits were kept
    for (size_t i = 0; i < rows.size(); ++i) {
        // Default layers are kept out of the list, so they cannot be chosen there for editing or
        // deleting.
        if (isDefault[i]) continue;
        const std::wstring folder = LayerFolder(rows[i]->file_dir);
        if (folder.empty()) continue;  // not a folder of this model: never touched
        CreateDirectoryTree(folder);
        if (layers)
            layers->AddString(folder.c_str(),
                              (folder + (const wchar_t*)rows[i]->first_file).c_str(),
                              rows[i]->frame_size, rows[i]->led_id);
        // Taken from the first row that passed both tests above, not from rows[0], which may be a
        // default layer or one without a usable folder.
        if (!firstLedId) firstLedId = rows[i]->led_id;
        // Both the device type and the layer id must match. The id alone could also belong to a
        // layer of another model, and the edits would then appear on the wrong animation.
        if (layers && m_kept.ledId > 0 && m_kept.deviceType == type &&
            rows[i]->led_id == m_kept.ledId)
            keptRow = layers->GetItemCount() - 1;
    }
    FreeRecordList(rows);
    // From here on the page counts as showing this keyboard. KeepEdits reads the type at the next
    // load, and ShowsChosenKeyboard compares the load number with the host's present state.
    m_pageType = type;
    m_pageLoad = m_host.ActingLoad();
    // keptRow is set only where the layer list exists, so the list needs no test of its own in
    // this branch.
    if (keptRow >= 0) {
        // This model's edits again, on their animation, still to be saved.
        layers->SetCurSel(keptRow);
        // The id must be copied before RestoreEdits, which empties m_kept as its first step.
        m_currentLedId = m_kept.ledId;
        RestoreEdits();
    } else if (firstLedId) {
        if (layers) layers->SetCurSel(0);
        m_currentLedId = firstLedId;
        LoadLayerFrames(firstLedId);
    } else {
        // No user layer: nothing is current, so no save can reach a layer
        // that is gone or a default layer.
        m_currentLedId = 0;
        m_currentFrame = 0;
    }
    // Kept edits of an animation this model no longer has go.
    if (m_kept.deviceType == type && keptRow < 0) m_kept = KeptEdits();

    for (UINT id = ids::lcd::kDefaultColourFirst; id <= ids::lcd::kDefaultColourLast; ++id) {
        CString value;
        bool unread = false;
        // The value is a COLORREF written as a decimal number by ApplyDrawColour, so 255 reads
        // back as pure red and an empty value as 0, black.
        db.GetConfigValue(m_host.CurrentProfile(),
                          kDefaultColourKeys[id - ids::lcd::kDefaultColourFirst], value, &unread);
        // While the file cannot be read, the colour as last read (never a 0).
        if (auto* button = Ctl<CColorButton>(id); button && !unread)
            button->SetColor(COLORREF(wcstoul(value, nullptr, 10)));
    }
    // The fields and the strip show the colour that the chosen swatch draws.
    if (auto* button = Ctl<CColorButton>(m_colourButton)) {
        // Without this the fields and pickers would still show the colour from before the load,
        // while the chosen swatch already has the stored one.
        const COLORREF colour = button->GetColor();
        ShowColourFields(colour);
        ShowColourPickers(colour);
    }
    // Called for all branches above, since neither RestoreEdits nor the branch without a user
    // layer sets the enabled states.
    ToolsFollowLayers();
}

// Tells whether the keyboard the host has now is still the one the last Load filled the page for.
bool LcdPage::ShowsChosenKeyboard() const
{
    return m_host.SameKeyboardSince(m_pageLoad.load());
}

// Copies the strip's rows into m_kept, because Load is about to delete them. The copies hold the
// paths of the pictures, not their pixels, so the edited files must stay on disk until
// RestoreEdits has run. There is room for one set: edits put aside later replace the earlier ones.
// Without a strip, m_kept stays as it was.
void LcdPage::KeepEdits()
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    if (!strip) return;
    KeptEdits kept;
    kept.deviceType = m_pageType.load();
    kept.ledId = m_currentLedId;
    kept.currentFrame = m_currentFrame;
    for (const IMGITEM_INFO* row : strip->GetImageViewItems())
        kept.rows.push_back(
            {row->strImagePath, row->strEditImagePath, row->strName, row->nDelay, row->nFrameId});
    // Built in a local first and moved in whole, so m_kept never holds half a set of rows.
    m_kept = std::move(kept);
}

// The counterpart of KeepEdits: it fills the strip from the kept rows instead of the database and
// marks the page as unsaved again. The caller has to have set m_currentLedId to the layer the rows
// belong to.
void LcdPage::RestoreEdits()
{
    // Taken out and reset at once, so the same edits cannot be restored a second time by a later
    // load.
    KeptEdits kept = std::move(m_kept);
    m_kept = KeptEdits();
    ClearFrames();
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    if (!strip) return;
    for (const KeptRow& row : kept.rows) {
        // Each row goes in with its stored picture first. The edited one is set only where it
        // differs, so a frame that was never edited keeps one and the same file for both.
        const int index = strip->AddString(row.picture, row.delay, row.frameId, row.name);
        if (row.edit != row.picture) strip->UpdateItemImageFile(index, row.edit);
    }
    const int count = strip->GetItemCount();
    if (count > 0) {
        // The kept position is forced into the present range: with 4 rows, a kept 6 becomes 3 and
        // a kept -1 becomes 0.
        m_currentFrame = std::min(std::max(kept.currentFrame, 0), count - 1);
        strip->SetCurSel(m_currentFrame);
        if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas))
            canvas->SetImage(strip->GetItemEditImageFile(m_currentFrame));
    }
    // Load cleared the mark before it came here. These edits are still stored nowhere, so
    // PromptSave must ask about them again.
    m_dirty = 1;
}

// Turns each stock GIF of the model into a default layer: a stamped folder, its frames as numbered
// PNG files, and the matching database rows. CopyLayer then makes an editable twin. Load calls
// this only when the layer table is empty, since every call adds new layers.
void LcdPage::CreateDefaultLayers(DeviceDataDB& db, const std::wstring& modelFolder)
{
    std::vector<TftScreenData*> screens;
    // Decided once before the loop. The loop adds screen rows itself, so asking again for each
    // slot would find the table filled after the first one. Only the count is of interest, and the
    // records are freed at once.
    const bool noScreens = db.GetTftScreens(1, screens) == 0;
    FreeRecordList(screens);
    const std::wstring data = GetDataFolder();
    const std::wstring model = m_host.ModelName();
    const std::wstring screenFolder = data + L"default_led\\" + model + L"\\";
    // A list control without a parent or a size, never shown. It serves here just to split the GIF
    // files and to report their delays.
    LCDViewList splitter(nullptr, 0, CRect(), 0);
    for (int n = 0; n < m_slotCount; ++n) {
        wchar_t gif[MAX_PATH * 2];
        swprintf(gif, MAX_PATH * 2, L"%lsgif\\%ls\\%d.gif", GetExeFolder().c_str(), model.c_str(),
                 n);
        // A slot without a stock file is passed over, so there may be fewer default layers than
        // slots.
        if (!PathFileExistsW(gif)) continue;
        // Gives the millisecond stamp a chance to move on. It is no guarantee with a slow clock;
        // FreeLcdStamp looks for a free name in any case.
        Sleep(2);
        const std::wstring stamp = FreeLcdStamp(modelFolder, L"");
        // The row is added before anything is written to disk, so a failure here leaves no folder
        // behind without a layer.
        const int ledId = db.AddLedLayer(1, stamp.c_str());
        if (!ledId) continue;
        // The mark that DefaultLayerFlags looks for. It keeps this layer out of the list and lets
        // the unmarked copy appear there.
        db.SetLedLayerType(ledId, kLcdDefaultLayerType);
        const std::wstring folder = modelFolder + stamp;
        CreateDirectoryTree(folder + L"\\");
        const int frames = splitter.LoadGIFImageFile(gif, folder.c_str());
        // The delays belong to the GIF split last, so they are fetched right after the split and
        // before the next slot uses the same splitter.
        const std::vector<unsigned long> delays = splitter.GetDelayTimes();
        CString firstFrame;
        firstFrame.Format(kFrameFileFormat, 0);
        db.SetLedLayerFirstFile(ledId, firstFrame);
        db.SetLedLayerFrameSize(ledId, frames);
        if (noScreens) {
            CreateDirectoryTree(screenFolder);
            wchar_t picture[MAX_PATH * 2];
            swprintf(picture, MAX_PATH * 2, L"%ls%d.png", screenFolder.c_str(), n);
            // FALSE lets the copy replace an existing file: with no screen rows stored, a picture
            // left under this name is out of date.
            CopyFileW((folder + L"\\" + (const wchar_t*)firstFrame).c_str(), picture, FALSE);
            db.AddTftScreen(1, frames, picture);
        }
        std::vector<LedFrameData> records;
        // Record i, file i.png and delay i describe the same frame. If the splitter gives 3 frames
        // and the delays 80 and 80, the third record gets 100.
        for (int i = 0; i < frames; ++i) {
            LedFrameData record;
            record.led_id = ledId;
            record.name.Format(kFrameFileFormat, i);
            record.file_name = record.name;
            // A frame without a delay of its own shows for 100 ms.
            record.delay_time = size_t(i) < delays.size() ? int(delays[i]) : 100;
            record.frame_index = i;
            records.push_back(record);
        }
        if (!records.empty()) db.InsertLedFrames(records);
        // The screen shows its stock animation: the user finds it in the
        // layer list, as a layer of its own to edit and send, while the
        // default layer stays as the keyboard left the factory.
        if (frames > 0) CopyLayer(db, modelFolder, folder + L"\\", frames, records);
    }
}

// Makes a second layer with the same frames under a new id and folder. It gets no default mark, so
// Load lists it as a user's layer. The records come by value because their led_id is changed here,
// and there must be at least one, since the first file is taken from the front; the caller ensures
// this with frames > 0.
void LcdPage::CopyLayer(DeviceDataDB& db, const std::wstring& modelFolder,
                        const std::wstring& sourceFolder, int frames,
                        std::vector<LedFrameData> records)
{
    Sleep(2);
    const std::wstring stamp = FreeLcdStamp(modelFolder, L"");
    const int ledId = db.AddLedLayer(1, stamp.c_str());
    if (!ledId) return;
    const std::wstring folder = modelFolder + stamp + L"\\";
    CreateDirectoryTree(folder);
    for (LedFrameData& record : records) {
        // The file names are kept and only the folder differs, so the records stay valid once
        // their led_id is changed. TRUE makes the copy fail rather than overwrite a file.
        CopyFileW((sourceFolder + (const wchar_t*)record.file_name).c_str(),
                  (folder + (const wchar_t*)record.file_name).c_str(), TRUE);
        record.led_id = ledId;
    }
    db.SetLedLayerFirstFile(ledId, records.front().file_name);
    db.SetLedLayerFrameSize(ledId, frames);
    db.InsertLedFrames(records);
}

// Shows a layer as it is stored: its frame rows come from the database and their files from the
// layer's folder. The unsaved mark is not touched, so a caller that drops edits this way has to
// clear it.
void LcdPage::LoadLayerFrames(int ledId)
{
    // Clearing comes first, so that a layer which is missing, has no frames or has no usable
    // folder leaves an empty page and not the frames of the former layer.
    ClearFrames();
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    std::vector<LedFrameData*> frames;
    LedLayerData layer;
    // The tests run from left to right, so an id of 0 never reaches the database, and a layer
    // without frames is not looked up.
    if (ledId > 0 && Db().GetLedFrames(ledId, frames) > 0 && Db().GetLedLayer(ledId, layer)) {
        const std::wstring folder = LayerFolder(layer.file_dir);
        if (!folder.empty() && strip) {
            for (const LedFrameData* frame : frames)
                strip->AddString((folder + (const wchar_t*)frame->file_name).c_str(),
                                 frame->delay_time, frame->frame_id, frame->file_name);
            strip->SetCurSel(0);
            if (canvas) canvas->SetImage(strip->GetItemImageFile(0));
        }
    }
    // Stands outside the condition because the frames may have been read before the lookup of the
    // layer failed.
    FreeRecordList(frames);
    ToolsFollowLayers();
}

// Copies the chosen pictures into the current layer's folder and adds them to the strip; no frame
// rows are written to the database here. It returns 0 when no layer is selected or no file was
// chosen, and 1 once the files were gone through, even if each of them was turned down.
LONG LcdPage::ImportPictures()
{
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    if (!layers || !strip || layers->GetCurSel() < 0) return 0;
    std::vector<std::wstring> files;
    if (!m_host.ChooseLcdFiles(0, files)) return 0;
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    bool refused = false;  // a picture the layer's folder did not take
    const WEXA::PictureLimits limits;
    for (const std::wstring& file : files) {
        // Checked before anything of it is stored: a picture that does not
        // decode, or one past the caps, is refused by name and reason (the
        // decode on a thread of its own while the window keeps painting).
        Gdiplus::Image* decoded = nullptr;
        const WEXA::PictureFacts facts =
            WEXA::CheckPictureFileServing(m_host.Window(), file.c_str(), limits, &decoded);
        if (facts.fault != WEXA::PictureFault::None) {
            m_host.AskUser(Text(texts::kLCDPictureNotAddedAnimation) + L"\n" + file.c_str() +
                               L"\n" + PictureRefusalText(facts, limits),
                           Text(texts::kLCDAddPictureTooltip), MessageBoxKind::Notice);
            // A picture that fails the check costs only itself; the remaining files are still
            // tried.
            continue;
        }
        // Owns the decoded picture from here on, so that the breaks and the continue below release
        // it too.
        std::unique_ptr<Gdiplus::Image> picture(decoded);
        LedLayerData layer;
        // Without the layer's row or a usable folder no later file could be stored either, so
        // these two cases end the loop instead of skipping one file.
        if (!Db().GetLedLayer(m_currentLedId, layer)) break;
        const std::wstring folder = LayerFolder(layer.file_dir);
        if (folder.empty()) break;
        // The suffix is part of the search for a free name, since it is the file with its .png
        // ending that must not exist yet.
        const std::wstring name = FreeLcdStamp(folder, L".png") + L".png";
        Sleep(2);
        const std::wstring copy = folder + name;
        // TRUE refuses to overwrite. A failure is only noted here and told once after the loop, so
        // ten files that cannot be written bring up one message and not ten.
        if (!CopyFileW(file.c_str(), copy.c_str(), TRUE)) {
            refused = true;
            continue;
        }
        // The canvas fits the copy from the picture the check decoded.
        WEXA::MRender::KeepDecodedImage(copy.c_str(), picture.release());
        // Comes between keeping the decoded picture and dropping it: the canvas works from that
        // picture while it writes the copy, and the preload must be gone before the next file is
        // handled.
        if (canvas) canvas->SaveCurrentImage(copy.c_str());
        WEXA::MRender::DropPreloadedImage();
        const int selected = strip->GetCurSel();
        const int count = strip->GetItemCount();
        // With 4 frames and frame 1 selected, the new one goes in by position; with frame 3 or
        // nothing selected it is added at the end. The 50 is the delay, and the frame id 0 stands
        // for a frame that was not read from the database.
        if (selected >= 0 && selected < count - 1)
            strip->AddString(selected, copy.c_str(), 50, 0, name.c_str());
        else
            strip->AddString(copy.c_str(), 50, 0, name.c_str());
    }
    if (refused)
        m_host.AskUser(Text(texts::kChangeNotSavedDataFolderNot), Text(texts::kChangeNotSavedTitle),
                       MessageBoxKind::Notice);
    return 1;
}

// Builds the colour from the three fields. The pickers are set before ApplyDrawColour runs,
// because a refusal there puts them back to the stored colour; the other way round they would end
// up showing the refused one.
void LcdPage::ApplyRgbFields()
{
    auto channel = [&](UINT id) {
        auto* field = Ctl<MEdit>(id);
        // An empty or missing field counts as 0, and the mask keeps the low byte, so 300 becomes
        // 300 - 256 = 44.
        return field ? unsigned(wcstol(field->GetEditText(), nullptr, 10)) & 0xFF : 0u;
    };
    const COLORREF colour = RGB(channel(ids::lcd::kRedField), channel(ids::lcd::kGreenField),
                                channel(ids::lcd::kBlueField));
    ShowColourPickers(colour);
    ApplyDrawColour(colour);
}

// Stores the colour first and shows it only if that worked, so the swatch and the canvas's pen
// never get a colour that the profile does not hold.
void LcdPage::ApplyDrawColour(COLORREF color)
{
    // Without a chosen swatch the index falls outside the key table, and nothing is stored or
    // drawn.
    const int k = m_colourButton - int(ids::lcd::kDefaultColourFirst);
    if (k < 0 || k > int(ids::lcd::kDefaultColourLast - ids::lcd::kDefaultColourFirst)) return;
    auto* button = Ctl<CColorButton>(m_colourButton);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    wchar_t text[16];
    // Decimal, as Load reads it back in base 10. RGB(255, 128, 0) is 255 + 128 * 256, so the text
    // is 33023.
    swprintf(text, 16, L"%lu", static_cast<unsigned long>(color));
    if (!Db().SetConfigValue(m_host.CurrentProfile(), kDefaultColourKeys[k], text)) {
        // A colour the file refuses draws nothing: the swatch keeps the colour
        // stored (as last read), and the fields, the pickers and the canvas's
        // pen show it again, before the owner is told why.
        pages::Refused(m_host, [this, button, canvas] {
            if (!button) return;
            // The swatch was not given the new colour yet, so it still holds the stored one and
            // can serve as the source for all the others.
            const COLORREF stored = button->GetColor();
            ShowColourFields(stored);
            ShowColourPickers(stored);
            if (canvas) canvas->SetColorValue(stored);
        });
        return;
    }
    if (button) button->SetColor(color);
    if (canvas) canvas->SetColorValue(color);
}

// True means that the caller may go on, false that it should leave the page as it is. True does
// not always mean that the edits are gone: with another keyboard chosen they remain, and m_dirty
// stays set.
bool LcdPage::PromptSave()
{
    if (!m_dirty) return true;
    // Without a layer there is nothing the edits could be kept in.
    if (m_currentLedId <= 0) {
        m_dirty = 0;
        return true;
    }
    // Edits of a load of another keyboard than the chosen one could be
    // stored only under the wrong model: they stay with the page until that
    // keyboard is back.
    if (!ShowsChosenKeyboard()) return true;
    // Noted because the current layer can change while the question is open; the answer is meant
    // for this layer alone.
    const int askedLedId = m_currentLedId;
    const int answer =
        m_host.AskUser(Text(texts::kLCDUnsavedChanges), Text(texts::kLCDUnsavedChangesTitle),
                       MessageBoxKind::SaveQuestion);
    // The keyboard changed while the question was open (its departure closed
    // the question as Cancel): an answer acts on nothing, the edits stay.
    if (!m_host.ActStillShown() || m_currentLedId != askedLedId) return false;
    switch (answer) {
        // A save that fails counts like Cancel, so the caller does not move on and lose the edits.
        case kMessageBoxSave: return Save() != 0;
        case kMessageBoxDontSave:
            // The edits dropped: the layer as it was stored last.
            LoadLayerFrames(m_currentLedId);
            m_dirty = 0;
            return true;
        default: return false;  // Cancel, or the box closed: the edits stay
    }
}

// Shows the file dialog for one of three uses: kind 0 opens one or more pictures, kind 1 opens one
// GIF, and kind 2 asks where to save one. The chosen full paths are appended to paths; on Cancel
// or an error it returns false and paths is unchanged.
bool LcdPage::RunFileDialog(HWND owner, int kind, std::vector<std::wstring>& paths)
{
    // Several picked files come back in one buffer, hence the large size for kind 0. The zeros
    // matter too: an empty first character tells the dialog that no file name is suggested.
    std::vector<wchar_t> buffer(kind == 0 ? 52000 : 260, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    if (kind == 0) {
        // The filter is a list of label and pattern pairs ended by an empty string. The second
        // closing null is the one that the compiler adds to the literal.
        ofn.lpstrFilter = L"Picture (*.jpg;*.png)\0*.jpg;*.png\0";
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
    } else {
        ofn.lpstrFilter = kind == 1 ? L"LED File (*.gif)\0*.gif\0" : L"LED (*.gif)\0*.gif\0";
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    }
    const BOOL chosen = kind == 2 ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen) return false;
    const std::wstring first = buffer.data();
    // Points just behind the first null. After a single choice another null stands there; after
    // several, the first of the names.
    const wchar_t* next = buffer.data() + first.size() + 1;
    // The kind is tested first, so the character behind the first string is read only in the large
    // buffer, where a list can follow.
    if (kind != 0 || !*next) {
        paths.push_back(first);
        return true;
    }
    // Several files: the folder, then the names.
    for (; *next; next += wcslen(next) + 1) paths.push_back(first + L"\\" + next);
    return true;
}
