#pragma once
// DevicePage: the device page (page panel 73): two rounded panels near the
// bottom, the first with what the last version check found and a button that
// tells it again in a message box, the second with the factory reset's button
// (the reset itself is the window's: it renews the model's database and
// reloads every page).
#include <windows.h>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "CString.h"

class PageHost;

class DevicePage final : public WindowPage
{
public:
    explicit DevicePage(PageHost& host) : m_host(host) {}

    // It holds no choice of its own: its texts are the keyboard's, read anew.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // The page's texts again in the window's language.
    void Relabel() const;
    // The version check's line shows what the last check found.
    void ShowVersionCheck() const;
    // The message button: the same text in a box over the dimmed window.
    LONG OnMessageButton();

    // What the last version check found, in the window's language (before any
    // check has ended: the installed version).
    CString VersionCheckText() const;

private:
    PageHost& m_host;
};
