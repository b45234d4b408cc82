// Plays an audio clip on its object: play, pause, stop, volume, loop and a sample-exact time.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {

struct AudioVoice;

// time() is the position of the samples the mixer has actually mixed, so a song clock
// read from it is as exact as the device allows. Sounds started in one frame all start
// on the same sample (at the end of the frame). isPlaying() is false once a clip that
// does not loop has ended, while paused, and when the audio device has stopped.
// Disabling the source (or deactivating its object) stops it.
class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Plain fields, as game code sets them; the source hands them to the mixer when it
    // plays and at the end of every frame. Giving it another clip stops it.
    std::shared_ptr<AudioClip> clip;
    bool mute = false;
    float volume = 1.0f;
    bool loop = false;
    // The volume slider it follows (effects unless it is music).
    AudioGroup group = AudioGroup::Effects;
    // Playback speed with the pitch kept, 0.5 to 1.5 (a time-stretcher plays the clip when
    // it is not 1). time() and every position stay in seconds and samples of the clip, so a
    // clock read from them runs at this rate.
    double rate = 1.0;
    // Starts playing each time the component is enabled (scene start, object shown).
    bool playOnAwake = false;

    // From the start (or from the position SetTime gave while stopped). A clip that is
    // still loading starts as soon as it is decoded.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Plays a clip once over whatever is playing, without touching this source's clip.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const;
    void SetTime(float seconds);
    // The position in samples (48 kHz frames): the next sample to be mixed.
    int64_t timeSamples() const;
    // The position the listener has reached at an engine clock moment (ticks), in samples:
    // what has been mixed less what the sound card still holds, moving smoothly between
    // the card's blocks (exactly the mixed position on the manual backend). It stands at
    // the position a paused source stopped at, and at the start of a run not yet heard.
    double HeardSamplesAt(int64_t ticks) const;
    // The same now, in seconds of the clip: where the music is as the listener hears it.
    float heardTime() const;
    // The engine clock moment (ticks) at which the listener hears this run's sample
    // `sample`; nothing until the run's first block has been mixed.
    std::optional<int64_t> TicksWhenHeard(int64_t sample) const;
    void SetTimeSamples(int64_t frames);
    // A time this source is sent back to again and again (a loop's start): its clip keeps the
    // sound there decoded (AudioClip::KeepReady), and played at another rate the first
    // stretched frames from there are kept (AudioMixer::KeepReady), so the seek plays at once,
    // without decoding or stretching on the audio thread. Negative: none.
    void KeepReady(float seconds);
    // The rate the mixer plays it at now (1 until it has been handed a rate).
    double playbackRate() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Hands every source's fields to the mixer (the audio phase of each frame).
    static void SyncAll();

private:
    AudioVoice &Voice();
    void Sync();

    std::shared_ptr<AudioVoice> voice_;
    std::shared_ptr<AudioClip> voiceClip_;
    unsigned generation_ = 0;
    bool paused_ = false;
};

} // namespace Engine
