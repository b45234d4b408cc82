// Draws Dear ImGui's frames with the SDL renderer (the imgui_impl_sdlrenderer backend).
#pragma once

struct ImDrawData;

namespace Engine::Platform {

class ImGuiBackend final {
public:
    // Needs a renderer (the window's, or the headless one); false without.
    static bool Init();
    static void Shutdown();
    static bool isReady();
    static void NewFrame();
    static void Render(ImDrawData *data);
};

} // namespace Engine::Platform
