// The three chart difficulties; the numbers are those stored in settings and used as indices.
#pragma once

#include <cstdint>
#include <string>

namespace Marrowbeat {

enum class Diffuculty : int32_t {
    Easy = 0,
    Normal = 1,
    Hard = 2,
};

// "Easy", "Normal" or "Hard"; any other value is shown as its number.
std::string DiffucultyName(Diffuculty difficulty);

} // namespace Marrowbeat
