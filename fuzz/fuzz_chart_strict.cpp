// Differential fuzz target: the chart reader accepts exactly the JSON texts a full parser
// (simdjson's DOM) accepts, here for any value under a key the chart does not use, and never
// accepts a whole text the full parser refuses (nested deeper than it takes included). The one
// difference allowed: integers past 64 bits, which the full parser cannot hold and the
// chart's decimals can.
#include "chart/ChartError.h"
#include "chart/ChartJson.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The full parser's verdict; nothing when it refuses only a number it cannot hold (integers
// past 64 bits, which it reports like malformed numbers): the chart's exact decimals hold
// those, so the reader rightly takes them. Such texts are recognised by shortening every
// long run of digits and asking again.
std::optional<bool> FullParserAccepts(const std::string &text) {
    static simdjson::dom::parser parser;
    simdjson::dom::element element;
    simdjson::error_code error = parser.parse(simdjson::padded_string(text)).get(element);
    if (error != simdjson::NUMBER_ERROR) {
        return !error;
    }
    std::string shortened;
    std::size_t run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run <= 15) {
            shortened += c;
        }
    }
    if (!parser.parse(simdjson::padded_string(shortened)).get(element)) {
        return std::nullopt;
    }
    return false;
}

bool ChartReaderAccepts(const std::string &text) {
    try {
        Marrowbeat::ChartJson::Read(text);
        return true;
    } catch (const Marrowbeat::ChartError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string placed = R"({"song":{"notes":[],"bpm":100},"zz":)" + input + "}";
    const std::optional<bool> alone = FullParserAccepts(input);
    const std::optional<bool> whole = FullParserAccepts(placed);
    // A valid value under a key the chart does not use is always taken, unless placing it
    // nests it one level past what the full parser takes: then both refuse.
    if (alone && *alone && !(whole && !*whole) && !ChartReaderAccepts(placed)) {
        __builtin_trap();
    }
    // Text that is not JSON is never taken, placed or alone. (Input that is not one value
    // by itself can still make the placed text valid, by closing the key early and adding
    // chart keys of its own: then the chart's own rules decide, and nothing is compared.)
    if (whole && !*whole && ChartReaderAccepts(placed)) {
        __builtin_trap();
    }
    if (alone && !*alone && ChartReaderAccepts(input)) {
        __builtin_trap();
    }
    return 0;
}
