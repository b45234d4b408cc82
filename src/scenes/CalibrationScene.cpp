/*
 * Builds the calibration screen's object tree in code and registers that builder with the scene
 * manager. The builder puts the Calibration component on the canvas, then hands it its texts,
 * click source, lamp and dots through plain pointers. Those widgets belong to the scene, so the
 * component only refers to them. Layout lives here and behaviour lives in Calibration, joined by
 * these fields and by the two counts that size the row of dots.
 */
#include "scenes/CalibrationScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/Calibration.h"
#include "widgets/MenuWidgets.h"

#include <string>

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
    // The beat to see: the lamp between the title and the instructions, the row of clicks
    // under the result.
    calibration.lamp =
        &W::AddPlain(W::Node("Lamp", root, {0.5f, 1.0f}, {0, -190}, {120, 80}), W::kPlate);
    constexpr int kDots = Calibration::kCountIn + Calibration::kBeats;
    constexpr float kDotStep = 44.0f;
    for (int k = 0; k < kDots; ++k) {
        // Subtracting half of (kDots - 1) centres the row on the anchor: five dots would stand at
        // -88, -44, 0, 44 and 88. The float division keeps the half step of an even count, so four
        // would stand at -66, -22, 22 and 66.
        const float x = (static_cast<float>(k) - (kDots - 1) / 2.0f) * kDotStep;
        // Dots are appended from left to right, so the index in the vector is also the place in
        // the row.
        calibration.dots.push_back(&W::AddPlain(
            W::Node("Click " + std::to_string(k), root, {0.5f, 0.0f}, {x, 110}, {30, 30}),
            W::kPlate));
    }
}
} // namespace

void RegisterCalibrationScene() {
    Engine::SceneManager::Register(30, "Calibration", BuildCalibrationScene);
}

} // namespace Marrowbeat
