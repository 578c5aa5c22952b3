// CUIMessageBox: the message box's controls for each kind, its buttons and
// ShowMessageBox.
#include "CUIMessageBox.h"

#include <algorithm>

#include "MButton.h"
#include "MText.h"
#include "services/LanguageText.h"
#include "services/RegistrySettings.h"
#include "services/TextIds.h"

namespace {

const UINT kTitleId = 31;
const UINT kMessageId = 32;
const UINT kFirstButtonId = 33;
const UINT kSecondButtonId = 34;
const UINT kThirdButtonId = 35;
// The most room a long message gets: from this far below the window's top (the
// title ends at 40) to this far above its bottom (the buttons start at 50).
const int kBelowTitle = 45;
const int kAboveButtons = 54;

WEXA::MButton* MakeButton(WEXA::MDialog& dialog, UINT id, CRect rect, int textId)
{
    auto* button = dynamic_cast<WEXA::MButton*>(
        dialog.CreateControl(L"MButton", id, rect, GetLanguageText(textId), 1, 1));
    if (button) {
        button->SetImage(L"img_button.png", 4);
        button->SetFrameSize(8);
    }
    return button;
}

}  // namespace

CUIMessageBox::CUIMessageBox() : m_buttonMode(0) {}

CUIMessageBox::~CUIMessageBox() = default;

int CUIMessageBox::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 1;
}

void CUIMessageBox::InitUI(CRect client)
{
    SetLayeredWindow(1);
    if (ReadRegistryInt(L"theme_type") == 1)
        m_pm.SetBackColor(0x110B06, 0xCCB9AF);
    else
        m_pm.SetBackColor(0xFBFBFB, 0x6C4CF7);

    const int L = client.left, T = client.top, R = client.right, B = client.bottom;
    if (auto* title = dynamic_cast<WEXA::MText*>(
            CreateArea(L"MText", kTitleId, CRect(20, 15, R - 20, 40), m_title, 1, 1))) {
        title->SetFontWidth(20);
        title->SetAlignment(1);
    }
    const int middle = (B - T) / 2;
    if (auto* message = dynamic_cast<WEXA::MText*>(CreateArea(
            L"MText", kMessageId, CRect(20, middle - 30, R - 20, middle + 30), m_message, 1, 1))) {
        message->SetFontWidth(18);
        message->SetVAlignment(4);
        message->SetAlignment(1);
        message->EnableMultiLine(1);
        message->EnableVCenter(1);
        // A message longer than its band gets more room, about the same middle,
        // between the title and the buttons: no line of it is cut off.
        const int needed = message->TextHeight(R - 20 - 20);
        const int half = std::min(
            {(needed + 1) / 2 + 2, middle - kBelowTitle, (B - T) - kAboveButtons - middle});
        if (half > 30) message->SetControlRect(CRect(20, middle - half, R - 20, middle + half));
    }
    const int M = (R - L) / 2;
    if (ButtonCount(m_buttonMode) == 3) {
        // Save, Don't save, Cancel: three of the two-button box's buttons,
        // the middle one on the centre.
        MakeButton(*this, kFirstButtonId, CRect(M - 170, B - 50, M - 70, B - 14),
                   texts::kMessageBoxSave);
        MakeButton(*this, kSecondButtonId, CRect(M - 50, B - 50, M + 50, B - 14),
                   texts::kMessageBoxDontSave);
        MakeButton(*this, kThirdButtonId, CRect(M + 70, B - 50, M + 170, B - 14),
                   texts::kMessageBoxSecondTwoButtons);
        SetDialogKeys(kFirstButtonId, kThirdButtonId);
    } else if (HasTwoButtons(m_buttonMode)) {
        MakeButton(*this, kFirstButtonId, CRect(M - 120, B - 50, M - 20, B - 14),
                   texts::kMessageBoxFirstTwoButtons);
        MakeButton(*this, kSecondButtonId, CRect(M + 20, B - 50, M + 120, B - 14),
                   texts::kMessageBoxSecondTwoButtons);
        SetDialogKeys(kFirstButtonId, kSecondButtonId);
    } else {
        MakeButton(*this, kFirstButtonId, CRect(100, B - 50, R - 100, B - 14),
                   texts::kMessageBoxOKButton);
        // A notice has only its one answer, for Escape too.
        SetDialogKeys(kFirstButtonId, kFirstButtonId);
    }
}

void CUIMessageBox::UISize(CRect) {}

LONG CUIMessageBox::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 2) return 0;
    if (id == kFirstButtonId) {
        DoOK();
        return 1;
    }
    const bool three = ButtonCount(m_buttonMode) == 3;
    if (id == kSecondButtonId && three) {
        DoNo();
        return 1;
    }
    if ((id == kSecondButtonId && HasTwoButtons(m_buttonMode)) || (id == kThirdButtonId && three)) {
        DoCancel();
        return 1;
    }
    return 0;
}

int CUIMessageBox::OnDestroy()
{
    if (HWND window = GetSafeHwnd()) RemovePropW(window, kMessageBoxNoticeProperty);
    return 0;
}

bool IsNoticeBox(HWND window)
{
    return window && GetPropW(window, kMessageBoxNoticeProperty) != nullptr;
}

int ShowMessageBox(HWND parent, const wchar_t* message, const wchar_t* title, MessageBoxKind kind)
{
    const int buttonMode = int(kind);
    auto* box = new CUIMessageBox();
    box->m_title = title ? title : L"";
    box->m_message = message ? message : L"";
    box->LoadBKImage(L"bk_msgbox.png");
    box->SetBackMode(WEXA::BACK_MODE_FRAME, 30);
    box->m_buttonMode = buttonMode;
    int result = -1;
    if (box->Create(parent, kMessageBoxWindowName, 0x96020000, WS_EX_TOOLWINDOW,
                    CRect(0, 0, 500, 260))) {
        box->CenterWindow();
        // Only a box of one button asks nothing: a question (of two or three
        // buttons) is closed by a device change as Cancel.
        if (CUIMessageBox::ButtonCount(buttonMode) == 1)
            SetPropW(box->GetSafeHwnd(), kMessageBoxNoticeProperty, HANDLE(1));
        result = static_cast<int>(box->ShowModal(SW_SHOWNORMAL));
        // A modal run that ends without its window (it is gone already) gives
        // 0xFFFFFFFF: no consent either.
    }
    delete box;
    return result;
}
