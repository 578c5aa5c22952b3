// The matrix-screen page (panel 76). The profile's matrix modes
// are its light rows of type 16; the page shows the active one's settings,
// drives the preview (277) and queues the tasks that write the mode (13), read
// (14) and write (15) the painted picture. In the preset mode 128 the worker
// streams the preview's frames; in mode 5 the keyboard shows the picture stored
// in it, which the preview reads and lets the user paint; in the keyboard's
// other own modes (0-4, 6) the preview shows what the keyboard runs.
#include "pages/MatrixPage.h"
#include "pages/Refusal.h"

#include <windows.h>

#include <cwchar>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CSwitchButton.h"
#include "CirclePalette.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MSlider.h"
#include "MText.h"
#include "MatrixScreen.h"
#include "TabCtrlEx.h"
#include "device/DeviceInfo.h"
#include "pages/EffectSampling.h"
#include "pages/PageControls.h"
#include "pages/ShownLightRow.h"
#include "pages/ids/MatrixIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

using namespace WEXA;

namespace {

using pages::As;

// Dereferences the instance pointer without a check, so the database object has to exist before a
// method of this page runs.
DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

using pages::TextItem;

const int kMatrixType = 16;
// The keyboard's mode that shows the picture painted on the preview.
const int kPaintMode = 5;
// Build makes the three fields as kRedField + 0, + 1 and + 2, so the ids named here must stay
// consecutive for these to be the same controls.
const pages::ChannelIds kMatrixFields = {ids::matrix::kRedField, ids::matrix::kGreenField,
                                         ids::matrix::kBlueField};

// Presets of mode 128 (from 22 on the music presets, which take an amplitude).
const TextItem kMatrixPresets[] = {
    {texts::kMatrixPreset0, 4},   {texts::kMatrixPreset1, 22},  {texts::kMatrixPreset2, 23},
    {texts::kMatrixPreset3, 24},  {texts::kMatrixPreset4, 25},  {texts::kMatrixPreset5, 26},
    {texts::kMatrixPreset6, 27},  {texts::kMatrixPreset7, 2},   {texts::kMatrixPreset8, 6},
    {texts::kMatrixPreset9, 7},   {texts::kMatrixPreset10, 8},  {texts::kMatrixPreset11, 9},
    {texts::kMatrixPreset12, 10}, {texts::kMatrixPreset13, 12}, {texts::kMatrixPreset14, 13},
    {texts::kMatrixPreset15, 14}, {texts::kMatrixPreset16, 16}, {texts::kMatrixPreset17, 21}};
// Compared with an item's data, not with its place in the list: the items with data 22 to 27 stand
// second to seventh, while the last item, data 21, is no music preset.
const int kFirstMusicPreset = 22;

// One light row as SeedDefaultModes stores it. The name is not a caption but a text id written as
// digits, which LoadModes parses and looks up in the window's language. The caps become the row's
// config_func, whose bits decide in ShowModeControls which controls the mode gets.
struct DefaultMode
{
    int mode;
    const wchar_t* name;
    int caps;
};
// Caps bits as ShowModeControls reads them: 0x01 brightness, 0x02 speed, 0x10 the row's colour in
// the colour card, 0x20 rainbow check and swatch, 0x400 preset list; 0x10, 0x100 or 0x400 enables
// the colour card. So 0x13 is brightness, speed and colour without a rainbow, and 0x131 has no
// speed. A profile that already has matrix rows keeps its stored caps when this table changes.
const DefaultMode kDefaultModes[] = {{0, L"900", 0x13},  {1, L"901", 0x33},   {2, L"902", 0x33},
                                     {3, L"903", 0x33},  {4, L"904", 0x33},   {5, L"905", 0x131},
                                     {6, L"906", 0x131}, {128, L"907", 0x433}};

// COLORREF values hold blue in the high byte and red in the low one: 0x0000FF is red and 0xFF0000
// blue. Build takes one per swatch, so the table needs as many entries as its loop has turns,
// nine.
const COLORREF kMatrixDefaultColours[] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFF0000,
                                          0xFFFF00, 0xFF00FF, 0xFFFFFF, 0xFF00FF};

// Config values are texts, so the number is stored as digits and StoredNumber parses it back. The
// longest int, -2147483648, takes 11 characters and the terminator, which fits the 16. False means
// that the value was not stored.
bool StoreConfigNumber(int profile, const wchar_t* key, int number)
{
    wchar_t text[16];
    swprintf(text, 16, L"%d", number);
    return Db().SetConfigValue(profile, key, text);
}

// A slider's maximum from a limit the keyboard reports; a keyboard that
// reports none (0) leaves the slider as it was.
void SetSliderLimit(MSlider* slider, int limit)
{
    if (slider && limit > 0) slider->SetMaxProgress(limit);
}

// The preview of a mode the keyboard runs by itself (only the preset mode's
// frames are streamed), in the mode's colour or rainbow and brightness:
// breathing and scan as the keyboard runs them, the rainbow and the ripple as
// the preview's animations of that kind, the music pulse following the sound
// the program hears; steady lights every cell in the mode's colour (across the
// columns' hues when the mode is colourful). Mode 5, the painted picture, is
// not one of these: the preview is its canvas.
int OwnModePreview(int mode)
{
    // The result 0 stands for no animation, and PreviewOwnMode then colours the cells itself. Mode
    // 0 ends there through the default, as would 5 and 128, which the callers handle before they
    // get here.
    switch (mode) {
        case 1: return MatrixScreen::kOwnBreathingMode;
        case 2: return 6;
        case 3: return 8;
        case 4: return MatrixScreen::kOwnScanMode;
        case 6: return 24;
        default: return 0;
    }
}

