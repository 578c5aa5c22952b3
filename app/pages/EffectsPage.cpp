// The effect page (page panel 75): the mode tab, the colour controls no mode
// shows, the capture window list, the preset and game lists and the picture
// file of the animated-picture mode.
#include "pages/EffectsPage.h"
#include "pages/Refusal.h"

#include <windows.h>
// (after windows.h)
#include <commdlg.h>
#include <shlwapi.h>

#include <cwchar>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CirclePalette.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MRender.h"
#include "MSlider.h"
#include "MText.h"
#include "NimbrelEffect.h"
#include "PictureCheck.h"
#include "TabCtrlEx.h"
#include "mainwnd/PageHost.h"
#include "pages/HostControls.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"
#include "services/PictureRefusal.h"
#include "services/TextIds.h"
#include "services/audio/Visualizer.h"
#include "services/db/DeviceDataDB.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

using pages::As;

using pages::TextItem;

// The modes the tab offers (4 window capture, 6 game keys and 7 presets have
// controls but no tab item).
const TextItem kEffectModes[] = {{texts::kEffectMode1, 1},
                                 {texts::kEffectMode2, 2},
                                 {texts::kEffectMode3, 3},
                                 {texts::kEffectMode5, 5}};
// The second value is the preset number that OnPresetSelect reads back with GetCurData and hands
// to the preview, not the row in the list. The numbers skip 7 and 12, so the two differ: the sixth
// row carries 8 and the last carries 13. Rows may be reordered freely as long as each text keeps
// its number.
const TextItem kEffectPresets[] = {{texts::kEffectPreset0, 2},  {texts::kEffectPreset1, 3},
                                   {texts::kEffectPreset2, 4},  {texts::kEffectPreset3, 5},
                                   {texts::kEffectPreset4, 6},  {texts::kEffectPreset5, 8},
                                   {texts::kEffectPreset6, 9},  {texts::kEffectPreset7, 10},
                                   {texts::kEffectPreset8, 11}, {texts::kEffectPreset9, 13}};

// COLORREF values, with red in the low byte: 0x0000FF is red, 0x0080FF is orange (red 255, green
// 128) and 0xFF0000 is blue. Build walks this table with a fixed count of nine, so the table, that
// count and the swatch ids have to change together.
const COLORREF kEffectDefaultColours[] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFF0000,
                                          0xFFFF00, 0x000000, 0xFFFFFF, 0x000000};

// The titles above the page's groups.
const Gdiplus::Color kTitleColour(0xFF0A0A0A);

// EnumWindows calls this once per top-level window, before it returns to ShowMode, so the page
// pointer carried in the LPARAM stays valid for the whole enumeration. The choice of which windows
// are listed is left to AddCaptureWindowItem.
BOOL CALLBACK OfferCaptureWindow(HWND window, LPARAM self)
{
    reinterpret_cast<EffectsPage*>(self)->AddCaptureWindowItem(window);
    // TRUE asks for the next window, also after one that was turned down; FALSE would cut the list
    // short there.
    return TRUE;
}

}  // namespace

// The stream keeps a reference to m_mode, not a copy, so a mode set by ShowMode reaches the worker
// with no further call. m_mode is declared before m_stream in the class, so it is constructed
// first and destroyed last; keep that order.
EffectsPage::EffectsPage(PageHost& host, Visualizer& visualizer,
                         const std::atomic<int>& musicForeMode)
    : m_host(host),
      m_visualizer(visualizer),
      m_stream(host, visualizer, m_mode, musicForeMode)
{}

