// The lighting page (page panel 71): light zones, their modes with
// brightness, speed, direction and colour, the five user modes coloured key by
// key on the keyboard picture, and the live key colours.
#include "pages/LightingPage.h"
#include "pages/Refusal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CSwitchButton.h"
#include "CirclePalette.h"
#include "ColorModel.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MSlider.h"
#include "MText.h"
#include "TabCtrlEx.h"
#include "device/DeviceInfo.h"
#include "pages/EffectSampling.h"
#include "pages/PageControls.h"
#include "pages/ShownLightRow.h"
#include "pages/ids/LightingIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

using namespace WEXA;

namespace {

using pages::As;

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

// Capability bits of a light mode (config_func).
enum : int {
    kCapBrightness = 0x01,
    kCapSpeed = 0x02,
    kCapLeftRight = 0x04,
    kCapUpDown = 0x08,
    kCapColour = 0x10,
    kCapSingleColour = 0x20,
    kCapUserMode = 0x100,
};

const int kFirstUserMode = 128;
const int kLastUserMode = 132;

const COLORREF kPresetColours[] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFF0000,
                                   0xFFFF00, 0xFF00FF, 0xFFFFFF, 0xFF00FF};

// One default light row: zone, mode, name text id, capability bits.
struct SeedRow
{
    int type, mode, name, caps;
};

// The modes' names are runs of texts, one text a mode from mode 0.
static_assert(texts::kLightMode20OfTheKeys - texts::kLightMode0OfTheKeys == 20);
static_assert(texts::kLightMode4OfZone1 - texts::kLightMode0OfZone1 == 4);
static_assert(texts::kLightMode4OfZone2 - texts::kLightMode0OfZone2 == 4);

std::vector<SeedRow> DefaultLightRows(int deviceType)
{
    std::vector<SeedRow> rows;
    for (int mode = 0; mode <= 20; ++mode) {
        int caps = 0x33;
        if (mode == 0)
            caps = 0x00;
        else if (mode == 2 || mode == 6 || mode == 12)
            caps = 0x03;
        else if (mode == 4)
            caps = 0x31;
        rows.push_back({0, mode, texts::kLightMode0OfTheKeys + mode, caps});
    }
    for (int mode = 128; mode <= 132; ++mode)
        rows.push_back({0, mode, texts::kPerKeyUserModes, 0x111});
    const int zone1[] = {0x33, 0x33, 0x03, 0x33, 0x31};
    for (int mode = 0; mode <= 4; ++mode)
        rows.push_back({1, mode, texts::kLightMode0OfZone1 + mode, zone1[mode]});
    const int zone2[] = {0x33, 0x33, 0x03, 0x33, deviceType == 103 ? 0x11 : 0x31};
    for (int mode = 0; mode <= 4; ++mode)
        rows.push_back({2, mode, texts::kLightMode0OfZone2 + mode, zone2[mode]});
    const int zone10[] = {0x33, 0x33, 0x03, 0x33, 0x31};
    for (int mode = 0; mode <= 4; ++mode)
        rows.push_back({10, mode, texts::kLightMode0OfZone2 + mode, zone10[mode]});
    return rows;
}

// The user mode (128-132) the user chose last in the profile: kept apart from
// the active mode, which a built-in mode takes over. 128 when none was chosen
// (databases of earlier versions have no such value).
const wchar_t kUserModeKey[] = L"user_light_mode";

int ChosenUserMode(int profile)
{
    CString value;
    Db().GetConfigValue(profile, kUserModeKey, value);
    const int mode = _wtoi(value);
    return mode >= kFirstUserMode && mode <= kLastUserMode ? mode : kFirstUserMode;
}

// The full colour of a hue (0-360 degrees).
COLORREF HueColour(double degrees)
{
    const double h = std::fmod(std::max(0.0, degrees), 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
        case 0: r = 1, g = x; break;
        case 1: r = x, g = 1; break;
        case 2: g = 1, b = x; break;
        case 3: g = x, b = 1; break;
        case 4: r = x, b = 1; break;
        default: r = 1, b = x; break;
    }
    return RGB(BYTE(std::lround(r * 255)), BYTE(std::lround(g * 255)), BYTE(std::lround(b * 255)));
}

bool LightingOn(int profile)
{
    CString value;
    Db().GetConfigValue(profile, L"enable_light", value);
    return value == L"1";
}

// What the picture shows of a zone's built-in mode: nothing lit (the lighting
// off, mode 0, no row, or a user mode, whose colours are the keys' own), its
// single colour, or the hues in a row: a mode without a colour of its own
// runs through them, and so does one whose rainbow is ticked. Every mode
// that has a brightness, a user mode too, shows at it (a fraction of the
// zone's limit, as the matrix preview shows its own).
struct ZoneLook
{
    bool lit = false;
    bool rainbow = false;
    COLORREF colour = 0;
    float brightness = 1.0f;
};

ZoneLook LookOfZone(int profile, int zone, int brightnessLimit)
{
    ZoneLook look;
    const int mode = LightingOn(profile) ? Db().GetActiveLightMode(profile, zone) : 0;
    LightData row;
    if (mode <= 0 || !Db().GetLight(profile, zone, mode, row)) return look;
    if (row.config_func & kCapBrightness)
        look.brightness = PreviewBrightness(row.brightness, brightnessLimit);
    if (mode >= kFirstUserMode) return look;
    const bool coloured = (row.config_func & (kCapColour | kCapSingleColour)) != 0;
    look.lit = true;
    look.rainbow = !coloured || (row.colorful == 1 && (row.config_func & kCapSingleColour));
    look.colour = COLORREF(row.color_value);
    return look;
}

