// KeyboardAudio: the loopback capture thread, the conditioning of each 16 ms
// step and the pushes to the consumers.
#include "services/audio/KeyboardAudio.h"

#include <mmreg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "services/audio/Visualizer.h"

namespace {

const wchar_t kDefaultLabel[] = L"Default Loopback Device";
const wchar_t kFallbackLabel[] = L"Fallback Loopback Device";
const DWORD kStepMs = 16;

// The media subtypes of WAVE_FORMAT_EXTENSIBLE share one GUID suffix.
bool IsSubtype(const GUID& guid, DWORD tag)
{
    static const BYTE suffix[8] = {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    // Data1 carries the classic format tag, so the same comparison serves PCM (1) and float (3).
    return guid.Data1 == tag && guid.Data2 == 0x0000 && guid.Data3 == 0x0010 &&
           std::memcmp(guid.Data4, suffix, 8) == 0;
}

// Copies the bytes instead of casting the pointer, because a value inside a packet need not be
// aligned for T.
template <typename T>
inline T ReadAt(const BYTE* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

KeyboardAudio::KeyboardAudio() = default;

KeyboardAudio::~KeyboardAudio()
{
    // The thread has to be joined here: destroying a joinable std::thread ends the program, and
    // the loop uses the members of this object.
    StopCapture();
}

// ---- IUnknown / IMMNotificationClient ----

HRESULT STDMETHODCALLTYPE KeyboardAudio::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    // No AddRef is needed for the pointer handed out, since the count is not kept. The owner has
    // to keep the object alive as long as the audio system holds it.
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IMMNotificationClient))) {
        *object = static_cast<IMMNotificationClient*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The object lives as long as its owner: reference counting is a no-op.
ULONG STDMETHODCALLTYPE KeyboardAudio::AddRef()
{
    return 1;
}
ULONG STDMETHODCALLTYPE KeyboardAudio::Release()
{
    return 1;
}

HRESULT STDMETHODCALLTYPE KeyboardAudio::OnDeviceStateChanged(LPCWSTR, DWORD)
{
    return S_OK;
}
HRESULT STDMETHODCALLTYPE KeyboardAudio::OnDeviceAdded(LPCWSTR)
{
    return S_OK;
}
HRESULT STDMETHODCALLTYPE KeyboardAudio::OnDeviceRemoved(LPCWSTR)
{
    return S_OK;
}
HRESULT STDMETHODCALLTYPE KeyboardAudio::OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY)
{
    return S_OK;
}

// The system reports a default change once per role, so testing for one role and the captured
// direction avoids repeated re-opens for a single switch.
HRESULT STDMETHODCALLTYPE KeyboardAudio::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR)
{
    // Arrives on an audio-system thread while the capture thread may be reading
    // the old client: the capture thread re-opens at its next step.
    if (flow == Flow() && role == eConsole) m_deviceChanged.store(true);
    return S_OK;
}

// ---- Start and stop ----

