// The device page: the version check's panel and the factory reset's panel,
// on page panel 73.
#include "pages/DevicePage.h"

#include "CArea.h"
#include "MButton.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MText.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/DevicePageIds.h"
#include "services/TextIds.h"
#include "pages/PageControls.h"

using namespace WEXA;
namespace did = ids::device;

namespace {

// Build creates the controls once without a position, Layout gives them their rectangles, and
// Relabel and ShowVersionCheck rewrite their texts later. The page stores no result of its own:
// VersionCheckText asks the host each time, and the label, the message box and the language change
// all go through it, so they agree. Build must run before the other control methods have an
// effect, since these look controls up by id and pass over one that is not there.
const Gdiplus::ARGB kTitleColour = 0xFF0A0A0A;
const Gdiplus::ARGB kButtonTextColour = 0xFF3A4E60;
const Gdiplus::ARGB kPanelColour = 0xFFF6F6F6;

// Control id -> text id of the titles the page shows again after a language change.
struct TextRow
{
    UINT control;
    int text;
};
// A control built with a fixed text needs a row here, or Relabel leaves it in the old language.
// The version line has none, because its text depends on the check's result and ShowVersionCheck
// composes it.
const TextRow kTitles[] = {
    {did::kPanelTitleLabel, texts::kDevicePagePanelTitle},
    {did::kMessageButton, texts::kDevicePageDetailsButton},
    {did::kFactoryResetTitleLabel, texts::kFactoryResetTitle},
    {did::kResetButton, texts::kFactoryResetButton},
};

using pages::As;

}  // namespace

// Turns the host's result code into one line. Code 1 with a newer version "1.2.0" gives the label
// followed by ": v1.2.0", codes 2 to 4 give a fixed sentence, and any other value falls back to
// the installed version, written without the "v".
CString DevicePage::VersionCheckText() const
{
    CString text;
    switch (m_host.VersionCheckResult()) {
        case 1:
            // %s takes a plain wide-character pointer, hence the cast and c_str(). The strings
            // behind them need to live only until this statement ends.
            text.Format(L"%s: v%s",
                        static_cast<const wchar_t*>(m_host.Text(texts::kNewerVersionFound)),
                        m_host.NewerVersion().c_str());
            break;
        case 2: text = m_host.Text(texts::kDevicePageText); break;
        case 3: text = m_host.Text(texts::kUpdateServerNotReached); break;
        case 4: text = m_host.Text(texts::kUpdateServerNotConfirmed); break;
        default:
            // No check has ended yet: the installed version, nothing more.
            text.Format(L"%s: %s",
                        static_cast<const wchar_t*>(m_host.Text(texts::kInstalledVersionLabel)),
                        m_host.SoftwareVersion().c_str());
            break;
    }
    return text;
}

