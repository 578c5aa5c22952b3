// KeyboardDlg: control events (OnMessage) and the frame's own handlers.
#include "CCheckButton.h"
#include "CSwitchButton.h"
#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "MenuWnd.h"
#include "mainwnd/BatteryBadge.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PickedKeyboardSetting.h"
#include "pages/EffectsPage.h"
#include "pages/LcdPage.h"
#include "pages/MatrixPage.h"
#include "pages/ProfilesPage.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

namespace {

// The event codes the window's controls send that the routing looks at.
constexpr UINT kEveryCode = UINT(-1);
constexpr UINT kClickCode = 2;           // a click or a selection
constexpr UINT kPaletteColourCode = 27;  // a colour picked on a palette
constexpr UINT kPlayModeCode = 29;       // the macro play mode's field changed
constexpr UINT kKeyToggleCode = 7;       // a check turned by its key

// A switch or check turns itself before it tells the window. When the rule
// drops that input (a load runs, or the page is not the picked keyboard's),
// it is turned back at once, in the same message and so before the window
// paints: the owner never sees a state the page will not act on, which the
// load's end would turn back without a word.
void TurnBackDropped(WEXA::MControl* control, UINT code)
{
    if (code != kClickCode && code != kKeyToggleCode) return;
    if (auto* on = dynamic_cast<WEXA::CSwitchButton*>(control))
        on->SetCheck(on->GetCheck() ? 0 : 1);
    else if (auto* check = dynamic_cast<WEXA::CCheckButton*>(control))
        check->SetCheck(check->GetCheck() ? 0 : 1);
    else if (auto* text = dynamic_cast<WEXA::TextCheckButton*>(control))
        text->SetCheck(text->GetCheck() ? 0 : 1);
}

// A route: the controls first..last, the event code it takes and what it
// calls. One of the four callables is set: a handler that takes the event,
// one that takes nothing, one that takes the control id, or a function of
// its own.
struct Route
{
    using Event = LONG (KeyboardDlg::*)(UINT code, UINT_PTR wparam, LONG_PTR lparam);
    using Plain = LONG (KeyboardDlg::*)();
    using ById = LONG (KeyboardDlg::*)(UINT id);
    using Own = LONG (*)(KeyboardDlg& window, UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam);

    UINT first;
    UINT last;
    UINT code;
    Event event;
    Plain plain;
    ById byId;
    Own own;

    bool Takes(UINT id, UINT eventCode) const
    {
        return id >= first && id <= last && (code == kEveryCode || code == eventCode);
    }
    LONG Run(KeyboardDlg& window, UINT id, UINT eventCode, UINT_PTR wparam, LONG_PTR lparam) const
    {
        if (event) return (window.*event)(eventCode, wparam, lparam);
        if (plain) return (window.*plain)();
        if (byId) return (window.*byId)(id);
        return own(window, id, eventCode, wparam, lparam);
    }
};

constexpr Route EventRoute(UINT id, Route::Event event, UINT code = kEveryCode)
{
    return {id, id, code, event, nullptr, nullptr, nullptr};
}
constexpr Route Click(UINT id, Route::Plain plain)
{
    return {id, id, kClickCode, nullptr, plain, nullptr, nullptr};
}
constexpr Route ClickRange(UINT first, UINT last, Route::Plain plain)
{
    return {first, last, kClickCode, nullptr, plain, nullptr, nullptr};
}
constexpr Route ClickById(UINT first, UINT last, Route::ById byId)
{
    return {first, last, kClickCode, nullptr, nullptr, byId, nullptr};
}
constexpr Route Own(UINT id, UINT code, Route::Own own)
{
    return {id, id, code, nullptr, nullptr, nullptr, own};
}

LONG Handled(KeyboardDlg&, UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 1;
}

}  // namespace

