// KeyboardDlg: the settings page (panel 79): language, start with Windows,
// what the close button does, the version check and the web links.
#include "CArea.h"
#include "CCheckButton.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "MButton.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "Manager.h"
#include "mainwnd/KeyboardDlg.h"
#include "services/LanguageText.h"
#include "services/AppEnvironment.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/SettingsIds.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

// Builds the settings panel, places its controls, and turns clicks on them into stored settings.
// InitSettingsPage creates the controls first and then reads the saved state back into them;
// LayoutSettingsPage later gives them their rectangles, as they are created with empty ones. The
// handlers read the controls' state at the moment of the click and write it to the registry or the
// language service. Autostart is held as a value under the user's Run key, while the minimised
// start and the close mode go through RegInt and RegWriteString. OnSettingsReturn closes the panel
// and rebuilds the visibility of the main window from the device flag and the current page.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// ARGB with the alpha byte first: opaque and nearly black, for text on the light F6F6F6 cards.
const Gdiplus::ARGB kLabelColour = 0xFF0A0A0A;
// The caption and links below the card stand on the dark window background.
const Gdiplus::ARGB kLinkColour = 0xFFC9D0DC;

// Names the value under the Run key. Reading, writing and deleting must use the same name, or an
// entry once written would no longer be found or removed.
std::wstring SoftwareName()
{
    return static_cast<const wchar_t*>(WEXA::Manager::GetDeviceName());
}

}  // namespace

std::wstring AutorunCommand()
{
    // Quoted: the program's folder may hold blanks.
    return L"\"" + GetExeFolder() + L"Kestrova.exe\" -autorun";
}

