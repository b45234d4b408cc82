/*
 * Answers what a clip shows at a time in seconds, and how long it lasts, without changing the
 * clip.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty())
        return 0.0f;
    if (time <= keys.front().first)
        return keys.front().second;
    if (time >= keys.back().first)
        return keys.back().second;
    // Finds the first key later than time. The returns above leave a time between the first and
    // last key, so the key before it exists too.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](float t, const std::pair<float, float> &k) { return t < k.first; });
    const auto &b = *it;
    const auto &a = *(it - 1);
    if (step || b.first <= a.first)
        return a.second;
    // Keys (1, 10) and (3, 20) at time 2 give t = 0.5 and the value 15.
    const float t = (time - a.first) / (b.first - a.first);
    return a.second + (b.second - a.second) * t;
}

float AnimationClip::length() const {
    if (explicitLength > 0.0f)
        return explicitLength;
    // 12 frames at 24 fps last 0.5 seconds; curves and events are then not consulted.
    if (!frames.empty())
        return static_cast<float>(frames.size()) / (fps > 0.0f ? fps : 24.0f);
    float end = 0.0f;
    for (const auto &c : curves) {
        if (!c.keys.empty())
            end = std::max(end, c.keys.back().first);
    }
    for (const auto &e : events)
        end = std::max(end, e.time);
    return end;
}

int AnimationClip::FrameAt(float time) const {
    const int n = static_cast<int>(frames.size());
    if (n == 0)
        return -1;
    const float rate = fps > 0.0f ? fps : 24.0f;
    // The small bias keeps a time computed as k / fps on frame k despite rounding.
    const double index = std::floor(static_cast<double>(std::max(0.0f, time)) * rate + 1e-4);
    // With 4 frames, index 5 shows frame 1 when looping and frame 3 otherwise.
    if (loop)
        return static_cast<int>(std::fmod(index, static_cast<double>(n)));
    return static_cast<int>(std::min(index, static_cast<double>(n - 1)));
}

} // namespace Engine
