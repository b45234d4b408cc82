// Draws Dear ImGui's frames with the SDL renderer (the imgui_impl_sdlrenderer backend).
#pragma once

struct ImDrawData;

namespace Engine::Platform {

class ImGuiBackend final {
public:
    // Needs a renderer (the window's, the headless one, or a private one on a canvas of this
    // size); false without.
    static bool Init(int canvasWidth, int canvasHeight);
    static void Shutdown();
    static bool isReady();
    static void NewFrame();
    static void Render(ImDrawData *data);
};

} // namespace Engine::Platform
