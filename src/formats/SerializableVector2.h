// A pair of 32-bit floats: character frame offsets and stage positions, {"x": .., "y": ..}
// in JSON and a two-member class in character files.
#pragma once

namespace Marrowbeat {

struct SerializableVector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const SerializableVector2 &, const SerializableVector2 &) = default;
};

} // namespace Marrowbeat
