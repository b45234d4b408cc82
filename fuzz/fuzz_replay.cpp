// Fuzz target: the replay file. Whatever it holds, reading either refuses it with a line or
// gives a replay that writes out and reads back the same.
#include "replay/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Marrowbeat::ReplayData replay;
    std::string error;
    if (!Marrowbeat::ReplayFile::Parse(text, replay, error)) {
        if (error.rfind("line ", 0) != 0) {
            __builtin_trap();
        }
        return 0;
    }
    const std::string again = Marrowbeat::ReplayFile::Write(replay);
    Marrowbeat::ReplayData back;
    if (!Marrowbeat::ReplayFile::Parse(again, back, error) ||
        Marrowbeat::ReplayFile::Write(back) != again) {
        __builtin_trap();
    }
    return 0;
}
