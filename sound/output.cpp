// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/output.h"

#include "sound/mixer.h"
#include "sound/sdl_library.h"
#include "sound/synth.h"
#ifdef _WIN32
#include "sound/wasapi_voices.h"
#endif
#ifdef TILEROOTS_PULSEAUDIO
#include "sound/pulse_stream.h"
#include "sound/whole_writes.h"
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound {

namespace {

using namespace std::chrono_literals;
using Clock = Mixer::Clock;

/// How long the output stays open with nothing to play: over a fall step at the slowest pace, so
/// that it is not closed and opened again at every step of a game.
constexpr auto kLinger = 1500ms;
/// How long SDL's output stays open with nothing to play. On Windows, where it stands in for the
/// system's own output when the player names it, it wakes every 10 ms while it is open, whatever it
/// plays (under Wine the sound driver's own thread also asks the server for its timing each time):
/// it closes once the last sound is out of its buffers (about 60 ms under Wine), and opening it again
/// for the next sound costs less than keeping it. Elsewhere it stands in for a server the game did
/// not find, and keeps the stream's time.
#ifdef _WIN32
constexpr auto kSdlLinger = 100ms;
#else
constexpr auto kSdlLinger = kLinger;
#endif
/// How long the output may take to open, close or ask for samples before the game stops waiting for
/// it: a sound server that has stopped answering is given up, and the game goes on in silence.
constexpr auto kStall = 2s;
/// How long the speaker's end waits for its thread, which an output that does not answer can hold:
/// the program does not wait on it to quit.
constexpr auto kEndWait = 250ms;
/// Frames of one block SDL's output asks for: about 11 ms, a sound starts at the next block.
constexpr int kBlockFrames = 512;
/// Bytes of one stereo frame of floats.
constexpr std::size_t kFrameBytes = 2 * sizeof(float);

/// A sound asked for and not yet made.
struct Request {
    Cue cue;
    int delay = 0; ///< frames after `asked`
    Clock::time_point asked;
};

} // namespace

struct Output::Shared {
    std::mutex mutex;
    std::condition_variable wake;  ///< something for the thread to do
    std::condition_variable ended; ///< the thread is done
    Phase phase = Phase::Closed;
    Run run = Run::Running;
    Clock::time_point busySince; ///< Opening, Closing: since when the thread opens or closes the output
    std::vector<Request> requests;
    Mixer mixer;
    bool poked = false;     ///< PulseAudio answered since the thread last asked it
    bool listening = false; ///< the thread waits for PulseAudio's answer

    /// PulseAudio's answer, on its own thread.
    void poke()
    {
        std::lock_guard lock(mutex);
        poked = true;
        if (listening)
            wake.notify_all();
    }

    /// No more sound this run, said once (the phase is Silent from then on). With the mutex held.
    void giveUp(const std::string& why)
    {
        if (phase == Phase::Silent)
            return;
        phase = Phase::Silent;
        requests.clear();
        mixer.clear();
        std::fprintf(stderr, "tileroots: no sound: %s\n", why.c_str());
    }

    /// The output's callback, on SDL's own thread: the next block, held to the clock. SDL holds the
    /// output's lock through it: a close waiting for that lock must not wait on the clock too.
    static void callback(void* self, Uint8* out, int bytes)
    {
        auto& s = *static_cast<Shared*>(self);
        const auto now = Clock::now();
        Clock::time_point next;
        bool open;
        {
            std::lock_guard lock(s.mutex);
            next = s.mixer.mix(reinterpret_cast<float*>(out), bytes / static_cast<int>(2 * sizeof(float)), now);
            open = s.phase == Phase::Open;
        }
        if (open && next > now)
            std::this_thread::sleep_until(next);
    }
};

namespace {

/// The output's thread: its life from the first sound asked for to the speaker's end.
class Thread {
public:
    explicit Thread(std::shared_ptr<Output::Shared> shared) : shared_(std::move(shared)) {}

    void run()
    {
        Output::Shared& s = *shared_;
        std::unique_lock lock(s.mutex);
        while (s.run == Run::Running) {
            if (!s.requests.empty()) {
                make(lock);
                continue;
            }
            const auto now = Clock::now();
            switch (s.phase) {
            case Phase::Closed:
                if (s.mixer.playing())
                    open(lock);
                else
                    s.wake.wait(lock);
                break;
            case Phase::Open:
#ifdef _WIN32
                if (voices_) {
                    speak(lock, now);
                    break;
                }
#endif
#ifdef TILEROOTS_PULSEAUDIO
                if (pulse_) {
                    feed(lock, now);
                    break;
                }
#endif
                if (s.mixer.stalled(now, kStall)) {
                    // Its server no longer answers: closing it would wait for that server too.
                    s.giveUp("the sound output stopped answering");
                    leftOpen_ = std::exchange(device_, 0) != 0;
                } else if (s.mixer.quietFor(now, kSdlLinger)) {
                    close(lock);
                } else {
                    s.wake.wait_for(lock, kSdlLinger / 3);
                }
                break;
            case Phase::Silent:
                s.wake.wait(lock);
                break;
            case Phase::Opening:
            case Phase::Closing:
                break;  // the thread's own, inside open() and close()
            }
        }
        if (s.phase == Phase::Open)
            close(lock);
        lock.unlock();
        // SDL's end closes every output; one left to a server that does not answer would hold it.
        if (initialised_ && !leftOpen_)
            sdl_.QuitSubSystem(SDL_INIT_AUDIO);
        lock.lock();
        s.run = leftOpen_ ? Run::Held : Run::Ended;
        s.ended.notify_all();
        // An output left to a server that stopped answering may yet call back into what it shares:
        // this thread keeps that, and itself, to the end of the run.
        if (leftOpen_)
            s.ended.wait(lock, [] { return false; });
    }

private:
    /// Makes the sounds asked for, off the lock, each starting as late as it was asked, less the time
    /// it took to come here.
    void make(std::unique_lock<std::mutex>& lock)
    {
        Output::Shared& s = *shared_;
        const std::vector<Request> requests = std::exchange(s.requests, {});
        lock.unlock();
        std::vector<std::pair<Samples, long>> made;
        for (const Request& r : requests) {
            const auto waited = std::chrono::duration<double>(Clock::now() - r.asked).count();
            made.emplace_back(Render(r.cue), std::max(0L, r.delay - static_cast<long>(waited * kRate)));
        }
        lock.lock();
        if (s.phase == Phase::Silent)
            return;
        for (auto& [samples, delay] : made)
            s.mixer.add(std::move(samples), delay);
        s.mixer.heard(Clock::now());
    }

    void open(std::unique_lock<std::mutex>& lock)
    {
        Output::Shared& s = *shared_;
        s.phase = Phase::Opening;
        s.busySince = Clock::now();
        std::string error;
#ifdef _WIN32
        if (ownOutput_) {
            lock.unlock();
            std::unique_ptr<WasapiVoices> voices = WasapiVoices::Open(error);
            lock.lock();
            voices_ = std::move(voices);
            if (s.phase != Phase::Opening) {
                dropVoices(lock); // given up meanwhile
                return;
            }
            // SDL's outputs on Windows are built on the same system's audio: where it has no device
            // for the game, none of them has.
            if (!voices_) {
                s.giveUp(error);
                return;
            }
            s.phase = Phase::Open;
            return;
        }
#endif
#ifdef TILEROOTS_PULSEAUDIO
        if (tryPulse_ && openPulse(lock, error)) {
            if (s.phase != Phase::Opening) {
                dropPulse(lock); // given up meanwhile
                return;
            }
            if (!pulse_) {
                s.giveUp(error);
                return;
            }
            s.phase = Phase::Open;
            writes_.restart();
            return;
        }
#endif
        lock.unlock();
        const SDL_AudioDeviceID device = openDevice(error);
        lock.lock();
        if (s.phase != Phase::Opening) {
            // Given up while it opened (play() found it too long in SDL): the output is left alone.
            leftOpen_ = leftOpen_ || device != 0;
            return;
        }
        if (device == 0) {
            s.giveUp(error);
            return;
        }
        device_ = device;
        s.phase = Phase::Open;
        s.mixer.restart(Clock::now());
        sdl_.PauseAudioDevice(device_, 0);
    }

    /// Closes the output, which waits for its callback (which takes the lock) to end.
    void close(std::unique_lock<std::mutex>& lock)
    {
        Output::Shared& s = *shared_;
        s.phase = Phase::Closing;
        s.busySince = Clock::now();
#ifdef _WIN32
        if (voices_) {
            dropVoices(lock);
            if (s.phase == Phase::Closing)
                s.phase = Phase::Closed;
            return;
        }
#endif
#ifdef TILEROOTS_PULSEAUDIO
        if (pulse_) {
            dropPulse(lock);
            if (s.phase == Phase::Closing)
                s.phase = Phase::Closed;
            return;
        }
#endif
        lock.unlock();
        sdl_.CloseAudioDevice(std::exchange(device_, 0));
        lock.lock();
        if (s.phase == Phase::Closing)
            s.phase = Phase::Closed;
    }

    SDL_AudioDeviceID openDevice(std::string& error)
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
        want.samples = kBlockFrames;
        want.callback = &Output::Shared::callback;
        want.userdata = shared_.get();
        const SDL_AudioDeviceID device = sdl_.OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0)
            error = sdl_.GetError();
        return device;
    }

#ifdef _WIN32
    /// Hands what the mixer holds, made to its end, to a stream of its own, at once; releases the
    /// streams heard since; and closes the output after a moment of quiet. Each call to the system's
    /// output is made off the lock, the phase saying since when the thread waits on it (Opening for a
    /// new stream, Closing for the release of those heard): a player's sound that comes while it has
    /// waited too long gives the output up, as for an output that does not open.
    void speak(std::unique_lock<std::mutex>& lock, Clock::time_point now)
    {
        Output::Shared& s = *shared_;
        if (s.mixer.playing()) {
            const long frames = s.mixer.framesLeft();
            Samples samples(2 * static_cast<std::size_t>(frames));
            s.mixer.mix(samples.data(), static_cast<int>(frames), now);
            s.phase = Phase::Opening;
            s.busySince = now;
            lock.unlock();
            std::string error;
            const bool played = voices_->play(samples, error);
            lock.lock();
            if (s.phase == Phase::Opening && !played)
                s.giveUp(error);
            if (s.phase != Phase::Opening) {
                dropVoices(lock);
                return;
            }
            s.phase = Phase::Open;
            return;
        }
        s.phase = Phase::Closing;
        s.busySince = now;
        lock.unlock();
        const Clock::time_point next = voices_->releaseHeard(now);
        const bool playing = voices_->playing();
        lock.lock();
        if (s.phase != Phase::Closing) {
            dropVoices(lock);
            return;
        }
        s.phase = Phase::Open;
        if (!playing && s.mixer.quietFor(now, kLinger)) {
            close(lock);
            return;
        }
        // The next stream's end, or the end of the quiet, unless a sound comes first.
        const auto until = playing ? next : now + kLinger;
        s.wake.wait_until(lock, until, [&s] { return !s.requests.empty() || s.run != Run::Running; });
    }

    /// Releases the system's output and every stream on it, off the lock.
    void dropVoices(std::unique_lock<std::mutex>& lock)
    {
        std::unique_ptr<WasapiVoices> voices = std::move(voices_);
        lock.unlock();
        voices.reset();
        lock.lock();
    }

    std::unique_ptr<WasapiVoices> voices_;
    /// The system's own output, unless the player named SDL's.
    const bool ownOutput_ = std::getenv("SDL_AUDIODRIVER") == nullptr;
#endif

#ifdef TILEROOTS_PULSEAUDIO
    /// Opens PulseAudio's stream and waits for it to be ready, as long as an output may take to open.
    /// False where no PulseAudio answers (or libpulse is not there): SDL may yet find an output. True
    /// otherwise: `pulse_` is the stream, or null with the reason in `error`.
    bool openPulse(std::unique_lock<std::mutex>& lock, std::string& error)
    {
        Output::Shared& s = *shared_;
        const auto deadline = s.busySince + kStall;
        lock.unlock();
        std::unique_ptr<PulseStream> stream = PulseStream::Connect(kRate, [&s] { s.poke(); }, error);
        lock.lock();
        if (!stream) {
            tryPulse_ = false;
            return false;
        }
        for (;;) {
            s.poked = false;
            lock.unlock();
            const PulseStream::State state = stream->state();
            if (state == PulseStream::State::Failed)
                error = stream->error();
            lock.lock();
            switch (state) {
            case PulseStream::State::Ready:
                pulse_ = std::move(stream);
                return true;
            case PulseStream::State::Refused:
                tryPulse_ = false;
                dropPulse(lock, std::move(stream));
                return false;
            case PulseStream::State::Failed:
                dropPulse(lock, std::move(stream));
                return true;
            case PulseStream::State::Connecting:
                break;
            }
            s.listening = true;
            const bool answered = s.wake.wait_until(
                lock, deadline, [&s] { return s.poked || s.run != Run::Running || s.phase != Phase::Opening; });
            s.listening = false;
            if (!answered || s.run != Run::Running || s.phase != Phase::Opening) {
                error = "the sound output does not answer";
                dropPulse(lock, std::move(stream));
                return true;
            }
        }
    }

    /// Writes each sound whole, at once, as it is asked for (over others still heard); between sounds
    /// the thread writes nothing. It closes the stream after a moment of quiet, and gives up on a
    /// server that no longer answers.
    void feed(std::unique_lock<std::mutex>& lock, Clock::time_point now)
    {
        Output::Shared& s = *shared_;
        if (!s.mixer.playing()) {
            if (pulse_->unanswered(now) > kStall) {
                s.giveUp("the sound output stopped answering");
                dropPulse(lock);
            } else if (writes_.allHeard(now - kLinger) && s.mixer.quietFor(now, kLinger)) {
                close(lock);
            } else {
                s.wake.wait_for(lock, kLinger / 3, [&s] { return !s.requests.empty() || s.run != Run::Running; });
            }
            return;
        }
        WholeWrites::Write write = writes_.next(s.mixer, now);
        lock.unlock();
        const bool written = pulse_->write(write.samples.data(), write.samples.size() * sizeof(float),
                                           write.atEnd ? -1 : write.from * static_cast<long long>(kFrameBytes));
        std::string error = written ? std::string() : pulse_->error();
        lock.lock();
        if (!written) {
            s.giveUp(error);
            dropPulse(lock);
            return;
        }
        writes_.written(std::move(write), now);
    }

    /// Ends a PulseAudio stream (the thread's own unless one is given) off the lock: its end takes
    /// PulseAudio's lock, under which PulseAudio's thread takes this one.
    void dropPulse(std::unique_lock<std::mutex>& lock, std::unique_ptr<PulseStream> stream = {})
    {
        if (!stream)
            stream = std::move(pulse_);
        lock.unlock();
        stream.reset();
        lock.lock();
    }

    std::unique_ptr<PulseStream> pulse_;
    WholeWrites writes_; ///< what was written to it
    /// PulseAudio first, unless the player named SDL's output, or none answered already.
    bool tryPulse_ = std::getenv("SDL_AUDIODRIVER") == nullptr;
#endif

    std::shared_ptr<Output::Shared> shared_;
    SdlAudio sdl_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false; ///< SDL's audio was started
    bool leftOpen_ = false;    ///< an output was left to a server that stopped answering
};

} // namespace