void PreviewOwnMode(MatrixScreen* screen, int profile, int mode)
{
    if (!screen) return;
    const int animation = OwnModePreview(mode);
    screen->SetPresetMode(animation);
    LightData row;
    // For an animated mode the preset set above is all there is to do. A steady mode needs its row
    // for the colour; when that cannot be read, the cells keep the colours they have.
    if (animation != 0 || !Db().GetLight(profile, kMatrixType, mode, row)) return;
    // The rainbow counts only where the mode offers it.
    const bool rainbow = row.colorful == 1 && (row.config_func & 0x20) != 0;
    // Seven columns share the colour circle: x * 360 / 7 gives the hues 0, 51, 102, 154, 205, 257
    // and 308. Multiplying first matters, since x / 7 in whole numbers would be 0 for each column.
    for (int x = 0; x < 7; ++x) {
        const COLORREF colour =
            rainbow ? screen->HSVtoRGB(x * 360 / 7, 255, 255) : COLORREF(row.color_value);
        for (int y = 0; y < 7; ++y) screen->SetPixelColor(x, y, colour);
    }
    // Called once after all 49 cells have their colour, not once per cell.
    screen->UpdateControl(1, 0);
}

// With the rainbow ticked the screen takes no single colour: the swatch of the
// mode's colour and the colour card are put away until it is unticked, when
// they come back with the colour the mode keeps.
void ShowRainbowChoice(const PageHost& host, bool rainbow)
{
    MControl* check = host.Control(ids::matrix::kColourfulCheck);
    // Whether the mode offers a rainbow is read from the check's own visibility, so a caller that
    // changes the mode must show or hide the check before it calls this.
    const bool offered = check && check->IsVisible();
    pages::ShowIds(host, {ids::matrix::kStoredColourButton}, offered && !rainbow);
    // The card goes away only when the rainbow is both offered and ticked; a mode without the
    // check keeps its card whatever its row says.
    pages::ShowRange(host, ids::matrix::kColourAreaPicture, ids::matrix::kDefaultColour7,
                     !(offered && rainbow));
}

}  // namespace

