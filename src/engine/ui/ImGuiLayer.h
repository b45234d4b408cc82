// Dear ImGui for tool scenes: a frame of ImGui around the scene's updates, drawn over the UI.
#pragma once

#include "engine/scene/Component.h"

#include <functional>

namespace Engine {

// While enabled, every frame begins an ImGui frame before Update (so any component may call
// ImGui:: functions in Update or LateUpdate) and draws it after the UI. ImGui reads the
// engine's input (mouse, wheel, keys, typed text), so it works in a window and headless.
// Only one layer is active at a time.
class ImGuiLayer final : public Component {
public:
    ImGuiLayer();
    ~ImGuiLayer() override;

    // Called inside the ImGui frame, after LateUpdate, for panels not drawn in Update.
    std::function<void()> onGui;

    void OnEnable() override;
    void OnDisable() override;

    static ImGuiLayer *active();
    // Whether ImGui wants the pointer or the keyboard this frame (game input should yield).
    static bool wantsMouse();
    static bool wantsKeyboard();

    // Frame phases (the render system calls them).
    static void BeginFrame();
    static void EndFrameAndDraw();
    // Ends the frame, drawing it or not (frames that are not drawn, headless).
    static void FinishFrame(bool draw);
    // Panels draw in the frame: between BeginFrame and EndFrameAndDraw.
    static bool inFrame();
    // Frees the ImGui context (engine shutdown).
    static void Shutdown();
};

} // namespace Engine
