/*
 * Plays a video before the song, then passes control to SongIntro::AfterCutscene. Awake hooks the
 * video player's end callback, PlayCutscene starts the clip and Update handles the two-press skip.
 * A natural end and a skip both finish in EndReached, which hides the visuals, hands over and
 * deactivates the object.
 */
#include "dialogue/CutscenePlayer.h"

#include "dialogue/SongIntro.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"

namespace Marrowbeat {

CutscenePlayer *CutscenePlayer::instance = nullptr;

namespace {
constexpr int kEscape = 27;

std::string Clock() {
    return " clock=" + std::to_string(Engine::Clock::Milliseconds());
}
} // namespace

bool CutscenePlayer::SkipPressed() {
    return SongIntro::ConfirmPressed() || Engine::Input::GetKeyDown(kEscape);
}

void CutscenePlayer::Awake() {
    instance = this;
    videoPlayer = gameObject().GetComponent<Engine::VideoPlayer>();
    if (videoPlayer != nullptr) {
        videoPlayer->loopPointReached = [this](Engine::VideoPlayer &vp) { EndReached(vp); };
    }
    if (Engine::GameObject *image = renderImage.get()) {
        image->SetActive(false);
    }
    if (Engine::GameObject *prompt = skipPrompt.get()) {
        prompt->SetActive(false);
    }
}

void CutscenePlayer::OnDestroy() {
    // Clears the pointer only if it is still this one, so destroying an old player after a new
    // one's Awake leaves the new one registered.
    if (instance == this) {
        instance = nullptr;
    }
}

void CutscenePlayer::PlayCutscene(std::shared_ptr<Engine::VideoClip> videoToPlay) {
    if (videoPlayer == nullptr) {
        Engine::Log::Error("The cutscene player has no video player; the song starts");
        // Without a video player no end callback would arrive, so the handover happens here at
        // once.
        if (LoadSong *song = LoadSong::instance) {
            SongIntro::AfterCutscene(*song);
        }
        return;
    }
    // The path is read before the move below empties videoToPlay.
    JudgementLog::Write("cutscene play" + Clock() +
                        " file=" + (videoToPlay ? videoToPlay->path() : std::string()));
    videoPlayer->clip = std::move(videoToPlay);
    videoPlayer->isLooping = false;
    if (Engine::GameObject *image = renderImage.get()) {
        image->SetActive(true);
    }
    shownLogged_ = false;
    videoPlayer->Play();
}

void CutscenePlayer::Update() {
    if (videoPlayer == nullptr || !videoPlayer->isPlaying()) {
        return;
    }
    Engine::GameObject *prompt = skipPrompt.get();
    // Taken before the press is handled, so a first press cannot confirm itself. A press at 10.0
    // opens the prompt until 12.0; another at 11.5 skips, while one at 12.5 only asks again.
    const bool promptShown = Engine::Time::time < promptUntil_;
    if (SkipPressed()) {
        if (promptShown) {
            Engine::Log::Info("Cutscene skipped");
            JudgementLog::Write("cutscene skipped" + Clock());
            videoPlayer->Stop();
            EndReached(*videoPlayer);
            // Returning here matters: promptUntil_ still lies ahead, so the code below would show
            // the prompt that EndReached has just hidden.
            return;
        }
        // A first press only asks: a stray press does not skip the video.
        promptUntil_ = Engine::Time::time + kSkipPromptSeconds;
    }
    if (prompt != nullptr) {
        // Worked out again because a press above may have moved promptUntil_, so the prompt
        // appears in the same frame.
        const bool show = Engine::Time::time < promptUntil_;
        if (prompt->activeSelf() != show) {
            prompt->SetActive(show);
        }
    }
}

void CutscenePlayer::LateUpdate() {
    // A negative frame number is taken as no picture yet; the flag keeps this to one log line per
    // PlayCutscene.
    if (!shownLogged_ && videoPlayer != nullptr && videoPlayer->frame() >= 0) {
        shownLogged_ = true;
        JudgementLog::Write("cutscene shown" + Clock());
    }
}

void CutscenePlayer::EndReached(Engine::VideoPlayer &vp) {
    (void)vp;
    if (Engine::GameObject *image = renderImage.get()) {
        image->SetActive(false);
    }
    if (Engine::GameObject *prompt = skipPrompt.get()) {
        prompt->SetActive(false);
    }
    JudgementLog::Write("cutscene end" + Clock());
    if (LoadSong *song = LoadSong::instance) {
        SongIntro::AfterCutscene(*song);
    }
    // No second video plays in this gameplay scene.
    gameObject().SetActive(false);
}

} // namespace Marrowbeat
