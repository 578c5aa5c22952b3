// LCDDelayEditDlg: the frame delay dialog's controls, its two choices and the
// values read back after OK.
#include "LCDDelayEditDlg.h"

#include "CCheckButton.h"
#include "MButton.h"
#include "MEdit.h"
#include "MText.h"
#include "Manager.h"
#include "services/LanguageText.h"
#include "services/RegistrySettings.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

// Builds a small modal form and hands its input back through public members. Run creates the
// window and blocks in the modal loop, InitUI makes the controls and UISize places them. OnMessage
// reacts to clicks by these ids: a radio click switches which field is enabled, OK goes through
// AcceptValues, and the close button ends the run without it. The control pointers may be null
// when creation fails, so each use tests them first.
enum : UINT {
    kTitleId = 31,
    kCloseId = 32,
    kThisFrameRadioId = 33,
    kAllFramesRadioId = 34,
    kThisFrameFieldId = 36,
    kAllFramesFieldId = 38,
    kOkId = 39,
};

MEdit* MakeField(MDialog& dialog, UINT id, const wchar_t* text, COLORREF background)
{
    auto* field = dynamic_cast<MEdit*>(dialog.CreateControl(L"MEdit", id, CRect(), text, 1, 1));
    // Null when the control was not created or is of another class; the caller stores that null.
    if (!field) return nullptr;
    field->SetImage(L"img_edit.png", 4);
    field->SetTextColor(Gdiplus::Color(Manager::m_text_color));
    field->SetEditBKColor(background);
    field->SetNumberOnly(1);
    field->SetLimitText(3);
    field->SetAlignment(1, 4);
    field->SetEditText(text);
    return field;
}

CRadioButton* MakeRadio(MDialog& dialog, UINT id, int textId, int on)
{
    auto* radio = dynamic_cast<CRadioButton*>(
        dialog.CreateControl(L"CRadioButton", id, CRect(), GetLanguageText(textId), 1, 1));
    if (!radio) return nullptr;
    radio->SetImage(L"btn_radiobox.png", 8);
    radio->SetTextColor(Gdiplus::Color(Manager::m_text_color));
    // Both radios carry this one group name. OnMessage switches only the fields and leaves the
    // check marks to the controls.
    radio->SetGroupName(L"DELAYTIME_TYPE");
    radio->SetCheck(on);
    return radio;
}

}  // namespace

LCDDelayEditDlg::LCDDelayEditDlg()
    : m_allFrames(false),
      m_titleText(nullptr),
      m_closeButton(nullptr),
      m_thisFrameRadio(nullptr),
      m_allFramesRadio(nullptr),
      m_thisFrameField(nullptr),
      m_allFramesField(nullptr),
      m_okButton(nullptr)
{}

LCDDelayEditDlg::~LCDDelayEditDlg() = default;

LONG LCDDelayEditDlg::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    return MDialog::OnWindowMessage(msg, wparam, lparam);
}

int LCDDelayEditDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    return 1;
}

