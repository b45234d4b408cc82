// Animator controllers written in code for the singer and stage behaviour tests.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace MbTest {

// A controller whose states all show an empty half-second clip, with one bool parameter.
inline std::shared_ptr<Engine::AnimatorController>
StatesController(const std::vector<std::string> &states, const std::string &boolParameter = "",
                 bool boolDefault = false) {
    std::string json = R"({"parameters": [)";
    if (!boolParameter.empty()) {
        json += R"({"name": ")" + boolParameter + R"(", "type": "bool", "default": )" +
                (boolDefault ? "true" : "false") + "}";
    }
    json +=
        R"(], "clips": [{"name": "c", "length": 0.5}], "layers": [{"name": "Base", "states": [)";
    for (std::size_t i = 0; i < states.size(); ++i) {
        json += (i ? ", " : "") + std::string(R"({"name": ")") + states[i] + R"(", "clip": "c"})";
    }
    json += "]}]}";
    return Engine::AnimatorController::Parse(json, ".", "test-controller");
}

// An object with an Animator on `controller`, ready for a behaviour to be added.
inline Engine::GameObject &AnimatedObject(const std::string &name,
                                          std::shared_ptr<Engine::AnimatorController> controller) {
    Engine::GameObject &o = Engine::CreateObject(name);
    o.AddComponent<Engine::Animator>().runtimeAnimatorController = std::move(controller);
    return o;
}

} // namespace MbTest
