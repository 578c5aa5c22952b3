// KeyboardDlg: what the frame asks of its keyboard widgets (keyboard picture
// 58, key test 57) and the frame's modal dialogs.
#include "KeyboardCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "dialogs/AboutVIPDlg.h"
#include "mainwnd/ids/MainWindowIds.h"

void KeyboardDlg::EnableKeyboardTips(bool enable)
{
    if (auto* keyboard = static_cast<WEXA::KeyboardCtrl*>(Ctl(ids::main::kKeyboardPicture)))
        keyboard->EnableKBTips(enable);
}

void KeyboardDlg::PrepareKeyboardForCustomKeys()
{
    auto* keyboard = static_cast<WEXA::KeyboardCtrl*>(Ctl(ids::main::kKeyboardPicture));
    if (!keyboard) return;
    keyboard->SetKeyboardCtrlMode(101);
    keyboard->SetLightModeColor(0, m_keyColor);
    keyboard->EnableFrameSelect(0);
    // The page opens with no key picked, on the picture and for the page.
    ClearPickedKeys();
}

void KeyboardDlg::PrepareKeyboardForLighting()
{
    auto* keyboard = static_cast<WEXA::KeyboardCtrl*>(Ctl(ids::main::kKeyboardPicture));
    if (!keyboard) return;
    keyboard->SetLightModeColor(0, m_keyColor);
    ClearPickedKeys();
    ShowLightingOnPicture();
}

void KeyboardDlg::RunPictureDialog()
{
    AboutVIPDlg dialog;
    if (!dialog.Create(GetSafeHwnd(), L"UpdateTipDlg", 0x96020000, 0, CRect(0, 0, 1400, 788)))
        return;
    dialog.CenterWindow(nullptr);
    dialog.ShowModal(SW_SHOW);
    if (IsWindow(dialog.GetSafeHwnd())) dialog.DestroyWindow();
}
