#pragma once
// KeyboardDef: where the main window keeps its controls. Every control the
// window builds is kept here by its control id (null until built); the frame's
// controls also have named accessors. The group methods show or hide controls
// that belong together.
#include <initializer_list>
#include <vector>

#include "MControl.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "mainwnd/ids/MainWindowIds.h"

class KeyboardDef
{
public:
    static const UINT kMaxControlId = 440;

    KeyboardDef();

    // The control kept under the id, or null.
    WEXA::MControl* Ctl(UINT id) const { return id <= kMaxControlId ? m_controls[id] : nullptr; }
    template <class T>
    T* CtlAs(UINT id) const
    {
        return static_cast<T*>(Ctl(id));
    }
    // Keeps a control under its id (null is ignored); returns it.
    WEXA::MControl* Keep(WEXA::MControl* control);
    // A control (not an area) made on the panel by class name, kept under its
    // id; null without a panel.
    WEXA::MControl* MakeIn(WEXA::MControl* panel, const wchar_t* className, UINT id,
                           const wchar_t* title = L"");
    // Every kept control, with the second control of id 64 (the text button).
    std::vector<WEXA::MControl*> KeptControls() const;

    // The picture button and the text button share id 64; the text button:
    WEXA::MControl* JoinVipText() const { return m_pJoinVipText; }

    // ---- frame groups ----
    void ShowPageFrame(bool show);
    void ShowCustomKeyFrame(bool show);

    // Shows or hides the kept controls of the ids (missing ones are skipped).
    void ShowIds(std::initializer_list<UINT> ids, bool show);
    void ShowRange(UINT first, UINT last, bool show);
    void Show(UINT id, bool show);

    // ---- named frame controls ----
    WEXA::MPicture* PictureBackground() const
    {
        return CtlAs<WEXA::MPicture>(ids::main::kBackgroundPicture);
    }
    WEXA::CGifPicture* GifBackground() const
    {
        return CtlAs<WEXA::CGifPicture>(ids::main::kBackgroundGif);
    }
    WEXA::MTabCtrl* MainTab() const { return CtlAs<WEXA::MTabCtrl>(ids::main::kMainTab); }

protected:
    WEXA::MControl* m_pJoinVipText = nullptr;
    WEXA::MControl* m_controls[kMaxControlId + 1];
};