// Creates the controls and gives them their looks and first values; without the page panel nothing
// is made. Positions come from Layout, the entries of the mode list from LoadModes, and the state
// of a mode from ShowModeControls. Later code finds the controls by id and copes with one that is
// missing.
void MatrixPage::Build()
{
    MControl* page = Ctl(ids::matrix::kPagePanel);
    if (!page) return;
    // CreateArea belongs to the panel class, so the control with the page panel's id must really
    // be an MPanel: the static_cast does not check it.
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(
            static_cast<MPanel*>(page)->CreateArea(cls, id, CRect(), title, 1, 1));
    };
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    const Gdiplus::Color titleColor(0xFF0A0A0A);
    auto text = [&](UINT id, const wchar_t* title) {
        if (auto* label = As<MText>(area(L"MText", id, title))) label->SetTextColor(theme);
        return Ctl(id);
    };
    auto heading = [&](UINT id, int textId, const wchar_t* face, int size,
                       Gdiplus::FontStyle style) {
        if (auto* label = As<MText>(area(L"MText", id, m_host.Text(textId)))) {
            label->SetTextColor(titleColor);
            label->SetFont(face, size, style);
        }
        return Ctl(id);
    };
    // Returns null when the control could not be made, so a caller that goes on to use the slider
    // has to test it, as the amplitude slider below does.
    auto slider = [&](UINT id, Gdiplus::Color colour, int low, int high, int position) {
        auto* bar = As<MSlider>(m_host.MakeControl(page, L"MSlider", id));
        if (bar) {
            bar->SetTextColor(colour);
            bar->SetMinProgress(low);
            bar->SetMaxProgress(high);
            bar->SetProgress(position);
        }
        return bar;
    };
    auto onOff = [&](UINT id) {
        if (auto* button = As<CSwitchButton>(m_host.MakeControl(page, L"CSwitchButton", id)))
            button->SetImage(L"img_switch_on.png", L"img_switch_off.png", 4);
    };

    if (auto* background = As<MPicture>(area(L"MPicture", ids::matrix::kPageBackgroundPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* screen =
            As<MatrixScreen>(m_host.MakeControl(page, L"MatrixScreen", ids::matrix::kScreen))) {
        screen->Initialize();
        screen->AddMTimer();
    }
    if (MControl* label = heading(ids::matrix::kPresetLabel, texts::kMatrixPresetLabel,
                                  L"Roboto-Medium", 16, Gdiplus::FontStyleRegular))
        label->SetVisible(0);
    if (auto* presets =
            As<MComboBox>(m_host.MakeControl(page, L"MComboBox", ids::matrix::kPresetCombo))) {
        presets->SetImage(L"img_combobox.png", 4);
        presets->SetTextColor(theme);
        for (const TextItem& item : kMatrixPresets)
            presets->AddItem(m_host.Text(item.textId), item.data);
        // The list starts on its first item and hidden. ShowModeControls brings it up for a mode
        // whose caps have 0x400, which among the default modes is 128 alone.
        presets->SetCurSel(0);
        presets->SetVisible(0);
    }
    if (auto* tabs = As<TabCtrlEx>(m_host.MakeControl(page, L"TabCtrlEx", ids::matrix::kKeysTab))) {
        tabs->SetImage(L"img_item.png", 4);
        tabs->SetTextColor(titleColor);
        tabs->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        // The three captions are taken as kLightingZoneTabKeys + 0, + 1 and + 2, so those text ids
        // must stay consecutive.
        for (int i = 0; i < 3; ++i) tabs->AddItem(m_host.Text(texts::kLightingZoneTabKeys + i), i);
    }
    if (auto* line = As<CArea>(area(L"CArea", ids::matrix::kSeparatorArea)))
        line->SetTransparent(0, 0, 0xE6E6E6);
    for (UINT id : {ids::matrix::kControl283, ids::matrix::kControl284})
        if (auto* round = As<CRoundArea>(area(L"CRoundArea", id)))
            round->SetColor(Gdiplus::Color(0xFA515151));
    heading(ids::matrix::kTitleLabel, texts::kLightingTitle, L"Roboto-Medium", 16,
            Gdiplus::FontStyleBold);
    onOff(ids::matrix::kEnableSwitch);
    // The list is left empty here: its entries are the profile's light rows, which LoadModes
    // reads.
    if (auto* modes =
            As<MComboBox>(m_host.MakeControl(page, L"MComboBox", ids::matrix::kModeCombo))) {
        modes->SetImage(L"img_combobox.png", 4);
        modes->SetTextColor(theme);
    }
    text(ids::matrix::kLiveColoursSwitchLabel, m_host.Text(texts::kLightingLiveColoursSwitch));
    onOff(ids::matrix::kLiveColoursSwitch);
    heading(ids::matrix::kModeLabel, texts::kLightingModeLabel, L"Roboto-Bold", 14,
            Gdiplus::FontStyleBold);
    if (auto* swatch = As<CColorButton>(
            m_host.MakeControl(page, L"CColorButton", ids::matrix::kStoredColourButton))) {
        swatch->SetColor(0x0000FF);
        swatch->SetVisibleBorder(true);
        swatch->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    }
    if (auto* colourful =
            As<CCheckButton>(m_host.MakeControl(page, L"CCheckButton", ids::matrix::kColourfulCheck,
                                                m_host.Text(texts::kColourfulCheck)))) {
        colourful->SetTextColor(theme);
        colourful->SetImage(L"btn_checkbox.png", 8);
    }
    text(ids::matrix::kColourLabel, m_host.Text(texts::kColourLabel));
    if (auto* background = As<MPicture>(area(L"MPicture", ids::matrix::kColourAreaPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    auto* palette =
        As<CirclePalette>(m_host.MakeControl(page, L"CirclePalette", ids::matrix::kPalette));
    if (palette) palette->SetImage(L"img_palette.png", 1);
    const wchar_t* channels[] = {L"R", L"G", L"B"};
    for (UINT i = 0; i < 3; ++i) text(ids::matrix::kLabel305 + i, channels[i]);
    for (UINT i = 0; i < 3; ++i) {
        if (auto* field =
                As<MEdit>(m_host.MakeControl(page, L"MEdit", ids::matrix::kRedField + i))) {
            field->SetImage(L"img_edit.png", 4);
            field->SetTextColor(theme);
            field->SetEditBKColor(0xFFFFFF);
            field->SetAlignment(DT_CENTER);
        }
    }
    // The ids count up from kDefaultColourFirst in step with the colour table; OnDefaultColour
    // later asks the clicked swatch for its colour instead of looking it up again.
    for (UINT i = 0; i < 9; ++i) {
        if (auto* swatch = As<CColorButton>(
                m_host.MakeControl(page, L"CColorButton", ids::matrix::kDefaultColourFirst + i))) {
            swatch->SetGroupName(L"IDC_MATRIXSCREEN_STC_DEFAULTCOLOR");
            swatch->SetColor(kMatrixDefaultColours[i]);
        }
    }
    heading(ids::matrix::kBrightnessLabel, texts::kBrightnessLabel, L"Roboto-Medium", 16,
            Gdiplus::FontStyleBold);
    // This range holds until LoadModes puts in the limit the keyboard reports, and stays when it
    // reports none. The speed slider below works the same way.
    slider(ids::matrix::kBrightnessSlider, Gdiplus::Color(0xFF4977E4), 1, 100, 50);
    heading(ids::matrix::kSpeedLabel, texts::kSpeedLabel, L"Roboto-Medium", 16,
            Gdiplus::FontStyleBold);
    slider(ids::matrix::kSpeedSlider, Gdiplus::Color(0xFF4977E4), 1, 6, 5);
    text(ids::matrix::kDirectionLabel, m_host.Text(texts::kDirectionLabel));
    const wchar_t* arrows[] = {L"img_direction_left.png", L"img_direction_right.png",
                               L"img_direction_top.png", L"img_direction_bottom.png"};
    // The radios' ids follow the order of the arrows: left, right, top, bottom. OnDirectionRadio
    // turns the id's offset into the stored direction, so a new order here needs the same change
    // in its table.
    for (UINT i = 0; i < 4; ++i) {
        if (auto* radio = As<CRadioButton>(
                m_host.MakeControl(page, L"CRadioButton", ids::matrix::kDirectionRadioFirst + i))) {
            radio->SetImage(arrows[i], 8);
            radio->SetGroupName(L"GROUP_LIGHT_DIRECTION");
        }
    }
    if (MControl* label =
            text(ids::matrix::kAmplitudeLabel, m_host.Text(texts::kMusicAmplitudeLabel)))
        label->SetVisible(0);
    // Label and slider start hidden because they share their place with the speed controls;
    // ShowPresetControls decides which pair is seen in the preset mode.
    if (MSlider* amplitude = slider(ids::matrix::kAmplitudeSlider, theme, 0, 100, 60))
        amplitude->SetVisible(0);

    // The fields and the wheel start on one colour, the wheel's own, or on black (0) when there is
    // no wheel.
    const COLORREF start = palette ? palette->GetSelectColor() : 0;
    pages::ShowChannels(m_host, kMatrixFields, start);
    if (palette) palette->SetSelectColor(start);
}

// The preview and the preset list have fixed places near the top, while the settings hang from the
// lower edge: in a client 800 high the title runs from 500 to 536 and the mode list from 536 to
// 572. Missing controls are skipped.
void MatrixPage::Layout(CRect client) const
{
    const int W = client.right;
    const int H = client.bottom;
    auto place = [&](UINT id, int left, int top, int right, int bottom) {
        if (MControl* control = Ctl(id)) control->SetRect(CRect(left, top, right, bottom));
    };
    place(ids::matrix::kScreen, 580, 100, 900, 420);
    place(ids::matrix::kPresetLabel, 940, 100, 1060, 130);
    place(ids::matrix::kPresetCombo, 940, 130, 1240, 160);
    place(ids::matrix::kPageBackgroundPicture, 280, H - 350, W - 2, H - 2);
    place(ids::matrix::kTitleLabel, 420, H - 300, 720, H - 264);
    place(ids::matrix::kModeCombo, 420, H - 264, 720, H - 228);
    place(ids::matrix::kBrightnessLabel, 420, H - 200, 650, H - 170);
    place(ids::matrix::kBrightnessSlider, 422, H - 170, 720, H - 130);
    place(ids::matrix::kSpeedLabel, 420, H - 120, 650, H - 90);
    // The amplitude label and slider get exactly the rectangles of the speed label and slider, so
    // at most one of the two pairs may be visible at a time.
    place(ids::matrix::kAmplitudeLabel, 420, H - 120, 650, H - 90);
    place(ids::matrix::kSpeedSlider, 422, H - 90, 720, H - 50);
    place(ids::matrix::kAmplitudeSlider, 422, H - 90, 720, H - 50);
    place(ids::matrix::kModeLabel, 860, H - 300, 1160, H - 264);
    pages::PlaceColourCard(
        m_host,
        {ids::matrix::kColourfulCheck, ids::matrix::kStoredColourButton,
         ids::matrix::kColourAreaPicture, ids::matrix::kPalette, ids::matrix::kLabel305,
         ids::matrix::kRedField, ids::matrix::kDefaultColourFirst},
        860, H - 250);
}

void MatrixPage::SeedDefaultModes()
{
    DeviceDataDB& db = m_host.Database();
    const int profile = m_host.CurrentProfile();
    // One change: a failure part way leaves no mode, and the next load seeds
    // them all (a part of them would have stayed the profile's modes for good).
    DeviceDataDB::Batch batch(db);
    for (const DefaultMode& mode : kDefaultModes)
        if (!db.AddLight(NewLightRow(profile, mode.name, kMatrixType, mode.mode, 80, mode.caps)))
            return;
    // Mode 1 becomes the active one in the same batch as the rows, so a profile does not end up
    // with modes but without an active one.
    if (db.SetActiveLightMode(profile, kMatrixType, 1)) batch.Commit();
}

// Brings the page in line with the current profile. The order matters: slider limits, then the
// mode list, then the active mode, then the controls, and last the preview, since each step uses
// what the ones before it set.
void MatrixPage::LoadModes()
{
    const int profile = m_host.CurrentProfile();
    // Done ahead of ShowModeControls, which sets the sliders' positions and falls back on the
    // brightness slider's maximum when the keyboard reports no limit.
    SetSliderLimit(Ctl<MSlider>(ids::matrix::kBrightnessSlider),
                   m_host.Device().matrixBrightnessLimit);
    SetSliderLimit(Ctl<MSlider>(ids::matrix::kSpeedSlider), m_host.Device().matrixSpeedLimit);
    auto* modes = Ctl<MComboBox>(ids::matrix::kModeCombo);
    if (modes) modes->DelAllItems();
    std::vector<LightData*> rows;
    Db().GetLights(profile, kMatrixType, rows);
    // A profile without matrix rows gets the default ones and is read again, so the list is built
    // from what was stored. If the seeding failed, the rows and with them the list stay empty.
    if (rows.empty()) {
        SeedDefaultModes();
        Db().GetLights(profile, kMatrixType, rows);
    }
    // The row's name holds a text id as digits, so "901" becomes the caption of text 901. The
    // item's data is the mode number, which OnModeSelect reads back.
    for (const LightData* row : rows)
        if (modes) modes->AddItem(m_host.Text(int(wcstol(row->name, nullptr, 10))), row->mode);
    // GetLights hands over rows made on the heap, and this method has to free them; nothing below
    // may use them any more.
    for (LightData* row : rows) delete row;

    m_mode = Db().GetActiveLightMode(profile, kMatrixType);
    // Kept apart from m_mode because it is the entry the list returns to when a pick is refused.
    // OnEnableSwitch changes m_mode and leaves this one alone.
    m_listed = m_mode.load();
    if (modes) modes->SelectData(m_mode);
    ShowModeControls();
    auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen);
    if (m_mode == 128) {
        // ListPreset also moves the list's selection, and ShowPresetControls below reads that
        // selection, so it has to come first. A stored 1, which the list does not offer, selects
        // the first item and gives preset 4.
        const int preset = ListPreset(StoredNumber(L"matrixlight_preset_mode", m_preset));
        if (screen) screen->SetPresetMode(preset);
        pages::ShowIds(m_host, {ids::matrix::kPresetLabel, ids::matrix::kPresetCombo}, true);
        ShowPresetControls();
        m_streaming = 1;
    } else if (m_mode == 5) {
        // Preset 1 is the preview's paint mode, the one ListPreset keeps the preset list from
        // falling into. The task that writes the mode is queued ahead of the one that reads the
        // picture.
        if (screen) screen->SetPresetMode(1);
        m_host.QueueTask(ModeTask());
        m_host.QueueTask(Task{TASK_READ_MATRIX_COLORS, {}});
        m_streaming = 0;
    } else {
        // Only the preview changes here. No mode write is queued for these modes on loading,
        // unlike in OnModeSelect.
        PreviewOwnMode(screen, profile, m_mode);
        m_streaming = 0;
    }
    // Called once mode and preset are settled, as they decide whether sound is needed: mode 6 and
    // the presets from 22 on follow it, the others do not.
    m_host.AudioUseChanged();
}

void MatrixPage::EnableColourControls(bool on) const
{
    // Walks the ids from the wheel to the blue field but touches only the wheel and the three
    // fields; what lies between, such as the channel labels, is skipped. The ids must keep that
    // order: wheel, then red to blue.
    for (UINT id = ids::matrix::kPalette; id <= ids::matrix::kBlueField; ++id)
        if (id >= ids::matrix::kRedField || id == ids::matrix::kPalette)
            if (MControl* control = Ctl(id)) control->SetEnabled(on ? 1 : 0);
    for (UINT id = ids::matrix::kDefaultColourFirst; id <= ids::matrix::kDefaultColourLast; ++id)
        if (MControl* control = Ctl(id)) control->SetEnabled(on ? 1 : 0);
}

// Sets the controls and the preview's settings from the stored row of m_mode, so m_mode has to be
// set first. It is also the way back after a refused change: the stored values replace what the
// user had picked.
void MatrixPage::ShowModeControls()
{
    // While another page is shown nothing is touched, so the controls do not follow the row until
    // this is called again with the matrix page current.
    if (m_host.CurrentPage() != ids::main::kMatrixTabItem) return;
    LightData row;
    if (!m_shown.Read(Db(), m_host.CurrentProfile(), kMatrixType, m_mode, row)) return;
    const int caps = row.config_func;
    auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen);
    auto* brightness = Ctl<MSlider>(ids::matrix::kBrightnessSlider);
    auto* speed = Ctl<MSlider>(ids::matrix::kSpeedSlider);

    pages::ShowIds(m_host, {ids::matrix::kBrightnessLabel, ids::matrix::kBrightnessSlider},
                   (caps & 0x01) != 0);
    if (caps & 0x01) {
        if (brightness) brightness->SetProgress(row.brightness);
        // The limit is the keyboard's if it reports one above 0, else the slider's maximum, else
        // 100. FollowOwnMode and OnBrightnessSlider choose it the same way; if they differed, one
        // stored brightness would preview differently depending on the path taken.
        const int limit = m_host.Device().matrixBrightnessLimit > 0
                              ? m_host.Device().matrixBrightnessLimit
                              : (brightness ? brightness->GetMaxProgress() : 100);
        if (screen) screen->SetBrightness(PreviewBrightness(row.brightness, limit));
    } else if (brightness) {
        brightness->SetProgress(0);
    }
    pages::ShowIds(m_host, {ids::matrix::kSpeedLabel, ids::matrix::kSpeedSlider},
                   (caps & 0x02) != 0);
    if (caps & 0x02) {
        if (speed) speed->SetProgress(row.speed);
        if (screen) screen->SetAnimationSpeed(float(row.speed));
    } else if (speed) {
        speed->SetProgress(0);
    }
    // The painted picture takes the colours it is painted with, never a
    // rainbow: its colour card (the pen's colour) shows, the rainbow check
    // does not.
    const bool paint = m_mode == kPaintMode;
    pages::ShowIds(m_host, {ids::matrix::kStoredColourButton, ids::matrix::kColourfulCheck},
                   (caps & 0x20) != 0 && !paint);
    // Runs for mode 5 as well, whose caps 0x131 include 0x20. Its check and swatch stay hidden,
    // but the preview still needs the colour, as that is the pen's.
    if (caps & 0x20) {
        if (auto* swatch = Ctl<CColorButton>(ids::matrix::kStoredColourButton))
            swatch->SetColor(COLORREF(row.color_value));
        if (auto* colourful = Ctl<CCheckButton>(ids::matrix::kColourfulCheck))
            colourful->SetCheck(row.colorful == 1);
        if (screen) {
            screen->SetMatrixScreenColorful(row.colorful == 1);
            screen->SetMatrixScreenColor(COLORREF(row.color_value));
        }
    }
    EnableColourControls((caps & (0x10 | 0x100 | 0x400)) != 0);
    if (caps & 0x10) {
        // A rainbow row puts red into the fields and the wheel, not the colour it keeps. The card
        // is hidden then, and OnColourfulCheck brings the kept colour back when the rainbow is
        // unticked.
        const COLORREF shown = row.colorful == 1 && !paint ? 0x0000FF : COLORREF(row.color_value);
        pages::ShowChannels(m_host, kMatrixFields, shown);
        if (auto* palette = Ctl<CirclePalette>(ids::matrix::kPalette))
            palette->SetSelectColor(shown);
    }
    // Must come after the ShowIds call for the check above, because it reads the check's
    // visibility to learn whether the rainbow is offered.
    ShowRainbowChoice(m_host, (caps & 0x20) && !paint && row.colorful == 1);
    pages::ShowIds(m_host, {ids::matrix::kPresetLabel, ids::matrix::kPresetCombo},
                   (caps & 0x400) != 0);
    if (caps & 0x400) {
        // Unlike ListPreset, a stored preset that the list does not offer leaves the selection as
        // it is.
        const int preset = StoredNumber(L"matrixlight_preset_mode", m_preset);
        if (auto* presets = Ctl<MComboBox>(ids::matrix::kPresetCombo))
            if (presets->FindData(preset) >= 0) presets->SelectData(preset);
    }
}

// Refines what ShowModeControls did, so it must run after it: that method shows the speed controls
// by the caps alone, and a music preset of mode 128 then swaps them for the amplitude.
void MatrixPage::ShowPresetControls()
{
    if (m_mode < 128) {
        pages::ShowIds(m_host, {ids::matrix::kAmplitudeLabel, ids::matrix::kAmplitudeSlider},
                       false);
        return;
    }
    auto* presets = Ctl<MComboBox>(ids::matrix::kPresetCombo);
    // Goes by the list's selection, not by the stored preset. Preset 21 keeps the speed slider, 22
    // shows the amplitude in its place. Without a list the 0 counts as no music preset.
    const int preset = presets ? int(presets->GetCurData()) : 0;
    if (preset < kFirstMusicPreset) {
        pages::ShowIds(m_host, {ids::matrix::kAmplitudeLabel, ids::matrix::kAmplitudeSlider},
                       false);
        pages::ShowIds(m_host, {ids::matrix::kSpeedLabel, ids::matrix::kSpeedSlider}, true);
        return;
    }
    pages::ShowIds(m_host, {ids::matrix::kAmplitudeLabel, ids::matrix::kAmplitudeSlider}, true);
    pages::ShowIds(m_host, {ids::matrix::kSpeedLabel, ids::matrix::kSpeedSlider}, false);
    if (auto* amplitude = Ctl<MSlider>(ids::matrix::kAmplitudeSlider))
        amplitude->SetProgress(StoredNumber(L"matrixlight_amplitude", m_amplitude));
}

// Reads a number of the current profile and remembers it in `last`. A failed read leaves `last`
// alone and returns the earlier value; a read that succeeds with an empty or non-numeric text
// gives 0. The handlers fall back on the remembered value when a change is refused.
int MatrixPage::StoredNumber(const wchar_t* key, std::atomic<int>& last)
{
    CString value;
    bool unread = false;
    Db().GetConfigValue(m_host.CurrentProfile(), key, value, &unread);
    if (!unread) last = int(wcstol(value, nullptr, 10));
    return last;
}

// Selects the preset in the list and returns the one actually selected, which may differ from the
// one asked for; callers should go on with the result. Without a list the preset comes back
// unchanged.
int MatrixPage::ListPreset(int preset)
{
    auto* presets = Ctl<MComboBox>(ids::matrix::kPresetCombo);
    if (!presets) return preset;
    // A stored preset the list does not offer (the new profile's "1") stands
    // for the list's first item, never for the paint mode.
    if (presets->FindData(preset) < 0) {
        presets->SetCurSel(0);
        return int(presets->GetCurData());
    }
    presets->SelectData(preset);
    return preset;
}

// Stores the colour in the current mode's row and returns false when that failed, so callers can
// stop. Swatch and pen change before the row is stored; a refusal runs ShowModeControls, which
// sets the controls from the stored row again.
bool MatrixPage::ApplyColour(COLORREF colour)
{
    if (auto* swatch = Ctl<CColorButton>(ids::matrix::kStoredColourButton))
        swatch->SetColor(colour);
    if (m_mode == 5 || m_mode >= 128)
        if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen))
            screen->SetMatrixScreenColor(colour);
    if (!ChangeRow([colour](LightData& row) { row.color_value = int(colour); })) return false;
    // Behind other tasks too (a pick made then would be stored and never sent);
    // quick repeats share the write that is still waiting.
    if (m_mode != 5 && m_mode < 128) {
        m_host.QueueTaskOnce(ModeTask());
        FollowOwnMode();
    }
    return true;
}

