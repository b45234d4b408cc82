/*
 * Keeps a list of the living cameras and converts between world units and screen pixels for an
 * orthographic view. Constructors and destructors maintain the list, from which main() picks a
 * camera. The conversions share pixelsPerUnit() and flip y, because world y grows upwards and
 * screen y downwards.
 */
#include "engine/render/Camera.h"

#include "engine/frame/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {
namespace {

std::vector<Camera *> &Cameras() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *cameras = new std::vector<Camera *>();
    return *cameras;
}

} // namespace

Camera::Camera() {
    Cameras().push_back(this);
}
Camera::~Camera() {
    std::erase(Cameras(), this);
}

const std::vector<Camera *> &Camera::all() {
    return Cameras();
}

// The first active camera tagged MainCamera wins; otherwise the first active one in construction
// order, or null.
Camera *Camera::main() {
    Camera *first = nullptr;
    for (Camera *c : Cameras()) {
        if (!c->isActiveAndEnabled() || c->gameObject().isDestroying())
            continue;
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
        if (first == nullptr)
            first = c;
    }
    return first;
}

float Camera::pixelsPerUnit() const {
    // The size is half the view's height in world units: 720 pixels at size 5 give 72 pixels per
    // unit. The floor prevents division by zero.
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(Screen::height()) * 0.5f / size;
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    return {static_cast<float>(Screen::width()) * 0.5f + (world.x - eye.x) * k,
            static_cast<float>(Screen::height()) * 0.5f - (world.y - eye.y) * k};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    // Depth is not recovered: z is the camera's own.
    return {eye.x + (screen.x - static_cast<float>(Screen::width()) * 0.5f) / k,
            eye.y - (screen.y - static_cast<float>(Screen::height()) * 0.5f) / k, eye.z};
}

Rect Camera::viewRect() const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    const float w = static_cast<float>(Screen::width()) / k;
    const float h = static_cast<float>(Screen::height()) / k;
    return {eye.x - w * 0.5f, eye.y - h * 0.5f, w, h};
}

Camera &Camera::AddMain(Scene &scene, Color background) {
    // The tag is what makes main() prefer this camera.
    GameObject &cameraGo = scene.CreateObject("Main Camera");
    cameraGo.tag = "MainCamera";
    cameraGo.transform().localPosition = {0.0f, 0.0f, -10.0f};
    auto &camera = cameraGo.AddComponent<Camera>();
    camera.backgroundColor = background;
    return camera;
}

} // namespace Engine
