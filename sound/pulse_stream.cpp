// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/pulse_stream.h"

#include "sound/resolve.h"

#include <QLibrary>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace sound {

namespace {

/// How much the server asks for at a time: the game writes each sound whole, so the server's requests
/// are only a sign of life; one a sound, at its end, for all but the longest.
constexpr int kRequestMs = 100;
/// A stream that ran dry starts again once this much is written: less than the shortest sound.
constexpr int kRestartMs = 1;

} // namespace

/// libpulse, loaded once a run and never unloaded.
struct PulseStream::Library {
    decltype(&pa_threaded_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_threaded_mainloop_start) mainloopStart = nullptr;
    decltype(&pa_threaded_mainloop_stop) mainloopStop = nullptr;
    decltype(&pa_threaded_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_threaded_mainloop_lock) lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) unlock = nullptr;
    decltype(&pa_threaded_mainloop_get_api) mainloopApi = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_set_state_callback) contextOnState = nullptr;
    decltype(&pa_context_connect) contextConnect = nullptr;
    decltype(&pa_context_get_state) contextState = nullptr;
    decltype(&pa_context_errno) contextErrno = nullptr;
    decltype(&pa_context_disconnect) contextDisconnect = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_stream_new) streamNew = nullptr;
    decltype(&pa_stream_set_state_callback) streamOnState = nullptr;
    decltype(&pa_stream_connect_playback) streamConnect = nullptr;
    decltype(&pa_stream_get_state) streamState = nullptr;
    decltype(&pa_stream_write) streamWrite = nullptr;
    decltype(&pa_stream_set_write_callback) streamOnRequest = nullptr;
    decltype(&pa_stream_set_started_callback) streamOnStarted = nullptr;
    decltype(&pa_stream_set_underflow_callback) streamOnUnderflow = nullptr;
    decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
    decltype(&pa_stream_unref) streamUnref = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    bool loaded = false;
    std::string error;

    Library()
    {
        QLibrary pulse(QStringLiteral("pulse"), 0); // libpulse.so.0
        auto get = [&pulse](const char* name, auto& function) { return Resolve(pulse, name, function); };
        loaded = get("pa_threaded_mainloop_new", mainloopNew) && get("pa_threaded_mainloop_start", mainloopStart) &&
                 get("pa_threaded_mainloop_stop", mainloopStop) && get("pa_threaded_mainloop_free", mainloopFree) &&
                 get("pa_threaded_mainloop_lock", lock) && get("pa_threaded_mainloop_unlock", unlock) &&
                 get("pa_threaded_mainloop_get_api", mainloopApi) && get("pa_context_new", contextNew) &&
                 get("pa_context_set_state_callback", contextOnState) && get("pa_context_connect", contextConnect) &&
                 get("pa_context_get_state", contextState) && get("pa_context_errno", contextErrno) &&
                 get("pa_context_disconnect", contextDisconnect) && get("pa_context_unref", contextUnref) &&
                 get("pa_stream_new", streamNew) && get("pa_stream_set_state_callback", streamOnState) &&
                 get("pa_stream_connect_playback", streamConnect) && get("pa_stream_get_state", streamState) &&
                 get("pa_stream_write", streamWrite) &&
                 get("pa_stream_set_write_callback", streamOnRequest) &&
                 get("pa_stream_set_started_callback", streamOnStarted) &&
                 get("pa_stream_set_underflow_callback", streamOnUnderflow) &&
                 get("pa_stream_disconnect", streamDisconnect) && get("pa_stream_unref", streamUnref) &&
                 get("pa_strerror", strerror);
        if (!loaded)
            error = pulse.errorString().toStdString();
    }
};

struct PulseStream::Parts {
    const Library& pa;
    int rate = 0;
    Poke poke;
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool contextReady = false; ///< the server answered once
    std::string error;         ///< why the stream could not be made
    /// Since when a write waits for the server's answer (the clock's epoch: none waits).
    std::atomic<Clock::rep> unansweredSince{0};

    std::size_t bytes(int ms) const { return static_cast<std::size_t>(rate) * ms / 1000 * 2 * sizeof(float); }

    /// On PulseAudio's thread, its lock held.
    static void onContext(pa_context* context, void* self)
    {
        auto& p = *static_cast<Parts*>(self);
        if (p.pa.contextState(context) == PA_CONTEXT_READY && !p.stream) {
            p.contextReady = true;
            const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(p.rate), 2};
            p.stream = p.pa.streamNew(context, "Sons du jeu", &format, nullptr);
            if (!p.stream) {
                p.error = p.pa.strerror(p.pa.contextErrno(context));
            } else {
                p.pa.streamOnState(p.stream, &Parts::onStream, self);
                // What the server says of a stream as it plays what was written: it asks for more
                // once what it holds runs low, starts again after running dry, runs dry.
                p.pa.streamOnRequest(p.stream, &Parts::onRequest, self);
                p.pa.streamOnStarted(p.stream, &Parts::onNews, self);
                p.pa.streamOnUnderflow(p.stream, &Parts::onNews, self);
                // The server gives the sink half of what the target is above two requests
                // (ADJUST_LATENCY): nothing above, and the sink's latency is the least it has, so that
                // a sound written to a stream that ran dry is at the speaker at once.
                const auto request = static_cast<uint32_t>(p.bytes(kRequestMs));
                const pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(p.bytes(2 * kRequestMs)),
                                          static_cast<uint32_t>(p.bytes(kRestartMs)), request,
                                          static_cast<uint32_t>(-1)};
                if (p.pa.streamConnect(p.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
                    p.error = p.pa.strerror(p.pa.contextErrno(context));
            }
        }
        p.poke();
    }
    static void onStream(pa_stream*, void* self) { static_cast<Parts*>(self)->poke(); }
    static void onNews(pa_stream*, void* self) { static_cast<Parts*>(self)->unansweredSince = 0; }
    static void onRequest(pa_stream*, size_t, void* self) { static_cast<Parts*>(self)->unansweredSince = 0; }
};

