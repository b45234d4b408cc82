// Week 2's timed effect: lightning over the manor with its thunder.
#pragma once

#include "stages/TimedStageEffect.h"

namespace Marrowbeat {

class SpookyBack final : public TimedStageEffect {
public:
    SpookyBack() : TimedStageEffect("halloweem bg") {}
};

} // namespace Marrowbeat
