#pragma once
// The audio capture's consumer of the matrix-screen preview (its music
// animations; the effect panel's is the effect page's, pages/EffectStream.h).
// The adapter forwards the capture thread's calls to the widget, which copies
// the values under its own audio lock (a leaf) and asks for no repaint: the
// widget's tick draws from those values. The widget pointer is an atomic so
// that the window can hand a widget over while the capture runs; the capture
// stops before the window deletes its widgets.
#include <atomic>

#include "services/audio/AudioSinks.h"

namespace WEXA {
class MatrixScreen;
}  // namespace WEXA

class MatrixAudioConsumer : public IAudioMatrixSink
{
public:
    void Attach(WEXA::MatrixScreen* screen) { m_screen.store(screen); }
    WEXA::MatrixScreen* Screen() const { return m_screen.load(); }

    void SetAudioData(const float* levels, int count) override;
    void SetMasterVolume(float volume) override;
    void SetInputWave(const float* samples, int count) override;

private:
    static const int kBands = 7;
    static const int kWave = 512;
    std::atomic<WEXA::MatrixScreen*> m_screen{nullptr};
    float m_wave[kWave] = {};  // capture thread only
};
