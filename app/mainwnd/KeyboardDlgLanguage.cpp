// KeyboardDlg: language texts (ApplyLanguage) and the per-user settings the
// frame reads.
#include "MControlFont.h"
#include "MTabCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ModelCaption.h"
#include "services/LanguageText.h"
#include "services/RegistrySettings.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "pages/CustomKeysPage.h"
#include "pages/DevicePage.h"
#include "pages/MacrosPage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

// Control id -> text id of section "KB.DIALOG" (titles), page by page, in the
// order they are applied.
struct TextRow
{
    // Looked up with Ctl when the table is applied. A row whose control is not found is passed
    // over without a message, so a wrong id here shows only as a text that stays in the old
    // language.
    UINT control;
    // Passed to LangText without a section name, unlike the wordmark's text in ApplyLanguage,
    // which names its section.
    int text;
};
// kFrameTitleLabel shares its text with the tray menu item, so rewording that text changes both
// places.
const TextRow kFrameTitles[] = {{ids::main::kProfileLabel, texts::kProfileLabel},
                                {ids::main::kProfileManagerButton, texts::kProfileManagerButton},
                                {ids::main::kRestoreKeyButton, texts::kRestoreKeyButton},
                                {ids::main::kRestoreLayerButton, texts::kRestoreLayerButton},
                                {ids::main::kFrameTitleLabel, texts::kTrayMenuItem},
                                {ids::main::kNoKeyboardLabel, texts::kHomeNoKeyboard}};
// These go through SetTooltip on a plain MControl, so a row may name a control that is no
// MControlFont. The close button has no row because its tooltip depends on the exit_mode setting.
const TextRow kFrameTips[] = {{ids::main::kMinimizeButton, texts::kMinimiseButtonTooltip},
                              {ids::main::kSettingsButton, texts::kSettingsButtonTooltip},
                              {ids::main::kWebsiteButton, texts::kWebsiteButtonTooltip},
                              {ids::main::kSkinButton, texts::kBackgroundButtonTooltip},
                              {ids::main::kProfileAddButton, texts::kAddProfileTooltip},
                              {ids::main::kProfileImportButton, texts::kImportProfileTooltip}};
// The key combination's save button's text is the one it is built with.
const TextRow kCustomKeyTitles[] = {
    {ids::keys::kPlayModeLabel, texts::kMacroPlayModeLabel},
    {ids::keys::kPlayModeRadioFirst, texts::kMacroPlayMode1},
    {ids::keys::kPlayModeRadio2, texts::kMacroPlayMode2},
    {ids::keys::kPlayModeRadio3, texts::kMacroPlayMode3},
    {ids::keys::kPlayModeRadioLast, texts::kMacroPlayMode4},
    {ids::keys::kLeftModifierColumnTitle, texts::kCombinationLeftModifierColumnTitle},
    {ids::keys::kRightModifierColumnTitle, texts::kCombinationRightModifierColumnTitle},
    {ids::keys::kTitleKeyColumn, texts::kKeyColumnTitle},
    {ids::keys::kComboSaveButton, texts::kShortcutCtrlS}};
// The names of the modes themselves are not here: LoadLightModes runs right after this table is
// applied.
const TextRow kLightTitles[] = {
    {ids::light::kTitleLabel, texts::kLightingTitle},
    {ids::light::kLiveColoursSwitchLabel, texts::kLightingLiveColoursSwitch},
    {ids::light::kModeLabel, texts::kLightingModeLabel},
    {ids::light::kPerKeyTitleLabel, texts::kLightingPerKeyTitle},
    {ids::light::kColourfulCheck, texts::kColourfulCheck},
    {ids::light::kColourLabel, texts::kColourLabel},
    {ids::light::kBrightnessLabel, texts::kBrightnessLabel},
    {ids::light::kSpeedLabel, texts::kSpeedLabel},
    {ids::light::kDirectionLabel, texts::kDirectionLabel},
    {ids::light::kApplyButton, texts::kApplyButton}};
const TextRow kEffectTitles[] = {{ids::effect::kColourLabel, texts::kEffectPageColourLabel},
                                 {ids::effect::kRainbowCheck, texts::kEffectPageRainbowCheck},
                                 {ids::effect::kPaletteLabel, texts::kEffectPagePaletteLabel},
                                 {ids::effect::kWindowListLabel, texts::kWindowListLabel},
                                 {ids::effect::kPresetLabel, texts::kPresetLabel},
                                 {ids::effect::kGameLabel, texts::kGameLabel},
                                 {ids::effect::kGIFFileLabel, texts::kGIFFileLabel},
                                 {ids::effect::kFileButton, texts::kGIFBrowseButton}};
const TextRow kScreenSyncTitles[] = {
    {ids::effect::kScreenSyncNote, texts::kEffectPageWhatScreenSyncDoes}};
