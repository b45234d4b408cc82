// The sound card: an SDL audio device whose callback asks for interleaved float samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Engine::Platform {

// Fills frames * channels interleaved float samples; runs on the audio thread.
using AudioFill = void (*)(void *user, float *samples, int frames);

struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;
    // Frames asked for per callback.
    int bufferFrames = 512;
};

// What the device runs with once open.
struct AudioDeviceInfo {
    int sampleRate = 0;
    int channels = 0;
    // Frames per callback: the device's buffer, the least latency it adds.
    int bufferFrames = 0;
    double bufferSeconds() const {
        return sampleRate > 0 ? static_cast<double>(bufferFrames) / sampleRate : 0.0;
    }
};

// How far behind the pull the listener is, and who says so.
struct AudioLatency {
    // Frames from the moment a block is pulled (the block included) to when its first sample
    // is heard.
    int64_t frames = 0;
    // True when the sound server reported it; false while it is the assumption (two
    // buffers: the block being filled and the one playing).
    bool fromServer = false;
    // True when the server answered with something that is not a latency (ignored).
    bool answerIgnored = false;
    // One line for the log: what the latency is and where it came from (or why the server
    // could not tell).
    std::string note;
};

class AudioDevice final {
public:
    // Opens the default output device and starts calling fill(user, ...); false (with the
    // reason in *error) when there is none. The format is kept exactly: SDL converts to
    // whatever the card wants behind the callback.
    static bool Open(const AudioFormat &format, AudioFill fill, void *user, std::string *error);
    static void Close();
    static bool isOpen();
    // False once the device has stopped (unplugged, driver gone) after being opened.
    static bool isRunning();
    // Zero values while closed.
    static AudioDeviceInfo info();
    // The latency: two buffers at Open, until the sound server (when there is one to ask)
    // has answered a moment later, on a thread of its own.
    static AudioLatency latency();
    // Once per opened device, when the latency is settled (the server answered, or cannot
    // be asked): the latency with its note; nothing before and after.
    static std::optional<AudioLatency> TakeSettledLatency();
};

} // namespace Engine::Platform