// The light strips of a model, by the zone that lights them, at the light
// guides the lighting page's picture draws (key rectangle coordinates; both
// written by scripts/generate-keyboards from one table).
struct StripGuide
{
    int zone;
    RECT rect;
    bool vertical;
};

std::vector<StripGuide> StripGuides(int deviceType)
{
#include "KeyboardStripGuides.inc"
    return {};
}

// The zone whose limits the page's sliders take for a zone (-1: none, the
// sliders keep their maxima): its own, else the second strip's.
int LimitZone(const DeviceInfo& device, int zone)
{
    if (zone == 0 && device.brightnessLimit[0] > 0) return 0;
    if (zone == 1 && device.brightnessLimit[1] > 0) return 1;
    if (device.brightnessLimit[2] > 0) return 2;
    return -1;
}

// With the rainbow ticked the keys take no single colour: the swatch of the
// mode's colour and the colour card are put away until it is unticked, when
// they come back with the colour the mode keeps. A mode that takes no colour
// at all (off, the rainbow wave) offers no colour card, and no heading over
// an empty section.
void ShowRainbowChoice(const PageHost& host, int caps, bool rainbow)
{
    MControl* check = host.Control(ids::light::kColourfulCheck);
    const bool offered = check && check->IsVisible();
    const bool takesColour = (caps & (kCapColour | kCapUserMode)) != 0;
    pages::ShowIds(host, {ids::light::kStoredColourButton}, offered && !rainbow);
    pages::ShowRange(host, ids::light::kColourAreaPicture, ids::light::kDefaultColour7,
                     takesColour && !(offered && rainbow));
    pages::ShowIds(host, {ids::light::kModeLabel}, offered || takesColour);
}

}  // namespace

void LightingPage::EnableColourControls(bool enable) const
{
    for (UINT id : {ids::light::kPalette, ids::light::kRedField, ids::light::kGreenField,
                    ids::light::kBlueField})
        if (MControl* control = Ctl(id)) control->SetEnabled(enable ? 1 : 0);
    for (UINT id = ids::light::kDefaultColourFirst; id <= ids::light::kDefaultColourLast; ++id)
        if (MControl* control = Ctl(id)) control->SetEnabled(enable ? 1 : 0);
}

