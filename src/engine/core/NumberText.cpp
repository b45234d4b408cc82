#include "engine/core/NumberText.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

std::string ShortDecimal(double value, int maxDecimals) {
    char buffer[352]; // the largest double written out with up to 20 decimals
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(maxDecimals, 0, 20), value);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    if (s == "-0") {
        s = "0";
    }
    return s;
}

} // namespace Engine
