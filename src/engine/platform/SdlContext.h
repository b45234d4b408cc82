// SDL handles of the window and renderer, for the platform code that draws.
#pragma once

#include <SDL.h>

namespace Engine::Platform {

// The window code's handles: null before InitVideo and after ShutdownVideo. The renderer
// draws on the logical canvas in both modes.
SDL_Window *Window();
SDL_Renderer *Renderer();
// The surface the headless renderer draws into; null with a window.
SDL_Surface *HeadlessSurface();

// The renderer the render device draws with (attached or private); null without one.
SDL_Renderer *DeviceRenderer();
// Hands the render device a renderer made elsewhere; its textures are dropped.
void AttachRenderer(SDL_Renderer *renderer);

// Window-system events on or off: on, the X server's time of every key and button is the
// stamp of its event (on X11; other systems send none).
void UseServerEventTimes(bool on);

} // namespace Engine::Platform
