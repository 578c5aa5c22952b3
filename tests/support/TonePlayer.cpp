// Playing a sine on the default playback device.
#include "TonePlayer.h"

#include <cmath>

namespace testutil {

// Computes a chord as 16-bit samples and hands it to the waveOut device, which plays it while the
// caller goes on. Start leaves the device open with the buffer queued; Stop, also run by the
// destructor, takes the buffer back and closes it.
std::vector<INT16> SineSamples(const std::vector<double>& frequencies, double seconds, DWORD rate)
{
    std::vector<INT16> samples(size_t(rate * seconds));
    // Two frequencies get 8191.75 each, so even coinciding peaks stay within 16383.5.
    const double amplitude = 0.5 * 32767.0 / double(frequencies.empty() ? 1 : frequencies.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double sample = 0;
        for (double frequency : frequencies)
            sample += std::sin(2.0 * M_PI * frequency * double(i) / rate);
        samples[i] = INT16(std::lround(amplitude * sample));
    }
    return samples;
}

bool TonePlayer::Start(const std::vector<double>& frequencies, double seconds)
{
    const DWORD rate = 48000;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = rate * 2;
    if (waveOutOpen(&out_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        out_ = nullptr;
        return false;
    }
    // The device reads this buffer after Start has returned, so it lives in a member.
    samples_ = SineSamples(frequencies, seconds, rate);
    header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
    header_.dwBufferLength = DWORD(samples_.size() * sizeof(INT16));
    if (waveOutPrepareHeader(out_, &header_, sizeof(header_)) != MMSYSERR_NOERROR) return false;
    return waveOutWrite(out_, &header_, sizeof(header_)) == MMSYSERR_NOERROR;
}

void TonePlayer::Stop()
{
    if (!out_) return;
    // Reset ends playback and returns the buffer, which cannot be unprepared while still queued.
    waveOutReset(out_);
    waveOutUnprepareHeader(out_, &header_, sizeof(header_));
    waveOutClose(out_);
    out_ = nullptr;
}

}  // namespace testutil
