#pragma once
// LightingPage: the lighting page (page panel 71): the light zones (keys and
// the two strips), each zone's mode with its brightness, speed, direction and
// colour, the five user modes coloured key by key on the keyboard picture, and
// the switch that mirrors the keys' live colours. Every change is stored in
// the current profile and queued as a write that carries its zone and mode
// (tasks 11, 12) or its user mode (17, 18).
#include <windows.h>

#include <atomic>
#include <functional>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "mainwnd/PageHost.h"
#include "pages/ShownLightRow.h"

class LightingPage final : public WindowPage
{
public:
    explicit LightingPage(PageHost& host) : m_host(host) {}

    // Its zone and mode are loaded again with the keyboard's profile, and
    // the keys picked for a user mode's colour are the picture's, which the
    // window clears.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // Inserts the default light rows of the current profile when it has none;
    // the count and the inserts form one transaction under the database lock.
    void SeedDefaultModes();
    // The zone's mode list and active mode from the current profile (any thread
    // that holds the device state: the worker loads it for a profile apply).
    void LoadModes();
    // The controls of the shown mode (only while the page is shown).
    void ShowModeControls();
    // The keyboard picture lit as the keys will be: the keyboard's own colours
    // while they are mirrored, else the keys' mode (its colour or rainbow, a
    // user mode's stored colours, unlit keys when the lighting is off) at the
    // mode's brightness.
    void ShowLightingOnPicture();

    // The page opens (or a load ends while it shows a user mode): its controls
    // show the stored mode and the keyboard is given that mode again (the
    // effect page may have streamed over it). Nothing is stored.
    void PageShown();

    // The owner's changes (each returns what the window's handler returns).
    LONG OnModeSelect(UINT code);
    LONG OnPaletteColour();
    LONG OnChannelEdited(UINT id, UINT code);
    LONG OnDefaultColour(UINT id);
    LONG OnColourfulCheck();
    LONG OnZoneTab();
    LONG OnEnableSwitch();
    LONG OnLiveColoursSwitch();
    LONG OnBrightnessSlider();
    LONG OnSpeedSlider();
    LONG OnDirectionRadio(UINT id);
    LONG OnUserModeSelect();
    LONG OnApplyButton();
    LONG OnKeyClick(UINT code);

    // The zone shown and its mode (0: the lighting is off), read by the
    // window's and the worker's threads.
    int Zone() const { return m_zone; }
    int Mode() const { return m_mode; }
    // What a write of the shown zone (tasks 11, 12) or of the shown user
    // mode's key colours (17, 18) names, made now: what to bring into step,
    // never the values (the writer reads them from the file when it runs).
    LightModeData ModeWrite() const;
    UserKeyColoursData UserColours() const;

    // Tests: the mode as a profile apply finds it (the database holds it too).
    void SetModeForTest(int mode) { m_mode = mode; }

private:
    template <class T = WEXA::MControl>
    T* Ctl(UINT id) const
    {
        return static_cast<T*>(m_host.Control(id));
    }
    void EnableColourControls(bool enable) const;
    // The colour stored and sent; false (nothing sent) when refused.
    bool ApplyColour(COLORREF color);
    bool ApplyFieldsColour();
    // A colour was picked: the rainbow check goes off.
    void ColourPicked();
    void ShowColourFields(COLORREF color, bool fromWheel = false);
    // Rewrites the per-key colours of the shown user mode from the picture, in
    // one transaction; false (the owner told) when refused.
    bool SaveUserKeyColours();
    // The shown mode's row, changed by `change`, stored. A row that cannot be
    // read or a change the file refuses is told, stored nowhere, and the
    // controls show the stored row again: false, and nothing may be sent.
    bool ChangeRow(const std::function<void(LightData&)>& change);
    // The stored colours of the shown user mode on the keyboard picture.
    void ShowStoredUserKeyColours();
    // The brightness slider's maximum for a zone: the keyboard's limit the
    // page takes for it, else the slider's own.
    int BrightnessLimit(int zone) const;
    // The picture's light of every zone as its mode sets it: the keys'
    // brightness, and the light strips in their zone's colour or hues at its
    // brightness (a strip whose zone is unlit left dark).
    void ShowZonesLight(WEXA::KeyboardCtrl& picture) const;
    // The task of the code with the data it carries, made from the page's state now.
    Task TaskOf(int code) const;
    void Queue(int code);
    // A repeat of a waiting write refreshes its data instead of piling up.
    void QueueOnce(int code);

    PageHost& m_host;
    std::atomic<int> m_zone{0};
    std::atomic<int> m_mode{0};
    int m_modeCaps = 0;            // the shown mode's capability bits
    std::atomic<int> m_listed{0};  // the mode list's entry as stored
    ShownLightRow m_shown;         // the row ShowModeControls last read
};