// The brightness row uses the same text id as the lighting and matrix tables, while the background
// brightness has a text of its own.
const TextRow kMusicTitles[] = {
    {ids::music::kForegroundLabel, texts::kMusicForegroundLabel},
    {ids::music::kAmplitudeLabel, texts::kMusicAmplitudeLabel},
    {ids::music::kBackgroundLabel, texts::kMusicBackgroundLabel},
    {ids::music::kBackgroundBrightnessLabel, texts::kMusicBackgroundBrightnessLabel},
    {ids::music::kBrightnessLabel, texts::kBrightnessLabel}};
const TextRow kMatrixTitles[] = {{ids::matrix::kPresetLabel, texts::kMatrixPresetLabel}};
// The music layers' checks take the layers' texts in order (ApplyLanguage).
static_assert(texts::kMusicLayer12 - texts::kMusicLayer1 ==
              int(ids::music::kLayerCheckLast - ids::music::kLayerCheckFirst));
const TextRow kMusicColourTitles[] = {{ids::music::kColourfulCheck, texts::kColourfulCheck},
                                      {ids::music::kColourLabel, texts::kColourLabel}};
// Mostly the lighting page's texts on the matrix page's own controls, so a text reworded for one
// page changes on the other too. The amplitude row borrows the music page's text instead.
const TextRow kMatrixTitles2[] = {
    {ids::matrix::kTitleLabel, texts::kLightingTitle},
    {ids::matrix::kLiveColoursSwitchLabel, texts::kLightingLiveColoursSwitch},
    {ids::matrix::kModeLabel, texts::kLightingModeLabel},
    {ids::matrix::kColourfulCheck, texts::kColourfulCheck},
    {ids::matrix::kColourLabel, texts::kColourLabel},
    {ids::matrix::kBrightnessLabel, texts::kBrightnessLabel},
    {ids::matrix::kSpeedLabel, texts::kSpeedLabel},
    {ids::matrix::kDirectionLabel, texts::kDirectionLabel},
    {ids::matrix::kAmplitudeLabel, texts::kMusicAmplitudeLabel}};
const TextRow kPerformanceTitles[] = {{ids::perf::kPageTitleLabel, texts::kPerformancePageTitle},
                                      {ids::perf::kMacModeLabel, texts::kMacMode},
                                      {ids::perf::kGameModeLabel, texts::kGameMode},
                                      {ids::perf::kLockWinLabel, texts::kWindowsKeyLock},
                                      {ids::perf::kWasdModeLabel, texts::kWASDSwap},
                                      {ids::perf::kSleepTimeLabel, texts::kSleepTime},
                                      {ids::perf::kKeyResponseLabel, texts::kKeyResponse}};

// Main tab: item id -> text id.
const struct
{
    // Compared with GetItemID, so it is the tab item's id and not its position in the tab.
    int item;
    int text;
} kMainTabTexts[] = {{ids::main::kHomeTabItem, texts::kMainTabHome},
                     {ids::main::kLightingTabItem, texts::kMainTabLighting},
                     {ids::main::kEffectsTabItem, texts::kMainTabEffects},
                     {ids::main::kCustomKeysTabItem, texts::kMainTabCustomKeys},
                     {ids::main::kMacrosTabItem, texts::kMainTabMacros},
                     {ids::main::kPerformanceTabItem, texts::kMainTabPerformance},
                     {ids::main::kDeviceTabItem, texts::kMainTabDevice},
                     {ids::main::kMatrixTabItem, texts::kMainTabMatrixScreen},
                     {ids::main::kLcdTabItem, texts::kMainTabLCDScreen}};

}  // namespace

// A missing value comes back as whatever ReadRegistryInt gives for it; no default is put in here.
// ApplyLanguage relies on this for exit_mode, where every value other than 2 takes the same
// tooltip.
int KeyboardDlg::RegInt(const wchar_t* name) const
{
    return ReadRegistryInt(name);
}

std::wstring KeyboardDlg::RegString(const wchar_t* name) const
{
    // The wstring copies the characters before the returned value goes away at the end of the
    // statement, so the caller owns its text.
    return (const wchar_t*)ReadRegistryString(name);
}

void KeyboardDlg::RegWriteString(const wchar_t* name, const std::wstring& text) const
{
    // Only a pointer is handed on, with no length, so the text should hold no null character
    // inside it.
    WriteRegistryString(name, text.c_str());
}

// Puts every text of the window into the current language: fixed titles from the tables above,
// lists through their loaders, and the rest through each page's Relabel. The page objects in
// m_pages are used without a null test, so they must exist before this is called.
void KeyboardDlg::ApplyLanguage()
{
    // The pages' lists read again store (their default rows) for the load
    // shown, none while a keyboard loads.
    const KeyboardRule::Act act = m_rule.ActFor(m_scope.Shown(), KeyboardRule::Act::Kind::Owner);
    // act is a named local so that it lasts to the end of the method and covers this call and all
    // the loaders below; an unnamed temporary would be gone before the first of them ran.
    BuildKeyFunctionList();
    // dynamic_cast gives null both for a control that is not found and for one that is no
    // MControlFont, so either kind of row is skipped and the rest of the table still applies.
    auto titles = [this](const TextRow* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (auto* control = dynamic_cast<MControlFont*>(Ctl(rows[i].control)))
                control->SetTitle(LangText(rows[i].text));
        }
    };
