// Builders of the gameplay scene (1), the game-over scene (2) and the development scene (14).
#pragma once

#include <string>

namespace Engine {
class Scene;
} // namespace Engine

namespace Marrowbeat {

void BuildGameplayScene(Engine::Scene &scene);
void BuildGameOverScene(Engine::Scene &scene);
void BuildDevelopmentScene(Engine::Scene &scene);
// Registers the three scenes and the gameplay's command-line options.
void RegisterGameplayScenes();
// After the command line is parsed: `--play TITLE` or `--story WEEK` set the global state as
// freeplay or the story menu would and make scene 1 the start scene. False (with the reason
// in error) on a bad value.
bool ApplyGameplayStartOptions(std::string &startScene, std::string &error);
// A song started from the command line loads the stored keys and options the menu would
// have loaded; the gameplay scene calls this when it is built.
void ApplyPendingPlaySettings();

} // namespace Marrowbeat
