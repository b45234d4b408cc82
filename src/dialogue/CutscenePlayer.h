// The video before a story song: plays the stage's clip for the song, then hands over to
// the dialogue or the count-in. A press shows "Press again to skip"; a second one skips.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <memory>

namespace Engine {
class GameObject;
class VideoClip;
class VideoPlayer;
} // namespace Engine

namespace Marrowbeat {

class CutscenePlayer final : public Engine::Component {
public:
    // How long the skip prompt stays after a first press, in game seconds.
    static constexpr double kSkipPromptSeconds = 2.0;

    // The player of the current gameplay scene.
    static CutscenePlayer *instance;

    // The video player on the same object, taken when created.
    Engine::VideoPlayer *videoPlayer = nullptr;
    // The image object showing the video; hidden except while a video plays.
    Engine::Handle<Engine::GameObject> renderImage;
    // "Press again to skip", shown for a while after a first press.
    Engine::Handle<Engine::GameObject> skipPrompt;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void PlayCutscene(std::shared_ptr<Engine::VideoClip> videoToPlay);
    // The video player's end-of-clip handler (also after a skip, or a clip that cannot play).
    void EndReached(Engine::VideoPlayer &vp);

    // Return, Escape, a pad's A, a tap or a click went down this frame (a pad's Start is
    // Return, its Back is Escape).
    static bool SkipPressed();

private:
    double promptUntil_ = -1.0;
    bool shownLogged_ = false;
};

} // namespace Marrowbeat