LONG KeyboardDlg::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    namespace win = ids::main;
    namespace keys = ids::keys;
    namespace light = ids::light;
    namespace music = ids::music;
    namespace effect = ids::effect;
    namespace matrix = ids::matrix;
    namespace macro = ids::macro;
    namespace lcd = ids::lcd;
    namespace perf = ids::perf;
    namespace device = ids::device;
    namespace settings = ids::settings;
    using W = KeyboardDlg;
    // A window a page opens for a control's event acts for the keyboard in
    // front, whatever brought the event (KeyboardWindows.h).
    const KeyboardWindows::Acting acting(m_windows, LoadInFront());

    // Controls whose events go to their handler (for every event code unless
    // one is given), then clicks and selections by control id. A control
    // whose route does not take the event code goes on to the clicks.
    static const Route kRoutes[] = {
        Own(win::kMainTab, kEveryCode,
            [](W& w, UINT, UINT, UINT_PTR wp, LONG_PTR) -> LONG {
                return w.OnMainTabChanged(int(wp));
            }),
        EventRoute(win::kProfileList, &W::OnProfileListEvent),
        EventRoute(win::kKeyboardPicture, &W::OnKeyboardCtrlClick),
        EventRoute(light::kModeCombo, &W::OnLightModeSelect),
        EventRoute(light::kPalette, &W::OnLightPaletteColor, kPaletteColourCode),
        EventRoute(music::kPalette, &W::OnMusicPaletteColor, kPaletteColourCode),
        Own(keys::kPlayModeStore, kEveryCode,
            [](W& w, UINT, UINT c, UINT_PTR wp, LONG_PTR lp) -> LONG {
                if (c == kPlayModeCode) w.StoreMacroPlayMode(c, wp, lp);
                return 1;
            }),
        EventRoute(keys::kComboField, &W::OnKeyComboFieldEvent),
        EventRoute(light::kRedField, &W::OnLightRedEdit),
        EventRoute(light::kGreenField, &W::OnLightGreenEdit),
        EventRoute(light::kBlueField, &W::OnLightBlueEdit),
        EventRoute(music::kRedField, &W::OnMusicRedEdit),
        EventRoute(music::kGreenField, &W::OnMusicGreenEdit),
        EventRoute(music::kBlueField, &W::OnMusicBlueEdit),
        EventRoute(matrix::kModeCombo, &W::OnMatrixModeSelect),
        EventRoute(matrix::kPalette, &W::OnMatrixPaletteColor, kPaletteColourCode),
        EventRoute(matrix::kRedField, &W::OnMatrixRedEdit),
        EventRoute(matrix::kGreenField, &W::OnMatrixGreenEdit),
        EventRoute(matrix::kBlueField, &W::OnMatrixBlueEdit),
        EventRoute(macro::kMacroList, &W::OnMacroListEvent),
        EventRoute(macro::kDelayField, &W::OnMacroDelayTimeEdit),
        EventRoute(macro::kEventValueField, &W::OnMacroRecordValueEdit),
        EventRoute(macro::kEventList, &W::OnMacroRecordListEvent),
        EventRoute(lcd::kSlotList, &W::OnLcdSlotSelect),
        EventRoute(lcd::kLayerList, &W::OnLcdLayerSelect),
        EventRoute(lcd::kCanvas, &W::OnLcdCanvasEvent),
        EventRoute(lcd::kFrameList, &W::OnLcdFrameListEvent),
        EventRoute(lcd::kFontSizeField, &W::OnLcdFontSizeEdit),
        EventRoute(lcd::kPalette, &W::OnLcdPaletteColor),
        {lcd::kPaletteBar, lcd::kPaletteBar, kEveryCode, nullptr, &W::OnLcdPaletteBar, nullptr,
         nullptr},
        EventRoute(lcd::kRedField, &W::OnLcdRedEdit),
        EventRoute(lcd::kGreenField, &W::OnLcdGreenEdit),
        EventRoute(lcd::kBlueField, &W::OnLcdBlueEdit),

        // Clicks and selections.
        ClickById(keys::kPlayModeRadioFirst, keys::kPlayModeRadioLast, &W::OnMacroPlayModeRadio),
        ClickById(light::kDefaultColourFirst, light::kDefaultColourLast, &W::OnLightDefaultColor),
        ClickById(light::kDirectionRadioFirst, light::kDirectionRadioLast,
                  &W::OnLightDirectionRadio),
        ClickById(music::kDefaultColourFirst, music::kDefaultColourLast, &W::OnMusicDefaultColor),
        ClickById(music::kLayerCheckFirst, music::kLayerCheckLast, &W::OnMusicLayerCheck),
        ClickById(matrix::kDefaultColourFirst, matrix::kDefaultColourLast,
                  &W::OnMatrixDefaultColor),
        ClickById(matrix::kDirectionRadioFirst, matrix::kDirectionRadioLast,
                  &W::OnMatrixDirectionRadio),
        ClickById(macro::kDelayModeRadioFirst, macro::kDelayModeRadioLast,
                  &W::OnMacroDelayModeRadio),
        ClickById(lcd::kDefaultColourFirst, lcd::kDefaultColourLast, &W::OnLcdDefaultColor),

        Click(win::kCloseButton, &W::OnCloseButton),
        Own(win::kMinimizeButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OnMinimize();
                return 1;
            }),
        Own(win::kIgnoredButton, kClickCode, Handled),
        Click(win::kSettingsButton, &W::OnSettingsButton),
        Own(win::kWebsiteButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OpenLink(w.m_config.websiteUrl);
                return 1;
            }),
        Own(win::kStoreButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OpenLink(w.m_config.storeUrl);
                return 1;
            }),
        Click(win::kSkinButton, &W::OnSkinButton),
        Click(win::kDeviceList, &W::OnDeviceSelected),
        Click(win::kProfileAddButton, &W::OnProfileAdd),
        Click(win::kProfileImportButton, &W::ImportProfileXml),
        Click(win::kProfileManagerButton, &W::OnProfileManagerButton),
        Click(win::kProfileManagerButton2, &W::OnProfileManagerButton),
        Click(win::kPictureButton, &W::OnPictureButton),
        Click(win::kKeyLayerTab, &W::OnKeyLayerChanged),
        Own(win::kRestoreKeyButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                // The key picked on the picture (the window clears it with the
                // picture's pick, ClearPickedKeys), never one last pressed
                // that no longer shows picked.
                if (w.m_selectedKey > 0) w.RestoreDefaultKeys();
                return 1;
            }),
        Click(win::kRestoreLayerButton, &W::OnRestoreLayerButton),
        Click(keys::kFunctionTypeTab, &W::OnKeyFunctionTypeTab),
        Click(keys::kFunctionValueList, &W::OnKeyFunctionValue),
        Click(keys::kComboSaveButton, &W::OnKeyComboSave),
        Click(light::kZoneTab, &W::OnLightZoneTab),
        Click(light::kLiveColoursSwitch, &W::OnCustomLightSwitch),
        Click(light::kEnableSwitch, &W::OnLightEnableSwitch),
        Click(light::kColourfulCheck, &W::OnLightColorfulCheck),
        Click(light::kBrightnessSlider, &W::OnLightBrightnessSlider),
        Click(light::kSpeedSlider, &W::OnLightSpeedSlider),
        Click(light::kUserModeCombo, &W::OnUserLightModeSelect),
        Click(light::kApplyButton, &W::OnLightApplyButton),
        Click(music::kColourfulCheck, &W::OnMusicColorfulCheck),
        Click(music::kForegroundModeCombo, &W::OnMusicForeModeSelect),
        Click(music::kBackgroundModeCombo, &W::OnMusicBackModeSelect),
        Click(music::kAmplitudeSlider, &W::OnMusicForeAmplitudeSlider),
        Click(music::kBackgroundBrightnessSlider, &W::OnMusicBackBrightnessSlider),
        Click(music::kLightBrightnessSlider, &W::OnMusicLightBrightnessSlider),
        Click(effect::kModeTab, &W::OnEffectModeChanged),
        Click(effect::kCaptureWindowCombo, &W::OnCaptureWindowSelect),
        Click(effect::kFileButton, &W::OnEffectFileButton),
        Own(effect::kGameCombo, kClickCode, Handled),
        Click(effect::kPresetCombo, &W::OnEffectPresetSelect),
        Click(matrix::kScreen, &W::OnMatrixScreenEdit),
        Click(matrix::kPresetCombo, &W::OnMatrixPresetSelect),
        Own(matrix::kLiveColoursSwitch, kClickCode, Handled),
        Click(matrix::kEnableSwitch, &W::OnMatrixEnableSwitch),
        Click(matrix::kColourfulCheck, &W::OnMatrixColorfulCheck),
        Click(matrix::kBrightnessSlider, &W::OnMatrixBrightnessSlider),
        Click(matrix::kSpeedSlider, &W::OnMatrixSpeedSlider),
        Click(matrix::kAmplitudeSlider, &W::OnMatrixAmplitudeSlider),
        Click(macro::kNewButton, &W::OnMacroNew),
        Click(macro::kDeleteButton, &W::OnMacroDelete),
        Click(macro::kRecordButton, &W::OnMacroRecordToggle),
        Click(macro::kEventDeleteButton, &W::OnMacroRecordDelete),
        Click(macro::kEventClearButton, &W::OnMacroRecordClear),
        Click(macro::kEventTypeCombo, &W::OnMacroRecordTypeSelect),
        Click(macro::kMouseButtonCombo, &W::OnMacroMouseButtonSelect),
        Own(macro::kMoveUpButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG { return w.OnMacroRecordMove(-1); }),
        Own(macro::kMoveDownButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG { return w.OnMacroRecordMove(+1); }),
        Click(macro::kInsertButton, &W::OnMacroInsertMenu),
        Click(lcd::kLayerAddButton, &W::OnLcdLayerAdd),
        Click(lcd::kImportGifButton, &W::OnLcdImportGif),
        Click(lcd::kLayerDeleteButton, &W::OnLcdLayerDelete),
        Own(lcd::kGridLineCheck, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                return w.m_pages.lcd->OnGridLineCheck();
            }),
        Click(lcd::kEditModeButton, &W::ShowLcdEditMode),
        Click(lcd::kPreviewModeButton, &W::ShowLcdPreviewMode),
        Click(lcd::kAddTextButton, &W::OnLcdAddText),
        Own(lcd::kImportPicturesButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                return w.m_pages.lcd->OnImportPicturesButton();
            }),
        Click(lcd::kFrameCopyButton, &W::OnLcdFrameCopy),
        Click(lcd::kFrameDeleteButton, &W::OnLcdFrameDelete),
        {lcd::kPenButton, lcd::kEraserButton, kClickCode, nullptr, nullptr, nullptr,
         [](W& w, UINT id, UINT, UINT_PTR, LONG_PTR) -> LONG {
             return w.m_pages.lcd->OnDrawModeButton(id);
         }},
        Own(lcd::kUndoButton, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                return w.m_pages.lcd->OnUndoButton();
            }),
        Click(lcd::kCommandButton, &W::OnLcdCommandButton),
        Click(lcd::kSaveButton, &W::SaveLcdFrames),
        Click(lcd::kExportGifButton, &W::OnLcdExportGif),
        Click(lcd::kSendButton, &W::SendLcdLayer),
        Click(perf::kMacModeSwitch, &W::OnMacModeSwitch),
        Click(perf::kGameModeSwitch, &W::OnGameModeSwitch),
        Click(perf::kLockWinSwitch, &W::OnLockWinSwitch),
        Click(perf::kWasdModeSwitch, &W::OnWasdModeSwitch),
        Click(perf::kSleepTimeCombo, &W::OnSleepTimeSelect),
        Click(perf::kKeyResponseCombo, &W::OnKeyResponseSelect),
        Click(device::kResetButton, &W::OnResetToDefaults),
        Click(device::kMessageButton, &W::OnDeviceMessageButton),
        Click(settings::kReturnButton, &W::OnSettingsReturn),
        ClickRange(settings::kLanguageChineseRadio, settings::kLanguageTraditionalRadio,
                   &W::OnLanguageRadio),
        Click(settings::kAutorunSwitch, &W::OnAutorunSwitch),
        Click(settings::kAutorunMinimizeSwitch, &W::OnAutorunMinimizeSwitch),
        ClickRange(settings::kExitToTrayRadio, settings::kExitCloseRadio, &W::OnExitModeRadio),
        Click(settings::kCheckVersionButton, &W::OnCheckVersionButton),
        Own(settings::kWebsiteLink, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OpenLink(w.m_config.websiteUrl);
                return 1;
            }),
        Own(settings::kFeedbackLink, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OpenLink(w.m_config.feedbackUrl);
                return 1;
            }),
        Own(settings::kFaqLink, kClickCode,
            [](W& w, UINT, UINT, UINT_PTR, LONG_PTR) -> LONG {
                w.OpenLink(w.m_config.faqsUrl);
                return 1;
            }),
    };
    // The owner's input acts only for the keyboard picked, on a page its
    // model has, and stores only into that keyboard's file.
    for (const Route& route : kRoutes)
        if (route.Takes(id, code)) {
            bool acted = false;
            const LONG result = ForPickedKeyboard(id, [&] {
                acted = true;
                return route.Run(*this, id, code, wparam, lparam);
            });
            if (!acted) TurnBackDropped(Ctl(id), code);
            return result;
        }
    return 0;
}

