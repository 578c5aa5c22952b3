// Check boxes, radio buttons, key-layer buttons, select buttons and text check
// boxes: one set of state rules (the ...Rule templates below) with a kind per
// class.
#include "CCheckButton.h"

#include <type_traits>

#include "ControlRegistry.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ButtonPaint.h"
#include "controls/GroupReset.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(CCheckButton,
                      new CCheckButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CRadioButton,
                      new CRadioButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(KeyLayerButton,
                      new KeyLayerButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(CSelectButton,
                      new CSelectButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(TextCheckButton,
                      new TextCheckButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

using buttonpaint::Repaint;

namespace {

// Toggle: a click or Space flips the check state (check boxes).
// Radio:  a click or Space selects the button and clears its group.
// Select: as Radio with four looks; a selected button shows the pressed frame.
enum class Kind { Toggle, Radio, Select };

// Eight-look strips hold normal, hover, pressed and disabled, then the same four with the check
// set, so a checked button under the mouse is 1 + 4 = 5. A Select button has no second half: while
// checked it stays on 2 whatever base says.
template <class T>
int Look(const T* b, int base, Kind kind)
{
    if (kind == Kind::Select) return b->m_nCheck ? 2 : base;
    return b->m_nCheck ? base + 4 : base;
}

// Closes the mouse rules. old must be read before the rule touches m_nState; the result is 1 only
// when the look moved, so mouse moves within the button cost no repaint.
template <class T>
int Changed(T* b, int old)
{
    if (b->m_nState == old) return 0;
    Repaint(b, 0);
    return 1;
}

// Runs in the constructor bodies, after the base constructor, so these values win over the ones
// set there. The frame count given here holds until TakeImage replaces it with that of a loaded
// face.
template <class T>
void InitCheckFields(T* b, int frames)
{
    b->m_nState = 0;
    b->m_nCheck = 0;
    b->m_bPressing = 0;
    b->m_bKeyFlag = 0;
    b->m_bTabStop = 1;
    b->m_uVAlignment = DT_VCENTER;
    b->m_nFrameCount = frames;
}

template <class T>
int FocusRule(T* b, int focus)
{
    // The qualified name is needed: a plain SetControlFocus call would land in the button's own
    // override, which calls this rule again without end.
    b->MControlFont::SetControlFocus(focus);
    if (!b->m_bVisible || !b->m_bEnabled) return 0;
    // The key flag is what IsActionKey asks for, so Space works from here on and stops when focus
    // is taken away.
    b->m_bKeyFlag = focus;
    Repaint(b, 1);
    return 1;
}

// Derives the look afresh from the check, so a checked check box goes to 3 + 4 = 7 when disabled
// and back to 4 when enabled. The hover look does not return until the next mouse move.
template <class T>
void EnableRule(T* b, int enabled, Kind kind)
{
    if (enabled == b->m_bEnabled) return;
    b->m_bEnabled = enabled;
    // Look() cannot serve a Select button here: with the check set it would answer 2 and hide the
    // disabled look 3.
    if (kind == Kind::Select)
        b->m_nState = enabled ? (b->m_nCheck ? 2 : 0) : 3;
    else
        b->m_nState = enabled ? Look(b, 0, kind) : Look(b, 3, kind);
    Repaint(b, 0);
}

template <class T>
int MoveRule(T* b, CPoint point, Kind kind)
{
    const int old = b->m_nState;
    // While a press is held the look is frozen, so dragging off the button and back does not
    // flicker. ReleaseRule ends this by clearing m_bPressing.
    if (b->m_bEnabled && !b->m_bPressing)
        b->m_nState = Look(b, b->m_rcControl.PtInRect(point) ? 1 : 0, kind);
    return Changed(b, old);
}

// A press only arms the button and shows the pressed look; the check and the messages wait for
// ReleaseRule.
template <class T>
int PressRule(T* b, CPoint point, Kind kind)
{
    const int old = b->m_nState;
    if (b->m_bEnabled && b->m_rcControl.PtInRect(point)) {
        b->m_bPressing = 1;
        if (b->m_nCheck) {
            // Pressed with the check set is 2 + 4 = 6 in an eight-look strip; the four-look strip
            // has just the one pressed look.
            b->m_nState = kind == Kind::Select ? 2 : 6;
            b->m_bKeyFlag = 1;
        } else {
            b->m_nState = 2;
        }
    }
    return Changed(b, old);
}

// A click needs both halves on the button: PressRule must have set m_bPressing and the release
// must fall inside. Letting go outside abandons the click and returns to the resting look.
template <class T, class Click>
int ReleaseRule(T* b, CPoint point, Kind kind, Click click)
{
    const int old = b->m_nState;
    if (b->m_bEnabled) {
        if (b->m_rcControl.PtInRect(point)) {
            // click() comes before Look() because it changes the check: an unchecked check box
            // pressed at look 2 becomes checked and ends at 1 + 4 = 5. The button is still used
            // after click() returns, so it must outlive that call.
            if (b->m_bPressing) click();
            b->m_nState = Look(b, 1, kind);
        } else {
            b->m_nState = Look(b, 0, kind);
        }
    }
    // Cleared on every path, also after a release outside or on a disabled button; otherwise
    // MoveRule would stay frozen.
    b->m_bPressing = 0;
    return Changed(b, old);
}

// Space while the button holds the key flag.
template <class T>
bool IsActionKey(const T* b, UINT key, UINT modifiers)
{
    // Modifiers must be zero, so Space together with a modifier is not taken.
    return b->m_bKeyFlag && key == VK_SPACE && modifiers == 0;
}

// Space on a radio or select button can only select, never clear. The look is set to the resting
// checked one, 4 or 2, even with the mouse over the button.
template <class T>
int SelectKeyRule(T* b, Kind kind)
{
    if (b->m_bEnabled) {
        const int oldCheck = b->m_nCheck;
        const int oldState = b->m_nState;
        b->m_nCheck = 1;
        b->m_nState = kind == Kind::Select ? 2 : 4;
        // Either difference counts: a selected radio button at hover look 5 drops to 4 and is
        // repainted though its check stays. With no difference, the group reset and the repaint
        // are skipped.
        if (oldCheck != b->m_nCheck || oldState != b->m_nState) {
            b->ResetGroupCheck();
            Repaint(b, 0);
        }
    }
    // Sent also when the button was already selected, with the check as the last argument.
    b->SendMessageW(7, 0, b->m_nCheck);
    return 1;
}

// Changes the check from code or from a check box's Space key. A disabled button ignores the call,
// so the return value is the check in force, not always the one asked for. No message is sent;
// callers that want one send it themselves.
template <class T>
int SetCheckRule(T* b, int check, Kind kind)
{
    if (!b->m_bEnabled) return b->m_nCheck;
    const bool changed = check != b->m_nCheck;
    b->m_nCheck = check;
    b->m_nState = check ? (kind == Kind::Select ? 2 : 4) : 0;
    if (changed) {
        // Must be decided at compile time: the two check box classes define no ResetGroupCheck
        // here, and an ordinary if would still have to compile the call. For the other classes the
        // reset follows a change in either direction.
        if constexpr (!std::is_same<T, CCheckButton>::value &&
                      !std::is_same<T, TextCheckButton>::value)
            b->ResetGroupCheck();
        Repaint(b, 0);
    }
    return b->m_nCheck;
}

// Unlike SetCheckRule this does not ask whether the button is enabled, always repaints and leaves
// the rest of the group alone. A caller that selects a button this way has to clear the others
// itself.
template <class T>
void SetControlCheckRule(T* b, int check, Kind kind)
{
    b->m_nCheck = check;
    b->m_nState = check ? (kind == Kind::Select ? 2 : 4) : 0;
    Repaint(b, 0);
}

template <class T>
int ResetRule(T* b, bool liveOnly)
{
    // The fields are written directly. Going through SetCheck would start another group reset from
    // each button that loses its check.
    return groupreset::ResetGroup(b, liveOnly, [](T* other) {
        other->m_nCheck = 0;
        other->m_nState = 0;
        Repaint(other, 0);
    });
}

// Face changes take effect at the next paint; nothing is requested.
template <class T>
int TakeImage(T* b, ImgResInfo* info, int frames)
{
    // Without a picture record the old face and frame count stay as they were.
    if (!info) return 0;
    b->m_nFrameCount = frames;
    // Borrowed: the record keeps ownership of the picture, so the button must not delete it and
    // the record has to outlive its use here.
    b->m_pImage = info->pImage.get();
    b->m_nFrameWidth = info->nWidth;
    b->m_nImageHeight = info->nHeight;
    // Marks the strip stale, so NeedsRender asks for all looks again at the next paint.
    b->m_bUpdate = 0;
    return 1;
}

template <class T>
int SetSkinImage(T* b, const wchar_t* file, int frames)
{
    if (!b->m_pManager || !file) return 0;
    // Raised to at least 1 before both uses, so the manager and m_nFrameCount work with the same
    // number.
    frames = frames < 1 ? 1 : frames;
    return TakeImage(b, b->m_pManager->AddImgResInfo(file, frames), frames);
}

template <class T>
int SetResourceImage(T* b, UINT id, const CString& type, int frames)
{
    if (!b->m_pManager) return 0;
    // Same lower limit as for skin files, applied before the manager cuts the picture by it.
    frames = frames < 1 ? 1 : frames;
    return TakeImage(b, b->m_pManager->AddImgResInfo(id, type, frames, 1), frames);
}

// Face frame i at natural size at the frame's left edge, vertically centred.
void DrawBoxFace(Gdiplus::Graphics& g, MControlFont* b, int i, int w, int h)
{
    if (!b->m_pImage || b->m_nFrameWidth <= 0) return;
    const int fw = b->m_nFrameWidth;
    const int fh = b->m_nImageHeight;
    // A face with fewer frames than the strip has looks shows frame 0 for the rest: with 4 frames,
    // look 5 uses frame 0 while looks 0 to 3 have their own.
    const int frame = i < b->m_nFrameCount ? i : 0;
    // The target steps by the control's width and the source by the face's. Look 2 of a control
    // 120 x 30 with a 20 x 16 face goes to x = 240, y = 7 and is read from x = 40.
    g.DrawImage(b->m_pImage, Gdiplus::Rect(i * w, (h - fh) / 2, fw, fh), frame * fw, 0, fw, fh,
                Gdiplus::UnitPixel);
}

// Renders frames looks with draw(g, i, w, h) and copies the look of state.
template <class Draw>
void RenderStrip(MControlFont* b, HDC& dc, int frames, int state, Draw draw)
{
    // All looks are drawn in one pass, and later changes of state cost only the copy at the end.
    // No clip separates the cells, so what draw() paints outside its own cell lands in a
    // neighbouring look.
    const int w = b->m_rcControl.Width();
    const int h = b->m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(b, frames)) {
        if (!buttonpaint::BeginStrip(b, dc, frames)) return;
        Gdiplus::Graphics g(b->m_hMemDC);
        for (int i = 0; i < frames; ++i) draw(g, i, w, h);
    }
    buttonpaint::CopyFrame(b, dc, state);
}

}  // namespace

// ---- CCheckButton ----

CCheckButton::CCheckButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1)
{
    // Eight looks: four without the check and four with it.
    InitCheckFields(this, 8);
}

CCheckButton::~CCheckButton() = default;

int CCheckButton::SetControlFocus(int focus)
{
    return FocusRule(this, focus);
}

void CCheckButton::SetControlEnabled(int enabled)
{
    EnableRule(this, enabled, Kind::Toggle);
}

int CCheckButton::OnControlMouseMove(UINT, CPoint point)
{
    return MoveRule(this, point, Kind::Toggle);
}

int CCheckButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PressRule(this, point, Kind::Toggle);
}

