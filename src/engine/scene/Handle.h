// Safe references to scene objects and components that read as unset once the target dies.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

class GameObject;
class Component;

// The identity of a live object or component: a slot and the generation it was given.
// A slot's generation moves on when its owner is destroyed, so old ids stop matching.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId &) const = default;
};

namespace detail {

struct HandleSlot {
    void *target = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

class HandleTable final {
public:
    static ObjectId Acquire(void *target);
    static void Release(ObjectId id);
    static void *Lookup(ObjectId id) {
        if (id.index >= slots.size()) {
            return nullptr;
        }
        const HandleSlot &slot = slots[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }
    // Slot 0 is never handed out, so a default ObjectId is always unset.
    static inline std::vector<HandleSlot> slots{HandleSlot{}};
    static inline uint32_t freeHead = 0;
};

} // namespace detail

// Handle<GameObject> or Handle<SomeComponent>. Copyable, cheap, never dangling: get()
// returns nullptr once the target has been destroyed (at the end of the frame in which
// Destroy was called).
template <class T> class Handle final {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T *target) {
        if (target != nullptr) {
            id_ = target->id();
        }
    }
    Handle(T &target) : id_(target.id()) {}
    // A handle to a derived component converts to a handle to its base.
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Handle(const Handle<U> &other)
        : id_(other.id()) {}

    T *get() const {
        void *p = detail::HandleTable::Lookup(id_);
        if (p == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            return static_cast<GameObject *>(p);
        } else {
            return static_cast<T *>(static_cast<Component *>(p));
        }
    }
    explicit operator bool() const { return get() != nullptr; }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }
    bool operator==(const Handle &other) const { return id_ == other.id_; }

private:
    ObjectId id_;
};

} // namespace Engine
