#include "engine/platform/AudioDevice.h"

#include "engine/platform/PlatformClock.h"
#include "engine/platform/ServerLatency.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Platform {
namespace {

SDL_AudioDeviceID device = 0;
bool startedSubsystem = false;
AudioFill fillFn = nullptr;
void *fillUser = nullptr;
AudioDeviceInfo opened;
// Read by the audio thread; set before the device starts.
int pullChannels = 2;

// Frames pulled since the device opened, and when the last pull began (counter ticks). The
// sound thread writes them without a lock: `pullSequence` is odd while it does, and a reader
// takes them again when the sequence moved meanwhile.
std::atomic<uint64_t> pullSequence{0};
std::atomic<int64_t> pulledFrames{0};
std::atomic<int64_t> lastPullAt{0};

void NotePull(int64_t frames, int64_t at) {
    const uint64_t sequence = pullSequence.load(std::memory_order_relaxed);
    pullSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pulledFrames.store(frames, std::memory_order_relaxed);
    lastPullAt.store(at, std::memory_order_relaxed);
    pullSequence.store(sequence + 2, std::memory_order_release);
}

void SDLCALL Pull(void *, Uint8 *stream, int bytes) {
    const int64_t at = PerformanceCounter();
    const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(pullChannels));
    fillFn(fillUser, reinterpret_cast<float *>(stream), frames);
    NotePull(pulledFrames.load(std::memory_order_relaxed) + frames, at);
}

