// The main window's frame layout (FrameLayout): the rectangle of each frame
// control and page panel.
#include "UISize.h"

#include "MControl.h"
#include "MControlFont.h"
#include "MDialog.h"
#include "mainwnd/ids/MainWindowIds.h"

std::vector<ControlPlacement> FrameLayout(const CRect& client, const CSize& logo)
{
    const int L = client.left, T = client.top, R = client.right, B = client.bottom;
    const int w = logo.cx, h = logo.cy;
    const CRect whole(L, T, R, B);
    const CRect lowerPanel(285, B - 350, R - 1, B - 1);
    const CRect tallPanel(285, 80, R - 1, B - 1);
    return {
        // backgrounds and the dimming overlay
        {ids::main::kBackgroundPicture, whole},
        {ids::main::kBackgroundGif, whole},
        {ids::main::kDimmingOverlay, whole},
        // logo and caption beside it
        {ids::main::kLogoPicture, CRect(10, 10, 10 + w, 10 + h)},
        {ids::main::kProductNameLabel, CRect(10 + w, 10, 110 + w, 10 + h)},
        // window buttons, 28 x 28, from the right, 40 pixels apart
        {ids::main::kCloseButton, CRect(R - 60, 10, R - 32, 38)},
        {ids::main::kMinimizeButton, CRect(R - 100, 10, R - 72, 38)},
        {ids::main::kSettingsButton, CRect(R - 140, 10, R - 112, 38)},
        {ids::main::kWebsiteButton, CRect(R - 180, 10, R - 152, 38)},
        {ids::main::kSkinButton, CRect(R - 220, 10, R - 192, 38)},
        // separators
        {ids::main::kHorizontalSeparator, CRect(1, 70, R - 1, 71)},
        {ids::main::kVerticalSeparator, CRect(281, 71, 282, B - 1)},
        // left column
        {ids::main::kBatteryStatus, CRect(90, 80, 190, 116)},
        {ids::main::kModelCaptionLabel, CRect(10, 130, 270, 166)},
        // the main tab: room for eight items of 50 pixels, 1 apart, the most a
        // model shows (the LCD item comes only with models without a matrix)
        {ids::main::kMainTab, CRect(20, 180, 261, 588)},
        {ids::main::kPictureButton, CRect(30, B - 120, 249, B - 35)},
        // profile card, between the main tab and the picture button (below
        // the eighth item a model's main tab may show): three rows of the
        // profile list, each with its menu button, and on the right the add
        // and import buttons; the card's background behind
        {ids::main::kProfileAreaPicture, CRect(20, 589, 261, B - 124)},
        {ids::main::kProfileList, CRect(24, 592, 221, B - 127)},
        {ids::main::kProfileAddButton, CRect(225, 592, 257, 624)},
        {ids::main::kProfileImportButton, CRect(225, 628, 257, 660)},
        // profile manager button group
        {ids::main::kProfileAreaBackground, CRect(150, 20, 290, 56)},
        {ids::main::kProfileFileIcon, CRect(160, 26, 184, 50)},
        {ids::main::kProfileManagerButton, CRect(186, 25, 280, 56)},
        // custom-key companions
        {ids::main::kKeyLayerTab, CRect(R - 160, 120, R - 100, 270)},
        {ids::main::kKeyTest, CRect(400, B - 360, 1220, B - 324)},
        {ids::main::kRestoreKeyButton, CRect(R - 180, 320, R - 20, 356)},
        {ids::main::kRestoreLayerButton, CRect(R - 180, 370, R - 20, 406)},
        // home page
        {ids::main::kNoKeyboardLabel, CRect(100, 150, R - 100, 200)},
        {ids::main::kDeviceList, CRect(100, 150, R - 60, B - 50)},
        // page panels
        {ids::main::kCustomKeyPanel, lowerPanel},
        {ids::main::kLightPanel, lowerPanel},
        {ids::main::kSparePanel, lowerPanel},
        {ids::main::kEffectPanel, lowerPanel},
        {ids::main::kDevicePanel, lowerPanel},
        {ids::main::kMacroPanel, tallPanel},
        {ids::main::kLcdPanel, tallPanel},
        {ids::main::kMatrixPanel, tallPanel},
        {ids::main::kPerformancePanel, tallPanel},
        {ids::main::kHomePanel, CRect(1, 80, R - 1, B - 1)},
        {ids::main::kSettingsPanel, whole},
    };
}

bool UISize(WEXA::MDialog& dialog, CRect client)
{
    if (!dialog.GetControl(ids::main::kCloseButton)) return false;
    CSize logo(0, 0);
    if (auto* picture =
            dynamic_cast<WEXA::MControlFont*>(dialog.GetControl(ids::main::kLogoPicture)))
        logo = picture->GetImageSize();
    for (const ControlPlacement& placement : FrameLayout(client, logo)) {
        if (WEXA::MControl* control = dialog.GetControl(placement.id))
            control->SetRect(placement.rect);
    }
    return true;
}
