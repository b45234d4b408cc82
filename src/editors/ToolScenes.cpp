/*
 * Builds the tool list scene and ties the list and the editors to the scene manager. One table
 * holds each tool's build index, scene name, label and description, and registration, the rows on
 * screen and opening a tool all read it by position. The main menu's button or the T key loads the
 * list, and a click or Return on a row loads that tool's scene. Register has to run before any of
 * these loads, since they ask for scenes by the indices it registers.
 */
#include "editors/ToolScenes.h"

#include "core/GlobalDataRudiv.h"
#include "editors/ToolGui.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/MenuMenager.h"
#include "menus/MenuRules.h"
#include "widgets/MenuWidgets.h"

#include <array>
#include <string>

namespace Marrowbeat {

namespace {

// One row of the list. index is the build index given to LoadScene; name is the registered scene
// name and, with "Button" added, the name of the row's button object; about is the line shown
// while the row is selected.
struct ToolEntry {
    int index;
    const char *name;
    const char *label;
    const char *about;
};

// The order is part of the contract: Register pairs positions 0 to 4 with the builders by hand,
// and the list's cursor is a position in this table. Moving a row here without changing Register
// would put a tool's name on another tool's scene.
constexpr std::array<ToolEntry, 5> kTools = {{
    {ToolScenes::kStageEditor, "StageEditor", "Stage editor",
     "Place images and sprite sheets, mark where the singers stand, export a stage folder"},
    {ToolScenes::kCharacterEditor, "CharacterEditor", "Character editor",
     "Turn a sprite sheet into a character: pick its five animations, save character.dat"},
    {ToolScenes::kDialogueEditor, "DialogueEditor", "Dialogue editor",
     "Write the lines of a dialogue, test them in the dialogue box, import and export"},
    {ToolScenes::kSectionTool, "SectionTool", "Section tool",
     "Lay out notes page by page against the song's audio and export a chart"},
    {ToolScenes::kChartEditor, "ChartEditor", "Chart editor",
     "Chart any song on a timeline over its waveform, play it back, playtest from any point"},
}};

void OpenToolList() {
    MenuMenager *shell = MenuMenager::instance;
    // The request is dropped while the menu has IsClicked set. Without a menu instance there is
    // nothing to check and the list opens.
    if (shell != nullptr && shell->IsClicked) {
        return;
    }
    Engine::Log::Info("main menu: tools");
    Engine::SceneManager::LoadScene(ToolScenes::kToolList);
}

// The main menu's way into the tools: T while the main menu is shown.
class ToolsEntry final : public Engine::Component {
public:
    void Update() override {
        if (Engine::Input::GetKeyDown(Engine::KeyCode::T)) {
            OpenToolList();
        }
    }
};

// Up and Down move through the four tools, Return (or a click) opens one, Escape goes back.
class ToolList final : public Engine::Component {
public:
    // Filled by BuildToolList in the order of kTools, so labels[i] belongs to kTools[i]. Null
    // entries are skipped when the rows are coloured.
    std::array<Engine::Text *, kTools.size()> labels{};
    Engine::Text *about = nullptr;
    int cursor = 0;

    void Update() override {
        using Engine::Input;
        namespace K = Engine::KeyCode;
        const int n = static_cast<int>(kTools.size());
        if (Input::GetKeyDown(K::DownArrow)) {
            // cursor indexes kTools unchecked further down, so the wrapped value must lie in 0 to
            // n - 1. With five tools, Down on the last row passes 5 and Up on the first passes -1.
            cursor = MenuRules::WrapList(cursor + 1, n);
        }
        if (Input::GetKeyDown(K::UpArrow)) {
            cursor = MenuRules::WrapList(cursor - 1, n);
        }
        // Every row is coloured again each frame, so moving the cursor needs no other step to
        // update the highlight or the description.
        for (int i = 0; i < n; ++i) {
            if (Engine::Text *t = labels[static_cast<std::size_t>(i)]) {
                t->color = i == cursor ? MenuWidgets::kAccent : MenuWidgets::kInk;
            }
        }
        if (about != nullptr) {
            about->text = kTools[static_cast<std::size_t>(cursor)].about;
        }
        // Return is tested first, so if both keys go down in the same frame the tool opens and
        // Escape is ignored.
        if (Input::GetKeyDown(K::Return)) {
            Open(cursor);
        } else if (Input::GetKeyDown(K::Escape)) {
            ToolScenes::BackToMenu();
        }
    }

