// Chart JSON text to and from the records of Song.h (simdjson on demand, RapidJSON writer).
#pragma once

#include "chart/Song.h"

#include <string>
#include <string_view>

namespace Marrowbeat {

class ChartJson final {
public:
    // Deserialises a Root; sourceName names the text in errors. Keys are matched exactly
    // first and then regardless of case; unknown keys are skipped; a later duplicate key
    // wins. Throws ChartError (Json or Conversion) with the line and column.
    static Json::Root Read(std::string_view text, const std::string &sourceName = "<chart>");
    // Compact text, keys in declaration order, decimals as their exact text, nulls written
    // as null except a section's "bpm" and "changeBPM", which are left out.
    static std::string Write(const Json::Root &root);
};

} // namespace Marrowbeat
