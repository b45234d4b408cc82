// The count-in before a song: four sounds one beat apart, three of them with a caption.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace Engine {
class Animator;
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

class Countdown final : public Engine::Component {
public:
    bool hasCountDownFinished = false;
    bool hasCoundDownStarted = false;
    Engine::AudioSource *three = nullptr;
    Engine::AudioSource *two = nullptr;
    Engine::AudioSource *one = nullptr;
    Engine::AudioSource *go = nullptr;
    Engine::Animator *countdown = nullptr;

    void CountdownStart();

private:
    Engine::Routine CountIn();
};

} // namespace Marrowbeat
