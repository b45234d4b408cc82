// The main-menu list: story mode, freeplay and options, and the first start's statistics.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "formats/PlayerStat.h"

namespace Engine {
class Animator;
class AudioSource;
class GameObject;
class Image;
} // namespace Engine

namespace Marrowbeat {

class MenuMenager;

class MainMenu final : public Engine::Component {
public:
    Engine::Handle<MenuMenager> menuMenager;
    Engine::Handle<Engine::Animator> storyButton;
    Engine::Handle<Engine::Animator> freeplayButton;
    Engine::Handle<Engine::Animator> optionsButton;
    // The "Mods" entry (3) below the three: a plate lit while it is selected.
    Engine::Handle<Engine::Image> modsButton;
    // The "Exit" entry (4) beside it: quits the game.
    Engine::Handle<Engine::Image> exitButton;
    // "Quit Marrowbeat?": Escape on the main menu asks, Return quits, Escape stays.
    Engine::Handle<Engine::GameObject> quitAsk;
    Engine::Handle<Engine::Animator> bgAnimator;
    Engine::Handle<Engine::AudioSource> scrollMenu;
    Engine::Handle<Engine::AudioSource> selectMenu;
    int selectedMenu = 0; // 0 story mode, 1 freeplay, 2 options, 3 mods, 4 exit
    static constexpr int kExitEntry = 4;
    // What the first start records for the tutorial song, so that freeplay lists it.
    PlayerStat playerOneStats;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void clickOk();
    // The quit question: shown by Escape, answered by Return (quit) or Escape (stay).
    void AskToQuit(bool ask);
    bool askingToQuit() const;
    void clickUp();
    void clickDown();
    void CheckMenuState();

    // The first start's statistics file; false (and "FirstPlay" left unset) on failure.
    bool WriteFirstStats();
};

} // namespace Marrowbeat
