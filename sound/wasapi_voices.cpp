// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/wasapi_voices.h"

#include <windows.h>
// after windows.h
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace sound {

namespace {

/// One COM interface, released with its holder.
template <typename T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Com& operator=(Com&& other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Com() { reset(); }
    void reset()
    {
        if (p_)
            std::exchange(p_, nullptr)->Release();
    }
    T* operator->() const { return p_; }
    /// Where a call puts a new one.
    T** out()
    {
        reset();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }

private:
    T* p_ = nullptr;
};

/// What a failed call says, for the game's one line.
std::string Failed(const char* what, HRESULT hr)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08lx)", what, static_cast<unsigned long>(hr));
    return text;
}

/// Samples as floats, in a format's extension (KSDATAFORMAT_SUBTYPE_IEEE_FLOAT).
constexpr GUID kFloatSamples = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

/// 100 ns units, as the audio API counts time.
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;

/// Time of `frames` at kRate.
WasapiVoices::Clock::duration FramesTime(long long frames)
{
    return std::chrono::microseconds(frames * 1'000'000 / kRate);
}

} // namespace

struct WasapiVoices::Parts {
    bool comStarted = false; ///< COM started by this thread for the voices, to be ended with them
    Com<IMMDeviceEnumerator> devices;
    Com<IMMDevice> device; ///< the default output device, as it was last looked up

    /// One sound's stream: written whole, started, released once heard.
    struct Voice {
        Com<IAudioClient> client;
        Clock::time_point due;   ///< when it should have been heard to its end
        Clock::duration latency; ///< what the stream holds beyond what it says is left to play
    };
    std::vector<Voice> voices;

    bool findDevice(std::string& error)
    {
        const HRESULT hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
        if (FAILED(hr)) {
            error = hr == static_cast<HRESULT>(E_NOTFOUND) ? "no sound device was found"
                                                           : Failed("finding the sound device", hr);
            return false;
        }
        return true;
    }

    /// A stream on the device that holds `frames` frames of the game's samples, or the reason it has none.
    HRESULT makeStream(UINT32 frames, Com<IAudioClient>& client)
    {
        WAVEFORMATEXTENSIBLE format{};
        format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        format.Format.nChannels = 2;
        format.Format.nSamplesPerSec = kRate;
        format.Format.wBitsPerSample = 32;
        format.Format.nBlockAlign = 2 * sizeof(float);
        format.Format.nAvgBytesPerSec = kRate * format.Format.nBlockAlign;
        format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        format.Samples.wValidBitsPerSample = 32;
        format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        format.SubFormat = kFloatSamples;
        // The whole sound in the stream's buffer, and a period to spare; the system converts it to
        // its own rate and channels where they differ (Windows 10 on; before, a device already at
        // 48 kHz in floats takes it as it is).
        const REFERENCE_TIME duration = frames * kUnitsPerSecond / kRate + kUnitsPerSecond / 50;
        constexpr DWORD kConverted = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
        HRESULT hr = E_INVALIDARG;
        for (const DWORD flags : {kConverted | AUDCLNT_STREAMFLAGS_NOPERSIST, DWORD{AUDCLNT_STREAMFLAGS_NOPERSIST}}) {
            hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.outVoid());
            if (SUCCEEDED(hr))
                hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, duration, 0, &format.Format, nullptr);
            if (hr != E_INVALIDARG)
                break;
        }
        if (FAILED(hr))
            client.reset();
        return hr;
    }
};

WasapiVoices::WasapiVoices() : parts_(std::make_unique<Parts>()) {}

std::unique_ptr<WasapiVoices> WasapiVoices::Open(std::string& error)
{
    std::unique_ptr<WasapiVoices> voices(new WasapiVoices());
    Parts& p = *voices->parts_;
    const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Already started on this thread, in another way: it is used as it is, and left as it was.
    p.comStarted = SUCCEEDED(started);
    const HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                        __uuidof(IMMDeviceEnumerator), p.devices.outVoid());
    if (FAILED(hr)) {
        error = Failed("finding the sound devices", hr);
        return nullptr;
    }
    if (!p.findDevice(error))
        return nullptr;
    return voices;
}

WasapiVoices::~WasapiVoices()
{
    parts_->voices.clear();
    parts_->device.reset();
    parts_->devices.reset();
    if (parts_->comStarted)
        CoUninitialize();
}

bool WasapiVoices::play(const Samples& samples, std::string& error)
{
    Parts& p = *parts_;
    const auto frames = static_cast<UINT32>(samples.size() / 2);
    if (frames == 0)
        return true;
    Parts::Voice voice;
    HRESULT hr = p.makeStream(frames, voice.client);
    if (hr == AUDCLNT_E_DEVICE_INVALIDATED || hr == static_cast<HRESULT>(E_NOTFOUND)) {
        // The device went (headphones unplugged, say): the default one now.
        if (!p.findDevice(error))
            return false;
        hr = p.makeStream(frames, voice.client);
    }
    if (FAILED(hr)) {
        error = Failed("opening a sound stream", hr);
        return false;
    }
    UINT32 size = 0;
    hr = voice.client->GetBufferSize(&size);
    Com<IAudioRenderClient> render;
    if (SUCCEEDED(hr))
        hr = voice.client->GetService(__uuidof(IAudioRenderClient), render.outVoid());
    // The buffer holds the whole sound as asked; were it given smaller, the sound's end is left out.
    const UINT32 written = std::min(frames, size);
    BYTE* data = nullptr;
    if (SUCCEEDED(hr))
        hr = render->GetBuffer(written, &data);
    if (SUCCEEDED(hr)) {
        std::memcpy(data, samples.data(), written * 2 * sizeof(float));
        hr = render->ReleaseBuffer(written, 0);
    }
    REFERENCE_TIME latency = 0;
    if (SUCCEEDED(hr))
        hr = voice.client->GetStreamLatency(&latency);
    if (SUCCEEDED(hr))
        hr = voice.client->Start();
    if (FAILED(hr)) {
        error = Failed("writing a sound", hr);
        return false;
    }
    // What the system holds past the stream's buffer: once the buffer is empty, its last period is
    // on its way to the speaker, and the stream is released when that has been played too.
    voice.latency = std::chrono::microseconds(latency / 10);
    voice.due = Clock::now() + FramesTime(written) + voice.latency;
    p.voices.push_back(std::move(voice));
    return true;
}

WasapiVoices::Clock::time_point WasapiVoices::releaseHeard(Clock::time_point now)
{
    Clock::time_point next = Clock::time_point::max();
    auto& voices = parts_->voices;
    for (auto v = voices.begin(); v != voices.end();) {
        if (v->due <= now) {
            UINT32 left = 0;
            // The system may play a little late: what is still to play is waited for.
            if (SUCCEEDED(v->client->GetCurrentPadding(&left)) && left > 0) {
                v->due = now + FramesTime(left) + v->latency;
            } else {
                // Released as it is: a stream's end stops it (stopping it first would be one more
                // exchange with the system's audio for nothing).
                v = voices.erase(v);
                continue;
            }
        }
        next = std::min(next, v->due);
        ++v;
    }
    return next;
}

bool WasapiVoices::playing() const
{
    return !parts_->voices.empty();
}

} // namespace sound