// Asks whether the value can be read, not what it holds: an entry whose path differs from
// AutorunCommand() counts as present too. A key that does not open counts as no entry.
bool IsAutorunEntryPresent()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    BYTE data[512];
    // Goes in as the buffer's capacity in bytes; the query overwrites it with the length of the
    // data.
    DWORD size = sizeof(data);
    const bool present = RegQueryValueExW(key, SoftwareName().c_str(), nullptr, nullptr, data,
                                          &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

// Writing replaces an existing value, and deleting one that is not there has no effect, so
// repeating either call is harmless. Failures are not reported to the caller.
void WriteAutorunEntry(bool on)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    if (on) {
        const std::wstring command = AutorunCommand();
        // REG_SZ data is counted in bytes and includes the terminator: a command of 10 characters
        // is stored as (10 + 1) * 2 = 22 bytes.
        RegSetValueExW(key, SoftwareName().c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()),
                       DWORD((command.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, SoftwareName().c_str());
    }
    RegCloseKey(key);
}

// The controls must exist before the last part runs, because that part finds them by id to apply
// the stored state. Without the panel nothing is made.
void KeyboardDlg::InitSettingsPage()
{
    MControl* panel = Ctl(ids::main::kSettingsPanel);
    if (!panel) return;
    auto* owner = static_cast<MPanel*>(panel);
    const Gdiplus::Color theme(m_textColor);
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return Keep(owner->CreateArea(cls, id, CRect(), title, 1, 1));
    };
    // A null font leaves the control's own font, and the style is then unused, since SetFont is
    // the one call that takes it. The control is returned without Keep; that is left to the
    // caller.
    auto label = [&](UINT id, int text, const wchar_t* font, Gdiplus::FontStyle style,
                     Gdiplus::ARGB colour) {
        auto* control =
            static_cast<MText*>(owner->CreateArea(L"MText", id, CRect(), LangText(text), 1, 1));
        if (!control) return control;
        control->SetTextColor(Gdiplus::Color(colour));
        if (font) control->SetFont(font, 16, style);
        return control;
    };
    auto round = [&](UINT id) {
        if (auto* box = static_cast<CRoundArea*>(area(L"CRoundArea", id)))
            box->SetColor(Gdiplus::Color(0xFFF6F6F6));
    };
    // The group name tells the language radios from the closing radios, as both sets are children
    // of the same panel.
    auto radio = [&](UINT id, const wchar_t* title, const wchar_t* group) {
        auto* button = static_cast<CRadioButton*>(MakeIn(panel, L"CRadioButton", id, title));
        if (!button) return;
        button->SetImage(L"btn_radiobox.png", 8);
        button->SetTextColor(theme);
        button->SetGroupName(group);
    };
    auto toggle = [&](UINT id) {
        if (auto* button = static_cast<CSwitchButton*>(MakeIn(panel, L"CSwitchButton", id)))
            button->SetImage(L"img_switch_on.png", L"img_switch_off.png", 4);
    };

    if (auto* back = static_cast<MPicture*>(area(L"MPicture", ids::settings::kPageAreaPicture))) {
        back->SetImage(L"img_area2.png", 1);
        back->SetShowMode(SHOW_MODE_FRAME, 36);
    }
    if (auto* ret = static_cast<MControlFont*>(
            MakeIn(panel, L"CImageButton", ids::settings::kReturnButton)))
        ret->SetImage(L"img_return.png", 4);
    round(416);
    Keep(label(ids::settings::kLanguageLabel, 500, L"Roboto-Medium", Gdiplus::FontStyleRegular,
               kLabelColour));
    // The language names are literals rather than LangText, so they read the same whichever
    // language is in use.
    radio(ids::settings::kLanguageChineseRadio, L"简体中文", L"IDC_SET_STC_LANGUAGE");
    radio(ids::settings::kLanguageEnglishRadio, L"English", L"IDC_SET_STC_LANGUAGE");
    radio(ids::settings::kLanguageTraditionalRadio, L"繁體中文", L"IDC_SET_STC_LANGUAGE");
    round(421);
    Keep(label(ids::settings::kStartUpLabel, 505, L"Roboto-Medium", Gdiplus::FontStyleRegular,
               kLabelColour));
    // Two labels share id 424: the autorun label and the minimised-start label.
    m_autorunLabel = label(ids::settings::kAutorunLabel, 506, L"Roboto-Bold",
                           Gdiplus::FontStyleBold, kLabelColour);
    // An id lookup cannot tell these two labels apart, so both pointers are held as members;
    // placing, showing and retitling them goes through those.
    m_minimizeLabel =
        label(ids::settings::kAutorunLabel, 507, nullptr, Gdiplus::FontStyleRegular, m_textColor);
    Keep(m_autorunLabel);
    toggle(ids::settings::kAutorunSwitch);
    toggle(ids::settings::kAutorunMinimizeSwitch);
    round(427);
    Keep(label(ids::settings::kCloseButtonLabel, 509, L"Roboto-Medium", Gdiplus::FontStyleRegular,
               kLabelColour));
    radio(ids::settings::kExitToTrayRadio, LangText(texts::kSettingsHideClose),
          L"IDC_SET_STC_EXITMODE");
    radio(ids::settings::kExitCloseRadio, LangText(texts::kSettingsExitClose),
          L"IDC_SET_STC_EXITMODE");
    round(431);
    Keep(label(ids::settings::kVersionLabel, 515, L"Roboto-Medium", Gdiplus::FontStyleRegular,
               kLabelColour));
    Keep(label(ids::settings::kInstalledVersionLabel, 517, nullptr, Gdiplus::FontStyleRegular,
               m_textColor));
    if (auto* check =
            static_cast<MButton*>(MakeIn(panel, L"MButton", ids::settings::kCheckVersionButton,
                                         LangText(texts::kCheckUpdates)))) {
        check->SetImage(L"img_button2.png", 4);
        check->SetTextColor(Gdiplus::Color(kLabelColour));
    }
    // Text 0 is a placeholder: the title is replaced at once by one from the CAPTION section,
    // which the label helper has no parameter for.
    if (auto* caption = label(ids::settings::kCaptionLabel, 0, nullptr, Gdiplus::FontStyleRegular,
                              kLinkColour)) {
        caption->SetTitle(LangText(texts::caption::kSettingsPageCaption, L"CAPTION"));
        caption->SetAlignment(1);
        Keep(caption);
    }
    // Only the links config.xml names are shown: it was read before this page
    // was made, whatever order the start-up builds things in.
    const UINT links[] = {ids::settings::kWebsiteLink, ids::settings::kFeedbackLink,
                          ids::settings::kFaqLink};
    // Runs parallel to links and to the text ids counted up from kSettingsWebsiteLink. For i = 1
    // the feedback link gets m_feedbackUrl and text kSettingsWebsiteLink + 1, so the order must
    // stay the same in all three.
    const std::wstring* urls[] = {&m_websiteUrl, &m_feedbackUrl, &m_faqsUrl};
    for (int i = 0; i < 3; ++i) {
        auto* link = static_cast<CTextButton*>(
            MakeIn(panel, L"CTextButton", links[i], LangText(texts::kSettingsWebsiteLink + i)));
        if (!link) continue;
        link->SetAlignment(1);
        link->SetTextColor(Gdiplus::Color(kLinkColour));
        link->SetFontStyle(Gdiplus::FontStyleUnderline);
        link->SetVisible(urls[i]->empty() ? 0 : 1);
    }

    CheckLanguageRadio();
    // The minimised-start row begins hidden and is revealed below only if an autostart entry
    // exists, as the choice has no meaning without one.
    if (m_minimizeLabel) m_minimizeLabel->SetVisible(0);
    Show(ids::settings::kAutorunMinimizeSwitch, false);
    if (IsAutorunEntryPresent()) {
        if (auto* autorun = CtlAs<CSwitchButton>(ids::settings::kAutorunSwitch))
            autorun->SetCheck(1);
        if (m_minimizeLabel) m_minimizeLabel->SetVisible(1);
        Show(ids::settings::kAutorunMinimizeSwitch, true);
        // The handlers store this as the string 1 or 0; here any number other than 1 leaves the
        // switch off.
        if (auto* minimized = CtlAs<CSwitchButton>(ids::settings::kAutorunMinimizeSwitch))
            minimized->SetCheck(RegInt(L"autorun_minimize") == 1 ? 1 : 0);
    }
    // Only 1 selects hiding to the tray; any other number selects the closing radio.
    const bool hide = RegInt(L"exit_mode") == 1;
    if (auto* exitRadio = CtlAs<CRadioButton>(hide ? ids::settings::kExitToTrayRadio
                                                   : ids::settings::kExitCloseRadio))
        exitRadio->SetCheck(1);
    if (MControl* close = Ctl(ids::main::kCloseButton))
        close->SetTooltip(
            LangText(hide ? texts::kSettingsCloseButtonLabel : texts::kSettingsHideClose));
}

