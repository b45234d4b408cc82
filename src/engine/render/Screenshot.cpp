/*
 * Copies the drawn frame out of the render device into a CapturedFrame, which can be sampled by
 * pixel or written as a PNG. Save goes through Capture, so both depend on the frame still being
 * there to read.
 */
#include "engine/render/Screenshot.h"

#include "engine/log/Log.h"
#include "engine/platform/RenderDevice.h"

namespace Engine {

Color CapturedFrame::At(int x, int y) const {
    // Tested while x and y are still signed: cast to size_t, a negative value would become a huge
    // offset.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return Color::clear();
    // With a width of 1280, pixel (2, 1) starts at byte (1280 + 2) * 4 = 5128.
    const uint8_t *p =
        rgba.data() +
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::optional<CapturedFrame> Screenshot::Capture() {
    CapturedFrame frame;
    // Having no renderer gives nothing without a log line; only a failed read is logged here.
    if (!Platform::RenderDevice::hasRenderer())
        return std::nullopt;
    std::string error;
    if (!Platform::RenderDevice::ReadPixels(frame.width, frame.height, frame.rgba, error)) {
        Log::Error("Cannot read the frame back: " + error);
        return std::nullopt;
    }
    return frame;
}

bool Screenshot::Save(const std::string &path) {
    auto frame = Capture();
    if (!frame) {
        Log::Error("Screenshot " + path + " failed: no frame to read back");
        return false;
    }
    std::string error;
    if (!Platform::WritePng(path, frame->width, frame->height, frame->rgba, error)) {
        Log::Error("Screenshot " + path + " failed: " + error);
        return false;
    }
    Log::Info("Screenshot written: " + path);
    return true;
}

} // namespace Engine