void LightingPage::Build()
{
    MControl* panel = Ctl(ids::light::kPagePanel);
    if (!panel) return;
    auto* page = static_cast<MPanel*>(panel);
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(page->CreateArea(cls, id, CRect(), title, 1, 1));
    };
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    const Gdiplus::Color dark(0xFF0A0A0A);
    auto text = [&](UINT id, const wchar_t* title, Gdiplus::Color colour, const wchar_t* face,
                    int size, Gdiplus::FontStyle style) {
        auto* label = As<MText>(area(L"MText", id, title));
        if (!label) return label;
        label->SetTextColor(colour);
        if (face) label->SetFont(face, size, style);
        return label;
    };

    if (auto* bkg = As<MPicture>(area(L"MPicture", ids::light::kPageBackgroundPicture))) {
        bkg->SetImage(L"img_area.png", 1);
        bkg->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* zones =
            As<TabCtrlEx>(m_host.MakeControl(panel, L"TabCtrlEx", ids::light::kZoneTab))) {
        zones->SetImage(L"img_item.png", 4);
        zones->SetTextColor(dark);
        zones->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        for (int zone = 0; zone < 3; ++zone)
            zones->AddItem(m_host.Text(texts::kLightingZoneTabKeys + zone), zone);
        zones->SetSelectKeyType(0);
    }
    if (auto* line = As<CArea>(area(L"CArea", ids::light::kSeparatorLineArea)))
        line->SetTransparent(1, 1, 0xE6E6E6);
    for (UINT id : {ids::light::kControl120, ids::light::kControl121})
        if (auto* round = As<CRoundArea>(area(L"CRoundArea", id)))
            round->SetColor(Gdiplus::Color(0xFA515151));
    text(ids::light::kTitleLabel, m_host.Text(texts::kLightingTitle), dark, L"Roboto-Medium", 16,
         Gdiplus::FontStyleBold);
    auto makeSwitch = [&](UINT id) {
        if (auto* button = As<CSwitchButton>(m_host.MakeControl(panel, L"CSwitchButton", id)))
            button->SetImage(L"img_switch_on.png", L"img_switch_off.png", 4);
    };
    makeSwitch(ids::light::kEnableSwitch);
    if (auto* modes =
            As<MComboBox>(m_host.MakeControl(panel, L"MComboBox", ids::light::kModeCombo))) {
        modes->SetImage(L"img_combobox.png", 4);
        modes->SetTextColor(theme);
    }
    text(ids::light::kLiveColoursSwitchLabel, m_host.Text(texts::kLightingLiveColoursSwitch), theme,
         nullptr, 0, Gdiplus::FontStyleRegular);
    makeSwitch(ids::light::kLiveColoursSwitch);
    text(ids::light::kModeLabel, m_host.Text(texts::kLightingModeLabel), dark, L"Roboto-Bold", 14,
         Gdiplus::FontStyleBold);
    if (auto* label = text(ids::light::kPerKeyTitleLabel, m_host.Text(texts::kLightingPerKeyTitle),
                           dark, L"Roboto-Medium", 16, Gdiplus::FontStyleBold))
        label->SetVisible(0);
    if (auto* userModes =
            As<MComboBox>(m_host.MakeControl(panel, L"MComboBox", ids::light::kUserModeCombo))) {
        userModes->SetImage(L"img_combobox.png", 4);
        userModes->SetTextColor(theme);
        for (int n = 0; n < 5; ++n)
            userModes->AddItem(m_host.Text(texts::kPerKeyUserMode1 + n), kFirstUserMode + n);
        userModes->SetCurSel(0);
        userModes->SetVisible(0);
    }
    if (auto* shown = As<CColorButton>(
            m_host.MakeControl(panel, L"CColorButton", ids::light::kStoredColourButton))) {
        shown->SetColor(0x0000FF);
        shown->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    }
    if (auto* colourful =
            As<CCheckButton>(m_host.MakeControl(panel, L"CCheckButton", ids::light::kColourfulCheck,
                                                m_host.Text(texts::kColourfulCheck)))) {
        colourful->SetTextColor(theme);
        colourful->SetImage(L"btn_checkbox.png", 8);
    }
    text(ids::light::kColourLabel, m_host.Text(texts::kColourLabel), theme, nullptr, 0,
         Gdiplus::FontStyleRegular);
    if (auto* bkg = As<MPicture>(area(L"MPicture", ids::light::kColourAreaPicture))) {
        bkg->SetImage(L"img_area.png", 1);
        bkg->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* wheel =
            As<CirclePalette>(m_host.MakeControl(panel, L"CirclePalette", ids::light::kPalette)))
        wheel->SetImage(L"img_palette.png", 1);
    const wchar_t* channels[] = {L"R", L"G", L"B"};
    for (int c = 0; c < 3; ++c)
        text(ids::light::kLabel142 + UINT(c), channels[c], theme, nullptr, 0,
             Gdiplus::FontStyleRegular);
    for (UINT id = ids::light::kRedField; id <= ids::light::kBlueField; ++id) {
        if (auto* field = As<MEdit>(m_host.MakeControl(panel, L"MEdit", id, L""))) {
            field->SetImage(L"img_edit.png", 4);
            field->SetTextColor(theme);
            field->SetEditBKColor(0xFFFFFF);
            field->SetAlignment(1);
        }
    }
    for (UINT id = ids::light::kDefaultColourFirst; id <= ids::light::kDefaultColourLast; ++id) {
        if (auto* preset = As<CColorButton>(m_host.MakeControl(panel, L"CColorButton", id))) {
            preset->SetGroupName(L"IDC_LIGHT_STC_DEFAULTCOLOR");
            preset->SetColor(kPresetColours[id - ids::light::kDefaultColourFirst]);
        }
    }
    text(ids::light::kBrightnessLabel, m_host.Text(texts::kBrightnessLabel), dark, L"Roboto-Medium",
         16, Gdiplus::FontStyleBold);
    for (UINT id : {ids::light::kBrightnessSlider, ids::light::kSpeedSlider}) {
        if (auto* slider = As<MSlider>(m_host.MakeControl(panel, L"MSlider", id))) {
            slider->SetTextColor(Gdiplus::Color(0xFF4977E4));
            slider->SetProgress(id == ids::light::kBrightnessSlider ? 50 : 5);
        }
        if (id == ids::light::kBrightnessSlider)
            text(ids::light::kSpeedLabel, m_host.Text(texts::kSpeedLabel), dark, L"Roboto-Medium",
                 16, Gdiplus::FontStyleBold);
    }
    text(ids::light::kDirectionLabel, m_host.Text(texts::kDirectionLabel), theme, nullptr, 0,
         Gdiplus::FontStyleRegular);
    const wchar_t* arrows[] = {L"img_direction_left.png", L"img_direction_right.png",
                               L"img_direction_top.png", L"img_direction_bottom.png"};
    for (UINT id = ids::light::kDirectionRadioFirst; id <= ids::light::kDirectionRadioLast; ++id) {
        if (auto* radio = As<CRadioButton>(m_host.MakeControl(panel, L"CRadioButton", id))) {
            radio->SetImage(arrows[id - ids::light::kDirectionRadioFirst], 8);
            radio->SetGroupName(L"GROUP_LIGHT_DIRECTION");
        }
    }
    if (auto* apply = As<MButton>(m_host.MakeControl(panel, L"MButton", ids::light::kApplyButton,
                                                     m_host.Text(texts::kApplyButton)))) {
        apply->SetImage(L"img_button.png", 4);
        apply->SetTextColor(theme);
    }
    COLORREF start = 0x0000FF;
    if (auto* wheel = Ctl<CirclePalette>(ids::light::kPalette)) start = wheel->GetSelectColor();
    ShowColourFields(start);
}

void LightingPage::Layout(CRect client) const
{
    const int W = client.right, H = client.bottom;
    const pages::Place places[] = {
        {ids::light::kPageBackgroundPicture, 280, 350, W - 2, 2},
        {ids::light::kZoneTab, 306, 306, 466, 177},
        {ids::light::kLiveColoursSwitchLabel, 320, 80, 400, 60},
        {ids::light::kLiveColoursSwitch, 400, 80, 460, 60},
        {ids::light::kSeparatorLineArea, 466, 305, 467, 30},
        {ids::light::kTitleLabel, 500, 300, 800, 264},
        {ids::light::kModeCombo, 500, 264, 800, 228},
        {ids::light::kBrightnessLabel, 500, 200, 730, 170},
        {ids::light::kBrightnessSlider, 502, 170, 800, 130},
        {ids::light::kSpeedLabel, 500, 120, 730, 90},
        {ids::light::kSpeedSlider, 502, 90, 800, 50},
        {ids::light::kModeLabel, 860, 300, 1160, 264},
        {ids::light::kPerKeyTitleLabel, 500, 130, 730, 94},
        {ids::light::kUserModeCombo, 502, 100, 800, 64},
    };
    pages::PlaceFromBottom(m_host, places, H);
    pages::PlaceColourCard(
        m_host,
        {ids::light::kColourfulCheck, ids::light::kStoredColourButton,
         ids::light::kColourAreaPicture, ids::light::kPalette, ids::light::kLabel142,
         ids::light::kRedField, ids::light::kDefaultColourFirst},
        860, H - 250);
}

