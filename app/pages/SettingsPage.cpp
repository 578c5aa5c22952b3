// The settings page: language, start with Windows, what the close button
// does, the version check and the web links, on page panel 79.
#include "pages/SettingsPage.h"

#include "CArea.h"
#include "CCheckButton.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "MButton.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MText.h"
#include "Manager.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/SettingsIds.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "services/RegistrySettings.h"
#include "services/TextIds.h"

using namespace WEXA;
namespace sid = ids::settings;

namespace {

// Both the lookup and the write below open this path under HKEY_CURRENT_USER, so the setting
// belongs to the signed-in user and other accounts are not touched.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const Gdiplus::ARGB kLabelColour = 0xFF0A0A0A;
// The caption and links below the card stand on the dark window background.
const Gdiplus::ARGB kLinkColour = 0xFFC9D0DC;
const Gdiplus::ARGB kCardColour = 0xFFF6F6F6;

// The registry values of the owner's choices.
const wchar_t kExitModeValue[] = L"exit_mode";
// Written as the text "1" or "0" and read back through ReadRegistryInt, where only 1 counts as on.
// exit_mode follows the same convention, so a new writer has to keep to these two strings.
const wchar_t kAutorunMinimizeValue[] = L"autorun_minimize";

// The language radios and the closing radios sit on the same panel. A separate group name for each
// set keeps a choice of language apart from the choice of what closing does.
const wchar_t kLanguageGroup[] = L"IDC_SET_STC_LANGUAGE";
const wchar_t kExitModeGroup[] = L"IDC_SET_STC_EXITMODE";

// Control id -> text id of the titles the page shows again after a language change.
struct TextRow
{
    UINT control;
    int text;
};
// Relabel walks this table and finds each control by id. The autorun and minimised-start labels
// are absent because they share one id, the installed version label because its title also carries
// the version number, and the caption because its text comes from the CAPTION group. A new control
// with translated text needs a row here, or it keeps its old language.
const TextRow kTitles[] = {
    {sid::kLanguageLabel, texts::kSettingsLanguage},
    {sid::kStartUpLabel, texts::kSettingsStartUp},
    {sid::kCloseButtonLabel, texts::kSettingsCloseButtonLabel},
    {sid::kExitToTrayRadio, texts::kSettingsHideClose},
    {sid::kExitCloseRadio, texts::kSettingsExitClose},
    {sid::kVersionLabel, texts::kSettingsVersion},
    {sid::kCheckVersionButton, texts::kCheckUpdates},
    {sid::kWebsiteLink, texts::kSettingsWebsiteLink},
    {sid::kFeedbackLink, texts::kSettingsFeedbackLink},
    {sid::kFaqLink, texts::kSettingsFaqLink},
};

// The language radios and the language each one stands for.
struct LanguageRadio
{
    UINT radio;
    int language;
    const wchar_t* title;
};
// The numbers are Windows language ids, for example 1033 (0x0409) for US English. Each title is
// the language's own name for itself, so it is not translated and has no row in kTitles.
const LanguageRadio kLanguages[] = {
    {sid::kLanguageChineseRadio, 2052, L"简体中文"},
    {sid::kLanguageEnglishRadio, 1033, L"English"},
    {sid::kLanguageTraditionalRadio, 1028, L"繁體中文"},
};

// The web links below the card and the page each one opens.
struct WebLink
{
    UINT control;
    int text;
    PageHost::Link link;
};
const WebLink kLinks[] = {
    {sid::kWebsiteLink, texts::kSettingsWebsiteLink, PageHost::Link::Website},
    {sid::kFeedbackLink, texts::kSettingsFeedbackLink, PageHost::Link::Feedback},
    {sid::kFaqLink, texts::kSettingsFaqLink, PageHost::Link::Faqs},
};

// The name of the autorun value under the Run key. Looking up, writing and deleting all take it
// from here: if one of them used another name, the switch could no longer find or remove the entry
// it made.
std::wstring SoftwareName()
{
    return static_cast<const wchar_t*>(WEXA::Manager::GetDeviceName());
}

// Null both for a missing control and for one of another class, so callers need a single test
// before they use the result.
template <class T>
T* As(MControl* control)
{
    return dynamic_cast<T*>(control);
}

}  // namespace

