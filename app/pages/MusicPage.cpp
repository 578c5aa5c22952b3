// The music controls of the effect page (page panel 75): the light-layer
// checks and their colour, and the visualiser's schemes, amplitude and
// brightnesses, stored in the profile's music row.
#include "pages/MusicPage.h"
#include "pages/Refusal.h"

#include <cwchar>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CirclePalette.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MSlider.h"
#include "MText.h"
#include "NimbrelEffect.h"
#include "TabCtrlEx.h"
#include "mainwnd/PageHost.h"
#include "pages/HostControls.h"
#include "pages/NumberField.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"

using namespace WEXA;

namespace {

using pages::As;

using pages::TextItem;

// The second number of each item is the scheme itself: it is what the profile's row keeps in
// foremode and what the visualiser gets. The order here is just the order in the list. The first
// item, 22, is what the box shows after SetCurSel(0), before a row is shown.
const TextItem kForeSchemes[] = {{texts::kMusicForegroundScheme22, 22},
                                 {texts::kMusicScheme1, 1},
                                 {texts::kMusicScheme2, 2},
                                 {texts::kMusicScheme3, 3},
                                 {texts::kMusicScheme4, 4},
                                 {texts::kMusicScheme5, 5},
                                 {texts::kMusicScheme6, 6},
                                 {texts::kMusicScheme7, 7},
                                 {texts::kMusicScheme8, 8},
                                 {texts::kMusicScheme9, 9},
                                 {texts::kMusicScheme10, 10},
                                 {texts::kMusicScheme11, 11}};
// Position and scheme differ here: position 1 carries scheme 6 and position 7 carries scheme 1.
// Code that reads or sets this box therefore has to go through the item's data (GetCurData,
// SelectData), not its index.
const TextItem kBackSchemes[] = {
    {texts::kMusicBackgroundScheme0, 0}, {texts::kMusicScheme6, 6}, {texts::kMusicScheme7, 7},
    {texts::kMusicScheme8, 8},           {texts::kMusicScheme9, 9}, {texts::kMusicScheme11, 11},
    {texts::kMusicScheme10, 10},         {texts::kMusicScheme1, 1}, {texts::kMusicScheme2, 2},
    {texts::kMusicScheme3, 3},           {texts::kMusicScheme4, 4}, {texts::kMusicScheme5, 5}};
// Build creates these same fields as kRedField + i, so the three ids have to be consecutive, in
// the order red, green, blue.
const ColourFields kMusicFields = {ids::music::kRedField, ids::music::kGreenField,
                                   ids::music::kBlueField};
// A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red, 0x0080FF orange
// and 0xFF0000 blue. Build reads nine entries by a fixed count; a change in length has to be made
// there too.
const COLORREF kMusicDefaultColours[] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFF0000,
                                         0xFFFF00, 0xFF00FF, 0xFFFFFF, 0xFF00FF};

// The titles above the page's groups.
const Gdiplus::Color kTitleColour(0xFF0A0A0A);

}  // namespace