int CCheckButton::OnControlLButtonUp(UINT, CPoint point)
{
    // Only the check is flipped here; ReleaseRule picks the look afterwards. The message follows
    // the flip, so the new value is already in m_nCheck when it is sent.
    return ReleaseRule(this, point, Kind::Toggle, [this] {
        m_nCheck = m_nCheck ? 0 : 1;
        SendMessageW(2, 0, 0);
    });
}

int CCheckButton::OnControlKeyDown(UINT key, UINT, UINT modifiers)
{
    if (!IsActionKey(this, key, modifiers)) return 0;
    // SetCheck runs first so that the message carries the resulting check. The key path sends 7,
    // the mouse path 2.
    SetCheck(m_nCheck ? 0 : 1);
    SendMessageW(7, 0, m_nCheck);
    return 1;
}

int CCheckButton::SetImage(UINT resourceId, CString resourceType, int frames)
{
    return SetResourceImage(this, resourceId, resourceType, frames);
}

// Returns 0 and keeps the present face when there is no manager, no name or no picture record.
int CCheckButton::SetImage(const wchar_t* skinFileName, int frames)
{
    return SetSkinImage(this, skinFileName, frames);
}

int CCheckButton::SetCheck(int check)
{
    return SetCheckRule(this, check, Kind::Toggle);
}