// Checks the radio of the current language but clears none of the others itself.
void KeyboardDlg::CheckLanguageRadio()
{
    const int language = GetCurrentLanguageId();
    // 2052 is Simplified Chinese and 1028 Traditional Chinese; every other id, 1033 included,
    // falls to 419, the English radio.
    const UINT id = language == 2052 ? 418 : language == 1028 ? 420 : 419;
    if (auto* radio = CtlAs<CRadioButton>(id)) radio->SetCheck(1);
}

void KeyboardDlg::LayoutSettingsPage(CRect client)
{
    // Horizontal centre, from which most rectangles are measured: a client 1200 wide gives 600, so
    // the page area spans 200 to 1000.
    const int X = (client.right - client.left) / 2;
    // Taken as the height, which holds for a client rectangle starting at 0. The cards hang from
    // the top, the caption and links from the bottom: with 800 the area ends at 650 and the links
    // stand at 690 to 720. Below 720 the last card, ending at 570, would reach past the area.
    const int H = client.bottom;
    struct Place
    {
        UINT id;
        CRect rect;
    };
    // Rectangles are absolute, so a taller card means moving those below it; the cards are 10
    // apart. Single-row cards centre their content: the language card runs from 380 to 460 and its
    // row from 402 to 438, leaving 22 above and below. The labels sharing an id are absent here
    // and placed through their pointers afterwards.
    const Place places[] = {
        {ids::settings::kPageAreaPicture, CRect(X - 400, 100, X + 400, H - 150)},
        {ids::settings::kReturnButton, CRect(280, 130, 320, 170)},
        {ids::settings::kControl421, CRect(X - 310, 180, X + 310, 280)},
        {ids::settings::kAutorunSwitch, CRect(X + 210, 210, X + 250, 230)},
        {ids::settings::kAutorunMinimizeSwitch, CRect(X + 210, 240, X + 250, 260)},
        {ids::settings::kControl427, CRect(X - 310, 290, X + 310, 370)},
        {ids::settings::kCloseButtonLabel, CRect(X - 290, 312, X - 170, 348)},
        {ids::settings::kExitToTrayRadio, CRect(X - 110, 312, X + 190, 348)},
        {ids::settings::kExitCloseRadio, CRect(X + 190, 312, X + 310, 348)},
        {ids::settings::kControl416, CRect(X - 310, 380, X + 310, 460)},
        {ids::settings::kLanguageLabel, CRect(X - 290, 402, X - 170, 438)},
        // The language options start where the closing options do; every
        // language the program has is offered, so the one it runs in shows
        // as chosen.
        {ids::settings::kLanguageChineseRadio, CRect(X - 110, 402, X + 30, 438)},
        {ids::settings::kLanguageTraditionalRadio, CRect(X + 40, 402, X + 180, 438)},
        {ids::settings::kLanguageEnglishRadio, CRect(X + 190, 402, X + 310, 438)},
        {ids::settings::kControl431, CRect(X - 310, 470, X + 310, 570)},
        {ids::settings::kVersionLabel, CRect(X - 290, 485, X - 130, 521)},
        {ids::settings::kInstalledVersionLabel, CRect(X - 290, 521, X - 90, 557)},
        {ids::settings::kCheckVersionButton, CRect(X + 110, 502, X + 290, 532)},
        {ids::settings::kCaptionLabel, CRect(X - 260, H - 150, X + 240, H - 120)},
        {ids::settings::kWebsiteLink, CRect(X - 260, H - 110, X - 140, H - 80)},
        {ids::settings::kFeedbackLink, CRect(X - 100, H - 110, X + 20, H - 80)},
        {ids::settings::kFaqLink, CRect(X + 60, H - 110, X + 180, H - 80)},
    };
    // A control that was not created is skipped and the others still get their place.
    for (const Place& place : places)
        if (MControl* control = Ctl(place.id)) control->SetRect(place.rect);
    // As wide as the row up to the switch: the label is the longest one there.
    if (m_autorunLabel) m_autorunLabel->SetRect(CRect(X - 290, 210, X + 190, 230));
    // Placed even while hidden, level with its switch at 240 to 260, so OnAutorunSwitch needs only
    // to show it.
    if (m_minimizeLabel) m_minimizeLabel->SetRect(CRect(X - 290, 240, X + 10, 260));
}

