// Dear ImGui for tool panels. The engine and the game include ImGui only through this header;
// the backends that draw it stay inside the platform layer (engine/platform/ImGuiBackend.h).
// Panels are drawn while an ImGuiLayer is active (see ImGuiLayer.h): from Update, LateUpdate
// or its onGui callback.
#pragma once

#include <imgui.h>
// std::string text fields (ImGui::InputText on a std::string), used by the tools.
#include <imgui_stdlib.h>