void KeyboardAudio::StartCapture()
{
    // Testing joinable as well as the flag matters: assigning a new thread to m_thread while the
    // old one is still joinable would end the program.
    if (m_thread.joinable() || m_running.load()) StopCapture();

    ReleaseEndpoints();
    m_currentEndpoint = 0;
    CloseClient();
    // Cleared before the callback is registered, so a device change that arrives during the set-up
    // below is kept for the first capture step.
    m_deviceChanged.store(false);

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HRESULT hr = S_OK;
    // A custom source hands over one reference, just as CoCreateInstance does, so StopCapture can
    // release the enumerator the same way in both cases.
    if (m_enumeratorSource) {
        m_enumerator = m_enumeratorSource();
        if (!m_enumerator) hr = E_FAIL;
    } else {
        hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&m_enumerator));
    }
    if (SUCCEEDED(hr) && m_enumerator) {
        m_registered = SUCCEEDED(m_enumerator->RegisterEndpointNotificationCallback(this));
        IMMDevice* device = nullptr;
        if (SUCCEEDED(m_enumerator->GetDefaultAudioEndpoint(Flow(), eConsole, &device)) && device) {
            m_endpoints.push_back(device);
            std::lock_guard<std::mutex> lock(m_labelsLock);
            m_labels.push_back(kDefaultLabel);
        } else {
            // Without a default endpoint the first active one of the same direction is used.
            IMMDeviceCollection* collection = nullptr;
            UINT count = 0;
            if (SUCCEEDED(
                    m_enumerator->EnumAudioEndpoints(Flow(), DEVICE_STATE_ACTIVE, &collection)) &&
                collection) {
                if (SUCCEEDED(collection->GetCount(&count)) && count > 0 &&
                    SUCCEEDED(collection->Item(0, &device)) && device) {
                    m_endpoints.push_back(device);
                    std::lock_guard<std::mutex> lock(m_labelsLock);
                    m_labels.push_back(kFallbackLabel);
                }
                collection->Release();
            }
        }
        // The result is not needed here. Without a client CaptureStep returns early, and a later
        // change of the default device gives it another chance to open one.
        OpenClient();
    } else {
        m_enumerator = nullptr;
    }

    // Set before the thread exists, because CaptureLoop tests the flag first and would return at
    // once if it were still false.
    m_running.store(true);
    m_thread = std::thread(&KeyboardAudio::CaptureLoop, this);
}

void KeyboardAudio::StopCapture()
{
    // The flag changes through m_wake, the object the capture thread sleeps on, so that a sleeping
    // thread notices it.
    m_wake.Change([this] { m_running.store(false); });
    if (m_thread.joinable()) m_thread.join();

    CloseClient();
    UseFormat(nullptr);
    if (m_enumerator) {
        // Unregistering comes before the release and needs the enumerator that took the
        // registration. Afterwards the audio system has no callback into this object.
        if (m_registered) m_enumerator->UnregisterEndpointNotificationCallback(this);
        m_enumerator->Release();
        m_enumerator = nullptr;
    }
    m_registered = false;
    ReleaseEndpoints();
    m_currentEndpoint = 0;
    m_deviceChanged.store(false);

    std::fill(std::begin(m_bandValues), std::end(m_bandValues), 0.0f);
    std::fill(std::begin(m_history), std::end(m_history), 0.0f);
    m_historyIndex = 0;
    m_peak.store(0.0f);
    m_average.store(0.0f);
    m_level.store(0.0f);
}

void KeyboardAudio::SetListening(bool listening)
{
    // Wakes the loop in both directions: out of the long sleep when listening starts, and out of
    // the 16 ms wait when it ends.
    m_wake.Change([this, listening] { m_listening.store(listening); });
}

void KeyboardAudio::CaptureLoop()
{
    // COM is set up per thread, so the capture thread needs its own call beside the one in
    // StartCapture.
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (m_running.load()) {
        if (!m_listening.load()) {
            // Nobody uses the values: the stream stops (the audio system's own
            // timer with it) and the thread sleeps until someone listens.
            StopStream();
            m_wake.Wait([this] { return !m_running.load() || m_listening.load(); });
            continue;
        }
        // Does nothing while the stream runs. A failed start leaves m_streamStarted false, so the
        // next pass tries again.
        StartStream();
        CaptureStep();
        m_wake.WaitFor(kStepMs, [this] { return !m_running.load() || !m_listening.load(); });
    }
    // Balances a successful initialisation, which includes the S_FALSE result. A failed one must
    // not be balanced.
    if (SUCCEEDED(init)) CoUninitialize();
}

void KeyboardAudio::StartStream()
{
    // A client given to AttachStream comes without an audio client, so there is no stream to start
    // or stop and the packets are simply read.
    if (!m_audioClient || m_streamStarted) return;
    m_streamStarted = SUCCEEDED(m_audioClient->Start());
}

void KeyboardAudio::StopStream()
{
    if (!m_audioClient || !m_streamStarted) return;
    // Stop has to come first, because Reset is refused on a running stream.
    m_audioClient->Stop();
    // What was recorded before the stop is old by the time anyone listens again.
    m_audioClient->Reset();
    m_streamStarted = false;
}

// ---- Endpoint and client ----

