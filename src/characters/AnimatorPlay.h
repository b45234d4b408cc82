// Playing a state without restarting it when it is already the one showing.
#pragma once

#include <string_view>

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

// Plays stateName on the first layer that has it unless layer 0 is already showing it, so a
// caller may ask every frame or every beat without pinning the state to its first frame. A
// one-shot state that has played out counts as not showing: asking again plays it again.
void PlayIfNotPlaying(Engine::Animator &animator, std::string_view stateName);

} // namespace Marrowbeat
