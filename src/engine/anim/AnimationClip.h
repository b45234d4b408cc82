// A clip of an animator state: sprite frames at a frame rate, timed events and value curves.
#pragma once

#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// Calls a named operation on the animated object when playback passes `time` (seconds).
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
};

// A value animated over the clip: linear between keys, held outside them.
struct AnimationCurve {
    // Child object as "a/b", empty for the animated object itself.
    std::string path;
    // "position.x", "scale.y", "rotation.z", "color.a", "anchoredPosition.x",
    // "fillAmount", "active", ...
    std::string property;
    // (seconds, value), sorted by time.
    std::vector<std::pair<float, float>> keys;
    bool step = false;

    float Evaluate(float time) const;
};

class AnimationClip final {
public:
    std::string name;
    std::vector<std::shared_ptr<Sprite>> frames;
    float fps = 24.0f;
    bool loop = false;
    // Seconds; <= 0 means frames / fps (or the last curve key or event for a clip without
    // frames).
    float explicitLength = 0.0f;
    std::vector<AnimationEvent> events;
    std::vector<AnimationCurve> curves;

    float length() const;
    // The frame shown at a time in seconds from the clip's start (looping or holding the
    // last frame); -1 without frames.
    int FrameAt(float time) const;
};

} // namespace Engine
