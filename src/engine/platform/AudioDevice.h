// The sound card: an SDL audio device whose callback asks for interleaved float samples.
#pragma once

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
};

} // namespace Engine::Platform
