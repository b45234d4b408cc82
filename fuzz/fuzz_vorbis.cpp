// Fuzz target: the engine's audio decoder (OGG Vorbis and WAV into 48 kHz stereo).
#include "engine/platform/AudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Engine::Platform::DecodedAudio audio = Engine::Platform::DecodeAudio(bytes, "fuzz.ogg");
    if (audio.ok && audio.stereo48k.size() % 2 != 0) {
        __builtin_trap();
    }
    return 0;
}
