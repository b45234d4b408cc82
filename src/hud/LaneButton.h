// On-screen lane buttons: a finger (or the mouse) on a button holds that lane.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Image;
} // namespace Engine

namespace Marrowbeat {

// The shared behaviour of the four lane buttons. A pointer that enters the button (a
// finger touching it or sliding onto it, the mouse pressed on it or dragged onto it)
// presses the lane; the lane stays held while any pointer is on the button and is
// released when the last one leaves or lifts.
class LaneButton : public Engine::Component {
public:
    // The image colours of the two states (8-bit 255, 255, 225 with alpha 255 / 150).
    static constexpr float kPressedAlpha = 1.0f;
    static constexpr float kReleasedAlpha = 150.0f / 255.0f;

    virtual int lane() const = 0;

    // Shown while the button is held (the lane strips' brighter picture), clear
    // otherwise; may be unset.
    Engine::Handle<Engine::Image> pressedLook;

    void Start() override;
    void Update() override;
    // Drawn only for touch players (TouchControls::shown); hidden it still takes touches.
    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerEnter(const Engine::PointerEventData &eventData) override;
    void OnPointerExit(const Engine::PointerEventData &eventData) override;
    void OnPointerDown(const Engine::PointerEventData &eventData) override;
    void OnPointerUp(const Engine::PointerEventData &eventData) override;
    void OnPointerClick(const Engine::PointerEventData &eventData) override;

    bool isHeld() const { return !pointers_.empty(); }
    int pointerCount() const { return static_cast<int>(pointers_.size()); }

private:
    // At the pointer event's moment on the engine clock.
    void Press(int pointerId, std::int64_t timeNs);
    void Release(int pointerId, std::int64_t timeNs);
    void Tint(bool pressed);
    std::vector<int> pointers_;
};

class LeftBtnScripte final : public LaneButton {
public:
    int lane() const override { return 0; }
};

class DownBtnScripte final : public LaneButton {
public:
    int lane() const override { return 1; }
};

class UpBtnScripte final : public LaneButton {
public:
    int lane() const override { return 2; }
};

class RightBtnScripte final : public LaneButton {
public:
    int lane() const override { return 3; }
};

} // namespace Marrowbeat