// Creates the controls under the effect page's panel with placeholder values, then brings the
// colour controls and the preview to one starting colour. No position is set here, that is
// Layout's work, and the profile's values arrive through LoadLayer.
void MusicPage::Build()
{
    const pages::HostControls kept(m_host);
    MControl* page = kept.Ctl(ids::effect::kPagePanel);
    if (!page) return;
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return kept.Area(page, cls, id, title);
    };
    auto make = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return kept.Make(page, cls, id, title);
    };
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    auto text = [&](UINT id, const wchar_t* title) {
        if (auto* label = As<MText>(area(L"MText", id, title))) label->SetTextColor(theme);
    };
    auto heading = [&](UINT id, int textId) {
        if (auto* label = As<MText>(area(L"MText", id, m_host.Text(textId)))) {
            label->SetTextColor(kTitleColour);
            label->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        }
    };
    // Fills a list with the shown text and the scheme number behind it, then selects the first
    // item so that the box is not blank until ShowRow selects the stored scheme.
    auto combo = [&](UINT id, const TextItem* items, size_t count) {
        if (auto* box = As<MComboBox>(make(L"MComboBox", id))) {
            box->SetImage(L"img_combobox.png", 4);
            box->SetTextColor(theme);
            for (size_t i = 0; i < count; ++i)
                box->AddItem(m_host.Text(items[i].textId), items[i].data);
            box->SetCurSel(0);
        }
    };
    // Each slider runs from 0 to 100. The brightnesses are stored as they stand, the amplitude at
    // ten times the position, so its starting 60 stands for a stored 600.
    auto slider = [&](UINT id, int position) {
        if (auto* bar = As<MSlider>(make(L"MSlider", id))) {
            bar->SetTextColor(theme);
            bar->SetMinProgress(0);
            bar->SetMaxProgress(100);
            bar->SetProgress(position);
        }
    };

    if (auto* back = As<CRoundArea>(area(L"CRoundArea", ids::music::kLayerPanelArea)))
        back->SetColor(Gdiplus::Color(0xC80F171D));
    // The caption is found by the check's distance from the first one, so the layer text ids must
    // run in the same order as the check ids.
    for (UINT id = ids::music::kLayerCheckFirst; id <= ids::music::kLayerCheckLast; ++id) {
        if (auto* check = As<CCheckButton>(
                make(L"CCheckButton", id,
                     m_host.Text(texts::kMusicLayer1 + int(id - ids::music::kLayerCheckFirst))))) {
            check->SetTextColor(theme);
            check->SetImage(L"btn_checkbox.png", 8);
        }
    }
    if (auto* swatch = As<CColorButton>(make(L"CColorButton", ids::music::kColourSwatch))) {
        swatch->SetColor(0x0000FF);
        swatch->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    }
    if (auto* colourful = As<CCheckButton>(make(L"CCheckButton", ids::music::kColourfulCheck,
                                                m_host.Text(texts::kColourfulCheck)))) {
        colourful->SetTextColor(theme);
        colourful->SetImage(L"btn_checkbox.png", 8);
    }
    text(ids::music::kColourLabel, m_host.Text(texts::kColourLabel));
    if (auto* background = As<MPicture>(area(L"MPicture", ids::music::kColourAreaPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* palette = As<CirclePalette>(make(L"CirclePalette", ids::music::kPalette)))
        palette->SetImage(L"img_palette.png", 1);
    const wchar_t* channels[] = {L"R", L"G", L"B"};
    for (UINT i = 0; i < 3; ++i) text(ids::music::kLabel178 + i, channels[i]);
    for (UINT i = 0; i < 3; ++i) {
        if (auto* field = As<MEdit>(make(L"MEdit", ids::music::kRedField + i))) {
            field->SetImage(L"img_edit.png", 4);
            field->SetTextColor(theme);
            field->SetEditBKColor(0xFFFFFF);
            field->SetAlignment(DT_CENTER);
        }
    }
    for (UINT i = 0; i < 9; ++i) {
        if (auto* swatch =
                As<CColorButton>(make(L"CColorButton", ids::music::kDefaultColourFirst + i))) {
            swatch->SetGroupName(L"IDC_LIGHT_STC_DEFAULTCOLOR");
            swatch->SetColor(kMusicDefaultColours[i]);
        }
    }
    heading(ids::music::kForegroundLabel, texts::kMusicForegroundLabel);
    combo(ids::music::kForegroundModeCombo, kForeSchemes,
          sizeof(kForeSchemes) / sizeof(kForeSchemes[0]));
    text(ids::music::kAmplitudeLabel, m_host.Text(texts::kMusicAmplitudeLabel));
    slider(ids::music::kAmplitudeSlider, 60);
    heading(ids::music::kBackgroundLabel, texts::kMusicBackgroundLabel);
    combo(ids::music::kBackgroundModeCombo, kBackSchemes,
          sizeof(kBackSchemes) / sizeof(kBackSchemes[0]));
    text(ids::music::kBackgroundBrightnessLabel,
         m_host.Text(texts::kMusicBackgroundBrightnessLabel));
    slider(ids::music::kBackgroundBrightnessSlider, 100);
    text(ids::music::kBrightnessLabel, m_host.Text(texts::kBrightnessLabel));
    slider(ids::music::kLightBrightnessSlider, 100);

    // The single colour starts as the swatch shows it: the fields, the wheel's
    // marker and the layers' colour (used once the rainbow is turned off) agree.
    const COLORREF start = 0x0000FF;
    ShowColour(kept, kMusicFields, start);
    if (auto* palette = kept.CtlAs<CirclePalette>(ids::music::kPalette))
        palette->SetSelectColor(start);
    if (auto* preview = kept.CtlAs<NimbrelEffect>(ids::effect::kPreview))
        preview->SetMusicColor(start);

    // The layer checks show; the effect page's colour controls do not.
    kept.ShowRange(ids::music::kLayerCheckFirst, ids::music::kLayerCheckLast, true);
    kept.ShowRange(ids::effect::kColourLabel, ids::effect::kDefaultColourLast, false);
}

// Hangs the controls from the bottom edge: each top and bottom is client.bottom less a fixed
// distance, while the horizontal positions are constants. With a bottom of 800 the first layer
// check spans 520 to 550. The client's width plays no part.
void MusicPage::Layout(CRect client) const
{
    const int H = client.bottom;
    // A control the host does not return is passed over, so one missing control does not keep the
    // others from being placed.
    auto place = [&](UINT id, int left, int top, int right, int bottom) {
        if (MControl* control = m_host.Control(id))
            control->SetRect(CRect(left, top, right, bottom));
    };
    // Two columns of six checks, each 30 high on a step of 36, which leaves a gap of 6. The last
    // row (i = 5) spans H - 100 to H - 70. The right column counts on from kLayerCheck7.
    for (int i = 0; i < 6; ++i) {
        place(ids::music::kLayerCheckFirst + i, 500, H - 280 + 36 * i, 660, H - 250 + 36 * i);
        place(ids::music::kLayerCheck7 + i, 660, H - 280 + 36 * i, 820, H - 250 + 36 * i);
    }
    pages::PlaceColourCard(
        m_host,
        {ids::music::kColourfulCheck, ids::music::kColourSwatch, ids::music::kColourAreaPicture,
         ids::music::kPalette, ids::music::kLabel178, ids::music::kRedField,
         ids::music::kDefaultColourFirst},
        850, H - 280);
    place(ids::music::kForegroundLabel, 600, H - 260, 760, H - 230);
    place(ids::music::kForegroundModeCombo, 600, H - 230, 860, H - 200);
    place(ids::music::kAmplitudeLabel, 600, H - 180, 800, H - 150);
    place(ids::music::kAmplitudeSlider, 600, H - 150, 860, H - 110);
    place(ids::music::kBrightnessLabel, 600, H - 100, 800, H - 70);
    place(ids::music::kLightBrightnessSlider, 600, H - 70, 860, H - 30);
    place(ids::music::kBackgroundLabel, 900, H - 260, 1060, H - 230);
    place(ids::music::kBackgroundModeCombo, 900, H - 230, 1160, H - 200);
    place(ids::music::kBackgroundBrightnessLabel, 900, H - 180, 1100, H - 150);
    place(ids::music::kBackgroundBrightnessSlider, 900, H - 150, 1160, H - 110);
}

// Puts defaults in the controls first and the stored row over them, so a profile without a row
// shows these defaults and not the schemes of the profile shown before. The visualiser is off
// while this happens and is switched on at the end if the tab calls for it.
void MusicPage::LoadLayer(int layerId)
{
    const pages::HostControls kept(m_host);
    auto* fore = kept.CtlAs<MComboBox>(ids::music::kForegroundModeCombo);
    auto* back = kept.CtlAs<MComboBox>(ids::music::kBackgroundModeCombo);
    auto* amplitude = kept.CtlAs<MSlider>(ids::music::kAmplitudeSlider);
    auto* backBrightness = kept.CtlAs<MSlider>(ids::music::kBackgroundBrightnessSlider);
    // The same starting values as in Build. ShowRow replaces them below when a row is found.
    if (fore) fore->SetCurSel(0);
    if (back) back->SetCurSel(0);
    if (amplitude) amplitude->SetProgress(60);
    if (backBrightness) backBrightness->SetProgress(100);

    m_visualizer.SetActive(false);
    // The preview's layer 1 and the first check are set together, so that the check tells what the
    // preview shows.
    if (auto* preview = kept.CtlAs<NimbrelEffect>(ids::effect::kPreview))
        preview->AddLightLayer(1, CRect());
    if (auto* first = kept.CtlAs<CCheckButton>(ids::music::kLayerCheckFirst)) first->SetCheck(1);

    MusicLayerData row;
    bool unread = false;
    // A false result has two meanings, told apart by unread: the file could not be read, or it has
    // no such row. In the first case the kept row stands in, but only if it belongs to this layer:
    // with layer 2 kept and layer 3 asked for, the defaults stay.
    bool read = m_host.Database().GetMusicLayer(layerId, row, &unread);
    if (read) {
        // The row and its known flag change under one lock because ShownRow reads them as a pair.
        // The lock ends with this block, before ShowRow touches the controls.
        std::lock_guard<std::mutex> hold(m_shownLock);
        m_shown = row;
        m_shownKnown = true;
    } else if (unread) {
        // While the file cannot be read, the row as last read.
        read = ShownRow(row) && row.layer_id == layerId;
    }
    if (read) {
        m_visualizer.SetSourceIndex(0);
        m_visualizer.PushSamples(nullptr, 0);
        ShowRow(row);
    }
    auto* tabs = kept.CtlAs<TabCtrlEx>(ids::effect::kModeTab);
    // A missing tab control counts as mode 0, which leaves the visualiser off.
    const int mode = tabs ? tabs->GetCurData() : 0;
    if (mode == 1 || mode == 2) m_visualizer.SetActive(true);
}

// Adds or removes one layer of the preview to match its check; nothing is stored in the profile.
// The check at offset 6 from the first, for instance, is layer 7.
LONG MusicPage::OnLayerCheck(UINT id)
{
    auto* check = static_cast<CCheckButton*>(m_host.Control(id));
    auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview));
    if (!check || !preview) return 1;
    // The layers count from 1, the first check's.
    const int layer = int(id - ids::music::kLayerCheckFirst) + 1;
    if (check->GetCheck())
        preview->AddLightLayer(layer, CRect());
    else
        preview->DeleteLightLayer(layer);
    return 1;
}