void KeyboardAudio::ReleaseEndpoints()
{
    for (IMMDevice* device : m_endpoints)
        if (device) device->Release();
    m_endpoints.clear();
    std::lock_guard<std::mutex> lock(m_labelsLock);
    m_labels.clear();
}

std::vector<std::wstring> KeyboardAudio::GetEndpointLabels() const
{
    std::lock_guard<std::mutex> lock(m_labelsLock);
    return m_labels;
}

// Drops both client interfaces but leaves m_format in place; UseFormat replaces that separately.
// It may be called when nothing is open.
void KeyboardAudio::CloseClient()
{
    if (m_audioClient) {
        if (m_streamStarted) m_audioClient->Stop();
        m_streamStarted = false;
        m_audioClient->Release();
        m_audioClient = nullptr;
    }
    if (m_captureClient) {
        m_captureClient->Release();
        m_captureClient = nullptr;
    }
    m_hasClient.store(false);
}

// Maps a format to the reader ProcessPacket uses, judging by the container size. 24 valid bits in
// a 32-bit container are read as Pcm32, which works because the valid bits sit at the top.
KeyboardAudio::SampleKind KeyboardAudio::SampleKindOf(const WAVEFORMATEX* format)
{
    if (!format) return SampleKind::Unsupported;
    const WORD bits = format->wBitsPerSample;
    bool isFloat = false, isPcm = false;
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extension must be at least 22 bytes long, or reading SubFormat would run past the
        // end of the allocation.
        if (format->cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX))
            return SampleKind::Unsupported;
        const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->SubFormat;
        isFloat = IsSubtype(sub, WAVE_FORMAT_IEEE_FLOAT);
        isPcm = IsSubtype(sub, WAVE_FORMAT_PCM);
    } else {
        isFloat = format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
        isPcm = format->wFormatTag == WAVE_FORMAT_PCM;
    }
    if (isFloat) {
        if (bits == 32) return SampleKind::Float32;
        if (bits == 64) return SampleKind::Float64;
    } else if (isPcm) {
        switch (bits) {
            case 8: return SampleKind::Pcm8;
            case 16: return SampleKind::Pcm16;
            case 24: return SampleKind::Pcm24;
            case 32: return SampleKind::Pcm32;
            default: break;
        }
    }
    return SampleKind::Unsupported;
}

// Takes ownership of the format, which must come from CoTaskMemAlloc, and frees the previous one.
// Sample kind and value size are derived here so that they change together with it; null gives
// Unsupported and 0.
void KeyboardAudio::UseFormat(WAVEFORMATEX* format)
{
    std::lock_guard<std::mutex> lock(m_formatLock);
    if (m_format) CoTaskMemFree(m_format);
    m_format = format;
    m_sampleKind = SampleKindOf(format);
    m_bytesPerValue = format ? format->wBitsPerSample / 8 : 0;
}

bool KeyboardAudio::GetStreamFormat(WAVEFORMATEX* format) const
{
    std::lock_guard<std::mutex> lock(m_formatLock);
    // Copies the basic structure alone. For an extensible format cbSize still gives the length of
    // the extension, but those bytes are not in the caller's copy.
    if (!m_format || !format) return false;
    *format = *m_format;
    return true;
}

