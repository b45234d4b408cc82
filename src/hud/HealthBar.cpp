/*
 * Draws a play's health, singer icons, score line and song line. Show copies the score's health
 * and stats and redraws the score text at once; the slider and icons follow at the next Update,
 * which reads hp again each frame. The song line is written in Start from the global selection.
 */
#include "hud/HealthBar.h"

#include "core/GlobalDataRudiv.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/PlayScore.h"
#include "hud/HealthRules.h"
#include "hud/Player.h"
#include "hud/ScoreLine.h"

namespace Marrowbeat {

HealthBar *HealthBar::instance = nullptr;

void HealthBar::Awake() {
    instance = this;
}

void HealthBar::OnDestroy() {
    // Clears the pointer only while it still names this bar, so a bar destroyed late does not wipe
    // its successor.
    if (instance == this) {
        instance = nullptr;
    }
}

std::string HealthBar::DifficultyName() {
    return DiffucultyName(GlobalDataRudiv::selectedDifficulty);
}

std::string HealthBar::CurrentSongName() {
    if (GlobalDataRudiv::isStoryMode) {
        const int i = GlobalDataRudiv::currentWeekSong;
        const auto &songs = GlobalDataRudiv::weekSongs;
        // The list may be unset and the index may run past it: with three songs, index 3 gives an
        // empty name instead of reading out of bounds.
        if (songs && i >= 0 && i < static_cast<int>(songs->size())) {
            return (*songs)[static_cast<std::size_t>(i)];
        }
        return "";
    }
    return GlobalDataRudiv::songNameToLoad;
}

void HealthBar::Start() {
    instance = this;
    if (playerIcon != nullptr && playerRec == nullptr) {
        playerRec = playerIcon->GetComponent<Engine::RectTransform>();
    }
    if (opponentIcon != nullptr && opponentRec == nullptr) {
        opponentRec = opponentIcon->GetComponent<Engine::RectTransform>();
    }
    if (songText != nullptr) {
        songText->text = "Mode:" + DifficultyName() + ", Song:" + CurrentSongName();
    }
}

// Swaps the picture and resizes the rectangle to the sprite's own pixel size, so a normal and a
// beaten icon may differ in size; a null sprite leaves the old size.
void HealthBar::ShowIcon(Engine::Image *image, Engine::RectTransform *rect,
                         const std::shared_ptr<Engine::Sprite> &sprite) {
    if (image == nullptr) {
        return;
    }
    image->sprite = sprite;
    if (rect != nullptr && sprite) {
        rect->sizeDelta = {sprite->pixelWidth(), sprite->pixelHeight()};
    }
}

void HealthBar::Update() {
    // Written back to hp, so the slider and both icon choices below work from the same limited
    // value.
    hp = HealthRules::Clamp(hp);
    if (hpBar != nullptr) {
        hpBar->SetValue(static_cast<float>(hp));
    }
    ShowIcon(playerIcon, playerRec, HealthRules::PlayerLosing(hp, bf != nullptr) ? bfDed : bf);
    ShowIcon(opponentIcon, opponentRec,
             HealthRules::OpponentLosing(hp, opponent != nullptr) ? opponentDed : opponent);
}

void HealthBar::Show(const PlayScore &score) {
    hp = score.hp;
    playerOneStats = score.stats;
    UpdateScoringInfo();
}

void HealthBar::UpdateScoringInfo() {
    if (Player::playAsEnemy && !(Player::twoPlayers || Player::demoMode)) {
        return;
    }
    if (scoreText == nullptr) {
        return;
    }
    const PlayerStat &s = playerOneStats;
    scoreText->text =
        ScoreLine::Text(s.currentScore, ScoreLine::Accuracy(s.totalSickHits, s.totalNoteHits),
                        s.currentSickCombo, s.highestSickCombo, s.missedHits);
}

void HealthBar::Initialize() {
    ShowIcon(playerIcon, playerRec, bf);
    ShowIcon(opponentIcon, opponentRec, opponent);
}

} // namespace Marrowbeat