void LightingPage::SeedDefaultModes()
{
    DeviceDataDB& db = m_host.Database();
    const int profile = m_host.CurrentProfile();
    // Count and inserts as one change, under the database's lock: two threads
    // loading the page at once seed the rows once, and a failure part way
    // leaves none.
    DeviceDataDB::Batch batch(db);
    if (db.CountLights(profile) >= 1) return;
    bool seeded = true;
    for (const SeedRow& seed : DefaultLightRows(m_host.DeviceType())) {
        seeded = db.AddLight(NewLightRow(profile, Decimal(seed.name), seed.type, seed.mode, 200,
                                         seed.caps)) != 0;
        if (!seeded) return;
    }
    for (int zone = 0; seeded && zone < 3; ++zone) seeded = db.SetActiveLightMode(profile, zone, 1);
    if (seeded) batch.Commit();
}

void LightingPage::LoadModes()
{
    SeedDefaultModes();
    auto* brightness = Ctl<MSlider>(ids::light::kBrightnessSlider);
    auto* speed = Ctl<MSlider>(ids::light::kSpeedSlider);
    const int limitZone = LimitZone(m_host.Device(), m_zone);
    if (limitZone >= 0) {
        if (brightness) brightness->SetMaxProgress(m_host.Device().brightnessLimit[limitZone]);
        if (speed) speed->SetMaxProgress(m_host.Device().speedLimit[limitZone]);
    }
    if (auto* zones = Ctl<TabCtrlEx>(ids::light::kZoneTab)) {
        zones->SetItemText(
            2, m_host.Text(m_host.DeviceType() == 102 ? texts::kLightingZoneTabZone2Device
                                                      : texts::kLightingZoneTabZone2));
        // The zones the keyboard announces.
        zones->SetItemShow(1, m_host.Device().zone1Present ? 1 : 0);
        zones->SetItemShow(2, m_host.Device().zone2Present ? 1 : 0);
    }
    const int profile = m_host.CurrentProfile();
    auto* modes = Ctl<MComboBox>(ids::light::kModeCombo);
    if (modes) {
        modes->DelAllItems();
        std::vector<LightData*> rows;
        Db().GetLights(profile, m_zone, rows);
        for (const LightData* row : rows)
            if (row->mode <= kFirstUserMode)
                modes->AddItem(m_host.Text(_wtoi(row->name)), row->mode);
        FreeRecordList(rows);
    }
    // The active mode of zone 0 may be any of the five user modes (the one the
    // user chose last); the mode list names them all as its user-mode item.
    m_mode = Db().GetActiveLightMode(profile, m_zone);
    m_listed = std::min(m_mode.load(), kFirstUserMode);
    if (modes) modes->SelectData(m_listed);
    if (auto* userModes = Ctl<MComboBox>(ids::light::kUserModeCombo)) {
        const bool user = m_mode >= kFirstUserMode && m_mode <= kLastUserMode;
        userModes->SelectData(user ? m_mode.load() : ChosenUserMode(profile));
    }
    if (auto* on = Ctl<CSwitchButton>(ids::light::kEnableSwitch)) {
        const bool lit = LightingOn(profile);
        on->SetCheck(lit ? 1 : 0);
        if (!lit) m_mode = 0;
    }
    ShowModeControls();
}

bool LightingPage::ChangeRow(const std::function<void(LightData&)>& change)
{
    return pages::ChangeLightRow(m_host, m_zone, m_mode, change, [this] { ShowModeControls(); });
}

