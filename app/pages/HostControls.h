#pragma once
// What the page objects share over PageHost: a kept control by id and type,
// showing or hiding kept controls, areas made on a page panel, and the
// (text id, data) items of tab strips and combo boxes.
#include <windows.h>

#include <initializer_list>

#include "CRect.h"
#include "MControl.h"
#include "MPanel.h"
#include "WexaGdiplus.h"
#include "mainwnd/PageHost.h"

namespace pages {

// The window's kept controls as the page sees them: `CtlAs<T>(id)` is the
// control kept under the id (null when none), as the number-field helpers
// expect of a window.
class HostControls
{
public:
    explicit HostControls(PageHost& host) : m_host(host) {}
    WEXA::MControl* Ctl(UINT id) const { return m_host.Control(id); }
    template <class T>
    T* CtlAs(UINT id) const
    {
        return static_cast<T*>(m_host.Control(id));
    }
    void Show(UINT id, bool show) const
    {
        if (WEXA::MControl* control = Ctl(id)) control->SetVisible(show ? 1 : 0);
    }
    void ShowIds(std::initializer_list<UINT> ids, bool show) const
    {
        for (UINT id : ids) Show(id, show);
    }
    void ShowRange(UINT first, UINT last, bool show) const
    {
        for (UINT id = first; id <= last; ++id) Show(id, show);
    }
    // An area (class name, id, title) made on the panel with an empty
    // rectangle, shown, enabled and kept by its id.
    WEXA::MControl* Area(WEXA::MControl* panel, const wchar_t* className, UINT id,
                         const wchar_t* title = L"") const
    {
        return m_host.KeepControl(
            static_cast<WEXA::MPanel*>(panel)->CreateArea(className, id, CRect(), title, 1, 1));
    }
    // A control (not an area) made on the panel, kept by its id.
    WEXA::MControl* Make(WEXA::MControl* panel, const wchar_t* className, UINT id,
                         const wchar_t* title = L"") const
    {
        return m_host.MakeControl(panel, className, id, title);
    }

private:
    PageHost& m_host;
};

}  // namespace pages
