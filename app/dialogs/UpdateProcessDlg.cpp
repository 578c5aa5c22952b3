// UpdateProcessDlg: the download window's controls (title, caption, progress
// and Cancel button) and its progress.
#include "UpdateProcessDlg.h"

#include "MButton.h"
#include "ProgressLook.h"
#include "RoundedWindow.h"
#include "MLevelCtrl.h"
#include "MText.h"
#include "services/LanguageText.h"
#include "services/TextIds.h"

namespace {

// The window's title ("Software update"): a control of the program's own, with
// an id apart from the dialog's caption and bar and from every range of ids
// the main window's pages use.
const UINT kTitleId = 450;

}  // namespace

UpdateProcessDlg::UpdateProcessDlg() = default;

UpdateProcessDlg::~UpdateProcessDlg()
{
    m_captionText = nullptr;
    m_progress = nullptr;
}

UINT UpdateProcessDlg::DoModal(HWND owner)
{
    if (!Create(owner, kUpdateDlgWindowName, 0x96020000, 0x80, CRect(0, 0, 360, 140)))
        return 0xFFFFFFFF;
    CenterWindow(nullptr);
    return ShowModal(SW_SHOW);
}

int UpdateProcessDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    m_closeLatch.Attach(GetSafeHwnd());
    return 1;
}

void UpdateProcessDlg::InitUI(CRect client)
{
    // Escape is the Cancel button; there is no OK.
    SetDialogKeys(0, kCancelId);
    SetLayeredWindow(1);
    SetBackMode(WEXA::BACK_MODE_FRAME, 16);
    LoadBKImage(L"bk_msgbox.png");
    const int right = client.right - 20;
    // The progress dialogs' one look (the LCD send's too): the title above
    // the status line, both from the caption's left edge, and the bar.
    if (auto* title = dynamic_cast<WEXA::MText*>(
            CreateArea(L"MText", kTitleId, CRect(10, 8, client.right - 10, 28),
                       GetLanguageText(texts::kSoftwareUpdate), 1, 1))) {
        title->SetTextColor(Gdiplus::Color(dialogs::kProgressTitleInk));
        title->SetFont(L"Roboto-Medium", dialogs::kProgressTitleSize, Gdiplus::FontStyleRegular);
    }
    m_captionText =
        dynamic_cast<WEXA::MText*>(CreateArea(L"MText", 31, CRect(10, 30, right, 50), L"", 1, 1));
    if (m_captionText) {
        m_captionText->SetTextColor(Gdiplus::Color(dialogs::kProgressStatusInk));
        m_captionText->SetFontWidth(dialogs::kProgressStatusSize);
    }
    m_progress = dynamic_cast<WEXA::MProgress*>(
        CreateControl(L"MProgress", 32, CRect(10, 60, right, 80), L"", 1, 1));
    if (m_progress) {
        m_progress->SetMaxProgress(100);
        dialogs::DressProgressBar(*m_progress);
    }
    // The way out: the download stops and the window closes.
    const int middle = client.Width() / 2;
    if (auto* cancel = dynamic_cast<WEXA::MButton*>(
            CreateControl(L"MButton", kCancelId, CRect(middle - 50, 94, middle + 50, 130),
                          GetLanguageText(texts::kMessageBoxSecondTwoButtons), 1, 1))) {
        cancel->SetImage(L"img_button.png", 4);
        cancel->SetFrameSize(8);
    }
    // Says what the window is for before the first percentage arrives.
    if (m_captionText) m_captionText->SetTitle(Caption(m_shownPercent < 0 ? 0 : m_shownPercent));
}

void UpdateProcessDlg::UISize(CRect) {}

LONG UpdateProcessDlg::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 2) return 0;
    if (id == kCancelId) DoCancel();
    return 1;
}

void UpdateProcessDlg::OnDestroyMessage(HWND hwnd)
{
    // The engine deletes the controls with the window.
    m_captionText = nullptr;
    m_progress = nullptr;
    m_closeLatch.Detach();
    MDialog::OnDestroyMessage(hwnd);
}

BOOL UpdateProcessDlg::DestroyDialog()
{
    m_progress = nullptr;
    return DestroyWindow();
}

void UpdateProcessDlg::SetProgress(int percent)
{
    m_shownPercent = percent;
    if (m_progress) m_progress->SetProgress(percent);
    if (m_captionText) m_captionText->SetTitle(Caption(percent));
}

CString UpdateProcessDlg::Caption(int percent)
{
    CString caption;
    caption.Format(
        L"%s: %d%%",
        static_cast<const wchar_t*>(GetLanguageText(texts::lan::kUpdateProgressCaption, L"LAN")),
        percent);
    return caption;
}