// Hands the check's state to the preview, a missing check counting as off. The single colour is
// not touched, so it is still there when the rainbow goes off.
LONG MusicPage::OnColourfulCheck()
{
    auto* colourful = static_cast<CCheckButton*>(m_host.Control(ids::music::kColourfulCheck));
    if (auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview)))
        preview->SetMusicColorful(colourful && colourful->GetCheck());
    return 1;
}

// The way out of the rainbow when a single colour is chosen. The check is cleared from code, so
// the preview is told here as well; if the check is already off, nothing is done.
void MusicPage::EndColourful()
{
    auto* colourful = static_cast<CCheckButton*>(m_host.Control(ids::music::kColourfulCheck));
    if (!colourful || !colourful->GetCheck()) return;
    colourful->SetCheck(0);
    if (auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview)))
        preview->SetMusicColorful(false);
}

// Leaves the red, green and blue fields alone, since the colour may have just come from them;
// PickColour fills them itself. A colour from the wheel needs no marker update, because the marker
// is where it was read.
void MusicPage::ShowCurrentColour(COLORREF colour, bool fromWheel)
{
    if (auto* swatch = static_cast<CColorButton*>(m_host.Control(ids::music::kColourSwatch)))
        swatch->SetColor(colour);
    if (fromWheel) return;
    if (auto* palette = static_cast<CirclePalette*>(m_host.Control(ids::music::kPalette)))
        palette->SetSelectColor(colour);
}

