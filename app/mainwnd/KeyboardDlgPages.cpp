// KeyboardDlg: what the pages share: the item texts of their tabs and combo
// boxes, given again after a language change (and the LCD page's titles). Each
// page's builder, layout and handlers are in its own page object (app/pages).
#include <initializer_list>

#include "MComboBox.h"
#include "MControlFont.h"
#include "TabCtrlEx.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/LcdPage.h"
#include "pages/PerformancePage.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

// A tab strip or combo box whose items, in their order, show these texts.
struct ItemTexts
{
    UINT control;
    std::initializer_list<int> texts;
};

const ItemTexts kPageItems[] = {
    // custom keys: function categories
    {ids::keys::kFunctionTypeTab,
     {texts::kFunctionTabKeys, texts::kFunctionTabMedia, texts::kFunctionTabSpecial,
      texts::kFunctionTabCombination, texts::kFunctionTabMouse, texts::kFunctionTabMacros}},
    // lighting: zones
    {ids::light::kZoneTab,
     {texts::kLightingZoneTabKeys, texts::kLightingZoneTabZone1, texts::kLightingZoneTabZone2}},
    // lighting: user modes
    {ids::light::kUserModeCombo,
     {texts::kPerKeyUserMode1, texts::kPerKeyUserMode2, texts::kPerKeyUserMode3,
      texts::kPerKeyUserMode4, texts::kPerKeyUserMode5}},
    // effect: modes
    {ids::effect::kModeTab,
     {texts::kEffectMode1, texts::kEffectMode2, texts::kEffectMode3, texts::kEffectMode5}},
    // effect: presets
    {ids::effect::kPresetCombo,
     {texts::kEffectPreset0, texts::kEffectPreset1, texts::kEffectPreset2, texts::kEffectPreset3,
      texts::kEffectPreset4, texts::kEffectPreset5, texts::kEffectPreset6, texts::kEffectPreset7,
      texts::kEffectPreset8, texts::kEffectPreset9}},
    // music: background
    {ids::music::kBackgroundModeCombo,
     {texts::kMusicBackgroundScheme0, texts::kMusicScheme6, texts::kMusicScheme7,
      texts::kMusicScheme8, texts::kMusicScheme9, texts::kMusicScheme11, texts::kMusicScheme10,
      texts::kMusicScheme1, texts::kMusicScheme2, texts::kMusicScheme3, texts::kMusicScheme4,
      texts::kMusicScheme5}},
    // music: foreground
    {ids::music::kForegroundModeCombo,
     {texts::kMusicForegroundScheme22, texts::kMusicScheme1, texts::kMusicScheme2,
      texts::kMusicScheme3, texts::kMusicScheme4, texts::kMusicScheme5, texts::kMusicScheme6,
      texts::kMusicScheme7, texts::kMusicScheme8, texts::kMusicScheme9, texts::kMusicScheme10,
      texts::kMusicScheme11}},
    // matrix screen: presets
    {ids::matrix::kPresetCombo,
     {texts::kMatrixPreset0, texts::kMatrixPreset1, texts::kMatrixPreset2, texts::kMatrixPreset3,
      texts::kMatrixPreset4, texts::kMatrixPreset5, texts::kMatrixPreset6, texts::kMatrixPreset7,
      texts::kMatrixPreset8, texts::kMatrixPreset9, texts::kMatrixPreset10, texts::kMatrixPreset11,
      texts::kMatrixPreset12, texts::kMatrixPreset13, texts::kMatrixPreset14,
      texts::kMatrixPreset15, texts::kMatrixPreset16, texts::kMatrixPreset17}},
    // matrix screen: zones, as on the lighting page
    {ids::matrix::kKeysTab,
     {texts::kLightingZoneTabKeys, texts::kLightingZoneTabZone1, texts::kLightingZoneTabZone2}},
    // macros: mouse buttons
    {ids::macro::kMouseButtonCombo,
     {texts::kMouseLeftButton, texts::kMouseMiddleButton, texts::kMouseRightButton,
      texts::kMouseBackButton, texts::kMouseForwardButton}},
};

// A tab's text, set (and repainted) only when it changes: the window may
// still be starting, minimised, when the language is applied.
void SetTabText(TabCtrlEx* tabs, int index, const CString& text)
{
    TABITEM_INFO item;
    if (tabs->GetItemInfo(index, item) && item.text != text) tabs->SetItemText(index, text);
}

}  // namespace

void KeyboardDlg::ApplyLanguageToPageItems()
{
    // The LCD page would otherwise stay in the language the window was built in.
    if (m_hasLcdPage) m_pages.lcd->Relabel();
    for (const ItemTexts& row : kPageItems) {
        MControl* control = Ctl(row.control);
        int index = 0;
        for (int text : row.texts) {
            if (auto* tabs = dynamic_cast<TabCtrlEx*>(control))
                SetTabText(tabs, index, LangText(text));
            else if (auto* combo = dynamic_cast<MComboBox*>(control))
                combo->SetItemText(index, LangText(text));
            ++index;
        }
    }
    m_pages.performance->Relabel();
    // The third zone of the light-bar keyboard is its light bar.
    if (auto* zones = dynamic_cast<TabCtrlEx*>(Ctl(ids::light::kZoneTab)))
        SetTabText(zones, 2,
                   LangText(m_connection.type == 102 ? texts::kLightingZoneTabZone2Device
                                                     : texts::kLightingZoneTabZone2));
}
