// The menu scene's shell: its five panels, the moves between them and the start-up work.
#include "menus/MenuMenager.h"

#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "hud/Player.h"
#include "menus/KeyBindings.h"
#include "menus/KeysOption.h"
#include "menus/MainMenu.h"
#include "menus/MenuRules.h"

#include <filesystem>
#include <system_error>

namespace Marrowbeat {

using Engine::KeyCode::Escape;
using Engine::KeyCode::Return;
using Engine::KeyCode::Space;

MenuMenager *MenuMenager::instance = nullptr;

namespace {
// The menu music's tempo; the song clock beats with it on the menu.
constexpr float kMenuBpm = 102.0f;
} // namespace

void MenuMenager::Awake() {
    instance = this;
    if (isStartMenuActive && openOnMainMenu) {
        openOnMainMenu = false;
        ShowPanel(startMenu, false);
        ShowPanel(storymodeMenu, false);
        ShowPanel(freeplayMenu, false);
        ShowPanel(optionsMenu, false);
        ShowPanel(mainMenu, true);
        currentMenu = 1;
    } else if (isStartMenuActive) {
        ShowPanel(startMenu, false);
        ShowPanel(storymodeMenu, GlobalDataRudiv::isStoryMode);
        ShowPanel(freeplayMenu, !GlobalDataRudiv::isStoryMode);
        ShowPanel(mainMenu, false);
        ShowPanel(optionsMenu, false);
        currentMenu = GlobalDataRudiv::isStoryMode ? 3 : 1;
        SelectMainMenuEntry(GlobalDataRudiv::isStoryMode ? 0 : 1);
    } else {
        ShowPanel(startMenu, true);
        ShowPanel(storymodeMenu, false);
        ShowPanel(freeplayMenu, false);
        ShowPanel(optionsMenu, false);
        ShowPanel(mainMenu, false);
        isStartMenuActive = true;
    }
}

void MenuMenager::Start() {
    Songdata::Initialize(kMenuBpm);
    LoadSettings();
    // The mods are read once per run, on the first menu scene, and their characters
    // gathered right after; later menu scenes keep both.
    if (!GlobalDataRudiv::hasLoadedMods) {
        LoadMods();
        GatherModCharacters();
    }
    const bool onMainMenu = mainMenu && mainMenu->activeSelf();
    Engine::Log::Info("menu opened on " + std::string(currentMenu == 0   ? "the title"
                                                      : onMainMenu       ? "the main menu"
                                                      : currentMenu == 3 ? "story mode"
                                                                         : "freeplay"));
}

void MenuMenager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void MenuMenager::Update() {
    if (auto *music = song.get())
        Songdata::SetSongTime(music->time());
    if ((Engine::Input::GetKeyDown(Return) || Engine::Input::GetKeyDown(Space)) &&
        currentMenu == 0 && !IsClicked)
        StartRoutine(LoadMainMenuFromStart());
    // Once the intro has ended the title waits for its confirm; Return and Space give it,
    // so that the title can be left without a pointer.
    if ((Engine::Input::GetKeyDown(Return) || Engine::Input::GetKeyDown(Space)) &&
        currentMenu == 1 && !IsClicked && startMenu && startMenu->activeSelf()) {
        clickOk();
        return;
    }
    // Escape goes back to the main menu from the panels, not from the title.
    const bool onTitle = startMenu && startMenu->activeSelf();
    // While the Keys panel waits for a key, Escape only cancels that.
    if (Engine::Input::GetKeyDown(Escape) && currentMenu >= 1 && currentMenu <= 3 && !IsClicked &&
        !onTitle && !KeysOption::TakesKeys())
        StartRoutine(LoadMainMenu());
}

void MenuMenager::clickOk() {
    Engine::Log::Info("clicked ok " + std::to_string(currentMenu));
    if (currentMenu == 0 && !IsClicked)
        StartRoutine(desableIntro());
    if (currentMenu == 1 && !IsClicked)
        StartRoutine(LoadMainMenuFromStart());
    if (currentMenu >= 1 && currentMenu <= 3 && !IsClicked)
        StartRoutine(LoadMainMenu());
    if (auto *music = song.get())
        Songdata::SetSongTime(music->time());
}

void MenuMenager::clickBack() {
    StartRoutine(LoadMainMenu());
}

void MenuMenager::StartCorutines(int corutine) {
    switch (corutine) {
    case 0:
        StartRoutine(LoadStoryModeMenu());
        break;
    case 1:
        StartRoutine(LoadFreeplayMenu());
        break;
    case 2:
        StartRoutine(LoadOptionsMenu());
        break;
    default:
        break;
    }
}

void MenuMenager::ShowPanel(const Engine::Handle<Engine::GameObject> &panel, bool show) {
    if (auto *object = panel.get())
        object->SetActive(show);
}

void MenuMenager::SelectMainMenuEntry(int entry) {
    // Going back to the main menu selects the entry the player came from.
    if (auto *list = mainMenuScript.get())
        list->selectedMenu = entry;
}

void MenuMenager::Fade() {
    if (auto *fade = blackFade.get()) {
        fade->gameObject().SetActive(true);
        fade->SetTrigger("Transition");
    }
}

void MenuMenager::ClearFade() {
    // The fade stays black once it has run; the panel behind it is ready now.
    if (auto *fade = blackFade.get())
        fade->Play("Clear");
}

namespace {
void PlaySound(const Engine::Handle<Engine::AudioSource> &source) {
    if (auto *s = source.get())
        s->Play();
}
void Fire(const Engine::Handle<Engine::Animator> &animator, const char *trigger) {
    if (auto *a = animator.get())
        a->SetTrigger(trigger);
}
} // namespace

Engine::Routine MenuMenager::desableIntro() {
    IsClicked = true;
    PlaySound(selectSound);
    co_await Engine::WaitForSeconds{0.5};
    if (auto *start = startMenu.get()) {
        if (Engine::Transform *intro = start->transform().Find("Intro text"))
            intro->gameObject().SetActive(false);
    }
    currentMenu = 1;
    IsClicked = false;
}

Engine::Routine MenuMenager::LoadMainMenuFromStart() {
    IsClicked = true;
    PlaySound(selectSound);
    if (auto *prompt = startText.get())
        prompt->SetBool("Pressed", true);
    co_await Engine::WaitForSeconds{1.0};
    Fade();
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(startMenu, false);
    isStartMenuActive = true;
    ShowPanel(mainMenu, true);
    currentMenu = 1;
    ClearFade();
    Engine::Log::Info("menu panel: main menu");
    IsClicked = false;
}

Engine::Routine MenuMenager::LoadMainMenu() {
    IsClicked = true;
    Player::demoMode = false;
    PlaySound(backSound);
    Fade();
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(optionsMenu, false);
    ShowPanel(freeplayMenu, false);
    ShowPanel(storymodeMenu, false);
    ShowPanel(mainMenu, true);
    currentMenu = 1;
    ClearFade();
    Engine::Log::Info("menu panel: main menu");
    IsClicked = false;
}

Engine::Routine MenuMenager::LoadFreeplayMenu() {
    IsClicked = true;
    PlaySound(selectSound);
    Fire(freeplayButton, "Clicked");
    Fire(background, "Click");
    co_await Engine::WaitForSeconds{1.0};
    Fade();
    currentMenu = 1;
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(mainMenu, false);
    ShowPanel(storymodeMenu, false);
    ShowPanel(freeplayMenu, true);
    SelectMainMenuEntry(1);
    ClearFade();
    Engine::Log::Info("menu panel: freeplay");
    IsClicked = false;
}

Engine::Routine MenuMenager::LoadStoryModeMenu() {
    IsClicked = true;
    PlaySound(selectSound);
    Fire(storyButton, "Clicked");
    Fire(background, "Click");
    co_await Engine::WaitForSeconds{1.0};
    Fade();
    currentMenu = 3;
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(mainMenu, false);
    ShowPanel(storymodeMenu, true);
    SelectMainMenuEntry(0);
    ClearFade();
    Engine::Log::Info("menu panel: story mode");
    IsClicked = false;
}

Engine::Routine MenuMenager::LoadOptionsMenu() {
    IsClicked = true;
    PlaySound(selectSound);
    Fire(optionsButton, "Clicked");
    Fire(background, "Click");
    co_await Engine::WaitForSeconds{1.0};
    Fade();
    currentMenu = 2;
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(optionsMenu, true);
    ShowPanel(mainMenu, false);
    SelectMainMenuEntry(2);
    ClearFade();
    Engine::Log::Info("menu panel: options");
    IsClicked = false;
}

void MenuMenager::LoadSettings() {
    using Engine::SettingsStore;
    KeyBindings::Load().Apply();
    Engine::AudioListener::volume = SettingsStore::GetFloat("volume", 1.0f);
    GlobalDataRudiv::ghostTapping = SettingsStore::GetInt("ghostTapping", 0) != 0;
    GlobalDataRudiv::overrideStage = SettingsStore::GetInt("overrideStage", 0) != 0;
    Engine::Log::Info(std::string("settings: ghost tapping ") +
                      (GlobalDataRudiv::ghostTapping ? "on" : "off") + ", volume " +
                      std::to_string(Engine::AudioListener::volume));
}

void MenuMenager::LoadMods() {
    GlobalDataRudiv::hasLoadedMods = true;
    const std::string folder = Engine::Paths::Join(Engine::Paths::WorkingFolder(), "data/Mods");
    if (!Engine::DirectoryExists(folder)) {
        Engine::Log::Info("no mods folder at " + folder);
        return;
    }
    // Mod folders are read by the mod loader; until it is part of the game the folders
    // found here are reported and left alone.
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (entry.is_directory(typeError))
            Engine::Log::Warning("mod folder " + entry.path().filename().string() +
                                 " found, but this build cannot load mods yet");
    }
}

void MenuMenager::GatherModCharacters() {
    GlobalDataRudiv::customCharacters.clear();
    // The characters of each loaded mod are appended here, mods in list order, once the
    // mod loader fills the global mod list; until then it holds no mod.
    if (!GlobalDataRudiv::mods.empty())
        Engine::Log::Warning("mod characters cannot be gathered yet");
}

} // namespace Marrowbeat
