// A loaded scene: its build index, name and the objects that belong to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
namespace detail {
class World;
}

class Scene final {
public:
    Scene(int sceneBuildIndex, std::string sceneName);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    int buildIndex;
    const std::string &name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    // A new object in this scene, optionally under a parent (which must be in this scene).
    GameObject &CreateObject(std::string objectName, Transform *parent = nullptr);
    // Objects without a parent, in creation order.
    std::vector<GameObject *> GetRootGameObjects() const;
    // Every object of the scene (roots and children).
    const std::vector<std::unique_ptr<GameObject>> &objects() const { return objects_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }

    // Engine use: moving objects between scenes keeps them alive and their handles valid.
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject &object);
    void MarkUnloaded() { loaded_ = false; }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    friend class detail::World;

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    bool loaded_ = true;
};

} // namespace Engine
