/*
 * Ties ImGui's SDL renderer backend to the current renderer and remembers that renderer's
 * generation. Once the generation changes, NewFrame and Render do nothing until Init binds again.
 */
#include "engine/platform/ImGuiBackend.h"

#include "engine/platform/RenderDevice.h"
#include "engine/platform/SdlContext.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

namespace Engine::Platform {
namespace {

bool ready = false;
unsigned readyGeneration = 0;

} // namespace

bool ImGuiBackend::Init(int canvasWidth, int canvasHeight) {
    if (ready && readyGeneration == RenderDevice::generation())
        return true;
    // Still bound under an older generation: the backend must be shut down before it can be
    // initialised a second time.
    if (ready)
        Shutdown();
    if (!RenderDevice::EnsureRenderer(canvasWidth, canvasHeight))
        return false;
    ready = ImGui_ImplSDLRenderer_Init(DeviceRenderer());
    readyGeneration = RenderDevice::generation();
    return ready;
}

void ImGuiBackend::Shutdown() {
    if (ready)
        ImGui_ImplSDLRenderer_Shutdown();
    ready = false;
}

bool ImGuiBackend::isReady() {
    return ready && readyGeneration == RenderDevice::generation();
}

void ImGuiBackend::NewFrame() {
    if (isReady())
        ImGui_ImplSDLRenderer_NewFrame();
}

void ImGuiBackend::Render(ImDrawData *data) {
    if (isReady() && data != nullptr)
        ImGui_ImplSDLRenderer_RenderDrawData(data);
}

} // namespace Engine::Platform
