// A small fixed-seed random source, so the generated content is the same on every run.
#pragma once

#include <cstdint>

namespace Marrowbeat::Content {

// splitmix64: portable and fully specified, unlike the standard distributions.
class Rng final {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [lo, hi].
    int Range(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool Chance(double p) { return Unit() < p; }
    // Uniform in [-1, 1), for noise.
    float Noise() { return static_cast<float>(Unit() * 2.0 - 1.0); }

private:
    uint64_t state_;
};

} // namespace Marrowbeat::Content
