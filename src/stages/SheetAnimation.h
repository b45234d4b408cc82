// What a stage piece and the stage editor's objects share: a sheet's frames grouped into
// named runs, one run at a time played on the object's sprite renderer.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class SheetAnimation : public Engine::Component {
public:
    static constexpr double kFrameSeconds = 0.025; // 40 frames a second

    Engine::SpriteRenderer *spriteRenderer = nullptr; // taken in Awake
    // The atlas frames in file order, named by their entries; emptied once grouped.
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
    // Row k holds run k's frames; rows are as long as the longest run (the rest null).
    std::vector<std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    std::map<std::string, std::vector<std::shared_ptr<Engine::Sprite>>> sprites;
    int nAnims = 1;
    std::vector<int> nFramesPerAnim;
    int defAnim = 0;
    std::vector<std::string> anims; // run names in atlas order
    Engine::RoutineHandle lastRoutine{};

    void Awake() override;
    // Stops the run playing and plays run `anim` once; a run outside anims plays nothing.
    void Play(int anim);
    // The run named animName frame by frame, again and again while _shouldLoop; nothing when
    // there is no such run.
    virtual Engine::Routine PlayAnimation(std::string animName, bool _shouldLoop);
};

} // namespace Marrowbeat
