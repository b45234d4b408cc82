// The menu scene's shell: its five panels, the moves between them and the start-up work.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace Engine {
class Animator;
class AudioSource;
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {

class MainMenu;
class ModLoadJob;

// One per menu scene. Every entry point checks IsClicked, so that a second press while a
// move is running starts nothing.
class MenuMenager final : public Engine::Component {
public:
    int currentMenu = 0;
    Engine::Handle<Engine::Animator> startText;
    Engine::Handle<Engine::Animator> whiteFade;
    Engine::Handle<Engine::Animator> blackFade;
    Engine::Handle<Engine::Animator> background;
    Engine::Handle<Engine::Animator> storyButton;
    Engine::Handle<Engine::Animator> freeplayButton;
    Engine::Handle<Engine::Animator> optionsButton;
    Engine::Handle<Engine::GameObject> startMenu;
    Engine::Handle<Engine::GameObject> storymodeMenu;
    Engine::Handle<Engine::GameObject> mainMenu;
    Engine::Handle<Engine::GameObject> optionsMenu;
    Engine::Handle<Engine::GameObject> freeplayMenu;
    Engine::Handle<Engine::GameObject> modsMenu; // the mods list
    Engine::Handle<MainMenu> mainMenuScript;
    Engine::Handle<Engine::AudioSource> selectSound;
    Engine::Handle<Engine::AudioSource> backSound;
    Engine::Handle<Engine::AudioSource> song;
    // The title's line that shows the mods loading ("Loading mods 12/100").
    Engine::Handle<Engine::Text> modProgress;
    // Once the title has been passed (or shown) in this run, later menu scenes open
    // straight on the panel the last song came from.
    static inline bool isStartMenuActive = false;
    // Set by a scene that hands back to the main menu (the tools): the next menu scene
    // opens on the main menu instead of the panel the last song came from.
    static inline bool openOnMainMenu = false;
    // Set by a scene that is a page of the options (the Calibrate screen of Timing): the
    // next menu scene opens on the options with the page of this entry open again.
    static inline int openOnOptionsEntry = -1;
    bool IsClicked = false;

    static MenuMenager *instance;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void clickOk();
    void clickBack();
    void StartCorutines(int corutine);

    Engine::Routine desableIntro();
    Engine::Routine LoadMainMenuFromStart();
    Engine::Routine LoadMainMenu();
    Engine::Routine LoadFreeplayMenu();
    Engine::Routine LoadStoryModeMenu();
    Engine::Routine LoadOptionsMenu();
    Engine::Routine LoadModsMenu();

    // Reads the stored key bindings, volume, ghost tapping and stage override.
    static void LoadSettings();
    // Loads every mod of the mods folder (<working folder>/data/Mods/, or --mods-dir) into
    // the global mod list, waiting for it. Without a mods folder nothing changes.
    static void LoadMods();
    // Puts a finished load into the global mod list and the mods list's cards.
    static void ApplyLoadedMods(const ModLoadJob &job);
    // True while the title's background load of the mods runs.
    bool modsLoading = false;
    // Rebuilds the global list of mod characters from the loaded mods.
    static void GatherModCharacters();

private:
    // The start-up load: mods are read on worker threads while the title shows progress.
    Engine::Routine LoadModsInBackground();
    void Fade();
    void SelectMainMenuEntry(int entry);
    void ShowPanel(const Engine::Handle<Engine::GameObject> &panel, bool show);
    void ClearFade();
};

} // namespace Marrowbeat
