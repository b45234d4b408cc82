// The median of a set of timing errors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace Marrowbeat {

// The middle value (the mean of the two middle ones for an even count); nothing when empty.
inline std::optional<float> Median(std::vector<float> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid),
                     values.end());
    const float upper = values[mid];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const float lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2.0f;
}

} // namespace Marrowbeat