// Each control is tested before it is set up, so one that could not be made is left out and the
// rest of the page still gets built. The visibility given here is only a starting state: the
// preset and game controls, for instance, are left visible until ShowMode hides every mode's group
// and shows the one in use.
void EffectsPage::Build()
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
    // The label is hidden only after it has its text, colour and font, so ShowMode needs nothing
    // but a visibility change to bring it up later.
    auto title = [&](UINT id, int text, bool hidden) {
        if (auto* label = As<MText>(area(L"MText", id, m_host.Text(text)))) {
            label->SetTextColor(kTitleColour);
            label->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
            if (hidden) label->SetVisible(0);
        }
    };
    // May return null, which is why the callers test the result before they fill or hide the box.
    auto combo = [&](UINT id) {
        auto* box = As<MComboBox>(make(L"MComboBox", id));
        if (box) {
            box->SetImage(L"img_combobox.png", 4);
            box->SetTextColor(theme);
        }
        return box;
    };
    auto edit = [&](UINT id) {
        auto* field = As<MEdit>(make(L"MEdit", id));
        if (field) {
            field->SetImage(L"img_edit.png", 4);
            field->SetTextColor(theme);
            field->SetEditBKColor(0x555555);
            field->SetAlignment(DT_CENTER);
        }
        return field;
    };

    if (auto* background = As<MPicture>(area(L"MPicture", ids::effect::kPageBackgroundPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* line = As<CArea>(area(L"CArea", ids::effect::kSeparatorArea)))
        line->SetTransparent(0, 0, 0xE6E6E6);
    // Each tab item carries its mode number as data, and the page reads and sets the tab by that
    // number. Position and mode differ: the fourth item is mode 5.
    if (auto* tabs = As<TabCtrlEx>(make(L"TabCtrlEx", ids::effect::kModeTab))) {
        tabs->SetImage(L"img_item.png", 4);
        tabs->SetTextColor(kTitleColour);
        tabs->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        for (const TextItem& item : kEffectModes)
            tabs->AddItem(m_host.Text(item.textId), item.data);
    }
    if (auto* label = As<MText>(
            area(L"MText", ids::effect::kColourLabel, m_host.Text(texts::kEffectPageColourLabel))))
        label->SetTextColor(theme);
    if (auto* swatch = As<CColorButton>(make(L"CColorButton", ids::effect::kColourSwatch))) {
        swatch->SetColor(0x0000FF);
        swatch->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    }
    if (auto* rainbow = As<CCheckButton>(make(L"CCheckButton", ids::effect::kRainbowCheck,
                                              m_host.Text(texts::kEffectPageRainbowCheck)))) {
        rainbow->SetTextColor(theme);
        rainbow->SetImage(L"btn_checkbox.png", 8);
    }
    if (auto* label = As<MText>(area(L"MText", ids::effect::kPaletteLabel,
                                     m_host.Text(texts::kEffectPagePaletteLabel))))
        label->SetTextColor(theme);
    if (auto* background = As<MPicture>(area(L"MPicture", ids::effect::kPaletteAreaPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    auto* palette = As<CirclePalette>(make(L"CirclePalette", ids::effect::kPalette));
    if (palette) palette->SetImage(L"img_palette.png", 1);
    // Labels, sliders and fields are each made from a first id plus 0, 1 or 2 in the order red,
    // green, blue. The same offset therefore means the same channel in all three groups, and the
    // ids of a group have to stay consecutive.
    const wchar_t* channels[] = {L"R", L"G", L"B"};
    for (UINT i = 0; i < 3; ++i) area(L"MText", ids::effect::kLabel250 + i, channels[i]);
    // Without a palette the start colour is 0, so the sliders and fields show 0, 0, 0. Otherwise
    // the bytes are split from the palette's colour: 0x0080FF would give 255, 128 and 0.
    const COLORREF start = palette ? palette->GetSelectColor() : 0;
    if (palette) palette->SetSelectColor(start);  // the marker on the colour the fields show
    const int bytes[] = {GetRValue(start), GetGValue(start), GetBValue(start)};
    for (UINT i = 0; i < 3; ++i) {
        if (auto* slider = As<MSlider>(make(L"MSlider", ids::effect::kSlider253 + i))) {
            slider->SetMinProgress(0);
            slider->SetMaxProgress(255);
            slider->SetProgress(bytes[i]);
        }
    }
    for (UINT i = 0; i < 3; ++i) {
        if (auto* field = edit(ids::effect::kField256 + i)) {
            wchar_t text[16];
            swprintf(text, 16, L"%d", bytes[i]);
            field->SetEditText(text);
        }
    }
    for (UINT i = 0; i < 9; ++i) {
        if (auto* swatch =
                As<CColorButton>(make(L"CColorButton", ids::effect::kDefaultColourFirst + i))) {
            swatch->SetGroupName(L"IDC_NIMBREL_STC_DEFAULTCOLOR");
            swatch->SetColor(kEffectDefaultColours[i]);
        }
    }
    if (auto* label = As<MText>(
            area(L"MText", ids::effect::kWindowListLabel, m_host.Text(texts::kWindowListLabel)))) {
        label->SetTextColor(theme);
        label->SetVisible(0);
    }
    if (auto* windows = combo(ids::effect::kCaptureWindowCombo)) windows->SetVisible(0);
    title(ids::effect::kPresetLabel, texts::kPresetLabel, false);
    if (auto* presets = combo(ids::effect::kPresetCombo)) {
        for (const TextItem& item : kEffectPresets)
            presets->AddItem(m_host.Text(item.textId), item.data);
        presets->SetCurSel(0);
    }
    title(ids::effect::kGameLabel, texts::kGameLabel, false);
    if (auto* games = combo(ids::effect::kGameCombo)) {
        games->AddItem(L"CSGO", 1);
        games->SetCurSel(0);
    }
    // What screen sync does, in the panel of a mode with no controls.
    if (auto* label = As<MText>(area(L"MText", ids::effect::kScreenSyncNote,
                                     m_host.Text(texts::kEffectPageWhatScreenSyncDoes)))) {
        label->SetTextColor(theme);
        label->SetVisible(0);
    }
    title(ids::effect::kGIFFileLabel, texts::kGIFFileLabel, true);
    if (auto* file = edit(ids::effect::kFileField)) {
        // A long path keeps its file name in sight; the tip holds it whole.
        file->SetPathEllipsis(1);
        file->SetVisible(0);
    }
    if (auto* browse = As<MButton>(
            make(L"MButton", ids::effect::kFileButton, m_host.Text(texts::kGIFBrowseButton)))) {
        browse->SetImage(L"img_button.png", 4);
        browse->SetVisible(0);
    }
}

// The controls hang from the bottom edge of the client area, and only the background and the
// screen sync note stretch with its width. In a client area of 1280 by 800 the background is (280,
// 450, 1278, 798) and the mode tab (306, 494, 466, 694), with the one-pixel separator starting at
// x 466, where the tab ends. Right and bottom serve as width and height because a client rectangle
// starts at 0, 0.
void EffectsPage::Layout(CRect client) const
{
    const int W = client.right;
    const int H = client.bottom;
    const struct
    {
        UINT id;
        CRect rect;
    } places[] = {
        {ids::effect::kPageBackgroundPicture, CRect(280, H - 350, W - 2, H - 2)},
        {ids::effect::kModeTab, CRect(306, H - 306, 466, H - 106)},
        {ids::effect::kSeparatorArea, CRect(466, H - 305, 467, H - 30)},
        {ids::effect::kGIFFileLabel, CRect(660, H - 260, 780, H - 230)},
        {ids::effect::kFileField, CRect(660, H - 230, 960, H - 200)},
        {ids::effect::kFileButton, CRect(970, H - 230, 1090, H - 200)},
        {ids::effect::kScreenSyncNote, CRect(600, H - 252, W - 60, H - 222)},
    };
    // A control that was not built is skipped, and the others are still placed.
    for (const auto& place : places)
        if (MControl* control = m_host.Control(place.id)) control->SetRect(place.rect);
}

void EffectsPage::LoadMode()
{
    CString effect;
    bool unread = false;
    // The read reports failure through `unread`, which keeps a failed read apart from a value that
    // was read. Text with no leading number parses as 0, a mode for which ShowMode shows no
    // controls of its own.
    m_host.Database().GetConfigValue(m_host.CurrentProfile(), L"nimbrel_mode", effect, &unread);
    // While the file cannot be read, the mode as last read.
    if (!unread) m_storedMode = int(wcstol(effect, nullptr, 10));
    // Still -1 when no read or store has succeeded yet: the tab keeps its selection, and PageShown
    // falls back on it.
    if (m_storedMode < 0) return;
    if (auto* tabs = pages::HostControls(m_host).CtlAs<TabCtrlEx>(ids::effect::kModeTab))
        tabs->SetCurData(m_storedMode);
}

void EffectsPage::PageShown()
{
    LoadMode();
    auto* tabs = pages::HostControls(m_host).CtlAs<TabCtrlEx>(ids::effect::kModeTab);
    // The stored mode comes first, then the tab's selection, then the mode the page already has.
    // If the first read fails with the tab on mode 3, the page shows 3; with no tab either, it
    // shows m_mode, which starts at 2.
    ShowMode(m_storedMode >= 0 ? m_storedMode.load() : tabs ? tabs->GetCurData() : m_mode.load());
}

// The mode is written to the profile before anything on the page follows it, so a refused write
// has only the tab's selection to take back. With 2 stored and 3 chosen, a refusal puts the tab
// back on 2 and shows mode 2 again; a write that succeeds moves m_storedMode to 3 and then shows
// 3.
LONG EffectsPage::OnModeChanged()
{
    auto* tabs = pages::HostControls(m_host).CtlAs<TabCtrlEx>(ids::effect::kModeTab);
    const int chosen = tabs ? tabs->GetCurData() : 0;
    wchar_t text[16];
    swprintf(text, 16, L"%d", chosen);
    // A mode the file refuses runs nowhere: the tab, the preview and the
    // stream show the mode stored, as last read, before the owner is told why
    // (the file another program holds is let go of, and taken up again when
    // free).
    if (!m_host.Database().SetConfigValue(m_host.CurrentProfile(), L"nimbrel_mode", text)) {
        // When nothing was ever read or stored, the mode still running takes the stored one's
        // place, so the tab is not set to -1.
        const int stored = m_storedMode >= 0 ? m_storedMode.load() : m_mode.load();
        pages::Refused(m_host, [this, tabs, stored] {
            if (tabs) tabs->SetCurData(stored);
            ShowMode(stored);
        });
        return 1;
    }
    // Set only after the write succeeded, so that m_storedMode does not run ahead of the profile;
    // a later refusal returns to this value.
    m_storedMode = chosen;
    ShowMode(chosen);
    return 1;
}

// Leaves the old mode, publishes the new one, hides every mode's controls and then shows those of
// the new mode. Showing the same mode twice gives the same controls, so PageShown and a refused
// change can call it at any time. It stores nothing; that is OnModeChanged's part.
void EffectsPage::ShowMode(int mode)
{
    const pages::HostControls kept(m_host);
    // Has to come before the assignment below, while m_mode still names the mode being left. Going
    // from 1 to 1 switches the visualiser off here and on again in the switch.
    if (m_mode == 1) m_visualizer.SetActive(false);
    m_mode = mode;
    if (auto* preview = kept.CtlAs<NimbrelEffect>(ids::effect::kPreview))
        preview->SetNimbrelMode(m_mode);

    // The music page's controls on this panel: the visualiser's (its panel
    // and schemes), the layer checks and the layers' colour.
    auto showVisualizer = [&](bool show) {
        kept.Show(ids::music::kLayerPanelArea, show);
        kept.ShowRange(ids::music::kForegroundLabel, ids::music::kBackgroundBrightnessSlider, show);
    };
    auto showLayerChecks = [&](bool show) {
        kept.ShowRange(ids::music::kLayerCheckFirst, ids::music::kLayerCheckLast, show);
    };
    auto showLayerColours = [&](bool show) {
        kept.ShowRange(ids::music::kColourSwatch, ids::music::kDefaultColourLast, show);
    };
    showVisualizer(false);
    showLayerChecks(false);
    showLayerColours(false);
    // No case below shows this range again, so these colour controls stay hidden in every mode.
    // ShowRange takes the first and last id, so a new id placed between them is hidden as well.
    kept.ShowRange(ids::effect::kColourLabel, ids::effect::kDefaultColourLast, false);
    kept.ShowIds({ids::effect::kWindowListLabel, ids::effect::kCaptureWindowCombo}, false);
    kept.ShowIds({ids::effect::kGIFFileLabel, ids::effect::kFileField, ids::effect::kFileButton},
                 false);
    kept.ShowIds({ids::effect::kGameLabel, ids::effect::kGameCombo}, false);
    kept.ShowIds({ids::effect::kPresetLabel, ids::effect::kPresetCombo}, false);
    // Shown and hidden by the one test, so mode 3 needs no case in the switch.
    kept.ShowIds({ids::effect::kScreenSyncNote}, m_mode == 3);
    switch (m_mode) {
        case 1:
            showVisualizer(true);
            m_visualizer.SetActive(true);
            break;
        case 2:
            showLayerChecks(true);
            showLayerColours(true);
            break;
        case 4:
            kept.ShowIds({ids::effect::kWindowListLabel, ids::effect::kCaptureWindowCombo}, true);
            // The list is filled afresh each time the mode is shown, since windows come and go;
            // without the clearing, each visit would add the same windows again.
            if (auto* windows = kept.CtlAs<MComboBox>(ids::effect::kCaptureWindowCombo)) {
                windows->DelAllItems();
                EnumWindows(OfferCaptureWindow, reinterpret_cast<LPARAM>(this));
                windows->SetCurSel(0);
            }
            break;
        case 5:
            kept.ShowIds(
                {ids::effect::kGIFFileLabel, ids::effect::kFileField, ids::effect::kFileButton},
                true);
            break;
        case 6: kept.ShowIds({ids::effect::kGameLabel, ids::effect::kGameCombo}, true); break;
        case 7: kept.ShowIds({ids::effect::kPresetLabel, ids::effect::kPresetCombo}, true); break;
        default: break;
    }
    // Comes last because the audio capture's switch reads the page's mode: called before m_mode is
    // set, it would decide on the mode just left.
    m_host.AudioUseChanged();
}

// Keeps only windows worth capturing: visible, titled and with a client area of at least 100 by
// 100 pixels. One of 99 by 600 is left out and one of 100 by 100 is listed. A title longer than
// 511 characters is cut to fit the buffer.
void EffectsPage::AddCaptureWindowItem(HWND window)
{
    auto* windows = static_cast<MComboBox*>(m_host.Control(ids::effect::kCaptureWindowCombo));
    if (!windows || !::IsWindowVisible(window)) return;
    RECT client = {};
    if (!::GetClientRect(window, &client)) return;
    if (client.right - client.left < 100 || client.bottom - client.top < 100) return;
    wchar_t title[512] = {};
    if (::GetWindowTextW(window, title, 512) <= 0 || !title[0]) return;
    // The handle travels as the item's data. A long has 32 bits on Windows, which is enough
    // because window handles carry only 32 significant bits even in a 64-bit process;
    // OnCaptureWindowSelect widens the value back with its sign.
    windows->AddItem(title, long(reinterpret_cast<LONG_PTR>(window)));
}

LONG EffectsPage::OnCaptureWindowSelect()
{
    auto* windows = static_cast<MComboBox*>(m_host.Control(ids::effect::kCaptureWindowCombo));
    auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview));
    if (!windows || !preview) return 1;
    HWND window = reinterpret_cast<HWND>(LONG_PTR(windows->GetCurData()));
    // The list is a picture of the moment it was filled, so the chosen window may have closed
    // since. In that case, or with no handle, the preview keeps the window it had.
    if (window && ::IsWindow(window)) preview->SetCaptureWindow(window);
    return 1;
}

// Returns 0 when the choice is cancelled, the path is empty or missing, or the check finds a
// fault, and 1 once the picture is taken. All these exits come before the preview and the file
// field are touched, so both go on showing the earlier picture.
LONG EffectsPage::OnFileButton()
{
    std::wstring path;
    if (!m_host.ChoosePicture(path)) return 0;
    if (path.empty() || !PathFileExistsW(path.c_str())) return 0;
    // A file that is no picture, a damaged one or one past the caps would
    // take the picture in use away (or hold the window up while it decodes):
    // the effect keeps its picture and the owner is told which file could not
    // be shown, and why. The decode runs on a thread of its own while the
    // window keeps painting.
    const WEXA::PictureLimits limits;
    // Filled by the check, so that the file does not have to be decoded a second time for the
    // preview.
    Gdiplus::Image* decoded = nullptr;
    const WEXA::PictureFacts facts =
        WEXA::CheckPictureFileServing(m_host.Window(), path.c_str(), limits, &decoded);
    if (facts.fault != WEXA::PictureFault::None) {
        m_host.AskUser(m_host.Text(texts::kEffectPictureCannotShow) + L"\n" + path.c_str() + L"\n" +
                           PictureRefusalText(facts, limits),
                       m_host.Text(texts::kGIFFileLabel), MessageBoxKind::Notice);
        return 0;
    }
    // The panel takes the picture the check decoded.
    MRender::KeepDecodedImage(path.c_str(), decoded);
    if (auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview)))
        preview->SetGIFImage(path.c_str());
    // Shown at once (stored, put in an open box and painted).
    if (auto* field = static_cast<MEdit*>(m_host.Control(ids::effect::kFileField))) {
        field->SetControlTitle(path.c_str());
        field->SetTooltip(path.c_str());
    }
    return 1;
}

// Passes on the row's preset number, not its position: the first row gives 2 and the sixth gives
// 8. This handler does not write the choice to the profile, unlike the mode in OnModeChanged.
LONG EffectsPage::OnPresetSelect()
{
    auto* presets = static_cast<MComboBox*>(m_host.Control(ids::effect::kPresetCombo));
    auto* preview = static_cast<NimbrelEffect*>(m_host.Control(ids::effect::kPreview));
    if (presets && preview) preview->SetPresetMode(int(presets->GetCurData()));
    return 1;
}
