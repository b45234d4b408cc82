// Position, scale, rotation about z and the parent/child links of a scene object.
#pragma once

#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
namespace detail {
class World;
}

// Every GameObject has exactly one Transform; it lives and dies with the object.
// World y points up; rotation is degrees counter-clockwise about z.
class Transform final {
public:
    explicit Transform(GameObject &owner) : gameObject_(&owner) {}
    Transform(const Transform &) = delete;
    Transform &operator=(const Transform &) = delete;

    Vec3 localPosition;
    Vec3 localScale = Vec3::one();
    float localEulerZ = 0.0f;

    GameObject &gameObject() const { return *gameObject_; }

    Vec3 position() const;
    void SetPosition(Vec3 worldPosition);
    // World rotation about z in degrees.
    float eulerZ() const;
    void SetEulerZ(float worldDegrees);
    // The product of the scales up the hierarchy.
    Vec3 lossyScale() const;
    Affine2D localToWorld() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform *parent() const { return parent_; }
    Transform &root();
    // keepWorld keeps the world position, rotation and scale; otherwise the local values
    // stay and the object moves with its new parent. Null detaches to the scene root.
    void SetParent(Transform *newParent, bool keepWorld = false);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform *GetChild(int index) const;
    const std::vector<Transform *> &children() const { return children_; }
    // A direct child by name, or a path of names "a/b/c"; nullptr if absent.
    Transform *Find(std::string_view childName) const;
    bool IsChildOf(const Transform &other) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class GameObject;
    friend class SceneManager;
    friend class detail::World;
    void DetachFromParentList();

    GameObject *gameObject_;
    Transform *parent_ = nullptr;
    std::vector<Transform *> children_;
};

} // namespace Engine
