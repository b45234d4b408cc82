// Builds the menu scene: title, main menu, story mode, freeplay and options panels.
#pragma once

namespace Engine {
class Scene;
}

namespace Marrowbeat {

void BuildMenuScene(Engine::Scene &scene);

} // namespace Marrowbeat
