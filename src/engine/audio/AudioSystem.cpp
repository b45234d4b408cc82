#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/PlatformClock.h"
#include "engine/time/Clock.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {
namespace {

struct State {
    AudioMixer mixer;
    AudioBackend backend = AudioBackend::None;
    bool stopped = false;
    // Manual backend: the clock tick it started at and the samples mixed since.
    int64_t baseTicks = 0;
    int64_t mixedSinceBase = 0;
    // The mixer's count at baseTicks: the manual backend's stream frame f is heard at
    // baseTicks + (f - baseMixed) samples' time, exactly.
    int64_t baseMixed = 0;
    std::vector<float> block;
    std::vector<float> *capture = nullptr;
    unsigned generation = 1;
};

State &S() {
    // Never freed: sources destroyed during static destruction at exit still reach it.
    static auto *state = new State();
    return *state;
}

// The sound card's thread asks for the next block.
void FillFromMixer(void *user, float *samples, int frames) {
    // Stamped as the card asks, before mixing: the moment this block's report is about.
    const int64_t stamp = Clock::TicksFromCounter(Platform::PerformanceCounter());
    auto *mixer = static_cast<AudioMixer *>(user);
    mixer->Mix(samples, frames);
    AudioSystem::deviceClock().OnBlockMixed(stamp, mixer->framesMixed());
}

} // namespace

void AudioSystem::ContinueOnFrameClock() {
    State &s = S();
    if (s.backend != AudioBackend::Device)
        return;
    // Where the listener was, read before the device (and its clock's reports) go.
    const int64_t now = Clock::Ticks();
    const double heard = StreamFramesHeardAt(now);
    Platform::AudioDevice::Close();
    // The manual backend takes over from that moment and position: it mixes again once
    // the clock has passed what the device had already been given.
    s.backend = AudioBackend::Manual;
    s.baseTicks = now;
    s.baseMixed = std::min(s.mixer.framesMixed(), static_cast<int64_t>(std::floor(heard)));
    s.mixedSinceBase = s.mixer.framesMixed() - s.baseMixed;
}

void AudioSystem::Init(AudioBackend wanted) {
    State &s = S();
    Shutdown();
    s.stopped = false;
    s.baseTicks = Clock::Ticks();
    s.mixedSinceBase = 0;
    s.baseMixed = s.mixer.framesMixed();
    if (wanted == AudioBackend::Device) {
        deviceClock().Reset(Clock::Frequency());
        std::string error;
        Platform::AudioFormat format;
        format.sampleRate = AudioMixer::kSampleRate;
        format.channels = AudioMixer::kChannels;
        // 512 frames: about 11 ms a callback, small enough for a tight song clock.
        format.bufferFrames = 512;
        if (Platform::AudioDevice::Open(format, &FillFromMixer, &s.mixer, &error)) {
            const Platform::AudioDeviceInfo info = Platform::AudioDevice::info();
            // Two buffers (the block being filled and the one playing) until the sound
            // server says what it holds, a moment later (BeginFrame takes that in). What
            // nobody reports is the player's audio offset.
            deviceClock().SetLatencyFrames(Platform::AudioDevice::latency().frames);
            Log::Info("Audio device: " + std::to_string(info.sampleRate) + " Hz, " +
                      std::to_string(info.bufferFrames) + " frames a buffer (" +
                      std::to_string(static_cast<int>(info.bufferSeconds() * 1000.0 + 0.5)) +
                      " ms)");
            s.backend = AudioBackend::Device;
            return;
        }
        Log::Warning("No audio device could be opened (" + error +
                     "); mixing silently in step with the frame clock");
        wanted = AudioBackend::Manual;
    }
    s.backend = wanted;
}

void AudioSystem::Shutdown() {
    State &s = S();
    if (s.backend == AudioBackend::Device)
        Platform::AudioDevice::Close();
    s.mixer.HaltAll();
    s.backend = AudioBackend::None;
    s.capture = nullptr;
    ++s.generation;
}

AudioOutputInfo AudioSystem::outputInfo() {
    if (S().backend == AudioBackend::Device)
        return Platform::AudioDevice::info();
    return {};
}

AudioBackend AudioSystem::backend() {
    return S().backend;
}
AudioMixer &AudioSystem::mixer() {
    return S().mixer;
}