void CCheckButton::DrawControl(HDC& dc, CRect)
{
    RenderStrip(this, dc, 8, m_nState, [this](Gdiplus::Graphics& g, int i, int w, int h) {
        DrawBoxFace(g, this, i, w, h);
        const int fw = m_nFrameWidth;
        const float fh = static_cast<float>(m_nImageHeight);
        // Looks 3 and 7 are the disabled ones, without and with the check, and get grey text.
        const Gdiplus::Color color = (i == 3 || i == 7) ? Gdiplus::Color(0xFE808080) : m_clrText;
        // The text starts 8 pixels right of the face and ends with the cell: for w = 100 and a
        // 16-pixel face, look 2 has its text from 224 to 300. Its box is as tall as the face and
        // centred like it, so both share one middle line.
        buttonpaint::DrawButtonText(
            g, this, m_strTitle,
            Gdiplus::RectF(static_cast<float>(i * w + fw + 8), (h - fh) / 2.0f,
                           static_cast<float>(w - fw - 8), fh),
            color, buttonpaint::TextAlign::Near, false);
    });
}

// ---- CRadioButton ----

CRadioButton::CRadioButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1)
{
    InitCheckFields(this, 8);
}

CRadioButton::~CRadioButton() = default;

// Spelled without the leading C, unlike CSelectButton's answer; code that compares class names has
// to use this form.
const wchar_t* CRadioButton::GetClassNameW() const
{
    return L"RadioButton";
}

