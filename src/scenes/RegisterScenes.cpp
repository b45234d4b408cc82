// The table of every scene of the game: build index, name and builder.
#include "engine/scene/SceneManager.h"

namespace Marrowbeat {

// Stand-in for the menu scene until its builder is registered below.
void BuildPlaceholderScene(Engine::Scene& scene);

void RegisterScenes() {
    Engine::SceneManager::Register(0, "Menu", BuildPlaceholderScene);
    // Each scene owner adds one line here: Register(index, "Name", BuildName).
}

} // namespace Marrowbeat
