// The menu scene's shell: its five panels, the moves between them and the start-up work.
#include "menus/MenuMenager.h"

#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"
#include "menus/DisplaySettings.h"
#include "menus/FreeplayReplays.h"
#include "menus/KeyBindings.h"
#include "menus/KeysOption.h"
#include "menus/MainMenu.h"
#include "menus/MenuRules.h"
#include "menus/OptionsMenu.h"
#include "menus/VolumeOption.h"
#include "mods/ModLoadJob.h"
#include "mods/ModLoader.h"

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

void PlaySound(const Engine::Handle<Engine::AudioSource> &source) {
    if (auto *s = source.get())
        s->Play();
}
} // namespace

void MenuMenager::Awake() {
    instance = this;
    if (isStartMenuActive && openOnOptionsEntry >= 0) {
        openOnMainMenu = false;
        ShowPanel(startMenu, false);
        ShowPanel(storymodeMenu, false);
        ShowPanel(freeplayMenu, false);
        ShowPanel(mainMenu, false);
        ShowPanel(modsMenu, false);
        ShowPanel(optionsMenu, true);
        currentMenu = 2;
        SelectMainMenuEntry(2);
    } else if (isStartMenuActive && openOnMainMenu) {
        openOnMainMenu = false;
        ShowPanel(startMenu, false);
        ShowPanel(storymodeMenu, false);
        ShowPanel(freeplayMenu, false);
        ShowPanel(optionsMenu, false);
        ShowPanel(modsMenu, false);
        ShowPanel(mainMenu, true);
        currentMenu = 1;
    } else if (isStartMenuActive) {
        ShowPanel(startMenu, false);
        ShowPanel(storymodeMenu, GlobalDataRudiv::isStoryMode);
        ShowPanel(freeplayMenu, !GlobalDataRudiv::isStoryMode);
        ShowPanel(mainMenu, false);
        ShowPanel(optionsMenu, false);
        ShowPanel(modsMenu, false);
        currentMenu = GlobalDataRudiv::isStoryMode ? 3 : 1;
        SelectMainMenuEntry(GlobalDataRudiv::isStoryMode ? 0 : 1);
    } else {
        ShowPanel(startMenu, true);
        ShowPanel(storymodeMenu, false);
        ShowPanel(freeplayMenu, false);
        ShowPanel(optionsMenu, false);
        ShowPanel(mainMenu, false);
        ShowPanel(modsMenu, false);
        isStartMenuActive = true;
    }
}

void MenuMenager::Start() {
    Songdata::Initialize(kMenuBpm);
    LoadSettings();
    // The mods are read once per run, on the first menu scene, and their characters
    // gathered right after; later menu scenes keep both. The title shows the progress
    // and the main menu opens once every mod is in.
    if (!GlobalDataRudiv::hasLoadedMods) {
        modsLoading = true;
        StartRoutine(LoadModsInBackground());
    }
    const bool onMainMenu = mainMenu && mainMenu->activeSelf();
    if (openOnOptionsEntry >= 0 && currentMenu == 2) {
        // Back from a page's own scene: that page opens again over the options list.
        OptionsMenu::intControl = openOnOptionsEntry;
        if (OptionsMenu *options = OptionsMenu::instance)
            options->OkButton();
    }
    const bool onOptions = openOnOptionsEntry >= 0 && currentMenu == 2;
    openOnOptionsEntry = -1;
    Engine::Log::Info("menu opened on " + std::string(currentMenu == 0   ? "the title"
                                                      : onMainMenu       ? "the main menu"
                                                      : onOptions        ? "the options"
                                                      : currentMenu == 3 ? "story mode"
                                                                         : "freeplay"));
}

