/*
 * Keeps one output device open and lets SDL's audio thread draw samples from the caller's fill
 * function. Open stores that function and the channel count, opens the device and unpauses it;
 * from then on Pull turns each request for bytes into frames and passes it on. Close stops this
 * and resets the state, so that Open can run again with another format. The state belongs to the
 * file, not to an object, so the whole program shares one device.
 */
#include "engine/platform/AudioDevice.h"

#include <SDL.h>

namespace Engine::Platform {
namespace {

SDL_AudioDeviceID device = 0;
bool startedSubsystem = false;
AudioFill fillFn = nullptr;
void *fillUser = nullptr;
AudioDeviceInfo opened;
// Read by the audio thread; set before the device starts.
int pullChannels = 2;

void SDLCALL Pull(void *, Uint8 *stream, int bytes) {
    // With two channels, a request for 4096 bytes is 4096 / (4 * 2) = 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(pullChannels));
    fillFn(fillUser, reinterpret_cast<float *>(stream), frames);
}

} // namespace

bool AudioDevice::Open(const AudioFormat &format, AudioFill fill, void *user, std::string *error) {
    // A device that is already open keeps its first format and fill function; the new arguments
    // are ignored.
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
    // Pull reads these without a lock, so they are in place before the device exists.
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
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    // True only when Open started the subsystem itself; audio begun elsewhere keeps running.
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

} // namespace Engine::Platform
