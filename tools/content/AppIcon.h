// The game's application icon at the sizes desktops ask for (icons/marrowbeat-N.png).
#pragma once

#include <filesystem>

namespace Marrowbeat::Content {

class AppIcon final {
public:
    // The sizes written, in pixels: a square each.
    static constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

    // Writes assets/icons/marrowbeat-<size>.png for every size, each drawn at its own size.
    static void Write(const std::filesystem::path &assets);
};

} // namespace Marrowbeat::Content