// The preview gets the colour before the rainbow ends, so that it has the new single colour by the
// time it turns to it.
void MusicPage::PickColour(COLORREF colour, bool fromWheel)
{
    ShowColour(pages::HostControls(m_host), kMusicFields, colour);
    ShowCurrentColour(colour, fromWheel);
    if (auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview)))
        preview->SetMusicColor(colour);
    EndColourful();
}

LONG MusicPage::OnPaletteColour()
{
    if (auto* palette = static_cast<CirclePalette*>(m_host.Control(ids::music::kPalette)))
        PickColour(palette->GetSelectColor(), true);
    return 1;
}

// Takes the colour from the button itself, not from the table Build filled it with. An id without
// a control returns 0, while the page's other handlers return 1 in that case.
LONG MusicPage::OnDefaultColour(UINT id)
{
    auto* swatch = static_cast<CColorButton*>(m_host.Control(id));
    if (!swatch) return 0;
    PickColour(swatch->GetColor(), false);
    return 1;
}

// Follows a colour typed into the fields without writing them back, which would change the text
// under the owner's typing. Ending the rainbow is left to the caller.
void MusicPage::ApplyFieldsColour()
{
    const COLORREF colour = FieldsColour(pages::HostControls(m_host), kMusicFields);
    ShowCurrentColour(colour, false);
    if (auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview)))
        preview->SetMusicColor(colour);
}

