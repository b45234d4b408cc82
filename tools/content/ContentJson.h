// The generated files' JSON: written with the game's own JSON writer; these helpers add
// the generator's number text and the two shapes it writes often.
#pragma once

#include "formats/JsonWriter.h"

#include <string>
#include <vector>

namespace Marrowbeat::Content {

using Marrowbeat::JsonWriter;

// Shortest text that reads back as the same double, in fixed notation (whole numbers
// without a point, no exponent for usual sizes, -0 as 0, non-finite values as 0).
std::string NumberText(double value);

// {"x":x,"y":y}
JsonWriter &Vec2(JsonWriter &j, double x, double y);
// ["a","b",...]
JsonWriter &StringArray(JsonWriter &j, const std::vector<std::string> &values);

} // namespace Marrowbeat::Content
