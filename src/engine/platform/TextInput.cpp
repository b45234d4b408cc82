/*
 * Turns SDL text input on or off, doing nothing while the video subsystem is down.
 */
#include "engine/platform/TextInput.h"

#include <SDL.h>

namespace Engine::Platform {

void TextInput::Start() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StartTextInput();
}

void TextInput::Stop() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StopTextInput();
}

} // namespace Engine::Platform
