#pragma once
// MusicPage: the music controls of the effect page (page panel 75): the
// light-layer checks and their colour (mode 2) and the visualiser's schemes,
// amplitude and brightnesses (mode 1), stored in the profile's music row. It
// owns the visualiser, which the audio capture feeds and the effect stream
// samples.
//
// The visualiser's settings are atomics that its render thread reads at the
// start of each frame, so the handlers change them directly: the window never
// waits for the render thread.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "services/audio/Visualizer.h"
#include "services/db/DeviceDataRecords.h"

class PageHost;

class MusicPage final : public WindowPage
{
public:
    explicit MusicPage(PageHost& host) : m_host(host) {}

    // Its layers and schemes are loaded again with the keyboard's profile.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame, after the
    // effect page's).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // The music controls and the visualiser from the music row of the layer.
    void LoadLayer(int layerId);
    // The colour typed in the R, G and B fields: the swatch, the wheel and the
    // preview take it.
    void ApplyFieldsColour();

    LONG OnLayerCheck(UINT id);
    LONG OnColourfulCheck();
    LONG OnDefaultColour(UINT id);
    LONG OnPaletteColour();
    // A channel field's change (event code `code`).
    LONG OnChannelEdit(UINT id, UINT code);
    LONG OnForeModeSelect();
    LONG OnForeAmplitudeSlider();
    LONG OnBackModeSelect();
    LONG OnBackBrightnessSlider();
    LONG OnLightBrightnessSlider();

    // The visualiser the capture feeds, the effect page activates and the
    // effect stream samples.
    Visualizer& Visualiser() { return m_visualizer; }
    // The foreground scheme as last chosen or loaded (22: matrix-light
    // overlay), which the effect stream reads on its own thread.
    const std::atomic<int>& ForeMode() const { return m_foreMode; }

private:
    // A single colour was chosen: the rainbow check goes off.
    void EndColourful();
    // The colour shown as the current one: the swatch, and the wheel's marker
    // unless the wheel itself picked it.
    void ShowCurrentColour(COLORREF colour, bool fromWheel);
    // A colour picked on the palette or a default swatch: the fields show it,
    // the preview takes it and the rainbow goes off.
    void PickColour(COLORREF colour, bool fromWheel);
    // One field of the profile's music row changed and stored: true. No row:
    // false, nothing stored. A row that cannot be read or a change the file
    // refuses: false, the controls and the visualiser show the row stored
    // (as last read), and the owner is told.
    bool StoreField(int MusicLayerData::*field, int value);
    // The row as last read or stored; false when none was.
    bool ShownRow(MusicLayerData& row) const;
    // The controls and the visualiser show the row.
    void ShowRow(const MusicLayerData& row);

    PageHost& m_host;
    Visualizer m_visualizer;
    std::atomic<int> m_foreMode{0};
    // The row the controls show, as last read or stored (the load may run on
    // the worker). A leaf lock.
    mutable std::mutex m_shownLock;
    MusicLayerData m_shown;
    bool m_shownKnown = false;
};
