// SPDX-License-Identifier: GPL-3.0-or-later
// Measures one candidate sound library as the game would use it: open the default output, play a
// short stereo sound panned hard left, then stay open and idle. Built once per library by
// benchmarks/compare-sound-libraries, which runs it against a PulseAudio with a null sink.
//
//   sound_candidates            prints one line of key=value figures
//
// What it prints: opened (1 or 0), open_ms (opening the output, from nothing), rss_kb (resident
// memory added by opening and playing), latency_ms (the play call to the sound's first samples in
// the null sink's monitor, recorded here; the recording's own delay is in it, the same for every
// library), left/right (the recorded sound's energy on each side), idle_cpu_ms (CPU used over 5 s
// of open, silent output).
#include <pulse/simple.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(CANDIDATE_QT)
#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#elif defined(CANDIDATE_OPENAL)
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#elif defined(CANDIDATE_SDL)
#include <SDL2/SDL.h>
#else
#error "build with CANDIDATE_QT, CANDIDATE_OPENAL or CANDIDATE_SDL"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

/// CPU time used by the whole process, in ms, to the clock tick.
double cpuMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 1; i < 14 && stat >> field; ++i) {
    }
    long user = 0, system = 0;
    stat >> user >> system;
    return double(user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

/// 100 ms of 880 Hz on the left channel alone, then 50 ms of silence, interleaved 16-bit stereo. The
/// silence is for Qt's output, which starts playing once it holds 125 ms.
std::vector<std::int16_t> leftTone()
{
    std::vector<std::int16_t> pcm(kRate * 3 / 20 * 2, 0);
    for (std::size_t i = 0; i < std::size_t(kRate / 10); ++i)
        pcm[2 * i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 880 * double(i) / kRate));
    return pcm;
}

/// Records the null sink's monitor in 5 ms reads; finds when the first loud sample arrived.
struct Recorder {
    std::atomic<bool> stop{false};
    Clock::time_point onset{};
    double left = 0, right = 0;
    bool ready = false;
    std::thread thread;

    void start()
    {
        pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = kRate / 200 * 4;
        int error = 0;
        pa_simple* in = pa_simple_new(nullptr, "probe", PA_STREAM_RECORD, "probe.monitor", "monitor", &format, nullptr, &attr, &error);
        if (!in) {
            std::fprintf(stderr, "recording: %s\n", std::strerror(error));
            return;
        }
        // The null sink sends its monitor nothing until its first block is done: wait for that.
        std::vector<std::int16_t> chunk(kRate / 200 * 2);
        pa_simple_read(in, chunk.data(), chunk.size() * 2, nullptr);
        ready = true;
        thread = std::thread([this, in, chunk]() mutable {
            bool heard = false;
            while (!stop) {
                pa_simple_read(in, chunk.data(), chunk.size() * 2, nullptr);
                const auto arrived = Clock::now();
                for (std::size_t i = 0; i < chunk.size() / 2; ++i) {
                    const double l = chunk[2 * i], r = chunk[2 * i + 1];
                    if (!heard && std::abs(l) + std::abs(r) > 3000) {
                        heard = true;
                        const double after = double(chunk.size() / 2 - i) / kRate;
                        onset = arrived - std::chrono::microseconds(long(after * 1e6));
                    }
                    if (heard) {
                        left += l * l;
                        right += r * r;
                    }
                }
            }
            pa_simple_free(in);
        });
    }
};


/// The library under test, as the game would use it: open once, pause while nothing plays, resume
/// and queue a sound on demand.
struct Output {
#if defined(CANDIDATE_QT)
    QAudioSink* sink = nullptr;
    QIODevice* io = nullptr;
    bool open(int& argc, char** argv)
    {
        static QCoreApplication app(argc, argv);
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        sink = new QAudioSink(device, format);
        io = sink->start();
        return io && sink->error() == QAudio::NoError;
    }
    void pause() { sink->suspend(); }
    void play(const std::vector<std::int16_t>& pcm)
    {
        sink->resume();
        io->write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size() * 2));
    }
    void wait(int ms)
    {
        QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
        qApp->exec();
    }
#elif defined(CANDIDATE_OPENAL)
    ALCdevice* device = nullptr;
    ALuint buffer = 0, source = 0;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    bool open(int&, char**)
    {
        device = alcOpenDevice(nullptr);
        ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
        if (!context || !alcMakeContextCurrent(context))
            return false;
        pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        alGenBuffers(1, &buffer);
        alGenSources(1, &source);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        return pauseDevice && resumeDevice;
    }
    void pause() { pauseDevice(device); }
    void play(const std::vector<std::int16_t>& pcm)
    {
        resumeDevice(device);
        alSourcei(source, AL_BUFFER, 0);
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), ALsizei(pcm.size() * 2), kRate);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcePlay(source);
    }
    void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
#elif defined(CANDIDATE_SDL)
    // SDL's audio thread runs while the device is paused, so the game would close it between sounds.
    SDL_AudioDeviceID device = 0;
    bool openDevice()
    {
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        return device != 0;
    }
    bool open(int&, char**) { return SDL_Init(SDL_INIT_AUDIO) == 0 && openDevice(); }
    void pause()
    {
        if (std::getenv("PROBE_SDL_PAUSE")) {
            SDL_PauseAudioDevice(device, 1);
            return;
        }
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    void play(const std::vector<std::int16_t>& pcm)
    {
        if (device == 0)
            openDevice();
        SDL_QueueAudio(device, pcm.data(), Uint32(pcm.size() * 2));
        SDL_PauseAudioDevice(device, 0);
    }
    void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
#endif
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::int16_t> pcm = leftTone();
    const long rssBefore = residentKb();
    const auto t0 = Clock::now();
    Output output;
    const bool opened = output.open(argc, argv);
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!opened) {
        std::printf("opened=0 open_ms=%.1f\n", openMs);
        return 0;
    }
    output.pause();
    output.wait(500);
    const double cpu0 = cpuMs();
    output.wait(5000);
    const double idleCpu = cpuMs() - cpu0;
    const long rssOpen = residentKb();

    Recorder recorder;
    recorder.start();
    const auto played = Clock::now();
    output.play(pcm);
    output.wait(700);
    recorder.stop = true;
    if (recorder.thread.joinable())
        recorder.thread.join();

    const bool heard = recorder.onset != Clock::time_point{};
    std::printf("opened=1 open_ms=%.1f rss_kb=%ld latency_ms=%.1f left=%.3g right=%.3g idle_cpu_ms=%.1f\n", openMs,
                rssOpen - rssBefore,
                heard ? std::chrono::duration<double, std::milli>(recorder.onset - played).count() : -1.0,
                recorder.left, recorder.right, idleCpu);
    return 0;
}
