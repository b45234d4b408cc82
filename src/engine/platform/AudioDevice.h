// The sound card: an SDL audio device whose callback pulls 48 kHz float stereo from the mixer.
#pragma once

#include <string>

namespace Engine {
class AudioMixer;
}

namespace Engine::Platform {

class AudioDevice final {
public:
    // Opens the default output device; false (with the reason in *error) when there is none.
    static bool Open(AudioMixer &mixer, std::string *error);
    static void Close();
    static bool isOpen();
    // False once the device has stopped (unplugged, driver gone) after being opened.
    static bool isRunning();
};

} // namespace Engine::Platform
