/*
 * Turns a stage piece's flat list of atlas frames into named runs and restarts the default one on
 * each beat while the piece is enabled. OrderAnimations needs frames filled first; it builds the
 * lists that share the run's index, then TurnToDictionary derives the map by name from them. Bop
 * hands Play an index into those same runs.
 */
#include "stages/RuntimeLevelObject.h"

#include "core/FrameRuns.h"
#include "core/Songdata.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Marrowbeat {

// Subscribed while enabled, so a piece switched off and on again keeps bopping.
void RuntimeLevelObject::OnEnable() {
    beatSubscription_ = Songdata::OnBeat.AddListener([this] { Bop(); });
}

void RuntimeLevelObject::OnDisable() {
    // The listener holds a bare this, so it has to go before the piece does.
    Songdata::OnBeat.RemoveListener(beatSubscription_);
    beatSubscription_ = -1;
}

bool RuntimeLevelObject::OrderAnimations() {
    std::vector<std::string> names;
    names.reserve(frames.size());
    for (const auto &frame : frames) {
        names.push_back(frame ? frame->name : std::string());
    }
    const std::vector<FrameRun> runs = GroupFrameRuns(names);
    anims.clear();
    nFramesPerAnim.clear();
    animations.clear();
    int longest = 0;
    for (const FrameRun &run : runs) {
        anims.push_back(run.name);
        nFramesPerAnim.push_back(run.count);
        longest = std::max(longest, run.count);
    }
    nAnims = static_cast<int>(runs.size());
    for (const FrameRun &run : runs) {
        // With runs of 2 and 3 frames, longest is 3: row 0 holds frames 0 and 1 and a null, row 1
        // holds frames 2 to 4.
        std::vector<std::shared_ptr<Engine::Sprite>> row(static_cast<std::size_t>(longest));
        for (int i = 0; i < run.count; ++i) {
            row[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(run.first + i)];
        }
        animations.push_back(std::move(row));
    }
    frames.clear();
    return TurnToDictionary();
}

bool RuntimeLevelObject::TurnToDictionary() {
    sprites.clear();
    for (std::size_t k = 0; k < animations.size() && k < anims.size(); ++k) {
        // The true count cuts off the null padding.
        const auto count = static_cast<std::size_t>(nFramesPerAnim[k]);
        std::vector<std::shared_ptr<Engine::Sprite>> run(
            animations[k].begin(), animations[k].begin() + static_cast<std::ptrdiff_t>(count));
        // A repeated name stops here, with the runs before it already in sprites.
        if (!sprites.emplace(anims[k], std::move(run)).second) {
            Engine::Log::Error("Stage piece \"" + gameObject().name + "\": the animation \"" +
                               anims[k] +
                               "\" appears twice in its sheet; its frames must be consecutive");
            return false;
        }
    }
    return true;
}

void RuntimeLevelObject::Bop() {
    Play(defAnim);
}

} // namespace Marrowbeat
