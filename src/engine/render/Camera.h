// The orthographic camera that maps the world onto the 1280x720 game screen.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {

class Scene;

// The camera looks at its transform's world position (x, y; z is kept but does not change
// an orthographic view). orthographicSize is half the view's height in world units; the
// width follows from the screen's aspect. The default 3.6 shows a 100-pixels-per-unit
// sprite at exactly one screen pixel per texel on the 720-pixel-high screen.
class Camera final : public Component {
public:
    Camera();
    ~Camera() override;

    float orthographicSize = 3.6f;
    Color backgroundColor = Color::black();
    // The camera drawn when several are enabled: the main one (see main()).
    int depth = 0;
    // Screen pixels on the left that a panel covers (a tool's): the view is the rest of the
    // screen, with the camera's position in its middle. 0: the whole screen.
    float viewLeft = 0.0f;

    // The enabled camera tagged "MainCamera", else the first enabled camera; or nullptr.
    static Camera *main();
    // A scene's main camera: tagged "MainCamera", ten units in front of the picture.
    static Camera &AddMain(Scene &scene, Color background = Color::black());
    static const std::vector<Camera *> &all();

    // Screen pixels of the logical screen: origin top-left, y down (as Input reports).
    Vec2 WorldToScreenPoint(Vec3 world) const;
    // World position under a screen point (z = the camera's z).
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;
    // The screen point the camera's position is drawn at.
    Vec2 screenCentre() const;
    // The visible world rectangle.
    Rect viewRect() const;
};

} // namespace Engine