void LightingPage::ShowModeControls()
{
    if (m_host.CurrentPage() != ids::main::kLightingTabItem) return;
    LightData row;
    if (!m_shown.Read(Db(), m_host.CurrentProfile(), m_zone, m_mode, row)) return;
    const int caps = row.config_func;
    m_modeCaps = caps;
    const bool hasBrightness = caps & kCapBrightness, hasSpeed = caps & kCapSpeed;
    pages::ShowIds(m_host, {ids::light::kBrightnessLabel, ids::light::kBrightnessSlider},
                   hasBrightness);
    if (auto* slider = Ctl<MSlider>(ids::light::kBrightnessSlider))
        slider->SetProgress(hasBrightness ? row.brightness : 0);
    pages::ShowIds(m_host, {ids::light::kSpeedLabel, ids::light::kSpeedSlider}, hasSpeed);
    if (auto* slider = Ctl<MSlider>(ids::light::kSpeedSlider))
        slider->SetProgress(hasSpeed ? row.speed : 0);
    if (caps & kCapLeftRight) {
        pages::ShowIds(m_host,
                       {ids::light::kDirectionLabel, ids::light::kDirectionRadioFirst,
                        ids::light::kDirectionRadio2},
                       true);
        pages::ShowIds(m_host, {ids::light::kDirectionRadio3, ids::light::kDirectionRadioLast},
                       false);
        if (auto* radio = Ctl<CRadioButton>(row.direction == 1 ? ids::light::kDirectionRadioFirst
                                                               : ids::light::kDirectionRadio2))
            radio->SetCheck(1);
    } else if (caps & kCapUpDown) {
        pages::ShowIds(m_host,
                       {ids::light::kDirectionLabel, ids::light::kDirectionRadio3,
                        ids::light::kDirectionRadioLast},
                       true);
        pages::ShowIds(m_host, {ids::light::kDirectionRadioFirst, ids::light::kDirectionRadio2},
                       false);
        if (auto* radio = Ctl<CRadioButton>(row.direction == 2 ? ids::light::kDirectionRadio3
                                                               : ids::light::kDirectionRadioLast))
            radio->SetCheck(1);
    } else {
        pages::ShowRange(m_host, ids::light::kDirectionLabel, ids::light::kDirectionRadioLast,
                         false);
    }
    if (caps & kCapSingleColour) {
        pages::ShowIds(
            m_host,
            {ids::light::kApplyButton, ids::light::kStoredColourButton, ids::light::kColourfulCheck,
             ids::light::kPerKeyTitleLabel, ids::light::kUserModeCombo},
            true);
        if (auto* shown = Ctl<CColorButton>(ids::light::kStoredColourButton))
            shown->SetColor(COLORREF(row.color_value));
        if (auto* colourful = Ctl<CCheckButton>(ids::light::kColourfulCheck))
            colourful->SetCheck(row.colorful == 1 ? 1 : 0);
    } else {
        pages::ShowIds(
            m_host,
            {ids::light::kApplyButton, ids::light::kStoredColourButton, ids::light::kColourfulCheck,
             ids::light::kPerKeyTitleLabel, ids::light::kUserModeCombo},
            false);
    }
    if (caps & kCapColour) {
        EnableColourControls(true);
        ShowColourFields(row.colorful == 1 ? COLORREF(0x0000FF) : COLORREF(row.color_value));
    } else {
        EnableColourControls(false);
    }
    ShowRainbowChoice(m_host, caps, (caps & kCapSingleColour) && row.colorful == 1);
    auto* picture = m_host.KeyboardPicture();
    if (caps & kCapUserMode) {
        pages::ShowIds(
            m_host,
            {ids::light::kPerKeyTitleLabel, ids::light::kUserModeCombo, ids::light::kApplyButton},
            true);
        if (picture) {
            picture->EnableFrameSelect(1);
            picture->ResetAllItemCheck(0);
            // The picture shows the mode's stored colours: the next key press
            // or colour pick saves what it shows as the whole set.
            ShowStoredUserKeyColours();
        }
        EnableColourControls(true);
    } else {
        pages::ShowIds(m_host, {ids::light::kPerKeyTitleLabel, ids::light::kUserModeCombo}, false);
        if (caps & kCapColour) EnableColourControls(true);
        if (picture) picture->EnableFrameSelect(0);
        ShowLightingOnPicture();
    }
}

int LightingPage::BrightnessLimit(int zone) const
{
    const int limitZone = LimitZone(m_host.Device(), zone);
    if (limitZone >= 0) return m_host.Device().brightnessLimit[limitZone];
    auto* slider = Ctl<MSlider>(ids::light::kBrightnessSlider);
    return slider ? slider->GetMaxProgress() : 100;
}

void LightingPage::ShowZonesLight(KeyboardCtrl& picture) const
{
    const int profile = m_host.CurrentProfile();
    // The keys at their mode's brightness; mirrored colours are the
    // keyboard's own, shown as it reports them.
    picture.SetLightBrightness(
        m_host.LiveKeyColours() ? 1.0f : LookOfZone(profile, 0, BrightnessLimit(0)).brightness);
    std::vector<LIGHT_STRIP> strips;
    const ZoneLook zones[] = {ZoneLook(), LookOfZone(profile, 1, BrightnessLimit(1)),
                              LookOfZone(profile, 2, BrightnessLimit(2))};
    for (const StripGuide& guide : StripGuides(m_host.DeviceType())) {
        const ZoneLook& look = zones[guide.zone];
        if (!look.lit) continue;
        LIGHT_STRIP strip;
        strip.rcStrip = guide.rect;
        strip.bVertical = guide.vertical;
        if (look.rainbow)
            for (int hue = 0; hue <= 300; hue += 60) strip.colours.push_back(HueColour(hue));
        else
            strip.colours.push_back(look.colour);
        for (COLORREF& colour : strip.colours) colour = DimColor(colour, look.brightness);
        strips.push_back(std::move(strip));
    }
    picture.SetLightStrips(std::move(strips));
}

void LightingPage::ShowStoredUserKeyColours()
{
    auto* picture = m_host.KeyboardPicture();
    if (!picture) return;
    ShowZonesLight(*picture);
    picture->ResetAllItemsColor(0);
    std::vector<UserLightRgbData*> colours;
    Db().GetUserLightRgb(m_host.CurrentProfile(), m_mode, colours);
    for (const UserLightRgbData* colour : colours)
        picture->SetKeyColor(colour->key_code, COLORREF(colour->key_rgb));
    FreeRecordList(colours);
    picture->UpdateControl(1, 0);
}