Output::Output()
    : shared_(std::make_shared<Shared>()), thread_([thread = Thread(shared_)]() mutable { thread.run(); })
{
}

Output::~Output()
{
    bool done;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->run = Run::Ending;
        shared_->wake.notify_one();
        // The thread ends at once unless the output holds it: then it is left to end when it can.
        shared_->ended.wait_for(lock, kEndWait, [this] { return shared_->run != Run::Ending; });
        done = shared_->run == Run::Ended;
    }
    // A thread that is done is waited for until it is gone: one still on its way out as the program
    // ends would be stopped wherever it is (Windows stops the other threads first, then runs the
    // libraries' own ends, which may wait for a lock that thread held).
    if (done)
        thread_.join();
    else
        thread_.detach();
}

void Output::play(const Cue& cue, int delay)
{
    {
        std::lock_guard lock(shared_->mutex);
        const auto now = Clock::now();
        if (shared_->phase == Phase::Silent)
            return;
        if ((shared_->phase == Phase::Opening || shared_->phase == Phase::Closing) && now - shared_->busySince > kStall) {
            shared_->giveUp("the sound output does not answer");
            return;
        }
        shared_->requests.push_back({cue, std::max(delay, 0), now});
    }
    shared_->wake.notify_one();
}

std::unique_ptr<Speaker> SystemSpeaker()
{
    return std::make_unique<Output>();
}

} // namespace sound
