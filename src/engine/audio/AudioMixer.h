// The game's software mixer: voices of decoded clips summed into 48 kHz float stereo.
#pragma once

#include "engine/audio/StretchedPlayback.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Engine {

class AudioClip;

// Which volume slider a sound follows besides the master volume.
enum class AudioGroup { Effects = 0, Music = 1 };
inline constexpr int kAudioGroupCount = 2;

// One playing (or ready) sound inside the mixer. The main thread changes it through the
// mixer; the mixing thread reads it under the mixer's lock. Its position is also readable
// without the lock, so time() never waits on the audio thread.
struct AudioVoice final {
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool mute = false;
    bool loop = false;
    AudioGroup group = AudioGroup::Effects;
    // Mixing: the voice takes samples. Pending: it starts with the next batch of starts.
    std::atomic<bool> mixing{false};
    std::atomic<bool> pendingStart{false};
    // Set by the mixer when a clip that does not loop reaches its end.
    std::atomic<bool> finished{false};
    // A one-shot voice is dropped by the mixer when it finishes.
    bool oneShot = false;
    std::atomic<int64_t> position{0};
    // The current run (from a start, a resume or a seek on), under the mixer's lock: the
    // position it began at, the furthest position mixed, and the stream frame at which
    // the voice's frame 0 would have been mixed; set once the run's first block is mixed.
    int64_t runStart = 0;
    int64_t runEnd = 0;
    // A stretched voice (rate not 1) counts its run in stretched frames: streamStart is the
    // stream frame its runStart is heard at, and runOut the frames mixed since.
    int64_t streamStart = 0;
    bool runMixed = false;
    std::unique_ptr<StretchedPlayback> stretch;
    int64_t runOut = 0;
    // The stretcher was moved to runStart when the run was started (stretching ahead since).
    bool stretchSought = false;
    // A clip frame the voice is sent back to again and again (KeepReady), or -1.
    int64_t keepReady = -1;
};

class AudioMixer final {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioMixer() = default;
    AudioMixer(const AudioMixer &) = delete;
    AudioMixer &operator=(const AudioMixer &) = delete;

    std::shared_ptr<AudioVoice> CreateVoice();
    void RemoveVoice(const std::shared_ptr<AudioVoice> &voice);

    // Every change below takes the lock once; none blocks longer than one mix call.
    void SetClip(AudioVoice &voice, std::shared_ptr<AudioClip> clip);
    void SetVolume(AudioVoice &voice, float volume);
    void SetMute(AudioVoice &voice, bool mute);
    void SetLoop(AudioVoice &voice, bool loop);
    void SetGroup(AudioVoice &voice, AudioGroup group);
    void SetPosition(AudioVoice &voice, int64_t frame);
    // Plays the voice at rate times its speed with the pitch kept (StretchedPlayback's
    // range; 1 plays the clip's own samples). Its position stays in frames of the clip.
    // Makes the stretcher on the calling thread (again when the clip turns out to be one
    // channel, see AudioClip::mono); a playing voice goes on from where it is.
    void SetRate(AudioVoice &voice, double rate);
    double Rate(const AudioVoice &voice) const;
    // A clip frame the voice is sent back to again and again (a loop's start): played
    // stretched, the first frames from there are kept for the next time
    // (StretchedPlayback::KeepStart). Negative: none.
    void KeepReady(AudioVoice &voice, int64_t frame);
    // Queues a start at the given frame; QueueStart'ed voices begin together in
    // CommitStarts, so sounds started in one game frame start on the same sample.
    void QueueStart(AudioVoice &voice, int64_t fromFrame);
    void Halt(AudioVoice &voice); // stops taking samples, keeps the position
    void Stop(AudioVoice &voice); // stops and rewinds
    // Starts every queued voice whose clip has finished loading.
    void CommitStarts();
    // Stops every voice: the device went away.
    void HaltAll();

    // Adds frames of every mixing voice into out (interleaved stereo, frames*2 floats),
    // overwriting it; applies the group and master volumes and clamps to [-1, 1].
    void Mix(float *out, int frames);

    void SetMasterVolume(float volume);
    float masterVolume() const { return master.load(); }
    // A group's volume, applied on top of each voice's own and the master volume.
    void SetGroupVolume(AudioGroup group, float volume);
    float groupVolume(AudioGroup group) const;

    // Frames mixed since the mixer was made (the device clock).
    int64_t framesMixed() const { return mixedFrames.load(); }
    // Where in its clip the voice's listener is once the stream has been heard up to
    // streamFrame (see AudioClock): inside the current run, never before its start nor
    // past what was mixed of it, so a paused voice reads the position it stopped at.
    double HeardPosition(const AudioVoice &voice, double streamFrame) const;
    // The stream frame at which the voice's clip frame `clipFrame` is heard in its current
    // run (before the run for frames before its start), once the run's first block has been
    // mixed.
    std::optional<double> StreamFrameOf(const AudioVoice &voice, int64_t clipFrame) const;
    std::size_t voiceCount() const;
    // Frames stretched ahead for a stretched voice, waiting to be mixed (0 for others).
    int StretchedAhead(const AudioVoice &voice) const;

private:
    mutable std::mutex lock;
    std::vector<std::shared_ptr<AudioVoice>> voices;
    std::atomic<float> master{1.0f};
    std::atomic<float> groupGain[kAudioGroupCount] = {1.0f, 1.0f};
    std::atomic<int64_t> mixedFrames{0};
};

} // namespace Engine
