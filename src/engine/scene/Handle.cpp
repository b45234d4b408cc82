// Slot table behind Handle: acquiring and releasing generation-counted ids.
#include "engine/scene/Handle.h"

namespace Engine::detail {

ObjectId HandleTable::Acquire(void *target) {
    uint32_t index;
    if (freeHead != 0) {
        index = freeHead;
        freeHead = slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back(HandleSlot{});
    }
    HandleSlot &slot = slots[index];
    slot.target = target;
    slot.nextFree = 0;
    return ObjectId{index, slot.generation};
}

void HandleTable::Release(ObjectId id) {
    if (id.index == 0 || id.index >= slots.size()) {
        return;
    }
    HandleSlot &slot = slots[id.index];
    if (slot.generation != id.generation) {
        return;
    }
    slot.target = nullptr;
    // Generation 0 is skipped so a default ObjectId never matches a slot.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.nextFree = freeHead;
    freeHead = id.index;
}

} // namespace Engine::detail
