#include "engine/platform/AudioDevice.h"

#include "engine/audio/AudioMixer.h"

#include <SDL.h>

namespace Engine::Platform {
namespace {

SDL_AudioDeviceID device = 0;
bool startedSubsystem = false;

void SDLCALL Pull(void *user, Uint8 *stream, int bytes) {
    auto *mixer = static_cast<AudioMixer *>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    mixer->Mix(reinterpret_cast<float *>(stream), frames);
}

} // namespace

bool AudioDevice::Open(AudioMixer &mixer, std::string *error) {
    if (device != 0)
        return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error)
                *error = SDL_GetError();
            return false;
        }
        startedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    // 512 frames: about 11 ms a callback, small enough for a tight song clock.
    want.samples = 512;
    want.callback = Pull;
    want.userdata = &mixer;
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
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (startedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSubsystem = false;
    }
}

bool AudioDevice::isOpen() {
    return device != 0;
}

bool AudioDevice::isRunning() {
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
}

} // namespace Engine::Platform
