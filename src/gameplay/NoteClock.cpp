#include "gameplay/NoteClock.h"

#include "engine/audio/AudioMixer.h"
#include "engine/time/Clock.h"

#include <cmath>

namespace Marrowbeat {

namespace {
constexpr double kSamplesPerMs = Engine::AudioMixer::kSampleRate / 1000.0;

int64_t FloorMs(double ms) {
    return static_cast<int64_t>(std::floor(ms));
}
} // namespace

void NoteClock::Follow(Engine::AudioSource *music, int64_t leadInMs) {
    music_ = Engine::Handle<Engine::AudioSource>(music);
    following_ = music != nullptr;
    leadInMs_ = leadInMs;
    zeroSamples_.reset();
    zeroTicks_.reset();
    lastMs_ = -static_cast<double>(leadInMs + 1);
}

bool NoteClock::IsRunning() const {
    return following_ || fallback_.IsRunning();
}

void NoteClock::FixZero() const {
    if (zeroSamples_) {
        return;
    }
    const Engine::AudioSource *music = music_.get();
    if (music == nullptr) {
        return;
    }
    const auto lead = static_cast<int64_t>(std::llround(leadInMs_ * kSamplesPerMs));
    const std::optional<int64_t> heardAt = music->TicksWhenHeard(lead);
    if (!heardAt) {
        return;
    }
    // On to the next whole millisecond of the engine clock.
    const int64_t perMsNum = Engine::Clock::Frequency();
    int64_t ms =
        *heardAt >= 0 ? (*heardAt * 1000 + perMsNum - 1) / perMsNum : *heardAt * 1000 / perMsNum;
    int64_t ticks = Engine::Clock::TicksFromMilliseconds(ms);
    while (ticks < *heardAt) {
        ticks = Engine::Clock::TicksFromMilliseconds(++ms);
    }
    zeroTicks_ = ticks;
    // The music may play slower or faster than real time (practice): the engine clock's
    // step from heardAt to the whole millisecond is that many samples of the clip fewer or more.
    zeroSamples_ = static_cast<double>(lead) +
                   static_cast<double>(ticks - *heardAt) * Engine::AudioMixer::kSampleRate /
                       static_cast<double>(perMsNum) * music->playbackRate();
}

double NoteClock::ExactMillisecondsAt(int64_t ticks) const {
    if (!following_) {
        const int64_t now = Engine::Clock::Ticks();
        const int64_t elapsed =
            fallback_.ElapsedTicks() - (fallback_.IsRunning() ? now - ticks : 0);
        return static_cast<double>(elapsed) * 1000.0 /
               static_cast<double>(Engine::Clock::Frequency());
    }
    const Engine::AudioSource *music = music_.get();
    if (music == nullptr) {
        // The music is gone with its object: the clock stands where it was.
        return lastMs_;
    }
    FixZero();
    // Before the first block is mixed nothing is heard; the clock waits just before its
    // lead-in (the zero, once known, is at most one millisecond later than the lead-in).
    const double zero = zeroSamples_ ? *zeroSamples_ : (leadInMs_ + 1) * kSamplesPerMs;
    const double ms = (music->HeardSamplesAt(ticks) - zero) / kSamplesPerMs;
    lastMs_ = ms;
    return ms;
}

int64_t NoteClock::MillisecondsAt(int64_t ticks) const {
    if (!following_) {
        // Exactly the stopwatch's whole milliseconds.
        const int64_t now = Engine::Clock::Ticks();
        const int64_t t = fallback_.ElapsedTicks() - (fallback_.IsRunning() ? now - ticks : 0);
        const int64_t f = Engine::Clock::Frequency();
        return t >= 0 ? t / f * 1000 + (t % f) * 1000 / f
                      : FloorMs(static_cast<double>(t) * 1000.0 / static_cast<double>(f));
    }
    return FloorMs(ExactMillisecondsAt(ticks));
}

int64_t NoteClock::MillisecondsAtNanoseconds(int64_t ns) const {
    return MillisecondsAt(Engine::Clock::TicksFromNanoseconds(ns));
}

int64_t NoteClock::ElapsedMilliseconds() const {
    return MillisecondsAt(Engine::Clock::Ticks());
}

std::optional<int64_t> NoteClock::ZeroTicks() const {
    if (following_) {
        FixZero();
    }
    return zeroTicks_;
}

} // namespace Marrowbeat