void LCDDelayEditDlg::InitUI(CRect client)
{
    COLORREF fieldBackground = 0xFFFFFF;
    if (ReadRegistryInt(L"theme_type") == 1) {
        m_pm.SetBackColor(0x110B06, 0xCCB9AF);
        // A COLORREF keeps blue in its high byte, so 0xCCB9B2 is red 178, green 185, blue 204.
        fieldBackground = 0xCCB9B2;
    } else {
        // The light dialogs' card: white with a grey edge.
        m_pm.SetBackColor(0xFBFBFB, 0xCBBDB4);
    }
    // Enter, in a field too, is OK; Escape is the close button.
    SetDialogKeys(kOkId, kCloseId);
    m_titleText = dynamic_cast<MText*>(CreateArea(L"MText", kTitleId, CRect(), m_title, 1, 1));
    if (m_titleText) {
        m_titleText->SetAlignment(1, 4);
        m_titleText->SetTextColor(Gdiplus::Color(Manager::m_text_color));
        m_titleText->SetFontWidth(18);
    }
    m_closeButton =
        dynamic_cast<CImageButton*>(CreateControl(L"CImageButton", kCloseId, CRect(), L"", 1, 1));
    if (m_closeButton) {
        // The title bar's close glyph is light; this one stands on white.
        m_closeButton->SetImage(L"img_sys_close.png", 4);
        m_closeButton->SetTooltip(GetLanguageText(texts::kCloseButtonTooltipPictureWindow));
    }
    m_thisFrameRadio = MakeRadio(*this, kThisFrameRadioId, 825, 1);
    m_thisFrameField = MakeField(*this, kThisFrameFieldId, m_thisFrameValue, fieldBackground);
    m_allFramesRadio = MakeRadio(*this, kAllFramesRadioId, 826, 0);
    // The text starts at 50 whatever m_allFramesValue holds, and AcceptValues copies it back even
    // when this field was never enabled.
    m_allFramesField = MakeField(*this, kAllFramesFieldId, L"50", fieldBackground);
    // Matches the radios' starting state, where the first is checked. From here on the clicks in
    // OnMessage keep fields and radios in step.
    if (m_allFramesField) m_allFramesField->SetEnabled(0);
    m_okButton = dynamic_cast<MButton*>(
        CreateControl(L"MButton", kOkId, CRect(), GetLanguageText(texts::kApplyButton), 1, 1));
    if (m_okButton) {
        m_okButton->SetImage(L"img_button.png", 4);
        m_okButton->SetTextColor(Gdiplus::Color(Manager::m_text_color));
    }
    // The controls were created with empty rectangles, so they have no place or size until this
    // call.
    UISize(client);
}

void LCDDelayEditDlg::UISize(CRect client)
{
    // The title stands for the whole set: while it is null, nothing is laid out.
    if (!m_titleText) return;
    const int W = client.right - client.left;
    const int R = client.right;
    const int B = client.bottom;
    m_titleText->SetRect(CRect(W / 2 - 100, 10, W / 2 + 100, 40));
    if (m_closeButton) m_closeButton->SetRect(CRect(R - 40, 15, R - 10, 45));
    if (m_thisFrameRadio) m_thisFrameRadio->SetRect(CRect(20, 60, 150, 90));
    if (m_thisFrameField) m_thisFrameField->SetRect(CRect(150, 60, 280, 90));
    if (m_allFramesRadio) m_allFramesRadio->SetRect(CRect(20, 96, 150, 126));
    if (m_allFramesField) m_allFramesField->SetRect(CRect(150, 96, 280, 126));
    // Centred at a fixed width of 120: a client area 300 wide and 200 high gives x from 90 to 210
    // and y from 150 to 180.
    if (m_okButton) m_okButton->SetRect(CRect((W - 120) / 2, B - 50, (W - 120) / 2 + 120, B - 20));
}

// Lets only code 2 through. Each radio case enables its own field and disables the other, then
// returns 0, while the two buttons that end the dialog return 1.
LONG LCDDelayEditDlg::OnMessage(UINT id, UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 2) return 0;
    switch (id) {
        case kCloseId: DoCancel(); return 1;
        case kThisFrameRadioId:
            if (m_thisFrameField) m_thisFrameField->SetEnabled(1);
            if (m_allFramesField) m_allFramesField->SetEnabled(0);
            return 0;
        case kAllFramesRadioId:
            if (m_thisFrameField) m_thisFrameField->SetEnabled(0);
            if (m_allFramesField) m_allFramesField->SetEnabled(1);
            return 0;
        case kOkId: AcceptValues(); return 1;
        default: return 0;
    }
}

void LCDDelayEditDlg::AcceptValues()
{
    // The texts are copied while the controls still exist, before DoOK ends the run, because the
    // caller reads the members afterwards. Both are copied whichever radio is checked; a missing
    // field leaves its member unchanged.
    if (m_thisFrameField) m_thisFrameValue = m_thisFrameField->GetControlTitle();
    if (m_allFramesField) m_allFramesValue = m_allFramesField->GetControlTitle();
    // Without the second radio the choice falls back to the single frame.
    m_allFrames = m_allFramesRadio && m_allFramesRadio->GetCheck() != 0;
    DoOK();
}

int LCDDelayEditDlg::Run(HWND parent)
{
    // The -1 stays distinct from the modal results 1 and 2.
    if (!Create(parent, kDelayDialogWindowName, 0x96020000, 0, CRect(0, 0, 300, 200))) return -1;
    CenterWindow();
    return static_cast<int>(ShowModal(SW_SHOW));
}
