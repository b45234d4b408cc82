// The gameplay driver's opponent: the chart's second singer dressed and shown on the
// health bar.
#include "gameplay/LoadSong.h"

#include "characters/BfAnimations.h"
#include "characters/opponentAnimations.h"
#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "hud/HealthBar.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

// Looks the chart's second singer up by name in three places in turn: the stage's own looks, the
// mod characters, then the stage's "dad". It reads _song, so the chart must be loaded first.
void LoadSong::ApplyOpponent() {
    StageSettings *st = stage();
    // The player's icon follows the look the stage dresses the singer in.
    const BfAnimations *look = st != nullptr ? st->boyfriendAnimation.get() : nullptr;
    // Without a look or its icon the health bar keeps the player icons it has. A look with no dead
    // icon shows its normal icon in both states.
    if (HealthBar *hb = HealthBar::instance; hb != nullptr && look != nullptr && look->icon) {
        hb->bf = look->icon;
        hb->bfDed = look->deadIcon ? look->deadIcon : look->icon;
        Engine::Log::Info("player look: " + look->characterFolder);
    }
    const std::string name = _song->Player2();
    // The stage reads a look's clips when it is picked here.
    const Character *chosen = st != nullptr ? st->Look(name) : nullptr;
    const bool inTable = chosen != nullptr;
    if (inTable) {
        Engine::Log::Info("opponent " + name + ": the stage's own");
    }
    if (!inTable) {
        int found = -1;
        // The search runs to the end, so the last match wins: if entries 1 and 4 share the name,
        // found is 4.
        for (std::size_t i = 0; i < GlobalDataRudiv::customCharacters.size(); ++i) {
            if (GlobalDataRudiv::customCharacters[i].characterName == name) {
                found = static_cast<int>(i);
            }
        }
        if (found >= 0) {
            Engine::Log::Info("opponent " + name + ": mod character " + std::to_string(found));
            if (st != nullptr && st->enemyAnimation) {
                st->enemyAnimation->Initialize(true, found);
            }
            if (HealthBar *hb = HealthBar::instance) {
                const auto &icons =
                    GlobalDataRudiv::customCharacters[static_cast<std::size_t>(found)].icons;
                hb->opponent = icons[0];
                hb->opponentDed = icons[1];
            }
            // A mod character is complete at this point; the code below needs a stage look, and
            // chosen is null here.
            return;
        }
        Engine::Log::Warning("opponent " + name +
                             ": no stage or mod character has that name; \"dad\" sings");
        if (st != nullptr) {
            chosen = st->Look("dad");
            if (chosen == nullptr) {
                Engine::Log::Error("The stage has no \"dad\" character to fall back on.");
            }
        }
    }
    // With no stage, or no "dad" on it, the opponent and its icons stay as they were.
    if (chosen == nullptr || st == nullptr) {
        return;
    }
    if (opponentAnimations *enemy = st->enemyAnimation.get()) {
        // Initialize comes first, so the look's controller and flip set below have the last word.
        // The mod path passes true and the character's index instead.
        enemy->Initialize(false, 0);
        if (enemy->enemyAnimator != nullptr && chosen->overrideAnimator) {
            enemy->enemyAnimator->runtimeAnimatorController = chosen->overrideAnimator;
        }
        if (enemy->spriteRenderer != nullptr) {
            enemy->spriteRenderer->flipX = chosen->flipX;
        }
    }
    if (HealthBar *hb = HealthBar::instance) {
        hb->opponent = chosen->icon;
        hb->opponentDed = chosen->deadIcon;
        // Called after both icons are assigned, so the bar initialises with the new opponent's.
        hb->Initialize();
    }
}

} // namespace Marrowbeat
