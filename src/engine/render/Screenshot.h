// Reads the frame back from the renderer and writes it as a PNG file.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A frame read back from the renderer: RGBA rows from the top.
struct CapturedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // x from the left, y from the top, as on screen.
    Color At(int x, int y) const;
};

class Screenshot final {
public:
    // The frame last drawn (call after RenderFrame, before the next frame starts drawing);
    // nothing when there is no renderer.
    static std::optional<CapturedFrame> Capture();
    // Capture() written as PNG; false, with an error line in the log, when it fails.
    static bool Save(const std::string &path);
};

} // namespace Engine