void LightingPage::ShowLightingOnPicture()
{
    auto* picture = m_host.KeyboardPicture();
    if (!picture) return;
    ShowZonesLight(*picture);
    picture->SetKeyboardCtrlMode(103);
    // The user mode being coloured shows its own colours; mirrored colours
    // are the keyboard's, written by the worker.
    if ((m_zone == 0 && m_mode >= kFirstUserMode) || m_host.LiveKeyColours()) {
        picture->UpdateControl(1, 0);
        return;
    }
    const int profile = m_host.CurrentProfile();
    const int mode = LightingOn(profile) ? Db().GetActiveLightMode(profile, 0) : 0;
    const ZoneLook look = LookOfZone(profile, 0, BrightnessLimit(0));
    std::vector<UserLightRgbData*> colours;
    if (mode >= kFirstUserMode) Db().GetUserLightRgb(profile, mode, colours);
    // The keys change colour in one step under the key lock: a paint between
    // clearing them and lighting them again (this runs on the worker too,
    // after each write) would show the keyboard unlit for a moment.
    picture->EnterCriSec();
    std::vector<KEY_INFO*> keys = picture->GetKeyItems();
    if (look.lit) {
        int left = INT_MAX, right = INT_MIN;
        for (const KEY_INFO* key : keys) {
            left = std::min(left, int(key->rcKey.left + key->rcKey.right) / 2);
            right = std::max(right, int(key->rcKey.left + key->rcKey.right) / 2);
        }
        for (KEY_INFO* key : keys) {
            const int middle = int(key->rcKey.left + key->rcKey.right) / 2;
            key->crKey = look.rainbow
                             ? HueColour(300.0 * (middle - left) / std::max(1, right - left))
                             : look.colour;
        }
    } else {
        for (KEY_INFO* key : keys) key->crKey = 0;
        for (const UserLightRgbData* colour : colours)
            picture->SetKeyColor(colour->key_code, COLORREF(colour->key_rgb));
    }
    picture->LeaveCriSec();
    FreeRecordList(colours);
    picture->UpdateControl(1, 0);
}

void LightingPage::ShowColourFields(COLORREF color, bool fromWheel)
{
    // The wheel's marker stands on the colour the fields show; a colour the
    // wheel picked itself keeps the marker where the user put it.
    if (!fromWheel)
        if (auto* wheel = Ctl<CirclePalette>(ids::light::kPalette)) wheel->SetSelectColor(color);
    const int bytes[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int c = 0; c < 3; ++c) {
        MEdit* field = Ctl<MEdit>(ids::light::kRedField + UINT(c));
        // The field being typed in keeps what the user typed.
        if (field && !field->IsEditFocused()) field->SetControlTitle(Decimal(bytes[c]));
    }
}

bool LightingPage::SaveUserKeyColours()
{
    auto* picture = m_host.KeyboardPicture();
    if (!picture) return false;
    std::vector<UserLightRgbData> colours;
    picture->EnterCriSec();
    for (const KEY_INFO* key : picture->GetKeyItems()) {
        UserLightRgbData entry;
        entry.profile = m_host.CurrentProfile();
        entry.userlight_id = m_mode;
        entry.key_code = key->nKeyCode;
        entry.key_rgb = int(key->crKey);
        colours.push_back(entry);
    }
    picture->LeaveCriSec();
    // Refused: the picture shows the colours stored, as the owner is told.
    return pages::Kept(m_host, m_host.StoreUserKeyColours(m_mode, colours),
                       [this] { ShowStoredUserKeyColours(); });
}

bool LightingPage::ApplyColour(COLORREF color)
{
    if (auto* shown = Ctl<CColorButton>(ids::light::kStoredColourButton)) shown->SetColor(color);
    if (m_modeCaps & kCapUserMode) {
        if (auto* picture = m_host.KeyboardPicture()) picture->SetAllSelectColor(color);
        if (!SaveUserKeyColours()) return false;
        QueueOnce(TASK_WRITE_USER_KEY_COLORS);
        return true;
    }
    if (!ChangeRow([color](LightData& row) { row.color_value = int(color); })) return false;
    QueueOnce(TASK_WRITE_LIGHT_MODE);
    ShowLightingOnPicture();
    return true;
}

bool LightingPage::ApplyFieldsColour()
{
    int bytes[3] = {};
    for (int c = 0; c < 3; ++c)
        if (MEdit* field = Ctl<MEdit>(ids::light::kRedField + UINT(c)))
            bytes[c] = FieldNumber(field) & 0xFF;
    const COLORREF color = COLORREF(bytes[0] + bytes[1] * 0x100 + bytes[2] * 0x10000);
    if (auto* wheel = Ctl<CirclePalette>(ids::light::kPalette)) wheel->SetSelectColor(color);
    return ApplyColour(color);
}

void LightingPage::ColourPicked()
{
    // Only a mode that shows the colourful check has one to turn off: in a
    // user mode the hidden check of the mode shown before would otherwise put
    // that mode's colour in place of the one just picked.
    if (!(m_modeCaps & kCapSingleColour)) return;
    auto* colourful = Ctl<CCheckButton>(ids::light::kColourfulCheck);
    if (colourful && colourful->GetCheck()) {
        colourful->SetCheck(0);
        OnColourfulCheck();
    }
}

LONG LightingPage::OnPaletteColour()
{
    auto* wheel = Ctl<CirclePalette>(ids::light::kPalette);
    if (!wheel) return 1;
    const COLORREF color = wheel->GetSelectColor();
    ShowColourFields(color, true);
    if (ApplyColour(color)) ColourPicked();
    return 1;
}

LONG LightingPage::OnDefaultColour(UINT id)
{
    auto* preset = Ctl<CColorButton>(id);
    if (!preset) return 0;
    const COLORREF color = preset->GetColor();
    ShowColourFields(color);
    if (ApplyColour(color)) ColourPicked();
    return 1;
}

LONG LightingPage::OnChannelEdited(UINT id, UINT code)
{
    if (code != 26) return 1;
    auto* field = Ctl<MEdit>(id);
    if (!field) return 1;
    // Read as typed, without closing the field's edit box.
    ClampChannelField(field);
    if (ApplyFieldsColour()) ColourPicked();
    return 1;
}

