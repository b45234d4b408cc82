#include "engine/platform/ServerClock.h"

#include <algorithm>

namespace Engine::Platform {

int64_t ServerClock::Unwrap(uint32_t serverMs) {
    if (started_) {
        // The difference as a signed 32-bit count handles the wrap both ways.
        const auto step = static_cast<int32_t>(serverMs - lastServer_);
        unwrappedMs_ += step;
    } else {
        unwrappedMs_ = serverMs;
    }
    lastServer_ = serverMs;
    return unwrappedMs_;
}

void ServerClock::Observe(uint32_t serverMs, int64_t takenNs) {
    const int64_t before = unwrappedMs_;
    const bool wasStarted = started_;
    const int64_t ms = Unwrap(serverMs);
    const int64_t sample = takenNs - ms * 1'000'000;
    if (!wasStarted || before - ms > kBackMs) {
        started_ = true;
        offsetNs_ = sample;
        offsetAt_ = takenNs;
        return;
    }
    if (sample <= offsetNs_) {
        offsetNs_ = sample;
        offsetAt_ = takenNs;
        return;
    }
    // Later than the estimate: a late event, or the server's clock slower than ours.
    const int64_t since = std::max<int64_t>(0, takenNs - offsetAt_);
    const int64_t creep = std::min(since / 1000 * kCreepNsPerSecond / 1'000'000, kCreepMostNs);
    if (creep > 0) {
        offsetNs_ = std::min(sample, offsetNs_ + creep);
        offsetAt_ = takenNs;
    }
}

int64_t ServerClock::Map(uint32_t serverMs, int64_t takenNs) {
    Observe(serverMs, takenNs);
    // The event happened somewhere in its millisecond: its middle.
    const int64_t at = unwrappedMs_ * 1'000'000 + offsetNs_ + 500'000;
    return std::min(at, takenNs);
}

} // namespace Engine::Platform
