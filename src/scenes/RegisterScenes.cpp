// The table of every scene of the game: build index, name and builder.
#include "editors/ToolScenes.h"
#include "engine/input/GamepadMap.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "scenes/CalibrationScene.h"
#include "scenes/GameplayScene.h"
#include "scenes/MenuScene.h"
#include "scenes/StageScenes.h"

namespace Marrowbeat {

void RegisterScenes() {
    Engine::SceneManager::Register(0, "Menu", BuildMenuScene);
    // Each scene owner adds one line here: Register(index, "Name", BuildName).
    RegisterGameplayScenes();   // 1 Gameplay, 2 GameOver, 14 Development, and --play
    RegisterStageScenes();      // 3-13: the eleven stages, by name
    ToolScenes::Register();     // 20 the tool list, 21-24 the four tools
    RegisterCalibrationScene(); // 30 the Calibrate screen
    // Pad A confirms and B goes back everywhere but in a song, where the face buttons
    // are the lanes. Stage scenes load on top of the song and leave the active scene be.
    Engine::SceneManager::AddSceneLoaded([](Engine::Scene &) {
        Engine::GamepadMap::SetMenuButtons(Engine::SceneManager::GetActiveScene().buildIndex != 1);
    });
}

} // namespace Marrowbeat
