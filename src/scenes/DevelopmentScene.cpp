// The development scene (build index 14): every registered scene in a list; pick one to load.
#include "scenes/GameplayScene.h"

#include "core/GlobalDataRudiv.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "widgets/MenuWidgets.h"

#include <string>
#include <utility>
#include <vector>

namespace Marrowbeat {

namespace {

// Keys move the cursor, Return loads the scene under it, Escape goes back to the menu.
class SceneList final : public Engine::Component {
public:
    // One row of the list. A negative buildIndex means that the scene is loaded by its name;
    // otherwise the index decides and the name may be empty.
    struct Entry {
        int buildIndex = -1;
        std::string name;
        Engine::Text *label = nullptr;
    };
    std::vector<Entry> entries;
    int cursor = 0;

    void Update() override {
        // Leaving here also protects the cursor arithmetic below, which would otherwise take a
        // remainder by zero.
        if (entries.empty()) {
            return;
        }
        const int n = static_cast<int>(entries.size());
        if (Engine::Input::GetKeyDown(274)) {
            cursor = (cursor + 1) % n;
        }
        if (Engine::Input::GetKeyDown(273)) {
            // Adding n before the remainder keeps the value from going negative, since % keeps the
            // sign in C++. With five rows, going up from row 0 gives (0 + 5 - 1) % 5 = 4, the last
            // row.
            cursor = (cursor + n - 1) % n;
        }
        for (int i = 0; i < n; ++i) {
            // All labels are recoloured on each update, so no record of the previously marked row
            // is needed. A row whose button had no text has a null label and is skipped.
            if (Engine::Text *t = entries[static_cast<std::size_t>(i)].label) {
                t->color = i == cursor ? MenuWidgets::kAccent : MenuWidgets::kInk;
            }
        }
        if (Engine::Input::GetKeyDown(13)) {
            Load(cursor);
        }
        if (Engine::Input::GetKeyDown(27)) {
            Engine::SceneManager::LoadScene(0);
        }
    }

    // Shared by the Return key and the row buttons. The index is not checked, so it must be a
    // valid position in entries; Update keeps the cursor in range, and each button passes the
    // position its entry was stored at.
    void Load(int i) const {
        const Entry &e = entries[static_cast<std::size_t>(i)];
        if (e.buildIndex >= 0) {
            Engine::SceneManager::LoadScene(e.buildIndex);
        } else {
            Engine::SceneManager::LoadScene(e.name, Engine::LoadSceneMode::Single);
        }
    }
};

} // namespace

void BuildDevelopmentScene(Engine::Scene &scene) {
    using Engine::GameObject;
    Engine::Camera::AddMain(scene, {0.06f, 0.05f, 0.1f, 1.0f});

    GameObject &canvasGo = scene.CreateObject("Canvas");
    canvasGo.AddComponent<Engine::Canvas>();
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    scene.CreateObject("EventSystem").AddComponent<Engine::EventSystem>();
    auto &list = canvasGo.AddComponent<SceneList>();

    GameObject &title = MenuWidgets::Node("Title", &canvasGo.transform(), {0.5f, 1.0f},
                                          {0.0f, -30.0f}, {900.0f, 40.0f});
    MenuWidgets::AddText(title, "Scenes (Up/Down, Return to load, Escape for the menu)", 24,
                         MenuWidgets::kInk, 4);

    std::vector<std::pair<int, std::string>> found;
    // Indexed scenes are collected first without names; the pass over the known names below fills
    // them in. An index that no known name resolves to keeps its row and is shown as "(unnamed)".
    for (int i = 0; i < 64; ++i) {
        if (Engine::SceneManager::IsRegistered(i)) {
            found.emplace_back(i, "");
        }
    }
    // Names the game knows; scenes registered only by name (the stages) are listed by name.
    std::vector<std::string> names = {"Menu", "Gameplay", "GameOver", "Development"};
    for (const std::string &stage : GlobalDataRudiv::stages) {
        names.push_back(stage);
    }
    for (const std::string &name : names) {
        if (!Engine::SceneManager::IsRegistered(name)) {
            continue;
        }
        const int index = Engine::SceneManager::BuildIndexOf(name);
        bool named = false;
        for (auto &f : found) {
            // Rows known only by name carry -1 in found. Without the index >= 0 test, a second
            // name that also resolved to -1 would overwrite the first one's name instead of
            // getting a row of its own.
            if (f.first == index && index >= 0) {
                f.second = name;
                named = true;
            }
        }
        if (!named) {
            found.emplace_back(-1, name);
        }
    }

    const float rowHeight = 30.0f;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto &[index, name] = found[i];
        const std::string label = (index >= 0 ? std::to_string(index) + "  " : std::string("-  ")) +
                                  (name.empty() ? "(unnamed)" : name);
        // Twenty rows make a column. Item 25 falls in column 1, row 5, which puts it at x = 220 +
        // 420 = 640 and y = -90 - 150 = -240.
        const int column = static_cast<int>(i) / 20;
        const int row = static_cast<int>(i) % 20;
        // Taken before the push at the end of the loop, so it is the position this entry is about
        // to get. The button captures that number and not a pointer to the entry, because growing
        // the vector may move its elements.
        const int entry = static_cast<int>(list.entries.size());
        auto &button = MenuWidgets::MakeButton(
            "Scene " + label, &canvasGo.transform(), {0.0f, 1.0f},
            {220.0f + 420.0f * static_cast<float>(column),
             -90.0f - rowHeight * static_cast<float>(row)},
            {400.0f, rowHeight - 4.0f}, label, [&list, entry] { list.Load(entry); });
        SceneList::Entry e;
        e.buildIndex = index;
        e.name = name;
        e.label = button.gameObject().GetComponentInChildren<Engine::Text>();
        list.entries.push_back(e);
    }
}

} // namespace Marrowbeat
