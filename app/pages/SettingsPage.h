#pragma once
// SettingsPage: the settings page (page panel 79): the language, start with
// Windows, what the close button does, the version check and the web links.
// The language and the version check are the window's to carry out; the
// start-up and close choices are the owner's registry values.
#include <windows.h>

#include <string>

#include "pages/WindowPage.h"
#include "CRect.h"

namespace WEXA {
class MControlFont;
}  // namespace WEXA
class PageHost;

class SettingsPage final : public WindowPage
{
public:
    explicit SettingsPage(PageHost& host) : m_host(host) {}

    // The program's settings belong to no keyboard.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame) and shows
    // the stored choices.
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // The page's texts again in the window's language.
    void Relabel() const;
    // The language radio of the current language is checked.
    void ShowLanguage() const;
    // The version line names the program's version.
    void ShowSoftwareVersion() const;
    // Whether the close button hides the window to the tray (the stored choice).
    static bool CloseHidesToTray();

    // The owner's choices; each returns 1 (handled). The language chosen is
    // made current and stored; the window's entry point then shows every
    // text again.
    LONG OnLanguageRadio();
    LONG OnAutorunSwitch();
    LONG OnAutorunMinimizeSwitch();
    LONG OnExitModeRadio();
    LONG OnCheckVersionButton();

    // The two labels that share id 424 (they are not reached by id).
    WEXA::MControlFont* AutorunLabel() const { return m_autorunLabel; }
    WEXA::MControlFont* MinimizeLabel() const { return m_minimizeLabel; }

private:
    void ShowMinimizeChoice(bool show) const;

    PageHost& m_host;
    WEXA::MControlFont* m_autorunLabel = nullptr;
    WEXA::MControlFont* m_minimizeLabel = nullptr;
};

// The Run-key entry of the program ("\"<exe folder>Kestrova.exe\" -autorun"),
// under HKEY_CURRENT_USER's Run key, named by the software name.
std::wstring AutorunCommand();
bool IsAutorunEntryPresent();
void WriteAutorunEntry(bool on);
