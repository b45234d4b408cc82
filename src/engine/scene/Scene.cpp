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
    DestroyAllObjectsNow();
}

const std::vector<std::unique_ptr<GameObject>> &Scene::objects() const {
    CloseHoles();
    return objects_;
}

void Scene::CloseHoles() const {
    if (holes_ == 0) {
        return;
    }
    size_t out = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i]) {
            objects_[i]->sceneIndex_ = out;
            if (out != i) {
                objects_[out] = std::move(objects_[i]);
            }
            ++out;
        }
    }
    objects_.resize(out);
    holes_ = 0;
}

void Scene::DestroyAllObjectsNow() {
    // Roots in creation order; each takes its children with it. OnDestroy may add
    // objects to this scene: the index walk reaches those too.
    while (objectCount() > 0) {
        for (size_t i = 0; i < objects_.size(); ++i) {
            if (GameObject *o = objects_[i].get()) {
                detail::World::DestroyObjectNow(o->transform().root().gameObject());
            }
        }
        CloseHoles();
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
    for (const auto &o : objects()) {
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
    // The gap is closed on the next read, keeping order so that finding by name
    // returns the oldest object first.
    if (i + 1 == objects_.size()) {
        objects_.pop_back();
    } else {
        ++holes_;
    }
    return owned;
}

} // namespace Engine