void KeyboardDlg::OpenLink(const std::wstring& url)
{
    if (url.empty()) return;
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LONG KeyboardDlg::OnSettingsButton()
{
    // The user's choice wins over the worker's page requests still on their way.
    ++m_tabRequestSerial;
    m_settingsShown = true;
    // The close and minimise buttons stay: the settings page must not take
    // the window's own controls away from the user.
    ShowIds({ids::main::kMainTab, ids::main::kSettingsButton, ids::main::kWebsiteButton,
             ids::main::kSkinButton, ids::main::kBatteryStatus, ids::main::kConnectionPicture},
            false);
    Show(ids::main::kSettingsPanel, true);
    ShowPageFrame(false);
    switch (m_currentPage.load()) {
        case ids::main::kHomeTabItem:
            ShowIds({ids::main::kHomePanel, ids::main::kBackgroundGif}, false);
            ShowPageBackground();
            break;
        case ids::main::kCustomKeysTabItem: ShowCustomKeyFrame(false); break;
        case ids::main::kEffectsTabItem: Show(ids::main::kEffectPreview, false); break;
        default: break;
    }
    return 1;
}

LONG KeyboardDlg::OnSkinButton()
{
    WEXA::MControl* button = Ctl(ids::main::kSkinButton);
    if (!button) return 1;
    RECT rect = button->GetRect();
    ClientToScreen(&rect);
    // The menu deletes itself once its window is gone.
    auto* menu = new WEXA::MenuWnd(this);
    // Wide enough for the longest entry of every language ("Default background").
    if (!menu->Create(GetSafeHwnd(), CPoint(rect.left, rect.bottom), KBM_SKIN_MENU, L"img_menu.png",
                      4, 200, WEXA::BACK_MODE_FRAME)) {
        delete menu;
        return 1;
    }
    menu->AddMenu(LangText(texts::kBackgroundButtonTooltip), 100, L"", 0, 0);
    menu->AddMenu(LangText(texts::kBackgroundMenuItem), 101, L"", 0, 0);
    menu->ShowWindow(SW_SHOW);
    return 1;
}

LONG KeyboardDlg::OnProfileManagerButton()
{
    // The profile manager dialog comes with the profiles; the overlay is shown
    // and hidden around it.
    Show(ids::main::kDimmingOverlay, true);
    m_pages.profiles->RunManager();
    Show(ids::main::kDimmingOverlay, false);
    return 1;
}

LONG KeyboardDlg::OnPictureButton()
{
    Show(ids::main::kDimmingOverlay, true);
    RunPictureDialog();
    Show(ids::main::kDimmingOverlay, false);
    return 1;
}

LONG KeyboardDlg::OnDeviceSelected()
{
    // The pick waits for no keyboard: the pages show at once, and the model
    // replaces the device state (its database, layout and key maps, the
    // connection) as the worker's next task, once the task in hand is done
    // however slowly the keyboard answers it. The tasks queued before the pick
    // are dropped; no lock is taken here.
    ++m_tabRequestSerial;  // the page the pick opens wins over the worker's requests
    const int type = SelectedCardDeviceType();
    m_selectedCardIndex = SelectedCardIndex();
    // A new load for the keyboard picked, first, and the setting that names
    // it with it (no model the worker read before comes between): from here
    // on the worker performs no task of the load before, whether it was
    // queued before the pick or the step in hand queues it now. The pages
    // forget what was chosen for the one before (or for this one before it
    // went), and show only this model's pages, the one shown last when the
    // model has it.
    ChangeKeyboard(type, [type] { WriteDeviceTypeSetting(type); });
    const TaskAfter after = TakeAllTasks();
    m_connection.connected = false;
    m_pages.effects->Stream().SetStreaming(false);
    m_pages.matrix->StopStreaming();
    ShowModelTabs(type);
    m_currentTab = PagesOf(type).PageFor(m_currentTab);
    ShowIds({ids::main::kBackgroundGif, ids::main::kNoKeyboardLabel}, false);
    ShowIds({ids::main::kMainTab, ids::main::kLeftAreaPicture, ids::main::kDeviceList,
             ids::main::kConnectionPicture},
            true);
    ShowBatteryBadge(Ctl(ids::main::kBatteryStatus), true);
    // The page comes back for the keyboard picked, whose settings are not
    // loaded yet: opening it stores and sends nothing (the load does).
    m_connection.connecting = true;
    if (MainTab()) MainTab()->SetSelectItem(m_currentTab);
    m_connection.connecting = false;
    AppendTask(Task{TASK_DEVICE_SELECTED, DevicePickData{type}});
    RunAfterSteps(after);
    return 1;
}

LONG KeyboardDlg::OnCloseSettingsRequest(LONG_PTR serial)
{
    // The user opened the settings after the rescan asked: the page stays.
    if (long(serial) != m_tabRequestSerial.load()) return 0;
    WEXA::MControl* settings = Ctl(ids::main::kSettingsPanel);
    if (!settings || !settings->IsVisible()) return 0;
    return OnSettingsReturn();
}

LONG KeyboardDlg::OnSettingsReturn()
{
    Show(ids::main::kSettingsPanel, false);
    m_settingsShown = false;
    ShowIds({ids::main::kCloseButton, ids::main::kMinimizeButton, ids::main::kSettingsButton,
             ids::main::kWebsiteButton, ids::main::kSkinButton, ids::main::kBatteryStatus,
             ids::main::kConnectionPicture},
            true);
    Show(ids::main::kWebsiteButton, !m_config.websiteUrl.empty());
    // The pages left for the settings are not the picked keyboard's any more
    // (a scan chose another model meanwhile): the home page shows, where the
    // owner picks the card that loads them.
    const bool otherModel = m_scope.Picked() != m_scope.LoadedModel();
    const int page = otherModel ? int(ids::main::kHomeTabItem) : m_currentPage.load();
    if (m_connection.present && page != ids::main::kHomeTabItem) {
        Show(ids::main::kMainTab, true);
        m_currentTab = PagesOf(m_scope.Picked()).PageFor(m_currentTab);
        if (MainTab()) MainTab()->SetSelectItem(m_currentTab);
        ShowPageFrame(true);
        // The page the tab shows now (another, when the model lacks the one
        // left for the settings).
        switch (m_currentPage.load()) {
            case ids::main::kEffectsTabItem:
                Show(ids::main::kKeyboardPicture, false);
                Show(ids::main::kEffectPreview, true);
                break;
            case ids::main::kMatrixTabItem:
            case ids::main::kMacrosTabItem:
            case ids::main::kLcdTabItem:
            case ids::main::kPerformanceTabItem: Show(ids::main::kKeyboardPicture, false); break;
            case ids::main::kCustomKeysTabItem: ShowCustomKeyFrame(true); break;
            default: break;
        }
    } else {
        ShowIds({ids::main::kBatteryStatus, ids::main::kConnectionPicture}, false);
        if (MainTab()) MainTab()->SetSelectItem(ids::main::kHomeTabPosition);
        ShowIds({ids::main::kHomePanel, ids::main::kBackgroundGif}, true);
    }
    if (!m_connection.present)
        ShowIds({ids::main::kBatteryStatus, ids::main::kConnectionPicture}, false);
    return 1;
}