int CRadioButton::SetControlFocus(int focus)
{
    return FocusRule(this, focus);
}

void CRadioButton::SetControlEnabled(int enabled)
{
    EnableRule(this, enabled, Kind::Radio);
}

int CRadioButton::OnControlMouseMove(UINT, CPoint point)
{
    return MoveRule(this, point, Kind::Radio);
}

int CRadioButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PressRule(this, point, Kind::Radio);
}

int CRadioButton::OnControlLButtonUp(UINT, CPoint point)
{
    // A click on a selected radio button leaves it selected but still resets the group and sends
    // message 2.
    return ReleaseRule(this, point, Kind::Radio, [this] {
        m_nCheck = 1;
        ResetGroupCheck();
        SendMessageW(2, 0, 0);
    });
}

// Returns 0 for keys it does not take; Space goes through SelectKeyRule, which reports with
// message 7 instead of the mouse's 2.
int CRadioButton::OnControlKeyDown(UINT key, UINT, UINT modifiers)
{
    if (!IsActionKey(this, key, modifiers)) return 0;
    return SelectKeyRule(this, Kind::Radio);
}

int CRadioButton::SetImage(UINT resourceId, CString resourceType, int frames)
{
    return SetResourceImage(this, resourceId, resourceType, frames);
}

int CRadioButton::SetImage(const wchar_t* skinFileName, int frames)
{
    return SetSkinImage(this, skinFileName, frames);
}

int CRadioButton::SetCheck(int check)
{
    return SetCheckRule(this, check, Kind::Radio);
}

// Sets this one button without clearing its group, where SetCheck clears it on a change.
void CRadioButton::SetControlCheck(int check)
{
    SetControlCheckRule(this, check, Kind::Radio);
}

int CRadioButton::ResetGroupCheck()
{
    return ResetRule(this, false);
}

void CRadioButton::DrawControl(HDC& dc, CRect)
{
    RenderStrip(this, dc, 8, m_nState, [this](Gdiplus::Graphics& g, int i, int w, int h) {
        DrawBoxFace(g, this, i, w, h);
        // Room for the face is taken from the text's left side; the text box itself spans the full
        // height, so the title is centred on the control.
        const int fw = m_nFrameWidth;
        const Gdiplus::Color color = (i == 3 || i == 7) ? Gdiplus::Color(0xFF808080) : m_clrText;
        buttonpaint::DrawButtonText(
            g, this, m_strTitle,
            Gdiplus::RectF(static_cast<float>(i * w + fw + 8), 0.0f, static_cast<float>(w - fw - 3),
                           static_cast<float>(h)),
            color, buttonpaint::TextAlign::Near, false);
    });
}

// ---- KeyLayerButton ----

KeyLayerButton::KeyLayerButton(MObject* owner, UINT id, CRect rect, const wchar_t* title,
                               int visible, int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1),
      m_strGroupName(L"KeyLayerButton")
{
    InitCheckFields(this, 8);
}

KeyLayerButton::~KeyLayerButton() = default;

const wchar_t* KeyLayerButton::GetClassNameW() const
{
    return L"KeyLayerButton";
}

