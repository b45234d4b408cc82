/*
 * Registers a scene for each entry of GlobalDataRudiv::stages, at build index 3 plus its position
 * in that list.
 */
#include "scenes/StageScenes.h"

#include "core/GlobalDataRudiv.h"
#include "engine/scene/SceneManager.h"
#include "stages/StageSceneBuilder.h"

namespace Marrowbeat {

namespace {
constexpr int kFirstStageIndex = 3;
}

void RegisterStageScenes() {
    for (std::size_t week = 0; week < GlobalDataRudiv::stages.size(); ++week) {
        const std::string name = GlobalDataRudiv::stages[week];
        // The builder keeps its own copy of the name, since the loop's ends with each pass.
        Engine::SceneManager::Register(
            kFirstStageIndex + static_cast<int>(week), name,
            [name](Engine::Scene &scene) { StageSceneBuilder::Build(scene, name); });
    }
}

} // namespace Marrowbeat
