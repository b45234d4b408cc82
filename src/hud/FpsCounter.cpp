/*
 * Measures the frame rate and draws it as one line of text on a canvas of its own, which is kept
 * when scenes change. Show builds the canvas at the first switch-on, or again if the object is
 * gone, and otherwise only toggles it, while Update averages over windows of at least half a
 * second.
 */
#include "hud/FpsCounter.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "widgets/MenuWidgets.h"

#include <cmath>

namespace Marrowbeat {

namespace {
Engine::Handle<Engine::GameObject> &Counter() {
    static Engine::Handle<Engine::GameObject> counter;
    return counter;
}
// The count is redrawn twice a second.
constexpr double kWindowSeconds = 0.5;
} // namespace

void FpsCounter::Show(bool on) {
    Engine::GameObject *object = Counter().get();
    if (object == nullptr) {
        // Hiding a counter that does not exist builds nothing.
        if (!on) {
            return;
        }
        Engine::GameObject &canvasGo = Engine::CreateObject("FPS Counter");
        canvasGo.AddComponent<Engine::Canvas>().sortingOrder = 500;
        canvasGo.AddComponent<Engine::RectTransform>().Stretch();
        // The bottom right corner, under the panels' on-screen buttons: the top right holds
        // titles (the story week's name) and the banner.
        Engine::GameObject &text = MenuWidgets::Node("FPS", &canvasGo.transform(), {1.0f, 0.0f},
                                                     {-70.0f, 11.0f}, {130.0f, 20.0f});
        auto &label = MenuWidgets::AddText(text, "", 16, {0.6f, 1.0f, 0.6f, 1.0f},
                                           static_cast<int>(Engine::TextAnchor::MiddleRight));
        canvasGo.AddComponent<FpsCounter>().label = &label;
        Engine::DontDestroyOnLoad(canvasGo);
        Counter() = Engine::Handle<Engine::GameObject>(&canvasGo);
        object = &canvasGo;
    }
    object->SetActive(on);
}

bool FpsCounter::shown() {
    const Engine::GameObject *object = Counter().get();
    return object != nullptr && object->activeSelf();
}

void FpsCounter::Update() {
    frames_ += 1;
    // Unscaled time, so a changed time scale does not distort the rate.
    since_ += static_cast<double>(Engine::Time::unscaledDeltaTime);
    if (since_ < kWindowSeconds) {
        return;
    }
    if (label != nullptr) {
        // Divides by the time really elapsed, not by 0.5, since the last frame overruns the
        // window: 31 frames in 0.52 s give 59.6, shown as 60 FPS.
        label->text = std::to_string(static_cast<int>(std::lround(frames_ / since_))) + " FPS";
    }
    frames_ = 0;
    since_ = 0.0;
}

} // namespace Marrowbeat