// The callback keeps PickColour's order: first the colour, then the end of the rainbow.
LONG MusicPage::OnChannelEdit(UINT id, UINT code)
{
    return ChannelEdited(pages::HostControls(m_host), id, code, [this] {
        ApplyFieldsColour();
        EndColourful();
    });
}

// Copies the kept row out under the lock, so the caller works on its own copy. On false the
// argument is unchanged. The row may belong to another profile, so callers compare layer_id before
// they show it.
bool MusicPage::ShownRow(MusicLayerData& row) const
{
    std::lock_guard<std::mutex> hold(m_shownLock);
    if (m_shownKnown) row = m_shown;
    return m_shownKnown;
}

// Brings the controls, the visualiser and the wave gain to one row, storing nothing. It does not
// switch the visualiser on or off; that stays with the callers.
void MusicPage::ShowRow(const MusicLayerData& row)
{
    const pages::HostControls kept(m_host);
    if (auto* fore = kept.CtlAs<MComboBox>(ids::music::kForegroundModeCombo))
        fore->SelectData(row.foremode);
    // The row holds ten times the slider's position: 600 shows as 60. The division drops a
    // remainder, so 655 shows as 65 while the visualiser and the wave gain still get 655.
    if (auto* amplitude = kept.CtlAs<MSlider>(ids::music::kAmplitudeSlider))
        amplitude->SetProgress(row.fore_amplitude / 10);
    if (auto* back = kept.CtlAs<MComboBox>(ids::music::kBackgroundModeCombo))
        back->SelectData(row.backmode);
    if (auto* brightness = kept.CtlAs<MSlider>(ids::music::kBackgroundBrightnessSlider))
        brightness->SetProgress(row.backb_right);
    if (auto* brightness = kept.CtlAs<MSlider>(ids::music::kLightBrightnessSlider))
        brightness->SetProgress(row.light_right);
    // These values come from the row, not from the controls, so a missing control or a rounded
    // slider does not alter them.
    m_visualizer.SetAmplitude(row.fore_amplitude);
    m_visualizer.SetBackgroundScheme(row.backmode);
    m_visualizer.SetBackgroundBrightness(row.backb_right);
    m_visualizer.SetForegroundScheme(row.foremode);
    m_visualizer.SetForegroundBrightness(row.light_right);
    m_host.SetWaveGain(row.fore_amplitude);
    m_foreMode = row.foremode;
}