// The colour is put together from all three fields, although only one was edited, and the wheel's
// marker moves to it before it is stored.
bool MatrixPage::ApplyFieldsColour()
{
    const COLORREF colour = pages::ChannelsColour(m_host, kMatrixFields);
    if (auto* palette = Ctl<CirclePalette>(ids::matrix::kPalette)) palette->SetSelectColor(colour);
    return ApplyColour(colour);
}

// In mode 5 the keyboard shows the picture painted on the preview: each
// release of the button on it writes the whole picture to the keyboard.
LONG MatrixPage::OnScreenEdit()
{
    // The cells are copied into the task at this moment, so painting that goes on before the task
    // runs does not alter what this write carries.
    if (m_mode == 5) m_host.QueueTask(Task{TASK_WRITE_MATRIX_COLORS, Picture()});
    return 1;
}

LONG MatrixPage::OnPresetSelect()
{
    auto* presets = Ctl<MComboBox>(ids::matrix::kPresetCombo);
    if (!presets) return 1;
    const int preset = int(presets->GetCurData());
    // A preset the file refuses is streamed nowhere: the list shows the one
    // stored (as last read), and the preview keeps it, as the owner is told.
    if (!pages::Kept(m_host,
                     StoreConfigNumber(m_host.CurrentProfile(), L"matrixlight_preset_mode", preset),
                     [this] { ListPreset(m_preset); }))
        return 1;
    // Remembered only after the file took it: the refusal above needs the earlier value still in
    // m_preset to put the list back.
    m_preset = preset;
    if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen)) screen->SetPresetMode(preset);
    ShowPresetControls();
    m_host.AudioUseChanged();
    return 1;
}