LONG LightingPage::OnColourfulCheck()
{
    LightData row;
    bool unread = false;
    if (!Db().GetLight(m_host.CurrentProfile(), m_zone, m_mode, row, &unread)) {
        if (unread) pages::Refused(m_host, [this] { ShowModeControls(); });
        return 1;
    }
    auto* colourful = Ctl<CCheckButton>(ids::light::kColourfulCheck);
    row.colorful = colourful && colourful->GetCheck() ? 1 : 0;
    if (!row.colorful) {
        ShowColourFields(COLORREF(row.color_value));
        // Refused, it was told and the controls show the stored row.
        if (!ApplyColour(COLORREF(row.color_value))) return 1;
    }
    if (!pages::Kept(m_host, m_host.StoreLight(m_zone, m_mode, row),
                     [this] { ShowModeControls(); }))
        return 1;
    Queue(TASK_WRITE_LIGHT_MODE);
    ShowRainbowChoice(m_host, row.config_func, row.colorful == 1);
    ShowLightingOnPicture();
    return 1;
}

LONG LightingPage::OnZoneTab()
{
    auto* zones = Ctl<TabCtrlEx>(ids::light::kZoneTab);
    m_zone = zones ? zones->GetCurData() : 0;
    pages::ShowIds(m_host, {ids::light::kLiveColoursSwitchLabel, ids::light::kLiveColoursSwitch},
                   m_zone == 0);
    auto* picture = m_host.KeyboardPicture();
    if (picture) picture->UpdateControl(1, 0);
    LoadModes();
    if (m_zone == 0 && m_mode >= kFirstUserMode) {
        if (picture) picture->SetKeyboardCtrlMode(103);
        Queue(TASK_WRITE_USER_LIGHT_MODE);
        Queue(TASK_READ_USER_KEY_COLORS);
        if (auto* live = Ctl<CSwitchButton>(ids::light::kLiveColoursSwitch)) live->SetCheck(0);
        m_host.SetLiveKeyColours(false);
    } else {
        ShowLightingOnPicture();
    }
    return 1;
}

LONG LightingPage::OnEnableSwitch()
{
    auto* on = Ctl<CSwitchButton>(ids::light::kEnableSwitch);
    int mode = 0;
    const bool wanted = on && on->GetCheck();
    // Refused: the switch shows what the file holds, as the owner is told.
    if (!pages::Kept(m_host,
                     pages::SwitchedMode(m_host, wanted, TASK_WRITE_LIGHT_MODE, L"enable_light",
                                         m_zone, mode),
                     [on, wanted] {
                         if (on) on->SetCheck(wanted ? 0 : 1);
                     }))
        return 1;
    m_mode = mode;
    ShowModeControls();
    ShowLightingOnPicture();
    Queue(TASK_WRITE_LIGHT_MODE);
    return 1;
}

LONG LightingPage::OnLiveColoursSwitch()
{
    auto* live = Ctl<CSwitchButton>(ids::light::kLiveColoursSwitch);
    m_host.SetLiveKeyColours(live && live->GetCheck());
    ShowLightingOnPicture();
    return 1;
}

void LightingPage::PageShown()
{
    // A file another program holds keeps the page as it shows and sends
    // nothing: a row that cannot be read is never sent.
    LightData row;
    bool unread = false;
    if (!Db().GetLight(m_host.CurrentProfile(), m_zone, m_mode, row, &unread) && unread) return;
    ShowModeControls();
    auto* picture = m_host.KeyboardPicture();
    if (m_mode < kFirstUserMode) {
        Queue(TASK_RESEND_LIGHT_MODE);
        ShowLightingOnPicture();
        return;
    }
    if (auto* userModes = Ctl<MComboBox>(ids::light::kUserModeCombo)) userModes->SelectData(m_mode);
    Queue(TASK_WRITE_USER_LIGHT_MODE);
    Queue(TASK_READ_USER_KEY_COLORS);
    if (picture) {
        picture->SetKeyboardCtrlMode(103);
        ShowZonesLight(*picture);
    }
    if (auto* live = Ctl<CSwitchButton>(ids::light::kLiveColoursSwitch)) live->SetCheck(0);
    m_host.SetLiveKeyColours(false);
}

LONG LightingPage::OnModeSelect(UINT code)
{
    if (code != 2) return 0;
    auto* modes = Ctl<MComboBox>(ids::light::kModeCombo);
    // No mode listed or chosen (no profile loaded yet): nothing to store or send;
    // taken as mode 0 it would switch the keyboard's lighting off.
    if (!modes || modes->GetCurSel() < 0) return 1;
    const int before = m_mode;
    m_mode = int(modes->GetCurData());
    if (m_mode >= kFirstUserMode) {
        // The user-mode item stands for the user mode chosen last: the active
        // one, or the one kept while a built-in mode was active.
        const int active = Db().GetActiveLightMode(m_host.CurrentProfile(), m_zone);
        m_mode = active >= kFirstUserMode && active <= kLastUserMode
                     ? active
                     : ChosenUserMode(m_host.CurrentProfile());
    }
    // A mode the file refuses is sent nowhere: the list shows the mode
    // stored, as the owner is told.
    if (!pages::Kept(m_host,
                     m_host.StoreActiveLightMode(m_zone, m_mode) &&
                         m_host.StoreConfig(TASK_WRITE_LIGHT_MODE, L"enable_light", L"1"),
                     [this, before, modes] {
                         m_mode = before;
                         modes->SelectData(m_listed);
                         ShowModeControls();
                     }))
        return 1;
    m_listed = std::min(m_mode.load(), kFirstUserMode);
    ShowModeControls();
    auto* picture = m_host.KeyboardPicture();
    if (m_mode < kFirstUserMode) {
        Queue(TASK_WRITE_LIGHT_MODE);
    } else {
        if (auto* userModes = Ctl<MComboBox>(ids::light::kUserModeCombo))
            userModes->SelectData(m_mode);
        Queue(TASK_WRITE_USER_LIGHT_MODE);
        Queue(TASK_READ_USER_KEY_COLORS);
        if (picture) picture->SetKeyboardCtrlMode(103);
        if (auto* live = Ctl<CSwitchButton>(ids::light::kLiveColoursSwitch)) live->SetCheck(0);
        m_host.SetLiveKeyColours(false);
    }
    if (auto* on = Ctl<CSwitchButton>(ids::light::kEnableSwitch)) on->SetCheck(1);
    if (m_mode < kFirstUserMode)
        ShowLightingOnPicture();
    else if (picture)
        ShowZonesLight(*picture);
    return 1;
}

