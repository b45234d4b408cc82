#include "engine/audio/StretchedPlayback.h"

#include "engine/audio/AudioClip.h"
#include "engine/platform/TimeStretcher.h"

#include <algorithm>

namespace Engine {

StretchedPlayback::StretchedPlayback(double rate)
    : rate_(std::clamp(rate, kMinRate, kMaxRate)),
      stretcher_(std::make_unique<Platform::TimeStretcher>(
          AudioClip::frequency(), AudioClip::channels(), rate_, static_cast<std::size_t>(kBlock))) {
    for (int c = 0; c < 2; ++c) {
        in_[c].assign(kBlock, 0.0f);
        outPlanar_[c].assign(kBlock, 0.0f);
    }
    Seek(0);
}

StretchedPlayback::~StretchedPlayback() = default;

void StretchedPlayback::Seek(int64_t clipFrame) {
    stretcher_->Reset();
    // The lead-in the stretcher wants comes from the clip itself where there is some, so a
    // seek into the middle of a song starts without a fade-in.
    feedFrame_ = clipFrame - static_cast<int64_t>(stretcher_->StartPad());
    dropFrames_ = stretcher_->StartDelay();
}

void StretchedPlayback::Feed(const AudioClip &clip, std::size_t frames) {
    frames = std::min<std::size_t>(frames, kBlock);
    const int64_t length = clip.frameCount();
    const float *sf = clip.floatData();
    AudioClip::Run16 run;
    int64_t runFrom = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const int64_t f = feedFrame_ + static_cast<int64_t>(i);
        float l = 0.0f;
        float r = 0.0f;
        if (f >= 0 && f < length && sf != nullptr) {
            l = sf[static_cast<std::size_t>(f) * 2];
            r = sf[static_cast<std::size_t>(f) * 2 + 1];
        } else if (f >= 0 && f < length) {
            // 16-bit, held whole or a block at a time: a new run where the last one ends.
            if (f >= runFrom + run.frames) {
                run = clip.Frames16(f, held_);
                runFrom = f;
            }
            if (f < runFrom + run.frames) {
                const auto at = static_cast<std::size_t>(f - runFrom) * 2;
                l = static_cast<float>(run.samples[at]) * AudioClip::kFrom16Bit;
                r = static_cast<float>(run.samples[at + 1]) * AudioClip::kFrom16Bit;
            }
        }
        in_[0][i] = l;
        in_[1][i] = r;
    }
    const float *planes[2] = {in_[0].data(), in_[1].data()};
    stretcher_->Process(planes, frames);
    feedFrame_ += static_cast<int64_t>(frames);
}

void StretchedPlayback::Render(const AudioClip &clip, float *out, int frames, float gain) {
    int done = 0;
    float *planes[2] = {outPlanar_[0].data(), outPlanar_[1].data()};
    while (done < frames) {
        const std::size_t available = stretcher_->Available();
        if (available == 0) {
            const std::size_t wanted = stretcher_->SamplesRequired();
            Feed(clip, wanted > 0 ? wanted : 256);
            continue;
        }
        if (dropFrames_ > 0) {
            const std::size_t n = std::min({available, dropFrames_, std::size_t{kBlock}});
            dropFrames_ -= stretcher_->Retrieve(planes, n);
            continue;
        }
        const std::size_t n = std::min(
            {available, static_cast<std::size_t>(frames - done), static_cast<std::size_t>(kBlock)});
        const std::size_t got = stretcher_->Retrieve(planes, n);
        float *d = out + static_cast<std::size_t>(done) * 2;
        if (gain != 0.0f) {
            for (std::size_t i = 0; i < got; ++i) {
                d[i * 2] += outPlanar_[0][i] * gain;
                d[i * 2 + 1] += outPlanar_[1][i] * gain;
            }
        }
        done += static_cast<int>(got);
    }
}

} // namespace Engine