// The row count comes from the array's own size, so a row added to a table needs no other change:
// kFrameTitles gives 6, kMatrixTitles gives 1. It works only on a real array; a pointer to rows
// would give a wrong count.
#define KESTROVA_TITLES(table) titles(table, sizeof(table) / sizeof(table[0]))
    // Frame.
    if (MControl* close = Ctl(ids::main::kCloseButton))
        close->SetTooltip(LangText(RegInt(L"exit_mode") == 2 ? texts::kSettingsCloseButtonLabel
                                                             : texts::kSettingsHideClose));
    for (const TextRow& row : kFrameTips) {
        if (MControl* control = Ctl(row.control)) control->SetTooltip(LangText(row.text));
    }
    KESTROVA_TITLES(kFrameTitles);
    // The wordmark's text is one in every language, but it is drawn in the
    // language's face: set again, it is drawn anew (its kept look is keyed on
    // the face it is drawn in).
    if (auto* wordmark = dynamic_cast<MControlFont*>(Ctl(ids::main::kProductNameLabel)))
        wordmark->SetTitle(LangText(texts::oem::kFrameCaption, L"OEM"));
    // The model's name is sized again for the language's face: sized for
    // another face it was cut off ("Kestrova-K75-LC").
    if (auto* caption = dynamic_cast<MControlFont*>(Ctl(ids::main::kModelCaptionLabel))) {
        // The name is not translated. A copy is taken before the fitting so that exactly the same
        // text can be set back after it.
        const CString name = caption->GetTitle();
        FitModelCaption(caption, std::wstring(name.GetString()));
        caption->SetTitle(name);
    }
    // Reached through a member pointer instead of a control id; when it is null the cast gives
    // null and the text is skipped.
    if (auto* vipText = dynamic_cast<MControlFont*>(m_pJoinVipText))
        vipText->SetTitle(LangText(texts::kPictureWindowTextButton));
    if (MTabCtrl* tab = MainTab()) {
        // Walks by position but chooses the text by item id, since SetItemText takes the position.
        // A tab that lacks some items, or has them in another order, still gets the right texts:
        // if position 1 holds kEffectsTabItem, it gets kMainTabEffects. An item without a row
        // keeps its text.
        for (int i = 0; i < tab->GetItemCount(); ++i) {
            int itemId = tab->GetItemID(i);
            for (const auto& row : kMainTabTexts) {
                if (row.item == itemId) tab->SetItemText(i, LangText(row.text));
            }
        }
    }
    // Pages (their item lists are re-texted by the pages' own loaders).
    KESTROVA_TITLES(kCustomKeyTitles);
    KESTROVA_TITLES(kLightTitles);
    LoadLightModes();
    // Only the keyboard with the matrix screen has its modes: reloading them
    // elsewhere would write that keyboard's default rows into this one's
    // database.
    if (m_connection.type == 102) LoadMatrixModes();
    m_pages.device->Relabel();
    KESTROVA_TITLES(kEffectTitles);
    KESTROVA_TITLES(kScreenSyncTitles);
    KESTROVA_TITLES(kMusicTitles);
    KESTROVA_TITLES(kMatrixTitles);
    // The distance from the first check is also the distance from the first text: the check at
    // kLayerCheckFirst + 3 takes kMusicLayer1 + 3. Both id ranges must therefore run without gaps
    // and in the same order; the static_assert above compares only their lengths. The last id is
    // included.
    for (UINT id = ids::music::kLayerCheckFirst; id <= ids::music::kLayerCheckLast; ++id) {
        if (auto* check = dynamic_cast<MControlFont*>(Ctl(id)))
            check->SetTitle(LangText(texts::kMusicLayer1 + int(id - ids::music::kLayerCheckFirst)));
    }
    KESTROVA_TITLES(kMusicColourTitles);
    // Applied whatever keyboard is connected, unlike LoadMatrixModes above, because setting titles
    // touches only controls and writes no rows.
    KESTROVA_TITLES(kMatrixTitles2);
    KESTROVA_TITLES(kPerformanceTitles);
    m_pages.settings->Relabel();
    m_pages.customKeys->RelabelKeyTest();
    // The tab's handler runs only while its page is the current one. The picture's keys are then
    // renamed with RenameKeyAssignments, not LoadKeyAssignments, which would reset the keys'
    // checks and, off this page, set a picked key's m_selectedKey to -2. A change of language must
    // not cost the owner the picked key.
    if (m_currentPage == ids::main::kCustomKeysTabItem) OnKeyFunctionTypeTab();
    // The keys' functions by their names in this language.
    RenameKeyAssignments();
    m_pages.macros->Relabel();
    m_pages.profiles->Relabel();
#undef KESTROVA_TITLES
    // Stands last, after the lists have been loaded again and the pages relabelled, so nothing
    // above can overwrite what it sets.
    ApplyLanguageToPageItems();
}
