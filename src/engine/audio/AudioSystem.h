// Chooses the audio backend (sound card or manual), owns the mixer and runs its frame steps.
#pragma once

#include "engine/platform/AudioDevice.h"

#include <cstdint>
#include <vector>

namespace Engine {

class AudioClock;
class AudioMixer;

enum class AudioBackend {
    // Nothing opened yet: sources queue starts, but nothing is mixed.
    None,
    // The SDL audio device pulls samples on its own thread.
    Device,
    // Samples are mixed in step with the frame clock: exactly the samples of each step.
    // Used headless and in tests, and when a window has no sound card.
    Manual,
};

// The sound card's format once open: sample rate, channels, and the frames of each buffer it
// asks for (bufferSeconds(): the least output latency the buffer adds).
using AudioOutputInfo = Platform::AudioDeviceInfo;

class AudioSystem final {
public:
    // Device falls back to Manual (with a warning) when no sound card can be opened.
    static void Init(AudioBackend wanted);
    static void Shutdown();
    static AudioBackend backend();
    // The open sound card's format; zeros for the manual backend and when none is open.
    static AudioOutputInfo outputInfo();
    static AudioMixer &mixer();

    // Start of a frame: the manual backend mixes every sample up to the engine clock's
    // current time (so 1/60 s steps mix exactly 800 samples each); the device backend
    // checks that the device still runs.
    static void BeginFrame();
    // Manual backend: mixes this many samples at once (tests, benchmarks).
    static void MixManual(int64_t frames);
    // End of a frame: applies the master volume and starts every sound queued this frame,
    // all on the same sample.
    static void EndFrame();

    // False when there is no backend or the device has stopped: sources then report that
    // they are not playing.
    static bool isRunning();
    // Stops every sound and mixes nothing more (tests).
    static void StopDevice();
    // The sound card or sound server went away (BeginFrame finds it so, or a test says
    // so): it is closed and the manual backend goes on from the position the listener had
    // reached, in step with the frame clock, so that music positions, the note clock and
    // the song's end keep moving. Nothing when the device backend is not in use.
    static void ContinueOnFrameClock();

    // Manual backend: appends every mixed sample (interleaved stereo) to sink; nullptr stops.
    static void SetCapture(std::vector<float> *sink);
    // Samples mixed so far by the current backend.
    static int64_t framesMixed();
    // Bumped whenever the backend stops or restarts; sources use it to forget old voices.
    static unsigned generation();

    // The stream frame the listener has reached at an engine clock moment (ticks): the
    // manual backend's is exact; the sound card's comes from the blocks it has taken and
    // its latency (AudioClock). 0 with no backend.
    static double StreamFramesHeardAt(int64_t ticks);
    // The other way round: the engine clock moment (ticks) at which the listener reaches a
    // stream frame (exact on the manual backend, estimated from now on the sound card).
    static int64_t TicksWhenStreamHeard(double streamFrame);
    // The sound card's clock (reports come from the device thread).
    static AudioClock &deviceClock();
};

} // namespace Engine
