// Chart JSON text to and from the records of Song.h (simdjson on demand, RapidJSON writer).
#pragma once

#include "chart/ChartError.h"
#include "chart/Song.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Marrowbeat {

class ChartJson final {
public:
    // Deserialises a Root; sourceName names the text in errors. Keys are matched exactly
    // first and then regardless of case; unknown keys are skipped; a later duplicate key
    // wins. Throws ChartError (Json or Conversion) with the line and column.
    static Json::Root Read(std::string_view text, const std::string &sourceName = "<chart>");
    // The same reading with every note read the general way, never straight from its text:
    // for tests that show both ways give the same model.
    static Json::Root ReadWithoutShortcuts(std::string_view text,
                                           const std::string &sourceName = "<chart>");
    // Compact text, keys in declaration order, decimals as their exact text, nulls written
    // as null except a section's "bpm" and "changeBPM", which are left out.
    static std::string Write(const Json::Root &root);

    // One step of a path into the chart text: a key of an object, or an index of an array.
    struct Step {
        Step(const char *k) : key(k) {}
        Step(std::size_t i) : index(static_cast<long>(i)) {}
        std::string_view key;
        long index = -1;
    };
    // Where the value at `path` starts in the text (keys matched as Read matches them);
    // as far as the path leads when part of it is missing, 0 when the text is not JSON.
    static std::size_t Offset(std::string_view text, std::initializer_list<Step> path);
    // An error about the value at `path`, named "source:LINE:COLUMN: detail".
    static ChartError ErrorAt(ChartError::Kind kind, std::string_view text,
                              const std::string &source, std::initializer_list<Step> path,
                              const std::string &detail);
};

} // namespace Marrowbeat