LONG MatrixPage::OnEnableSwitch()
{
    auto* on = Ctl<CSwitchButton>(ids::matrix::kEnableSwitch);
    int mode = 0;
    const bool wanted = on && on->GetCheck();
    // Refused: the switch shows what the file holds, as the owner is told.
    if (!pages::Kept(m_host,
                     pages::SwitchedMode(m_host, wanted, TASK_WRITE_MATRIX_MODE,
                                         L"enable_matrixscreen", kMatrixType, mode),
                     [on, wanted] {
                         if (on) on->SetCheck(wanted ? 0 : 1);
                     }))
        return 1;
    // SwitchedMode fills `mode` with the one to run now, and m_mode takes it only once the change
    // was kept. The controls and the task follow from m_mode.
    m_mode = mode;
    ShowModeControls();
    m_host.QueueTask(ModeTask());
    m_host.AudioUseChanged();
    return 1;
}

LONG MatrixPage::OnModeSelect(UINT code)
{
    if (code != 2) return 1;
    auto* modes = Ctl<MComboBox>(ids::matrix::kModeCombo);
    if (!modes) return 1;
    // Two values are stored for a pick, first the active mode, then the enable flag, as choosing a
    // mode also turns the screen on. When the first is refused the second is not tried.
    const int chosen = int(modes->GetCurData());
    // A mode the file refuses is sent nowhere: the list shows the mode
    // stored, as the owner is told.
    if (!pages::Kept(m_host,
                     m_host.StoreActiveLightMode(kMatrixType, chosen) &&
                         m_host.StoreConfig(TASK_WRITE_MATRIX_MODE, L"enable_matrixscreen", L"1"),
                     [this, modes] { modes->SelectData(m_listed); }))
        return 1;
    m_listed = chosen;
    // Streaming is cleared before m_mode changes and set again only in the branch for 128, so
    // there is no moment at which a mode of the keyboard's own is current while streaming is still
    // on.
    m_streaming = 0;
    m_mode = chosen;
    ShowModeControls();
    auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen);
    auto* presets = Ctl<MComboBox>(ids::matrix::kPresetCombo);
    if (m_mode == 128) {
        m_streaming = 1;
        if (screen && presets) screen->SetPresetMode(int(presets->GetCurData()));
    } else if (m_mode == 5) {
        if (screen) screen->SetPresetMode(1);
        m_host.QueueTask(ModeTask());
        m_host.QueueTask(Task{TASK_READ_MATRIX_COLORS, {}});
    } else {
        PreviewOwnMode(screen, m_host.CurrentProfile(), m_mode);
        m_host.QueueTask(ModeTask());
    }
    if (auto* on = Ctl<CSwitchButton>(ids::matrix::kEnableSwitch)) on->SetCheck(1);
    // After ShowModeControls, which showed the speed controls by the caps; a music preset needs
    // them hidden again.
    ShowPresetControls();
    m_host.AudioUseChanged();
    return 1;
}

