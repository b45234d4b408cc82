// World-space maths and the parent/child links of Transform.
#include "engine/scene/Transform.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Scales, then rotates, then translates. At 90 degrees with scale (2, 1), the local point (1, 0)
// turns into (0, 2) before the position is added. Depth is only shifted: localScale.z takes no
// part.
Affine2D LocalMatrix(const Transform &t) {
    float rad = t.localEulerZ * kDeg2Rad;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    Affine2D m;
    m.a = cs * t.localScale.x;
    m.b = sn * t.localScale.x;
    m.c = -sn * t.localScale.y;
    m.d = cs * t.localScale.y;
    m.tx = t.localPosition.x;
    m.ty = t.localPosition.y;
    m.tz = t.localPosition.z;
    return m;
}

// Undoes LocalMatrix in reverse order: translation, rotation, scale. With position (10, 0), 90
// degrees and scale 2, the point (10, 2) becomes (0, 2), then (2, 0), then (1, 0). An axis with
// zero scale has no inverse and gives 0 instead of dividing by zero.
Vec3 InverseLocal(const Transform &t, Vec3 p) {
    Vec3 q = p - t.localPosition;
    float rad = -t.localEulerZ * kDeg2Rad;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    Vec3 r{cs * q.x - sn * q.y, sn * q.x + cs * q.y, q.z};
    r.x = t.localScale.x != 0.0f ? r.x / t.localScale.x : 0.0f;
    r.y = t.localScale.y != 0.0f ? r.y / t.localScale.y : 0.0f;
    return r;
}

void MoveTreeToScene(GameObject &object, Scene &scene);

} // namespace

Affine2D Transform::localToWorld() const {
    Affine2D m = LocalMatrix(*this);
    for (const Transform *p = parent_; p != nullptr; p = p->parent_) {
        // Each ancestor multiplies from the left, so the object's own matrix is applied to a point
        // first and the root's last.
        m = LocalMatrix(*p) * m;
    }
    return m;
}

Vec3 Transform::position() const {
    // Starts from the position alone, because an object's own rotation and scale do not move its
    // origin.
    Vec3 p = localPosition;
    for (const Transform *t = parent_; t != nullptr; t = t->parent_) {
        p = LocalMatrix(*t).Apply(p);
    }
    return p;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return localToWorld().Apply(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Recurses up to the root first, so the outermost transform is undone first, the reverse of
    // localToWorld.
    Vec3 p = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    return InverseLocal(*this, p);
}

void Transform::SetPosition(Vec3 worldPosition) {
    localPosition =
        parent_ != nullptr ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

// A plain sum that is not wrapped: 350 under a parent at 20 reads as 370.
float Transform::eulerZ() const {
    float z = localEulerZ;
    for (const Transform *t = parent_; t != nullptr; t = t->parent_) {
        z += t->localEulerZ;
    }
    return z;
}

void Transform::SetEulerZ(float worldDegrees) {
    localEulerZ = worldDegrees - (parent_ != nullptr ? parent_->eulerZ() : 0.0f);
}

// Multiplies the scales axis by axis and ignores rotation. A rotated child of an unevenly scaled
// parent is also sheared, which this vector cannot express.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (const Transform *t = parent_; t != nullptr; t = t->parent_) {
        s = Vec3::Scale(s, t->localScale);
    }
    return s;
}

Transform &Transform::root() {
    Transform *t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return *t;
}

// Counts a transform as a child of itself, which is how SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform &other) const {
    for (const Transform *t = this; t != nullptr; t = t->parent_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

void Transform::DetachFromParentList() {
    if (parent_ == nullptr) {
        return;
    }
    auto &list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform *newParent, bool keepWorld) {
    if (newParent == parent_) {
        return;
    }
    // A cycle would make every walk up the parents endless.
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        Log::Error("Cannot parent \"" + gameObject_->name + "\" under its own child \"" +
                   newParent->gameObject_->name + "\"");
        return;
    }
    Vec3 worldPos;
    float worldRot = 0.0f;
    Vec3 worldScale;
    // Read before the links change, because all three values depend on the old parent. Without
    // keepWorld the local values stay as they are and take effect relative to the new parent.
    if (keepWorld) {
        worldPos = position();
        worldRot = eulerZ();
        worldScale = lossyScale();
    }
    DetachFromParentList();
    parent_ = newParent;
    if (newParent != nullptr) {
        newParent->children_.push_back(this);
        // Keeps a tree within one scene. An object detached to no parent stays in the scene it was
        // in.
        if (&newParent->gameObject_->scene() != &gameObject_->scene()) {
            MoveTreeToScene(*gameObject_, newParent->gameObject_->scene());
        }
    }
    if (keepWorld) {
        // Must follow the relinking, since both setters convert through the new parent. For scale,
        // a world value of 2 under a parent of 4 gives a local 0.5.
        SetPosition(worldPos);
        SetEulerZ(worldRot);
        Vec3 ps = newParent != nullptr ? newParent->lossyScale() : Vec3::one();
        localScale = {ps.x != 0 ? worldScale.x / ps.x : 0.0f,
                      ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                      ps.z != 0 ? worldScale.z / ps.z : 0.0f};
    }
    // An object is active in the hierarchy only if its own flag and its parent's effective state
    // both are, so a move can switch the whole tree on or off.
    bool shouldBeActive = gameObject_->activeSelf() &&
                          (newParent == nullptr || newParent->gameObject_->activeInHierarchy());
    if (shouldBeActive != gameObject_->activeInHierarchy()) {
        detail::World::SetHierarchyActive(*gameObject_, shouldBeActive);
    }
}

Transform *Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// Each path part matches direct children only. For "Body/Arm", a first "Body" without an "Arm"
// does not end the search: later siblings named "Body" are tried too.
Transform *Transform::Find(std::string_view childName) const {
    size_t slash = childName.find('/');
    std::string_view head = childName.substr(0, slash);
    for (Transform *child : children_) {
        if (child->gameObject_->name == head) {
            if (slash == std::string_view::npos) {
                return child;
            }
            if (Transform *deeper = child->Find(childName.substr(slash + 1))) {
                return deeper;
            }
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    auto &list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) {
        return;
    }
    auto &list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The range is that of the list without this child. In A, B, C, moving A to 1 gives B, A, C,
    // and moving it to 5 is clamped to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_ != nullptr) {
        SetSiblingIndex(static_cast<int>(parent_->children_.size()));
    }
}

namespace {

// Adopts the parent before its children and siblings in list order, so they join the new scene's
// creation order that way.
void MoveTreeToScene(GameObject &object, Scene &scene) {
    Scene &old = object.scene();
    if (&old != &scene) {
        scene.Adopt(old.Release(object));
    }
    for (Transform *child : object.transform().children()) {
        MoveTreeToScene(child->gameObject(), scene);
    }
}

} // namespace

} // namespace Engine
