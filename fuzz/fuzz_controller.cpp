// Fuzz target: animator controller files (states, clips, transitions, conditions).
#include "engine/anim/AnimatorController.h"
#include "engine/log/Log.h"
#include "formats/FormatError.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Runs once per process, before the first parse, and the echo stays off for later inputs.
    static const bool quiet = [] {
        Engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        // The folder is one that should not exist, so the outcome rests on the text, not on files
        // nearby.
        Engine::AnimatorController::Parse(text, "/nonexistent-fuzz-folder", "fuzz.controller.json");
    } catch (const Marrowbeat::FormatError &) {
    }
    return 0;
}
