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
    const std::vector<std::unique_ptr<GameObject>> &objects() const;
    int objectCount() const { return static_cast<int>(objects_.size() - holes_); }

    // Engine use: moving objects between scenes keeps them alive and their handles valid.
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject &object);
    void MarkUnloaded() { loaded_ = false; }
    // At once, every object of the scene (and whatever their OnDestroy adds to it).
    void DestroyAllObjectsNow();

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    friend class detail::World;

    // Closes the gaps released objects leave, keeping creation order.
    void CloseHoles() const;

    std::string name_;
    // Released objects leave a null until the next read, so that taking many objects
    // out (a scene unload) costs time in proportion to their number, not its square.
    mutable std::vector<std::unique_ptr<GameObject>> objects_;
    mutable size_t holes_ = 0;
    bool loaded_ = true;
};

} // namespace Engine
