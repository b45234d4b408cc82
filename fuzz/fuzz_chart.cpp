// Fuzz target: chart JSON text into the chart model, and the model back to text; the
// tempo check and the locator that places its errors in the text; and the one-pass reading
// of the usual chart against the general reading (the same records, or the same message).
#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "chart/ChartTempo.h"
#include "chart/ZibSong.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Outcome(std::string_view text, bool shortcuts) {
    try {
        return Marrowbeat::ChartJson::Write(
            shortcuts ? Marrowbeat::ChartJson::Read(text)
                      : Marrowbeat::ChartJson::ReadWithoutShortcuts(text));
    } catch (const Marrowbeat::ChartError &e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    if (Outcome(text, true) != Outcome(text, false)) {
        __builtin_trap();
    }
    // Any text: the offset found stays inside it.
    if (Marrowbeat::ChartJson::Offset(text, {"song", "notes", std::size_t{1}, "bpm"}) > size) {
        __builtin_trap();
    }
    try {
        Marrowbeat::ZibSong song(text, Marrowbeat::ZibSong::DataReadType::AsRawJson);
        try {
            Marrowbeat::ChartTempo::Check(song, text, "<fuzz>");
        } catch (const Marrowbeat::ChartError &) {
        }
        std::string saved = song.CompileJson();
        // What the writer produces must read again.
        Marrowbeat::ZibSong again(saved, Marrowbeat::ZibSong::DataReadType::AsRawJson);
        if (again.CompileJson() != saved) {
            __builtin_trap();
        }
    } catch (const Marrowbeat::ChartError &) {
    }
    return 0;
}
