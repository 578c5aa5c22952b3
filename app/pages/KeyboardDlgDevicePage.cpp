// KeyboardDlg: the device page (panel 73): two rounded panels near the bottom,
// the first with a text and a button that shows it again in a message box, the
// second with the factory reset's button.
#include "CArea.h"
#include "MButton.h"
#include "MPicture.h"
#include "MText.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/PagePanel.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/DevicePageIds.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

using pages::As;

}  // namespace

// Makes and styles the page's controls but gives them no position: LayoutDevicePage later finds
// them by the same ids and sets their rectangles. Each result is tested after its cast, so a
// control that could not be made loses only its own styling and the rest of the page is still
// built.
void KeyboardDlg::InitDevicePage()
{
    // Without the panel there is nothing to hold the controls, so the method ends before making
    // any.
    const pages::PagePanel area(*this, ids::main::kDevicePanel);
    if (!area) return;
    MControl* page = area.panel();
    // Read once here: a later change of m_textColor does not reach these labels until something
    // sets their colour again.
    const Gdiplus::Color theme(m_textColor);
    const Gdiplus::Color titleColor = pages::TitleColour();
    // The value is ARGB: alpha 255 (opaque), then red 58, green 78, blue 96. Both captioned
    // buttons use it.
    const Gdiplus::Color buttonText(0xFF3A4E60);

    if (auto* background = As<MPicture>(area(L"MPicture", ids::device::kPageBackgroundPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* first = As<CRoundArea>(area(L"CRoundArea", ids::device::kFirstPanelArea)))
        first->SetColor(Gdiplus::Color(0xFFF6F6F6));
    if (auto* title = As<MText>(area(L"MText", ids::device::kPanelTitleLabel,
                                     LangText(texts::kDevicePagePanelTitle)))) {
        title->SetTextColor(titleColor);
        title->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    // The text is fetched when the label is made; OnDeviceMessageButton fetches it again for its
    // box.
    if (auto* text = As<MText>(area(L"MText", ids::device::kPageTextLabel, UpdateCheckText()))) {
        // The check's answer may take two lines ("could not be reached ...").
        text->SetTextColor(theme);
        text->EnableMultiLine(1);
    }
    if (auto* details = As<MButton>(MakeIn(page, L"MButton", ids::device::kMessageButton,
                                           LangText(texts::kDevicePageDetailsButton)))) {
        details->SetImage(L"img_button2.png", 4);
        details->SetTextColor(buttonText);
    }
    if (auto* background = As<MPicture>(area(L"MPicture", ids::device::kSecondPanelPicture))) {
        background->SetImage(L"img_area.png", 1);
        background->SetShowMode(SHOW_MODE_FRAME, 12);
    }
    if (auto* title = As<MText>(area(L"MText", ids::device::kModelNameLabel))) {
        title->SetTextColor(theme);
        title->SetFontWidth(20);
    }
    if (auto* text = As<MText>(area(L"MText", ids::device::kFirmwareLabel)))
        text->SetTextColor(theme);
    if (auto* button = As<MButton>(MakeIn(page, L"MButton", ids::device::kMessageButtonFace)))
        button->SetImage(L"img_button.png", 4);
    if (auto* second = As<CRoundArea>(area(L"CRoundArea", ids::device::kSecondPanelArea)))
        second->SetColor(Gdiplus::Color(0xFFF6F6F6));
    if (auto* title = As<MText>(area(L"MText", ids::device::kFactoryResetTitleLabel,
                                     LangText(texts::kFactoryResetTitle)))) {
        title->SetTextColor(titleColor);
        title->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    if (auto* reset = As<MButton>(MakeIn(page, L"MButton", ids::device::kResetButton,
                                         LangText(texts::kFactoryResetButton)))) {
        reset->SetImage(L"img_button2.png", 4);
        reset->SetTextColor(buttonText);
    }
}

// Everything hangs from the bottom edge, and only the background picture follows the width. For a
// 1400 by 800 client the picture spans x 280 to 1350 and y 540 to 798, while the first panel stays
// at x 330 to 790, y 620 to 720. The second panel ends at x 1290, so the picture reaches that far
// only from a width of 1340.
void KeyboardDlg::LayoutDevicePage(CRect client)
{
    const int R = client.right;
    const int B = client.bottom;
    // A control whose id has no row here gets no rectangle from this method.
    const struct
    {
        UINT id;
        CRect rect;
    } places[] = {
        {ids::device::kPageBackgroundPicture, CRect(280, B - 260, R - 50, B - 2)},
        {ids::device::kFirstPanelArea, CRect(330, B - 180, 790, B - 80)},
        {ids::device::kPanelTitleLabel, CRect(350, B - 160, 570, B - 130)},
        {ids::device::kPageTextLabel, CRect(350, B - 128, 604, B - 84)},
        {ids::device::kMessageButton, CRect(620, B - 140, 740, B - 110)},
        {ids::device::kSecondPanelArea, CRect(830, B - 180, 1290, B - 80)},
        {ids::device::kFactoryResetTitleLabel, CRect(850, B - 145, 1120, B - 115)},
        {ids::device::kResetButton, CRect(1120, B - 145, 1240, B - 115)},
    };
    // A control that does not exist is skipped, and the others are still placed.
    for (const auto& place : places)
        if (MControl* control = Ctl(place.id)) control->SetRect(place.rect);
}

LONG KeyboardDlg::OnDeviceMessageButton()
{
    // The overlay must go up before the box opens and come down after the call returns, so the
    // dimming lasts exactly as long as that call.
    Show(ids::main::kDimmingOverlay, true);
    ShowMessageBox(GetSafeHwnd(), UpdateCheckText(), LangText(texts::kDevicePageMessageTitle), 0);
    Show(ids::main::kDimmingOverlay, false);
    return 1;
}
