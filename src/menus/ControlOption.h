// The chooser of the on-screen control layout used in gameplay ("controlType").
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {

class ControlOption final : public Engine::Component {
public:
    std::vector<std::string> controlTExt;
    Engine::Handle<Engine::Text> showText;
    std::vector<Engine::Handle<Engine::GameObject>> controlObject;
    int intControl = 0;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void leftBtn();
    void rightBtn();

private:
    // Shows and stores a new choice, with the scroll sound.
    void Choose(int choice);
    void Show();
    // The frame the sub-panel opened in: the key that opened it is not for it.
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
