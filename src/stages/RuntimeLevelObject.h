// An animated stage piece: its atlas frames grouped into runs, the default one played each beat.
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

class RuntimeLevelObject final : public Engine::Component {
public:
    static constexpr double kFrameSeconds = 0.025; // 40 frames a second

    Engine::SpriteRenderer *spriteRenderer = nullptr; // taken in Awake
    // The atlas frames in file order, named by their entries; emptied by OrderAnimations.
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
    // Row k holds run k's frames; rows are as long as the longest run (the rest null).
    std::vector<std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    std::map<std::string, std::vector<std::shared_ptr<Engine::Sprite>>> sprites;
    int nAnims = 1;
    std::vector<int> nFramesPerAnim;
    int defAnim = 0;
    std::vector<std::string> anims; // run names in atlas order
    Engine::RoutineHandle lastRoutine{};

    // Groups frames into runs and builds animations, anims, nFramesPerAnim and sprites.
    // False (logged, naming the piece and the run) when two runs share a name.
    bool OrderAnimations();
    // Builds sprites from animations; false on a repeated run name.
    bool TurnToDictionary();

    // Beat handler: restarts the default run; a defAnim outside the runs never animates.
    void Bop();
    // Restarts run `anim` once.
    void Play(int anim);
    Engine::Routine PlayAnimation(std::string animName, bool _shouldLoop);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
