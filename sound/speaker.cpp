// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/speaker.h"

#include "sound/synth.h"

#include <QLibrary>
#include <QtGlobal>

#include <SDL.h>
#ifdef Q_OS_LINUX
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// How long the output stays open with nothing to play: over a fall step at the slowest pace, so
/// that it is not closed and opened again at every step of a game.
constexpr auto kLinger = 1500ms;
/// How long the output may take to open, close or ask for samples before the game stops waiting for
/// it: a sound server that has stopped answering is given up, and the game goes on in silence.
constexpr auto kStall = 2s;
/// How long the speaker's end waits for its thread, which an output that does not answer can hold:
/// the program does not wait on it to quit.
constexpr auto kEndWait = 250ms;
/// How far ahead of the clock the samples may be written: an output that takes them faster than it
/// plays them (a null device, a file) is held to the clock instead of spinning a core.
constexpr auto kAhead = 100ms;

Clock::duration framesToTime(long long frames)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(frames * 1'000'000 / kRate));
}

#ifdef Q_OS_LINUX
/// ALSA, which SDL falls back to when no sound server answers, writes its complaints about missing
/// cards on stderr: the one line the game writes says it all.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

/// SDL's audio, loaded by the sound thread when the first sound is asked for. Linked to the program,
/// SDL and the libraries it links (PulseAudio's, ALSA's, Wayland's...) would cost every start of the
/// game, sound or not, about 6 ms and 2.3 MB. Never unloaded: it is loaded once a run.
struct Sdl {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;

    /// Loads SDL; false, with the reason in `error`, where it cannot.
    bool load(std::string& error)
    {
#ifdef Q_OS_LINUX
        // ALSA first, quietened, so that SDL finds it loaded as it is.
        QLibrary alsa(QStringLiteral("asound"), 2);
        if (auto set = reinterpret_cast<int (*)(snd_lib_error_handler_t)>(alsa.resolve("snd_lib_error_set_handler")))
            set(quietAlsa);
#endif
#ifdef Q_OS_WIN
        QLibrary sdl(QStringLiteral("SDL2")); // SDL2.dll, beside the game
#else
        QLibrary sdl(QStringLiteral("SDL2-2.0"), 0); // libSDL2-2.0.so.0, libSDL2-2.0.0.dylib
#endif
        const bool found = resolve(sdl, "SDL_SetHint", SetHint) && resolve(sdl, "SDL_InitSubSystem", InitSubSystem) &&
                           resolve(sdl, "SDL_QuitSubSystem", QuitSubSystem) && resolve(sdl, "SDL_GetError", GetError) &&
                           resolve(sdl, "SDL_OpenAudioDevice", OpenAudioDevice) &&
                           resolve(sdl, "SDL_PauseAudioDevice", PauseAudioDevice) &&
                           resolve(sdl, "SDL_CloseAudioDevice", CloseAudioDevice);
        if (!found)
            error = sdl.errorString().toStdString();
        return found;
    }

private:
    template <typename F>
    static bool resolve(QLibrary& library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(library.resolve(name));
        return function != nullptr;
    }
};

/// One sound being played: its samples and the next one to play; negative while it waits.
struct Voice {
    Samples samples;
    long next = 0;
};

/// A sound asked for and not yet made.
struct Request {
    Cue cue;
    int delay = 0;    ///< frames after `asked`
    Clock::time_point asked;
};

/// What the speaker, its thread and the output's callback share. The thread holds it as long as it
/// runs, which may be past the speaker's end when the output holds the thread.
struct State {
    std::mutex mutex;
    std::condition_variable wake;  ///< something to do for the thread
    std::condition_variable ended; ///< the thread is done
    std::vector<Request> requests;
    std::vector<Voice> voices;
    Clock::time_point lastSound;                ///< when a sound was last made or played
    Clock::time_point lastMix;                  ///< when the output last asked for samples
    std::optional<Clock::time_point> busySince; ///< since when the thread is in the output's open or close
    Clock::time_point paceStart;                ///< when the output first asked for samples since it opened
    long long paceFrames = 0;                   ///< frames written since then
    std::atomic<bool> closing = false;          ///< the output is being closed: its callback must not hold it
    bool unavailable = false;                   ///< no sound for the rest of the run
    bool said = false;                          ///< the one line about it was written
    bool quitting = false;
    bool finished = false;

    /// No more sound this run, and says why, once. Called with the mutex held.
    void giveUp(const std::string& why)
    {
        unavailable = true;
        requests.clear();
        voices.clear();
        if (!said)
            std::fprintf(stderr, "tileroots: no sound: %s\n", why.c_str());
        said = true;
    }

