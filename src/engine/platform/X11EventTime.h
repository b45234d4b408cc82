// The X server's own time of an X event that SDL hands over as a window-system event. Kept
// apart because the X headers define names (None, KeyCode, Status) the platform uses.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Engine::Platform {

// For a window-system event from X11 that carries a time: the server's milliseconds and
// whether it is a key or button (input) rather than motion, crossing or a property change.
// False for anything else, and on builds without X11.
bool X11EventTime(const SDL_Event &sdl, uint32_t &serverMs, bool &input);

} // namespace Engine::Platform
