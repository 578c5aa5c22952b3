/*
 * Gives windows that hold a control engine their shared method bodies through one macro, and any
 * MWindow a helper that reads its client area. The generated methods keep no state of their own:
 * they work on the object's m_pm, m_hWnd, m_OldWndProc, m_nAlpha and m_crKey. Calls about
 * controls, background and scroll bars go straight to m_pm, while window messages pass through
 * stages that can each end the journey. The order of calls matters at both ends of a window's
 * life: translucency takes effect only once the window exists, and on destruction the engine
 * releases its data before PostNcDestroy runs.
 */
#pragma once
// What the library's windows that host an engine of their own (MDialog and
// MPopupWnd) do alike. Use inside namespace WEXA in their sources.
//
// WEXA_DEFINE_ENGINE_WINDOW(Class) defines, for a class derived from MHandlerWindow
// and MObject with the engine m_pm and the translucency settings m_nAlpha and
// m_crKey:
// - OnBaseMessage: the class's OnMessage; OnControlUpdate: the engine's;
// - OnWindowMessage: the library's message switch, then the engine, then the
//   window's previous procedure;
// - OnDestroyMessage: the engine lets go of its window's data, then
//   PostNcDestroy;
// - FocusKeepsKey: the engine's (a multi-line field with the focus keeps Enter);
// - LoadBKImage (file or resource), SetBackMode, SetScrollResID,
//   SetLayeredWindow, CreateControl (kind 1), CreateArea (kind 0) and
//   GetControl: the engine's, with the window as the controls' owner;
// - SetupBackTranslucent: a layered window at m_nAlpha when it is not 255,
//   else keyed on m_crKey when that is not white; nothing else.
// ClientRectOf(window): the client rectangle, empty while there is no window.
#include <windows.h>

#include "CRect.h"
#include "MWindow.h"
#include "framework/WindowUtil.h"

namespace WEXA {

// Reads the size from the live window on each call, so the answer follows every resize and nothing
// is cached. Client coordinates start at the window's own corner, so left and top are 0 and right
// and bottom equal width and height: a client area of 300 by 200 gives (0, 0, 300, 200). An empty
// result does not prove that the window is gone, since a minimised window has an empty client area
// too. Inline because the header may be included by several sources, which would otherwise each
// define the function.
inline CRect ClientRectOf(const MWindow& window)
{
    // Zeroed first, so the path without a window returns a usable empty rectangle and callers need
    // no separate error check before they take a width or height.
    CRect client(0, 0, 0, 0);
    HWND hwnd = window.GetSafeHwnd();
    // The handle is checked at the moment of use, because the object can exist before its window
    // is created and after it is destroyed; without the check rc would be copied without having
    // been filled.
    if (IsLiveWindow(hwnd)) {
        // Left without initial values: it is read only in this branch, after the call below.
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        // Replaces all four zeros at once with the edges Windows reported.
        client = rc;
    }
    return client;
}

}  // namespace WEXA

// Expand once per class, in a single source: the bodies are not inline. Comments inside need the
// block form, as a line comment would swallow the continued lines. In OnWindowMessage a handler's
// answer counts even when it is 0, because answered carries the decision; the engine stops a
// message only with a non-zero result. OnDestroyMessage leaves the engine's data alone when it
// paints another window. In SetupBackTranslucent alpha beats the colour key: 200 with a red key
// applies only 200. The layered style comes first, since the attributes need it. Keep m_nAlpha
// within 0 to 255; the cast turns 256 into 0.
#define WEXA_DEFINE_ENGINE_WINDOW(Class)                                                        \
    LONG Class::OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)             \
    {                                                                                           \
        return OnMessage(id, code, wparam, lparam);                                             \
    }                                                                                           \
    LONG Class::OnControlUpdate(CRect rect, int erase, MControl* control)                       \
    {                                                                                           \
        return m_pm.OnControlUpdate(rect, erase, control);                                      \
    }                                                                                           \
    LONG Class::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)                     \
    {                                                                                           \
        bool answered = false;                                                                  \
        const LONG answer = DispatchHandlers(msg, wparam, lparam, answered);                    \
        if (answered) return answer;                                                            \
        LRESULT handled = m_pm.OnWindowMessage(msg, wparam, lparam);                            \
        if (handled) return static_cast<LONG>(handled);                                         \
        return static_cast<LONG>(::CallWindowProcW(m_OldWndProc, m_hWnd, msg, wparam, lparam)); \
    }                                                                                           \
    bool Class::FocusKeepsKey(UINT key)                                                         \
    {                                                                                           \
        return m_pm.FocusKeepsKey(key);                                                         \
    }                                                                                           \
    void Class::OnDestroyMessage(HWND hwnd)                                                     \
    {                                                                                           \
        if (hwnd && hwnd == m_pm.GetPaintWnd()) m_pm.DestroyData();                             \
        PostNcDestroy();                                                                        \
    }                                                                                           \
    int Class::LoadBKImage(CString skinFileName)                                                \
    {                                                                                           \
        return m_pm.LoadBKImage(skinFileName);                                                  \
    }                                                                                           \
    int Class::LoadBKImage(UINT resourceId, CString resourceType)                               \
    {                                                                                           \
        return m_pm.LoadBKImage(resourceId, resourceType);                                      \
    }                                                                                           \
    void Class::SetBackMode(enumBackMode mode, int parameter)                                   \
    {                                                                                           \
        m_pm.SetBackMode(mode, parameter);                                                      \
    }                                                                                           \
    void Class::SetScrollResID(UINT vertical, UINT horizontal)                                  \
    {                                                                                           \
        m_pm.SetScrollResID(vertical, horizontal);                                              \
    }                                                                                           \
    void Class::SetLayeredWindow(int layered)                                                   \
    {                                                                                           \
        m_pm.SetLayeredWindow(layered);                                                         \
    }                                                                                           \
    MControl* Class::CreateControl(const wchar_t* className, UINT id, CRect rect,               \
                                   const wchar_t* title, int visible, int enabled)              \
    {                                                                                           \
        return m_pm.CreateControl(1, static_cast<MObject*>(this), className, id, rect, title,   \
                                  visible, enabled);                                            \
    }                                                                                           \
    MControl* Class::CreateArea(const wchar_t* className, UINT id, CRect rect,                  \
                                const wchar_t* title, int visible, int enabled)                 \
    {                                                                                           \
        return m_pm.CreateControl(0, static_cast<MObject*>(this), className, id, rect, title,   \
                                  visible, enabled);                                            \
    }                                                                                           \
    MControl* Class::GetControl(UINT id)                                                        \
    {                                                                                           \
        return m_pm.GetControl(id);                                                             \
    }                                                                                           \
    void Class::SetupBackTranslucent()                                                          \
    {                                                                                           \
        if (!IsValid()) return;                                                                 \
        if (m_nAlpha != 255) {                                                                  \
            ModifyExStyle(0, WS_EX_LAYERED);                                                    \
            ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nAlpha), LWA_ALPHA);    \
        } else if (m_crKey != 0xFFFFFF) {                                                       \
            ModifyExStyle(0, WS_EX_LAYERED);                                                    \
            ::SetLayeredWindowAttributes(m_hWnd, m_crKey, 255, LWA_COLORKEY);                   \
        }                                                                                       \
    }
