// A numbered entry of a menu list.
#include "menus/MenuListItem.h"

namespace Marrowbeat {

void MenuListItem::SetValue(int32_t /*value*/) {}

} // namespace Marrowbeat
