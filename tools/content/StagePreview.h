// Composes a 1280 × 720 picture of a generated stage with its singers, the way the game's
// camera frames it, so the art can be looked at without running the game.
#pragma once

#include <filesystem>
#include <string>

namespace Marrowbeat::Content {

class StagePreview final {
public:
    // `camX`, `camY`: the camera's centre in world units (orthographic size 3.6).
    static void Write(const std::filesystem::path &assets, const std::string &scene,
                      const std::filesystem::path &png, double camX = 0.0, double camY = 0.3);
    // Every stage of the week table side by side, a third of their size.
    static void WriteContactSheet(const std::filesystem::path &assets,
                                  const std::filesystem::path &png);
};

} // namespace Marrowbeat::Content
