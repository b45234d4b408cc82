// Fuzz target: a built-in character's description ("character.json"), with the names in it
// that must stay inside the character's folder.
#include "FuzzInput.h"
#include "characters/BuiltInCharacter.h"
#include "engine/log/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    MbFuzz::WriteInput(data, size, "character.json");
    // The folder holds nothing else, so a description that reads stops at its controller.
    if (Marrowbeat::BuiltInCharacter::Load(MbFuzz::Folder())) {
        __builtin_trap();
    }
    return 0;
}