// Opens the current endpoint and sets the client members only once everything has succeeded. After
// a failure there is no client and CaptureStep does nothing. The old client is closed first in
// every case.
HRESULT KeyboardAudio::OpenClient()
{
    for (;;) {
        CloseClient();
        // An index past the end wraps to 0 and the loop tests again; an empty list ends it with
        // E_FAIL.
        if (m_currentEndpoint < m_endpoints.size()) break;
        if (m_endpoints.empty()) return E_FAIL;
        m_currentEndpoint = 0;
    }

    IAudioClient* client = nullptr;
    HRESULT hr = m_endpoints[m_currentEndpoint]->Activate(
        __uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    if (FAILED(hr) || !client) return FAILED(hr) ? hr : E_FAIL;

    WAVEFORMATEX* format = nullptr;
    hr = client->GetMixFormat(&format);
    if (FAILED(hr) || !format) {
        client->Release();
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (format->wFormatTag != WAVE_FORMAT_IEEE_FLOAT &&
        format->wFormatTag != WAVE_FORMAT_EXTENSIBLE) {
        CoTaskMemFree(format);
        format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        if (!format) {
            client->Release();
            return E_OUTOFMEMORY;
        }
        // Stands in for a mix format with another tag: two channels of 4 bytes make a block of 8
        // bytes, and 8 x 44100 gives 352800 bytes per second.
        format->wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        format->nChannels = 2;
        format->nSamplesPerSec = 44100;
        format->wBitsPerSample = 32;
        format->nBlockAlign = 8;
        format->nAvgBytesPerSec = 8 * 44100;
        format->cbSize = 0;
    }
    // Ownership passes to m_format here, so the error paths below must not free it. The local
    // pointer stays valid until the next UseFormat.
    UseFormat(format);

    const DWORD flags =
        m_source == CaptureSource::PlaybackLoopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0;
    hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, format, nullptr);
    IAudioCaptureClient* capture = nullptr;
    if (SUCCEEDED(hr))
        hr = client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&capture));
    if (SUCCEEDED(hr) && !capture) hr = E_FAIL;
    // Started only while someone listens: a started stream keeps the audio
    // system's timer running.
    bool started = false;
    if (SUCCEEDED(hr) && m_listening.load()) {
        hr = client->Start();
        started = SUCCEEDED(hr);
    }
    // One exit covers a failure of Initialize, GetService or Start, and capture may still be null
    // at that point.
    if (FAILED(hr)) {
        if (capture) capture->Release();
        client->Release();
        return hr;
    }
    m_audioClient = client;
    m_captureClient = capture;
    m_streamStarted = started;
    m_hasClient.store(true);

    // The weighting of the automatic gain depends on the stream's rate.
    const float rate = float(format->nSamplesPerSec);
    // May be null when the analysis is unavailable, so IsAvailable has to be tested before gain is
    // used. At 48000 Hz an existing gain built for that rate is kept with its state; other rates
    // get a fresh one.
    const AudioAutoGain* gain = m_analysis.AutoGain();
    if (m_analysis.IsAvailable() && (rate != 48000.0f || gain->SampleRate() != rate))
        m_analysis.RebuildAutoGain(rate);
    return S_OK;
}

bool KeyboardAudio::AttachStream(IAudioCaptureClient* client, const WAVEFORMATEX* format)
{
    if (m_running.load() || !client || !format) return false;
    // cbSize has no meaning for plain PCM and may hold anything, so it is ignored there and zeroed
    // in the copy. An extensible format takes 18 + 22 = 40 bytes.
    size_t size =
        sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize);
    auto* copy = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(size));
    if (!copy) return false;
    std::memcpy(copy, format, size);
    if (format->wFormatTag == WAVE_FORMAT_PCM) copy->cbSize = 0;
    CloseClient();
    UseFormat(copy);
    // CloseClient releases m_captureClient, so the capture takes a reference of its own and the
    // caller keeps theirs.
    client->AddRef();
    m_captureClient = client;
    m_hasClient.store(true);
    const float rate = float(format->nSamplesPerSec);
    const AudioAutoGain* gain = m_analysis.AutoGain();
    if (m_analysis.IsAvailable() && (rate != 48000.0f || gain->SampleRate() != rate))
        m_analysis.RebuildAutoGain(rate);
    return true;
}

void KeyboardAudio::HandleDefaultDeviceChange()
{
    if (!m_enumerator) return;
    ReleaseEndpoints();
    IMMDevice* device = nullptr;
    if (SUCCEEDED(m_enumerator->GetDefaultAudioEndpoint(Flow(), eConsole, &device)) && device) {
        m_endpoints.push_back(device);
        {
            // The inner scope frees the lock before OpenClient, so a reader of the labels does not
            // wait while the device is opened.
            std::lock_guard<std::mutex> lock(m_labelsLock);
            m_labels.push_back(kDefaultLabel);
        }
        OpenClient();
    }
}

// ---- Capture step ----

