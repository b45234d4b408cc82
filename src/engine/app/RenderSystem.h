// Draws each frame: world sprites through the main camera, then the UI canvases, then tools.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

struct RenderStats {
    int sprites = 0;
    int uiElements = 0;
    // Geometry submissions to the renderer: one per run of the same texture.
    int drawCalls = 0;
};

class RenderSystem final {
public:
    // Registers the media systems in the frame loop's phases (animators, audio, drawing,
    // screenshots); the application calls it once after the platform is up.
    // Uninstall comes before the platform's renderer goes away.
    static void Install();
    static void Uninstall();
    static bool isInstalled();

    // Draws the current scene state into the renderer's back buffer (no present).
    static void RenderFrame();
    static const RenderStats &lastFrameStats();

    // Extra drawing after the UI (the Dear ImGui layer uses it).
    using Overlay = std::function<void()>;
    static int AddOverlay(Overlay overlay);
    static void RemoveOverlay(int id);
};

} // namespace Engine
