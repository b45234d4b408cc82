// Scene: the objects that belong to one loaded scene.
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine {

Scene::Scene(int sceneBuildIndex, std::string sceneName)
    : buildIndex(sceneBuildIndex), name_(std::move(sceneName)) {}

Scene::~Scene() {
    loaded_ = false;
    // Normally emptied by the scene manager; this keeps handles honest if not.
    while (!objects_.empty()) {
        GameObject &root = objects_.back()->transform().root().gameObject();
        detail::World::DestroyObjectNow(root);
    }
}

GameObject &Scene::CreateObject(std::string objectName, Transform *parent) {
    auto owned = std::make_unique<GameObject>(std::move(objectName), *this);
    GameObject &object = *owned;
    Adopt(std::move(owned));
    if (parent != nullptr) {
        object.transform().SetParent(parent, false);
    }
    return object;
}

std::vector<GameObject *> Scene::GetRootGameObjects() const {
    std::vector<GameObject *> roots;
    for (const auto &o : objects_) {
        if (o->transform().parent() == nullptr) {
            roots.push_back(o.get());
        }
    }
    return roots;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::Release(GameObject &object) {
    size_t i = object.sceneIndex_;
    if (i >= objects_.size() || objects_[i].get() != &object) {
        return nullptr;
    }
    std::unique_ptr<GameObject> owned = std::move(objects_[i]);
    // Order is kept so that finding by name returns the oldest object first.
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t k = i; k < objects_.size(); ++k) {
        objects_[k]->sceneIndex_ = k;
    }
    return owned;
}

} // namespace Engine
