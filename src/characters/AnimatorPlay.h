// Playing a state without restarting it when it is already the one showing.
#pragma once

#include <string_view>

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

// Plays stateName on the first layer that has it unless layer 0 is already in it, so a
// caller may ask every frame or every beat without pinning the state to its first frame.
void PlayIfNotPlaying(Engine::Animator &animator, std::string_view stateName);

} // namespace Marrowbeat