    // Static, so that the row buttons can call it without holding a pointer to the list. i must be
    // a valid position in kTools; it is not checked.
    static void Open(int i) {
        const ToolEntry &tool = kTools[static_cast<std::size_t>(i)];
        Engine::Log::Info(std::string("tools: opening the ") + tool.label);
        Engine::SceneManager::LoadScene(tool.index);
    }
};

} // namespace

void ToolScenes::Register() {
    ToolGui::RegisterScriptCommand();
    Engine::SceneManager::Register(kToolList, "Tools", BuildToolList);
    Engine::SceneManager::Register(kStageEditor, kTools[0].name, BuildStageEditor);
    Engine::SceneManager::Register(kCharacterEditor, kTools[1].name, BuildCharacterEditor);
    Engine::SceneManager::Register(kDialogueEditor, kTools[2].name, BuildDialogueEditor);
    Engine::SceneManager::Register(kSectionTool, kTools[3].name, BuildSectionTool);
    Engine::SceneManager::Register(kChartEditor, kTools[4].name, BuildChartEditor);
}

void ToolScenes::BackToMenu() {
    // Set before leaving, so that the menu scene finds it when it starts.
    MenuMenager::openOnMainMenu = true;
    GlobalDataRudiv::GoToMainMenu();
}

void ToolScenes::BackToToolList() {
    Engine::SceneManager::LoadScene(kToolList);
}

void ToolScenes::AddMainMenuEntry(Engine::Transform *mainMenuPanel) {
    auto &button = MenuWidgets::MakeButton("ToolsButton", mainMenuPanel, {0.0f, 1.0f}, {110, -56},
                                           {180, 72}, "Tools (T)", [] { OpenToolList(); });
    // The key listener sits on the button's own object under the main menu panel, which ties the T
    // key to that panel.
    button.gameObject().AddComponent<ToolsEntry>();
}

Engine::GameObject &ToolScenes::AddCanvas(Engine::Scene &scene) {
    Engine::GameObject &canvasGo = scene.CreateObject("Canvas");
    canvasGo.AddComponent<Engine::Canvas>();
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    // The event system is an object of its own beside the canvas. Each call makes a new pair, so a
    // scene builder should call this once.
    scene.CreateObject("EventSystem").AddComponent<Engine::EventSystem>();
    return canvasGo;
}

void ToolScenes::BuildToolList(Engine::Scene &scene) {
    using Engine::GameObject;
    using W = MenuWidgets;
    Engine::Camera::AddMain(scene, {0.08f, 0.06f, 0.12f, 1.0f});
    GameObject &canvasGo = AddCanvas(scene);
    auto &list = canvasGo.AddComponent<ToolList>();
    Engine::Transform *root = &canvasGo.transform();

    GameObject &title = W::Node("Title", root, {0.5f, 1.0f}, {0, -70}, {1000, 80});
    W::AddText(title, "TOOLS", 56, W::kAccent, static_cast<int>(Engine::TextAnchor::MiddleCenter))
        .fontStyle = Engine::FontStyle::Bold;
    for (std::size_t i = 0; i < kTools.size(); ++i) {
        const int entry = static_cast<int>(i);
        // Rows go down from y = 200 in steps of 90: 200, 110, 20, -70, -160. At 76 high that
        // leaves a gap of 14. The handler copies entry, because the loop variable is gone by the
        // time of a click.
        auto &button = W::MakeButton(std::string(kTools[i].name) + "Button", root, {0.5f, 0.5f},
                                     {0, 200.0f - 90.0f * static_cast<float>(i)}, {520, 76},
                                     kTools[i].label, [entry] { ToolList::Open(entry); });
        list.labels[i] = button.gameObject().GetComponentInChildren<Engine::Text>();
    }
    GameObject &about = W::Node("About", root, {0.5f, 0.0f}, {0, 130}, {1200, 60});
    // Starts empty; the list's Update writes the selected tool's description into it.
    list.about =
        &W::AddText(about, "", 28, W::kInk, static_cast<int>(Engine::TextAnchor::MiddleCenter));
    GameObject &hint = W::Node("Hint", root, {0.5f, 0.0f}, {0, 70}, {1100, 50});
    W::AddText(hint, "Up / Down to choose, Return to open, Escape for the main menu", 24, W::kInk,
               static_cast<int>(Engine::TextAnchor::MiddleCenter));
}

} // namespace Marrowbeat
