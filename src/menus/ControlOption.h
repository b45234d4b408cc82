// The chooser of the on-screen control layout used in gameplay ("controlType").
#pragma once

#include "menus/OptionChooser.h"

#include <string>
#include <vector>

namespace Marrowbeat {

class ControlOption final : public OptionChooser {
public:
    ControlOption() : OptionChooser("controlType") {}

    std::vector<std::string> controlTExt;

protected:
    const std::vector<std::string> &Labels() const override { return controlTExt; }
};

} // namespace Marrowbeat
