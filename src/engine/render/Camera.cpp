/*
 * Keeps a list of the existing cameras, picks the main one and converts between world units and
 * screen pixels for an unrotated orthographic view. Constructor and destructor maintain the list,
 * in creation order. Both point conversions rest on pixelsPerUnit and screenCentre, which keeps
 * them inverse to each other in x and y.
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

// The first usable camera tagged MainCamera wins; without one, the first usable camera, or null.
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

// Half the screen's height spans orthographicSize units: 720 pixels at size 5 give 72. The floor
// keeps a zero or negative size from breaking the division.
float Camera::pixelsPerUnit() const {
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(Screen::height()) * 0.5f / size;
}

// Centres on the part right of viewLeft: width 1280 and viewLeft 280 give x = 780.
Vec2 Camera::screenCentre() const {
    const auto w = static_cast<float>(Screen::width());
    const float left = std::clamp(viewLeft, 0.0f, w);
    return {left + (w - left) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
}

// World y grows upward and screen y downward, hence the minus.
Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    const Vec2 c = screenCentre();
    return {c.x + (world.x - eye.x) * k, c.y - (world.y - eye.y) * k};
}

// The result takes the camera's own z.
Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    const Vec2 c = screenCentre();
    return {eye.x + (screen.x - c.x) / k, eye.y - (screen.y - c.y) / k, eye.z};
}

Rect Camera::viewRect() const {
    const Vec3 eye = transform().position();
    const float k = pixelsPerUnit();
    const auto screenWidth = static_cast<float>(Screen::width());
    const float w = (screenWidth - std::clamp(viewLeft, 0.0f, screenWidth)) / k;
    const float h = static_cast<float>(Screen::height()) / k;
    return {eye.x - w * 0.5f, eye.y - h * 0.5f, w, h};
}

Camera &Camera::AddMain(Scene &scene, Color background) {
    GameObject &cameraGo = scene.CreateObject("Main Camera");
    cameraGo.tag = "MainCamera";
    cameraGo.transform().localPosition = {0.0f, 0.0f, -10.0f};
    auto &camera = cameraGo.AddComponent<Camera>();
    camera.backgroundColor = background;
    return camera;
}

} // namespace Engine
