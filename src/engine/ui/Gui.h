// Dear ImGui for tool panels. The engine and the game include ImGui only through this header.
#pragma once

#include <imgui.h>
#include <imgui_stdlib.h>
