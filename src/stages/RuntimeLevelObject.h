// An animated stage piece: its atlas frames grouped into runs, the default one played each beat.
#pragma once

#include "stages/SheetAnimation.h"

namespace Marrowbeat {

class RuntimeLevelObject final : public SheetAnimation {
public:
    // Groups frames into runs and builds animations, anims, nFramesPerAnim and sprites.
    // False (logged, naming the piece and the run) when two runs share a name.
    bool OrderAnimations();
    // Builds sprites from animations; false on a repeated run name.
    bool TurnToDictionary();

    // Beat handler: restarts the default run; a defAnim outside the runs never animates.
    void Bop();

    void OnEnable() override;
    void OnDisable() override;

private:
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
