// KeyboardDlg: the frame (InitUI), the main tab and the layout of the frame
// (UISize).
#include "CArea.h"
#include "CDeviceList.h"
#include "CSwitchButton.h"
#include "KeyLayerCtrl.h"
#include "KeyboardCtrl.h"
#include "pages/CustomKeysPage.h"
#include "ProfileList.h"
#include "CTextButton.h"
#include "MButton.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "mainwnd/BatteryBadge.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/EffectsPage.h"
#include "pages/LightingPage.h"
#include "mainwnd/UISize.h"
#include "services/AppEnvironment.h"
#include "services/StartTimes.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"
#include "mainwnd/PagePanel.h"
#include "pages/SettingsPage.h"

using namespace WEXA;

namespace {

using pages::As;

// Main tab: position -> (item id, text id, icon, panel).
struct TabRow
{
    UINT itemId;
    int textId;
    const wchar_t* icon;
    UINT panel;
};
// The LCD page's item is the last one, so that the other pages keep their
// positions; it is shown only for a keyboard with an LCD screen.
const TabRow kTabs[] = {
    {ids::main::kHomeTabItem, texts::kMainTabHome, L"icon\\tab_home.png", ids::main::kHomePanel},
    {ids::main::kLightingTabItem, texts::kMainTabLighting, L"icon\\tab_light.png",
     ids::main::kLightPanel},
    {ids::main::kMatrixTabItem, texts::kMainTabMatrixScreen, L"icon\\tab_light.png",
     ids::main::kMatrixPanel},
    {ids::main::kEffectsTabItem, texts::kMainTabEffects, L"icon\\tab_nimbrel.png",
     ids::main::kEffectPanel},
    {ids::main::kCustomKeysTabItem, texts::kMainTabCustomKeys, L"icon\\tab_customkey.png",
     ids::main::kCustomKeyPanel},
    {ids::main::kMacrosTabItem, texts::kMainTabMacros, L"icon\\tab_macro.png",
     ids::main::kMacroPanel},
    {ids::main::kPerformanceTabItem, texts::kMainTabPerformance, L"icon\\tab_perf.png",
     ids::main::kPerformancePanel},
    {ids::main::kDeviceTabItem, texts::kMainTabDevice, L"icon\\tab_config.png",
     ids::main::kDevicePanel},
    {ids::main::kLcdTabItem, texts::kMainTabLCDScreen, L"icon\\tab_lcd.png", ids::main::kLcdPanel},
};

}  // namespace

MControl* KeyboardDlg::Make(const wchar_t* className, UINT id, bool area, const wchar_t* title)
{
    MControl* control = area ? CreateArea(className, id, CRect(), title, 1, 1)
                             : CreateControl(className, id, CRect(), title, 1, 1);
    return Keep(control);
}

void KeyboardDlg::ResetBackgrounds(bool gif, bool picture)
{
    std::wstring skins = GetExeFolder() + L"skins\\theme1\\";
    if (picture) {
        m_pageBackgroundRead = true;
        if (auto* bkg = As<MPicture>(Ctl(ids::main::kBackgroundPicture))) {
            // A stored picture that no longer loads gives the default, not a
            // white window.
            std::wstring file = RegString(L"theme_bkg");
            if (!IsReadablePicture(file.c_str()) || !bkg->SetImageFile(file.c_str()))
                bkg->SetImageFile((skins + L"main_bkg.png").c_str());
        }
    }
    if (gif) {
        if (auto* bkg = As<CGifPicture>(Ctl(ids::main::kBackgroundGif))) {
            if (!bkg->SetImageFile(HomeBackgroundFile().c_str()))
                bkg->SetImageFile((skins + L"home_bg.gif").c_str());
        }
    }
}

std::wstring KeyboardDlg::HomeBackgroundFile() const
{
    const std::wstring file = RegString(L"theme_bkg_gif");
    if (IsReadablePicture(file.c_str())) return file;
    return GetExeFolder() + L"skins\\theme1\\" + L"home_bg.gif";
}