void KeyboardAudio::CaptureStep()
{
    // Reading and clearing in one operation keeps a notification that arrives during the re-open:
    // it sets the flag again and the next step handles it.
    if (m_deviceChanged.exchange(false)) HandleDefaultDeviceChange();
    if (!m_captureClient || !m_format) return;

    m_stepSumSquares = 0.0;
    m_stepMaxAbs = 0.0f;
    m_stepCount = 0;
    for (;;) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        HRESULT hr = m_captureClient->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        // With the silent flag the packet's bytes are to be ignored, so a null pointer is
        // acceptable in that case.
        const bool silent = SUCCEEDED(hr) && (flags & AUDCLNT_BUFFERFLAGS_SILENT);
        if (FAILED(hr) || frames == 0 || (!data && !silent)) {
            // A successful GetBuffer that returned frames has to be paired with ReleaseBuffer,
            // even when the packet cannot be used.
            if (SUCCEEDED(hr) && frames) m_captureClient->ReleaseBuffer(frames);
            if (frames != 0) OpenClient();
            break;
        }
        // The data pointer is valid until ReleaseBuffer, so the packet is processed completely
        // before that call.
        ProcessPacket(data, frames, silent);
        m_captureClient->ReleaseBuffer(frames);
    }
    // A step without samples publishes nothing: consumers are not called, and level, average and
    // peak keep their values.
    if (m_stepCount == 0) return;

    const float rms = float(std::sqrt(m_stepSumSquares / m_stepCount));
    float level = 0.0f;
    // The square root lifts quiet passages: an rms of 0.01 gives a level of 0.2, 0.0625 gives 0.5,
    // and 0.25 or more gives 1. Below 0.01 the level is 0.
    if (!(rms < 0.01f)) level = std::min(1.0f, std::max(0.0f, std::sqrt(4.0f * rms)));
    m_rms.store(rms);
    m_level.store(level);

    // Runs before average and peak are updated, so the effect sink gets this step's level together
    // with the average and peak of the step before.
    PublishAnalysis(level);

    m_history[m_historyIndex] = level;
    m_historyIndex = (m_historyIndex + 1) % kHistory;
    float sum = 0.0f;
    for (float v : m_history) sum += v;
    // The factor is 1 / kHistory and has to change with it. The ring starts out zeroed, so the
    // average climbs gradually: a first level of 1 gives about 0.016.
    m_average.store(sum * (1.0f / 64.0f));

    float newPeak = std::min(1.0f, std::max(0.0f, 4.0f * m_stepMaxAbs));
    float peak = m_peak.load();
    // A higher peak is taken at once; otherwise the old one fades by 5 % per step with samples,
    // from 1 to 0.95 to 0.9025.
    m_peak.store(newPeak > peak ? newPeak : peak * 0.95f);
}