// The folder and the file name are joined with nothing between them, so this relies on
// GetExeFolder ending in a backslash. The -autorun argument stands outside the quotes, otherwise
// Windows would take it as part of the path.
std::wstring AutorunCommand()
{
    // Quoted: the program's folder may hold blanks.
    return L"\"" + GetExeFolder() + L"Kestrova.exe\" -autorun";
}

// Only the presence of the value counts: the command stored in it is not compared with
// AutorunCommand. A key that cannot be opened reads as no entry.
bool IsAutorunEntryPresent()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    BYTE data[512];
    DWORD size = sizeof(data);
    const bool present = RegQueryValueExW(key, SoftwareName().c_str(), nullptr, nullptr, data,
                                          &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

// Switching on overwrites a value already there, so the entry then holds the program's present
// folder. Switching off when no value exists changes nothing. No result is handed back, so the
// caller does not learn of a failure.
void WriteAutorunEntry(bool on)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    if (on) {
        const std::wstring command = AutorunCommand();
        // The size is in bytes and includes the closing null, as REG_SZ data requires: a command
        // of 10 characters is stored as (10 + 1) x 2 = 22 bytes.
        RegSetValueExW(key, SoftwareName().c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()),
                       DWORD((command.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, SoftwareName().c_str());
    }
    RegCloseKey(key);
}

// Any number other than 1 means that the close button exits. Build uses this to pick the radio to
// mark, and OnExitModeRadio writes the value it reads.
bool SettingsPage::CloseHidesToTray()
{
    return ReadRegistryInt(kExitModeValue) == 1;
}

// Makes the controls first and only then sets their states, because the states are applied to
// controls looked up by id. Every control starts with an empty rectangle and gets its place from
// Layout. Without the page panel nothing is made, and the two label pointers stay as they were.
void SettingsPage::Build()
{
    MControl* panel = m_host.Control(sid::kPagePanel);
    if (!panel) return;
    auto* owner = static_cast<MPanel*>(panel);
    const Gdiplus::ARGB themeColour = m_host.ThemeTextColour();
    const Gdiplus::Color theme(themeColour);
    auto area = [&](const wchar_t* cls, UINT id) {
        return m_host.KeepControl(owner->CreateArea(cls, id, CRect(), L"", 1, 1));
    };
    // Unlike the area helper, this one does not pass the label to KeepControl: the caller decides,
    // which the two labels with a shared id depend on. With a null font the style argument has no
    // effect, since SetFont is then not called.
    auto label = [&](UINT id, int text, const wchar_t* font, Gdiplus::FontStyle style,
                     Gdiplus::ARGB colour) {
        auto* control =
            static_cast<MText*>(owner->CreateArea(L"MText", id, CRect(), m_host.Text(text), 1, 1));
        if (!control) return control;
        control->SetTextColor(Gdiplus::Color(colour));
        if (font) control->SetFont(font, 16, style);
        return control;
    };
    auto card = [&](UINT id) {
        if (auto* box = static_cast<CRoundArea*>(area(L"CRoundArea", id)))
            box->SetColor(Gdiplus::Color(kCardColour));
    };
    auto radio = [&](UINT id, const wchar_t* title, const wchar_t* group) {
        auto* button =
            static_cast<CRadioButton*>(m_host.MakeControl(panel, L"CRadioButton", id, title));
        if (!button) return;
        button->SetImage(L"btn_radiobox.png", 8);
        button->SetTextColor(theme);
        button->SetGroupName(group);
    };
    auto toggle = [&](UINT id) {
        if (auto* button =
                static_cast<CSwitchButton*>(m_host.MakeControl(panel, L"CSwitchButton", id)))
            button->SetImage(L"img_switch_on.png", L"img_switch_off.png", 4);
    };

    if (auto* back = static_cast<MPicture*>(area(L"MPicture", sid::kPageAreaPicture))) {
        back->SetImage(L"img_area2.png", 1);
        back->SetShowMode(SHOW_MODE_FRAME, 36);
    }
    if (auto* ret = static_cast<MControlFont*>(
            m_host.MakeControl(panel, L"CImageButton", sid::kReturnButton)))
        ret->SetImage(L"img_return.png", 4);
    card(sid::kLanguageCard);
    m_host.KeepControl(label(sid::kLanguageLabel, texts::kSettingsLanguage, L"Roboto-Medium",
                             Gdiplus::FontStyleRegular, kLabelColour));
    for (const LanguageRadio& language : kLanguages)
        radio(language.radio, language.title, kLanguageGroup);
    card(sid::kStartUpCard);
    m_host.KeepControl(label(sid::kStartUpLabel, texts::kSettingsStartUp, L"Roboto-Medium",
                             Gdiplus::FontStyleRegular, kLabelColour));
    // Two labels share id 424: the autorun label and the minimised-start label.
    m_autorunLabel = label(sid::kAutorunLabel, texts::kSettingsAutorun, L"Roboto-Bold",
                           Gdiplus::FontStyleBold, kLabelColour);
    // This label is deliberately not passed to KeepControl, as the autorun label of the same id
    // is. The member pointer is the way to it, and ShowMinimizeChoice, Relabel and Layout all use
    // that pointer.
    m_minimizeLabel = label(sid::kAutorunLabel, texts::kSettingsStartMinimised, nullptr,
                            Gdiplus::FontStyleRegular, themeColour);
    m_host.KeepControl(m_autorunLabel);
    toggle(sid::kAutorunSwitch);
    toggle(sid::kAutorunMinimizeSwitch);
    card(sid::kCloseButtonCard);
    m_host.KeepControl(label(sid::kCloseButtonLabel, texts::kSettingsCloseButtonLabel,
                             L"Roboto-Medium", Gdiplus::FontStyleRegular, kLabelColour));
    radio(sid::kExitToTrayRadio, m_host.Text(texts::kSettingsHideClose), kExitModeGroup);
    radio(sid::kExitCloseRadio, m_host.Text(texts::kSettingsExitClose), kExitModeGroup);
    card(sid::kVersionCard);
    m_host.KeepControl(label(sid::kVersionLabel, texts::kSettingsVersion, L"Roboto-Medium",
                             Gdiplus::FontStyleRegular, kLabelColour));
    m_host.KeepControl(label(sid::kInstalledVersionLabel, texts::kInstalledVersionLabel, nullptr,
                             Gdiplus::FontStyleRegular, themeColour));
    if (auto* check = static_cast<MButton*>(m_host.MakeControl(
            panel, L"MButton", sid::kCheckVersionButton, m_host.Text(texts::kCheckUpdates)))) {
        check->SetImage(L"img_button2.png", 4);
        check->SetTextColor(Gdiplus::Color(kLabelColour));
    }
    // Text id 0 is only a placeholder here: the real caption is read from the CAPTION group just
    // below and replaces it.
    if (auto* caption =
            label(sid::kCaptionLabel, 0, nullptr, Gdiplus::FontStyleRegular, kLinkColour)) {
        caption->SetTitle(GetLanguageText(texts::caption::kSettingsPageCaption, L"CAPTION"));
        caption->SetAlignment(1);
        m_host.KeepControl(caption);
    }
    // Only the links config.xml names are shown: it was read before this page
    // was made, whatever order the start-up builds things in.
    for (const WebLink& web : kLinks) {
        auto* link = static_cast<CTextButton*>(
            m_host.MakeControl(panel, L"CTextButton", web.control, m_host.Text(web.text)));
        if (!link) continue;
        link->SetAlignment(1);
        link->SetTextColor(Gdiplus::Color(kLinkColour));
        link->SetFontStyle(Gdiplus::FontStyleUnderline);
        // A link without an address is hidden rather than left out, so Layout and Relabel can
        // treat all the links alike.
        link->SetVisible(m_host.LinkUrl(web.link).empty() ? 0 : 1);
    }

    ShowLanguage();
    // Hidden first, as starting minimised means something only together with autorun. The block
    // below shows the choice again, with its stored state, when an autorun entry exists.
    ShowMinimizeChoice(false);
    if (IsAutorunEntryPresent()) {
        if (auto* autorun = As<CSwitchButton>(m_host.Control(sid::kAutorunSwitch)))
            autorun->SetCheck(1);
        ShowMinimizeChoice(true);
        if (auto* minimized = As<CSwitchButton>(m_host.Control(sid::kAutorunMinimizeSwitch)))
            minimized->SetCheck(ReadRegistryInt(kAutorunMinimizeValue) == 1 ? 1 : 0);
    }
    if (auto* exitRadio = As<CRadioButton>(
            m_host.Control(CloseHidesToTray() ? sid::kExitToTrayRadio : sid::kExitCloseRadio)))
        exitRadio->SetCheck(1);
}

// The label goes through its pointer and the switch through its id, because looking up the label's
// id would not lead to this label. Both have to change together, or a caption would stand without
// its switch.
void SettingsPage::ShowMinimizeChoice(bool show) const
{
    if (m_minimizeLabel) m_minimizeLabel->SetVisible(show ? 1 : 0);
    if (MControl* minimized = m_host.Control(sid::kAutorunMinimizeSwitch))
        minimized->SetVisible(show ? 1 : 0);
}

// English is the starting value, so a language without a radio marks English: 1028 marks the
// Traditional Chinese radio, while 1031 matches no row and leaves English chosen.
void SettingsPage::ShowLanguage() const
{
    const int current = GetCurrentLanguageId();
    UINT id = sid::kLanguageEnglishRadio;
    for (const LanguageRadio& language : kLanguages)
        if (language.language == current) id = language.radio;
    if (auto* radio = As<CRadioButton>(m_host.Control(id))) radio->SetCheck(1);
}

void SettingsPage::ShowSoftwareVersion() const
{
    if (auto* version = As<MControlFont>(m_host.Control(sid::kInstalledVersionLabel))) {
        CString label;
        // Format takes variable arguments, so the CString is cast to a plain pointer to match %s.
        // A label "Version" and a version "1.2" give "Version: 1.2".
        label.Format(L"%s: %s", (const wchar_t*)m_host.Text(texts::kInstalledVersionLabel),
                     m_host.SoftwareVersion().c_str());
        version->SetTitle(label);
    }
}

// Changes titles only; positions, switch states and the chosen radios stay as they are. The
// language radios keep their titles, which read the same in every language.
void SettingsPage::Relabel() const
{
    for (const TextRow& row : kTitles)
        if (auto* control = As<MControlFont>(m_host.Control(row.control)))
            control->SetTitle(m_host.Text(row.text));
    if (auto* caption = As<MControlFont>(m_host.Control(sid::kCaptionLabel)))
        caption->SetTitle(GetLanguageText(texts::caption::kSettingsPageCaption, L"CAPTION"));
    ShowSoftwareVersion();
    // The two labels of id 424 are not reached by id.
    if (m_autorunLabel) m_autorunLabel->SetTitle(m_host.Text(texts::kSettingsAutorun));
    if (m_minimizeLabel) m_minimizeLabel->SetTitle(m_host.Text(texts::kSettingsStartMinimised));
}

// X is the middle of the window and H its bottom edge. In a client area of 1200 x 800, X is 600
// and H is 800: the background picture spans 200 to 1000 across and 100 to 650 down, and the links
// stand at 690 to 720. The cards keep their height from the top, while the caption and links move
// with the bottom edge.
void SettingsPage::Layout(CRect client) const
{
    const int X = (client.right - client.left) / 2;
    const int H = client.bottom;
    struct Place
    {
        UINT id;
        CRect rect;
    };
    const Place places[] = {
        {sid::kPageAreaPicture, CRect(X - 400, 100, X + 400, H - 150)},
        {sid::kReturnButton, CRect(280, 130, 320, 170)},
        {sid::kStartUpCard, CRect(X - 310, 180, X + 310, 280)},
        {sid::kAutorunSwitch, CRect(X + 210, 210, X + 250, 230)},
        {sid::kAutorunMinimizeSwitch, CRect(X + 210, 240, X + 250, 260)},
        {sid::kCloseButtonCard, CRect(X - 310, 290, X + 310, 370)},
        {sid::kCloseButtonLabel, CRect(X - 290, 312, X - 170, 348)},
        {sid::kExitToTrayRadio, CRect(X - 110, 312, X + 190, 348)},
        {sid::kExitCloseRadio, CRect(X + 190, 312, X + 310, 348)},
        {sid::kLanguageCard, CRect(X - 310, 380, X + 310, 460)},
        {sid::kLanguageLabel, CRect(X - 290, 402, X - 170, 438)},
        // The language options start where the closing options do; every
        // language the program has is offered, so the one it runs in shows
        // as chosen.
        {sid::kLanguageChineseRadio, CRect(X - 110, 402, X + 30, 438)},
        {sid::kLanguageTraditionalRadio, CRect(X + 40, 402, X + 180, 438)},
        {sid::kLanguageEnglishRadio, CRect(X + 190, 402, X + 310, 438)},
        {sid::kVersionCard, CRect(X - 310, 470, X + 310, 570)},
        {sid::kVersionLabel, CRect(X - 290, 485, X - 130, 521)},
        {sid::kInstalledVersionLabel, CRect(X - 290, 521, X - 90, 557)},
        {sid::kCheckVersionButton, CRect(X + 110, 502, X + 290, 532)},
        {sid::kCaptionLabel, CRect(X - 260, H - 150, X + 240, H - 120)},
        {sid::kWebsiteLink, CRect(X - 260, H - 110, X - 140, H - 80)},
        {sid::kFeedbackLink, CRect(X - 100, H - 110, X + 20, H - 80)},
        {sid::kFaqLink, CRect(X + 60, H - 110, X + 180, H - 80)},
    };
    // Controls that were not made are skipped, so this may run before Build has made them.
    for (const Place& place : places)
        if (MControl* control = m_host.Control(place.id)) control->SetRect(place.rect);
    // As wide as the row up to the switch: the label is the longest one there.
    if (m_autorunLabel) m_autorunLabel->SetRect(CRect(X - 290, 210, X + 190, 230));
    // Placed through its pointer like the autorun label above, on the same row (240 to 260) as the
    // minimise switch.
    if (m_minimizeLabel) m_minimizeLabel->SetRect(CRect(X - 290, 240, X + 10, 260));
}

LONG SettingsPage::OnLanguageRadio()
{
    // English is the fallback and is never searched for: it results when its own radio is marked
    // and also when no radio is.
    int chosen = 1033;
    for (const LanguageRadio& language : kLanguages) {
        auto* radio = As<CRadioButton>(m_host.Control(language.radio));
        if (radio && radio->GetCheck() && language.language != 1033) {
            chosen = language.language;
            break;
        }
    }
    // The new language is made current, stored and given its font, but the titles are not redrawn
    // here: this page's texts change when Relabel runs.
    SetCurrentLanguageId(chosen);
    SaveLanguageId(chosen);
    UseFontForLanguage(chosen);
    return 1;
}

// Switching off also clears the minimise choice, on the page and in the registry, so switching on
// again later starts with it off. Switching on leaves the stored choice untouched.
LONG SettingsPage::OnAutorunSwitch()
{
    auto* autorun = As<CSwitchButton>(m_host.Control(sid::kAutorunSwitch));
    if (autorun && autorun->GetCheck()) {
        ShowMinimizeChoice(true);
        WriteAutorunEntry(true);
        return 1;
    }
    if (auto* minimized = As<CSwitchButton>(m_host.Control(sid::kAutorunMinimizeSwitch)))
        minimized->SetCheck(0);
    ShowMinimizeChoice(false);
    WriteRegistryString(kAutorunMinimizeValue, L"0");
    WriteAutorunEntry(false);
    return 1;
}

LONG SettingsPage::OnAutorunMinimizeSwitch()
{
    auto* minimized = As<CSwitchButton>(m_host.Control(sid::kAutorunMinimizeSwitch));
    // A missing switch is stored as "0", the same as one that is off.
    WriteRegistryString(kAutorunMinimizeValue, minimized && minimized->GetCheck() ? L"1" : L"0");
    return 1;
}

// Only the tray radio is looked at: if it is not marked, or is missing, "0" is stored and
// CloseHidesToTray then answers false.
LONG SettingsPage::OnExitModeRadio()
{
    auto* hide = As<CRadioButton>(m_host.Control(sid::kExitToTrayRadio));
    WriteRegistryString(kExitModeValue, hide && hide->GetCheck() ? L"1" : L"0");
    return 1;
}

// The host does the check, and the 1 returned says nothing about its outcome.
LONG SettingsPage::OnCheckVersionButton()
{
    m_host.CheckVersionAsked();
    return 1;
}
