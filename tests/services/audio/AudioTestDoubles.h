/*
 * Lets the audio capture run against a chain of COM objects that needs no sound hardware.
 * FakeEnumerator hands out its FakeDevice, whose Activate hands out a FakeAudioClient, whose
 * GetService hands out an EmptyCaptureClient; each holds the next by value, so one enumerator on
 * the stack keeps the whole chain alive. FakeCaptureClient stands apart from that chain: it queues
 * packets built with Encode and replays them through GetBuffer and ReleaseBuffer. At the other end
 * RecordingEffect and RecordingMatrix store what is published, each under its own mutex, and may
 * share one CallLog to show the order of calls between them.
 */
#pragma once
// Test doubles for the audio capture: a scripted IAudioCaptureClient that hands
// out synthetic packets, consumers that record what the capture publishes, and
// builders for stream formats and packets.
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "services/audio/AudioSinks.h"

namespace audiotest {

// Formats ------------------------------------------------------------------

inline WAVEFORMATEX PlainFormat(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f = {};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, and at 48000 Hz the next
    // line gives 192000 bytes a second. cbSize stays 0 from the initialiser, which SetMixFormat
    // relies on for a plain format.
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

// The format tag becomes the GUID's first field; the other fields are the same for every tag.
inline GUID Subtype(DWORD tag)
{
    GUID g = {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    return g;
}

inline WAVEFORMATEXTENSIBLE ExtensibleFormat(DWORD subtype, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEXTENSIBLE f = {};
    f.Format = PlainFormat(WAVE_FORMAT_EXTENSIBLE, channels, rate, bits);
    // The bytes that follow the WAVEFORMATEX part, 40 - 18 = 22. SetMixFormat adds this to the
    // base size, so with 0 here the mask and subformat would be cut off.
    f.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    f.Samples.wValidBitsPerSample = bits;
    f.dwChannelMask =
        channels == 1 ? SPEAKER_FRONT_CENTER : (SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT);
    f.SubFormat = Subtype(subtype);
    return f;
}

// Encodes values (one per channel slot, interleaved) in a sample layout.
enum class Encoding { Float32, Pcm16, Pcm24, Pcm32 };

// The integer layouts scale by 2^(bits-1) and truncate toward zero, so values must lie from -1 up
// to but not including 1: at 16 bits 0.5 becomes 16384, while 1.0 would give 32768, one more than
// an INT16 holds. Float32 copies the value as it is.
inline std::vector<BYTE> Encode(const std::vector<float>& values, Encoding encoding)
{
    std::vector<BYTE> out;
    for (float v : values) {
        switch (encoding) {
            case Encoding::Float32: {
                BYTE b[4];
                std::memcpy(b, &v, 4);
                out.insert(out.end(), b, b + 4);
                break;
            }
            case Encoding::Pcm16: {
                INT16 s = INT16(v * 32768.0f);
                BYTE b[2];
                std::memcpy(b, &s, 2);
                out.insert(out.end(), b, b + 2);
                break;
            }
            case Encoding::Pcm24: {
                // There is no 3-byte integer type to copy from, so the low three bytes are written
                // one by one, lowest first: 0.5 gives 0x400000, stored as 00 00 40. A negative
                // value keeps its sign in the top bit of the third byte.
                INT32 s = INT32(v * 8388608.0f);
                out.push_back(BYTE(s & 0xFF));
                out.push_back(BYTE((s >> 8) & 0xFF));
                out.push_back(BYTE((s >> 16) & 0xFF));
                break;
            }
            case Encoding::Pcm32: {
                INT32 s = INT32(double(v) * 2147483648.0);
                BYTE b[4];
                std::memcpy(b, &s, 4);
                out.insert(out.end(), b, b + 4);
                break;
            }
        }
    }
    return out;
}

// Endpoint doubles ---------------------------------------------------------------
// An enumerator whose default endpoint is one device, whose audio client offers a
// given mix format and an always-empty capture client. They live on the test's
// stack: reference counts are kept but never delete. Counters are atomics, as the
// capture thread calls them.

class EmptyCaptureClient : public IAudioCaptureClient
{
public:
    // Refuses every interface, IUnknown included. Pointers to the objects of this chain come from
    // GetDefaultAudioEndpoint, Activate and GetService instead.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64*,
                                        UINT64*) override
    {
        ++getBufferCalls;
        *data = nullptr;
        *frames = 0;
        *flags = 0;
        // This is a success code, so a caller that tests only FAILED would go on with a null
        // buffer and 0 frames.
        return AUDCLNT_S_BUFFER_EMPTY;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override
    {
        *frames = 0;
        // A reader that asks for the size first stops here without reaching GetBuffer;
        // getBufferCalls tells whether it did.
        return S_OK;
    }

    // Starts at 1, so a user that pairs each reference with a Release leaves it at 1 again.
    std::atomic<long> refs{1};
    std::atomic<int> getBufferCalls{0};
};

// Call SetMixFormat before the capture uses the client: mix is read without the lock. The mutex
// covers only what Initialize records, since that is written on the capture thread while a test
// may read it through Initialized.
class FakeAudioClient : public IAudioClient
{
public:
    // The mix format GetMixFormat answers with (a plain or an extensible one).
    void SetMixFormat(const WAVEFORMATEX* format)
    {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(format);
        // Copies the header plus cbSize bytes, 18 for a plain format and 40 for an extensible one,
        // so cbSize must match the memory really behind the pointer.
        mix.assign(bytes, bytes + sizeof(WAVEFORMATEX) + format->cbSize);
    }
    // The format the capture initialised the stream with.
    WAVEFORMATEX Initialized()
    {
        std::lock_guard<std::mutex> l(lock);
        return initialized;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD flags, REFERENCE_TIME,
                                         REFERENCE_TIME, const WAVEFORMATEX* format,
                                         LPCGUID) override
    {
        std::lock_guard<std::mutex> l(lock);
        // Keeps the WAVEFORMATEX part alone. For an extensible format the tag and cbSize survive,
        // but the channel mask and subformat do not.
        initialized = *format;
        streamFlags = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*,
                                                WAVEFORMATEX**) override
    {
        return E_NOTIMPL;
    }
    // Each call returns a fresh CoTaskMemAlloc block, because the caller of GetMixFormat frees it
    // with CoTaskMemFree. Without an earlier SetMixFormat the block would hold no format at all.
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override
    {
        *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(mix.size()));
        if (!*format) return E_OUTOFMEMORY;
        std::memcpy(*format, mix.data(), mix.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Start() override
    {
        // The exchange tests and sets in one step, so of two Starts without a Stop between them
        // the second fails and is not counted in starts.
        if (started.exchange(true)) return AUDCLNT_E_NOT_STOPPED;
        ++starts;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        started.store(false);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        // Refused while the stream runs, so the capture has to call Stop before Reset.
        return started.load() ? AUDCLNT_E_NOT_STOPPED : S_OK;
    }
    // A stream that depends on an event handle cannot be set up here; streamFlags still shows
    // which flags Initialize was given.
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetService(REFIID riid, void** object) override
    {
        if (!IsEqualIID(riid, __uuidof(IAudioCaptureClient))) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The reference is taken for the caller, who owes a Release. Every call returns the same
        // member, so its counters add up over all streams opened on this client.
        capture.AddRef();
        *object = static_cast<IAudioCaptureClient*>(&capture);
        return S_OK;
    }

    std::vector<BYTE> mix;
    std::mutex lock;
    WAVEFORMATEX initialized = {};
    DWORD streamFlags = 0;
    std::atomic<bool> started{false};  // between Start and Stop
    std::atomic<int> starts{0};
    EmptyCaptureClient capture;
    std::atomic<long> refs{1};
};

class FakeDevice : public IMMDevice
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE Activate(REFIID riid, DWORD, PROPVARIANT*, void** object) override
    {
        if (!IsEqualIID(riid, __uuidof(IAudioClient))) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // As in GetService, the caller gets a counted pointer to the one member; activating again
        // returns the same client, with its earlier format and starts count.
        client.AddRef();
        *object = static_cast<IAudioClient*>(&client);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override
    {
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }

    FakeAudioClient client;
    std::atomic<long> refs{1};
};

class FakeEnumerator : public IMMDeviceEnumerator
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                      IMMDevice** endpoint) override
    {
        // Kept so that a test can check which endpoint was asked for. Both fields start at -1,
        // which no flow or role uses, so -1 means no request has come yet.
        lastFlow = flow;
        lastRole = role;
        ++defaultRequests;
        device.AddRef();
        *endpoint = &device;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override
    {
        // The callback is accepted but not stored, so no device change is ever reported through
        // this enumerator.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    UnregisterEndpointNotificationCallback(IMMNotificationClient*) override
    {
        return S_OK;
    }
    // As KeyboardAudio::SetEnumeratorSource wants it: one more reference.
    IMMDeviceEnumerator* Hand()
    {
        // Counted before it is handed over: refs goes from 1 to 2, and one Release by the receiver
        // brings it back to 1.
        AddRef();
        return this;
    }

    FakeDevice device;
    std::atomic<int> defaultRequests{0};
    std::atomic<int> lastFlow{-1};
    std::atomic<int> lastRole{-1};
    std::atomic<long> refs{1};
};

// Scripted capture client ------------------------------------------------------

class FakeCaptureClient : public IAudioCaptureClient
{
public:
    // One scripted answer of GetBuffer. The frame count is given separately and not checked
    // against the bytes, so a stereo packet of 480 frames needs 960 values.
    struct Packet
    {
        std::vector<BYTE> bytes;
        UINT32 frames = 0;
        DWORD flags = 0;
        HRESULT result = S_OK;
    };

    // A packet of `frames` frames whose values (frames x channels, interleaved) are given.
    void Add(const std::vector<float>& values, UINT32 frames, Encoding encoding = Encoding::Float32,
             DWORD flags = 0)
    {
        Packet p;
        p.bytes = Encode(values, encoding);
        p.frames = frames;
        p.flags = flags;
        packets.push_back(p);
    }
    // A mono float packet of `frames` frames, all of one value.
    void AddConstant(float value, UINT32 frames, DWORD flags = 0)
    {
        Add(std::vector<float>(frames, value), frames, Encoding::Float32, flags);
    }
    // The result must be a failing HRESULT, since GetBuffer checks it with FAILED; a success code
    // would come out as an ordinary packet without data. Give a frame count above 0, or a reader
    // that asks GetNextPacketSize first takes the queue for empty.
    void AddFailure(HRESULT result, UINT32 frames)
    {
        Packet p;
        p.result = result;
        p.frames = frames;
        packets.push_back(p);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, __uuidof(IUnknown)) ||
            IsEqualIID(riid, __uuidof(IAudioCaptureClient))) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64*,
                                        UINT64*) override
    {
        ++getBufferCalls;
        if (packets.empty()) {
            *data = nullptr;
            *frames = 0;
            *flags = 0;
            return AUDCLNT_S_BUFFER_EMPTY;
        }
        // A good packet stays at the front until ReleaseBuffer, which keeps its data pointer
        // valid; a second GetBuffer before that returns the same packet. One without bytes
        // succeeds with a null pointer and its frame count.
        Packet& p = packets.front();
        if (FAILED(p.result)) {
            *data = nullptr;
            *frames = p.frames;
            // Copied out first, because p refers to the element that pop_front destroys. A failed
            // packet is dropped here, as no ReleaseBuffer follows a failed GetBuffer, and the next
            // call moves on to the next packet.
            HRESULT r = p.result;
            packets.pop_front();
            return r;
        }
        *data = p.bytes.empty() ? nullptr : p.bytes.data();
        *frames = p.frames;
        *flags = p.flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override
    {
        released.push_back(frames);
        // Removes the whole front packet whatever count is passed, even 0; released keeps the
        // counts for the test to check. A release after a failed GetBuffer would discard the
        // packet behind it.
        if (!packets.empty()) packets.pop_front();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override
    {
        *frames = packets.empty() ? 0 : packets.front().frames;
        return S_OK;
    }

    // The queue and the counters here have neither lock nor atomics, so fill and read this client
    // from one thread at a time.
    std::deque<Packet> packets;
    std::vector<UINT32> released;
    int getBufferCalls = 0;
    long refs = 1;
};

// Recording consumers ----------------------------------------------------------

// Shared call log, so the order of calls across consumers can be checked.
struct CallLog
{
    // Taken while a consumer already holds its own lock, so the order is consumer first, then log.
    // Code that holds this one must not call into a consumer.
    std::mutex lock;
    std::vector<std::string> calls;
    void Add(const char* name)
    {
        std::lock_guard<std::mutex> l(lock);
        calls.push_back(name);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> l(lock);
        std::vector<std::string> out;
        // The swap empties the log, so each Take returns just the calls made since the one before.
        out.swap(calls);
        return out;
    }
};

struct EffectRecord
{
    // The -1 values mark fields that were not set; the band vectors stay empty in the same way
    // until a spectrum arrives.
    float volume = -1, peak = -1, average = -1, rms = -1;
    int percent = -1;
    std::vector<float> bands32, bands64;
    bool beat = false;
    float strength = 0, tempo = 0, bass = 0, mid = 0, high = 0;
};

class RecordingEffect : public IAudioEffectSink
{
public:
    explicit RecordingEffect(CallLog* log = nullptr) : m_log(log) {}
    void SetExternalAudioData(float volume, float peak, float average, int percent,
                              float rms) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("effect.SetExternalAudioData");
        current.volume = volume;
        current.peak = peak;
        current.average = average;
        current.percent = percent;
        current.rms = rms;
    }
    void SetFFTSpectrum(const float* bands32, const float* bands64) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("effect.SetFFTSpectrum");
        // The sink interface passes no lengths: the caller must supply 32 and 64 floats.
        current.bands32.assign(bands32, bands32 + 32);
        current.bands64.assign(bands64, bands64 + 64);
    }
    void SetBeatData(bool beat, float strength, float tempo, float bass, float mid,
                     float high) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("effect.SetBeatData");
        current.beat = beat;
        current.strength = strength;
        current.tempo = tempo;
        current.bass = bass;
        current.mid = mid;
        current.high = high;
        // SetBeatData closes a record: the snapshot holds the latest values of all three calls, so
        // it has to come last for each update. Volume and spectrum set after it show up in the
        // next record, and without it history stays empty. A value that is not set again carries
        // over from the record before.
        history.push_back(current);
    }
    EffectRecord Last()
    {
        std::lock_guard<std::mutex> l(lock);
        // With no finished record this returns the defaults, so a volume of -1 tells that nothing
        // was published.
        return history.empty() ? EffectRecord() : history.back();
    }
    std::vector<EffectRecord> History()
    {
        std::lock_guard<std::mutex> l(lock);
        return history;
    }

    std::mutex lock;
    EffectRecord current;
    std::vector<EffectRecord> history;

private:
    // Not owned and may be null; a log that is given must outlive this object.
    CallLog* m_log;
};

// Unlike RecordingEffect this keeps no history: each call replaces the values of the one before.
class RecordingMatrix : public IAudioMatrixSink
{
public:
    explicit RecordingMatrix(CallLog* log = nullptr) : m_log(log) {}
    void SetAudioData(const float* levels, int count) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("matrix.SetAudioData");
        bands.assign(levels, levels + count);
    }
    void SetMasterVolume(float volume) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("matrix.SetMasterVolume");
        masterVolume = volume;
    }
    void SetInputWave(const float* samples, int count) override
    {
        std::lock_guard<std::mutex> l(lock);
        if (m_log) m_log->Add("matrix.SetInputWave");
        wave.assign(samples, samples + count);
        // Counts the calls, which tells a repeated identical wave from no new wave.
        ++waves;
    }

    std::mutex lock;
    std::vector<float> bands;
    float masterVolume = -1;
    std::vector<float> wave;
    int waves = 0;

private:
    CallLog* m_log;
};

}  // namespace audiotest
