// The practice choice in freeplay: P opens it for the selected song; Up and Down pick the
// start section, the loop's end or the rate, Left and Right change it, Return starts the
// practice run and P closes it again.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "practice/PracticeSession.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {

class FreeplayMenu;

class PracticeSetup final : public Engine::Component {
public:
    Engine::Handle<FreeplayMenu> freeplay;
    Engine::Handle<Engine::GameObject> panel;
    Engine::Handle<Engine::Text> text;

    // Builds the (hidden) panel over the freeplay panel.
    static PracticeSetup &Build(Engine::GameObject &freeplayPanel, FreeplayMenu &menu);
    // The freeplay list leaves its keys alone while this is open.
    static bool IsOpen();

    void Update() override;
    void OnDisable() override;

private:
    void Open();
    void Close();
    void Change(int delta);
    void Show();

    PracticeChoice choice_;
    int sections_ = 0; // 0: not known (the chart could not be read here)
    int row_ = 0;
    bool starting_ = false;
};

} // namespace Marrowbeat