// Changes one field of the current profile's row, chosen by member pointer, and returns true once
// the file has taken it. The whole row is read afresh first, because the update writes all of it
// and the other fields must keep their stored values. The value's range is not checked here.
bool MusicPage::StoreField(int MusicLayerData::*field, int value)
{
    // Taken once, so that the read, the update and the later comparison with the kept row all
    // speak of the same profile.
    const int profile = m_host.CurrentProfile();
    MusicLayerData row;
    bool unread = false;
    // A profile without a row ends here with a plain false. An unreadable file goes on to the
    // refusal below, as does an update the file did not take.
    if (!m_host.Database().GetMusicLayer(profile, row, &unread)) {
        if (!unread) return false;
    } else {
        row.*field = value;
        if (m_host.Database().UpdateMusicLayer(profile, row)) {
            // The kept row is replaced only after the file took the change. A refused value
            // therefore never gets into it, and the refusal below can put the old one back.
            std::lock_guard<std::mutex> hold(m_shownLock);
            m_shown = row;
            m_shownKnown = true;
            return true;
        }
    }
    // Unread or refused: the controls, the visualiser and so the stream show
    // the row stored, as last read, before the owner is told why.
    return pages::Refused(m_host, [this, profile] {
        // Say the amplitude slider was moved from 60 to 80 and the file refused: the kept row
        // still has 600, and ShowRow sets the slider back to 60. A kept row of another profile is
        // not shown.
        MusicLayerData shown;
        if (ShownRow(shown) && shown.layer_id == profile) ShowRow(shown);
    });
}

// Each change is stored first; only a stored one reaches the visualiser (and
// so the stream).
LONG MusicPage::OnForeModeSelect()
{
    auto* fore = static_cast<MComboBox*>(m_host.Control(ids::music::kForegroundModeCombo));
    if (!fore) return 1;
    // The item's data, not its position: the first item gives 22.
    const int scheme = int(fore->GetCurData());
    if (!StoreField(&MusicLayerData::foremode, scheme)) return 1;
    m_visualizer.SetForegroundScheme(scheme);
    // Switched on after the new scheme is set, so it does not start with the old one. Any stored
    // change of these music settings switches it on, even if LoadLayer had left it off.
    m_visualizer.SetActive(true);
    m_foreMode = scheme;
    return 1;
}

LONG MusicPage::OnForeAmplitudeSlider()
{
    auto* slider = static_cast<MSlider*>(m_host.Control(ids::music::kAmplitudeSlider));
    if (!slider) return 1;
    // The reverse of ShowRow's division: position 65 is stored as 650. The two factors have to
    // change together. The visualiser and the wave gain both take the stored scale.
    const int amplitude = slider->GetProgress() * 10;
    if (!StoreField(&MusicLayerData::fore_amplitude, amplitude)) return 1;
    m_visualizer.SetAmplitude(amplitude);
    m_visualizer.SetActive(true);
    m_host.SetWaveGain(amplitude);
    return 1;
}

LONG MusicPage::OnBackModeSelect()
{
    auto* back = static_cast<MComboBox*>(m_host.Control(ids::music::kBackgroundModeCombo));
    if (!back) return 1;
    const int scheme = int(back->GetCurData());
    if (!StoreField(&MusicLayerData::backmode, scheme)) return 1;
    m_visualizer.SetBackgroundScheme(scheme);
    m_visualizer.SetActive(true);
    return 1;
}

LONG MusicPage::OnBackBrightnessSlider()
{
    auto* slider = static_cast<MSlider*>(m_host.Control(ids::music::kBackgroundBrightnessSlider));
    if (!slider) return 1;
    // Stored and passed on as it stands, from 0 to 100, without the amplitude's factor of ten.
    const int percent = slider->GetProgress();
    if (!StoreField(&MusicLayerData::backb_right, percent)) return 1;
    m_visualizer.SetBackgroundBrightness(percent);
    m_visualizer.SetActive(true);
    return 1;
}

LONG MusicPage::OnLightBrightnessSlider()
{
    auto* slider = static_cast<MSlider*>(m_host.Control(ids::music::kLightBrightnessSlider));
    if (!slider) return 1;
    const int percent = slider->GetProgress();
    if (!StoreField(&MusicLayerData::light_right, percent)) return 1;
    // The light_right field drives the foreground's brightness, as in ShowRow; the background has
    // its own in backb_right.
    m_visualizer.SetForegroundBrightness(percent);
    m_visualizer.SetActive(true);
    return 1;
}
