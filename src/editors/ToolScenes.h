// The four tools and their list: build indices, scene builders, the way in and the way out.
#pragma once

#include "engine/core/Math.h"

namespace Engine {
class Camera;
class GameObject;
class Scene;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class ToolScenes final {
public:
    ToolScenes() = delete;

    static constexpr int kToolList = 20;
    static constexpr int kStageEditor = 21;
    static constexpr int kCharacterEditor = 22;
    static constexpr int kDialogueEditor = 23;
    static constexpr int kSectionTool = 24;
    static constexpr int kChartEditor = 25;

    // Registers the tool list and the five tools (by index and by name).
    static void Register();
    // The "Tools" entry of the main menu: a button and the T key, both opening the list.
    static void AddMainMenuEntry(Engine::Transform *mainMenuPanel);
    // Back to the menu scene, which then opens on the main menu (from the tool list).
    static void BackToMenu();
    // Back to the tool list (from a tool).
    static void BackToToolList();

    // A canvas over the whole screen, with the event system its widgets need.
    static Engine::GameObject &AddCanvas(Engine::Scene &scene);

    static void BuildToolList(Engine::Scene &scene);
    static void BuildStageEditor(Engine::Scene &scene);
    static void BuildCharacterEditor(Engine::Scene &scene);
    static void BuildDialogueEditor(Engine::Scene &scene);
    static void BuildSectionTool(Engine::Scene &scene);
    static void BuildChartEditor(Engine::Scene &scene);
};

} // namespace Marrowbeat