// The preview of a mode the keyboard runs by itself follows the row's colour,
// rainbow and brightness as they change (the painted picture of mode 5 stays
// as painted). `brightnessLimit`: the keyboard's, 0 when it names none.
void MatrixPage::FollowOwnMode() const
{
    // Colour, rainbow and brightness are read from the stored row, so callers must have stored
    // their change before they call this.
    const int mode = m_mode, profile = m_host.CurrentProfile();
    const int brightnessLimit = m_host.Device().matrixBrightnessLimit;
    auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen);
    LightData row;
    if (!screen || mode == 5 || mode >= 128 || !Db().GetLight(profile, kMatrixType, mode, row))
        return;
    auto* slider = Ctl<MSlider>(ids::matrix::kBrightnessSlider);
    const int limit =
        brightnessLimit > 0 ? brightnessLimit : (slider ? slider->GetMaxProgress() : 100);
    if (row.config_func & 0x01) screen->SetBrightness(PreviewBrightness(row.brightness, limit));
    screen->SetMatrixScreenColorful(row.colorful == 1 && (row.config_func & 0x20) != 0);
    screen->SetMatrixScreenColor(COLORREF(row.color_value));
    // An animated preview takes the new settings from the calls above. Only the steady one, preset
    // 0, has cells coloured by hand, which must be set again: a new colour in mode 0 repaints
    // them, while mode 2 runs animation 6 and needs no more.
    if (screen->GetPresetMode() == 0) PreviewOwnMode(screen, profile, mode);
}