void KeyboardAudio::ProcessPacket(const BYTE* data, UINT32 frames, bool silent)
{
    if (m_sampleKind == SampleKind::Unsupported) return;  // never read bytes of an unknown layout

    // The wave scrolls left by one pair per four frames. 480 frames give k = 120: the 136 newest
    // pairs move to the front and writing starts at pair 136. With k of 256 or more the whole wave
    // is rewritten from 0; with k = 0 nothing is written to it.
    const int k = int(frames / 4);
    if (k > 0 && k < kWavePairs)
        std::memmove(m_wave, m_wave + 2 * k, sizeof(float) * (kWaveLength - 2 * k));
    int pos = k >= kWavePairs ? 0 : kWavePairs - k;
    const float gain = float(m_waveGain.load());
    const int stride = m_bytesPerValue;

    auto value = [&](UINT32 index) -> float {
        const BYTE* p = data + size_t(index) * stride;
        switch (m_sampleKind) {
            case SampleKind::Float32: return ReadAt<float>(p);
            case SampleKind::Float64: return float(ReadAt<double>(p));
            // 8-bit PCM is unsigned with its midpoint at 128, so 0 becomes -1 and 255 becomes
            // about 0.992.
            case SampleKind::Pcm8: return (float(p[0]) - 128.0f) / 128.0f;
            case SampleKind::Pcm16: return float(ReadAt<INT16>(p)) / 32768.0f;
            case SampleKind::Pcm24: {
                // The three bytes go to the top of the 32-bit value so that the shift back extends
                // the sign: FF FF FF becomes -1, not 16777215.
                INT32 v = INT32(UINT32(p[0]) << 8 | UINT32(p[1]) << 16 | UINT32(p[2]) << 24) >> 8;
                return float(v) / 8388608.0f;
            }
            case SampleKind::Pcm32: return float(ReadAt<INT32>(p)) / 2147483648.0f;
            default: return 0.0f;
        }
    };

    for (UINT32 i = 0; i < frames; i += 4) {
        // The last group may hold fewer than four values; dividing by its real size keeps its
        // average right.
        const UINT32 count = std::min<UINT32>(4, frames - i);
        float sum = 0.0f;
        // Keeps the sum at 0 for a silent packet without touching data, which may be null then.
        if (!silent)
            for (UINT32 j = 0; j < count; ++j) sum += value(i + j);
        const float s = sum / float(count);
        const float v = 2.0f * s * gain;
        // A leftover group finds the wave full and is skipped here, but still counts for the
        // spectrum and the level. The bound also protects the array when a packet has more than
        // 256 groups.
        if (pos < kWavePairs) {
            m_wave[2 * pos] = v;
            m_wave[2 * pos + 1] = v;
            ++pos;
        }
        // The spectrum gets the sample without the wave gain, so SetWaveGain does not change the
        // analysis. The fill count survives packets and steps, so a block is usually gathered over
        // several steps.
        m_spectrumInput[m_spectrumFill++] = s;
        if (m_spectrumFill == AudioAnalysis::kBlockSize) {
            m_analysis.Analyse(m_spectrumInput, Now());
            m_spectrumFill = 0;
        }
        m_stepMaxAbs = std::max(m_stepMaxAbs, std::fabs(v));
        m_stepSumSquares += double(v) * double(v);
        ++m_stepCount;
    }
}

void KeyboardAudio::PublishAnalysis(float level)
{
    const DWORD now = Now();
    // The unsigned difference stays right across a wrap of the tick counter, and real time makes
    // the movement independent of how regularly steps arrive.
    const float dt = float(now - m_lastPublish) / 1000.0f;
    m_lastPublish = now;
    for (int i = 0; i < kBands; ++i) {
        const float weight = i < 3 ? 1.2f : (i < 5 ? 1.0f : 0.8f);
        m_bandPhases[i] += dt * (2.0f + 0.5f * float(i));
        // Keep the phase small so that its sine stays precise over long runs.
        m_bandPhases[i] = std::fmod(m_bandPhases[i], float(2.0 * M_PI));
        // These bands come from the level and a slow sine, not from the spectrum. At level 0.5
        // band 0 swings between 0.42 and 0.78; at level 1 it would reach 1.56, hence the clamp.
        float band = (1.0f + 0.3f * std::sin(m_bandPhases[i])) * weight * level;
        m_bandValues[i] = std::min(1.0f, std::max(0.0f, band));
    }

    // The pointer is loaded once, so the test and the calls use the same sink even if a setter
    // runs in between. A sink must outlive a push that has already loaded it.
    if (IAudioMatrixSink* matrix = m_matrixScreen.load()) {
        matrix->SetAudioData(m_bandValues, kBands);
        matrix->SetMasterVolume(m_masterVolume);
        matrix->SetInputWave(m_wave, kWaveLength);
    }
    if (IAudioEffectSink* effect = m_effect.load()) {
        int percent = std::min(100, std::max(0, int(level * 100.0f)));
        effect->SetExternalAudioData(level, m_peak.load(), m_average.load(), percent, m_rms.load());
        effect->SetFFTSpectrum(m_analysis.Bands32(), m_analysis.Bands64());
        effect->SetBeatData(m_analysis.Beat(), m_analysis.BeatStrength(), m_analysis.Tempo(),
                            m_analysis.Bass(), m_analysis.Mid(), m_analysis.High());
    }
    if (Visualizer* visualizer = m_visualizer.load()) visualizer->PushSamples(m_wave, kWaveLength);
}