LONG KeyboardDlg::OnLanguageRadio()
{
    auto checked = [this](UINT id) {
        auto* radio = CtlAs<CRadioButton>(id);
        return radio && radio->GetCheck();
    };
    // The first checked radio wins, and English is also the answer when none is checked or the
    // radios are missing.
    const int language = checked(ids::settings::kLanguageChineseRadio)       ? 2052
                         : checked(ids::settings::kLanguageTraditionalRadio) ? 1028
                                                                             : 1033;
    // The new language must be current before ApplyLanguage and the LangText calls below, which
    // are given no language and depend on the current one.
    SetCurrentLanguageId(language);
    SaveLanguageId(language);
    UseFontForLanguage(language);
    ApplyLanguage();
    // The two labels of id 424 are not reached by id.
    if (m_autorunLabel) m_autorunLabel->SetTitle(LangText(texts::kSettingsAutorun));
    if (m_minimizeLabel) m_minimizeLabel->SetTitle(LangText(texts::kSettingsStartMinimised));
    return 1;
}

// Switching on leaves the minimised choice alone; switching off clears it in both the switch and
// the registry, so the row comes back unchecked the next time. A missing switch is treated as off
// and removes the entry.
LONG KeyboardDlg::OnAutorunSwitch()
{
    auto* autorun = CtlAs<CSwitchButton>(ids::settings::kAutorunSwitch);
    auto* minimized = CtlAs<CSwitchButton>(ids::settings::kAutorunMinimizeSwitch);
    if (autorun && autorun->GetCheck()) {
        if (m_minimizeLabel) m_minimizeLabel->SetVisible(1);
        Show(ids::settings::kAutorunMinimizeSwitch, true);
        WriteAutorunEntry(true);
        return 1;
    }
    if (minimized) minimized->SetCheck(0);
    if (m_minimizeLabel) m_minimizeLabel->SetVisible(0);
    Show(ids::settings::kAutorunMinimizeSwitch, false);
    RegWriteString(L"autorun_minimize", L"0");
    WriteAutorunEntry(false);
    return 1;
}

