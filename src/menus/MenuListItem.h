// A numbered entry of a menu list.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace Marrowbeat {

class MenuListItem final : public Engine::Component {
public:
    int32_t ID = 0;
    // Entries that show a value override nothing yet; the list calls it for every entry.
    void SetValue(int32_t value);
};

} // namespace Marrowbeat