std::unique_ptr<PulseStream> PulseStream::Connect(int rate, Poke poke, std::string& error)
{
    static const Library library;
    if (!library.loaded) {
        error = library.error;
        return nullptr;
    }
    std::unique_ptr<PulseStream> made(new PulseStream);
    made->parts_.reset(new Parts{.pa = library, .rate = rate, .poke = std::move(poke), .error = {}});
    Parts& p = *made->parts_;
    p.mainloop = library.mainloopNew();
    if (!p.mainloop) {
        error = "PulseAudio's loop could not be made";
        return nullptr;
    }
    p.context = library.contextNew(library.mainloopApi(p.mainloop), "TILEROOTS");
    if (!p.context) {
        error = "PulseAudio's context could not be made";
        return made; // freed by its end
    }
    library.contextOnState(p.context, &Parts::onContext, &p);
    if (library.contextConnect(p.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        library.mainloopStart(p.mainloop) < 0)
        p.error = library.strerror(library.contextErrno(p.context));
    return made;
}

PulseStream::~PulseStream()
{
    if (!parts_)
        return;
    Parts& p = *parts_;
    const Library& pa = p.pa;
    if (!p.mainloop)
        return;
    pa.lock(p.mainloop);
    if (p.stream) {
        pa.streamOnState(p.stream, nullptr, nullptr);
        pa.streamOnRequest(p.stream, nullptr, nullptr);
        pa.streamOnStarted(p.stream, nullptr, nullptr);
        pa.streamOnUnderflow(p.stream, nullptr, nullptr);
        pa.streamDisconnect(p.stream);
        pa.streamUnref(p.stream);
    }
    if (p.context) {
        pa.contextOnState(p.context, nullptr, nullptr);
        pa.contextDisconnect(p.context);
        pa.contextUnref(p.context);
    }
    pa.unlock(p.mainloop);
    pa.mainloopStop(p.mainloop);
    pa.mainloopFree(p.mainloop);
}

PulseStream::State PulseStream::state() const
{
    const Parts& p = *parts_;
    if (!p.context)
        return State::Refused;
    p.pa.lock(p.mainloop);
    State state = State::Connecting;
    const pa_context_state_t c = p.pa.contextState(p.context);
    if (!p.error.empty() || c == PA_CONTEXT_FAILED || c == PA_CONTEXT_TERMINATED) {
        state = p.contextReady ? State::Failed : State::Refused;
    } else if (p.stream) {
        const pa_stream_state_t s = p.pa.streamState(p.stream);
        if (s == PA_STREAM_READY)
            state = State::Ready;
        else if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED)
            state = State::Failed;
    }
    p.pa.unlock(p.mainloop);
    return state;
}

std::string PulseStream::error() const
{
    const Parts& p = *parts_;
    if (!p.context)
        return "PulseAudio's context could not be made";
    p.pa.lock(p.mainloop);
    std::string why = p.error.empty() ? p.pa.strerror(p.pa.contextErrno(p.context)) : p.error;
    p.pa.unlock(p.mainloop);
    return "PulseAudio: " + why;
}

bool PulseStream::write(const float* samples, std::size_t bytes, std::int64_t at)
{
    Parts& p = *parts_;
    if (!p.stream)
        return false;
    p.pa.lock(p.mainloop);
    const bool written = p.pa.streamState(p.stream) == PA_STREAM_READY &&
                         p.pa.streamWrite(p.stream, samples, bytes, nullptr, at < 0 ? 0 : at,
                                          at < 0 ? PA_SEEK_RELATIVE : PA_SEEK_ABSOLUTE) == 0;
    // Whatever was written, the server says something of it as it plays it: a server that says
    // nothing has stopped.
    if (written && p.unansweredSince == 0)
        p.unansweredSince = std::max<Clock::rep>(1, Clock::now().time_since_epoch().count());
    p.pa.unlock(p.mainloop);
    return written;
}

PulseStream::Clock::duration PulseStream::unanswered(Clock::time_point now) const
{
    const Clock::rep since = parts_->unansweredSince;
    return since == 0 ? Clock::duration::zero() : now - Clock::time_point(Clock::duration(since));
}

} // namespace sound
