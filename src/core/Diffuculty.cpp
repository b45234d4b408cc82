/*
 * Maps a difficulty to its name; an unlisted value such as 7 leaves the switch and becomes "7".
 */
#include "core/Diffuculty.h"

namespace Marrowbeat {

std::string DiffucultyName(Diffuculty difficulty) {
    switch (difficulty) {
    case Diffuculty::Easy:
        return "Easy";
    case Diffuculty::Normal:
        return "Normal";
    case Diffuculty::Hard:
        return "Hard";
    }
    return std::to_string(static_cast<int32_t>(difficulty));
}

} // namespace Marrowbeat