    /// The output's callback: the sum of the voices, clipped; held to the clock.
    void mix(float* out, int count)
    {
        std::fill(out, out + count, 0.0f);
        const auto now = Clock::now();
        Clock::time_point due;
        {
            std::lock_guard lock(mutex);
            lastMix = now;
            if (paceFrames == 0 || paceStart + framesToTime(paceFrames) < now - kAhead) {
                paceStart = now; // the first block, or the output fell behind: the clock starts again
                paceFrames = 0;
            }
            paceFrames += count / 2;
            due = paceStart + framesToTime(paceFrames);
            for (Voice& v : voices) {
                for (int i = 0; i < count; ++i, ++v.next) {
                    if (v.next < 0)
                        continue;
                    if (v.next >= static_cast<long>(v.samples.size()))
                        break;
                    out[i] += v.samples[static_cast<std::size_t>(v.next)];
                }
            }
            std::erase_if(voices, [](const Voice& v) { return v.next >= static_cast<long>(v.samples.size()); });
            if (!voices.empty())
                lastSound = now;
        }
        for (int i = 0; i < count; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        // SDL holds the output's lock through the callback: a close waiting for it must not wait on
        // the clock too.
        if (due - now > kAhead && !closing)
            std::this_thread::sleep_until(due - kAhead);
    }
};

/// Keeps `state` to the program's end: an output left to a server that stopped answering may yet
/// call back into it.
void keepToTheEnd(std::shared_ptr<State> state)
{
    static std::mutex mutex;
    static auto* const kept = new std::vector<std::shared_ptr<State>>; // never freed, always reachable
    std::lock_guard lock(mutex);
    kept->push_back(std::move(state));
}

/// The speaker's thread: makes the samples asked for, opens the output when there is something to
/// play and closes it when it has been quiet a while.
class Worker {
public:
    explicit Worker(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void run()
    {
        State& s = *state_;
        std::unique_lock lock(s.mutex);
        while (!s.quitting) {
            if (!s.requests.empty()) {
                std::vector<Request> requests = std::exchange(s.requests, {});
                lock.unlock();
                std::vector<Voice> made;
                for (const Request& r : requests) {
                    const auto waited = std::chrono::duration<double>(Clock::now() - r.asked).count();
                    const long late = static_cast<long>(waited * kRate);
                    made.push_back({Render(r.cue), -2 * std::max(0L, r.delay - late)});
                }
                lock.lock();
                if (!s.unavailable) {
                    std::move(made.begin(), made.end(), std::back_inserter(s.voices));
                    s.lastSound = Clock::now();
                }
                continue;
            }
            if (device_ == 0 && !s.voices.empty() && !s.unavailable) {
                s.busySince = Clock::now();
                lock.unlock();
                std::string error;
                const SDL_AudioDeviceID device = open(error);
                lock.lock();
                s.busySince.reset();
                if (s.unavailable) { // given up while it opened: it is left alone
                    abandoned_ = abandoned_ || device != 0;
                } else if (device == 0) {
                    s.giveUp(error);
                } else {
                    device_ = device;
                    s.lastMix = Clock::now();
                    s.paceFrames = 0;
                    sdl_.PauseAudioDevice(device_, 0);
                }
                continue;
            }
            if (device_ != 0 && !s.voices.empty() && Clock::now() - s.lastMix > kStall) {
                // The output stopped asking for samples: its server no longer answers. Closing it
                // would wait for that server too.
                s.giveUp("the sound output stopped answering");
                device_ = 0;
                abandoned_ = true;
                continue;
            }
            if (device_ != 0 && (s.unavailable || (s.voices.empty() && Clock::now() - s.lastSound >= kLinger))) {
                close(lock);
                continue;
            }
            if (device_ != 0)
                s.wake.wait_for(lock, kLinger / 3);
            else
                s.wake.wait(lock);
        }
        if (device_ != 0)
            close(lock);
        lock.unlock();
        // SDL's end closes every device; one left to a server that does not answer would hold it.
        if (initialised_ && !abandoned_)
            sdl_.QuitSubSystem(SDL_INIT_AUDIO);
        lock.lock();
        s.finished = true;
        s.ended.notify_all();
        if (abandoned_)
            keepToTheEnd(state_);
    }

private:
    SDL_AudioDeviceID open(std::string& error)
    {
        if (!initialised_) {
            if (!sdl_.load(error))
                return 0;
            // SDL's audio brings its events, which would take SIGINT and SIGTERM for a quit event
            // that the game never reads: the game would no longer end when told to.
            sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (sdl_.InitSubSystem(SDL_INIT_AUDIO) != 0) {
                error = sdl_.GetError();
                return 0;
            }
            initialised_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512; // about 11 ms: a sound starts at the next block
        want.callback = [](void* state, Uint8* out, int bytes) {
            static_cast<State*>(state)->mix(reinterpret_cast<float*>(out), bytes / static_cast<int>(sizeof(float)));
        };
        want.userdata = state_.get();
        const SDL_AudioDeviceID device = sdl_.OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0)
            error = sdl_.GetError();
        return device;
    }

    /// Closes the output, which waits for its callback (which takes the lock) to end.
    void close(std::unique_lock<std::mutex>& lock)
    {
        const SDL_AudioDeviceID device = std::exchange(device_, 0);
        state_->busySince = Clock::now();
        state_->closing = true;
        lock.unlock();
        sdl_.CloseAudioDevice(device);
        lock.lock();
        state_->closing = false;
        state_->busySince.reset();
    }

    std::shared_ptr<State> state_;
    Sdl sdl_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    bool abandoned_ = false; ///< an output was left open to a server that stopped answering
};

class SdlSpeaker final : public Speaker {
public:
    SdlSpeaker() : state_(std::make_shared<State>())
    {
        std::thread([worker = Worker(state_)]() mutable { worker.run(); }).detach();
    }

    ~SdlSpeaker() override
    {
        std::unique_lock lock(state_->mutex);
        state_->quitting = true;
        state_->wake.notify_one();
        // The thread ends at once unless the output holds it: then it is left to end when it can,
        // or with the program.
        state_->ended.wait_for(lock, kEndWait, [this] { return state_->finished; });
    }

    void play(const Cue& cue, int delay) override
    {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->unavailable)
                return;
            const auto now = Clock::now();
            if (state_->busySince && now - *state_->busySince > kStall) {
                state_->giveUp("the sound output does not answer");
                return;
            }
            state_->requests.push_back({cue, std::max(delay, 0), now});
        }
        state_->wake.notify_one();
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace

std::unique_ptr<Speaker> SystemSpeaker()
{
    return std::make_unique<SdlSpeaker>();
}

} // namespace sound
