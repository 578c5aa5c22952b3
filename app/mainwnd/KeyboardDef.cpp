// KeyboardDef: the main window's controls by id, the frame's accessors and the
// group show and hide.
#include "mainwnd/KeyboardDef.h"
#include "MPanel.h"
#include "mainwnd/BatteryBadge.h"

#include <cstring>
#include "mainwnd/ids/MainWindowIds.h"

KeyboardDef::KeyboardDef()
{
    // The array has no initialiser of its own, and Ctl and KeptControls take a non-null slot for a
    // real control.
    for (auto& control : m_controls) control = nullptr;
}

// A control with an id above 440 is returned but not stored, so Ctl cannot find it; except for id
// 64, a later control replaces an earlier one.
WEXA::MControl* KeyboardDef::Keep(WEXA::MControl* control)
{
    if (!control) return nullptr;
    UINT id = control->GetControlID();
    if (id > kMaxControlId) return control;
    // The first control kept with id 64 takes the table slot and the next goes to m_pJoinVipText,
    // so creation order decides which is which.
    if (id == ids::main::kPictureButton && m_controls[64])
        m_pJoinVipText = control;
    else
        m_controls[id] = control;
    return control;
}

WEXA::MControl* KeyboardDef::MakeIn(WEXA::MControl* panel, const wchar_t* className, UINT id,
                                    const wchar_t* title)
{
    if (!panel) return nullptr;
    // The cast is unchecked, so panel must really be an MPanel; a null from CreateControl passes
    // through Keep.
    return Keep(
        static_cast<WEXA::MPanel*>(panel)->CreateControl(className, id, CRect(), title, 1, 1));
}

std::vector<WEXA::MControl*> KeyboardDef::KeptControls() const
{
    std::vector<WEXA::MControl*> all;
    for (auto* control : m_controls)
        if (control) all.push_back(control);
    if (m_pJoinVipText) all.push_back(m_pJoinVipText);
    return all;
}

void KeyboardDef::Show(UINT id, bool show)
{
    if (WEXA::MControl* control = Ctl(id)) control->SetVisible(show ? 1 : 0);
    // The table has one slot per id, so the second control of id 64 is switched here; ShowIds and
    // ShowRange get this through Show.
    if (id == ids::main::kPictureButton && m_pJoinVipText) m_pJoinVipText->SetVisible(show ? 1 : 0);
}

void KeyboardDef::ShowIds(std::initializer_list<UINT> ids, bool show)
{
    for (UINT id : ids) Show(id, show);
}

void KeyboardDef::ShowRange(UINT first, UINT last, bool show)
{
    for (UINT id = first; id <= last; ++id) Show(id, show);
}

void KeyboardDef::ShowPageFrame(bool show)
{
    ShowIds(
        {ids::main::kModelCaptionLabel, ids::main::kLeftAreaPicture, ids::main::kProfileAreaPicture,
         ids::main::kProfileLabel, ids::main::kProfileAddButton, ids::main::kProfileImportButton,
         ids::main::kProfileList, ids::main::kProfileAreaBackground, ids::main::kProfileFileIcon,
         ids::main::kProfileManagerButton, ids::main::kPictureButton, ids::main::kFrameAreaPicture,
         ids::main::kFrameTitleLabel, ids::main::kVerticalSeparator,
         ids::main::kHorizontalSeparator, ids::main::kKeyboardPicture},
        show);
    // Left out of the list because show alone does not decide it: at battery level 0 the badge
    // stays hidden.
    ShowBatteryBadge(Ctl(ids::main::kBatteryStatus), show);
}

void KeyboardDef::ShowCustomKeyFrame(bool show)
{
    ShowIds({ids::main::kKeyLayerTab, ids::main::kKeyTest, ids::main::kRestoreKeyButton,
             ids::main::kRestoreLayerButton},
            show);
}
