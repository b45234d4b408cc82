// The health bar with both singers' icons, the score line and the difficulty and song line.
#pragma once

#include "engine/scene/Component.h"
#include "formats/PlayerStat.h"

#include <memory>

namespace Engine {
class Image;
class RectTransform;
class Slider;
class Sprite;
class Text;
} // namespace Engine

namespace Marrowbeat {

class PlayScore;

class HealthBar final : public Engine::Component {
public:
    Engine::Slider *hpBar = nullptr;
    static HealthBar *instance;
    std::shared_ptr<Engine::Sprite> bf;
    std::shared_ptr<Engine::Sprite> bfDed;
    std::shared_ptr<Engine::Sprite> opponent;
    std::shared_ptr<Engine::Sprite> opponentDed;
    Engine::Image *playerIcon = nullptr;
    Engine::Image *opponentIcon = nullptr;
    Engine::RectTransform *playerRec = nullptr;
    Engine::RectTransform *opponentRec = nullptr;
    int hp = 50;
    PlayerStat playerOneStats{};
    Engine::Text *scoreText = nullptr;
    Engine::Text *songText = nullptr;

    // Redraws the score line (left as it is while the user plays the opponent alone).
    void UpdateScoringInfo();
    // Shows the play's score and health (the bar keeps no score of its own).
    void Show(const PlayScore &score);
    // Shows the normal icons of both singers.
    void Initialize();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // "Easy", "Normal" or "Hard"; the song of the current play (story or freeplay).
    static std::string DifficultyName();
    static std::string CurrentSongName();

private:
    static void ShowIcon(Engine::Image *image, Engine::RectTransform *rect,
                         const std::shared_ptr<Engine::Sprite> &sprite);
};

} // namespace Marrowbeat
