// A scene object: name, tag, active flag, transform and the components it owns.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Scene;
class Template;

namespace detail {
// Whether a component class overrides Update or LateUpdate. An override this code
// cannot see (a private one) counts as one.
template <class T> constexpr bool RunsFrameUpdates() {
    using Base = void (Component::*)();
    bool update = true;
    bool lateUpdate = true;
    if constexpr (requires { &T::Update; }) {
        update = !std::is_same_v<decltype(&T::Update), Base>;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Base>;
    }
    return update || lateUpdate;
}
} // namespace detail

class GameObject final {
public:
    // Objects are made by Scene::CreateObject, Engine::CreateObject or Instantiate.
    GameObject(std::string objectName, Scene &owner);
    ~GameObject();
    GameObject(const GameObject &) = delete;
    GameObject &operator=(const GameObject &) = delete;

    std::string name;
    std::string tag = "Untagged";

    bool CompareTag(std::string_view other) const { return tag == other; }
    void SetActive(bool value);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform &transform() { return transform_; }
    const Transform &transform() const { return transform_; }
    Scene &scene() const { return *scene_; }
    ObjectId id() const { return id_; }
    Handle<GameObject> handle() { return Handle<GameObject>(this); }
    // True from the Destroy call until the object is gone at the end of the frame.
    bool isDestroying() const { return destroyRequested_; }

    template <class T, class... A> T &AddComponent(A &&...args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T &ref = *owned;
        Attach(std::move(owned), detail::RunsFrameUpdates<T>());
        return ref;
    }
    template <class T> T *GetComponent() const {
        for (const auto &c : components_) {
            if (auto *t = dynamic_cast<T *>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T *> GetComponents() const {
        std::vector<T *> out;
        for (const auto &c : components_) {
            if (auto *t = dynamic_cast<T *>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Depth-first from this object; skips inactive objects unless includeInactive.
    template <class T> T *GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T *t = GetComponent<T>()) {
            return t;
        }
        for (Transform *child : transform_.children()) {
            if (T *t = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T *> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T *> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T *GetComponentInParent() const {
        for (const Transform *t = &transform_; t != nullptr; t = t->parent()) {
            if (T *found = t->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>> &components() const { return components_; }

    // The first active object with this name in any loaded scene, or nullptr.
    static GameObject *Find(std::string_view objectName);
    static GameObject *FindWithTag(std::string_view objectTag);
    static std::vector<GameObject *> FindGameObjectsWithTag(std::string_view objectTag);

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class detail::World;

    // Only components that override Update or LateUpdate go on the frame's update list.
    void Attach(std::unique_ptr<Component> component, bool runsFrameUpdates);
    template <class T> void CollectInChildren(std::vector<T *> &out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        for (const auto &c : components_) {
            if (auto *t = dynamic_cast<T *>(c.get())) {
                out.push_back(t);
            }
        }
        for (Transform *child : transform_.children()) {
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }

    Transform transform_;
    Scene *scene_;
    ObjectId id_;
    std::vector<std::unique_ptr<Component>> components_;
    size_t sceneIndex_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
};

template <class T> T *Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// Deferred to the end of the frame: OnDisable, then OnDestroy, then the object and its
// children (or the component) are gone and their handles read as unset.
void Destroy(GameObject &object);
void Destroy(Component &component);
// A new object in the active scene (or under parent, in the parent's scene).
GameObject &CreateObject(std::string objectName, Transform *parent = nullptr);
// Builds the template's tree; Awake and OnEnable run once the whole tree exists.
GameObject &Instantiate(const Template &prefab, Transform *parent = nullptr);
GameObject &Instantiate(const Template &prefab, Vec3 position, Transform *parent = nullptr);

} // namespace Engine