// Applies the change to the row of m_mode and stores it. On refusal the controls go back to the
// stored row and the result is false; the handlers then return before they queue a task or touch
// the preview.
bool MatrixPage::ChangeRow(const std::function<void(LightData&)>& change)
{
    return pages::ChangeLightRow(m_host, kMatrixType, m_mode, change,
                                 [this] { ShowModeControls(); });
}

LONG MatrixPage::OnColourfulCheck()
{
    LightData row;
    bool unread = false;
    if (!Db().GetLight(m_host.CurrentProfile(), kMatrixType, m_mode, row, &unread)) {
        // A read that failed is told to the owner and the controls are set back; a row that simply
        // does not exist ends the call quietly.
        if (unread) pages::Refused(m_host, [this] { ShowModeControls(); });
        return 1;
    }
    auto* colourful = Ctl<CCheckButton>(ids::matrix::kColourfulCheck);
    const int on = colourful && colourful->GetCheck() ? 1 : 0;
    row.colorful = on;
    // Unticking makes the row's kept colour visible again in fields, wheel and swatch. ApplyColour
    // stores that same colour, so the store below, which writes the whole row read above, does not
    // undo it.
    if (!on) {
        const COLORREF colour = COLORREF(row.color_value);
        pages::ShowChannels(m_host, kMatrixFields, colour);
        if (auto* palette = Ctl<CirclePalette>(ids::matrix::kPalette))
            palette->SetSelectColor(colour);
        // Refused, it was told and the controls show the stored row.
        if (!ApplyColour(colour)) return 1;
    }
    if (!pages::Kept(m_host, m_host.StoreLight(kMatrixType, m_mode, row),
                     [this] { ShowModeControls(); }))
        return 1;
    // In mode 5 the task is queued too, but FollowOwnMode returns at once and the painted picture
    // stays. The preset mode queues nothing and changes the preview alone.
    if (m_mode < 128) {
        m_host.QueueTask(ModeTask());
        FollowOwnMode();
    } else if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen)) {
        screen->SetMatrixScreenColorful(on == 1);
    }
    ShowRainbowChoice(m_host, on == 1);
    return 1;
}

// A single colour was picked: the rainbow check goes off.
void MatrixPage::EndColourful()
{
    auto* colourful = Ctl<CCheckButton>(ids::matrix::kColourfulCheck);
    if (!colourful || !colourful->GetCheck()) return;
    // The check must be off before the handler runs, as it reads its state from there. When it is
    // off already the method has returned, which saves a second store.
    colourful->SetCheck(0);
    OnColourfulCheck();
}

