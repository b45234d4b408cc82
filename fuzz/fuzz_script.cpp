// Fuzz target: input scripts (timed key, pointer and quit events for headless runs).
#include "engine/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    try {
        Engine::InputScript::Parse(text, "fuzz-script.txt");
    } catch (const Engine::InputScriptError &) {
    }
    return 0;
}
