// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/speaker.h"

#include <SDL2/SDL.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound {

namespace {

using namespace std::chrono_literals;

/// How long the output stays open with nothing to play: over a fall step at the slowest pace, so
/// that it is not closed and opened again at every step of a game.
constexpr auto kLinger = 1500ms;

/// ALSA, which SDL falls back to when no sound server answers, writes its complaints about missing
/// cards on stderr: the one line the game writes says it all.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

/// SDL's audio, loaded by the sound thread when the first sound is asked for. Linked to the program,
/// SDL and the libraries it links (PulseAudio's, ALSA's, Wayland's...) would cost every start of the
/// game, sound or not, about 6 ms and 2.3 MB. Never unloaded: it is loaded once a run.
struct Sdl {
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;

    /// Loads SDL; false, with the reason in `error`, where it cannot.
    bool load(std::string& error)
    {
        // ALSA first, quietened, so that SDL finds it loaded as it is.
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<int (*)(snd_lib_error_handler_t)>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(quietAlsa);
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!sdl) {
            error = dlerror();
            return false;
        }
        const bool found = resolve(sdl, "SDL_InitSubSystem", InitSubSystem) && resolve(sdl, "SDL_QuitSubSystem", QuitSubSystem) &&
                           resolve(sdl, "SDL_GetError", GetError) && resolve(sdl, "SDL_OpenAudioDevice", OpenAudioDevice) &&
                           resolve(sdl, "SDL_PauseAudioDevice", PauseAudioDevice) &&
                           resolve(sdl, "SDL_CloseAudioDevice", CloseAudioDevice);
        if (!found)
            error = dlerror();
        return found;
    }

private:
    template <typename F>
    static bool resolve(void* library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }
};

class SdlSpeaker final : public Speaker {
public:
    SdlSpeaker() : worker_([this] { run(); }) {}

    ~SdlSpeaker() override
    {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }

    void play(Samples samples, int delay) override
    {
        {
            std::lock_guard lock(mutex_);
            if (unavailable_)
                return;
            voices_.push_back({std::move(samples), -2 * std::max(delay, 0)});
            lastSound_ = std::chrono::steady_clock::now();
        }
        wake_.notify_one();
    }

private:
    /// One sound being played: its samples and the next one to play; negative while it waits.
    struct Voice {
        Samples samples;
        long next = 0;
    };

    /// Opens the output when there is something to play, closes it when it has been quiet a while.
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!quitting_) {
            if (device_ == 0 && !voices_.empty() && !unavailable_) {
                lock.unlock();
                const SDL_AudioDeviceID device = open();
                lock.lock();
                device_ = device;
                if (device_ == 0) {
                    unavailable_ = true;
                    voices_.clear();
                }
                continue;
            }
            if (device_ != 0 && voices_.empty() && std::chrono::steady_clock::now() - lastSound_ >= kLinger) {
                const SDL_AudioDeviceID device = std::exchange(device_, 0);
                lock.unlock();
                sdl_.CloseAudioDevice(device); // waits for the callback, which takes the lock
                lock.lock();
                continue;
            }
            if (device_ != 0)
                wake_.wait_for(lock, kLinger / 3);
            else
                wake_.wait(lock);
        }
        if (device_ != 0) {
            lock.unlock();
            sdl_.CloseAudioDevice(device_);
        }
        if (initialised_)
            sdl_.QuitSubSystem(SDL_INIT_AUDIO);
    }

    SDL_AudioDeviceID open()
    {
        if (!initialised_) {
            std::string error;
            if (!sdl_.load(error)) {
                std::fprintf(stderr, "tileroots: no sound: %s\n", error.c_str());
                return 0;
            }
            if (sdl_.InitSubSystem(SDL_INIT_AUDIO) != 0) {
                std::fprintf(stderr, "tileroots: no sound: %s\n", sdl_.GetError());
                return 0;
            }
            initialised_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512; // about 11 ms: a sound starts at the next block
        want.callback = [](void* self, Uint8* out, int bytes) {
            static_cast<SdlSpeaker*>(self)->mix(reinterpret_cast<float*>(out), bytes / static_cast<int>(sizeof(float)));
        };
        want.userdata = this;
        const SDL_AudioDeviceID device = sdl_.OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0) {
            std::fprintf(stderr, "tileroots: no sound: %s\n", sdl_.GetError());
            return 0;
        }
        sdl_.PauseAudioDevice(device, 0);
        return device;
    }

    /// The output's callback: the sum of the voices, clipped.
    void mix(float* out, int count)
    {
        std::fill(out, out + count, 0.0f);
        std::lock_guard lock(mutex_);
        for (Voice& v : voices_) {
            for (int i = 0; i < count; ++i, ++v.next) {
                if (v.next < 0)
                    continue;
                if (v.next >= static_cast<long>(v.samples.size()))
                    break;
                out[i] += v.samples[static_cast<std::size_t>(v.next)];
            }
        }
        std::erase_if(voices_, [](const Voice& v) { return v.next >= static_cast<long>(v.samples.size()); });
        if (!voices_.empty())
            lastSound_ = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Voice> voices_;
    std::chrono::steady_clock::time_point lastSound_;
    SDL_AudioDeviceID device_ = 0;
    Sdl sdl_;                  // only the worker loads and calls it
    bool initialised_ = false; // only the worker reads and writes it
    bool unavailable_ = false;
    bool quitting_ = false;
    std::thread worker_; // last: it starts once everything else is ready
};

} // namespace

std::unique_ptr<Speaker> SystemSpeaker()
{
    return std::make_unique<SdlSpeaker>();
}

} // namespace sound
