/*
 * Gives a game object a voice in the mixer and keeps it in step with the object's public fields.
 * Those fields reach the mixer when Sync copies them, which Play, UnPause and SetTimeSamples do
 * first and SyncAll does across the list of live sources. A voice is made on first use and belongs
 * to one generation of the audio system; readers check the generation and answer with a default
 * when it has passed.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {
namespace {

std::vector<AudioSource *> &Sources() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *sources = new std::vector<AudioSource *>();
    return *sources;
}

} // namespace

AudioSource::AudioSource() {
    Sources().push_back(this);
}

AudioSource::~AudioSource() {
    std::erase(Sources(), this);
    if (voice_)
        AudioSystem::mixer().RemoveVoice(voice_);
}

AudioVoice &AudioSource::Voice() {
    // A backend restart (tests bring the engine up and down) forgets the old voices.
    if (!voice_ || generation_ != AudioSystem::generation()) {
        if (voice_)
            AudioSystem::mixer().RemoveVoice(voice_);
        voice_ = AudioSystem::mixer().CreateVoice();
        // The new voice has no clip yet; forgetting the old one makes the next Sync hand it over
        // again.
        voiceClip_.reset();
        generation_ = AudioSystem::generation();
    }
    return *voice_;
}

void AudioSource::Sync() {
    AudioMixer &mixer = AudioSystem::mixer();
    AudioVoice &v = Voice();
    // Only on a change, as SetClip stops and rewinds the voice. It also comes before SetRate,
    // which picks the stretcher's channels from the voice's clip.
    if (voiceClip_ != clip) {
        voiceClip_ = clip;
        paused_ = false;
        mixer.SetClip(v, clip);
    }
    mixer.SetVolume(v, volume);
    mixer.SetMute(v, mute);
    mixer.SetLoop(v, loop);
    mixer.SetGroup(v, group);
    mixer.SetRate(v, rate);
}

void AudioSource::Play() {
    Sync();
    paused_ = false;
    if (!clip) {
        Log::Warning("AudioSource on " + gameObject().name + ": Play without a clip");
        return;
    }
    if (clip->loadState() == AudioDataLoadState::Failed) {
        Log::Warning("AudioSource on " + gameObject().name + ": the clip " + clip->name() +
                     " failed to load and cannot play");
        return;
    }
    AudioVoice &v = Voice();
    // Play always starts over, unless a position was set while stopped.
    const bool stopped = !v.mixing && !v.pendingStart;
    // A halted voice counts as stopped, so one paused at 24000 goes on from there, while one
    // playing at 24000 starts again at 0.
    const int64_t from = stopped ? v.position.load() : 0;
    AudioSystem::mixer().QueueStart(v, from);
}

void AudioSource::Pause() {
    AudioVoice &v = Voice();
    // Only a voice that was playing or queued is marked paused; otherwise UnPause would start a
    // source that had been stopped.
    if (v.mixing || v.pendingStart) {
        AudioSystem::mixer().Halt(v);
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    Sync();
    paused_ = false;
    AudioVoice &v = Voice();
    AudioSystem::mixer().QueueStart(v, v.position.load());
}

void AudioSource::Stop() {
    paused_ = false;
    AudioSystem::mixer().Stop(Voice());
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot || shot->loadState() == AudioDataLoadState::Failed)
        return;
    AudioMixer &mixer = AudioSystem::mixer();
    auto v = mixer.CreateVoice();
    // The mixer alone keeps this voice once the function returns, so Stop and later volume changes
    // on the source do not reach it. Loop stays off so that it finishes and is dropped.
    v->oneShot = true;
    mixer.SetClip(*v, std::move(shot));
    mixer.SetVolume(*v, volume * volumeScale);
    mixer.SetMute(*v, mute);
    mixer.SetGroup(*v, group);
    mixer.QueueStart(*v, 0);
}

bool AudioSource::isPlaying() const {
    if (!voice_ || generation_ != AudioSystem::generation())
        return false;
    if (!AudioSystem::isRunning())
        return false;
    // A queued start counts, so a source whose clip is still loading already reads as playing.
    return voice_->mixing || voice_->pendingStart;
}

int64_t AudioSource::timeSamples() const {
    if (!voice_ || generation_ != AudioSystem::generation())
        return 0;
    return voice_->position.load();
}

double AudioSource::HeardSamplesAt(int64_t ticks) const {
    if (!voice_ || generation_ != AudioSystem::generation())
        return 0.0;
    return AudioSystem::mixer().HeardPosition(*voice_, AudioSystem::StreamFramesHeardAt(ticks));
}

std::optional<int64_t> AudioSource::TicksWhenHeard(int64_t sample) const {
    if (!voice_ || generation_ != AudioSystem::generation())
        return std::nullopt;
    const std::optional<double> at = AudioSystem::mixer().StreamFrameOf(*voice_, sample);
    if (!at)
        return std::nullopt;
    return AudioSystem::TicksWhenStreamHeard(*at);
}

double AudioSource::playbackRate() const {
    if (!voice_ || generation_ != AudioSystem::generation())
        return 1.0;
    return AudioSystem::mixer().Rate(*voice_);
}

float AudioSource::heardTime() const {
    return static_cast<float>(HeardSamplesAt(Clock::Ticks()) / AudioMixer::kSampleRate);
}

float AudioSource::time() const {
    return static_cast<float>(static_cast<double>(timeSamples()) / AudioMixer::kSampleRate);
}

void AudioSource::SetTimeSamples(int64_t frames) {
    // Sync comes first: a clip swapped since the last one would otherwise rewind the voice later
    // and lose this position.
    Sync();
    AudioSystem::mixer().SetPosition(Voice(), frames);
}

void AudioSource::KeepReady(float seconds) {
    if (!std::isfinite(seconds))
        return;
    // 1.5 seconds gives frame 72000; a negative time gives -1, which means no frame.
    const int64_t frame =
        seconds < 0.0f ? -1
                       : static_cast<int64_t>(
                             std::llround(static_cast<double>(seconds) * AudioMixer::kSampleRate));
    Sync();
    AudioSystem::mixer().KeepReady(Voice(), frame);
    if (clip)
        clip->KeepReady(frame);
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds))
        return;
    SetTimeSamples(
        static_cast<int64_t>(std::llround(static_cast<double>(seconds) * AudioMixer::kSampleRate)));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip)
        Play();
}

// Stop would make a voice if there were none, so a source without a current one is left alone.
void AudioSource::OnDisable() {
    // A source on an object that is switched off falls silent, like any of its behaviour.
    if (voice_ && generation_ == AudioSystem::generation())
        Stop();
}

void AudioSource::OnDestroy() {
    if (voice_) {
        AudioSystem::mixer().RemoveVoice(voice_);
        voice_.reset();
    }
}

void AudioSource::SyncAll() {
    for (AudioSource *s : Sources()) {
        // Sync would create a voice, so a source with neither voice nor clip is passed over.
        if (s->voice_ || s->clip)
            s->Sync();
    }
}

} // namespace Engine