LONG LightingPage::OnBrightnessSlider()
{
    auto* slider = Ctl<MSlider>(ids::light::kBrightnessSlider);
    if (!ChangeRow([slider](LightData& row) {
            if (slider) row.brightness = slider->GetProgress();
        }))
        return 1;
    Queue(m_mode < kFirstUserMode ? TASK_WRITE_LIGHT_MODE : TASK_WRITE_USER_LIGHT_MODE);
    if (auto* picture = m_host.KeyboardPicture()) ShowZonesLight(*picture);
    return 1;
}

LONG LightingPage::OnSpeedSlider()
{
    auto* slider = Ctl<MSlider>(ids::light::kSpeedSlider);
    if (!ChangeRow([slider](LightData& row) {
            if (slider) row.speed = slider->GetProgress();
        }))
        return 1;
    Queue(TASK_WRITE_LIGHT_MODE);
    return 1;
}

LONG LightingPage::OnDirectionRadio(UINT id)
{
    int direction = 3;
    switch (id) {
        case ids::light::kDirectionRadioFirst: direction = 1; break;
        case ids::light::kDirectionRadio2: direction = 0; break;
        case ids::light::kDirectionRadio3: direction = 2; break;
        default: break;
    }
    if (!ChangeRow([direction](LightData& row) { row.direction = direction; })) return 1;
    Queue(TASK_WRITE_LIGHT_MODE);
    return 1;
}

LONG LightingPage::OnUserModeSelect()
{
    if (auto* picture = m_host.KeyboardPicture()) picture->ResetAllItemCheck(0);
    auto* userModes = Ctl<MComboBox>(ids::light::kUserModeCombo);
    if (!userModes || userModes->GetCurSel() < 0) return 1;
    const int chosen = int(userModes->GetCurData());
    const int profile = m_host.CurrentProfile();
    // Kept as the zone's active mode and as the profile's chosen user mode,
    // stored ahead of the write as every lighting change is: the page and
    // the keyboard come back to it, and a write the keyboard does not confirm
    // puts both back. Refused by the file, it is sent nowhere and the list
    // shows the mode stored, as the owner is told.
    const int active = Db().GetActiveLightMode(profile, m_zone);
    if (!pages::Kept(
            m_host,
            m_host.StoreActiveLightMode(m_zone, chosen) &&
                m_host.StoreConfig(TASK_WRITE_USER_LIGHT_MODE, kUserModeKey, Decimal(chosen)),
            [this, profile, active, chosen, userModes] {
                // Half stored (the file refused the second value): the first
                // is taken back too, so the change is stored whole or not at
                // all.
                if (Db().GetActiveLightMode(profile, m_zone) == chosen && active != chosen)
                    m_host.StoreActiveLightMode(m_zone, active);
                userModes->SelectData(m_mode >= kFirstUserMode && m_mode <= kLastUserMode
                                          ? m_mode.load()
                                          : ChosenUserMode(profile));
            }))
        return 1;
    m_mode = chosen;
    ShowModeControls();
    Queue(TASK_WRITE_USER_LIGHT_MODE);
    Queue(TASK_READ_USER_KEY_COLORS);
    return 1;
}

LONG LightingPage::OnApplyButton()
{
    Queue(m_mode < kFirstUserMode ? TASK_WRITE_LIGHT_MODE : TASK_WRITE_USER_KEY_COLORS);
    return 1;
}

LONG LightingPage::OnKeyClick(UINT code)
{
    if ((code != 2 && code != 5) || m_mode < kFirstUserMode) return 1;
    auto* picture = m_host.KeyboardPicture();
    if (m_host.SelectedKey() > 0) {
        if (SaveUserKeyColours()) Queue(TASK_WRITE_USER_KEY_COLORS);
    }
    EnableColourControls(picture && picture->GetCheckItemCount() > 0);
    return 1;
}

LightModeData LightingPage::ModeWrite() const
{
    return LightModeData{m_host.CurrentProfile(), m_zone};
}

UserKeyColoursData LightingPage::UserColours() const
{
    return UserKeyColoursData{m_host.CurrentProfile(), m_mode};
}

Task LightingPage::TaskOf(int code) const
{
    if (code == TASK_READ_USER_KEY_COLORS || code == TASK_WRITE_USER_KEY_COLORS)
        return Task{code, UserColours()};
    return Task{code, ModeWrite()};
}

void LightingPage::Queue(int code)
{
    m_host.QueueTask(TaskOf(code));
}

void LightingPage::QueueOnce(int code)
{
    m_host.QueueTaskOnce(TaskOf(code));
}