void DevicePage::Build()
{
    // The cast is unchecked, so the control under this id must be an MPanel; without the panel
    // nothing is built.
    auto* page = static_cast<MPanel*>(m_host.Control(did::kPagePanel));
    if (!page) return;
    // Creates a control on the page panel with an empty rectangle and hands it to the host,
    // through which the other methods find it again by id.
    auto area = [&](const wchar_t* className, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(page->CreateArea(className, id, CRect(), title, 1, 1));
    };
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    const Gdiplus::Color titleColour(kTitleColour);
    const Gdiplus::Color buttonText(kButtonTextColour);

    if (auto* background = As<MPicture>(area(L"MPicture", did::kPageBackgroundPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* first = As<CRoundArea>(area(L"CRoundArea", did::kFirstPanelArea)))
        first->SetColor(Gdiplus::Color(kPanelColour));
    if (auto* title = As<MText>(
            area(L"MText", did::kPanelTitleLabel, m_host.Text(texts::kDevicePagePanelTitle)))) {
        title->SetTextColor(titleColour);
        title->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    // The label starts with the current result, so it is right even when no check has ended by the
    // time the page is built.
    if (auto* text = As<MText>(area(L"MText", did::kPageTextLabel, VersionCheckText()))) {
        // The check's answer may take two lines ("could not be reached ...").
        text->SetTextColor(theme);
        text->EnableMultiLine(1);
    }
    if (auto* details = As<MButton>(m_host.MakeControl(
            page, L"MButton", did::kMessageButton, m_host.Text(texts::kDevicePageDetailsButton)))) {
        details->SetImage(L"img_button2.png", 4);
        details->SetTextColor(buttonText);
    }
    if (auto* background = As<MPicture>(area(L"MPicture", did::kSecondPanelPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* title = As<MText>(area(L"MText", did::kModelNameLabel))) {
        title->SetTextColor(theme);
        title->SetFontWidth(20);
    }
    if (auto* text = As<MText>(area(L"MText", did::kFirmwareLabel))) text->SetTextColor(theme);
    if (auto* button = As<MButton>(m_host.MakeControl(page, L"MButton", did::kMessageButtonFace)))
        button->SetImage(L"img_button.png", 4);
    if (auto* second = As<CRoundArea>(area(L"CRoundArea", did::kSecondPanelArea)))
        second->SetColor(Gdiplus::Color(kPanelColour));
    if (auto* title = As<MText>(
            area(L"MText", did::kFactoryResetTitleLabel, m_host.Text(texts::kFactoryResetTitle)))) {
        title->SetTextColor(titleColour);
        title->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    if (auto* reset = As<MButton>(m_host.MakeControl(page, L"MButton", did::kResetButton,
                                                     m_host.Text(texts::kFactoryResetButton)))) {
        reset->SetImage(L"img_button2.png", 4);
        reset->SetTextColor(buttonText);
    }
}

// Vertical positions count up from the bottom edge and horizontal ones from the left; only the
// background's right edge follows the window's width. With R = 1400 and B = 800 the background
// covers 280 to 1350 across and 540 to 798 down, and the first panel 620 to 720 down.
void DevicePage::Layout(CRect client) const
{
    const int R = client.right;
    const int B = client.bottom;
    const struct
    {
        UINT id;
        CRect rect;
    } places[] = {
        {did::kPageBackgroundPicture, CRect(280, B - 260, R - 50, B - 2)},
        {did::kFirstPanelArea, CRect(330, B - 180, 790, B - 80)},
        {did::kPanelTitleLabel, CRect(350, B - 160, 570, B - 130)},
        {did::kPageTextLabel, CRect(350, B - 128, 604, B - 84)},
        {did::kMessageButton, CRect(620, B - 140, 740, B - 110)},
        {did::kSecondPanelArea, CRect(830, B - 180, 1290, B - 80)},
        {did::kFactoryResetTitleLabel, CRect(850, B - 145, 1120, B - 115)},
        {did::kResetButton, CRect(1120, B - 145, 1240, B - 115)},
    };
    // An id without a control is skipped, so a layout before Build does no harm.
    for (const auto& place : places)
        if (MControl* control = m_host.Control(place.id)) control->SetRect(place.rect);
}

void DevicePage::Relabel() const
{
    for (const TextRow& row : kTitles)
        if (auto* control = dynamic_cast<MControlFont*>(m_host.Control(row.control)))
            control->SetTitle(m_host.Text(row.text));
    // The version line is composed anew from the host's texts, which puts it in the new language
    // too.
    ShowVersionCheck();
}

void DevicePage::ShowVersionCheck() const
{
    if (auto* text = As<MControlFont>(m_host.Control(did::kPageTextLabel)))
        text->SetTitle(VersionCheckText());
}

// The text is composed at the press rather than read from the label, so the box tells the latest
// result even if the label was not refreshed since.
LONG DevicePage::OnMessageButton()
{
    m_host.ShowDimmedMessage(VersionCheckText(), m_host.Text(texts::kDevicePageMessageTitle));
    return 1;
}
