// A stage folder's stage.json: the Level record, its scenery pieces and their JSON form.
#pragma once

#include "formats/SerializableVector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// The front-most sorting order a stage's pieces and singers get: the note field draws from
// 100 up and the HUD over everything, so no stage effect covers either.
constexpr int32_t kStageFrontLayer = 99;

// One scenery piece: a still image, or (hasAnimation) a sprite sheet that bops on the beat.
struct ExportableLevelObject {
    SerializableVector2 _position; // world position of the image's bottom-left corner
    SerializableVector2 _scale;    // 0, 0 when absent: such a piece is not visible
    int32_t layer = 0;         // sorting order; higher draws in front (kStageFrontLayer at most)
    int32_t defID = 0;         // index of the run played on every beat
    bool hasAnimation = false; // an atlas <image name without extension>.xml lies beside it
    std::string imageName;     // file name inside the stage folder
};

struct Level {
    std::string levelName = "Sus Stage";
    std::string stagePath;
    std::vector<ExportableLevelObject> levelObjects;
    SerializableVector2 bfPos;
    SerializableVector2 gfPos;
    SerializableVector2 enemyPos;
    SerializableVector2 enemyCamPos;
    SerializableVector2 bfCamPos;

    // Any key order and white space; unknown keys are ignored and missing (or null) keys keep
    // their defaults. Throws FormatError for text that is not JSON, a root that is not an
    // object, or a value of the wrong type (the error names the file and the key path).
    static Level FromJson(std::string_view text, const std::string &sourceName = "stage.json");
    static Level Load(const std::string &path);

    // Compact JSON, keys in declaration order.
    std::string ToJson() const;
};

} // namespace Marrowbeat
