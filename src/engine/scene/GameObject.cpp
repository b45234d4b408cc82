// GameObject: activation, components, finding, and the free functions that make objects.
#include "engine/scene/GameObject.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace Engine {

// Ties an object to its handle for its whole life, and covers activation, attaching components,
// searching the loaded scenes and building objects from templates. Enabling goes through the
// World: at once for a component attached to an active object, but collected while a batch is
// open. Both Instantiate overloads open such a batch around the builder, so the tree is complete
// before its components are handled.
GameObject::GameObject(std::string objectName, Scene &owner)
    : name(std::move(objectName)), transform_(*this), scene_(&owner) {
    id_ = detail::HandleTable::Acquire(this);
}

GameObject::~GameObject() {
    detail::HandleTable::Release(id_);
}

// An object is active only if its own flag and its parent's state allow it. Under an inactive
// parent, SetActive(true) stores the flag but the result stays false, so the World is not called.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) {
        return;
    }
    activeSelf_ = value;
    Transform *p = transform_.parent();
    bool shouldBeActive = value && (p == nullptr || p->gameObject().activeInHierarchy_);
    if (shouldBeActive != activeInHierarchy_) {
        detail::World::SetHierarchyActive(*this, shouldBeActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, bool runsFrameUpdates) {
    // Taken before the move below; it stays valid because moving the pointer does not move the
    // component.
    Component &c = *component;
    c.gameObject_ = this;
    c.runsFrameUpdates_ = runsFrameUpdates;
    c.id_ = detail::HandleTable::Acquire(static_cast<void *>(&c));
    components_.push_back(std::move(component));
    // The back pointer and id are set before this, so the World never receives a half-attached
    // component.
    detail::World::Register(c);
    if (detail::World::inBatch()) {
        detail::World::AddToBatch(c);
    } else if (activeInHierarchy_) {
        detail::World::EnableComponent(c);
    }
}

namespace {

// Visits objects scene by scene until fn returns false, which ends both loops.
template <class Fn> void ForEachLoaded(Fn &&fn) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        for (const auto &o : SceneManager::GetSceneAt(i).objects()) {
            if (!fn(*o)) {
                return;
            }
        }
    }
}

} // namespace

// Returns the first match in scene order, or null. Inactive objects are skipped, even if their
// name fits.
GameObject *GameObject::Find(std::string_view objectName) {
    GameObject *found = nullptr;
    ForEachLoaded([&](GameObject &o) {
        if (o.activeInHierarchy_ && o.name == objectName) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

GameObject *GameObject::FindWithTag(std::string_view objectTag) {
    GameObject *found = nullptr;
    ForEachLoaded([&](GameObject &o) {
        if (o.activeInHierarchy_ && o.tag == objectTag) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<GameObject *> GameObject::FindGameObjectsWithTag(std::string_view objectTag) {
    std::vector<GameObject *> out;
    ForEachLoaded([&](GameObject &o) {
        if (o.activeInHierarchy_ && o.tag == objectTag) {
            out.push_back(&o);
        }
        // Always goes on, so matches from all loaded scenes are collected; without a match the
        // result is empty.
        return true;
    });
    return out;
}

void Destroy(GameObject &object) {
    detail::World::RequestDestroy(object);
}

void Destroy(Component &component) {
    detail::World::RequestDestroy(component);
}

GameObject &CreateObject(std::string objectName, Transform *parent) {
    // A child is created in its parent's scene, which need not be the active one.
    Scene &scene =
        parent != nullptr ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    return scene.CreateObject(std::move(objectName), parent);
}

GameObject &Instantiate(const Template &prefab, Transform *parent) {
    detail::World::BeginBatch();
    GameObject &root = CreateObject(prefab.name, parent);
    if (prefab.build) {
        try {
            prefab.build(root);
        } catch (...) {
            // The exception is reported and goes no further, so the batch is still closed and the
            // caller gets the root with whatever was built so far.
            detail::World::ReportException(("template \"" + prefab.name + "\"").c_str());
        }
    } else {
        Log::Warning("Template \"" + prefab.name + "\" has no builder");
    }
    detail::World::EndBatch();
    return root;
}

GameObject &Instantiate(const Template &prefab, Vec3 position, Transform *parent) {
    detail::World::BeginBatch();
    GameObject &root = CreateObject(prefab.name, parent);
    // Set before the builder runs, so code in it already sees the final position.
    root.transform().SetPosition(position);
    if (prefab.build) {
        try {
            prefab.build(root);
        } catch (...) {
            detail::World::ReportException(("template \"" + prefab.name + "\"").c_str());
        }
    }
    detail::World::EndBatch();
    return root;
}

} // namespace Engine
