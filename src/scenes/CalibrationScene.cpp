#include "scenes/CalibrationScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/Calibration.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace {
void BuildCalibrationScene(Engine::Scene &scene) {
    using W = MenuWidgets;
    Engine::Camera::AddMain(scene);

    Engine::GameObject &canvasGo = scene.CreateObject("Canvas");
    canvasGo.AddComponent<Engine::Canvas>();
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    Engine::Transform *root = &canvasGo.transform();
    W::AddPlain(W::Fill("Background", root), {0.12f, 0.09f, 0.18f, 1.0f});
    const int center = static_cast<int>(Engine::TextAnchor::MiddleCenter);
    auto &title = W::AddText(W::Node("Title", root, {0.5f, 1.0f}, {0, -90}, {1100, 80}),
                             "Calibrate", 56, W::kAccent, center);
    title.fontStyle = Engine::FontStyle::Bold;
    auto &calibration = canvasGo.AddComponent<Calibration>();
    calibration.status = &W::AddText(W::Node("Status", root, {0.5f, 0.5f}, {0, 90}, {1100, 80}), "",
                                     32, W::kInk, center);
    calibration.status->wrap = true;
    calibration.result = &W::AddText(W::Node("Result", root, {0.5f, 0.5f}, {0, -60}, {1100, 160}),
                                     "", 32, W::kInk, center);
    calibration.result->wrap = true;
    calibration.clicks = &scene.CreateObject("Clicks").AddComponent<Engine::AudioSource>();
}
} // namespace

void RegisterCalibrationScene() {
    Engine::SceneManager::Register(30, "Calibration", BuildCalibrationScene);
}

} // namespace Marrowbeat