int KeyLayerButton::SetControlFocus(int focus)
{
    return FocusRule(this, focus);
}

void KeyLayerButton::SetControlEnabled(int enabled)
{
    EnableRule(this, enabled, Kind::Radio);
}

int KeyLayerButton::OnControlMouseMove(UINT, CPoint point)
{
    return MoveRule(this, point, Kind::Radio);
}

int KeyLayerButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PressRule(this, point, Kind::Radio);
}

int KeyLayerButton::OnControlLButtonUp(UINT, CPoint point)
{
    // The check is set before the group reset and the message, so both run with this button
    // already selected.
    return ReleaseRule(this, point, Kind::Radio, [this] {
        m_nCheck = 1;
        ResetGroupCheck();
        SendMessageW(2, 0, 0);
    });
}

int KeyLayerButton::OnControlKeyDown(UINT key, UINT, UINT modifiers)
{
    if (!IsActionKey(this, key, modifiers)) return 0;
    return SelectKeyRule(this, Kind::Radio);
}

int KeyLayerButton::SetImage(UINT resourceId, CString resourceType, int frames)
{
    return SetResourceImage(this, resourceId, resourceType, frames);
}

int KeyLayerButton::SetImage(const wchar_t* skinFileName, int frames)
{
    return SetSkinImage(this, skinFileName, frames);
}

int KeyLayerButton::SetCheck(int check)
{
    return SetCheckRule(this, check, Kind::Radio);
}

void KeyLayerButton::SetControlCheck(int check)
{
    SetControlCheckRule(this, check, Kind::Radio);
}

int KeyLayerButton::ResetGroupCheck()
{
    return ResetRule(this, false);
}

void KeyLayerButton::DrawControl(HDC& dc, CRect)
{
    // No face is drawn, so only the text colour tells the looks apart: opaque white for 0, the
    // selection colour for 4 and 5, and white at alpha 200 of 255 for the rest, the disabled looks
    // included. The selection colour is read when the strip is rendered, so changing it does not
    // alter a strip already made.
    RenderStrip(this, dc, 8, m_nState, [this](Gdiplus::Graphics& g, int i, int w, int h) {
        Gdiplus::Color color(0xC8FFFFFF);
        if (i == 0)
            color = Gdiplus::Color(0xFFFFFFFF);
        else if (i == 4 || i == 5)
            color = Manager::m_select_color;
        buttonpaint::DrawButtonText(g, this, m_strTitle,
                                    Gdiplus::RectF(static_cast<float>(i * w), 0.0f,
                                                   static_cast<float>(w), static_cast<float>(h)),
                                    color, buttonpaint::TextAlign::Centre, false);
    });
}

// ---- CSelectButton ----

CSelectButton::CSelectButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                             int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1)
{
    // Four looks only: the selected button borrows the pressed look 2, so no second half is
    // needed.
    InitCheckFields(this, 4);
    SetTextColor(Gdiplus::Color(0xFEFFFFFF));
}

CSelectButton::~CSelectButton() = default;

const wchar_t* CSelectButton::GetClassNameW() const
{
    return L"CSelectButton";
}

int CSelectButton::SetControlFocus(int focus)
{
    return FocusRule(this, focus);
}

void CSelectButton::SetControlEnabled(int enabled)
{
    EnableRule(this, enabled, Kind::Select);
}

int CSelectButton::OnControlMouseMove(UINT, CPoint point)
{
    return MoveRule(this, point, Kind::Select);
}

int CSelectButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PressRule(this, point, Kind::Select);
}

int CSelectButton::OnControlLButtonUp(UINT, CPoint point)
{
    // The press already showed look 2 and the selected look is 2 as well, so a completed click
    // makes ReleaseRule return 0 and ask for no further repaint.
    return ReleaseRule(this, point, Kind::Select, [this] {
        m_nCheck = 1;
        ResetGroupCheck();
        SendMessageW(2, 0, 0);
    });
}

int CSelectButton::OnControlKeyDown(UINT key, UINT, UINT modifiers)
{
    if (!IsActionKey(this, key, modifiers)) return 0;
    return SelectKeyRule(this, Kind::Select);
}

int CSelectButton::SetImage(UINT resourceId, CString resourceType, int frames)
{
    return SetResourceImage(this, resourceId, resourceType, frames);
}

int CSelectButton::SetImage(const wchar_t* skinFileName, int frames)
{
    return SetSkinImage(this, skinFileName, frames);
}

