// The main-menu list: story mode, freeplay, options, mods and exit, and the first start's
// statistics.
#include "menus/MainMenu.h"

#include "ads/IronSourceDemoScript.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Image.h"
#include "menus/MenuMenager.h"
#include "menus/MenuRules.h"

namespace Marrowbeat {

namespace {
// Must equal the three animated buttons plus the two plates in CheckMenuState; a new entry needs a
// change in both places.
constexpr int kEntries = 5;
constexpr int kAnimatedEntries = 3;
} // namespace

void MainMenu::Start() {
    Engine::Log::Info("main menu ready");
    if (Engine::SettingsStore::HasKey("FirstPlay"))
        return;
    // The flag is set only on success, so a failed write is tried again at the next start.
    if (WriteFirstStats())
        Engine::SettingsStore::SetInt("FirstPlay", 1);
}

bool MainMenu::WriteFirstStats() {
    const std::string path = Engine::Paths::Join(
        Engine::Paths::Join(Engine::Paths::Join(Engine::Paths::PersistentDataPath(), "songdata"),
                            "Tutorame"),
        "stats.dat");
    // A lost "FirstPlay" (a damaged settings file) must never cost the player a score:
    // the first start's statistics are written only where there are none yet.
    if (Engine::FileExists(path) || Engine::DirectoryExists(path)) {
        Engine::Log::Info("first start: keeping the statistics already in " + path);
        return true;
    }
    const std::vector<uint8_t> bytes = playerOneStats.ToNrbf();
    // The view only borrows bytes, which must outlive this call.
    const Engine::FileStatus status = Engine::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!status) {
        Engine::Log::Error("could not write the first statistics file: " + status.error);
        return false;
    }
    return true;
}

// Tied to enabling rather than to Start, so a menu that is hidden and shown again asks for the
// advertisement again.
void MainMenu::OnEnable() {
    IronSourceDemoScript::ShowIronInterstitial();
}

// The panel's own active flag is the whole state, so there is no second flag to keep in step.
// Without a panel the answer is false and the list keeps its keys.
bool MainMenu::askingToQuit() const {
    const Engine::GameObject *ask = quitAsk.get();
    return ask != nullptr && ask->activeSelf();
}

void MainMenu::AskToQuit(bool ask) {
    if (auto *panel = quitAsk.get())
        panel->SetActive(ask);
    Engine::Log::Info(ask ? "main menu: asking to quit" : "main menu: staying");
}

void MainMenu::Update() {
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    // While the question is up, the return below keeps the arrows and Return from reaching the
    // list behind it.
    if (askingToQuit()) {
        if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) {
            Engine::Log::Info("main menu: quit");
            Engine::Application::Quit(0);
        } else if (Input::GetKeyDown(Key::Escape)) {
            AskToQuit(false);
        }
        return;
    }
    const MenuMenager *shell = menuMenager.get();
    // Once the shell has IsClicked set, Escape no longer raises the question; with no shell it
    // still does.
    if (Input::GetKeyDown(Key::Escape) && (shell == nullptr || !shell->IsClicked)) {
        AskToQuit(true);
        return;
    }
    if (Engine::Input::GetKeyDown(Engine::KeyCode::DownArrow))
        clickDown();
    if (Engine::Input::GetKeyDown(Engine::KeyCode::UpArrow))
        clickUp();
    // clickUp and clickDown do not limit selectedMenu, which can be -1 or 5 here. It is wrapped
    // before the animator, the highlights and clickOk read it.
    selectedMenu = MenuRules::WrapList(selectedMenu, kEntries);
    if (auto *bg = bgAnimator.get())
        bg->SetInteger("SelectedMenu", selectedMenu);
    CheckMenuState();
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Return))
        clickOk();
}

void MainMenu::clickOk() {
    // Exit is handled before the shell is looked at, so it works without one, and it quits at once
    // where Escape asks first.
    if (selectedMenu == kExitEntry) {
        Engine::Log::Info("main menu: exit");
        Engine::Application::Quit(0);
        return;
    }
    MenuMenager *shell = menuMenager.get();
    // IsClicked guards against starting a second entry while one is already under way.
    if (shell != nullptr && !shell->IsClicked)
        shell->StartCorutines(selectedMenu);
}

void MainMenu::clickUp() {
    --selectedMenu;
    if (auto *s = scrollMenu.get())
        s->Play();
}

void MainMenu::clickDown() {
    ++selectedMenu;
    if (auto *s = scrollMenu.get())
        s->Play();
}

void MainMenu::CheckMenuState() {
    // The array order is the entry number, since the loop compares its index with selectedMenu.
    Engine::Animator *buttons[kAnimatedEntries] = {storyButton.get(), freeplayButton.get(),
                                                   optionsButton.get()};
    for (int i = 0; i < kAnimatedEntries; ++i) {
        if (buttons[i] != nullptr)
            buttons[i]->SetBool("isSelected", selectedMenu == i);
    }
    Engine::Image *plates[2] = {modsButton.get(), exitButton.get()};
    for (int i = 0; i < 2; ++i) {
        // Plates follow the three animated entries, hence 3 + i: with selectedMenu at 4, plates[1]
        // (Exit) is lit, Mods is dimmed and all three animators get false.
        if (plates[i] != nullptr)
            plates[i]->color = selectedMenu == 3 + i ? Engine::Color(0.98f, 0.80f, 0.36f, 0.95f)
                                                     : Engine::Color(0.20f, 0.16f, 0.28f, 0.92f);
    }
}

} // namespace Marrowbeat