void KeyboardDlg::ShowPageBackground()
{
    if (!m_pageBackgroundRead.exchange(true)) ResetBackgrounds(false, true);
    Show(ids::main::kBackgroundPicture, true);
}

void KeyboardDlg::InitUI(CRect client)
{
    // What the first screen shows: the frame and the home page. The other
    // pages follow once that screen is up (BuildPages), in the same order,
    // and so do the pictures of the frame's controls that the home page
    // hides (the side bar, the profile card, the main tab, the keyboard).
    MarkStartPhase("engine bound to the window");
    CreateFrame();
    MarkStartPhase("frame built");
    FillMainTab();
    MarkStartPhase("main tab filled");
    UISize(client);
    MarkStartPhase("frame laid out");
}

void KeyboardDlg::PictureLater(MControl* control, const wchar_t* image, int frames)
{
    if (control) m_picturesLater.push_back({static_cast<MControlFont*>(control), image, frames});
}

void KeyboardDlg::LoadPicturesShownLater()
{
    for (const PictureShownLater& later : m_picturesLater)
        later.control->SetImage(later.image, later.frames);
    m_picturesLater.clear();
    if (m_profileItemLater) m_profileItemLater->SetItemBkg(L"img_tab_item.png");
    m_profileItemLater = nullptr;
    if (MTabCtrl* tab = MainTab()) {
        for (int i = 0; i < tab->GetItemCount(); ++i) {
            for (const TabRow& row : kTabs)
                if (UINT(tab->GetItemID(i)) == row.itemId) tab->SetItemImage(i, row.icon);
        }
    }
}

void KeyboardDlg::BuildPages()
{
    if (m_pagesBuilt) return;
    m_pagesBuilt = true;
    // Start-up stores into the file open (a page's defaults made as it is built).
    const DeviceDataDB::ForModel startUp{DeviceDataDB::ForModel::OpenFile{}};
    m_rule.SetPages(m_pages.All());
    MarkStartPhase("deferred start-up begins");
    m_pm.InitDragDrop();
    TurnOffInputMethod();
    // Before anything can show them: no page opens before this message.
    LoadPicturesShownLater();
    MarkStartPhase("pictures of the other pages read");
    InitTrayAndDevices();
    InitCustomKeyPage();
    InitMacroPage();
    InitLightPage();
    InitMatrixScreenPage();
    InitEffectPage();
    InitMusicPage();
    InitPerformancePage();
    InitDevicePage();
    if (m_hasLcdPage) InitLcdPage();
    InitSettingsPage();
    // The settings page covers the whole client area, the title bar too; the
    // window's close and minimise buttons stay usable over it.
    if (WEXA::PaintManager* engine = GetPaintManager()) {
        engine->MoveControlAfter(Ctl(ids::main::kMinimizeButton), Ctl(ids::main::kSettingsPanel));
        engine->MoveControlAfter(Ctl(ids::main::kCloseButton), Ctl(ids::main::kSettingsPanel));
    }
    m_pages.settings
        ->ShowSoftwareVersion();  // read with the device table, before this page was made
    if (auto* overlay = As<CRoundArea>(Make(L"CRoundArea", ids::main::kDimmingOverlay, false))) {
        overlay->SetColor(Gdiplus::Color(0x7D050505));
        overlay->SetRound(0);
        overlay->SetVisible(0);
    }
    UISize(m_rcClient);
    // The worker's first tasks reach the pages: they are queued only now.
    AppendTask(TASK_INIT);
    AppendTask(TASK_CHECK_VERSION);
    MarkStartPhase("pages built");
    FlushStartTimes();
}