std::pair<int64_t, int64_t> LastPull() {
    for (;;) {
        const uint64_t sequence = pullSequence.load(std::memory_order_acquire);
        if ((sequence & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        const int64_t frames = pulledFrames.load(std::memory_order_relaxed);
        const int64_t at = lastPullAt.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (pullSequence.load(std::memory_order_relaxed) == sequence)
            return {frames, at};
    }
}

// The latency in force, and whether it is settled and not yet taken.
std::mutex latencyLock;
AudioLatency latencyNow;
bool latencySettled = false;

void Settle(AudioLatency latency) {
    std::lock_guard<std::mutex> guard(latencyLock);
    latencyNow = std::move(latency);
    latencySettled = true;
}

std::string Ms(double frames, int rate) {
    return std::to_string(static_cast<int>(std::lround(frames * 1000.0 / rate))) + " ms";
}

// Asks the sound server, on a thread of its own, how far behind the pulls the listener is.
struct LatencyProbe {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;

    // False when told to stop meanwhile.
    bool Sleep(int ms) {
        std::unique_lock<std::mutex> guard(lock);
        return !wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stop; });
    }
    bool stopping() {
        std::lock_guard<std::mutex> guard(lock);
        return stop;
    }

    void Run(const std::string &driver, int rate, int bufferFrames, int64_t assumed) {
        const std::string assuming =
            "; assuming two buffers (" + Ms(static_cast<double>(assumed), rate) + ")";
        if (driver != "pulseaudio") {
            Settle({assumed, false, false,
                    "Audio latency: the " + driver + " sound driver cannot be asked" + assuming});
            return;
        }
        std::string why;
        ServerLatencyQuery query;
        // The stream settles first (the server fills its buffer at the start).
        if (!query.Connect(500, &why) || !Sleep(400)) {
            Settle({assumed, false, false,
                    "Audio latency: the sound server cannot be asked (" + why + ")" + assuming});
            return;
        }
        const double frequency = static_cast<double>(PerformanceFrequency());
        std::vector<ServerLatencyReading> readings;
        // Readings while blocks are pulled steadily: at the start the server may take
        // seconds of sound at once (a null sink does) and pull nothing until it has played
        // them. Nine readings, within 5 s.
        const double steadyGap = 4.0 * static_cast<double>(bufferFrames) / rate;
        for (int tries = 0; readings.size() < 9 && tries < 200 && !stopping(); ++tries) {
            const auto before = LastPull();
            const int64_t asked = PerformanceCounter();
            ServerLatencyReading r;
            if (!query.ReadOwnStream(200, &r.bufferMicroseconds, &r.sinkMicroseconds, &why))
                break;
            const int64_t answered = PerformanceCounter();
            r.sinceLastPullSeconds =
                (static_cast<double>(asked + answered) / 2.0 - static_cast<double>(before.second)) /
                frequency;
            // A block pulled while the server answered may or may not be in its figure.
            if (before.first > 0 && LastPull() == before && r.sinceLastPullSeconds < steadyGap)
                readings.push_back(r);
            if (!Sleep(25))
                break;
        }
        if (stopping())
            return;
        if (readings.empty()) {
            Settle({assumed, false, false,
                    "Audio latency: the sound server cannot be asked (" +
                        (why.empty() ? std::string("the stream was never pulled steadily") : why) +
                        ")" + assuming});
            return;
        }
        const std::optional<double> frames = LatencyFramesFromReadings(readings, rate, &why);
        if (!frames) {
            Settle(
                {assumed, false, true,
                 "Audio latency: the sound server's answer is ignored (" + why + ")" + assuming});
            return;
        }
        const auto server = static_cast<int64_t>(std::lround(*frames));
        Settle({server, true, false,
                "Audio latency from the sound server: " + Ms(*frames, rate) +
                    " (two buffers would be " + Ms(static_cast<double>(assumed), rate) + ")"});
    }

    void Start(const std::string &driver, int rate, int bufferFrames, int64_t assumed) {
        Stop(); // a probe of a device opened before ends first
        stop = false;
        thread = std::thread([this, driver, rate, bufferFrames, assumed] {
            Run(driver, rate, bufferFrames, assumed);
        });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

LatencyProbe &Probe() {
    static LatencyProbe probe;
    return probe;
}

} // namespace

bool AudioDevice::Open(const AudioFormat &format, AudioFill fill, void *user, std::string *error) {
    if (device != 0)
        return true;
    if (fill == nullptr || format.sampleRate <= 0 || format.channels <= 0 ||
        format.bufferFrames <= 0 || format.bufferFrames > 65535) {
        if (error)
            *error = "no fill function or a bad format";
        return false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error)
                *error = SDL_GetError();
            return false;
        }
        startedSubsystem = true;
    }
    fillFn = fill;
    fillUser = user;
    pullChannels = format.channels;
    opened = AudioDeviceInfo{format.sampleRate, format.channels, format.bufferFrames};
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(format.bufferFrames);
    want.callback = Pull;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants behind the callback.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error)
            *error = SDL_GetError();
        if (startedSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            startedSubsystem = false;
        }
        opened = {};
        return false;
    }
    opened.bufferFrames = have.samples;
    NotePull(0, 0); // the device is paused until it is started below
    const int64_t assumed = 2 * static_cast<int64_t>(opened.bufferFrames);
    {
        std::lock_guard<std::mutex> guard(latencyLock);
        latencyNow = AudioLatency{};
        latencyNow.frames = assumed;
        latencySettled = false;
    }
    SDL_PauseAudioDevice(device, 0);
    const char *driver = SDL_GetCurrentAudioDriver();
    Probe().Start(driver != nullptr ? driver : "unknown", opened.sampleRate, opened.bufferFrames,
                  assumed);
    return true;
}

void AudioDevice::Close() {
    Probe().Stop();
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (startedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSubsystem = false;
    }
    opened = {};
}

bool AudioDevice::isOpen() {
    return device != 0;
}

bool AudioDevice::isRunning() {
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
}

AudioDeviceInfo AudioDevice::info() {
    return opened;
}

AudioLatency AudioDevice::latency() {
    std::lock_guard<std::mutex> guard(latencyLock);
    return device != 0 ? latencyNow : AudioLatency{};
}

std::optional<AudioLatency> AudioDevice::TakeSettledLatency() {
    std::lock_guard<std::mutex> guard(latencyLock);
    if (device == 0 || !latencySettled)
        return std::nullopt;
    latencySettled = false;
    return latencyNow;
}

} // namespace Engine::Platform
