// On-screen lane buttons: a finger (or the mouse) on a button holds that lane.
#include "hud/LaneButton.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"

#include <algorithm>

namespace Marrowbeat {

namespace {
// The lane's press at the pointer event's own moment (leftHasClicked and the others
// stamp it with the moment they are called), and its held flag.
void PressLane(Player &player, int lane, std::int64_t timeNs) {
    player.LaneButtonEvent(lane, true, timeNs);
    switch (lane) {
    case 0:
        player.LeftClicked = true;
        break;
    case 1:
        player.DownClicked = true;
        break;
    case 2:
        player.UpClicked = true;
        break;
    default:
        player.RightClicked = true;
        break;
    }
}

void ClearLane(Player &player, int lane) {
    switch (lane) {
    case 0:
        player.LeftClicked = false;
        break;
    case 1:
        player.DownClicked = false;
        break;
    case 2:
        player.UpClicked = false;
        break;
    default:
        player.RightClicked = false;
        break;
    }
}
bool PointerStillDown(int pointerId) {
    if (pointerId == Engine::kMousePointerId)
        return Engine::Input::GetMouseButton(0);
    for (int i = 0; i < Engine::Input::touchCount(); ++i) {
        const Engine::Touch touch = Engine::Input::GetTouch(i);
        if (touch.fingerId == pointerId)
            return touch.phase != Engine::TouchPhase::Ended &&
                   touch.phase != Engine::TouchPhase::Canceled;
    }
    return false;
}

} // namespace

void LaneButton::Start() {
    Tint(isHeld());
}

void LaneButton::Tint(bool pressed) {
    if (auto *image = GetComponent<Engine::Image>())
        image->color =
            Engine::Color(1.0f, 1.0f, 225.0f / 255.0f, pressed ? kPressedAlpha : kReleasedAlpha);
    // A colour change only: the button may be going with its scene.
    if (Engine::Image *look = pressedLook.get())
        look->color = Engine::Color(1.0f, 1.0f, 1.0f, pressed ? 1.0f : 0.0f);
}

void LaneButton::Press(int pointerId, std::int64_t timeNs) {
    if (std::find(pointers_.begin(), pointers_.end(), pointerId) != pointers_.end())
        return;
    pointers_.push_back(pointerId);
    // Every new pointer on the button is a new press of the lane, as a key press is.
    if (Player *player = Player::instance)
        PressLane(*player, lane(), timeNs);
    Tint(true);
}

void LaneButton::Release(int pointerId, std::int64_t timeNs) {
    auto it = std::find(pointers_.begin(), pointers_.end(), pointerId);
    if (it == pointers_.end())
        return;
    pointers_.erase(it);
    if (!pointers_.empty())
        return;
    if (Player *player = Player::instance) {
        ClearLane(*player, lane());
        player->LaneButtonEvent(lane(), false, timeNs);
    }
    Tint(false);
}

void LaneButton::Update() {
    TouchControls::Observe(true);
    // A finger lifted over the button ends its hold even when the lift was reported to
    // the button the finger first pressed.
    for (size_t i = pointers_.size(); i-- > 0;) {
        if (!PointerStillDown(pointers_[i]))
            Release(pointers_[i], Engine::Input::clockNanoseconds());
    }
}

void LaneButton::LateUpdate() {
    // The tint, not the colour: the colour is the pressed or released look.
    const float alpha = TouchControls::shown() ? 1.0f : 0.0f;
    if (auto *image = GetComponent<Engine::Image>())
        image->tint.a = alpha;
    if (Engine::Image *look = pressedLook.get())
        look->tint.a = alpha;
}

void LaneButton::OnDisable() {
    // A layout switched off mid-touch lets go of its lanes.
    while (!pointers_.empty())
        Release(pointers_.back(), Engine::Input::clockNanoseconds());
}

void LaneButton::OnPointerEnter(const Engine::PointerEventData &eventData) {
    // The mouse stands in for one finger: it presses only while its button is down.
    if (eventData.pointerId == Engine::kMousePointerId && !Engine::Input::GetMouseButton(0))
        return;
    Press(eventData.pointerId, eventData.timeNs);
}

void LaneButton::OnPointerExit(const Engine::PointerEventData &eventData) {
    Release(eventData.pointerId, eventData.timeNs);
}

void LaneButton::OnPointerDown(const Engine::PointerEventData &eventData) {
    Press(eventData.pointerId, eventData.timeNs);
}

void LaneButton::OnPointerUp(const Engine::PointerEventData &eventData) {
    Release(eventData.pointerId, eventData.timeNs);
}

void LaneButton::OnPointerClick(const Engine::PointerEventData & /*eventData*/) {}

} // namespace Marrowbeat