// The Run entry is not rewritten, because its command is the same for either choice; the choice is
// stored on its own.
LONG KeyboardDlg::OnAutorunMinimizeSwitch()
{
    auto* minimized = CtlAs<CSwitchButton>(ids::settings::kAutorunMinimizeSwitch);
    RegWriteString(L"autorun_minimize", minimized && minimized->GetCheck() ? L"1" : L"0");
    return 1;
}

// The tray radio alone decides: 1 if it is checked, otherwise 0, matching the comparison with 1 in
// InitSettingsPage.
LONG KeyboardDlg::OnExitModeRadio()
{
    auto* hide = CtlAs<CRadioButton>(ids::settings::kExitToTrayRadio);
    RegWriteString(L"exit_mode", hide && hide->GetCheck() ? L"1" : L"0");
    return 1;
}

LONG KeyboardDlg::OnCheckVersionButton()
{
    // The answer to this check is said in a box; the check at start-up only
    // updates the texts.
    m_updateCheckAsked = true;
    // Queued after the flag is set, so the flag is in place whenever the task runs.
    AppendTask(TASK_CHECK_VERSION);
    return 1;
}

// The request carries the serial it was made under. If it was made at 4 and the counter now stands
// at 5, it is out of date and is dropped.
LONG KeyboardDlg::OnCloseSettingsRequest(LONG_PTR serial)
{
    // The user opened the settings after the rescan asked: the page stays.
    if (long(serial) != m_tabRequestSerial.load()) return 0;
    WEXA::MControl* settings = Ctl(ids::main::kSettingsPanel);
    // With the page already hidden there is nothing to leave, and running the return would
    // needlessly reset what the main window shows.
    if (!settings || !settings->IsVisible()) return 0;
    return OnSettingsReturn();
}

// Shows the common controls first and then hides what the present state does not allow, so the
// order of the calls decides the result.
LONG KeyboardDlg::OnSettingsReturn()
{
    Show(ids::main::kSettingsPanel, false);
    m_settingsShown = false;
    ShowIds({ids::main::kCloseButton, ids::main::kMinimizeButton, ids::main::kSettingsButton,
             ids::main::kWebsiteButton, ids::main::kSkinButton, ids::main::kBatteryStatus,
             ids::main::kConnectionPicture},
            true);
    // Must follow ShowIds, which has just shown this button regardless of whether an address is
    // set.
    Show(ids::main::kWebsiteButton, !m_websiteUrl.empty());
    const int page = m_currentPage;
    // Page 0 is the home view, so a present device on page 0 takes the else branch as well, which
    // hides the battery and connection displays again.
    if (m_devicePresent && page != 0) {
        Show(ids::main::kMainTab, true);
        if (MainTab()) MainTab()->SetSelectItem(m_currentTab);
        ShowPageFrame(true);
        // Adjusts the frame just shown to the page: 2 swaps the keyboard picture for the effect
        // preview, 3 and 5 to 7 hide the picture, 4 brings up the custom key frame, and other
        // pages keep what ShowPageFrame set.
        switch (page) {
            case 2:
                Show(ids::main::kKeyboardPicture, false);
                Show(ids::main::kEffectPreview, true);
                break;
            case 3:
            case 5:
            case 6:
            case 7: Show(ids::main::kKeyboardPicture, false); break;
            case 4: ShowCustomKeyFrame(true); break;
            default: break;
        }
    } else {
        ShowIds({ids::main::kBatteryStatus, ids::main::kConnectionPicture}, false);
        if (MainTab()) MainTab()->SetSelectItem(0);
        ShowIds({ids::main::kHomePanel, ids::main::kBackgroundGif}, true);
    }
    if (!m_devicePresent)
        ShowIds({ids::main::kBatteryStatus, ids::main::kConnectionPicture}, false);
    return 1;
}