void AudioSystem::BeginFrame() {
    State &s = S();
    if (s.stopped)
        return;
    if (s.backend == AudioBackend::Device) {
        if (std::optional<Platform::AudioLatency> settled =
                Platform::AudioDevice::TakeSettledLatency()) {
            deviceClock().SetLatencyFrames(settled->frames);
            if (settled->answerIgnored)
                Log::Warning(settled->note);
            else
                Log::Info(settled->note);
        }
        if (Platform::AudioDevice::isRunning())
            return;
        Log::Warning("The audio device or sound server went away; the music goes on silently "
                     "in step with the frame clock");
        ContinueOnFrameClock();
    }
    if (s.backend != AudioBackend::Manual)
        return;
    const int64_t ticks = Clock::Ticks() - s.baseTicks;
    const int64_t frequency = Clock::Frequency();
    if (ticks < 0) {
        // The clock was reset: count from here.
        s.baseTicks = Clock::Ticks();
        s.mixedSinceBase = 0;
        s.baseMixed = s.mixer.framesMixed();
        return;
    }
    // Integer maths when the clock's rate is a multiple of the sample rate (the manual
    // clock's is), so no fraction of a sample is ever lost.
    const int64_t target =
        frequency % AudioMixer::kSampleRate == 0
            ? ticks / (frequency / AudioMixer::kSampleRate)
            : static_cast<int64_t>(static_cast<double>(ticks) / static_cast<double>(frequency) *
                                   AudioMixer::kSampleRate);
    if (target > s.mixedSinceBase) {
        const int64_t frames = target - s.mixedSinceBase;
        s.mixedSinceBase = target;
        MixManual(frames);
    }
}

void AudioSystem::MixManual(int64_t frames) {
    State &s = S();
    if (s.stopped)
        return;
    constexpr int64_t kChunk = 4096;
    while (frames > 0) {
        const int n = static_cast<int>(std::min(frames, kChunk));
        s.block.resize(static_cast<size_t>(n) * AudioMixer::kChannels);
        s.mixer.Mix(s.block.data(), n);
        if (s.capture)
            s.capture->insert(s.capture->end(), s.block.begin(), s.block.end());
        frames -= n;
    }
}

void AudioSystem::EndFrame() {
    State &s = S();
    s.mixer.SetMasterVolume(AudioListener::volume);
    s.mixer.SetGroupVolume(AudioGroup::Music, AudioListener::musicVolume);
    s.mixer.SetGroupVolume(AudioGroup::Effects, AudioListener::effectsVolume);
    if (s.stopped || s.backend == AudioBackend::None)
        return;
    s.mixer.CommitStarts();
}

bool AudioSystem::isRunning() {
    const State &s = S();
    return s.backend != AudioBackend::None && !s.stopped;
}

void AudioSystem::StopDevice() {
    State &s = S();
    s.stopped = true;
    s.mixer.HaltAll();
}

void AudioSystem::SetCapture(std::vector<float> *sink) {
    S().capture = sink;
}
int64_t AudioSystem::framesMixed() {
    return S().mixer.framesMixed();
}
unsigned AudioSystem::generation() {
    return S().generation;
}

AudioClock &AudioSystem::deviceClock() {
    // Never freed, like the state: the device thread may still report while the process ends.
    static auto *clock = new AudioClock(AudioMixer::kSampleRate, Clock::Frequency());
    return *clock;
}

double AudioSystem::StreamFramesHeardAt(int64_t ticks) {
    const State &s = S();
    switch (s.backend) {
    case AudioBackend::Manual: {
        // Mixed in step with the clock: every sample is heard at its own moment, exactly.
        const int64_t frequency = Clock::Frequency();
        const int64_t since = ticks - s.baseTicks;
        if (frequency % AudioMixer::kSampleRate == 0) {
            const int64_t per = frequency / AudioMixer::kSampleRate;
            return static_cast<double>(s.baseMixed + since / per) +
                   static_cast<double>(since % per) / static_cast<double>(per);
        }
        return static_cast<double>(s.baseMixed) + static_cast<double>(since) /
                                                      static_cast<double>(frequency) *
                                                      AudioMixer::kSampleRate;
    }
    case AudioBackend::Device: {
        AudioClock &clock = deviceClock();
        const double heard = clock.FramesHeardAt(ticks);
        if (!clock.hasReports()) {
            // No block reported yet: what has been mixed, less what the device holds.
            return static_cast<double>(
                std::max<int64_t>(0, s.mixer.framesMixed() - clock.latencyFrames()));
        }
        return heard;
    }
    case AudioBackend::None:
        break;
    }
    return 0.0;
}

int64_t AudioSystem::TicksWhenStreamHeard(double streamFrame) {
    const State &s = S();
    const auto frequency = static_cast<double>(Clock::Frequency());
    if (s.backend == AudioBackend::Manual) {
        return s.baseTicks +
               static_cast<int64_t>(std::llround((streamFrame - static_cast<double>(s.baseMixed)) *
                                                 frequency / AudioMixer::kSampleRate));
    }
    const int64_t now = Clock::Ticks();
    return now + static_cast<int64_t>(std::llround((streamFrame - StreamFramesHeardAt(now)) *
                                                   frequency / AudioMixer::kSampleRate));
}

} // namespace Engine