void KeyboardDlg::CreateFrame()
{
    const Gdiplus::Color textColor(m_textColor);
    // The title bar and the side bar are dark: their captions are light.
    const Gdiplus::Color wordmarkColor(0xFFE8ECF3);
    const Gdiplus::Color captionColor(0xFFC9D0DC);

    if (auto* bkg = As<MPicture>(Make(L"MPicture", ids::main::kBackgroundPicture, true))) {
        bkg->SetShowMode(SHOW_MODE_FRAME, 6);
        bkg->SetVisible(0);  // its picture is read when it is first shown
    }
    if (auto* gif = As<CGifPicture>(Make(L"CGifPicture", ids::main::kBackgroundGif, true))) {
        // Its picture is read, and its animation started, at the end of
        // OnInitDialog: decoding it takes long, and a thread started with the
        // window does it meanwhile.
        gif->AddMTimer();
    }
    if (auto* left = As<MPicture>(Make(L"MPicture", ids::main::kLeftAreaPicture, true)))
        PictureLater(left, L"img_leftarea.png", 1);
    if (auto* logo = As<MPicture>(Make(L"MPicture", ids::main::kLogoPicture, true)))
        logo->SetImage(L"logo\\logo.png", 1);
    if (auto* oem = As<MText>(Make(L"MText", ids::main::kProductNameLabel, true,
                                   LangText(texts::oem::kFrameCaption, L"OEM")))) {
        oem->SetTextColor(wordmarkColor);
        oem->SetFont(L"Roboto-Bold", 32, Gdiplus::FontStyleBold);
    }
    if (auto* model =
            As<MText>(Make(L"MText", ids::main::kModelCaptionLabel, true, L"Nimbrel 80"))) {
        model->SetAlignment(1);
        model->SetTextColor(captionColor);
        model->SetFont(L"Roboto-Bold", 28, Gdiplus::FontStyleBold);
    }
    struct SysButton
    {
        UINT id;
        const wchar_t* image;
        int tip;
    };
    // The close button's tooltip (0) follows the close setting.
    const SysButton buttons[] = {
        {ids::main::kCloseButton, L"main_sysbtn_close.png", 0},
        {ids::main::kMinimizeButton, L"main_sysbtn_min.png", texts::kMinimiseButtonTooltip},
        {ids::main::kSettingsButton, L"main_sysbtn_setting.png", texts::kSettingsButtonTooltip},
        {ids::main::kWebsiteButton, L"main_sysbtn_website.png", texts::kWebsiteButtonTooltip},
        {ids::main::kSkinButton, L"main_sysbtn_skins.png", texts::kBackgroundButtonTooltip}};
    for (const SysButton& b : buttons) {
        if (auto* button = As<MControlFont>(Make(L"CImageButton", b.id, false))) {
            button->SetImage(b.image, 4);
            button->SetTooltip(b.tip ? LangText(b.tip)
                                     : LangText(RegInt(L"exit_mode") == 2
                                                    ? texts::kSettingsCloseButtonLabel
                                                    : texts::kSettingsHideClose));
        }
    }
    for (UINT id : {ids::main::kHorizontalSeparator, ids::main::kVerticalSeparator}) {
        if (auto* line = As<CArea>(Make(L"CArea", id, true))) line->SetTransparent(0, 0, 0xE6E6E6);
    }
    if (auto* battery = As<MControlFont>(Make(L"BatteryCtrl", ids::main::kBatteryStatus, true))) {
        PictureLater(battery, L"icon\\icon_devicestatus.png", 6);
        battery->SetTextColor(textColor);
        // No battery known yet (ShowBatteryBadge).
        if (auto* badge = dynamic_cast<WEXA::BatteryCtrl*>(battery)) badge->SetBatteryInfo(0, 0);
        battery->SetVisible(0, 0);
    }
    if (auto* usb = As<MPicture>(Make(L"MPicture", ids::main::kConnectionPicture, true)))
        usb->SetImage(L"icon\\usb_mode.png", 1);
    if (auto* area = As<MPicture>(Make(L"MPicture", ids::main::kProfileAreaPicture, true))) {
        PictureLater(area, L"img_area1.png", 1);
        area->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    Make(L"MText", ids::main::kProfileLabel, true, LangText(texts::kProfileLabel));
    if (auto* add = As<MControlFont>(Make(L"CImageButton", ids::main::kProfileAddButton, false))) {
        PictureLater(add, L"img_btn_addprofile.png", 4);
        add->SetTooltip(LangText(texts::kAddProfileTooltip));
    }
    if (auto* import =
            As<MControlFont>(Make(L"CImageButton", ids::main::kProfileImportButton, false))) {
        PictureLater(import, L"img_btn_inportprofile.png", 4);
        import->SetTooltip(LangText(texts::kImportProfileTooltip));
    }
    if (auto* profiles = As<ProfileList>(Make(L"ProfileList", ids::main::kProfileList, false))) {
        PictureLater(profiles, L"img_profile_more.png", 2);
        m_profileItemLater = profiles;
        // The card below the main tab shows three rows at a time, in the
        // tab's face and colour.
        profiles->m_nItemHeight = 23;
        profiles->SetFont(L"Roboto-Medium", 14, Gdiplus::FontStyleRegular);
        profiles->SetTextColor(Gdiplus::Color(0xFF2D3347));
    }
    if (auto* round =
            As<CRoundArea>(Make(L"CRoundArea", ids::main::kProfileAreaBackground, true))) {
        round->SetColor(Gdiplus::Color(0xFFC5D8FD));
        round->SetRound(12);
    }
    if (auto* file = As<MPicture>(Make(L"MPicture", ids::main::kProfileFileIcon, true)))
        PictureLater(file, L"icon\\icon_file.png", 1);
    if (auto* manager = As<CTextButton>(Make(L"CTextButton", ids::main::kProfileManagerButton,
                                             false, LangText(texts::kProfileManagerButton)))) {
        manager->SetFont(L"Roboto-Bold", 16, Gdiplus::FontStyleRegular);
        // Dark accent on the pale plate (the plain accent reads faint there).
        manager->SetTextButtonColor(Gdiplus::Color(0xFF2A4FA8), Gdiplus::Color(0xFF1E3E8C),
                                    Gdiplus::Color(0xFF1E3E8C), Gdiplus::Color(0xFF808080));
    }
    if (auto* layers =
            As<KeyLayerCtrl>(Make(L"KeyLayerCtrl", ids::main::kKeyLayerTab, false, L"Fn"))) {
        layers->SetTitle(L"Fn");
        layers->SetTitleColor(captionColor);
        const wchar_t* names[] = {L"1", L"2", L"3", L"4"};
        for (int layer = 0; layer < 4; ++layer) layers->AddLayer(names[layer], layer);
    }
    for (UINT id : {ids::main::kRestoreKeyButton, ids::main::kRestoreLayerButton}) {
        if (auto* button = As<MButton>(
                Make(L"MButton", id, false,
                     LangText(id == ids::main::kRestoreKeyButton ? texts::kRestoreKeyButton
                                                                 : texts::kRestoreLayerButton)))) {
            PictureLater(button, L"img_button.png", 4);
            button->SetTextColor(textColor);
        }
    }
    if (auto* keyboard =
            As<KeyboardCtrl>(Make(L"KeyboardCtrl", ids::main::kKeyboardPicture, false))) {
        PictureLater(keyboard, L"img_key_bkg.png", 4);
        keyboard->SetKeyboardCtrlMode(101);
    }
    if (auto* effect = As<MControlFont>(Make(L"NimbrelEffect", ids::main::kEffectPreview, false))) {
        PictureLater(effect, L"img_key_bkg.png", 4);
        effect->AddMTimer();
        effect->SetVisible(0);
    }
    if (auto* vip = As<MControlFont>(Make(L"CImageButton", ids::main::kPictureButton, false)))
        PictureLater(vip, L"img_joinvip.png", 4);
    if (auto* vipText = As<CTextButton>(Make(L"CTextButton", ids::main::kPictureButton, false,
                                             LangText(texts::kPictureWindowTextButton)))) {
        vipText->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        vipText->SetFont(L"Roboto-Bold", 14, Gdiplus::FontStyleRegular);
    }
    Make(L"MTabLayout", ids::main::kHomePanel, false);
    for (UINT id : {ids::main::kCustomKeyPanel, ids::main::kLightPanel, ids::main::kMacroPanel,
                    ids::main::kSparePanel, ids::main::kEffectPanel, ids::main::kMatrixPanel,
                    ids::main::kDevicePanel, ids::main::kPerformancePanel, ids::main::kLcdPanel,
                    ids::main::kSettingsPanel}) {
        if (MControl* panel = Make(L"MTabLayout", id, false)) panel->SetVisible(0);
    }
    if (auto* keyTest = As<MControlFont>(Make(L"CKeyTestCtrl", ids::main::kKeyTest, false))) {
        PictureLater(keyTest, L"img_key_bkg.png", 4);
        keyTest->SetTextColor(Gdiplus::Color(0xFF2D3347));
        keyTest->SetRunTimer(1);
        keyTest->AddMTimer();
        keyTest->SetVisible(0);
    }
    if (auto* area = As<MPicture>(Make(L"MPicture", ids::main::kFrameAreaPicture, true))) {
        PictureLater(area, L"img_area1.png", 1);
        area->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    Make(L"MText", ids::main::kFrameTitleLabel, true, LangText(texts::kFrameLabelBuilt));
    if (auto* tab = As<MTabCtrl>(Make(L"MTabCtrl", ids::main::kMainTab, false))) {
        PictureLater(tab, L"img_tab_item.png", 4);
        tab->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        tab->SetTextColor(Gdiplus::Color(0xFF2D3347));
        tab->SetTabCtrlWidth(239);
        tab->SetTabCtrlHeight(50);
        tab->SetLeftRightPading(0, 50);
        tab->SetTopBottomPading(0, 400);
        tab->SetTabType(TAB_TYPE_VERTICAL);
    }
}

void KeyboardDlg::FillMainTab()
{
    MTabCtrl* tab = MainTab();
    if (tab) {
        for (const TabRow& row : kTabs) {
            if (row.panel == ids::main::kLcdPanel && !m_hasLcdPage) continue;
            // The tab is hidden on the home page the window starts on: its
            // icons are read with the other pages (LoadPicturesShownLater).
            tab->InsertItem(row.itemId, LangText(row.textId), nullptr, Ctl(row.panel), 4, 0);
        }
        tab->SetItemWidth(239, 239, 1);
        tab->SetItemHeight(50, 50, 1);
        // The items of no keyboard's pages yet (the model picked, 0 before any).
        ShowModelTabs(m_scope.Picked());
        tab->SetSelectItem(ids::main::kHomeTabPosition);
        tab->SetVisible(0);
    }
    MControl* home = Ctl(ids::main::kHomePanel);
    if (auto* list = As<MControlFont>(MakeIn(home, L"CDeviceList", ids::main::kDeviceList))) {
        list->SetTextColor(Gdiplus::Color(m_textColor));
        list->SetImage(L"icon\\icon_devicestatus.png", 6);
    }
    if (auto* caption = As<MText>(MakeIn(home, L"MText", ids::main::kNoKeyboardLabel,
                                         LangText(texts::kHomeNoKeyboard)))) {
        caption->SetTextColor(Gdiplus::Color(0xFF191919));
        caption->SetFont(L"Roboto-Regular", 20, Gdiplus::FontStyleRegular);
        caption->SetAlignment(1, 4);
        caption->SetVisible(0);
    }
}

void KeyboardDlg::UISize(CRect client)
{
    if (!GetControl(ids::main::kCloseButton)) return;
    // The frame's rectangles; controls are found by id among those kept, so the
    // home page's two controls inside panel 69 are placed too.
    CSize logo(0, 0);
    if (auto* picture = As<MControlFont>(Ctl(ids::main::kLogoPicture)))
        logo = picture->GetImageSize();
    for (const ControlPlacement& placement : FrameLayout(client, logo)) {
        if (MControl* control = Ctl(placement.id)) control->SetRect(placement.rect);
    }
    if (!m_pagesBuilt) return;
    LayoutCustomKeyPage(client);
    LayoutMacroPage(client);
    LayoutLightPage(client);
    LayoutMatrixScreenPage(client);
    LayoutEffectPage(client);
    LayoutMusicPage(client);
    LayoutPerformancePage(client);
    LayoutDevicePage(client);
    if (m_hasLcdPage) LayoutLcdPage(client);
    LayoutSettingsPage(client);
}

void KeyboardDlg::SelectMainTab(int position)
{
    HWND window = GetSafeHwnd();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // The request names the load it was made for: a keyboard that came
        // or went asks for the page of the load it made.
        PostPageRequest(position, ActingLoad());
        return;
    }
    if (MTabCtrl* tab = MainTab()) tab->SetSelectItem(position);
}

void KeyboardDlg::PostPageRequest(int position, unsigned load)
{
    auto* request = new PageRequest{position, load, m_tabRequestSerial.load()};
    if (!::PostMessageW(GetSafeHwnd(), KBM_SELECT_MAIN_TAB, 0, LPARAM(request))) delete request;
}

LONG KeyboardDlg::OnMainTabRequest(LONG_PTR posted)
{
    const std::unique_ptr<PageRequest> request(reinterpret_cast<PageRequest*>(posted));
    if (!request) return 0;
    // A later pick, or a page switch made since, decided; a change of
    // keyboard since made a load of its own, whose requests come after.
    if (request->serial != m_tabRequestSerial.load() || !m_scope.IsCurrent(request->load)) return 0;
    // The settings page stands alone over the pages: a page opened now would
    // be drawn with it and take the pointer through it. Its Back button brings
    // the user's page again.
    MControl* settings = Ctl(ids::main::kSettingsPanel);
    if (settings && settings->IsVisible()) return 0;
    if (MTabCtrl* tab = MainTab()) {
        // It stands over a page switch whose question is open meanwhile.
        ++m_tabRequestSerial;
        // The switch acts for the request's load while it is the one shown
        // (none before), and asks the owner nothing: the page a keyboard
        // that came or went asked for is not the owner's choice.
        const KeyboardRule::Act act = m_rule.ActFor(
            m_scope.IsShown(request->load) ? request->load : 0, KeyboardRule::Act::Kind::Request);
        tab->SetSelectItem(request->position);
    }
    return 1;
}

LONG KeyboardDlg::OnMainTabChanged(int position)
{
    // What the page opened stores and sends is for the load it shows, none
    // while the keyboard picked has not loaded yet: the owner's switch acts
    // for the load shown, a request for its own (OnMainTabRequest).
    unsigned load = 0;
    if (!KeyboardScope::Acting::Current(load)) load = m_scope.Shown();
    const KeyboardRule::Act act =
        m_rule.ActFor(load, KeyboardRule::Act::ForOwner() ? KeyboardRule::Act::Kind::Owner
                                                          : KeyboardRule::Act::Kind::Request);
    // A page chosen here (by the user or a request handled now) wins over the
    // worker's requests still on their way.
    const long serial = ++m_tabRequestSerial;
    MTabCtrl* tab = MainTab();
    int id = tab ? tab->GetItemID(position) : -1;
    // Only a page the picked keyboard's model has is shown: another position
    // (one the keyboard before had) gives way to the one the model shows in
    // its place, whoever asked for it.
    if (tab && id != ids::main::kHomeTabItem) {
        const int shown = PagesOf(m_scope.Picked()).PageFor(position);
        if (shown != position) {
            tab->SetSelectItem(shown);
            return 1;
        }
    }
    // The LCD page's unsaved edits are saved first, or, cancelled, the owner
    // stays with them: the LCD tab is chosen again once this change is over.
    // A page a keyboard that came or went asked for leaves the page without
    // asking: its edits stay with the page for the model they belong to.
    if (m_currentPage.load() == ids::main::kLcdTabItem && id != ids::main::kLcdTabItem &&
        m_hasLcdPage && KeyboardRule::Act::ForOwner() && !PromptSaveLcdFrames()) {
        if (m_tabRequestSerial.load() == serial) {
            PostPageRequest(m_currentTab.load(), m_scope.Load());
            return 1;
        }
        // A keyboard came or went while the question was open (which closed
        // it as Cancel) and asked for a page: that page stands. When it is
        // another, it is shown already; when it is this one, this change goes
        // on.
        if (!tab || tab->GetSelectItem() != position) return 1;
    }
    // Leave the current page.
    switch (m_currentPage.load()) {
        case ids::main::kCustomKeysTabItem: m_pages.customKeys->EndKeyTest(); break;
        case ids::main::kMacrosTabItem:
            // The page goes while a recording runs only when the keyboard
            // went (the tab is disabled meanwhile): the recording ends with
            // it, and its notice is told once this switch is whole (the
            // window's next message), never over a half-changed window.
            ::PostMessageW(GetSafeHwnd(), KBM_KEYBOARD_AWAY, 0, 0);
            break;
        case ids::main::kLcdTabItem: ShowLcdEditMode(); break;
        default: break;
    }
    Show(ids::main::kEffectPreview, false);
    EnableKeyboardTips(false);
    ShowCustomKeyFrame(false);
    // The home page hides the pages' background: it is read when a page
    // first shows it, not for the home page the window starts on.
    if (id != ids::main::kHomeTabItem) ShowPageBackground();

    switch (id) {
        case ids::main::kHomeTabItem:
            ShowIds({ids::main::kMainTab, ids::main::kBackgroundPicture}, false);
            Show(ids::main::kBackgroundGif, true);
            ShowPageFrame(false);
            break;
        case ids::main::kCustomKeysTabItem:
            m_currentTab = position;
            ShowPageFrame(true);
            PrepareKeyboardForCustomKeys();
            EnableKeyboardTips(true);
            ShowCustomKeyFrame(true);
            m_pages.customKeys->BeginKeyTest();
            OnKeyFunctionTypeTab();
            break;
        case ids::main::kLightingTabItem:
            m_pages.effects->Stream().SetStreaming(false);
            m_currentTab = position;
            ShowPageFrame(true);
            PrepareKeyboardForLighting();
            // The page opens without live mirroring, and its switch says so.
            if (auto* live = CtlAs<WEXA::CSwitchButton>(ids::light::kLiveColoursSwitch))
                live->SetCheck(0);
            m_currentPage = ids::main::kLightingTabItem;
            m_liveKeyColors = 0;
            // It shows what the file stores, and stores nothing.
            if (!m_connection.connecting) m_pages.lighting->PageShown();
            UpdateAudioListening();
            break;
        case ids::main::kEffectsTabItem:
            m_pages.effects->Stream().SetStreaming(true);
            m_currentTab = position;
            ShowPageFrame(true);
            Show(ids::main::kEffectPreview, true);
            Show(ids::main::kKeyboardPicture, false);
            m_pages.effects->PageShown();
            AppendTask(TASK_START_EFFECT_STREAM);
            break;
        case ids::main::kDeviceTabItem:
            m_currentTab = position;
            ShowPageFrame(true);
            Show(ids::main::kKeyboardPicture, true);
            break;
        case ids::main::kMatrixTabItem:
        case ids::main::kMacrosTabItem:
        case ids::main::kLcdTabItem:
        case ids::main::kPerformanceTabItem:
            m_currentTab = position;
            ShowPageFrame(true);
            Show(ids::main::kKeyboardPicture, false);
            break;
        default: break;
    }
    m_currentPage = id;
    // The matrix controls are applied only while their page is current, so a
    // profile loaded on another page reaches them now: the sliders, the
    // rainbow check and the preview show the stored mode, not their defaults.
    if (id == ids::main::kMatrixTabItem) ShowMatrixModeControls();
    return 1;
}
