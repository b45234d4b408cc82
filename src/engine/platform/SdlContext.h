// SDL handles of the window and renderer, for the platform code that draws.
#pragma once

#include <SDL.h>

namespace Engine::Platform {

// Null before InitVideo and after ShutdownVideo. The renderer draws on a logical
// 1280x720 screen in both modes.
SDL_Window *Window();
SDL_Renderer *Renderer();
// The surface the headless renderer draws into; null with a window.
SDL_Surface *HeadlessSurface();

} // namespace Engine::Platform
