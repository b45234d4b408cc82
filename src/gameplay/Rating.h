// The four ratings a hit can earn, best first; there is no rating 0.
#pragma once

namespace Marrowbeat {

enum class Rating : int { Sick = 1, Good = 2, Bad = 3, Shit = 4 };

} // namespace Marrowbeat