// The wheel's marker follows a colour that the wheel did not pick itself.
void MatrixPage::PickColour(COLORREF colour, bool fromWheel)
{
    pages::ShowChannels(m_host, kMatrixFields, colour);
    if (!fromWheel)
        if (auto* palette = Ctl<CirclePalette>(ids::matrix::kPalette))
            palette->SetSelectColor(colour);
    // The colour is stored before the rainbow ends: OnColourfulCheck reads the row and shows its
    // colour, so the other order would put the old colour back into the fields. A refused colour
    // leaves the rainbow as it was.
    if (ApplyColour(colour)) EndColourful();
}

LONG MatrixPage::OnPaletteColour()
{
    // The wheel's marker already stands on the picked colour, hence true: it is not set again.
    if (auto* palette = Ctl<CirclePalette>(ids::matrix::kPalette))
        PickColour(palette->GetSelectColor(), true);
    return 1;
}

LONG MatrixPage::OnDefaultColour(UINT id)
{
    if (auto* swatch = Ctl<CColorButton>(id)) PickColour(swatch->GetColor(), false);
    return 1;
}

LONG MatrixPage::OnChannelEdited(UINT id, UINT code)
{
    if (code != 26) return 1;
    // The edited field is clamped first, since ApplyFieldsColour reads the fields right after it.
    ClampChannelField(Ctl<MEdit>(id));
    if (ApplyFieldsColour()) EndColourful();
    return 1;
}

LONG MatrixPage::OnBrightnessSlider()
{
    auto* slider = Ctl<MSlider>(ids::matrix::kBrightnessSlider);
    if (!slider) return 1;
    const int brightness = slider->GetProgress();
    if (!ChangeRow([brightness](LightData& row) { row.brightness = brightness; })) return 1;
    // Below 128 the keyboard gets the new brightness through the mode task. In the preset mode
    // only the preview changes, because its frames are what the keyboard shows.
    if (m_mode < 128) {
        m_host.QueueTask(ModeTask());
        FollowOwnMode();
    } else if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen)) {
        const int limit = m_host.Device().matrixBrightnessLimit > 0
                              ? m_host.Device().matrixBrightnessLimit
                              : slider->GetMaxProgress();
        screen->SetBrightness(PreviewBrightness(brightness, limit));
    }
    return 1;
}

LONG MatrixPage::OnSpeedSlider()
{
    auto* slider = Ctl<MSlider>(ids::matrix::kSpeedSlider);
    if (!slider) return 1;
    const int speed = slider->GetProgress();
    if (!ChangeRow([speed](LightData& row) { row.speed = speed; })) return 1;
    // Below 128 the speed goes to the keyboard alone; FollowOwnMode carries colour, rainbow and
    // brightness but no speed, so it is not called here.
    if (m_mode < 128)
        m_host.QueueTask(ModeTask());
    else if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen))
        screen->SetAnimationSpeed(float(speed));
    return 1;
}

LONG MatrixPage::OnDirectionRadio(UINT id)
{
    // Indexed by the radio's place and giving the stored direction: left is 1, right 0, top 2,
    // bottom 3. The id must be one of the four radios', as the offset is not checked.
    const int directions[] = {1, 0, 2, 3};
    const int direction = directions[id - ids::matrix::kDirectionRadioFirst];
    if (!ChangeRow([direction](LightData& row) { row.direction = direction; })) return 1;
    m_host.QueueTask(ModeTask());
    return 1;
}

LONG MatrixPage::OnAmplitudeSlider()
{
    auto* slider = Ctl<MSlider>(ids::matrix::kAmplitudeSlider);
    if (!slider) return 1;
    const int amplitude = slider->GetProgress();
    // Refused, the slider shows the amplitude stored (as last read) and the
    // preview keeps it, as the owner is told.
    if (!pages::Kept(
            m_host, StoreConfigNumber(m_host.CurrentProfile(), L"matrixlight_amplitude", amplitude),
            [this, slider] { slider->SetProgress(m_amplitude); }))
        return 1;
    // Set only after the store was kept, because the refusal above shows the earlier value from
    // here. The amplitude acts on the preview's animation, so no task is queued.
    m_amplitude = amplitude;
    if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen))
        screen->SetAudioAmplitude(float(amplitude));
    return 1;
}

Task MatrixPage::ModeTask() const
{
    return Task{TASK_WRITE_MATRIX_MODE, ModeWrite()};
}

// The task is given the profile and neither mode, colour nor speed, so whatever should reach the
// keyboard has to be in the database before the task is queued.
MatrixModeData MatrixPage::ModeWrite() const
{
    return MatrixModeData{m_host.CurrentProfile()};
}

// Copies the id and colour of each cell, so the result does not depend on the preview afterwards.
// Without a preview the list is empty.
MatrixColoursData MatrixPage::Picture() const
{
    MatrixColoursData picture;
    if (auto* screen = Ctl<MatrixScreen>(ids::matrix::kScreen))
        for (const MATRIXITEM_INFO* cell : screen->GetKeyItems())
            picture.cells.push_back({cell->id, cell->color});
    return picture;
}

// Sets mode, list, switch and controls from the database again, without storing anything or
// queuing a task.
void MatrixPage::ShowTakenBack()
{
    CString enabled;
    const int profile = m_host.CurrentProfile();
    // The screen counts as on unless a flag was read and its number is 0: a missing flag or "1"
    // means on, "0" or a text without a number means off. When off, mode 0 is shown in place of
    // the profile's active mode.
    const bool on =
        !Db().GetConfigValue(profile, L"enable_matrixscreen", enabled) || _wtoi(enabled) != 0;
    m_mode = on ? Db().GetActiveLightMode(profile, kMatrixType) : 0;
    if (auto* modes = Ctl<MComboBox>(ids::matrix::kModeCombo)) modes->SelectData(m_mode);
    if (auto* onSwitch = Ctl<CSwitchButton>(ids::matrix::kEnableSwitch))
        onSwitch->SetCheck(on ? 1 : 0);
    ShowModeControls();
    m_host.AudioUseChanged();
}
