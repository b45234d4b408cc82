// Scenes of the tools still being written: an empty scene that goes back with Escape.
#include "editors/ToolScenes.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
namespace Marrowbeat {
namespace {
class Leave final : public Engine::Component {
public:
    void Update() override {
        if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
            ToolScenes::BackToMenu();
    }
};
void Empty() {
    Engine::GameObject &cameraGo = Engine::CreateObject("Main Camera");
    cameraGo.AddComponent<Engine::Camera>();
    cameraGo.AddComponent<Leave>();
}
} // namespace
void ToolScenes::BuildDialogueEditor(Engine::Scene &) {
    Empty();
}
} // namespace Marrowbeat
