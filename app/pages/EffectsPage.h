#pragma once
// EffectsPage: the effect page (page panel 75): the mode tab, the colour
// controls no mode shows, the capture window list, the preset and game lists
// and the picture file of the animated-picture mode, and the live effect
// stream to the keyboard (EffectStream). The music controls on the same panel
// are the music page's (MusicPage); the visualiser they set is handed in.
#include <windows.h>

#include <atomic>
#include <string>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "pages/EffectStream.h"

class PageHost;
class Visualizer;

class EffectsPage final : public WindowPage
{
public:
    // `visualizer` and `musicForeMode` are the music page's and outlive this page.
    EffectsPage(PageHost& host, Visualizer& visualizer, const std::atomic<int>& musicForeMode);

    // Its mode, window and picture are shown where they are chosen, and
    // loaded again with the keyboard's profile.
    void KeyboardChanged() override {}
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;

    // The tab shows the current profile's mode as stored (while the file
    // cannot be read, as last read).
    void LoadMode();
    // The page opens (or its profile was loaded again): the tab, the preview
    // and the stream show the mode stored (LoadMode). Nothing is stored.
    void PageShown();
    // The owner chose another mode on the tab: the mode is stored and its
    // controls shown; one the file refuses is told, and the tab, the preview
    // and the stream keep the mode stored. Result 1.
    LONG OnModeChanged();
    // Offers a top-level window to the capture mode's window list.
    void AddCaptureWindowItem(HWND window);
    LONG OnCaptureWindowSelect();
    // The picture file of the animated-picture mode: chosen, checked and shown.
    LONG OnFileButton();
    LONG OnPresetSelect();

    // The mode shown (1 visualiser, 2 music layers, 3 screen sync, 5 picture
    // file...); the worker and the audio capture's switch read it.
    int Mode() const { return m_mode.load(); }
    EffectStream& Stream() { return m_stream; }
    const EffectStream& Stream() const { return m_stream; }

private:
    // The mode's controls shown, the preview and the stream on it.
    void ShowMode(int mode);

    PageHost& m_host;
    Visualizer& m_visualizer;
    // The page's mode, which the worker's steps read.
    std::atomic<int> m_mode{2};
    // The mode the file holds, as last read or stored (-1: none yet).
    std::atomic<int> m_storedMode{-1};
    EffectStream m_stream;
};
