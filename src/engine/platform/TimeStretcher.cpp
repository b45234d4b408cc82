#include "engine/platform/TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace Engine::Platform {

namespace {
using RB = RubberBand::RubberBandStretcher;

// The finer engine (R3) in real-time mode: it stretches every block by the same amount
// whatever the block holds, so two tracks stretched side by side stay on one time line with
// each other and with the clock that reports them (the faster engine moves its time line
// around transients by several milliseconds, differently for each track).
constexpr RB::Options kOptions = RB::OptionProcessRealTime | RB::OptionEngineFiner |
                                 RB::OptionThreadingNever | RB::OptionChannelsTogether;
// Slowed down, its short window (one window size) costs a third as much and keeps two tracks
// within a millisecond of each other; sped up, the short window moves them apart by up to
// 10 ms, so faster rates keep the standard window.
RB::Options OptionsFor(double rate) {
    return rate < 1.0 ? kOptions | RB::OptionWindowShort : kOptions;
}
} // namespace

struct TimeStretcher::Impl {
    Impl(int sampleRate, int channels, double rate)
        : stretcher(static_cast<std::size_t>(sampleRate), static_cast<std::size_t>(channels),
                    OptionsFor(rate), 1.0 / rate, 1.0) {}
    RB stretcher;
};

TimeStretcher::TimeStretcher(int sampleRate, int channels, double rate, std::size_t maxBlock)
    : impl_(std::make_unique<Impl>(sampleRate, channels, std::clamp(rate, 0.25, 4.0))),
      rate_(std::clamp(rate, 0.25, 4.0)), channels_(channels), maxBlock_(maxBlock) {
    impl_->stretcher.setMaxProcessSize(maxBlock);
}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::Reset() {
    impl_->stretcher.reset();
}

std::size_t TimeStretcher::StartPad() const {
    return impl_->stretcher.getPreferredStartPad();
}

std::size_t TimeStretcher::StartDelay() const {
    return impl_->stretcher.getStartDelay();
}

std::size_t TimeStretcher::SamplesRequired() const {
    return std::min(impl_->stretcher.getSamplesRequired(), maxBlock_);
}

void TimeStretcher::Process(const float *const *input, std::size_t frames) {
    impl_->stretcher.process(input, std::min(frames, maxBlock_), false);
}

std::size_t TimeStretcher::Available() const {
    const int n = impl_->stretcher.available();
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t TimeStretcher::Retrieve(float *const *output, std::size_t frames) {
    return impl_->stretcher.retrieve(output, frames);
}

} // namespace Engine::Platform
