// An almost empty scene 0 that shows the frame loop runs, until the menus land.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Marrowbeat {

namespace {

class PlaceholderBehaviour final : public Engine::Component {
public:
    void Update() override { ++framesSeen; }
    int framesSeen = 0;
};

} // namespace

void BuildPlaceholderScene(Engine::Scene &scene) {
    Engine::GameObject &root = scene.CreateObject("Placeholder");
    root.AddComponent<PlaceholderBehaviour>();
}

} // namespace Marrowbeat