void MenuMenager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void MenuMenager::Update() {
    TouchControls::Observe(false);
    if (auto *music = song.get())
        Songdata::SetSongTime(*music);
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
    // Escape goes one step back: from an options page to the options list, from a panel
    // to the main menu. Not from the title, and not on the main menu itself, where it asks
    // whether to quit (MainMenu).
    const bool onTitle = startMenu && startMenu->activeSelf();
    const bool onMainMenu = mainMenu && mainMenu->activeSelf();
    // While the Keys panel waits for a key, Escape only cancels that; on freeplay's Replays
    // list it goes back to the songs.
    if (!Engine::Input::GetKeyDown(Escape) || currentMenu < 1 || currentMenu > 3 || IsClicked ||
        onTitle || onMainMenu || KeysOption::TakesKeys() || FreeplayReplays::TakesKeys())
        return;
    if (currentMenu == 2 && OptionsMenu::instance != nullptr &&
        OptionsMenu::instance->ClosePanel()) {
        PlaySound(backSound);
        return;
    }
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
        Songdata::SetSongTime(*music);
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
    case 3:
        StartRoutine(LoadModsMenu());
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
    // The panels behind the title list mod content: they open once the mods are in.
    co_await Engine::WaitUntil{[this] { return !modsLoading; }};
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
    ShowPanel(modsMenu, false);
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

Engine::Routine MenuMenager::LoadModsMenu() {
    IsClicked = true;
    PlaySound(selectSound);
    Fire(background, "Click");
    co_await Engine::WaitForSeconds{0.3};
    Fade();
    currentMenu = 1; // Escape leads back to the main menu, as from freeplay
    co_await Engine::WaitForSeconds{1.2};
    ShowPanel(mainMenu, false);
    ShowPanel(modsMenu, true);
    ClearFade();
    Engine::Log::Info("menu panel: mods");
    IsClicked = false;
}

void MenuMenager::LoadSettings() {
    using Engine::SettingsStore;
    KeyBindings::Load().Apply();
    VolumeOption::LoadStored();
    DisplaySettings::LoadStored();
    GlobalDataRudiv::ghostTapping = SettingsStore::GetInt("ghostTapping", 0) != 0;
    GlobalDataRudiv::overrideStage = SettingsStore::GetInt("overrideStage", 0) != 0;
    Engine::Log::Info(std::string("settings: ghost tapping ") +
                      (GlobalDataRudiv::ghostTapping ? "on" : "off") + ", volume " +
                      std::to_string(Engine::AudioListener::volume));
}

Engine::Routine MenuMenager::LoadModsInBackground() {
    // Built mods per frame: turning decoded pixels into textures is quick, so a few a
    // frame keep the title moving.
    constexpr int kModsPerFrame = 4;
    auto job = std::make_unique<ModLoadJob>();
    if (job->Begin(ModLoader::ModsFolder())) {
        while (!job->done()) {
            // Headless runs wait for each mod, so that scripted input meets the same
            // frames every run.
            job->Step(kModsPerFrame, Engine::Application::isHeadless());
            if (auto *label = modProgress.get()) {
                label->gameObject().SetActive(true);
                label->text = "Loading mods " + std::to_string(job->built()) + "/" +
                              std::to_string(job->total());
            }
            if (job->done())
                break;
            co_await Engine::NextFrame{};
        }
        ApplyLoadedMods(*job);
    }
    job.reset();
    GatherModCharacters();
    if (auto *label = modProgress.get())
        label->gameObject().SetActive(false);
    modsLoading = false;
}

void MenuMenager::LoadMods() {
    ModLoadJob job;
    if (!job.Begin(ModLoader::ModsFolder()))
        return;
    job.Finish();
    ApplyLoadedMods(job);
}

void MenuMenager::ApplyLoadedMods(const ModLoadJob &job) {
    GlobalDataRudiv::mods = job.LoadedMods();
    ModLoader::cards = job.cards();
    GlobalDataRudiv::hasLoadedMods = true;
    Engine::Log::Info("mods: " + std::to_string(GlobalDataRudiv::mods.size()) + " loaded, " +
                      std::to_string(job.cards().size() - GlobalDataRudiv::mods.size()) +
                      " skipped, from " + ModLoader::ModsFolder());
}

void MenuMenager::GatherModCharacters() {
    GlobalDataRudiv::customCharacters.clear();
    for (const auto &mod : GlobalDataRudiv::mods) {
        if (!mod)
            continue;
        for (const ZibCharacter &character : mod->characters)
            GlobalDataRudiv::customCharacters.push_back(character);
    }
    if (!GlobalDataRudiv::customCharacters.empty())
        Engine::Log::Info("mod characters: " +
                          std::to_string(GlobalDataRudiv::customCharacters.size()));
}

} // namespace Marrowbeat
