/*
 * Sums the playing voices into one stereo block and keeps the numbers that tie a voice's place in
 * its clip to the stream of mixed frames. Control calls change a voice under the same lock Mix
 * holds while it walks the voices, so no such change lands in the middle of a block. A start goes
 * through QueueStart, then CommitStarts, and only then does Mix take samples. A start, a seek or a
 * rate change opens a new run, whose fields let HeardPosition and StreamFrameOf translate between
 * clip and stream frames.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// A new run of the voice begins at `from` (start, resume, seek); not yet mixed.
void NewRun(AudioVoice &voice, int64_t from) {
    // The caller must hold the mixer's lock and store the voice's position itself. streamStart
    // means nothing while runMixed is false, so readers test that flag first; clearing
    // stretchSought makes the stretcher seek again before the run's first block.
    voice.runStart = from;
    voice.runEnd = from;
    voice.streamStart = 0;
    voice.runMixed = false;
    voice.runOut = 0;
    voice.stretchSought = false;
}

// A stretched voice's block: the stretcher renders it, and the clip position follows the
// frames mixed at the voice's rate. Returns the position after the block.
int64_t MixStretched(AudioVoice &v, float *out, int frames, float gain, int64_t blockStart) {
    const AudioClip &clip = *v.clip;
    const int64_t length = clip.frameCount();
    // The stream frame of a run's start is known only when its first block is mixed, so it is
    // taken here. When CommitStarts has already sent the stretcher to runStart, a second Seek is
    // skipped.
    if (!v.runMixed) {
        v.runMixed = true;
        v.streamStart = blockStart;
        v.runOut = 0;
        if (!v.stretchSought)
            v.stretch->Seek(v.runStart);
    }
    v.stretch->Render(clip, out, frames, gain);
    v.runOut += frames;
    // Computed from the whole run's output rather than added up block by block, so the truncation
    // to whole frames does not accumulate: runStart 48000, runOut 960 and rate 1.5 give 48000 +
    // 1440 = 49440.
    const auto pos =
        v.runStart + static_cast<int64_t>(static_cast<double>(v.runOut) * v.stretch->rate());
    if (pos < length) {
        v.runEnd = pos;
        return pos;
    }
    // For a voice that does not loop, runEnd stays at the clip's end although 0 is returned as the
    // position, so HeardPosition can still follow the listener to the last frame.
    v.runEnd = length;
    if (v.loop) {
        NewRun(v, 0);
    } else {
        v.mixing = false;
        v.finished = true;
    }
    return 0;
}
} // namespace

std::shared_ptr<AudioVoice> AudioMixer::CreateVoice() {
    auto voice = std::make_shared<AudioVoice>();
    std::lock_guard<std::mutex> guard(lock);
    voices.push_back(voice);
    return voice;
}

void AudioMixer::RemoveVoice(const std::shared_ptr<AudioVoice> &voice) {
    std::lock_guard<std::mutex> guard(lock);
    std::erase(voices, voice);
}

void AudioMixer::SetClip(AudioVoice &voice, std::shared_ptr<AudioClip> clip) {
    std::lock_guard<std::mutex> guard(lock);
    voice.clip = std::move(clip);
    voice.mixing = false;
    voice.pendingStart = false;
    voice.finished = false;
    voice.position.store(0);
    NewRun(voice, 0);
}

void AudioMixer::SetVolume(AudioVoice &voice, float volume) {
    std::lock_guard<std::mutex> guard(lock);
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::SetMute(AudioVoice &voice, bool mute) {
    std::lock_guard<std::mutex> guard(lock);
    voice.mute = mute;
}

void AudioMixer::SetLoop(AudioVoice &voice, bool loop) {
    std::lock_guard<std::mutex> guard(lock);
    voice.loop = loop;
}

void AudioMixer::SetPosition(AudioVoice &voice, int64_t frame) {
    std::lock_guard<std::mutex> guard(lock);
    const int64_t frames = voice.clip ? voice.clip->frameCount() : 0;
    // With 1000 frames in the clip, 5000 becomes 999 and a negative request 0. While the length is
    // 0 there is no upper bound; CommitStarts checks the position again before starting.
    frame = std::max<int64_t>(0, frame);
    if (frames > 0)
        frame = std::min(frame, frames - 1);
    voice.position.store(frame);
    NewRun(voice, frame);
    if (voice.clip)
        voice.clip->Prefetch(frame);
}

void AudioMixer::SetRate(AudioVoice &voice, double rate) {
    rate = std::clamp(rate, StretchedPlayback::kMinRate, StretchedPlayback::kMaxRate);
    const bool plain = std::fabs(rate - 1.0) < 1e-9;
    int channels = 2;
    {
        std::lock_guard<std::mutex> guard(lock);
        // A clip whose sides are the same is stretched as one channel (known once loaded:
        // a stretcher made while it loads is made again when it has, before it can play).
        channels = voice.clip && voice.clip->isLoaded() && voice.clip->mono() ? 1 : 2;
        const double current = voice.stretch ? voice.stretch->rate() : 1.0;
        // An unchanged rate must return here, or each AudioSource::Sync would begin a new run. A
        // rate other than 1 can match current only when a stretcher exists, so its pointer is read
        // only then.
        if (std::fabs(current - rate) < 1e-9 && (plain || voice.stretch->channels() == channels)) {
            return;
        }
    }
    // Made here, not on the mixing thread (it allocates); the old one goes after the lock.
    std::unique_ptr<StretchedPlayback> made =
        plain ? nullptr : std::make_unique<StretchedPlayback>(rate, channels);
    std::lock_guard<std::mutex> guard(lock);
    if (made)
        made->KeepStart(voice.keepReady);
    std::swap(voice.stretch, made);
    // Stream frames map to clip frames by the rate, so the old run's numbers cannot serve the new
    // one; a fresh run goes on from the current position.
    NewRun(voice, voice.position.load());
}

void AudioMixer::KeepReady(AudioVoice &voice, int64_t frame) {
    std::lock_guard<std::mutex> guard(lock);
    voice.keepReady = frame < 0 ? -1 : frame;
    if (voice.stretch)
        voice.stretch->KeepStart(voice.keepReady);
}

double AudioMixer::Rate(const AudioVoice &voice) const {
    std::lock_guard<std::mutex> guard(lock);
    return voice.stretch ? voice.stretch->rate() : 1.0;
}

void AudioMixer::QueueStart(AudioVoice &voice, int64_t fromFrame) {
    std::lock_guard<std::mutex> guard(lock);
    voice.mixing = false;
    voice.pendingStart = true;
    voice.finished = false;
    voice.position.store(std::max<int64_t>(0, fromFrame));
    NewRun(voice, voice.position.load());
    if (voice.clip)
        voice.clip->Prefetch(voice.position.load());
}

void AudioMixer::Halt(AudioVoice &voice) {
    std::lock_guard<std::mutex> guard(lock);
    voice.mixing = false;
    voice.pendingStart = false;
}

void AudioMixer::Stop(AudioVoice &voice) {
    std::lock_guard<std::mutex> guard(lock);
    voice.mixing = false;
    voice.pendingStart = false;
    voice.finished = false;
    voice.position.store(0);
    NewRun(voice, 0);
}

void AudioMixer::CommitStarts() {
    std::lock_guard<std::mutex> guard(lock);
    for (auto &v : voices) {
        if (!v->pendingStart || !v->clip)
            continue;
        const auto state = v->clip->loadState();
        if (state == AudioDataLoadState::Loading)
            continue; // starts once decoded
        v->pendingStart = false;
        // A clip that failed or is empty ends at once; marking it finished lets Mix drop a
        // one-shot voice that would otherwise stay in the list.
        if (state != AudioDataLoadState::Loaded || v->clip->frameCount() == 0) {
            v->finished = true;
            continue;
        }
        // A start queued at or past the end wraps to the beginning: frame 1000 of a 1000-frame
        // clip becomes 0. The run must move along with the position.
        if (v->position.load() >= v->clip->frameCount()) {
            v->position.store(0);
            NewRun(*v, 0);
        }
        v->mixing = true;
        // A stretched voice is stretched from its start on the feeding thread from now, so
        // its first block is mostly ready when the mixer comes to it.
        if (v->stretch && !v->runMixed && !v->stretchSought) {
            v->stretch->SeekAhead(v->runStart, v->clip);
            v->stretchSought = true;
        }
    }
}

void AudioMixer::HaltAll() {
    std::lock_guard<std::mutex> guard(lock);
    for (auto &v : voices) {
        v->mixing = false;
        v->pendingStart = false;
    }
}

void AudioMixer::Mix(float *out, int frames) {
    const size_t n = static_cast<size_t>(frames) * kChannels;
    std::fill(out, out + n, 0.0f);
    const float gainMaster = master.load();
    float gainGroup[kAudioGroupCount];
    for (int g = 0; g < kAudioGroupCount; ++g) {
        gainGroup[g] = groupGain[g].load();
    }
    // Only the one thread that mixes (the device's, or the frame loop's) adds to the count.
    const int64_t blockStart = mixedFrames.load();
    std::shared_ptr<const std::vector<int16_t>> held;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto &v : voices) {
            if (!v->mixing)
                continue;
            const AudioClip &clip = *v->clip;
            const int64_t length = clip.frameCount();
            const float *src = clip.floatData();
            const float gain =
                v->mute ? 0.0f : v->volume * gainGroup[static_cast<int>(v->group)] * gainMaster;
            if (v->stretch) {
                v->position.store(MixStretched(*v, out, frames, gain, blockStart),
                                  std::memory_order_relaxed);
                continue;
            }
            int64_t pos = v->position.load(std::memory_order_relaxed);
            if (!v->runMixed) {
                v->runMixed = true;
                // The stream frame at which clip frame 0 would have fallen: a block at 96000 that
                // starts at clip frame 24000 gives 72000.
                v->streamStart = blockStart - pos;
            }
            int done = 0;
            while (done < frames) {
                if (pos >= length) {
                    if (v->loop) {
                        pos = 0;
                        // Around again: a new run from the clip's start.
                        v->runStart = 0;
                        v->runEnd = 0;
                        // With blockStart 96000 and 100 frames already written, the new lap's
                        // frame 0 falls on stream frame 96100.
                        v->streamStart = blockStart + done;
                    } else {
                        v->mixing = false;
                        v->finished = true;
                        pos = 0;
                        break;
                    }
                }
                // Stops at whichever comes first, the block's end or the clip's: with 512 frames
                // to fill and 100 left in the clip, the run is 100 and the loop comes round again.
                int run = static_cast<int>(std::min<int64_t>(frames - done, length - pos));
                float *d = out + static_cast<size_t>(done) * 2;
                if (src == nullptr) {
                    // 16-bit, held whole or a block at a time (streamed): a run to the end of
                    // the block at most.
                    const AudioClip::Run16 got = clip.Frames16(pos, held);
                    // No samples at this position ends the voice; with a run of 0 the loop would
                    // never advance and would hold the lock for good.
                    if (got.frames <= 0) {
                        v->mixing = false;
                        v->finished = true;
                        pos = 0;
                        break;
                    }
                    run = static_cast<int>(std::min<int64_t>(run, got.frames));
                    const float scaled = gain * AudioClip::kFrom16Bit;
                    // Silence skips only the adding; pos and done still move, so a muted voice
                    // keeps its place in time.
                    if (gain != 0.0f) {
                        for (int i = 0; i < run * 2; ++i)
                            d[i] += static_cast<float>(got.samples[i]) * scaled;
                    }
                } else if (gain != 0.0f) {
                    const float *s = src + pos * 2;
                    for (int i = 0; i < run * 2; ++i)
                        d[i] += s[i] * gain;
                }
                done += run;
                pos += run;
                v->runEnd = pos;
            }
            if (v->mixing && pos >= length) {
                // Reached the end exactly at the end of this block.
                pos = 0;
                if (!v->loop) {
                    v->mixing = false;
                    v->finished = true;
                }
            }
            v->position.store(pos, std::memory_order_relaxed);
        }
        std::erase_if(
            voices, [](const std::shared_ptr<AudioVoice> &v) { return v->oneShot && v->finished; });
    }
    // Clamped after all voices are added: 0.8 and 0.7 sum to 1.5 and become 1. Only the caller's
    // buffer is touched, so the lock is no longer needed.
    for (size_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    mixedFrames.fetch_add(frames);
}

void AudioMixer::SetGroup(AudioVoice &voice, AudioGroup group) {
    std::lock_guard<std::mutex> guard(lock);
    voice.group = group;
}

void AudioMixer::SetGroupVolume(AudioGroup group, float volume) {
    groupGain[static_cast<int>(group)].store(std::clamp(volume, 0.0f, 1.0f));
}

float AudioMixer::groupVolume(AudioGroup group) const {
    return groupGain[static_cast<int>(group)].load();
}

void AudioMixer::SetMasterVolume(float volume) {
    master.store(std::clamp(volume, 0.0f, 1.0f));
}

double AudioMixer::HeardPosition(const AudioVoice &voice, double streamFrame) const {
    std::lock_guard<std::mutex> guard(lock);
    if (!voice.runMixed) {
        return static_cast<double>(voice.runStart);
    }
    if (voice.stretch) {
        // A run from clip frame 24000 at stream frame 96000 and rate 1.5 has reached 24300 at
        // stream frame 96200.
        const double at =
            static_cast<double>(voice.runStart) +
            (streamFrame - static_cast<double>(voice.streamStart)) * voice.stretch->rate();
        return std::clamp(at, static_cast<double>(voice.runStart),
                          static_cast<double>(voice.runEnd));
    }
    // What is heard lags behind what is mixed, so early in a run the difference can lie before
    // runStart and is held there.
    return std::clamp(streamFrame - static_cast<double>(voice.streamStart),
                      static_cast<double>(voice.runStart), static_cast<double>(voice.runEnd));
}

// The inverse of HeardPosition without its clamp: a frame not yet mixed gets the stream frame it
// falls on if the run goes on unchanged. At rate 1.5, clip frame 24300 gives 96000 + 300 / 1.5 =
// 96200.
std::optional<double> AudioMixer::StreamFrameOf(const AudioVoice &voice, int64_t clipFrame) const {
    std::lock_guard<std::mutex> guard(lock);
    if (!voice.runMixed) {
        return std::nullopt;
    }
    if (voice.stretch) {
        return static_cast<double>(voice.streamStart) +
               static_cast<double>(clipFrame - voice.runStart) / voice.stretch->rate();
    }
    return static_cast<double>(voice.streamStart + clipFrame);
}

int AudioMixer::StretchedAhead(const AudioVoice &voice) const {
    std::lock_guard<std::mutex> guard(lock);
    return voice.stretch ? voice.stretch->ahead() : 0;
}

std::size_t AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return voices.size();
}

} // namespace Engine