int CSelectButton::SetCheck(int check)
{
    return SetCheckRule(this, check, Kind::Select);
}

void CSelectButton::SetControlCheck(int check)
{
    SetControlCheckRule(this, check, Kind::Select);
}

int CSelectButton::ResetGroupCheck()
{
    // The only class here that passes true for liveOnly; the radio and key-layer buttons pass
    // false.
    return ResetRule(this, true);
}

void CSelectButton::DrawControl(HDC& dc, CRect)
{
    RenderStrip(this, dc, 4, m_nState, [this](Gdiplus::Graphics& g, int i, int w, int h) {
        DrawBoxFace(g, this, i, w, h);
        // The text box is the whole cell, so the title is centred over the face rather than beside
        // it.
        buttonpaint::DrawButtonText(g, this, m_strTitle,
                                    Gdiplus::RectF(static_cast<float>(i * w), 0.0f,
                                                   static_cast<float>(w), static_cast<float>(h)),
                                    i == 3 ? Gdiplus::Color(0xFF808080) : m_clrText,
                                    buttonpaint::TextAlign::Centre, false);
    });
}

// ---- TextCheckButton ----

TextCheckButton::TextCheckButton(MObject* owner, UINT id, CRect rect, const wchar_t* title,
                                 int visible, int enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, 1),
      m_clrHover(0xFEC95100),
      m_clrDown(0xFEC95100),
      m_clrDisabled(0xFE808080)
{
    // Uses the eight-look layout of the check boxes, although the check shows mainly through the
    // text colour.
    InitCheckFields(this, 8);
    SetTextColor(Gdiplus::Color(0xFEFFFFFF));
}

TextCheckButton::~TextCheckButton() = default;

int TextCheckButton::SetControlFocus(int focus)
{
    return FocusRule(this, focus);
}

void TextCheckButton::SetControlEnabled(int enabled)
{
    EnableRule(this, enabled, Kind::Toggle);
}

int TextCheckButton::OnControlMouseMove(UINT, CPoint point)
{
    return MoveRule(this, point, Kind::Toggle);
}

int TextCheckButton::OnControlLButtonDown(UINT, CPoint point)
{
    return PressRule(this, point, Kind::Toggle);
}

int TextCheckButton::OnControlLButtonUp(UINT, CPoint point)
{
    // Same order as in CCheckButton: flip, then notify, then ReleaseRule chooses the look from the
    // new check.
    return ReleaseRule(this, point, Kind::Toggle, [this] {
        m_nCheck = m_nCheck ? 0 : 1;
        SendMessageW(2, 0, 0);
    });
}

int TextCheckButton::OnControlKeyDown(UINT key, UINT, UINT modifiers)
{
    if (!IsActionKey(this, key, modifiers)) return 0;
    // On a disabled button SetCheck changes nothing, and the message then carries the old check.
    SetCheck(m_nCheck ? 0 : 1);
    SendMessageW(7, 0, m_nCheck);
    return 1;
}

int TextCheckButton::SetCheck(int check)
{
    return SetCheckRule(this, check, Kind::Toggle);
}

// DrawControl turns these four colours into the strip's looks when it renders, not at each paint,
// so a strip already made keeps the colours it was drawn with.
void TextCheckButton::SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover,
                                         Gdiplus::Color down, Gdiplus::Color disabled)
{
    SetTextColor(normal);
    m_clrHover = hover;
    m_clrDown = down;
    m_clrDisabled = disabled;
}

void TextCheckButton::DrawControl(HDC& dc, CRect)
{
    RenderStrip(this, dc, 8, m_nState, [this](Gdiplus::Graphics& g, int i, int w, int h) {
        DrawBoxFace(g, this, i, w, h);
        // normal, hover, down, disabled, then with the check: down, hover, normal, disabled
        const Gdiplus::Color colors[8] = {m_clrText, m_clrHover, m_clrDown, m_clrDisabled,
                                          m_clrDown, m_clrHover, m_clrText, m_clrDisabled};
        // The unchecked pressed look moves its text one pixel right and down: with w = 80 the box
        // starts at 161, 1. Look 6, pressed with the check set, is not moved.
        const float d = i == 2 ? 1.0f : 0.0f;
        buttonpaint::DrawButtonText(
            g, this, m_strTitle,
            Gdiplus::RectF(i * w + d, d, static_cast<float>(w), static_cast<float>(h)), colors[i],
            buttonpaint::TextAlign::Centre, false);
    });
}

}  // namespace WEXA
