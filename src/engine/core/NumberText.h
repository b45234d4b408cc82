// Numbers as people read them: no trailing zeros, no bare point, no minus on a zero.
#pragma once

#include <string>

namespace Engine {

// The value rounded to at most maxDecimals decimals, without trailing zeros ("1.5", "-2",
// "0.333" for 1/3 at three decimals, "120" at none); a value that rounds to zero is "0".
std::string ShortDecimal(double value, int maxDecimals);

} // namespace Engine
