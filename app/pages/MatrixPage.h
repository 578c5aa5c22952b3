#pragma once
// MatrixPage: the matrix-screen page (page panel 76). The profile's matrix
// modes are its light rows of type 16; the page shows the active one's
// settings, drives the preview and queues the tasks that write the mode (13,
// carrying the profile and mode), read (14) and write (15, carrying the
// painted picture) the keyboard's picture. In the preset mode 128 the worker
// streams the preview's frames while the page says so.
#include <windows.h>

#include <atomic>
#include <functional>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "mainwnd/PageHost.h"
#include "pages/ShownLightRow.h"

class MatrixPage final : public WindowPage
{
public:
    explicit MatrixPage(PageHost& host) : m_host(host) {}

    // Its mode is loaded again with the keyboard's profile, and the picture
    // painted on the preview is shown where it is sent from.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // The default matrix modes of the current profile, stored.
    void SeedDefaultModes();
    // The mode list and the active mode from the current profile (seeded
    // first when it has none); the preview follows it.
    void LoadModes();
    // The controls of the active mode (only while the page is shown).
    void ShowModeControls();
    // A matrix write the keyboard did not take was put back: the switch, the
    // mode and its controls show the profile again.
    void ShowTakenBack();

    // The owner's changes (each returns what the window's handler returns).
    LONG OnScreenEdit();
    LONG OnPresetSelect();
    LONG OnEnableSwitch();
    LONG OnModeSelect(UINT code);
    LONG OnColourfulCheck();
    LONG OnPaletteColour();
    LONG OnDefaultColour(UINT id);
    LONG OnChannelEdited(UINT id, UINT code);
    LONG OnBrightnessSlider();
    LONG OnSpeedSlider();
    LONG OnDirectionRadio(UINT id);
    LONG OnAmplitudeSlider();

    // The active matrix mode (0: the screen is off) and whether the worker
    // streams the preview's frames (mode 128), read by the worker.
    int Mode() const { return m_mode; }
    bool Streaming() const { return m_streaming != 0; }
    // Another keyboard was picked: no frame goes out until the page loads again.
    void StopStreaming() { m_streaming = 0; }
    // What a write of the matrix screen (task 13) names, made now: its
    // profile (the writer reads the mode from the file when it runs).
    MatrixModeData ModeWrite() const;
    // The picture on the preview, cell by cell: what task 15 carries and what
    // the worker streams in mode 128.
    MatrixColoursData Picture() const;

private:
    template <class T = WEXA::MControl>
    T* Ctl(UINT id) const
    {
        return static_cast<T*>(m_host.Control(id));
    }
    void EnableColourControls(bool on) const;
    void ShowPresetControls();
    // The current profile's number under `key` as stored; while the file
    // cannot be read, `last` (the number as last read or stored).
    int StoredNumber(const wchar_t* key, std::atomic<int>& last);
    // The preset list shows the preset (one it does not offer: its first
    // item); returns the preset shown.
    int ListPreset(int preset);
    // The colour stored and sent; false (nothing sent) when refused.
    bool ApplyColour(COLORREF colour);
    // The shown mode's row, changed by `change`, stored. A row that cannot be
    // read or a change the file refuses is told, stored nowhere, and the
    // controls show the stored row again: false, and nothing may be sent.
    bool ChangeRow(const std::function<void(LightData&)>& change);
    bool ApplyFieldsColour();
    // A single colour was picked (the wheel's marker follows a colour that the
    // wheel did not pick itself); the rainbow check goes off.
    void PickColour(COLORREF colour, bool fromWheel);
    void EndColourful();
    // The preview of a mode the keyboard runs by itself follows the row's
    // colour, rainbow and brightness as they change (the painted picture of
    // mode 5 stays as painted).
    void FollowOwnMode() const;
    Task ModeTask() const;

    PageHost& m_host;
    std::atomic<int> m_mode{0};
    std::atomic<int> m_streaming{0};
    std::atomic<int> m_listed{0};  // the mode list's entry as stored
    ShownLightRow m_shown;         // the row ShowModeControls last read
    // The preset and the music presets' amplitude as last read or stored.
    std::atomic<int> m_preset{0};
    std::atomic<int> m_amplitude{0};
};
